/*
 * Implements the self-drawn edit frame and the button effects. Most of the frame's setters store a
 * value and then repaint, resize or recreate the owning window control, but only for controls
 * derived from TCustomEdit; transparency also reaches any control that has a window. The painting
 * routines turn a style and a border set into a DrawEdge call through kvFrameEdge.
 * kvPaintEditFrame draws on the control's canvas over its client area, and kvPaintEditFrameOnDC
 * draws on its window DC over the whole window. Transparency is served by
 * RefreshTransparentBackground and kvInvalidateParentsBehind, which repaint the parent areas that
 * show through. TkvButtonEffects mirrors Flat and Transparent into same-named published properties
 * of the button control and then calls RefreshButton.
 */
#include "kvcontrols/editors/common/kvframe.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvEditFrame)
KORCAM_REGISTER_CLASS(TkvButtonEffects)

namespace {

// The two styles drawn with BF_MONO (see kvFrameEdge); they take narrower text margins than the
// 3-D styles in GetEditRect and GetTextOffsets.
bool IsBoxOrSingle(TkvEditFocusStyle Style) {
  return Style == efsFrameBox || Style == efsFrameSingle;
}

// The class is matched by name along the parent chain, so any edit descendant counts; nil gives
// false.
bool IsCustomEdit(const TControl* Control) {
  return Control && kvInheritsFromClassName(&Control->ClassType(), "TCustomEdit");
}

// Zero for a nil handle, which makes a control without a window read as not transparent and ends
// the walk in kvInvalidateParentsBehind.
LONG ExStyleOf(HWND Window) {
  return Window ? GetWindowLongA(Window, GWL_EXSTYLE) : 0;
}

// The old object is selected back before returning, so the DC is released as it was found; Metrics
// is zeroed, so a failed GetTextMetricsA gives height 0.
int FontHeight(HDC DC, HFONT Font) {
  HGDIOBJ Old = SelectObject(DC, Font);
  TEXTMETRICA Metrics{};
  GetTextMetricsA(DC, &Metrics);
  SelectObject(DC, Old);
  return Metrics.tmHeight;
}

// The control's rectangle in the client coordinates of Ancestor.
RECT RectIn(TControl* Control, TWinControl* Ancestor) {
  // Goes through screen coordinates because Ancestor can be several parents up, so the rectangle
  // lands in the right client area at any depth.
  const POINT Origin = Control->Parent()->ClientToScreen(POINT{Control->Left(), Control->Top()});
  const POINT Local = Ancestor->ScreenToClient(Origin);
  return RECT{Local.x, Local.y, Local.x + Control->Width(), Local.y + Control->Height()};
}

}  // namespace

// ---- TkvEditFrame --------------------------------------------------------------------------

TkvEditFrame::TkvEditFrame(TControl* AControl) : FControl(dynamic_cast<TWinControl*>(AControl)) {}

bool TkvEditFrame::IsFrameEffective() const {
  return FEnabled && FControl && !kvParentIsGrid(FControl);
}

bool TkvEditFrame::IsTransparentInEffect() const {
  return FTransparent && IsFrameEffective() && !kvIsDesigning(FControl);
}

// Example: Transparent with NonFocusTransparentFontColor clNone, and an enabled frame with
// NonFocusFontColor clRed, gives clRed; a set transparent colour is used even when the frame is
// disabled.
TColor TkvEditFrame::NonFocusTextColor(TColor Color, bool Transparent) const {
  if (Transparent && FNonFocusTransparentFontColor != clNone) return FNonFocusTransparentFontColor;
  if (FEnabled && FNonFocusFontColor != clNone) return FNonFocusFontColor;
  return Color;
}

void TkvEditFrame::SetEnabled(bool Value) {
  // Equal values return before anything is repainted or resized.
  if (FEnabled == Value) return;
  FEnabled = Value;
  // Other controls only record the flag.
  if (!IsCustomEdit(FControl)) return;
  // The frame takes the place of the window border.
  if (Value) kvSetBorderStyleProp(FControl, false);
  // AdjustHeight reads FEnabled to add AutoSizeHeightAdjust, so it must run after the assignment;
  // disabling leaves BorderStyle as it was.
  if (GetOrdProp(FControl, "AutoSize") != 0) AdjustHeight();
  FControl->Invalidate();
}

