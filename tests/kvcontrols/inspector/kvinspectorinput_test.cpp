// Moving through an option table with keys and the mouse, the keyboard hook that hands navigation
// keys from a row's editor to the table, and every editor kind the program places driven through
// injected input with the change events recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/inspector/kvinspectorcombo.h"
#include "kvcontrols/editors/inspector/kvinspectoredit.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "platform/rtl/datetime.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/inspector/inspectortest.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {
namespace {

// The options table of the program in small: one row per editor kind it places.
class InspectorInputTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 360, 360);
    Before = new TTestBox(Form);
    Before->SetBounds(0, 0, 100, 20);
    Before->SetTabStop(true);
    Before->SetParent(Form);
    Inspector = new TkvDataInspector(Form);
    Inspector->SetName("Inspector");
    Inspector->SetBorderStyle(bsNone);
    Inspector->SetBounds(0, 30, 300, 260);
    Inspector->SetDefaultRowHeight(20);
    Inspector->SetCaptionWidth(100);
    Inspector->SetTabStop(true);
    Inspector->SetParent(Form);
    After = new TTestBox(Form);
    After->SetBounds(0, 300, 100, 20);
    After->SetTabStop(true);
    After->SetParent(Form);

    Spin = new TkvDBSpinEdit(Form);
    Spin->SetMinValue(1);
    Spin->SetMaxValue(60);
    Combo = new TkvDBComboBox(Form);
    Combo->Items()->Add("Low");
    Combo->Items()->Add("High");
    Dialog = new TkvDBComboDlg(Form);
    Dialog->OnCustomDlg = TNotifyEvent([this](TObject*) {
      ++DialogCalls;
      Dialog->SetText("/home/Пётр");
    });
    Picker = new TkvDBDateTimePicker(Form);
    Picker->SetUnboundDataType(kvDTEdtTime);
    Picker->SetDisplayFormat("hh:mm:ss");
    Picker->SetTime(EncodeTime(1, 0, 0, 0));

    Rate = Add("Rate", "15", Spin);
    Quality = Add("Quality", "Low", Combo);
    Folder = Add("Folder", "/tmp", Dialog);
    From = Add("From", "01:00:00", Picker);
    Size = Add("Size", "320 x 240");
    Size->PickList()->Items()->Add("160 x 120");
    Size->PickList()->Items()->Add("320 x 240");
    Sound = Add("Sound", "True");
    Sound->PickList()->Items()->Add("True");
    Sound->PickList()->Items()->Add("False");
    Sound->PickList()->SetDisplayAsCheckbox(true);
    Name = Add("Name", "cam");
    Inspector->RebuildRows();
    Form->Show();
    Pump();
    Inspector->OnItemChanged =
        TkvInspectorItemChanged([this](TkvDataInspector*, TkvInspectorItem* Item, const std::string& Value) {
          Changes.push_back(Item->TagString() + "=" + Value);
        });
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  TkvInspectorItem* Add(const std::string& Key, const std::string& Value, TWinControl* Control = nullptr) {
    return AddOption(Inspector, Key, Value, Control);
  }
  void Enter(TkvInspectorItem* Item) {
    Inspector->SetFocus();
    Pump();
    Inspector->SetActiveItem(Item);
    Pump();
  }
  void WithKey(int Modifier, int Key) {
    InjectKey(Modifier, true);
    InjectKeyStroke(Key);
    InjectKey(Modifier, false);
    Pump();
  }
  // A click at a client point of the inspector.
  void Click(int X, int Y) {
    const POINT At = Inspector->ClientToScreen(POINT{X, Y});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
  }
  POINT ValueCell(TkvInspectorItem* Item) {
    const RECT Cell = Inspector->CellRect(1, Inspector->RowOfItem(Item));
    return POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2};
  }
  // The rows of the table and their values, but for the one typed into.
  std::vector<std::string> OtherValues(const TkvInspectorItem* Typed) {
    std::vector<std::string> Values;
    for (int Index = 0; Index < Inspector->Items()->Count(); ++Index) {
      auto* Item = static_cast<TkvInspectorItem*>(Inspector->Items()->Items(Index));
      if (Item != Typed) Values.push_back(Item->TagString() + "=" + Item->EditText());
      for (int Child = 0; Child < Item->Items()->Count(); ++Child) {
        auto* Sub = static_cast<TkvInspectorItem*>(Item->Items()->Items(Child));
        if (Sub != Typed) Values.push_back(Sub->TagString() + "=" + Sub->EditText());
      }
    }
    return Values;
  }

  TForm* Form = nullptr;
  TTestBox *Before = nullptr, *After = nullptr;
  TkvDataInspector* Inspector = nullptr;
  TkvDBSpinEdit* Spin = nullptr;
  TkvDBComboBox* Combo = nullptr;
  TkvDBComboDlg* Dialog = nullptr;
  TkvDBDateTimePicker* Picker = nullptr;
  TkvInspectorItem *Rate, *Quality, *Folder, *From, *Size, *Sound, *Name;
  std::vector<std::string> Changes;
  int DialogCalls = 0;
};

TEST_F(InspectorInputTest, HookIsInstalledWhileTheTableIsEntered) {
  EXPECT_FALSE(TkvDataInspector::KeyboardHookInstalled());
  Enter(Rate);
  EXPECT_TRUE(Inspector->Entered());
  EXPECT_TRUE(TkvDataInspector::KeyboardHookInstalled());
  After->SetFocus();
  Pump();
  EXPECT_FALSE(Inspector->Entered());
  EXPECT_FALSE(TkvDataInspector::KeyboardHookInstalled());
}

// A second, entered table keeps the hook when the first one goes away.
TEST_F(InspectorInputTest, DestroyingAnotherTableKeepsTheHook) {
  auto* Other = new TkvDataInspector(Form);
  Other->SetBounds(0, 330, 100, 20);
  Other->SetParent(Form);
  Pump();
  Other->SetFocus();
  Pump();
  Enter(Rate);  // the other table is left, this one entered
  Other->Free();
  EXPECT_TRUE(TkvDataInspector::KeyboardHookInstalled());
  Keys({VK_DOWN});
  EXPECT_EQ(Inspector->GetActiveItem(), Quality);
}

