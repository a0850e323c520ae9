/*
 * Builds brush objects and registers them in the GDI object table, which hands back HBRUSH
 * handles. Each creation path fills a TBrushObject with a style and a colour. Hatch, bitmap and
 * packed-DIB brushes also get a row-major Pattern of PatternWidth × PatternHeight values: 0/1 bits
 * for monochrome patterns, colours otherwise. CreateBrushIndirect sends a LOGBRUSH to the matching
 * creator, and GetObjectInfo turns a brush back into a LOGBRUSH.
 */
#include "platform/gdi/brush.h"

#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/surface.h"

namespace {

// Hatch patterns, one byte per row, most significant bit leftmost; 1 bits are the lines.
constexpr uint8_t Hatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// The object table takes ownership of the brush, and the generic handle is converted to HBRUSH;
// every public creator in this file returns through here.
HBRUSH AddBrush(std::unique_ptr<TBrushObject> Brush) {
  return GdiHandleAs<HBRUSH>(GdiAddObject(std::move(Brush)));
}

}  // namespace

// Only Color is set; Style and the other fields keep their default-constructed values.
std::unique_ptr<TBrushObject> TBrushObject::Solid(COLORREF Color) {
  auto Brush = std::make_unique<TBrushObject>();
  Brush->Color = Color;
  return Brush;
}

std::unique_ptr<TBrushObject> TBrushObject::Null() {
  auto Brush = std::make_unique<TBrushObject>();
  Brush->Style = BS_NULL;
  return Brush;
}

std::unique_ptr<TBrushObject> TBrushObject::DCBrush() {
  auto Brush = std::make_unique<TBrushObject>();
  Brush->FollowsDCColor = true;
  return Brush;
}

// Follows the GetObject size protocol. A null Buffer asks for the size needed. A Size smaller than
// a LOGBRUSH returns 0 and writes nothing. Otherwise the LOGBRUSH is copied out and its size
// returned. lbHatch carries the hatch index, except for BS_PATTERN brushes, where it carries the
// source bitmap handle, the same field CreateBrushIndirect reads a bitmap from.
int TBrushObject::GetObjectInfo(int Size, void* Buffer) const {
  if (!Buffer) return int(sizeof(LOGBRUSH));
  if (Size < int(sizeof(LOGBRUSH))) return 0;
  LOGBRUSH Brush{Style, Color, ULONG_PTR(Hatch)};
  if (Style == BS_PATTERN) Brush.lbHatch = reinterpret_cast<ULONG_PTR>(PatternBitmap);
  std::memcpy(Buffer, &Brush, sizeof(Brush));
  return int(sizeof(LOGBRUSH));
}

TBrushObject* GdiGetBrush(HBRUSH Brush) {
  return GdiGetObjectAs<TBrushObject>(Brush, OBJ_BRUSH);
}

HBRUSH CreateSolidBrush(COLORREF Color) {
  return AddBrush(TBrushObject::Solid(Color));
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
  // With the standard HS_ values 0 to 5, this check keeps the Hatches lookup in bounds and returns
  // null before anything is allocated.
  if (Hatch < HS_HORIZONTAL || Hatch > HS_DIAGCROSS) return nullptr;
  auto Brush = std::make_unique<TBrushObject>();
  Brush->Style = BS_HATCHED;
  Brush->Color = Color;
  Brush->Hatch = Hatch;
  Brush->Monochrome = true;
  Brush->PatternWidth = Brush->PatternHeight = 8;
  // Expands the eight byte rows into 64 entries of 0 or 1, row by row: bit 7 - X of row Y becomes
  // Pattern[Y * 8 + X].
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) Brush->Pattern.push_back((Hatches[Hatch][Y] >> (7 - X)) & 1);
  return AddBrush(std::move(Brush));
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
  TBitmapObject* BitmapObject = GdiGetBitmap(Bitmap);
  if (!BitmapObject) return nullptr;
  const TPixelSurface& Surface = BitmapObject->Surface();
  auto Brush = std::make_unique<TBrushObject>();
  Brush->Style = BS_PATTERN;
  // Pattern holds a copy of the pixels read here, at creation time; the handle is also kept in
  // PatternBitmap, which GetObjectInfo reports.
  Brush->PatternBitmap = Bitmap;
  Brush->PatternWidth = Surface.Width;
  Brush->PatternHeight = Surface.Height;
  // Any 1-bit bitmap is a monochrome pattern: its bits take the DC's colours.
  Brush->Monochrome = Surface.BitCount == 1;
  Brush->Pattern.resize(size_t(Surface.Width) * size_t(Surface.Height));
  // Each row is read straight into its slot of Pattern. For colour bitmaps the raw surface values
  // are then turned into colours in place, while 1-bit rows keep their raw 0/1 values.
  for (int Y = 0; Y < Surface.Height; ++Y) {
    uint32_t* Row = Brush->Pattern.data() + size_t(Y) * size_t(Surface.Width);
    gdi::ReadRow(Surface, 0, Y, Surface.Width, Row);
    if (!Brush->Monochrome) gdi::ValuesToColors(Surface, Row, Surface.Width, 0x000000, 0xFFFFFF);
  }
  return AddBrush(std::move(Brush));
}