void TkvEditFrame::SetTransparent(bool Value) {
  const bool Changed = FTransparent != Value;
  // CreateTransparent follows Transparent only on a change, so setting the same value again keeps
  // a focused edit's cleared CreateTransparent.
  if (Changed) {
    FCreateTransparent = Value;
    FTransparent = Value;
  }
  // Without a window the new values simply wait for the window to be made.
  if (!FControl || !FControl->HandleAllocated()) return;
  // A rich edit only takes transparency at window creation, so it is always made again.
  if (kvInheritsFromClassName(&FControl->ClassType(), "TkvCustomRichEdit")) {
    FControl->Perform(CM_RECREATEWND, 0, 0);
    return;
  }
  // Other controls are recreated only on a real change that is in effect (enabled, not in a grid,
  // not designing).
  if (!Changed || !IsTransparentInEffect()) return;
  // A parent that clips its children would never paint behind the control.
  TWinControl* Parent = FControl->Parent();
  if (Parent && Parent->HandleAllocated() &&
      (GetWindowLongA(Parent->HandleIfAllocated(), GWL_STYLE) & LONG(WS_CLIPCHILDREN)))
    FControl->Perform(CM_RECREATEWND, 0, 0);
}

void TkvEditFrame::SetCreateTransparent(bool Value) {
  FCreateTransparent = Value;
}

void TkvEditFrame::SetFocusBorders(const TkvEditFrameEnabledSet& Value) {
  FFocusBorders = Value;
  if (IsCustomEdit(FControl)) FControl->Invalidate();
}

void TkvEditFrame::SetNonFocusBorders(const TkvEditFrameEnabledSet& Value) {
  FNonFocusBorders = Value;
  if (!IsCustomEdit(FControl)) return;
  // An enabled transparent frame shows the parent through it, so the parent's area under the
  // control (BoundsRect, in parent coordinates) is invalidated without erasing; otherwise the
  // control repaints itself.
  if (FEnabled && FTransparent && FControl->Parent() && FControl->Parent()->HandleAllocated()) {
    const RECT Bounds = FControl->BoundsRect();
    InvalidateRect(FControl->Parent()->HandleIfAllocated(), &Bounds, FALSE);
  } else {
    FControl->Invalidate();
  }
}

void TkvEditFrame::SetNonFocusStyle(TkvEditFocusStyle Value) {
  if (FNonFocusStyle == Value) return;
  FNonFocusStyle = Value;
  if (IsCustomEdit(FControl)) FControl->Invalidate();
}

void TkvEditFrame::Assign(TPersistent* Source) {
  // Copies with Full false: from a disabled source only Enabled and Transparent arrive.
  if (auto* Frame = dynamic_cast<TkvEditFrame*>(Source)) {
    CopyFrom(Frame, false);
    return;
  }
  TPersistent::Assign(Source);
}

void TkvEditFrame::CopyFrom(TkvEditFrame* Source, bool Full) {
  // Enabled goes first so that the test below sees the copied value.
  SetEnabled(Source->Enabled());
  SetTransparent(Source->Transparent());
  // A partial copy stops here for a disabled frame, and this frame keeps its other settings.
  if (!Full && !FEnabled) return;
  FMouseEnterSameAsFocus = Source->MouseEnterSameAsFocus();
  FAutoSizeHeightAdjust = Source->AutoSizeHeightAdjust();
  SetFocusBorders(Source->FocusBorders());
  SetNonFocusBorders(Source->NonFocusBorders());
  // FocusStyle is written directly, without a repaint, while NonFocusStyle goes through its
  // setter, which invalidates a custom edit.
  FFocusStyle = Source->FocusStyle();
  SetNonFocusStyle(Source->NonFocusStyle());
  FNonFocusTextOffsetX = Source->NonFocusTextOffsetX();
  FNonFocusTextOffsetY = Source->NonFocusTextOffsetY();
  FNonFocusTransparentFontColor = Source->NonFocusTransparentFontColor();
  FNonFocusColor = Source->NonFocusColor();
  FNonFocusFontColor = Source->NonFocusFontColor();
}

