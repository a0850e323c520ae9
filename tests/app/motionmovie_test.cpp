// The motion movie with the synthetic camera: a scripted motion seen by the preview, the response
// recording video01.avi with the older movies moved up, the movie by hand with detection off,
// a movie of no length, and a real close while a movie records.
//
// A movie holds the user-interface thread inside the response, where it waits for the capture
// thread's frames; a helper thread moves the manual clock on whenever both threads wait for it,
// so the movie runs without real time passing and holds every frame however slow the threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/webcam/motion.h"
#include "platform/capture/avifile.h"
#include "platform/capture/capturesession.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/core/timer.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "tests/app/livepicture.h"
#include "tests/app/picturetest.h"
#include "tests/platform/forms/alloc_counter.h"

namespace {

// Moves the manual clock on by Step milliseconds whenever every thread of the movie waits for
// it: the user-interface thread, held in the response, and while a stream runs the capture thread
// too, for its next frame's time. Installed as the clock meanwhile, it sees every wait.
//
// Moving on whenever some thread waits is not enough. The capture thread makes, hands over and
// writes a frame while the user-interface thread waits for its next message, and it waits for
// the composition of its frame (a cross-thread send, which waits on the clock as well) while the
// user-interface thread composes; on a slow run the clock then passed the frame times meanwhile,
// the stream dropped them, and a movie held one frame. Held in step, each frame is written
// before the clock reaches the next one's time, however slowly either thread runs.
class TClockDriver : public TClock {
 public:
  TClockDriver(TManualClock& Base, uint64_t Step)
      : FBase(Base), FStep(Step), FPrevious(&Clock()), FUserInterface(std::this_thread::get_id()) {
    InstallClock(this);
    FThread = std::thread([this] {
      while (!FStop) {
        AdvanceWhenAllWait();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  ~TClockDriver() override {
    FStop = true;
    FThread.join();
    InstallClock(FPrevious);
    // A thread that read this clock just before it was replaced may still be inside a call on it:
    // the folder watcher's post wakes the window's queue through the clock under the window
    // table's lock. Taking that lock once waits such a call out before this clock goes.
    IsWindow(nullptr);
    // A thread still waiting through this clock (a movie cut short by a failed check) is moved
    // on until it has left, so that it does not come back into a clock that is gone.
    for (;;) {
      {
        std::lock_guard<std::mutex> Lock(FMutex);
        if (FWaits.empty()) break;
      }
      FBase.Advance(FStep);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  uint64_t TickCount() override { return FBase.TickCount(); }
  TDateTime Now() override { return FBase.Now(); }
  void Sleep(uint32_t Milliseconds) override {
    FBase.Sleep(Milliseconds);
    AfterWait();
  }
  void WakeWaiters(const std::atomic<bool>& Cancel) override { FBase.WakeWaiters(Cancel); }

  bool WaitUntilTick(uint64_t Deadline, const std::atomic<bool>& Cancel) override {
    const bool Reached = TrackedWait(Deadline, Cancel);
    AfterWait();
    return Reached;
  }

  // Runs on the user-interface thread whenever it comes back from a wait or a sleep.
  void SetAfterUserInterfaceWait(std::function<void()> Then) { FAfterWait = std::move(Then); }

 private:
  void AfterWait() {
    if (FAfterWait && std::this_thread::get_id() == FUserInterface) FAfterWait();
  }

  bool TrackedWait(uint64_t Deadline, const std::atomic<bool>& Cancel) {
    TWait Wait{std::this_thread::get_id(), Deadline, &Cancel, nullptr};
    // The stream is looked up on the user-interface thread, whose window it belongs to, so it
    // cannot go away while that thread waits here. The capture window keeps its session at offset 0
    // of its extra window bytes.
    if (Wait.Thread == FUserInterface && FormGhost && FormGhost->Capture().CaptureWindow())
      Wait.Stream = reinterpret_cast<const TCaptureSession*>(
          GetWindowLongPtrA(FormGhost->Capture().CaptureWindow(), 0));
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FWaits.push_back(&Wait);
    }
    TScopeExit Leave([this, &Wait] {
      std::lock_guard<std::mutex> Lock(FMutex);
      FWaits.erase(std::find(FWaits.begin(), FWaits.end(), &Wait));
    });
    return FBase.WaitUntilTick(Deadline, Cancel);
  }

  struct TWait {
    std::thread::id Thread;
    uint64_t Deadline;
    const std::atomic<bool>* Cancel;
    // The user-interface thread's capture stream (its capture window's session), if any.
    const TCaptureSession* Stream;
  };

  // Whether the wait still holds its thread: neither its time nor its cancel has come.
  bool Blocked(const TWait& Wait) { return !Wait.Cancel->load() && FBase.TickCount() < Wait.Deadline; }

  void AdvanceWhenAllWait() {
    // The waits stay as they are while the lock is held: a thread leaving one takes it first.
    std::lock_guard<std::mutex> Lock(FMutex);
    const auto UserInterface = std::find_if(FWaits.begin(), FWaits.end(),
                                            [this](TWait* Wait) { return Wait->Thread == FUserInterface; });
    if (UserInterface == FWaits.end() || !Blocked(**UserInterface)) return;
    // While the user-interface thread waits, a thread waiting besides it can only be the capture
    // thread waiting for its next frame's time: its other wait, for a frame's composition, has
    // woken the user-interface thread.
    const TCaptureSession* Stream = (*UserInterface)->Stream;
    if (Stream && Stream->Capturing() && std::none_of(FWaits.begin(), FWaits.end(), [this](TWait* Wait) {
          return Wait->Thread != FUserInterface && Blocked(*Wait);
        }))
      return;
    FBase.Advance(FStep);
  }

  TManualClock& FBase;
  const uint64_t FStep;
  TClock* FPrevious;
  const std::thread::id FUserInterface;
  std::mutex FMutex;
  std::vector<TWait*> FWaits;
  std::atomic<bool> FStop{false};
  std::function<void()> FAfterWait;
  std::thread FThread;
};

// The frames of the movie at Path; -1 when it does not open as a movie.
long MovieFrames(const std::string& Path) {
  PAVISTREAM Stream = nullptr;
  if (AVIStreamOpenFromFileA(&Stream, Path.c_str(), streamtypeVIDEO, 0, OF_SHARE_DENY_WRITE, nullptr) !=
      AVIERR_OK)
    return -1;
  const long Frames = AVIStreamLength(Stream);
  AVIStreamRelease(Stream);
  return Frames;
}

class MotionMovie : public TLivePictureTest {
 protected:
  std::string Movies() const { return Path("My Pictures/"); }

  // Preview ticks on the manual clock until Done holds; false after a generous real-time wait.
  bool RunUntil(const std::function<bool()>& Done) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Deadline) return false;
      Advance(10, 10);
    }
    return true;
  }

  bool Recording() {
    CAPSTATUS Status{};
    return FormGhost->Capture().SendCaptureMessage(WM_CAP_GET_STATUS, sizeof Status,
                                                   reinterpret_cast<LPARAM>(&Status)) &&
           Status.fCapturingNow;
  }

  // Movies 1, 2 and 99 of a user's earlier runs.
  void WriteOldMovies() {
    std::filesystem::create_directory(Movies());
    for (int Number : {1, 2, 99})
      WriteText(MovieFileName("My Pictures/", Number), "old " + std::to_string(Number));
  }
};

// With detection on, the check reuses its buffers frame after frame: nothing frame-sized comes
// from the heap, for frames of 24-bit rows (compared where they lie) and of YUY2 (read first).
TEST_F(MotionMovie, TheCheckAllocatesNothingFrameAfterFrame) {
  for (const DWORD Code : {DWORD(BI_RGB), DWORD(mmioFOURCC('Y', 'U', 'Y', '2'))}) {
    SCOPED_TRACE(Code == BI_RGB ? "24-bit" : "YUY2");
    SyntheticCameraSettings().Compression = Code;
    SyntheticCameraSettings().RefusedCodes.clear();
    if (Code != BI_RGB) SyntheticCameraSettings().RefusedCodes.push_back(BI_RGB);
    StartWith("[Options]\nEnable motion detection=True\n");
    for (int Warm = 0; Warm < 6; ++Warm) Tick();
    ASSERT_EQ(FormGhost->Motion().SnapshotSize(), 320 * 240 * 3);
    const std::set<const uint8_t*> Buffers = {FormGhost->Motion().Snapshot().data(),
                                              FormGhost->Motion().FrameScratch().data()};
    GLargeAllocations = 0;
    GLargeAllocation = 320 * 240;
    for (int Frame = 0; Frame < 30; ++Frame) Tick();
    GLargeAllocation = SIZE_MAX;
    EXPECT_EQ(GLargeAllocations, 0);
    EXPECT_TRUE(Buffers.count(FormGhost->Motion().Snapshot().data()));
    EXPECT_FALSE(DataModule1->TimerMotion->Enabled()) << "the still card is no motion";
    Stop();
  }
}

TEST_F(MotionMovie, AMotionRecordsVideo01AndMovesTheOlderMoviesUp) {
  // The preview shows a still card, then a few moving frames, then the card again.
  SyntheticCameraSettings().MotionFirst = 12;
  SyntheticCameraSettings().MotionCount = 3;
  WriteOldMovies();
  StartWith(
      "[Options]\nEnable motion detection=True\nMotion detection Capture video=True\nMotion detection "
      "Picture=True\n"
      "Motion detection Capture video (sec)=2\nFrame Rate=5\n");
  ASSERT_FALSE(ConnectedDriver().empty());
  TClockDriver Driver(FClock.Get(), 5);
  ASSERT_TRUE(RunUntil([&] { return FormGhost->vcShapeBtnMotion->Color() == clYellow; }))
      << "the motion was seen";
  ASSERT_TRUE(RunUntil(
      [&] { return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy(); }));
  // Two seconds at five frames a second.
  EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 10);
  EXPECT_EQ(ReadText(MovieFileName("My Pictures/", 2)), "old 1");
  EXPECT_EQ(ReadText(MovieFileName("My Pictures/", 3)), "old 2");
  EXPECT_FALSE(Exists(MovieFileName("My Pictures/", 99))) << "the oldest movie made room";
  // The motion picture, and the preview going on after the movie.
  EXPECT_TRUE(Exists("My Pictures/kv0001.jpg"));
  EXPECT_TRUE(DataModule1->TimerPreview->Enabled());
  EXPECT_TRUE(DataModule1->ActionVideoOptions->Enabled());
  // The indication ends the movie length after the last motion.
  ASSERT_TRUE(RunUntil([&] { return !DataModule1->TimerMovie->Enabled(); }));
  EXPECT_EQ(FormGhost->vcShapeBtnMotion->Color(), clLime);
}

// A preview tick from inside the composition of one of a movie's frames (a picture saved from
// the tray takes its fresh frame so) neither grabs nor waits for the movie's end, which would wait
// in turn for the frame the tick interrupts; and the window brought back from the tray meanwhile
// leaves the preview stopped until the movie's end, as the movie stopped it.
TEST_F(MotionMovie, TicksAndTheTrayDuringAMoviesFrameLetTheMovieEnd) {
  for (const bool FromTheTray : {false, true}) {
    SCOPED_TRACE(FromTheTray ? "restored from the tray" : "a preview tick");
    // In the tray the frames are composed while motion detection watches.
    StartWith(
        "[Options]\nMotion detection Capture video (sec)=2\nFrame Rate=5\nEnable motion detection=True\n");
    TClockDriver Driver(FClock.Get(), 5);
    if (FromTheTray) FormGhost->MinimizedToTray();
    TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
    const TNotifyEvent Counting = Options->OnChange;
    int Interrupted = 0;
    bool PreviewDuringTheMovie = false;
    Options->OnChange = TNotifyEvent([&, Counting](TObject* Sender) {
      Counting(Sender);
      if (Interrupted > 0 || !Recording()) return;
      ++Interrupted;
      if (FromTheTray) {
        FormGhost->RestoredFromTray();
        PreviewDuringTheMovie = DataModule1->TimerPreview->Enabled();
      } else {
        FormGhost->Capture().PreviewTick();
      }
    });
    DataModule1->ActionMovie->Execute();
    ASSERT_TRUE(RunUntil(
        [&] { return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy(); }));
    EXPECT_EQ(Interrupted, 1);
    EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 10);
    EXPECT_FALSE(PreviewDuringTheMovie);
    EXPECT_TRUE(DataModule1->TimerPreview->Enabled()) << "the preview goes on after the movie";
    Stop();
    std::filesystem::remove_all(Movies());
  }
}

// The camera keeps its size while a movie records: gamer view entered meanwhile shows the movie's
// size, and its own size, which the user stored, is asked for once the movie is over rather than
// replaced by the movie's.
TEST_F(MotionMovie, GamerViewEnteredDuringAMovieKeepsItsOwnSize) {
  StartWith(
      "[Options]\nVideo Window Size=352 x 288\nVideo Window Size Gamer=176 x 144\n"
      "Motion detection Capture video (sec)=2\nFrame Rate=5\n");
  ASSERT_EQ(FormGhost->VideoWidth(), 352);
  TClockDriver Driver(FClock.Get(), 5);
  TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
  const TNotifyEvent Counting = Options->OnChange;
  int SizeDuringTheMovie = 0;
  Options->OnChange = TNotifyEvent([&, Counting](TObject* Sender) {
    Counting(Sender);
    if (SizeDuringTheMovie != 0 || !Recording()) return;
    Option("Gamer View Enable")->SetChecked(true);
    Option("Gamer View Enable")->DoItemChanged();
    SizeDuringTheMovie = FormGhost->VideoWidth();
  });
  DataModule1->ActionMovie->Execute();
  ASSERT_TRUE(RunUntil(
      [&] { return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy(); }));
  Options->OnChange = Counting;
  EXPECT_EQ(SizeDuringTheMovie, 352);
  EXPECT_EQ(Option("Video Window Size Gamer")->EditText(), "176 x 144");
  EXPECT_EQ(FormGhost->VideoWidth(), 176) << "asked for once the movie was over";
  EXPECT_EQ(FormGhost->ClientWidth(), FormGhost->Splitter1->Width() + 176 + 2);
  EXPECT_EQ(Option("Video Window Size")->EditText(), "352 x 288");
}

// A size chosen in the row, or stepped to with the size action, while a movie records is the
// user's choice: the picture keeps the movie's size meanwhile, and the chosen size is asked for
// once the movie is over, not replaced by the movie's.
TEST_F(MotionMovie, ASizeChosenDuringAMovieIsAskedForAfterIt) {
  struct TCase {
    const char* Name;
    std::function<void()> Choose;
  };
  const TCase Cases[] = {
      {"in the row",
       [] {
         Option("Video Window Size")->SetEditText("640 x 480");
         FormGhost->InspectorOptionsItems0Items5ItemChanged(nullptr, nullptr, "640 x 480");
       }},
      {"with the size action", [] { DataModule1->ActionVideoWindowSize->Execute(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    StartWith(
        "[Options]\nVideo Window Size=352 x 288\nMotion detection Capture video (sec)=2\nFrame Rate=5\n");
    ASSERT_EQ(FormGhost->VideoWidth(), 352);
    {
      TClockDriver Driver(FClock.Get(), 5);
      TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
      const TNotifyEvent Counting = Options->OnChange;
      int SizeDuringTheMovie = 0;
      std::string RowDuringTheMovie;
      Options->OnChange = TNotifyEvent([&, Counting](TObject* Sender) {
        Counting(Sender);
        if (SizeDuringTheMovie != 0 || !Recording()) return;
        Case.Choose();
        SizeDuringTheMovie = FormGhost->VideoWidth();
        RowDuringTheMovie = Option("Video Window Size")->EditText();
      });
      DataModule1->ActionMovie->Execute();
      ASSERT_TRUE(RunUntil([&] {
        return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy();
      }));
      Options->OnChange = Counting;
      EXPECT_EQ(SizeDuringTheMovie, 352) << "the movie keeps its size";
      EXPECT_EQ(RowDuringTheMovie, "640 x 480");
      EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 10);
    }
    EXPECT_EQ(Option("Video Window Size")->EditText(), "640 x 480");
    EXPECT_EQ(FormGhost->VideoWidth(), 640) << "asked for once the movie was over";
    EXPECT_EQ(FormGhost->VideoHeight(), 480);
    Stop();
    std::filesystem::remove_all(Movies());
  }
}

TEST_F(MotionMovie, AMovieByHandRecordsWithDetectionOff) {
  // A file of the user's under the name a new movie is first recorded as stays as it is.
  std::filesystem::create_directory(Movies());
  WriteText("My Pictures/video00.avi", "a file of the user's");
  StartWith(
      "[Options]\nPlay Sound motion detection=True\nMotion detection Picture=True\n"
      "Motion detection Capture video (sec)=1\nFrame Rate=4\n");
  ASSERT_TRUE(DataModule1->ActionMovie->Enabled());
  TClockDriver Driver(FClock.Get(), 5);
  DataModule1->ActionMovie->Execute();
  ASSERT_TRUE(RunUntil(
      [&] { return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy(); }));
  EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 4);
  EXPECT_EQ(ReadText("My Pictures/video00.avi"), "a file of the user's");
  EXPECT_FALSE(Exists("My Pictures/video00 (2).avi")) << "the movie was recorded beside it, then numbered";
  // The motion sound played; no picture was saved.
  EXPECT_TRUE(Exists("dog.wav"));
  EXPECT_FALSE(Exists("My Pictures/kv0001.jpg"));
  ASSERT_TRUE(RunUntil([&] { return !DataModule1->ActionMovie->Checked(); }));
  EXPECT_EQ(FormGhost->vcLabelMotion->Caption(), "motion");
}

// A movie by hand asked for just before a page switch comes due while the switch lays the Image
// page out, which holds the keyboard and the mouse until the page is there. The movie records once
// the switch is over: recorded inside it, it kept the keys waiting for its whole length, and the
// repeats of an arrow key held meanwhile ran on through the album after the key was let go. A key
// pressed during the movie now acts during the movie, on the page that was opened.
TEST_F(MotionMovie, AMovieDueDuringAPageSwitchRecordsAfterItAndKeysActMeanwhile) {
  std::filesystem::create_directory(Movies());
  for (const char* Name : {"a.jpg", "b.jpg", "c.jpg"})
    WriteJpegFile(Movies() + Name, 40, 30, [](int, int) { return 0x808080u; });
  StartWith("[Options]\nMotion detection Capture video (sec)=1\nFrame Rate=4\n");
  FormGhost->vcButtonGroupTitlevcShapeBtnAlbum->SetDown(true);
  FormGhost->vcButtonGroupTitlevcShapeBtnAlbumClick(nullptr);
  Pump();
  FormGhost->ShellListView1->SetItemIndex(0);
  FormGhost->ShellListView1Click(nullptr);
  Pump();
  ASSERT_EQ(FormGhost->vcLabelImageName->Caption(), "a.jpg");

  TClockDriver Driver(FClock.Get(), 5);
  TvcBitmapOptions* Options = FormGhost->ImageMain->BitmapOptions();
  const TNotifyEvent Counting = Options->OnChange;
  int Frames = 0;
  bool FrameWhileHeld = false;
  std::string ShownAtTheLastFrame;
  Options->OnChange = TNotifyEvent([&, Counting](TObject* Sender) {
    Counting(Sender);
    if (!Recording()) return;
    if (InputHeld()) {
      // The movie records inside the switch.
      FrameWhileHeld = true;
      return;
    }
    // A key stroke at the movie's first frame; the last frame tells whether it has acted.
    if (Frames++ == 0) InjectKeyStroke(VK_RIGHT);
    ShownAtTheLastFrame = FormGhost->vcLabelImageName->Caption();
  });
  FormGhost->vcButtonGroupTitlevcShapeBtnImage->SetDown(true);
  DataModule1->ActionMovie->Execute();
  // The response is due (the shortest timer period from the action) by the time the title button's
  // click runs.
  FClock.Get().Advance(USER_TIMER_MINIMUM + 5);
  FormGhost->vcButtonGroupTitlevcShapeBtnImageClick(nullptr);
  EXPECT_FALSE(FrameWhileHeld) << "the movie was recorded inside the page switch";
  ASSERT_TRUE(RunUntil(
      [&] { return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy(); }));
  Options->OnChange = Counting;
  EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 4);
  EXPECT_EQ(ShownAtTheLastFrame, "b.jpg") << "the arrow key acted during the movie";
  EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetImage);
}

