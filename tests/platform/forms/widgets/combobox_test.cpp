// The combo box: the text and the chosen entry of each style, the keys of a closed combo, the
// drop-down list opened by the button, chosen by the mouse or the keys and closed by Escape or a
// click elsewhere, the events each way of choosing fires, and the owner-drawn face.

#include "platform/forms/widgets/combobox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/edits/edit.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class ComboBoxTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 260);
    Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 150, 22);
    for (const char* Fruit : {"Apple", "Banana", "Cherry", "Date", "Elder", "Fig"})
      Combo->Items()->Add(Fruit);
    Combo->OnChange = TNotifyEvent([this](TObject*) { Events.push_back("change:" + Combo->Text()); });
    Combo->OnClick = TNotifyEvent([this](TObject*) { Events.push_back("click"); });
    Combo->OnDropDown = TNotifyEvent([this](TObject*) { Events.push_back("dropdown"); });
    Combo->OnCloseUp = TNotifyEvent([this](TObject*) { Events.push_back("closeup"); });
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 200, 100, 22);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // The list's entry Index, as a point of the list for the input helpers.
  void ClickEntry(int Index) {
    TCustomListBox* List = Combo->ListControl();
    const RECT Entry = List->ItemRect(Index);
    MoveTo(List, 10, (Entry.top + Entry.bottom) / 2);
    ClickAt(List, 10, (Entry.top + Entry.bottom) / 2);
    Pump();
  }
  void ClickButton() {
    const RECT Button = Combo->ButtonRect();
    ClickAt(Combo, (Button.left + Button.right) / 2, (Button.top + Button.bottom) / 2);
    Pump();
  }
  TForm* Form = nullptr;
  TComboBox* Combo = nullptr;
  TEdit* Other = nullptr;
  std::vector<std::string> Events;
};

// The combo's own edit holds the focus for it but is no stop of its own: Shift+Tab from it must go
// to the control before the combo, not back to the combo, which hands the focus to its edit again.
TEST_F(ComboBoxTest, TabAndShiftTabLeaveTheComboBothWays) {
  auto* Before = new TEdit(Form);
  Before->SetParent(Form);
  Before->SetBounds(10, 150, 100, 22);
  Before->SetTabOrder(0);
  auto Tab = [this](bool Back) {
    if (Back) InjectKey(VK_SHIFT, true);
    Keys({VK_TAB});
    if (Back) InjectKey(VK_SHIFT, false);
    Pump();
  };
  auto InCombo = [this] { return Combo->ContainsControl(Form->ActiveControl()); };
  Combo->SetFocus();
  Pump();
  ASSERT_TRUE(InCombo());
  Tab(true);
  EXPECT_EQ(Form->ActiveControl(), Before);
  Tab(false);
  EXPECT_TRUE(InCombo());
  Tab(false);
  EXPECT_EQ(Form->ActiveControl(), Other);
  Tab(true);
  EXPECT_TRUE(InCombo());
  Tab(true);
  EXPECT_EQ(Form->ActiveControl(), Before);
}

TEST_F(ComboBoxTest, TextAndChosenEntryOfEachStyle) {
  // The program sets an entry or a text; nothing fires.
  Combo->SetItemIndex(2);
  EXPECT_EQ(Combo->Text(), "Cherry");
  EXPECT_EQ(Combo->EditControl()->Text(), "Cherry");
  Combo->SetText("date");
  EXPECT_EQ(Combo->ItemIndex(), 3);
  Combo->SetText("Grape");
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(Combo->Text(), "Grape");
  Combo->SetItemIndex(17);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_TRUE(Events.empty());
  // Typing fires OnChange and chooses the entry the text names.
  Combo->SetFocus();
  Combo->SetText("");
  InjectText(U"fig");
  Pump();
  EXPECT_EQ(Combo->ItemIndex(), 5);
  EXPECT_EQ(Events.back(), "change:fig");
  // A list style shows only entries: a text that is none is refused.
  Combo->SetStyle(csDropDownList);
  Combo->SetItemIndex(1);
  Combo->SetText("Grape");
  EXPECT_EQ(Combo->Text(), "Banana");
  EXPECT_FALSE(Combo->EditControl()->Visible());
  // Removing the chosen entry's place leaves none chosen.
  Combo->SetItemIndex(5);
  Combo->Items()->Delete(5);
  EXPECT_EQ(Combo->ItemIndex(), -1);
}

