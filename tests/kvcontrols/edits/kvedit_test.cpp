// The data-aware edit: typing through a picture mask, Space completion of dates and times, the
// numeric key filter of bound fields, the window read-only rules, a bound edit writing its field,
// text outside ASCII, and the text it paints itself while unfocused.

#include "kvcontrols/editors/edits/kvedit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/forms/core/clipboard.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "tests/kvcontrols/edits/kvedittest.h"

namespace FormsTest {
namespace {

class KvEditTest : public TKvEditTest {
 protected:
  void SetUp() override {
    TKvEditTest::SetUp();
    Edit = new TkvDBEdit(Form);
    Edit->SetBounds(10, 10, 160, 24);
    Edit->SetParent(Form);
    Other = new TkvDBEdit(Form);
    Other->SetBounds(10, 50, 160, 24);
    Other->SetParent(Form);
    Form->Show();
    Park();
  }
  TkvDBEdit* Edit = nullptr;
  TkvDBEdit* Other = nullptr;
};

// ---- picture masks -------------------------------------------------------------------------

struct TPictureCase {
  const char* Name;
  const char* Mask;
  bool AutoFill;
  const char* Start;
  int Caret;  // -1: the end
  std::u32string Typed;
  const char* Expected;
  int Beeps;
  int Passing;  // OnCheckValue(true) count
  int Failing;  // OnCheckValue(false) count
};

const TPictureCase PictureCases[] = {
    // Digits fill the mask; auto-fill writes the literal before the caret gets there.
    {"auto-fill adds the literal", "##-##", true, "", 0, U"12", "12-", 0, 0, 2},
    {"complete text", "##-##", true, "", 0, U"1234", "12-34", 0, 1, 3},
    // A letter where a digit belongs, typed at the end, is refused with a beep and not reported.
    {"error at the end beeps", "##-##", true, "1", -1, U"x", "1", 1, 0, 0},
    // Inside the text the window takes the key, and the check reports a failing text.
    {"error inside is let through", "###", false, "12", 1, U"x", "1x2", 0, 0, 1},
    // Upper-casing letters: & makes a letter upper case.
    {"letters change case", "&&&", true, "", 0, U"abc", "ABC", 0, 1, 2},
    // Without auto-fill the literal must be typed.
    {"no auto-fill", "##-##", false, "", 0, U"12-", "12-", 0, 0, 3},
};

TEST_F(KvEditTest, PictureMaskTypingTable) {
  for (const auto& Case : PictureCases) {
    SCOPED_TRACE(Case.Name);
    Edit->Picture()->SetPictureMask(Case.Mask);
    Edit->Picture()->SetAutoFill(Case.AutoFill);
    Edit->SetText(Case.Start);
    Edit->SetFocus();
    Pump();
    Edit->SetSelStart(Case.Caret < 0 ? int(Utf8Length(Case.Start)) : Case.Caret);
    Edit->SetSelLength(0);
    int Passing = 0, Failing = 0;
    Edit->OnCheckValue = TkvValidateEvent([&](TObject*, bool Passes) { ++(Passes ? Passing : Failing); });
    Beeps = 0;
    Type(Case.Typed);
    Edit->OnCheckValue = TkvValidateEvent();
    EXPECT_EQ(Edit->Text(), Case.Expected);
    EXPECT_EQ(Beeps, Case.Beeps);
    EXPECT_EQ(Passing, Case.Passing);
    EXPECT_EQ(Failing, Case.Failing);
  }
}

TEST_F(KvEditTest, ExitWithAnInvalidPictureTextKeepsTheFocusUnlessAllowed) {
  Edit->Picture()->SetPictureMask("##-##");
  Edit->SetFocus();
  Pump();
  Type(U"12");
  Beeps = 0;
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Edit->Focused());
  EXPECT_TRUE(Edit->DoExitPictureError());
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Edit->SelLength(), 3);  // the whole text is selected

  Edit->Picture()->SetAllowInvalidExit(true);
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Other->Focused());
  EXPECT_FALSE(Edit->DoExitPictureError());
}

