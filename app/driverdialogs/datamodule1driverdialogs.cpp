// The data module's part of the driver dialogs and the video window size: the dialog actions, the
// stream behind the source dialog, and the size action (Ctrl+S).

#include "app/datamodule1.h"

void TDataModule1::ActionVideoWindowSizeExecute(TObject*) {
  if (FMainWindow) FMainWindow->StepVideoWindowSize();
}

// FIXME: waits for the driver dialogs and video window size.
void TDataModule1::TimerDelayPreviewTimer(TObject*) {}
void TDataModule1::ActionVideoOptionsExecute(TObject*) {}
void TDataModule1::ActionFormatSetupExecute(TObject*) {}
void TDataModule1::ActionSourceSetupExecute(TObject*) {}
void TDataModule1::ActionVideoOutputExecute(TObject*) {}
void TDataModule1::ActionVideoCompressionExecute(TObject*) {}
