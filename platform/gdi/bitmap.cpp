/*
 * Implements bitmap objects and the bitmap calls over one pixel block per bitmap. Allocate sizes
 * and zeroes the block, PlaceRows points the shared TPixelSurface at the top picture row with a
 * signed stride, and the colour table is hung on the same surface; the Create functions pick a
 * depth, allocate, and register the object as a handle. GetDIBits and SetDIBits convert one row at
 * a time through a scratch row of 32-bit values (ReadRow, ValuesToColors, ColorToValue, WriteRow),
 * while StretchDIBits and SetDIBitsToDevice wrap caller memory as a surface and hand it to
 * Transfer. The surface holds raw pointers into FStore and FColorTable, so replacing either must
 * repoint the surface, and a DC holding the bitmap must then RefreshSurface.
 */
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi/blt.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"

using namespace gdi;

namespace {

// Colour table of a monochrome device bitmap as 0x00RRGGBB: index 0 black, index 1 white.
constexpr uint32_t BlackWhite[2] = {0x000000, 0xFFFFFF};
// Width and height limits: big enough for any picture the program handles, small enough that
// row arithmetic stays inside 32 bits.
constexpr int MaxDimension = 65536;
// Checked before allocating, so resize is never asked for more than 2 GiB; a 65536-wide 32-bit
// picture has 262144-byte rows, so about 8192 rows is the most it can have.
constexpr size_t MaxImageBytes = size_t(1) << 31;

}  // namespace

TBitmapObject::~TBitmapObject() = default;

