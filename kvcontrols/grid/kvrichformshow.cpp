// The editor window as it shows: the content copied in, the features the options leave, the
// bars laid out, hints and captions from the settings object; its layout on resizing; and the
// buttons, combos and enabled items that follow the selection.

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvricheditdb.h"
#include "kvcontrols/grid/kvrichform.h"
#include "kvcontrols/grid/kvrichruler.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/db/field.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// Scales a size designed at 96 pixels per inch to the screen. MulDiv rounds, so 485 at 120 ppi
// gives 606 (485 × 120 / 96 = 606.25).
int ForScreen(int Value) {
  return MulDiv(Value, Screen->PixelsPerInch(), 96);
}

}  // namespace

bool TkvRichEditForm::ReadOnlyEditor() {
  // Every read-only check in the form goes through here, so RichEdit1's flag counts, not the
  // edited control's.
  return RichEdit1->GetReadOnly();
}

void TkvRichEditForm::FormShow(TObject*) {
  // The colour menu: the form draws its items, and a pick colours the selection.
  for (int Index = 0; Index < PopupMenu1->Items()->Count(); ++Index) {
    TMenuItem* Item = PopupMenu1->Items()->Items(Index);
    Item->SetOwnerDrawData(ULONG_PTR(Item));
    Item->OnClick = TNotifyEvent(this, &TkvRichEditForm::ColorItemClick);
  }
  // Automatic1's colour is the editor font's own, so picking it undoes a colour set through the
  // other items.
  Automatic1->SetTag(RichEdit1->Font()->Color());

  if (Application) {
    // The application's hint handler is saved before it is replaced; FormClose puts it back only
    // while FHintSaved is true.
    FSavedOnHint = Application->OnHint;
    FHintSaved = true;
    Application->OnHint = TNotifyEvent(this, &TkvRichEditForm::ShowHint);
  }

  // The copy of the content; copying does not make the control count as changed.
  const bool WasModified = EditedControl->Modified();
  CopyRichText(EditedControl, RichEdit1);
  // CopyRichText from EditedControl may touch its Modified flag, so the saved value is put back.
  EditedControl->SetModified(WasModified);
  // A field that holds no rich text is edited as its value, as in the focused control: an
  // unfocused one shows the display text (a number formatted with its unit, a text as OnGetText
  // gives it), which Save and Exit would have written back into the field.
  if (auto* Bound = dynamic_cast<TkvDBRichEdit*>(EditedControl))
    if (TField* Field = Bound->GetField(); Field && !Field->IsBlob() && Bound->DataLink()->CanModify())
      RichEdit1->SetText(Field->EditText());
  Screen->SetCursor(crDefault);
  RichEdit1->SetGutterWidth(6);

  FillFontCombo();
  UpdateLockKeys();
  UpdateControls();
  // Cleared last, after the copy, the field text and UpdateControls, so FormCloseQuery asks only
  // about the user's own edits.
  RichEdit1->SetModified(false);

  // The order matters. ApplyOptions decides what is visible, LayoutToolbar packs the buttons by
  // that visibility, and PlaceUserButtons places the user buttons from Undo's position, which
  // LayoutToolbar sets.
  ApplyOptions();
  LayoutToolbar();
  // The View items are checked from the visibility ApplyOptions chose.
  Toolbar1->SetChecked(Toolbar->Visible());
  FormatBar1->SetChecked(FormatBar->Visible());
  StatusBar1->SetChecked(StatusBar->Visible());
  Ruler1->SetChecked(Ruler->Visible());
  PlaceUserButtons();

  // Width, height and panels 1 to 3 are scaled from their design size; panel 0 is sized in
  // FormResize to the width that is left.
  SetWidth(ForScreen(Width()));
  SetHeight(ForScreen(Height()));
  for (int Index = 1; Index <= 3; ++Index) {
    TStatusPanel* Panel = StatusBar->Panels()->Items(Index);
    Panel->SetWidth(ForScreen(Panel->Width()));
  }
  ApplyHintsAndCaptions();
  RichEdit1->DoInitDialog(this);
  // Runs last, when bars and sizes are final, to place the ruler, editor and status bar.
  FormResize(this);
}

