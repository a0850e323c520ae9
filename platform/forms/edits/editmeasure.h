#pragma once
// A device context to measure an edit's text with while the control has none of its own; shared
// by the single-line and the multi-line sides of the edit.

#include "platform/gdi/gdi.h"

struct TEditMeasureDC {
  explicit TEditMeasureDC(HFONT Font);
  ~TEditMeasureDC();
  TEditMeasureDC(const TEditMeasureDC&) = delete;
  TEditMeasureDC& operator=(const TEditMeasureDC&) = delete;
  HDC DC;
  HGDIOBJ Old;
};
