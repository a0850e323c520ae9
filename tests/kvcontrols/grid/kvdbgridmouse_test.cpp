// The grid's mouse over a data set in memory: clicks that move to a cell, title buttons, moving
// and sizing columns, link cells, selecting several records, check-box cells, and clicks on a
// grid whose data set is closed.

#include <gtest/gtest.h>

#include <algorithm>

#include "kvcontrols/grid/kvgridhintwindow.h"
#include "platform/shell/launcher.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/user/twomonitors.h"

namespace FormsTest {
namespace {

class GridMouseTest : public TGridTest {
 protected:
  TkvDBGrid* FocusedGrid(int Count) {
    FillSales(Count);
    Grid = MakeGrid(500, 200);
    Grid->SetFocus();
    Pump();
    return Grid;
  }
  // The centre of a grid cell (data column, data row).
  POINT CellCentre(int DataCol, int DataRow) {
    const RECT R = Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + 1);
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
  }
  POINT TitleCentre(int DataCol) {
    const RECT R = Grid->CellRect(DataCol + Grid->IndicatorOffset(), 0);
    return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
  }
  void Click(POINT P, int Modifier = 0) {
    if (Modifier) InjectKey(Modifier, true);
    ClickAt(Grid, P.x, P.y);
    if (Modifier) InjectKey(Modifier, false);
    Pump();
    // Far enough apart that no two clicks make a double click.
    Advance(1000, 500);
  }
  void DoubleClick(POINT P) {
    ClickAt(Grid, P.x, P.y);
    ClickAt(Grid, P.x, P.y);
    Pump();
    Advance(1000, 500);
  }
  std::string Field(const char* Name) const { return Set->FieldByName(Name)->AsString(); }

