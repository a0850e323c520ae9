/*
 * Builds the print dialog's window as a view over a TPrintDialogSession owned by the caller.
 * Controls report edits through the session's setters. The session's OnChange runs Sync, which
 * pushes the parsed choice and the kept texts back into the controls while FSyncing stops the
 * handlers from echoing them. The options decide which range controls can be used, and the file
 * field is usable only while the chosen printer writes a file. OK either shows the session's first
 * problem and focuses the field it concerns, or accepts. ShowPrintDialogWindow owns the form for
 * one modal run.
 */
#include "platform/forms/dialogs/printdialogform.h"

#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogplacement.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/dialogs/owneddialogform.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/panel.h"
#include "platform/forms/widgets/radiobutton.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

class TPrintDialogForm : public TOwnedDialogForm {
  KORCAM_CLASS(TPrintDialogForm, TOwnedDialogForm)

 public:
  TPrintDialogForm(TPrintDialogSession& Session, HWND OwnerWindow);
  ~TPrintDialogForm() override;

 private:
  void Sync();
  void OkClick(TObject* Sender);

  TPrintDialogSession& FSession;
  // Set only inside Sync; the handlers ignore control events raised while it is true.
  bool FSyncing = false;
  TComboBox* FPrinter = nullptr;
  TEdit* FFile = nullptr;
  TRadioButton* FAll = nullptr;
  TRadioButton* FPages = nullptr;
  TRadioButton* FSelection = nullptr;
  TEdit* FFrom = nullptr;
  TEdit* FTo = nullptr;
  TEdit* FCopies = nullptr;
  TCheckBox* FCollate = nullptr;
};

TPrintDialogForm::TPrintDialogForm(TPrintDialogSession& Session, HWND OwnerWindow)
    : TOwnedDialogForm(OwnerWindow), FSession(Session) {
  SetCaption(Session.Title());
  const TPrintDialogOptions Options = Session.Options();
  const int M = DialogPixels(8), Row = DialogPixels(23), Inside = DialogPixels(20);
  const int Wide = DialogPixels(420), Label = DialogPixels(50);

  auto* PrinterBox = Add<TGroupBox>("PrinterBox", this, M, M, Wide, Inside + 2 * Row + 2 * M);
  PrinterBox->SetCaption("Printer");
  Caption(PrinterBox, "&Name:", M, Inside + DialogPixels(3), Label);
  FPrinter = Add<TComboBox>("PrinterCombo", PrinterBox, M + Label, Inside, Wide - 2 * M - Label, Row);
  FPrinter->SetStyle(csDropDownList);
  // Names are added in the session's order, so ItemIndex equals the session's printer index.
  for (const std::string& Name : Session.Printers()) FPrinter->Items()->Add(Name);
  FPrinter->OnChange = TNotifyEvent([this](TObject*) {
    // An index of -1 means no entry is chosen, and it is not reported.
    if (!FSyncing && FPrinter->ItemIndex() >= 0) FSession.SetPrinterIndex(FPrinter->ItemIndex());
  });
  Caption(PrinterBox, "&File:", M, Inside + Row + M + DialogPixels(3), Label);
  FFile = Add<TEdit>("FileEdit", PrinterBox, M + Label, Inside + Row + M, Wide - 2 * M - Label, Row);
  FFile->OnChange = TNotifyEvent([this](TObject*) {
    if (!FSyncing) FSession.SetFileName(FFile->Text());
  });

  const int GroupTop = PrinterBox->Top() + PrinterBox->Height() + M;
  const int RangeWidth = DialogPixels(220), GroupHeight = Inside + 3 * Row + M;
  auto* RangeBox = Add<TGroupBox>("RangeBox", this, M, GroupTop, RangeWidth, GroupHeight);
  RangeBox->SetCaption("Print range");
  FAll = Add<TRadioButton>("AllRadio", RangeBox, M, Inside, RangeWidth - 2 * M, Row);
  FAll->SetCaption("&All");
  FPages = Add<TRadioButton>("PagesRadio", RangeBox, M, Inside + Row, DialogPixels(80), Row);
  FPages->SetCaption("Pa&ges from");
  FFrom = Add<TEdit>("FromEdit", RangeBox, M + DialogPixels(82), Inside + Row, DialogPixels(40), Row);
  Caption(RangeBox, "&to", M + DialogPixels(126), Inside + Row + DialogPixels(3), DialogPixels(20));
  FTo = Add<TEdit>("ToEdit", RangeBox, M + DialogPixels(148), Inside + Row, DialogPixels(40), Row);
  FSelection = Add<TRadioButton>("SelectionRadio", RangeBox, M, Inside + 2 * Row, RangeWidth - 2 * M, Row);
  FSelection->SetCaption("&Selection");
  // Disabled parts still show the session's range; the session's constructor has already replaced
  // a range the options do not offer with All.
  const bool Pages = Options.Contains(poPageNums), Selection = Options.Contains(poSelection);
  FPages->SetEnabled(Pages);
  FFrom->SetEnabled(Pages);
  FTo->SetEnabled(Pages);
  FSelection->SetEnabled(Selection);
  // Only the button that is now checked sets the range, so an event that leaves one unchecked does
  // not change it.
  FAll->OnClick = TNotifyEvent([this](TObject*) {
    if (!FSyncing && FAll->Checked()) FSession.SetRange(prAllPages);
  });
  FPages->OnClick = TNotifyEvent([this](TObject*) {
    if (!FSyncing && FPages->Checked()) FSession.SetRange(prPageNums);
  });
  FSelection->OnClick = TNotifyEvent([this](TObject*) {
    if (!FSyncing && FSelection->Checked()) FSession.SetRange(prSelection);
  });
  // The page texts go to the session as typed. Sync never writes them back, so after the
  // constructor these edits alone show them.
  FFrom->OnChange = TNotifyEvent([this](TObject*) {
    if (!FSyncing) FSession.SetFromText(FFrom->Text());
  });
  FTo->OnChange = TNotifyEvent([this](TObject*) {
    if (!FSyncing) FSession.SetToText(FTo->Text());
  });

  // The copies box takes the width left of Wide after the range box and a gap.
  const int CopiesLeft = M + RangeWidth + M, CopiesWidth = Wide - RangeWidth - M;
  auto* CopiesBox = Add<TGroupBox>("CopiesBox", this, CopiesLeft, GroupTop, CopiesWidth, GroupHeight);
  CopiesBox->SetCaption("Copies");
  Caption(CopiesBox, "Number of &copies:", M, Inside + DialogPixels(3), DialogPixels(110));
  FCopies = Add<TEdit>("CopiesEdit", CopiesBox, M + DialogPixels(112), Inside, DialogPixels(50), Row);
  FCopies->OnChange = TNotifyEvent([this](TObject*) {
    if (!FSyncing) FSession.SetCopiesText(FCopies->Text());
  });
  FCollate = Add<TCheckBox>("CollateBox", CopiesBox, M, Inside + Row + M, CopiesWidth - 2 * M, Row);
  FCollate->SetCaption("C&ollate");
  FCollate->OnClick = TNotifyEvent([this](TObject*) {
    if (!FSyncing) FSession.SetCollate(FCollate->Checked());
  });

  const int ButtonTop = GroupTop + GroupHeight + M, ButtonWidth = DialogPixels(80);
  auto* Ok = Add<TButton>("OkButton", this, M + Wide - 2 * ButtonWidth - M, ButtonTop, ButtonWidth, Row);
  Ok->SetCaption("OK");
  Ok->SetDefault(true);
  Ok->OnClick = TNotifyEvent(this, &TPrintDialogForm::OkClick);
  auto* Cancel = Add<TButton>("CancelButton", this, M + Wide - ButtonWidth, ButtonTop, ButtonWidth, Row);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  SetClientWidth(Wide + 2 * M);
  SetClientHeight(ButtonTop + Row + M);
  // Set only after every control exists, because Sync reaches them all.
  Session.OnChange = [this] { Sync(); };
  Sync();
  // From and To are not part of Sync, so their starting texts are loaded once here.
  FFrom->SetText(Session.FromText());
  FTo->SetText(Session.ToText());
  SetActiveControl(FPrinter);
}

