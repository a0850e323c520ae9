#pragma once
// TDialogText: a caption of one of our own dialogs (a message, a prompt, a field's name), drawn
// over the dialog's background with the drawing flags the dialog gives it. A field's name with an
// '&' letter takes the user to that field on Alt and the letter, once told which field it names.

#include "platform/forms/core/graphiccontrol.h"
#include "platform/rtl/wintypes.h"

class TWinControl;

class TDialogText : public TGraphicControl {
  KORCAM_CLASS(TDialogText, TGraphicControl)

 public:
  TDialogText(TComponent* AOwner, UINT Format);

  // The control the caption names (nullptr: none; the letter then does nothing).
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

 protected:
  void Paint() override;
  // A new caption shows at once; the caption's letter focuses FocusControl.
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  UINT FFormat;
  TWinControl* FFocusControl = nullptr;
};