void TkvEditFrame::GetEditRect(RECT& Rect) const {
  const bool Left = FFocusBorders.Contains(efLeftBorder);
  // Box and single: left and top become 2, and the right edge moves in by 1 only for a box with a
  // right focus border; e.g. a box with all borders on a rectangle with right 100 gives left 2,
  // top 2, right 99.
  if (IsBoxOrSingle(FFocusStyle)) {
    Rect.left = 2;
    Rect.top = 2;
    if (FFocusBorders.Contains(efRightBorder) && FFocusStyle == efsFrameBox) Rect.right -= 1;
    return;
  }
  // 3-D styles: top is 3, and left is 1 without a left border, 3 for sunken or bump, 2 for raised
  // or etched; the right edge always moves in 2.
  Rect.top = 3;
  if (!Left)
    Rect.left = 1;
  else if (FFocusStyle == efsFrameSunken || FFocusStyle == efsFrameBump)
    Rect.left = 3;
  else
    Rect.left = 2;
  Rect.right -= 2;
}

void TkvEditFrame::GetTextOffsets(int& Left, int& Top, bool Focused) const {
  const TkvEditFrameEnabledSet Borders = Focused ? FFocusBorders : FNonFocusBorders;
  const TkvEditFocusStyle Style = Focused ? FFocusStyle : FNonFocusStyle;
  // Example: unfocused, with the default {efBottomBorder} and box style, gives Left 1 and Top 2; a
  // sunken style with left and top borders gives 3 and 3.
  Left = 1;
  if (Borders.Contains(efLeftBorder)) Left = IsBoxOrSingle(Style) ? 2 : 3;
  Top = 2;
  if (Borders.Contains(efTopBorder) && !IsBoxOrSingle(Style)) Top = 3;
  // The NonFocusTextOffset values are added in both focus states.
  Left += FNonFocusTextOffsetX;
  Top += FNonFocusTextOffsetY;
}

void TkvEditFrame::AdjustHeight() {
  if (!FControl) return;
  HDC DC = GetDC(nullptr);
  const int ControlFont = FontHeight(DC, FControl->Font()->Handle());
  ReleaseDC(nullptr, DC);
  // Controls are always drawn new-style here (3-D borders), so the system font takes no part.
  int Allowance;
  // Example: a bordered Ctl3D control with SM_CYBORDER 1 and a 13-pixel font gets 8 + 13 = 21,
  // plus AutoSizeHeightAdjust while the frame is enabled; a control without a BorderStyle property
  // gets the fixed 6.
  if (kvHasBorder(FControl))
    Allowance = GetSystemMetrics(SM_CYBORDER) * (FControl->Ctl3D() ? 8 : 6);
  else
    Allowance = 6;
  if (FEnabled) Allowance += FAutoSizeHeightAdjust;
  FControl->SetHeight(Allowance + ControlFont);
}

void TkvEditFrame::RefreshTransparentBackground(bool ClientOnly, bool TextChanged) {
  if (!FControl || !FControl->Parent()) return;
  TWinControl* Parent = FControl->Parent();
  RECT Bounds = FControl->BoundsRect();
  // Bounds is in the parent's coordinates and Format in the control's; with ClientOnly both stay
  // whole.
  RECT Format = FControl->ClientRect();
  if (!ClientOnly) {
    // EM_GETRECT fills Format with the edit's formatting rectangle, which bounds the area the text
    // occupies.
    FControl->Perform(EM_GETRECT, 0, LPARAM(&Format));
    const bool NoLeft = !FNonFocusBorders.Contains(efLeftBorder);
    // Focus lost: 2 pixels in at the top and right, in at the left only with a left border, and
    // the bottom back at the control's bottom edge.
    if (!TextChanged) {
      InflateRect(&Bounds, -2, -2);
      if (NoLeft) Bounds.left -= 2;
      Bounds.bottom += 2;
    } else if (!kvHasBorder(FControl)) {
      InflateRect(&Bounds, -2, -2);
      if (NoLeft) Bounds.left -= 2;
      // A control with a button keeps the text clear of it: repaint only up to the text.
      const int Gap = FControl->ClientWidth() - Format.right;
      const bool HasButton = GetPropInfo(FControl, "ButtonEffects") != nullptr;
      // Example: Left 40, Format.right 100 and ClientWidth 120 with a ButtonEffects property give
      // Gap 20 > 8, so the right edge is 40 + 103 = 143.
      Bounds.right = FControl->Left() + Format.right + (HasButton && Gap > 8 ? 3 : 1);
    }
  }
  // A transparent parent is itself painted from behind, so the invalidation climbs the ancestors
  // instead.
  if (kvIsParentTransparent(FControl)) {
    kvInvalidateTransparentParents(FControl);
    return;
  }
  // When the parent reports a control at the control's top-left, the parent repaints Bounds
  // without erasing; otherwise the background is filled directly.
  if (Parent->HandleAllocated() &&
      Parent->ControlAtPos(POINT{FControl->Left(), FControl->Top()}, true, false) != nullptr) {
    InvalidateRect(Parent->HandleIfAllocated(), &Bounds, FALSE);
    return;
  }
  if (!FControl->HandleAllocated()) return;
  // The direct fill on the control's own DC uses the parent's colour: the client area, or the
  // formatting rectangle grown by 1, one more to the left (not below 0) without a left border, and
  // 2 lower when the client area reaches more than 3 pixels below the text.
  RECT Fill = FControl->ClientRect();
  if (!ClientOnly) {
    Fill = Format;
    InflateRect(&Fill, 1, 1);
    if (!FNonFocusBorders.Contains(efLeftBorder)) Fill.left = std::max<LONG>(0, Fill.left - 1);
    if (FControl->ClientRect().bottom > Format.bottom + 3) Fill.bottom += 2;
  }
  HDC DC = GetDC(FControl->HandleIfAllocated());
  HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(Parent->Color())));
  FillRect(DC, &Fill, Brush);
  DeleteObject(Brush);
  ReleaseDC(FControl->HandleIfAllocated(), DC);
}

