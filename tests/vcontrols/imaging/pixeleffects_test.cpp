// The pixel effects: the rules' own cases, one fixture per in-place rule that a cleaner filter
// would get wrong, and the fast implementations against the literal ones on random images of
// awkward sizes, on both instruction-set paths and for several numbers of threads.

#include "vcontrols/imaging/pixeleffects.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "tests/vcontrols/imaging/effectreference.h"
#include "tests/vcontrols/imaging/image_support.h"
#include "vcontrols/imaging/bandpool.h"
#include "vcontrols/imaging/vectorpath.h"

namespace {

TvcEffectScratch& Scratch() {
  static TvcEffectScratch Scratch;
  return Scratch;
}

// One channel value per pixel in, the same value expected in every channel out.
struct TLevelCase {
  const char* Name;
  int32_t Width;
  std::vector<uint8_t> Input;
  std::function<void(const TvcRaster&)> Effect;
  std::vector<uint8_t> Expected;
};

void RunLevelCases(const std::vector<TLevelCase>& Cases) {
  for (const TLevelCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestImage Image(C.Width, int32_t(C.Input.size()) / C.Width);
    for (size_t I = 0; I < C.Input.size(); ++I) {
      uint8_t* P = Image.Raster().At(int32_t(I) % C.Width, int32_t(I) / C.Width);
      P[0] = P[1] = P[2] = C.Input[I];
    }
    C.Effect(Image.Raster());
    std::vector<uint8_t> Actual;
    for (int32_t Y = 0; Y < Image.Height(); ++Y)
      for (int32_t X = 0; X < Image.Width(); ++X) Actual.push_back(Image.Pixel(X, Y).Blue);
    EXPECT_EQ(Actual, C.Expected);
    EXPECT_TRUE(Image.PadsIntact());
  }
}

TEST(PixelEffectsTest, ToneTablesAtTheRulesPoints) {
  using namespace vcfx;
  const std::vector<uint8_t> ContrastPoints = {0, 64, 126, 127, 128, 192, 255};
  RunLevelCases({
      // CC: lightness saturates at +-256 and moves halfway at 128
      {"lightness 256 is white",
       3,
       {0, 128, 255},
       [](auto& R) { ApplyLightness(R, 256, Scratch()); },
       {255, 255, 255}},
      {"lightness -256 is black",
       3,
       {0, 128, 255},
       [](auto& R) { ApplyLightness(R, -256, Scratch()); },
       {0, 0, 0}},
      {"lightness 128",
       3,
       {0, 128, 255},
       [](auto& R) { ApplyLightness(R, 128, Scratch()); },
       {127, 191, 255}},
      {"lightness -128", 3, {0, 128, 255}, [](auto& R) { ApplyLightness(R, -128, Scratch()); }, {0, 64, 128}},
      {"lightness beyond 256 saturates",
       2,
       {0, 200},
       [](auto& R) { ApplyLightness(R, 5000, Scratch()); },
       {255, 255}},
      // CC: contrast pushes 0..126 down and 127..255 up; T[127] = 127 + a div 256
      {"contrast 256",
       7,
       ContrastPoints,
       [](auto& R) { ApplyContrast(R, 256, Scratch()); },
       {0, 0, 124, 128, 128, 255, 255}},
      {"contrast -256",
       7,
       ContrastPoints,
       [](auto& R) { ApplyContrast(R, -256, Scratch()); },
       {128, 128, 128, 126, 128, 128, 128}},
      {"contrast 80 truncates",
       7,
       ContrastPoints,
       [](auto& R) { ApplyContrast(R, 80, Scratch()); },
       {0, 44, 126, 127, 128, 212, 255}},
      {"contrast -80 truncates toward zero",
       7,
       ContrastPoints,
       [](auto& R) { ApplyContrast(R, -80, Scratch()); },
       {40, 84, 126, 127, 128, 172, 216}},
      {"contrast -600 crosses 128 (table path)",
       3,
       {0, 127, 255},
       [](auto& R) { ApplyContrast(R, -600, Scratch()); },
       {255, 125, 0}},
      // CC: invert
      {"invert", 3, {0, 100, 255}, [](auto& R) { ApplyInvert(R, Scratch()); }, {255, 155, 0}},
  });
}

struct TColorCase {
  const char* Name;
  uint32_t Input;  // 0xRRGGBB
  std::function<void(const TvcRaster&)> Effect;
  uint32_t Expected;
};

void RunColorCases(const std::vector<TColorCase>& Cases) {
  for (const TColorCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestImage Image = TTestImage::FromColors(1, {C.Input});
    C.Effect(Image.Raster());
    EXPECT_EQ(Image.Color(0, 0), C.Expected) << std::hex << Image.Color(0, 0);
  }
}

TEST(PixelEffectsTest, PerPixelColourRules) {
  using namespace vcfx;
  static const TvcPixel Key{0x30, 0x20, 0x10};  // colour 0x102030
  RunColorCases({
      // CC: grey = b div 3 + g div 3 + r div 3
      {"grey of white", 0xFFFFFF, [](auto& R) { ApplyGrayScale(R, Scratch()); }, 0xFFFFFF},
      {"grey of blue", 0x0000FF, [](auto& R) { ApplyGrayScale(R, Scratch()); }, 0x555555},
      {"grey of 255,255,254 loses the thirds", 0xFEFFFF, [](auto& R) { ApplyGrayScale(R, Scratch()); },
       0xFEFEFE},
      // CC: saturation
      {"saturation 256 changes nothing", 0x5A3C1E, [](auto& R) { ApplySaturation(R, 256, Scratch()); },
       0x5A3C1E},
      {"saturation 0 is grey", 0x5A3C1E, [](auto& R) { ApplySaturation(R, 0, Scratch()); }, 0x3C3C3C},
      {"saturation 512 doubles the distance to grey", 0x5A3C1E,
       [](auto& R) { ApplySaturation(R, 512, Scratch()); }, 0x783C00},
      // CC: colour adds channel - 192; tint adds its offsets
      {"colour 192,192,192 is neutral", 0x5A3C1E,
       [](auto& R) { ApplyColor(R, 192, 192, 192, nullptr, Scratch()); }, 0x5A3C1E},
      {"colour white adds 63", 0x5A3C1E, [](auto& R) { ApplyColor(R, 255, 255, 255, nullptr, Scratch()); },
       0x997B5D},
      {"colour black takes 192", 0xC8C8FF, [](auto& R) { ApplyColor(R, 0, 0, 0, nullptr, Scratch()); },
       0x08083F},
      {"colour leaves the key pixel", 0x102030, [](auto& R) { ApplyColor(R, 0, 0, 0, &Key, Scratch()); },
       0x102030},
      {"colour changes a near-key pixel", 0x102031,
       [](auto& R) { ApplyColor(R, 255, 192, 192, &Key, Scratch()); }, 0x4F2031},
      {"tint clamps each channel", 0xF01008, [](auto& R) { ApplyTint(R, 127, 0, -20, Scratch()); }, 0xFF1000},
  });
}

TEST(PixelEffectsTest, AlphaBlendFloorsNegativeDifferences) {
  struct TCase {
    const char* Name;
    uint8_t Image, Blend;
    int32_t Amount;
    uint8_t Expected;
  } Cases[] = {
      {"black into white at 128", 255, 0, 128, 127},
      {"floor(100 x -200 / 256) = -79, not -78", 200, 0, 100, 121},
      {"positive difference truncates", 0, 200, 100, 78},
      {"amount 0 leaves the image", 90, 10, 0, 90},
      {"amount 255 stops short of the blend", 0, 255, 255, 254},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestImage Image(2, 1, {C.Image, C.Image, C.Image});
    TTestImage Blend(2, 1, {C.Blend, C.Blend, C.Blend});
    vcfx::ApplyAlphaBlend(Image.Raster(), Blend.Raster(), C.Amount, nullptr, Scratch());
    EXPECT_EQ(Image.Pixel(1, 0), (TvcPixel{C.Expected, C.Expected, C.Expected}));
  }
}

TEST(PixelEffectsTest, AlphaBlendSkipsKeyColouredBlendPixels) {
  TTestImage Image = TTestImage::FromColors(2, {0xFFFFFF, 0xFFFFFF});
  TTestImage Blend = TTestImage::FromColors(2, {0x000000, 0x0000FF});
  const TvcPixel Key{0, 0, 0};
  vcfx::ApplyAlphaBlend(Image.Raster(), Blend.Raster(), 128, &Key, Scratch());
  EXPECT_EQ(Image.Color(0, 0), 0xFFFFFFu);
  EXPECT_EQ(Image.Color(1, 0), 0x7F7FFFu);
}

// Identities the rules promise.
TEST(PixelEffectsTest, OperationsThatLeaveTheImage) {
  using namespace vcfx;
  struct TCase {
    const char* Name;
    std::function<void(const TvcRaster&)> Effect;
    bool FlatOnly;  // holds for a flat image only
  } Cases[] = {
      {"invert twice", [](auto& R) { ApplyInvert(R, Scratch()), ApplyInvert(R, Scratch()); }, false},
      {"horizontal flip twice", [](auto& R) { ApplyFlip(R, true, Scratch()), ApplyFlip(R, true, Scratch()); },
       false},
      {"vertical flip twice", [](auto& R) { ApplyFlip(R, false, Scratch()), ApplyFlip(R, false, Scratch()); },
       false},
      {"sharpen distance 0", [](auto& R) { ApplySharpen(R, 0, Scratch()); }, false},
      {"blur pass distance 0", [](auto& R) { ApplyBlurPass(R, 0, Scratch()); }, false},
      {"wave ratio 0", [](auto& R) { ApplyWave(R, false, 20, 15, 0, Scratch()); }, false},
      {"wave divisor 0", [](auto& R) { ApplyWave(R, true, 0, 15, 9, Scratch()); }, false},
      {"rotation 360", [](auto& R) { ApplyRotation(R, -1, -1, 360, Scratch()); }, false},
      {"rotation 0 about any centre", [](auto& R) { ApplyRotation(R, 2, 100, 0, Scratch()); }, false},
      // An angle that is no number, or whose radians are none, turns nothing.
      {"rotation by infinity", [](auto& R) { ApplyRotation(R, -1, -1, HUGE_VALL, Scratch()); }, false},
      {"rotation by minus infinity", [](auto& R) { ApplyRotation(R, -1, -1, -HUGE_VALL, Scratch()); }, false},
      {"rotation by NaN", [](auto& R) { ApplyRotation(R, -1, -1, std::nanl(""), Scratch()); }, false},
      {"rotation by the largest angle", [](auto& R) { ApplyRotation(R, 1, 1, LDBL_MAX, Scratch()); }, false},
      {"sponge 1", [](auto& R) { ApplySponge(R, 1, vcSharedRandom(), Scratch()); }, false},
      {"sponge 0", [](auto& R) { ApplySponge(R, 0, vcSharedRandom(), Scratch()); }, false},
      {"lightness 0", [](auto& R) { ApplyLightness(R, 0, Scratch()); }, false},
      {"contrast 0", [](auto& R) { ApplyContrast(R, 0, Scratch()); }, false},
      {"saturation 256", [](auto& R) { ApplySaturation(R, 256, Scratch()); }, false},
      {"sharpen on a flat image", [](auto& R) { ApplySharpen(R, 3, Scratch()); }, true},
      {"blur on a flat image", [](auto& R) { ApplyGaussianBlur(R, 4, Scratch()); }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (TTestImage Original :
         {TTestImage::Random(7, 5, 3), TTestImage::Random(1, 1, 4), TTestImage(6, 4, {9, 80, 200})}) {
      if (C.FlatOnly && Original.Color(0, 0) != Original.Color(1 % Original.Width(), 0)) continue;
      TTestImage Image = Original;
      C.Effect(Image.Raster());
      EXPECT_SAME_IMAGE(Image, Original);
    }
  }
}

TEST(PixelEffectsTest, OnePixelWideImagesAndFlatEmboss) {
  TTestImage Column = TTestImage::Random(1, 6, 11);
  TTestImage Flipped = Column;
  vcfx::ApplyFlip(Flipped.Raster(), true, Scratch());
  EXPECT_SAME_IMAGE(Flipped, Column);

  TTestImage Single = TTestImage::Random(1, 1, 12);
  TTestImage Blurred = Single;
  vcfx::ApplyGaussianBlur(Blurred.Raster(), 3, Scratch());
  EXPECT_SAME_IMAGE(Blurred, Single);

  TTestImage Flat(5, 4, {60, 60, 60});
  vcfx::ApplyEmboss(Flat.Raster(), Scratch());
  EXPECT_SAME_IMAGE(Flat, TTestImage(5, 4, {127, 127, 127}));
}

// In place, in raster order: each fixture's result differs from what an out-of-place filter
// (every read from the original image) would give.
TEST(PixelEffectsTest, InPlaceRasterOrderFixtures) {
  using namespace vcfx;
  RunLevelCases({
      // A clean blur gives 50 0 50 / 0 0 0 / 50 0 50: here the replaced (0,0) feeds (1,0),
      // and the replaced top row feeds the middle row.
      {"blur pass 1 on a bright centre",
       3,
       {0, 0, 0, 0, 200, 0, 0, 0, 0},
       [](auto& R) { ApplyBlurPass(R, 1, Scratch()); },
       {50, 12, 53, 15, 25, 16, 10, 10, 12}},
      // One row: the left neighbour is already sharpened (a clean filter gives 45 for the middle).
      {"sharpen 1 along one row",
       3,
       {100, 60, 60},
       [](auto& R) { ApplySharpen(R, 1, Scratch()); },
       {115, 39, 67}},
      // Three rows: the middle row reads the sharpened top row and its own sharpened left pixel.
      {"sharpen 1 over three rows",
       3,
       {60, 60, 60, 100, 60, 60, 60, 60, 60},
       [](auto& R) { ApplySharpen(R, 1, Scratch()); },
       {50, 57, 60, 137, 52, 61, 41, 56, 61}},
      // The last two rows all take the original pixel (1, last row) as partner, so (2,2) reads 80,
      // not the 127 that (1,2) has become by then.
      {"emboss last two rows",
       3,
       {10, 20, 30, 40, 50, 60, 70, 80, 90},
       [](auto& R) { ApplyEmboss(R, Scratch()); },
       {107, 107, 112, 107, 112, 117, 122, 127, 132}},
      {"emboss one row", 3, {10, 20, 30}, [](auto& R) { ApplyEmboss(R, Scratch()); }, {122, 127, 132}},
      {"emboss one column", 1, {10, 20, 30}, [](auto& R) { ApplyEmboss(R, Scratch()); }, {122, 122, 127}},
  });
}

// sin(1 / YDiv) = -1 for YDiv = -2 / pi: row 1 shifts by -1. A very large divisor keeps the
// other axis still.
constexpr long double QuarterTurnDivisor = -2.0L / std::numbers::pi_v<long double>;

TEST(PixelEffectsTest, WaveWrapRules) {
  using namespace vcfx;
  RunLevelCases({
      // Column -1 wraps to width - 2, not to the last column.
      {"row shift -1 wraps to width - 2",
       4,
       {1, 2, 3, 4, 10, 20, 30, 40},
       [](auto& R) { ApplyWave(R, true, 1e12L, QuarterTurnDivisor, 1, Scratch()); },
       {1, 2, 3, 4, 30, 10, 20, 30}},
      {"row shift -1 without wrap is white",
       4,
       {1, 2, 3, 4, 10, 20, 30, 40},
       [](auto& R) { ApplyWave(R, false, 1e12L, QuarterTurnDivisor, 1, Scratch()); },
       {1, 2, 3, 4, 255, 10, 20, 30}},
      // Column 1 starts at row -1 -> (3 - 1) - 1 = 1, then takes rows (1 + y) mod 3.
      {"column start -1 wraps to height - 2",
       2,
       {1, 10, 2, 20, 3, 30},
       [](auto& R) { ApplyWave(R, true, QuarterTurnDivisor, 1e12L, 1, Scratch()); },
       {1, 20, 2, 30, 3, 10}},
      {"column shift -1 without wrap",
       2,
       {1, 10, 2, 20, 3, 30},
       [](auto& R) { ApplyWave(R, false, QuarterTurnDivisor, 1e12L, 1, Scratch()); },
       {1, 255, 2, 10, 3, 20}},
      {"a ratio past the image leaves white",
       3,
       {1, 2, 3, 4, 5, 6},
       [](auto& R) { ApplyWave(R, false, QuarterTurnDivisor, QuarterTurnDivisor, 50, Scratch()); },
       {1, 255, 3, 255, 255, 255}},
      {"one row wraps onto itself",
       3,
       {1, 2, 3},
       [](auto& R) { ApplyWave(R, true, QuarterTurnDivisor, 1, 1, Scratch()); },
       {1, 2, 3}},
  });
}

// Amounts near the ends of their integers used to overflow a signed product (twice a sponge's
// displacement, a wave's row offset): the pictures stay defined.
TEST(PixelEffectsTest, ExtremeAmountsStayWithinTheirArithmetic) {
  using namespace vcfx;
  const TTestImage Original = TTestImage::Random(5, 5, 31);
  TTestImage Sponged = Original;
  TvcRandom Random(9);
  ApplySponge(Sponged.Raster(), INT32_MAX, Random, Scratch());
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 5; ++X) {
      bool Own = false;
      for (int32_t Ys = 0; Ys < 5 && !Own; ++Ys)
        for (int32_t Xs = 0; Xs < 5 && !Own; ++Xs) Own = Sponged.Color(X, Y) == Original.Color(Xs, Ys);
      EXPECT_TRUE(Own) << X << "," << Y << ": every pixel is one of the picture's own";
    }
  TTestImage Waved = Original;
  ApplyWave(Waved.Raster(), false, 1, 1, 1e30L, Scratch());
  // Row 0 and column 0 shift by sin(0) = 0; every other shift leaves the picture.
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 5; ++X)
      EXPECT_EQ(Waved.Color(X, Y), X == 0 && Y == 0 ? Original.Color(0, 0) : 0xFFFFFFu) << X << "," << Y;
}

