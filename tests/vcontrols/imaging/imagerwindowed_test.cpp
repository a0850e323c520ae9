// The windowed twin of the image control: its own window shows the processed picture and every
// change of it, it keeps its work bitmap when the picture goes, and a transparent one lets its
// parent paint beneath it.

#include <gtest/gtest.h>

#include "platform/user/user.h"
#include "tests/vcontrols/imaging/imager_support.h"
#include "vcontrols/imaging/vcdbimager.h"

namespace {

class WindowedImagerTest : public TImagerTest {
 protected:
  TvcDBCustomImager* AddImager(RECT Bounds) {
    auto* Imager = new TvcDBCustomImager(Form);
    Imager->SetParent(Form);
    Imager->SetBoundsRect(Bounds);
    return Imager;
  }
};

std::unique_ptr<TBitmap> TwoColours(int Width, int Height) {
  return MakePatternBitmap(Width, Height, [=](int X, int) { return X < Width / 2 ? 0xC00000u : 0x0000C0u; });
}

TEST_F(WindowedImagerTest, ItsWindowShowsEveryChangeOfTheProcessedPicture) {
  TvcDBCustomImager* Imager = AddImager(RECT{10, 10, 50, 30});
  EXPECT_FALSE(Imager->ParentColor());
  EXPECT_EQ(Imager->Color(), clWindow);
  Imager->SetDrawStyle(dsStretch);
  Imager->Picture()->Assign(TwoColours(8, 4).get());
  Form->Show();
  Pump();
  EXPECT_EQ(ScreenColor(Form, 12, 12), 0xC00000u);
  EXPECT_EQ(ScreenColor(Form, 48, 28), 0x0000C0u);
  // A setting change repaints the window, not only the parent beneath it.
  Imager->BitmapOptions()->SetInverted(true);
  Pump();
  EXPECT_EQ(ScreenColor(Form, 12, 12), 0x3FFFFFu);
  // So does a new picture.
  Imager->Picture()->Assign(MakePatternBitmap(8, 4, [](int, int) { return 0x00FF00u; }).get());
  Pump();
  EXPECT_EQ(ScreenColor(Form, 30, 20), 0xFF00FFu);
  SaveFormPng(Form, "imager_windowed", 4);
}

TEST_F(WindowedImagerTest, KeepsItsWorkBitmapWhenThePictureGoesAndSurvivesAnEmptySize) {
  TvcDBCustomImager* Imager = AddImager(RECT{0, 0, 40, 30});
  Imager->Picture()->Assign(TwoColours(8, 4).get());
  ASSERT_EQ(Imager->WorkBitmap()->Width(), 8);
  Imager->Picture()->SetGraphic(nullptr);
  EXPECT_EQ(Imager->WorkBitmap()->Width(), 8);
  // Effects after scaling in a control of no size: the work bitmap stays empty, and asking for
  // the effects does not come back forever.
  TvcDBCustomImager* Flat = AddImager(RECT{0, 0, 0, 0});
  Flat->SetPreProcess(false);
  Flat->SetDrawStyle(dsStretch);
  Flat->Picture()->Assign(TwoColours(8, 4).get());
  Flat->RefreshEffects();
  EXPECT_TRUE(Flat->WorkBitmap()->Empty());
}

TEST_F(WindowedImagerTest, TransparentImageLetsTheParentPaintBeneath) {
  Form->Show();
  Pump();
  TvcDBCustomImager* Imager = AddImager(RECT{0, 0, 40, 30});
  const auto ClipsChildren = [&] {
    return (DWORD(GetWindowLong(Form->Handle(), GWL_STYLE)) & WS_CLIPCHILDREN) != 0;
  };
  Imager->HandleNeeded();
  Imager->SetTransparent(true);
  EXPECT_EQ(SendMessageA(Imager->Handle(), WM_ERASEBKGND, 0, 0), 1);
  // The parent stops clipping its children when the image's window is made.
  SetWindowLong(Form->Handle(), GWL_STYLE,
                LONG(DWORD(GetWindowLong(Form->Handle(), GWL_STYLE)) | WS_CLIPCHILDREN));
  ASSERT_TRUE(ClipsChildren());
  Imager->RecreateWnd();
  Imager->HandleNeeded();
  EXPECT_FALSE(ClipsChildren());
}

}  // namespace
