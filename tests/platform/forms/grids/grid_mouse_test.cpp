// The mouse on a grid, through injected input: clicks select cells, border drags in the fixed
// cells size rows and columns (RowHeightsChanged / ColWidthsChanged once, on release), the
// cursor shows where a drag may start, and a click or a double click is reported once.

#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "tests/platform/forms/grids/grid_support.h"

namespace FormsTest {
namespace {

class TGridMouseTest : public TGridTest {
 protected:
  void Press(int X, int Y) {
    const POINT P = Screen(X, Y);
    InjectMouseButton(VK_LBUTTON, true, P.x, P.y);
    Pump();
  }
  void MoveTo(int X, int Y) {
    const POINT P = Screen(X, Y);
    InjectMouseMove(P.x, P.y);
    Pump();
  }
  void Release(int X, int Y) {
    const POINT P = Screen(X, Y);
    InjectMouseButton(VK_LBUTTON, false, P.x, P.y);
    Pump();
  }
};

TEST_F(TGridMouseTest, ClickSelectsTheCellAndTakesTheFocus) {
  Press(140, 60);  // column 2, row 2
  Release(140, 60);
  EXPECT_TRUE(Grid->Focused());
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_EQ(Grid->Row(), 2);
  // Fixed cells are not selectable; a refused cell keeps the old one.
  Press(10, 60);
  Release(10, 60);
  EXPECT_EQ(Grid->Col(), 2);
  Grid->Refused.insert({1, 1});
  Press(70, 30);
  Release(70, 30);
  EXPECT_EQ(Grid->Col(), 2);
  EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(TGridMouseTest, DraggingSelectsARange) {
  Grid->SetOptions(Grid->Options() + goRangeSelect);
  Press(70, 30);
  MoveTo(140, 60);
  Release(140, 60);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 2}));
  EXPECT_EQ(Grid->FGridState, gsNormal);
}

TEST_F(TGridMouseTest, SelectingPastTheBottomScrollsOnATimer) {
  Grid->SetRowCount(10);
  Grid->SetOptions(Grid->Options() + goRangeSelect);
  Press(70, 30);
  MoveTo(70, 130);  // below the grid, with the mouse still captured
  Advance(130);     // two ticks
  EXPECT_EQ(Grid->TopRow(), 3);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 1, 5}));
  Release(70, 130);
  // Released: no more scrolling.
  Advance(300);
  EXPECT_EQ(Grid->TopRow(), 3);
  EXPECT_EQ(Grid->FGridState, gsNormal);
}

TEST_F(TGridMouseTest, RowBorderDragEndsInRowHeightsChanged) {
  Grid->SetOptions(Grid->Options() + goRowSizing);
  // Row 1 ends at 49 (fixed row 0..24, its line, row 1 from 25); its border is caught in the
  // fixed column only.
  EXPECT_TRUE(Grid->Sizing(10, 49));
  EXPECT_TRUE(Grid->Sizing(10, 46));
  EXPECT_FALSE(Grid->Sizing(10, 40));
  EXPECT_FALSE(Grid->Sizing(100, 49));
  Grid->RowHeightChanges = 0;
  Press(10, 49);
  EXPECT_EQ(Grid->FGridState, gsRowSizing);
  MoveTo(10, 55);
  MoveTo(10, 62);
  // Nothing changes while the mouse moves: only the sizing line follows it.
  EXPECT_EQ(Grid->RowHeights(1), 24);
  EXPECT_EQ(Grid->RowHeightChanges, 0);
  Release(10, 62);
  EXPECT_EQ(Grid->FGridState, gsNormal);
  EXPECT_EQ(Grid->RowHeights(1), 37);
  EXPECT_EQ(Grid->RowHeightChanges, 1);
  EXPECT_EQ(Grid->RowHeights(2), 24);
  // The current cell did not move.
  EXPECT_EQ(Grid->Row(), 1);
  // A drag that would leave a row 1 pixel high changes nothing.
  Press(10, 62);
  Release(10, 26);
  EXPECT_EQ(Grid->RowHeights(1), 37);
  EXPECT_EQ(Grid->RowHeightChanges, 1);
}

TEST_F(TGridMouseTest, ColumnBorderDragInTheFixedRow) {
  Grid->SetOptions(Grid->Options() + goColSizing);
  // Column 1 ends at 129; caught in the fixed row only.
  EXPECT_FALSE(Grid->Sizing(129, 40));
  Press(127, 10);
  EXPECT_EQ(Grid->FGridState, gsColSizing);
  MoveTo(100, 10);
  Release(100, 10);
  // The grab was 2 pixels left of the border, so the border follows 2 pixels right of the mouse.
  EXPECT_EQ(Grid->ColWidths(1), 37);
  EXPECT_EQ(Grid->ColWidthChanges, 1);
}

