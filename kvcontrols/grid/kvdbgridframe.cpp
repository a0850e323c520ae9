// TkvCustomDBGrid: painting around the cells. A paint runs in one of two modes: directly on the
// control's canvas bound to a screen-compatible memory bitmap made for this WM_PAINT (the
// library's default), or into the grid's own paint bitmap, which is then copied to the screen.
// Either way nothing reaches the screen half drawn.
//
// The order of a paint: the background, the fixed area of an inactive grid, OnBeforePaint, the
// cells region by region (corner, titles, fixed columns, scrolling cells), the padding right of
// the last column, the grid lines, the focus frame, the footer, the flush. The lines come after
// every cell because they overlap the cells' edges on purpose (a 3-D line's light half lies in the
// next cell).

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// Overlap test for rectangles whose right and bottom edges are excluded, so two rectangles that
// only share an edge do not intersect. For example, {0,0,10,10} and {10,0,20,10} fail on 10 < 10.
bool Intersects(const RECT& A, const RECT& B) {
  return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

// A zero or negative width or height counts as empty. The rectangle helpers below rely on this to
// recognise a cell rectangle that comes back with no area.
bool IsEmptyRect(const RECT& R) {
  return R.right <= R.left || R.bottom <= R.top;
}

}  // namespace

// ---- the canvas ------------------------------------------------------------------------------------

bool TkvCustomDBGrid::PaintsDirectly() {
  // The result decides which canvas the paint draws on and whether Paint flushes a bitmap at the
  // end. It is read several times during one paint, so these conditions must hold steady until the
  // paint ends. A copy into another device context (csPaintCopy) always takes the bitmap path.
  return (UseRightToLeftAlignment() || kvGlobalIntl->GridPaintStyle() == gpsDynamicDeviceContext) &&
         !ControlState().Contains(csPaintCopy);
}

TCanvas* TkvCustomDBGrid::GetDrawCanvas() {
  // A drag image is drawn into its own bitmap ahead of both paint modes, so the cells and lines
  // painted for it do not land on the grid.
  if (FPaintingDragImage && FDragBitmap) return FDragBitmap->Canvas();
  if (PaintsDirectly()) return Canvas();
  return FPaintBitmap->Canvas();
}

void TkvCustomDBGrid::SetCanvasRightToLeft(bool On) {
  // Mirroring works on whatever canvas GetDrawCanvas returns at the moment, so it must be switched
  // on and off inside one paint mode.
  HDC DC = GetDrawCanvas()->Handle();
  const int Width = ClientWidth();
  const int Bottom = ClientRect().bottom;
  SetMapMode(DC, MM_ANISOTROPIC);
  if (On) {
    // With the window origin at the client width and a negative window extent, logical x runs from
    // the right. Logical 0 lands at device x = Width, and logical Width lands at device 0. The
    // same drawing code then serves both directions.
    SetWindowOrgEx(DC, Width, 0, nullptr);
    SetViewportExtEx(DC, Width, Bottom, nullptr);
    SetWindowExtEx(DC, -Width, Bottom, nullptr);
  } else {
    SetWindowOrgEx(DC, 0, 0, nullptr);
    SetWindowExtEx(DC, Width, Bottom, nullptr);
  }
  // PaintFooterCell reads this flag to place its text, because text drawn into a mirrored
  // rectangle needs different handling.
  FCanvasMirrored = On;
}

HBRUSH TkvCustomDBGrid::LineBrush(TColor AColor) {
  // The lookup is a linear search by colour. The brushes are owned by the grid until
  // FreeLineBrushes deletes them, so a handle returned here is used right away and not kept.
  for (const auto& Entry : FLineBrushes)
    if (Entry.first == AColor) return Entry.second;
  // A handful of line colours at most; a grid whose colours keep changing starts afresh.
  if (FLineBrushes.size() >= 16) FreeLineBrushes();
  // The colour is resolved through ColorToRGB first, so system colours become plain RGB values
  // before the solid brush is made.
  HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(AColor)));
  FLineBrushes.emplace_back(AColor, Brush);
  return Brush;
}

void TkvCustomDBGrid::FreeLineBrushes() {
  // Every cached brush is deleted, so any handle handed out earlier by LineBrush is no longer
  // valid afterwards.
  for (const auto& Entry : FLineBrushes) DeleteObject(Entry.second);
  FLineBrushes.clear();
}

// A line from (X1, Y) up to, not including, (X2, Y): the pixels a pen of width 1 would set.
void TkvCustomDBGrid::HLine(TCanvas* Canvas, TColor AColor, int X1, int X2, int Y) {
  // An empty or reversed span draws nothing.
  if (X2 <= X1) return;
  // The line is filled with a brush rather than drawn with a pen, so no pen state is touched. For
  // example, HLine(C, clr, 3, 7, 5) fills {3,5,7,6}, which is pixels x = 3..6 on row 5.
  const RECT Line{X1, Y, X2, Y + 1};
  ::FillRect(Canvas->Handle(), &Line, LineBrush(AColor));
}

void TkvCustomDBGrid::VLine(TCanvas* Canvas, TColor AColor, int X, int Y1, int Y2) {
  // This is the vertical twin of HLine: VLine(C, clr, 4, 10, 12) fills x = 4 on rows 10 and 11.
  if (Y2 <= Y1) return;
  const RECT Line{X, Y1, X + 1, Y2};
  ::FillRect(Canvas->Handle(), &Line, LineBrush(AColor));
}

void TkvCustomDBGrid::FreePaintBuffer() {
  if (FPaintBuffer) DeleteObject(FPaintBuffer);
  FPaintBuffer = nullptr;
  // Resetting the size to 0x0 guarantees that the next direct WMPaint sees a mismatch and creates
  // a new buffer.
  FPaintBufferSize = SIZE{0, 0};
}

// ---- WM_PAINT --------------------------------------------------------------------------------------

bool TkvCustomDBGrid::ShowsCellControlOverCell() const {
  // Every condition must hold: the grid is entered, the control exists and is visible, custom
  // controls are allowed, editing is on, the grid is not being designed, and row select is off.
  // The result keeps the control's pixels from being painted over, and it suppresses the focus
  // frame in Paint.
  return FEntered && FCellControl && FCellControl->Visible() &&
         !FEditControlOptions.Contains(ecoDisableCustomControls) && FOptions.Contains(dgEditing) &&
         !ComponentState().Contains(csDesigning) && !FOptions.Contains(dgRowSelect);
}

void TkvCustomDBGrid::CopyShownControlsFrom(HDC Source, HDC Target) {
  // The control shown over the current cell stays as it is on the screen; the grid's picture
  // under it is not copied over it.
  if (!ShowsCellControlOverCell()) return;
  // The pixels are copied from Source to Target at the current cell. Each caller then blits Target
  // back to the screen, so the screen keeps its own pixels where the control lies.
  RECT Cell = CellRect(Col(), Row());
  // The cell's first pixel column is left out. It holds the light half of the previous column's
  // 3-D line, which must still come from the freshly painted picture.
  ++Cell.left;
  // Where the cell shows: a right-to-left grid shows it, and lays its control, mirrored.
  Cell = MirroredRect(Cell);
  // Only where the control lies: an open child grid's row is taller than its button.
  Cell.bottom = std::min<LONG>(Cell.bottom, FCellControl->Top() + FCellControl->Height());
  // The rectangle is empty when the control's bottom lies at or above the cell's top, and then
  // nothing is copied.
  if (!IsEmptyRect(Cell))
    BitBlt(Target, Cell.left, Cell.top, Cell.right - Cell.left, Cell.bottom - Cell.top, Source, Cell.left,
           Cell.top, SRCCOPY);
}

