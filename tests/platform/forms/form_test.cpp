// Forms and data modules: creation from a form resource, showing, closing with its actions,
// modal loops, and the window styles of the form properties.

#include <gtest/gtest.h>

#include "platform/classes/resources.h"
#include "platform/forms/core/datamodule.h"
#include "platform/forms/core/timer.h"
#include "platform/gdi/rect.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/user/twomonitors.h"

// ---- classes read from resources ---------------------------------------------------------------

class TResourceForm : public TForm {
  // Form class whose handlers are bound by name from the resource text. Calls records what happens
  // while the form is alive. DestroyLog is static because OnDestroy runs while the form, and its
  // Calls member, are being freed.
  KORCAM_CLASS(TResourceForm, TForm)

 public:
  explicit TResourceForm(TComponent* AOwner) : TForm(AOwner) {}
  PUBLISHED_METHOD(FormCreate, TObject* Sender)
  PUBLISHED_METHOD(FormDestroy, TObject* Sender)
  PUBLISHED_METHOD(PanelClick, TObject* Sender)
  std::vector<std::string> Calls;
  // Set by the test only for the duration of one Free; null at all other times, so other
  // destructions of this class record nothing.
  static inline std::vector<std::string>* DestroyLog = nullptr;
};
// The resource text names TResourceForm, TTestPanel and TTestBox as classes; this registration
// makes TResourceForm one of the classes that can be named there.
KORCAM_REGISTER_CLASS(TResourceForm)

void TResourceForm::FormCreate(TObject*) {
  // The components exist and are loaded when OnCreate runs; the form is not shown yet.
  TComponent* Box = FindComponent("Box1");
  // HandleAllocated is checked before HandleIfAllocated, so no window is created just to answer
  // whether the form is visible.
  Calls.push_back(std::string("create ") + (Box ? Box->Name() : "none") +
                  (HandleAllocated() && IsWindowVisible(HandleIfAllocated()) ? " shown" : " hidden"));
}

void TResourceForm::FormDestroy(TObject*) {
  // FindComponent reports whether the owned components still exist at the moment OnDestroy runs.
  if (DestroyLog) DestroyLog->push_back(FindComponent("Box1") ? "destroy with Box1" : "destroy without Box1");
}

void TResourceForm::PanelClick(TObject* Sender) {
  // Sender is the clicked control, here Panel1; casting it to TComponent gives access to its name.
  Calls.push_back("click " + static_cast<TComponent*>(Sender)->Name());
}

// Data module loaded from the resource registered for it below. Created encodes what OnCreate
// found, and Ticks counts timer events.
class TResourceModule : public TDataModule {
  KORCAM_CLASS(TResourceModule, TDataModule)

 public:
  explicit TResourceModule(TComponent* AOwner) : TDataModule(AOwner) {}
  PUBLISHED_METHOD(ModuleCreate, TObject* Sender)
  PUBLISHED_METHOD(ModuleDestroy, TObject* Sender)
  PUBLISHED_METHOD(TickTimer, TObject* Sender)
  int Created = 0;
  int Ticks = 0;
  // Static because the count is read after the module has been freed.
  static inline int Destroyed = 0;
};
KORCAM_REGISTER_CLASS(TResourceModule)

void TResourceModule::ModuleCreate(TObject*) {
  ++Created;
  // Created in order: the timer exists and is still disabled, as the resource says.
  if (auto* Timer = dynamic_cast<TTimer*>(FindComponent("Timer1"))) Created += Timer->Enabled() ? 100 : 10;
}

void TResourceModule::ModuleDestroy(TObject*) {
  ++Destroyed;
}
void TResourceModule::TickTimer(TObject*) {
  ++Ticks;
}

namespace FormsTest {
namespace {

// Panel1 takes clYellow from the form through ParentColor. Box1 sets no font, so it gets Height
// -13 through the panel. Align alTop stretches Panel1 to the client width once loading ends.
const char ResourceFormText[] = R"(object ResourceForm: TResourceForm
  Left = 100
  Top = 50
  Width = 300
  Height = 200
  Caption = 'From resource'
  Color = clYellow
  Font.Height = -13
  KeyPreview = True
  Position = poDesigned
  Visible = True
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object Panel1: TTestPanel
    Left = 0
    Top = 0
    Width = 100
    Height = 40
    Align = alTop
    Hint = 'Panel hint'
    ParentColor = True
    OnClick = PanelClick
    object Box1: TTestBox
      Left = 10
      Top = 10
      Width = 50
      Height = 20
      TabOrder = 0
    end
  end
end
)";

// Left and Top become the module's DesignOffset and Height and Width its DesignSize. Timer1 is
// loaded disabled, with an interval of 250 ms.
const char ResourceModuleText[] = R"(object ResourceModule: TResourceModule
  OldCreateOrder = False
  OnCreate = ModuleCreate
  OnDestroy = ModuleDestroy
  Left = 192
  Top = 107
  Height = 150
  Width = 215
  object Timer1: TTimer
    Enabled = False
    Interval = 250
    OnTimer = TickTimer
  end
end
)";

