/*
 * Registers the fixture classes by name so that form text can create them, and implements the
 * fixtures' behaviour. Fonts and items copy through Assign. A panel owns a font, an item
 * collection and a string list, keeps a parent panel and a list of child panels in step, streams a
 * binary region, and logs Loaded and its notifications for tests to read. The form walks both
 * kinds of children and offers two methods that events bind to.
 */
#include <algorithm>

#include "fixture_classes.h"
#include "platform/classes/formreader.h"

KORCAM_REGISTER_CLASS(TFixtureFont)
KORCAM_REGISTER_CLASS(TFixtureItem)
KORCAM_REGISTER_CLASS(TFixtureItems)
KORCAM_REGISTER_CLASS(TFixturePanel)
KORCAM_REGISTER_CLASS(TFixtureForm)

void TFixtureFont::Assign(TPersistent* Source) {
  // Only another font is copied field by field; any other source goes to the inherited Assign.
  if (auto* Other = dynamic_cast<TFixtureFont*>(Source)) {
    FName = Other->FName;
    FSize = Other->FSize;
    FStyle = Other->FStyle;
    FColor = Other->FColor;
    return;
  }
  TPersistent::Assign(Source);
}

void TFixtureItem::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TFixtureItem*>(Source)) {
    FText = Other->FText;
    FWidth = Other->FWidth;
    return;
  }
  TCollectionItem::Assign(Source);
}

TFixturePanel::TFixturePanel(TComponent* AOwner) : TComponent(AOwner) {
  // The sub-objects are made once and never replaced, because the setters below copy into them
  // with Assign; pointers from Font(), Items() and Lines() therefore stay valid, and the
  // collection gets the panel as its owner.
  FFont = std::make_unique<TFixtureFont>();
  FItems = std::make_unique<TFixtureItems>(this);
  FLines = std::make_unique<TStringList>();
}

TFixturePanel::~TFixturePanel() {
  // The panel leaves its parent's Children list and clears each child's back pointer, so neither
  // side keeps a pointer to a freed panel.
  if (ParentPanel) SetParentComponent(nullptr);
  for (TFixturePanel* Child : Children) Child->ParentPanel = nullptr;
}

void TFixturePanel::SetCaption(const std::string& Value) {
  FCaption = Value;
}
void TFixturePanel::SetFont(TFixtureFont* Value) {
  FFont->Assign(Value);
}
void TFixturePanel::SetItems(TFixtureItems* Value) {
  FItems->Assign(Value);
}
void TFixturePanel::SetLines(TStringList* Value) {
  FLines->Assign(*Value);
}

void TFixturePanel::SetBuddy(TFixturePanel* Value) {
  // Returning early avoids a second free notification request for the same buddy; Notification
  // clears FBuddy when that buddy is removed.
  if (FBuddy == Value) return;
  FBuddy = Value;
  if (Value) Value->FreeNotification(this);
}

void TFixturePanel::SetParentComponent(TComponent* Value) {
  if (ParentPanel) {
    auto& Siblings = ParentPanel->Children;
    // Erase-remove drops every occurrence of this panel from the old parent's list before the
    // panel joins a new one.
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
  }
  // A parent that is not a panel leaves ParentPanel null, so the panel joins no Children list.
  ParentPanel = dynamic_cast<TFixturePanel*>(Value);
  if (ParentPanel) ParentPanel->Children.push_back(this);
}

void TFixturePanel::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Only children owned by Root are reported, so a walk for one root skips panels owned by
  // another.
  for (TFixturePanel* Child : Children)
    if (Child->Owner() == Root) Proc(Child);
}

void TFixtureForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  TComponent::GetChildren(Proc, Root);  // components without a parent
  TFixturePanel::GetChildren(Proc, Root);
}

void TFixturePanel::DefineProperties(TFiler* Filer) {
  // The last argument says whether there is data to write, so an empty region is left out of
  // written text.
  Filer->DefineBinaryProperty(
      "RegionData",
      [this](TStream& Stream) {
        // The stream holds just this property's bytes, so its size is the region length; with zero
        // length, ReadBuffer is skipped.
        Region.resize(static_cast<size_t>(Stream.Size()));
        if (!Region.empty()) Stream.ReadBuffer(Region.data(), static_cast<int32_t>(Region.size()));
      },
      [this](TStream& Stream) { Stream.WriteBuffer(Region.data(), static_cast<int32_t>(Region.size())); },
      !Region.empty());
}

void TFixturePanel::Loaded() {
  // The entry records whether csLoading is still set, because the inherited Loaded called next
  // clears it.
  Log.push_back("Loaded " + Name() + (ComponentState().Contains(csLoading) ? " loading" : ""));
  TComponent::Loaded();
}

void TFixturePanel::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Clearing FBuddy on removal keeps it from pointing at a freed panel.
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
  Log.push_back(std::string(Operation == opRemove ? "remove " : "insert ") + AComponent->Name());
}

void TFixtureForm::ButtonClick(TObject* Sender) {
  // A sender that is not a component is logged as "?".
  Clicks.push_back(dynamic_cast<TComponent*>(Sender) ? dynamic_cast<TComponent*>(Sender)->Name() : "?");
}

void TFixtureForm::Unrelated(int) {}
