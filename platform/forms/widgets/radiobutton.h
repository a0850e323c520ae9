#pragma once
// TRadioButton: one choice of a set. The radio buttons that share a parent are the set: checking
// one (by a click, Space, or code) unchecks the others. A checked button is a tab stop and an
// unchecked one is not, so Tab reaches the set at its choice. Checking fires OnClick (unless
// clicks are disabled); unchecking fires nothing.

#include "platform/forms/widgets/buttoncontrol.h"

class TRadioButton : public TButtonControl {
  KORCAM_CLASS(TRadioButton, TButtonControl)

 public:
  explicit TRadioButton(TComponent* AOwner);
  ~TRadioButton() override;

  PUBLISH_PROPERTY(TButtonControl, TLeftRight, Alignment, taRightJustify)
  PUBLISH_PROPERTY(TControl, std::string, Caption, "")
  PUBLISH_PROPERTY(TRadioButton, bool, Checked, false)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, false)
  PUBLISH_PROPERTY(TButtonControl, bool, WordWrap, false)

 public:
  bool Checked() const { return FChecked; }
  // Descendants extend the writer (and call it).
  void SetChecked(bool Value) override;
  bool GetChecked() const override { return FChecked; }

 protected:
  void ButtonCommand(WORD Code) override;
  UINT MarkState() const override;

  bool FChecked = false;

 private:
  void TurnSiblingsOff();
};
