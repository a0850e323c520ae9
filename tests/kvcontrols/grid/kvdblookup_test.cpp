// The lookup combo and the lookup list over tables of the database engine (SQLite): the search of
// typed text by index, by a record search and by the application's event; picking by keys and
// clicks; Escape, close-up and not-in-list; the placing of the drop-down; lookup fields; a list
// of its own; the inspector's lookup rows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvdblookupcombo.h"
#include "kvcontrols/grid/kvquery.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/db/table.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/scrollbar.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/grid/databasetest.h"
#include "tests/kvcontrols/grid/lookuptest.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/user/twomonitors.h"

namespace FormsTest {
namespace {

// Colors as the database holds them (ID, Name); the name order differs from the ID order.
const std::vector<TColorRow> ColorRows = FirstLookupColors(5);

enum class TLookupKind { IndexedTable, PlainTable, UnindexedLibraryTable, MemoryDataSet };

class LookupTest : public TDatabaseFormTest {
 protected:
  LookupTest() : TDatabaseFormTest(400) {}
  void SetUp() override {
    TDatabaseFormTest::SetUp();
    Colors = new TkvTable(Form);
    DefineColors(Colors, "Colors");
    Orders = new TTable(Form);
    DefineTable(Orders, "Orders", {{"ID", ftInteger}, {"ColorID", ftInteger}});
    CreateAndFill(Orders, {{1, 3}, {2, 1}});
    OrdersSource = new TDataSource(Form);
    OrdersSource->SetDataSet(Orders);
    Other = new TkvDBLookupCombo(Form);  // a focus target far from the combo
    Other->SetParent(Form);
    Other->SetBounds(400, 300, 100, 22);
    Form->Show();
    Pump();
  }

  // A table of the five colours with a primary key on ID and an index on Name, case-insensitive
  // unless asked otherwise.
  enum class TNameIndex { CaseInsensitive, CaseSensitive, None };
  void DefineColors(TTable* Table, const std::string& Name,
                    TNameIndex NameIndex = TNameIndex::CaseInsensitive) {
    DefineTable(Table, Name, {{"ID", ftInteger}, {"Name", ftString, 20}});
    Table->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary, ixUnique});
    if (NameIndex != TNameIndex::None)
      Table->IndexDefs()->Add(
          "ByName", "Name",
          NameIndex == TNameIndex::CaseInsensitive ? TIndexOptions{ixCaseInsensitive} : TIndexOptions{});
    std::vector<std::vector<TFieldValue>> Rows;
    for (const auto& [Id, Color] : ColorRows) Rows.push_back({Id, Color});
    CreateAndFill(Table, Rows);
  }

  TDataSet* LookupOf(TLookupKind Kind) {
    switch (Kind) {
      case TLookupKind::IndexedTable:
        return Colors;
      case TLookupKind::PlainTable: {
        auto* Plain = new TTable(Form);
        DefineColors(Plain, "PlainColors");
        return Plain;
      }
      case TLookupKind::UnindexedLibraryTable: {
        // The library's table without any index: searched record by record by the locate engine.
        auto* Unindexed = new TkvTable(Form);
        DefineTable(Unindexed, "UnindexedColors", {{"ID", ftInteger}, {"Name", ftString, 20}});
        std::vector<std::vector<TFieldValue>> Rows;
        for (const auto& [Id, Color] : ColorRows) Rows.push_back({Id, Color});
        CreateAndFill(Unindexed, Rows);
        return Unindexed;
      }
      case TLookupKind::MemoryDataSet:
        return MakeColorSet(Form, ColorRows);
    }
    return nullptr;
  }

  // A combo over Lookup showing Name and storing ID; bound to Orders.ColorID unless Bound is off.
  TkvDBLookupCombo* MakeCombo(TDataSet* Lookup, bool Bound = true, int Left = 20, int Top = 20) {
    auto* Made = new TkvDBLookupCombo(Form);
    Made->SetParent(Form);
    Made->SetBounds(Left, Top, 160, 22);
    Made->SetLookupTable(Lookup);
    Made->Selected()->Add("Name\t20\tName");
    Made->SetLookupField("ID");
    if (Bound) {
      Made->SetDataSource(OrdersSource);
      Made->SetDataField("ColorID");
    }
    Pump();
    return Made;
  }
  // A grid over Orders whose ColorID cells Combo edits (showing Name, storing ID), focused on the
  // first record's ColorID cell.
  TkvDBGrid* MakeGridOverCombo(TkvDBLookupCombo* Combo) {
    Combo->SetName("ColorCombo");
    Combo->SetParent(Form);
    Combo->SetBounds(20, 300, 120, 22);
    Combo->SetLookupTable(Colors);
    Combo->Selected()->Add("Name\t20\tName");
    Combo->SetLookupField("ID");
    auto* Grid = new TkvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(20, 20, 400, 150);
    Grid->ControlType()->Add("ColorID;CustomEdit;ColorCombo;T");
    Grid->SetDataSource(OrdersSource);
    Pump();
    Focus(Grid);
    Grid->MoveToColumn(1);
    Pump();
    return Grid;
  }
  void Focus(TWinControl* Control) {
    Control->SetFocus();
    Pump();
  }
  void Type(const std::u32string& Text) {
    InjectText(Text);
    Pump();
  }
  int StoredColor() { return Orders->FieldByName("ColorID")->AsInteger(); }
  // The screen point in the middle of the drop-down's data row that shows Name.
  POINT RowOf(TkvDBLookupCombo* Combo, const std::string& Name) {
    const int Row = DropDownRowShowing(Combo, Name);
    EXPECT_GE(Row, 0) << Name << " is not among the drop-down's rows";
    return DropDownRowPoint(Combo, Row);
  }
  // With the button held since the drop-down opened, the pointer moves onto the row that shows
  // Name and the button is released there.
  void DragToRowAndRelease(TkvDBLookupCombo* Combo, const std::string& Name) {
    const POINT Row = RowOf(Combo, Name);
    InjectMouseMove(Row.x, Row.y - 1);
    Pump();
    InjectMouseMove(Row.x, Row.y);
    Pump();
    InjectMouseButton(1, false, Row.x, Row.y);
    Pump();
  }
  POINT ButtonPoint(TkvDBLookupCombo* Combo) {
    TControl* Button = Combo->Button();
    return Button->ClientToScreen(POINT{Button->Width() / 2, Button->Height() / 2});
  }
  void ClickButton(TkvDBLookupCombo* Combo) {
    InjectMouseClick(1, ButtonPoint(Combo).x, ButtonPoint(Combo).y);
    Pump();
  }
  // A sale (ID 1) of the colour ColorId, with the lookup field ColorName showing the colour's
  // name; in Sales, with its source SalesSource.
  void MakeSales(int ColorId) {
    Sales = new TMemoryDataSet(Form);
    for (const char* Name : {"ID", "ColorID"}) {
      auto* Field = new TIntegerField(Form);
      Field->SetFieldName(Name);
      Field->SetDataSet(Sales);
    }
    auto* ColorName = new TStringField(Form);
    ColorName->SetFieldName("ColorName");
    ColorName->SetFieldKind(fkLookup);
    ColorName->SetKeyFields("ColorID");
    ColorName->SetLookupDataSet(Colors);
    ColorName->SetLookupKeyFields("ID");
    ColorName->SetLookupResultField("Name");
    ColorName->SetDataSet(Sales);
    Sales->Open();
    Sales->AppendRecord({1, ColorId});
    SalesSource = new TDataSource(Form);
    SalesSource->SetDataSet(Sales);
  }
  // A list of its own on the form, showing the colour names and picking into the order's colour.
  TkvDBLookupList* MakeList() {
    auto* List = new TkvDBLookupList(Form);
    List->SetParent(Form);
    List->SetBounds(220, 20, 200, 150);
    List->SetLookupTable(Colors);
    List->Selected()->Add("Name\t20\tName");
    List->SetLookupField("ID");
    List->SetDataSource(OrdersSource);
    List->SetDataField("ColorID");
    List->SetTabStop(true);
    Pump();
    return List;
  }

  TkvTable* Colors = nullptr;
  TTable* Orders = nullptr;
  TDataSource* OrdersSource = nullptr;
  TkvDBLookupCombo* Other = nullptr;
  TMemoryDataSet* Sales = nullptr;
  TDataSource* SalesSource = nullptr;
};

