/*
 * Builds GDI memory bitmaps for tests and reads them back as COLORREF pixels, raw stored values,
 * text art or scaled PNG files. Each TTestBitmap owns a bitmap and a memory DC with that bitmap
 * selected. Drawing through the DC and reading through the DC's surface therefore touch the same
 * memory. The destructor puts the DC's original bitmap back before deleting the DC and the bitmap.
 * Moving nulls the source handles, so only one object releases them. Lines builds expected art
 * strings in the same row format that Art produces.
 */
#include "tests/platform/gdi/pixel_support.h"

#include <cstdlib>
#include <filesystem>

#include "platform/gdi/dib.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "platform/gdi/surface.h"

TTestBitmap::TTestBitmap(int Width, int Height, int BitCount, bool TopDown, std::vector<uint32_t> Colors)
    : FWidth(Width), FHeight(Height) {
  // Room for the header plus a full 256-entry colour table, enough for any bit count up to 8.
  // Zero-filling leaves the fields not set below, such as biSizeImage, at 0.
  std::vector<uint8_t> Info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* Header = reinterpret_cast<BITMAPINFOHEADER*>(Info.data());
  Header->biSize = sizeof(BITMAPINFOHEADER);
  Header->biWidth = Width;
  // A negative biHeight makes the DIB top-down. For example, Height 5 with TopDown gives -5.
  Header->biHeight = TopDown ? -Height : Height;
  Header->biPlanes = 1;
  Header->biBitCount = WORD(BitCount);
  Header->biCompression = BI_RGB;
  // Palettized formats need a colour table, and the standard one for the bit count is used when
  // none is passed. Each Colors entry holds blue in its low byte, green next and red in bits 16 to
  // 23.
  if (BitCount <= 8) {
    if (Colors.empty()) Colors = gdi::StandardColorTable(BitCount);
    Header->biClrUsed = DWORD(Colors.size());
    auto* Table = reinterpret_cast<RGBQUAD*>(Info.data() + sizeof(BITMAPINFOHEADER));
    for (size_t I = 0; I < Colors.size(); ++I)
      Table[I] = RGBQUAD{BYTE(Colors[I]), BYTE(Colors[I] >> 8), BYTE(Colors[I] >> 16), 0};
  }
  void* Bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(Info.data()), DIB_RGB_COLORS, &Bits,
                             nullptr, 0);
  FDC = CreateCompatibleDC(nullptr);
  // Keeping the DC's original bitmap lets the destructor reselect it, so FBitmap is no longer
  // selected when it is deleted.
  FOldBitmap = SelectObject(FDC, FBitmap);
}

TTestBitmap TTestBitmap::Monochrome(int Width, int Height) {
  TTestBitmap Result;
  Result.FWidth = Width;
  Result.FHeight = Height;
  Result.FBitmap = CreateBitmap(Width, Height, 1, 1, nullptr);
  Result.FDC = CreateCompatibleDC(nullptr);
  Result.FOldBitmap = SelectObject(Result.FDC, Result.FBitmap);
  return Result;
}

TTestBitmap::TTestBitmap(TTestBitmap&& Other) noexcept
    : FDC(Other.FDC),
      FBitmap(Other.FBitmap),
      FOldBitmap(Other.FOldBitmap),
      FWidth(Other.FWidth),
      FHeight(Other.FHeight) {
  // FOldBitmap is left as it is. With FDC null, the moved-from destructor never uses it.
  Other.FDC = nullptr;
  Other.FBitmap = nullptr;
}

TTestBitmap::~TTestBitmap() {
  if (FDC) {
    SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FBitmap) DeleteObject(FBitmap);
}

const TPixelSurface& TTestBitmap::Surface() const {
  return GdiGetDC(FDC)->Surface();
}

COLORREF TTestBitmap::Pixel(int X, int Y) const {
  return gdi::RgbToColorRef(GdiReadPixel(Surface(), X, Y));
}

uint32_t TTestBitmap::Value(int X, int Y) const {
  uint32_t Value;
  gdi::ReadRow(Surface(), X, Y, 1, &Value);
  return Value;
}

void TTestBitmap::SetValue(int X, int Y, uint32_t Value) const {
  gdi::WriteRow(Surface(), X, Y, 1, &Value);
}

void TTestBitmap::Fill(COLORREF Color) const {
  TDC* Context = GdiGetDC(FDC);
  Context->FillSolidRect(RECT{0, 0, FWidth, FHeight}, Color);
}

// One text row per pixel row, joined by '\n' with none after the last row. A pixel exactly equal
// to Ink becomes InkChar and any other pixel becomes '.'. A 2x2 bitmap inked only at (1,0) gives
// ".#\n..".
std::string TTestBitmap::Art(COLORREF Ink, char InkChar) const {
  std::string Text;
  for (int Y = 0; Y < FHeight; ++Y) {
    if (Y) Text += '\n';
    for (int X = 0; X < FWidth; ++X) Text += Pixel(X, Y) == Ink ? InkChar : '.';
  }
  return Text;
}

std::string TTestBitmap::Art(const std::vector<std::pair<COLORREF, char>>& Legend) const {
  std::string Text;
  for (int Y = 0; Y < FHeight; ++Y) {
    if (Y) Text += '\n';
    for (int X = 0; X < FWidth; ++X) {
      COLORREF Color = Pixel(X, Y);
      // A colour missing from Legend shows as '?'. When colours repeat in Legend, the first
      // matching entry wins.
      char C = '?';
      for (const auto& Entry : Legend)
        if (Entry.first == Color) {
          C = Entry.second;
          break;
        }
      Text += C;
    }
  }
  return Text;
}

std::string TTestBitmap::SavePng(const std::string& Name, int Scale) const {
  const char* Folder = std::getenv("KORCAM_TEST_IMAGES");
  // The folder comes from KORCAM_TEST_IMAGES when that is set, otherwise a fixed folder under
  // /tmp, and it is created if missing.
  std::filesystem::path Directory = Folder ? Folder : "/tmp/korcam-gdi-images";
  std::filesystem::create_directories(Directory);
  int Width = FWidth * Scale, Height = FHeight * Scale;
  std::vector<uint8_t> Pixels(size_t(Width) * size_t(Height) * 4);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      // Nearest-neighbour upscale: with Scale 3, output columns 0 to 2 all read source column 0.
      // Bytes are stored blue, green, red, then an opaque 255.
      COLORREF C = Pixel(X / Scale, Y / Scale);
      uint8_t* P = Pixels.data() + (size_t(Y) * size_t(Width) + size_t(X)) * 4;
      P[0] = GetBValue(C);
      P[1] = GetGValue(C);
      P[2] = GetRValue(C);
      P[3] = 255;
    }
  TPixelView View;
  View.Top = Pixels.data();
  View.Stride = ptrdiff_t(Width) * 4;
  View.Width = Width;
  View.Height = Height;
  View.Format = TPixelLayout::Bgrx32;
  std::string Path = (Directory / (Name + ".png")).string();
  SavePngFile(Path, View);
  return Path;
}

// Joins the rows with '\n' and adds no trailing newline, matching Art's output. An empty list
// gives an empty string.
std::string Lines(std::initializer_list<const char*> Rows) {
  std::string Text;
  bool First = true;
  for (const char* Row : Rows) {
    if (!First) Text += '\n';
    Text += Row;
    First = false;
  }
  return Text;
}