TEST(PixelEffectsTest, RotationRules) {
  // 180 degrees about the default centre of an even-sized image mirrors both axes.
  TTestImage Image = TTestImage::Random(6, 4, 21);
  TTestImage Turned = Image;
  vcfx::ApplyRotation(Turned.Raster(), -1, -1, 180, Scratch());
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 6; ++X) EXPECT_EQ(Turned.Color(X, Y), Image.Color(5 - X, 3 - Y)) << X << "," << Y;

  // 45 degrees uncovers the corners, which take the old top-left colour.
  TTestImage Square = TTestImage::Random(9, 9, 22);
  const uint32_t TopLeft = Square.Color(0, 0);
  vcfx::ApplyRotation(Square.Raster(), -1, -1, 45, Scratch());
  for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}}) EXPECT_EQ(Square.Color(x, y), TopLeft);

  // A positive angle turns clockwise on screen: after 90 degrees about the centre (1, 1) pixel
  // (x, y) comes from (y, 1 - x) (pixel centres sit at half-pixel offsets).
  TTestImage Grid = TTestImage::Levels(3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  vcfx::ApplyRotation(Grid.Raster(), -1, -1, 90, Scratch());
  EXPECT_EQ(Grid.Pixel(0, 0).Blue, 4);
  EXPECT_EQ(Grid.Pixel(1, 0).Blue, 1);
}

