// The image control: its draw styles on screen, the work bitmap's size, the pipeline run by
// setting changes, the processed picture copied out, change links, auto size and loading.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/classes/formreader.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "tests/vcontrols/imaging/image_support.h"
#include "tests/vcontrols/imaging/imager_support.h"
#include "vcontrols/common/changelink.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/imaging/vectorpath.h"

namespace {

// Quadrants of a picture: what each corner of a drawn picture must show.
constexpr uint32_t TopLeft = 0xFF0000, TopRight = 0x0000FF, BottomLeft = 0x00FF00, BottomRight = 0xFFFF00;

uint32_t Quadrants(int X, int Y, int Width, int Height) {
  if (Y < Height / 2) return X < Width / 2 ? TopLeft : TopRight;
  return X < Width / 2 ? BottomLeft : BottomRight;
}

std::unique_ptr<TBitmap> QuadrantPicture(int Width, int Height) {
  return MakePatternBitmap(Width, Height, [=](int X, int Y) { return Quadrants(X, Y, Width, Height); });
}

// A picture where every pixel differs from its neighbours, for exact comparisons.
std::unique_ptr<TBitmap> NoisePicture(int Width, int Height, uint32_t Seed) {
  return MakePatternBitmap(Width, Height, [=](int X, int Y) {
    uint32_t Value = uint32_t(X * 7919 + Y * 104729) ^ (Seed * 2654435761u);
    Value ^= Value >> 13;
    Value *= 0x5bd1e995;
    return (Value ^ Value >> 15) & 0xFFFFFF;
  });
}

uint32_t WorkColor(TvcBitmap* Work, int X, int Y) {
  const uint8_t* Pixel = Work->RowStart(Y) + 3 * X;
  return uint32_t(Pixel[2]) << 16 | uint32_t(Pixel[1]) << 8 | Pixel[0];
}

// The work bitmap's pixels against a class-library bitmap of the same size.
std::string CompareWork(TvcBitmap* Work, TBitmap& Expected) {
  if (Work->Width() != Expected.Width() || Work->Height() != Expected.Height())
    return "size " + std::to_string(Work->Width()) + "x" + std::to_string(Work->Height());
  for (int Y = 0; Y < Work->Height(); ++Y)
    for (int X = 0; X < Work->Width(); ++X)
      if (WorkColor(Work, X, Y) != BitmapColor(Expected, X, Y))
        return "first difference at " + std::to_string(X) + "," + std::to_string(Y);
  return "";
}

class ImagerTest : public TImagerTest {
 protected:
  TvcImager* AddImager(RECT Bounds) {
    auto* Imager = new TvcImager(Form);
    Imager->SetParent(Form);
    Imager->SetBoundsRect(Bounds);
    return Imager;
  }
};

// --- draw styles --------------------------------------------------------------------------------

struct TDrawStyleCase {
  const char* Name;
  TvcImagerDrawStyle Style;
  bool PreProcess;
  SIZE Work;
  RECT DrawRect;
  RECT OnePicture;  // where one whole copy of the picture shows, in control coordinates
};

// A 20 x 10 picture in a 60 x 40 control.
const TDrawStyleCase DrawStyleCases[] = {
    {"normal: unscaled at the corner", dsNormal, true, {20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}},
    {"center: unscaled in the middle", dsCenter, true, {20, 10}, {20, 15, 40, 25}, {20, 15, 40, 25}},
    {"stretch: over the control", dsStretch, true, {20, 10}, {0, 0, 60, 40}, {0, 0, 60, 40}},
    {"tile: copies from the corner", dsTile, true, {20, 10}, {0, 0, 60, 40}, {20, 10, 40, 20}},
    {"proportional: at the top", dsProportional, true, {20, 10}, {0, 0, 60, 30}, {0, 0, 60, 30}},
    {"proportional center: in the middle",
     dsProportionalCenter,
     true,
     {20, 10},
     {0, 5, 60, 35},
     {0, 5, 60, 35}},
    // Effects after scaling: the work bitmap is the control's size and is painted unscaled.
    {"stretch, scaled first", dsStretch, false, {60, 40}, {0, 0, 60, 40}, {0, 0, 60, 40}},
    {"tile, scaled first", dsTile, false, {60, 40}, {0, 0, 60, 40}, {40, 30, 60, 40}},
    // The live picture: the frame fills the control without keeping its proportions.
    {"proportional, scaled first", dsProportional, false, {60, 40}, {0, 0, 60, 40}, {0, 0, 60, 40}},
};

TEST_F(ImagerTest, DrawStylesPaintTheWorkBitmapIntoTheirRectangle) {
  auto Picture = QuadrantPicture(20, 10);
  for (const TDrawStyleCase& Case : DrawStyleCases) {
    SCOPED_TRACE(Case.Name);
    TvcImager* Imager = AddImager(RECT{10, 10, 70, 50});
    Imager->SetPreProcess(Case.PreProcess);
    Imager->SetDrawStyle(Case.Style);
    Imager->Picture()->Assign(Picture.get());
    Form->Show();
    Pump();
    EXPECT_EQ(Imager->WorkBitmap()->Width(), Case.Work.cx);
    EXPECT_EQ(Imager->WorkBitmap()->Height(), Case.Work.cy);
    EXPECT_EQ(Imager->GetDrawRect(), Case.DrawRect);
    SaveFormPng(Form,
                std::string("imager_style_") + EnumInfoOf<TvcImagerDrawStyle>().Name(Case.Style) +
                    (Case.PreProcess ? "" : "_scaled"),
                4);
    // The picture's four corners, one pixel in from each edge.
    const RECT& R = Case.OnePicture;
    const struct {
      int X, Y;
      uint32_t Color;
    } Corners[] = {{R.left + 1, R.top + 1, TopLeft},
                   {R.right - 2, R.top + 1, TopRight},
                   {R.left + 1, R.bottom - 2, BottomLeft},
                   {R.right - 2, R.bottom - 2, BottomRight}};
    for (const auto& Corner : Corners)
      EXPECT_EQ(ScreenColor(Form, 10 + Corner.X, 10 + Corner.Y), Corner.Color) << Corner.X << "," << Corner.Y;
    // Outside the control the form shows through.
    EXPECT_EQ(ScreenColor(Form, 5, 5), 0xFFFFFFu);
    Imager->Free();
  }
}

// A long, thin picture fitted into a box keeps its proportions down to a single row or column:
// it is never fitted to nothing and left blank. (600 x 2 in 60 x 40 gives 0.2 of a row.)
TEST_F(ImagerTest, ALongThinPictureShowsAtLeastOneRowOrColumn) {
  const struct {
    const char* Name;
    TvcImagerDrawStyle Style;
    int PictureWidth, PictureHeight;
    POINT Shown;  // a pixel of the picture's one row or column, in control coordinates
  } Cases[] = {
      {"wide, proportional: the top row", dsProportional, 600, 2, {30, 0}},
      {"wide, centred: the middle row", dsProportionalCenter, 600, 2, {30, 19}},
      {"tall, proportional: the left column", dsProportional, 2, 600, {0, 20}},
      {"tall, centred: the middle column", dsProportionalCenter, 2, 600, {29, 20}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TvcImager* Imager = AddImager(RECT{10, 10, 70, 50});
    Imager->SetDrawStyle(Case.Style);
    Imager->Picture()->Assign(
        MakePatternBitmap(Case.PictureWidth, Case.PictureHeight, [](int, int) { return 0xFF0000u; }).get());
    Form->Show();
    Pump();
    const RECT Drawn = Imager->GetDrawRect();
    EXPECT_EQ(std::min(Drawn.right - Drawn.left, Drawn.bottom - Drawn.top), 1);
    EXPECT_EQ(ScreenColor(Form, 10 + Case.Shown.x, 10 + Case.Shown.y), 0xFF0000u);
    Imager->Free();
  }
}

// A new picture that covers the whole control is painted over what was there, without the
// parent erasing the control's area first (the live picture changes every frame); one that leaves
// part of the control bare still has that part erased, so the earlier picture does not show there.
TEST_F(ImagerTest, ANewPictureErasesTheParentOnlyWhereItLeavesTheControlBare) {
  TvcImager* Imager = AddImager(RECT{10, 10, 70, 50});
  Form->Show();
  auto Large = MakePatternBitmap(60, 40, [](int, int) { return 0x00FF00u; });
  auto Other = MakePatternBitmap(60, 40, [](int, int) { return 0xFF0000u; });
  auto Small = MakePatternBitmap(20, 10, [](int, int) { return 0x0000FFu; });
  Imager->Picture()->Assign(Large.get());
  Pump();
  int Erases = 0;
  const TWndMethod Previous = Form->WindowProc;
  Form->WindowProc = [&](TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) ++Erases;
    Previous(Message);
  };
  Imager->Picture()->Assign(Other.get());
  Pump();
  EXPECT_EQ(Erases, 0);
  EXPECT_EQ(ScreenColor(Form, 40, 30), 0xFF0000u);
  Imager->Picture()->Assign(Small.get());
  Pump();
  EXPECT_GT(Erases, 0);
  EXPECT_EQ(ScreenColor(Form, 15, 15), 0x0000FFu);
  EXPECT_EQ(ScreenColor(Form, 40, 30), 0xFFFFFFu);
  Form->WindowProc = Previous;
}

// The form draws its background only when it is erased: whatever of it the image leaves must be
// erased, or the old picture stays on the screen there.
TEST_F(ImagerTest, WhereThePictureWithdrawsTheParentShowsAgain) {
  const struct {
    const char* Name;
    std::function<void(TvcImager*)> Change;
    POINT Bare;  // a form point the picture covered before the change and not after it
  } Cases[] = {
      {"the control shrinks", [](TvcImager* Imager) { Imager->SetBounds(10, 10, 30, 20); }, {60, 40}},
      {"the control moves", [](TvcImager* Imager) { Imager->SetBounds(40, 30, 60, 40); }, {15, 15}},
      {"scaled after the effects: kept in proportion",
       [](TvcImager* Imager) { Imager->SetPreProcess(true); },
       {60, 30}},
  };
  Form->Show();
  auto Tall = MakePatternBitmap(20, 40, [](int, int) { return 0x00FF00u; });
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TvcImager* Imager = AddImager(RECT{10, 10, 70, 50});
    Imager->SetPreProcess(false);
    Imager->SetDrawStyle(dsProportional);
    Imager->Picture()->Assign(Tall.get());
    Pump();
    ASSERT_EQ(ScreenColor(Form, Case.Bare.x, Case.Bare.y), 0x00FF00u);
    Case.Change(Imager);
    Pump();
    EXPECT_EQ(ScreenColor(Form, Case.Bare.x, Case.Bare.y), 0xFFFFFFu);
    Imager->Free();
    Pump();
  }
}

