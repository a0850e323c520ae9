// Masked drawing and tiling on small bitmaps.

#include "vcontrols/common/vcdraw.h"

#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "tests/vcontrols/imaging/imager_support.h"
#include "vcontrols/imaging/keyeddraw.h"

namespace {

constexpr uint32_t Backdrop = 0x336699;

uint32_t ImageColor(int X, int Y) {
  return 0x100000u * uint32_t(X + 1) + 0x000100u * uint32_t(Y + 1) + 0x07u;
}

TEST(VcDrawTest, DrawMaskedShowsTheImageWhereTheMaskIsWhite) {
  // The image and mask are read from their top-left corners; the mask is white on its left
  // half and on the bottom row.
  auto Image = MakePatternBitmap(4, 3, ImageColor);
  TBitmap Mask;
  Mask.SetMonochrome(true);
  Mask.SetSize(4, 3);
  Mask.Canvas()->Brush()->SetColor(clBlack);
  Mask.Canvas()->FillRect(RECT{0, 0, 4, 3});
  Mask.Canvas()->Brush()->SetColor(clWhite);
  Mask.Canvas()->FillRect(RECT{0, 0, 2, 3});
  Mask.Canvas()->FillRect(RECT{0, 2, 4, 3});
  for (bool OffScreen : {false, true}) {
    SCOPED_TRACE(OffScreen ? "off-screen" : "direct");
    auto Target = MakePatternBitmap(8, 6, [](int, int) { return Backdrop; });
    const COLORREF OldText = SetTextColor(Target->Canvas()->Handle(), 0x123456);
    DrawMasked(Target->Canvas(), RECT{3, 2, 7, 5}, Image.get(), &Mask, OffScreen);
    for (int Y = 0; Y < 6; ++Y)
      for (int X = 0; X < 8; ++X) {
        const int Ix = X - 3, Iy = Y - 2;
        const bool Inside = Ix >= 0 && Ix < 4 && Iy >= 0 && Iy < 3;
        const bool Shown = Inside && (Ix < 2 || Iy == 2);
        EXPECT_EQ(BitmapColor(*Target, X, Y), Shown ? ImageColor(Ix, Iy) : Backdrop) << X << "," << Y;
      }
    // The target's colours are given back.
    EXPECT_EQ(GetTextColor(Target->Canvas()->Handle()), 0x123456u);
    SetTextColor(Target->Canvas()->Handle(), OldText);
  }
}

TEST(VcDrawTest, TileGraphicCoversTheRectanglesSizeFromTheOrigin) {
  auto Tile = MakePatternBitmap(3, 2, ImageColor);
  auto Target = MakePatternBitmap(12, 8, [](int, int) { return Backdrop; });
  // Only the size (7 x 3) counts: tiles start at 0, 3, 6 across and 0, 2 down, and the last
  // ones are drawn whole.
  TileGraphic(Tile.get(), Target->Canvas(), RECT{4, 4, 11, 7});
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 12; ++X) {
      const bool Covered = X < 9 && Y < 4;
      EXPECT_EQ(BitmapColor(*Target, X, Y), Covered ? ImageColor(X % 3, Y % 2) : Backdrop) << X << "," << Y;
    }
  TBitmap Empty;
  auto Untouched = MakePatternBitmap(4, 4, [](int, int) { return Backdrop; });
  TileGraphic(&Empty, Untouched->Canvas(), RECT{0, 0, 4, 4});
  EXPECT_EQ(BitmapColor(*Untouched, 0, 0), Backdrop);
}

}  // namespace
