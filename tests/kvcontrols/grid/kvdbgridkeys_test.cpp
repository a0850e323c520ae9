// The grid's keyboard over a data set in memory: the key table, Tab across columns and records,
// appending and deleting from keys, typing into a cell and posting it, Escape, picture masks
// checked while typing, and keys that reach a grid whose data set is closed.

#include <gtest/gtest.h>

#include <functional>

#include "kvcontrols/grid/kvinplaceedit.h"
#include "platform/forms/core/clipboard.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class GridKeysTest : public TGridTest {
 protected:
  // A grid with the focus over Count sales records, on the first record and column.
  TkvDBGrid* FocusedGrid(int Count) {
    FillSales(Count);
    Grid = MakeGrid(400, 200);
    Grid->SetFocus();
    Pump();
    return Grid;
  }
  // One key with modifiers held, messages handled afterwards.
  void Press(int Key, bool Ctrl = false, bool Shift = false) {
    if (Ctrl) InjectKey(VK_CONTROL, true);
    if (Shift) InjectKey(VK_SHIFT, true);
    InjectKeyStroke(Key);
    if (Shift) InjectKey(VK_SHIFT, false);
    if (Ctrl) InjectKey(VK_CONTROL, false);
    Pump();
  }
  void Type(const std::u32string& Text) {
    InjectText(Text);
    Pump();
  }
  int Record() const { return Set->RecNo(); }
  std::string Name() const { return Set->FieldByName("Name")->AsString(); }

  TkvDBGrid* Grid = nullptr;
};

TEST_F(GridKeysTest, KeyTableMovesRecordsAndColumns) {
  struct TCase {
    const char* Name;
    int StartRecord;  // 1-based
    int StartColumn;  // data column
    int Key;
    bool Ctrl;
    int Record;
    int Column;
  };
  const TCase Cases[] = {
      {"Down: next record", 3, 1, VK_DOWN, false, 4, 1},
      {"Up: prior record", 3, 1, VK_UP, false, 2, 1},
      {"Up on the first record stays", 1, 1, VK_UP, false, 1, 1},
      {"Right: next column", 3, 1, VK_RIGHT, false, 3, 2},
      {"Right on the last column stays", 3, 4, VK_RIGHT, false, 3, 4},
      {"Left: previous column", 3, 1, VK_LEFT, false, 3, 0},
      {"Home: first column", 3, 3, VK_HOME, false, 3, 0},
      {"End: last column", 3, 1, VK_END, false, 3, 4},
      {"Ctrl+Home: first record", 5, 2, VK_HOME, true, 1, 2},
      {"Ctrl+End: last record", 2, 2, VK_END, true, 20, 2},
      {"Ctrl+Left: first column", 3, 3, VK_LEFT, true, 3, 0},
      {"Ctrl+Right: last column", 3, 1, VK_RIGHT, true, 3, 4},
      {"PgDn: a page of records", 1, 0, VK_NEXT, false, 1 + 0, 0},  // filled in below
  };
  FocusedGrid(20);
  const int Page = Grid->VisibleRowCount();
  for (TCase Case : Cases) {
    if (Case.Key == VK_NEXT) Case.Record = 1 + Page;
    SCOPED_TRACE(Case.Name);
    Set->SetRecNo(Case.StartRecord);
    Grid->MoveToColumn(Case.StartColumn);
    ASSERT_EQ(Grid->SelectedIndex(), Case.StartColumn);
    Press(Case.Key, Case.Ctrl);
    EXPECT_EQ(Record(), Case.Record);
    EXPECT_EQ(Grid->SelectedIndex(), Case.Column);
    EXPECT_EQ(Grid->Row(), Grid->DataLink()->ActiveRecord() + 1) << "the row follows the record";
    EXPECT_EQ(Set->State(), dsBrowse);
  }
}

TEST_F(GridKeysTest, ColumnMovesFireExitThenEnter) {
  FocusedGrid(3);
  std::vector<std::string> Notices;
  Grid->OnColExit =
      TNotifyEvent([&](TObject*) { Notices.push_back("exit " + std::to_string(Grid->SelectedIndex())); });
  Grid->OnColEnter =
      TNotifyEvent([&](TObject*) { Notices.push_back("enter " + std::to_string(Grid->SelectedIndex())); });
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  Press(VK_LEFT, true);
  EXPECT_EQ(Notices,
            (std::vector<std::string>{"exit 0", "enter 1", "exit 1", "enter 2", "exit 2", "enter 0"}));
  // A column-exit handler that moves the column itself wins.
  Notices.clear();
  Grid->OnColExit = TNotifyEvent([&](TObject*) {
    Grid->OnColExit = TNotifyEvent();
    Grid->MoveToColumn(3);
  });
  Press(VK_RIGHT);
  EXPECT_EQ(Grid->SelectedIndex(), 3);
}

