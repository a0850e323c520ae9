#include "vcontrols/imaging/vcbitmap.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "platform/gdi/gdi.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/paint.h"
#include "vcontrols/common/changelink.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/rowcopy.h"

KORCAM_REGISTER_CLASS(TvcBitmap)

namespace {

// A screen device context for the duration of a conversion.
class TScreenDC {
 public:
  TScreenDC() : FDC(GetDC(nullptr)) {}
  ~TScreenDC() { ReleaseDC(nullptr, FDC); }
  TScreenDC(const TScreenDC&) = delete;
  TScreenDC& operator=(const TScreenDC&) = delete;
  operator HDC() const { return FDC; }

 private:
  HDC FDC;
};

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

}  // namespace

TvcBitmap::TvcBitmap() : FCanvas(std::make_unique<TCanvas>()) {
  // Drawing on the bitmap's canvas changes its pixels (see PixelsFromSource).
  FCanvas->OnChange = TNotifyEvent(this, &TvcBitmap::CanvasChanged);
}

TvcBitmap::~TvcBitmap() {
  FLinks.clear();
  FreeStoredBits();
  ClearImage();
  FCanvas->OnChange = TNotifyEvent();
}

// --- image life -------------------------------------------------------------------------------

void TvcBitmap::ClearImage() {
  FCanvas->SetHandle(nullptr);
  if (FMemoryDC) {
    SelectObject(FMemoryDC, FPreviousBitmap);
    DeleteDC(FMemoryDC);
    FMemoryDC = nullptr;
    FPreviousBitmap = nullptr;
  }
  if (FDibHandle) {
    DeleteObject(FDibHandle);
    FDibHandle = nullptr;
  }
  FRowStarts.clear();
  FMask.reset();
  FWidth = FHeight = 0;
  FRowPad = FRowSize = FImageSize = 0;
  FPixelData = nullptr;
  FPixelsFromSource = false;
}

void TvcBitmap::Clear() {
  FreeStoredBits();
  ClearImage();
}

void TvcBitmap::FillDibHeader() {
  FDibHeader = BITMAPINFOHEADER{};
  FDibHeader.biSize = sizeof(BITMAPINFOHEADER);
  FDibHeader.biWidth = FWidth;
  FDibHeader.biHeight = -FHeight;
  FDibHeader.biPlanes = 1;
  FDibHeader.biBitCount = 24;
  FDibHeader.biCompression = BI_RGB;
}

bool TvcBitmap::MakeSection() {
  FDibInfo = BITMAPINFO{};
  FDibInfo.bmiHeader = FDibHeader;
  void* Bits = nullptr;
  FDibHandle = FWidth > 0 && FHeight > 0
                   ? CreateDIBSection(nullptr, &FDibInfo, DIB_RGB_COLORS, &Bits, nullptr, 0)
                   : nullptr;
  FPixelData = FDibHandle ? static_cast<uint8_t*>(Bits) : nullptr;
  return FDibHandle != nullptr;
}

void TvcBitmap::SetupRows() {
  if (!FDibHandle) {
    ClearImage();
  } else {
    FRowPad = FWidth % 4;
    FRowSize = vcRowSize(FWidth);
    FImageSize = FRowSize * FHeight;
    FRowStarts.resize(size_t(FHeight));
    for (int32_t Y = 0; Y < FHeight; ++Y) FRowStarts[size_t(Y)] = FPixelData + size_t(Y) * size_t(FRowSize);
    FMemoryDC = CreateCompatibleDC(nullptr);
    FPreviousBitmap = SelectObject(FMemoryDC, FDibHandle);
    FCanvas->SetHandle(FMemoryDC);
  }
  Changed(this);
}

void TvcBitmap::CreateDib(int32_t AWidth, int32_t AHeight) {
  // New content: pixels parked by StoreBits would otherwise come back over it on RestoreBits.
  FreeStoredBits();
  ClearImage();
  if (AWidth <= 0 || AHeight <= 0) return;
  FWidth = AWidth;
  FHeight = AHeight;
  FillDibHeader();
  MakeSection();
  SetupRows();
  if (Empty()) return;
  FCanvas->Brush()->SetColor(TColor(0xFFFFFF));
  FCanvas->FillRect(RECT{0, 0, FWidth, FHeight});
}

void TvcBitmap::EnsureSize(int32_t AWidth, int32_t AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  CreateDib(AWidth, AHeight);
}

