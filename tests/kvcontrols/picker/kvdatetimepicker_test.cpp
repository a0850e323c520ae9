// The date/time picker: its value and text, the range, and keyboard editing through the real
// message path (keys injected headless, the clock fixed).

#include "kvcontrols/editors/picker/kvdatetimepicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kvcontrols/editors/edits/kvedit.h"
#include "platform/backends/headless/headless.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/datetime.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/forms_fixture.h"

namespace FormsTest {
namespace {

TDateTime At(int Hour, int Min, int Sec = 0) {
  return EncodeTime(Hour, Min, Sec, 0);
}

class PickerTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 300, 200);
    Picker = new TkvDBDateTimePicker(Form);
    Picker->SetName("Picker");
    Picker->SetBounds(10, 10, 150, 24);
    Picker->SetParent(Form);
    Other = new TTestBox(Form);
    Other->SetBounds(10, 60, 100, 20);
    Other->SetParent(Form);
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  // The option tables' time editor.
  void MakeTimePicker(TDateTime Value) {
    Picker->SetUnboundDataType(kvDTEdtTime);
    Picker->SetDisplayFormat("hh:mm:ss");
    Picker->SetTime(Value);
  }
  void MakeDatePicker(const char* Format, TDateTime Value) {
    Picker->SetUnboundDataType(kvDTEdtDate);
    Picker->SetDisplayFormat(Format);
    Picker->SetDate(Value);
  }
  void Focus() {
    Form->Show();
    Pump();
    Picker->SetFocus();
    Pump();
  }
  // Typed text, each character through its key.
  void TypeDigits(const char* Digits) {
    for (const char* C = Digits; *C; ++C) Keys({*C});
  }
  std::string Selected() { return Picker->SelText(); }

  TForm* Form = nullptr;
  TkvDBDateTimePicker* Picker = nullptr;
  TTestBox* Other = nullptr;
};

// ---- value and text ----------------------------------------------------------------------------

TEST_F(PickerTest, UnboundTimePickerKeepsTheTimeOfDay) {
  MakeTimePicker(0.375);
  EXPECT_EQ(Picker->Text(), "09:00:00");
  EXPECT_DOUBLE_EQ(Picker->Time(), 0.375);
  EXPECT_EQ(Picker->Date(), 0);
  Picker->SetDate(EncodeDate(2003, 5, 12));  // a time picker has no date
  EXPECT_DOUBLE_EQ(Picker->Value(), 0.375);
  // Midnight is a time like any other and shows as one.
  Picker->SetTime(0);
  EXPECT_EQ(Picker->Value(), 0);
  EXPECT_EQ(Picker->Text(), "00:00:00");
}

TEST_F(PickerTest, DateAndTimeWritersKeepTheOtherPart) {
  const TDateTime Day = EncodeDate(2003, 5, 12);
  struct TCase {
    const char* Name;
    TkvDTEditDataType Kind;
    bool WriteDate;
    TDateTime Start, Written, Expected;
  } Cases[] = {
      {"Date keeps the time of day", kvDTEdtDateTime, true, Day + 0.25, Day + 3, Day + 3.25},
      {"Time keeps the date", kvDTEdtDateTime, false, Day + 0.25, 0.5, Day + 0.5},
      {"Time on a date picker does nothing", kvDTEdtDate, false, Day, 0.5, Day},
      {"Date on a date picker", kvDTEdtDate, true, Day, Day + 1, Day + 1},
      // Before 30 December 1899 the day count is negative and the time of day counts away from it.
      {"Date before 1900 keeps the time of day", kvDTEdtDateTime, true, Day + 0.25, EncodeDate(1850, 6, 1),
       EncodeDateTime(1850, 6, 1, 6, 0, 0, 0)},
      {"Date on the first allowed day keeps the time of day", kvDTEdtDateTime, true, Day + 0.25,
       EncodeDate(1800, 1, 1), EncodeDateTime(1800, 1, 1, 6, 0, 0, 0)},
      {"Date after 1900 keeps a time of day from before", kvDTEdtDateTime, true,
       EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), Day, Day + 0.75},
      {"Time keeps a date before 1900", kvDTEdtDateTime, false, EncodeDateTime(1899, 12, 29, 6, 0, 0, 0),
       0.75, EncodeDateTime(1899, 12, 29, 18, 0, 0, 0)},
      {"Time given as read before 1900", kvDTEdtDateTime, false, EncodeDate(1850, 6, 1),
       -EncodeTime(18, 0, 0, 0), EncodeDateTime(1850, 6, 1, 18, 0, 0, 0)},
  };
  Picker->SetMinDate(EncodeDate(1800, 1, 1));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Picker->SetUnboundDataType(Case.Kind);
    Picker->StoreValue(Case.Start);
    if (Case.WriteDate)
      Picker->SetDate(Case.Written);
    else
      Picker->SetTime(Case.Written);
    EXPECT_DOUBLE_EQ(Picker->Value(), Case.Expected);
  }
}

TEST_F(PickerTest, TextFollowsKindAndFormat) {
  const TDateTime Day = EncodeDate(2003, 5, 12);
  struct TCase {
    const char* Name;
    TkvDTEditDataType Kind;
    const char* Format;
    TDTDateFormat DateFormat;
    TDateTime Value;
    const char* Text;
    int VisibleFields;
  } Cases[] = {
      {"a date picker without a date part shows nothing", kvDTEdtDate, "", dfShort, 0.5, "", 3},
      {"a date-time picker without a date part too", kvDTEdtDateTime, "", dfShort, 0.5, "", 6},
      {"a time picker always shows its time", kvDTEdtTime, "", dfShort, Day + 0.5, "12:00", 2},
      {"long date alone for a whole date", kvDTEdtDateTime, "", dfLong, Day, "Monday, May 12, 2003", 7},
      {"long date and long time", kvDTEdtDateTime, "", dfLong, Day + 0.75, "Monday, May 12, 2003 18:00:00",
       7},
      {"c hides the time at midnight", kvDTEdtDateTime, "c", dfShort, Day, "5/12/2003", 3},
      {"c with a time", kvDTEdtDateTime, "c", dfShort, Day + At(9, 5, 7), "5/12/2003 09:05:07", 6},
  };
  TFormatSettings Settings = FormatSettings();
  Settings.LongTimeFormat = "HH:nn:ss";
  Settings.ShortTimeFormat = "HH:nn";
  TScopedFormatSettings Scoped(Settings);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Picker->SetUnboundDataType(Case.Kind);
    Picker->SetDisplayFormat(Case.Format);
    Picker->SetDateFormat(Case.DateFormat);
    Picker->StoreValue(Case.Value);
    Picker->RefreshText();
    EXPECT_EQ(Picker->Text(), Case.Text);
    if (Case.Text[0]) {
      EXPECT_EQ(Picker->VisibleFieldCount(), Case.VisibleFields);
    }
  }
}

