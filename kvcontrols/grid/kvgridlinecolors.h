#pragma once
// TkvGridLineColors: the colours of a data grid's lines. Data lines take DataColor; 3-D lines
// ShadowColor on the right and bottom of a cell and HighlightColor on its left and top; the lines
// of the fixed area (indicator, titles, fixed columns) FixedColor with HighlightColor beside them.
// Plain values: changing one repaints nothing by itself.

#include "platform/classes/persistent.h"
#include "platform/gdi/colors.h"

class TkvGridLineColors : public TPersistent {
  KORCAM_CLASS(TkvGridLineColors, TPersistent)

 public:
  TkvGridLineColors() = default;

  PLAIN_PROPERTY(TColor, DataColor, TColor(0xC0C0C0))
  PLAIN_PROPERTY(TColor, HighlightColor, clBtnHighlight)
  PLAIN_PROPERTY(TColor, ShadowColor, clBtnShadow)
  PLAIN_PROPERTY(TColor, FixedColor, clBlack)

 public:
  void Assign(TPersistent* Source) override;
};