TPrintDialogForm::~TPrintDialogForm() {
  // The session outlives the form, so its OnChange must stop reaching this one.
  FSession.OnChange = nullptr;
}

void TPrintDialogForm::Sync() {
  FSyncing = true;
  const TPrintChoice& Choice = FSession.Choice();
  // The session keeps PrinterIndex in range, so when printers exist it names a combo entry.
  FPrinter->SetItemIndex(Choice.PrinterIndex);
  // A field being typed in keeps its text.
  if (FFile->Text() != Choice.FileName) FFile->SetText(Choice.FileName);
  // Re-evaluated on every change, so choosing the PDF printer enables the file field and choosing
  // another disables it.
  FFile->SetEnabled(FSession.WritesFile());
  FAll->SetChecked(Choice.Range == prAllPages);
  FPages->SetChecked(Choice.Range == prPageNums);
  FSelection->SetChecked(Choice.Range == prSelection);
  // The copies field shows the text as typed, not the parsed count, so "0" stays visible for
  // Problem to reject.
  if (FCopies->Text() != FSession.CopiesText()) FCopies->SetText(FSession.CopiesText());
  FCollate->SetChecked(Choice.Collate);
  FSyncing = false;
}

void TPrintDialogForm::OkClick(TObject*) {
  const std::string Problem = FSession.Problem();
  if (!Problem.empty()) {
    MessageBoxA(Handle(), Problem.c_str(), FSession.Title().c_str(), MB_OK | MB_ICONWARNING);
    // The field is chosen from the message's words. Copies messages focus Copies; the file-name
    // and folder messages focus File. The rest, including the page messages and "No printers are
    // installed.", focus From.
    TEdit* Field = Problem.find("copies") != std::string::npos ? FCopies
                   : Problem.find("file") != std::string::npos ? FFile
                                                               : FFrom;
    if (Field->CanFocus()) {
      Field->SetFocus();
      Field->SelectAll();
    }
    return;
  }
  // Accept can still refuse after Problem has passed, when the user declines to replace an
  // existing file.
  if (!FSession.Accept()) {
    // No to replacing the file: the dialog stays for another name.
    if (FFile->CanFocus()) {
      FFile->SetFocus();
      FFile->SelectAll();
    }
    return;
  }
  SetModalResult(mrOk);
}

KORCAM_REGISTER_CLASS(TPrintDialogForm)

}  // namespace

void ShowPrintDialogWindow(TPrintDialogSession& Session) {
  HWND Owner = GetActiveWindow();
  auto* Form = new TPrintDialogForm(Session, Owner);
  // Frees the form when the function returns, even if ShowModal throws.
  const TScopeExit FreeForm([Form] { Form->Free(); });
  PlaceDialogOverOwner(Form, Owner, Form->Width());
  // Any end other than OK on an accepted session leaves the session cancelled; RunPrintDialog
  // repeats this check for every path.
  if (Form->ShowModal() != mrOk || !Session.Accepted()) Session.Cancel();
}
