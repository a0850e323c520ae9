// The editor window's commands (its menu items and the buttons that share their code), its keys
// and its closing.

#include <string>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvpagesetupdialog.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvrichform.h"
#include "kvcontrols/grid/kvrichruler.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/dialogs/printdialog.h"
#include "platform/forms/printing/printers.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

// ---- printing -----------------------------------------------------------------------------------

bool TkvRichEditForm::CanPrint() {
  // The printer object always has its PDF printer; a system without it offers nothing to print on.
  return Printer()->Printers()->Count() > 0;
}

// Collate is set before each run, so the dialog opens with it checked. A cancelled dialog prints
// nothing and returns false, and Print1Click ignores that result.
bool TkvRichEditForm::PrintContent(const std::string& Title) {
  PrintDialog1->SetCollate(true);
  if (!PrintDialog1->Execute()) return false;
  // Title names the print job; Print1Click passes the edited control's PrintJobName.
  RichEdit1->Print(Title);
  return true;
}

bool TkvRichEditForm::RunPageSetup() {
  // The dialog lives on the stack for this call only and works on RichEdit1. Its result tells
  // PageSetup1Click whether to lay the text out again.
  TkvPageSetupDialog Dialog(this);
  Dialog.RichEdit = RichEdit1;
  return Dialog.Execute();
}

// ---- File ---------------------------------------------------------------------------------------

void TkvRichEditForm::NewButtonClick(TObject*) {
  // Any answer other than OK leaves the text as it is.
  if (MessageDlg(kvGlobalIntl->UserMessages()->RichEditClearWarning(), mtConfirmation, mbOKCancel, 0) != mrOk)
    return;
  RichEdit1->Lines()->Clear();
  // Clearing counts as a change, so FormCloseQuery still asks before the emptied text is thrown
  // away.
  RichEdit1->SetModified(true);
  UpdateControls();
}

void TkvRichEditForm::Load1Click(TObject*) {
  bool DoDefault = true;
  // The edited control's handler may load the text itself and set DoDefault to false, which skips
  // the dialog, the refocus and the refresh below.
  if (EditedControl->OnMenuLoadClick) EditedControl->OnMenuLoadClick(this, RichEdit1, DoDefault);
  if (!DoDefault) return;
  // A cancelled dialog loads nothing, but the editor is still refocused and refreshed.
  if (OpenDialog1->Execute()) {
    RichEdit1->Lines()->LoadFromFile(OpenDialog1->FileName());
    RichEdit1->SetModified(true);
  }
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  // UpdateControls brings the bars in line with the caret's format in the new text.
  UpdateControls();
}

void TkvRichEditForm::LoadButton1Click(TObject* Sender) {
  // The toolbar button shares the menu item's code, as the other forwarding button handlers do.
  Load1Click(Sender);
}

void TkvRichEditForm::SaveAs1Click(TObject*) {
  bool DoDefault = true;
  // As with Load, the control's handler can take the save over by clearing DoDefault; a cancelled
  // save dialog also ends here.
  if (EditedControl->OnMenuSaveAsClick) EditedControl->OnMenuSaveAsClick(this, RichEdit1, DoDefault);
  if (!DoDefault || !SaveDialog1->Execute()) return;
  const std::string FileName = SaveDialog1->FileName();
  // Only Yes overwrites an existing file; No and Cancel both drop the save.
  if (FileExists(FileName) &&
      MessageDlg("OK to overwrite " + FileName, mtConfirmation, mbYesNoCancel, 0) != mrYes)
    return;
  // The text filter writes the plain text; the window keeps its formatting.
  const bool Plain = SaveDialog1->FilterIndex() == 2;
  // The mode is remembered before the switch, so the scope guard can put it back even if
  // SaveToFile throws.
  const bool WasPlain = RichEdit1->PlainText();
  if (Plain) RichEdit1->SetPlainText(true);
  const TScopeExit Restore([this, WasPlain] { RichEdit1->SetPlainText(WasPlain); });
  RichEdit1->Lines()->SaveToFile(FileName);
}

void TkvRichEditForm::SaveAsButtonClick(TObject* Sender) {
  SaveAs1Click(Sender);
}

