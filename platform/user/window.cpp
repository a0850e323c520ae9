// Window classes, creation and destruction, the tree, stored values and text.

#include "platform/user/window.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/unicode.h"
#include "platform/user/button.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/user/message.h"

using namespace UserImpl;

namespace {

// Classes are owned through unique_ptr, so the TWindowClass pointers windows keep stay put while
// the vector grows. Atoms start at 0xC100 and only count up, so an unregistered class's atom is
// never handed out again.
struct TClassTable {
  std::vector<std::unique_ptr<TWindowClass>> Classes;
  ATOM NextAtom = 0xC100;
};

// The classes the system provides to every program, registered with the table.
void AddSystemClasses(TClassTable& Table) {
  // Added first, so the button class always takes the first atom.
  auto Button = std::make_unique<TWindowClass>();
  Button->Atom = Table.NextAtom++;
  Button->Name = ButtonClassName;
  Button->Style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
  Button->Proc = ButtonWindowProc;
  // Each button window gets two LONG_PTR slots of extra bytes.
  Button->WindowExtra = int(2 * sizeof(LONG_PTR));
  Table.Classes.push_back(std::move(Button));
}

TClassTable& Classes() {
  // Built on first use; the static's initialization runs once even when threads race to it.
  static TClassTable Instance = [] {
    TClassTable Table;
    AddSystemClasses(Table);
    return Table;
  }();
  return Instance;
}

// Case folds only ASCII letters: "Button" and "BUTTON" match, while other bytes must be equal.
// Lengths are compared first, so a prefix never matches.
bool SameName(const std::string& A, const char* B) {
  size_t Length = std::strlen(B);
  if (A.size() != Length) return false;
  for (size_t I = 0; I < Length; ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'A' && X <= 'Z') X = char(X - 'A' + 'a');
    if (Y >= 'A' && Y <= 'Z') Y = char(Y - 'A' + 'a');
    if (X != Y) return false;
  }
  return true;
}

// A class named by string or by atom (MAKEINTRESOURCE form).
TWindowClass* LookupClassLocked(LPCSTR Name) {
  // An atom compares against the pointer's low 16 bits; a string goes through SameName, so lookups
  // ignore ASCII case.
  if (!Name) return nullptr;
  for (auto& Class : Classes().Classes) {
    if (IS_INTRESOURCE(Name)) {
      if (Class->Atom == ATOM(reinterpret_cast<uintptr_t>(Name))) return Class.get();
    } else if (SameName(Class->Name, Name)) {
      return Class.get();
    }
  }
  return nullptr;
}

// Values are gathered under the lock and the message sent after release, because the parent's
// procedure may call back in. Top-level, popup and WS_EX_NOPARENTNOTIFY windows tell nobody; the
// id is cut to 16 bits in wParam's high word.
void SendParentNotify(HWND Handle, UINT Event) {
  HWND Parent = nullptr;
  LONG_PTR Id = 0;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || !IsChildWindow(Window) || (Window->Style & WS_POPUP) ||
        (Window->ExStyle & WS_EX_NOPARENTNOTIFY))
      return;
    Parent = Window->Parent->Handle;
    Id = Window->Id;
  }
  SendMessage(Parent, WM_PARENTNOTIFY, MAKEWPARAM(WORD(Event), WORD(Id)), LPARAM(Handle));
}

// WM_DESTROY to the window, then to its children, parents first.
void SendDestroyMessages(HWND Handle) {
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return;
    // Marked before any message, so a DestroyWindow made from a WM_DESTROY handler returns at once
    // instead of starting over.
    Window->DestroyStarted = true;
  }
  // A caret owned by this window goes before its WM_DESTROY handler runs.
  if (GetCaretInfo().Window == Handle) DestroyCaret();
  {
    bool Active;
    {
      TGuard Lock(Mutex());
      Active = InputLocked().Active == Handle;
    }
    // Activation moves on before WM_DESTROY, so the dying window is no longer active when its
    // handler runs.
    if (Active) ActivateOtherWindow(Handle);
  }
  SendMessage(Handle, WM_DESTROY, 0, 0);
  // Children are read after WM_DESTROY, so ones the handler made or destroyed are counted as they
  // then stand; the recursion reaches each child before that child's own children.
  std::vector<HWND> Children;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    // The handler may have freed the window already.
    if (!Window) return;
    for (TWindow* Child : Window->Children) Children.push_back(Child->Handle);
  }
  for (HWND Child : Children) SendDestroyMessages(Child);
}

// WM_NCDESTROY to the children, then to the window, and the records go.
void FreeWindowTree(HWND Handle) {
  // Children are freed first, so each child gets WM_NCDESTROY before its parent, the reverse of
  // SendDestroyMessages.
  std::vector<HWND> Children;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return;
    for (TWindow* Child : Window->Children) Children.push_back(Child->Handle);
  }
  for (HWND Child : Children) FreeWindowTree(Child);
  // The driver hears of the end before the window's own WM_NCDESTROY.
  NotifyDriverWindowDestroyed(Handle);
  SendMessage(Handle, WM_NCDESTROY, 0, 0);
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return;
  // A child created by a WM_NCDESTROY handler is freed with its parent.
  while (!Window->Children.empty()) {
    TWindow* Late = Window->Children.front();
    ForgetWindowLocked(Late);
    FreeWindowLocked(Late);
  }
  ForgetWindowLocked(Window);
  FreeWindowLocked(Window);
}

}  // namespace

