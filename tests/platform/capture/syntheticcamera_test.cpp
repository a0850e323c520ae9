// The synthetic camera: format requests (taken, narrowed, refused, forced to another size), the
// same frames on every run, the scripted motion, the unplug switch, the environment, and the
// thread of its own that makes the frames.
#include "platform/capture/syntheticcamera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/capture/capturedriver.h"
#include "tests/platform/capture/capture_support.h"

namespace {

// Captures into a buffer of the format's whole image size, then shrinks the vector to BytesUsed,
// so a frame that filled less than biSizeImage, as a compressed one may, is compared only by the
// bytes the camera wrote.
std::vector<uint8_t> Capture(TSyntheticCamera& Camera) {
  std::vector<uint8_t> Frame(Camera.Format().biSizeImage);
  const TCaptureResult Result = Camera.Capture(Frame.data(), Frame.size());
  EXPECT_EQ(Result.Outcome, TCaptureOutcome::Frame);
  Frame.resize(Result.BytesUsed);
  return Frame;
}

// The share of byte positions at which two frames differ.
double ChangedShare(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  // Adds each comparison's bool as 0 or 1 and divides by A's length, so B must be at least as long
  // as A; for example, 3 differing bytes out of 4 give 0.75.
  size_t Changed = 0;
  for (size_t Index = 0; Index < A.size(); ++Index) Changed += A[Index] != B[Index];
  return double(Changed) / double(A.size());
}

// Each case asks one camera for one format, then checks the answer and the whole header in force
// afterwards; a refused request leaves the camera's format as it was, which for the default
// settings is 24-bit RGB at 320x240.
TEST(SyntheticCamera, FormatRequestsAreTakenNarrowedRefusedOrForced) {
  struct TRequestCase {
    const char* Name;
    TSyntheticCameraSettings Settings;
    BITMAPINFOHEADER Wanted;
    bool Taken;
    DWORD Compression;  // of the format in force afterwards
    LONG Width, Height;
    int BitCount;
  };
  TSyntheticCameraSettings Defaults;
  TSyntheticCameraSettings RefusesAll;
  RefusesAll.RefuseAll = true;
  TSyntheticCameraSettings RefusesRgb;
  RefusesRgb.Compression = FOURCC_YUY2;
  RefusesRgb.RefusedCodes = {BI_RGB};
  TSyntheticCameraSettings Forced;
  Forced.ForcedWidth = 352;
  Forced.ForcedHeight = 288;
  // The YUY2 case narrows 175 to 174, an even width, since that layout stores pixels in pairs; the
  // Y41P case narrows 180 to 176; a negative height, asking for top-down rows, is refused.
  const TRequestCase Cases[] = {
      {"24-bit at the preview size", Defaults, MakeVideoFormat(BI_RGB, 640, 480, 24), true, BI_RGB, 640, 480,
       24},
      {"32-bit", Defaults, MakeVideoFormat(BI_RGB, 160, 120, 32), true, BI_RGB, 160, 120, 32},
      {"16-bit RGB is no format of the camera", Defaults, MakeVideoFormat(BI_RGB, 160, 120, 16), false,
       BI_RGB, 320, 240, 24},
      {"an unknown code", Defaults, MakeVideoFormat(mmioFOURCC('H', '2', '6', '4'), 160, 120, 24), false,
       BI_RGB, 320, 240, 24},
      {"RGB of an odd width is taken as it is", Defaults, MakeVideoFormat(BI_RGB, 175, 144, 24), true, BI_RGB,
       175, 144, 24},
      {"YUY2 of an odd width is narrowed", Defaults,
       [] {
         // Builds a valid YUY2 header at width 176 and only then sets the odd width, so every
         // other field is that of a well-formed request.
         auto F = MakeVideoFormat(FOURCC_YUY2, 176, 144);
         F.biWidth = 175;
         return F;
       }(),
       true, FOURCC_YUY2, 174, 144, 16},
      {"Y41P narrows to a multiple of 8", Defaults,
       [] {
         auto F = MakeVideoFormat(FOURCC_Y41P, 176, 144);
         F.biWidth = 180;
         return F;
       }(),
       true, FOURCC_Y41P, 176, 144, 12},
      {"a camera refusing every request", RefusesAll, MakeVideoFormat(BI_RGB, 640, 480, 24), false, BI_RGB,
       320, 240, 24},
      {"a YUY2 camera refusing RGB", RefusesRgb, MakeVideoFormat(BI_RGB, 640, 480, 24), false, FOURCC_YUY2,
       320, 240, 16},
      {"the YUY2 camera takes YUY2 of another size", RefusesRgb, MakeVideoFormat(FOURCC_YUY2, 176, 144), true,
       FOURCC_YUY2, 176, 144, 16},
      {"a forced size replaces the asked one", Forced, MakeVideoFormat(BI_RGB, 640, 480, 24), true, BI_RGB,
       352, 288, 24},
      {"a top-down request", Defaults, MakeVideoFormat(BI_RGB, 64, -48, 24), false, BI_RGB, 320, 240, 24},
  };
  // A new camera for each case, so one case's SetFormat cannot carry over into the next; biSize
  // must be 40, the size of BITMAPINFOHEADER, and biSizeImage must be recomputed for the narrowed
  // width.
  for (const TRequestCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TSyntheticCamera Camera(Case.Settings);
    EXPECT_EQ(Camera.SetFormat(Case.Wanted), Case.Taken);
    const BITMAPINFOHEADER& Format = Camera.Format();
    EXPECT_EQ(Format.biCompression, Case.Compression);
    EXPECT_EQ(Format.biWidth, Case.Width);
    EXPECT_EQ(Format.biHeight, Case.Height);
    EXPECT_EQ(Format.biBitCount, Case.BitCount);
    EXPECT_EQ(Format.biSize, 40u);
    EXPECT_EQ(Format.biSizeImage,
              VideoImageSize(Format.biCompression, Format.biWidth, Format.biHeight, Format.biBitCount));
  }
}

TEST(SyntheticCamera, FramesAreTheSameOnEveryRunAndInEveryFormat) {
  // Two cameras built from the same settings must give the same first frame, and the still scene
  // must repeat; FrameNumber counts captures, so First reaches 2 after its two.
  for (const DWORD Code : {DWORD(BI_RGB), FOURCC_YUY2, FOURCC_UYVY, FOURCC_Y41P, FOURCC_Y8, FOURCC_MJPG}) {
    SCOPED_TRACE(FourCCToString(Code));
    TSyntheticCameraSettings Settings;
    Settings.Compression = Code;
    Settings.Width = 96;
    Settings.Height = 64;
    TSyntheticCamera First(Settings), Second(Settings);
    const std::vector<uint8_t> A = Capture(First);
    EXPECT_EQ(A, Capture(Second)) << "two cameras, same frame";
    EXPECT_EQ(A, Capture(First)) << "a still scene does not change";
    EXPECT_EQ(First.FrameNumber(), 2);
  }
  // The 24-bit frame is exactly the scene, bottom-up.
  TSyntheticCamera Camera{TSyntheticCameraSettings{}};
  const std::vector<uint8_t> Frame = Capture(Camera);
  // A tolerance of 0 demands exact equality with the scene; the true argument reads the rows
  // bottom-up.
  CaptureTest::ExpectDibNear(Frame.data(), 320, 240, 24, true, CaptureTest::StillScene(320, 240), 0);
}

// Motion covers frames MotionFirst to MotionFirst + MotionCount - 1, counting captures from 0.
TEST(SyntheticCamera, ScriptedMotionChangesNearlyEveryByteOnlyInsideItsFrames) {
  TSyntheticCameraSettings Settings;
  Settings.Width = 64;
  Settings.Height = 48;
  Settings.MotionFirst = 3;
  Settings.MotionCount = 4;  // frames 3, 4, 5, 6
  TSyntheticCamera Camera(Settings);
  std::vector<std::vector<uint8_t>> Frames;
  for (int Frame = 0; Frame < 9; ++Frame) Frames.push_back(Capture(Camera));
  // Each frame is compared with the one before it. Frame 7 is skipped because it is still while
  // frame 6 moved, so it neither equals its predecessor nor has to differ from it in nearly every
  // byte.
  for (int Frame = 1; Frame < 9; ++Frame) {
    SCOPED_TRACE("frame " + std::to_string(Frame));
    const bool Moving = Frame >= 3 && Frame <= 6;
    EXPECT_EQ(Camera.Moving(Frame), Moving);
    // Motion detection with the default sensitivity wants fewer than a quarter unchanged.
    if (Moving) {
      // More than 90% of bytes changed leaves under a tenth unchanged, well inside the quarter
      // that motion detection wants.
      EXPECT_GT(ChangedShare(Frames[Frame - 1], Frames[Frame]), 0.9);
    } else if (Frame != 7) {
      EXPECT_EQ(Frames[Frame - 1], Frames[Frame]);
    }
  }
  // The frames on either side of the motion must be identical, so the motion leaves no trace in
  // the scene.
  EXPECT_EQ(Frames[0], Frames[8]) << "after the motion the still scene is back";
}

// The threads of this process that carry the camera's name.
int CameraThreads() {
  // Reads the first line of /proc/self/task/<id>/comm for each thread of the process; this works
  // only on Linux. The 13-character name fits within the 15 characters Linux keeps for a thread
  // name.
  int Count = 0;
  for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream Name(Task.path() / "comm");
    std::string Text;
    std::getline(Name, Text);
    Count += Text == "korcam-camera";
  }
  return Count;
}

