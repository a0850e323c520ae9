// The scroll bars of a window (WS_VSCROLL, WS_HSCROLL): their values, their place in the
// non-client area, and what pressing them does.
//
// A bar is an arrow at each end and a track between them; the thumb sits in the track at the
// place the position gives, with a length in proportion to the page. A press on an arrow sends
// SB_LINEUP or SB_LINEDOWN at once and again while the button stays down over it (first after
// 200 ms, then every 50 ms); a press on the track beside the thumb does the same with SB_PAGEUP
// or SB_PAGEDOWN until the thumb reaches the pointer; dragging the thumb sends SB_THUMBTRACK with
// each new position and SB_THUMBPOSITION when released. Every press ends with SB_ENDSCROLL. The
// program moves the bar itself in answer (SetScrollPos), as on the platform.

#include "platform/user/scrollbar.h"

#include <algorithm>

#include "platform/gdi/drawedge.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/user/message.h"
#include "platform/user/ncpaint.h"
#include "platform/user/paint.h"
#include "platform/user/queueinput.h"
#include "platform/user/window.h"

using namespace UserImpl;

namespace {

// Each delay is added to Clock().TickCount() to set Track.RepeatDue: StartScrollTrack uses the
// first delay on a press, and ScrollTrackRepeat uses the second on every call.
constexpr uint64_t FirstRepeatDelay = 200;
constexpr uint64_t RepeatDelay = 50;
// The thumb is never drawn shorter than this, however small the page is next to the range. A track
// shorter than 8 pixels therefore gets no thumb at all.
constexpr int MinimumThumb = 8;

// The parts run in order from the top or left end of the bar. PartNone means outside the bar, or
// in a track that has no thumb. TScrollTrack keeps the part as a number, and
// PartStillUnderPointerLocked casts it back.
enum TPart { PartNone, PartLineUp, PartPageUp, PartThumb, PartPageDown, PartLineDown };

// Returns the highest position at which a whole page still fits in the range. For example, Max 99
// with Page 10 gives 90, and Page 0 or 1 gives Max itself.
int MaxPosition(const TScrollBar& Bar) {
  return Bar.Max - std::max(Bar.Page - 1, 0);
}

// A bar scrolls only when it has at least two positions and its arrows are not both disabled. For
// example, range 0..9 with Page 10 gives MaxPosition 0, so the bar cannot scroll.
bool CanScroll(const TScrollBar& Bar) {
  return Bar.Min < MaxPosition(Bar) && (Bar.Disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
}

// Geometry is recomputed from the window and its scroll record on each use, under the lock, and is
// never stored. When Present is false, every other field keeps its default.
struct TBarLayout {
  bool Present = false;
  bool Vertical = true;
  RECT Bar{};     // window coordinates
  int Start = 0;  // along the bar's axis, window coordinates
  int Arrow = 0;
  int Length = 0;
  bool HasThumb = false;
  int ThumbStart = 0;  // from Start
  int ThumbLength = 0;
};

// Places the bar just outside the client rectangle and only along its length, so the corner where
// two bars meet belongs to neither bar. All coordinates are relative to the window rectangle's
// top-left corner.
TBarLayout LayoutLocked(TWindow* Window, int BarKind) {
  TBarLayout Layout;
  bool Vertical = BarKind == SB_VERT;
  if (!(Window->Style & (Vertical ? WS_VSCROLL : WS_HSCROLL))) return Layout;
  RECT Client{Window->Client.left - Window->Window.left, Window->Client.top - Window->Window.top,
              Window->Client.right - Window->Window.left, Window->Client.bottom - Window->Window.top};
  Layout.Present = true;
  Layout.Vertical = Vertical;
  if (Vertical) {
    int Width = GetSystemMetrics(SM_CXVSCROLL);
    if (Window->ExStyle & WS_EX_LEFTSCROLLBAR)
      Layout.Bar = RECT{Client.left - Width, Client.top, Client.left, Client.bottom};
    else
      Layout.Bar = RECT{Client.right, Client.top, Client.right + Width, Client.bottom};
    Layout.Start = Layout.Bar.top;
    Layout.Length = Layout.Bar.bottom - Layout.Bar.top;
    Layout.Arrow = GetSystemMetrics(SM_CYVSCROLL);
  } else {
    int Height = GetSystemMetrics(SM_CYHSCROLL);
    Layout.Bar = RECT{Client.left, Client.bottom, Client.right, Client.bottom + Height};
    Layout.Start = Layout.Bar.left;
    Layout.Length = Layout.Bar.right - Layout.Bar.left;
    Layout.Arrow = GetSystemMetrics(SM_CXHSCROLL);
  }
  // A bar too short for two full arrows splits its length between them and leaves no track. For
  // example, Length 30 with Arrow 17 gives two 15-pixel arrows and a track of 0.
  if (Layout.Length < 2 * Layout.Arrow) Layout.Arrow = Layout.Length / 2;
  const TScrollBar& Bar = ScrollBarLocked(Window, BarKind);
  int Track = Layout.Length - 2 * Layout.Arrow;
  // The thumb length is the track scaled by page over positions, computed in 64 bits. For example,
  // Track 200, Page 10 and range 0..99 give 200*10/100 = 20. With no page, the system thumb size
  // is used.
  int Thumb = Bar.Page > 0 ? int(int64_t(Track) * Bar.Page / (int64_t(Bar.Max) - Bar.Min + 1))
                           : GetSystemMetrics(Vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  Thumb = std::max(Thumb, MinimumThumb);
  // CanScroll makes Span at least 1, so the division below never has a zero divisor.
  if (Track - Thumb >= 0 && CanScroll(Bar)) {
    Layout.HasThumb = true;
    Layout.ThumbLength = Thumb;
    int Span = MaxPosition(Bar) - Bar.Min;
    // The position maps linearly onto the free room, rounded down. For example, Arrow 17, Track
    // 200, Thumb 20 and range 0..90 with Pos 45 give 17 + 180*45/90 = 107.
    Layout.ThumbStart = Layout.Arrow + int(int64_t(Track - Thumb) * (Bar.Pos - Bar.Min) / Span);
  }
  return Layout;
}

// Takes a window-relative point. The arrows are tested before the thumb, and the thumb is only
// looked for when the layout has one.
TPart PartAt(const TBarLayout& Layout, POINT InWindow) {
  const RECT& R = Layout.Bar;
  if (InWindow.x < R.left || InWindow.x >= R.right || InWindow.y < R.top || InWindow.y >= R.bottom)
    return PartNone;
  int Along = (Layout.Vertical ? InWindow.y : InWindow.x) - Layout.Start;
  if (Along < Layout.Arrow) return PartLineUp;
  if (Along >= Layout.Length - Layout.Arrow) return PartLineDown;
  if (!Layout.HasThumb) return PartNone;
  if (Along < Layout.ThumbStart) return PartPageUp;
  if (Along < Layout.ThumbStart + Layout.ThumbLength) return PartThumb;
  return PartPageDown;
}

// The thumb and PartNone map to SB_ENDSCROLL. A thumb press never uses its command, because
// dragging sends its own messages.
WORD CommandOf(TPart Part) {
  switch (Part) {
    case PartLineUp:
      return SB_LINEUP;
    case PartPageUp:
      return SB_PAGEUP;
    case PartPageDown:
      return SB_PAGEDOWN;
    case PartLineDown:
      return SB_LINEDOWN;
    default:
      return SB_ENDSCROLL;
  }
}

// Converts a screen point into the window-relative coordinates that TBarLayout uses.
POINT ToWindowLocked(TWindow* Window, POINT Screen) {
  RECT R = WindowRectScreenLocked(Window);
  return POINT{Screen.x - R.left, Screen.y - R.top};
}

// Only the low 16 bits of Position fit in wParam. Line and page commands pass 0, and lParam is
// always 0.
void SendScroll(HWND Window, int Bar, WORD Command, int Position) {
  SendMessage(Window, Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(Command, WORD(Position)), 0);
}

// Whether the pressed part still wants repeating with the pointer where it is now.
// The window of an active track; a track that is not active, or whose window is gone, is ended
// (nullptr).
TWindow* TrackedWindowLocked(TScrollTrack& Track) {
  TWindow* Window = FindLocked(Track.Window);
  if (!Window || !Track.Active) {
    // Resetting the whole record also drops the handle and clears Dropping. Any later call then
    // finds nothing to track.
    Track = TScrollTrack{};
    return nullptr;
  }
  return Window;
}

// The layout is rebuilt because the previous command may have moved the thumb. Once a page press's
// thumb reaches LastPoint, the part there becomes PartThumb, and repeating stops.
bool PartStillUnderPointerLocked(TWindow* Window, const TScrollTrack& Track) {
  TBarLayout Layout = LayoutLocked(Window, Track.Bar);
  TPart Part = PartAt(Layout, ToWindowLocked(Window, Track.LastPoint));
  return Part == TPart(Track.Part);
}

// RDW_FRAME invalidates the non-client area, where the bars are drawn. RDW_NOCHILDREN keeps child
// windows out of the repaint.
void RedrawBar(HWND Window) {
  RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

}  // namespace

namespace UserImpl {

// Records are set up lazily on first access, and the style at that moment decides the default
// range. A bar present then starts at 0..100; otherwise it starts at 0..0.
TScrollBar& ScrollBarLocked(TWindow* Window, int Bar) {
  TScrollBar& Record = Bar == SB_VERT ? Window->VertScroll : Window->HorzScroll;
  if (!Record.Initialised) {
    Record.Initialised = true;
    Record.Max = (Window->Style & (Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) ? 100 : 0;
  }
  return Record;
}

// Called on a press, and only the window's own thread may start a track. The state is settled
// under the lock, while SetCapture and the first message come after it. Sending runs the window
// procedure, which may call back into functions here that take Mutex().
void StartScrollTrack(HWND Handle, int Bar, POINT Screen) {
  TMessageQueue& Queue = CurrentQueue();
  WORD Command = SB_ENDSCROLL;
  bool SendNow = true;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || Window->ThreadId != Queue.ThreadId) return;
    TBarLayout Layout = LayoutLocked(Window, Bar);
    if (!Layout.Present) return;
    const TScrollBar& Record = ScrollBarLocked(Window, Bar);
    POINT InWindow = ToWindowLocked(Window, Screen);
    TPart Part = PartAt(Layout, InWindow);
    // A press on an unscrollable bar or on a disabled arrow starts nothing: no capture is taken
    // and no message is sent.
    if (Part == PartNone || !CanScroll(Record)) return;
    if (Part == PartLineUp && (Record.Disabled & ESB_DISABLE_LTUP)) return;
    if (Part == PartLineDown && (Record.Disabled & ESB_DISABLE_RTDN)) return;
    TScrollTrack& Track = Queue.Track;
    // A new press replaces whatever track the queue held before, field by field from a fresh
    // record.
    Track = TScrollTrack{};
    Track.Active = true;
    Track.Window = Handle;
    Track.Bar = Bar;
    Track.Part = Part;
    Track.LastPoint = Screen;
    Track.Command = CommandOf(Part);
    // ThumbOffset keeps the distance from the thumb's top or left edge to the press point, so the
    // thumb follows the pointer without jumping. For example, a press 5 pixels into a thumb at 107
    // keeps the thumb start 5 pixels behind the pointer. No message is sent until the pointer
    // moves.
    if (Part == PartThumb) {
      Track.Dragging = true;
      int Along = (Layout.Vertical ? InWindow.y : InWindow.x) - Layout.Start;
      Track.ThumbOffset = Along - Layout.ThumbStart;
      Track.TrackPos = Record.Pos;
      SendNow = false;
    } else {
      Track.Repeating = true;
      Track.RepeatDue = Clock().TickCount() + FirstRepeatDelay;
      Command = Track.Command;
    }
    WakeQueueLocked(Queue);
  }
  // The window holds the mouse while the button is down, wherever the pointer goes.
  SetCapture(Handle);
  // Arrow and page presses act at once with position 0. Repeats then follow from
  // ScrollTrackRepeat.
  if (SendNow) SendScroll(Handle, Bar, Command, 0);
}

// A null handle cancels the current thread's track whatever its window. Otherwise only a track on
// Handle is cancelled. This sends no message and leaves the capture alone.
void CancelScrollTrack(HWND Handle) {
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  if (Queue.Track.Active && (!Handle || Queue.Track.Window == Handle)) Queue.Track = TScrollTrack{};
}

// Gets each mouse event while a track is active. Under the lock it only decides what to send. The
// messages go out afterwards, in the order THUMBTRACK, THUMBPOSITION, ENDSCROLL.
void TrackScrollInput(TMessageQueue& Queue, const TInputEvent& Event) {
  HWND Handle;
  int Bar;
  WORD Send = 0;
  int Position = 0;
  bool End = false, Thumb = false;
  {
    TGuard Lock(Mutex());
    TScrollTrack& Track = Queue.Track;
    TWindow* Window = TrackedWindowLocked(Track);
    if (!Window) return;
    // The left button counts as down only for WM_LBUTTONDOWN, so a move or a release marks it up.
    ApplyKeyToState(Queue.KeyState, VK_LBUTTON, Event.MouseMessage == WM_LBUTTONDOWN);
    Handle = Track.Window;
    Bar = Track.Bar;
    Track.LastPoint = Event.Point;
    if (Track.Dragging) {
      TBarLayout Layout = LayoutLocked(Window, Bar);
      const TScrollBar& Record = ScrollBarLocked(Window, Bar);
      POINT InWindow = ToWindowLocked(Window, Event.Point);
      int Along = (Layout.Vertical ? InWindow.y : InWindow.x) - Layout.Start;
      // Room is how far the thumb can travel inside the track. ThumbAt is the thumb start the
      // pointer asks for, clamped into that room.
      int Room = Layout.Length - 2 * Layout.Arrow - Layout.ThumbLength;
      int ThumbAt = std::clamp(Along - Track.ThumbOffset - Layout.Arrow, 0, std::max(Room, 0));
      // The nearest position: the layout draws a position's thumb at its place rounded down, so
      // a thumb let go where it lies must come back to its own position, not the one before.
      const int64_t Span = MaxPosition(Record) - Record.Min;
      // Rounding to nearest is what makes a drop round-trip. For example, with Room 7 and Span 3,
      // position 1 is drawn at 7*1/3 = 2. Letting go at 2 gives (2*3+3)/7 = 1, where plain
      // division would give 0. With no room, every point maps to Min.
      int NewPos = Room > 0 ? Record.Min + int((int64_t(ThumbAt) * Span + Room / 2) / Room) : Record.Min;
      // A release commits the drop. A move sends SB_THUMBTRACK only when the position actually
      // changes, so pointer jitter within one position sends nothing. Other buttons only update
      // LastPoint.
      if (Event.MouseMessage == WM_LBUTTONUP) {
        Thumb = true;
        Position = Track.TrackPos = NewPos;
        End = true;
      } else if (Event.MouseMessage == WM_MOUSEMOVE && NewPos != Track.TrackPos) {
        Track.TrackPos = NewPos;
        Send = SB_THUMBTRACK;
        Position = NewPos;
      }
      // The bar record keeps the same track position as the queue's track.
      ScrollBarLocked(Window, Bar).TrackPos = Track.TrackPos;
    } else if (Event.MouseMessage == WM_LBUTTONUP) {
      End = true;
    }
    // The track is cleared before anything is sent, so input handled during the sends finds no
    // active track.
    if (End) Track = TScrollTrack{};
  }
  if (Send) SendScroll(Handle, Bar, Send, Position);
  if (Thumb) {
    // The receiver of SB_THUMBPOSITION reads where the thumb was dropped as the track position,
    // as it did while the thumb was dragged: wParam's 16-bit copy cannot hold a large range.
    {
      // The fields are restored with Active left false and Dropping true. GetScrollInfo's
      // SIF_TRACKPOS then still sees the drop position while SB_THUMBPOSITION is being handled.
      TGuard Lock(Mutex());
      Queue.Track.Window = Handle;
      Queue.Track.Bar = Bar;
      Queue.Track.TrackPos = Position;
      Queue.Track.Dropping = true;
    }
    // The reset runs when SendScroll returns or unwinds, but only if Dropping is still set. A new
    // press started during the send begins a fresh record with Dropping false, so that track
    // survives.
    const TScopeExit Dropped([&Queue] {
      TGuard Lock(Mutex());
      if (Queue.Track.Dropping) Queue.Track = TScrollTrack{};
    });
    SendScroll(Handle, Bar, SB_THUMBPOSITION, Position);
  }
  if (End) {
    // The capture is released only if this window still holds it, since the window procedure may
    // have moved it.
    if (GetCapture() == Handle) ReleaseCapture();
    SendScroll(Handle, Bar, SB_ENDSCROLL, 0);
  }
}

// The next repeat is scheduled even when the pointer has left the part. Holding the button and
// coming back over the part therefore resumes the repeating.
void ScrollTrackRepeat(TMessageQueue& Queue) {
  HWND Handle;
  int Bar;
  WORD Command;
  {
    TGuard Lock(Mutex());
    TScrollTrack& Track = Queue.Track;
    TWindow* Window = TrackedWindowLocked(Track);
    if (!Window) return;
    Track.RepeatDue = Clock().TickCount() + RepeatDelay;
    if (!PartStillUnderPointerLocked(Window, Track)) return;
    Handle = Track.Window;
    Bar = Track.Bar;
    Command = Track.Command;
  }
  SendScroll(Handle, Bar, Command, 0);
}

void DrawWindowScrollBars(HWND Handle, HDC DC) {
  // Index 0 is the vertical bar and 1 the horizontal one. Disabled's second index is 0 for the up
  // or left arrow and 1 for the down or right arrow.
  TBarLayout Layouts[2];
  bool Disabled[2][2] = {};
  RECT Corner{};
  bool HasCorner = false;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return;
    int Kinds[2] = {SB_VERT, SB_HORZ};
    for (int I = 0; I < 2; ++I) {
      Layouts[I] = LayoutLocked(Window, Kinds[I]);
      const TScrollBar& Bar = ScrollBarLocked(Window, Kinds[I]);
      // An unscrollable bar draws both arrows as inactive, whatever its own disable flags say.
      bool None = !CanScroll(Bar);
      Disabled[I][0] = None || (Bar.Disabled & ESB_DISABLE_LTUP);
      Disabled[I][1] = None || (Bar.Disabled & ESB_DISABLE_RTDN);
    }
    // The corner square takes its columns from the vertical bar and its rows from the horizontal
    // bar. It is therefore at the bottom left when the vertical bar is on the left.
    if (Layouts[0].Present && Layouts[1].Present) {
      HasCorner = true;
      Corner = RECT{Layouts[0].Bar.left, Layouts[1].Bar.top, Layouts[0].Bar.right, Layouts[1].Bar.bottom};
    }
  }
  for (int I = 0; I < 2; ++I) {
    const TBarLayout& Layout = Layouts[I];
    if (!Layout.Present) continue;
    RECT Bar = Layout.Bar;
    RECT First = Bar, Second = Bar, Track = Bar;
    if (Layout.Vertical) {
      First.bottom = First.top + Layout.Arrow;
      Second.top = Second.bottom - Layout.Arrow;
      Track.top = First.bottom;
      Track.bottom = Second.top;
    } else {
      First.right = First.left + Layout.Arrow;
      Second.left = Second.right - Layout.Arrow;
      Track.left = First.right;
      Track.right = Second.left;
    }
    DrawFrameControl(
        DC, &First, DFC_SCROLL,
        (Layout.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | (Disabled[I][0] ? DFCS_INACTIVE : 0));
    DrawFrameControl(
        DC, &Second, DFC_SCROLL,
        (Layout.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | (Disabled[I][1] ? DFCS_INACTIVE : 0));
    // The whole track is filled first, and the raised thumb is painted over it.
    FillRect(DC, &Track, GetSysColorBrush(COLOR_SCROLLBAR));
    if (Layout.HasThumb) {
      RECT Thumb = Bar;
      if (Layout.Vertical) {
        Thumb.top = Layout.Start + Layout.ThumbStart;
        Thumb.bottom = Thumb.top + Layout.ThumbLength;
      } else {
        Thumb.left = Layout.Start + Layout.ThumbStart;
        Thumb.right = Thumb.left + Layout.ThumbLength;
      }
      FillRect(DC, &Thumb, GetSysColorBrush(COLOR_3DFACE));
      DrawEdge(DC, &Thumb, EDGE_RAISED, BF_RECT);
    }
  }
  if (HasCorner) FillRect(DC, &Corner, GetSysColorBrush(COLOR_3DFACE));
}

// Tests run in a fixed order: outside the window, the client area, the bars, the corner between
// bars, the sizing frame, the caption, and otherwise HTBORDER.
LRESULT DefaultHitTest(HWND Handle, POINT Screen) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return HTNOWHERE;
  RECT WindowRect = WindowRectScreenLocked(Window);
  if (Screen.x < WindowRect.left || Screen.x >= WindowRect.right || Screen.y < WindowRect.top ||
      Screen.y >= WindowRect.bottom)
    return HTNOWHERE;
  POINT P{Screen.x - WindowRect.left, Screen.y - WindowRect.top};
  RECT Client{Window->Client.left - Window->Window.left, Window->Client.top - Window->Window.top,
              Window->Client.right - Window->Window.left, Window->Client.bottom - Window->Window.top};
  if (P.x >= Client.left && P.x < Client.right && P.y >= Client.top && P.y < Client.bottom) return HTCLIENT;
  for (int Bar : {SB_VERT, SB_HORZ}) {
    TBarLayout Layout = LayoutLocked(Window, Bar);
    if (!Layout.Present) continue;
    const RECT& R = Layout.Bar;
    if (P.x >= R.left && P.x < R.right && P.y >= R.top && P.y < R.bottom)
      return Bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  if ((Window->Style & WS_VSCROLL) && (Window->Style & WS_HSCROLL) && P.x >= Client.right &&
      P.y >= Client.bottom && P.x < Client.right + GetSystemMetrics(SM_CXVSCROLL) &&
      P.y < Client.bottom + GetSystemMetrics(SM_CYHSCROLL))
    return (Window->Style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
  int Width = WindowRect.right - WindowRect.left, Height = WindowRect.bottom - WindowRect.top;
  if (Window->Style & WS_THICKFRAME) {
    int Frame = GetSystemMetrics(SM_CXFRAME);
    // Along each edge, a zone of caption height plus frame width next to a corner counts as that
    // corner. For example, Frame 4 and Caption 19 give 23, so (2, 10) is on the left edge near the
    // top and returns HTTOPLEFT.
    int Corner = GetSystemMetrics(SM_CYCAPTION) + Frame;
    bool Left = P.x < Frame, Right = P.x >= Width - Frame;
    bool Top = P.y < Frame, Bottom = P.y >= Height - Frame;
    if (Left || Right || Top || Bottom) {
      bool NearLeft = P.x < Corner, NearRight = P.x >= Width - Corner;
      bool NearTop = P.y < Corner, NearBottom = P.y >= Height - Corner;
      if ((Top && NearLeft) || (Left && NearTop)) return HTTOPLEFT;
      if ((Top && NearRight) || (Right && NearTop)) return HTTOPRIGHT;
      if ((Bottom && NearLeft) || (Left && NearBottom)) return HTBOTTOMLEFT;
      if ((Bottom && NearRight) || (Right && NearBottom)) return HTBOTTOMRIGHT;
      if (Left) return HTLEFT;
      if (Right) return HTRIGHT;
      if (Top) return HTTOP;
      return HTBOTTOM;
    }
  }
  if ((Window->Style & WS_CAPTION) == WS_CAPTION) {
    // The insets are computed without bars, caption and client edge, so Insets.top measures only
    // the border above the caption band.
    RECT Insets = NonClientInsets(Window->Style & ~(WS_VSCROLL | WS_HSCROLL | WS_CAPTION),
                                  Window->ExStyle & ~WS_EX_CLIENTEDGE, false);
    int Caption = GetSystemMetrics((Window->ExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    int Top = std::max<int>(Insets.top, (Window->Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CYFRAME) : 3);
    if (P.y >= Top && P.y < Top + Caption) {
      // With a system menu, a square of caption height inside the right border acts as the close
      // button.
      if ((Window->Style & WS_SYSMENU) && P.x >= Width - Top - Caption) return HTCLOSE;
      return HTCAPTION;
    }
  }
  return HTBORDER;
}

}  // namespace UserImpl

// ---- the API ---------------------------------------------------------------------------------

int SetScrollInfo(HWND Handle, int BarKind, LPCSCROLLINFO Info, BOOL Redraw) {
  // Returns the position after clamping, or 0 for a bad argument. It decides under the lock
  // whether to show, hide or repaint, and acts on that decision after releasing the lock.
  if (!Info || (BarKind != SB_VERT && BarKind != SB_HORZ)) return 0;
  enum { Nothing, Show, Hide, Refresh } Action = Nothing;
  int Result;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return 0;
    TScrollBar& Bar = ScrollBarLocked(Window, BarKind);
    bool Changed = false;
    if (Info->fMask & SIF_PAGE) {
      // Capping nPage at INT_MAX keeps the converted page nonnegative.
      int Page = int(std::min<UINT>(Info->nPage, 0x7FFFFFFF));
      Changed |= Page != Bar.Page;
      Bar.Page = Page;
    }
    if (Info->fMask & SIF_RANGE) {
      int Min = Info->nMin, Max = Info->nMax;
      // An empty or too wide range becomes 0..0.
      if (Min > Max || uint32_t(int64_t(Max) - Min) >= 0x80000000u) Min = Max = 0;
      Changed |= Min != Bar.Min || Max != Bar.Max;
      Bar.Min = Min;
      Bar.Max = Max;
    }
    // The page is clamped to the number of positions even when it was not set. A narrower range
    // can therefore shrink an old page.
    Bar.Page = std::clamp(Bar.Page, 0, Bar.Max - Bar.Min + 1);
    if (Info->fMask & SIF_POS) {
      Changed |= Info->nPos != Bar.Pos;
      Bar.Pos = Info->nPos;
    }
    // Pos is clamped even when only the page or range changed. For example, range 0..99 with Page
    // 10 turns Pos 95 into 90.
    Bar.Pos = std::clamp(Bar.Pos, Bar.Min, std::max(Bar.Min, MaxPosition(Bar)));
    // Visibility changes only for range, page or SIF_DISABLENOSCROLL. An unscrollable bar is then
    // either kept shown but disabled, or hidden when something changed. A scrollable bar is
    // enabled and shown, unless the mask, ignoring SIF_TRACKPOS, is SIF_PAGE alone.
    if (Info->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
      if (Bar.Min >= MaxPosition(Bar)) {
        if (Info->fMask & SIF_DISABLENOSCROLL) {
          Bar.Disabled = ESB_DISABLE_BOTH;
          Action = Refresh;
          if (!(Window->Style & (BarKind == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) Action = Show;
        } else if (Changed) {
          Action = Hide;
        }
      } else if ((Info->fMask & ~SIF_TRACKPOS) != SIF_PAGE) {
        Bar.Disabled = ESB_ENABLE_BOTH;
        Action = Show;
      }
    }
    if (Action == Nothing && Changed) Action = Refresh;
    Result = Bar.Pos;
  }
  if (Action == Show) ShowScrollBar(Handle, BarKind, TRUE);
  if (Action == Hide) ShowScrollBar(Handle, BarKind, FALSE);
  // Redraw FALSE only skips the repaint. Showing or hiding still changes the style and the frame.
  if ((Action == Refresh || Action == Show) && Redraw) RedrawBar(Handle);
  return Result;
}

BOOL GetScrollInfo(HWND Handle, int BarKind, LPSCROLLINFO Info) {
  // At least one SIF_ALL bit is required. Otherwise the call fails and leaves Info untouched.
  if (!Info || (BarKind != SB_VERT && BarKind != SB_HORZ) || !(Info->fMask & SIF_ALL)) return FALSE;
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return FALSE;
  const TScrollBar& Bar = ScrollBarLocked(Window, BarKind);
  if (Info->fMask & SIF_RANGE) {
    Info->nMin = Bar.Min;
    Info->nMax = Bar.Max;
  }
  if (Info->fMask & SIF_PAGE) Info->nPage = UINT(Bar.Page);
  if (Info->fMask & SIF_POS) Info->nPos = Bar.Pos;
  if (Info->fMask & SIF_TRACKPOS) {
    // The track is read from the queue of the window's own thread, so another thread still sees
    // the drag. Outside a drag or drop, the track position equals Pos.
    TMessageQueue* Queue = QueueOfThreadLocked(Window->ThreadId);
    bool Tracking = Queue && ((Queue->Track.Active && Queue->Track.Dragging) || Queue->Track.Dropping) &&
                    Queue->Track.Window == Handle && Queue->Track.Bar == BarKind;
    Info->nTrackPos = Tracking ? Queue->Track.TrackPos : Bar.Pos;
  }
  return TRUE;
}

int SetScrollPos(HWND Window, int Bar, int Position, BOOL Redraw) {
  // The old position is read under its own lock before setting. The new one is clamped by
  // SetScrollInfo, so it may differ from Position.
  int Old = GetScrollPos(Window, Bar);
  SCROLLINFO Info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, Position, 0};
  SetScrollInfo(Window, Bar, &Info, Redraw);
  return Old;
}

int GetScrollPos(HWND Window, int Bar) {
  SCROLLINFO Info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(Window, Bar, &Info) ? Info.nPos : 0;
}

BOOL SetScrollRange(HWND Window, int Bar, int Min, int Max, BOOL Redraw) {
  // Returns TRUE for any existing window, even when SetScrollInfo rejects Bar.
  if (!IsWindow(Window)) return FALSE;
  SCROLLINFO Info{sizeof(SCROLLINFO), SIF_RANGE, Min, Max, 0, 0, 0};
  SetScrollInfo(Window, Bar, &Info, Redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND Window, int Bar, LPINT Min, LPINT Max) {
  SCROLLINFO Info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(Window, Bar, &Info)) return FALSE;
  if (Min) *Min = Info.nMin;
  if (Max) *Max = Info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND Handle, int Bar, BOOL Show) {
  DWORD Bits = Bar == SB_VERT   ? WS_VSCROLL
               : Bar == SB_HORZ ? WS_HSCROLL
               : Bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL
                                : 0;
  if (!Bits) return FALSE;
  bool Changed;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return FALSE;
    // Both records are initialised while the old style still applies. A bar first shown here
    // therefore starts with range 0..0, not 0..100.
    ScrollBarLocked(Window, SB_VERT);
    ScrollBarLocked(Window, SB_HORZ);
    DWORD Old = Window->Style;
    if (Show)
      Window->Style |= Bits;
    else
      Window->Style &= ~Bits;
    Changed = Old != Window->Style;
  }
  // SWP_FRAMECHANGED has the frame, and so the client area, recomputed for the new bars. An
  // unchanged style skips it.
  if (Changed)
    SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL EnableScrollBar(HWND Handle, UINT Bars, UINT Arrows) {
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return FALSE;
    // Arrows replaces the disable flags outright. Any other Bars value changes nothing, yet still
    // redraws and returns TRUE.
    if (Bars == SB_VERT || Bars == SB_BOTH) ScrollBarLocked(Window, SB_VERT).Disabled = Arrows;
    if (Bars == SB_HORZ || Bars == SB_BOTH) ScrollBarLocked(Window, SB_HORZ).Disabled = Arrows;
  }
  RedrawBar(Handle);
  return TRUE;
}

BOOL GetScrollBarRect(HWND Handle, int Bar, LPRECT Rect) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Rect) return FALSE;
  TBarLayout Layout = LayoutLocked(Window, Bar);
  if (!Layout.Present) return FALSE;
  RECT Screen = WindowRectScreenLocked(Window);
  *Rect = Layout.Bar;
  Rect->left += Screen.left;
  Rect->right += Screen.left;
  Rect->top += Screen.top;
  Rect->bottom += Screen.top;
  return TRUE;
}

BOOL GetScrollThumb(HWND Handle, int Bar, int* Start, int* Length) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return FALSE;
  TBarLayout Layout = LayoutLocked(Window, Bar);
  if (!Layout.Present || !Layout.HasThumb) return FALSE;
  // ThumbStart is measured from the bar's top or left end, so it includes the arrow.
  if (Start) *Start = Layout.ThumbStart;
  if (Length) *Length = Layout.ThumbLength;
  return TRUE;
}