TEST_F(LookupTest, BoundComboShowsTheDisplayTextOfTheStoredKey) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  EXPECT_EQ(Combo->Text(), "Blue");
  EXPECT_EQ(Combo->Grid()->KeyValue, "3");
  Orders->Next();
  Pump();
  EXPECT_EQ(Combo->Text(), "Red");
  // A key the lookup table lacks shows nothing.
  Orders->Edit();
  Orders->FieldByName("ColorID")->SetAsInteger(99);
  Pump();
  EXPECT_EQ(Combo->Text(), "");
  Orders->Cancel();
}

// Typing into the open drop-down searches the lookup table by each of its means; the result is
// the same whether the table is searched through its index, by Locate or by the locate engine.
// The open list holds several records of the table, which left the engine's cursor past the
// first ones: the locate engine's scan of a library table without index began there and found
// nothing.
TEST_F(LookupTest, TypedTextIsSearchedInEveryKindOfLookupTable) {
  struct TCase {
    const char* Name;
    std::u32string Typed;
    const char* Key;  // the key of the record reached; nullptr when none matches
  };
  const TCase Cases[] = {
      {"prefix, other case", U"gr", "2"},
      {"whole name", U"grey", "4"},
      {"longer than any name", U"greyish", nullptr},
      {"no name begins so", U"zz", nullptr},
  };
  for (TLookupKind Kind : {TLookupKind::IndexedTable, TLookupKind::PlainTable,
                           TLookupKind::UnindexedLibraryTable, TLookupKind::MemoryDataSet}) {
    SCOPED_TRACE("lookup kind " + std::to_string(int(Kind)));
    TkvDBLookupCombo* Combo = MakeCombo(LookupOf(Kind));
    EXPECT_EQ(Combo->UsesRecordSearch(), Kind != TLookupKind::IndexedTable);
    for (const auto& Case : Cases) {
      SCOPED_TRACE(Case.Name);
      Focus(Combo);
      Keys({VK_F4});
      ASSERT_TRUE(Combo->IsDroppedDown());
      Type(Case.Typed);
      Advance(250);
      EXPECT_EQ(Combo->ValueInList, Case.Key != nullptr);
      if (Case.Key) {
        EXPECT_EQ(Combo->Grid()->KeyValue, Case.Key);
      }
      Keys({VK_ESCAPE});
      EXPECT_FALSE(Combo->IsDroppedDown());
      EXPECT_EQ(StoredColor(), 3);
    }
    Combo->Free();
    Pump();
  }
}

// The index folds case beyond ASCII; the check of the record it reached folded only ASCII and
// refused "Öl" for a typed "öl".
TEST_F(LookupTest, ATypedPrefixBeyondASCIIFindsItsRecordInAnIndexedTable) {
  auto* Accented = new TkvTable(Form);
  DefineTable(Accented, "Accented", {{"ID", ftInteger}, {"Name", ftString, 20}});
  Accented->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary, ixUnique});
  Accented->IndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
  CreateAndFill(Accented, {{1, "\xC3\x84pfel"},
                           {2, "\xC3\x96l"},
                           {3,
                            "\xC3\x9C"
                            "ber"},
                           {4, "Apfel"}});
  TkvDBLookupCombo* Combo = MakeCombo(Accented);
  ASSERT_FALSE(Combo->UsesRecordSearch());
  const struct {
    std::u32string Typed;
    const char* Key;
  } Cases[] = {{U"\u00F6l", "2"},
               {U"\u00E4", "1"},
               {U"\u00FC"
                U"b",
                "3"}};
  for (const auto& Case : Cases) {
    Focus(Combo);
    Keys({VK_F4});
    ASSERT_TRUE(Combo->IsDroppedDown());
    Type(Case.Typed);
    Advance(250);
    EXPECT_TRUE(Combo->ValueInList) << Case.Key;
    EXPECT_EQ(Combo->Grid()->KeyValue, Case.Key);
    Keys({VK_ESCAPE});
  }
}

// With AllowClearKey, Delete or Backspace over the whole text clears the field. In the drop-down
// style the edit had deleted the text before the clear looked at it, and the clear was skipped:
// the key stayed and the old name came back on leaving.
TEST_F(LookupTest, AllowClearKeyClearsTheFieldInEitherStyle) {
  for (const auto Style : {kvdotdot::csDropDown, kvdotdot::csDropDownList}) {
    for (const int Key : {VK_DELETE, VK_BACK}) {
      SCOPED_TRACE(std::to_string(int(Style)) + " " + std::to_string(Key));
      Orders->First();
      Orders->Edit();
      Orders->FieldByName("ColorID")->SetAsInteger(3);
      Orders->Post();
      TkvDBLookupCombo* Combo = MakeCombo(Colors);
      Combo->SetAllowClearKey(true);
      Combo->SetStyle(Style);
      Focus(Combo);
      Combo->SelectAll();
      Keys({Key});
      Focus(Other);
      if (Orders->State() != dsBrowse) Orders->Post();
      EXPECT_TRUE(Orders->FieldByName("ColorID")->IsNull());
      EXPECT_EQ(Combo->Text(), "");
      Combo->Free();
      Pump();
    }
  }
}

// A name typed with the list closed was never searched: leaving showed it while the record kept
// the old key. It is searched on leaving: found, its key is stored; else the old name comes back.
TEST_F(LookupTest, ANameTypedWithTheListClosedIsSearchedOnLeaving) {
  const struct {
    std::u32string Typed;
    int Stored;
    const char* Shown;
  } Cases[] = {{U"green", 2, "Green"}, {U"zz", 3, "Blue"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Shown);
    Orders->First();
    Orders->Edit();
    Orders->FieldByName("ColorID")->SetAsInteger(3);
    Orders->Post();
    TkvDBLookupCombo* Combo = MakeCombo(Colors);
    Focus(Combo);
    Combo->SelectAll();
    Type(Case.Typed);
    Advance(300);
    ASSERT_FALSE(Combo->IsDroppedDown());
    Focus(Other);
    if (Orders->State() != dsBrowse) Orders->Post();
    EXPECT_EQ(StoredColor(), Case.Stored);
    EXPECT_EQ(Combo->Text(), Case.Shown);
    Combo->Free();
    Pump();
  }
}

TEST_F(LookupTest, EnterStoresTheKeyOfTheTypedRecordAndShowsItsName) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  Focus(Combo);
  Keys({VK_F4});
  Type(U"gre");
  Advance(250);
  Keys({VK_RETURN});
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "Green");
  EXPECT_EQ(Orders->State(), dsEdit);
  EXPECT_EQ(StoredColor(), 2);
  Orders->Post();
  EXPECT_EQ(StoredColor(), 2);
}

// With OrderByDisplay off the drop-down keeps the table in key order, and a typed name is
// searched in the name field: the index of the key field was asked for the name and found
// nothing, so the name could not be typed at all.
TEST_F(LookupTest, ATypedNameIsFoundInATableKeptInKeyOrder) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  Combo->SetOrderByDisplay(false);
  Focus(Combo);
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  ASSERT_EQ(Colors->IndexFields(0)->FieldName(), "ID");
  Type(U"gre");
  Advance(250);
  EXPECT_TRUE(Combo->ValueInList);
  EXPECT_EQ(Combo->Grid()->KeyValue, "2");
  Keys({VK_RETURN});
  EXPECT_EQ(Combo->Text(), "Green");
  EXPECT_EQ(StoredColor(), 2);
}

// Letters typed into the open list are searched a moment later. Whatever closes the list within
// that moment takes the record the whole typed text finds, as it would a moment later: a click on
// the combo's button, on another control or on the form, and the focus leaving without a click.
TEST_F(LookupTest, ClosingWithinTheSearchDelayTakesWhatTheLastLettersFind) {
  enum class TClose { Button, OtherControl, Form, FocusLeaves };
  for (const TClose How : {TClose::Button, TClose::OtherControl, TClose::Form, TClose::FocusLeaves}) {
    for (const int Wait : {300, 50}) {
      SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(How) << " after " << Wait << " ms");
      Orders->First();
      TkvDBLookupCombo* Combo = MakeCombo(Colors);
      Focus(Combo);
      Keys({VK_F4});
      ASSERT_TRUE(Combo->IsDroppedDown());
      Type(U"gre");
      Advance(250);
      ASSERT_EQ(Combo->Grid()->KeyValue, "2");  // Green
      Type(U"y");                               // Grey
      Advance(Wait);
      if (How == TClose::FocusLeaves) {
        Focus(Other);
      } else {
        POINT Point = ButtonPoint(Combo);
        if (How == TClose::OtherControl) Point = Other->ClientToScreen(POINT{20, 10});
        if (How == TClose::Form) Point = Form->ClientToScreen(POINT{600, 380});
        InjectMouseClick(1, Point.x, Point.y);
        Pump();
      }
      Advance(300);
      EXPECT_FALSE(Combo->IsDroppedDown());
      EXPECT_EQ(Combo->Grid()->KeyValue, "4");
      EXPECT_EQ(UpperCase(Combo->Text()), "GREY");
      if (Orders->State() != dsBrowse) Orders->Post();
      EXPECT_EQ(StoredColor(), 4);
      Orders->Edit();
      Orders->FieldByName("ColorID")->SetAsInteger(3);
      Orders->Post();
      Combo->Free();
      Pump();
    }
  }
}

