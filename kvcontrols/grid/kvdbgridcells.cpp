// TkvCustomDBGrid: painting one cell. The frame painter (kvdbgridframe.cpp) calls DrawCell once
// per visible cell (twice for a title cell under a group header). A cell is a title (text, image,
// group header, pressed look), an indicator cell (the record-state icon), a data cell (the field's
// text in the cell colours), or a control-type cell: a check box, a picture from a graphic field,
// an image-list image chosen by the field's number, or a painted copy of a control embedded in
// the column.
//
// A data cell reads its field through the data link: the link's active record is switched to the
// painted row for the cell and always put back, also when painting raises.

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvdbgridimages.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvexpandbutton.h"
#include "kvcontrols/grid/kvibutton.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// Switches the link to a painted row's record and puts the previous one back on every way out.
class TActiveRecordSwitch {
 public:
  // The active record is read into FSaved before SetActiveRecord moves the link, so the destructor
  // can put back the record that was current before the paint. Any exit from the enclosing block
  // restores it, including an exception from GetFieldText or a handler.
  TActiveRecordSwitch(TDataLink* Link, int Record) : FLink(Link), FSaved(Link->ActiveRecord()) {
    Link->SetActiveRecord(Record);
  }
  ~TActiveRecordSwitch() { FLink->SetActiveRecord(FSaved); }
  // Copying is deleted so that only one object restores the saved record, and it does so once.
  TActiveRecordSwitch(const TActiveRecordSwitch&) = delete;
  TActiveRecordSwitch& operator=(const TActiveRecordSwitch&) = delete;

 private:
  TDataLink* FLink;
  int FSaved;
};

// Restores the DC's state on every way out.
class TSavedDC {
 public:
  // SaveDC returns the level of the pushed state. RestoreDC with that level brings the DC back to
  // it and drops any states saved after it, so nested TSavedDC objects unwind in order.
  explicit TSavedDC(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
  ~TSavedDC() { RestoreDC(FDC, FSaved); }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

 private:
  HDC FDC;
  int FSaved;
};

// This is a match by class-name ancestry, so descendants of these four classes also count. A
// column whose control passes this test has its cells drawn as a painted copy of the control, even
// without PaintAlways.
bool IsPaintedControlClass(const TWinControl* Control) {
  const TClassInfo* Class = &Control->ClassType();
  return kvInheritsFromClassName(Class, "TkvExpandButton") ||
         kvInheritsFromClassName(Class, "TkvRadioGroup") || kvInheritsFromClassName(Class, "TkvCheckbox") ||
         kvInheritsFromClassName(Class, "TkvMonthCalendar");
}

// Moves the DC's origin so that (DX, DY) of the current coordinates becomes (0, 0).
void ShiftOrigin(HDC DC, int DX, int DY) {
  // The shift is relative to the current origin, so repeated calls add up. For example, an origin
  // of (0, 0) shifted by (30, 40) becomes (-30, -40), and logical (0, 0) then lands on the device
  // point that was (30, 40). A second shift by a child's (5, 3) moves it on to (35, 43).
  POINT Origin{};
  GetWindowOrgEx(DC, &Origin);
  SetWindowOrgEx(DC, Origin.x - DX, Origin.y - DY, nullptr);
}

}  // namespace

// This is a static shared by every grid: it tells the text and check-box drawers that the canvas
// currently draws mirrored. DrawControlCopy puts it back after a copy changes it.
bool TkvCustomDBGrid::FCanvasMirrored = false;

// ---- the text drawer -----------------------------------------------------------------------------------

void TkvCustomDBGrid::kvDrawGridText(TCanvas* Canvas, const RECT& Rect, int LeftMargin, uint32_t Options,
                                     TAlignment Alignment, const std::string& Text, int TopMargin) {
  // Passing -1 as OneLineHigh makes the drawer measure whether the rectangle is one line high on
  // every call.
  kvDrawGridTextKnown(Canvas, Rect, LeftMargin, Options, Alignment, Text, TopMargin, -1);
}

// Options is a bit set. Bit 1 lets '&' mark an underlined accelerator. Bit 2 adds an end ellipsis
// and always keeps the text to one line. Bit 4 asks for word wrap. Bit 16 leaves the cell
// unfilled. OneLineHigh is -1 to measure, 0 for taller than one line, and anything else for one
// line.
void TkvCustomDBGrid::kvDrawGridTextKnown(TCanvas* Canvas, const RECT& Rect, int LeftMargin, uint32_t Options,
                                          TAlignment Alignment, const std::string& Text, int TopMargin,
                                          int OneLineHigh) {
  // On a mirrored canvas, left and right alignment are swapped so that the text keeps its side as
  // the reader sees it. Centred text needs no swap.
  if (FCanvasMirrored && Alignment != taCenter)
    Alignment = Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  // The text rectangle is built in cell coordinates and then offset. For example, a cell
  // (100,20)-(180,38) with LeftMargin 2, TopMargin 1 and right alignment gives (2,1,78,17), which
  // becomes (102,21,178,37). Right alignment keeps 2 pixels off the right edge, centring starts at
  // 0 when LeftMargin is under 3, and the bottom pixel always stays clear.
  const int W = Rect.right - Rect.left;
  const int H = Rect.bottom - Rect.top;
  RECT TextRect;
  switch (Alignment) {
    case taRightJustify:
      TextRect = RECT{LeftMargin, TopMargin, W - 2, H - 1};
      break;
    case taCenter:
      TextRect = RECT{LeftMargin < 3 ? 0 : 2, TopMargin, W, H - 1};
      break;
    default:
      TextRect = RECT{LeftMargin, TopMargin, W, H - 1};
      break;
  }
  OffsetRect(&TextRect, Rect.left, Rect.top);
  Canvas->Brush()->SetStyle(bsSolid);
  // The whole cell is filled, not only the text rectangle. Without bit 16 the fill uses the
  // current brush.
  if (!(Options & 16)) Canvas->FillRect(Rect);
  HDC DC = Canvas->Handle();
  // Transparent mode lets the fill or background picture show between the glyphs.
  SetBkMode(DC, TRANSPARENT);
  UINT Flags = DT_EXPANDTABS | DT_NOPREFIX;
  Flags |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  if (Options & 1) Flags &= ~DT_NOPREFIX;
  if (Options & 4) Flags |= DT_WORDBREAK;
  if (FCanvasMirrored) {
    // Mirrored coordinates run from the right: place the text by its measured width from the
    // cell's reading start, keeping the margins, and draw it left-aligned.
    RECT Measured = TextRect;
    // DT_CALCRECT only measures: Measured receives the text's extent and nothing is drawn.
    DrawTextA(DC, Text.c_str(), int(Text.size()), &Measured, Flags | DT_CALCRECT);
    const int TextWidth = Measured.right - Measured.left;
    // For example, with W = 80 and a measured width of 30, centred text gets left = Rect.left +
    // 25. Right-justified text starts 2 pixels in from Rect.left, and its width is capped 2 pixels
    // short of the right edge. Left alignment keeps its rectangle. The right and centre flags are
    // then cleared, so DrawText places the text only by the computed rectangle.
    if (Alignment == taRightJustify) {
      TextRect.left = Rect.left + 2;
      TextRect.right = std::min<int>(Rect.right - 2, Rect.left + 2 + TextWidth);
    } else if (Alignment == taCenter) {
      TextRect.left = Rect.left + (W - TextWidth) / 2;
      TextRect.right = TextRect.left + TextWidth;
    }
    Flags &= ~(DT_RIGHT | DT_CENTER);
  }
  // Wrapping survives only when bit 4 asked for it, bit 2 did not ask for an ellipsis, and the
  // rectangle is taller than one line. In every other case DT_WORDBREAK is dropped, so a
  // one-line-high rectangle never shows a cut-off second line.
  if ((Flags & DT_WORDBREAK) && !(Options & 2)) {
    const bool OneLine = OneLineHigh >= 0 ? OneLineHigh != 0 : kvIsOneLineHigh(DC, TextRect, Flags);
    if (OneLine) Flags &= ~DT_WORDBREAK;
  } else {
    Flags &= ~DT_WORDBREAK;
  }
  if (Options & 2) Flags |= DT_END_ELLIPSIS;
  DrawTextA(DC, Text.c_str(), int(Text.size()), &TextRect, Flags);
}

