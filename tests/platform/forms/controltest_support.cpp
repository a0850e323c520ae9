/*
 * Implements the shared test support. Attach wraps a control's WindowProc so that each message is
 * filtered, recorded and passed on. ExpectControlMessagesAt walks that record against an expected
 * list and reports both lists on a mismatch. The fixture resets the screen, keyboard, cursor, the
 * global Application and the message box and beep sinks around each test. The three test controls
 * paint plain fills and count their paints and keys. PixelAt reads back what the top-level
 * window's pixel store holds.
 */
#include <sstream>

#include "platform/forms/core/controlcanvas.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {

KORCAM_REGISTER_CLASS(TTestPanel)
KORCAM_REGISTER_CLASS(TTestBox)
KORCAM_REGISTER_CLASS(TTestShape)

// ---- the log -----------------------------------------------------------------------------------

void TControlLog::Attach(TControl* Control, const std::string& Name) {
  // The previous WindowProc is captured by value, so each Attach wraps whatever is installed at
  // that moment. Attaching a control twice records each message twice. The lambda holds this, so
  // the log must outlive any message the control still receives.
  TWndMethod Previous = Control->WindowProc;
  Control->WindowProc = [this, Previous, Name](TMessage& Message) {
    // An empty Only means every message. Ignored wins over Only: with Only={WM_PAINT} and
    // Ignored={WM_PAINT}, nothing is recorded.
    if ((Only.empty() || Only.count(Message.Msg)) && !Ignored.count(Message.Msg))
      FEntries.push_back(TLoggedControlMessage{Name, Message.Msg, Message.WParam, Message.LParam});
    // The message is recorded before it is handled, so anything sent while handling it lands after
    // it in the log.
    Previous(Message);
  };
}

// Messages missing from ControlMessageName's switch come out as "Edit1 (other)".
std::vector<std::string> TControlLog::Names() const {
  std::vector<std::string> Result;
  for (const auto& Entry : FEntries)
    Result.push_back(Entry.Control + " " + ControlMessageName(Entry.Message));
  return Result;
}

const char* ControlMessageName(UINT Message) {
  switch (Message) {
// Each NAME(M) is a case of the switch; the semicolon after it keeps one case a line.
#define NAME(M) \
  case M:       \
    return #M
    NAME(WM_CREATE);
    NAME(WM_DESTROY);
    NAME(WM_MOVE);
    NAME(WM_SIZE);
    NAME(WM_ACTIVATE);
    NAME(WM_SETFOCUS);
    NAME(WM_KILLFOCUS);
    NAME(WM_ENABLE);
    NAME(WM_SETTEXT);
    NAME(WM_PAINT);
    NAME(WM_CLOSE);
    NAME(WM_ERASEBKGND);
    NAME(WM_SHOWWINDOW);
    NAME(WM_CANCELMODE);
    NAME(WM_SETCURSOR);
    NAME(WM_MOUSEACTIVATE);
    NAME(WM_WINDOWPOSCHANGING);
    NAME(WM_WINDOWPOSCHANGED);
    NAME(WM_NCCREATE);
    NAME(WM_NCDESTROY);
    NAME(WM_NCCALCSIZE);
    NAME(WM_NCHITTEST);
    NAME(WM_NCPAINT);
    NAME(WM_NCACTIVATE);
    NAME(WM_GETDLGCODE);
    NAME(WM_KEYDOWN);
    NAME(WM_KEYUP);
    NAME(WM_CHAR);
    NAME(WM_SYSKEYDOWN);
    NAME(WM_TIMER);
    NAME(WM_MOUSEMOVE);
    NAME(WM_LBUTTONDOWN);
    NAME(WM_LBUTTONUP);
    NAME(WM_LBUTTONDBLCLK);
    NAME(WM_RBUTTONDOWN);
    NAME(WM_RBUTTONUP);
    NAME(WM_MOUSEWHEEL);
    NAME(WM_CAPTURECHANGED);
    NAME(WM_GETTEXT);
    NAME(WM_GETTEXTLENGTH);
    NAME(WM_GETMINMAXINFO);
    NAME(WM_STYLECHANGING);
    NAME(WM_STYLECHANGED);
    NAME(WM_PARENTNOTIFY);
    // This is Separator's value. Because the macro stringifies its argument, the returned name is
    // the text of this expression.
    NAME(WM_APP + 0x3FE);
    NAME(WM_CUT);
    NAME(WM_COPY);
    NAME(WM_PASTE);
    NAME(WM_CLEAR);
    NAME(WM_UNDO);
    NAME(WM_ACTIVATEAPP);
    NAME(CM_ACTIVATE);
    NAME(CM_DEACTIVATE);
    NAME(CM_CANCELMODE);
    NAME(CM_DIALOGKEY);
    NAME(CM_DIALOGCHAR);
    NAME(CM_FOCUSCHANGED);
    NAME(CM_PARENTFONTCHANGED);
    NAME(CM_PARENTCOLORCHANGED);
    NAME(CM_HITTEST);
    NAME(CM_VISIBLECHANGED);
    NAME(CM_ENABLEDCHANGED);
    NAME(CM_COLORCHANGED);
    NAME(CM_FONTCHANGED);
    NAME(CM_CURSORCHANGED);
    NAME(CM_CTL3DCHANGED);
    NAME(CM_PARENTCTL3DCHANGED);
    NAME(CM_TEXTCHANGED);
    NAME(CM_MOUSEENTER);
    NAME(CM_MOUSELEAVE);
    NAME(CM_SHOWINGCHANGED);
    NAME(CM_ENTER);
    NAME(CM_EXIT);
    NAME(CM_WANTSPECIALKEY);
    NAME(CM_RELEASE);
    NAME(CM_SHOWHINTCHANGED);
    NAME(CM_PARENTSHOWHINTCHANGED);
    NAME(CM_SYSCOLORCHANGE);
    NAME(CM_TABSTOPCHANGED);
    NAME(CM_CONTROLLISTCHANGE);
    NAME(CM_CHILDKEY);
    NAME(CM_HINTSHOW);
    NAME(CM_RECREATEWND);
    NAME(CM_INVALIDATE);
    NAME(CM_CONTROLCHANGE);
    NAME(CM_CHANGED);
    NAME(CM_BIDIMODECHANGED);
    NAME(CM_PARENTBIDIMODECHANGED);
    NAME(CM_MOUSEWHEEL);
    NAME(CN_KEYDOWN);
    NAME(CN_KEYUP);
    NAME(CN_CHAR);
#undef NAME
    default:
      return "(other)";
  }
}

