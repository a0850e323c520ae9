// TkvCustomDBGrid: the redraw lock, and the grid's side of the expand buttons laid over its cells.
// An expand button (kvexpandbutton.h) opens a child grid inside the current row; the grid closes
// it again whenever the row or the horizontal scroll changes, when the grid is resized, and before
// a layout, so that a child grid never stands over cells that no longer belong to its record.

#include <algorithm>

#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvexpandbutton.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/user/user.h"

void TkvCustomDBGrid::BeginRedrawLock() {
  if (!HandleAllocated() || !Showing()) return;
  if (FRedrawLockCount == 0) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
  ++FRedrawLockCount;
}

void TkvCustomDBGrid::EndRedrawLock(bool Repaint) {
  if (!HandleAllocated() || !Showing() || FRedrawLockCount == 0) return;
  if (--FRedrawLockCount > 0) return;
  SendMessage(Handle(), WM_SETREDRAW, 1, 0);
  if (Repaint) Invalidate();
}

TkvExpandButton* TkvCustomDBGrid::CurrentExpandButton() const {
  return dynamic_cast<TkvExpandButton*>(FCellControl);
}

bool TkvCustomDBGrid::IsChildGridShown() const {
  const TkvExpandButton* Button = CurrentExpandButton();
  return Button && Button->Grid() && Button->Grid()->Visible();
}

bool TkvCustomDBGrid::ChildGridHasFocus() const {
  if (!IsChildGridShown()) return false;
  TCustomGrid* Child = CurrentExpandButton()->Grid();
  if (auto* KvChild = dynamic_cast<TkvCustomDBGrid*>(Child)) return KvChild->FEntered;
  if (!Child->HandleAllocated()) return false;
  const HWND Focus = GetFocus();
  return Focus && (Focus == Child->Handle() || IsChild(Child->Handle(), Focus));
}

void TkvCustomDBGrid::CloseChildGrid() {
  TkvExpandButton* Button = CurrentExpandButton();
  if (!Button || Button->Expanding() || !Button->Checked()) return;
  SetExpandState(Button, false);
}

void TkvCustomDBGrid::FitHeightToRows() {
  if (RowCount() < 1) return;
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  const RECT Last = CellRect(LeftCol(), RowCount() - 1);
  // A last row out of sight leaves the height as it is.
  if (IsRectEmpty(&Last)) return;
  int Wanted = Last.top + DefaultRowHeight() + 2;
  const bool WiderThanGrid = DrawInfo.Horz.GridBoundary >= DrawInfo.Horz.GridExtent &&
                             DrawInfo.Horz.LastFullVisibleCell < ColCount() - 1;
  if (WiderThanGrid && (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth))
    Wanted += GetSystemMetrics(SM_CYHSCROLL);
  Wanted += FooterBandHeight();
  if (Wanted < Height()) SetHeight(Wanted);
}
