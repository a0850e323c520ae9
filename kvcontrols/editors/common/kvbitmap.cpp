/*
 * Holds a 24-bit top-down DIB section selected into its own memory DC, with a table of row
 * pointers over its pixel bytes, and draws, converts and edits that picture. Loading, whether from
 * a TBitmap, a stream, a graphic or raw bytes, goes through MakeSection, which creates the
 * section, and then SetupRows, which builds the row table, selects the section into the memory DC,
 * hands that DC to the canvas and sends a change notice; ClearImage undoes all of this. Drawing
 * chooses a plain blit, a masked transparent draw or one of two stretches, with palette selection
 * around it on screens of 8 bits or less. The pixel operations rewrite the bytes in place through
 * FRows and then call Changed, which drops the cached mask and calls the registered change links.
 */
#include "kvcontrols/editors/common/kvbitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "platform/gdi/blt.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/paint.h"

KORCAM_REGISTER_CLASS(TkvChangeLink)
KORCAM_REGISTER_CLASS(TkvBitmap)

namespace {

// A screen device context for the duration of one operation.
class TScreenContext {
 public:
  // GetDC with a null window gives the screen's DC, which the destructor hands back.
  TScreenContext() : FDC(GetDC(nullptr)) {}
  ~TScreenContext() { ReleaseDC(nullptr, FDC); }
  // Copying is deleted so that each DC is released exactly once.
  TScreenContext(const TScreenContext&) = delete;
  TScreenContext& operator=(const TScreenContext&) = delete;
  // Lets the wrapper be passed straight to GDI calls that take an HDC.
  operator HDC() const { return FDC; }

 private:
  HDC FDC;
};

int ScreenBitsPerPixel() {
  TScreenContext Screen;
  return GetDeviceCaps(Screen, BITSPIXEL);
}

// Used where the value already fits in an int; ClampWide covers products that may not.
uint8_t Clamp(int Value) {
  return static_cast<uint8_t>(std::clamp(Value, 0, 255));
}

// The amounts of the pixel operations are any integer a caller passes; their products with a
// channel value are formed in 64 bits so that even the extremes give the limiting picture.
uint8_t ClampWide(int64_t Value) {
  return static_cast<uint8_t>(std::clamp<int64_t>(Value, 0, 255));
}

struct TRgb {
  uint8_t R, G, B;
};

// ColorToRGB first turns a system colour into plain RGB. The red channel sits in the low byte of
// the result, so 0x00102030 gives R 0x30, G 0x20, B 0x10.
TRgb ToRgb(TColor Color) {
  const int32_t Value = ColorToRGB(Color);
  return TRgb{uint8_t(Value & 0xFF), uint8_t((Value >> 8) & 0xFF), uint8_t((Value >> 16) & 0xFF)};
}

// DIB pixels are stored blue, green, red, which is the reverse of the TRgb field order.
bool PixelIs(const uint8_t* Pixel, TRgb Color) {
  return Pixel[0] == Color.B && Pixel[1] == Color.G && Pixel[2] == Color.R;
}

// Depths with no matching format, such as 2 or 48, come back as pfCustom.
TPixelFormat FormatOfBitCount(int BitCount) {
  switch (BitCount) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 16:
      return pf16bit;
    case 24:
      return pf24bit;
    case 32:
      return pf32bit;
    default:
      return pfCustom;
  }
}

// pf15bit shares 16 with pf16bit because both take two bytes per pixel. pf24bit, pfCustom and
// pfDevice all fall to the default of 24.
int BitCountOfFormat(TPixelFormat Format) {
  switch (Format) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    case pf15bit:
    case pf16bit:
      return 16;
    case pf32bit:
      return 32;
    default:
      return 24;
  }
}

// The sponge's random source: one generator for the program, seeded once, so a run can be
// repeated by the tests that need it.
std::minstd_rand& SpongeRandom() {
  static std::minstd_rand Generator(0x6B76);
  return Generator;
}

// Returns a value from 0 to Limit - 1. A limit of 0 or less gives 0, so a zero amount moves
// nothing.
int RandomBelow(int Limit) {
  if (Limit <= 0) return 0;
  return std::uniform_int_distribution<int>(0, Limit - 1)(SpongeRandom());
}

}  // namespace

void TkvChangeLink::Changed() {
  // Sender is set by NotifyLinks just before this call.
  OnChange(Sender);
}

TkvBitmap::TkvBitmap() : FCanvas(std::make_unique<TCanvas>()) {}

TkvBitmap::~TkvBitmap() {
  // The links are dropped first, so the teardown below sends no notice to objects that may already
  // be gone.
  FLinks.clear();
  FreeStoredBits();
  ClearImage();
  FreePalette();
}

// --- image life -------------------------------------------------------------------------------

void TkvBitmap::ClearImage() {
  // The canvas lets go of the memory DC before the DC is deleted.
  FCanvas->SetHandle(nullptr);
  if (FMemoryDC) {
    // The original bitmap is selected back in, so the DIB section is no longer selected into a DC
    // when DeleteObject runs.
    SelectObject(FMemoryDC, FOldBitmap);
    DeleteDC(FMemoryDC);
  }
  if (FHandle) DeleteObject(FHandle);
  FMemoryDC = nullptr;
  FOldBitmap = nullptr;
  FHandle = nullptr;
  FBits = nullptr;
  FRows.clear();
  // A cached mask describes the old pixels, so it goes with them.
  FMask.reset();
  FWidth = FHeight = 0;
  FRowSize = FRowGap = FImageSize = 0;
}

// Sends no change notice; Assign and AssignTo send their own after calling this.
void TkvBitmap::Clear() {
  ClearImage();
}

bool TkvBitmap::MakeSection(int32_t AWidth, int32_t AHeight) {
  FInfo = BITMAPINFO{};
  FInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  FInfo.bmiHeader.biWidth = AWidth;
  // The other fields fix 24 bits per pixel with no compression, which is the only layout the row
  // arithmetic in SetupRows expects.
  FInfo.bmiHeader.biHeight = -AHeight;  // negative: row 0 is the top row
  FInfo.bmiHeader.biPlanes = 1;
  FInfo.bmiHeader.biBitCount = 24;
  FInfo.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  // A width or height of zero or less makes no section, and the picture then reports a size of 0
  // by 0.
  FHandle = AWidth > 0 && AHeight > 0 ? CreateDIBSection(nullptr, &FInfo, DIB_RGB_COLORS, &Bits, nullptr, 0)
                                      : nullptr;
  // FBits stays null until the section exists, so Empty-style checks hold even after a failed
  // create.
  FBits = FHandle ? static_cast<uint8_t*>(Bits) : nullptr;
  FWidth = FHandle ? AWidth : 0;
  FHeight = FHandle ? AHeight : 0;
  return FHandle != nullptr;
}