// Escape in the open drop-down goes back to what the combo showed when it took the focus, even
// after several rows were picked with the keys; a close-up without acceptance never writes the
// field. An accepted choice becomes what Escape returns to.
TEST_F(LookupTest, EscapeAndRefusedCloseUpLeaveTheFieldAlone) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  Focus(Combo);
  Keys({VK_F4, VK_DOWN, VK_DOWN});
  EXPECT_NE(Combo->Text(), "Blue");
  Keys({VK_ESCAPE});
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "Blue");
  EXPECT_EQ(StoredColor(), 3);

  Keys({VK_F4});
  Type(U"red");
  Advance(250);
  bool Reported = true;
  Combo->OnCloseUp =
      TNotifyCloseUpEvent([&](TObject*, TDataSet*, TDataSet*, bool Modified) { Reported = Modified; });
  Combo->CloseUp(false);
  EXPECT_FALSE(Reported);
  EXPECT_FALSE(Combo->Modified());
  EXPECT_EQ(StoredColor(), 3);

  Keys({VK_F4});
  Type(U"gre");
  Advance(250);
  Keys({VK_RETURN});
  EXPECT_TRUE(Reported);
  EXPECT_EQ(StoredColor(), 2);
  EXPECT_EQ(Combo->SavedDisplayText, "Green");
}

// Escape gives up letters typed into the open list, and with them their waiting search: run a
// moment later on the name Escape put back, it would take the first record of that name, and the
// value would turn into another record's key where two records share the name.
TEST_F(LookupTest, EscapeWithinTheSearchDelayKeepsTheValueOfARecordWhoseNameRepeats) {
  TDataSet* Lookup = MakeColorSet(Form, {{1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Red"}});
  Orders->Edit();
  Orders->FieldByName("ColorID")->SetAsInteger(4);
  Orders->Post();
  for (const bool Bound : {true, false}) {
    SCOPED_TRACE(Bound ? "bound" : "unbound");
    TkvDBLookupCombo* Combo = MakeCombo(Lookup, Bound);
    if (!Bound) Combo->SetLookupValue("4");
    Focus(Combo);
    ASSERT_EQ(Combo->Text(), "Red");
    ASSERT_EQ(Combo->Grid()->KeyValue, "4");
    Keys({VK_F4});
    ASSERT_TRUE(Combo->IsDroppedDown());
    Type(U"g");
    Advance(250);
    ASSERT_EQ(Combo->Grid()->KeyValue, "2");  // Green
    Type(U"r");
    Advance(50);
    Keys({VK_ESCAPE});
    EXPECT_FALSE(Combo->IsDroppedDown());
    Advance(300);
    EXPECT_EQ(Combo->Text(), "Red");
    EXPECT_EQ(Combo->Grid()->KeyValue, "4");
    Focus(Other);
    EXPECT_EQ(Combo->Grid()->KeyValue, "4");
    if (Orders->State() != dsBrowse) Orders->Post();  // the typed letters put the record into edit
    EXPECT_EQ(StoredColor(), 4);
    Combo->Free();
    Pump();
  }
}

// Opening the drop-down and closing it on the row already shown changes nothing, so the record
// must not go into edit: a later move would post it unchanged, with its events and its locks.
// Whatever is actually picked still reaches the field once.
TEST_F(LookupTest, TakingTheRowAlreadyShownLeavesTheRecordUnedited) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  int Changes = 0;
  Orders->FieldByName("ColorID")->OnChange = TFieldNotifyEvent([&](TField*) { ++Changes; });
  Focus(Combo);
  Keys({VK_F4, VK_RETURN});
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Orders->State(), dsBrowse) << "F4, Enter";
  // The button closing the open drop-down takes its row the same way.
  ClickButton(Combo);
  ASSERT_TRUE(Combo->IsDroppedDown());
  ClickButton(Combo);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Orders->State(), dsBrowse) << "button, button";
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(StoredColor(), 3);
  EXPECT_EQ(Combo->Text(), "Blue");

  Keys({VK_F4, VK_DOWN, VK_RETURN});
  EXPECT_EQ(Orders->State(), dsEdit);
  EXPECT_EQ(Changes, 1);
  EXPECT_NE(StoredColor(), 3);
  Orders->Cancel();

  // From an empty key: the drop-down offers a row, but Enter without a choice keeps the key empty.
  Orders->Edit();
  Orders->FieldByName("ColorID")->Clear();
  Orders->Post();
  Pump();
  ASSERT_EQ(Combo->Text(), "");
  Changes = 0;
  Keys({VK_F4, VK_ESCAPE, VK_F4, VK_RETURN});
  EXPECT_EQ(Orders->State(), dsBrowse) << "from an empty key";
  EXPECT_TRUE(Orders->FieldByName("ColorID")->IsNull());
  EXPECT_EQ(Changes, 0);
}

TEST_F(LookupTest, ButtonOpensAndAClickOnARowPicksIt) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  ClickButton(Combo);
  ASSERT_TRUE(Combo->IsDroppedDown());
  EXPECT_TRUE(Combo->Focused());
  // One column for the one Selected entry (the other fields of the table stay out of sight).
  EXPECT_EQ(Combo->Grid()->ColCount(), 1);
  // The drop-down is ordered by the shown name.
  const POINT Green = RowOf(Combo, "Green");
  InjectMouseClick(1, Green.x, Green.y);
  Pump();
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "Green");
  EXPECT_EQ(StoredColor(), 2);
  // A second press on the button of an open drop-down closes it.
  ClickButton(Combo);
  ASSERT_TRUE(Combo->IsDroppedDown());
  ClickButton(Combo);
  EXPECT_FALSE(Combo->IsDroppedDown());
}

// A handler may free the combo it serves (a form that drops its editor once a choice is made):
// the close-up that fired it, reached by a click in the list, must not touch the combo after.
TEST_F(LookupTest, AComboFreedByItsCloseUpHandlerIsLeftAlone) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  Combo->OnCloseUp = TNotifyCloseUpEvent([&](TObject*, TDataSet*, TDataSet*, bool) {
    Combo->Free();
    Combo = nullptr;
  });
  ClickButton(Combo);
  ASSERT_TRUE(Combo->IsDroppedDown());
  const POINT Green = RowOf(Combo, "Green");
  InjectMouseClick(1, Green.x, Green.y);
  Pump();
  EXPECT_EQ(Combo, nullptr);
  EXPECT_EQ(StoredColor(), 2);
}

// Likewise a drop-down handler that frees the combo: the button's press that opened the list
// goes on with nothing, and no list or mouse watch is left behind.
TEST_F(LookupTest, AComboFreedByItsDropDownHandlerOpensNothing) {
  for (const bool Before : {true, false}) {
    SCOPED_TRACE(Before ? "OnBeforeDropDown" : "OnDropDown");
    TkvDBLookupCombo* Combo = MakeCombo(Colors);
    const TNotifyEvent FreeIt([&](TObject*) {
      Combo->Free();
      Combo = nullptr;
    });
    (Before ? Combo->OnBeforeDropDown : Combo->OnDropDown) = FreeIt;
    ClickButton(Combo);
    EXPECT_EQ(Combo, nullptr);
    // A click elsewhere afterwards meets no hook of the freed combo.
    InjectMouseClick(1, 10, 300);
    Pump();
  }
}

