/*
 * Builds the page set-up dialog's window as a view over a TPageSetupSession that the caller owns
 * and that outlives the form. Each control's handler passes its new value to a session setter. The
 * session's OnChange then runs Sync, which copies the session's state back into every control,
 * while FSyncing keeps those updates from being sent back again. OK asks the session for a problem
 * before accepting. ShowPageSetupDialogWindow creates, places, shows and frees the form, and
 * cancels the session unless it ends accepted.
 */
#include "platform/forms/dialogs/pagesetupdialogform.h"

#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogplacement.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/dialogs/owneddialogform.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/panel.h"
#include "platform/forms/widgets/radiobutton.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

class TPageSetupForm : public TOwnedDialogForm {
  KORCAM_CLASS(TPageSetupForm, TOwnedDialogForm)

 public:
  TPageSetupForm(TPageSetupSession& Session, HWND OwnerWindow);
  ~TPageSetupForm() override;

 private:
  void Sync();
  void OkClick(TObject* Sender);

  TPageSetupSession& FSession;
  // True while Sync writes into the controls. Every handler checks it, so a value the session
  // itself supplied is not passed back to a setter, which would run Sync again.
  bool FSyncing = false;
  TComboBox* FPaper = nullptr;
  TRadioButton* FPortrait = nullptr;
  TRadioButton* FLandscape = nullptr;
  // Indexed by side as the session numbers them: 0 left, 1 top, 2 right, 3 bottom.
  TEdit* FMargins[4] = {};
};

TPageSetupForm::TPageSetupForm(TPageSetupSession& Session, HWND OwnerWindow)
    : TOwnedDialogForm(OwnerWindow), FSession(Session) {
  SetCaption(Session.Title());
  const DWORD Flags = Session.Flags();
  const int M = DialogPixels(8), Row = DialogPixels(23), Inside = DialogPixels(20);
  const int Wide = DialogPixels(400), Label = DialogPixels(44);

  auto* PaperBox = Add<TGroupBox>("PaperBox", this, M, M, Wide, Inside + Row + M);
  PaperBox->SetCaption("Paper");
  Caption(PaperBox, "Si&ze:", M, Inside + DialogPixels(3), Label);
  FPaper = Add<TComboBox>("PaperCombo", PaperBox, M + Label, Inside, Wide - 2 * M - Label, Row);
  FPaper->SetStyle(csDropDownList);
  // Items are added in the session's order, so a combo index is also an index into Papers(), which
  // the change handler relies on.
  for (const TPaperSize& Paper : Session.Papers()) FPaper->Items()->Add(Paper.Name);
  FPaper->SetEnabled(!(Flags & PSD_DISABLEPAPER));
  FPaper->OnChange = TNotifyEvent([this](TObject*) {
    // ItemIndex is -1 while no entry is chosen; only a real entry is mapped to its paper code.
    const int Index = FPaper->ItemIndex();
    if (!FSyncing && Index >= 0) FSession.SetPaper(FSession.Papers()[size_t(Index)].Code);
  });

  const int GroupTop = PaperBox->Top() + PaperBox->Height() + M, GroupHeight = Inside + 2 * Row + M;
  const int OrientationWidth = DialogPixels(120);
  auto* OrientationBox = Add<TGroupBox>("OrientationBox", this, M, GroupTop, OrientationWidth, GroupHeight);
  OrientationBox->SetCaption("Orientation");
  FPortrait = Add<TRadioButton>("PortraitRadio", OrientationBox, M, Inside, OrientationWidth - 2 * M, Row);
  FPortrait->SetCaption("P&ortrait");
  FLandscape =
      Add<TRadioButton>("LandscapeRadio", OrientationBox, M, Inside + Row, OrientationWidth - 2 * M, Row);
  FLandscape->SetCaption("L&andscape");
  const bool Turnable = !(Flags & PSD_DISABLEORIENTATION);
  FPortrait->SetEnabled(Turnable);
  FLandscape->SetEnabled(Turnable);
  // Only a button that is checked reports an orientation, so an event that leaves it unchecked
  // changes nothing.
  FPortrait->OnClick = TNotifyEvent([this](TObject*) {
    if (!FSyncing && FPortrait->Checked()) FSession.SetLandscape(false);
  });
  FLandscape->OnClick = TNotifyEvent([this](TObject*) {
    if (!FSyncing && FLandscape->Checked()) FSession.SetLandscape(true);
  });

  const int MarginLeft = M + OrientationWidth + M, MarginWidth = Wide - OrientationWidth - M;
  auto* MarginBox = Add<TGroupBox>("MarginBox", this, MarginLeft, GroupTop, MarginWidth, GroupHeight);
  MarginBox->SetCaption(Session.Inches() ? "Margins (inches)" : "Margins (millimeters)");
  static const char* const Names[4] = {"LeftEdit", "TopEdit", "RightEdit", "BottomEdit"};
  static const char* const Captions[4] = {"&Left:", "&Top:", "&Right:", "&Bottom:"};
  // Two columns of label and field share the box: Half is one column's width, and Field is what
  // remains of it after the label and a gap.
  const int Half = (MarginWidth - M) / 2, Field = Half - Label - M;
  for (int Side = 0; Side < 4; ++Side) {
    // Sides 0 and 1 fill the left column and sides 2 and 3 the right, with odd sides on the second
    // row. For Side 3, Left is M + Half and Top is Inside + Row, which puts Bottom under Right.
    const int Left = M + (Side >= 2 ? Half : 0), Top = Inside + (Side % 2) * Row;
    Caption(MarginBox, Captions[Side], Left, Top + DialogPixels(3), Label);
    FMargins[Side] = Add<TEdit>(Names[Side], MarginBox, Left + Label, Top, Field, Row - DialogPixels(2));
    FMargins[Side]->SetEnabled(!(Flags & PSD_DISABLEMARGINS));
    FMargins[Side]->OnChange = TNotifyEvent([this, Side](TObject*) {
      if (!FSyncing) FSession.SetMarginText(Side, FMargins[Side]->Text());
    });
  }

  const int ButtonTop = GroupTop + GroupHeight + M, ButtonWidth = DialogPixels(80);
  auto* Ok = Add<TButton>("OkButton", this, M + Wide - 2 * ButtonWidth - M, ButtonTop, ButtonWidth, Row);
  Ok->SetCaption("OK");
  Ok->SetDefault(true);
  Ok->OnClick = TNotifyEvent(this, &TPageSetupForm::OkClick);
  auto* Cancel = Add<TButton>("CancelButton", this, M + Wide - ButtonWidth, ButtonTop, ButtonWidth, Row);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  SetClientWidth(Wide + 2 * M);
  SetClientHeight(ButtonTop + Row + M);
  // Hooked only after every control exists, since Sync touches them all; the first Sync then loads
  // the session's starting values.
  Session.OnChange = [this] { Sync(); };
  Sync();
  // Focus starts on the paper list, or on the left margin when the flags disable the paper.
  SetActiveControl(FPaper->Enabled() ? static_cast<TWinControl*>(FPaper) : FMargins[0]);
}