// Must follow a successful MakeSection. With no handle it clears instead, and either way it ends
// with a change notice.
void TkvBitmap::SetupRows() {
  if (!FHandle) {
    ClearImage();
  } else {
    // Each row is padded to a multiple of 4 bytes, and for 3 bytes per pixel the padding equals
    // the width mod 4. For a width of 5, 15 bytes of pixels take 1 byte of padding, giving a row
    // size of 16.
    FRowGap = FWidth % 4;
    FRowSize = FWidth * 3 + FRowGap;
    FImageSize = FRowSize * FHeight;
    FRows.resize(size_t(FHeight));
    // Row 0 is the top row because the section was made with a negative height.
    for (int32_t Row = 0; Row < FHeight; ++Row) FRows[size_t(Row)] = FBits + size_t(Row) * size_t(FRowSize);
    FMemoryDC = CreateCompatibleDC(nullptr);
    FOldBitmap = SelectObject(FMemoryDC, FHandle);
    FCanvas->SetHandle(FMemoryDC);
  }
  Changed(this);
}

void TkvBitmap::CreateDib(int32_t AWidth, int32_t AHeight) {
  ClearImage();
  // A zero side leaves the picture cleared, with no change notice.
  if (AWidth == 0 || AHeight == 0) return;
  if (!MakeSection(AWidth, AHeight)) return;
  SetupRows();
  // A new picture starts all white, padding bytes included.
  if (FBits) std::memset(FBits, 0xFF, size_t(FImageSize));
}

void TkvBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
  // An unchanged size keeps the pixels; any other size starts a fresh white picture, whose old
  // content is lost.
  if (AWidth == FWidth && AHeight == FHeight) return;
  CreateDib(AWidth, AHeight);
}

void TkvBitmap::SetWidth(int32_t Value) {
  SetSize(Value, FHeight);
}

void TkvBitmap::SetHeight(int32_t Value) {
  SetSize(FWidth, Value);
}

// Unlike SetSize, this keeps the picture: it copies the picture, remakes the section and draws the
// copy scaled into the new size.
void TkvBitmap::StretchResize(int32_t AWidth, int32_t AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  TkvBitmap Copy;
  Copy.Assign(this);
  CreateDib(AWidth, AHeight);
  if (!Empty()) Copy.Draw(FCanvas.get(), RECT{0, 0, FWidth, FHeight});
  Changed(this);
}

void TkvBitmap::LoadFromBitmap(TBitmap* Bitmap) {
  ClearImage();
  // A null or empty source leaves this picture empty but still sends a notice.
  if (!Bitmap || Bitmap->Empty()) {
    Changed(this);
    return;
  }
  TPixelFormat SourceFormat = Bitmap->PixelFormat();
  HBITMAP Source = Bitmap->Handle();
  BITMAP Info{};
  GetObject(Source, sizeof(Info), &Info);
  const int SourceBits = Info.bmBitsPixel * std::max<int>(Info.bmPlanes, 1);
  // When the source reports no usable format, the format is taken from the depth of its bitmap,
  // counted as bits per pixel times planes.
  if (SourceFormat == pfCustom || SourceFormat == pfDevice) SourceFormat = FormatOfBitCount(SourceBits);
  if (!MakeSection(Bitmap->Width(), Bitmap->Height())) {
    Changed(this);
    return;
  }
  {
    TScreenContext Screen;
    // The pixels are converted into the 24-bit top-down layout described by FInfo, whatever the
    // source depth.
    GetDIBits(Screen, Source, 0, UINT(FHeight), FBits, &FInfo, DIB_RGB_COLORS);
    // When the source is deeper than the screen, BuildPalette later falls back to a halftone
    // palette.
    FDeeperThanScreen = SourceBits > GetDeviceCaps(Screen, BITSPIXEL);
    // The colour table of an indexed source, read through a header of its own depth.
    FHasColorTable = false;
    // Only indexed sources of 1, 4 or 8 bits have a colour table. Asking with a null bits pointer
    // and a header of the source's own depth fills in only the table.
    if (SourceBits <= 8) {
      struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[256];
      } Table{};
      Table.Header.biSize = sizeof(BITMAPINFOHEADER);
      Table.Header.biWidth = FWidth;
      Table.Header.biHeight = FHeight;
      Table.Header.biPlanes = 1;
      Table.Header.biBitCount = WORD(SourceBits);
      if (GetDIBits(Screen, Source, 0, UINT(FHeight), nullptr, reinterpret_cast<BITMAPINFO*>(&Table),
                    DIB_RGB_COLORS)) {
        // 1 << SourceBits gives 2, 16 or 256 entries for 1, 4 or 8 bits.
        const int Count = std::min(256, 1 << SourceBits);
        for (int Index = 0; Index < Count; ++Index) FColorTable[size_t(Index)] = Table.Colors[Index];
        FHasColorTable = true;
      }
    }
  }
  // The source format is kept so that AssignToBitmap can write the picture back out at the same
  // depth.
  FPixelFormat = SourceFormat;
  SetupRows();
}

void TkvBitmap::LoadFromGraphic(TGraphic* Graphic) {
  TBitmap Work;
  // Any graphic becomes pixels by being drawn onto a plain bitmap of its own size.
  Work.SetSize(Graphic->Width(), Graphic->Height());
  Work.Canvas()->Draw(0, 0, Graphic);
  LoadFromBitmap(&Work);
}

void TkvBitmap::AssignGraphic(TGraphic* Source) {
  TBitmap Work;
  Work.Assign(Source);
  LoadFromBitmap(&Work);
}

// Bits must hold top-down 24-bit rows padded as in SetupRows. At most ByteCount bytes are copied,
// never more than the section holds, and a negative count copies nothing.
void TkvBitmap::LoadFromDibBits(const void* Bits, int32_t ByteCount, POINT Dimensions) {
  ClearImage();
  if (!MakeSection(Dimensions.x, Dimensions.y)) {
    Changed(this);
    return;
  }
  const int32_t RowBytes = FWidth * 3 + FWidth % 4;
  const size_t Count = std::min<size_t>(size_t(std::max(ByteCount, 0)), size_t(RowBytes) * size_t(FHeight));
  std::memcpy(FBits, Bits, Count);
  SetupRows();
}

