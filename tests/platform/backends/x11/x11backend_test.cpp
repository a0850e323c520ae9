// The X11 back end under Xvfb: windows, presents, input, window-manager actions, properties and
// the lost display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/user/desktopservices.h"
#include "platform/user/monitor.h"

// Xlib last: its macros (None, Status, KeyPress...) would rename the class library's names.
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include "tests/platform/backends/x11/x11fixture.h"

using namespace X11Test;

namespace {

// ---- choosing the back end -------------------------------------------------------------------

class TScopedEnvironment {
 public:
  explicit TScopedEnvironment(const char* Name) : FName(Name) {
    if (const char* Value = std::getenv(Name)) FSaved = Value;
  }
  ~TScopedEnvironment() {
    if (FSaved) {
      setenv(FName, FSaved->c_str(), 1);
    } else {
      unsetenv(FName);
    }
  }
  void Set(const char* Value) {
    if (Value) {
      setenv(FName, Value, 1);
    } else {
      unsetenv(FName);
    }
  }

 private:
  const char* FName;
  std::optional<std::string> FSaved;
};

TEST(X11BackendChoice, EnvironmentDecides) {
  struct TCase {
    const char* Name;
    const char* Forced;   // KORCAM_BACKEND
    const char* Display;  // DISPLAY
    TBackendKind Expected;
  };
  const TCase Cases[] = {
      {"a display and nothing forced", nullptr, ":5", TBackendKind::X11},
      {"no display", nullptr, nullptr, TBackendKind::Headless},
      {"an empty display", nullptr, "", TBackendKind::Headless},
      {"headless forced despite a display", "headless", ":5", TBackendKind::Headless},
      {"x11 forced without a display (starting it will fail)", "x11", nullptr, TBackendKind::X11},
      {"any case", "HeadLess", ":5", TBackendKind::Headless},
      {"an unknown name falls back to DISPLAY", "wayland", ":5", TBackendKind::X11},
  };
  TScopedEnvironment Forced("KORCAM_BACKEND"), Display("DISPLAY");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Forced.Set(Case.Forced);
    Display.Set(Case.Display);
    EXPECT_EQ(ChooseBackend(), Case.Expected);
  }
  EXPECT_STREQ(BackendName(TBackendKind::X11), "x11");
  EXPECT_STREQ(BackendName(TBackendKind::Headless), "headless");
}

TEST(X11BackendChoice, NoServerNoBackend) {
  EXPECT_FALSE(X11BackendAvailable(":4999"));
  EXPECT_FALSE(StartX11Backend(":4999"));
  EXPECT_FALSE(X11BackendRunning());
}

// ---- presents --------------------------------------------------------------------------------

class X11Windows : public TX11BackendTest {
 protected:
  // Waits until the X window shows exactly what the model's store holds there.
  void ExpectShowsStore(HWND Window, ::Window Id) {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Expected, Shown;
    bool Same = PumpUntil([&] {
      Expected = ExpectedPixels(Window, Width, Height);
      // Not a blank store compared with a blank window: the picture must be there.
      if (Expected.empty() ||
          std::count(Expected.begin(), Expected.end(), Expected[0]) == long(Expected.size()))
        return false;
      Shown = Other->Pixels(Id, Width, Height);
      return Shown == Expected;
    });
    ASSERT_TRUE(Same) << "the X window does not show the store (" << Width << " x " << Height << ")";
  }

  void Restart(bool SharedMemory) {
    StopX11Backend();
    TX11StartOptions Options;
    Options.DisplayName = Server->Name().c_str();
    Options.UseSharedMemory = SharedMemory;
    ASSERT_TRUE(StartX11Backend(Options));
  }

  void TearDown() override {
    StopManager();
    TX11BackendTest::TearDown();
  }

  // Runs openbox on the test server and starts the back end again once it is up: the back end
  // reads what the manager supports once, at its first window. False when openbox is missing.
  bool StartManager() {
    FManager = TDesktopProgram::Start(Server->Name(), "openbox", {});
    if (!FManager) return false;
    EXPECT_TRUE(PumpUntil(
        [&] { return !Other->LongProperty(Other->Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); },
        15000));
    PumpFor(300);
    Restart(false);
    return true;
  }
  // Ends the manager, also when a test stopped half-way. The properties it leaves on the root
  // would make later tests think one still runs.
  void StopManager() {
    if (!FManager) return;
    FManager.reset();
    Display* Server = Other->Get();
    XDeleteProperty(Server, Other->Root(), Other->Intern("_NET_SUPPORTING_WM_CHECK"));
    XDeleteProperty(Server, Other->Root(), Other->Intern("_NET_SUPPORTED"));
    XSync(Server, False);
  }
  // The manager has taken the window: it gave it a WM_STATE.
  bool Managed(::Window Id) {
    return !Other->LongProperty(Id, "WM_STATE", Other->Intern("WM_STATE")).empty();
  }
  bool HasState(::Window Id, const char* Name) {
    const std::vector<unsigned long> States = Other->LongProperty(Id, "_NET_WM_STATE", XA_ATOM);
    return std::find(States.begin(), States.end(), Other->Intern(Name)) != States.end();
  }
  // What a task bar asks of the manager for a window (a change of state, an activation).
  void AskTheManager(::Window Id, const char* Type, long Data0) {
    XEvent Event{};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = Id;
    Event.xclient.message_type = Other->Intern(Type);
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = Data0;
    Event.xclient.data.l[1] = CurrentTime;
    XSendEvent(Other->Get(), Other->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &Event);
    XFlush(Other->Get());
  }

 private:
  std::unique_ptr<TDesktopProgram> FManager;
};

