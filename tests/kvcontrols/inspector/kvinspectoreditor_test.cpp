// Which editor a row of the inspector gets, where it is placed, and when a value committed
// through it fires the change event.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/inspector/kvinspectorcombo.h"
#include "kvcontrols/editors/inspector/kvinspectoredit.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/forms/edits/edit.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numberformat.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/inspector/inspectortest.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {
namespace {

class InspectorEditorTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 320, 300);
    Spin = new TEdit(Form);  // stands in for a spin edit: a text editor the form owns
    Spin->SetName("SpinRate");
    Inspector = new TkvDataInspector(Form);
    Inspector->SetName("Inspector");
    Inspector->SetBorderStyle(bsNone);
    Inspector->SetBounds(0, 0, 260, 240);
    Inspector->SetDefaultRowHeight(20);
    Inspector->SetCaptionWidth(100);
    Inspector->SetParent(Form);
    Text = Add("Text", "abc");
    Check = Add("Check", "True");
    Check->PickList()->Items()->Add("True");
    Check->PickList()->Items()->Add("False");
    Check->PickList()->SetDisplayAsCheckbox(true);
    Group = Add("Group", "");
    Group->SetDisableDefaultEditor(true);
    Pick = Add("Pick", "320 x 240");
    Pick->PickList()->Items()->Add("160 x 120");
    Pick->PickList()->Items()->Add("320 x 240");
    Rate = Add("Rate", "15");
    Rate->SetCustomControl(Spin);
    Inspector->RebuildRows();
    Form->Show();
    Pump();
    Inspector->SetFocus();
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
  TkvInspectorItem* Add(const std::string& Key, const std::string& Value) {
    return AddOption(Inspector, Key, Value);
  }
  void Select(TkvInspectorItem* Item) {
    Inspector->SetActiveItem(Item);
    Pump();
  }

  TForm* Form = nullptr;
  TEdit* Spin = nullptr;
  TkvDataInspector* Inspector = nullptr;
  TkvInspectorItem *Text, *Check, *Group, *Pick, *Rate;
  std::vector<std::string> Changes;
};

