/*
 * Manages a top-level form window from creation to release. The constructor registers the form
 * with Screen and the global roots; AfterConstruction then reads the form resource found through
 * the class chain, runs OnCreate, and replays any showing or activation that was deferred while
 * reading. Showing and hiding go through CM_VISIBLECHANGED and CM_SHOWINGCHANGED. Closing, the
 * modal loop and deferred freeing through posted CM_RELEASE messages share FFormState and
 * FModalResult. Focus changes go through SetFocusedControl, which sends CM_EXIT and CM_ENTER along
 * the parent chain. Dispatch routes each window and control message to its handler and passes the
 * rest to TWinControl.
 */
#include "platform/forms/core/form.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/classes/formreader.h"
#include "platform/classes/resources.h"
#include "platform/forms/actions/actionlist.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomForm)
KORCAM_REGISTER_CLASS(TForm)

namespace {

// A function-local static, so the table is built on first use whatever order registrations run in.
// Keys are upper-cased class names, which makes lookups case-insensitive.
std::map<std::string, std::string>& FormResourceTable() {
  static std::map<std::string, std::string> Table;
  return Table;
}

const char* const CannotFocus = "Cannot focus a disabled or invisible window";

}  // namespace

// Registering the same class name again, in any letter case, replaces the earlier resource name.
void RegisterFormResource(const std::string& ClassName, const std::string& ResourceName) {
  FormResourceTable()[UpperCase(ClassName)] = ResourceName;
}

// Walks from the most derived class upward and stops at TForm, TCustomForm or TDataModule, which
// are never looked up themselves. At each level an explicit registration wins. Otherwise the
// conventional name is tried: a class TMainDlg gives "forms/maindlg.form", used if that resource
// data exists. If no level matches, the result is an empty string, meaning no resource.
std::string FindFormResource(const TClassInfo& Class) {
  for (const TClassInfo* Walk = &Class; Walk; Walk = Walk->Parent) {
    if (SameText(Walk->Name, "TForm") || SameText(Walk->Name, "TCustomForm") ||
        SameText(Walk->Name, "TDataModule"))
      break;
    auto& Table = FormResourceTable();
    auto Where = Table.find(UpperCase(Walk->Name));
    if (Where != Table.end()) return Where->second;
    std::string Base = Walk->Name;
    // Only one leading T or t is stripped; a name without one is used whole.
    if (!Base.empty() && (Base[0] == 'T' || Base[0] == 't')) Base.erase(0, 1);
    std::string Candidate = "forms/" + LowerCase(Base) + ".form";
    if (FindResourceData(Candidate)) return Candidate;
  }
  return std::string();
}

// ---- creation and destruction ----------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner, int) : TWinControl(AOwner) {
  // The constructor taking the extra int reads no resource and starts with these defaults; the
  // one-argument constructor delegates here and then asks for a resource.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 320;
  FHeight = 240;
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(clBtnFace);
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FResourceRead = true;  // CreateNew: no resource
  // The form joins Screen's form list and the global roots here; BeforeDestruction and the
  // destructor take it out of both again.
  if (Screen) Screen->AddForm(this);
  AddGlobalRoot(this);
}

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomForm(AOwner, 0) {
  // Clearing the flag after delegation is what makes AfterConstruction look for a form resource.
  FResourceRead = false;
}

TCustomForm::~TCustomForm() {
  if (Screen) Screen->RemoveForm(this);
  RemoveGlobalRoot(this);
}

// Runs at most once per form, because FResourceRead is set before reading. While the resource is
// read, fsCreating makes CMVisibleChanged defer showing; the scope exit clears fsCreating even if
// reading throws.
bool TCustomForm::InitInheritedComponent() {
  if (FResourceRead) return false;
  FResourceRead = true;
  const std::string Resource = FindFormResource(ClassType());
  if (Resource.empty()) return false;
  FFormState.Include(fsCreating);
  {
    const TScopeExit AtExit([&] { FFormState.Exclude(fsCreating); });
    ReadComponentResource(this, Resource);
  }
  return true;
}

void TCustomForm::AfterConstruction() {
  // FCreated guards against a second call. The steps then run in order: resource, OnCreate
  // together with deferred visibility, and last the activation that CMActivate deferred while
  // reading.
  if (FCreated) return;
  FCreated = true;
  InitInheritedComponent();
  DoCreate();
  if (FFormState.Contains(fsActivated)) {
    FFormState.Exclude(fsActivated);
    Activate();
  }
}

