// Raster operations: every ternary operation against its truth table, the colour conversion
// rules between monochrome and colour, stretching, clipping and overlapping copies, and the
// fast paths against the plain evaluation of the operation index.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#include "platform/gdi/blt.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/surface.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

// The index of an operation is its result for P = 0xF0, S = 0xCC, D = 0xAA, so drawing those
// bytes through BitBlt with every code must give back each code's index in every channel.
TEST(RopTest, EveryTernaryOperationMatchesItsIndex) {
  struct TFormatCase {
    const char* Name;
    int DestBits;
    int SourceBits;
  };
  const TFormatCase Formats[] = {
      {"32 from 32", 32, 32},  // fast byte paths for the common codes
      {"24 from 24", 24, 24}, {"24 from 32", 24, 32}, {"32 from 24", 32, 24},
      {"16 from 24", 16, 24},  // 5-bit channels: only bytes whose low 3 bits are 0 survive
  };
  for (const TFormatCase& Format : Formats) {
    SCOPED_TRACE(Format.Name);
    TTestBitmap Source(1, 1, Format.SourceBits);
    Source.Fill(RGB(0xCC, 0xCC, 0xCC));
    HBRUSH Brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    for (int Index = 0; Index < 256; ++Index) {
      TTestBitmap Dest(1, 1, Format.DestBits);
      Dest.Fill(RGB(0xAA, 0xAA, 0xAA));
      HGDIOBJ Old = SelectObject(Dest.DC(), Brush);
      DWORD Rop = DWORD(Index) << 16;
      ASSERT_TRUE(BitBlt(Dest.DC(), 0, 0, 1, 1, Source.DC(), 0, 0, Rop));
      SelectObject(Dest.DC(), Old);
      BYTE Expected = BYTE(Index);
      if (Format.DestBits == 16) {
        // Inputs 0xF0, 0xCC, 0xA8 after 5-bit storage (0xAA keeps 0xA8, read back as 0xAD).
        uint32_t D = (0xA8 | (0xA8 >> 5));
        uint32_t R = gdi::ApplyRop(uint8_t(Index), 0xF0, 0xCC, D) & 0xF8;
        Expected = BYTE(R | (R >> 5));
      }
      COLORREF Got = Dest.Pixel(0, 0);
      ASSERT_EQ(Got, RGB(Expected, Expected, Expected)) << "rop index 0x" << std::hex << Index;
    }
    DeleteObject(Brush);
  }
}

// On monochrome bitmaps every operand is one bit: check all eight input combinations of each
// operation against bit (P<<2 | S<<1 | D) of its index.
TEST(RopTest, MonochromeTruthTables) {
  TTestBitmap Source = TTestBitmap::Monochrome(8, 1);
  TTestBitmap Dest = TTestBitmap::Monochrome(8, 1);
  HBRUSH White = GdiHandleAs<HBRUSH>(GetStockObject(WHITE_BRUSH));
  HBRUSH Black = GdiHandleAs<HBRUSH>(GetStockObject(BLACK_BRUSH));
  for (int Index = 0; Index < 256; ++Index) {
    for (int Pass = 0; Pass < 2; ++Pass) {
      // Columns 0..3 carry S,D = 00, 01, 10, 11.
      for (int X = 0; X < 4; ++X) {
        Source.SetValue(X, 0, (X >> 1) & 1);
        Dest.SetValue(X, 0, X & 1);
      }
      HGDIOBJ Old = SelectObject(Dest.DC(), Pass ? White : Black);
      BitBlt(Dest.DC(), 0, 0, 4, 1, Source.DC(), 0, 0, DWORD(Index) << 16);
      SelectObject(Dest.DC(), Old);
      for (int X = 0; X < 4; ++X) {
        int Bit = (Pass << 2) | (((X >> 1) & 1) << 1) | (X & 1);
        ASSERT_EQ(Dest.Value(X, 0), uint32_t((Index >> Bit) & 1))
            << "index 0x" << std::hex << Index << " P=" << Pass << " S,D=" << X;
      }
    }
  }
}

TEST(RopTest, MonochromeSourceTakesDestinationTextAndBackgroundColours) {
  TTestBitmap Mask = TTestBitmap::Monochrome(2, 1);
  Mask.SetValue(0, 0, 0);
  Mask.SetValue(1, 0, 1);
  TTestBitmap Dest(2, 1, 24);
  SetTextColor(Dest.DC(), RGB(255, 0, 0));
  SetBkColor(Dest.DC(), RGB(0, 0, 255));
  // The source DC's colours play no part.
  SetTextColor(Mask.DC(), RGB(0, 255, 0));
  SetBkColor(Mask.DC(), RGB(0, 255, 0));
  BitBlt(Dest.DC(), 0, 0, 2, 1, Mask.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Dest.Pixel(0, 0), RGB(255, 0, 0));  // bit 0 -> text colour
  EXPECT_EQ(Dest.Pixel(1, 0), RGB(0, 0, 255));  // bit 1 -> background colour
}

