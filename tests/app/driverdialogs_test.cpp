// The capture driver's dialogs as the program runs them with the test-pattern camera: the preview
// paused around each, the stream behind the source dialog, a setting and a format changed and
// the next frame showing it, the device's refusals shown in the dialog, a device that goes away
// while its dialog is open, the movie quality, and the "Video Options" action repeating the last
// dialog.

#include "app/driverdialogs/driverdialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

#include "app/driverdialogs/videoformatdialog.h"
#include "app/driverdialogs/videosourcedialog.h"
#include "app/webcam/motionresponse.h"
#include "platform/capture/capture.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/rtl/stringlist.h"
#include "tests/app/livepicture.h"

namespace {

class DriverDialogs : public TLivePictureTest {
 protected:
  void SetUp() override {
    TLivePictureTest::SetUp();
    InstallDrivers({{TDriverKind::Synthetic, "Synthetic Camera"}});
  }
  void TearDown() override {
    TDriverDialogForm::SetScript(nullptr);
    TLivePictureTest::TearDown();
  }
  // Every dialog that opens is worked by Script (and closed by it).
  void Script(std::function<void(TDriverDialogForm&)> Work) {
    TDriverDialogForm::SetScript([this, Work](TDriverDialogForm& Dialog) {
      ++Opened;
      Work(Dialog);
    });
  }
  template <typename T>
  static T* PartOf(TDriverDialogForm& Dialog, const std::string& Name) {
    T* Found = dynamic_cast<T*>(Dialog.Part(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }
  static void Close(TDriverDialogForm& Dialog, bool Ok) {
    PartOf<TButton>(Dialog, Ok ? "OkButton" : "CancelButton")->Click();
  }
  // The mean byte of the composed picture.
  double Brightness() const {
    TBitmap* Picture = Composed();
    double Sum = 0;
    for (int Y = 0; Y < Picture->Height(); ++Y)
      for (int X = 0; X < Picture->Width(); ++X) {
        const uint32_t Value = Pixel(Picture, X, Y);
        Sum += (Value & 0xFF) + (Value >> 8 & 0xFF) + (Value >> 16 & 0xFF);
      }
    return Sum / (3.0 * Picture->Width() * Picture->Height());
  }
  // Runs the clock on until the capture thread has handed a frame over and it was composed.
  void WaitForStreamedFrame() {
    const int Before = Compositions;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Compositions == Before && std::chrono::steady_clock::now() < Deadline) {
      Pump();
      FClock->Advance(10);
      std::this_thread::yield();
    }
    EXPECT_GT(Compositions, Before) << "a streamed frame";
  }
  static std::string Caption(TDriverDialogForm& Dialog, const char* Name) {
    return Dialog.Part(Name)->Caption();
  }

  int Opened = 0;
};

TEST_F(DriverDialogs, TheSourceDialogChangesASettingLiveWithTheStreamBehindIt) {
  StartWith();
  Tick();
  const double Before = Brightness();
  bool StreamedMeanwhile = false;
  double Live = 0;
  Script([&](TDriverDialogForm& Dialog) {
    EXPECT_EQ(Dialog.Caption(), "Video Source");
    EXPECT_TRUE(FormGhost->Capture().PreviewPaused());
    EXPECT_FALSE(DataModule1->TimerPreview->Enabled());
    PartOf<TTrackBar>(Dialog, "Control" + std::to_string(SyntheticBrightness))->SetPosition(60);
    EXPECT_EQ(Caption(Dialog, ("Value" + std::to_string(SyntheticBrightness)).c_str()), "60");
    // The program's timers go on while the dialog is open: the stream starts after half a second.
    Advance(600);
    StreamedMeanwhile = FormGhost->Capture().Streaming();
    WaitForStreamedFrame();
    Live = Brightness();
    Close(Dialog, true);
  });
  DataModule1->ActionSourceSetup->Execute();
  EXPECT_EQ(Opened, 1);
  EXPECT_TRUE(StreamedMeanwhile);
  EXPECT_GT(Live, Before + 20) << "the stream showed the setting while the dialog was open";
  // Afterwards: the stream is over, the preview runs again, "Video Options" repeats this dialog.
  EXPECT_FALSE(FormGhost->Capture().Streaming());
  EXPECT_FALSE(FormGhost->Capture().PreviewPaused());
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());
  EXPECT_EQ(DataModule1->ActionVideoOptions->Tag(), 1);
  Tick();
  EXPECT_GT(Brightness(), Before + 20) << "the next frame shows it";
}

// The program may end its camera connection while a camera dialog is open (the tray menu's
// Exit is handled inside the dialog's loop): the dialog's own checks on the device must not
// reach a camera that is gone.
TEST_F(DriverDialogs, AConnectionEndedWhileADialogIsOpenLeavesItsDeviceToTheDialog) {
  StartWith();
  Script([&](TDriverDialogForm& Dialog) {
    FormGhost->DisconnectCaptureDriver();
    Advance(TDriverDialogForm::PresenceInterval + 100);
    Close(Dialog, false);
  });
  DataModule1->ActionSourceSetup->Execute();
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(FormGhost->Capture().Connected());
}

// A motion response due while the source dialog streams behind itself (the user's change of a
// setting is itself motion) waits for the dialog: a movie started inside the dialog's loop would
// wait for that stream, which ends only after the dialog, and the program would hang.
TEST_F(DriverDialogs, AMotionResponseDueWhileTheSourceDialogIsOpenComesAfterIt) {
  StartWith(
      "[Options]\nEnable motion detection=True\nMotion detection Capture video=True\n"
      "Motion detection Capture video (sec)=1\n");
  Script([&](TDriverDialogForm& Dialog) {
    Advance(600);
    EXPECT_TRUE(FormGhost->Capture().Streaming());
    FormGhost->MotionResponse().TimerTick();
    EXPECT_FALSE(FormGhost->MotionResponse().Busy());
    EXPECT_FALSE(DataModule1->TimerMotion->Enabled());
    Close(Dialog, true);
  });
  DataModule1->ActionSourceSetup->Execute();
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(FormGhost->Capture().Streaming());
  EXPECT_TRUE(DataModule1->TimerMotion->Enabled()) << "the response put off comes after the dialog";
}

TEST_F(DriverDialogs, ASourceDialogClosedWithinHalfASecondStartsNoStream) {
  StartWith();
  Script([](TDriverDialogForm& Dialog) { Close(Dialog, false); });
  DataModule1->ActionSourceSetup->Execute();
  EXPECT_FALSE(DataModule1->TimerDelayPreview->Enabled());
  Advance(1000);
  EXPECT_FALSE(FormGhost->Capture().Streaming());
}

TEST_F(DriverDialogs, RefusedAndVanishedSettingsShowTheDevicesAnswer) {
  SyntheticCameraSettings().RefusedControls = {SyntheticContrast};
  SyntheticCameraSettings().VanishingControls = {SyntheticMirror};
  StartWith();
  Tick();
  const double Before = Brightness();
  Script([&](TDriverDialogForm& Dialog) {
    auto* Contrast = PartOf<TTrackBar>(Dialog, "Control" + std::to_string(SyntheticContrast));
    Contrast->SetPosition(30);
    EXPECT_EQ(Caption(Dialog, "AnswerText"), "Contrast: Permission denied");
    EXPECT_EQ(Contrast->Position(), 100) << "back to what the device holds";
    auto* Mirror = PartOf<TCheckBox>(Dialog, "Control" + std::to_string(SyntheticMirror));
    Mirror->SetChecked(true);
    EXPECT_EQ(Caption(Dialog, "AnswerText"), "Mirror: the device no longer offers this setting");
    EXPECT_FALSE(Mirror->Enabled());
    // The other settings go on working.
    PartOf<TComboBox>(Dialog, "Control" + std::to_string(SyntheticPattern))->SetItemIndex(1);
    auto* Brightness = PartOf<TTrackBar>(Dialog, "Control" + std::to_string(SyntheticBrightness));
    Brightness->SetPosition(50);
    EXPECT_EQ(Caption(Dialog, "AnswerText"), "");
    EXPECT_EQ(Contrast->Position(), 100);
    Close(Dialog, true);
  });
  DataModule1->ActionSourceSetup->Execute();
  Tick();
  EXPECT_GT(Brightness(), Before + 20);
  EXPECT_FALSE(Exists("korcam.log"));
}

TEST_F(DriverDialogs, CancelPutsBackWhatTheDialogChanged) {
  StartWith();
  Tick();
  const double Before = Brightness();
  Script([](TDriverDialogForm& Dialog) {
    PartOf<TTrackBar>(Dialog, "Control" + std::to_string(SyntheticBrightness))->SetPosition(80);
    PartOf<TTrackBar>(Dialog, "Control" + std::to_string(SyntheticBrightness))->SetPosition(-40);
    Close(Dialog, false);
  });
  DataModule1->ActionSourceSetup->Execute();
  Tick();
  EXPECT_DOUBLE_EQ(Brightness(), Before);
  // Opened again, the dialog shows the device's value.
  Script([](TDriverDialogForm& Dialog) {
    EXPECT_EQ(PartOf<TTrackBar>(Dialog, "Control" + std::to_string(SyntheticBrightness))->Position(), 0);
    Close(Dialog, true);
  });
  DataModule1->ActionSourceSetup->Execute();
}

TEST_F(DriverDialogs, ADeviceThatGoesAwayClosesItsDialog) {
  StartWith();
  Script([&](TDriverDialogForm&) {
    SetSyntheticCameraUnplugged(true);
    Advance(TDriverDialogForm::PresenceInterval + 100);
  });
  DataModule1->ActionSourceSetup->Execute();
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(FormGhost->Capture().Connected());
  EXPECT_FALSE(FormGhost->Capture().PreviewPaused());
  EXPECT_FALSE(DataModule1->TimerPreview->Enabled());
  EXPECT_NE(ReadText("korcam.log").find(TDriverDialogs::DeviceGoneMessage), std::string::npos);
  EXPECT_FALSE(DataModule1->ActionVideoOptions->Enabled());
  // The still picture is what the window shows now.
  EXPECT_TRUE(FormGhost->ImageMain->Visible());
}

TEST_F(DriverDialogs, TheFormatDialogChangesTheFormatAndTheSize) {
  SyntheticCameraSettings().RefusedCodes = {FOURCC_UYVY};
  StartWith();
  Script([](TDriverDialogForm& Dialog) {
    EXPECT_EQ(Dialog.Caption(), "Video Format");
    auto* Formats = PartOf<TComboBox>(Dialog, "FormatList");
    auto* Sizes = PartOf<TComboBox>(Dialog, "SizeList");
    EXPECT_EQ(Formats->Text(), "RGB 24-bit");
    EXPECT_EQ(Sizes->Text(), "320 x 240");
    // A format the device will not take: said so, and the dialog stays open.
    Formats->SetItemIndex(Formats->Items()->IndexOf("UYVY"));
    Formats->OnChange(Formats);
    PartOf<TButton>(Dialog, "OkButton")->Click();
    EXPECT_EQ(Dialog.ModalResult(), mrNone);
    EXPECT_EQ(Caption(Dialog, "AnswerText").rfind("The device would not take UYVY at 320 x 240", 0), 0u);
    EXPECT_EQ(Formats->Text(), "RGB 24-bit") << "back to what it delivers";
    Formats->SetItemIndex(Formats->Items()->IndexOf("YUY2"));
    Formats->OnChange(Formats);
    Sizes->SetItemIndex(Sizes->Items()->IndexOf("640 x 480"));
    Close(Dialog, true);
  });
  DataModule1->ActionFormatSetup->Execute();
  EXPECT_EQ(DataModule1->ActionVideoOptions->Tag(), 0);
  EXPECT_EQ(FormGhost->VideoWidth(), 640);
  EXPECT_EQ(FormGhost->VideoHeight(), 480);
  EXPECT_EQ(Option("Video Window Size")->EditText(), "640 x 480");
  BITMAPINFOHEADER Captured{};
  ASSERT_GE(FormGhost->Capture().Frames().CaptureFormat().size(), sizeof Captured);
  std::memcpy(&Captured, FormGhost->Capture().Frames().CaptureFormat().data(), sizeof Captured);
  EXPECT_EQ(Captured.biCompression, DWORD(FOURCC_YUY2));
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());
  Tick();
  EXPECT_EQ(FormGhost->Capture().Frames().Bitmap().Width(), 640) << "the next frame comes in the new format";
}

