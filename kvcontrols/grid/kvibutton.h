#pragma once
// TkvIButton: a speed button that sits in the top-left corner of a data grid, over the indicator
// column's title. The grid's indicator column takes the button's width (less one pixel), and the
// button never moves out of the corner.

#include "platform/forms/widgets/buttons.h"

class TkvIButton : public TSpeedButton {
  KORCAM_CLASS(TkvIButton, TSpeedButton)

 public:
  explicit TkvIButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

  // Read from a form inside a grid: becomes that grid's indicator button.
  void Loaded() override;
  // Left and top stay at 0 or less (on a right-to-left grid the button hugs the right edge); a new
  // size re-lays the grid out with an indicator column one pixel narrower than the button.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
};
