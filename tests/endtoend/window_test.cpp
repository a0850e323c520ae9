// The main window on a desktop as a user has it: an Xvfb of the test's own with a window manager
// (openbox) and a system tray (trayer), and the program (the test tree's build) at its first
// start. What the window shows is compared pixel for pixel with our reference pictures in
// tests/fixtures/images/, at first start and after the wheel has turned the expanded option
// table over: a painting trail, a button left where the scroll bar lies, a lost line or a page
// button not painted fails the test. The live picture's time stamp and the status bar's clock
// change as the test runs; the rows they lie on are left out of the comparison.
//
// KORCAM_UPDATE_REFERENCE=1 writes the pictures anew (look at them before committing them); a
// failing run keeps what the window showed beside the program folder.

// Google Test before Xlib, whose macros (None, Bool) would meet its names.
#include <gtest/gtest.h>
// Xlib and the rest after it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/endtoend_support.h"
#include "tests/sourcepath.h"

namespace {

using namespace EndToEnd;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The status bar's height and more: the bottom rows of the window.
constexpr int StatusBarRows = 24;

struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;  // rows top-down, three bytes a pixel
  bool operator==(const TPicture& Other) const = default;
};

// The window's pixels as the server shows them.
TPicture Grab(Display* Connection, Window Program) {
  XWindowAttributes Attributes{};
  XGetWindowAttributes(Connection, Program, &Attributes);
  TPicture Picture{Attributes.width, Attributes.height, {}};
  XImage* Image = XGetImage(Connection, Program, 0, 0, unsigned(Attributes.width),
                            unsigned(Attributes.height), AllPlanes, ZPixmap);
  if (!Image) return {};
  Picture.Rgb.reserve(size_t(Picture.Width) * size_t(Picture.Height) * 3);
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const unsigned long Pixel = XGetPixel(Image, X, Y);
      Picture.Rgb.push_back(uint8_t(Pixel >> 16));
      Picture.Rgb.push_back(uint8_t(Pixel >> 8));
      Picture.Rgb.push_back(uint8_t(Pixel));
    }
  XDestroyImage(Image);
  return Picture;
}

// PNG files through the ffmpeg tool, which the end-to-end tests need anyway.
bool WritePng(const TPicture& Picture, const fs::path& File) {
  const fs::path Raw = File.string() + ".rgb";
  std::ofstream(Raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(Picture.Rgb.data()), std::streamsize(Picture.Rgb.size()));
  const bool Written = Capture({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                                std::to_string(Picture.Width) + "x" + std::to_string(Picture.Height), "-i",
                                Raw.string(), File.string()})
                           .has_value();
  fs::remove(Raw);
  return Written;
}

TPicture ReadPng(const fs::path& File) {
  const auto Size = Capture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=width,height", "-of", "csv=p=0:s=x", File.string()});
  const auto Pixels =
      Capture({"ffmpeg", "-v", "error", "-i", File.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  TPicture Picture;
  if (!Size || !Pixels || std::sscanf(Size->c_str(), "%dx%d", &Picture.Width, &Picture.Height) != 2)
    return {};
  Picture.Rgb.assign(Pixels->begin(), Pixels->end());
  return Picture;
}

// The rows in which two pictures of the same size differ.
std::vector<bool> ChangingRows(const TPicture& One, const TPicture& Other) {
  std::vector<bool> Rows(size_t(One.Height), false);
  const size_t Stride = size_t(One.Width) * 3;
  for (int Y = 0; Y < One.Height; ++Y)
    Rows[size_t(Y)] = !std::equal(One.Rgb.begin() + long(Stride * size_t(Y)),
                                  One.Rgb.begin() + long(Stride * size_t(Y + 1)),
                                  Other.Rgb.begin() + long(Stride * size_t(Y)));
  return Rows;
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* Tool : {"Xvfb", "openbox", "trayer", "ffmpeg"})
      if (!ProgramOnPath(Tool)) GTEST_SKIP() << Tool << " is not installed (scripts/deps.sh installs it)";
    char Template[] = "/tmp/korcam-window-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Folder = fs::path(Template);
  }

  void TearDown() override {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (HasFailure()) {
      std::printf("What the window showed is kept for a look: %s\n", Folder.c_str());
    } else if (!Folder.empty()) {
      std::error_code Error;
      fs::remove_all(Folder, Error);
    }
  }

  // The window once it has stood still for two seconds but for a few rows (the time stamp's),
  // which are taken as live: a picture every quarter second, and a change of more rows is the
  // window still being drawn.
  TPicture Settled(Display* Connection, Window Program) {
    TPicture Last = Grab(Connection, Program);
    const auto Deadline = Clock::now() + std::chrono::seconds(60);
    int Still = 0;
    while (Clock::now() < Deadline && Still < 8) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      TPicture Next = Grab(Connection, Program);
      const bool Calm = Next.Width == Last.Width && Next.Height == Last.Height && TakeLiveRows(Last, Next);
      Still = Calm ? Still + 1 : 0;
      Last = std::move(Next);
    }
    return Last;
  }

  // Marks the rows changed between two pictures as live, with a few around each (a digit's
  // outline moves with the digit), when they are few; false when more changed.
  bool TakeLiveRows(const TPicture& One, const TPicture& Other) {
    const std::vector<bool> Rows = ChangingRows(One, Other);
    int Count = 0;
    for (bool Changed : Rows) Count += Changed;
    if (Count > 40) return false;
    for (int Y = 0; Y < One.Height; ++Y)
      if (Rows[size_t(Y)])
        for (int Near = std::max(0, Y - 4); Near <= std::min(One.Height - 1, Y + 4); ++Near)
          Live[size_t(Near)] = true;
    return true;
  }

  // The picture against the reference of that name, the live rows left out.
  void MatchesReference(const TPicture& Shown, const std::string& Name) {
    const fs::path Reference = SourcePath("tests/fixtures/images/" + Name + ".png");
    WritePng(Shown, Folder / (Name + "-shown.png"));
    if (const char* Update = std::getenv("KORCAM_UPDATE_REFERENCE"); Update && std::string(Update) == "1") {
      ASSERT_TRUE(WritePng(Shown, Reference));
      return;
    }
    const TPicture Expected = ReadPng(Reference);
    ASSERT_EQ(Expected.Width, Shown.Width) << Reference;
    ASSERT_EQ(Expected.Height, Shown.Height) << Reference;
    const size_t Stride = size_t(Shown.Width) * 3;
    int Differing = 0, FirstRow = -1;
    for (int Y = 0; Y < Shown.Height; ++Y) {
      if (Live[size_t(Y)]) continue;
      for (size_t Byte = Stride * size_t(Y); Byte < Stride * size_t(Y + 1); Byte += 3)
        if (!std::equal(Shown.Rgb.begin() + long(Byte), Shown.Rgb.begin() + long(Byte + 3),
                        Expected.Rgb.begin() + long(Byte))) {
          ++Differing;
          if (FirstRow < 0) FirstRow = Y;
        }
    }
    EXPECT_EQ(Differing, 0) << Name << ": pixels differ from row " << FirstRow << " on; see " << Folder
                            << " (a change meant to alter the window: KORCAM_UPDATE_REFERENCE=1 writes the "
                               "reference anew)";
  }

  fs::path Folder;
  pid_t Pid = -1;
  std::vector<bool> Live;
};