void TkvRichEditForm::SaveExit1Click(TObject*) {
  bool DoDefault = true;
  if (EditedControl->OnMenuSaveAndExitClick)
    EditedControl->OnMenuSaveAndExitClick(this, RichEdit1, DoDefault);
  // Setting mrOk ends the modal window, and FormCloseQuery returns at once for mrOk, so no
  // confirmation is asked.
  if (DoDefault) SetModalResult(mrOk);
}

void TkvRichEditForm::Print1Click(TObject*) {
  bool DoDefault = true;
  if (EditedControl->OnMenuPrintClick) EditedControl->OnMenuPrintClick(this, RichEdit1, DoDefault);
  // The result of PrintContent is dropped, so a cancelled print dialog has no further effect.
  if (DoDefault) PrintContent(EditedControl->PrintJobName());
}

void TkvRichEditForm::PrintButtonClick(TObject* Sender) {
  Print1Click(Sender);
}

void TkvRichEditForm::PageSetup1Click(TObject*) {
  // A cancelled page setup changes nothing, so nothing is laid out again.
  if (!RunPageSetup()) return;
  if (RichEdit1->IsPrintLayout()) {
    // The page's width is the text's now: the ruler follows, and the right indent is taken from
    // where its marker stands on the new scale.
    Ruler->SizeToPage(RichEdit1);
    Ruler->UpdateMarkers();
    Ruler->MarkerMoved(Ruler->RightIndentIcon);
  } else {
    // Outside print layout the ruler is left alone and only the text's edit rectangle is
    // recomputed.
    RichEdit1->LayoutEditRect();
  }
}

void TkvRichEditForm::Exit1Click(TObject*) {
  // mrCancel is not mrOk, so FormCloseQuery still asks about unsaved changes before the window
  // closes.
  SetModalResult(mrCancel);
}

// ---- Edit ---------------------------------------------------------------------------------------

void TkvRichEditForm::Undo1Click(TObject*) {
  // EM_UNDO goes straight to the rich-edit window; the refresh afterwards enables or disables Undo
  // and Redo from the new state.
  SendMessageA(RichEdit1->Handle(), EM_UNDO, 0, 0);
  UpdateControls();
}

void TkvRichEditForm::UndoButtonClick(TObject* Sender) {
  Undo1Click(Sender);
}

void TkvRichEditForm::Redo1Click(TObject*) {
  // Works like Undo, with the rich-edit redo message.
  SendMessageA(RichEdit1->Handle(), EM_REDO, 0, 0);
  UpdateControls();
}

void TkvRichEditForm::RedoButtonClick(TObject* Sender) {
  Redo1Click(Sender);
}

void TkvRichEditForm::Cut1Click(TObject*) {
  // Each clipboard command refreshes afterwards, so Paste, Cut, Copy and Clear reflect the new
  // selection and clipboard.
  RichEdit1->CutToClipboard();
  UpdateControls();
}

void TkvRichEditForm::CutButtonClick(TObject* Sender) {
  Cut1Click(Sender);
}

void TkvRichEditForm::Copy1Click(TObject*) {
  RichEdit1->CopyToClipboard();
  UpdateControls();
}

void TkvRichEditForm::CopyButtonClick(TObject* Sender) {
  Copy1Click(Sender);
}

void TkvRichEditForm::Paste1Click(TObject*) {
  RichEdit1->PasteFromClipboard();
  UpdateControls();
}

void TkvRichEditForm::PasteButtonClick(TObject* Sender) {
  Paste1Click(Sender);
}

void TkvRichEditForm::Clear1Click(TObject*) {
  // Clear shares Cut's enabled state, so the menu offers it only on a writable window with a
  // selection.
  RichEdit1->ClearSelection();
  UpdateControls();
}

void TkvRichEditForm::SelectAll1Click(TObject*) {
  RichEdit1->SelectAll();
}

void TkvRichEditForm::Edit1Click(TObject*) {
  // Opening the Edit menu refreshes the enabled items, including Paste, which is enabled from
  // CanPaste.
  UpdateControls();
}

void TkvRichEditForm::Find1Click(TObject*) {
  RichEdit1->ShowFindDialog();
}

void TkvRichEditForm::FindButtonClick(TObject* Sender) {
  Find1Click(Sender);
}

void TkvRichEditForm::FindNext1Click(TObject*) {
  RichEdit1->FindNext();
}

void TkvRichEditForm::Replace1Click(TObject*) {
  RichEdit1->ShowReplaceDialog();
}

