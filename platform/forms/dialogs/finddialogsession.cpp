/*
 * Holds a find or replace dialog's state apart from its window and decides who answers it. The
 * setters change Options unless the matching disable flag is set. FindNext, Replace and ReplaceAll
 * go through Press, which marks the pressed button in Options and calls OnFind or OnReplace.
 * RunFindDialog hands the session to an installed script, or else to the window, and closes it
 * afterwards.
 */
#include "platform/forms/dialogs/finddialogsession.h"

#include <cstdio>

#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/finddialogform.h"
#include "platform/user/paint.h"

namespace {

TFindDialogScript& CurrentScript() {
  // A function-local static gives the process one script, made on first use.
  static TFindDialogScript Script;
  return Script;
}

}  // namespace

TFindDialogSession::TFindDialogSession(bool Replacing, std::string FindText, std::string ReplaceText,
                                       TFindOptions Options)
    : FReplacing(Replacing),
      FTitle(Replacing ? "Replace" : "Find"),
      FFindText(std::move(FindText)),
      FReplaceText(std::move(ReplaceText)),
      FOptions(Options) {
  // A replace dialog always searches downward.
  if (Replacing) FOptions.Include(frDown);
}

void TFindDialogSession::SetMatchCase(bool Value) {
  if (FOptions.Contains(frDisableMatchCase)) return;
  if (Value)
    FOptions.Include(frMatchCase);
  else
    FOptions.Exclude(frMatchCase);
}

void TFindDialogSession::SetWholeWord(bool Value) {
  if (FOptions.Contains(frDisableWholeWord)) return;
  if (Value)
    FOptions.Include(frWholeWord);
  else
    FOptions.Exclude(frWholeWord);
}

void TFindDialogSession::SetDown(bool Value) {
  // The replace check keeps the frDown that the constructor forced.
  if (FReplacing || FOptions.Contains(frDisableUpDown)) return;
  if (Value)
    FOptions.Include(frDown);
  else
    FOptions.Exclude(frDown);
}

void TFindDialogSession::Press(TFindOption Button) {
  // When there is nothing to find, the options stay as they were and no handler runs.
  if (!CanFind()) return;
  FOptions.Exclude(frFindNext);
  FOptions.Exclude(frReplace);
  FOptions.Exclude(frReplaceAll);
  FOptions.Include(Button);
  // In a find dialog every button calls OnFind; in a replace dialog only Find Next does. For
  // example, Replace All in a replace dialog calls OnReplace with only frReplaceAll among the
  // three button flags.
  const std::function<void()>& Handler = Button == frFindNext || !FReplacing ? OnFind : OnReplace;
  if (Handler) {
    // Copied: the handler may close the dialog, which clears nothing here but may end the window.
    const std::function<void()> Call = Handler;
    Call();
  }
}

void TFindDialogSession::FindNext() {
  Press(frFindNext);
}
void TFindDialogSession::Replace() {
  Press(frReplace);
}
void TFindDialogSession::ReplaceAll() {
  Press(frReplaceAll);
}
void TFindDialogSession::Close() {
  FClosed = true;
}

// The old script is returned so that a test can put it back.
TFindDialogScript SetFindDialogScript(TFindDialogScript Script) {
  TFindDialogScript Old = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Old;
}

void RunFindDialog(TFindDialogSession& Session) {
  if (CurrentScript()) {
    // The copy keeps the script alive if it calls SetFindDialogScript while it runs.
    TFindDialogScript Script = CurrentScript();
    Script(Session);
  } else if (GetWindowDriver() && Application) {
    ShowFindDialogWindow(Session);
  } else {
    // With neither a script nor a display, no button is ever pressed and the dialog just closes.
    std::fprintf(stderr, "[%s] no display to ask on; closed\n", Session.Title().c_str());
  }
  // Closed in every branch, so Closed() is true once RunFindDialog returns.
  Session.Close();
}
