// The shared painting helpers on small bitmaps: where the ellipsis squares land, which system
// faces the glyph routines ask for, the embossed renditions of bitmaps and image-list images,
// and the text measurements.

#include "vcontrols/common/vcpaint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "tests/vcontrols/imaging/imager_support.h"

namespace {

constexpr uint32_t White = 0xFFFFFF, Backdrop = 0x336699;

// The colour as BitmapColor answers it (0xRRGGBB).
uint32_t Rgb(TColor Color) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  return (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | (Rgb >> 16 & 0xFF);
}

std::unique_ptr<TBitmap> Plain(int Width, int Height, uint32_t Color) {
  return MakePatternBitmap(Width, Height, [=](int, int) { return Color; });
}

std::vector<uint32_t> AllPixels(TBitmap& Bitmap) {
  std::vector<uint32_t> Result;
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X) Result.push_back(BitmapColor(Bitmap, X, Y));
  return Result;
}

TEST(VcPaintTest, EllipsisGlyphSquaresAndFace) {
  constexpr UINT NoEdge = ~0u;
  struct TCase {
    const char* Name;
    RECT Rect;
    TButtonState State;
    bool Flat, Transparent;
    uint8_t Flags;
    UINT EdgeFlags;  // what the face is drawn with, NoEdge for none
    int Side, X, Y;  // the middle square
  } Cases[] = {
      // width 16: side (16 + 1) shr 3 = 2; x = 2 + 8 - 1; y = 1 + 11 shr 1 - 1
      {"flat: the squares alone", {2, 1, 18, 11}, bsUp, true, false, 0, NoEdge, 2, 9, 5},
      {"raised face with its middle", {2, 1, 18, 11}, bsUp, false, false, 0, BF_RECT | BF_MIDDLE, 2, 9, 5},
      {"transparent face keeps the middle", {2, 1, 18, 11}, bsUp, false, true, 0, BF_RECT, 2, 9, 5},
      {"down: flat face, squares down and right",
       {2, 1, 18, 11},
       bsDown,
       false,
       false,
       0,
       BF_RECT | BF_MIDDLE | BF_FLAT,
       2,
       10,
       6},
      {"down without the pressed look still moves the squares",
       {2, 1, 18, 11},
       bsDown,
       false,
       false,
       gfNoPressedLook,
       BF_RECT | BF_MIDDLE,
       2,
       10,
       6},
      {"flat and down: no face at all", {2, 1, 18, 11}, bsDown, true, false, 0, NoEdge, 2, 10, 6},
      // width 5: (5 + 1) shr 3 = 0, so 1; the left square starts at -1 and is cut
      {"narrow: side at least 1", {0, 0, 5, 5}, bsUp, true, false, 0, NoEdge, 1, 1, 2},
      {"state other than down is up",
       {2, 1, 18, 11},
       bsExclusive,
       false,
       false,
       0,
       BF_RECT | BF_MIDDLE,
       2,
       9,
       5},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Actual = Plain(22, 14, White), Expected = Plain(22, 14, White);
    DrawEllipsisGlyph(Actual->Canvas(), C.Rect, C.State, C.Flat, C.Transparent, C.Flags);
    HDC Dc = Expected->Canvas()->Handle();
    RECT Edge = C.Rect;
    if (C.EdgeFlags != NoEdge) DrawEdge(Dc, &Edge, EDGE_RAISED, C.EdgeFlags);
    for (int X : {C.X - 2 * C.Side, C.X, C.X + 2 * C.Side}) PatBlt(Dc, X, C.Y, C.Side, C.Side, BLACKNESS);
    EXPECT_EQ(AllPixels(*Actual), AllPixels(*Expected));
    // The squares are there whatever the face: the middle one's corners are black.
    EXPECT_EQ(BitmapColor(*Actual, C.X, C.Y), 0u);
    EXPECT_EQ(BitmapColor(*Actual, C.X + C.Side - 1, C.Y + C.Side - 1), 0u);
    EXPECT_NE(BitmapColor(*Actual, C.X + C.Side, C.Y), 0u);
  }
}

