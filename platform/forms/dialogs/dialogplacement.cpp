/*
 * Positions a dialog over its owner's window, or over the owner's monitor work area when the owner
 * is hidden, minimised or absent. The result is clamped so the dialog stays inside that work area.
 */
#include "platform/forms/dialogs/dialogplacement.h"

#include <algorithm>

#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

void PlaceDialogOverOwner(TForm* Form, HWND Owner, int RoomWidth, int TopFromOwner) {
  // The owner's monitor: a dialog opens where the window it belongs to is.
  const RECT Work = MonitorWorkAreaFromWindow(Owner);
  RECT Around = Work;
  if (Owner && IsWindowVisible(Owner) && !IsIconic(Owner)) GetWindowRect(Owner, &Around);
  const int Height = Form->Height();
  int Left = (Around.left + Around.right - RoomWidth) / 2;
  int Top = TopFromOwner >= 0 ? Around.top + TopFromOwner : (Around.top + Around.bottom - Height) / 2;
  // Clamped with RoomWidth rather than the current width, so the dialog still fits once it grows.
  Left = std::max<int>(Work.left, std::min<int>(Left, Work.right - RoomWidth));
  Top = std::max<int>(Work.top, std::min<int>(Top, Work.bottom - Height));
  Form->SetBounds(Left, Top, Form->Width(), Height);
}
