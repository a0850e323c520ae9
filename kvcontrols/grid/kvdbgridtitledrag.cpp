// TkvCustomDBGrid: dragging a title. While the left button holds a title, the grid runs its own
// message loop: once the cursor has moved a few pixels, a picture of the title follows it a
// little below the title row, two arrows in the title row show where the column would land,
// and a 100 ms timer scrolls the columns while the cursor stays near the grid's left or right
// edge. Releasing the button moves the column there. A group header drags all its columns; a
// column title inside a group moves only within its group.

#include <algorithm>
#include <cstdlib>

#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvdbgridcolumn.h"
#include "kvcontrols/grid/kvdbgridimages.h"
#include "platform/forms/core/application.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/blt.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace {

constexpr UINT_PTR DragTimerId = 1;
constexpr UINT DragTimerInterval = 100;
// How near the cursor must come to an edge for the columns to scroll.
constexpr int ScrollZone = 10;

}  // namespace

void TkvCustomDBGrid::GroupColumns(int ACol, int& First, int& Last) {
  First = Last = ACol;
  auto GroupOf = [this](int Column) {
    return Column >= FIndicatorOffset && Column < ColCount()
               ? ColumnOfDataCol(DataColumnOf(Column))->GroupName()
               : std::string();
  };
  const std::string Group = GroupOf(ACol);
  if (Group.empty()) return;
  while (First - 1 >= FixedCols() && GroupOf(First - 1) == Group) --First;
  while (Last + 1 < ColCount() && GroupOf(Last + 1) == Group) ++Last;
}

void TkvCustomDBGrid::TrackTitleDrag(int X, int Y) {
  X = MirroredX(X);  // along the layout, as the cursor below
  HWND Window = Handle();
  SetCapture(Window);
  bool Started = false;
  FDragDirection = 0;
  FDragGroupHeader = false;
  FDragInGroup = false;
  FDragRightLimit = Width();
  FTitleClickSuppressed = false;
  // Every way out of the loop (a release, a quit, a lost capture, an exception from a handler)
  // leaves no timer, no picture and no capture behind.
  const TScopeExit End([this, Window, &Started] {
    if (Started && IsWindow(Window)) {
      KillTimer(Window, DragTimerId);
      RemoveDragImage();
    }
    FDragBitmap.reset();
    FPaintingDragImage = false;
    FDragCol = -1;
    if (GetCapture() == Window) ReleaseCapture();
  });

  int LastX = X;
  while (GetCapture() == Window) {
    MSG Message{};
    // The program's idle work goes on while the title is held, as in its own message loop.
    if (!PeekMessage(&Message, nullptr, 0, 0, PM_NOREMOVE) && Application) Application->Idle();
    const BOOL Got = GetMessage(&Message, nullptr, 0, 0);
    if (Got == -1) break;
    if (Got == 0) {
      // The program is ending: its own loop must see the quit as well.
      PostQuitMessage(int(Message.wParam));
      break;
    }
    POINT Cursor{};
    GetCursorPos(&Cursor);
    ::ScreenToClient(Window, &Cursor);
    Cursor.x = std::clamp<LONG>(Cursor.x, 0, std::max(0, ClientWidth() - 1));
    Cursor.y = std::clamp<LONG>(Cursor.y, 0, std::max(0, ClientHeight() - 1));
    // The drag works along the cells' layout; a right-to-left grid shows it mirrored.
    Cursor.x = MirroredX(Cursor.x);

    if (Message.hwnd == Window && Message.message == WM_TIMER && Message.wParam == DragTimerId && Started) {
      if (ScrollTitleDrag(Cursor)) {
        PlaceDragImage(Cursor.x);
        DrawDropMarkers(Cursor.x);
      }
      continue;
    }
    if (Message.hwnd == Window && Message.message == WM_MOUSEMOVE) {
      if (!Started) {
        // A hand that shakes a little still clicks the title.
        if (std::abs(Cursor.x - X) <= 2 && std::abs(Cursor.y - Y) < 3) continue;
        Started = true;
        StartTitleDrag(X, Y);
      }
      if (Cursor.x > LastX)
        FDragDirection = 1;
      else if (Cursor.x < LastX)
        FDragDirection = -1;
      LastX = Cursor.x;
      PlaceDragImage(Cursor.x);
      DrawDropMarkers(Cursor.x);
      continue;
    }
    if (Message.hwnd == Window && Message.message == WM_LBUTTONUP) {
      if (Started) {
        KillTimer(Window, DragTimerId);
        RemoveDragImage();
        const int Target = TitleDropTarget(Cursor.x);
        ClearTitleClick();
        if (Target >= 0) DropTitle(Target);
        InvalidateRow(0);
        Started = false;
      }
      ReleaseCapture();
      // The release still reaches MouseUp, which ends the press (and clicks an undragged title).
      TranslateMessage(&Message);
      DispatchMessage(&Message);
      break;
    }
    TranslateMessage(&Message);
    DispatchMessage(&Message);
  }
}