void TkvCustomDBGrid::WMPaint(TMessage& Message) {
  // The update rectangle is read without validating it, before BeginPaint validates the window.
  // Paint and FlushPaintBitmap both read the copy kept in FUpdateRect.
  RECT Update{0, 0, 0, 0};
  if (HandleAllocated()) GetUpdateRect(Handle(), &Update, FALSE);
  FUpdateRect = Update;
  RECT Client{0, 0, 0, 0};
  if (HandleAllocated()) ::GetClientRect(Handle(), &Client);
  if (PaintsDirectly()) {
    if (FOptions.Contains(dgRowLines) || !FOptions.Contains(dgRowLinesDisableFixed))
      FUpdateRect.top = std::max<LONG>(0, FUpdateRect.top - 1);
    FUpdateRect.bottom = std::min(FUpdateRect.bottom, Client.bottom);
    FUpdateRect.right = std::min(FUpdateRect.right, Client.right);
    // When clamping to the client leaves nothing, for example for a paint sent with no invalid
    // area, the whole client is painted.
    if (IsEmptyRect(FUpdateRect)) FUpdateRect = Client;
    // A caller that supplies its own device context in WParam gets no buffering. That DC is handed
    // straight to the inherited handler.
    if (Message.WParam != 0) {
      TCustomGrid::Dispatch(Message);
      return;
    }
    // Both sizes are kept at least 1 so that a collapsed window still gets a real bitmap.
    const int Width = std::max<LONG>(1, Client.right);
    const int Height = std::max<LONG>(1, Client.bottom);
    // The bitmap is made again only when the client size changed: what a paint leaves in it is
    // painted over before it is copied.
    if (!FPaintBuffer || FPaintBufferSize.cx != Width || FPaintBufferSize.cy != Height) {
      FreePaintBuffer();
      // The bitmap is made compatible with the screen DC. A new memory DC only holds a 1x1
      // monochrome bitmap, and a bitmap made compatible with it would be monochrome too.
      HDC Screen = GetDC(nullptr);
      FPaintBuffer = CreateCompatibleBitmap(Screen, Width, Height);
      ReleaseDC(nullptr, Screen);
      FPaintBufferSize = SIZE{Width, Height};
    }
    // The memory DC is created for every paint, while the bitmap selected into it survives between
    // paints.
    HDC Memory = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(Memory, FPaintBuffer);
    // Only the update region is painted: after a scroll by a few records the region is the rows
    // that came in and the two current rows, far apart, and their bounding box would be the whole
    // grid. The region reaches one pixel higher where row lines are drawn, so that the cell whose
    // bottom line borders it is painted too; that pixel row joins the window's update region, or
    // the copy to the screen would leave it out.
    HRGN Region = CreateRectRgn(0, 0, 0, 0);
    // GetUpdateRgn returns ERROR or NULLREGION when there is no usable region. In that case the
    // memory DC stays unclipped and the whole buffer may be painted.
    if (GetUpdateRgn(Handle(), Region, FALSE) > NULLREGION) {
      if (FOptions.Contains(dgRowLines) || !FOptions.Contains(dgRowLinesDisableFixed)) {
        HRGN Above = CreateRectRgn(0, 0, 0, 0);
        // The region is copied and moved up by one pixel, then joined with the original, so the
        // result covers the original plus the row above each of its strips.
        CombineRgn(Above, Region, nullptr, RGN_COPY);
        OffsetRgn(Above, 0, -1);
        CombineRgn(Region, Region, Above, RGN_OR);
        DeleteObject(Above);
        // The grown region is added to the window's update region before BeginPaint, so the paint
        // DC's clip includes the extra pixel row as well.
        InvalidateRgn(Handle(), Region, FALSE);
      }
      // SelectClipRgn takes a copy of the region, so the handle can be deleted on the next line.
      SelectClipRgn(Memory, Region);
    }
    DeleteObject(Region);
    PAINTSTRUCT Paint{};
    // BeginPaint validates the update region, so it runs only after the region has been read and
    // grown.
    HDC PaintDC = BeginPaint(Handle(), &Paint);
    // The cleanup ends the paint first and then restores the DC's original bitmap before deleting
    // the DC. This leaves FPaintBuffer intact for the next paint, and it runs however the function
    // leaves.
    const TScopeExit Release([Window = Handle(), &Paint, Memory, Old] {
      EndPaint(Window, &Paint);
      SelectObject(Memory, Old);
      DeleteDC(Memory);
    });
    TMessage Inner = Message;
    // The inherited handler is given the memory DC, so the whole paint, including Paint, draws
    // into the buffer.
    Inner.WParam = WPARAM(Memory);
    TCustomGrid::Dispatch(Inner);
    // When BeginPaint returns no DC, nothing is copied, and EndPaint still runs through the guard.
    if (PaintDC) {
      CopyShownControlsFrom(PaintDC, Memory);
      // Only the update rectangle goes to the screen. The paint DC's clip trims this further to
      // the grown update region.
      BitBlt(PaintDC, FUpdateRect.left, FUpdateRect.top, FUpdateRect.right - FUpdateRect.left,
             FUpdateRect.bottom - FUpdateRect.top, Memory, FUpdateRect.left, FUpdateRect.top, SRCCOPY);
    }
    // The message is answered as handled, so it does not reach the inherited handler a second
    // time.
    Message.Result = 0;
    return;
  }
  if (ControlState().Contains(csPaintCopy)) {
    // Under csPaintCopy, Paint resizes FPaintBitmap to the client, because PaintsDirectly is false
    // then. Its size beforehand is noted so that an unused bitmap can be shrunk back.
    const bool WasEmpty = FPaintBitmap->Width() < 1 || FPaintBitmap->Height() < 1;
    TCustomGrid::Dispatch(Message);
    // A copy painted before the grid ever showed leaves no paint bitmap behind.
    if (WasEmpty) FPaintBitmap->SetSize(0, 0);
    return;
  }
  // In buffered mode, the inherited handler calls Paint, which draws into FPaintBitmap and flushes
  // it itself.
  TCustomGrid::Dispatch(Message);
}

// ---- Paint -----------------------------------------------------------------------------------------