// A text the program sets may hold a NUL byte: the combo keeps it whole, in its edit too, and a
// list style finds the entry it names.
TEST_F(ComboBoxTest, AProgramTextHoldingANulIsKeptWhole) {
  const std::string Value("Kiwi\0Gold", 9);
  Combo->SetText(Value);
  EXPECT_EQ(Combo->Text(), Value);
  EXPECT_EQ(Combo->EditControl()->Text(), Value);
  Combo->Items()->Add(Value);
  Combo->SetStyle(csDropDownList);
  Combo->SetItemIndex(0);
  Combo->SetText(Value);
  EXPECT_EQ(Combo->ItemIndex(), 6);
  EXPECT_EQ(Combo->Text(), Value);
}

TEST_F(ComboBoxTest, KeysOfAClosedComboStepAndFind) {
  Combo->SetStyle(csDropDownList);
  Combo->SetFocus();
  Pump();
  Keys({VK_DOWN});
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Events, (std::vector<std::string>{"click", "change:Apple"}));
  Keys({VK_END});
  EXPECT_EQ(Combo->ItemIndex(), 5);
  // With OnSelect, a choice fires it instead of OnChange.
  Events.clear();
  Combo->OnSelect = TNotifyEvent([this](TObject*) { Events.push_back("select"); });
  Keys({VK_UP});
  EXPECT_EQ(Events, (std::vector<std::string>{"click", "select"}));
  // A typed letter finds the next entry that starts with it.
  InjectText(U"b");
  Pump();
  EXPECT_EQ(Combo->Text(), "Banana");
  EXPECT_FALSE(Combo->DroppedDown());
}

TEST_F(ComboBoxTest, TheListDropsDownAndIsChosenFrom) {
  Combo->SetItemIndex(1);
  ClickButton();
  ASSERT_TRUE(Combo->DroppedDown());
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown"}));
  TCustomListBox* List = Combo->ListControl();
  EXPECT_EQ(List->ItemIndex(), 1);
  // Below the combo, as wide as it.
  RECT Face{}, Drop{};
  GetWindowRect(Combo->Handle(), &Face);
  GetWindowRect(List->Handle(), &Drop);
  EXPECT_EQ(Drop.top, Face.bottom);
  EXPECT_EQ(Drop.right - Drop.left, Face.right - Face.left);
  SaveWindowPng(Form, "combobox-open");
  SaveWindowPng(List, "combobox-open-list");
  // A click on an entry chooses it and closes the list; the focus stays in the combo.
  Events.clear();
  ClickEntry(3);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Text(), "Date");
  EXPECT_EQ(Events, (std::vector<std::string>{"closeup", "click", "change:Date"}));
  EXPECT_EQ(GetFocus(), Combo->EditControl()->Handle());
  // The keys move in the open list; Escape puts the old entry back and chooses nothing.
  Events.clear();
  Keys({VK_F4});
  ASSERT_TRUE(Combo->DroppedDown());
  Keys({VK_DOWN, VK_DOWN});
  EXPECT_EQ(List->ItemIndex(), 5);
  Keys({VK_ESCAPE});
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Text(), "Date");
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown", "closeup"}));
  // Enter takes the entry the keys marked.
  Keys({VK_F4, VK_UP, VK_RETURN});
  EXPECT_EQ(Combo->Text(), "Cherry");
  // A click elsewhere closes the list without a choice.
  ClickButton();
  ASSERT_TRUE(Combo->DroppedDown());
  Events.clear();
  ClickAt(Form, 250, 150);
  Pump();
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Events, (std::vector<std::string>{"closeup"}));
  EXPECT_EQ(Combo->Text(), "Cherry");
  // Leaving the combo closes it too.
  ClickButton();
  ASSERT_TRUE(Combo->DroppedDown());
  Other->SetFocus();
  Pump();
  EXPECT_FALSE(Combo->DroppedDown());
}