void TkvCustomDBGrid::StartTitleDrag(int X, int Y) {
  // A dragged title is no button any more, also when it is dropped back where it was.
  const int Pressed = FPressedTitleRow;
  ClearTitleClick();
  FTitleClickSuppressed = true;
  if (Pressed >= 0) InvalidateRow(Pressed);
  FDragCol = TCustomGrid::MouseCoord(X, Y).X;
  if (FDragCol < FixedCols()) FDragCol = FixedCols();
  GetTitleRectUnderGroup(FDragCol, 0, Y, FDragPart);
  const bool Grouped = !ColumnOfDataCol(DataColumnOf(FDragCol))->GroupName().empty();
  const RECT Title = CellRect(FDragCol, 0);
  // The upper half of a grouped column's title is its group's header.
  FDragGroupHeader = Grouped && Y < Title.top + (Title.bottom - Title.top) / 2;
  FDragInGroup = Grouped && !FDragGroupHeader;
  FDragOffsetX = X - FDragPart.left;

  int Limit = ShowVertScrollBar() ? Width() - (GetSystemMetrics(SM_CXVSCROLL) + 9) : Width() - 10;
  if (FOptions.Contains(dgIndicator)) Limit -= ColWidths(0) + 2;
  const int ImageWidth =
      std::max(1, std::min<int>(std::max<int>(FDragPart.right - FDragPart.left, ColWidths(FDragCol)), Limit));
  PaintDragImage(ImageWidth);
  SetTimer(Handle(), DragTimerId, DragTimerInterval, nullptr);

  // The right edge that scrolls: left of the horizontal bar's arrow when the columns need a bar.
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  int ColumnsWidth = ShowVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  for (int Column = 0; Column < ColCount(); ++Column)
    ColumnsWidth += ColWidths(Column) + DrawInfo.Horz.EffectiveLineWidth;
  const bool HorzBar = ScrollBars() == ssHorizontal || ScrollBars() == ssBoth;
  FDragRightLimit = ColumnsWidth > Width() && HorzBar ? Width() - GetSystemMetrics(SM_CXVSCROLL) : Width();
}

void TkvCustomDBGrid::PaintDragImage(int ImageWidth) {
  const int TitleHeight = RowHeights(0);
  const int Half = TitleHeight / 2;
  FDragBitmap = std::make_unique<TBitmap>();
  FDragBitmap->SetSize(ImageWidth, TitleHeight);
  FPaintingDragImage = true;
  const TScopeExit Off([this] { FPaintingDragImage = false; });
  const TGridDrawState State = TGridDrawState() + gdFixed;
  if (FDragGroupHeader) {
    // The header above, its columns' titles side by side below.
    int First = FDragCol, Last = FDragCol;
    GroupColumns(FDragCol, First, Last);
    DrawCell(First, 0, RECT{0, 0, ImageWidth, Half}, State);
    const int Line = FOptions.Contains(dgColLines) ? 1 : 0;
    int Left = 0;
    for (int Column = First; Column <= Last && Left < ImageWidth; ++Column) {
      DrawCell(Column, 0, RECT{Left, Half, Left + ColWidths(Column), TitleHeight}, State);
      Left += ColWidths(Column) + Line;
    }
  } else if (FDragInGroup) {
    DrawCell(FDragCol, 0, RECT{0, Half, ImageWidth, TitleHeight}, State);
  } else {
    DrawCell(FDragCol, 0, RECT{0, 0, ImageWidth, TitleHeight}, State);
  }
  // A black outline with a highlight inside it sets the picture off from the cells below.
  TCanvas* Canvas = FDragBitmap->Canvas();
  const int Top = FDragInGroup ? Half : 0;
  Canvas->Brush()->SetColor(clBlack);
  Canvas->FrameRect(RECT{0, Top, ImageWidth, TitleHeight});
  Canvas->Brush()->SetColor(clBtnHighlight);
  Canvas->FrameRect(RECT{1, Top + 1, ImageWidth - 1, TitleHeight - 1});
}

void TkvCustomDBGrid::PlaceDragImage(int X) {
  if (!FDragBitmap) return;
  const int Height = FDragPart.bottom - FDragPart.top;
  const RECT Old = FDragImageRect;
  // X runs along the layout; the picture goes where that shows.
  FDragImageRect =
      MirroredRect(RECT{X - FDragOffsetX, FDragPart.top + DragVertOffset(),
                        X - FDragOffsetX + FDragBitmap->Width(), FDragPart.top + DragVertOffset() + Height});
  // What lay under the old picture is painted again; under the new one it would only be covered.
  if (!IsRectEmpty(&Old)) ::InvalidateRect(Handle(), &Old, FALSE);
  ::ValidateRect(Handle(), &FDragImageRect);
  Update();
  const int SourceTop = FDragInGroup ? RowHeights(0) / 2 : 0;
  BitBlt(Canvas()->Handle(), FDragImageRect.left, FDragImageRect.top, FDragBitmap->Width(), Height,
         FDragBitmap->Canvas()->Handle(), 0, SourceTop, SRCCOPY);
}