TEST_F(X11Windows, PresentsShowTheStore) {
  struct TCase {
    const char* Name;
    DWORD Style;
    bool SharedMemory;
  };
  const TCase Cases[] = {
      {"caption-less window, shared memory: the whole window", WS_POPUP | WS_BORDER, true},
      {"captioned window: the client area, the manager draws the frame", WS_OVERLAPPEDWINDOW, true},
      {"caption-less window without shared memory (a remote display)", WS_POPUP | WS_BORDER, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Restart(Case.SharedMemory);
    SetPainter(nullptr);
    HWND Window = CreateTestWindow(0, Case.Style, 40, 30, 161, 97);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    ExpectShowsStore(Window, Id);

    // A later paint of one part reaches the screen as that part.
    SetPainter([](HWND, HDC DC, const RECT& Client) {
      RECT Part{10, 10, 60, 40};
      HBRUSH Brush = CreateSolidBrush(RGB(1, 2, 3));
      FillRect(DC, &Part, Brush);
      DeleteObject(Brush);
    });
    RECT Part{10, 10, 60, 40};
    InvalidateRect(Window, &Part, FALSE);
    ExpectShowsStore(Window, Id);
    DestroyWindow(Window);
    EXPECT_TRUE(PumpUntil([&] { return !Other->Exists(Id); }));
  }
}

TEST_F(X11Windows, WindowsShownBeforeTheStartAreMirrored) {
  StopX11Backend();
  HWND Window = CreateTestWindow(0, WS_POPUP, 10, 10, 80, 60);
  ShowWindow(Window, SW_SHOW);
  UpdateWindow(Window);
  TX11StartOptions Options;
  Options.DisplayName = Server->Name().c_str();
  ASSERT_TRUE(StartX11Backend(Options));
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  ExpectShowsStore(Window, Id);
}

// The monitors the server shows its screen on become the window system's monitors, the primary
// one first, whatever order the server lists them in; without any, the screen is one monitor.
TEST_F(X11Windows, TheServersMonitorsBecomeTheWindowSystemsMonitors) {
  Display* Peer = Other->Get();
  XRRScreenResources* Resources = XRRGetScreenResources(Peer, Other->Root());
  ASSERT_NE(Resources, nullptr);
  ASSERT_GT(Resources->noutput, 0);
  // The second monitor first, then the primary one in place of the screen's own.
  XRRMonitorInfo* Right = XRRAllocateMonitor(Peer, 0);
  Right->name = Other->Intern("KorcamRight");
  Right->x = 600;
  Right->width = 424;
  Right->height = 500;
  Right->mwidth = 110;
  Right->mheight = 130;
  XRRSetMonitor(Peer, Other->Root(), Right);
  XRRMonitorInfo* Left = XRRAllocateMonitor(Peer, 1);
  Left->name = Other->Intern("KorcamLeft");
  Left->primary = True;
  Left->width = 600;
  Left->height = 768;
  Left->mwidth = 160;
  Left->mheight = 200;
  Left->outputs[0] = Resources->outputs[0];
  XRRSetMonitor(Peer, Other->Root(), Left);
  XSync(Peer, False);

  StopX11Backend();
  TX11StartOptions Options;
  Options.DisplayName = Server->Name().c_str();
  ASSERT_TRUE(StartX11Backend(Options));
  const std::vector<RECT> Monitors = GetMonitorRects();
  ASSERT_EQ(Monitors.size(), 2u);
  EXPECT_EQ(Monitors[0].left, 0);
  EXPECT_EQ(Monitors[0].right, 600);
  EXPECT_EQ(Monitors[0].bottom, 768);
  EXPECT_EQ(Monitors[1].left, 600);
  EXPECT_EQ(Monitors[1].right, 1024);
  EXPECT_EQ(Monitors[1].bottom, 500);

  XRRDeleteMonitor(Peer, Other->Root(), Right->name);
  XRRDeleteMonitor(Peer, Other->Root(), Left->name);
  XSync(Peer, False);
  XFree(Right);
  XFree(Left);
  XRRFreeScreenResources(Resources);
  StopX11Backend();
  ASSERT_TRUE(StartX11Backend(Options));
  const std::vector<RECT> One = GetMonitorRects();
  ASSERT_EQ(One.size(), 1u);
  EXPECT_EQ(One[0].right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(One[0].bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(X11Windows, PopUpsAreOverrideRedirect) {
  HWND Main = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  ShowWindow(Main, SW_SHOW);
  ::Window MainId = WaitForXWindow(Main);
  ASSERT_NE(MainId, 0u);
  EXPECT_FALSE(Other->OverrideRedirect(MainId));

  // A drop-down: owned, caption-less, a tool window, shown without activation.
  HWND DropDown =
      CreateTestWindow(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP | WS_BORDER, 120, 180, 100, 80, Main);
  ShowWindow(DropDown, SW_SHOWNOACTIVATE);
  ::Window DropId = WaitForXWindow(DropDown);
  ASSERT_NE(DropId, 0u);
  EXPECT_TRUE(Other->OverrideRedirect(DropId));
  // Its place on the screen is the model's, with no manager in between.
  ::Window Child = 0;
  int X = 0, Y = 0;
  XTranslateCoordinates(Other->Get(), DropId, Other->Root(), 0, 0, &X, &Y, &Child);
  EXPECT_EQ(X, 120);
  EXPECT_EQ(Y, 180);
  EXPECT_EQ(GetActiveWindow(), Main);

  ShowWindow(DropDown, SW_HIDE);
  EXPECT_TRUE(PumpUntil([&] { return !Other->Viewable(DropId); }));
  ShowWindow(DropDown, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return Other->Viewable(DropId); }));
  DestroyWindow(DropDown);
  EXPECT_TRUE(PumpUntil([&] { return !Other->Exists(DropId); }));
  EXPECT_TRUE(Other->Viewable(MainId));
}

// ---- input -----------------------------------------------------------------------------------

TEST_F(X11Windows, ClicksAndWheelArriveAsMouseMessages) {
  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 240, 160);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  Log().clear();
  // X window coordinates are client coordinates of a captioned window.
  Other->SendButton(Id, Button1, true, 30, 20);
  Other->SendButton(Id, Button1, false, 30, 20, Button1Mask);
  Other->SendButton(Id, Button3, true, 31, 21);
  Other->SendButton(Id, Button3, false, 31, 21, Button3Mask);
  Other->SendButton(Id, Button4, true, 31, 21);
  Other->SendButton(Id, Button4, false, 31, 21);
  ASSERT_TRUE(PumpUntil([&] { return Logged(WM_MOUSEWHEEL, Window); }));
  const TLogged* Down = FindLogged(WM_LBUTTONDOWN, Window);
  ASSERT_NE(Down, nullptr);
  EXPECT_EQ(GET_X_LPARAM(Down->LParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(Down->LParam), 20);
  EXPECT_TRUE(Logged(WM_LBUTTONUP, Window));
  const TLogged* Right = FindLogged(WM_RBUTTONUP, Window);
  ASSERT_NE(Right, nullptr);
  EXPECT_EQ(GET_X_LPARAM(Right->LParam), 31);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(FindLogged(WM_MOUSEWHEEL, Window)->WParam), WHEEL_DELTA);
}

TEST_F(X11Windows, ThePointerEnteringAndLeavingMovesTheCursor) {
  HWND Window = CreateTestWindow(0, WS_POPUP, 50, 60, 240, 160);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  Other->SendCrossing(Id, true, 10, 12);
  EXPECT_TRUE(PumpUntil([&] {
    POINT Cursor{};
    GetCursorPos(&Cursor);
    return Cursor.x == 60 && Cursor.y == 72;
  }));
  // Gone to another program's window: the controls must hear that the mouse left them.
  Other->SendCrossing(Id, false, 239, 80);
  EXPECT_TRUE(PumpUntil([&] {
    POINT Cursor{};
    GetCursorPos(&Cursor);
    return WindowFromPoint(Cursor) == nullptr;
  }));
}

// An open pop-up holding the capture (a drop-down, a menu) grabs the pointer, to hear of a click
// anywhere, and the keyboard, so that its keys (Escape, the arrows) reach it also when no
// window of the program has the focus (the tray icon's menu).
TEST_F(X11Windows, APopUpHoldingTheCaptureGrabsThePointerAndTheKeyboard) {
  HWND Main = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  ShowWindow(Main, SW_SHOW);
  HWND DropDown = CreateTestWindow(WS_EX_TOOLWINDOW, WS_POPUP | WS_BORDER, 120, 180, 100, 80, Main);
  ShowWindow(DropDown, SW_SHOWNOACTIVATE);
  ASSERT_NE(WaitForXWindow(DropDown), 0u);
  Display* Server = Other->Get();
  auto OthersCanGrab = [&] {
    int Pointer = XGrabPointer(Server, Other->Root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0,
                               0, CurrentTime);
    if (Pointer == GrabSuccess) XUngrabPointer(Server, CurrentTime);
    int Keyboard = XGrabKeyboard(Server, Other->Root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (Keyboard == GrabSuccess) XUngrabKeyboard(Server, CurrentTime);
    XSync(Server, False);
    return std::pair{Pointer == GrabSuccess, Keyboard == GrabSuccess};
  };
  const std::pair Free{true, true}, Held{false, false};
  // A normal window holding the capture (a drag) needs no grab.
  SetCapture(Main);
  PumpFor(30);
  EXPECT_EQ(OthersCanGrab(), Free);
  // An open drop-down holding it must hear of a click anywhere.
  SetCapture(DropDown);
  EXPECT_TRUE(PumpUntil([&] { return OthersCanGrab() == Held; }));
  ReleaseCapture();
  EXPECT_TRUE(PumpUntil([&] { return OthersCanGrab() == Free; }));
}

TEST_F(X11Windows, KeysArriveAsVirtualKeysAndTypedText) {
  HWND Window = CreateTestWindow(0, WS_POPUP, 50, 60, 120, 80);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(GetFocus(), Window);
  Display* Server = Other->Get();
  unsigned KeyQ = XKeysymToKeycode(Server, XK_q);

  struct TCase {
    const char* Name;
    KeySym Symbol;
    bool Shift;
    int VirtualKey;
    char32_t Typed;  // 0: no WM_CHAR
  };
  const TCase Cases[] = {
      {"a letter", XK_a, false, 'A', U'a'},
      {"with Shift the same key types the capital", XK_a, true, 'A', U'A'},
      {"a digit", XK_7, false, '7', U'7'},
      {"punctuation is an OEM key", XK_semicolon, false, VK_OEM_1, U';'},
      {"a function key types nothing", XK_F1, false, VK_F1, 0},
      {"Enter types a carriage return", XK_Return, false, VK_RETURN, U'\r'},
      {"Delete types nothing", XK_Delete, false, VK_DELETE, 0},
      {"an arrow", XK_Left, false, VK_LEFT, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Log().clear();
    if (Case.Shift) Other->SendKey(Id, XK_Shift_L, true);
    unsigned State = Case.Shift ? ShiftMask : 0;
    Other->SendKey(Id, Case.Symbol, true, State);
    Other->SendKey(Id, Case.Symbol, false, State);
    if (Case.Shift) Other->SendKey(Id, XK_Shift_L, false, ShiftMask);
    ASSERT_TRUE(PumpUntil([&] {
      for (const TLogged& Entry : Log())
        if (Entry.Message == WM_KEYUP && Entry.WParam == WPARAM(Case.VirtualKey)) return true;
      return false;
    }));
    const TLogged* Down = nullptr;
    for (const TLogged& Entry : Log())
      if (Entry.Message == WM_KEYDOWN && Entry.WParam == WPARAM(Case.VirtualKey)) Down = &Entry;
    EXPECT_NE(Down, nullptr);
    PumpFor(30);
    const TLogged* Char = FindLogged(WM_CHAR, Window);
    if (Case.Typed) {
      ASSERT_NE(Char, nullptr);
      EXPECT_EQ(Char->WParam, WPARAM(Case.Typed));
    } else {
      EXPECT_EQ(Char, nullptr);
    }
  }

  // A Ctrl let go while another client had the keyboard never comes: the next key's state says
  // no modifier is held, and the key types its letter, not Ctrl's control character.
  Other->SendKey(Id, XK_Control_L, true);
  ASSERT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_CONTROL) < 0; }));
  Log().clear();
  Other->SendKey(Id, XK_a, true);
  Other->SendKey(Id, XK_a, false);
  ASSERT_TRUE(PumpUntil([&] { return FindLogged(WM_CHAR, Window) != nullptr; }));
  EXPECT_EQ(FindLogged(WM_CHAR, Window)->WParam, WPARAM(U'a'));
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);

  // A Russian layout on the Q key: the key stays VK 'Q' for shortcuts, the text is the letter.
  int PerCode = 0;
  KeySym* Saved = XGetKeyboardMapping(Server, KeyCode(KeyQ), 1, &PerCode);
  std::vector<KeySym> Original(Saved, Saved + PerCode);
  XFree(Saved);
  KeySym Russian[2] = {XK_Cyrillic_shorti, XK_Cyrillic_SHORTI};
  XChangeKeyboardMapping(Server, int(KeyQ), 2, Russian, 1);
  XSync(Server, False);
  PumpFor(100);
  Log().clear();
  Other->SendKeycode(Id, KeyQ, true);
  Other->SendKeycode(Id, KeyQ, false);
  EXPECT_TRUE(PumpUntil([&] { return Logged(WM_CHAR, Window); }));
  const TLogged* Down = FindLogged(WM_KEYDOWN, Window);
  ASSERT_NE(Down, nullptr);
  EXPECT_EQ(Down->WParam, WPARAM('Q'));
  const TLogged* Char = FindLogged(WM_CHAR, Window);
  ASSERT_NE(Char, nullptr);
  EXPECT_EQ(Char->WParam, WPARAM(U'\u0439'));
  XChangeKeyboardMapping(Server, int(KeyQ), PerCode, Original.data(), 1);
  XSync(Server, False);
  PumpFor(50);
}

