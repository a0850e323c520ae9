// The movie device and the media player over it, on the headless screen with the manual clock:
// the reasons a file cannot be played, a movie cut short, a play that keeps the clock's time and
// shows each frame in its colour, its end and the player's notice, pause and seek showing the
// frame of the position, the display rectangle scaling the picture, and a movie with sound.

#include "platform/media/moviedevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/forms/widgets/mediaplayer.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/winuser.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/rtl/temp_folder.h"

namespace FormsTest {
namespace {

bool HaveFfmpeg() {
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

bool Ffmpeg(const std::string& Arguments) {
  return std::system(("ffmpeg -loglevel error -y " + Arguments + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const std::string& Path) {
  std::ifstream Input(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Input), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& Path, const std::string& Bytes) {
  std::ofstream Output(Path, std::ios::binary | std::ios::trunc);
  Output << Bytes;
}

class MovieDeviceTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    // Ten frames of a tenth of a second, each in its own colour.
    Movie = Folder.File("video01.avi");
    ASSERT_TRUE(MovieTest::WriteMovie(Movie, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 260);
    Panel = new TTestPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 240, 180);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Device.reset();
    Form->Free();
    TFormsTest::TearDown();
  }
  // Handles messages until the window shows Frame (the decoding thread works on its own time).
  bool WaitForFrame(int64_t Frame) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Device->ShownFrame() != Frame && std::chrono::steady_clock::now() < Deadline) {
      Pump();
      std::this_thread::yield();
    }
    return Device->ShownFrame() == Frame;
  }
  // Waits until the decoding thread sleeps on the clock, then moves the clock on.
  void Move(uint64_t Milliseconds) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FClock->WaiterCount() == 0 && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::yield();
    Advance(Milliseconds, Milliseconds);
  }
  // The colour in the middle of the device's window.
  uint32_t Middle() {
    HWND Stage = Device->StageWindow();
    RECT Client{};
    GetClientRect(Stage, &Client);
    HDC DC = GetDC(Stage);
    const COLORREF Colour = GetPixel(DC, Client.right / 2, Client.bottom / 2);
    ReleaseDC(Stage, DC);
    return uint32_t(GetBValue(Colour)) | uint32_t(GetGValue(Colour)) << 8 | uint32_t(GetRValue(Colour)) << 16;
  }
  void ExpectColour(uint32_t Got, int Index) {
    const uint32_t Expected = MovieTest::ColourOf(Index);
    for (int Shift : {0, 8, 16})
      EXPECT_NEAR(int((Got >> Shift) & 255), int((Expected >> Shift) & 255), 8) << "frame " << Index;
  }

  TTempFolder Folder;
  std::string Movie;
  TForm* Form = nullptr;
  TTestPanel* Panel = nullptr;
  std::unique_ptr<TMovieDevice> Device;
};

TEST_F(MovieDeviceTest, FilesThatCannotBePlayedSayWhy) {
  std::string Error;
  EXPECT_FALSE(TMovieDevice::Open(Folder.File("missing.avi"), Error));
  EXPECT_EQ(Error, "The movie \"missing.avi\" cannot be found.");
  Folder.Write("text.avi", "this is no movie at all");
  EXPECT_FALSE(TMovieDevice::Open(Folder.File("text.avi"), Error));
  EXPECT_EQ(Error, "The file \"text.avi\" is not a movie this program can play.");
  if (HaveFfmpeg()) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:sample_rate=8000 -t 0.5 -c:a pcm_s16le " +
                       Folder.File("sound-only.avi")));
    EXPECT_FALSE(TMovieDevice::Open(Folder.File("sound-only.avi"), Error));
    EXPECT_EQ(Error, "The movie \"sound-only.avi\" holds no pictures.");
    // A picture format no decoder here knows.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red:s=32x24:r=10 -t 0.5 -c:v mjpeg " + Folder.File("odd.avi")));
    std::string Bytes = ReadAll(Folder.File("odd.avi"));
    for (size_t At = Bytes.find("MJPG"); At != std::string::npos; At = Bytes.find("MJPG", At))
      Bytes.replace(At, 4, "QQZ9");
    WriteAll(Folder.File("odd.avi"), Bytes);
    EXPECT_FALSE(TMovieDevice::Open(Folder.File("odd.avi"), Error));
    EXPECT_NE(Error.find("cannot decode"), std::string::npos) << Error;
  }
  // A movie cut short in its sixth frame plays the five it holds whole.
  std::string Whole = ReadAll(Movie);
  size_t Sixth = Whole.find("movi");
  for (int Chunk = 0; Chunk < 6 && Sixth != std::string::npos; ++Chunk) Sixth = Whole.find("00dc", Sixth + 4);
  ASSERT_NE(Sixth, std::string::npos);
  WriteAll(Folder.File("cut.avi"), Whole.substr(0, Sixth + 20));
  Device = TMovieDevice::Open(Folder.File("cut.avi"), Error);
  ASSERT_TRUE(Device) << Error;
  EXPECT_EQ(Device->Info().Frames, 5);
}

