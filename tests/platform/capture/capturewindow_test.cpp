// The capture library as the program uses it: driver descriptions, a capture window made a child
// of a window of ours, every message sent to it, grabbing on the caller's thread, and streams
// whose frames the capture thread hands to the user-interface thread with a synchronous
// cross-thread send, stopped and aborted while that send waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/capture/avifile.h"
#include "platform/capture/capture.h"
#include "platform/capture/capturedialog.h"
#include "platform/user/user.h"
#include "tests/platform/capture/capture_support.h"
#include "tests/platform/capture/fakev4l2.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

using CaptureTest::WaitUntil;

constexpr UINT WM_FRAME_HANDOFF = WM_APP + 1;

// The program's side: a main window whose procedure takes the handed-off frames, and the
// callbacks the capture library calls.
struct TProgram {
  HWND MainWindow = nullptr;
  HWND CaptureWindow = nullptr;
  std::atomic<int> Grabbed{0};
  std::atomic<int> Composed{0};        // frames the user-interface thread handled
  std::atomic<int> HandOffs{0};        // hand-offs the capture thread began
  std::atomic<int> HandOffResults{0};  // hand-offs that came back with the program's answer
  std::atomic<bool> StopInsideHandOff{false};
  std::thread::id UiThread;
  std::atomic<bool> WrongThread{false};
  uint32_t FrameSum = 0;
};
TProgram* Program = nullptr;