TEST_F(GridKeysTest, TabWalksColumnsAndWrapsIntoRecords) {
  struct TCase {
    const char* Name;
    int StartRecord;
    int StartColumn;
    bool Backward;
    bool ExitsOnLastColumn;
    int Record;
    int Column;
    bool GridKeepsFocus;
  };
  const TCase Cases[] = {
      {"Tab: next column", 2, 1, false, false, 2, 2, true},
      {"Tab on the last column: first column of the next record", 2, 4, false, false, 3, 0, true},
      {"Shift+Tab on the first column: last column of the previous record", 2, 0, true, false, 1, 4, true},
      {"Shift+Tab on the first record's first column: its last column", 1, 0, true, false, 1, 4, true},
      {"Tab on the last column leaves the grid when asked", 2, 4, false, true, 2, 4, false},
      {"Shift+Tab on the first column leaves the grid when asked", 2, 0, true, true, 2, 0, false},
  };
  FocusedGrid(5);
  auto* Other = new TTestBox(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 300, 100, 20);
  Pump();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TkvDBGridOptions Options = Grid->Options();
    if (Case.ExitsOnLastColumn)
      Options.Include(dgTabExitsOnLastCol);
    else
      Options.Exclude(dgTabExitsOnLastCol);
    Grid->SetOptions(Options);
    Grid->SetFocus();
    Pump();
    Set->SetRecNo(Case.StartRecord);
    Grid->MoveToColumn(Case.StartColumn);
    Press(VK_TAB, false, Case.Backward);
    EXPECT_EQ(Record(), Case.Record);
    EXPECT_EQ(Grid->SelectedIndex(), Case.Column);
    EXPECT_EQ(Grid->Focused(), Case.GridKeepsFocus);
    EXPECT_EQ(Set->State(), dsBrowse) << "Tab past the last record's end appends only past the last record";
  }
  // A column that is no tab stop is stepped over.
  Grid->SetFocus();
  Pump();
  Grid->MoveToColumn(0);
  Grid->SetTabStops(2 + Grid->IndicatorOffset(), false);
  Press(VK_TAB);
  Press(VK_TAB);
  EXPECT_EQ(Grid->SelectedIndex(), 3);
}

TEST_F(GridKeysTest, DownPastTheEndAppendsAndUntouchedRecordsGoAgain) {
  FocusedGrid(3);
  Set->Last();
  Press(VK_DOWN);
  EXPECT_EQ(Set->State(), dsInsert) << "Down on the last record appends";
  Press(VK_DOWN);
  EXPECT_EQ(Set->State(), dsInsert) << "Down on the untouched new record does nothing";
  EXPECT_EQ(Set->RecordCount(), 3);
  Press(VK_UP);
  EXPECT_EQ(Set->State(), dsBrowse) << "Up drops the untouched new record";
  EXPECT_EQ(Set->RecordCount(), 3);
  EXPECT_EQ(Record(), 3);

  // Insert adds a record at the current one; Tab past its last column keeps it while it is
  // untouched, as Down does.
  Set->First();
  Press(VK_INSERT);
  EXPECT_EQ(Set->State(), dsInsert);
  Press(VK_DOWN);
  EXPECT_EQ(Set->State(), dsBrowse) << "Down away from an untouched inserted record drops it";
  EXPECT_EQ(Set->RecordCount(), 3);

  struct TCase {
    const char* Name;
    bool ReadOnly;
    TkvDBGridKeyOptions KeyOptions;
  };
  const TCase Refused[] = {
      {"a read-only grid appends nothing", true, {dgAllowInsert, dgAllowDelete}},
      {"without dgAllowInsert nothing is appended", false, {dgAllowDelete}},
  };
  for (const auto& Case : Refused) {
    SCOPED_TRACE(Case.Name);
    Grid->SetReadOnly(Case.ReadOnly);
    Grid->SetKeyOptions(Case.KeyOptions);
    Set->Last();
    Press(VK_DOWN);
    Press(VK_INSERT);
    EXPECT_EQ(Set->State(), dsBrowse);
    EXPECT_EQ(Set->RecordCount(), 3);
  }
}

