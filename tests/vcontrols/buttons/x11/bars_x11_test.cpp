// The bars' test form on a real X server: the server shows exactly what the headless back end
// rendered, and the same clicks and key, sent as X events from another connection, switch the
// title button and the outlook page (with its slide on the real clock), click the list item and
// the status panel, and turn the Caps Lock panel on. The pictures are kept to be looked at.

#include <gtest/gtest.h>

#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/demorender.h"
#include "tests/vcontrols/statusbar/bars.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include <X11/keysym.h>

#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

class X11Bars : public TX11FormTest {
 protected:
  X11Bars() { Loop = TLoop::Program; }
};

TEST_F(X11Bars, TheServerShowsTheFormAndItAnswersClicksAndKeys) {
  // The headless run goes first, with the X11 back end stopped, so that it is all its own.
  StopX11Backend();
  const TBarsRun Headless = RunBarsHeadless();
  ASSERT_EQ(Headless.Events, BarsEvents);
  ASSERT_TRUE(RestartOnServer());
  BYTE Keys[256] = {};
  SetKeyboardState(Keys);

  TVcBarsHolder Form = MakeBarsForm();
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(Form->ClientWidth(), Headless.Before.Width);
  EXPECT_TRUE(ShowsExactly(Id, Headless.Before, "bars"));

  for (size_t Index = 0; Index < BarsStepCount; ++Index) {
    const TBarsStep& Step = BarsSteps[Index];
    SCOPED_TRACE(Step.Name);
    const size_t Before = Form->Events.size();
    if (Step.Control) {
      const POINT At = BarsClickPoint(Form.get(), Step);
      Other->SendButton(Id, Button1, true, At.x, At.y);
      Other->SendButton(Id, Button1, false, At.x, At.y, Button1Mask);
      WaitUntil([&] { return Form->Events.size() > Before; }, 2000);
    } else {
      Other->SendKey(Id, XK_Caps_Lock, true);
      Other->SendKey(Id, XK_Caps_Lock, false, LockMask);
      WaitUntil([] { return (GetKeyState(VK_CAPITAL) & 1) != 0; }, 2000);
    }
  }
  EXPECT_EQ(Form->Events, BarsEvents);
  EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
  EXPECT_TRUE(ShowsExactly(Id, Headless.After, "bars-after"));
  SetKeyboardState(Keys);
}

}  // namespace
