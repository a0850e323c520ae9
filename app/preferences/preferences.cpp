#include "app/preferences/preferences.h"

#include <cstdio>
#include <cstdlib>

#include "app/mainwindow.h"
#include "app/settings/errorlog.h"
#include "app/settings/optionfiledialog.h"
#include "app/settings/optiontable.h"
#include "app/webcam/soundplayer.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/trayicon.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/autostart.h"
#include "platform/shell/commandline.h"
#include "platform/shell/shellapi.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/winuser.h"

const char* const TPreferences::RunValueName = "Korvane WebCam";

TPreferences::TPreferences(TMainWindow& Window, TOptionTable& Options, TTrayIcon* TrayIcon)
    : FWindow(Window), FOptions(Options), FTrayIcon(TrayIcon) {}

void TPreferences::ShowTrayIcon() {
  try {
    FTrayIcon->SetVisible(FOptions.Checked(TOptionKey::ShowWebCamIconInSystemTray));
  } catch (const Exception&) {
  }
  HideMinimizedWindow();
}

void TPreferences::HideMinimizedWindow() {
  FTrayIcon->SetHideOnMinimize(FOptions.Checked(TOptionKey::HideMinimizedWindow));
  FTrayIcon->Update();
}

std::string TPreferences::RunValueData() {
  // A program folder named by KORCAM_HOME (an installed copy's) is the one the user works with:
  // the program the session starts gets it too, or it would start with other settings. The
  // arguments are quoted by the command line's rules: a folder with quotes in its name, or one
  // ending in a backslash, would otherwise come back as another folder or swallow the program.
  const char* Home = std::getenv("KORCAM_HOME");
  if (Home == nullptr || *Home == '\0') return JoinCommandLine({ProgramPath()});
  std::string Folder = ProgramFolder();
  if (Folder.size() > 1) Folder.pop_back();
  return JoinCommandLine({"/usr/bin/env", "KORCAM_HOME=" + Folder, ProgramPath()});
}

void TPreferences::SetStartWithWindows(bool On) {
  try {
    TRegistry Registry;
    Registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!Registry.OpenKey(std::string("\\") + AutostartRunKeyPath, false)) return;
    if (On)
      Registry.WriteString(RunValueName, RunValueData());
    else
      Registry.DeleteValue(RunValueName);
  } catch (const ERegistryException& Error) {
    Application->MessageBox(Error.Message(), RunValueName, MB_OK);
    FWindow.WriteLog(Error.Message());
  }
}

void TPreferences::ApplyAlwaysOnTop() {
  KeepAboveOthers(FWindow.OwnerWindow(), FOptions.Checked(TOptionKey::AlwaysOnTop));
}

void TPreferences::KeepAboveOthers(HWND Window, bool Above) {
  const UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (Above) {
    SetForegroundWindow(Window);
    SetWindowPos(Window, HWND_TOPMOST, 0, 0, 0, 0, Flags);
  } else {
    SetWindowPos(Window, HWND_NOTOPMOST, 0, 0, 0, 0, Flags);
  }
}

void TPreferences::StopSoundWhenOff(bool RowChecked) {
  if (!RowChecked) FWindow.Sound().Stop();
}

void TPreferences::ChooseLogFile(TOpenDialog* Dialog, TkvDBComboDlg* Editor) {
  const std::string Log = ErrorLogPath(FOptions.Text(TOptionKey::LogFile), ProgramFolder());
  if (!FileExists(Log)) {
    // Appending creates the file without touching one that appears meanwhile.
    if (std::FILE* File = std::fopen(Log.c_str(), "ab")) std::fclose(File);
  }
  if (!ChooseOptionFile(Dialog, ProgramFolder(), Editor)) return;
  FOptions.SetText(TOptionKey::LogFile, Editor->Text());
  ShellExecuteA(FWindow.OwnerWindow(), "open", "notepad", Editor->Text().c_str(), nullptr, SW_SHOWNORMAL);
}

void TPreferences::NotBelowZero(TkvDBSpinEdit* Editor) {
  if (Editor->Value() < 0) Editor->SetValue(0);
}
