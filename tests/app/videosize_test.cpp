// The live picture at the camera's size: the video block takes the video size, so the composed
// picture, and with it every saved picture, has the camera's size and carries both stamps where
// the placement rescale put them, at start-up, after a change of size, and when the camera
// delivers another size than asked.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/capture/syntheticcamera.h"
#include "platform/forms/graphics/bitmap.h"
#include "tests/app/livepicture.h"

namespace {

// The manual clock's morning, as the default format writes it.
constexpr const char* Morning = "01/05 09:00:00 am";

class VideoSize : public TLivePictureTest {
 protected:
  // The composed picture is the raw frame with both default stamps, their placements (30, 5) and
  // (190, 5) at 320 x 240 scaled to the frame's size.
  void ExpectStampedAt(int Width, int Height) {
    ASSERT_EQ(FormGhost->VideoWidth(), Width);
    ASSERT_EQ(FormGhost->VideoHeight(), Height);
    EXPECT_EQ(FormGhost->vcPanel1->Width(), Width);
    EXPECT_EQ(FormGhost->vcPanel1->Height(), Height);
    EXPECT_EQ(FormGhost->ImageMain->Width(), Width);
    EXPECT_EQ(FormGhost->ImageMain->Height(), Height);
    TBitmap& Frame = FormGhost->Capture().Frames().Bitmap();
    ASSERT_EQ(Frame.Width(), Width);
    const int Top = 5 * Height / 240;
    const auto Expected = WithStamps(&Frame, {{30 * Width / 320, Top, "Korvane Software", clAqua},
                                              {190 * Width / 320, Top, Morning, clAqua}});
    EXPECT_TRUE(SamePixels(Expected.get(), Composed()));
  }
};

TEST_F(VideoSize, TheLivePictureHasTheCameraSizeWithItsStamps) {
  struct TCase {
    const char* Name;
    const char* Chosen;             // the "Video Window Size" row
    int ForcedWidth, ForcedHeight;  // what the camera delivers whatever it is asked (0: as asked)
    int Width, Height;
  } Cases[] = {
      {"the size the form gives", "320 x 240", 0, 0, 320, 240},
      {"640 x 480 chosen", "640 x 480", 0, 0, 640, 480},
      {"a camera that delivers 1280 x 720 only", "320 x 240", 1280, 720, 1280, 720},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SyntheticCameraSettings().ForcedWidth = Case.ForcedWidth;
    SyntheticCameraSettings().ForcedHeight = Case.ForcedHeight;
    StartWith(std::string("[Options]\nVideo Window Size=") + Case.Chosen + "\n");
    ASSERT_TRUE(FormGhost->Capture().Connected());
    Tick();
    ExpectStampedAt(Case.Width, Case.Height);
    // A video wider than its area starts at the area's left edge, right under the tool bar.
    if (Case.Width > FormGhost->vcPanelVideo->Width()) {
      EXPECT_EQ(FormGhost->vcPanelContain->Left(), 0);
      EXPECT_EQ(FormGhost->vcPanelContain->Top(), FormGhost->ActionToolBar2->Height());
    }
    Stop();
  }
}

// Stepping the size while the camera runs: every size is shown whole, with both stamps, from the
// first frame after the change on.
TEST_F(VideoSize, EverySizeOfTheStepKeepsBothStamps) {
  struct TStep {
    int Width, Height;
  } const Steps[] = {{352, 288}, {640, 480}, {160, 120}, {176, 144}, {320, 240}};
  StartWith();
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(std::to_string(Step.Width) + " x " + std::to_string(Step.Height));
    DataModule1->ActionVideoWindowSize->Execute();
    Tick();
    ExpectStampedAt(Step.Width, Step.Height);
  }
}

// Without a camera the size action still lays the video out at the size it stepped to: the still
// picture is composed at that size, with the stamps the rescale placed for it.
TEST_F(VideoSize, TheSizeStepWithoutACameraLaysTheVideoOut) {
  StartWith("[Options]\nSelect driver=no driver\n");
  ASSERT_FALSE(FormGhost->Capture().Connected());
  for (const auto& [Width, Height] : {std::pair{352, 288}, std::pair{640, 480}}) {
    SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
    DataModule1->ActionVideoWindowSize->Execute();
    Tick();
    EXPECT_EQ(FormGhost->VideoWidth(), Width);
    EXPECT_EQ(FormGhost->vcPanel1->Width(), Width);
    EXPECT_EQ(FormGhost->vcPanel1->Height(), Height);
    ASSERT_NE(Composed(), nullptr);
    EXPECT_EQ(Composed()->Width(), Width);
  }
}

// A size chosen in the row while the camera runs is asked of the camera at once, as the size
// action's is: the picture is not the old frame stretched to the new size with the stamps placed
// for the new one (the time stamp then lay past the frame's right edge). A camera that keeps a
// size of its own has the row, the video and the stamps follow it.
TEST_F(VideoSize, ASizeChosenInTheRowReachesTheCamera) {
  struct TCase {
    const char* Name;
    const char* Chosen;
    int ForcedWidth, ForcedHeight;
    int Width, Height;
  } Cases[] = {
      {"640 x 480", "640 x 480", 0, 0, 640, 480},
      {"160 x 120", "160 x 120", 0, 0, 160, 120},
      {"a camera that delivers 1280 x 720 only", "640 x 480", 1280, 720, 1280, 720},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SyntheticCameraSettings().ForcedWidth = Case.ForcedWidth;
    SyntheticCameraSettings().ForcedHeight = Case.ForcedHeight;
    StartWith();
    Tick();
    Option("Video Window Size")->SetEditText(Case.Chosen);
    FormGhost->InspectorOptionsItems0Items5ItemChanged(nullptr, nullptr, Case.Chosen);
    Tick();
    ExpectStampedAt(Case.Width, Case.Height);
    EXPECT_EQ(Option("Video Window Size")->EditText(),
              std::to_string(Case.Width) + " x " + std::to_string(Case.Height));
    Stop();
  }
}

// A picture saved at 640 x 480 is the composed picture: the camera's size, both stamps at full
// size.
TEST_F(VideoSize, ASavedPictureHasTheCameraSizeAndTheStamps) {
  StartWith("[Options]\nVideo Window Size=640 x 480\nJPEG=BMP\nPicture FileName=kv.bmp\n");
  Tick();
  FormGhost->CaptureImageNow();
  Advance(20, 1);
  TBitmap Saved;
  Saved.LoadFromFile(Path("My Pictures/kv0001.bmp"));
  ASSERT_EQ(Saved.Width(), 640);
  ASSERT_EQ(Saved.Height(), 480);
  const auto Expected = WithStamps(&FormGhost->Capture().Frames().Bitmap(),
                                   {{60, 10, "Korvane Software", clAqua}, {380, 10, Morning, clAqua}});
  EXPECT_TRUE(SamePixels(Expected.get(), &Saved));
}

}  // namespace