// ---- classes ---------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* Class) {
  // The name must be a string: atom-form names and names already registered in any ASCII case give
  // 0. Negative extra sizes become 0.
  if (!Class || !Class->lpszClassName || !Class->lpfnWndProc) return 0;
  TGuard Lock(Mutex());
  if (IS_INTRESOURCE(Class->lpszClassName) || LookupClassLocked(Class->lpszClassName)) return 0;
  auto Record = std::make_unique<TWindowClass>();
  Record->Atom = Classes().NextAtom++;
  Record->Name = Class->lpszClassName;
  Record->Style = Class->style;
  Record->Proc = Class->lpfnWndProc;
  Record->ClassExtra = std::max(0, Class->cbClsExtra);
  Record->WindowExtra = std::max(0, Class->cbWndExtra);
  Record->Instance = Class->hInstance;
  Record->Icon = Class->hIcon;
  Record->Cursor = Class->hCursor;
  Record->Background = Class->hbrBackground;
  ATOM Atom = Record->Atom;
  Classes().Classes.push_back(std::move(Record));
  return Atom;
}

// Instance is not used. A class still used by any window stays, since windows keep a pointer to
// it; erasing the record destroys it.
BOOL UnregisterClassA(LPCSTR ClassName, HINSTANCE Instance) {
  TGuard Lock(Mutex());
  TWindowClass* Class = LookupClassLocked(ClassName);
  if (!Class) return FALSE;
  for (TWindow* Window : AllWindowsLocked())
    if (Window->Class == Class) return FALSE;
  auto& List = Classes().Classes;
  List.erase(std::remove_if(List.begin(), List.end(), [&](auto& C) { return C.get() == Class; }), List.end());
  return TRUE;
}

// Instance is not used; the class name in the result is the caller's own pointer, which may be in
// atom form.
BOOL GetClassInfoA(HINSTANCE Instance, LPCSTR ClassName, WNDCLASSA* Result) {
  TGuard Lock(Mutex());
  TWindowClass* Class = LookupClassLocked(ClassName);
  if (!Class || !Result) return FALSE;
  Result->style = Class->Style;
  Result->lpfnWndProc = Class->Proc;
  Result->cbClsExtra = Class->ClassExtra;
  Result->cbWndExtra = Class->WindowExtra;
  Result->hInstance = Class->Instance;
  Result->hIcon = Class->Icon;
  Result->hCursor = Class->Cursor;
  Result->hbrBackground = Class->Background;
  Result->lpszMenuName = nullptr;
  Result->lpszClassName = ClassName;
  return TRUE;
}

// A window with no class record reports a fixed name. The copy is cut to MaxCount - 1 bytes: for
// "Button" and MaxCount 4 the buffer holds "But" and 3 comes back.
int GetClassNameA(HWND Handle, LPSTR Buffer, int MaxCount) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Buffer || MaxCount <= 0) return 0;
  std::string Name = Window->Class ? Window->Class->Name : std::string("#32769");
  size_t Count = std::min(Name.size(), size_t(MaxCount - 1));
  std::memcpy(Buffer, Name.data(), Count);
  Buffer[Count] = 0;
  return int(Count);
}

// Values come from the class, which every window of the class shares; an unknown index or a window
// without a class gives 0.
ULONG_PTR GetClassLongPtrA(HWND Handle, int Index) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Window->Class) return 0;
  TWindowClass* Class = Window->Class;
  switch (Index) {
    case GCL_STYLE:
      return Class->Style;
    case GCL_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(Class->Proc);
    case GCL_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(Class->Cursor);
    case GCL_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(Class->Background);
    case GCL_HICON:
      return reinterpret_cast<ULONG_PTR>(Class->Icon);
    case GCL_CBWNDEXTRA:
      return ULONG_PTR(Class->WindowExtra);
    case GCL_CBCLSEXTRA:
      return ULONG_PTR(Class->ClassExtra);
    case GCW_ATOM:
      return Class->Atom;
    default:
      return 0;
  }
}

DWORD GetClassLongA(HWND Handle, int Index) {
  // Cut to 32 bits, so pointer indexes lose their high half on a 64-bit build.
  return DWORD(GetClassLongPtrA(Handle, Index));
}