void TkvRichEditForm::FillFontCombo() {
  TStrings* Names = FontNameCombo->Items();
  Names->BeginUpdate();
  // The list is cleared first, so a second showing does not list every font twice.
  Names->Clear();
  // The printer draws with the screen's font files, so under print layout every screen font is
  // also one the printer has.
  TStrings* Fonts = Screen->Fonts();
  for (int Index = 0; Index < Fonts->Count(); ++Index) Names->Add(Fonts->Strings(Index));
  Names->EndUpdate();
}

void TkvRichEditForm::ApplyOptions() {
  // A local copy: the exclusions below decide what this window shows and leave RichEdit1's options
  // unchanged.
  TkvRichEditOptions Options = RichEdit1->EditorOptions();
  const bool ReadOnly = ReadOnlyEditor();
  // Read-only takes away every loading, saving, bar and spelling feature, whatever the options ask
  // for.
  if (ReadOnly)
    for (TkvRichEditOption Option : {reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowFormatBar,
                                     reoShowToolBar, reoShowStatusBar, reoShowRuler, reoShowSpellCheck})
      Options.Exclude(Option);
  // Only a control that spell-checks through a word processor offers spelling; none here does.
  if (!RichEdit1->ClassType().InheritsFrom("TkvDBRichEditMSWord")) Options.Exclude(reoShowSpellCheck);
  const auto Has = [&Options](TkvRichEditOption Option) { return Options.Contains(Option); };

  Load1->SetVisible(Has(reoShowLoad));
  LoadButton1->SetVisible(Has(reoShowLoad));
  SaveAs1->SetVisible(Has(reoShowSaveAs));
  SaveAsButton->SetVisible(Has(reoShowSaveAs));
  Print1->SetVisible(Has(reoShowPrint));
  PrintButton->SetVisible(Has(reoShowPrint));
  const bool Spelling = Has(reoShowSpellCheck) && !ReadOnly;
  Tools1->SetVisible(Spelling);
  Spelling1->SetVisible(Spelling);
  SpellButton->SetVisible(Spelling);
  JustifyButton->SetVisible(Has(reoShowJustifyButton) && !ReadOnly);
  // A window that cannot take objects (reoDisableOLE, or no site for them) offers no Insert menu.
  const bool Objects = Has(reoShowInsertObject) && RichEdit1->CanInsertObjects() && !ReadOnly;
  InsertObject1->SetVisible(Objects);
  Insert1->SetVisible(Objects);
  // Each separator shows only if one of the items it separates does.
  FileSep2->SetVisible(Has(reoShowPrint) || Has(reoShowPageSetup));
  PageSetup1->SetVisible(Has(reoShowPageSetup));
  SaveExit1->SetVisible(Has(reoShowSaveExit));
  FileSep1->SetVisible(Has(reoShowLoad) || Has(reoShowSaveExit));
  StatusBar->SetVisible(Has(reoShowStatusBar));
  FormatBar->SetVisible(Has(reoShowFormatBar));
  FormatBarBevel->SetVisible(Has(reoShowFormatBar));
  Toolbar->SetVisible(Has(reoShowToolBar));
  ToolBarBevel->SetVisible(Has(reoShowToolBar));
  Ruler->SetVisible(Has(reoShowRuler));
  RulerBevel->SetVisible(Has(reoShowRuler));
  if (ReadOnly) {
    Format1->SetVisible(false);
    View1->SetVisible(false);
    NewButton->SetVisible(false);
  }
  // Without a printer there is nothing to print on.
  Print1->SetEnabled(CanPrint());
  PrintButton->SetEnabled(CanPrint());
  PageSetup1->SetEnabled(CanPrint());
  if (!Has(reoFlatButtons)) {
    // Raised buttons need a little more room.
    Toolbar->SetHeight(Toolbar->Height() + 4);
    FormatBar->SetHeight(FormatBar->Height() + 2);
    // Buttons move down by about half the added height (2 on the toolbar, 1 on the format bar),
    // and the bevels inside the bars are hidden.
    for (TPanel* Bar : {Toolbar, FormatBar}) {
      const int Down = Bar == Toolbar ? 2 : 1;
      for (int Index = 0; Index < Bar->ControlCount(); ++Index) {
        TControl* Control = Bar->Controls(Index);
        if (auto* Button = dynamic_cast<TSpeedButton*>(Control)) {
          Button->SetTop(Button->Top() + Down);
          Button->SetMargin(Button->Margin() - 1);
          Button->SetFlat(false);
        } else if (auto* Line = dynamic_cast<TBevel*>(Control)) {
          Line->SetVisible(false);
        }
      }
    }
  }
  // The main menu shows ImageList1's icons only with reoShowMainMenuIcons.
  if (Has(reoShowMainMenuIcons)) MainMenu1->SetImages(ImageList1);
}