// The scroll bar's arrows move as Up and Down do (the down arrow never appends): an untouched
// new record is dropped where the keys drop it, without a second step.
TEST_F(GridKeysTest, TheBarsArrowsMoveAsUpAndDown) {
  FocusedGrid(3);
  struct TCase {
    const char* Name;
    int StartRecord;
    int StartKey;  // 0: none
    WORD Command;
    TDataSetState State;
    int Record;  // -1: the new record
  };
  const TCase Cases[] = {
      {"up from a record appended at the end drops it", 3, VK_DOWN, SB_LINEUP, dsBrowse, 3},
      {"down on a record appended at the end keeps it", 3, VK_DOWN, SB_LINEDOWN, dsInsert, -1},
      {"down from a record inserted above the second drops it", 2, VK_INSERT, SB_LINEDOWN, dsBrowse, 2},
      {"down on the last record appends nothing", 3, 0, SB_LINEDOWN, dsBrowse, 3},
      {"down between records moves one", 1, 0, SB_LINEDOWN, dsBrowse, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->Cancel();
    Set->SetRecNo(Case.StartRecord);
    if (Case.StartKey) Press(Case.StartKey);
    SendMessageA(Grid->Handle(), WM_VSCROLL, MAKEWPARAM(Case.Command, 0), 0);
    Pump();
    EXPECT_EQ(Set->State(), Case.State);
    if (Case.Record > 0) EXPECT_EQ(Record(), Case.Record);
    EXPECT_EQ(Set->RecordCount(), 3);
  }
}

TEST_F(GridKeysTest, CtrlDeleteDeletesAfterConfirmation) {
  struct TCase {
    const char* Name;
    bool Confirm;
    int Answer;
    bool Ctrl;
    int Boxes;
    int Records;
  };
  const TCase Cases[] = {
      {"confirmed with OK", true, mrOk, true, 1, 4},
      {"refused with Cancel", true, mrCancel, true, 1, 5},
      {"without confirmation at once", false, mrOk, true, 0, 4},
      {"Delete without Ctrl deletes nothing", false, mrOk, false, 0, 5},
  };
  FocusedGrid(5);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FillSales(5);
    Set->SetRecNo(2);
    TkvDBGridOptions Options = Grid->Options();
    if (Case.Confirm)
      Options.Include(dgConfirmDelete);
    else
      Options.Exclude(dgConfirmDelete);
    Grid->SetOptions(Options);
    Boxes.clear();
    Answers = {Case.Answer};
    Press(VK_DELETE, Case.Ctrl);
    EXPECT_EQ(int(Boxes.size()), Case.Boxes);
    if (!Boxes.empty()) {
      EXPECT_EQ(Boxes[0].Text, "Delete record?");
    }
    EXPECT_EQ(Set->RecordCount(), Case.Records);
    if (Case.Records == 4) {
      EXPECT_EQ(Name(), "Name2") << "the record after the deleted one is current";
    }
    Answers.clear();
  }
}

TEST_F(GridKeysTest, TypedTextIsPostedWhenTheRecordIsLeftAndEscapeDropsIt) {
  FocusedGrid(3);
  Type(U"Zed");
  Paint();
  SaveWindowPng(Form, "kvdbgrid_editing");
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Set->State(), dsEdit) << "typing puts the record in edit mode";
  Press(VK_DOWN);
  EXPECT_EQ(Set->State(), dsBrowse);
  Set->First();
  EXPECT_EQ(Name(), "Zed") << "typing on a cell replaces its text";

  // Escape drops the text not yet written into the field.
  Set->SetRecNo(2);
  Type(U"Q");
  Press(VK_ESCAPE);
  Press(VK_DOWN);
  Set->SetRecNo(2);
  EXPECT_EQ(Name(), "Name1");

  // Enter writes the text into the field and ends editing; the record stays in edit mode until
  // it is left.
  Type(U"W");
  Press(VK_RETURN);
  EXPECT_EQ(Name(), "W");
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Set->State(), dsEdit);
  Press(VK_ESCAPE);
  EXPECT_EQ(Set->State(), dsBrowse) << "Escape then cancels the record";
  EXPECT_EQ(Name(), "Name1");
}

// Delete on a cell that is not being edited opens the editor and deletes there, as it would in
// the text; a grid that edits nothing leaves the cell alone.
TEST_F(GridKeysTest, DeleteOnACellDeletesInItsEditor) {
  FocusedGrid(3);
  ASSERT_FALSE(Grid->EditorMode());
  Press(VK_DELETE);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "") << "the whole text, selected as the editor opens, goes";
  EXPECT_EQ(Set->State(), dsEdit);
  Press(VK_DOWN);
  Set->First();
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(Set->RecordCount(), 3) << "a plain Delete deletes no record";

  Set->SetRecNo(2);
  Grid->SetReadOnly(true);
  Press(VK_DELETE);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Name(), "Name1");
}

// A field asked to take the focus (by the program, or a check that refuses its value) moves the
// grid to its column: the text typed into the column left goes into the field it was typed for,
// never into the one that asked.
TEST_F(GridKeysTest, TypedTextStaysWithItsFieldWhenAnotherFieldTakesTheFocus) {
  FocusedGrid(3);
  Type(U"Zed");
  ASSERT_EQ(Grid->SelectedIndex(), 0);
  Set->FieldByName("Count")->FocusControl();
  EXPECT_EQ(Grid->SelectedField(), Set->FieldByName("Count"));
  Press(VK_DOWN);
  Set->First();
  EXPECT_EQ(Name(), "Zed");
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 0);
}