namespace {

std::string Describe(const std::string& Control, UINT Message, WPARAM W, LPARAM L) {
  std::ostringstream Out;
  // std::hex stays set on the stream, so W and L print in hex too.
  Out << Control << " " << ControlMessageName(Message) << " (0x" << std::hex << Message << ") w=0x" << W
      << " l=0x" << L;
  return Out.str();
}

}  // namespace

void ExpectControlMessagesAt(const TControlLog& Log, const TExpectedControlMessage* Expected, size_t Count,
                             const char* Context, const char* File, int Line) {
  const auto& Actual = Log.Entries();
  size_t A = 0;
  bool Ok = true;
  // The walk is greedy. Each expected entry either matches the next logged one and consumes it, or
  // is skipped if Optional. Any other mismatch stops the walk. For expected [A, B optional, C]
  // against actual [A, C], A matches, B is skipped and C matches. An optional entry that matches
  // is always consumed.
  for (size_t E = 0; E < Count; ++E) {
    const auto& Want = Expected[E];
    auto Matches = [&](const TLoggedControlMessage& Got) {
      return Got.Control == Want.Control && Got.Message == Want.Message &&
             (!(Want.Flags & WParam) || Got.WParamValue == Want.WParamValue) &&
             (!(Want.Flags & LParam) || Got.LParamValue == Want.LParamValue);
    };
    if (A < Actual.size() && Matches(Actual[A])) {
      ++A;
      continue;
    }
    if (Want.Flags & Optional) continue;
    Ok = false;
    break;
  }
  // The check passes only if every required entry matched and no logged entries are left over, so
  // trailing extra messages fail.
  if (Ok && A == Actual.size()) return;
  std::ostringstream Dump;
  Dump << Context << ": message sequence differs\n  expected:\n";
  for (size_t E = 0; E < Count; ++E)
    Dump << "    [" << E << "] "
         << Describe(Expected[E].Control, Expected[E].Message, Expected[E].WParamValue,
                     Expected[E].LParamValue)
         << ((Expected[E].Flags & Optional) ? " (optional)" : "") << "\n";
  Dump << "  actual:\n";
  for (size_t I = 0; I < Actual.size(); ++I)
    Dump << "    [" << I << "] "
         << Describe(Actual[I].Control, Actual[I].Message, Actual[I].WParamValue, Actual[I].LParamValue)
         << "\n";
  // This is a non-fatal failure, reported at the file and line that the ExpectControlMessages
  // macro captured in the test.
  ADD_FAILURE_AT(File, Line) << Dump.str();
}

// ---- the fixture -------------------------------------------------------------------------------

TFormsTest::TFormsTest() = default;
TFormsTest::~TFormsTest() = default;

void TFormsTest::SetUp() {
  // Screen and work area are both 800x600, every key is up, and the cursor sits on the screen's
  // last pixel.
  GdiSetScreenSize(800, 600);
  RECT Work{0, 0, 800, 600};
  SystemParametersInfoA(SPI_SETWORKAREA, 0, &Work, 0);
  BYTE Keys[256] = {};
  SetKeyboardState(Keys);
  SetCursorPos(799, 599);
  // The global Application is swapped for a fresh one. TearDown frees it and puts the saved one
  // back.
  FSavedApplication = Application;
  Application = new TApplication(nullptr);
  Application->SetTitle("Test");
  // Every request is recorded. Answers are taken from the front of the queue, and once the queue
  // is empty the request's DefaultAnswer is returned.
  SetMessageBoxSink([this](const TMessageBoxRequest& Request) {
    Boxes.push_back(Request);
    if (Answers.empty()) return Request.DefaultAnswer;
    int Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  });
  SetMessageBeepSink([this](UINT) { ++Beeps; });
}

