// Controls of the form laid over a grid cell: the control a ControlType entry names is bound to
// the cell's field, shown over the current cell and hidden when the cell is left; typing on the
// cell goes to it; Tab and the arrows inside it come back to the grid; a date-time column gets
// the grid's own date/time picker.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "kvcontrols/grid/kvcheckbox.h"
#include "kvcontrols/grid/kvgroupbutton.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "kvcontrols/grid/kvricheditdb.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/edits/memo.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/brush.h"
#include "platform/forms/graphics/font.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/user/input.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/kvcontrols/inspector/inspectortest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class GridControlsTest : public TGridTest {
 protected:
  // What the screen shows of a grid cell, row by row.
  static std::vector<TColor> CellPixels(TkvDBGrid* Of, int ACol, int ARow) {
    const RECT Cell = Of->CellRect(ACol, ARow);
    std::vector<TColor> Pixels;
    for (int Y = Cell.top; Y < Cell.bottom; ++Y)
      for (int X = Cell.left; X < Cell.right; ++X) Pixels.push_back(PixelAt(Of, X, Y));
    return Pixels;
  }
  // A grid whose Name column is edited by NameEdit (a data-aware edit of the form).
  void MakeGridWithEdit(const std::string& Entry = "Name;CustomEdit;NameEdit") {
    FillSales(5);
    Edit = new TkvDBEdit(Form);
    Edit->SetName("NameEdit");
    Edit->SetParent(Form);
    Edit->SetBounds(10, 400, 100, 20);
    Grid = MakeGrid(500, 200);
    Grid->ControlType()->Add(Entry);
    Grid->SizeColumns();
    Grid->SetFocus();
    Paint();
  }
  void Press(int Key) {
    InjectKeyStroke(Key);
    Pump();
    Paint();
  }
  std::string Name() const { return Set->FieldByName("Name")->AsString(); }
  // A grid whose Active column is edited by the check box Flag, focused on the first record's
  // Active cell.
  TkvCheckBox* MakeGridWithCheckBox() {
    FillSales(3);
    auto* Box = new TkvCheckBox(Form);
    Box->SetName("Flag");
    Box->SetParent(Form);
    Box->SetBounds(10, 300, 60, 18);
    Grid = MakeGrid(500, 150);
    Grid->ControlType()->Add("Active;CustomEdit;Flag");
    Grid->SizeColumns();
    Grid->SetFocus();
    Grid->MoveToColumn(4);
    Paint();
    return Box;
  }

  // An empty set of notes whose Body column holds rich text, in a grid.
  TMemoryDataSet* MakeGridOfRichNotes() {
    auto* Notes = new TMemoryDataSet(Form);
    Notes->FieldDefs()->Add("Title", ftString, 10);
    Notes->FieldDefs()->Add("Body", ftMemo);
    Notes->Open();
    Source->SetDataSet(Notes);
    Grid = MakeGrid(400, 150);
    Grid->ControlType()->Add("Body;RichEdit;NoSuchRichEdit");
    Grid->SizeColumns();
    return Notes;
  }

  TkvDBEdit* Edit = nullptr;
  TkvDBGrid* Grid = nullptr;
};

TEST_F(GridControlsTest, NamedControlIsBoundAndShownOverTheCurrentCell) {
  MakeGridWithEdit();
  ASSERT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_EQ(Edit->Parent(), Grid) << "the control moves into the grid";
  EXPECT_EQ(Edit->DataSource(), Source);
  EXPECT_EQ(Edit->DataField(), "Name");
  EXPECT_TRUE(Edit->Visible());
  const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
  const RECT Bounds = Edit->BoundsRect();
  EXPECT_EQ(Bounds.left, Cell.left);
  EXPECT_EQ(Bounds.top, Cell.top);
  EXPECT_EQ(Bounds.right, Cell.right);
  EXPECT_TRUE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  Paint();
  Edit->Invalidate();
  Edit->Update();
  SaveWindowPng(Form, "kvdbgrid_cellcontrol");
  Press(VK_RIGHT);
  EXPECT_FALSE(Edit->Visible()) << "the control goes when its cell is left";
  Press(VK_LEFT);
  EXPECT_TRUE(Edit->Visible());
  // Another record: the control follows the current row.
  Press(VK_DOWN);
  EXPECT_TRUE(Edit->Visible());
  EXPECT_EQ(Edit->BoundsRect().top, Grid->CellRect(Grid->Col(), Grid->Row()).top);
}

TEST_F(GridControlsTest, TypingGoesToTheControlAndTabComesBackToTheGrid) {
  MakeGridWithEdit();
  InjectText(U"Q");
  Pump();
  EXPECT_TRUE(Edit->Focused()) << "a typed character hands the cell to its control";
  EXPECT_NE(Edit->Text().find('Q'), std::string::npos);
  EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  Press(VK_TAB);
  EXPECT_EQ(Grid->SelectedIndex(), 1) << "Tab in the control moves to the next column";
  EXPECT_TRUE(Grid->Focused());
  EXPECT_NE(Name().find('Q'), std::string::npos) << "the control wrote its text into the field";
}

// Real keystrokes, each a key press that also types its letter: the grid hands the key press to
// the control and forwards the letter, and the control must see each letter once (Space too,
// which the grid hands over as well).
TEST_F(GridControlsTest, KeystrokesTypedOnTheCellReachTheControlOnce) {
  MakeGridWithEdit();
  const std::pair<int, char32_t> Strokes[] = {{'A', U'a'}, {'B', U'b'}, {VK_SPACE, U' '}, {'C', U'c'}};
  for (const auto& [Key, Letter] : Strokes) {
    InjectKeyStroke(Key, std::u32string(1, Letter));
    Pump();
  }
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->Text(), "ab c");
  Press(VK_DOWN);
  Set->First();
  EXPECT_EQ(Name(), "ab c");
}

TEST_F(GridControlsTest, ArrowsLeaveTheControlOnlyAtTheTextEnds) {
  MakeGridWithEdit();
  Grid->MoveToColumn(1);
  Press(VK_LEFT);
  ASSERT_TRUE(Edit->Visible());
  Edit->SetFocus();
  Pump();
  Edit->SetSelStart(2);
  Edit->SetSelLength(0);
  Press(VK_LEFT);
  EXPECT_TRUE(Edit->Focused()) << "Left inside the text moves the caret";
  EXPECT_EQ(Edit->SelStart(), 1);
  Press(VK_END);
  EXPECT_TRUE(Edit->Focused()) << "End is never a grid key";
  Edit->SetSelStart(0);
  Press(VK_DOWN);
  EXPECT_EQ(Set->RecNo(), 2) << "Down with the caret inside the text moves the record";
  EXPECT_TRUE(Grid->Focused());
}

TEST_F(GridControlsTest, MissingControlEditsWithTheInPlaceEditor) {
  MakeGridWithEdit("Name;CustomEdit;NoSuchEdit");
  EXPECT_FALSE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  InjectText(U"Z");
  Pump();
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Edit->Parent(), Form);
}