void TvcBitmap::SetWidth(int32_t Value) {
  EnsureSize(Value, FHeight);
}

void TvcBitmap::SetHeight(int32_t Value) {
  EnsureSize(FWidth, Value);
}

void TvcBitmap::StretchResize(int32_t AWidth, int32_t AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  TvcBitmap Copy;
  Copy.Assign(this);
  CreateDib(AWidth, AHeight);
  if (!Empty()) FCanvas->StretchDraw(RECT{0, 0, FWidth, FHeight}, &Copy);
}

namespace {

// The rows of a 24- or 32-bit DIB section where they lie, as GetDIBits would convert them to 24
// bits (the fourth byte of 32-bit pixels dropped).
struct TDirectRows {
  const uint8_t* First = nullptr;  // the top row
  ptrdiff_t Stride = 0;            // from one row to the next down (a section may be bottom-up)
  int32_t Width = 0;
  int32_t Height = 0;
  bool Wide = false;  // 32-bit pixels

  void Copy(uint8_t* Pixels, int32_t RowSize, int32_t FirstRow, int32_t EndRow) const {
    for (int32_t Y = FirstRow; Y < EndRow; ++Y) {
      const uint8_t* Row = First + Stride * Y;
      uint8_t* Target = Pixels + size_t(Y) * size_t(RowSize);
      if (Wide)
        gdi::PackPixels32To24(Row, Target, Width);
      else
        std::memcpy(Target, Row, size_t(Width) * 3);
    }
  }

  // The same through Through.
  void CopyThrough(const vcfx::TvcRowCopy& Through, uint8_t* Pixels, int32_t RowSize, int32_t FirstRow,
                   int32_t EndRow) const {
    for (int32_t Y = FirstRow; Y < EndRow; ++Y)
      vcfx::CopyRowThrough(Through, First + Stride * Y, Wide ? 4 : 3, Pixels + size_t(Y) * size_t(RowSize),
                           Width);
  }
};

// The direct rows of Source; false for any other kind of bitmap. Found on the calling thread.
bool DirectRowsOf(TBitmap* Source, TDirectRows& Rows) {
  if (Source->HandleType() != bmDIB) return false;
  const TPixelFormat Format = Source->PixelFormat();
  if (Format != pf24bit && Format != pf32bit) return false;
  Rows.Width = Source->Width();
  Rows.Height = Source->Height();
  Rows.Wide = Format == pf32bit;
  if (Rows.Width <= 0 || Rows.Height <= 0) return true;
  Rows.First = static_cast<const uint8_t*>(Source->ScanLine(0));
  Rows.Stride =
      Rows.Height > 1 ? static_cast<const uint8_t*>(Source->ScanLine(1)) - Rows.First : ptrdiff_t(0);
  return true;
}

// The pixels of a 24- or 32-bit DIB section row by row; false for any other kind of bitmap. The
// rows are cut into bands on the effect threads as the effects cut them: the frame of a live
// picture is copied in just before its effects run, the workers are awake for them already, and
// each finds its rows of the copy in its own cache for the first effect.
bool CopyDirectColorRows(TBitmap* Source, uint8_t* Pixels, int32_t RowSize, TvcBandPool& Bands) {
  TDirectRows Rows;
  if (!DirectRowsOf(Source, Rows)) return false;
  if (Rows.Width <= 0 || Rows.Height <= 0) return true;
  const int64_t SourceBytes = int64_t(Rows.Width) * (Rows.Wide ? 4 : 3);
  Bands.RunStreamingRanges(Rows.Height, SourceBytes, [&](int32_t FirstRow, int32_t EndRow) {
    Rows.Copy(Pixels, RowSize, FirstRow, EndRow);
  });
  return true;
}

// The bytes of a band of LoadFromBitmapInBands: its rows and what the processor does to them stay
// in the first two levels of the cache.
constexpr int32_t LoadBandBytes = 64 * 1024;

}  // namespace