TPageSetupForm::~TPageSetupForm() {
  // The session outlives the form, so its OnChange must not keep calling Sync on a freed window.
  FSession.OnChange = nullptr;
}

void TPageSetupForm::Sync() {
  FSyncing = true;
  const auto& Papers = FSession.Papers();
  // Chooses the entry whose code matches the session's paper; when none matches, the combo keeps
  // whatever it showed.
  for (size_t Index = 0; Index < Papers.size(); ++Index)
    if (Papers[Index].Code == FSession.Paper()) FPaper->SetItemIndex(int(Index));
  FPortrait->SetChecked(!FSession.Landscape());
  FLandscape->SetChecked(FSession.Landscape());
  // A field being typed in keeps its text.
  for (int Side = 0; Side < 4; ++Side)
    if (FMargins[Side]->Text() != FSession.MarginText(Side))
      FMargins[Side]->SetText(FSession.MarginText(Side));
  FSyncing = false;
}

void TPageSetupForm::OkClick(TObject*) {
  const std::string Problem = FSession.Problem();
  if (!Problem.empty()) {
    MessageBoxA(Handle(), Problem.c_str(), FSession.Title().c_str(), MB_OK | MB_ICONWARNING);
    // Every problem is treated as a margin problem, so the left margin is selected for retyping
    // when it can take focus.
    if (FMargins[0]->CanFocus()) {
      FMargins[0]->SetFocus();
      FMargins[0]->SelectAll();
    }
    return;
  }
  // Only a choice with no problem reaches here; the modal result ends ShowModal.
  FSession.Accept();
  SetModalResult(mrOk);
}

KORCAM_REGISTER_CLASS(TPageSetupForm)

}  // namespace

void ShowPageSetupDialogWindow(TPageSetupSession& Session) {
  HWND Owner = GetActiveWindow();
  auto* Form = new TPageSetupForm(Session, Owner);
  // Frees the form when this function returns by any path, including an exception from the hook or
  // from ShowModal.
  const TScopeExit FreeForm([Form] { Form->Free(); });
  PlaceDialogOverOwner(Form, Owner, Form->Width());
  // The hook gets the window's handle before ShowModal, so it can move the window before it
  // appears.
  if (Session.OnInitDialog) Session.OnInitDialog(Form->Handle());
  // Any end other than OK on an accepted session leaves the session cancelled.
  if (Form->ShowModal() != mrOk || !Session.Accepted()) Session.Cancel();
}