// A list opened from the keyboard under a pointer at rest: the list appearing under it is no move
// (the window system reports one all the same); the entry under it used to be marked, and Enter
// or Tab chose it.
TEST_F(ComboBoxTest, AListOpenedUnderAPointerAtRestKeepsItsEntry) {
  Combo->SetItemIndex(2);
  Combo->SetFocus();
  Pump();
  RECT Face{};
  GetWindowRect(Combo->Handle(), &Face);
  // Where the list's first entry will show.
  const POINT Rest{Face.left + 10, Face.bottom + 5};
  InjectMouseMove(Rest.x, Rest.y);
  Pump();
  Keys({VK_F4});
  ASSERT_TRUE(Combo->DroppedDown());
  TCustomListBox* List = Combo->ListControl();
  InjectMouseMove(Rest.x, Rest.y);
  Pump();
  EXPECT_EQ(List->ItemIndex(), 2);
  Keys({VK_RETURN});
  EXPECT_EQ(Combo->Text(), "Cherry");
  // Once the pointer moves, the entry under it is marked.
  Keys({VK_F4});
  ASSERT_TRUE(Combo->DroppedDown());
  InjectMouseMove(Rest.x, Rest.y);
  const RECT Second = List->ItemRect(1);
  MoveTo(List, 10, (Second.top + Second.bottom) / 2);
  Pump();
  EXPECT_EQ(List->ItemIndex(), 1);
  Keys({VK_RETURN});
  EXPECT_EQ(Combo->Text(), "Banana");
}

// An open list scrolls with the wheel wherever the pointer turns it (the list holds the mouse),
// and the entry chosen stays until a click or a key takes another.
TEST_F(ComboBoxTest, TheWheelScrollsTheOpenList) {
  for (const char* Fruit :
       {"Grape", "Guava", "Kiwi", "Lemon", "Lime", "Mango", "Melon", "Olive", "Peach", "Pear"})
    Combo->Items()->Add(Fruit);
  Combo->SetItemIndex(0);
  ClickButton();
  ASSERT_TRUE(Combo->DroppedDown());
  TCustomListBox* List = Combo->ListControl();
  ASSERT_EQ(List->TopIndex(), 0);
  const auto Turn = [this](TControl* Over, int Delta) {
    const POINT At = Over->ClientToScreen(POINT{20, 8});
    InjectMouseWheel(Delta, At.x, At.y);
    Pump();
  };
  Turn(Combo, -WHEEL_DELTA);
  EXPECT_EQ(List->TopIndex(), 3);
  Turn(List, -2 * WHEEL_DELTA);
  EXPECT_EQ(List->TopIndex(), 8);  // the last page: 16 entries, 8 shown
  Turn(List, WHEEL_DELTA);
  EXPECT_EQ(List->TopIndex(), 5);
  EXPECT_TRUE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Text(), "Apple");
  EXPECT_EQ(Combo->ItemIndex(), 0);
}

// Opened on its last entry, a list that holds all its entries shows them from the first: the
// list's earlier, smaller size must not leave it scrolled with blank rows below.
TEST_F(ComboBoxTest, AListThatFitsOpensAtItsTop) {
  for (const char* Fruit : {"Grape", "Guava", "Kiwi", "Lemon", "Lime"}) Combo->Items()->Add(Fruit);
  Combo->SetDropDownCount(12);
  Combo->SetItemIndex(10);
  ClickButton();
  ASSERT_TRUE(Combo->DroppedDown());
  TCustomListBox* List = Combo->ListControl();
  EXPECT_EQ(List->TopIndex(), 0);
  EXPECT_EQ(List->ItemIndex(), 10);
  // Too many to fit: the chosen entry is shown, on the last page at most.
  Keys({VK_ESCAPE});
  Combo->SetDropDownCount(4);
  ClickButton();
  ASSERT_TRUE(Combo->DroppedDown());
  EXPECT_EQ(List->TopIndex(), 7);
  Keys({VK_ESCAPE});
}

TEST_F(ComboBoxTest, OwnerDrawnFaceAndEntries) {
  Combo->SetStyle(csOwnerDrawFixed);
  std::vector<std::pair<int, bool>> Drawn;  // index, face
  Combo->OnDrawItem = TDrawItemEvent([&](TWinControl*, int32_t Index, RECT, TOwnerDrawState State) {
    Drawn.emplace_back(Index, State.Contains(odComboBoxEdit));
  });
  Combo->SetItemIndex(4);
  Combo->Repaint();
  ASSERT_FALSE(Drawn.empty());
  EXPECT_EQ(Drawn.back(), std::make_pair(4, true));
  Drawn.clear();
  // A click anywhere on a list style's face opens the list; its entries are drawn too.
  ClickAt(Combo, 20, 10);
  Pump();
  ASSERT_TRUE(Combo->DroppedDown());
  Combo->ListControl()->Repaint();
  bool Entry = false;
  for (const auto& [Index, Face] : Drawn) Entry |= !Face && Index == 0;
  EXPECT_TRUE(Entry);
  Keys({VK_ESCAPE});
}

}  // namespace
}  // namespace FormsTest