TEST_F(ImagerTest, SmoothStretchingBlendsAcrossTheQuadrantEdge) {
  TvcImager* Imager = AddImager(RECT{0, 0, 80, 40});
  Imager->SetDrawStyle(dsStretch);
  Imager->Picture()->Assign(QuadrantPicture(4, 2).get());
  Form->Show();
  Pump();
  // Plain stretching keeps hard edges; bilinear stretching mixes the two sides in between.
  EXPECT_EQ(ScreenColor(Form, 40, 5), TopRight);
  Imager->SetSmoothStretching(true);
  Pump();
  const uint32_t Mixed = ScreenColor(Form, 40, 5);
  EXPECT_NE(Mixed, TopLeft);
  EXPECT_NE(Mixed, TopRight);
  // The corner pixel lies on the source pixel exactly.
  EXPECT_EQ(ScreenColor(Form, 0, 0), TopLeft);
}

// --- the work bitmap's size -----------------------------------------------------------------------

struct TSizeCase {
  const char* Name;
  bool PreProcess;
  TvcImagerDrawStyle Style;
  int32_t Angle;
  SIZE Picture;
  SIZE Expected;
};

// The control is 100 x 80.
const TSizeCase SizeCases[] = {
    {"scaled first, stretch: the control's size", false, dsStretch, 0, {320, 240}, {100, 80}},
    {"scaled first, proportional center: the control's",
     false,
     dsProportionalCenter,
     30,
     {320, 240},
     {100, 80}},
    {"scaled first but unscaled style: the picture's", false, dsCenter, 0, {320, 240}, {320, 240}},
    {"rotation: a square of the larger side", true, dsStretch, 10, {320, 240}, {320, 320}},
    {"rotation of a tall picture", true, dsNormal, -5, {30, 70}, {70, 70}},
    {"otherwise the picture's size", true, dsTile, 0, {30, 70}, {30, 70}},
};

TEST_F(ImagerTest, WorkBitmapSizeFollowsPreProcessStyleAndRotation) {
  for (const TSizeCase& Case : SizeCases) {
    SCOPED_TRACE(Case.Name);
    TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
    Imager->SetPreProcess(Case.PreProcess);
    Imager->SetDrawStyle(Case.Style);
    Imager->BitmapOptions()->Rotation()->SetAngle(Case.Angle);
    Imager->Picture()->Assign(QuadrantPicture(Case.Picture.cx, Case.Picture.cy).get());
    EXPECT_EQ(Imager->WorkBitmap()->Width(), Case.Expected.cx);
    EXPECT_EQ(Imager->WorkBitmap()->Height(), Case.Expected.cy);
    Imager->Free();
  }
}

// Effects after scaling in a control of no size: the work bitmap stays empty, and neither the
// picture change nor a refresh nor painting keeps asking for a size that never comes.
TEST_F(ImagerTest, ControlOfNoSizeLeavesTheWorkBitmapEmpty) {
  TvcImager* Imager = AddImager(RECT{0, 0, 0, 0});
  Imager->SetPreProcess(false);
  Imager->SetDrawStyle(dsStretch);
  Imager->Picture()->Assign(QuadrantPicture(8, 4).get());
  Imager->RefreshEffects();
  Form->Show();
  Pump();
  EXPECT_TRUE(Imager->WorkBitmap()->Empty());
  Imager->SetBounds(0, 0, 16, 8);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 15, 7), BottomRight);
}

