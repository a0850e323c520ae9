/*
 * Implements a bitmap image over a GDI bitmap handle, which is either a device-dependent bitmap or
 * a DIB section of a chosen pixel format. HandleNeeded makes the handle lazily, either from the
 * stored size and requested layout or by reloading the file bytes kept while the bitmap is
 * dormant. NewImage rebuilds the handle for a new size or layout and copies the old pixels across.
 * The canvas DC, the cached mask and the cached palette all derive from the handle and are
 * released whenever it changes. Loading parses bitmap files straight into a section or falls back
 * to a decoder, and saving writes a bottom-up file.
 */
#include "platform/forms/graphics/bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/resources.h"
#include "platform/forms/graphics/bitmapfile.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/imagecodec.h"
#include "platform/forms/graphics/picture.h"
#include "platform/forms/graphics/pixelrows.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blt.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdiconsts.h"
#include "platform/gdi/imagefile/bgraimage.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/surface.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TBitmap)

// The canvas of a bitmap: a memory DC holding the bitmap, made when drawing starts and dropped
// whenever the bitmap's handle changes (the next drawing call makes a new one).
class TBitmapCanvas : public TCanvas {
  KORCAM_CLASS(TBitmapCanvas, TCanvas)

 public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // The canvas is detached first. The DC's original bitmap is then reselected, so this bitmap is
  // no longer held by a DC that is being deleted.
  void FreeContext() {
    if (!HandleAllocated()) return;
    HDC DC = FDC;
    SetHandle(nullptr);
    if (FOldBitmap) SelectObject(DC, FOldBitmap);
    DeleteDC(DC);
    FDC = nullptr;
    FOldBitmap = nullptr;
  }

 protected:
  void CreateHandle() override {
    // HandleNeeded runs first so that a dormant or not-yet-allocated image has a handle to select.
    // A zero-size image gets a DC with nothing selected into it.
    FBitmap->HandleNeeded();
    FDC = CreateCompatibleDC(nullptr);
    if (!FDC) return;
    if (FBitmap->FHandle) FOldBitmap = static_cast<HBITMAP>(SelectObject(FDC, FBitmap->FHandle));
    SetHandle(FDC);
  }

 private:
  TBitmap* FBitmap;
  HDC FDC = nullptr;
  HBITMAP FOldBitmap = nullptr;
};
KORCAM_REGISTER_CLASS(TBitmapCanvas)

namespace {

HDC ScreenDC() {
  // Made on first use and kept for the life of the process. It is the reference DC for
  // device-dependent bitmaps.
  static HDC DC = GdiCreateScreenDC();
  return DC;
}

// pf15bit and pf16bit share 16 bits per pixel. Any format not listed falls to 32, so CreateSection
// always receives a usable depth.
int BitCountOf(TPixelFormat Format) {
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
    case pf24bit:
      return 24;
    case pf32bit:
      return 32;
    default:
      return 32;
  }
}

// A device-dependent bitmap reports pfDevice whatever its depth. For a 16-bit section, Is565
// decides between pf16bit and pf15bit.
TPixelFormat FormatOfObject(const TBitmapObject* Object) {
  if (!Object->IsDibSection()) return pfDevice;
  switch (Object->Surface().BitCount) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 16:
      return Is565(Object) ? pf16bit : pf15bit;
    case 24:
      return pf24bit;
    case 32:
      return pf32bit;
    default:
      return pfCustom;
  }
}

COLORREF Rgb(TColor Color) {
  // The mask keeps only the three colour bytes of ColorToRGB's result.
  return COLORREF(ColorToRGB(Color)) & 0xFFFFFF;
}

// A header followed by room for 256 colours, laid out so it can be passed as a BITMAPINFO. With
// bitfields, the first three slots hold the masks instead of colours.
struct TSectionInfo {
  BITMAPINFOHEADER Header;
  uint32_t Colors[256];
};

HBITMAP CreateSection(int32_t Width, int32_t Height, TPixelFormat Format,
                      const std::vector<uint32_t>& Table) {
  TSectionInfo Info{};
  Info.Header.biSize = sizeof(BITMAPINFOHEADER);
  Info.Header.biWidth = Width;
  Info.Header.biHeight = Height;  // bottom-up, as bitmap files keep their rows
  Info.Header.biPlanes = 1;
  Info.Header.biBitCount = WORD(BitCountOf(Format));
  Info.Header.biCompression = BI_RGB;
  // pf16bit is written as BI_BITFIELDS with the 5-6-5 masks. pf15bit stays BI_RGB, which at 16
  // bits means 5-5-5.
  if (Format == pf16bit) {
    Info.Header.biCompression = BI_BITFIELDS;
    Info.Colors[0] = 0xF800, Info.Colors[1] = 0x07E0, Info.Colors[2] = 0x001F;
  } else if (Info.Header.biBitCount <= 8) {
    // An indexed format takes at most 2^bits colours: a 300-entry table is cut to 256 at 8 bits,
    // and to 2 at 1 bit. biClrUsed records the count given, and each entry is masked to 24 bits.
    const size_t Count = std::min<size_t>(Table.size(), size_t(1) << Info.Header.biBitCount);
    Info.Header.biClrUsed = DWORD(Count);
    for (size_t Index = 0; Index < Count; ++Index) Info.Colors[Index] = Table[Index] & 0xFFFFFF;
  }
  void* Bits = nullptr;
  // The bits pointer is not kept; the pixels are reached later through GdiGetBitmap's surface.
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&Info), DIB_RGB_COLORS, &Bits, nullptr,
                          0);
}

