// Lines: the end pixel is left out, styled pens repeat their dash lengths, mix modes apply per
// pixel, and polylines continue the dash pattern round corners.

#include <gtest/gtest.h>

#include <climits>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

// Art(Ink) in these tests turns pixels of that colour into '#' and the rest into '.', so each
// canvas is first filled with Paper.
constexpr COLORREF Ink = RGB(0, 0, 0), Paper = RGB(255, 255, 255);

struct TLineCase {
  const char* Name;
  POINT From, To;
  std::string Expected;  // 5x5 picture
};

TEST(LineTest, EndPixelIsNotDrawn) {
  // In the shallow case dx = 4 and dy = 2, so y steps once halfway: pixels (0,0), (1,0), (2,1) and
  // (3,1) are set and the end (4,2) is dropped.
  const TLineCase Cases[] = {
      {"diagonal of one step sets one pixel",
       {0, 0},
       {1, 1},
       Lines({"#....", ".....", ".....", ".....", "....."})},
      {"horizontal", {0, 2}, {4, 2}, Lines({".....", ".....", "####.", ".....", "....."})},
      {"vertical upwards", {3, 4}, {3, 0}, Lines({".....", "...#.", "...#.", "...#.", "...#."})},
      {"right to left", {4, 0}, {0, 0}, Lines({".####", ".....", ".....", ".....", "....."})},
      {"45 degrees", {0, 4}, {4, 0}, Lines({".....", "...#.", "..#..", ".#...", "#...."})},
      {"shallow", {0, 0}, {4, 2}, Lines({"##...", "..##.", ".....", ".....", "....."})},
      {"zero length draws nothing", {2, 2}, {2, 2}, Lines({".....", ".....", ".....", ".....", "....."})},
      {"clipped at the bitmap edge", {-3, 1}, {9, 1}, Lines({".....", "#####", ".....", ".....", "....."})},
  };
  for (const TLineCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestBitmap Canvas(5, 5, 24);
    Canvas.Fill(Paper);
    MoveToEx(Canvas.DC(), C.From.x, C.From.y, nullptr);
    LineTo(Canvas.DC(), C.To.x, C.To.y);
    EXPECT_EQ(Canvas.Art(Ink), C.Expected);
    POINT Position;
    GetCurrentPositionEx(Canvas.DC(), &Position);
    // The current position moves to To even though that pixel is not drawn, including in the
    // zero-length and clipped cases.
    EXPECT_EQ(Position, C.To);
  }
}

TEST(LineTest, PolylineSetsEachSegmentWithoutItsEnd) {
  TTestBitmap Canvas(5, 5, 24);
  Canvas.Fill(Paper);
  // Two segments: the shared corner is drawn once (as the second segment's start), the last
  // point not at all.
  const POINT Points[] = {{0, 0}, {3, 0}, {3, 3}};
  Polyline(Canvas.DC(), Points, 3);
  EXPECT_EQ(Canvas.Art(Ink), Lines({"####.", "...#.", "...#.", ".....", "....."}));
  EXPECT_FALSE(Polyline(Canvas.DC(), Points, 1));
}

