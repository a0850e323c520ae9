/*
 * Builds the spin edit's up/down button pair and draws their arrows. TkvSpinButton creates two
 * TkvTimerSpeedButtons, stacks them in its own height and routes each one's click to OnUpClick or
 * OnDownClick. With auto-repeat on, a left press starts a timer that clicks again while the button
 * stays down and captured. Painting and erasing ask the enclosing TkvDBSpinEdit whether to draw at
 * all in a grid's copy. Flat or transparent buttons invalidate the area behind the edit on press
 * and release.
 */
#include "kvcontrols/editors/edits/kvspin.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvTimerSpeedButton)
KORCAM_REGISTER_CLASS(TkvSpinButton)

void kvDrawSpinArrow(TCanvas* Canvas, const RECT& Rect, bool Up, bool Enabled, bool Pressed) {
  const int Shift = Pressed ? 1 : 0;
  // Example: a 15 x 10 rectangle, not pressed, puts the arrow's top-left corner at (left+4,
  // top+3).
  const int Left = Rect.left + (Rect.right - Rect.left - 7) / 2 + Shift;
  const int Top = Rect.top + (Rect.bottom - Rect.top - 4) / 2 + Shift;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Enabled ? clBtnText : clGrayText);
  for (int Row = 0; Row < 4; ++Row) {
    const int Half = Up ? Row : 3 - Row;  // how far the row reaches beyond the middle column
    // Each row runs from column 3-Half to 3+Half, so the rows are 1, 3, 5 and 7 pixels wide.
    Canvas->FillRect(RECT{Left + 3 - Half, Top + Row, Left + 4 + Half, Top + Row + 1});
  }
}

// ---- TkvTimerSpeedButton -------------------------------------------------------------------

TkvTimerSpeedButton::TkvTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

TkvTimerSpeedButton::~TkvTimerSpeedButton() = default;

TkvDBSpinEdit* TkvTimerSpeedButton::SpinEdit() const {
  // A speed button sits in the spin button, which sits in the edit, so the edit is the
  // grandparent; this is null anywhere else.
  return Parent() ? dynamic_cast<TkvDBSpinEdit*>(Parent()->Parent()) : nullptr;
}

void TkvTimerSpeedButton::RefreshParentBehind() {
  TkvDBSpinEdit* Edit = SpinEdit();
  if (!Edit || !Edit->Parent() || !Edit->Parent()->HandleAllocated()) return;
  TkvButtonEffects* Effects = Edit->ButtonEffects();
  if (!Effects->Flat() && !Effects->Transparent()) return;
  const RECT Behind = Edit->BoundsRect();
  // Only flat or transparent buttons show the parent through, so the edit's bounds in parent
  // coordinates are invalidated with erase.
  InvalidateRect(Edit->Parent()->HandleIfAllocated(), &Behind, TRUE);
}

void TkvTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (FAutoRepeat) {
    if (!FRepeatTimer) {
      FRepeatTimer = new TTimer(this);
      FRepeatTimer->OnTimer = TNotifyEvent(this, &TkvTimerSpeedButton::TimerExpired);
    }
    // Disabling first restarts the countdown, so each press waits the full 400 ms before its first
    // repeat.
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(400);
    FRepeatTimer->SetEnabled(true);
  }
  RefreshParentBehind();
}

void TkvTimerSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  // The inside test includes both edges; the button repaints only when the state changes.
  const bool Inside = X >= 0 && X <= Width() && Y >= 0 && Y <= Height();
  if (Inside != FMouseInside) {
    FMouseInside = Inside;
    Invalidate();
  }
}

void TkvTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The timer stops before the base handler's final click on release, so no repeat can follow it.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  // The speed button clicks once more when released over it.
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  RefreshParentBehind();
}

void TkvTimerSpeedButton::TimerExpired(TObject*) {
  FRepeatTimer->SetInterval(100);
  // Later repeats come every 100 ms. A tick while the button is up or not captured clicks nothing,
  // but the timer keeps running.
  if (FState != bsDown || !MouseCapture()) return;
  try {
    Click();
  } catch (...) {
    // A failing step ends the repeat; the press itself goes on.
    FRepeatTimer->SetEnabled(false);
  }
}

