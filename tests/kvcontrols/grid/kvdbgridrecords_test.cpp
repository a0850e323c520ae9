// How the grid follows its data set: the vertical scroll bar (sequenced and five-position), the
// row, top-row and cell notices on scrolls small and large, Escape on an edited record, and the
// posting of an edited text into date and formatted number fields.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/numericfields.h"
#include "platform/rtl/datetime.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// A data set that cannot number its records (the grid then shows five bar positions).
class TUnsequencedDataSet : public TMemoryDataSet {
  KORCAM_CLASS(TUnsequencedDataSet, TMemoryDataSet)

 public:
  explicit TUnsequencedDataSet(TComponent* AOwner) : TMemoryDataSet(AOwner) {}
  bool IsSequenced() const override { return false; }
};

KORCAM_REGISTER_CLASS(TUnsequencedDataSet)

class GridRecordsTest : public TGridTest {
 protected:
  SCROLLINFO Bar(TkvCustomDBGrid* Grid) {
    SCROLLINFO Info{};
    Info.cbSize = sizeof(Info);
    Info.fMask = SIF_ALL;
    GetScrollInfo(Grid->Handle(), SB_VERT, &Info);
    return Info;
  }
  // Counts the grid's notices.
  void Listen(TkvCustomDBGrid* Grid) {
    Grid->OnRowChanged = TNotifyEvent([this](TObject*) { ++RowChanges; });
    Grid->OnTopRowChanged = TNotifyEvent([this](TObject*) { ++TopRowChanges; });
    Grid->OnCellChanged = TNotifyEvent([this](TObject*) { ++CellChanges; });
  }
  int RowChanges = 0;
  int TopRowChanges = 0;
  int CellChanges = 0;
};

TEST_F(GridRecordsTest, SequencedBarShowsTheRecordNumber) {
  FillSales(30);
  auto* Grid = MakeGrid(300, 150);
  const int Visible = Grid->VisibleRowCount();
  SCROLLINFO Info = Bar(Grid);
  EXPECT_EQ(Info.nMin, 1);
  EXPECT_EQ(Info.nMax, 30 + Visible - 1);
  EXPECT_EQ(int(Info.nPage), Visible);
  EXPECT_EQ(Info.nPos, 1);
  Set->MoveBy(9);
  EXPECT_EQ(Bar(Grid).nPos, 10);

  // One record and five visible rows: 1 to 5 with a page of 5.
  FillSales(1);
  Info = Bar(Grid);
  EXPECT_EQ(Info.nMin, 1);
  EXPECT_EQ(Info.nMax, Visible);
  EXPECT_EQ(int(Info.nPage), Visible);
}

TEST_F(GridRecordsTest, BarWithNothingToScrollKeepsAWideDisabledRange) {
  FillSales(1);
  auto* Grid = MakeGrid(300, 40);
  ASSERT_EQ(Grid->VisibleRowCount(), 1);
  const SCROLLINFO Info = Bar(Grid);
  EXPECT_EQ(Info.nMin, 1);
  EXPECT_EQ(Info.nMax, 1001);
  EXPECT_EQ(int(Info.nPage), 1000);
}

// The bar hidden and shown again comes back at once, on the record it left, and its width is
// taken from the client area again; the record need not move first.
TEST_F(GridRecordsTest, VerticalBarShownAgainComesBackWithoutARecordMove) {
  FillSales(30);
  auto* Grid = MakeGrid(300, 150);
  Set->MoveBy(4);
  const int WithBar = Grid->ClientWidth();
  const auto BarShown = [&] { return (GetWindowLongA(Grid->Handle(), GWL_STYLE) & WS_VSCROLL) != 0; };
  ASSERT_TRUE(BarShown());
  Grid->SetShowVertScrollBar(false);
  Paint();
  EXPECT_FALSE(BarShown());
  EXPECT_GT(Grid->ClientWidth(), WithBar);
  Grid->SetShowVertScrollBar(true);
  Paint();
  EXPECT_TRUE(BarShown());
  EXPECT_EQ(Grid->ClientWidth(), WithBar);
  EXPECT_EQ(Bar(Grid).nPos, 5);
}

