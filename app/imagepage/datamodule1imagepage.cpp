// The data module's part of the Image page: its actions and the slide show.

#include "app/datamodule1.h"

// FIXME: waits for the image page.
void TDataModule1::ActionFirstImageExecute(TObject*) {}
void TDataModule1::ActionPrevImageExecute(TObject*) {}
void TDataModule1::ActionNextImageExecute(TObject*) {}
void TDataModule1::ActionLastImageExecute(TObject*) {}
void TDataModule1::ActionSlideImageExecute(TObject*) {}
void TDataModule1::ActionIncImageExecute(TObject*) {}
void TDataModule1::ActionDecImageExecute(TObject*) {}
void TDataModule1::ActionRealImageExecute(TObject*) {}
void TDataModule1::ActionSaveImageExecute(TObject*) {}
void TDataModule1::ActionCopyImageExecute(TObject*) {}
void TDataModule1::ActionDeleteImageExecute(TObject*) {}
void TDataModule1::TimerImageSlideTimer(TObject*) {}
