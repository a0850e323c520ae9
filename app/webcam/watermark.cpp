// The watermark: a picture file the user chooses, loaded into 24-bit rows of a width that is a
// multiple of 4 and blended into every composed frame at its placement, with the picture's own
// alpha (a PNG that has one) or with one fixed opacity.
//
// JPEG and bitmap files load through the class library; PNG, GIF, TIFF and icon files through
// the picture library, which the program binds only for them. A PNG's alpha map is kept beside
// its pixels. The picture library draws a picture over opaque black, which multiplies each
// colour by its alpha; a PNG with alpha keeps its straight colours instead, since the blend
// applies the alpha itself (drawn over black it would come out darkened twice, with dark fringes
// on every soft edge). When the width is squeezed to a multiple of 4, the alpha map is squeezed
// by the same drawing, so it stays on its pixels.
//
// The blend runs inside the composition and never processes pending messages: a watermark load
// (from the file dialog) can therefore never free the rows a blend is reading.

#include "app/webcam/watermark.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "app/mainwindow.h"
#include "app/shell/statusmessage.h"
#include "app/webcam/capturetypes.h"
#include "app/webcam/watermarkblend.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/imagefile/bgraimage.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/modules.h"
#include "platform/shell/shellapi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace {

// A spin editor's value truncated toward zero, kept within the range of 64-bit arithmetic (the
// placement editors have no bounds, and a typed value may be anything).
int64_t TruncatedValue(double Value) {
  if (std::isnan(Value)) return 0;
  constexpr double Limit = double(int64_t(1) << 40);
  return int64_t(std::trunc(std::clamp(Value, -Limit, Limit)));
}

const char* const PictureLibraryName = "gdiplus.dll";
// Where a user without the picture library finds it: the packages of the picture formats it
// reads.
const char* const PictureLibraryPage = "https://packages.debian.org/search?keywords=libpng";
const char* const PictureLibraryMessage =
    "PNG, GIF, TIF and ICO pictures need the system's picture library, which is not installed.\n\n"
    "Press OK to open the page where you can download and install it.";

void RaiseOnStatus(GpStatus Status, const std::string& FileName) {
  // The picture library runs out of memory for a picture past the size the program reads.
  if (Status == OutOfMemory)
    throw EGraphicTooLarge("The picture \"" + FileName + "\" is too large for the picture library");
  if (Status != Ok)
    throw EInvalidGraphic("The picture \"" + FileName + "\" cannot be read (picture library status " +
                          IntToStr(Status) + ")");
}

// Makes Bitmap a 24-bit picture of Width x Height.
void MakeBitmap(TBitmap& Bitmap, int32_t Width, int32_t Height) {
  Bitmap.Assign(nullptr);
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Width, Height);
}

// Squeezes a picture horizontally to its width rounded down to a multiple of 4 (by up to three
// columns): it is drawn on its own canvas stretched into the narrower rectangle, then cut there.
void SqueezeToMultipleOf4(TBitmap& Bitmap) {
  const int32_t Width4 = Bitmap.Width() / 4 * 4;
  if (Width4 == Bitmap.Width()) return;
  if (Width4 > 0) Bitmap.Canvas()->StretchDraw(RECT{0, 0, Width4, Bitmap.Height()}, &Bitmap);
  Bitmap.SetWidth(Width4);
}

// What the picture library read: the picture drawn over opaque black into Target and, for a PNG
// that has alpha, its straight colours and the alpha of every pixel (top row first, the
// picture's full width).
struct TLibraryPicture {
  bool HasAlpha = false;
  std::vector<uint8_t> Alpha;
};

