#pragma once
// The image control tests' fixture: a manual clock, a fixed screen, a fresh application and a
// borderless form to put controls on, a clipboard of the test's own, the pixels of what a window
// shows, bitmaps with known pixels and PNG dumps to look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/rtl/clock.h"

class TClipboard;

class TImagerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Handles every queued message (painting among them) as the program's loop does.
  void Pump() { Application->ProcessMessages(); }

  TScopedManualClock FClock;
  TForm* Form = nullptr;

 private:
  TApplication* FSavedApplication = nullptr;
  TClipboard* FSavedClipboard = nullptr;
};

// The colour (0xRRGGBB) a window shows at a client point, read from its top-level's store.
uint32_t ScreenColor(TWinControl* Control, int X, int Y);
// The colour (0xRRGGBB) of a pixel of a bitmap.
uint32_t BitmapColor(TBitmap& Bitmap, int X, int Y);
// A 24-bit bitmap whose pixel (x, y) is Pattern(x, y) as 0xRRGGBB.
template <class TPattern>
std::unique_ptr<TBitmap> MakePatternBitmap(int Width, int Height, TPattern Pattern) {
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(Width, Height);
  for (int Y = 0; Y < Height; ++Y) {
    auto* Row = static_cast<uint8_t*>(Bitmap->ScanLine(Y));
    for (int X = 0; X < Width; ++X) {
      const uint32_t Color = Pattern(X, Y);
      Row[3 * X] = uint8_t(Color);
      Row[3 * X + 1] = uint8_t(Color >> 8);
      Row[3 * X + 2] = uint8_t(Color >> 16);
    }
  }
  return Bitmap;
}
// Writes what the form shows as a PNG under $KORCAM_TEST_IMAGES (or /tmp/korcam-imager-images),
// each pixel Scale x Scale, and answers the path.
std::string SaveFormPng(TForm* Form, const std::string& Name, int Scale = 1);
