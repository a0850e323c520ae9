// Focus, activation and mouse capture.

#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

using namespace UserImpl;

namespace {

// Brings the window to the top of its z-order group unless it is there already.
void RaiseWindow(HWND Handle) {
  // Siblings are walked front first until the window itself: a topmost sibling ahead of a window
  // that is not topmost is skipped, while any other sibling ahead means it is not at the top. For
  // siblings [topmost A, B, window], A is skipped and B clears AtTop.
  bool AtTop = true;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    // Unknown handles and the desktop (no parent) have nothing to raise.
    if (!Window || !Window->Parent) return;
    for (TWindow* Sibling : Window->Parent->Children) {
      if (Sibling == Window) break;
      // Topmost windows stay in front of a window that is not topmost.
      if ((Sibling->ExStyle & WS_EX_TOPMOST) && !(Window->ExStyle & WS_EX_TOPMOST)) continue;
      AtTop = false;
      break;
    }
  }
  // SetWindowPos runs after the lock is released.
  if (!AtTop) SetWindowPos(Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A thread of 0 stands for no window. Handles are gathered under the lock and the messages are
// sent without it, so handlers run with the mutex free.
void SendActivateApp(DWORD Thread, BOOL Active, DWORD OtherThread) {
  if (!Thread) return;
  std::vector<HWND> Windows;
  {
    TGuard Lock(Mutex());
    for (TWindow* Window : DesktopLocked()->Children)
      if (Window->ThreadId == Thread) Windows.push_back(Window->Handle);
  }
  for (HWND Window : Windows) SendMessage(Window, WM_ACTIVATEAPP, WPARAM(Active), LPARAM(OtherThread));
}

}  // namespace

namespace UserImpl {

void SetFocusInternal(HWND Handle) {
  HWND Previous;
  {
    TGuard Lock(Mutex());
    TInputState& Input = InputLocked();
    Previous = Input.Focus;
    // Focus is stored before WM_KILLFOCUS goes out, so the losing window's handler already sees
    // the new focus.
    if (Previous == Handle) return;
    Input.Focus = Handle;
  }
  if (Previous && IsWindow(Previous)) SendMessage(Previous, WM_KILLFOCUS, WPARAM(Handle), 0);
  {
    TGuard Lock(Mutex());
    // If the kill-focus handler moved focus elsewhere, the new window gets no WM_SETFOCUS.
    if (InputLocked().Focus != Handle) return;
  }
  if (Handle) SendMessage(Handle, WM_SETFOCUS, WPARAM(Previous), 0);
}

void SetActiveWindowInternal(HWND Handle, bool ByMouse) {
  HWND Previous;
  DWORD PreviousThread = 0, NewThread = 0;
  {
    TGuard Lock(Mutex());
    Previous = InputLocked().Active;
    if (Previous == Handle) return;
    if (Handle) {
      TWindow* Window = FindLocked(Handle);
      if (!Window) return;
      NewThread = Window->ThreadId;
    }
    if (TWindow* Old = FindLocked(Previous)) PreviousThread = Old->ThreadId;
  }
  // Order: raise, deactivate the old window, record the new one, notify both threads, activate the
  // new one, then move focus.
  if (Handle) RaiseWindow(Handle);
  if (Previous && IsWindow(Previous)) {
    SendMessage(Previous, WM_NCACTIVATE, FALSE, LPARAM(Handle));
    SendMessage(Previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, WORD(IsIconic(Previous))), LPARAM(Handle));
  }
  {
    TGuard Lock(Mutex());
    // Handlers of the old window may destroy Handle; Active then keeps its previous value.
    if (Handle && !FindLocked(Handle)) return;
    InputLocked().Active = Handle;
  }
  // With threads 7 and 9, thread 7's top-level windows get WM_ACTIVATEAPP FALSE with lParam 9,
  // then thread 9's get TRUE with lParam 7; within one thread nothing is sent.
  if (PreviousThread != NewThread) {
    SendActivateApp(PreviousThread, FALSE, NewThread);
    SendActivateApp(NewThread, TRUE, PreviousThread);
  }
  if (Handle && IsWindow(Handle)) {
    SendMessage(Handle, WM_NCACTIVATE, TRUE, LPARAM(Previous));
    SendMessage(Handle, WM_ACTIVATE, MAKEWPARAM(ByMouse ? WA_CLICKACTIVE : WA_ACTIVE, WORD(IsIconic(Handle))),
                LPARAM(Previous));
  }
  HWND Focus;
  {
    TGuard Lock(Mutex());
    // Stop if an activation handler made another window active meanwhile.
    if (InputLocked().Active != Handle) return;
    Focus = InputLocked().Focus;
    TWindow* FocusWindow = FindLocked(Focus);
    // Focus already inside the new active window stays where it is; otherwise the window takes
    // focus itself, and a null Handle clears focus.
    if (Handle && FocusWindow && RootLocked(FocusWindow)->Handle == Handle) return;
  }
  SetFocusInternal(Handle);
}

}  // namespace UserImpl

