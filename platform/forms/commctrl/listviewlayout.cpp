// The list-view window's geometry: the grid of each view, item and sub-item rectangles, the hit
// test, the neighbours the keys move to, and scrolling. The numbers are the ones
// listviewwindow.h gives; painting and input ask here, so the three agree.
//
// Positions are first worked out in the content's own space (the item area's top-left corner
// is 0, 0, nothing scrolled) and then moved by the item area's origin less the scroll offsets.

#include <algorithm>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/commctrl/listviewstate.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/user/user.h"

namespace listview {

namespace {

SIZE ListSize(HIMAGELIST List) {
  int Width = 0, Height = 0;
  // A null list, or one whose size cannot be read, answers 0 by 0, so an absent image list takes
  // no space.
  if (List && ImageList_GetIconSize(List, &Width, &Height)) return SIZE{Width, Height};
  return SIZE{0, 0};
}

int ImageSpace(TListViewState& State) {
  const int Width = SmallImageWidth(State);
  // A 2-pixel gap follows the small image. Without small images there is no gap either.
  return Width > 0 ? Width + 2 : 0;
}

int TotalColumnWidth(const TListViewState& State) {
  int Total = 0;
  for (const TListViewColumn& Column : State.Columns) Total += Column.Width;
  return Total;
}

int CeilDivide(int Value, int By) {
  // Rounds up; for example, 7 and 3 give 3. A divisor of 0 or less answers 0.
  return By <= 0 ? 0 : (Value + By - 1) / By;
}

// The item's position in content space (its cell or row's top-left corner).
POINT ContentPosition(TListViewState& State, const TListViewLayout& Grid, int Index) {
  // Report rows are stacked. The list view fills columns of PerLine items top to bottom. Icon
  // views fill rows left to right. In the list view with PerLine 4, item 9 is in column 2, row 1.
  switch (ViewOf(State)) {
    case LVS_REPORT:
      return POINT{0, Index * Grid.RowHeight};
    case LVS_LIST:
      return POINT{(Index / Grid.PerLine) * Grid.CellWidth, (Index % Grid.PerLine) * Grid.RowHeight};
    default:
      return POINT{(Index % Grid.PerLine) * Grid.CellWidth, (Index / Grid.PerLine) * Grid.CellHeight};
  }
}

POINT ClientPosition(TListViewState& State, const TListViewLayout& Grid, int Index) {
  const POINT Content = ContentPosition(State, Grid, Index);
  const RECT Area = ItemArea(State);
  // The content position is moved by the item area's origin, less the scroll offsets.
  return POINT{Area.left + Content.x - State.ScrollX, Area.top + Content.y - State.ScrollY};
}

// The icon view's label under the image: centred, at most the cell's width - 4, two lines unless
// the item is focused in a focused window (then the whole text).
RECT IconLabelRect(TListViewState& State, const TListViewLayout& Grid, int Index, POINT Cell) {
  const SIZE Normal = ListSize(State.Normal);
  const int MaxWidth = std::max(8, Grid.CellWidth - 4);
  const std::string Text = TextOf(State, Index);
  RECT Measure{0, 0, MaxWidth, 0};
  const UINT Wrap = (StyleOf(State) & LVS_NOLABELWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
  // DT_CALCRECT measures the wrapped text within MaxWidth without drawing it.
  DrawTextA(MeasureDC(State), Text.c_str(), int(Text.size()), &Measure,
            DT_CALCRECT | DT_CENTER | DT_NOPREFIX | Wrap);
  const int Width = std::min<int>(MaxWidth, Measure.right - Measure.left) + 4;
  int Height = std::max<int>(TextHeight(State), Measure.bottom - Measure.top);
  const bool Whole = State.Focus && Index == State.Focused;
  // An unfocused label is cut to two lines. With a text height of 13, the label is at most 26
  // pixels tall.
  if (!Whole) Height = std::min(Height, 2 * TextHeight(State));
  // The label starts 4 pixels below the image, which itself sits 2 pixels below the cell's top.
  const int Top = Cell.y + 2 + Normal.cy + 4;
  const int Left = Cell.x + (Grid.CellWidth - Width) / 2;
  return RECT{Left, Top, Left + Width, Top + Height + 2};
}

void ClampScroll(TListViewState& State) {
  // Each view limits the scroll offsets to its content and snaps them to its units.
  const TListViewLayout Grid = Layout(State);
  const RECT Area = ItemArea(State);
  const SIZE Content = ContentSize(State);
  const int Width = Area.right - Area.left, Height = std::max<int>(0, Area.bottom - Area.top);
  const int Count = int(State.Items.size());
  int MaxX = std::max(0, int(Content.cx) - Width);
  int MaxY = std::max(0, int(Content.cy) - Height);
  switch (ViewOf(State)) {
    case LVS_REPORT: {
      const int Full = std::max(1, Height / Grid.RowHeight);
      // The last row may come up to the item area's bottom and no further. With 20 rows of 20
      // pixels and a height of 170, 8 rows fit, so MaxY is 240; a ScrollY of 55 snaps down to 40.
      MaxY = std::max(0, Count - Full) * Grid.RowHeight;
      State.ScrollY = std::clamp(State.ScrollY, 0, MaxY) / Grid.RowHeight * Grid.RowHeight;
      State.ScrollX = std::clamp(State.ScrollX, 0, MaxX);
      return;
    }
    case LVS_LIST: {
      const int Columns = CeilDivide(Count, Grid.PerLine);
      const int Full = std::max(1, Width / std::max(1, Grid.CellWidth));
      MaxX = std::max(0, Columns - Full) * Grid.CellWidth;
      // The list view scrolls only horizontally, in whole columns. ScrollY is always 0.
      State.ScrollX =
          Grid.CellWidth > 0 ? std::clamp(State.ScrollX, 0, MaxX) / Grid.CellWidth * Grid.CellWidth : 0;
      State.ScrollY = 0;
      return;
    }
    default:
      // Icon views scroll by pixels, within the content size.
      State.ScrollX = std::clamp(State.ScrollX, 0, MaxX);
      State.ScrollY = std::clamp(State.ScrollY, 0, MaxY);
      return;
  }
}

}  // namespace

HDC MeasureDC(TListViewState& State) {
  // A memory DC is created once, with the list's font or the default GUI font. It is reused until
  // ForgetMeasurements deletes it.
  if (!State.MeasureDC) {
    State.MeasureDC = CreateCompatibleDC(nullptr);
    SelectObject(State.MeasureDC, State.Font ? State.Font : GetStockObject(DEFAULT_GUI_FONT));
  }
  return State.MeasureDC;
}

void ForgetMeasurements(TListViewState& State) {
  // Deleting the DC makes the next MeasureDC select the current font. The cached text height and
  // item widths are reset too.
  if (State.MeasureDC) {
    DeleteDC(State.MeasureDC);
    State.MeasureDC = nullptr;
  }
  State.TextHeight = -1;
  for (TListViewItem& Item : State.Items) Item.TextWidth = -1;
}

int TextHeight(TListViewState& State) {
  if (State.TextHeight < 0) {
    TEXTMETRICA Metric{};
    GetTextMetricsA(MeasureDC(State), &Metric);
    // Never less than 1, so the row height stays at least 4 and the divisions by it elsewhere
    // never divide by zero.
    State.TextHeight = std::max<int>(Metric.tmHeight, 1);
  }
  return State.TextHeight;
}

int RowHeight(TListViewState& State) {
  // The tallest of text plus 3, small image plus 2 and state image plus 2. A text height of 13
  // with 16-pixel small images gives 18.
  return std::max(
      {TextHeight(State) + 3, int(ListSize(State.Small).cy) + 2, int(ListSize(State.StateList).cy) + 2});
}

int SmallImageWidth(TListViewState& State) {
  return int(ListSize(State.Small).cx);
}

int StateImageWidth(TListViewState& State, int Index) {
  if (!State.StateList || !ValidIndex(State, Index)) return 0;
  // The state image takes space only for an item with a non-zero state image index.
  return STATEIMAGEMASKTOINDEX(State.Items[size_t(Index)].State) > 0 ? int(ListSize(State.StateList).cx) : 0;
}

int LabelWidth(TListViewState& State, int Index) {
  TListViewItem& Item = State.Items[size_t(Index)];
  // The width is measured once and cached in TextWidth, with 4 pixels of padding.
  if (Item.TextWidth < 0) {
    const std::string Text = TextOf(State, Index);
    SIZE Size{};
    GetTextExtentPoint32A(MeasureDC(State), Text.c_str(), int(Text.size()), &Size);
    // TextOf runs before the width is stored, so the index is checked again before the cache is
    // written.
    if (ValidIndex(State, Index)) State.Items[size_t(Index)].TextWidth = Size.cx + 4;
    return Size.cx + 4;
  }
  return Item.TextWidth;
}

int WidestItem(TListViewState& State) {
  // The widest item is cached until it is reset to -1, for example by WidthsChanged.
  if (State.WidestItem < 0) {
    int Widest = 0;
    for (int Index = 0; Index < int(State.Items.size()); ++Index)
      Widest = std::max(Widest, StateImageWidth(State, Index) + ImageSpace(State) + LabelWidth(State, Index));
    State.WidestItem = Widest;
  }
  return State.WidestItem;
}

SIZE IconSpacing(TListViewState& State) {
  const SIZE Normal = ListSize(State.Normal);
  // Unset spacings default to max(image width, 32) + 43 across and max(image height, 32) + two
  // text lines + 10 down. With 32-pixel icons and a text height of 13, that is 75 by 68.
  const int X = State.IconSpacingX > 0 ? State.IconSpacingX : std::max<int>(Normal.cx, 32) + 43;
  const int Y =
      State.IconSpacingY > 0 ? State.IconSpacingY : std::max<int>(Normal.cy, 32) + 2 * TextHeight(State) + 10;
  return SIZE{X, Y};
}

int SmallCellWidth(TListViewState& State) {
  return std::max(16, WidestItem(State) + 8);
}

TListViewLayout Layout(TListViewState& State) {
  // PerLine is the number of items per column in the list view and per row in the icon views,
  // never less than 1.
  TListViewLayout Grid;
  Grid.RowHeight = RowHeight(State);
  const RECT Client = ClientRectOf(State);
  switch (ViewOf(State)) {
    case LVS_REPORT:
      Grid.HeaderHeight = (StyleOf(State) & LVS_NOCOLUMNHEADER) ? 0 : TextHeight(State) + 8;
      Grid.CellWidth = TotalColumnWidth(State);
      Grid.CellHeight = Grid.RowHeight;
      break;
    case LVS_LIST:
      Grid.CellWidth =
          State.ListColumnWidth > 0 ? State.ListColumnWidth : std::max(16, WidestItem(State) + 4);
      Grid.CellHeight = Grid.RowHeight;
      // A client height of 100 with 18-pixel rows gives 5 items per column.
      Grid.PerLine = std::max(1, int(Client.bottom) / Grid.RowHeight);
      break;
    case LVS_SMALLICON:
      Grid.CellWidth = SmallCellWidth(State);
      Grid.CellHeight = Grid.RowHeight;
      Grid.PerLine = std::max(1, int(Client.right) / Grid.CellWidth);
      break;
    default: {
      const SIZE Spacing = IconSpacing(State);
      Grid.CellWidth = Spacing.cx;
      Grid.CellHeight = Spacing.cy;
      Grid.PerLine = std::max(1, int(Client.right) / Grid.CellWidth);
      break;
    }
  }
  return Grid;
}

RECT ClientRectOf(const TListViewState& State) {
  RECT Client{};
  GetClientRect(State.Window, &Client);
  return Client;
}

RECT ItemArea(TListViewState& State) {
  RECT Area = ClientRectOf(State);
  if (ViewOf(State) == LVS_REPORT && !(StyleOf(State) & LVS_NOCOLUMNHEADER))
    Area.top = std::min<LONG>(Area.bottom, TextHeight(State) + 8);
  return Area;
}

int ColumnLeft(TListViewState& State, int Column) {
  // Answers the client x of the column's left edge. A column past the last one answers the right
  // edge of all columns.
  int Left = -State.ScrollX;
  for (int Index = 0; Index < Column && Index < int(State.Columns.size()); ++Index)
    Left += State.Columns[size_t(Index)].Width;
  return Left;
}

RECT ItemRect(TListViewState& State, int Index, int Part) {
  // Pending scroll bar changes are settled first, since they can change the client size and the
  // scroll offsets.
  SyncScrollBars(State);
  const TListViewLayout Grid = Layout(State);
  const POINT At = ClientPosition(State, Grid, Index);
  const int StateWidth = StateImageWidth(State, Index);
  const DWORD View = ViewOf(State);
  if (View == LVS_ICON) {
    const SIZE Normal = ListSize(State.Normal);
    // In the icon view, the image is centred in its cell, the state image sits to its left and the
    // label sits below.
    const int IconLeft = At.x + (Grid.CellWidth - Normal.cx) / 2;
    const RECT Icon{IconLeft - StateWidth, At.y + 2, IconLeft + Normal.cx, At.y + 2 + Normal.cy};
    const RECT Label = IconLabelRect(State, Grid, Index, At);
    RECT Union{};
    UnionRect(&Union, &Icon, &Label);
    switch (Part) {
      case LVIR_ICON:
        return RECT{IconLeft, Icon.top, Icon.right, Icon.bottom};
      case LVIR_LABEL:
        return Label;
      case LVIR_SELECTBOUNDS:
        return Union;
      default:
        // The whole cell, made taller when a label reaches lower than the cell.
        return RECT{At.x, At.y, At.x + Grid.CellWidth, std::max<LONG>(At.y + Grid.CellHeight, Label.bottom)};
    }
  }
  // In the report view, the indent is counted in small image widths.
  const int Indent = View == LVS_REPORT ? State.Items[size_t(Index)].Indent * SmallImageWidth(State) : 0;
  const int IconLeft = At.x + Indent + StateWidth;
  const int LabelLeft = IconLeft + ImageSpace(State);
  int LabelRight = LabelLeft + LabelWidth(State, Index);
  int Right = At.x + Grid.CellWidth;
  if (View == LVS_REPORT) {
    Right = At.x + TotalColumnWidth(State);
    const int FirstColumnRight = State.Columns.empty() ? Right : At.x + State.Columns[0].Width;
    // In the report view, the label runs to the first column's right edge.
    LabelRight = FirstColumnRight;
  } else {
    LabelRight = std::min(LabelRight, Right);
  }
  const int Bottom = At.y + Grid.RowHeight;
  switch (Part) {
    case LVIR_ICON:
      return RECT{IconLeft, At.y, IconLeft + SmallImageWidth(State), Bottom};
    case LVIR_LABEL:
      // The max keeps the label's right edge from falling left of its left edge.
      return RECT{LabelLeft, At.y, std::max(LabelLeft, LabelRight), Bottom};
    case LVIR_SELECTBOUNDS:
      if (View == LVS_REPORT && (State.ExtendedStyle & LVS_EX_FULLROWSELECT))
        return RECT{At.x, At.y, Right, Bottom};
      return RECT{IconLeft, At.y, std::max(LabelLeft, LabelRight), Bottom};
    default:
      if (View == LVS_REPORT) return RECT{At.x, At.y, Right, Bottom};
      return RECT{At.x, At.y, std::max(LabelLeft, LabelRight), Bottom};
  }
}

RECT StateRect(TListViewState& State, int Index) {
  const int Width = StateImageWidth(State, Index);
  // An item without a state image has an empty state rectangle, which no point hits.
  if (Width == 0) return RECT{};
  const RECT Icon = ItemRect(State, Index, LVIR_ICON);
  const SIZE StateSize = ListSize(State.StateList);
  // In the icon view, the state image lines up with the bottom of the icon.
  if (ViewOf(State) == LVS_ICON)
    return RECT{Icon.left - Width, Icon.bottom - StateSize.cy, Icon.left, Icon.bottom};
  return RECT{Icon.left - Width, Icon.top, Icon.left, Icon.bottom};
}

RECT SubItemRect(TListViewState& State, int Index, int SubItem) {
  // Answers the row's vertical extent and the column's horizontal extent. A column past the last
  // one is 0 wide.
  const RECT Row = ItemRect(State, Index, LVIR_BOUNDS);
  const int Left = ColumnLeft(State, SubItem);
  const int Width = SubItem < int(State.Columns.size()) ? State.Columns[size_t(SubItem)].Width : 0;
  return RECT{Left, Row.top, Left + Width, Row.bottom};
}

UINT HitTest(TListViewState& State, POINT Point, int& Index, int* SubItem) {
  // Points outside the client area answer the LVHT_ABOVE, LVHT_BELOW, LVHT_TOLEFT and LVHT_TORIGHT
  // flags, two of them at a corner. Index stays -1.
  Index = -1;
  if (SubItem) *SubItem = 0;
  SyncScrollBars(State);
  const RECT Client = ClientRectOf(State);
  UINT Outside = 0;
  if (Point.y < 0)
    Outside |= LVHT_ABOVE;
  else if (Point.y >= Client.bottom)
    Outside |= LVHT_BELOW;
  if (Point.x < 0)
    Outside |= LVHT_TOLEFT;
  else if (Point.x >= Client.right)
    Outside |= LVHT_TORIGHT;
  if (Outside) return Outside;
  const RECT Area = ItemArea(State);
  if (Point.y < Area.top) return LVHT_NOWHERE;
  const TListViewLayout Grid = Layout(State);
  // The point is moved into content space.
  const int X = Point.x - Area.left + State.ScrollX, Y = Point.y - Area.top + State.ScrollY;
  int Candidate = -1;
  switch (ViewOf(State)) {
    case LVS_REPORT:
      Candidate = Y / Grid.RowHeight;
      break;
    case LVS_LIST:
      // In the list view, a row beyond PerLine misses. With PerLine 5, 100-pixel cells and
      // 18-pixel rows, content point (250, 40) is column 2, row 2, so item 12.
      if (Grid.CellWidth > 0 && Y / Grid.RowHeight < Grid.PerLine)
        Candidate = X / Grid.CellWidth * Grid.PerLine + Y / Grid.RowHeight;
      break;
    default:
      // In the icon views, a point beyond the last cell of the row misses.
      if (X / Grid.CellWidth < Grid.PerLine)
        Candidate = Y / Grid.CellHeight * Grid.PerLine + X / Grid.CellWidth;
      break;
  }
  // A focused icon's whole label reaches into the cells below it.
  if (ViewOf(State) == LVS_ICON && ValidIndex(State, State.Focused) && State.Focus) {
    const RECT Label = ItemRect(State, State.Focused, LVIR_LABEL);
    if (PtInRect(&Label, Point)) Candidate = State.Focused;
  }
  if (!ValidIndex(State, Candidate)) return LVHT_NOWHERE;
  // SubItem becomes the column under x, and stays 0 when no column contains x.
  if (SubItem && ViewOf(State) == LVS_REPORT)
    for (int Column = 0; Column < int(State.Columns.size()); ++Column) {
      const int Left = ColumnLeft(State, Column);
      if (Point.x >= Left && Point.x < Left + State.Columns[size_t(Column)].Width) *SubItem = Column;
    }
  const RECT StateBox = StateRect(State, Candidate);
  const RECT Icon = ItemRect(State, Candidate, LVIR_ICON);
  RECT Label = ItemRect(State, Candidate, LVIR_LABEL);
  if (ViewOf(State) == LVS_REPORT) {
    // The label counts as far as its text goes (the whole row with full-row selection).
    if (State.ExtendedStyle & LVS_EX_FULLROWSELECT)
      Label.right = ItemRect(State, Candidate, LVIR_BOUNDS).right;
    else
      Label.right = std::min<LONG>(Label.right, Label.left + LabelWidth(State, Candidate));
  }
  UINT Result = 0;
  // The state image is tested first, then the image, then the label, and the first match wins.
  if (PtInRect(&StateBox, Point))
    Result = LVHT_ONITEMSTATEICON;
  else if (PtInRect(&Icon, Point))
    Result = LVHT_ONITEMICON;
  else if (PtInRect(&Label, Point))
    Result = LVHT_ONITEMLABEL;
  else if (ViewOf(State) == LVS_REPORT && (State.ExtendedStyle & LVS_EX_FULLROWSELECT)) {
    const RECT Row = ItemRect(State, Candidate, LVIR_BOUNDS);
    if (PtInRect(&Row, Point)) Result = LVHT_ONITEMLABEL;
  }
  if (!Result) return LVHT_NOWHERE;
  Index = Candidate;
  return Result;
}

int HeaderHitTest(TListViewState& State, POINT Point, bool& OnEdge) {
  OnEdge = false;
  const RECT Area = ItemArea(State);
  // Only the report view has a header row.
  if (ViewOf(State) != LVS_REPORT || Point.y < 0 || Point.y >= Area.top) return -1;
  // An edge wins over the title it borders, so that a narrow column can still be sized.
  for (int Column = 0; Column < int(State.Columns.size()); ++Column) {
    const int Right = ColumnLeft(State, Column) + State.Columns[size_t(Column)].Width;
    // An edge spans 3 pixels on each side of the column's right edge: for an edge at 120, x from
    // 117 to 123.
    if (Point.x >= Right - 3 && Point.x <= Right + 3) {
      OnEdge = true;
      return Column;
    }
  }
  for (int Column = 0; Column < int(State.Columns.size()); ++Column) {
    const int Left = ColumnLeft(State, Column);
    if (Point.x >= Left && Point.x < Left + State.Columns[size_t(Column)].Width) return Column;
  }
  return -1;
}

void VisibleRange(TListViewState& State, int& First, int& Last) {
  // Answers the range of items that may be seen. On an empty list Last ends up -1, below First.
  SyncScrollBars(State);
  const TListViewLayout Grid = Layout(State);
  const RECT Area = ItemArea(State);
  const int Width = Area.right - Area.left, Height = std::max<int>(0, Area.bottom - Area.top);
  const int Count = int(State.Items.size());
  switch (ViewOf(State)) {
    case LVS_REPORT:
      First = State.ScrollY / Grid.RowHeight;
      // With a ScrollY of 40, 20-pixel rows and a height of 170, the range is 2 to 10; the last
      // row counts even when only part of it shows.
      Last = First + CeilDivide(Height, Grid.RowHeight) - 1;
      break;
    case LVS_LIST: {
      const int FirstColumn = State.ScrollX / std::max(1, Grid.CellWidth);
      const int LastColumn = (State.ScrollX + std::max(1, Width) - 1) / std::max(1, Grid.CellWidth);
      First = FirstColumn * Grid.PerLine;
      Last = (LastColumn + 1) * Grid.PerLine - 1;
      break;
    }
    default: {
      // One row more above: a focused icon's label may reach down into view.
      const int FirstRow = std::max(0, State.ScrollY / Grid.CellHeight - 1);
      const int LastRow = (State.ScrollY + std::max(1, Height) - 1) / Grid.CellHeight;
      First = FirstRow * Grid.PerLine;
      Last = (LastRow + 1) * Grid.PerLine - 1;
      break;
    }
  }
  First = std::max(0, First);
  Last = std::min(Last, Count - 1);
}

int CountPerPage(TListViewState& State) {
  SyncScrollBars(State);
  const TListViewLayout Grid = Layout(State);
  const RECT Area = ItemArea(State);
  const int Width = Area.right - Area.left, Height = std::max<int>(0, Area.bottom - Area.top);
  switch (ViewOf(State)) {
    case LVS_REPORT:
      // Only whole rows count. Icon views answer every item.
      return Height / Grid.RowHeight;
    case LVS_LIST:
      return std::max(1, Width / std::max(1, Grid.CellWidth)) * Grid.PerLine;
    default:
      return int(State.Items.size());
  }
}

int TopIndex(TListViewState& State) {
  SyncScrollBars(State);
  const TListViewLayout Grid = Layout(State);
  if (State.Items.empty()) return 0;
  switch (ViewOf(State)) {
    case LVS_REPORT:
      // Answers the first row or column in view, and never past the last item.
      return std::min(int(State.Items.size()) - 1, State.ScrollY / Grid.RowHeight);
    case LVS_LIST:
      return std::min(int(State.Items.size()) - 1,
                      State.ScrollX / std::max(1, Grid.CellWidth) * Grid.PerLine);
    default:
      return 0;
  }
}

void EnsureVisible(TListViewState& State, int Index, bool PartialOk) {
  if (!ValidIndex(State, Index)) return;
  SyncScrollBars(State);
  const RECT Area = ItemArea(State);
  const RECT Bounds = ItemRect(State, Index, ViewOf(State) == LVS_REPORT ? LVIR_BOUNDS : LVIR_SELECTBOUNDS);
  int X = State.ScrollX, Y = State.ScrollY;
  // If the item starts before the area, the offset moves back by the difference. If it ends past
  // the area, the offset moves forward by the overhang, but no further than the item's start lies
  // inside the area, so a too-large item shows its start. With an area from 0 to 100 and an item
  // from 90 to 130, the offset moves forward by 30.
  auto Fit = [&](int& Offset, int Low, int High, int AreaLow, int AreaHigh) {
    const bool Partly = High > AreaLow && Low < AreaHigh;
    if (PartialOk && Partly) return;
    if (Low < AreaLow)
      Offset -= AreaLow - Low;
    else if (High > AreaHigh)
      Offset += std::min(High - AreaHigh, Low - AreaLow);
  };
  Fit(Y, Bounds.top, Bounds.bottom, Area.top, Area.bottom);
  if (ViewOf(State) != LVS_REPORT) Fit(X, Bounds.left, Bounds.right, Area.left, Area.right);
  if (ViewOf(State) == LVS_REPORT) {
    // Rows snap to whole rows: scrolling down rounds up so the row is whole.
    const int Row = RowHeight(State);
    // A ScrollY of 45 with 20-pixel rows becomes 60.
    if (Y > State.ScrollY) Y = CeilDivide(Y, Row) * Row;
  } else if (ViewOf(State) == LVS_LIST && X > State.ScrollX) {
    const int Cell = std::max(1, Layout(State).CellWidth);
    X = CeilDivide(X, Cell) * Cell;
  }
  ScrollTo(State, X, Y);
}

void ScrollTo(TListViewState& State, int X, int Y) {
  SyncScrollBars(State);
  const int BeforeX = State.ScrollX, BeforeY = State.ScrollY;
  State.ScrollX = X;
  State.ScrollY = Y;
  // The offsets are clamped and snapped first. An unchanged position redraws nothing.
  ClampScroll(State);
  if (State.ScrollX == BeforeX && State.ScrollY == BeforeY) return;
  State.ScrollBarsDirty = true;
  SyncScrollBars(State);
  InvalidateAll(State);
}

void ScrollBy(TListViewState& State, int DX, int DY) {
  ScrollTo(State, State.ScrollX + DX, State.ScrollY + DY);
}

SIZE ContentSize(TListViewState& State) {
  const TListViewLayout Grid = Layout(State);
  const int Count = int(State.Items.size());
  switch (ViewOf(State)) {
    case LVS_REPORT:
      return SIZE{Grid.CellWidth, Count * Grid.RowHeight};
    case LVS_LIST:
      return SIZE{CeilDivide(Count, Grid.PerLine) * Grid.CellWidth,
                  std::min(Count, Grid.PerLine) * Grid.RowHeight};
    default: {
      const int Rows = CeilDivide(Count, Grid.PerLine);
      return SIZE{std::min(Count, Grid.PerLine) * Grid.CellWidth, Rows * Grid.CellHeight};
    }
  }
}

void UpdateScrollBars(TListViewState& State) {
  // This only marks the bars for an update. SyncScrollBars does the work on the next geometry
  // query.
  State.ScrollBarsDirty = true;
}

void SyncScrollBars(TListViewState& State) {
  // UpdatingScrollBars keeps a nested call from starting another update while the bars are being
  // set.
  if (!State.ScrollBarsDirty || State.UpdatingScrollBars) return;
  State.UpdatingScrollBars = true;
  State.ScrollBarsDirty = false;
  const bool NoScroll = (StyleOf(State) & LVS_NOSCROLL) != 0;
  const DWORD View = ViewOf(State);
  // Showing one bar narrows the client area, which may call for the other: twice settles it.
  for (int Pass = 0; Pass < 2; ++Pass) {
    ClampScroll(State);
    const TListViewLayout Grid = Layout(State);
    const RECT Area = ItemArea(State);
    const int Width = Area.right - Area.left, Height = std::max<int>(0, Area.bottom - Area.top);
    const SIZE Content = ContentSize(State);
    const int Count = int(State.Items.size());
    // A bar left at all zeros gets no range: the list view has no vertical one, icon views have no
    // horizontal one, and LVS_NOSCROLL leaves both empty.
    SCROLLINFO Vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    SCROLLINFO Horizontal = Vertical;
    if (!NoScroll) {
      if (View == LVS_REPORT) {
        Vertical.nMax = std::max(0, Count - 1);
        // The report view's vertical bar counts rows. With 20 items, 20-pixel rows and a height of
        // 170, that is range 0 to 19 and page 8.
        Vertical.nPage = UINT(std::max(1, Height / Grid.RowHeight));
        Vertical.nPos = State.ScrollY / Grid.RowHeight;
      } else if (View != LVS_LIST) {
        Vertical.nMax = std::max(0, int(Content.cy) - 1);
        Vertical.nPage = UINT(std::max(1, Height));
        Vertical.nPos = State.ScrollY;
      }
      if (View == LVS_LIST) {
        const int Columns = CeilDivide(Count, Grid.PerLine);
        Horizontal.nMax = std::max(0, Columns - 1);
        Horizontal.nPage = UINT(std::max(1, Width / std::max(1, Grid.CellWidth)));
        Horizontal.nPos = State.ScrollX / std::max(1, Grid.CellWidth);
      } else if (View == LVS_REPORT) {
        Horizontal.nMax = std::max(0, int(Content.cx) - 1);
        Horizontal.nPage = UINT(std::max(1, Width));
        Horizontal.nPos = State.ScrollX;
      }
    }
    SetScrollInfo(State.Window, SB_VERT, &Vertical, TRUE);
    SetScrollInfo(State.Window, SB_HORZ, &Horizontal, TRUE);
  }
  ClampScroll(State);
  State.UpdatingScrollBars = false;
}

void Scroll(TListViewState& State, int Bar, WORD Code, int Track) {
  SyncScrollBars(State);
  const TListViewLayout Grid = Layout(State);
  const RECT Area = ItemArea(State);
  const DWORD View = ViewOf(State);
  const bool Vertical = Bar == SB_VERT;
  // The bar's unit in pixels: rows in the report view, columns in the list view.
  int Unit = 1;
  if (Vertical && View == LVS_REPORT) Unit = Grid.RowHeight;
  if (!Vertical && View == LVS_LIST) Unit = std::max(1, Grid.CellWidth);
  const int Extent = Vertical ? Area.bottom - Area.top : Area.right - Area.left;
  // A line is one unit. Without a row or column unit, it is a third of an icon cell or one row
  // vertically, and 8 pixels horizontally.
  const int Line = Unit > 1   ? Unit
                   : Vertical ? (View == LVS_ICON ? std::max(1, Grid.CellHeight / 3) : Grid.RowHeight)
                              : 8;
  // A report page is one row short of what fits: 170 pixels of 20-pixel rows gives 7 rows, 140
  // pixels.
  const int Page =
      std::max(Unit, Unit > 1 ? (std::max(1, Extent / Unit) - (Vertical ? 1 : 0)) * Unit : Extent);
  const int Current = Vertical ? State.ScrollY : State.ScrollX;
  int Target = Current;
  switch (Code) {
    case SB_LINEUP:
      Target = Current - Line;
      break;
    case SB_LINEDOWN:
      Target = Current + Line;
      break;
    case SB_PAGEUP:
      Target = Current - Page;
      break;
    case SB_PAGEDOWN:
      Target = Current + Page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Thumb positions are in bar units and are turned into pixels here.
      Target = Track * Unit;
      break;
    case SB_TOP:
      Target = 0;
      break;
    case SB_BOTTOM:
      // A very large target that ScrollTo clamps to the end.
      Target = 1 << 29;
      break;
    default:
      return;
  }
  if (Vertical)
    ScrollTo(State, State.ScrollX, Target);
  else
    ScrollTo(State, Target, State.ScrollY);
}

void InvalidateItem(TListViewState& State, int Index) {
  // Nothing is invalidated while Redraw is off.
  if (!State.Redraw || !ValidIndex(State, Index)) return;
  RECT Rect = ItemRect(State, Index, LVIR_BOUNDS);
  // A report row is invalidated across the whole client width. List and small-icon items are
  // invalidated at least as wide as their cell.
  if (ViewOf(State) == LVS_REPORT) {
    Rect.left = 0;
    Rect.right = ClientRectOf(State).right;
  } else if (ViewOf(State) == LVS_LIST || ViewOf(State) == LVS_SMALLICON) {
    Rect.right = std::max<LONG>(Rect.right, Rect.left + Layout(State).CellWidth);
  }
  InvalidateRect(State.Window, &Rect, FALSE);
}

void InvalidateAll(TListViewState& State) {
  if (State.Redraw) InvalidateRect(State.Window, nullptr, FALSE);
}

void WidthsChanged(TListViewState& State) {
  // Every cached label width and the widest item are reset, and the bars and the whole window are
  // updated.
  for (TListViewItem& Item : State.Items) Item.TextWidth = -1;
  State.WidestItem = -1;
  UpdateScrollBars(State);
  InvalidateAll(State);
}

int NeighbourFor(TListViewState& State, int Index, WPARAM Key) {
  const int Count = int(State.Items.size());
  // Home and End answer the ends of the list, and an invalid index answers 0. An empty list
  // answers -1.
  if (Count == 0) return -1;
  if (Key == VK_HOME) return 0;
  if (Key == VK_END) return Count - 1;
  if (!ValidIndex(State, Index)) return 0;
  const TListViewLayout Grid = Layout(State);
  const int PerPage = std::max(1, CountPerPage(State));
  // A target outside the list leaves the focus where it is.
  auto Within = [&](int Target) { return Target >= 0 && Target < Count ? Target : Index; };
  switch (ViewOf(State)) {
    case LVS_REPORT:
      switch (Key) {
        case VK_UP:
          return std::max(0, Index - 1);
        case VK_DOWN:
          return std::min(Count - 1, Index + 1);
        case VK_PRIOR:
          // A page moves one item less than fits. With 8 rows per page, it moves 7.
          return std::max(0, Index - std::max(1, PerPage - 1));
        case VK_NEXT:
          return std::min(Count - 1, Index + std::max(1, PerPage - 1));
        default:
          return Index;
      }
    case LVS_LIST:
      switch (Key) {
        case VK_UP:
          return std::max(0, Index - 1);
        case VK_DOWN:
          return std::min(Count - 1, Index + 1);
        case VK_LEFT:
          return Within(Index - Grid.PerLine);
        case VK_RIGHT:
          // Right from the last column goes to the last item.
          return Index + Grid.PerLine < Count ? Index + Grid.PerLine : Count - 1;
        case VK_PRIOR:
          // A page moves one column less than a page, but at least one column.
          return std::max(0, Index - std::max(Grid.PerLine, PerPage - Grid.PerLine));
        case VK_NEXT:
          return std::min(Count - 1, Index + std::max(Grid.PerLine, PerPage - Grid.PerLine));
        default:
          return Index;
      }
    default: {
      const RECT Area = ItemArea(State);
      const int RowsPerPage = std::max(1, int(Area.bottom - Area.top) / std::max(1, Grid.CellHeight));
      switch (Key) {
        case VK_LEFT:
          return std::max(0, Index - 1);
        case VK_RIGHT:
          return std::min(Count - 1, Index + 1);
        case VK_UP:
          return Within(Index - Grid.PerLine);
        case VK_DOWN:
          return Within(Index + Grid.PerLine);
        case VK_PRIOR:
          // Page Up stops at the first row, in the same column. With PerLine 4, index 6 and 3 rows
          // per page, it goes to 2.
          return std::max(Index % Grid.PerLine, Index - RowsPerPage * Grid.PerLine);
        case VK_NEXT: {
          const int Target = Index + RowsPerPage * Grid.PerLine;
          if (Target < Count) return Target;
          // The last row: the item of the same column, or the last item when that row is short.
          const int LastRowStart = (Count - 1) / Grid.PerLine * Grid.PerLine;
          return std::min(Count - 1, LastRowStart + Index % Grid.PerLine);
        }
        default:
          return Index;
      }
    }
  }
}

}  // namespace listview