TEST_F(PickerTest, RangeChecks) {
  const TDateTime Jan10 = EncodeDate(2003, 1, 10), Jan20 = EncodeDate(2003, 1, 20);
  Picker->SetUnboundDataType(kvDTEdtDateTime);
  Picker->SetMinDate(Jan10);
  Picker->SetMaxDate(Jan20);
  // Limits that cross each other are refused and the old limit stays.
  EXPECT_THROW(Picker->SetMinDate(Jan20 + 1), EDateTimeError);
  EXPECT_THROW(Picker->SetMaxDate(Jan10 - 1), EDateTimeError);
  EXPECT_EQ(Picker->MinDate(), Jan10);
  EXPECT_EQ(Picker->MaxDate(), Jan20);
  try {
    Picker->SetMinDate(Jan20 + 1);
  } catch (const EDateTimeError& Error) {
    EXPECT_EQ(Error.Message(), "Date exceeds maximum of 1/20/2003");
  }

  Picker->StoreValue(Jan10 + 0.5);
  // A value late on the last day passes: the maximum compares whole days, in Date too.
  Picker->SetDate(Jan20);
  EXPECT_DOUBLE_EQ(Picker->Value(), Jan20 + 0.5);
  Picker->StoreValue(Jan20 + 0.9);
  EXPECT_DOUBLE_EQ(Picker->Value(), Jan20 + 0.9);
  // Date keeps the old value on its own failure ...
  EXPECT_THROW(Picker->SetDate(Jan20 + 1), EDateTimeError);
  EXPECT_DOUBLE_EQ(Picker->Value(), Jan20 + 0.9);
  // ... StoreValue shows the new one and raises after.
  EXPECT_THROW(Picker->StoreValue(Jan20 + 2), EDateTimeError);
  EXPECT_DOUBLE_EQ(Picker->Value(), Jan20 + 2);
  // The parts never raise: a date outside the range only refreshes the text.
  Picker->StoreValue(Jan10);
  Picker->SetDateTimeParts(2003, 1, 25, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(Picker->Value(), Jan10);
  // Without a minimum, day 0 (1899-12-30) and earlier cannot come from the parts.
  Picker->SetMaxDate(0);
  Picker->SetMinDate(0);
  Picker->SetDateTimeParts(1899, 12, 30, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(Picker->Value(), Jan10);
  Picker->SetDateTimeParts(1899, 12, 31, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(Picker->Value(), 1);
}

TEST_F(PickerTest, MinimumWithATimeOfDayIsADay) {
  // A program that sets MinDate to Now: the minimum's day is allowed at any time of day, from
  // the keys, from the calendar and from the writers, and the day before is not.
  const TDateTime MinDay = EncodeDate(2003, 5, 7);
  Picker->SetUnboundDataType(kvDTEdtDateTime);
  Picker->SetDisplayFormat("dd/MM/yyyy hh:nn");
  Picker->SetMinDate(MinDay + 0.5);
  Picker->StoreValue(MinDay + 1.375);
  Focus();
  Keys({VK_DOWN});
  EXPECT_EQ(Picker->Text(), "07/05/2003 09:00");
  Keys({VK_DOWN});  // the day before stays out of reach
  EXPECT_EQ(Picker->Text(), "07/05/2003 09:00");
  Keys({VK_UP, VK_F4, VK_LEFT, VK_RETURN});
  EXPECT_EQ(Picker->Text(), "07/05/2003 09:00");
  EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
  Picker->StoreValue(MinDay + 0.25);
  Picker->SetDate(MinDay + 1);
  Picker->SetDate(MinDay);
  EXPECT_DOUBLE_EQ(Picker->Value(), MinDay + 0.25);
  EXPECT_THROW(Picker->SetDate(MinDay - 1), EDateTimeError);
  EXPECT_THROW(Picker->StoreValue(MinDay - 0.75), EDateTimeError);
}

TEST_F(PickerTest, DataFieldAndDataSourceWithoutFieldShowNothing) {
  auto* Source = new TDataSource(Form);
  Picker->SetUnboundDataType(kvDTEdtTime);
  Picker->SetDataSource(Source);
  EXPECT_TRUE(Picker->IsUnboundButConfigured());
  Picker->SetTime(0.5);
  EXPECT_EQ(Picker->Text(), "");
  // Clearing the binding returns the kind to date and time.
  Picker->SetDataSource(nullptr);
  EXPECT_EQ(Picker->UnboundDataType(), kvDTEdtDateTime);
  Picker->SetUnboundDataType(kvDTEdtTime);
  Picker->SetDataField("Stamp");
  Picker->SetDataField("");
  EXPECT_EQ(Picker->UnboundDataType(), kvDTEdtDateTime);
}

// ---- keyboard: the time picker of the option tables --------------------------------------------

TEST_F(PickerTest, TypedHoursCompleteAndMoveOn) {
  struct TCase {
    const char* Name;
    const char* Digits;
    const char* Text;
    int Field;
  } Cases[] = {
      {"1 then 7 gives 17 and moves to the minutes", "17", "17:00:00", 2},
      {"3 completes the hour at once", "3", "03:00:00", 2},
      {"hour, minutes and seconds", "172305", "17:23:05", 3},
      {"a digit that cannot start a minute completes it", "1730", "17:30:00", 3},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeTimePicker(0.375);
    Focus();
    TypeDigits(Case.Digits);
    EXPECT_EQ(Picker->Text(), Case.Text);
    EXPECT_EQ(Picker->CurrentField(), Case.Field);
    Other->SetFocus();  // leaving completes and commits
    Pump();
  }
  EXPECT_EQ(Beeps, 0);
}

TEST_F(PickerTest, RefusedDigitBeepsAndChangesNothing) {
  MakeTimePicker(0.375);
  Focus();
  TypeDigits("2");  // opens the hour: 20 to 23 may follow
  EXPECT_TRUE(Picker->DigitEntryOpen());
  TypeDigits("7");  // 27 is no hour
  EXPECT_EQ(Beeps, 1);
  EXPECT_TRUE(Picker->DigitEntryOpen());
  TypeDigits("1");
  EXPECT_EQ(Picker->Text(), "21:00:00");
  EXPECT_DOUBLE_EQ(Picker->Time(), At(21, 0));
}

TEST_F(PickerTest, ReadingTheTimeCompletesAnOpenEntry) {
  MakeTimePicker(0.375);
  Focus();
  TypeDigits("1");
  EXPECT_TRUE(Picker->DigitEntryOpen());
  EXPECT_DOUBLE_EQ(Picker->Time(), At(1, 0));
  EXPECT_FALSE(Picker->DigitEntryOpen());
  EXPECT_EQ(Picker->Text(), "01:00:00");
}

TEST_F(PickerTest, MidnightTypedIntoATimePickerStaysVisible) {
  // At 01:00:00, typing 0 0 into the hour makes the value 0: the text must keep showing
  // 00:00:00, or the option table would commit an empty text.
  MakeTimePicker(At(1, 0));
  Focus();
  TypeDigits("00");
  EXPECT_EQ(Picker->Text(), "00:00:00");
  EXPECT_EQ(Picker->Time(), 0);
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Picker->Text(), "00:00:00");
}

// A display format that puts a shorthand beside a token: the selection of each field lies on
// the characters that field shows, so typing changes the part the user sees selected.
TEST_F(PickerTest, ShorthandBesideATokenSelectsTheFieldsItShows) {
  struct TCase {
    const char* Format;
    TkvDTEditDataType Kind;
    TDateTime Value;
    const char* Text;
    std::vector<std::string> Fields;  // selected in turn by Right
  } Cases[] = {
      {"t am/pm", kvDTEdtTime, At(13, 5), "13:05 pm", {"13", "05", "pm"}},
      {"hh ddddd",
       kvDTEdtDateTime,
       EncodeDate(2003, 5, 12) + At(13, 7),
       "13 5/12/2003",
       {"13", "5", "12", "2003"}},
      {"ttt", kvDTEdtTime, At(9, 30, 15), "9:30:15", {"9", "30", "15"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Format);
    Picker->SetUnboundDataType(Case.Kind);
    Picker->SetDisplayFormat(Case.Format);
    if (Case.Kind != kvDTEdtTime) Picker->SetDate(std::trunc(Case.Value));
    Picker->SetTime(Case.Value - std::trunc(Case.Value));
    Focus();
    EXPECT_EQ(Picker->Text(), Case.Text);
    Keys({VK_LEFT});  // onto the first field
    for (const std::string& Field : Case.Fields) {
      EXPECT_EQ(Selected(), Field);
      Keys({VK_RIGHT});
    }
    EXPECT_EQ(Selected(), Case.Fields.back()) << "past the last field";
    Other->SetFocus();
    Pump();
  }
  // Typed hours follow the clock of the field they go into: the 24-hour hours of a "t" beside an
  // am/pm half take 15, the 12-hour ones of "h am/pm" refuse it.
  struct THours {
    const char* Format;
    const char* Digits;
    const char* Text;
    int Beeps;
  } Hours[] = {
      {"t am/pm", "15", "15:05 pm", 0},
      {"h:nn am/pm", "15", "1:05 pm", 1},
  };
  for (const auto& Case : Hours) {
    SCOPED_TRACE(Case.Format);
    Beeps = 0;
    Picker->SetUnboundDataType(kvDTEdtTime);
    Picker->SetDisplayFormat(Case.Format);
    Picker->SetTime(At(13, 5));
    Focus();
    Keys({VK_LEFT});
    TypeDigits(Case.Digits);
    Other->SetFocus();
    Pump();
    EXPECT_EQ(Picker->Text(), Case.Text);
    EXPECT_EQ(Beeps, Case.Beeps);
  }
  // The month of a short date after an hour is a month: Up steps it, not the minutes.
  Picker->SetUnboundDataType(kvDTEdtDateTime);
  Picker->SetDisplayFormat("hh ddddd");
  Picker->SetDate(EncodeDate(2003, 5, 12));
  Picker->SetTime(At(13, 7));
  Focus();
  Keys({VK_LEFT, VK_RIGHT, VK_UP});
  EXPECT_EQ(Picker->Text(), "13 6/12/2003");
}

TEST_F(PickerTest, ArrowsStepAndMoveBetweenFields) {
  struct TCase {
    const char* Name;
    TDateTime Start;
    int Interval;
    bool Round;
    std::vector<int> Keys;
    TDateTime Expected;
  } Cases[] = {
      {"Up on the hour", At(9, 0), 1, false, {VK_UP}, At(10, 0)},
      {"Down wraps 0 to 23", At(0, 30), 1, false, {VK_DOWN}, At(23, 30)},
      {"Up wraps 23 to 0", At(23, 30), 1, false, {VK_UP}, At(0, 30)},
      {"minutes by 15, rounded: 07 -> 15", At(9, 7), 15, true, {VK_RIGHT, VK_UP}, At(9, 15)},
      {"45 -> 00", At(9, 45), 15, true, {VK_RIGHT, VK_UP}, At(9, 0)},
      {"Down from 07 -> 00", At(9, 7), 15, true, {VK_RIGHT, VK_DOWN}, At(9, 0)},
      {"Down from 00 -> 45", At(9, 0), 15, true, {VK_RIGHT, VK_DOWN}, At(9, 45)},
      {"without rounding 07 + 15", At(9, 7), 15, false, {VK_RIGHT, VK_UP}, At(9, 22)},
      {"seconds wrap", At(9, 0, 59), 1, false, {VK_RIGHT, VK_RIGHT, VK_UP}, At(9, 0, 0)},
      {"End and Home", At(9, 7, 3), 1, false, {VK_END, VK_RIGHT, VK_HOME}, At(23, 0, 3)},
      {"Left stops at the first field", At(9, 0), 1, false, {VK_LEFT, VK_LEFT, VK_UP}, At(10, 0)},
      {"Right stops at the last field",
       At(9, 0),
       1,
       false,
       {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_UP},
       At(9, 0, 1)},
      {"+ and - step too", At(9, 0), 1, false, {VK_OEM_PLUS, VK_OEM_PLUS, VK_OEM_MINUS}, At(10, 0)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeTimePicker(Case.Start);
    Picker->Interval()->SetMinutesInterval(Case.Interval);
    Picker->Interval()->SetRoundMinutes(Case.Round);
    Focus();
    for (int Key : Case.Keys) Keys({Key});
    EXPECT_NEAR(Picker->Time(), Case.Expected, 1e-9);
    Other->SetFocus();
    Pump();
  }
}

TEST_F(PickerTest, EscapeRestoresTheValueFromEntering) {
  MakeTimePicker(0.375);
  Focus();
  Keys({VK_UP, VK_UP});
  EXPECT_EQ(Picker->Text(), "11:00:00");
  Keys({VK_ESCAPE});
  EXPECT_EQ(Picker->Text(), "09:00:00");
  EXPECT_DOUBLE_EQ(Picker->Time(), 0.375);
  EXPECT_FALSE(Picker->Modified());
}

TEST_F(PickerTest, DeleteKeepsAnUnboundTimePickersValue) {
  // Clearing writes Date := 0, which a time picker ignores.
  MakeTimePicker(0.375);
  Focus();
  Keys({VK_DELETE});
  EXPECT_DOUBLE_EQ(Picker->Time(), 0.375);
  EXPECT_EQ(Picker->Text(), "09:00:00");
}

TEST_F(PickerTest, TimePickerTypedIntoWhenEmpty) {
  Picker->SetUnboundDataType(kvDTEdtTime);
  Picker->SetDisplayFormat("hh:mm:ss");
  Focus();
  EXPECT_EQ(Picker->Text(), "");
  // A digit starts from 00:00:00; any other editing key from the time now.
  TypeDigits("7");
  EXPECT_EQ(Picker->Text(), "07:00:00");
  Picker->SetTime(0);
  Picker->SetText("");
  Keys({VK_RIGHT});
  EXPECT_EQ(Picker->Text(), "09:00:00");  // the clock's time
  EXPECT_EQ(Picker->CurrentField(), 2);
}

// ---- keyboard: dates ---------------------------------------------------------------------------

TEST_F(PickerTest, DateFieldsStep) {
  struct TCase {
    const char* Name;
    const char* Format;
    TDateTime Start, Max, Min;
    std::vector<int> Keys;
    TDateTime Expected;
  } Cases[] = {
      {"Up on the day of January 31 wraps to the 1st",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 31),
       0,
       0,
       {VK_RIGHT, VK_UP},
       EncodeDate(2003, 1, 1)},
      {"Down on January 1 gives the 31st",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 1),
       0,
       0,
       {VK_RIGHT, VK_DOWN},
       EncodeDate(2003, 1, 31)},
      {"Up on December gives January of the same year",
       "MM/dd/yyyy",
       EncodeDate(2003, 12, 31),
       0,
       0,
       {VK_UP},
       EncodeDate(2003, 1, 31)},
      {"the month cuts the day",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 31),
       0,
       0,
       {VK_UP},
       EncodeDate(2003, 2, 28)},
      {"Up on the day stops at the maximum",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 20),
       EncodeDate(2003, 1, 20),
       0,
       {VK_RIGHT, VK_UP},
       EncodeDate(2003, 1, 20)},
      {"End on the year without maximum",
       "MM/dd/yyyy",
       EncodeDate(2003, 5, 12),
       0,
       0,
       {VK_RIGHT, VK_RIGHT, VK_END},
       EncodeDate(9999, 5, 12)},
      {"Home on the year without minimum",
       "MM/dd/yyyy",
       EncodeDate(2003, 5, 12),
       0,
       0,
       {VK_RIGHT, VK_RIGHT, VK_HOME},
       EncodeDate(1900, 5, 12)},
      {"Home on the year on December 31",
       "MM/dd/yyyy",
       EncodeDate(2003, 12, 31),
       0,
       0,
       {VK_RIGHT, VK_RIGHT, VK_HOME},
       EncodeDate(1899, 12, 31)},
      {"End on the day",
       "MM/dd/yyyy",
       EncodeDate(2004, 2, 3),
       0,
       0,
       {VK_RIGHT, VK_END},
       EncodeDate(2004, 2, 29)},
      {"Down on the month stops at the minimum",
       "MM/dd/yyyy",
       EncodeDate(2003, 2, 20),
       0,
       EncodeDate(2003, 1, 25),
       {VK_DOWN},
       EncodeDate(2003, 1, 25)},
      {"month letters",
       "dd MMM yyyy",
       EncodeDate(2003, 1, 31),
       0,
       0,
       {VK_RIGHT, 'M', 'M'},
       EncodeDate(2003, 5, 31)},
      {"a month letter needs a month with the day",
       "dd MMM yyyy",
       EncodeDate(2003, 1, 31),
       0,
       0,
       {VK_RIGHT, 'J'},
       EncodeDate(2003, 7, 31)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Picker->SetMaxDate(0);
    Picker->SetMinDate(0);
    Picker->SetMaxDate(Case.Max);
    Picker->SetMinDate(Case.Min);
    MakeDatePicker(Case.Format, Case.Start);
    Focus();
    for (int Key : Case.Keys) Keys({Key});
    EXPECT_EQ(Picker->Date(), Case.Expected) << Picker->Text();
    Other->SetFocus();
    Pump();
  }
}

TEST_F(PickerTest, DigitsIntoDateFields) {
  struct TCase {
    const char* Name;
    const char* Format;
    TDateTime Start, Min;
    std::vector<int> Keys;
    TDateTime Expected;
    int Beeps;
  } Cases[] = {
      {"31 into April's day, day first: January",
       "dd.MM.yyyy",
       EncodeDate(2003, 4, 10),
       0,
       {'3', '1'},
       EncodeDate(2003, 1, 31),
       0},
      {"29 into February of 2003, month first: 2004",
       "MM/dd/yyyy",
       EncodeDate(2003, 2, 10),
       0,
       {VK_RIGHT, '2', '9'},
       EncodeDate(2004, 2, 29),
       0},
      {"4 completes the month", "MM/dd/yyyy", EncodeDate(2003, 1, 10), 0, {'4'}, EncodeDate(2003, 4, 10), 0},
      {"1 opens the month: 12",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 10),
       0,
       {'1', '2'},
       EncodeDate(2003, 12, 10),
       0},
      {"two-digit year 49",
       "MM/dd/yy",
       EncodeDate(2003, 1, 10),
       0,
       {VK_RIGHT, VK_RIGHT, '4', '9'},
       EncodeDate(2049, 1, 10),
       0},
      {"two-digit year 50",
       "MM/dd/yy",
       EncodeDate(2003, 1, 10),
       0,
       {VK_RIGHT, VK_RIGHT, '5', '0'},
       EncodeDate(1950, 1, 10),
       0},
      {"a decade before the minimum is refused",
       "MM/dd/yy",
       EncodeDate(2003, 1, 10),
       EncodeDate(2003, 1, 1),
       {VK_RIGHT, VK_RIGHT, '7'},
       EncodeDate(2003, 1, 10),
       1},
      {"four-digit year",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 10),
       0,
       {VK_RIGHT, VK_RIGHT, '1', '9', '8', '4'},
       EncodeDate(1984, 1, 10),
       0},
      {"a short year completes on leaving",
       "MM/dd/yyyy",
       EncodeDate(2003, 1, 10),
       0,
       {VK_RIGHT, VK_RIGHT, '7', VK_LEFT},
       EncodeDate(2007, 1, 10),
       0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Beeps = 0;
    Picker->SetMinDate(Case.Min);
    MakeDatePicker(Case.Format, Case.Start);
    Focus();
    for (int Key : Case.Keys) Keys({Key});
    EXPECT_EQ(Picker->Date(), Case.Expected) << Picker->Text();
    EXPECT_EQ(Beeps, Case.Beeps);
    Other->SetFocus();
    Pump();
    Picker->SetMinDate(0);
  }
}

