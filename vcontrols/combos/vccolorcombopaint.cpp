// The colour combo's face: where the swatch and the name go, and how they are drawn in each
// state (focused and editing, focused as a fixed list, unfocused, as a grid cell or a copy of
// one).

#include <algorithm>

#include "platform/db/field.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"
#include "vcontrols/combos/vccolorcombo.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vctokens.h"

using namespace vccombo;

namespace {

// With no list there is no list margin to read, so a margin of 2 pixels is used instead.
int ListMargin(const TvcColorList* List) {
  return List ? List->ColorMargin() : 2;
}

}  // namespace

// ---- layout ------------------------------------------------------------------------------------

SIZE TvcCustomColorCombo::GetSwatchSize(const RECT& Rect) {
  // The swatch is as tall as the smaller of the list's item height and the given rectangle, minus
  // a margin above and below. For example, item height 16, rectangle 20 tall and margin 2 give 12.
  // A ColorWidth of 0 makes it square (12 by 12).
  const int Height = Rect.bottom - Rect.top;
  const int ItemHeight = FColorListOptions->ItemHeight();
  const int M = ListMargin(FColorList);
  const int SwatchHeight =
      ClampSwatchExtent(int64_t(ItemHeight < Height ? ItemHeight : Height) - 2 * int64_t(M));
  const int SwatchWidth = FColorListOptions->ColorWidth() != 0
                              ? ClampSwatchExtent(FColorListOptions->ColorWidth())
                              : SwatchHeight;
  return SIZE{SwatchWidth, SwatchHeight};
}

// Text starts 2 pixels in, or 1 in a grid when the swatch is on the right. A left swatch pushes it
// on by its width plus 2, so a 12-pixel swatch gives 16.
int TvcCustomColorCombo::GetTextLeftOffset(RECT Rect) {
  const bool SwatchRight = FColorAlignment == taRightJustify;
  int Offset = ParentIsGrid(this) && SwatchRight ? 1 : 2;
  const int Width = GetSwatchSize(Rect).cx;
  if (!SwatchRight && Width != 0) Offset += Width + 2;
  return Offset;
}

// Keeps the swatch's width clear at the right edge when the swatch is drawn there.
int TvcCustomColorCombo::GetTextRight() {
  int Right = Width() - 2;
  if (FColorAlignment == taRightJustify) Right -= GetSwatchSize(ClientRect()).cx;
  return Right;
}

// The edit's formatting rectangle is set without a handle check further on, so it returns early
// until a window exists.
void TvcCustomColorCombo::SetEditRect() {
  if (!HandleAllocated()) return;
  FFrameCanvas->SetFont(Font());
  RECT R = GetEditRect();
  const RECT Client = ClientRect();
  R.left += GetTextLeftOffset(Client);
  // In a grid with a right swatch the text sits one more pixel to the left, matching the offset of
  // 1 used for that case.
  if (ParentIsGrid(this) && FColorAlignment == taRightJustify) --R.left;
  R.right = GetTextRight() - (ShowButton() ? GetButtonHostWidth() : 0) - ListMargin(FColorList);
  // Keeps the edit at least 10 pixels wide, even when the button and swatch take more than the
  // control's width.
  R.right = std::max<LONG>(R.right, R.left + 10);
  SendMessageA(HandleIfAllocated(), EM_SETRECTNP, 0, LPARAM(&R));
}

// The bool parameter is not used. The right edge leaves room for the swatch and two margins when
// the swatch is on the right.
RECT TvcCustomColorCombo::GetColorTextRect(RECT Rect, bool) {
  const int M = ListMargin(FColorList);
  const bool SwatchRight = FColorAlignment == taRightJustify;
  const int Offset = GetTextLeftOffset(Rect);
  RECT Result{Rect.left + Offset + 1, Rect.top + GetTopMargin(),
              SwatchRight ? Rect.right - 2 * M - GetSwatchSize(Rect).cx : Rect.right - M, Rect.bottom};
  const bool Inspector = ParentIsInspector(this);
  // A single border moves the text down a pixel; inside an inspector it moves up one instead.
  if (FBorderStyle == bsSingle)
    ++Result.top;
  else if (Inspector)
    --Result.top;
  // An effective frame replaces the left and top with the frame's own offsets, which differ
  // between focused and unfocused.
  if (!Inspector && FFrame->IsFrameEffective()) {
    int X = 0, Y = 0;
    FFrame->GetOffsets(X, Y, HasFocus());
    Result.left = X + Offset + 1;
    Result.top = Y;
  }
  return Result;
}

// ---- the swatch --------------------------------------------------------------------------------