// Every check that can fail runs before any member changes, so a false answer leaves the bitmap as
// it was.
bool TBitmapObject::Allocate(int Width, int Height, int BitCount, bool DibSection, bool BottomUp) {
  if (Width <= 0 || Height <= 0 || Width > MaxDimension || Height > MaxDimension) return false;
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
    return false;
  size_t RowBits = size_t(Width) * size_t(BitCount);
  // DIB sections pad rows to 32 bits, device bitmaps to 16. Width 10 at 1 bit gives 4 bytes as a
  // section and 2 otherwise; width 3 at 24 bits gives 12 and 10.
  size_t RowBytes = DibSection ? ((RowBits + 31) / 32) * 4 : ((RowBits + 15) / 16) * 2;
  // 32-bit rows are always 4-byte multiples; the fill code relies on that.
  if (RowBytes * size_t(Height) > MaxImageBytes) return false;
  // Built in a local vector and swapped in only on success, so a failed allocation keeps the old
  // pixels; resize zero-fills the new bytes.
  std::vector<uint8_t> Store;
  try {
    Store.resize(RowBytes * size_t(Height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  FStore.swap(Store);
  FRowBytes = int(RowBytes);
  FDibSection = DibSection;
  FBottomUp = BottomUp;
  // Starts from a blank surface so fields from an earlier allocation (colour table, UsesDCColors)
  // do not carry over.
  FSurface = TPixelSurface{};
  FSurface.Width = Width;
  FSurface.Height = Height;
  FSurface.BitCount = BitCount;
  PlaceRows();
  // A monochrome device bitmap draws with the DC's colours, and the black/white table only gives
  // its pixels a meaning when read. Other depths of 8 bits or fewer get 2^BitCount black entries
  // until SetColorTable, with white at index 1 for a 1-bit section; deeper pixels need no table.
  if (BitCount == 1 && !DibSection) {
    FColorTable.assign(BlackWhite, BlackWhite + 2);
    FSurface.UsesDCColors = true;
  } else if (BitCount <= 8) {
    FColorTable.assign(size_t(1) << BitCount, 0);
    if (BitCount == 1) FColorTable[1] = 0xFFFFFF;
  } else {
    FColorTable.clear();
  }
  FSurface.ColorTable = FColorTable.empty() ? nullptr : FColorTable.data();
  FSurface.ColorCount = int(FColorTable.size());
  return true;
}

// Top is the first picture row. For bottom-up storage that is the last row in memory and Stride is
// negative, so stepping by Stride moves down the picture: with Height 3 and 8-byte rows, Top is
// Bits+16 and the bottom row is at Bits. This has to run again whenever FStore moves.
void TBitmapObject::PlaceRows() {
  const size_t RowBytes = size_t(FRowBytes);
  uint8_t* const Bits = FStore.data();
  FSurface.Top = FBottomUp ? Bits + RowBytes * size_t(FSurface.Height - 1) : Bits;
  FSurface.Stride = FBottomUp ? -ptrdiff_t(RowBytes) : ptrdiff_t(RowBytes);
}

// Store may be larger than the image, but the size, depth and row order do not change, so its rows
// must already be laid out like this section's. After the swap Store holds the former pixels.
bool TBitmapObject::ExchangeBits(std::vector<uint8_t>& Store) {
  if (!FDibSection || Store.size() < ImageSize()) return false;
  FStore.swap(Store);
  PlaceRows();
  return true;
}

// The table is copied, and the surface is repointed because the old data pointer dies with the
// assignment. ColorCount follows the given size, which need not be 2^BitCount.
void TBitmapObject::SetColorTable(const std::vector<uint32_t>& Colors) {
  FColorTable = Colors;
  FSurface.ColorTable = FColorTable.empty() ? nullptr : FColorTable.data();
  FSurface.ColorCount = int(FColorTable.size());
}

// Answers a BITMAP for device bitmaps, and for sections when Size cannot hold a DIBSECTION. With
// Buffer null on that path it answers the size wanted; a Size too small for a BITMAP answers 0.
// bmBits is given only for sections.
int TBitmapObject::GetObjectInfo(int Size, void* Buffer) const {
  BITMAP Bitmap{};
  Bitmap.bmType = 0;
  Bitmap.bmWidth = FSurface.Width;
  Bitmap.bmHeight = FSurface.Height;
  Bitmap.bmWidthBytes = FRowBytes;
  Bitmap.bmPlanes = 1;
  Bitmap.bmBitsPixel = WORD(FSurface.BitCount);
  Bitmap.bmBits = FDibSection ? Bits() : nullptr;
  if (!FDibSection || Size < int(sizeof(DIBSECTION))) {
    if (!Buffer) return FDibSection ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
    if (Size < int(sizeof(BITMAP))) return 0;
    std::memcpy(Buffer, &Bitmap, sizeof(Bitmap));
    return int(sizeof(BITMAP));
  }
  DIBSECTION Section{};
  Section.dsBm = Bitmap;
  // The header given at creation is kept, but biSize and biSizeImage are set to what this object
  // actually holds; dshSection and dsOffset stay zero.
  Section.dsBmih = DibHeader;
  Section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  Section.dsBmih.biSizeImage = DWORD(ImageSize());
  std::memcpy(Section.dsBitfields, BitFields, sizeof(BitFields));
  std::memcpy(Buffer, &Section, sizeof(Section));
  return int(sizeof(DIBSECTION));
}

TBitmapObject* GdiGetBitmap(HBITMAP Bitmap) {
  return GdiGetObjectAs<TBitmapObject>(Bitmap, OBJ_BITMAP);
}

bool ExchangeDIBSectionBits(HBITMAP Bitmap, std::vector<uint8_t>& Bits) {
  TBitmapObject* Object = GdiGetBitmap(Bitmap);
  if (!Object || !Object->ExchangeBits(Bits)) return false;
  // A DC keeps its own view of the rows it draws on.
  if (TDC* Context = GdiGetDC(Object->SelectedInto)) Context->RefreshSurface();
  return true;
}

// The local static is created once, on the first call. Allocate cannot fail for 1x1, and the
// object is registered as a stock object shared by every memory DC.
HBITMAP GdiDefaultBitmap() {
  static HBITMAP Bitmap = [] {
    auto Object = std::make_unique<TBitmapObject>();
    Object->Allocate(1, 1, 1, false, false);
    return GdiHandleAs<HBITMAP>(GdiAddStockObject(std::move(Object)));
  }();
  return Bitmap;
}

// ReadRow gives the stored value and ValuesToColors turns it into 0x00RRGGBB, with black and white
// standing for 0 and 1 of a DC-coloured monochrome surface.
uint32_t GdiReadPixel(const TPixelSurface& Surface, int X, int Y) {
  uint32_t Value;
  ReadRow(Surface, X, Y, 1, &Value);
  ValuesToColors(Surface, &Value, 1, 0x000000, 0xFFFFFF);
  return Value;
}

// The value is stored as given, with no colour matching.
void GdiWritePixel(const TPixelSurface& Surface, int X, int Y, uint32_t Pixel) {
  WriteRow(Surface, X, Y, 1, &Pixel);
}

// ---------------------------------------------------------------------------------------------

static HBITMAP AddBitmap(std::unique_ptr<TBitmapObject> Bitmap) {
  return GdiHandleAs<HBITMAP>(GdiAddObject(std::move(Bitmap)));
}

// A zero size answers the shared default bitmap rather than a new object.
HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitCount, const void* Bits) {
  if (Width < 0 || Height < 0) return nullptr;
  if (Width == 0 || Height == 0) return GdiDefaultBitmap();
  int BitsPerPixel = int(Planes * BitCount);
  // Either Planes or BitCount must be 1, so 4 planes of 1 bit are accepted as 4 bits per pixel.
  if (Planes != 1 && BitCount != 1) return nullptr;
  // Depths round up to the next supported one: 2 or 3 become 4, 12 becomes 16, 30 becomes 32. A 0
  // stays 0 and Allocate rejects it.
  if (BitsPerPixel > 1 && BitsPerPixel <= 4)
    BitsPerPixel = 4;
  else if (BitsPerPixel > 4 && BitsPerPixel <= 8)
    BitsPerPixel = 8;
  else if (BitsPerPixel > 8 && BitsPerPixel <= 16)
    BitsPerPixel = 16;
  else if (BitsPerPixel > 16 && BitsPerPixel <= 24)
    BitsPerPixel = 24;
  else if (BitsPerPixel > 24)
    BitsPerPixel = 32;
  auto Bitmap = std::make_unique<TBitmapObject>();
  if (!Bitmap->Allocate(Width, Height, BitsPerPixel, false, false)) return nullptr;
  if (BitsPerPixel == 8) {
    // An 8-bit device bitmap uses the default palette's colours for its first 20 indexes.
    auto Palette = TPaletteObject::DefaultPalette();
    std::vector<uint32_t> Table(256, 0);
    for (size_t I = 0; I < Palette->Entries.size() && I < 256; ++I) {
      const PALETTEENTRY& E = Palette->Entries[I];
      // PALETTEENTRY to 0x00RRGGBB; entries past the palette's size stay black.
      Table[I] = (uint32_t(E.peRed) << 16) | (uint32_t(E.peGreen) << 8) | E.peBlue;
    }
    Bitmap->SetColorTable(Table);
  }
  // The caller's data is taken as the whole image in this bitmap's 16-bit-padded top-down layout,
  // ImageSize bytes of it.
  if (Bits) std::memcpy(Bitmap->Bits(), Bits, Bitmap->ImageSize());
  return AddBitmap(std::move(Bitmap));
}

HBITMAP CreateBitmapIndirect(const BITMAP* Bitmap) {
  if (!Bitmap) return nullptr;
  return CreateBitmap(Bitmap->bmWidth, Bitmap->bmHeight, Bitmap->bmPlanes, Bitmap->bmBitsPixel,
                      Bitmap->bmBits);
}

// The bit depth of bitmaps compatible with a DC: the depth of the bitmap selected into a memory
// DC (so a fresh memory DC, holding its 1x1 monochrome bitmap, makes monochrome bitmaps), the
// screen depth otherwise.
static int CompatibleBitCount(HDC DC) {
  // Any screen depth other than 1, 16 or 24 gives 32, an 8-bit screen included.
  TDC* Context = GdiGetDC(DC);
  if (Context && Context->Kind() == OBJ_MEMDC && Context->Surface().IsValid())
    return Context->Surface().BitCount;
  int Screen = GdiScreenBitsPerPixel();
  if (Screen == 1) return 1;
  if (Screen == 16 || Screen == 24) return Screen;
  return 32;
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height) {
  if (!GdiGetDC(DC) || Width < 0 || Height < 0) return nullptr;
  if (Width == 0 || Height == 0) return GdiDefaultBitmap();
  auto Bitmap = std::make_unique<TBitmapObject>();
  if (!Bitmap->Allocate(Width, Height, CompatibleBitCount(DC), false, false)) return nullptr;
  return AddBitmap(std::move(Bitmap));
}

HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, UINT Usage, void** Bits, HANDLE Section,
                         DWORD Offset) {
  // Cleared first, so every failure leaves the caller's pointer null.
  if (Bits) *Bits = nullptr;
  TDibFormat Format;
  if (!Info || !Format.Parse(Info, Usage, DC)) return nullptr;
  // Only uncompressed and bit-field pictures are accepted; RLE headers fail here.
  if (Info->bmiHeader.biCompression != BI_RGB && Info->bmiHeader.biCompression != BI_BITFIELDS)
    return nullptr;
  auto Bitmap = std::make_unique<TBitmapObject>();
  // A positive header height (not TopDown) gives bottom-up storage, as the DIB layout is.
  if (!Bitmap->Allocate(Format.Width, Format.Height, Format.BitCount, true, !Format.TopDown)) return nullptr;
  if (Format.BitCount <= 8) Bitmap->SetColorTable(Format.Colors);
  Bitmap->DibHeader = Info->bmiHeader;
  if (Info->bmiHeader.biCompression == BI_BITFIELDS)
    std::memcpy(Bitmap->BitFields, Format.Masks, sizeof(Bitmap->BitFields));
  if (Bits) *Bits = Bitmap->Bits();
  return AddBitmap(std::move(Bitmap));
}

HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits,
                       const BITMAPINFO* Info, UINT Usage) {
  if (!Header) return nullptr;
  int Width = Header->biWidth, Height = std::abs(Header->biHeight);
  if (Width <= 0 || Height <= 0) return GdiDefaultBitmap();
  auto Bitmap = std::make_unique<TBitmapObject>();
  // Without a DC the bitmap is monochrome; with one it takes the DC's compatible depth, never the
  // header's.
  int BitCount = DC ? CompatibleBitCount(DC) : 1;
  if (!Bitmap->Allocate(Width, Height, BitCount, false, false)) return nullptr;
  HBITMAP Handle = AddBitmap(std::move(Bitmap));
  // Filled through SetDIBits only after registration, since that call needs a handle. Its result
  // is ignored, so a failed fill leaves the bitmap zeroed but still answered.
  if ((Init & CBM_INIT) && Bits && Info) SetDIBits(DC, Handle, 0, UINT(Height), Bits, Info, Usage);
  return Handle;
}

int GetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, void* Bits, BITMAPINFO* Info, UINT Usage) {
  TBitmapObject* BitmapObject = GdiGetBitmap(Bitmap);
  if (!BitmapObject || !Info || Info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const TPixelSurface& Surface = BitmapObject->Surface();
  BITMAPINFOHEADER& Header = Info->bmiHeader;
  // A null Bits with biBitCount 0 asks for the bitmap's own format. A top-down section reports a
  // negative height, and biSizeImage uses 32-bit DIB row padding, not the bitmap's own.
  if (!Bits && Header.biBitCount == 0) {
    // Describe the bitmap itself.
    Header.biWidth = Surface.Width;
    Header.biHeight =
        BitmapObject->IsDibSection() && !BitmapObject->IsBottomUp() ? -Surface.Height : Surface.Height;
    Header.biPlanes = 1;
    Header.biBitCount = WORD(Surface.BitCount);
    Header.biCompression = BI_RGB;
    Header.biSizeImage = DWORD(DibRowBytes(Surface.Width, Surface.BitCount) * Surface.Height);
    Header.biXPelsPerMeter = Header.biYPelsPerMeter = 0;
    Header.biClrUsed = Header.biClrImportant = 0;
    return Surface.Height;
  }
  int BitCount = Header.biBitCount;
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
    return 0;
  if (Header.biCompression != BI_RGB && Header.biCompression != BI_BITFIELDS) return 0;
  int Width = Header.biWidth;
  int Height = std::abs(Header.biHeight);
  bool TopDown = Header.biHeight < 0;
  if (Width <= 0) return 0;
  // A zero height in the request means the bitmap's own height.
  if (Height == 0) Height = Surface.Height;
  // The colour table GetDIBits reports: the bitmap's own when the depth matches, otherwise a
  // standard one (black and white; a halftone-style cube for 4 and 8 bits).
  std::vector<uint32_t> Table;
  if (BitCount <= 8) {
    // The bitmap's table is reported only when the depths match and the pixels do not use DC
    // colours, so a monochrome device bitmap reports the standard black and white.
    if (Surface.BitCount == BitCount && !Surface.UsesDCColors && Surface.ColorTable)
      Table.assign(Surface.ColorTable, Surface.ColorTable + Surface.ColorCount);
    else
      Table = StandardColorTable(BitCount);
    // Cut or padded with black to 2^BitCount entries: exactly what the loops below write into
    // bmiColors.
    Table.resize(size_t(1) << BitCount, 0);
    // RGB usage writes RGBQUADs (blue, green, red); any other usage writes palette indexes 0, 1,
    // 2... as WORDs.
    if (Usage == DIB_RGB_COLORS) {
      for (size_t I = 0; I < Table.size(); ++I) {
        RGBQUAD Q{BYTE(Table[I]), BYTE(Table[I] >> 8), BYTE(Table[I] >> 16), 0};
        std::memcpy(&Info->bmiColors[I], &Q, sizeof(Q));
      }
    } else {
      auto* Indexes = reinterpret_cast<WORD*>(Info->bmiColors);
      for (size_t I = 0; I < Table.size(); ++I) Indexes[I] = WORD(I);
    }
  }
  // The masks go where the colour table would be: 5-5-5 for 16 bits, 8-8-8 otherwise.
  if (Header.biCompression == BI_BITFIELDS) {
    DWORD Masks[3];
    if (BitCount == 16) {
      Masks[0] = 0x7C00, Masks[1] = 0x03E0, Masks[2] = 0x001F;
    } else {
      Masks[0] = 0xFF0000, Masks[1] = 0x00FF00, Masks[2] = 0x0000FF;
    }
    std::memcpy(Info->bmiColors, Masks, sizeof(Masks));
  }
  size_t RowBytes = DibRowBytes(Width, BitCount);
  Header.biSizeImage = DWORD(RowBytes * size_t(std::abs(Header.biHeight ? Header.biHeight : Height)));
  if (!Bits) return Surface.Height;

  // Scan lines are counted from the bottom of the picture for bottom-up requests.
  int First = int(std::min<UINT>(StartScan, UINT(Surface.Height)));
  int Last = int(std::min<uint64_t>(uint64_t(StartScan) + Lines, uint64_t(Surface.Height)));
  if (Last <= First) return 0;
  // Destination columns beyond the bitmap's width are left as the caller had them.
  int CopyWidth = std::min(Width, Surface.Width);
  TPixelSurface Target;
  Target.Width = Width;
  Target.Height = Last - First;
  Target.BitCount = BitCount;
  Target.ColorTable = Table.empty() ? nullptr : Table.data();
  Target.ColorCount = int(Table.size());
  uint32_t* Values = ScratchRow(0, size_t(std::max(Width, Surface.Width)));
  for (int Line = First; Line < Last; ++Line) {
    int SourceY = TopDown ? Line : Surface.Height - 1 - Line;
    uint8_t* DestinationRow = static_cast<uint8_t*>(Bits) + size_t(Line - First) * RowBytes;
    ReadRow(Surface, 0, SourceY, CopyWidth, Values);
    // Matching indexed formats copy index values unchanged. Anything else goes through real
    // colours: to the nearest entry of the reported table for 8 bits or fewer, or with the top
    // byte cleared for 32 bits.
    bool SameIndexes = BitCount <= 8 && Surface.BitCount == BitCount && !Surface.UsesDCColors;
    if (!SameIndexes) {
      ValuesToColors(Surface, Values, CopyWidth, 0x000000, 0xFFFFFF);
      if (BitCount <= 8)
        for (int X = 0; X < CopyWidth; ++X) Values[X] = ColorToValue(Target, Values[X]);
      else if (BitCount == 32)
        for (int X = 0; X < CopyWidth; ++X) Values[X] &= 0x00FFFFFF;
    }
    // Target is pointed at each destination row in turn, so WriteRow always writes its row 0.
    Target.Top = DestinationRow;
    Target.Stride = ptrdiff_t(RowBytes);
    WriteRow(Target, 0, 0, CopyWidth, Values);
  }
  return Last - First;
}

int SetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info,
              UINT Usage) {
  TBitmapObject* BitmapObject = GdiGetBitmap(Bitmap);
  TDibFormat Format;
  // Format.Parse checks the header and builds the source palette from Usage; every size below
  // comes from it.
  if (!BitmapObject || !Bits || !Info || !Format.Parse(Info, Usage, DC)) return 0;
  const TPixelSurface& Surface = BitmapObject->Surface();
  int First = int(std::min<UINT>(StartScan, UINT(Format.Height)));
  int Last = int(std::min<uint64_t>(uint64_t(StartScan) + Lines, uint64_t(Format.Height)));
  if (Last <= First) return 0;
  TPixelSurface Source = Format.Wrap(Bits, Last - First);
  int CopyWidth = std::min(Format.Width, Surface.Width);
  uint32_t* Values = ScratchRow(0, size_t(std::max(Format.Width, Surface.Width)));
  int Copied = 0;
  for (int Line = First; Line < Last; ++Line) {
    // The buffer holds scan lines first..last-1 in order; scan line `line` of bottom-up data is
    // picture row (Height - 1 - line), and the bitmap's rows count from the top of the picture.
    int PictureY = Format.TopDown ? Line : Format.Height - 1 - Line;
    // Source rows that fall below the bitmap's last row are skipped and not counted.
    if (PictureY >= Surface.Height) continue;
    Format.ReadColors(Source, Line - First, CopyWidth, Values);
    // An indexed bitmap gets the nearest entry of its own table; other depths take the colour as
    // read.
    if (IsIndexed(Surface))
      for (int X = 0; X < CopyWidth; ++X) Values[X] = ColorToValue(Surface, Values[X]);
    WriteRow(Surface, 0, PictureY, CopyWidth, Values);
    ++Copied;
  }
  return Copied;
}