void TkvBitmap::AssignToBitmap(TBitmap* Bitmap) {
  // A custom format is written out as 24 bits.
  Bitmap->SetPixelFormat(FPixelFormat == pfCustom ? pf24bit : FPixelFormat);
  Bitmap->SetSize(FWidth, FHeight);
  // An indexed target gets a palette built from the stored colour table, with one entry per index
  // of its depth.
  if (FHasColorTable && FPixelFormat <= pf8bit && FPixelFormat != pfDevice) {
    std::vector<PALETTEENTRY> Entries;
    const int Count = 1 << BitCountOfFormat(FPixelFormat);
    for (int Index = 0; Index < Count; ++Index) {
      const RGBQUAD& Quad = FColorTable[size_t(Index)];
      Entries.push_back(PALETTEENTRY{Quad.rgbRed, Quad.rgbGreen, Quad.rgbBlue, 0});
    }
    std::vector<uint8_t> Buffer(sizeof(LOGPALETTE) + Entries.size() * sizeof(PALETTEENTRY));
    auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = WORD(Entries.size());
    std::memcpy(Log->palPalEntry, Entries.data(), Entries.size() * sizeof(PALETTEENTRY));
    Bitmap->SetPalette(CreatePalette(Log));
  }
  // One-bit pictures skip the drawing path and set their bits directly; see CopyOutTwoColors.
  if (FPixelFormat == pf1bit && FHasColorTable && !Bitmap->Empty()) {
    CopyOutTwoColors(Bitmap);
    return;
  }
  // While this is set, Draw blits every pixel even for a transparent picture, so the target
  // receives the whole image. The scope guard clears it even if drawing throws.
  FAssigning = true;
  const TScopeExit Restore([this] { FAssigning = false; });
  Draw(Bitmap->Canvas(), RECT{0, 0, FWidth, FHeight});
}

// Drawn into a one-bit bitmap, a colour becomes a bit by the background colour alone, whatever
// two colours the table holds: red on black would be saved all black. Each pixel is one of the
// two table colours (or was edited towards one), so its bit is the entry nearest to it.
void TkvBitmap::CopyOutTwoColors(TBitmap* Bitmap) {
  const auto Distance = [](const uint8_t* Pixel, const RGBQUAD& Entry) {
    const int Blue = Pixel[0] - Entry.rgbBlue, Green = Pixel[1] - Entry.rgbGreen,
              Red = Pixel[2] - Entry.rgbRed;
    return Blue * Blue + Green * Green + Red * Red;
  };
  const RGBQUAD Table[2] = {FColorTable[0], FColorTable[1]};
  // The target's two table entries are set to the stored pair, so each bit written below means the
  // same colour as before.
  SetDIBColorTable(CanvasHandle(Bitmap->Canvas()), 0, 2, Table);
  for (int32_t Y = 0; Y < FHeight; ++Y) {
    auto* Bits = static_cast<uint8_t*>(Bitmap->ScanLine(Y));
    const uint8_t* Pixel = FRows[size_t(Y)];
    // A row needs (width + 7) / 8 bytes, so a width of 10 takes 2. Bits are packed most
    // significant first: X 0 is mask 0x80 of byte 0, and X 9 is mask 0x40 of byte 1.
    std::memset(Bits, 0, (size_t(FWidth) + 7) / 8);
    for (int32_t X = 0; X < FWidth; ++X, Pixel += 3)
      if (Distance(Pixel, Table[1]) < Distance(Pixel, Table[0])) Bits[X / 8] |= uint8_t(0x80 >> (X % 8));
  }
  Bitmap->SetModified(true);
}

// Keeps a copy of the pixel bytes, padding included, and then releases the image and its DC;
// RestoreBits rebuilds the picture from that copy.
void TkvBitmap::StoreBits() {
  FreeStoredBits();
  if (Empty()) return;
  FStoredBits.assign(FBits, FBits + FImageSize);
  FStoredWidth = FWidth;
  FStoredHeight = FHeight;
  ClearImage();
}

void TkvBitmap::RestoreBits() {
  if (FStoredBits.empty()) return;
  // The bytes are moved out before FreeStoredBits runs, since that call empties the stored vector.
  const std::vector<uint8_t> Stored = std::move(FStoredBits);
  const POINT Dimensions{FStoredWidth, FStoredHeight};
  FreeStoredBits();
  LoadFromDibBits(Stored.data(), int32_t(Stored.size()), Dimensions);
}

void TkvBitmap::FreeStoredBits() {
  FStoredBits.clear();
  // shrink_to_fit hands the memory back instead of only emptying the vector.
  FStoredBits.shrink_to_fit();
  FStoredWidth = FStoredHeight = 0;
}

// --- streams, assignment, change notices -----------------------------------------------------

void TkvBitmap::LoadFromStream(TStream& Stream) {
  // Stream formats are read and written by a plain TBitmap, and this class converts to and from
  // it.
  TBitmap Work;
  Work.LoadFromStream(Stream);
  LoadFromBitmap(&Work);
}

void TkvBitmap::SaveToStream(TStream& Stream) {
  TBitmap Work;
  AssignToBitmap(&Work);
  Work.SaveToStream(Stream);
}

void TkvBitmap::Assign(TPersistent* Source) {
  // A null source or an empty bitmap clears the picture. A bitmap is loaded with its format and
  // transparency. Any other graphic, apart from a TkvBitmap, is converted through a plain bitmap.
  // Every remaining source, TkvBitmap included, goes to the base class's Assign.
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Source); Source == nullptr || (Bitmap && Bitmap->Empty())) {
    Clear();
    Changed(this);
  } else if (Bitmap) {
    FPixelFormat = Bitmap->PixelFormat();
    LoadFromBitmap(Bitmap);
    SetTransparent(Bitmap->Transparent());
  } else if (auto* Graphic = dynamic_cast<TGraphic*>(Source); Graphic && !dynamic_cast<TkvBitmap*>(Source)) {
    AssignGraphic(Graphic);
  } else {
    TGraphic::Assign(Source);
  }
}

void TkvBitmap::AssignTo(TPersistent* Dest) {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
    Bitmap->SetPixelFormat(FPixelFormat == pfCustom ? pf24bit : FPixelFormat);
    AssignToBitmap(Bitmap);
    Bitmap->SetTransparent(Transparent());
    Bitmap->SetTransparentColor(FTransparentColor);
  } else if (auto* Target = dynamic_cast<TkvBitmap*>(Dest)) {
    if (Empty()) {
      Target->Clear();
      Target->Changed(Target);
      return;
    }
    // FIgnoreChange mutes the target's notices while the pieces below are copied one by one, so
    // exactly one notice goes out at the end.
    Target->FIgnoreChange = true;
    Target->FRespectPalette = FRespectPalette;
    Target->FUseHalftonePalette = FUseHalftonePalette;
    Target->ClearImage();
    if (Target->MakeSection(FWidth, FHeight)) {
      Target->SetupRows();
      // Both pictures share the same size and layout, so the bytes can be copied one for one.
      std::memcpy(Target->FBits, FBits, size_t(FImageSize));
    }
    Target->SetTransparent(Transparent());
    Target->FSmoothStretching = FSmoothStretching;
    Target->FTransparentColor = FTransparentColor;
    Target->FPixelFormat = FPixelFormat;
    Target->FColorTable = FColorTable;
    Target->FHasColorTable = FHasColorTable;
    Target->FDeeperThanScreen = FDeeperThanScreen;
    Target->FIgnoreChange = false;
    Target->Changed(Target);
  } else {
    TGraphic::AssignTo(Dest);
  }
}

