/*
 * Headless back end for tests: a screen of a set size with no real display. The constructor
 * installs it as the window driver and the destructor restores the previous one. Input calls
 * forward to the injection functions. Captures compose the top-level windows' own pixels over the
 * desktop colour, bottom window first, keeping to window regions, layered colour keys and alpha.
 * Driver notifications only count changes and flushes and keep the cursor.
 */
#include "platform/backends/headless/headless.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

namespace {

// Top-level windows of the screen, bottom first.
std::vector<HWND> TopLevelWindowsBottomFirst() {
  std::vector<HWND> Windows;
  EnumWindows(
      [](HWND Window, LPARAM Param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Window);
        return TRUE;
      },
      LPARAM(&Windows));
  // EnumWindows lists the top window first; reversing lets each later window paint over the ones
  // beneath it.
  std::reverse(Windows.begin(), Windows.end());
  return Windows;
}

void PutPixel(TScreenImage& Image, int X, int Y, uint8_t R, uint8_t G, uint8_t B) {
  // Pixels are row-major, one 0x00RRGGBB value each.
  Image.Pixels[size_t(Y) * size_t(Image.Width) + size_t(X)] = (uint32_t(R) << 16) | (uint32_t(G) << 8) | B;
}

// Draws one top-level window onto Image, whose (0, 0) is the screen point Origin.
void ComposeWindow(TScreenImage& Image, POINT Origin, HWND Window) {
  if (!IsWindowVisible(Window) || IsIconic(Window)) return;
  std::vector<uint32_t> Pixels;
  int Width = 0, Height = 0;
  // A window whose pixels cannot be copied, or that has no area, adds nothing.
  if (!CopyWindowPixels(Window, Pixels, Width, Height) || Width <= 0 || Height <= 0) return;
  RECT Bounds{};
  GetWindowRect(Window, &Bounds);

  // The region is copied out because its handle is deleted next; its coordinates are the window's
  // own, matching X and Y below.
  std::optional<TRegion> Shape;
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(Window, Region) != ERROR)
    if (TRegion* Found = GdiGetRegion(Region)) Shape = *Found;
  DeleteObject(Region);

  COLORREF Key = 0;
  BYTE Alpha = 255;
  DWORD Flags = 0;
  if (GetWindowLongA(Window, GWL_EXSTYLE) & WS_EX_LAYERED)
    GetLayeredWindowAttributes(Window, &Key, &Alpha, &Flags);
  const bool UseKey = Flags & LWA_COLORKEY;
  // Without LWA_ALPHA the window is opaque even when layered.
  const int A = (Flags & LWA_ALPHA) ? Alpha : 255;

  for (int Y = 0; Y < Height; ++Y) {
    // Example: a window with top 100 and Origin.y 40 puts its row 5 at image row 65; rows outside
    // the image are skipped.
    const int SY = Bounds.top + Y - Origin.y;
    if (SY < 0 || SY >= Image.Height) continue;
    for (int X = 0; X < Width; ++X) {
      const int SX = Bounds.left + X - Origin.x;
      if (SX < 0 || SX >= Image.Width) continue;
      if (Shape && !Shape->Contains(X, Y)) continue;
      const uint32_t Value = Pixels[size_t(Y) * size_t(Width) + size_t(X)];
      const uint8_t B = uint8_t(Value), G = uint8_t(Value >> 8), R = uint8_t(Value >> 16);
      // Only the colour part of the key is compared, so pixels exactly equal to it leave what lies
      // beneath.
      if (UseKey && RGB(R, G, B) == (Key & 0xFFFFFF)) continue;
      if (A == 255) {
        PutPixel(Image, SX, SY, R, G, B);
        continue;
      }
      const uint32_t Under = Image.At(SX, SY);
      auto Mix = [A](uint8_t Top, uint8_t Bottom) {
        // Rounded blend: A 128, Top 255, Bottom 0 gives (32640 + 127) / 255 = 128.
        return uint8_t((Top * A + Bottom * (255 - A) + 127) / 255);
      };
      PutPixel(Image, SX, SY, Mix(R, uint8_t(Under >> 16)), Mix(G, uint8_t(Under >> 8)),
               Mix(B, uint8_t(Under)));
    }
  }
}

TScreenImage Compose(RECT Area) {
  TScreenImage Image;
  // A reversed or empty area clamps to 0, giving an empty image.
  Image.Width = std::max<LONG>(Area.right - Area.left, 0);
  Image.Height = std::max<LONG>(Area.bottom - Area.top, 0);
  Image.Pixels.assign(size_t(Image.Width) * size_t(Image.Height), 0);
  // The desktop colour fills every pixel first, so uncovered places show it.
  const COLORREF Desktop = GetSysColor(COLOR_DESKTOP);
  for (int Y = 0; Y < Image.Height; ++Y)
    for (int X = 0; X < Image.Width; ++X)
      PutPixel(Image, X, Y, GetRValue(Desktop), GetGValue(Desktop), GetBValue(Desktop));
  // Windows overlapping the area are drawn too, so a window capture includes whatever covers it.
  for (HWND Window : TopLevelWindowsBottomFirst()) ComposeWindow(Image, POINT{Area.left, Area.top}, Window);
  return Image;
}

