// The video window size: the row the user chooses a size in, and the size action (Ctrl+S) that
// steps through the sizes a driver is asked for (see TVideoWindowSize).

#include "app/driverdialogs/videowindowsize.h"
#include "app/formghost.h"

// "Video Window Size".
void TFormGhost::InspectorOptionsItems0Items5ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FVideoSize->ApplyRow(TOptionKey::VideoWindowSize);
}

void TFormGhost::StepVideoWindowSize() {
  FVideoSize->Step();
}

void TFormGhost::MovieRecorded() {
  FVideoSize->MovieEnded();
}
