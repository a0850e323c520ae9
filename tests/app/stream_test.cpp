// Streaming capture: the capture thread hands every frame to the user-interface thread, which
// composes it and gives the movie the composed picture, so a recorded movie carries the stamps
// whatever the camera delivers and whatever the live picture's size.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/capture/avifile.h"
#include "platform/capture/ffmpeg.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/forms/graphics/picture.h"
#include "platform/gdi/imagefile/jpegcodec.h"
#include "tests/app/livepicture.h"
#include "tests/platform/forms/alloc_counter.h"

namespace {

class Streaming : public TLivePictureTest {
 protected:
  CAPSTATUS Status() {
    CAPSTATUS Result{};
    EXPECT_TRUE(FormGhost->Capture().SendCaptureMessage(WM_CAP_GET_STATUS, sizeof Result,
                                                        reinterpret_cast<LPARAM>(&Result)));
    return Result;
  }
  bool Capturing() { return Status().fCapturingNow; }

  // Records a movie of Seconds at Rate frames a second into File, as the motion response asks
  // for one; the manual clock moves on one frame period whenever a frame has been composed.
  void Record(const std::string& File, int Rate, int Seconds) {
    DataModule1->TimerPreview->SetEnabled(false);
    DataModule1->Timer1->SetEnabled(false);
    FormGhost->kvDBSpinEditFrameRate->SetValue(Rate);
    FormGhost->kvDBSpinEditMotionValue->SetValue(Seconds);
    ASSERT_TRUE(FormGhost->Capture().SendCaptureMessage(WM_CAP_FILE_SET_CAPTURE_FILEA, 0,
                                                        reinterpret_cast<LPARAM>(File.c_str())));
    Compositions = 0;
    FormGhost->Capture().SetupSequenceCapture(true);
    ASSERT_TRUE(Capturing());
    int Seen = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Capturing() && std::chrono::steady_clock::now() < Deadline) {
      Pump();
      if (Compositions > Seen) {
        Seen = Compositions;
        FClock->Advance(1000 / Rate);
      }
      std::this_thread::yield();
    }
    ASSERT_FALSE(Capturing()) << "the movie ended at its limit";
  }

  // The recorded frames as bitmaps.
  std::vector<std::unique_ptr<TBitmap>> Frames(const std::string& File) {
    std::vector<std::unique_ptr<TBitmap>> Result;
    PAVISTREAM Stream = nullptr;
    if (AVIStreamOpenFromFileA(&Stream, File.c_str(), streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr) !=
        AVIERR_OK)
      return Result;
    PGETFRAME Reader = AVIStreamGetFrameOpen(Stream, nullptr);
    for (LONG Position = 0; Reader && Position < AVIStreamLength(Stream); ++Position) {
      const auto* Packed = static_cast<const uint8_t*>(AVIStreamGetFrame(Reader, Position));
      if (!Packed) break;
      BITMAPINFOHEADER Header;
      std::memcpy(&Header, Packed, sizeof Header);
      auto Frame = std::make_unique<TBitmap>();
      Frame->SetPixelFormat(pf24bit);
      Frame->SetSize(Header.biWidth, Header.biHeight);
      const int Stride = (Header.biWidth * 3 + 3) / 4 * 4;
      for (int Y = 0; Y < Header.biHeight; ++Y)
        std::memcpy(Frame->ScanLine(Y), Packed + Header.biSize + size_t(Header.biHeight - 1 - Y) * Stride,
                    size_t(Header.biWidth) * 3);
      Result.push_back(std::move(Frame));
    }
    if (Reader) AVIStreamGetFrameClose(Reader);
    AVIStreamRelease(Stream);
    return Result;
  }

  // Pixels of the text stamp where it starts, over the white and yellow bars of the test card:
  // both bars are full red there, the stamp's aqua has none. The movie is MJPEG, so a pixel counts
  // once its red has clearly dropped.
  static int StampPixels(TBitmap* Frame) {
    int Count = 0;
    for (int Y = 5; Y < 18; ++Y)
      for (int X = 30; X < 80; ++X)
        if ((Pixel(Frame, X, Y) >> 16) < 160) ++Count;
    return Count;
  }
};