void TkvCustomDBGrid::Paint() {
  // Until a window handle exists, the control's own size stands in for the client area.
  RECT Client{0, 0, Width(), Height()};
  if (HandleAllocated()) ::GetClientRect(Handle(), &Client);
  const bool Direct = PaintsDirectly();
  if (!Direct) {
    // The bitmap is kept at least 1x1 and is resized only when the client size changes, so
    // repeated paints reuse it.
    const int BitmapWidth = std::max<LONG>(1, Client.right);
    const int BitmapHeight = std::max<LONG>(1, Client.bottom);
    if (FPaintBitmap->Width() != BitmapWidth || FPaintBitmap->Height() != BitmapHeight)
      FPaintBitmap->SetSize(BitmapWidth, BitmapHeight);
  }
  // A copy into another device context is painted whole, because the window's update rectangle
  // says nothing about that target.
  if (IsEmptyRect(FUpdateRect) || ControlState().Contains(csPaintCopy)) FUpdateRect = Client;
  // Without a picture there is nothing to prepare, unless images made from an earlier picture are
  // still held: they are dropped then, or the grid would go on showing a picture taken away.
  const TGraphic* Picture = FPaintOptions->BackgroundBitmap()->Graphic();
  const bool HasPicture = Picture && !Picture->Empty();
  if (FPaintOptions->BackgroundStale && (HasPicture || FPaintOptions->BackgroundCopy()))
    FPaintOptions->PrepareBackground(false);
  // All later drawing in Paint goes to this canvas. That is the memory-bound canvas in direct mode
  // and the paint bitmap otherwise.
  TCanvas* Canvas = GetDrawCanvas();
  Canvas->Brush()->SetStyle(bsSolid);
  // The update rectangle is first filled with the background picture or with the plain grid
  // colour, so cells that paint only part of their area still show the right background.
  if (FPaintOptions->IsFillDataCells()) {
    PaintDataBackground(FUpdateRect, -1, Color());
  } else {
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(FUpdateRect);
  }
  const RECT GridClient = ClientRect();
  // Without an active data link, PaintCells draws only the title regions. The fixed colour is laid
  // over the whole client, and the data area from the first scrolling data cell to the
  // bottom-right corner gets the data background.
  if (!FDataLink->Active()) {
    PaintFixedBackground(GridClient, -1, FTitleColor);
    const RECT TopLeftData = CellRect(LeftCol(), FixedRows());
    PaintDataBackground(RECT{TopLeftData.left, TopLeftData.top, GridClient.right, GridClient.bottom}, -1,
                        Color());
  }
  // The handler runs after the backgrounds and before any cell, so whatever it draws can be
  // covered by cells and lines.
  OnBeforePaint(this);

  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  // Cell drawing code can read this cached layout only while FPaintInfoValid is true. The guard
  // below clears the flag when Paint leaves.
  FPaintInfo = DrawInfo;
  FPaintInfoValid = true;
  // These two values are reset to -1 before the cells are drawn, so no value left by an earlier
  // paint reaches this paint's cells.
  FOneLineHigh = -1;
  FTextOneLineHigh = -1;
  const TScopeExit PaintInfoGuard([this] { FPaintInfoValid = false; });
  PaintCells(DrawInfo);
  FCalcCol = SelectedIndex();
  FCalcRow = DataRowOf(Row());

  CalcDrawInfo(DrawInfo);
  // Mirroring for the padding, lines, focus frame and footer is turned on here. PaintCells
  // switches it on and off around the cells on its own.
  if (UseRightToLeftAlignment()) SetCanvasRightToLeft(true);
  PaintPadding(DrawInfo);
  DrawGridLines(DrawInfo);

  TCustomForm* Form = GetParentForm(this);
  // Without a parent form, the grid's own focus stands in for being the form's active control.
  const bool Active = Form ? Form->ActiveControl() == this : Focused();
  // The current column counts as shown when it is fully visible in the scrolling range, or when it
  // is an editable fixed column to the right of the indicator.
  const bool CurrentVisible =
      (Col() >= LeftCol() && Col() <= DrawInfo.Horz.LastFullVisibleCell) ||
      (FOptions.Contains(dgFixedEditable) && Col() < FixedCols() && Col() >= FIndicatorOffset);
  // The focus frame is drawn only when no editor, shown control or row selection already marks the
  // current cell, and only on an open, focused grid at run time.
  if (!ComponentState().Contains(csDesigning) && Active && FDataLink->Active() &&
      !ShowsCellControlOverCell() && Focused() && !FOptions.Contains(dgAlwaysShowEditor) &&
      !FOptions.Contains(dgRowSelect) && CurrentVisible) {
    RECT Cell{};
    GetCellRect(Col(), Row(), Cell);
    // GetCellRect trims a data row to the default row height, so in a taller row the frame
    // surrounds only the top part. For example, a 60-pixel row with a default height of 18 gets an
    // 18-pixel frame.
    if (!IsEmptyRect(Cell)) kvDrawFocusFrame(Canvas, Cell);
  }

  if (FOptions.Contains(dgShowFooter)) PaintFooter(DrawInfo);
  // Mirroring is switched off before the flush, because BitBlt copies by device pixels.
  if (UseRightToLeftAlignment()) SetCanvasRightToLeft(false);
  // In direct mode, WMPaint copies the buffer to the screen after the inherited handler returns.
  if (!Direct) FlushPaintBitmap();
}

void TkvCustomDBGrid::FlushPaintBitmap() {
  TCanvas* Screen = Canvas();
  // The area is clamped to the bitmap, because FUpdateRect may reach past it. If the clamped area
  // is empty, the whole bitmap is copied.
  RECT Client{0, 0, FPaintBitmap->Width(), FPaintBitmap->Height()};
  RECT Area = FUpdateRect;
  Area.right = std::min(Area.right, Client.right);
  Area.bottom = std::min(Area.bottom, Client.bottom);
  if (IsEmptyRect(Area)) Area = Client;
  HDC Target = Screen->Handle();
  HDC Source = FPaintBitmap->Canvas()->Handle();
  // The screen is the source here, so the screen pixels under a shown control go into the bitmap
  // and are then blitted back onto themselves.
  CopyShownControlsFrom(Target, Source);
  BitBlt(Target, Area.left, Area.top, Area.right - Area.left, Area.bottom - Area.top, Source, Area.left,
         Area.top, SRCCOPY);
}

// ---- the cells -------------------------------------------------------------------------------------

void TkvCustomDBGrid::PaintRegion(const TGridDrawInfo& DrawInfo, int FirstCol, int FirstRow, int StartX,
                                  int StartY, int StopX, int StopY, TGridDrawState IncludeState,
                                  const RECT& Clip) {
  // These values are worked out once per region, not once per cell.
  const bool Focused = IsActiveControl();
  const TGridRect Sel = Selection();
  // In buffered mode, the cells are tested only against the DC's clip. In direct mode, they are
  // also tested against the update rectangle.
  const bool Buffered = !PaintsDirectly();
  const bool EditorShown = TCustomGrid::Options().Contains(goEditing) && EditorMode() &&
                           !ComponentState().Contains(csDesigning) && InplaceEditor() &&
                           InplaceEditor()->Visible();
  HDC DC = GetDrawCanvas()->Handle();
  int Y = StartY;
  // Rows are walked from FirstRow until the next row would start at or below StopY. A row with a
  // negative height is skipped without taking any space.
  for (int ARow = FirstRow; ARow < RowCount() && Y < StopY; ++ARow) {
    const int RowHeight = RowHeights(ARow);
    if (RowHeight < 0) continue;
    int X = StartX;
    for (int ACol = FirstCol; ACol < ColCount() && X < StopX; ++ACol) {
      const int ColWidth = ColWidths(ACol);
      // A column with a negative width is skipped without moving X. A zero-width column moves X by
      // the line width and is then skipped at the visibility test.
      if (ColWidth < 0) continue;
      RECT Where{X, Y, X + ColWidth, Y + RowHeight};
      X += ColWidth + DrawInfo.Horz.EffectiveLineWidth;
      // A cell draws its own row line below it: it is painted also when only that line is due.
      const RECT WithLines{Where.left, Where.top, Where.right + DrawInfo.Horz.EffectiveLineWidth,
                           Where.bottom + DrawInfo.Vert.EffectiveLineWidth};
      // RectVisible checks the rectangle against the DC's clip, which in direct mode is the update
      // region. Cells wholly outside it are not drawn.
      if (ColWidth == 0 || !RectVisible(DC, &WithLines)) continue;
      if (!Buffered && !Intersects(WithLines, Clip)) continue;
      // Fixed cells never get the focused or selected state. Only scrolling cells are compared
      // with the current cell and the selection.
      TGridDrawState State = IncludeState;
      if (!State.Contains(gdFixed)) {
        if (Focused && ACol == Col() && ARow == Row()) State.Include(gdFocused);
        if (ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom)
          State.Include(gdSelected);
      }
      // The cell under a visible in-place editor is not drawn, because the editor covers it.
      if (EditorShown && ACol == Col() && ARow == Row()) continue;
      // A grouped title is drawn in two passes. First the whole group header is drawn with this
      // cell's state, then the column's own title in the lower half. Every visible column of a
      // group redraws the shared header.
      if (ARow == 0 && FOptions.Contains(dgTitles)) {
        if (!ColumnOfDataCol(DataColumnOf(ACol))->GroupName().empty()) {
          int First = ACol, Last = ACol;
          RECT Header{};
          GetGroupHeaderRect(ACol, 0, First, Last, true, Header);
          DrawCell(ACol, ARow, Header, State);
        }
        GetTitleRect(ACol, ARow, Where);
      }
      DrawCell(ACol, ARow, Where, State);
    }
    Y += RowHeight + DrawInfo.Vert.EffectiveLineWidth;
  }
}

