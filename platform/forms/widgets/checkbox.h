#pragma once
// TCustomCheckBox and TCheckBox: a check box with two states, or three when AllowGrayed lets the
// user reach the grayed one. A click on the box or its caption, or Space, steps the state
// (unchecked, checked, then grayed when allowed, then unchecked again); every change of the state,
// by the user or by code, fires OnClick unless clicks are disabled.

#include "platform/forms/widgets/buttoncontrol.h"

KORCAM_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

class TCustomCheckBox : public TButtonControl {
  KORCAM_CLASS(TCustomCheckBox, TButtonControl)

 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  ~TCustomCheckBox() override;

  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TCheckBoxState State() const { return FState; }
  virtual void SetState(TCheckBoxState Value);
  bool GetChecked() const override { return FState == cbChecked; }
  // True checks; False unchecks (also a grayed box).
  void SetChecked(bool Value) override;
  bool Checked() const { return GetChecked(); }

  // The user's step to the next state.
  virtual void Toggle();

 protected:
  WPARAM CheckStateForWindow() const override { return WPARAM(FState); }
  void ButtonCommand(WORD Code) override;
  UINT MarkState() const override;

  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
};

class TCheckBox : public TCustomCheckBox {
  KORCAM_CLASS(TCheckBox, TCustomCheckBox)

 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

  PUBLISH_PROPERTY(TButtonControl, TLeftRight, Alignment, taRightJustify)
  PUBLISH_PROPERTY(TCustomCheckBox, bool, AllowGrayed, false)
  PUBLISH_PROPERTY(TControl, std::string, Caption, "")
  PUBLISH_PROPERTY(TCustomCheckBox, TCheckBoxState, State, cbUnchecked)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
  PUBLISH_PROPERTY(TButtonControl, bool, WordWrap, false)
};
