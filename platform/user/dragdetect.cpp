// Drag detection: a loop of its own while the button is held, as the platform's list and tree
// views run it before they decide between a click and a drag.

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/message.h"

BOOL DragDetectButton(HWND Window, POINT Point, int Button) {
  const UINT Up = Button == VK_RBUTTON ? WM_RBUTTONUP : WM_LBUTTONUP;
  const int DX = std::max(1, GetSystemMetrics(SM_CXDRAG)), DY = std::max(1, GetSystemMetrics(SM_CYDRAG));
  SetCapture(Window);
  const TScopeExit Release([Window] {
    if (GetCapture() == Window) ReleaseCapture();
  });
  for (;;) {
    if (GetCapture() != Window) return FALSE;
    MSG Message{};
    if (!PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) {
      if (GetAsyncKeyState(Button) >= 0) return FALSE;
      WaitMessage();
      continue;
    }
    if (Message.message == WM_QUIT) {
      PostQuitMessage(int(Message.wParam));
      return FALSE;
    }
    if (Message.message == Up) return FALSE;
    if (Message.message == WM_MOUSEMOVE) {
      const POINT At{GET_X_LPARAM(Message.lParam), GET_Y_LPARAM(Message.lParam)};
      if (Message.hwnd == Window && (std::abs(At.x - Point.x) >= DX || std::abs(At.y - Point.y) >= DY))
        return TRUE;
      continue;
    }
    if (Message.message == WM_KEYDOWN && Message.wParam == VK_ESCAPE) return FALSE;
    if (Message.message >= WM_MOUSEFIRST && Message.message <= WM_MOUSELAST) continue;
    TranslateMessage(&Message);
    DispatchMessageA(&Message);
  }
}