TEST_F(InspectorEditorTest, EditorChoicePerRow) {
  struct TCase {
    const char* Key;
    bool InplaceEdit;
    bool CheckboxRow;
    const char* Editor;  // "inplace", "custom" or "none"
  };
  const TCase Cases[] = {
      {"Text", true, false, "inplace"},
      {"Check", false, true, "none"},   // toggled, never edited
      {"Group", false, false, "none"},  // DisableDefaultEditor
      // A pick-list row belongs to the shared combo, not to the in-place editor.
      {"Pick", false, false, "combo"},
      {"Rate", false, false, "custom"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    TkvInspectorItem* Item = Inspector->FindItemByTagString(Case.Key);
    Select(Item);
    ASSERT_EQ(Inspector->GetActiveItem(), Item);
    EXPECT_EQ(Inspector->UsesInplaceEdit(), Case.InplaceEdit);
    EXPECT_EQ(Inspector->IsCheckboxRow(Inspector->Row()), Case.CheckboxRow);
    const std::string Editor = Case.Editor;
    if (Editor == "inplace") {
      EXPECT_EQ(Inspector->GetActiveEditor(), Inspector->InplaceEditor());
      ASSERT_NE(Inspector->InspectorEdit(), nullptr);
      EXPECT_TRUE(Inspector->InplaceEditor()->Visible());
      EXPECT_EQ(Inspector->InplaceEditor()->Text(), "abc");
    } else if (Editor == "custom") {
      EXPECT_EQ(Inspector->GetActiveEditor(), Spin);
    } else if (Editor == "combo") {
      ASSERT_NE(Inspector->ComboBox(), nullptr);
      EXPECT_EQ(Inspector->GetActiveEditor(), Inspector->ComboBox());
      EXPECT_TRUE(Inspector->ComboBox()->Visible());
    } else if (Editor == "none") {
      EXPECT_EQ(Inspector->GetActiveEditor(), nullptr);
    }
    if (Editor != "inplace" && Inspector->InplaceEditor()) {
      EXPECT_FALSE(Inspector->InplaceEditor()->Visible());
    }
  }
}

TEST_F(InspectorEditorTest, CustomControlIsPlacedOverTheValueCell) {
  Select(Rate);
  const RECT Place = Inspector->GetEditorRect(1, Inspector->Row());
  EXPECT_EQ(Place.left, 101);
  EXPECT_EQ(Place.right, Inspector->ClientWidth() - 1);
  EXPECT_EQ(Place.bottom - Place.top, 19);
  EXPECT_EQ(Spin->Parent(), Inspector);
  EXPECT_TRUE(Spin->Visible());
  EXPECT_EQ(Spin->Left(), Place.left);
  EXPECT_EQ(Spin->Top(), Place.top);
  EXPECT_EQ(Spin->Width(), Place.right - Place.left);
  EXPECT_FALSE(Spin->TabStop()) << "Tab moves between rows, not into the editor";
  EXPECT_FALSE(Spin->Ctl3D());
  // Leaving the row hides it again.
  Select(Text);
  EXPECT_FALSE(Spin->Visible());
  EXPECT_EQ(Inspector->ActiveEditorControl(), nullptr);
}

TEST_F(InspectorEditorTest, LeavingAChangedCustomControlCommitsItsText) {
  Select(Rate);
  ASSERT_TRUE(Spin->Focused());
  Spin->SelectAll();
  InjectText(U"25");
  Pump();
  EXPECT_TRUE(Changes.empty()) << "nothing is committed while the row is active";
  Select(Text);
  EXPECT_EQ(Rate->EditText(), "25");
  EXPECT_EQ(Changes, (std::vector<std::string>{"Rate=25"}));
  // Passing through without a change commits nothing.
  Changes.clear();
  Select(Rate);
  Select(Text);
  EXPECT_TRUE(Changes.empty());
}

TEST_F(InspectorEditorTest, TypingInTheInplaceEditorCommitsOnLeavingTheRow) {
  Select(Text);
  TInplaceEdit* Edit = Inspector->InplaceEditor();
  ASSERT_NE(Edit, nullptr);
  ASSERT_TRUE(Edit->Focused());
  Edit->SelectAll();
  InjectText(U"xyz");
  Pump();
  // The text reaches the item at once, the change event only when the row is left.
  EXPECT_EQ(Text->EditText(), "xyz");
  EXPECT_TRUE(Changes.empty());
  Select(Rate);
  EXPECT_EQ(Changes, (std::vector<std::string>{"Text=xyz"}));
}

TEST_F(InspectorEditorTest, CalcCustomEditCanRefuseTheControl) {
  Inspector->OnCalcCustomEdit = TkvInspectorCalcCustomEditEvent(
      [&](TkvDataInspector*, TkvInspectorItem* Item, TWinControl* Control, bool& Allow) {
        EXPECT_EQ(Item, Rate);
        EXPECT_EQ(Control, Spin);
        Allow = false;
      });
  Select(Rate);
  EXPECT_EQ(Inspector->ActiveEditorControl(), nullptr);
  EXPECT_FALSE(Spin->Visible());
}

// The wheel turned over the rows while a row's list is open scrolls that list; the rows stay,
// so the list is not left hanging away from its row. With the list closed the rows scroll.
TEST_F(InspectorEditorTest, TheWheelGoesToAnOpenListNotToTheRows) {
  for (int Entry = 0; Entry < 20; ++Entry) Pick->PickList()->Items()->Add("size " + std::to_string(Entry));
  // Three rows in sight, so that the rows can scroll under the list.
  Inspector->SetHeight(60);
  Pump();
  Select(Pick);
  TkvInspectorComboBox* Combo = Inspector->ComboBox();
  ASSERT_NE(Combo, nullptr);
  Combo->DropDown();
  Pump();
  ASSERT_TRUE(Combo->IsDroppedDown());
  const int Top = Inspector->TopRow();
  const RECT Caption = Inspector->CellRect(0, Top);
  const POINT Screen =
      Inspector->ClientToScreen(POINT{Caption.left + 20, (Caption.top + Caption.bottom) / 2});
  const int ListTop = Combo->ListBox()->TopIndex();
  InjectMouseWheel(-WHEEL_DELTA, Screen.x, Screen.y);
  Pump();
  EXPECT_EQ(Inspector->TopRow(), Top);
  EXPECT_TRUE(Combo->IsDroppedDown());
  EXPECT_GT(Combo->ListBox()->TopIndex(), ListTop);
  Combo->CloseUp(false);
  Pump();
  InjectMouseWheel(-WHEEL_DELTA, Screen.x, Screen.y);
  Pump();
  EXPECT_EQ(Inspector->TopRow(), Top + 1);
}

TEST_F(InspectorEditorTest, PickListRowsShareOneComboFilledFromTheirList) {
  Select(Pick);
  TkvInspectorComboBox* Combo = Inspector->ComboBox();
  ASSERT_NE(Combo, nullptr);
  EXPECT_EQ(Combo->Parent(), Inspector);
  EXPECT_FALSE(Combo->TabStop());
  EXPECT_EQ(Combo->Items()->Count(), 2);
  EXPECT_EQ(Combo->Text(), "320 x 240");
  EXPECT_EQ(Combo->Style(), csDropDown);
  const RECT Place = Inspector->GetEditorRect(1, Inspector->Row());
  EXPECT_EQ(Combo->Left(), Place.left);
  EXPECT_EQ(Combo->Top(), Place.top);
  // A second pick-list row with a fixed list re-uses the same combo in that style.
  TkvInspectorItem* Level = Add("Level", "2");
  Level->PickList()->SetMapList(true);
  Level->PickList()->SetStyle(csDropDownList);
  Level->PickList()->Items()->Add("Low\t1");
  Level->PickList()->Items()->Add("High\t2");
  Inspector->RebuildRows();
  Select(Level);
  EXPECT_EQ(Inspector->ComboBox(), Combo);
  EXPECT_EQ(Combo->Style(), csDropDownList);
  EXPECT_EQ(Combo->Text(), "High") << "a map list shows the display part of the stored value";
  EXPECT_TRUE(Changes.empty());
}

// A value chosen from the list is announced once, at the close-up; leaving the row afterwards
// must not announce it again.
TEST_F(InspectorEditorTest, ChoosingFromTheComboAnnouncesOnce) {
  TkvInspectorItem* Level = Add("Level", "1");
  Level->PickList()->SetMapList(true);
  Level->PickList()->SetStyle(csDropDownList);
  Level->PickList()->Items()->Add("Low\t1");
  Level->PickList()->Items()->Add("High\t2");
  Inspector->RebuildRows();
  Select(Level);
  TkvInspectorComboBox* Combo = Inspector->ComboBox();
  ASSERT_NE(Combo, nullptr);
  ASSERT_TRUE(Combo->Focused());
  InjectKeyStroke(VK_F4);
  Pump();
  ASSERT_TRUE(Combo->IsDroppedDown());
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Combo->Text(), "High");
  EXPECT_EQ(Level->EditText(), "2") << "the stored value, not the shown text";
  EXPECT_EQ(Changes, (std::vector<std::string>{"Level=2"}));
  Select(Text);
  EXPECT_EQ(Changes, (std::vector<std::string>{"Level=2"}));
  // Choosing the entry already shown announces nothing.
  Changes.clear();
  Select(Level);
  EXPECT_FALSE(Combo->Modified()) << "placing";
  InjectKeyStroke(VK_F4);
  Pump();
  EXPECT_FALSE(Combo->Modified()) << "dropped";
  InjectKeyStroke(VK_F4);
  Pump();
  EXPECT_FALSE(Combo->Modified()) << "closed";
  InjectKeyStroke(VK_F4);
  Pump();
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_TRUE(Changes.empty()) << Changes.front();
  Select(Text);
  EXPECT_TRUE(Changes.empty()) << Changes.front();
}