void TkvCustomDBGrid::PaintCells(const TGridDrawInfo& DrawInfo) {
  // Switching on here means the cell rectangles from CellRect, which follow the layout, land
  // mirrored on the screen.
  if (UseRightToLeftAlignment()) SetCanvasRightToLeft(true);
  const TGridAxisDrawInfo& Horz = DrawInfo.Horz;
  const TGridAxisDrawInfo& Vert = DrawInfo.Vert;
  // The update rectangle is where the cells show; the cells are walked along their layout.
  const RECT Clip = MirroredRect(FUpdateRect);
  const TGridDrawState Fixed{gdFixed};
  // The corner is drawn first: the fixed columns by the fixed rows. Then come the titles of the
  // scrolling columns from LeftCol.
  PaintRegion(DrawInfo, 0, 0, 0, 0, Horz.FixedBoundary, Vert.FixedBoundary, Fixed, Clip);
  PaintRegion(DrawInfo, LeftCol(), 0, Horz.FixedBoundary, 0, Horz.GridBoundary, Vert.FixedBoundary, Fixed,
              Clip);
  // The fixed columns of the records from TopRow, and the scrolling data cells, exist only while
  // the data link is active.
  if (FDataLink->Active()) {
    PaintRegion(DrawInfo, 0, TopRow(), 0, Vert.FixedBoundary, Horz.FixedBoundary, Vert.GridBoundary, Fixed,
                Clip);
    PaintRegion(DrawInfo, LeftCol(), TopRow(), Horz.FixedBoundary, Vert.FixedBoundary, Horz.GridBoundary,
                Vert.GridBoundary, TGridDrawState{}, Clip);
  }
  if (UseRightToLeftAlignment()) SetCanvasRightToLeft(false);
}

// ---- rectangles ------------------------------------------------------------------------------------

void TkvCustomDBGrid::GetCellRect(int ACol, int ARow, RECT& Rect) {
  // A cell that is not shown comes back empty and is returned as it is.
  Rect = CellRect(ACol, ARow);
  if (IsEmptyRect(Rect)) return;
  // The width is set from the column width, which drops the grid-line pixel.
  Rect.right = Rect.left + ColWidths(ACol);
  // A data row is limited to the default row height, while title rows keep their full height. For
  // example, a 60-pixel data row becomes 18 pixels tall when the default is 18.
  if (DataRowOf(ARow) >= 0) Rect.bottom = Rect.top + TCustomGrid::DefaultRowHeight();
}

void TkvCustomDBGrid::GetTitleRect(int ACol, int ARow, RECT& Rect) {
  Rect = CellRect(ACol, ARow);
  if (IsEmptyRect(Rect)) return;
  Rect.right = Rect.left + ColWidths(ACol);
  // A grouped column's own title takes the lower half of the title row. For example, an 18-pixel
  // title row at top 0 gives a title top of 9.
  if (ACol >= FIndicatorOffset && !ColumnOfDataCol(ACol - FIndicatorOffset)->GroupName().empty())
    Rect.top = Rect.top + (Rect.bottom - Rect.top) / 2;
}

void TkvCustomDBGrid::GetGroupHeaderRect(int ACol, int, int& FirstCol, int& LastCol, bool VisibleOnly,
                                         RECT& Rect) {
  // An ungrouped column, the indicator, or a cell that is not shown returns its single cell, with
  // FirstCol and LastCol both set to ACol.
  Rect = CellRect(ACol, 0);
  FirstCol = LastCol = ACol;
  const std::string Group =
      ACol >= FIndicatorOffset ? ColumnOfDataCol(ACol - FIndicatorOffset)->GroupName() : "";
  if (Group.empty() || IsEmptyRect(Rect)) return;
  auto GroupOf = [this](int Column) {
    return Column >= FIndicatorOffset ? ColumnOfDataCol(Column - FIndicatorOffset)->GroupName()
                                      : std::string();
  };
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  // With VisibleOnly set, the scan stays between the left column (never the indicator) and one
  // column past the last fully visible one. That takes in a partly shown column.
  const int LowLimit = VisibleOnly ? std::max(LeftCol(), FIndicatorOffset) : FIndicatorOffset;
  const int HighLimit =
      VisibleOnly ? std::min(ColCount() - 1, DrawInfo.Horz.LastFullVisibleCell + 1) : ColCount() - 1;
  while (FirstCol - 1 >= LowLimit && GroupOf(FirstCol - 1) == Group) --FirstCol;
  while (LastCol + 1 <= HighLimit && GroupOf(LastCol + 1) == Group) ++LastCol;
  // One pixel of column line is counted between columns only when column lines are drawn.
  const int Line = FOptions.Contains(dgColLines) ? 1 : 0;
  int Left;
  const RECT FirstCell = CellRect(FirstCol, 0);
  if (!IsEmptyRect(FirstCell)) {
    Left = FirstCell.left;
  } else {
    // The group's first columns are scrolled out: the header starts that much left of the left
    // column, so its centred name stays where it would be.
    Left = CellRect(LeftCol(), 0).left;
    // For example, suppose columns 3..5 form a group, LeftCol is 4, each column is 60 wide and
    // column lines are on. Then Left is CellRect(4).left - 61.
    for (int Column = FirstCol; Column < LeftCol(); ++Column) Left -= ColWidths(Column) + Line;
  }
  int Right = Left;
  // Continuing that example: Right = Left + 60 + 1 + 60 + 1 + 60, which is Left + 182. No line is
  // added after the last column.
  for (int Column = FirstCol; Column <= LastCol; ++Column)
    Right += ColWidths(Column) + (Column < LastCol ? Line : 0);
  const int Top = Rect.top;
  // The header takes the upper half of title row 0. Integer division gives it the smaller half
  // when the height is odd.
  Rect = RECT{Left, Top, Right, Top + RowHeights(0) / 2};
}

void TkvCustomDBGrid::GetTitleRectUnderGroup(int ACol, int ARow, int Y, RECT& Rect) {
  // Without titles there is no title area, and the empty rectangle says so.
  if (!FOptions.Contains(dgTitles)) {
    Rect = RECT{0, 0, 0, 0};
    return;
  }
  const std::string Group =
      ACol >= FIndicatorOffset ? ColumnOfDataCol(ACol - FIndicatorOffset)->GroupName() : "";
  RECT Title = CellRect(ACol, 0);
  if (!IsEmptyRect(Title)) Title.right = Title.left + ColWidths(ACol);
  if (Group.empty()) {
    Rect = Title;
    return;
  }
  const int Half = Title.top + (Title.bottom - Title.top) / 2;
  // This serves a hit test at height Y. The upper half answers with the full group span, including
  // columns scrolled out, stretched to the whole title height. The lower half answers with the
  // column's own half.
  if (Y < Half) {
    int First = ACol, Last = ACol;
    GetGroupHeaderRect(ACol, ARow, First, Last, false, Rect);
    Rect.top = Title.top;
    Rect.bottom = Title.bottom;
  } else {
    Rect = Title;
    Rect.top = Half;
  }
}