  TkvDBGrid* Grid = nullptr;
};

TEST_F(GridMouseTest, ClickMovesToTheClickedRecordAndColumn) {
  FocusedGrid(10);
  int CellChanges = 0;
  Grid->OnCellChanged = TNotifyEvent([&](TObject*) { ++CellChanges; });
  struct TCase {
    const char* Name;
    int DataCol, DataRow;
    int Record, Column;
  };
  const TCase Cases[] = {
      {"another row, same column", 0, 3, 4, 0},
      {"same row, another column", 2, 3, 4, 2},
      {"another row and column", 1, 0, 1, 1},
      {"the last shown row", 4, 5, 6, 4},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    CellChanges = 0;
    Click(CellCentre(Case.DataCol, Case.DataRow));
    EXPECT_EQ(Set->RecNo(), Case.Record);
    EXPECT_EQ(Grid->SelectedIndex(), Case.Column);
    EXPECT_EQ(Grid->Row(), Case.DataRow + 1);
    EXPECT_GE(CellChanges, 1);
    EXPECT_FALSE(Grid->EditorMode()) << "a click on another cell does not start editing";
  }
  // A second click on the current cell edits it.
  Click(CellCentre(4, 5));
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  // Typed text then goes to the clicked record, and a click elsewhere keeps it there.
  Grid->MoveToColumn(0);
  Click(CellCentre(0, 5));
  InjectText(U"Clicked");
  Pump();
  Click(CellCentre(0, 1));
  EXPECT_EQ(Set->RecNo(), 2);
  Set->SetRecNo(6);
  EXPECT_EQ(Field("Name"), "Clicked");
  Set->SetRecNo(2);
  EXPECT_EQ(Field("Name"), "Name1");
}

// The indicator column only picks a record: the column the user was working in stays current,
// also when fixed data columns are editable (the indicator is no data column).
TEST_F(GridMouseTest, AClickOnTheIndicatorMovesTheRecordAndKeepsTheColumn) {
  FocusedGrid(10);
  for (const bool FixedEditable : {false, true}) {
    SCOPED_TRACE(FixedEditable ? "fixed columns editable" : "plain");
    if (FixedEditable) Grid->SetOptions(Grid->Options() + dgFixedEditable);
    Set->First();
    Grid->MoveToColumn(2);
    Pump();
    const RECT Indicator = Grid->CellRect(0, 4);
    Click(POINT{(Indicator.left + Indicator.right) / 2, (Indicator.top + Indicator.bottom) / 2});
    EXPECT_EQ(Set->RecNo(), 4);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    EXPECT_EQ(Grid->Col(), 2 + Grid->IndicatorOffset());
  }
}

// The grid reports a click when it moves to another column, as any grid does when its current
// column changes, and a double click from its press; a record move is no click. Each comes once.
// A click that ends a new record (dropped when untouched, else posted) still lands on the record
// it was made on, although the rows shift when the new record goes.
TEST_F(GridMouseTest, AClickThatEndsANewRecordLandsOnTheClickedRecord) {
  FocusedGrid(30);
  const auto NameShownAt = [&](int DataRow) {
    TkvGridDataLink* Link = Grid->DataLink();
    const int Saved = Link->ActiveRecord();
    Link->SetActiveRecord(DataRow + Grid->RowOffset());
    const std::string Name = Field("Name");
    Link->SetActiveRecord(Saved);
    return Name;
  };
  struct TCase {
    const char* Name;
    void (*Start)(TDataSet*);
    int DataRow;
  };
  const TCase Cases[] = {
      {"an untouched record appended at the end", [](TDataSet* D) { D->Last(), D->Append(); }, 3},
      {"an untouched record inserted above the third",
       [](TDataSet* D) { D->First(), D->MoveBy(2), D->Insert(); }, 6},
      {"a typed record appended at the end",
       [](TDataSet* D) { D->Last(), D->Append(), D->FieldByName("Name")->SetAsString("New"); }, 3},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Start(Set);
    Pump();
    const std::string Clicked = NameShownAt(Case.DataRow);
    ASSERT_FALSE(Clicked.empty());
    Click(CellCentre(0, Case.DataRow));
    EXPECT_EQ(Set->State(), dsBrowse);
    EXPECT_EQ(Field("Name"), Clicked);
    EXPECT_EQ(NameShownAt(Grid->Row() - 1), Clicked) << "the clicked record is current where it shows";
  }
}

TEST_F(GridMouseTest, ClicksAndDoubleClicksAreReportedOnce) {
  FocusedGrid(10);
  int Clicks = 0, DoubleClicks = 0;
  Grid->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Grid->OnDblClick = TNotifyEvent([&](TObject*) { ++DoubleClicks; });
  const RECT Indicator = Grid->CellRect(0, 3);
  const POINT OnIndicator{(Indicator.left + Indicator.right) / 2, (Indicator.top + Indicator.bottom) / 2};
  struct TCase {
    const char* Name;
    POINT At;
    bool Double;
    int Clicks, DoubleClicks;
  };
  // Column 1 holds amounts: no control of its own takes the second press of a double click.
  const TCase Cases[] = {
      {"the current cell", CellCentre(0, 0), false, 0, 0},
      {"another record", CellCentre(0, 3), false, 0, 0},
      {"another column", CellCentre(1, 3), false, 1, 0},
      {"the indicator", OnIndicator, false, 0, 0},
      {"a title", TitleCentre(1), false, 0, 0},
      {"a double click on another column", CellCentre(1, 3), true, 1, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->HideEditor();
    Set->First();
    Grid->MoveToColumn(0);
    Pump();
    Clicks = DoubleClicks = 0;
    if (Case.Double)
      DoubleClick(Case.At);
    else
      Click(Case.At);
    EXPECT_EQ(Clicks, Case.Clicks);
    EXPECT_EQ(DoubleClicks, Case.DoubleClicks);
  }
}

TEST_F(GridMouseTest, TitleButtonsClickOnlyWhenPressedAndReleasedOnTheSameTitle) {
  FocusedGrid(3);
  Grid->SetTitleButtons(true);
  Grid->SetOptions(Grid->Options() - dgColumnResize);
  std::vector<std::string> Clicked;
  Grid->OnTitleButtonClick =
      TkvTitleButtonClickEvent([&](TObject*, const std::string& Name) { Clicked.push_back(Name); });
  Click(TitleCentre(1));
  EXPECT_EQ(Clicked, std::vector<std::string>{"Amount"});
  Clicked.clear();
  // Pressed on one title, released on another.
  POINT A = TitleCentre(0), B = TitleCentre(2);
  PressAt(Grid, A.x, A.y);
  ReleaseAt(Grid, B.x, B.y);
  Pump();
  EXPECT_TRUE(Clicked.empty());
  Advance(1000, 500);
  // A hand that shakes by two pixels still clicks.
  PressAt(Grid, A.x, A.y);
  MoveTo(Grid, A.x + 2, A.y + 2);
  ReleaseAt(Grid, A.x + 2, A.y + 2);
  Pump();
  EXPECT_EQ(Clicked, std::vector<std::string>{"Name"});
  Clicked.clear();
  Advance(1000, 500);
  // Dragged away and back.
  PressAt(Grid, A.x, A.y);
  MoveTo(Grid, A.x + 10, A.y);
  Pump();  // moves in a row come as one
  ReleaseAt(Grid, A.x, A.y);
  Pump();
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(GridMouseTest, DraggingATitleMovesItsColumn) {
  FocusedGrid(3);
  std::vector<std::pair<int, int>> Moves;
  Grid->OnColumnMoved = TkvColumnMovedEvent([&](TObject*, int From, int To) { Moves.push_back({From, To}); });
  POINT From = TitleCentre(0), To = TitleCentre(2);
  PressAt(Grid, From.x, From.y);
  MoveTo(Grid, (From.x + To.x) / 2, To.y);
  MoveTo(Grid, To.x, To.y);
  ReleaseAt(Grid, To.x, To.y);
  Pump();
  ASSERT_EQ(Moves.size(), 1u);
  EXPECT_EQ(Moves[0], std::make_pair(0, 2));
  EXPECT_EQ(Set->FieldByName("Name")->Index(), 2) << "the field moves with its column";
  EXPECT_EQ(Grid->Fields(2)->FieldName(), "Name");
}

TEST_F(GridMouseTest, ATitleHeldAtAnEdgeScrollsAColumnEvery100Milliseconds) {
  FillSales(3);
  Grid = MakeGrid(150, 150);
  Grid->SetFocus();
  Pump();
  const int L0 = Grid->LeftCol();
  std::vector<std::pair<int, int>> Moves;
  Grid->OnColumnMoved = TkvColumnMovedEvent([&](TObject*, int From, int To) { Moves.push_back({From, To}); });
  const POINT Press = TitleCentre(0);
  const int RightEdge = Grid->ClientWidth() - 3;
  POINT LeftZone{};
  int Expected = -1;
  std::vector<int> LeftCols;
  auto Record = [&] { LeftCols.push_back(Grid->LeftCol()); };
  auto Tick = [&] {
    Record();
    FClock.Get().Advance(100);
  };
  TIdleScript Script(FClock.Get(),
                     {// Held in the middle: nothing scrolls.
                      Tick,
                      [&] {
                        Record();
                        MoveTo(Grid, RightEdge, Press.y);
                      },
                      // At the right edge: one column each 100 ms.
                      Tick, Tick,
                      [&] {
                        Record();
                        SaveWindowPng(Form, "kvdbgrid_title_drag");
                        LeftZone = POINT{Grid->CellRect(Grid->LeftCol(), 0).left + 3, Press.y};
                        MoveTo(Grid, LeftZone.x, LeftZone.y);
                      },
                      // Back at the left edge: one column back.
                      Tick,
                      [&] {
                        Record();
                        Expected = Grid->MouseCoord(LeftZone.x, 5).X - Grid->IndicatorOffset();
                        ReleaseAt(Grid, LeftZone.x, LeftZone.y);
                      }},
                     [&] { ReleaseCapture(); });
  PressAt(Grid, Press.x, Press.y);
  MoveTo(Grid, Press.x + 20, Press.y);
  Pump();
  EXPECT_TRUE(Script.Finished());
  EXPECT_EQ(LeftCols, (std::vector<int>{L0, L0, L0, L0 + 1, L0 + 2, L0 + 2, L0 + 1}));
  EXPECT_EQ(GetCapture(), nullptr) << "the drag gives the mouse back";
  ASSERT_EQ(Moves.size(), 1u);
  EXPECT_EQ(Moves[0], std::make_pair(0, Expected));
  EXPECT_EQ(Grid->Fields(Expected)->FieldName(), "Name");
}

TEST_F(GridMouseTest, TitleButtonOfAGroupHeaderReportsTheGroup) {
  FocusedGrid(3);
  Grid->SetTitleButtons(true);
  Grid->SetOptions(Grid->Options() - dgColumnResize);
  TStringList Selected;
  Selected.Add("Name\t8\tWho");
  Selected.Add("Amount\t6\tSum\tF\tMoney");
  Selected.Add("Count\t4\tHow many\tF\tMoney");
  Grid->SetSelected(&Selected);
  Grid->SetUseTFields(false);
  Grid->SetTitleLines(2);
  Pump();
  struct TCase {
    const char* Name;
    int DataCol;
    bool Header;  // released on the group header (upper half) rather than the title below it
    const char* Reported;
  };
  const TCase Cases[] = {
      {"the header of a group", 1, true, "Money"},
      {"a title under the header", 2, false, "Count"},
      {"a title without a group, upper half", 0, true, "Name"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<std::string> Clicked;
    Grid->OnTitleButtonClick =
        TkvTitleButtonClickEvent([&](TObject*, const std::string& N) { Clicked.push_back(N); });
    const RECT Title = Grid->CellRect(Case.DataCol + Grid->IndicatorOffset(), 0);
    Click(POINT{(Title.left + Title.right) / 2, Case.Header ? Title.top + 3 : Title.bottom - 3});
    EXPECT_EQ(Clicked, std::vector<std::string>{Case.Reported});
  }
}

TEST_F(GridMouseTest, DraggingGroupHeadersAndGroupedTitles) {
  FillSales(3);
  Grid = MakeGrid(500, 150);
  Grid->SetTitleButtons(true);
  Grid->SetFocus();
  Pump();
  struct TCase {
    const char* Name;
    int DataCol;
    bool Header;  // pressed on the group header (upper half) rather than the title below it
    int TargetDataCol;
    const char* Order;
  };
  // Amount and Count form the group "Money".
  const TCase Cases[] = {
      {"a header moves its columns together", 1, true, 3, "Name Born Amount Count"},
      {"a header dropped on its own group stays", 1, true, 2, "Name Amount Count Born"},
      {"a grouped title moves within its group", 2, false, 1, "Name Count Amount Born"},
      {"a grouped title leaves no group", 2, false, 0, "Name Amount Count Born"},
      {"a plain title dropped in a group lands past it", 0, false, 1, "Amount Count Name Born"},
      {"leftwards it lands before the group", 3, false, 2, "Name Born Amount Count"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TStringList Selected;
    Selected.Add("Name\t8\tWho");
    Selected.Add("Amount\t6\tSum\tF\tMoney");
    Selected.Add("Count\t4\tHow many\tF\tMoney");
    Selected.Add("Born\t10\tWhen");
    Grid->SetSelected(&Selected);
    Grid->SetUseTFields(false);
    Grid->SetTitleLines(2);
    Pump();
    std::vector<std::string> Clicked;
    Grid->OnTitleButtonClick =
        TkvTitleButtonClickEvent([&](TObject*, const std::string& N) { Clicked.push_back(N); });
    const RECT From = Grid->CellRect(Case.DataCol + Grid->IndicatorOffset(), 0);
    const RECT To = Grid->CellRect(Case.TargetDataCol + Grid->IndicatorOffset(), 0);
    const int Y = Case.Header ? From.top + 3 : From.bottom - 3;
    const int X = (From.left + From.right) / 2, ToX = (To.left + To.right) / 2;
    PressAt(Grid, X, Y);
    MoveTo(Grid, X + (ToX > X ? 10 : -10), Y);
    MoveTo(Grid, ToX, Y);
    ReleaseAt(Grid, ToX, Y);
    Pump();
    std::string Order;
    for (int DataCol = 0; DataCol < 4; ++DataCol)
      Order += (DataCol ? " " : "") + Grid->FieldNameOfColumn(DataCol + Grid->IndicatorOffset());
    EXPECT_EQ(Order, Case.Order);
    EXPECT_TRUE(Clicked.empty()) << "a dragged title is no click";
    Advance(1000, 500);
  }
}

TEST_F(GridMouseTest, SizingATitleBorderKeepsTheWidth) {
  FocusedGrid(3);
  const int Col = 1 + Grid->IndicatorOffset();
  const RECT Title = Grid->CellRect(Col, 0);
  const int Before = Grid->ColWidths(Col);
  int Reported = -1;
  Grid->OnColWidthChanged = TkvColWidthChangedEvent([&](TObject*, int Column) { Reported = Column; });
  PressAt(Grid, Title.right, (Title.top + Title.bottom) / 2);
  MoveTo(Grid, Title.right + 40, (Title.top + Title.bottom) / 2);
  ReleaseAt(Grid, Title.right + 40, (Title.top + Title.bottom) / 2);
  Pump();
  EXPECT_GT(Grid->ColWidths(Col), Before + 20);
  EXPECT_EQ(Reported, Col);
  const int Widened = Grid->ColWidths(Col);
  // Another layout keeps it: the width became the field's display width.
  Grid->SetBounds(10, 10, 520, 210);
  Pump();
  EXPECT_NEAR(Grid->ColWidths(Col), Widened, 8);
}

// Borders that are no sizing places: the right edge of the last of proportional columns (they
// fill the grid exactly, with no bar to reach what would lie past it), and a border inside a
// group's header, which spans the border. Below the header the border sizes as any other.
TEST_F(GridMouseTest, BordersThatSizeNothing) {
  FocusedGrid(3);
  TStringList Selected;
  Selected.Add("Name\t8\tWho");
  Selected.Add("Amount\t6\tSum\tF\tMoney");
  Selected.Add("Count\t6\tHow many\tF\tMoney");
  Grid->SetSelected(&Selected);
  Grid->SetUseTFields(false);
  Grid->SetTitleLines(2);
  Grid->SetOptions(Grid->Options() + dgProportionalColResize);
  Pump();
  const int Last = Grid->ColCount() - 1;
  struct TCase {
    const char* Name;
    int ACol;
    bool Header;  // at the group header's height rather than below it
    bool Sizes;
  };
  const TCase Cases[] = {
      {"the last proportional column", Last, false, false},
      {"inside a group's header", Last - 1, true, false},
      {"inside a group, below its header", Last - 1, false, true},
      {"a column outside any group", 1, true, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const RECT Title = Grid->CellRect(Case.ACol, 0);
    const int Y = Case.Header ? Title.top + 3 : Title.bottom - 3;
    std::vector<int> Before;
    for (int ACol = 0; ACol < Grid->ColCount(); ++ACol) Before.push_back(Grid->ColWidths(ACol));
    PressAt(Grid, Title.right - 1, Y);
    MoveTo(Grid, Title.right - 30, Y);
    ReleaseAt(Grid, Title.right - 30, Y);
    Pump();
    std::vector<int> After;
    for (int ACol = 0; ACol < Grid->ColCount(); ++ACol) After.push_back(Grid->ColWidths(ACol));
    EXPECT_EQ(After != Before, Case.Sizes);
    Advance(1000, 500);
  }
}

TEST_F(GridMouseTest, LinkCellsOpenOnlyAddresses) {
  FocusedGrid(4);
  Grid->ControlType()->Add("Name;URL-Link");
  Grid->SizeColumns();
  // What the desktop's opener would have been asked to open.
  struct TRecorder : TProgramLauncher {
    std::vector<std::string> Opened;
    TProgramLauncher* Previous = SetProgramLauncher(this);
    ~TRecorder() override { SetProgramLauncher(Previous); }
    int Launch(const TLaunchRequest& Request) override {
      Opened.push_back(Request.Arguments.empty() ? Request.Program : Request.Arguments.back());
      return 0;
    }
  } Recorder;
  std::vector<std::string>& Opened = Recorder.Opened;
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Opened;  // nullptr: nothing
  };
  const TCase Cases[] = {
      {"display part and address", "H#http://a.b", "http://a.b"},
      {"a text without # opens itself", "https://a.bc", "https://a.bc"},
      {"a mail address gets MailTo:", "bob@example", "MailTo:bob@example"},
      {"a www address is a web address", "www.a.org", "http://www.a.org"},
      {"a path is never opened", "/etc/passwd", nullptr},
      {"a program is never started", "xterm", nullptr},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->SetRecNo(2);
    Set->Edit();
    Set->FieldByName("Name")->SetAsString(Case.Text);
    Set->Post();
    // Clicked from another record: a click on the cell being edited stays in its editor.
    Set->First();
    Opened.clear();
    Click(CellCentre(0, 1));
    if (Case.Opened) {
      ASSERT_EQ(Opened.size(), 1u);
      EXPECT_EQ(Opened[0], Case.Opened);
    } else {
      EXPECT_TRUE(Opened.empty());
    }
  }
  EXPECT_EQ(kvGridLinkAddress("john.doe@example.com"), "") << "a dot before the at sign is no mail address";
}

TEST_F(GridMouseTest, ClicksSelectSeveralRecords) {
  FocusedGrid(8);
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  auto Selected = [&] {
    Grid->SortSelectedBookmarks();
    std::vector<int> Records;
    const TBookmark Current = Set->GetBookmark();
    for (const TBookmark& Bookmark : Grid->SelectedBookmarks()) {
      Set->GotoBookmark(Bookmark);
      Records.push_back(Set->RecNo());
    }
    Set->GotoBookmark(Current);
    return Records;
  };
  // Without options a plain click selects nothing; Ctrl adds and removes one record.
  Click(CellCentre(0, 1));
  EXPECT_TRUE(Selected().empty());
  Click(CellCentre(0, 1), VK_CONTROL);
  Click(CellCentre(0, 3), VK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
  Click(CellCentre(0, 1), VK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  // Shift selects from the last clicked record, each record once.
  Click(CellCentre(0, 6), VK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Set->RecNo(), 7) << "the clicked record stays current";
  Paint();
  SaveWindowPng(Form, "kvdbgrid_multiselect");
  // With msoAutoUnselect a plain click selects only its record.
  Grid->SetMultiSelectOptions(TkvMultiSelectOptions{msoAutoUnselect});
  Click(CellCentre(0, 2));
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
  // A handler that refuses every unselection keeps the selection.
  Grid->OnMultiSelectRecord =
      TkvSelectRecordEvent([](TObject*, bool Selecting, bool& Accept) { Accept = Selecting; });
  Click(CellCentre(0, 2), VK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{3}));
}

// A filter only hides records: the selected ones it hides are selected again when it goes, while a
// selected record deleted under the filter has left the selection then.
TEST_F(GridMouseTest, AFilterHidesSelectedRecordsWithoutUnselectingThem) {
  FocusedGrid(8);
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  auto Selected = [&] {
    std::vector<int> Counts;
    for (const TBookmark& Bookmark : Grid->SelectedBookmarks()) {
      if (!Set->BookmarkValid(Bookmark)) continue;
      const TBookmark Current = Set->GetBookmark();
      Set->GotoBookmark(Bookmark);
      Counts.push_back(Set->FieldByName("Count")->AsInteger());
      Set->GotoBookmark(Current);
    }
    std::sort(Counts.begin(), Counts.end());
    return Counts;
  };
  for (int DataRow : {1, 2, 3, 4}) Click(CellCentre(0, DataRow), VK_CONTROL);
  ASSERT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
  Set->OnFilterRecord = TFilterRecordEvent([](TDataSet* DataSet, bool& Accept) {
    const int Count = DataSet->FieldByName("Count")->AsInteger();
    Accept = Count != 2 && Count != 3;
  });
  Set->SetFiltered(true);
  Paint();
  EXPECT_EQ(Selected(), (std::vector<int>{1, 4}));
  ASSERT_TRUE(Set->Locate("Count", 4, {}));
  Set->Delete();
  Paint();
  Set->SetFiltered(false);
  Paint();
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Grid->SelectedBookmarks().size(), 3u);

  // Shift extends the selection over the records shown: the hidden ones inside the range (2 and
  // 3, between 0 and 5) keep their selection.
  Set->SetFiltered(true);
  Paint();
  Click(CellCentre(0, 0), VK_CONTROL);
  Click(CellCentre(0, 2), VK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 5}));
  Set->SetFiltered(false);
  Paint();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 5}));
}

