/*
 * Builds the hint pop-up as an unparented, top-most tool window that shows its caption in the info
 * colours. CalcHintRect measures wrapped text and adds the margins Paint draws with, and
 * ActivateHint takes such a rectangle, moves it onto a monitor and shows it without taking the
 * activation. Hit tests answer transparent, so the mouse goes to whatever lies beneath the hint.
 * The hint is hidden by destroying its window, and Active reports whether a window exists and is
 * visible.
 */
#include "platform/forms/core/hintwindow.h"

#include "platform/forms/core/screen.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(THintWindow)

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clInfoBk;
  FBrush->SetColor(clInfoBk);
  FParentColor = false;
  FParentFont = false;
  if (Screen) Canvas()->SetFont(Screen->HintFont());
  Canvas()->Brush()->SetStyle(bsClear);
  FVisible = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  // CS_SAVEBITS has the system keep the screen pixels under the hint, so hiding it puts them back
  // without making the windows beneath repaint.
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = nullptr;
}

void THintWindow::Paint() {
  RECT R = ClientRect();
  // These 2 pixels match the 6 that CalcHintRect adds to each dimension.
  R.left += 2;
  R.top += 2;
  Canvas()->Font()->SetColor(Screen ? Screen->HintFont()->Color() : clInfoText);
  const std::string Text = Caption();
  DrawTextA(Canvas()->Handle(), Text.c_str(), -1, &R, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

RECT THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void*) {
  // With DT_CALCRECT and DT_WORDBREAK, DrawText wraps at MaxWidth and returns the text's extent.
  // For example, one line measured at 150 by 13 becomes 156 by 19 after the margins below.
  RECT R{0, 0, MaxWidth, 0};
  DrawTextA(Canvas()->Handle(), AHint.c_str(), -1, &R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // The text sits 2 pixels in from the client's top left corner (see Paint), with as much room
  // at the right and below it, and the window's border takes a pixel on each side: the bottom
  // line of the border stays clear of the descenders.
  R.right += 6;
  R.bottom += 6;
  return R;
}

void THintWindow::ActivateHint(RECT Rect, const std::string& AHint) {
  SetCaption(AHint);
  const int W = Rect.right - Rect.left, H = Rect.bottom - Rect.top;
  // Held to the monitor the hint is asked for on (where the mouse is).
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromPoint(POINT{Rect.left, Rect.top}, MONITOR_DEFAULTTONEAREST), &Monitor);
  const RECT& Bounds = Monitor.rcMonitor;
  // Bottom and right are pulled in first, then top and left, so a hint larger than the monitor
  // keeps its top left corner on it. For example, with a monitor spanning 0..1920, left 1850 and
  // width 200, left becomes 1720.
  if (Rect.top + H > Bounds.bottom) Rect.top = Bounds.bottom - H;
  if (Rect.left + W > Bounds.right) Rect.left = Bounds.right - W;
  if (Rect.left < Bounds.left) Rect.left = Bounds.left;
  if (Rect.top < Bounds.top) Rect.top = Bounds.top;
  SetBounds(Rect.left, Rect.top, W, H);
  // SWP_NOACTIVATE keeps the focus on the form under the hint.
  SetWindowPos(Handle(), HWND_TOPMOST, Rect.left, Rect.top, W, H, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The caption may have changed while the window was already showing the old text.
  Invalidate();
}

void THintWindow::ActivateHintData(RECT Rect, const std::string& AHint, void*) {
  ActivateHint(Rect, AHint);
}

bool THintWindow::IsHintMsg(const MSG& Msg) const {
  return TakesHintAway(Msg);
}

bool THintWindow::TakesHintAway(const MSG& Msg) {
  switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_ACTIVATE:
    // Mouse moves are not listed, so moving the mouse leaves the hint up.
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

void THintWindow::ReleaseHandle() {
  DestroyHandle();
}

bool THintWindow::Active() const {
  // This is false before the first ActivateHint and after ReleaseHandle.
  return FHandle && IsWindowVisible(FHandle);
}

void THintWindow::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_NCHITTEST) {
    // HTTRANSPARENT makes the system deliver the mouse to the window beneath the hint.
    Message.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::Dispatch(Message);
}