TEST_F(Streaming, AMovieCarriesTheComposedFramesWithTheirStamps) {
  StartWith();
  const std::string File = Path("video01.avi");
  Record(File, 5, 1);
  // The parameters the movie ran with.
  CAPTUREPARMS Parameters{};
  ASSERT_TRUE(FormGhost->Capture().SendCaptureMessage(WM_CAP_GET_SEQUENCE_SETUP, sizeof Parameters,
                                                      reinterpret_cast<LPARAM>(&Parameters)));
  EXPECT_EQ(Parameters.dwRequestMicroSecPerFrame, 200000u);
  EXPECT_TRUE(Parameters.fYield) << "on the capture library's own thread";
  EXPECT_EQ(Parameters.wPercentDropForError, 30u);
  EXPECT_FALSE(Parameters.fAbortLeftMouse);
  EXPECT_FALSE(Parameters.fAbortRightMouse);
  EXPECT_EQ(Parameters.vKeyAbort, 0u);
  EXPECT_TRUE(Parameters.fLimitEnabled);
  EXPECT_EQ(Parameters.wTimeLimit, 1u);
  EXPECT_FALSE(Parameters.fMCIControl);
  EXPECT_FALSE(Parameters.fCaptureAudio) << "\"Capture Audio\" is off";
  EXPECT_EQ(Compositions, 5);

  const auto Recorded = Frames(File);
  ASSERT_EQ(Recorded.size(), 5u);
  for (const auto& Frame : Recorded) EXPECT_GT(StampPixels(Frame.get()), 20);
  EXPECT_FALSE(FormGhost->Composer().Composing());
}

// In the tray nothing is composed for the screen; a movie recorded there used to repeat the last
// picture composed before the window went there, stamps and all.
TEST_F(Streaming, AMovieRecordedInTheTrayComposesEveryFrame) {
  StartWith();
  FormGhost->MinimizedToTray();
  const std::string File = Path("video01.avi");
  Record(File, 5, 1);
  EXPECT_EQ(Compositions, 5);
  const auto Recorded = Frames(File);
  ASSERT_EQ(Recorded.size(), 5u);
  for (const auto& Frame : Recorded) EXPECT_GT(StampPixels(Frame.get()), 20);
  FormGhost->RestoredFromTray();
}

// The JPEG pictures of a movie's frames as the file holds them.
std::vector<std::vector<uint8_t>> Packets(const std::string& File) {
  std::vector<std::vector<uint8_t>> Result;
  AVFormatContext* Input = nullptr;
  if (avformat_open_input(&Input, File.c_str(), nullptr, nullptr) < 0) return Result;
  AVPacket* Packet = av_packet_alloc();
  while (Packet && av_read_frame(Input, Packet) >= 0) {
    Result.emplace_back(Packet->data, Packet->data + Packet->size);
    av_packet_unref(Packet);
  }
  av_packet_free(&Packet);
  avformat_close_input(&Input);
  return Result;
}

// The movie of an uncompressed camera holds each composed picture exactly: the JPEG the movie's
// encoder makes of the picture's rows (at the default quality, a quantiser of 3), whether the
// live image's effects run over the picture in bands or not at all.
TEST_F(Streaming, AMovieHoldsEachComposedPictureAsItsOwnJpeg) {
  const std::string Effects =
      "[Options]\nEnable Image Effects=True\nImage Effects Horizontally Flipped=True\n"
      "Image Effects Contrast=True\n";
  for (const std::string& Settings : {std::string(), Effects}) {
    SCOPED_TRACE(Settings.empty() ? "no effects" : "the flip and the contrast");
    StartWith(Settings);
    // The composed picture of every composition, as the live image's rows hold it.
    std::vector<std::vector<uint8_t>> Pictures;
    TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
    const TNotifyEvent Counting = Options->OnChange;
    Options->OnChange = TNotifyEvent([&Pictures, Counting](TObject* Sender) {
      Counting(Sender);
      const TvcRaster Rows = FormGhost->ImageMain->WorkBitmap()->Raster();
      Pictures.emplace_back();
      for (int Y = 0; Y < Rows.Height; ++Y)
        Pictures.back().insert(Pictures.back().end(), Rows.Row(Y), Rows.Row(Y) + Rows.Width * 3);
    });
    const std::string File = Path(Settings.empty() ? "plain.avi" : "effects.avi");
    Record(File, 5, 1);
    const auto Recorded = Packets(File);
    ASSERT_EQ(Recorded.size(), 5u);
    ASSERT_EQ(Pictures.size(), 5u);
    const TvcRaster Size = FormGhost->ImageMain->WorkBitmap()->Raster();
    TJpegCompressor* Compressor = JpegCompressorCreate();
    for (size_t Index = 0; Index < Recorded.size(); ++Index) {
      const uint8_t* Data = nullptr;
      size_t Bytes = 0;
      ASSERT_EQ(JpegCompressorEncode(Compressor, Pictures[Index].data(), Size.Width * 3, Size.Width,
                                     Size.Height, jlBgr24, 91, &Data, &Bytes),
                0);
      EXPECT_EQ(Recorded[Index], std::vector<uint8_t>(Data, Data + Bytes)) << "frame " << Index;
    }
    JpegCompressorDestroy(Compressor);
    Stop();
  }
}

