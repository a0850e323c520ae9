/*
 * Keeps one icon in the desktop tray in step with the component's Visible, Hint and Icon. It does
 * this through a hidden window whose procedure passes tray mouse callbacks, a newly started tray,
 * and a tray that ended to the component. Refresh builds the tray data from Icon or a built-in
 * picture, then changes or adds the icon, while FShown records whether the tray holds it. The
 * application's minimise and restore callbacks hide and show the main form. The tooltip is drawn
 * by the component's own hint window, timed by one timer that first waits the show pause and then
 * the hide pause.
 */
#include "platform/forms/core/trayicon.h"

#include "platform/forms/core/form.h"
#include "platform/forms/core/hintwindow.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/widgets/menus.h"
#include "platform/gdi/rect.h"
#include "platform/user/desktopservices.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TTrayIcon)

namespace {

// One class shared by every tray icon: the constructor registers it only when GetClassInfoA does
// not find it already.
constexpr const char* WindowClassName = "TTrayIconWindow";

// The built-in picture: a small dark camera with a blue lens, 16 x 16, 0xAARRGGBB.
std::vector<uint32_t> DefaultPicture() {
  // Every pixel starts fully transparent (alpha 0); only the painted shapes show.
  std::vector<uint32_t> Pixels(16 * 16, 0);
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 16; ++X) {
      uint32_t& P = Pixels[size_t(Y * 16 + X)];
      const bool Body = Y >= 4 && Y <= 13 && X >= 1 && X <= 14;
      const bool Top = Y >= 2 && Y < 4 && X >= 5 && X <= 10;
      if (Body || Top) P = 0xFF404850;
      // Coordinates are doubled so the half-pixel centre stays integral: pixel (7, 8) gives DX =
      // -1, DY = -1, distance 2, inside the white highlight. The limits 64, 36 and 4 are radii of
      // 4, 3 and 1 pixels.
      const int DX = X * 2 - 15, DY = Y * 2 - 17;  // centre (7.5, 8.5)
      const int Distance = DX * DX + DY * DY;
      // Each later test overwrites the earlier colour, so the rim, lens and highlight nest inside
      // one another.
      if (Distance <= 64) P = 0xFFD0D8E0;
      if (Distance <= 36) P = 0xFF2060C0;
      if (Distance <= 4) P = 0xFFFFFFFF;
    }
  return Pixels;
}

UINT TaskbarCreatedMessage() {
  static const UINT Message = RegisterWindowMessageA("TaskbarCreated");
  return Message;
}

UINT NotifyAreaGoneMessage() {
  static const UINT Message = RegisterWindowMessageA("NotifyAreaGone");
  return Message;
}

}  // namespace

LRESULT TrayIconWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The pointer is set only after CreateWindowExA returns and is cleared in Teardown, so messages
  // outside that span go to DefWindowProcA.
  auto* Icon = reinterpret_cast<TTrayIcon*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
  if (Icon) {
    try {
      if (Msg == TTrayIcon::CallbackMessage && WParam == TTrayIcon::IconId) {
        Icon->HandleMouse(UINT(LParam));
        return 0;
      }
      if (Msg == TaskbarCreatedMessage()) {
        // A tray started: the icon the program wants goes into it.
        Icon->FShown = false;
        Icon->Refresh();
        return 0;
      }
      if (Msg == NotifyAreaGoneMessage()) {
        Icon->NotifyAreaGone();
        return 0;
      }
    } catch (...) {
      // An exception never leaves a window procedure: the application reports it.
      if (Application) Application->HandleException(Icon);
      return 0;
    }
  }
  return DefWindowProcA(Window, Msg, WParam, LParam);
}

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {
  FIcon->OnChange = TNotifyEvent(this, &TTrayIcon::IconChanged);
  WNDCLASSA Class{};
  if (!GetClassInfoA(nullptr, WindowClassName, &Class)) {
    Class.lpfnWndProc = &TrayIconWindowProc;
    Class.lpszClassName = WindowClassName;
    RegisterClassA(&Class);
  }
  // A hidden top-level window: the tray's mouse messages and "TaskbarCreated" come to it.
  FWindow = CreateWindowExA(WS_EX_TOOLWINDOW, WindowClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, nullptr);
  // Without a window Refresh returns at once, so the icon is never shown.
  if (FWindow) SetWindowLongPtrA(FWindow, GWLP_USERDATA, LONG_PTR(this));
  FApplication = Application;
  if (FApplication) FApplication->AddMinimizeWatcher(this);
}