// A memory DC with a bitmap selected, for the duration of a transfer.
class TTempDC {
 public:
  // The bitmap is selected only when the DC was made. The destructor reselects the previous
  // object, so the bitmap can afterwards be deleted or selected elsewhere.
  explicit TTempDC(HBITMAP Bitmap) : FDC(CreateCompatibleDC(nullptr)) {
    if (FDC && Bitmap) FOld = SelectObject(FDC, Bitmap);
  }
  ~TTempDC() {
    if (!FDC) return;
    if (FOld) SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  TTempDC(const TTempDC&) = delete;
  TTempDC& operator=(const TTempDC&) = delete;
  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  HGDIOBJ FOld = nullptr;
};

}  // namespace

// 1-bit images default to black then white, 4- and 8-bit images take the standard tables, and
// other formats get no table.
std::vector<uint32_t> DefaultColorTable(TPixelFormat Format) {
  switch (Format) {
    case pf1bit:
      return {0x000000, 0xFFFFFF};
    case pf4bit:
      return gdi::StandardColorTable(4);
    case pf8bit:
      return gdi::StandardColorTable(8);
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------

TBitmap::TBitmap() = default;

// The canvas goes first, so its DC lets go of the bitmap before the handle is deleted.
TBitmap::~TBitmap() {
  FCanvas.reset();
  FreeMask();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas reports a change of the bitmap, and through Changed this also drops
    // the cached mask.
    FCanvas->OnChange = TNotifyEvent(this, [this](TObject*) { Changed(this); });
  }
  return FCanvas.get();
}

void TBitmap::FreeContext() {
  if (FCanvas) FCanvas->FreeContext();
}

void TBitmap::FreeMask() {
  if (FMaskHandle) {
    DeleteObject(FMaskHandle);
    FMaskHandle = nullptr;
  }
}

// The context goes first, because a handle still selected into the canvas DC has to be released
// before it is deleted.
void TBitmap::FreeHandle() {
  FreeContext();
  FreeMask();
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
  if (FPalette) {
    DeleteObject(FPalette);
    FPalette = nullptr;
  }
}

bool TBitmap::GetEmpty() const {
  // A dormant bitmap has no handle but still holds an image, so it does not count as empty.
  return !FHandle && !FDormant;
}

void TBitmap::Changed(TObject* Sender) {
  // Any change invalidates the mask; MaskHandle rebuilds it on demand.
  FreeMask();
  inherited::Changed(Sender);
}

// The layout is read from the live handle when there is one, and from the stored request
// otherwise. Mono is only set for device-dependent images, since a section carries its depth in
// Format.
TBitmap::TLayout TBitmap::CurrentLayout() const {
  TLayout Layout;
  const TBitmapObject* Object = FHandle ? GdiGetBitmap(FHandle) : nullptr;
  if (!Object) return RequestedLayout();
  Layout.Format = FormatOfObject(Object);
  Layout.Type = Layout.Format == pfDevice ? bmDDB : bmDIB;
  Layout.Mono = Layout.Type == bmDDB && Object->IsMonochrome();
  return Layout;
}

TBitmap::TLayout TBitmap::RequestedLayout() const {
  TLayout Layout;
  Layout.Format = FPixelFormat;
  Layout.Type = FPixelFormat == pfDevice ? bmDDB : bmDIB;
  Layout.Mono = Layout.Type == bmDDB && FMonochrome;
  return Layout;
}

// Replaces the handle with an image of the given size and layout. The overlapping top-left part of
// the old pixels is kept on a background of the canvas brush, or white when there is no canvas.
// The palette and mask are dropped because they belong to the old image.
void TBitmap::NewImage(int32_t AWidth, int32_t AHeight, const TLayout& Layout) {
  FreeContext();
  FreeMask();
  if (FPalette) {
    DeleteObject(FPalette);
    FPalette = nullptr;
  }
  FPixelFormat = Layout.Format;
  FMonochrome = Layout.Mono;
  HBITMAP Old = FHandle;
  TBitmapObject* OldObject = Old ? GdiGetBitmap(Old) : nullptr;
  // A zero or negative size leaves no handle and records the size clamped to 0.
  if (AWidth <= 0 || AHeight <= 0) {
    if (Old) DeleteObject(Old);
    FHandle = nullptr;
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    return;
  }

  const bool HaveCanvas = FCanvas != nullptr;
  // These colours govern how pixels convert to and from one bit per pixel during the copy below.
  // Without a canvas they are black and white.
  const COLORREF TextColor = HaveCanvas ? Rgb(FCanvas->Font()->Color()) : 0x000000;
  const COLORREF BkColor = HaveCanvas ? Rgb(FCanvas->Brush()->Color()) : 0xFFFFFF;

  HBITMAP New = nullptr;
  if (Layout.Type == bmDDB) {
    New = Layout.Mono ? CreateBitmap(AWidth, AHeight, 1, 1, nullptr)
                      : CreateCompatibleBitmap(ScreenDC(), AWidth, AHeight);
  } else {
    std::vector<uint32_t> Table;
    const int Bits = BitCountOf(Layout.Format);
    // An indexed depth needs a table. A section of the same depth keeps the old one, a new 1-bit
    // image takes the font and brush colours, and anything else takes the defaults.
    if (Bits <= 8) {
      if (OldObject && OldObject->IsDibSection() && OldObject->Surface().BitCount == Bits)
        Table = OldObject->ColorTable();  // the same depth keeps its colours
      else if (Bits == 1 && HaveCanvas)
        Table = {gdi::ColorRefToRgb(TextColor), gdi::ColorRefToRgb(BkColor)};
      else
        Table = DefaultColorTable(Layout.Format);
    }
    New = CreateSection(AWidth, AHeight, Layout.Format, Table);
  }
  // Thrown before the old handle is deleted, so the old image stays in place.
  if (!New) throw EOutOfResources(SOutOfResources);
  TBitmapObject* NewObject = GdiGetBitmap(New);

  {
    TTempDC Target(New);
    SetTextColor(Target.DC(), TextColor);
    SetBkColor(Target.DC(), BkColor);
    const RECT All{0, 0, AWidth, AHeight};
    if (HaveCanvas)
      ::FillRect(Target.DC(), &All, FCanvas->Brush()->Handle());
    else
      PatBlt(Target.DC(), 0, 0, AWidth, AHeight, WHITENESS);
    if (OldObject) {
      const int32_t CopyWidth = std::min(AWidth, OldObject->Surface().Width);
      const int32_t CopyHeight = std::min(AHeight, OldObject->Surface().Height);
      // Copies involving a 5-6-5 image go through colour values, because the blits read 16-bit
      // pixels as 5-5-5.
      if (Is565(OldObject) || Is565(NewObject)) {
        CopyThroughColors(OldObject, NewObject, CopyWidth, CopyHeight, TextColor, BkColor);
      } else {
        TTempDC Source(Old);
        SetTextColor(Source.DC(), TextColor);
        SetBkColor(Source.DC(), BkColor);
        // Only the overlap is copied. Example: growing 100x50 to 200x80 keeps the old 100x50 in
        // the top-left corner, and the rest keeps the fill.
        BitBlt(Target.DC(), 0, 0, CopyWidth, CopyHeight, Source.DC(), 0, 0, SRCCOPY);
      }
    }
  }
  // The old handle is deleted only after the temporary DCs have released it.
  if (Old) DeleteObject(Old);
  FHandle = New;
  FWidth = AWidth;
  FHeight = AHeight;
}

void TBitmap::HandleNeeded() {
  if (FHandle) return;
  // The bytes are moved out and the flag is cleared before loading, so the bitmap is no longer
  // dormant afterwards even if the load throws.
  if (FDormant) {
    std::vector<uint8_t> Image;
    Image.swap(FDormantImage);
    FDormant = false;
    LoadBitmapFile(Image.data(), Image.size());
    return;
  }
  // Otherwise only a positive stored size makes an image, and an empty bitmap keeps no handle.
  if (FWidth > 0 && FHeight > 0) NewImage(FWidth, FHeight, RequestedLayout());
}

HBITMAP TBitmap::Handle() {
  HandleNeeded();
  return FHandle;
}

// The bitmap takes ownership of Value. The old handle, mask, palette and any dormant bytes are
// freed, and the size and format are read back from the new object. A null Value leaves an empty
// 0x0 bitmap.
void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  FreeHandle();
  FDormant = false;
  FDormantImage.clear();
  FHandle = Value;
  FWidth = FHeight = 0;
  if (TBitmapObject* Object = Value ? GdiGetBitmap(Value) : nullptr) {
    FWidth = Object->Surface().Width;
    FHeight = Object->Surface().Height;
    FPixelFormat = FormatOfObject(Object);
    FMonochrome = !Object->IsDibSection() && Object->IsMonochrome();
  }
  Changed(this);
}