// The search of typed letters runs later, from the combo's own timer: a search handler, or the
// change handler of the completed text, that frees the combo ends the search there.
TEST_F(LookupTest, AComboFreedByItsTimedSearchIsLeftAlone) {
  TDataSet* Lookup = LookupOf(TLookupKind::PlainTable);
  for (const bool FromSearch : {true, false}) {
    SCOPED_TRACE(FromSearch ? "OnPerformCustomSearch" : "OnChange");
    TkvDBLookupCombo* Combo = MakeCombo(Lookup);
    Combo->SetShowMatchText(true);
    Focus(Combo);
    Keys({VK_F4});
    Type(U"Gr");
    const auto FreeIt = [&] {
      Combo->Free();
      Combo = nullptr;
    };
    if (FromSearch)
      Combo->OnPerformCustomSearch = TkvPerformSearchEvent(
          [&](TObject*, TDataSet*, const std::string&, const std::string&, bool, bool& Found) {
            Found = false;
            FreeIt();
          });
    else
      Combo->OnChange = TNotifyEvent([&](TObject*) { FreeIt(); });
    Advance(250);
    EXPECT_EQ(Combo, nullptr);
    // Nothing of the freed combo is left to run.
    Advance(1000);
    InjectMouseClick(1, 10, 300);
    Pump();
  }
}

// A press on the button opens the drop-down; dragged into it, the release picks the row under it.
TEST_F(LookupTest, APressDraggedFromTheButtonIntoTheListPicksARow) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  const POINT Button = ButtonPoint(Combo);
  InjectMouseButton(1, true, Button.x, Button.y);
  Pump();
  ASSERT_TRUE(Combo->IsDroppedDown());
  DragToRowAndRelease(Combo, "Black");
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "Black");
  EXPECT_EQ(StoredColor(), 5);
}

// A press on the text of a closed list-style combo opens the list; dragged into it, the release
// picks the row under it. A press and release on the text alone leave the list open.
TEST_F(LookupTest, APressDraggedFromAListStyleTextIntoTheListPicksARow) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  Combo->SetStyle(kvdotdot::csDropDownList);
  const POINT Text = Combo->ClientToScreen(POINT{20, Combo->ClientHeight() / 2});
  InjectMouseButton(1, true, Text.x, Text.y);
  Pump();
  ASSERT_TRUE(Combo->IsDroppedDown());
  DragToRowAndRelease(Combo, "Black");
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "Black");
  EXPECT_EQ(StoredColor(), 5);

  InjectMouseButton(1, true, Text.x, Text.y);
  Pump();
  InjectMouseMove(Text.x + 5, Text.y);
  Pump();
  InjectMouseButton(1, false, Text.x + 5, Text.y);
  Pump();
  EXPECT_TRUE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "Black");
}

// A list-style combo: a click on its text opens and closes the list; typing into the closed
// combo changes nothing unless it drops down by itself.
TEST_F(LookupTest, ListStyleOpensOnAClickAndIgnoresTyping) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  Combo->SetStyle(kvdotdot::csDropDownList);
  const POINT Text = Combo->ClientToScreen(POINT{20, Combo->ClientHeight() / 2});
  InjectMouseClick(1, Text.x, Text.y);
  Pump();
  EXPECT_TRUE(Combo->IsDroppedDown());
  InjectMouseClick(1, Text.x, Text.y);
  Pump();
  EXPECT_FALSE(Combo->IsDroppedDown());
  Type(U"g");
  Keys({VK_BACK});
  EXPECT_EQ(Combo->Text(), "Blue");
  EXPECT_EQ(StoredColor(), 3);
  // With AutoDropDown a typed key opens the list on the first match.
  Combo->SetAutoDropDown(true);
  Type(U"g");
  EXPECT_TRUE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Grid()->KeyValue, "2");
  Keys({VK_RETURN});
  EXPECT_EQ(Combo->Text(), "Green");
  EXPECT_EQ(StoredColor(), 2);
}

// A click anywhere else closes the open drop-down, also after another lookup combo was freed
// (the shared mouse hook stays with the combo that is open).
TEST_F(LookupTest, AClickElsewhereClosesTheDropDown) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  TkvDBLookupCombo* Second = MakeCombo(Colors, false, 20, 100);
  Focus(Combo);
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  Second->Free();
  Pump();
  const POINT Elsewhere = Form->ClientToScreen(POINT{600, 380});
  InjectMouseClick(1, Elsewhere.x, Elsewhere.y);
  Pump();
  EXPECT_FALSE(Combo->IsDroppedDown());
}

// Where the drop-down goes and how big it is.
TEST_F(LookupTest, DropDownPlacement) {
  const int ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct TCase {
    const char* Name;
    int Top;    // the combo's top on the form (the form sits at the screen's top)
    int Width;  // the combo's width
    int Count;  // DropDownCount
    bool Opens;
    int Rows;    // DropDownRows when open
    bool Above;  // the drop-down lies above the combo
  };
  const TCase Cases[] = {
      {"eight rows asked, five records: the list shrinks to them", 20, 160, 8, true, 5, false},
      {"three rows", 20, 160, 3, true, 3, false},
      {"no rows asked: one", 20, 160, 0, true, 1, false},
      {"no room below: above", ScreenHeight - 60, 160, 3, true, 3, true},
      {"20 pixels wide: never opens", 20, 20, 3, false, 0, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Form->SetBounds(0, 0, 640, ScreenHeight);
    auto* Combo = MakeCombo(Colors, false, 20, Case.Top);
    Combo->SetWidth(Case.Width);
    Combo->SetDropDownCount(Case.Count);
    Focus(Combo);
    Combo->DropDown();
    Pump();
    ASSERT_EQ(Combo->IsDroppedDown(), Case.Opens);
    if (Case.Opens) {
      TkvPopupGrid* Grid = Combo->Grid();
      EXPECT_EQ(Combo->DropDownRows, Case.Rows);
      RECT GridRect{}, ComboRect{};
      GetWindowRect(Grid->Handle(), &GridRect);
      GetWindowRect(Combo->Handle(), &ComboRect);
      EXPECT_GE(GridRect.right - GridRect.left, Case.Width - 4);
      EXPECT_EQ(GridRect.left, Combo->ClientToScreen(POINT{0, 0}).x);
      // Below, the drop-down overlaps the combo's last pixel row (its border); above, it ends one
      // pixel into the client area.
      const POINT Origin = Combo->ClientToScreen(POINT{0, 0});
      if (Case.Above)
        EXPECT_EQ(GridRect.bottom, Origin.y + 1);
      else
        EXPECT_EQ(GridRect.top, Origin.y + Combo->Height() - 1);
      // Every row the count asks for fits.
      EXPECT_GE(Grid->ClientHeight(), Case.Rows * Grid->DefaultRowHeight());
      Combo->CloseUp(false);
    }
    Combo->Free();
    Pump();
  }
}

// On the shorter second monitor the list opens above a combo near its foot, though the desktop
// goes on below; near the primary monitor's right edge it is held to that monitor, not spread
// onto the second one.
TEST_F(LookupTest, TheDropDownStaysOnTheCombosMonitor) {
  TTwoMonitors Monitors;
  struct TCase {
    const char* Name;
    POINT Form;  // where the form's client area goes
    RECT Monitor;
    bool Above;
  };
  const TCase Cases[] = {
      {"low on the second monitor", {1400, 670}, TTwoMonitors::Second, true},
      {"at the primary monitor's right edge", {1100, 100}, TTwoMonitors::Primary, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Form->SetBounds(Case.Form.x, Case.Form.y, 170, 110);
    auto* Combo = MakeCombo(Colors, false, 5, 60);
    Combo->SetWidth(150);
    Combo->SetDropDownWidth(600);
    Combo->SetDropDownCount(3);
    Focus(Combo);
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Combo->IsDroppedDown());
    RECT GridRect{};
    GetWindowRect(Combo->Grid()->Handle(), &GridRect);
    const POINT Origin = Combo->ClientToScreen(POINT{0, 0});
    if (Case.Above)
      EXPECT_EQ(GridRect.bottom, Origin.y + 1);
    else
      EXPECT_EQ(GridRect.top, Origin.y + Combo->Height() - 1);
    EXPECT_GE(GridRect.left, Case.Monitor.left);
    EXPECT_LE(GridRect.right, Case.Monitor.right);
    EXPECT_LE(GridRect.bottom, Case.Monitor.bottom);
    Combo->CloseUp(false);
    Combo->Free();
    Pump();
  }
}

// Typing with ShowMatchText completes the text with the first matching name and selects what
// was added; Backspace then removes the completion without bringing it back.
TEST_F(LookupTest, ShowMatchTextCompletesTypedText) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors, false);
  Combo->SetShowMatchText(true);
  Focus(Combo);
  Type(U"gr");
  EXPECT_EQ(Combo->Text(), "Green");
  EXPECT_EQ(Combo->SelStart(), 2);
  EXPECT_EQ(Combo->SelLength(), 3);
  Type(U"ey");
  EXPECT_EQ(Combo->Text(), "Grey");
  EXPECT_EQ(Combo->Grid()->KeyValue, "4");
  Keys({VK_BACK});
  EXPECT_EQ(Combo->Text(), "Gre");
}