LONG GetBitmapBits(HBITMAP Bitmap, LONG Count, void* Bits) {
  TBitmapObject* BitmapObject = GdiGetBitmap(Bitmap);
  if (!BitmapObject || Count < 0) return 0;
  // Device-dependent layout: top-down rows padded to 16 bits.
  const TPixelSurface& Surface = BitmapObject->Surface();
  // GetBitmapBits and SetBitmapBits use rows padded to 16 bits, top-down, whatever the storage.
  // Width 10 at 24 bits gives 30-byte rows.
  size_t RowBytes = ((size_t(Surface.Width) * Surface.BitCount + 15) / 16) * 2;
  size_t Total = RowBytes * size_t(Surface.Height);
  if (!Bits) return LONG(Total);
  size_t Wanted = std::min(Total, size_t(Count));
  // Capped at the real row length, so a row is never read past its end.
  size_t CopyRow = std::min(RowBytes, size_t(std::abs(Surface.Stride)));
  // Count may end mid-row; that last row is copied only in part, and the answer is the number of
  // bytes written.
  for (int Y = 0; Y < Surface.Height && size_t(Y) * RowBytes < Wanted; ++Y) {
    size_t N = std::min(CopyRow, Wanted - size_t(Y) * RowBytes);
    std::memcpy(static_cast<uint8_t*>(Bits) + size_t(Y) * RowBytes, Surface.Row(Y), N);
  }
  return LONG(Wanted);
}