TEST_F(ImagerTest, RotatedPictureIsStretchedToItsSquareAndRotationSizesAtTheNextResize) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  Imager->Picture()->Assign(QuadrantPicture(32, 24).get());
  // Switching the rotation on re-runs the pipeline at the current size ...
  Imager->BitmapOptions()->Rotation()->SetAngle(180);
  EXPECT_EQ(Imager->WorkBitmap()->Width(), 32);
  EXPECT_EQ(Imager->WorkBitmap()->Height(), 24);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 1, 1), BottomRight);
  // ... and the square comes with the next picture change.
  Imager->Picture()->Assign(QuadrantPicture(32, 24).get());
  ASSERT_EQ(Imager->WorkBitmap()->Width(), 32);
  ASSERT_EQ(Imager->WorkBitmap()->Height(), 32);
  // The picture fills the square (stretched, not padded), turned half round.
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 2, 2), BottomRight);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 29, 29), TopLeft);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 29, 2), BottomLeft);
}

TEST_F(ImagerTest, TiledBeforeEffectsOverTheWholeControl) {
  TvcImager* Imager = AddImager(RECT{0, 0, 50, 30});
  Imager->SetPreProcess(false);
  Imager->SetDrawStyle(dsTile);
  Imager->BitmapOptions()->SetInverted(true);
  Imager->Picture()->Assign(QuadrantPicture(20, 10).get());
  TvcBitmap* Work = Imager->WorkBitmap();
  ASSERT_EQ(Work->Width(), 50);
  ASSERT_EQ(Work->Height(), 30);
  // Tiles from the corner, cut at the edges, every one of them inverted.
  EXPECT_EQ(WorkColor(Work, 1, 1), TopLeft ^ 0xFFFFFF);
  EXPECT_EQ(WorkColor(Work, 21, 1), TopLeft ^ 0xFFFFFF);
  EXPECT_EQ(WorkColor(Work, 38, 28), BottomRight ^ 0xFFFFFF);
  EXPECT_EQ(WorkColor(Work, 49, 21), TopLeft ^ 0xFFFFFF);
}

TEST_F(ImagerTest, ResizingTheControlResizesAScaledFirstWorkBitmap) {
  TvcImager* Imager = AddImager(RECT{0, 0, 40, 30});
  Imager->SetPreProcess(false);
  Imager->SetDrawStyle(dsProportional);
  Imager->Picture()->Assign(QuadrantPicture(20, 10).get());
  Imager->SetBounds(5, 5, 64, 48);
  EXPECT_EQ(Imager->WorkBitmap()->Width(), 64);
  EXPECT_EQ(Imager->WorkBitmap()->Height(), 48);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 63, 47), BottomRight);
  EXPECT_FALSE(Imager->BoundsChanging());
  // The parent was marked opaque only while the control moved.
  EXPECT_FALSE(Form->ControlStyle().Contains(csOpaque));
}

// --- the pipeline -------------------------------------------------------------------------------

TEST_F(ImagerTest, WithDefaultSettingsTheWorkBitmapIsAnExactCopy) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  auto Picture = NoisePicture(33, 17, 1);
  Imager->Picture()->Assign(Picture.get());
  EXPECT_EQ(CompareWork(Imager->WorkBitmap(), *Picture), "");
  // Saturation 256 runs its step and changes nothing.
  Imager->BitmapOptions()->SetSaturation(256);
  EXPECT_EQ(CompareWork(Imager->WorkBitmap(), *Picture), "");
}

// A picture of another size is stretched straight into the work bitmap. The result must be what
// drawing a bitmap copy of the picture stretched onto the work bitmap's canvas gives, for every
// kind of picture and both kinds of stretching.
struct TStretchCase {
  const char* Name;
  TPixelFormat Format;
  bool Smooth;
};

const TStretchCase StretchCases[] = {
    {"24-bit rows read in place, plain", pf24bit, false},
    {"24-bit rows read in place, bilinear", pf24bit, true},
    {"32-bit picture converted first, plain", pf32bit, false},
    {"32-bit picture converted first, bilinear", pf32bit, true},
    {"device bitmap converted first, bilinear", pfDevice, true},
};

TEST_F(ImagerTest, StretchIntoTheWorkBitmapMatchesADrawnStretch) {
  for (const TStretchCase& Case : StretchCases) {
    SCOPED_TRACE(Case.Name);
    for (SIZE Size : {SIZE{23, 17}, SIZE{90, 70}}) {  // enlarged and reduced
      auto Picture = NoisePicture(int(Size.cx), int(Size.cy), 6);
      Picture->SetPixelFormat(Case.Format);
      TvcImager* Imager = AddImager(RECT{0, 0, 40, 30});
      Imager->SetPreProcess(false);
      Imager->SetDrawStyle(dsStretch);
      Imager->SetSmoothStretching(Case.Smooth);
      Imager->Picture()->Assign(Picture.get());

      TvcBitmap Copy;
      Copy.Assign(Picture.get());
      Copy.SetSmoothStretching(Case.Smooth);
      TvcBitmap Expected;
      Expected.CreateDib(40, 30);
      Expected.Canvas()->StretchDraw(RECT{0, 0, 40, 30}, &Copy);
      TvcBitmap* Work = Imager->WorkBitmap();
      ASSERT_EQ(Work->Width(), 40);
      for (int Y = 0; Y < 30; ++Y)
        ASSERT_EQ(std::memcmp(Work->RowStart(Y), Expected.RowStart(Y), 40 * 3), 0) << "row " << Y;
      Imager->Free();
    }
  }
}

// A transparent picture is drawn through its mask over what the work bitmap held before.
TEST_F(ImagerTest, TransparentPictureIsStretchedOverThePreviousContent) {
  TvcImager* Imager = AddImager(RECT{0, 0, 40, 20});
  Imager->SetPreProcess(false);
  Imager->SetDrawStyle(dsStretch);
  Imager->Picture()->Assign(MakePatternBitmap(20, 10, [](int, int) { return 0x808080u; }).get());
  // Top-left quarter keyed out (the bitmap graphic's key is its top-left colour).
  auto Keyed = QuadrantPicture(10, 10);
  Keyed->SetTransparent(true);
  Imager->Picture()->Assign(Keyed.get());
  TvcBitmap* Work = Imager->WorkBitmap();
  EXPECT_EQ(WorkColor(Work, 2, 2), 0x808080u);  // left alone: the earlier picture
  EXPECT_EQ(WorkColor(Work, 37, 2), TopRight);  // the new picture's own pixels
  EXPECT_EQ(WorkColor(Work, 37, 17), BottomRight);
}

// Each writer: the pipeline once when the value changes, never when it stays.
struct TSettingCase {
  const char* Name;
  std::function<void(TvcBitmapOptions*)> Set;
};

