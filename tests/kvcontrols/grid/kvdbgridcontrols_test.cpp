// Controls of the form laid over a grid cell: the control a ControlType entry names is bound to
// the cell's field, shown over the current cell and hidden when the cell is left; typing on the
// cell goes to it; Tab and the arrows inside it come back to the grid; a date-time column gets
// the grid's own date/time picker.

#include <gtest/gtest.h>

#include "kvcontrols/editors/kvdatetimepicker.h"
#include "kvcontrols/editors/kvedit.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class GridControlsTest : public TGridTest {
 protected:
  // A grid whose Name column is edited by NameEdit (a data-aware edit of the form).
  void MakeGridWithEdit(const std::string& Entry = "Name;CustomEdit;NameEdit") {
    FillSales(5);
    Edit = new TkvDBEdit(Form);
    Edit->SetName("NameEdit");
    Edit->SetParent(Form);
    Edit->SetBounds(10, 400, 100, 20);
    Grid = MakeGrid(500, 200);
    Grid->ControlType()->Add(Entry);
    Grid->SizeColumns();
    Grid->SetFocus();
    Paint();
  }
  void Press(int Key) {
    InjectKeyStroke(Key);
    Pump();
    Paint();
  }
  std::string Name() const { return Set->FieldByName("Name")->AsString(); }

  TkvDBEdit* Edit = nullptr;
  TkvDBGrid* Grid = nullptr;
};

TEST_F(GridControlsTest, NamedControlIsBoundAndShownOverTheCurrentCell) {
  MakeGridWithEdit();
  ASSERT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_EQ(Edit->Parent(), Grid) << "the control moves into the grid";
  EXPECT_EQ(Edit->DataSource(), Source);
  EXPECT_EQ(Edit->DataField(), "Name");
  EXPECT_TRUE(Edit->Visible());
  const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
  const RECT Bounds = Edit->BoundsRect();
  EXPECT_EQ(Bounds.left, Cell.left);
  EXPECT_EQ(Bounds.top, Cell.top);
  EXPECT_EQ(Bounds.right, Cell.right);
  EXPECT_TRUE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  Paint();
  Edit->Invalidate();
  Edit->Update();
  SaveWindowPng(Form, "kvdbgrid_cellcontrol");
  Press(VK_RIGHT);
  EXPECT_FALSE(Edit->Visible()) << "the control goes when its cell is left";
  Press(VK_LEFT);
  EXPECT_TRUE(Edit->Visible());
  // Another record: the control follows the current row.
  Press(VK_DOWN);
  EXPECT_TRUE(Edit->Visible());
  EXPECT_EQ(Edit->BoundsRect().top, Grid->CellRect(Grid->Col(), Grid->Row()).top);
}

TEST_F(GridControlsTest, TypingGoesToTheControlAndTabComesBackToTheGrid) {
  MakeGridWithEdit();
  InjectText(U"Q");
  Pump();
  EXPECT_TRUE(Edit->Focused()) << "a typed character hands the cell to its control";
  EXPECT_NE(Edit->Text().find('Q'), std::string::npos);
  EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  Press(VK_TAB);
  EXPECT_EQ(Grid->SelectedIndex(), 1) << "Tab in the control moves to the next column";
  EXPECT_TRUE(Grid->Focused());
  EXPECT_NE(Name().find('Q'), std::string::npos) << "the control wrote its text into the field";
}

TEST_F(GridControlsTest, ArrowsLeaveTheControlOnlyAtTheTextEnds) {
  MakeGridWithEdit();
  Grid->MoveToColumn(1);
  Press(VK_LEFT);
  ASSERT_TRUE(Edit->Visible());
  Edit->SetFocus();
  Pump();
  Edit->SetSelStart(2);
  Edit->SetSelLength(0);
  Press(VK_LEFT);
  EXPECT_TRUE(Edit->Focused()) << "Left inside the text moves the caret";
  EXPECT_EQ(Edit->SelStart(), 1);
  Press(VK_END);
  EXPECT_TRUE(Edit->Focused()) << "End is never a grid key";
  Edit->SetSelStart(0);
  Press(VK_DOWN);
  EXPECT_EQ(Set->RecNo(), 2) << "Down with the caret inside the text moves the record";
  EXPECT_TRUE(Grid->Focused());
}

TEST_F(GridControlsTest, MissingControlEditsWithTheInPlaceEditor) {
  MakeGridWithEdit("Name;CustomEdit;NoSuchEdit");
  EXPECT_FALSE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  InjectText(U"Z");
  Pump();
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Edit->Parent(), Form);
}

TEST_F(GridControlsTest, DateTimeColumnsUseTheGridsPicker) {
  MakeGridWithEdit();
  int Made = 0;
  Grid->OnCreateDateTimePicker = TkvCreateDTPEvent([&](TObject*, TkvDBCustomDateTimePicker*) { ++Made; });
  Grid->MoveToColumn(2);
  Paint();
  ASSERT_NE(Grid->DateTimePicker(), nullptr);
  EXPECT_EQ(Made, 1);
  EXPECT_TRUE(Grid->DateTimePicker()->Visible());
  EXPECT_EQ(Grid->DateTimePicker()->Parent(), Grid);
  Press(VK_RIGHT);
  Press(VK_LEFT);
  EXPECT_EQ(Made, 1) << "one picker serves every date cell";
  // Without the picker the date edits in the in-place editor.
  Grid->SetEditControlOptions(Grid->EditControlOptions() + ecoDisableDateTimePicker);
  Press(VK_RIGHT);
  Press(VK_LEFT);
  EXPECT_FALSE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  EXPECT_FALSE(Grid->DateTimePicker()->Visible());
  Press(VK_F2);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

TEST_F(GridControlsTest, MemoCellsShowTheirTextOnlyWhenAsked) {
  auto* Notes = new TMemoryDataSet(Form);
  Notes->FieldDefs()->Add("Title", ftString, 10);
  Notes->FieldDefs()->Add("Body", ftMemo);
  Notes->Open();
  Source->SetDataSet(Notes);
  Grid = MakeGrid(400, 150);
  EXPECT_EQ(Grid->GetFieldText(1), "") << "an empty data set shows no memo mark";
  Notes->AppendRecord({"One", "The memo's text"});
  EXPECT_EQ(Grid->GetFieldText(1), "(Memo)");
  Grid->SetMemoAttributes(Grid->MemoAttributes() + mGridShow);
  EXPECT_EQ(Grid->GetFieldText(1), "The memo's text");
  EXPECT_EQ(Grid->GetFieldText(0), "One");
  // Typing on a memo cell starts no editor in it.
  Grid->SetFocus();
  Grid->MoveToColumn(1);
  InjectText(U"x");
  Pump();
  EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Notes->FieldByName("Body")->AsString(), "The memo's text");
}

}  // namespace
}  // namespace FormsTest
