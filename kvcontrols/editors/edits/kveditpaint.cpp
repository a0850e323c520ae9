// The window styles, formatting rectangle and own painting of the bound edit.
//
// While the edit is not being edited and its text is not plain left-aligned text in a plain
// border (right or centred alignment, an effective frame, a copy painted for a grid cell), the
// edit draws the text itself: the window's own painting only knows left-aligned text. Once it has
// the focus the window paints again, so the caret and selection are the window's.

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/datalink.h"
#include "platform/db/field.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

bool IsBoxOrSingle(TkvEditFocusStyle Style) {
  return Style == efsFrameBox || Style == efsFrameSingle;
}

// Inside a library grid that draws row lines, the text sits one pixel lower.
bool DBGridDrawsRowLines(const TControl* Control) {
  const TWinControl* Grid = Control->Parent();
  return kvHasOptionByName(Grid, "dgRowLines") || !kvHasOptionByName(Grid, "dgRowLinesDisableFixed");
}

}  // namespace

// ---- the window ----------------------------------------------------------------------------

void TkvDBCustomEdit::CreateParams(TCreateParams& Params) {
  // An enabled frame replaces the window's own border, so both the plain border and the 3-D client
  // edge are taken away.
  TkvCustomMaskEdit::CreateParams(Params);
  if (FFrame->Enabled()) {
    Params.Style &= ~WS_BORDER;
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  }
  // A screen DC that holds the edit's font measures whether the room left beside and below the
  // button is only one line high. The old font is selected back before the DC is released. The
  // width is kept at 1 or more: with Width 20 and a 25-pixel button the room is 1 wide, not -5.
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  const RECT Room{0, 0, std::max(1, Width() - GetButtonWidth()), Height() - GetButtonWidth()};
  const bool OneLine = kvIsOneLineHigh(DC, Room, 0);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  // Only for a one-line edit: word wrap also gets horizontal autoscroll, and a password character
  // drops ES_MULTILINE when the edit is borderless or framed.
  if (OneLine) {
    if (FWordWrap) Params.Style |= ES_AUTOHSCROLL;
    if (PasswordChar() && (BorderStyle() == bsNone || FFrame->Enabled())) Params.Style &= ~ES_MULTILINE;
  }
  // The window's own right alignment follows RightAlignedWindow and is cleared otherwise, so a
  // recreated window never keeps an earlier WS_EX_RIGHT.
  if (RightAlignedWindow())
    Params.ExStyle |= WS_EX_RIGHT;
  else
    Params.ExStyle &= ~WS_EX_RIGHT;
  // WS_EX_TRANSPARENT is asked for only when transparency is in effect and the frame requests a
  // transparent create; DoMouseLeave sets that request just before RecreateWnd.
  if (FFrame->IsTransparentInEffect() && FFrame->CreateTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

bool TkvDBCustomEdit::RightAlignedWindow() const {
  return FEditAlignment == eaRightAlignEditing || BiDiMode() == bdRightToLeft;
}

void TkvDBCustomEdit::CreateWnd() {
  TkvCustomMaskEdit::CreateWnd();
  // The height is adjusted before SetEditRect, which reads the client size.
  if (BorderStyle() == bsNone && AutoSize() && !kvParentIsGrid(this)) FFrame->AdjustHeight();
  SetEditRect();
  // A transparent edit needs its parent to paint beneath it.
  if (FFrame->IsTransparentInEffect() && Parent()) kvClearClipChildren(Parent());
}

void TkvDBCustomEdit::SetEditRect() {
  if (!HandleAllocated()) return;
  // The right and bottom set here stay for every branch except the framed one, which hands the
  // whole rectangle to the frame; the other branches only choose the top-left corner.
  RECT Rect{0, 0, ClientWidth() - 1, ClientHeight() + 1};
  const bool Bordered = BorderStyle() != bsNone;
  if (!Bordered && kvParentIsGrid(this)) {
    Rect.left = 2;
    // A borderless edit over a data grid that draws row lines starts one pixel higher (top 1
    // instead of 2).
    Rect.top = (kvParentIsDBGrid(this) && DBGridDrawsRowLines(this)) ? 1 : 2;
  } else if (FFrame->Enabled()) {
    FFrame->GetEditRect(Rect);
  } else if (Bordered) {
    Rect.left = 0;
    Rect.top = 0;
  } else {
    Rect.left = 1;
    Rect.top = 1;
  }
  // EM_SETRECTNP sets the formatting rectangle without repainting.
  Perform(EM_SETRECTNP, 0, LPARAM(&Rect));
}

void TkvDBCustomEdit::GetTextRect(RECT& Rect) const {
  Rect = ClientRect();
  if (GetButtonWidth() > 0 && GetShowButton())
    Rect.right -= GetButtonWidth() + (FFrame->Transparent() ? 1 : 0);
}

TControlCanvas* TkvDBCustomEdit::PaintCanvas() {
  // The canvas is made on first use, bound to this control, and kept for later paints and the
  // mouse-over frame.
  if (!FPaintCanvas) {
    FPaintCanvas = std::make_unique<TControlCanvas>();
    FPaintCanvas->SetControl(this);
  }
  return FPaintCanvas.get();
}

void TkvDBCustomEdit::PaintFrame(TCanvas* Canvas) {
  kvPaintEditFrame(this, FFrame.get(), Canvas, FFocused);
}

void TkvDBCustomEdit::PaintText(TCanvas* Canvas, const RECT& Rect, const std::string& Text, int X, int Y) {
  Canvas->TextRect(Rect, X, Y, Text);
}

// ---- own painting --------------------------------------------------------------------------

bool TkvDBCustomEdit::PaintsItself() const {
  // The edit paints its own text in four cases: for a grid's copy, for text that cannot be edited,
  // while the parent data grid has the focus, and when the edit is unfocused with text that is not
  // left-aligned or with an effective frame.
  if (FControlState.Contains(csPaintCopy) || !HasEditableText()) return true;
  if (kvParentIsDBGrid(this) && Parent()->Focused()) return true;
  return !FFocused && (GetEffectiveAlignment() != taLeftJustify || FFrame->IsFrameEffective());
}

void TkvDBCustomEdit::TextMargins(int& Left, int& Top) const {
  const bool InGrid = kvParentIsGrid(this);
  const bool InDBGrid = kvParentIsDBGrid(this);
  // Top margin: 1 in an inspector. In a data grid with the focus on the grid or the edit, 3 when
  // bordered, else 2. In other grids, 2 when a data grid draws row lines, else 1. Everywhere else,
  // 1.
  if (kvParentIsInspector(this))
    Top = 1;
  else if (InDBGrid && (Parent()->Focused() || FFocused))
    Top = BorderStyle() != bsNone ? 3 : 2;
  else if (InGrid)
    Top = (InDBGrid && DBGridDrawsRowLines(this)) ? 2 : 1;
  else
    Top = 1;
  if (InGrid) {
    Left = 2;
  } else if (FFrame->IsFrameEffective()) {
    FFrame->GetTextOffsets(Left, Top, FFocused);
  } else {
    // Left follows Top, so an unframed edit outside a grid with Top 1 gets Left 2.
    Left = Top + 1;
  }
}

void TkvDBCustomEdit::PaintSelf(TMessage& Message) {
  PAINTSTRUCT Paint{};
  HDC DC = Message.DC();
  const bool OwnPaint = DC == nullptr;
  // With no DC in the message the paint is a real WM_PAINT, and BeginPaint/EndPaint bracket it.
  if (OwnPaint) DC = BeginPaint(FHandle, &Paint);
  if (!DC) return;
  TControlCanvas* Canvas = PaintCanvas();
  Canvas->Lock();
  // From here on, every return detaches the DC from the shared canvas and unlocks it; it ends the
  // paint only if this call began it.
  const TScopeExit Release([Canvas, OwnPaint, this, &Paint] {
    Canvas->SetHandle(nullptr);
    Canvas->Unlock();
    if (OwnPaint) EndPaint(FHandle, &Paint);
  });
  Canvas->SetHandle(DC);
  Canvas->UpdateTextFlags();
  Canvas->SetFont(Font());
  const bool Copy = FControlState.Contains(csPaintCopy);
  const bool InGrid = kvParentIsGrid(this);
  const bool GridFocused = kvParentIsDBGrid(this) && Parent()->Focused();
  const bool Effective = FFrame->IsFrameEffective();
  const bool TransparentNow = FFrame->IsTransparentInEffect();
  TField* F = Field();

  if (!Enabled() && Font()->Color() != clGrayText)
    Canvas->Font()->SetColor(clGrayText);
  else if (Copy)
    Canvas->Font()->SetColor(TColor(GetTextColor(DC)));
  else if (InGrid)
    Canvas->Font()->SetColor(Parent()->Font()->Color());

  RECT Client = ClientRect();
  RECT Inner = Client;
  // A one-pixel window-frame line is drawn when the edit is bordered and either flat or lying over
  // a data grid outside a copy; the background fill then starts one pixel inside it.
  if (BorderStyle() != bsNone && (!Ctl3D() || (kvParentIsDBGrid(this) && !Copy))) {
    Canvas->Brush()->SetColor(clWindowFrame);
    Canvas->FrameRect(Client);
    InflateRect(&Inner, -1, -1);
  }
  Canvas->Brush()->SetColor(Color());
  Canvas->Brush()->SetStyle(bsSolid);
  // No fill for a transparent edit or a grid's copy, so what lies beneath shows through. An
  // unfocused edit with a non-focus colour then covers the whole client area with that colour.
  if (!TransparentNow && !Copy) Canvas->FillRect(Inner);
  if (FFrame->Enabled() && FFrame->NonFocusColor() != clNone && !FFocused) {
    Canvas->Brush()->SetColor(FFrame->NonFocusColor());
    Canvas->FillRect(Client);
  }

  RECT TextRect = Client;
  if (GetShowButton() && !Copy) GetTextRect(TextRect);
  // The text area is the client area, less the button when it shows (never in a copy), then one
  // pixel in on each side.
  InflateRect(&TextRect, -1, -1);

  std::string Shown;
  // A copy for a grid takes its text from the field. A memo field gives its raw string; otherwise
  // the edit's display text is used when GetDisplayText succeeds, and the field's display text
  // when it does not.
  if (Copy && F) {
    std::string Display;
    if (IsMemoField())
      Shown = F->AsString();
    else if (GetDisplayText(F->AsString(), Display))
      Shown = Display;
    else
      Shown = F->DisplayText();
  } else {
    Shown = IsMemoField() && F ? F->AsString() : EditText();
  }
  if (PasswordChar()) {
    std::string Hidden;
    // One password character per code point: "été" gives three, not the five bytes of its UTF-8.
    for (size_t Count = Utf8Length(Shown); Count > 0; --Count) Utf8Append(Hidden, PasswordChar());
    Shown = Hidden;
  }

  // The highlight never applies to a copy. It shows for a focused edit whose text cannot be edited
  // and which is not dropped down, or whenever the parent data grid has the focus.
  const bool Highlight = !Copy && ((FFocused && !HasEditableText() && !IsDroppedDown()) || GridFocused);
  if (Highlight) {
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->Font()->SetColor(clHighlightText);
    // A focused library grid colours its current cell through its cell-colour event; the edit
    // lying over that cell must show the same colours, or the row changes colour under it.
    if (GridFocused && F)
      if (auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Parent()))
        Grid->DoCalcCellColors(F, TGridDrawState{}, true, Canvas->Font(), Canvas->Brush());
  }
  // While unfocused, a non-focus text colour overrides every colour chosen above, the highlight's
  // included.
  if (!FFocused) {
    if (const TColor NonFocus = FFrame->NonFocusTextColor(clNone, TransparentNow); NonFocus != clNone)
      Canvas->Font()->SetColor(NonFocus);
  }

  int Left = 0, Top = 0;
  TextMargins(Left, Top);
  const TAlignment Alignment = GetEffectiveAlignment();
  // Right-aligned text ends at the button (or the client's right edge), clear of the margin.
  if (Alignment == taRightJustify) {
    int Right = TextRect.right;
    if (GetShowButton()) Right = GetTextRight() - (FFrame->Transparent() ? 1 : 0);
    if (Copy && InGrid) Right = Client.right;
    Right -= Top + 1;
    if (Effective) Right -= FFrame->NonFocusTextOffsetX();
    // Example: with the button shown, GetTextRight 80, no transparent frame and Top 1, Right
    // becomes 78, and the text area ends at the smaller of its own right edge and 80.
    TextRect.right = std::min<LONG>(TextRect.right, Right + 2);
  }
  if (Copy && !InGrid) Left -= 1;
  // The margins become offsets from a text area that is already one pixel in; a copy outside a
  // grid loses one more on the left.
  Left -= 1;
  Top -= 1;
  if (InGrid) TextRect.bottom = Client.bottom;
  // A focused effective frame takes its focus border out of the text area; the offsets are then
  // fixed at 1 across and 0 down.
  if (Effective && FFocused) {
    const int Shrink = IsBoxOrSingle(FFrame->FocusStyle()) ? 1 : 2;
    InflateRect(&TextRect, -Shrink, -Shrink);
    Left = 1;
    Top = 0;
  }

  if (IsOwnerDrawn()) {
    // An owner-drawn edit gets absolute coordinates through the overridable PaintText; the normal
    // path passes offsets, clamped at zero, to kvDrawAlignedText.
    PaintText(Canvas, TextRect, Shown, TextRect.left + Left, TextRect.top + Top);
  } else {
    uint32_t Options = 0;
    if (FWordWrap) Options |= kvdtWordBreak;
    // No fill behind the text in three cases: a copy, a transparent unfocused edit, or an
    // unhighlighted unfocused edit whose non-focus colour already filled the client area.
    // Otherwise the text fill would paint over that background.
    if (Copy || (TransparentNow && !FFocused) ||
        (!Highlight && FFrame->Enabled() && !FFocused && FFrame->NonFocusColor() != clNone))
      Options |= kvdtNoFill;
    kvDrawAlignedText(Canvas, TextRect, std::max(0, Left), std::max(0, Top), Shown, int(Alignment), Options);
  }

  // The frame is drawn after the text so the text cannot cover it.
  if (Effective) PaintFrame(Canvas);
  if (Highlight) {
    RECT Focus;
    GetTextRect(Focus);
    // A bordered edit moves the focus rectangle one pixel in at the top, bottom and left, inside
    // the frame line drawn earlier.
    if (BorderStyle() != bsNone) {
      Focus.top += 1;
      Focus.bottom -= 1;
      Focus.left += 1;
    }
    if (!InGrid && !(Effective && FFocused)) Focus.right -= 1;
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->FrameRect(Focus);
    // The DC's text and background colours are set to the highlight pair before the dotted focus
    // rectangle is drawn over the highlight frame.
    SetTextColor(DC, COLORREF(ColorToRGB(clHighlightText)));
    SetBkColor(DC, COLORREF(ColorToRGB(clHighlight)));
    Canvas->DrawFocusRect(Focus);
  }
}

// ---- the mouse-over frame ------------------------------------------------------------------

void TkvDBCustomEdit::DoMouseEnter() {
  // A failing mouse-enter handler is swallowed, and the hover frame is then not painted.
  try {
    if (OnMouseEnter) OnMouseEnter(this);
  } catch (...) {
    return;  // a failing handler ends the step without a message
  }
  // The hover frame is painted as if focused, only for an unfocused edit with an effective frame
  // that asks for this and has a window. The canvas handle is freed afterwards because it was
  // taken outside a paint.
  if (FFrame->IsFrameEffective() && FFrame->MouseEnterSameAsFocus() && !FFocused && HandleAllocated()) {
    TControlCanvas* Canvas = PaintCanvas();
    kvPaintEditFrame(this, FFrame.get(), Canvas, true);
    Canvas->FreeHandle();
  }
}

void TkvDBCustomEdit::DoMouseLeave() {
  try {
    if (OnMouseLeave) OnMouseLeave(this);
  } catch (...) {
    return;  // as on entering: the frame is left as it is
  }
  if (FFrame->IsFrameEffective() && FFrame->MouseEnterSameAsFocus() && !FFocused && HandleAllocated()) {
    TControlCanvas* Canvas = PaintCanvas();
    kvPaintEditFrame(this, FFrame.get(), Canvas, false);
    Canvas->FreeHandle();
    // The frame is painted unfocused, then the window is recreated; a transparent edit first asks
    // for WS_EX_TRANSPARENT so CreateParams adds it to the new window.
    if (FFrame->IsTransparentInEffect()) FFrame->SetCreateTransparent(true);
    RecreateWnd();
  }
}