// ---- what the window manager does ------------------------------------------------------------

TEST_F(X11Windows, ManagerMovesAndResizesReachTheModel) {
  struct TCase {
    const char* Name;
    DWORD Style;
  };
  const TCase Cases[] = {
      {"caption-less: the X window is the window", WS_POPUP | WS_THICKFRAME},
      {"captioned: the X window is the client area", WS_OVERLAPPEDWINDOW},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND Window = CreateTestWindow(0, Case.Style, 50, 60, 200, 150);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    RECT Before{};
    GetWindowRect(Window, &Before);
    Log().clear();
    XMoveResizeWindow(Other->Get(), Id, 300, 210, 180, 120);
    XSync(Other->Get(), False);
    ASSERT_TRUE(PumpUntil([&] {
      POINT Corner{0, 0};
      ClientToScreen(Window, &Corner);
      RECT Client{};
      GetClientRect(Window, &Client);
      bool Framed = (Case.Style & WS_CAPTION) == WS_CAPTION;
      RECT Outer{};
      GetWindowRect(Window, &Outer);
      POINT Seen = Framed ? Corner : POINT{Outer.left, Outer.top};
      int Width = Framed ? Client.right : Outer.right - Outer.left;
      int Height = Framed ? Client.bottom : Outer.bottom - Outer.top;
      return Seen.x == 300 && Seen.y == 210 && Width == 180 && Height == 120;
    }));
    EXPECT_TRUE(Logged(WM_MOVE, Window));
    EXPECT_TRUE(Logged(WM_SIZE, Window));

    // And the other way round: the model moves, the X window follows.
    SetWindowPos(Window, nullptr, 20, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT Corner{0, 0};
    ClientToScreen(Window, &Corner);
    RECT Outer{};
    GetWindowRect(Window, &Outer);
    bool Framed = (Case.Style & WS_CAPTION) == WS_CAPTION;
    POINT Expected = Framed ? Corner : POINT{Outer.left, Outer.top};
    EXPECT_TRUE(PumpUntil([&] {
      ::Window Child = 0;
      int X = 0, Y = 0;
      XTranslateCoordinates(Other->Get(), Id, Other->Root(), 0, 0, &X, &Y, &Child);
      return X == Expected.x && Y == Expected.y;
    }));
    // The move came back as our own request, not as a new move of the manager.
    PumpFor(50);
    RECT After{};
    GetWindowRect(Window, &After);
    EXPECT_EQ(After.left, Outer.left);
    EXPECT_EQ(After.top, Outer.top);
    DestroyWindow(Window);
  }
}

// The model's handlers may process messages while they lay out a size the manager gave (the
// program composes its picture): a second size arriving meanwhile used to be laid out inside the
// first, whose layout then finished last, for the size before (a window back from the tray
// maximised showed its contents at its normal size).
TEST_F(X11Windows, ASizeReportedWhileTheLastIsLaidOutIsLaidOutAfterIt) {
  HWND Window = CreateTestWindow(0, WS_POPUP | WS_THICKFRAME, 50, 60, 200, 150);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  PumpFor(50);
  std::vector<std::pair<int, int>> Finished;  // the sizes whose handling ended, in that order
  bool Moved = false;
  SetMessageAction([&](HWND Target, UINT Message) {
    if (Target != Window || Message != WM_SIZE) return;
    RECT Outer{};
    GetWindowRect(Window, &Outer);
    const std::pair<int, int> Size{Outer.right - Outer.left, Outer.bottom - Outer.top};
    if (!Moved && Size == std::pair<int, int>{180, 120}) {
      Moved = true;
      XMoveResizeWindow(Other->Get(), Id, 300, 210, 240, 160);
      XSync(Other->Get(), False);
      PumpFor(200);
    }
    Finished.push_back(Size);
  });
  XMoveResizeWindow(Other->Get(), Id, 300, 210, 180, 120);
  XSync(Other->Get(), False);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return Moved && !Finished.empty() && Finished.back() == std::pair<int, int>{240, 160};
      },
      2000));
  SetMessageAction(nullptr);
  RECT Outer{};
  GetWindowRect(Window, &Outer);
  EXPECT_EQ(Outer.right - Outer.left, 240);
  ASSERT_FALSE(Finished.empty());
  EXPECT_EQ(Finished.back(), (std::pair<int, int>{240, 160}));
  DestroyWindow(Window);
}