TEST_F(LookupTest, CustomSearchEventReplacesTheLibrarysSearch) {
  TkvDBLookupCombo* Combo = MakeCombo(LookupOf(TLookupKind::PlainTable));
  std::vector<std::string> Asked;
  Combo->OnPerformCustomSearch = TkvPerformSearchEvent(
      [&](TObject*, TDataSet* Table, const std::string& Field, const std::string& Value, bool, bool& Found) {
        Asked.push_back(Field + "=" + Value);
        // The application's own rule: a name's last letter finds it.
        for (Table->First(); !Table->Eof(); Table->Next())
          if (Table->FieldByName("Name")->AsString().back() == Value.back()) {
            Found = true;
            return;
          }
      });
  EXPECT_TRUE(Combo->UsesRecordSearch());
  Focus(Combo);
  Keys({VK_F4});
  Type(U"k");
  Advance(250);
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.back(), "Name=k");
  // The record found must still contain the typed text.
  EXPECT_TRUE(Combo->ValueInList);
  EXPECT_EQ(Combo->Grid()->KeyValue, "5");
}

// An unbound combo's value lives in its text: a new window keeps it.
TEST_F(LookupTest, UnboundValueSurvivesANewWindow) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors, false);
  Combo->SetLookupValue("4");
  EXPECT_EQ(Combo->Text(), "Grey");
  Combo->RecreateWnd();
  Combo->HandleNeeded();
  Pump();
  EXPECT_EQ(Combo->Text(), "Grey");
  EXPECT_EQ(Combo->Grid()->KeyValue, "4");
}

// A text that matches no record is offered to OnNotInList: refused, the combo goes back to its
// value; accepted, the text stays.
TEST_F(LookupTest, NotInListIsOfferedAndARefusalRestores) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors, false);
  Combo->SetLookupValue("3");
  EXPECT_EQ(Combo->Text(), "Blue");
  for (const bool Accept : {false, true}) {
    SCOPED_TRACE(Accept ? "accepted" : "refused");
    std::vector<std::string> Offered;
    Combo->OnNotInList = TNotInListEvent([&](TObject*, TDataSet*, const std::string& Text, bool& Keep) {
      Offered.push_back(Text);
      Keep = Accept;
    });
    Focus(Combo);
    Keys({VK_F4});
    Type(U"Purple");
    Advance(250);
    EXPECT_FALSE(Combo->ValueInList);
    Keys({VK_RETURN});
    EXPECT_FALSE(Combo->IsDroppedDown());
    ASSERT_EQ(Offered.size(), 1u);
    EXPECT_EQ(Offered[0], "Purple");
    EXPECT_EQ(Combo->Text(), Accept ? "Purple" : "Blue");
  }
}

// OnNotInList is offered the text with Accept already set: a handler that only refuses some
// texts keeps every other one, whether the list was open (Enter) or closed (leaving the combo).
// Accept began as false, and such a handler threw away every text it meant to keep.
TEST_F(LookupTest, NotInListAcceptsWhatTheHandlerDoesNotRefuse) {
  const struct {
    const char* Name;
    bool Open;
    std::u32string Typed;
    const char* Shown;
  } Cases[] = {
      {"open, kept", true, U"Purple", "Purple"},
      {"open, refused", true, U"Bad", "Blue"},
      {"closed, kept", false, U"Purple", "Purple"},
      {"closed, refused", false, U"Bad", "Blue"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TkvDBLookupCombo* Combo = MakeCombo(Colors, false);
    Combo->OnNotInList = TNotInListEvent([](TObject*, TDataSet*, const std::string& Text, bool& Accept) {
      if (Text == "Bad") Accept = false;
    });
    Combo->SetLookupValue("3");
    ASSERT_EQ(Combo->Text(), "Blue");
    Focus(Combo);
    if (Case.Open) Keys({VK_F4});
    Combo->SelectAll();
    Type(Case.Typed);
    Advance(250);
    if (Case.Open) Keys({VK_RETURN});
    Focus(Other);
    EXPECT_FALSE(Combo->IsDroppedDown());
    EXPECT_EQ(Combo->Text(), Case.Shown);
    Combo->Free();
    Pump();
  }
}

// The usual OnNotInList handler adds the new name to the lookup table and accepts it: the field
// then holds the new record's key, whether the name was taken from the open list or typed with
// the list closed. Typed with the list closed, the combo showed the new name but kept the former
// key, so the field went on holding the old colour.
TEST_F(LookupTest, ANameTheNotInListHandlerAddsBecomesTheValue) {
  int NewId = 20;
  for (const TLookupKind Kind : {TLookupKind::IndexedTable, TLookupKind::MemoryDataSet})
    for (const bool Open : {true, false}) {
      SCOPED_TRACE(std::string(Open ? "open" : "closed") + ", lookup kind " + std::to_string(int(Kind)));
      TkvDBLookupCombo* Combo = MakeCombo(LookupOf(Kind));
      const int Id = ++NewId;
      const std::string Name = "Purple" + std::to_string(Id);
      Combo->OnNotInList = TNotInListEvent([&](TObject*, TDataSet* Lookup, const std::string& Text, bool&) {
        Lookup->Append();
        Lookup->FieldByName("ID")->SetAsInteger(Id);
        Lookup->FieldByName("Name")->SetAsString(Text);
        Lookup->Post();
      });
      Focus(Combo);
      if (Open) Keys({VK_F4});
      Combo->SelectAll();
      Type(Utf8ToUtf32(Name));
      Advance(250);
      if (Open) Keys({VK_RETURN});
      Focus(Other);
      EXPECT_EQ(Combo->Text(), Name);
      EXPECT_EQ(StoredColor(), Id);
      Orders->Cancel();
      Combo->Free();
      Pump();
    }
}

// A combo on a lookup field writes the key into the field's key field.
TEST_F(LookupTest, LookupFieldIsWrittenThroughItsKeyField) {
  MakeSales(1);

  auto* Combo = new TkvDBLookupCombo(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(20, 60, 160, 22);
  Combo->SetLookupTable(Colors);
  Combo->Selected()->Add("Name\t20\tName");
  Combo->SetDataSource(SalesSource);
  Combo->SetDataField("ColorName");
  Pump();
  EXPECT_TRUE(Combo->IsLinkBound());
  EXPECT_EQ(Combo->LookupField(), "ID");
  EXPECT_EQ(Combo->Text(), "Red");
  Focus(Combo);
  Keys({VK_F4});
  const POINT Grey = RowOf(Combo, "Grey");
  InjectMouseClick(1, Grey.x, Grey.y);
  Pump();
  EXPECT_EQ(Sales->FieldByName("ColorID")->AsInteger(), 4);
  EXPECT_EQ(Combo->Text(), "Grey");
}

// In a data grid the combo a ControlType entry names edits the key column's current cell; named
// as a painted control, its pictures in the other rows show the names of their keys.
TEST_F(LookupTest, InAGridCellTheComboEditsTheKeyAndShowsNames) {
  auto* Combo = new TkvDBLookupCombo(Form);
  TkvDBGrid* Grid = MakeGridOverCombo(Combo);
  EXPECT_EQ(Combo->Parent(), Grid);
  EXPECT_TRUE(Combo->Visible());
  EXPECT_EQ(Combo->Text(), "Blue");
  Grid->Invalidate();
  Pump();
  SaveWindowPng(Grid, "kvdblookupcombo_in_grid");
  // The second row's picture has no button: its right end shows the cell's own white.
  {
    const RECT Cell = Grid->CellRect(2, 2);
    const POINT Inside = Grid->ClientToScreen(POINT{Cell.right - 6, (Cell.top + Cell.bottom) / 2});
    RECT Top{};
    GetWindowRect(Form->Handle(), &Top);
    const POINT OnForm = Form->ScreenToClient(Inside);
    TPixelSurface Surface = GetWindowSurface(Form->Handle());
    ASSERT_TRUE(Surface.IsValid());
    const int X = OnForm.x + (Form->ClientToScreen(POINT{0, 0}).x - Top.left);
    const int Y = OnForm.y + (Form->ClientToScreen(POINT{0, 0}).y - Top.top);
    const uint8_t* Pixel = Surface.Row(Y) + X * 4;
    EXPECT_EQ(RGB(Pixel[2], Pixel[1], Pixel[0]), RGB(255, 255, 255));
  }

  // A picture of the combo for another row shows that row's name.
  Combo->SetControlState(Combo->ControlState() + csPaintCopy);
  std::string Shown;
  EXPECT_TRUE(Combo->GetDisplayText("1", Shown));
  EXPECT_EQ(Shown, "Red");
  Combo->SetControlState(Combo->ControlState() - csPaintCopy);

  Focus(Combo);
  Keys({VK_F4});
  Type(U"grey");
  Advance(250);
  Keys({VK_RETURN});
  EXPECT_EQ(StoredColor(), 4);
  EXPECT_EQ(Combo->Text(), "Grey");
}

// The grid's OnKeyPress sees what is typed into the combo first; a handler that frees the grid
// there (and the combo inside it) ends the key: no search starts, the stored key stays.
TEST_F(LookupTest, InAGridCellACharacterWhoseHandlerFreesTheGridEndsThere) {
  auto* Combo = new TkvDBLookupCombo(Form);
  TkvDBGrid* Grid = MakeGridOverCombo(Combo);
  Focus(Combo);
  const int Before = StoredColor();
  Grid->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t&) {
    Grid->Free();
    Grid = nullptr;
  });
  Type(U"g");
  Advance(250);
  EXPECT_EQ(Grid, nullptr);
  EXPECT_EQ(StoredColor(), Before);
}

