// The expand button in a grid's Name column: it opens a child grid of order lines inside the
// current row (from keys, a click on its sign, Space, or the registered message), shifts the rows
// when the child would reach below the grid, closes when the record changes, nests, and hides its
// sign for an empty count.

#include "kvcontrols/grid/kvexpandbutton.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/rect.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class ExpandButtonTest : public TGridTest {
 public:
  // A child grid of Count order lines, not shown until a button opens it.
  TkvDBGrid* MakeChildGrid(const std::string& Name, int Count, int Height) {
    auto* Lines = new TMemoryDataSet(Form);
    Lines->FieldDefs()->Add("Item", ftString, 10);
    Lines->FieldDefs()->Add("Qty", ftInteger);
    Lines->Open();
    for (int Index = 0; Index < Count; ++Index) Lines->AppendRecord({"Item" + std::to_string(Index), Index});
    Lines->First();
    auto* LineSource = new TDataSource(Form);
    LineSource->SetDataSet(Lines);
    auto* Child = new TkvDBGrid(Form);
    Child->SetName(Name);
    Child->SetParent(Form);
    Child->SetBounds(10, 300, 260, Height);
    Child->SetDataSource(LineSource);
    return Child;
  }
  TkvExpandButton* MakeButton(const std::string& Name, TCustomGrid* Child) {
    auto* Button = new TkvExpandButton(Form);
    Button->SetName(Name);
    Button->SetParent(Form);
    Button->SetBounds(300, 400, 60, 18);
    Button->SetGrid(Child);
    return Button;
  }
  // The sales grid, whose Name cells hold an expand button that opens Details.
  void MakeHost(int Records, int Height = 240, int ChildLines = 3, int ChildHeight = 100) {
    FillSales(Records);
    Child = MakeChildGrid("Details", ChildLines, ChildHeight);
    Button = MakeButton("Expander", Child);
    Grid = MakeGrid(500, Height);
    Grid->ControlType()->Add("Name;CustomEdit;Expander");
    Grid->SizeColumns();
    Grid->SetFocus();
    Paint();
  }
  void Press(int Key, int Modifier = 0) {
    if (Modifier) InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    if (Modifier) InjectKey(Modifier, false);
    Pump();
    Paint();
  }
  void ClickSign() {
    RECT Sign{};
    Button->GetButtonRect(Sign);
    ClickAt(Button, (Sign.left + Sign.right) / 2, (Sign.top + Sign.bottom) / 2);
    Pump();
    Paint();
    Advance(1000, 500);
  }
  void Repaint() { Paint(); }
  void CloseSales() { Set->Close(); }
  bool Open() const { return Button->Checked() && Child->Visible(); }
  void ExpectOpenInRow() {
    ASSERT_TRUE(Open());
    EXPECT_EQ(Child->Parent(), Grid);
    EXPECT_EQ(Child->Left(), Button->Left() + 11);
    EXPECT_EQ(Child->Top(), Button->Top() + Button->Height());
    EXPECT_EQ(Grid->RowHeights(Grid->Row()), Grid->DefaultRowHeight() + Child->Height() - 1)
        << "the row is as tall as the button and the child together";
    EXPECT_LE(Child->Top() + Child->Height(), Grid->ClientHeight()) << "the child fits inside the grid";
    EXPECT_EQ(Button->Top(), Grid->CellRect(Grid->Col(), Grid->Row()).top)
        << "the button stays on its row's top";
  }
  void ExpectClosed() {
    EXPECT_FALSE(Button->Checked());
    EXPECT_FALSE(Child->Visible());
    EXPECT_EQ(Grid->RowOffset(), 0);
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
      EXPECT_EQ(Grid->RowHeights(Row), Grid->DefaultRowHeight()) << "row " << Row;
  }

  TkvDBGrid* Grid = nullptr;
  TkvDBGrid* Child = nullptr;
  TkvExpandButton* Button = nullptr;
};

