// The spin edit: the value logic by kind (clamping, reading, writing, stepping dates and times,
// where the stepped part is selected), and the control driven by keys and by holding a button
// down on the manual clock.

#include "kvcontrols/editors/edits/kvspinedit.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/db/datasource.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "tests/kvcontrols/edits/kvedittest.h"

namespace FormsTest {
namespace {

// ---- the value logic -----------------------------------------------------------------------

TEST(KvSpinValue, ClampTable) {
  struct TCase {
    const char* Name;
    double Value, Min, Max, Expected;
  };
  const TCase Cases[] = {
      {"both bounds 0: unbounded", -3.5, 0, 0, -3.5},
      {"above the maximum", 500, 1, 100, 100},
      {"below the minimum", -2, 1, 100, 1},
      {"inside", 42, 1, 100, 42},
      {"minimum above maximum: the lower test wins", 5, 10, 0, 10},
      {"minimum above maximum, value above both", 50, 10, 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(kvSpinClamp(Case.Value, Case.Min, Case.Max), Case.Expected);
  }
}

TEST(KvSpinValue, StepDateAndTimePartsTable) {
  struct TCase {
    const char* Name;
    TDateTime Start;
    TkvDateTimePart Part;
    bool Up, TimeKind;
    TDateTime Expected;
  };
  const TCase Cases[] = {
      {"month up from 31 January: 28 February", EncodeDate(2025, 1, 31), dtpMonth, true, false,
       EncodeDate(2025, 2, 28)},
      {"month up from 31 January in a leap year", EncodeDate(2024, 1, 31), dtpMonth, true, false,
       EncodeDate(2024, 2, 29)},
      {"month down from January wraps to December", EncodeDate(2025, 1, 15), dtpMonth, false, false,
       EncodeDate(2025, 12, 15)},
      {"day up from the month's last day", EncodeDate(2025, 4, 30), dtpDay, true, false,
       EncodeDate(2025, 4, 1)},
      {"day down from the 1st", EncodeDate(2024, 2, 1), dtpDay, false, false, EncodeDate(2024, 2, 29)},
      {"year up from 29 February", EncodeDate(2024, 2, 29), dtpYear, true, false, EncodeDate(2025, 2, 28)},
      {"a date part keeps the time of day", EncodeDate(2025, 3, 3) + EncodeTime(10, 30, 0, 0), dtpDay, true,
       false, EncodeDate(2025, 3, 4) + EncodeTime(10, 30, 0, 0)},
      {"hour up wraps 23 to 0", EncodeTime(23, 15, 0, 0), dtpHour, true, true, EncodeTime(0, 15, 0, 0)},
      {"hour down wraps 0 to 23", EncodeTime(0, 15, 0, 0), dtpHour, false, true, EncodeTime(23, 15, 0, 0)},
      {"minute up wraps", EncodeTime(8, 59, 0, 0), dtpMinute, true, true, EncodeTime(8, 0, 0, 0)},
      {"second down wraps", EncodeTime(8, 1, 0, 0), dtpSecond, false, true, EncodeTime(8, 1, 59, 0)},
      {"AM/PM moves twelve hours", EncodeTime(9, 0, 0, 0), dtpAMPM, true, true, EncodeTime(21, 0, 0, 0)},
      {"a time part keeps the date", EncodeDate(2025, 3, 3) + EncodeTime(10, 0, 0, 0), dtpHour, true, false,
       EncodeDate(2025, 3, 3) + EncodeTime(11, 0, 0, 0)},
      // Before 30 December 1899 the time of day is counted away from a negative day count.
      {"a date part before 1900 keeps the time of day", EncodeDateTime(1850, 12, 31, 10, 0, 0, 0), dtpMonth,
       true, false, EncodeDateTime(1850, 1, 31, 10, 0, 0, 0)},
      {"a year stepped into 1900 keeps the time of day", EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), dtpYear,
       true, false, EncodeDateTime(1900, 12, 29, 6, 0, 0, 0)},
      {"a year stepped back into 1899 keeps the time of day", EncodeDateTime(1900, 1, 2, 18, 0, 0, 0),
       dtpYear, false, false, EncodeDateTime(1899, 1, 2, 18, 0, 0, 0)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_NEAR(kvStepDateTimePart(Case.Start, Case.Part, Case.Up, Case.TimeKind), Case.Expected, 1e-9);
  }
}

TEST(KvSpinValue, SelectionOfTheSteppedPartTable) {
  TFormatSettings MDY = DefaultFormatSettings();
  MDY.ShortDateFormat = "M/d/yyyy";
  TFormatSettings DMY = DefaultFormatSettings();
  DMY.ShortDateFormat = "dd.MM.yyyy";
  DMY.DateSeparator = '.';
  struct TCase {
    const char* Name;
    const TFormatSettings* Settings;
    const char* Text;
    TkvDateTimePart Part;
    bool TimeKind;
    int Start, Length;
  };
  const TCase Cases[] = {
      {"month first in M/d/yyyy", &MDY, "12/25/2025", dtpMonth, false, 0, 2},
      {"day second in M/d/yyyy", &MDY, "12/25/2025", dtpDay, false, 3, 2},
      {"year cut at the blank", &MDY, "12/25/2025 9:30:00 AM", dtpYear, false, 6, 4},
      {"day first in dd.MM.yyyy", &DMY, "07.03.2025", dtpDay, false, 0, 2},
      {"minute after the date", &MDY, "12/25/2025 9:30:00 AM", dtpMinute, false, 13, 2},
      {"second cut at the blank", &MDY, "12/25/2025 9:30:00 AM", dtpSecond, false, 16, 2},
      {"AM/PM after the blank", &MDY, "12/25/2025 9:30:00 AM", dtpAMPM, false, 19, 2},
      {"a time kind is all time", &MDY, "9:30:00", dtpHour, true, 0, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    int Start = -1, Length = -1;
    kvSpinPartSelection(Case.Text, Case.Part, Case.TimeKind, Start, Length, *Case.Settings);
    EXPECT_EQ(Start, Case.Start);
    EXPECT_EQ(Length, Case.Length);
  }
}

// ---- the control ---------------------------------------------------------------------------

class KvSpinEditTest : public TKvEditTest {
 protected:
  void SetUp() override {
    TKvEditTest::SetUp();
    Spin = new TkvDBSpinEdit(Form);
    Spin->SetBounds(10, 10, 120, 24);
    Spin->SetParent(Form);
    Form->Show();
    Park();
  }
  TkvDBSpinEdit* Spin = nullptr;
};

TEST_F(KvSpinEditTest, ValueReadsAndWritesPlainNumbers) {
  EXPECT_EQ(Spin->Text(), "0");
  struct TCase {
    const char* Name;
    const char* Text;
    double Expected;
  };
  Spin->SetMinValue(1);
  Spin->SetMaxValue(100);
  const TCase Reads[] = {
      {"a number", "42", 42},
      {"typed beyond the maximum reads as typed", "500", 500},
      {"empty: the minimum", "", 1},
      {"letters: the minimum", "abc", 1},
      {"a decimal", "2.5", 2.5},
      // Longer than the float test looks: still the minimum, never an exception.
      {"a long text", "1234567890123456789012345678901234567890123456789012345678901234x", 1},
  };
  for (const auto& Case : Reads) {
    SCOPED_TRACE(Case.Name);
    Spin->SetText(Case.Text);
    EXPECT_EQ(Spin->Value(), Case.Expected);
  }
  Spin->SetValue(500);
  EXPECT_EQ(Spin->Text(), "100");
  Spin->SetMinValue(0);
  Spin->SetMaxValue(0);
  Spin->SetValue(-3.5);
  EXPECT_EQ(Spin->Text(), "-3.5");
}

// A number past the range of a double (pasted, or reached by a huge Increment) steps as the
// largest number of its sign, and what a step writes reads back as the same number.
TEST_F(KvSpinEditTest, NumbersPastTheDoubleRangeStepAsTheLargest) {
  constexpr double Largest = std::numeric_limits<double>::max();
  struct TCase {
    const char* Name;
    const char* Text;
    double Increment;
    WORD Key;
    double Expected;
  };
  const TCase Cases[] = {
      {"past the range, stepped up", "1e400", 1, VK_UP, Largest},
      {"negative past the range, stepped down", "-1e400", 1, VK_DOWN, -Largest},
      {"a step past the largest number", "1e308", 1e308, VK_UP, Largest},
  };
  Spin->SetFocus();
  Pump();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Spin->SetIncrement(Case.Increment);
    Spin->SetText(Case.Text);
    Key(Case.Key);
    EXPECT_EQ(Spin->Value(), Case.Expected) << Spin->Text();
    Key(Case.Key);
    EXPECT_EQ(Spin->Value(), Case.Expected) << Spin->Text();
  }
}

TEST_F(KvSpinEditTest, WritingValueAlwaysMarksTheEditModified) {
  // Value has no default, so a form always stores it.
  const TPropertyInfo* Info = GetPropInfo(Spin, "Value");
  ASSERT_NE(Info, nullptr);
  EXPECT_FALSE(Info->HasDefault);
  int Changes = 0;
  Spin->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Spin->SetValue(7);
  EXPECT_EQ(Changes, 1);
  Spin->SetModified(false);
  Spin->SetValue(7);  // the same text: no change event, but modified all the same
  EXPECT_TRUE(Spin->Modified());
  EXPECT_EQ(Changes, 1);
}

TEST_F(KvSpinEditTest, ATypedValueIsClampedWhenTheEditIsLeft) {
  Spin->SetMinValue(1);
  Spin->SetMaxValue(100);
  Spin->SetFocus();
  Pump();
  Spin->SelectAll();
  Type(U"500");
  EXPECT_EQ(Spin->Value(), 500);
  Park();
  EXPECT_EQ(Spin->Text(), "100");
  EXPECT_TRUE(Spin->Modified());
}

// A text the program placed past the bounds, which nobody edited, is left as it is when the focus
// only passes through the edit.
TEST_F(KvSpinEditTest, APlacedValueIsLeftWhenTheFocusPassesThrough) {
  Spin->SetMinValue(0);
  Spin->SetMaxValue(59);
  Spin->SetText("60");
  Spin->SetFocus();
  Pump();
  Park();
  EXPECT_EQ(Spin->Text(), "60");
  EXPECT_FALSE(Spin->Modified());
}

// Entered by the keyboard, the editor's text is selected, so that a number typed replaces it:
// also borderless, as the option rows place it, where the edit keeps a box of lines for its
// formatting rectangle and the plain edit's entry selects nothing.
TEST_F(KvSpinEditTest, EnteredByTheKeyboardTheTextIsReplacedByTyping) {
  for (const TBorderStyle Border : {bsSingle, bsNone}) {
    SCOPED_TRACE(Border == bsNone ? "borderless" : "with a border");
    Spin->SetBorderStyle(Border);
    Spin->SetMaxValue(100);
    Spin->SetValue(5);
    Park();
    Spin->SetFocus();
    Pump();
    Type(U"12");
    EXPECT_EQ(Spin->Text(), "12");
  }
}

// A borderless editor (an option row's) narrowed below its text and widened again shows its text
// from the start: no room is left empty after the text while some of it is scrolled away.
TEST_F(KvSpinEditTest, WidenedAgainTheTextIsInSightFromItsStart) {
  Spin->SetBorderStyle(bsNone);
  Spin->SetMaxValue(100);
  Spin->SetValue(15);
  Spin->SetWidth(120);
  Spin->SetFocus();
  Pump();
  Spin->SetSelStart(2);
  const auto Start = [this] {
    RECT Rect{};
    SendMessageA(Spin->Handle(), EM_GETRECT, 0, LPARAM(&Rect));
    return int(GET_X_LPARAM(SendMessageA(Spin->Handle(), EM_POSFROMCHAR, 0, 0))) - int(Rect.left);
  };
  ASSERT_EQ(Start(), 0);
  Spin->SetWidth(Spin->Width() - 120 + 24);
  Pump();
  Spin->SetWidth(120);
  Pump();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Spin->Text(), "15");
}

TEST_F(KvSpinEditTest, ArrowKeysStepAndLettersBeep) {
  Spin->SetIncrement(2.5);
  Spin->SetFocus();
  Pump();
  int After = 0;
  Spin->AfterDownClick = TNotifyEvent([&](TObject*) { ++After; });
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "5");
  Key(VK_DOWN);
  EXPECT_EQ(Spin->Text(), "2.5");
  EXPECT_EQ(After, 1);
  Beeps = 0;
  Spin->SetSelStart(3);
  Type(U"x1");
  EXPECT_EQ(Spin->Text(), "2.51");
  EXPECT_EQ(Beeps, 1);
}

TEST_F(KvSpinEditTest, WithoutEditorTypingBeepsButTheArrowsStillStep) {
  Spin->SetEditorEnabled(false);
  Spin->SetFocus();
  Pump();
  Beeps = 0;
  Type(U"7");
  Key(VK_DELETE);
  Key(VK_BACK);
  EXPECT_EQ(Spin->Text(), "0");
  EXPECT_EQ(Beeps, 3);
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "1");
}