void TkvRichEditForm::LayoutToolbar() {
  // The file buttons stand one after the other, the bevel after the last that shows.
  int X = NewButton->Visible() ? NewButton->Left() + NewButton->Width() : NewButton->Left();
  for (TSpeedButton* Button : {LoadButton1, SaveAsButton, PrintButton}) {
    if (!Button->Visible()) continue;
    Button->SetLeft(X);
    X += Button->Width();
  }
  Bevel1->SetLeft(X + 3);
  FindButton->SetLeft(Bevel1->Left() + 5);
  SpellButton->SetLeft(FindButton->Left() + FindButton->Width());
  // The bevel after the search group follows Spell if Spell shows, else Find itself.
  const TSpeedButton* LastFind = SpellButton->Visible() ? SpellButton : FindButton;
  ToolbarBevel1->SetLeft(LastFind->Left() + LastFind->Width() + 3);
  // With Justify hidden, Bevel4 moves to a fixed scaled place; otherwise it keeps its designed
  // position.
  if (!JustifyButton->Visible()) Bevel4->SetLeft(ForScreen(485));
  BulletButton->SetLeft(Bevel4->Left() + 5);
  HighlightButton->SetLeft(BulletButton->Left() + ForScreen(24));
  // The clipboard and undo groups follow the search group, each bevel 3 pixels after its group and
  // each group 5 pixels after its bevel.
  CutButton->SetLeft(ToolbarBevel1->Left() + 5);
  CopyButton->SetLeft(CutButton->Left() + CutButton->Width());
  PasteButton->SetLeft(CopyButton->Left() + CopyButton->Width());
  Bevel2->SetLeft(PasteButton->Left() + PasteButton->Width() + 3);
  UndoButton->SetLeft(Bevel2->Left() + 5);
  RedoButton->SetLeft(UndoButton->Left() + UndoButton->Width());
  const TSpeedButton* LastUndo = RedoButton->Visible() ? RedoButton : UndoButton;
  UserButtonBevel->SetLeft(LastUndo->Left() + LastUndo->Width() + 3);
}

