// The data module's part of the preferences: the dial-up action, the picture server's delayed
// notice, and the hidden network groups.

#include "app/datamodule1.h"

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