// With the columns taken from Selected, opening the data set again attaches the controls anew:
// an entry added meanwhile binds its control, and a cell whose entry went no longer keeps the
// control it had (shown beside the grid, it would take the focus that Tab moves out of the grid).
TEST_F(GridControlsTest, ReopeningWithColumnsFromSelectedAttachesTheControlsAnew) {
  MakeGridWithEdit();
  Grid->SetOptions(Grid->Options() - dgTabs);
  Grid->Selected()->Add("Name\t12\tName");
  Grid->Selected()->Add("Amount\t8\tAmount");
  Grid->SetUseTFields(false);
  Paint();
  ASSERT_TRUE(Edit->Visible());
  auto* AmountEdit = new TkvDBEdit(Form);
  AmountEdit->SetName("AmountEdit");
  AmountEdit->SetParent(Form);
  AmountEdit->SetBounds(120, 400, 100, 20);
  Grid->ControlType()->Add("Amount;CustomEdit;AmountEdit");
  Set->Close();
  Set->Open();
  Paint();
  EXPECT_EQ(AmountEdit->Parent(), Grid) << "the entry added since the first attach";
  EXPECT_EQ(AmountEdit->DataSource(), Source);
  EXPECT_EQ(AmountEdit->DataField(), "Amount");
  EXPECT_FALSE(AmountEdit->Visible()) << "its cell is not the current one";
  EXPECT_TRUE(Edit->Visible());

  Grid->ControlType()->Delete(0);
  Set->Close();
  Set->Open();
  Paint();
  ASSERT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_EQ(Grid->CellControl(), nullptr) << "the Name cell has no control any more";
  EXPECT_FALSE(Edit->Visible());
  Press(VK_TAB);
  EXPECT_FALSE(Edit->Focused()) << "Tab leaves the grid, not into a control beside it";
}

// A control laid over its cell again starts unmodified: what it wrote the last time it showed is
// in the record already. Were it still marked, the first Escape in it would only take its own
// text back instead of reaching the grid, which drops the record's changes.
TEST_F(GridControlsTest, AControlShownAgainOverItsCellStartsUnmodified) {
  MakeGridWithEdit();
  const std::string Before = Name();
  InjectText(U"Q");
  Pump();
  ASSERT_TRUE(Edit->Focused());
  ASSERT_TRUE(Edit->Modified());
  Press(VK_TAB);
  ASSERT_TRUE(Grid->Focused());
  ASSERT_FALSE(Edit->Visible());
  ASSERT_EQ(Name(), "Q") << "the control wrote its text when it was left";
  Press(VK_LEFT);
  ASSERT_TRUE(Edit->Visible());
  EXPECT_FALSE(Edit->Modified());
  Edit->SetFocus();
  Pump();
  Press(VK_ESCAPE);
  EXPECT_EQ(Set->State(), dsBrowse) << "one Escape drops the record's changes";
  EXPECT_EQ(Name(), Before);
}

// With the editor always shown, a current cell that no longer has a control of its own (its
// entry taken away by the program) gets the grid's editor after the next paint: the control it
// had is let go, not shown again beside the grid, and does not hide the editor.
TEST_F(GridControlsTest, AlwaysShownEditorTakesACellWhoseControlWentAway) {
  MakeGridWithEdit();
  Grid->SetOptions(Grid->Options() + dgAlwaysShowEditor);
  Grid->MoveToColumn(1);
  Grid->MoveToColumn(0);
  Paint();
  Pump();
  ASSERT_TRUE(Edit->Visible());
  ASSERT_EQ(Grid->CellControl(), Edit);
  Grid->ControlType()->Clear();
  Grid->SizeColumns();
  Grid->SetFocus();
  Pump();
  Paint();
  Pump();
  EXPECT_EQ(Grid->CellControl(), nullptr);
  EXPECT_FALSE(Edit->Visible());
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible()) << "the cell edits with the grid's editor";
  InjectText(U"Z");
  Pump();
  EXPECT_NE(Grid->InplaceEditor()->Text().find('Z'), std::string::npos);
}

TEST_F(GridControlsTest, DateTimeColumnsUseTheGridsPicker) {
  MakeGridWithEdit();
  int Made = 0;
  Grid->OnCreateDateTimePicker = TkvCreateDTPEvent([&](TObject*, TkvDBCustomDateTimePicker*) { ++Made; });
  Grid->MoveToColumn(2);
  Paint();
  ASSERT_NE(Grid->DateTimePicker(), nullptr);
  EXPECT_EQ(Made, 1);
  EXPECT_TRUE(Grid->DateTimePicker()->Visible());
  EXPECT_EQ(Grid->DateTimePicker()->Parent(), Grid);
  Press(VK_RIGHT);
  Press(VK_LEFT);
  EXPECT_EQ(Made, 1) << "one picker serves every date cell";
  // Without the picker the date edits in the in-place editor.
  Grid->SetEditControlOptions(Grid->EditControlOptions() + ecoDisableDateTimePicker);
  Press(VK_RIGHT);
  Press(VK_LEFT);
  EXPECT_FALSE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  EXPECT_FALSE(Grid->DateTimePicker()->Visible());
  Press(VK_F2);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
}

// A grid that may no longer show its cell controls (row selection, no editing, read-only) lets
// go of the picker it showed, also one that had the focus or was dropped down: the picker shows
// nowhere afterwards and the keys typed next edit no date.
TEST_F(GridControlsTest, TheGridLetsGoOfItsPickerWhenItMayNoLongerShowIt) {
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  MakeGridWithEdit();
  const TkvDBGridOptions Saved = Grid->Options();
  const TCase Cases[] = {
      {"row selection", [&] { Grid->SetOptions(Saved + dgRowSelect); }},
      {"no editing", [&] { Grid->SetOptions(Saved - dgEditing); }},
      {"read-only", [&] { Grid->SetReadOnly(true); }},
  };
  for (const auto& Case : Cases) {
    for (const int Focus : {0, 1, 2}) {  // the grid, the picker, the picker dropped down
      SCOPED_TRACE(std::string(Case.Name) + (Focus == 0   ? ""
                                             : Focus == 1 ? ", picker focused"
                                                          : ", dropped down"));
      Grid->SetReadOnly(false);
      Grid->SetOptions(Saved);
      Set->First();
      Grid->SetFocus();
      Grid->MoveToColumn(2);
      Paint();
      TkvDBCustomDateTimePicker* Picker = Grid->DateTimePicker();
      ASSERT_TRUE(Picker && Picker->Visible());
      if (Focus > 0) {
        Picker->SetFocus();
        Pump();
      }
      if (Focus == 2) {
        Picker->DropDown();
        Pump();
      }
      Case.Change();
      Grid->Invalidate();
      Pump();
      Paint();
      EXPECT_FALSE(Picker->Visible());
      EXPECT_FALSE(Picker->GetDroppedDown());
      EXPECT_EQ(Grid->CellControl(), nullptr);
      InjectText(U"5");
      Pump();
      EXPECT_EQ(Set->State(), dsBrowse) << "a key typed next edits nothing";
      if (Set->State() != dsBrowse) Set->Cancel();
    }
  }
}

// The controls laid over a cell hand the grid's OnKeyPress and OnKeyDown the keys typed into
// them: a handler that frees the grid there (and the controls inside it with it) ends the key.
TEST_F(GridControlsTest, AGridFreedByItsKeyHandlerFromACellControlEndsTheKey) {
  struct TCase {
    const char* Name;
    int Column;
    int Key;
    char32_t Character;
    bool OnKeyDown;
  };
  const TCase Cases[] = {
      {"a letter typed into the edit", 0, 'X', U'x', false},
      {"F2 in the edit", 0, VK_F2, 0, true},
      {"Enter in the edit", 0, VK_RETURN, U'\r', true},
      {"a digit typed into the picker", 2, '5', U'5', false},
      {"Enter in the picker", 2, VK_RETURN, U'\r', true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeGridWithEdit();
    Grid->MoveToColumn(Case.Column);
    Paint();
    TWinControl* Control = Grid->CellControl();
    ASSERT_NE(Control, nullptr);
    Control->SetFocus();
    Pump();
    ASSERT_TRUE(Control->Focused());
    auto FreeGrid = [&] {
      Grid->Free();
      Grid = nullptr;
    };
    if (Case.OnKeyDown)
      Grid->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) {
        if (Key == Case.Key) FreeGrid();
      });
    else
      Grid->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t& Key) {
        if (Key == Case.Character) FreeGrid();
      });
    if (Case.Character)
      InjectKeyStroke(Case.Key, std::u32string(1, Case.Character));
    else
      InjectKeyStroke(Case.Key);
    Pump();
    EXPECT_EQ(Grid, nullptr);
    EXPECT_EQ(Set->RecordCount(), 5);
    if (TComponent* Left = Form->FindComponent("NameEdit")) Left->Free();
    Pump();
  }
}