int TkvCustomDBGrid::RowBottom(const TGridDrawInfo& DrawInfo) {
  const int Last = DrawInfo.Vert.LastFullVisibleCell;
  const RECT Cell = CellRect(LeftCol(), Last);
  // The result is one past the bottom of the last fully visible row, measured in the left column.
  return Cell.bottom + 1;
}

int TkvCustomDBGrid::LastColumnWithRect(const TGridDrawInfo&) {
  int Last = LeftCol();
  const int ARow = RowCount() - 1;
  // The walk stops at the first column whose cell in the last row is not shown. The result is
  // never less than LeftCol, even when nothing is shown.
  for (int ACol = LeftCol(); ACol < ColCount(); ++ACol) {
    if (IsEmptyRect(CellRect(ACol, ARow))) break;
    Last = ACol;
  }
  return Last;
}

bool TkvCustomDBGrid::EveryColumnFits(const TGridDrawInfo& DrawInfo) const {
  // The grid fits when the last fully visible column is the final column.
  return ColCount() == DrawInfo.Horz.LastFullVisibleCell + 1;
}

bool TkvCustomDBGrid::IsWhiteBackground() {
  // A background picture filling the data cells counts as white, so glsDynamic draws single lines
  // over it.
  return ColorToRGB(Color()) == TColor(0xFFFFFF) || FPaintOptions->IsFillDataCells();
}

// ---- padding ---------------------------------------------------------------------------------------

void TkvCustomDBGrid::PaintPadding(const TGridDrawInfo& DrawInfo) {
  // Padding is painted only when every column fits, leaving blank space to the right of the last
  // column.
  if (!EveryColumnFits(DrawInfo)) return;
  TCanvas* Canvas = GetDrawCanvas();
  const RECT Client = ClientRect();
  const RECT LastCell = CellRect(ColCount() - 1, 0);
  // X0 is the first pixel after the last column and its line. For example, a left of 300, a width
  // of 80 and column lines on give 381.
  const int X0 = LastCell.left + ColWidths(ColCount() - 1) + (FOptions.Contains(dgColLines) ? 1 : 0);
  const int X1 = Client.right;
  if (X1 <= X0 - 1) return;
  const int Top = 0;
  const bool RowLinesInData = LineAllowance() != 0;
  const int TitleBottom = FTitleOffset ? RowHeights(0) : 0;
  const bool PictureFills = FPaintOptions->IsFillDataCells();
  const TColor Highlight = FLineColors->HighlightColor();
  switch (FPadColumnStyle) {
    // This style paints the whole strip in the fixed colour with a light line at its left. When
    // lines are hidden, the strip starts one pixel further left to cover the line's place.
    case pcsPadHeaderAndData:
      PaintFixedBackground(RECT{FHideAllLines ? X0 - 1 : X0, Top, X1, Client.bottom}, -1, FTitleColor);
      if (!FHideAllLines) VLine(Canvas, Highlight, X0, Top, Client.bottom);
      break;
    case pcsPadHeader: {
      if (!FOptions.Contains(dgTitles) && !PictureFills) break;
      // The header style paints the title height in the fixed colour. The data part gets the
      // background picture only when the picture fills the data cells.
      const int Bottom = PictureFills ? Client.bottom : TitleBottom + (RowLinesInData ? 1 : 0);
      if (FOptions.Contains(dgTitles))
        PaintFixedBackground(
            RECT{FHideAllLines ? X0 - 1 : X0, Top, X1, FHideAllLines ? TitleBottom : TitleBottom + 1}, -1,
            FTitleColor);
      if (Bottom > TitleBottom + 1) PaintDataBackground(RECT{X0, TitleBottom + 1, X1, Bottom}, -1, Color());
      if (FOptions.Contains(dgColLines) && !FHideAllLines)
        VLine(Canvas, Highlight, X0, Top, DrawInfo.Vert.GridBoundary + 1);
      break;
    }
    case pcsPlain:
      if (!PictureFills) break;
      // The plain style paints only over a background picture, so that the strip matches the data
      // cells.
      PaintDataBackground(RECT{X0, Top, X1, Client.bottom}, -1, Color());
      if (FOptions.Contains(dgColLines) && !FHideAllLines)
        VLine(Canvas, Highlight, X0, Top, DrawInfo.Vert.GridBoundary + 1);
      break;
  }
}

// ---- lines -----------------------------------------------------------------------------------------

