/*
 * Draws a caption with the DrawText flags given at construction. When linked to a control, it
 * moves the focus to that control on its accelerator letter.
 */
#include "platform/forms/dialogs/dialogtext.h"

#include <string>

#include "platform/forms/core/wincontrol.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/widgets/menus.h"
#include "platform/gdi/text.h"
#include "platform/rtl/unicode.h"

TDialogText::TDialogText(TComponent* AOwner, UINT Format) : TGraphicControl(AOwner), FFormat(Format) {}

void TDialogText::SetFocusControl(TWinControl* Value) {
  if (Value == FFocusControl) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  // The free notification makes Notification clear FFocusControl when that control is destroyed.
  if (Value) Value->FreeNotification(this);
}

void TDialogText::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TDialogText::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  // A clear brush lets the parent's background show around the text.
  C->Brush()->SetStyle(bsClear);
  RECT R = ClientRect();
  const std::string Text = Caption();
  DrawTextA(C->Handle(), Text.c_str(), int(Text.size()), &R, FFormat);
}

void TDialogText::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_DIALOGCHAR && FFocusControl && Visible() && FFocusControl->CanFocus()) {
    // The caption cannot take the focus itself: its letter hands it to the field it names, and
    // answers the key so that no other control takes the same letter.
    const char32_t Letter = AcceleratorOf(Caption());
    // The key's character is lowered before comparing; a caption without an accelerator gives 0
    // and never matches.
    if (Letter != 0 && Letter == UnicodeToLower(char32_t(Message.WParam))) {
      FFocusControl->SetFocus();
      Message.Result = 1;
      return;
    }
  }
  TGraphicControl::Dispatch(Message);
  // Repaints after the base class has taken the new caption.
  if (Message.Msg == CM_TEXTCHANGED) Invalidate();
}

KORCAM_REGISTER_CLASS(TDialogText)