// ---- Insert, Tools, Format ---------------------------------------------------------------------

void TkvRichEditForm::InsertObject1Click(TObject*) {
  RichEdit1->InsertObjectDialog();
}

void TkvRichEditForm::Spelling1Click(TObject*) {
  RichEdit1->SpellCheck();
}

void TkvRichEditForm::SpellButtonClick(TObject* Sender) {
  Spelling1Click(Sender);
}

void TkvRichEditForm::Font1Click(TObject*) {
  // A font picked in the dialog shows in the effect buttons and font combos after the refresh.
  RichEdit1->ShowFontDialog();
  UpdateControls();
}

void TkvRichEditForm::Paragraph1Click(TObject*) {
  RichEdit1->ShowParagraphDialog();
  // The caret stays where it was, so nothing else tells the bars of the new format: the
  // alignment buttons show what the dialog set, as the markers show its indents.
  UpdateControls();
  Ruler->UpdateMarkers();
}

void TkvRichEditForm::Tabs1Click(TObject*) {
  RichEdit1->ShowTabDialog();
}

void TkvRichEditForm::BulletStyle1Click(TObject*) {
  // The menu item acts like a click on the bullet button. PreClickDown takes the current state,
  // the button is flipped by hand, and BulletButtonClick then sets the opposite of the old state.
  PreClickDown = RichEdit1->Paragraph()->Numbering() == nsBullet;
  BulletButton->SetDown(!PreClickDown);
  BulletButtonClick(BulletButton);
}

void TkvRichEditForm::BoldButtonMouseDown(TObject* Sender, TMouseButton, TShiftState, int, int) {
  // This runs before the speed button toggles itself, so PreClickDown holds the state from before
  // the click. It only comes with mouse presses, so the keyboard and menu paths set PreClickDown
  // themselves.
  if (auto* Button = dynamic_cast<TSpeedButton*>(Sender)) PreClickDown = Button->Down();
}

void TkvRichEditForm::BoldButtonClick(TObject*) {
  // The effect is set from PreClickDown, not from Down, so the result is the same whether the
  // button toggled itself (mouse) or was flipped by code first.
  RichEdit1->SetSelectionEffect(0, !PreClickDown);
  UpdateControls();
}

void TkvRichEditForm::ItalicButtonClick(TObject*) {
  RichEdit1->SetSelectionEffect(1, !PreClickDown);
  UpdateControls();
}

void TkvRichEditForm::UnderlineButtonClick(TObject*) {
  RichEdit1->SetSelectionEffect(2, !PreClickDown);
  UpdateControls();
}

void TkvRichEditForm::BulletButtonClick(TObject*) {
  // Bullets follow the same PreClickDown rule as the effect buttons.
  RichEdit1->SetBullet(!PreClickDown);
  UpdateControls();
}

void TkvRichEditForm::LeftButtonClick(TObject*) {
  // BeginFieldEdit is called before the paragraph changes, as it is before the colour, font name
  // and size changes.
  RichEdit1->BeginFieldEdit();
  RichEdit1->Paragraph()->SetAlignment(taLeftJustify);
  UpdateControls();
}

void TkvRichEditForm::CenterButtonClick(TObject*) {
  RichEdit1->BeginFieldEdit();
  RichEdit1->Paragraph()->SetAlignment(taCenter);
  UpdateControls();
}

void TkvRichEditForm::RightButtonClick(TObject*) {
  RichEdit1->BeginFieldEdit();
  RichEdit1->Paragraph()->SetAlignment(taRightJustify);
  UpdateControls();
}

void TkvRichEditForm::JustifyButtonClick(TObject*) {
  // Justify goes through SetParagraphFormat; UpdateControls later finds it through the raw
  // paragraph format.
  RichEdit1->SetParagraphFormat(1, kvGlobalIntl->RichEdit()->ParagraphDialog()->AlignJustify(), 0, 0, 0, 0,
                                nullptr, 0, 0, 0, 0, false);
  UpdateControls();
}

void TkvRichEditForm::HighlightButtonClick(TObject*) {
  // The button has already toggled when the click arrives, so Down is the new state: down applies
  // the highlight colour, up passes -1.
  RichEdit1->SetSelectionBackColor(HighlightButton->Down() ? RichEdit1->HighlightColor() : -1);
  UpdateControls();
}