TEST_F(ExpandButtonTest, TheButtonOpensAndClosesTheChildGridInsideTheRow) {
  struct TWay {
    const char* Name;
    std::function<void(ExpandButtonTest&)> Open, Close;
  };
  const TWay Ways[] = {
      {"Ctrl+Right on the grid, Ctrl+Left inside the child",
       [](ExpandButtonTest& T) { T.Press(VK_RIGHT, VK_CONTROL); },
       [](ExpandButtonTest& T) { T.Press(VK_LEFT, VK_CONTROL); }},
      {"a click on the sign, Ctrl+Left on the grid", [](ExpandButtonTest& T) { T.ClickSign(); },
       [](ExpandButtonTest& T) {
         T.Grid->SetFocus();
         T.Press(VK_LEFT, VK_CONTROL);
       }},
      {"Space on the button, then Space again",
       [](ExpandButtonTest& T) {
         T.Button->SetFocus();
         T.Press(VK_SPACE);
       },
       [](ExpandButtonTest& T) {
         T.Button->SetFocus();
         T.Press(VK_SPACE);
       }},
      {"the registered message, then the state set by code",
       [](ExpandButtonTest& T) {
         SendMessage(T.Button->Handle(), ExpandButtonDropDownMessage(), 0, 0);
         T.Repaint();
       },
       [](ExpandButtonTest& T) {
         SetExpandState(T.Button, false);
         T.Repaint();
       }},
  };
  MakeHost(4);
  const int Record = Set->RecNo();
  for (const TWay& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    Way.Open(*this);
    ExpectOpenInRow();
    if (Way.Name == Ways[0].Name) {
      EXPECT_TRUE(Child->Focused()) << "the child takes the focus";
      SaveWindowPng(Form, "kvexpandbutton_open");
      // The child has the keys now: Down moves its own record, not the host's.
      Press(VK_DOWN);
      EXPECT_EQ(Set->RecNo(), Record);
      EXPECT_EQ(Child->DataSource()->DataSet()->RecNo(), 2);
    }
    Way.Close(*this);
    ExpectClosed();
    EXPECT_EQ(Set->RecNo(), Record);
  }
}

TEST_F(ExpandButtonTest, AClickOnTheSignOfAnotherRowOpensThatRecordsChildGrid) {
  MakeHost(5);
  ASSERT_EQ(Grid->CellControl(), Button);
  // The sign's place in row 3: the button's glyph moved to that row's cell.
  RECT Sign{};
  Button->GetButtonRect(Sign);
  const RECT Cell = Grid->CellRect(Grid->Col(), 3);
  const int X = Cell.left + (Sign.left + Sign.right) / 2, Y = (Cell.top + Cell.bottom) / 2;
  ClickAt(Grid, X, Y);
  Pump();
  Paint();
  Advance(1000, 500);
  EXPECT_EQ(Set->RecNo(), 3);
  ExpectOpenInRow();
  // Elsewhere in another row's cell the click only moves there (and closes the open child).
  const RECT Other = Grid->CellRect(Grid->Col(), Grid->Row() + 1);
  ClickAt(Grid, Other.right - 3, Other.top + 3);
  Pump();
  Paint();
  Advance(1000, 500);
  EXPECT_EQ(Set->RecNo(), 4);
  ExpectClosed();
}

TEST_F(ExpandButtonTest, AnotherRecordClosesTheChildGrid) {
  MakeHost(4);
  Press(VK_RIGHT, VK_CONTROL);
  ASSERT_TRUE(Open());
  Grid->SetFocus();
  Press(VK_DOWN);
  ExpectClosed();
  EXPECT_EQ(Set->RecNo(), 2);
  // The rows the tall row pushed out come back.
  EXPECT_EQ(Grid->RowCount(), 5);
  // A clicked unfocused open button stays open: the click only reaches its focus.
  Press(VK_RIGHT, VK_CONTROL);
  ASSERT_TRUE(Open());
  ASSERT_FALSE(Button->Focused());
  ClickSign();
  EXPECT_TRUE(Open());
}

