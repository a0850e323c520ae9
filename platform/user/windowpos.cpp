// Position, size, visibility and z-order of windows; coordinates and hit testing.

#include <algorithm>
#include <vector>

#include "platform/gdi/sysmetrics.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/user/message.h"
#include "platform/user/monitor.h"
#include "platform/user/window.h"

using namespace UserImpl;

namespace UserImpl {

// Each field of the result is how far that edge of the client area lies inside the window
// rectangle. A minimised window gets no frame or caption, only the client edge and scroll bars.
// Example: WS_BORDER alone gives Adjust 0 + 1 = 1 on every side, and WS_DLGFRAME alone gives 2 + 1
// = 3.
RECT NonClientInsets(DWORD Style, DWORD ExStyle, bool ScrollBars) {
  RECT Insets{0, 0, 0, 0};
  auto Inflate = [&](int X, int Y) {
    Insets.left += X;
    Insets.right += X;
    Insets.top += Y;
    Insets.bottom += Y;
  };
  if (!(Style & WS_MINIMIZE)) {
    // The outer edge of dialog frames and thick frames, the sizing border, and the thin line.
    int Adjust = 0;
    // A static edge counts only without a modal frame. The horizontal Adjust is also used for the
    // vertical edges.
    if ((ExStyle & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE)
      Adjust = 1;
    else if ((ExStyle & WS_EX_DLGMODALFRAME) || (Style & (WS_THICKFRAME | WS_DLGFRAME)))
      Adjust = 2;
    // A sizing frame adds the difference between the sizing-frame and dialog-frame metrics on top
    // of the base of 2.
    if (Style & WS_THICKFRAME) Adjust += GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
    if ((Style & (WS_BORDER | WS_DLGFRAME)) || (ExStyle & WS_EX_DLGMODALFRAME)) ++Adjust;
    Inflate(Adjust, Adjust);
    // WS_CAPTION is two bits, and a caption is added only when both are set. Tool windows take the
    // small caption height.
    if ((Style & WS_CAPTION) == WS_CAPTION)
      Insets.top += GetSystemMetrics((ExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  // The client edge is applied even to a minimised window, because it sits outside the style check
  // above.
  if (ExStyle & WS_EX_CLIENTEDGE) Inflate(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  // Callers that size frames only (MinMaxRect, AdjustWindowRectEx) pass false, so scroll bars
  // never widen those frames.
  if (ScrollBars) {
    if (Style & WS_VSCROLL) {
      // WS_EX_LEFTSCROLLBAR moves the vertical bar's inset from the right edge to the left edge.
      if (ExStyle & WS_EX_LEFTSCROLLBAR)
        Insets.left += GetSystemMetrics(SM_CXVSCROLL);
      else
        Insets.right += GetSystemMetrics(SM_CXVSCROLL);
    }
    if (Style & WS_HSCROLL) Insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return Insets;
}

// This is the client rectangle that follows from the style alone, with scroll bars counted, in the
// same coordinates as Window.
RECT DefaultClientRect(const RECT& Window, DWORD Style, DWORD ExStyle) {
  RECT Insets = NonClientInsets(Style, ExStyle, true);
  RECT Client{Window.left + Insets.left, Window.top + Insets.top, Window.right - Insets.right,
              Window.bottom - Insets.bottom};
  // The client rectangle collapses to empty instead of inverting. Example: window {0,0,10,10} with
  // insets of 8 gives left 8 and right 2, so right is raised to 8.
  if (Client.right < Client.left) Client.right = Client.left;
  if (Client.bottom < Client.top) Client.bottom = Client.top;
  return Client;
}

// With SendMessages the window procedure trims Rect in place through WM_NCCALCSIZE with wParam
// FALSE. Without it the client area is the whole window rectangle.
RECT CalcClientRect(HWND Handle, const RECT& WindowRect, bool SendMessages) {
  RECT Rect = WindowRect;
  if (SendMessages) SendMessage(Handle, WM_NCCALCSIZE, FALSE, LPARAM(&Rect));
  // The same clamp is applied here because a handler may return an inverted rectangle.
  if (Rect.right < Rect.left) Rect.right = Rect.left;
  if (Rect.bottom < Rect.top) Rect.bottom = Rect.top;
  return Rect;
}

}  // namespace UserImpl

namespace {

// Only the window's own WS_VISIBLE bit is checked, not its ancestors'. A null window, a window of
// another thread, a disabled window or a no-activate window never qualifies.
bool CanActivateLocked(const TWindow* Window, DWORD ThreadId) {
  return Window && IsTopLevel(Window) && Window->ThreadId == ThreadId && (Window->Style & WS_VISIBLE) &&
         !(Window->Style & WS_DISABLED) && !(Window->ExStyle & WS_EX_NOACTIVATE);
}

}  // namespace

namespace UserImpl {

// The successor is chosen under the lock, and activation happens after the lock is released. If
// nothing qualifies, null is passed and no window becomes active.
void ActivateOtherWindow(HWND Leaving) {
  HWND Next = nullptr;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Leaving);
    DWORD Thread = CurrentThreadId();
    // An owned popup gives the activation back to the top-level root of its owner, provided that
    // root could take it.
    if (Window && (Window->Style & WS_POPUP) && Window->Owner &&
        CanActivateLocked(RootLocked(Window->Owner), Thread)) {
      Next = RootLocked(Window->Owner)->Handle;
    } else {
      // Otherwise the first qualifying top-level window in the desktop's child order is chosen,
      // skipping the window that is leaving.
      for (TWindow* Other : DesktopLocked()->Children) {
        if (Other == Window) continue;
        if (CanActivateLocked(Other, Thread)) {
          Next = Other->Handle;
          break;
        }
      }
    }
  }
  SetActiveWindowInternal(Next, false);
}

}  // namespace UserImpl

// The window is looked up again in each locked step, because the messages sent between steps may
// destroy it. The call fails before the rectangles are committed and returns TRUE once they are.
BOOL SetWindowPos(HWND Handle, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
  // Negative sizes become 0 before any comparison, so a width of -5 counts the same as 0.
  WINDOWPOS Pos{Handle, InsertAfter, X, Y, std::max(Width, 0), std::max(Height, 0), Flags};
  bool TopLevel;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    // A window without a parent, such as the desktop, cannot be positioned.
    if (!Window || !Window->Parent) return FALSE;
    TopLevel = IsTopLevel(Window);
    // A show flag for a window already visible, or a hide flag for one already hidden, is dropped.
    // A hidden window that stays hidden is not redrawn.
    if (Window->Style & WS_VISIBLE) {
      Pos.flags &= ~SWP_SHOWWINDOW;
    } else {
      Pos.flags &= ~SWP_HIDEWINDOW;
      if (!(Pos.flags & SWP_SHOWWINDOW)) Pos.flags |= SWP_NOREDRAW;
    }
    const RECT& R = Window->Window;
    // NOSIZE and NOMOVE are derived from the current rectangle, which is in parent-client
    // coordinates. A call that repeats the current geometry therefore touches neither size nor
    // position.
    if (Pos.cx == R.right - R.left && Pos.cy == R.bottom - R.top) Pos.flags |= SWP_NOSIZE;
    if (Pos.x == R.left && Pos.y == R.top) Pos.flags |= SWP_NOMOVE;
    // Child windows are never activated, not even one moved onto the desktop (a drop-down).
    if (!TopLevel || (Window->Style & (WS_CHILD | WS_POPUP)) == WS_CHILD || Handle == InputLocked().Active)
      Pos.flags |= SWP_NOACTIVATE;
    // Requests that would leave the sibling order unchanged become NOZORDER. Example: with
    // siblings [A,B,C], placing C after B finds B directly before C. HWND_BOTTOM is never reduced
    // this way.
    if (!(Pos.flags & SWP_NOZORDER)) {
      auto& Siblings = Window->Parent->Children;
      auto Position = std::find(Siblings.begin(), Siblings.end(), Window);
      if (InsertAfter == Handle) {
        Pos.flags |= SWP_NOZORDER;
      } else if (InsertAfter == HWND_TOP && Position == Siblings.begin()) {
        Pos.flags |= SWP_NOZORDER;
      } else if (InsertAfter != HWND_TOP && InsertAfter != HWND_BOTTOM && InsertAfter != HWND_TOPMOST &&
                 InsertAfter != HWND_NOTOPMOST) {
        // An unknown handle, or a handle that is not a sibling, cancels the z-order change instead
        // of failing the call.
        if (!FindLocked(InsertAfter) || FindLocked(InsertAfter)->Parent != Window->Parent)
          Pos.flags |= SWP_NOZORDER;
        else if (Position != Siblings.begin() && (*(Position - 1))->Handle == InsertAfter)
          Pos.flags |= SWP_NOZORDER;
      }
      // Topmost bands exist only among top-level windows, so a child asking for HWND_TOPMOST or
      // HWND_NOTOPMOST is moved to the top of its siblings.
      if (InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST) {
        if (!TopLevel) Pos.hwndInsertAfter = HWND_TOP;
      }
    }
  }
  // The handler may rewrite any field of Pos, flags included, and every later step reads Pos. Its
  // edits therefore take effect.
  if (!(Pos.flags & SWP_NOSENDCHANGING)) SendMessage(Handle, WM_WINDOWPOSCHANGING, 0, LPARAM(&Pos));

  RECT NewWindow, OldWindow, OldClient;
  DWORD Style, ExStyle;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return FALSE;
    OldWindow = Window->Window;
    OldClient = Window->Client;
    NewWindow = OldWindow;
    // A move keeps the old size first, and a resize then replaces it. Example: old {10,10,110,60}
    // with x 20, y 30, cx 200, cy 50 becomes {20,30,120,80} and then {20,30,220,80}.
    if (!(Pos.flags & SWP_NOMOVE)) {
      NewWindow = RECT{Pos.x, Pos.y, Pos.x + (OldWindow.right - OldWindow.left),
                       Pos.y + (OldWindow.bottom - OldWindow.top)};
    }
    if (!(Pos.flags & SWP_NOSIZE)) {
      // cx and cy are clamped again because WM_WINDOWPOSCHANGING may have made them negative.
      NewWindow.right = NewWindow.left + std::max(Pos.cx, 0);
      NewWindow.bottom = NewWindow.top + std::max(Pos.cy, 0);
    }
    Style = Window->Style;
    ExStyle = Window->ExStyle;
  }
  // By default the client area keeps its size and moves by the same offset as the window.
  RECT NewClient{
      OldClient.left + NewWindow.left - OldWindow.left, OldClient.top + NewWindow.top - OldWindow.top,
      OldClient.right + NewWindow.left - OldWindow.left, OldClient.bottom + NewWindow.top - OldWindow.top};
  bool SizeChanged = NewWindow.right - NewWindow.left != OldWindow.right - OldWindow.left ||
                     NewWindow.bottom - NewWindow.top != OldWindow.bottom - OldWindow.top;
  // The frame is recalculated only when the window size or frame style changes. rgrc[0] goes in as
  // the new window rectangle and comes back as the new client rectangle.
  if (SizeChanged || (Pos.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS Params{};
    Params.rgrc[0] = NewWindow;
    Params.rgrc[1] = OldWindow;
    Params.rgrc[2] = OldClient;
    Params.lppos = &Pos;
    SendMessage(Handle, WM_NCCALCSIZE, TRUE, LPARAM(&Params));
    NewClient = Params.rgrc[0];
    if (NewClient.right < NewClient.left) NewClient.right = NewClient.left;
    if (NewClient.bottom < NewClient.top) NewClient.bottom = NewClient.top;
  }
  (void)Style;
  (void)ExStyle;

  bool WasVisible, NowVisible;
  RECT OldScreen;
  std::vector<HWND> Restyled;  // owned windows that became topmost with it
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return FALSE;
    // Visibility counts ancestors, and both it and the old screen rectangle are taken before the
    // commit so the invalidation can compare the states before and after.
    WasVisible = IsVisibleLocked(Window);
    OldScreen = WindowRectScreenLocked(Window);
    Window->Window = NewWindow;
    Window->Client = NewClient;
    // The restore rectangle follows the window only while it is neither minimised nor maximised,
    // so a maximised window keeps its earlier normal size.
    if (!(Window->Style & (WS_MINIMIZE | WS_MAXIMIZE))) Window->Normal = NewWindow;
    // Relinking may flip the topmost bit of owned windows. Their handles are gathered so the
    // driver hears of them after the lock is released.
    if (!(Pos.flags & SWP_NOZORDER)) LinkWindowLocked(Window, Pos.hwndInsertAfter, &Restyled);
    if (Pos.flags & SWP_SHOWWINDOW) Window->Style |= WS_VISIBLE;
    if (Pos.flags & SWP_HIDEWINDOW) Window->Style &= ~WS_VISIBLE;
    NowVisible = IsVisibleLocked(Window);
    // The client flags are set only after the commit and reach the handler through
    // WM_WINDOWPOSCHANGED.
    if (NewClient.right - NewClient.left == OldClient.right - OldClient.left &&
        NewClient.bottom - NewClient.top == OldClient.bottom - OldClient.top)
      Pos.flags |= SWP_NOCLIENTSIZE;
    if (NewClient.left == OldClient.left && NewClient.top == OldClient.top) Pos.flags |= SWP_NOCLIENTMOVE;
  }
  // A window that was hidden and stays hidden needs no repainting.
  if (WasVisible || NowVisible)
    InvalidateAfterMove(Handle, OldScreen, WasVisible, Pos.flags,
                        SizeChanged || (Pos.flags & SWP_FRAMECHANGED));

  // Hiding a window releases the capture if it is held by that window or any of its descendants.
  if ((Pos.flags & SWP_HIDEWINDOW)) {
    HWND Capture = GetCapture();
    if (Capture && (Capture == Handle || IsChild(Handle, Capture))) ReleaseCapture();
  }
  // Showing a top-level window activates it unless NOACTIVATE was asked for or forced earlier.
  if ((Pos.flags & SWP_SHOWWINDOW) && !(Pos.flags & SWP_NOACTIVATE) && TopLevel)
    SetActiveWindowInternal(Handle, false);

  {
    // Pos is rewritten with the committed rectangle, so WM_WINDOWPOSCHANGED reports actual values
    // even where NOMOVE or NOSIZE applied. If the window has been destroyed, the message is not
    // sent.
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return TRUE;
    Pos.x = NewWindow.left;
    Pos.y = NewWindow.top;
    Pos.cx = NewWindow.right - NewWindow.left;
    Pos.cy = NewWindow.bottom - NewWindow.top;
  }
  SendMessage(Handle, WM_WINDOWPOSCHANGED, 0, LPARAM(&Pos));
  // A hidden active window hands the activation on once it is out of sight.
  if ((Pos.flags & SWP_HIDEWINDOW) && TopLevel && GetActiveWindow() == Handle) ActivateOtherWindow(Handle);
  // The window is reported first, then each owned window whose topmost bit changed during
  // relinking.
  NotifyDriverWindowChanged(Handle);
  for (HWND Owned : Restyled) NotifyDriverWindowChanged(Owned);
  return TRUE;
}

// InsertAfter is null, but NOZORDER keeps it from being read.
BOOL MoveWindow(HWND Window, int X, int Y, int Width, int Height, BOOL Repaint) {
  return SetWindowPos(Window, nullptr, X, Y, Width, Height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// The rectangle of a minimised or maximised top-level window.
RECT MinMaxRect(HWND Handle, int Command, const RECT& Normal, bool Child) {
  // A minimised child keeps its normal top-left corner and takes the minimised size.
  if (Command == SW_MINIMIZE || Command == SW_SHOWMINIMIZED || Command == SW_SHOWMINNOACTIVE ||
      Command == SW_FORCEMINIMIZE) {
    if (Child)
      return RECT{Normal.left, Normal.top, Normal.left + GetSystemMetrics(SM_CXMINIMIZED),
                  Normal.top + GetSystemMetrics(SM_CYMINIMIZED)};
    // Minimised top-level windows leave the screen, as on the platform.
    return RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
                -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
  }
  // A top-level window fills the work area of the monitor it is on.
  RECT Work = Child ? RECT{} : MonitorWorkAreaFromWindow(Handle);
  // A child maximises over its parent's client area, whose origin is 0,0 in the child's own
  // coordinates.
  if (Child) {
    RECT Client{};
    GetClientRect(GetParent(Handle), &Client);
    Work = Client;
  }
  RECT Insets{};
  {
    TGuard Lock(Mutex());
    // Scroll bars and WS_MINIMIZE are masked off, so the frame is counted even when a minimised
    // window is restored straight to maximised. If the window is gone, the insets stay zero.
    if (TWindow* Window = FindLocked(Handle))
      Insets =
          NonClientInsets(Window->Style & ~(WS_VSCROLL | WS_HSCROLL | WS_MINIMIZE), Window->ExStyle, false);
  }
  MINMAXINFO Info{};
  // The frame is pushed outside the work area so only the client fills it. Example: work area
  // {0,0,1920,1040}, side and bottom insets 8, top 31 gives position (-8,-31) and size 1936 by
  // 1079.
  Info.ptMaxPosition = POINT{Work.left - Insets.left, Work.top - Insets.top};
  Info.ptMaxSize = POINT{Work.right - Work.left + Insets.left + Insets.right,
                         Work.bottom - Work.top + Insets.top + Insets.bottom};
  Info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  Info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  // The handler may change the maximised position and size, and the returned rectangle uses its
  // values. The track sizes are filled in but not applied here.
  SendMessage(Handle, WM_GETMINMAXINFO, 0, LPARAM(&Info));
  return RECT{Info.ptMaxPosition.x, Info.ptMaxPosition.y, Info.ptMaxPosition.x + Info.ptMaxSize.x,
              Info.ptMaxPosition.y + Info.ptMaxSize.y};
}

}  // namespace

// The state is read once under the lock and the command is turned into flags, a target rectangle
// and style changes. Except for a bad handle, which gives FALSE, the result is the window's own
// previous WS_VISIBLE bit.
BOOL ShowWindow(HWND Handle, int Command) {
  bool WasVisible, ParentVisible, Child, Active, RestoreMaximized;
  DWORD Style;
  RECT Normal, Current;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || !Window->Parent) return FALSE;
    WasVisible = (Window->Style & WS_VISIBLE) != 0;
    ParentVisible = IsVisibleLocked(Window->Parent);
    Child = !IsTopLevel(Window);
    Active = InputLocked().Active == Handle;
    Style = Window->Style;
    Normal = Window->Normal;
    Current = Window->Window;
    RestoreMaximized = Window->RestoreMaximized;
  }
  UINT Flags = 0;
  bool Show = true;
  RECT NewRect = Current;
  DWORD SetStyle = 0, ClearStyle = 0;
  switch (Command) {
    case SW_HIDE:
      if (!WasVisible) return FALSE;
      Show = false;
      Flags |= SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      // A window that is not active is hidden in place. An active one keeps the z-order change and
      // is relinked at HWND_TOP.
      if (!Active) Flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    // These three commands behave like SW_SHOWMINIMIZED, except that they neither activate the
    // window nor change its z-order.
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      Flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOWMINIMIZED:
      Flags |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
      // An already minimised window is only shown if it was hidden, and its rectangle is kept.
      if (Style & WS_MINIMIZE) {
        if (WasVisible) return TRUE;
        Flags |= SWP_NOSIZE | SWP_NOMOVE;
        break;
      }
      NewRect = MinMaxRect(Handle, Command, Normal, Child);
      SetStyle = WS_MINIMIZE;
      ClearStyle = WS_MAXIMIZE;
      break;
    case SW_SHOWMAXIMIZED:
      Flags |= SWP_SHOWWINDOW | SWP_FRAMECHANGED;
      if (Style & WS_MAXIMIZE) {
        if (WasVisible) return TRUE;
        Flags |= SWP_NOSIZE | SWP_NOMOVE;
        break;
      }
      NewRect = MinMaxRect(Handle, Command, Normal, Child);
      SetStyle = WS_MAXIMIZE;
      ClearStyle = WS_MINIMIZE;
      break;
    case SW_SHOWNA:
      Flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_SHOW:
      if (WasVisible) return TRUE;
      Flags |= SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      break;
    // The default case also catches unknown command values, which are treated as a restore.
    case SW_SHOWNOACTIVATE:
      Flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      [[fallthrough]];
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    default:
      Flags |= SWP_SHOWWINDOW;
      // Restoring a window that was minimised from maximised sends it back to maximised, not to
      // its normal rectangle.
      if ((Style & WS_MINIMIZE) && RestoreMaximized) {
        // A window minimised from maximised is restored to maximised.
        Flags |= SWP_FRAMECHANGED;
        NewRect = MinMaxRect(Handle, SW_SHOWMAXIMIZED, Normal, Child);
        SetStyle = WS_MAXIMIZE;
        ClearStyle = WS_MINIMIZE;
      } else if (Style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        Flags |= SWP_FRAMECHANGED;
        NewRect = Normal;
        ClearStyle = WS_MINIMIZE | WS_MAXIMIZE;
      } else {
        // A plain window that is already visible needs nothing.
        if (WasVisible) return TRUE;
        Flags |= SWP_NOSIZE | SWP_NOMOVE;
      }
      break;
  }
  // WM_SHOWWINDOW carries the new visibility and is sent only when that visibility changes, or for
  // SW_SHOWNA.
  if (Show != WasVisible || Command == SW_SHOWNA) SendMessage(Handle, WM_SHOWWINDOW, Show, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!IsWindow(Handle)) return WasVisible;
  if (SetStyle || ClearStyle) {
    TGuard Lock(Mutex());
    if (TWindow* Window = FindLocked(Handle)) {
      // The normal rectangle is saved before the first switch away from a plain state. Example:
      // maximising and then minimising keeps the original normal rectangle and sets
      // RestoreMaximized.
      if (!(Window->Style & (WS_MINIMIZE | WS_MAXIMIZE))) Window->Normal = Window->Window;
      if (SetStyle & WS_MINIMIZE) Window->RestoreMaximized = (Window->Style & WS_MAXIMIZE) != 0;
      Window->Style = (Window->Style & ~ClearStyle) | SetStyle;
    }
  }
  if (Child && !ParentVisible && !(SetStyle || ClearStyle)) {
    // Under a hidden parent only the flag changes; nothing can be seen to move.
    TGuard Lock(Mutex());
    if (TWindow* Window = FindLocked(Handle)) {
      if (Show)
        Window->Style |= WS_VISIBLE;
      else
        Window->Style &= ~WS_VISIBLE;
    }
  } else {
    // HWND_TOP is ignored whenever the flags already hold NOZORDER.
    SetWindowPos(Handle, HWND_TOP, NewRect.left, NewRect.top, NewRect.right - NewRect.left,
                 NewRect.bottom - NewRect.top, Flags);
  }
  if (Command == SW_MINIMIZE || Command == SW_SHOWMINNOACTIVE || Command == SW_FORCEMINIMIZE) {
    if (GetActiveWindow() == Handle) ActivateOtherWindow(Handle);
  }
  // Focus held by the hidden window or one of its descendants moves to the parent, or to no window
  // when the parent is the desktop.
  if (Command == SW_HIDE) {
    if (GetActiveWindow() == Handle) ActivateOtherWindow(Handle);
    HWND Focus = GetFocus();
    if (Focus && (Focus == Handle || IsChild(Handle, Focus))) {
      HWND Parent = GetAncestor(Handle, GA_PARENT);
      if (Parent == GetDesktopWindow()) Parent = nullptr;
      SetFocus(Parent);
    }
  }
  return WasVisible;
}

// A window counts as visible only if it and every ancestor have WS_VISIBLE.
BOOL IsWindowVisible(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  return Window && IsVisibleLocked(Window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  return Window && (Window->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  return Window && (Window->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// The minimised and maximised positions are always reported as (-1,-1). The normal rectangle is in
// parent-client coordinates.
BOOL GetWindowPlacement(HWND Handle, WINDOWPLACEMENT* Placement) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Placement) return FALSE;
  Placement->length = sizeof(WINDOWPLACEMENT);
  Placement->flags = 0;
  Placement->showCmd = (Window->Style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (Window->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                       : SW_SHOWNORMAL;
  Placement->ptMinPosition = POINT{-1, -1};
  Placement->ptMaxPosition = POINT{-1, -1};
  Placement->rcNormalPosition =
      (Window->Style & (WS_MINIMIZE | WS_MAXIMIZE)) ? Window->Normal : Window->Window;
  return TRUE;
}

// The stored normal rectangle is replaced first. A plain window is moved to it at once, and a
// minimised or maximised one reaches it only when ShowWindow restores it.
BOOL SetWindowPlacement(HWND Handle, const WINDOWPLACEMENT* Placement) {
  if (!Placement || !IsWindow(Handle)) return FALSE;
  const RECT& R = Placement->rcNormalPosition;
  bool Plain;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return FALSE;
    Plain = !(Window->Style & (WS_MINIMIZE | WS_MAXIMIZE));
    Window->Normal = R;
  }
  if (Plain)
    SetWindowPos(Handle, nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(Handle, int(Placement->showCmd));
  return TRUE;
}

// ---- coordinates -----------------------------------------------------------------------------

BOOL GetWindowRect(HWND Handle, LPRECT Rect) {
  // A window without a parent reports the desktop's rectangle, and looking up the desktop also
  // refreshes the screen size.
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Rect) return FALSE;
  if (!Window->Parent) Window = DesktopLocked();
  *Rect = WindowRectScreenLocked(Window);
  return TRUE;
}

// The result always starts at 0,0 and holds only the client size.
BOOL GetClientRect(HWND Handle, LPRECT Rect) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Rect) return FALSE;
  if (!Window->Parent) Window = DesktopLocked();
  *Rect = RECT{0, 0, Window->Client.right - Window->Client.left, Window->Client.bottom - Window->Client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND Handle, LPPOINT Point) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Point) return FALSE;
  // Client rectangles are stored relative to the parent's client area, so summing their corners up
  // the chain gives the screen position. Example: a parent client at (10,20) and a child client at
  // (5,5) give (15,25).
  POINT Origin = ClientOriginLocked(Window);
  Point->x += Origin.x;
  Point->y += Origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND Handle, LPPOINT Point) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Point) return FALSE;
  POINT Origin = ClientOriginLocked(Window);
  Point->x -= Origin.x;
  Point->y -= Origin.y;
  return TRUE;
}