// A handler that puts another value into its own row (the size a camera settled on instead of
// the one chosen) is shown in the open combo, and leaving the row keeps it. What the user is
// choosing meanwhile is not overwritten.
TEST_F(InspectorEditorTest, AValueTheProgramPutsIntoTheOpenRowShowsAndStays) {
  Pick->OnItemChanged =
      TkvInspectorItemChanged([this](TkvDataInspector*, TkvInspectorItem*, const std::string&) {
        Pick->SetEditText("320 x 240");
        Inspector->Refresh();
      });
  Select(Pick);
  TkvInspectorComboBox* Combo = Inspector->ComboBox();
  ASSERT_NE(Combo, nullptr);
  InjectKeyStroke(VK_F4);
  Pump();
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Changes, (std::vector<std::string>{"Pick=320 x 240"}));
  EXPECT_EQ(Combo->Text(), "320 x 240");
  Select(Text);
  EXPECT_EQ(Pick->EditText(), "320 x 240");
  EXPECT_EQ(Changes.size(), 1u);

  // A value the program puts into the row later (a driver's dialog settled on another size)
  // shows at the next paint.
  Pick->OnItemChanged = nullptr;
  Select(Pick);
  Pick->SetEditText("160 x 120");
  Inspector->Refresh();
  Pump();
  EXPECT_EQ(Combo->Text(), "160 x 120");
  Select(Text);
  EXPECT_EQ(Pick->EditText(), "160 x 120");

  // A program's change while the user has typed into the combo leaves the typed text alone.
  Select(Pick);
  Combo->SetText("352 x 288");
  Combo->SetModified(true);
  Pick->SetEditText("320 x 240");
  Inspector->Refresh();
  Pump();
  EXPECT_EQ(Combo->Text(), "352 x 288");
}

TEST_F(InspectorEditorTest, EditButtonHandlerReplacesTheList) {
  TkvInspectorItem* Folder = Add("Folder", "/tmp");
  Folder->PickList()->SetButtonStyle(cbsEllipsis);
  int Calls = 0;
  Folder->OnEditButtonClick = TkvInspectorItemNotifyEvent([&](TkvDataInspector*, TkvInspectorItem* Item) {
    ++Calls;
    Inspector->ComboBox()->SetText("/home");
  });
  Inspector->RebuildRows();
  Select(Folder);
  TkvInspectorComboBox* Combo = Inspector->ComboBox();
  ASSERT_NE(Combo, nullptr);
  InjectKeyStroke(VK_F4);
  Pump();
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(Combo->IsDroppedDown());
  EXPECT_EQ(Folder->EditText(), "/home");
}

// ---- picture masks -----------------------------------------------------------------------------

