// The data module's part of the Image page: its actions and the slide show, each forwarded to the
// page the main window holds.

#include "app/datamodule1.h"
#include "app/imagepage/imagepage.h"

void TDataModule1::ActionFirstImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().First();
}

void TDataModule1::ActionPrevImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().Prev();
}

void TDataModule1::ActionNextImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().Next();
}

void TDataModule1::ActionLastImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().Last();
}

void TDataModule1::ActionSlideImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().ToggleSlideShow();
}

void TDataModule1::ActionIncImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().ZoomIn();
}

void TDataModule1::ActionDecImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().ZoomOut();
}

void TDataModule1::ActionRealImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().RealSize();
}

void TDataModule1::ActionSaveImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().SaveAs();
}

void TDataModule1::ActionCopyImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().CopyToClipboard();
}

void TDataModule1::ActionDeleteImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().DeleteShown();
}

void TDataModule1::TimerImageSlideTimer(TObject*) {
  if (FMainWindow) FMainWindow->ImagePage().SlideTick();
}
