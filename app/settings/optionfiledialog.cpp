#include "app/settings/optionfiledialog.h"

#include "kvcontrols/editors/kvcombo.h"
#include "platform/forms/filedialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"

bool ChooseOptionFile(TOpenDialog* Dialog, const std::string& InitialDir, TkvDBComboDlg* Editor) {
  const std::string Folder = GetCurrentDir();
  TScopeExit KeepFolder([&Folder] { SetCurrentDir(Folder); });
  Dialog->SetInitialDir(InitialDir);
  Dialog->SetFileName(Editor->Text());
  if (!Dialog->Execute() || !FileExists(Dialog->FileName())) return false;
  Editor->SetText(Dialog->FileName());
  return true;
}
