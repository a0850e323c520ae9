// What the drivers' dialogs show and change: the synthetic camera's settings, seen in the next
// frame, and its formats; a V4L2 camera's controls, menus and sizes as a fake kernel reports them,
// and the ways a setting can fail (refused, vanished, the camera unplugged); the movie quality.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/capture/capturedialog.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/capture/v4l2camera.h"
#include "tests/platform/capture/fakev4l2.h"

namespace {

using CaptureTest::TFakeCamera;
using CaptureTest::TFakeControl;
using CaptureTest::TFakeV4L2System;

// Captures one frame into a buffer sized by the current format's biSizeImage, so a format change
// also changes the size. On a failed capture the test is marked failed but the zero-filled buffer
// is still returned.
std::vector<uint8_t> Frame(TCaptureDriver& Camera) {
  std::vector<uint8_t> Bytes(Camera.Format().biSizeImage);
  const TCaptureResult Result = Camera.Capture(Bytes.data(), Bytes.size());
  EXPECT_EQ(Result.Outcome, TCaptureOutcome::Frame);
  return Bytes;
}

// Averages every byte as a double. An empty buffer divides zero by zero and gives NaN.
double Mean(const std::vector<uint8_t>& Bytes) {
  return std::accumulate(Bytes.begin(), Bytes.end(), 0.0) / double(Bytes.size());
}

// Linear search that returns the first control with that exact name, or nullptr. The pointer
// points into Controls, so it is valid only while that vector lives.
const TCaptureControl* Find(const std::vector<TCaptureControl>& Controls, const std::string& Name) {
  for (const TCaptureControl& Control : Controls)
    if (Control.Name == Name) return &Control;
  return nullptr;
}

// The synthetic camera lists its controls in Id order starting at 1, which is why Case.Id - 1
// below indexes Controls().
TEST(SyntheticCameraSettings, EachSettingShowsInTheNextFrame) {
  TSyntheticCamera Camera{TSyntheticCameraSettings{}};
  const std::vector<TCaptureControl> Controls = Camera.Controls();
  ASSERT_EQ(Controls.size(), 5u);
  EXPECT_EQ(Controls[0].Name, "Brightness");
  EXPECT_EQ(Controls[0].Minimum, -100);
  EXPECT_EQ(Controls[4].Kind, TCaptureControlKind::Menu);
  ASSERT_EQ(Controls[4].Entries.size(), 2u);
  EXPECT_EQ(Controls[4].Entries[1].Name, "Grey Ramp");

  const std::vector<uint8_t> Plain = Frame(Camera);
  struct TCase {
    const char* Name;
    uint32_t Id;
    int32_t Value;
    // Only the brightness case checks the mean. The others check only that the frame differs from
    // Plain.
    bool Brighter;  // else darker or merely different
  };
  const TCase Cases[] = {{"brightness up", SyntheticBrightness, 60, true},
                         {"contrast down", SyntheticContrast, 20, false},
                         {"no colour", SyntheticSaturation, 0, false},
                         {"mirrored", SyntheticMirror, 1, false},
                         {"grey ramp", SyntheticPattern, 1, false}};
  // Each case ends by restoring its default, so every case starts from the settings that produced
  // Plain.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The default is read before the set, because Controls() reports current values alongside
    // defaults.
    const int32_t Default = Camera.Controls()[Case.Id - 1].Default;
    const TControlResult Result = Camera.SetControl(Case.Id, Case.Value);
    EXPECT_EQ(Result.Answer, TControlAnswer::Taken);
    EXPECT_EQ(Result.Value, Case.Value);
    EXPECT_EQ(Camera.Controls()[Case.Id - 1].Value, Case.Value);
    const std::vector<uint8_t> Changed = Frame(Camera);
    EXPECT_NE(Changed, Plain);
    if (Case.Brighter) {
      // The mean must rise by more than 25 on the 0 to 255 byte scale, not merely change.
      EXPECT_GT(Mean(Changed), Mean(Plain) + 25);
    }
    Camera.SetControl(Case.Id, Default);
    // Restoring the default must give a byte-identical frame, so equal settings must always render
    // the same frame.
    EXPECT_EQ(Frame(Camera), Plain) << "back to the default, back to the same frame";
  }
}