TEST_F(MovieDeviceTest, APlayKeepsTheClocksTimeAndEnds) {
  std::string Error;
  Device = TMovieDevice::Open(Movie, Error);
  ASSERT_TRUE(Device) << Error;
  EXPECT_EQ(Device->Info().Frames, 10);
  EXPECT_EQ(Device->Info().FrameToMilliseconds(1), 100);
  EXPECT_FALSE(Device->Info().HasSound);
  int Ends = 0;
  Device->OnEnd = [&] { ++Ends; };
  Device->SetDisplay(Panel->Handle());
  // The first frame shows as soon as there is a window, at the movie's own size.
  ASSERT_TRUE(WaitForFrame(0));
  EXPECT_EQ(GetParent(Device->StageWindow()), Panel->Handle());
  RECT Client{};
  GetClientRect(Device->StageWindow(), &Client);
  EXPECT_EQ(Client.right, MovieTest::Width);
  ExpectColour(Middle(), 0);
  Device->Play(10);
  EXPECT_TRUE(Device->Playing());
  for (int Frame = 1; Frame <= 4; ++Frame) {
    Move(100);
    EXPECT_EQ(Device->Position(), Frame);
    ASSERT_TRUE(WaitForFrame(Frame));
    ExpectColour(Middle(), Frame);
  }
  // Pause shows the frame of the position and stays there.
  Move(50);
  Device->Pause();
  EXPECT_FALSE(Device->Playing());
  EXPECT_EQ(Device->Position(), 4);
  Advance(500);
  EXPECT_EQ(Device->Position(), 4);
  // A seek shows its frame; the end shows the last frame.
  Device->Seek(7);
  ASSERT_TRUE(WaitForFrame(7));
  ExpectColour(Middle(), 7);
  Device->Seek(10);
  ASSERT_TRUE(WaitForFrame(9));
  // A play from 7 ends after 300 ms, and says so once.
  Device->Seek(7);
  Device->Play(10);
  Move(100);
  Move(100);
  Advance(100, 100);  // the last frame is out: only the end is left to wait for
  Pump();
  EXPECT_EQ(Ends, 1);
  EXPECT_FALSE(Device->Playing());
  EXPECT_EQ(Device->Position(), 10);
  ASSERT_TRUE(WaitForFrame(9));
  // The placement scales the picture to the window.
  Device->SetDisplayRect(RECT{0, 30, 240, 210});
  GetClientRect(Device->StageWindow(), &Client);
  EXPECT_EQ(Client.right, 240);
  EXPECT_EQ(Client.bottom, 180);
  Device->Seek(3);
  ASSERT_TRUE(WaitForFrame(3));
  ExpectColour(Middle(), 3);
  SaveWindowPng(Panel, "movie-device");
}

