/*
 * Test helpers for the button tests: they place shape and image buttons on the test form, drive
 * them with injected mouse input, and read back window regions and colours. Mouse helpers take
 * client coordinates of a control, turn them into screen points, and pump messages after each
 * injected event so the control has handled it before the next step.
 */
#include "platform/user/user.h"
#include "tests/vcontrols/buttons/buttontest.h"

namespace VcTest {

TvcShapeBtn* TButtonTest::AddButton(const std::string& Name, RECT Bounds) {
  auto* Button = new TvcShapeBtn(Form);
  Button->SetName(Name);
  Button->SetParent(Form);
  Button->SetBoundsRect(Bounds);
  return Button;
}

TvcImageBtn* TButtonTest::AddImageButton(const std::string& Name, RECT Bounds) {
  auto* Button = new TvcImageBtn(Form);
  Button->SetName(Name);
  Button->SetParent(Form);
  Button->SetBoundsRect(Bounds);
  return Button;
}

void TButtonTest::MouseDown(TControl* Control, int X, int Y) {
  // The pointer is moved to the point before the press, so the control sees the pointer arrive
  // before the button goes down.
  const POINT At = Control->ClientToScreen(POINT{X, Y});
  InjectMouseMove(At.x, At.y);
  Pump();
  InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
  Pump();
}

void TButtonTest::MouseMove(TControl* Control, int X, int Y) {
  const POINT At = Control->ClientToScreen(POINT{X, Y});
  InjectMouseMove(At.x, At.y);
  Pump();
}

void TButtonTest::MouseUp(TControl* Control, int X, int Y) {
  const POINT At = Control->ClientToScreen(POINT{X, Y});
  InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
  Pump();
}

// There is no move between press and release, so the release lands on the same screen point as the
// press.
void TButtonTest::Click(TControl* Control, int X, int Y) {
  MouseDown(Control, X, Y);
  MouseUp(Control, X, Y);
}

TRegion WindowRegion(TWinControl* Control) {
  // GetWindowRgn fills a region that already exists, so an empty one is made first. If the window
  // has no region, ERROR leaves Result as a default TRegion.
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  TRegion Result;
  if (GetWindowRgn(Control->Handle(), Region) != ERROR) Result = *GdiGetRegion(Region);
  DeleteObject(Region);
  return Result;
}

bool HasWindowRegion(TWinControl* Control) {
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  const bool Has = GetWindowRgn(Control->Handle(), Region) != ERROR;
  DeleteObject(Region);
  return Has;
}

uint32_t Rgb(TColor Color) {
  const TColor Value = ColorToRGB(Color);
  // Swaps the lowest and third bytes of the resolved colour, so 0x804000 becomes 0x004080.
  return uint32_t(Value & 0xFF) << 16 | uint32_t(Value & 0xFF00) | uint32_t(Value >> 16 & 0xFF);
}

uint32_t PictureColor(TvcBitmap& Picture, int X, int Y) {
  // Rows are three bytes a pixel; the third byte goes into the high byte of the result.
  const uint8_t* Pixel = Picture.RowStart(Y) + 3 * X;
  return uint32_t(Pixel[2]) << 16 | uint32_t(Pixel[1]) << 8 | Pixel[0];
}

}  // namespace VcTest
