// The main window's settings file: both option tables, read at start-up and written at the real
// close (see settingsfile.h).

#include "app/formghost.h"
#include "app/settings/settingsfile.h"
#include "platform/rtl/sysutils.h"

void TFormGhost::LoadSettings(const std::string& FileName) {
  LoadSettingsFile(ProgramFolder() + FileName, InspectorImageEffects, InspectorOptions);
}

void TFormGhost::SaveSettings(const std::string& FileName) {
  SaveSettingsFile(ProgramFolder() + FileName, InspectorImageEffects, InspectorOptions, *FLog);
}
