// The data module's part of the window shell: the tray menu, the status message's timer, the
// tool-bar toggles and the help action. The toggles check themselves before they run; each hands
// its new state to the window.

#include "app/datamodule1.h"
#include "app/shell/helptopic.h"
#include "app/webcam/capturedevice.h"

// The preview rests while the tray's menu is open; its "Open" lets it go on.
void TDataModule1::PopupMenuTrayPopup(TObject*) {
  if (FMainWindow) FMainWindow->Capture().SetPreviewPaused(true);
}

void TDataModule1::TimerIconInfoTimer(TObject*) {
  TimerIconInfo->SetEnabled(false);
  if (FMainWindow) FMainWindow->ClearStatusMessage();
}

void TDataModule1::ActionEffectsExecute(TObject*) {
  if (FMainWindow) FMainWindow->SwitchLiveEffects(ActionEffects->Checked());
}

void TDataModule1::ActionImageEffectsExecute(TObject*) {
  if (FMainWindow) FMainWindow->SwitchImagePageEffects(ActionImageEffects->Checked());
}

void TDataModule1::ActionLastSavedExecute(TObject*) {
  if (FMainWindow) FMainWindow->ShowLastSaved(ActionLastSaved->Checked());
}

void TDataModule1::ActionMarkExecute(TObject*) {
  if (FMainWindow) FMainWindow->SwitchWatermark(ActionMark->Checked());
}

void TDataModule1::ActionGamersExecute(TObject*) {
  if (FMainWindow) FMainWindow->SwitchGamerView(ActionGamers->Checked());
}

// The gamer view's own tool: checked, the tool bar keeps only the toggles of the view itself;
// unchecked, the others come back (the network actions stay hidden in this edition).
void TDataModule1::ActionButtonsExecute(TObject*) {
  const bool Hide = ActionButtons->Checked();
  for (TAction* Action :
       {ActionVideoOptions, ActionMark, ActionCaptureImage, ActionMovie, ActionLastSaved, ActionHelp})
    Action->SetVisible(!Hide);
  if (Hide)
    for (TAction* Action : {ActionSendEmailInstant, ActionHTTPServer, ActionHangUp})
      Action->SetVisible(false);
  if (FMainWindow) FMainWindow->ToolBarButtonsChanged();
}

void TDataModule1::ActionHelpExecute(TObject*) {
  ShowHelpTopic();
}
