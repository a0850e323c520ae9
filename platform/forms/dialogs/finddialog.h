#pragma once
// The class library's find and replace dialogs as components. Execute shows the dialog (modal
// here) with FindText and Options and returns when it closes; while it is open, every press of
// Find Next fires OnFind, and Replace or Replace All fire OnReplace, with FindText,
// ReplaceText and Options showing what the dialog holds at that moment (Options has frFindNext,
// frReplace or frReplaceAll for the button pressed). A handler ends the dialog with CloseDialog;
// OnClose fires when it has closed. Who answers: see RunFindDialog.

#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/dialogs/finddialogsession.h"

class TFindDialog : public TCommonDialog {
  KORCAM_CLASS(TFindDialog, TCommonDialog)

 public:
  explicit TFindDialog(TComponent* AOwner);
  ~TFindDialog() override;

  PLAIN_PROPERTY(std::string, FindText, "")
  PLAIN_PROPERTY(TFindOptions, Options, frDown)
  EVENT(TNotifyEvent, OnFind)
  EVENT(TNotifyEvent, OnShow)
  EVENT(TNotifyEvent, OnClose)

 public:
  bool Execute() override;
  // Ends the dialog that Execute shows (nothing when none is open).
  void CloseDialog();
  bool Showing() const { return FSession != nullptr; }

 protected:
  virtual bool Replacing() const { return false; }
  virtual void Find();
  virtual void DoReplace() {}

 private:
  void Take(const TFindDialogSession& Session);
  TFindDialogSession* FSession = nullptr;
};

class TReplaceDialog : public TFindDialog {
  KORCAM_CLASS(TReplaceDialog, TFindDialog)

 public:
  explicit TReplaceDialog(TComponent* AOwner);

  PLAIN_PROPERTY(std::string, ReplaceText, "")
  EVENT(TNotifyEvent, OnReplace)

 protected:
  bool Replacing() const override { return true; }
  void DoReplace() override;
};
