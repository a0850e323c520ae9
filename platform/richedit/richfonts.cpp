#include "platform/richedit/richfonts.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/gdi/font.h"
#include "platform/gdi/fontengine.h"
#include "platform/gdi/gdiobj.h"

TRichFontCache::TRichFontCache(int PixelsPerInch) : FPixelsPerInch(std::max(PixelsPerInch, 1)) {}

TRichFontCache::~TRichFontCache() {
  for (auto& [Hash, Bucket] : FFonts)
    for (auto& [Format, Font] : Bucket) DeleteObject(Font->Handle);
}

int TRichFontCache::Pixels(int32_t Twips) const {
  const int64_t Scaled = int64_t(Twips) * FPixelsPerInch;
  return int(Scaled >= 0 ? (Scaled + 720) / 1440 : -((-Scaled + 720) / 1440));
}

const TRichFont& TRichFontCache::Font(const TRichCharFormat& Format) {
  auto& Bucket = FFonts[Format.Hash()];
  for (auto& [Known, Font] : Bucket)
    if (Known == Format) return *Font;
  LOGFONTA Log{};
  Log.lfHeight = -std::max(1, Pixels(Format.Height));
  Log.lfWeight = (Format.Effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  Log.lfItalic = (Format.Effects & CFE_ITALIC) ? 1 : 0;
  Log.lfCharSet = Format.Charset;
  Log.lfPitchAndFamily = Format.PitchAndFamily;
  std::strncpy(Log.lfFaceName, Format.Face.c_str(), LF_FACESIZE - 1);
  auto Font = std::make_unique<TRichFont>();
  Font->Handle = CreateFontIndirectA(&Log);
  TGdiFont* Realised = GdiGetFont(Font->Handle);
  Font->Face = &Realised->Instance();
  const TFontMetrics& Metrics = Font->Face->Metrics();
  Font->Shift = Pixels(Format.Offset);
  Font->Ascent = std::max(0, Metrics.Ascent + Font->Shift);
  Font->Descent = std::max(0, Metrics.Descent - Font->Shift);
  Font->UnderlinePosition = Metrics.UnderlinePosition;
  Font->UnderlineThickness = Metrics.UnderlineThickness;
  Font->StrikeoutPosition = Metrics.StrikeoutPosition;
  Font->StrikeoutThickness = Metrics.StrikeoutThickness;
  Font->AverageWidth = std::max(1, Metrics.AveCharWidth);
  Bucket.emplace_back(Format, std::move(Font));
  return *Bucket.back().second;
}

hb_font_t* RichHarfBuzzFont(TFontInstance& Face) {
  struct TFace {
    hb_face_t* Handle = nullptr;
    ~TFace() { hb_face_destroy(Handle); }
  };
  struct TFont {
    hb_font_t* Handle = nullptr;
    ~TFont() { hb_font_destroy(Handle); }
  };
  static std::mutex Lock;
  static std::map<std::pair<std::string, int>, TFace> Faces;
  static std::map<std::tuple<std::string, int, int, bool>, TFont> Fonts;
  std::lock_guard Guard(Lock);
  const TFontInstanceKey& Key = Face.Key();
  const int Em = Face.Metrics().EmHeight;
  TFont& Font = Fonts[{Key.Path, Key.Index, Em, Key.SynthesizeBold}];
  if (Font.Handle) return Font.Handle;
  TFace& Shared = Faces[{Key.Path, Key.Index}];
  if (!Shared.Handle) {
    hb_blob_t* Blob = hb_blob_create_from_file(Key.Path.c_str());
    Shared.Handle = hb_face_create(Blob, unsigned(std::max(Key.Index, 0)));
    hb_blob_destroy(Blob);
  }
  Font.Handle = hb_font_create(Shared.Handle);
  hb_ot_font_set_funcs(Font.Handle);
  hb_font_set_scale(Font.Handle, Em * 64, Em * 64);
  return Font.Handle;
}

void RichShape(TFontInstance& Face, std::u32string_view Text, int32_t Start, int32_t End, bool RightToLeft,
               std::vector<TRichShapedGlyph>& Glyphs) {
  Glyphs.clear();
  if (End <= Start) return;
  thread_local hb_buffer_t* Buffer = hb_buffer_create();
  hb_buffer_clear_contents(Buffer);
  hb_buffer_add_utf32(Buffer, reinterpret_cast<const uint32_t*>(Text.data()), int(Text.size()),
                      unsigned(Start), End - Start);
  hb_buffer_set_direction(Buffer, RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(Buffer);
  hb_shape(RichHarfBuzzFont(Face), Buffer, nullptr, 0);
  unsigned Count = 0;
  const hb_glyph_info_t* Infos = hb_buffer_get_glyph_infos(Buffer, &Count);
  const hb_glyph_position_t* Positions = hb_buffer_get_glyph_positions(Buffer, &Count);
  // A synthesised bold face is drawn one pixel wider, as the graphics layer measures it.
  const int32_t Extra = Face.Key().SynthesizeBold ? 64 : 0;
  Glyphs.resize(Count);
  for (unsigned Index = 0; Index < Count; ++Index) {
    TRichShapedGlyph& Glyph = Glyphs[Index];
    Glyph.Index = Infos[Index].codepoint;
    Glyph.Cluster = int32_t(Infos[Index].cluster);
    Glyph.Advance = Positions[Index].x_advance + (Positions[Index].x_advance ? Extra : 0);
    Glyph.OffsetX = Positions[Index].x_offset;
    Glyph.OffsetY = Positions[Index].y_offset;
  }
}
