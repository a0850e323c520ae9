// Origins and coordinates far out in the 32-bit range: a control scrolled or offset that far
// paints nothing visible, but the sums that map its points must not overflow on the way.

#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

TEST(FarOriginTest, ExtremeOriginsMapWithoutOverflow) {
  struct TCase {
    int WindowX, ViewportX, PointX;
  };
  const TCase Cases[] = {
      {INT_MIN, INT_MAX, 0},
      {INT_MAX, INT_MIN, 5},
      {0, INT_MAX, INT_MAX},
      {INT_MIN + 1, 0, INT_MAX},
  };
  for (const TCase& Case : Cases) {
    for (int Mode : {MM_TEXT, MM_ANISOTROPIC}) {
      TTestBitmap Bitmap(8, 8);
      Bitmap.Fill(RGB(255, 255, 255));
      HDC DC = Bitmap.DC();
      SetMapMode(DC, Mode);
      if (Mode == MM_ANISOTROPIC) {
        SetWindowExtEx(DC, 1, 1, nullptr);
        SetViewportExtEx(DC, 3, 3, nullptr);
      }
      SetWindowOrgEx(DC, Case.WindowX, Case.WindowX, nullptr);
      SetViewportOrgEx(DC, Case.ViewportX, Case.ViewportX, nullptr);
      POINT P{Case.PointX, Case.PointX};
      LPtoDP(DC, &P, 1);
      DPtoLP(DC, &P, 1);
      const RECT R{Case.PointX, Case.PointX, Case.PointX + (Case.PointX < 0 ? 10 : -10), Case.PointX};
      HBRUSH Black = CreateSolidBrush(RGB(0, 0, 0));
      FillRect(DC, &R, Black);
      DeleteObject(Black);
      Rectangle(DC, Case.PointX, 0, 4, 4);
      Ellipse(DC, 0, Case.PointX, 4, 4);
      MoveToEx(DC, Case.PointX, 0, nullptr);
      LineTo(DC, 2, 2);
      const POINT Poly[] = {{0, 0}, {Case.PointX, 1}, {1, Case.PointX}};
      Polygon(DC, Poly, 3);
      TextOutA(DC, Case.PointX, 0, "W", 1);
    }
  }
}

}  // namespace