// The grid lays its columns out again (resized with its window, a new font) while the user types
// into a cell: the typed text stays in the cell and is written when the record is left.
TEST_F(GridKeysTest, TypedTextSurvivesANewLayout) {
  struct TCase {
    const char* Name;
    void (*Change)(TkvDBGrid* Grid);
  };
  const TCase Cases[] = {
      {"a resize", [](TkvDBGrid* Grid) { Grid->SetBounds(10, 10, 450, 230); }},
      {"a font", [](TkvDBGrid* Grid) { Grid->Font()->SetSize(Grid->Font()->Size() + 2); }},
  };
  FocusedGrid(3);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->First();
    Type(U"Zed");
    Case.Change(Grid);
    Pump();
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "Zed");
    Press(VK_DOWN);
    Set->First();
    EXPECT_EQ(Name(), "Zed");
    Set->Edit();
    Set->FieldByName("Name")->SetAsString("Name0");
    Set->Post();
  }
}

// The program changed the fields' layout while the user typed into a cell: the columns were laid
// out anew and the editor refreshed from the field then under the cursor, so the typed text was
// lost. A field moved by index has shifted the columns before the grid hears of it; there the
// text may be lost, but it must not land in the field that took the edited column.
TEST_F(GridKeysTest, TypedTextSurvivesAFieldLayoutChangedByTheProgram) {
  struct TCase {
    const char* Name;
    void (*Change)(TDataSet* DataSet);
    bool TextKept;
  };
  const TCase Cases[] = {
      {"a field before it hidden", [](TDataSet* DataSet) { DataSet->FieldByName("Name")->SetVisible(false); },
       true},
      {"a field moved before it", [](TDataSet* DataSet) { DataSet->FieldByName("Count")->SetIndex(0); },
       false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->Close();
    FocusedGrid(3);
    Press(VK_TAB);
    Type(U"55");
    ASSERT_EQ(Grid->SelectedField()->FieldName(), "Amount");
    Case.Change(Set);
    Pump();
    Press(VK_DOWN);
    EXPECT_TRUE(Boxes.empty());
    if (Set->State() != dsBrowse) Set->Cancel();
    Set->First();
    if (Case.TextKept) EXPECT_EQ(Set->FieldByName("Amount")->AsString(), "55");
    EXPECT_EQ(Name(), "Name0");
    EXPECT_EQ(Set->FieldByName("Count")->AsString(), "0");
    Boxes.clear();
    Grid->Free();
  }
}

TEST_F(GridKeysTest, EnterToTabMovesLikeTab) {
  FocusedGrid(3);
  Grid->SetKeyOptions(Grid->KeyOptions() + dgEnterToTab);
  Press(VK_RETURN);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  // Also from inside the editor.
  Press(VK_F2);
  ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  Press(VK_RETURN);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
}

TEST_F(GridKeysTest, LeavingTheGridWritesTheTextOrDropsAnUntouchedNewRecord) {
  FocusedGrid(3);
  auto* Other = new TTestBox(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 300, 100, 20);
  Pump();
  Type(U"X");
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Name(), "X") << "the field has the text once the grid is left";

  Set->Cancel();
  Grid->SetFocus();
  Pump();
  Set->Last();
  Press(VK_DOWN);
  ASSERT_EQ(Set->State(), dsInsert);
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Set->State(), dsBrowse) << "dgCancelOnExit drops the untouched new record";
  EXPECT_EQ(Set->RecordCount(), 3);
}

TEST_F(GridKeysTest, KeysOnAClosedDataSetChangeNothing) {
  FocusedGrid(3);
  Type(U"Y");
  Set->Cancel();
  Set->Close();
  Pump();
  for (int Key : {VK_DOWN, VK_UP, VK_TAB, VK_INSERT, VK_RETURN, VK_ESCAPE, VK_F2, VK_END}) Press(Key);
  Press(VK_DELETE, true);
  Type(U"abc");
  EXPECT_FALSE(Set->Active());
  Set->Open();
  EXPECT_EQ(Set->RecordCount(), 3);
  EXPECT_EQ(Name(), "Name0");
}

TEST_F(GridKeysTest, PictureMaskIsCheckedWhileTyping) {
  FillSales(3);
  Grid = MakeGrid(400, 200);
  Grid->PictureMasks()->Add("Name\t##-##\tT\tT");
  Grid->SetFocus();
  Pump();
  std::vector<bool> Checks;
  Grid->OnCheckValue = TkvValidateEvent([&](TObject*, bool Passed) { Checks.push_back(Passed); });
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("");
  Press(VK_F2);
  auto* Editor = dynamic_cast<TkvInplaceEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  Editor->SelectAll();
  Checks.clear();
  Type(U"12");
  EXPECT_EQ(Editor->Text(), "12-") << "auto-fill adds the literal";
  Type(U"3");
  Type(U"4");
  EXPECT_EQ(Editor->Text(), "12-34");
  EXPECT_EQ(Checks.back(), true) << "a complete text passes";
  Beeps = 0;
  Type(U"5");
  EXPECT_EQ(Editor->Text(), "12-34") << "a character past the mask's end is dropped";
  EXPECT_EQ(Beeps, 1);
  // In the middle of the text a breaking character is left to the edit, and reported.
  Editor->SetSelStart(1);
  Editor->SetSelLength(0);
  Checks.clear();
  Type(U"x");
  ASSERT_FALSE(Checks.empty());
  EXPECT_FALSE(Checks.back());
}