// The mirror of GetBitmapBits: Count is capped at the image size, and that capped count is the
// answer.
LONG SetBitmapBits(HBITMAP Bitmap, DWORD Count, const void* Bits) {
  TBitmapObject* BitmapObject = GdiGetBitmap(Bitmap);
  if (!BitmapObject || !Bits) return 0;
  const TPixelSurface& Surface = BitmapObject->Surface();
  size_t RowBytes = ((size_t(Surface.Width) * Surface.BitCount + 15) / 16) * 2;
  size_t Total = std::min(RowBytes * size_t(Surface.Height), size_t(Count));
  size_t CopyRow = std::min(RowBytes, size_t(std::abs(Surface.Stride)));
  for (int Y = 0; Y < Surface.Height && size_t(Y) * RowBytes < Total; ++Y) {
    size_t N = std::min(CopyRow, Total - size_t(Y) * RowBytes);
    std::memcpy(Surface.Row(Y), static_cast<const uint8_t*>(Bits) + size_t(Y) * RowBytes, N);
  }
  return LONG(Total);
}

BOOL GetBitmapDimensionEx(HBITMAP Bitmap, LPSIZE Size) {
  if (!GdiGetBitmap(Bitmap) || !Size) return FALSE;
  *Size = SIZE{0, 0};
  return TRUE;
}