// Every camera's movie carries the stamps, as the live picture and saved pictures do: also a
// camera of 32-bit rows, whose composed picture comes out at 24 bits once an effect runs over it,
// and a test card in YUV or JPEG; none of their frames can take the composed picture written
// back. The same recording with the stamps switched off shows the card where the stamp would be.
TEST_F(Streaming, EveryCamerasMovieCarriesTheStamps) {
  const std::string Lighter = "Enable Image Effects=True\nImage Effects Lightness=True\n";
  struct TCase {
    const char* Name;
    DWORD Compression;
    int BitCount;
    std::string Effects;
  } Cases[] = {
      {"a camera of 32-bit rows", BI_RGB, 32, ""},
      {"a camera of 32-bit rows, the live picture lightened", BI_RGB, 32, Lighter},
      {"a YUY2 camera", mmioFOURCC('Y', 'U', 'Y', '2'), 16, ""},
      {"a UYVY camera", mmioFOURCC('U', 'Y', 'V', 'Y'), 16, ""},
      {"a camera of JPEG frames", mmioFOURCC('M', 'J', 'P', 'G'), 24, ""},
  };
  int Number = 0;
  for (const TCase& Case : Cases) {
    for (const bool Stamped : {true, false}) {
      SCOPED_TRACE(std::string(Case.Name) + (Stamped ? ", stamped" : ", without stamps"));
      SyntheticCameraSettings().Compression = Case.Compression;
      SyntheticCameraSettings().BitCount = Case.BitCount;
      // The camera keeps its own format against the program's request for 24-bit rows.
      SyntheticCameraSettings().RefuseAll = true;
      // (Each start reads the settings the close before wrote.)
      const std::string Switch = Stamped ? "True" : "False";
      StartWith("[Options]\nEnable text/text stamp=" + Switch + "\nEnable text/time stamp=" + Switch + "\n" +
                Case.Effects);
      const std::string File = Path("video" + std::to_string(++Number) + ".avi");
      Record(File, 5, 1);
      EXPECT_EQ(Compositions, 5);
      const auto Recorded = Frames(File);
      ASSERT_EQ(Recorded.size(), 5u);
      for (const auto& Frame : Recorded) {
        if (Stamped)
          EXPECT_GT(StampPixels(Frame.get()), 20);
        else
          EXPECT_EQ(StampPixels(Frame.get()), 0);
      }
      Stop();
      ResetSyntheticCameraSettings();
    }
  }
}

// The composed picture reaches the movie through buffers that go round between the window and
// the movie, from a camera whose frames could take the picture written back and from those whose
// frames cannot, and scaled from a live picture of another size: after the first frames nothing
// frame-sized comes from the heap for a frame. (A buffer more is made only when the movie's
// queue, behind on a loaded machine, reaches a depth it never had: a few in a movie at most, six
// seen on a machine loaded past its processors; an allocation per frame would make fifteen.)
TEST_F(Streaming, AMovieAllocatesNothingFrameAfterFrame) {
  struct TCase {
    const char* Name;
    DWORD Compression;
    int BitCount;
    int PanelWidth = 0, PanelHeight = 0;  // the camera's, unless given
  } Cases[] = {
      {"a camera of 24-bit rows", BI_RGB, 24},
      {"a camera of 32-bit rows", BI_RGB, 32},
      {"a YUY2 camera", mmioFOURCC('Y', 'U', 'Y', '2'), 16},
      {"a camera of JPEG frames", mmioFOURCC('M', 'J', 'P', 'G'), 24},
      {"a live picture of another size", BI_RGB, 24, 352, 288},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SyntheticCameraSettings().Compression = Case.Compression;
    SyntheticCameraSettings().BitCount = Case.BitCount;
    SyntheticCameraSettings().RefuseAll = true;
    StartWith("[Options]\nEnable Image Effects=True\nImage Effects Lightness=True\n");
    if (Case.PanelWidth > 0) FormGhost->vcPanel1->SetBounds(0, 0, Case.PanelWidth, Case.PanelHeight);
    // Counted from the eleventh composition to the end of the movie. A movie written more slowly
    // than it is captured (a busy machine) needs a buffer for each frame its queue holds beyond
    // the most it held before; the status counts those among the stream's buffers, and only
    // allocations beyond that growth are the live path's.
    TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
    const TNotifyEvent Counting = Options->OnChange;
    UINT BuffersBefore = 0;
    Options->OnChange = TNotifyEvent([this, Counting, &BuffersBefore](TObject* Sender) {
      Counting(Sender);
      if (Compositions == 10) {
        BuffersBefore = Status().wNumVideoAllocated;
        GLargeAllocations = 0;
        GLargeAllocation = 320 * 240;
      }
    });
    Record(Path("steady" + std::to_string(&Case - Cases) + ".avi"), 5, 5);
    GLargeAllocation = SIZE_MAX;
    const int QueueGrowth = int(Status().wNumVideoAllocated) - int(BuffersBefore);
    EXPECT_EQ(Compositions, 25);
    EXPECT_GE(QueueGrowth, 0);
    EXPECT_LT(GLargeAllocations - QueueGrowth, 3) << GLargeAllocations << " allocations over 15 frames, "
                                                  << QueueGrowth << " of them the movie's queue";
    Stop();
    ResetSyntheticCameraSettings();
  }
}

