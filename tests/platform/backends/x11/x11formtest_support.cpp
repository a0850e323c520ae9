/*
 * Waits for forms either with PumpUntil or with the program's own message loop, and compares what
 * the other connection reads back from an X window with an expected picture. ShowsExactly uses a
 * fixed picture while ShowsItsStore rebuilds it each round from the back end's store; both go
 * through ShowsAsExpected, which retries for up to five seconds. The X11 and expected pictures are
 * saved in every case, the difference only on a mismatch.
 */
#include <chrono>

#include "platform/forms/core/application.h"
#include "tests/platform/backends/x11/demorender.h"

// Xlib last: its macros (None, Status, KeyPress...) would rename the class library's names.
#include "tests/platform/backends/x11/x11formtest.h"

namespace X11Test {

bool LoopUntil(TLoop Loop, const std::function<bool()>& Done, unsigned Milliseconds) {
  if (Loop == TLoop::Pump) return PumpUntil(Done, Milliseconds);
  // The program's loop waits for a message: a timer of ten milliseconds keeps it coming back to
  // look at Done and the clock.
  UINT_PTR Timer = SetTimer(nullptr, 0, 10, nullptr);
  const auto Start = std::chrono::steady_clock::now();
  // Done is checked before any message, so a condition that already holds returns at once. The
  // limit is checked only between messages, so a wait can run past Milliseconds by one
  // HandleMessage.
  bool Result = Done();
  while (!Result && std::chrono::steady_clock::now() - Start < std::chrono::milliseconds(Milliseconds)) {
    Application->HandleMessage();
    Result = Done();
  }
  KillTimer(nullptr, Timer);
  return Result;
}

bool TX11FormTest::RestartOnServer() {
  TX11StartOptions Options;
  // This points into the shared server's name, which outlives the back end run.
  Options.DisplayName = Server->Name().c_str();
  return StartX11Backend(Options);
}

bool TX11FormTest::WaitUntil(const std::function<bool()>& Done, unsigned Milliseconds) {
  return LoopUntil(Loop, Done, Milliseconds);
}

::Window TX11FormTest::ShowOnServer(TForm* Form) {
  Form->Show();
  const ::Window Id = WaitForXWindow(Form->Handle());
  if (!Id) return 0;
  // Focus is given from the other connection, as a window manager would. XSync puts the request on
  // the server before waiting, and the activation wait's answer is not checked: only Id is
  // returned.
  XSetInputFocus(Other->Get(), Id, RevertToParent, CurrentTime);
  XSync(Other->Get(), False);
  WaitUntil([&] { return GetActiveWindow() == Form->Handle(); });
  return Id;
}

bool TX11FormTest::ShowsExactly(::Window Id, const TScreenImage& Expected, const std::string& Name) {
  return ShowsAsExpected(
      Id, [&] { return Expected; }, Name);
}

bool TX11FormTest::ShowsItsStore(HWND Window, ::Window Id, const std::string& Name) {
  return ShowsAsExpected(
      Id,
      [&] {
        TScreenImage Stored;
        Stored.Pixels = ExpectedPixels(Window, Stored.Width, Stored.Height);
        return Stored;
      },
      Name);
}

bool TX11FormTest::ShowsAsExpected(::Window Id, const std::function<TScreenImage()>& ExpectedNow,
                                   const std::string& Name) {
  // Reading the window back takes longer than a timer tick: the loop gets time of its own between
  // two readings, so the back end reads its events and presents meanwhile.
  TScreenImage Expected;
  TScreenImage Shown;
  bool Same = false;
  const auto Start = std::chrono::steady_clock::now();
  while (!Same && std::chrono::steady_clock::now() - Start < std::chrono::seconds(5)) {
    // A never-true condition makes this run the chosen loop for 50 ms between readings.
    WaitUntil([] { return false; }, 50);
    Expected = ExpectedNow();
    // The server is read at the size of the freshly built expected picture, so a store that
    // changes size is followed.
    Shown = TScreenImage{Expected.Width, Expected.Height, Other->Pixels(Id, Expected.Width, Expected.Height)};
    Same = Shown.Pixels == Expected.Pixels;
  }
  const std::string Folder = PictureFolder();
  SaveScreenImagePng(Shown, Folder + "/" + Name + "-x11.png");
  SaveScreenImagePng(Expected, Folder + "/" + Name + "-headless.png");
  if (!Same) {
    int Count = 0;
    // A difference picture is built only when the sizes match: red marks differing pixels, dark
    // grey equal ones. With mismatched sizes Count stays 0, and the message gives both sizes.
    if (Shown.Pixels.size() == Expected.Pixels.size()) {
      TScreenImage Difference = Shown;
      for (size_t Index = 0; Index < Shown.Pixels.size(); ++Index) {
        const bool Differs = Shown.Pixels[Index] != Expected.Pixels[Index];
        Count += Differs;
        Difference.Pixels[Index] = Differs ? 0xFF0000 : 0x404040;
      }
      SaveScreenImagePng(Difference, Folder + "/" + Name + "-difference.png");
    }
    ADD_FAILURE() << Count << " pixels differ (" << Shown.Pixels.size() << " read, " << Expected.Pixels.size()
                  << " expected); see " << Folder;
  }
  return Same;
}

void TX11FormTest::SaveScreen(const std::string& Name) {
  // Reads the root at 1024x768, the screen size TXvfb::Start configures.
  TScreenImage Screen{1024, 768, Other->Pixels(Other->Root(), 1024, 768)};
  SaveScreenImagePng(Screen, PictureFolder() + "/" + Name + ".png");
}

TScreenImage TX11FormTest::SaveShown(::Window Id, int Width, int Height, const std::string& Name) {
  TScreenImage Shown{Width, Height, Other->Pixels(Id, Width, Height)};
  SaveScreenImagePng(Shown, PictureFolder() + "/" + Name + "-x11.png");
  return Shown;
}

}  // namespace X11Test