const TSettingCase SettingCases[] = {
    {"Lightness", [](TvcBitmapOptions* O) { O->SetLightness(40); }},
    {"Saturation", [](TvcBitmapOptions* O) { O->SetSaturation(300); }},
    {"Sponge", [](TvcBitmapOptions* O) { O->SetSponge(3); }},
    {"GaussianBlur", [](TvcBitmapOptions* O) { O->SetGaussianBlur(1); }},
    {"Contrast", [](TvcBitmapOptions* O) { O->SetContrast(50); }},
    {"Sharpen", [](TvcBitmapOptions* O) { O->SetSharpen(1); }},
    {"Embossed", [](TvcBitmapOptions* O) { O->SetEmbossed(true); }},
    {"Inverted", [](TvcBitmapOptions* O) { O->SetInverted(true); }},
    {"GrayScale", [](TvcBitmapOptions* O) { O->SetGrayScale(true); }},
    {"HorizontallyFlipped", [](TvcBitmapOptions* O) { O->SetHorizontallyFlipped(true); }},
    {"VerticallyFlipped", [](TvcBitmapOptions* O) { O->SetVerticallyFlipped(true); }},
    {"Color", [](TvcBitmapOptions* O) { O->SetColor(clTeal); }},
    {"TintColor", [](TvcBitmapOptions* O) { O->SetTintColor(clSkyBlue); }},
    {"AlphaBlend.Amount", [](TvcBitmapOptions* O) { O->AlphaBlend()->SetAmount(50); }},
    {"Rotation.Angle", [](TvcBitmapOptions* O) { O->Rotation()->SetAngle(15); }},
    {"Rotation.CenterX", [](TvcBitmapOptions* O) { O->Rotation()->SetCenterX(3); }},
    {"Rotation.CenterY", [](TvcBitmapOptions* O) { O->Rotation()->SetCenterY(4); }},
    {"Wave.XDiv", [](TvcBitmapOptions* O) { O->Wave()->SetXDiv(5); }},
    {"Wave.YDiv", [](TvcBitmapOptions* O) { O->Wave()->SetYDiv(5); }},
    {"Wave.Ratio", [](TvcBitmapOptions* O) { O->Wave()->SetRatio(2); }},
    {"Wave.Wrap", [](TvcBitmapOptions* O) { O->Wave()->SetWrap(true); }},
};

TEST_F(ImagerTest, EachSettingChangeRunsThePipelineOnceAndAnUnchangedValueNone) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  Imager->Picture()->Assign(NoisePicture(24, 16, 2).get());
  int Runs = 0;
  TvcChangeLink Link;
  Link.OnChange = TNotifyEvent([&](TObject* Sender) {
    ++Runs;
    EXPECT_EQ(Sender, Imager->WorkBitmap());
  });
  Imager->RegisterLink(&Link);
  for (const TSettingCase& Case : SettingCases) {
    SCOPED_TRACE(Case.Name);
    Runs = 0;
    Case.Set(Imager->BitmapOptions());
    EXPECT_EQ(Runs, 1);
    Case.Set(Imager->BitmapOptions());
    EXPECT_EQ(Runs, 1);
  }
  // The blend bitmap and its transparency only store: the caller re-runs the effects.
  Runs = 0;
  TvcBitmap Blend;
  Blend.CreateDib(4, 4);
  Imager->BitmapOptions()->AlphaBlend()->SetBitmap(&Blend);
  Imager->BitmapOptions()->AlphaBlend()->SetTransparent(true);
  EXPECT_EQ(Runs, 0);
  EXPECT_TRUE(Imager->BitmapOptions()->AlphaBlend()->Bitmap()->Transparent());
  Imager->RefreshEffects();
  EXPECT_EQ(Runs, 1);
  // Nothing runs while locked.
  Imager->BitmapOptions()->LockUpdates();
  Imager->BitmapOptions()->SetLightness(-20);
  Imager->RefreshEffects();
  EXPECT_EQ(Runs, 1);
  Imager->UnregisterLink(&Link);
}

TEST_F(ImagerTest, SwitchingASettingBackRestoresThePicture) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  auto Picture = NoisePicture(24, 16, 3);
  Imager->Picture()->Assign(Picture.get());
  Imager->BitmapOptions()->SetLightness(60);
  EXPECT_NE(CompareWork(Imager->WorkBitmap(), *Picture), "");
  Imager->BitmapOptions()->SetLightness(0);
  EXPECT_EQ(CompareWork(Imager->WorkBitmap(), *Picture), "");
}

// Every setting reaches the chain with its own value: the control's result equals the chain run
// on a copy of the picture with the settings written out by hand.
TEST_F(ImagerTest, PipelineMatchesTheEffectChainWithEverySettingOn) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  auto Picture = NoisePicture(30, 22, 4);
  TvcBitmap Blend;
  Blend.Assign(NoisePicture(7, 5, 5).get());
  TvcBitmapOptions* Options = Imager->BitmapOptions();
  Options->LockUpdates();  // one run at the end, through a copy of the settings
  Options->SetGrayScale(true);
  Options->SetLightness(25);
  Options->AlphaBlend()->SetBitmap(&Blend);
  Options->AlphaBlend()->SetAmount(40);
  Options->SetColor(TColor(0x204060));
  Options->SetTintColor(TColor(0x102030));
  Options->SetSaturation(400);
  Options->SetGaussianBlur(2);
  Options->SetEmbossed(true);
  Options->SetInverted(true);
  Options->SetContrast(30);
  Options->SetSharpen(1);
  Options->SetHorizontallyFlipped(true);
  Options->Wave()->SetXDiv(6);
  Options->Wave()->SetYDiv(4);
  Options->Wave()->SetRatio(3);
  Options->Wave()->SetWrap(true);
  Options->Rotation()->SetAngle(20);
  Options->Rotation()->SetCenterX(5);
  Options->Rotation()->SetCenterY(7);
  TvcBitmapOptions Copy(nullptr);
  Copy.Assign(Options);

  TvcImager* Second = AddImager(RECT{0, 0, 100, 80});
  Second->Picture()->Assign(Picture.get());
  Second->BitmapOptions()->Assign(&Copy);
  TvcBitmap* Work = Second->WorkBitmap();
  ASSERT_EQ(Work->Width(), 30);  // rotation sizes the work bitmap only at the next resize

  TvcEffectSettings Settings;
  Settings.GrayScale = Settings.Embossed = Settings.Inverted = Settings.HorizontallyFlipped = true;
  Settings.Lightness = 25;
  Settings.AlphaBlendAmount = 40;
  Settings.Color = TColor(0x204060);
  Settings.TintColor = TColor(0x102030);
  Settings.Saturation = 400;
  Settings.GaussianBlur = 2;
  Settings.Contrast = 30;
  Settings.Sharpen = 1;
  Settings.WaveXDiv = 6;
  Settings.WaveYDiv = 4;
  Settings.WaveRatio = 3;
  Settings.WaveWrap = true;
  Settings.RotationAngle = 20;
  Settings.RotationCenterX = 5;
  Settings.RotationCenterY = 7;
  TvcBitmap Expected;
  Expected.Assign(Picture.get());
  RunEffectChain(Expected, Settings, &Blend);
  ASSERT_EQ(Expected.ImageSize(), Work->ImageSize());
  for (int Y = 0; Y < Work->Height(); ++Y)
    ASSERT_EQ(std::memcmp(Work->RowStart(Y), Expected.RowStart(Y), size_t(Work->Width()) * 3), 0)
        << "row " << Y;
}