// Keys typed over part of a masked cell's text go in one after the other, as in any field.
TEST_F(GridKeysTest, KeysTypedOverASelectionInAMaskedCellKeepTheirOrder) {
  struct TCase {
    const char* Mask;
    const char* Start;
    int SelStart, SelLength;
    std::u32string Typed;
    const char* Expected;
  };
  const TCase Cases[] = {{"####", "1234", 1, 2, U"98", "1984"},
                         {"&&&&&&", "abcdef", 1, 3, U"XY", "AXYEF"},
                         {"##-##", "12-34", 3, 1, U"9", "12-94"}};
  FillSales(3);
  Grid = MakeGrid(400, 200);
  Grid->SetFocus();
  Pump();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Mask);
    Grid->PictureMasks()->Clear();
    Grid->PictureMasks()->Add(std::string("Name\t") + Case.Mask + "\tF\tT");
    Set->Edit();
    Set->FieldByName("Name")->SetAsString(Case.Start);
    Press(VK_F2);
    auto* Editor = dynamic_cast<TkvInplaceEdit*>(Grid->InplaceEditor());
    ASSERT_NE(Editor, nullptr);
    Editor->SetSelStart(Case.SelStart);
    Editor->SetSelLength(Case.SelLength);
    Type(Case.Typed);
    EXPECT_EQ(Editor->Text(), Case.Expected);
    Press(VK_ESCAPE);
    Set->Cancel();
  }
}

// A text left short of the mask used to be posted as it stood when the cell was left.
TEST_F(GridKeysTest, ATextThatFailsThePictureIsNotPosted) {
  FillSales(3);
  Grid = MakeGrid(400, 200);
  Grid->PictureMasks()->Add("Name\t##-##\tT\tT");
  Grid->SetFocus();
  Pump();
  const std::string Before = Set->FieldByName("Name")->AsString();
  Press(VK_F2);
  auto* Editor = dynamic_cast<TkvInplaceEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  Editor->SelectAll();
  Type(U"12");
  ASSERT_EQ(Editor->Text(), "12-");
  // The library's mask error is raised where the key is handled, and shown as any error there.
  try {
    Press(VK_DOWN);
  } catch (const std::exception&) {
  }
  EXPECT_EQ(Set->RecNo(), 1) << "the grid stays on the record";
  EXPECT_EQ(Set->State(), dsEdit);
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), Before) << "nothing is posted";
}

TEST_F(GridKeysTest, FixedDataColumnsStayWhileTheOthersScroll) {
  FillSales(3);
  Grid = MakeGrid(220, 150);
  Grid->SetFixedCols(1);
  Pump();
  EXPECT_EQ(Grid->TCustomGrid::FixedCols(), 2) << "the indicator and the first data column";
  Grid->SetFocus();
  Pump();
  EXPECT_EQ(Grid->SelectedIndex(), 1) << "the current cell is the first scrolling column";
  Press(VK_END);
  EXPECT_EQ(Grid->SelectedIndex(), 4);
  EXPECT_GT(Grid->LeftCol(), 2) << "the others scrolled";
  Press(VK_HOME);
  EXPECT_EQ(Grid->SelectedIndex(), 1) << "Home goes to the first column that can be entered";
  // A count that leaves nothing to scroll is kept but not applied.
  Grid->SetFixedCols(5);
  Pump();
  EXPECT_EQ(Grid->FixedCols(), 5);
  EXPECT_EQ(Grid->TCustomGrid::FixedCols(), 1);
}

TEST_F(GridKeysTest, KeysAfterTheDataSetIsFreedChangeNothing) {
  FocusedGrid(3);
  Type(U"Y");
  ASSERT_EQ(Set->State(), dsEdit);
  Set->Free();
  Set = nullptr;
  Pump();
  EXPECT_FALSE(Grid->DataLink()->Active());
  for (int Key : {VK_DOWN, VK_UP, VK_TAB, VK_INSERT, VK_RETURN, VK_ESCAPE, VK_F2}) Press(Key);
  Press(VK_DELETE, true);
  Type(U"abc");
  const RECT Cell = Grid->CellRect(1, 1);
  ClickAt(Grid, (Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2);
  Pump();
  EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
}

// A key handler may free the grid (a form that drops its grid on a key): the key then does
// nothing more to the records the grid showed.
TEST_F(GridKeysTest, AGridFreedByItsKeyHandlerLeavesTheRecordsAlone) {
  struct TCase {
    const char* Name;
    int Key;
    bool Ctrl;
  };
  const TCase Cases[] = {
      {"Down on the last record appends nothing", VK_DOWN, false},
      {"Insert inserts nothing", VK_INSERT, false},
      {"Ctrl+Delete deletes nothing", VK_DELETE, true},
      {"Ctrl+Home stays on the record", VK_HOME, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FocusedGrid(3);
    Grid->SetOptions(Grid->Options() - dgConfirmDelete);
    Set->Last();
    Pump();
    Grid->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) {
      if (Key != Case.Key) return;
      Grid->Free();
      Grid = nullptr;
    });
    Press(Case.Key, Case.Ctrl);
    EXPECT_EQ(Grid, nullptr);
    EXPECT_EQ(Set->State(), dsBrowse);
    EXPECT_EQ(Set->RecordCount(), 3);
    EXPECT_EQ(Name(), "Name2");
  }
}