// Runs on the thread that owns the main window. A cross-thread SendMessageA from the capture
// thread reaches it only while that thread processes messages, which is why the tests pump
// messages while they wait.
LRESULT MainWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_FRAME_HANDOFF) {
    // Every hand-off must arrive on the thread that built the fixture; any other thread sets the
    // flag the tests check.
    if (std::this_thread::get_id() != Program->UiThread) Program->WrongThread = true;
    ++Program->Composed;
    // Stops from inside the hand-off. The capture thread is still blocked in its SendMessageA to
    // this window while WM_CAP_STOP is handled. The exchange clears the flag, so only one stop is
    // ever sent.
    if (Program->StopInsideHandOff.exchange(false)) SendMessageA(Program->CaptureWindow, WM_CAP_STOP, 0, 0);
    // This answer is what VideoStreamCallback counts in HandOffResults. A released hand-off gives
    // back some value other than 1.
    return 1;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

LRESULT FrameCallback(HWND Window, LPVIDEOHDR Header) {
  // The library must pass the capture window the callback was registered on, and a header whose
  // data pointer is set.
  if (Window != Program->CaptureWindow || !Header->lpData) Program->WrongThread = true;
  ++Program->Grabbed;
  return TRUE;
}

// A frame callback that ends the session from inside, as the program's may when a message it
// handles there closes the program, and then still reads the frame it was given.
LRESULT DestroyingCallback(HWND Window, LPVIDEOHDR Header) {
  ++Program->Grabbed;
  // Destroys the capture window from inside its own callback. The loop below then still reads the
  // header and its bytes, so the frame must outlive the window until the callback returns.
  DestroyWindow(Window);
  uint32_t Sum = 0;
  // Sums dwBytesUsed bytes. The test only asks for a non-zero sum, which shows the data was still
  // there to read.
  for (DWORD I = 0; I < Header->dwBytesUsed; ++I) Sum += Header->lpData[I];
  Program->FrameSum = Sum;
  return TRUE;
}

// The video-stream callback hands the frame over and waits, as the program's does.
LRESULT VideoStreamCallback(HWND, LPVIDEOHDR Header) {
  // Counted before the send. This lets a test see that the capture thread has begun a hand-off
  // that is still waiting for an answer.
  ++Program->HandOffs;
  // Blocks the capture thread until the main window's thread handles the message, or until the
  // library releases the send without the program's answer.
  if (SendMessageA(Program->MainWindow, WM_FRAME_HANDOFF, 0, reinterpret_cast<LPARAM>(Header)) == 1)
    ++Program->HandOffResults;
  return TRUE;
}

class CaptureWindow : public ::testing::Test {
 protected:
  CaptureWindow() {
    // Published before any window exists, since the callbacks and MainWindowProc dereference
    // Program without checking it.
    Program = &State;
    State.UiThread = std::this_thread::get_id();
    WNDCLASSA Class{};
    Class.lpfnWndProc = MainWindowProc;
    Class.lpszClassName = "CaptureTestMain";
    RegisterClassA(&Class);
    State.MainWindow = CreateWindowExA(0, "CaptureTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                       nullptr, nullptr, nullptr, nullptr);
    // WS_CHILD without WS_VISIBLE, so the capture window starts hidden. Its 320 x 240 size is what
    // IsAHiddenChildWindowThatAnswersEveryMessage reads back as the client rectangle.
    State.CaptureWindow =
        capCreateCaptureWindowA("Korvane Window", WS_CHILD, 0, 0, 320, 240, State.MainWindow, 0);
  }
  ~CaptureWindow() override {
    DestroyWindow(State.MainWindow);  // takes the capture window (and any stream) with it
    // Cleared so that no function reaches this fixture's state once its members are gone.
    Program = nullptr;
  }

  // Sends on this thread, so the answer, and any callback the message runs inside the send, are
  // complete when Send returns.
  LRESULT Send(UINT Message, WPARAM WParam = 0, LPARAM LParam = 0) {
    return SendMessageA(State.CaptureWindow, Message, WParam, LParam);
  }
  template <typename TRecord>
  LRESULT SendRecord(UINT Message, TRecord& Record) {
    return Send(Message, sizeof(TRecord), reinterpret_cast<LPARAM>(&Record));
  }
  bool Capturing() {
    CAPSTATUS Status{};
    // False both when no driver is connected (GET_STATUS answers FALSE) and when the status says
    // capture is not running.
    return SendRecord(WM_CAP_GET_STATUS, Status) && Status.fCapturingNow;
  }
  // Reads the current setup first, so fields left alone keep their values. Rate 10 gives 1000000 /
  // 10 = 100000 microseconds a frame. A negative Seconds turns the limit off, so -1 runs until
  // stopped.
  void SetUpStream(int Rate, int Seconds) {
    CAPTUREPARMS Parameters{};
    ASSERT_TRUE(SendRecord(WM_CAP_GET_SEQUENCE_SETUP, Parameters));
    Parameters.dwRequestMicroSecPerFrame = 1000000 / Rate;
    // A yielding stream runs on its own capture thread, so WM_CAP_SEQUENCE returns at once.
    // AFrameCallbackMayDestroyTheWindowAndStillReadItsFrame sets FALSE to stream on this thread
    // instead.
    Parameters.fYield = TRUE;
    Parameters.fLimitEnabled = Seconds >= 0;
    Parameters.wTimeLimit = Seconds >= 0 ? Seconds : 0;
    ASSERT_TRUE(SendRecord(WM_CAP_SET_SEQUENCE_SETUP, Parameters));
  }
  void ProcessMessages() {
    MSG Message;
    while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Message);
  }
  // The program's "wait while capturing": ask the status, process messages, repeat. The manual
  // clock moves on one frame period for every frame the user-interface thread has handled.
  // Bounded by time, not by rounds: on a loaded machine the capture thread may not run for a
  // long while, and a count of rounds can run out before its first frame arrives.
  void WaitWhileCapturing(uint64_t Period) {
    int Handled = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Capturing() && std::chrono::steady_clock::now() < Deadline) {
      ProcessMessages();
      // Advances the clock once for each frame handled, not for each round, so the stream's time
      // limit is reached after exactly the frames it should hold. At 10 frames a second and a
      // one-second limit, that is ten advances of 100.
      if (State.Composed > Handled) {
        Handled = State.Composed;
        Clock->Advance(Period);
      }
      // Gives the capture thread a chance to run between rounds.
      std::this_thread::yield();
    }
  }

  // The destructor body destroys the windows before these members go, so any stream ends while the
  // scope, the manual clock and the folder still exist.
  TProgram State;
  CaptureTest::TCaptureScope Scope;
  // Stream timing moves only when a test advances this clock, as WaitWhileCapturing does once per
  // handled frame.
  TScopedManualClock Clock;
  // Receives the movies the tests write; Listing shows what is left in it.
  TTempFolder Folder;
};