// ---- Space completion ----------------------------------------------------------------------

TEST_F(KvEditTest, SpaceCompletesADateInTheLocaleOrder) {
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.ShortDateFormat = "M/d/yyyy";
  Settings.DateSeparator = '/';
  TScopedFormatSettings Locale(Settings);
  FClock->SetNow(EncodeDate(2026, 3, 7) + EncodeTime(15, 4, 5, 0));
  Edit->SetFocus();
  Pump();
  // A date kind stops at the whole date; a date-and-time kind goes on to the time (it used to
  // stop there too, the Space swallowed).
  const struct {
    TkvEditDataType Kind;
    std::vector<const char*> Steps;
  } Kinds[] = {
      {kvEdtDate, {"3/", "3/7/", "3/7/2026", "3/7/2026"}},
      {kvEdtDateTime,
       {"3/", "3/7/", "3/7/2026", "3/7/2026 ", "3/7/2026 3:", "3/7/2026 3:04:", "3/7/2026 3:04:05",
        "3/7/2026 3:04:05 PM"}},
  };
  for (const auto& Kind : Kinds) {
    Edit->SetUnboundDataType(Kind.Kind);
    Edit->SetText("");
    for (const char* Expected : Kind.Steps) {
      SCOPED_TRACE(Expected);
      Type(U" ");
      EXPECT_EQ(Edit->Text(), Expected);
    }
  }
  // A text typed by hand first gets its separator.
  Edit->SetText("12");
  Edit->SetSelStart(2);
  Type(U" ");
  EXPECT_EQ(Edit->Text(), "12/");
}

TEST_F(KvEditTest, SpaceCompletesATimeWithAnAmPmMarker) {
  FClock->SetNow(EncodeDate(2026, 3, 7) + EncodeTime(15, 4, 5, 0));
  Edit->SetUnboundDataType(kvEdtTime);
  Edit->SetFocus();
  Pump();
  const char* Steps[] = {"3:", "3:04:", "3:04:05", "3:04:05 PM", "3:04:05 PM"};
  for (const char* Expected : Steps) {
    SCOPED_TRACE(Expected);
    Type(U" ");
    EXPECT_EQ(Edit->Text(), Expected);
  }
  EXPECT_TRUE(Edit->Modified());
}

TEST_F(KvEditTest, SpaceIsAnOrdinaryKeyWithCtrlOrWithoutAutoFillDate) {
  Edit->SetUnboundDataType(kvEdtTime);
  Edit->SetAutoFillDate(false);
  Edit->SetFocus();
  Pump();
  Type(U" ");
  EXPECT_EQ(Edit->Text(), " ");
}

// ---- unbound edits -------------------------------------------------------------------------

TEST_F(KvEditTest, ANewEditAcceptsTypingUnlessReadOnly) {
  EXPECT_TRUE(Edit->WindowReadOnly());  // made read-only at the window level
  Edit->SetFocus();
  Pump();
  Type(U"ab");
  EXPECT_EQ(Edit->Text(), "ab");
  EXPECT_FALSE(Edit->WindowReadOnly());

  Other->SetReadOnly(true);
  Other->SetText("keep");
  Other->SetFocus();
  Pump();
  Beeps = 0;
  Type(U"x");
  Key(VK_DELETE);
  EXPECT_EQ(Other->Text(), "keep");
}

// A borderless edit is multi-line only to place its text: Enter, Ctrl+M and Ctrl+J (the line
// breaks a key can type) put no line break into its one line unless WantReturns asks for them.
TEST_F(KvEditTest, LineBreaksOnlyWithWantReturns) {
  auto* Spin = new TkvDBSpinEdit(Form);
  Spin->SetBounds(10, 90, 120, 20);
  Spin->SetBorderStyle(bsNone);
  Spin->SetParent(Form);
  Edit->SetBorderStyle(bsNone);
  struct TCase {
    const char* Name;
    TkvDBCustomEdit* Control;
    bool Want;
  } const Cases[] = {{"number", Spin, false}, {"text", Edit, false}, {"text with WantReturns", Edit, true}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Control->SetWantReturns(Case.Want);
    Case.Control->SetFocus();
    Pump();
    ASSERT_TRUE(GetWindowLongA(Case.Control->Handle(), GWL_STYLE) & LONG(ES_MULTILINE));
    Type(U"5");  // typing lifts the new edit's read-only window
    Case.Control->SetText("20");
    Case.Control->SetSelStart(0);
    Key('M', true);
    Key('J', true);
    Key(VK_RETURN);
    const std::string Text = Case.Control->Text();
    EXPECT_EQ(Text.find_first_of("\r\n") != std::string::npos, Case.Want) << Text;
    EXPECT_NE(Text.find("20"), std::string::npos);
  }
}

