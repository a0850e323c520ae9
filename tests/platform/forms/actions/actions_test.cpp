// Actions and their clients: a change of an action reaches a button, a menu item and a tool-bar
// button alike; a click on any of them runs it; auto-check and radio groups; shortcuts
// dispatched by the form that owns the list; idle updates; an action that goes away.

#include "platform/forms/actions/actions.h"

#include <gtest/gtest.h>

#include "platform/forms/actions/actionlist.h"
#include "platform/forms/actions/actionmanager.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/core/datamodule.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/menus.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// Fixture with one form holding an action manager, one action captioned Capture, and three clients
// of that action: a button, a menu item and a tool-bar entry. Each action made by NewAction
// appends its caption to Executed, so tests can check which actions ran and in what order.
class ActionsTest : public TFormsTest {
 protected:
  // The action joins the manager before any client is attached, and the tool-bar entry is added
  // only after the bar is given the manager. The form is shown and pumped before any test starts,
  // so the clicks land on a visible window.
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 360, 200);
    // Every component here is created with Form as its owner, and TearDown frees only Form.
    Manager = new TActionManager(Form);
    Action = NewAction("Capture", "Capture an Image. Ctrl+I");
    Button = new TButton(Form);
    Button->SetBounds(10, 60, 90, 25);
    Button->SetParent(Form);
    Button->SetAction(Action);
    Item = new TMenuItem(Form);
    Item->SetAction(Action);
    Bar = new TActionToolBar(Form);
    Bar->SetParent(Form);
    Bar->SetActionManager(Manager);
    Bar->Items()->Add()->SetAction(Action);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // Creates an action owned by Form in Manager's list. Its handler checks that Sender is the
  // action itself and records its caption. The caption is read when the handler runs, so a renamed
  // action records its new caption.
  TAction* NewAction(const std::string& Caption, const std::string& Hint = "") {
    auto* Result = new TAction(Form);
    Result->SetCaption(Caption);
    Result->SetHint(Hint);
    Result->SetActionList(Manager);
    // Capturing Result by value lets each handler name its own action when this helper makes
    // several of them.
    Result->OnExecute = TNotifyEvent([this, Result](TObject* Sender) {
      EXPECT_EQ(Sender, Result);
      Executed.push_back(Result->Caption());
    });
    return Result;
  }
  // Searches the bar on each call for the button that shows Action. It returns null when there is
  // none, which the caption test asserts against before using it.
  TActionToolButton* ToolButton() { return Bar->FindButton(Action); }

  TForm* Form = nullptr;
  TActionManager* Manager = nullptr;
  TAction* Action = nullptr;
  TButton* Button = nullptr;
  TMenuItem* Item = nullptr;
  TActionToolBar* Bar = nullptr;
  // Captions of the executed actions, in the order they ran. Tests clear it between phases.
  std::vector<std::string> Executed;
};