// A picture made ready for a window that goes before it hears of it (a player given its display
// right after opening, the device's own window first) is made again for the new window.
// The movie shown in a display window lets the mouse through to it: a double-click on the movie
// is the display window's (the program opens the file shown on it).
TEST_F(MovieDeviceTest, TheMouseOnTheMovieGoesToItsDisplayWindow) {
  std::string Error;
  Device = TMovieDevice::Open(Movie, Error);
  ASSERT_TRUE(Device) << Error;
  Device->SetDisplay(Panel->Handle());
  ASSERT_TRUE(WaitForFrame(0));
  int DoubleClicks = 0;
  Panel->OnDblClick = TNotifyEvent([&](TObject*) { ++DoubleClicks; });
  POINT Point{MovieTest::Width / 2, 10};
  ClientToScreen(Device->StageWindow(), &Point);
  ASSERT_EQ(WindowFromPoint(Point), Device->StageWindow());
  for (int Click = 0; Click < 2; ++Click) InjectMouseClick(VK_LBUTTON, Point.x, Point.y);
  Pump();
  EXPECT_EQ(DoubleClicks, 1);
}

TEST_F(MovieDeviceTest, APictureMadeForAWindowGoneShowsInTheNewOne) {
  std::string Error;
  Device = TMovieDevice::Open(Movie, Error);
  ASSERT_TRUE(Device) << Error;
  Device->SetDisplay(nullptr);
  HWND Own = Device->StageWindow();
  ASSERT_NE(Own, nullptr);
  // The decoding thread has told the first window of its picture; the window has not taken it.
  const UINT Ready = RegisterWindowMessageA("KorcamMovieFrame");
  MSG Message{};
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!PeekMessageA(&Message, Own, Ready, Ready, PM_NOREMOVE) &&
         std::chrono::steady_clock::now() < Deadline)
    std::this_thread::yield();
  ASSERT_EQ(Message.message, Ready);
  ASSERT_EQ(Device->ShownFrame(), -1);
  Device->SetDisplay(Panel->Handle());
  EXPECT_FALSE(IsWindow(Own));
  ASSERT_TRUE(WaitForFrame(0));
  ExpectColour(Middle(), 0);
}

TEST_F(MovieDeviceTest, ThePlayerPlaysItAndTellsTheEnd) {
  auto* Player = new TMediaPlayer(Form);
  Player->SetParent(Form);
  Player->SetBounds(0, 200, 150, 24);
  Player->SetDisplay(Panel);
  int Notices = 0;
  Player->OnNotify = TNotifyEvent([&](TObject*) { Notices += Player->NotifyValue() == nvSuccessful; });
  Player->SetFileName(Movie);
  Player->Open();
  EXPECT_EQ(Player->Length(), 10u);
  EXPECT_EQ(Player->DisplayRect().right, MovieTest::Width);
  Player->SetTimeFormat(tfMilliseconds);
  EXPECT_EQ(Player->Length(), 1000u);
  Player->Play();
  EXPECT_EQ(Player->Mode(), mpPlaying);
  for (int Step = 0; Step < 10; ++Step) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FClock->WaiterCount() == 0 && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::yield();
    Advance(100, 100);
  }
  Pump();
  EXPECT_EQ(Player->Mode(), mpStopped);
  EXPECT_EQ(Player->Position(), 1000u);
  EXPECT_EQ(Notices, 1);
  Player->Close();
  // A movie that cannot be played: the reason, raised.
  Player->SetFileName(Folder.File("none.avi"));
  EXPECT_THROW(Player->Open(), EMCIDeviceError);
}

TEST_F(MovieDeviceTest, AMovieWithSoundPlaysIt) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool makes the movie";
  const std::string Sound = Folder.File("sound.avi");
  ASSERT_TRUE(Ffmpeg(
      "-f lavfi -i color=c=blue:s=32x24:r=10 -f lavfi -i sine=f=440:sample_rate=22050 -t 0.5 -c:v mjpeg "
      "-c:a pcm_s16le " +
      Sound));
  std::string Error;
  Device = TMovieDevice::Open(Sound, Error);
  ASSERT_TRUE(Device) << Error;
  EXPECT_TRUE(Device->Info().HasSound);
  EXPECT_EQ(Device->Info().SoundRate, 22050);
  EXPECT_EQ(Device->Info().SoundChannels, 1);
  Device->SetDisplay(Panel->Handle());
  Device->Play(Device->Info().Frames);
  Move(100);
  EXPECT_EQ(Device->Position(), 1);
  Device->Pause();
  Device->Play(Device->Info().Frames);
  Device.reset();  // closing while the sound plays stops it
}

}  // namespace
}  // namespace FormsTest