TLibraryPicture LoadThroughPictureLibrary(const std::string& FileName, bool Png, TBitmap& Target) {
  TLibraryPicture Result;
  GdiplusStartupInput Input;
  ULONG_PTR Token = 0;
  RaiseOnStatus(GdiplusStartup(&Token, &Input, nullptr), FileName);
  TScopeExit Shutdown([Token] { GdiplusShutdown(Token); });

  GpBitmap* Picture = nullptr;
  RaiseOnStatus(GdipCreateBitmapFromFile(FileName.c_str(), &Picture), FileName);
  TScopeExit Dispose([Picture] { GdipDisposeImage(AsImage(Picture)); });
  UINT Width = 0, Height = 0, Flags = 0;
  RaiseOnStatus(GdipGetImageWidth(AsImage(Picture), &Width), FileName);
  RaiseOnStatus(GdipGetImageHeight(AsImage(Picture), &Height), FileName);

  MakeBitmap(Target, int32_t(Width), int32_t(Height));
  GpGraphics* Graphics = nullptr;
  RaiseOnStatus(GdipCreateFromHDC(Target.Canvas()->Handle(), &Graphics), FileName);
  {
    TScopeExit Delete([Graphics] { GdipDeleteGraphics(Graphics); });
    RaiseOnStatus(GdipGraphicsClear(Graphics, 0xFF000000), FileName);
    RaiseOnStatus(GdipDrawImageI(Graphics, AsImage(Picture), 0, 0), FileName);
  }
  if (!Png) return Result;

  RaiseOnStatus(GdipGetImageFlags(AsImage(Picture), &Flags), FileName);
  Result.HasAlpha = (Flags & ImageFlagsHasAlpha) != 0;
  if (!Result.HasAlpha) return Result;
  Result.Alpha.resize(size_t(Width) * size_t(Height));
  ARGB Last = 0xFF000000;  // a pixel that cannot be read takes the last one read
  for (UINT Row = 0; Row < Height; ++Row) {
    auto* Pixels = static_cast<uint8_t*>(Target.ScanLine(int32_t(Row)));
    for (UINT Column = 0; Column < Width; ++Column) {
      ARGB Color = 0;
      if (GdipBitmapGetPixel(Picture, INT(Column), INT(Row), &Color) == Ok) Last = Color;
      Result.Alpha[size_t(Row) * Width + Column] = uint8_t(Last >> 24);
      uint8_t* Pixel = Pixels + size_t(Column) * 3;
      Pixel[0] = uint8_t(Last);
      Pixel[1] = uint8_t(Last >> 8);
      Pixel[2] = uint8_t(Last >> 16);
    }
  }
  return Result;
}

// The alpha map squeezed as the picture is, bottom row first: the alpha bytes go through a grey
// bitmap of the picture's size and the same squeeze.
std::vector<uint8_t> SqueezedAlpha(const std::vector<uint8_t>& TopDown, int32_t Width, int32_t Height) {
  TBitmap Grey;
  MakeBitmap(Grey, Width, Height);
  for (int32_t Row = 0; Row < Height; ++Row) {
    auto* Pixels = static_cast<uint8_t*>(Grey.ScanLine(Row));
    const uint8_t* Alpha = TopDown.data() + size_t(Row) * size_t(Width);
    for (int32_t Column = 0; Column < Width; ++Column)
      Pixels[Column * 3] = Pixels[Column * 3 + 1] = Pixels[Column * 3 + 2] = Alpha[Column];
  }
  SqueezeToMultipleOf4(Grey);
  const int32_t Width4 = Grey.Width();
  std::vector<uint8_t> BottomUp(size_t(Width4) * size_t(Height));
  for (int32_t Row = 0; Row < Height && Width4 > 0; ++Row) {
    const auto* Pixels = static_cast<const uint8_t*>(Grey.ScanLine(Row));
    uint8_t* Alpha = BottomUp.data() + size_t(Height - 1 - Row) * size_t(Width4);
    for (int32_t Column = 0; Column < Width4; ++Column) Alpha[Column] = Pixels[Column * 3];
  }
  return BottomUp;
}

// The bitmap's pixels as bottom-up 24-bit rows, read through the device layer.
std::vector<uint8_t> BottomUpRows(TBitmap& Bitmap) {
  const int32_t Width = Bitmap.Width(), Height = Bitmap.Height();
  if (Width <= 0 || Height <= 0) return {};
  BITMAPINFO Info;
  HDC Screen = GetDC(nullptr);
  TScopeExit Release([Screen] { ReleaseDC(nullptr, Screen); });
  DescribeBottomUpRows(Info, Width, Height);
  GetDIBits(Screen, Bitmap.Handle(), 0, UINT(Height), nullptr, &Info, DIB_RGB_COLORS);
  size_t Size = Info.bmiHeader.biSizeImage;
  if (Size == 0) Size = size_t(DibRowStride(24 * Width)) * size_t(Height);
  std::vector<uint8_t> Rows(Size);
  DescribeBottomUpRows(Info, Width, Height);
  if (GetDIBits(Screen, Bitmap.Handle(), 0, UINT(Height), Rows.data(), &Info, DIB_RGB_COLORS) != Height)
    throw EInvalidGraphic("The watermark's pixels cannot be read");
  return Rows;
}

}  // namespace

TWatermark::TWatermark(TMainWindow& Window) : FWindow(Window), FBitmap(std::make_unique<TBitmap>()) {}

TWatermark::~TWatermark() = default;

// ---- loading ---------------------------------------------------------------------------------

void TWatermark::Drop() {
  FWindow.WriteLog("Load watermark file failed");
  FBitmap->Assign(nullptr);
  FPixels.clear();
  FAlpha.clear();
  FHasAlpha = false;
  FNotReady = false;
}