// Every change drops the cached mask, because the mask depends on the pixels and the transparent
// colour.
void TkvBitmap::Changed(TObject* Sender) {
  if (FIgnoreChange) return;
  FMask.reset();
  TGraphic::Changed(Sender);
  NotifyLinks();
}

void TkvBitmap::NotifyLinks() {
  // Loops over a copy because a link's handler may unregister it during the loop.
  const std::vector<TkvChangeLink*> Links = FLinks;  // a link may unregister itself
  for (TkvChangeLink* Link : Links) {
    Link->Sender = this;
    Link->Changed();
  }
}

void TkvBitmap::RegisterLink(TkvChangeLink* Link) {
  FLinks.push_back(Link);
}

void TkvBitmap::UnregisterLink(TkvChangeLink* Link) {
  auto Found = std::find(FLinks.begin(), FLinks.end(), Link);
  if (Found != FLinks.end()) FLinks.erase(Found);
}

// --- palettes ----------------------------------------------------------------------------------

void TkvBitmap::FreePalette() {
  if (FPalette) DeleteObject(FPalette);
  FPalette = nullptr;
}

// An indexed source gives a palette of its 256 table entries. A source that is deeper than the
// screen gives a halftone palette instead. An existing palette is kept.
void TkvBitmap::BuildPalette() {
  if (!FPalette && FHasColorTable) {
    std::vector<uint8_t> Buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
    Log->palVersion = 0x300;
    Log->palNumEntries = 256;
    for (size_t Index = 0; Index < 256; ++Index) {
      // The colour table stores blue first; a palette entry starts with red.
      const RGBQUAD& Quad = FColorTable[Index];
      Log->palPalEntry[Index] = PALETTEENTRY{Quad.rgbRed, Quad.rgbGreen, Quad.rgbBlue, 0};
    }
    FPalette = CreatePalette(Log);
  } else if (!FPalette && FDeeperThanScreen) {
    TScreenContext Screen;
    FPalette = CreateHalftonePalette(Screen);
  }
}

// Does nothing on screens of more than 8 bits. Otherwise it selects a palette into the canvas's DC
// as a background palette and realizes it. OldPalette receives what was selected before, for
// EndPaletteDraw.
void TkvBitmap::BeginPaletteDraw(TCanvas* ACanvas, HPALETTE& OldPalette) {
  OldPalette = nullptr;
  if (ScreenBitsPerPixel() > 8) return;
  if (FRespectPalette) {
    BuildPalette();
  } else if (FUseHalftonePalette && !FPalette) {
    TScreenContext Screen;
    FPalette = CreateHalftonePalette(Screen);
  }
  if (!FPalette) return;
  HDC DC = CanvasHandle(ACanvas);
  OldPalette = SelectPalette(DC, FPalette, TRUE);
  RealizePalette(DC);
}

void TkvBitmap::EndPaletteDraw(TCanvas* ACanvas, HPALETTE OldPalette) {
  // Puts the previous palette back, then frees this picture's palette, so each palette draw builds
  // it again.
  if (ScreenBitsPerPixel() > 8 || !(FRespectPalette || FUseHalftonePalette)) return;
  if (OldPalette) SelectPalette(CanvasHandle(ACanvas), OldPalette, TRUE);
  FreePalette();
}

// --- drawing -----------------------------------------------------------------------------------

void TkvBitmap::Draw(TCanvas* ACanvas, const RECT& Rect) {
  if (Empty()) return;
  HPALETTE OldPalette = nullptr;
  // FSkipPalette is set by TileDraw and by SmoothStretchDraw's work copy, whose palette is already
  // selected by the draw that encloses them.
  if (!FSkipPalette) BeginPaletteDraw(ACanvas, OldPalette);
  // A rectangle of exactly the picture's size is copied pixel for pixel; any other size is
  // stretched.
  if (Rect.right - Rect.left == FWidth && Rect.bottom - Rect.top == FHeight) {
    if (Transparent() && !FAssigning)
      TransparentDraw(ACanvas, Rect);
    else
      BitBlt(CanvasHandle(ACanvas), Rect.left, Rect.top, FWidth, FHeight, FMemoryDC, 0, 0, SRCCOPY);
  } else if (FSmoothStretching) {
    SmoothStretchDraw(ACanvas, Rect);
  } else {
    FastStretchDraw(ACanvas, Rect);
  }
  if (!FSkipPalette) EndPaletteDraw(ACanvas, OldPalette);
}

// With no transparent colour set, the top-left pixel's colour is used.
TColor TkvBitmap::EffectiveTransparentColor() const {
  if (FTransparentColor != clNone) return FTransparentColor;
  return PixelColor(0, 0);
}

void TkvBitmap::SetTransparentColor(TColor Value) {
  // The mask is reset because it is built from this colour. No change notice is sent.
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  FMask.reset();
}

// Built on first use and cached until a change or a new transparent colour. A copy is reduced to
// black where it has the transparent colour and white elsewhere, then made monochrome. Returns
// null for an empty picture.
TBitmap* TkvBitmap::GetMask() {
  if (!FMask && !Empty()) {
    TkvBitmap Copy;
    Copy.Assign(this);
    Copy.MakeMask(EffectiveTransparentColor());
    auto Mask = std::make_unique<TBitmap>();
    Mask->Assign(&Copy);
    Mask->SetMonochrome(true);
    FMask = std::move(Mask);
  }
  return FMask.get();
}