// The movie keeps the camera's size while the live picture has another (the video panel bigger,
// smaller or not in proportion): its frames still carry the stamps, the live picture scaled to
// the movie's size; the same recording without the stamps shows the card where they would be.
TEST_F(Streaming, AMovieOfAnotherSizeThanTheLivePictureCarriesTheStamps) {
  struct TCase {
    const char* Name;
    DWORD Compression;
    int BitCount;
    int PanelWidth, PanelHeight;
  } Cases[] = {
      {"a live picture twice the movie's size", BI_RGB, 24, 640, 480},
      {"a live picture half the movie's size", BI_RGB, 24, 160, 120},
      {"a live picture out of the movie's proportions", BI_RGB, 24, 352, 288},
      {"a YUY2 camera, a live picture twice the movie's size", mmioFOURCC('Y', 'U', 'Y', '2'), 16, 640, 480},
  };
  int Number = 0;
  for (const TCase& Case : Cases) {
    for (const bool Stamped : {true, false}) {
      SCOPED_TRACE(std::string(Case.Name) + (Stamped ? ", stamped" : ", without stamps"));
      SyntheticCameraSettings().Compression = Case.Compression;
      SyntheticCameraSettings().BitCount = Case.BitCount;
      SyntheticCameraSettings().RefuseAll = true;
      const std::string Switch = Stamped ? "True" : "False";
      StartWith("[Options]\nEnable text/text stamp=" + Switch + "\nEnable text/time stamp=" + Switch + "\n");
      FormGhost->vcPanel1->SetBounds(0, 0, Case.PanelWidth, Case.PanelHeight);
      const std::string File = Path("sized" + std::to_string(++Number) + ".avi");
      Record(File, 5, 1);
      EXPECT_EQ(Compositions, 5);
      ASSERT_EQ(Composed()->Width(), Case.PanelWidth) << "the live picture has the panel's size";
      const auto Recorded = Frames(File);
      ASSERT_EQ(Recorded.size(), 5u);
      for (const auto& Frame : Recorded) {
        EXPECT_EQ(Frame->Width(), 320) << "the movie keeps the camera's size";
        EXPECT_EQ(Frame->Height(), 240);
        if (Stamped)
          EXPECT_GT(StampPixels(Frame.get()), 20);
        else
          EXPECT_EQ(StampPixels(Frame.get()), 0);
      }
      Stop();
      ResetSyntheticCameraSettings();
    }
  }
}

// Stopping a stream from inside the composition of one of its frames releases the capture
// thread at once; the frame it let go of is neither written back nor recorded.
TEST_F(Streaming, AStreamStoppedWhileAFrameIsComposedEndsCleanly) {
  StartWith();
  DataModule1->TimerPreview->SetEnabled(false);
  DataModule1->Timer1->SetEnabled(false);
  const std::string File = Path("video02.avi");
  ASSERT_TRUE(FormGhost->Capture().SendCaptureMessage(WM_CAP_FILE_SET_CAPTURE_FILEA, 0,
                                                      reinterpret_cast<LPARAM>(File.c_str())));
  // The third composition stops the stream from within.
  TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
  const TNotifyEvent Counting = Options->OnChange;
  Options->OnChange = TNotifyEvent([this, Counting](TObject* Sender) {
    Counting(Sender);
    if (Compositions == 3) FormGhost->Capture().SendCaptureMessage(WM_CAP_STOP);
  });
  FormGhost->Capture().SetupSequenceCapture(true);
  int Seen = 0;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Capturing() && std::chrono::steady_clock::now() < Deadline) {
    Pump();
    if (Compositions > Seen) {
      Seen = Compositions;
      FClock->Advance(100);
    }
    std::this_thread::yield();
  }
  EXPECT_FALSE(Capturing());
  EXPECT_EQ(Compositions, 3);
  EXPECT_FALSE(FormGhost->Composer().Composing());
  EXPECT_EQ(Frames(File).size(), 2u) << "the frame being composed when the stream stopped stays out";
}

}  // namespace