TEST_F(TGridMouseTest, DraggingAFixedCellMovesItsColumn) {
  Grid->SetOptions(Grid->Options() + goColMoving);
  Grid->SetColWidths(1, 40);
  // Column 1 now spans 65..104, column 2 from 106; drop on column 2's title.
  Press(80, 10);
  EXPECT_EQ(Grid->FGridState, gsColMoving);
  MoveTo(150, 10);
  Release(150, 10);
  EXPECT_EQ(Grid->ColumnMoves, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
  // The width travels with the column.
  EXPECT_EQ(Grid->ColWidths(2), 40);
  EXPECT_EQ(Grid->ColWidths(1), 64);
  // A press and release on one title moves nothing.
  Press(80, 10);
  Release(80, 10);
  EXPECT_EQ(Grid->ColumnMoves.size(), 1u);
}

// A column or row moved across the current one used to leave the cursor on the same index: on
// another column's cell, where the next key typed went.
TEST_F(TGridMouseTest, TheCurrentCellStaysWithItsColumnAndRowWhenOthersMove) {
  Grid->SetColCount(6);
  Grid->SetRowCount(6);
  struct TCase {
    int32_t Current, From, To, Expected;
  };
  const TCase Cases[] = {{2, 1, 3, 1}, {2, 3, 1, 3}, {2, 2, 4, 4}, {1, 2, 4, 1}, {4, 5, 1, 5}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Current) + " " + std::to_string(Case.From) + "->" +
                 std::to_string(Case.To));
    Grid->FocusCell(Case.Current, Case.Current, true);
    Grid->MoveColumn(Case.From, Case.To);
    EXPECT_EQ(Grid->Col(), Case.Expected);
    Grid->MoveRow(Case.From, Case.To);
    EXPECT_EQ(Grid->Row(), Case.Expected);
  }
}

TEST_F(TGridMouseTest, SizingCursorOverABorder) {
  Grid->SetOptions(Grid->Options() + goRowSizing);
  MoveTo(10, 49);
  EXPECT_EQ(GetCursor(), CursorHandle(crVSplit));
  MoveTo(10, 40);
  EXPECT_NE(GetCursor(), CursorHandle(crVSplit));
}

TEST_F(TGridMouseTest, ClickOnTheCurrentCellOfAnEditableGridEdits) {
  Grid->SetOptions(Grid->Options() + goEditing);
  Grid->Texts[{1, 1}] = "cell";
  Press(70, 30);
  Release(70, 30);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "cell");
  EXPECT_TRUE(Grid->InplaceEditor()->Focused());
}

// The grid reports a click from its own cell moves and a double click from the press; the
// generic control's click on release would report both a second time.
TEST_F(TGridMouseTest, EachClickAndDoubleClickIsReportedOnce) {
  int Clicks = 0, DoubleClicks = 0;
  Grid->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Grid->OnDblClick = TNotifyEvent([&](TObject*) { ++DoubleClicks; });
  struct TCase {
    const char* Name;
    bool Editing;
    int X, Y;
    bool Double;
    int Clicks, DoubleClicks;
  };
  const TCase Cases[] = {
      {"the current cell", false, 70, 30, false, 1, 0},
      {"another cell", false, 140, 60, false, 1, 0},
      {"a fixed cell", false, 10, 60, false, 0, 0},
      {"a double click", false, 140, 60, true, 1, 1},
      {"the current cell, editing", true, 70, 30, false, 1, 0},
      {"another cell, editing", true, 140, 60, false, 1, 0},
      {"a fixed cell, editing", true, 10, 60, false, 0, 0},
      {"a double click, editing", true, 140, 60, true, 1, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->HideEditor();
    Grid->SetOptions(Case.Editing ? Grid->Options() + goEditing : Grid->Options() - goEditing);
    Grid->FocusCell(1, 1, true);
    Grid->SetFocus();
    Pump();
    Clicks = DoubleClicks = 0;
    Press(Case.X, Case.Y);
    Release(Case.X, Case.Y);
    if (Case.Double) {
      Press(Case.X, Case.Y);
      Release(Case.X, Case.Y);
    }
    EXPECT_EQ(Clicks, Case.Clicks);
    EXPECT_EQ(DoubleClicks, Case.DoubleClicks);
    // Far enough apart that the next case's first click is no double click.
    Advance(1000, 500);
  }
}

}  // namespace
}  // namespace FormsTest