// ---- colours and backgrounds ----------------------------------------------------------------------------

bool TkvCustomDBGrid::IsRowHighlighted(int, int DataRow, TGridDrawState State, const std::string&) {
  // A cell is highlighted when its state is selected, or when it is on the current row and an
  // active-record colour is set. Without dgAlwaysShowSelection, that holds only while the grid is
  // entered and no child grid has focus. With dgMultiSelect, a non-fixed cell is highlighted by
  // the record's selection alone, whatever came before.
  bool Highlight = State.Contains(gdSelected) ||
                   (DataRow == DataRowOf(Row()) && FPaintOptions->ActiveRecordColor() != clNone);
  if (!FOptions.Contains(dgAlwaysShowSelection)) Highlight = Highlight && FEntered && !ChildGridHasFocus();
  if (FOptions.Contains(dgMultiSelect) && !State.Contains(gdFixed)) Highlight = IsRowSelected(DataRow);
  return Highlight;
}

void TkvCustomDBGrid::DoCalcTitleAttributes(const std::string& FieldName, TFont* AFont, TAlignment& Alignment,
                                            TBrush* ABrush) {
  // FBrushChanged records whether the handler changed the brush colour. DrawTitleCell reads it to
  // fill with the new colour instead of copying the fixed-row picture.
  const TColor Before = ABrush->Color();
  OnCalcTitleAttributes(this, FieldName, AFont, ABrush, Alignment);
  FBrushChanged = ABrush->Color() != Before;
}

void TkvCustomDBGrid::DoCalcCellColors(TField* Field, TGridDrawState State, bool Highlight, TFont* AFont,
                                       TBrush* ABrush) {
  OnCalcCellColors(this, Field, State, Highlight, AFont, ABrush);
}

// FWhiteBrush is true when the final brush resolves to pure white, with system colours resolved
// through ColorToRGB. The result, also kept in FBrushChanged, tells callers whether the handler
// changed the brush colour.
bool TkvCustomDBGrid::CalcCellColors(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont,
                                     bool Highlight) {
  const TColor Before = ABrush->Color();
  DoCalcCellColors(Field, State, Highlight, AFont, ABrush);
  FWhiteBrush = ColorToRGB(ABrush->Color()) == TColor(0xFFFFFF);
  FBrushChanged = ABrush->Color() != Before;
  return FBrushChanged;
}

void TkvCustomDBGrid::DoDrawTitleCell(TCanvas* Canvas, TField* Field, RECT Rect, bool& DefaultDrawingOut) {
  OnDrawTitleCell(this, Canvas, Field, Rect, DefaultDrawingOut);
}

void TkvCustomDBGrid::DoDrawGroupHeaderCell(TCanvas* Canvas, const std::string& GroupName, RECT Rect,
                                            bool& DefaultDrawingOut) {
  OnDrawGroupHeaderCell(this, Canvas, GroupName, Rect, DefaultDrawingOut);
}

void TkvCustomDBGrid::DoCalcTitleImage(TField* Field, TkvTitleImageAttributes& Attributes) {
  OnCalcTitleImage(this, Field, Attributes);
}

// Rows are alternating when they are odd, or even when FAlternatingParity is set, and only when an
// alternating colour is set. Title rows (negative) never count. For example, with parity false,
// data rows 1, 3 and 5 alternate; with parity true, rows 0, 2 and 4 do.
bool TkvCustomDBGrid::IsAlternatingRow(int DataRow) const {
  return DataRow >= 0 && (DataRow % 2 != 0) != FAlternatingParity &&
         FPaintOptions->AlternatingRowColor() != clNone;
}

// The picture copy is taken from the same rectangle it fills, so it lines up with the grid's
// client coordinates. The brush colour is put back afterwards because the text fill that follows
// uses the cell's own colour.
void TkvCustomDBGrid::PaintAlternatingRowBackground(const RECT& Rect) {
  TCanvas* Canvas = GetDrawCanvas();
  if (TkvBitmap* Copy = FPaintOptions->AlternatingRowCopy()) {
    Canvas->CopyRect(Rect, Copy->Canvas(), Rect);
    return;
  }
  const TColor Saved = Canvas->Brush()->Color();
  Canvas->Brush()->SetColor(FPaintOptions->AlternatingRowColor());
  Canvas->FillRect(Rect);
  Canvas->Brush()->SetColor(Saved);
}

// The background is chosen in this order: the alternating row (when its regions include data
// columns), then the data-cell background picture, then a plain fill. Without row lines, and
// unless the bottom data line is hidden, the area reaches one pixel lower to cover the gap a row
// line would leave. The alternating fill also reaches one pixel left over the column line unless
// dgColLinesDisableFixed is set.
void TkvCustomDBGrid::PaintDataBackground(const RECT& Rect, int DataRow, TColor AColor) {
  TCanvas* Canvas = GetDrawCanvas();
  const bool BelowOpen = !FOptions.Contains(dgRowLines) && !FOptions.Contains(dgHideBottomDataLine);
  if (IsAlternatingRow(DataRow) && FPaintOptions->AlternatingRowRegions().Contains(arrDataColumns)) {
    RECT Area = Rect;
    if (!FOptions.Contains(dgColLinesDisableFixed)) --Area.left;
    if (BelowOpen) ++Area.bottom;
    PaintAlternatingRowBackground(Area);
    return;
  }
  if (FPaintOptions->IsFillDataCells()) {
    RECT Area = Rect;
    if (BelowOpen) ++Area.bottom;
    Canvas->CopyRect(Area, FPaintOptions->BackgroundCopy()->Canvas(), Area);
    return;
  }
  // With an OnBeforePaint handler assigned, a plain cell keeps whatever that handler painted and
  // is not filled here.
  if (OnBeforePaint) return;
  if (AColor != clNone) Canvas->Brush()->SetColor(AColor);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FillRect(Rect);
}