void TkvRichEditForm::ColorButtonClick(TObject*) {
  // The popup's corner is the button's bottom-left in its parent's client coordinates, turned into
  // screen coordinates for TrackPopup.
  POINT Corner{ColorButton->Left(), ColorButton->Top() + ColorButton->Height() - 1};
  Corner = ColorButton->Parent()->ClientToScreen(Corner);
  PopupMenu1->TrackPopup(Corner.x, Corner.y, Handle());
}

void TkvRichEditForm::ColorItemClick(TObject* Sender) {
  // FormShow makes this the click handler of each item of PopupMenu1; any other sender is ignored.
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item) return;
  RichEdit1->BeginFieldEdit();
  // The item's Tag is the colour; for Automatic1, FormShow stores the editor font's colour there.
  RichEdit1->SelAttributes()->SetColor(TColor(Item->Tag()));
  UpdateControls();
}

void TkvRichEditForm::FontNameComboCloseUp(TObject*, bool Accept) {
  if (!Accept) return;
  const std::string Name = FontNameCombo->Text();
  // An empty name, or the font already in place, sends nothing, but the refocus and refresh still
  // happen.
  if (!Name.empty() && Name != RichEdit1->SelAttributes()->Name()) {
    CHARFORMAT2A Format{};
    Format.cbSize = sizeof(Format);
    // Only face and charset are masked in, so the selection's size and effects stay as they were.
    Format.dwMask = CFM_FACE | CFM_CHARSET;
    Format.bCharSet = RichEdit1->CharsetOfFont(Name);
    // At most size - 1 characters are copied and the zeroed struct keeps the terminator, so a
    // longer name is cut short.
    Name.copy(Format.szFaceName, sizeof(Format.szFaceName) - 1);
    RichEdit1->BeginFieldEdit();
    // With SCF_SELECTION the format applies to the selection, or to the insertion point when
    // nothing is selected.
    SendMessageA(RichEdit1->Handle(), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
  }
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

void TkvRichEditForm::FontNameComboDropDown(TObject*) {
  // While the list is open its text is black; UpdateControls turns it red again for a font the
  // list lacks.
  FontNameCombo->Font()->SetColor(clBlack);
}

void TkvRichEditForm::FontSizeComboCloseUp(TObject*, bool Accept) {
  const std::string Text = FontSizeCombo->Text();
  // A cancelled close-up or an empty box leaves the size alone and also skips the refocus.
  if (!Accept || Text.empty()) return;
  // A size that is no number fails as any conversion of text does.
  const int Size = StrToInt(Text);
  RichEdit1->BeginFieldEdit();
  RichEdit1->SelAttributes()->SetSize(Size);
  if (RichEdit1->CanFocus()) RichEdit1->SetFocus();
  UpdateControls();
}

// ---- View ---------------------------------------------------------------------------------------

void TkvRichEditForm::ToggleBar(TControl* Bar, TControl* Bevel, TMenuItem* Item) {
  // Show is the new state; the bar, its bevel and the menu check all take it, so they stay in
  // step.
  const bool Show = !Bar->Visible();
  Bar->SetVisible(Show);
  // The status bar is passed without a bevel, hence the null check.
  if (Bevel) Bevel->SetVisible(Show);
  Item->SetChecked(Show);
  // FormResize recomputes the offsets of the bars and the editor's height.
  FormResize(this);
}

void TkvRichEditForm::Toolbar1Click(TObject*) {
  ToggleBar(Toolbar, ToolBarBevel, Toolbar1);
}

void TkvRichEditForm::FormatBar1Click(TObject*) {
  ToggleBar(FormatBar, FormatBarBevel, FormatBar1);
}

void TkvRichEditForm::StatusBar1Click(TObject*) {
  ToggleBar(StatusBar, nullptr, StatusBar1);
}

void TkvRichEditForm::Ruler1Click(TObject*) {
  ToggleBar(Ruler, RulerBevel, Ruler1);
}

// ---- keys ----------------------------------------------------------------------------------------

void TkvRichEditForm::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  // Escape in an open font list closes the list only: the window hears the key first (it
  // previews the keys) and would close, or undo, as well.
  FEscapeClosesList = Key == VK_ESCAPE && ((FontNameCombo && FontNameCombo->IsDroppedDown()) ||
                                           (FontSizeCombo && FontSizeCombo->IsDroppedDown()));
  // Ctrl+B, Ctrl+U and Ctrl+I are the form's (their characters, below): the rich-text window
  // would toggle the effect on the key itself as well, and the two toggles would cancel out.
  if (!ReadOnlyEditor() && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) &&
      (Key == 'B' || Key == 'U' || Key == 'I'))
    Key = 0;
}