// RefusedControls and VanishingControls in the settings make contrast refuse every set and mirror
// disappear when set.
TEST(SyntheticCameraSettings, RefusedVanishedAndUnplugged) {
  TSyntheticCameraSettings Settings;
  Settings.RefusedControls = {SyntheticContrast};
  Settings.VanishingControls = {SyntheticMirror};
  TSyntheticCamera Camera(Settings);
  const std::vector<uint8_t> Plain = Frame(Camera);

  TControlResult Result = Camera.SetControl(SyntheticContrast, 50);
  EXPECT_EQ(Result.Answer, TControlAnswer::Refused);
  // A refusal reports the value the control still holds, here 100, together with the error text,
  // rather than the value asked for.
  EXPECT_EQ(Result.Value, 100) << "the value it holds";
  EXPECT_EQ(Result.Error, "Permission denied");
  // Brightness's minimum is -100, and 101 is refused as lying outside its range.
  EXPECT_EQ(Camera.SetControl(SyntheticBrightness, 101).Answer, TControlAnswer::Refused) << "out of range";
  EXPECT_EQ(Camera.SetControl(SyntheticMirror, 1).Answer, TControlAnswer::Vanished);
  // An Id the camera never listed gets the same Vanished answer as a control that disappeared
  // after listing.
  EXPECT_EQ(Camera.SetControl(99, 1).Answer, TControlAnswer::Vanished);
  // None of the failed sets above changed what the camera renders.
  EXPECT_EQ(Frame(Camera), Plain);

  EXPECT_TRUE(Camera.Present());
  // The unplugged switch is a free function, not a member of this camera, so it is reset at the
  // end to keep it from leaking into later tests.
  SetSyntheticCameraUnplugged(true);
  EXPECT_FALSE(Camera.Present());
  // Once unplugged, a set answers Gone, the control list is empty and a capture reports Gone.
  EXPECT_EQ(Camera.SetControl(SyntheticBrightness, 10).Answer, TControlAnswer::Gone);
  EXPECT_TRUE(Camera.Controls().empty());
  std::vector<uint8_t> Bytes(Camera.Format().biSizeImage);
  EXPECT_EQ(Camera.Capture(Bytes.data(), Bytes.size()).Outcome, TCaptureOutcome::Gone);
  SetSyntheticCameraUnplugged(false);
  EXPECT_FALSE(Camera.Present()) << "a camera once gone stays gone for its connection";
}

// CurrentFormatChoice returns a 1-based Id here, hence the - 1 when indexing Choices.
TEST(SyntheticCameraSettings, TheFormatDialogsFormats) {
  TSyntheticCamera Camera{TSyntheticCameraSettings{}};
  const std::vector<TCaptureFormatChoice> Choices = Camera.FormatChoices();
  ASSERT_EQ(Choices.size(), 7u);
  EXPECT_EQ(Choices[Camera.CurrentFormatChoice() - 1].Name, "RGB 24-bit");
  EXPECT_EQ(Choices[6].Name, "Motion JPEG");
  // The YUY2 choice, at index 2, lists 1280x720 as its last size.
  EXPECT_EQ(Choices[2].Sizes.back(), (std::pair<int32_t, int32_t>{1280, 720}));
  ASSERT_TRUE(Camera.SetFormatChoice(Choices[2].Id, 640, 480));
  EXPECT_EQ(Camera.Format().biCompression, FOURCC_YUY2);
  EXPECT_EQ(Camera.Format().biWidth, 640);
  EXPECT_EQ(Choices[Camera.CurrentFormatChoice() - 1].Name, "YUY2");
  // An unknown choice Id returns false and leaves the YUY2 format set above in place.
  EXPECT_FALSE(Camera.SetFormatChoice(42, 640, 480));
  EXPECT_EQ(Camera.Format().biCompression, FOURCC_YUY2);
}

// Builds a fake V4L2 control whose current Value starts at Default. Minimum and Maximum default to
// 0 and Step to 1.
TFakeControl Control(uint32_t Id, uint32_t Type, const char* Name, int32_t Minimum = 0, int32_t Maximum = 0,
                     int32_t Step = 1, int32_t Default = 0) {
  TFakeControl Made;
  Made.Id = Id;
  Made.Type = Type;
  Made.Name = Name;
  Made.Minimum = Minimum;
  Made.Maximum = Maximum;
  Made.Step = Step;
  Made.Default = Made.Value = Default;
  return Made;
}

