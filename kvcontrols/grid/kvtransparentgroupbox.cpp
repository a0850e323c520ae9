/*
 * A group box that, while transparent, lets its parent's painting show through. CreateParams adds
 * WS_EX_TRANSPARENT, background erasing is skipped, and Invalidate hands each repaint area to the
 * parent before the box itself, so the parent paints underneath first. Changing Transparent
 * toggles csOpaque and makes a shown window again; Paint adds bevels and a border only while
 * transparent.
 */
#include "kvcontrols/grid/kvtransparentgroupbox.h"

#include "kvcontrols/editors/common/kvhelpers.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/rect.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCustomTransparentGroupBox)

TkvCustomTransparentGroupBox::TkvCustomTransparentGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {
  FBevelOuter = bvRaised;
}

TkvCustomTransparentGroupBox::~TkvCustomTransparentGroupBox() = default;

// Every transparency path asks this rather than FTransparent, so a box in the designer or under a
// grid-derived parent behaves as opaque whatever the property holds.
bool TkvCustomTransparentGroupBox::IsTransparent() const {
  return FTransparent && !ComponentState().Contains(csDesigning) &&
         !(Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TCustomGrid"));
}

void TkvCustomTransparentGroupBox::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (IsTransparent())
    SetControlStyle(ControlStyle() - csOpaque);
  else
    SetControlStyle(ControlStyle() + csOpaque);
  // While loading, or before a window exists, the style change is enough: CreateParams reads
  // IsTransparent when the window is made.
  if (ComponentState().Contains(csLoading) || !HandleAllocated()) return;
  // The window lets what lies behind show through only when made with WS_EX_TRANSPARENT, so a
  // shown box takes the change by making its window again; that also repaints it.
  RecreateWnd();
  TransparentChanged();
}

void TkvCustomTransparentGroupBox::TransparentChanged() {
  Invalidate();
}

void TkvCustomTransparentGroupBox::CreateParams(TCreateParams& Params) {
  TCustomGroupBox::CreateParams(Params);
  if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkvCustomTransparentGroupBox::AlignControls(TControl* AControl, RECT& Rect) {
  TCustomGroupBox::AlignControls(AControl, Rect);
  if (IsTransparent()) Invalidate();
}

void TkvCustomTransparentGroupBox::Paint() {
  TCustomGroupBox::Paint();
  if (!IsTransparent()) return;
  TCanvas* C = Canvas();
  RECT Rect = ClientRect();
  auto Bevel = [&](TBevelCut Cut) {
    if (Cut == bvNone) return;
    const bool Lowered = Cut == bvLowered;
    Frame3D(C, Rect, Lowered ? clBtnShadow : clBtnHighlight, Lowered ? clBtnHighlight : clBtnShadow,
            FBevelWidth);
  };
  Bevel(FBevelOuter);
  Frame3D(C, Rect, Color(), Color(), FBorderWidth);
  Bevel(FBevelInner);
}

void TkvCustomTransparentGroupBox::Invalidate() {
  if (!IsTransparent() || !Parent() || !Parent()->HandleAllocated() || !HandleAllocated()) {
    TCustomGroupBox::Invalidate();
    return;
  }
  // What shows through is the parent's: the parent repaints the same area first.
  RECT Pending{0, 0, 0, 0};
  GetUpdateRect(Handle(), &Pending, FALSE);
  RECT InParent = Pending;
  if (IsRectEmpty(&InParent)) InParent = ClientRect();
  OffsetRect(&InParent, Left(), Top());
  ::InvalidateRect(Parent()->Handle(), &InParent, FALSE);
  ::InvalidateRect(Handle(), IsRectEmpty(&Pending) ? nullptr : &Pending, FALSE);
}

void TkvCustomTransparentGroupBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Reporting the background as erased leaves the parent's painting in place.
      if (IsTransparent()) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_MOVE:
      // The base class handles the move before the repaint is requested.
      TCustomGroupBox::Dispatch(Message);
      if (IsTransparent()) Invalidate();
      return;
    default:
      break;
  }
  TCustomGroupBox::Dispatch(Message);
}