// OnKeyPress sees the characters typed on the grid and in its editor before either acts on them: a
// handler that frees the grid there ends the key, whether it came to the grid or to the editor.
TEST_F(GridKeysTest, AGridFreedByItsKeyPressHandlerEndsTheKey) {
  struct TCase {
    const char* Name;
    const char32_t* TypedFirst;  // typed before the handler is set (opens the editor)
    char32_t Key;
  };
  const TCase Cases[] = {
      {"Enter on the grid would open the editor", U"", U'\r'},
      {"Enter in the editor would close it", U"ab", U'\r'},
      {"a letter in the editor would join its text", U"ab", U'x'},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FocusedGrid(3);
    Type(Case.TypedFirst);
    Grid->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t& Key) {
      if (Key != Case.Key) return;
      Grid->Free();
      Grid = nullptr;
    });
    if (Case.Key == U'\r')
      Press(VK_RETURN);
    else
      Type(std::u32string(1, Case.Key));
    EXPECT_EQ(Grid, nullptr);
    EXPECT_EQ(Set->RecordCount(), 3);
  }
}

// The editor hands its key releases and wheel turns to the grid's handlers too; one that frees
// the grid leaves the editor nothing more to do with it.
TEST_F(GridKeysTest, AGridFreedByAHandlerItsEditorCalledIsNotUsedAfter) {
  struct TCase {
    const char* Name;
    std::function<void(std::function<void()>)> SetHandler;
    std::function<void()> Act;
  };
  const TCase Cases[] = {
      {"OnKeyUp of Delete",
       [&](std::function<void()> FreeGrid) {
         Grid->OnCheckValue = TkvValidateEvent([](TObject*, bool) {});
         Grid->OnKeyUp = TKeyEvent([FreeGrid](TObject*, WORD& Key, TShiftState) {
           if (Key == VK_DELETE) FreeGrid();
         });
       },
       [&] { Press(VK_DELETE); }},
      {"OnMouseWheel",
       [&](std::function<void()> FreeGrid) {
         Grid->OnMouseWheel =
             TMouseWheelEvent([FreeGrid](TObject*, TShiftState, int, POINT, bool&) { FreeGrid(); });
       },
       [&] {
         const POINT At = Grid->ClientToScreen(POINT{50, 50});
         InjectMouseWheel(-WHEEL_DELTA, At.x, At.y);
         Pump();
       }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FocusedGrid(3);
    Type(U"ab");
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Focused());
    Case.SetHandler([&] {
      Grid->Free();
      Grid = nullptr;
    });
    Case.Act();
    EXPECT_EQ(Grid, nullptr);
    EXPECT_EQ(Set->RecordCount(), 3);
    EXPECT_EQ(Set->RecNo(), 1) << "the wheel moved no record";
  }
}

// A handler of the record move may close the data set (a form that shows one record at a time
// and closes on leaving it): the key then ends there, without an error about the closed data set.
TEST_F(GridKeysTest, ARecordMoveWhoseHandlerClosesTheDataSetEndsQuietly) {
  struct TCase {
    const char* Name;
    int Key;
    int StartColumn;
  };
  const TCase Cases[] = {
      {"Down", VK_DOWN, 0},
      {"Tab on the last column", VK_TAB, 4},
  };
  FocusedGrid(3);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->OnRowChanged = nullptr;
    if (!Set->Active()) Set->Open();
    Set->First();
    Grid->MoveToColumn(Case.StartColumn);
    Pump();
    Grid->OnRowChanged = TNotifyEvent([&](TObject*) { Set->Close(); });
    Boxes.clear();
    Press(Case.Key);
    EXPECT_FALSE(Set->Active());
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes[0].Text);
  }
}