// The sponge draws from the generator it is handed. Each fixture looks for a seed whose draws
// send every pixel to a chosen source, then checks that a source already replaced passes on its
// new value: an out-of-place filter gives a different picture.
TEST(PixelEffectsTest, SpongeWorksInPlaceInRasterOrder) {
  struct TCase {
    const char* Name;
    int32_t Width;
    std::initializer_list<uint8_t> Levels;
    int32_t Amount;
    std::vector<std::pair<int32_t, int32_t>> Sources;  // per pixel, raster order
    std::vector<uint8_t> Expected;
  } Cases[] = {
      // (1,0) takes (0,0), which has just taken (1,0): out of place gives 20 10.
      {"a row swap", 2, {10, 20}, 3, {{1, 0}, {0, 0}}, {20, 20}},
      {"a column swap", 1, {10, 20}, 3, {{0, 1}, {0, 0}}, {20, 20}},
      // A rotation by one: the last pixel reads the first, which already holds 20.
      {"a row rotation", 3, {10, 20, 30}, 4, {{1, 0}, {2, 0}, {0, 0}}, {20, 30, 20}},
  };
  // The draws of one pixel, in their order: r, then the column's and the row's displacement.
  const auto SourcesOf = [](TvcRandom& Random, int32_t Width, int32_t Height, int32_t Amount) {
    std::vector<std::pair<int32_t, int32_t>> Sources;
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X) {
        const int32_t R = Random.Below(Amount);
        const int32_t Xs = ClampInt(R - Random.Below(2 * R) + X, 0, Width - 1);
        const int32_t Ys = ClampInt(R - Random.Below(2 * R) + Y, 0, Height - 1);
        Sources.emplace_back(Xs, Ys);
      }
    return Sources;
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int32_t Height = int32_t(C.Levels.size()) / C.Width;
    uint64_t Seed = 0;
    for (; Seed < 1000000; ++Seed) {
      TvcRandom Trial(Seed);
      if (SourcesOf(Trial, C.Width, Height, C.Amount) == C.Sources) break;
    }
    ASSERT_LT(Seed, 1000000u) << "no seed gives these draws";
    TTestImage Image = TTestImage::Levels(C.Width, C.Levels);
    TvcRandom Random(Seed);
    vcfx::ApplySponge(Image.Raster(), C.Amount, Random, Scratch());
    std::vector<uint8_t> Actual;
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < C.Width; ++X) Actual.push_back(Image.Pixel(X, Y).Blue);
    EXPECT_EQ(Actual, C.Expected);
    // The generator handed in has moved on past exactly the draws made.
    TvcRandom Replay(Seed);
    SourcesOf(Replay, C.Width, Height, C.Amount);
    EXPECT_EQ(Random.Next(), Replay.Next());
  }
}