void TFormsTest::TearDown() {
  Application->CancelHint();
  Application->Free();
  Application = FSavedApplication;
  // Both sinks capture this, so they are cleared before the fixture goes away.
  SetMessageBoxSink(nullptr);
  SetMessageBeepSink(nullptr);
  FreeDeviceContexts();
  ReleaseCapture();
  // Whatever a failed test left behind goes, so the next test starts clean.
  std::vector<HWND> Windows;
  // Windows are collected first and destroyed afterwards, so nothing is destroyed during
  // enumeration. IsWindow skips children already destroyed along with their parent.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Window, LPARAM Param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(Param)->push_back(Window);
        return TRUE;
      },
      LPARAM(&Windows));
  for (HWND Window : Windows)
    if (IsWindow(Window)) DestroyWindow(Window);
  MSG Message;
  // Any messages still queued are discarded unhandled.
  while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) {
  }
  BYTE Keys[256] = {};
  SetKeyboardState(Keys);
}

void TFormsTest::Advance(uint64_t Milliseconds, uint64_t Step) {
  Pump();
  // Advance(25) moves the clock by 10, 10 and then 5, pumping after each step. A Step of 0 never
  // reduces Milliseconds, so Step must be nonzero.
  while (Milliseconds > 0) {
    uint64_t Now = std::min(Milliseconds, Step);
    FClock->Advance(Now);
    Milliseconds -= Now;
    Pump();
  }
}

// ---- test controls -----------------------------------------------------------------------------

TTestPanel::TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque is included here to agree with Transparent starting false.
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csOpaque,          csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 100, 50);
}

void TTestPanel::SetTransparent(bool Value) {
  Transparent = Value;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  // Recreating the window makes CreateParams run again, which adds or drops WS_EX_TRANSPARENT.
  RecreateWnd();
}

void TTestPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (Transparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TTestPanel::Paint() {
  // Paints are counted even when transparent, although nothing is drawn then.
  ++PaintCount;
  if (Transparent) return;
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

void TTestPanel::Dispatch(TMessage& Message) {
  // Erasing is reported as done without drawing anything, so the parent's pixels stay underneath.
  if (Message.Msg == WM_ERASEBKGND && Transparent) {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_GETDLGCODE && WantArrows) {
    // Only DLGC_WANTARROWS is returned; the base class never sees this message.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TCustomControl::Dispatch(Message);
}

TTestBox::TTestBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 60, 20);
  SetTabStop(true);
  SetColor(clWindow);
}

void TTestBox::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

void TTestBox::KeyPress(char32_t& Key) {
  // The base class runs first, so a handler may change the key or clear it to 0. A key of 0 is not
  // recorded.
  TCustomControl::KeyPress(Key);
  if (Key) Typed += Key;
}

void TTestBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Focus moves before the base handling, so any click events already find this control focused.
  if (CanFocus()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

TTestShape::TTestShape(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 20, 20);
}

void TTestShape::Paint() {
  ++PaintCount;
  // This is refreshed on every paint, so it reflects only the latest one.
  CopyPainted = ControlState().Contains(csPaintCopy);
  if (FillBackground) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(RECT{0, 0, Width(), Height()});
  }
  if (InnerColor != clNone) {
    Canvas()->Brush()->SetColor(InnerColor);
    // The inner square's edges sit a quarter of the size in from each side: a 20x20 shape gets a
    // square from (5,5) to (15,15).
    Canvas()->FillRect(RECT{Width() / 4, Height() / 4, Width() - Width() / 4, Height() - Height() / 4});
  }
}

TColor PixelAt(TWinControl* Control, int X, int Y) {
  // What the screen shows there: the pixel of the top-level window's store, whichever window
  // painted it.
  POINT P{X, Y};
  // Handle() comes first, so the handle exists before HandleIfAllocated is called on the next
  // line.
  ClientToScreen(Control->Handle(), &P);
  HWND Top = GetAncestor(Control->HandleIfAllocated(), GA_ROOT);
  RECT R{};
  GetWindowRect(Top, &R);
  TPixelSurface Surface = GetWindowSurface(Top);
  // The offsets are relative to the root window's rectangle, not its client area. With the root's
  // left edge at 100 and the point at screen x 108, SX is 8.
  const int SX = P.x - R.left, SY = P.y - R.top;
  // An invalid store or a point outside it yields clNone.
  if (!Surface.IsValid() || SX < 0 || SY < 0 || SX >= Surface.Width || SY >= Surface.Height) return clNone;
  const uint8_t* Pixel = Surface.Row(SY) + SX * 4;
  // Each pixel takes four bytes with blue first, so the bytes are swapped into RGB.
  return TColor(RGB(Pixel[2], Pixel[1], Pixel[0]));
}

}  // namespace FormsTest