TEST_F(GridRecordsTest, UnsequencedDataSetShowsFivePositions) {
  auto* Other = new TUnsequencedDataSet(Form);
  Other->FieldDefs()->Add("Name", ftString, 10);
  Other->Open();
  for (int Index = 0; Index < 20; ++Index) Other->AppendRecord({"N" + std::to_string(Index)});
  Other->First();
  Source->SetDataSet(Other);
  auto* Grid = MakeGrid(300, 120);
  struct TCase {
    const char* Name;
    void (*Move)(TDataSet*);
    int Position;
  };
  const TCase Cases[] = {
      {"first", [](TDataSet* D) { D->First(); }, 0},
      {"between", [](TDataSet* D) { D->MoveBy(7); }, 2},
      {"last", [](TDataSet* D) { D->Last(); }, 4},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Move(Other);
    const SCROLLINFO Info = Bar(Grid);
    EXPECT_EQ(Info.nMin, 0);
    EXPECT_EQ(Info.nMax, 4);
    EXPECT_EQ(Info.nPos, Case.Position);
  }
  // A dropped thumb at 0 goes to the first record, at 4 to the last; 2 stays.
  SendMessageA(Grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  EXPECT_TRUE(Other->Bof());
  SendMessageA(Grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0);
  EXPECT_TRUE(Other->Eof());
  const std::string Before = Other->FieldByName("Name")->AsString();
  SendMessageA(Grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  EXPECT_EQ(Other->FieldByName("Name")->AsString(), Before);
}

TEST_F(GridRecordsTest, EmptyDataSetAnnouncesItsRowOnceWhenItOpens) {
  auto* Grid = MakeGrid();
  Listen(Grid);
  FillSales(0);
  EXPECT_EQ(RowChanges, 1);
  Grid->Invalidate();
  Paint();
  Set->Refresh();
  EXPECT_EQ(RowChanges, 1) << "still no record: no further change";
  EXPECT_EQ(Grid->RowCount(), 2);
}

TEST_F(GridRecordsTest, ScrollsSmallAndLargeAnnounceTheNewRowAndTopRow) {
  FillSales(200);
  auto* Grid = MakeGrid(300, 150);
  const int Visible = Grid->VisibleRowCount();
  Listen(Grid);
  struct TCase {
    const char* Name;
    int Distance;
    int TopRowChanges;  // OnTopRowChanged fires when the window of records moved
  };
  const TCase Cases[] = {
      {"inside the window", 1, 0},
      {"one window's worth", Visible, 1},
      // A jump past every visible row repaints everything; its notices fire all the same, so a
      // listener never keeps the record it had before the jump.
      {"far jump", 5 * Visible, 1},
      {"back to the start", -200, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    RowChanges = TopRowChanges = CellChanges = 0;
    Set->MoveBy(Case.Distance);
    EXPECT_EQ(RowChanges, 1);
    EXPECT_EQ(CellChanges, 1) << "the cell of the new row";
    EXPECT_EQ(TopRowChanges, Case.TopRowChanges);
    EXPECT_EQ(Grid->Row(), Grid->DataLink()->ActiveRecord() + 1) << "the current row follows the record";
  }
}

TEST_F(GridRecordsTest, EscapeAsksBeforeDiscardingAModifiedRecord) {
  FillSales(3);
  auto* Grid = MakeGrid();
  struct TCase {
    const char* Name;
    bool Modify;
    int Answer;
    size_t Boxes;
    TDataSetState After;
  };
  const TCase Cases[] = {
      {"modified, No keeps the edits", true, mrNo, 1, dsEdit},
      {"modified, Yes discards", true, mrYes, 1, dsBrowse},
      {"unmodified is cancelled at once", false, mrYes, 0, dsBrowse},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Boxes.clear();
    Answers = {Case.Answer};
    Set->Edit();
    if (Case.Modify) Set->FieldByName("Name")->SetAsString("Changed");
    Grid->DataLink()->ResetEdit();
    EXPECT_EQ(Boxes.size(), Case.Boxes);
    if (!Boxes.empty()) {
      EXPECT_EQ(Boxes[0].Text, "Discard changes to this record?");
    }
    EXPECT_EQ(Set->State(), Case.After);
    if (Set->State() != dsBrowse) Set->Cancel();
    Answers.clear();
  }
}

TEST_F(GridRecordsTest, EditedTextIsPostedIntoDatesAndFormattedNumbers) {
  FillSales(3);
  static_cast<TNumericField*>(Set->FieldByName("Amount"))->SetDisplayFormat("#,##0.00");
  static_cast<TNumericField*>(Set->FieldByName("Count"))->SetDisplayFormat("#,##0");
  auto* Grid = MakeGrid();
  int FieldChanges = 0;
  Grid->OnFieldChanged = TkvFieldChangedEvent([&](TObject*, TField*) { ++FieldChanges; });
  struct TCase {
    const char* Name;
    const char* Field;
    const char* Text;
    double Expected;  // days for dates
  };
  const TCase Cases[] = {
      {"two-digit year 02", "Born", "1/2/02", EncodeDate(2002, 1, 2)},
      {"two-digit year 49", "Born", "1/2/49", EncodeDate(2049, 1, 2)},
      {"two-digit year 50", "Born", "1/2/50", EncodeDate(1950, 1, 2)},
      {"formatted float read back", "Amount", "1,234.50", 1234.5},
      {"integer halves go to the even neighbour", "Count", "2.5", 2},
      {"and up from an odd one", "Count", "3.5", 4},
      {"plain text", "Name", "Someone", 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TField* Field = Set->FieldByName(Case.Field);
    Grid->SetSelectedField(Field);
    ASSERT_EQ(Grid->SelectedField(), Field);
    FieldChanges = 0;
    Set->Edit();
    Grid->SetEditText(Case.Text);
    Grid->DataLink()->SetModified(true);
    Set->Post();
    if (std::string(Case.Field) == "Name")
      EXPECT_EQ(Field->AsString(), "Someone");
    else
      EXPECT_DOUBLE_EQ(Field->AsFloat(), Case.Expected);
    EXPECT_EQ(FieldChanges, 1) << "once for a changed text";
  }
  // Posting the text the field already shows changes nothing and announces nothing.
  Grid->SetSelectedField(Set->FieldByName("Name"));
  FieldChanges = 0;
  Set->Edit();
  Grid->SetEditText(Set->FieldByName("Name")->Text());
  Grid->DataLink()->SetModified(true);
  Set->Post();
  EXPECT_EQ(FieldChanges, 0);
}

TEST_F(GridRecordsTest, DataSetClosedOrFreedWhileShownLeavesAnEmptyGrid) {
  FillSales(20);
  auto* Grid = MakeGrid(300, 150);
  Paint();
  // Each step takes the records away in another way; the grid repaints without them every time.
  Set->Close();
  Grid->Invalidate();
  Paint();
  EXPECT_FALSE(Grid->DataLink()->Active());
  EXPECT_EQ(Grid->RowCount(), 2);
  Set->Open();
  Paint();
  EXPECT_EQ(Grid->RowCount(), Grid->VisibleRowCount() + 1);
  // The data set freed under its source: the link goes inactive.
  Set->Free();
  Set = nullptr;
  Grid->Invalidate();
  Paint();
  EXPECT_FALSE(Grid->DataLink()->Active());
  // The source freed: the grid lets go of it.
  Source->Free();
  Source = nullptr;
  EXPECT_EQ(Grid->DataSource(), nullptr);
  Grid->Invalidate();
  Paint();
  SaveWindowPng(Form, "kvdbgrid_nodata");
}

// Text typed into the grid belongs to the record it was typed for. When the grid is turned to
// another data source before it was posted, the next column move must not write it into the
// other data set's record (nor fail there because that record is not being edited).
TEST_F(GridRecordsTest, TextTypedForOneDataSourceNeverReachesTheNext) {
  FillSales(5);
  auto* Other = new TMemoryDataSet(Form);
  Other->FieldDefs()->Add("Title", ftString, 20);
  Other->FieldDefs()->Add("Note", ftString, 20);
  Other->Open();
  Other->AppendRecord({"Other0", "a"});
  Other->AppendRecord({"Other1", "b"});
  auto* OtherSource = new TDataSource(Form);
  OtherSource->SetDataSet(Other);
  auto* Grid = MakeGrid(300, 150);
  Grid->SetFocus();
  Pump();
  std::string Raised;
  Application->OnException = TExceptionEvent([&](TObject*, Exception* E) { Raised = E->Message(); });
  for (const bool OtherEditing : {false, true}) {
    SCOPED_TRACE(OtherEditing ? "the other record is being edited" : "the other record is browsed");
    Raised.clear();
    Grid->SetDataSource(Source);
    Grid->MoveToColumn(0);
    Set->SetRecNo(2);
    InjectText(U"zz");
    Pump();
    ASSERT_TRUE(Grid->DataLink()->Modified());
    Other->First();
    if (OtherEditing) Other->Edit();
    Grid->SetDataSource(OtherSource);
    Pump();
    InjectKeyStroke(VK_RIGHT);
    Pump();
    EXPECT_EQ(Raised, "");
    EXPECT_EQ(Other->FieldByName("Title")->AsString(), "Other0");
    if (Other->State() != dsBrowse) Other->Cancel();
    Set->Cancel();
  }
  Application->OnException = nullptr;
}

// The question before discarding an edited record runs a message loop: whatever the program does
// meanwhile (closing or freeing the data set behind the grid) the answer must not act on a data
// set that is no longer there.
TEST_F(GridRecordsTest, DiscardQuestionSurvivesTheDataSetGoingMeanwhile) {
  for (const bool Free : {false, true}) {
    SCOPED_TRACE(Free ? "freed" : "closed");
    if (!Set) {
      Set = new TMemoryDataSet(Form);
      Set->FieldDefs()->Add("Name", ftString, 12);
      Source->SetDataSet(Set);
    }
    Set->Open();
    Set->AppendRecord({"One"});
    auto* Grid = MakeGrid();
    Set->Edit();
    Set->FieldByName("Name")->SetAsString("Changed");
    int Asked = 0;
    const TMessageBoxSink Saved = SetMessageBoxSink([&](const TMessageBoxRequest&) {
      ++Asked;
      if (Free) {
        Set->Free();
        Set = nullptr;
      } else {
        Set->Close();
      }
      return int(mrYes);
    });
    EXPECT_NO_THROW(Grid->DataLink()->ResetEdit());
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(Grid->DataLink()->Active());
    SetMessageBoxSink(Saved);
    Grid->Free();
  }
}

// A click on the grid's scroll bar first takes the focus from the control that had it; that
// control's OnExit may close or free the data set (to open it again with other settings, say).
// The bar then has no records to move through and does nothing, instead of failing on a closed
// data set or reaching for a freed one.
TEST_F(GridRecordsTest, BarCommandsAfterTheFocusChangeTookTheDataSetAwayDoNothing) {
  auto* Box = new TTestBox(Form);
  Box->SetParent(Form);
  Box->SetBounds(10, 300, 50, 20);
  std::string Raised;
  Application->OnException = TExceptionEvent([&](TObject*, Exception* E) { Raised = E->Message(); });
  for (const bool Free : {false, true}) {
    for (const WORD Command :
         {WORD(SB_LINEDOWN), WORD(SB_PAGEUP), WORD(SB_THUMBPOSITION), WORD(SB_TOP), WORD(SB_BOTTOM)}) {
      SCOPED_TRACE(std::string(Free ? "freed, command " : "closed, command ") + std::to_string(Command));
      Raised.clear();
      if (!Set) {
        Set = new TMemoryDataSet(Form);
        Set->FieldDefs()->Add("Name", ftString, 12);
        Source->SetDataSet(Set);
      }
      Set->Open();
      for (int Index = Set->RecordCount(); Index < 30; ++Index)
        Set->AppendRecord({"N" + std::to_string(Index)});
      auto* Grid = MakeGrid(300, 150);
      Box->SetFocus();
      Pump();
      Box->OnExit = TNotifyEvent([&](TObject*) {
        if (!Free) {
          Set->Close();
          return;
        }
        Set->Free();
        Set = nullptr;
      });
      EXPECT_NO_THROW(SendMessageA(Grid->Handle(), WM_VSCROLL, MAKEWPARAM(Command, 3), 0));
      Pump();
      Box->OnExit = nullptr;
      EXPECT_EQ(Raised, "");
      Grid->Free();
    }
  }
  Application->OnException = nullptr;
}

}  // namespace
}  // namespace FormsTest
