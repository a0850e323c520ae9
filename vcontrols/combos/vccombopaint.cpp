// The combo's painting: its own text painting while it has no focus (or paints a copy for a
// grid), the frame, the background, the button face and the host behind the button.

#include "platform/forms/graphics/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/paint.h"
#include "platform/user/user.h"
#include "vcontrols/combos/vccombo.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vcpaint.h"

using namespace vccombo;

namespace {

// A rectangle of Control's client area in the client coordinates of Other.
RECT MapRect(TControl* Control, TControl* Other, RECT Rect) {
  // Converts the top-left corner from Control's client coordinates through screen coordinates into
  // Other's, then shifts the whole rectangle by the same amount so its size is kept. For example,
  // Rect {0,0,16,20}, Control's client origin at screen (300,200) and Other's at (280,190) give
  // {20,10,36,30}.
  const POINT TopLeft = Other->ScreenToClient(Control->ClientToScreen(POINT{Rect.left, Rect.top}));
  OffsetRect(&Rect, TopLeft.x - Rect.left, TopLeft.y - Rect.top);
  return Rect;
}

bool ParentIsDataGrid(const TControl* Control) {
  // A parentless control answers false; otherwise the parent's class is matched by its name.
  return Control->Parent() && IsClassNamed(&Control->Parent()->ClassType(), "TkvDBGrid");
}

}  // namespace

// ---- the combo's painting --------------------------------------------------------------------

void TvcCustomCombo::DrawFrame(TCanvas* ACanvas) {
  DrawEditFrame(this, FFrame.get(), ACanvas, FHasFocus);
}

void TvcCustomCombo::WMPaint(TMessage& Message) {
  // The combo paints its own text while unfocused if the frame is enabled or PaintsUnfocusedText
  // asks for it, and it always does so for a painted copy (csPaintCopy); in every other case the
  // edit's own handler paints.
  const bool Own =
      ((FFrame->Enabled() || PaintsUnfocusedText()) && !FHasFocus) || FControlState.Contains(csPaintCopy);
  if (!Own) {
    TCustomEdit::Dispatch(Message);
  } else {
    PAINTSTRUCT Paint{};
    HDC DC = Message.DC();
    // A DC carried by the message, such as one for a painted copy, is used as is; only without one
    // does the combo begin and end a paint cycle itself.
    const bool OwnDC = DC == nullptr;
    if (OwnDC) DC = BeginPaint(Handle(), &Paint);
    if (DC) {
      // The canvas is made once and kept, but it is bound to a DC only for the length of one
      // paint.
      if (!FPaintCanvas) {
        FPaintCanvas = std::make_unique<TControlCanvas>();
        FPaintCanvas->SetControl(this);
      }
      // The scope exit unbinds the canvas before EndPaint on every way out, so the kept canvas
      // never holds a DC that has been ended.
      TScopeExit Unbind([this, OwnDC, &Paint] {
        FPaintCanvas->SetHandle(nullptr);
        if (OwnDC) EndPaint(HandleIfAllocated(), &Paint);
      });
      FPaintCanvas->SetHandle(DC);
      PaintText(FPaintCanvas.get(), GetTextRect(), true, false, PaintedText());
      // The frame is drawn after the text so it lies on top of it.
      if (FFrame->IsFrameEffective()) DrawFrame(FPaintCanvas.get());
    }
  }
  // The button paints again over whatever the text left.
  if (FButtonHost && FButtonHost->HandleAllocated())
    InvalidateRect(FButtonHost->HandleIfAllocated(), nullptr, FALSE);
}

void TvcCustomCombo::PaintTextOverEdit(const RECT& Rect) {
  // With no window there is no DC to get.
  if (!HandleAllocated()) return;
  // Inside PaintEdit, FPaintDC holds the DC being painted, so the text goes into that paint;
  // outside it a window DC is fetched and released here.
  HDC DC = FPaintDC;
  const bool OwnDC = DC == nullptr;
  if (OwnDC) DC = GetDC(HandleIfAllocated());
  TControlCanvas Canvas;
  Canvas.SetControl(this);
  Canvas.SetHandle(DC);
  PaintText(&Canvas, Rect, true, false, Text());
  Canvas.SetHandle(nullptr);
  if (OwnDC) ReleaseDC(HandleIfAllocated(), DC);
}

