// The pickers' test form on a real X server: the server shows exactly what the headless back end
// rendered, and the same clicks and keys, sent as X events from another connection, open the
// colour combos' drop-downs (windows of their own on the server), close them by keys and by a
// click beside them, and leave the same colours, changes and focus. The pictures are kept to be
// looked at.

#include <gtest/gtest.h>

#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/demorender.h"
#include "tests/vcontrols/combos/pickerform.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include <X11/keysym.h>

#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

KeySym SymbolOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_DOWN:
      return XK_Down;
    case VK_END:
      return XK_End;
    case VK_RETURN:
      return XK_Return;
    default:
      return XK_space;
  }
}

using X11Pickers = TX11FormTest;

TEST_F(X11Pickers, TheServerShowsTheFormAndTheDropDownsAnswerClicksAndKeys) {
  // The headless run goes first, with the X11 back end stopped, so that it is all its own.
  StopX11Backend();
  const TPickerRun Headless = RunPickersHeadless();
  ASSERT_EQ(Headless.Colours, std::vector<TColor>(std::begin(PickerColours), std::end(PickerColours)));
  ASSERT_TRUE(RestartOnServer());

  TVcPickersHolder Form = MakePickersForm();
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(Form->ClientWidth(), Headless.Before.Width);
  EXPECT_TRUE(ShowsExactly(Id, Headless.Before, "pickers"));

  for (size_t Index = 0; Index < PickerStepCount; ++Index) {
    const TPickerStep& Step = PickerSteps[Index];
    SCOPED_TRACE(Step.Name);
    if (Step.Control) {
      const POINT At = PickerClickPoint(Form.get(), Step);
      Other->SendButton(Id, Button1, true, At.x, At.y);
      Other->SendButton(Id, Button1, false, At.x, At.y, Button1Mask);
    } else {
      Other->SendKey(Id, SymbolOf(Step.VirtualKey), true);
      Other->SendKey(Id, SymbolOf(Step.VirtualKey), false);
    }
    // A click on a combo's button opens its drop-down once the posted message arrives: a window
    // of its own, mapped on the server.
    if (Step.Control && std::string(Step.Control) != "VcPickersForm") {
      auto* Combo = Form->Find<TvcColorCombo>(Step.Control);
      ASSERT_TRUE(PumpUntil([&] { return Combo->GetDroppedDown(); }));
      EXPECT_NE(WaitForXWindow(Combo->ColorList()->Handle()), 0u);
      if (Index == 0) {
        PumpFor(200);
        SaveScreen("pickers-open-screen");
      }
    } else {
      PumpFor(150);
    }
  }
  for (const char* Name : PickerCombos)
    EXPECT_FALSE(Form->Find<TvcColorCombo>(Name)->GetDroppedDown()) << Name;
  std::vector<TColor> Colours;
  for (const char* Name : PickerCombos) Colours.push_back(Form->Find<TvcColorCombo>(Name)->SelectedColor());
  EXPECT_EQ(Colours, Headless.Colours);
  EXPECT_EQ(Form->Changes, Headless.Changes);
  TWinControl* Focused = TWinControl::FindControl(GetFocus());
  EXPECT_EQ(Focused ? Focused->Name() : std::string(), Headless.FocusedName);
  // The pointer leaves the window: nothing shows a hot look, as in the headless picture.
  Other->SendCrossing(Id, false, -10, -10);
  EXPECT_TRUE(ShowsExactly(Id, Headless.After, "pickers-after"));
}

}  // namespace
