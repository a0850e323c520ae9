/*
 * Sets up the environment for image control tests and reads back what windows and bitmaps show.
 * SetUp fixes the screen size, clears key state, and swaps in a fresh application and clipboard
 * while keeping the previous ones. TearDown frees the form and puts the saved objects back.
 * ScreenColor reads from the top-level window's pixel surface, and SaveFormPng samples it to write
 * an enlarged PNG.
 */
#include "tests/vcontrols/imaging/imager_support.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/forms/core/clipboard.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/forms/graphics/imagecodec.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/user.h"

void TImagerTest::SetUp() {
  GdiSetScreenSize(800, 600);
  BYTE Keys[256] = {};
  SetKeyboardState(Keys);
  // The global application and clipboard are saved here, so TearDown can restore them after
  // freeing the test's own objects.
  FSavedApplication = Application;
  Application = new TApplication(nullptr);
  FSavedClipboard = SetClipboard(new TClipboard);
  Form = new TForm(nullptr, 0);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 200, 150);
  Form->SetColor(clWhite);
}

void TImagerTest::TearDown() {
  Form->Free();
  // SetClipboard returns the clipboard it replaces, which is the test's own one, and that one is
  // deleted.
  delete SetClipboard(FSavedClipboard);
  Application->Free();
  Application = FSavedApplication;
  FreeDeviceContexts();
  MSG Message;
  // Drains messages left in the queue so this test's messages never reach the next test.
  while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) {
  }
  BYTE Keys[256] = {};
  SetKeyboardState(Keys);
}

uint32_t ScreenColor(TWinControl* Control, int X, int Y) {
  POINT Point{X, Y};
  ClientToScreen(Control->Handle(), &Point);
  HWND Top = GetAncestor(Control->Handle(), GA_ROOT);
  RECT Window{};
  GetWindowRect(Top, &Window);
  const TPixelSurface Surface = GetWindowSurface(Top);
  // Offsets are taken from the top-level window's outer rectangle because the surface covers the
  // whole window, not just a client area.
  const int ClientX = Point.x - Window.left, ClientY = Point.y - Window.top;
  if (!Surface.IsValid() || ClientX < 0 || ClientY < 0 || ClientX >= Surface.Width ||
      ClientY >= Surface.Height)
    return 0xFFFFFFFF;
  const uint8_t* Pixel = Surface.Row(ClientY) + ClientX * 4;
  return uint32_t(Pixel[2]) << 16 | uint32_t(Pixel[1]) << 8 | Pixel[0];
}

uint32_t BitmapColor(TBitmap& Bitmap, int X, int Y) {
  const TColor Color = ColorToRGB(Bitmap.Canvas()->Pixels(X, Y));
  // TColor keeps red in its low byte, so red and blue are swapped here to give 0xRRGGBB.
  return uint32_t(Color & 0xFF) << 16 | uint32_t(Color & 0xFF00) | uint32_t(Color >> 16 & 0xFF);
}

std::string SaveFormPng(TForm* Form, const std::string& Name, int Scale) {
  const char* FolderSetting = std::getenv("KORCAM_TEST_IMAGES");
  const std::filesystem::path Folder =
      FolderSetting && *FolderSetting ? FolderSetting : "/tmp/korcam-imager-images";
  std::filesystem::create_directories(Folder);
  const std::string Path = (Folder / (Name + ".png")).string();
  const int Width = Form->ClientWidth() * Scale, Height = Form->ClientHeight() * Scale;
  std::vector<uint8_t> Pixels(size_t(Width) * size_t(Height) * 4);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      // Each output pixel maps back to a client pixel by integer division; at Scale 4, outputs 0
      // to 3 all read client pixel 0.
      const uint32_t Color = ScreenColor(Form, X / Scale, Y / Scale);
      uint8_t* Pixel = Pixels.data() + (size_t(Y) * size_t(Width) + size_t(X)) * 4;
      Pixel[0] = uint8_t(Color), Pixel[1] = uint8_t(Color >> 8), Pixel[2] = uint8_t(Color >> 16),
      Pixel[3] = 255;
    }
  // Rows are stored tightly at Width*4 bytes, and every pixel is given alpha 255.
  imagecodec::SavePng(Path, Pixels.data(), ptrdiff_t(Width) * 4, Width, Height, 4);
  return Path;
}