// The caller receives the handle and its ownership. The palette stays with this object, and the
// size becomes 0x0.
HBITMAP TBitmap::ReleaseHandle() {
  HandleNeeded();
  FreeContext();
  FreeMask();
  HBITMAP Result = FHandle;
  FHandle = nullptr;
  FWidth = FHeight = 0;
  return Result;
}

TBitmapHandleType TBitmap::HandleType() const {
  // A dormant bitmap has no handle, so the type follows the stored format.
  if (FDormant) return FPixelFormat == pfDevice ? bmDDB : bmDIB;
  return CurrentLayout().Type;
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == HandleType()) return;
  HandleNeeded();
  TLayout Layout = CurrentLayout();
  if (Value == bmDIB) {
    // A device-dependent image becomes a section of its own depth.
    const TBitmapObject* Object = FHandle ? GdiGetBitmap(FHandle) : nullptr;
    const int Bits = Object ? Object->Surface().BitCount : GdiScreenBitsPerPixel();
    // Device depths map to sections as follows: 1 to pf1bit, 16 to pf15bit, 24 to pf24bit, and
    // anything else to pf32bit. Without a handle, the screen's depth is used.
    Layout = {bmDIB, Bits == 1 ? pf1bit : Bits == 16 ? pf15bit : Bits == 24 ? pf24bit : pf32bit, false};
  } else {
    // Going device-dependent keeps one bit per pixel only when the image was pf1bit.
    Layout = {bmDDB, pfDevice, Layout.Format == pf1bit};
  }
  // An empty bitmap only records the layout, which HandleNeeded applies once a size is set.
  if (Empty()) {
    FPixelFormat = Layout.Format;
    FMonochrome = Layout.Mono;
    return;
  }
  NewImage(FWidth, FHeight, Layout);
  Changed(this);
}

bool TBitmap::Monochrome() const {
  // A live handle answers by its depth, so a 1-bit section also counts as monochrome.
  if (const TBitmapObject* Object = FHandle ? GdiGetBitmap(FHandle) : nullptr)
    return Object->Surface().BitCount == 1;
  return FPixelFormat == pf1bit || (FPixelFormat == pfDevice && FMonochrome);
}

