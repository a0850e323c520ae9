#pragma once
// The faces rich text is drawn in: each character format realised as a font of the graphics
// layer at one resolution (its height in twips becomes pixels), with the metrics layout needs and
// the HarfBuzz font that shapes text in it. A face that lacks a character hands it to the
// graphics layer's fallback face, which has a HarfBuzz font of its own.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/richedit/richformat.h"
#include "platform/rtl/wintypes.h"

class TFontInstance;
struct hb_font_t;

struct TRichFont {
  HFONT Handle = nullptr;
  TFontInstance* Face = nullptr;  // the realised face (valid while Handle lives)
  int Ascent = 0;                 // pixels above the baseline (raised text included)
  int Descent = 0;                // pixels below it (lowered text included)
  int Shift = 0;                  // pixels the baseline moves up (raised text) or down (negative)
  int UnderlinePosition = 1;
  int UnderlineThickness = 1;
  int StrikeoutPosition = 0;
  int StrikeoutThickness = 1;
  int AverageWidth = 1;
};

class TRichFontCache {
 public:
  explicit TRichFontCache(int PixelsPerInch = 96);
  ~TRichFontCache();
  TRichFontCache(const TRichFontCache&) = delete;
  TRichFontCache& operator=(const TRichFontCache&) = delete;

  int PixelsPerInch() const { return FPixelsPerInch; }
  // The font of a format (made on first use and kept).
  const TRichFont& Font(const TRichCharFormat& Format);
  // Twips as pixels at this resolution, rounded.
  int Pixels(int32_t Twips) const;

 private:
  int FPixelsPerInch;
  std::unordered_map<size_t, std::vector<std::pair<TRichCharFormat, std::unique_ptr<TRichFont>>>> FFonts;
};

// The HarfBuzz font of a face at its pixel size (made on first use, kept for the life of the
// program); positions it gives are in 1/64 pixel.
hb_font_t* RichHarfBuzzFont(TFontInstance& Face);

// One glyph of shaped text: advances and offsets in 1/64 pixel; Cluster is the offset (in the
// text given) of the first character the glyph belongs to.
struct TRichShapedGlyph {
  uint32_t Index = 0;
  int32_t Advance = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t Cluster = 0;
};

// Shapes Text[Start, End) in Face, the rest of Text serving as context (for joining scripts);
// glyphs come in visual order (right to left text reversed).
void RichShape(TFontInstance& Face, std::u32string_view Text, int32_t Start, int32_t End, bool RightToLeft,
               std::vector<TRichShapedGlyph>& Glyphs);
