// The grid's layout run: columns from the visible fields or from the Selected list, widths and
// tab stops, proportional widths, the field map, the row count, and what the grid does with a
// column list that cannot be used (it shows the fields, keeps the list and says so once).

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvibutton.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/rtl/stringlist.h"
#include "tests/kvcontrols/grid/gridtest.h"

namespace FormsTest {
namespace {

// A data set that publishes the per-field lists, as the library's own data sets do.
class TListsDataSet : public TMemoryDataSet {
  KORCAM_CLASS(TListsDataSet, TMemoryDataSet)

 public:
  explicit TListsDataSet(TComponent* AOwner) : TMemoryDataSet(AOwner) {}
  ACCESSOR_PROPERTY(TStrings*, LookupFields, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupLinks, nullptr)
  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)

 public:
  TStringList FLookupFields, FLookupLinks, FControlType;
};
KORCAM_REGISTER_CLASS(TListsDataSet)

TStrings* TListsDataSet::LookupFields() const {
  return const_cast<TStringList*>(&FLookupFields);
}
void TListsDataSet::SetLookupFields(TStrings* Value) {
  FLookupFields.Assign(*Value);
}
TStrings* TListsDataSet::LookupLinks() const {
  return const_cast<TStringList*>(&FLookupLinks);
}
void TListsDataSet::SetLookupLinks(TStrings* Value) {
  FLookupLinks.Assign(*Value);
}
TStrings* TListsDataSet::ControlType() const {
  return const_cast<TStringList*>(&FControlType);
}
void TListsDataSet::SetControlType(TStrings* Value) {
  FControlType.Assign(*Value);
}

class GridLayoutTest : public TGridTest {
 protected:
  int TextWidth(TFont* Font, const std::string& Text) {
    TBitmap Scratch;
    Scratch.SetSize(1, 1);
    Scratch.Canvas()->SetFont(Font);
    return Scratch.Canvas()->TextWidth(Text);
  }
  void SetSelected(TkvCustomDBGrid* Grid, std::initializer_list<const char*> Lines) {
    TStringList List;
    for (const char* Line : Lines) List.Add(Line);
    Grid->SetSelected(&List);
  }
  std::vector<std::string> ColumnFields(TkvCustomDBGrid* Grid) {
    std::vector<std::string> Names;
    for (int Index = 0; Index < Grid->FieldCount(); ++Index)
      Names.push_back(Grid->Fields(Index)->FieldName());
    return Names;
  }
};

TEST_F(GridLayoutTest, ColumnsAreTheVisibleFieldsInFieldOrder) {
  FillSales(3);
  Set->FieldByName("Born")->SetVisible(false);
  auto* Grid = MakeGrid();
  EXPECT_EQ(ColumnFields(Grid), (std::vector<std::string>{"Name", "Amount", "Count", "Active"}));
  EXPECT_EQ(Grid->ColCount(), 5) << "four data columns and the indicator";
  EXPECT_EQ(Grid->TCustomGrid::FixedCols(), 1);
  const int Zero = TextWidth(Grid->Font(), "0");
  EXPECT_EQ(Grid->ColWidths(1), std::max(Set->FieldByName("Name")->DisplayWidth() * Zero + 4,
                                         TextWidth(Grid->TitleFont(), "Name") + 4));
  EXPECT_EQ(Grid->Fields(4), nullptr) << "past the map";
  EXPECT_EQ(Grid->FindColumn("AMOUNT")->FieldName(), "Amount");
  EXPECT_TRUE(Grid->FindColumn("Born")->IsPlaceholder());
}

TEST_F(GridLayoutTest, SelectedEntriesDecideColumnsWidthsTitlesAndTabStops) {
  FillSales(3);
  Set->FieldByName("Amount")->SetReadOnly(true);
  auto* Grid = MakeGrid();
  SetSelected(Grid, {"Count\t3\tHow many\tt", "Name\t20\tWho\tT", "Amount\t6\tSum"});
  Grid->SetUseTFields(false);
  EXPECT_EQ(ColumnFields(Grid), (std::vector<std::string>{"Count", "Name", "Amount"}));
  const int Zero = TextWidth(Grid->Font(), "0");
  EXPECT_EQ(Grid->ColWidths(1), std::max(3 * Zero + 4, TextWidth(Grid->TitleFont(), "How many") + 4))
      << "a narrow entry widens to its title";
  EXPECT_EQ(Grid->ColWidths(2), 20 * Zero + 4);
  EXPECT_TRUE(Grid->TabStops(1)) << "a lower-case t is not read-only";
  EXPECT_FALSE(Grid->TabStops(2)) << "read-only entry";
  EXPECT_FALSE(Grid->TabStops(3)) << "read-only field";
  EXPECT_EQ(Grid->ColumnOfDataCol(0)->DisplayLabel(), "How many");
  EXPECT_FALSE(Grid->ColumnOfDataCol(0)->ReadOnly());
  EXPECT_TRUE(Grid->ColumnOfDataCol(1)->ReadOnly());
  EXPECT_EQ(Grid->ColumnOfDataCol(2)->DisplayWidth(), 6);
}

TEST_F(GridLayoutTest, TitlesOfSeveralLinesWidenByTheirWidestLine) {
  FillSales(1);
  auto* Grid = MakeGrid();
  SetSelected(Grid, {"Count\t1\tA~Much longer line", "Name\t1\tA much longer line"});
  Grid->SetUseTFields(false);
  EXPECT_EQ(Grid->ColWidths(1), TextWidth(Grid->TitleFont(), "Much longer line") + 4);
  EXPECT_EQ(Grid->ColWidths(2), TextWidth(Grid->TitleFont(), "A much longer line") + 4);
  // The option lays nothing out by itself; the next layout run applies it.
  Grid->SetOptions(Grid->Options() + dgNoLimitColSize);
  Grid->SizeColumns();
  const int Zero = TextWidth(Grid->Font(), "0");
  EXPECT_EQ(Grid->ColWidths(1), Zero + 4) << "titles no longer widen columns";
}

TEST_F(GridLayoutTest, NoColumnsStillLeaveOneEmptyDataColumn) {
  FillSales(2);
  auto* Grid = MakeGrid();
  Grid->SetUseTFields(false);
  EXPECT_EQ(Grid->ColCount(), 2) << "an empty Selected list";
  Grid->SetUseTFields(true);
  for (TField* Field : *Set->Fields()) Field->SetVisible(false);
  EXPECT_EQ(Grid->ColCount(), 2) << "no visible field";
  EXPECT_EQ(Grid->FieldCount(), 0);
  Paint();  // an empty column paints without a field
}

TEST_F(GridLayoutTest, FieldMapDoublesUpToItsLimit) {
  FillSales(1);
  TkvGridDataLink Link;
  Link.SetDataSource(Source);
  std::vector<int> Sizes;
  for (int Count = 0; Count < TkvGridDataLink::MaxMappedFields; ++Count) {
    ASSERT_TRUE(Link.AddFieldToMap("Amount"));
    if (Sizes.empty() || Sizes.back() != Link.FieldMapSize()) Sizes.push_back(Link.FieldMapSize());
  }
  EXPECT_EQ(Sizes.front(), 8);
  EXPECT_EQ(Sizes[1], 16);
  EXPECT_EQ(Sizes.back(), 16380);
  EXPECT_THROW(Link.AddFieldToMap("Amount"), EInvalidGridOperation);
  EXPECT_EQ(Link.FieldMap(16379), Set->FieldByName("Amount")->Index());
  EXPECT_THROW(Link.AddFieldToMap("Missing"), EInvalidGridOperation) << "the limit is checked first";
  Link.ClearFieldMap();
  EXPECT_FALSE(Link.AddFieldToMap("Missing")) << "an unknown name maps nothing";
  EXPECT_EQ(Link.FieldCount(), 0);
}

TEST_F(GridLayoutTest, ProportionalSingleColumnTakesTheWholeWidth) {
  FillSales(2);
  auto* Grid = MakeGrid(300, 120);
  SetSelected(Grid, {"Name\t4\tWho"});
  Grid->SetUseTFields(false);
  Grid->SetOptions(Grid->Options() + dgProportionalColResize);
  const RECT Cell = Grid->CellRect(1, 0);
  // The column ends a pixel short of the client edge (the room counts from the indicator's edge,
  // before its line), less the room of a thumb while no vertical bar is shown yet.
  EXPECT_GE(Cell.left + Grid->ColWidths(1), Grid->ClientWidth() - 1 - 11);
  EXPECT_LE(Cell.left + Grid->ColWidths(1), Grid->ClientWidth() - 1);
  const int Zero = TextWidth(Grid->Font(), "0");
  std::string Width;
  GetSelectedEntryPart(Grid->Selected(), "Name", kvSelectedWidth, Width);
  EXPECT_EQ(Width, std::to_string((Grid->ColWidths(1) - 4) / Zero)) << "the list follows the width";
}

// Right to left the columns show from the right, but share the room after the indicator as they
// do left to right: the same widths either way.
TEST_F(GridLayoutTest, ProportionalColumnsShareTheWidthAlikeInBothDirections) {
  FillSales(2);
  std::vector<int> Widths[2];
  for (const TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(Mode == bdRightToLeft ? "right to left" : "left to right");
    auto* Grid = MakeGrid(300, 120);
    Grid->SetBiDiMode(Mode);
    SetSelected(Grid, {"Name\t4\tWho", "Count\t8\tHow many"});
    Grid->SetUseTFields(false);
    Grid->SetOptions(Grid->Options() + dgProportionalColResize);
    for (int ACol = 1; ACol < Grid->ColCount(); ++ACol)
      Widths[Mode == bdRightToLeft].push_back(Grid->ColWidths(ACol));
    const RECT Last = Grid->CellRect(Grid->ColCount() - 1, 0);
    EXPECT_GE(Last.left + Grid->ColWidths(Grid->ColCount() - 1), Grid->ClientWidth() - 1 - 11)
        << "the columns reach across the grid";
    Grid->Free();
  }
  EXPECT_EQ(Widths[1], Widths[0]);
}

// A resized grid spreads its new width over its proportional columns; with
// dgFixedProportionalResize the fixed data columns keep theirs and the others share the rest.
TEST_F(GridLayoutTest, AResizeLeavesFixedColumnsAloneWithFixedProportionalResize) {
  FillSales(2);
  for (const bool KeepFixed : {false, true}) {
    SCOPED_TRACE(KeepFixed ? "fixed columns kept" : "every column spread");
    auto* Grid = MakeGrid(300, 120);
    SetSelected(Grid, {"Name\t8\tWho", "Amount\t8\tSum", "Count\t8\tHow many"});
    Grid->SetUseTFields(false);
    Grid->SetFixedCols(1);
    TkvDBGridOptions Options = Grid->Options() + dgProportionalColResize;
    if (KeepFixed) Options.Include(dgFixedProportionalResize);
    Grid->SetOptions(Options);
    Pump();
    ASSERT_EQ(Grid->TCustomGrid::FixedCols(), 2);
    const int Fixed = Grid->ColWidths(1), Scrolling = Grid->ColWidths(2);
    Grid->SetBounds(10, 10, 500, 120);
    Pump();
    if (KeepFixed)
      EXPECT_EQ(Grid->ColWidths(1), Fixed);
    else
      EXPECT_GT(Grid->ColWidths(1), Fixed + 20);
    EXPECT_GT(Grid->ColWidths(2), Scrolling + 20);
    const RECT Last = Grid->CellRect(Grid->ColCount() - 1, 0);
    EXPECT_GE(Last.left + Grid->ColWidths(Grid->ColCount() - 1), Grid->ClientWidth() - 1 - 11)
        << "the columns reach across the grid";
    Grid->Free();
  }
}

// A grid set up for proportional columns before it has a window (as a form file sets it up) is
// made without the horizontal bar it would drop at its first layout: dropping it then would
// remake the window while the window is still being made, and the grid would not show at all.
TEST_F(GridLayoutTest, AGridSetUpForProportionalColumnsShowsWithoutAHorizontalBar) {
  FillSales(2);
  auto* Shown = new TForm(Form, 0);
  Shown->SetBorderStyle(bsNone);
  Shown->SetBounds(0, 0, 400, 200);
  auto* Grid = new TkvDBGrid(Shown);
  Grid->SetParent(Shown);
  Grid->SetBounds(10, 10, 300, 120);
  SetSelected(Grid, {"Name\t4\tWho", "Count\t8\tHow many"});
  Grid->SetUseTFields(false);
  Grid->SetOptions(Grid->Options() + dgProportionalColResize);
  Grid->SetDataSource(Source);
  ASSERT_FALSE(Grid->HandleAllocated());
  Shown->Show();
  Pump();
  ASSERT_TRUE(Grid->HandleAllocated());
  EXPECT_EQ(Grid->ScrollBars(), ssNone);
  EXPECT_FALSE(GetWindowLongA(Grid->Handle(), GWL_STYLE) & WS_HSCROLL);
  const RECT Last = Grid->CellRect(Grid->ColCount() - 1, 0);
  EXPECT_GE(Last.left + Grid->ColWidths(Grid->ColCount() - 1), Grid->ClientWidth() - 1 - 11)
      << "the columns reach across the grid";
}

TEST_F(GridLayoutTest, RowsAreTheRecordsThatFitAndTheLinkBuffersThem) {
  FillSales(40);
  auto* Grid = MakeGrid(300, 150);
  const int Visible = Grid->VisibleRowCount();
  ASSERT_GT(Visible, 2);
  ASSERT_LT(Visible, 40);
  EXPECT_EQ(Grid->DataLink()->BufferCount(), Visible);
  EXPECT_EQ(Grid->RowCount(), Visible + 1);
  FillSales(2);
  EXPECT_EQ(Grid->RowCount(), 3);
  FillSales(0);
  EXPECT_EQ(Grid->RowCount(), 2) << "an empty data set shows one empty data row";
  Paint();
}

// A row height percentage of 0 or less means 100: the rows take that height at once, as for any
// other value, and the base the expand button returns to stays the last positive value.
TEST_F(GridLayoutTest, RowHeightPercentOfZeroOrLessMeansAHundred) {
  FillSales(40);
  auto* Grid = MakeGrid(300, 150);
  const int Normal = Grid->DefaultRowHeight();
  const int Rows = Grid->VisibleRowCount();
  for (const int Reset : {0, -5}) {
    SCOPED_TRACE(Reset);
    Grid->SetRowHeightPercent(200);
    ASSERT_GT(Grid->DefaultRowHeight(), Normal);
    Grid->SetRowHeightPercent(Reset);
    EXPECT_EQ(Grid->RowHeightPercent(), 100);
    EXPECT_EQ(Grid->DefaultRowHeight(), Normal);
    EXPECT_EQ(Grid->VisibleRowCount(), Rows);
    EXPECT_EQ(Grid->DataLink()->BufferCount(), Rows) << "the link buffers the rows that fit";
    Grid->RestoreRowHeightPercent();
    EXPECT_EQ(Grid->RowHeightPercent(), 200) << "the base is the last positive value";
    Grid->SetRowHeightPercent(100);
  }
}

TEST_F(GridLayoutTest, AColumnListThatCannotBeUsedShowsTheFieldsAndIsKept) {
  FillSales(3);
  auto* Grid = MakeGrid();
  Grid->SetName("Sales");
  struct TCase {
    const char* Name;
    std::initializer_list<const char*> Lines;
  };
  const TCase Cases[] = {
      {"width not a number", {"Name\twide\tWho"}},
      {"missing field", {"Name\t5\tWho", "Removed\t5\tGone"}},
      {"not an entry", {"Name"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->SetUseTFields(true);
    Boxes.clear();
    SetSelected(Grid, Case.Lines);
    Grid->SetUseTFields(false);
    EXPECT_EQ(Grid->FieldCount(), 5) << "the data set's fields";
    EXPECT_EQ(Grid->Selected()->Count(), int(Case.Lines.size())) << "the list is not pruned";
    EXPECT_FALSE(Grid->SelectedProblem().empty());
    // Re-laid out on a resize and repainted: still said only once.
    Grid->SetWidth(Grid->Width() + 10);
    Paint();
    Pump();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("Sales"), std::string::npos) << Boxes[0].Text;
  }
  // A usable list rules again, and reopening against the data set keeps every entry.
  SetSelected(Grid, {"Amount\t5\tSum", "Name\t5\tWho"});
  EXPECT_EQ(ColumnFields(Grid), (std::vector<std::string>{"Amount", "Name"}));
  EXPECT_TRUE(Grid->SelectedProblem().empty());
}

// Entries the data set's own lists keep for a field it no longer has are dropped when the grid
// attaches it, with their LookupLinks lines, so that a stale entry brings up no warning; the lists
// of a data set the grid does not take its control information from are left alone.
TEST_F(GridLayoutTest, AttachingDropsTheDataSetsEntriesOfFieldsItLacks) {
  struct TCase {
    const char* Name;
    bool InDataSet;
    std::initializer_list<const char*> Selected;
  };
  const TCase Cases[] = {
      {"with a column list", true, {"Active\t5\tOn", "Name\t5\tWho"}},
      {"without a column list", true, {}},
      {"control information from the grid", false, {"Name\t5\tWho"}},
  };
  const std::vector<std::string> ControlType{"Gone;CheckBox;T;F", "Active;CheckBox;T;F"};
  const std::vector<std::string> LookupFields{"Name;db;a.db;X;I", "Gone;db;b.db;Y;I"};
  const std::vector<std::string> LookupLinks{"Active;ID", "Gone;ID"};
  auto Lines = [](const TStrings& List) {
    std::vector<std::string> Out;
    for (int Index = 0; Index < List.Count(); ++Index) Out.push_back(List[Index]);
    return Out;
  };
  auto Fill = [](TStrings& List, const std::vector<std::string>& Lines) {
    List.Clear();
    for (const auto& Line : Lines) List.Add(Line);
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* Lists = new TListsDataSet(Form);
    Lists->FieldDefs()->Add("Name", ftString, 12);
    Lists->FieldDefs()->Add("Active", ftBoolean);
    Fill(Lists->FControlType, ControlType);
    Fill(Lists->FLookupFields, LookupFields);
    Fill(Lists->FLookupLinks, LookupLinks);
    auto* ListsSource = new TDataSource(Form);
    ListsSource->SetDataSet(Lists);
    auto* Grid = MakeGrid();
    Grid->SetDataSource(ListsSource);
    Grid->SetControlInfoInDataset(Case.InDataSet);
    SetSelected(Grid, Case.Selected);
    Boxes.clear();
    Lists->Open();
    Lists->Append();
    Lists->FieldByName("Name")->SetAsString("One");
    Lists->Post();
    Pump();
    Paint();
    Pump();
    if (Case.InDataSet) {
      EXPECT_EQ(Lines(Lists->FControlType), (std::vector<std::string>{"Active;CheckBox;T;F"}));
      EXPECT_EQ(Lines(Lists->FLookupFields), (std::vector<std::string>{"Name;db;a.db;X;I"}));
      EXPECT_EQ(Lines(Lists->FLookupLinks), (std::vector<std::string>{"Active;ID"}));
    } else {
      EXPECT_EQ(Lines(Lists->FControlType), ControlType);
      EXPECT_EQ(Lines(Lists->FLookupFields), LookupFields);
      EXPECT_EQ(Lines(Lists->FLookupLinks), LookupLinks);
    }
    EXPECT_EQ(Grid->ControlTypeProblem(), "");
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes[0].Text);
    Grid->Free();
  }
}

// The indicator button sits in the corner of the indicator column: right to left that is the
// right edge, which moves when the grid is resized or its vertical scroll bar goes.
TEST_F(GridLayoutTest, RightToLeftTheIndicatorButtonFollowsTheRightEdge) {
  FillSales(30);
  auto* Grid = MakeGrid(400, 200);
  auto* Button = new TkvIButton(Form);
  Button->SetParent(Grid);
  Grid->SetIndicatorButton(Button);
  Button->SetBounds(0, 0, 13, 18);
  Grid->SetBiDiMode(bdRightToLeft);
  const auto ExpectInTheCorner = [&] {
    EXPECT_EQ(Button->Left(), Grid->ClientWidth() - Button->Width() + 1);
    EXPECT_EQ(Button->Top(), 0);
  };
  ExpectInTheCorner();
  for (const int Width : {300, 520}) {
    SCOPED_TRACE(Width);
    Grid->SetBounds(Grid->Left(), Grid->Top(), Width, 200);
    Pump();
    ExpectInTheCorner();
  }
  const int Before = Grid->ClientWidth();
  Grid->SetShowVertScrollBar(false);
  Pump();
  EXPECT_NE(Grid->ClientWidth(), Before) << "the scroll bar did not go";
  ExpectInTheCorner();
  // Back to left to right the button goes to the left corner again.
  Grid->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(Button->Left(), 0);
}

// Read right to left, the grid's vertical scroll bar stands on its left, where the lines end and
// the first column is farthest away; it changes sides with the reading order, also when that
// changes on a grid already shown, and a grid made right to left has it there from the start.
TEST_F(GridLayoutTest, RightToLeftTheVerticalScrollBarStandsOnTheLeft) {
  FillSales(30);
  const int Bar = GetSystemMetrics(SM_CXVSCROLL);
  // The widths of the frame left and right of the client area, and what the window has there.
  const auto Sides = [](TkvCustomDBGrid* Grid) {
    RECT Frame{};
    GetWindowRect(Grid->Handle(), &Frame);
    POINT Origin{0, 0};
    ClientToScreen(Grid->Handle(), &Origin);
    const int Left = Origin.x - Frame.left, Right = Frame.right - (Origin.x + Grid->ClientWidth());
    const LRESULT Hit =
        SendMessage(Grid->Handle(), WM_NCHITTEST, 0, MAKELPARAM(Frame.left + Left / 2, Origin.y + 40));
    return std::tuple{Left, Right, Hit};
  };
  auto* Grid = MakeGrid(400, 200);
  const int Width = Grid->ClientWidth();
  auto [Left, Right, Hit] = Sides(Grid);
  EXPECT_LT(Left, Bar);
  EXPECT_GE(Right, Bar);
  Grid->SetBiDiMode(bdRightToLeft);
  Paint();
  std::tie(Left, Right, Hit) = Sides(Grid);
  EXPECT_GE(Left, Bar);
  EXPECT_LT(Right, Bar);
  EXPECT_EQ(Hit, HTVSCROLL);
  EXPECT_EQ(Grid->ClientWidth(), Width) << "the bar moved, the cells keep their room";
  Grid->SetBiDiMode(bdLeftToRight);
  std::tie(Left, Right, Hit) = Sides(Grid);
  EXPECT_LT(Left, Bar);
  EXPECT_GE(Right, Bar);

  auto* Other = new TkvDBGrid(Form);
  Other->SetBiDiMode(bdRightToLeft);
  PlaceGrid(Other, 300, 150);
  std::tie(Left, Right, Hit) = Sides(Other);
  EXPECT_GE(Left, Bar);
  EXPECT_LT(Right, Bar);
}

// Right to left the first columns stand at the right: the horizontal bar starts there as well, and
// its arrows and thumb move the columns the way they point.
TEST_F(GridLayoutTest, RightToLeftTheHorizontalBarRunsFromTheRight) {
  FillSales(3);
  auto* Grid = MakeGrid(160, 150);
  Grid->SetBiDiMode(bdRightToLeft);
  Paint();
  const auto Position = [&] { return GetScrollPos(Grid->Handle(), SB_HORZ); };
  const auto Scroll = [&](int Code, int Thumb = 0) {
    SendMessage(Grid->Handle(), WM_HSCROLL, MAKEWPARAM(Code, Thumb), 0);
    Paint();
  };
  int Min = 0, Max = 0;
  GetScrollRange(Grid->Handle(), SB_HORZ, &Min, &Max);
  ASSERT_GT(Max, 1) << "the columns should not fit";
  const int First = Grid->LeftCol();
  EXPECT_EQ(Position(), Max) << "the thumb starts at the right";
  // The left arrow shows the next column and the thumb follows it.
  Scroll(SB_LINEUP);
  EXPECT_EQ(Grid->LeftCol(), First + 1);
  EXPECT_EQ(Position(), Max - 1);
  Scroll(SB_THUMBPOSITION, 0);
  EXPECT_EQ(Position(), 0) << "dropped at the left end";
  EXPECT_EQ(Grid->LeftCol(), First + Max);
  Scroll(SB_LINEDOWN);
  EXPECT_EQ(Grid->LeftCol(), First + Max - 1);
  // Back to left to right the thumb stands for the same columns from the left.
  Grid->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(Position(), Max - 1);
  Scroll(SB_LINEUP);
  EXPECT_EQ(Grid->LeftCol(), First + Max - 2);
}

}  // namespace
}  // namespace FormsTest