TEST_F(InspectorEditorTest, ItemPictureIsOwnedAndCopiedOnlyByItsWriter) {
  EXPECT_TRUE(Text->Picture()->PictureMask().empty());
  TkvDBPicture Source;
  Source.SetPictureMask("##:##");
  Source.SetAutoFill(false);
  Text->SetPicture(&Source);
  EXPECT_NE(Text->Picture(), &Source);
  EXPECT_EQ(Text->Picture()->PictureMask(), "##:##");
  EXPECT_FALSE(Text->Picture()->AutoFill());
  // Copying a whole item leaves the picture of the copy alone.
  TkvInspectorItem* Copy = Inspector->Items()->Add();
  Copy->Assign(Text);
  EXPECT_EQ(Copy->EditText(), "abc");
  EXPECT_TRUE(Copy->Picture()->PictureMask().empty());
}

// Typing into the in-place editor of a row with the mask ##:## (auto-fill on).
TEST_F(InspectorEditorTest, PictureMaskTypingInTheInplaceEditor) {
  struct TCase {
    const char* Name;
    const char* Start;
    int SelStart, SelLength;  // SelStart -1: the end of the text
    const char32_t* Typed;
    const char* Expected;
    int Caret;
    int Beeps;
    std::vector<bool> Checks;  // what the check-value handler heard, in order
  };
  const std::vector<TCase> Cases = {
      {"whole text replaced, incomplete", "abc", 0, 3, U"1", "1", 1, 0, {false}},
      {"literal filled in", "", 0, 0, U"12", "12:", 3, 0, {false, false}},
      {"completed", "12:", -1, 0, U"34", "12:34", 5, 0, {false, true}},
      {"error at the end beeps", "12:", -1, 0, U"x", "12:", 3, 1, {}},
      {"full text refuses more", "12:34", -1, 0, U"5", "12:34", 5, 1, {}},
      {"inside the text: left to the window", "12:34", 1, 0, U"x", "1x2:34", 2, 0, {false}},
      {"selection at the end replaced", "12:34", 3, 2, U"5", "12:5", 4, 0, {false}},
  };
  Select(Pick);
  TkvDBPicture Mask;
  Mask.SetPictureMask("##:##");
  Text->SetPicture(&Mask);
  std::vector<bool> Heard;
  Inspector->OnCheckValue = TkvValidateEvent([&](TObject* Sender, bool Passes) {
    EXPECT_EQ(Sender, Inspector->InspectorEdit());
    Heard.push_back(Passes);
  });
  Select(Text);
  TkvDataInspectorEdit* Edit = Inspector->InspectorEdit();
  ASSERT_NE(Edit, nullptr);
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->Picture()->PictureMask(), "##:##") << "taken from the row on focus";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Start);
    const int End = static_cast<int>(std::string(Case.Start).size());
    Edit->SetSelStart(Case.SelStart < 0 ? End : Case.SelStart);
    Edit->SetSelLength(Case.SelLength);
    Heard.clear();
    Beeps = 0;
    InjectText(Case.Typed);
    Pump();
    EXPECT_EQ(Edit->Text(), Case.Expected);
    EXPECT_EQ(Edit->SelStart(), Case.Caret);
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_EQ(Beeps, Case.Beeps);
    EXPECT_EQ(Heard, Case.Checks);
    EXPECT_EQ(Inspector->LastEditText(), Case.Expected);
    EXPECT_EQ(Text->EditText(), Case.Expected);
  }
}

// An incomplete masked text is a change as well: leaving the row announces it, although setting
// the text through the mask clears the window's own modified flag.
TEST_F(InspectorEditorTest, IncompleteMaskedTextIsAnnouncedOnLeavingTheRow) {
  TkvDBPicture Mask;
  Mask.SetPictureMask("##:##");
  Text->SetPicture(&Mask);
  Select(Pick);
  Select(Text);
  TkvDataInspectorEdit* Edit = Inspector->InspectorEdit();
  ASSERT_TRUE(Edit && Edit->Focused());
  Edit->SelectAll();
  InjectText(U"1");
  Pump();
  EXPECT_TRUE(Edit->Modified());
  Select(Pick);
  EXPECT_EQ(Changes, (std::vector<std::string>{"Text=1"}));
}

// The editor can keep the focus while the current row changes; each row is typed against its
// own mask.
TEST_F(InspectorEditorTest, EditorFollowsTheMaskOfEachRow) {
  TkvInspectorItem* Plain = Add("Plain", "free");
  Inspector->RebuildRows();
  TkvDBPicture Mask;
  Mask.SetPictureMask("##:##");
  Text->SetPicture(&Mask);
  Select(Pick);
  Select(Text);
  TkvDataInspectorEdit* Edit = Inspector->InspectorEdit();
  ASSERT_TRUE(Edit && Edit->Focused());
  EXPECT_EQ(Edit->Picture()->PictureMask(), "##:##");
  Inspector->SetActiveItem(Plain);
  Pump();
  ASSERT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->Picture()->PictureMask(), "");
  Edit->SelectAll();
  InjectText(U"x");
  Pump();
  EXPECT_EQ(Plain->EditText(), "x") << "no mask refuses the letter";
}

