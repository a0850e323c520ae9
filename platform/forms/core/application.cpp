#include "platform/forms/core/application.h"

#include <algorithm>

#include "platform/forms/core/controlcanvas.h"
#include "platform/forms/core/datamodule.h"
#include "platform/forms/core/hintwindow.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

const TClassInfo* HintWindowClass = nullptr;

KORCAM_REGISTER_CLASS(TApplication)

TApplication* Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

void TApplication::BeforeDestruction() {
  Destroying();
  CancelHint();
  FMouseControl = nullptr;
  TComponent::BeforeDestruction();
}

void TApplication::Initialize() {}

void TApplication::FormCreated(TComponent* Instance) {
  if (FMainForm) return;
  if (auto* Form = dynamic_cast<TCustomForm*>(Instance)) {
    Form->HandleNeeded();
    FMainForm = Form;
    Form->FreeNotification(this);
  }
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMainForm) FMainForm = nullptr;
  if (AComponent == FHintWindow) FHintWindow = nullptr;
  if (AComponent == FHintTimer) FHintTimer = nullptr;
}

// ---- the loop --------------------------------------------------------------------------------

void TApplication::Run() {
  FRunning = true;
  const TScopeExit AtExit([&] { FRunning = false; });
  if (FMainForm) {
    if (FShowMainForm) {
      if (FMainForm->WindowState() == wsMinimized)
        Minimize();
      else
        FMainForm->SetVisible(true);
    }
    do {
      try {
        HandleMessage();
      } catch (...) {
        // The loop outlives the failure of any one message: it is reported and the loop goes on.
        HandleException(this);
      }
    } while (!FTerminate);
  }
}

void TApplication::Terminate() {
  FTerminate = true;
  PostQuitMessage(0);
}

namespace {

// Whether the next ProcessMessage takes the user's input; its caller sets it just before, since
// the message it handles may run another loop (a modal form's) that takes input all the same.
thread_local bool TakeInput = true;

// Whether Control is Ancestor or lies inside it.
bool IsWithin(TControl* Control, TControl* Ancestor) {
  while (Control && Control != Ancestor) Control = Control->Parent();
  return Control != nullptr;
}

}  // namespace

void TApplication::ProcessMessages() {
  MSG Message{};
  for (;;) {
    TakeInput = !InputHeld();
    if (!ProcessMessage(Message)) break;
  }
}

void TApplication::HandleMessage() {
  MSG Message{};
  TakeInput = true;
  if (!ProcessMessage(Message)) {
    if (Idle()) {
      // Nothing to do: wait for the next message (the clock service wakes timers).
      WaitMessage();
    }
  }
}

bool TApplication::ProcessMessage(MSG& Message) {
  if (TakeInput) {
    if (!PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) return false;
  } else {
    // Two ranges that leave out the keyboard's and the mouse's messages; the second wraps
    // round, from past the mouse's up to below the keyboard's.
    if (!PeekMessageA(&Message, nullptr, WM_KEYLAST + 1, WM_MOUSEFIRST - 1, PM_REMOVE) &&
        !PeekMessageA(&Message, nullptr, WM_MOUSELAST + 1, WM_KEYFIRST - 1, PM_REMOVE))
      return false;
  }
  if (Message.message == WM_QUIT) {
    FTerminate = true;
    return true;
  }
  bool Handled = false;
  if (OnMessage) OnMessage(Message, Handled);
  IsHintMsg(Message);
  if (!Handled && !IsKeyMsg(Message)) {
    TranslateMessage(&Message);
    DispatchMessageA(&Message);
  }
  return true;
}

bool TApplication::IsKeyMsg(MSG& Message) {
  if (Message.message < WM_KEYFIRST || Message.message > WM_KEYLAST) return false;
  HWND Window = GetCapture();
  if (!Window) {
    // The nearest window of ours gets the key's pre-pass (CN_KEYDOWN ...).
    Window = Message.hwnd;
    while (Window && !TWinControl::FindControl(Window)) Window = GetParent(Window);
    if (!Window) return false;
  } else if (!TWinControl::FindControl(Window)) {
    return false;
  }
  return SendMessageA(Window, CN_BASE + Message.message, Message.wParam, Message.lParam) != 0;
}

void TApplication::IsHintMsg(const MSG& Message) {
  // A hint still waiting for its pause goes as well as one shown: a click would otherwise have it
  // appear over whatever the click opened (a drop-down list, a menu). The window need not exist
  // yet to say which messages take a hint away.
  if (!FHintActive && !FHintControl) return;
  const bool Cancels = FHintWindow ? FHintWindow->IsHintMsg(Message) : THintWindow::TakesHintAway(Message);
  if (Cancels) CancelHint();
}

