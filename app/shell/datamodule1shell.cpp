// The data module's part of the window shell: the tray menu, the status message's timer, the
// tool-bar toggles and the help action.

#include "app/datamodule1.h"

// FIXME: waits for the window shell.
void TDataModule1::PopupMenuTrayPopup(TObject*) {}
void TDataModule1::TimerIconInfoTimer(TObject*) {}
void TDataModule1::ActionEffectsExecute(TObject*) {}
void TDataModule1::ActionImageEffectsExecute(TObject*) {}
void TDataModule1::ActionLastSavedExecute(TObject*) {}
void TDataModule1::ActionMarkExecute(TObject*) {}
void TDataModule1::ActionGamersExecute(TObject*) {}
void TDataModule1::ActionButtonsExecute(TObject*) {}
void TDataModule1::ActionHelpExecute(TObject*) {}