void TvcCustomCombo::PaintEdit(HDC DC, const RECT& Update) {
  // The DC's state is saved around the edit's own painting, so whatever that painting leaves
  // selected does not reach AfterPaint or the frame.
  const int Saved = SaveDC(DC);
  TCustomEdit::PaintEdit(DC, Update);
  RestoreDC(DC, Saved);
  // FPaintDC is set only while AfterPaint runs, so PaintTextOverEdit called from there draws into
  // this DC; the scope exit clears it on any exit.
  FPaintDC = DC;
  TScopeExit Forget([this] { FPaintDC = nullptr; });
  AfterPaint();
  if (FFrame->IsFrameEffective()) {
    FFrameCanvas->SetHandle(DC);
    DrawFrame(FFrameCanvas.get());
    FFrameCanvas->SetHandle(nullptr);
  }
}

void TvcCustomCombo::WMEraseBkgnd(TMessage& Message) {
  const bool Copy = FControlState.Contains(csPaintCopy);
  // Result 1 reports the background as erased without filling it, so a copy painted for an
  // inspector, or a transparent unfocused combo, keeps what lies behind it.
  if ((Copy && ParentIsInspector(this)) || (IsTransparentEffective() && !FHasFocus)) {
    Message.Result = 1;
    return;
  }
  // Grid copies, the focused combo and a NonFocusColor of clNone fall back to the edit's default
  // erase.
  if ((Copy && ParentIsGridClass(this)) || FHasFocus || FFrame->NonFocusColor() == clNone) {
    TCustomEdit::Dispatch(Message);
    return;
  }
  // Otherwise the whole client area is filled with NonFocusColor, using a brush that is created
  // and deleted for each erase.
  RECT Client = ClientRect();
  HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(FFrame->NonFocusColor())));
  FillRect(Message.DC(), &Client, Brush);
  DeleteObject(Brush);
  Message.Result = 1;
}

// ---- the button --------------------------------------------------------------------------------

void TvcCustomCombo::DrawButton(TCanvas* ACanvas, RECT Rect, TButtonState State, TControlState ComboState,
                                bool& DefaultDraw) {
  // With cbsCustom nothing is drawn and DefaultDraw keeps the caller's value.
  if (FButtonStyle == cbsCustom) return;
  DefaultDraw = false;
  const bool Copy = ComboState.Contains(csPaintCopy);
  if (FButtonStyle == cbsDownArrow) {
    // A painted copy always shows the arrow up; otherwise it shows pressed in any state but bsUp.
    DrawComboArrowGlyph(ACanvas, Rect, State != bsUp && !Copy, Enabled(), 0);
  } else {
    // The ellipsis draws flat only while flat effects are on, the mouse is not over the button and
    // the combo has no focus.
    const bool FlatNow = FButtonEffects->Flat() && !FMouseInButton && !FHasFocus;
    DrawEllipsisGlyph(ACanvas, Rect, Copy ? bsUp : State, FlatNow, FButtonEffects->Transparent(), 0);
  }
}

void TvcCustomCombo::UpdateButtonGlyph() {
  // For cbsCustom, or when there is no button, the glyph is left untouched.
  if (FButtonStyle == cbsCustom || !FButton) return;
  // Only a flat or transparent down-arrow button gets the VCDROPDOWN bitmap; other buttons keep
  // their current glyph.
  if ((FButton->Flat() || FButton->Transparent()) && FButtonStyle == cbsDownArrow) {
    TBitmap Glyph;
    Glyph.LoadFromResourceName(nullptr, "VCDROPDOWN");
    FButton->SetGlyph(&Glyph);
  }
}

void TvcCustomCombo::RepaintBehindButton() {
  // A button that is neither flat nor transparent needs nothing repainted behind it.
  if (!(FButton->Flat() || FButton->Transparent())) return;
  TWinControl* Outer = Parent();
  // The parent repaints the host's area at once, before the button is invalidated, so the button
  // redraws over fresh parent pixels.
  if (Outer && Outer->HandleAllocated() && FButtonHost->HandleAllocated()) {
    const RECT Host = MapRect(FButtonHost, Outer, FButtonHost->ClientRect());
    InvalidateRect(Outer->HandleIfAllocated(), &Host, FALSE);
    Outer->Update();
  }
  FButton->Invalidate();
}

