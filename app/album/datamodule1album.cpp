// The data module's part of the Album page: its actions and the movie position timer.

#include "app/datamodule1.h"

// ---- the album's actions -------------------------------------------------------------------
// FIXME: waits for the album page.
void TDataModule1::ActionHomeExecute(TObject*) {}
void TDataModule1::ActionBackExecute(TObject*) {}
void TDataModule1::ActionBackUpdate(TObject*) {}
void TDataModule1::ActionRefreshExecute(TObject*) {}
void TDataModule1::ActionDeleteExecute(TObject*) {}
void TDataModule1::ActionViewAlbumExecute(TObject*) {}
void TDataModule1::ActionIconExecute(TObject*) {}
void TDataModule1::ActionIconUpdate(TObject*) {}
void TDataModule1::ActionSmallIconExecute(TObject*) {}
void TDataModule1::ActionListExecute(TObject*) {}
void TDataModule1::ActionReportExecute(TObject*) {}
void TDataModule1::ActionSortedExecute(TObject*) {}
void TDataModule1::ActionSortedUpdate(TObject*) {}

// ---- the movie position timer --------------------------------------------------------------
// FIXME: waits for the album movie playback.
void TDataModule1::TimerAlbumTimer(TObject*) {}
