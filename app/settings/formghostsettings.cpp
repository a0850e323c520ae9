// The main window's settings file: both option tables, read at start-up and written at the real
// close (see settingsfile.h).

#include "app/formghost.h"
#include "app/settings/settingsfile.h"
#include "platform/rtl/sysutils.h"

void TFormGhost::LoadSettings(const std::string& FileName) {
  LoadSettingsFile(ProgramFolder() + FileName, InspectorImageEffects, InspectorOptions);
}

void TFormGhost::SaveSettings(const std::string& FileName) {
  // The program folder may have gone while the program ran (a clean-up of the user's): it is
  // made again, as at start-up, or the run's settings would be lost, and the log line saying so
  // with them. A folder that cannot be made fails the write below, which logs it.
  std::string Ignored;
  MakeProgramFolder(Ignored);
  SaveSettingsFile(ProgramFolder() + FileName, InspectorImageEffects, InspectorOptions, *FLog);
}
