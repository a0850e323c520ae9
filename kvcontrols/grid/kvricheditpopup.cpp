// The default popup menu of the library's rich edit: its items, which of them show for the
// options and the read-only state of the moment, which are enabled and checked, and the items
// an embedded object would add (never here: no object can be selected).

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "platform/user/user.h"

namespace {

// The items in menu order; -1 marks the separators.
enum TItem {
  piEdit,
  piSeparator1,
  piCut,
  piCopy,
  piPaste,
  piSeparator2,
  piBold,
  piItalic,
  piUnderline,
  piSeparator3,
  piFont,
  piBullet,
  piParagraph,
  piTabs,
  piSeparator4,
  piFind,
  piReplace,
  piSeparator5,
  piInsertObject,
  piSpellCheck,
  piCount
};

}  // namespace

void TkvCustomRichEdit::CreatePopupMenu() {
  FDefaultPopupMenu = new TPopupMenu(this);
  FDefaultPopupMenu->OnPopup = TNotifyEvent(this, &TkvCustomRichEdit::PreparePopup);
  for (int Index = 0; Index < piCount; ++Index) {
    auto* Item = new TMenuItem(this);
    FDefaultPopupMenu->Items()->Add(Item);
    FPopupItems[size_t(Index)] = Item;
  }
  for (int Separator : {piSeparator1, piSeparator2, piSeparator3, piSeparator4, piSeparator5})
    FPopupItems[size_t(Separator)]->SetCaption("-");
  auto On = [this](int Index, std::function<void()> Action) {
    FPopupItems[size_t(Index)]->OnClick = TNotifyEvent(this, [Action](TObject*) { Action(); });
  };
  On(piEdit, [this] { ExecuteEditor(); });
  On(piCut, [this] { CutToClipboard(); });
  On(piCopy, [this] { CopyToClipboard(); });
  On(piPaste, [this] { PasteFromClipboard(); });
  // The effect items set or clear the effect on the whole selection from their check mark,
  // whatever the selection's first character has.
  auto Effect = [this, On](int Index, int Kind) {
    On(Index, [this, Index, Kind] {
      TMenuItem* Item = FPopupItems[size_t(Index)];
      BeginFieldEdit();
      SetSelectionEffect(Kind, !Item->Checked());
      Item->SetChecked(!Item->Checked());
    });
  };
  Effect(piBold, 0);
  Effect(piItalic, 1);
  Effect(piUnderline, 2);
  On(piFont, [this] { ShowFontDialog(); });
  On(piBullet, [this] {
    TMenuItem* Item = FPopupItems[piBullet];
    SetBullet(!Item->Checked());
    Item->SetChecked(!Item->Checked());
  });
  On(piParagraph, [this] { ShowParagraphDialog(); });
  On(piTabs, [this] { ShowTabDialog(); });
  On(piFind, [this] { ShowFindDialog(); });
  On(piReplace, [this] { ShowReplaceDialog(); });
  On(piInsertObject, [this] { InsertObjectDialog(); });
  On(piSpellCheck, [this] { SpellCheck(); });
  SetPopupCaptions();
}

void TkvCustomRichEdit::SetPopupCaptions() {
  if (!FDefaultPopupMenu || !kvGlobalIntl) return;
  const TkvRichEditPopupMenuLabels* Labels = kvGlobalIntl->RichEdit()->PopupMenuLabels();
  const std::pair<int, std::string> Captions[] = {
      {piEdit, EditorReadOnly() ? Labels->ViewCaption() : Labels->EditCaption()},
      {piCut, Labels->CutCaption()},
      {piCopy, Labels->CopyCaption()},
      {piPaste, Labels->PasteCaption()},
      {piBold, Labels->BoldCaption()},
      {piItalic, Labels->ItalicCaption()},
      {piUnderline, Labels->UnderlineCaption()},
      {piFont, Labels->FontCaption()},
      {piBullet, Labels->BulletStyleCaption()},
      {piParagraph, Labels->ParagraphCaption()},
      {piTabs, Labels->TabsCaption()},
      {piFind, Labels->FindCaption()},
      {piReplace, Labels->ReplaceCaption()},
      {piInsertObject, Labels->InsertObjectCaption()},
      {piSpellCheck, Labels->SpellCheckCaption()}};
  for (const auto& [Index, Caption] : Captions) FPopupItems[size_t(Index)]->SetCaption(Caption);
}

bool TkvCustomRichEdit::CanInsertObjects() {
  // An object needs a site in the window to live in. A window that offers none (ours never does)
  // takes no object, so an insert item would do nothing: it stays hidden as without objects.
  void* Site = nullptr;
  return !FOleOptions.Contains(reoDisableOLE) && FRichEditOle && FRichEditOle->GetClientSite(&Site) == S_OK &&
         Site;
}