// Pasted text with line breaks goes into a borderless edit as into a single-line one: up to its
// first break (the option rows' number edits are borderless); WantReturns takes every line.
TEST_F(KvEditTest, PastedLineBreaksOnlyWithWantReturns) {
  auto* Spin = new TkvDBSpinEdit(Form);
  Spin->SetBounds(10, 90, 120, 20);
  Spin->SetBorderStyle(bsNone);
  Spin->SetParent(Form);
  Edit->SetBorderStyle(bsNone);
  struct TCase {
    const char* Name;
    TkvDBCustomEdit* Control;
    bool Want;
    const char* Pasted;
    const char* Expected;
  } const Cases[] = {
      {"number with its line end", Spin, false, "42\r\n", "42"},
      {"number over two lines", Spin, false, "12\n34", "12"},
      {"text with a lone CR", Edit, false, "one\rtwo", "one"},
      {"a break first: the selection goes", Edit, false, "\r\nlater", ""},
      {"text with WantReturns", Edit, true, "one\r\ntwo", "one\r\ntwo"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.Control->SetWantReturns(Case.Want);
    Case.Control->SetText("7");
    Case.Control->SetFocus();
    Pump();
    ASSERT_TRUE(GetWindowLongA(Case.Control->Handle(), GWL_STYLE) & LONG(ES_MULTILINE));
    Case.Control->SelectAll();
    Clipboard()->SetAsText(Case.Pasted);
    Key('V', true);
    EXPECT_EQ(Case.Control->Text(), Case.Expected);
    EXPECT_TRUE(Case.Control->Modified());
    Park();
  }
  Spin->SetText("5");
  Spin->SetFocus();
  Pump();
  Spin->SelectAll();
  Clipboard()->SetAsText("42\r\n");
  Key('V', true);
  EXPECT_EQ(Spin->Value(), 42);
}

TEST_F(KvEditTest, EveryTextChangeOfAnUnboundEditMarksItModified) {
  Edit->SetText("program");
  EXPECT_TRUE(Edit->Modified());
  // Entering clears it again, so a commit sees only what the user did.
  Edit->SetFocus();
  Pump();
  EXPECT_FALSE(Edit->Modified());
  EXPECT_EQ(Edit->StartValue(), "program");
  // Escape gives back the text of the entry.
  Type(U"!");
  Key(VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), "program");
  EXPECT_FALSE(Edit->Modified());
}

TEST_F(KvEditTest, CyrillicTextCountsCharacters) {
  Edit->SetFocus();
  Pump();
  Type(U"Привет");
  EXPECT_EQ(Edit->Text(), "Привет");
  EXPECT_EQ(Edit->SelStart(), 6);
  Key(VK_BACK);
  EXPECT_EQ(Edit->Text(), "Приве");
  // A picture mask of letters takes Cyrillic letters and makes them upper case.
  Other->Picture()->SetPictureMask("&&&");
  Other->SetFocus();
  Pump();
  Type(U"жук");
  EXPECT_EQ(Other->Text(), "ЖУК");
}

// ---- bound edits ---------------------------------------------------------------------------

