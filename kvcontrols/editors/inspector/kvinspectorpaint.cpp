// Painting of the inspector. The whole control is drawn into an off-screen bitmap (so a repaint
// never flickers through the cell backgrounds) and then copied to the screen. Each cell is drawn
// by DrawCell: the indicator row, caption cells with their tree indentation, expand buttons and
// tree lines, and value cells with their text, check box, or the image of a hosted editor.
// The grid lines come afterwards, in one of five styles chosen separately for the caption column
// and the data columns: they overlap the cells' edges by design (a line at y - 1 belongs to the
// row above), so they must be drawn after every cell.

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/inspector/kvinspectoredit.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// Paint builds the whole picture in a fixed order: it fills the backgrounds, runs OnBeforePaint,
// recounts the rows and draws every cell. It then draws the row lines, the vertical lines and the
// frames, takes off the mirroring, copies the bitmap to the screen and refreshes any hosted
// editor. The helpers never choose a canvas themselves; they ask GetPaintCanvas, which returns the
// bitmap only while FBitmapPainting is set and no copy is being painted. Right to left,
// MirrorPaintCanvas flips that canvas once and keeps the earlier mapping in FMirrorSaved. Places
// that must not appear flipped (check boxes, hosted controls) use that saved mapping to draw
// unflipped.
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Black = 0x000000;
constexpr TColor White = 0xFFFFFF;

// A horizontal line from X1 up to, not including, X2.
void HLine(TCanvas* Canvas, TColor Color, int X1, int X2, int Y) {
  // A reversed or empty span draws nothing, so callers can pass computed extents without checking
  // them. GDI's LineTo leaves out its end point, which is why X2 itself is never drawn.
  if (X2 <= X1) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->MoveTo(X1, Y);
  Canvas->LineTo(X2, Y);
}

// A vertical line from Y1 up to, not including, Y2.
void VLine(TCanvas* Canvas, TColor Color, int X, int Y1, int Y2) {
  if (Y2 <= Y1) return;
  Canvas->Pen()->SetColor(Color);
  Canvas->MoveTo(X, Y1);
  Canvas->LineTo(X, Y2);
}

// Sets the pen colour and hands the span to DrawDottedLine; an empty or reversed span is skipped,
// as in HLine.
void DottedHLine(TCanvas* Canvas, TColor Color, int X1, int X2, int Y) {
  if (X2 <= X1) return;
  Canvas->Pen()->SetColor(Color);
  DrawDottedLine(Canvas, POINT{X1, Y}, POINT{X2, Y});
}

// A null field gives false. DrawCell paints these types from AsString, clipped with an ellipsis,
// instead of from the display text.
bool IsMemoLikeField(const TField* Field) {
  return Field &&
         (Field->DataType() == ftMemo || Field->DataType() == ftOraBlob || Field->DataType() == ftOraClob);
}

}  // namespace

// Turns the mirroring on or off and does nothing when it is already in the asked state. A second
// call to turn it on therefore cannot overwrite FMirrorSaved, which keeps the mapping from before
// the first call.
void TkvDataInspector::MirrorPaintCanvas(bool On) {
  if (On == FPaintMirrored) return;
  TCanvas* Target = GetPaintCanvas();
  Target->RequiredState(TCanvasState{csHandleValid});
  HDC DC = Target->Handle();
  TMirrorSaved& Saved = FMirrorSaved;
  if (On) {
    // The canvas is the paint bitmap, or the host's device context with its origin at this
    // control's top left (a grid painting a copy of the table in a cell): the table is mirrored
    // around its own width in either, where the canvas put it.
    Saved.MapMode = GetMapMode(DC);
    GetWindowOrgEx(DC, &Saved.WindowOrg);
    // The height is kept at 1 or more so the viewport extent is never zero on an empty client
    // area.
    const int Width = ClientWidth(), Height = std::max(1, ClientHeight());
    SetMapMode(DC, MM_ANISOTROPIC);
    // With the window extent at -Width, a logical x lands at device Width - org.x - x (plus the
    // viewport origin): with Width 200 and origin 0, x 10 lands at 190 and x 199 at 1.
    SetWindowOrgEx(DC, Width - Saved.WindowOrg.x, Saved.WindowOrg.y, nullptr);
    SetViewportExtEx(DC, Width, Height, &Saved.ViewportExt);
    SetWindowExtEx(DC, -Width, Height, &Saved.WindowExt);
  } else {
    SetMapMode(DC, Saved.MapMode);
    SetWindowOrgEx(DC, Saved.WindowOrg.x, Saved.WindowOrg.y, nullptr);
    // Under MM_TEXT the mode fixes the extents itself, so the saved extents are written back only
    // when the earlier mode was anisotropic too.
    if (Saved.MapMode == MM_ANISOTROPIC) {
      SetWindowExtEx(DC, Saved.WindowExt.cx, Saved.WindowExt.cy, nullptr);
      SetViewportExtEx(DC, Saved.ViewportExt.cx, Saved.ViewportExt.cy, nullptr);
    }
  }
  FPaintMirrored = On;
}

// Paint sets FBitmapPainting, so every helper draws into the off-screen bitmap. In a copy, or
// outside Paint, the control's own canvas is used: in a copy that is the host's device context.
TCanvas* TkvDataInspector::GetPaintCanvas() {
  if (FBitmapPainting && !ControlState().Contains(csPaintCopy)) return FPaintBitmap->Canvas();
  return Canvas();
}

// ---- the whole control -------------------------------------------------------------------------