// Only four indexes change anything. A new GCL_WNDPROC affects windows created afterwards;
// existing windows copied the class procedure into their own Proc at creation.
ULONG_PTR SetClassLongPtrA(HWND Handle, int Index, LONG_PTR Value) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Window->Class) return 0;
  TWindowClass* Class = Window->Class;
  ULONG_PTR Old = 0;
  switch (Index) {
    case GCL_STYLE:
      Old = Class->Style;
      Class->Style = UINT(Value);
      break;
    case GCL_WNDPROC:
      Old = reinterpret_cast<ULONG_PTR>(Class->Proc);
      Class->Proc = reinterpret_cast<WNDPROC>(Value);
      break;
    case GCL_HCURSOR:
      Old = reinterpret_cast<ULONG_PTR>(Class->Cursor);
      Class->Cursor = reinterpret_cast<HCURSOR>(Value);
      break;
    case GCL_HBRBACKGROUND:
      Old = reinterpret_cast<ULONG_PTR>(Class->Background);
      Class->Background = reinterpret_cast<HBRUSH>(Value);
      break;
    default:
      return 0;
  }
  return Old;
}

// ---- creation and destruction -----------------------------------------------------------------

HWND CreateWindowExA(DWORD ExStyle, LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y, int Width,
                     int Height, HWND ParentHandle, HMENU Menu, HINSTANCE Instance, LPVOID Param) {
  HWND Handle = nullptr;
  CREATESTRUCTA Create{};
  {
    TGuard Lock(Mutex());
    TMessageQueue& Queue = CurrentQueueLocked();
    TWindowClass* Class = LookupClassLocked(ClassName);
    if (!Class) return nullptr;
    // A message-only parent is dropped, so such a window is made as a plain top-level window.
    if (ParentHandle == HWND_MESSAGE) ParentHandle = nullptr;
    TWindow* Parent = ParentHandle ? FindLocked(ParentHandle) : nullptr;
    if (ParentHandle && !Parent) return nullptr;
    TWindow* Desktop = DesktopLocked();
    TWindow* Owner = nullptr;
    if (Style & WS_CHILD) {
      if (!Parent) return nullptr;
    } else {
      // A non-child's parent argument becomes its owner, taken as the root of that window, and its
      // parent is always the desktop.
      if (Parent && Parent != Desktop) Owner = RootLocked(Parent);
      Parent = Desktop;
      Style |= WS_CLIPSIBLINGS;
      // An overlapped window always gets a caption.
      if (!(Style & WS_POPUP)) Style |= WS_CAPTION;
    }
    if (X == CW_USEDEFAULT) {
      // Y is taken with X: a top-level window lands at (26, 26) and a child at (0, 0).
      X = (Style & WS_CHILD) ? 0 : 26;
      Y = (Style & WS_CHILD) ? 0 : 26;
    }
    if (Width == CW_USEDEFAULT) {
      // Three quarters of the desktop's client area: 1920 by 1080 gives 1440 by 810. A child
      // defaults to zero size.
      Width = (Style & WS_CHILD) ? 0 : Desktop->Client.right * 3 / 4;
      Height = (Style & WS_CHILD) ? 0 : Desktop->Client.bottom * 3 / 4;
    }
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    auto Window = std::make_unique<TWindow>();
    Window->Class = Class;
    Window->Proc = Class->Proc;
    // Visibility is held back and given at the end through ShowWindow, after WM_CREATE has run.
    Window->Style = Style & ~WS_VISIBLE;
    Window->ExStyle = ExStyle;
    // A child's handle argument is its identifier, a top-level window's its menu bar.
    Window->Id = LONG_PTR(reinterpret_cast<uintptr_t>(Menu));
    Window->Instance = Instance;
    Window->Parent = Parent;
    Window->Owner = Owner;
    Window->ThreadId = Queue.ThreadId;
    Window->Window = RECT{X, Y, X + Width, Y + Height};
    Window->Client = Window->Window;
    Window->Normal = Window->Window;
    Window->Extra.assign(size_t(Class->WindowExtra), 0);
    TWindow* Added = AddWindowLocked(std::move(Window));
    // WS_EX_TOPMOST counts only for non-child windows.
    LinkWindowLocked(Added, (ExStyle & WS_EX_TOPMOST) && !(Style & WS_CHILD) ? HWND_TOPMOST : HWND_TOP);
    Handle = Added->Handle;
    Create.lpCreateParams = Param;
    Create.hInstance = Instance;
    Create.hMenu = Menu;
    // hwndParent keeps the caller's argument, not the desktop that became the parent.
    Create.hwndParent = ParentHandle;
    Create.cx = Width;
    Create.cy = Height;
    Create.x = X;
    Create.y = Y;
    Create.style = LONG(Style);
    Create.lpszName = WindowName;
    Create.lpszClass = ClassName;
    Create.dwExStyle = ExStyle;
  }

  // Asked of resizable and overlapped windows once the record exists, so the handler can use the
  // handle. A max track below the min track cannot invert the clamp: with min 112 and max 100, a
  // width of 50 becomes 112.
  if ((Style & WS_THICKFRAME) || !(Style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO Info{};
    int FrameX = GetSystemMetrics(SM_CXFRAME), FrameY = GetSystemMetrics(SM_CYFRAME);
    Info.ptMaxSize =
        POINT{GetSystemMetrics(SM_CXSCREEN) + 2 * FrameX, GetSystemMetrics(SM_CYSCREEN) + 2 * FrameY};
    Info.ptMaxPosition = POINT{-FrameX, -FrameY};
    Info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    Info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(Handle, WM_GETMINMAXINFO, 0, LPARAM(&Info));
    int Width2 = std::clamp<int>(Create.cx, Info.ptMinTrackSize.x,
                                 std::max(Info.ptMinTrackSize.x, Info.ptMaxTrackSize.x));
    int Height2 = std::clamp<int>(Create.cy, Info.ptMinTrackSize.y,
                                  std::max(Info.ptMinTrackSize.y, Info.ptMaxTrackSize.y));
    // The lock was released for WM_GETMINMAXINFO, so the window is looked up again.
    TGuard Lock(Mutex());
    if (TWindow* Window = FindLocked(Handle)) {
      Window->Window.right = Window->Window.left + Width2;
      Window->Window.bottom = Window->Window.top + Height2;
      Window->Client = Window->Window;
      Window->Normal = Window->Window;
      Create.cx = Width2;
      Create.cy = Height2;
    }
  }

  // A refused WM_NCCREATE frees the window without WM_DESTROY.
  if (!SendMessage(Handle, WM_NCCREATE, 0, LPARAM(&Create))) {
    FreeWindowTree(Handle);
    return nullptr;
  }
  RECT WindowRect{};
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return nullptr;
    WindowRect = Window->Window;
  }
  // The client area is worked out from the window rectangle as it stands after WM_NCCREATE, with
  // the lock released around the call.
  RECT Client = CalcClientRect(Handle, WindowRect, true);
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return nullptr;
    Window->Client = Client;
  }
  if (SendMessage(Handle, WM_CREATE, 0, LPARAM(&Create)) == -1) {
    // The window never existed for anyone else: only its storage goes, with WM_NCDESTROY.
    FreeWindowTree(Handle);
    return nullptr;
  }
  // A WM_CREATE handler may have destroyed the window itself.
  if (!IsWindow(Handle)) return nullptr;
  {
    RECT C{};
    {
      TGuard Lock(Mutex());
      TWindow* Window = FindLocked(Handle);
      if (!Window) return nullptr;
      C = Window->Client;
      // Marked finished before WM_SIZE and WM_MOVE go out.
      Window->CreateFinished = true;
    }
    // Sizes and coordinates go as 16-bit words, so a left edge of -5 arrives as 65531.
    SendMessage(Handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(C.right - C.left), WORD(C.bottom - C.top)));
    SendMessage(Handle, WM_MOVE, 0, MAKELPARAM(WORD(C.left), WORD(C.top)));
  }
  // The parent hears only of a window whose creation succeeded; every handler from here on may
  // destroy it, hence the checks that follow.
  SendParentNotify(Handle, WM_CREATE);
  if (!IsWindow(Handle)) return nullptr;
  if (Style & WS_VISIBLE) ShowWindow(Handle, SW_SHOW);
  return IsWindow(Handle) ? Handle : nullptr;
}