TEST(RopTest, ColourSourceBecomesMonochromeByTheSourceBackgroundColour) {
  TTestBitmap Picture(3, 1, 32);
  Picture.Fill(RGB(10, 20, 30));
  SetPixel(Picture.DC(), 1, 0, RGB(0, 255, 0));
  SetPixel(Picture.DC(), 2, 0, RGB(0, 0, 0));
  TTestBitmap Mask = TTestBitmap::Monochrome(3, 1);
  SetBkColor(Picture.DC(), RGB(0, 255, 0));
  BitBlt(Mask.DC(), 0, 0, 3, 1, Picture.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Mask.Value(0, 0), 0u);
  EXPECT_EQ(Mask.Value(1, 0), 1u);  // equal to the reference -> 1 (white)
  EXPECT_EQ(Mask.Value(2, 0), 0u);
  // The black reference the disabled-glyph code uses: black pixels become white.
  SetBkColor(Picture.DC(), RGB(0, 0, 0));
  BitBlt(Mask.DC(), 0, 0, 3, 1, Picture.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Mask.Art(RGB(255, 255, 255)), "..#");
}

// DSPDxax: where the monochrome source is 1 the pattern shows, where it is 0 the destination
// stays (the disabled-image draw).
TEST(RopTest, DspdxaxPaintsThePatternThroughTheMask) {
  TTestBitmap Mask = TTestBitmap::Monochrome(4, 1);
  Mask.SetValue(1, 0, 1);
  Mask.SetValue(2, 0, 1);
  TTestBitmap Dest(4, 1, 24);
  Dest.Fill(RGB(1, 2, 3));
  HBRUSH Brush = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ Old = SelectObject(Dest.DC(), Brush);
  BitBlt(Dest.DC(), 0, 0, 4, 1, Mask.DC(), 0, 0, 0x00E20746);
  SelectObject(Dest.DC(), Old);
  DeleteObject(Brush);
  EXPECT_EQ(Dest.Art({{RGB(1, 2, 3), 'd'}, {RGB(128, 128, 128), 'p'}}), "dppd");
}

TEST(RopTest, MaskedDrawingWithSrcInvertAndDsna) {
  // XOR, AND-NOT, XOR: where the mask is 1 the image shows, where it is 0 the background stays
  // (whatever the image has there).
  TTestBitmap Image(3, 1, 24), Mask = TTestBitmap::Monochrome(3, 1), Dest(3, 1, 24);
  Image.Fill(RGB(200, 10, 10));
  Dest.Fill(RGB(5, 100, 5));
  Mask.SetValue(0, 0, 1);
  Mask.SetValue(2, 0, 1);
  SetPixel(Image.DC(), 1, 0, RGB(77, 66, 55));
  BitBlt(Dest.DC(), 0, 0, 3, 1, Image.DC(), 0, 0, SRCINVERT);
  BitBlt(Dest.DC(), 0, 0, 3, 1, Mask.DC(), 0, 0, 0x00220326);
  BitBlt(Dest.DC(), 0, 0, 3, 1, Image.DC(), 0, 0, SRCINVERT);
  EXPECT_EQ(Dest.Art({{RGB(200, 10, 10), 'i'}, {RGB(5, 100, 5), 'b'}}), "ibi");
}

TEST(RopTest, PatBltBlacknessAndWhitenessIgnoreTheBrush) {
  TTestBitmap Dest(4, 2, 24);
  Dest.Fill(RGB(9, 9, 9));
  PatBlt(Dest.DC(), 1, 0, 2, 2, BLACKNESS);
  EXPECT_EQ(Dest.Art(RGB(0, 0, 0)), Lines({".##.", ".##."}));
  PatBlt(Dest.DC(), 0, 1, 4, 1, WHITENESS);
  EXPECT_EQ(Dest.Art(RGB(255, 255, 255)), Lines({"....", "####"}));
  EXPECT_FALSE(PatBlt(Dest.DC(), 0, 0, 1, 1, SRCCOPY));  // needs a source
}

