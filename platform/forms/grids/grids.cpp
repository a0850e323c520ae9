// TCustomGrid: shape, cell extents, geometry (draw information, cell rectangles, hit tests), the
// current cell with its selection, and scrolling. Input is in gridinput.cpp, painting in
// gridpaint.cpp, the in-place editor in gridedit.cpp.
//
// Geometry, one axis at a time: the fixed cells come first from pixel 0, each followed by its
// line; then the scrolling cells from the first shown one (LeftCol / TopRow). A cell is "fully
// visible" when it fits inside the client extent; its trailing line may be cut off. A hidden
// cell (extent below 0) takes no room at all, not even a line.

#include "platform/forms/grids/grids.h"

#include <algorithm>

#include "platform/forms/core/form.h"
#include "platform/user/scrollbar.h"
#include "platform/user/user.h"

// Registers the grid classes and implements TCustomGrid's core over one TGridAxisDrawInfo per
// axis: CalcFixedInfo and CalcDrawInfoXY fill it from the widths, heights, fixed counts and
// FTopLeft, and the helpers CellStart, AxisRange, AxisCellAt and AxisMaxFirst turn it into
// rectangles, hit tests and scroll limits. The queries here build a fresh draw info from the
// client size on each call. FCurrent and FAnchor together form the selection and FTopLeft the
// scroll position; the setters change them, then invalidate, resync the scroll bars through
// UpdateScrollRange or UpdateScrollPos, and reposition the editor. Per-column widths, row heights
// and tab stops are stored only once one differs from its default.
KORCAM_REGISTER_CLASS(TCustomGrid)
KORCAM_REGISTER_CLASS(TDrawGrid)
KORCAM_REGISTER_CLASS(TInplaceEdit)