void TvcBitmap::LoadFromBitmap(TBitmap* Source) {
  FreeStoredBits();
  if (!Empty() && Source->Width() == FWidth && Source->Height() == FHeight) {
    // A picture of the same size (the next frame of a video) goes into the section the bitmap
    // already has: the image is replaced all the same, without a new frame-sized allocation.
    FMask.reset();
    if (!CopyDirectColorRows(Source, FPixelData, FRowSize, FWorkspace.Scratch.Bands())) {
      TScreenDC Screen;
      GetDIBits(Screen, Source->Handle(), 0, UINT(FHeight), FPixelData, &FDibInfo, DIB_RGB_COLORS);
    }
    Changed(this);
  } else {
    ClearImage();
    FWidth = Source->Width();
    FHeight = Source->Height();
    FImageSize = vcRowSize(FWidth) * FHeight;
    FillDibHeader();
    if (MakeSection() &&
        !CopyDirectColorRows(Source, FPixelData, vcRowSize(FWidth), FWorkspace.Scratch.Bands())) {
      TScreenDC Screen;
      GetDIBits(Screen, Source->Handle(), 0, UINT(FHeight), FPixelData, &FDibInfo, DIB_RGB_COLORS);
    }
    SetupRows();
    if (Empty()) return;
  }
  NoteSource(Source);
}

bool TvcBitmap::LoadFromBitmapInBands(TBitmap* Source, TvcBandProcessor& Processor, bool Changes) {
  TDirectRows Rows;
  if (Empty() || Source->Width() != FWidth || Source->Height() != FHeight || !DirectRowsOf(Source, Rows))
    return false;
  FMask.reset();
  // An even number of rows, so that a reader of row pairs (JPEG's halved chroma) gets whole pairs.
  const int32_t BandRows = std::max<int32_t>(2, LoadBandBytes / FRowSize / 2 * 2);
  const vcfx::TvcRowCopy* Through = Processor.TakeRowCopy();
  for (int32_t First = 0; First < FHeight; First += BandRows) {
    const int32_t End = std::min(FHeight, First + BandRows);
    if (Through)
      Rows.CopyThrough(*Through, FPixelData, FRowSize, First, End);
    else
      Rows.Copy(FPixelData, FRowSize, First, End);
    Processor.ProcessBand(TvcRaster{RowStart(First), FWidth, End - First, FRowSize});
  }
  Changed(this);
  NoteSource(Source);
  if (Changes) PixelsChanged();
  return true;
}

void TvcBitmap::NoteSource(TBitmap* Source) {
  BITMAP Info{};
  GetObject(Source->Handle(), sizeof(Info), &Info);
  {
    TScreenDC Screen;
    FSourceTraits[1] =
        GetDeviceCaps(Screen, BITSPIXEL) * GetDeviceCaps(Screen, PLANES) < Info.bmPlanes * Info.bmBitsPixel;
  }
  FSourcePixelFormat = Source->PixelFormat();
  if (FSourcePixelFormat == pfCustom) FSourcePixelFormat = FormatOfBitCount(Info.bmBitsPixel);
  FSourceColorTable.fill(RGBQUAD{});
  // Reading the colour table is no change of the source: its change event (a picture's, whose
  // handler may run the image pipeline again) must not fire.
  FSourceTraits[0] = GetDIBColorTable(CanvasHandle(Source->Canvas()), 0, 256, FSourceColorTable.data()) != 0;
  FPixelsFromSource = true;
}

void TvcBitmap::ImportGraphic(TGraphic* Source) {
  TBitmap Bitmap;
  Bitmap.SetSize(Source->Width(), Source->Height());
  Bitmap.Canvas()->Draw(0, 0, Source);
  LoadFromBitmap(&Bitmap);
}

void TvcBitmap::LoadFromGraphic(TGraphic* Source) {
  FreeStoredBits();
  ImportGraphic(Source);
}

void TvcBitmap::LoadFromDibBits(const void* Bits, int32_t ByteCount, POINT Extent) {
  ClearImage();
  FWidth = Extent.x;
  FHeight = Extent.y;
  FImageSize = ByteCount;
  FillDibHeader();
  if (MakeSection()) {
    // Through a bitmap compatible with the screen, as the pixels were stored.
    TScreenDC Screen;
    HBITMAP Compatible = CreateDIBitmap(Screen, &FDibHeader, CBM_INIT, Bits, &FDibInfo, DIB_RGB_COLORS);
    if (Compatible) {
      GetDIBits(Screen, Compatible, 0, UINT(FHeight), FPixelData, &FDibInfo, DIB_RGB_COLORS);
      DeleteObject(Compatible);
    }
  }
  SetupRows();
}