void TCustomForm::DoCreate() {
  // An exception out of OnCreate leaves the creation: whoever creates the form decides.
  if (OnCreate) OnCreate(this);
  // fsVisible was recorded by CMVisibleChanged while the form was being read; it is replayed here,
  // so the window first appears after OnCreate has run.
  if (FFormState.Contains(fsVisible)) {
    FFormState.Exclude(fsVisible);
    SetVisible(true);
  }
}

void TCustomForm::BeforeDestruction() {
  // Hide runs before DoDestroy, so OnHide fires before OnDestroy. The form then leaves Screen and
  // the roots before the base class tears down.
  Destroying();
  if (FVisible) {
    try {
      Hide();
    } catch (...) {
      // The form is being freed whatever happens: a handler that fails while it hides is
      // reported, and the destruction goes on.
      if (Application) Application->HandleException(this);
    }
  }
  DoDestroy();
  if (Screen) Screen->RemoveForm(this);
  RemoveGlobalRoot(this);
  TWinControl::BeforeDestruction();
}

void TCustomForm::DoDestroy() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    // A destruction cannot stop halfway: a failing OnDestroy is reported and the form is freed.
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::SetClientWidth(int32_t Value) {
  // While loading, the client size is only stored, because the border style, which changes the
  // frame size, may be read later. Loaded applies it; -1 means nothing is pending.
  if (ComponentState().Contains(csLoading))
    FPendingClientWidth = Value;
  else
    TControl::SetClientWidth(Value);
}

void TCustomForm::SetClientHeight(int32_t Value) {
  if (ComponentState().Contains(csLoading))
    FPendingClientHeight = Value;
  else
    TControl::SetClientHeight(Value);
}

void TCustomForm::Loaded() {
  // The client size from the form text applies once the border style is known too.
  if (FPendingClientWidth >= 0) TControl::SetClientWidth(std::exchange(FPendingClientWidth, -1));
  if (FPendingClientHeight >= 0) TControl::SetClientHeight(std::exchange(FPendingClientHeight, -1));
  // Children finish loading before the active control read from the form text is checked.
  TWinControl::Loaded();
  if (TWinControl* Control = FActiveControl) {
    // The stored control is cleared and set again through SetActiveControl only if it can take
    // focus now. A hidden or disabled control named in the text is thus dropped instead of
    // throwing.
    FActiveControl = nullptr;
    if (Control->CanFocus()) SetActiveControl(Control);
  }
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Drops references to components being freed. The window's menu is detached only for a top-level
  // window whose form is not itself being destroyed.
  if (Operation == opRemove) {
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FFocusedControl) FFocusedControl = nullptr;
    if (AComponent == FMenu) {
      FMenu = nullptr;
      if (FHandle && !FParent && !FParentWindow && !ComponentState().Contains(csDestroying))
        ::SetMenu(FHandle, nullptr);
    }
  }
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  // The old menu loses its window handle and the free notification, and the new menu gains both.
  // Notification can therefore clear FMenu if the menu is freed first.
  if (FMenu) {
    FMenu->SetWindowHandle(nullptr);
    FMenu->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (FMenu) {
    FMenu->FreeNotification(this);
    FMenu->SetWindowHandle(FHandle);
  }
  // The client area gives the bar its room, or takes it back; the window keeps its size.
  if (FHandle && !FParent && !FParentWindow)
    ::SetMenu(FHandle, FMenu ? reinterpret_cast<HMENU>(FMenu) : nullptr);
}