// A name typed into the combo with its list closed is stored when the grid moves on, and the
// combo over the next record shows that record's name, not the one typed.
TEST_F(LookupTest, InAGridCellTheComboShowsTheNextRecordsNameAfterATypedOne) {
  auto* Combo = new TkvDBLookupCombo(Form);
  TkvDBGrid* Grid = MakeGridOverCombo(Combo);
  ASSERT_EQ(Combo->Text(), "Blue");
  Focus(Combo);
  Type(U"grey");
  Advance(250);
  Keys({VK_DOWN});
  EXPECT_EQ(Orders->RecNo(), 2);
  EXPECT_EQ(Grid->CellControl(), Combo);
  EXPECT_TRUE(Combo->Visible());
  EXPECT_EQ(Combo->Text(), "Red");
  Keys({VK_UP});
  EXPECT_EQ(Combo->Text(), "Grey");
  EXPECT_EQ(StoredColor(), 4);
}

// The drop-down's scroll bar: a line down goes to the record after the rows shown, a line up to
// the one before them.
TEST_F(LookupTest, ScrollBarLinesMovePastTheShownRows) {
  TDataSet* Memory = LookupOf(TLookupKind::MemoryDataSet);
  TkvDBLookupCombo* Combo = MakeCombo(Memory);
  Combo->SetDropDownCount(2);
  Focus(Combo);
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  TkvPopupGrid* Grid = Combo->Grid();
  const auto Shown = [&] {
    std::vector<std::string> Names;
    TkvGridDataLink* Link = Grid->DataLink();
    const int Saved = Link->ActiveRecord();
    for (int Row = 0; Row < Link->RecordCount(); ++Row) {
      Link->SetActiveRecord(Row);
      Names.push_back(Memory->FieldByName("Name")->AsString());
    }
    Link->SetActiveRecord(Saved);
    return Names;
  };
  const auto Position = [&](const std::string& Name) {
    for (size_t Index = 0; Index < ColorRows.size(); ++Index)
      if (ColorRows[Index].second == Name) return int(Index);
    return -1;
  };
  std::vector<std::string> Before = Shown();
  ASSERT_EQ(Before.size(), 2u);
  Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Position(Memory->FieldByName("Name")->AsString()), Position(Before.back()) + 1);
  Before = Shown();
  Grid->Perform(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Position(Memory->FieldByName("Name")->AsString()), Position(Before.front()) - 1);
}

// The wheel turned over the open drop-down moves the choice a row, as it does over the combo.
// The list itself took the wheel and moved only the lookup table's current record, which it does
// not show: nothing changed on the screen until that record left the rows shown.
TEST_F(LookupTest, TheWheelOverTheOpenListMovesTheChoice) {
  for (const bool OverList : {true, false}) {
    SCOPED_TRACE(OverList ? "over the list" : "over the combo");
    TkvDBLookupCombo* Combo = MakeCombo(Colors);
    Focus(Combo);
    Keys({VK_F4});
    ASSERT_TRUE(Combo->IsDroppedDown());
    const POINT At = OverList ? RowOf(Combo, "Black") : Combo->ClientToScreen(POINT{20, 10});
    // In name order Blue (the stored colour) lies between Black and Green.
    InjectMouseWheel(-WHEEL_DELTA, At.x, At.y);
    Pump();
    EXPECT_TRUE(Combo->IsDroppedDown());
    EXPECT_EQ(Combo->Text(), "Green");
    InjectMouseWheel(WHEEL_DELTA, At.x, At.y);
    InjectMouseWheel(WHEEL_DELTA, At.x, At.y);
    Pump();
    EXPECT_EQ(Combo->Text(), "Black");
    Keys({VK_RETURN});
    EXPECT_EQ(StoredColor(), 5);
    Orders->Cancel();
    Combo->Free();
    Pump();
  }
}

// The drop-down's thumb dragged to an end and dropped shows the records at that end; the choice
// stays. The thumb went back where it was and the rows stayed: the list read the dropped place as
// the scroll bar's track position, and the bar had already forgotten it.
TEST_F(LookupTest, TheListsThumbDroppedAtAnEndShowsTheRecordsThere) {
  auto* Many = new TkvTable(Form);
  DefineTable(Many, "ManyColors", {{"ID", ftInteger}, {"Name", ftString, 20}});
  Many->IndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
  std::vector<std::vector<TFieldValue>> Rows;
  for (const auto& [Id, Color] : LookupColors()) Rows.push_back({Id, Color});
  CreateAndFill(Many, Rows);
  TkvDBLookupCombo* Combo = MakeCombo(Many);
  Combo->SetDropDownCount(4);
  Focus(Combo);
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  const HWND List = Combo->Grid()->Handle();
  RECT Bar{};
  ASSERT_TRUE(GetScrollBarRect(List, SB_VERT, &Bar));
  const int X = (Bar.left + Bar.right) / 2;
  // In name order Amber comes first and White last; the list opens on Blue, between them.
  const struct {
    const char* End;
    int DropY;
    const char* Shown;
    const char* Gone;
  } Drags[] = {{"bottom", int(Bar.bottom) + 40, "White", "Amber"},
               {"top", int(Bar.top) - 40, "Amber", "White"}};
  for (const auto& Drag : Drags) {
    SCOPED_TRACE(Drag.End);
    int Start = 0, Length = 0;
    ASSERT_TRUE(GetScrollThumb(List, SB_VERT, &Start, &Length));
    const int Grab = Bar.top + Start + Length / 2;
    InjectMouseButton(1, true, X, Grab);
    Pump();
    InjectMouseMove(X, Drag.DropY);
    Pump();
    InjectMouseButton(1, false, X, Drag.DropY);
    Pump();
    EXPECT_TRUE(Combo->IsDroppedDown());
    EXPECT_GE(DropDownRowShowing(Combo, Drag.Shown), 0);
    EXPECT_LT(DropDownRowShowing(Combo, Drag.Gone), 0);
    EXPECT_EQ(Combo->Text(), "Blue");
  }
  Keys({VK_ESCAPE});
  EXPECT_EQ(StoredColor(), 3);
}

// An empty lookup table has no record to pick: a click on its list's empty row, or a key that
// moves the choice, leaves the field's value as it was. Both took the empty fields of no record
// as the choice and cleared the value.
TEST_F(LookupTest, AnEmptyLookupTableClearsNoValue) {
  auto* Empty = new TkvTable(Form);
  DefineTable(Empty, "NoColors", {{"ID", ftInteger}, {"Name", ftString, 20}});
  Empty->IndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
  CreateAndFill(Empty, {});
  TkvDBLookupCombo* Combo = MakeCombo(Empty);
  const struct {
    const char* Name;
    std::function<void()> Pick;
  } Picks[] = {
      {"click on the empty row",
       [&] {
         const POINT Row = DropDownRowPoint(Combo, 0);
         InjectMouseClick(1, Row.x, Row.y);
         Pump();
       }},
      {"Down, Enter",
       [&] {
         Keys({VK_DOWN, VK_RETURN});
       }},
  };
  for (const auto& Pick : Picks) {
    SCOPED_TRACE(Pick.Name);
    Focus(Combo);
    Keys({VK_F4});
    ASSERT_TRUE(Combo->IsDroppedDown());
    Pick.Pick();
    EXPECT_FALSE(Combo->IsDroppedDown());
    Focus(Other);
    if (Orders->State() != dsBrowse) Orders->Post();
    EXPECT_FALSE(Orders->FieldByName("ColorID")->IsNull());
    EXPECT_EQ(StoredColor(), 3);
  }
}

