// Focus inside a form (CM_EXIT / CM_ENTER along the parents), tab order, dialog keys, key
// preview and typed characters.

#include <gtest/gtest.h>

#include "tests/platform/forms/controltest.h"

namespace FormsTest {
namespace {

// Fixture with one form holding PanelA (BoxA1, BoxA2), PanelB (BoxB1) and a loose Box3. Log
// records only focus and activation messages for all seven controls, so each test can compare
// exact sequences by name.
class FocusTest : public TFormsTest {
 protected:
  // The controls are created in the order PanelA, PanelB, Box3 on the form, and BoxA1 before
  // BoxA2. The tab tests depend on this order, which with BoxA2 disabled gives BoxA1, BoxB1, Box3.
  void SetUp() override {
    TFormsTest::SetUp();
    // Form
    //   PanelA: BoxA1, BoxA2
    //   PanelB: BoxB1
    //   Box3
    Form = new TForm(nullptr, 0);
    Form->SetName("Form");
    Form->SetBounds(0, 0, 400, 300);
    PanelA = MakePanel("PanelA", 10);
    BoxA1 = MakeBox("BoxA1", PanelA, 5);
    BoxA2 = MakeBox("BoxA2", PanelA, 30);
    PanelB = MakePanel("PanelB", 100);
    BoxB1 = MakeBox("BoxB1", PanelB, 5);
    Box3 = MakeBox("Box3", Form, 220);
    // Log.Attach gives each control a name, so the expected tables can refer to controls by name
    // instead of by pointer.
    for (auto [Control, Name] : {std::pair<TControl*, const char*>{Form, "Form"},
                                 {PanelA, "PanelA"},
                                 {PanelB, "PanelB"},
                                 {BoxA1, "BoxA1"},
                                 {BoxA2, "BoxA2"},
                                 {BoxB1, "BoxB1"},
                                 {Box3, "Box3"}})
      Log.Attach(Control, Name);
    // Log keeps only these five messages and drops everything else, so the expected lists do not
    // depend on painting or sizing traffic.
    Log.Only = {CM_ENTER, CM_EXIT, CM_FOCUSCHANGED, CM_ACTIVATE, CM_DEACTIVATE};
  }
  // Every panel and box is created with Form as its owner, so freeing Form here is the only
  // cleanup they get.
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // The panels are placed at Top 10 and Top 100 with height 80 (10..90 and 100..180), so they do
  // not overlap each other or Box3 at Top 220.
  TTestPanel* MakePanel(const char* Name, int Top) {
    auto* Panel = new TTestPanel(Form);
    Panel->SetName(Name);
    Panel->SetBounds(10, Top, 300, 80);
    Panel->SetParent(Form);
    return Panel;
  }
  // Top is relative to Parent. The owner is Form even when the parent is a panel, so TearDown's
  // single Free still covers every box.
  TTestBox* MakeBox(const char* Name, TWinControl* Parent, int Top) {
    auto* Box = new TTestBox(Form);
    Box->SetName(Name);
    Box->SetBounds(5, Top, 100, 20);
    Box->SetParent(Parent);
    return Box;
  }
  // Pump runs the messages that showing the form posts, so the checks after Show see the finished
  // focus state.
  void Show() {
    Form->Show();
    Pump();
  }
  // Maps the window that holds the system focus back to its control. Tests compare the result with
  // null or a control pointer.
  TWinControl* Focused() { return TWinControl::FindControl(GetFocus()); }