// Fails on a window without a parent (the desktop) or from another thread; a second call while one
// is under way returns TRUE at once.
BOOL DestroyWindow(HWND Handle) {
  bool Child, Visible;
  std::vector<HWND> Owned;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || !Window->Parent) return FALSE;
    if (Window->ThreadId != CurrentThreadId()) return FALSE;
    if (Window->DestroyStarted) return TRUE;
    Window->DestroyStarted = true;
    Child = IsChildWindow(Window);
    Visible = IsVisibleLocked(Window);
  }
  // The parent is told before the window is hidden.
  if (Child) SendParentNotify(Handle, WM_DESTROY);
  if (Visible) {
    if (Child)
      ShowWindow(Handle, SW_HIDE);
    else
      SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  }
  if (!IsWindow(Handle)) return TRUE;
  // Owned windows of the same thread are destroyed first; owned windows of other threads could not
  // be destroyed from here, so they only lose their owner.
  if (!Child) {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return TRUE;
    for (TWindow* Other : AllWindowsLocked()) {
      if (Other->Owner != Window) continue;
      if (Other->ThreadId == Window->ThreadId)
        Owned.push_back(Other->Handle);
      else
        Other->Owner = nullptr;
    }
  }
  for (HWND Popup : Owned) DestroyWindow(Popup);
  {
    // Unlike SendDestroyMessages, the window itself was marked above already.
    TGuard Lock(Mutex());
    if (TWindow* Window = FindLocked(Handle)) Window->DestroyStarted = false;
  }
  SendDestroyMessages(Handle);
  // WM_DESTROY handlers may have freed the window, leaving nothing to free.
  if (!IsWindow(Handle)) return TRUE;
  FreeWindowTree(Handle);
  return TRUE;
}

BOOL IsWindow(HWND Handle) {
  TGuard Lock(Mutex());
  return FindLocked(Handle) != nullptr;
}