void TvcCustomColorCombo::DrawSwatch(TCanvas* ACanvas, RECT Rect, bool Highlight, TColor Color) {
  // vcNoColor means no swatch at all, and neither the frame nor the box is drawn.
  if (Color == vcNoColor) return;
  const SIZE Size = GetSwatchSize(Rect);
  const int M = ListMargin(FColorList);
  RECT S{Rect.left + M, Rect.top + M, Rect.left + M + Size.cx, Rect.top + M + Size.cy};
  // A paint copy inside an inspector gets its swatch one pixel wider.
  if (IsInspectorPaintCopy(this)) ++S.right;
  if (FFrame->IsFrameEffective()) {
    const TvcEditFrameEnabledSet Sides = HasFocus() ? FFrame->FocusBorders() : FFrame->NonFocusBorders();
    // Each frame border on the left or top that is shown in the current focus state shifts the
    // swatch one pixel clear of it.
    if (Sides.Contains(vcframe::efLeftBorder)) OffsetRect(&S, 1, 0);
    if (Sides.Contains(vcframe::efTopBorder)) OffsetRect(&S, 0, 1);
  }
  if (FAlignmentVertical == vcavCenter) {
    // Centred vertically, the spare height is split evenly: a 20-pixel rectangle and a 12-pixel
    // swatch give a gap of 4 above and below.
    const int Gap = (Rect.bottom - Rect.top - Size.cy) / 2;
    S.top = Rect.top + Gap;
    S.bottom = Rect.bottom - Gap;
  }
  const bool Names = FColorListOptions->Options().Contains(ccoShowColorNames);
  const bool SwatchRight = FColorAlignment == taRightJustify;
  // Without names the swatch is capped a margin inside the rectangle. With names and a right
  // swatch, it sits at the right edge but never over the text, whose width is measured on this
  // canvas.
  if (!Names) {
    S.right = std::min<LONG>(S.left + Size.cx + M, Rect.right - M);
  } else if (SwatchRight) {
    S.left = std::max<LONG>(Rect.right - M - Size.cx,
                            GetTextLeftOffset(Rect) + ACanvas->TextWidth(Text()) + 2 * M);
    S.right = std::min<LONG>(S.left + Size.cx + M, Rect.right - M);
  }
  if (SwatchRight) OffsetRect(&S, -1, 0);

  // Pen, brush colour and brush style are put back at the end, so the caller's canvas is left as
  // it was.
  const TColor SavedPen = ACanvas->Pen()->Color();
  const TColor SavedBrush = ACanvas->Brush()->Color();
  const TBrushStyle SavedStyle = ACanvas->Brush()->Style();
  // For no colour in an unfocused, highlighted grid cell, the box is filled with the highlight
  // colour and outlined in white.
  if (Color == clNone && ParentIsGrid(this) && !HasFocus() && Highlight) {
    ACanvas->Pen()->SetColor(clWhite);
    ACanvas->Brush()->SetColor(clHighlight);
  } else {
    ACanvas->Pen()->SetColor(Highlight && !GetDroppedDown() ? clWhite : clBlack);
    // No colour keeps the background the face already has.
    if (Color != clNone) ACanvas->Brush()->SetColor(Color);
  }
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Rectangle(S);
  // With names shown, no colour is marked by a cross over the box. The second diagonal runs one
  // pixel up so it meets the box's corners.
  if (Color == clNone && Names) {
    ACanvas->MoveTo(S.left, S.top);
    ACanvas->LineTo(S.right, S.bottom);
    ACanvas->MoveTo(S.left, S.bottom - 1);
    ACanvas->LineTo(S.right, S.top - 1);
  }
  ACanvas->Pen()->SetColor(SavedPen);
  ACanvas->Brush()->SetColor(SavedBrush);
  ACanvas->Brush()->SetStyle(SavedStyle);
}

// ---- the face ----------------------------------------------------------------------------------