TEST(CaptureDrivers, DescriptionsListTheCamerasThenTheSyntheticOneAndNothingElse) {
  // One fake device, so the list should be: index 0 the device's card name, index 1 the synthetic
  // camera, and nothing after.
  CaptureTest::TFakeV4L2System System;
  System.Add("/dev/video0").Card = "Desk Camera";
  CaptureTest::TCaptureScope Scope(&System);
  char Name[80], Version[80];
  ASSERT_TRUE(capGetDriverDescriptionA(0, Name, sizeof Name, Version, sizeof Version));
  EXPECT_STREQ(Name, "Desk Camera");
  EXPECT_STREQ(Version, "fakecam 6.1.12");
  ASSERT_TRUE(capGetDriverDescriptionA(1, Name, sizeof Name, Version, sizeof Version));
  EXPECT_STREQ(Name, "Synthetic Camera");
  EXPECT_STREQ(Version, "1.0");
  // Indexes past the last driver answer FALSE and leave the name buffer untouched.
  for (UINT Index = 2; Index <= 9; ++Index) {
    std::strcpy(Name, "untouched");
    EXPECT_FALSE(capGetDriverDescriptionA(Index, Name, sizeof Name, Version, sizeof Version));
    EXPECT_STREQ(Name, "untouched");
  }
  char Short[5];
  // A 5-byte buffer takes four characters and the terminator, giving "Synt". A null version
  // pointer with size 0 is accepted.
  ASSERT_TRUE(capGetDriverDescriptionA(1, Short, sizeof Short, nullptr, 0));
  EXPECT_STREQ(Short, "Synt");
}

// A driver that will not report its capabilities once connected.
class TSilentCamera : public TSyntheticCamera {
 public:
  TSilentCamera() : TSyntheticCamera(SyntheticCameraSettings()) {}
  // Refusing here makes WM_CAP_DRIVER_GET_CAPS answer FALSE while the connection itself stays up,
  // as the test below checks.
  bool AnswersCapabilities() const override { return false; }
};

TEST_F(CaptureWindow, AnIndexWithoutADriverIsAGapAndADriverMayRefuseItsCapabilities) {
  // Index 0: the synthetic camera; 1: no driver answers; 2: a camera without capabilities.
  InstallCaptureDriverList([] {
    // Entry 1 stays default-built, with no name and no opener, and is a gap in the list.
    std::vector<TCaptureDriverEntry> Drivers(3);
    Drivers[0].Name = "Synthetic Camera";
    Drivers[0].Open = [](std::string&) -> std::unique_ptr<TCaptureDriver> {
      return std::make_unique<TSyntheticCamera>(SyntheticCameraSettings());
    };
    Drivers[2].Name = "Silent Camera";
    Drivers[2].Open = [](std::string&) -> std::unique_ptr<TCaptureDriver> {
      return std::make_unique<TSilentCamera>();
    };
    return Drivers;
  });
  char Name[80] = "untouched", Version[80];
  EXPECT_TRUE(capGetDriverDescriptionA(0, Name, sizeof Name, Version, sizeof Version));
  std::strcpy(Name, "untouched");
  EXPECT_FALSE(capGetDriverDescriptionA(1, Name, sizeof Name, Version, sizeof Version));
  EXPECT_STREQ(Name, "untouched");
  ASSERT_TRUE(capGetDriverDescriptionA(2, Name, sizeof Name, Version, sizeof Version));
  EXPECT_STREQ(Name, "Silent Camera");

  // Connecting to the gap fails before any driver is opened.
  EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, 1), FALSE) << "the gap connects nothing";
  CAPDRIVERCAPS Caps{};
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 2), TRUE);
  EXPECT_EQ(SendRecord(WM_CAP_DRIVER_GET_CAPS, Caps), FALSE);
  CAPSTATUS Status{};
  EXPECT_EQ(SendRecord(WM_CAP_GET_STATUS, Status), TRUE) << "connected all the same";
  // Connecting to index 0 while connected to 2 switches drivers, and the synthetic camera answers
  // its capabilities.
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  EXPECT_EQ(SendRecord(WM_CAP_DRIVER_GET_CAPS, Caps), TRUE);
}

