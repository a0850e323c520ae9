// Pattern brushes: monochrome patterns take the text colour for 0 bits and the background
// colour for 1 bits, and every pattern is aligned to the device origin (plus the brush origin),
// so neighbouring fills continue one another.

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

constexpr COLORREF One = RGB(255, 0, 0), Two = RGB(0, 0, 255);

// The dither brush: rows 0xAA and 0x55 alternating.
HBRUSH CheckerBrush() {
  const uint8_t Rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP Bitmap = CreateBitmap(8, 8, 1, 1, Rows);
  HBRUSH Brush = CreatePatternBrush(Bitmap);
  DeleteObject(Bitmap);  // the brush keeps its own copy
  return Brush;
}

TEST(PatternTest, MonochromePatternUsesTextAndBackgroundColours) {
  TTestBitmap Canvas(6, 3, 24);
  SetTextColor(Canvas.DC(), Two);
  SetBkColor(Canvas.DC(), One);
  HBRUSH Brush = CheckerBrush();
  RECT R{0, 0, 6, 3};
  FillRect(Canvas.DC(), &R, Brush);
  // x + y even gets the background colour (1 bits).
  EXPECT_EQ(Canvas.Art({{One, '1'}, {Two, '2'}}), Lines({"121212", "212121", "121212"}));
  DeleteObject(Brush);
}

TEST(PatternTest, NeighbouringFillsLineUp) {
  struct TCase {
    const char* Name;
    POINT WindowOrigin;
    POINT BrushOrigin;
    POINT DCOrigin;  // where device (0,0) lies on the surface
    std::string Expected;
  };
  const TCase Cases[] = {
      {"plain", {0, 0}, {0, 0}, {0, 0}, Lines({"1212121", "2121212"})},
      // The pattern follows the device, not logical coordinates.
      {"window origin moved", {1, 0}, {0, 0}, {0, 0}, Lines({"1212121", "2121212"})},
      {"brush origin moved", {0, 0}, {1, 0}, {0, 0}, Lines({"2121212", "1212121"})},
      // A DC whose origin is inside a larger surface (a child window's view).
      {"DC origin at x = 1", {0, 0}, {0, 0}, {1, 0}, Lines({"?121212", "?212121"})},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestBitmap Canvas(7, 2, 24);
    Canvas.Fill(RGB(9, 9, 9));
    HDC Dc = Canvas.DC();
    HDC View = nullptr;
    if (Case.DCOrigin.x || Case.DCOrigin.y) {
      View = GdiCreateSurfaceDC(Canvas.Surface(), Case.DCOrigin, std::nullopt);
      Dc = View;
    }
    SetTextColor(Dc, Two);
    SetBkColor(Dc, One);
    SetWindowOrgEx(Dc, Case.WindowOrigin.x, Case.WindowOrigin.y, nullptr);
    SetBrushOrgEx(Dc, Case.BrushOrigin.x, Case.BrushOrigin.y, nullptr);
    HBRUSH Brush = CheckerBrush();
    // Two fills meeting at an odd column.
    RECT Left{Case.WindowOrigin.x, 0, Case.WindowOrigin.x + 3, 2};
    RECT Right{Case.WindowOrigin.x + 3, 0, Case.WindowOrigin.x + 7, 2};
    FillRect(Dc, &Left, Brush);
    FillRect(Dc, &Right, Brush);
    DeleteObject(Brush);
    if (View) DeleteDC(View);
    EXPECT_EQ(Canvas.Art({{One, '1'}, {Two, '2'}}), Case.Expected);
  }
}