TEST(LineTest, StyledPensRepeatTheirDashes) {
  struct TCase {
    const char* Name;
    int Style;
    std::string Expected;  // 40 pixels along a line
  };
  // 40 pixels cut each pattern short: dash-dot repeats every 24 (9 + 6 + 3 + 6), so pixels 24..39
  // show 9 on, 6 off and the first pixel of the next dash.
  const TCase Cases[] = {
      {"dash 18/6", PS_DASH, "##################......################"},
      {"dot 3/3", PS_DOT, "###...###...###...###...###...###...###."},
      {"dash-dot 9/6/3/6", PS_DASHDOT, "#########......###......#########......#"},
      {"dash-dot-dot", PS_DASHDOTDOT, "#########...###...###...#########...###."},
      {"null", PS_NULL, "........................................"},
      {"solid", PS_SOLID, "########################################"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestBitmap Canvas(40, 1, 24);
    Canvas.Fill(Paper);
    // Transparent mode leaves the gaps as Paper; in the default mode they take the background
    // colour, as the next test shows.
    SetBkMode(Canvas.DC(), TRANSPARENT);
    HPEN Pen = CreatePen(Case.Style, 1, Ink);
    HGDIOBJ Old = SelectObject(Canvas.DC(), Pen);
    MoveToEx(Canvas.DC(), 0, 0, nullptr);
    // x = 41 puts the undrawn end pixel past the 40-pixel canvas, so every pixel 0..39 lies on the
    // line.
    LineTo(Canvas.DC(), 41, 0);
    SelectObject(Canvas.DC(), Old);
    DeleteObject(Pen);
    EXPECT_EQ(Canvas.Art(Ink), Case.Expected);
  }
}

TEST(LineTest, OpaqueGapsTakeTheBackgroundColour) {
  TTestBitmap Canvas(12, 1, 24);
  Canvas.Fill(Paper);
  SetBkColor(Canvas.DC(), RGB(0, 0, 255));
  // A width-0 pen dots like the width-1 one; the background mode stays at its default, so the gaps
  // are painted in the blue background colour.
  HPEN Pen = CreatePen(PS_DOT, 0, Ink);
  HGDIOBJ Old = SelectObject(Canvas.DC(), Pen);
  MoveToEx(Canvas.DC(), 0, 0, nullptr);
  LineTo(Canvas.DC(), 12, 0);
  SelectObject(Canvas.DC(), Old);
  DeleteObject(Pen);
  EXPECT_EQ(Canvas.Art({{Ink, '#'}, {RGB(0, 0, 255), 'b'}}), "###bbb###bbb");
}

TEST(LineTest, MixModes) {
  struct TCase {
    const char* Name;
    int Rop2;
    COLORREF Pen, Before, After;
  };
  // Each After is Pen mixed with Before per channel: xor red 0xFF ^ 0x0F = 0xF0, not xor red
  // ~(0xFF ^ 0xFF) = 0xFF, mask 0xF0 & 0x3C = 0x30, merge 0xF0 | 0x0F = 0xFF; not ignores the pen,
  // 0xFF - 0x10 = 0xEF.
  const TCase Cases[] = {
      {"copy", R2_COPYPEN, RGB(1, 2, 3), RGB(200, 100, 50), RGB(1, 2, 3)},
      {"xor", R2_XORPEN, RGB(0xFF, 0x0F, 0x00), RGB(0x0F, 0x0F, 0x0F), RGB(0xF0, 0x00, 0x0F)},
      {"not", R2_NOT, RGB(1, 2, 3), RGB(0x10, 0x20, 0x30), RGB(0xEF, 0xDF, 0xCF)},
      {"not xor", R2_NOTXORPEN, RGB(0xFF, 0, 0), RGB(0xFF, 0xFF, 0), RGB(0xFF, 0, 0xFF)},
      {"mask", R2_MASKPEN, RGB(0xF0, 0xF0, 0xF0), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x30, 0x30)},
      {"merge", R2_MERGEPEN, RGB(0xF0, 0, 0), RGB(0x0F, 0, 0), RGB(0xFF, 0, 0)},
      {"nop", R2_NOP, RGB(1, 2, 3), RGB(9, 9, 9), RGB(9, 9, 9)},
      {"black", R2_BLACK, RGB(1, 2, 3), RGB(9, 9, 9), RGB(0, 0, 0)},
      {"white", R2_WHITE, RGB(1, 2, 3), RGB(9, 9, 9), RGB(255, 255, 255)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The line from x 0 to 1 covers pixel 0 only, so pixel 1 must keep Before under every mode.
    TTestBitmap Canvas(2, 1, 32);
    Canvas.Fill(Case.Before);
    HPEN PenHandle = CreatePen(PS_SOLID, 1, Case.Pen);
    HGDIOBJ Old = SelectObject(Canvas.DC(), PenHandle);
    EXPECT_EQ(SetROP2(Canvas.DC(), Case.Rop2), R2_COPYPEN);
    MoveToEx(Canvas.DC(), 0, 0, nullptr);
    LineTo(Canvas.DC(), 1, 0);
    EXPECT_EQ(Canvas.Pixel(0, 0), Case.After);
    EXPECT_EQ(Canvas.Pixel(1, 0), Case.Before);
    SelectObject(Canvas.DC(), Old);
    DeleteObject(PenHandle);
  }
}

TEST(LineTest, XorTwiceRestoresAndWidePensCoverTheirWidth) {
  TTestBitmap Canvas(8, 8, 24);
  Canvas.Fill(RGB(10, 20, 30));
  HPEN Pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
  HGDIOBJ Old = SelectObject(Canvas.DC(), Pen);
  SetROP2(Canvas.DC(), R2_XORPEN);
  const POINT Points[] = {{1, 1}, {6, 1}, {6, 6}};
  // XOR with white turns each channel c into 255 - c, so the fill 10, 20, 30 becomes 245, 235, 225
  // wherever the pen passes once.
  Polyline(Canvas.DC(), Points, 3);
  // A 3-pixel pen: rows 0..2 along the top segment, each pixel inverted once.
  EXPECT_EQ(Canvas.Pixel(3, 0), RGB(245, 235, 225));
  EXPECT_EQ(Canvas.Pixel(3, 2), RGB(245, 235, 225));
  EXPECT_EQ(Canvas.Pixel(3, 3), RGB(10, 20, 30));
  EXPECT_EQ(Canvas.Pixel(6, 1), RGB(245, 235, 225));  // the corner, once
  // Drawing the same polyline again inverts every covered pixel back, so all 64 pixels return to
  // the fill colour.
  Polyline(Canvas.DC(), Points, 3);
  EXPECT_EQ(Canvas.Art(RGB(10, 20, 30)), Lines({"########", "########", "########", "########", "########",
                                                "########", "########", "########"}));
  SelectObject(Canvas.DC(), Old);
  DeleteObject(Pen);
}

TEST(LineTest, LinesFollowTheWindowAndViewportOrigins) {
  TTestBitmap Canvas(5, 5, 24);
  Canvas.Fill(Paper);
  SetWindowOrgEx(Canvas.DC(), 10, 0, nullptr);   // logical (10,0) is device (0,0)
  SetViewportOrgEx(Canvas.DC(), 0, 2, nullptr);  // ...then shifted down by 2
  MoveToEx(Canvas.DC(), 11, 0, nullptr);
  LineTo(Canvas.DC(), 14, 0);
  // Logical (11,0) and (14,0) map to device (1,2) and (4,2); the end pixel at x = 4 is left out,
  // leaving x 1..3 on row 2.
  EXPECT_EQ(Canvas.Art(Ink), Lines({".....", ".....", ".###.", ".....", "....."}));
}

// Coordinates anywhere in the integer range: the part of the line on the surface is drawn where
// the line really runs, and styled pens keep their dash phase across the part off the surface.
TEST(LineTest, LinesAcrossTheWholeCoordinateRange) {
  // A span from INT_MIN to INT_MAX is 2^32 - 1, more than an int holds; the expected pixels are
  // those of the exact line, so (Min,Min) to (Max,Max) passes through every (k,k) on the canvas.
  constexpr int Min = INT_MIN, Max = INT_MAX;
  // From the far right to (0,3) the end pixel (0,3) is left out, leaving x 1..4 on row 3.
  const TLineCase Cases[] = {
      {"left to right", {Min, 2}, {Max, 2}, Lines({".....", ".....", "#####", ".....", "....."})},
      {"bottom to top", {2, Max}, {2, Min}, Lines({"..#..", "..#..", "..#..", "..#..", "..#.."})},
      {"corner to corner", {Min, Min}, {Max, Max}, Lines({"#....", ".#...", "..#..", "...#.", "....#"})},
      {"corner to corner backwards",
       {Max, Max},
       {Min, Min},
       Lines({"#....", ".#...", "..#..", "...#.", "....#"})},
      // One pixel of rise over 2^32 of run: the step falls at the run's midpoint, just left of x = 0.
      {"shallow across the range", {Min, 0}, {Max, 1}, Lines({".....", "#####", ".....", ".....", "....."})},
      {"from the far right to inside",
       {Max, 3},
       {0, 3},
       Lines({".....", ".....", ".....", ".####", "....."})},
      {"wholly off the surface",
       {Min, Min},
       {Min + 5, Max},
       Lines({".....", ".....", ".....", ".....", "....."})},
  };
  for (const TLineCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestBitmap Canvas(5, 5, 24);
    Canvas.Fill(Paper);
    MoveToEx(Canvas.DC(), C.From.x, C.From.y, nullptr);
    LineTo(Canvas.DC(), C.To.x, C.To.y);
    EXPECT_EQ(Canvas.Art(Ink), C.Expected);
  }

  // A wide pen's squares are cut to the surface the same way.
  const TLineCase WideCases[] = {
      {"left to right", {Min, 2}, {Max, 2}, Lines({".....", "#####", "#####", "#####", "....."})},
      {"bottom to top", {2, Max}, {2, Min}, Lines({".###.", ".###.", ".###.", ".###.", ".###."})},
      {"corner to corner", {Min, Min}, {Max, Max}, Lines({"###..", "####.", "#####", ".####", "..###"})},
      {"wholly off the surface",
       {Min, Min},
       {Min + 5, Max},
       Lines({".....", ".....", ".....", ".....", "....."})},
  };
  // A 3-pixel pen covers its centre ±1 at each step: on the diagonal, row 0 takes centres -1, 0
  // and 1, so x 0..2, and row 2 takes centres 1..3, so x 0..4.
  for (const TLineCase& C : WideCases) {
    SCOPED_TRACE(C.Name);
    TTestBitmap Canvas(5, 5, 24);
    Canvas.Fill(Paper);
    HPEN Pen = CreatePen(PS_SOLID, 3, Ink);
    HGDIOBJ Old = SelectObject(Canvas.DC(), Pen);
    const POINT Ends[] = {C.From, C.To};
    Polyline(Canvas.DC(), Ends, 2);
    EXPECT_EQ(Canvas.Art(Ink), C.Expected);
    SelectObject(Canvas.DC(), Old);
    DeleteObject(Pen);
  }

  // The pattern runs from the line's start, however far off it lies: two starts a multiple of
  // every pattern's length apart show the same dashes.
  for (int Style : {PS_DOT, PS_DASH, PS_DASHDOTDOT}) {
    SCOPED_TRACE(Style);
    std::string Near, Far;
    // The starts differ by 2136000000, which is 89,000,000 × 24 (dash, dash-dot-dot) and
    // 356,000,000 × 6 (dot), so both reach x = 0 at the same phase; 1008 is 42 × 24, so x = 0
    // begins a pattern.
    for (int Start : {-1008, -2136001008}) {
      TTestBitmap Canvas(12, 1, 24);
      Canvas.Fill(Paper);
      HPEN Pen = CreatePen(Style, 1, Ink);
      HGDIOBJ Old = SelectObject(Canvas.DC(), Pen);
      MoveToEx(Canvas.DC(), Start, 0, nullptr);
      LineTo(Canvas.DC(), 12, 0);
      (Start == -1008 ? Near : Far) = Canvas.Art(Ink);
      SelectObject(Canvas.DC(), Old);
      DeleteObject(Pen);
    }
    // Far passes about 2.1 billion undrawn pixels before the canvas; the two match only if those
    // advance the pattern by their exact count.
    EXPECT_EQ(Near, Far);
  }
}

}  // namespace