namespace {

// Message for the indexes rejected by the setters and moves below.
constexpr const char* IndexOutOfRange = "Grid index out of range";

// The room a cell takes along its axis, its line included.
int32_t CellSpan(const TGridAxisDrawInfo& Axis, int32_t Index) {
  // A hidden cell spans 0, so loops that add spans pass over it without moving; e.g. width 64 with
  // 1-pixel lines spans 65.
  const int32_t Extent = Axis.GetExtent(Index);
  return Extent < 0 ? 0 : Extent + Axis.EffectiveLineWidth;
}

// Where a cell starts along its axis; -1 when it is not shown (scrolled away, past the client
// extent, or hidden).
int32_t CellStart(const TGridAxisDrawInfo& Axis, int32_t Index) {
  if (Index < 0 || Index >= Axis.GridCellCount || Axis.GetExtent(Index) < 0) return -1;
  int32_t Position = 0;
  int32_t From = 0;
  // Fixed cells are measured from pixel 0, scrolling cells from FixedBoundary starting at
  // FirstGridCell, so a scrolling cell before FirstGridCell is scrolled away.
  if (Index >= Axis.FixedCellCount) {
    if (Index < Axis.FirstGridCell) return -1;
    Position = Axis.FixedBoundary;
    From = Axis.FirstGridCell;
  }
  for (int32_t I = From; I < Index; ++I) {
    Position += CellSpan(Axis, I);
    // Stops once the running position reaches the client extent, since every later cell starts
    // further on.
    if (Position >= Axis.GridExtent) return -1;
  }
  return Position < Axis.GridExtent ? Position : -1;
}

// The pixel range [Low, High) of the shown cells among First..Last, without the last line and
// cut at the client extent. False when none of them is shown.
bool AxisRange(const TGridAxisDrawInfo& Axis, int32_t First, int32_t Last, int32_t& Low, int32_t& High) {
  // Order-free and clamped to the grid, so callers may pass a box in either direction or past its
  // ends.
  if (First > Last) std::swap(First, Last);
  First = std::max<int32_t>(First, 0);
  Last = std::min<int32_t>(Last, Axis.GridCellCount - 1);
  bool Found = false;
  for (int32_t I = First; I <= Last; ++I) {
    // Skip the scrolled-away block in one step.
    if (I >= Axis.FixedCellCount && I < Axis.FirstGridCell) {
      // One before FirstGridCell, so the loop's increment lands on it.
      I = Axis.FirstGridCell - 1;
      continue;
    }
    const int32_t Start = CellStart(Axis, I);
    // Hidden cells and fixed cells past the extent are only skipped; a scrolling cell past the
    // extent ends the search.
    if (Start < 0) {
      if (I >= Axis.FirstGridCell && Axis.GetExtent(I) >= 0) break;  // past the client extent
      continue;
    }
    // Low comes from the first shown cell and High from the last, so the range covers the lines
    // between cells but not the one after the last.
    if (!Found) Low = Start;
    Found = true;
    // Clipped to GridExtent: a cell cut off at the edge gives only its shown part.
    High = std::min(Start + Axis.GetExtent(I), Axis.GridExtent);
  }
  return Found;
}

// The cell under a pixel of one axis; -1 when none.
int32_t AxisCellAt(const TGridAxisDrawInfo& Axis, int32_t Position) {
  if (Position < 0 || Position >= Axis.GridExtent) return -1;
  int32_t Line = 0;
  int32_t From = 0;
  // Pixels past the fixed cells are searched among the scrolling cells from FirstGridCell; pixels
  // before them among the fixed cells only.
  if (Position >= Axis.FixedBoundary) {
    Line = Axis.FixedBoundary;
    From = Axis.FirstGridCell;
  }
  const int32_t To = Position >= Axis.FixedBoundary ? Axis.GridCellCount : Axis.FixedCellCount;
  for (int32_t I = From; I < To; ++I) {
    // The span includes the trailing line, so a pixel on a line belongs to the cell before it, and
    // hidden cells are never returned. E.g. fixed boundary 65, first grid cell 3 spanning 65:
    // pixel 100 is below 130, giving cell 3.
    Line += CellSpan(Axis, I);
    if (Position < Line) return I;
  }
  return -1;
}

// The first cell to show so that Last is fully visible (as far back as the room allows).
int32_t AxisMaxFirst(const TGridAxisDrawInfo& Axis, int32_t Last) {
  const int32_t Room = Axis.GridExtent - Axis.FixedBoundary + Axis.EffectiveLineWidth;
  // Last itself is always counted, even when it alone exceeds the room.
  int32_t Used = CellSpan(Axis, Last);
  int32_t First = Last;
  for (int32_t I = Last - 1; I >= Axis.FixedCellCount; --I) {
    const int32_t Span = CellSpan(Axis, I);
    if (Used + Span > Room) break;
    Used += Span;
    First = I;
  }
  // Lifts a Last inside the fixed cells, for which the loop does not run, to the first scrolling
  // cell.
  return std::max(First, Axis.FixedCellCount);
}

// Clamps each coordinate into its range; when a maximum is below its minimum, the minimum wins.
void Restrict(TGridCoord& Coord, int32_t MinX, int32_t MinY, int32_t MaxX, int32_t MaxY) {
  Coord.X = std::max(MinX, std::min(Coord.X, MaxX));
  Coord.Y = std::max(MinY, std::min(Coord.Y, MaxY));
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  // No csClickEvents: the grid raises its click itself when a press or a selection moves the
  // current cell, and its double click from the press; the generic ones would come on top.
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  SetBounds(0, 0, 320, 120);
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  // The first scrolling cell starts as top-left, current cell and anchor, so the selection is that
  // one cell.
  FTopLeft = {FFixedCols, FFixedRows};
  FCurrent = FTopLeft;
  FAnchor = FCurrent;
  FEditorMode = FOptions.Contains(goAlwaysShowEditor);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::BeforeDestruction() {
  // The editor is an owned component; it goes with the grid's other components.
  FInplaceEdit = nullptr;
  TCustomControl::BeforeDestruction();
}

// ---- shape -------------------------------------------------------------------------------------

void TCustomGrid::SetAxisExtent(std::vector<int32_t>& Extents, int32_t Count, int32_t Default) {
  // An empty vector means every cell takes the default; it stays empty so no per-cell storage
  // appears just because the count changed.
  if (Extents.empty()) return;
  // New cells get Default; a smaller count truncates.
  Extents.resize(size_t(Count), Default);
}

void TCustomGrid::ChangeSize(int32_t NewColCount, int32_t NewRowCount) {
  // The old counts are kept for SizeChanged.
  const int32_t OldColCount = FColCount;
  const int32_t OldRowCount = FRowCount;
  if (NewColCount == OldColCount && NewRowCount == OldRowCount) return;
  FColCount = NewColCount;
  FRowCount = NewRowCount;
  SetAxisExtent(FColWidths, FColCount, FDefaultColWidth);
  SetAxisExtent(FRowHeights, FRowCount, FDefaultRowHeight);
  // New columns are tab stops, matching what an empty FTabStops implies.
  if (!FTabStops.empty()) FTabStops.resize(size_t(FColCount), true);
  // Positions past the new end move to the last cell; the cell no longer exists, so there is
  // nothing for SelectCell to refuse.
  Restrict(FCurrent, FirstCurrentCol(), FFixedRows, FColCount - 1, FRowCount - 1);
  Restrict(FAnchor, FirstCurrentCol(), FFixedRows, FColCount - 1, FRowCount - 1);
  Restrict(FTopLeft, FFixedCols, FFixedRows, FColCount - 1, FRowCount - 1);
  // Row selection keeps the anchor on the last column so the selection spans whole rows.
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  // Order: grid state first, then SizeChanged with the old counts, then scroll bars and editor,
  // which read the new shape.
  InvalidateGrid();
  SizeChanged(OldColCount, OldRowCount);
  UpdateScrollRange();
  if (FEditorMode) UpdateEdit();
}

void TCustomGrid::SetColCount(int32_t Value) {
  if (Value == FColCount) return;
  // At least one column; when fixed columns would fill them all, the fixed count first drops to
  // Value - 1, which passes SetFixedCols' check against the still-old count and leaves one
  // scrolling column.
  if (Value < 1) Value = 1;
  if (Value <= FFixedCols) SetFixedCols(Value - 1);
  ChangeSize(Value, FRowCount);
}

void TCustomGrid::SetRowCount(int32_t Value) {
  if (Value == FRowCount) return;
  if (Value < 1) Value = 1;
  // Same rule as for columns: one scrolling row is kept.
  if (Value <= FFixedRows) SetFixedRows(Value - 1);
  ChangeSize(FColCount, Value);
}

void TCustomGrid::SetFixedCols(int32_t Value) {
  if (Value == FFixedCols) return;
  // A fixed count must leave at least one scrolling column, hence the throws.
  if (Value < 0) throw EInvalidGridOperation(IndexOutOfRange);
  if (Value >= FColCount) throw EInvalidGridOperation("Fixed column count must be less than column count");
  FFixedCols = Value;
  // The scrolling part starts anew on this axis; the other axis keeps its place.
  FTopLeft.X = FFixedCols;
  // The current column resets to the first scrolling one even if it was further right.
  FCurrent.X = FFixedCols;
  FAnchor.X = FOptions.Contains(goRowSelect) ? FColCount - 1 : FCurrent.X;
  InvalidateGrid();
  UpdateScrollRange();
}

void TCustomGrid::SetFixedRows(int32_t Value) {
  if (Value == FFixedRows) return;
  if (Value < 0) throw EInvalidGridOperation(IndexOutOfRange);
  if (Value >= FRowCount) throw EInvalidGridOperation("Fixed row count must be less than row count");
  FFixedRows = Value;
  FTopLeft.Y = FFixedRows;
  FCurrent.Y = FFixedRows;
  // The anchor collapses onto the current row.
  FAnchor.Y = FCurrent.Y;
  InvalidateGrid();
  UpdateScrollRange();
}

// ---- sizes -------------------------------------------------------------------------------------

void TCustomGrid::SetDefaultColWidth(int32_t Value) {
  // Clearing drops every per-column width, so all columns take the new default, even those set one
  // by one; there is no early return for an unchanged value.
  FColWidths.clear();
  FDefaultColWidth = Value;
  ColWidthsChanged();
  InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int32_t Value) {
  FRowHeights.clear();
  FDefaultRowHeight = Value;
  RowHeightsChanged();
  InvalidateGrid();
}

int32_t TCustomGrid::ColWidths(int32_t Index) const {
  // Out-of-range indexes read the default rather than throwing, as do all indexes while no width
  // was set.
  if (Index < 0 || size_t(Index) >= FColWidths.size()) return FDefaultColWidth;
  return FColWidths[size_t(Index)];
}

void TCustomGrid::SetColWidths(int32_t Index, int32_t Value) {
  if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation(IndexOutOfRange);
  // Storage is allocated only when a width first differs from the default, filled with the default
  // for the other columns.
  if (FColWidths.empty()) {
    if (Value == FDefaultColWidth) return;
    FColWidths.assign(size_t(FColCount), FDefaultColWidth);
  }
  // An unchanged width triggers no scroll-range or editor update.
  if (FColWidths[size_t(Index)] == Value) return;
  FColWidths[size_t(Index)] = Value;
  ColWidthsChanged();
  InvalidateGrid();
}

int32_t TCustomGrid::RowHeights(int32_t Index) const {
  if (Index < 0 || size_t(Index) >= FRowHeights.size()) return FDefaultRowHeight;
  return FRowHeights[size_t(Index)];
}

void TCustomGrid::SetRowHeights(int32_t Index, int32_t Value) {
  if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation(IndexOutOfRange);
  if (FRowHeights.empty()) {
    if (Value == FDefaultRowHeight) return;
    FRowHeights.assign(size_t(FRowCount), FDefaultRowHeight);
  }
  if (FRowHeights[size_t(Index)] == Value) return;
  FRowHeights[size_t(Index)] = Value;
  RowHeightsChanged();
  InvalidateGrid();
}

bool TCustomGrid::TabStops(int32_t Index) const {
  // With no stops stored, every column is a tab stop; out-of-range reads also give true.
  if (Index < 0 || size_t(Index) >= FTabStops.size()) return true;
  return FTabStops[size_t(Index)];
}

void TCustomGrid::SetTabStops(int32_t Index, bool Value) {
  if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation(IndexOutOfRange);
  if (FTabStops.empty()) {
    // Setting a stop while none are stored changes nothing, since all columns already are stops;
    // clearing one allocates the vector. No repaint follows either way.
    if (Value) return;
    FTabStops.assign(size_t(FColCount), true);
  }
  FTabStops[size_t(Index)] = Value;
}

void TCustomGrid::SetGridLineWidth(int32_t Value) {
  // Negative widths become 0, which packs cells with no lines.
  if (Value < 0) Value = 0;
  if (Value == FGridLineWidth) return;
  FGridLineWidth = Value;
  // The width feeds EffectiveLineWidth, so every span and the scroll range change.
  UpdateScrollRange();
  InvalidateGrid();
  if (FEditorMode) UpdateEdit();
}

int32_t TCustomGrid::GridWidth() {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  // The pixel end of the shown cells, capped at the client width.
  return DrawInfo.Horz.GridBoundary;
}

int32_t TCustomGrid::GridHeight() {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  return DrawInfo.Vert.GridBoundary;
}

// Both size hooks refresh the scroll range and the editor position; the setters call them after
// storing the value.
void TCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  UpdateEdit();
}

// The base versions of the resize and move notifications do nothing.
void TCustomGrid::SizeChanged(int32_t, int32_t) {}

void TCustomGrid::ColumnMoved(int32_t, int32_t) {}

void TCustomGrid::RowMoved(int32_t, int32_t) {}

namespace {

// Where a column or row at Position stands once the one at From moved to To: the one moved goes
// with it, those it passed over shift by one toward From.
void FollowMove(int32_t& Position, int32_t From, int32_t To) {
  // E.g. From 2, To 5: 2 becomes 5 and 3..5 become 2..4; From 5, To 2: 5 becomes 2 and 2..4 become
  // 3..5; others stay.
  if (Position == From)
    Position = To;
  else if (From < To && Position > From && Position <= To)
    --Position;
  else if (From > To && Position < From && Position >= To)
    ++Position;
}

}  // namespace

void TCustomGrid::MoveColumn(int32_t FromIndex, int32_t ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || FromIndex >= FColCount || ToIndex < 0 || ToIndex >= FColCount)
    throw EInvalidGridOperation(IndexOutOfRange);
  // The width and tab stop travel with the column; erasing and then inserting at ToIndex puts it
  // there because the size is back to the same afterwards.
  if (!FColWidths.empty()) {
    const int32_t Width = FColWidths[size_t(FromIndex)];
    FColWidths.erase(FColWidths.begin() + FromIndex);
    FColWidths.insert(FColWidths.begin() + ToIndex, Width);
  }
  if (!FTabStops.empty()) {
    const bool Stop = FTabStops[size_t(FromIndex)];
    FTabStops.erase(FTabStops.begin() + FromIndex);
    FTabStops.insert(FTabStops.begin() + ToIndex, Stop);
  }
  // ColumnMoved runs before the current cell, anchor and editor cell are adjusted.
  ColumnMoved(FromIndex, ToIndex);
  // The current cell, the anchor and the editor stay with their columns: a column passed over
  // the current one left the cursor (and the typing) on another field.
  FollowMove(FCurrent.X, FromIndex, ToIndex);
  FollowMove(FAnchor.X, FromIndex, ToIndex);
  // -1 marks no editor cell and must not be shifted.
  if (FInplaceCol != -1) FollowMove(FInplaceCol, FromIndex, ToIndex);
  // A visible editor is placed over its cell again after the move.
  if (FInplaceEdit && FInplaceEdit->Visible()) UpdateEdit();
  InvalidateGrid();
}