TEST_F(KvSpinEditTest, UpStepsTheDatePartUnderTheCaret) {
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.ShortDateFormat = "M/d/yyyy";
  TScopedFormatSettings Locale(Settings);
  Spin->SetUnboundDataType(kvEdtDate);
  Spin->SetText("1/31/2025");
  Spin->SetFocus();
  Pump();
  Spin->SetSelStart(0);  // in the month
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "2/28/2025");
  EXPECT_EQ(Spin->SelStart(), 0);
  EXPECT_EQ(Spin->SelLength(), 1);
}

// A date and time before 1900 in a date-time edit reads as shown, and Up steps the part under
// the caret with the time of day kept.
TEST_F(KvSpinEditTest, UpStepsADateAndTimeBefore1900) {
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.ShortDateFormat = "M/d/yyyy";
  Settings.DateSeparator = '/';
  Settings.LongTimeFormat = "hh:nn:ss";
  TScopedFormatSettings Locale(Settings);
  Spin->SetUnboundDataType(kvEdtDateTime);
  Spin->SetText("12/31/1850 10:00:00");
  EXPECT_NEAR(Spin->Value(), EncodeDateTime(1850, 12, 31, 10, 0, 0, 0), 1e-9);
  Spin->SetFocus();
  Pump();
  Spin->SetSelStart(0);  // in the month
  Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "1/31/1850 10:00:00");
}