HWND SetFocus(HWND Handle) {
  HWND Previous, Top, Active;
  {
    TGuard Lock(Mutex());
    TInputState& Input = InputLocked();
    Previous = Input.Focus;
    if (!Handle) {
      // SetFocusInternal takes the mutex itself.
      Lock.unlock();
      SetFocusInternal(nullptr);
      return Previous;
    }
    TWindow* Window = FindLocked(Handle);
    if (!Window || !Window->Parent || Window->ThreadId != CurrentThreadId()) return nullptr;
    // The window and each child ancestor, up to the first window that is not a child, must be
    // neither minimized nor disabled: an edit on a disabled panel is refused.
    for (TWindow* W = Window; W && W->Parent; W = W->Parent) {
      if (W->Style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
      if (!IsChildWindow(W)) break;
    }
    if (Handle == Previous) return Previous;
    Top = RootLocked(Window)->Handle;
    Active = Input.Active;
  }
  // The root is activated first; focus is refused if that did not hold or destroyed Handle.
  if (Top != Active) {
    SetActiveWindowInternal(Top, false);
    if (!IsWindow(Handle)) return nullptr;
    if (GetActiveWindow() != Top) return nullptr;
  }
  SetFocusInternal(Handle);
  return Previous;
}

HWND GetFocus() {
  TGuard Lock(Mutex());
  return InputLocked().Focus;
}

HWND SetActiveWindow(HWND Handle) {
  HWND Previous;
  {
    TGuard Lock(Mutex());
    Previous = InputLocked().Active;
    if (Handle) {
      TWindow* Window = FindLocked(Handle);
      if (!Window || !Window->Parent) return nullptr;
      // A child window cannot be the active window.
      if (IsChildWindow(Window)) return Previous;
    }
  }
  SetActiveWindowInternal(Handle, false);
  return Previous;
}

HWND GetActiveWindow() {
  TGuard Lock(Mutex());
  return InputLocked().Active;
}

BOOL SetForegroundWindow(HWND Handle) {
  HWND Root;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || !Window->Parent) return FALSE;
    Root = RootLocked(Window)->Handle;
  }
  RaiseWindow(Root);
  SetActiveWindowInternal(Root, false);
  // TRUE only when the root really became active.
  return GetActiveWindow() == Root ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
  return GetActiveWindow();
}

// ---- capture ---------------------------------------------------------------------------------

HWND SetCapture(HWND Handle) {
  HWND Previous;
  {
    TGuard Lock(Mutex());
    TInputState& Input = InputLocked();
    Previous = Input.Capture;
    // An unknown handle leaves capture as it was.
    if (Handle && !FindLocked(Handle)) return Previous;
    Input.Capture = Handle;
  }
  // Setting the same window again sends nothing.
  if (Previous && Previous != Handle && IsWindow(Previous))
    SendMessage(Previous, WM_CAPTURECHANGED, 0, LPARAM(Handle));
  return Previous;
}

BOOL ReleaseCapture() {
  HWND Previous;
  {
    TGuard Lock(Mutex());
    Previous = InputLocked().Capture;
    InputLocked().Capture = nullptr;
  }
  if (Previous && IsWindow(Previous)) SendMessage(Previous, WM_CAPTURECHANGED, 0, 0);
  // TRUE even when nothing held the capture.
  return TRUE;
}

HWND GetCapture() {
  TGuard Lock(Mutex());
  return InputLocked().Capture;
}
