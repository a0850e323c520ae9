// X events about our windows, turned into input for the model: keys and the mouse through the
// Inject* entry points, a manager's moves, iconifies, closes and focus changes as what the
// user's action would do in the model.

#include <algorithm>
#include <vector>

#include "platform/backends/x11/x11windows.h"
#include "platform/user/user.h"

namespace X11Impl {

namespace {

bool SameRect(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

// Where the mouse goes when it leaves our windows for another program's: no window of ours lies
// there (minimised windows sit near -32000), so the controls hear that the mouse left them.
constexpr POINT Elsewhere{-32700, -32700};

}  // namespace

bool TX11WindowDriver::HandleEvent(XEvent& Event) {
  TX11Window* Window = FindById(Event.xany.window);
  if (!Window) return false;
  switch (Event.type) {
    case KeyPress:
    case KeyRelease:
      FConnection.NoteTime(Event.xkey.time);
      FKeyboard.HandleKey(Event.xkey);
      break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      OnPointer(*Window, Event);
      break;
    case Expose:
      Window->Exposed.Union(RECT{Event.xexpose.x, Event.xexpose.y, Event.xexpose.x + Event.xexpose.width,
                                 Event.xexpose.y + Event.xexpose.height});
      break;
    case ConfigureNotify:
      OnConfigure(*Window, Event.xconfigure);
      break;
    case MapNotify:
      OnMap(*Window, Event.xmap.serial);
      break;
    case UnmapNotify:
      OnUnmap(*Window);
      break;
    case ReparentNotify:
      Window->Reparented = Event.xreparent.parent != FConnection.Root();
      break;
    case FocusIn:
    case FocusOut:
      OnFocus(*Window, Event.xfocus);
      break;
    case ClientMessage:
      OnClientMessage(*Window, Event.xclient);
      break;
    case PropertyNotify:
      FConnection.NoteTime(Event.xproperty.time);
      if (Event.xproperty.atom == FConnection.Atoms().NetWmState) {
        // The manager letting go of the window's last showing after it was mapped again.
        if (Window->AwaitingManager && Event.xproperty.state == PropertyDelete) Window->StateDropped = true;
        FollowManagerMaximized(*Window);
      }
      break;
    default:
      break;
  }
  return true;
}

POINT TX11WindowDriver::ScreenPoint(TX11Window& Window, int X, int Y) {
  // The model's position of the window, not the server's: a click lands where the model shows
  // the control even while the two disagree for an instant.
  RECT Rect{};
  GetWindowRect(Window.Handle, &Rect);
  return POINT{Rect.left + Window.Frame.left + X, Rect.top + Window.Frame.top + Y};
}

void TX11WindowDriver::OnPointer(TX11Window& Window, XEvent& Event) {
  switch (Event.type) {
    case MotionNotify: {
      FConnection.NoteTime(Event.xmotion.time);
      POINT Point = ScreenPoint(Window, Event.xmotion.x, Event.xmotion.y);
      InjectMouseMove(Point.x, Point.y);
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& Button = Event.xbutton;
      FConnection.NoteTime(Button.time);
      POINT Point = ScreenPoint(Window, Button.x, Button.y);
      bool Down = Event.type == ButtonPress;
      switch (Button.button) {
        case Button1:
          InjectMouseButton(VK_LBUTTON, Down, Point.x, Point.y);
          break;
        case Button2:
          InjectMouseButton(VK_MBUTTON, Down, Point.x, Point.y);
          break;
        case Button3:
          InjectMouseButton(VK_RBUTTON, Down, Point.x, Point.y);
          break;
        // The wheel: each notch is a press (and release) of button 4 (away) or 5 (toward).
        case Button4:
          if (Down) InjectMouseWheel(WHEEL_DELTA, Point.x, Point.y);
          break;
        case Button5:
          if (Down) InjectMouseWheel(-WHEEL_DELTA, Point.x, Point.y);
          break;
        default:
          break;
      }
      break;
    }
    case EnterNotify: {
      FConnection.NoteTime(Event.xcrossing.time);
      POINT Point = ScreenPoint(Window, Event.xcrossing.x, Event.xcrossing.y);
      InjectMouseMove(Point.x, Point.y);
      break;
    }
    case LeaveNotify: {
      const XCrossingEvent& Crossing = Event.xcrossing;
      FConnection.NoteTime(Crossing.time);
      if (Crossing.mode != NotifyNormal || Crossing.detail == NotifyInferior) break;
      // While a button is held the pressed window keeps getting the mouse's real position.
      if (Crossing.state & (Button1Mask | Button2Mask | Button3Mask)) break;
      InjectMouseMove(Elsewhere.x, Elsewhere.y);
      break;
    }
    default:
      break;
  }
}

void TX11WindowDriver::OnConfigure(TX11Window& Window, const XConfigureEvent& Event) {
  int X = Event.x, Y = Event.y;
  if (!Event.send_event && Window.Reparented) {
    // Under a manager's frame a real event counts from the frame; ask where that is on screen.
    ::Window Child = 0;
    XTranslateCoordinates(FConnection.Get(), Window.Id, FConnection.Root(), 0, 0, &X, &Y, &Child);
  }
  RECT Reported{X, Y, X + Event.width, Y + Event.height};
  for (auto It = Window.PendingConfigures.begin(); It != Window.PendingConfigures.end(); ++It) {
    if (SameRect(*It, Reported)) {
      // Our own request coming back.
      Window.PendingConfigures.erase(Window.PendingConfigures.begin(), It + 1);
      return;
    }
  }
  // A manager that maximises a window may move it before it says so in the window's state: the
  // model learns of the state first, so that the size it keeps for the restore is the old one.
  // A restore waits for its own notice: this move may be the maximised size of a moment ago, and
  // restoring for it would give the restored window that size. The model's handlers may end the
  // window meanwhile: it is looked up again.
  const HWND Handle = Window.Handle;
  FollowManagerMaximized(Window, true);
  TX11Window* Still = Find(Handle);
  if (!Still || SameRect(Reported, Still->Geometry)) return;
  Still->PendingConfigures.clear();
  Still->Geometry = Reported;
  // While the model takes the manager's maximised state, it is placed afterwards, once: a place
  // given in the middle would be laid out before the state's own and lost under it.
  if (FFollowingManager) {
    Still->PlaceAfterState = true;
    return;
  }
  PlaceModelWhereReported(*Still);
}

void TX11WindowDriver::PlaceModelWhereReported(TX11Window& Window) {
  // Only we move override-redirect windows.
  if (Window.Kind == TX11Kind::PopUp) return;
  const HWND Handle = Window.Handle;
  // The model's handlers may process messages while they lay out a size (the program composes
  // its picture), and a size the manager reports meanwhile is placed then, inside theirs: their
  // layout, for the size before, would end last (a window coming back maximised showed its
  // contents at its normal size). Once they are done, the window is laid out again for the size
  // it has.
  if (Window.Placing) {
    Window.PlaceAgain = true;
    PlaceModelAt(Handle, Window.Geometry, Window.Frame);
    return;
  }
  Window.Placing = true;
  Window.PlaceAgain = false;
  PlaceModelAt(Handle, Window.Geometry, Window.Frame);
  // The model's handlers may end the window meanwhile: it is looked up again.
  TX11Window* Still = Find(Handle);
  if (!Still) return;
  Still->Placing = false;
  if (!Still->PlaceAgain) return;
  Still->PlaceAgain = false;
  if (!IsWindowVisible(Handle) || IsIconic(Handle)) return;
  RECT Client{};
  GetClientRect(Handle, &Client);
  SendMessage(Handle, WM_SIZE, IsZoomed(Handle) ? SIZE_MAXIMIZED : SIZE_RESTORED,
              MAKELPARAM(Client.right, Client.bottom));
}

bool TX11WindowDriver::PlaceModelAt(HWND Handle, const RECT& Reported, const RECT& Frame) {
  if (!IsWindowVisible(Handle) || IsIconic(Handle)) return false;
  RECT Current{};
  GetWindowRect(Handle, &Current);
  RECT Target{Reported.left - Frame.left, Reported.top - Frame.top, Reported.right + Frame.right,
              Reported.bottom + Frame.bottom};
  UINT Flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (Target.left == Current.left && Target.top == Current.top) Flags |= SWP_NOMOVE;
  if (Target.right - Target.left == Current.right - Current.left &&
      Target.bottom - Target.top == Current.bottom - Current.top)
    Flags |= SWP_NOSIZE;
  if ((Flags & SWP_NOMOVE) && (Flags & SWP_NOSIZE)) return false;
  // As if the user moved or sized the window: the model's handlers see it and may refuse, in
  // which case WindowChanged puts the X window back.
  SetWindowPos(Handle, nullptr, Target.left, Target.top, Target.right - Target.left,
               Target.bottom - Target.top, Flags);
  return true;
}

bool TX11WindowDriver::WmSaysIconic(TX11Window& Window) {
  const TAtoms& Atoms = FConnection.Atoms();
  std::vector<unsigned long> State =
      ReadLongProperty(FConnection.Get(), Window.Id, Atoms.WmState, Atoms.WmState);
  return !State.empty() && State[0] == IconicState;
}

bool TX11WindowDriver::WmSaysMaximized(TX11Window& Window) {
  const TAtoms& Atoms = FConnection.Atoms();
  bool Vertical = false, Horizontal = false;
  for (unsigned long State : ReadLongProperty(FConnection.Get(), Window.Id, Atoms.NetWmState, XA_ATOM)) {
    Vertical = Vertical || State == Atoms.NetWmStateMaximizedVert;
    Horizontal = Horizontal || State == Atoms.NetWmStateMaximizedHorz;
  }
  return Vertical && Horizontal;
}

void TX11WindowDriver::FollowManagerMaximized(TX11Window& Window, bool MaximizeOnly) {
  // A withdrawn window's state is the manager's to drop; a minimised one keeps its own. Nor is
  // the list of a window the manager has not taken yet the user's word: it may be the manager
  // dropping the list of the showing before (OnMap puts it right).
  if (Window.Kind == TX11Kind::PopUp || !Window.MapRequested || Window.Iconic || Window.AwaitingManager)
    return;
  const bool Maximized = WmSaysMaximized(Window);
  // Asked again once the manager took the window, its lists are followed from the first that
  // agrees: one written while it takes the window may still lack the state it is about to apply.
  if (Window.MaximizedAskedAgain) {
    if (Maximized == Window.Maximized) Window.MaximizedAskedAgain = false;
    return;
  }
  if (Maximized == Window.Maximized || (MaximizeOnly && !Maximized)) return;
  Window.Maximized = Maximized;
  HWND Handle = Window.Handle;
  if (!IsWindowVisible(Handle) || IsIconic(Handle) || (IsZoomed(Handle) != FALSE) == Maximized) return;
  // What the caption's own buttons do; at once, so that a move reported with it lands after.
  const bool Outer = !FFollowingManager;
  FFollowingManager = true;
  SendMessage(Handle, WM_SYSCOMMAND, Maximized ? SC_MAXIMIZE : SC_RESTORE, 0);
  if (!Outer) return;
  FFollowingManager = false;
  // The manager's place, reported while the model changed state, is taken last.
  TX11Window* Still = Find(Handle);
  if (!Still || !Still->PlaceAfterState) return;
  Still->PlaceAfterState = false;
  PlaceModelWhereReported(*Still);
}

void TX11WindowDriver::OnMap(TX11Window& Window, unsigned long Serial) {
  Window.Viewable = true;
  Window.Exposed = TRegion(0, 0, Window.Width(), Window.Height());
  if (Window.AwaitingManager && Serial >= Window.MapSerial) {
    // The manager has taken the window: if it lost the keep-above or maximised state meanwhile
    // (or never heard a change asked before it took the window), it is asked again.
    Window.AwaitingManager = false;
    const TAtoms& Atoms = FConnection.Atoms();
    const std::vector<unsigned long> States =
        ReadLongProperty(FConnection.Get(), Window.Id, Atoms.NetWmState, XA_ATOM);
    const auto Has = [&](Atom State) {
      return std::find(States.begin(), States.end(), State) != States.end();
    };
    if (Has(Atoms.NetWmStateAbove) != Window.Topmost)
      ChangeManagerState(Window, Window.Topmost, Atoms.NetWmStateAbove);
    // Only when the manager dropped the list we gave: while it takes the window, it may write
    // one that lacks the maximised state it is about to apply, and a second ask then would
    // have it keep the maximised size as the one to restore to.
    Window.MaximizedAskedAgain =
        Window.StateDropped &&
        (Has(Atoms.NetWmStateMaximizedVert) && Has(Atoms.NetWmStateMaximizedHorz)) != Window.Maximized;
    Window.StateDropped = false;
    if (Window.MaximizedAskedAgain) SetMaximized(Window, Window.Maximized);
  }
  HWND Handle = Window.Handle;
  if (Window.Iconic && Window.Kind != TX11Kind::PopUp) {
    if (IsIconic(Handle)) {
      // The manager restored a window the model has minimised (a click on the task bar).
      Window.Iconic = false;
      PostMessage(Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else {
      // Restored by the manager before the model took the minimise it did (still posted): the
      // restore follows it. The window stays iconic here meanwhile, so that the model's minimise
      // does not ask the manager for one again; the restore maps it then.
      PostMessage(Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
  }
}

void TX11WindowDriver::OnUnmap(TX11Window& Window) {
  Window.Viewable = false;
  if (Window.Kind == TX11Kind::PopUp || !Window.MapRequested) return;
  if (Window.IconifyAsked) {
    // The manager carrying out the minimise we asked for. Restored since, the window is mapped
    // again: the map asked for meanwhile came while the window was still mapped, and was lost.
    Window.IconifyAsked = false;
    const bool MapAgain = Window.MapAfterIconify;
    Window.MapAfterIconify = false;
    if (MapAgain && WmSaysIconic(Window)) XMapRaised(FConnection.Get(), Window.Id);
    return;
  }
  if (Window.Iconic) return;
  // Not our doing: the manager minimised the window.
  if (WmSaysIconic(Window)) {
    Window.Iconic = true;
    PostMessage(Window.Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

void TX11WindowDriver::OnFocus(TX11Window& Window, const XFocusChangeEvent& Event) {
  if (Event.mode != NotifyNormal && Event.mode != NotifyWhileGrabbed) return;
  if (Event.detail == NotifyInferior || Event.detail == NotifyPointer || Event.detail == NotifyPointerRoot ||
      Event.detail == NotifyDetailNone)
    return;
  if (Event.type == FocusOut) {
    if (FFocus == Window.Id) {
      FFocus = 0;
      FFocusLost = true;
      FKeyboard.SetFocusWindow(0);
    }
    return;
  }
  FFocus = Window.Id;
  FFocusLost = false;
  FKeyboard.SetFocusWindow(Window.Id);
  HWND Handle = Window.Handle;
  if (Window.Kind == TX11Kind::PopUp || GetActiveWindow() == Handle) return;
  if (!IsWindowEnabled(Handle) || !IsWindowVisible(Handle)) return;
  FSyncedActive = Handle;
  SetActiveWindow(Handle);
}

void TX11WindowDriver::AfterEvents() {
  if (!FFocusLost || FFocus) return;
  FFocusLost = false;
  // The focus went to another program: the model's active window loses the activation.
  if (GetActiveWindow()) {
    FSyncedActive = nullptr;
    SetActiveWindow(nullptr);
  }
}

void TX11WindowDriver::OnClientMessage(TX11Window& Window, const XClientMessageEvent& Event) {
  const TAtoms& Atoms = FConnection.Atoms();
  if (Event.message_type != Atoms.WmProtocols || Event.format != 32) return;
  if (Atom(Event.data.l[0]) != Atoms.WmDeleteWindow) return;
  FConnection.NoteTime(Time(Event.data.l[1]));
  // The close button of the manager's frame: what the caption's own close button does. A
  // disabled window (a modal dialog is up) cannot be closed that way.
  if (!IsWindowEnabled(Window.Handle)) return;
  PostMessage(Window.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace X11Impl