// A step holding the input that outlasts the movie's length (the album opening on a large
// folder) puts the response off past the time the indication would end: the movie by hand keeps
// its mark until the response has run, and is recorded once the step is over.
TEST_F(MotionMovie, AMovieByHandPutOffLongerThanItsLengthIsStillRecorded) {
  StartWith("[Options]\nMotion detection Capture video (sec)=1\nFrame Rate=4\n");
  DataModule1->ActionMovie->Execute();
  {
    const TInputHold Hold;
    Advance(2000, 10);
    EXPECT_FALSE(Recording());
    EXPECT_TRUE(DataModule1->ActionMovie->Checked()) << "still marked as a movie by hand";
  }
  // Both put-off ticks are due when the step is over: the response comes first, and the
  // indication, due meanwhile, must not end inside it before it has read the mark.
  FClock.Get().Advance(100);
  TClockDriver Driver(FClock.Get(), 5);
  ASSERT_TRUE(RunUntil(
      [&] { return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy(); }));
  EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 4);
  ASSERT_TRUE(RunUntil([&] { return !DataModule1->ActionMovie->Checked(); })) << "the indication ends after";
}

// A movie recorded inside a step that holds the input sleeps between its frames with a key typed
// meanwhile still queued: woken by the key at once each time, it spun for as long as the hold
// lasted, and the clock here, which moves on only while the thread waits, never reached the
// movie's end. The key keeps its place until the step is over.
TEST_F(MotionMovie, AMovieInsideAHeldStepSleepsWithAKeyQueued) {
  StartWith(
      "[Options]\nEnable motion detection=True\nMotion detection Capture video=True\nMotion detection "
      "Capture video (sec)=1\nFrame "
      "Rate=4\n");
  {
    TClockDriver Driver(FClock.Get(), 5);
    const TInputHold Hold;
    InjectKeyStroke(VK_SHIFT);
    FormGhost->MotionResponse().RespondToMotion();
    EXPECT_NE(GetQueueStatus(QS_KEY) & 0xFFFF, 0u) << "the held key was taken inside the step";
  }
  EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 4);
  Pump();
  EXPECT_EQ(GetQueueStatus(QS_KEY) & 0xFFFF, 0u);
}