// Effects that make each row from that row alone run over each band of the picture as it is
// copied in: the bytes are the chain's over the whole picture, for 24- and 32-bit pictures, padded
// rows, a key colour, pictures of several bands and of one row.
TEST_F(ImagerTest, RowByRowEffectsGiveTheChainsBytesBandByBand) {
  struct TCase {
    const char* Name;
    std::function<void(TvcBitmapOptions&, TvcEffectSettings&)> Set;
  } Cases[] = {
      {"contrast and the flip (the live picture's)",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) {
         O.SetContrast(S.Contrast = 30);
         O.SetHorizontallyFlipped(S.HorizontallyFlipped = true);
       }},
      {"the flip alone",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) {
         O.SetHorizontallyFlipped(S.HorizontallyFlipped = true);
       }},
      {"a contrast past the byte's reach alone",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) { O.SetContrast(S.Contrast = 600); }},
      {"lightness, invert, contrast and the flip (one table)",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) {
         O.SetLightness(S.Lightness = 70);
         O.SetInverted(S.Inverted = true);
         O.SetContrast(S.Contrast = -45);
         O.SetHorizontallyFlipped(S.HorizontallyFlipped = true);
       }},
      {"full darkness and the flip",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) {
         O.SetLightness(S.Lightness = -300);
         O.SetHorizontallyFlipped(S.HorizontallyFlipped = true);
       }},
      {"grey, contrast and the flip (no table)",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) {
         O.SetGrayScale(S.GrayScale = true);
         O.SetContrast(S.Contrast = 30);
         O.SetHorizontallyFlipped(S.HorizontallyFlipped = true);
       }},
      {"every per-pixel step and the flip",
       [](TvcBitmapOptions& O, TvcEffectSettings& S) {
         O.SetGrayScale(S.GrayScale = true);
         O.SetLightness(S.Lightness = -40);
         O.SetColor(S.Color = TColor(0x204060));
         O.SetTintColor(S.TintColor = TColor(0x102030));
         O.SetSaturation(S.Saturation = 300);
         O.SetInverted(S.Inverted = true);
         O.SetContrast(S.Contrast = -20);
         O.SetHorizontallyFlipped(S.HorizontallyFlipped = true);
       }},
  };
  const struct {
    int Width, Height;
    TPixelFormat Format;
  } Pictures[] = {{333, 301, pf24bit}, {130, 90, pf32bit}, {57, 1, pf24bit}};
  // The widest path copies the rows in through the flip and the byte-wise steps where it can.
  for (const TvcVectorPath Path : {TvcVectorPath::Widest, TvcVectorPath::Wide})
    for (const TCase& Case : Cases)
      for (const auto& Shape : Pictures) {
        const TvcVectorPath Previous = vcSetVectorPath(Path);
        TScopeExit Restore([Previous] { vcSetVectorPath(Previous); });
        SCOPED_TRACE(std::string(Case.Name) + ", " + std::to_string(Shape.Width) + "x" +
                     std::to_string(Shape.Height) + (Shape.Format == pf32bit ? " at 32 bits" : "") +
                     (Path == TvcVectorPath::Widest ? "" : ", 32-byte path"));
        auto Picture = NoisePicture(Shape.Width, Shape.Height, 9);
        Picture->SetPixelFormat(Shape.Format);
        TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
        // A key colour that the picture holds: the colour step leaves it alone.
        const uint32_t Kept = BitmapColor(*Picture, 3, 0);  // 0xRRGGBB
        Imager->SetTransparentColor(TColor((Kept & 0xFF) << 16 | (Kept & 0xFF00) | (Kept >> 16 & 0xFF)));
        TvcEffectSettings Settings;
        TvcBitmapOptions* Options = Imager->BitmapOptions();
        Options->LockUpdates();
        Case.Set(*Options, Settings);
        TvcBitmapOptions Copy(nullptr);
        Copy.Assign(Options);
        TvcImager* Second = AddImager(RECT{0, 0, 100, 80});
        Second->SetTransparentColor(Imager->TransparentColor());
        Second->Picture()->Assign(Picture.get());
        Second->BitmapOptions()->Assign(&Copy);
        TvcBitmap* Work = Second->WorkBitmap();
        TvcBitmap Expected;
        Expected.SetTransparentColor(Imager->TransparentColor());
        Expected.Assign(Picture.get());
        RunEffectChain(Expected, Settings, static_cast<TvcBitmap*>(nullptr));
        ASSERT_EQ(Expected.ImageSize(), Work->ImageSize());
        for (int Y = 0; Y < Work->Height(); ++Y)
          ASSERT_EQ(std::memcmp(Work->RowStart(Y), Expected.RowStart(Y), size_t(Work->Width()) * 3), 0)
              << "row " << Y;
        EXPECT_FALSE(Work->PixelsFromSource());
      }
}