// The image goes onto the target in three steps: XOR the image in, clear the opaque pixels
// (destination AND NOT mask, the mask white where the image is opaque), XOR the image again, so
// the opaque pixels end up as the image and the transparent ones as the target was.
void TkvBitmap::DrawThroughMask(TCanvas* ACanvas, const RECT& Rect, TBitmap* Image, bool WorkInCopy,
                                TBitmap* Mask) {
  // This raster operation keeps a destination bit only where the source bit is 0.
  constexpr DWORD DestinationAndNotSource = 0x220326;
  const int Width = Rect.right - Rect.left;
  const int Height = Rect.bottom - Rect.top;
  HDC Target = CanvasHandle(ACanvas);
  // A monochrome mask blitted onto a colour DC takes its 1 bits as the background colour and its 0
  // bits as the text colour. White and black keep the mask's own colours.
  const COLORREF OldBackground = SetBkColor(Target, 0xFFFFFF);
  const COLORREF OldText = SetTextColor(Target, 0x000000);
  std::unique_ptr<TBitmap> Work;
  HDC WorkDC = Target;
  int X = Rect.left, Y = Rect.top;
  // In copy mode, the target area is copied into a 24-bit work bitmap, the three passes run there,
  // and the result reaches the target in a single copy.
  if (WorkInCopy) {
    Work = std::make_unique<TBitmap>();
    Work->SetPixelFormat(pf24bit);
    Work->SetSize(Width, Height);
    WorkDC = CanvasHandle(Work->Canvas());
    BitBlt(WorkDC, 0, 0, Width, Height, Target, Rect.left, Rect.top, SRCCOPY);
    SetBkColor(WorkDC, 0xFFFFFF);
    SetTextColor(WorkDC, 0x000000);
    X = Y = 0;
  }
  HDC ImageDC = CanvasHandle(Image->Canvas());
  HDC MaskDC = CanvasHandle(Mask->Canvas());
  BitBlt(WorkDC, X, Y, Width, Height, ImageDC, 0, 0, SRCINVERT);
  BitBlt(WorkDC, X, Y, Width, Height, MaskDC, 0, 0, DestinationAndNotSource);
  BitBlt(WorkDC, X, Y, Width, Height, ImageDC, 0, 0, SRCINVERT);
  // The colours changed above are put back on the target, whichever mode ran.
  if (WorkInCopy) BitBlt(Target, Rect.left, Rect.top, Width, Height, WorkDC, 0, 0, SRCCOPY);
  SetBkColor(Target, OldBackground);
  SetTextColor(Target, OldText);
}

// Draws at the picture's own size from Rect's top-left corner, through the cached mask.
void TkvBitmap::TransparentDraw(TCanvas* ACanvas, const RECT& Rect) {
  if (Empty()) return;
  TBitmap Image;
  Image.SetPixelFormat(pf24bit);
  Image.SetSize(FWidth, FHeight);
  BitBlt(CanvasHandle(Image.Canvas()), 0, 0, FWidth, FHeight, FMemoryDC, 0, 0, SRCCOPY);
  DrawThroughMask(ACanvas, RECT{Rect.left, Rect.top, Rect.left + FWidth, Rect.top + FHeight}, &Image, true,
                  GetMask());
}

// Bilinear stretch in 15-bit fixed point; each weight is reduced to 15 bits before it scales a
// pixel, so the sums stay inside 32 bits.
void TkvBitmap::SmoothStretchDraw(TCanvas* ACanvas, const RECT& Rect) {
  const int TargetWidth = Rect.right - Rect.left;
  const int TargetHeight = Rect.bottom - Rect.top;
  if (Empty() || TargetWidth <= 0 || TargetHeight <= 0) return;
  TkvBitmap Work;
  // The work picture has the target size, and each of its pixels is filled from the four source
  // pixels around its position.
  Work.SetSize(TargetWidth, TargetHeight);
  // A target too large for a bitmap of its own has no rows to fill: nothing is drawn.
  if (Work.Empty()) return;
  if (TargetWidth == FWidth && TargetHeight == FHeight) {
    std::memcpy(Work.FBits, FBits, size_t(FImageSize));
  } else {
    // The steps are fixed point with 15 fractional bits. A width of 3 stretched to 6 gives a step
    // of 65536 / 6 = 10922, so positions 0, 10922, 21844, 32766, 43688, 54610 read from columns 0,
    // 0, 0, 0, 1, 1.
    const int64_t StepX = (int64_t(FWidth - 1) << 15) / TargetWidth;
    const int64_t StepY = (int64_t(FHeight - 1) << 15) / TargetHeight;
    int64_t PosY = 0;
    for (int Y = 0; Y < TargetHeight; ++Y, PosY += StepY) {
      const int Row = int(PosY >> 15);
      // At the last row or column the neighbour is the pixel itself.
      const int NextRow = std::min(Row + 1, FHeight - 1);
      const int64_t FracY = PosY & 0x7FFF;
      const uint8_t* Top = FRows[size_t(Row)];
      const uint8_t* Bottom = FRows[size_t(NextRow)];
      uint8_t* Out = Work.FRows[size_t(Y)];
      int64_t PosX = 0;
      for (int X = 0; X < TargetWidth; ++X, PosX += StepX) {
        const int Column = int(PosX >> 15);
        const int NextColumn = std::min(Column + 1, FWidth - 1);
        const int64_t FracX = PosX & 0x7FFF;
        // The four weights add up to at most 32768. With both fractions 0, W00 is 32768 and the
        // source pixel comes through unchanged after the shift by 15.
        const int64_t W00 = ((32768 - FracY) * (32768 - FracX)) >> 15;
        const int64_t W01 = ((32768 - FracY) * FracX) >> 15;
        const int64_t W10 = (FracY * (32768 - FracX)) >> 15;
        const int64_t W11 = (FracY * FracX) >> 15;
        for (int Channel = 0; Channel < 3; ++Channel) {
          const int64_t Sum = Top[Column * 3 + Channel] * W00 + Top[NextColumn * 3 + Channel] * W01 +
                              Bottom[Column * 3 + Channel] * W10 + Bottom[NextColumn * 3 + Channel] * W11;
          Out[X * 3 + Channel] = Clamp(int(Sum >> 15));
        }
      }
    }
  }
  // The stretched copy keeps the transparency, keyed by the colour resolved on the original, so a
  // default key still means this picture's top-left colour.
  Work.SetTransparent(Transparent());
  Work.FTransparentColor = EffectiveTransparentColor();
  // The palette is selected by the Draw that called this.
  Work.FSkipPalette = true;
  Work.Draw(ACanvas, Rect);
}

void TkvBitmap::FastStretchDraw(TCanvas* ACanvas, const RECT& Rect) {
  const int TargetWidth = Rect.right - Rect.left;
  const int TargetHeight = Rect.bottom - Rect.top;
  if (Empty() || TargetWidth <= 0 || TargetHeight <= 0) return;
  if (Transparent()) {
    TkvBitmap Work;
    Work.SetSize(TargetWidth, TargetHeight);
    // COLORONCOLOR drops rows and columns instead of blending them, so the transparent colour
    // stays exact and the mask still finds it.
    SetStretchBltMode(Work.FMemoryDC, COLORONCOLOR);
    StretchBlt(Work.FMemoryDC, 0, 0, TargetWidth, TargetHeight, FMemoryDC, 0, 0, FWidth, FHeight, SRCCOPY);
    Work.FTransparentColor = EffectiveTransparentColor();
    Work.SetTransparent(true);
    Work.TransparentDraw(ACanvas, Rect);
  } else {
    // The target's stretch mode is changed only for this blit and then put back.
    HDC Target = CanvasHandle(ACanvas);
    const int OldMode = SetStretchBltMode(Target, COLORONCOLOR);
    StretchBlt(Target, Rect.left, Rect.top, TargetWidth, TargetHeight, FMemoryDC, 0, 0, FWidth, FHeight,
               SRCCOPY);
    SetStretchBltMode(Target, OldMode);
  }
}