// F2 on a rich-text cell whose RichEdit entry names a rich edit of the form goes to that control
// (which opens its own editor), not to the plain memo dialog that would show the stored codes.
TEST_F(GridControlsTest, F2OnARichTextCellGoesToItsRichEdit) {
  TMemoryDataSet* Notes = MakeGridOfRichNotes();
  Notes->AppendRecord({"One", "plain words"});
  auto* Rich = new TkvDBRichEdit(Form);
  Rich->SetName("BodyEdit");
  Rich->SetParent(Form);
  Rich->SetBounds(10, 300, 100, 40);
  Grid->ControlType()->Clear();
  Grid->ControlType()->Add("Body;RichEdit;BodyEdit");
  Grid->SizeColumns();
  // The memo dialog and the rich edit's own editor would run modally; switched off, the key
  // reaching either does nothing more.
  Grid->SetMemoAttributes(Grid->MemoAttributes() + mDisableDialog);
  Rich->SetPopupOptions(Rich->PopupOptions() - rpoPopupEdit);
  int F2Seen = 0;
  Rich->OnKeyDown = TKeyEvent([&](TObject*, WORD& Key, TShiftState) { F2Seen += Key == VK_F2; });
  Grid->SetFocus();
  Grid->MoveToColumn(1);
  Paint();
  ASSERT_TRUE(Grid->HasCellControl(Grid->Col(), Grid->Row()));
  Press(VK_F2);
  EXPECT_EQ(F2Seen, 1);
}

TEST_F(GridControlsTest, MemoCellsShowTheirTextOnlyWhenAsked) {
  auto* Notes = new TMemoryDataSet(Form);
  Notes->FieldDefs()->Add("Title", ftString, 10);
  Notes->FieldDefs()->Add("Body", ftMemo);
  Notes->Open();
  Source->SetDataSet(Notes);
  Grid = MakeGrid(400, 150);
  EXPECT_EQ(Grid->GetFieldText(1), "") << "an empty data set shows no memo mark";
  Notes->AppendRecord({"One", "The memo's text"});
  EXPECT_EQ(Grid->GetFieldText(1), "(Memo)");
  Grid->SetMemoAttributes(Grid->MemoAttributes() + mGridShow);
  EXPECT_EQ(Grid->GetFieldText(1), "The memo's text");
  EXPECT_EQ(Grid->GetFieldText(0), "One");
  // Typing on a memo cell starts no editor in it.
  Grid->SetFocus();
  Grid->MoveToColumn(1);
  InjectText(U"x");
  Pump();
  EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Notes->FieldByName("Body")->AsString(), "The memo's text");
}

// A column of rich text (a RichEdit entry) shows the words of its values: neither the codes they
// are stored in nor the memo's mark; a value that is plain words shows as it is.
TEST_F(GridControlsTest, RichTextCellsShowTheWordsOfTheirValues) {
  TMemoryDataSet* Notes = MakeGridOfRichNotes();
  Notes->AppendRecord({"One", "{\\rtf1\\ansi Hello {\\b World}}"});
  EXPECT_EQ(Grid->GetFieldText(1), "Hello World");
  Grid->SetMemoAttributes(Grid->MemoAttributes() + mGridShow);
  EXPECT_EQ(Grid->GetFieldText(1), "Hello World") << "not the stored codes";
  Notes->AppendRecord({"Two", "plain words"});
  EXPECT_EQ(Grid->GetFieldText(1), "plain words");
  EXPECT_EQ(Grid->GetFieldText(0), "Two");
}

// A long rich-text value shows only its beginning in a cell, cheaply; with LoadAllRTF the cell
// (and what hints and the export take from it) reads it whole. The option is published so that a
// form can set it.
TEST_F(GridControlsTest, LoadAllRTFReadsRichTextCellsWhole) {
  TMemoryDataSet* Notes = MakeGridOfRichNotes();
  std::string Long = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\f0 the beginning)";
  for (int Index = 0; Index < 400; ++Index) Long += R"(\par middle {\i part})";
  Long += R"(\par the very end})";
  Notes->AppendRecord({"One", Long});

  EXPECT_FALSE(Grid->LoadAllRTF()) << "off by default";
  const std::string Preview = Grid->GetFieldText(1);
  EXPECT_EQ(Preview.rfind("the beginning", 0), 0u) << Preview.substr(0, 40);
  EXPECT_EQ(Preview.find("the very end"), std::string::npos) << "a preview, not the whole value";

  SetOrdProp(Grid, "LoadAllRTF", 1);
  ASSERT_TRUE(Grid->LoadAllRTF());
  const std::string Whole = Grid->GetFieldText(1);
  EXPECT_EQ(Whole.rfind("the beginning", 0), 0u) << Whole.substr(0, 40);
  EXPECT_NE(Whole.find("the very end"), std::string::npos) << Whole.size();
  EXPECT_EQ(Whole.find("\\par"), std::string::npos) << "the words, not the codes";

  // Plain words are no rich text and show as they are either way.
  Notes->AppendRecord({"Two", "plain words"});
  EXPECT_EQ(Grid->GetFieldText(1), "plain words");
}