class KvBoundEditTest : public KvEditTest {
 protected:
  void SetUp() override {
    KvEditTest::SetUp();
    Data = new TMemoryDataSet(Form);
    Data->FieldDefs()->Add("Name", ftString, 10);
    Data->FieldDefs()->Add("Price", ftFloat);
    Data->Open();
    Data->AppendRecord({"Tea", 2.5});
    Data->First();
    Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Name");
    Other->SetDataSource(Source);
    Other->SetDataField("Price");
    Pump();
  }
  TMemoryDataSet* Data = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(KvBoundEditTest, TypingPostsIntoTheFieldWhenTheEditIsLeft) {
  EXPECT_EQ(Edit->Text(), "Tea");
  EXPECT_EQ(Edit->MaxLength(), 10);  // from the field's size
  Edit->SetFocus();
  Pump();
  Edit->SelectAll();
  Type(U"Coffee");
  EXPECT_EQ(Data->State(), dsEdit);
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), "Coffee");
  Data->Post();
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), "Coffee");
  EXPECT_EQ(Edit->Text(), "Coffee");
}

TEST_F(KvBoundEditTest, AValueTheFieldRefusesKeepsTheEditFocusedAndModified) {
  Data->FieldByName("Name")->OnValidate = TFieldNotifyEvent([](TField* Field) {
    if (Field->AsString() == "Bad") DatabaseError("Not a name");
  });
  Edit->SetFocus();
  Pump();
  Edit->SelectAll();
  Type(U"Bad");
  Other->SetFocus();
  Pump();
  // The refused text stays in the edit, selected, focused and still waiting to be written.
  EXPECT_TRUE(Edit->Focused());
  EXPECT_TRUE(Edit->Modified());
  EXPECT_EQ(Edit->Text(), "Bad");
  EXPECT_EQ(Edit->SelLength(), 3);
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), "Tea");
  // Once mended, leaving writes it.
  Edit->SelectAll();
  Type(U"Good");
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), "Good");
}

// A number typed under a display format goes into the field as a number: past the integer
// field's range the field refuses it (it was wrapped into the range), and an exponent counts.
TEST_F(KvBoundEditTest, NumbersTypedUnderADisplayFormatKeepTheirValue) {
  Data->Close();
  Data->FieldDefs()->Clear();
  Data->FieldDefs()->Add("Count", ftInteger);
  Data->FieldDefs()->Add("Price", ftFloat);
  Data->Open();
  Data->AppendRecord({7, 2.5});
  Data->First();
  static_cast<TNumericField*>(Data->FieldByName("Count"))->SetDisplayFormat("#,##0");
  static_cast<TNumericField*>(Data->FieldByName("Price"))->SetDisplayFormat("0.00");
  Edit->SetDataField("Count");
  Pump();
  struct TCase {
    const char* Typed;
    bool Refused;
  };
  for (const TCase Case : {TCase{"99999999999", true}, TCase{"2147483648", true}, TCase{"1234", false}}) {
    SCOPED_TRACE(Case.Typed);
    Edit->SetFocus();
    Pump();
    Edit->SelectAll();
    Type(std::u32string(Case.Typed, Case.Typed + strlen(Case.Typed)));
    Other->SetFocus();
    Pump();
    EXPECT_EQ(Edit->Focused(), Case.Refused);
    if (Case.Refused) {
      EXPECT_EQ(Data->FieldByName("Count")->AsInteger(), 7);
      Data->Cancel();
      Pump();
    } else {
      EXPECT_EQ(Data->FieldByName("Count")->AsInteger(), 1234);
    }
  }
  Other->SetFocus();
  Pump();
  Other->SelectAll();
  Type(U"1e3");
  Edit->SetFocus();
  Pump();
  EXPECT_EQ(Data->FieldByName("Price")->AsFloat(), 1000.0);
  // Past the double's range the field refuses it, as it refuses the same text without a format.
  Other->SetFocus();
  Pump();
  Other->SelectAll();
  Type(U"1e400");
  Edit->SetFocus();
  Pump();
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(Data->FieldByName("Price")->AsFloat(), 1000.0);
}

