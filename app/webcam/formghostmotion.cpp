// The motion button and its option row.

#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/motiondetector.h"
#include "app/webcam/motionresponse.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "vcontrols/buttons/vcshapebtn.h"

// Detection switched off lets go of the frame it kept: switched on again later, it compares the
// scene from then on, not with a frame from before the pause (the scene has changed meanwhile, and
// the first check would answer a motion that nobody made).
void TFormGhost::ForgetMotionWhenOff() {
  if (!FOptions->Checked(TOptionKey::EnableMotionDetection)) FMotion->Reset();
}

// "Enable motion detection".
void TFormGhost::InspectorOptionsItems9Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  ForgetMotionWhenOff();
  FMotionResponse->ShowDetectionState();
}

// The motion button (Ctrl+D) switches detection and, after start-up, opens its option group.
void TFormGhost::vcShapeBtnMotionClick(TObject*) {
  FOptions->SetChecked(TOptionKey::EnableMotionDetection, vcShapeBtnMotion->Down());
  ForgetMotionWhenOff();
  FMotionResponse->ShowDetectionState();
  if (FCreated) {
    OpenOptionGroup(TOptionKey::MotionDetection);
    InspectorOptions->Repaint();
  }
  InspectorOptions->Repaint();
}