void TvcBitmap::StoreBits() {
  FreeStoredBits();
  if (Empty()) return;
  FStoredPixels.assign(FPixelData, FPixelData + FImageSize);
  FStoredSize = FImageSize;
  FStoredExtent = POINT{FWidth, FHeight};
  const bool FromSource = FPixelsFromSource;
  ClearImage();
  FPixelsFromSource = FromSource;
}

void TvcBitmap::RestoreBits() {
  if (!HasStoredBits()) return;
  const bool FromSource = FPixelsFromSource;
  LoadFromDibBits(FStoredPixels.data(), FStoredSize, FStoredExtent);
  FPixelsFromSource = FromSource && !Empty();
  FreeStoredBits();
}

void TvcBitmap::FreeStoredBits() {
  FStoredPixels = {};
  FStoredExtent = POINT{0, 0};
  FStoredSize = 0;
}

// --- assignment -------------------------------------------------------------------------------

void TvcBitmap::Assign(TPersistent* Source) {
  TBitmap* Bitmap = dynamic_cast<TBitmap*>(Source);
  if (Bitmap && !Bitmap->Empty()) {
    FSourcePixelFormat = Bitmap->PixelFormat();
    LoadFromBitmap(Bitmap);
    SetTransparent(Bitmap->Transparent());
    return;
  }
  if (!Source || Bitmap) {
    FreeStoredBits();
    ClearImage();
    Changed(this);
    return;
  }
  TGraphic* Graphic = dynamic_cast<TGraphic*>(Source);
  if (!Graphic || dynamic_cast<TvcBitmap*>(Source)) {
    TGraphic::Assign(Source);
    return;
  }
  LoadFromGraphic(Graphic);
}