void TWatermark::Load(const std::string& FileName, HWND Owner) {
  const std::string Name = Trim(FileName);
  if (Name.empty()) return;  // the picture loaded before stays in use

  FNotReady = true;
  FHasAlpha = false;
  FPixels.clear();
  FAlpha.clear();

  const std::string Extension = UpperCase(ExtractFileExt(Name));
  const bool Png = Extension == ".PNG";
  const bool ThroughLibrary =
      Png || Extension == ".GIF" || Extension == ".TIF" || Extension == ".TIFF" || Extension == ".ICO";
  HMODULE Library = nullptr;
  if (ThroughLibrary) {
    Library = LoadLibraryA(PictureLibraryName);
    if (!Library) {
      if (MessageBoxA(Owner, PictureLibraryMessage, "WebCam", MB_OKCANCEL) != IDCANCEL)
        ShellExecuteA(Owner, "open", PictureLibraryPage, nullptr, nullptr, SW_SHOWNORMAL);
      return;  // not ready: nothing is blended
    }
  }
  TScopeExit FreeLibraryAtEnd([Library] {
    if (Library) FreeLibrary(Library);
  });
  if (!FileExists(Name)) return;

  try {
    if (Extension == ".JPG" || Extension == ".JPEG") {
      TJPEGImage Jpeg;
      Jpeg.LoadFromFile(Name);
      FBitmap->Assign(&Jpeg);
    } else if (ThroughLibrary) {
      auto Loaded = std::make_unique<TBitmap>();
      TLibraryPicture Picture = LoadThroughPictureLibrary(Name, Png, *Loaded);
      FBitmap = std::move(Loaded);
      if (Picture.HasAlpha) {
        FAlpha = SqueezedAlpha(Picture.Alpha, FBitmap->Width(), FBitmap->Height());
        FHasAlpha = true;
      }
    } else {
      FBitmap->LoadFromFile(Name);
    }
    SqueezeToMultipleOf4(*FBitmap);
    FPixels = BottomUpRows(*FBitmap);
    FNotReady = false;
  } catch (const EGraphicTooLarge&) {
    Drop();
    FWindow.ShowStatusMessage(PictureTooLargeMessage(Name));
  } catch (const Exception&) {
    Drop();
  } catch (const std::bad_alloc&) {
    Drop();  // a picture too large for the memory left
  }
}

// ---- blending ----------------------------------------------------------------------------------

void TWatermark::Blend(TBitmap* Picture, double Left, double Top, float Opacity) {
  if (!Picture || FNotReady || FBitmap->Empty()) return;
  const int32_t Width = Picture->Width(), Height = Picture->Height();
  const int32_t MarkWidth = FBitmap->Width(), MarkHeight = FBitmap->Height();
  if (Width <= 0 || Height <= 0) return;
  // Rows that do not match the picture's size (a load that failed half-way) are never read.
  if (FPixels.size() < size_t(MarkWidth) * 3 * size_t(MarkHeight)) return;
  if (FHasAlpha && FAlpha.size() < size_t(MarkWidth) * size_t(MarkHeight)) return;

  const TWatermarkPicture Mark{FPixels.data(), FHasAlpha ? FAlpha.data() : nullptr, MarkWidth, MarkHeight};
  // The frame rows count from the bottom.
  const int64_t X0 = TruncatedValue(Left);
  const int64_t Y0 = TruncatedValue(double(Height) - double(MarkHeight) - Top);

  if (!FBlender) FBlender = std::make_unique<TWatermarkBlender>();
  if (Picture->PixelFormat() == pf24bit) {
    // The frame's own rows, blended in place.
    auto* Bottom = static_cast<uint8_t*>(Picture->ScanLine(Height - 1));
    const ptrdiff_t Stride = Height > 1 ? static_cast<uint8_t*>(Picture->ScanLine(Height - 2)) - Bottom : 0;
    FBlender->Blend(TWatermarkFrame{Bottom, Stride, Width, Height}, Mark, X0, Y0, Opacity);
    return;
  }
  // Another layout: through bottom-up 24-bit rows kept from one frame to the next.
  BITMAPINFO Info{};
  DescribeBottomUpRows(Info, Width, Height);
  const size_t RowBytes = size_t(DibRowStride(24 * Width));
  std::vector<uint8_t>& Rows = FBlender->FrameScratch();
  if (Rows.size() < RowBytes * size_t(Height)) Rows.resize(RowBytes * size_t(Height));
  HDC Screen = GetDC(nullptr);
  TScopeExit Release([Screen] { ReleaseDC(nullptr, Screen); });
  if (GetDIBits(Screen, Picture->Handle(), 0, UINT(Height), Rows.data(), &Info, DIB_RGB_COLORS) != Height)
    return;  // unreadable: this frame goes without the watermark
  FBlender->Blend(TWatermarkFrame{Rows.data(), ptrdiff_t(RowBytes), Width, Height}, Mark, X0, Y0, Opacity);
  SetDIBits(Screen, Picture->Handle(), 0, UINT(Height), Rows.data(), &Info, DIB_RGB_COLORS);
}
