#pragma once
// The preference rows that act on the running program as soon as they change: the tray icon and
// its hiding of the minimised window, the start with the desktop session, the window kept above
// the others, the sounds a switched-off row stops, the log file's dialog, and the spin editors
// that take no value below zero. Each act reads its value back from the options table, not from the text the
// table hands the row's handler.

#include <string>

#include "platform/rtl/wintypes.h"

class TMainWindow;
class TOpenDialog;
class TOptionTable;
class TTrayIcon;
class TkvDBComboDlg;
class TkvDBSpinEdit;

class TPreferences {
 public:
  // Window: the log, the sounds and the window's handle; Options: InspectorOptions.
  TPreferences(TMainWindow& Window, TOptionTable& Options, TTrayIcon* TrayIcon);

  // "Show WebCam icon in system tray" and "Hide minimized window": the icon shows or goes at
  // once; a tray that refuses it leaves the program without it, which nothing else depends on.
  void ShowTrayIcon();
  // "Hide minimized window" alone.
  void HideMinimizedWindow();

  // "Start with Windows": the program's entry in the desktop session's autostart, through the
  // registry's Run key. A key that does not open (no place the user may write) does nothing; a
  // refused write or delete is shown in a message box and logged, and the row keeps its value.
  void SetStartWithWindows(bool On);
  // The Run value's name and data.
  static const char* const RunValueName;
  static std::string RunValueData();

  // "Always on top": above every other window, or among them again; the window neither moves,
  // nor changes size, nor takes the activation.
  void ApplyAlwaysOnTop();
  // Window above every other window (brought to the foreground first) or among them again,
  // without moving, sizing or activating it.
  static void KeepAboveOthers(HWND Window, bool Above);

  // "Play Sound motion detection" and "Play  capture sound": a sound that plays stops when its row
  // is switched off.
  void StopSoundWhenOff(bool RowChecked);

  // The "Log File" row's dialog. The log the row names is made (empty) when it is missing, so that
  // the dialog has it to show, even when the user then cancels. A confirmed file that exists
  // becomes the editor's and the row's text and opens in the desktop's text editor.
  void ChooseLogFile(TOpenDialog* Dialog, TkvDBComboDlg* Editor);

  // After a click on a spin editor's down arrow, a value below 0 becomes 0.
  static void NotBelowZero(TkvDBSpinEdit* Editor);

 private:
  TMainWindow& FWindow;
  TOptionTable& FOptions;
  TTrayIcon* FTrayIcon;
};