// A movie at the camera's size carries the stamps: its frames are the composed pictures, text
// stamp included, whatever the size; also while a saved picture is shown, when the live image
// gives the movie no picture of its own and the last composed one is recorded.
TEST_F(MotionMovie, AMovieCarriesTheStampsAtTheCameraSize) {
  struct TCase {
    const char* Name;
    const char* Chosen;
    int ForcedWidth, ForcedHeight;
    int Width, Height;
    bool LastShot;
  } Cases[] = {
      {"640 x 480 chosen", "640 x 480", 0, 0, 640, 480, false},
      {"a camera that delivers 1280 x 720 only", "320 x 240", 1280, 720, 1280, 720, false},
      {"a saved picture shown", "320 x 240", 0, 0, 320, 240, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SyntheticCameraSettings().ForcedWidth = Case.ForcedWidth;
    SyntheticCameraSettings().ForcedHeight = Case.ForcedHeight;
    std::filesystem::remove_all(Movies());
    StartWith(std::string("[Options]\nVideo Window Size=") + Case.Chosen +
              "\nMotion detection Capture video (sec)=1\nFrame Rate=2\n");
    if (Case.LastShot) {
      Tick();
      FormGhost->Composer().SetShowingLastShot(true);
    }
    {
      TClockDriver Driver(FClock.Get(), 5);
      DataModule1->ActionMovie->Execute();
      ASSERT_TRUE(RunUntil([&] {
        return MovieFrames(MovieFileName(Movies(), 1)) > 0 && !FormGhost->MotionResponse().Busy();
      }));
    }
    PAVISTREAM Stream = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFileA(&Stream, MovieFileName(Movies(), 1).c_str(), streamtypeVIDEO, 0,
                                     OF_SHARE_DENY_WRITE, nullptr),
              AVIERR_OK);
    PGETFRAME Reader = AVIStreamGetFrameOpen(Stream, nullptr);
    ASSERT_NE(Reader, nullptr);
    const auto* Header = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(Reader, 0));
    ASSERT_NE(Header, nullptr);
    EXPECT_EQ(Header->biWidth, Case.Width);
    EXPECT_EQ(std::abs(Header->biHeight), Case.Height);
    // The text stamp's aqua letters on the card's white and yellow bars, whose pixels are never
    // bluer than red (the letters' edges are blended, so bluer is what counts): the stamp's place
    // scaled from (30, 5) at 320 x 240.
    const uint8_t* Rows = reinterpret_cast<const uint8_t*>(Header) + Header->biSize;
    const int Stride = (Header->biWidth * 3 + 3) & ~3;
    const auto Aqua = [&](int X, int Y) {
      const int Row = Header->biHeight > 0 ? Header->biHeight - 1 - Y : Y;
      const uint8_t* Pixel = Rows + Row * Stride + X * 3;
      return Pixel[0] > Pixel[2] + 40;
    };
    const int Left = 30 * Case.Width / 320, Top = 5 * Case.Height / 240;
    int Letters = 0;
    for (int Y = Top; Y < Top + 12; ++Y)
      for (int X = Left; X < Left + 90; ++X) Letters += Aqua(X, Y);
    EXPECT_GT(Letters, 30) << "the text stamp is in the movie";
    EXPECT_EQ(MovieFrames(MovieFileName(Movies(), 1)), 2);
    AVIStreamGetFrameClose(Reader);
    AVIStreamRelease(Stream);
    FormGhost->Composer().SetShowingLastShot(false);
    Stop();
  }
}