void TvcCustomColorCombo::PaintText(TCanvas* ACanvas, RECT R, bool Highlight, bool GridCell,
                                    const std::string& Text) {
  const TColor SavedBrush = ACanvas->Brush()->Color();
  const TBrushStyle SavedStyle = ACanvas->Brush()->Style();
  ACanvas->SetFont(Font());
  // The colour restored is the control font's, taken after SetFont, so greying for a disabled
  // control does not outlast this paint.
  const TColor SavedFont = Font()->Color();
  if (!Enabled() && Color() != clGrayText) ACanvas->Font()->SetColor(clGrayText);
  TScopeExit Restore([ACanvas, SavedBrush, SavedFont, SavedStyle] {
    ACanvas->Brush()->SetColor(SavedBrush);
    ACanvas->Brush()->SetStyle(SavedStyle);
    ACanvas->Font()->SetColor(SavedFont);
  });

  const bool Copy = FControlState.Contains(csPaintCopy);
  std::string Shown = Text;
  // A copy bound to an integer field shows the colour name for the field's number, not the text
  // passed in.
  if (Copy && IsIntegerField()) Shown = FieldColorName(Field());
  const int Master = FColorList ? IndexOfName(Shown, FColorList->MasterList()) : -1;

  const bool InGrid = ParentIsGrid(this);
  const bool Focused = HasFocus();
  const bool Dropped = GetDroppedDown();
  // The selection is shown when the control is focused and its text can't be edited, or when it
  // sits in a focused data grid, but never for a paint copy.
  const bool ShowsSelected = ((!IsTextEditable() && Focused) || ParentIsFocusedDataGrid(this)) && !Copy;
  const bool SelectionShown = Highlight && (ShowsSelected || !(InGrid || Copy));
  const int M = ListMargin(FColorList);
  const bool Transparent = IsTransparentEffective();
  UINT Flags = DT_SINGLELINE | DT_NOPREFIX;
  if (FAlignmentVertical == vcavCenter) Flags |= DT_VCENTER;

  // Only this branch and the unfocused one draw the name here; a focused editable combo leaves the
  // name to the edit.
  const bool SelectedLook = Copy || (InGrid && (!Focused || !Highlight)) ||
                            (FStyle == csDropDownList && Focused && !Dropped && !FShowMatchText);
  if (SelectedLook) {
    // The one-pixel inset is for the fill and focus rectangle only. It is undone before the text
    // rectangle and the swatch are worked out.
    if (!InGrid) InflateRect(&R, -1, -1);
    ACanvas->Brush()->SetStyle(bsSolid);
    if (!InGrid || !GridCell) ACanvas->Brush()->SetColor(SelectionShown ? clHighlight : Color());
    if (!(Transparent || (InGrid && Copy))) ACanvas->FillRect(R);
    if (Highlight && !GridCell && ShowsSelected) ACanvas->DrawFocusRect(R);
    if (!InGrid || GridCell || !Highlight || ShowsSelected)
      ACanvas->Font()->SetColor(SelectionShown ? clWindow : clWindowText);
    if (!InGrid) InflateRect(&R, 1, 1);
    RECT TextRect = GetColorTextRect(R, Highlight);
    ACanvas->Brush()->SetStyle(bsClear);
    const UINT Align = UnboundAlignment() == taRightJustify ? DT_RIGHT : DT_LEFT;
    DrawTextA(ACanvas->Handle(), Shown.c_str(), -1, &TextRect, Flags | Align);
  } else if (Focused || InGrid) {
    // The edit shows the text itself; only the swatch is drawn here.
    if (!InGrid) R.right += M;
  } else {
    // An enabled frame's non-focus colour, unless clNone, replaces the control's own background.
    const TColor Back =
        FFrame->Enabled() && FFrame->NonFocusColor() != clNone ? FFrame->NonFocusColor() : Color();
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Back);
    if (!Transparent) ACanvas->FillRect(R);
    R.right += M;
    UINT Align = DT_LEFT;
    if (UnboundAlignment() == taRightJustify) {
      R.right -= 2;
      Align = DT_RIGHT;
    }
    RECT TextRect = GetColorTextRect(R, Highlight);
    if (Transparent && FFrame->NonFocusTransparentFontColor() != clNone)
      ACanvas->Font()->SetColor(FFrame->NonFocusTransparentFontColor());
    ACanvas->Brush()->SetStyle(bsClear);
    DrawTextA(ACanvas->Handle(), Shown.c_str(), -1, &TextRect, Flags | Align);
  }

  // Outside a focused grid cell, the swatch is drawn highlighted only when the selection is shown.
  if (!GridCell || (!Focused && !ParentIsFocusedDataGrid(this))) Highlight = ShowsSelected;
  std::optional<TColor> Swatch;
  // The swatch colour is chosen in order: the master list's hexadecimal value for the name, RGB
  // text, nothing for an empty name, and finally the stored colour. A grid or paint copy with an
  // unknown name gets no swatch.
  if (Master >= 0) {
    int32_t Value = 0;
    if (TryStrToInt("$" + GetValueAt(FColorList->MasterList(), Master), Value)) Swatch = Value;
  } else if (auto Parsed = ParseRGBText(Shown)) {
    Swatch = *Parsed;
  } else if (Shown.empty()) {
    Swatch = vcNoColor;
  } else if (!InGrid && !Copy) {
    Swatch = FSelectedColor;
  }
  if (Swatch) DrawSwatch(ACanvas, R, Highlight, *Swatch);
  // The frame is drawn last so that it lies over the fill and the swatch.
  if (FFrame->IsFrameEffective()) DrawFrame(ACanvas);
}

void TvcCustomColorCombo::AfterPaint() {
  PaintTextOverEdit(GetTextRect());
}

// A field that is not an integer shows its edit text. No field gives an empty name, which draws no
// swatch.
void TvcCustomColorCombo::PaintFieldText(TCanvas* ACanvas, RECT Rect, bool Highlight) {
  std::string Shown;
  if (TField* F = Field()) {
    if (IsIntegerField())
      Shown = FieldColorName(F);
    else
      Shown = F->EditText();
  }
  PaintText(ACanvas, Rect, Highlight, true, Shown);
}