// For fixed columns, an alternating row (when its regions include fixed columns) comes before the
// fixed-column picture, which comes before the plain colour. A colour of clNone leaves the brush
// as it was.
void TkvCustomDBGrid::PaintFixedBackground(const RECT& Rect, int DataRow, TColor AColor) {
  TCanvas* Canvas = GetDrawCanvas();
  if (IsAlternatingRow(DataRow) && FPaintOptions->AlternatingRowRegions().Contains(arrFixedColumns)) {
    PaintAlternatingRowBackground(Rect);
    return;
  }
  if (TkvBitmap* Copy = FPaintOptions->FixedColumnCopy()) {
    Canvas->CopyRect(Rect, Copy->Canvas(), Rect);
    return;
  }
  if (AColor != clNone) Canvas->Brush()->SetColor(AColor);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FillRect(Rect);
}

// ---- the check box -------------------------------------------------------------------------------------

void TkvCustomDBGrid::DrawCheckBox(const RECT& Rect, int DataCol, bool Checked, int) {
  TCanvas* Canvas = GetDrawCanvas();
  // Laid out as left to right: a right-to-left grid draws its cells through a mirrored canvas,
  // which puts the box where the left-to-right box shows mirrored, in the middle of its cell (a
  // check mark, drawn below, keeps its own direction).
  RECT Frame{Rect.left - 1, Rect.top - 1, Rect.right + 2, Rect.bottom + 2};
  const bool ReadOnlyColumn = ColumnOfDataCol(DataCol)->ReadOnly();
  const TkvCheckBoxInGridStyle Style = kvGlobalIntl->CheckBoxInGridStyle();
  HDC DC = Canvas->Handle();
  // This platform's controls are of the new style, so the automatic style draws check marks.
  if (Style != cbStyleXmark) {
    UINT State = DFCS_BUTTONCHECK;
    if (Checked) State |= DFCS_CHECKED;
    if (Style == cbStyleCheckmarkFlat) State |= DFCS_FLAT;
    if (ReadOnlyColumn) State |= DFCS_INACTIVE;
    if (FCanvasMirrored) {
      // The box goes where the cell shows it, but a check mark is a sign, not text: drawn through
      // the mirrored canvas it would point the other way.
      TSavedDC Saved(DC);
      // The saved DC state keeps the mirroring, and the origin and extent reset here are undone
      // when Saved goes out of scope on return. The box is drawn at the rectangle MirroredRect
      // computes for Frame.
      SetWindowOrgEx(DC, 0, 0, nullptr);
      SetWindowExtEx(DC, ClientWidth(), ClientRect().bottom, nullptr);
      RECT Shown = MirroredRect(Frame);
      DrawFrameControl(DC, &Shown, DFC_BUTTON, State);
      return;
    }
    DrawFrameControl(DC, &Frame, DFC_BUTTON, State);
    return;
  }
  // In the X-mark style the box is drawn empty, and the cross is drawn by hand only for a checked
  // value.
  DrawFrameControl(DC, &Frame, DFC_BUTTON, DFCS_BUTTONCHECK | (ReadOnlyColumn ? DFCS_INACTIVE : 0));
  if (!Checked) return;
  const int L = Rect.left, T = Rect.top, R = Rect.right, B = Rect.bottom;
  // The first three lines run from top-right to bottom-left and the last three from top-left to
  // bottom-right. Each group is offset by a pixel to thicken its stroke. The pen colour is put
  // back after the six lines.
  const POINT Cross[6][2] = {{{R - 2, T + 2}, {L + 1, B - 1}}, {{R - 3, T + 2}, {L + 1, B - 2}},
                             {{R - 2, T + 3}, {L + 2, B - 1}}, {{L + 2, T + 2}, {R - 1, B - 1}},
                             {{L + 2, T + 3}, {R - 2, B - 1}}, {{L + 3, T + 2}, {R - 1, B - 2}}};
  const TColor SavedPen = Canvas->Pen()->Color();
  Canvas->Pen()->SetColor(clBlack);
  for (const auto& Line : Cross) {
    Canvas->MoveTo(Line[0].x, Line[0].y);
    Canvas->LineTo(Line[1].x, Line[1].y);
  }
  Canvas->Pen()->SetColor(SavedPen);
}

// ---- DrawCell ------------------------------------------------------------------------------------------

bool TkvCustomDBGrid::IsPaintedControlColumn(TkvCacheColInfoItem* Cache) const {
  // Only custom-edit and rich-edit cells that have a control can be painted as a control copy, and
  // only when the column asks for PaintAlways or the control's class is one of those listed above.
  if (!Cache || !Cache->Control) return false;
  if (Cache->CellKind != TkvCellKind::CustomEdit && Cache->CellKind != TkvCellKind::RichEdit) return false;
  return Cache->PaintAlways || IsPaintedControlClass(Cache->Control);
}

