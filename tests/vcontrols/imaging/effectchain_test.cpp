// The effect chain of the image pipeline: the fixed order, the off values, the argument
// conversions, the blend's stretch and cache, the stretches, and the image control's geometry.

#include "vcontrols/imaging/effectchain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "tests/vcontrols/imaging/effectreference.h"
#include "tests/vcontrols/imaging/image_support.h"
#include "vcontrols/imaging/imagerlayout.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/stretch.h"
#include "vcontrols/imaging/vcbitmap.h"

namespace {

// A chain target that only writes down what it was asked to do.
struct TRecordingTarget {
  // Each Apply method appends one line naming the step and its arguments, so after a run the
  // vector holds the exact sequence and values the chain handed on, and a comparison of the whole
  // vector catches a missing, extra or reordered step.
  std::vector<std::string> Calls;
  void ApplyGrayScale() { Calls.push_back("GrayScale"); }
  void ApplyLightness(int32_t A) { Calls.push_back(Format("Lightness %d", A)); }
  // The source pointer is not recorded; only the amount and whether a stretch was asked for reach
  // the log.
  void ApplyAlphaBlend(const TvcBlendSource*, int32_t A, bool Stretch) {
    Calls.push_back(Format("AlphaBlend %d %s", A, Stretch ? "stretch" : "exact"));
  }
  void ApplyColor(int32_t R, int32_t G, int32_t B) { Calls.push_back(Format("Color %d %d %d", R, G, B)); }
  void ApplyTint(int32_t R, int32_t G, int32_t B) { Calls.push_back(Format("Tint %d %d %d", R, G, B)); }
  void ApplySponge(int32_t A) { Calls.push_back(Format("Sponge %d", A)); }
  void ApplySaturation(int32_t A) { Calls.push_back(Format("Saturation %d", A)); }
  void ApplyGaussianBlur(int32_t A) { Calls.push_back(Format("GaussianBlur %d", A)); }
  void ApplyEmboss() { Calls.push_back("Emboss"); }
  void ApplyInvert() { Calls.push_back("Invert"); }
  void ApplyContrast(int32_t A) { Calls.push_back(Format("Contrast %d", A)); }
  void ApplySharpen(int32_t A) { Calls.push_back(Format("Sharpen %d", A)); }
  void ApplyFlip(bool Horizontal) { Calls.push_back(Horizontal ? "Flip horizontal" : "Flip vertical"); }
  // The long double arguments are narrowed to double for %g, so whole values print bare ("20", not
  // "20.000000").
  void ApplyWave(bool Wrap, long double X, long double Y, long double R) {
    Calls.push_back(Format("Wave %s %g %g %g", Wrap ? "wrap" : "clip", double(X), double(Y), double(R)));
  }
  // The centre is printed as ints, so a negative coordinate such as -1 shows with its sign.
  void ApplyRotation(POINT C, long double A) {
    Calls.push_back(Format("Rotation %d %d %g", int(C.x), int(C.y), double(A)));
  }
};

// Sets every field away from its default so that each step of the chain runs once. The tint
// 0x0180FF has three different bytes, so a wrong byte order or halving shows; clBtnFace is a
// system colour, so the chain must resolve it before splitting.
TvcEffectSettings EverythingOn() {
  TvcEffectSettings S;
  S.GrayScale = true;
  S.Lightness = 60;
  S.AlphaBlendAmount = 75;
  S.Color = clBtnFace;
  S.TintColor = 0x0180FF;
  S.Sponge = 10;
  S.Saturation = 500;
  S.GaussianBlur = 2;
  S.Embossed = true;
  S.Inverted = true;
  S.Contrast = 80;
  S.Sharpen = 1;
  S.HorizontallyFlipped = true;
  S.VerticallyFlipped = true;
  S.WaveWrap = true;
  S.WaveXDiv = 20;
  S.WaveYDiv = 15;
  S.WaveRatio = 5;
  S.RotationCenterX = 3;
  S.RotationCenterY = -1;
  S.RotationAngle = 10;
  return S;
}

// A 2 x 2 blend is enough, since the recording target never reads its pixels; the source only has
// to be non-null for the blend step to run.
TEST(EffectChainTest, RunsEveryEffectInItsFixedOrder) {
  TTestImage Blend(2, 2);
  const TvcBlendSource Source{Blend.Raster()};
  TRecordingTarget Target;
  RunEffectChain(Target, EverythingOn(), &Source);
  // ColorToRGB answers 0x00BBGGRR, so red is the low byte; the expected Color line is built from
  // it the same way.
  const uint32_t Face = uint32_t(ColorToRGB(clBtnFace));
  const std::vector<std::string> Expected = {
      "GrayScale",
      "Lightness 60",
      "AlphaBlend 75 stretch",
      Format("Color %d %d %d", Face & 0xFF, (Face >> 8) & 0xFF, Face >> 16),  // system colour resolved
      "Tint 127 64 0",  // each byte of 0x0180FF halved: red FF, green 80, blue 01
      "Sponge 10",
      "Saturation 500",
      "GaussianBlur 2",
      "Emboss",
      "Invert",
      "Contrast 80",
      "Sharpen 1",
      "Flip horizontal",
      "Flip vertical",
      "Wave wrap 20 15 5",
      "Rotation 3 -1 10",
  };
  EXPECT_EQ(Target.Calls, Expected);
}

// Each case changes default settings in one way and runs with no blend source. Saturation -1 is
// off while 0 and 256 run, the wave needs ratio, XDiv and YDiv together, a lone rotation centre or
// wave wrap does nothing, and a blend amount without a source is skipped.
TEST(EffectChainTest, OffValuesSkipTheirSteps) {
  struct TCase {
    const char* Name;
    void (*Change)(TvcEffectSettings&);
    std::vector<std::string> Expected;
  } Cases[] = {
      {"defaults run nothing", [](TvcEffectSettings&) {}, {}},
      {"saturation -1 is off", [](TvcEffectSettings& S) { S.Saturation = -1; }, {}},
      {"saturation 0 runs", [](TvcEffectSettings& S) { S.Saturation = 0; }, {"Saturation 0"}},
      {"saturation 256 runs", [](TvcEffectSettings& S) { S.Saturation = 256; }, {"Saturation 256"}},
      {"wave needs all three values", [](TvcEffectSettings& S) { S.WaveRatio = 5, S.WaveXDiv = 20; }, {}},
      {"wave wrap alone is off", [](TvcEffectSettings& S) { S.WaveWrap = true; }, {}},
      {"rotation centre alone is off", [](TvcEffectSettings& S) { S.RotationCenterX = 10; }, {}},
      {"blend amount without a blend bitmap", [](TvcEffectSettings& S) { S.AlphaBlendAmount = 50; }, {}},
      {"colour black is on", [](TvcEffectSettings& S) { S.Color = clBlack; }, {"Color 0 0 0"}},
      {"tint white halves to 127", [](TvcEffectSettings& S) { S.TintColor = clWhite; }, {"Tint 127 127 127"}},
      {"negative lightness runs", [](TvcEffectSettings& S) { S.Lightness = -1; }, {"Lightness -1"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TvcEffectSettings Settings;
    C.Change(Settings);
    TRecordingTarget Target;
    // The cast gives the null pointer its blend-source type, which a bare nullptr would not name.
    RunEffectChain(Target, Settings, static_cast<const TvcBlendSource*>(nullptr));
    EXPECT_EQ(Target.Calls, C.Expected);
  }
}

// The order shows in the pixels: colour acts on the grey picture, contrast on the inverted one,
// and the two flips turn the picture before it is rotated.
TEST(EffectChainTest, OrderShowsInThePixels) {
  // One workspace serves every case; its Scratch is also lent to the hand-run steps below.
  TvcEffectWorkspace Workspace;
  const TTestImage Original = TTestImage::Random(9, 7, 31);

  struct TCase {
    const char* Name;
    void (*Change)(TvcEffectSettings&);
    // ByHand runs the steps in the chain's order straight on the raster; OtherOrder swaps them, so
    // a chain run that matches ByHand and differs from OtherOrder shows the order itself.
    void (*ByHand)(const TvcRaster&, TvcEffectScratch&);
    void (*OtherOrder)(const TvcRaster&, TvcEffectScratch&);
  } Cases[] = {
      {"grey then colour", [](TvcEffectSettings& S) { S.GrayScale = true, S.Color = 0x3050F0; },
       [](const TvcRaster& R, TvcEffectScratch& Scratch) {
         // 0x3050F0 is a TColor, low byte red, so the hand call passes red F0, green 50, blue 30,
         // with no key colour.
         vcfx::ApplyGrayScale(R, Scratch), vcfx::ApplyColor(R, 0xF0, 0x50, 0x30, nullptr, Scratch);
       },
       [](const TvcRaster& R, TvcEffectScratch& Scratch) {
         vcfx::ApplyColor(R, 0xF0, 0x50, 0x30, nullptr, Scratch), vcfx::ApplyGrayScale(R, Scratch);
       }},
      {"invert then contrast", [](TvcEffectSettings& S) { S.Inverted = true, S.Contrast = 120; },
       [](const TvcRaster& R, TvcEffectScratch& Scratch) {
         vcfx::ApplyInvert(R, Scratch), vcfx::ApplyContrast(R, 120, Scratch);
       },
       [](const TvcRaster& R, TvcEffectScratch& Scratch) {
         vcfx::ApplyContrast(R, 120, Scratch), vcfx::ApplyInvert(R, Scratch);
       }},
      {"flips then rotation",
       [](TvcEffectSettings& S) {
         // Only the X centre is set; the hand calls below pass -1 for Y, so the chain must hand on
         // the untouched Y centre the same way.
         S.HorizontallyFlipped = S.VerticallyFlipped = true, S.RotationAngle = 30, S.RotationCenterX = 2;
       },
       [](const TvcRaster& R, TvcEffectScratch& Scratch) {
         vcfx::ApplyFlip(R, true, Scratch), vcfx::ApplyFlip(R, false, Scratch),
             vcfx::ApplyRotation(R, 2, -1, 30, Scratch);
       },
       [](const TvcRaster& R, TvcEffectScratch& Scratch) {
         vcfx::ApplyRotation(R, 2, -1, 30, Scratch), vcfx::ApplyFlip(R, true, Scratch),
             vcfx::ApplyFlip(R, false, Scratch);
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TvcEffectSettings Settings;
    C.Change(Settings);
    // All three copies start from the same random pixels, so only the order of steps can make them
    // differ.
    TTestImage Chained = Original, ByHand = Original, OtherOrder = Original;
    TvcRasterTarget Target(Chained.Raster(), Workspace);
    RunEffectChain(Target, Settings, static_cast<const TvcBlendSource*>(nullptr));
    C.ByHand(ByHand.Raster(), Workspace.Scratch);
    C.OtherOrder(OtherOrder.Raster(), Workspace.Scratch);
    EXPECT_SAME_IMAGE(Chained, ByHand);
    // An empty description means identical images, so a non-empty one means the swapped order
    // changed the pixels.
    EXPECT_NE(DescribeDifference(Chained, OtherOrder), "");
  }
}

// The bitmap graphic's operations are virtual. The chain runs per-pixel steps together only on a
// bitmap of exactly that class; on a derived one every step goes through its own operation, so
// an override always runs, and the pixels come out the same either way. The same holds for the
// flips, the wave and the rotation, which a bitmap of that class runs together.
TEST(EffectChainTest, PerPixelStepsGoThroughADerivedBitmapsOverrides) {
  // Each override counts and forwards to the base, so the counting changes no pixels and the two
  // bitmaps below can be compared byte for byte.
  struct TCountingBitmap : TvcBitmap {
    int Inverts = 0, Contrasts = 0, Flips = 0, Waves = 0, Rotations = 0;
    void ApplyInvert() override {
      ++Inverts;
      TvcBitmap::ApplyInvert();
    }
    void ApplyContrast(int32_t Amount) override {
      ++Contrasts;
      TvcBitmap::ApplyContrast(Amount);
    }
    void ApplyFlip(bool Horizontal) override {
      ++Flips;
      TvcBitmap::ApplyFlip(Horizontal);
    }
    void ApplyWave(bool Wrap, long double XDiv, long double YDiv, long double Ratio) override {
      ++Waves;
      TvcBitmap::ApplyWave(Wrap, XDiv, YDiv, Ratio);
    }
    void ApplyRotation(POINT Center, long double Angle) override {
      ++Rotations;
      TvcBitmap::ApplyRotation(Center, Angle);
    }
  };
  TvcEffectSettings Settings;
  Settings.GrayScale = Settings.Inverted = true;
  Settings.Contrast = 80;
  Settings.HorizontallyFlipped = Settings.VerticallyFlipped = true;
  // All three wave values are non-zero, which the chain needs before it runs the wave.
  Settings.WaveRatio = 2, Settings.WaveXDiv = 3, Settings.WaveYDiv = 2;
  Settings.RotationAngle = 20;
  TTestImage Original = TTestImage::Random(13, 5, 3);
  TCountingBitmap Derived;
  TvcBitmap Plain;
  // Both bitmaps get the same size, pixels and settings; only their class differs.
  for (TvcBitmap* Bitmap : {static_cast<TvcBitmap*>(&Derived), &Plain}) {
    Bitmap->CreateDib(13, 5);
    // Rows are copied one by one through RowStart, 13 * 3 bytes of 24-bit pixels each, since a
    // bitmap row may be padded beyond that.
    for (int32_t Y = 0; Y < 5; ++Y) std::memcpy(Bitmap->RowStart(Y), Original.Raster().Row(Y), 13 * 3);
    RunEffectChain(*Bitmap, Settings, static_cast<const TvcBitmap*>(nullptr));
  }
  // Fusing is reported only for the exact class; the derived bitmap must take every step
  // separately.
  EXPECT_TRUE(Plain.FusesPixelSteps());
  EXPECT_FALSE(Derived.FusesPixelSteps());
  EXPECT_EQ(Derived.Inverts, 1);
  EXPECT_EQ(Derived.Contrasts, 1);
  // Two flips: the horizontal and the vertical one each call the override once.
  EXPECT_EQ(Derived.Flips, 2);
  EXPECT_EQ(Derived.Waves, 1);
  EXPECT_EQ(Derived.Rotations, 1);
  for (int32_t Y = 0; Y < 5; ++Y)
    EXPECT_EQ(std::memcmp(Derived.RowStart(Y), Plain.RowStart(Y), 13 * 3), 0) << Y;
}

TEST(EffectChainTest, ColourSparesTheTargetsKeyColour) {
  TTestImage Image = TTestImage::FromColors(2, {0xFF0000, 0x00FF00});
  TvcEffectWorkspace Workspace;
  // Worked through: ApplyColor(0, 0, 0) turns a full channel of 255 into 63, as 0xFF0000 becomes
  // 0x3F0000 and 0x00FF00 becomes 0x003F00, while the pixel equal to the key, 0x0000FF, keeps its
  // value.
  TvcRasterTarget Target(Image.Raster(), Workspace, clBlue);  // clBlue is 0xFF0000 as a TColor: RGB 0000FF
  Target.ApplyColor(0, 0, 0);
  EXPECT_EQ(Image.Color(0, 0), 0x3F0000u);
  TTestImage Keyed = TTestImage::FromColors(2, {0x0000FF, 0x00FF00});
  TvcRasterTarget KeyedTarget(Keyed.Raster(), Workspace, clBlue);
  KeyedTarget.ApplyColor(0, 0, 0);
  EXPECT_EQ(Keyed.Color(0, 0), 0x0000FFu);
  EXPECT_EQ(Keyed.Color(1, 0), 0x003F00u);
}

// Both thread counts are tried; the previous count is restored at the end of each pass.
TEST(EffectChainTest, AlphaBlendStretchesAndCachesTheBlendBitmap) {
  // On three threads the cache compares its copy in bands: a change in the first or the last
  // band is seen as well.
  for (int32_t Threads : {1, 3}) {
    const int32_t Previous = vcSetEffectThreads(Threads);
    TvcEffectWorkspace Workspace;
    TTestImage Blend = TTestImage::Random(3, 7, 41);
    for (bool Smooth : {true, false}) {
      SCOPED_TRACE(Format("%s, %d threads", Smooth ? "bilinear" : "plain", Threads));
      // The second field is off, so no key colour; the third picks the bilinear or the plain
      // stretch.
      TvcBlendSource Source{Blend.Raster(), false, Smooth};
      // Frames 0 and 1 reuse an unchanged blend, so the cache is filled and then hit; frames 2 to
      // 4 each change one pixel in row 3, 6 or 0 of the seven rows.
      for (int Frame = 0; Frame < 5; ++Frame) {
        // Changed behind the cache: a pixel of the middle row, then one of the last, then one of
        // the first.
        if (Frame >= 2) {
          const int32_t Y = Frame == 2 ? 3 : Frame == 3 ? 6 : 0;
          // XOR with 0x808080 flips the top bit of each channel, so the pixel always differs from
          // the cached copy.
          Blend.SetColor(2, Y, Blend.Color(2, Y) ^ 0x808080);
        }
        // Taller and wider than the blend, so that every pixel of the blend shows.
        TTestImage Image = TTestImage::Random(7, 9, 42);
        TTestImage Expected = Image;
        TTestImage Stretched(7, 9);
        if (Smooth)
          vcreference::SmoothStretch(Blend.Raster(), Stretched.Raster());
        else
          vcfx::PlainStretch(Blend.Raster(), Stretched.Raster(), Workspace.Scratch);
        // The expected picture is the stretched blend laid on with the reference blend at amount
        // 100 and no key; a stale cache would make frames 2 to 4 differ.
        vcreference::ApplyAlphaBlend(Expected.Raster(), Stretched.Raster(), 100, nullptr);
        TvcRasterTarget(Image.Raster(), Workspace).ApplyAlphaBlend(&Source, 100, true);
        EXPECT_SAME_IMAGE(Image, Expected) << "frame " << Frame;
      }
    }
    vcSetEffectThreads(Previous);
  }
}

// The stretched 2 x 2 blend covers the 4 x 4 picture; its black top-left pixel is the key, so the
// top-left quarter keeps white, while at 128 the blue pixels bring red and green from 255 down to
// 127 and leave blue at 255.
TEST(EffectChainTest, AlphaBlendKeysOnTheStretchedTopLeftWhenTransparent) {
  TvcEffectWorkspace Workspace;
  TTestImage Blend = TTestImage::FromColors(2, {0x000000, 0x0000FF, 0x0000FF, 0x0000FF});
  TTestImage Image(4, 4, {255, 255, 255});
  const TvcBlendSource Transparent{Blend.Raster(), true, false};
  TvcRasterTarget(Image.Raster(), Workspace).ApplyAlphaBlend(&Transparent, 128, true);
  EXPECT_EQ(Image.Color(0, 0), 0xFFFFFFu);  // black blend pixels leave the picture alone
  EXPECT_EQ(Image.Color(3, 3), 0x7F7FFFu);
}

// A 3 x 3 blend on a 4 x 4 picture without stretching must throw with this exact message and leave
// the picture unchanged.
TEST(EffectChainTest, AlphaBlendOfAnotherSizeWithoutStretchRaises) {
  TvcEffectWorkspace Workspace;
  TTestImage Blend(3, 3, {0, 0, 0});
  TTestImage Image = TTestImage::Random(4, 4, 43);
  const TTestImage Before = Image;
  try {
    const TvcBlendSource Source{Blend.Raster()};
    TvcRasterTarget(Image.Raster(), Workspace).ApplyAlphaBlend(&Source, 128, false);
    // Reached only if the blend returned normally.
    FAIL() << "no exception";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
  }
  EXPECT_SAME_IMAGE(Image, Before);
}

// --- stretches --------------------------------------------------------------------------------

TEST(StretchTest, BilinearMatchesTheRuleAndItsExample) {
  TvcEffectScratch Scratch;
  // Two pixels, 0 and 255, stretched to four step by about 63.75 and are truncated: 0, 63, 127,
  // 191 in each of the three channels; the last pixel never reaches 255.
  TTestImage Row = TTestImage::Levels(2, {0, 255});
  TTestImage Four(4, 1);
  vcfx::SmoothStretch(Row.Raster(), Four.Raster(), Scratch);
  EXPECT_EQ(Four.Channels(), (std::vector<uint8_t>{0, 0, 0, 63, 63, 63, 127, 127, 127, 191, 191, 191}));

  // Every pair of sizes is tried, the one-pixel-wide and one-pixel-high edges and equal sizes
  // included.
  const std::pair<int32_t, int32_t> Sizes[] = {{1, 1}, {1, 5}, {5, 1}, {7, 5}, {64, 33}};
  for (auto [sw, sh] : Sizes)
    for (auto [tw, th] : Sizes) {
      SCOPED_TRACE(Format("%dx%d to %dx%d", sw, sh, tw, th));
      // The seed comes from the source size, so each size gets its own pixels.
      TTestImage Source = TTestImage::Random(sw, sh, uint64_t(sw * 100 + sh));
      TTestImage Fast(tw, th), Reference(tw, th);
      vcfx::SmoothStretch(Source.Raster(), Fast.Raster(), Scratch);
      vcreference::SmoothStretch(Source.Raster(), Reference.Raster());
      // (At 1:1 the rule is not a copy: the steps map w pixels onto w - 1 spans. Drawing at
      // the same size never stretches, so that case does not arise in use.)
      EXPECT_SAME_IMAGE(Fast, Reference);
    }
}

// The plain stretch samples as the graphics layer's StretchBlt does in COLORONCOLOR mode.
TEST(StretchTest, PlainStretchSamplesLikeStretchBlt) {
  TvcEffectScratch Scratch;
  auto MakeSection = [](int32_t Width, int32_t Height, void** Bits) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Width;
    // A negative height makes a top-down section, so section row 0 is the raster's top row.
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 24;
    return CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, Bits, nullptr, 0);
  };
  const std::pair<int32_t, int32_t> Sizes[] = {{1, 1}, {3, 2}, {7, 5}, {20, 3}};
  for (auto [sw, sh] : Sizes)
    for (auto [tw, th] : Sizes) {
      SCOPED_TRACE(Format("%dx%d to %dx%d", sw, sh, tw, th));
      TTestImage Source = TTestImage::Random(sw, sh, 7);
      void* SourceBits = nullptr;
      void* TargetBits = nullptr;
      HBITMAP SourceSection = MakeSection(sw, sh, &SourceBits);
      HBITMAP TargetSection = MakeSection(tw, th, &TargetBits);
      ASSERT_TRUE(SourceSection && TargetSection);
      // Section rows are padded to vcRowSize bytes, so each row is copied at that stride.
      for (int32_t Y = 0; Y < sh; ++Y)
        std::memcpy(static_cast<uint8_t*>(SourceBits) + Y * vcRowSize(sw), Source.Raster().Row(Y),
                    size_t(sw) * 3);
      HDC SourceDc = CreateCompatibleDC(nullptr), TargetDc = CreateCompatibleDC(nullptr);
      // The previous objects are kept so the sections can be deselected before the DCs and
      // sections are deleted.
      HGDIOBJ OldSource = SelectObject(SourceDc, SourceSection),
              OldTarget = SelectObject(TargetDc, TargetSection);
      // COLORONCOLOR keeps whole source pixels instead of mixing them, which is what the plain
      // stretch must match.
      SetStretchBltMode(TargetDc, COLORONCOLOR);
      StretchBlt(TargetDc, 0, 0, tw, th, SourceDc, 0, 0, sw, sh, SRCCOPY);
      TTestImage ViaGdi(tw, th), Ours(tw, th);
      for (int32_t Y = 0; Y < th; ++Y)
        std::memcpy(ViaGdi.Raster().Row(Y), static_cast<uint8_t*>(TargetBits) + Y * vcRowSize(tw),
                    size_t(tw) * 3);
      vcfx::PlainStretch(Source.Raster(), Ours.Raster(), Scratch);
      EXPECT_SAME_IMAGE(Ours, ViaGdi);
      SelectObject(SourceDc, OldSource);
      SelectObject(TargetDc, OldTarget);
      DeleteDC(SourceDc);
      DeleteDC(TargetDc);
      DeleteObject(SourceSection);
      DeleteObject(TargetSection);
    }
}

TEST(StretchTest, TileCopyRepeatsFromTheTopLeft) {
  // The 2 x 2 tile holds 1, 2 over 3, 4; on a 5 x 3 target it repeats from the top left and is cut
  // at the right and bottom edges: 1 2 1 2 1, 3 4 3 4 3, 1 2 1 2 1.
  TTestImage Tile = TTestImage::Levels(2, {1, 2, 3, 4});
  TTestImage Target(5, 3);
  vcfx::TileCopy(Tile.Raster(), Target.Raster());
  std::vector<uint8_t> Levels;
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 5; ++X) Levels.push_back(Target.Pixel(X, Y).Blue);
  EXPECT_EQ(Levels, (std::vector<uint8_t>{1, 2, 1, 2, 1, 3, 4, 3, 4, 3, 1, 2, 1, 2, 1}));
  EXPECT_TRUE(Target.PadsIntact());
}

// --- the image control's geometry -------------------------------------------------------------

TEST(ImagerLayoutTest, WorkBitmapSizeRules) {
  struct TCase {
    const char* Name;
    bool PreProcess;
    TvcImagerDrawStyle Style;
    int32_t Angle;
    SIZE Expected;
  } Cases[] = {
      // picture 320 x 240, control 500 x 100
      {"effects after scaling with a scaling style: control size", false, dsProportional, 10, {500, 100}},
      {"tile without pre-processing: control size", false, dsTile, 0, {500, 100}},
      {"stretch without pre-processing", false, dsStretch, 0, {500, 100}},
      {"centre is no scaling style: picture size", false, dsCenter, 0, {320, 240}},
      {"rotation makes a square of the larger side", true, dsStretch, 10, {320, 320}},
      {"rotation with a non-scaling style", false, dsNormal, -90, {320, 320}},
      {"otherwise the picture size", true, dsProportionalCenter, 0, {320, 240}},
  };
  // With a picture of 320 x 240 and a control of 500 x 100, effects after scaling with a scaling
  // style give the control's size even with an angle set; otherwise a non-zero angle gives a
  // square of the larger side, 320.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(WorkBitmapExtent(C.PreProcess, C.Style, C.Angle, SIZE{320, 240}, SIZE{500, 100}), C.Expected);
  }
}

TEST(ImagerLayoutTest, DrawRectanglePerStyle) {
  struct TCase {
    const char* Name;
    TvcImagerDrawStyle Style;
    RECT Expected;
  } Cases[] = {
      // control 200 x 100, picture 40 x 30, work bitmap 400 x 100
      {"normal: the picture's size at the origin", dsNormal, {0, 0, 40, 30}},
      {"centre: offsets from the work bitmap", dsCenter, {-100, 0, 300, 100}},
      {"stretch: the client area", dsStretch, {0, 0, 200, 100}},
      {"tile: the client area", dsTile, {0, 0, 200, 100}},
      {"proportional: top left", dsProportional, {0, 0, 200, 50}},
      {"proportional centre", dsProportionalCenter, {0, 25, 200, 75}},
  };
  // The control is 200 x 100, the picture 40 x 30 and the work bitmap 400 x 100. Centre offsets
  // the work bitmap by (200 - 400) / 2 = -100 across and 0 down. Proportional scales the work
  // bitmap's 4:1 shape to fit, giving 200 x 50, and the centred form moves it down (100 - 50) / 2
  // = 25.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ImagerDrawRect(C.Style, SIZE{200, 100}, SIZE{40, 30}, SIZE{400, 100}), C.Expected);
  }
}

}  // namespace