TEST_F(CaptureWindow, IsAHiddenChildWindowThatAnswersEveryMessage) {
  ASSERT_NE(State.CaptureWindow, nullptr);
  EXPECT_EQ(GetParent(State.CaptureWindow), State.MainWindow);
  EXPECT_FALSE(IsWindowVisible(State.CaptureWindow));
  RECT Client{};
  GetClientRect(State.CaptureWindow, &Client);
  EXPECT_EQ(Client.right, 320);
  EXPECT_EQ(Client.bottom, 240);

  // Before a driver is connected.
  CAPSTATUS Status{};
  CAPDRIVERCAPS Caps{};
  // Before any connection, every query answers FALSE or 0.
  EXPECT_EQ(SendRecord(WM_CAP_GET_STATUS, Status), FALSE);
  EXPECT_EQ(SendRecord(WM_CAP_DRIVER_GET_CAPS, Caps), FALSE);
  EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT), 0);
  EXPECT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), FALSE);
  EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, 1), FALSE) << "index 1 has no driver";
  EXPECT_EQ(Send(WM_CAP_DRIVER_CONNECT, WPARAM(-2)), FALSE) << "a name no longer installed";

  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  ASSERT_EQ(SendRecord(WM_CAP_DRIVER_GET_CAPS, Caps), TRUE);
  EXPECT_TRUE(Caps.fHasDlgVideoSource);
  EXPECT_TRUE(Caps.fCaptureInitialized);
  char Name[80];
  EXPECT_EQ(Send(WM_CAP_DRIVER_GET_NAMEA, sizeof Name, reinterpret_cast<LPARAM>(Name)), TRUE);
  EXPECT_STREQ(Name, "Synthetic Camera");
  EXPECT_EQ(Send(WM_CAP_PAL_AUTOCREATE, 100, 240), TRUE);

  // The program's connect: 24 bits at the preview size, then read the whole format back.
  BITMAPINFOHEADER Wanted = MakeVideoFormat(BI_RGB, 640, 480, 24);
  // 40 is sizeof(BITMAPINFOHEADER), the whole format for uncompressed 24-bit rows.
  EXPECT_EQ(Send(WM_CAP_SET_VIDEOFORMAT, 40, reinterpret_cast<LPARAM>(&Wanted)), TRUE);
  // With no buffer, GET_VIDEOFORMAT answers the size the format needs. The next call, given that
  // size, fills the buffer and answers the bytes written.
  const LRESULT FormatSize = Send(WM_CAP_GET_VIDEOFORMAT);
  ASSERT_EQ(FormatSize, 40);
  std::vector<uint8_t> Format(static_cast<size_t>(FormatSize));
  EXPECT_EQ(Send(WM_CAP_GET_VIDEOFORMAT, WPARAM(FormatSize), reinterpret_cast<LPARAM>(Format.data())), 40);
  BITMAPINFOHEADER Header;
  std::memcpy(&Header, Format.data(), sizeof Header);
  EXPECT_EQ(Header.biWidth, 640);
  // 24 bits are 3 bytes a pixel, and 640 * 3 = 1920 is already a multiple of 4, so the image is
  // 640 * 480 * 3 = 921600 bytes with no row padding.
  EXPECT_EQ(Header.biSizeImage, 640u * 480 * 3);
  ASSERT_EQ(SendRecord(WM_CAP_GET_STATUS, Status), TRUE);
  EXPECT_EQ(Status.uiImageWidth, 640u);
  EXPECT_EQ(Status.uiImageHeight, 480u);

  const std::string File = Folder.File("video01.avi");
  EXPECT_EQ(Send(WM_CAP_FILE_SET_CAPTURE_FILEA, 0, reinterpret_cast<LPARAM>(File.c_str())), TRUE);
  char Read[260];
  EXPECT_EQ(Send(WM_CAP_FILE_GET_CAPTURE_FILEA, sizeof Read, reinterpret_cast<LPARAM>(Read)), TRUE);
  EXPECT_EQ(File, Read);
  EXPECT_EQ(Send(WM_CAP_SET_USER_DATA, 0, 1234), TRUE);
  EXPECT_EQ(Send(WM_CAP_GET_USER_DATA), 1234);
  EXPECT_EQ(Send(WM_CAP_SET_PREVIEW, TRUE), TRUE);
  EXPECT_EQ(Send(WM_CAP_SET_OVERLAY, TRUE), FALSE);
  EXPECT_EQ(Send(WM_CAP_STOP), TRUE) << "nothing running: stopped already";
  EXPECT_EQ(Send(WM_CAP_ABORT), TRUE);

  EXPECT_EQ(Send(WM_CAP_DRIVER_DISCONNECT), TRUE);
  // The second disconnect answers FALSE because nothing is connected any more.
  EXPECT_EQ(Send(WM_CAP_DRIVER_DISCONNECT), FALSE);

  // A destroyed capture window makes every message a no-op answering 0.
  const HWND Gone = State.CaptureWindow;
  DestroyWindow(Gone);
  EXPECT_FALSE(IsWindow(Gone));
  // The destroyed window's handle takes the message and answers 0.
  EXPECT_EQ(SendMessageA(Gone, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
}

TEST_F(CaptureWindow, GrabbingRunsTheFrameCallbackInsideTheSend) {
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<LPARAM>(FrameCallback)), TRUE);
  // The callback has already run when Send returns, because grabbing runs on the calling thread.
  EXPECT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), TRUE);
  EXPECT_EQ(State.Grabbed, 1);
  EXPECT_EQ(Send(WM_CAP_GRAB_FRAME), TRUE);
  EXPECT_EQ(State.Grabbed, 2);
  // A null callback unregisters the previous one; the grab after it still succeeds but calls
  // nothing.
  ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_FRAME, 0, 0), TRUE);
  EXPECT_EQ(Send(WM_CAP_GRAB_FRAME_NOSTOP), TRUE);
  EXPECT_EQ(State.Grabbed, 2);
  EXPECT_FALSE(State.WrongThread);
}