void TkvDataInspector::Paint() {
  // When focus is neither on the inspector nor on one of its direct children, a visible in-place
  // editor is hidden before drawing.
  TWinControl* Active = Screen ? Screen->ActiveControl() : nullptr;
  if (Active != this && !(Active && Active->Parent() == this)) {
    if (InplaceEditor() && InplaceEditor()->Visible()) HideEditor();
  }
  // Cached for DrawAllCells and DrawCell, which check it for every cell.
  FDesigning = ComponentState().Contains(csDesigning);
  const bool Copy = ControlState().Contains(csPaintCopy);
  if (!Copy) SyncComboWithItem();
  // This must be set before GetPaintCanvas is first called below; the scope exit clears it on
  // every way out, exceptions included.
  FBitmapPainting = true;
  // The background images are made at the control's size: a resize or a new colour made them
  // stale.
  if (FPaintOptions->BackgroundStale) FPaintOptions->PrepareBackground(false);
  // A copy painted into a host's cell is not this window's own paint: validating the window then
  // would drop the paint it still owes (shown over a grid's current cell while the grid painted
  // its copies into the other rows, the table stayed unpainted until something redrew it).
  const TScopeExit Done([this, Copy] {
    // Unmirroring has to come before FBitmapPainting is cleared: GetPaintCanvas would otherwise
    // return the control's canvas, and the bitmap would stay mirrored.
    MirrorPaintCanvas(false);
    FBitmapPainting = false;
    if (HandleAllocated() && !Copy) ValidateRect(Handle(), nullptr);
  });
  // A copy never touches the bitmap, so only the control's own paint resizes it to the client
  // area, at least 1 by 1.
  const int Width = ClientWidth(), Height = ClientHeight();
  if (!Copy && (FPaintBitmap->Width() != Width || FPaintBitmap->Height() != Height))
    FPaintBitmap->SetSize(std::max(1, Width), std::max(1, Height));
  TCanvas* Target = GetPaintCanvas();
  // Everything below is laid out from the left and lands mirrored on the canvas: the cells, the
  // lines and the frames alike, so the caption border shows where the mouse finds it. A copy
  // painted into a host's cell is mirrored too: it must show the rows as the table itself does.
  if (UseRightToLeftAlignment()) MirrorPaintCanvas(true);
  // This first result is used only to measure the area below the rows; Info is computed again
  // after OnBeforePaint and RecountRows, before the cells are drawn.
  TGridDrawInfo Info;
  CalcDrawInfo(Info);

  // A colour of clNone falls back to clWindow.
  const TColor Back = Color() == clNone ? clWindow : Color();
  Target->Brush()->SetStyle(bsSolid);
  Target->Brush()->SetColor(Back);
  // The fill starts at the caption column's right edge, because the caption column gets its own
  // fill further down. In a copy it is filled only with ovUseOwnBackgroundColors, so the host's
  // cell background otherwise shows through.
  if (!Copy || FOptions.Contains(ovUseOwnBackgroundColors))
    Target->FillRect(RECT{ColWidths(0), 0, Width, Height});

  // The area below the last row.
  int32_t LastBottom = Info.Vert.FixedBoundary;
  // Row heights plus one line width each, from the top row on: with a boundary of 20, three rows
  // of 18 and line width 1, LastBottom is 20 + 3 * 19 = 77.
  for (int32_t ARow = TopRow(); ARow < RowCount(); ++ARow)
    LastBottom += RowHeights(ARow) + Info.Vert.EffectiveLineWidth;
  const bool AllRowsShown = LastBottom <= Height;
  // Only when every row fits and there is still space under them; a copy leaves that area to its
  // host.
  if (!Copy && AllRowsShown && LastBottom < Height) {
    if (FOptions.Contains(ovFillNonCellArea)) {
      // A row of -1 keeps PaintCaptionBackground from using the alternating colour here.
      PaintCaptionBackground(RECT{0, LastBottom, Width, Height}, -1);
    } else {
      const RECT Below{ColWidths(0), LastBottom, Width, Height};
      if (FPaintOptions->IsFillDataCells()) {
        // The background copy is made at the control's size, so source and target share the same
        // coordinates.
        Target->CopyRect(Below, FPaintOptions->BackgroundCopy()->Canvas(), Below);
      } else {
        Target->Brush()->SetColor(Back);
        Target->FillRect(Below);
      }
    }
  }

  // Over a data grid's current cell, the table shows the grid's background there (its picture
  // or its alternating colour), as the cell would. Right to left the canvas is mirrored already,
  // and so is the copied picture, as the grid shows it around the table.
  if (!FOptions.Contains(ovUseOwnBackgroundColors) && !Copy)
    if (auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Parent()); Grid && Grid->InheritsFrom("TkvDBGrid"))
      PaintCellBackgroundForControl(Grid, Target, RECT{0, 0, Width, Height});

  // The caption column.
  if ((!Copy && !(Parent() && Parent()->InheritsFrom("TkvDBGrid"))) || FCaptionColor != clNone) {
    // The caption column is clipped to the client width, so a caption column wider than the
    // control does not draw past it.
    const RECT Captions{0, 0, std::min<int32_t>(ColWidths(0), Width), Height};
    if (TkvBitmap* Tinted = FPaintOptions->FixedColumnCopy()) {
      Target->CopyRect(Captions, Tinted->Canvas(), Captions);
    } else {
      Target->Brush()->SetColor(FCaptionColor == clNone ? clWindow : FCaptionColor);
      Target->FillRect(Captions);
    }
  }

  // The handler runs after the backgrounds and before any cell. PaintCaptionBackground leaves out
  // its plain fill while a handler is assigned, so whatever the handler painted under the captions
  // is not covered by that fill.
  if (OnBeforePaint) OnBeforePaint(this);
  RecountRows();
  CalcDrawInfo(Info);
  DrawAllCells(Info);

  // Row lines, from the top row down to the position just below the last row.
  int32_t Y = Info.Vert.FixedBoundary;
  // Inside a grid, the line below the last row is left to the grid.
  const bool InGrid = Parent() && Parent()->InheritsFrom("TCustomGrid");
  // The loop runs one step past the last row so that row also gets the line below it. It stops
  // once Y passes the grid extent, since rows lower down cannot be seen.
  for (int32_t ARow = TopRow(); ARow <= RowCount(); ++ARow) {
    if (ARow == RowCount() && InGrid) break;
    PaintRowLines(ARow, Y);
    if (ARow < RowCount()) Y += RowHeights(ARow) + Info.Vert.EffectiveLineWidth;
    if (Y > Info.Vert.GridExtent) break;
  }
  // The vertical lines come after the row lines and the frames come last, so the frames lie over
  // both.
  PaintVerticalLines();
  PaintFrames();
  // The mirroring is taken off before the copy, so the bitmap is read in plain device coordinates;
  // the scope exit's call then has nothing left to do.
  MirrorPaintCanvas(false);
  // The copied area is returned so the active editor below is redrawn only when the copy actually
  // reached it.
  const RECT Copied = CopyToScreen();

  // The in-place editor is invalidated and updated at once, so it is drawn again over the freshly
  // copied rows.
  if (UsesInplaceEdit() && InplaceEditor()) {
    InplaceEditor()->Invalidate();
    InplaceEditor()->Update();
  } else if (FActiveEditor && FActiveEditor->Visible()) {
    // The table does not clip its children, so the rows copied to the screen lie over the editor
    // wherever the two meet; the editor's own windows (a combo's text field) are not made invalid
    // by that, and would keep showing the rows' picture (after a page of scrolling, the row that
    // stood there before). The editor is drawn again whole where the copy reached it.
    RECT Bounds = FActiveEditor->BoundsRect(), Overlap{};
    if (IntersectRect(&Overlap, &Bounds, &Copied) && FActiveEditor->HandleAllocated())
      RedrawWindow(FActiveEditor->Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    else
      FActiveEditor->Update();
  }
  // OnAfterSelectCell fires on the first paint and on each paint that finds a different active
  // item, so it follows what was drawn rather than the moment of selection.
  TkvInspectorItem* Now = GetActiveItem();
  if (!FPaintedOnce || Now != FLastPaintedActive) {
    FPaintedOnce = true;
    FLastPaintedActive = Now;
    if (OnAfterSelectCell) OnAfterSelectCell(this, Now);
  }
}