TEST_F(InspectorEditorTest, CheckPictureTable) {
  struct TCase {
    const char* Mask;
    const char* Text;
    bool Passes;
  };
  const TCase Cases[] = {
      {"##:##", "", true},     {"##:##", "12:34", true}, {"##:##", "12:3", false},
      {"##:##", "12:", false}, {"##:##", "ab", false},   {"", "anything", true},
  };
  TkvDataInspectorEdit* Edit = Inspector->InspectorEdit();
  if (!Edit) {
    Select(Text);
    Edit = Inspector->InspectorEdit();
  }
  ASSERT_NE(Edit, nullptr);
  std::vector<bool> Heard;
  Inspector->OnCheckValue = TkvValidateEvent([&](TObject*, bool Passes) { Heard.push_back(Passes); });
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Mask) + " / " + Case.Text);
    Edit->Picture()->SetPictureMask(Case.Mask);
    Heard.clear();
    EXPECT_EQ(Edit->CheckPicture(Case.Text), Case.Passes);
    EXPECT_EQ(Heard, std::vector<bool>{Case.Passes});
  }
}

// An edit of the library placed in a row takes the row's mask, and from then on keeps its own
// copy rather than one read from a data set.
TEST_F(InspectorEditorTest, AttachedLibraryEditTakesTheRowPicture) {
  auto* Edit = new TkvDBEdit(Form);
  Edit->Picture()->SetPictureMask("###");
  ASSERT_TRUE(Edit->Picture()->PictureMaskFromDataSet());
  TkvInspectorItem* Code = Add("Code", "12:00");
  TkvDBPicture Mask;
  Mask.SetPictureMask("##:##");
  Mask.SetAutoFill(false);
  Code->SetPicture(&Mask);
  Code->SetCustomControl(Edit);
  Inspector->RebuildRows();
  Select(Code);
  ASSERT_EQ(Inspector->ActiveEditorControl(), Edit);
  EXPECT_EQ(Edit->Picture()->PictureMask(), "##:##");
  EXPECT_FALSE(Edit->Picture()->AutoFill());
  EXPECT_FALSE(Edit->Picture()->PictureMaskFromDataSet());
  // A plain edit has no picture to take.
  Select(Rate);
  EXPECT_EQ(Inspector->ActiveEditorControl(), Spin);
}

// ---- posting to a bound field ------------------------------------------------------------------

class InspectorPostTest : public InspectorEditorTest {
 protected:
  void SetUp() override {
    InspectorEditorTest::SetUp();
    Set = new TMemoryDataSet(Form);
    Set->FieldDefs()->Add("Code", ftString, 10);
    Set->FieldDefs()->Add("Stamp", ftDateTime);
    Set->FieldDefs()->Add("Count", ftInteger);
    Set->FieldDefs()->Add("Price", ftFloat);
    Set->Open();
    Set->Append();
    Set->FieldByName("Code")->SetAsString("00:00");
    Set->FieldByName("Count")->SetAsInteger(1);
    Set->FieldByName("Price")->SetAsFloat(1);
    Set->Post();
    Source = new TDataSource(Form);
    Source->SetDataSet(Set);
    Inspector->SetDataSource(Source);
    Code = Bound("Code");
    Stamp = Bound("Stamp");
    Count = Bound("Count");
    Price = Bound("Price");
    Inspector->RebuildRows();
    Pump();
  }
  void TearDown() override {
    Inspector->SetDataSource(nullptr);
    InspectorEditorTest::TearDown();
  }
  TkvInspectorItem* Bound(const std::string& FieldName) {
    TkvInspectorItem* Item = Add(FieldName, "");
    Item->SetDataField(FieldName);
    Item->SetOptions(TkvInspectorItemOptions{});  // the in-place editor for every row
    return Item;
  }
  // What the editor of the active row holds, posted as leaving it would.
  // Enters the Code row from the Price row, as a user does, and types Text over its value.
  void TypeIntoCode(const std::u32string& Text) {
    Select(Price);
    Select(Code);
    TInplaceEdit* Editor = Inspector->InplaceEditor();
    ASSERT_TRUE(Editor && Editor->Focused());
    Editor->SelectAll();
    InjectText(Text);
    Pump();
  }
  void Post(const std::string& Value) {
    Set->Edit();
    Inspector->SetLastEditText(Value);
    Inspector->DataLink()->Modified();
    Inspector->DataLink()->UpdateData();
  }

  TMemoryDataSet* Set = nullptr;
  TDataSource* Source = nullptr;
  TkvInspectorItem *Code, *Stamp, *Count, *Price;
};