TEST_F(CaptureWindow, AFrameCallbackMayDestroyTheWindowAndStillReadItsFrame) {
  // A grabbed frame, and a stream that runs on this thread.
  for (const bool Stream : {false, true}) {
    SCOPED_TRACE(Stream ? "stream on this thread" : "grab");
    // The first round destroys the window, so the second round builds a new one just as the
    // fixture does.
    if (!IsWindow(State.CaptureWindow))
      State.CaptureWindow =
          capCreateCaptureWindowA("Korvane Window", WS_CHILD, 0, 0, 320, 240, State.MainWindow, 0);
    State.Grabbed = 0;
    State.FrameSum = 0;
    ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
    if (Stream) {
      ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<LPARAM>(DestroyingCallback)), TRUE);
      CAPTUREPARMS Parameters{};
      ASSERT_TRUE(SendRecord(WM_CAP_GET_SEQUENCE_SETUP, Parameters));
      Parameters.dwRequestMicroSecPerFrame = 100000;
      // Without yielding, the stream runs inside the WM_CAP_SEQUENCE_NOFILE send on this thread.
      // With no limit, it ends because the callback destroys the window.
      Parameters.fYield = FALSE;
      Parameters.fLimitEnabled = FALSE;
      ASSERT_TRUE(SendRecord(WM_CAP_SET_SEQUENCE_SETUP, Parameters));
      EXPECT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), TRUE);
    } else {
      ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_FRAME, 0, reinterpret_cast<LPARAM>(DestroyingCallback)), TRUE);
      EXPECT_EQ(Send(WM_CAP_GRAB_FRAME), TRUE);
    }
    EXPECT_EQ(State.Grabbed, 1) << "the destroyed session calls the program no more";
    EXPECT_GT(State.FrameSum, 0u) << "the frame was there to read after the window went";
    EXPECT_FALSE(IsWindow(State.CaptureWindow));
    // The session is gone with its window, so the next grab answers 0.
    EXPECT_EQ(Send(WM_CAP_GRAB_FRAME), 0);
  }
}