// Cells are drawn in four regions: the fixed corner, the fixed rows over the scrolled columns, the
// fixed columns over the scrolled rows, and the scrolled body. Info is not read here.
void TkvDataInspector::DrawAllCells(const TGridDrawInfo& Info) {
  const bool Copy = ControlState().Contains(csPaintCopy);
  const TGridRect Sel = Selection();
  auto DrawRegion = [&](int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol, bool Fixed) {
    // The loops also stop at RowCount and ColCount, so a region's last row or column may safely
    // lie beyond the grid.
    for (int32_t ARow = FirstRow; ARow <= LastRow && ARow < RowCount(); ++ARow) {
      for (int32_t ACol = FirstCol; ACol <= LastCol && ACol < ColCount(); ++ACol) {
        const RECT Rect = WholeCellRect(ACol, ARow);
        // A cell scrolled out of view has an empty rect and is skipped.
        if (Rect.right <= Rect.left || Rect.bottom <= Rect.top) continue;
        TGridDrawState State;
        if (Fixed) State.Include(gdFixed);
        // A copy never shows focus, even for the current row.
        if (FEntered && !Copy && ARow == Row()) State.Include(gdFocused);
        if (ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom)
          State.Include(gdSelected);
        // The in-place editor covers the cell it edits.
        const bool Editing = Focused() && ACol == Col() && ARow == Row() &&
                             TCustomGrid::Options().Contains(goEditing) && EditorMode() && !FDesigning &&
                             !Copy;
        // Skipping the cell under an active in-place editor keeps the painted text from showing
        // through around the editor's window.
        if (!Editing) DrawCell(ACol, ARow, Rect, State);
      }
    }
  };
  // With 1 fixed row, 1 fixed column, TopRow 3 and LeftCol 1, the regions are (row 0, col 0), (row
  // 0, cols 1 on), (rows 3 on, col 0) and (rows 3 on, cols 1 on); with no fixed rows the first two
  // are empty.
  const int32_t LastRow = RowCount() - 1, LastCol = ColCount() - 1;
  DrawRegion(0, FixedRows() - 1, 0, FixedCols() - 1, true);
  DrawRegion(0, FixedRows() - 1, LeftCol(), LastCol, true);
  DrawRegion(TopRow(), LastRow, 0, FixedCols() - 1, true);
  DrawRegion(TopRow(), LastRow, LeftCol(), LastCol, false);
  (void)Info;
}

// ---- one cell ----------------------------------------------------------------------------------