void TCustomGrid::MoveRow(int32_t FromIndex, int32_t ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || FromIndex >= FRowCount || ToIndex < 0 || ToIndex >= FRowCount)
    throw EInvalidGridOperation(IndexOutOfRange);
  if (!FRowHeights.empty()) {
    const int32_t Height = FRowHeights[size_t(FromIndex)];
    FRowHeights.erase(FRowHeights.begin() + FromIndex);
    FRowHeights.insert(FRowHeights.begin() + ToIndex, Height);
  }
  // Same steps as MoveColumn; rows carry no tab stops.
  RowMoved(FromIndex, ToIndex);
  FollowMove(FCurrent.Y, FromIndex, ToIndex);
  FollowMove(FAnchor.Y, FromIndex, ToIndex);
  if (FInplaceRow != -1) FollowMove(FInplaceRow, FromIndex, ToIndex);
  if (FInplaceEdit && FInplaceEdit->Visible()) UpdateEdit();
  InvalidateGrid();
}

// ---- draw information --------------------------------------------------------------------------

void TCustomGrid::CalcFixedInfo(TGridDrawInfo& DrawInfo) {
  // Stores the axis parameters and sums the fixed cells' spans into FixedBoundary; FirstGridCell
  // is the top-left on that axis.
  auto Fixed = [](TGridAxisDrawInfo& Axis, int32_t LineWidth, int32_t FixedCount, int32_t First,
                  int32_t Count, std::function<int32_t(int32_t)> Extent) {
    Axis.EffectiveLineWidth = LineWidth;
    Axis.FixedCellCount = FixedCount;
    Axis.FirstGridCell = First;
    Axis.GridCellCount = Count;
    // Extent reads sizes through the grid at call time, so the draw info follows later size
    // changes and must not outlive the grid.
    Axis.GetExtent = std::move(Extent);
    Axis.FixedBoundary = 0;
    for (int32_t I = 0; I < FixedCount; ++I) Axis.FixedBoundary += CellSpan(Axis, I);
  };
  // Lines take room only when an option draws them on that axis; otherwise EffectiveLineWidth is 0
  // and cells sit edge to edge. Vertical lines separate columns, hence the horizontal axis.
  const bool VertLines = FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine);
  const bool HorzLines = FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine);
  Fixed(DrawInfo.Horz, VertLines ? FGridLineWidth : 0, FFixedCols, FTopLeft.X, FColCount,
        [this](int32_t Index) { return ColWidths(Index); });
  Fixed(DrawInfo.Vert, HorzLines ? FGridLineWidth : 0, FFixedRows, FTopLeft.Y, FRowCount,
        [this](int32_t Index) { return RowHeights(Index); });
}