bool TApplication::Idle() {
  DoMouseIdle();
  if (FShowHint && !FMouseControl) CancelHint();
  // A window resized or laid out anew under a mouse that stood still moves controls from under it
  // without a mouse move: a hint of a control the mouse is no longer over would stay where it
  // means nothing.
  if (FHintControl && !IsWithin(FMouseControl, FHintControl)) CancelHint();
  bool Done = true;
  try {
    if (OnIdle) OnIdle(this, Done);
    if (Done) DoActionIdle();
  } catch (...) {
    // A failing idle handler is reported; the idle work after it still runs.
    HandleException(this);
  }
  // The DCs control canvases made for themselves are given back between messages.
  FreeDeviceContexts();
  return Done;
}

bool TApplication::DispatchAction(UINT Msg, TBasicAction* Action) {
  if (!Action) return false;
  TCustomForm* Form = Screen ? Screen->ActiveForm() : nullptr;
  if (Form && Form->Perform(Msg, 0, LPARAM(Action)) == 1) return true;
  return FMainForm && FMainForm != Form && FMainForm->Perform(Msg, 0, LPARAM(Action)) == 1;
}

// ---- help --------------------------------------------------------------------------------------

namespace {

THelpViewer& InstalledHelpViewer() {
  static THelpViewer Viewer;
  return Viewer;
}

}  // namespace

THelpViewer SetHelpViewer(THelpViewer Viewer) {
  THelpViewer Previous = std::move(InstalledHelpViewer());
  InstalledHelpViewer() = std::move(Viewer);
  return Previous;
}

bool TApplication::HelpContext(int32_t Context) {
  return HelpCommand(HELP_CONTEXT, Context);
}

bool TApplication::HelpCommand(UINT Command, intptr_t Data) {
  const THelpViewer& Viewer = InstalledHelpViewer();
  if (FHelpFile.empty() || !Viewer) return false;
  return Viewer(FHelpFile, Command, Data);
}

void TApplication::DoActionIdle() {
  if (!Screen) return;
  for (int Index = 0; Index < Screen->FormCount(); ++Index) {
    TCustomForm* Form = Screen->Forms(Index);
    if (Form->HandleAllocated() && IsWindowVisible(Form->HandleIfAllocated())) Form->UpdateActions();
  }
  for (int Index = 0; Index < Screen->DataModuleCount(); ++Index) Screen->DataModules(Index)->UpdateActions();
}

// ---- mouse tracking and hints ------------------------------------------------------------------

TControl* FindDragTarget(POINT Pos, bool AllowDisabled) {
  HWND Window = WindowFromPoint(Pos);
  TWinControl* Control = nullptr;
  while (Window && !(Control = TWinControl::FindControl(Window))) Window = GetParent(Window);
  if (!Control) return nullptr;
  POINT Client = Pos;
  ScreenToClient(Window, &Client);
  if (TControl* Child = Control->ControlAtPos(Client, AllowDisabled)) return Child;
  return Control;
}

TWinControl* FindWindowControl(POINT Pos) {
  HWND Window = WindowFromPoint(Pos);
  while (Window) {
    if (TWinControl* Control = TWinControl::FindControl(Window)) return Control;
    Window = GetParent(Window);
  }
  return nullptr;
}

void TApplication::SetMouseControl(TControl* Control) {
  if (Control == FMouseControl) return;
  TControl* Old = FMouseControl;
  FMouseControl = Control;
  if (Old) Old->Perform(CM_MOUSELEAVE, 0, 0);
  // The leave handler may have moved things; only a control still current hears it entered.
  if (Control && FMouseControl == Control) Control->Perform(CM_MOUSEENTER, 0, 0);
}

void TApplication::DoMouseIdle() {
  POINT P{};
  GetCursorPos(&P);
  TControl* Control = FindDragTarget(P, true);
  TControl* HintSource = Control;
  if (TControl* Capture = GetCaptureControl()) {
    // While a control holds the mouse, only it can be the one the mouse is over, and the hint is
    // its own wherever the mouse is (an open menu's highlighted item).
    if (Control != Capture) Control = nullptr;
    HintSource = Capture;
  }
  SetMouseControl(Control);
  std::string LongHint;
  for (TControl* Walk = HintSource; Walk; Walk = Walk->Parent())
    if (!Walk->Hint().empty()) {
      LongHint = TControl::GetLongHint(Walk->Hint());
      break;
    }
  SetHint(LongHint);
}