void TvcBitmap::AssignTo(TPersistent* Dest) {
  if (TBitmap* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
    Bitmap->SetPixelFormat(FPixelsFromSource ? FSourcePixelFormat : pf24bit);
    AssignToBitmap(Bitmap);
    Bitmap->SetTransparent(Transparent());
    Bitmap->SetTransparentColor(FTransparentColor);
    return;
  }
  if (TvcBitmap* Target = dynamic_cast<TvcBitmap*>(Dest)) {
    if (Target == this) {
      // Remaking the image for the copy would whiten the very pixels it copies from: a bitmap
      // given itself already holds everything, and only its observers hear of it.
    } else if (Empty()) {
      Target->FreeStoredBits();
      Target->ClearImage();
    } else {
      // The copy fires one change at the end, not one per property set on the way.
      Target->FSuppressChange = true;
      TScopeExit Resume([Target] { Target->FSuppressChange = false; });
      Target->FRespectPalette = FRespectPalette;
      Target->FHalftonePalette = FHalftonePalette;
      Target->CreateDib(FWidth, FHeight);
      if (!Target->Empty()) std::memcpy(Target->FPixelData, FPixelData, size_t(FImageSize));
      Target->SetTransparent(Transparent());
      Target->FSmoothStretching = FSmoothStretching;
      Target->FTransparentColor = FTransparentColor;
      Target->FSourcePixelFormat = FSourcePixelFormat;
      Target->FSourceColorTable = FSourceColorTable;
      Target->FSourceTraits = FSourceTraits;
      Target->FPixelsFromSource = FPixelsFromSource && !Target->Empty();
    }
    Target->Changed(Target);
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TvcBitmap::AssignToBitmap(TBitmap* Target) {
  // An untouched picture goes out at its own depth, but a 5-6-5 one at 24 bits: drawn into a
  // 5-6-5 section its words were packed 5-5-5, and every red and green came out wrong.
  const bool KeepDepth = FPixelsFromSource && FSourcePixelFormat != pf16bit;
  Target->SetPixelFormat(KeepDepth ? FSourcePixelFormat : pf24bit);
  Target->SetSize(FWidth, FHeight);
  if (Target->Empty()) return;
  if (KeepDepth) SetDIBColorTable(Target->Canvas()->Handle(), 0, 256, FSourceColorTable.data());
  if (KeepDepth && FSourcePixelFormat == pf1bit) {
    // A colour drawn into a one-bit picture becomes a bit by the background colour alone (white
    // or not), whatever two colours the picture's table holds: red on black came out all black,
    // a white-on-black table inverted. The pixels are still the source's, each one of its two
    // colours, so each bit is set to the entry its pixel has.
    CopyOutTwoColors(Target);
    Target->SetModified(true);
    return;
  }
  // Drawn opaque: a transparent bitmap is copied pixel for pixel.
  FDrawingForCopy = true;
  TScopeExit Restore([this] { FDrawingForCopy = false; });
  Target->Canvas()->Draw(0, 0, this);
}

void TvcBitmap::CopyOutTwoColors(TBitmap* Target) {
  const auto Distance = [](const uint8_t* Pixel, const RGBQUAD& Entry) {
    const int32_t Blue = Pixel[0] - Entry.rgbBlue, Green = Pixel[1] - Entry.rgbGreen,
                  Red = Pixel[2] - Entry.rgbRed;
    return Blue * Blue + Green * Green + Red * Red;
  };
  for (int32_t Y = 0; Y < FHeight; ++Y) {
    auto* Bits = static_cast<uint8_t*>(Target->ScanLine(Y));
    const uint8_t* Pixel = RowStart(Y);
    std::memset(Bits, 0, (size_t(FWidth) + 7) / 8);
    for (int32_t X = 0; X < FWidth; ++X, Pixel += 3)
      if (Distance(Pixel, FSourceColorTable[1]) < Distance(Pixel, FSourceColorTable[0]))
        Bits[X / 8] |= uint8_t(0x80 >> (X % 8));
  }
}

void TvcBitmap::LoadFromStream(TStream& Stream) {
  TBitmap Bitmap;
  Bitmap.LoadFromStream(Stream);
  LoadFromBitmap(&Bitmap);
}

void TvcBitmap::SaveToStream(TStream& Stream) {
  TBitmap Bitmap;
  AssignToBitmap(&Bitmap);
  Bitmap.SaveToStream(Stream);
}

// --- notification -----------------------------------------------------------------------------

void TvcBitmap::Changed(TObject* Sender) {
  if (FSuppressChange) return;
  TGraphic::Changed(Sender);
  NotifyLinks();
}

void TvcBitmap::NotifyLinks() {
  // A handler may register or unregister links: walk a copy.
  const std::vector<TvcChangeLink*> Links = FLinks;
  for (TvcChangeLink* Link : Links) {
    Link->SenderObject = this;
    Link->Change();
  }
}

void TvcBitmap::RegisterLink(TvcChangeLink* Link) {
  FLinks.push_back(Link);
}

void TvcBitmap::UnregisterLink(TvcChangeLink* Link) {
  const auto Found = std::find(FLinks.begin(), FLinks.end(), Link);
  if (Found != FLinks.end()) FLinks.erase(Found);
}

// --- palettes ---------------------------------------------------------------------------------

bool TvcBitmap::PaletteDisplay() const {
  return FMemoryDC && (FRespectPalette || FHalftonePalette) && GetDeviceCaps(FMemoryDC, BITSPIXEL) <= 8;
}

void TvcBitmap::BuildPalette() {
  if (FPaletteHandle) return;
  if (FSourceTraits[0]) {
    std::vector<uint8_t> Memory(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    LOGPALETTE* Palette = reinterpret_cast<LOGPALETTE*>(Memory.data());
    Palette->palVersion = 0x300;
    Palette->palNumEntries = 256;
    for (int I = 0; I < 256; ++I) {
      const RGBQUAD& Entry = FSourceColorTable[size_t(I)];
      Palette->palPalEntry[I] = PALETTEENTRY{Entry.rgbRed, Entry.rgbGreen, Entry.rgbBlue, 0};
    }
    FPaletteHandle = CreatePalette(Palette);
  } else if (FSourceTraits[1]) {
    TScreenDC Screen;
    FPaletteHandle = CreateHalftonePalette(Screen);
  }
}

HPALETTE TvcBitmap::BeginPaletteDraw(TCanvas* ACanvas) {
  if (!PaletteDisplay()) return nullptr;
  if (FRespectPalette) {
    BuildPalette();
  } else {
    TScreenDC Screen;
    FPaletteHandle = CreateHalftonePalette(Screen);
  }
  if (!FPaletteHandle) return nullptr;
  HDC Dc = CanvasHandle(ACanvas);
  HPALETTE Previous = SelectPalette(Dc, FPaletteHandle, TRUE);
  RealizePalette(Dc);
  return Previous;
}

void TvcBitmap::EndPaletteDraw(TCanvas* ACanvas, HPALETTE Previous) {
  if (!PaletteDisplay()) return;
  if (Previous) SelectPalette(CanvasHandle(ACanvas), Previous, TRUE);
  if (FPaletteHandle) {
    DeleteObject(FPaletteHandle);
    FPaletteHandle = nullptr;
  }
}

// --- pixel operations -------------------------------------------------------------------------

TvcRasterTarget TvcBitmap::Target() {
  return TvcRasterTarget(Raster(), FWorkspace, FTransparentColor, vcSharedRandom());
}

void TvcBitmap::ApplyBlurPass(int32_t Distance) {
  vcfx::ApplyBlurPass(Raster(), Distance, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyContrast(int32_t Amount) {
  vcfx::ApplyContrast(Raster(), Amount, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyEmboss() {
  vcfx::ApplyEmboss(Raster(), FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyFlip(bool Horizontal) {
  vcfx::ApplyFlip(Raster(), Horizontal, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyGaussianBlur(int32_t Amount) {
  vcfx::ApplyGaussianBlur(Raster(), Amount, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyGrayScale() {
  vcfx::ApplyGrayScale(Raster(), FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyInvert() {
  vcfx::ApplyInvert(Raster(), FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyLightness(int32_t Amount) {
  vcfx::ApplyLightness(Raster(), Amount, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::MakeMask(const TvcPixel& Key) {
  vcfx::MakeMask(Raster(), Key);
  PixelsChanged();
}

void TvcBitmap::ReplaceColor(const TvcPixel& OldPixel, const TvcPixel& NewPixel) {
  vcfx::ReplaceColor(Raster(), OldPixel, NewPixel);
  PixelsChanged();
}

void TvcBitmap::ApplyTint(int32_t Red, int32_t Green, int32_t Blue) {
  vcfx::ApplyTint(Raster(), Red, Green, Blue, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyColor(int32_t Red, int32_t Green, int32_t Blue) {
  Target().ApplyColor(Red, Green, Blue);
  PixelsChanged();
}

void TvcBitmap::ApplyRotation(POINT Center, long double Angle) {
  vcfx::ApplyRotation(Raster(), Center.x, Center.y, Angle, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplySaturation(int32_t Amount) {
  vcfx::ApplySaturation(Raster(), Amount, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplySharpen(int32_t Distance) {
  vcfx::ApplySharpen(Raster(), Distance, FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplySponge(int32_t Amount) {
  vcfx::ApplySponge(Raster(), Amount, vcSharedRandom(), FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::ApplyWave(bool Wrap, long double XDiv, long double YDiv, long double Ratio) {
  vcfx::ApplyWave(Raster(), Wrap, XDiv, YDiv, Ratio, FWorkspace.Scratch);
  PixelsChanged();
}

bool TvcBitmap::FusesPixelSteps() const {
  return typeid(*this) == typeid(TvcBitmap);
}

void TvcBitmap::ApplyPixelSteps(const vcfx::TvcPixelStep* Steps, int32_t Count) {
  Target().ApplyPixelSteps(Steps, Count);
  PixelsChanged();
}

void TvcBitmap::ApplyGeometry(const vcfx::TvcGeometrySteps& Steps) {
  Target().ApplyGeometry(Steps);
  PixelsChanged();
}

void TvcBitmap::ApplyEmbossThen(const vcfx::TvcPixelStep* Steps, int32_t Count) {
  Target().ApplyEmbossThen(Steps, Count);
  PixelsChanged();
}

vcfx::TvcPixelStep TvcBitmap::AlphaBlendStep(const TvcBitmap* Blend, int32_t Amount, bool StretchAllowed) {
  if (!Blend || Blend->Empty()) return Target().AlphaBlendStep(nullptr, Amount, StretchAllowed);
  // The stretch draws the blend bitmap opaque with its own smoothing (the same pixels as its
  // bilinear or plain stretch); the stretched copy is cached between frames.
  const TvcBlendSource Source{Blend->Raster(), Blend->Transparent(), Blend->SmoothStretching()};
  return Target().AlphaBlendStep(&Source, Amount, StretchAllowed);
}

void TvcBitmap::ApplyAlphaBlend(const TvcBitmap* Blend, int32_t Amount, bool StretchAllowed) {
  if (Empty() || !Blend || Blend->Empty()) return;
  const vcfx::TvcPixelStep Step = AlphaBlendStep(Blend, Amount, StretchAllowed);
  ApplyPixelSteps(&Step, 1);
}