void TkvDataInspector::DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) {
  TCanvas* Target = GetPaintCanvas();
  const bool Copy = ControlState().Contains(csPaintCopy);
  RECT Rect = ARect;

  // With the indicator row enabled, row 0 is the indicator: it gets its background and
  // DrawIndicatorCell and returns before any item is looked up.
  if (FIndicatorRow->Enabled() && ARow == 0) {
    Target->Font()->Assign(FCaptionFont.get());
    if (TkvBitmap* Tinted = FPaintOptions->FixedRowCopy()) {
      RECT Area = Rect;
      // Unless the vertical fixed lines are hidden, one pixel is left free on each side so the
      // lines drawn there are not covered.
      if (!FOptions.Contains(ovHideVertFixedLines)) InflateRect(&Area, -1, 0);
      Target->CopyRect(Area, Tinted->Canvas(), Area);
    } else {
      Target->Brush()->SetStyle(bsSolid);
      Target->Brush()->SetColor(FIndicatorRow->Color());
      Target->FillRect(RECT{Rect.left + 1, Rect.top - 1, Rect.right - 1, Rect.bottom});
    }
    DrawIndicatorCell(ACol, Rect);
    return;
  }

  // A row with no item stays as the background left it.
  TkvInspectorItem* Item = ItemAtRow(ARow);
  if (!Item) return;

  // Several records side by side: each data column shows one record of the link's window.
  int SavedRecord = -1;
  // Column c shows record c - 1 of the link's buffer, both when there are several record columns
  // and for any column past 1. With ColCount 4 and RecordCount 2, columns 1 and 2 show records 0
  // and 1, and column 3 is blanked.
  if (FDataLink->Active() && (ACol > 1 || (ACol > 0 && ColCount() > 2))) {
    if (ACol - 1 >= FDataLink->RecordCount()) {
      // The blank area is shifted one pixel left so it also covers the column's left line.
      const RECT Empty{Rect.left - 1, Rect.top, Rect.right - 1, Rect.bottom};
      if (FPaintOptions->IsFillDataCells()) {
        Target->CopyRect(Empty, FPaintOptions->BackgroundCopy()->Canvas(), Empty);
      } else {
        Target->Brush()->SetStyle(bsSolid);
        Target->Brush()->SetColor(Color());
        Target->FillRect(Empty);
      }
      return;
    }
    // The link's active record is switched so the field reads below return this column's record;
    // the scope exit switches it back.
    SavedRecord = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(ACol - 1);
  }
  // The device context whose background mode goes back to opaque, once one is in use.
  HDC OpaqueAgain = nullptr;
  // The scope exit runs on every return below, so the record is restored, and the DC made
  // transparent goes back to opaque, on whichever branch ends the cell.
  const TScopeExit Restore([Link = FDataLink.get(), SavedRecord, &OpaqueAgain] {
    if (SavedRecord >= 0) Link->SetActiveRecord(SavedRecord);
    if (OpaqueAgain) SetBkMode(OpaqueAgain, OPAQUE);
  });

  if (ACol > 0) {
    Target->Font()->Assign(Font());
    // A copy can use its own text colour, given by FPaintCopyTextColor.
    if (Copy && FPaintCopyTextColor != clNone) Target->Font()->SetColor(FPaintCopyTextColor);
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(Color());
    // At design time the current row is filled with the control's colour.
    if (FDesigning && ARow == Row()) Target->FillRect(Rect);
    TField* Field = Item->GetField();
    // Bound values come from the field's display text; without an active data set the item's own
    // edit text is shown.
    const bool Bound = Field && IsDataSetActive();
    std::string Text = Bound ? Field->DisplayText() : Item->EditText();

    // Inside a TkvDBGrid the cell backgrounds are left as Paint drew them from the grid.
    if (!(Parent() && Parent()->InheritsFrom("TkvDBGrid"))) {
      const bool CurrentCol = ACol == Col();
      const TkvAlternatingRowRegions Regions = FPaintOptions->AlternatingRowRegions();
      // An odd row takes the alternating colour when its column is in the chosen regions;
      // otherwise the current column takes the active record colour, and other columns take the
      // background picture. For example, row 3 in the current column uses the alternating colour
      // when arrActiveDataColumn is set.
      if ((ARow % 2) == 1 && FPaintOptions->AlternatingRowColor() != clNone &&
          ((CurrentCol && Regions.Contains(arrActiveDataColumn)) ||
           (!CurrentCol && Regions.Contains(arrDataColumns)))) {
        RECT Back = Rect;
        // With the vertical data lines hidden, the fill reaches one pixel left to cover the gap
        // where the line would be.
        if (FOptions.Contains(ovHideVertDataLines)) Back.left -= 1;
        PaintAlternatingBackground(Back);
      } else if (CurrentCol && FPaintOptions->ActiveRecordColor() != clNone) {
        if (TkvBitmap* Tinted = FPaintOptions->ActiveRecordCopy()) {
          Target->CopyRect(Rect, Tinted->Canvas(), Rect);
        } else {
          Target->Brush()->SetColor(FPaintOptions->ActiveRecordColor());
          Target->FillRect(Rect);
        }
      } else if (FPaintOptions->IsFillDataCells()) {
        Target->CopyRect(Rect, FPaintOptions->BackgroundCopy()->Canvas(), Rect);
      }
    }

    bool DefaultDrawing = true;
    // The rect given to the handler stops one pixel above the cell's bottom, leaving the row line
    // alone.
    DoDrawDataCell(Item, ARow == Row(), RECT{Rect.left, Rect.top, Rect.right, Rect.bottom - 1},
                   DefaultDrawing);
    // A handler that clears DefaultDrawing takes the cell over; the text hook and the default
    // drawing are then skipped.
    if (!DefaultDrawing) return;
    // The handler may change Text. Memo fields and check boxes below do not use it; only the plain
    // text branch does.
    DoCalcDataPaintText(Item, Text);

    TWinControl* Control = Item->CustomControl();
    // A hosted control that always paints shows its image in every cell, except in the cell where
    // it is itself live as the active control. In a copy it always shows the image, because the
    // live window is not part of that copy.
    if (Control && Item->CustomControlAlwaysPaints()) {
      TWinControl* ScreenActive = Screen ? Screen->ActiveControl() : nullptr;
      const bool LiveEditorHere = ACol == Col() && ARow == Row() && ScreenActive &&
                                  (ScreenActive == Control || ScreenActive->Parent() == Control);
      if (!LiveEditorHere || Copy) {
        PaintControlImage(Control, Rect, Item);
        return;
      }
    }

    TColor TextColor = clNone;
    // The highlight is used only with several record columns, on the current cell while the
    // inspector is entered, and not under a hosted control whose Transparent property is set.
    if (ColCount() > 2 && FEntered && !Copy && ACol == Col() && ARow == Row() &&
        (!Control || !kvGetOrdPropByName(Control, "Transparent"))) {
      Target->Brush()->SetColor(clHighlight);
      Target->FillRect(RECT{Rect.left + 1, Rect.top, Rect.right - 1, Rect.bottom - 1});
      TextColor = clHighlight == clNone ? clNone : clHighlightText;
    }
    if (TextColor != clNone) Target->Font()->SetColor(TextColor);

    // The canvas's handle, font and brush are made valid before raw GDI calls use its DC.
    Target->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
    HDC DC = Target->Handle();
    // Noting the DC here lets the scope exit set it back to opaque after the transparent text
    // below.
    OpaqueAgain = DC;
    if (Bound && IsMemoLikeField(Field)) {
      SetBkMode(DC, TRANSPARENT);
      RECT TextRect{Rect.left + 2, Rect.top + 1, Rect.right, Rect.bottom};
      const std::string Memo = Field->AsString();
      DrawTextA(DC, Memo.c_str(), int(Memo.size()), &TextRect,
                DT_NOPREFIX | DT_END_ELLIPSIS | (Item->WordWrap() ? DT_WORDBREAK : 0));
      return;
    }
    TkvInspectorPickList* PickList = Item->PickList();
    // A pick list shown as a check box is checked when the current value equals the first entry:
    // with entries "Y" and "N", the value "Y" checks the box.
    if (PickList->Count() > 0 && PickList->DisplayAsCheckbox()) {
      RECT Box;
      GetCheckboxRect(Rect, Box);
      UINT State = DFCS_BUTTONCHECK;
      if (Item->CurrentValue() == PickList->Entry(0)) State |= DFCS_CHECKED;
      if (FPaintMirrored) {
        // The box goes where the cell shows it, but a check mark is a sign, not text: drawn
        // through the mirrored canvas it would point the other way.
        const int Saved = SaveDC(DC);
        // Switching to MM_TEXT with the saved origin drops the flip, and MirroredRect gives the
        // box's on-screen place; RestoreDC brings the mirroring back.
        SetMapMode(DC, MM_TEXT);
        SetWindowOrgEx(DC, FMirrorSaved.WindowOrg.x, FMirrorSaved.WindowOrg.y, nullptr);
        Box = MirroredRect(Box);
        DrawFrameControl(DC, &Box, DFC_BUTTON, State);
        RestoreDC(DC, Saved);
        return;
      }
      DrawFrameControl(DC, &Box, DFC_BUTTON, State);
      return;
    }
    // In the cell where a hosted control that always paints is live, no text is drawn beneath its
    // window.
    if (!Control || !Item->CustomControlAlwaysPaints()) {
      SetBkMode(DC, TRANSPARENT);
      RECT TextRect{Rect.left + 2, Rect.top + 1, Rect.right, Rect.bottom};
      UINT Flags = DT_NOPREFIX | DT_END_ELLIPSIS;
      if (Item->Alignment() == taRightJustify) {
        Flags |= DT_RIGHT;
        // Right-aligned text keeps a two-pixel margin on the right, as left-aligned text keeps one
        // on the left.
        TextRect.right -= 2;
      }
      if (Item->WordWrap()) Flags |= DT_WORDBREAK;
      // Mirrored, the text runs from the cell's right edge (its start when read right to left).
      if (FPaintMirrored) Flags ^= DT_RIGHT;
      // For a pick list combo, the shown text becomes the display part of the stored value.
      PickListDisplayText(Item, Text);
      DrawTextA(DC, Text.c_str(), int(Text.size()), &TextRect, Flags);
    }
    return;
  }

  // The caption cell.
  Target->Brush()->SetStyle(bsSolid);
  Target->Brush()->SetColor(FCaptionColor);
  Target->Font()->Assign(FCaptionFont.get());
  if (Copy && FPaintCopyTextColor != clNone) Target->Font()->SetColor(FPaintCopyTextColor);
  const int Level = Item->Level();
  // The caption starts one indent past its level: at level 2 with an indent of 12 and a cell left
  // of 0, the text starts at 36, leaving room for the tree button.
  RECT CaptionRect{Rect.left + (Level + 1) * FCaptionIndent, Rect.top + 1, Rect.right, Rect.bottom};
  Target->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
  HDC DC = Target->Handle();
  // DT_CALCRECT only measures the caption. The top then centres the text: a cell 24 high with text
  // 14 high gives top + (24 - 14 - 2) / 2 = top + 4.
  if (FOptions.Contains(ovCenterCaptionVert)) {
    RECT Measure = CaptionRect;
    const std::string& Caption = Item->Caption();
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &Measure, DT_END_ELLIPSIS | DT_CALCRECT);
    const int TextHeight = Measure.bottom - Measure.top;
    CaptionRect.top = Rect.top + (Rect.bottom - Rect.top - TextHeight - 2) / 2;
  }
  // The background leaves out the cell's rightmost pixel, where the caption border runs.
  RECT Cell = Rect;
  Cell.right -= 1;
  PaintCaptionBackground(Cell, ARow);
  bool DefaultTextDrawing = true;
  // The handler gets CaptionRect by reference and may move the text; clearing DefaultTextDrawing
  // skips the text, the button and the tree lines.
  DoDrawCaptionCell(Item, ARow == Row(), Cell, CaptionRect, DefaultTextDrawing);
  if (!DefaultTextDrawing) return;
  // Font and handle are set up again because the handler may have changed the canvas.
  Target->Font()->Assign(FCaptionFont.get());
  if (Copy && FPaintCopyTextColor != clNone) Target->Font()->SetColor(FPaintCopyTextColor);
  Target->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
  DC = Target->Handle();
  OpaqueAgain = DC;
  SetBkMode(DC, TRANSPARENT);
  const std::string& Caption = Item->Caption();
  // No DT_NOPREFIX: an ampersand in a caption underlines the next character.
  DrawTextA(DC, Caption.c_str(), int(Caption.size()), &CaptionRect,
            DT_END_ELLIPSIS | (FPaintMirrored ? DT_RIGHT : 0));
  // The button is drawn only for items with visible children; DrawTreeLines checks ovShowTreeLines
  // itself.
  if (Item->HasVisibleChildren()) DrawTreeButton(Item, Cell);
  DrawTreeLines(Item);
}