void TkvCustomDBGrid::DrawCell(int32_t ACol, int32_t ARow, const RECT& ARect, TGridDrawState AState) {
  int LastFullVisibleRow;
  // The paint info cached for the paint under way is used when valid; otherwise the draw info is
  // computed for this cell alone.
  if (FPaintInfoValid) {
    LastFullVisibleRow = FPaintInfo.Vert.LastFullVisibleCell;
  } else {
    TGridDrawInfo DrawInfo;
    CalcDrawInfo(DrawInfo);
    LastFullVisibleRow = DrawInfo.Vert.LastFullVisibleCell;
  }
  // A partly visible bottom row is not painted. Nor is a row past the records the link holds. For
  // example, with 10 records and FRowOffset 2, data rows 8 and above return at once.
  if (ARow > LastFullVisibleRow) return;
  if (IsDataSetOpen() && FDataLink->RecordCount() > 0 &&
      DataRowOf(ARow) >= FDataLink->RecordCount() - FRowOffset)
    return;
  // Both flags are per cell: control-type drawing may set them for the row-line drawing that
  // follows, so they start clear on every cell.
  FDrawFocusFrame = false;
  FSkipRowLine = false;
  RECT Rect = ARect;
  // The right edge is capped at twice the grid's width, so a very wide column's rectangle stays
  // bounded.
  Rect.right = std::min<LONG>(Rect.right, 2 * Width());
  TCanvas* Canvas = GetDrawCanvas();
  if (AState.Contains(gdFixed)) {
    Canvas->SetFont(FTitleFont.get());
    Canvas->Brush()->SetColor(FTitleColor);
  } else {
    Canvas->SetFont(Font());
    Canvas->Brush()->SetColor(Color());
  }
  Canvas->Brush()->SetStyle(bsSolid);

  const int DataCol = DataColumnOf(ACol);
  const int DataRow = DataRowOf(ARow);
  // Dispatch order matters. A control-type data cell is tried first, then a title, then the
  // indicator column, and last a plain data cell, which is drawn only while the link is active.
  if (FDataLink->Active() && IsDataCell(ACol, ARow) && Fields(DataCol)) {
    TkvCacheColInfoItem* Cache = ColumnCache(ACol);
    if (Cache && (Cache->CellKind == TkvCellKind::Bitmap || Cache->CellKind == TkvCellKind::ImageIndex ||
                  Cache->CellKind == TkvCellKind::CheckBox || IsPaintedControlColumn(Cache))) {
      DrawControlTypeCell(ACol, ARow, Rect, AState, Cache);
      return;
    }
  }
  if (DataRow < 0 && FOptions.Contains(dgTitles)) {
    DrawTitleCell(ACol, ARow, Rect, AState);
    return;
  }
  if (DataCol < 0) {
    DrawIndicatorCell(DataRow, Rect);
    return;
  }
  if (FDataLink->Active()) DrawDataCell(ACol, ARow, Rect, AState);
}

// ---- titles --------------------------------------------------------------------------------------------

void TkvCustomDBGrid::DrawTitleCell(int ACol, int ARow, RECT Rect, TGridDrawState) {
  TCanvas* Canvas = GetDrawCanvas();
  const int DataCol = DataColumnOf(ACol);
  TAlignment Alignment = FTitleAlignment;
  // The title background reaches one pixel left to cover the column line. It copies the fixed-row
  // picture when there is one, and otherwise fills with the current brush.
  auto TitleBackground = [&](RECT Area) {
    --Area.left;
    if (TkvBitmap* Copy = FPaintOptions->FixedRowCopy())
      Canvas->CopyRect(Area, Copy->Canvas(), Area);
    else
      Canvas->FillRect(Area);
  };
  // The indicator column's title, and titles past the last field when columns come from the
  // fields, get only their background.
  if (DataCol < 0 || (DataCol >= FDataLink->FieldCount() && ColumnsFromFields())) {
    TitleBackground(Rect);
    return;
  }
  if (DataCol == 0 && FOptions.Contains(dgIndicator) && FIndicatorButton && FIndicatorButton->Visible())
    FIndicatorButton->Invalidate();
  TField* Field = Fields(DataCol);
  std::string Text = Field ? Field->DisplayLabel() : std::string();
  // Without a field, the name comes from the name part of the Selected line for this column. The
  // title part of that entry replaces the display label when columns do not come from the fields.
  std::string FieldName =
      Field ? Field->FieldName()
            : (DataCol < FSelected->Count() ? kvSelectedLinePart((*FSelected)[DataCol], kvSelectedName)
                                            : std::string());
  if (!ColumnsFromFields()) GetSelectedEntryPart(FSelected.get(), FieldName, kvSelectedTitle, Text);
  const std::string Group = ColumnOfDataCol(DataCol)->GroupName();
  // A title cell whose top is 0 is the upper, group-header part of a grouped title. It shows the
  // group name centred, and the attribute handler receives the group name instead of the field
  // name.
  const bool IsGroupHeader = !Group.empty() && Rect.top == 0;
  std::string Name = FieldName;
  if (IsGroupHeader) {
    Name = Group;
    Alignment = taCenter;
  }
  DoCalcTitleAttributes(Name, Canvas->Font(), Alignment, Canvas->Brush());
  const bool BrushChanged = FBrushChanged;

  RECT Back = Rect;
  // A scrolling column's title that starts under the fixed columns has its background clipped at
  // the fixed boundary, so it does not paint over them. The drag image is exempt.
  if (!FPaintingDragImage && ACol >= FixedCols()) {
    TGridDrawInfo DrawInfo;
    CalcDrawInfo(DrawInfo);
    if (Back.left < DrawInfo.Horz.FixedBoundary) Back.left = DrawInfo.Horz.FixedBoundary;
  }
  if (BrushChanged)
    Canvas->FillRect(Back);
  else
    TitleBackground(Back);

  TkvTitleImageAttributes Attributes;
  Attributes.IsGroupHeader = IsGroupHeader;
  if (Field) DoCalcTitleImage(Field, Attributes);

  bool Pressed = false;
  // A pressed group header presses every header of the same group. Otherwise only the pressed
  // column's own lower title looks pressed. A pressed title moves its image and text down and
  // right by one pixel.
  if (FTitleButtons && !FPaintingDragImage && FPressedTitleCol >= 0) {
    if (FPressedGroupTitle)
      Pressed = IsGroupHeader && ColumnOfDataCol(DataColumnOf(FPressedTitleCol))->GroupName() == Group;
    else
      Pressed = ACol == FPressedTitleCol && !IsGroupHeader;
  }
  const int Shift = Pressed ? 1 : 0;
  RECT TextArea = Rect;
  bool Centred = false;
  // Image alignment 0 puts the image left and starts the text after it. Alignment 2 centres the
  // image and draws no text. Any other value puts the image right and ends the text before it. For
  // example, a rectangle from 100 to 200 with margin 4 and a 16-pixel image gives X = 104 with
  // text from 120, or X = 180 with text ending at 180.
  if (Attributes.ImageIndex >= 0 && FTitleImageList) {
    const int ImageWidth = FTitleImageList->Width();
    const int ImageHeight = FTitleImageList->Height();
    const int Y = (Rect.top + Rect.bottom - ImageHeight) / 2 + Shift;
    int X;
    switch (Attributes.Alignment) {
      case 0:
        X = Rect.left + Attributes.Margin + Shift;
        TextArea.left = std::min<LONG>(Rect.left + Attributes.Margin + ImageWidth, Rect.right);
        break;
      case 2:
        X = (Rect.left + Rect.right - ImageWidth) / 2 + Shift;
        Centred = true;
        break;
      default:
        X = Rect.right - ImageWidth - Attributes.Margin + Shift;
        TextArea.right = std::max<LONG>(Rect.right - ImageWidth - Attributes.Margin, Rect.left);
        break;
    }
    FTitleImageList->Draw(Canvas, X, Y, Attributes.ImageIndex, true);
  }
  bool DrawDefault = true;
  // The title and group-header handlers run only for columns with a field. Clearing DrawDefault
  // skips the default text.
  if (Field) {
    if (IsGroupHeader)
      DoDrawGroupHeaderCell(Canvas, Group, Rect, DrawDefault);
    else
      DoDrawTitleCell(Canvas, Field, Rect, DrawDefault);
  }
  if (!DrawDefault || Centred) return;
  if (IsGroupHeader) Text = Group;
  TGridDrawInfo DrawInfo;
  CalcDrawInfo(DrawInfo);
  const RECT LeftTitle = CellRect(LeftCol(), 0);
  // Text is clipped when the cell starts left of the client area, or when a scrolling column
  // starts left of the first scrolling title. Excluding everything left of that title keeps a wide
  // header's text off the fixed columns.
  const bool Clip = Rect.left < 0 || (!FPaintingDragImage && ACol >= LeftCol() && Rect.left < LeftTitle.left);
  if (Clip) {
    // A group header that spans scrolled-out columns never writes over the fixed columns.
    TSavedDC Saved(Canvas->Handle());
    ExcludeClipRect(Canvas->Handle(), 0, 0, LeftTitle.left, ClientHeight());
    DrawTitleText(TextArea, Text, Pressed, BrushChanged, Alignment);
  } else {
    DrawTitleText(TextArea, Text, Pressed, BrushChanged, Alignment);
  }
}