// A reader of the pipeline's rows gets every row of each run once, from the top, as the effects
// leave them: in several bands when the run works in bands (row-by-row effects, or none), at once
// after a filter; a picture of another size than the work bitmap is read after it is stretched.
TEST_F(ImagerTest, ARowsReaderReadsEachRunsRowsAsTheEffectsLeaveThem) {
  struct TReader final : TvcRowsReader {
    int Begun = 0, Ended = 0, Bands = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Rows;
    void BeginRows(int32_t AWidth, int32_t AHeight) override {
      ++Begun;
      Width = AWidth;
      Height = AHeight;
      Rows.clear();
      Bands = 0;
    }
    void ReadRows(const TvcRaster& Band) override {
      ++Bands;
      for (int Y = 0; Y < Band.Height; ++Y)
        Rows.insert(Rows.end(), Band.Row(Y), Band.Row(Y) + Band.Width * 3);
    }
    void EndRows() override { ++Ended; }
  };
  struct TCase {
    const char* Name;
    std::function<void(TvcBitmapOptions&)> Set;
    bool SameSize;
    bool InBands;
  } Cases[] = {
      {"no effect", [](TvcBitmapOptions&) {}, true, true},
      {"contrast and the flip",
       [](TvcBitmapOptions& O) {
         O.SetContrast(25);
         O.SetHorizontallyFlipped(true);
       },
       true, true},
      {"a blur", [](TvcBitmapOptions& O) { O.SetGaussianBlur(1); }, true, false},
      {"a picture stretched to the control", [](TvcBitmapOptions&) {}, false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
    if (!Case.SameSize) {
      Imager->SetPreProcess(false);
      Imager->SetDrawStyle(dsStretch);
    }
    Case.Set(*Imager->BitmapOptions());
    TReader Reader;
    Imager->BitmapOptions()->SetRowsReader(&Reader);
    auto Picture = NoisePicture(200, 400, 11);  // 600-byte rows: more than one band
    Imager->Picture()->Assign(Picture.get());
    Imager->BitmapOptions()->SetRowsReader(nullptr);
    TvcBitmap* Work = Imager->WorkBitmap();
    ASSERT_GE(Reader.Begun, 1);
    EXPECT_EQ(Reader.Ended, Reader.Begun);
    EXPECT_EQ(Reader.Width, Work->Width());
    EXPECT_EQ(Reader.Height, Work->Height());
    EXPECT_EQ(Case.InBands, Reader.Bands > 1);
    ASSERT_EQ(Reader.Rows.size(), size_t(Work->Width()) * 3 * size_t(Work->Height()));
    for (int Y = 0; Y < Work->Height(); ++Y)
      ASSERT_EQ(std::memcmp(Reader.Rows.data() + size_t(Y) * Work->Width() * 3, Work->RowStart(Y),
                            size_t(Work->Width()) * 3),
                0)
          << "row " << Y;
    // Without a reader the pipeline runs as before.
    const int Begun = Reader.Begun;
    Imager->BitmapOptions()->SetLightness(10);
    EXPECT_EQ(Reader.Begun, Begun);
  }
}

TEST_F(ImagerTest, PublishedSettingsReadAndWriteByName) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  TvcBitmapOptions* Options = Imager->BitmapOptions();
  EXPECT_EQ(GetOrdProp(Options, "Saturation"), -1);
  EXPECT_EQ(GetOrdProp(Options, "Color"), clNone);
  EXPECT_EQ(GetOrdProp(Options->Rotation(), "CenterX"), -1);
  SetOrdProp(Options->Wave(), "Ratio", 7);
  EXPECT_EQ(Options->Wave()->Ratio(), 7);
  SetOrdProp(Options->AlphaBlend(), "Transparent", 1);
  EXPECT_TRUE(Options->AlphaBlend()->Bitmap()->Transparent());
  EXPECT_EQ(GetObjectProp(Imager, "BitmapOptions"), Options);
  SetEnumProp(Imager, "DrawStyle", "dsProportionalCenter");
  EXPECT_EQ(Imager->DrawStyle(), dsProportionalCenter);
  EXPECT_TRUE(Options->TileMode() == false);
  SetEnumProp(Imager, "DrawStyle", "dsTile");
  EXPECT_TRUE(Options->TileMode());
  // No setting has a default that a form resource would leave out.
  for (const char* Name : {"Saturation", "Color", "Lightness", "GrayScale"}) {
    SCOPED_TRACE(Name);
    EXPECT_FALSE(GetPropInfo(Options, Name)->HasDefault);
  }
}

// --- copying the processed picture out ------------------------------------------------------------

TEST_F(ImagerTest, CopyOutAfterADifferentPictureHasTheNewPicturesColours) {
  TvcImager* Imager = AddImager(RECT{0, 0, 40, 30});
  Imager->SetPreProcess(false);
  Imager->SetDrawStyle(dsStretch);
  // First an 8-bit picture of the control's size: copied in as is, and out in its own format.
  auto Indexed = QuadrantPicture(40, 30);
  Indexed->SetPixelFormat(pf8bit);
  Imager->Picture()->Assign(Indexed.get());
  TBitmap First;
  First.Assign(Imager->WorkBitmap());
  EXPECT_EQ(First.PixelFormat(), pf8bit);
  // Then a true-colour picture of another size, with colours no 8-bit palette holds: the copy
  // has them all, at 24 bits.
  auto Fine = MakePatternBitmap(
      80, 60, [](int X, int Y) { return uint32_t(0x123456 + X * 0x010203 + Y * 0x020100); });
  Imager->Picture()->Assign(Fine.get());
  TBitmap Second;
  Second.Assign(Imager->WorkBitmap());
  EXPECT_EQ(Second.PixelFormat(), pf24bit);
  for (int Y = 0; Y < 30; Y += 7)
    for (int X = 0; X < 40; X += 9)
      EXPECT_EQ(BitmapColor(Second, X, Y), WorkColor(Imager->WorkBitmap(), X, Y));
  // The clipboard gets the same processed picture.
  Imager->CopyToClipboard();
  TBitmap Pasted;
  Pasted.Assign(Clipboard());
  ASSERT_EQ(Pasted.Width(), 40);
  EXPECT_EQ(BitmapColor(Pasted, 39, 29), WorkColor(Imager->WorkBitmap(), 39, 29));
}

// --- clipboard keys -------------------------------------------------------------------------------

TEST_F(ImagerTest, ClipboardKeysCopyPasteAndCut) {
  TvcImager* Imager = AddImager(RECT{0, 0, 100, 80});
  Imager->SetFocusable(true);
  ASSERT_NE(Imager->FocusWindow(), nullptr);
  Imager->BitmapOptions()->SetInverted(true);
  Imager->Picture()->Assign(QuadrantPicture(20, 10).get());
  Form->Show();
  Pump();
  Imager->FocusImage();
  Pump();
  ASSERT_TRUE(Imager->ShowingFocus());

  auto Chord = [&](int Modifier, int Key) {
    InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    InjectKey(Modifier, false);
    Pump();
  };
  // Ctrl+Insert: the processed (inverted) picture goes to the clipboard.
  Chord(VK_CONTROL, VK_INSERT);
  ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TBitmap Copied;
  Copied.Assign(Clipboard());
  EXPECT_EQ(BitmapColor(Copied, 1, 1), TopLeft ^ 0xFFFFFF);

  // Shift+Insert: a bitmap on the clipboard becomes the picture.
  Clipboard()->Assign(QuadrantPicture(8, 6).get());
  Chord(VK_SHIFT, VK_INSERT);
  EXPECT_EQ(Imager->Picture()->Width(), 8);
  EXPECT_EQ(Imager->WorkBitmap()->Width(), 8);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 7, 5), BottomRight ^ 0xFFFFFF);

  // Shift+Delete: copied, then the picture is cleared, and with it the work bitmap.
  Chord(VK_SHIFT, VK_DELETE);
  EXPECT_EQ(Imager->Picture()->Graphic(), nullptr);
  EXPECT_TRUE(Imager->WorkBitmap()->Empty());
  TBitmap Cut;
  Cut.Assign(Clipboard());
  EXPECT_EQ(Cut.Width(), 8);

  // Ctrl+V (character 22) pastes again.
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(Imager->Picture()->Width(), 8);
}

TEST_F(ImagerTest, CutKeepsAWorkBitmapOfTheControlsSize) {
  TvcImager* Imager = AddImager(RECT{0, 0, 30, 20});
  Imager->SetPreProcess(false);
  Imager->SetDrawStyle(dsStretch);
  Imager->Picture()->Assign(QuadrantPicture(10, 10).get());
  Imager->CutToClipboard();
  EXPECT_TRUE(Imager->PictureEmpty());
  EXPECT_EQ(Imager->WorkBitmap()->Width(), 30);
  // Pasting with nothing on the clipboard does nothing.
  Clipboard()->Clear();
  Imager->PasteFromClipboard();
  EXPECT_TRUE(Imager->PictureEmpty());
}