int TkvEditFrame::PaintWindowFrame(bool Focused, bool KeepBackground, HDC DC) {
  // 1 tells the caller that nothing was drawn (disabled, no control, or inside a grid).
  if (!IsFrameEffective()) return 1;
  HWND Window = FControl->Handle();
  // A DC given by the caller is neither fetched nor released here.
  const bool OwnDC = DC == nullptr;
  if (OwnDC) DC = GetWindowDC(Window);
  const TClassInfo* Class = &FControl->ClassType();
  // Check boxes and radio buttons keep their pixels; the rest get their two outer one-pixel rings
  // repainted in the control's colour when opaque, or when focused without KeepBackground.
  if (!kvInheritsFromClassName(Class, "TkvCheckBox") && !kvInheritsFromClassName(Class, "TkvRadioButton")) {
    if (!FTransparent || (Focused && !KeepBackground)) {
      // Wipe what a previous frame style left in the two outer rings.
      HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(FControl->Color())));
      RECT Outer{0, 0, FControl->Width(), FControl->Height()};
      FrameRect(DC, &Outer, Brush);
      RECT Inner{1, 1, FControl->Width() - 1, FControl->Height() - 1};
      FrameRect(DC, &Inner, Brush);
      DeleteObject(Brush);
    }
  }
  kvPaintEditFrameOnDC(FControl, this, DC, Focused);
  if (OwnDC) ReleaseDC(Window, DC);
  return 0;
}

// ---- TkvButtonEffects ----------------------------------------------------------------------

TkvButtonEffects::TkvButtonEffects(TControl* AEditControl, TControl* AButtonControl)
    : FEditControl(AEditControl), FButtonControl(AButtonControl) {}

void TkvButtonEffects::Assign(TPersistent* Source) {
  if (auto* Effects = dynamic_cast<TkvButtonEffects*>(Source)) {
    // Each setter returns early on an unchanged value, so RefreshButton runs zero, one or two
    // times.
    SetTransparent(Effects->Transparent());
    SetFlat(Effects->Flat());
    return;
  }
  TPersistent::Assign(Source);
}

void TkvButtonEffects::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (FButtonControl) {
    // Both button properties get the combined look: Flat or Transparent gives 1, so turning
    // Transparent off leaves the button flat while Flat is set.
    const int64_t Look = (FFlat || FTransparent) ? 1 : 0;
    // Each property is written only if the button publishes it.
    if (GetPropInfo(FButtonControl, "Transparent")) SetOrdProp(FButtonControl, "Transparent", Look);
    if (GetPropInfo(FButtonControl, "Flat")) SetOrdProp(FButtonControl, "Flat", Look);
  }
  // RefreshButton runs even when there is no button control.
  RefreshButton();
  if (FButtonControl) FButtonControl->Invalidate();
}

void TkvButtonEffects::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // Only Flat is mirrored here; the button's Transparent keeps whatever SetTransparent last wrote.
  if (FButtonControl && GetPropInfo(FButtonControl, "Flat"))
    SetOrdProp(FButtonControl, "Flat", (FFlat || FTransparent) ? 1 : 0);
  RefreshButton();
  if (FButtonControl) FButtonControl->Invalidate();
}