void TkvCustomDBGrid::DrawGridLines(const TGridDrawInfo& DrawInfo) {
  TCanvas* Canvas = GetDrawCanvas();
  // The lines are filled with brushes. The pen is set and its colour is saved here only so that it
  // is restored at the end.
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  const TColor SavedPen = Canvas->Pen()->Color();
  // When mirrored, each 3-D line swaps the pixels of its dark and light halves. The dark half then
  // stays on the screen's left and the light half on its right in both directions.
  const int Rtl = UseRightToLeftAlignment() ? 1 : 0;
  const TkvGridLineColors& Colors = *FLineColors;
  const RECT Client = ClientRect();
  const bool White = IsWhiteBackground();
  // A single line is drawn for glsSingle, or for glsDynamic over a white or picture background.
  // Otherwise each line is a 3-D pair.
  const bool Single = FLineStyle == glsSingle || (FLineStyle == glsDynamic && White);
  const bool Active = FDataLink->Active();
  const bool Fits = EveryColumnFits(DrawInfo);
  const bool RowLinesInData = LineAllowance() != 0;

  RECT Corner = CellRect(0, 0);
  int TitleBottom = Corner.bottom;
  // When the corner cell is not shown, the bottom of the fixed area stands in for the title
  // bottom.
  if (TitleBottom == 0) TitleBottom = DrawInfo.Vert.FixedBoundary - 1;
  const int LastVisible = std::min(ColCount() - 1, DrawInfo.Horz.LastFullVisibleCell);
  auto LeftOf = [this](int ACol) {
    RECT Title{};
    GetTitleRect(ACol, 0, Title);
    return int(Title.left);
  };
  auto RightOf = [this](int ACol) { return int(CellRect(ACol, 0).left + ColWidths(ACol)); };
  int RightEdge = Client.right;
  // When the columns fit, the lines stop at the last column, except with header padding, which
  // runs them to the client edge.
  if (Fits && FPadColumnStyle != pcsPadHeader) RightEdge = RightOf(ColCount() - 1);
  int DataBottom = CellRect(0, DrawInfo.Vert.LastFullVisibleCell).bottom;
  if (DataBottom == 0) DataBottom = DrawInfo.Vert.GridBoundary;

  if (!FHideAllLines) {
    // 1. Vertical lines of the scrolling data columns.
    if (FOptions.Contains(dgColLines) && Active) {
      const int Y0 = FOptions.Contains(dgTitles) ? TitleBottom : 0;
      for (int ACol = LeftCol(); ACol <= LastVisible; ++ACol) {
        const int X = RightOf(ACol);
        if (Single) {
          VLine(Canvas, Colors.DataColor(), X, Y0, DataBottom + 1);
        } else {
          VLine(Canvas, Colors.ShadowColor(), X + Rtl, Y0, DataBottom + 1);
          VLine(Canvas, Colors.HighlightColor(), X - Rtl + 1, Y0, DataBottom + 1);
        }
        // The loop stops after the first line drawn past the client's right edge.
        if (X > Client.right) break;
      }
    }
    // 2. The line under the current cell.
    if (FOptions.Contains(dgRowLines) && !FOptions.Contains(dgRowSelect) && Active) {
      RECT Cell{};
      GetCellRect(Col(), Row(), Cell);
      if (!IsEmptyRect(Cell)) {
        TkvCacheColInfoItem* Cache = ColumnCache(Col());
        // The colour follows what DrawCellRowLine recorded for the column's first data row. A
        // column without a cache entry counts as white.
        const bool FirstRowWhite = Cache ? Cache->FirstRowWhite : true;
        const bool SingleHere = FLineStyle == glsSingle || (FLineStyle == glsDynamic && FirstRowWhite);
        HLine(Canvas, SingleHere ? Colors.DataColor() : Colors.ShadowColor(), Cell.left, Cell.right + 1,
              Cell.bottom);
      }
    }
    // 3. The fixed area.
    if (Active && FixedCols() > 0) {
      const int FixedRight = DrawInfo.Horz.FixedBoundary - 1;
      if (!FOptions.Contains(dgRowLinesDisableFixed) || FOptions.Contains(dgTitles)) {
        const int LastRow = VisibleRowCount();
        // With dgRowLinesDisableFixed set, only the last line is drawn, across to RightEdge.
        // Otherwise every fixed row gets a line across the fixed columns.
        const int FirstRow = FOptions.Contains(dgRowLinesDisableFixed) ? LastRow : 0;
        for (int Index = FirstRow; Index <= LastRow; ++Index) {
          // Positions below FixedRows are the fixed rows themselves, and later positions count
          // from TopRow. For example, with FixedRows = 1 and TopRow = 5, position 2 is row 6.
          const int ARow = Index < FixedRows() ? Index : Index - FixedRows() + TopRow();
          if (ARow >= RowCount()) break;
          const RECT Cell = CellRect(0, ARow);
          if (IsEmptyRect(Cell)) continue;
          const int Y = Cell.bottom;
          const int XEnd = FOptions.Contains(dgRowLinesDisableFixed) ? RightEdge : FixedRight + 1;
          const bool IsTitle = ARow < FTitleOffset;
          const bool IsLast = Index == LastRow;
          bool Fixed = IsTitle || !FOptions.Contains(dgHideBottomDataLine);
          // Without titles, the last position gets no dark line. A light line is drawn under it
          // only with full padding.
          if (IsLast && FTitleOffset == 0) Fixed = false;
          if (Fixed) HLine(Canvas, Colors.FixedColor(), 0, XEnd, Y);
          if (!IsLast || FPadColumnStyle == pcsPadHeaderAndData)
            HLine(Canvas, Colors.HighlightColor(), 0, XEnd, Y + 1);
        }
      }
      if (!FOptions.Contains(dgColLinesDisableFixed)) {
        // The fixed column lines stop at the last fully visible row. They end one pixel higher
        // when row lines are drawn.
        const int Bottom = RowBottom(DrawInfo) - (FOptions.Contains(dgRowLines) ? 1 : 0);
        for (int ACol = 0; ACol < FixedCols(); ++ACol) {
          // Without column lines, the line moves one pixel left into the column's own width.
          const int X = RightOf(ACol) - (FOptions.Contains(dgColLines) ? 0 : 1);
          VLine(Canvas, Colors.FixedColor(), X + Rtl, 0, Bottom);
          VLine(Canvas, Colors.HighlightColor(), X - Rtl + 1, 0, Bottom);
          // With an indicator, an extra light line marks the grid's left edge.
          if (ACol == 0 && FOptions.Contains(dgIndicator))
            VLine(Canvas, Colors.HighlightColor(), -Rtl, 0, Bottom);
        }
      }
    }
    // 4. The title row.
    if (FOptions.Contains(dgTitles)) {
      // When data rows leave no line allowance, the title's bottom line moves one pixel up into
      // the title.
      const int Y1 = TitleBottom - (RowLinesInData ? 0 : 1);
      auto GroupOf = [this](int ACol) {
        return ACol >= FIndicatorOffset && ACol < ColCount()
                   ? ColumnOfDataCol(ACol - FIndicatorOffset)->GroupName()
                   : std::string();
      };
      for (int ACol = 0; ACol <= LastVisible; ++ACol) {
        // Scrolled-out columns between the fixed columns and LeftCol have no title to frame.
        if (ACol >= FixedCols() && ACol < LeftCol()) continue;
        const RECT Cell = CellRect(ACol, 0);
        if (IsEmptyRect(Cell)) continue;
        RECT Title{};
        GetTitleRect(ACol, 0, Title);
        const int L = LeftOf(ACol);
        const int R = RightOf(ACol);
        const int RLine = FOptions.Contains(dgColLines) ? R : R - 1;
        const std::string Group = GroupOf(ACol);
        HLine(Canvas, Colors.HighlightColor(), L + Rtl, R, 0);
        // Columns of the same group share the upper half. Where a neighbour has the same group,
        // the vertical line between them starts at the title's half instead of at 0.
        const bool SharesLeft = !Group.empty() && ACol > FIndicatorOffset && GroupOf(ACol - 1) == Group;
        VLine(Canvas, Colors.HighlightColor(), L - Rtl, SharesLeft ? Title.top : 0, Y1);
        const bool SharesRight = !Group.empty() && GroupOf(ACol + 1) == Group;
        if (!Group.empty()) {
          HLine(Canvas, Colors.HighlightColor(), L, R + (SharesRight ? 1 : 0), 0);
          HLine(Canvas, Colors.HighlightColor(), L, R + 1, Title.top);
          // For a grouped title, a dark and light pair just above the lower half separates the
          // column's title from the group header.
          HLine(Canvas, Colors.FixedColor(), L, R + 1, Title.top - 1);
        }
        VLine(Canvas, Colors.FixedColor(), RLine + Rtl, SharesRight ? Title.top : 0, Y1);
        // After the last column, a light top line runs on to the client edge. Header padding also
        // gets a bottom line.
        if (ACol == ColCount() - 1) {
          if (FPadColumnStyle != pcsPlain || FPaintOptions->IsFillDataCells())
            HLine(Canvas, Colors.HighlightColor(), R, Client.right, 0);
          if (FPadColumnStyle == pcsPadHeader) HLine(Canvas, Colors.FixedColor(), R, Client.right, Y1);
        }
        HLine(Canvas, Colors.FixedColor(), L - 1, R, Y1);
        if (FTitleButtons) {
          // Title buttons get a shadow at their right, unless a title is held pressed, and a
          // shadow above their bottom line.
          if (FPressedTitleCol < 0) VLine(Canvas, Colors.ShadowColor(), RLine - 1, Title.top, Y1);
          HLine(Canvas, Colors.ShadowColor(), L - 1, R, Y1 - 1);
        }
      }
    }
    // 5. The right edge of a grid whose columns all fit.
    if (Active && Fits) {
      const bool BothLines = FOptions.Contains(dgRowLines) && FOptions.Contains(dgColLines);
      // When both row and column lines are drawn, the cells' own lines already close the right
      // edge.
      if (!BothLines) {
        VLine(Canvas, Colors.FixedColor(), RightEdge, 0, TitleBottom);
        if (FPadColumnStyle != pcsPlain) {
          const TColor Edge = FPadColumnStyle == pcsPadHeaderAndData ? Colors.FixedColor()
                              : White                                ? Colors.DataColor()
                                                                     : Colors.ShadowColor();
          VLine(Canvas, Edge, RightEdge, TitleBottom + 1, DataBottom);
          VLine(Canvas, Colors.HighlightColor(), RightEdge + 1, 0, DataBottom);
        }
      }
    }
  }
  // 6. The held title button.
  DrawPressedTitle();
  // 7. Below the last record.
  if (FPadColumnStyle == pcsPadHeaderAndData || FPaintOptions->IsFillDataCells()) {
    int Y = RowBottom(DrawInfo);
    // With fewer records than visible rows, the edge lies at the first empty row. For example, 3
    // records with one title row give row 4's top. Without such a row, the edge lies one past the
    // last row.
    if (IsDataSetOpen() && FDataLink->RecordCount() < VisibleRowCount()) {
      const int AfterLast = FDataLink->RecordCount() + FTitleOffset;
      if (AfterLast < RowCount())
        Y = CellRect(0, AfterLast).top;
      else
        Y = CellRect(0, RowCount() - 1).bottom + 1;
    }
    if (!FHideAllLines) {
      const int LeftEdge = CellRect(LeftCol(), 0).left;
      HLine(Canvas, Colors.FixedColor(), 0, LeftEdge, Y - 1);
      HLine(Canvas, White ? Colors.DataColor() : Colors.ShadowColor(), LeftEdge, RightEdge, Y - 1);
      VLine(Canvas, Colors.HighlightColor(), 0, Y, Client.bottom);
      HLine(Canvas, Colors.HighlightColor(), 0, RightEdge, Y);
    }
    // Full padding fills the space under the last record with the fixed colour, below the light
    // line when lines are shown.
    if (FPadColumnStyle == pcsPadHeaderAndData && Y < Client.bottom)
      PaintFixedBackground(RECT{1, FHideAllLines ? Y : Y + 1, Client.right, Client.bottom}, -1, FTitleColor);
  }
  Canvas->Pen()->SetColor(SavedPen);
}

