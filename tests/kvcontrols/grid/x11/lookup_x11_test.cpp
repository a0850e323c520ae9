// A lookup combo on a real X server: a click on its button from another connection opens the
// drop-down (a window of its own, below the combo), a click on a row picks that row and closes
// it. The pictures of the open drop-down are kept to be looked at.

#include <gtest/gtest.h>

#include "platform/forms/core/application.h"
#include "tests/kvcontrols/grid/x11/lookupform.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

using X11Lookup = TX11FormTest;

TEST_F(X11Lookup, ARealClickOpensTheDropDownAndAnotherPicksARow) {
  TkvDBLookupCombo* Combo = nullptr;
  TGridFormHolder Form = MakeLookupForm(Combo);
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  PumpFor(100);
  EXPECT_EQ(LookupText(Combo), "Blue");

  const POINT Button = Form->ScreenToClient(LookupButtonPoint(Combo));
  Other->SendButton(Id, Button1, true, Button.x, Button.y);
  Other->SendButton(Id, Button1, false, Button.x, Button.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return LookupDroppedDown(Combo); }, 2000));
  const ::Window List = WaitForXWindow(LookupDropDownWindow(Combo));
  ASSERT_NE(List, 0u);
  PumpFor(200);

  // The form with the combo, and the drop-down's own window.
  SaveShown(Id, Form->ClientWidth(), Form->ClientHeight(), "kvdblookupcombo");
  RECT ListRect{};
  GetWindowRect(LookupDropDownWindow(Combo), &ListRect);
  const TScreenImage Dropped = SaveShown(List, int(ListRect.right - ListRect.left),
                                         int(ListRect.bottom - ListRect.top), "kvdblookupcombo-dropdown");
  // The list is not blank: the rows' texts and lines are drawn.
  size_t Dark = 0;
  for (uint32_t Pixel : Dropped.Pixels) Dark += (Pixel & 0xFF) < 0x80;
  EXPECT_GT(Dark, 50u);

  const POINT Row = LookupRowPoint(Combo, "Grey");
  ASSERT_GE(Row.x, 0);
  const POINT InList{Row.x - ListRect.left, Row.y - ListRect.top};
  Other->SendButton(List, Button1, true, InList.x, InList.y);
  Other->SendButton(List, Button1, false, InList.x, InList.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return !LookupDroppedDown(Combo); }, 2000));
  EXPECT_EQ(LookupText(Combo), "Grey");
  EXPECT_EQ(LookupKey(Combo), "4");
}

// A list-style combo under real events: the press on its text opens the list, the pointer moves
// on with the button held (its events still go to the window the press began in) and the release
// over a row picks that row.
TEST_F(X11Lookup, APressOnAListStyleTextDraggedIntoTheListPicksARow) {
  TkvDBLookupCombo* Combo = nullptr;
  TGridFormHolder Form = MakeLookupForm(Combo);
  LookupUseListStyle(Combo);
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  PumpFor(100);

  const POINT Text = Form->ScreenToClient(LookupTextPoint(Combo));
  Other->SendButton(Id, Button1, true, Text.x, Text.y);
  ASSERT_TRUE(PumpUntil([&] { return LookupDroppedDown(Combo); }, 2000));
  ASSERT_NE(WaitForXWindow(LookupDropDownWindow(Combo)), 0u);
  PumpFor(100);
  const POINT Row = LookupRowPoint(Combo, "Grey");
  ASSERT_GE(Row.x, 0);
  const POINT OnForm = Form->ScreenToClient(Row);
  Other->SendMotion(Id, OnForm.x, OnForm.y - 2, Button1Mask);
  Other->SendMotion(Id, OnForm.x, OnForm.y, Button1Mask);
  PumpFor(100);
  Other->SendButton(Id, Button1, false, OnForm.x, OnForm.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return !LookupDroppedDown(Combo); }, 2000));
  EXPECT_EQ(LookupText(Combo), "Grey");
  EXPECT_EQ(LookupKey(Combo), "4");
}

}  // namespace