// The frames are made on the camera's own named thread (its time shows apart from the
// program's), which starts with the first frame and ends with the camera.
TEST(SyntheticCamera, FramesAreMadeOnAThreadOfTheCamerasOwn) {
  // The count is taken relative to Before, so threads left by anything else in the process do not
  // matter.
  const int Before = CameraThreads();
  {
    TSyntheticCameraSettings Settings;
    Settings.Compression = FOURCC_MJPG;
    TSyntheticCamera Camera(Settings);
    // No thread exists yet after construction; only the first Capture starts it.
    EXPECT_EQ(CameraThreads(), Before);
    const std::vector<uint8_t> First = Capture(Camera);
    EXPECT_EQ(CameraThreads(), Before + 1);
    EXPECT_EQ(First, Capture(Camera)) << "the still frame";
    EXPECT_EQ(Camera.FrameNumber(), 2);
  }
  // The count is back right after the scope, so the camera's destructor must have ended its
  // thread, not only signalled it.
  EXPECT_EQ(CameraThreads(), Before);
}

TEST(SyntheticCamera, AnUnpluggedCameraAnswersNoSuchDevice) {
  TSyntheticCameraSettings Settings;
  // With GoneAtFrame = 2, the two captures before it succeed (the helper expects Frame) and the
  // third reports Gone.
  Settings.GoneAtFrame = 2;
  TSyntheticCamera Camera(Settings);
  Capture(Camera);
  Capture(Camera);
  std::vector<uint8_t> Frame(Camera.Format().biSizeImage);
  EXPECT_EQ(Camera.Capture(Frame.data(), Frame.size()).Outcome, TCaptureOutcome::Gone);
  EXPECT_EQ(Camera.LastError(), "No such device");
  // Even with a buffer of only 10 bytes the answer stays Gone, so the unplugged state stays in
  // force for every later call.
  EXPECT_EQ(Camera.Capture(Frame.data(), 10).Outcome, TCaptureOutcome::Gone);
}