TEST_F(X11Windows, ManagerMinimiseAndRestoreReachTheModel) {
  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 200, 150);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  RECT Before{};
  GetWindowRect(Window, &Before);
  Display* Server = Other->Get();
  Atom WmState = Other->Intern("WM_STATE");
  // What a manager does to minimise: the state iconic, then the window unmapped.
  long State[2] = {IconicState, 0};
  XChangeProperty(Server, Id, WmState, WmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(State),
                  2);
  XUnmapWindow(Server, Id);
  XSync(Server, False);
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(Window) != FALSE; }));
  // ... and to restore: the state normal, the window mapped.
  State[0] = NormalState;
  XChangeProperty(Server, Id, WmState, WmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(State),
                  2);
  XMapWindow(Server, Id);
  XSync(Server, False);
  EXPECT_TRUE(PumpUntil([&] { return !IsIconic(Window) && IsWindowVisible(Window); }));
  PumpFor(50);
  RECT After{};
  GetWindowRect(Window, &After);
  EXPECT_EQ(After.left, Before.left);
  EXPECT_EQ(After.top, Before.top);
  EXPECT_TRUE(Other->Viewable(Id));
  // An unmap that is no minimise (a manager reparenting the window) changes nothing.
  XUnmapWindow(Server, Id);
  XMapWindow(Server, Id);
  XSync(Server, False);
  PumpFor(50);
  EXPECT_FALSE(IsIconic(Window));
}

// A program may process messages while a restore lays its window out (it composes its picture
// at once), and what it painted is shown then, before the restore has reached the X window:
// the window shows its client area all the same, not its store from the top-left corner (its
// own caption inside the window, the contents pushed down), also after the restore.
TEST_F(X11Windows, ARestoreLaidOutWhileMessagesAreProcessedShowsTheClientArea) {
  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 200, 150);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  ExpectShowsStore(Window, Id);
  SetMessageAction([](HWND Target, UINT Message) {
    if (Message != WM_SIZE) return;
    UpdateWindow(Target);
    MSG Pending;
    while (PeekMessageA(&Pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Pending);
  });
  Display* Server = Other->Get();
  Atom WmState = Other->Intern("WM_STATE");
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    long State[2] = {IconicState, 0};
    XChangeProperty(Server, Id, WmState, WmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(State), 2);
    XUnmapWindow(Server, Id);
    XSync(Server, False);
    ASSERT_TRUE(PumpUntil([&] { return IsIconic(Window) != FALSE; }));
    State[0] = NormalState;
    XChangeProperty(Server, Id, WmState, WmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(State), 2);
    XMapWindow(Server, Id);
    XSync(Server, False);
    ASSERT_TRUE(PumpUntil([&] { return !IsIconic(Window) && IsWindowVisible(Window); }));
    ExpectShowsStore(Window, Id);
  }
}

// Under a real window manager: maximised and restored by it, the model follows (and keeps the
// size to restore to); maximised by the program, the manager is asked; and a maximised window
// sent to the tray (minimised, then hidden) comes back maximised, not merely as large.
TEST_F(X11Windows, MaximisedStateIsSharedWithTheManager) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  Display* Server = Other->Get();

  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  ASSERT_TRUE(
      PumpUntil([&] { return !Other->LongProperty(Id, "WM_STATE", Other->Intern("WM_STATE")).empty(); }));
  PumpFor(300);
  RECT Normal{}, NormalClient{};
  GetWindowRect(Window, &Normal);
  GetClientRect(Window, &NormalClient);
  const Atom Vertical = Other->Intern("_NET_WM_STATE_MAXIMIZED_VERT"),
             Horizontal = Other->Intern("_NET_WM_STATE_MAXIMIZED_HORZ"),
             State = Other->Intern("_NET_WM_STATE");
  const auto ManagerSaysMaximized = [&] {
    const std::vector<unsigned long> States = Other->LongProperty(Id, "_NET_WM_STATE", XA_ATOM);
    return std::count(States.begin(), States.end(), Vertical) +
               std::count(States.begin(), States.end(), Horizontal) ==
           2;
  };
  const auto Large = [&] {
    RECT Client{};
    GetClientRect(Window, &Client);
    return Client.right > 600 && Client.bottom > 400;
  };
  const auto AtNormal = [&] {
    RECT Now{};
    GetWindowRect(Window, &Now);
    return Now.left == Normal.left && Now.top == Normal.top && Now.right == Normal.right &&
           Now.bottom == Normal.bottom;
  };

  // The manager maximises (as a task bar asks it to) and restores.
  const auto AskManager = [&](long Action) {
    XEvent Event{};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = Id;
    Event.xclient.message_type = State;
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = Action;
    Event.xclient.data.l[1] = long(Vertical);
    Event.xclient.data.l[2] = long(Horizontal);
    Event.xclient.data.l[3] = 2;  // a pager asks
    XSendEvent(Server, Other->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &Event);
    XFlush(Server);
  };
  // The window handles the messages that came meanwhile before it takes the new state, as
  // programs do: the last size it is told is the size it has, the manager's.
  bool Pumping = false;
  SetMessageAction([&](HWND, UINT Message) {
    if (Message != WM_SYSCOMMAND || Pumping) return;
    Pumping = true;
    PumpFor(100);
    Pumping = false;
  });
  const auto ToldItsSize = [&] {
    const TLogged* Last = nullptr;
    for (const TLogged& Entry : Log())
      if (Entry.Window == Window && Entry.Message == WM_SIZE) Last = &Entry;
    RECT Client{};
    GetClientRect(Window, &Client);
    XWindowAttributes Shown{};
    XGetWindowAttributes(Server, Id, &Shown);
    return Last && LOWORD(Last->LParam) == Client.right && HIWORD(Last->LParam) == Client.bottom &&
           Client.right == Shown.width && Client.bottom == Shown.height;
  };
  AskManager(1);
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(Window) && Large(); }, 15000));
  PumpFor(200);
  EXPECT_TRUE(ToldItsSize());
  SetMessageAction(nullptr);
  AskManager(0);
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(Window) && AtNormal(); }, 15000));

  // The program maximises: the manager is told, and places the window.
  ShowWindow(Window, SW_MAXIMIZE);
  EXPECT_TRUE(PumpUntil([&] { return ManagerSaysMaximized() && Large(); }, 15000));

  // Into the tray and back. Mapped again, the window is put where it restores to before the
  // manager maximises it: the manager keeps that place for its own restore.
  ShowWindow(Window, SW_MINIMIZE);
  ShowWindow(Window, SW_HIDE);
  // The manager has let it go once the window is back on the root, out of its frame.
  const auto OnTheRoot = [&] {
    ::Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(Server, Id, &Root, &Parent, &Children, &Count)) return false;
    if (Children) XFree(Children);
    return Parent == Root;
  };
  EXPECT_TRUE(PumpUntil([&] { return !Other->Viewable(Id) && OnTheRoot(); }, 15000));
  PumpFor(300);
  XSelectInput(Server, Id, StructureNotifyMask);
  XWindowAttributes Withdrawn{};
  XGetWindowAttributes(Server, Id, &Withdrawn);
  ShowWindow(Window, SW_RESTORE);
  EXPECT_TRUE(PumpUntil(
      [&] { return Other->Viewable(Id) && IsZoomed(Window) && ManagerSaysMaximized() && Large(); }, 15000));
  // Its size when the manager takes it into its frame.
  XEvent Event{};
  int LastWidth = Withdrawn.width, LastHeight = Withdrawn.height;
  while (XCheckWindowEvent(Server, Id, StructureNotifyMask, &Event) &&
         !(Event.type == ReparentNotify && Event.xreparent.parent != Other->Root()))
    if (Event.type == ConfigureNotify) {
      LastWidth = Event.xconfigure.width;
      LastHeight = Event.xconfigure.height;
    }
  EXPECT_EQ(Event.type, ReparentNotify);
  EXPECT_EQ(LastWidth, NormalClient.right) << "placed at another size before the map";
  EXPECT_EQ(LastHeight, NormalClient.bottom);
  XSelectInput(Server, Id, NoEventMask);

  // The manager's restore returns it to where it was before it was maximised.
  AskManager(0);
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(Window) && AtNormal(); }, 15000));
  DestroyWindow(Window);
}