void TkvCustomDBGrid::RemoveDragImage() {
  EraseDropMarkers();
  if (!IsRectEmpty(&FDragImageRect)) ::InvalidateRect(Handle(), &FDragImageRect, FALSE);
  FDragImageRect = RECT{};
  FDragBitmap.reset();
}

bool TkvCustomDBGrid::ScrollTitleDrag(POINT Cursor) {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  int First = FDragCol, Last = FDragCol;
  if (FDragInGroup) GroupColumns(FDragCol, First, Last);
  if (FDragDirection > 0 && Cursor.x >= FDragRightLimit - ScrollZone &&
      DrawInfo.Horz.LastFullVisibleCell < ColCount() - 1 &&
      (!FDragInGroup || Last > DrawInfo.Horz.LastFullVisibleCell)) {
    SetLeftCol(LeftCol() + 1);
    Update();
    return true;
  }
  // Leftwards a title inside a group scrolls only while its group's first column is out of sight,
  // the mirror of the rightward rule.
  if (FDragDirection < 0 && Cursor.x < CellRect(LeftCol(), 0).left + ScrollZone && LeftCol() > FixedCols() &&
      (!FDragInGroup || First < LeftCol())) {
    SetLeftCol(LeftCol() - 1);
    Update();
    return true;
  }
  return false;
}

int TkvCustomDBGrid::TitleDropTarget(int X) {
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  const int Last = ColCount() - 1;
  if (Last < FixedCols() || FDragCol < 0) return -1;
  int Target = TCustomGrid::MouseCoord(X, 5).X;
  if (Target < 0) {
    // Right of the last column shown, or in the fixed area left of the columns.
    Target = X >= DrawInfo.Horz.FixedBoundary ? std::min(Last, DrawInfo.Horz.LastFullVisibleCell + 1)
                                              : FixedCols();
    if (DrawInfo.Horz.LastFullVisibleCell >= Last) Target = Last;
  }
  Target = std::clamp(Target, FixedCols(), Last);
  int First = FDragCol, LastOfGroup = FDragCol;
  GroupColumns(FDragCol, First, LastOfGroup);
  if (FDragInGroup) return Target >= First && Target <= LastOfGroup && Target != FDragCol ? Target : -1;
  if (FDragGroupHeader && Target >= First && Target <= LastOfGroup) return -1;
  // A title dropped inside another group lands at the group's near edge.
  int TargetFirst = Target, TargetLast = Target;
  GroupColumns(Target, TargetFirst, TargetLast);
  Target = Target > FDragCol ? TargetLast : TargetFirst;
  return Target == FDragCol ? -1 : Target;
}

void TkvCustomDBGrid::DrawDropMarkers(int X) {
  EraseDropMarkers();
  const int Target = TitleDropTarget(X);
  TImageList* Arrows = kvGridScrollArrowImages();
  if (Target < 0 || !Arrows) return;
  const RECT Cell = CellRect(Target, 0);
  if (IsRectEmpty(&Cell)) return;
  // The target's edge where it shows: the arrows point at it from both sides either way.
  const int Edge = MirroredX(Target > FDragCol ? Cell.right : Cell.left);
  const int ArrowWidth = Arrows->Width(), ArrowHeight = Arrows->Height();
  const int Top = std::max(0, (RowHeights(0) - ArrowHeight) / 2);
  FDropMarkers = RECT{Edge - ArrowWidth, Top, Edge + ArrowWidth, Top + ArrowHeight};
  // The right-pointing arrow stands left of the edge, the left-pointing one right of it.
  Arrows->Draw(Canvas(), Edge - ArrowWidth, Top, 0);
  Arrows->Draw(Canvas(), Edge, Top, 1);
}

void TkvCustomDBGrid::EraseDropMarkers() {
  if (FDropMarkers.left == -1 && FDropMarkers.right == -1) return;
  const RECT Markers = FDropMarkers;
  FDropMarkers = RECT{-1, 0, -1, 0};
  ::InvalidateRect(Handle(), &Markers, FALSE);
  Update();
  // The repaint may have covered part of the picture.
  if (FDragBitmap && !IsRectEmpty(&FDragImageRect)) {
    RECT Overlap{};
    if (IntersectRect(&Overlap, &Markers, &FDragImageRect)) {
      const int SourceTop = FDragInGroup ? RowHeights(0) / 2 : 0;
      BitBlt(Canvas()->Handle(), FDragImageRect.left, FDragImageRect.top, FDragBitmap->Width(),
             FDragImageRect.bottom - FDragImageRect.top, FDragBitmap->Canvas()->Handle(), 0, SourceTop,
             SRCCOPY);
    }
  }
}

void TkvCustomDBGrid::DropTitle(int Target) {
  if (!FDragGroupHeader) {
    MoveColumn(FDragCol, Target);
    return;
  }
  // The group's columns keep their order next to the target.
  int First = FDragCol, Last = FDragCol;
  GroupColumns(FDragCol, First, Last);
  const int Count = Last - First + 1;
  for (int Step = 0; Step < Count; ++Step) {
    if (Target > Last)
      MoveColumn(First, Target);
    else
      MoveColumn(First + Step, Target + Step);
  }
}
