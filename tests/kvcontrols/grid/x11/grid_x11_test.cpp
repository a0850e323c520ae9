// A data grid form on a real X server: the server shows exactly what the headless back end
// rendered, and the same wheel turns over the grid, sent as X events from another connection,
// move the data set to the same record and leave the same picture; a click and typed keys from
// the other connection edit a record. The pictures are kept to be looked at.

#include <gtest/gtest.h>

#include <string>

#include "platform/forms/core/application.h"
#include "tests/kvcontrols/grid/x11/gridform.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include "tests/platform/backends/x11/x11formtest.h"

using namespace X11Test;

namespace {

using X11Grid = TX11FormTest;

TEST_F(X11Grid, TheServerShowsTheGridAndTheWheelScrollsItsRecords) {
  // The headless run goes first, with the X11 back end stopped, so that it is all its own.
  StopX11Backend();
  const TGridRun Headless = RunGridHeadless();
  ASSERT_EQ(Headless.Current, "Name" + std::to_string(GridWheelTurns));
  ASSERT_TRUE(RestartOnServer());

  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  TGridFormHolder Form = MakeGridForm(Grid, Set);
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(Form->ClientWidth(), Headless.Before.Width);
  EXPECT_TRUE(ShowsExactly(Id, Headless.Before, "kvdbgrid"));

  // Button 5 is a turn of the wheel towards the user: the next record.
  const POINT Over = GridWheelPoint(Grid);
  const POINT InForm = Form->ScreenToClient(Over);
  for (int Turn = 0; Turn < GridWheelTurns; ++Turn) {
    Other->SendButton(Id, Button5, true, InForm.x, InForm.y);
    Other->SendButton(Id, Button5, false, InForm.x, InForm.y, Button5Mask);
    PumpUntil([&] { return CurrentName(Set) == "Name" + std::to_string(Turn + 1); }, 2000);
  }
  EXPECT_EQ(CurrentName(Set), Headless.Current);
  EXPECT_TRUE(ShowsExactly(Id, Headless.After, "kvdbgrid-scrolled"));
}

TEST_F(X11Grid, ARealClickAndTypedKeysEditARecord) {
  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  TGridFormHolder Form = MakeGridForm(Grid, Set);
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  PumpFor(100);
  // A click on the name of the fourth record makes it current.
  const POINT Cell = Form->ScreenToClient(GridCellPoint(Grid, 0, 3));
  Other->SendButton(Id, Button1, true, Cell.x, Cell.y);
  Other->SendButton(Id, Button1, false, Cell.x, Cell.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return CurrentName(Set) == "Name3"; }, 2000));
  // Typing replaces the cell's text in the in-place editor.
  Other->SendKey(Id, XK_Shift_L, true);
  Other->SendKey(Id, XK_x, true, ShiftMask);
  Other->SendKey(Id, XK_x, false, ShiftMask);
  Other->SendKey(Id, XK_Shift_L, false, ShiftMask);
  Other->SendKey(Id, XK_y, true);
  Other->SendKey(Id, XK_y, false);
  std::string Text;
  ASSERT_TRUE(PumpUntil([&] { return GridEditing(Grid, Text) && Text == "Xy"; }, 2000)) << Text;
  PumpFor(100);
  SaveShown(Id, Form->ClientWidth(), Form->ClientHeight(), "kvdbgrid-editing");
  // Down posts the record and moves to the next one.
  Other->SendKey(Id, XK_Down, true);
  Other->SendKey(Id, XK_Down, false);
  ASSERT_TRUE(PumpUntil([&] { return CurrentName(Set) == "Name4"; }, 2000));
  EXPECT_EQ(NameAt(Set, 4), "Xy");
}

TEST_F(X11Grid, ARealClickOnAnExpandSignOpensTheChildGridInTheRow) {
  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  TGridFormHolder Form = MakeGridForm(Grid, Set);
  TkvExpandButton* Button = AddExpandButton(Form.get(), Grid);
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  PumpFor(100);
  // The sign in the third record's row: that record becomes current and shows its lines.
  const POINT Sign = Form->ScreenToClient(ExpandSignPoint(Grid, Button, 2));
  Other->SendButton(Id, Button1, true, Sign.x, Sign.y);
  Other->SendButton(Id, Button1, false, Sign.x, Sign.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return ChildGridShown(Button); }, 2000));
  EXPECT_EQ(CurrentName(Set), "Name2");
  PumpFor(100);
  SaveShown(Id, Form->ClientWidth(), Form->ClientHeight(), "kvexpandbutton");
  // Ctrl+Left inside the child grid closes it again.
  Other->SendKey(Id, XK_Control_L, true);
  Other->SendKey(Id, XK_Left, true, ControlMask);
  Other->SendKey(Id, XK_Left, false, ControlMask);
  Other->SendKey(Id, XK_Control_L, false, ControlMask);
  EXPECT_TRUE(PumpUntil([&] { return !ChildGridShown(Button); }, 2000));
}

// Right to left the Name cells show at the grid's right: a real click on a sign there opens that
// record's child grid under the cell where it shows, inside the grid.
TEST_F(X11Grid, RightToLeftARealClickOnAnExpandSignOpensTheChildGridUnderItsCell) {
  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  TGridFormHolder Form = MakeGridForm(Grid, Set);
  TkvExpandButton* Button = AddExpandButton(Form.get(), Grid);
  SetRightToLeft(Grid, Button);
  const ::Window Id = ShowOnServer(Form.get());
  ASSERT_NE(Id, 0u);
  PumpFor(100);
  const POINT Sign = Form->ScreenToClient(ExpandSignPoint(Grid, Button, 2));
  Other->SendButton(Id, Button1, true, Sign.x, Sign.y);
  Other->SendButton(Id, Button1, false, Sign.x, Sign.y, Button1Mask);
  ASSERT_TRUE(PumpUntil([&] { return ChildGridShown(Button); }, 2000));
  EXPECT_EQ(CurrentName(Set), "Name2");
  PumpFor(100);
  SaveShown(Id, Form->ClientWidth(), Form->ClientHeight(), "kvexpandbutton-righttoleft");
  const RECT Cell = ShownCurrentCell(Grid);
  const RECT Child = ChildGridPlace(Button);
  EXPECT_EQ(Child.right, Cell.right - 11) << "from the button's right";
  EXPECT_GE(Child.left, 0) << "inside the grid";
}

}  // namespace