void TkvBitmap::TileDraw(TCanvas* ACanvas, const RECT& Rect) {
  if (Empty()) return;
  HPALETTE OldPalette = nullptr;
  // The palette is selected once for all the tiles. The scope guard clears FSkipPalette and ends
  // the palette draw even if a tile throws.
  BeginPaletteDraw(ACanvas, OldPalette);
  FSkipPalette = true;
  const TScopeExit Restore([this, ACanvas, OldPalette] {
    FSkipPalette = false;
    EndPaletteDraw(ACanvas, OldPalette);
  });
  // Positions are reckoned in 64 bits: near the ends of the coordinate range the next tile's
  // position would wrap round, and a tile that reaches past the range lies off every surface, as
  // do all after it.
  for (int64_t Y = 0; Y < Rect.bottom; Y += FHeight) {
    const int64_t Top = Y - Rect.top;
    if (Top + FHeight > std::numeric_limits<int32_t>::max()) break;
    for (int64_t X = 0; X < Rect.right; X += FWidth) {
      const int64_t Left = X - Rect.left;
      if (Left + FWidth > std::numeric_limits<int32_t>::max()) break;
      Draw(ACanvas, RECT{int32_t(Left), int32_t(Top), int32_t(Left + FWidth), int32_t(Top + FHeight)});
    }
  }
}

// --- pixel access ------------------------------------------------------------------------------

uint8_t* TkvBitmap::ScanLine(int32_t Row) const {
  // Returns null for a row outside the picture. Rows are top-down, with 3 bytes per pixel in blue,
  // green, red order.
  if (Row < 0 || Row >= FHeight) return nullptr;
  return FRows[size_t(Row)];
}

TColor TkvBitmap::PixelColor(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
  const uint8_t* Pixel = FRows[size_t(Y)] + X * 3;
  // Packs red into the low byte: blue 0x10, green 0x20 and red 0x30 give 0x102030.
  return TColor(Pixel[2] | (Pixel[1] << 8) | (Pixel[0] << 16));
}

// Writes outside the picture are ignored.
void TkvBitmap::SetPixelColor(int32_t X, int32_t Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  const TRgb Rgb = ToRgb(Color);
  uint8_t* Pixel = FRows[size_t(Y)] + X * 3;
  Pixel[0] = Rgb.B;
  Pixel[1] = Rgb.G;
  Pixel[2] = Rgb.R;
}

template <class F>
void TkvBitmap::ForEachPixel(F&& Operation) {
  for (int32_t Y = 0; Y < FHeight; ++Y) {
    uint8_t* Pixel = FRows[size_t(Y)];
    // Steps over pixels only; the padding at the end of each row is never passed to Operation.
    for (int32_t X = 0; X < FWidth; ++X, Pixel += 3) Operation(Pixel);
  }
}

// The same table is applied to all three channels.
void TkvBitmap::ApplyTable(const std::array<uint8_t, 256>& Table) {
  ForEachPixel([&](uint8_t* Pixel) {
    Pixel[0] = Table[Pixel[0]];
    Pixel[1] = Table[Pixel[1]];
    Pixel[2] = Table[Pixel[2]];
  });
}

// --- pixel operations --------------------------------------------------------------------------

void TkvBitmap::BlurPass(int32_t Distance) {
  if (Empty()) return;
  // Coordinates are clamped to the picture: a longer distance reaches no further than its edges.
  const int32_t Reach = std::max(FWidth, FHeight);
  // A distance of 0 averages a pixel with itself four times, which leaves it unchanged.
  Distance = std::clamp(Distance, -Reach, Reach);
  auto At = [&](int X, int Y) {
    // Reads the rows as they stand, so rows above the current one already hold this pass's
    // results.
    return FRows[size_t(std::clamp(Y, 0, FHeight - 1))] + std::clamp(X, 0, FWidth - 1) * 3;
  };
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X) {
      const uint8_t* A = At(X - Distance, Y - Distance);
      const uint8_t* B = At(X + Distance, Y - Distance);
      const uint8_t* C = At(X - Distance, Y + Distance);
      const uint8_t* D = At(X + Distance, Y + Distance);
      uint8_t* Pixel = FRows[size_t(Y)] + X * 3;
      for (int Channel = 0; Channel < 3; ++Channel)
        Pixel[Channel] = uint8_t((A[Channel] + B[Channel] + C[Channel] + D[Channel]) / 4);
    }
  Changed(this);
}

void TkvBitmap::ApplyContrast(int32_t Amount) {
  if (Empty()) return;
  std::array<uint8_t, 256> Table;
  for (int Value = 0; Value < 256; ++Value) {
    // Values below 127 move down and the rest move up, each by its distance from 128 scaled by
    // Amount / 256. With Amount 128, 0 becomes 0 - 64, clamped to 0, and 200 becomes 200 + 36 =
    // 236.
    const int64_t Spread = int64_t(std::abs(128 - Value)) * Amount / 256;
    Table[size_t(Value)] = ClampWide(Value < 127 ? Value - Spread : Value + Spread);
  }
  ApplyTable(Table);
  Changed(this);
}

// Each pixel is averaged with the inverse of its lower-right neighbour. The bottom row has no
// neighbour below, so the last two rows are weighed against one pixel of the bottom row as it
// was before the pass.
void TkvBitmap::ApplyEmboss() {
  if (Empty()) return;
  const std::vector<uint8_t> Bottom(FRows[size_t(FHeight - 1)], FRows[size_t(FHeight - 1)] + FWidth * 3);
  // The pixel at column 1 of the bottom row, or column 0 when the picture is one pixel wide.
  const uint8_t* Fixed = Bottom.data() + std::min(1, FWidth - 1) * 3;
  for (int Y = 0; Y < FHeight; ++Y) {
    uint8_t* Pixel = FRows[size_t(Y)];
    for (int X = 0; X < FWidth; ++X, Pixel += 3) {
      const uint8_t* Neighbour =
          Y < FHeight - 2 ? FRows[size_t(Y + 1)] + std::min(X + 1, FWidth - 1) * 3 : Fixed;
      for (int Channel = 0; Channel < 3; ++Channel)
        Pixel[Channel] = uint8_t(((255 - Neighbour[Channel]) + Pixel[Channel]) / 2);
    }
  }
  Changed(this);
}

void TkvBitmap::ApplyFlip(bool Horizontal) {
  if (Empty()) return;
  if (Horizontal) {
    for (int Y = 0; Y < FHeight; ++Y) {
      uint8_t* Row = FRows[size_t(Y)];
      // Swaps whole 3-byte pixels from the two ends inwards; an odd middle column stays where it
      // is.
      for (int Left = 0, Right = FWidth - 1; Left < Right; ++Left, --Right)
        std::swap_ranges(Row + Left * 3, Row + Left * 3 + 3, Row + Right * 3);
    }
  } else {
    // Whole rows are swapped through a buffer; an odd middle row stays where it is.
    std::vector<uint8_t> Buffer(static_cast<size_t>(FWidth) * 3);
    for (int Top = 0, Bottom = FHeight - 1; Top < Bottom; ++Top, --Bottom) {
      std::memcpy(Buffer.data(), FRows[size_t(Top)], Buffer.size());
      std::memcpy(FRows[size_t(Top)], FRows[size_t(Bottom)], Buffer.size());
      std::memcpy(FRows[size_t(Bottom)], Buffer.data(), Buffer.size());
    }
  }
  Changed(this);
}