// A manager forgets the state list of a window it lets go, and may do so only after the window
// has been shown again: a window hidden and shown at once (the program hides its main window
// while it rearranges it) keeps being above others, or not, as the model says.
TEST_F(X11Windows, TopmostOutlivesAQuickHideAndShowUnderTheManager) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  struct TCase {
    const char* Name;
    bool TopmostBefore;
    bool TopmostAfter;
    // The change is asked for once the window is shown again, before the manager has taken it.
    bool ChangedWhenShown;
  };
  const TCase Cases[] = {
      {"made topmost while hidden", false, true, false},
      {"topmost all along", true, true, false},
      {"topmost no more", true, false, false},
      {"made topmost as it is shown again", false, true, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND Window =
        CreateTestWindow(Case.TopmostBefore ? WS_EX_TOPMOST : 0, WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Managed(Id); }));
    EXPECT_TRUE(PumpUntil([&] { return HasState(Id, "_NET_WM_STATE_ABOVE") == Case.TopmostBefore; }));

    const auto SetTopmost = [&] {
      SetWindowPos(Window, Case.TopmostAfter ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    ShowWindow(Window, SW_HIDE);
    if (!Case.ChangedWhenShown) SetTopmost();
    ShowWindow(Window, SW_SHOW);
    if (Case.ChangedWhenShown) SetTopmost();
    ASSERT_TRUE(PumpUntil([&] { return Other->Viewable(Id) && Managed(Id); }));
    EXPECT_TRUE(PumpUntil([&] { return HasState(Id, "_NET_WM_STATE_ABOVE") == Case.TopmostAfter; }));
    PumpFor(200);
    EXPECT_EQ(HasState(Id, "_NET_WM_STATE_ABOVE"), Case.TopmostAfter) << "and stays so";
    DestroyWindow(Window);
  }
}

// The same for the maximised state: the manager dropping the list of the window it let go is
// no restore by the user, and a window hidden and shown at once comes back as the model says.
TEST_F(X11Windows, MaximisedOutlivesAQuickHideAndShowUnderTheManager) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  struct TCase {
    const char* Name;
    bool MaximisedBefore;
    int ShownAgainWith;
    bool MaximisedAfter;
  };
  const TCase Cases[] = {
      {"maximised all along", true, SW_SHOW, true},
      {"maximised as it is shown again", false, SW_SHOWMAXIMIZED, true},
      {"restored as it is shown again", true, SW_SHOWNORMAL, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Managed(Id); }));
    PumpFor(300);
    RECT Normal{};
    GetWindowRect(Window, &Normal);
    const auto Maximised = [&] {
      return HasState(Id, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(Id, "_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    // As the model and the manager agree on it: maximised and large, or restored to its place.
    const auto AsWanted = [&] {
      RECT Now{};
      GetWindowRect(Window, &Now);
      if (Case.MaximisedAfter)
        return IsZoomed(Window) && Maximised() && Now.right - Now.left > 600 && Now.bottom - Now.top > 400;
      return !IsZoomed(Window) && !Maximised() && Now.left == Normal.left && Now.top == Normal.top &&
             Now.right == Normal.right && Now.bottom == Normal.bottom;
    };
    if (Case.MaximisedBefore) {
      ShowWindow(Window, SW_MAXIMIZE);
      ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Window) && Maximised(); }, 15000));
      PumpFor(300);
    }

    ShowWindow(Window, SW_HIDE);
    ShowWindow(Window, Case.ShownAgainWith);
    ASSERT_TRUE(PumpUntil([&] { return Other->Viewable(Id) && Managed(Id); }));
    EXPECT_TRUE(PumpUntil(AsWanted, 15000));
    PumpFor(300);
    EXPECT_TRUE(AsWanted()) << "and stays so";
    DestroyWindow(Window);
  }
}

// Minimised and restored again at once, by the program or by the user through the manager, a
// window ends as the last of the two says, in the model and on the screen alike: the manager
// carries out the first while the second is already on its way.
TEST_F(X11Windows, AQuickMinimiseAndRestoreEndsRestoredUnderTheManager) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  enum class TBy { Program, Manager };
  struct TCase {
    const char* Name;
    TBy Minimise;
    unsigned Gap;  // milliseconds of message loop between the two
    TBy Restore;
  };
  const TCase Cases[] = {
      {"by the program, at once", TBy::Program, 0, TBy::Program},
      {"by the program, a moment apart", TBy::Program, 20, TBy::Program},
      {"by the manager, at once", TBy::Manager, 0, TBy::Manager},
      {"by the manager, a moment apart", TBy::Manager, 20, TBy::Manager},
      {"by the manager, restored by the program", TBy::Manager, 20, TBy::Program},
      {"by the program, restored by the manager", TBy::Program, 20, TBy::Manager},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Managed(Id); }));
    PumpFor(200);
    RECT Normal{};
    GetWindowRect(Window, &Normal);
    const auto ManagerNormal = [&] {
      const std::vector<unsigned long> State = Other->LongProperty(Id, "WM_STATE", Other->Intern("WM_STATE"));
      return !State.empty() && State[0] == NormalState && Other->Viewable(Id);
    };
    const auto AsWanted = [&] {
      RECT Now{};
      GetWindowRect(Window, &Now);
      return !IsIconic(Window) && IsWindowVisible(Window) && ManagerNormal() && Now.left == Normal.left &&
             Now.top == Normal.top && Now.right == Normal.right && Now.bottom == Normal.bottom;
    };

    if (Case.Minimise == TBy::Program) {
      ShowWindow(Window, SW_MINIMIZE);
    } else {
      AskTheManager(Id, "WM_CHANGE_STATE", IconicState);
    }
    PumpFor(Case.Gap);
    if (Case.Restore == TBy::Program) {
      // The program restores what it knows to be minimised: a restore sent before the manager
      // even began the user's minimise finds the window normal and does nothing, and the window
      // rightly ends minimised. A loaded manager may take longer than the gap to begin.
      if (Case.Minimise == TBy::Manager) PumpUntil([&] { return IsIconic(Window) != FALSE; }, 2000);
      ShowWindow(Window, SW_RESTORE);
    } else {
      // A task bar's click: the manager maps the window again (even before it saw it go).
      PumpUntil([&] { return !Other->Viewable(Id); }, 500);
      AskTheManager(Id, "_NET_ACTIVE_WINDOW", 2);
    }
    EXPECT_TRUE(PumpUntil(AsWanted, 5000));
    PumpFor(300);
    EXPECT_TRUE(AsWanted()) << "and stays so: iconic " << IsIconic(Window) << ", manager normal "
                            << ManagerNormal();
    DestroyWindow(Window);
  }
}

