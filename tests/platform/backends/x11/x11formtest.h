#pragma once
// A test form on the real X server beside its headless rendering: the form is shown and given
// the input focus from the other connection, and a check waits until the server shows exactly
// the headless picture, keeping both pictures (and where they differ) to be looked at.

#include <functional>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/forms/core/form.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include "tests/platform/backends/x11/x11fixture.h"

namespace X11Test {

// How a test lets the program run while it waits.
enum class TLoop {
  Pump,     // the plain message pump (PumpUntil)
  Program,  // the program's own loop, with its key pre-pass (Enter and Escape become dialog keys)
};

// Runs Loop until Done holds or Milliseconds pass; returns Done()'s last answer.
bool LoopUntil(TLoop Loop, const std::function<bool()>& Done, unsigned Milliseconds = 5000);

class TX11FormTest : public TX11BackendTest {
 protected:
  // Starts the back end on the shared server again, after a headless run that had it stopped.
  bool RestartOnServer();
  // Runs the fixture's loop (Loop) until Done holds or Milliseconds pass.
  bool WaitUntil(const std::function<bool()>& Done, unsigned Milliseconds = 5000);
  // Shows Form, gives its X window the input focus and waits until the form is active; the X
  // window, or 0 when it never appeared.
  ::Window ShowOnServer(TForm* Form);
  // Waits (up to five seconds) until the server shows Expected in the window; saves both
  // pictures, and their difference when they differ, as <Name>-x11.png, <Name>-headless.png and
  // <Name>-difference.png under PictureFolder(), and reports a difference as a failure.
  bool ShowsExactly(::Window Id, const TScreenImage& Expected, const std::string& Name);
  // The same against what the back end's store holds for Window, read again each round: for
  // pictures that still settle (thumbnails, a movie's frame) while the server catches up.
  bool ShowsItsStore(HWND Window, ::Window Id, const std::string& Name);
  // Saves the whole screen (1024x768) as Name.png under PictureFolder().
  void SaveScreen(const std::string& Name);
  // Saves what the server shows of the window Id (Width x Height from its top left) as
  // <Name>-x11.png under PictureFolder(), and answers that picture.
  TScreenImage SaveShown(::Window Id, int Width, int Height, const std::string& Name);

  TLoop Loop = TLoop::Pump;

 private:
  bool ShowsAsExpected(::Window Id, const std::function<TScreenImage()>& Expected, const std::string& Name);
};

}  // namespace X11Test