TEST(RopTest, BitBltClipsToTheSourceAndTheClipRegion) {
  TTestBitmap Source(2, 2, 24), Dest(4, 4, 24);
  Source.Fill(RGB(255, 0, 0));
  Dest.Fill(RGB(255, 255, 255));
  // Asking for 3x3 from a 2x2 source copies only what exists.
  BitBlt(Dest.DC(), 0, 0, 3, 3, Source.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Dest.Art(RGB(255, 0, 0)), Lines({"##..", "##..", "....", "...."}));
  Dest.Fill(RGB(255, 255, 255));
  HRGN Clip = CreateRectRgn(1, 1, 4, 4);
  SelectClipRgn(Dest.DC(), Clip);
  DeleteObject(Clip);
  BitBlt(Dest.DC(), 0, 0, 2, 2, Source.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Dest.Art(RGB(255, 0, 0)), Lines({"....", ".#..", "....", "...."}));
}

TEST(RopTest, OverlappingCopyWithinOneBitmap) {
  struct TCase {
    const char* Name;
    int DX, DY;
  };
  const TCase Cases[] = {{"right", 1, 0}, {"left", -1, 0}, {"down", 0, 1}, {"up", 0, -1}, {"diagonal", 2, 1}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestBitmap Bitmap(8, 8, 24);
    for (int Y = 0; Y < 8; ++Y)
      for (int X = 0; X < 8; ++X) SetPixel(Bitmap.DC(), X, Y, RGB(X * 10, Y * 10, 7));
    BitBlt(Bitmap.DC(), 1 + Case.DX, 1 + Case.DY, 4, 4, Bitmap.DC(), 1, 1, SRCCOPY);
    for (int Y = 0; Y < 4; ++Y)
      for (int X = 0; X < 4; ++X)
        ASSERT_EQ(Bitmap.Pixel(1 + Case.DX + X, 1 + Case.DY + Y), RGB((1 + X) * 10, (1 + Y) * 10, 7));
  }
}

// A 24-bit picture painted on a 32-bit surface (the live picture on the window), and a 32-bit one
// on a 24-bit surface (a camera's 32-bit frame made the effects' picture), go four pixels at a
// time where the processor allows: every width up to a few steps, from every column within a
// step, must give each pixel's colour (on 32 bits with the fourth byte 0) and leave the pixels on
// either side alone. The copy (its own fast path) and an operation that reads the rows as values
// (SRCINVERT onto black) must agree.
TEST(RopTest, RowsBetweenTwentyFourAndThirtyTwoBits) {
  constexpr int Width = 29;
  for (const auto& [sourceBits, destBits] : {std::pair{24, 32}, std::pair{32, 24}}) {
    TTestBitmap Source(Width, 2, sourceBits);
    for (int Y = 0; Y < 2; ++Y)
      for (int X = 0; X < Width; ++X)
        Source.SetValue(X, Y, uint32_t(0x10203 * (X + 1) + 0x3F0000 * Y) & 0xFFFFFF);
    const uint32_t Around = destBits == 32 ? 0xAB123456 : 0x123456;
    for (DWORD Rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)})
      for (int From = 0; From < 4; ++From)
        for (int Count = 1; From + Count <= Width - 1; ++Count) {
          SCOPED_TRACE(testing::Message() << sourceBits << " to " << destBits << " bits, rop " << std::hex
                                          << Rop << std::dec << ", from " << From << ", count " << Count);
          TTestBitmap Dest(Width + 2, 2, destBits);
          for (int Y = 0; Y < 2; ++Y)
            for (int X = 0; X < Width + 2; ++X) Dest.SetValue(X, Y, Rop == SRCCOPY ? Around : 0);
          BitBlt(Dest.DC(), 1, 0, Count, 2, Source.DC(), From, 0, Rop);
          for (int Y = 0; Y < 2; ++Y)
            for (int X = 0; X < Width + 2; ++X) {
              const bool Inside = X >= 1 && X <= Count;
              const uint32_t Expected = Inside ? Source.Value(From + X - 1, Y) : Rop == SRCCOPY ? Around : 0;
              ASSERT_EQ(Dest.Value(X, Y), Expected) << X << ", " << Y;
            }
        }
  }
}