TEST_F(KvSpinEditTest, HoldingAButtonRepeatsAfter400ThenEvery100Ms) {
  TkvTimerSpeedButton* Up = Spin->SpinButton()->UpButton();
  const POINT Centre = Up->ClientToScreen(POINT{Up->Width() / 2, Up->Height() / 2});
  InjectMouseButton(VK_LBUTTON, true, Centre.x, Centre.y);
  Pump();
  EXPECT_EQ(Spin->Text(), "0");  // a press alone does not step
  Advance(390);
  EXPECT_EQ(Spin->Text(), "0");
  Advance(20);  // 410 ms: the first repeat
  EXPECT_EQ(Spin->Text(), "1");
  Advance(200);  // 610 ms: two more
  EXPECT_EQ(Spin->Text(), "3");
  InjectMouseButton(VK_LBUTTON, false, Centre.x, Centre.y);
  Pump();
  EXPECT_EQ(Spin->Text(), "4");  // and one at the release
  Advance(500);
  EXPECT_EQ(Spin->Text(), "4");
  EXPECT_TRUE(Spin->Focused());
}

// The focus taken elsewhere while a button is held (a message box, another window) ends the
// repeat: the value stops changing and the edit does not pull the focus back.
TEST_F(KvSpinEditTest, FocusLostWhileAButtonIsHeldEndsTheRepeat) {
  TkvTimerSpeedButton* Up = Spin->SpinButton()->UpButton();
  const POINT Centre = Up->ClientToScreen(POINT{Up->Width() / 2, Up->Height() / 2});
  InjectMouseButton(VK_LBUTTON, true, Centre.x, Centre.y);
  Pump();
  Advance(410);
  EXPECT_EQ(Spin->Text(), "1");
  Parking->SetFocus();
  Pump();
  Advance(500);
  EXPECT_EQ(Spin->Text(), "1");
  EXPECT_TRUE(Parking->Focused());
  InjectMouseButton(VK_LBUTTON, false, Centre.x, Centre.y);
  Pump();
  Advance(500);
  EXPECT_EQ(Spin->Text(), "1");
}

