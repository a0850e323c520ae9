/*
 * Helpers shared by the control tests: a fixture that makes a borderless white 240x160 form after
 * the base setup and frees it before the base teardown, readers that turn a window-surface pixel
 * or a bitmap pixel into 0xRRGGBB, and counters that test every pixel of a bitmap or a client area
 * while keeping a count and a bounding box. The PNG savers read pixels through the same readers,
 * blow each one up to a Scale x Scale block and write them under the folder named by
 * KORCAM_TEST_IMAGES, or under /tmp/korcam-vc-images when that is unset or empty.
 */
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/imagecodec.h"
#include "platform/user/user.h"
#include "tests/vcontrols/text/vctexttest.h"

namespace VcTest {

// The base setup runs first so that the forms environment exists before the form is created.
void TVcFormTest::SetUp() {
  TFormsTest::SetUp();
  Form = new TForm(nullptr, 0);
  Form->SetName("Form");
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 240, 160);
  Form->SetColor(clWhite);
}

// The form is freed while the forms environment still exists, because the base teardown comes
// after it.
void TVcFormTest::TearDown() {
  Form->Free();
  TFormsTest::TearDown();
}

// Maps the client point to screen coordinates and then to an offset inside the top-level window's
// rectangle, and reads 4 bytes per pixel from that window's surface. For example, a window at left
// 100 with the point at screen x 130 gives SX 30. An invalid surface or a point outside it yields
// 0xFFFFFFFF, which lies outside the 24-bit range.
uint32_t ScreenColor(TWinControl* Control, int X, int Y) {
  POINT Point{X, Y};
  ClientToScreen(Control->Handle(), &Point);
  HWND Top = GetAncestor(Control->Handle(), GA_ROOT);
  RECT Window{};
  GetWindowRect(Top, &Window);
  const TPixelSurface Surface = GetWindowSurface(Top);
  const int SX = Point.x - Window.left, SY = Point.y - Window.top;
  if (!Surface.IsValid() || SX < 0 || SY < 0 || SX >= Surface.Width || SY >= Surface.Height)
    return 0xFFFFFFFF;
  const uint8_t* Pixel = Surface.Row(SY) + SX * 4;
  // Bytes 0, 1 and 2 hold blue, green and red.
  return uint32_t(Pixel[2]) << 16 | uint32_t(Pixel[1]) << 8 | Pixel[0];
}

uint32_t BitmapColor(TBitmap& Bitmap, int X, int Y) {
  const TColor Color = ColorToRGB(Bitmap.Canvas()->Pixels(X, Y));
  // A TColor keeps red in its low byte, so the low and high bytes are swapped. For example,
  // 0x0000FF (red) becomes 0xFF0000.
  return uint32_t(Color & 0xFF) << 16 | uint32_t(Color & 0xFF00) | uint32_t(Color >> 16 & 0xFF);
}

std::unique_ptr<TBitmap> WhiteBitmap(int Width, int Height) {
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(Width, Height);
  Bitmap->Canvas()->Brush()->SetColor(clWhite);
  Bitmap->Canvas()->FillRect(RECT{0, 0, Width, Height});
  return Bitmap;
}

namespace {

// The first hit sets the bounds to a 1x1 rectangle and later hits widen them, with right and
// bottom exclusive. For example, hits at (3,5) and then (7,2) give {3,2,8,6}.
void Add(TPixelCount& Result, int X, int Y) {
  if (Result.Count == 0) {
    Result.Bounds = RECT{X, Y, X + 1, Y + 1};
  } else {
    Result.Bounds.left = std::min<LONG>(Result.Bounds.left, X);
    Result.Bounds.top = std::min<LONG>(Result.Bounds.top, Y);
    Result.Bounds.right = std::max<LONG>(Result.Bounds.right, X + 1);
    Result.Bounds.bottom = std::max<LONG>(Result.Bounds.bottom, Y + 1);
  }
  ++Result.Count;
}

std::string ImageFolder() {
  const char* Setting = std::getenv("KORCAM_TEST_IMAGES");
  // An empty setting counts as unset. The folder is created on every call if it is missing.
  const std::filesystem::path Folder = Setting && *Setting ? Setting : "/tmp/korcam-vc-images";
  std::filesystem::create_directories(Folder);
  return Folder.string();
}

// Each output pixel maps back to its source pixel through integer division, so each source pixel
// fills a Scale x Scale block. For example, with Scale 2 the output pixel (5,3) reads the source
// pixel (2,1).
std::string SavePixels(const std::string& Name, int Width, int Height, int Scale,
                       const std::function<uint32_t(int, int)>& Color) {
  const std::string Path = ImageFolder() + "/" + Name + ".png";
  const int W = Width * Scale, H = Height * Scale;
  std::vector<uint8_t> Pixels(size_t(W) * size_t(H) * 4);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const uint32_t C = Color(X / Scale, Y / Scale);
      uint8_t* P = Pixels.data() + (size_t(Y) * size_t(W) + size_t(X)) * 4;
      // Writes blue, green, red and then an opaque alpha, with a row stride of W*4.
      P[0] = uint8_t(C), P[1] = uint8_t(C >> 8), P[2] = uint8_t(C >> 16), P[3] = 255;
    }
  imagecodec::SavePng(Path, Pixels.data(), ptrdiff_t(W) * 4, W, H, 4);
  return Path;
}

}  // namespace

// Scans the whole bitmap row by row. The bounds follow Add's rule and stay zero when nothing
// matches.
TPixelCount CountPixels(TBitmap& Bitmap, const std::function<bool(uint32_t)>& Test) {
  TPixelCount Result;
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X)
      if (Test(BitmapColor(Bitmap, X, Y))) Add(Result, X, Y);
  return Result;
}

// Area is given in Control's client coordinates. Pixels that fall outside the top-level surface
// reach Test as 0xFFFFFFFF.
TPixelCount CountFormPixels(TWinControl* Control, const RECT& Area,
                            const std::function<bool(uint32_t)>& Test) {
  TPixelCount Result;
  for (int Y = Area.top; Y < Area.bottom; ++Y)
    for (int X = Area.left; X < Area.right; ++X)
      if (Test(ScreenColor(Control, X, Y))) Add(Result, X, Y);
  return Result;
}

std::string SaveBitmapPng(TBitmap& Bitmap, const std::string& Name, int Scale) {
  return SavePixels(Name, Bitmap.Width(), Bitmap.Height(), Scale,
                    [&](int X, int Y) { return BitmapColor(Bitmap, X, Y); });
}

std::string SaveFormPng(TForm* Form, const std::string& Name, int Scale) {
  // Reads the form's client area back from the window surface, so the form must already be shown
  // and painted.
  return SavePixels(Name, Form->ClientWidth(), Form->ClientHeight(), Scale,
                    [&](int X, int Y) { return ScreenColor(Form, X, Y); });
}

}  // namespace VcTest
