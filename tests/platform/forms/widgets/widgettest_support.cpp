/*
 * Turns client points of a control into screen points and injects mouse moves and left-button
 * events there, runs a TIdleScript from the application's idle handler, and copies a window's
 * pixels out of its top-level window's surface into a 24-bit bitmap saved as a PNG.
 */
#include <gtest/gtest.h>

#include "platform/forms/core/application.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/rtl/clock.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "tests/platform/forms/forms_fixture.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {

POINT ScreenPointOf(TControl* Control, int X, int Y) {
  return Control->ClientToScreen(POINT{X, Y});
}

void PressAt(TControl* Control, int X, int Y) {
  const POINT P = ScreenPointOf(Control, X, Y);
  // Every press and release moves the cursor first, so the button event and the cursor position
  // agree.
  InjectMouseMove(P.x, P.y);
  InjectMouseButton(VK_LBUTTON, true, P.x, P.y);
}

void ReleaseAt(TControl* Control, int X, int Y) {
  const POINT P = ScreenPointOf(Control, X, Y);
  InjectMouseMove(P.x, P.y);
  InjectMouseButton(VK_LBUTTON, false, P.x, P.y);
}

void ClickAt(TControl* Control, int X, int Y) {
  PressAt(Control, X, Y);
  ReleaseAt(Control, X, Y);
}

void MoveTo(TControl* Control, int X, int Y) {
  const POINT P = ScreenPointOf(Control, X, Y);
  InjectMouseMove(P.x, P.y);
}

TIdleScript::TIdleScript(TManualClock& Clock, std::vector<std::function<void()>> Steps,
                         std::function<void()> Escape, int Patience)
    : FClock(Clock), FSteps(std::move(Steps)), FEscape(std::move(Escape)), FPatience(Patience) {
  // This replaces any handler already set, and the destructor clears it, so one script runs at a
  // time; the lambda captures this, so the script must outlive the modal loop.
  Application->OnIdle = TIdleEvent([this](TObject*, bool& Done) {
    Done = false;
    if (FNext < FSteps.size()) {
      // Steps may run nested loops of their own; take the step off first.
      auto Step = FSteps[FNext++];
      Step();
      return;
    }
    // With the default Patience of 200, the clock has advanced 200 × 50 = 10000 ms by the time
    // Escape is first called.
    FClock.Advance(50);
    // Without an Escape, a loop that does not end is never reported, and the clock just keeps
    // advancing.
    if (!FEscape) return;
    if (!FEscaped && --FPatience == 0) {
      FEscaped = true;
      ADD_FAILURE() << "the modal loop did not end after its script";
    }
    // After the single failure report, Escape runs on every idle call until the loop ends.
    if (FEscaped) FEscape();
  });
}

TIdleScript::~TIdleScript() {
  Application->OnIdle = TIdleEvent();
}

std::string SaveWindowPng(TWinControl* Control, const std::string& Name, int Scale) {
  HWND Window = Control->Handle();
  HWND Top = GetAncestor(Window, GA_ROOT);
  RECT Frame{}, TopFrame{};
  GetWindowRect(Window, &Frame);
  GetWindowRect(Top, &TopFrame);
  // The surface is read as 4 bytes a pixel in blue, green, red order, which is why Pixel[2] is
  // red.
  TPixelSurface Surface = GetWindowSurface(Top);
  const int Width = Frame.right - Frame.left, Height = Frame.bottom - Frame.top;
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Width, Height);
  TCanvas* C = Bitmap.Canvas();
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      // These are the window's offsets inside its top-level window plus the pixel's place in the
      // window.
      const int SX = Frame.left - TopFrame.left + X, SY = Frame.top - TopFrame.top + Y;
      // Pixels outside the surface, or every pixel when the surface is invalid, are skipped and
      // keep the bitmap's first content.
      if (!Surface.IsValid() || SX < 0 || SY < 0 || SX >= Surface.Width || SY >= Surface.Height) continue;
      const uint8_t* Pixel = Surface.Row(SY) + SX * 4;
      C->SetPixels(X, Y, TColor(RGB(Pixel[2], Pixel[1], Pixel[0])));
    }
  return SavePng(Bitmap, Name, Scale);
}

}  // namespace FormsTest