// A movie records on the capture thread while the user opens the format dialog: the movie ends
// (and is kept) before the dialog opens, since a format changed under it would give the camera's
// next frames a layout the movie was not begun with, while that thread is still taking them.
TEST_F(DriverDialogs, TheFormatDialogEndsARecordingMovieBeforeItOpens) {
  StartWith();
  const std::string Movie = Path("movie.avi");
  ASSERT_TRUE(FormGhost->Capture().SendCaptureMessage(WM_CAP_FILE_SET_CAPTURE_FILEA, 0,
                                                      reinterpret_cast<LPARAM>(Movie.c_str())));
  FormGhost->Capture().SetupSequenceCapture(true);
  ASSERT_TRUE(FormGhost->Capture().Streaming());
  bool StreamUnderTheDialog = true;
  Script([&](TDriverDialogForm& Dialog) {
    StreamUnderTheDialog = FormGhost->Capture().Streaming();
    auto* Formats = PartOf<TComboBox>(Dialog, "FormatList");
    Formats->SetItemIndex(Formats->Items()->IndexOf("YUY2"));
    Formats->OnChange(Formats);
    auto* Sizes = PartOf<TComboBox>(Dialog, "SizeList");
    Sizes->SetItemIndex(Sizes->Items()->IndexOf("640 x 480"));
    Close(Dialog, true);
  });
  DataModule1->ActionFormatSetup->Execute();
  EXPECT_EQ(Opened, 1);
  EXPECT_FALSE(StreamUnderTheDialog);
  EXPECT_FALSE(FormGhost->Capture().Streaming());
  EXPECT_TRUE(Exists("movie.avi")) << "the movie is kept";
  EXPECT_EQ(FormGhost->VideoWidth(), 640);
  Tick();
  EXPECT_EQ(FormGhost->Capture().Frames().Bitmap().Width(), 640);
}

