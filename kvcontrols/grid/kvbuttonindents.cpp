/*
 * Holds the four pixel offsets of a button's mark and caption. Each setter stores its value and
 * then calls ValueChanged, which passes the window control given at construction to the virtual
 * Changed. By default Changed repaints that control, and nothing happens when no window control
 * was given.
 */
#include "kvcontrols/grid/kvbuttonindents.h"

#include "platform/forms/core/wincontrol.h"

KORCAM_REGISTER_CLASS(TkvWinButtonIndents)

TkvWinButtonIndents::TkvWinButtonIndents(TComponent* AControl)
    : FControl(dynamic_cast<TWinControl*>(AControl)) {}

void TkvWinButtonIndents::ValueChanged() {
  if (FControl) Changed(FControl);
}

void TkvWinButtonIndents::SetButtonX(int32_t Value) {
  FButtonX = Value;
  ValueChanged();
}

void TkvWinButtonIndents::SetButtonY(int32_t Value) {
  FButtonY = Value;
  ValueChanged();
}

void TkvWinButtonIndents::SetTextX(int32_t Value) {
  FTextX = Value;
  ValueChanged();
}

void TkvWinButtonIndents::SetTextY(int32_t Value) {
  FTextY = Value;
  ValueChanged();
}

void TkvWinButtonIndents::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvWinButtonIndents*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Copying goes through the setters, so assigning other indents invalidates the control once per
  // value, four times in all.
  SetButtonX(Other->FButtonX);
  SetButtonY(Other->FButtonY);
  SetTextX(Other->FTextX);
  SetTextY(Other->FTextY);
}

void TkvWinButtonIndents::Changed(TWinControl* Control) {
  if (Control) Control->Invalidate();
}