TEST_F(MainWindow, ShowsItsReferencePicturesAtFirstStartAndAfterTheWheel) {
  TXvfb Server;
  ASSERT_TRUE(Server.Start()) << "Xvfb did not start";
  Display* Connection = XOpenDisplay(Server.Name().c_str());
  ASSERT_NE(Connection, nullptr);
  // The pointer stays off the window: no hint, no hot look.
  XWarpPointer(Connection, None, DefaultRootWindow(Connection), 0, 0, 0, 0, 1023, 0);
  XSync(Connection, False);
  TDisplayClient Manager(Server.Name(), {"openbox"});
  TDisplayClient Tray(Server.Name(),
                      {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request"});
  ASSERT_TRUE(Manager.Started() && Tray.Started());
  Pid = LaunchProgram(Folder, "x11", Server.Name(), {});
  ASSERT_GT(Pid, 0);

  Window Program = 0;
  const auto Deadline = Clock::now() + std::chrono::seconds(60);
  while (!(Program = FindProgramWindow(Connection)) && Clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_NE(Program, 0u) << "the window is on the display";
  // The window is on the display before the program has laid it out (a few pixels wide at first;
  // on a loaded machine it can stand so for longer than the settling takes): wait for the size of
  // the reference picture, and compare whatever size it has by the deadline.
  const TPicture FirstStart = ReadPng(SourcePath("tests/fixtures/images/mainwindow-first-start.png"));
  XWindowAttributes Attributes{};
  while (XGetWindowAttributes(Connection, Program, &Attributes) &&
         (Attributes.width != FirstStart.Width || Attributes.height != FirstStart.Height) &&
         Clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The status bar at the bottom shows the time of day.
  Live.assign(size_t(Attributes.height), false);
  for (int Y = std::max(0, Attributes.height - StatusBarRows); Y < Attributes.height; ++Y)
    Live[size_t(Y)] = true;
  MatchesReference(Settled(Connection, Program), "mainwindow-first-start");

  // Every row open (F9), then three turns of the wheel over the table.
  const auto Send = [&](XEvent Event, long Mask) {
    XSendEvent(Connection, Program, True, Mask, &Event);
    XSync(Connection, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  XEvent Key{};
  Key.xkey.display = Connection;
  Key.xkey.window = Program;
  Key.xkey.root = DefaultRootWindow(Connection);
  Key.xkey.keycode = XKeysymToKeycode(Connection, XK_F9);
  Key.xkey.same_screen = True;
  Key.type = KeyPress;
  Send(Key, KeyPressMask);
  Key.type = KeyRelease;
  Send(Key, KeyReleaseMask);
  for (int Turn = 0; Turn < 3; ++Turn) {
    XEvent Wheel{};
    Wheel.xbutton.display = Connection;
    Wheel.xbutton.window = Program;
    Wheel.xbutton.root = DefaultRootWindow(Connection);
    Wheel.xbutton.x = 100;
    Wheel.xbutton.y = 300;
    Wheel.xbutton.button = Button5;
    Wheel.xbutton.same_screen = True;
    Wheel.type = ButtonPress;
    Send(Wheel, ButtonPressMask);
    Wheel.type = ButtonRelease;
    Wheel.xbutton.state = Button5Mask;
    Send(Wheel, ButtonReleaseMask);
  }
  MatchesReference(Settled(Connection, Program), "mainwindow-options-scrolled");
  XCloseDisplay(Connection);
}

}  // namespace
