// The data module's part of the Album page: its actions and the movie position timer, each
// forwarded to the page the main window holds.

#include "app/album/albummovies.h"
#include "app/album/albumpage.h"
#include "app/datamodule1.h"

// ---- the album's actions -------------------------------------------------------------------

void TDataModule1::ActionHomeExecute(TObject*) {
  if (FMainWindow) FMainWindow->Album().GoHome();
}

void TDataModule1::ActionBackExecute(TObject*) {
  if (FMainWindow) FMainWindow->Album().GoBack();
}

void TDataModule1::ActionBackUpdate(TObject*) {
  if (FMainWindow) FMainWindow->Album().UpdateBack();
}

void TDataModule1::ActionRefreshExecute(TObject*) {
  if (FMainWindow) FMainWindow->Album().RefreshList();
}

void TDataModule1::ActionDeleteExecute(TObject*) {
  if (FMainWindow) FMainWindow->Album().DeleteSelected();
}

// "View" only opens its sub-menu.
void TDataModule1::ActionViewAlbumExecute(TObject*) {}

void TDataModule1::ActionIconExecute(TObject* Sender) {
  if (FMainWindow) FMainWindow->Album().SetViewStyle(static_cast<TAction*>(Sender)->Tag());
}

void TDataModule1::ActionIconUpdate(TObject*) {
  if (FMainWindow) FMainWindow->Album().UpdateViewStyle();
}

void TDataModule1::ActionSmallIconExecute(TObject* Sender) {
  ActionIconExecute(Sender);
}

void TDataModule1::ActionListExecute(TObject* Sender) {
  ActionIconExecute(Sender);
}

void TDataModule1::ActionReportExecute(TObject* Sender) {
  ActionIconExecute(Sender);
}

void TDataModule1::ActionSortedExecute(TObject*) {
  if (FMainWindow) FMainWindow->Album().SortedChanged();
}

void TDataModule1::ActionSortedUpdate(TObject*) {
  if (FMainWindow) FMainWindow->Album().UpdateSorted();
}

// ---- the movie position timer --------------------------------------------------------------

void TDataModule1::TimerAlbumTimer(TObject*) {
  if (FMainWindow) FMainWindow->Album().Movies().TimerTick();
}