// Another format's sizes, in the device's own order: the size the user had, else the largest not
// larger, else the smallest; never simply the list's last.
TEST(VideoFormatDialog, AnotherFormatKeepsTheSizeOrTheLargestNotLarger) {
  const std::vector<std::pair<int32_t, int32_t>> Sizes = {
      {640, 480}, {1920, 1080}, {320, 240}, {800, 600}, {1280, 720}};
  const struct {
    std::pair<int32_t, int32_t> Before;
    int Chosen;
  } Cases[] = {
      {{800, 600}, 3},    // the same size
      {{848, 480}, 0},    // 640 x 480: 800 x 600 is taller
      {{1024, 768}, 3},   // 800 x 600, not the last listed 1280 x 720
      {{4096, 2160}, 1},  // the largest of all
      {{160, 120}, 2},    // none that small: the smallest
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(TVideoFormatDialog::SizeText(Case.Before));
    EXPECT_EQ(TVideoFormatDialog::SizeFor(Sizes, Case.Before), Case.Chosen);
  }
  EXPECT_EQ(TVideoFormatDialog::SizeFor({}, {320, 240}), -1);
}

TEST_F(DriverDialogs, TheCompressionDialogKeepsTheMovieQuality) {
  StartWith();
  Script([](TDriverDialogForm& Dialog) {
    EXPECT_EQ(Caption(Dialog, "CodecText"), "Motion JPEG");
    auto* Quality = PartOf<TTrackBar>(Dialog, "QualityBar");
    EXPECT_EQ(Quality->Position(), 95);
    Quality->SetPosition(40);
    EXPECT_EQ(Caption(Dialog, "QualityText"), "40");
    Close(Dialog, true);
  });
  DataModule1->ActionVideoCompression->Execute();
  EXPECT_EQ(DataModule1->ActionVideoOptions->Tag(), 3);
  int Shown = 0;
  Script([&](TDriverDialogForm& Dialog) {
    Shown = PartOf<TTrackBar>(Dialog, "QualityBar")->Position();
    PartOf<TTrackBar>(Dialog, "QualityBar")->SetPosition(70);
    Close(Dialog, false);
  });
  // "Video Options" repeats the dialog used last; Cancel keeps the quality.
  DataModule1->ActionVideoOptions->Execute();
  EXPECT_EQ(Shown, 40);
  DataModule1->ActionVideoOptions->Execute();
  EXPECT_EQ(Shown, 40);
}

