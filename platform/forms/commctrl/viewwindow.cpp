/*
 * Helpers the list and tree views share: notifying their parent, reading the text a parent
 * answered a callback question with, and running a view's paint for WM_PAINT or WM_PRINTCLIENT.
 */
#include "platform/forms/commctrl/viewwindow.h"

#include <cstring>

#include "platform/gdi/gdi.h"

LRESULT NotifyParent(HWND Window, NMHDR& Header, UINT Code) {
  HWND Parent = GetParent(Window);
  if (!Parent) return 0;
  Header.hwndFrom = Window;
  Header.idFrom = UINT_PTR(GetWindowLongPtrA(Window, GWL_ID));
  Header.code = Code;
  return SendMessageA(Parent, WM_NOTIFY, Header.idFrom, reinterpret_cast<LPARAM>(&Header));
}

std::string DisplayInfoText(const char* Given, const std::vector<char>& Buffer) {
  if (!Given || Given == LPSTR_TEXTCALLBACKA) return std::string();
  if (Given != Buffer.data()) return std::string(Given);
  // The parent filled the offered buffer: the text ends at its first NUL, or at the buffer's end
  // when none is there.
  return std::string(Buffer.data(), strnlen(Buffer.data(), Buffer.size()));
}

void PaintClient(HWND Window, WPARAM PrintDC, const std::function<void(HDC, const RECT&)>& Paint) {
  if (PrintDC) {
    HDC DC = reinterpret_cast<HDC>(PrintDC);
    RECT Update{};
    GetClientRect(Window, &Update);
    RECT Clip{};
    // With an empty clip box the whole client area is drawn.
    if (GetClipBox(DC, &Clip) != NULLREGION) IntersectRect(&Update, &Update, &Clip);
    Paint(DC, Update);
    return;
  }
  PAINTSTRUCT Info{};
  HDC DC = BeginPaint(Window, &Info);
  if (DC) Paint(DC, Info.rcPaint);
  EndPaint(Window, &Info);
}