TEST_F(PickerTest, ClickSelectsTheFieldUnderTheMouse) {
  MakeDatePicker("MM/dd/yyyy", EncodeDate(2003, 12, 5));
  Focus();
  const POINT Origin = Picker->ClientOrigin();
  InjectMouseClick(VK_LBUTTON, Origin.x + Picker->ClientWidth() - 20, Origin.y + 5);
  Pump();
  EXPECT_EQ(Picker->CurrentField(), 3);
  EXPECT_EQ(Selected(), "2003");
  InjectMouseClick(VK_LBUTTON, Origin.x + 4, Origin.y + 5);
  Pump();
  EXPECT_EQ(Picker->CurrentField(), 1);
  EXPECT_EQ(Selected(), "12");
}

TEST_F(PickerTest, ClickAfterAnAbandonedEntryKeepsTheValue) {
  // The year typed half-way and abandoned with Esc must not come back with the next click.
  MakeDatePicker("dd.MM.yyyy", EncodeDate(2024, 2, 29));
  Focus();
  Keys({VK_RIGHT, VK_RIGHT});
  TypeDigits("28");
  Keys({VK_ESCAPE});
  EXPECT_EQ(Picker->Text(), "29.02.2024");
  const POINT Origin = Picker->ClientOrigin();
  InjectMouseClick(VK_LBUTTON, Origin.x + 4, Origin.y + 5);
  Pump();
  EXPECT_EQ(Picker->Text(), "29.02.2024");
  EXPECT_EQ(Picker->Date(), EncodeDate(2024, 2, 29));
}