void TkvCustomDBGrid::DrawCellRowLine(RECT Rect, int ACol, TGridDrawState State, int ARow) {
  // The row's full height is used, not the trimmed data height, so the line lies under the whole
  // row.
  Rect.bottom = Rect.top + RowHeights(ARow);
  const bool Fixed = State.Contains(gdFixed);
  const int DataRow = DataRowOf(ARow);
  // Once FSkipRowLine is set, the method returns at once. It sets the flag itself and never clears
  // it.
  if (FSkipRowLine || (Fixed && DataRow >= 0 && FOptions.Contains(dgRowLinesDisableFixed)) ||
      (!Fixed && !FOptions.Contains(dgRowLines)))
    return;
  FSkipRowLine = true;
  TCanvas* Canvas = GetDrawCanvas();
  // For glsDynamic, whiteness is judged by the brush the cell was just filled with. Otherwise it
  // is judged by the grid colour.
  bool White = ColorToRGB(FLineStyle == glsDynamic ? Canvas->Brush()->Color() : Color()) == TColor(0xFFFFFF);
  TkvCacheColInfoItem* Cache = ColumnCache(ACol);
  // The first data row's result is stored per column for the current-cell line in DrawGridLines.
  // It is stored before the picture fill forces white.
  if (DataRow == 0 && Cache) Cache->FirstRowWhite = White;
  if (FPaintOptions->IsFillDataCells()) White = true;
  const int DataCol = DataColumnOf(ACol);
  // Title rows and the indicator column have no data row or data column and stop here, after the
  // record above.
  if (DataRow < 0 || DataCol < 0) return;
  const TColor Active = FPaintOptions->ActiveRecordColor();
  // On a white grid, a highlighted row filled with the highlight or active-record colour still
  // gets single lines.
  if (ColorToRGB(Color()) == TColor(0xFFFFFF) && IsRowHighlighted(ACol, DataRow, State, std::string()) &&
      (Canvas->Brush()->Color() == clHighlight || (Active != clNone && Canvas->Brush()->Color() == Active))) {
    White = true;
    if (Cache) Cache->FirstRowWhite = true;
  }
  const TkvGridLineColors& Colors = *FLineColors;
  if (FOptions.Contains(dgRowLines)) {
    if (FLineStyle == glsSingle || (FLineStyle == glsDynamic && White)) {
      HLine(Canvas, Colors.DataColor(), Rect.left, Rect.right + 1, Rect.bottom);
    } else {
      HLine(Canvas, Colors.ShadowColor(), Rect.left, Rect.right + 1, Rect.bottom);
      // The light top line is left out on the current row while the grid is entered or always
      // shows its editor, with row select or an active-record colour.
      const bool CurrentRow = ARow == Row() && (FEntered || FOptions.Contains(dgAlwaysShowEditor)) &&
                              (FOptions.Contains(dgRowSelect) || Active != clNone);
      if (!CurrentRow) HLine(Canvas, Colors.HighlightColor(), Rect.left, Rect.right + 1, Rect.top);
    }
  }
}

void TkvCustomDBGrid::DrawPressedTitle() {
  // Nothing is drawn without a held title column, title buttons or titles, or while a drag image
  // is painted.
  if (FPressedTitleCol < 0 || !FTitleButtons || !FOptions.Contains(dgTitles) || FPaintingDragImage) return;
  TCanvas* Canvas = GetDrawCanvas();
  RECT Rect{};
  if (FPressedGroupTitle) {
    int First = FPressedTitleCol, Last = FPressedTitleCol;
    GetGroupHeaderRect(FPressedTitleCol, 0, First, Last, true, Rect);
    // The group header is shortened by one pixel so that its sunken frame stays above the line at
    // the half.
    --Rect.bottom;
  } else {
    GetTitleRect(FPressedTitleCol, 0, Rect);
  }
  if (IsEmptyRect(Rect)) return;
  // Without a row line allowance, the frame stops two pixels above the bottom.
  const int Bottom = Rect.bottom - (LineAllowance() ? 0 : 2);
  const TColor SavedPen = Canvas->Pen()->Color();
  // The black outer and gray inner lines at the top and left make the title look pushed in. A
  // group header gets no gray bottom line.
  VLine(Canvas, clBlack, Rect.left, Rect.top, Bottom);
  HLine(Canvas, clBlack, Rect.left, Rect.right, Rect.top);
  VLine(Canvas, TColor(0x808080), Rect.left + 1, Rect.top + 1, Bottom);
  if (!FPressedGroupTitle) HLine(Canvas, TColor(0x808080), Rect.left + 1, Rect.right, Bottom - 1);
  Canvas->Pen()->SetColor(SavedPen);
}

// ---- the footer ------------------------------------------------------------------------------------