void TApplication::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (OnHint) OnHint(this);
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  // The control that got the move is the one the mouse is over now.
  SetMouseControl(Control);
  POINT Screen{Message.XPos(), Message.YPos()};
  try {
    Screen = Control->ClientToScreen(Screen);
  } catch (const Exception&) {
    return;
  }
  TControl* NewHintControl = Control;
  while (NewHintControl && !NewHintControl->ShowHint()) NewHintControl = NewHintControl->Parent();
  if (!FShowHint || !NewHintControl) {
    CancelHint();
    return;
  }
  if (NewHintControl != FHintControl || !PtInRect(&FHintCursorRect, Screen)) {
    const bool WasActive = FHintActive;
    CancelHint();
    FHintControl = NewHintControl;
    FHintCursorRect = RECT{Screen.x - 2, Screen.y - 2, Screen.x + 3, Screen.y + 3};
    StartHintTimer(WasActive ? FHintShortPause : FHintPause, true);
  }
}

void TApplication::StartHintTimer(int32_t Interval, bool Activate) {
  if (!FHintTimer) {
    FHintTimer = new TTimer(this);
    // Freeing everything the application owns (the program's end) frees the timer among the
    // rest, and the forms freed after it still cancel their hints: they must find it gone.
    FHintTimer->FreeNotification(this);
    FHintTimer->SetEnabled(false);
    FHintTimer->OnTimer = TNotifyEvent(this, &TApplication::HintTimerExpired);
  }
  FHintTimerActivates = Activate;
  // A pause of 0 shows at once on the next message; the timer's minimum does the rest.
  FHintTimer->SetEnabled(false);
  FHintTimer->SetInterval(uint32_t(std::max(Interval, 1)));
  FHintTimer->SetEnabled(true);
}

void TApplication::StopHintTimer() {
  if (FHintTimer) FHintTimer->SetEnabled(false);
}

void TApplication::HintTimerExpired(TObject*) {
  StopHintTimer();
  if (FHintTimerActivates) {
    POINT P{};
    GetCursorPos(&P);
    ActivateHint(P);
  } else {
    CancelHint();
  }
}

void TApplication::ActivateHint(POINT CursorPos) {
  if (!FHintControl) return;
  // The control may have gone from under the mouse while its hint waited (a double click on it
  // turned the page): its hint would stand over what came. A control holding the mouse keeps it
  // wherever the mouse is, as the mouse's idle update has it.
  TControl* Source = GetCaptureControl();
  if (!Source) Source = FindDragTarget(CursorPos, true);
  while (Source && Source != FHintControl) Source = Source->Parent();
  if (!Source) {
    CancelHint();
    return;
  }
  std::string Text;
  for (TControl* Walk = FHintControl; Walk; Walk = Walk->Parent())
    if (!Walk->Hint().empty()) {
      Text = TControl::GetShortHint(Walk->Hint());
      break;
    }
  // A control may change or refuse its hint (CM_HINTSHOW answering non-zero).
  if (FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&Text)) != 0 || Text.empty()) {
    FHintActive = false;
    return;
  }
  const TClassInfo* Wanted = HintWindowClass ? HintWindowClass : &THintWindow::StaticClass();
  if (FHintWindow && &FHintWindow->ClassType() != Wanted) {
    THintWindow* Old = FHintWindow;
    FHintWindow = nullptr;
    Old->Free();
  }
  if (!FHintWindow) {
    if (Wanted->CreateComponent) FHintWindow = dynamic_cast<THintWindow*>(Wanted->CreateComponent(this));
    if (!FHintWindow) FHintWindow = new THintWindow(this);
    FHintWindow->FreeNotification(this);  // as the timer's
    FHintWindow->SetColor(FHintColor);
  }
  const int MaxWidth = Screen ? Screen->Width() : 640;
  RECT R = FHintWindow->CalcHintRect(MaxWidth, Text, nullptr);
  // Below the cursor, as far down as the cursor's own height.
  OffsetRect(&R, CursorPos.x, CursorPos.y + 16);
  FHintWindow->ActivateHint(R, Text);
  FHintActive = true;
  StartHintTimer(FHintHidePause, false);
}

void TApplication::CancelHint() {
  StopHintTimer();
  if (FHintWindow && FHintWindow->HandleAllocated()) FHintWindow->ReleaseHandle();
  FHintActive = false;
  FHintControl = nullptr;
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (!Value) CancelHint();
}

