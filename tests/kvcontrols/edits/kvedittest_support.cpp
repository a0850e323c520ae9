/*
 * Shared steps for the edit tests: SetUp builds a 300 by 140 form holding a plain edit, Parking,
 * which TearDown frees along with the form. Park, Type and Key move the focus or inject input,
 * then call Pump so the messages this causes are handled before a test checks. InkLeft and
 * InkRight find where text starts and ends by its pixels, and SaveClientPng copies a control's
 * client pixels into a 24-bit bitmap for SavePng.
 */
#include "platform/forms/graphics/bitmap.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/edits/kvedittest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {

void TKvEditTest::SetUp() {
  TFormsTest::SetUp();
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(0, 0, 300, 140);
  Parking = new TEdit(Form);
  Parking->SetBounds(200, 100, 60, 24);
  Parking->SetParent(Form);
}

// Pump runs first so that messages left from setup are handled before the focus moves to Parking.
void TKvEditTest::Park() {
  Pump();
  Parking->SetFocus();
  Pump();
}

void TKvEditTest::TearDown() {
  Form->Free();
  TFormsTest::TearDown();
}

void TKvEditTest::Type(const std::u32string& Text) {
  InjectText(Text);
  Pump();
}

void TKvEditTest::Key(int VirtualKey, bool Ctrl, bool Shift) {
  if (Ctrl) InjectKey(VK_CONTROL, true);
  if (Shift) InjectKey(VK_SHIFT, true);
  InjectKeyStroke(VirtualKey);
  if (Shift) InjectKey(VK_SHIFT, false);
  if (Ctrl) InjectKey(VK_CONTROL, false);
  Pump();
}

namespace {

bool IsInk(TColor Color) {
  const int R = Color & 0xFF, G = (Color >> 8) & 0xFF, B = (Color >> 16) & 0xFF;
  // Red is the low byte, then green, then blue; ink means a channel sum below 330, so clBlack (sum
  // 0) counts and white (765) does not.
  return R + G + B < 3 * 110;
}

int InkEdge(TWinControl* Control, bool FromLeft) {
  const int Width = Control->ClientWidth(), Height = Control->ClientHeight();
  // The frame rows and columns are left out: only the text counts.
  for (int Step = 2; Step < Width - 2; ++Step) {
    const int X = FromLeft ? Step : Width - 1 - Step;
    for (int Y = 2; Y < Height - 2; ++Y)
      if (IsInk(PixelAt(Control, X, Y))) return X;
  }
  return -1;
}

}  // namespace

int InkLeft(TWinControl* Control) {
  return InkEdge(Control, true);
}

std::string SaveClientPng(TWinControl* Control, const std::string& Name, int Scale) {
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Control->ClientWidth(), Control->ClientHeight());
  for (int Y = 0; Y < Control->ClientHeight(); ++Y)
    for (int X = 0; X < Control->ClientWidth(); ++X) Bitmap.Canvas()->SetPixels(X, Y, PixelAt(Control, X, Y));
  return SavePng(Bitmap, Name, Scale);
}
int InkRight(TWinControl* Control) {
  return InkEdge(Control, false);
}

}  // namespace FormsTest