TEST_F(InspectorPostTest, DateTextsAndFormattedNumbersAreReadAsValues) {
  auto* CountField = static_cast<TNumericField*>(Set->FieldByName("Count"));
  auto* PriceField = static_cast<TNumericField*>(Set->FieldByName("Price"));
  CountField->SetEditFormat("#,##0.00");
  PriceField->SetEditFormat("#,##0.00");
  const TDateTime Day = EncodeDate(2024, 3, 5);

  Select(Stamp);
  Post(DateToStr(Day));
  EXPECT_EQ(Set->FieldByName("Stamp")->AsDateTime(), Day);

  Select(Count);
  Post(FormatFloat("#,##0.00", 1234.6L));
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1235) << "rounded to the nearest";
  Post("17");
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 17);

  Select(Price);
  Post(FormatFloat("#,##0.00", 4321.25L));
  EXPECT_DOUBLE_EQ(Set->FieldByName("Price")->AsFloat(), 4321.25);

  // Without an edit format the text goes to the field as its edit text.
  PriceField->SetEditFormat("");
  Post("2.5");
  EXPECT_DOUBLE_EQ(Set->FieldByName("Price")->AsFloat(), 2.5);
}

// The first key typed over a selected value puts the record into its edit state, which refreshed
// the editor and lost the selection: the key landed in front of the old value ("x00:00").
TEST_F(InspectorPostTest, TheFirstKeyTypedOverASelectedValueReplacesIt) {
  Select(Price);
  Select(Code);
  ASSERT_EQ(Set->State(), dsBrowse);
  TInplaceEdit* Editor = Inspector->InplaceEditor();
  ASSERT_NE(Editor, nullptr);
  Editor->SelectAll();
  InjectText(U"x");
  Pump();
  EXPECT_EQ(Set->State(), dsEdit);
  EXPECT_EQ(Editor->Text(), "x");
}

// A row hidden above the one being typed into moves it off the row number its editor was placed
// at. Escape then takes back that row's own value, not the value of the row now at that number,
// and what is typed afterwards goes to its own field, announced once.
TEST_F(InspectorPostTest, EscapeAfterTheRowMovedTakesBackItsOwnValue) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoCode(U"zz"));
  TInplaceEdit* Editor = Inspector->InplaceEditor();
  Check->SetVisible(false);
  Pump();
  EXPECT_EQ(Inspector->GetActiveItem(), Code);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Editor->Text(), "00:00");
  InjectText(U"7");  // over the value Escape selected
  Pump();
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Inspector->GetActiveItem(), Stamp);
  EXPECT_EQ(Changes, std::vector<std::string>{"Code=7"});
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "7");
  EXPECT_TRUE(Set->FieldByName("Stamp")->IsNull());
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1);
}

// A bound row hidden while it is typed into: what was typed goes to its own field at once, as
// leaving the row would post it, and no other field takes it.
TEST_F(InspectorPostTest, ARowHiddenWhileTypedIntoPostsToItsOwnField) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoCode(U"zz"));
  Code->SetVisible(false);
  Pump();
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "zz");
  EXPECT_EQ(Changes, std::vector<std::string>{"Code=zz"});
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Changes, std::vector<std::string>{"Code=zz"});
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "zz");
  EXPECT_TRUE(Set->FieldByName("Stamp")->IsNull());
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1);
}

// A bound row hidden by the program while its editor holds a value the field refuses: the
// refusal is reported as leaving the row reports it, not thrown at whoever hid the row; the row
// goes, its field keeps its value, nothing is announced, and the table draws again.
struct TRefusedCase {
  const char* Name;
  const char* Field;
  std::u32string Typed;
  const char* Mask;      // the row's picture mask, when any
  int32_t MaxValue;      // the field's range 0..MaxValue, when not 0
  const char* Reported;  // a part of the report
  const char* Kept;      // the field's value
};