// The record Shift selects from belongs to the data set it was clicked in: once another one is
// shown, Shift+click has nothing to select from and takes its own record only.
TEST_F(GridMouseTest, ShiftSelectsNothingFromARecordOfTheDataSetShownBefore) {
  FocusedGrid(8);
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  Click(CellCentre(0, 1), VK_CONTROL);
  ASSERT_EQ(Grid->SelectedBookmarks().size(), 1u);
  Grid->UnselectAll();
  auto* Other = new TMemoryDataSet(Form);
  Other->FieldDefs()->Add("Name", ftString, 12);
  Other->Open();
  for (int Index = 0; Index < 8; ++Index) Other->AppendRecord({"Other" + std::to_string(Index)});
  Other->First();
  Source->SetDataSet(Other);
  Pump();
  Click(CellCentre(0, 5), VK_SHIFT);
  EXPECT_EQ(Other->FieldByName("Name")->AsString(), "Other5");
  EXPECT_EQ(Grid->SelectedBookmarks().size(), 1u);
}

// Each record of a Shift range used to be looked up in the whole selection as it grew: thousands of
// records took millions of bookmark comparisons, and the grid froze for seconds.
TEST_F(GridMouseTest, ARangeOfManyRecordsIsSelectedInLinearWork) {
  struct TCounting : TMemoryDataSet {
    using TMemoryDataSet::TMemoryDataSet;
    int CompareBookmarks(const TBookmark& First, const TBookmark& Second) override {
      ++Compares;
      return TMemoryDataSet::CompareBookmarks(First, Second);
    }
    long Compares = 0;
  };
  auto* Many = new TCounting(Form);
  Many->FieldDefs()->Add("ID", ftInteger);
  Many->Open();
  constexpr int Count = 3000;
  for (int Id = 1; Id <= Count; ++Id) Many->AppendRecord({Id});
  Source->SetDataSet(Many);
  Grid = MakeGrid();
  Grid->SetOptions(Grid->Options() + dgMultiSelect);
  Many->First();
  const TBookmark First = Many->GetBookmark();
  Many->Last();
  const TBookmark Last = Many->GetBookmark();
  Many->Compares = 0;
  Grid->SelectRecordRange(Last, First);
  EXPECT_EQ(Grid->SelectedBookmarks().size(), size_t(Count));
  EXPECT_LT(Many->Compares, 10L * Count);
}