TEST_F(GridKeysTest, TheEditorTakesLinesFromCtrlEnterAndWrapsThemWithTheGrid) {
  FocusedGrid(3);
  Type(U"ab");
  Press(VK_RETURN, true);
  Type(U"cd");
  auto* Editor = dynamic_cast<TkvInplaceEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->Text(), "ab\r\ncd");
  EXPECT_EQ(SendMessageA(Editor->Handle(), EM_GETLINECOUNT, 0, 0), 2);
  Press(VK_DOWN);
  Set->First();
  EXPECT_EQ(Name(), "ab\r\ncd") << "both lines reach the field";

  // The grid's word wrap wraps the editor's lines at the cell's width; without it a long text
  // stays one line that scrolls.
  ASSERT_TRUE(Grid->Options().Contains(dgWordWrap));
  Set->First();
  Grid->SetColWidths(Grid->Col(), 40);
  Paint();
  const std::u32string Long = U"ab cd ef gh";
  Type(Long);
  EXPECT_TRUE(Editor->WrapsLines());
  EXPECT_GT(SendMessageA(Editor->Handle(), EM_GETLINECOUNT, 0, 0), 1);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Grid->SetOptions(Grid->Options() - dgWordWrap);
  Type(Long);
  EXPECT_FALSE(Editor->WrapsLines());
  EXPECT_EQ(SendMessageA(Editor->Handle(), EM_GETLINECOUNT, 0, 0), 1);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);

  // A number takes no line break.
  Grid->MoveToColumn(1);
  Type(U"7");
  Press(VK_RETURN, true);
  EXPECT_EQ(Editor->Text(), "7");
}

// A line break, a paste or a cut is an edit like a typed character, also as the first key in an
// editor opened with F2: the record goes into edit mode before the text changes (which reloads the
// editor from the field), so the change stays in the editor and is posted when the record is
// left; a read-only field takes none of them.
TEST_F(GridKeysTest, FirstEditingKeyAfterF2IsKeptAndPosted) {
  struct TCase {
    const char* Name;
    int Key;
    bool SelectAll;     // the key acts on the whole text
    const char* Added;  // what the key puts after the text ("" with SelectAll: the text goes)
  };
  const TCase Cases[] = {
      {"Ctrl+Enter: a line break", VK_RETURN, false, "\r\n"},
      {"Ctrl+V: the clipboard's text", 'V', false, "Pasted"},
      {"Ctrl+X: the text goes to the clipboard", 'X', true, ""},
  };
  FocusedGrid(3);
  for (const bool ReadOnly : {false, true}) {
    Set->FieldByName("Name")->SetReadOnly(ReadOnly);
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + (ReadOnly ? ", read-only field" : ""));
      Clipboard()->SetAsText("Pasted");
      Set->First();
      const std::string Before = Name();
      Press(VK_F2);
      ASSERT_TRUE(Grid->EditorMode());
      TInplaceEdit* Editor = Grid->InplaceEditor();
      ASSERT_TRUE(Editor && Editor->Focused());
      if (Case.SelectAll) {
        Editor->SelectAll();
      } else {
        Editor->SetSelStart(int32_t(Before.size()));
        Editor->SetSelLength(0);
      }
      Press(Case.Key, true);
      const std::string Expected = ReadOnly ? Before : Case.SelectAll ? Case.Added : Before + Case.Added;
      EXPECT_EQ(Editor->Text(), Expected);
      Press(VK_DOWN);
      Set->First();
      EXPECT_EQ(Name(), Expected);
      if (ReadOnly) continue;
      if (Case.SelectAll) EXPECT_EQ(Clipboard()->AsText(), Before);
      Set->Edit();
      Set->FieldByName("Name")->SetAsString(Before);
      Set->Post();
    }
  }
}

// With the editor opened by F2 (not always shown), the moves held with Ctrl and the arrows at
// the ends of the text are still the grid's; an arrow inside the text moves the caret.
TEST_F(GridKeysTest, CtrlMovesAndArrowsAtTheTextsEndsLeaveAnOpenedEditor) {
  struct TCase {
    const char* Name;
    int Key;
    bool Ctrl;
    int Caret;  // -1: at the text's end
    int StartColumn;
    int Record;
    int Column;
  };
  const TCase Cases[] = {
      {"Ctrl+End: last record", VK_END, true, -1, 0, 20, 0},
      {"Ctrl+Home: first record", VK_HOME, true, -1, 0, 1, 0},
      {"Ctrl+Right: last column", VK_RIGHT, true, -1, 0, 3, 4},
      {"Ctrl+Left: first column", VK_LEFT, true, -1, 1, 3, 0},
      {"Left with the caret at the start: previous column", VK_LEFT, false, 0, 1, 3, 0},
      {"Right with the caret at the end: next column", VK_RIGHT, false, -1, 0, 3, 1},
      {"Left inside the text moves the caret", VK_LEFT, false, 1, 0, 3, 0},
  };
  FocusedGrid(20);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    if (Grid->EditorMode()) Press(VK_ESCAPE);
    Set->SetRecNo(Case.Name[5] == 'H' ? 5 : 3);
    Grid->MoveToColumn(Case.StartColumn);
    Pump();
    Press(VK_F2);
    TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_TRUE(Editor && Editor->Focused());
    Editor->SetSelStart(Case.Caret < 0 ? int32_t(Editor->Text().size()) : Case.Caret);
    Editor->SetSelLength(0);
    Press(Case.Key, Case.Ctrl);
    EXPECT_EQ(Record(), Case.Record);
    EXPECT_EQ(Grid->SelectedIndex(), Case.Column);
  }
}

