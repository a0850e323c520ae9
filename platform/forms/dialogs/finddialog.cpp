/*
 * Runs a find or replace dialog as a component around a TFindDialogSession that lives on Execute's
 * stack. FSession points at that session while it runs, which is what Showing and CloseDialog use.
 * The session's buttons call Take, which copies the session's text and options into the
 * properties, and then OnFind or OnReplace.
 */
#include "platform/forms/dialogs/finddialog.h"

KORCAM_REGISTER_CLASS(TFindDialog)
KORCAM_REGISTER_CLASS(TReplaceDialog)

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TFindDialog::~TFindDialog() {
  if (FSession) FSession->Close();
}

void TFindDialog::Take(const TFindDialogSession& Session) {
  FFindText = Session.FindText();
  FOptions = Session.Options();
  if (auto* Replace = dynamic_cast<TReplaceDialog*>(this)) Replace->SetReplaceText(Session.ReplaceText());
}

void TFindDialog::Find() {
  OnFind(this);
}

bool TFindDialog::Execute() {
  // A second Execute while the dialog is open returns at once without showing another dialog.
  if (FSession) return true;  // already open
  std::string ReplaceText;
  if (auto* Replace = dynamic_cast<TReplaceDialog*>(this)) ReplaceText = Replace->ReplaceText();
  TFindDialogSession Session(Replacing(), FFindText, ReplaceText, FOptions);
  FSession = &Session;
  Session.OnFind = [this, &Session] {
    Take(Session);
    Find();
  };
  Session.OnReplace = [this, &Session] {
    Take(Session);
    DoReplace();
  };
  // Clears FSession even when the run or a handler throws, since Session is destroyed on leaving.
  struct TDone {
    TFindDialog* Dialog;
    ~TDone() { Dialog->FSession = nullptr; }
  } Done{this};
  OnShow(this);
  RunFindDialog(Session);
  // The properties end up holding what the dialog held when it closed.
  Take(Session);
  FSession = nullptr;
  OnClose(this);
  return true;
}

void TFindDialog::CloseDialog() {
  if (FSession) FSession->Close();
}

TReplaceDialog::TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

void TReplaceDialog::DoReplace() {
  OnReplace(this);
}