static TBitmapObject* SelectedSection(HDC DC) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return nullptr;
  TBitmapObject* Bitmap = GdiGetBitmap(Context->State().Bitmap);
  // Only a DIB section of 8 bits or fewer, selected into DC, has a table here.
  if (!Bitmap || !Bitmap->IsDibSection() || Bitmap->Surface().BitCount > 8) return nullptr;
  return Bitmap;
}

UINT GetDIBColorTable(HDC DC, UINT Start, UINT Count, RGBQUAD* Colors) {
  TBitmapObject* Bitmap = SelectedSection(DC);
  if (!Bitmap || !Colors) return 0;
  const auto& Table = Bitmap->ColorTable();
  UINT Copied = 0;
  // Copying stops at the table's end or after Count entries: Start 250 with Count 10 on 256
  // entries gives 6, and a Start past the end gives 0.
  for (UINT I = Start; I < Table.size() && Copied < Count; ++I, ++Copied)
    Colors[Copied] = RGBQUAD{BYTE(Table[I]), BYTE(Table[I] >> 8), BYTE(Table[I] >> 16), 0};
  return Copied;
}

UINT SetDIBColorTable(HDC DC, UINT Start, UINT Count, const RGBQUAD* Colors) {
  TBitmapObject* Bitmap = SelectedSection(DC);
  if (!Bitmap || !Colors) return 0;
  std::vector<uint32_t> Table = Bitmap->ColorTable();
  UINT Copied = 0;
  for (UINT I = Start; I < Table.size() && Copied < Count; ++I, ++Copied) {
    const RGBQUAD& Q = Colors[Copied];
    Table[I] = (uint32_t(Q.rgbRed) << 16) | (uint32_t(Q.rgbGreen) << 8) | Q.rgbBlue;
  }
  Bitmap->SetColorTable(Table);
  // The DC is refreshed because SetColorTable replaced the table its surface points at.
  GdiGetDC(DC)->RefreshSurface();
  return Copied;
}