// The class library makes a monochrome image a device-dependent one; the colours of the canvas
// decide which pixels become white (see the file comment).
void TBitmap::SetMonochrome(bool Value) {
  if (Value == Monochrome()) return;
  const TLayout Layout{bmDDB, pfDevice, Value};
  if (Empty()) {
    FPixelFormat = pfDevice;
    FMonochrome = Value;
    return;
  }
  // HandleNeeded revives a dormant image so that NewImage has pixels to copy.
  HandleNeeded();
  NewImage(FWidth, FHeight, Layout);
  Changed(this);
}

TPixelFormat TBitmap::PixelFormat() const {
  if (FHandle) return CurrentLayout().Format;
  return FPixelFormat;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // pfCustom is only reported for section depths that FormatOfObject does not recognise, so it is
  // refused here along with values outside the enumeration.
  if (Value == pfCustom || static_cast<int>(Value) < 0 || static_cast<int>(Value) > pfCustom)
    throw EInvalidGraphic("Invalid pixel format");
  if (Value == PixelFormat()) return;
  // Changing the format clears Monochrome; pfDevice makes an image of the screen's depth.
  const TLayout Layout{Value == pfDevice ? bmDDB : bmDIB, Value, false};
  if (Empty()) {
    FPixelFormat = Value;
    FMonochrome = false;
    return;
  }
  HandleNeeded();
  NewImage(FWidth, FHeight, Layout);
  Changed(this);
}

void TBitmap::SetWidth(int32_t Value) {
  SetSize(Value, FHeight);
}

void TBitmap::SetHeight(int32_t Value) {
  SetSize(FWidth, Value);
}

// Negative sizes clamp to 0. A 0 in either dimension frees the handle through NewImage.
void TBitmap::SetSize(int32_t AWidth, int32_t AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  HandleNeeded();
  // The current layout is kept when there is a handle, so resizing never changes the pixel format.
  NewImage(AWidth, AHeight, FHandle ? CurrentLayout() : RequestedLayout());
  Changed(this);
}

void* TBitmap::ScanLine(int32_t Row) {
  HandleNeeded();
  // The check comes after HandleNeeded, so a dormant image's stored height applies. A zero-size
  // bitmap has no handle and throws.
  if (Row < 0 || Row >= FHeight || !FHandle) throw EInvalidGraphicOperation("Scan line index out of range");
  TBitmapObject* Object = GdiGetBitmap(FHandle);
  if (!Object->IsDibSection()) {
    // Pixel rows are only promised for sections: a device-dependent image becomes one, quietly
    // (nothing about the picture changes).
    const int Bits = Object->Surface().BitCount;
    NewImage(FWidth, FHeight,
             {bmDIB,
              Bits == 1    ? pf1bit
              : Bits == 16 ? pf15bit
              : Bits == 24 ? pf24bit
                           : pf32bit,
              false});
    // NewImage replaced the handle, so the object pointer has to be fetched again.
    Object = GdiGetBitmap(FHandle);
  }
  // Writes through the returned row bypass the canvas, so the mask is freed and will be rebuilt
  // from the new pixels.
  FreeMask();
  return Object->Surface().Row(Row);
}

// Gives the bytes per row of the current handle, or 0 when there is no image.
int32_t TBitmap::RowBytes() {
  HandleNeeded();
  if (!FHandle) return 0;
  return GdiGetBitmap(FHandle)->RowBytes();
}

TColor TBitmap::TransparentColor() const {
  if (FTransparentMode == tmFixed) return FTransparentColor;
  // Auto mode reads one pixel from row FHeight - 1 through ReadColors. An empty or zero-size image
  // gives clDefault.
  if (Empty() || FHeight <= 0 || FWidth <= 0) return clDefault;
  // The const_cast is needed because reading the colour may first have to build the handle.
  const_cast<TBitmap*>(this)->HandleNeeded();
  const TBitmapObject* Object = GdiGetBitmap(FHandle);
  uint32_t Color = 0;
  ReadColors(Object, FHeight - 1, 1, &Color, 0x000000, 0xFFFFFF);
  return TColor(gdi::RgbToColorRef(Color));
}

