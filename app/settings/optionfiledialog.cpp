/*
 * Runs the open-file and select-folder dialogs for option editors and copies a confirmed choice
 * into the editor, and for row variants into the inspector row. Each function saves the current
 * folder first, and a scope guard restores it on every exit, including a throw.
 */
#include "app/settings/optionfiledialog.h"

#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"

bool ChooseOptionFile(TOpenDialog* Dialog, const std::string& InitialDir, TkvDBComboDlg* Editor) {
  const std::string Folder = GetCurrentDir();
  TScopeExit KeepFolder([&Folder] { SetCurrentDir(Folder); });
  Dialog->SetInitialDir(InitialDir);
  Dialog->SetFileName(Editor->Text());
  // A cancelled dialog, or a confirmed name of a missing file, leaves the editor as it was.
  if (!Dialog->Execute() || !FileExists(Dialog->FileName())) return false;
  Editor->SetText(Dialog->FileName());
  return true;
}

void ChooseOptionRowFile(TOpenDialog* Dialog, TkvDBComboDlg* Editor, TkvInspectorItem* Row) {
  if (ChooseOptionFile(Dialog, ProgramFolder(), Editor)) Row->SetEditText(Editor->Text());
}

bool ChooseOptionFolder(TkvDBComboDlg* Editor, TkvInspectorItem* Row, const std::string& Fallback) {
  const std::string Folder = GetCurrentDir();
  TScopeExit KeepFolder([&Folder] { SetCurrentDir(Folder); });
  std::string Start = Row->EditText();
  if (Start.empty() || !DirectoryExists(Start)) {
    Start = Fallback;
    if (Start.empty() || !DirectoryExists(Start)) Start = ProgramFolder() + "My Pictures";
  }
  // Start is the folder the dialog opens in, and the chosen folder comes back in it. The three
  // options let the user create a new folder from the dialog.
  if (!SelectDirectory(Start, TSelectDirOpts{sdAllowCreate, sdPerformCreate, sdPrompt}, 0)) return false;
  Editor->SetText(Start);
  Row->SetEditText(Start);
  return true;
}
