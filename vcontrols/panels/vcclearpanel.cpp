/*
 * Constructs, invalidates and paints the transparent panel. While transparent, Invalidate marks
 * the panel's bounds on the parent for erasing and then repaints each child. WM_MOVE and
 * AlignControls both route through Invalidate, and Paint draws only the outer bevel, the border in
 * the panel's colour and the inner bevel, leaving the face unfilled.
 */
#include "vcontrols/panels/vcclearpanel.h"

#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TvcCustomTransparentPanel)
KORCAM_REGISTER_CLASS(TvcTransparentPanel)

TvcCustomTransparentPanel::TvcCustomTransparentPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  FTransparent = true;
  FBevelOuter = bvRaised;
  FControlStyle.Exclude(csSetCaption);
  // Without csOpaque the panel is not treated as covering its area, so what lies beneath is
  // painted.
  FControlStyle.Exclude(csOpaque);
}

void TvcCustomTransparentPanel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) Invalidate();
}

bool TvcCustomTransparentPanel::IsTransparent() const {
  return FTransparent;
}

void TvcCustomTransparentPanel::Invalidate() {
  TWinControl* Host = Parent();
  // When opaque, or when the parent has no window to repaint beneath it, an ordinary repaint is
  // used.
  if (!IsTransparent() || !Host || !Host->HandleAllocated()) {
    TCustomPanel::Invalidate();
    return;
  }
  const RECT Bounds = BoundsRect();
  // BoundsRect is in the parent's coordinates; TRUE erases, so the parent redraws its background
  // there first.
  InvalidateRect(Host->HandleIfAllocated(), &Bounds, TRUE);
  // Children are invalidated after the parent area, so they paint on top of it.
  for (int Index = 0; Index < ControlCount(); ++Index) Controls(Index)->Invalidate();
}

void TvcCustomTransparentPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Transparent: the background counts as erased. Opaque: Paint fills the whole face, so
      // erasing first would only flicker.
      Message.Result = IsTransparent() ? 1 : 0;
      return;
    case WM_MOVE:
      TCustomPanel::Dispatch(Message);
      if (IsTransparent()) Invalidate();
      return;
    default:
      TCustomPanel::Dispatch(Message);
  }
}

void TvcCustomTransparentPanel::AlignControls(TControl* AControl, RECT& Rect) {
  TCustomPanel::AlignControls(AControl, Rect);
  if (IsTransparent()) Invalidate();
}

void TvcCustomTransparentPanel::CreateParams(TCreateParams& Params) {
  TCustomPanel::CreateParams(Params);
  if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TvcCustomTransparentPanel::Paint() {
  if (!IsTransparent()) {
    TCustomPanel::Paint();
    return;
  }
  TCanvas* C = Canvas();
  RECT Rect = ClientRect();
  auto Bevel = [&](TBevelCut Cut) {
    if (Cut == bvNone) return;
    // Lowered swaps the colours, so the top-left edge is dark and the bottom-right edge is light.
    const TColor Light = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor Dark = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(C, Rect, Light, Dark, FBevelWidth);
  };
  Bevel(FBevelOuter);
  Frame3D(C, Rect, FColor, FColor, FBorderWidth);
  Bevel(FBevelInner);
  Update();
}
