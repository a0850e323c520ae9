// Rectangles, shapes and fills, pixels, clipping and the DC state stack.

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

// Legend maps the three colours the shape tests draw with to Art characters. Any other colour
// shows as '?'.
constexpr COLORREF Paper = RGB(255, 255, 255), PenInk = RGB(0, 0, 0), Fill = RGB(0, 0, 255);
const std::vector<std::pair<COLORREF, char>> Legend = {{Paper, '.'}, {PenInk, '#'}, {Fill, 'o'}};

// A canvas with a blue brush selected (and the default black pen).
struct TShapeCanvas {
  TTestBitmap Canvas;
  HBRUSH Brush;
  HGDIOBJ OldBrush;
  // The canvas is painted Paper first, so untouched pixels read '.'. The destructor body runs
  // before Canvas is destroyed, so the DC still exists when the old brush is put back and the blue
  // one deleted.
  TShapeCanvas(int Width, int Height) : Canvas(Width, Height, 24) {
    Canvas.Fill(Paper);
    Brush = CreateSolidBrush(Fill);
    OldBrush = SelectObject(Canvas.DC(), Brush);
  }
  ~TShapeCanvas() {
    SelectObject(Canvas.DC(), OldBrush);
    DeleteObject(Brush);
  }
};

TEST(RectTest, RectangleAndFillRectEdges) {
  struct TCase {
    const char* Name;
    std::function<void(HDC)> Draw;
    std::string Expected;
  };
  // Each case draws on a fresh 6x5 canvas. Right and bottom coordinates are exclusive, so
  // Rectangle(1, 1, 5, 4) covers x 1 to 4 and y 1 to 3.
  const TCase Cases[] = {
      {"Rectangle: frame on the outermost pixels, brush inside", [](HDC DC) { Rectangle(DC, 1, 1, 5, 4); },
       Lines({"......", ".####.", ".#oo#.", ".####.", "......"})},
      {"Rectangle with the null pen is one pixel smaller",
       [](HDC DC) {
         SelectObject(DC, GetStockObject(NULL_PEN));
         // Without a pen the filled area loses its right column and bottom row. Here 1, 1, 5, 4
         // fills x 1 to 3 and y 1 to 2.
         Rectangle(DC, 1, 1, 5, 4);
       },
       Lines({"......", ".ooo..", ".ooo..", "......", "......"})},
      {"Rectangle with the null brush",
       [](HDC DC) {
         SelectObject(DC, GetStockObject(NULL_BRUSH));
         Rectangle(DC, 0, 0, 3, 3);
       },
       Lines({"###...", "#.#...", "###...", "......", "......"})},
      {"Rectangle with reversed corners", [](HDC DC) { Rectangle(DC, 5, 4, 1, 1); },
       Lines({"......", ".####.", ".#oo#.", ".####.", "......"})},
      {"FillRect is half-open",
       [](HDC DC) {
         RECT R{1, 1, 4, 3};
         // The current brush is the blue one TShapeCanvas selected.
         FillRect(DC, &R, static_cast<HBRUSH>(GetCurrentObject(DC, OBJ_BRUSH)));
       },
       Lines({"......", ".ooo..", ".ooo..", "......", "......"})},
      {"FillRect with an inverted rectangle draws nothing",
       [](HDC DC) {
         RECT R{4, 1, 1, 3};
         FillRect(DC, &R, static_cast<HBRUSH>(GetCurrentObject(DC, OBJ_BRUSH)));
       },
       Lines({"......", "......", "......", "......", "......"})},
      {"FrameRect",
       [](HDC DC) {
         RECT R{0, 0, 6, 5};
         FrameRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
       },
       Lines({"######", "#....#", "#....#", "#....#", "######"})},
      {"FillRect with a system colour index",
       [](HDC DC) {
         RECT R{0, 0, 2, 1};
         // A brush value equal to a system colour index plus one stands for that system colour.
         // COLOR_WINDOWTEXT comes out black here.
         FillRect(DC, &R, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOWTEXT + 1)));
       },
       Lines({"##....", "......", "......", "......", "......"})},
      {"FillRect ignores the mix mode",
       [](HDC DC) {
         // R2_NOP leaves the destination unchanged for shape drawing, but FillRect still paints.
         SetROP2(DC, R2_NOP);
         RECT R{0, 0, 1, 1};
         FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         Rectangle(DC, 2, 2, 5, 5);  // shapes follow it: nothing drawn
       },
       Lines({"#.....", "......", "......", "......", "......"})},
      {"SetPixel and PatBlt",
       [](HDC DC) {
         SetPixel(DC, 5, 4, PenInk);
         // PATCOPY paints the selected blue brush over x 0 to 1 of row 4. SetPixel marks the
         // bottom-right pixel (5,4).
         PatBlt(DC, 0, 4, 2, 1, PATCOPY);
       },
       Lines({"......", "......", "......", "......", "oo...#"})},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TShapeCanvas Shape(6, 5);
    // Restoring undoes the pens, brushes and modes a case selected. The blue brush is then
    // selected again when TShapeCanvas's destructor swaps the old brush back.
    int Saved = SaveDC(Shape.Canvas.DC());
    Case.Draw(Shape.Canvas.DC());
    RestoreDC(Shape.Canvas.DC(), Saved);
    EXPECT_EQ(Shape.Canvas.Art(Legend), Case.Expected);
  }
}