TEST_F(CaptureWindow, AMovieHandsEveryFrameToTheUserInterfaceThreadAndEndsAtItsLimit) {
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<LPARAM>(VideoStreamCallback)), TRUE);
  const std::string File = Folder.File("video01.avi");
  // The answer is not checked here; the file's existence and length are checked after the stream
  // ends.
  Send(WM_CAP_FILE_SET_CAPTURE_FILEA, 0, reinterpret_cast<LPARAM>(File.c_str()));
  SetUpStream(10, 1);
  ASSERT_EQ(Send(WM_CAP_SEQUENCE), TRUE);
  WaitWhileCapturing(100);
  EXPECT_FALSE(Capturing());
  // One second at 10 frames a second: ten frames handled, ten answered hand-offs, and ten frames
  // in the movie.
  EXPECT_EQ(State.Composed, 10);
  EXPECT_EQ(State.HandOffResults, 10);
  EXPECT_FALSE(State.WrongThread) << "every frame was handled on the user-interface thread";
  PAVISTREAM Stream = nullptr;
  ASSERT_EQ(AVIStreamOpenFromFileA(&Stream, File.c_str(), streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr),
            AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(Stream), 10);
  AVIStreamRelease(Stream);
}

TEST_F(CaptureWindow, StopAndAbortReleaseAHandOffTheUserInterfaceThreadNeverTakes) {
  for (const UINT Ending : {WM_CAP_STOP, WM_CAP_ABORT}) {
    SCOPED_TRACE(Ending == WM_CAP_STOP ? "stop" : "abort");
    // Resets the counters for each round. Composed is not reset, because it must stay 0 through
    // both rounds.
    State.HandOffs = 0;
    State.HandOffResults = 0;
    ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
    ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<LPARAM>(VideoStreamCallback)), TRUE);
    // No limit, so only the stop or the abort can end this stream.
    SetUpStream(10, -1);
    ASSERT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), TRUE);
    // The first frame is due at once; its hand-off waits for this thread, which does not look.
    ASSERT_TRUE(WaitUntil([&] { return State.HandOffs == 1; }));
    // Sent from this thread, which the waiting hand-off needs. The stop or abort has to release
    // that send itself, or the two threads would each wait for the other.
    EXPECT_EQ(Send(Ending), TRUE);
    EXPECT_FALSE(Capturing());
    EXPECT_EQ(State.HandOffResults, 0) << "the hand-off came back without the program's answer";
    EXPECT_EQ(State.Composed, 0);
    // Pumping after the stop shows the released send was not left queued for the window.
    ProcessMessages();
    EXPECT_EQ(State.Composed, 0) << "a released hand-off never reaches the window";
  }
}