TEST(PatternTest, ColourAndHatchPatterns) {
  TTestBitmap Tile(2, 2, 32);
  SetPixel(Tile.DC(), 0, 0, One);
  SetPixel(Tile.DC(), 1, 0, Two);
  SetPixel(Tile.DC(), 0, 1, Two);
  SetPixel(Tile.DC(), 1, 1, RGB(0, 255, 0));
  SelectObject(Tile.DC(), GdiDefaultBitmap());
  HBRUSH Colour = CreatePatternBrush(Tile.Bitmap());
  SelectObject(Tile.DC(), Tile.Bitmap());
  TTestBitmap Canvas(5, 3, 24);
  RECT R{0, 0, 5, 3};
  FillRect(Canvas.DC(), &R, Colour);
  EXPECT_EQ(Canvas.Art({{One, '1'}, {Two, '2'}, {RGB(0, 255, 0), 'g'}}), Lines({"12121", "2g2g2", "12121"}));
  DeleteObject(Colour);

  HBRUSH Hatch = CreateHatchBrush(HS_CROSS, One);
  Canvas.Fill(RGB(0, 0, 0));
  SetBkColor(Canvas.DC(), Two);
  FillRect(Canvas.DC(), &R, Hatch);
  EXPECT_EQ(Canvas.Art({{One, '1'}, {Two, '2'}, {RGB(0, 0, 0), '.'}}), Lines({"22221", "22221", "22221"}));
  // In transparent mode only the lines are painted.
  TTestBitmap Tall(5, 5, 24);
  Tall.Fill(RGB(0, 0, 0));
  SetBkMode(Tall.DC(), TRANSPARENT);
  RECT All{0, 0, 5, 5};
  FillRect(Tall.DC(), &All, Hatch);
  EXPECT_EQ(Tall.Art({{One, '1'}, {RGB(0, 0, 0), '.'}}),
            Lines({"....1", "....1", "....1", "11111", "....1"}));
  DeleteObject(Hatch);
  LOGBRUSH Described{};
  HBRUSH Solid = CreateSolidBrush(One);
  EXPECT_EQ(GetObject(Solid, sizeof(Described), &Described), int(sizeof(LOGBRUSH)));
  EXPECT_EQ(Described.lbStyle, BS_SOLID);
  EXPECT_EQ(Described.lbColor, One);
  DeleteObject(Solid);
}

TEST(PatternTest, PatternOnAMonochromeBitmap) {
  TTestBitmap Mask = TTestBitmap::Monochrome(4, 2);
  HBRUSH Brush = CheckerBrush();
  RECT R{0, 0, 4, 2};
  FillRect(Mask.DC(), &R, Brush);  // default colours: text black (0), background white (1)
  EXPECT_EQ(Mask.Art(RGB(255, 255, 255)), Lines({"#.#.", ".#.#"}));
  DeleteObject(Brush);
}

TEST(PatternTest, SaveShapesPicture) {
  TTestBitmap Canvas(64, 40, 32);
  Canvas.Fill(RGB(255, 255, 255));
  HDC DC = Canvas.DC();
  HBRUSH Checker = CheckerBrush();
  SetTextColor(DC, RGB(0, 128, 0));
  SetBkColor(DC, RGB(255, 255, 0));
  HGDIOBJ OldBrush = SelectObject(DC, Checker);
  Rectangle(DC, 2, 2, 22, 18);
  HBRUSH Blue = CreateSolidBrush(RGB(80, 120, 255));
  SelectObject(DC, Blue);
  Ellipse(DC, 24, 2, 44, 18);
  RoundRect(DC, 46, 2, 62, 18, 8, 8);
  const POINT Star[] = {{12, 20}, {18, 38}, {3, 27}, {21, 27}, {6, 38}};
  SetPolyFillMode(DC, WINDING);
  Polygon(DC, Star, 5);
  HPEN Dashed = CreatePen(PS_DASHDOT, 1, RGB(200, 0, 0));
  HGDIOBJ OldPen = SelectObject(DC, Dashed);
  SetBkMode(DC, TRANSPARENT);
  MoveToEx(DC, 24, 22, nullptr);
  LineTo(DC, 62, 38);
  SelectObject(DC, OldPen);
  SelectObject(DC, OldBrush);
  RECT Focus{26, 30, 44, 38};
  DrawFocusRect(DC, &Focus);
  DeleteObject(Dashed);
  DeleteObject(Blue);
  DeleteObject(Checker);
  EXPECT_FALSE(Canvas.SavePng("shapes", 6).empty());
}

}  // namespace