TEST_F(PickerTest, EditsBefore1900KeepTheTimeOnItsOwnDay) {
  // Before 30 December 1899 the day count is negative: a time of day added to it lands on the
  // next day at the mirrored time.
  Picker->SetMinDate(EncodeDate(1800, 1, 1));
  Picker->SetUnboundDataType(kvDTEdtDateTime);
  const POINT Origin = Picker->ClientOrigin();

  // A digit entry left open by a click takes the pending value: the day typed, the time kept.
  Picker->SetDisplayFormat("dd/MM/yyyy hh:nn");
  Picker->StoreValue(EncodeDateTime(1850, 6, 10, 6, 0, 0, 0));
  Focus();
  TypeDigits("1");
  InjectMouseClick(VK_LBUTTON, Origin.x + 4, Origin.y + 5);
  Pump();
  EXPECT_EQ(Picker->Text(), "01/06/1850 06:00");
  EXPECT_DOUBLE_EQ(Picker->Value(), EncodeDateTime(1850, 6, 1, 6, 0, 0, 0));
  Other->SetFocus();
  Pump();

  // Moving into the time fields a midnight value hides gives it the time of day now (09:00).
  Picker->SetDisplayFormat("c");
  Picker->StoreValue(EncodeDate(1850, 6, 10));
  Focus();
  Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT});
  EXPECT_DOUBLE_EQ(Picker->Value(), EncodeDateTime(1850, 6, 10, 9, 0, 0, 0));
}