TEST_F(MotionMovie, AMovieOfNoLengthRecordsNothingAndMovesNothing) {
  WriteOldMovies();
  StartWith("[Options]\nMotion detection Capture video (sec)=0\n");
  DataModule1->ActionMovie->Execute();
  Advance(100, 10);
  EXPECT_FALSE(Recording());
  EXPECT_FALSE(FormGhost->MotionResponse().Busy());
  for (int Number : {1, 2, 99})
    EXPECT_EQ(ReadText(MovieFileName("My Pictures/", Number)), "old " + std::to_string(Number));
  // The indication is over at once, not shown for good.
  EXPECT_FALSE(DataModule1->TimerMovie->Enabled());
  EXPECT_FALSE(DataModule1->ActionMovie->Checked());
}

// A movie that cannot be written leaves the numbered movies as they were, and the log says why:
// a motion folder that cannot be made (two levels below a missing one), and a capture file that
// the capture cannot write (a folder stands where the movie would go). Each failure is said once
// until a movie is saved: motion goes on and fails at every check, and a line a check would push
// the user's history out of a log whose size is controlled.
TEST_F(MotionMovie, AMovieThatIsNotWrittenMovesNothingAndIsLogged) {
  WriteOldMovies();
  StartWith("[Options]\nMotion detection Capture video (sec)=1\nFrame Rate=4\n");
  TClockDriver Driver(FClock.Get(), 5);
  const auto Record = [&] {
    DataModule1->ActionMovie->Execute();
    ASSERT_TRUE(RunUntil(
        [&] { return !DataModule1->ActionMovie->Checked() && !FormGhost->MotionResponse().Busy(); }));
  };
  const auto Count = [&](const std::string& Line) {
    const std::string Log = ReadText("korcam.log");
    int Found = 0;
    for (size_t At = Log.find(Line); At != std::string::npos; At = Log.find(Line, At + 1)) ++Found;
    return Found;
  };

  Option("Motion detection Target folder")->SetEditText(Path("missing/movies"));
  for (int Attempt = 0; Attempt < 3; ++Attempt) Record();
  EXPECT_EQ(Count("Create motion folder failed: " + Path("missing/movies")), 1);

  Option("Motion detection Target folder")->SetEditText("");
  std::filesystem::create_directory(MovieFileName(Movies(), 0));
  for (int Attempt = 0; Attempt < 3; ++Attempt) Record();
  EXPECT_EQ(Count("  Capture error: "), 1) << "the capture's own error";
  EXPECT_EQ(Count("  Save movie failed"), 1);
  for (int Number : {1, 2, 99})
    EXPECT_EQ(ReadText(MovieFileName("My Pictures/", Number)), "old " + std::to_string(Number));

  // A movie saved: the next failure is said again.
  std::filesystem::remove(MovieFileName(Movies(), 0));
  Record();
  EXPECT_GT(MovieFrames(MovieFileName(Movies(), 1)), 0);
  std::filesystem::create_directory(MovieFileName(Movies(), 0));
  Record();
  EXPECT_EQ(Count("  Save movie failed"), 2);
}

