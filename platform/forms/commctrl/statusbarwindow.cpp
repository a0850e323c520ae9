// The status-bar window of the common controls ("msctls_statusbar32"); see commctrl.h.

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/forms/commctrl/commctrl.h"
#include "platform/forms/commctrl/listviewwindow.h"
#include "platform/forms/commctrl/treeviewwindow.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

namespace {

// Where parts lie: below a 2-pixel strip at the top, 2 pixels apart.
constexpr int PartTop = 2;
// SB_GETBORDERS reports PartTop as the vertical border and PartGap as the gap between parts, so
// changing either changes both the layout and what callers are told.
constexpr int PartGap = 2;

// One part of the bar, or the single part shown in simple mode; a negative RightEdge (the default
// -1) makes the part reach the right end of the client area.
struct TPart {
  int RightEdge = -1;
  std::string Text;
  ULONG_PTR Data = 0;  // an owner-drawn part's value
  WPARAM Flags = 0;    // SBT_ flags
};

// Parts starts as one part reaching the right end. Simple keeps its own text and flags apart from
// Parts, so turning SB_SIMPLE on and off again shows the multi-part contents unchanged.
struct TStatusState {
  std::vector<TPart> Parts{TPart{}};
  TPart Simple;
  bool SimpleMode = false;
  // Null means the stock DEFAULT_GUI_FONT is used when drawing; the handle comes from WM_SETFONT
  // and is never deleted by this code.
  HFONT Font = nullptr;
};

// States of all status bars, keyed by window handle. StateOf adds entries on demand, and
// WM_NCDESTROY is the only place that erases them.
std::unordered_map<HWND, std::unique_ptr<TStatusState>>& States() {
  static std::unordered_map<HWND, std::unique_ptr<TStatusState>> Table;
  return Table;
}

// Any message, including the first, finds a state here. The reference stays valid across rehashing
// because the state lives behind a unique_ptr.
TStatusState& StateOf(HWND Window) {
  std::unique_ptr<TStatusState>& Slot = States()[Window];
  if (!Slot) Slot = std::make_unique<TStatusState>();
  return *Slot;
}

RECT ClientOf(HWND Window) {
  RECT Client{};
  GetClientRect(Window, &Client);
  return Client;
}

// The rectangle of part Index (its edge included), from the client size and the edges.
RECT PartRect(const TStatusState& State, const RECT& Client, int Index) {
  // In simple mode there is one full-width part, whatever Index is.
  if (State.SimpleMode) return RECT{Client.left, Client.top + PartTop, Client.right, Client.bottom};
  LONG Left = Client.left;
  RECT Result{};
  // Parts 0..Index are walked because each left edge is the previous right edge plus PartGap.
  // Example: edges {100, 250, -1} in a 400-wide client give [0,100], [102,250], [252,400]. Index
  // must be below the part count.
  for (int I = 0; I <= Index; ++I) {
    const int Edge = State.Parts[size_t(I)].RightEdge;
    // The right side never lies left of Left, so an edge smaller than the one before it gives an
    // empty part rather than a reversed one.
    const LONG Right = std::max<LONG>(Left, Edge < 0 ? Client.right : Edge);
    Result = RECT{Left, Client.top + PartTop, Right, Client.bottom};
    // Edges near the largest coordinate must not wrap round to the left.
    Left = Right > std::numeric_limits<LONG>::max() - PartGap ? Right : Right + PartGap;
  }
  return Result;
}

// This is the result of SB_GETTEXT and SB_GETTEXTLENGTH. An owner-drawn part returns its stored
// value. Any other part returns its text length, capped at 0xFFFF, in the low word and its SBT_
// flags in the high word; for example "Ready" with no flags gives MAKELONG(5, 0).
LRESULT TextInfo(const TPart& Part) {
  if (Part.Flags & SBT_OWNERDRAW) return LRESULT(Part.Data);
  return LRESULT(MAKELONG(WORD(std::min<size_t>(Part.Text.size(), 0xFFFF)), WORD(Part.Flags & 0xFF00)));
}

// Text is inset 2 pixels on each side within the border. Tabs split it into up to three pieces,
// each drawn across the whole inner box with its own alignment.
void DrawPartText(HWND Window, HDC DC, const TStatusState& State, const TPart& Part, RECT Inner) {
  if (Part.Text.empty()) return;
  Inner.left += 2;
  Inner.right -= 2;
  if (Inner.right <= Inner.left) return;
  // The saved DC state is restored at the end, so the font, background mode and colour selected
  // here do not leak into later drawing.
  const int Saved = SaveDC(DC);
  HFONT Font = State.Font ? State.Font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (Font) SelectObject(DC, Font);
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
  // Before the first tab: left; after one tab: centred; after a second: at the right.
  static constexpr UINT Placement[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  size_t Start = 0;
  // Example: "a\tb\tc\td" draws "a" on the left, "b" centred and "c\td" on the right, since only
  // the first two tabs split. A trailing tab leaves an empty piece, which is skipped.
  for (int Segment = 0; Segment < 3 && Start <= Part.Text.size(); ++Segment) {
    const size_t Tab = Segment < 2 ? Part.Text.find('\t', Start) : std::string::npos;
    const std::string Piece =
        Part.Text.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start);
    RECT Box = Inner;
    if (!Piece.empty())
      DrawTextA(DC, Piece.c_str(), int(Piece.size()), &Box,
                Placement[Segment] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (Tab == std::string::npos) break;
    Start = Tab + 1;
  }
  RestoreDC(DC, Saved);
  (void)Window;
}

// The edge is sunken by default and raised with SBT_POPOUT; SBT_NOBORDERS wins over both.
// BF_ADJUST shrinks Bounds to the inside of the edge before the text or owner drawing uses it.
void DrawPart(HWND Window, HDC DC, const TStatusState& State, const TPart& Part, int Index, RECT Bounds) {
  UINT Edge = BDR_SUNKENOUTER;
  if (Part.Flags & SBT_POPOUT) Edge = BDR_RAISEDOUTER;
  if (Part.Flags & SBT_NOBORDERS) Edge = 0;
  if (Edge) DrawEdge(DC, &Bounds, Edge, BF_RECT | BF_ADJUST);
  if (!(Part.Flags & SBT_OWNERDRAW)) {
    DrawPartText(Window, DC, State, Part, Bounds);
    return;
  }
  // The parent draws owner-drawn parts through WM_DRAWITEM, receiving the part index (SB_SIMPLEID
  // in simple mode) and the value stored by SB_SETTEXTA. With no parent, nothing is drawn.
  DRAWITEMSTRUCT Item{};
  Item.CtlType = ODT_STATIC;
  Item.CtlID = UINT(GetWindowLongPtrA(Window, GWLP_ID));
  Item.itemID = UINT(Index);
  Item.itemAction = ODA_DRAWENTIRE;
  Item.hwndItem = Window;
  Item.hDC = DC;
  Item.rcItem = Bounds;
  Item.itemData = Part.Data;
  if (HWND Parent = GetParent(Window)) SendMessageA(Parent, WM_DRAWITEM, WPARAM(Item.CtlID), LPARAM(&Item));
}

void Paint(HWND Window, HDC DC) {
  const RECT Client = ClientOf(Window);
  // The parent may redraw the bar (or free it) while it draws a part: read the state afresh for
  // every part.
  auto Current = [Window]() -> TStatusState* {
    auto Found = States().find(Window);
    return Found == States().end() ? nullptr : Found->second.get();
  };
  TStatusState* State = Current();
  if (!State) return;
  if (State->SimpleMode) {
    // The part is copied because the parent's drawing may change or erase the state it came from.
    const TPart Part = State->Simple;
    DrawPart(Window, DC, *State, Part, int(SB_SIMPLEID), PartRect(*State, Client, 0));
  } else {
    // The state is fetched again before each part, and the count is checked again. Painting stops
    // if the state was erased, and it adapts if SB_SETPARTS changed the parts meanwhile.
    for (size_t Index = 0; (State = Current()) && Index < State->Parts.size(); ++Index) {
      const TPart Part = State->Parts[Index];
      DrawPart(Window, DC, *State, Part, int(Index), PartRect(*State, Client, int(Index)));
    }
  }
  // The parent's drawing may have destroyed the window; the grip is drawn only if the window still
  // exists.
  if (!IsWindow(Window)) return;
  if (GetWindowLongA(Window, GWL_STYLE) & SBARS_SIZEGRIP) {
    // The grip is a square as wide as a vertical scroll bar, but no taller than the bar. Example:
    // a 17-pixel metric in a 12-pixel-high bar gives a 12x12 grip.
    const LONG Side = std::min<LONG>(GetSystemMetrics(SM_CXVSCROLL), Client.bottom - Client.top);
    RECT Grip{Client.right - Side, Client.bottom - Side, Client.right, Client.bottom};
    if (Side > 0) DrawFrameControl(DC, &Grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// Erases and repaints just the part's rectangle.
void InvalidatePart(HWND Window, const TStatusState& State, int Index) {
  const RECT Bounds = PartRect(State, ClientOf(Window), Index);
  InvalidateRect(Window, &Bounds, TRUE);
}

// For the text messages, the low byte of WParam is the part index and the high byte carries the
// SBT_ flags.
LRESULT StatusMessage(HWND Window, TStatusState& State, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case SB_SETTEXTA: {
      const int Index = int(WParam & 0xFF);
      const WPARAM Flags = WParam & 0xFF00;
      // SB_SIMPLEID addresses the simple part, which can be set and read whether or not simple
      // mode is on.
      const bool IsSimple = WPARAM(Index) == SB_SIMPLEID;
      if (!IsSimple && Index >= int(State.Parts.size())) return FALSE;
      TPart& Part = IsSimple ? State.Simple : State.Parts[size_t(Index)];
      // The new value is built apart from the old one so the two can be compared, and an unchanged
      // part causes no repaint.
      TPart Next = Part;
      Next.Flags = Flags;
      if (Flags & SBT_OWNERDRAW) {
        // For an owner-drawn part, LParam is kept as the stored value. For a text part, the string
        // is copied, and a null pointer gives empty text.
        Next.Data = ULONG_PTR(LParam);
        Next.Text.clear();
      } else {
        Next.Data = 0;
        Next.Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
      }
      const bool Changed = Next.Flags != Part.Flags || Next.Data != Part.Data || Next.Text != Part.Text;
      Part = std::move(Next);
      // The part is repainted only if it is on screen: the simple part only in simple mode, and a
      // normal part only outside it.
      if (Changed && IsSimple == State.SimpleMode) InvalidatePart(Window, State, IsSimple ? 0 : Index);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      const int Index = int(WParam & 0xFF);
      const bool IsSimple = WPARAM(Index) == SB_SIMPLEID;
      if (!IsSimple && Index >= int(State.Parts.size())) return 0;
      const TPart& Part = IsSimple ? State.Simple : State.Parts[size_t(Index)];
      // The text is copied with its terminator, so the buffer needs the returned length plus one.
      // Owner-drawn parts copy nothing and return their stored value.
      if (Message == SB_GETTEXTA && LParam && !(Part.Flags & SBT_OWNERDRAW)) {
        char* Buffer = reinterpret_cast<char*>(LParam);
        std::copy(Part.Text.begin(), Part.Text.end(), Buffer);
        Buffer[Part.Text.size()] = 0;
      }
      return TextInfo(Part);
    }
    case SB_SETPARTS: {
      // WParam is the part count (1 to SB_MAXPARTS), and LParam points at that many right edges.
      // Resizing keeps the text and flags of parts that already existed.
      const int Count = int(WParam);
      if (Count < 1 || Count > SB_MAXPARTS || !LParam) return FALSE;
      const int* Edges = reinterpret_cast<const int*>(LParam);
      State.Parts.resize(size_t(Count));
      for (int I = 0; I < Count; ++I) State.Parts[size_t(I)].RightEdge = Edges[I];
      InvalidateRect(Window, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      int* Edges = reinterpret_cast<int*>(LParam);
      // At most WParam edges are copied. The full part count is returned even for a small or null
      // buffer, so a caller can ask for the count first.
      const size_t Room = std::min(size_t(WParam), State.Parts.size());
      for (size_t I = 0; Edges && I < Room; ++I) Edges[I] = State.Parts[I].RightEdge;
      return LRESULT(State.Parts.size());
    }
    case SB_GETBORDERS: {
      int* Borders = reinterpret_cast<int*>(LParam);
      if (!Borders) return FALSE;
      // The values are the horizontal border, the vertical border (the top strip) and the gap
      // between parts, matching PartRect's layout.
      Borders[0] = 0;
      Borders[1] = PartTop;
      Borders[2] = PartGap;
      return TRUE;
    }
    case SB_SIMPLE:
      // The bar is repainted only when the mode actually changes.
      if (State.SimpleMode != (WParam != 0)) {
        State.SimpleMode = WParam != 0;
        InvalidateRect(Window, nullptr, TRUE);
      }
      return 0;
    case SB_ISSIMPLE:
      return State.SimpleMode;
    case SB_GETRECT: {
      RECT* Rect = reinterpret_cast<RECT*>(LParam);
      const int Index = int(WParam);
      // In simple mode any non-negative index gives the single full-width rectangle.
      if (!Rect || Index < 0 || (!State.SimpleMode && Index >= int(State.Parts.size()))) return FALSE;
      *Rect = PartRect(State, ClientOf(Window), State.SimpleMode ? 0 : Index);
      return TRUE;
    }
    default:
      return 0;
  }
}

}  // namespace

// WM_NCDESTROY frees the window's state before default processing. Every other message gets or
// creates the state first. The range check sends SB_SETTEXTA through SB_ISSIMPLE to StatusMessage,
// so the SB_ messages it handles must lie in that range.
LRESULT StatusBarWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCDESTROY) {
    States().erase(Window);
    return DefWindowProcA(Window, Message, WParam, LParam);
  }
  TStatusState& State = StateOf(Window);
  if (Message >= SB_SETTEXTA && Message <= SB_ISSIMPLE)
    return StatusMessage(Window, State, Message, WParam, LParam);
  switch (Message) {
    case WM_SETFONT:
      // The handle is only stored. A nonzero LParam asks for an immediate repaint.
      State.Font = reinterpret_cast<HFONT>(WParam);
      if (LParam) InvalidateRect(Window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(State.Font);
    case WM_SIZE:
      // The last part reaches the right end and the grip sits in the corner: both move.
      InvalidateRect(Window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // A nonzero WParam is a DC supplied by the caller, so BeginPaint and EndPaint are skipped.
      if (WParam) {
        Paint(Window, reinterpret_cast<HDC>(WParam));
        return 0;
      }
      PAINTSTRUCT Info{};
      HDC DC = BeginPaint(Window, &Info);
      if (DC) Paint(Window, DC);
      EndPaint(Window, &Info);
      return 0;
    }
    default:
      return DefWindowProcA(Window, Message, WParam, LParam);
  }
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* Init) {
  // A wrong dwSize fails with nothing registered. The list view and tree view classes are
  // registered by their own initialisers.
  if (!Init || Init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  if (Init->dwICC & ICC_BAR_CLASSES) {
    static std::once_flag Registered;
    // call_once registers the status bar class at most once per process, even under concurrent
    // calls; a failed RegisterClassA is not retried.
    std::call_once(Registered, [] {
      WNDCLASSA Class{};
      Class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
      Class.lpfnWndProc = StatusBarWindowProc;
      Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      // A system colour index plus one names that colour's brush, so the background is erased in
      // the 3D face colour.
      Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
      Class.lpszClassName = STATUSCLASSNAME;
      RegisterClassA(&Class);
    });
  }
  if (Init->dwICC & ICC_LISTVIEW_CLASSES) InitListViewClass();
  if (Init->dwICC & ICC_TREEVIEW_CLASSES) InitTreeViewClass();
  return TRUE;
}

void InitCommonControls() {
  // Requests every class that InitCommonControlsEx knows.
  const INITCOMMONCONTROLSEX All{sizeof(INITCOMMONCONTROLSEX),
                                 ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&All);
}