// Copying or cutting an image that holds no processed picture leaves what the clipboard held
// (a user's text or picture) in place, and a cut that copied nothing keeps the picture.
TEST_F(ImagerTest, NothingToCopyLeavesTheClipboardAndThePicture) {
  struct TCase {
    const char* Name;
    RECT Bounds;
    bool WithPicture;
    bool Cut;
  };
  const TCase Cases[] = {
      {"copy without a picture", RECT{0, 0, 30, 20}, false, false},
      {"cut without a picture", RECT{0, 0, 30, 20}, false, true},
      // Scaled before the effects in a control of no size: a picture, but no processed one.
      {"cut from a control of no size", RECT{0, 0, 0, 0}, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TvcImager* Imager = AddImager(Case.Bounds);
    if (Case.WithPicture) {
      Imager->SetPreProcess(false);
      Imager->SetDrawStyle(dsStretch);
      Imager->Picture()->Assign(QuadrantPicture(10, 10).get());
    }
    ASSERT_TRUE(Imager->WorkBitmap()->Empty());
    Clipboard()->SetAsText("kept");
    if (Case.Cut)
      Imager->CutToClipboard();
    else
      Imager->CopyToClipboard();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_EQ(Clipboard()->AsText(), "kept");
    EXPECT_EQ(Imager->PictureEmpty(), !Case.WithPicture);
    Imager->Free();
  }
}

// A key handler may free the image (a viewer that drops a picture on any key): the clipboard
// chord that brought the key then does nothing to the image that is gone.
TEST_F(ImagerTest, AnImageFreedByItsKeyHandlerTakesNoClipboardKey) {
  auto Chord = [&](int Modifier, int Key) {
    InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    InjectKey(Modifier, false);
    Pump();
  };
  for (const bool ByKeyPress : {false, true}) {
    SCOPED_TRACE(ByKeyPress ? "key press (Ctrl+V)" : "key down (Shift+Insert)");
    TvcImager* Imager = AddImager(RECT{0, 0, 40, 30});
    Imager->SetFocusable(true);
    Imager->Picture()->Assign(QuadrantPicture(8, 6).get());
    Clipboard()->Assign(QuadrantPicture(4, 4).get());
    bool Freed = false;
    if (ByKeyPress)
      Imager->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t&) {
        Freed = true;
        Imager->Free();
      });
    else
      Imager->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) {
        if (Key != VK_INSERT) return;
        Freed = true;
        Imager->Free();
      });
    Form->Show();
    Pump();
    Imager->FocusImage();
    Pump();
    if (ByKeyPress)
      Chord(VK_CONTROL, 'V');
    else
      Chord(VK_SHIFT, VK_INSERT);
    EXPECT_TRUE(Freed);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  }
  // So may its enter and exit handlers.
  for (const bool OnEnter : {true, false}) {
    SCOPED_TRACE(OnEnter ? "enter" : "exit");
    TvcImager* Imager = AddImager(RECT{0, 0, 40, 30});
    Imager->SetFocusable(true);
    bool Freed = false;
    (OnEnter ? Imager->OnEnter : Imager->OnExit) = TNotifyEvent([&](TObject*) {
      Freed = true;
      Imager->Free();
    });
    auto* Other = new TvcImager(Form);
    Other->SetParent(Form);
    Other->SetFocusable(true);
    Form->Show();
    Pump();
    Imager->FocusImage();
    Pump();
    if (!OnEnter) {
      Other->FocusImage();
      Pump();
    }
    EXPECT_TRUE(Freed);
    Other->Free();
  }
}

TEST_F(ImagerTest, FocusWindowExistsWhileFocusableOrTabStop) {
  TvcImager* Imager = AddImager(RECT{0, 0, 30, 20});
  EXPECT_EQ(Imager->FocusWindow(), nullptr);
  Imager->SetTabStop(true);
  ASSERT_NE(Imager->FocusWindow(), nullptr);
  EXPECT_TRUE(Imager->FocusWindow()->TabStop());
  EXPECT_EQ(Imager->FocusWindow()->Parent(), Form);
  EXPECT_EQ(Imager->FocusWindow()->Width(), 0);
  // A tab order change frees it unless the control is focusable.
  Imager->SetTabOrder(3);
  EXPECT_EQ(Imager->FocusWindow(), nullptr);
  Imager->SetFocusable(true);
  Imager->SetTabOrder(0);
  ASSERT_NE(Imager->FocusWindow(), nullptr);
  Imager->SetFocusable(false);
  Imager->SetTabStop(false);
  EXPECT_EQ(Imager->FocusWindow(), nullptr);
  // A focus window left when the control goes is freed with it.
  Imager->SetFocusable(true);
  Imager->Free();
}

// --- events, size and loading ---------------------------------------------------------------------

TEST_F(ImagerTest, AutoSizeFollowsThePictureUnlessAligned) {
  TvcImager* Imager = AddImager(RECT{5, 6, 100, 80});
  Imager->Picture()->Assign(QuadrantPicture(30, 20).get());
  Imager->SetAutoSize(true);
  EXPECT_EQ(Imager->BoundsRect(), (RECT{5, 6, 35, 26}));
  Imager->Picture()->Assign(QuadrantPicture(12, 14).get());
  EXPECT_EQ(Imager->BoundsRect(), (RECT{5, 6, 17, 20}));

  // Scaled before the effects, the work bitmap has the control's size: the size the control
  // takes from the picture, not the one it had, or a corner of a magnified picture shows.
  TvcImager* Scaled = AddImager(RECT{40, 0, 140, 80});
  Scaled->SetPreProcess(false);
  Scaled->SetDrawStyle(dsStretch);
  Scaled->SetAutoSize(true);
  Scaled->Picture()->Assign(QuadrantPicture(30, 20).get());
  EXPECT_EQ(Scaled->BoundsRect(), (RECT{40, 0, 70, 20}));
  EXPECT_EQ(Scaled->WorkBitmap()->Width(), 30);
  EXPECT_EQ(Scaled->WorkBitmap()->Height(), 20);
  Form->Show();
  Pump();
  EXPECT_EQ(ScreenColor(Form, 40 + 28, 1), TopRight);
  EXPECT_EQ(ScreenColor(Form, 40 + 28, 18), BottomRight);
  // Held narrower than the picture by its constraints, it sizes once and stops.
  Scaled->Constraints()->SetMaxWidth(25);
  Scaled->Picture()->Assign(QuadrantPicture(40, 16).get());
  EXPECT_EQ(Scaled->BoundsRect(), (RECT{40, 0, 65, 16}));
  EXPECT_EQ(Scaled->WorkBitmap()->Width(), 25);
  EXPECT_EQ(Scaled->WorkBitmap()->Height(), 16);
  Scaled->Free();

  TvcImager* Client = AddImager(RECT{0, 0, 50, 50});
  Client->SetAlign(alClient);
  Client->SetAutoSize(true);
  Client->Picture()->Assign(QuadrantPicture(12, 14).get());
  EXPECT_EQ(Client->Width(), Form->ClientWidth());
  EXPECT_EQ(Client->Height(), Form->ClientHeight());
}