void TkvCustomDBGrid::DrawTitleText(const RECT& TextArea, const std::string& Title, bool Pressed, bool,
                                    TAlignment Alignment) {
  TCanvas* Canvas = GetDrawCanvas();
  // Each '~' in a title starts a new line, drawn as a carriage return. The line count is used only
  // when FTitleLines is not 1. TopMargin centres the block: a 40-pixel area with a 13-pixel "W"
  // and two lines gives trunc(20 - 13) = 7, or 8 when pressed.
  const int Lines = FTitleLines != 1 ? kvCountChar(Title, U'~') + 1 : 1;
  const std::string Text = kvReplaceEveryChar(Title, U'~', U'\r');
  const int AreaHeight = TextArea.bottom - TextArea.top;
  const int TopMargin =
      int(std::trunc(AreaHeight / 2.0 - Canvas->TextHeight("W") * Lines * 0.5)) + (Pressed ? 1 : 0);
  const int LeftMargin = 2 + (Pressed ? 1 : 0);
  // Bit 16 keeps the background already painted, and bit 2 ends an overlong title with an
  // ellipsis. Bit 1, for columns not taken from the fields, lets '&' underline an accelerator.
  uint32_t Options = 16 | 2;
  if (!FUseTFields) Options |= 1;
  kvDrawGridText(Canvas, TextArea, LeftMargin, Options, Alignment, Text, TopMargin);
}

// ---- the indicator ---------------------------------------------------------------------------------------

void TkvCustomDBGrid::DrawIndicatorCell(int DataRow, const RECT& Rect) {
  // The indicator background reaches one pixel left, up and down to cover the lines. It loses the
  // bottom pixel again when the bottom data line is hidden.
  RECT Back{Rect.left - 1, Rect.top - 1, Rect.right, Rect.bottom + 1};
  if (FOptions.Contains(dgHideBottomDataLine)) --Back.bottom;
  PaintFixedBackground(Back, DataRow, FTitleColor);
  if (!FDataLink->Active() || DataRow < 0) return;
  TDataSet* DataSet = FDataLink->DataSet();
  // The current record is found by comparing the row's buffer index with the link's active record,
  // and FIndicatorRow keeps its grid row. The current record shows its edit or insert state, or an
  // arrow, which is the multi-select arrow when it is selected. Other rows show a mark only when
  // selected. With no data set, every data row shows the arrow.
  const bool ActiveRow = DataRow + FRowOffset == FDataLink->ActiveRecord();
  int Image = -1;
  if (!DataSet) {
    Image = kvIndicatorArrow;
  } else if (ActiveRow) {
    FIndicatorRow = DataRow + FTitleOffset;
    if (DataSet->State() == dsEdit)
      Image = kvIndicatorEdit;
    else if (DataSet->State() == dsInsert)
      Image = kvIndicatorInsert;
    else
      Image = FOptions.Contains(dgMultiSelect) && IsCurrentRecordSelected() ? kvIndicatorMultiArrow
                                                                            : kvIndicatorArrow;
  } else if (IsRowSelected(DataRow)) {
    Image = kvIndicatorMultiSelect;
  }
  if (Image < 0 || !kvGridIndicatorImages()) return;
  TImageList* Images = kvGridIndicatorImages();
  const int X = (Rect.right - Images->Width()) / 2 + 1;
  // The image is centred in the default row height, not the cell's height, so it stays at the top
  // of a taller row.
  const int Y = Rect.top + (TCustomGrid::DefaultRowHeight() - Images->Height()) / 2;
  kvDrawIndicatorImage(GetDrawCanvas(), X, Y, Image, FIndicatorIconColor);
}

// ---- data cells ------------------------------------------------------------------------------------------

void TkvCustomDBGrid::DrawDataCell(int ACol, int ARow, RECT Rect, TGridDrawState State) {
  TCanvas* Canvas = GetDrawCanvas();
  const int DataCol = DataColumnOf(ACol);
  const int DataRow = DataRowOf(ARow);
  TField* Field = Fields(DataCol);
  {
    // Everything that reads field values stays inside this block. The record is switched back
    // before DrawCellRowLine runs.
    TActiveRecordSwitch Switch(FDataLink.get(), DataRow + FRowOffset);
    FCalcCol = DataCol;
    FCalcRow = DataRow;
    // FMappedText is cleared before GetFieldText. When it is set afterwards, the text is not the
    // field's own, and it is drawn left-aligned instead of in the field's alignment.
    FMappedText = false;
    std::string Text = GetFieldText(DataCol);
    TkvCacheColInfoItem* Cache = ColumnCache(ACol);
    // A URL cell splits its text into the part shown and an address. Only the shown part is drawn,
    // underlined, in red for the hovered cell and blue otherwise.
    if (Cache && Cache->CellKind == TkvCellKind::URLLink) {
      std::string Address;
      SplitURLText(Text, Text, Address);
    }
    const bool Highlight = IsRowHighlighted(ACol, DataRow, State, Text);
    if (Cache && Cache->CellKind == TkvCellKind::URLLink) {
      Canvas->Font()->SetColor(ACol == FURLHoverCol && ARow == FURLHoverRow ? clRed : clBlue);
      Canvas->Font()->SetStyle(Canvas->Font()->Style() + fsUnderline);
    }
    // The highlight colours are set before the colour handler runs, so the handler can still
    // override them.
    if (Highlight) SetHighlightColors(Canvas, ACol, ARow);
    CalcCellColors(Field, State, Canvas->Brush(), Canvas->Font(), Highlight);
    const TAlignment Alignment = Field && !FMappedText ? Field->Alignment() : taLeftJustify;
    // The final brush colour is captured because the background painters may change the brush. It
    // is set again before the text is drawn.
    const TColor Brush = Canvas->Brush()->Color();
    // Fixed data columns are counted after the indicator. For example, FixedCols 3 with an
    // indicator offset of 1 makes data columns 0 and 1 fixed.
    if (DataCol < FixedCols() - FIndicatorOffset) {
      RECT Back{Rect.left, Rect.top, Rect.right, Rect.bottom + 1};
      if (FOptions.Contains(dgHideBottomDataLine)) --Back.bottom;
      PaintFixedBackground(Back, DataRow, Brush);
    } else if (FPaintOptions->IsFillDataCells() ||
               (IsAlternatingRow(DataRow) &&
                FPaintOptions->AlternatingRowRegions().Contains(arrDataColumns))) {
      // Plain cells of alternating rows take the alternating colour also without a background
      // picture, as the inspector's value cells do.
      PaintDataBackground(Rect, DataRow, Brush);
    }
    Canvas->Brush()->SetColor(Brush);
    // The text cell is filled only when highlighted or recoloured by the handler. Otherwise the
    // text is drawn over the background just painted, using bit 16. The user's draw handler runs
    // after this, so its drawing lies on top.
    if (FDefaultDrawing) DrawDataText(Rect, Text, Alignment, Highlight || FBrushChanged);
    try {
      DoDrawDataCell(Rect, Field, State);
    } catch (...) {
      // A handler's failure must not break the paint of the rest of the grid.
    }
  }
  DrawCellRowLine(Rect, ACol, State, ARow);
}

