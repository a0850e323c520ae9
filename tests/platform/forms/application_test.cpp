// The application object: exceptions and their display, message boxes, hints, idle-time work,
// and the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/forms/core/hintwindow.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/core/timer.h"
#include "platform/gdi/rect.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/user/twomonitors.h"

namespace FormsTest {
namespace {

class ApplicationTest : public TFormsTest {};

// A panel at (10, 10, 100 x 50) of Form that shows Hint.
TTestPanel* NewHintedPanel(TForm* Form, const char* Hint) {
  auto* Panel = new TTestPanel(Form);
  Panel->SetBounds(10, 10, 100, 50);
  Panel->SetParent(Form);
  Panel->SetHint(Hint);
  Panel->SetShowHint(true);
  return Panel;
}

struct TExceptionCase {
  const char* Name;
  std::function<void()> Raise;
  const char* Shown;  // nullptr: nothing shown
};

TEST_F(ApplicationTest, ExceptionsFromHandlersAreShownWithTheTitle) {
  const TExceptionCase Cases[] = {
      {"a full stop is added", [] { throw EConvertError("'12a' is not a valid integer value"); },
       "'12a' is not a valid integer value."},
      {"one is enough", [] { throw EInvalidOperation("Cannot focus a disabled or invisible window."); },
       "Cannot focus a disabled or invisible window."},
      {"none after a quote", [] { throw Exception("Unknown name 'x'"); }, "Unknown name 'x'"},
      {"EAbort is silent", [] { throw EAbort("Operation aborted"); }, nullptr},
      {"other C++ exceptions too", [] { throw std::runtime_error("disk full"); }, "disk full."},
  };
  Application->SetTitle("Korvane Webcam");
  TForm* Form = NewForm<TForm>(nullptr);
  Form->Show();
  Pump();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Boxes.clear();
    // From a window's handler (a click) and from a timer: the loop goes on either way.
    Form->OnClick = TNotifyEvent([&](TObject*) { Case.Raise(); });
    POINT P = Form->ClientToScreen(POINT{10, 10});
    FClock->Advance(1000);
    InjectMouseClick(VK_LBUTTON, P.x, P.y);
    Pump();
    TTimer Timer(nullptr);
    Timer.SetInterval(10);
    Timer.OnTimer = TNotifyEvent([&](TObject* Sender) {
      static_cast<TTimer*>(Sender)->SetEnabled(false);
      Case.Raise();
    });
    Advance(20);
    if (!Case.Shown) {
      EXPECT_TRUE(Boxes.empty());
      continue;
    }
    ASSERT_EQ(Boxes.size(), 2u);
    for (const auto& Box : Boxes) {
      EXPECT_EQ(Box.Text, Case.Shown);
      EXPECT_EQ(Box.Caption, "Korvane Webcam");
      EXPECT_EQ(Box.Type, UINT(MB_OK | MB_ICONSTOP));
    }
  }
  // With OnException the application shows nothing itself.
  Boxes.clear();
  std::string Caught;
  Application->OnException = TExceptionEvent([&](TObject*, Exception* E) { Caught = E->Message(); });
  Form->OnClick = TNotifyEvent([&](TObject*) { throw EConvertError("bad"); });
  POINT P = Form->ClientToScreen(POINT{10, 10});
  FClock->Advance(1000);
  InjectMouseClick(VK_LBUTTON, P.x, P.y);
  Pump();
  EXPECT_EQ(Caught, "bad");
  EXPECT_TRUE(Boxes.empty());
  Form->Free();
}

TEST_F(ApplicationTest, MessageBoxesTakeScriptedAnswers) {
  Application->SetTitle("WebCam");
  Answers = {IDCANCEL};
  EXPECT_EQ(Application->MessageBox("Save the picture?", "", MB_OKCANCEL), IDCANCEL);
  // Without a script the default button answers.
  EXPECT_EQ(Application->MessageBox("Again?", "Error", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageDlg("Clear the items?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
  ShowMessage("Hello");
  ASSERT_EQ(Boxes.size(), 4u);
  EXPECT_EQ(Boxes[0].Caption, "WebCam");
  EXPECT_EQ(Boxes[0].Type, MB_OKCANCEL);
  EXPECT_EQ(Boxes[1].Caption, "Error");
  EXPECT_TRUE(Boxes[2].IsDialog);
  EXPECT_EQ(Boxes[2].Caption, "Confirm");
  EXPECT_EQ(Boxes[2].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(Boxes[3].Caption, "WebCam");
}

TEST_F(ApplicationTest, HintShowsAfterThePauseAndHidesAgain) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(100, 100, 300, 200);
  auto* Panel = NewHintedPanel(Form, "Capture|Capture an image now");
  auto* Quiet = new TTestPanel(Form);
  Quiet->SetBounds(150, 10, 100, 50);
  Quiet->SetParent(Form);
  Form->Show();
  Pump();
  Application->SetHintPause(500);
  int HintChanges = 0;
  Application->OnHint = TNotifyEvent([&](TObject*) { ++HintChanges; });

  // A click before the pause is over takes the coming hint away (it would cover what the click
  // opened, a drop-down list), until the mouse moves again.
  POINT P = Panel->ClientToScreen(POINT{20, 20});
  InjectMouseMove(P.x, P.y);
  Advance(300);
  InjectMouseClick(1, P.x, P.y);
  Advance(700);
  EXPECT_EQ(Application->HintWindow(), nullptr);

  InjectMouseMove(P.x + 1, P.y);
  InjectMouseMove(P.x, P.y);
  Advance(400);
  EXPECT_EQ(Application->HintWindow(), nullptr);
  Advance(150);
  THintWindow* Hint = Application->HintWindow();
  ASSERT_TRUE(Hint);
  EXPECT_TRUE(Hint->Active());
  EXPECT_EQ(Hint->Caption(), "Capture");
  RECT R{};
  GetWindowRect(Hint->Handle(), &R);
  EXPECT_EQ(R.left, P.x);
  EXPECT_GT(R.top, P.y);
  EXPECT_TRUE(GetWindowLongA(Hint->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  // The text, drawn 2 pixels in, has as much room below it: the border line under it stays
  // clear of the descenders.
  RECT Client{};
  GetClientRect(Hint->Handle(), &Client);
  EXPECT_GE(Client.bottom, 2 + Hint->Canvas()->TextHeight("Capture") + 2);
  EXPECT_GE(Client.right, 2 + Hint->Canvas()->TextWidth("Capture") + 2);
  // The hint never takes the focus from the form.
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  // The long part is the application's hint.
  Application->Idle();
  EXPECT_EQ(Application->Hint(), "Capture an image now");
  EXPECT_EQ(HintChanges, 1);
  // It goes after HintHidePause.
  Advance(2600);
  EXPECT_FALSE(Hint->Active());

  // A key press cancels a shown hint; a control without ShowHint shows none.
  POINT Q = Panel->ClientToScreen(POINT{30, 30});
  InjectMouseMove(Q.x, Q.y);
  Advance(600);
  ASSERT_TRUE(Application->HintWindow()->Active());
  InjectKeyStroke(VK_SHIFT);
  Pump();
  EXPECT_FALSE(Application->HintWindow()->Active());
  POINT Away = Quiet->ClientToScreen(POINT{20, 20});
  InjectMouseMove(Away.x, Away.y);
  Advance(1000);
  EXPECT_FALSE(Application->HintWindow()->Active());
  // CancelHint stops a pending one.
  InjectMouseMove(P.x, P.y);
  Advance(300);
  Application->CancelHint();
  Advance(500);
  EXPECT_FALSE(Application->HintWindow()->Active());
  // So does a click, or a key, once the hint window exists.
  for (const bool Click : {true, false}) {
    SCOPED_TRACE(Click ? "click" : "key");
    InjectMouseMove(Q.x, Q.y);
    Advance(300);
    if (Click)
      InjectMouseClick(1, Q.x, Q.y);
    else
      InjectKeyStroke(VK_SHIFT);
    Advance(500);
    EXPECT_FALSE(Application->HintWindow()->Active());
    InjectMouseMove(P.x, P.y);
    Advance(600);
    EXPECT_TRUE(Application->HintWindow()->Active()) << "the next move brings hints back";
    InjectMouseMove(Away.x, Away.y);
    Advance(1000);
  }
  Form->Free();
}

// A hint asked for near a monitor's right or bottom edge moves back onto that monitor, not onto
// the other one nor into the corner below the shorter one.
TEST_F(ApplicationTest, AHintStaysOnTheMonitorItIsAskedForOn) {
  TTwoMonitors Monitors;
  struct TCase {
    const char* Name;
    POINT At;
    RECT Monitor;
  };
  const TCase Cases[] = {
      {"bottom right of the second monitor", {2290, 760}, TTwoMonitors::Second},
      {"right edge of the primary monitor", {1270, 500}, TTwoMonitors::Primary},
  };
  auto* Hint = new THintWindow(nullptr);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    RECT Rect = Hint->CalcHintRect(300, "Double-click to Album page", nullptr);
    OffsetRect(&Rect, Case.At.x, Case.At.y);
    Hint->ActivateHint(Rect, "Double-click to Album page");
    RECT Shown{};
    GetWindowRect(Hint->Handle(), &Shown);
    EXPECT_GE(Shown.left, Case.Monitor.left);
    EXPECT_LE(Shown.right, Case.Monitor.right);
    EXPECT_LE(Shown.bottom, Case.Monitor.bottom);
    EXPECT_EQ(Shown.right - Shown.left, Rect.right - Rect.left);
  }
  Hint->Free();
}

// A double click that turns a page hides the control under the mouse while its hint waits for
// the pause: the hint would stand over the page that came.
TEST_F(ApplicationTest, AHintWaitingForAControlThatGoesFromUnderTheMouseIsNotShown) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(100, 100, 300, 200);
  auto* Panel = NewHintedPanel(Form, "Double-click or Enter to Image page");
  Form->Show();
  Pump();
  Application->SetHintPause(500);
  const POINT P = Panel->ClientToScreen(POINT{20, 20});
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"hidden", [&] { Panel->SetVisible(false); }},
      {"moved away", [&] { Panel->SetLeft(180); }},
  };
  for (const auto& [Name, TakeAway] : Cases) {
    SCOPED_TRACE(Name);
    Panel->SetBounds(10, 10, 100, 50);
    Panel->SetVisible(true);
    InjectMouseMove(P.x + 1, P.y);
    InjectMouseMove(P.x, P.y);
    Advance(300);
    TakeAway();
    Advance(600);
    EXPECT_TRUE(!Application->HintWindow() || !Application->HintWindow()->Active());
  }
  // Where it still is, its hint shows.
  Panel->SetBounds(10, 10, 100, 50);
  Panel->SetVisible(true);
  InjectMouseMove(P.x + 1, P.y);
  Advance(600);
  ASSERT_TRUE(Application->HintWindow());
  EXPECT_TRUE(Application->HintWindow()->Active());
  Form->Free();
}

// A window resized under a mouse that stands still moves controls without a mouse move: the
// shown hint of a control that went from under the mouse goes at the next idle time, while one
// whose control is still under the mouse (or holds a child under it) stays.
TEST_F(ApplicationTest, AShownHintGoesWhenItsControlMovesFromUnderAStillMouse) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(100, 100, 300, 200);
  auto* Panel = NewHintedPanel(Form, "Text caption drawn on the picture.");
  auto* Inner = new TTestPanel(Form);
  Inner->SetBounds(5, 5, 40, 30);
  Inner->SetParent(Panel);
  Form->Show();
  Pump();
  Application->SetHintPause(500);
  const POINT P = Panel->ClientToScreen(POINT{60, 20});
  InjectMouseMove(P.x + 1, P.y);
  InjectMouseMove(P.x, P.y);
  Advance(600);
  ASSERT_TRUE(Application->HintWindow());
  ASSERT_TRUE(Application->HintWindow()->Active());

  Panel->SetLeft(15);  // still under the mouse, now over its child
  Inner->SetLeft(50);
  Pump();
  Application->Idle();
  EXPECT_TRUE(Application->HintWindow()->Active());

  Panel->SetLeft(180);
  Pump();
  Application->Idle();
  EXPECT_FALSE(Application->HintWindow()->Active());
  Form->Free();
}

TEST_F(ApplicationTest, FreeingItsFormsWithAHintPendingOrShownLeavesNothingBehind) {
  // The program's end: the application frees what it owns, its forms among them, after the
  // pointer rested on a control with a hint (a timer pending, or a hint shown and timed to go).
  for (const uint64_t Rest : {300, 600}) {
    SCOPED_TRACE(Rest == 300 ? "pending" : "shown");
    TForm* Form = nullptr;
    Application->CreateForm(Form);
    Form->SetBounds(100, 100, 300, 200);
    auto* Panel = NewHintedPanel(Form, "Capture");
    Form->Show();
    Pump();
    Application->SetHintPause(500);
    const POINT P = Panel->ClientToScreen(POINT{20, 20});
    InjectMouseMove(P.x, P.y);
    Advance(Rest);
    EXPECT_EQ(Application->HintWindow() != nullptr, Rest > 500);
    Application->DestroyComponents();
    EXPECT_EQ(Application->HintWindow(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
    Advance(3000);  // no timer of the freed ones fires
  }
}

class TLargeHintWindow : public THintWindow {
  KORCAM_CLASS(TLargeHintWindow, THintWindow)

 public:
  explicit TLargeHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
};
KORCAM_REGISTER_CLASS(TLargeHintWindow)

TEST_F(ApplicationTest, TheNextHintComesInTheHintWindowClassNamedThen) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(100, 100, 300, 200);
  auto* Panel = NewHintedPanel(Form, "Font");
  Form->Show();
  Pump();
  const POINT P = Panel->ClientToScreen(POINT{20, 20});
  InjectMouseMove(P.x, P.y);
  Advance(600);
  ASSERT_TRUE(Application->HintWindow());
  EXPECT_EQ(Application->HintWindow()->ClassName(), "THintWindow");
  HintWindowClass = &TLargeHintWindow::StaticClass();
  Application->CancelHint();
  InjectMouseMove(P.x + 1, P.y);
  Advance(600);
  ASSERT_TRUE(Application->HintWindow());
  EXPECT_EQ(Application->HintWindow()->ClassName(), "TLargeHintWindow");
  EXPECT_TRUE(Application->HintWindow()->Active());
  HintWindowClass = nullptr;
  Form->Free();
}

class TIdleCounter : public TComponent, public TIdleUpdater {
  KORCAM_CLASS(TIdleCounter, TComponent)

 public:
  explicit TIdleCounter(TComponent* AOwner) : TComponent(AOwner) {}
  void IdleUpdate() override { ++Count; }
  int Count = 0;
};
KORCAM_REGISTER_CLASS(TIdleCounter)

TEST_F(ApplicationTest, IdleTimeUpdatesReachVisibleFormsAndDataModules) {
  TForm* Shown = NewForm<TForm>(nullptr);
  TForm* Hidden = NewForm<TForm>(nullptr);
  auto* ShownCounter = new TIdleCounter(Shown);
  auto* HiddenCounter = new TIdleCounter(Hidden);
  Shown->Show();
  Pump();
  int Idles = 0;
  Application->OnIdle = TIdleEvent([&](TObject*, bool& Done) {
    ++Idles;
    Done = Idles > 1;  // the first time: more to do, so no action updates yet
  });
  EXPECT_FALSE(Application->Idle());
  EXPECT_EQ(ShownCounter->Count, 0);
  EXPECT_TRUE(Application->Idle());
  EXPECT_EQ(ShownCounter->Count, 1);
  EXPECT_EQ(HiddenCounter->Count, 0);
  Shown->Free();
  Hidden->Free();
}

// Keys typed while a step holds the input wait for its last hold to end and then come in the
// order typed; the other messages are handled meanwhile, and a modal loop inside the step still
// takes its keys.
TEST_F(ApplicationTest, HeldInputWaitsForTheLastHoldInItsOrder) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(0, 0, 200, 100);
  auto* Box = new TTestBox(Form);
  Box->SetBounds(10, 10, 100, 30);
  Box->SetParent(Form);
  Form->Show();
  Pump();
  Box->SetFocus();
  Pump();
  int Posted = 0;
  Application->OnMessage = TMessageEvent([&](MSG& Message, bool&) {
    if (Message.message == Separator) ++Posted;
  });
  {
    const TInputHold Outer;
    {
      const TInputHold Inner;
      InjectKeyStroke('A', U"a");
      PostMessage(Form->Handle(), Separator, 0, 0);
      Pump();
      EXPECT_EQ(Posted, 1);
      EXPECT_EQ(Box->Typed, U"");
    }
    InjectKeyStroke('B', U"b");
    Pump();
    EXPECT_EQ(Box->Typed, U"") << "the outer hold is still on";
    // The loop of a modal form takes input whatever holds are on.
    for (int Message = 0; Message < 4 && Box->Typed.empty(); ++Message) Application->HandleMessage();
    EXPECT_EQ(Box->Typed, U"a");
  }
  Pump();
  EXPECT_EQ(Box->Typed, U"ab");
  Application->OnMessage = TMessageEvent();
  Form->Free();
}

// A loop that processes messages and waits in turn, run inside a held step, sleeps with the held
// keys still queued and wakes for what it may take (a message posted meanwhile); once the hold is
// over, the keys end its wait at once. Woken by the keys, it spun for as long as the hold lasted.
TEST_F(ApplicationTest, AWaitInsideAHoldSleepsThroughTheHeldKeys) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->Show();
  Pump();
  // Whether the wait slept until a message was posted: a helper thread posts one once the wait
  // blocks on the clock, and gives up once the wait has returned by itself.
  const auto SleptUntilPosted = [&] {
    std::atomic<bool> Returned{false};
    std::atomic<bool> Posted{false};
    std::thread Poster([&] {
      while (!Returned) {
        if (FClock->WaiterCount() > 0) {
          Posted = true;
          PostMessage(Form->Handle(), Separator, 0, 0);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    WaitUnheldMessage();
    Returned = true;
    Poster.join();
    return Posted.load();
  };
  auto* Box = new TTestBox(Form);
  Box->SetBounds(10, 10, 100, 30);
  Box->SetParent(Form);
  Box->SetFocus();
  Pump();
  {
    const TInputHold Hold;
    InjectKeyStroke('A', U"a");
    EXPECT_TRUE(SleptUntilPosted()) << "the held key woke the wait";
    Pump();
    EXPECT_EQ(Box->Typed, U"");
  }
  EXPECT_FALSE(SleptUntilPosted()) << "the key queued slept through after the hold";
  Pump();
  EXPECT_EQ(Box->Typed, U"a");
  Form->Free();
}

TEST_F(ApplicationTest, ScreenKnowsItsSizeFormsCursorAndFonts) {
  EXPECT_EQ(Screen->Width(), 800);
  EXPECT_EQ(Screen->Height(), 600);
  TForm* A = NewForm<TForm>(nullptr);
  TForm* B = NewForm<TForm>(nullptr);
  EXPECT_EQ(Screen->FormCount(), 2);
  B->Show();
  Pump();
  EXPECT_EQ(Screen->ActiveForm(), B);
  // The screen's cursor wins over the controls' own while it is set.
  auto* Panel = new TTestPanel(B);
  Panel->SetBounds(0, 0, 100, 100);
  Panel->SetCursor(crHandPoint);
  Panel->SetParent(B);
  Pump();
  POINT P = Panel->ClientToScreen(POINT{10, 10});
  InjectMouseMove(P.x, P.y);
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  InjectMouseMove(P.x + 1, P.y);
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  Screen->SetCursor(crDefault);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
  A->Free();
  B->Free();
  EXPECT_EQ(Screen->FormCount(), 0);
  EXPECT_EQ(Screen->ActiveForm(), nullptr);
  TStrings* Fonts = Screen->Fonts();
  ASSERT_GT(Fonts->Count(), 0);
  auto* Sorted = dynamic_cast<TStringList*>(Fonts);
  ASSERT_TRUE(Sorted);
  EXPECT_TRUE(Sorted->Sorted());
}

}  // namespace
}  // namespace FormsTest