HMENU GetMenu(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || (Window->Style & WS_CHILD)) return nullptr;
  // A top-level window's menu shares the Id field; children have none.
  return reinterpret_cast<HMENU>(uintptr_t(Window->Id));
}

BOOL SetMenu(HWND Handle, HMENU Menu) {
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || (Window->Style & WS_CHILD)) return FALSE;
    Window->Id = LONG_PTR(reinterpret_cast<uintptr_t>(Menu));
  }
  SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND Handle, LPDWORD ProcessId) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return 0;
  // Every window reports process id 1.
  if (ProcessId) *ProcessId = 1;
  return Window->ThreadId;
}

// ---- the tree --------------------------------------------------------------------------------

HWND GetDesktopWindow() {
  TGuard Lock(Mutex());
  return DesktopLocked()->Handle;
}

// A child reports its parent, a popup its owner, and an overlapped window null even when it has an
// owner.
HWND GetParent(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return nullptr;
  if (Window->Style & WS_CHILD) return Window->Parent ? Window->Parent->Handle : nullptr;
  if (Window->Style & WS_POPUP) return Window->Owner ? Window->Owner->Handle : nullptr;
  return nullptr;
}

HWND SetParent(HWND Handle, HWND NewParentHandle) {
  HWND OldParent;
  RECT Rect;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    TWindow* Desktop = DesktopLocked();
    if (!Window || Window == Desktop) return nullptr;
    // A null new parent means the desktop.
    TWindow* NewParent = NewParentHandle ? FindLocked(NewParentHandle) : Desktop;
    if (!NewParent) return nullptr;
    // A window cannot become its own descendant.
    if (NewParent == Window || IsDescendantLocked(Window, NewParent)) return nullptr;
    OldParent = Window->Parent ? Window->Parent->Handle : nullptr;
  }
  // The previous visibility, restored by the final SetWindowPos.
  BOOL WasVisible = ShowWindow(Handle, SW_HIDE);
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    // Hiding sends messages, so both windows are looked up again.
    TWindow* NewParent = NewParentHandle ? FindLocked(NewParentHandle) : DesktopLocked();
    if (!Window || !NewParent) return nullptr;
    UnlinkWindowLocked(Window);
    Window->Parent = NewParent;
    LinkWindowLocked(Window, HWND_TOP);
    // The store belongs to a top-level window only; a window moved under a parent draws into its
    // new top-level window's store.
    if (!IsTopLevel(Window)) Window->Store.reset();
    Rect = Window->Window;
  }
  // The old coordinates are kept and now count from the new parent; the window goes to the top of
  // its new siblings.
  SetWindowPos(Handle, HWND_TOP, Rect.left, Rect.top, 0, 0, SWP_NOSIZE | (WasVisible ? SWP_SHOWWINDOW : 0));
  return OldParent;
}

HWND GetAncestor(HWND Handle, UINT Flags) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  // The desktop, having no parent, gives null for every flag.
  if (!Window || !Window->Parent) return nullptr;
  switch (Flags) {
    case GA_PARENT:
      return Window->Parent->Handle;
    case GA_ROOT:
      return RootLocked(Window)->Handle;
    case GA_ROOTOWNER: {
      TWindow* Root = RootLocked(Window);
      while (Root->Owner) Root = Root->Owner;
      return Root->Handle;
    }
    default:
      return nullptr;
  }
}

HWND GetWindow(HWND Handle, UINT Command) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return nullptr;
  // GW_CHILD gives the first child in the list, the same one GetTopWindow gives.
  if (Command == GW_CHILD) return Window->Children.empty() ? nullptr : Window->Children.front()->Handle;
  if (Command == GW_OWNER) return Window->Owner ? Window->Owner->Handle : nullptr;
  if (Command == GW_ENABLEDPOPUP) {
    // Only top-level windows are searched, and the first visible, enabled one owned by this window
    // wins.
    for (TWindow* Other : DesktopLocked()->Children)
      if (Other->Owner == Window && IsVisibleLocked(Other) && IsEnabledLocked(Other)) return Other->Handle;
    return nullptr;
  }
  if (!Window->Parent) return nullptr;
  auto& Siblings = Window->Parent->Children;
  auto Position = std::find(Siblings.begin(), Siblings.end(), Window);
  switch (Command) {
    case GW_HWNDFIRST:
      return Siblings.front()->Handle;
    case GW_HWNDLAST:
      return Siblings.back()->Handle;
    case GW_HWNDNEXT:
      // GW_HWNDNEXT is the sibling after this one in the list, null for the last.
      return Position + 1 < Siblings.end() ? (*(Position + 1))->Handle : nullptr;
    case GW_HWNDPREV:
      return Position > Siblings.begin() ? (*(Position - 1))->Handle : nullptr;
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = Handle ? FindLocked(Handle) : DesktopLocked();
  if (!Window || Window->Children.empty()) return nullptr;
  return Window->Children.front()->Handle;
}