// ---- bound -------------------------------------------------------------------------------------

TEST_F(PickerTest, BoundPickerPostsToTheField) {
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Stamp", ftTime);
  Data->Open();
  Data->AppendRecord({At(9, 0)});
  Data->First();
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  Picker->SetDisplayFormat("hh:mm:ss");
  Picker->SetDataSource(Source);
  Picker->SetDataField("Stamp");
  EXPECT_TRUE(Picker->IsBound());
  EXPECT_TRUE(Picker->IsTimeOnly());
  EXPECT_EQ(Picker->Text(), "09:00:00");

  Focus();
  Keys({VK_UP, VK_RIGHT});
  TypeDigits("45");
  EXPECT_EQ(Data->State(), dsEdit);
  Other->SetFocus();  // leaving writes the field
  Pump();
  Data->Post();
  EXPECT_NEAR(Data->FieldByName("Stamp")->AsDateTime(), At(10, 45), 1e-9);

  // A value that arrives through the data link shows as it is.
  Data->Edit();
  Data->FieldByName("Stamp")->SetAsDateTime(At(13, 5, 7));
  Data->Post();
  EXPECT_EQ(Picker->Text(), "13:05:07");

  // A time the field refuses keeps the picker focused with the edit pending, and the field its
  // value; once mended, leaving writes it.
  Data->FieldByName("Stamp")->OnValidate = TFieldNotifyEvent([](TField* Field) {
    if (Field->AsDateTime() > At(14, 0)) DatabaseError("Too late");
  });
  Focus();
  Keys({VK_UP});
  EXPECT_EQ(Picker->Text(), "14:05:07");
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Picker->Focused());
  EXPECT_TRUE(Picker->Modified());
  EXPECT_EQ(Picker->Text(), "14:05:07");
  EXPECT_NEAR(Data->FieldByName("Stamp")->AsDateTime(), At(13, 5, 7), 1e-9);
  Keys({VK_DOWN});
  Other->SetFocus();
  Pump();
  EXPECT_FALSE(Picker->Focused());
  EXPECT_NEAR(Data->FieldByName("Stamp")->AsDateTime(), At(13, 5, 7), 1e-9);
  Picker->SetDataSource(nullptr);
}

TEST_F(PickerTest, StepKeysOnAnEmptyFieldStartFromToday) {
  FClock->SetNow(EncodeDate(2003, 1, 20) + 0.5);
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Day", ftDate);
  Data->Open();
  Data->Append();
  Data->Post();
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  Picker->SetDisplayFormat("dd.mm.yyyy");
  Picker->SetDataSource(Source);
  Picker->SetDataField("Day");
  // The key puts the record into edit state; the empty field coming back through the data link
  // must not take away the day the key starts from.
  struct TCase {
    int Key;
    TDateTime Expected;
  } Cases[] = {
      {VK_UP, EncodeDate(2003, 1, 21)},
      {VK_DOWN, EncodeDate(2003, 1, 19)},
      {VK_HOME, EncodeDate(2003, 1, 1)},
      {VK_END, EncodeDate(2003, 1, 31)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Key);
    ASSERT_EQ(Data->State(), dsBrowse);
    ASSERT_TRUE(Data->FieldByName("Day")->IsNull());
    Focus();
    ASSERT_EQ(Picker->Text(), "");
    Keys({Case.Key});
    EXPECT_EQ(Data->State(), dsEdit);
    EXPECT_EQ(Picker->Text(), FormatDateTime("dd.mm.yyyy", Case.Expected));
    Other->SetFocus();
    Pump();
    EXPECT_EQ(Data->FieldByName("Day")->AsDateTime(), Case.Expected);
    Data->Cancel();
  }
  Picker->SetDataSource(nullptr);
}

TEST_F(PickerTest, TimeFieldsShownForABoundMidnightAreEditedAndWritten) {
  FClock->SetNow(EncodeDate(2003, 1, 20) + At(9, 0));
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Stamp", ftDateTime);
  Data->Open();
  Data->AppendRecord({EncodeDate(2003, 1, 31)});
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  // No format of its own: the field's date and, when not midnight, its time.
  Picker->SetDataSource(Source);
  Picker->SetDataField("Stamp");
  ASSERT_EQ(Data->State(), dsBrowse);
  const std::string Day = FormatDateTime("ddddd", EncodeDate(2003, 1, 31));
  EXPECT_EQ(Picker->Text(), Day);  // midnight: the time is not shown
  Focus();
  // Moving on from the last date field brings the time fields in, with the time of day.
  Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT});
  EXPECT_EQ(Picker->Text(), Day + " 9:00:00");
  // The hour steps from what is shown, and leaving writes what is shown.
  Keys({VK_UP});
  EXPECT_EQ(Picker->Text(), Day + " 10:00:00");
  Other->SetFocus();
  Pump();
  EXPECT_NEAR(Data->FieldByName("Stamp")->AsDateTime(), EncodeDate(2003, 1, 31) + At(10, 0), 1e-9);
  Picker->SetDataSource(nullptr);
}

TEST_F(PickerTest, AFieldAfterCIsEditedWhereItShowsAtMidnight) {
  // "c" prints its date alone at midnight, so the seconds after it follow the date directly; the
  // picker must select and step them there, not where they stand once the time shows.
  const TDateTime Day = EncodeDate(2003, 1, 31);
  Picker->SetUnboundDataType(kvDTEdtDateTime);
  Picker->SetDisplayFormat("c ss");
  Picker->StoreValue(Day);
  ASSERT_EQ(Picker->Text(), FormatDateTime("ddddd", Day) + " 00");
  Focus();
  Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT});
  EXPECT_EQ(Selected(), "00");
  Keys({VK_UP});
  EXPECT_DOUBLE_EQ(Picker->Value(), Day + At(0, 0, 1));
  EXPECT_EQ(Picker->Text(), FormatDateTime("c ss", Day + At(0, 0, 1)));
  EXPECT_EQ(Selected(), "01");
  // The hour of the "c" takes no room at midnight, but an hour typed there is the hour.
  Picker->StoreValue(Day);
  Keys({VK_LEFT, VK_LEFT, VK_LEFT});
  EXPECT_EQ(Selected(), "");
  TypeDigits("7");
  Keys({VK_RIGHT});
  EXPECT_DOUBLE_EQ(Picker->Value(), Day + At(7, 0));
}

