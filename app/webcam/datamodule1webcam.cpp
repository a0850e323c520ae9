// The data module's timers and actions of the webcam road: the preview tick, the still picture's
// composition, the picture timer and the capture action (Ctrl+I), the motion timer with its
// response, the motion indication, the pause between motion e-mails and the movie action (Ctrl+M).
// Each hands over to its feature.

#include "app/datamodule1.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/motionresponse.h"
#include "app/webcam/picturesaver.h"

// One preview tick: a frame is grabbed and, inside the grab, composed.
void TDataModule1::TimerPreviewTimer(TObject*) {
  if (FMainWindow) FMainWindow->Capture().PreviewTick();
}

// Timer1: while no device is connected, the still picture is composed every second (the time
// stamp ticks on it).
void TDataModule1::TimerRefreshImageMain(TObject*) {
  if (FMainWindow && !FMainWindow->Capture().Connected()) FMainWindow->RefreshMainImage(false);
}

void TDataModule1::TimerSaveLocallyTimer(TObject*) {
  if (FMainWindow) FMainWindow->Pictures().TimerTick();
}

void TDataModule1::SavePictureLocally() {
  if (FMainWindow) FMainWindow->Pictures().SavePictureLocally();
}

void TDataModule1::ActionCaptureImageExecute(TObject*) {
  if (FMainWindow) FMainWindow->Pictures().CaptureImageNow();
}

void TDataModule1::TimerMotionTimer(TObject*) {
  if (FMainWindow) FMainWindow->MotionResponse().TimerTick();
}

void TDataModule1::RespondToMotion() {
  if (FMainWindow) FMainWindow->MotionResponse().RespondToMotion();
}

void TDataModule1::TimerMovieTimer(TObject*) {
  // The timer stops whether or not a window is there to show the end.
  TimerMovie->SetEnabled(false);
  if (FMainWindow) FMainWindow->MotionResponse().EndIndication();
}

void TDataModule1::TimerMessagePerTimer(TObject*) {
  TimerMessagePer->SetEnabled(false);
  if (FMainWindow) FMainWindow->MotionResponse().AllowMail();
}

// The action has checked itself before this runs; the response sees the check and records a
// movie, also with motion detection off.
void TDataModule1::ActionMovieExecute(TObject*) {
  if (FMainWindow) FMainWindow->MotionResponse().StartMovieByHand();
}