void TkvCustomRichEdit::PreparePopup(TObject*) {
  if (!FDefaultPopupMenu) return;
  BeforePopup = false;
  TkvRichEditPopupOptions Options = FPopupOptions;
  // The spell-check item belongs to a descendant that checks spelling; this library has none.
  if (!kvInheritsFromClassName(&ClassType(), "TkvDBRichEditMSWord"))
    Options.Exclude(rpoPopupMSWordSpellCheck);
  // Read-only as the editor window would open: a bound control that takes no typing until its
  // record is put in edit mode counts too, so the edit item is captioned as the viewer it opens.
  const bool ReadOnlyNow = EditorReadOnly();
  if (ReadOnlyNow) {
    TkvRichEditPopupOptions Kept;
    for (TkvRichEditPopupOption Option :
         {rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFind})
      if (Options.Contains(Option)) Kept.Include(Option);
    Options = Kept;
  }
  const TkvRichEditPopupMenuLabels* Labels = kvGlobalIntl->RichEdit()->PopupMenuLabels();
  FPopupItems[piEdit]->SetCaption(ReadOnlyNow ? Labels->ViewCaption() : Labels->EditCaption());
  const bool NoObjects = !CanInsertObjects();
  auto Has = [&](TkvRichEditPopupOption Option) { return Options.Contains(Option); };
  const std::pair<int, bool> Shown[] = {{piEdit, Has(rpoPopupEdit)},
                                        {piCut, Has(rpoPopupCut)},
                                        {piCopy, Has(rpoPopupCopy)},
                                        {piPaste, Has(rpoPopupPaste)},
                                        {piBold, Has(rpoPopupBold)},
                                        {piItalic, Has(rpoPopupItalic)},
                                        {piUnderline, Has(rpoPopupUnderline)},
                                        {piFont, Has(rpoPopupFont)},
                                        {piBullet, Has(rpoPopupBullet)},
                                        {piParagraph, Has(rpoPopupParagraph)},
                                        {piTabs, Has(rpoPopupTabs)},
                                        {piFind, Has(rpoPopupFind)},
                                        {piReplace, Has(rpoPopupReplace)},
                                        {piInsertObject, Has(rpoPopupInsertObject) && !NoObjects},
                                        {piSpellCheck, Has(rpoPopupMSWordSpellCheck)}};
  for (const auto& [Index, Visible] : Shown) FPopupItems[size_t(Index)]->SetVisible(Visible);
  // Each separator shows between groups that both show something.
  auto Any = [&](std::initializer_list<TkvRichEditPopupOption> List) {
    for (TkvRichEditPopupOption Option : List)
      if (Has(Option)) return true;
    return false;
  };
  const bool InsertShows = Has(rpoPopupInsertObject) && !NoObjects;
  const bool AfterEdit = Any({rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupBold, rpoPopupItalic,
                              rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph,
                              rpoPopupTabs, rpoPopupFind, rpoPopupReplace, rpoPopupMSWordSpellCheck}) ||
                         InsertShows;
  const bool AfterPaste =
      Any({rpoPopupBold, rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph,
           rpoPopupTabs, rpoPopupFind, rpoPopupReplace, rpoPopupMSWordSpellCheck}) ||
      InsertShows;
  const bool FromFont = Any({rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, rpoPopupFind,
                             rpoPopupReplace, rpoPopupMSWordSpellCheck}) ||
                        InsertShows;
  const bool FindGroup = Any({rpoPopupFind, rpoPopupReplace, rpoPopupMSWordSpellCheck}) || InsertShows;
  FPopupItems[piSeparator1]->SetVisible(Has(rpoPopupEdit) && AfterEdit);
  FPopupItems[piSeparator2]->SetVisible(Any({rpoPopupCut, rpoPopupCopy, rpoPopupPaste}) && AfterPaste);
  FPopupItems[piSeparator3]->SetVisible(Any({rpoPopupBold, rpoPopupItalic, rpoPopupUnderline}) && FromFont);
  FPopupItems[piSeparator4]->SetVisible(
      Any({rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs}) && FindGroup);
  FPopupItems[piSeparator5]->SetVisible(InsertShows && Any({rpoPopupFind, rpoPopupReplace}));
  // Enabled and checked as the selection stands.
  FPopupItems[piCut]->SetEnabled(HasSelection() && !ReadOnlyNow);
  FPopupItems[piCopy]->SetEnabled(HasSelection());
  FPopupItems[piPaste]->SetEnabled(CanPaste() && !ReadOnlyNow);
  PARAFORMAT2 Paragraph{};
  FPopupItems[piBullet]->SetChecked(GetParagraphFormat(Paragraph) && Paragraph.wNumbering != 0);
  const TFontStyles Style = HandleAllocated() ? SelAttributes()->Style() : TFontStyles{};
  FPopupItems[piBold]->SetChecked(Style.Contains(fsBold));
  FPopupItems[piItalic]->SetChecked(Style.Contains(fsItalic));
  FPopupItems[piUnderline]->SetChecked(Style.Contains(fsUnderline));
}

TPopupMenu* TkvCustomRichEdit::GetPopupMenu() {
  TPopupMenu* Menu = FPopupMenu;
  if (FOleOptions.Contains(reoAdjustPopupMenu) && FRichEditOle) {
    // The selected object's items would be added here; the window holds no object to ask for.
    REOBJECT Object{};
    Object.cbStruct = sizeof(Object);
    FRichEditOle->GetObject(REO_IOB_SELECTION, &Object, REO_GETOBJ_POLEOBJ);
  }
  return Menu;
}