TEST_F(PickerTest, ABoundPickerOfItsOwnAutomaticFormatRevealsItsTime) {
  // Its own "c" hides the time at midnight just as the field's default does, so moving on from
  // the last date field must bring the time fields in rather than step onto an unseen one.
  FClock->SetNow(EncodeDate(2003, 1, 20) + At(9, 0));
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Stamp", ftDateTime);
  Data->Open();
  Data->AppendRecord({EncodeDate(2003, 1, 31)});
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  Picker->SetDisplayFormat("c");
  Picker->SetDataSource(Source);
  Picker->SetDataField("Stamp");
  const std::string Day = FormatDateTime("ddddd", EncodeDate(2003, 1, 31));
  EXPECT_EQ(Picker->Text(), Day);
  Focus();
  Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT});
  EXPECT_EQ(Picker->Text(), Day + " 9:00:00");
  EXPECT_EQ(Selected(), "9");
  Picker->SetDataSource(nullptr);
}

}  // namespace
}  // namespace FormsTest

// ---- painting ----------------------------------------------------------------------------------

namespace FormsTest {
namespace {

class PickerPaintTest : public PickerTest {};

TEST_F(PickerPaintTest, TimePickerHasNoButtonAndPaintsItsText) {
  THeadlessBackend Backend(800, 600);
  Form->SetColor(clBtnFace);
  MakeTimePicker(At(9, 30, 15));
  Picker->SetColor(clWhite);
  auto* DatePicker = new TkvDBDateTimePicker(Form);
  DatePicker->SetBounds(10, 100, 150, 24);
  DatePicker->SetParent(Form);
  DatePicker->SetUnboundDataType(kvDTEdtDate);
  DatePicker->SetDisplayFormat("dd MMM yyyy");
  DatePicker->SetDate(EncodeDate(2003, 5, 12));
  Form->Show();
  Other->SetFocus();
  Pump();
  // A time picker never shows its button; a date picker does, at its right edge.
  EXPECT_FALSE(Picker->ButtonHost()->Visible());
  ASSERT_TRUE(DatePicker->ButtonHost()->Visible());
  const int ButtonLeft = DatePicker->ButtonHost()->Left();
  EXPECT_EQ(ButtonLeft + DatePicker->ButtonHost()->Width(), DatePicker->ClientWidth());
  // The unfocused text is painted by the picker: dark pixels in the text area, none past it.
  auto DarkPixels = [](TWinControl* Control, int FromX, int ToX) {
    int Count = 0;
    for (int Y = 0; Y < Control->ClientHeight(); ++Y)
      for (int X = FromX; X < ToX; ++X)
        if (((PixelAt(Control, X, Y) >> 8) & 0xFF) < 0x60) ++Count;  // dark enough for text
    return Count;
  };
  EXPECT_GT(DarkPixels(Picker, 0, 70), 20);
  EXPECT_EQ(DarkPixels(Picker, 90, Picker->ClientWidth()), 0);
  EXPECT_GT(DarkPixels(DatePicker, ButtonLeft, DatePicker->ClientWidth()), 3);  // the arrow
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("pickers_unfocused.png"));

  // Focused, the edit paints itself with the selected field.
  DatePicker->SetFocus();
  Pump();
  Keys({VK_RIGHT});
  EXPECT_EQ(DatePicker->SelText(), "May");
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("pickers_focused.png"));
}

// ---- edit frame and button effects ---------------------------------------------------------------

bool IsDark(TColor Pixel) {
  return ((Pixel >> 8) & 0xFF) < 0x60;
}

bool IsRed(TColor Pixel) {
  return (Pixel & 0xFF) > 0xC0 && ((Pixel >> 8) & 0xFF) < 0x40;
}

// The leftmost client column holding a pixel of the test, or -1.
int FirstColumn(TWinControl* Control, bool (*Test)(TColor), int ToX) {
  for (int X = 0; X < ToX; ++X)
    for (int Y = 0; Y < Control->ClientHeight(); ++Y)
      if (Test(PixelAt(Control, X, Y))) return X;
  return -1;
}

TEST_F(PickerPaintTest, FramedPickerLaysOutAndPaintsInsideItsFrame) {
  THeadlessBackend Backend(800, 600);
  Form->SetColor(clBtnFace);
  MakeDatePicker("dd/mm/yyyy", EncodeDate(2003, 5, 12));
  Picker->SetColor(clWhite);
  Picker->Frame()->SetEnabled(true);
  // The frame takes the border's place.
  EXPECT_EQ(Picker->BorderStyle(), bsNone);
  Picker->Frame()->SetNonFocusColor(clYellow);
  Picker->Frame()->SetNonFocusFontColor(clRed);
  Form->Show();
  Other->SetFocus();
  Pump();

  // The button and the text keep clear of the two pixels the frame is drawn in.
  TWinControl* Host = Picker->ButtonHost();
  const int ButtonWidth = std::max(GetSystemMetrics(SM_CXVSCROLL), 15);
  EXPECT_EQ(Host->Top(), 2);
  EXPECT_EQ(Host->Left(), Picker->Width() - ButtonWidth - 2);
  EXPECT_EQ(Host->Height(), Picker->ClientHeight() - 4);
  EXPECT_EQ(Picker->EditRect().left, 2);
  EXPECT_EQ(Picker->EditRect().top, 2);
  EXPECT_LT(Picker->EditRect().right, Host->Left());

  // Unfocused: its own colours, and only the bottom border (a single dark line).
  const int Bottom = Picker->ClientHeight() - 1;
  EXPECT_EQ(PixelAt(Picker, 100, 4), clYellow);
  EXPECT_TRUE(IsDark(PixelAt(Picker, 50, Bottom)));
  EXPECT_FALSE(IsDark(PixelAt(Picker, 50, 0)));
  EXPECT_FALSE(IsDark(PixelAt(Picker, 0, 6)));
  const int TextLeft = FirstColumn(Picker, IsRed, Host->Left());
  EXPECT_GE(TextLeft, 1);
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("picker_frame_unfocused.png"));

  // The text offset moves the unfocused text.
  Picker->Frame()->SetNonFocusTextOffsetX(8);
  Picker->Invalidate();
  Pump();
  EXPECT_EQ(FirstColumn(Picker, IsRed, Host->Left()), TextLeft + 8);

  // Focused: the edit's colour and the box on all four sides.
  Picker->SetFocus();
  Pump();
  EXPECT_EQ(PixelAt(Picker, 100, 4), clWhite);
  EXPECT_TRUE(IsDark(PixelAt(Picker, 50, 0)));
  EXPECT_TRUE(IsDark(PixelAt(Picker, 0, 6)));
  EXPECT_TRUE(IsDark(PixelAt(Picker, 50, Bottom)));
  EXPECT_EQ(FirstColumn(Picker, IsRed, Host->Left()), -1);
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("picker_frame_focused.png"));
}