BOOL IsChild(HWND ParentHandle, HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Parent = FindLocked(ParentHandle);
  TWindow* Window = FindLocked(Handle);
  if (!Parent || !Window) return FALSE;
  // The walk climbs only through WS_CHILD windows, so a popup and anything below it are never
  // reported as children of windows above the popup.
  for (TWindow* W = Window; W && (W->Style & WS_CHILD); W = W->Parent)
    if (W->Parent == Parent) return TRUE;
  return FALSE;
}

namespace {

// Depth first, each window before its own children, so grandchildren come right after their
// parent.
void CollectDescendantsLocked(TWindow* Parent, std::vector<HWND>& Out) {
  for (TWindow* Child : Parent->Children) {
    Out.push_back(Child->Handle);
    CollectDescendantsLocked(Child, Out);
  }
}

}  // namespace

// The list is taken under the lock and the procedure called without it; windows destroyed
// meanwhile are skipped and windows made meanwhile are not visited. A null parent means every
// window under the desktop.
BOOL EnumChildWindows(HWND ParentHandle, WNDENUMPROC Proc, LPARAM Param) {
  std::vector<HWND> List;
  {
    TGuard Lock(Mutex());
    TWindow* Parent = ParentHandle ? FindLocked(ParentHandle) : DesktopLocked();
    if (!Parent || !Proc) return FALSE;
    CollectDescendantsLocked(Parent, List);
  }
  for (HWND Child : List) {
    if (!IsWindow(Child)) continue;
    if (!Proc(Child, Param)) return FALSE;
  }
  return TRUE;
}