void TkvCustomDBGrid::SetHighlightColors(TCanvas* Canvas, int ACol, int ARow) {
  const TColor Active = FPaintOptions->ActiveRecordColor();
  // The row takes the active-record colour, or clHighlight when none is set. The current cell
  // itself, unless the grid selects whole rows, always takes clHighlight so that it stands out.
  Canvas->Brush()->SetColor(Active == clNone ? clHighlight : Active);
  if (!FOptions.Contains(dgRowSelect) && ACol == Col() && ARow == Row())
    Canvas->Brush()->SetColor(clHighlight);
  Canvas->Font()->SetColor(clHighlightText);
}

void TkvCustomDBGrid::DrawDataText(const RECT& Rect, const std::string& Text, TAlignment Alignment,
                                   bool Fill) {
  TCanvas* Canvas = GetDrawCanvas();
  uint32_t Options = Fill ? 0 : 16;
  // The text starts 2 pixels down when LineAllowance holds, otherwise 1 pixel. The one-line
  // rectangle measured below uses the same margin.
  const int TopMargin = LineAllowance() ? 2 : 1;
  // Every data cell of a paint has the row height and the font: the one-line tests are measured
  // once and reused (they do not depend on the text). Two of them: the cell's height decides the
  // ellipsis of wrapped text, the text rectangle's (the cell less the margins) whether the text
  // wraps at all. A cell a little over one line high has a text rectangle of one line; wrapped
  // there, its text lost the words of the first line that would still fit and showed the top
  // edge of a cut-off second line.
  const int Height = Rect.bottom - Rect.top;
  // The cached results hold -1 until measured and are measured again only when the cell height
  // changes.
  if (FOneLineHeight != Height || FOneLineHigh < 0 || FTextOneLineHigh < 0) {
    const UINT Flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    FOneLineHeight = Height;
    FOneLineHigh = kvIsOneLineHigh(Canvas->Handle(), Rect, Flags) ? 1 : 0;
    const RECT TextRect{Rect.left, Rect.top + TopMargin, Rect.right, Rect.bottom - 1};
    FTextOneLineHigh = kvIsOneLineHigh(Canvas->Handle(), TextRect, Flags) ? 1 : 0;
  }
  // With word wrap, an ellipsis is added only when the whole cell is one line high, and bit 2 then
  // keeps the text on that line. Without word wrap, dgTrailingEllipsis alone adds the ellipsis.
  if (FOptions.Contains(dgWordWrap)) {
    Options |= 4;
    if (FOptions.Contains(dgTrailingEllipsis) && FOneLineHigh) Options |= 2;
  } else if (FOptions.Contains(dgTrailingEllipsis)) {
    Options |= 2;
  }
  kvDrawGridTextKnown(Canvas, Rect, 2, Options, Alignment, Text, TopMargin, FTextOneLineHigh);
}

// ---- control-type cells
// ------------------------------------------------------------------------------------

void TkvCustomDBGrid::DrawControlTypeCell(int ACol, int ARow, RECT Rect, TGridDrawState State,
                                          TkvCacheColInfoItem* Cache) {
  TCanvas* Canvas = GetDrawCanvas();
  const int DataCol = DataColumnOf(ACol);
  const int DataRow = DataRowOf(ARow);
  TField* Field = Fields(DataCol);
  // Fixed columns take the title colour as background, and scrolling ones the grid's colour. With
  // dgRowLinesDisableFixed and row lines, a fixed cell's background reaches one pixel up over the
  // row line.
  if (DataCol < FixedCols() - FIndicatorOffset) {
    RECT Back{Rect.left - 1, Rect.top, Rect.right, Rect.bottom};
    if (FOptions.Contains(dgRowLinesDisableFixed) && FOptions.Contains(dgRowLines)) --Back.top;
    PaintFixedBackground(Back, DataRow, FTitleColor);
  } else {
    PaintDataBackground(Rect, DataRow, Color());
  }
  // After the background, Rect is replaced by the grid's own rectangle of the cell, and the
  // drawing below uses that.
  GetCellRect(ACol, ARow, Rect);
  // A painted control shows itself in the current cell while it is visible there.
  const bool Painted = IsPaintedControlColumn(Cache);
  // While the real control is shown over the current cell, it paints itself. Only the part of the
  // cell below it gets background, followed by the row line.
  if (Painted && ACol == Col() && ARow == Row() && Cache->Control->Visible() &&
      Cache->Control->Parent() == this) {
    // The row of an open child grid is taller than the button: the rest of the cell is background.
    const int Below = Cache->Control->Top() + Cache->Control->Height();
    if (Below < Rect.bottom)
      PaintDataBackground(RECT{Rect.left, std::max<LONG>(Below, Rect.top), Rect.right, Rect.bottom}, DataRow,
                          Color());
    DrawCellRowLine(Rect, ACol, State, ARow);
    return;
  }
  Canvas->Brush()->SetColor(State.Contains(gdFixed) ? FTitleColor : Color());
  FCalcCol = DataCol;
  FCalcRow = DataRow;
  {
    TActiveRecordSwitch Switch(FDataLink.get(), DataRow + FRowOffset);
    const bool Highlight = IsRowHighlighted(ACol, DataRow, State, std::string());
    if (Highlight) SetHighlightColors(Canvas, ACol, ARow);
    CalcCellColors(Field, State, Canvas->Brush(), Canvas->Font(), Highlight);
    // A highlighted cell is filled in the highlight colour. It asks for a focus frame only when
    // the grid has focus in the active form and does not select whole rows; the image-index
    // drawing draws that frame.
    if (Highlight) {
      Canvas->FillRect(Rect);
      TCustomForm* Form = GetParentForm(this);
      if (Focused() && Form && Form->Active() && !FOptions.Contains(dgRowSelect)) FDrawFocusFrame = true;
    }
    if (Painted) {
      // An open child grid's button shows its collapse sign in its own cell.
      auto* Expand = dynamic_cast<TkvExpandButton*>(Cache->Control);
      // The expand button learns that it is painting its own cell only for the copy. The scope
      // exit clears the flag even when DrawControlCopy returns early or raises.
      const bool OwnCell = Expand && ACol == Col() && ARow == Row();
      if (OwnCell) Expand->SetPaintingCurrentCell(true);
      const TScopeExit Clear([OwnCell, Expand] {
        if (OwnCell) Expand->SetPaintingCurrentCell(false);
      });
      DrawControlCopy(Cache->Control, Rect, Field, State);
    } else if (Cache->CellKind == TkvCellKind::Bitmap)
      DrawBitmapCell(Field, Rect, Cache, Highlight);
    else if (Cache->CellKind == TkvCellKind::ImageIndex)
      DrawImageIndexCell(Field, Rect, Cache);
    else
      DrawCheckBoxCell(Field, Rect, DataCol, DataRow, Cache);
  }
  DrawCellRowLine(Rect, ACol, State, ARow);
}