TEST_F(KvBoundEditTest, ReadOnlyOnABoundEditLeavesTheWindowToTheLink) {
  Edit->SetReadOnly(true);
  EXPECT_TRUE(Edit->ReadOnly());
  EXPECT_TRUE(Edit->WindowReadOnly());  // the link is not editing
  Edit->SetFocus();
  Pump();
  Type(U"x");
  EXPECT_EQ(Edit->Text(), "Tea");
  EXPECT_EQ(Data->State(), dsBrowse);
}

TEST_F(KvBoundEditTest, AFormattedFloatFieldFiltersKeys) {
  auto* Price = static_cast<TFloatField*>(Data->FieldByName("Price"));
  Price->SetDisplayFormat("0.00");
  Other->SetFocus();
  Pump();
  Other->SelectAll();
  Beeps = 0;
  Type(U"1a.5e");
  EXPECT_EQ(Other->Text(), "1.5e");
  EXPECT_EQ(Beeps, 1);
}

// ---- own painting --------------------------------------------------------------------------

TEST_F(KvEditTest, UnfocusedRightAlignedTextIsPaintedAtTheRightEdge) {
  Edit->SetUnboundAlignment(taRightJustify);
  Edit->SetText("42");
  Edit->Repaint();
  Pump();
  const int Right = InkRight(Edit), Left = InkLeft(Edit);
  EXPECT_GT(Left, Edit->ClientWidth() / 2);
  EXPECT_GE(Right, Edit->ClientWidth() - 8);
  // Focused, the window paints: left aligned again.
  Edit->SetFocus();
  Pump();
  Edit->Repaint();
  Pump();
  EXPECT_LT(InkLeft(Edit), Edit->ClientWidth() / 2);
}

// Right-aligned editing, and reading from the right, keep what is typed at the right edge while
// the window paints the focused edit; a click there places the caret among those letters.
TEST_F(KvEditTest, RightAlignedEditingTypesAtTheRightEdge) {
  const auto Check = [this](TkvDBEdit* Target, const char* Name) {
    SCOPED_TRACE(Name);
    Target->SetFocus();
    Pump();
    Type(U"4711");
    Target->Repaint();
    Pump();
    EXPECT_EQ(Target->Text(), "4711");
    EXPECT_GT(InkLeft(Target), Target->ClientWidth() / 2);
    EXPECT_GE(InkRight(Target), Target->ClientWidth() - 10);
    // A click on the right half of the first letter puts the caret after it.
    const int From = GET_X_LPARAM(SendMessageA(Target->Handle(), EM_POSFROMCHAR, 0, 0));
    const int To = GET_X_LPARAM(SendMessageA(Target->Handle(), EM_POSFROMCHAR, 1, 0));
    const POINT At = Target->ClientToScreen(POINT{(From + 3 * To) / 4, Target->ClientHeight() / 2});
    InjectMouseClick(VK_LBUTTON, At.x, At.y);
    Pump();
    EXPECT_EQ(Target->SelStart(), 1);
    SaveClientPng(Target, std::string("kvedit_rightediting_") + Name);
    Park();
  };
  Edit->SetEditAlignment(eaRightAlignEditing);
  Check(Edit, "aligned");
  // An edit made to read from the right.
  auto* Reading = new TkvDBEdit(Form);
  Reading->SetBiDiMode(bdRightToLeft);
  Reading->SetBounds(10, 90, 160, 24);
  Reading->SetParent(Form);
  Pump();
  Check(Reading, "rtl");
}