  TForm* Form;
  TTestPanel *PanelA, *PanelB;
  TTestBox *BoxA1, *BoxA2, *BoxB1, *Box3;
};

TEST_F(FocusTest, ShowingTheFormFocusesTheFirstTabStop) {
  // Counts OnActivate calls; the test expects exactly one call for the first Show.
  int Activations = 0;
  Form->OnActivate = TNotifyEvent([&](TObject*) { ++Activations; });
  // Form.Show on a new form: it becomes active, CM_ACTIVATE, then CM_ENTER down to the first tab
  // stop (its parent first); the form then tells every control, depth first, which one has the
  // focus.
  const TExpectedControlMessage Expected[] = {
      {"Form", CM_ACTIVATE},
      {"PanelA", CM_ENTER},
      {"BoxA1", CM_ENTER},
      {"Form", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
      {"PanelA", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
      {"BoxA1", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
      {"BoxA2", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
      {"PanelB", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
      {"BoxB1", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
      {"Box3", CM_FOCUSCHANGED, LParam, 0, LPARAM(BoxA1)},
  };
  Show();
  ExpectControlMessages(Log, Expected, "Form.Show");
  // The same answer is checked in four places: the system focus, the form, and the screen's active
  // control and form.
  EXPECT_EQ(Focused(), BoxA1);
  EXPECT_EQ(Form->ActiveControl(), BoxA1);
  EXPECT_EQ(Screen->ActiveControl(), BoxA1);
  EXPECT_EQ(Screen->ActiveForm(), Form);
  EXPECT_EQ(Activations, 1);
}

TEST_F(FocusTest, MovingTheFocusExitsAndEntersAlongTheParents) {
  Show();
  std::vector<std::string> Events;
  for (TTestBox* Box : {BoxA1, BoxB1}) {
    Box->OnEnter = TNotifyEvent([&Events, Box](TObject*) { Events.push_back(Box->Name() + " enter"); });
    Box->OnExit = TNotifyEvent([&Events, Box](TObject*) { Events.push_back(Box->Name() + " exit"); });
  }
  // Clear the log so the messages produced by Show are not counted against the tables below.
  Log.Clear();
  // BoxB1.SetFocus from BoxA1: out of BoxA1 and PanelA, into PanelB and BoxB1.
  static const TExpectedControlMessage AcrossPanels[] = {
      {"BoxA1", CM_EXIT},         {"PanelA", CM_EXIT},        {"PanelB", CM_ENTER},
      {"BoxB1", CM_ENTER},        {"Form", CM_FOCUSCHANGED},  {"PanelA", CM_FOCUSCHANGED},
      {"BoxA1", CM_FOCUSCHANGED}, {"BoxA2", CM_FOCUSCHANGED}, {"PanelB", CM_FOCUSCHANGED},
      {"BoxB1", CM_FOCUSCHANGED}, {"Box3", CM_FOCUSCHANGED},
  };
  // Exit goes from the inner control outward and enter from the outer control inward. Form is the
  // common parent, so it gets neither message and only hears CM_FOCUSCHANGED.
  BoxB1->SetFocus();
  ExpectControlMessages(Log, AcrossPanels, "BoxB1.SetFocus from BoxA1");
  // Only BoxA1 and BoxB1 have OnEnter and OnExit handlers, so just these two events are recorded,
  // exit first.
  EXPECT_EQ(Events, (std::vector<std::string>{"BoxA1 exit", "BoxB1 enter"}));
  EXPECT_TRUE(BoxB1->Focused());

  // Within one parent only the two controls hear of it.
  BoxA1->SetFocus();
  Log.Clear();
  static const TExpectedControlMessage WithinPanel[] = {
      {"BoxA1", CM_EXIT},          {"BoxA2", CM_ENTER},        {"Form", CM_FOCUSCHANGED},
      {"PanelA", CM_FOCUSCHANGED}, {"BoxA1", CM_FOCUSCHANGED}, {"BoxA2", CM_FOCUSCHANGED},
      {"PanelB", CM_FOCUSCHANGED}, {"BoxB1", CM_FOCUSCHANGED}, {"Box3", CM_FOCUSCHANGED}};
  BoxA2->SetFocus();
  ExpectControlMessages(Log, WithinPanel, "BoxA2.SetFocus from BoxA1");

  // The focused control again: nothing.
  Log.Clear();
  // Calling SetFocus on the control that already has the focus must not produce any logged
  // message.
  BoxA2->SetFocus();
  EXPECT_TRUE(Log.Entries().empty());

  // Hiding the focused control's parent moves the focus out of it.
  PanelA->SetVisible(false);
  // Pump lets the focus leave the hidden panel before the checks run.
  Pump();
  EXPECT_FALSE(BoxA2->Focused());
  EXPECT_NE(Form->ActiveControl(), BoxA2);
  // BoxA1 is now inside a hidden parent, so it cannot take the focus and SetFocus throws instead.
  EXPECT_THROW(BoxA1->SetFocus(), EInvalidOperation);
}

TEST_F(FocusTest, TabAndShiftTabFollowTheTabOrder) {
  // BoxA2 is disabled before the form is shown, so it is skipped both by the tab order and by the
  // first-focus choice.
  BoxA2->SetEnabled(false);  // skipped
  Show();
  ASSERT_EQ(Focused(), BoxA1);
  std::vector<std::string> Seen;
  // Back holds Shift down around the Tab stroke. Each call records the name of the focused
  // control, or "none" if nothing has the focus.
  auto Tab = [&](bool Back) {
    if (Back) InjectKey(VK_SHIFT, true);
    InjectKeyStroke(VK_TAB);
    if (Back) InjectKey(VK_SHIFT, false);
    Pump();
    Seen.push_back(Focused() ? Focused()->Name() : "none");
  };
  Tab(false);
  Tab(false);
  // Box3 is the last tab stop, so the next Tab wraps back to BoxA1.
  Tab(false);  // wraps round
  // Shift+Tab from BoxA1, the first tab stop, wraps back to the last one, Box3.
  Tab(true);
  EXPECT_EQ(Seen, (std::vector<std::string>{"BoxB1", "Box3", "BoxA1", "Box3"}));
  // Tab never typed a character into a box.
  EXPECT_TRUE(BoxA1->Typed.empty());
  EXPECT_TRUE(Box3->Typed.empty());

  // Tab order is the order inside the parent: Box3 before both panels now.
  Box3->SetTabOrder(0);
  EXPECT_EQ(Box3->TabOrder(), 0);
  EXPECT_EQ(PanelA->TabOrder(), 1);
  BoxB1->SetFocus();
  Seen.clear();
  // BoxB1 is the last stop inside PanelB, which is now last on the form. Tab therefore wraps to
  // the form's first stop, which is now Box3.
  Tab(false);
  EXPECT_EQ(Seen, (std::vector<std::string>{"Box3"}));
}

TEST_F(FocusTest, ArrowsMoveWithinTheParentUnlessTheControlWantsThem) {
  Show();
  // Without a control that wants arrows, Down acts as a dialog key and moves the focus from BoxA1
  // to the next control in PanelA, BoxA2.
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Focused(), BoxA2);
  // A control that asks for arrows (WM_GETDLGCODE) gets them as keys.
  auto* Grid = new TTestPanel(Form);
  Grid->WantArrows = true;
  Grid->SetTabStop(true);
  Grid->SetParent(PanelB);
  Grid->SetBounds(150, 5, 50, 50);
  Pump();
  std::vector<WORD> Keys;
  Grid->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) { Keys.push_back(Key); });
  Grid->SetFocus();
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(Focused(), Grid);
  // Both arrows reach OnKeyDown and the focus stays on Grid.
  EXPECT_EQ(Keys, (std::vector<WORD>{WORD(VK_DOWN), WORD(VK_RIGHT)}));
}

TEST_F(FocusTest, KeyPreviewLetsTheFormSeeAndConsumeKeysFirst) {
  Show();
  std::vector<std::string> Seen;
  Form->SetKeyPreview(true);
  Form->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState Shift) {
    Seen.push_back("form " + std::to_string(Key));
    // Only Ctrl+F8 is consumed: setting Key to 0 stops the box from seeing it.
    if (Key == VK_F8 && Shift == TShiftState{ssCtrl}) Key = 0;  // consumed
  });
  BoxA1->OnKeyDown =
      TKeyEvent([&](TObject*, WORD& Key, TShiftState) { Seen.push_back("box " + std::to_string(Key)); });
  Form->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t& Key) {
    if (Key == U'x') Key = 0;  // the form drops x
  });
  InjectKeyStroke(VK_F7);
  InjectKey(VK_CONTROL, true);
  InjectKeyStroke(VK_F8);
  InjectKey(VK_CONTROL, false);
  // Pump once after all the input, so the whole sequence is recorded in order.
  InjectText(U"axb");
  Pump();
  // 118 and 119 are the Windows key codes VK_F7 and VK_F8, and 17 is VK_CONTROL. The box never
  // sees 119. Each of the three typed characters arrives as a key down with code 231, seen by the
  // form first and then by the box.
  const std::vector<std::string> Expected{"form 118", "box 118",  "form 17", "box 17",
                                          "form 119", "form 231", "box 231", "form 231",
                                          "box 231",  "form 231", "box 231"};
  EXPECT_EQ(Seen, Expected);
  // The form's OnKeyPress cleared x, so only a and b reach the box.
  EXPECT_EQ(BoxA1->Typed, U"ab");
}

TEST_F(FocusTest, TypedCharactersArriveAsCodePoints) {
  Show();
  std::u32string Seen;
  BoxA1->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t& Key) {
    Seen += Key;
    if (Key == U'ж') Key = U'Ж';  // a handler may change the character
  });
  // The text mixes Cyrillic, a space, the euro sign and an emoji outside the Basic Multilingual
  // Plane. Each must reach OnKeyPress as one char32_t code point.
  InjectText(U"Жук ж€😀");
  InjectKeyStroke('A');
  Pump();
  // Seen records each character before the handler changes it. The stroke of the A key without
  // Shift arrives as lowercase a.
  EXPECT_EQ(Seen, U"Жук ж€😀a");
  // Typed holds the characters after the handler ran, so the second ж appears as Ж.
  EXPECT_EQ(BoxA1->Typed, U"Жук Ж€😀a");
}