// Each case changes one property of the action, then checks only the clients that show that
// property. For example, the button is not checked for the checked, image or shortcut cases.
TEST_F(ActionsTest, EveryClientFollowsTheAction) {
  struct TCase {
    const char* Name;
    std::function<void(TAction*)> Change;
    std::function<void(TButton*, TMenuItem*, TActionToolButton*)> Check;
  };
  const TCase Cases[] = {
      {"caption", [](TAction* A) { A->SetCaption("Image"); },
       [](TButton* B, TMenuItem* M, TActionToolButton* T) {
         EXPECT_EQ(B->Caption(), "Image");
         EXPECT_EQ(M->Caption(), "Image");
         EXPECT_EQ(T->Caption(), "Image");
       }},
      {"hint", [](TAction* A) { A->SetHint("Exit. Alt+X"); },
       [](TButton* B, TMenuItem* M, TActionToolButton* T) {
         EXPECT_EQ(B->Hint(), "Exit. Alt+X");
         EXPECT_EQ(M->Hint(), "Exit. Alt+X");
         EXPECT_EQ(T->Hint(), "Exit. Alt+X");
       }},
      {"disabled", [](TAction* A) { A->SetEnabled(false); },
       [](TButton* B, TMenuItem* M, TActionToolButton* T) {
         EXPECT_FALSE(B->Enabled());
         EXPECT_FALSE(M->Enabled());
         EXPECT_FALSE(T->Enabled());
       }},
      {"hidden", [](TAction* A) { A->SetVisible(false); },
       [](TButton* B, TMenuItem* M, TActionToolButton* T) {
         EXPECT_FALSE(B->Visible());
         EXPECT_FALSE(M->Visible());
         EXPECT_FALSE(T->Visible());
       }},
      {"checked", [](TAction* A) { A->SetChecked(true); },
       [](TButton*, TMenuItem* M, TActionToolButton* T) {
         EXPECT_TRUE(M->Checked());
         EXPECT_TRUE(T->Checked());
       }},
      {"image", [](TAction* A) { A->SetImageIndex(3); },
       [](TButton*, TMenuItem*, TActionToolButton* T) { EXPECT_EQ(T->ImageIndex(), 3); }},
      {"shortcut", [](TAction* A) { A->SetShortCut(ShortCut('I', {ssCtrl})); },
       [](TButton*, TMenuItem* M, TActionToolButton*) {
         EXPECT_EQ(ShortCutToText(M->ShortCut()), "Ctrl+I");
       }},
  };
  // The fixture has already run SetUp once, so each pass frees and rebuilds the whole form. This
  // keeps one case's change from reaching the next.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TearDown();
    SetUp();
    // Setting the action copied its state into every client.
    EXPECT_EQ(Button->Caption(), "Capture");
    EXPECT_EQ(Item->Hint(), "Capture an Image. Ctrl+I");
    ASSERT_NE(ToolButton(), nullptr);
    EXPECT_EQ(ToolButton()->Caption(), "Capture");
    Case.Change(Action);
    Case.Check(Button, Item, ToolButton());
  }
}

// A caption set on the button itself survives the action's later caption change, while the menu
// item, with no caption of its own, follows the action. The enabled state still comes from the
// action.
TEST_F(ActionsTest, AClientWithAValueOfItsOwnKeepsIt) {
  Button->SetCaption("Snap");
  Action->SetCaption("Image");
  EXPECT_EQ(Button->Caption(), "Snap");
  EXPECT_EQ(Item->Caption(), "Image");
  // The other values still follow.
  Action->SetEnabled(false);
  EXPECT_FALSE(Button->Enabled());
}

// Each client path runs the action once: the mouse on the button, the program's Click on the menu
// item, and the mouse on the tool button. That gives three "Capture" entries.
TEST_F(ActionsTest, AClickOnAnyClientRunsTheAction) {
  TActionToolButton* Tool = ToolButton();
  ClickAt(Button, 5, 5);
  Pump();
  Item->Click();
  ClickAt(Tool, 3, 3);
  Pump();
  EXPECT_EQ(Executed, (std::vector<std::string>{"Capture", "Capture", "Capture"}));
  // A disabled action runs from nowhere, not even when the program clicks its menu item.
  Executed.clear();
  Action->SetEnabled(false);
  Item->Click();
  // Execute returns false for a disabled action and records nothing.
  EXPECT_FALSE(Action->Execute());
  ClickAt(Tool, 3, 3);
  Pump();
  EXPECT_TRUE(Executed.empty());
  // A client with an OnClick of its own runs that instead.
  Action->SetEnabled(true);
  int OwnClicks = 0;
  // Once the button has its own OnClick, a click runs only that handler. OwnClicks becomes 1 and
  // Executed stays empty.
  Button->OnClick = TNotifyEvent([&](TObject*) { ++OwnClicks; });
  ClickAt(Button, 5, 5);
  Pump();
  EXPECT_EQ(OwnClicks, 1);
  EXPECT_TRUE(Executed.empty());
}

