// Regions: the algebra checked against point sampling for every pair of a small fixture set,
// the scan-conversion rules of polygons and ellipses, and the RGNDATA byte layout.

#include "platform/gdi/region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Make creates a new region on each call, so every iteration owns, and deletes, its own handles.
struct TFixture {
  const char* Name;
  std::function<HRGN()> Make;
};

const POINT Triangle[] = {{3, 1}, {15, 6}, {1, 13}};
const POINT Star[] = {{10, 0}, {16, 18}, {1, 7}, {19, 7}, {4, 18}};  // self-crossing

// Empty, touching, overlapping and disjoint rectangles plus curved and polygon regions. All of
// them lie inside the sampling grid of x -2 to 23 and y -2 to 21.
std::vector<TFixture> Fixtures() {
  return {
      {"empty", [] { return CreateRectRgn(0, 0, 0, 0); }},
      {"rect", [] { return CreateRectRgn(2, 2, 10, 8); }},
      {"overlapping rect", [] { return CreateRectRgn(5, 4, 14, 12); }},
      {"touching rect", [] { return CreateRectRgn(10, 2, 12, 8); }},
      {"disjoint rect", [] { return CreateRectRgn(16, 0, 20, 3); }},
      {"ellipse", [] { return CreateEllipticRgn(0, 0, 17, 12); }},
      {"triangle", [] { return CreatePolygonRgn(Triangle, 3, ALTERNATE); }},
      {"star winding", [] { return CreatePolygonRgn(Star, 5, WINDING); }},
      {"star alternate", [] { return CreatePolygonRgn(Star, 5, ALTERNATE); }},
      {"round rect", [] { return CreateRoundRectRgn(1, 3, 15, 14, 6, 4); }},
  };
}

// The reference set operation per mode. RGN_COPY, and any mode not listed, yields A alone.
bool Combine(int Mode, bool A, bool B) {
  switch (Mode) {
    case RGN_AND:
      return A && B;
    case RGN_OR:
      return A || B;
    case RGN_XOR:
      return A != B;
    case RGN_DIFF:
      return A && !B;
    default:
      return A;
  }
}

TEST(RegionTest, AlgebraMatchesPointSamplingForEveryPair) {
  const struct {
    int Mode;
    const char* Name;
  } Modes[] = {{RGN_AND, "and"}, {RGN_OR, "or"}, {RGN_XOR, "xor"}, {RGN_DIFF, "diff"}, {RGN_COPY, "copy"}};
  auto All = Fixtures();
  for (const TFixture& A : All) {
    for (const TFixture& B : All) {
      for (const auto& Each : Modes) {
        SCOPED_TRACE(std::string(A.Name) + " " + Each.Name + " " + B.Name);
        HRGN Ra = A.Make(), Rb = B.Make(), Result = CreateRectRgn(0, 0, 0, 0);
        int Complexity = CombineRgn(Result, Ra, Rb, Each.Mode);
        int Inside = 0;
        // Samples every grid point, comparing the result with Combine applied to the two sources.
        // Inside counts the points expected to be in.
        for (int Y = -2; Y < 22; ++Y)
          for (int X = -2; X < 24; ++X) {
            bool Expected = Combine(Each.Mode, PtInRegion(Ra, X, Y), PtInRegion(Rb, X, Y));
            ASSERT_EQ(bool(PtInRegion(Result, X, Y)), Expected) << X << "," << Y;
            Inside += Expected;
          }
        RGNDATAHEADER Header{};
        // The first call, with no buffer, returns the size needed, and the second call fills
        // Bytes.
        DWORD Size = GetRegionData(Result, 0, nullptr);
        std::vector<uint8_t> Bytes(Size);
        GetRegionData(Result, Size, reinterpret_cast<RGNDATA*>(Bytes.data()));
        std::memcpy(&Header, Bytes.data(), sizeof(Header));
        // No expected points means NULLREGION. One stored rectangle means SIMPLEREGION, and more
        // than one means COMPLEXREGION.
        EXPECT_EQ(Complexity, Inside == 0 ? NULLREGION : Header.nCount == 1 ? SIMPLEREGION : COMPLEXREGION);
        DeleteObject(Ra);
        DeleteObject(Rb);
        DeleteObject(Result);
      }
    }
  }
}