// Runs during static initialisation. sizeof - 1 leaves out the terminating NUL. Only the module
// gets a RegisterFormResource call; the form's resource is still found at forms/resourceform.form,
// as the first test checks.
const bool ResourcesRegistered = [] {
  RegisterResourceData("forms/resourceform.form",
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(ResourceFormText),
                                                sizeof(ResourceFormText) - 1));
  RegisterResourceData("forms/modules/test.form",
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(ResourceModuleText),
                                                sizeof(ResourceModuleText) - 1));
  RegisterFormResource("TResourceModule", "forms/modules/test.form");
  return true;
}();

class FormTest : public TFormsTest {};

TEST_F(FormTest, FormIsReadFromItsResourceThenCreatedThenShown) {
  ASSERT_TRUE(ResourcesRegistered);
  EXPECT_EQ(FindFormResource(TResourceForm::StaticClass()), "forms/resourceform.form");
  // Plain TForm has no resource and yields an empty path.
  EXPECT_EQ(FindFormResource(TForm::StaticClass()), "");
  // NewForm returns only after the resource has been read and OnCreate has run, so Calls already
  // holds the create entry.
  TResourceForm* Form = NewForm<TResourceForm>(nullptr);
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"create Box1 hidden"}));
  EXPECT_EQ(Form->Name(), "ResourceForm");
  EXPECT_EQ(Form->Caption(), "From resource");
  EXPECT_TRUE(Form->KeyPreview());
  auto* Panel = dynamic_cast<TTestPanel*>(Form->FindComponent("Panel1"));
  auto* Box = dynamic_cast<TTestBox*>(Form->FindComponent("Box1"));
  ASSERT_TRUE(Panel && Box);
  EXPECT_EQ(Box->Parent(), Panel);
  EXPECT_EQ(Panel->Parent(), Form);
  EXPECT_EQ(Panel->Color(), clYellow);             // follows the form
  EXPECT_EQ(Box->Font()->Height(), -13);           // through the panel
  EXPECT_EQ(Panel->Width(), Form->ClientWidth());  // aligned once loaded
  // Visible = True in the resource: shown after OnCreate.
  Pump();
  ASSERT_TRUE(Form->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(Form->HandleIfAllocated()));
  EXPECT_EQ(GetWindowTextString(Form->HandleIfAllocated()), "From resource");
  // The bound handler runs on a click.
  POINT P = Panel->ClientToScreen(POINT{80, 30});
  InjectMouseClick(VK_LBUTTON, P.x, P.y);
  Pump();
  EXPECT_EQ(Form->Calls.back(), "click Panel1");
  // OnDestroy runs while the components are still there.
  std::vector<std::string> Destroyed;
  // Pointed at a local vector only while Free runs, then reset so nothing refers to the vector
  // once it goes out of scope.
  TResourceForm::DestroyLog = &Destroyed;
  Form->Free();
  TResourceForm::DestroyLog = nullptr;
  EXPECT_EQ(Destroyed, (std::vector<std::string>{"destroy with Box1"}));
}

TEST_F(FormTest, ABadResourceFailsTheCreationWithoutLeaks) {
  // A single unknown property is enough to make reading the resource fail.
  static const char Bad[] = "object ResourceForm: TResourceForm\n  NoSuchProperty = 1\nend\n";
  RegisterResourceData("forms/badresource.form",
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Bad), sizeof(Bad) - 1));
  RegisterFormResource("TResourceForm", "forms/badresource.form");
  EXPECT_THROW(NewForm<TResourceForm>(nullptr), EReadError);
  // The application's creation also clears the reference it set for the form's OnCreate.
  TResourceForm* Created = nullptr;
  EXPECT_THROW(Application->CreateForm(Created), EReadError);
  EXPECT_EQ(Created, nullptr);
  RegisterFormResource("TResourceForm", "forms/resourceform.form");
  // No form from the failed creations is left on the screen.
  EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(FormTest, DataModuleIsReadFromItsResource) {
  TResourceModule::Destroyed = 0;
  TResourceModule* Module = nullptr;
  Application->CreateForm(Module);
  ASSERT_TRUE(Module);
  // 1 from OnCreate plus 10 for a timer that was still disabled, as described at ModuleCreate.
  EXPECT_EQ(Module->Created, 11);
  EXPECT_EQ(Module->DesignOffset().x, 192);
  EXPECT_EQ(Module->DesignSize().cy, 150);
  EXPECT_EQ(Screen->DataModuleCount(), 1);
  EXPECT_EQ(Application->MainForm(), nullptr);  // a data module is never the main form
  auto* Timer = dynamic_cast<TTimer*>(Module->FindComponent("Timer1"));
  ASSERT_TRUE(Timer);
  Timer->SetEnabled(true);
  Advance(1000);
  // 1000 ms at an interval of 250 ms gives 4 ticks.
  EXPECT_EQ(Module->Ticks, 4);
  Module->Free();
  EXPECT_EQ(TResourceModule::Destroyed, 1);
  EXPECT_EQ(Screen->DataModuleCount(), 0);
}