// Actions sharing a GroupIndex with AutoCheck behave as a radio group: executing one checks it and
// unchecks the rest, and executing it again keeps it checked. A lone auto-check action toggles
// before its handler runs.
TEST_F(ActionsTest, AutoCheckAndRadioGroups) {
  // The album's view styles: four auto-check actions in radio group 1, Report checked.
  std::vector<TAction*> Styles;
  for (const char* Caption : {"Icon", "Small icon", "List", "Report"}) {
    TAction* Style = NewAction(Caption);
    Style->SetAutoCheck(true);
    Style->SetGroupIndex(1);
    Styles.push_back(Style);
  }
  // Report starts checked so the first case can show that it gets unchecked.
  Styles[3]->SetChecked(true);
  // A lone auto-check action toggles and its handler sees the new state.
  TAction* Sorted = NewAction("Sorted");
  Sorted->SetAutoCheck(true);
  Sorted->SetChecked(true);
  bool SeenChecked = true;
  // This replaces the recording handler from NewAction, so Sorted never appears in Executed.
  Sorted->OnExecute = TNotifyEvent([&](TObject*) { SeenChecked = Sorted->Checked(); });
  // Joins the checked styles' captions in list order, each followed by ";". For example, it gives
  // "List;" when only List is checked and "" when none is.
  auto CheckedNames = [&] {
    std::string Names;
    for (TAction* Style : Styles)
      if (Style->Checked()) Names += Style->Caption() + ";";
    return Names;
  };
  struct TCase {
    const char* Name;
    int Execute;  // index into Styles
    const char* Checked;
  };
  const TCase Cases[] = {
      {"List checks List and unchecks Report", 2, "List;"},
      {"List again stays checked (a radio member does not toggle off)", 2, "List;"},
      {"Icon", 0, "Icon;"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TRUE(Styles[size_t(Case.Execute)]->Execute());
    EXPECT_EQ(CheckedNames(), Case.Checked);
  }
  // Setting a member checked by hand unchecks the others too.
  Styles[1]->SetChecked(true);
  EXPECT_EQ(CheckedNames(), "Small icon;");
  // Sorted starts checked, so the first Execute unchecks it and the handler sees false. The second
  // Execute checks it again and the handler sees true.
  Sorted->Execute();
  EXPECT_FALSE(Sorted->Checked());
  EXPECT_FALSE(SeenChecked);
  Sorted->Execute();
  EXPECT_TRUE(SeenChecked);
}

// Shortcuts of actions in the form's manager run, and the focused control does not see those keys.
// Keys without a matching shortcut, and shortcuts of an action in a data module's list, reach the
// focused box.
TEST_F(ActionsTest, ShortcutsAreDispatchedByTheFormThatOwnsTheList) {
  auto* Box = new TTestBox(Form);
  Box->SetBounds(120, 60, 80, 24);
  Box->SetParent(Form);
  // The focused box gets every key not taken as a shortcut, which lets each case tell whether its
  // key reached the control.
  Box->SetFocus();
  Pump();
  Action->SetShortCut(ShortCut('I', {ssCtrl}));
  TAction* Exit = NewAction("Exit");
  Exit->SetShortCut(ShortCut('X', {ssAlt}));
  TAction* Help = NewAction("Help");
  Help->SetShortCut(ShortCut(VK_F1, {}));
  // An action in a data module's list: the form does not dispatch its shortcut.
  auto* Module = new TDataModule(nullptr, 0);
  auto* ModuleList = new TActionList(Module);
  auto* ModuleAction = new TAction(Module);
  ModuleAction->SetActionList(ModuleList);
  ModuleAction->SetShortCut(ShortCut('M', {ssCtrl}));
  int ModuleRuns = 0;
  ModuleAction->OnExecute = TNotifyEvent([&](TObject*) { ++ModuleRuns; });
  // Presses the modifier, strikes the key, then releases the modifier; a Modifier of 0 sends the
  // key alone. Pump delivers the queued input before the checks.
  auto Chord = [&](int Modifier, int Key) {
    if (Modifier) InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    if (Modifier) InjectKey(Modifier, false);
    Pump();
  };
  struct TCase {
    const char* Name;
    int Modifier;
    int Key;
    std::vector<std::string> Executed;
    bool BoxGotKey;
  };
  // Alt is sent as VK_MENU. Shift+F1 runs nothing even though F1 alone runs Help, so the modifiers
  // must match the shortcut exactly.
  const TCase Cases[] = {
      {"Ctrl+I", VK_CONTROL, 'I', {"Capture"}, false},
      {"Alt+X", VK_MENU, 'X', {"Exit"}, false},
      {"F1", 0, VK_F1, {"Help"}, false},
      {"plain I is typed", 0, 'I', {}, true},
      {"Shift+F1 is no shortcut", VK_SHIFT, VK_F1, {}, true},
      {"Ctrl+M of the data module", VK_CONTROL, 'M', {}, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Executed.clear();
    int KeysSeen = 0;
    // The handler is replaced on each pass so it compares against this case's key. It counts only
    // that key, not the modifier presses.
    Box->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) {
      if (Key == WORD(Case.Key)) ++KeysSeen;
    });
    Chord(Case.Modifier, Case.Key);
    EXPECT_EQ(Executed, Case.Executed);
    EXPECT_EQ(KeysSeen > 0, Case.BoxGotKey);
  }
  // Ctrl+M was typed in the loop, yet the data module's action never ran.
  EXPECT_EQ(ModuleRuns, 0);
  // A disabled action leaves its key to the control.
  Executed.clear();
  Action->SetEnabled(false);
  int KeysSeen = 0;
  Box->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) {
    if (Key == 'I') ++KeysSeen;
  });
  Chord(VK_CONTROL, 'I');
  EXPECT_TRUE(Executed.empty());
  EXPECT_EQ(KeysSeen, 1);
  Module->Free();
}