// A window minimised and then hidden (the program sends its main window to the tray that way)
// and shown again: minimised or restored as the model says, quickly or after a while.
TEST_F(X11Windows, AMinimisedWindowHiddenAndShownComesBackAsTheModelSays) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  struct TCase {
    const char* Name;
    unsigned Gap;  // milliseconds of message loop between each step
    int ShownWith;
  };
  const TCase Cases[] = {
      {"restored at once", 0, SW_RESTORE},
      {"restored after a while", 300, SW_RESTORE},
      {"shown minimised at once", 0, SW_SHOWMINNOACTIVE},
      {"shown minimised after a while", 300, SW_SHOWMINNOACTIVE},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Managed(Id); }));
    PumpFor(200);
    RECT Normal{};
    GetWindowRect(Window, &Normal);
    const bool Restored = Case.ShownWith == SW_RESTORE;
    const auto AsWanted = [&] {
      const std::vector<unsigned long> State = Other->LongProperty(Id, "WM_STATE", Other->Intern("WM_STATE"));
      const bool ManagerSays = !State.empty() && State[0] == (Restored ? NormalState : IconicState);
      if (!ManagerSays || !IsWindowVisible(Window) || (IsIconic(Window) != FALSE) == Restored) return false;
      if (!Restored) return !Other->Viewable(Id);
      RECT Now{};
      GetWindowRect(Window, &Now);
      return Other->Viewable(Id) && Now.left == Normal.left && Now.top == Normal.top &&
             Now.right == Normal.right && Now.bottom == Normal.bottom;
    };
    ShowWindow(Window, SW_MINIMIZE);
    PumpFor(Case.Gap);
    ShowWindow(Window, SW_HIDE);
    PumpFor(Case.Gap);
    ShowWindow(Window, Case.ShownWith);
    EXPECT_TRUE(PumpUntil(AsWanted, 5000));
    PumpFor(300);
    EXPECT_TRUE(AsWanted()) << "and stays so";
    DestroyWindow(Window);
  }
}

// The program's compact view: the window is hidden, made small and kept above others, and shown
// again; the way back hides it, takes the keep-above state away, gives the bounds back (and the
// maximised state) and shows it. Switched there and back quickly, the window ends as it began.
TEST_F(X11Windows, ACompactViewEnteredAndLeftQuicklyEndsAsItBegan) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  struct TCase {
    const char* Name;
    bool Maximised;
    unsigned Gap;  // milliseconds of message loop in the compact view
  };
  const TCase Cases[] = {
      {"normal, at once", false, 0},           {"normal, a moment apart", false, 30},
      {"maximised, at once", true, 0},         {"maximised, a moment apart", true, 30},
      {"maximised, a while apart", true, 150},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
    ShowWindow(Window, SW_SHOW);
    ::Window Id = WaitForXWindow(Window);
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return Managed(Id); }));
    PumpFor(200);
    RECT Normal{};
    GetWindowRect(Window, &Normal);
    const auto Maximised = [&] {
      return HasState(Id, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(Id, "_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    if (Case.Maximised) {
      ShowWindow(Window, SW_MAXIMIZE);
      ASSERT_TRUE(PumpUntil([&] { return IsZoomed(Window) && Maximised(); }, 15000));
      PumpFor(300);
    }
    const auto AsBegun = [&] {
      if (HasState(Id, "_NET_WM_STATE_ABOVE") || !Other->Viewable(Id) || !IsWindowVisible(Window))
        return false;
      RECT Now{};
      GetWindowRect(Window, &Now);
      if (Case.Maximised)
        return IsZoomed(Window) && Maximised() && Now.right - Now.left > 600 && Now.bottom - Now.top > 400;
      return !IsZoomed(Window) && !Maximised() && Now.left == Normal.left && Now.top == Normal.top &&
             Now.right == Normal.right && Now.bottom == Normal.bottom;
    };

    const UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (Case.Maximised) ShowWindow(Window, SW_RESTORE);
    ShowWindow(Window, SW_HIDE);
    SetWindowPos(Window, HWND_TOPMOST, 0, 0, 0, 0, Flags);
    SetWindowPos(Window, nullptr, 0, 0, 180, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Window, SW_SHOW);
    PumpFor(Case.Gap);
    ShowWindow(Window, SW_HIDE);
    SetWindowPos(Window, HWND_NOTOPMOST, 0, 0, 0, 0, Flags);
    SetWindowPos(Window, nullptr, Normal.left, Normal.top, Normal.right - Normal.left,
                 Normal.bottom - Normal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Window, Case.Maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    EXPECT_TRUE(PumpUntil(AsBegun, 15000));
    PumpFor(300);
    EXPECT_TRUE(AsBegun()) << "and stays so: above " << HasState(Id, "_NET_WM_STATE_ABOVE") << ", maximised "
                           << Maximised() << ", zoomed " << IsZoomed(Window);
    DestroyWindow(Window);
  }
}

// A modal dialog minimised through the manager takes its owner with it; the owner clicked on the
// task bar at once brings both back, and neither stays minimised in the model.
TEST_F(X11Windows, ADialogAndItsOwnerMinimisedAndRestoredAtOnce) {
  if (!StartManager()) GTEST_SKIP() << "openbox is not installed";
  HWND Owner = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 400, 300, nullptr, "Owner");
  ShowWindow(Owner, SW_SHOW);
  ::Window OwnerId = WaitForXWindow(Owner);
  ASSERT_NE(OwnerId, 0u);
  ASSERT_TRUE(PumpUntil([&] { return Managed(OwnerId); }));
  EnableWindow(Owner, FALSE);
  HWND Dialog = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 120, 140, 200, 120, Owner, "Dialog");
  ShowWindow(Dialog, SW_SHOW);
  ::Window DialogId = WaitForXWindow(Dialog);
  ASSERT_NE(DialogId, 0u);
  ASSERT_TRUE(PumpUntil([&] { return Managed(DialogId); }));
  PumpFor(200);
  const auto Shown = [&](HWND Window, ::Window Id) {
    const std::vector<unsigned long> State = Other->LongProperty(Id, "WM_STATE", Other->Intern("WM_STATE"));
    return !IsIconic(Window) && IsWindowVisible(Window) && !State.empty() && State[0] == NormalState &&
           Other->Viewable(Id);
  };
  for (int Round = 0; Round < 4; ++Round) {
    SCOPED_TRACE(Round);
    AskTheManager(DialogId, "WM_CHANGE_STATE", IconicState);
    if (Round % 2) PumpFor(20);
    AskTheManager(OwnerId, "_NET_ACTIVE_WINDOW", 2);
    EXPECT_TRUE(PumpUntil([&] { return Shown(Owner, OwnerId) && Shown(Dialog, DialogId); }, 5000));
    PumpFor(300);
    EXPECT_TRUE(Shown(Owner, OwnerId)) << "owner iconic " << IsIconic(Owner);
    EXPECT_TRUE(Shown(Dialog, DialogId)) << "dialog iconic " << IsIconic(Dialog);
  }
  DestroyWindow(Dialog);
  DestroyWindow(Owner);
}