void TkvTimerSpeedButton::Paint() {
  TkvDBSpinEdit* Edit = SpinEdit();
  if (Edit && Edit->EraseGuard()) return;
  // Nothing is drawn while the edit guards its erase, or for a grid's copy outside design time.
  if (Edit && kvIsPaintCopyInGrid(Edit) && !kvIsDesigning(Edit)) return;
  TSpeedButton::Paint();
  if (Glyph()->Empty()) kvDrawSpinArrow(Canvas(), ClientRect(), FUpArrow, Enabled(), FState == bsDown);
  if (!Edit || !FMouseInside) return;
  TkvButtonEffects* Effects = Edit->ButtonEffects();
  // The hover edge shows only on buttons that are not flat, while the edit is focused or in a data
  // grid: sunken when pressed, raised otherwise.
  if (Effects->Flat() || !(Edit->Focused() || kvParentIsDBGrid(Edit))) return;
  RECT Client = ClientRect();
  DrawEdge(Canvas()->Handle(), &Client, FState == bsDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

void TkvTimerSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FMouseInside = true;
      break;
    case CM_MOUSELEAVE:
      FMouseInside = false;
      // Leaving a flat button of an unfocused edit repaints the edit so the hover look goes away.
      if (TkvDBSpinEdit* Edit = SpinEdit(); Edit && Edit->ButtonEffects()->Flat() && !Edit->Focused())
        Edit->Invalidate();
      break;
    default:
      break;
  }
  TSpeedButton::Dispatch(Message);
}

// ---- TkvSpinButton -------------------------------------------------------------------------

TkvSpinButton::TkvSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle.Exclude(csAcceptsControls);
  FControlStyle.Exclude(csSetCaption);
  FControlStyle.Include(csFramed);
  FControlStyle.Include(csOpaque);
  FUpButton = new TkvTimerSpeedButton(this);
  FDownButton = new TkvTimerSpeedButton(this);
  for (TkvTimerSpeedButton* Button : {FUpButton, FDownButton}) {
    Button->SetVisible(true);
    Button->SetEnabled(true);
    Button->SetAutoRepeat(true);
    Button->SetNumGlyphs(1);
    Button->OnClick = TNotifyEvent(this, &TkvSpinButton::ButtonClick);
    Button->SetParent(this);
  }
  // No glyph bitmaps ship with the program: the buttons draw their arrows themselves.
  FDownButton->SetUpArrow(false);
  // Going through SetBounds, the default 20 x 25 size also lays out the two buttons.
  SetBounds(0, 0, 20, 25);
}

bool TkvSpinButton::Flat() const {
  return FUpButton->Flat();
}

void TkvSpinButton::SetFlat(bool Value) {
  FUpButton->SetFlat(Value);
  FDownButton->SetFlat(Value);
}

void TkvSpinButton::ButtonClick(TObject* Sender) {
  if (Sender == FUpButton) {
    if (OnUpClick) OnUpClick(this);
  } else if (Sender == FDownButton) {
    if (OnDownClick) OnDownClick(this);
  }
}

void TkvSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The width never drops below 15. Layout waits until loading has ended, when the buttons may not
  // yet be sized.
  TWinControl::SetBounds(ALeft, ATop, std::max(AWidth, 15), AHeight);
  if (!ComponentState().Contains(csLoading)) LayoutButtons();
}

void TkvSpinButton::LayoutButtons() {
  if (!FUpButton || !FDownButton) return;
  const int Half = Height() / 2;
  FUpButton->SetBounds(0, 0, Width(), Half);
  // Example: height 25 gives Half 12. The upper button covers rows 0-11, and the lower one starts
  // at row 11 with height 14, ending at row 24.
  FDownButton->SetBounds(0, Half - 1, Width(), Height() - Half + 1);
}

void TkvSpinButton::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // The holder asks to receive the arrow keys instead of letting the dialog move the focus.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  // In the image a grid paints of the edit the buttons draw nothing, and neither does their
  // holder: the cell shows through instead of an empty box.
  if (Message.Msg == WM_ERASEBKGND) {
    auto* Edit = dynamic_cast<TkvDBSpinEdit*>(Parent());
    if (Edit && kvIsPaintCopyInGrid(Edit) && !kvIsDesigning(Edit)) {
      // Returning 1 reports the background as erased without painting it.
      Message.Result = 1;
      return;
    }
  }
  TWinControl::Dispatch(Message);
}