// Both draw a DIB from caller memory through the transfer core. Source coordinates count from
// the picture's bottom-left corner for bottom-up DIBs (as their scan lines do) and from its
// top-left corner for top-down ones.
int StretchDIBits(HDC DC, int XDest, int YDest, int DestWidth, int DestHeight, int XSrc, int YSrc,
                  int SrcWidth, int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage,
                  DWORD Rop) {
  TDC* Context = GdiGetDC(DC);
  TDibFormat Format;
  if (!Context || !Info || !Format.Parse(Info, Usage, DC)) return 0;
  // Bits may be null only for raster operations that read no source; Transfer is then given no
  // source.
  if (RopUsesSource(RopIndex(Rop)) && !Bits) return 0;
  std::vector<uint8_t> Scratch;
  int PictureTop = 0;
  TBltSource Source;
  if (Bits) Source.Surface = Format.WrapPicture(Bits, 0, Format.Height, Scratch, PictureTop);
  Source.X = XSrc;
  // For bottom-up DIBs YSrc counts from the bottom. With Height 100, YSrc 10 and SrcHeight 20,
  // Source.Y is 70, the top of that 20-row block.
  Source.Y = Format.TopDown ? YSrc : Format.Height - YSrc - SrcHeight;
  Source.Width = SrcWidth;
  Source.Height = SrcHeight;
  Source.BkColor = Context->ResolveColor(Context->State().BkColor);
  // Both corners are mapped, so the destination's extent follows the DC's mapping (scaling or
  // flipping) as well as its origin.
  POINT A = Context->LogicalToDevice(POINT{XDest, YDest});
  POINT B = Context->LogicalToDevice(POINT{XDest + DestWidth, YDest + DestHeight});
  if (!Transfer(*Context, A.x, A.y, B.x - A.x, B.y - A.y, Bits ? &Source : nullptr, Rop)) return 0;
  return Format.Height;
}

