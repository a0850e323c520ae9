// The motion button and its option row.

#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/motionresponse.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "vcontrols/buttons/vcshapebtn.h"

// "Enable motion detection".
void TFormGhost::InspectorOptionsItems9Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FMotionResponse->ShowDetectionState();
}

// The motion button (Ctrl+D) switches detection and, after start-up, opens its option group.
void TFormGhost::vcShapeBtnMotionClick(TObject*) {
  FOptions->SetChecked(TOptionKey::EnableMotionDetection, vcShapeBtnMotion->Down());
  FMotionResponse->ShowDetectionState();
  if (FCreated) {
    OpenOptionGroup(TOptionKey::MotionDetection);
    InspectorOptions->Repaint();
  }
  InspectorOptions->Repaint();
}