TEST(RegionTest, CombineIntoOneOfItsSources) {
  HRGN A = CreateRectRgn(0, 0, 4, 4), B = CreateRectRgn(2, 2, 6, 6);
  // The destination may also be a source. Two overlapping squares unite into a shape that is not
  // one rectangle.
  EXPECT_EQ(CombineRgn(A, A, B, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(A, 5, 5));
  EXPECT_TRUE(PtInRegion(A, 0, 0));
  EXPECT_FALSE(PtInRegion(A, 5, 0));
  // A XOR A is empty.
  EXPECT_EQ(CombineRgn(A, A, A, RGN_XOR), NULLREGION);
  // OR needs a second region, so a null one fails with ERROR.
  EXPECT_EQ(CombineRgn(A, A, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(A, B, nullptr, RGN_COPY), SIMPLEREGION);  // COPY needs no second source
  EXPECT_TRUE(EqualRgn(A, B));
  DeleteObject(A);
  DeleteObject(B);
}

TEST(RegionTest, RectangleEdgesAndQueries) {
  HRGN Region = CreateRectRgn(4, 6, 1, 2);  // reversed corners are put in order
  RECT Box;
  EXPECT_EQ(GetRgnBox(Region, &Box), SIMPLEREGION);
  EXPECT_EQ(Box, (RECT{1, 2, 4, 6}));
  // Left and top edges are in, right and bottom edges out.
  EXPECT_TRUE(PtInRegion(Region, 1, 2));
  EXPECT_TRUE(PtInRegion(Region, 3, 5));
  EXPECT_FALSE(PtInRegion(Region, 4, 5));
  EXPECT_FALSE(PtInRegion(Region, 3, 6));
  // Touching meets the region only at x = 4, which is excluded, so it does not intersect. Reversed
  // is Overlapping with its corners swapped, and it still counts as overlapping.
  RECT Touching{4, 2, 8, 6}, Overlapping{3, 5, 8, 9}, Reversed{8, 9, 3, 5};
  EXPECT_FALSE(RectInRegion(Region, &Touching));
  EXPECT_TRUE(RectInRegion(Region, &Overlapping));
  EXPECT_TRUE(RectInRegion(Region, &Reversed));
  // Offsetting by (10, -2) moves 1, 2, 4, 6 to 11, 0, 14, 4.
  EXPECT_EQ(OffsetRgn(Region, 10, -2), SIMPLEREGION);
  GetRgnBox(Region, &Box);
  EXPECT_EQ(Box, (RECT{11, 0, 14, 4}));
  // Zero width makes the region empty, and its box then reads back as all zeros.
  EXPECT_TRUE(SetRectRgn(Region, 0, 0, 0, 5));
  EXPECT_EQ(GetRgnBox(Region, &Box), NULLREGION);
  EXPECT_EQ(Box, (RECT{0, 0, 0, 0}));
  DeleteObject(Region);
  // Invalid handles answer the error values.
  EXPECT_EQ(GetRgnBox(nullptr, &Box), ERROR);
  EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
  EXPECT_EQ(OffsetRgn(Region, 1, 1), ERROR);  // deleted
}

TEST(RegionTest, PolygonScanConversionRules) {
  struct TCase {
    const char* Name;
    std::vector<POINT> Points;
    int FillMode;
    RECT Equals;  // the polygon must give exactly this rectangle
  };
  const TCase Rects[] = {
      {"axis square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, ALTERNATE, {0, 0, 4, 4}},
      {"counter-clockwise", {{1, 1}, {1, 3}, {6, 3}, {6, 1}}, WINDING, {1, 1, 6, 3}},
      {"with collinear point", {{0, 0}, {2, 0}, {5, 0}, {5, 2}, {0, 2}}, ALTERNATE, {0, 0, 5, 2}},
  };
  // As with rectangles, the right and bottom polygon edges are excluded, so a square with corners
  // at 0 and 4 covers x and y 0 to 3.
  for (const TCase& Case : Rects) {
    SCOPED_TRACE(Case.Name);
    HRGN Polygon = CreatePolygonRgn(Case.Points.data(), int(Case.Points.size()), Case.FillMode);
    HRGN Rect = CreateRectRgnIndirect(&Case.Equals);
    EXPECT_TRUE(EqualRgn(Polygon, Rect));
    DeleteObject(Polygon);
    DeleteObject(Rect);
  }
  // The centre of a pentagram is covered twice: out with ALTERNATE, in with WINDING.
  HRGN Alternate = CreatePolygonRgn(Star, 5, ALTERNATE);
  HRGN Winding = CreatePolygonRgn(Star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(Alternate, 10, 10));
  EXPECT_TRUE(PtInRegion(Winding, 10, 10));
  EXPECT_TRUE(PtInRegion(Alternate, 10, 3));  // a tip
  DeleteObject(Alternate);
  DeleteObject(Winding);
  // Two triangles sharing a diagonal tile their square: no overlap, no gap.
  const POINT Upper[] = {{0, 0}, {7, 0}, {7, 5}};
  const POINT Lower[] = {{0, 0}, {7, 5}, {0, 5}};
  HRGN A = CreatePolygonRgn(Upper, 3, ALTERNATE), B = CreatePolygonRgn(Lower, 3, ALTERNATE);
  HRGN Both = CreateRectRgn(0, 0, 0, 0), Square = CreateRectRgn(0, 0, 7, 5);
  EXPECT_EQ(CombineRgn(Both, A, B, RGN_AND), NULLREGION);
  CombineRgn(Both, A, B, RGN_OR);
  EXPECT_TRUE(EqualRgn(Both, Square));
  for (HRGN R : {A, B, Both, Square}) DeleteObject(R);
  // Fewer than three distinct rows of edges give an empty region, not an error.
  const POINT Line[] = {{0, 0}, {5, 0}};
  HRGN Flat = CreatePolygonRgn(Line, 2, ALTERNATE);
  RECT Box;
  EXPECT_EQ(GetRgnBox(Flat, &Box), NULLREGION);
  DeleteObject(Flat);
  EXPECT_EQ(CreatePolygonRgn(Line, 2, 7), nullptr);  // unknown fill mode
}

TEST(RegionTest, EllipsesAreSymmetricAndInsideTheirBox) {
  // The boxes include a 1x1 box, a thin 2x9 box and a flat 35x1 box, besides the rounder ones.
  const RECT Boxes[] = {{0, 0, 17, 12}, {2, 3, 10, 11}, {0, 0, 1, 1}, {0, 0, 2, 9}, {5, 5, 40, 6}};
  for (const RECT& B : Boxes) {
    SCOPED_TRACE(testing::Message() << B.left << "," << B.top << "," << B.right << "," << B.bottom);
    HRGN Ellipse = CreateEllipticRgnIndirect(&B);
    RECT Box;
    ASSERT_NE(GetRgnBox(Ellipse, &Box), NULLREGION);
    EXPECT_TRUE(Box.left >= B.left && Box.top >= B.top && Box.right <= B.right && Box.bottom <= B.bottom);
    // Round enough ellipses touch all four sides of their box.
    if (B.right - B.left >= 5 && B.bottom - B.top >= 5) {
      EXPECT_EQ(Box, B);
    }
    for (int Y = B.top; Y < B.bottom; ++Y)
      for (int X = B.left; X < B.right; ++X) {
        bool In = PtInRegion(Ellipse, X, Y);
        // Mirroring about the box centre pairs column X with left + right - 1 - X. In the box 0 to
        // 17, column 0 pairs with 16.
        ASSERT_EQ(In, bool(PtInRegion(Ellipse, B.left + B.right - 1 - X, Y)));
        ASSERT_EQ(In, bool(PtInRegion(Ellipse, X, B.top + B.bottom - 1 - Y)));
      }
    EXPECT_TRUE(PtInRegion(Ellipse, (B.left + B.right) / 2, (B.top + B.bottom) / 2));
    if (B.right - B.left > 4 && B.bottom - B.top > 4) {
      // Outside the 1-, 2- and 4-pixel cases, the box's top-left corner lies outside the ellipse.
      EXPECT_FALSE(PtInRegion(Ellipse, B.left, B.top));
    }
    DeleteObject(Ellipse);
  }
}

TEST(RegionTest, RegionDataByteLayout) {
  // An L shape: two bands.
  HRGN Region = CreateRectRgn(0, 0, 6, 2);
  HRGN Foot = CreateRectRgn(0, 2, 2, 5);
  CombineRgn(Region, Region, Foot, RGN_OR);
  DWORD Size = GetRegionData(Region, 0, nullptr);
  // A 32-byte header plus 16 bytes per RECT. The L shape is stored as two rectangles, one per
  // band.
  ASSERT_EQ(Size, 32u + 2 * 16u);
  std::vector<uint8_t> Bytes(Size);
  // A buffer one byte short is refused with 0.
  EXPECT_EQ(GetRegionData(Region, Size - 1, reinterpret_cast<RGNDATA*>(Bytes.data())), 0u);
  ASSERT_EQ(GetRegionData(Region, Size, reinterpret_cast<RGNDATA*>(Bytes.data())), Size);
  // Compared as 32-bit words: dwSize 32, type 1, a count of 2 and 32 bytes of rectangles, then the
  // bound and one RECT per band, top band first.
  const int32_t Expected[] = {
      32, 1, 2, 32,  // dwSize, iType = RDH_RECTANGLES, nCount, nRgnSize
      0,  0, 6, 5,   // rcBound
      0,  0, 6, 2,   // the first band
      0,  2, 2, 5,   // the second band
  };
  ASSERT_EQ(sizeof(Expected), Bytes.size());
  EXPECT_EQ(std::memcmp(Bytes.data(), Expected, sizeof(Expected)), 0);
  // Identical neighbouring bands merge: two stacked strips of the same width are one rectangle.
  HRGN Strips = CreateRectRgn(0, 0, 3, 1), Lower = CreateRectRgn(0, 1, 3, 2);
  EXPECT_EQ(CombineRgn(Strips, Strips, Lower, RGN_OR), SIMPLEREGION);
  // Round trip.
  HRGN Copy = ExtCreateRegion(nullptr, Size, reinterpret_cast<RGNDATA*>(Bytes.data()));
  ASSERT_NE(Copy, nullptr);
  EXPECT_TRUE(EqualRgn(Copy, Region));
  for (HRGN R : {Region, Foot, Strips, Lower, Copy}) DeleteObject(R);
}

TEST(RegionTest, ExtCreateRegionRejectsMalformedData) {
  struct TCase {
    const char* Name;
    std::vector<int32_t> Words;
    DWORD Size;  // 0 = the byte count of Words
    bool Valid;
  };
  // Unsorted and overlapping rectangles are accepted. A header of the wrong size or type, a count
  // larger than the rectangles present, or a byte size below the 32-byte header makes
  // ExtCreateRegion return null.
  const TCase Cases[] = {
      {"one rect", {32, 1, 1, 16, 0, 0, 2, 2, 0, 0, 2, 2}, 0, true},
      {"no rects", {32, 1, 0, 0, 0, 0, 0, 0}, 0, true},
      {"unsorted overlapping", {32, 1, 2, 32, 0, 0, 9, 9, 5, 5, 9, 9, 0, 0, 6, 6}, 0, true},
      {"wrong header size", {40, 1, 1, 16, 0, 0, 2, 2, 0, 0, 2, 2}, 0, false},
      {"wrong type", {32, 2, 1, 16, 0, 0, 2, 2, 0, 0, 2, 2}, 0, false},
      {"count beyond the data", {32, 1, 2, 32, 0, 0, 2, 2, 0, 0, 2, 2}, 0, false},
      {"size below the header", {32, 1, 0, 0, 0, 0, 0, 0}, 31, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Without an explicit size, the byte count is 4 per word.
    DWORD Bytes = Case.Size ? Case.Size : DWORD(Case.Words.size() * 4);
    HRGN Region = ExtCreateRegion(nullptr, Bytes, reinterpret_cast<const RGNDATA*>(Case.Words.data()));
    EXPECT_EQ(Region != nullptr, Case.Valid);
    if (Region) DeleteObject(Region);
  }
}

}  // namespace