TEST_F(X11Windows, CloseButtonOfTheManagerClosesAsTheCaptionWould) {
  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 200, 150);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  Log().clear();
  Other->SendClientMessage(Id, Other->Intern("WM_PROTOCOLS"), long(Other->Intern("WM_DELETE_WINDOW")),
                           CurrentTime);
  ASSERT_TRUE(PumpUntil([&] { return Logged(WM_CLOSE, Window); }));
  const TLogged* Command = FindLogged(WM_SYSCOMMAND, Window);
  ASSERT_NE(Command, nullptr);
  EXPECT_EQ(Command->WParam & 0xFFF0, SC_CLOSE);
  // The default answer to WM_CLOSE destroys the window, and its X window goes.
  EXPECT_FALSE(IsWindow(Window));
  EXPECT_TRUE(PumpUntil([&] { return !Other->Exists(Id); }));

  // A disabled window (a modal dialog is up) is not closed that way.
  HWND Disabled = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 50, 60, 200, 150);
  ShowWindow(Disabled, SW_SHOW);
  ::Window DisabledId = WaitForXWindow(Disabled);
  EnableWindow(Disabled, FALSE);
  Log().clear();
  Other->SendClientMessage(DisabledId, Other->Intern("WM_PROTOCOLS"), long(Other->Intern("WM_DELETE_WINDOW")),
                           CurrentTime);
  PumpFor(100);
  EXPECT_FALSE(Logged(WM_CLOSE));
  EXPECT_TRUE(IsWindow(Disabled));
}

TEST_F(X11Windows, FocusChangesActivate) {
  HWND First = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, nullptr, "First");
  HWND Second = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 300, 10, 200, 150, nullptr, "Second");
  ShowWindow(First, SW_SHOW);
  ShowWindow(Second, SW_SHOW);
  ::Window FirstId = WaitForXWindow(First), SecondId = WaitForXWindow(Second);
  ASSERT_NE(FirstId, 0u);
  ASSERT_NE(SecondId, 0u);
  ASSERT_EQ(GetActiveWindow(), Second);
  PumpFor(50);
  XSetInputFocus(Other->Get(), FirstId, RevertToParent, CurrentTime);
  XSync(Other->Get(), False);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == First; }));
  EXPECT_EQ(GetFocus(), First);
  XSetInputFocus(Other->Get(), SecondId, RevertToParent, CurrentTime);
  XSync(Other->Get(), False);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == Second; }));
  // The focus goes to another program: nothing of ours is active.
  ::Window Foreign = XCreateSimpleWindow(Other->Get(), Other->Root(), 600, 400, 50, 50, 0, 0, 0);
  XMapWindow(Other->Get(), Foreign);
  XSync(Other->Get(), False);
  PumpUntil([&] { return Other->Viewable(Foreign); });
  XSetInputFocus(Other->Get(), Foreign, RevertToParent, CurrentTime);
  XSync(Other->Get(), False);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
  XDestroyWindow(Other->Get(), Foreign);
  XSync(Other->Get(), False);
}

// ---- properties ------------------------------------------------------------------------------

TEST_F(X11Windows, TitleOpacityAndTopmostAreProperties) {
  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, nullptr, "Webcam");
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  EXPECT_EQ(Other->StringProperty(Id, "_NET_WM_NAME"), "Webcam");
  SetWindowTextA(Window, "Веб-камера");
  EXPECT_TRUE(PumpUntil([&] { return Other->StringProperty(Id, "_NET_WM_NAME") == "Веб-камера"; }));

  struct TOpacityCase {
    const char* Name;
    BYTE Alpha;
    DWORD Flags;
    std::vector<unsigned long> Expected;  // empty: no property
  };
  const TOpacityCase Opacities[] = {
      {"alpha 204 (translucency 20 %)", 204, LWA_ALPHA, {0xCCCCCCCCul}},
      {"alpha 12 (95 %)", 12, LWA_ALPHA, {0x0C0C0C0Cul}},
      {"opaque again: no property", 255, LWA_ALPHA, {}},
      {"a colour key alone sets no opacity", 100, LWA_COLORKEY, {}},
  };
  SetWindowLongA(Window, GWL_EXSTYLE, GetWindowLongA(Window, GWL_EXSTYLE) | WS_EX_LAYERED);
  for (const TOpacityCase& Case : Opacities) {
    SCOPED_TRACE(Case.Name);
    SetLayeredWindowAttributes(Window, RGB(1, 2, 3), Case.Alpha, Case.Flags);
    EXPECT_TRUE(PumpUntil(
        [&] { return Other->LongProperty(Id, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL) == Case.Expected; }));
  }

  Atom AboveState = Other->Intern("_NET_WM_STATE_ABOVE");
  auto IsAbove = [&] {
    for (unsigned long State : Other->LongProperty(Id, "_NET_WM_STATE", XA_ATOM))
      if (State == AboveState) return true;
    return false;
  };
  EXPECT_FALSE(IsAbove());
  SetWindowPos(Window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil(IsAbove));
  SetWindowPos(Window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return !IsAbove(); }));

  // A topmost window shown for the first time carries the state from the start.
  HWND Topmost = CreateTestWindow(WS_EX_TOPMOST, WS_OVERLAPPEDWINDOW, 10, 10, 100, 80);
  ShowWindow(Topmost, SW_SHOW);
  ::Window TopmostId = WaitForXWindow(Topmost);
  std::vector<unsigned long> States = Other->LongProperty(TopmostId, "_NET_WM_STATE", XA_ATOM);
  EXPECT_NE(std::find(States.begin(), States.end(), AboveState), States.end());
}

// Translucency shows only while a compositing manager owns the screen's _NET_WM_CM_Sn selection;
// the program asks before it tells the user that a translucent window stays opaque.
TEST_F(X11Windows, TranslucencyIsShownWhileACompositorOwnsTheScreen) {
  ASSERT_NE(GetWindowEffects(), nullptr);
  EXPECT_FALSE(DesktopShowsTranslucency());
  const ::Window Compositor = XCreateSimpleWindow(Other->Get(), Other->Root(), 0, 0, 1, 1, 0, 0, 0);
  const std::string Name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(Other->Get()));
  XSetSelectionOwner(Other->Get(), Other->Intern(Name.c_str()), Compositor, CurrentTime);
  XSync(Other->Get(), False);
  EXPECT_TRUE(DesktopShowsTranslucency());
  XDestroyWindow(Other->Get(), Compositor);
  XSync(Other->Get(), False);
  EXPECT_FALSE(DesktopShowsTranslucency()) << "the compositor went with its window";
}

// Whether the window's bounding shape holds the point (X window coordinates).
bool ShapeContains(Display* Server, ::Window Id, int X, int Y) {
  int Count = 0, Ordering = 0;
  XRectangle* Boxes = XShapeGetRectangles(Server, Id, ShapeBounding, &Count, &Ordering);
  bool Inside = false;
  for (int I = 0; I < Count; ++I)
    if (X >= Boxes[I].x && X < Boxes[I].x + Boxes[I].width && Y >= Boxes[I].y &&
        Y < Boxes[I].y + Boxes[I].height)
      Inside = true;
  if (Boxes) XFree(Boxes);
  return Inside;
}

