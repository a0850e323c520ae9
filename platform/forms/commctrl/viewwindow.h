#pragma once
// What the list-view and the tree-view windows share: the notification of their parent, the text
// a parent answers a callback item's question with, and the window messages both answer the same
// way. For those messages each view gives its own steps (Paint, UpdateScrollBars, KeyDown, ...),
// found by overloading on the view's state. Nothing outside listview*.cpp and treeview*.cpp
// includes this.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/commctrl/commonnotify.h"
#include "platform/user/user.h"

// Sends the parent WM_NOTIFY with Header filled in for Window and Code; 0 without a parent.
LRESULT NotifyParent(HWND Window, NMHDR& Header, UINT Code);

// The text of a get-display-info answer: Given is where the parent's pointer ended up, Buffer the
// space the question offered. A parent may fill the buffer or point at text of its own.
std::string DisplayInfoText(const char* Given, const std::vector<char>& Buffer);

// WM_PAINT, or WM_PRINTCLIENT with the DC to draw into in PrintDC: Paint gets the DC and the part
// of the client area to draw (for a print, the client area within the DC's clip box).
void PaintClient(HWND Window, WPARAM PrintDC, const std::function<void(HDC, const RECT&)>& Paint);

// The messages both views answer alike. The answer when Message is one of them; nothing when the
// view goes on with it itself (WM_SIZE, after the shared steps, goes on to the default procedure).
template <class TState>
std::optional<LRESULT> CommonViewMessage(TState& State, UINT Message, WPARAM WParam, LPARAM LParam) {
  const POINT Point{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
  switch (Message) {
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(State.Font);
    case WM_SETREDRAW:
      State.Redraw = WParam != 0;
      if (State.Redraw) {
        UpdateScrollBars(State);
        InvalidateAll(State);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills every pixel of its area, background first
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintClient(State.Window, WParam, [&State](HDC DC, const RECT& Update) { Paint(State, DC, Update); });
      return 0;
    case WM_SIZE:
      if (!State.UpdatingScrollBars) {
        UpdateScrollBars(State);
        InvalidateAll(State);
      }
      return std::nullopt;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
      InvalidateAll(State);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseDown(State, Message, WParam, Point);
      return 0;
    case WM_RBUTTONDOWN:
      RightMouseDown(State, Point);
      return 0;
    case WM_KEYDOWN:
      KeyDown(State, WParam);
      return 0;
    case WM_CHAR:
      Char(State, WParam);
      return 0;
    case WM_TIMER:
      Timer(State, UINT_PTR(WParam));
      return 0;
    case WM_VSCROLL:
      Scroll(State, SB_VERT, LOWORD(WParam), int(short(HIWORD(WParam))));
      return 0;
    case WM_HSCROLL:
      Scroll(State, SB_HORZ, LOWORD(WParam), int(short(HIWORD(WParam))));
      return 0;
    default:
      return std::nullopt;
  }
}