void TBitmap::SetTransparentColor(TColor Value) {
  // Nothing changes when the colour and mode already agree: clDefault goes with auto mode, and any
  // other colour with fixed mode.
  if (Value == FTransparentColor && (Value == clDefault) == (FTransparentMode == tmAuto)) return;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  FTransparentColor = Value;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Switching to fixed mode freezes the colour that auto mode currently yields.
  if (Value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(TransparentColor());
}

void TBitmap::Mask(TColor TransparentColor) {
  HandleNeeded();
  FreeMask();
  if (!FHandle) return;
  // The mask is a one-bit device bitmap of the image's size.
  HBITMAP Result = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  if (!Result) throw EOutOfResources(SOutOfResources);
  const COLORREF Key = Rgb(TransparentColor);
  TBitmapObject* Object = GdiGetBitmap(FHandle);
  if (Is565(Object)) {
    CopyThroughColors(Object, GdiGetBitmap(Result), FWidth, FHeight, 0x000000, Key);
  } else {
    FreeContext();
    // FreeContext releases the canvas DC's hold on the handle before another DC selects it.
    TTempDC Source(FHandle), Target(Result);
    // A colour image turns monochrome by the source's background colour: the key becomes 1.
    SetBkColor(Source.DC(), Key);
    SetTextColor(Source.DC(), Key ^ 0xFFFFFF);
    BitBlt(Target.DC(), 0, 0, FWidth, FHeight, Source.DC(), 0, 0, SRCCOPY);
  }
  // The mask is cached together with its colour. Changed frees it, so any later drawing or load
  // recomputes it.
  FMaskHandle = Result;
  FMaskColor = TransparentColor;
}

HBITMAP TBitmap::MaskHandle() {
  // Built lazily from the current transparent colour; an empty bitmap returns null.
  if (!FMaskHandle && !Empty()) Mask(TransparentColor());
  return FMaskHandle;
}

void TBitmap::SetMaskHandle(HBITMAP Value) {
  if (Value == FMaskHandle) return;
  FreeMask();
  FMaskHandle = Value;
}

HBITMAP TBitmap::ReleaseMaskHandle() {
  // The caller takes ownership, and a later MaskHandle call builds a new mask.
  HBITMAP Result = MaskHandle();
  FMaskHandle = nullptr;
  return Result;
}

HPALETTE TBitmap::Palette() const {
  // Built once from an indexed section's colour table and then cached. Device-dependent images and
  // images deeper than 8 bits get none.
  if (FPalette || !FHandle) return FPalette;
  const TBitmapObject* Object = GdiGetBitmap(FHandle);
  if (!Object->IsDibSection() || Object->Surface().BitCount > 8) return nullptr;
  const std::vector<uint32_t>& Table = Object->ColorTable();
  std::vector<uint8_t> Buffer(sizeof(LOGPALETTE) + Table.size() * sizeof(PALETTEENTRY));
  auto* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
  Log->palVersion = 0x300;
  Log->palNumEntries = WORD(Table.size());
  for (size_t Index = 0; Index < Table.size(); ++Index)
    Log->palPalEntry[Index] =
        PALETTEENTRY{BYTE(Table[Index] >> 16), BYTE(Table[Index] >> 8), BYTE(Table[Index]), 0};
  FPalette = CreatePalette(Log);
  return FPalette;
}

// The palette's entries become the colour table of an indexed image; the bitmap owns the palette.
void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == FPalette) return;
  if (FPalette) DeleteObject(FPalette);
  FPalette = Value;
  HandleNeeded();
  TBitmapObject* Object = FHandle ? GdiGetBitmap(FHandle) : nullptr;
  // Only an indexed section takes the colours; other images just hold the palette. At most as many
  // entries as the table already has are copied, so the table keeps its length.
  if (Value && Object && Object->IsDibSection() && Object->Surface().BitCount <= 8) {
    std::vector<uint32_t> Table = Object->ColorTable();
    std::vector<PALETTEENTRY> Entries(Table.size());
    const UINT Count = GetPaletteEntries(Value, 0, UINT(Entries.size()), Entries.data());
    for (UINT Index = 0; Index < Count && Index < Table.size(); ++Index)
      Table[Index] = (uint32_t(Entries[Index].peRed) << 16) | (uint32_t(Entries[Index].peGreen) << 8) |
                     Entries[Index].peBlue;
    Object->SetColorTable(Table);
  }
  Changed(this);
}

HPALETTE TBitmap::ReleasePalette() {
  // Palette may build the palette first; ownership then passes to the caller.
  HPALETTE Result = Palette();
  FPalette = nullptr;
  return Result;
}

// Keeps the image as file bytes and frees the handle. The size and layout are remembered, so
// queries keep working until HandleNeeded reloads the image.
void TBitmap::Dormant() {
  if (!FHandle) return;
  TMemoryStream Image;
  SaveToStream(Image);
  const TLayout Layout = CurrentLayout();
  const int32_t Width = FWidth, Height = FHeight;
  FreeHandle();
  FDormantImage.assign(static_cast<const uint8_t*>(Image.Memory()),
                       static_cast<const uint8_t*>(Image.Memory()) + Image.Size());
  FDormant = true;
  FWidth = Width;
  FHeight = Height;
  FPixelFormat = Layout.Format;
  FMonochrome = Layout.Mono;
}

void TBitmap::FreeImage() {
  // The stored file bytes are dropped only while a handle exists, since a dormant bitmap has
  // nothing else.
  if (FHandle) std::vector<uint8_t>().swap(FDormantImage);
}

// ---------------------------------------------------------------------------------------------
// Assignment.

bool TBitmap::CopyPixelsFrom(TBitmap& Source) {
  // This is Assign's fast path. Bytes are copied into the existing handle only when both images
  // match in size, depth, kind, orientation, stride and masks; otherwise it returns false and
  // Assign rebuilds the handle.
  if (!FHandle || !Source.FHandle) return false;
  TBitmapObject* Mine = GdiGetBitmap(FHandle);
  const TBitmapObject* Theirs = GdiGetBitmap(Source.FHandle);
  const TPixelSurface& A = Mine->Surface();
  const TPixelSurface& B = Theirs->Surface();
  if (A.Width != B.Width || A.Height != B.Height || A.BitCount != B.BitCount ||
      Mine->IsDibSection() != Theirs->IsDibSection() || Mine->IsBottomUp() != Theirs->IsBottomUp() ||
      Mine->RowBytes() != Theirs->RowBytes() ||
      std::memcmp(Mine->BitFields, Theirs->BitFields, sizeof(Mine->BitFields)) != 0)
    return false;
  std::memcpy(Mine->Bits(), Theirs->Bits(), Mine->ImageSize());
  // A changed table also invalidates the cached palette.
  if (A.BitCount <= 8 && Mine->ColorTable() != Theirs->ColorTable()) {
    Mine->SetColorTable(Theirs->ColorTable());
    if (FPalette) {
      DeleteObject(FPalette);
      FPalette = nullptr;
    }
  }
  return true;
}

