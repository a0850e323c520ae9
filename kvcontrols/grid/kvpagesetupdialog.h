#pragma once
// TkvPageSetupDialog: the page set-up of a library rich edit -- its print margins in its own
// units, and, while the edit lays its text out at the printed width, the paper size. The
// platform's page set-up dialog asks, centred across the screen and a third of the way down;
// on OK the printer takes the chosen printer, device mode and orientation, and the edit the
// margins and the paper.

#include "platform/forms/dialogs/filedialogs.h"

class TkvCustomRichEdit;

class TkvPageSetupDialog : public TCommonDialog {
  KORCAM_CLASS(TkvPageSetupDialog, TCommonDialog)

 public:
  explicit TkvPageSetupDialog(TComponent* AOwner);
  ~TkvPageSetupDialog() override;

  // The edit whose settings the dialog edits (none: Execute answers False).
  TkvCustomRichEdit* RichEdit = nullptr;

  bool Execute() override;
};
