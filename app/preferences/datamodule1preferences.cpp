// The data module's part of the preferences: the tray menu's end, the dial-up action, the picture
// server's delayed notice, and the hidden network groups.

#include "app/datamodule1.h"
#include "app/webcam/capturedevice.h"

// The tray menu pauses the preview while it is open. However it closes (a choice, Escape, a click
// elsewhere), the pause ends with it: a menu dismissed without a choice must not leave the live
// picture and motion detection frozen. The pause of a driver dialog that is open stays.
void TDataModule1::PopupMenuTrayClose(TObject*) {
  if (FMainWindow && !FMainWindow->DriverDialogOpen()) FMainWindow->Capture().SetPreviewPaused(false);
}

// Ctrl+U.
void TDataModule1::ActionHangUpExecute(TObject*) {
  if (FMainWindow) FMainWindow->SwitchDialUp();
}

// Half a second after the picture server's address changed. The network would hear of it here;
// this edition runs no server.
void TDataModule1::TimerDelayPictureTimer(TObject*) {
  TimerDelayPicture->SetEnabled(false);
}

// ---- the hidden network groups -------------------------------------------------------------
// This edition runs no server, sends no mail and transfers no files: these do nothing.
void TDataModule1::TimerHTTPConnectionsTimer(TObject*) {}
void TDataModule1::TimerFTPTimer(TObject*) {}
void TDataModule1::HTTPServerCommandGet(TPeerThread*, THTTPRequestInfo*, THTTPResponseInfo*) {}
void TDataModule1::HTTPServerConnect(TPeerThread*) {}
void TDataModule1::HTTPServerDisconnect(TPeerThread*) {}
void TDataModule1::acActivateExecute(TObject*) {}
void TDataModule1::ActionHTTPServerExecute(TObject*) {}
void TDataModule1::ActionHTTPCopyClipboardExecute(TObject*) {}
void TDataModule1::ActionRunBrowserExecute(TObject*) {}
void TDataModule1::ActionSendEmailExecute(TObject*) {}
void TDataModule1::ActionSendEmailImageExecute(TObject*) {}
void TDataModule1::ActionSendEmailInstantExecute(TObject*) {}
