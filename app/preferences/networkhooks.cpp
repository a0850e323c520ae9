#include "app/preferences/networkhooks.h"

#include "app/settings/optiontable.h"
#include "app/settings/optiontext.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/actions/actions.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/timer.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/buttons/vcshapebtn.h"

TNetworkHooks::TNetworkHooks(TOptionTable& Options, const TControls& Controls)
    : FOptions(Options), FControls(Controls) {}

void TNetworkHooks::ApplyFtpEnabled() {
  const bool Enabled = FOptions.Checked(TOptionKey::EnableFTP);
  if (Enabled) {
    if (FOptions.Checked(TOptionKey::FTPInterval)) {
      FControls.TimerFTP->SetEnabled(true);
      FControls.FtpButton->SetColor(clLime);
    }
  } else {
    FControls.TimerFTP->SetEnabled(false);
    FControls.FtpButton->SetColor(clMoneyGreen);
  }
  FControls.FtpButton->SetDown(Enabled);
}

void TNetworkHooks::ApplyFtpInterval() {
  uint32_t Interval = 0;
  if (IntervalFromOptionText(FOptions.Integer(TOptionKey::FTPCaptureValue),
                             FOptions.Text(TOptionKey::FTPCapturePeriod), Interval))
    FControls.TimerFTP->SetInterval(Interval);
  NetworkChanged();
}

void TNetworkHooks::ApplyServerAddress() {
  std::string Address = FControls.IPAddresses->Text();
  if (Address == "Default") Address = FOwnAddress;
  FOptions.SetText(TOptionKey::HTTPTempAddress,
                   "http://" + Address + ":" + Trim(FOptions.Text(TOptionKey::HTTPServerPort)) + "/");
  // A one-shot notice: a change that comes within the half second puts it off again.
  FControls.TimerDelayPicture->SetEnabled(false);
  FControls.TimerDelayPicture->SetInterval(500);
  FControls.TimerDelayPicture->SetEnabled(true);
}

void TNetworkHooks::ApplyServerEnabled() {
  FControls.ActionActivate->Execute();
  const bool Enabled = FOptions.Checked(TOptionKey::EnableHTTPServer);
  if (Enabled) {
    FControls.ActionHTTPServer->SetEnabled(true);
    FControls.HttpButton->SetColor(clLime);
    if (FOptions.Checked(TOptionKey::AutoDialUp)) DialUp();
  } else {
    FOptions.Item(TOptionKey::ConnectionsIP)->PickList()->Items()->Clear();
    FOptions.SetText(TOptionKey::ConnectionsQty,
                     IntToStr(FOptions.Item(TOptionKey::ConnectionsIP)->PickList()->Count()));
    FControls.Connections->Clear();
    FControls.ActionHTTPServer->SetEnabled(false);
    FControls.HttpButton->SetColor(clMoneyGreen);
  }
  FControls.HttpButton->SetDown(Enabled);
  if (!FControls.HttpButton->Down() && FOptions.Checked(TOptionKey::DisconnectAfterUsage)) HangUp();
}

void TNetworkHooks::SwitchDialUp() {
  if (FDialedUp)
    HangUp();
  else
    DialUp();
  UpdateDialUpAction();
}

int TNetworkHooks::DialUp() {
  return 0;
}

int TNetworkHooks::HangUp() {
  return 0;
}

void TNetworkHooks::UpdateDialUpAction() {
  TAction* Action = FControls.ActionHangUp;
  Action->SetHint(FDialedUp ? "Disconnect Ctrl+U" : "Connect Ctrl+U");
  Action->SetImageIndex(FDialedUp ? 84 : 83);
  FControls.ToolBar->Repaint();
  Application->ProcessMessages();
}