// For pick list combos the stored value is mapped to its display text. It is read from the field
// when the link is active or the item has its own data source. A bound item without a field maps
// an empty value, and any other item maps its edit text.
void TkvDataInspector::PickListDisplayText(TkvInspectorItem* Item, std::string& Text) {
  if (!Item->UsesPickListCombo()) return;
  // A MapList pick list shows the display part of the stored value.
  std::string Value = Item->EditText();
  if (TField* Field = Item->GetField())
    Value = FDataLink->Active() || Item->HasOwnDataSource() ? Field->AsString() : std::string();
  else if (Item->GetDataSource() && !Item->DataField().empty())
    Value.clear();
  Item->MapValueToDisplay(Value, Text);
}

// The first match wins: the alternating colour on odd rows when the fixed columns are in its
// regions, then the tinted caption picture, then a plain fill. A row of -1 (the area below the
// rows) never takes the alternating colour.
void TkvDataInspector::PaintCaptionBackground(const RECT& Rect, int32_t ARow) {
  TCanvas* Target = GetPaintCanvas();
  if (ARow >= 0 && (ARow % 2) == 1 && FPaintOptions->AlternatingRowColor() != clNone &&
      FPaintOptions->AlternatingRowRegions().Contains(arrFixedColumns)) {
    PaintAlternatingBackground(Rect);
    return;
  }
  if (TkvBitmap* Tinted = FPaintOptions->FixedColumnCopy()) {
    Target->CopyRect(Rect, Tinted->Canvas(), Rect);
    return;
  }
  // Without a caption colour, or with OnBeforePaint assigned, the plain fill is left out and
  // whatever lies beneath stays.
  if (FCaptionColor == clNone || OnBeforePaint) return;
  Target->Brush()->SetStyle(bsSolid);
  Target->Brush()->SetColor(FPaintOptions->FixedColumnColor);
  Target->FillRect(Rect);
}

// The tinted picture, when there is one, wins over a plain fill in the alternating colour.
void TkvDataInspector::PaintAlternatingBackground(const RECT& Rect) {
  TCanvas* Target = GetPaintCanvas();
  if (TkvBitmap* Tinted = FPaintOptions->AlternatingRowCopy()) {
    Target->CopyRect(Rect, Tinted->Canvas(), Rect);
    return;
  }
  Target->Brush()->SetStyle(bsSolid);
  Target->Brush()->SetColor(FPaintOptions->AlternatingRowColor());
  Target->FillRect(Rect);
}

// The handler can take over by clearing DefaultDrawing. Otherwise column 0 shows the indicator
// caption, and the active record's column gets a state glyph: 0 while browsing, 1 in edit and 2 in
// insert.
void TkvDataInspector::DrawIndicatorCell(int32_t ACol, const RECT& Rect) {
  bool DefaultDrawing = true;
  if (OnDrawIndicatorCell) OnDrawIndicatorCell(this, ACol, Rect, DefaultDrawing);
  if (!DefaultDrawing) return;
  TCanvas* Target = GetPaintCanvas();
  if (ACol == 0 && !FIndicatorRow->Caption().empty()) {
    Target->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
    HDC DC = Target->Handle();
    SetBkMode(DC, TRANSPARENT);
    const TAlignment Align = FIndicatorRow->TextAlignment();
    // Only left-aligned captions are indented, by one caption indent.
    RECT TextRect{Align == taLeftJustify ? Rect.left + FCaptionIndent : Rect.left, Rect.top + 1, Rect.right,
                  Rect.bottom};
    const UINT Flags = DT_EXPANDTABS | DT_NOPREFIX |
                       (Align == taLeftJustify    ? DT_LEFT
                        : Align == taRightJustify ? DT_RIGHT
                                                  : DT_CENTER);
    const std::string& Caption = FIndicatorRow->Caption();
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &TextRect, Flags);
    SetBkMode(DC, OPAQUE);
  }
  // Above the active record's column: what the data set is doing with it.
  if (!FDataLink->Active() || ACol != FDataLink->ActiveRecord() + 1 || !FIndicatorImages) return;
  int Glyph = 0;
  if (TDataSet* DataSet = DataSource() ? DataSource()->DataSet() : nullptr) {
    if (DataSet->State() == dsEdit)
      Glyph = 1;
    else if (DataSet->State() == dsInsert)
      Glyph = 2;
  }
  // The glyph is centred: a cell from 100 to 200 with 16-pixel images gives X = (300 - 16) / 2 =
  // 142; X never goes below 0.
  const int X = std::max<int>(0, (Rect.left + Rect.right - FIndicatorImages->Width()) / 2);
  const int Y = (Rect.top + Rect.bottom - FIndicatorImages->Height()) / 2;
  FIndicatorImages->Draw(Target, X, Y, Glyph);
}

// These three wrappers call their handler only when one is assigned, so DefaultDrawing and the
// text stay as given otherwise.
void TkvDataInspector::DoDrawDataCell(TkvInspectorItem* Item, bool ASelected, const RECT& ACellRect,
                                      bool& DefaultDrawing) {
  if (OnDrawDataCell) OnDrawDataCell(this, Item, ASelected, ACellRect, DefaultDrawing);
}

void TkvDataInspector::DoDrawCaptionCell(TkvInspectorItem* Item, bool ASelected, const RECT& ACellRect,
                                         RECT& ACaptionRect, bool& DefaultTextDrawing) {
  if (OnDrawCaptionCell)
    OnDrawCaptionCell(this, Item, ASelected, ACellRect, ACaptionRect, DefaultTextDrawing);
}

void TkvDataInspector::DoCalcDataPaintText(TkvInspectorItem* Item, std::string& PaintText) {
  if (OnCalcDataPaintText) OnCalcDataPaintText(this, Item, PaintText);
}

// ---- tree buttons and lines ----------------------------------------------------------------------

void TkvDataInspector::GetTreeButtonCenter(const RECT& Rect, TkvInspectorItem* Item, POINT& Point) {
  // x is one indent per level plus half an indent plus one: at level 1 with an indent of 12 and a
  // left of 0, x is 12 + 6 + 1 = 19. A null item counts as level 0, which DrawTreeLines uses for
  // top-level parents. y is centred in the row, or set half the taller of the caption text and the
  // glyph down from the top.
  TCanvas* Target = GetPaintCanvas();
  Target->Font()->Assign(FCaptionFont.get());
  // The caption font's height of "Y", plus 2, is used as the text height.
  const int TextHeight = Target->TextHeight("Y") + 2;
  const int Level = Item ? Item->Level() : 0;
  Point.x = Rect.left + Level * FCaptionIndent + FCaptionIndent / 2 + 1;
  if (FOptions.Contains(ovCenterCaptionVert)) {
    Point.y = Rect.top + std::max(TextHeight / 2, (Rect.bottom - Rect.top - 2) / 2);
  } else {
    int Height = TextHeight;
    TBitmap* Glyph =
        Item && Item->Expanded() ? FButtonOptions->CollapseGlyph() : FButtonOptions->ExpandGlyph();
    if (Glyph && !Glyph->Empty()) Height = std::max(Height, Glyph->Height());
    Point.y = Rect.top + Height / 2;
  }
}