// A column edited by a control that shows stored values under names of its own (a combo box
// with a map list, a radio group's items) shows those names in every row, as the control does
// over the current cell.
TEST_F(GridControlsTest, CellsOfAMappingControlShowItsNamesForTheStoredValues) {
  FillSales(3);
  auto* Combo = new TkvDBComboBox(Form);
  Combo->SetName("CountCombo");
  Combo->SetParent(Form);
  Combo->SetBounds(10, 300, 100, 20);
  Combo->SetMapList(true);
  Combo->Items()->Add("none\t0");
  Combo->Items()->Add("one\t1");
  auto* Group = new TkvRadioGroup(Form);
  Group->SetName("Switch");
  Group->SetParent(Form);
  Group->SetBounds(10, 330, 100, 20);
  Group->Items()->Add("On");
  Group->Items()->Add("Off");
  Group->Values()->Add("True");
  Group->Values()->Add("False");
  Grid = MakeGrid(500, 150);
  Grid->ControlType()->Add("Count;CustomEdit;CountCombo");
  Grid->ControlType()->Add("Active;CustomEdit;Switch");
  Grid->SizeColumns();
  const int CountCol = 3, ActiveCol = 4;
  struct TCase {
    const char* Name;
    int RecNo;
    const char* Count;   // the combo's name for the stored count
    const char* Active;  // the radio group's caption for the stored flag
  };
  const TCase Cases[] = {
      {"first record: count 0, active", 1, "none", "On"},
      {"second record: count 1, not active", 2, "one", "Off"},
      {"a count the map lacks shows nothing", 3, "", "On"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->SetRecNo(Case.RecNo);
    EXPECT_EQ(Grid->GetFieldText(CountCol), Case.Count);
    EXPECT_EQ(Grid->GetFieldText(ActiveCol), Case.Active);
  }
  EXPECT_EQ(Grid->GetFieldText(0), "Name2") << "a column without a control shows its field's text";
}

TEST_F(GridControlsTest, AClickOnAnotherRowReachesTheControlLaidOverItsCell) {
  FillSales(4);
  Set->FieldByName("Born")->SetVisible(false);
  Set->FieldByName("Amount")->SetVisible(false);
  Grid = MakeGrid(400, 150);
  auto* Group = new TkvRadioGroup(Form);
  Group->SetName("Switch");
  Group->SetParent(Form);
  Group->SetBounds(10, 300, 100, 20);
  Group->SetColumns(2);
  Group->Items()->Add("On");
  Group->Items()->Add("Off");
  Group->Values()->Add("True");
  Group->Values()->Add("False");
  Grid->ControlType()->Add("Active;CustomEdit;Switch");
  Grid->SizeColumns();
  Grid->SetFocus();
  Paint();
  const int ActiveCol = 3;
  struct TCase {
    const char* Name;
    int Row;     // grid row clicked
    int Button;  // the radio button under the click
    bool Ctrl;
    const char* Value;  // the group's value afterwards
  };
  // Rows 1 to 4 show records 1 to 4; odd records (rows 1 and 3) are active.
  const TCase Cases[] = {
      {"Off in another row", 3, 1, false, "False"},
      {"On in another row", 2, 0, false, "True"},
      {"with Ctrl the click only moves", 4, 1, true, "False"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const RECT Cell = Grid->CellRect(ActiveCol, Case.Row);
    RECT Mark{};
    Group->Buttons(Case.Button)->GetButtonRect(Mark);
    const int X = Cell.left + Group->Buttons(Case.Button)->Left() + (Mark.left + Mark.right) / 2;
    const int Y = Cell.top + Group->Buttons(Case.Button)->Top() + (Mark.top + Mark.bottom) / 2;
    if (Case.Ctrl) InjectKey(VK_CONTROL, true);
    ClickAt(Grid, X, Y);
    if (Case.Ctrl) InjectKey(VK_CONTROL, false);
    Pump();
    Paint();
    Advance(1000, 500);
    EXPECT_EQ(Grid->Row(), Case.Row);
    EXPECT_EQ(Grid->Col(), ActiveCol);
    EXPECT_EQ(Group->Value(), Case.Value);
  }
}

TEST_F(GridControlsTest, ACheckBoxOverTheCurrentCellTakesTheGridsHighlight) {
  TkvCheckBox* Box = MakeGridWithCheckBox();
  ASSERT_EQ(Grid->CellControl(), Box);
  ASSERT_TRUE(Box->Visible());
  struct TCase {
    const char* Name;
    bool BoxFocused;
    TColor ActiveRecordColor;
    TColor Expected;  // the box's background right of its mark
  };
  const TCase Cases[] = {
      {"the focused grid's highlight", false, clNone, clHighlight},
      {"the grid's active-record colour", false, TColor(0x00FFFF), TColor(0x00FFFF)},
      {"the box's own colour while it has the focus", true, clNone, clWindow},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Grid->PaintOptions()->SetActiveRecordColor(Case.ActiveRecordColor);
    if (Case.BoxFocused)
      Box->SetFocus();
    else
      Grid->SetFocus();
    Pump();
    Box->Invalidate();
    Paint();
    const int X = Box->Left() + Box->Width() - 4, Y = Box->Top() + Box->Height() / 2;
    EXPECT_EQ(ColorToRGB(PixelAt(Grid, X, Y)), ColorToRGB(Case.Expected));
  }
  SaveWindowPng(Grid, "kvdbgrid_checkboxhighlight");
}

// The grid's cell-colour handler colours the current cell while a data-aware edit lies over it,
// as it does for the grid's own cells: the highlight the edit paints is the handler's.
TEST_F(GridControlsTest, AnEditOverTheCurrentCellTakesTheGridsCellColours) {
  MakeGridWithEdit();
  ASSERT_EQ(Grid->CellControl(), Edit);
  ASSERT_TRUE(Grid->Focused());
  Grid->OnCalcCellColors = TkvCalcCellColorsEvent(
      [](TObject*, TField* Field, TGridDrawState, bool Highlight, TFont* AFont, TBrush* ABrush) {
        if (!Highlight || !Field || Field->FieldName() != "Name") return;
        ABrush->SetColor(clYellow);
        AFont->SetColor(clRed);
      });
  Edit->Invalidate();
  Paint();
  const int X = Edit->Left() + Edit->Width() - 4, Y = Edit->Top() + Edit->Height() / 2;
  EXPECT_EQ(ColorToRGB(PixelAt(Grid, X, Y)), ColorToRGB(clYellow));
  // The text itself is drawn in the handler's font colour.
  bool RedInk = false;
  for (int Row = Edit->Top(); Row < Edit->Top() + Edit->Height(); ++Row)
    for (int Column = Edit->Left(); Column < Edit->Left() + Edit->Width() / 2; ++Column)
      if (ColorToRGB(PixelAt(Grid, Column, Row)) == ColorToRGB(clRed)) RedInk = true;
  EXPECT_TRUE(RedInk);
  // Once the edit has the focus it is an ordinary edit again: no highlight to colour.
  Edit->SetFocus();
  Pump();
  Edit->Invalidate();
  Paint();
  EXPECT_NE(ColorToRGB(PixelAt(Grid, X, Y)), ColorToRGB(clYellow));
}

// The grid's picker over a date cell is coloured by the grid's cell-colour handler while the grid
// has the focus, like the cells around it; the handler sees the picker's field.
TEST_F(GridControlsTest, ThePickerOverTheCurrentCellTakesTheGridsCellColours) {
  MakeGridWithEdit();
  Grid->MoveToColumn(2);
  Paint();
  TkvDBCustomDateTimePicker* Picker = Grid->DateTimePicker();
  ASSERT_NE(Picker, nullptr);
  ASSERT_TRUE(Grid->Focused());
  Grid->OnCalcCellColors = TkvCalcCellColorsEvent(
      [](TObject*, TField* Field, TGridDrawState, bool Highlight, TFont* AFont, TBrush* ABrush) {
        if (!Highlight || !Field || Field->FieldName() != "Born") return;
        ABrush->SetColor(clYellow);
        AFont->SetColor(clRed);
      });
  Picker->Invalidate();
  Paint();
  // Sample beside the text, clear of the focus rectangle and the button.
  const int X = Picker->Left() + Picker->Width() / 2, Y = Picker->Top() + Picker->Height() - 3;
  EXPECT_EQ(ColorToRGB(PixelAt(Grid, X, Y)), ColorToRGB(clYellow));
  bool RedInk = false;
  for (int Row = Picker->Top(); Row < Picker->Top() + Picker->Height(); ++Row)
    for (int Column = Picker->Left(); Column < Picker->Left() + Picker->Width() / 2; ++Column)
      // The text is smoothed against the yellow: any clearly red pixel is the handler's ink.
      if (const COLORREF Ink = COLORREF(ColorToRGB(PixelAt(Grid, Column, Row)));
          GetRValue(Ink) > 160 && GetGValue(Ink) < 90 && GetBValue(Ink) < 90)
        RedInk = true;
  EXPECT_TRUE(RedInk);
  SaveWindowPng(Grid, "kvdbgrid_pickercellcolours");
}

// The picker over the focused grid's current date cell shows its text at the height the grid
// gives the text of the cells around it, with row lines drawn and without: the text does not jump
// when the picker comes over a cell.
TEST_F(GridControlsTest, ThePickersTextSitsWhereTheGridsCellTextDoes) {
  // The first row (from the cell's top) holding a pixel other than the cell's background, in the
  // left part of the cell (where a left-aligned date lies, clear of the button and of a focus
  // rectangle drawn on the cell's edges).
  const auto InkTop = [this](const RECT& Cell) {
    const TColor Background = PixelAt(Grid, Cell.right - 30, Cell.top + 2);
    for (int Y = Cell.top + 1; Y < Cell.bottom - 1; ++Y)
      for (int X = Cell.left + 2; X < Cell.left + (Cell.right - Cell.left) / 2; ++X)
        if (PixelAt(Grid, X, Y) != Background) return Y - Cell.top;
    return -1;
  };
  const struct {
    const char* Name;
    bool RowLines;
  } Cases[] = {
      {"no row lines, none at the fixed cells", false},
      {"row lines", true},
  };
  MakeGridWithEdit();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TkvDBGridOptions Options = Grid->Options();
    if (Case.RowLines)
      Options = Options + dgRowLines - dgRowLinesDisableFixed;
    else
      Options = Options - dgRowLines + dgRowLinesDisableFixed;
    Grid->SetOptions(Options);
    Grid->MoveToColumn(2);
    Paint();
    TkvDBCustomDateTimePicker* Picker = Grid->DateTimePicker();
    ASSERT_NE(Picker, nullptr);
    ASSERT_TRUE(Picker->Visible());
    ASSERT_TRUE(Grid->Focused());
    Picker->Invalidate();
    Paint();
    const RECT Current = Grid->CellRect(Grid->Col(), Grid->Row());
    const RECT Below = Grid->CellRect(Grid->Col(), Grid->Row() + 1);
    ASSERT_EQ(Picker->Top(), Current.top);
    const int PickerInk = InkTop(Current), CellInk = InkTop(Below);
    ASSERT_GT(CellInk, 0);
    EXPECT_EQ(PickerInk, CellInk);
    // Focused, the edit writes the text inside the formatting rectangle set when the picker's
    // window was made (over the first cell): as high as the picker's own painting without row
    // lines.
    if (!Case.RowLines) EXPECT_EQ(Picker->EditRect().top, 1);
    SaveWindowPng(Grid, std::string("kvdbgrid_pickertext_") + (Case.RowLines ? "rowlines" : "norowlines"));
  }
}

// Space is one of the keys handed to the cell's control: the box toggles on the first press, as
// it does under a click, and the record keeps the new state.
TEST_F(GridControlsTest, SpaceOnTheCellTogglesItsCheckBoxAtOnce) {
  TkvCheckBox* Box = MakeGridWithCheckBox();
  ASSERT_TRUE(Box->Checked()) << "the first record is active";
  InjectKeyStroke(VK_SPACE, std::u32string(U" "));
  Pump();
  EXPECT_TRUE(Box->Focused());
  EXPECT_FALSE(Box->Checked());
  Press(VK_DOWN);
  Set->First();
  EXPECT_FALSE(Set->FieldByName("Active")->AsBoolean());
}

TEST_F(GridControlsTest, AHorizontalScrollOverABackgroundPictureRepaintsWithoutTheControl) {
  MakeGridWithEdit();
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(16, 16);
  Picture->Canvas()->Brush()->SetColor(TColor(0x80C0FF));
  Picture->Canvas()->FillRect(RECT{0, 0, 16, 16});
  TPicture Holder;
  Holder.SetGraphic(Picture.get());
  Grid->PaintOptions()->SetBackgroundBitmap(&Holder);
  Grid->PaintOptions()->SetBackgroundOptions({coFillDataCells});
  Grid->SetBounds(10, 10, 220, 200);
  Grid->Invalidate();
  Paint();
  ASSERT_TRUE(Grid->PaintOptions()->IsFillDataCells());
  ASSERT_TRUE(Edit->Visible());
  const int LeftBefore = Grid->LeftCol();
  // What the horizontal bar shows, along its middle.
  const auto BarPixels = [&] {
    std::vector<TColor> Pixels;
    const int Y = Grid->ClientHeight() + GetSystemMetrics(SM_CYHSCROLL) / 2;
    for (int X = 0; X < Grid->ClientWidth(); ++X) Pixels.push_back(PixelAt(Grid, X, Y));
    return Pixels;
  };
  const std::vector<TColor> BarBefore = BarPixels();
  SendMessage(Grid->Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(Grid->LeftCol(), LeftBefore + 1);
  EXPECT_FALSE(Edit->Visible()) << "the control does not slide over the picture";
  EXPECT_EQ(Grid->CellControl(), nullptr);
  EXPECT_EQ(Grid->RedrawLockCount(), 0);
  EXPECT_TRUE(GetUpdateRect(Grid->Handle(), nullptr, FALSE)) << "the whole grid repaints";
  Paint();
  EXPECT_NE(BarPixels(), BarBefore) << "the bar's thumb shows where the columns went";
  SaveWindowPng(Grid, "kvdbgrid_hscrollbackground");
}

TEST_F(GridControlsTest, EnterStaysInAnEmbeddedMemoThatWantsReturns) {
  FillSales(3);
  auto* Memo = new TMemo(Form);
  Memo->SetName("NameMemo");
  Memo->SetParent(Form);
  Memo->SetBounds(10, 400, 100, 60);
  Grid = MakeGrid(500, 200);
  Grid->ControlType()->Add("Name;CustomEdit;NameMemo");
  Grid->SizeColumns();
  Grid->SetKeyOptions(Grid->KeyOptions() + dgEnterToTab);
  Grid->SetFocus();
  Paint();
  ASSERT_EQ(Memo->Parent(), Grid);
  InjectText(U"a");
  Pump();
  ASSERT_TRUE(Memo->Focused());
  Press(VK_RETURN);
  EXPECT_TRUE(Memo->Focused()) << "Enter is the memo's line break, not a move";
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_NE(Memo->Text().find("\r\n"), std::string::npos);
  // Without WantReturns the grid turns Enter into Tab as for any control.
  Memo->SetWantReturns(false);
  Press(VK_RETURN);
  EXPECT_EQ(Grid->SelectedIndex(), 1);
}

// Enter in a cell's control writes the control's value into the field and gives the cell back
// to the grid on the same record and column; the grid's own date picker does as the form's edit
// does (it kept the date until the cell was left).
TEST_F(GridControlsTest, EnterInACellControlWritesItsValueAndHandsTheCellBack) {
  MakeGridWithEdit();
  struct TCase {
    const char* Name;
    int Column;
    std::function<void()> Change;
    const char* Field;
    std::string Written;
  };
  const TCase Cases[] = {
      {"form's edit", 0, [] { InjectText(U"Q"); }, "Name", "Q"},
      {"grid's date picker", 2,
       [&] {
         InjectText(U"1");  // hands the cell to the picker
         Pump();
         Press(VK_UP);  // the month field steps
       },
       "Born", "2/1/2003"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->Cancel();
    Set->First();
    Grid->SetFocus();
    Grid->MoveToColumn(Case.Column);
    Paint();
    TWinControl* Control = Grid->CellControl();
    ASSERT_NE(Control, nullptr);
    Case.Change();
    Pump();
    ASSERT_TRUE(Control->Focused());
    Press(VK_RETURN);
    EXPECT_EQ(Set->FieldByName(Case.Field)->AsString(), Case.Written);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->SelectedIndex(), Case.Column);
    EXPECT_EQ(Set->RecNo(), 1);
    EXPECT_EQ(Set->State(), dsEdit) << "the record is written when the grid leaves it";
  }
}

// The grid sees a character typed into its date picker first (its OnKeyPress, as with its other
// cell editors) and may take it before the picker's own OnKeyPress.
TEST_F(GridControlsTest, TheGridSeesCharactersTypedIntoItsPickerFirst) {
  MakeGridWithEdit();
  Grid->MoveToColumn(2);
  Paint();
  TkvDBCustomDateTimePicker* Picker = Grid->DateTimePicker();
  ASSERT_NE(Picker, nullptr);
  std::u32string Seen;
  Grid->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t& Key) {
    Seen += U'g';
    Seen += Key;
    if (Key == U'7') Key = 0;
  });
  Picker->OnKeyPress = TKeyPressEvent([&](TObject*, char32_t& Key) {
    Seen += U'p';
    Seen += Key;
  });
  InjectText(U"72");
  Pump();
  EXPECT_EQ(Seen, U"g7g2p2");
}

