#pragma once
// What the find and replace dialogs do, apart from their window: the text to find (and to put in
// its place), the search's switches, and the buttons that tell the program to act. The dialog
// stays open while the program finds and replaces; every press of a button sets the options the
// way the program reads them (frFindNext, frReplace or frReplaceAll, only one of them at a time)
// and calls the program back; closing ends the dialog. The window is one view of a session; a
// test's script is another, calling what a user's clicks and keys lead to.

#include <functional>
#include <string>

#include "platform/classes/typinfo.h"

// The class library's order.
KORCAM_ENUM(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
            frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord,
            frShowHelp)
using TFindOptions = TSet<TFindOption>;

class TFindDialogSession {
 public:
  TFindDialogSession(bool Replacing, std::string FindText, std::string ReplaceText, TFindOptions Options);

  bool Replacing() const { return FReplacing; }
  const std::string& Title() const { return FTitle; }
  const std::string& FindText() const { return FFindText; }
  void SetFindText(const std::string& Value) { FFindText = Value; }
  const std::string& ReplaceText() const { return FReplaceText; }
  void SetReplaceText(const std::string& Value) { FReplaceText = Value; }
  TFindOptions Options() const { return FOptions; }
  // The switches a user can change (unless the options disable them).
  void SetMatchCase(bool Value);
  void SetWholeWord(bool Value);
  void SetDown(bool Value);

  // ---- the buttons (each does nothing while there is nothing to find) ----------------------
  void FindNext();
  void Replace();
  void ReplaceAll();
  bool CanFind() const { return !FFindText.empty() && !FClosed; }
  void Close();
  bool Closed() const { return FClosed; }

  // Called for Find Next; and for Replace and Replace All (a find dialog calls OnFind for all).
  std::function<void()> OnFind;
  std::function<void()> OnReplace;

 private:
  void Press(TFindOption Button);

  bool FReplacing;
  std::string FTitle;
  std::string FFindText;
  std::string FReplaceText;
  TFindOptions FOptions;
  bool FClosed = false;
};

// A script answers every find and replace dialog in place of its window (tests install one): it
// receives the session and calls what the user's clicks would; the session is closed when the
// script returns. Installs Script (an empty one removes it) and returns the one before.
using TFindDialogScript = std::function<void(TFindDialogSession& Session)>;
TFindDialogScript SetFindDialogScript(TFindDialogScript Script);

// Runs a session until it is closed: the script when one is installed, else the dialog's window
// while a back end shows the program's windows, else nobody can answer and it closes at once.
void RunFindDialog(TFindDialogSession& Session);