// One closing scenario. The first four fields are the inputs: the CloseQuery answer, the action
// OnClose sets, and whether the form is the main form. The last four are the expected state
// afterwards.
struct TCloseCase {
  const char* Name;
  bool CanClose;
  TCloseAction Action;
  bool MainForm;
  // Afterwards:
  bool Visible;
  bool Alive;
  bool Minimized;
  bool Terminated;
};

// The main-form caHide row still expects the form to be visible: closing the main form terminates
// the application rather than hiding the form.
const TCloseCase CloseCases[] = {
    {"caHide hides", true, caHide, false, false, true, false, false},
    {"caNone keeps it open", true, caNone, false, true, true, false, false},
    {"CloseQuery refuses", false, caHide, false, true, true, false, false},
    {"caMinimize minimises", true, caMinimize, false, true, true, true, false},
    {"caFree frees after the messages", true, caFree, false, false, false, false, false},
    {"main form ends the application", true, caHide, true, true, true, false, true},
    {"main form with caNone stays", true, caNone, true, true, true, false, false},
};

TEST_F(FormTest, CloseActionsTable) {
  for (const auto& Case : CloseCases) {
    SCOPED_TRACE(Case.Name);
    // The main-form case sets Terminated, so it is cleared before every case.
    Application->ResetTerminated();
    TForm* Form = nullptr;
    if (Case.MainForm) {
      // A fresh application has no main form yet, so CreateForm on it makes this form the main
      // one. The new application is installed before the old one is freed.
      TApplication* Saved = Application;
      Application = new TApplication(nullptr);
      Saved->Free();
      Application->CreateForm(Form);
      ASSERT_EQ(Application->MainForm(), Form);
    } else {
      Form = NewForm<TForm>(nullptr);
    }
    Form->Show();
    Pump();
    std::vector<std::string> Calls;
    Form->OnCloseQuery = TCloseQueryEvent([&](TObject*, bool& CanClose) {
      Calls.push_back("query");
      CanClose = Case.CanClose;
    });
    Form->OnClose = TCloseEvent([&](TObject*, TCloseAction& Action) {
      Calls.push_back(Action == caHide ? "close caHide" : "close ?");
      Action = Case.Action;
    });
    // The life token outlives the form, so a caFree case can still check Alive after the form is
    // gone.
    auto Life = Form->LifeToken();
    // The window's close box arrives as WM_CLOSE.
    PostMessageA(Form->Handle(), WM_CLOSE, 0, 0);
    Pump();
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.front(), "query");
    // OnClose runs only when CloseQuery allows the close, so a refusal leaves just the query
    // entry.
    EXPECT_EQ(Calls.size(), Case.CanClose ? 2u : 1u);
    EXPECT_EQ(Life->Alive.load(), Case.Alive);
    EXPECT_EQ(Application->Terminated(), Case.Terminated);
    // Form is touched only if it still exists. A main form is left alone because the application
    // that created it owns it.
    if (Life->Alive) {
      EXPECT_EQ(IsWindowVisible(Form->Handle()) != FALSE, Case.Visible);
      EXPECT_EQ(IsIconic(Form->Handle()) != FALSE, Case.Minimized);
      EXPECT_EQ(Form->WindowState() == wsMinimized, Case.Minimized);
      if (!Case.MainForm) Form->Free();
    }
  }
}