HBRUSH CreateDIBPatternBrushPt(const void* PackedDib, UINT Usage) {
  if (!PackedDib) return nullptr;
  const auto* Info = static_cast<const BITMAPINFO*>(PackedDib);
  gdi::TDibFormat Format;
  if (!Format.Parse(Info, Usage, nullptr)) return nullptr;
  // Colour table size. BI_BITFIELDS takes 12 bytes for its three masks. Up to 8 bits per pixel,
  // the table has biClrUsed entries, or 2^BitCount when biClrUsed is 0, at 2 bytes each for
  // DIB_PAL_COLORS indices or 4 for RGBQUADs. Above 8 bits there is none. E.g. a 4-bit DIB with
  // biClrUsed 0 and DIB_RGB_COLORS has 16 × 4 = 64 bytes.
  size_t TableBytes = Info->bmiHeader.biCompression == BI_BITFIELDS ? 12
                      : Format.BitCount <= 8 ? (Info->bmiHeader.biClrUsed ? Info->bmiHeader.biClrUsed
                                                                          : (1u << Format.BitCount)) *
                                                   (Usage == DIB_PAL_COLORS ? 2 : 4)
                                             : 0;
  // The bits follow the header (biSize bytes) and the colour table back to back.
  const uint8_t* Bits = reinterpret_cast<const uint8_t*>(Info) + Info->bmiHeader.biSize + TableBytes;
  TPixelSurface Source = Format.Wrap(Bits, Format.Height);
  auto Brush = std::make_unique<TBrushObject>();
  Brush->Style = BS_DIBPATTERNPT;
  Brush->PatternWidth = Format.Width;
  Brush->PatternHeight = Format.Height;
  Brush->Pattern.resize(size_t(Format.Width) * size_t(Format.Height));
  for (int Y = 0; Y < Format.Height; ++Y) {
    // DIBs are stored bottom-up unless TopDown, so pattern row Y reads source row Height - 1 - Y;
    // with Height 8, pattern row 0 comes from source row 7.
    int SourceRow = Format.TopDown ? Y : Format.Height - 1 - Y;
    Format.ReadColors(Source, SourceRow, Format.Width,
                      Brush->Pattern.data() + size_t(Y) * size_t(Format.Width));
  }
  return AddBrush(std::move(Brush));
}

// lbHatch serves as a hatch index, a bitmap handle or a packed-DIB pointer depending on lbStyle,
// and for BS_DIBPATTERNPT lbColor carries the DIB usage. BS_PATTERN8X8 is treated like BS_PATTERN,
// and a null LogBrush or an unknown style gives null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* LogBrush) {
  if (!LogBrush) return nullptr;
  switch (LogBrush->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(LogBrush->lbColor);
    case BS_NULL:
      return AddBrush(TBrushObject::Null());
    case BS_HATCHED:
      return CreateHatchBrush(int(LogBrush->lbHatch), LogBrush->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(LogBrush->lbHatch));
    case BS_DIBPATTERNPT:
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(LogBrush->lbHatch),
                                     UINT(LogBrush->lbColor));
    default:
      return nullptr;
  }
}
