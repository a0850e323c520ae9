#include "kvcontrols/grid/kvibutton.h"

#include <algorithm>

#include "kvcontrols/grid/kvcustomdbgrid.h"

KORCAM_REGISTER_CLASS(TkvIButton)

void TkvIButton::Loaded() {
  TSpeedButton::Loaded();
  if (auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Parent())) {
    Grid->SetIndicatorButton(this);
    Grid->SetIndicatorWidth(Width() - 1);
  }
}

void TkvIButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Parent());
  ALeft = std::min(ALeft, 0);
  ATop = std::min(ATop, 0);
  if (Grid && Grid->UseRightToLeftAlignment()) ALeft = Grid->ClientWidth() - AWidth + 1;
  const bool Resized = AWidth != Width() || AHeight != Height();
  TSpeedButton::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Resized && Grid && !ComponentState().Contains(csLoading) && Grid->IndicatorButton() == this)
    Grid->SetIndicatorWidth(AWidth - 1);
}
