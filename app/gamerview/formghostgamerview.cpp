// Gamer view (the compact translucent view of the live picture) and the translucency rows of the
// normal window (see TGamerView and TTranslucency).

#include "app/driverdialogs/videowindowsize.h"
#include "app/formghost.h"
#include "app/gamerview/gamerview.h"
#include "app/gamerview/translucency.h"

// "Gamer View Enable".
void TFormGhost::InspectorOptionsItems12Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {
  FGamerView->Switch();
}

// "Translucent Gamer".
void TFormGhost::InspectorOptionsItems12Items1ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {
  FTranslucency->ApplyGamer();
}

// "Video Window Size Gamer".
void TFormGhost::InspectorOptionsItems12Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {
  FGamerView->ApplyGamerSize();
}

void TFormGhost::kvDBSpinEditTranslucentGamerChange(TObject*) {
  FTranslucency->GamerValueChanged();
}

// "Translucent".
void TFormGhost::InspectorOptionsItems1Items6ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FTranslucency->ApplyNormal();
}

// "Transparency".
void TFormGhost::InspectorOptionsItems1Items7ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FTranslucency->ApplyTransparency();
}

void TFormGhost::kvDBSpinEditTranslucentChange(TObject*) {
  FTranslucency->NormalValueChanged();
}

bool TFormGhost::GamerSwitching() const {
  return FVideoSize && FVideoSize->GamerSwitching();
}