void TkvCustomDBGrid::PaintFooter(const TGridDrawInfo& DrawInfo) {
  TCanvas* Canvas = GetDrawCanvas();
  const int LastCol = LastColumnWithRect(DrawInfo);
  RECT Band = GetFooterRect();
  // The band's height comes from FooterBandHeight, not from the footer rectangle.
  Band.bottom = Band.top + FooterBandHeight();
  // The plain style ends the band at the right of the last column with a shown cell.
  if (FPadColumnStyle == pcsPlain) Band.right = CellRect(LastCol, 0).left + ColWidths(LastCol);
  PaintFixedBackground(Band, -1, FFooterColor);
  const TkvGridLineColors& Colors = *FLineColors;
  VLine(Canvas, Colors.HighlightColor(), Band.left, Band.top - 1, Band.bottom);
  // The plain style, and header padding with a border, get a full black and light frame. Every
  // style gets the black bottom line.
  if (FPadColumnStyle == pcsPlain ||
      (FPadColumnStyle == pcsPadHeader && TCustomGrid::BorderStyle() != bsNone)) {
    HLine(Canvas, clBlack, Band.left, Band.right, Band.top - 1);
    VLine(Canvas, clBlack, Band.right - 1, Band.top - 1, Band.bottom);
    HLine(Canvas, Colors.HighlightColor(), Band.left, Band.right - 1, Band.top);
    VLine(Canvas, Colors.HighlightColor(), Band.left, Band.top, Band.bottom);
    HLine(Canvas, clBlack, Band.left, Band.right, Band.bottom - 2);
  }
  HLine(Canvas, clBlack, Band.left, Band.right, Band.bottom - 1);
  if (!FDataLink->Active()) return;
  const bool Padding = FPadColumnStyle != pcsPlain;
  // Footer cells are drawn for the fixed data columns after the indicator, then for the scrolling
  // columns from LeftCol to the last shown column.
  for (int ACol = FIndicatorOffset; ACol < FixedCols(); ++ACol)
    PaintFooterCell(ACol, Band, ACol == LastCol, Padding);
  for (int ACol = std::max(LeftCol(), FixedCols()); ACol <= LastCol; ++ACol)
    PaintFooterCell(ACol, Band, ACol == LastCol, Padding);
}

void TkvCustomDBGrid::PaintFooterCell(int ACol, const RECT& Band, bool IsLast, bool Padding) {
  const RECT Cell = CellRect(ACol, 0);
  if (IsEmptyRect(Cell)) return;
  TCanvas* Canvas = GetDrawCanvas();
  const int DataCol = ACol - FIndicatorOffset;
  TkvColumn* Column = ColumnOfDataCol(DataCol);
  // The handler below sees the text and may change the rectangle and brush, or cancel the default
  // drawing.
  const std::string Text = Column->FooterValue();
  bool DrawDefault = true;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(FFooterCellColor);
  Canvas->SetFont(Font());
  const int Width = ColWidths(ACol);
  RECT Rect{Cell.left, Band.top + 2, Cell.left + Width, Band.bottom - 2};
  TField* Field = Fields(DataCol);
  OnDrawFooterCell(this, Canvas, Rect, Field, Text, DrawDefault);
  // An empty footer value draws nothing, not even the frame.
  if (!DrawDefault || Text.empty()) return;
  // The background uses the brush colour as the handler left it.
  PaintFixedBackground(Rect, -1, Canvas->Brush()->Color());
  RECT Frame{Rect.left - 1, Band.top + 1, Rect.right, Band.bottom - 1};
  // The last column's frame reaches one pixel further when padding follows and there is room in
  // the client area.
  if (IsLast && Padding && Frame.right + 1 < ClientWidth()) ++Frame.right;
  const TkvGridLineColors& Colors = *FLineColors;
  const TColor SavedPen = Canvas->Pen()->Color();
  VLine(Canvas, Colors.ShadowColor(), Frame.left + 1, Frame.top, Frame.bottom);
  HLine(Canvas, Colors.ShadowColor(), Frame.left + 1, Frame.right, Frame.top);
  if (FOptions.Contains(dgFooter3DCells)) {
    VLine(Canvas, clBlack, Frame.left + 2, Frame.top + 1, Frame.bottom - 1);
    HLine(Canvas, clBlack, Frame.left + 2, Frame.right - 1, Frame.top + 1);
    HLine(Canvas, Colors.HighlightColor(), Frame.left + 1, Frame.right, Frame.bottom - 1);
    VLine(Canvas, Colors.HighlightColor(), Frame.right - 1, Frame.top, Frame.bottom);
    HLine(Canvas, clBtnFace, Frame.left + 2, Frame.right - 1, Frame.bottom - 2);
    VLine(Canvas, clBtnFace, Frame.right - 2, Frame.top + 1, Frame.bottom - 1);
  } else {
    HLine(Canvas, Colors.HighlightColor(), Frame.left + 1, Frame.right, Frame.bottom - 1);
    VLine(Canvas, Colors.HighlightColor(), Frame.right - 1, Frame.top, Frame.bottom);
  }
  Canvas->Pen()->SetColor(SavedPen);
  const TAlignment Alignment = Field ? Field->Alignment() : taLeftJustify;
  UINT Flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  Flags |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  const int TextHeight = Canvas->TextHeight("A");
  // The text starts 5 pixels into the frame and is 7 pixels narrower than the column. It is
  // centred vertically by the height of "A".
  RECT TextRect{Frame.left + 5, Frame.top + (Frame.bottom - Frame.top - TextHeight) / 2,
                Frame.left + 5 + Width - 7, Frame.bottom};
  HDC DC = Canvas->Handle();
  if (FCanvasMirrored) {
    // Mirrored coordinates run from the right, and a rectangle given right edge first draws
    // nothing: the text is placed by its measured width at the side its alignment takes when
    // read from the right, and drawn left-aligned, as in the cells.
    RECT Measured = TextRect;
    DrawTextA(DC, Text.c_str(), int(Text.size()), &Measured, Flags | DT_CALCRECT);
    // For example, for a text rectangle from 100 to 160 with a measured width of 20 and right
    // alignment, the rectangle becomes 140 to 160.
    const int TextWidth = std::min<int>(Measured.right - Measured.left, TextRect.right - TextRect.left);
    if (Alignment == taRightJustify)
      TextRect.left = TextRect.right - TextWidth;
    else if (Alignment == taCenter)
      TextRect.left += (TextRect.right - TextRect.left - TextWidth) / 2;
    TextRect.right = TextRect.left + TextWidth;
    Flags &= ~(DT_RIGHT | DT_CENTER);
  }
  SetBkMode(DC, TRANSPARENT);
  DrawTextA(DC, Text.c_str(), int(Text.size()), &TextRect, Flags);
}

// ---- the background of a hosted inspector ------------------------------------------------------------

void PaintCellBackgroundForControl(TkvCustomDBGrid* Grid, TCanvas* Canvas, const RECT& Rect) {
  // A missing grid or canvas paints nothing.
  if (!Grid || !Canvas) return;
  RECT Source{};
  Grid->GetCellRect(Grid->Col(), Grid->Row(), Source);
  // The source area starts at the current cell and has the target's size, so the picture lines up
  // with the cell behind the control.
  Source.right = Source.left + (Rect.right - Rect.left);
  Source.bottom = Source.top + (Rect.bottom - Rect.top);
  TkvGridPaintOptions* Options = Grid->PaintOptions();
  const int DataRow = Grid->DataRowOf(Grid->Row());
  const bool FixedColumn = Grid->Col() < Grid->FixedCols();
  const TkvAlternatingRowRegions Regions = Options->AlternatingRowRegions();
  // An alternating row in a column kind the regions include gets its copied picture or its colour,
  // and the background picture is not used.
  if (Options->AlternatingRowColor() != clNone && Grid->IsAlternatingRow(DataRow) &&
      ((FixedColumn && Regions.Contains(arrFixedColumns)) ||
       (!FixedColumn && Regions.Contains(arrDataColumns)))) {
    if (TkvBitmap* Copy = Options->AlternatingRowCopy()) {
      Canvas->CopyRect(Rect, Copy->Canvas(), Source);
    } else {
      Canvas->Brush()->SetColor(Options->AlternatingRowColor());
      Canvas->FillRect(Rect);
    }
    return;
  }
  // Without alternation, only a background picture that fills the data cells is copied. Otherwise
  // the canvas is left as it is.
  if (Options->IsFillDataCells()) Canvas->CopyRect(Rect, Options->BackgroundCopy()->Canvas(), Source);
}