void TBitmap::Assign(TPersistent* Source) {
  // Assign(nullptr) empties the bitmap, including any dormant bytes.
  if (!Source) {
    FreeHandle();
    FDormant = false;
    FDormantImage.clear();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* Other = dynamic_cast<TBitmap*>(Source)) {
    if (Other == this) return;
    // The source's handle is made first, so a dormant or unallocated source can still be copied.
    Other->HandleNeeded();
    if (!CopyPixelsFrom(*Other)) {
      FreeHandle();
      FDormant = false;
      FDormantImage.clear();
      FWidth = Other->FWidth;
      FHeight = Other->FHeight;
      FPixelFormat = Other->PixelFormat();
      FMonochrome = Other->Monochrome() && FPixelFormat == pfDevice;
      if (Other->FHandle) {
        // A copy of the same layout: the source's header and colour table, then its bytes.
        const TBitmapObject* Theirs = GdiGetBitmap(Other->FHandle);
        HBITMAP Copy = nullptr;
        // A device-dependent source gets a new bitmap of the same kind. A section is recreated
        // from its own header, masks and table.
        if (!Theirs->IsDibSection()) {
          Copy = Theirs->IsMonochrome() ? CreateBitmap(FWidth, FHeight, 1, 1, nullptr)
                                        : CreateCompatibleBitmap(ScreenDC(), FWidth, FHeight);
        } else {
          TSectionInfo Info{};
          Info.Header = Theirs->DibHeader;
          Info.Header.biSize = sizeof(BITMAPINFOHEADER);
          // With biClrUsed 0 the section takes 2^bits entries, and any slots beyond the source's
          // table stay zero.
          Info.Header.biClrUsed = 0;
          if (Info.Header.biCompression == BI_BITFIELDS)
            std::memcpy(Info.Colors, Theirs->BitFields, 12);
          else if (Theirs->Surface().BitCount <= 8)
            for (size_t Index = 0; Index < Theirs->ColorTable().size() && Index < 256; ++Index)
              Info.Colors[Index] = Theirs->ColorTable()[Index];
          void* Bits = nullptr;
          Copy = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&Info), DIB_RGB_COLORS, &Bits,
                                  nullptr, 0);
        }
        if (!Copy) throw EOutOfResources(SOutOfResources);
        TBitmapObject* Mine = GdiGetBitmap(Copy);
        // When the layouts match, the bytes are copied directly; otherwise a blit converts between
        // them.
        if (Mine->ImageSize() == Theirs->ImageSize() &&
            Mine->Surface().BitCount == Theirs->Surface().BitCount &&
            Mine->IsBottomUp() == Theirs->IsBottomUp()) {
          std::memcpy(Mine->Bits(), Theirs->Bits(), Mine->ImageSize());
          if (Mine->Surface().BitCount <= 8) Mine->SetColorTable(Theirs->ColorTable());
        } else {
          Other->FreeContext();
          TTempDC From(Other->FHandle), To(Copy);
          BitBlt(To.DC(), 0, 0, FWidth, FHeight, From.DC(), 0, 0, SRCCOPY);
        }
        FHandle = Copy;
      }
    }
    // The transparency settings are copied on both paths.
    FTransparent = Other->FTransparent;
    FTransparentColor = Other->FTransparentColor;
    FTransparentMode = Other->FTransparentMode;
    Changed(this);
    return;
  }
  if (auto* Picture = dynamic_cast<TPicture*>(Source)) {
    Assign(Picture->Graphic());
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void TBitmap::Draw(TCanvas* ACanvas, const RECT& Rect) {
  // The image is stretched to Rect. Nothing is drawn for an empty bitmap or a null canvas.
  if (Empty() || !ACanvas) return;
  HandleNeeded();
  HDC Dest = CanvasHandle(ACanvas);
  TBitmapObject* Object = GdiGetBitmap(FHandle);
  // 5-6-5 images are drawn from a 32-bit copy: the transfers read 16-bit pixels as 5-5-5.
  HBITMAP Copy = nullptr;
  if (Is565(Object)) {
    Copy = CreateSection(FWidth, FHeight, pf32bit, {});
    CopyThroughColors(Object, GdiGetBitmap(Copy), FWidth, FHeight, 0x000000, 0xFFFFFF);
  }
  HDC Source;
  std::unique_ptr<TTempDC> CopyDC;
  if (Copy) {
    CopyDC = std::make_unique<TTempDC>(Copy);
    Source = CopyDC->DC();
  } else {
    // Otherwise the source is the image's own canvas DC, which selects the handle.
    Source = CanvasHandle(Canvas());
  }
  const int32_t W = Rect.right - Rect.left, H = Rect.bottom - Rect.top;
  if (Transparent()) {
    // Transparent drawing leaves out every pixel of TransparentColor across the whole stretched
    // image.
    TransparentBlt(Dest, Rect.left, Rect.top, W, H, Source, 0, 0, FWidth, FHeight, Rgb(TransparentColor()));
  } else {
    // Photographs shrink by sampling; only monochrome images keep the default that preserves
    // thin black lines.
    const bool Sample = !Monochrome();
    // An OldMode of 0 means the mode was not set, so nothing is restored.
    const int OldMode = Sample ? SetStretchBltMode(Dest, COLORONCOLOR) : 0;
    StretchBlt(Dest, Rect.left, Rect.top, W, H, Source, 0, 0, FWidth, FHeight, DWORD(ACanvas->CopyMode()));
    if (Sample && OldMode) SetStretchBltMode(Dest, OldMode);
  }
  // The temporary DC has to release the copy before the copy is deleted.
  CopyDC.reset();
  if (Copy) DeleteObject(Copy);
}

// ---------------------------------------------------------------------------------------------
// Files.

void TBitmap::LoadBitmapFile(const uint8_t* Data, size_t Size) {
  // A file that ParseBitmapFile cannot take directly goes through the general decoder and becomes
  // a 24- or 32-bit section.
  const TBitmapFileInfo Info = ParseBitmapFile(Data, Size);
  if (!Info.Direct) {
    imagecodec::TImage Image;
    imagecodec::DecodeBmp(std::span<const uint8_t>(Data, Size), Image);
    const TPixelFormat Format = Image.HasAlpha ? pf32bit : pf24bit;
    if (!(FHandle && FWidth == Image.Width && FHeight == Image.Height && PixelFormat() == Format)) {
      FreeHandle();
      FHandle = CreateSection(Image.Width, Image.Height, Format, {});
      if (!FHandle) throw EOutOfResources(SOutOfResources);
      FWidth = Image.Width;
      FHeight = Image.Height;
    }
    FreeMask();
    const TPixelSurface& Surface = GdiGetBitmap(FHandle)->Surface();
    for (int32_t Y = 0; Y < FHeight; ++Y) {
      // Decoded pixels are 4 bytes each, with rows packed without padding. A 24-bit section gets
      // the first three bytes of each pixel.
      const uint8_t* From = Image.Pixels.data() + size_t(Y) * size_t(FWidth) * 4;
      uint8_t* To = Surface.Row(Y);
      if (Format == pf32bit) {
        std::memcpy(To, From, size_t(FWidth) * 4);
      } else {
        for (int32_t X = 0; X < FWidth; ++X, From += 4, To += 3)
          To[0] = From[0], To[1] = From[1], To[2] = From[2];
      }
    }
    FPixelFormat = Format;
    return;
  }

  // Depths not listed below stay pf24bit.
  TPixelFormat Format = pf24bit;
  switch (Info.BitCount) {
    case 1:
      Format = pf1bit;
      break;
    case 4:
      Format = pf4bit;
      break;
    case 8:
      Format = pf8bit;
      break;
    case 16:
      // A 16-bit file is pf16bit only when its green mask is the 5-6-5 one.
      Format = Info.Masks[1] == 0x07E0 ? pf16bit : pf15bit;
      break;
    case 32:
      Format = pf32bit;
      break;
    default:
      break;
  }
  // Reuse the section when the file has the size and layout of the current image (frames read
  // one after the other allocate nothing).
  if (!(FHandle && FWidth == Info.Width && FHeight == Info.Height && PixelFormat() == Format &&
        GdiGetBitmap(FHandle)->IsBottomUp())) {
    FreeHandle();
    FHandle = CreateSection(Info.Width, Info.Height, Format, Info.Colors);
    if (!FHandle) throw EOutOfResources(SOutOfResources);
    FWidth = Info.Width;
    FHeight = Info.Height;
  }
  FreeMask();
  TBitmapObject* Object = GdiGetBitmap(FHandle);
  // A reused indexed section takes the file's colours, and the cached palette then no longer
  // matches, so it is dropped.
  if (Format <= pf8bit && Object->ColorTable() != Info.Colors) {
    Object->SetColorTable(Info.Colors);
    if (FPalette) {
      DeleteObject(FPalette);
      FPalette = nullptr;
    }
  }
  const uint8_t* Bits = Data + Info.BitsOffset;
  const size_t Bytes = Info.RowBytes * size_t(FHeight);
  // Bottom-up file rows are copied as one block; top-down files are copied row by row, so each row
  // lands in its place.
  if (!Info.TopDown) {
    std::memcpy(Object->Bits(), Bits, Bytes);
  } else {
    const TPixelSurface& Surface = Object->Surface();
    for (int32_t Y = 0; Y < FHeight; ++Y)
      std::memcpy(Surface.Row(Y), Bits + size_t(Y) * Info.RowBytes, Info.RowBytes);
  }
  FPixelFormat = Format;
}

void TBitmap::LoadFromStream(TStream& Stream) {
  // The 14-byte file header is read to get the declared size, and that many bytes are then loaded
  // from the start position.
  const int64_t Position = Stream.Position();
  const int64_t Remaining = Stream.Size() - Position;
  if (Remaining < 14) throw EInvalidGraphic(SInvalidBitmap);
  uint8_t Head[14];
  Stream.ReadBuffer(Head, 14);
  const uint32_t FileSize =
      uint32_t(Head[2]) | (uint32_t(Head[3]) << 8) | (uint32_t(Head[4]) << 16) | (uint32_t(Head[5]) << 24);
  // The file header's size when it is plausible, else the rest of the stream.
  const int64_t Total = FileSize > 14 && FileSize <= Remaining ? int64_t(FileSize) : Remaining;
  auto LoadBytes = [&](int64_t Count) {
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(&Stream)) {
      // Read in place: a frame handed over in memory is not copied first.
      const uint8_t* Data = static_cast<const uint8_t*>(Memory->Memory()) + Position;
      LoadBitmapFile(Data, size_t(Count));
      // The position moves past the bytes as if they had been read.
      Stream.SetPosition(Position + Count);
      return;
    }
    // No bitmap within the pixel limits needs more than its 32-bit pixels and a table: a file
    // that claims more is refused before it is read (a header of 20000 x 20000 took the file's
    // size in memory for every reader only to be refused then).
    constexpr int64_t MostBytes = MaxPicturePixels * 4 + (int64_t(1) << 20);
    if (Count > MostBytes) throw EGraphicTooLarge("Bitmap image is too large");
    std::vector<uint8_t> Data(static_cast<size_t>(Count));
    std::memcpy(Data.data(), Head, 14);
    Stream.SetPosition(Position + 14);
    // The header that was already read is put back at the front, so LoadBitmapFile sees the whole
    // file.
    Stream.ReadBuffer(Data.data() + 14, int32_t(Count - 14));
    LoadBitmapFile(Data.data(), Data.size());
  };
  try {
    LoadBytes(Total);
  } catch (const EInvalidGraphic&) {
    // Some writers put the size of the pixels, not of the file, into the file header: the rest of
    // the stream is tried before the picture is refused.
    if (Total >= Remaining) throw;
    LoadBytes(Remaining);
  }
  // The loaded data replaces any dormant image.
  FDormant = false;
  FDormantImage.clear();
  Changed(this);
}