TEST(VcPaintTest, ComboArrowGlyphAsksForTheSystemFace) {
  struct TCase {
    const char* Name;
    bool Down, Enabled;
    uint8_t Flags;
    UINT State;
  } Cases[] = {
      {"up", false, true, 0, DFCS_SCROLLCOMBOBOX},
      {"down: pushed and flat", true, true, 0, 0x4205},
      {"down without the pressed look", true, true, gfNoPressedLook, DFCS_SCROLLCOMBOBOX},
      {"disabled", false, false, 0, 261},
      {"disabled and down: inactive only", true, false, 0, 261},
  };
  std::set<std::vector<uint32_t>> Faces;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Actual = Plain(17, 20, White), Expected = Plain(17, 20, White);
    DrawComboArrowGlyph(Actual->Canvas(), RECT{0, 1, 17, 19}, C.Down, C.Enabled, C.Flags);
    RECT Face{0, 1, 17, 19};
    DrawFrameControl(Expected->Canvas()->Handle(), &Face, DFC_SCROLL, C.State);
    EXPECT_EQ(AllPixels(*Actual), AllPixels(*Expected));
    Faces.insert(AllPixels(*Actual));
  }
  // The three faces look different, so the comparison above tells them apart.
  EXPECT_EQ(Faces.size(), 3u);
}