void TkvRichEditForm::PlaceUserButtons() {
  // User buttons take the same flat or raised look as the bars' buttons.
  const bool Flat = RichEdit1->EditorOptions().Contains(reoFlatButtons);
  TSpeedButton* Previous = nullptr;
  for (int Which = 1; Which <= 2; ++Which) {
    TSpeedButton* Button = Which == 1 ? EditedControl->UserSpeedButton1() : EditedControl->UserSpeedButton2();
    if (!Button) continue;
    (Which == 1 ? FUserParent1 : FUserParent2) = Button->Parent();
    Button->SetParent(Toolbar);
    Button->SetVisible(true);
    Button->SetFlat(Flat);
    // The first button starts 32 pixels right of Undo's left edge and the second directly after
    // the first; both take Undo's top and height and keep their own width.
    const int Left = Previous ? Previous->Left() + Previous->Width() : UndoButton->Left() + 32;
    Button->SetBounds(Left, UndoButton->Top(), Button->Width(), UndoButton->Height());
    // The bevel shows as soon as one user button is placed.
    UserButtonBevel->SetVisible(true);
    Previous = Button;
  }
}

void TkvRichEditForm::ApplyHintsAndCaptions() {
  const TkvDBRichEditIntl* Texts = kvGlobalIntl->RichEdit();
  if (RichEdit1->EditorOptions().Contains(reoShowHints)) {
    // Redo falls back to a built-in hint when the settings object has none; the other hints are
    // used as they are, empty or not.
    const std::string Redo = Texts->RedoButtonHint().empty()
                                 ? std::string("Redo | Reverses the last undo action")
                                 : Texts->RedoButtonHint();
    const std::pair<TControl*, std::string> Controls[] = {{FontNameCombo, Texts->FontNameComboHint()},
                                                          {FontSizeCombo, Texts->FontSizeComboHint()},
                                                          {NewButton, Texts->NewButtonHint()},
                                                          {LoadButton1, Texts->LoadButtonHint()},
                                                          {SaveAsButton, Texts->SaveAsButtonHint()},
                                                          {PrintButton, Texts->PrintButtonHint()},
                                                          {FindButton, Texts->FindButtonHint()},
                                                          {SpellButton, Texts->SpellCheckHint()},
                                                          {CutButton, Texts->CutButtonHint()},
                                                          {CopyButton, Texts->CopyButtonHint()},
                                                          {PasteButton, Texts->PasteButtonHint()},
                                                          {UndoButton, Texts->UndoButtonHint()},
                                                          {RedoButton, Redo},
                                                          {BoldButton, Texts->BoldButtonHint()},
                                                          {ItalicButton, Texts->ItalicButtonHint()},
                                                          {UnderlineButton, Texts->UnderlineButtonHint()},
                                                          {ColorButton, Texts->ColorButtonHint()},
                                                          {LeftButton, Texts->LeftButtonHint()},
                                                          {CenterButton, Texts->CenterButtonHint()},
                                                          {RightButton, Texts->RightButtonHint()},
                                                          {JustifyButton, Texts->JustifyButtonHint()},
                                                          {BulletButton, Texts->BulletButtonHint()},
                                                          {HighlightButton, Texts->HighlightButtonHint()}};
    for (const auto& [Control, Hint] : Controls) {
      Control->SetHint(Hint);
      Control->SetShowHint(true);
    }
    const std::pair<TMenuItem*, std::string> Items[] = {{Load1, Texts->LoadButtonHint()},
                                                        {SaveAs1, Texts->SaveAsButtonHint()},
                                                        {SaveExit1, Texts->SaveExitHint()},
                                                        {Print1, Texts->PrintButtonHint()},
                                                        {PageSetup1, Texts->PageSetupHint()},
                                                        {Exit1, Texts->ExitHint()},
                                                        {Undo1, Texts->UndoButtonHint()},
                                                        {Redo1, Redo},
                                                        {Cut1, Texts->CutButtonHint()},
                                                        {Copy1, Texts->CopyButtonHint()},
                                                        {Paste1, Texts->PasteButtonHint()},
                                                        {Clear1, Texts->ClearHint()},
                                                        {SelectAll1, Texts->SelectAllHint()},
                                                        {Find1, Texts->FindButtonHint()},
                                                        {FindNext1, Texts->FindNextHint()},
                                                        {Replace1, Texts->ReplaceHint()},
                                                        {InsertObject1, Texts->InsertObjectHint()},
                                                        {Spelling1, Texts->SpellCheckHint()},
                                                        {Toolbar1, Texts->ToolbarHint()},
                                                        {FormatBar1, Texts->FormatBarHint()},
                                                        {StatusBar1, Texts->ViewStatusBarHint()},
                                                        {Options1, Texts->OptionsHint()},
                                                        {Font1, Texts->FontHint()},
                                                        {BulletStyle1, Texts->BulletButtonHint()},
                                                        {Paragraph1, Texts->ParagraphHint()},
                                                        {Tabs1, Texts->TabsHint()}};
    // Menu items only get the hint text; it reaches panel 0 through Application->OnHint and
    // ShowHint.
    for (const auto& [Item, Hint] : Items) Item->SetHint(Hint);
  } else if (Application && FHintSaved) {
    // Without hints the application handler is emptied, but FHintSaved stays true, so FormClose
    // still restores the saved one.
    Application->OnHint = nullptr;
  }
  const TkvRichEditMenuLabels* Labels = Texts->MenuLabels();
  // Or fills in a caption only for Redo, Insert and Ruler; every other caption is set even when
  // empty.
  const auto Or = [](const std::string& Caption, const char* Fallback) {
    return Caption.empty() ? std::string(Fallback) : Caption;
  };
  const std::pair<TMenuItem*, std::string> Captions[] = {{File1, Labels->FileCaption()},
                                                         {Load1, Labels->LoadCaption()},
                                                         {SaveAs1, Labels->SaveAsCaption()},
                                                         {SaveExit1, Labels->SaveExitCaption()},
                                                         {Print1, Labels->PrintCaption()},
                                                         {PageSetup1, Labels->PageSetupCaption()},
                                                         {Exit1, Labels->ExitCaption()},
                                                         {Edit1, Labels->EditCaption()},
                                                         {Undo1, Labels->UndoCaption()},
                                                         {Redo1, Or(Labels->RedoCaption(), "&Redo")},
                                                         {Cut1, Labels->CutCaption()},
                                                         {Copy1, Labels->CopyCaption()},
                                                         {Paste1, Labels->PasteCaption()},
                                                         {Clear1, Labels->ClearCaption()},
                                                         {SelectAll1, Labels->SelectallCaption()},
                                                         {Find1, Labels->FindCaption()},
                                                         {FindNext1, Labels->FindNextCaption()},
                                                         {Replace1, Labels->ReplaceCaption()},
                                                         {Insert1, Or(Labels->InsertCaption(), "&Insert")},
                                                         {InsertObject1, Labels->InsertObjectCaption()},
                                                         {View1, Labels->ViewCaption()},
                                                         {Toolbar1, Labels->ToolbarCaption()},
                                                         {FormatBar1, Labels->FormatBarCaption()},
                                                         {StatusBar1, Labels->ViewStatusBarCaption()},
                                                         {Ruler1, Or(Labels->RulerCaption(), "&Ruler")},
                                                         {Options1, Labels->OptionsCaption()},
                                                         {Format1, Labels->FormatCaption()},
                                                         {Font1, Labels->FontCaption()},
                                                         {BulletStyle1, Labels->BulletStyleCaption()},
                                                         {Paragraph1, Labels->ParagraphCaption()},
                                                         {Tabs1, Labels->TabsCaption()},
                                                         {Help1, Labels->HelpCaption()},
                                                         {Tools1, Labels->ToolCaption()},
                                                         {Spelling1, Labels->SpellCheckCaption()}};
  for (const auto& [Item, Caption] : Captions) Item->SetCaption(Caption);
  // Repaints the menu bar so the new top-level captions show.
  MainMenu1->PaintBar();
}

