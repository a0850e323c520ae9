// The grid's keys and clicks over a table of the database engine (SQLite): what is typed is
// posted into the table's file, records are appended and deleted from keys, and records are
// selected by the engine's bookmarks.

#include <gtest/gtest.h>

#include "kvcontrols/grid/kvdbgrid.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/forms/core/form.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/grid/databasetest.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class GridSqliteTest : public TDatabaseFormTest {
 protected:
  GridSqliteTest() : TDatabaseFormTest(480) {}
  void SetUp() override {
    TDatabaseFormTest::SetUp();
    Table = new TTable(Form);
    DefineTable(Table, "Items", {{"Name", ftString, 20}, {"Qty", ftInteger}});
    std::vector<std::vector<TFieldValue>> Rows;
    for (int Index = 0; Index < 5; ++Index) Rows.push_back({"Item" + std::to_string(Index), Index * 10});
    CreateAndFill(Table, Rows);
    Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Form->Show();
    Grid = new TkvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 400, 200);
    Grid->SetDataSource(Source);
    Pump();
    Grid->SetFocus();
    Pump();
  }
  void Press(int Key, int Modifier = 0) {
    if (Modifier) InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    if (Modifier) InjectKey(Modifier, false);
    Pump();
  }
  // The names as the table's file holds them, read again from the start.
  std::vector<std::string> StoredNames() {
    Table->Close();
    Table->Open();
    std::vector<std::string> Names;
    for (Table->First(); !Table->Eof(); Table->Next())
      Names.push_back(Table->FieldByName("Name")->AsString());
    return Names;
  }

  // Ctrl+clicks the data rows in turn: each one's record joins the selection.
  void CtrlClickRows(std::initializer_list<int> Rows) {
    for (int Row : Rows) {
      const RECT R = Grid->CellRect(1, Row + 1);
      InjectKey(VK_CONTROL, true);
      ClickAt(Grid, (R.left + R.right) / 2, (R.top + R.bottom) / 2);
      InjectKey(VK_CONTROL, false);
      Pump();
      Advance(1000, 500);
    }
  }
  // The names of the selected records in the table's order, "(deleted)" for a record that is
  // gone; the current record stays.
  std::vector<std::string> SelectedNames() {
    const TBookmark Current = Table->GetBookmark();
    Grid->SortSelectedBookmarks();
    std::vector<std::string> Names;
    for (const TBookmark& Bookmark : Grid->SelectedBookmarks()) {
      if (!Table->BookmarkValid(Bookmark)) {
        Names.push_back("(deleted)");
        continue;
      }
      Table->GotoBookmark(Bookmark);
      Names.push_back(Table->FieldByName("Name")->AsString());
    }
    Table->GotoBookmark(Current);
    return Names;
  }

  TTable* Table = nullptr;
  TDataSource* Source = nullptr;
  TkvDBGrid* Grid = nullptr;
};

TEST_F(GridSqliteTest, TypedAppendedAndDeletedRecordsReachTheTable) {
  Press(VK_DOWN);
  InjectText(U"Renamed");
  Pump();
  Press(VK_DOWN);
  // Down past the last record appends one; what is typed into it is posted when it is left.
  Table->Last();
  Press(VK_DOWN);
  ASSERT_EQ(Table->State(), dsInsert);
  InjectText(U"Added");
  Pump();
  Press(VK_UP);
  EXPECT_EQ(Table->State(), dsBrowse);
  // Ctrl+Delete removes the first record (confirmed with the default button).
  Table->First();
  Press(VK_DELETE, VK_CONTROL);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Renamed", "Item2", "Item3", "Item4", "Added"}));
}

TEST_F(GridSqliteTest, ClicksSelectRecordsByTheEnginesBookmarks) {
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  auto CellCentre = [&](int DataRow) {
    const RECT R = Grid->CellRect(1, DataRow + 1);
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
  };
  for (int Row : {3, 1}) {
    const POINT P = CellCentre(Row);
    InjectKey(VK_CONTROL, true);
    ClickAt(Grid, P.x, P.y);
    InjectKey(VK_CONTROL, false);
    Pump();
    Advance(1000, 500);
  }
  Grid->SortSelectedBookmarks();
  std::vector<std::string> Names;
  for (const TBookmark& Bookmark : Grid->SelectedBookmarks()) {
    Table->GotoBookmark(Bookmark);
    Names.push_back(Table->FieldByName("Name")->AsString());
  }
  EXPECT_EQ(Names, (std::vector<std::string>{"Item1", "Item3"}));
}