TEST(VcPaintTest, DisabledBitmapEmbossesTheBlackPixels) {
  const uint32_t Face = Rgb(clBtnFace), Shadow = Rgb(clBtnShadow), Light = Rgb(clBtnHighlight);
  struct TProbe {
    int X, Y;
    uint32_t Expected;
  };
  // Colour source: black at (1,1), (2,2) and the last pixel (5,4); red at (4,1) is not part of
  // the shape. The shadow pass comes second, so (2,2) is shadow over the highlight of (1,1).
  auto Colour = MakePatternBitmap(6, 5, [](int X, int Y) {
    return (X == Y && X < 3 && X > 0) || (X == 5 && Y == 4) ? 0x000000u
           : X == 4 && Y == 1                               ? 0xFF0000u
                                                            : White;
  });
  // Monochrome source: its black (0) pixels are the shape too.
  auto Mono = std::make_unique<TBitmap>();
  Mono->SetMonochrome(true);
  Mono->SetSize(4, 3);
  Mono->Canvas()->Brush()->SetColor(clWhite);
  Mono->Canvas()->FillRect(RECT{0, 0, 4, 3});
  Mono->Canvas()->SetPixels(1, 1, clBlack);
  ASSERT_TRUE(Mono->Monochrome());
  struct TCase {
    const char* Name;
    TBitmap* Source;
    std::vector<TProbe> Probes;
  } Cases[] = {
      {"colour source",
       Colour.get(),
       {{0, 0, Face},
        {1, 1, Shadow},
        {2, 2, Shadow},
        {3, 3, Light},
        {4, 1, Face},
        {5, 4, Shadow},
        {5, 0, Face}}},
      {"monochrome source",
       Mono.get(),
       {{0, 0, Face}, {1, 1, Shadow}, {2, 2, Light}, {3, 2, Face}, {1, 2, Face}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBitmap Target;
    Target.SetSize(10, 10);  // takes the source's size
    MakeDisabledBitmap(C.Source, &Target);
    ASSERT_EQ(Target.Width(), C.Source->Width());
    ASSERT_EQ(Target.Height(), C.Source->Height());
    for (const TProbe& Probe : C.Probes)
      EXPECT_EQ(BitmapColor(Target, Probe.X, Probe.Y), Probe.Expected) << Probe.X << "," << Probe.Y;
  }
}

TEST(VcPaintTest, ImageListImagesEnabledEvenAndEmbossed) {
  TImageList List(nullptr);
  List.SetSize(4, 4);
  // A blue image whose left column is masked out.
  auto Image = Plain(4, 4, 0x0000FF);
  TBitmap Mask;
  Mask.SetMonochrome(true);
  Mask.SetSize(4, 4);
  Mask.Canvas()->Brush()->SetColor(clBlack);
  Mask.Canvas()->FillRect(RECT{0, 0, 4, 4});
  Mask.Canvas()->Brush()->SetColor(clWhite);
  Mask.Canvas()->FillRect(RECT{0, 0, 1, 4});
  ASSERT_EQ(List.Add(Image.get(), &Mask), 0);

  const uint32_t Blue = 0x0000FF, Shadow = Rgb(clBtnShadow), Light = Rgb(clBtnHighlight);
  using TDraw = void (*)(TCustomImageList*, int32_t, TCanvas*, int32_t, int32_t, UINT, bool);
  struct TCase {
    const char* Name;
    TDraw Draw;
    int X;
    bool Enabled;
    std::vector<std::pair<int, uint32_t>> Row2;  // (x, colour) along row 2
    std::vector<std::pair<int, uint32_t>> Row6;  // (x, colour) along row 6
  } Cases[] = {
      {"enabled at an odd x",
       DrawImageListImage,
       3,
       true,
       {{3, Backdrop}, {4, Blue}, {6, Blue}, {7, Backdrop}},
       {{5, Backdrop}}},
      {"even: one pixel further left",
       DrawImageListImageEven,
       3,
       true,
       {{2, Backdrop}, {3, Blue}, {5, Blue}, {6, Backdrop}},
       {{5, Backdrop}}},
      {"even at an even x stays", DrawImageListImageEven, 4, true, {{4, Backdrop}, {5, Blue}, {7, Blue}}, {}},
      // The shape (columns 1 to 3) in shadow, its highlight one pixel down and right.
      {"disabled",
       DrawImageListImage,
       3,
       false,
       {{3, Backdrop}, {4, Shadow}, {6, Shadow}, {7, Backdrop}},
       {{4, Backdrop}, {5, Light}, {7, Light}, {8, Backdrop}}},
      {"even and disabled: not moved",
       DrawImageListImageEven,
       3,
       false,
       {{3, Backdrop}, {4, Shadow}, {6, Shadow}, {7, Backdrop}},
       {{5, Light}, {7, Light}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Canvas = Plain(12, 9, Backdrop);
    C.Draw(&List, 0, Canvas->Canvas(), C.X, 2, ILD_NORMAL, C.Enabled);
    for (auto [x, colour] : C.Row2) EXPECT_EQ(BitmapColor(*Canvas, x, 2), colour) << "x " << x;
    for (auto [x, colour] : C.Row6) EXPECT_EQ(BitmapColor(*Canvas, x, 6), colour) << "x " << x;
  }

  // A list that never made its handle draws nothing.
  TImageList Empty(nullptr);
  auto Canvas = Plain(6, 6, Backdrop);
  DrawImageListImage(&Empty, 0, Canvas->Canvas(), 0, 0, ILD_NORMAL, false);
  EXPECT_FALSE(Empty.HandleAllocated());
  EXPECT_EQ(AllPixels(*Canvas), std::vector<uint32_t>(36, Backdrop));
}

TEST(VcPaintTest, TextMeasurements) {
  auto Bitmap = Plain(4, 4, White);
  TCanvas* Canvas = Bitmap->Canvas();
  const int Line = Canvas->TextHeight("Ag");
  ASSERT_GT(Line, 0);

  // Three words in a box that holds one: three lines.
  const int Narrow = Canvas->TextWidth("www") + 1;
  EXPECT_EQ(TextHeightWrapped(Canvas, DT_WORDBREAK, Narrow, "www www www"), 3 * Line);
  EXPECT_EQ(TextHeightWrapped(Canvas, DT_WORDBREAK, 1000, "www www www"), Line);

  struct TCase {
    const char* Name;
    std::string Text;
    int32_t Spacing, WrapWidth;
    SIZE Expected;
  } Cases[] = {
      {"empty", "", 4, 0, {0, 0}},
      {"one line: no spacing", "abc", 4, 0, {Canvas->TextWidth("abc"), Line}},
      {"widest line and spacing between",
       "ab\r\nlonger line\r\nc",
       4,
       0,
       {Canvas->TextWidth("longer line"), 3 * Line + 2 * 4}},
      {"an empty line counts", "ab\r\n\r\nc", 0, 0, {Canvas->TextWidth("ab"), 3 * Line}},
      {"a lone LF does not cut", "ab\ncd", 0, 0, Canvas->TextExtent("ab\ncd")},
      {"wrapped lines", "www www\r\nw", 2, Narrow, {Canvas->TextWidth("www"), 2 * Line + Line + 2}},
      // Spacings at the ends of an Integer keep the height at the nearest one it holds.
      {"the largest spacing", "ab\r\nc\r\nd", INT32_MAX, 0, {Canvas->TextWidth("ab"), INT32_MAX}},
      {"the smallest spacing", "ab\r\nc\r\nd", INT32_MIN, 0, {Canvas->TextWidth("ab"), INT32_MIN}},
      {"a large negative spacing",
       "ab\r\nc",
       -1000000000,
       0,
       {Canvas->TextWidth("ab"), 2 * Line - 1000000000}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SIZE Size{-1, -1};
    MultiLineTextExtent(Canvas, C.Text, C.Spacing, C.WrapWidth, DT_WORDBREAK, Size);
    EXPECT_EQ(Size.cx, C.Expected.cx);
    EXPECT_EQ(Size.cy, C.Expected.cy);
  }
}

}  // namespace