void TkvCustomDBGrid::DrawCheckBoxCell(TField* Field, const RECT& Cell, int DataCol, int DataRow,
                                       TkvCacheColInfoItem* Cache) {
  // Parameters 0 and 1 are the checked and unchecked values. A value that does not equal the
  // checked one, case ignored, shows unchecked. For example, with "Y" and "N", "y" checks the box
  // and an empty value does not.
  const std::string CheckedValue = kvControlTypeParameter(Cache->Parameters, 0);
  const std::string UncheckedValue = kvControlTypeParameter(Cache->Parameters, 1);
  std::string Value = GetFieldText(DataCol);
  // The multi-select marker column shows whether the row's record is selected.
  if (Field->Calculated() && kvEqualsIgnoreCase(Field->FieldName(), "selected"))
    Value = IsRowSelected(DataRow) ? CheckedValue : UncheckedValue;
  // The 10-by-10 box is centred in the cell. For example, a cell (100,20)-(140,40) gives X0 = 115
  // and Y0 = 25.
  const int X0 = (Cell.left + Cell.right - 10) / 2;
  const int Y0 = (Cell.top + Cell.bottom - 10) / 2;
  DrawCheckBox(RECT{X0, Y0, X0 + 10, Y0 + 10}, DataCol, kvEqualsIgnoreCase(Value, CheckedValue), DataRow);
}

void TkvCustomDBGrid::DrawImageIndexCell(TField* Field, const RECT& Cell, TkvCacheColInfoItem* Cache) {
  if (!FImageList) return;
  // Only numeric fields choose an image. Any other type leaves just the background.
  const TFieldType Type = Field->DataType();
  const bool Numeric = Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftLargeint ||
                       Type == ftAutoInc || Type == ftFloat || Type == ftCurrency || Type == ftBCD;
  if (!Numeric) return;
  TCanvas* Canvas = GetDrawCanvas();
  const int ImageWidth = FImageList->Width();
  const int ImageHeight = FImageList->Height();
  const int CW = Cell.right - Cell.left;
  const int CH = Cell.bottom - Cell.top;
  // The target is centred but never starts above or left of the cell. For example, a cell
  // (0,0)-(40,20) with a 16-by-16 image gives (12, 2). Dest is cut to the cell's size.
  const RECT Target{std::max<LONG>(Cell.left, (Cell.left + Cell.right - ImageWidth) / 2),
                    std::max<LONG>(Cell.top, (Cell.top + Cell.bottom - ImageHeight) / 2), 0, 0};
  RECT Dest = Target;
  Dest.right = Dest.left + std::min(ImageWidth, CW);
  Dest.bottom = Dest.top + std::min(ImageHeight, CH);
  TBitmap Scratch;
  Scratch.SetSize(ImageWidth, ImageHeight);
  TCanvas* ScratchCanvas = Scratch.Canvas();
  // A transparent image list draws onto a copy of what is already under the target, so its
  // transparent pixels show the cell's background. Other drawing styles start from the brush
  // colour.
  if (FImageList->DrawingStyle() == TDrawingStyle::dsTransparent) {
    ScratchCanvas->CopyRect(
        RECT{0, 0, ImageWidth, ImageHeight}, Canvas,
        RECT{Target.left, Target.top, Target.left + ImageWidth, Target.top + ImageHeight});
  } else {
    ScratchCanvas->Brush()->SetColor(Canvas->Brush()->Color());
    ScratchCanvas->FillRect(RECT{0, 0, ImageWidth, ImageHeight});
  }
  if (!Field->IsNull()) {
    const double Value = Field->AsFloat();
    // The number is truncated to an index. For example, 2.7 draws image 2, while a negative value,
    // a value at or past Count, or a null value draws no image.
    if (Value >= 0 && Value < double(FImageList->Count()))
      FImageList->Draw(ScratchCanvas, 0, 0, int(Value), true);
  }
  // "Shrink To Fit" stretches the scratch picture into Dest. Otherwise the top-left part of the
  // picture is copied, cut to the cell less 2 pixels.
  if (kvControlTypeParameter(Cache->Parameters, 0) == "Shrink To Fit")
    Canvas->StretchDraw(Dest, &Scratch);
  else
    Canvas->CopyRect(
        Dest, ScratchCanvas,
        RECT{0, 0, std::max(0, std::min(CW - 2, ImageWidth)), std::max(0, std::min(CH - 2, ImageHeight))});
  if (FDrawFocusFrame) kvDrawFocusFrame(Canvas, Cell);
}