// A null handle stands for the screen at origin 0,0, while an unknown handle returns 0 and leaves
// the points untouched. The return value packs the offset, for example 80 in the low word and 40
// in the high word for origins (100,50) and (20,10).
int MapWindowPoints(HWND From, HWND To, LPPOINT Points, UINT Count) {
  POINT FromOrigin{0, 0}, ToOrigin{0, 0};
  {
    TGuard Lock(Mutex());
    if (From) {
      TWindow* Window = FindLocked(From);
      if (!Window) return 0;
      FromOrigin = ClientOriginLocked(Window);
    }
    if (To) {
      TWindow* Window = FindLocked(To);
      if (!Window) return 0;
      ToOrigin = ClientOriginLocked(Window);
    }
  }
  int DX = FromOrigin.x - ToOrigin.x, DY = FromOrigin.y - ToOrigin.y;
  // A null Points array moves nothing, but the offset is still returned.
  for (UINT I = 0; Points && I < Count; ++I) {
    Points[I].x += DX;
    Points[I].y += DY;
  }
  return MAKELONG(WORD(DX), WORD(DY));
}

// A style that is neither child nor popup is measured with a caption. Example: client
// {0,0,200,100} with WS_POPUP|WS_BORDER grows to {-1,-1,201,101}.
BOOL AdjustWindowRectEx(LPRECT Rect, DWORD Style, BOOL Menu, DWORD ExStyle) {
  if (!Rect) return FALSE;
  if (!(Style & (WS_CHILD | WS_POPUP))) Style |= WS_CAPTION;
  RECT Insets = NonClientInsets(Style & ~(WS_VSCROLL | WS_HSCROLL), ExStyle, false);
  Rect->left -= Insets.left;
  // The menu height is added to the top edge only.
  Rect->top -= Insets.top + (Menu ? GetSystemMetrics(SM_CYMENU) : 0);
  Rect->right += Insets.right;
  Rect->bottom += Insets.bottom;
  return TRUE;
}