void TApplication::ControlDestroyed(TControl* Control) {
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (FHintControl == Control) CancelHint();
  if (FMainForm == Control) FMainForm = nullptr;
}

// ---- windows ---------------------------------------------------------------------------------

void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) ShowWindow(FMainForm->HandleIfAllocated(), SW_MINIMIZE);
  for (TMinimizeWatcher* Watcher : std::vector<TMinimizeWatcher*>(FMinimizeWatchers))
    if (std::find(FMinimizeWatchers.begin(), FMinimizeWatchers.end(), Watcher) != FMinimizeWatchers.end())
      Watcher->ApplicationMinimized();
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated()) {
    HWND Main = FMainForm->HandleIfAllocated();
    // Only a window minimised or hidden comes back; one on the screen keeps its state (restoring
    // a maximised one would shrink it to its normal bounds).
    if (IsIconic(Main) || !IsWindowVisible(Main)) ShowWindow(Main, SW_RESTORE);
    // A main form hidden while minimised (into the tray) hears of no restore while hidden and
    // would show itself minimised again: its state follows the window's.
    if (!FMainForm->Showing() && FMainForm->WindowState() == wsMinimized && !IsIconic(Main))
      FMainForm->SetWindowState(IsZoomed(Main) ? wsMaximized : wsNormal);
    // A window manager minimises the dialogs open over the window with it; they come back with
    // it, or a modal one would hold a window the user cannot reach.
    if (Screen)
      for (int Index = 0; Index < Screen->FormCount(); ++Index) {
        TCustomForm* Form = Screen->Forms(Index);
        if (Form != FMainForm && Form->Visible() && Form->HandleAllocated() &&
            IsIconic(Form->HandleIfAllocated()))
          ShowWindow(Form->HandleIfAllocated(), SW_RESTORE);
      }
  }
  for (TMinimizeWatcher* Watcher : std::vector<TMinimizeWatcher*>(FMinimizeWatchers))
    if (std::find(FMinimizeWatchers.begin(), FMinimizeWatchers.end(), Watcher) != FMinimizeWatchers.end())
      Watcher->ApplicationRestored();
  if (OnRestore) OnRestore(this);
}

void TApplication::AddMinimizeWatcher(TMinimizeWatcher* Watcher) {
  if (std::find(FMinimizeWatchers.begin(), FMinimizeWatchers.end(), Watcher) == FMinimizeWatchers.end())
    FMinimizeWatchers.push_back(Watcher);
}

void TApplication::RemoveMinimizeWatcher(TMinimizeWatcher* Watcher) {
  FMinimizeWatchers.erase(std::remove(FMinimizeWatchers.begin(), FMinimizeWatchers.end(), Watcher),
                          FMinimizeWatchers.end());
}

void TApplication::BringToFront() {
  if (!FMainForm || !FMainForm->HandleAllocated()) return;
  HWND Target = FMainForm->HandleIfAllocated();
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    Target = Screen->ActiveForm()->HandleIfAllocated();
  SetForegroundWindow(Target);
}

// ---- exceptions and message boxes ------------------------------------------------------------

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (EAbort&) {
    // EAbort is the silent exception: it ends what was going on and nothing more.
  } catch (Exception& E) {
    if (OnException)
      OnException(Sender, &E);
    else
      ShowException(E);
  } catch (std::exception& E) {
    Exception Wrapped(E.what());
    if (OnException)
      OnException(Sender, &Wrapped);
    else
      ShowException(Wrapped);
  } catch (...) {
    // Thrown by something outside the class library: reported all the same, never lost.
    Exception Unknown("Unknown exception");
    if (OnException)
      OnException(Sender, &Unknown);
    else
      ShowException(Unknown);
  }
}

void TApplication::ShowException(const Exception& E) {
  std::string Text = E.Message();
  if (!Text.empty()) {
    // A full stop goes after a message that ends in a letter or digit (anything above '.').
    unsigned char Last = static_cast<unsigned char>(Text.back());
    if (Last > '.') Text += '.';
  }
  MessageBox(Text, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, UINT Flags) {
  HWND Owner = nullptr;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    Owner = Screen->ActiveForm()->HandleIfAllocated();
  else if (FMainForm && FMainForm->HandleAllocated())
    Owner = FMainForm->HandleIfAllocated();
  return MessageBoxA(Owner, Text.c_str(), (Caption.empty() ? FTitle : Caption).c_str(), Flags);
}
