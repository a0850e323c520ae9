#pragma once
// The class library's font dialog as a component: Execute shows the dialog modally with Font's
// name, size, style and colour and, when the user confirms, leaves the chosen font in Font.
// Device and the options filter the fonts offered (fdTrueTypeOnly, fdFixedPitchOnly ...);
// fdEffects offers underline, strike-out and colour; fdLimitSize keeps the size within
// MinFontSize .. MaxFontSize; fdApplyButton adds an Apply button, which puts the choice into Font
// and fires OnApply while the dialog stays open. Who answers: see RunFontDialog.

#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/dialogs/fontdialogsession.h"
#include "platform/forms/graphics/font.h"

// (Sender, Wnd): the dialog's window (null when no window shows it).
using TFDApplyEvent = TEvent<TObject*, HWND>;

class TFontDialog : public TCommonDialog {
  KORCAM_CLASS(TFontDialog, TCommonDialog)

 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;

  OWNED_PROPERTY(TFont, Font)
  PLAIN_PROPERTY(TFontDialogDevice, Device, fdScreen)
  PLAIN_PROPERTY(TFontDialogOptions, Options, fdEffects)
  PLAIN_PROPERTY(int32_t, MinFontSize, 0)
  PLAIN_PROPERTY(int32_t, MaxFontSize, 0)
  EVENT(TFDApplyEvent, OnApply)

 public:
  bool Execute() override;

 private:
  void TakeChoice(const TFontChoice& Choice);
};