// With the focus in a spin edit placed in a row, Up and Down move between rows; after F2 they
// step the spin edit, until the current row changes.
TEST_F(InspectorInputTest, ArrowsMoveRowsUntilF2) {
  Enter(Rate);
  ASSERT_TRUE(Spin->Focused());
  Keys({VK_DOWN});
  EXPECT_EQ(Inspector->GetActiveItem(), Quality);
  EXPECT_TRUE(Combo->Focused());
  Keys({VK_UP});
  EXPECT_EQ(Inspector->GetActiveItem(), Rate);
  EXPECT_TRUE(Spin->Focused());
  Keys({VK_F2});
  EXPECT_TRUE(Inspector->EditMode());
  Keys({VK_UP});
  EXPECT_EQ(Inspector->GetActiveItem(), Rate);
  EXPECT_EQ(Spin->Text(), "16") << "the spin edit stepped";
  // Ctrl+Down still moves: the editor keeps only the plain keys.
  WithKey(VK_CONTROL, VK_DOWN);
  EXPECT_EQ(Inspector->GetActiveItem(), Quality);
  EXPECT_FALSE(Inspector->EditMode()) << "a new row clears it";
  EXPECT_EQ(Changes, (std::vector<std::string>{"Rate=16"}));
  // The page keys, by the rows that fit (all of them here).
  Keys({VK_NEXT});
  EXPECT_EQ(Inspector->GetActiveItem(), Name);
  Keys({VK_PRIOR});
  EXPECT_EQ(Inspector->GetActiveItem(), Rate);
}

// F2 keeps the arrows in a row's editor only until the current row changes, also when entering
// the table takes the current row back to the first one.
TEST_F(InspectorInputTest, EnteringAtTheFirstRowEndsF2Mode) {
  Inspector->SetSetFocusTabStyle(itsResetActiveItem);
  Enter(Quality);
  Keys({VK_F2});
  ASSERT_TRUE(Inspector->EditMode());
  After->SetFocus();
  Pump();
  Inspector->SetFocus();
  Pump();
  ASSERT_EQ(Inspector->GetActiveItem(), Rate);
  EXPECT_FALSE(Inspector->EditMode());
  Keys({VK_DOWN});
  EXPECT_EQ(Inspector->GetActiveItem(), Quality) << "the arrows move between rows again";
  EXPECT_EQ(Rate->EditText(), "15");
}

// Coming back with the keyboard from either side enters the table on its first row when it
// resets, else on the row the user left, whatever editor that row had shown.
TEST_F(InspectorInputTest, TabbingIntoTheTableLandsWhereTheStyleSays) {
  const struct {
    TkvInspectorTabSetFocusStyle Style;
    bool Backwards;
  } Cases[] = {{itsResetActiveItem, true},
               {itsResetActiveItem, false},
               {itsPreserveActiveItem, true},
               {itsPreserveActiveItem, false}};
  for (const auto& Case : Cases) {
    for (TkvInspectorItem* Left : {Quality, From, Size, Name}) {
      SCOPED_TRACE(std::string(Case.Style == itsResetActiveItem ? "reset" : "preserve") +
                   (Case.Backwards ? ", Shift+Tab from below, " : ", Tab from above, ") + Left->TagString());
      Inspector->SetSetFocusTabStyle(Case.Style);
      Enter(Left);
      (Case.Backwards ? After : Before)->SetFocus();
      Pump();
      ASSERT_FALSE(Inspector->Entered());
      if (Case.Backwards)
        WithKey(VK_SHIFT, VK_TAB);
      else
        Keys({VK_TAB});
      EXPECT_TRUE(Inspector->Entered());
      EXPECT_EQ(Inspector->GetActiveItem(), Case.Style == itsResetActiveItem ? Rate : Left);
    }
  }
}

// Tab walks the rows that are tab stops and leaves the table at its ends.
TEST_F(InspectorInputTest, TabWalksTabStopsAndLeavesAtTheEnds) {
  Folder->SetTabStop(false);
  Enter(Quality);
  Keys({VK_TAB});
  EXPECT_EQ(Inspector->GetActiveItem(), From) << "Folder is skipped";
  WithKey(VK_SHIFT, VK_TAB);
  EXPECT_EQ(Inspector->GetActiveItem(), Quality);
  Keys({VK_RETURN});  // Enter acts as Tab
  EXPECT_EQ(Inspector->GetActiveItem(), From);
  Inspector->SetActiveItem(Name);
  Pump();
  Keys({VK_TAB});
  EXPECT_TRUE(After->Focused());
  EXPECT_FALSE(Inspector->Entered());
  Enter(Rate);
  WithKey(VK_SHIFT, VK_TAB);
  EXPECT_TRUE(Before->Focused());
}

// Every editor kind of the program, driven with keys and clicks; each commit announces once.
TEST_F(InspectorInputTest, EveryEditorKindCommitsOnce) {
  // A spin row: typed, then left with Tab.
  Enter(Rate);
  Spin->SelectAll();
  InjectText(U"25");
  Pump();
  Keys({VK_TAB});
  EXPECT_EQ(Rate->EditText(), "25");
  // A combo row: its list with F4, Down, Enter, then left.
  ASSERT_TRUE(Combo->Focused());
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  Keys({VK_DOWN, VK_RETURN});
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Inspector->GetActiveItem(), Quality) << "Enter closed the list, it did not leave the row";
  Keys({VK_TAB});
  EXPECT_EQ(Quality->EditText(), "High");
  // A dialog combo: F4 runs the program's dialog.
  ASSERT_TRUE(Dialog->Focused());
  Keys({VK_F4});
  EXPECT_EQ(DialogCalls, 1);
  Keys({VK_TAB});
  EXPECT_EQ(Folder->EditText(), "/home/Пётр");
  // A time row: typing 0 0 into the hour gives midnight, which is committed as a time.
  ASSERT_TRUE(Picker->Focused());
  Keys({'0', '0'});
  Keys({VK_TAB});
  EXPECT_EQ(From->EditText(), "00:00:00");
  // A pick-list row: the shared combo, announced at the choice and not again when left.
  TkvInspectorComboBox* Shared = Inspector->ComboBox();
  ASSERT_NE(Shared, nullptr);
  ASSERT_TRUE(Shared->Focused());
  Keys({VK_F4});
  Keys({VK_UP, VK_RETURN});
  EXPECT_EQ(Size->EditText(), "160 x 120");
  Keys({VK_TAB});
  // A check-box row: Space toggles.
  ASSERT_EQ(Inspector->GetActiveItem(), Sound);
  Keys({VK_SPACE});
  EXPECT_EQ(Sound->EditText(), "False");
  // A typed letter on the table itself starts nothing.
  Keys({'X'});
  EXPECT_EQ(Sound->EditText(), "False");
  Keys({VK_TAB});
  EXPECT_EQ(Changes, (std::vector<std::string>{"Rate=25", "Quality=High", "Folder=/home/Пётр",
                                               "From=00:00:00", "Size=160 x 120", "Sound=False"}));
}