// Two rules of the rotation's source coordinates that a tidier formula would miss, checked on
// pixel (1, 2) of a 4 x 4 image turned about its default centre (2, 2), where u = -1 and v = 1:
// (r - 1) div 2 truncates toward zero, so r = 0 gives column 2, not 1; and an exact half rounds
// to the even neighbour, so -0.5 gives r = 0, not -1.
TEST(PixelEffectsTest, RotationDividesTowardZeroAndRoundsHalvesToEven) {
  // An angle whose column coordinate u cos - v sin for u = -1, v = 1 is exactly -0.5: searched
  // near the exact solution (cos + sin = 0.5) among the angles the double grid offers.
  const auto ColumnCoordinate = [](long double Angle) {
    double S, C;
    vcfx::RotationSineCosine(Angle, S, C);
    return double(-1) * C - double(1) * S;
  };
  const long double Pi = std::numbers::pi_v<long double>;
  const long double Exact = -(std::asin(0.5L / std::sqrt(2.0L)) - Pi / 4) * 180 / Pi;
  // Adjacent angles here are about a thousandth of the double grid of the turn apart.
  long double Tie = 0, Up = Exact, Down = Exact;
  for (int Step = 0; Step < 20000 && Tie == 0;
       ++Step, Up = std::nextafter(Up, 90.0L), Down = std::nextafter(Down, 0.0L))
    for (long double Candidate : {Up, Down})
      if (ColumnCoordinate(Candidate) == -0.5) Tie = Candidate;
  ASSERT_NE(Tie, 0) << "no angle near " << double(Exact) << " gives an exact half";

  struct TCase {
    const char* Name;
    long double Angle;
    uint8_t Expected;  // level of the source of pixel (1, 2)
  } Cases[] = {
      // u cos - v sin = -1.1e-16 rounds to 0: (0 - 1) div 2 = 0, column 2 (a floor would take 1).
      {"45 degrees: a negative numerator truncates", 45, 11},
      // -0.5 rounds to 0, column 2 (halves away from zero would give -1 and column 1).
      {"exact half rounds to even", Tie, 11},
      {"no turn", 0, 10},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestImage Fast = TTestImage::Levels(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    TTestImage Literal = Fast;
    vcfx::ApplyRotation(Fast.Raster(), -1, -1, C.Angle, Scratch());
    vcreference::ApplyRotation(Literal.Raster(), -1, -1, C.Angle);
    EXPECT_EQ(Fast.Pixel(1, 2).Blue, C.Expected);
    EXPECT_EQ(Literal.Pixel(1, 2).Blue, C.Expected);
  }
}

// The wave's shifts are the extended-precision formula, also where the fast double form is
// close to a rounding boundary (ratios and divisors over the option ranges and beyond).
TEST(PixelEffectsTest, WaveShiftsFollowTheExtendedFormula) {
  TvcRandom Random(77);
  for (int I = 0; I < 200000; ++I) {
    const long double Ratio = Random.Below(1001) - 500;
    const long double Divisor = Random.Below(2) ? Random.Below(641) + 1 : -(Random.Below(50) + 1);
    const int32_t Index = Random.Below(2000);
    const int32_t Expected = int32_t(std::nearbyint(Ratio * std::sin(Index / Divisor)));
    ASSERT_EQ(vcfx::WaveShift(Ratio, Index, Divisor), Expected)
        << double(Ratio) << " " << Index << " " << double(Divisor);
  }
  // Exact halves: 0.5 x sin(pi / 2) rounds to 0 (even), 1.5 x 1 to 2.
  EXPECT_EQ(vcfx::WaveShift(0.5L, 1, -QuarterTurnDivisor), 0);
  EXPECT_EQ(vcfx::WaveShift(1e9L, 7, 3), int32_t(std::nearbyint(1e9L * std::sin(7 / 3.0L))));
}

TEST(PixelEffectsTest, RandomDrawsStayInRange) {
  TvcRandom Random(5);
  EXPECT_EQ(Random.Below(0), 0);
  EXPECT_EQ(Random.Below(-3), 0);
  std::vector<int> Seen(7, 0);
  for (int I = 0; I < 7000; ++I) {
    const int32_t Value = Random.Below(7);
    ASSERT_GE(Value, 0);
    ASSERT_LT(Value, 7);
    ++Seen[size_t(Value)];
  }
  for (int Count : Seen) EXPECT_NEAR(Count, 1000, 150);
}

// --- the fast implementations against the literal ones -----------------------------------------

struct TOracleCase {
  std::string Name;
  std::function<void(const TvcRaster&)> Fast;
  std::function<void(const TvcRaster&)> Reference;
};

std::vector<TOracleCase> OracleCases() {
  std::vector<TOracleCase> Cases;
  auto Add = [&](std::string Name, std::function<void(const TvcRaster&)> Fast,
                 std::function<void(const TvcRaster&)> Reference) {
    Cases.push_back({std::move(Name), std::move(Fast), std::move(Reference)});
  };
  Add(
      "grey", [](auto& R) { vcfx::ApplyGrayScale(R, Scratch()); },
      [](auto& R) { vcreference::ApplyGrayScale(R); });
  Add(
      "invert", [](auto& R) { vcfx::ApplyInvert(R, Scratch()); },
      [](auto& R) { vcreference::ApplyInvert(R); });
  for (int32_t A : {1, 60, 128, 255, 256, 500, -1, -60, -255, -256, -500})
    Add(
        "lightness " + std::to_string(A), [A](auto& R) { vcfx::ApplyLightness(R, A, Scratch()); },
        [A](auto& R) { vcreference::ApplyLightness(R, A); });
  for (int32_t A : {1, 80, 255, 300, 511, 512, 2000, -1, -80, -300, -511, -512, -2000})
    Add(
        "contrast " + std::to_string(A), [A](auto& R) { vcfx::ApplyContrast(R, A, Scratch()); },
        [A](auto& R) { vcreference::ApplyContrast(R, A); });
  for (int32_t A : {0, 100, 255, 256, 257, 500, 1000, 10000, 32000, 40000, -200, -32000, -40000})
    Add(
        "saturation " + std::to_string(A), [A](auto& R) { vcfx::ApplySaturation(R, A, Scratch()); },
        [A](auto& R) { vcreference::ApplySaturation(R, A); });
  // Red, green and blue amounts of a tint or colour case.
  struct TChannels {
    int32_t Red, Green, Blue;
  };
  for (TChannels C : {TChannels{0, 127, 64}, {-300, 12, 300}, {255, 255, 255}})
    Add(
        "tint " + std::to_string(C.Red),
        [=](auto& R) { vcfx::ApplyTint(R, C.Red, C.Green, C.Blue, Scratch()); },
        [=](auto& R) { vcreference::ApplyTint(R, C.Red, C.Green, C.Blue); });
  for (TChannels C : {TChannels{192, 192, 192}, {0, 255, 100}, {2000, -2000, 191}}) {
    Add(
        "colour " + std::to_string(C.Red),
        [=](auto& R) { vcfx::ApplyColor(R, C.Red, C.Green, C.Blue, nullptr, Scratch()); },
        [=](auto& R) { vcreference::ApplyColor(R, C.Red, C.Green, C.Blue, nullptr); });
    Add(
        "colour keyed " + std::to_string(C.Red),
        [=](auto& R) {
          const TvcPixel Key = ReadPixel(R.Pixels);
          vcfx::ApplyColor(R, C.Red, C.Green, C.Blue, &Key, Scratch());
        },
        [=](auto& R) {
          const TvcPixel Key = ReadPixel(R.Pixels);
          vcreference::ApplyColor(R, C.Red, C.Green, C.Blue, &Key);
        });
  }
  for (int32_t D : {1, 2, 3, 10, 40, -2})
    Add(
        "blur pass " + std::to_string(D), [D](auto& R) { vcfx::ApplyBlurPass(R, D, Scratch()); },
        [D](auto& R) { vcreference::ApplyBlurPass(R, D); });
  for (int32_t N : {2, 10})
    Add(
        "gaussian blur " + std::to_string(N), [N](auto& R) { vcfx::ApplyGaussianBlur(R, N, Scratch()); },
        [N](auto& R) { vcreference::ApplyGaussianBlur(R, N); });
  for (int32_t D : {1, 2, 5, 17, 500, -3})
    Add(
        "sharpen " + std::to_string(D), [D](auto& R) { vcfx::ApplySharpen(R, D, Scratch()); },
        [D](auto& R) { vcreference::ApplySharpen(R, D); });
  Add(
      "emboss", [](auto& R) { vcfx::ApplyEmboss(R, Scratch()); },
      [](auto& R) { vcreference::ApplyEmboss(R); });
  Add(
      "flip horizontal", [](auto& R) { vcfx::ApplyFlip(R, true, Scratch()); },
      [](auto& R) { vcreference::ApplyFlip(R, true); });
  Add(
      "flip vertical", [](auto& R) { vcfx::ApplyFlip(R, false, Scratch()); },
      [](auto& R) { vcreference::ApplyFlip(R, false); });
  Add(
      "both flips", [](auto& R) { vcfx::ApplyFlips(R, Scratch()); },
      [](auto& R) { vcreference::ApplyFlip(R, true), vcreference::ApplyFlip(R, false); });
  // (The largest amounts make the bounded draws reject words often: 2^32 mod 805306368 is a
  // quarter of 2^30, and twice a draw near that leaves a quarter of all words.)
  for (int32_t N : {1, 2, 10, 500, 805306368, 1 << 30})
    Add(
        "sponge " + std::to_string(N),
        [N](auto& R) {
          TvcRandom Random(N);
          vcfx::ApplySponge(R, N, Random, Scratch());
        },
        [N](auto& R) {
          TvcRandom Random(N);
          vcreference::ApplySponge(R, N, Random);
        });
  struct TWave {
    bool Wrap;
    long double XDiv, YDiv, Ratio;
  };
  for (TWave W : {TWave{false, 20, 15, 5},
                  {true, 20, 15, 5},
                  {true, 3, 2, 40},
                  {false, 3, -2, -40},
                  {true, -1.5L, 0.7L, 500},
                  {true, 1, 1, 3e6L},
                  {false, 640, 480, 500},
                  // Columns in runs of equal shift, copied run by run: shifts past the width and
                  // the height (white rows and white runs), a negative ratio, and a ratio whose
                  // shifts are all but 0 and 1.
                  {false, 40, 3, 12},
                  {false, 50, 7, -9},
                  {false, 1e6L, 2, 1e4L}})
    Add(
        "wave " + std::to_string(double(W.Ratio)) + (W.Wrap ? " wrap" : ""),
        [W](auto& R) { vcfx::ApplyWave(R, W.Wrap, W.XDiv, W.YDiv, W.Ratio, Scratch()); },
        [W](auto& R) { vcreference::ApplyWave(R, W.Wrap, W.XDiv, W.YDiv, W.Ratio); });
  struct TTurn {
    int32_t X, Y;
    long double Angle;
  };
  for (TTurn T : {TTurn{-1, -1, 10},
                  {-1, -1, 45},
                  {-1, -1, 90},
                  {-1, -1, 180},
                  {-1, -1, -270},
                  {0, 0, 33.3L},
                  {3, 100, -5},
                  {-1, 2, 1e-3L},
                  {-1, -1, 359}})
    Add(
        "rotation " + std::to_string(double(T.Angle)),
        [T](auto& R) { vcfx::ApplyRotation(R, T.X, T.Y, T.Angle, Scratch()); },
        [T](auto& R) { vcreference::ApplyRotation(R, T.X, T.Y, T.Angle); });
  for (int32_t A : {0, 1, 75, 128, 255, 300, -20})
    for (bool Keyed : {false, true})
      Add(
          "alpha blend " + std::to_string(A) + (Keyed ? " keyed" : ""),
          [A, Keyed](auto& R) {
            TTestImage Blend = TTestImage::Random(R.Width, R.Height, 99);
            Blend.SetColor(R.Width - 1, R.Height - 1, Blend.Color(0, 0));
            const TvcPixel Key = Blend.Pixel(0, 0);
            vcfx::ApplyAlphaBlend(R, Blend.Raster(), A, Keyed ? &Key : nullptr, Scratch());
          },
          [A, Keyed](auto& R) {
            TTestImage Blend = TTestImage::Random(R.Width, R.Height, 99);
            Blend.SetColor(R.Width - 1, R.Height - 1, Blend.Color(0, 0));
            const TvcPixel Key = Blend.Pixel(0, 0);
            vcreference::ApplyAlphaBlend(R, Blend.Raster(), A, Keyed ? &Key : nullptr);
          });
  return Cases;
}

// Each instruction-set path with the effects on one thread and cut into 2, 3 and 8 bands.
class PixelEffectsOracleTest : public testing::TestWithParam<std::tuple<TvcVectorPath, int32_t>> {
 protected:
  void SetUp() override {
    FPreviousPath = vcSetVectorPath(std::get<0>(GetParam()));
    FPreviousThreads = vcSetEffectThreads(std::get<1>(GetParam()));
  }
  void TearDown() override {
    vcSetVectorPath(FPreviousPath);
    vcSetEffectThreads(FPreviousThreads);
  }
  TvcVectorPath FPreviousPath = TvcVectorPath::Wide;
  int32_t FPreviousThreads = 0;
};

TEST_P(PixelEffectsOracleTest, FastMatchesReferenceByteForByte) {
  // One pixel, one column, one row, widths on both sides of the vector widths and their
  // multiples of three, rows long enough for the vector loops' steady state, and pictures tall
  // enough for several groups of rows that follow each other across the columns (one of them
  // narrower than a group's lag).
  const std::pair<int32_t, int32_t> Sizes[] = {{1, 1},   {1, 9},  {9, 1},   {2, 2},    {7, 5},  {5, 7},
                                               {64, 33}, {37, 3}, {61, 23}, {133, 17}, {6, 75}, {151, 101}};
  for (const TOracleCase& C : OracleCases()) {
    SCOPED_TRACE(C.Name);
    uint64_t Seed = 1;
    for (auto [w, h] : Sizes) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      TTestImage Fast = TTestImage::Random(w, h, Seed++);
      // Some flat runs so that key colours and equal neighbours occur.
      for (int32_t X = 0; X < w / 3; ++X) Fast.SetColor(X, h / 2, Fast.Color(0, 0));
      TTestImage Reference = Fast;
      C.Fast(Fast.Raster());
      C.Reference(Reference.Raster());
      EXPECT_SAME_IMAGE(Fast, Reference);
    }
  }
}