TEST(RectTest, InvertAndFocusRectangles) {
  TTestBitmap Canvas(6, 4, 24);
  Canvas.Fill(Paper);
  RECT R{0, 0, 6, 4};
  // DrawFocusRect XORs a dotted one-pixel frame along the rectangle's edges.
  DrawFocusRect(Canvas.DC(), &R);
  // Every other frame pixel, those with x + y even.
  EXPECT_EQ(Canvas.Art(RGB(0, 0, 0)), Lines({"#.#.#.", ".....#", "#.....", ".#.#.#"}));
  DrawFocusRect(Canvas.DC(), &R);  // XOR: a second call removes it
  EXPECT_EQ(Canvas.Art(Paper), Lines({"######", "######", "######", "######"}));
  RECT Inner{1, 1, 3, 3};
  // InvertRect flips white to black over the half-open square x 1 to 2, y 1 to 2.
  InvertRect(Canvas.DC(), &Inner);
  EXPECT_EQ(Canvas.Art(RGB(0, 0, 0)), Lines({"......", ".##...", ".##...", "......"}));
}

TEST(RectTest, EllipseAndRoundRectAreSymmetricWithAnOutline) {
  for (bool Round : {false, true}) {
    SCOPED_TRACE(Round ? "RoundRect" : "Ellipse");
    TShapeCanvas Shape(15, 11);
    if (Round)
      RoundRect(Shape.Canvas.DC(), 0, 0, 15, 11, 6, 6);
    else
      Ellipse(Shape.Canvas.DC(), 0, 0, 15, 11);
    TTestBitmap& C = Shape.Canvas;
    // The odd 15x11 size puts the centre on pixel (7,5), so X mirrors exactly to 14 - X and Y to
    // 10 - Y.
    for (int Y = 0; Y < 11; ++Y)
      for (int X = 0; X < 15; ++X) {
        ASSERT_EQ(C.Pixel(X, Y), C.Pixel(14 - X, Y)) << X << "," << Y;
        ASSERT_EQ(C.Pixel(X, Y), C.Pixel(X, 10 - Y)) << X << "," << Y;
      }
    EXPECT_EQ(C.Pixel(7, 5), Fill);
    EXPECT_EQ(C.Pixel(7, 0), PenInk);
    EXPECT_EQ(C.Pixel(0, 5), PenInk);
    EXPECT_EQ(C.Pixel(0, 0), Paper);
    // The outline closes: walking in from any side meets ink before fill.
    for (int Y = 1; Y < 10; ++Y) {
      // Scanning in from column 0, the first pixel that is not paper must be pen ink rather than
      // fill. This shows the outline has no gap on that row.
      int X = 0;
      while (C.Pixel(X, Y) == Paper) ++X;
      EXPECT_EQ(C.Pixel(X, Y), PenInk) << "row " << Y;
    }
    if (Round) {
      // Straight edges between the corners.
      EXPECT_EQ(C.Pixel(4, 0), PenInk);
      EXPECT_EQ(C.Pixel(0, 4), PenInk);
    }
  }
}