// ---- free routines -------------------------------------------------------------------------

void kvFrameEdge(TkvEditFocusStyle Style, TkvEditFrameEnabledSet Borders, UINT& Edge, UINT& Flags) {
  // Example: efsFrameSingle with {efBottomBorder} gives BDR_SUNKENOUTER and BF_BOTTOM | BF_MONO;
  // efsFrameRaised with all four borders gives EDGE_RAISED with the four side bits.
  Flags = 0;
  if (Borders.Contains(efLeftBorder)) Flags |= BF_LEFT;
  if (Borders.Contains(efTopBorder)) Flags |= BF_TOP;
  if (Borders.Contains(efRightBorder)) Flags |= BF_RIGHT;
  if (Borders.Contains(efBottomBorder)) Flags |= BF_BOTTOM;
  switch (Style) {
    case efsFrameBox:
      Edge = EDGE_SUNKEN;
      Flags |= BF_MONO;
      break;
    case efsFrameSunken:
      Edge = EDGE_SUNKEN;
      break;
    case efsFrameRaised:
      Edge = EDGE_RAISED;
      break;
    case efsFrameEtched:
      Edge = EDGE_ETCHED;
      break;
    case efsFrameBump:
      Edge = EDGE_BUMP;
      break;
    case efsFrameSingle:
      Edge = BDR_SUNKENOUTER;
      Flags |= BF_MONO;
      break;
  }
}

void kvPaintEditFrame(TControl* Control, TkvEditFrame* Frame, TCanvas* Canvas, bool Focused) {
  RECT Rect = Control->ClientRect();
  const TkvEditFrameEnabledSet Borders = Focused ? Frame->FocusBorders() : Frame->NonFocusBorders();
  const TkvEditFocusStyle Style = Focused ? Frame->FocusStyle() : Frame->NonFocusStyle();
  // A transparent frame without a right border stops 2 pixels short of the right edge.
  if (!Borders.Contains(efRightBorder) && Frame->Transparent()) Rect.right -= 2;
  UINT Edge = 0, Flags = 0;
  kvFrameEdge(Style, Borders, Edge, Flags);
  DrawEdge(Canvas->Handle(), &Rect, Edge, Flags);
}

void kvPaintEditFrameOnDC(TControl* Control, TkvEditFrame* Frame, HDC DC, bool Focused) {
  const TkvEditFrameEnabledSet Borders = Focused ? Frame->FocusBorders() : Frame->NonFocusBorders();
  if (Borders.Empty()) return;
  const TkvEditFocusStyle Style = Focused ? Frame->FocusStyle() : Frame->NonFocusStyle();
  // Window coordinates: unlike kvPaintEditFrame, the rectangle covers the non-client border too.
  RECT Rect{0, 0, Control->Width(), Control->Height()};
  UINT Edge = 0, Flags = 0;
  kvFrameEdge(Style, Borders, Edge, Flags);
  DrawEdge(DC, &Rect, Edge, Flags);
}

bool kvIsParentTransparent(const TControl* Control) {
  // False without a parent, or before the parent has a window.
  if (!Control || !Control->Parent() || !Control->Parent()->HandleAllocated()) return false;
  return (ExStyleOf(Control->Parent()->HandleIfAllocated()) & LONG(WS_EX_TRANSPARENT)) != 0;
}

void kvInvalidateParentsBehind(TControl* Control, bool Erase) {
  if (!Control) return;
  // Invalidates in each ancestor that has a window, and climbs only while that ancestor has
  // WS_EX_TRANSPARENT; an ancestor without a window reads as opaque and ends the walk.
  for (TWinControl* Ancestor = Control->Parent(); Ancestor; Ancestor = Ancestor->Parent()) {
    if (Ancestor->HandleAllocated()) {
      const RECT Rect = RectIn(Control, Ancestor);
      InvalidateRect(Ancestor->HandleIfAllocated(), &Rect, Erase ? TRUE : FALSE);
    }
    if (!(ExStyleOf(Ancestor->HandleIfAllocated()) & LONG(WS_EX_TRANSPARENT))) break;
  }
}

void kvInvalidateTransparentParents(TControl* Control) {
  // Invalidates without erasing the background.
  kvInvalidateParentsBehind(Control, false);
}
