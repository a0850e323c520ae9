/*
 * Supplies the X11 fixture's helpers. It finds Xvfb on PATH and starts it, reading the display
 * number Xvfb writes to a pipe. It starts other desktop programs with DISPLAY pointing at the test
 * server, runs a polling message pump, and registers a test window class that logs chosen messages
 * and paints quadrants. A second Xlib connection sends synthetic events and reads pixels and
 * properties back, and a minimal tray takes the tray selection on that connection. The log, the
 * painter, the copy action and the message action are function-local statics shared by every test
 * window, so SetUp and TearDown reset them around each test.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/childprocess.h"
#include "tests/platform/backends/x11/x11fixture.h"

// Read by TDesktopProgram::Start to pass the test's own environment on to the child.
extern char** environ;

namespace X11Test {

// ---- Xvfb ------------------------------------------------------------------------------------

namespace {

// Walks PATH entry by entry and answers the first executable Xvfb, or an empty string; without
// PATH it searches /usr/bin and /bin. For "/a:/b" it tries "/a/Xvfb" (Start 0, End 2), then
// "/b/Xvfb" (Start 3, End 5), then stops at Start 6. Because the loop runs while Start <= size, an
// empty last entry (a trailing ':') is still tried as "/Xvfb".
std::string FindXvfb() {
  const char* Path = std::getenv("PATH");
  std::string Folders = Path ? Path : "/usr/bin:/bin";
  size_t Start = 0;
  while (Start <= Folders.size()) {
    size_t End = Folders.find(':', Start);
    if (End == std::string::npos) End = Folders.size();
    std::string Candidate = Folders.substr(Start, End - Start) + "/Xvfb";
    if (access(Candidate.c_str(), X_OK) == 0) return Candidate;
    Start = End + 1;
  }
  return std::string();
}

}  // namespace

// Only checks that an executable Xvfb is on PATH; whether it starts is known only from
// SharedServer().
bool XvfbInstalled() {
  return !FindXvfb().empty();
}

std::unique_ptr<TDesktopProgram> TDesktopProgram::Start(const std::string& DisplayName,
                                                        const std::string& Program,
                                                        const std::vector<std::string>& Arguments) {
  std::string Found;
  const std::string Folders = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  // The same PATH walk as FindXvfb, for any program name, stopping at the first executable hit
  // because Found.empty() is part of the condition.
  for (size_t Start = 0; Start <= Folders.size() && Found.empty();) {
    size_t End = Folders.find(':', Start);
    if (End == std::string::npos) End = Folders.size();
    const std::string Candidate = Folders.substr(Start, End - Start) + "/" + Program;
    if (access(Candidate.c_str(), X_OK) == 0) Found = Candidate;
    Start = End + 1;
  }
  if (Found.empty()) return nullptr;
  TChildSpawn Spawn;
  Spawn.Arguments = {Found};
  Spawn.Arguments.insert(Spawn.Arguments.end(), Arguments.begin(), Arguments.end());
  // DISPLAY comes first, then every inherited variable except those starting with "DISPLAY=", so
  // the child sees only the test server; rfind with position 0 is a prefix test.
  Spawn.Environment = {"DISPLAY=" + DisplayName};
  for (char** Variable = environ; *Variable; ++Variable)
    if (std::string(*Variable).rfind("DISPLAY=", 0) != 0) Spawn.Environment.push_back(*Variable);
  Spawn.Files = {{1, "/dev/null"}, {2, "/dev/null"}};
  // A negative pid means the spawn failed, and the caller then gets null, just as for a program
  // that is not installed.
  const pid_t Pid = SpawnTiedChild(Spawn);
  if (Pid < 0) return nullptr;
  std::unique_ptr<TDesktopProgram> Started(new TDesktopProgram());
  Started->FPid = Pid;
  return Started;
}

// waitpid blocks until the child has exited, so the program is gone and reaped before the next
// test runs.
TDesktopProgram::~TDesktopProgram() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  int ExitStatus = 0;
  waitpid(FPid, &ExitStatus, 0);
}

std::unique_ptr<TXvfb> TXvfb::Start(int Depth) {
  std::string Program = FindXvfb();
  if (Program.empty()) return nullptr;
  int Pipe[2];
  // Both pipe ends are close-on-exec; the write end reaches Xvfb only through the Descriptors
  // mapping onto descriptor 3.
  if (pipe2(Pipe, O_CLOEXEC) != 0) return nullptr;
  // Xvfb writes its display number to descriptor 3.
  // -noreset: the server would otherwise start over whenever its last client leaves (between
  // two tests), refusing the next test's connections meanwhile.
  TChildSpawn Spawn;
  // Depth 24 gives "-screen 0 1024x768x24"; SaveScreen in the form tests relies on the 1024x768
  // size.
  Spawn.Arguments = {Program,     "-displayfd", "3",
                     "-screen",   "0",          "1024x768x" + std::to_string(Depth),
                     "-nolisten", "tcp",        "-noreset"};
  Spawn.Descriptors = {{Pipe[1], 3}};
  Spawn.Files = {{1, "/dev/null"}, {2, "/dev/null"}};
  const pid_t Pid = SpawnTiedChild(Spawn);
  // The parent drops its copy of the write end at once, so if Xvfb dies or closes descriptor 3 the
  // read below sees end of file instead of waiting on the parent's own descriptor.
  close(Pipe[1]);
  if (Pid < 0) {
    close(Pipe[0]);
    return nullptr;
  }
  std::unique_ptr<TXvfb> Server(new TXvfb());
  Server->FPid = Pid;
  std::string Number;
  // Reads one character at a time until a newline, end of file, an error or 15 seconds without
  // data; "99\n" gives Number "99" and the name ":99".
  for (;;) {
    pollfd Watch{Pipe[0], POLLIN, 0};
    if (poll(&Watch, 1, 15000) <= 0) break;
    char Character;
    if (read(Pipe[0], &Character, 1) != 1 || Character == '\n') break;
    Number.push_back(Character);
  }
  close(Pipe[0]);
  // With no number read, returning null destroys Server, whose destructor kills and reaps the Xvfb
  // that was started.
  if (Number.empty()) return nullptr;
  Server->FName = ":" + Number;
  return Server;
}

TXvfb::~TXvfb() {
  Kill();
}

void TXvfb::Kill() {
  // FPid is set to -1 after the first kill, so the destructor after an explicit Kill does nothing.
  if (FPid <= 0) return;
  kill(FPid, SIGKILL);
  int ExitState = 0;
  waitpid(FPid, &ExitState, 0);
  FPid = -1;
}

TXvfb* SharedServer() {
  // Initialised once, on the first call; a failed start stays null for the whole run and is never
  // retried, and a running server is killed only at static destruction.
  static std::unique_ptr<TXvfb> Server = TXvfb::Start();
  return Server.get();
}

// ---- the message loop ------------------------------------------------------------------------

bool PumpUntil(const std::function<bool()>& Done, unsigned Milliseconds) {
  // The loop polls and never blocks in GetMessage: the peer on the other side of the X server
  // only moves when Done() runs, and under a manual clock no timer would ever wake a waiting loop.
  const auto Start = std::chrono::steady_clock::now();
  for (;;) {
    // Done is checked before the clock, so a condition that already holds answers true even with a
    // zero limit.
    if (Done()) return true;
    if (std::chrono::steady_clock::now() - Start > std::chrono::milliseconds(Milliseconds)) return false;
    MSG Message;
    // With an empty queue the loop sleeps 1 ms and polls again rather than blocking.
    if (!PeekMessage(&Message, nullptr, 0, 0, PM_REMOVE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // A WM_QUIT is removed from the queue without being dispatched, and the loop ends with
    // Done()'s answer.
    if (Message.message == WM_QUIT) return Done();
    TranslateMessage(&Message);
    DispatchMessage(&Message);
  }
}

void PumpFor(unsigned Milliseconds) {
  auto Start = std::chrono::steady_clock::now();
  // Done turns true once Milliseconds have passed; the outer limit is a second longer so the
  // timeout never ends the wait first.
  PumpUntil(
      [&] { return std::chrono::steady_clock::now() - Start > std::chrono::milliseconds(Milliseconds); },
      Milliseconds + 1000);
}

// ---- test windows ----------------------------------------------------------------------------

namespace {

// An empty std::function here means the default quadrant picture; the same holds for the two
// actions below, which then do nothing.
TPainter& Painter() {
  static TPainter Instance;
  return Instance;
}

std::function<void(HWND)>& CopyAction() {
  static std::function<void(HWND)> Instance;
  return Instance;
}

std::function<void(HWND, UINT)>& MessageAction() {
  static std::function<void(HWND, UINT)> Instance;
  return Instance;
}

// Input, activation, close, session, move and size messages are logged, and so is any message at
// or above WM_APP; paint and erase messages are not.
bool Interesting(UINT Message) {
  switch (Message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_ACTIVATE:
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_ENDSESSION:
    case WM_CANCELMODE:
    case WM_MOVE:
    case WM_SIZE:
      return true;
    default:
      return Message >= WM_APP;
  }
}

LRESULT TestProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Interesting(Message)) {
    // Logging and the message action happen before the switch, so the action sees a WM_CLOSE
    // before DefWindowProc destroys the window.
    Log().push_back(TLogged{Window, Message, WParam, LParam});
    if (MessageAction()) MessageAction()(Window, Message);
  }
  switch (Message) {
    case WM_PAINT: {
      PAINTSTRUCT Paint;
      HDC DC = BeginPaint(Window, &Paint);
      RECT Client;
      GetClientRect(Window, &Client);
      if (Painter()) {
        Painter()(Window, DC, Client);
      } else {
        // The colours go top-left, top-right, bottom-left, bottom-right. For a 101x60 client, MidX
        // is 50, so the right half is 51 pixels wide.
        int MidX = Client.right / 2, MidY = Client.bottom / 2;
        const COLORREF Colors[4] = {RGB(200, 30, 30), RGB(30, 160, 40), RGB(20, 40, 190), RGB(220, 200, 20)};
        const RECT Parts[4] = {{0, 0, MidX, MidY},
                               {MidX, 0, Client.right, MidY},
                               {0, MidY, MidX, Client.bottom},
                               {MidX, MidY, Client.right, Client.bottom}};
        for (int I = 0; I < 4; ++I) {
          HBRUSH Brush = CreateSolidBrush(Colors[I]);
          FillRect(DC, &Parts[I], Brush);
          DeleteObject(Brush);
        }
        HPEN Pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ Old = SelectObject(DC, Pen);
        MoveToEx(DC, 0, 0, nullptr);
        LineTo(DC, Client.right, Client.bottom);
        // The old pen is selected back before the white pen is deleted, so the DC never holds a
        // deleted object.
        SelectObject(DC, Old);
        DeleteObject(Pen);
      }
      EndPaint(Window, &Paint);
      return 0;
    }
    case WM_CHAR:
      // Character 3 is Ctrl+C; every other character is swallowed with 0 after it has been logged.
      if (WParam == 3 && CopyAction()) CopyAction()(Window);
      return 0;
    case WM_ERASEBKGND:
      // Answering 1 marks the background as erased without drawing it; the quadrants cover the
      // whole client, so nothing unpainted shows.
      return 1;
    default:
      return DefWindowProc(Window, Message, WParam, LParam);
  }
}

const char* TestClass() {
  // Registered once, on the first call, through the static's initialiser. The name is returned
  // whatever RegisterClassA answers, and CS_DBLCLKS lets the windows receive double-click
  // messages.
  static const char* Name = [] {
    WNDCLASSA Class{};
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = TestProc;
    Class.lpszClassName = "KorcamX11TestWindow";
    Class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&Class);
    return "KorcamX11TestWindow";
  }();
  return Name;
}

}  // namespace

std::vector<TLogged>& Log() {
  static std::vector<TLogged> Instance;
  return Instance;
}

// Answers the earliest matching entry in log order; a null Window matches any window. The pointer
// is into the vector, so any later push_back can invalidate it.
const TLogged* FindLogged(UINT Message, HWND Window) {
  for (const TLogged& Entry : Log())
    if (Entry.Message == Message && (!Window || Entry.Window == Window)) return &Entry;
  return nullptr;
}

bool Logged(UINT Message, HWND Window) {
  return FindLogged(Message, Window) != nullptr;
}

HWND CreateTestWindow(DWORD ExStyle, DWORD Style, int X, int Y, int Width, int Height, HWND Owner,
                      const char* Title) {
  // Owner goes in the parent argument; no menu, instance or creation data is passed.
  return CreateWindowExA(ExStyle, TestClass(), Title, Style, X, Y, Width, Height, Owner, nullptr, nullptr,
                         nullptr);
}

void SetPainter(TPainter Value) {
  Painter() = std::move(Value);
}
void SetCopyAction(std::function<void(HWND)> Action) {
  CopyAction() = std::move(Action);
}
void SetMessageAction(std::function<void(HWND, UINT)> Action) {
  MessageAction() = std::move(Action);
}

// ---- the other client ------------------------------------------------------------------------

TFakeTray::TFakeTray(TOtherClient& Other) : FOther(Other) {
  Display* Server = FOther.Get();
  // The window is never mapped; it exists to own the selection and to receive dock requests.
  FWindow = XCreateSimpleWindow(Server, FOther.Root(), 0, 0, 200, 30, 0, 0, 0);
  Atom Selection = FOther.Intern("_NET_SYSTEM_TRAY_S0");
  XSetSelectionOwner(Server, Selection, FWindow, CurrentTime);
  XEvent Announce{};
  Announce.xclient.type = ClientMessage;
  Announce.xclient.window = FOther.Root();
  Announce.xclient.message_type = FOther.Intern("MANAGER");
  Announce.xclient.format = 32;
  Announce.xclient.data.l[0] = CurrentTime;
  Announce.xclient.data.l[1] = long(Selection);
  Announce.xclient.data.l[2] = long(FWindow);
  // The MANAGER broadcast on the root carries the time, the selection atom and the owner window.
  // XSync makes sure ownership and broadcast reach the server before the constructor returns.
  XSendEvent(Server, FOther.Root(), False, StructureNotifyMask, &Announce);
  XSync(Server, False);
}

TFakeTray::~TFakeTray() {
  // Destroying the owner window releases the selection; XSync makes that happen on the server
  // before the destructor returns.
  XDestroyWindow(FOther.Get(), FWindow);
  XSync(FOther.Get(), False);
}

::Window TFakeTray::Docked() {
  XEvent Event;
  // Drains only the ClientMessage events queued for the tray window. An opcode message with
  // data.l[1] equal to 0 records data.l[2] as the docked window; the latest request wins, and with
  // nothing new the previous answer stays.
  while (XCheckTypedWindowEvent(FOther.Get(), FWindow, ClientMessage, &Event)) {
    if (Event.xclient.message_type == FOther.Intern("_NET_SYSTEM_TRAY_OPCODE") &&
        Event.xclient.data.l[1] == 0)
      FDocked = ::Window(Event.xclient.data.l[2]);
  }
  return FDocked;
}

TOtherClient::TOtherClient(const std::string& DisplayName) {
  // The back end's error handler is installed before opening the connection. FDisplay stays null
  // when the display cannot be opened, which SetUp asserts against.
  X11Impl::InstallErrorHandler();
  FDisplay = XOpenDisplay(DisplayName.c_str());
}

TOtherClient::~TOtherClient() {
  if (FDisplay) XCloseDisplay(FDisplay);
}

bool TOtherClient::Exists(::Window Target) {
  X11Impl::TErrorTrap Trap(FDisplay);
  XWindowAttributes Attributes{};
  Status Ok = XGetWindowAttributes(FDisplay, Target, &Attributes);
  // A window that does not exist raises an error caught by the trap; Sync() answering 0 is taken
  // as no error.
  return Trap.Sync() == 0 && Ok;
}

bool TOtherClient::Viewable(::Window Target) {
  X11Impl::TErrorTrap Trap(FDisplay);
  XWindowAttributes Attributes{};
  Status Ok = XGetWindowAttributes(FDisplay, Target, &Attributes);
  // IsViewable needs the window and all its ancestors mapped, so a mapped child of an unmapped
  // parent answers false.
  return Trap.Sync() == 0 && Ok && Attributes.map_state == IsViewable;
}

bool TOtherClient::OverrideRedirect(::Window Target) {
  XWindowAttributes Attributes{};
  // The attributes start zeroed, so a failed query answers false.
  XGetWindowAttributes(FDisplay, Target, &Attributes);
  return Attributes.override_redirect == True;
}

std::vector<uint32_t> TOtherClient::Pixels(::Window Target, int Width, int Height) {
  std::vector<uint32_t> Result;
  X11Impl::TErrorTrap Trap(FDisplay);
  XImage* Image = XGetImage(FDisplay, Target, 0, 0, unsigned(Width), unsigned(Height), AllPlanes, ZPixmap);
  Trap.Sync();
  // When the read fails (null image) the result is empty, and comparisons against expected pixels
  // fail instead of crashing.
  if (!Image) return Result;
  Result.reserve(size_t(Width) * size_t(Height));
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) Result.push_back(uint32_t(XGetPixel(Image, X, Y)) & 0xFFFFFF);
  XDestroyImage(Image);
  return Result;
}

std::vector<unsigned long> TOtherClient::LongProperty(::Window Target, const char* Name, Atom Type) {
  return X11Impl::ReadLongProperty(FDisplay, Target, Intern(Name), Type);
}

std::string TOtherClient::StringProperty(::Window Target, const char* Name) {
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::string Result;
  // Reads at most 65536 32-bit units of any type. Only 8-bit data is kept, with Count as its
  // length in bytes; a missing property leaves Data null and answers an empty string.
  if (XGetWindowProperty(FDisplay, Target, Intern(Name), 0, 65536, False, AnyPropertyType, &Type, &Format,
                         &Count, &After, &Data) == Success &&
      Data) {
    if (Format == 8) Result.assign(reinterpret_cast<char*>(Data), Count);
    XFree(Data);
  }
  return Result;
}

void TOtherClient::SendKeycode(::Window Target, unsigned Keycode, bool Press, unsigned State) {
  XEvent Event{};
  Event.xkey.type = Press ? KeyPress : KeyRelease;
  Event.xkey.display = FDisplay;
  Event.xkey.window = Target;
  Event.xkey.root = Root();
  Event.xkey.subwindow = 0;
  Event.xkey.time = CurrentTime;
  // The pointer position is fixed at (5,5); the back end receives these as sent events with no
  // real pointer behind them.
  Event.xkey.x = Event.xkey.y = 5;
  Event.xkey.x_root = Event.xkey.y_root = 5;
  Event.xkey.state = State;
  Event.xkey.keycode = Keycode;
  Event.xkey.same_screen = True;
  XSendEvent(FDisplay, Target, True, Press ? KeyPressMask : KeyReleaseMask, &Event);
  // XFlush sends the event without waiting for the server to process it.
  XFlush(FDisplay);
}

void TOtherClient::SendKey(::Window Target, KeySym Symbol, bool Press, unsigned State) {
  // A symbol with no key in the server's map gives keycode 0, which is sent as it is.
  SendKeycode(Target, XKeysymToKeycode(FDisplay, Symbol), Press, State);
}

// X and Y are window-relative and the root coordinates stay 0. State is the state before the
// event, so a release passes the mask of the button that was down.
void TOtherClient::SendButton(::Window Target, unsigned Button, bool Press, int X, int Y, unsigned State) {
  XEvent Event{};
  Event.xbutton.type = Press ? ButtonPress : ButtonRelease;
  Event.xbutton.display = FDisplay;
  Event.xbutton.window = Target;
  Event.xbutton.root = Root();
  Event.xbutton.time = CurrentTime;
  Event.xbutton.x = X;
  Event.xbutton.y = Y;
  Event.xbutton.state = State;
  Event.xbutton.button = Button;
  Event.xbutton.same_screen = True;
  XSendEvent(FDisplay, Target, True, Press ? ButtonPressMask : ButtonReleaseMask, &Event);
  XFlush(FDisplay);
}

void TOtherClient::SendMotion(::Window Target, int X, int Y, unsigned State) {
  XEvent Event{};
  Event.xmotion.type = MotionNotify;
  Event.xmotion.display = FDisplay;
  Event.xmotion.window = Target;
  Event.xmotion.root = Root();
  Event.xmotion.time = CurrentTime;
  Event.xmotion.x = X;
  Event.xmotion.y = Y;
  Event.xmotion.state = State;
  Event.xmotion.same_screen = True;
  // The mask covers motion with and without a button held.
  XSendEvent(FDisplay, Target, True, PointerMotionMask | ButtonMotionMask, &Event);
  XFlush(FDisplay);
}

void TOtherClient::SendCrossing(::Window Target, bool Enter, int X, int Y) {
  XEvent Event{};
  Event.xcrossing.type = Enter ? EnterNotify : LeaveNotify;
  Event.xcrossing.display = FDisplay;
  Event.xcrossing.window = Target;
  Event.xcrossing.root = Root();
  Event.xcrossing.time = CurrentTime;
  Event.xcrossing.x = X;
  Event.xcrossing.y = Y;
  Event.xcrossing.mode = NotifyNormal;
  Event.xcrossing.detail = NotifyAncestor;
  Event.xcrossing.same_screen = True;
  XSendEvent(FDisplay, Target, True, Enter ? EnterWindowMask : LeaveWindowMask, &Event);
  XFlush(FDisplay);
}

void TOtherClient::SendClientMessage(::Window Target, Atom Type, long Data0, long Data1, long Data2) {
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Target;
  Event.xclient.message_type = Type;
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = Data0;
  Event.xclient.data.l[1] = Data1;
  Event.xclient.data.l[2] = Data2;
  // With propagation off and an empty mask, X delivers the event to the client that created
  // Target.
  XSendEvent(FDisplay, Target, False, NoEventMask, &Event);
  XFlush(FDisplay);
}

// ---- the fixture -----------------------------------------------------------------------------

void TX11BackendTest::SetUp() {
  // The test is skipped rather than failed when Xvfb is missing; a server that was found but did
  // not start fails the assertion.
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs the xvfb package)";
  Server = SharedServer();
  ASSERT_NE(Server, nullptr) << "Xvfb did not start";
  TX11StartOptions Options;
  // This points into the shared server's name, which lives for the whole run.
  Options.DisplayName = Server->Name().c_str();
  ASSERT_TRUE(StartX11Backend(Options));
  Other = std::make_unique<TOtherClient>(Server->Name());
  ASSERT_NE(Other->Get(), nullptr);
  // The log and hooks are reset only after the back end and the other connection are up.
  Log().clear();
  SetPainter(nullptr);
  SetCopyAction(nullptr);
  SetMessageAction(nullptr);
}

void TX11BackendTest::TearDown() {
  std::vector<HWND> Windows;
  // Handles are collected first and destroyed afterwards. IsWindow skips those already gone, since
  // destroying an owner also destroys its owned windows later in the list.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Window, LPARAM Param) {
        reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&Windows));
  for (HWND Window : Windows)
    if (IsWindow(Window)) DestroyWindow(Window);
  // The back end is stopped only after the test's windows are gone, and the other connection
  // closes after that.
  StopX11Backend();
  Other.reset();
  SetPainter(nullptr);
  SetCopyAction(nullptr);
  SetMessageAction(nullptr);
}

::Window TX11BackendTest::WaitForXWindow(HWND Window, bool Mapped) {
  ::Window Id = 0;
  PumpUntil([&] {
    // X11WindowOf answers 0 until the back end has made the X window. On timeout the last Id is
    // returned, which can be nonzero but not yet in the wanted map state.
    Id = X11WindowOf(Window);
    return Id && Other->Viewable(Id) == Mapped;
  });
  return Id;
}

// The store is the whole window as the back end holds it. On failure the result is empty and Width
// and Height are left untouched.
std::vector<uint32_t> TX11BackendTest::ExpectedPixels(HWND Window, int& Width, int& Height) {
  std::vector<uint32_t> Store;
  int StoreWidth = 0, StoreHeight = 0;
  std::vector<uint32_t> Result;
  if (!CopyWindowPixels(Window, Store, StoreWidth, StoreHeight)) return Result;
  RECT Outer{}, Client{};
  GetWindowRect(Window, &Outer);
  GetClientRect(Window, &Client);
  POINT Corner{0, 0};
  ClientToScreen(Window, &Corner);
  bool Framed = (GetWindowLongA(Window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  // For captioned windows only the client part is cut out. With the outer corner at (100,100) and
  // the client origin at (104,127), Left is 4 and Top is 27; uncaptioned windows take the whole
  // store from (0,0).
  int Left = Framed ? Corner.x - Outer.left : 0, Top = Framed ? Corner.y - Outer.top : 0;
  Width = Framed ? Client.right : StoreWidth;
  Height = Framed ? Client.bottom : StoreHeight;
  // A menu bar is the program's to draw: it is part of the X window.
  if (Framed && GetMenu(Window)) {
    // With SM_CYMENU 19 and Top 27, the cut starts 19 rows higher (Top 8) and grows by 19 rows;
    // the min keeps it inside the store.
    const int Bar = std::min<int>(GetSystemMetrics(SM_CYMENU), Top);
    Top -= Bar;
    Height += Bar;
  }
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Result.push_back(Store[size_t(Y + Top) * size_t(StoreWidth) + size_t(X + Left)] & 0xFFFFFF);
  return Result;
}

}  // namespace X11Test