// The end of the session while a movie records: the close is real, the movie is finished with
// what it has, and nothing runs after the close.
TEST_F(MotionMovie, ARealCloseDuringAMovieKeepsWhatWasRecorded) {
  StartWith("[Options]\nMotion detection Capture video (sec)=60\nFrame Rate=5\n");
  const HWND Window = FormGhost->Handle();
  // A second and a half after the movie began, the session ends.
  TTimer Ending(nullptr);
  Ending.SetEnabled(false);
  Ending.SetInterval(1500);
  Ending.SetOnTimer(TNotifyEvent([&](TObject*) {
    Ending.SetEnabled(false);
    PostMessageA(Window, WM_ENDSESSION, 0, 0);
  }));
  TClockDriver Driver(FClock.Get(), 5);
  Ending.SetEnabled(true);
  DataModule1->ActionMovie->Execute();
  ASSERT_TRUE(RunUntil([&] { return Application->Terminated(); }));
  EXPECT_TRUE(Exists("korcam.ini"));
  EXPECT_TRUE(FormGhost->MotionResponse().Busy()) << "the response does not undo the close";
  const long Recorded = MovieFrames(MovieFileName(Movies(), 1));
  EXPECT_GE(Recorded, 5);
  EXPECT_LT(Recorded, 300);
  Application->ResetTerminated();
}