TTrayIcon::~TTrayIcon() {
  Teardown();
}

void TTrayIcon::BeforeDestruction() {
  Teardown();
  TComponent::BeforeDestruction();
}

void TTrayIcon::Teardown() {
  // The watcher is removed only from the application it was added to, and only while that
  // application is still the current one.
  if (FApplication && FApplication == Application) FApplication->RemoveMinimizeWatcher(this);
  FApplication = nullptr;
  RemoveIcon();
  if (FWindow) {
    // The pointer is cleared first, so messages sent while the window is destroyed no longer reach
    // this component.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    if (IsWindow(FWindow)) DestroyWindow(FWindow);
  }
  FWindow = nullptr;
  // Teardown runs from both BeforeDestruction and the destructor; the cleared fields make the
  // second run do nothing.
  if (FIcon) FIcon->OnChange = TNotifyEvent();
}

bool TTrayIcon::SystemTrayExists() {
  return NotifyAreaExists();
}

bool TTrayIcon::IconShown() const {
  // FShown alone can be stale when the tray's panel has quit without notice.
  return FShown && SystemTrayExists();
}

void TTrayIcon::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Refresh();
}

void TTrayIcon::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  FHint = Value;
  Refresh();
}

void TTrayIcon::SetIcon(TIcon* Value) {
  FIcon->Assign(Value);
}

void TTrayIcon::IconChanged(TObject*) {
  Refresh();
}

void TTrayIcon::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  // The free notification lets Notification clear FPopupMenu when the menu is freed.
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TTrayIcon::Loaded() {
  TComponent::Loaded();
  // Refresh does nothing while loading, so the state read from the resource reaches the tray here.
  Refresh();
}

void TTrayIcon::Update() {
  // Clearing FShown makes a visible icon go through NIM_ADD again.
  FShown = false;
  Refresh();
}

void TTrayIcon::Refresh() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying) || !FWindow) return;
  if (!FVisible) {
    RemoveIcon();
    return;
  }
  TNotifyIconData Data;
  Data.Wnd = FWindow;
  Data.ID = IconId;
  Data.Flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  Data.CallbackMessage = CallbackMessage;
  Data.Tip = FHint;
  const imagecodec::TImage& Image = FIcon->Image();
  if (Image.Width > 0 && Image.Height > 0) {
    Data.IconWidth = Image.Width;
    Data.IconHeight = Image.Height;
    Data.IconPixels.resize(size_t(Image.Width) * size_t(Image.Height));
    for (size_t Index = 0; Index < Data.IconPixels.size(); ++Index) {
      // Byte 3 goes to the top (alpha) byte and byte 0 to the bottom, the 0xAARRGGBB layout
      // DefaultPicture uses.
      const uint8_t* P = &Image.Pixels[Index * 4];
      Data.IconPixels[Index] = uint32_t(P[3]) << 24 | uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0];
    }
  } else {
    Data.IconWidth = 16;
    Data.IconHeight = 16;
    Data.IconPixels = DefaultPicture();
  }
  // Changing an icon the tray holds; adding it when it holds none (or another tray came).
  if (FShown && Shell_NotifyIcon(NIM_MODIFY, Data)) return;
  FShown = Shell_NotifyIcon(NIM_ADD, Data) != FALSE;
}

void TTrayIcon::RemoveIcon() {
  if (!FShown) return;
  TNotifyIconData Data;
  Data.Wnd = FWindow;
  Data.ID = IconId;
  // The window and the id alone identify the icon to delete.
  Shell_NotifyIcon(NIM_DELETE, Data);
  FShown = false;
}

// ---- into the tray and out of it -----------------------------------------------------------------

void TTrayIcon::Minimize() {
  // The hiding itself happens in ApplicationMinimized, when the application reports the minimise
  // to its watchers.
  if (Application) Application->Minimize();
}

void TTrayIcon::Restore() {
  if (Application) Application->Restore();
}

void TTrayIcon::ApplicationMinimized() {
  // Hide or a handler may free this component, so OnMinimize fires only if the component is still
  // alive.
  TObjectProtector Protector(this);
  TCustomForm* Main = Application ? Application->MainForm() : nullptr;
  // Off the screen only into a tray that is there to bring it back from.
  if (Main && FHideOnMinimize && IconShown()) Main->Hide();
  if (Protector.Alive() && OnMinimize) OnMinimize(this);
}