TEST_F(ImagerTest, RespectPaletteIsOffInTheWorkBitmapWhileAColourEffectIsOn) {
  TvcImager* Imager = AddImager(RECT{0, 0, 30, 20});
  EXPECT_TRUE(Imager->WorkBitmap()->RespectPalette());
  Imager->BitmapOptions()->SetColor(clRed);
  Imager->SetRespectPalette(true);
  EXPECT_TRUE(Imager->RespectPalette());
  EXPECT_FALSE(Imager->WorkBitmap()->RespectPalette());
  Imager->BitmapOptions()->SetColor(clNone);
  Imager->SetRespectPalette(true);
  EXPECT_TRUE(Imager->WorkBitmap()->RespectPalette());
}

TEST_F(ImagerTest, WhileLoadingNothingIsProcessedUntilTheFirstPaint) {
  TvcImager* Imager = AddImager(RECT{0, 0, 60, 40});
  Imager->SetComponentState(Imager->ComponentState() + csLoading);
  Imager->Picture()->Assign(QuadrantPicture(20, 10).get());
  Imager->BitmapOptions()->SetInverted(true);
  EXPECT_TRUE(Imager->WorkBitmap()->Empty());
  Imager->Loaded();
  EXPECT_TRUE(Imager->WorkBitmap()->Empty());
  Form->Show();
  Pump();
  ASSERT_EQ(Imager->WorkBitmap()->Width(), 20);
  EXPECT_EQ(WorkColor(Imager->WorkBitmap(), 0, 0), TopLeft ^ 0xFFFFFF);
  EXPECT_EQ(ScreenColor(Form, 1, 1), TopLeft ^ 0xFFFFFF);
}

// Form resources carry every setting (none is left out as a default) and the picture; a form
// read back processes its picture at the first paint.
TEST_F(ImagerTest, FormResourceRoundTripKeepsSettingsAndPicture) {
  TvcImager* Imager = AddImager(RECT{4, 4, 64, 44});
  Imager->SetName("ImageMain");
  Imager->SetDrawStyle(dsProportional);
  Imager->SetPreProcess(false);
  Imager->SetSmoothStretching(true);
  Imager->Picture()->Assign(QuadrantPicture(30, 20).get());
  Imager->BitmapOptions()->SetInverted(true);
  Imager->BitmapOptions()->Wave()->SetXDiv(9);
  Imager->BitmapOptions()->AlphaBlend()->SetTransparent(true);
  Imager->SetTabStop(true);
  const std::string Text = WriteComponentText(Form);
  // The focus window is the control's own business, made again when the form is read.
  EXPECT_EQ(Text.find("TvcImagerWinControl"), std::string::npos);
  SCOPED_TRACE(Text);
  EXPECT_NE(Text.find("BitmapOptions.Saturation = -1"), std::string::npos);
  EXPECT_NE(Text.find("BitmapOptions.Rotation.CenterX = -1"), std::string::npos);

  TForm* Copy = new TForm(nullptr, 0);
  ReadComponentText(Copy, Text);
  auto* Read = dynamic_cast<TvcImager*>(Copy->FindComponent("ImageMain"));
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Read->DrawStyle(), dsProportional);
  EXPECT_FALSE(Read->PreProcess());
  EXPECT_TRUE(Read->SmoothStretching());
  EXPECT_TRUE(Read->BitmapOptions()->Inverted());
  EXPECT_EQ(Read->BitmapOptions()->Wave()->XDiv(), 9);
  EXPECT_TRUE(Read->BitmapOptions()->AlphaBlend()->Transparent());
  ASSERT_NE(Read->FocusWindow(), nullptr);
  EXPECT_EQ(Read->FocusWindow()->Parent(), Copy);
  EXPECT_EQ(Read->Picture()->Width(), 30);
  EXPECT_TRUE(Read->WorkBitmap()->Empty());
  Copy->Show();
  Pump();
  ASSERT_EQ(Read->WorkBitmap()->Width(), 60);
  EXPECT_EQ(WorkColor(Read->WorkBitmap(), 0, 0), TopLeft ^ 0xFFFFFF);
  Copy->Free();
}

TEST_F(ImagerTest, EnterAndExitFireWithTheControlAndSwallowHandlerErrors) {
  TvcImager* Imager = AddImager(RECT{0, 0, 30, 20});
  std::vector<std::string> Events;
  Imager->OnEnter = TNotifyEvent([&](TObject* Sender) {
    EXPECT_EQ(Sender, Imager);
    Events.push_back("enter");
    throw Exception("handler failed");
  });
  Imager->OnExit = TNotifyEvent([&](TObject*) { Events.push_back("exit"); });
  Imager->ImageEnter();
  Imager->ImageExit();
  EXPECT_EQ(Events, (std::vector<std::string>{"enter", "exit"}));
  EXPECT_FALSE(Imager->ShowingFocus());
}

// A target bitmap whose grey step raises while Fail is set.
struct TRefusingBitmap : TvcBitmap {
  bool Fail = false;
  void ApplyGrayScale() override {
    if (Fail) throw Exception("grey refused");
    TvcBitmap::ApplyGrayScale();
  }
};

// A pipeline run that raises must leave the options as they were before it: not running (an
// owner would ignore every later picture change), the blend's re-entry flag down (a later change
// of the blend bitmap would run nothing) and no update lock left behind.
TEST(BitmapOptionsTest, ARunThatRaisesLeavesTheOptionsReadyForTheNextRun) {
  struct TCase {
    const char* Name;
    std::function<void(TvcBitmapOptions&)> Run;
  };
  const TCase Cases[] = {
      {"pipeline", [](TvcBitmapOptions& Options) { Options.ApplyEffects(); }},
      {"blend bitmap changed", [](TvcBitmapOptions& Options) { Options.AlphaBlend()->BitmapChanged(); }},
      {"copy of other options",
       [](TvcBitmapOptions& Options) {
         TvcBitmapOptions Other;
         Other.SetGrayScale(true);
         Other.SetInverted(true);
         Options.Assign(&Other);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPicture Picture;
    Picture.Assign(QuadrantPicture(4, 4).get());
    TRefusingBitmap Target;
    Target.CreateDib(4, 4);
    TvcBitmapOptions Options;
    Options.SetSourcePicture(&Picture);
    Options.SetTargetBitmap(&Target);
    Options.SetGrayScale(true);
    int Runs = 0;
    Options.OnChange = TNotifyEvent([&](TObject*) { ++Runs; });

    Target.Fail = true;
    EXPECT_THROW(Case.Run(Options), Exception);
    EXPECT_FALSE(Options.Running());
    EXPECT_EQ(Options.LockCount(), 0);
    EXPECT_EQ(Runs, 0);

    Target.Fail = false;
    Case.Run(Options);
    EXPECT_EQ(Runs, 1);
    const uint32_t Color = WorkColor(&Target, 0, 0);
    EXPECT_TRUE(Color != TopLeft && (Color & 0xFF) == (Color >> 8 & 0xFF) && (Color & 0xFF) == Color >> 16)
        << std::hex << Color;
  }
}

}  // namespace
