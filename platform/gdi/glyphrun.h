#pragma once
// Drawing glyphs that a shaper has placed (by glyph index, at positions of its choosing) instead
// of a string of characters: rich text shapes its runs itself, for kerning, ligatures and joined
// and right-to-left scripts, and draws the result here. The glyphs of one call are gathered into
// one coverage mask and blended once in the colour, through the DC's clip, as text runs are.

#include <cstddef>
#include <cstdint>

#include "platform/rtl/wintypes.h"

class TFontInstance;

struct TPlacedGlyph {
  uint32_t Index = 0;  // the glyph's index in the face
  int X = 0;           // the pen position on the baseline, logical coordinates
  int Y = 0;
};

// Draws Count glyphs of Face in Color, clipped to the DC's clip and to Clip (logical) when given.
// Anti-aliased unless the graphics layer's font smoothing is off.
void DrawPlacedGlyphs(HDC DC, TFontInstance& Face, const TPlacedGlyph* Glyphs, size_t Count, COLORREF Color,
                      const RECT* Clip);