// The reading order changed on an edit whose window is already made: the text the user edits
// follows at once, whether the edit or its form was switched, and goes back to the left when the
// order is switched back. The focused edit keeps the focus and its text meanwhile.
TEST_F(KvEditTest, ReadingOrderSwitchedOnAMadeWindowMovesTheEditedText) {
  const struct {
    const char* Name;
    std::function<void(TBiDiMode)> Switch;
  } Cases[] = {
      {"the edit itself", [this](TBiDiMode Mode) { Edit->SetBiDiMode(Mode); }},
      {"its form", [this](TBiDiMode Mode) { Form->SetBiDiMode(Mode); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Setting the edit's own order let go of its form's: take it up again.
    Edit->SetParentBiDiMode(true);
    Edit->SetText("");
    Edit->SetFocus();
    Pump();
    Type(U"4711");
    ASSERT_TRUE(Edit->HandleAllocated());
    Case.Switch(bdRightToLeft);
    Pump();
    Edit->Repaint();
    Pump();
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->Text(), "4711");
    EXPECT_GT(InkLeft(Edit), Edit->ClientWidth() / 2);
    EXPECT_GE(InkRight(Edit), Edit->ClientWidth() - 10);
    SaveClientPng(Edit, std::string("kvedit_switchedrtl_") + (&Case == Cases ? "edit" : "form"));
    Case.Switch(bdLeftToRight);
    Pump();
    Edit->Repaint();
    Pump();
    EXPECT_LT(InkLeft(Edit), Edit->ClientWidth() / 2);
    Park();
  }
}

TEST_F(KvEditTest, PasswordCharactersHideEveryCharacterOfOwnPainting) {
  Edit->SetUnboundAlignment(taCenter);
  Edit->SetPasswordChar(U'*');
  Edit->SetText("ab");
  Other->SetUnboundAlignment(taCenter);
  Other->SetPasswordChar(U'*');
  Other->SetText("abcd");
  Form->Repaint();
  Pump();
  // Four stars take about twice the room of two.
  const int Two = InkRight(Edit) - InkLeft(Edit), Four = InkRight(Other) - InkLeft(Other);
  EXPECT_GT(Four, Two + Two / 2);
}

TEST_F(KvEditTest, NonFocusColorFillsTheUnfocusedEdit) {
  Edit->Frame()->SetEnabled(true);
  Edit->Frame()->SetNonFocusColor(clYellow);
  Edit->SetText("x");
  Form->Repaint();
  Pump();
  EXPECT_EQ(PixelAt(Edit, Edit->ClientWidth() - 3, 3), TColor(clYellow));
  Edit->SetFocus();
  Pump();
  Edit->Repaint();
  Pump();
  EXPECT_EQ(PixelAt(Edit, Edit->ClientWidth() - 3, 3), TColor(ColorToRGB(clWindow)));
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

// The free routine the in-place editors of grids type through.
TEST_F(KvEditTest, PictureMaskKeyPressRoutineTable) {
  struct TCase {
    const char* Name;
    const char* Start;
    int SelStart, SelLength;
    char32_t Key;
    bool Handled;
    const char* Expected;
    int Caret;
    int Beeps;
  };
  const TCase Cases[] = {
      {"caret inside: not handled, key kept", "12", 1, 0, U'3', false, "12", 1, 0},
      {"at the end, auto-filled", "1", 1, 0, U'2', true, "12-", 3, 0},
      {"whole text selected", "12-3", 0, 4, U'9', true, "9", 1, 0},
      {"an error beeps", "12-", 3, 0, U'x', true, "12-", 3, 1},
      {"control characters are not handled", "1", 1, 0, char32_t(8), false, "1", 1, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Start);
    Edit->SetSelStart(Case.SelStart);
    Edit->SetSelLength(Case.SelLength);
    Beeps = 0;
    char32_t Key = Case.Key;
    EXPECT_EQ(kvPictureMaskKeyPress(Edit, "##-##", true, Key), Case.Handled);
    EXPECT_EQ(Key, Case.Handled ? char32_t(0) : Case.Key);
    EXPECT_EQ(Edit->Text(), Case.Expected);
    EXPECT_EQ(Edit->SelStart(), Case.Caret);
    EXPECT_EQ(Beeps, Case.Beeps);
  }
}

}  // namespace
}  // namespace FormsTest

namespace FormsTest {
namespace {

TEST_F(KvEditTest, OnKeyPressCanDiscardTyping) {
  // The program's file and folder editors discard every typed key this way.
  Edit->OnKeyPress = TKeyPressEvent([](TObject*, char32_t& Key) {
    if (Key != U'k') Key = 0;
  });
  Edit->SetFocus();
  Pump();
  Type(U"akb");
  EXPECT_EQ(Edit->Text(), "k");
}

}  // namespace
}  // namespace FormsTest