void TkvRichEditForm::FormKeyPress(TObject*, char32_t& Key) {
  // The Escape that FormKeyDown saw closing a list is dropped once, and the flag is cleared so the
  // next Escape acts normally.
  if (Key == 27 && FEscapeClosesList) {
    FEscapeClosesList = false;
    return;
  }
  if (ReadOnlyEditor()) {
    // A read-only window closes on Escape whatever the options say, and takes no other keys here.
    if (Key == 27) Close();
    return;
  }
  if (Key == 27) {
    // reoCloseOnEscape is read from RichEdit1's options, not from the edited control's.
    if (RichEdit1->EditorOptions().Contains(reoCloseOnEscape))
      Close();
    else
      Undo1Click(this);
    return;
  }
  // GetKeyState is negative while Ctrl is held; without Ctrl, no character below is a shortcut.
  if (GetKeyState(VK_CONTROL) >= 0) return;
  // Ctrl+B, Ctrl+U and Ctrl+I toggle what the buttons show, and go no further.
  TSpeedButton* Button = Key == 2    ? BoldButton
                         : Key == 21 ? UnderlineButton
                         : Key == 9  ? ItalicButton
                                     : nullptr;
  if (!Button) return;
  // PreClickDown and the flipped Down reproduce a mouse click, as in BulletStyle1Click, and Key =
  // 0 keeps the character from reaching the editor.
  PreClickDown = Button->Down();
  Button->SetDown(!PreClickDown);
  Button->Click();
  Key = 0;
}

void TkvRichEditForm::FormKeyUp(TObject*, WORD&, TShiftState) {
  // Ctrl+Z has undone already, as the Undo item's shortcut: undoing again here would take back
  // two steps for one keystroke.
  UpdateLockKeys();
}

// ---- closing -------------------------------------------------------------------------------------

void TkvRichEditForm::FormCloseQuery(TObject*, bool& CanClose) {
  // mrOk was set by Save and Exit or by an earlier Yes, so the window closes without asking.
  if (ModalResult() == mrOk) return;
  // reoNoConfirmation closes with mrOk, as the Yes answer below does.
  if (EditedControl->EditorOptions().Contains(reoNoConfirmation)) {
    SetModalResult(mrOk);
    return;
  }
  // Nothing can be lost here: an unchanged or read-only text closes with mrCancel.
  if (!RichEdit1->Modified() || ReadOnlyEditor()) {
    SetModalResult(mrCancel);
    return;
  }
  switch (MessageDlg(kvGlobalIntl->UserMessages()->RichEditExitWarning(), mtConfirmation, mbYesNoCancel, 0)) {
    case mrYes:
      SetModalResult(mrOk);
      break;
    case mrNo:
      SetModalResult(mrCancel);
      break;
    // Cancel, or any other answer, keeps the window open; mrNone clears the modal result so the
    // modal loop carries on.
    default:
      CanClose = false;
      SetModalResult(mrNone);
      break;
  }
}

void TkvRichEditForm::FormClose(TObject*, TCloseAction&) {
  // This puts back the hint handler that FormShow replaced. FHintSaved prevents a second restore,
  // or a restore when nothing was saved.
  if (Application && FHintSaved) {
    Application->OnHint = FSavedOnHint;
    FHintSaved = false;
  }
  // The user buttons go home, hidden.
  for (int Which = 1; Which <= 2; ++Which) {
    TSpeedButton* Button = Which == 1 ? EditedControl->UserSpeedButton1() : EditedControl->UserSpeedButton2();
    TWinControl*& Home = Which == 1 ? FUserParent1 : FUserParent2;
    // FUserParent1/2 are filled by PlaceUserButtons; a button that was never moved is skipped.
    if (!Button || !Home) continue;
    Button->SetVisible(false);
    Button->SetParent(Home);
    // Clearing the stored parent makes a second close leave the button alone.
    Home = nullptr;
  }
}
