/*
 * Keeps the check box's state and how it is shown. Toggle and the window's BN_CLICKED notice both
 * step the state through SetState, which copies it to the window if one exists, repaints and fires
 * Click unless clicks are disabled. MarkState turns the state into frame-control flags.
 */
#include "platform/forms/widgets/checkbox.h"

#include "platform/gdi/drawedge.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomCheckBox)
KORCAM_REGISTER_CLASS(TCheckBox)

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 97, 17);
  FTabStop = true;
}

TCustomCheckBox::~TCustomCheckBox() = default;

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  // Setting the same state again returns here, so it neither repaints nor fires OnClick.
  if (FState == Value) return;
  FState = Value;
  if (FHandle) SendMessageA(FHandle, BM_SETCHECK, WPARAM(FState), 0);
  Invalidate();
  if (!FClicksDisabled) Click();
}

void TCustomCheckBox::SetChecked(bool Value) {
  SetState(Value ? cbChecked : cbUnchecked);
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      // Checked steps to grayed only when AllowGrayed is set, so a two-state box never reaches
      // cbGrayed by the user's toggle.
      SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbUnchecked);
      break;
  }
}

void TCustomCheckBox::ButtonCommand(WORD Code) {
  if (Code == BN_CLICKED) Toggle();
}

UINT TCustomCheckBox::MarkState() const {
  switch (FState) {
    case cbChecked:
      return DFCS_BUTTONCHECK | DFCS_CHECKED;
    case cbGrayed:
      // Grayed is drawn as a checked three-state mark.
      return DFCS_BUTTON3STATE | DFCS_CHECKED;
    default:
      return DFCS_BUTTONCHECK;
  }
}