void TBitmap::SaveToStream(TStream& Stream) {
  // Writes a bottom-up file; an empty bitmap writes nothing at all.
  if (Empty()) return;
  HandleNeeded();
  const TBitmapObject* Object = GdiGetBitmap(FHandle);
  const TPixelSurface& Surface = Object->Surface();
  const int32_t Bits = Surface.BitCount;
  uint32_t Compression = BI_RGB;
  uint32_t Masks[3] = {0, 0, 0};
  std::vector<uint32_t> Colors;
  if (Bits == 16 && Is565(Object)) {
    Compression = BI_BITFIELDS;
    Masks[0] = 0xF800, Masks[1] = 0x07E0, Masks[2] = 0x001F;
  } else if (Bits <= 8) {
    // Indexed images write a full table of 2^bits entries, padded with zeros. An image that uses
    // the DC's colours writes black and white.
    Colors = Object->UsesDCColors() ? std::vector<uint32_t>{0x000000, 0xFFFFFF} : Object->ColorTable();
    Colors.resize(size_t(1) << Bits, 0);
  }
  // File rows are padded to 4 bytes. Example: a width of 10 at 24 bits needs 30 bytes and is
  // padded to 32.
  const size_t FileRowBytes = ((size_t(FWidth) * size_t(Bits) + 31) / 32) * 4;
  WriteBitmapFileHeaders(Stream, FWidth, FHeight, Bits, Compression, Masks, Colors,
                         FileRowBytes * size_t(FHeight));
  // A bottom-up section with the file's stride is written in a single call.
  if (Object->IsDibSection() && Object->IsBottomUp() && size_t(Object->RowBytes()) == FileRowBytes) {
    Stream.WriteBuffer(Object->Bits(), int32_t(Object->ImageSize()));
    return;
  }
  // Device-dependent rows are padded differently and stored top-down: row by row.
  std::vector<uint8_t> Row(FileRowBytes, 0);
  // Only the bytes both strides hold are copied, and the rest of each file row stays zero.
  const size_t Used = std::min(FileRowBytes, size_t(Object->RowBytes()));
  // The last row is written first, which gives the file's bottom-up order.
  for (int32_t Y = FHeight - 1; Y >= 0; --Y) {
    std::memcpy(Row.data(), Surface.Row(Y), Used);
    Stream.WriteBuffer(Row.data(), int32_t(FileRowBytes));
  }
}