// The click that moves to a row reaches the editor placed there: a click on a dialog combo's
// button in another row opens the dialog at once; a click on a check box toggles it.
TEST_F(InspectorInputTest, ClicksReachTheEditorAndTheCheckBox) {
  Enter(Rate);
  const RECT Cell = Inspector->CellRect(1, Inspector->RowOfItem(Folder));
  Click(Cell.right - 4, (Cell.top + Cell.bottom) / 2);
  EXPECT_EQ(Inspector->GetActiveItem(), Folder);
  EXPECT_EQ(DialogCalls, 1);
  RECT Box{};
  Inspector->GetCheckboxRect(Inspector->CellRect(1, Inspector->RowOfItem(Sound)), Box);
  Click((Box.left + Box.right) / 2, (Box.top + Box.bottom) / 2);
  EXPECT_EQ(Inspector->GetActiveItem(), Sound);
  EXPECT_EQ(Sound->EditText(), "False");
  const POINT Caption{20, ValueCell(Name).y};
  Click(Caption.x, Caption.y);
  EXPECT_EQ(Inspector->GetActiveItem(), Name) << "a caption click selects the row";
  EXPECT_EQ(Changes, (std::vector<std::string>{"Folder=/home/Пётр", "Sound=False"}));
}

// A double click on a caption is reported once, from its press; the table's own mouse moves are
// no click of the grid's.
TEST_F(InspectorInputTest, ADoubleClickOnACaptionIsReportedOnce) {
  int Clicks = 0, DoubleClicks = 0;
  Inspector->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Inspector->OnDblClick = TNotifyEvent([&](TObject*) { ++DoubleClicks; });
  struct TCase {
    const char* Name;
    TkvInspectorItem* Row;
    bool Double;
    int DoubleClicks;
  };
  const TCase Cases[] = {{"a click", Size, false, 0}, {"a double click", Name, true, 1}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Enter(Rate);
    Clicks = DoubleClicks = 0;
    const POINT Caption{20, ValueCell(Case.Row).y};
    Click(Caption.x, Caption.y);
    if (Case.Double) Click(Caption.x, Caption.y);
    EXPECT_EQ(Inspector->GetActiveItem(), Case.Row);
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(DoubleClicks, Case.DoubleClicks);
    // Far enough apart that the next case's first click is no double click.
    Advance(1000, 500);
  }
}

// The keys typed into a window that holds the keyboard focus over the table (a dialog that is
// not one of the program's forms) stay in that window, releases included, although the screen's
// active control is still the editor in the table.
std::vector<std::string>* DialogKeys = nullptr;
LRESULT DialogProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if ((Message == WM_KEYDOWN || Message == WM_KEYUP) && DialogKeys)
    DialogKeys->push_back((Message == WM_KEYDOWN ? "down " : "up ") + std::to_string(WParam));
  return DefWindowProcA(Window, Message, WParam, LParam);
}