void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo& DrawInfo, int32_t UseWidth, int32_t UseHeight) {
  CalcFixedInfo(DrawInfo);
  auto Scrolling = [](TGridAxisDrawInfo& Axis, int32_t Extent) {
    Axis.GridExtent = Extent;
    Axis.GridBoundary = Axis.FixedBoundary;
    Axis.FullVisBoundary = Axis.FixedBoundary;
    // The first scrolling cell counts as shown even when it does not fit: a page is never
    // empty, so paging and the visible counts always move by at least one cell.
    Axis.LastFullVisibleCell = Axis.FirstGridCell;
    // A cell is fully visible while its end, line included, stays within the extent plus one line.
    // E.g. boundary 65, extent 200, spans 65: 130 and 195 pass, 260 breaks, so two cells are fully
    // visible.
    for (int32_t I = Axis.FirstGridCell; I < Axis.GridCellCount; ++I) {
      Axis.GridBoundary += CellSpan(Axis, I);
      if (Axis.GridBoundary > Axis.GridExtent + Axis.EffectiveLineWidth) {
        // Past the edge, the boundary is the client extent.
        Axis.GridBoundary = Axis.GridExtent;
        break;
      }
      Axis.LastFullVisibleCell = I;
      Axis.FullVisBoundary = Axis.GridBoundary;
    }
    // Also caps a last fully visible cell whose line is cut off, so GridBoundary never exceeds the
    // extent.
    if (Axis.GridBoundary > Axis.GridExtent) Axis.GridBoundary = Axis.GridExtent;
  };
  Scrolling(DrawInfo.Horz, UseWidth);
  Scrolling(DrawInfo.Vert, UseHeight);
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo) {
  // The queries below build a fresh draw info from the current client size with this.
  CalcDrawInfoXY(DrawInfo, ClientWidth(), ClientHeight());
}