TEST(RectTest, PolygonFillModes) {
  // A square drawn twice round: the inside is covered twice.
  const POINT Twice[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}, {8, 1}, {8, 8}, {1, 8}};
  for (int Mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(Mode == ALTERNATE ? "alternate" : "winding");
    TShapeCanvas Shape(10, 10);
    // Each edge of the square is traversed twice in the same direction, so inside points have a
    // winding number of 2. ALTERNATE sees an even crossing count and leaves them out, while
    // WINDING fills them.
    SetPolyFillMode(Shape.Canvas.DC(), Mode);
    SelectObject(Shape.Canvas.DC(), GetStockObject(NULL_PEN));
    Polygon(Shape.Canvas.DC(), Twice, 8);
    EXPECT_EQ(Shape.Canvas.Pixel(4, 4), Mode == WINDING ? Fill : Paper);
  }
  TShapeCanvas Shape(6, 6);
  const POINT Triangle[] = {{0, 0}, {5, 0}, {0, 5}};
  // With the default black pen, the outline covers all three edges, including the diagonal from
  // (5,0) to (0,5). The blue fill shows only strictly inside.
  Polygon(Shape.Canvas.DC(), Triangle, 3);
  EXPECT_EQ(Shape.Canvas.Art(Legend), Lines({"######", "#ooo#.", "#oo#..", "#o#...", "##....", "#....."}));
}

TEST(RectTest, ClippingAndTheStateStack) {
  TShapeCanvas Shape(6, 4);
  HDC DC = Shape.Canvas.DC();
  RECT Box;
  // With no clip set, the clip box is the whole 6x4 bitmap.
  EXPECT_EQ(GetClipBox(DC, &Box), SIMPLEREGION);
  EXPECT_EQ(Box, (RECT{0, 0, 6, 4}));
  int Level = SaveDC(DC);
  EXPECT_EQ(Level, 1);
  // Intersecting keeps x 1 to 4. Excluding the 2x2 hole at (2,1) to (4,3) then leaves a ring that
  // is no longer one rectangle, hence COMPLEXREGION.
  EXPECT_EQ(IntersectClipRect(DC, 1, 0, 5, 4), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(DC, 2, 1, 4, 3), COMPLEXREGION);
  SetTextColor(DC, RGB(1, 1, 1));
  RECT All{0, 0, 6, 4};
  // FillRect over everything paints only inside the clip: the ring at x 1 to 4, with the hole left
  // white.
  FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Shape.Canvas.Art(PenInk), Lines({".####.", ".#..#.", ".#..#.", ".####."}));
  EXPECT_FALSE(PtVisible(DC, 2, 1));
  EXPECT_TRUE(PtVisible(DC, 1, 1));
  HRGN Copy = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 and copies the clip into Copy when a clip region exists, and 0 when there
  // is none.
  EXPECT_EQ(GetClipRgn(DC, Copy), 1);
  EXPECT_FALSE(PtInRegion(Copy, 0, 0));
  // -1 pops the most recent level, level 1 here. No saved level remains afterwards, so restoring
  // to 1 then fails.
  EXPECT_TRUE(RestoreDC(DC, -1));
  EXPECT_EQ(GetClipRgn(DC, Copy), 0);  // no clip region any more
  EXPECT_EQ(GetTextColor(DC), RGB(0, 0, 0));
  EXPECT_FALSE(RestoreDC(DC, 1));  // already popped
  // A clip region is in device coordinates: origins do not move it.
  HRGN Clip = CreateRectRgn(0, 0, 2, 4);
  SelectClipRgn(DC, Clip);
  // Window origin 3 maps logical x 3 to device x 0. The device clip at x 0 to 2 therefore reads
  // back as logical x 3 to 5.
  SetWindowOrgEx(DC, 3, 0, nullptr);
  EXPECT_EQ(GetClipBox(DC, &Box), SIMPLEREGION);
  EXPECT_EQ(Box, (RECT{3, 0, 5, 4}));  // answered in logical coordinates
  EXPECT_TRUE(RectVisible(DC, &Box));
  DeleteObject(Clip);
  DeleteObject(Copy);
}