TEST_F(InspectorInputTest, KeysOfAWindowOverTheTableStayThere) {
  std::vector<std::string> Received;
  DialogKeys = &Received;
  WNDCLASSA Class{};
  Class.lpfnWndProc = &DialogProc;
  Class.lpszClassName = "KvInputTestDialog";
  RegisterClassA(&Class);
  Enter(Rate);
  HWND Window = CreateWindowExA(0, "KvInputTestDialog", "Folder", WS_POPUP | WS_VISIBLE, 40, 40, 120, 60,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(Window, nullptr);
  SetActiveWindow(Window);
  SetFocus(Window);
  Pump();
  ASSERT_EQ(GetFocus(), Window);
  ASSERT_EQ(Screen->ActiveControl(), Spin) << "the situation of the fault";
  ASSERT_TRUE(TkvDataInspector::KeyboardHookInstalled());
  Keys({VK_DOWN, VK_TAB, VK_RETURN, VK_NEXT});
  WithKey(VK_CONTROL, VK_DOWN);
  EXPECT_EQ(Inspector->GetActiveItem(), Rate);
  const std::vector<std::string> Expected = {
      "down " + std::to_string(VK_DOWN),    "up " + std::to_string(VK_DOWN),
      "down " + std::to_string(VK_TAB),     "up " + std::to_string(VK_TAB),
      "down " + std::to_string(VK_RETURN),  "up " + std::to_string(VK_RETURN),
      "down " + std::to_string(VK_NEXT),    "up " + std::to_string(VK_NEXT),
      "down " + std::to_string(VK_CONTROL), "down " + std::to_string(VK_DOWN),
      "up " + std::to_string(VK_DOWN),      "up " + std::to_string(VK_CONTROL)};
  EXPECT_EQ(Received, Expected);
  DestroyWindow(Window);
  DialogKeys = nullptr;
  UnregisterClassA("KvInputTestDialog", nullptr);
}

TEST_F(InspectorInputTest, CollapseAndExpandWithTheirEvents) {
  TkvInspectorItem* Child = Name->Items()->Add();
  Child->SetCaption("Child");
  Child->SetTagString("Child");
  Name->SetExpanded(true);
  Name->SetReadOnly(true);
  Inspector->RebuildRows();
  std::vector<std::string> Events;
  bool Allow = true;
  Inspector->OnCanCollapse =
      TkvInspectorCanCollapseEvent([&](TkvDataInspector*, TkvInspectorItem* Item, bool& Can) {
        Events.push_back("CanCollapse " + Item->TagString());
        Can = Allow;
      });
  Inspector->OnCollapsed = TkvInspectorCollapsedEvent(
      [&](TkvDataInspector*, TkvInspectorItem* Item) { Events.push_back("Collapsed " + Item->TagString()); });
  Inspector->OnExpanded = TkvInspectorExpandedEvent(
      [&](TkvDataInspector*, TkvInspectorItem* Item) { Events.push_back("Expanded " + Item->TagString()); });
  Enter(Name);
  const int32_t Rows = Inspector->RowCount();
  Allow = false;
  WithKey(VK_CONTROL, VK_LEFT);
  EXPECT_TRUE(Name->Expanded()) << "refused";
  Allow = true;
  Keys({VK_LEFT});  // a read-only row collapses without Ctrl
  EXPECT_FALSE(Name->Expanded());
  EXPECT_EQ(Inspector->RowCount(), Rows - 1);
  Keys({VK_RIGHT});
  EXPECT_TRUE(Name->Expanded());
  // The expand button: a click near it toggles.
  const POINT Center = Name->ButtonPoint();
  Click(Center.x + 3, Center.y - 3);
  EXPECT_FALSE(Name->Expanded());
  EXPECT_EQ(Events, (std::vector<std::string>{"CanCollapse Name", "CanCollapse Name", "Collapsed Name",
                                              "Expanded Name", "CanCollapse Name", "Collapsed Name"}));
}

// Dragging the caption column's border resizes it as the mouse moves, within its limits, also
// when the mouse leaves the table.
TEST_F(InspectorInputTest, CaptionBorderDrag) {
  Enter(Rate);
  const int Y = ValueCell(Rate).y;
  struct TCase {
    const char* Name;
    int To;
    int32_t Width;
  } Cases[] = {
      {"wider", 150, 150},
      // A quick drag out past the table's left side ends at the narrowest, not where the last
      // move inside the table left it.
      {"out past the left side", -40, 10},
      {"wider again", 150, 150},
      {"narrower than allowed", 2, 10},
      {"wider than allowed", 295, Inspector->ClientWidth() - 20},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const int From = Inspector->CaptionWidth();
    const POINT Down = Inspector->ClientToScreen(POINT{From, Y});
    const POINT To = Inspector->ClientToScreen(POINT{Case.To, Y});
    InjectMouseButton(VK_LBUTTON, true, Down.x, Down.y);
    Pump();
    InjectMouseMove(To.x, To.y);
    Pump();
    EXPECT_EQ(Inspector->CaptionWidth(), Case.Width) << "live";
    InjectMouseButton(VK_LBUTTON, false, To.x, To.y);
    Pump();
    EXPECT_EQ(Inspector->CaptionWidth(), Case.Width);
  }
}

// A row's bottom border in the caption column drags its height, for an item that allows it;
// the height never goes below what the font needs and stays with the item.
TEST_F(InspectorInputTest, RowBorderDrag) {
  Name->SetResizeable(true);
  Enter(Rate);
  const auto Drag = [&](TkvInspectorItem* Item, int By) {
    const RECT Cell = Inspector->CellRect(0, Inspector->RowOfItem(Item));
    const POINT Down = Inspector->ClientToScreen(POINT{50, Cell.bottom});
    InjectMouseButton(VK_LBUTTON, true, Down.x, Down.y);
    Pump();
    InjectMouseMove(Down.x, Down.y + By);
    Pump();
    InjectMouseButton(VK_LBUTTON, false, Down.x, Down.y + By);
    Pump();
  };
  Drag(Sound, 15);
  EXPECT_EQ(Inspector->RowHeights(Inspector->RowOfItem(Sound)), 20) << "not a resizeable item";
  EXPECT_EQ(Sound->CellHeight(), 0);
  Drag(Name, 15);
  EXPECT_EQ(Inspector->RowHeights(Inspector->RowOfItem(Name)), 35);
  EXPECT_EQ(Name->CellHeight(), 35);
  Drag(Name, -33);
  EXPECT_EQ(Inspector->RowHeights(Inspector->RowOfItem(Name)), Inspector->NaturalRowHeight());
  EXPECT_EQ(Name->CellHeight(), Inspector->NaturalRowHeight());
}

// Right to left the caption column shows at the table's right. Its border is painted where the
// left-to-right border shows mirrored, the mouse finds it there, and dragged to the left (into
// the values) it widens the caption column, the border painted under the mouse all the way.
TEST_F(InspectorInputTest, RightToLeftCaptionBorderFollowsTheMouse) {
  Enter(Rate);
  const int Width = Inspector->ClientWidth();
  const int Y = ValueCell(Name).y;  // a row without an editor over it
  const TColor Black = ColorToRGB(clBlack);
  // The x positions near Around whose pixels on the row are black (the border's line).
  const auto BlackNear = [&](int Around) {
    std::vector<int> Found;
    Inspector->Invalidate();
    Pump();
    for (int X = std::max(0, Around - 4); X <= std::min(Width - 1, Around + 4); ++X)
      if (PixelAt(Inspector, X, Y) == Black) Found.push_back(X);
    return Found;
  };
  const std::vector<int> LeftToRight = BlackNear(Inspector->CaptionWidth());
  ASSERT_FALSE(LeftToRight.empty());

  Inspector->SetBiDiMode(bdRightToLeft);
  Pump();
  // A line is drawn at a point, and the mirror takes points, not pixels, to Width - X.
  std::vector<int> Mirrored;
  for (int X : LeftToRight) Mirrored.push_back(Width - X);
  std::sort(Mirrored.begin(), Mirrored.end());
  EXPECT_EQ(BlackNear(Width - Inspector->CaptionWidth()), Mirrored) << "the border shows mirrored";
  SavePng(*Inspector->PaintBitmap(), "inspector_righttoleft", 2);

  const int From = Width - Inspector->CaptionWidth();
  const POINT Down = Inspector->ClientToScreen(POINT{From, Y});
  InjectMouseButton(VK_LBUTTON, true, Down.x, Down.y);
  Pump();
  for (const int Wider : {130, 150}) {
    SCOPED_TRACE(Wider);
    const POINT To = Inspector->ClientToScreen(POINT{Width - Wider, Y});
    InjectMouseMove(To.x, To.y);
    Pump();
    EXPECT_EQ(Inspector->CaptionWidth(), Wider) << "live, the way the mouse went";
  }
  const POINT Up = Inspector->ClientToScreen(POINT{Width - 150, Y});
  InjectMouseButton(VK_LBUTTON, false, Up.x, Up.y);
  Pump();
  EXPECT_EQ(Inspector->CaptionWidth(), 150);
  std::vector<int> Moved;
  for (int X : LeftToRight) Moved.push_back(Width - (X + 50));
  std::sort(Moved.begin(), Moved.end());
  EXPECT_EQ(BlackNear(Width - 150), Moved) << "the border painted where the mouse let it go";
  // A click on a row's caption (now at the right) still selects that row.
  const RECT Caption = Inspector->CellRect(0, Inspector->RowOfItem(Name));
  const POINT On = Inspector->ClientToScreen(POINT{Width - (Caption.left + Caption.right) / 2, Y});
  InjectMouseClick(VK_LBUTTON, On.x, On.y);
  Pump();
  EXPECT_EQ(Inspector->GetActiveItem(), Name);
  // Its value is edited over the value cell as it shows, at the table's left.
  TInplaceEdit* Editor = Inspector->InplaceEditor();
  ASSERT_TRUE(Editor && Editor->Visible());
  RECT Placed{};
  GetWindowRect(Editor->Handle(), &Placed);
  const POINT Origin = Inspector->ClientToScreen(POINT{0, 0});
  EXPECT_LE(Placed.left - Origin.x, 2);
  EXPECT_LE(Placed.right - Origin.x, Width - 150);
}

// The reading order set on the table's form while a row is being edited reaches the table, and
// the row's editor (a spin edit of its own, or the table's in-place editor) goes over its value
// cell where it shows now, at once; back to left to right the same way.
TEST_F(InspectorInputTest, ReadingOrderSetLaterMovesTheRowsEditor) {
  const int Width = Inspector->ClientWidth();
  const auto ExpectInValueCell = [&](TWinControl* Editor, TkvInspectorItem* Item) {
    ASSERT_TRUE(Editor && Editor->Visible());
    RECT Cell = Inspector->CellRect(1, Inspector->RowOfItem(Item));
    if (Inspector->UseRightToLeftAlignment())
      Cell = RECT{Width - Cell.right, Cell.top, Width - Cell.left, Cell.bottom};
    const RECT Bounds = Editor->BoundsRect();
    EXPECT_GE(Bounds.left, Cell.left);
    EXPECT_LE(Bounds.right, Cell.right);
    EXPECT_GT(Bounds.right - Bounds.left, (Cell.right - Cell.left) / 2);
  };
  struct TCase {
    const char* Name;
    TkvInspectorItem* Item;
    std::function<TWinControl*()> Editor;
  };
  const TCase Cases[] = {
      {"a spin edit of its own", Rate, [&] { return Inspector->ActiveEditorControl(); }},
      {"the in-place editor", Name, [&] { return Inspector->InplaceEditor(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Enter(Case.Item);
    for (const TBiDiMode Mode : {bdRightToLeft, bdLeftToRight}) {
      SCOPED_TRACE(Mode == bdRightToLeft ? "right to left" : "back to left to right");
      Form->SetBiDiMode(Mode);
      ASSERT_EQ(Inspector->BiDiMode(), Mode);
      ExpectInValueCell(Case.Editor(), Case.Item);
    }
  }
}

// The program shows, hides or adds rows while the user may be typing in one (the motion options
// come and go with the camera). The value typed stays with its row, whichever way the rows move,
// and no other row is written or announced.
enum class TRowsMove { InsertedAbove, AboveHidden, ParentCollapsed, AboveHiddenWithListOpen };

struct TRowsMoveCase {
  const char* Name;
  TRowsMove Move;
};

void PrintTo(const TRowsMoveCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class InspectorRowsMoveUnderEditorTest : public InspectorInputTest,
                                         public ::testing::WithParamInterface<TRowsMoveCase> {};

TEST_P(InspectorRowsMoveUnderEditorTest, TheTypedValueStaysWithItsRow) {
  const TRowsMove Move = GetParam().Move;
  TkvInspectorItem* Typed = Rate;
  TkvInspectorItem* Group = nullptr;
  if (Move == TRowsMove::AboveHidden) {
    Rate->SetIndex(1);  // below Quality
    Inspector->RebuildRows();
  } else if (Move == TRowsMove::ParentCollapsed) {
    // A group with a spin row, and a row after it that moves up into the spin row's place.
    Group = Add("Group", "");
    auto* Delay = new TkvDBSpinEdit(Form);
    Delay->SetMinValue(1);
    Delay->SetMaxValue(60);
    Typed = Group->Items()->Add();
    Typed->SetCaption("Delay");
    Typed->SetTagString("Delay");
    Typed->SetEditText("15");
    Typed->SetCustomControl(Delay);
    Add("Last", "end");
    Group->SetExpanded(true);
    Inspector->RebuildRows();
  } else if (Move == TRowsMove::AboveHiddenWithListOpen) {
    Typed = Size;
  }
  Pump();
  Enter(Typed);
  if (Typed == Size) {
    ASSERT_TRUE(Inspector->ComboBox() && Inspector->ComboBox()->Focused());
    Keys({VK_F4});
    ASSERT_TRUE(Inspector->ComboBox()->IsDroppedDown());
  } else {
    auto* Editor = dynamic_cast<TkvDBSpinEdit*>(Inspector->ActiveEditorControl());
    ASSERT_NE(Editor, nullptr);
    ASSERT_TRUE(Editor->Focused());
    Editor->SelectAll();
    InjectText(U"7");
    Pump();
  }
  std::vector<std::string> Others = OtherValues(Typed);

  switch (Move) {
    case TRowsMove::InsertedAbove: {
      auto* Extra = static_cast<TkvInspectorItem*>(Inspector->Items()->Insert(0));
      Extra->SetCaption("Extra");
      Extra->SetTagString("Extra");
      Extra->SetEditText("x");
      Inspector->RebuildRows();
      break;
    }
    case TRowsMove::AboveHidden:
    case TRowsMove::AboveHiddenWithListOpen:
      Quality->SetVisible(false);
      break;
    case TRowsMove::ParentCollapsed:
      Group->SetExpanded(false);
      break;
  }
  Pump();
  if (Typed == Size) Keys({VK_UP, VK_RETURN});  // the list's other entry
  Keys({VK_DOWN});
  After->SetFocus();
  Pump();

  const std::string Expected = Typed == Size ? "160 x 120" : "7";
  EXPECT_EQ(Typed->EditText(), Expected);
  EXPECT_EQ(Changes, (std::vector<std::string>{Typed->TagString() + "=" + Expected}));
  if (Move == TRowsMove::InsertedAbove) Others.insert(Others.begin(), "Extra=x");
  EXPECT_EQ(OtherValues(Typed), Others);
}

INSTANTIATE_TEST_SUITE_P(Moves, InspectorRowsMoveUnderEditorTest,
                         ::testing::Values(TRowsMoveCase{"RowInsertedAbove", TRowsMove::InsertedAbove},
                                           TRowsMoveCase{"RowAboveHidden", TRowsMove::AboveHidden},
                                           TRowsMoveCase{"ParentCollapsed", TRowsMove::ParentCollapsed},
                                           TRowsMoveCase{"RowAboveHiddenWhileTheListIsOpen",
                                                         TRowsMove::AboveHiddenWithListOpen}),
                         [](const ::testing::TestParamInfo<TRowsMoveCase>& Info) { return Info.param.Name; });

// A row that goes away while its editor is open takes the editor and what was typed with it; a
// row whose list is open closes the list as it goes out of sight.
TEST_F(InspectorInputTest, ARowGoneUnderItsEditorTakesTheEditorAlong) {
  Enter(Rate);
  Spin->SelectAll();
  InjectText(U"7");
  Pump();
  Inspector->Items()->Delete(Rate->Index());
  Rate = nullptr;
  Inspector->RebuildRows();
  Pump();
  EXPECT_EQ(Inspector->ActiveEditorControl(), nullptr);
  EXPECT_FALSE(Spin->Visible());
  Keys({VK_DOWN});
  EXPECT_EQ(Inspector->GetActiveItem(), Folder);
  Enter(Size);
  Keys({VK_F4});
  ASSERT_TRUE(Inspector->ComboBox()->IsDroppedDown());
  Size->SetVisible(false);
  Pump();
  EXPECT_FALSE(Inspector->ComboBox()->IsDroppedDown());
  EXPECT_FALSE(Inspector->ComboBox()->Visible());
  Keys({VK_UP, VK_RETURN});
  After->SetFocus();
  Pump();
  EXPECT_EQ(Changes, std::vector<std::string>{});
  EXPECT_EQ(Quality->EditText(), "Low");
  EXPECT_EQ(Size->EditText(), "320 x 240");
  EXPECT_EQ(Sound->EditText(), "True");
}

// A choice whose announcement hides its own row (an option that comes and goes with the value
// picked) is announced once: hiding the row must not find the choice still pending.
TEST_F(InspectorInputTest, APickThatHidesItsOwnRowIsAnnouncedOnce) {
  Inspector->OnItemChanged =
      TkvInspectorItemChanged([this](TkvDataInspector*, TkvInspectorItem* Item, const std::string& Value) {
        Changes.push_back(Item->TagString() + "=" + Value);
        if (Item == Size && Value == "160 x 120") Size->SetVisible(false);
      });
  Enter(Size);
  Keys({VK_F4});
  ASSERT_TRUE(Inspector->ComboBox()->IsDroppedDown());
  Keys({VK_UP, VK_RETURN});
  Keys({VK_DOWN});
  After->SetFocus();
  Pump();
  EXPECT_EQ(Changes, std::vector<std::string>{"Size=160 x 120"});
  EXPECT_EQ(Sound->EditText(), "True");
  EXPECT_EQ(Name->EditText(), "cam");
}

// A plain text row is typed into with the table's own one-line editor. What was typed stays with
// its row when rows move under it, whichever way they move: no other row is written or
// announced, and the row is announced once.
enum class TPlainRowsMove { ShownAbove, HiddenAbove, AddedAbove, GroupCollapsed, Removed };

struct TPlainRowsMoveCase {
  const char* Name;
  TPlainRowsMove Move;
};

void PrintTo(const TPlainRowsMoveCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class InspectorRowsMoveUnderTypingTest : public InspectorInputTest,
                                         public ::testing::WithParamInterface<TPlainRowsMoveCase> {};

TEST_P(InspectorRowsMoveUnderTypingTest, TheTypedTextStaysWithItsRow) {
  const TPlainRowsMove Move = GetParam().Move;
  TkvInspectorItem* Typed = Name;
  TkvInspectorItem* Group = nullptr;
  if (Move == TPlainRowsMove::GroupCollapsed) {
    Group = Add("Group", "");
    Typed = Group->Items()->Add();
    Typed->SetCaption("Device");
    Typed->SetTagString("Device");
    Typed->SetEditText("cam");
    Group->SetExpanded(true);
  }
  // A plain row below the typed one: it is the row that moves to the typed row's place.
  Add("Last", "end");
  if (Move == TPlainRowsMove::ShownAbove) Quality->SetVisible(false);
  Inspector->RebuildRows();
  Pump();
  Enter(Typed);
  TInplaceEdit* Edit = Inspector->InplaceEditor();
  ASSERT_TRUE(Edit && Edit->Focused());
  Edit->SelectAll();
  InjectText(U"usb");
  Pump();
  std::vector<std::string> Others = OtherValues(Typed);

  switch (Move) {
    case TPlainRowsMove::ShownAbove:
      Quality->SetVisible(true);
      break;
    case TPlainRowsMove::HiddenAbove:
      Quality->SetVisible(false);
      break;
    case TPlainRowsMove::AddedAbove: {
      auto* Extra = static_cast<TkvInspectorItem*>(Inspector->Items()->Insert(0));
      Extra->SetCaption("Extra");
      Extra->SetTagString("Extra");
      Extra->SetEditText("x");
      Inspector->RebuildRows();
      Others.insert(Others.begin(), "Extra=x");
      break;
    }
    case TPlainRowsMove::GroupCollapsed:
      Group->SetExpanded(false);
      break;
    case TPlainRowsMove::Removed:
      Inspector->Items()->Delete(Typed->Index());
      Typed = Name = nullptr;
      Inspector->RebuildRows();
      break;
  }
  Pump();
  std::vector<std::string> Expected;
  if (Move == TPlainRowsMove::GroupCollapsed) {
    // Out of sight, the row takes what was typed at once.
    Expected = {"Device=usb"};
    EXPECT_EQ(Changes, Expected);
  } else if (Typed) {
    // Still shown: the row stays the current one and the typing goes on in it.
    EXPECT_EQ(Inspector->GetActiveItem(), Typed);
    EXPECT_TRUE(Edit->Focused());
    InjectText(U"2");
    Pump();
    Expected = {"Name=usb2"};
  }
  Keys({VK_DOWN});
  After->SetFocus();
  Pump();

  EXPECT_EQ(Changes, Expected);
  if (Typed) {
    EXPECT_EQ(Typed->TagString() + "=" + Typed->EditText(), Expected.front());
  }
  EXPECT_EQ(OtherValues(Typed), Others);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, InspectorRowsMoveUnderTypingTest,
    ::testing::Values(TPlainRowsMoveCase{"RowShownAbove", TPlainRowsMove::ShownAbove},
                      TPlainRowsMoveCase{"RowHiddenAbove", TPlainRowsMove::HiddenAbove},
                      TPlainRowsMoveCase{"RowAddedAbove", TPlainRowsMove::AddedAbove},
                      TPlainRowsMoveCase{"GroupCollapsed", TPlainRowsMove::GroupCollapsed},
                      TPlainRowsMoveCase{"RowRemoved", TPlainRowsMove::Removed}),
    [](const ::testing::TestParamInfo<TPlainRowsMoveCase>& Info) { return Info.param.Name; });

class InspectorRowShiftTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 360, 360);
    Inspector = new TkvDataInspector(Form);
    Inspector->SetBorderStyle(bsNone);
    Inspector->SetBounds(0, 30, 300, 260);
    Inspector->SetDefaultRowHeight(20);
    Inspector->SetCaptionWidth(100);
    Inspector->SetParent(Form);
    Format = AddOption(Inspector, "Format", "JPEG");
    Format->PickList()->Items()->Add("JPEG");
    Format->PickList()->Items()->Add("BMP");
    Quality = AddOption(Inspector, "Quality", "90");
    // Rows that the open list covers, so that the click that closes it falls on the table.
    AddOption(Inspector, "Text", "Hello");
    AddOption(Inspector, "Folder", "/tmp");
    for (TkvInspectorItem** Flag : {&Transparent, &Translucent}) {
      *Flag = AddOption(Inspector, Flag == &Transparent ? "Transparent" : "Translucent", "False");
      (*Flag)->PickList()->Items()->Add("True");
      (*Flag)->PickList()->Items()->Add("False");
      (*Flag)->PickList()->SetDisplayAsCheckbox(true);
    }
    Inspector->RebuildRows();
    Form->Show();
    Pump();
    Inspector->OnItemChanged =
        TkvInspectorItemChanged([this](TkvDataInspector*, TkvInspectorItem* Item, const std::string& Value) {
          if (Item == Format) Quality->SetVisible(Value == "JPEG");
        });
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  void ClickCheckBoxOf(TkvInspectorItem* Item) {
    RECT Box{};
    Inspector->GetCheckboxRect(Inspector->CellRect(1, Inspector->RowOfItem(Item)), Box);
    const POINT At = Inspector->ClientToScreen(POINT{(Box.left + Box.right) / 2, (Box.top + Box.bottom) / 2});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
  }

  void ChooseBmpThenClickTransparent(const std::function<void()>& Choose) {
    Inspector->SetFocus();
    Pump();
    Inspector->SetActiveItem(Format);
    Pump();
    Choose();
    Pump();
    ClickCheckBoxOf(Transparent);
    EXPECT_EQ(Format->EditText(), "BMP");
    EXPECT_FALSE(Quality->Visible());
    EXPECT_EQ(Inspector->GetActiveItem(), Transparent);
    EXPECT_EQ(Transparent->EditText(), "True");
    EXPECT_EQ(Translucent->EditText(), "False") << "the row that moved under the pointer was toggled";
  }

  TForm* Form = nullptr;
  TkvDataInspector* Inspector = nullptr;
  TkvInspectorItem *Format = nullptr, *Quality = nullptr, *Transparent = nullptr, *Translucent = nullptr;
};

// A change that hides a row above the clicked one (the program shows its JPEG quality row for
// JPEG only) is committed by the click itself: the click still lands on the row that was under
// the pointer, and toggles its check box, not the one of the row that moved up there.
TEST_F(InspectorRowShiftTest, AClickThatCommitsATypedChoiceLandsOnTheClickedRow) {
  ChooseBmpThenClickTransparent([] { InjectText(U"b"); });
}

TEST_F(InspectorRowShiftTest, AClickThatClosesTheListLandsOnTheClickedRow) {
  ChooseBmpThenClickTransparent([] {
    InjectKey(VK_MENU, true);
    InjectKeyStroke(VK_DOWN);
    InjectKey(VK_MENU, false);
    InjectKeyStroke(VK_DOWN);
  });
}

// A key that commits such a change moves by the rows as they are after it: Down from the format
// goes to the row now below it, neither lost nor past a row the change showed.
TEST_F(InspectorRowShiftTest, DownAfterAChangeThatHidesOrShowsARowGoesToTheRowNowBelow) {
  TkvInspectorItem* const Text = Inspector->FindItemByTagString("Text");
  ASSERT_NE(Text, nullptr);
  const struct {
    const char* Name;
    const char* Format;
    char32_t Typed;
    TkvInspectorItem* Below;
  } Cases[] = {{"the quality row hidden", "JPEG", U'b', Text},
               {"the quality row shown", "BMP", U'j', Quality}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Format->SetEditText(Case.Format);
    Quality->SetVisible(std::string(Case.Format) == "JPEG");
    Inspector->SetFocus();
    Pump();
    Inspector->SetActiveItem(Format);
    Pump();
    InjectText(std::u32string(1, Case.Typed));
    Pump();
    InjectKeyStroke(VK_DOWN);
    Pump();
    EXPECT_EQ(Inspector->GetActiveItem(), Case.Below);
  }
}

// Entering a row's editor again (a click on the row's caption, or the row wheeled out of sight
// and back) keeps a change typed into it pending: leaving the row still announces it.
TEST_F(InspectorInputTest, ATypedChangeSurvivesTheEditorBeingEnteredAgain) {
  const struct {
    const char* Name;
    bool Wheel;
  } Cases[] = {{"a click on its caption", false}, {"wheeled out of sight and back", true}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Changes.clear();
    Rate->SetEditText("15");
    // Three rows in sight, so that a few notches take the first one out of sight.
    Inspector->SetHeight(Case.Wheel ? 60 : 260);
    Pump();
    Enter(Rate);
    ASSERT_TRUE(Spin->Focused());
    Spin->SelectAll();
    InjectText(U"30");
    Pump();
    const RECT Caption = Inspector->CellRect(0, Inspector->RowOfItem(Rate));
    const POINT At{Caption.left + 60, (Caption.top + Caption.bottom) / 2};
    if (Case.Wheel) {
      const POINT Screen = Inspector->ClientToScreen(At);
      InjectMouseWheel(-3 * WHEEL_DELTA, Screen.x, Screen.y);
      Pump();
      ASSERT_GT(Inspector->TopRow(), Inspector->RowOfItem(Rate));
      InjectMouseWheel(3 * WHEEL_DELTA, Screen.x, Screen.y);
      Pump();
      ASSERT_EQ(Inspector->TopRow(), Inspector->RowOfItem(Rate));
    } else {
      Click(At.x, At.y);
    }
    ASSERT_TRUE(Spin->Focused());
    EXPECT_EQ(Spin->Text(), "30");
    Keys({VK_DOWN});
    EXPECT_EQ(Inspector->GetActiveItem(), Quality);
    EXPECT_EQ(Rate->EditText(), "30");
    EXPECT_EQ(Changes, std::vector<std::string>{"Rate=30"});
  }
}

// A repaint while another of the program's windows is active leaves what was typed in the row's
// editor alone, and leaving the row afterwards announces it.
TEST_F(InspectorInputTest, ARepaintUnderAnotherWindowKeepsTheTypedText) {
  Enter(Rate);
  Spin->SelectAll();
  InjectText(U"30");
  Pump();
  auto* Other = new TForm(nullptr, 0);
  auto* Box = new TTestBox(Other);
  Box->SetTabStop(true);
  Box->SetParent(Other);
  Other->Show();
  Pump();
  Box->SetFocus();
  Pump();
  ASSERT_NE(Screen->ActiveControl(), Spin) << "the situation of the fault";
  Inspector->Invalidate();
  Pump();
  EXPECT_EQ(Spin->Text(), "30");
  Other->Free();
  Pump();
  ASSERT_TRUE(Spin->Focused());
  Keys({VK_DOWN});
  EXPECT_EQ(Rate->EditText(), "30");
  EXPECT_EQ(Changes, std::vector<std::string>{"Rate=30"});
}

// A map-list row whose stored value has no entry shows an empty combo; leaving the row leaves
// the value alone, also when the program put such a value in while the row was open.
TEST_F(InspectorInputTest, PassingAMapListRowKeepsAValueWithoutAnEntry) {
  Size->PickList()->Items()->Clear();
  Size->PickList()->Items()->Add("Small\t160 x 120");
  Size->PickList()->Items()->Add("Medium\t320 x 240");
  Size->PickList()->SetMapList(true);
  const struct {
    const char* Name;
    bool SetWhileOpen;
    bool LeaveTheTable;
  } Cases[] = {{"passed with Down", false, false},
               {"left for another control", false, true},
               {"set while the row is open", true, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Changes.clear();
    Size->SetEditText(Case.SetWhileOpen ? "320 x 240" : "640 x 480");
    Enter(Size);
    ASSERT_EQ(Inspector->ActiveEditorControl(), Inspector->ComboBox());
    if (Case.SetWhileOpen) {
      Size->SetEditText("640 x 480");
      Inspector->Invalidate();
      Pump();
    }
    if (Case.LeaveTheTable) {
      After->SetFocus();
      Pump();
    } else {
      Keys({VK_DOWN});
      EXPECT_EQ(Inspector->GetActiveItem(), Sound);
    }
    EXPECT_EQ(Size->EditText(), "640 x 480");
    EXPECT_EQ(Changes, std::vector<std::string>{});
  }
}
// The program may answer a choice with a value the list does not name (the size the camera
// settled on): leaving the row keeps that value, and the choice is announced once.
TEST_F(InspectorInputTest, AChoiceAnsweredWithAValueWithoutAnEntryKeepsIt) {
  Size->PickList()->Items()->Clear();
  Size->PickList()->Items()->Add("Small\t160 x 120");
  Size->PickList()->Items()->Add("Medium\t320 x 240");
  Size->PickList()->SetMapList(true);
  Inspector->OnItemChanged =
      TkvInspectorItemChanged([this](TkvDataInspector*, TkvInspectorItem* Item, const std::string& Value) {
        Changes.push_back(Item->TagString() + "=" + Value);
        if (Item == Size && Value == "160 x 120") Size->SetEditText("640 x 480");
      });
  Enter(Size);
  Keys({VK_F4});
  ASSERT_TRUE(Inspector->ComboBox()->IsDroppedDown());
  Keys({VK_UP, VK_RETURN});
  Keys({VK_DOWN});
  EXPECT_EQ(Size->EditText(), "640 x 480");
  EXPECT_EQ(Changes, std::vector<std::string>{"Size=160 x 120"});
}
}  // namespace
}  // namespace FormsTest