// A step's handlers may free the edit (a form that drops its editor). The step runs from the
// button's own click, where nothing else holds the edit: it must not be used once freed.
TEST_F(KvSpinEditTest, AnEditFreedByAStepHandlerIsLeftAlone) {
  for (const int Which : {0, 1, 2}) {
    SCOPED_TRACE(Which == 0 ? "BeforeUpClick" : Which == 1 ? "OnChange" : "AfterUpClick");
    auto* Edit = new TkvDBSpinEdit(Form);
    Edit->SetBounds(10, 100, 120, 24);
    Edit->SetParent(Form);
    Pump();
    const TNotifyEvent FreeIt([&](TObject*) {
      Edit->Free();
      Edit = nullptr;
    });
    (Which == 0 ? Edit->BeforeUpClick : Which == 1 ? Edit->OnChange : Edit->AfterUpClick) = FreeIt;
    TkvTimerSpeedButton* Up = Edit->SpinButton()->UpButton();
    const POINT Centre = Up->ClientToScreen(POINT{Up->Width() / 2, Up->Height() / 2});
    InjectMouseClick(VK_LBUTTON, Centre.x, Centre.y);
    Pump();
    EXPECT_EQ(Edit, nullptr);
    Advance(1000);
  }
}

TEST_F(KvSpinEditTest, TheButtonSitsAtTheRightEdgeAndSplitsInTwo) {
  TkvSpinButton* Button = Spin->SpinButton();
  EXPECT_EQ(Button->Left() + Button->Width(), Spin->ClientWidth());
  EXPECT_GE(Button->Width(), 15);
  EXPECT_EQ(Button->UpButton()->Height(), Button->Height() / 2);
  EXPECT_EQ(Button->DownButton()->Top(), Button->Height() / 2 - 1);
  EXPECT_EQ(Spin->GetTextRight(), Button->Left() - 1);
}