TEST_F(FormTest, RunShowsTheMainFormAndEndsWhenItCloses) {
  TResourceModule* Module = nullptr;
  TForm* Main = nullptr;
  TForm* Second = nullptr;
  // The data module is created first, yet Main, the first form, becomes the main form.
  Application->CreateForm(Module);
  Application->CreateForm(Main);
  Application->CreateForm(Second);
  EXPECT_EQ(Application->MainForm(), Main);
  bool ShownInRun = false;
  // Runs inside Run. Posting WM_CLOSE closes the main form, which ends Run.
  Main->OnShow = TNotifyEvent([&](TObject*) {
    ShownInRun = Application->Running();
    PostMessageA(Main->Handle(), WM_CLOSE, 0, 0);
  });
  Application->Run();
  EXPECT_TRUE(ShownInRun);
  EXPECT_TRUE(Application->Terminated());
  // Run shows only the main form; Second was never made visible.
  EXPECT_FALSE(IsWindowVisible(Second->Handle()));
  // The application owns what it created.
  EXPECT_EQ(Main->Owner(), Application);
}

TEST_F(FormTest, ShowModalRunsUntilModalResult) {
  TForm* Main = NewForm<TForm>(nullptr);
  Main->Show();
  TForm* Dialog = NewForm<TForm>(nullptr);
  TTimer Timer(nullptr);
  Timer.SetInterval(100);
  int Ticks = 0;
  Timer.OnTimer = TNotifyEvent([&](TObject*) {
    ++Ticks;
    // While the dialog is up the main form takes no input.
    EXPECT_FALSE(IsWindowEnabled(Main->Handle()));
    // With 50 ms per idle moment and a 100 ms interval, the third tick comes at 300 ms and ends
    // the modal loop with mrOk.
    if (Ticks == 3) Dialog->SetModalResult(mrOk);
  });
  TModalResult Result = mrNone;
  {
    // The modal loop would wait for messages: instead each idle moment lets time pass.
    Application->OnIdle = TIdleEvent([&](TObject*, bool& Done) {
      FClock->Advance(50);
      // Done = false asks for another idle call instead of waiting for messages, which keeps the
      // clock moving.
      Done = false;
    });
    Result = Dialog->ShowModal();
    // Resets OnIdle so later code does not call a handler that captures locals from this block.
    Application->OnIdle = TIdleEvent();
  }
  EXPECT_EQ(Result, mrOk);
  EXPECT_EQ(Ticks, 3);
  EXPECT_FALSE(IsWindowVisible(Dialog->Handle()));
  EXPECT_TRUE(IsWindowEnabled(Main->Handle()));
  Dialog->Free();
  Main->Free();
}