// Shift+Insert in an open cell editor is the edit's paste, not the grid's Insert; and Shift with
// an arrow at the text's start selects in the text.
TEST_F(GridKeysTest, ShiftInsertPastesIntoAnOpenedEditor) {
  FocusedGrid(5);
  Clipboard()->SetAsText("Pasted");
  Set->SetRecNo(2);
  Grid->MoveToColumn(0);
  Press(VK_F2);
  TInplaceEdit* Editor = Grid->InplaceEditor();
  ASSERT_TRUE(Editor && Editor->Focused());
  const std::string Before = Editor->Text();
  Editor->SetSelStart(int32_t(Before.size()));
  Editor->SetSelLength(0);
  Press(VK_INSERT, false, true);
  EXPECT_NE(Set->State(), dsInsert);
  EXPECT_EQ(Set->RecordCount(), 5);
  EXPECT_EQ(Editor->Text(), Before + "Pasted");
  Editor->SetSelStart(0);
  Editor->SetSelLength(0);
  Press(VK_RIGHT, false, true);
  EXPECT_EQ(Grid->SelectedIndex(), 0) << "Shift+Right selects in the text";
  EXPECT_EQ(Editor->SelLength(), 1);
}

TEST_F(GridKeysTest, RightToLeftArrowsLeaveTheEditorAtItsEnds) {
  FocusedGrid(3);
  Grid->SetOptions(Grid->Options() + dgAlwaysShowEditor);
  Grid->MoveToColumn(1);
  Pump();
  Paint();
  auto* Editor = dynamic_cast<TkvInplaceEdit*>(Grid->InplaceEditor());
  ASSERT_TRUE(Editor && Editor->Visible());
  Editor->SetBiDiMode(bdRightToLeft);
  // Inside the text an arrow moves the caret; at the ends it goes to the grid.
  Editor->SetSelStart(1);
  Editor->SetSelLength(0);
  Press(VK_LEFT);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  EXPECT_EQ(Editor->SelStart(), 0);
  Press(VK_LEFT);
  EXPECT_NE(Grid->SelectedIndex(), 1) << "Left at the start is the grid's";
  const int After = Grid->SelectedIndex();
  Editor->SetSelStart(1);
  Press(VK_RIGHT, true);
  EXPECT_NE(Grid->SelectedIndex(), After) << "Ctrl+Right is the grid's wherever the caret is";
}

// A grid laid out from the right shows its cells' text from the right, and the editor over a
// cell does too: each of its lines ends at the cell's right edge, also once the grid has turned
// to reading from the right after its editor was made. What is typed and clicked follows.
TEST_F(GridKeysTest, RightToLeftTheEditorsLinesStartAtTheRight) {
  FocusedGrid(3);
  ASSERT_TRUE(Grid->Options().Contains(dgWordWrap));
  Press(VK_F2);
  Press(VK_ESCAPE);
  ASSERT_NE(Grid->InplaceEditor(), nullptr) << "the editor is made left to right first";
  Grid->SetBiDiMode(bdRightToLeft);
  Paint();
  Press(VK_F2);
  auto* Editor = dynamic_cast<TkvInplaceEdit*>(Grid->InplaceEditor());
  ASSERT_TRUE(Editor && Editor->Focused());
  const std::string Text = Editor->Text();
  ASSERT_EQ(Text, "Name0");
  const RECT R = Editor->EditRect();
  const auto X = [Editor](size_t Position) { return Editor->PosFromChar(Position).x; };
  EXPECT_EQ(X(Text.size()), R.right - 1) << "the text ends at the cell's right edge";
  EXPECT_GT(X(0), R.left + 4) << "and starts right of the left edge";
  Editor->Repaint();
  Pump();
  SaveWindowPng(Grid, "kvdbgrid_rtl_editor");

  // A click on the second letter puts the caret before it.
  const POINT At = Editor->PosFromChar(1);
  const POINT Screen = Editor->ClientToScreen(POINT{At.x + (X(2) - X(1)) / 4, At.y + 3});
  InjectMouseClick(VK_LBUTTON, Screen.x, Screen.y);
  Pump();
  EXPECT_EQ(Editor->SelStart(), 1);
  EXPECT_EQ(Editor->SelLength(), 0);

  // A second line typed after Ctrl+Enter ends at the right edge too, the caret after it there.
  Editor->SetSelStart(int32_t(Text.size()));
  Type(U"x");
  Press(VK_RETURN, true);
  Type(U"ab");
  ASSERT_EQ(Editor->Text(), Text + "x\r\nab");
  POINT Caret{};
  ASSERT_TRUE(GetCaretPos(&Caret));
  EXPECT_EQ(Caret.x, R.right - 1);
  EXPECT_GT(X(Text.size() + 3), X(0)) << "the shorter line starts further right";
  Press(VK_ESCAPE);
}

}  // namespace
}  // namespace FormsTest