void TkvDataInspector::GetCheckboxRect(const RECT& CellRect, RECT& Rect) {
  // The box is 17 wide and 13 high around the cell's middle: a cell from 0 to 20 gives a box from
  // top 3 to bottom 16, starting 3 pixels in from the left.
  const int CenterY = CellRect.top + (CellRect.bottom - CellRect.top) / 2;
  Rect = RECT{CellRect.left + 3, CenterY - 7, CellRect.left + 20, CenterY + 6};
}

void TkvDataInspector::DrawTreeButton(TkvInspectorItem* Item, const RECT& Rect) {
  TCanvas* Target = GetPaintCanvas();
  POINT Center;
  GetTreeButtonCenter(Rect, Item, Center);
  // The centre computed here is stored on the item each time the button is drawn.
  Item->SetButtonPoint(Center);
  const int X = Center.x, Y = Center.y;
  TBitmap* Glyph = Item->Expanded() ? FButtonOptions->CollapseGlyph() : FButtonOptions->ExpandGlyph();
  if (Glyph && !Glyph->Empty()) {
    const int Width = Glyph->Width();
    // The glyph is cut to one pixel less than the row height, so it never reaches the row line.
    const int Height = std::min<int>(Glyph->Height(), Rect.bottom - Rect.top - 1);
    const int Left = X - Width / 2;
    // The two rounding ways differ by one pixel for even heights and match the centre used for
    // vertical centring.
    const int Top = FOptions.Contains(ovCenterCaptionVert) ? Y - (Height - 1) / 2 : Y - Height / 2;
    if (FButtonOptions->TransparentGlyphs()) {
      Glyph->SetTransparent(true);
      Target->Draw(Left, Top, Glyph);
    } else {
      Target->CopyRect(RECT{Left, Top, Left + Width, Top + Height}, Glyph->Canvas(),
                       RECT{0, 0, Width, Height});
    }
    return;
  }
  // FrameRect uses the brush, so the brush colour is saved here and restored after the default
  // button.
  const TColor SavedBrush = Target->Brush()->Color();
  Target->Brush()->SetStyle(bsSolid);
  Target->Brush()->SetColor(clWindow);
  // The default button is a framed white square with a minus sign; a short vertical stroke turns
  // it into a plus while the item is collapsed. At centre (19, 10) the frame runs from (14, 6) to
  // (23, 15).
  Target->FillRect(RECT{X - 3, Y - 4, X + 3, Y + 4});
  Target->Brush()->SetColor(Black);
  Target->FrameRect(RECT{X - 5, Y - 4, X + 4, Y + 5});
  HLine(Target, Black, X - 3, X + 2, Y);
  if (!Item->Expanded()) VLine(Target, Black, X - 1, Y - 2, Y + 3);
  Target->Brush()->SetColor(SavedBrush);
}

// The lines are drawn within this row only. A line falls from below an expanded button. For the
// item and for each ancestor with a next sibling, a line runs at the parent's button x. Last comes
// a horizontal line from the item's level line to its button or caption.
void TkvDataInspector::DrawTreeLines(TkvInspectorItem* Item) {
  if (!FOptions.Contains(ovShowTreeLines) || !Item) return;
  const int32_t ARow = RowOfItem(Item);
  if (ARow < 0) return;
  TCanvas* Target = GetPaintCanvas();
  RECT R = WholeCellRect(0, ARow);
  if (R.bottom <= R.top) return;
  // Each line is a black line with a white one beside it, for a sunken look.
  auto Vertical = [&](int X, int Y1, int Y2) {
    VLine(Target, Black, X, Y1, Y2);
    VLine(Target, White, X + 1, Y1, Y2);
  };
  auto Horizontal = [&](int X1, int X2, int Y) {
    HLine(Target, Black, X1, X2, Y);
    HLine(Target, White, X1 + 1, X2 + 1, Y + 1);
  };
  POINT Button;
  GetTreeButtonCenter(R, Item, Button);
  const int CenterY = R.top + (R.bottom - R.top) / 2;
  // The line starts 7 pixels below the button's centre, past the button, and runs to the row's
  // bottom.
  if (Item->Expanded() && Item->HasVisibleChildren()) Vertical(Button.x - 1, Button.y + 7, R.bottom);
  // The x of a level's line: its parent's button centre, in this row.
  auto LevelX = [&](TkvInspectorItem* Of) {
    POINT Parent{};
    GetTreeButtonCenter(R, Of->ParentItem(), Parent);
    return Parent.x - 1;
  };
  // The walk ends at level 0, because top-level items have no parent line.
  for (TkvInspectorItem* Walk = Item; Walk; Walk = Walk->ParentItem()) {
    if (Walk->Level() == 0) break;
    const bool HasNext = Walk->NextSibling(true) != nullptr;
    // An ancestor that is the last of its siblings has no line continuing down past it; the item
    // itself always gets a line.
    if (!HasNext && Walk != Item) continue;
    const int Top = R.top;
    // The last child's line stops at the row's middle, forming the elbow; other lines run through
    // the whole row.
    const int Bottom = Walk == Item && !HasNext ? CenterY : R.bottom;
    Vertical(LevelX(Walk), Top, Bottom);
  }
  if (Item->Level() > 0) {
    const int Y = FOptions.Contains(ovCenterCaptionVert) ? CenterY : Button.y;
    // The horizontal line stops short of the item's own button, or otherwise just before where the
    // caption text begins.
    const int End =
        Item->HasVisibleChildren() ? Button.x - 7 : R.left + (Item->Level() + 1) * FCaptionIndent - 1;
    Horizontal(LevelX(Item), End, Y);
  }
}

// ---- hosted controls ---------------------------------------------------------------------------