TEST_F(X11Windows, RegionsAndColourKeysShapeTheWindow) {
  HWND Window = CreateTestWindow(0, WS_POPUP, 100, 100, 200, 100);
  ShowWindow(Window, SW_SHOW);
  ::Window Id = WaitForXWindow(Window);
  ASSERT_NE(Id, 0u);
  Display* Server = Other->Get();
  EXPECT_TRUE(ShapeContains(Server, Id, 0, 0));

  SetWindowRgn(Window, CreateEllipticRgn(0, 0, 200, 100), TRUE);
  EXPECT_TRUE(PumpUntil([&] { return !ShapeContains(Server, Id, 2, 2); }));
  EXPECT_TRUE(ShapeContains(Server, Id, 100, 50));
  SetWindowRgn(Window, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return ShapeContains(Server, Id, 2, 2); }));

  // The key colour's pixels become holes: the left half is painted with it.
  const COLORREF Key = RGB(255, 251, 241);
  SetPainter([](HWND, HDC DC, const RECT& Client) {
    RECT Left{0, 0, Client.right / 2, Client.bottom}, Right{Client.right / 2, 0, Client.right, Client.bottom};
    HBRUSH KeyBrush = CreateSolidBrush(Key), Other = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(DC, &Left, KeyBrush);
    FillRect(DC, &Right, Other);
    DeleteObject(KeyBrush);
    DeleteObject(Other);
  });
  SetWindowLongA(Window, GWL_EXSTYLE, GetWindowLongA(Window, GWL_EXSTYLE) | WS_EX_LAYERED);
  SetLayeredWindowAttributes(Window, Key, 255, LWA_COLORKEY);
  InvalidateRect(Window, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return !ShapeContains(Server, Id, 20, 50); }));
  EXPECT_TRUE(ShapeContains(Server, Id, 150, 50));
  // Painting over the key colour fills the hole again.
  SetPainter([](HWND, HDC DC, const RECT& Client) {
    HBRUSH Brush = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(DC, &Client, Brush);
    DeleteObject(Brush);
  });
  InvalidateRect(Window, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return ShapeContains(Server, Id, 20, 50); }));
}

// ---- other visuals ---------------------------------------------------------------------------

TEST(X11OtherVisuals, SixteenBitScreensGetConvertedPixels) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs the xvfb package)";
  std::unique_ptr<TXvfb> Server = TXvfb::Start(16);
  ASSERT_NE(Server, nullptr);
  TOtherClient Other(Server->Name());
  ASSERT_EQ(DefaultDepth(Other.Get(), 0), 16);
  for (bool SharedMemory : {true, false}) {
    SCOPED_TRACE(SharedMemory ? "shared memory" : "plain images");
    TX11StartOptions Options;
    Options.DisplayName = Server->Name().c_str();
    Options.UseSharedMemory = SharedMemory;
    ASSERT_TRUE(StartX11Backend(Options));
    HWND Window = CreateTestWindow(0, WS_POPUP, 10, 10, 64, 48);
    ShowWindow(Window, SW_SHOW);
    UpdateWindow(Window);
    ::Window Id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (Id = X11WindowOf(Window)) != 0 && Other.Viewable(Id); }));
    std::vector<uint32_t> Store;
    int Width = 0, Height = 0;
    ASSERT_TRUE(CopyWindowPixels(Window, Store, Width, Height));
    // 5, 6 and 5 bits of red, green and blue.
    std::vector<uint32_t> Expected;
    for (uint32_t Pixel : Store)
      Expected.push_back(((Pixel >> 19) & 0x1F) << 11 | ((Pixel >> 10) & 0x3F) << 5 | ((Pixel >> 3) & 0x1F));
    EXPECT_TRUE(PumpUntil([&] { return Other.Pixels(Id, Width, Height) == Expected; }));
    DestroyWindow(Window);
    StopX11Backend();
  }
}

// ---- a lost display --------------------------------------------------------------------------

TEST(X11DisplayLoss, PostsARealCloseAndStopsUsingTheDisplay) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs the xvfb package)";
  std::unique_ptr<TXvfb> Server = TXvfb::Start();
  ASSERT_NE(Server, nullptr);
  ASSERT_TRUE(StartX11Backend(Server->Name().c_str()));
  Log().clear();
  HWND Main = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, nullptr, "Main");
  HWND Tool = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 300, 10, 100, 100, nullptr, "Tool");
  ShowWindow(Main, SW_SHOW);
  ShowWindow(Tool, SW_SHOW);
  SetX11SessionTarget(Main);
  ASSERT_TRUE(PumpUntil([&] { return X11WindowOf(Main) != 0 && X11WindowOf(Tool) != 0; }));
  PumpFor(50);

  Server->Kill();
  // Requests go out to the dead server before the loss is noticed.
  SetWindowTextA(Main, "Still here");
  MoveWindow(Tool, 20, 20, 120, 120, TRUE);
  ASSERT_TRUE(PumpUntil([&] { return Logged(WM_ENDSESSION); }));
  const TLogged* End = FindLogged(WM_ENDSESSION);
  EXPECT_EQ(End->Window, Main);
  EXPECT_EQ(End->WParam, WPARAM(TRUE));
  EXPECT_EQ(End->LParam, ENDSESSION_DISPLAYLOST);
  EXPECT_TRUE(X11DisplayLost());
  // The program goes on closing in its own time: windows change and go without the display.
  SetWindowTextA(Main, "Saving");
  MoveWindow(Main, 5, 5, 100, 100, TRUE);
  PumpFor(50);
  DestroyWindow(Tool);
  DestroyWindow(Main);
  SetX11SessionTarget(nullptr);
  StopX11Backend();
  EXPECT_FALSE(X11BackendRunning());
}

// Xlib's IO error handler, counting: every time Xlib runs into the broken connection it calls it.
int GIOErrors = 0;
XIOErrorHandler GBackendIOHandler = nullptr;

int CountIOError(Display* Source) {
  ++GIOErrors;
  return GBackendIOHandler ? GBackendIOHandler(Source) : 0;
}

// Once the display is known lost, the end of the back end leaves Xlib alone: closing the display
// would run into the broken connection once more, inside Xlib, whether Xlib found the loss
// (requests sent after the server went) or the back end did (the socket hung up, nothing sent).
TEST(X11DisplayLoss, TheEndMakesNoCallOnALostDisplay) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs the xvfb package)";
  for (const bool SendAfterKill : {true, false}) {
    SCOPED_TRACE(SendAfterKill ? "requests sent to the dead server" : "nothing sent after the kill");
    std::unique_ptr<TXvfb> Server = TXvfb::Start();
    ASSERT_NE(Server, nullptr);
    ASSERT_TRUE(StartX11Backend(Server->Name().c_str()));
    GBackendIOHandler = XSetIOErrorHandler(CountIOError);
    Log().clear();
    HWND Main = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, nullptr, "Main");
    ShowWindow(Main, SW_SHOW);
    SetX11SessionTarget(Main);
    ASSERT_TRUE(PumpUntil([&] { return X11WindowOf(Main) != 0; }));
    PumpFor(50);
    Server->Kill();
    if (SendAfterKill) {
      SetWindowTextA(Main, "Still here");
      MoveWindow(Main, 20, 20, 120, 120, TRUE);
    }
    ASSERT_TRUE(PumpUntil([&] { return Logged(WM_ENDSESSION); }));
    EXPECT_TRUE(X11DisplayLost());
    DestroyWindow(Main);
    SetX11SessionTarget(nullptr);
    const int Before = GIOErrors;
    StopX11Backend();
    EXPECT_EQ(GIOErrors, Before);
    XSetIOErrorHandler(GBackendIOHandler);
  }
}

}  // namespace
