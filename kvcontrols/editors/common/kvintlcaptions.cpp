/*
 * Gives every caption group of the settings object an Assign that copies from a group of the same
 * class, and sets up the groups nested in the navigator and rich-edit groups. The copy walks the
 * run-time property list. Plain values pass from getter to writer, and nested groups are copied
 * through their own Assign, so each object keeps its own group instances while the values are
 * copied in depth. A source of any other class, nil included, goes to the inherited Assign.
 */
#include "kvcontrols/editors/common/kvintlcaptions.h"

#include <variant>

KORCAM_REGISTER_CLASS(TkvADOIntl)
KORCAM_REGISTER_CLASS(TkvDBNavigatorIntlHints)
KORCAM_REGISTER_CLASS(TkvDBNavigatorIntl)
KORCAM_REGISTER_CLASS(TkvSearchDialogIntl)
KORCAM_REGISTER_CLASS(TkvLocateDialogIntl)
KORCAM_REGISTER_CLASS(TkvMonthCalendarIntl)
KORCAM_REGISTER_CLASS(TkvFilterDialogIntl)
KORCAM_REGISTER_CLASS(TkvRichEditMenuLabels)
KORCAM_REGISTER_CLASS(TkvRichEditPopupMenuLabels)
KORCAM_REGISTER_CLASS(TkvRichEditParagraphDlg)
KORCAM_REGISTER_CLASS(TkvRichEditTabDlg)
KORCAM_REGISTER_CLASS(TkvDBRichEditIntl)
KORCAM_REGISTER_CLASS(TkvUserMessagesIntl)

namespace {

// Copies every published value of Source into Dest, an object of the same class: plain values
// through their writers, owned groups by their own Assign.
void CopyPublishedValues(TPersistent& Dest, const TPersistent& Source) {
  // The list of Source's class is walked and each entry is applied to Dest as well, so both sides
  // must have these properties.
  for (const TPropertyInfo* Info : Source.ClassType().PropertyList()) {
    // Events are never copied, and neither is any property without a reader.
    if (Info->Kind == TTypeKind::Method || !Info->Get) continue;
    // An owned group is not shared by pointer. Dest's group receives the values through its own
    // Assign, which comes back here one level deeper. When either side holds no TPersistent, that
    // property is skipped.
    if (Info->Owned) {
      const TValue From = Info->Get(Source);
      const TValue To = Info->Get(Dest);
      auto* const* FromObject = std::get_if<TObject*>(&From);
      auto* const* ToObject = std::get_if<TObject*>(&To);
      auto* FromGroup = FromObject ? dynamic_cast<TPersistent*>(*FromObject) : nullptr;
      auto* ToGroup = ToObject ? dynamic_cast<TPersistent*>(*ToObject) : nullptr;
      if (FromGroup && ToGroup) ToGroup->Assign(FromGroup);
    } else if (Info->Set) {
      Info->Set(Dest, Info->Get(Source));
    }
  }
}

// Assign for a caption group: copies from a group of the same class, otherwise falls back to
// the inherited rules (which raise the class library's assign error).
template <class TGroup>
bool AssignSameGroup(TGroup& Dest, TPersistent* Source) {
  // dynamic_cast of nil gives nil, so a nil Source also falls back to the inherited rules.
  auto* Group = dynamic_cast<TGroup*>(Source);
  if (!Group) return false;
  // Assigning a group to itself copies nothing but still counts as done.
  if (Group != &Dest) CopyPublishedValues(Dest, *Group);
  return true;
}

}  // namespace

// The hints group is owned by the navigator group, and SetHints copies into it instead of adopting
// Value.
TkvDBNavigatorIntl::TkvDBNavigatorIntl() : FHints(std::make_unique<TkvDBNavigatorIntlHints>()) {}

void TkvDBNavigatorIntl::SetHints(TkvDBNavigatorIntlHints* Value) {
  FHints->Assign(Value);
}

// The four nested rich-edit groups live as long as this group; their setters below copy through
// Assign.
TkvDBRichEditIntl::TkvDBRichEditIntl()
    : FMenuLabels(std::make_unique<TkvRichEditMenuLabels>()),
      FPopupMenuLabels(std::make_unique<TkvRichEditPopupMenuLabels>()),
      FParagraphDialog(std::make_unique<TkvRichEditParagraphDlg>()),
      FTabDialog(std::make_unique<TkvRichEditTabDlg>()) {}

void TkvDBRichEditIntl::SetMenuLabels(TkvRichEditMenuLabels* Value) {
  FMenuLabels->Assign(Value);
}
void TkvDBRichEditIntl::SetPopupMenuLabels(TkvRichEditPopupMenuLabels* Value) {
  FPopupMenuLabels->Assign(Value);
}
void TkvDBRichEditIntl::SetParagraphDialog(TkvRichEditParagraphDlg* Value) {
  FParagraphDialog->Assign(Value);
}
void TkvDBRichEditIntl::SetTabDialog(TkvRichEditTabDlg* Value) {
  FTabDialog->Assign(Value);
}

void TkvADOIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvDBNavigatorIntlHints::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

// Copying a navigator group also copies its Hints group, through the owned-group branch of
// CopyPublishedValues.
void TkvDBNavigatorIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvSearchDialogIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvLocateDialogIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvMonthCalendarIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvFilterDialogIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvRichEditMenuLabels::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvRichEditPopupMenuLabels::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvRichEditParagraphDlg::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

void TkvRichEditTabDlg::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

// Reached from CopyToGlobal; the menu, popup-menu, paragraph and tab groups are each copied in
// turn through their own Assign.
void TkvDBRichEditIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}

// Reached from CopyToGlobal for the UserMessages group, so a connected component's messages
// replace the global's.
void TkvUserMessagesIntl::Assign(TPersistent* Source) {
  if (!AssignSameGroup(*this, Source)) inherited::Assign(Source);
}