void TTrayIcon::ApplicationRestored() {
  TObjectProtector Protector(this);
  if (TCustomForm* Main = Application ? Application->MainForm() : nullptr) {
    if (!Main->Visible()) Main->Show();
    Application->BringToFront();
  }
  if (Protector.Alive() && OnRestore) OnRestore(this);
}

void TTrayIcon::NotifyAreaGone() {
  // The tray is gone, so it no longer holds the icon.
  FShown = false;
  TCustomForm* Main = Application ? Application->MainForm() : nullptr;
  // Hidden into the tray that ended, the window would be out of the user's reach for good.
  if (Main && FHideOnMinimize && !Main->Visible()) Restore();
}

// ---- the mouse over the icon ---------------------------------------------------------------------

void TTrayIcon::HandleMouse(UINT MouseMessage) {
  // MouseMessage is the callback's LParam, the mouse message that happened over the icon.
  switch (MouseMessage) {
    case WM_MOUSEMOVE:
      MouseRested();
      break;
    case WM_LBUTTONDBLCLK:
      HideHint();
      DoubleClicked();
      break;
    case WM_RBUTTONUP:
      HideHint();
      PopupAtCursor();
      break;
    default:
      // The mouse left the icon, or a button went down on it: the tooltip goes.
      HideHint();
      break;
  }
}

void TTrayIcon::MouseRested() {
  // With no hint, or with the hint already showing, there is nothing to time.
  if (FHint.empty() || (FHintWindow && FHintWindow->Active())) return;
  if (!FHintTimer) {
    FHintTimer = new TTimer(this);
    FHintTimer->OnTimer = TNotifyEvent(this, &TTrayIcon::HintTimerFired);
  }
  // Every move starts the pause again: the tooltip comes once the mouse rests.
  FHintTimer->SetEnabled(false);
  FHintTimer->SetInterval(uint32_t(Application ? Application->HintPause() : 500));
  FHintTimer->SetEnabled(true);
}

void TTrayIcon::HintTimerFired(TObject*) {
  // One timer serves both pauses: a tick while the hint shows ends the hide pause. Disabling
  // inside the handler records a resume point, which the SetInterval below clears when the pause
  // differs, so the hide pause counts from now.
  FHintTimer->SetEnabled(false);
  // The hide pause ran out.
  if (FHintWindow && FHintWindow->Active()) {
    HideHint();
    return;
  }
  if (FHint.empty()) return;
  if (!FHintWindow) {
    FHintWindow = new THintWindow(this);
    if (Application) FHintWindow->SetColor(Application->HintColor());
  }
  POINT At{};
  GetCursorPos(&At);
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromPoint(At, MONITOR_DEFAULTTONEAREST), &Monitor);
  RECT Place = FHintWindow->CalcHintRect(Monitor.rcMonitor.right - Monitor.rcMonitor.left, FHint, nullptr);
  // The hint is placed 16 pixels below the pointer.
  OffsetRect(&Place, At.x, At.y + 16);
  // A tray on a panel at the monitor's bottom: the tooltip goes above the pointer.
  if (Place.bottom > Monitor.rcMonitor.bottom) OffsetRect(&Place, 0, -(Place.bottom - Place.top) - 20);
  FHintWindow->ActivateHint(Place, FHint);
  FHintTimer->SetInterval(uint32_t(Application ? Application->HintHidePause() : 2500));
  FHintTimer->SetEnabled(true);
}

void TTrayIcon::HideHint() {
  if (FHintTimer) FHintTimer->SetEnabled(false);
  if (FHintWindow && FHintWindow->Active()) FHintWindow->ReleaseHandle();
}

void TTrayIcon::DoubleClicked() {
  // A menu's default item takes over the double-click; without a menu or without a default item,
  // the program is restored.
  TMenuItem* Default = FPopupMenu ? FPopupMenu->Items()->DefaultItem() : nullptr;
  if (Default)
    Default->Click();
  else
    Restore();
}

void TTrayIcon::PopupAtCursor() {
  if (!FPopupMenu) return;
  POINT At{};
  GetCursorPos(&At);
  // GetCursorPos gives screen coordinates, which is where Popup places the menu.
  FPopupMenu->Popup(At.x, At.y);
}