TEST(RectTest, RegionPainting) {
  TShapeCanvas Shape(6, 4);
  HDC DC = Shape.Canvas.DC();
  HRGN Region = CreateRectRgn(0, 0, 6, 4);
  HRGN Hole = CreateRectRgn(2, 1, 4, 3);
  // Region becomes the 6x4 area minus the 2x2 hole, a frame around it.
  CombineRgn(Region, Region, Hole, RGN_DIFF);
  FillRgn(DC, Hole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Shape.Canvas.Art(Legend), Lines({"......", "..##..", "..##..", "......"}));
  PaintRgn(DC, Region);  // with the selected brush
  EXPECT_EQ(Shape.Canvas.Art(Legend), Lines({"oooooo", "oo##oo", "oo##oo", "oooooo"}));
  HRGN Whole = CreateRectRgn(0, 0, 6, 4);
  // A frame 2 wide and 1 tall covers columns 0 to 1 and 4 to 5 and rows 0 and 3. The hole was
  // already black from FillRgn, so every pixel ends up '#'.
  FrameRgn(DC, Whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
  EXPECT_EQ(Shape.Canvas.Art(Legend), Lines({"######", "######", "######", "######"}));
  // Inverting turns the black hole white, which Legend shows as '.'.
  InvertRgn(DC, Hole);
  EXPECT_EQ(Shape.Canvas.Art(Legend), Lines({"######", "##..##", "##..##", "######"}));
  for (HRGN R : {Region, Hole, Whole}) DeleteObject(R);
}

TEST(RectTest, ObjectsAndHandles) {
  DeleteDC(CreateCompatibleDC(nullptr));  // creates the stock objects a DC starts with
  GetStockObject(WHITE_BRUSH);
  // Counting starts after the stock objects exist, so only objects created below affect the final
  // comparison.
  int Before = GdiObjectCount();
  HDC Dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(Dc), OBJ_MEMDC);
  HPEN Pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN LogPen{};
  EXPECT_EQ(GetObject(Pen, sizeof(LogPen), &LogPen), int(sizeof(LOGPEN)));
  EXPECT_EQ(LogPen.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(LogPen.lopnColor, RGB(1, 2, 3));
  HGDIOBJ OldPen = SelectObject(Dc, Pen);
  // A new memory DC starts with the stock black pen selected.
  EXPECT_EQ(OldPen, GetStockObject(BLACK_PEN));
  // Deleting a selected object defers until it is deselected.
  EXPECT_TRUE(DeleteObject(Pen));
  EXPECT_EQ(GetObjectType(Pen), OBJ_PEN);
  SelectObject(Dc, OldPen);
  // Deselecting runs the deferred delete. The handle then names no object, so its type is 0 and a
  // second DeleteObject fails.
  EXPECT_EQ(GetObjectType(Pen), 0u);
  EXPECT_FALSE(DeleteObject(Pen));
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  EXPECT_FALSE(DeleteObject(Dc));  // contexts go through DeleteDC
  EXPECT_TRUE(DeleteDC(Dc));
  EXPECT_FALSE(DeleteDC(Dc));
  // Everything created here has been released, so the count is back to Before.
  EXPECT_EQ(GdiObjectCount(), Before);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(uintptr_t(0x1234))), 0u);
}

