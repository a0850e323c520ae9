// Actions without a handler of their own find a target among the controls: the active form's
// focused control first, then the form, then the form's visible controls depth first, then the
// main form; idle updates take the same road.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/forms/actions/actionlist.h"
#include "platform/forms/actions/actions.h"
#include "platform/forms/widgets/buttons.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {
namespace {

// Handles the components named in Handles; records "execute Name" and "update Name".
class TNamedTargetAction : public TAction {
 public:
  explicit TNamedTargetAction(TComponent* AOwner) : TAction(AOwner) {}
  bool HandlesTarget(TObject* Target) override {
    auto* Component = dynamic_cast<TComponent*>(Target);
    return Component && Handles.count(Component->Name()) > 0;
  }
  void ExecuteTarget(TObject* Target) override {
    Calls.push_back("execute " + static_cast<TComponent*>(Target)->Name());
  }
  void UpdateTarget(TObject* Target) override {
    Calls.push_back("update " + static_cast<TComponent*>(Target)->Name());
    SetEnabled(EnableOnUpdate);
  }

  std::set<std::string> Handles;
  std::vector<std::string> Calls;
  bool EnableOnUpdate = true;
};

class ActionTargetsTest : public TFormsTest {
 protected:
  // Form
  //   Panel: Inner, Hidden (invisible)
  //   Box
  //   Button (shows the action)
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetName("Form");
    Form->SetBounds(50, 50, 400, 300);
    auto* Panel = new TTestPanel(Form);
    Panel->SetName("Panel");
    Panel->SetBounds(10, 10, 300, 100);
    Panel->SetParent(Form);
    MakeBox("Inner", Panel, 10);
    MakeBox("Hidden", Panel, 40)->SetVisible(false);
    Box = MakeBox("Box", Form, 150);
    List = new TActionList(Form);
    Action = new TNamedTargetAction(Form);
    Action->SetName("Target");
    Action->SetActionList(List);
    Button = new TButton(Form);
    Button->SetName("Button");
    Button->SetBounds(10, 200, 90, 25);
    Button->SetParent(Form);
    Button->SetAction(Action);
    Form->Show();
    Pump();
    Box->SetFocus();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  TTestBox* MakeBox(const char* Name, TWinControl* Parent, int Top) {
    auto* Result = new TTestBox(Form);
    Result->SetName(Name);
    Result->SetBounds(5, Top, 100, 20);
    Result->SetParent(Parent);
    return Result;
  }

  TForm* Form = nullptr;
  TTestBox* Box = nullptr;
  TActionList* List = nullptr;
  TNamedTargetAction* Action = nullptr;
  TButton* Button = nullptr;
};

TEST_F(ActionTargetsTest, ExecuteFindsTheFirstTargetInOrder) {
  ASSERT_EQ(Form->ActiveControl(), Box);
  struct TCase {
    const char* Name;
    std::set<std::string> Handles;
    const char* Expected;  // "" when nothing takes the action
  };
  const TCase Cases[] = {
      {"the focused control before everything", {"Form", "Inner", "Box"}, "execute Box"},
      {"the form before its controls", {"Form", "Inner"}, "execute Form"},
      {"a control inside a panel", {"Inner"}, "execute Inner"},
      {"the panel before what it holds", {"Panel", "Inner"}, "execute Panel"},
      {"an invisible control is not asked", {"Hidden"}, ""},
      {"no target at all", {}, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Action->Handles = Case.Handles;
    Action->Calls.clear();
    const bool Ran = Action->Execute();
    EXPECT_EQ(Ran, *Case.Expected != 0);
    if (*Case.Expected)
      EXPECT_EQ(Action->Calls,
                (std::vector<std::string>{"update " + std::string(Case.Expected + 8), Case.Expected}));
    else
      EXPECT_TRUE(Action->Calls.empty());
  }
}

TEST_F(ActionTargetsTest, AHandlerOfItsOwnRunsInsteadOfATarget) {
  Action->Handles = {"Box"};
  int Handled = 0, Updated = 0;
  Action->OnExecute = TNotifyEvent([&](TObject*) { ++Handled; });
  Action->OnUpdate = TNotifyEvent([&](TObject*) { ++Updated; });
  EXPECT_TRUE(Action->Execute());
  EXPECT_EQ(Handled, 1);
  EXPECT_EQ(Updated, 1);
  EXPECT_TRUE(Action->Calls.empty());
}

TEST_F(ActionTargetsTest, IdleUpdatesLetTheTargetSetTheState) {
  Action->Handles = {"Box"};
  Action->EnableOnUpdate = false;
  Application->Idle();
  EXPECT_EQ(Action->Calls, std::vector<std::string>{"update Box"});
  EXPECT_FALSE(Action->Enabled());
  EXPECT_FALSE(Button->Enabled());
  // A disabled action does not run, even with a target at hand.
  Action->Calls.clear();
  EXPECT_FALSE(Action->Execute());
  EXPECT_EQ(Action->Calls, std::vector<std::string>{"update Box"});
  // A click on the button runs it once the target allows it.
  Action->EnableOnUpdate = true;
  Application->Idle();
  EXPECT_TRUE(Button->Enabled());
  Action->Calls.clear();
  Button->Click();
  EXPECT_EQ(Action->Calls, (std::vector<std::string>{"update Box", "execute Box"}));
}

TEST_F(ActionTargetsTest, TheMainFormIsAskedWhenTheActiveFormHasNoTarget) {
  // The application's first form is its main form; the fixture's form stays the active one.
  TForm* Main = nullptr;
  Application->CreateForm(Main);
  ASSERT_EQ(Application->MainForm(), Main);
  Main->SetName("Main");
  Main->SetBounds(500, 50, 200, 100);
  MakeBox("MainBox", Main, 10);
  Main->Show();
  Pump();
  Box->SetFocus();
  Pump();
  ASSERT_EQ(Screen->ActiveForm(), Form);
  Action->Handles = {"MainBox"};
  EXPECT_TRUE(Action->Execute());
  EXPECT_EQ(Action->Calls.back(), "execute MainBox");
  // The active form still comes first.
  Action->Handles = {"MainBox", "Inner"};
  EXPECT_TRUE(Action->Execute());
  EXPECT_EQ(Action->Calls.back(), "execute Inner");
}

}  // namespace
}  // namespace FormsTest