// A column dragged across the current one left the cursor on the field that came to its place:
// the next key typed changed a field the user never chose.
TEST_F(GridMouseTest, TheCurrentFieldStaysCurrentWhenAColumnIsMovedAcrossIt) {
  FocusedGrid(4);
  Grid->SetSelectedField(Set->FieldByName("Name"));
  ASSERT_EQ(Grid->SelectedField()->FieldName(), "Name");
  const int32_t NameColumn = Grid->Col();
  // The column after Name to before it, and back.
  Grid->MoveColumn(NameColumn + 1, NameColumn);
  EXPECT_EQ(Grid->SelectedField()->FieldName(), "Name");
  Grid->MoveColumn(NameColumn, NameColumn + 1);
  EXPECT_EQ(Grid->SelectedField()->FieldName(), "Name");
}

// A title dragged while a cell was being edited refreshed the editor from the field that came to
// the edited column: the typed value was lost, and the other field's text was later posted into
// the edited field (refused for a number field, stored silently for a text field).
TEST_F(GridMouseTest, ATitleDraggedWhileACellIsEditedKeepsTheTypedValueInItsField) {
  struct TCase {
    const char* Name;
    bool UseTFields;
    int EditedColumn;
    const char32_t* Typed;
    int DraggedFrom, DraggedTo;
    const char* NameAfter;
    const char* AmountAfter;
  };
  const TCase Cases[] = {
      {"the edited column dragged onto another", true, 1, U"77", 1, 0, "Name0", "77"},
      {"another column dragged onto the edited one", true, 0, U"Zed", 1, 0, "Zed", "0"},
      {"columns of Selected", false, 1, U"77", 1, 0, "Name0", "77"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->Close();
    FocusedGrid(3);
    if (!Case.UseTFields) {
      Grid->SetUseTFields(false);
      Grid->Selected()->Clear();
      Grid->Selected()->Add("Name\t10\tName");
      Grid->Selected()->Add("Amount\t8\tAmount");
      Grid->ApplySelectedToFields();
      Pump();
    }
    for (int Tab = 0; Tab < Case.EditedColumn; ++Tab) InjectKeyStroke(VK_TAB);
    InjectText(Case.Typed);
    Pump();
    ASSERT_TRUE(Grid->EditorMode());
    const POINT From = TitleCentre(Case.DraggedFrom), To = TitleCentre(Case.DraggedTo);
    PressAt(Grid, From.x, From.y);
    MoveTo(Grid, (From.x + To.x) / 2, To.y);
    MoveTo(Grid, To.x, To.y);
    ReleaseAt(Grid, To.x, To.y);
    Pump();
    ASSERT_EQ(Grid->Fields(1)->FieldName(), "Name") << "the columns changed places";
    InjectKeyStroke(VK_DOWN);
    Pump();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Set->State(), dsBrowse) << "Down posts the record";
    if (Set->State() != dsBrowse) Set->Cancel();
    Set->First();
    EXPECT_EQ(Field("Name"), Case.NameAfter);
    EXPECT_EQ(Field("Amount"), Case.AmountAfter);
    Boxes.clear();
    Grid->Free();
  }
}

