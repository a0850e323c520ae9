// The preference rows that act at once: the character set, the preview rate, "Always on top",
// the option tables' hints and the e-mail login rows, which start-up runs too; and the rows and
// dialogs still to come. Each reads its value back from the table or the editor, not from the
// text it is handed (start-up hands them "0").

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/charsets.h"
#include "app/settings/optiontable.h"
#include "kvcontrols/editors/kvcombobox.h"
#include "kvcontrols/editors/kvinspector.h"
#include "kvcontrols/editors/kvspinedit.h"
#include "platform/forms/application.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/winuser.h"
#include "vcontrols/outlook/vcoutlookbar.h"

void TFormGhost::kvDBComboBoxCharSetChange(TObject*) {
  Font()->SetCharset(CharsetOfText(kvDBComboBoxCharSet->Text()));
  if (FCreated) {
    vcOutlookBar1->Repaint();
    InspectorOptions->Repaint();
  }
}

void TFormGhost::kvDBSpinEditPreviewRateChange(TObject*) {
  // The editor keeps the rate in 1 to 30 frames per second; a rate below 1 cannot come from it,
  // and would divide by zero.
  int32_t Rate = int32_t(kvDBSpinEditPreviewRate->Value());
  if (Rate < 1) Rate = 1;
  DataModule1->TimerPreview->SetInterval(uint32_t(1000 / Rate));
}

// "Always on top".
void TFormGhost::InspectorOptionsItems1Items8ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  const UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (FOptions->Checked(TOptionKey::AlwaysOnTop)) {
    SetForegroundWindow(Handle());
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, Flags);
  } else {
    SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, Flags);
  }
}

// "Show Hints": switched off, the tables' hints go at once; switched on, the next mouse move
// over a table brings them back.
void TFormGhost::InspectorOptionsItems1Items11ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {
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

// ---- the rows that act at once, their file and folder dialogs and the editors that take no typing ---
// FIXME: waits for the preference handlers.
void TFormGhost::InspectorOptionsItems0Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::InspectorOptionsItems0Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::InspectorOptionsItems0Items3ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::InspectorOptionsItems8Items5Items4ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {}
void TFormGhost::kvDBComboBoxSelectDriverKeyPress(TObject*, char32_t&) {}
void TFormGhost::kvDBComboDlgLogFileCustomDlg(TObject*) {}
void TFormGhost::kvDBComboDlgLogFileKeyPress(TObject*, char32_t&) {}
void TFormGhost::kvDBComboDlgMotionCustomDlg(TObject*) {}
void TFormGhost::kvDBComboDlgMotionKeyPress(TObject*, char32_t&) {}
void TFormGhost::kvDBComboDlgLaunchCustomDlg(TObject*) {}
void TFormGhost::kvDBComboDlgLaunchKeyPress(TObject*, char32_t&) {}
void TFormGhost::kvDBSpinEditStartingDelayAfterDownClick(TObject*) {}
void TFormGhost::kvDBSpinEditMessagePerMinAfterDownClick(TObject*) {}
void TFormGhost::InspectorOptionsItems6Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::InspectorOptionsItems6Items6Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {}
void TFormGhost::InspectorOptionsItems6Items6Items1ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {}
void TFormGhost::InspectorOptionsItems7Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::InspectorOptionsItems7Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {}
void TFormGhost::kvDBComboBoxIPAddressesCloseUp(TObject*, bool) {}
void TFormGhost::kvDBComboBoxIPAddressesDropDown(TObject*) {}
void TFormGhost::kvDBComboBoxIPAddressesKeyPress(TObject*, char32_t&) {}

// ---- the hidden network groups ---------------------------------------------------------------
// This edition runs nothing behind the FTP and HTTP buttons.
void TFormGhost::vcShapeBtnFtpClick(TObject*) {}
void TFormGhost::vcShapeBtnHttpClick(TObject*) {}