TEST_F(ExpandButtonTest, ClosingTheDataSetOrFreeingTheChildLeavesNoOpenRow) {
  struct TCase {
    const char* Name;
    std::function<void(ExpandButtonTest&)> Act;
  };
  const TCase Cases[] = {
      {"the host's data set closes", [](ExpandButtonTest& T) { T.CloseSales(); }},
      {"the child grid is freed",
       [](ExpandButtonTest& T) {
         T.Child->Free();
         T.Child = nullptr;
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeHost(4);
    Press(VK_RIGHT, VK_CONTROL);
    ASSERT_TRUE(Open());
    Case.Act(*this);
    Repaint();
    EXPECT_FALSE(Button->Checked());
    EXPECT_EQ(Grid->RowOffset(), 0);
    for (int Row = 1; Row < Grid->RowCount(); ++Row)
      EXPECT_EQ(Grid->RowHeights(Row), Grid->DefaultRowHeight()) << "row " << Row;
    Grid->Free();
    Button->Free();
    if (Child) Child->Free();
  }
}

TEST_F(ExpandButtonTest, ARowNearTheBottomShiftsTheRecordsUpForTheChild) {
  // Eight records fill the grid; the child is taller than the rows below the sixth.
  MakeHost(8, 200, 6, 110);
  for (int Step = 0; Step < 6; ++Step) Press(VK_DOWN);
  ASSERT_EQ(Set->RecNo(), 7);
  const int RowBefore = Grid->Row();
  Press(VK_RIGHT, VK_CONTROL);
  ExpectOpenInRow();
  EXPECT_GT(Grid->RowOffset(), 0);
  EXPECT_EQ(Grid->Row(), RowBefore - Grid->RowOffset()) << "the record went up by the shift";
  EXPECT_EQ(Set->RecNo(), 7) << "the data set stays on its record";
  SaveWindowPng(Form, "kvexpandbutton_shifted");
  Press(VK_LEFT, VK_CONTROL);
  ExpectClosed();
  EXPECT_EQ(Grid->Row(), RowBefore);
}

TEST_F(ExpandButtonTest, AClickAboveAnOpenShiftedChildKeepsTheRowsWhereTheyAre) {
  MakeHost(8, 200, 6, 110);
  for (int Step = 0; Step < 6; ++Step) Press(VK_DOWN);
  Press(VK_RIGHT, VK_CONTROL);
  ASSERT_TRUE(Open());
  const int Offset = Grid->RowOffset();
  ASSERT_GT(Offset, 0);
  // The sign two rows above the open one: that record opens on the row that was clicked, and the
  // records keep their shift.
  const int Clicked = Grid->Row() - 2;
  const int Record = Set->RecNo() - 2;
  Grid->SetFocus();
  Pump();
  RECT Sign{};
  Button->GetButtonRect(Sign);
  const RECT Cell = Grid->CellRect(Grid->Col(), Clicked);
  ClickAt(Grid, Cell.left + (Sign.left + Sign.right) / 2, (Cell.top + Cell.bottom) / 2);
  Pump();
  Paint();
  Advance(1000, 500);
  EXPECT_EQ(Set->RecNo(), Record);
  ExpectOpenInRow();
  EXPECT_EQ(Grid->Row(), Clicked);
  EXPECT_EQ(Grid->RowOffset(), Offset);
  SaveWindowPng(Form, "kvexpandbutton_clickabove");
}

TEST_F(ExpandButtonTest, NestedChildGridsGrowTheirHostAndCloseFromOutside) {
  MakeHost(4, 300, 3, 120);
  TkvDBGrid* Grandchild = MakeChildGrid("Parts", 2, 60);
  TkvExpandButton* Inner = MakeButton("InnerExpander", Grandchild);
  Child->ControlType()->Add("Item;CustomEdit;InnerExpander");
  Child->SizeColumns();
  Press(VK_RIGHT, VK_CONTROL);
  ASSERT_TRUE(Open());
  const int ChildHeight = Child->Height();
  ASSERT_TRUE(Child->Focused());
  Press(VK_RIGHT, VK_CONTROL);
  ASSERT_TRUE(Inner->Checked());
  EXPECT_EQ(Grandchild->Parent(), Child);
  EXPECT_GE(Child->Height(), ChildHeight) << "the child grows with its own child";
  EXPECT_LE(Child->Height(), Button->ChildHeight());
  EXPECT_EQ(Grid->RowHeights(Grid->Row()), Child->Height() + Grid->DefaultRowHeight() - 1);
  SaveWindowPng(Form, "kvexpandbutton_nested");
  // Closing the outer grid closes the inner one first.
  SetExpandState(Button, false);
  Paint();
  EXPECT_FALSE(Inner->Checked());
  EXPECT_FALSE(Grandchild->Visible());
  EXPECT_EQ(Child->Height(), ChildHeight);
  ExpectClosed();
}

TEST_F(ExpandButtonTest, AutoHideExpandHidesTheSignOfAnEmptyCount) {
  FillSales(4);
  Child = MakeChildGrid("Details", 2, 60);
  Button = MakeButton("Expander", Child);
  Button->SetDataSource(Source);
  Button->SetDataField("Count");
  EXPECT_FALSE(Button->HideGlyph()) << "AutoHideExpand is off";
  Button->SetAutoHideExpand(true);
  struct TCase {
    int Record;
    bool Hidden;
  };
  // Record 1 has the count 0, record 4 the count 3.
  for (const TCase Case : {TCase{1, true}, TCase{4, false}}) {
    SCOPED_TRACE(Case.Record);
    Set->SetRecNo(Case.Record);
    EXPECT_EQ(Button->HideGlyph(), Case.Hidden);
  }
  bool Asked = false;
  Button->OnCheckVisibleButton = TkvCheckVisibleButton([&](TkvExpandButton*, TDataSet* DataSet, bool& Show) {
    Asked = DataSet == Set;
    Show = false;
  });
  EXPECT_TRUE(Button->HideGlyph()) << "the event decides";
  EXPECT_TRUE(Asked);
}

TEST_F(ExpandButtonTest, ATargetRowTheRecordsCannotReachIsAnError) {
  MakeHost(3, 240);
  Set->Last();
  Paint();
  Button->SetTargetRow(8);
  try {
    SetExpandState(Button, true);
    FAIL() << "expected EkvExpandError";
  } catch (const EkvExpandError& Error) {
    const std::string Text = Error.Message();
    EXPECT_NE(Text.find("Shift Amount: -5\r"), std::string::npos) << Text;
    EXPECT_NE(Text.find("DesiredRow: 8\r"), std::string::npos) << Text;
    EXPECT_NE(Text.find("OrigDesiredRow: 8\r"), std::string::npos) << Text;
  }
  EXPECT_EQ(Button->TargetRow(), -1) << "the target is reset on the way out";
  EXPECT_FALSE(Button->Expanding());
}

// A right-to-left host shows its cells mirrored, and the button draws its sign mirrored. A click
// on the sign of another row where it shows opens that record's child grid, and the child opens
// under the button where the cell shows, reaching from the button's right (less the indent)
// towards the left, as it reaches from the left to the right in a left-to-right grid.
TEST_F(ExpandButtonTest, RightToLeftTheChildGridOpensUnderTheCellWhereItShows) {
  MakeHost(5);
  // The grid and its button read right to left.
  Grid->SetBiDiMode(bdRightToLeft);
  Button->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  Button->GridIndents()->SetX(5);
  const int Width = Grid->ClientWidth();
  const auto Shown = [Width](const RECT& R) {
    return RECT{Width - R.right, R.top, Width - R.left, R.bottom};
  };
  const auto WindowPlace = [&](TWinControl* Control) {
    RECT Window{};
    GetWindowRect(Control->Handle(), &Window);
    const POINT Origin = Grid->ClientOrigin();
    OffsetRect(&Window, -Origin.x, -Origin.y);
    return Window;
  };
  // The sign in row 3, where it shows: mirrored in the button, and the button in the grid.
  RECT Sign{};
  Button->GetButtonRect(Sign);
  const RECT Row3 = Shown(Grid->CellRect(Grid->Col(), 3));
  ClickAt(Grid, Row3.left + Button->ClientWidth() - (Sign.left + Sign.right) / 2,
          (Row3.top + Row3.bottom) / 2);
  Pump();
  Paint();
  Advance(1000, 500);
  EXPECT_EQ(Set->RecNo(), 3);
  ASSERT_TRUE(Open());
  const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
  const RECT Place = Shown(Cell);
  ASSERT_NE(Place.left, Cell.left) << "the fixture must mirror";
  const RECT ButtonPlace = WindowPlace(Button);
  EXPECT_EQ(ButtonPlace.left, Place.left);
  EXPECT_EQ(ButtonPlace.right, Place.right);
  const RECT ChildPlace = WindowPlace(Child);
  EXPECT_EQ(ChildPlace.right, Place.right - 11 - 5) << "under the button, from its right";
  EXPECT_EQ(ChildPlace.top, ButtonPlace.bottom);
  EXPECT_EQ(ChildPlace.right - ChildPlace.left, Child->Width());
  SaveWindowPng(Form, "kvexpandbutton_righttoleft");
  SetExpandState(Button, false);
  Paint();
  ExpectClosed();
}

}  // namespace
}  // namespace FormsTest