TEST_F(DriverDialogs, VideoOptionsWithATagOfNoDialogDoesNothing) {
  StartWith();
  Script([](TDriverDialogForm& Dialog) { Close(Dialog, true); });
  for (int Tag : {-1, 4, 99}) {
    DataModule1->ActionVideoOptions->SetTag(Tag);
    DataModule1->ActionVideoOptions->Execute();
  }
  EXPECT_EQ(Opened, 0);
  // The display dialog exists only for a driver that offers one; this camera does not.
  EXPECT_FALSE(DataModule1->ActionVideoOutput->Visible());
  EXPECT_TRUE(DataModule1->ActionSourceSetup->Visible() && DataModule1->ActionFormatSetup->Visible());
}

TEST_F(DriverDialogs, TheDisplayDialogOfADriverThatHasOne) {
  SyntheticCameraSettings().DisplayDialog = true;
  StartWith();
  EXPECT_TRUE(DataModule1->ActionVideoOutput->Visible());
  Script([](TDriverDialogForm& Dialog) {
    EXPECT_EQ(Caption(Dialog, "FormatText"), "RGB 24-bit");
    EXPECT_EQ(Caption(Dialog, "SizeText"), "320 x 240");
    EXPECT_EQ(Dialog.Part("CancelButton"), nullptr);
    Close(Dialog, true);
  });
  DataModule1->ActionVideoOutput->Execute();
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(DataModule1->ActionVideoOptions->Tag(), 2);
}

}  // namespace
