/*
 * Copies a control's client pixels, read one by one through PixelAt, into a 24-bit bitmap and
 * hands it to SavePng at the chosen scale.
 */
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "tests/kvcontrols/picker/pickertest.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {

std::string SaveControlPng(TWinControl* Control, const std::string& Name, int Scale) {
  const RECT Client = Control->ClientRect();
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  // The client rectangle starts at the origin, so its right and bottom are the width and height.
  Bitmap.SetSize(Client.right, Client.bottom);
  for (int Y = 0; Y < Client.bottom; ++Y)
    for (int X = 0; X < Client.right; ++X) Bitmap.Canvas()->SetPixels(X, Y, PixelAt(Control, X, Y));
  return SavePng(Bitmap, Name, Scale);
}

}  // namespace FormsTest
