// The trees' test form on a real X server: the server shows exactly what the headless back end
// rendered, and the same clicks and keys, sent as X events from another connection, check a node,
// move the tree's selection, and choose a place and a font in the combos' drop-downs (windows of
// their own on the server), leaving the same nodes, texts and changes. The pictures are kept to be
// looked at.

#include <gtest/gtest.h>

#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/x11/demorender.h"
#include "tests/vcontrols/treeview/treeform.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include <X11/keysym.h>

#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

KeySym SymbolOf(int VirtualKey) {
  switch (VirtualKey) {
    case VK_UP:
      return XK_Up;
    case VK_DOWN:
      return XK_Down;
    case VK_RETURN:
      return XK_Return;
    default:
      return XK_space;
  }
}

using X11Trees = TX11FormTest;

TEST_F(X11Trees, TheServerShowsTheFormAndTheTreesAnswerClicksAndKeys) {
  // The headless run goes first, with the X11 back end stopped, so that it is all its own.
  StopX11Backend();
  const TTreeRun Headless = RunTreesHeadless();
  ASSERT_EQ(Headless.Selected, "Medium");
  ASSERT_TRUE(RestartOnServer());

  TVcTreesHolder Form = MakeTreesForm();
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(Form->ClientWidth(), Headless.Before.Width);
  EXPECT_TRUE(ShowsExactly(Id, Headless.Before, "trees"));

  for (size_t Index = 0; Index < TreeStepCount; ++Index) {
    const TTreeStep& Step = TreeSteps[Index];
    SCOPED_TRACE(Step.Name);
    if (Step.Control) {
      const POINT At = TreeClickPoint(Form.get(), Step);
      Other->SendButton(Id, Button1, true, At.x, At.y);
      Other->SendButton(Id, Button1, false, At.x, At.y, Button1Mask);
    } else {
      Other->SendKey(Id, SymbolOf(Step.VirtualKey), true);
      Other->SendKey(Id, SymbolOf(Step.VirtualKey), false);
    }
    // A click on a combo's button opens its drop-down once the posted message arrives: the
    // pop-up panel is a window of its own, mapped on the server.
    auto* Combo = Step.Control ? Form->Find<TvcCustomTreeCombo>(Step.Control) : nullptr;
    if (Combo) {
      ASSERT_TRUE(PumpUntil([&] { return Combo->GetDroppedDown(); }));
      EXPECT_NE(WaitForXWindow(Combo->PopupPanel()->Handle()), 0u);
      if (std::string(Step.Control) == "Fonts") {
        PumpFor(200);
        SaveScreen("trees-fonts-open-screen");
      }
    } else {
      PumpFor(150);
    }
  }
  auto* Tree = Form->Find<TvcTreeView>("Tree");
  EXPECT_EQ(Tree->Selected() ? Tree->Selected()->Text() : std::string(), Headless.Selected);
  EXPECT_EQ(Tree->Items()->FindNode("Show buttons", false)->Checked(), Headless.ShowButtonsChecked);
  EXPECT_EQ(Form->Find<TvcCustomTreeCombo>("Places")->Text(), Headless.Place);
  EXPECT_EQ(Form->Find<TvcFontCombo>("Fonts")->SelectedFont(), Headless.Font);
  EXPECT_FALSE(Form->Find<TvcFontCombo>("Fonts")->GetDroppedDown());
  EXPECT_EQ(Form->Changes, Headless.Changes);
  // The pointer leaves the window: nothing shows a hot look, as in the headless picture.
  Other->SendCrossing(Id, false, -10, -10);
  EXPECT_TRUE(ShowsExactly(Id, Headless.After, "trees-after"));
}

}  // namespace