int SetDIBitsToDevice(HDC DC, int XDest, int YDest, DWORD Width, DWORD Height, int XSrc, int YSrc,
                      UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT Usage) {
  TDC* Context = GdiGetDC(DC);
  TDibFormat Format;
  if (!Context || !Bits || !Info || !Format.Parse(Info, Usage, DC)) return 0;
  // A start past the picture or no lines copies nothing and answers 0.
  if (StartScan >= UINT(Format.Height) || Lines == 0) return 0;
  int ScanLines = int(std::min<uint64_t>(Lines, uint64_t(Format.Height) - StartScan));
  std::vector<uint8_t> Scratch;
  int BandTop = 0;
  TBltSource Source;
  // Only the band of scan lines the caller holds is wrapped; BandTop is the picture row at the
  // band's top, used to move Source.Y into the band.
  Source.Surface = Format.WrapPicture(Bits, int(StartScan), ScanLines, Scratch, BandTop);
  int PictureY = Format.TopDown ? YSrc : Format.Height - YSrc - int(Height);
  Source.X = XSrc;
  Source.Y = PictureY - BandTop;  // rows outside the band are clipped away
  Source.Width = int(Width);
  Source.Height = int(Height);
  POINT A = Context->LogicalToDevice(POINT{XDest, YDest});
  // Only the origin is mapped; Width and Height are taken as device pixels.
  if (!Transfer(*Context, A.x, A.y, int(Width), int(Height), &Source, SRCCOPY)) return 0;
  return ScanLines;
}