// ---- hit testing -----------------------------------------------------------------------------

HWND WindowFromPoint(POINT Point) {
  TGuard Lock(Mutex());
  // The search starts at the desktop and descends to the deepest visible window under the point.
  TWindow* Window = WindowFromPointLocked(nullptr, Point);
  return Window ? Window->Handle : nullptr;
}

// Point is in the parent's client coordinates, and a point outside that client area gives null.
// Only direct children are tested, in list order.
HWND ChildWindowFromPointEx(HWND ParentHandle, POINT Point, UINT Flags) {
  TGuard Lock(Mutex());
  TWindow* Parent = FindLocked(ParentHandle);
  if (!Parent) return nullptr;
  RECT Client{0, 0, Parent->Client.right - Parent->Client.left, Parent->Client.bottom - Parent->Client.top};
  if (Point.x < Client.left || Point.x >= Client.right || Point.y < Client.top || Point.y >= Client.bottom)
    return nullptr;
  for (TWindow* Child : Parent->Children) {
    const RECT& R = Child->Window;
    // A child that contains the point but is skipped by a flag lets the following children be
    // tested.
    if (Point.x < R.left || Point.x >= R.right || Point.y < R.top || Point.y >= R.bottom) continue;
    if ((Flags & CWP_SKIPINVISIBLE) && !(Child->Style & WS_VISIBLE)) continue;
    if ((Flags & CWP_SKIPDISABLED) && (Child->Style & WS_DISABLED)) continue;
    if ((Flags & CWP_SKIPTRANSPARENT) && (Child->ExStyle & WS_EX_TRANSPARENT)) continue;
    return Child->Handle;
  }
  // If no child matches, the parent itself is the result.
  return ParentHandle;
}