// Top-level windows only, in the desktop's list order; the first FALSE from Proc stops the walk
// and returns FALSE.
BOOL EnumWindows(WNDENUMPROC Proc, LPARAM Param) {
  std::vector<HWND> List;
  {
    TGuard Lock(Mutex());
    for (TWindow* Window : DesktopLocked()->Children) List.push_back(Window->Handle);
  }
  for (HWND Window : List)
    if (IsWindow(Window) && !Proc(Window, Param)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD ThreadId, WNDENUMPROC Proc, LPARAM Param) {
  std::vector<HWND> List;
  {
    TGuard Lock(Mutex());
    for (TWindow* Window : DesktopLocked()->Children)
      if (Window->ThreadId == ThreadId) List.push_back(Window->Handle);
  }
  for (HWND Window : List)
    if (IsWindow(Window) && !Proc(Window, Param)) return FALSE;
  return TRUE;
}

// Top-level windows only; the class name ignores ASCII case, the title must match exactly, and a
// null argument matches anything.
HWND FindWindowA(LPCSTR ClassName, LPCSTR WindowName) {
  TGuard Lock(Mutex());
  for (TWindow* Window : DesktopLocked()->Children) {
    if (ClassName && (!Window->Class || !SameName(Window->Class->Name, ClassName))) continue;
    if (WindowName && Window->Text != WindowName) continue;
    return Window->Handle;
  }
  return nullptr;
}

BOOL BringWindowToTop(HWND Handle) {
  return SetWindowPos(Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- stored values ---------------------------------------------------------------------------

namespace {

// The WM_STYLECHANGING handler may rewrite styleNew, and that value is what gets stored; the old
// style comes back.
LONG_PTR SetStyle(HWND Handle, int Index, DWORD Value) {
  DWORD Old;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return 0;
    Old = Index == GWL_STYLE ? Window->Style : Window->ExStyle;
  }
  STYLESTRUCT Styles{Old, Value};
  SendMessage(Handle, WM_STYLECHANGING, WPARAM(Index), LPARAM(&Styles));
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return 0;
    if (Index == GWL_STYLE) {
      Window->Style = Styles.styleNew;
    } else {
      // WS_EX_TOPMOST changes only through SetWindowPos.
      Window->ExStyle = (Styles.styleNew & ~WS_EX_TOPMOST) | (Window->ExStyle & WS_EX_TOPMOST);
    }
  }
  SendMessage(Handle, WM_STYLECHANGED, WPARAM(Index), LPARAM(&Styles));
  // The driver hears only when the layered bit actually flips.
  if (Index == GWL_EXSTYLE && ((Old ^ Styles.styleNew) & WS_EX_LAYERED)) NotifyDriverWindowChanged(Handle);
  return LONG_PTR(Old);
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND Handle, int Index) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return 0;
  switch (Index) {
    case GWL_STYLE:
      return LONG_PTR(Window->Style);
    case GWL_EXSTYLE:
      return LONG_PTR(Window->ExStyle);
    case GWL_ID:
      return Window->Id;
    case GWL_USERDATA:
      return Window->UserData;
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(Window->Proc);
    case GWL_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(Window->Instance);
    case GWL_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(Window->Owner ? Window->Owner->Handle : nullptr);
    default:
      // A non-negative index is a byte offset into the extra bytes and the whole value must fit:
      // with 16 bytes and an 8-byte LONG_PTR, index 8 works and index 12 gives 0.
      if (Index >= 0 && size_t(Index) + sizeof(LONG_PTR) <= Window->Extra.size()) {
        LONG_PTR Value;
        std::memcpy(&Value, Window->Extra.data() + Index, sizeof(Value));
        return Value;
      }
      return 0;
  }
}

LONG GetWindowLongA(HWND Handle, int Index) {
  if (Index >= 0) {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    // Only four bytes are read here, so index 12 in 16 extra bytes works even where
    // GetWindowLongPtrA refuses it.
    if (!Window || size_t(Index) + sizeof(LONG) > Window->Extra.size()) return 0;
    LONG Value;
    std::memcpy(&Value, Window->Extra.data() + Index, sizeof(Value));
    return Value;
  }
  // Pointers do not fit in 32 bits; as on 64-bit systems, ask with GetWindowLongPtr.
  if (Index == GWL_WNDPROC || Index == GWL_HINSTANCE || Index == GWL_HWNDPARENT) return 0;
  // Other negative indexes go through GetWindowLongPtrA and are cut to 32 bits.
  return LONG(GetWindowLongPtrA(Handle, Index));
}

LONG_PTR SetWindowLongPtrA(HWND Handle, int Index, LONG_PTR Value) {
  if (Index == GWL_STYLE || Index == GWL_EXSTYLE) return SetStyle(Handle, Index, DWORD(Value));
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  // The desktop has no parent and cannot be changed.
  if (!Window || !Window->Parent) return 0;
  LONG_PTR Old = 0;
  switch (Index) {
    case GWL_ID:
      Old = Window->Id;
      Window->Id = Value;
      break;
    case GWL_USERDATA:
      Old = Window->UserData;
      Window->UserData = Value;
      break;
    case GWL_WNDPROC:
      Old = reinterpret_cast<LONG_PTR>(Window->Proc);
      // A null procedure is ignored, though the old one still comes back.
      if (Value) Window->Proc = reinterpret_cast<WNDPROC>(Value);
      break;
    case GWL_HINSTANCE:
      Old = reinterpret_cast<LONG_PTR>(Window->Instance);
      Window->Instance = reinterpret_cast<HINSTANCE>(Value);
      break;
    case GWL_HWNDPARENT: {
      Old = reinterpret_cast<LONG_PTR>(Window->Owner ? Window->Owner->Handle : nullptr);
      // Only a non-child takes an owner; the owner becomes the given window's root, and the window
      // itself or an unknown handle clears it.
      if (!IsChildWindow(Window)) {
        TWindow* Owner = FindLocked(reinterpret_cast<HWND>(Value));
        Window->Owner = Owner && Owner != Window ? RootLocked(Owner) : nullptr;
      }
      break;
    }
    default:
      if (Index >= 0 && size_t(Index) + sizeof(LONG_PTR) <= Window->Extra.size()) {
        std::memcpy(&Old, Window->Extra.data() + Index, sizeof(Old));
        // An index that does not fit leaves the bytes alone and returns 0.
        std::memcpy(Window->Extra.data() + Index, &Value, sizeof(Value));
      }
      break;
  }
  return Old;
}

LONG SetWindowLongA(HWND Handle, int Index, LONG Value) {
  if (Index >= 0) {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || size_t(Index) + sizeof(LONG) > Window->Extra.size()) return 0;
    LONG Old;
    std::memcpy(&Old, Window->Extra.data() + Index, sizeof(Old));
    std::memcpy(Window->Extra.data() + Index, &Value, sizeof(Value));
    return Old;
  }
  if (Index == GWL_WNDPROC || Index == GWL_HINSTANCE || Index == GWL_HWNDPARENT) return 0;
  // The style is widened as unsigned, so a set high bit stays a high bit and is not sign-extended.
  if (Index == GWL_STYLE || Index == GWL_EXSTYLE)
    return LONG(SetWindowLongPtrA(Handle, Index, LONG_PTR(DWORD(Value))));
  return LONG(SetWindowLongPtrA(Handle, Index, Value));
}

BOOL SetPropA(HWND Handle, LPCSTR Name, HANDLE Data) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Name) return FALSE;
  // Setting a name again replaces its value.
  Window->Props[Name] = Data;
  return TRUE;
}

HANDLE GetPropA(HWND Handle, LPCSTR Name) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Name) return nullptr;
  auto Found = Window->Props.find(Name);
  // An absent property and one stored as null both give null.
  return Found == Window->Props.end() ? nullptr : Found->second;
}

HANDLE RemovePropA(HWND Handle, LPCSTR Name) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !Name) return nullptr;
  auto Found = Window->Props.find(Name);
  if (Found == Window->Props.end()) return nullptr;
  HANDLE Data = Found->second;
  Window->Props.erase(Found);
  return Data;
}

// ---- text ------------------------------------------------------------------------------------