void TkvRichEditForm::ShowHint(TObject*) {
  // Panel 0 takes the application's current hint; the count check covers a status bar without
  // panels.
  if (Application && StatusBar->Panels()->Count() > 0)
    StatusBar->Panels()->Items(0)->SetText(Application->Hint());
}

void TkvRichEditForm::UpdateLockKeys() {
  const TkvDBRichEditIntl* Texts = kvGlobalIntl->RichEdit();
  // The low bit is the toggle; the high bit says the key is held down.
  const bool Caps = (GetKeyState(VK_CAPITAL) & 0x8001) != 0;
  const bool Num = (GetKeyState(VK_NUMLOCK) & 0x8001) != 0;
  StatusBar->Panels()->Items(1)->SetText(Caps ? Texts->CAPLockCaption() : std::string());
  StatusBar->Panels()->Items(2)->SetText(Num ? Texts->NUMLockCaption() : std::string());
}

void TkvRichEditForm::FormResize(TObject*) {
  // Resize events can come while RichEdit1 or the ruler is missing; nothing is laid out then.
  if (!RichEdit1 || !Ruler) return;
  RichEdit1->PaintSuppressed = true;
  // The guard ends the suppression and repaints once on every way out, including the caught
  // exception.
  const TScopeExit Paint([this] {
    RichEdit1->PaintSuppressed = false;
    RichEdit1->Invalidate();
  });
  try {
    // Under print layout the ruler's width is the page's, set by SizeToPage, so only the screen
    // layout ties it to the window.
    if (!RichEdit1->IsPrintLayout()) Ruler->SetWidth(Width() - 8);
    StatusBar->Panels()->Items(0)->SetWidth(Width() - ForScreen(90));
    // Offset is the top of the next control. For example, a format bar of 28 and a toolbar of 26
    // give 30 + 28 = 58; the ruler bevel sits at 58, the ruler (26 high) at 60, and the editor at
    // 86.
    int Offset = 0;
    if (FormatBar->Visible()) Offset += FormatBar->Height() + 2;
    if (Toolbar->Visible()) Offset += Toolbar->Height() + 2;
    if (Ruler->Visible()) {
      RulerBevel->SetBounds(0, Offset, ClientWidth(), 2);
      Ruler->SetTop(Offset + 2);
      Offset += Ruler->Height() + 2;
    }
    // The editor takes what is left above the status bar, never less than 0.
    const int Height = ClientHeight() - Offset - (StatusBar->Visible() ? StatusBar->Height() : 0);
    // SetWindowPos moves the window directly, without changing its z-order or activating it.
    SetWindowPos(RichEdit1->Handle(), nullptr, RichEdit1->Left(), Offset, Width() - 8, std::max(Height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The right-indent marker may go no further than half its width short of the ruler's right
    // edge.
    Ruler->RightIndentIcon->SetMaxValue(Ruler->RulerRect().right - Ruler->RightIndentIcon->Width() / 2);
    Ruler->UpdateMarkers();
    if (StatusBar->Visible())
      StatusBar->SetBounds(0, ClientHeight() - StatusBar->Height(), RichEdit1->Width(), StatusBar->Height());
    if (RichEdit1->IsPrintLayout()) {
      // The same width again does not lay the text out anew: a pixel more and back does.
      const int Width = RichEdit1->Width();
      RichEdit1->SetWidth(Width + 1);
      RichEdit1->SetWidth(Width);
    }
    RichEdit1->LayoutEditRect();
  } catch (const Exception&) {
    // Suppression is lifted here too; the guard still runs and repaints after the message.
    RichEdit1->PaintSuppressed = false;
    ShowMessage("Error in resize");
  }
}

void TkvRichEditForm::UpdateControls() {
  // Every query below goes to the rich-edit window, so without a handle there is nothing to read.
  if (!RichEdit1 || !RichEdit1->HandleAllocated()) return;
  TTextAttributes* Selection = RichEdit1->SelAttributes();
  const TFontStyles Style = Selection->Style();
  BoldButton->SetDown(Style.Contains(fsBold));
  ItalicButton->SetDown(Style.Contains(fsItalic));
  UnderlineButton->SetDown(Style.Contains(fsUnderline));
  const bool Bullet = RichEdit1->Paragraph()->Numbering() == nsBullet;
  BulletButton->SetDown(Bullet);
  BulletStyle1->SetChecked(Bullet);
  switch (RichEdit1->Paragraph()->Alignment()) {
    case taCenter:
      CenterButton->SetDown(true);
      break;
    case taRightJustify:
      RightButton->SetDown(true);
      break;
    // Left and any other alignment land here. Justify is found only in the raw paragraph format
    // and shown only while its button is visible; otherwise Left is set down.
    default: {
      PARAFORMAT2 Format{};
      if (RichEdit1->GetParagraphFormat(Format) && Format.wAlignment == PFA_JUSTIFY &&
          JustifyButton->Visible())
        JustifyButton->SetDown(true);
      else
        LeftButton->SetDown(true);
      break;
    }
  }
  // ColorToRGB lets a system colour and its RGB value compare equal.
  HighlightButton->SetDown(ColorToRGB(RichEdit1->GetSelectionBackColor()) ==
                           ColorToRGB(RichEdit1->HighlightColor()));

  // A font the list lacks shows its name in red.
  const std::string Name = Selection->Name();
  // With no match the index is -1, and the name is written into the box by hand.
  const int NameIndex = FontNameCombo->Items()->IndexOf(Name);
  FontNameCombo->SetItemIndex(NameIndex);
  if (NameIndex < 0) {
    FontNameCombo->SetText(Name);
    FontNameCombo->Font()->SetColor(clRed);
  } else {
    FontNameCombo->Font()->SetColor(clWindowText);
  }
  // Sizes are matched as whole-number text, so a size missing from the list is written into the
  // box.
  const std::string Size = std::to_string(Selection->Size());
  const int SizeIndex = FontSizeCombo->Items()->IndexOf(Size);
  FontSizeCombo->SetItemIndex(SizeIndex);
  if (SizeIndex < 0) FontSizeCombo->SetText(Size);

  const bool Writable = !ReadOnlyEditor();
  const bool Selected = RichEdit1->SelLength() > 0;
  TStrings* Lines = RichEdit1->Lines();
  // A single empty line counts as no text, so an empty editor disables Find, Select All and
  // Replace.
  const bool HasText = Lines->Count() > 1 || (Lines->Count() == 1 && !Lines->Strings(0).empty());
  Paste1->SetEnabled(RichEdit1->CanPaste() && Writable);
  PasteButton->SetEnabled(Paste1->Enabled());
  Undo1->SetEnabled(RichEdit1->CanUndo());
  UndoButton->SetEnabled(Undo1->Enabled());
  Redo1->SetEnabled(RichEdit1->CanRedo());
  RedoButton->SetEnabled(Redo1->Enabled());
  Cut1->SetEnabled(Selected && Writable);
  CutButton->SetEnabled(Cut1->Enabled());
  // Clear follows Cut: both need a selection in a writable window.
  Clear1->SetEnabled(Cut1->Enabled());
  Copy1->SetEnabled(Selected);
  CopyButton->SetEnabled(Selected);
  SelectAll1->SetEnabled(HasText);
  Find1->SetEnabled(HasText);
  FindButton->SetEnabled(HasText);
  // Find Next needs only an earlier search, not any text.
  FindNext1->SetEnabled(!RichEdit1->LastSearchText.empty());
  Replace1->SetEnabled(HasText && Writable);
  // The ruler markers follow the paragraph the caret is in.
  Ruler->UpdateMarkers();
}

void TkvRichEditForm::RichEdit1SelectionChange(TObject*) {
  // Selection changes while the editor is hidden do not refresh the bars.
  if (RichEdit1 && RichEdit1->Visible()) UpdateControls();
}
