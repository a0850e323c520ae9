/*
 * Turns a BITMAPINFO header into a TDibFormat (size, scan-line order, padded row size, colour
 * table and channel masks), then uses it to view caller-owned DIB bits as TPixelSurface bands and
 * to read rows as 0x00RRGGBB colours. Parse must succeed before Wrap, WrapPicture or ReadColors,
 * which read only the fields it fills. Surfaces handed out point into the format's Colors vector,
 * so they stay usable only while that format lives and is not parsed again.
 */
#include "platform/gdi/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"

namespace gdi {

size_t DibRowBytes(int Width, int BitCount) {
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  return ((size_t(Width) * size_t(BitCount) + 31) / 32) * 4;
}

std::vector<uint32_t> StandardColorTable(int BitCount) {
  if (BitCount == 1) return {0x000000, 0xFFFFFF};
  if (BitCount == 4)
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
            0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // Any depth other than 1 or 4 gets the halftone palette as 0x00RRGGBB, cut or padded with black
  // to exactly 256 entries.
  std::vector<uint32_t> Table;
  for (const PALETTEENTRY& E : GdiHalftoneEntries())
    Table.push_back((uint32_t(E.peRed) << 16) | (uint32_t(E.peGreen) << 8) | E.peBlue);
  Table.resize(256, 0);
  return Table;
}

bool TDibFormat::Parse(const BITMAPINFO* Info, UINT Usage, HDC DC) {
  const BITMAPINFOHEADER& Header = Info->bmiHeader;
  // Larger headers are accepted; the colour table is read from biSize bytes past the start, so
  // extra header fields are skipped.
  if (Header.biSize < sizeof(BITMAPINFOHEADER)) return false;
  if (Header.biWidth <= 0 || Header.biHeight == 0) return false;
  if (Header.biWidth > 65536 || Header.biHeight > 65536 || Header.biHeight < -65536) return false;
  BitCount = Header.biBitCount;
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
    return false;
  Compression = Header.biCompression;
  if (Compression != BI_RGB && Compression != BI_BITFIELDS) return false;
  if (Compression == BI_BITFIELDS && BitCount != 16 && BitCount != 32) return false;
  Width = Header.biWidth;
  Height = std::abs(Header.biHeight);
  TopDown = Header.biHeight < 0;
  RowBytes = DibRowBytes(Width, BitCount);
  const uint8_t* TableStart = reinterpret_cast<const uint8_t*>(Info) + Header.biSize;
  Colors.clear();
  if (BitCount <= 8) {
    size_t Count = Header.biClrUsed ? Header.biClrUsed : (size_t(1) << BitCount);
    if (Count > (size_t(1) << BitCount)) Count = size_t(1) << BitCount;
    // Here the table holds 16-bit indices into the DC's selected palette, or into the default
    // palette when the DC or its palette is missing; Fallback holds a copy so Entries refers to an
    // object that outlives the loop, and an index past the palette's end gives black.
    if (Usage == DIB_PAL_COLORS) {
      TDC* Context = GdiGetDC(DC);
      TPaletteObject* Palette = Context ? GdiGetPalette(Context->State().Palette) : nullptr;
      std::vector<PALETTEENTRY> Fallback;
      if (!Palette) Fallback = TPaletteObject::DefaultPalette()->Entries;
      const std::vector<PALETTEENTRY>& Entries = Palette ? Palette->Entries : Fallback;
      for (size_t I = 0; I < Count; ++I) {
        WORD Index;
        std::memcpy(&Index, TableStart + I * 2, 2);
        PALETTEENTRY E = Index < Entries.size() ? Entries[Index] : PALETTEENTRY{0, 0, 0, 0};
        Colors.push_back((uint32_t(E.peRed) << 16) | (uint32_t(E.peGreen) << 8) | E.peBlue);
      }
    } else {
      for (size_t I = 0; I < Count; ++I) {
        RGBQUAD Q;
        std::memcpy(&Q, TableStart + I * 4, 4);
        Colors.push_back((uint32_t(Q.rgbRed) << 16) | (uint32_t(Q.rgbGreen) << 8) | Q.rgbBlue);
      }
    }
    // Padding to 2^BitCount entries lets any pixel index read a defined entry, black beyond the
    // given table.
    Colors.resize(size_t(1) << BitCount, 0);
  }
  if (Compression == BI_BITFIELDS) {
    // BI_BITFIELDS puts three DWORD masks where the colour table would start; plain 16- and 32-bit
    // data get the fixed 5-5-5 and 8-8-8 layouts that the Standard tests recognise.
    std::memcpy(Masks, TableStart, sizeof(Masks));
  } else if (BitCount == 16) {
    Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
  } else if (BitCount == 32) {
    Masks[0] = 0xFF0000, Masks[1] = 0x00FF00, Masks[2] = 0x0000FF;
  }
  return true;
}

TPixelSurface TDibFormat::Wrap(const void* Bits, int Lines) const {
  TPixelSurface Surface;
  Surface.Width = Width;
  Surface.Height = Lines;
  Surface.BitCount = BitCount;
  // Row 0 is the first scan line in memory whatever the DIB's order; Lines may be fewer than
  // Height for a band.
  Surface.Top = const_cast<uint8_t*>(static_cast<const uint8_t*>(Bits));
  Surface.Stride = ptrdiff_t(RowBytes);
  Surface.ColorTable = Colors.empty() ? nullptr : Colors.data();
  Surface.ColorCount = int(Colors.size());
  return Surface;
}

TPixelSurface TDibFormat::WrapPicture(const void* Bits, int StartScan, int Lines,
                                      std::vector<uint8_t>& Scratch, int& PictureTop) const {
  TPixelSurface Band = Wrap(Bits, Lines);
  bool Standard = BitCount <= 8 || BitCount == 24 ||
                  (BitCount == 16 && Masks[0] == 0x7C00 && Masks[1] == 0x03E0 && Masks[2] == 0x001F) ||
                  (BitCount == 32 && Masks[0] == 0xFF0000 && Masks[1] == 0x00FF00 && Masks[2] == 0x0000FF);
  if (!Standard) {
    // Re-encode as plain 32-bit rows, keeping scan-line order.
    Scratch.assign(size_t(Width) * 4 * size_t(Lines), 0);
    TPixelSurface Converted = Band;
    Converted.BitCount = 32;
    Converted.Top = Scratch.data();
    Converted.Stride = ptrdiff_t(Width) * 4;
    Converted.ColorTable = nullptr;
    Converted.ColorCount = 0;
    for (int Row = 0; Row < Lines; ++Row)
      ReadColors(Band, Row, Width, reinterpret_cast<uint32_t*>(Converted.Row(Row)));
    Band = Converted;
  }
  if (TopDown) {
    PictureTop = StartScan;
  } else {
    // Scan lines run upwards: the last one given is the band's top row.
    Band.Top = Band.Top + (Lines - 1) * Band.Stride;
    Band.Stride = -Band.Stride;
    PictureTop = Height - StartScan - Lines;
  }
  return Band;
}

namespace {

// Scales a masked channel to 8 bits.
uint32_t Channel(uint32_t Value, DWORD Mask) {
  if (!Mask) return 0;
  // Finds the mask's lowest set bit and the run of ones above it; runs of 8 or more keep their top
  // 8 bits.
  int Shift = 0;
  while (!((Mask >> Shift) & 1)) ++Shift;
  uint32_t Bits = Mask >> Shift;
  int Width = 0;
  while ((Bits >> Width) & 1) ++Width;
  uint32_t V = (Value & Mask) >> Shift;
  if (Width >= 8) return V >> (Width - 8);
  // Replicate the high bits into the low ones (31 -> 255).
  uint32_t Result = 0;
  int Filled = 0;
  // For a 5-bit run, 16 becomes 528 after two passes, and 528 >> 2 gives 132.
  while (Filled < 8) {
    Result = (Result << Width) | V;
    Filled += Width;
  }
  return Result >> (Filled - 8);
}

}  // namespace

void TDibFormat::ReadColors(const TPixelSurface& Source, int Row, int Count, uint32_t* Values) const {
  bool Standard = BitCount <= 8 || BitCount == 24 ||
                  (BitCount == 16 && Masks[0] == 0x7C00 && Masks[1] == 0x03E0 && Masks[2] == 0x001F) ||
                  (BitCount == 32 && Masks[0] == 0xFF0000 && Masks[1] == 0x00FF00 && Masks[2] == 0x0000FF);
  if (Standard) {
    ReadRow(Source, 0, Row, Count, Values);
    ValuesToColors(Source, Values, Count, 0, 0xFFFFFF);
    // The 32-bit mask clears the top byte of each value read.
    if (BitCount == 32)
      for (int I = 0; I < Count; ++I) Values[I] &= 0x00FFFFFF;
    return;
  }
  const uint8_t* Bytes = Source.Row(Row);
  for (int I = 0; I < Count; ++I) {
    uint32_t Raw;
    // 16-bit pixels are read little-endian byte by byte, 32-bit ones with memcpy, and each channel
    // is scaled to 8 bits.
    if (BitCount == 16)
      Raw = uint32_t(Bytes[I * 2]) | (uint32_t(Bytes[I * 2 + 1]) << 8);
    else
      std::memcpy(&Raw, Bytes + size_t(I) * 4, 4);
    Values[I] = (Channel(Raw, Masks[0]) << 16) | (Channel(Raw, Masks[1]) << 8) | Channel(Raw, Masks[2]);
  }
}

}  // namespace gdi