// A camera gone as a movie begins leaves a movie of no frames: it is no movie, so it takes no
// number and moves none of the user's movies up (the oldest would have gone for it).
TEST_F(MotionMovie, AMovieOfNoFramesMovesNothing) {
  WriteOldMovies();
  StartWith("[Options]\nMotion detection Capture video (sec)=2\nFrame Rate=5\n");
  TClockDriver Driver(FClock.Get(), 5);
  SetSyntheticCameraUnplugged(true);
  TScopeExit Plugged([] { SetSyntheticCameraUnplugged(false); });
  DataModule1->ActionMovie->Execute();
  ASSERT_TRUE(
      RunUntil([&] { return !DataModule1->ActionMovie->Checked() && !FormGhost->MotionResponse().Busy(); }));
  EXPECT_EQ(ReadText(MovieFileName("My Pictures/", 1)), "old 1");
  EXPECT_EQ(ReadText(MovieFileName("My Pictures/", 2)), "old 2");
  EXPECT_EQ(ReadText(MovieFileName("My Pictures/", 99)), "old 99");
  EXPECT_FALSE(Exists(MovieFileName("My Pictures/", 3)));
  EXPECT_FALSE(Exists("My Pictures/video00.avi"));
  EXPECT_NE(ReadText("korcam.log").find("Save movie failed"), std::string::npos);
}