// With two monitors a centred form opens on the monitor of the window it was called up from,
// whole, and never across the two; with no window to go by, on the primary monitor.
TEST_F(FormTest, ACentredFormOpensOnTheMonitorOfTheActiveWindow) {
  // Two monitors for the duration of this test; the expected rectangles below follow from their
  // layout.
  TTwoMonitors Monitors;
  struct TCase {
    const char* Name;
    RECT Active;  // the active window's bounds; empty: none
    TPosition Position;
    RECT Expected;  // the centred form's bounds
  };
  // Row one centres the 200 by 100 form at (640, 512). In row two the window's centre is (1600,
  // 250), yet the form is centred at (1792, 384) on that window's monitor. In row three it would
  // centre at 2050..2250 by 680..780, but is moved up by 12 to end at 768.
  const TCase Cases[] = {
      // The primary monitor's centre, not the desktop's (which lies on the second monitor's edge).
      {"no active window", {}, poScreenCenter, {540, 462, 740, 562}},
      {"active window on the second monitor", {1400, 100, 1800, 400}, poScreenCenter, {1692, 334, 1892, 434}},
      // Centred over a window low on the second monitor it would reach past that monitor's bottom.
      {"over a window low on the second monitor",
       {2000, 700, 2300, 760},
       poMainFormCenter,
       {2050, 668, 2250, 768}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TForm* Main = nullptr;
    // An empty rectangle means no active window: Main stays null and the form gets no owner.
    if (!IsRectEmpty(&Case.Active)) {
      Main = NewForm<TForm>(nullptr);
      Main->SetBounds(Case.Active.left, Case.Active.top, Case.Active.right - Case.Active.left,
                      Case.Active.bottom - Case.Active.top);
      Main->Show();
      Pump();
      SetActiveWindow(Main->Handle());
    }
    TForm* Form = NewForm<TForm>(Main);
    Form->SetBounds(0, 0, 200, 100);
    // The table's poMainFormCenter is tested as poOwnerFormCenter, with Main as the owner.
    Form->SetPosition(Case.Position == poMainFormCenter ? poOwnerFormCenter : Case.Position);
    Form->Show();
    Pump();
    EXPECT_EQ(Form->Left(), Case.Expected.left);
    EXPECT_EQ(Form->Top(), Case.Expected.top);
    Form->Free();
    if (Main) Main->Free();
    // Pump between cases so the freed windows are gone before the next case shows its forms.
    Pump();
  }
}

TEST_F(FormTest, FormPropertiesBecomeWindowStyles) {
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(0, 0, 200, 100);
  Form->SetPosition(poScreenCenter);
  Form->SetFormStyle(fsStayOnTop);
  Form->SetAlphaBlend(true);
  Form->SetAlphaBlendValue(128);
  Form->Show();
  Pump();
  // Centred on the 800 x 600 screen.
  EXPECT_EQ(Form->Left(), 300);
  EXPECT_EQ(Form->Top(), 250);
  HWND Window = Form->Handle();
  EXPECT_TRUE(GetWindowLongA(Window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongA(Window, GWL_EXSTYLE) & WS_EX_LAYERED);
  COLORREF Key = 0;
  BYTE Alpha = 0;
  DWORD Flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(Window, &Key, &Alpha, &Flags));
  EXPECT_EQ(Alpha, 128);
  EXPECT_EQ(Flags, LWA_ALPHA);
  // Adding the colour key keeps the alpha setting, so both flags are reported.
  Form->SetTransparentColor(true);
  Form->SetTransparentColorValue(clFuchsia);
  ASSERT_TRUE(GetLayeredWindowAttributes(Window, &Key, &Alpha, &Flags));
  EXPECT_EQ(Flags, DWORD(LWA_ALPHA | LWA_COLORKEY));
  EXPECT_EQ(Key, COLORREF(clFuchsia));
  Form->SetAlphaBlend(false);
  Form->SetTransparentColor(false);
  // WS_EX_LAYERED stays set while either alpha blending or a transparent colour is on, and is
  // removed only when both are off.
  EXPECT_FALSE(GetWindowLongA(Window, GWL_EXSTYLE) & WS_EX_LAYERED);
  Form->SetFormStyle(fsNormal);
  EXPECT_FALSE(GetWindowLongA(Window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Border styles: none is a bare pop-up, and the client area is the whole window.
  Form->SetBorderStyle(bsNone);
  Pump();
  // The handle is read again, since the change of border style may have given the form a new
  // window.
  Window = Form->Handle();
  EXPECT_TRUE(GetWindowLongA(Window, GWL_STYLE) & WS_POPUP);
  EXPECT_FALSE(GetWindowLongA(Window, GWL_STYLE) & WS_CAPTION);
  EXPECT_EQ(Form->ClientWidth(), Form->Width());
  EXPECT_TRUE(IsWindowVisible(Window));
  Form->SetBorderStyle(bsDialog);
  EXPECT_TRUE(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_CAPTION);
  // A dialog border brings the caption back, so the client area is narrower than the window.
  EXPECT_LT(Form->ClientWidth(), Form->Width());
  Form->Free();
}

TEST_F(FormTest, MinimizeAndRestoreGoThroughTheApplication) {
  TForm* Main = nullptr;
  Application->CreateForm(Main);
  Main->Show();
  Pump();
  int Minimized = 0, Restored = 0;
  Application->OnMinimize = TNotifyEvent([&](TObject*) { ++Minimized; });
  Application->OnRestore = TNotifyEvent([&](TObject*) { ++Restored; });
  // SendMessageA handles the minimise command synchronously, so the state can be checked straight
  // away without pumping.
  SendMessageA(Main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(Main->Handle()));
  EXPECT_EQ(Main->WindowState(), wsMinimized);
  Application->Restore();
  EXPECT_FALSE(IsIconic(Main->Handle()));
  EXPECT_EQ(Main->WindowState(), wsNormal);
  // Minimising and restoring each raise the application's event exactly once.
  EXPECT_EQ(Minimized, 1);
  EXPECT_EQ(Restored, 1);
}

// A form that is to start minimised keeps that state while it is hidden, whatever moves or
// resizes it meanwhile, and shows minimised.
TEST_F(FormTest, AHiddenFormKeepsTheStateItIsToShowIn) {
  TForm* Main = nullptr;
  Application->CreateForm(Main);
  Main->SetWindowState(wsMinimized);
  // Changes only the z-order; with SWP_NOMOVE and SWP_NOSIZE the window is neither moved nor
  // resized.
  SetWindowPos(Main->Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A resize while hidden must not clear the pending minimised state either.
  Main->SetWidth(Main->Width() + 10);
  EXPECT_EQ(Main->WindowState(), wsMinimized);
  Main->Show();
  Pump();
  EXPECT_TRUE(IsIconic(Main->Handle()));
  EXPECT_EQ(Main->WindowState(), wsMinimized);
}

}  // namespace
}  // namespace FormsTest