TEST_F(KvSpinEditTest, ABoundIntegerFieldIsSteppedAndWritten) {
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Count", ftInteger);
  Data->Open();
  Data->AppendRecord({7});
  Data->First();
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  Spin->SetDataSource(Source);
  Spin->SetDataField("Count");
  Spin->SetMaxValue(9);
  Spin->SetMinValue(1);
  EXPECT_EQ(Spin->Text(), "7");
  Spin->SetFocus();
  Pump();
  for (int Step = 0; Step < 4; ++Step) Key(VK_UP);
  EXPECT_EQ(Spin->Text(), "9");  // clamped at the maximum
  EXPECT_EQ(Data->State(), dsEdit);
  Park();
  EXPECT_EQ(Data->FieldByName("Count")->AsInteger(), 9);
  // A text the field cannot hold reads as the minimum instead of failing.
  Spin->SetText("x");
  EXPECT_EQ(Spin->Value(), 1);
}

// Stepped beyond what 64 bits hold, a bound integer stays that large (for the field to refuse
// when the edit is left) instead of wrapping round to the most negative number.
TEST_F(KvSpinEditTest, ABoundIntegerPastThe64BitRangeDoesNotWrap) {
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Count", ftInteger);
  Data->Open();
  Data->AppendRecord({7});
  Data->First();
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  Spin->SetDataSource(Source);
  Spin->SetDataField("Count");
  Spin->SetFocus();
  Pump();
  struct TCase {
    const char* Name;
    std::u32string Typed;
    int Key;
    double Expected;
  } const Cases[] = {
      {"far above", U"99999999999999999999", VK_UP, 1e20},
      {"far below", U"-99999999999999999999", VK_DOWN, -1e20},
      {"a whole number a double holds exactly", U"9007199254740990", VK_UP, 9007199254740991.0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Spin->SelectAll();
    Type(Case.Typed);
    Spin->SetSelStart(0);
    Key(Case.Key);
    EXPECT_EQ(Spin->Value(), Case.Expected) << Spin->Text();
  }
}

}  // namespace
}  // namespace FormsTest