void TkvCustomDBGrid::DrawBitmapCell(TField* Field, const RECT& Cell, TkvCacheColInfoItem* Cache,
                                     bool Highlight) {
  TDataSet* DataSet = FDataLink->DataSet();
  TField* PictureField = Field;
  // A lookup field's picture is read from its lookup data set after Locate moves that set to the
  // key's record. A calculated field takes the result field that kvFindLookupRecord finds. When
  // neither finds a field, nothing is drawn.
  if (Field->Lookup()) {
    // The picture of a lookup field lives in its lookup data set, at the record of the key.
    TDataSet* LookupSet = Field->LookupDataSet();
    TField* KeyField = DataSet->FindField(Field->KeyFields());
    PictureField = nullptr;
    if (LookupSet && KeyField && LookupSet->Active() &&
        LookupSet->Locate(Field->LookupKeyFields(), KeyField->Value(), TLocateOptions{}))
      PictureField = LookupSet->FindField(Field->LookupResultField());
  } else if (Field->Calculated()) {
    std::string Key;
    TField* Result = nullptr;
    PictureField = kvFindLookupRecord(Field, Key, Result) ? Result : nullptr;
  }
  // The record being inserted shows no picture: the link's active record is the one in insert
  // state.
  if (!PictureField ||
      (DataSet->State() == dsInsert && FDataLink->ActiveRecord() == DataSet->ActiveRecordIndex()))
    return;
  TBitmap Picture;
  try {
    std::unique_ptr<TStream> Stream = PictureField->DataSet()->CreateBlobStream(PictureField, bmRead);
    if (!Stream) return;
    // A negative stream size reads nothing. Otherwise the whole blob is read into memory, and the
    // bytes from kvBitmapBlobStart's offset onward are loaded as the bitmap.
    std::vector<uint8_t> Bytes(size_t(std::max<int64_t>(0, Stream->Size())));
    if (!Bytes.empty()) Stream->ReadBuffer(Bytes.data(), int32_t(Bytes.size()));
    const size_t Start = kvBitmapBlobStart(Bytes.data(), Bytes.size());
    TMemoryStream Data;
    if (Bytes.size() > Start) Data.WriteBuffer(Bytes.data() + Start, int32_t(Bytes.size() - Start));
    Data.SetPosition(0);
    Picture.LoadFromStream(Data);
  } catch (...) {
    // A blob that is no picture leaves the cell with its colours.
    return;
  }
  if (Picture.Width() < 1 || Picture.Height() < 1) return;
  TCanvas* Canvas = GetDrawCanvas();
  const TCopyMode SavedMode = Canvas->CopyMode();
  // Parameter 1 chooses the copy mode, and parameter 0 the fit. The canvas's copy mode is put back
  // after drawing. When kvBitmapPlacement answers false, nothing is copied.
  Canvas->SetCopyMode(TCopyMode(kvBitmapCopyModeOf(kvControlTypeParameter(Cache->Parameters, 1))));
  const TkvBitmapFit Fit = kvBitmapFitOf(kvControlTypeParameter(Cache->Parameters, 0));
  if (Fit == TkvBitmapFit::StretchToFit) {
    Canvas->StretchDraw(Cell, &Picture);
  } else {
    RECT Source{}, Dest{};
    if (kvBitmapPlacement(Fit, Cell.right - Cell.left, Cell.bottom - Cell.top, Picture.Width(),
                          Picture.Height(), Cell.left, Cell.top, FOptions.Contains(dgColLines) ? 1 : 0,
                          FOptions.Contains(dgRowLines) ? 1 : 0, Source, Dest))
      Canvas->CopyRect(Dest, Picture.Canvas(), Source);
  }
  Canvas->SetCopyMode(SavedMode);
  // A highlighted picture cell gets a frame in the highlight colour, with the brush put back
  // afterwards. FSkipRowLine is set for the DrawCellRowLine call that DrawControlTypeCell makes
  // next.
  if (Highlight) {
    const TColor Saved = Canvas->Brush()->Color();
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->FrameRect(Cell);
    Canvas->Brush()->SetColor(Saved);
    FSkipRowLine = true;
  }
}

void TkvCustomDBGrid::DrawControlCopy(TWinControl* Control, const RECT& Cell, TField* Field,
                                      TGridDrawState State) {
  const int CellWidth = Cell.right - Cell.left;
  const int CellHeight = Cell.bottom - Cell.top;
  // The control is sized to the cell so that its painted copy fits the cell exactly. Its position
  // is left as it is.
  if (Control->Width() != CellWidth || Control->Height() != CellHeight)
    Control->SetBounds(Control->Left(), Control->Top(), CellWidth, CellHeight);
  TCanvas* Canvas = GetDrawCanvas();
  // The canvas stays locked for the whole copy. The scope exit sets the background mode back to
  // opaque before unlocking, on every way out.
  Canvas->Lock();
  const TScopeExit Unlock([Canvas] {
    SetBkMode(Canvas->Handle(), OPAQUE);
    Canvas->Unlock();
  });
  HDC DC = Canvas->Handle();
  SetBkMode(DC, TRANSPARENT);
  try {
    // The user's draw handler runs first. If it raises, the cell keeps its background and no copy
    // is painted. A brush the colour handler changed fills the cell before the copy.
    DoDrawDataCell(Cell, Field, State);
  } catch (...) {
    // The handler's failure leaves this cell unpainted and must not break the paint of the rest.
    return;
  }
  if (FBrushChanged) Canvas->FillRect(Cell);
  const int Border = kvHasBorder(Control) ? 1 : 0;
  // On a right-to-left grid the left edge is measured from the client's right, because the copy is
  // painted on an unmirrored DC.
  const int X = (UseRightToLeftAlignment() ? ClientWidth() - Cell.right : Cell.left) + Border;
  const int Y = Cell.top + Border;
  auto PaintCopy = [DC](TWinControl* Painted) {
    Painted->SetControlState(Painted->ControlState() + csPaintCopy);
    const TScopeExit Clear([Painted] { Painted->SetControlState(Painted->ControlState() - csPaintCopy); });
    Painted->Perform(WM_PAINT, WPARAM(DC), 0);
  };
  TSavedDC Saved(DC);
  // The device context comes back mirrored with the saved state; the cells painted after this one
  // must know it is, or they align their texts as on a left-to-right canvas.
  const TScopeExit Mirrored([Was = FCanvasMirrored] { FCanvasMirrored = Was; });
  if (UseRightToLeftAlignment()) SetCanvasRightToLeft(false);
  // The origin moves so that the control paints itself at (0, 0), clipped to the cell. csPaintCopy
  // is set only around the WM_PAINT, which passes the DC in wParam.
  ShiftOrigin(DC, X, Y);
  IntersectClipRect(DC, 0, 0, CellWidth, CellHeight);
  PaintCopy(Control);
  // Each visible child is painted over its parent with its own saved state. Its shift adds to the
  // control's, so it lands at its place inside the control. A data inspector's children are not
  // painted this way.
  if (!kvInheritsFromClassName(&Control->ClassType(), "TkvDataInspector")) {
    for (int Index = 0; Index < Control->ControlCount(); ++Index) {
      auto* Child = dynamic_cast<TWinControl*>(Control->Controls(Index));
      if (!Child || !Child->Visible()) continue;
      TSavedDC ChildSaved(DC);
      ShiftOrigin(DC, Child->Left(), Child->Top());
      IntersectClipRect(DC, 0, 0, Child->Width(), Child->Height());
      PaintCopy(Child);
    }
  }
}