// A camera with one control of each kind, a disabled one, a read-only one and an inactive one.
TFakeCamera& CameraWithControls(TFakeV4L2System& System) {
  // Registers a fake device under the path that Connect opens later, and returns a reference that
  // the caller keeps in order to change the fake.
  TFakeCamera& Camera = System.Add("/dev/video0");
  TFakeControl Brightness =
      Control(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 5, 128);
  TFakeControl Auto =
      Control(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1);
  TFakeControl Temperature = Control(V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER,
                                     "White Balance Temperature", 2800, 6500, 10, 4600);
  Temperature.Flags = V4L2_CTRL_FLAG_INACTIVE;
  TFakeControl PowerLine =
      Control(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1, 1);
  // The menu has indices 0 and 2 only. The reported entries must keep each index as the entry's
  // value.
  PowerLine.Menu = {{0, "Disabled"}, {2, "60 Hz"}};  // index 1 is a gap
  TFakeControl Disabled = Control(V4L2_CID_HUE, V4L2_CTRL_TYPE_INTEGER, "Hue", -10, 10, 1, 0);
  Disabled.Flags = V4L2_CTRL_FLAG_DISABLED;
  // A class control is a heading, not a setting. Connect leaves it out of Controls().
  TFakeControl Class = Control(V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls");
  // A control with an empty name and a step of 0 checks the fallbacks for name and step.
  TFakeControl Status =
      Control(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "", 0, 100, 0, 10);  // no name, no step
  Status.Flags = V4L2_CTRL_FLAG_READ_ONLY;
  // The order matters: the set test reaches Brightness as Controls[1].
  Camera.Controls = {Class, Brightness, Auto, Temperature, PowerLine, Disabled, Status};
  return Camera;
}

TEST(V4L2CameraSettings, ControlsAsTheCameraReportsThem) {
  TFakeV4L2System System;
  CameraWithControls(System);
  std::string Error;
  // On failure Connect returns null and fills Error, which the assertion prints.
  std::unique_ptr<TV4L2Camera> Camera = TV4L2Camera::Connect(System, "/dev/video0", Error);
  ASSERT_NE(Camera, nullptr) << Error;
  EXPECT_TRUE(Camera->HasDialog(TCaptureDialog::Source));
  EXPECT_TRUE(Camera->HasDialog(TCaptureDialog::Format));
  const std::vector<TCaptureControl> Controls = Camera->Controls();
  // Of the seven controls listed, the class and the disabled Hue are dropped. The inactive and
  // read-only ones are kept and flagged.
  ASSERT_EQ(Controls.size(), 5u) << "neither the class nor the disabled control";
  const TCaptureControl* Brightness = Find(Controls, "Brightness");
  ASSERT_NE(Brightness, nullptr);
  EXPECT_EQ(Brightness->Step, 5);
  EXPECT_EQ(Brightness->Value, 128);
  EXPECT_EQ(Find(Controls, "White Balance, Automatic")->Kind, TCaptureControlKind::Boolean);
  EXPECT_TRUE(Find(Controls, "White Balance Temperature")->Inactive);
  const TCaptureControl* PowerLine = Find(Controls, "Power Line Frequency");
  ASSERT_EQ(PowerLine->Entries.size(), 2u);
  // The second entry's value is the menu index 2, not its position 1.
  EXPECT_EQ(PowerLine->Entries[1].Value, 2);
  EXPECT_EQ(PowerLine->Entries[1].Name, "60 Hz");
  // A control without a name is named by its number; one without a step steps by 1.
  const TCaptureControl* Gain = Find(Controls, "Control " + std::to_string(V4L2_CID_GAIN));
  // Gain had step 0 in the fake and comes back with step 1.
  ASSERT_NE(Gain, nullptr);
  EXPECT_EQ(Gain->Step, 1);
  EXPECT_TRUE(Gain->ReadOnly);
}

TEST(V4L2CameraSettings, SettingAControlAndItsFailures) {
  TFakeV4L2System System;
  TFakeCamera& Fake = CameraWithControls(System);
  std::string Error;
  std::unique_ptr<TV4L2Camera> Camera = TV4L2Camera::Connect(System, "/dev/video0", Error);
  ASSERT_NE(Camera, nullptr) << Error;

  // The fake puts 142 on brightness's steps of 5 from 0, storing 140. The result carries that
  // read-back value, not the one asked for.
  TControlResult Result = Camera->SetControl(V4L2_CID_BRIGHTNESS, 142);
  EXPECT_EQ(Result.Answer, TControlAnswer::Taken);
  EXPECT_EQ(Result.Value, 140) << "the camera's own step, read back";

  // 400 is past the maximum of 255. The answer is Refused and the value stays at 140.
  Result = Camera->SetControl(V4L2_CID_BRIGHTNESS, 400);
  EXPECT_EQ(Result.Answer, TControlAnswer::Refused);
  EXPECT_EQ(Result.Value, 140);

  // SetError makes the fake fail the next set with errno EBUSY. The error text must match strerror
  // for that code.
  Fake.Controls[1].SetError = EBUSY;
  Result = Camera->SetControl(V4L2_CID_BRIGHTNESS, 100);
  EXPECT_EQ(Result.Answer, TControlAnswer::Refused);
  EXPECT_EQ(Result.Error, std::strerror(EBUSY));
  EXPECT_EQ(Result.Value, 140);

  // Listed when the dialog opened, gone from the driver when set.
  Fake.Controls[1].Vanished = true;
  EXPECT_EQ(Camera->SetControl(V4L2_CID_BRIGHTNESS, 100).Answer, TControlAnswer::Vanished);

  EXPECT_TRUE(Camera->Present());
  // Contrast was never listed, yet the answer is Gone rather than Vanished, so the unplugged state
  // is detected ahead of the missing control.
  Fake.Unplugged = true;
  EXPECT_EQ(Camera->SetControl(V4L2_CID_CONTRAST, 1).Answer, TControlAnswer::Gone);
  EXPECT_FALSE(Camera->Present());
  EXPECT_TRUE(Camera->Controls().empty());
}

TEST(V4L2CameraSettings, FormatsAndSizes) {
  TFakeV4L2System System;
  TFakeCamera& Fake = System.Add("/dev/video0");
  // The sizes are listed out of order. The choices report them sorted from smallest to largest.
  Fake.Sizes = {{640, 480}, {160, 120}, {1280, 720}, {320, 240}};
  TFakeCamera& Ranged = System.Add("/dev/video1");
  Ranged.Formats = {V4L2_PIX_FMT_MJPEG};
  Ranged.PixelFormat = V4L2_PIX_FMT_MJPEG;
  Ranged.StepwiseSizes = true;
  // Stepwise ranges cover widths 320 to 1280 and heights 240 to 720, both in steps of 16.
  Ranged.Stepwise = {320, 1280, 16, 240, 720, 16};
  std::string Error;
  std::unique_ptr<TV4L2Camera> Camera = TV4L2Camera::Connect(System, "/dev/video0", Error);
  ASSERT_NE(Camera, nullptr) << Error;

  std::vector<TCaptureFormatChoice> Choices = Camera->FormatChoices();
  // The first fake leaves its formats at the fake's defaults, which give two choices.
  ASSERT_EQ(Choices.size(), 2u);
  EXPECT_EQ(Choices[0].Name, "YUYV 4:2:2");
  EXPECT_EQ(Choices[1].Name, "Motion JPEG");
  EXPECT_EQ(Choices[0].Sizes,
            (std::vector<std::pair<int32_t, int32_t>>{{160, 120}, {320, 240}, {640, 480}, {1280, 720}}));
  // The V4L2 camera identifies a choice by its fourcc, unlike the synthetic camera's 1-based
  // index.
  EXPECT_EQ(Camera->CurrentFormatChoice(), V4L2_PIX_FMT_YUYV);
  ASSERT_TRUE(Camera->SetFormatChoice(V4L2_PIX_FMT_MJPEG, 640, 480));
  EXPECT_EQ(Camera->PixelFormat(), V4L2_PIX_FMT_MJPEG);
  EXPECT_EQ(Camera->Format().biWidth, 640);
  // The program asks for its 24-bit rows of another size: the chosen format stays.
  ASSERT_TRUE(Camera->SetFormat(MakeVideoFormat(BI_RGB, 320, 240, 24)));
  EXPECT_EQ(Camera->PixelFormat(), V4L2_PIX_FMT_MJPEG);
  EXPECT_EQ(Camera->Format().biWidth, 320);
  // H.264 is not among the device's formats, so the choice is refused.
  EXPECT_FALSE(Camera->SetFormatChoice(v4l2_fourcc('H', '2', '6', '4'), 320, 240));

  // A range of sizes offers the common sizes inside it, on its steps (600 is off the heights'
  // steps, 768 beyond them).
  std::unique_ptr<TV4L2Camera> Second = TV4L2Camera::Connect(System, "/dev/video1", Error);
  ASSERT_NE(Second, nullptr) << Error;
  Choices = Second->FormatChoices();
  ASSERT_EQ(Choices.size(), 1u);
  // 352x288 qualifies since 352 - 320 = 32 and 288 - 240 = 48 are multiples of 16. 800x600 fails
  // because 600 - 240 = 360 is not.
  EXPECT_EQ(Choices[0].Sizes,
            (std::vector<std::pair<int32_t, int32_t>>{{320, 240}, {352, 288}, {640, 480}, {1280, 720}}));
}

// The quantiser falls as quality rises, from 31 at quality 1 to 2 at quality 100. Qualities
// outside 1 to 100 map to the nearer end.
TEST(MovieCompression, QualityToQuantiser) {
  const std::pair<int32_t, int> Cases[] = {{100, 2},
                                           {95, 3},
                                           {90, 5},
                                           {50, 17},
                                           {1, 31},
                                           // out of range: held to the ends
                                           {0, 31},
                                           {500, 2}};
  for (const auto& [Quality, Quantiser] : Cases) {
    SCOPED_TRACE(Quality);
    // Each quality constructs its own TMovieCompression, so every expectation is independent of
    // the others.
    EXPECT_EQ(TMovieCompression{Quality}.Quantiser(), Quantiser);
  }
}

}  // namespace