// The text code draws glyphs as coverage masks through the clip.
TEST(RectTest, CoverageMasksBlendThroughTheClip) {
  TTestBitmap Canvas(4, 2, 24);
  Canvas.Fill(RGB(255, 255, 255));
  // Clipping to columns 0 to 2 keeps column 3 white despite its full coverage.
  IntersectClipRect(Canvas.DC(), 0, 0, 3, 2);
  const uint8_t Mask[8] = {255, 128, 0,   255,  //
                           64,  255, 255, 255};
  TDC* Context = GdiGetDC(Canvas.DC());
  Context->BlendMask(0, 0, Mask, 4, 4, 2, RGB(0, 0, 0));
  EXPECT_EQ(Canvas.Pixel(0, 0), RGB(0, 0, 0));
  // Coverage 128 of black over white gives (255 * 127 + 127) / 255 = 127.
  EXPECT_EQ(Canvas.Pixel(1, 0), RGB(127, 127, 127));
  EXPECT_EQ(Canvas.Pixel(2, 0), RGB(255, 255, 255));
  EXPECT_EQ(Canvas.Pixel(3, 0), RGB(255, 255, 255));  // clipped away
  // Coverage 64 gives (255 * 191 + 127) / 255 = 191.
  EXPECT_EQ(Canvas.Pixel(0, 1), RGB(191, 191, 191));
  RECT Extra{1, 0, 2, 2};
  // Only column 1 changes, the part of the fill rectangle that lies inside both Extra and the
  // clip.
  Context->FillSolidRect(RECT{0, 0, 4, 2}, RGB(9, 9, 9), &Extra);
  EXPECT_EQ(Canvas.Art(RGB(9, 9, 9)), Lines({".#..", ".#.."}));
  // Monochrome targets take the colour where coverage reaches half.
  TTestBitmap Mono = TTestBitmap::Monochrome(4, 1);
  GdiGetDC(Mono.DC())->BlendMask(0, 0, Mask, 4, 4, 1, RGB(255, 255, 255));
  // The first mask row is 255, 128, 0, 255. Coverage 128 reaches half and takes the colour, 0 does
  // not, and with no clip on Mono the last 255 draws.
  EXPECT_EQ(Mono.Art(RGB(255, 255, 255)), "##.#");
}

// Every coverage level mixes the text colour into each channel of the background, rounded to
// the nearest value: no level is off by one and the two ends keep or replace the pixel.
TEST(RectTest, CoverageMasksBlendEveryLevelRounded) {
  // A 32bpp target stores each blended channel without further quantising.
  TTestBitmap Canvas(256, 1, 32);
  const int Back[3] = {10, 200, 255}, Text[3] = {250, 3, 0};
  Canvas.Fill(RGB(Back[0], Back[1], Back[2]));
  uint8_t Mask[256];
  for (int Level = 0; Level < 256; ++Level) Mask[Level] = uint8_t(Level);
  GdiGetDC(Canvas.DC())->BlendMask(0, 0, Mask, 256, 256, 1, RGB(Text[0], Text[1], Text[2]));
  for (int Level = 0; Level < 256; ++Level) {
    int Expected[3];
    for (int Channel = 0; Channel < 3; ++Channel)
      Expected[Channel] = (Back[Channel] * (255 - Level) + Text[Channel] * Level + 127) / 255;
    ASSERT_EQ(Canvas.Pixel(Level, 0), RGB(Expected[0], Expected[1], Expected[2])) << "coverage " << Level;
  }
}

TEST(RectTest, AlphaBlendConstantAndPerPixel) {
  TTestBitmap Source(2, 1, 32), Dest(2, 1, 32);
  Source.SetValue(0, 0, 0x80800000);  // premultiplied red 0x80 at alpha 0x80
  Source.SetValue(1, 0, 0xFF0000FF);
  Dest.Fill(RGB(0, 0, 200));
  BLENDFUNCTION PerPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(Dest.DC(), 0, 0, 2, 1, Source.DC(), 0, 0, 2, 1, PerPixel));
  // The source is premultiplied at alpha 0x80, so the destination's blue 200 keeps about 127/255
  // of itself, giving 99. Red comes from the source's 0x80.
  EXPECT_EQ(Dest.Pixel(0, 0), RGB(128, 0, 99));
  // Alpha 0xFF replaces the pixel with the source's blue 0xFF.
  EXPECT_EQ(Dest.Pixel(1, 0), RGB(0, 0, 255));
  Dest.Fill(RGB(0, 0, 200));
  BLENDFUNCTION Constant{AC_SRC_OVER, 0, 51, 0};
  // Without AC_SRC_ALPHA, the constant 51 weights the source and 204 = 255 - 51 weights the
  // destination.
  AlphaBlend(Dest.DC(), 0, 0, 1, 1, Source.DC(), 1, 0, 1, 1, Constant);
  EXPECT_EQ(Dest.Pixel(0, 0), RGB(0, 0, 211));  // (255 * 51 + 200 * 204 + 127) / 255
}