void PrintTo(const TRefusedCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class InspectorRefusedPostTest : public InspectorPostTest,
                                 public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(InspectorRefusedPostTest, ARowHiddenWhileItHoldsARefusedValueReportsTheRefusal) {
  const TRefusedCase& Case = GetParam();
  TkvInspectorItem* Row = Inspector->FindItemByTagString(Case.Field);
  ASSERT_NE(Row, nullptr);
  if (Case.Mask) {
    TkvDBPicture Mask;
    Mask.SetPictureMask(Case.Mask);
    Row->SetPicture(&Mask);
  }
  if (Case.MaxValue) static_cast<TIntegerField*>(Set->FieldByName(Case.Field))->SetMaxValue(Case.MaxValue);
  // The date row gets the shared picker, which leaves the table's last edit text as it is: with the
  // Code row hidden it is the current row, and leaving it would post a refused text still pending.
  Stamp->SetOptions(TkvInspectorItemOptions{iioAutoDateTimePicker});
  const auto TypeIntoRow = [&] {
    Select(Row == Price ? Code : Price);
    Select(Row);
    TInplaceEdit* Editor = Inspector->InplaceEditor();
    ASSERT_TRUE(Editor && Editor->Focused());
    Editor->SelectAll();
    InjectText(Case.Typed);
    Pump();
  };
  ASSERT_NO_FATAL_FAILURE(TypeIntoRow());
  Boxes.clear();

  EXPECT_NO_THROW(Row->SetVisible(false));
  Pump();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find(Case.Reported), std::string::npos) << Boxes[0].Text;
  EXPECT_EQ(Set->FieldByName(Case.Field)->AsString(), Case.Kept);
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Inspector->RowOfItem(Row), -1);
  EXPECT_NE(Inspector->GetActiveItem(), Row);
  EXPECT_EQ(Inspector->RedrawLockCount(), 0);
  // The refused text went with the row: leaving the row now current posts nothing of it.
  Keys({VK_UP, VK_UP});
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), Row == Code ? Case.Kept : "00:00");
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1);
  EXPECT_TRUE(Set->FieldByName("Stamp")->IsNull());

  // Shown again, the row offers its field's value; the same text typed and the row left by a key
  // gives the same report, and the row keeps what was typed for a correction.
  Row->SetVisible(true);
  Pump();
  Select(Row);
  ASSERT_NE(Inspector->InplaceEditor(), nullptr);
  EXPECT_EQ(Inspector->InplaceEditor()->Text(), Case.Kept);
  ASSERT_NO_FATAL_FAILURE(TypeIntoRow());
  const std::string Typed = Inspector->InplaceEditor()->Text();
  Keys({VK_DOWN});
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[1].Text, Boxes[0].Text);
  EXPECT_EQ(Inspector->GetActiveItem(), Row);
  EXPECT_EQ(Inspector->InplaceEditor()->Text(), Typed);
  EXPECT_EQ(Set->FieldByName(Case.Field)->AsString(), Case.Kept);
  EXPECT_TRUE(Changes.empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, InspectorRefusedPostTest,
                         ::testing::Values(TRefusedCase{"NoNumber", "Count", U"zz", nullptr, 0,
                                                        "'zz' is not a valid integer value", "1"},
                                           TRefusedCase{"PastTheRange", "Count", U"99", nullptr, 10,
                                                        "99 is not a valid value", "1"},
                                           TRefusedCase{"FailingTheMask", "Code", U"12:3", "##:##", 0,
                                                        "Invalid input value.", "00:00"}),
                         [](const ::testing::TestParamInfo<TRefusedCase>& Info) { return Info.param.Name; });

// A bound row whose editor is a data-aware edit of its own, holding a value the field refuses,
// left by a key or a click or hidden by the program: as for a row with the table's own editor, the
// refusal is reported once and nothing is announced. A key or a click leaves the row where it is,
// the text there to be corrected; a hidden row gives the text up, so that no later post of the
// record meets it again.
enum class TLeaveRow { ByDown, ByClick, ByHiding, ByScrolling };

const char* LeaveRowName(TLeaveRow Way) {
  switch (Way) {
    case TLeaveRow::ByDown:
      return "ByDown";
    case TLeaveRow::ByClick:
      return "ByClick";
    case TLeaveRow::ByHiding:
      return "ByHiding";
    case TLeaveRow::ByScrolling:
      return "ByScrolling";
  }
  return "";
}

void PrintTo(TLeaveRow Way, std::ostream* Out) {
  *Out << LeaveRowName(Way);
}

class InspectorRefusedControlTest : public InspectorPostTest,
                                    public ::testing::WithParamInterface<TLeaveRow> {};