void TkvBitmap::ApplyGaussianBlur(int32_t Amount) {
  if (Empty()) return;
  // Runs one blur pass per distance from Amount down to 1, so Amount 3 gives passes 3, 2 and 1. An
  // Amount of 0 or less runs none.
  int32_t Distance = Amount;
  // From the picture's size on, every pass is the same: each pixel becomes the average of the
  // four corners. The brightest corner loses at least one step a pass until all four agree, so
  // such passes settle within a few hundred; once one changes nothing the rest would not either.
  const int32_t Reach = std::max(FWidth, FHeight);
  std::vector<uint8_t> Before;
  for (; Distance > Reach; --Distance) {
    Before.assign(FBits, FBits + FImageSize);
    BlurPass(Distance);
    if (std::equal(Before.begin(), Before.end(), FBits)) {
      // A pass at Reach would equal the one that just changed nothing, so the remaining passes
      // start one below it.
      Distance = Reach - 1;
      break;
    }
  }
  for (; Distance >= 1; --Distance) BlurPass(Distance);
}

void TkvBitmap::ApplyGrayScale() {
  if (Empty()) return;
  std::array<uint8_t, 256> Third;
  // Each channel is divided by 3 before the sum, so the sum never passes 85 * 3 = 255. White stays
  // 255, and a pixel of 2, 2, 2 becomes 0.
  for (int Value = 0; Value < 256; ++Value) Third[size_t(Value)] = uint8_t(Value / 3);
  ForEachPixel([&](uint8_t* Pixel) {
    const uint8_t Gray = uint8_t(Third[Pixel[0]] + Third[Pixel[1]] + Third[Pixel[2]]);
    Pixel[0] = Pixel[1] = Pixel[2] = Gray;
  });
  Changed(this);
}

void TkvBitmap::ApplyInvert() {
  if (Empty()) return;
  ForEachPixel([](uint8_t* Pixel) {
    Pixel[0] = uint8_t(255 - Pixel[0]);
    Pixel[1] = uint8_t(255 - Pixel[1]);
    Pixel[2] = uint8_t(255 - Pixel[2]);
  });
  Changed(this);
}

void TkvBitmap::ApplyLightness(int32_t Amount) {
  if (Empty()) return;
  std::array<uint8_t, 256> Table;
  for (int Value = 0; Value < 256; ++Value)
    Table[size_t(Value)] = ClampWide(Amount <= 0 ? Value - Value * -int64_t(Amount) / 256
                                                 : Value + int64_t(Amount) * (255 - Value) / 256);
  ApplyTable(Table);
  Changed(this);
}

void TkvBitmap::MakeMask(TColor Color) {
  if (Empty()) return;
  const TRgb Key = ToRgb(Color);
  ForEachPixel([&](uint8_t* Pixel) {
    // Pixels of the given colour turn black and all others turn white, which is the shape GetMask
    // expects.
    const uint8_t Value = PixelIs(Pixel, Key) ? 0 : 255;
    Pixel[0] = Pixel[1] = Pixel[2] = Value;
  });
  Changed(this);
}

void TkvBitmap::ReplaceColor(TColor OldColor, TColor NewColor) {
  if (Empty()) return;
  const TRgb From = ToRgb(OldColor);
  const TRgb To = ToRgb(NewColor);
  ForEachPixel([&](uint8_t* Pixel) {
    // Only exact matches are replaced; near colours stay as they are.
    if (!PixelIs(Pixel, From)) return;
    Pixel[0] = To.B;
    Pixel[1] = To.G;
    Pixel[2] = To.R;
  });
  Changed(this);
}

void TkvBitmap::AddColorOffsets(int32_t R, int32_t G, int32_t B) {
  if (Empty()) return;
  std::array<uint8_t, 256> Red, Green, Blue;
  for (int Value = 0; Value < 256; ++Value) {
    // Each channel gets its own table of shifted values clamped to 0..255, so red + 40 maps 230 to
    // 255.
    Red[size_t(Value)] = ClampWide(int64_t(Value) + R);
    Green[size_t(Value)] = ClampWide(int64_t(Value) + G);
    Blue[size_t(Value)] = ClampWide(int64_t(Value) + B);
  }
  ForEachPixel([&](uint8_t* Pixel) {
    Pixel[0] = Blue[Pixel[0]];
    Pixel[1] = Green[Pixel[1]];
    Pixel[2] = Red[Pixel[2]];
  });
  Changed(this);
}

void TkvBitmap::ApplyColor(int32_t R, int32_t G, int32_t B) {
  if (Empty()) return;
  // When a transparent colour is set, pixels of that colour are left alone so they stay
  // transparent.
  const bool Skip = FTransparentColor != clNone;
  const TRgb Key = Skip ? ToRgb(FTransparentColor) : TRgb{};
  // Each argument is halved and then centred on 128: 256 leaves a channel unchanged, 0 subtracts
  // 128 and 510 adds 127.
  const int DeltaR = R / 2 - 128, DeltaG = G / 2 - 128, DeltaB = B / 2 - 128;
  ForEachPixel([&](uint8_t* Pixel) {
    if (Skip && PixelIs(Pixel, Key)) return;
    Pixel[0] = Clamp(Pixel[0] + DeltaB);
    Pixel[1] = Clamp(Pixel[1] + DeltaG);
    Pixel[2] = Clamp(Pixel[2] + DeltaR);
  });
  Changed(this);
}