BOOL SetWindowTextA(HWND Window, LPCSTR Text) {
  if (!IsWindow(Window)) return FALSE;
  // The text goes through WM_SETTEXT, so the window procedure decides what is stored; null is sent
  // as an empty string.
  return BOOL(SendMessage(Window, WM_SETTEXT, 0, LPARAM(Text ? Text : "")) != 0);
}

namespace {

bool OwnedByThisThread(HWND Handle, std::string* Text) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window) return false;
  // True for the owning thread, which is sent WM_GETTEXT; for any other thread the stored text is
  // copied out under the lock instead.
  if (Window->ThreadId == CurrentThreadId()) return true;
  if (Text) *Text = Window->Text;
  return false;
}

}  // namespace

int GetWindowTextA(HWND Window, LPSTR Buffer, int MaxCount) {
  if (!Buffer || MaxCount <= 0) return 0;
  // Terminated first, so every later failure leaves an empty string.
  Buffer[0] = 0;
  if (!IsWindow(Window)) return 0;
  std::string Text;
  if (OwnedByThisThread(Window, &Text))
    return int(SendMessage(Window, WM_GETTEXT, WPARAM(MaxCount), LPARAM(Buffer)));
  // The stored text is cut to at most MaxCount - 1 bytes: MaxCount 5 gives at most 4 bytes and a
  // terminator.
  std::string_view Cut = Utf8TruncateBytes(Text, size_t(MaxCount - 1));
  std::memcpy(Buffer, Cut.data(), Cut.size());
  Buffer[Cut.size()] = 0;
  return int(Cut.size());
}

int GetWindowTextLengthA(HWND Window) {
  if (!IsWindow(Window)) return 0;
  std::string Text;
  if (OwnedByThisThread(Window, &Text)) return int(SendMessage(Window, WM_GETTEXTLENGTH, 0, 0));
  // For another thread, the stored text's length in bytes.
  return int(Text.size());
}

std::string GetWindowTextString(HWND Window) {
  int Length = GetWindowTextLengthA(Window);
  if (Length <= 0) return std::string();
  std::string Buffer(size_t(Length) + 1, '\0');
  int Copied = GetWindowTextA(Window, Buffer.data(), Length + 1);
  // Resized to what was copied, since the text may shrink between the two calls.
  Buffer.resize(size_t(std::max(Copied, 0)));
  return Buffer;
}

// ---- enabled state ---------------------------------------------------------------------------

BOOL EnableWindow(HWND Handle, BOOL Enable) {
  // Returns whether the window was disabled before. Enabling clears the style before WM_ENABLE;
  // disabling sends WM_CANCELMODE while still enabled, then sets the style, drops focus and
  // capture held inside the window, and sends WM_ENABLE last.
  bool WasDisabled;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window || !Window->Parent) return FALSE;
    WasDisabled = (Window->Style & WS_DISABLED) != 0;
    if (Enable && WasDisabled) Window->Style &= ~WS_DISABLED;
  }
  if (Enable && WasDisabled) {
    SendMessage(Handle, WM_ENABLE, TRUE, 0);
  } else if (!Enable && !WasDisabled) {
    SendMessage(Handle, WM_CANCELMODE, 0, 0);
    bool TakeFocus;
    {
      TGuard Lock(Mutex());
      TWindow* Window = FindLocked(Handle);
      if (!Window) return FALSE;
      Window->Style |= WS_DISABLED;
      TWindow* Focus = FindLocked(InputLocked().Focus);
      // Focus anywhere in the window's subtree is taken away, not only on the window itself.
      TakeFocus = Focus && (Focus == Window || IsDescendantLocked(Window, Focus));
    }
    if (TakeFocus) SetFocus(nullptr);
    HWND Capture = GetCapture();
    // IsChild climbs only through child windows, so capture held by an owned popup is kept.
    if (Capture && (Capture == Handle || IsChild(Handle, Capture))) ReleaseCapture();
    SendMessage(Handle, WM_ENABLE, FALSE, 0);
  }
  return WasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND Handle) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  return Window && !(Window->Style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- layered windows -------------------------------------------------------------------------

BOOL SetLayeredWindowAttributes(HWND Handle, COLORREF Key, BYTE Alpha, DWORD Flags) {
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    // Only windows with WS_EX_LAYERED keep these values; the driver is told after the lock is
    // released.
    if (!Window || !(Window->ExStyle & WS_EX_LAYERED)) return FALSE;
    Window->LayeredKey = Key;
    Window->LayeredAlpha = Alpha;
    Window->LayeredFlags = Flags;
  }
  NotifyDriverWindowChanged(Handle);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND Handle, COLORREF* Key, BYTE* Alpha, DWORD* Flags) {
  TGuard Lock(Mutex());
  TWindow* Window = FindLocked(Handle);
  if (!Window || !(Window->ExStyle & WS_EX_LAYERED)) return FALSE;
  // Any of the three outputs may be null.
  if (Key) *Key = Window->LayeredKey;
  if (Alpha) *Alpha = Window->LayeredAlpha;
  if (Flags) *Flags = Window->LayeredFlags;
  return TRUE;
}