TEST(RopTest, StretchSamplesPixelCentres) {
  TTestBitmap Source(4, 1, 24);
  const COLORREF Colours[4] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)};
  for (int X = 0; X < 4; ++X) SetPixel(Source.DC(), X, 0, Colours[X]);
  struct TCase {
    const char* Name;
    int DestWidth;
    int SourceX, SourceWidth;
    std::vector<int> Expected;  // red channel per destination pixel
  };
  const TCase Cases[] = {
      {"double", 8, 0, 4, {1, 1, 2, 2, 3, 3, 4, 4}}, {"half", 2, 0, 4, {2, 4}},  // centres 1 and 3
      {"three from four", 3, 0, 4, {1, 3, 4}},  // floor((2i+1)*4/6) = 0, 2, 3
      {"mirrored source", 4, 4, -4, {4, 3, 2, 1}},   {"same size", 4, 0, 4, {1, 2, 3, 4}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestBitmap Dest(Case.DestWidth, 1, 24);
    SetStretchBltMode(Dest.DC(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(Dest.DC(), 0, 0, Case.DestWidth, 1, Source.DC(), Case.SourceX, 0, Case.SourceWidth,
                           1, SRCCOPY));
    for (int X = 0; X < Case.DestWidth; ++X)
      EXPECT_EQ(GetRValue(Dest.Pixel(X, 0)), Case.Expected[size_t(X)]) << X;
  }
}

TEST(RopTest, BlackOnWhiteShrinkKeepsThinBlackLines) {
  TTestBitmap Source(8, 8, 24);
  Source.Fill(RGB(255, 255, 255));
  for (int Y = 0; Y < 8; ++Y) SetPixel(Source.DC(), 1, Y, RGB(0, 0, 0));  // a line at x = 1
  TTestBitmap Dest(4, 4, 24);
  EXPECT_EQ(GetStretchBltMode(Dest.DC()), BLACKONWHITE);  // the DC default
  StretchBlt(Dest.DC(), 0, 0, 4, 4, Source.DC(), 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(Dest.Art(RGB(0, 0, 0)), Lines({"#...", "#...", "#...", "#..."}));
  // Sampling pixel centres (columns 1, 3, 5, 7) would also hit it; a line at x = 0 is lost.
  Source.Fill(RGB(255, 255, 255));
  for (int Y = 0; Y < 8; ++Y) SetPixel(Source.DC(), 0, Y, RGB(0, 0, 0));
  SetStretchBltMode(Dest.DC(), COLORONCOLOR);
  StretchBlt(Dest.DC(), 0, 0, 4, 4, Source.DC(), 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(Dest.Art(RGB(0, 0, 0)), Lines({"....", "....", "....", "...."}));
  SetStretchBltMode(Dest.DC(), BLACKONWHITE);
  StretchBlt(Dest.DC(), 0, 0, 4, 4, Source.DC(), 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(Dest.Art(RGB(0, 0, 0)), Lines({"#...", "#...", "#...", "#..."}));
}

TEST(RopTest, TransparentBltSkipsTheKeyColour) {
  TTestBitmap Source(3, 1, 24), Dest(6, 1, 24);
  Source.Fill(RGB(255, 0, 255));
  SetPixel(Source.DC(), 1, 0, RGB(0, 0, 200));
  Dest.Fill(RGB(10, 10, 10));
  TransparentBlt(Dest.DC(), 0, 0, 6, 1, Source.DC(), 0, 0, 3, 1, RGB(255, 0, 255));
  EXPECT_EQ(Dest.Art({{RGB(10, 10, 10), '.'}, {RGB(0, 0, 200), '#'}}), "..##..");
}

// The fast byte paths must agree with the general row evaluation: run each common operation
// on random pixels with an odd-sized clip, once with the fast path reachable (same formats) and
// once forced through the general path (a 16-bit twin is not used; instead compare with the
// operation evaluated pixel by pixel).
TEST(RopTest, FastPathsAgreeWithThePlainEvaluation) {
  std::mt19937 Random(7);
  const DWORD Rops[] = {SRCCOPY,   SRCAND,    SRCPAINT,  SRCINVERT, 0x00220326, PATCOPY,
                        PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, 0x00E20746, MERGECOPY};
  for (int Bits : {24, 32}) {
    for (DWORD Rop : Rops) {
      SCOPED_TRACE(testing::Message() << Bits << " bits, rop 0x" << std::hex << Rop);
      TTestBitmap Source(13, 7, Bits), Dest(13, 7, Bits), Before(13, 7, Bits);
      for (int Y = 0; Y < 7; ++Y)
        for (int X = 0; X < 13; ++X) {
          Source.SetValue(X, Y, Random() & 0xFFFFFF);
          uint32_t D = Random() & 0xFFFFFF;
          Dest.SetValue(X, Y, D);
          Before.SetValue(X, Y, D);
        }
      HBRUSH Brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
      HGDIOBJ Old = SelectObject(Dest.DC(), Brush);
      IntersectClipRect(Dest.DC(), 1, 1, 12, 6);
      BitBlt(Dest.DC(), 0, 0, 11, 6, Source.DC(), 2, 1, Rop);
      SelectObject(Dest.DC(), Old);
      DeleteObject(Brush);
      for (int Y = 0; Y < 7; ++Y)
        for (int X = 0; X < 13; ++X) {
          uint32_t D = Before.Value(X, Y) & 0xFFFFFF;
          uint32_t Expected = D;
          if (X >= 1 && X < 11 && Y >= 1 && Y < 6) {
            uint32_t S = Source.Value(X + 2, Y + 1) & 0xFFFFFF;
            Expected = gdi::ApplyRop(gdi::RopIndex(Rop), 0x123456, S, D) & 0xFFFFFF;
          }
          ASSERT_EQ(Dest.Value(X, Y) & 0xFFFFFF, Expected) << X << "," << Y;
        }
    }
  }
}

// The stretch fast paths (24/32-bit copies, repeated rows) against the sampling rule evaluated
// pixel by pixel, for enlarging and shrinking, mirrored, clipped and through the general path.
TEST(RopTest, StretchFastPathsAgreeWithTheSamplingRule) {
  std::mt19937 Random(11);
  struct TCase {
    const char* Name;
    int SourceBits, DestBits;
    int DestWidth, DestHeight;  // negative: mirrored
    DWORD Rop;
  };
  const TCase Cases[] = {
      {"enlarge 24 to 32", 24, 32, 13, 9, SRCCOPY},     {"enlarge 24 to 24", 24, 24, 13, 9, SRCCOPY},
      {"enlarge 32 to 24", 32, 24, 13, 9, SRCCOPY},     {"enlarge 32 to 32", 32, 32, 13, 9, SRCCOPY},
      {"shrink 24 to 32", 24, 32, 3, 2, SRCCOPY},       {"mirrored", 24, 32, -13, -9, SRCCOPY},
      {"general path (xor)", 24, 32, 13, 9, SRCINVERT},
  };
  const int SourceWidth = 7, SourceHeight = 5;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTestBitmap Source(SourceWidth, SourceHeight, Case.SourceBits);
    for (int Y = 0; Y < SourceHeight; ++Y)
      for (int X = 0; X < SourceWidth; ++X) Source.SetValue(X, Y, Random() & 0xFFFFFF);
    int Width = std::abs(Case.DestWidth), Height = std::abs(Case.DestHeight);
    TTestBitmap Dest(Width + 2, Height + 2, Case.DestBits);
    Dest.Fill(RGB(1, 2, 3));
    SetStretchBltMode(Dest.DC(), COLORONCOLOR);
    IntersectClipRect(Dest.DC(), 1, 2, Width + 1, Height + 1);  // cuts the top row
    int X0 = Case.DestWidth < 0 ? Width + 1 : 1, Y0 = Case.DestHeight < 0 ? Height + 1 : 1;
    ASSERT_TRUE(StretchBlt(Dest.DC(), X0, Y0, Case.DestWidth, Case.DestHeight, Source.DC(), 0, 0, SourceWidth,
                           SourceHeight, Case.Rop));
    for (int Y = 0; Y < Height + 2; ++Y)
      for (int X = 0; X < Width + 2; ++X) {
        uint32_t Expected = 0x010203;
        if (X >= 1 && X <= Width && Y >= 2 && Y <= Height) {
          int I = X - 1, J = Y - 1;
          if (Case.DestWidth < 0) I = Width - 1 - I;
          if (Case.DestHeight < 0) J = Height - 1 - J;
          int Sx = (2 * I + 1) * SourceWidth / (2 * Width);
          int Sy = (2 * J + 1) * SourceHeight / (2 * Height);
          Expected = Source.Value(Sx, Sy) & 0xFFFFFF;
          if (Case.Rop == SRCINVERT) Expected ^= 0x010203;
        }
        ASSERT_EQ(Dest.Value(X, Y) & 0xFFFFFF, Expected) << X << "," << Y;
      }
  }
}

TEST(RopTest, BltWithBadHandlesFails) {
  TTestBitmap Dest(2, 2, 24);
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, Dest.DC(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(Dest.DC(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  // Operations without a source accept a missing one.
  EXPECT_TRUE(BitBlt(Dest.DC(), 0, 0, 1, 1, nullptr, 0, 0, PATCOPY));
}

}  // namespace