// The capture thread's error reaches the log before the movie's failure it caused, however late
// the user-interface thread comes to it: here that thread, back from each wait, finds the stream
// already ended by a camera gone at its first frame, as when it was busy elsewhere meanwhile. Each
// line is written once.
TEST_F(MotionMovie, TheCaptureErrorIsLoggedBeforeTheMovieItSpoilt) {
  WriteOldMovies();
  StartWith("[Options]\nMotion detection Capture video (sec)=2\nFrame Rate=5\n");
  TClockDriver Driver(FClock.Get(), 5);
  Driver.SetAfterUserInterfaceWait([&] {
    const HWND Window = FormGhost->Capture().CaptureWindow();
    const auto* Stream =
        Window ? reinterpret_cast<const TCaptureSession*>(GetWindowLongPtrA(Window, 0)) : nullptr;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Stream && Stream->Capturing() && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  });
  SetSyntheticCameraUnplugged(true);
  TScopeExit Plugged([] { SetSyntheticCameraUnplugged(false); });
  DataModule1->ActionMovie->Execute();
  ASSERT_TRUE(
      RunUntil([&] { return !DataModule1->ActionMovie->Checked() && !FormGhost->MotionResponse().Busy(); }));
  Driver.SetAfterUserInterfaceWait(nullptr);
  const std::string Log = ReadText("korcam.log");
  const size_t Cause = Log.find("  Capture error: ");
  const size_t Effect = Log.find("  Save movie failed");
  ASSERT_NE(Cause, std::string::npos) << Log;
  ASSERT_NE(Effect, std::string::npos) << Log;
  EXPECT_LT(Cause, Effect) << Log;
  EXPECT_EQ(Log.find("  Capture error: ", Cause + 1), std::string::npos) << Log;
  EXPECT_EQ(Log.find("  Save movie failed", Effect + 1), std::string::npos) << Log;
}

}  // namespace