// The rotation maps every target pixel back into the source on a doubled grid (u, v are twice the
// distance from the centre plus one), so pixel centres, not corners, turn about the centre.
void TkvBitmap::ApplyRotation(POINT Center, double Angle) {
  if (Empty()) return;
  // A coordinate of -1 selects the middle of the picture.
  const int CX = Center.x == -1 ? FWidth / 2 : Center.x;
  const int CY = Center.y == -1 ? FHeight / 2 : Center.y;
  const double Theta = -Angle * std::numbers::pi / 180.0;
  const double Cos = std::cos(Theta), Sin = std::sin(Theta);
  std::vector<uint8_t> Result(static_cast<size_t>(FImageSize));
  // Source positions that fall outside the picture take the colour of the top-left pixel.
  const uint8_t* Fill = FRows[0];
  for (int Y = 0; Y < FHeight; ++Y) {
    uint8_t* Out = Result.data() + size_t(Y) * size_t(FRowSize);
    // The padding bytes of each row are carried over so the final copy leaves them as they were.
    std::memcpy(Out + FWidth * 3, FRows[size_t(Y)] + FWidth * 3, size_t(FRowGap));
    for (int X = 0; X < FWidth; ++X) {
      // A centre far outside the picture puts the sources beyond the range of an int.
      const double U = 2.0 * (double(X) - CX) + 1, V = 2.0 * (double(Y) - CY) + 1;
      // At an angle of 0, U * Cos - V * Sin is U, so SX = CX + (2 * (X - CX) + 1 - 1) / 2 = X and
      // every pixel stays in place.
      const int64_t SX = CX + (int64_t(std::nearbyint(U * Cos - V * Sin)) - 1) / 2;
      const int64_t SY = CY + (int64_t(std::nearbyint(U * Sin + V * Cos)) - 1) / 2;
      const uint8_t* Source =
          SX >= 0 && SY >= 0 && SX < FWidth && SY < FHeight ? FRows[size_t(SY)] + SX * 3 : Fill;
      std::memcpy(Out + X * 3, Source, 3);
    }
  }
  // The result is built in a separate buffer, because each target pixel reads a source pixel that
  // may already have been overwritten.
  std::memcpy(FBits, Result.data(), Result.size());
  Changed(this);
}

void TkvBitmap::ApplySaturation(int32_t Amount) {
  if (Empty()) return;
  ForEachPixel([&](uint8_t* Pixel) {
    const int Gray = Pixel[0] / 3 + Pixel[1] / 3 + Pixel[2] / 3;
    for (int Channel = 0; Channel < 3; ++Channel)
      Pixel[Channel] =
          ClampWide(Gray + int64_t(Amount) * Pixel[Channel] / 256 - int64_t(Amount) * Gray / 256);
  });
  Changed(this);
}

void TkvBitmap::ApplySharpen(int32_t Distance) {
  if (Empty()) return;
  // As for the blur: the neighbours are clamped to the picture, so its size is as far as they go.
  const int32_t Reach = std::max(FWidth, FHeight);
  Distance = std::clamp(Distance, -Reach, Reach);
  // Reads from a copy, so each result comes from the untouched neighbours.
  const std::vector<uint8_t> Source(FBits, FBits + FImageSize);
  auto At = [&](int X, int Y) {
    return Source.data() + size_t(std::clamp(Y, 0, FHeight - 1)) * size_t(FRowSize) +
           std::clamp(X, 0, FWidth - 1) * 3;
  };
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X)
      for (int Channel = 0; Channel < 3; ++Channel) {
        int Sum = 0;
        for (int DY = -1; DY <= 1; ++DY)
          for (int DX = -1; DX <= 1; ++DX)
            if (DX || DY) Sum += At(X + DX * Distance, Y + DY * Distance)[Channel];
        // The centre counts 256 and each of the eight neighbours -16, all divided by 128. On a
        // flat area of value v the result is (256v - 128v) / 128 = v, so only edges change.
        FRows[size_t(Y)][X * 3 + Channel] = Clamp((256 * At(X, Y)[Channel] - 16 * Sum) / 128);
      }
  Changed(this);
}

void TkvBitmap::ApplySponge(int32_t Amount) {
  if (Empty()) return;
  // Twice the random offset (below Amount) must stay an int; offsets of this size already reach
  // far past any picture's edges, to which they are clamped.
  Amount = std::min(Amount, std::numeric_limits<int32_t>::max() / 2 + 1);
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X) {
      const int A = RandomBelow(Amount);
      // A is below Amount, and the offset A - RandomBelow(2A) lies from -A + 1 to A, so Amount 1
      // always gives an offset of 0.
      const int SX = std::clamp(X + A - RandomBelow(2 * A), 0, FWidth - 1);
      const int SY = std::clamp(Y + A - RandomBelow(2 * A), 0, FHeight - 1);
      // memmove, because the source pixel may be the target pixel itself.
      std::memmove(FRows[size_t(Y)] + X * 3, FRows[size_t(SY)] + SX * 3, 3);
    }
  Changed(this);
}

void TkvBitmap::ApplyWave(bool Wrap, double Ratio, double YDiv, double XDiv) {
  if (YDiv == 0 || XDiv == 0 || Empty()) return;
  // Shifts and coordinates are reckoned in 64 bits: a large ratio shifts far past the range of
  // an int, and wrapping must still land inside the picture. A shift that is no number moves
  // nothing; one beyond 10^18 is as far off the picture as any larger one.
  auto Shift = [Ratio](double Angle) {
    const double Value = std::nearbyint(Ratio * std::sin(Angle));
    if (std::isnan(Value)) return int64_t(0);
    return int64_t(std::clamp(Value, -1e18, 1e18));
  };
  // Each row is shifted sideways by the sine of its row index divided by YDiv, and each column is
  // shifted up or down by the sine of its column index divided by XDiv.
  std::vector<int64_t> RowShift(static_cast<size_t>(FHeight)), ColumnShift(static_cast<size_t>(FWidth));
  for (int Y = 0; Y < FHeight; ++Y) RowShift[size_t(Y)] = Shift(Y / YDiv);
  for (int X = 0; X < FWidth; ++X) ColumnShift[size_t(X)] = Shift(X / XDiv);
  auto WrapNegative = [](int64_t K, int64_t Size) { return Size - ((-K) % Size) - 1; };
  // Starts all white, so in non-wrapping mode every pixel whose source falls outside the picture
  // stays white.
  std::vector<uint8_t> Result(size_t(FImageSize), 0xFF);
  for (int Y = 0; Y < FHeight; ++Y) {
    uint8_t* Out = Result.data() + size_t(Y) * size_t(FRowSize);
    std::memcpy(Out + FWidth * 3, FRows[size_t(Y)] + FWidth * 3, size_t(FRowGap));
    for (int X = 0; X < FWidth; ++X) {
      int64_t SX = X + RowShift[size_t(Y)];
      int64_t SY = Y + ColumnShift[size_t(X)];
      if (Wrap) {
        if (SX < 0)
          SX = WrapNegative(SX, FWidth);
        else if (SX >= FWidth)
          SX %= FWidth;
        if (SY < 0)
          SY = WrapNegative(SY, FHeight);
        else if (SY >= FHeight)
          SY = FHeight > 1 ? SY % (FHeight - 1) : 0;
      } else if (SX < 0 || SY < 0 || SX >= FWidth || SY >= FHeight) {
        continue;  // stays white
      }
      std::memcpy(Out + X * 3, FRows[size_t(SY)] + SX * 3, 3);
    }
  }
  // The result is built in a separate buffer because the source pixels are read from the original
  // bytes.
  std::memcpy(FBits, Result.data(), Result.size());
  Changed(this);
}