TEST(RectTest, DeviceCapsFollowTheScreenDepth) {
  HDC Dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(Dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(Dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(Dc, NUMCOLORS), -1);
  EXPECT_FALSE(GetDeviceCaps(Dc, RASTERCAPS) & RC_PALETTE);
  // Changing the screen depth also changes what this already-created DC reports.
  GdiSetScreenBitsPerPixel(8);
  EXPECT_EQ(GetDeviceCaps(Dc, BITSPIXEL) * GetDeviceCaps(Dc, PLANES), 8);
  EXPECT_TRUE(GetDeviceCaps(Dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(Dc, SIZEPALETTE), 256);
  // The depth is set back to the 32 reported at the start, so later checks and tests see the
  // default.
  GdiSetScreenBitsPerPixel(32);
  HPALETTE Halftone = CreateHalftonePalette(Dc);
  PALETTEENTRY Entries[256];
  EXPECT_EQ(GetPaletteEntries(Halftone, 0, 256, Entries), 256u);
  EXPECT_EQ(RGB(Entries[255].peRed, Entries[255].peGreen, Entries[255].peBlue), RGB(255, 255, 255));
  HPALETTE Old = SelectPalette(Dc, Halftone, FALSE);
  EXPECT_EQ(RealizePalette(Dc), 0u);
  // A fresh memory DC draws on its 1x1 monochrome bitmap: black or white only.
  EXPECT_EQ(GetNearestColor(Dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  SelectPalette(Dc, Old, FALSE);
  TTestBitmap Canvas(1, 1, 32);
  EXPECT_EQ(GetNearestColor(Canvas.DC(), RGB(1, 2, 3)), RGB(1, 2, 3));  // true colour
  DeleteObject(Halftone);
  DeleteDC(Dc);
}

// Shapes with edges, corners and pens near the integer limits: what shows is drawn where the
// shape really lies, round shapes that cannot be held in the coordinate range are refused, and
// nothing overflows or scans the rows off the surface on the way.
TEST(RectTest, ShapesAtTheCoordinateLimits) {
  constexpr int Min = INT_MIN, Max = INT_MAX;
  struct TCase {
    const char* Name;
    std::function<BOOL(HDC)> Draw;
    BOOL Result;
    std::string Expected;
  };
  const std::string Blank = Lines({".....", ".....", ".....", ".....", "....."});
  // Each case runs on a fresh 5x5 canvas, and both the return value and the pixels are checked.
  // For "rectangle band across the range", the reversed x corners are put in order and the side
  // edges lie far off the surface, leaving pen on rows 1 and 3 and brush on row 2. For "round
  // rectangle far off", the shape lies wholly right of the surface: nothing shows, but the call
  // succeeds.
  const TCase Cases[] = {
      {"rectangle over the whole range is all brush",
       [](HDC DC) { return Rectangle(DC, Min, Min, Max, Max); }, TRUE,
       Lines({"ooooo", "ooooo", "ooooo", "ooooo", "ooooo"})},
      {"rectangle band across the range", [](HDC DC) { return Rectangle(DC, Max, 1, Min, 4); }, TRUE,
       Lines({".....", "#####", "ooooo", "#####", "....."})},
      {"rectangle with the null pen",
       [](HDC DC) {
         SelectObject(DC, GetStockObject(NULL_PEN));
         // Without a pen the bottom edge moves up one, so a bottom of 3 fills only rows 0 and 1.
         return Rectangle(DC, Min, Min, Max, 3);
       },
       TRUE, Lines({"ooooo", "ooooo", ".....", ".....", "....."})},
      {"dotted rectangle band",
       [](HDC DC) {
         SelectObject(DC, GetStockObject(NULL_BRUSH));
         HPEN Pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
         HGDIOBJ Old = SelectObject(DC, Pen);
         BOOL Result = Rectangle(DC, Min, 1, Max, 4);
         DeleteObject(SelectObject(DC, Old));
         return Result;
       },
       // The dots run on from the far corner: 2^31 pixels in, the top edge is one pixel into a dot
       // at x = 0; the bottom edge, drawn leftwards, starts a dot at x = 4.
       TRUE, Lines({".....", "#...#", ".....", "..###", "....."})},
      {"pen as wide as the integer range",
       [](HDC DC) {
         HPEN Pen = CreatePen(PS_SOLID, Max, RGB(0, 0, 0));
         HGDIOBJ Old = SelectObject(DC, Pen);
         // A pen INT_MAX wide around a small rectangle covers the whole surface.
         BOOL Result = Rectangle(DC, 1, 1, 3, 3);
         DeleteObject(SelectObject(DC, Old));
         return Result;
       },
       TRUE, Lines({"#####", "#####", "#####", "#####", "#####"})},
      {"ellipse over the whole range", [](HDC DC) { return Ellipse(DC, Min, Min, Max, Max); }, TRUE,
       Lines({"ooooo", "ooooo", "ooooo", "ooooo", "ooooo"})},
      {"round rectangle far off", [](HDC DC) { return RoundRect(DC, Max - 9, 0, Max, 5, 2, 2); }, TRUE,
       Blank},
      {"ellipse with a pen as wide as the range",
       [](HDC DC) {
         HPEN Pen = CreatePen(PS_SOLID, Max, RGB(0, 0, 0));
         HGDIOBJ Old = SelectObject(DC, Pen);
         // The same holds for an ellipse: its outline alone covers every pixel.
         BOOL Result = Ellipse(DC, 0, 0, 5, 5);
         DeleteObject(SelectObject(DC, Old));
         return Result;
       },
       TRUE, Lines({"#####", "#####", "#####", "#####", "#####"})},
      {"ellipse whose pen takes it beyond the range is refused",
       [](HDC DC) {
         HPEN Pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
         HGDIOBJ Old = SelectObject(DC, Pen);
         // The ellipse already spans the full int range, and a pen 5 wide pushes its outline past
         // it. The call returns FALSE and draws nothing.
         BOOL Result = Ellipse(DC, Min, Min, Max, Max);
         DeleteObject(SelectObject(DC, Old));
         return Result;
       },
       FALSE, Blank},
      {"polygon over the whole range",
       [](HDC DC) {
         const POINT Corners[] = {{Min, Min}, {Max, Min}, {Max, Max}, {Min, Max}};
         // The corners span the full range, so the whole surface lies inside and takes the brush.
         return Polygon(DC, Corners, 4);
       },
       TRUE, Lines({"ooooo", "ooooo", "ooooo", "ooooo", "ooooo"})},
      {"focus rectangle far round the surface",
       [](HDC DC) {
         RECT R{Min, Min, Max, Max};
         // Every edge of this frame lies off the surface, so nothing changes, yet the call
         // succeeds.
         return DrawFocusRect(DC, &R);
       },
       TRUE, Blank},
      {"focus rectangle band across the range",
       [](HDC DC) {
         RECT R{Min, 1, Max, 4};
         // Only the top and bottom edges cross the surface, leaving dots at x 1 and 3 on rows 1
         // and 3.
         return DrawFocusRect(DC, &R);
       },
       TRUE, Lines({".....", ".#.#.", ".....", ".#.#.", "....."})},
      {"region framed wider than the range",
       [](HDC DC) {
         HRGN Region = CreateRectRgn(1, 1, 4, 4);
         // A frame wider and taller than the range covers the whole 3x3 region and nothing outside
         // it.
         BOOL Result = FrameRgn(DC, Region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), Max, Max);
         DeleteObject(Region);
         return Result;
       },
       TRUE, Lines({".....", ".###.", ".###.", ".###.", "....."})},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TShapeCanvas Shape(5, 5);
    EXPECT_EQ(C.Draw(Shape.Canvas.DC()), C.Result);
    EXPECT_EQ(Shape.Canvas.Art(Legend), C.Expected);
  }

  // Corner sizes at the limits are held to the shape's size.
  TShapeCanvas Limits(5, 5), Whole(5, 5);
  EXPECT_TRUE(RoundRect(Limits.Canvas.DC(), 0, 0, 5, 5, Min, Max));
  // This reference uses corner sizes equal to the 5x5 shape itself.
  RoundRect(Whole.Canvas.DC(), 0, 0, 5, 5, 5, 5);
  EXPECT_EQ(Limits.Canvas.Art(Legend), Whole.Canvas.Art(Legend));
}

}  // namespace