// A plain edit of the form (no data link of its own) laid over the current cell shows that
// cell's text while the grid has the focus, record after record: the grid gives it the text.
TEST_F(GridControlsTest, APlainEditOverTheCellShowsTheCellsText) {
  FillSales(4);
  auto* Plain = new TEdit(Form);
  Plain->SetName("PlainEdit");
  Plain->SetParent(Form);
  Plain->SetBounds(10, 400, 100, 20);
  Plain->SetText("stale");
  Grid = MakeGrid(500, 200);
  Grid->ControlType()->Add("Name;CustomEdit;PlainEdit");
  Grid->SizeColumns();
  Grid->SetFocus();
  Paint();
  ASSERT_EQ(Grid->CellControl(), Plain);
  ASSERT_TRUE(Plain->Visible());
  EXPECT_EQ(Plain->Parent(), Grid);
  EXPECT_EQ(Plain->Text(), "Name0");
  const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
  EXPECT_EQ(Plain->BoundsRect().left, Cell.left);
  EXPECT_EQ(Plain->BoundsRect().top, Cell.top);
  for (const char* Expected : {"Name1", "Name2"}) {
    Press(VK_DOWN);
    ASSERT_TRUE(Grid->Focused());
    EXPECT_EQ(Plain->Text(), Expected);
    EXPECT_EQ(Plain->BoundsRect().top, Grid->CellRect(Grid->Col(), Grid->Row()).top);
  }
  Press(VK_UP);
  EXPECT_EQ(Plain->Text(), "Name1");
}