TEST_F(PickerPaintTest, TransparentFrameShowsTheParentUntilFocused) {
  THeadlessBackend Backend(800, 600);
  Form->SetColor(clLime);
  MakeDatePicker("dd/mm/yyyy", EncodeDate(2003, 5, 12));
  Picker->SetColor(clWhite);
  Picker->Frame()->SetEnabled(true);
  Picker->Frame()->SetTransparent(true);
  Form->Show();
  Other->SetFocus();
  Pump();
  auto TransparentWindow = [this] {
    return (GetWindowLongA(Picker->Handle(), GWL_EXSTYLE) & LONG(WS_EX_TRANSPARENT)) != 0;
  };
  EXPECT_TRUE(TransparentWindow());
  EXPECT_EQ(PixelAt(Picker, 100, 4), clLime);

  // Editing happens on an opaque window; leaving makes it transparent again.
  Picker->SetFocus();
  Pump();
  EXPECT_FALSE(TransparentWindow());
  EXPECT_EQ(PixelAt(Picker, 100, 4), clWhite);
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(TransparentWindow());
  EXPECT_EQ(PixelAt(Picker, 100, 4), clLime);
}

TEST_F(PickerPaintTest, FlatButtonShowsTheArrowGlyphAndAnEdgeOnlyWhenHotOrFocused) {
  THeadlessBackend Backend(800, 600);
  MakeDatePicker("dd/mm/yyyy", EncodeDate(2003, 5, 12));
  EXPECT_TRUE(Picker->ButtonGlyph()->Empty());
  // Flat leaves the button's transparency to Transparent; Transparent makes it both.
  Picker->ButtonEffects()->SetFlat(true);
  EXPECT_TRUE(Picker->Button()->Flat());
  Picker->ButtonEffects()->SetFlat(false);
  Picker->ButtonEffects()->SetTransparent(true);
  EXPECT_TRUE(Picker->Button()->Flat());
  EXPECT_TRUE(Picker->Button()->Transparent());
  Picker->ButtonEffects()->SetTransparent(false);
  EXPECT_FALSE(Picker->Button()->Flat());
  Picker->ButtonEffects()->SetFlat(true);
  // The arrow glyph of the flat button: 10 x 4.
  ASSERT_FALSE(Picker->ButtonGlyph()->Empty());
  EXPECT_EQ(Picker->ButtonGlyph()->Width(), 10);
  EXPECT_EQ(Picker->ButtonGlyph()->Height(), 4);

  Form->Show();
  Other->SetFocus();
  Pump();
  TWinControl* Host = Picker->ButtonHost();
  const int Right = Host->Left() + Picker->Button()->Width() - 1;
  const int Lowest = Host->Height() - 1;
  auto EdgeShown = [&] { return IsDark(PixelAt(Picker, Right, Lowest)); };
  auto ArrowShown = [&] {
    int Dark = 0;
    for (int Y = 2; Y < Lowest - 1; ++Y)
      for (int X = Host->Left() + 2; X < Right - 1; ++X)
        if (IsDark(PixelAt(Picker, X, Y))) ++Dark;
    return Dark >= 10;
  };
  EXPECT_FALSE(EdgeShown());
  EXPECT_TRUE(ArrowShown());
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("picker_flat_rest.png"));

  // Hot: the edge is drawn.
  const POINT Over = Host->ClientToScreen(POINT{Host->Width() / 2, Host->Height() / 2});
  Backend.MouseMove(Over.x, Over.y);
  Pump();
  EXPECT_TRUE(EdgeShown());
  const POINT Away = Form->ClientToScreen(POINT{250, 150});
  Backend.MouseMove(Away.x, Away.y);
  Pump();
  EXPECT_FALSE(EdgeShown());
  EXPECT_TRUE(ArrowShown());

  // Focused: the edge too.
  Picker->SetFocus();
  Pump();
  EXPECT_TRUE(EdgeShown());
}

// A flat button over a transparent frame draws its hot edge on what lies behind it: when the
// mouse leaves the button, the form behind the button is painted again. A raised button, an
// opaque frame or a focused picker leave the form alone.
TEST_F(PickerPaintTest, LeavingAFlatButtonOverATransparentFrameRepaintsWhatLiesBehind) {
  THeadlessBackend Backend(800, 600);
  struct TCase {
    const char* Name;
    bool Flat, Transparent, Focused, Repainted;
  };
  const TCase Cases[] = {
      {"flat button, transparent frame", true, true, false, true},
      {"raised button", false, true, false, false},
      {"opaque frame", true, false, false, false},
      {"focused picker", true, true, true, false},
  };
  MakeDatePicker("dd/mm/yyyy", EncodeDate(2003, 5, 12));
  Form->Show();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Picker->Frame()->SetEnabled(true);
    Picker->Frame()->SetTransparent(Case.Transparent);
    Picker->ButtonEffects()->SetFlat(Case.Flat);
    (Case.Focused ? static_cast<TWinControl*>(Picker) : Other)->SetFocus();
    Pump();
    RECT Dirty{};
    ASSERT_FALSE(GetUpdateRect(Form->Handle(), &Dirty, FALSE));
    Picker->ButtonHost()->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(bool(GetUpdateRect(Form->Handle(), &Dirty, FALSE)), Case.Repainted);
    if (Case.Repainted) {
      TWinControl* Host = Picker->ButtonHost();
      const POINT Origin = Form->ScreenToClient(Host->ClientToScreen(POINT{0, 0}));
      RECT Behind{Origin.x, Origin.y, Origin.x + Host->Width(), Origin.y + Host->Height()};
      RECT Covered{};
      UnionRect(&Covered, &Dirty, &Behind);
      EXPECT_TRUE(EqualRect(&Covered, &Dirty)) << "the area behind the button is not all repainted";
    }
    Pump();
  }
}

// A transparent framed edit beside the picker has the form paint beneath its controls, so a
// repaint of the form paints over the picker's button as well: the button is drawn again.
TEST_F(PickerPaintTest, ButtonSurvivesAFormRepaintUnderATransparentNeighbour) {
  THeadlessBackend Backend(800, 600);
  Form->SetColor(clTeal);
  MakeDatePicker("dd/mm/yyyy", EncodeDate(2003, 5, 12));
  Form->Show();
  Other->SetFocus();
  Pump();
  TWinControl* Host = Picker->ButtonHost();
  ASSERT_TRUE(Host->Visible());
  const auto Pixels = [this, Host] {
    std::vector<TColor> Seen;
    const POINT Origin = Form->ScreenToClient(Host->ClientToScreen(POINT{0, 0}));
    for (int Y = 0; Y < Host->Height(); ++Y)
      for (int X = 0; X < Host->Width(); ++X) Seen.push_back(PixelAt(Form, Origin.x + X, Origin.y + Y));
    return Seen;
  };
  const std::vector<TColor> Before = Pixels();
  auto* Clear = new TkvDBEdit(Form);
  Clear->Frame()->SetEnabled(true);
  Clear->Frame()->SetTransparent(true);
  Clear->SetParent(Form);
  Clear->SetBounds(10, 100, 100, 24);
  Pump();
  ASSERT_FALSE(GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
  Form->Invalidate();
  Pump();
  EXPECT_TRUE(Pixels() == Before) << "the picker's button";
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("picker_transparent_neighbour.png"));
}

