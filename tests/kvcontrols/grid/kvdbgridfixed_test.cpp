// Fixed data columns that can be edited (dgFixedEditable) and sized (dgFixedResizable): the
// current cell enters them by keys and clicks and keeps its place while the rows are counted
// again; typing edits their field; their title borders size them.

#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class GridFixedTest : public TGridTest {
 protected:
  // Two fixed data columns (Name, Amount) on a grid narrow enough for the others to scroll.
  void MakeFixedGrid(TkvDBGridOptions Extra, int Width = 260) {
    FillSales(6);
    Grid = MakeGrid(Width, 160);
    Grid->SetOptions(Grid->Options() + Extra);
    Grid->SetFixedCols(2);
    Grid->SetFocus();
    Pump();
  }
  void Press(int Key, int Modifier = 0) {
    if (Modifier) InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    if (Modifier) InjectKey(Modifier, false);
    Pump();
  }
  RECT TitleCell(int DataCol) { return Grid->CellRect(DataCol + Grid->IndicatorOffset(), 0); }

  TkvDBGrid* Grid = nullptr;
};

TEST_F(GridFixedTest, KeysAndClicksEnterEditableFixedColumns) {
  MakeFixedGrid({dgFixedEditable});
  ASSERT_EQ(Grid->TCustomGrid::FixedCols(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 0) << "the grid starts in the first fixed data column";
  struct TStep {
    const char* Name;
    int Key;
    int Modifier;
    int Column;  // data column after the key
  };
  const TStep Steps[] = {
      {"Right: the second fixed column", VK_RIGHT, 0, 1},
      {"Right from the last fixed column: the first scrolling one", VK_RIGHT, 0, 2},
      {"Shift+Tab: back into the fixed columns", VK_TAB, VK_SHIFT, 1},
      {"Down: another record keeps the column", VK_DOWN, 0, 1},
      {"Left: the first fixed column", VK_LEFT, 0, 0},
      {"Home: the first column, which is fixed", VK_HOME, 0, 0},
      {"Tab: the second fixed column", VK_TAB, 0, 1},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Press(Step.Key, Step.Modifier);
    EXPECT_EQ(Grid->SelectedIndex(), Step.Column);
    EXPECT_EQ(Grid->SelectedField(), Grid->Fields(Step.Column));
  }
  // Counting the rows again (the records change) leaves the current cell in its fixed column.
  Grid->UpdateRowCount();
  Set->Last();
  Pump();
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  // A click on a fixed data cell moves there.
  const RECT Name = Grid->CellRect(Grid->IndicatorOffset(), 2);
  ClickAt(Grid, (Name.left + Name.right) / 2, (Name.top + Name.bottom) / 2);
  Pump();
  Advance(1000, 500);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(GridFixedTest, TypingInAFixedCellEditsItsField) {
  MakeFixedGrid({dgFixedEditable});
  Set->First();
  Pump();
  InjectText(U"Zed");
  Pump();
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  const RECT Cell = Grid->CellRect(Grid->IndicatorOffset(), 1);
  EXPECT_NEAR(Grid->InplaceEditor()->Left(), Cell.left, 2) << "the editor lies over the fixed cell";
  Press(VK_DOWN);
  Set->First();
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Zed");
  SaveWindowPng(Grid, "kvdbgrid_fixededitable");
}

// Right to left the fixed cell shows mirrored: its editor lies where the left-to-right one lies,
// mirrored, so the column line it keeps clear of stays visible on the side where it shows.
TEST_F(GridFixedTest, ARightToLeftFixedCellsEditorIsTheMirroredOne) {
  MakeFixedGrid({dgFixedEditable});
  const auto EditorPlace = [&] {
    Set->First();
    Pump();
    InjectText(U"Zed");
    Pump();
    EXPECT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
    const RECT Place = Grid->InplaceEditor() ? Grid->InplaceEditor()->BoundsRect() : RECT{};
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    return Place;
  };
  const RECT LeftToRight = EditorPlace();
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Pump();
  const RECT RightToLeft = EditorPlace();
  const int Width = Grid->ClientWidth();
  EXPECT_EQ(RightToLeft.left, Width - LeftToRight.right);
  EXPECT_EQ(RightToLeft.right, Width - LeftToRight.left);
  EXPECT_EQ(RightToLeft.top, LeftToRight.top);
  EXPECT_EQ(RightToLeft.bottom, LeftToRight.bottom);
}

TEST_F(GridFixedTest, WithoutTheOptionTheFixedColumnsAreNotEntered) {
  MakeFixedGrid({});
  EXPECT_EQ(Grid->SelectedIndex(), 2);
  Press(VK_LEFT);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
  Press(VK_HOME);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
}

TEST_F(GridFixedTest, FixedTitleBordersSizeTheirColumnWithTheOption) {
  struct TCase {
    const char* Name;
    bool Resizable;
    int DataCol;  // the column whose right border is dragged
    bool Sized;
  };
  const TCase Cases[] = {
      {"a fixed data column sizes with dgFixedResizable", true, 0, true},
      {"the last fixed data column too", true, 1, true},
      {"without the option a fixed column keeps its width", false, 0, false},
      {"a scrolling column sizes either way", false, 2, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Wide enough for every title border to show.
    MakeFixedGrid(Case.Resizable ? TkvDBGridOptions{dgFixedResizable} : TkvDBGridOptions{}, 520);
    const int ACol = Case.DataCol + Grid->IndicatorOffset();
    const int Before = Grid->ColWidths(ACol);
    const int IndicatorBefore = Grid->ColWidths(0);
    int Reported = -1;
    Grid->OnColWidthChanged = TkvColWidthChangedEvent([&](TObject*, int Column) { Reported = Column; });
    const RECT Title = TitleCell(Case.DataCol);
    const int Y = (Title.top + Title.bottom) / 2;
    PressAt(Grid, Title.right, Y);
    MoveTo(Grid, Title.right + 30, Y);
    ReleaseAt(Grid, Title.right + 30, Y);
    Pump();
    Advance(1000, 500);
    if (Case.Sized) {
      EXPECT_GT(Grid->ColWidths(ACol), Before + 20);
      EXPECT_EQ(Reported, ACol);
    } else {
      EXPECT_EQ(Grid->ColWidths(ACol), Before);
    }
    // The indicator column never sizes.
    EXPECT_EQ(Grid->ColWidths(0), IndicatorBefore);
    Grid->Free();
    Grid = nullptr;
  }
}

}  // namespace
}  // namespace FormsTest