TEST_F(CaptureWindow, AStopSentWhileHandlingAHandOffEndsTheStream) {
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<LPARAM>(VideoStreamCallback)), TRUE);
  SetUpStream(10, -1);
  ASSERT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), TRUE);
  // Armed after the stream starts. The first hand-off sends WM_CAP_STOP from inside
  // MainWindowProc, while the capture thread waits for that very message's answer.
  State.StopInsideHandOff = true;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Bounded by time like WaitWhileCapturing, but without advancing the clock, so only the first
  // frame ever comes due.
  while (Capturing() && std::chrono::steady_clock::now() < Deadline) {
    ProcessMessages();
    std::this_thread::yield();
  }
  EXPECT_FALSE(Capturing());
  EXPECT_EQ(State.Composed, 1);
  // The window can stream again afterwards: the block on the old capture thread is gone.
  State.Composed = 0;
  // Streaming again on the same window needs the previous capture thread to have let go of its
  // hand-off.
  SetUpStream(10, 1);
  ASSERT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), TRUE);
  WaitWhileCapturing(100);
  EXPECT_EQ(State.Composed, 10);
}

TEST_F(CaptureWindow, DriverDialogsRunTheInstalledHandlerWhichMayStartAStream) {
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  std::vector<TCaptureDialog> Shown;
  // Called for every dialog request that reaches the handler; returning true completes the dialog
  // request with TRUE.
  SetCaptureDialogHandler([&](HWND Window, TCaptureDialog Dialog, TCaptureDialogTarget&) {
    EXPECT_EQ(Window, State.CaptureWindow);
    Shown.push_back(Dialog);
    // Starts a stream from inside the handler, while the WM_CAP_DLG_VIDEOSOURCE send is still
    // being handled.
    if (Dialog == TCaptureDialog::Source) {
      // What the delayed preview does from inside the source dialog.
      SetUpStream(10, -1);
      EXPECT_EQ(Send(WM_CAP_SEQUENCE_NOFILE), TRUE);
    }
    return true;
  });
  EXPECT_EQ(Send(WM_CAP_DLG_VIDEOFORMAT), TRUE);
  EXPECT_EQ(Send(WM_CAP_DLG_VIDEOSOURCE), TRUE);
  // The stream keeps running after the dialog that started it returns.
  EXPECT_TRUE(Capturing());
  EXPECT_EQ(Send(WM_CAP_STOP), TRUE);
  EXPECT_EQ(Send(WM_CAP_DLG_VIDEODISPLAY), FALSE) << "the camera has no display dialog";
  EXPECT_EQ(Send(WM_CAP_DLG_VIDEOCOMPRESSION), TRUE);
  SetCaptureDialogHandler(nullptr);
  EXPECT_EQ(Send(WM_CAP_DLG_VIDEOSOURCE), TRUE) << "without a handler a dialog closes at once";
  // The display request never reached the handler, and the last source request came after the
  // handler was removed, so three dialogs are recorded.
  EXPECT_EQ(Shown, (std::vector<TCaptureDialog>{TCaptureDialog::Format, TCaptureDialog::Source,
                                                TCaptureDialog::Compression}));
}

TEST_F(CaptureWindow, DestroyingTheWindowEndsItsStreamAndCompletesTheMovie) {
  ASSERT_EQ(Send(WM_CAP_DRIVER_CONNECT, 0), TRUE);
  ASSERT_EQ(Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, reinterpret_cast<LPARAM>(VideoStreamCallback)), TRUE);
  const std::string File = Folder.File("video01.avi");
  Send(WM_CAP_FILE_SET_CAPTURE_FILEA, 0, reinterpret_cast<LPARAM>(File.c_str()));
  // A 60-second limit, so the stream is still running when the window is destroyed.
  SetUpStream(10, 60);
  ASSERT_EQ(Send(WM_CAP_SEQUENCE), TRUE);
  ASSERT_TRUE(WaitUntil([&] { return State.HandOffs == 1; }));
  // Destroys the window while the first hand-off still waits. DestroyWindow must end the stream
  // and finish the movie before it returns.
  EXPECT_TRUE(DestroyWindow(State.CaptureWindow));
  // Only the movie is left in the folder.
  EXPECT_EQ(Folder.Listing(), "video01.avi");
}

}  // namespace
