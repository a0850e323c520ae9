/*
 * Keeps the radio buttons that share a parent to one checked member, and turns the button's click
 * notifications into that check.
 */
#include "platform/forms/widgets/radiobutton.h"

#include "platform/gdi/drawedge.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TRadioButton)

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 113, 17);
}

TRadioButton::~TRadioButton() = default;

void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // This makes the checked member of a set the only one Tab reaches.
  SetTabStop(Value);
  if (FHandle) SendMessageA(FHandle, BM_SETCHECK, Value ? 1 : 0, 0);
  Invalidate();
  if (!Value) return;
  // Siblings are unchecked before OnClick fires, so a handler sees the set already consistent.
  // Their SetChecked(false) calls return before reaching this point, so nothing recurses.
  TurnSiblingsOff();
  if (!FClicksDisabled) Click();
}

void TRadioButton::TurnSiblingsOff() {
  if (!FParent) return;
  for (int Index = 0; Index < FParent->ControlCount(); ++Index) {
    auto* Sibling = dynamic_cast<TRadioButton*>(FParent->Controls(Index));
    if (Sibling && Sibling != this) Sibling->SetChecked(false);
  }
}

void TRadioButton::ButtonCommand(WORD Code) {
  switch (Code) {
    case BN_CLICKED:
      // Clicking the button that is already checked changes nothing and raises no OnClick, since
      // SetChecked returns early.
      SetChecked(true);
      break;
    case BN_DOUBLECLICKED:
      DblClick();
      break;
    default:
      break;
  }
}

UINT TRadioButton::MarkState() const {
  return FChecked ? DFCS_BUTTONRADIO | DFCS_CHECKED : DFCS_BUTTONRADIO;
}