void TCustomForm::MenuBarMessage(TMessage& Message) {
  // The base handling runs first; the menu bar then paints over the frame or corrects the result.
  TWinControl::Dispatch(Message);
  const bool HasBar = FMenu && !FParent && !FParentWindow;
  if (!HasBar) return;
  switch (Message.Msg) {
    case WM_NCPAINT:
      FMenu->PaintBar();
      break;
    case WM_NCHITTEST: {
      // The hit test compares window-relative points. For a window at (100,50) and a pointer at
      // (130,60), At is (30,10), which is tested against BarRect.
      const POINT Screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      RECT Window{};
      GetWindowRect(FHandle, &Window);
      const RECT Bar = FMenu->BarRect();
      const POINT At{Screen.x - Window.left, Screen.y - Window.top};
      if (PtInRect(&Bar, At)) Message.Result = HTMENU;
      break;
    }
    case WM_NCLBUTTONDOWN:
      if (Message.WParam == WPARAM(HTMENU))
        FMenu->DropDown(FMenu->TitleAt(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
      break;
    default:
      break;
  }
}

// ---- the window ------------------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A form without a parent control or parent window becomes top-level: it has no owner window and
  // none of the child styles.
  if (!FParent && !FParentWindow) {
    Params.WndParent = nullptr;
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  Params.WindowClass.style = CS_DBLCLKS;
  if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
    Params.X = CW_USEDEFAULT;
    Params.Y = CW_USEDEFAULT;
  }
  // Icons is narrowed per style. For example, {biSystemMenu, biMinimize, biMaximize} with bsDialog
  // leaves {biSystemMenu}, so no minimise or maximise box. Tool windows keep only the system menu,
  // and only bsSingle, bsSizeable and bsNone can get the minimise and maximise boxes.
  TBorderIcons Icons = FBorderIcons;
  switch (FBorderStyle) {
    case bsNone:
      if (!FParent && !FParentWindow) Params.Style |= WS_POPUP;
      Icons = {};
      break;
    case bsSingle:
    case bsToolWindow:
      Params.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      Icons = Icons * TBorderIcons{biSystemMenu, biHelp};
      break;
  }
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) {
    Params.ExStyle |= WS_EX_TOOLWINDOW;
    Icons = Icons * TBorderIcons{biSystemMenu};
  }
  if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable || FBorderStyle == bsNone) {
    if (Icons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (Icons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  }
  if (Icons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  if (Icons.Contains(biHelp)) Params.ExStyle |= WS_EX_CONTEXTHELP;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // The layered style is set at creation when either effect is on; UpdateLayeredAttributes sets
  // the values once the handle exists.
  if (FAlphaBlend || FTransparentColor) Params.ExStyle |= WS_EX_LAYERED;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  // The menu is attached only after the base has created the window, since there was no handle to
  // give it when SetMenu ran earlier.
  if (FMenu) {
    FMenu->SetWindowHandle(FHandle);
    if (!FParent && !FParentWindow) ::SetMenu(FHandle, reinterpret_cast<HMENU>(FMenu));
  }
  UpdateLayeredAttributes();
  if (FFormStyle == fsStayOnTop)
    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT TCustomForm::ClientRectWithoutHandle() const {
  // A form with a parent uses its whole size. Otherwise the frame that AdjustWindowRectEx reports
  // for the styles CreateParams would give is subtracted: width 320 with a 16-pixel frame gives
  // 304. The result is clamped at 0.
  if (FParent) return RECT{0, 0, FWidth, FHeight};
  TCreateParams Params;
  const_cast<TCustomForm*>(this)->CreateParams(Params);
  RECT Frame{0, 0, 0, 0};
  AdjustWindowRectEx(&Frame, Params.Style, FMenu != nullptr, Params.ExStyle);
  return RECT{0, 0, std::max<LONG>(0, FWidth - (Frame.right - Frame.left)),
              std::max<LONG>(0, FHeight - (Frame.bottom - Frame.top))};
}

void TCustomForm::UpdateLayeredAttributes() {
  // Without a handle nothing is done; CreateWnd applies the settings later.
  if (!FHandle) return;
  LONG ExStyle = GetWindowLongA(FHandle, GWL_EXSTYLE);
  // The alpha value and the colour key are set together, and the flags choose which of them take
  // effect.
  if (FAlphaBlend || FTransparentColor) {
    if (!(ExStyle & LONG(WS_EX_LAYERED))) SetWindowLongA(FHandle, GWL_EXSTYLE, ExStyle | LONG(WS_EX_LAYERED));
    SetLayeredWindowAttributes(FHandle, COLORREF(ColorToRGB(FTransparentColorValue)), FAlphaBlendValue,
                               (FAlphaBlend ? LWA_ALPHA : 0) | (FTransparentColor ? LWA_COLORKEY : 0));
  } else if (ExStyle & LONG(WS_EX_LAYERED)) {
    SetWindowLongA(FHandle, GWL_EXSTYLE, ExStyle & ~LONG(WS_EX_LAYERED));
    // After WS_EX_LAYERED is removed, the window and its children are redrawn so they are painted
    // as an ordinary window again.
    RedrawWindow(FHandle, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

// Like the other three layered setters below, this does nothing when the value is unchanged and
// otherwise applies the change at once if a handle exists.
void TCustomForm::SetAlphaBlend(bool Value) {
  if (FAlphaBlend == Value) return;
  FAlphaBlend = Value;
  UpdateLayeredAttributes();
}

void TCustomForm::SetAlphaBlendValue(uint8_t Value) {
  if (FAlphaBlendValue == Value) return;
  FAlphaBlendValue = Value;
  UpdateLayeredAttributes();
}

void TCustomForm::SetTransparentColor(bool Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  UpdateLayeredAttributes();
}

void TCustomForm::SetTransparentColorValue(TColor Value) {
  if (FTransparentColorValue == Value) return;
  FTransparentColorValue = Value;
  UpdateLayeredAttributes();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // Border style and border icons become window styles when the window is created, so the window
  // is recreated to apply them.
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(const TBorderIcons& Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // The topmost state can change on a live window, so no recreation is needed.
  if (FHandle)
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetPosition(TPosition Value) {
  // Only stored; CreateParams and MoveToPosition read it the next time the window is created or
  // shown.
  FPosition = Value;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  if (FHandle && FShowing) {
    // The table is read by the state's ordinal, so its order follows TWindowState: restore,
    // minimise, maximise.
    static const int Commands[] = {SW_RESTORE, SW_MINIMIZE, SW_SHOWMAXIMIZED};
    ShowWindow(FHandle, Commands[Value]);
  }
}

// A centred form opens on the monitor of the window it belongs to (the form it is centred over,
// or the active window: a dialog called up from a window on the second monitor opens there), and
// is held to that monitor's work area, its caption first, so that it is never split across two
// monitors nor left in a corner that no monitor shows.
void TCustomForm::MoveToPosition() {
  // The active window, unless it is this form, picks the monitor for screen-centred forms; with
  // none, an empty Around leads to the primary monitor.
  HWND Near = GetActiveWindow();
  if (Near == FHandle) Near = nullptr;
  RECT Around{};
  switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* Other = FPosition == poMainFormCenter && Application ? Application->MainForm()
                                                                        : dynamic_cast<TCustomForm*>(Owner());
      if (Other && Other != this) {
        Around = Other->BoundsRect();
        Near = Other->HandleAllocated() ? Other->Handle() : nullptr;
      }
      break;
    }
    default:
      // Any other position leaves the form where it is.
      return;
  }
  MONITORINFO Monitor;
  GetMonitorInfoA(Near ? MonitorFromWindow(Near, MONITOR_DEFAULTTONEAREST)
                       : MonitorFromRect(&Around, MONITOR_DEFAULTTOPRIMARY),
                  &Monitor);
  // With nothing to centre over, the whole monitor is used.
  if (IsRectEmpty(&Around)) Around = Monitor.rcMonitor;
  const RECT& Work = Monitor.rcWork;
  // Example: Around spans 0 to 1920 by 0 to 1080, and a 320 by 240 form gets left 800, top 420.
  int NewLeft = Around.left + ((Around.right - Around.left) - FWidth) / 2;
  int NewTop = Around.top + ((Around.bottom - Around.top) - FHeight) / 2;
  // The maximum is taken last, so a form larger than the work area lines up its left edge and
  // caption with the work area rather than its right or bottom edge.
  NewLeft = std::max<int>(Work.left, std::min<int>(NewLeft, Work.right - FWidth));
  NewTop = std::max<int>(Work.top, std::min<int>(NewTop, Work.bottom - FHeight));
  SetBounds(NewLeft, NewTop, FWidth, FHeight);
}

// ---- showing and closing ---------------------------------------------------------------------

void TCustomForm::Show() {
  SetVisible(true);
  // Show also raises the form above others, which setting Visible alone does not do.
  BringToFront();
}

void TCustomForm::Hide() {
  SetVisible(false);
}

void TCustomForm::CMVisibleChanged(TMessage& Message) {
  // During creation or loading, the wish is kept in fsVisible and FVisible stays false, so no
  // window appears until DoCreate replays it.
  if (FFormState.Contains(fsCreating) || ComponentState().Contains(csLoading)) {
    // A form read from its resource shows itself once it is created (after OnCreate).
    if (FVisible)
      FFormState.Include(fsVisible);
    else
      FFormState.Exclude(fsVisible);
    FVisible = false;
    return;
  }
  TWinControl::CMVisibleChanged(Message);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (FShowing) {
    try {
      DoShow();
    } catch (...) {
      // Called from a message: a failing OnShow is reported and the window is shown all the same.
      if (Application) Application->HandleException(this);
    }
    // Positioning runs on every show, so a centred form is centred again each time it appears.
    MoveToPosition();
    int Command = SW_SHOWNORMAL;
    if (FWindowState == wsMaximized)
      Command = SW_SHOWMAXIMIZED;
    else if (FWindowState == wsMinimized)
      Command = SW_SHOWMINIMIZED;
    ShowWindow(FHandle, Command);
    if (FFormStyle == fsStayOnTop)
      SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    try {
      DoHide();
    } catch (...) {
      // As for OnShow: reported, and the window is hidden all the same.
      if (Application) Application->HandleException(this);
    }
    ShowWindow(FHandle, SW_HIDE);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

bool TCustomForm::CloseQuery() {
  // Closing is allowed unless OnCloseQuery vetoes it.
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Close() {
  // A modal form only sets mrCancel here; the modal loop then runs CloseQuery and OnClose itself.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone) return;
  // For the main form, any action except caNone ends the application. Other forms hide by default;
  // caFree and any other action release the form.
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else if (Action == caHide)
    Hide();
  else if (Action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::Release() {
  // Posting lets the message being handled finish before the form is freed; a form without a
  // window is freed at once.
  if (FHandle)
    PostMessageA(FHandle, CM_RELEASE, 0, 0);
  else
    Free();
}

void TCustomForm::HoldRelease() {
  // While holds are counted, CMRelease only records that a release is waiting.
  ++FReleaseHolds;
}

void TCustomForm::EndReleaseHold() {
  // An end without a matching hold is ignored. The release is posted only when the last hold ends
  // and a release was waiting.
  if (FReleaseHolds == 0 || --FReleaseHolds > 0 || !FReleaseWaiting) return;
  FReleaseWaiting = false;
  // Posted, not freed here: the holder is still on the stack below this call.
  PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
  if (FReleaseHolds > 0) {
    FReleaseWaiting = true;
    return;
  }
  Free();
}

TModalResult TCustomForm::ShowModal() {
  // Only a hidden, enabled form that is not already modal can be shown modally.
  if (FVisible || !FEnabled || FFormState.Contains(fsModal))
    throw EInvalidOperation("Cannot make a visible window modal");
  // Capture is cancelled so that a drag or a pressed button in another window ends before the loop
  // starts.
  if (HWND Capture = GetCapture()) SendMessageA(Capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  FFormState.Include(fsModal);
  HWND PreviousActive = GetActiveWindow();
  // The other forms take no input while this one is up.
  std::vector<HWND> Disabled;
  if (Screen)
    for (int Index = 0; Index < Screen->FormCount(); ++Index) {
      TCustomForm* Other = Screen->Forms(Index);
      if (Other != this && Other->HandleAllocated() && IsWindowVisible(Other->FHandle) &&
          IsWindowEnabled(Other->FHandle)) {
        EnableWindow(Other->FHandle, FALSE);
        Disabled.push_back(Other->FHandle);
      }
    }
  // The other forms come back however the modal loop ends.
  const TScopeExit Restore([&] {
    // Only windows that still exist are enabled again. This runs on return after Hide and also if
    // the loop throws.
    for (HWND Window : Disabled)
      if (IsWindow(Window)) EnableWindow(Window, TRUE);
    if (PreviousActive && IsWindow(PreviousActive)) SetActiveWindow(PreviousActive);
    FFormState.Exclude(fsModal);
  });
  Show();
  Perform(CM_ACTIVATE, 0, 0);
  FModalResult = mrNone;
  do {
    // Each pass handles one message. Ending the application gives mrCancel without asking
    // OnCloseQuery or OnClose.
    if (Application) Application->HandleMessage();
    if (Application && Application->Terminated()) {
      FModalResult = mrCancel;
    } else if (FModalResult != mrNone) {
      TCloseAction Action = caNone;
      if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
      }
      // A veto from OnCloseQuery or caNone from OnClose resets the result, and the loop goes on.
      // caFree posts a release, so the form is freed after ShowModal has returned.
      if (Action == caNone) FModalResult = mrNone;
      if (Action == caFree) Release();
    }
  } while (FModalResult == mrNone);
  const TModalResult Result = FModalResult;
  Perform(CM_DEACTIVATE, 0, 0);
  Hide();
  return Result;
}

void TCustomForm::WMClose(TMessage&) {
  Close();
}

// ---- activation and focus --------------------------------------------------------------------

void TCustomForm::WMActivate(TMessage& Message) {
  // WA_ACTIVE and WA_CLICKACTIVE both count as activation.
  SetActive(LOWORD(Message.WParam) != WA_INACTIVE);
}

void TCustomForm::SetActive(bool Value) {
  FActive = Value;
  if (!Value) return;
  // With no active control yet, the first control FindNextControl yields becomes active, except at
  // design time.
  if (!FActiveControl && !ComponentState().Contains(csDesigning)) {
    if (TWinControl* First = FindNextControl(nullptr, true, true, false)) FActiveControl = First;
  }
  SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  HWND Target = FActiveControl ? FActiveControl->Handle() : Handle();
  // Focus is set only when it is elsewhere, so an already focused window gets no repeated focus
  // messages.
  if (Target && GetFocus() != Target) ::SetFocus(Target);
}

TWinControl* TCustomForm::ActiveControl() const {
  return FActiveControl;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  // A control other than nullptr must be a different control on this form and able to take focus.
  // While loading, focusability is not checked here; Loaded checks it.
  if (Control && !(Control != this && GetParentForm(Control) == this &&
                   (ComponentState().Contains(csLoading) || Control->CanFocus())))
    throw EInvalidOperation(CannotFocus);
  FActiveControl = Control;
  // Focus moves only on an active form that is not loading; otherwise activation applies it later.
  if (!ComponentState().Contains(csLoading) && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
  const bool WasActive = FActive;
  SetActiveControl(Control);
  if (!WasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  // An active form already holds focus; a hidden or disabled form cannot take it.
  if (FActive) return;
  if (!FVisible || !FEnabled) throw EInvalidOperation(CannotFocus);
  SetWindowFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  // When a control is removed, focus tracking falls back to its parent, and the active control is
  // cleared if it lies inside.
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (Control->ContainsControl(FActiveControl)) SetActiveControl(nullptr);
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  // While focus changes are suspended, the call reports success and changes nothing.
  if (FFocusSuspend > 0) return true;
  // Each call takes a number. If a handler run by CM_DEACTIVATE, CM_ACTIVATE, CM_EXIT or CM_ENTER
  // sets focus again, the count moves on, and this older call returns false, leaving the rest to
  // the newer one.
  const int Count = ++FFocusCount;
  auto Unchanged = [&] { return FFocusCount == Count; };
  FActiveControl = Control != this ? Control : nullptr;
  if (Screen) Screen->SetActive(this, Control);
  // A control already being focused returns at once. Clear removes the flag at scope end only if
  // the control still exists.
  if (Control->FControlState.Contains(csFocusing)) return true;
  Control->FControlState.Include(csFocusing);
  struct TClearFocusing {
    TWinControl* Control;
    std::shared_ptr<const TObjectLife> Life;
    ~TClearFocusing() {
      if (Life->Alive) Control->FControlState.Exclude(csFocusing);
    }
  } Clear{Control, Control->LifeToken()};
  // Moving focus to another form first deactivates the previously focused form, then activates
  // this one.
  if (Screen && Screen->FocusedForm() != this) {
    if (TCustomForm* Old = Screen->FocusedForm()) {
      Screen->SetFocusedForm(nullptr);
      Old->Perform(CM_DEACTIVATE, 0, 0);
      if (!Unchanged()) return false;
    }
    Screen->SetFocusedForm(this);
    Perform(CM_ACTIVATE, 0, 0);
    if (!Unchanged()) return false;
  }
  if (!FFocusedControl) FFocusedControl = this;
  // Example: from Edit1 in Panel1 to Edit2 in Panel2 on the same form, Edit1 and then Panel1 get
  // CM_EXIT, which leaves the form as the shared parent. Panel2 and then Edit2 get CM_ENTER, and
  // finally the form gets CM_FOCUSCHANGED.
  if (FFocusedControl != Control) {
    // CM_EXIT up from the old control to the last parent the new one does not share.
    while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
      TWinControl* Leaving = FFocusedControl;
      FFocusedControl = FFocusedControl->Parent();
      Leaving->Perform(CM_EXIT, 0, 0);
      if (!Unchanged()) return false;
    }
    // CM_ENTER down from the first parent the old one did not share to the new control.
    while (FFocusedControl != Control) {
      TWinControl* Entering = Control;
      while (Entering->Parent() != FFocusedControl) Entering = Entering->Parent();
      FFocusedControl = Entering;
      Entering->Perform(CM_ENTER, 0, 0);
      if (!Unchanged()) return false;
    }
    Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
  }
  return true;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
  // Only an active form forwards cancel mode, and only to its active control, with the sender in
  // lParam.
  if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

void TCustomForm::CMActivate(TMessage&) {
  // While reading, activation is recorded in fsActivated for AfterConstruction to replay;
  // deactivation while reading is dropped.
  if (ComponentState().Contains(csReading))
    FFormState.Include(fsActivated);
  else
    Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
  if (!ComponentState().Contains(csReading)) Deactivate();
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::CMDialogKey(TMessage& Message) {
  // A negative GetKeyState means the key is down, so this handling applies only when Alt is not
  // held.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Tab moves forward and Shift+Tab backward; with Ctrl held, the key goes to the base
          // class.
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        // Arrow keys move among the siblings of the active control. They are consumed even when
        // there is no active control to move from.
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(
              FActiveControl, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
          Message.Result = 1;
        }
        return;
      default:
        break;
    }
  }
  TWinControl::CMDialogKey(Message);
}

void TCustomForm::WMSysCommand(TMessage& Message) {
  // The low four bits of a system command are used by the system itself, so they are masked before
  // comparing.
  const WPARAM Command = Message.WParam & 0xFFF0;
  // For the main form, minimising and restoring are handed to the application instead of the
  // window.
  if (Application && Application->MainForm() == this) {
    if (Command == SC_MINIMIZE) {
      Application->Minimize();
      return;
    }
    if (Command == SC_RESTORE && IsIconic(FHandle)) {
      Application->Restore();
      return;
    }
  }
  DefaultHandler(Message);
}

// ---- painting --------------------------------------------------------------------------------

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
  // The canvas holds the DC only while Paint runs; the scope exit detaches it and unlocks even if
  // OnPaint throws.
  FCanvas->Lock();
  const TScopeExit AtExit([&] {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
  });
  FCanvas->SetHandle(DC);
  Paint();
}

void TCustomForm::WMPaint(TMessage& Message) {
  // A minimised window is painted by the base class without csCustomPaint; otherwise the flag is
  // set only for the duration of the base call.
  if (FHandle && IsIconic(FHandle)) {
    TWinControl::Dispatch(Message);
    return;
  }
  FControlState.Include(csCustomPaint);
  const TScopeExit AtExit([&] { FControlState.Exclude(csCustomPaint); });
  TWinControl::Dispatch(Message);
}

void TCustomForm::UpdateActions() {
  // Each owned component that is a TIdleUpdater gets its idle update.
  for (int Index = 0; Index < ComponentCount(); ++Index)
    if (auto* Updater = dynamic_cast<TIdleUpdater*>(Components(Index))) Updater->IdleUpdate();
}

bool TCustomForm::IsShortCut(TMessage& Message) {
  const TShortCut Key = ShortCutOfKeyMessage(Message);
  if (Key == scNone) return false;
  // A shortcut handler may free the form, so every step checks the protector. Action lists are
  // tried first, then the menu, but only for a form without a parent.
  TObjectProtector Protector(this);
  for (int Index = 0; Index < ComponentCount() && Protector.Alive(); ++Index)
    if (auto* List = dynamic_cast<TCustomActionList*>(Components(Index)))
      if (List->IsShortCut(Key)) return true;
  return Protector.Alive() && FMenu && !FParent && FMenu->IsShortCut(Key);
}

namespace {

bool OfferAction(TControl* Control, TBasicAction* Action, bool Execute) {
  // Execute chooses between running the action and updating its state.
  return Control && (Execute ? Control->ExecuteAction(Action) : Control->UpdateAction(Action));
}

// Depth first over visible children only, so a hidden control's children are skipped too; the
// first control that takes the action ends the search.
bool OfferActionToClients(TWinControl* Container, TBasicAction* Action, bool Execute) {
  for (int Index = 0; Index < Container->ControlCount(); ++Index) {
    TControl* Control = Container->Controls(Index);
    if (!Control->Visible()) continue;
    if (OfferAction(Control, Action, Execute)) return true;
    if (auto* Inner = dynamic_cast<TWinControl*>(Control))
      if (OfferActionToClients(Inner, Action, Execute)) return true;
  }
  return false;
}

}  // namespace

void TCustomForm::CMAction(TMessage& Message) {
  auto* Action = reinterpret_cast<TBasicAction*>(Message.LParam);
  const bool Execute = Message.Msg == CM_ACTIONEXECUTE;
  Message.Result = 0;
  if (!Action) return;
  TObjectProtector Protector(this);
  // The offer goes first to the active control, then to the form, then to its visible children.
  // Result 1 tells the sender the action was handled.
  if (OfferAction(FActiveControl, Action, Execute) ||
      (Protector.Alive() && OfferAction(this, Action, Execute)) ||
      (Protector.Alive() && OfferActionToClients(this, Action, Execute)))
    Message.Result = 1;
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE:
      CMAction(Message);
      return;
    case WM_CLOSE:
      WMClose(Message);
      return;
    case WM_ACTIVATE:
      WMActivate(Message);
      return;
    case WM_MOVE:
      // A drop-down list or a pressed button does not follow its window across the screen: the
      // window dragged by its frame (whose clicks the window manager keeps) ends their mode, as a
      // click elsewhere does.
      if (!Parent() && !ParentWindow()) SendCancelMode(this);
      TWinControl::Dispatch(Message);
      return;
    case WM_SYSCOMMAND:
      WMSysCommand(Message);
      return;
    case WM_PAINT:
      WMPaint(Message);
      return;
    case WM_GETMINMAXINFO:
      // The size the user may give the window by its frame follows the form's constraints, so
      // that a window manager asked about it keeps a dialog from being sized below its layout.
      TWinControl::Dispatch(Message);
      // Minimum sizes are applied only when positive, and they only ever raise the track size: a
      // MinWidth of 400 over a base value of 136 gives 400.
      if (auto* Info = reinterpret_cast<MINMAXINFO*>(Message.LParam)) {
        TSizeConstraints* Limits = Constraints();
        if (Limits->MinWidth() > 0)
          Info->ptMinTrackSize.x = std::max<LONG>(Info->ptMinTrackSize.x, Limits->MinWidth());
        if (Limits->MinHeight() > 0)
          Info->ptMinTrackSize.y = std::max<LONG>(Info->ptMinTrackSize.y, Limits->MinHeight());
      }
      return;
    case WM_SIZE:
      // The state follows the window's real size changes. A restore counts only while showing, so
      // a state set before showing survives moves and resizes of the hidden window.
      if (Message.WParam == SIZE_MINIMIZED)
        FWindowState = wsMinimized;
      else if (Message.WParam == SIZE_MAXIMIZED)
        FWindowState = wsMaximized;
      else if (Message.WParam == SIZE_RESTORED && FShowing)
        // A hidden window is neither minimised nor maximised on the screen; the state it is to
        // take when shown stays as set (moving or resizing it before then does not reset it).
        FWindowState = wsNormal;
      TWinControl::Dispatch(Message);
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(Message);
      return;
    case CM_ACTIVATE:
      CMActivate(Message);
      return;
    case CM_DEACTIVATE:
      CMDeactivate(Message);
      return;
    case CM_DIALOGKEY:
      CMDialogKey(Message);
      return;
    case WM_NEXTDLGCTL:
      // lParam 0: wParam 0 moves to the next control, anything else to the previous one;
      // otherwise wParam names the window to focus.
      if (Message.LParam == 0) {
        SelectNext(FActiveControl, Message.WParam == 0, true);
      } else if (TWinControl* Target = FindControl(reinterpret_cast<HWND>(Message.WParam))) {
        if (Target->CanFocus()) Target->SetFocus();
      }
      // The message is always marked as handled, whether or not focus moved.
      Message.Result = 0;
      return;
    case CM_RELEASE:
      CMRelease(Message);
      return;
    // The non-client messages go through the menu-bar handling, which calls the base class first.
    case WM_NCPAINT:
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
      MenuBarMessage(Message);
      return;
    default:
      TWinControl::Dispatch(Message);
      return;
  }
}
