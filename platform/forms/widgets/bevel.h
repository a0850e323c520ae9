#pragma once
// TBevel: a line or a box drawn as a groove (lowered) or a ridge (raised) between other controls,
// to set groups of them apart. It takes no input.

#include "platform/forms/core/graphiccontrol.h"

KORCAM_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
KORCAM_ENUM(TBevelStyle, bsLowered, bsRaised)

class TBevel : public TGraphicControl {
  KORCAM_CLASS(TBevel, TGraphicControl)

 public:
  explicit TBevel(TComponent* AOwner);
  ~TBevel() override;

  PROPERTY(TBevelShape, Shape, bsBox)
  PROPERTY(TBevelStyle, Style, bsLowered)

 protected:
  void Paint() override;
};