RECT TCustomGrid::CalcCellRect(const TGridDrawInfo& DrawInfo, int32_t ACol, int32_t ARow) const {
  RECT Result{0, 0, 0, 0};
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
  // Uses the caller's draw info, so painting can share one; a cell not shown on either axis gives
  // the empty rectangle. The right and bottom edges exclude the trailing line.
  if (!AxisRange(DrawInfo.Horz, ACol, ACol, Left, Right)) return Result;
  if (!AxisRange(DrawInfo.Vert, ARow, ARow, Top, Bottom)) return Result;
  return RECT{Left, Top, Right, Bottom};
}

RECT TCustomGrid::CellRect(int32_t ACol, int32_t ARow) {
  return BoxRect(ACol, ARow, ACol, ARow);
}

RECT TCustomGrid::BoxRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
  // A box partly scrolled away gives the rectangle of its shown cells; a box with no shown cell on
  // an axis gives the empty rectangle.
  if (!AxisRange(DrawInfo.Horz, ALeft, ARight, Left, Right)) return RECT{0, 0, 0, 0};
  if (!AxisRange(DrawInfo.Vert, ATop, ABottom, Top, Bottom)) return RECT{0, 0, 0, 0};
  return RECT{Left, Top, Right, Bottom};
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  TGridCoord Result{AxisCellAt(DrawInfo.Horz, X), AxisCellAt(DrawInfo.Vert, Y)};
  // A miss on either axis gives -1 on both.
  if (Result.X < 0 || Result.Y < 0) return TGridCoord{-1, -1};
  return Result;
}

void TCustomGrid::MouseToCell(int X, int Y, int32_t& ACol, int32_t& ARow) {
  const TGridCoord Coord = MouseCoord(X, Y);
  ACol = Coord.X;
  ARow = Coord.Y;
}

int32_t TCustomGrid::VisibleColCount() {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  // Counts from LeftCol through LastFullVisibleCell, which includes the first scrolling cell even
  // when it does not fit.
  return std::max(0, DrawInfo.Horz.LastFullVisibleCell - LeftCol() + 1);
}

int32_t TCustomGrid::VisibleRowCount() {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  return std::max(0, DrawInfo.Vert.LastFullVisibleCell - TopRow() + 1);
}

// ---- current cell and selection ----------------------------------------------------------------

TGridRect TCustomGrid::Selection() const {
  // Normalised, so it does not matter which of current and anchor lies further right or down.
  return TGridRect{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y),
                   std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
  const TGridRect OldSelection = Selection();
  // The anchor takes the top-left and the current cell the bottom-right corner; both are clamped
  // to the selectable cells, but SelectCell is not consulted and nothing scrolls.
  FAnchor = Value.TopLeft();
  FCurrent = Value.BottomRight();
  Restrict(FAnchor, FirstCurrentCol(), FFixedRows, FColCount - 1, FRowCount - 1);
  Restrict(FCurrent, FirstCurrentCol(), FFixedRows, FColCount - 1, FRowCount - 1);
  SelectionMoved(OldSelection);
}

void TCustomGrid::SelectionMoved(const TGridRect& OldSelection) {
  // Without a window there is nothing to repaint.
  if (!HandleAllocated()) return;
  InvalidateRect(OldSelection);
  InvalidateRect(Selection());
}

