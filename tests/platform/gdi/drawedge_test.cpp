// DrawEdge and DrawFrameControl in the classic look. The system colours are set to distinct
// values for the test so every pixel's role shows in the pictures.

#include "platform/gdi/drawedge.h"

#include <gtest/gtest.h>

#include "platform/gdi/sysmetrics.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

// Every system colour gets a distinct near-black grey, so Art can map each pixel back to its role.
// Paper marks pixels the drawing left alone.
constexpr COLORREF Light = RGB(1, 1, 1), Highlight = RGB(2, 2, 2), Shadow = RGB(3, 3, 3),
                   DarkShadow = RGB(4, 4, 4), Face = RGB(5, 5, 5), Window = RGB(6, 6, 6),
                   Frame = RGB(7, 7, 7), ButtonText = RGB(8, 8, 8), WindowText = RGB(9, 9, 9),
                   Paper = RGB(200, 100, 50);

const std::vector<std::pair<COLORREF, char>> Legend = {
    {Light, 'L'},  {Highlight, 'H'}, {Shadow, 'S'},     {DarkShadow, 'K'}, {Face, 'F'},
    {Window, 'W'}, {Frame, 'M'},     {ButtonText, 'T'}, {WindowText, 'X'}, {Paper, '.'}};

// SetUp installs the test colours before each test, and TearDown puts the defaults back so other
// tests see the standard scheme.
class DrawEdgeTest : public testing::Test {
 protected:
  void SetUp() override {
    const INT Elements[] = {COLOR_3DLIGHT,     COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW,
                            COLOR_3DDKSHADOW,  COLOR_BTNFACE,      COLOR_WINDOW,
                            COLOR_WINDOWFRAME, COLOR_BTNTEXT,      COLOR_WINDOWTEXT};
    const COLORREF Values[] = {Light,  Highlight, Shadow,     DarkShadow, Face,
                               Window, Frame,     ButtonText, WindowText};
    // The count, 9, must match the length of both arrays, which are paired by position.
    SetSysColors(9, Elements, Values);
  }
  void TearDown() override { GdiResetSysColors(); }
};

// Each case draws on a fresh Paper-filled 6x5 canvas, so '.' shows untouched pixels. A raised edge
// draws an outer ring, Light on the top and left and DarkShadow on the bottom and right, with an
// inner ring of Highlight and Shadow. Without BF_MIDDLE the interior stays paper. BF_FLAT gives
// one Shadow ring and BF_MONO one Frame ring.
TEST_F(DrawEdgeTest, EdgeKinds) {
  struct TCase {
    const char* Name;
    UINT Edge, Flags;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"raised, all sides, middle", EDGE_RAISED, BF_RECT | BF_MIDDLE,
       Lines({"LLLLLK", "LHHHSK", "LHFFSK", "LSSSSK", "KKKKKK"})},
      {"sunken", EDGE_SUNKEN, BF_RECT, Lines({"SSSSSH", "SKKKLH", "SK..LH", "SLLLLH", "HHHHHH"})},
      {"etched", EDGE_ETCHED, BF_RECT, Lines({"SSSSSH", "SHHHSH", "SH..SH", "SSSSSH", "HHHHHH"})},
      {"bump", EDGE_BUMP, BF_RECT, Lines({"LLLLLK", "LKKKLK", "LK..LK", "LLLLLK", "KKKKKK"})},
      {"sunken outer only", BDR_SUNKENOUTER, BF_RECT,
       Lines({"SSSSSH", "S....H", "S....H", "S....H", "HHHHHH"})},
      {"flat", EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE,
       Lines({"SSSSSS", "SFFFFS", "SFFFFS", "SFFFFS", "SSSSSS"})},
      {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO | BF_MIDDLE,
       Lines({"MMMMMM", "MWWWWM", "MWWWWM", "MWWWWM", "MMMMMM"})},
      {"bottom and right only", EDGE_RAISED, BF_BOTTOMRIGHT,
       Lines({"....SK", "....SK", "....SK", "SSSSSK", "KKKKKK"})},
      {"top only", EDGE_RAISED, BF_TOP, Lines({"LLLLLL", "HHHHHH", "......", "......", "......"})},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestBitmap Canvas(6, 5, 24);
    Canvas.Fill(Paper);
    RECT R{0, 0, 6, 5};
    EXPECT_TRUE(DrawEdge(Canvas.DC(), &R, Case.Edge, Case.Flags));
    EXPECT_EQ(Canvas.Art(Legend), Case.Expected);
    EXPECT_EQ(R, (RECT{0, 0, 6, 5}));  // unchanged without BF_ADJUST
  }
}