// Alt+Down on a cell whose control shows over it opens the control's list, dialog or calendar
// once, whether the keys are let go before or after the grid handled the press, and the keys'
// releases neither open or close it again nor reach the grid (which would move the record).
TEST_F(GridControlsTest, AltDownOpensTheCellsControlOnce) {
  FillSales(4);
  int Opens = 0, Closes = 0;
  auto* Combo = new TkvDBComboBox(Form);
  Combo->SetName("NameCombo");
  Combo->ItemList().Add("Name0");
  Combo->ItemList().Add("Name1");
  Combo->OnDropDown = TNotifyEvent([&](TObject*) { ++Opens; });
  Combo->OnCloseUp = TkvComboCloseUpEvent([&](TObject*, bool) { ++Closes; });
  auto* Dialog = new TkvDBComboDlg(Form);
  Dialog->SetName("AmountDialog");
  Dialog->OnCustomDlg = TNotifyEvent([&](TObject*) { ++Opens; });
  for (TWinControl* Control : {static_cast<TWinControl*>(Combo), static_cast<TWinControl*>(Dialog)}) {
    Control->SetParent(Form);
    Control->SetBounds(10, 400, 100, 20);
  }
  Grid = MakeGrid(500, 200);
  Grid->ControlType()->Add("Name;Combo;NameCombo");
  Grid->ControlType()->Add("Amount;CustomEdit;AmountDialog");
  Grid->SizeColumns();
  Grid->OnCreateDateTimePicker = TkvCreateDTPEvent([&](TObject*, TkvDBCustomDateTimePicker* Picker) {
    Picker->OnDropDown = TNotifyEvent([&](TObject*) { ++Opens; });
    Picker->OnCloseUp = TNotifyEvent([&](TObject*) { ++Closes; });
  });
  struct TCase {
    const char* Name;
    int Column;
    bool PumpBetween;  // each key event handled before the next one comes
  };
  const TCase Cases[] = {
      {"combo, keys handled one by one", 0, true},  {"combo, keys let go at once", 0, false},
      {"dialog, keys handled one by one", 1, true}, {"dialog, keys let go at once", 1, false},
      {"picker, keys handled one by one", 2, true}, {"picker, keys let go at once", 2, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->First();
    Grid->SetFocus();
    Grid->MoveToColumn(Case.Column);
    Paint();
    TWinControl* Control = Grid->CellControl();
    ASSERT_NE(Control, nullptr);
    ASSERT_TRUE(Grid->Focused());
    Opens = Closes = 0;
    const int Events[][2] = {{VK_MENU, 1}, {VK_DOWN, 1}, {VK_DOWN, 0}, {VK_MENU, 0}};
    for (const auto& Event : Events) {
      InjectKey(Event[0], Event[1] != 0);
      if (Case.PumpBetween) Pump();
    }
    Pump();
    Paint();
    EXPECT_EQ(Opens, 1);
    EXPECT_EQ(Closes, 0);
    bool ControlFocused = false;
    for (HWND Window = GetFocus(); Window; Window = GetParent(Window))
      ControlFocused |= Window == Control->Handle();
    EXPECT_TRUE(ControlFocused);
    EXPECT_EQ(Set->RecNo(), 1) << "the record stays";
    if (Control == Combo) Combo->CloseUp(false);
    if (Control == Grid->DateTimePicker()) Grid->DateTimePicker()->CloseUp(false);
    Pump();
  }
}

// The picture a grid paints of a control in the other rows of its column is the same before the
// control first edits a cell as after: the grid binds it to the column's field and takes its
// border off when it attaches to the data set, not only when the current cell first reaches the
// column (the pictures showed the stand-alone control: its border and button, no field text).
TEST_F(GridControlsTest, PicturesOfAColumnsControlLookTheSameBeforeItFirstEditsACell) {
  struct Case {
    const char* What;
    const char* Field;
    std::function<TWinControl*()> Make;
  };
  const std::vector<Case> Cases = {
      {"check box", "Active", [this] { return new TkvCheckBox(Form); }},
      {"combo box", "Count",
       [this] {
         auto* Combo = new TkvDBComboBox(Form);
         for (const char* Item : {"0", "1", "2"}) Combo->Items()->Add(Item);
         return Combo;
       }},
      {"options table", "Amount",
       [this] {
         auto* Options = new TkvDataInspector(Form);
         Options->SetParent(Form);
         AddOption(Options, "Width", "640");
         return Options;
       }},
  };
  FillSales(3);
  Set->FieldByName("Amount")->SetDisplayWidth(30);
  for (const Case& Each : Cases) {
    SCOPED_TRACE(Each.What);
    TWinControl* Control = Each.Make();
    Control->SetName("Cells");
    Control->SetParent(Form);
    Control->SetBounds(10, 400, 120, 40);
    auto* Made = new TkvDBGrid(Form);
    Made->ControlType()->Add(std::string(Each.Field) + ";CustomEdit;Cells;T");
    PlaceGrid(Made, 560, 150);
    Made->Invalidate();
    Paint();
    const int Column = Set->FieldByName(Each.Field)->Index() + 1;
    ASSERT_NE(Made->Col(), Column) << "the control has not edited a cell yet";
    const std::vector<TColor> Before = CellPixels(Made, Column, 2);
    SaveWindowPng(Made, std::string("kvdbgrid_copy_before_") + Control->ClassName());
    Made->SetFocus();
    Made->MoveToColumn(Column - 1);
    Made->Invalidate();
    Paint();
    ASSERT_EQ(Made->CellControl(), Control);
    SaveWindowPng(Made, std::string("kvdbgrid_copy_after_") + Control->ClassName());
    EXPECT_EQ(CellPixels(Made, Column, 2), Before);
    Made->Free();
    Control->Free();
    Pump();
  }
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// A right-to-left grid shows its cells mirrored: the control of a cell, the date/time picker and
// the in-place editor lie over the cell where it shows, not where it would stand from the left.
TEST_F(GridControlsTest, RightToLeftEditorsAndControlsLieOverTheCellWhereItShows) {
  MakeGridWithEdit();
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  // The current cell where it shows, and a window's place in the grid's client area.
  const auto ShownCell = [&] {
    const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
    return RECT{Grid->ClientWidth() - Cell.right, Cell.top, Grid->ClientWidth() - Cell.left, Cell.bottom};
  };
  const auto WindowPlace = [&](TWinControl* Control) {
    RECT Window{};
    GetWindowRect(Control->Handle(), &Window);
    const POINT Origin = Grid->ClientOrigin();
    OffsetRect(&Window, -Origin.x, -Origin.y);
    return Window;
  };
  const auto ExpectOver = [&](TWinControl* Control, const RECT& Cell) {
    ASSERT_TRUE(Control->Visible());
    ASSERT_TRUE(Control->HandleAllocated());
    const RECT Window = WindowPlace(Control);
    EXPECT_EQ(Window.left, Cell.left);
    EXPECT_EQ(Window.right, Cell.right);
    EXPECT_EQ(Window.top, Cell.top);
  };
  {
    SCOPED_TRACE("the Name column's control");
    const RECT Cell = ShownCell();
    ASSERT_NE(Cell.left, Grid->CellRect(Grid->Col(), Grid->Row()).left) << "the fixture must mirror";
    ExpectOver(Edit, Cell);
    Press(VK_DOWN);
    ExpectOver(Edit, ShownCell());
  }
  {
    SCOPED_TRACE("the date column's picker");
    Grid->MoveToColumn(2);
    Paint();
    ASSERT_NE(Grid->DateTimePicker(), nullptr);
    ExpectOver(Grid->DateTimePicker(), ShownCell());
  }
  {
    SCOPED_TRACE("the in-place editor");
    Grid->MoveToColumn(1);
    Paint();
    Press(VK_F2);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    ExpectOver(Grid->InplaceEditor(), ShownCell());
    Press(VK_ESCAPE);
  }
}

// While a control lies over the current cell, a repaint keeps the picture under the control as it
// is. Right to left that is the cell where it shows: the cell at the current cell's left-to-right
// place is another one, and a repaint paints it afresh like any other.
TEST_F(GridControlsTest, RightToLeftARepaintBesideTheControlPaintsTheCellThere) {
  MakeGridWithEdit();
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  ASSERT_TRUE(Edit->Visible());
  const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
  const RECT Shown{Grid->ClientWidth() - Cell.right, Cell.top, Grid->ClientWidth() - Cell.left, Cell.bottom};
  RECT Both{};
  ASSERT_FALSE(IntersectRect(&Both, &Shown, &Cell)) << "the two places must not meet";
  const RECT Inside{Cell.left + 2, Cell.top + 2, Cell.right - 2, Cell.bottom - 2};
  const auto Pixels = [&] {
    std::vector<TColor> Found;
    for (int Y = Inside.top; Y < Inside.bottom; ++Y)
      for (int X = Inside.left; X < Inside.right; ++X) Found.push_back(PixelAt(Grid, X, Y));
    return Found;
  };
  const std::vector<TColor> Painted = Pixels();
  // Something else covered that place meanwhile (another window's picture, say).
  HDC DC = GetDC(Grid->Handle());
  HBRUSH Brush = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(DC, &Inside, Brush);
  DeleteObject(Brush);
  ReleaseDC(Grid->Handle(), DC);
  ASSERT_NE(Pixels(), Painted);
  Grid->Invalidate();
  Grid->Update();
  EXPECT_EQ(Pixels(), Painted) << "the grid painted its cell there again";
}

// The reading order set on the grid after its controls were put in reaches those that follow
// their parent: the cell's control (an options table here) reads right to left at once, and the
// control and the grid's editor go over their cells where they show, without waiting for a
// repaint; back to left to right the same way.
TEST_F(GridControlsTest, ReadingOrderSetLaterReachesTheControlsInTheGrid) {
  FillSales(3);
  auto* Options = new TkvDataInspector(Form);
  Options->SetName("Options");
  Options->SetParent(Form);
  Options->SetBounds(10, 400, 200, 60);
  AddOption(Options, "Width", "640");
  AddOption(Options, "Height", "480");
  Grid = MakeGrid(500, 200);
  Grid->SetRowHeightPercent(300);
  Grid->ControlType()->Add("Name;CustomEdit;Options");
  Grid->SizeColumns();
  Grid->SetFocus();
  Paint();
  ASSERT_EQ(Grid->CellControl(), Options);
  ASSERT_EQ(Options->Parent(), Grid);
  // Shown: a cell where a right-to-left owner shows it.
  const auto Shown = [](TWinControl* Owner, const RECT& Cell) {
    if (!Owner->UseRightToLeftAlignment()) return Cell;
    return RECT{Owner->ClientWidth() - Cell.right, Cell.top, Owner->ClientWidth() - Cell.left, Cell.bottom};
  };
  const auto ExpectOver = [](TWinControl* Control, const RECT& Cell) {
    const RECT Bounds = Control->BoundsRect();
    EXPECT_EQ(Bounds.left, Cell.left);
    EXPECT_EQ(Bounds.right, Cell.right);
    EXPECT_EQ(Bounds.top, Cell.top);
  };
  for (const TBiDiMode Mode : {bdRightToLeft, bdLeftToRight}) {
    SCOPED_TRACE(Mode == bdRightToLeft ? "right to left" : "back to left to right");
    Grid->SetBiDiMode(Mode);
    EXPECT_EQ(Options->BiDiMode(), Mode);
    EXPECT_TRUE(Options->ParentBiDiMode());
    ExpectOver(Options, Shown(Grid, Grid->CellRect(Grid->Col(), Grid->Row())));
  }
  // The grid's own editor, on the Amount cell.
  Grid->SetFocus();
  Grid->MoveToColumn(1);
  Paint();
  Press(VK_F2);
  ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
  Grid->SetBiDiMode(bdRightToLeft);
  ExpectOver(Grid->InplaceEditor(), Shown(Grid, Grid->CellRect(Grid->Col(), Grid->Row())));
  Press(VK_ESCAPE);
}

// A right-to-left grid paints a copy of a cell's control (a check box) in the rows where the
// control does not show. The cells painted after such a copy align their texts as every cell of
// a right-to-left grid does: a name starts at the cell's right.
TEST_F(GridControlsTest, RightToLeftCellsAfterAControlsCopyKeepTheirAlignment) {
  MakeGridWithCheckBox();
  Grid->SetBiDiMode(bdRightToLeft);
  Grid->Invalidate();
  Paint();
  const int Width = Grid->ClientWidth();
  // How far the name's last dark pixel lies from the cell's right edge, where it shows.
  const auto FromRight = [&](int DataRow) {
    const RECT Cell = Grid->CellRect(Grid->IndicatorOffset(), DataRow + 1);
    const int Left = Width - Cell.right, Right = Width - Cell.left;
    int Last = -1;
    for (int Y = Cell.top + 2; Y < Cell.bottom - 2; ++Y)
      for (int X = Left + 1; X < Right - 1; ++X)
        if ((ColorToRGB(PixelAt(Grid, X, Y)) & 0xFF) < 0x60) Last = std::max(Last, X);
    return Last < 0 ? -1 : Right - Last;
  };
  // The second record's name is painted after the first record's box, the current one; the
  // third's after the second record's copy of the box.
  const int AfterTheControl = FromRight(1), AfterACopy = FromRight(2);
  ASSERT_GT(AfterTheControl, 0);
  EXPECT_LT(AfterTheControl, 8) << "a name starts at the cell's right";
  EXPECT_NEAR(AfterACopy, AfterTheControl, 1);
  SaveWindowPng(Grid, "kvdbgrid_righttoleft_copies");
}

// A table of options over the current cell of a grid with a background picture shows the grid's
// picture under its rows, where the grid shows it around the table: right to left the grid shows
// its picture mirrored, and so does the table.
TEST_F(GridControlsTest, AnOptionsTableOverTheCellShowsTheGridsPictureWhereTheGridDoes) {
  FillSales(3);
  Set->FieldByName("Name")->SetDisplayWidth(40);  // room for the table's value column
  auto* Options = new TkvDataInspector(Form);
  Options->SetName("Options");
  Options->SetParent(Form);
  Options->SetBounds(10, 400, 200, 60);
  AddOption(Options, "Width", "640");
  Grid = MakeGrid(500, 200);
  // A picture whose every column has its own colour.
  auto Picture = std::make_unique<TBitmap>();
  Picture->SetSize(500, 200);
  for (int X = 0; X < 500; ++X) {
    Picture->Canvas()->Brush()->SetColor(TColor(RGB(X % 256, X / 2, 200)));
    Picture->Canvas()->FillRect(RECT{X, 0, X + 1, 200});
  }
  TPicture Holder;
  Holder.SetGraphic(Picture.get());
  Grid->PaintOptions()->SetBackgroundBitmap(&Holder);
  Grid->PaintOptions()->SetBackgroundOptions({coFillDataCells});
  Grid->SetRowHeightPercent(300);
  Grid->ControlType()->Add("Name;CustomEdit;Options");
  Grid->SizeColumns();
  Grid->SetFocus();
  for (const TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(Mode == bdRightToLeft ? "right to left" : "left to right");
    Grid->SetBiDiMode(Mode);
    Grid->Invalidate();
    Paint();
    ASSERT_EQ(Grid->CellControl(), Options);
    ASSERT_TRUE(Grid->PaintOptions()->IsFillDataCells());
    TCanvas* Background = Grid->PaintOptions()->BackgroundCopy()->Canvas();
    const RECT Cell = Grid->CellRect(Grid->Col(), Grid->Row());
    const int Width = Options->ClientWidth(), Y = Options->ClientHeight() - 3;
    // Points of the value column, below the row: the first at its reading end, the other inside.
    for (const int FromEnd : {4, 30}) {
      const int X = Mode == bdRightToLeft ? FromEnd : Width - 1 - FromEnd;
      // Where the grid's picture at that point comes from: the cell's part of it from the cell's
      // left, mirrored right to left.
      const int Source = Cell.left + (Mode == bdRightToLeft ? Width - 1 - X : X);
      EXPECT_EQ(ColorToRGB(PixelAt(Options, X, Y)), ColorToRGB(Background->Pixels(Source, Cell.top + Y)))
          << "at " << X;
    }
  }
  SaveWindowPng(Grid, "kvdbgrid_optionstable_picture");
}

// An options table over the current cell shows its rows as soon as the form is shown: painted
// through the message loop, the grid paints copies of the table into the other rows, and that
// must not cost the table its own first paint (the cell stayed black until clicked).
TEST_F(GridControlsTest, AnOptionsTableOverTheCellIsPaintedAtFirstShow) {
  Form->Hide();
  FillSales(3);
  Set->FieldByName("Name")->SetDisplayWidth(40);
  auto* Options = new TkvDataInspector(Form);
  Options->SetName("Options");
  Options->SetParent(Form);
  Options->SetBounds(10, 400, 200, 60);
  AddOption(Options, "Width", "640");
  AddOption(Options, "Height", "480");
  Grid = MakeGrid(500, 200);
  Grid->SetRowHeightPercent(300);
  // The other rows show a copy of the table.
  Grid->ControlType()->Add("Name;CustomEdit;Options;T");
  Grid->SizeColumns();
  // Only the message loop paints, as when a form opens.
  Form->Show();
  Form->SetActiveControl(Grid);
  Pump();
  // The window system exposes the whole form again (on a real display the form's first exposure
  // arrives once the table already shows): the grid paints first, then the table.
  RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  Pump();
  ASSERT_EQ(Grid->CellControl(), Options);
  ASSERT_TRUE(IsWindowVisible(Options->Handle()));
  // The table's first row shows its caption and value: dark text on a light ground. Unpainted,
  // the cell is one colour (black on a real display, the form's colour here).
  const int Width = Options->ClientWidth(), RowHeight = Options->RowHeights(0);
  int Dark = 0, Light = 0;
  for (int Y = 1; Y < RowHeight - 1; ++Y)
    for (int X = 0; X < Width; ++X) {
      const TColor Pixel = ColorToRGB(PixelAt(Options, X, Y));
      if (GetRValue(Pixel) < 0x60 && GetGValue(Pixel) < 0x60 && GetBValue(Pixel) < 0x60) ++Dark;
      if (GetRValue(Pixel) > 0xC0 && GetGValue(Pixel) > 0xC0 && GetBValue(Pixel) > 0xC0) ++Light;
    }
  EXPECT_GT(Dark, 10) << "no text: the table was not painted";
  EXPECT_GT(Light, Width) << "no ground: the table was not painted";
  SaveWindowPng(Grid, "kvdbgrid_optionstable_firstshow");
}

// An options table whose rows are not bound to fields shows the same values in every row of the
// grid: a value the user changes in the table over the current cell shows in the copies of the
// other rows at once, not only when something else repaints the grid.
TEST_F(GridControlsTest, AValueChangedInAnUnboundOptionsTableShowsInItsCopiesAtOnce) {
  FillSales(3);
  Set->FieldByName("Name")->SetDisplayWidth(40);
  auto* Options = new TkvDataInspector(Form);
  Options->SetName("Options");
  Options->SetParent(Form);
  Options->SetBounds(10, 400, 200, 60);
  AddOption(Options, "Width", "640");
  AddOption(Options, "Height", "480");
  Grid = MakeGrid(500, 200);
  Grid->SetRowHeightPercent(300);
  Grid->ControlType()->Add("Name;CustomEdit;Options;T");
  Grid->SizeColumns();
  Grid->SetFocus();
  Paint();
  ASSERT_EQ(Grid->CellControl(), Options);
  // The copy in the third record's row.
  const RECT Copy = Grid->CellRect(Grid->IndicatorOffset(), 3);
  const auto Pixels = [&] {
    std::vector<TColor> Found;
    for (int Y = Copy.top + 1; Y < Copy.bottom - 1; ++Y)
      for (int X = Copy.left + 1; X < Copy.right - 1; ++X) Found.push_back(PixelAt(Grid, X, Y));
    return Found;
  };
  const std::vector<TColor> Before = Pixels();

  // The user puts a 1 in front of the width and goes on to the next row, which commits it.
  Options->SetFocus();
  Pump();
  TInplaceEdit* Edit = Options->InplaceEditor();
  ASSERT_TRUE(Edit && Edit->Focused());
  InjectKeyStroke(VK_HOME);
  InjectText(U"1");
  InjectKeyStroke(VK_DOWN);
  Pump();
  Paint();
  ASSERT_EQ(Options->Items()->Items(0)->EditText(), "1640");
  const std::vector<TColor> Shown = Pixels();
  ASSERT_NE(Shown, Before) << "the copy shows the new value";
  // What a full repaint of the grid shows there.
  Grid->Invalidate();
  Paint();
  EXPECT_EQ(Shown, Pixels());
}

}  // namespace
}  // namespace FormsTest