void TkvDataInspector::PaintControlImage(TWinControl* Control, const RECT& Rect, TkvInspectorItem* Item) {
  if (!Control || !Item) return;
  AttachCustomControl(Control, Item);
  if (Item->DataField().empty() || !Item->GetDataSource()) {
    Control->HandleNeeded();
    // The editor open on this very row holds what the user is typing, newer than the row's
    // value; the screen's active control does not tell, as another window may be active.
    const bool OpenHere = Control == FActiveEditor && FEditorItem == Item;
    if (!OpenHere && Control->InheritsFrom("TCustomEdit") && Control->Text() != Item->EditText())
      Control->SetText(Item->EditText());
  }
  const int32_t ARow = RowOfItem(Item);
  // When the item has no visible row, the current row's editor rect gives the size.
  const RECT Place = GetEditorRect(Col(), ARow >= 0 ? ARow : Row());
  // Only the size is changed; the control keeps its position.
  if (Control->Width() != Place.right - Place.left || Control->Height() != Place.bottom - Place.top)
    Control->SetBounds(Control->Left(), Control->Top(), Place.right - Place.left, Place.bottom - Place.top);
  TCanvas* Target = GetPaintCanvas();
  // The canvas stays locked while raw DC calls change its clip and mode. The inner block's
  // RestoreDC runs before Unlock.
  Target->Lock();
  Target->RequiredState(TCanvasState{csHandleValid});
  HDC DC = Target->Handle();
  const int Saved = SaveDC(DC);
  IntersectClipRect(DC, Rect.left + 1, Rect.top, Rect.right, Rect.bottom);
  SetBkMode(DC, TRANSPARENT);
  const TScopeExit Unlock([Target] { Target->Unlock(); });
  {
    const TScopeExit Restore([DC, Saved] { RestoreDC(DC, Saved); });
    if (FPaintMirrored) {
      // The control's image is not mirrored, only its place. The clip above already lies where
      // the cell shows; a host's clip (the copy of the table in a grid cell) stays.
      const RECT Shown = MirroredRect(RECT{Rect.left + 1, Rect.top, Rect.right, Rect.bottom});
      // As with the check box, MM_TEXT with the saved origin shows the image unflipped at its
      // mirrored place.
      SetMapMode(DC, MM_TEXT);
      SetWindowOrgEx(DC, FMirrorSaved.WindowOrg.x, FMirrorSaved.WindowOrg.y, nullptr);
      IntersectClipRect(DC, Shown.left, Shown.top, Shown.right, Shown.bottom);
      Control->PaintTo(DC, Shown.left, Shown.top);
    } else {
      Control->PaintTo(DC, Rect.left + 1, Rect.top);
    }
  }
  // The canvas is refreshed after its DC was changed directly.
  Target->Refresh();
}

// ---- lines and frames --------------------------------------------------------------------------

void TkvDataInspector::PaintRowLines(int32_t ARow, int32_t Y) {
  TCanvas* Target = GetPaintCanvas();
  const bool Copy = ControlState().Contains(csPaintCopy);
  const bool Highlight = FOptions.Contains(ovHighlightActiveRow) && FEntered && !Copy;
  // With the indicator row enabled, row 1's top border is the indicator's bottom, which
  // PaintFrames frames.
  const bool UnderIndicator = FIndicatorRow->Enabled() && ARow == 1;
  const bool Below = ARow == RowCount();
  const int CaptionRight = ColWidths(0);

  // Caption column.
  TkvDataInspectorLineStyle Style = FLineStyleCaption;
  if (Style == ovNoLines && Below) Style = ovLight3DLine;
  switch (Style) {
    case ovNoLines:
      break;
    case ovDottedLine:
      if (!(Highlight && ARow == Row() + 1)) DottedHLine(Target, FDottedLineColor, 0, CaptionRight, Y - 1);
      break;
    case ovLight3DLine:
    case ovDark3DLine:
      if (!UnderIndicator && !(Highlight && ARow == Row())) {
        HLine(Target, Style == ovLight3DLine ? clBtnShadow : Black, 0, CaptionRight - 1, Y - 1);
        HLine(Target, clBtnHighlight, 0, CaptionRight, Y);
      }
      break;
    case ovButtonLine:
      if (UnderIndicator) break;
      if (Highlight && ARow == Row()) {
        HLine(Target, Black, 0, CaptionRight, Y - 1);
        HLine(Target, clBtnShadow, 0, CaptionRight, Y - 2);
        HLine(Target, clBtnShadow, 0, CaptionRight, Y);
      } else {
        HLine(Target, clBtnShadow, 0, CaptionRight, Y - 2);
        HLine(Target, Black, 0, CaptionRight, Y - 1);
        HLine(Target, clBtnHighlight, 0, CaptionRight, Y);
      }
      break;
  }

  // Data columns, each across its cell.
  int32_t LastCol = ColCount() - 1;
  // Only columns that show a record get lines: with ColCount 5 and RecordCount 2 the lines stop at
  // column 2, and with no records only column 1 gets them.
  if (FDataLink->Active() && ColCount() > 2)
    LastCol = std::max(1, std::min(LastCol, FDataLink->RecordCount()));
  for (int32_t ACol = 1; ACol <= LastCol; ++ACol) {
    const RECT Box = BoxRect(ACol, 0, ACol, 0);
    const int X1 = Box.left, X2 = Box.right;
    if (X2 <= X1) continue;
    TkvDataInspectorLineStyle Data = FLineStyleData;
    if (Data == ovNoLines && Below) Data = ovLight3DLine;
    const bool CurrentCell = ARow == Row() && ACol == Col();
    switch (Data) {
      case ovNoLines:
        // With no lines, the current cell alone is marked by silver lines above and along its
        // bottom.
        if (!UnderIndicator && CurrentCell) {
          HLine(Target, Silver, X1, X2, Y - 1);
          HLine(Target, Silver, X1, X2, Y + RowHeights(ARow) - 1);
        }
        break;
      case ovDottedLine:
        if (UnderIndicator) {
          HLine(Target,
                ACol == Col() && FOptions.Contains(ovActiveRecord3DLines) ? clBtnShadow : clBtnHighlight, X1,
                X2, Y - 1);
        } else if (!(FEntered && ARow == Row() + 1 && ACol == Col())) {
          DottedHLine(Target, FDottedLineColor, X1, X2, Y - 1);
        }
        break;
      case ovLight3DLine:
      case ovDark3DLine:
        if (UnderIndicator) {
          if (!(ACol == Col() && FDataColumns != 1 && FOptions.Contains(ovActiveRecord3DLines)))
            HLine(Target, clBtnHighlight, X1, X2, Y - 1);
        } else {
          HLine(Target, Data == ovLight3DLine ? clBtnShadow : Black, X1, X2, Y - 1);
          if (!(ARow == Row() && Highlight)) HLine(Target, clBtnHighlight, X1, X2, Y);
        }
        break;
      case ovButtonLine:
        if (ARow == Row() && FEntered) {
          HLine(Target, Black, X1, X2, Y - 1);
          HLine(Target, clBtnShadow, X1, X2, Y - 2);
          HLine(Target, clBtnShadow, X1, X2, Y);
        } else {
          HLine(Target, clBtnShadow, X1, X2, Y - 2);
          HLine(Target, Black, X1, X2, Y - 1);
          HLine(Target, clBtnHighlight, X1, X2, Y);
        }
        break;
    }
  }

  // The button style's vertical extras on existing rows.
  if (FLineStyleData == ovButtonLine && ARow < RowCount()) {
    const int Bottom = Y + RowHeights(ARow);
    const int Col1Right = BoxRect(1, 0, 1, 0).right;
    if (ARow != Row()) {
      VLine(Target, clBtnShadow, CaptionRight - 2, Y, Bottom);
      VLine(Target, clBtnHighlight, 0, Y, Bottom);
      VLine(Target, clBtnShadow, Col1Right - 1, Y, Bottom);
    } else {
      if (!Highlight) {
        VLine(Target, clBtnShadow, CaptionRight, Y, Bottom);
        VLine(Target, clBtnShadow, CaptionRight - 2, Y, Bottom);
      }
      VLine(Target, Highlight ? clBtnShadow : clBtnHighlight, 0, Y, Bottom);
      if (BorderStyle() == bsNone) VLine(Target, clBtnHighlight, Col1Right - 1, Y, Bottom);
    }
  }
}