// Each border drawn takes one pixel off its side. EDGE_SUNKEN has two borders, so {1,1,9,9}
// becomes {3,3,7,7}. BDR_SUNKENOUTER on the left and bottom moves left from 1 to 2 and bottom from
// 9 to 8.
TEST_F(DrawEdgeTest, AdjustShrinksByTheBordersDrawn) {
  TTestBitmap Canvas(10, 10, 24);
  RECT R{1, 1, 9, 9};
  DrawEdge(Canvas.DC(), &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(R, (RECT{3, 3, 7, 7}));
  R = RECT{1, 1, 9, 9};
  DrawEdge(Canvas.DC(), &R, BDR_SUNKENOUTER, BF_LEFT | BF_BOTTOM | BF_ADJUST);
  EXPECT_EQ(R, (RECT{2, 1, 9, 8}));
}

TEST_F(DrawEdgeTest, FrameControls) {
  struct TCase {
    const char* Name;
    int Width, Height;
    UINT Type, State;
    std::string Expected;
  };
  // When pushed, the combo box arrow moves one pixel right and down: the ButtonText glyph starts
  // at (4,3) raised and at (5,4) pushed. The inactive arrow is drawn in Shadow over a Highlight
  // copy offset by one pixel. A checked box shows a sunken edge with a WindowText check on Window,
  // and a flat box has a Shadow and Face frame.
  const TCase Cases[] = {
      // Arrows are ((size - 2) / 2) | 1 pixels wide: 3 here, 7 on a 16-pixel button.
      {"combo box arrow", 11, 9, DFC_SCROLL, DFCS_SCROLLCOMBOBOX,
       Lines({"LLLLLLLLLLK", "LHHHHHHHHSK", "LHFFFFFFFSK", "LHFFTTTFFSK", "LHFFFTFFFSK", "LHFFFFFFFSK",
              "LHFFFFFFFSK", "LSSSSSSSSSK", "KKKKKKKKKKK"})},
      {"combo box arrow pushed", 11, 9, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED,
       Lines({"SSSSSSSSSSS", "SFFFFFFFFFS", "SFFFFFFFFFS", "SFFFFFFFFFS", "SFFFFTTTFFS", "SFFFFFTFFFS",
              "SFFFFFFFFFS", "SFFFFFFFFFS", "SSSSSSSSSSS"})},
      {"up arrow, inactive", 9, 9, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE,
       Lines({"LLLLLLLLK", "LHHHHHHSK", "LHFFFFFSK", "LHFFSFFSK", "LHFSSSFSK", "LHFFHHHSK", "LHFFFFFSK",
              "LSSSSSSSK", "KKKKKKKKK"})},
      {"push button", 5, 4, DFC_BUTTON, DFCS_BUTTONPUSH, Lines({"LLLLK", "LHHSK", "LSSSK", "KKKKK"})},
      {"push button pushed", 5, 4, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED,
       Lines({"SSSSH", "SKKLH", "SLLLH", "HHHHH"})},
      {"check box checked", 13, 13, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED,
       Lines({"SSSSSSSSSSSSH", "SKKKKKKKKKKLH", "SKWWWWWWWWWLH", "SKWWWWWWWXWLH", "SKWWWWWWXXWLH",
              "SKWXWWWXXXWLH", "SKWXXWXXXWWLH", "SKWXXXXXWWWLH", "SKWWXXXWWWWLH", "SKWWWXWWWWWLH",
              "SKWWWWWWWWWLH", "SLLLLLLLLLLLH", "HHHHHHHHHHHHH"})},
      {"check box flat, unchecked", 6, 6, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT,
       Lines({"SSSSSS", "SFFFFS", "SFWWFS", "SFWWFS", "SFFFFS", "SSSSSS"})},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // These cases use a 32-bit canvas, while EdgeKinds uses 24-bit, so both depths are exercised.
    TTestBitmap Canvas(Case.Width, Case.Height, 32);
    Canvas.Fill(Paper);
    RECT R{0, 0, Case.Width, Case.Height};
    EXPECT_TRUE(DrawFrameControl(Canvas.DC(), &R, Case.Type, Case.State));
    EXPECT_EQ(Canvas.Art(Legend), Case.Expected);
  }
}

// The ring is round, so the corners stay paper, and the dot at the centre is WindowText.
TEST_F(DrawEdgeTest, RadioButtonIsSymmetricAndDotted) {
  TTestBitmap Canvas(13, 13, 32);
  Canvas.Fill(Paper);
  RECT R{0, 0, 13, 13};
  DrawFrameControl(Canvas.DC(), &R, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  EXPECT_EQ(Canvas.Pixel(0, 0), Paper);
  EXPECT_EQ(Canvas.Pixel(6, 6), WindowText);
  EXPECT_EQ(Canvas.Pixel(6, 0), Shadow);      // top of the ring
  EXPECT_EQ(Canvas.Pixel(6, 12), Highlight);  // bottom of the ring
  // Mapping (X,Y) to (12-Y,12-X) swaps top-left with bottom-right, where Shadow faces Highlight,
  // so only the outline of paper against drawn pixels is compared.
  for (int Y = 0; Y < 13; ++Y)
    for (int X = 0; X < 13; ++X)
      // Mirrored about the anti-diagonal the roles swap, but paper stays paper.
      ASSERT_EQ(Canvas.Pixel(X, Y) == Paper, Canvas.Pixel(12 - Y, 12 - X) == Paper);
}

// Both calls return false: DrawFrameControl for the DFC_CAPTION type, and DrawEdge for a null
// rectangle.
TEST_F(DrawEdgeTest, UnknownControlTypesAreRefused) {
  TTestBitmap Canvas(4, 4, 32);
  RECT R{0, 0, 4, 4};
  EXPECT_FALSE(DrawFrameControl(Canvas.DC(), &R, DFC_CAPTION, 0));
  EXPECT_FALSE(DrawEdge(Canvas.DC(), nullptr, EDGE_RAISED, BF_RECT));
}

// This test is not in the fixture, so it draws with the default system colours. It checks only
// that SavePng returns a non-empty result; no pixel is checked.
TEST(DrawEdgeLook, SaveClassicControlsPicture) {
  TTestBitmap Canvas(120, 40, 24);
  Canvas.Fill(GetSysColor(COLOR_BTNFACE));
  struct TItem {
    RECT Rect;
    UINT Type, State;
  } Items[] = {
      {{2, 2, 19, 19}, DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
      {{22, 2, 39, 19}, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED},
      {{42, 2, 59, 19}, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE},
      {{62, 4, 75, 17}, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
      {{80, 4, 93, 17}, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
      {{96, 2, 118, 19}, DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
      {{2, 22, 40, 38}, DFC_BUTTON, DFCS_BUTTONPUSH},
      {{44, 22, 82, 38}, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
  };
  // The rectangles cannot be const, because DrawFrameControl takes a RECT pointer.
  for (TItem& Item : Items) DrawFrameControl(Canvas.DC(), &Item.Rect, Item.Type, Item.State);
  RECT Etched{86, 22, 118, 38};
  DrawEdge(Canvas.DC(), &Etched, EDGE_ETCHED, BF_RECT);
  EXPECT_FALSE(Canvas.SavePng("classic_controls", 4).empty());
}

}  // namespace
