// A mapping that runs the x axis backwards (window extent negative, as a right-to-left control
// paints): rectangles keep the area they cover, so fills, frames and text land mirrored instead
// of vanishing.

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

void Mirror(HDC DC, int Width, int Height) {
  SetMapMode(DC, MM_ANISOTROPIC);
  SetWindowOrgEx(DC, Width, 0, nullptr);
  SetViewportExtEx(DC, Width, Height, nullptr);
  SetWindowExtEx(DC, -Width, Height, nullptr);
}

TEST(MirroredMappingTest, RectanglesAndTextLandOnTheMirroredPixels) {
  TTestBitmap Bitmap(10, 3);
  Bitmap.Fill(RGB(255, 255, 255));
  Mirror(Bitmap.DC(), 10, 3);
  HBRUSH Black = CreateSolidBrush(RGB(0, 0, 0));
  const RECT Left{0, 0, 3, 2};
  FillRect(Bitmap.DC(), &Left, Black);
  DeleteObject(Black);
  EXPECT_EQ(Bitmap.Art(RGB(0, 0, 0)), Lines({".......###", ".......###", ".........."}));

  TTestBitmap Text(60, 20);
  Text.Fill(RGB(255, 255, 255));
  Mirror(Text.DC(), 60, 20);
  RECT Where{0, 0, 60, 20};
  SetTextColor(Text.DC(), RGB(0, 0, 0));
  SetBkMode(Text.DC(), TRANSPARENT);
  DrawTextA(Text.DC(), "W", 1, &Where, DT_LEFT | DT_SINGLELINE);
  int Ink = 0;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 60; ++X) Ink += Text.Pixel(X, Y) != RGB(255, 255, 255);
  EXPECT_GT(Ink, 5) << "the text is drawn, not clipped away";
}

}  // namespace