// With its lookup table closed the combo shows the stored key itself, and that stays its value:
// a pick by keys or a typed text in the (empty) drop-down, taken with Enter, leaves the field as
// it was. The combo kept no key then, and the close-up wrote that empty key into the field.
TEST_F(LookupTest, AClosedLookupTableLeavesTheShownValueInTheField) {
  Colors->Close();
  TkvDBLookupCombo* Combo = MakeCombo(Colors);
  ASSERT_EQ(Combo->Text(), "3");
  const struct {
    const char* Name;
    std::u32string Typed;
  } Cases[] = {{"Down, Enter", U""}, {"typed, Enter", U"gr"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Focus(Combo);
    Keys({VK_F4});
    ASSERT_TRUE(Combo->IsDroppedDown());
    if (Case.Typed.empty()) {
      Keys({VK_DOWN});
    } else {
      Type(Case.Typed);
      Advance(250);
    }
    Keys({VK_RETURN});
    EXPECT_FALSE(Combo->IsDroppedDown());
    Focus(Other);
    if (Orders->State() != dsBrowse) Orders->Post();
    EXPECT_EQ(StoredColor(), 3);
    EXPECT_EQ(Combo->Text(), "3");
  }
}

// With two key fields a row is the current value only when both keys match.
TEST_F(LookupTest, TwoKeyFieldsHighlightOnlyTheRowWithBoth) {
  TMemoryDataSet* Parts =
      MakeMemorySet(Form, {{"Maker", ftInteger}, {"Code", ftInteger}, {"Name", ftString, 10}},
                    {{1, 1, "A1"}, {1, 2, "A2"}, {2, 1, "B1"}});
  auto* Combo = new TkvDBLookupCombo(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(20, 20, 160, 22);
  Combo->SetLookupTable(Parts);
  Combo->Selected()->Add("Name\t10\tName");
  Combo->SetLookupField("Maker;Code");
  Pump();
  TkvPopupGrid* Grid = Combo->Grid();
  ASSERT_NE(Grid->ValueField2, nullptr);
  EXPECT_EQ(Grid->KeyFieldCount, 2);
  Focus(Combo);
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  Grid->KeyValue = "1";
  Grid->KeyValue2 = "2";
  std::vector<std::string> Highlighted;
  for (int Row = 0; Row < Grid->DataLink()->RecordCount(); ++Row)
    if (Grid->IsRowHighlighted(0, Row, TGridDrawState{}, "")) {
      const int Saved = Grid->DataLink()->ActiveRecord();
      Grid->DataLink()->SetActiveRecord(Row);
      Highlighted.push_back(Parts->FieldByName("Name")->AsString());
      Grid->DataLink()->SetActiveRecord(Saved);
    }
  EXPECT_EQ(Highlighted, std::vector<std::string>{"A2"});
}

TEST_F(LookupTest, ADataSourceOverTheLookupTableIsRefused) {
  TkvDBLookupCombo* Combo = MakeCombo(Colors, false);
  auto* ColorsSource = new TDataSource(Form);
  ColorsSource->SetDataSet(Colors);
  EXPECT_THROW(Combo->SetDataSource(ColorsSource), EInvalidOperation);
  TkvDBLookupCombo* Bound = MakeCombo(Colors);
  EXPECT_THROW(Bound->SetLookupTable(Orders), EInvalidOperation);
  // Without a lookup table the drop-down says so and stays closed.
  auto* Empty = new TkvDBLookupCombo(Form);
  Empty->SetParent(Form);
  Empty->SetBounds(20, 200, 160, 22);
  Focus(Empty);
  Empty->DropDown();
  EXPECT_FALSE(Empty->IsDroppedDown());
  ASSERT_FALSE(Boxes.empty());
  EXPECT_EQ(Boxes.back().Text, "No lookup table specified!");
}

// A lookup list used on its own (no combo) keeps to its own field: a click on a row stores that
// record's key, arrow keys move the choice, nothing reaches for a combo.
TEST_F(LookupTest, LookupListOfItsOwnPicksIntoItsField) {
  TkvDBLookupList* List = MakeList();
  EXPECT_EQ(List->KeyValue, "3");
  EXPECT_EQ(List->DisplayText, "Blue");
  Focus(List);
  // The table's order: the third row is Blue, the fourth Grey.
  const RECT Cell = List->CellRect(0, 3);
  const POINT Point = List->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
  InjectMouseClick(1, Point.x, Point.y);
  Pump();
  EXPECT_EQ(List->KeyValue, "4");
  Keys({VK_DOWN});
  EXPECT_EQ(List->KeyValue, "5");
  Orders->Post();
  EXPECT_EQ(StoredColor(), 5);
}

// A list takes a row once, on release, whether the press moved to it or not; a double click is
// reported once.
TEST_F(LookupTest, ListTakesARowOnceAndReportsADoubleClickOnce) {
  TkvDBLookupList* List = MakeList();
  Focus(List);
  std::vector<std::string> Taken;
  int DoubleClicks = 0;
  List->OnClick = TNotifyEvent([&](TObject*) { Taken.push_back(List->DisplayText); });
  List->OnDblClick = TNotifyEvent([&](TObject*) { ++DoubleClicks; });
  const auto PointOfRow = [&](int Row) {
    const RECT Cell = List->CellRect(0, Row);
    return List->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
  };
  // The table's order: the third row is Blue (the stored colour), the fourth Grey.
  struct TCase {
    const char* Name;
    int Row;
    const char* Text;
  };
  const TCase Cases[] = {{"the current row", 2, "Blue"}, {"another row", 3, "Grey"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const POINT At = PointOfRow(Case.Row);
    InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
    Pump();
    Taken.clear();
    InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
    Pump();
    EXPECT_EQ(Taken, std::vector<std::string>{Case.Text});
    Advance(1000, 500);
  }
  const POINT At = PointOfRow(1);
  InjectMouseClick(1, At.x, At.y);
  InjectMouseClick(1, At.x, At.y);
  Pump();
  EXPECT_EQ(DoubleClicks, 1);
  Orders->Cancel();
}

TEST_F(LookupTest, InspectorMakesALookupComboForALookupRow) {
  MakeSales(2);

  auto* Inspector = new TkvDataInspector(Form);
  Inspector->SetParent(Form);
  Inspector->SetBounds(220, 200, 300, 120);
  Inspector->SetDataSource(SalesSource);
  TkvInspectorItem* Item = Inspector->Items()->Add();
  Item->SetCaption("Colour");
  Item->SetDataField("ColorName");
  Item->SetOptions(TkvInspectorItemOptions{iioAutoLookupCombo});
  Pump();
  Focus(Inspector);
  Inspector->SetActiveItem(Item);
  Pump();
  auto* Combo = dynamic_cast<TkvDBLookupCombo*>(Item->CustomControl());
  ASSERT_NE(Combo, nullptr);
  EXPECT_EQ(Combo->LookupTable(), Colors);
  EXPECT_EQ(Combo->LookupField(), "ID");
  EXPECT_TRUE(Combo->ShowMatchText());
  EXPECT_FALSE(Combo->TabStop());
  EXPECT_EQ((*Combo->Selected())[0].substr(0, 5), "Name\t");
  EXPECT_EQ(Combo->Text(), "Green");
  // Picked in the row's combo, a colour reaches the record's key field.
  ASSERT_TRUE(Combo->Visible());
  Focus(Combo);
  Keys({VK_F4});
  ASSERT_TRUE(Combo->IsDroppedDown());
  Type(U"grey");
  Advance(250);
  Keys({VK_RETURN});
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Sales->FieldByName("ColorID")->AsInteger(), 4);
  EXPECT_EQ(Combo->Text(), "Grey");
}

// A number or a date is found by its value: the record reached need not show the typed text
// ("2.50" finds the price 2.5), while a text field's record must contain what was typed.
TEST_F(LookupTest, RecordSearchChecksTextsOnlyForTextFields) {
  TMemoryDataSet* Prices =
      MakeMemorySet(Form, {{"ID", ftInteger}, {"Price", ftFloat}, {"Label", ftString, 10}},
                    {{1, 1.25, "low"}, {2, 2.5, "mid"}});
  TkvDBLookupCombo* Combo = MakeCombo(Prices, false);
  struct TCase {
    const char* Name;
    const char* Field;
    const char* Value;
    bool Partial;
    bool Found;
  };
  const TCase Cases[] = {
      {"float by value", "Price", "2.50", false, true},
      {"float missing", "Price", "3", false, false},
      {"text prefix", "Label", "MI", true, true},
      {"text missing", "Label", "hi", true, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Prices->First();
    EXPECT_EQ(Combo->SearchLookupTable(Case.Value, Case.Field, Case.Partial, false, false), Case.Found);
    if (Case.Found) {
      EXPECT_EQ(Prices->FieldByName("ID")->AsInteger(), 2);
    }
  }
}

// Opening the list of a detail query (a query that reads its parameters from another data set)
// puts the combo's record into edit, where the record can be edited; any other lookup table
// leaves the record alone until a pick.
TEST_F(LookupTest, ADetailQueryListPutsTheRecordIntoEditWhenItOpens) {
  struct TCase {
    const char* Name;
    bool Query, Detail, ReadOnlyRecords;
    TDataSetState State;
  };
  const TCase Cases[] = {
      {"a table", false, false, false, dsBrowse},
      {"a query of its own", true, false, false, dsBrowse},
      {"a detail query", true, true, false, dsEdit},
      {"a detail query over read-only records", true, true, true, dsBrowse},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Orders->Close();
    Orders->SetReadOnly(Case.ReadOnlyRecords);
    Orders->Open();
    TDataSet* Lookup = Colors;
    if (Case.Query) {
      auto* Query = new TkvQuery(Form);
      Query->SetDatabaseName(TestDatabase);
      // With the orders as its source the parameter takes the current order's ID.
      Query->SQL()->Add(Case.Detail ? "SELECT ID, Name FROM Colors WHERE ID >= :ID"
                                    : "SELECT ID, Name FROM Colors");
      if (Case.Detail) Query->SetDataSource(OrdersSource);
      Query->Open();
      Lookup = Query;
    }
    TkvDBLookupCombo* Combo = MakeCombo(Lookup);
    Focus(Combo);
    Keys({VK_F4});
    ASSERT_TRUE(Combo->IsDroppedDown());
    EXPECT_EQ(Orders->State(), Case.State);
    EXPECT_EQ(Combo->Text(), "Blue");
    Keys({VK_ESCAPE});
    Orders->Cancel();
    Combo->Free();
    Pump();
  }
}

// A live query is searched the way its table's index on the field compares texts: a
// case-insensitive index finds other cases even when the combo asks for the case, a
// case-sensitive one never does. Without such an index, and for a detail query or a query that
// is not live, the combo's own case option decides.
TEST_F(LookupTest, LiveQuerySearchFollowsTheCaseOfTheFieldsIndex) {
  struct TCase {
    const char* Name;
    TNameIndex Index;
    bool Live, Detail;
    const char* Typed;
    bool CaseSensitive, Found;
  };
  const TCase Cases[] = {
      {"case-insensitive index, case asked", TNameIndex::CaseInsensitive, true, false, "gr", true, true},
      {"case-sensitive index, case not asked", TNameIndex::CaseSensitive, true, false, "gr", false, false},
      {"case-sensitive index, same case", TNameIndex::CaseSensitive, true, false, "Gr", false, true},
      {"no index, case asked", TNameIndex::None, true, false, "gr", true, false},
      {"no index, case not asked", TNameIndex::None, true, false, "gr", false, true},
      {"not live, case asked", TNameIndex::CaseInsensitive, false, false, "gr", true, false},
      {"detail query, case asked", TNameIndex::CaseInsensitive, true, true, "gr", true, false},
      {"detail query, case not asked", TNameIndex::CaseInsensitive, true, true, "gr", false, true},
  };
  int Made = 0;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string TableName = "Shades" + std::to_string(++Made);
    auto* Table = new TTable(Form);
    DefineColors(Table, TableName, Case.Index);
    Table->Close();
    auto* Query = new TkvQuery(Form);
    Query->SetDatabaseName(TestDatabase);
    Query->SQL()->Add("SELECT ID, Name FROM " + TableName + (Case.Detail ? " WHERE ID >= :ID" : ""));
    if (Case.Detail) Query->SetDataSource(OrdersSource);
    Query->SetRequestLive(Case.Live);
    Query->Open();
    ASSERT_EQ(Query->CanModify(), Case.Live);
    TkvDBLookupCombo* Combo = MakeCombo(Query, false);
    Query->First();
    EXPECT_EQ(Combo->SearchLookupTable(Case.Typed, "Name", true, Case.CaseSensitive, false), Case.Found);
    if (Case.Found) {
      EXPECT_EQ(Query->FieldByName("Name")->AsString(), "Green");
    }
    Combo->Free();
  }
}

// A flat button over a transparent frame has its hot face drawn on what lies behind the button
// host: when the mouse leaves the button, the form behind the host is painted again. A raised
// button, an opaque frame or a focused combo draw their own background and leave the form alone.
TEST_F(LookupTest, LeavingAFlatButtonOverATransparentFrameRepaintsWhatLiesBehind) {
  struct TCase {
    const char* Name;
    bool Flat, Transparent, Focused, Repainted;
  };
  const TCase Cases[] = {
      {"flat button, transparent frame", true, true, false, true},
      {"raised button", false, true, false, false},
      {"opaque frame", true, false, false, false},
      {"focused combo", true, true, true, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TkvDBLookupCombo* Combo = MakeCombo(Colors, false);
    Combo->Frame()->SetEnabled(true);
    Combo->Frame()->SetTransparent(Case.Transparent);
    Combo->ButtonEffects()->SetFlat(Case.Flat);
    Focus(Case.Focused ? static_cast<TWinControl*>(Combo) : Other);
    Pump();
    RECT Dirty{};
    ASSERT_FALSE(GetUpdateRect(Form->Handle(), &Dirty, FALSE));
    Combo->Button()->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(bool(GetUpdateRect(Form->Handle(), &Dirty, FALSE)), Case.Repainted);
    if (Case.Repainted) {
      TWinControl* Host = Combo->ButtonHost();
      const POINT Origin = Form->ScreenToClient(Host->ClientToScreen(POINT{0, 0}));
      RECT Behind{Origin.x, Origin.y, Origin.x + Host->Width(), Origin.y + Host->Height()};
      RECT Covered{};
      UnionRect(&Covered, &Dirty, &Behind);
      EXPECT_TRUE(EqualRect(&Covered, &Dirty)) << "the area behind the host is not all repainted";
    }
    Combo->Free();
    Pump();
  }
}

// Before the combo first edits a cell, the grid's pictures of it in the column's rows already
// show each record's name as a cell does, without the combo's border and button.
TEST_F(LookupTest, AGridsPicturesOfTheComboShowNamesBeforeItFirstEditsACell) {
  auto* Combo = new TkvDBLookupCombo(Form);
  Combo->SetName("ColorCombo");
  Combo->SetParent(Form);
  Combo->SetBounds(20, 300, 120, 22);
  Combo->SetLookupTable(Colors);
  Combo->Selected()->Add("Name\t20\tName");
  Combo->SetLookupField("ID");
  auto* Grid = new TkvDBGrid(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(20, 20, 400, 150);
  Grid->ControlType()->Add("ColorID;CustomEdit;ColorCombo;T");
  Grid->SetDataSource(OrdersSource);
  Grid->Invalidate();
  Pump();
  ASSERT_NE(Grid->Col(), 2) << "the combo has not edited a cell yet";
  auto CellPixels = [Grid] {
    const RECT Cell = Grid->CellRect(2, 2);
    std::vector<TColor> Pixels;
    for (int Y = Cell.top; Y < Cell.bottom; ++Y)
      for (int X = Cell.left; X < Cell.right; ++X) Pixels.push_back(PixelAt(Grid, X, Y));
    return Pixels;
  };
  const std::vector<TColor> Before = CellPixels();
  SaveWindowPng(Grid, "kvdblookupcombo_copies_before_placing", 3);
  Focus(Grid);
  Grid->MoveToColumn(1);
  Grid->Invalidate();
  Pump();
  ASSERT_EQ(Grid->CellControl(), Combo);
  SaveWindowPng(Grid, "kvdblookupcombo_copies_after_placing", 3);
  EXPECT_EQ(CellPixels(), Before);
}

}  // namespace
}  // namespace FormsTest