// A picker that always paints its own text shows its focus in highlight colours with a focus
// rectangle; inside a border the rectangle keeps one pixel clear of the top, bottom and left
// edges of the client area.
class THighlightingPicker : public TkvDBDateTimePicker {
 public:
  using TkvDBDateTimePicker::TkvDBDateTimePicker;
  bool UsesEditPaintWhenFocused() const override { return false; }
};

TEST_F(PickerPaintTest, FocusRectangleOfABorderedPickerKeepsClearOfItsEdges) {
  THeadlessBackend Backend(800, 600);
  auto* Own = new THighlightingPicker(Form);
  Own->SetBounds(10, 100, 150, 24);
  Own->SetParent(Form);
  Own->SetUnboundDataType(kvDTEdtDate);
  Own->SetDisplayFormat("dd/mm/yyyy");
  Own->SetDate(EncodeDate(2003, 5, 12));
  ASSERT_EQ(Own->BorderStyle(), bsSingle);
  Form->Show();
  Pump();
  Own->SetFocus();
  Pump();
  const int Right = Own->ButtonHost()->Left() - 2, Bottom = Own->ClientHeight() - 1;
  // The dotted sides show as pixels unlike what lies around them: the window colour outside the
  // highlighted text rectangle, the highlight inside it.
  const TColor Highlight = PixelAt(Own, Right - 3, Bottom / 2);
  auto DottedRow = [&](int Y, TColor Under) {
    int Count = 0;
    for (int X = 2; X < Right; ++X) Count += PixelAt(Own, X, Y) != Under;
    return Count;
  };
  auto DottedColumn = [&](int X, TColor Under) {
    int Count = 0;
    for (int Y = 2; Y < Bottom - 1; ++Y) Count += PixelAt(Own, X, Y) != Under;
    return Count;
  };
  const TColor Window = ColorToRGB(clWindow);
  EXPECT_EQ(DottedRow(0, Window), 0);
  EXPECT_EQ(DottedRow(Bottom, Window), 0);
  EXPECT_EQ(DottedColumn(0, Window), 0);
  EXPECT_GT(DottedRow(Bottom - 1, Highlight), 10) << "the rectangle's bottom side";
  EXPECT_GT(DottedColumn(1, Highlight), 3) << "its left side";
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("picker_focus_rectangle.png"));
}

TEST_F(PickerPaintTest, CustomStyleButtonPaintsItsGlyph) {
  THeadlessBackend Backend(800, 600);
  MakeDatePicker("dd/mm/yyyy", EncodeDate(2003, 5, 12));
  const TPropertyInfo* Property = GetPropInfo(Picker, "ButtonGlyph");
  ASSERT_NE(Property, nullptr);
  EXPECT_FALSE(Property->IsStored(*Picker));

  TBitmap Glyph;
  Glyph.SetWidth(8);
  Glyph.SetHeight(8);
  Glyph.Canvas()->Brush()->SetColor(clRed);
  Glyph.Canvas()->FillRect(RECT{0, 0, 8, 8});
  Glyph.Canvas()->SetPixels(0, 7, clBlue);  // the key colour: left out when drawn
  Picker->SetButtonStyle(kvdbdatetimepicker::cbsCustom);
  Picker->SetButtonGlyph(&Glyph);
  EXPECT_TRUE(Property->IsStored(*Picker));
  EXPECT_EQ(Picker->ButtonGlyph()->Width(), 8);
  // A flat button keeps the custom picture: the arrow glyph is only for the down-arrow style.
  Picker->ButtonEffects()->SetFlat(true);
  EXPECT_EQ(Picker->ButtonGlyph()->Width(), 8);

  Form->Show();
  Other->SetFocus();
  Pump();
  TWinControl* Host = Picker->ButtonHost();
  int RedPixels = 0;
  for (int Y = 0; Y < Host->Height(); ++Y)
    for (int X = Host->Left(); X < Host->Left() + Host->Width(); ++X)
      if (IsRed(PixelAt(Picker, X, Y))) ++RedPixels;
  EXPECT_GE(RedPixels, 40);
  EXPECT_LT(RedPixels, 64);
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("picker_custom_glyph.png"));
}

TEST_F(PickerPaintTest, RightJustifiedTextEndsBeforeTheButtonOrAtTheEdgeWithoutOne) {
  // A time picker never shows its button, so its right-justified text must not stop short where
  // an unseen button would stand; a date-time picker's text keeps clear of its button.
  THeadlessBackend Backend(800, 600);
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Stamp", ftDateTime);
  Data->FieldDefs()->Add("Clock", ftTime);
  Data->Open();
  Data->AppendRecord({EncodeDate(2003, 5, 12) + At(9, 30), At(9, 30, 15)});
  for (const char* Name : {"Stamp", "Clock"}) Data->FieldByName(Name)->SetAlignment(taRightJustify);
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  auto* TimePicker = new TkvDBDateTimePicker(Form);
  TimePicker->SetBounds(10, 100, 150, 24);
  TimePicker->SetParent(Form);
  for (auto [Control, Field] : {std::pair{Picker, "Stamp"}, std::pair{TimePicker, "Clock"}}) {
    Control->SetColor(clWhite);
    Control->SetDataSource(Source);
    Control->SetDataField(Field);
  }
  Form->Show();
  Other->SetFocus();
  Pump();
  auto LastDarkColumn = [](TWinControl* Control) {
    for (int X = Control->ClientWidth() - 1; X >= 0; --X)
      for (int Y = 2; Y < Control->ClientHeight() - 2; ++Y)
        if (IsDark(PixelAt(Control, X, Y))) return X;
    return -1;
  };
  ASSERT_TRUE(Picker->ButtonHost()->Visible());
  const int ButtonLeft = Picker->ButtonHost()->Left();
  // Left of the button (whose arrow is dark too), by the top margin.
  int TextEnd = -1;
  for (int X = ButtonLeft - 1; X >= 0 && TextEnd < 0; --X)
    for (int Y = 2; Y < Picker->ClientHeight() - 2; ++Y)
      if (IsDark(PixelAt(Picker, X, Y))) TextEnd = X;
  EXPECT_GE(TextEnd, ButtonLeft - 6);
  EXPECT_LT(TextEnd, ButtonLeft - 2);
  ASSERT_FALSE(TimePicker->ButtonHost()->Visible());
  const int TimeEnd = LastDarkColumn(TimePicker);
  EXPECT_GE(TimeEnd, TimePicker->ClientWidth() - 6);
  EXPECT_LT(TimeEnd, TimePicker->ClientWidth() - 2);
  Backend.SaveWindowPng(Form->Handle(), ScratchPath("pickers_right_justified.png"));
  for (auto* Control : {Picker, TimePicker}) Control->SetDataSource(nullptr);
}
}  // namespace
}  // namespace FormsTest
