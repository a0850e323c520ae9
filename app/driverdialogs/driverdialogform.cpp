#include "app/driverdialogs/driverdialogform.h"

#include <algorithm>

#include "platform/capture/capturedriver.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/gdi/text.h"
#include "platform/user/monitor.h"
#include "platform/user/paint.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TDriverDialogForm)

namespace {

// Posted to the dialog as it shows: the test's script runs inside the dialog's loop.
constexpr UINT WM_RUN_DIALOG_SCRIPT = WM_APP + 0x1D1;

TDriverDialogForm::TScript& CurrentScript() {
  static TDriverDialogForm::TScript Script;
  return Script;
}

}  // namespace

TDriverDialogForm::TScript TDriverDialogForm::SetScript(TScript Script) {
  TScript Before = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Before;
}

int TDriverDialogForm::Pixels(int Units) {
  const int PixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
  return (Units * PixelsPerInch + 48) / 96;
}

TDriverDialogForm::TDriverDialogForm(const std::string& Title, HWND Owner, TCaptureDriver* Driver)
    : TForm(nullptr, 0), FDriver(Driver), FOwner(Owner) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetCaption(Title);
  if (FDriver) {
    FPresence = new TTimer(this);
    FPresence->SetInterval(PresenceInterval);
    FPresence->OnTimer = TNotifyEvent(this, &TDriverDialogForm::PresenceTimer);
  }
}

TDriverDialogForm::~TDriverDialogForm() = default;

void TDriverDialogForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  if (FOwner && IsWindow(FOwner)) Params.WndParent = FOwner;
}

void TDriverDialogForm::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_RUN_DIALOG_SCRIPT) {
    // Copied: the script may install another one while it runs.
    if (TScript Script = CurrentScript()) Script(*this);
    return;
  }
  if (Message.Msg == WM_CLOSE && ModalResult() == mrNone) {
    // The close box is Cancel.
    Revert();
    SetModalResult(mrCancel);
    return;
  }
  TForm::Dispatch(Message);
}

TModalResult TDriverDialogForm::Run() {
  if (FDriver && !FDriver->Present()) {
    FDeviceGone = true;
    return mrCancel;
  }
  if (!CurrentScript() && !GetWindowDriver()) return mrOk;
  // Over the window it was opened from, inside the work area.
  const RECT Work = MonitorWorkAreaFromWindow(FOwner);
  RECT Around = Work;
  if (FOwner && IsWindowVisible(FOwner) && !IsIconic(FOwner)) GetWindowRect(FOwner, &Around);
  int Left = (Around.left + Around.right - Width()) / 2, Top = (Around.top + Around.bottom - Height()) / 2;
  Left = std::max<int>(Work.left, std::min<int>(Left, Work.right - Width()));
  Top = std::max<int>(Work.top, std::min<int>(Top, Work.bottom - Height()));
  SetBounds(Left, Top, Width(), Height());
  if (FPresence) FPresence->SetEnabled(true);
  if (CurrentScript()) PostMessageA(Handle(), WM_RUN_DIALOG_SCRIPT, 0, 0);
  const TModalResult Result = ShowModal();
  if (FPresence) FPresence->SetEnabled(false);
  return Result == mrOk ? mrOk : mrCancel;
}

TControl* TDriverDialogForm::Part(const std::string& Name) const {
  return dynamic_cast<TControl*>(FindComponent(Name));
}

TDialogText* TDriverDialogForm::AddText(const std::string& Name, const std::string& Caption, int Left,
                                        int Top, int Width, unsigned Format) {
  auto* Text = new TDialogText(this, Format ? Format : DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (!Name.empty()) Text->SetName(Name);
  Text->SetParent(this);
  Text->SetCaption(Caption);
  Text->SetBounds(Left, Top, Width, Pixels(20));
  return Text;
}

TButton* TDriverDialogForm::AddButton(const std::string& Name, const std::string& Caption, int Left, int Top,
                                      int Width) {
  auto* Button = new TButton(this);
  Button->SetName(Name);
  Button->SetParent(this);
  Button->SetCaption(Caption);
  Button->SetBounds(Left, Top, Width, Pixels(25));
  return Button;
}

void TDriverDialogForm::AddOkCancel(int Width, int Top, bool WithCancel) {
  const int Margin = Pixels(10), ButtonWidth = Pixels(80);
  int Left = Width - Margin - ButtonWidth;
  if (WithCancel) {
    TButton* Cancel = AddButton("CancelButton", "Cancel", Left, Top, ButtonWidth);
    Cancel->SetCancel(true);
    Cancel->OnClick = TNotifyEvent(this, &TDriverDialogForm::CancelClick);
    Left -= ButtonWidth + Pixels(8);
  }
  TButton* Ok = AddButton("OkButton", "OK", Left, Top, ButtonWidth);
  Ok->SetDefault(true);
  Ok->OnClick = TNotifyEvent(this, &TDriverDialogForm::OkClick);
  SetClientWidth(Width);
  SetClientHeight(Top + Pixels(25) + Margin);
}

void TDriverDialogForm::OkClick(TObject*) {
  if (Confirm()) SetModalResult(mrOk);
}

void TDriverDialogForm::CancelClick(TObject*) {
  Revert();
  SetModalResult(mrCancel);
}

void TDriverDialogForm::PresenceTimer(TObject*) {
  if (!FDriver->Present()) PresenceLost();
}

void TDriverDialogForm::PresenceLost() {
  FDeviceGone = true;
  if (FPresence) FPresence->SetEnabled(false);
  SetModalResult(mrCancel);
}