TEST(SyntheticCamera, EnvironmentScriptsEndToEndRuns) {
  CaptureTest::TCaptureScope Scope;
  // The variables are set, then ResetSyntheticCameraSettings is called so they are read, then they
  // are removed at once; the copy in Settings keeps the values that were read.
  setenv("KORCAM_SYNTHETIC_MOTION", "25,10", 1);
  setenv("KORCAM_SYNTHETIC_FORMAT", "Y41P", 1);
  setenv("KORCAM_SYNTHETIC_SIZE", "176x144", 1);
  ResetSyntheticCameraSettings();
  const TSyntheticCameraSettings Settings = SyntheticCameraSettings();
  unsetenv("KORCAM_SYNTHETIC_MOTION");
  unsetenv("KORCAM_SYNTHETIC_FORMAT");
  unsetenv("KORCAM_SYNTHETIC_SIZE");
  EXPECT_EQ(Settings.MotionFirst, 25);
  EXPECT_EQ(Settings.MotionCount, 10);
  EXPECT_EQ(Settings.Compression, FOURCC_Y41P);
  // A format given through the environment sets RefuseAll, so the camera keeps that format and
  // turns down the RGB request below.
  EXPECT_TRUE(Settings.RefuseAll);
  TSyntheticCamera Camera(Settings);
  EXPECT_EQ(Camera.Format().biCompression, FOURCC_Y41P);
  EXPECT_EQ(Camera.Format().biWidth, 176);
  EXPECT_EQ(Camera.Format().biHeight, 144);
  EXPECT_FALSE(Camera.SetFormat(MakeVideoFormat(BI_RGB, 320, 240, 24)));

  // A value of "0" disables the synthetic camera. Because the camera is the only driver inside
  // this scope, the list comes back empty. A second reset, done with the variable removed, brings
  // back the single synthetic entry.
  setenv("KORCAM_SYNTHETIC_CAMERA", "0", 1);
  ResetSyntheticCameraSettings();
  unsetenv("KORCAM_SYNTHETIC_CAMERA");
  EXPECT_TRUE(EnumerateCaptureDrivers().empty()) << "no camera at all when the synthetic one is off";
  ResetSyntheticCameraSettings();
  ASSERT_EQ(EnumerateCaptureDrivers().size(), 1u);
  EXPECT_EQ(EnumerateCaptureDrivers()[0].Name, "Synthetic Camera");
}

}  // namespace