void TCustomGrid::MoveAnchorTo(const TGridCoord& NewAnchor) {
  // Without range selection an anchor move is a plain move of the current cell, with the anchor
  // along.
  if (!FOptions.Contains(goRangeSelect)) {
    MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
    return;
  }
  const TGridRect OldSelection = Selection();
  FAnchor = NewAnchor;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  // Scrolls the requested cell into view, not the anchor as adjusted for row selection.
  ClampInView(NewAnchor);
  SelectionMoved(OldSelection);
}

void TCustomGrid::MoveCurrent(int32_t ACol, int32_t ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
    throw EInvalidGridOperation(IndexOutOfRange);
  // A refusal from SelectCell leaves current cell, anchor and view untouched, without raising.
  if (!SelectCell(ACol, ARow)) return;
  const TGridRect OldSelection = Selection();
  const TGridCoord OldCurrent = FCurrent;
  FCurrent = {ACol, ARow};
  // The editor is hidden before leaving the cell unless it is always shown.
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
  // The anchor follows when asked, and always when ranges cannot be selected, collapsing the
  // selection.
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  }
  // Row selection pins the current column to the first scrolling one; with the anchor on the last
  // column the whole row is selected.
  if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
  if (Show) ClampInView(FCurrent);
  SelectionMoved(OldSelection);
  // Old and new current cells are repainted so their focus drawing changes.
  InvalidateCell(OldCurrent.X, OldCurrent.Y);
  InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TCustomGrid::MoveColRow(int32_t ACol, int32_t ARow, bool MoveAnchor, bool Show) {
  MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

void TCustomGrid::FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor) {
  // Always scrolls into view; UpdateEdit and Click run after MoveCurrent returns, whether or not
  // SelectCell let it move.
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  UpdateEdit();
  Click();
}

void TCustomGrid::SetCol(int32_t Value) {
  // Moves the anchor too, so the selection collapses to the new cell.
  if (Value != FCurrent.X) FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int32_t Value) {
  if (Value != FCurrent.Y) FocusCell(FCurrent.X, Value, true);
}

// The base lets every cell become current.
bool TCustomGrid::SelectCell(int32_t, int32_t) {
  return true;
}

// ---- scrolling ---------------------------------------------------------------------------------

void TCustomGrid::SetLeftCol(int32_t Value) {
  // Clamped to the scrolling cells only, not to AxisMaxFirst, so the last column may become the
  // first shown with empty room after it.
  Value = std::max(FFixedCols, std::min(Value, FColCount - 1));
  if (Value != FTopLeft.X) MoveTopLeft(Value, FTopLeft.Y);
}

void TCustomGrid::SetTopRow(int32_t Value) {
  Value = std::max(FFixedRows, std::min(Value, FRowCount - 1));
  if (Value != FTopLeft.Y) MoveTopLeft(FTopLeft.X, Value);
}

void TCustomGrid::MoveTopLeft(int32_t ALeft, int32_t ATop) {
  // No range check here; callers clamp. Order: scroll bar thumbs, then a full repaint, then
  // TopLeftChanged.
  if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
  FTopLeft = {ALeft, ATop};
  UpdateScrollPos();
  InvalidateGrid();
  TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
  // Only while editing: keeps the editor over the current cell after scrolling.
  if (FEditorMode && FInplaceEdit) FInplaceEdit->UpdateLoc(ShownRect(CellRect(Col(), Row())));
}

TGridCoord TCustomGrid::CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo) const {
  return TGridCoord{AxisMaxFirst(DrawInfo.Horz, Coord.X), AxisMaxFirst(DrawInfo.Vert, Coord.Y)};
}

void TCustomGrid::ClampInView(const TGridCoord& Coord) {
  // Geometry needs a client size; with neither a window nor a width there is nothing to fit.
  if (!HandleAllocated() && ClientWidth() <= 0) return;
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  TGridCoord NewTopLeft = FTopLeft;
  // Fixed coordinates are always shown, so only scrolling ones move the view.
  if (Coord.X >= FFixedCols) {
    // A cell before the view becomes the first shown; one past the last fully visible cell becomes
    // the last, through AxisMaxFirst, moving the view as little as possible. A fully visible cell
    // leaves the view alone.
    if (Coord.X < FTopLeft.X)
      NewTopLeft.X = Coord.X;
    else if (Coord.X > DrawInfo.Horz.LastFullVisibleCell)
      NewTopLeft.X = AxisMaxFirst(DrawInfo.Horz, Coord.X);
  }
  if (Coord.Y >= FFixedRows) {
    if (Coord.Y < FTopLeft.Y)
      NewTopLeft.Y = Coord.Y;
    else if (Coord.Y > DrawInfo.Vert.LastFullVisibleCell)
      NewTopLeft.Y = AxisMaxFirst(DrawInfo.Vert, Coord.Y);
  }
  // MoveTopLeft returns early when nothing changed.
  MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
}

