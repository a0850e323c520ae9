// Gamer view (the compact translucent view of the live picture) and the translucency rows of the
// normal window.

#include "app/formghost.h"

// FIXME: waits for the gamer view and window translucency.
void TFormGhost::InspectorOptionsItems12Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {}
void TFormGhost::InspectorOptionsItems12Items1ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {}
void TFormGhost::InspectorOptionsItems12Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {}
void TFormGhost::kvDBSpinEditTranslucentGamerChange(TObject*) {}
void TFormGhost::InspectorOptionsItems1Items6ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::InspectorOptionsItems1Items7ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::kvDBSpinEditTranslucentChange(TObject*) {}