void TvcDropDownButton::Paint() {
  TvcCustomCombo* Owner = Combo();
  // Without an owning combo, the button paints as a plain speed button.
  if (!Owner) {
    TSpeedButton::Paint();
    return;
  }
  // While the host is having the parent redraw behind it (FEraseGuard), the button does not paint.
  if (Owner->FEraseGuard) return;
  // A grid's painted copy shows no button, except at design time.
  if (IsGridPaintCopy(Owner) && !IsDesigning(Owner)) return;
  // Stored for DrawButton's flat test.
  Owner->FMouseInButton = MouseInControl();
  const bool DataGrid = ParentIsDataGrid(Owner);
  bool DefaultDraw = true;
  // DrawButton is used when the glyph is empty, the mouse is over the button, the combo has focus
  // or the parent is a data grid. It is never used for a transparent down arrow, which leaves
  // DefaultDraw true so the speed button paints it.
  const bool Drawn = Glyph()->Empty() || MouseInControl() || Owner->FHasFocus || DataGrid;
  if (Drawn && !(Owner->ButtonEffects()->Transparent() && Owner->ButtonStyle() == cbsDownArrow)) {
    Owner->DrawButton(Canvas(), ClientRect(), FState, Owner->ControlState(), DefaultDraw);
  }
  if (DefaultDraw) TSpeedButton::Paint();
  // The edge is sunken while the button is pressed and raised otherwise. It is left off only for a
  // flat, idle button: no hover, no focus and no data grid.
  if (MouseInControl() || !Flat() || Owner->FHasFocus || DataGrid) {
    RECT Edge = ClientRect();
    DrawEdge(Canvas()->Handle(), &Edge, FState == bsDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

void TvcDropDownButton::MouseMove(TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  const RECT Client = ClientRect();
  // Only a drag that moves outside the client area ends early. X and Y pass through int16_t so
  // that negative coordinates survive being packed into the lParam.
  if (FDragging && !PtInRect(&Client, POINT{X, Y})) {
    // Let go here: the press goes on into the drop-down it opened.
    Perform(WM_LBUTTONUP, 0, MAKELPARAM(WORD(int16_t(X)), WORD(int16_t(Y))));
    SetMouseCapture(false);
  }
}

void TvcDropDownButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  // A release can change the button's look, so a flat or transparent button has its parent
  // repainted behind it.
  if (TvcCustomCombo* Owner = Combo()) Owner->RepaintBehindButton();
}

// ---- the host ------------------------------------------------------------------------------------

void TBtnWinControl::Dispatch(TMessage& Message) {
  TvcCustomCombo* Owner = Combo();
  // Without an owning combo, every message goes to the plain window handling.
  if (!Owner) {
    TWinControl::Dispatch(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_ERASEBKGND: {
      // Every path reports the background as erased. While FEraseGuard is set by the parent update
      // below, an erase is answered with no further work.
      Message.Result = 1;
      if (Owner->FEraseGuard) return;
      const bool GridCopy = IsGridPaintCopy(Owner);
      // Outside grid copies, an opaque button host erases in the normal way.
      if (!GridCopy && !Owner->ButtonEffects()->Transparent()) {
        TWinControl::Dispatch(Message);
        return;
      }
      TvcDropDownButton* Button = Owner->Button();
      // Only a pressed flat or transparent button has the parent redraw behind the host first. The
      // guard holds during Outer->Update and is cleared by the scope exit even if that throws.
      if (!GridCopy && (Button->Flat() || Button->Transparent()) && Button->State() == bsDown) {
        TWinControl* Outer = Owner->Parent();
        if (Outer && Outer->HandleAllocated()) {
          const RECT Host = MapRect(this, Outer, ClientRect());
          InvalidateRect(Outer->HandleIfAllocated(), &Host, FALSE);
          Owner->FEraseGuard = true;
          TScopeExit Guard([Owner] { Owner->FEraseGuard = false; });
          Outer->Update();
        }
      }
      Message.Result = 1;
      return;
    }
    case CM_MOUSELEAVE:
      TWinControl::Dispatch(Message);
      if (Owner->ButtonEffects()->Flat() && !Owner->HasFocus()) {
        if (Owner->IsTransparentEffective() && Owner->Parent() && Owner->Parent()->HandleAllocated()) {
          // Under a transparent parent chain, the parents are invalidated as a whole; otherwise
          // only the host's rectangle on the direct parent is invalidated.
          if (IsParentTransparent(this)) {
            InvalidateTransparentParents(this);
          } else {
            RECT Host = MapRect(this, Owner->Parent(), ClientRect());
            // With a single border the mapped rectangle moves 2 pixels each way; for example,
            // {120,4,137,24} becomes {122,6,139,26}.
            if (Owner->BorderStyle() == bsSingle) OffsetRect(&Host, 2, 2);
            InvalidateRect(Owner->Parent()->HandleIfAllocated(), &Host, FALSE);
          }
        }
        Invalidate();
      }
      // The message was already dispatched above, so it returns here rather than dispatching it a
      // second time.
      return;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}
