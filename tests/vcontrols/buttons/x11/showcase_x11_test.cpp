// The buttons' test form on a real X server: the server shows exactly what the headless back end
// rendered, and the same clicks and keys, sent as X events from another connection, give the
// same clicks, selection and focus. The pictures are kept to be looked at.

#include <gtest/gtest.h>

#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/demorender.h"
#include "tests/vcontrols/buttons/showcase.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include <X11/keysym.h>

#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

KeySym SymbolOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_ESCAPE:
      return XK_Escape;
    case VK_RETURN:
      return XK_Return;
    case VK_SPACE:
      return XK_space;
    default:
      return KeySym(XK_a + (VirtualKey - 'A'));
  }
}

// The program's own loop, with its key pre-pass: Enter and Escape become dialog keys.
class X11Showcase : public TX11FormTest {
 protected:
  X11Showcase() { Loop = TLoop::Program; }
};

TEST_F(X11Showcase, TheServerShowsTheFormAndItAnswersClicksAndKeys) {
  // The headless run goes first, with the X11 back end stopped, so that it is all its own.
  StopX11Backend();
  const TShowcaseRun Headless = RunShowcaseHeadless();
  ASSERT_EQ(Headless.Clicks, ShowcaseClicks);
  ASSERT_TRUE(RestartOnServer());

  TVcShowcaseHolder Form = MakeShowcaseForm();
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(Form->ClientWidth(), Headless.Before.Width);
  ASSERT_EQ(Form->ClientHeight(), Headless.Before.Height);
  EXPECT_TRUE(ShowsExactly(Id, Headless.Before, "showcase"));
  // The whole screen as the server shows it, to be looked at.
  SaveScreen("showcase-screen");

  for (size_t Index = 0; Index < ShowcaseStepCount; ++Index) {
    const TShowcaseStep& Step = ShowcaseSteps[Index];
    SCOPED_TRACE(Step.Name);
    const size_t Before = Form->Clicks.size();
    if (Step.Control) {
      const POINT At = ShowcaseClickPoint(Form.get(), Step);
      Other->SendButton(Id, Button1, true, At.x, At.y);
      Other->SendButton(Id, Button1, false, At.x, At.y, Button1Mask);
    } else {
      const unsigned Modifier = Step.Alt ? Mod1Mask : 0;
      if (Step.Alt) Other->SendKey(Id, XK_Alt_L, true);
      Other->SendKey(Id, SymbolOf(Step.VirtualKey), true, Modifier);
      Other->SendKey(Id, SymbolOf(Step.VirtualKey), false, Modifier);
      if (Step.Alt) Other->SendKey(Id, XK_Alt_L, false, Modifier);
    }
    // Each step is done when its click (if it gives one) has arrived and the queue is empty.
    WaitUntil([&] { return Form->Clicks.size() > Before; }, 300);
  }
  EXPECT_EQ(Form->Clicks, ShowcaseClicks);
  EXPECT_EQ(Form->SelectionChanges, Headless.SelectionChanges);
  TWinControl* Focused = TWinControl::FindControl(GetFocus());
  EXPECT_EQ(Focused ? Focused->Name() : std::string(), Headless.FocusedName);
  // The pointer leaves the window: nothing shows a hot look, as in the headless picture.
  Other->SendCrossing(Id, false, -10, -10);
  EXPECT_TRUE(ShowsExactly(Id, Headless.After, "showcase-after"));
}

}  // namespace