const char* PathName(TvcVectorPath Path) {
  return Path == TvcVectorPath::Plain ? "Plain" : Path == TvcVectorPath::Wide ? "Wide" : "Widest";
}

INSTANTIATE_TEST_SUITE_P(Paths, PixelEffectsOracleTest,
                         testing::Combine(testing::Values(TvcVectorPath::Plain, TvcVectorPath::Wide,
                                                          TvcVectorPath::Widest),
                                          testing::Values(1, 2, 3, 8)),
                         [](const auto& Info) {
                           return std::string(PathName(std::get<0>(Info.param))) +
                                  std::to_string(std::get<1>(Info.param)) + "Threads";
                         });

// Every amount the arithmetic fast paths accept, against the rules' tables, on all 256 levels.
TEST_P(PixelEffectsOracleTest, ArithmeticPathsMatchTheTablesForEveryLevel) {
  TTestImage Levels(256, 1);
  for (int32_t I = 0; I < 256; ++I) Levels.SetColor(I, 0, uint32_t(I) * 0x010101u ^ 0x00A05A);
  auto Check = [&](const char* Name, int32_t From, int32_t To, int32_t Step, auto Fast, auto Reference) {
    for (int32_t A = From; A <= To; A += Step) {
      TTestImage FastImage = Levels, ReferenceImage = Levels;
      Fast(FastImage.Raster(), A);
      Reference(ReferenceImage.Raster(), A);
      if (!(FastImage == ReferenceImage)) {
        ADD_FAILURE() << Name << " " << A << ": " << DescribeDifference(FastImage, ReferenceImage);
        return;
      }
    }
  };
  const auto WithScratch = [](void (*Effect)(const TvcRaster&, int32_t, TvcEffectScratch&)) {
    return [Effect](const TvcRaster& Image, int32_t Amount) { Effect(Image, Amount, Scratch()); };
  };
  Check("lightness", -300, 300, 1, WithScratch(vcfx::ApplyLightness), vcreference::ApplyLightness);
  Check("contrast", -520, 520, 1, WithScratch(vcfx::ApplyContrast), vcreference::ApplyContrast);
  Check("saturation", -33000, 33000, 37, WithScratch(vcfx::ApplySaturation), vcreference::ApplySaturation);
}

// The blend for every pair of levels (image level x, blend level y) at a spread of amounts.
TEST_P(PixelEffectsOracleTest, BlendArithmeticMatchesTheDifferenceTable) {
  TTestImage Image(256, 256), Blend(256, 256);
  for (int32_t Y = 0; Y < 256; ++Y)
    for (int32_t X = 0; X < 256; ++X) {
      Image.SetColor(X, Y, uint32_t(X) * 0x010101u);
      Blend.SetColor(X, Y, uint32_t(Y) * 0x010101u);
    }
  for (int32_t A : {1, 2, 3, 64, 75, 100, 127, 128, 129, 200, 254, 255}) {
    TTestImage Fast = Image, Reference = Image;
    vcfx::ApplyAlphaBlend(Fast.Raster(), Blend.Raster(), A, nullptr, Scratch());
    vcreference::ApplyAlphaBlend(Reference.Raster(), Blend.Raster(), A, nullptr);
    EXPECT_SAME_IMAGE(Fast, Reference) << "amount " << A;
  }
}

}  // namespace
