#pragma once
// Device contexts that draw on a page description instead of pixels (the printer's pages). Such
// a DC has no pixel surface: the drawing calls that a printed page needs -- solid fills and
// placed glyphs -- go to its device in device coordinates, clipped to the DC's selected clip
// region and the call's own rectangle, and the device answers GetDeviceCaps for the page
// (resolution, physical size, printing offset). Drawing calls the device does not take draw
// nothing there.

#include <cstddef>

#include "platform/gdi/glyphrun.h"
#include "platform/rtl/wintypes.h"

class TFontInstance;

class TVectorDevice {
 public:
  virtual ~TVectorDevice();
  virtual int DeviceCaps(int Index) const = 0;
  // Rect and Clip in device coordinates; Clip null: the whole page.
  virtual void FillRect(const RECT& Rect, COLORREF Color, const RECT* Clip) = 0;
  // Glyphs of Face with their pen positions on the baseline in device coordinates.
  virtual void DrawGlyphs(TFontInstance& Face, const TPlacedGlyph* Glyphs, size_t Count, COLORREF Color,
                          const RECT* Clip) = 0;
};

// A DC drawing on Device (which must outlive it); free it with DeleteDC.
HDC GdiCreateVectorDC(TVectorDevice* Device);

// Printer escapes: the physical page size and the printing offset (the unprintable margin at
// the left and top), each a POINT in device pixels written to Out.
constexpr int GETPHYSPAGESIZE = 12;
constexpr int GETPRINTINGOFFSET = 13;
constexpr int QUERYESCSUPPORT = 8;
// Answers > 0 when done, 0 when the DC does not support Escape (a display), < 0 on error.
int Escape(HDC DC, int Escape, int InSize, const char* In, void* Out);
