/*
 * A palette is a vector of PALETTEENTRY kept in the GDI object table and reached through its
 * handle. The halftone set is built from the 20 static colours, a 6x6x6 cube and 20 greys; it also
 * stands in for the system palette when the screen has 8 bits per pixel or fewer. Realizing maps
 * nothing, and GetNearestColor changes a colour only when the DC's surface is indexed.
 */
#include "platform/gdi/palette.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"

namespace {

// The static colours of a palette display: 10 at the start of the system palette, 10 at its end.
constexpr PALETTEENTRY StaticColors[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

}  // namespace

std::unique_ptr<TPaletteObject> TPaletteObject::DefaultPalette() {
  auto Palette = std::make_unique<TPaletteObject>();
  Palette->Entries.assign(StaticColors, StaticColors + 20);
  return Palette;
}

int TPaletteObject::GetObjectInfo(int Size, void* Buffer) const {
  // With no buffer the size of the answer, one WORD, is returned; with a buffer too small, 0;
  // otherwise the entry count is stored as a WORD.
  if (!Buffer) return int(sizeof(WORD));
  if (Size < int(sizeof(WORD))) return 0;
  WORD Count = WORD(Entries.size());
  std::memcpy(Buffer, &Count, sizeof(Count));
  return int(sizeof(WORD));
}

UINT TPaletteObject::NearestIndex(COLORREF Color) const {
  std::vector<uint32_t> Table;
  Table.reserve(Entries.size());
  for (const PALETTEENTRY& E : Entries)
    Table.push_back((uint32_t(E.peRed) << 16) | (uint32_t(E.peGreen) << 8) | E.peBlue);
  if (Table.empty()) return CLR_INVALID;
  return GdiNearestIndex(Table.data(), int(Table.size()), Color);
}

std::vector<PALETTEENTRY> GdiHalftoneEntries() {
  std::vector<PALETTEENTRY> Entries(StaticColors, StaticColors + 10);
  static const BYTE Levels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
  // Red varies fastest, then green, then blue, so (R, G, B) lands at index 10 + R + 6G + 36B: the
  // cube fills 10..225, the greys 226..245 and the last static colours 246..255, 256 in all.
  for (int B = 0; B < 6; ++B)
    for (int G = 0; G < 6; ++G)
      for (int R = 0; R < 6; ++R) Entries.push_back({Levels[R], Levels[G], Levels[B], 0});
  // 20 greys fill the gap up to the last ten static colours.
  for (int I = 1; I <= 20; ++I) {
    // Steps of 255/21 that skip black and white: I = 1 gives 12 and I = 20 gives 242.
    BYTE Level = BYTE(I * 255 / 21);
    Entries.push_back({Level, Level, Level, 0});
  }
  Entries.insert(Entries.end(), StaticColors + 10, StaticColors + 20);
  return Entries;
}

TPaletteObject* GdiGetPalette(HPALETTE Palette) {
  return GdiGetObjectAs<TPaletteObject>(Palette, OBJ_PAL);
}

HPALETTE CreatePalette(const LOGPALETTE* LogPalette) {
  // Only a version of 0x300 is accepted; palNumEntries entries are copied as they stand.
  if (!LogPalette || LogPalette->palVersion != 0x300) return nullptr;
  auto Palette = std::make_unique<TPaletteObject>();
  Palette->Entries.assign(LogPalette->palPalEntry, LogPalette->palPalEntry + LogPalette->palNumEntries);
  return GdiHandleAs<HPALETTE>(GdiAddObject(std::move(Palette)));
}

HPALETTE CreateHalftonePalette(HDC DC) {
  auto Palette = std::make_unique<TPaletteObject>();
  Palette->Entries = GdiHalftoneEntries();
  return GdiHandleAs<HPALETTE>(GdiAddObject(std::move(Palette)));
}

HPALETTE SelectPalette(HDC DC, HPALETTE Palette, BOOL ForceBackground) {
  TDC* Context = GdiGetDC(DC);
  TPaletteObject* PaletteObject = GdiGetPalette(Palette);
  if (!Context || !PaletteObject) return nullptr;
  return GdiHandleAs<HPALETTE>(Context->Select(PaletteObject));
}

UINT RealizePalette(HDC DC) {
  // A true-colour display maps nothing.
  return GdiGetDC(DC) ? 0 : GDI_ERROR;
}

UINT GetPaletteEntries(HPALETTE Palette, UINT Start, UINT Count, LPPALETTEENTRY Entries) {
  TPaletteObject* PaletteObject = GdiGetPalette(Palette);
  if (!PaletteObject) return 0;
  UINT Size = UINT(PaletteObject->Entries.size());
  if (!Entries) return Size;
  if (Start >= Size) return 0;
  // The count is clamped to the palette's end: with 20 entries, Start 15 and Count 10 copy 5.
  UINT Copied = std::min(Count, Size - Start);
  std::copy_n(PaletteObject->Entries.begin() + Start, Copied, Entries);
  return Copied;
}

UINT SetPaletteEntries(HPALETTE Palette, UINT Start, UINT Count, const PALETTEENTRY* Entries) {
  TPaletteObject* PaletteObject = GdiGetPalette(Palette);
  if (!PaletteObject || !Entries) return 0;
  UINT Size = UINT(PaletteObject->Entries.size());
  // Entries are only overwritten, never appended; a range past the end is cut as in
  // GetPaletteEntries.
  if (Start >= Size) return 0;
  UINT Copied = std::min(Count, Size - Start);
  std::copy_n(Entries, Copied, PaletteObject->Entries.begin() + Start);
  return Copied;
}

UINT GetNearestPaletteIndex(HPALETTE Palette, COLORREF Color) {
  TPaletteObject* PaletteObject = GdiGetPalette(Palette);
  return PaletteObject ? PaletteObject->NearestIndex(Color) : CLR_INVALID;
}

UINT GetSystemPaletteEntries(HDC DC, UINT Start, UINT Count, LPPALETTEENTRY Entries) {
  // Only palette displays have a system palette.
  if (GdiScreenBitsPerPixel() > 8) return 0;
  // The halftone set is built afresh on each call; a null buffer asks for its size, 256.
  std::vector<PALETTEENTRY> Halftone = GdiHalftoneEntries();
  if (!Entries) return UINT(Halftone.size());
  if (Start >= Halftone.size()) return 0;
  UINT Copied = std::min<UINT>(Count, UINT(Halftone.size()) - Start);
  std::copy_n(Halftone.begin() + Start, Copied, Entries);
  return Copied;
}

COLORREF GetNearestColor(HDC DC, COLORREF Color) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return CLR_INVALID;
  COLORREF Resolved = Context->ResolveColor(Color);
  const TPixelSurface& Surface = Context->Surface();
  // On an invalid or non-indexed surface the colour comes back as the DC resolves it; on an
  // indexed one it goes through the surface's value and back, becoming what that surface can hold.
  if (!Surface.IsValid() || !gdi::IsIndexed(Surface)) return Resolved;
  return gdi::RgbToColorRef([&] {
    uint32_t Value = gdi::ColorToValue(Surface, gdi::ColorRefToRgb(Resolved));
    gdi::ValuesToColors(Surface, &Value, 1, 0x000000, 0xFFFFFF);
    return Value;
  }());
}