void TCustomGrid::SetScrollInfoFor(int Bar, int32_t Min, int32_t Max, int32_t Page, int32_t Pos) {
  SCROLLINFO Info{};
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  Info.nMin = Min;
  Info.nMax = Max;
  // Callers here pass page 0, so the range counts cells: position 0 is the first scrolling cell.
  Info.nPage = UINT(Page);
  Info.nPos = Pos;
  ::SetScrollInfo(FHandle, Bar, &Info, TRUE);
}

int32_t TCustomGrid::ScrollBarPosition(bool Vertical) {
  // Positions count from the first scrolling cell.
  if (Vertical) return FTopLeft.Y - FFixedRows;
  const int32_t Position = FTopLeft.X - FFixedCols;
  if (!UseRightToLeftAlignment() || !HandleAllocated()) return Position;
  // Right to left the columns start at the right: so does the bar, its thumb at its right end
  // while the first columns show.
  int Min = 0, Max = 0;
  ::GetScrollRange(FHandle, SB_HORZ, &Min, &Max);
  // E.g. range 0..10 with three columns scrolled away: 10 - 3 = 7.
  return Max - Position;
}

void TCustomGrid::UpdateScrollRange() {
  // The flag stops nested calls while the bars are being set.
  if (!HandleAllocated() || FUpdatingScrollRange) return;
  FUpdatingScrollRange = true;
  // Showing or hiding one bar changes the client area and so the other bar's range: settle.
  for (int Pass = 0; Pass < 3; ++Pass) {
    const int32_t OldWidth = ClientWidth();
    const int32_t OldHeight = ClientHeight();
    TGridDrawInfo DrawInfo;
    CalcDrawInfo(DrawInfo);
    // The furthest scroll that still shows each axis's last cell fully bounds both the bar and the
    // top-left.
    const int32_t MaxLeft = AxisMaxFirst(DrawInfo.Horz, FColCount - 1);
    const int32_t MaxTop = AxisMaxFirst(DrawInfo.Vert, FRowCount - 1);
    // A grid that now shows everything scrolls back to its start.
    TGridCoord NewTopLeft{std::min(FTopLeft.X, MaxLeft), std::min(FTopLeft.Y, MaxTop)};
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
      // E.g. 20 columns, 1 fixed, MaxLeft 15: range 0..14, and LeftCol 4 gives position 3, or 11
      // right to left.
      const int32_t Last = MaxLeft - FFixedCols, Position = NewTopLeft.X - FFixedCols;
      SetScrollInfoFor(SB_HORZ, 0, Last, 0, UseRightToLeftAlignment() ? Last - Position : Position);
    }
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
      SetScrollInfoFor(SB_VERT, 0, MaxTop - FFixedRows, 0, NewTopLeft.Y - FFixedRows);
    // The guard is lifted for MoveTopLeft so that whatever it triggers can update the range in
    // turn.
    if (NewTopLeft.X != FTopLeft.X || NewTopLeft.Y != FTopLeft.Y) {
      FUpdatingScrollRange = false;
      MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
      FUpdatingScrollRange = true;
    }
    if (ClientWidth() == OldWidth && ClientHeight() == OldHeight) break;
  }
  FUpdatingScrollRange = false;
}

void TCustomGrid::UpdateScrollPos() {
  // Positions only; UpdateScrollRange sets the ranges.
  if (!HandleAllocated()) return;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
    ::SetScrollPos(FHandle, SB_HORZ, ScrollBarPosition(false), TRUE);
  if (FScrollBars == ssVertical || FScrollBars == ssBoth)
    ::SetScrollPos(FHandle, SB_VERT, ScrollBarPosition(true), TRUE);
}