// Application->Idle calls the action's OnUpdate, which sets Enabled from Allowed, and the clients
// follow the action's Enabled.
TEST_F(ActionsTest, IdleUpdatesKeepTheClientsCurrent) {
  bool Allowed = false;
  Action->OnUpdate = TNotifyEvent([&](TObject*) { Action->SetEnabled(Allowed); });
  Application->Idle();
  EXPECT_FALSE(Button->Enabled());
  EXPECT_FALSE(ToolButton()->Enabled());
  Allowed = true;
  Application->Idle();
  EXPECT_TRUE(Button->Enabled());
  EXPECT_TRUE(Item->Enabled());
  // Executing asks OnUpdate first: an action that became disabled does not run.
  Allowed = false;
  // Execute calls OnUpdate first. With Allowed false, OnUpdate disables the action, so Execute
  // returns false without running OnExecute.
  EXPECT_FALSE(Action->Execute());
  EXPECT_TRUE(Executed.empty());
  // A hidden form's lists wait until it shows again.
  Allowed = true;
  // While the form is hidden, Idle leaves its list alone. The action therefore stays disabled from
  // the previous Execute even though Allowed is now true.
  Form->Hide();
  Pump();
  Application->Idle();
  EXPECT_FALSE(Button->Enabled());
}

// Freeing the action clears every client's link to it and removes it from the manager. The clients
// keep the caption they showed, and clicks on them run nothing.
TEST_F(ActionsTest, AnActionThatGoesAwayLeavesItsClientsBehind) {
  Action->Free();
  Action = nullptr;
  EXPECT_EQ(Button->Action(), nullptr);
  EXPECT_EQ(Item->Action(), nullptr);
  EXPECT_EQ(Bar->Items()->Items(0)->Action(), nullptr);
  EXPECT_EQ(Manager->ActionCount(), 0);
  // The clients keep what they showed and do nothing when clicked.
  EXPECT_EQ(Button->Caption(), "Capture");
  ClickAt(Button, 5, 5);
  Pump();
  Item->Click();
  EXPECT_TRUE(Executed.empty());
}

}  // namespace
}  // namespace FormsTest