// A deleted record stayed in the selection, and the engine hands its row number to the next
// record appended: the fresh record then showed as selected (and an export of the selected
// records took it along).
TEST_F(GridSqliteTest, DeletedRecordsLeaveTheSelection) {
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  CtrlClickRows({1, 2, 4});
  ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Item1", "Item2", "Item4"}));

  // From the keys, on the last record (the one whose row number comes back).
  ASSERT_EQ(Table->FieldByName("Name")->AsString(), "Item4");
  Press(VK_DELETE, VK_CONTROL);
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item1", "Item2"}));
  Table->Append();
  Table->FieldByName("Name")->SetAsString("Fresh");
  Table->Post();
  Pump();
  EXPECT_FALSE(Grid->IsCurrentRecordSelected());
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item1", "Item2"}));

  // From the program: a selected record leaves, an unselected one changes nothing.
  ASSERT_TRUE(Table->Locate("Name", "Item2", {}));
  Table->Delete();
  Pump();
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item1"}));
  ASSERT_TRUE(Table->Locate("Name", "Item3", {}));
  Table->Delete();
  Pump();
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item1"}));
}

// A program deleted selected records with the table's controls disabled: the grid hears of it
// only when they are enabled again, in one notice, wherever the cursor then stands, and the
// deleted records stayed in the selection (counted, and handed to whatever used it next).
TEST_F(GridSqliteTest, RecordsDeletedWhileTheControlsAreDisabledLeaveTheSelection) {
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  CtrlClickRows({0, 1, 2, 4});
  ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Item0", "Item1", "Item2", "Item4"}));
  ASSERT_EQ(Table->FieldByName("Name")->AsString(), "Item4");

  // Two of them, the cursor brought back to the record it stood on.
  const TBookmark Current = Table->GetBookmark();
  Table->DisableControls();
  for (const char* Name : {"Item1", "Item2"}) {
    ASSERT_TRUE(Table->Locate("Name", Name, {}));
    Table->Delete();
  }
  Table->GotoBookmark(Current);
  Table->EnableControls();
  EXPECT_EQ(Grid->SelectedBookmarks().size(), 2u);
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item0", "Item4"}));

  // Nested: the notice comes with the outer enable.
  Table->DisableControls();
  Table->DisableControls();
  ASSERT_TRUE(Table->Locate("Name", "Item0", {}));
  Table->Delete();
  Table->EnableControls();
  Table->EnableControls();
  Pump();
  EXPECT_EQ(Grid->SelectedBookmarks().size(), 1u);
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item4"}));

  // A record changed and posted is still there, and stays selected.
  ASSERT_TRUE(Table->Locate("Name", "Item4", {}));
  Table->Edit();
  Table->FieldByName("Qty")->SetAsInteger(7);
  Table->Post();
  Pump();
  EXPECT_TRUE(Grid->IsCurrentRecordSelected());
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item4"}));
}

// A program deleted the last record, selected, and appended one, all with the table's controls
// disabled: the new record is not the deleted one and must not show as selected when they are
// enabled again (it took the deleted record's place at the end of the table's file).
TEST_F(GridSqliteTest, ARecordAppendedAfterTheLastWasDeletedIsNotSelected) {
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  CtrlClickRows({1, 4});
  ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Item1", "Item4"}));
  Table->DisableControls();
  Table->Last();
  Table->Delete();
  Table->Append();
  Table->FieldByName("Name")->SetAsString("Fresh");
  Table->Post();
  Table->EnableControls();
  Pump();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Fresh");
  EXPECT_FALSE(Grid->IsCurrentRecordSelected());
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item1"}));
  // The same with the new record still being appended when the controls come back.
  CtrlClickRows({4});
  ASSERT_EQ(SelectedNames(), (std::vector<std::string>{"Item1", "Fresh"}));
  Table->DisableControls();
  Table->Last();
  Table->Delete();
  Table->Append();
  Table->FieldByName("Name")->SetAsString("Second");
  Table->EnableControls();
  Table->Post();
  Pump();
  EXPECT_FALSE(Grid->IsCurrentRecordSelected());
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Item1"}));
}

}  // namespace
}  // namespace FormsTest