// Each data column's left line sits at Box.left - 1. It runs the full height when the column shows
// a record (and data lines are shown), or when it is column 1 among several columns. Other columns
// get a line only through the indicator row, or none at all.
void TkvDataInspector::PaintVerticalLines() {
  if (FOptions.Contains(ovHideVertFixedLines) && FOptions.Contains(ovHideVertDataLines)) return;
  TCanvas* Target = GetPaintCanvas();
  const bool InGrid = Parent() && Parent()->InheritsFrom("TCustomGrid");
  const TColor Pen = InGrid ? clBtnShadow : Black;
  int32_t LastBottom = 0;
  for (int32_t ARow = 0; ARow < RowCount(); ++ARow) {
    // LastBottom ends up as the bottom of the lowest visible row, or the client height when no row
    // is visible.
    const RECT Cell = WholeCellRect(0, ARow);
    if (Cell.bottom > Cell.top) LastBottom = Cell.bottom;
  }
  if (LastBottom == 0) LastBottom = ClientHeight();
  const int IndicatorBottom = FIndicatorRow->Enabled() ? RowHeights(0) : 0;
  // With fixed lines hidden and the indicator on, the lines start at the indicator's bottom.
  const int Top = FOptions.Contains(ovHideVertFixedLines) && FIndicatorRow->Enabled() ? RowHeights(0) - 1 : 0;
  // Without an active link, every data column counts as showing a record.
  const int Records = FDataLink->Active() ? FDataLink->RecordCount() : ColCount() - 1;
  for (int32_t ACol = 1; ACol < ColCount(); ++ACol) {
    const RECT Box = BoxRect(ACol, 0, ACol, 0);
    if (Box.right <= Box.left) continue;
    const int X = Box.left - 1;
    const bool ShowsRecord = ACol - 1 < Records;
    int Bottom;
    if ((ACol == 1 && FDataColumns > 1) || (ShowsRecord && !FOptions.Contains(ovHideVertDataLines)))
      Bottom = LastBottom - 1;
    else
      Bottom = IndicatorBottom > 0 ? IndicatorBottom - 1 : 0;
    if (Bottom <= Top) continue;
    if (InGrid && FLineStyleData == ovDottedLine) {
      Target->Pen()->SetColor(FDottedLineColor);
      DrawDottedLine(Target, POINT{X, 1}, POINT{X, Bottom});
    } else {
      VLine(Target, Pen, X, Top, Bottom);
      if (FLineStyleData != ovButtonLine) VLine(Target, clBtnHighlight, X + 1, Top, Bottom);
    }
  }
  // Outside a grid, when all columns fit, the last column is closed by a shadowed line on its
  // right. The line runs only through the indicator when some columns show no record.
  if (!InGrid && ColCount() <= FDataColumns + 1) {
    const RECT Last = BoxRect(ColCount() - 1, 0, ColCount() - 1, 0);
    const int Bottom = Records < ColCount() - 1 && IndicatorBottom > 0 ? IndicatorBottom : LastBottom;
    VLine(Target, clBtnShadow, Last.right - 1, 0, Bottom);
    VLine(Target, clBtnHighlight, Last.right, 0, Bottom);
  }
}

void TkvDataInspector::PaintFrames() {
  TCanvas* Target = GetPaintCanvas();
  const bool Copy = ControlState().Contains(csPaintCopy);
  const bool Highlight = FOptions.Contains(ovHighlightActiveRow) && FEntered && !Copy;
  const int Width = ClientWidth();
  bool IndicatorFramed = false;
  // The indicator frame is drawn at most once: under the row highlight before the highlight lines,
  // which may overlap it, and otherwise at the end over everything.
  auto IndicatorFrame = [&]() {
    if (!FIndicatorRow->Enabled() || IndicatorFramed) return;
    IndicatorFramed = true;
    const int Height = RowHeights(0);
    for (int32_t ACol = 0; ACol < ColCount(); ++ACol) {
      const RECT Box = BoxRect(ACol, 0, ACol, 0);
      const int Right = ACol > 0 ? Box.right - 1 : Box.right;
      HLine(Target, clBtnHighlight, Box.left, Right, 0);
      HLine(Target, clBtnHighlight, Box.left, Right, Height - 1);
    }
    HLine(Target, Black, 0, Width, Height - 2);
  };

  TkvInspectorItem* Active = GetActiveItem();
  // A hosted control asking for a highlight gets a window-frame rectangle one pixel wider than its
  // cell.
  if (Active && Active->CustomControlHighlight()) {
    RECT Cell = CellRect(Col(), Row());
    Cell.right += 1;
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(clWindowFrame);
    Target->FrameRect(Cell);
  }
  if (FEntered && !Copy) {
    const RECT Current = CellRect(Col(), Row());
    if (Current.bottom > Current.top) {
      if (Highlight) {
        IndicatorFrame();
        HLine(Target, clBtnShadow, 0, Width, Current.top - 2);
        HLine(Target, Black, 0, Width, Current.top - 1);
        HLine(Target, Silver, 0, Width, Current.bottom - 1);
        HLine(Target, clBtnHighlight, 0, Width, Current.bottom);
      } else if (Row() != TopRow()) {
        HLine(Target, clBtnShadow, Current.left, Current.right, Current.top - 1);
      }
    }
  }
  // The active record's column gets 3D lines on both sides. They run from the indicator's bottom
  // to the last row's bottom, or to the client's bottom when that is higher.
  if (FOptions.Contains(ovActiveRecord3DLines)) {
    const RECT Box = BoxRect(Col(), 0, Col(), 0);
    const int Top = FIndicatorRow->Enabled() ? RowHeights(0) : 0;
    int Bottom = ClientHeight();
    const RECT LastCell = CellRect(0, RowCount() - 1);
    if (LastCell.bottom > LastCell.top && LastCell.bottom < Bottom) Bottom = LastCell.bottom;
    VLine(Target, clBtnShadow, Box.left - 1, Top, Bottom);
    VLine(Target, Black, Box.left, Top - 1, Bottom);
    VLine(Target, Silver, Box.right - 1, Top, Bottom);
    VLine(Target, White, Box.right, Top, Bottom);
  }
  IndicatorFrame();
}

// Nothing is copied when painting went straight to a canvas, so an empty rect comes back. With an
// update rect stored, only its rows are copied, clamped to the client area; the copied area is
// returned for Paint's editor overlap test.
RECT TkvDataInspector::CopyToScreen() {
  if (GetPaintCanvas() != FPaintBitmap->Canvas()) return RECT{};
  RECT Area{0, 0, ClientWidth(), ClientHeight()};
  if (FHasUpdateRect) {
    Area.top = std::max<LONG>(0, FUpdateRect.top);
    Area.bottom = std::min<LONG>(ClientHeight(), FUpdateRect.bottom);
  }
  if (Area.bottom <= Area.top) return RECT{};
  FPaintBitmap->Canvas()->SetCopyMode(cmSrcCopy);
  Canvas()->SetCopyMode(cmSrcCopy);
  Canvas()->CopyRect(Area, FPaintBitmap->Canvas(), Area);
  return Area;
}