TEST_F(GridMouseTest, CheckBoxCellsToggleByClickAndSpace) {
  FocusedGrid(4);
  Grid->ControlType()->Add("Name;CheckBox;Yes;No");
  Grid->SizeColumns();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Yes");
  Set->Post();
  // Without ecoCheckboxSingleClick a double click toggles, a single click does not.
  Click(CellCentre(0, 0));
  EXPECT_EQ(Field("Name"), "Yes");
  DoubleClick(CellCentre(0, 0));
  EXPECT_EQ(Field("Name"), "No");
  // A value in neither list becomes checked.
  Set->Post();
  Set->Next();
  DoubleClick(CellCentre(0, 1));
  EXPECT_EQ(Field("Name"), "Yes");
  // With it one click toggles; Space too; typing does not start the editor on the cell.
  Grid->SetEditControlOptions(Grid->EditControlOptions() + ecoCheckboxSingleClick);
  Click(CellCentre(0, 1));
  EXPECT_EQ(Field("Name"), "No");
  InjectKeyStroke(VK_SPACE);
  Pump();
  EXPECT_EQ(Field("Name"), "Yes");
  EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  // A read-only column never toggles.
  Set->Post();
  Set->FieldByName("Name")->SetReadOnly(true);
  Click(CellCentre(0, 1));
  EXPECT_EQ(Field("Name"), "Yes");
}