void TCustomGrid::ModifyScrollBar(int Bar, UINT ScrollCode, int32_t Pos) {
  const bool Vertical = Bar == SB_VERT;
  // Using a scroll bar takes the focus, as clicking into the grid would.
  if (Visible() && TabStop() && CanFocus() && !ComponentState().Contains(csDesigning) && !Focused())
    SetFocus();
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  const TGridAxisDrawInfo& Axis = Vertical ? DrawInfo.Vert : DrawInfo.Horz;
  const int32_t Fixed = Axis.FixedCellCount;
  const int32_t MaxFirst = AxisMaxFirst(Axis, Axis.GridCellCount - 1);
  // A page moves by one less than the fully visible cells, so the last one shown becomes the
  // first; e.g. cells 5..9 fully visible give 4, and paging down from 5 starts at 9. At least 1 so
  // paging always moves.
  const int32_t Page = std::max(1, Axis.LastFullVisibleCell - Axis.FirstGridCell);
  int32_t First = Axis.FirstGridCell;
  if (!Vertical && UseRightToLeftAlignment()) {
    // The bar runs the other way right to left: its left end shows the last columns.
    switch (ScrollCode) {
      case SB_LINEUP:
        ScrollCode = SB_LINEDOWN;
        break;
      case SB_LINEDOWN:
        ScrollCode = SB_LINEUP;
        break;
      case SB_PAGEUP:
        ScrollCode = SB_PAGEDOWN;
        break;
      case SB_PAGEDOWN:
        ScrollCode = SB_PAGEUP;
        break;
      case SB_TOP:
        ScrollCode = SB_BOTTOM;
        break;
      case SB_BOTTOM:
        ScrollCode = SB_TOP;
        break;
      default:
        break;
    }
    // The thumb position is mirrored over the bar's range, 0..MaxFirst - Fixed, as
    // UpdateScrollRange sets it.
    Pos = (MaxFirst - Fixed) - Pos;
  }
  switch (ScrollCode) {
    case SB_LINEUP:
      --First;
      break;
    case SB_LINEDOWN:
      ++First;
      break;
    case SB_PAGEUP:
      First -= Page;
      break;
    case SB_PAGEDOWN:
      First += Page;
      break;
    case SB_THUMBTRACK:
      // Without thumb tracking a drag only marks tracking, and the view waits for
      // SB_THUMBPOSITION.
      if (!FOptions.Contains(goThumbTracking)) {
        FTracking = true;
        return;
      }
      // Thumb positions count from the first scrolling cell.
      First = Fixed + Pos;
      break;
    case SB_THUMBPOSITION:
      FTracking = false;
      First = Fixed + Pos;
      break;
    case SB_TOP:
      First = Fixed;
      break;
    case SB_BOTTOM:
      First = MaxFirst;
      break;
    case SB_ENDSCROLL:
      FTracking = false;
      // At the end of a scroll the thumb is resynced to the view.
      UpdateScrollPos();
      return;
    // Other codes change nothing.
    default:
      return;
  }
  // Every result, a mirrored thumb included, is clamped to Fixed..MaxFirst.
  First = std::max(Fixed, std::min(First, MaxFirst));
  if (Vertical)
    MoveTopLeft(FTopLeft.X, First);
  else
    MoveTopLeft(First, FTopLeft.Y);
  // Sets the thumb from the clamped view, not from Pos.
  UpdateScrollPos();
}

// ---- invalidation ------------------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
  if (!HandleAllocated()) return;
  const RECT R = BoxRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  // Cells not shown give an empty rectangle and nothing to invalidate.
  if (R.right <= R.left || R.bottom <= R.top) return;
  // The lines after the cells belong to them.
  const RECT WithLines = ShownRect(RECT{R.left, R.top, R.right + FGridLineWidth, R.bottom + FGridLineWidth});
  ::InvalidateRect(FHandle, &WithLines, FALSE);
}

void TCustomGrid::InvalidateCell(int32_t ACol, int32_t ARow) {
  InvalidateRect(TGridRect{ACol, ARow, ACol, ARow});
}

void TCustomGrid::InvalidateCol(int32_t ACol) {
  // Covers all rows, fixed ones included; only the shown part is repainted.
  InvalidateRect(TGridRect{ACol, 0, ACol, FRowCount - 1});
}

void TCustomGrid::InvalidateRow(int32_t ARow) {
  InvalidateRect(TGridRect{0, ARow, FColCount - 1, ARow});
}

void TCustomGrid::InvalidateGrid() {
  Invalidate();
}

// ---- options and appearance --------------------------------------------------------------------

void TCustomGrid::SetOptions(TGridOptions Value) {
  // A row-select grid never shows the editor.
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  // Compared after the adjustment, so asking for row select with always-show-editor equals asking
  // for row select alone.
  if (Value == FOptions) return;
  // Only the line options change geometry, through EffectiveLineWidth.
  const bool LinesChanged = FOptions.Contains(goVertLine) != Value.Contains(goVertLine) ||
                            FOptions.Contains(goHorzLine) != Value.Contains(goHorzLine) ||
                            FOptions.Contains(goFixedVertLine) != Value.Contains(goFixedVertLine) ||
                            FOptions.Contains(goFixedHorzLine) != Value.Contains(goFixedHorzLine);
  FOptions = Value;
  // Turning on always-show opens the editor; row selection or turning editing off closes an open
  // one.
  if (!FEditorMode) {
    if (FOptions.Contains(goAlwaysShowEditor)) ShowEditor();
  } else if (FOptions.Contains(goRowSelect) || !FOptions.Contains(goEditing)) {
    HideEditor();
  }
  if (FOptions.Contains(goRowSelect)) {
    FCurrent.X = FFixedCols;
    FAnchor.X = FColCount - 1;
  }
  // Spans changed, so the scroll range and the editor position follow.
  if (LinesChanged) {
    UpdateScrollRange();
    if (FEditorMode) UpdateEdit();
  }
  InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // Scroll bars are window styles set at creation in CreateParams, so the window is rebuilt.
  RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border too is a creation style.
  RecreateWnd();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  FFixedColor = Value;
  InvalidateGrid();
}

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  // Without these class styles, resizing does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomGrid::CreateWnd() {
  // UpdateScrollRange and UpdateScrollPos do nothing without a handle, so the bars are set up once
  // the window exists.
  TCustomControl::CreateWnd();
  UpdateScrollRange();
  UpdateScrollPos();
}

bool TCustomGrid::IsActiveControl() {
  TCustomForm* Form = GetParentForm(this);
  // Active when the form names it, or when the focus is on the grid or any window inside it.
  if (Form && Form->ActiveControl() == this) return true;
  const HWND Focus = ::GetFocus();
  return FHandle && Focus && (Focus == FHandle || ::IsChild(FHandle, Focus));
}