TEST_F(FocusTest, ClickingActivatesAndFocusesAnotherForm) {
  Show();
  TForm* Other = new TForm(nullptr, 0);
  Other->SetBounds(450, 0, 200, 200);
  auto* OtherBox = new TTestBox(Other);
  OtherBox->SetParent(Other);
  Other->Show();
  Pump();
  EXPECT_EQ(Screen->ActiveForm(), Other);
  // Showing the second form makes it active and focuses its only box.
  EXPECT_EQ(Focused(), OtherBox);
  int Deactivated = 0;
  Other->OnDeactivate = TNotifyEvent([&](TObject*) { ++Deactivated; });
  // Client point (2, 2) of BoxB1, converted to screen coordinates, lands inside BoxB1 on the first
  // form.
  POINT P = BoxB1->ClientToScreen(POINT{2, 2});
  InjectMouseClick(VK_LBUTTON, P.x, P.y);
  Pump();
  EXPECT_EQ(Screen->ActiveForm(), Form);
  EXPECT_EQ(Focused(), BoxB1);
  // The click deactivates Other once, and the first form's focus moves straight to the clicked
  // box.
  EXPECT_EQ(Deactivated, 1);
  EXPECT_FALSE(Other->Active());
  EXPECT_TRUE(Form->Active());
  Other->Free();
  // Only the fixture's form remains after Other is freed.
  EXPECT_EQ(Screen->FormCount(), 1);
}

}  // namespace
}  // namespace FormsTest
