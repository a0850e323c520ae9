// The data module's own life and the handlers of the real close and the tray: the tray's "Exit"
// and the exit action close for real, the tray icon's minimise and restore move the window.

#include "app/datamodule1.h"

#include "app/webcam/capturedevice.h"
#include "platform/forms/core/application.h"

KORCAM_REGISTER_CLASS(TDataModule1)

TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1(TComponent* AOwner) : TDataModule(AOwner) {
  DataModule1 = this;
}

TDataModule1::~TDataModule1() {
  if (DataModule1 == this) DataModule1 = nullptr;
}

void TDataModule1::DataModuleCreate(TObject*) {
  // The album's view actions carry the list view's style in their tags (the form holds others).
  ActionIcon->SetTag(0);
  ActionSmallIcon->SetTag(1);
  ActionList->SetTag(2);
  ActionReport->SetTag(3);
}

// ---- the real close ----------------------------------------------------------------------------

void TDataModule1::ActionExitExecute(TObject*) {
  if (FMainWindow) FMainWindow->CloseForReal();
}

void TDataModule1::Close1Click(TObject*) {
  if (FMainWindow) FMainWindow->CloseForReal();
}

// ---- the window in the tray and back -----------------------------------------------------------

void TDataModule1::Open1Click(TObject*) {
  TrayIcon->Restore();
  if (FMainWindow) FMainWindow->Capture().SetPreviewPaused(false);
}

void TDataModule1::TrayIconMinimize(TObject*) {
  if (FMainWindow) FMainWindow->MinimizedToTray();
}

void TDataModule1::TrayIconRestore(TObject*) {
  if (FMainWindow) FMainWindow->RestoredFromTray();
}

// ---- the FTP client's transfers ----------------------------------------------------------------

void TDataModule1::IdFTP1WorkBegin(TObject*, TWorkMode, int64_t) {
  FFtpTransferring = true;
}

void TDataModule1::IdFTP1WorkEnd(TObject*, TWorkMode) {
  FFtpTransferring = false;
}