bool WritePng(const TScreenImage& Image, const std::string& FileName) {
  // An empty image writes no file and reports false.
  if (Image.Empty()) return false;
  SaveScreenImagePng(Image, FileName);
  return true;
}

}  // namespace

void SaveScreenImagePng(const TScreenImage& Image, const std::string& FileName) {
  // 0x00RRGGBB in memory is blue, green, red, unused: the layout PNG writing takes as Bgrx32.
  SavePngFile(FileName,
              TPixelView{reinterpret_cast<const uint8_t*>(Image.Pixels.data()), ptrdiff_t(Image.Width) * 4,
                         Image.Width, Image.Height, TPixelLayout::Bgrx32});
}

THeadlessBackend::THeadlessBackend(int Width, int Height) : FWidth(Width), FHeight(Height) {
  // The screen size is set before the driver switch, so work area and monitors already match.
  SetScreenSize(Width, Height);
  FPrevious = GetWindowDriver();
  SetWindowDriver(this);
}

THeadlessBackend::~THeadlessBackend() {
  // Only restores when still current, leaving any driver installed later in place.
  if (GetWindowDriver() == this) SetWindowDriver(FPrevious);
}

void THeadlessBackend::SetScreenSize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
  GdiSetScreenSize(Width, Height);
  RECT Work{0, 0, Width, Height};
  SystemParametersInfoA(SPI_SETWORKAREA, 0, &Work, 0);
  // One monitor, the whole screen, until a test sets others.
  SetMonitorRects({});
}

void THeadlessBackend::KeyDown(int VirtualKey, std::optional<std::u32string> Text) {
  InjectKey(VirtualKey, true, std::move(Text));
}
void THeadlessBackend::KeyUp(int VirtualKey) {
  InjectKey(VirtualKey, false);
}
void THeadlessBackend::KeyPress(int VirtualKey, std::optional<std::u32string> Text) {
  InjectKeyStroke(VirtualKey, std::move(Text));
}
void THeadlessBackend::TypeText(const std::u32string& Text) {
  InjectText(Text);
}

// Example: Ctrl, Shift with S presses Ctrl then Shift, strokes S, then releases Shift then Ctrl.
void THeadlessBackend::Chord(std::initializer_list<int> Modifiers, int VirtualKey) {
  for (int Modifier : Modifiers) InjectKey(Modifier, true);
  InjectKeyStroke(VirtualKey);
  for (auto Walk = std::rbegin(Modifiers); Walk != std::rend(Modifiers); ++Walk) InjectKey(*Walk, false);
}

void THeadlessBackend::MouseMove(int X, int Y) {
  InjectMouseMove(X, Y);
}
void THeadlessBackend::MouseDown(int Button, int X, int Y) {
  InjectMouseButton(Button, true, X, Y);
}
void THeadlessBackend::MouseUp(int Button, int X, int Y) {
  InjectMouseButton(Button, false, X, Y);
}
void THeadlessBackend::Click(int Button, int X, int Y) {
  InjectMouseClick(Button, X, Y);
}
void THeadlessBackend::Wheel(int Delta, int X, int Y) {
  InjectMouseWheel(Delta, X, Y);
}

TScreenImage THeadlessBackend::CaptureScreen() const {
  return Compose(RECT{0, 0, FWidth, FHeight});
}

TScreenImage THeadlessBackend::CaptureWindow(HWND Window) const {
  // An invalid handle yields an empty image, so SaveWindowPng returns false.
  if (!IsWindow(Window)) return TScreenImage{};
  RECT Bounds{};
  GetWindowRect(Window, &Bounds);
  return Compose(Bounds);
}

bool THeadlessBackend::SaveScreenPng(const std::string& FileName) const {
  return WritePng(CaptureScreen(), FileName);
}

bool THeadlessBackend::SaveWindowPng(HWND Window, const std::string& FileName) const {
  return WritePng(CaptureWindow(Window), FileName);
}

void THeadlessBackend::WindowChanged(HWND) {
  // The headless screen keeps no window copies; it only counts changes for tests to check.
  ++FChanges;
}
void THeadlessBackend::WindowDestroyed(HWND) {
  ++FChanges;
}
void THeadlessBackend::Flush() {
  ++FFlushes;
}
void THeadlessBackend::CursorChanged(HCURSOR Cursor) {
  FCursor = Cursor;
}
