// The data module's part of the driver dialogs and the video window size: the dialog actions, the
// stream behind the source dialog, and the size action (Ctrl+S).

#include "app/datamodule1.h"
#include "app/webcam/capturedevice.h"
#include "platform/capture/capturedriver.h"

namespace {

// A dialog action: the dialog, then "Video Options" repeats it, and the preview goes on.
void RunDialogAction(TDataModule1& Module, TCaptureDialog Dialog) {
  TMainWindow* Window = Module.MainWindow();
  if (!Window) return;
  Window->ShowVideoDialog(Dialog);
  Module.ActionVideoOptions->SetTag(int32_t(Dialog));
  Window->Capture().SetPreviewPaused(false);
}

}  // namespace

void TDataModule1::ActionVideoWindowSizeExecute(TObject*) {
  if (FMainWindow) FMainWindow->StepVideoWindowSize();
}

void TDataModule1::TimerDelayPreviewTimer(TObject*) {
  if (FMainWindow) FMainWindow->StartDelayedPreview();
}

// The dialog used last; its tag is the dialog's number.
void TDataModule1::ActionVideoOptionsExecute(TObject*) {
  switch (ActionVideoOptions->Tag()) {
    case 0:
      ActionFormatSetup->Execute();
      break;
    case 1:
      ActionSourceSetup->Execute();
      break;
    case 2:
      ActionVideoOutput->Execute();
      break;
    case 3:
      ActionVideoCompression->Execute();
      break;
    default:
      break;
  }
}

void TDataModule1::ActionFormatSetupExecute(TObject*) {
  RunDialogAction(*this, TCaptureDialog::Format);
}

void TDataModule1::ActionSourceSetupExecute(TObject*) {
  RunDialogAction(*this, TCaptureDialog::Source);
}

void TDataModule1::ActionVideoOutputExecute(TObject*) {
  RunDialogAction(*this, TCaptureDialog::Display);
}

void TDataModule1::ActionVideoCompressionExecute(TObject*) {
  RunDialogAction(*this, TCaptureDialog::Compression);
}