TEST_F(GridMouseTest, ClicksOnAClosedDataSetChangeNothing) {
  FocusedGrid(4);
  const POINT Cell = CellCentre(1, 2);
  Set->Close();
  Pump();
  Click(Cell);
  DoubleClick(Cell);
  Click(TitleCentre(1));
  EXPECT_FALSE(Set->Active());
  Set->Open();
  EXPECT_EQ(Set->RecNo(), 1);
  EXPECT_EQ(Set->State(), dsBrowse);
}

// A handler the click runs may free the grid: the click then goes no further. Freed on entering
// the column it moves to no record; freed on the cell's change (after the move) it opens no link.
TEST_F(GridMouseTest, AGridFreedByAHandlerOfItsClickLeavesTheRecordsAlone) {
  struct TRecorder : TProgramLauncher {
    std::vector<std::string> Opened;
    TProgramLauncher* Previous = SetProgramLauncher(this);
    ~TRecorder() override { SetProgramLauncher(Previous); }
    int Launch(const TLaunchRequest& Request) override {
      Opened.push_back(Request.Program);
      return 0;
    }
  } Recorder;
  for (const bool OnColEnter : {true, false}) {
    SCOPED_TRACE(OnColEnter ? "OnColEnter" : "OnCellChanged");
    FocusedGrid(4);
    Grid->ControlType()->Add("Name;URL-Link");
    Grid->SizeColumns();
    Set->SetRecNo(3);
    Set->Edit();
    Set->FieldByName("Name")->SetAsString("http://a.b");
    Set->Post();
    Set->First();
    Pump();
    const TNotifyEvent FreeGrid([&](TObject*) {
      Grid->Free();
      Grid = nullptr;
    });
    (OnColEnter ? Grid->OnColEnter : Grid->OnCellChanged) = FreeGrid;
    // Another row of another column for the column notice, the link cell for the cell notice.
    const POINT Target = OnColEnter ? CellCentre(2, 3) : CellCentre(0, 2);
    ClickAt(Grid, Target.x, Target.y);
    Pump();
    Advance(1000, 500);
    EXPECT_EQ(Grid, nullptr);
    EXPECT_EQ(Set->RecNo(), OnColEnter ? 1 : 3);
    EXPECT_TRUE(Recorder.Opened.empty());
  }
  // Freed by OnMouseDown on the current check-box cell, the grid toggles no value.
  FocusedGrid(4);
  Grid->ControlType()->Add("Active;CheckBox;True;False");
  Grid->SizeColumns();
  Grid->SetEditControlOptions(Grid->EditControlOptions() + ecoCheckboxSingleClick);
  Grid->MoveToColumn(4);
  Pump();
  Grid->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) {
    Grid->Free();
    Grid = nullptr;
  });
  const POINT Box = CellCentre(4, 0);
  ClickAt(Grid, Box.x, Box.y);
  Pump();
  EXPECT_EQ(Grid, nullptr);
  EXPECT_EQ(Set->State(), dsBrowse);
  EXPECT_TRUE(Set->FieldByName("Active")->AsBoolean());
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

TEST_F(GridMouseTest, CellsWhoseTextDoesNotFitShowAHint) {
  FillSales(3);
  Set->FieldByName("Name")->SetDisplayWidth(3);
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("ab");
  Set->Post();
  Grid = MakeGrid(500, 200);
  Grid->SetOptions(Grid->Options() + dgShowCellHint);
  Pump();
  const POINT Long = CellCentre(0, 1), Short = CellCentre(0, 0);
  MoveTo(Grid, Long.x, Long.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr) << "Name1 does not fit three characters";
  EXPECT_EQ(Grid->CellHintWindow()->Caption(), "Name1");
  // Room for its text, drawn 2 pixels down inside a border of 1 (the text's foot was cut off).
  RECT HintClient{};
  GetClientRect(Grid->CellHintWindow()->Handle(), &HintClient);
  EXPECT_GE(HintClient.bottom, Grid->Canvas()->TextHeight("Wg") + 2);
  Paint();
  SaveWindowPng(Form, "kvdbgrid_hint");
  MoveTo(Grid, Short.x, Short.y);
  Pump();
  EXPECT_EQ(Grid->CellHintWindow(), nullptr) << "a text that fits shows none";
  // The hint stays while the mouse rests on the cell, and goes by itself after a while (more
  // than 16 ticks of the hint timer).
  MoveTo(Grid, Long.x, Long.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr);
  Advance(1500, 250);
  EXPECT_NE(Grid->CellHintWindow(), nullptr);
  Advance(5000, 250);
  EXPECT_EQ(Grid->CellHintWindow(), nullptr);
  // Leaving the grid takes it away at once.
  MoveTo(Grid, Short.x, Short.y);
  Pump();
  MoveTo(Grid, Long.x, Long.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr);
  MoveTo(Form, 600, 400);
  Pump();
  Advance(250, 250);
  EXPECT_EQ(Grid->CellHintWindow(), nullptr);

  // The hint lies over the cell, and a click on it reaches the cell beneath.
  MoveTo(Grid, Long.x, Long.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr);
  RECT HintRect{};
  GetWindowRect(Grid->CellHintWindow()->Handle(), &HintRect);
  POINT OnScreen = Long;
  ClientToScreen(Grid->Handle(), &OnScreen);
  ASSERT_TRUE(OnScreen.x >= HintRect.left && OnScreen.x < HintRect.right && OnScreen.y >= HintRect.top &&
              OnScreen.y < HintRect.bottom);
  ASSERT_EQ(Set->RecNo(), 1);
  ClickAt(Grid, Long.x, Long.y);
  Pump();
  EXPECT_EQ(Set->RecNo(), 2);
}

