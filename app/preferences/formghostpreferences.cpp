// The preference rows that act at once, with the file and folder dialogs behind their ellipsis
// buttons, and the rows of the hidden network groups. Each handler reads its value back from the
// table or the editor, not from the text it is handed (start-up hands them "0"), and forwards to
// the feature that acts.

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/preferences/networkhooks.h"
#include "app/preferences/preferences.h"
#include "app/settings/charsets.h"
#include "app/settings/optionfiledialog.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "app/shell/optiontableview.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/core/application.h"
#include "platform/shell/shellctrls.h"
#include "platform/user/paint.h"
#include "vcontrols/outlook/vcoutlookbar.h"

void TFormGhost::kvDBComboBoxCharSetChange(TObject*) {
  Font()->SetCharset(CharsetOfText(kvDBComboBoxCharSet->Text()));
  // Every control that takes the window's font asks for a repaint, and the panels, which do not
  // clip their children, paint over the page buttons and the option table when their turn comes
  // after them. The window is drawn again whole, each parent before its children.
  if (FCreated && HandleAllocated())
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TFormGhost::kvDBSpinEditPreviewRateChange(TObject*) {
  // 1 to 30 frames per second; a rate below 1 (no number at all) would divide by zero.
  int32_t Rate = WholeOptionNumber(kvDBSpinEditPreviewRate);
  if (Rate < 1) Rate = 1;
  DataModule1->TimerPreview->SetInterval(uint32_t(1000 / Rate));
}

// "Always on top".
void TFormGhost::InspectorOptionsItems1Items8ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FPreferences->ApplyAlwaysOnTop();
}

// "Show Hints": switched off, the tables' hints go at once; switched on, the next mouse move
// over a table brings them back. The rows' editors take their rows' hints, or lose them.
void TFormGhost::InspectorOptionsItems1Items11ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {
  if (FOptionsView) FOptionsView->ShowHintsChanged();
  if (FImageOptionsView) FImageOptionsView->ShowHintsChanged();
  if (FOptions->Checked(TOptionKey::ShowHints)) return;
  InspectorOptions->SetHint("");
  InspectorImageEffects->SetHint("");
  Application->CancelHint();
}

// "SMTP Server Login" (hidden e-mail group): the account and password rows show only with it.
void TFormGhost::InspectorOptionsItems1Items12Items2Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                                      const std::string&) {
  const bool Login = FOptions->Checked(TOptionKey::SMTPServerLogin);
  FOptions->SetVisible(TOptionKey::SMTPServerAccount, Login);
  FOptions->SetVisible(TOptionKey::SMTPServerPassword, Login);
}

// "Start with Windows".
void TFormGhost::InspectorOptionsItems0Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FPreferences->SetStartWithWindows(FOptions->Checked(TOptionKey::StartWithWindows));
}

// "Show WebCam icon in system tray".
void TFormGhost::InspectorOptionsItems0Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FPreferences->ShowTrayIcon();
}

// "Hide minimized window".
void TFormGhost::InspectorOptionsItems0Items3ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FPreferences->HideMinimizedWindow();
}

// "Play Sound motion detection".
void TFormGhost::InspectorOptionsItems8Items5Items4ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {
  FPreferences->StopSoundWhenOff(FOptions->Checked(TOptionKey::PlaySoundMotionDetection));
}

void TFormGhost::kvDBSpinEditStartingDelayAfterDownClick(TObject*) {
  TPreferences::NotBelowZero(kvDBSpinEditStartingDelay);
}

void TFormGhost::kvDBSpinEditMessagePerMinAfterDownClick(TObject*) {
  TPreferences::NotBelowZero(kvDBSpinEditMessagePerMin);
}

// ---- the dialogs behind the ellipsis buttons -------------------------------------------------

void TFormGhost::kvDBComboDlgLogFileCustomDlg(TObject*) {
  FPreferences->ChooseLogFile(DataModule1->OpenDialogLogFile, kvDBComboDlgLogFile);
}

void TFormGhost::kvDBComboDlgMotionCustomDlg(TObject*) {
  ChooseOptionFolder(kvDBComboDlgMotion, FOptions->Item(TOptionKey::MotionDetectionTargetFolder),
                     ShellTreeView1->Path());
  InspectorOptions->Repaint();
}

void TFormGhost::kvDBComboDlgLaunchCustomDlg(TObject*) {
  ChooseOptionRowFile(DataModule1->OpenDialogLaunch, kvDBComboDlgLaunch,
                      FOptions->Item(TOptionKey::LaunchProgramFileName));
}

// The driver, the log file, the motion folder and the program change only through their list or
// dialog: typed characters are dropped.
void TFormGhost::kvDBComboBoxSelectDriverKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

void TFormGhost::kvDBComboDlgLogFileKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

void TFormGhost::kvDBComboDlgMotionKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

void TFormGhost::kvDBComboDlgLaunchKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

// The rows above, the picture rows' folder and sounds, the watermark's and the live blend's
// pictures: Delete, Shift+Delete and Shift+Insert edit the text without typing a character, so
// they are refused here as the characters are in the key-press handlers (copying stays).
void TFormGhost::ChosenOnlyEditKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) Key = 0;
}

// ---- the hidden network groups ---------------------------------------------------------------

// "EnableFTP".
void TFormGhost::InspectorOptionsItems6Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FNetwork->ApplyFtpEnabled();
}

// "FTPCaptureValue" and "FTPCapturePeriod".
void TFormGhost::InspectorOptionsItems6Items6Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {
  FNetwork->ApplyFtpInterval();
}

void TFormGhost::InspectorOptionsItems6Items6Items1ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {
  FNetwork->ApplyFtpInterval();
}

// "Enable HTTP Server".
void TFormGhost::InspectorOptionsItems7Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FNetwork->ApplyServerEnabled();
}

// "HTTP Server Port".
void TFormGhost::InspectorOptionsItems7Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FNetwork->ApplyServerAddress();
}

// "Picture Server IP Addresses".
void TFormGhost::kvDBComboBoxIPAddressesCloseUp(TObject*, bool) {
  FNetwork->ApplyServerAddress();
}

void TFormGhost::kvDBComboBoxIPAddressesDropDown(TObject*) {
  FNetwork->ListAddresses();
}

void TFormGhost::kvDBComboBoxIPAddressesKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

// This edition runs nothing behind the FTP and HTTP buttons.
void TFormGhost::vcShapeBtnFtpClick(TObject*) {}
void TFormGhost::vcShapeBtnHttpClick(TObject*) {}