void TBitmap::ReadData(TStream& Stream) {
  // Forms hold either the class library's framing (a 32-bit length, then the file) or, for a
  // file referenced from the resources, the file itself.
  const int64_t Start = Stream.Position();
  uint8_t Magic[2] = {0, 0};
  if (Stream.Read(Magic, 2) == 2 && Magic[0] == 'B' && Magic[1] == 'M') {
    Stream.SetPosition(Start);
    LoadFromStream(Stream);
    return;
  }
  Stream.SetPosition(Start);
  int32_t Length = 0;
  Stream.ReadBuffer(&Length, 4);
  // A length of 0 or less clears the bitmap, which matches the 0 that WriteData writes for an
  // empty one.
  if (Length <= 0) {
    Assign(nullptr);
    return;
  }
  // A length that runs past the end of the stream is refused before anything is copied.
  if (Length > Stream.Size() - Stream.Position()) throw EInvalidGraphic(SInvalidBitmap);
  TMemoryStream Image;
  Image.CopyFrom(Stream, Length);
  Image.SetPosition(0);
  LoadFromStream(Image);
}

void TBitmap::WriteData(TStream& Stream) {
  TMemoryStream Image;
  SaveToStream(Image);
  // An empty bitmap writes a length of 0 with no data after it.
  const int32_t Length = int32_t(Image.Size());
  Stream.WriteBuffer(&Length, 4);
  if (Length > 0) Stream.WriteBuffer(Image.Memory(), Length);
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const std::string& ResName) {
  // The resource is looked up by the lower-cased name as a .bmp file under glyphs/.
  const auto Data = FindResourceData("glyphs/" + LowerCase(ResName) + ".bmp");
  if (!Data) throw EResNotFound("Resource " + ResName + " not found");
  TMemoryStream Stream;
  Stream.WriteBuffer(Data->data(), int32_t(Data->size()));
  Stream.SetPosition(0);
  LoadFromStream(Stream);
}