// The cell draws its text in the font the colour handler gives it: a text that a larger font cuts
// off shows a hint in that font, although it would fit the grid's own font.
TEST_F(GridMouseTest, AHintMeasuresTheTextInTheFontTheCellIsDrawnWith) {
  FillSales(3);
  Grid = MakeGrid(500, 200);
  Grid->SetOptions(Grid->Options() + dgShowCellHint);
  const int Size = Grid->Font()->Size();
  Grid->OnCalcCellColors =
      TkvCalcCellColorsEvent([&](TObject*, TField* Field, TGridDrawState, bool, TFont* Font, TBrush*) {
        if (Field && Field->FieldName() == "Name") Font->SetSize(Size * 3);
      });
  Pump();
  const POINT Cell = CellCentre(0, 1);
  MoveTo(Grid, Cell.x, Cell.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr) << "Name1 three times as large does not fit";
  EXPECT_EQ(Grid->CellHintWindow()->Font()->Size(), Size * 3);
  // Another column keeps the grid's font, in which its text fits.
  const POINT Other = CellCentre(3, 1);
  MoveTo(Grid, Other.x, Other.y);
  Pump();
  EXPECT_EQ(Grid->CellHintWindow(), nullptr);
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

TEST_F(GridMouseTest, DraggingARowEdgeSetsEveryRowsHeight) {
  FocusedGrid(5);
  Grid->SetOptions(Grid->Options() + dgRowResize);
  Pump();
  const int Before = Grid->RowHeights(2);
  const RECT Indicator = Grid->CellRect(0, 1);
  PressAt(Grid, 5, Indicator.bottom);
  MoveTo(Grid, 5, Indicator.bottom + 20);
  ReleaseAt(Grid, 5, Indicator.bottom + 20);
  Pump();
  EXPECT_GT(Grid->RowHeightPercent(), 100);
  EXPECT_GT(Grid->RowHeights(2), Before + 10) << "the other rows follow the dragged one";
  // Dragged back below the program's percentage: the program's percentage holds.
  const RECT Taller = Grid->CellRect(0, 1);
  PressAt(Grid, 5, Taller.bottom);
  MoveTo(Grid, 5, Taller.top + 4);
  ReleaseAt(Grid, 5, Taller.top + 4);
  Pump();
  EXPECT_EQ(Grid->RowHeightPercent(), 100);
  EXPECT_EQ(Grid->RowHeights(2), Before);
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// A right-to-left grid shows its columns from the right. The mouse meets the cells where they
// show: a click selects the cell under it, a title click reports that title, a dragged title
// border sizes the column whose border it is, the way the mouse went, and a dragged title lands
// where it is dropped.
class GridRightToLeftMouseTest : public GridMouseTest {
 protected:
  void MakeRightToLeft(int Count) {
    FocusedGrid(Count);
    Grid->SetBiDiMode(bdRightToLeft);
    Grid->Invalidate();
    Pump();
  }
  // Where a layout point shows.
  POINT Shown(POINT P) const { return POINT{Grid->ClientWidth() - P.x, P.y}; }
  // How much of the cell, where it shows, is painted in the highlight colour (in percent).
  int Highlighted(int DataCol, int DataRow) {
    const TColor Highlight = ColorToRGB(clHighlight);
    const RECT Cell = Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + 1);
    const int Right = Grid->ClientWidth() - Cell.left, Left = Grid->ClientWidth() - Cell.right;
    int Count = 0, All = 0;
    for (int Y = int(Cell.top) + 1; Y < Cell.bottom - 1; ++Y)
      for (int X = Left + 1; X < Right - 1; ++X, ++All) Count += PixelAt(Grid, X, Y) == Highlight;
    return All ? Count * 100 / All : 0;
  }
};

TEST_F(GridRightToLeftMouseTest, ClicksSelectTheCellWhereItShows) {
  MakeRightToLeft(10);
  struct TCase {
    const char* Name;
    int DataCol, DataRow;
    int Record;
  };
  const TCase Cases[] = {
      {"first column, another row", 0, 3, 4},
      {"third column, same row", 2, 3, 4},
      {"last column, first row", 4, 0, 1},
      {"second column, last shown row", 1, 5, 6},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Click(Shown(CellCentre(Case.DataCol, Case.DataRow)));
    EXPECT_EQ(Set->RecNo(), Case.Record);
    EXPECT_EQ(Grid->SelectedIndex(), Case.DataCol);
    EXPECT_EQ(Grid->Row(), Case.DataRow + 1);
  }
  // A second click on the cell edits it.
  Click(Shown(CellCentre(1, 5)));
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
}

TEST_F(GridRightToLeftMouseTest, DoubleClicksAndTitleClicksReachTheCellWhereItShows) {
  MakeRightToLeft(4);
  Grid->ControlType()->Add("Name;CheckBox;Yes;No");
  Grid->SizeColumns();
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Yes");
  Set->Post();
  DoubleClick(Shown(CellCentre(0, 0)));
  EXPECT_EQ(Field("Name"), "No") << "the check box shown under the mouse toggles";
  Set->CheckBrowseMode();

  Grid->SetTitleButtons(true);
  Grid->SetOptions(Grid->Options() - dgColumnResize);
  std::vector<std::string> Clicked;
  Grid->OnTitleButtonClick =
      TkvTitleButtonClickEvent([&](TObject*, const std::string& Name) { Clicked.push_back(Name); });
  Click(Shown(TitleCentre(1)));
  Click(Shown(TitleCentre(3)));
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Amount", "Count"}));
}

TEST_F(GridRightToLeftMouseTest, DraggingATitleBorderSizesItsColumn) {
  MakeRightToLeft(3);
  const int Col = 1 + Grid->IndicatorOffset();
  const RECT Title = Grid->CellRect(Col, 0);
  const int Before = Grid->ColWidths(Col), NextBefore = Grid->ColWidths(Col + 1);
  int Reported = -1;
  Grid->OnColWidthChanged = TkvColWidthChangedEvent([&](TObject*, int Column) { Reported = Column; });
  // The column's far border shows at its left; dragged further left the column grows.
  const int Border = Grid->ClientWidth() - Title.right, Y = (Title.top + Title.bottom) / 2;
  PressAt(Grid, Border, Y);
  MoveTo(Grid, Border - 40, Y);
  ReleaseAt(Grid, Border - 40, Y);
  Pump();
  // The kept width is whole characters of the field's display width.
  EXPECT_GT(Grid->ColWidths(Col), Before + 20);
  EXPECT_EQ(Reported, Col);
  EXPECT_EQ(Grid->ColWidths(Col + 1), NextBefore) << "the neighbour keeps its width";
}

TEST_F(GridRightToLeftMouseTest, DraggingATitleMovesItsColumnWhereItIsDropped) {
  MakeRightToLeft(3);
  std::vector<std::pair<int, int>> Moves;
  Grid->OnColumnMoved = TkvColumnMovedEvent([&](TObject*, int From, int To) { Moves.push_back({From, To}); });
  const POINT From = Shown(TitleCentre(0)), To = Shown(TitleCentre(2));
  PressAt(Grid, From.x, From.y);
  MoveTo(Grid, (From.x + To.x) / 2, To.y);
  MoveTo(Grid, To.x, To.y);
  ReleaseAt(Grid, To.x, To.y);
  Pump();
  ASSERT_EQ(Moves.size(), 1u);
  EXPECT_EQ(Moves[0], std::make_pair(0, 2));
  EXPECT_EQ(Grid->Fields(2)->FieldName(), "Name");
}

TEST_F(GridRightToLeftMouseTest, AHintLiesOverTheCellWhereItShows) {
  FillSales(3);
  Set->FieldByName("Name")->SetDisplayWidth(3);
  Grid = MakeGrid(500, 200);
  Grid->SetOptions(Grid->Options() + dgShowCellHint);
  Grid->SetBiDiMode(bdRightToLeft);
  Pump();
  const POINT Long = Shown(CellCentre(0, 1));
  MoveTo(Grid, Long.x, Long.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr) << "Name1 does not fit three characters";
  EXPECT_EQ(Grid->CellHintWindow()->Caption(), "Name1");
  RECT HintRect{};
  GetWindowRect(Grid->CellHintWindow()->Handle(), &HintRect);
  POINT OnScreen = Long;
  ClientToScreen(Grid->Handle(), &OnScreen);
  EXPECT_TRUE(OnScreen.x >= HintRect.left && OnScreen.x < HintRect.right && OnScreen.y >= HintRect.top &&
              OnScreen.y < HintRect.bottom);
  // It stays while the mouse rests on the cell.
  Advance(1500, 250);
  EXPECT_NE(Grid->CellHintWindow(), nullptr);
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// The cells the grid repaints after a click are the ones where they show: the clicked cell shows
// the highlight and the cell that was current shows it no more.
TEST_F(GridRightToLeftMouseTest, TheClickedCellIsRepaintedWhereItShows) {
  MakeRightToLeft(10);
  Paint();
  ASSERT_GT(Highlighted(0, 0), 50) << "the current cell at the start";
  // A plain number cell: the date cell beside it has the date/time picker laid over it.
  Click(Shown(CellCentre(3, 3)));
  Paint();
  EXPECT_GT(Highlighted(3, 3), 50) << "the clicked cell";
  EXPECT_LT(Highlighted(0, 0), 5) << "the cell that was current";
}

// A key that moves the record repaints the rows where they show, the first column (shown at the
// far right) too: the highlight goes down with the current cell.
TEST_F(GridRightToLeftMouseTest, TheRowsAKeyMovesBetweenAreRepaintedWhereTheyShow) {
  MakeRightToLeft(10);
  Paint();
  ASSERT_GT(Highlighted(0, 0), 50) << "the current cell at the start";
  InjectKeyStroke(VK_DOWN);
  Pump();
  Paint();
  EXPECT_GT(Highlighted(0, 1), 50) << "the new current cell";
  EXPECT_LT(Highlighted(0, 0), 5) << "the cell that was current";
}

// A hint wider than the cell's monitor (a text drawn very large) is cut to that monitor's width
// and shown on it, near its right edge too, not spread onto the monitor beside it.
TEST_F(GridMouseTest, AHintStaysOnTheCellsMonitor) {
  TTwoMonitors Monitors;
  FillSales(3);
  const int Size = Form->Font()->Size();
  Form->SetBounds(1400, 100, 640, 480);
  Grid = MakeGrid(500, 200);
  Grid->SetOptions(Grid->Options() + dgShowCellHint);
  Grid->OnCalcCellColors =
      TkvCalcCellColorsEvent([&](TObject*, TField* Field, TGridDrawState, bool, TFont* Font, TBrush*) {
        if (Field && Field->FieldName() == "Name") Font->SetSize(Size * 40);
      });
  Pump();
  const POINT Cell = CellCentre(0, 1);
  MoveTo(Grid, Cell.x, Cell.y);
  Pump();
  ASSERT_NE(Grid->CellHintWindow(), nullptr);
  RECT HintRect{};
  GetWindowRect(Grid->CellHintWindow()->Handle(), &HintRect);
  EXPECT_GE(HintRect.left, TTwoMonitors::Second.left);
  EXPECT_LE(HintRect.right, TTwoMonitors::Second.right);
  EXPECT_GT(HintRect.right - HintRect.left, 500) << "the text is wider than the grid";
}

}  // namespace
}  // namespace FormsTest