TEST_P(InspectorRefusedControlTest, ARefusedValueIsReportedOnceAndNotAnnounced) {
  auto* Edit = new TkvDBEdit(Form);
  Count->SetCustomControl(Edit);
  static_cast<TIntegerField*>(Set->FieldByName("Count"))->SetMaxValue(10);
  Inspector->RebuildRows();
  Pump();
  Select(Price);
  Select(Count);
  ASSERT_EQ(Inspector->ActiveEditorControl(), Edit);
  ASSERT_TRUE(Edit->Focused());
  Edit->SelectAll();
  InjectText(U"99");
  Pump();
  ASSERT_EQ(Edit->Text(), "99");
  Boxes.clear();

  if (GetParam() == TLeaveRow::ByDown) {
    Keys({VK_DOWN});
  } else if (GetParam() == TLeaveRow::ByClick) {
    const RECT Cell = Inspector->CellRect(1, Inspector->RowOfItem(Price));
    const POINT At =
        Inspector->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
  } else if (GetParam() == TLeaveRow::ByScrolling) {
    // The table is made short enough that its first rows scroll the edited one out of sight.
    Inspector->SetHeight(3 * 20);
    Pump();
    Inspector->SetTopRow(Inspector->RowOfItem(Count));
    Pump();
    ASSERT_TRUE(Edit->Focused());
    Boxes.clear();
    SendMessage(Inspector->Handle(), WM_VSCROLL, SB_TOP, 0);
    Pump();
    ASSERT_GT(Inspector->RowOfItem(Count), Inspector->TopRow() + Inspector->VisibleRowCount());
  } else {
    EXPECT_NO_THROW(Count->SetVisible(false));
    Pump();
  }
  ASSERT_FALSE(Boxes.empty());
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("99 is not a valid value"), std::string::npos) << Boxes[0].Text;
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1);
  EXPECT_EQ(Inspector->RedrawLockCount(), 0);

  if (GetParam() == TLeaveRow::ByScrolling) {
    // Out of sight the row is still the current one, its value given up as for a hidden row:
    // scrolling back shows the field's value, and nothing reports the refusal again.
    EXPECT_EQ(Inspector->GetActiveItem(), Count);
    EXPECT_FALSE(Edit->Visible());
    SendMessage(Inspector->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    Pump();
    Keys({VK_UP});
    EXPECT_NO_THROW(Set->CheckBrowseMode());
    Pump();
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1);
    return;
  }
  if (GetParam() != TLeaveRow::ByHiding) {
    EXPECT_EQ(Inspector->GetActiveItem(), Count);
    EXPECT_EQ(Inspector->ActiveEditorControl(), Edit);
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->Text(), "99");
    // Corrected, the value goes to the field and is announced once as the row is left.
    Edit->SelectAll();
    InjectText(U"7");
    Pump();
    Keys({VK_DOWN});
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Inspector->GetActiveItem(), Price);
    EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 7);
    EXPECT_EQ(Changes, std::vector<std::string>{"Count=7"});
    return;
  }
  EXPECT_EQ(Inspector->RowOfItem(Count), -1);
  EXPECT_FALSE(Edit->Visible());
  EXPECT_EQ(Inspector->ActiveEditorControl(), nullptr);
  // The refused text went with the row: neither leaving the row now current nor posting the
  // record meets it again.
  Keys({VK_UP});
  EXPECT_NO_THROW(Set->CheckBrowseMode());
  Pump();
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Set->FieldByName("Count")->AsInteger(), 1);
  // Shown again, the row offers its field's value.
  Count->SetVisible(true);
  Pump();
  Select(Count);
  ASSERT_EQ(Inspector->ActiveEditorControl(), Edit);
  EXPECT_EQ(Edit->Text(), "1");
  EXPECT_TRUE(Changes.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, InspectorRefusedControlTest,
                         ::testing::Values(TLeaveRow::ByDown, TLeaveRow::ByClick, TLeaveRow::ByHiding,
                                           TLeaveRow::ByScrolling),
                         [](const ::testing::TestParamInfo<TLeaveRow>& Info) {
                           return LeaveRowName(Info.param);
                         });

TEST_F(InspectorPostTest, TextFailingTheMaskIsNotPosted) {
  TkvDBPicture Mask;
  Mask.SetPictureMask("##:##");
  Code->SetPicture(&Mask);
  Select(Price);
  Select(Code);
  TkvDataInspectorEdit* Edit = Inspector->InspectorEdit();
  ASSERT_TRUE(Edit && Edit->Focused());
  ASSERT_EQ(Edit->Picture()->PictureMask(), "##:##");
  Set->Edit();
  Edit->SetText("12:3");
  Inspector->DataLink()->Modified();
  std::vector<std::string> Errors;
  Inspector->OnValidationErrorUsingMask =
      TkvInspectorValidationError([&](TkvDataInspector*, TkvInspectorItem* Item, std::string& Message,
                                      bool&) { Errors.push_back(Item->TagString() + ": " + Message); });
  Beeps = 0;
  EXPECT_THROW(Inspector->DataLink()->UpdateData(), EInvalidOperation);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Errors,
            (std::vector<std::string>{"Code: Invalid input value.  Use escape key to abandon changes"}));
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "00:00");

  // A handler that takes the error over: no beep, no exception, still not posted.
  Inspector->OnValidationErrorUsingMask = TkvInspectorValidationError(
      [](TkvDataInspector*, TkvInspectorItem*, std::string&, bool& DoDefault) { DoDefault = false; });
  Beeps = 0;
  Inspector->DataLink()->Modified();
  EXPECT_NO_THROW(Inspector->DataLink()->UpdateData());
  EXPECT_EQ(Beeps, 0);
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "00:00");

  // A complete text is posted.
  Edit->SetText("12:34");
  Inspector->DataLink()->Modified();
  Inspector->DataLink()->UpdateData();
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "12:34");
}

TEST_F(InspectorPostTest, PictureThatAllowsInvalidExitPostsAnyText) {
  TkvDBPicture Mask;
  Mask.SetPictureMask("##:##");
  Code->SetPicture(&Mask);
  Code->Picture()->SetAllowInvalidExit(true);
  Select(Price);
  Select(Code);
  TkvDataInspectorEdit* Edit = Inspector->InspectorEdit();
  ASSERT_TRUE(Edit && Edit->Focused());
  Set->Edit();
  Edit->SetText("12:3");
  Inspector->DataLink()->Modified();
  EXPECT_NO_THROW(Inspector->DataLink()->UpdateData());
  EXPECT_EQ(Set->FieldByName("Code")->AsString(), "12:3");
}

}  // namespace
}  // namespace FormsTest
