/*
 * Tests the date and time routines, which count whole days from day zero (30 December 1899) and
 * keep the time of day as the fraction of a day. Encoding and decoding are checked in both
 * directions, followed by day-of-week numbering, month arithmetic, the installed clock,
 * FormatDateTime with its pattern letters and locale settings, and the Str-to functions that parse
 * user text back. Tests that read the current year install a manual clock first. Tests that change
 * the settings in force do so through a scoped object, so later tests see the defaults again.
 */
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/clock.h"

namespace {

// Values compare by whole milliseconds: that is all the calendar routines resolve.
int64_t Milliseconds(TDateTime Value) {
  // llround rounds to the nearest integer, with halves going away from zero. Two values that
  // differ by a fraction of a millisecond of floating-point noise therefore give the same count.
  return std::llround(Value * MSecsPerDay);
}

// Use this wherever a value comes from arithmetic or parsing rather than from an exact encode,
// because equality on the raw doubles would fail on tiny noise.
#define EXPECT_SAME_MOMENT(Actual, Expected) EXPECT_EQ(Milliseconds(Actual), Milliseconds(Expected))

// Saturday, 7 March 2026, 14:05:09.045: every field differs from its neighbours, the hour is in
// the afternoon and the day and month have one digit.
const TDateTime Afternoon = EncodeDateTime(2026, 3, 7, 14, 5, 9, 45);

// Each case is encoded, and its expected day number is decoded again, so one table tests both
// directions. 1 January 1900 is day 2 because 31 December 1899 is day 1 and 1900 has no 29
// February.
TEST(DateEncoding, DayNumbersFollowTheCalendarFromDayZero) {
  struct TCase {
    const char* Name;
    int Year, Month, Day;
    TDateTime Expected;
  };
  const TCase Cases[] = {
      {"day zero", 1899, 12, 30, 0},
      {"first of 1900 (1900 is no leap year)", 1900, 1, 1, 2},
      {"first of 2000", 2000, 1, 1, 36526},
      {"leap day 2000", 2000, 2, 29, 36585},
      {"first representable day", 1, 1, 1, -693593},
      {"last representable day", 9999, 12, 31, 2958465},
      {"the day before day zero", 1899, 12, 29, -1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(EncodeDate(Case.Year, Case.Month, Case.Day), Case.Expected);
    uint16_t Year, Month, Day;
    DecodeDate(Case.Expected, Year, Month, Day);
    EXPECT_EQ(Year, Case.Year);
    EXPECT_EQ(Month, Case.Month);
    EXPECT_EQ(Day, Case.Day);
  }
}

// Walks every day from 1800 to 2200 and keeps its own year, month and day counter beside the
// value. Any slip in the decoder's cycle arithmetic shows up at the first wrong day.
TEST(DateEncoding, EveryDayOfFourCenturiesRoundTrips) {
  // Covers the cycle ends (31 December of years divisible by 4, 100 and 400).
  TDateTime First = EncodeDate(1800, 1, 1), Last = EncodeDate(2200, 12, 31);
  int Year = 1800, Month = 1, Day = 1;
  // Adding 1 moves exactly one day and carries no time part, so the loop visits whole day numbers
  // only.
  for (TDateTime Value = First; Value <= Last; Value += 1) {
    uint16_t Y, M, D;
    DecodeDate(Value, Y, M, D);
    // ASSERT stops at the first mismatch, since after one slip every following day would fail as
    // well.
    ASSERT_EQ(Y, Year);
    ASSERT_EQ(M, Month);
    ASSERT_EQ(D, Day);
    // DaysInAMonth drives the reference counter, so the decoder and DaysInAMonth are held to the
    // same leap-year rule.
    if (++Day > DaysInAMonth(Year, Month)) {
      Day = 1;
      if (++Month > 12) {
        Month = 1;
        ++Year;
      }
    }
  }
}

// An impossible date must fail without touching the output. TryEncodeDate returns false and leaves
// Value at the sentinel 123, while EncodeDate raises EConvertError for the same input.
TEST(DateEncoding, RefusesDatesAndTimesThatDoNotExist) {
  struct TCase {
    const char* Name;
    int Year, Month, Day;
  };
  const TCase Dates[] = {{"29 February of a common year", 2026, 2, 29},
                         {"29 February 1900", 1900, 2, 29},
                         {"31 April", 2026, 4, 31},
                         {"month 13", 2026, 13, 1},
                         {"day 0", 2026, 1, 0},
                         {"year 0", 0, 1, 1},
                         {"year 10000", 10000, 1, 1}};
  for (const auto& Case : Dates) {
    SCOPED_TRACE(Case.Name);
    TDateTime Value = 123;
    EXPECT_FALSE(TryEncodeDate(Case.Year, Case.Month, Case.Day, Value));
    EXPECT_EQ(Value, 123);
    EXPECT_THROW(EncodeDate(Case.Year, Case.Month, Case.Day), EConvertError);
  }
  // These cases follow the Gregorian rule: divisible by 4, except for centuries not divisible by
  // 400.
  EXPECT_TRUE(IsLeapYear(2000) && IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900) || IsLeapYear(2100) || IsLeapYear(2026));

  TDateTime Value;
  // Each time field is tried at its first value past the range (hour 24, minute 60, second 60,
  // millisecond 1000) and with a negative hour.
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, Value));
  EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, Value));
  EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, Value));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, Value));
  EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, Value));
  try {
    EncodeTime(25, 0, 0, 0);
    FAIL() << "no exception";
  } catch (const EConvertError& Error) {
    EXPECT_EQ(Error.Message(), "Invalid argument to time encode");
  }
  // 18 hours is 18/24 = 0.75 and 9 hours is 9/24 = 0.375. Both are exact in binary, so plain
  // equality on the doubles works.
  EXPECT_EQ(EncodeTime(18, 0, 0, 0), 0.75);
  EXPECT_EQ(EncodeTime(9, 0, 0, 0), 0.375);
}

TEST(DateDecoding, NegativeValuesCarryTheTimeWithTheDatesSign) {
  // -1.25 is 29 December 1899, 06:00: the fraction counts forward from midnight.
  uint16_t Year, Month, Day, Hour, Min, Sec, MSec;
  DecodeDateTime(-1.25, Year, Month, Day, Hour, Min, Sec, MSec);
  EXPECT_EQ(Year, 1899);
  EXPECT_EQ(Month, 12);
  EXPECT_EQ(Day, 29);
  EXPECT_EQ(Hour, 6);
  // ComposeDateTime keeps the time counting forward from the day's midnight. Day -1 with time 0.25
  // gives -1.25, whereas plain addition would give -0.75.
  EXPECT_EQ(ComposeDateTime(-1, 0.25), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // Between -1 and 0 the date is day zero.
  DecodeDateTime(-0.5, Year, Month, Day, Hour, Min, Sec, MSec);
  // The time comes from the fraction of the magnitude, so -0.5 is noon rather than a time counted
  // back from midnight.
  EXPECT_EQ(Day, 30);
  EXPECT_EQ(Hour, 12);
}

// Rounding to the millisecond happens before the value is split into day and time, so a carry from
// the time can advance the date and even the year.
TEST(DateDecoding, RoundsToTheMillisecondBeforeSplitting) {
  uint16_t Year, Month, Day, Hour, Min, Sec, MSec;
  // Less than half a millisecond before midnight: the next day, 00:00:00.000.
  DecodeDateTime(EncodeDate(2026, 12, 31) + 1 - 1e-10, Year, Month, Day, Hour, Min, Sec, MSec);
  EXPECT_EQ(Year, 2027);
  EXPECT_EQ(Month, 1);
  EXPECT_EQ(Day, 1);
  // The sum is zero only when all four time fields are zero.
  EXPECT_EQ(Hour + Min + Sec + MSec, 0);
  // 09:00:00 computed with a rounding error below it still reads as 9 o'clock.
  DecodeTime(0.375 - 1e-12, Hour, Min, Sec, MSec);
  EXPECT_EQ(Hour, 9);
  EXPECT_EQ(Min, 0);
  // FormatDateTime applies the same rounding. Only time letters appear in this format, so the day
  // part of the value does not affect the text.
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", 46027.375 - 1e-12), "09:00:00.000");
}

// DayOfWeek numbers Sunday 1 to Saturday 7, and DayOfTheWeek numbers Monday 1 to Sunday 7. Neither
// the time of day nor a negative day number may shift either count.
TEST(DateDecoding, DayOfWeekCountsFromSundayAndDayOfTheWeekFromMonday) {
  struct TCase {
    const char* Name;
    TDateTime Value;
    int SundayFirst, MondayFirst;
  };
  const TCase Cases[] = {
      {"day zero was a Saturday", 0, 7, 6},
      {"the day before, a Friday", -1, 6, 5},
      {"Sunday 4 January 2026", EncodeDate(2026, 1, 4), 1, 7},
      {"Monday 5 January 2026, afternoon", EncodeDate(2026, 1, 5) + 0.9, 2, 1},
      {"Saturday 7 March 2026", Afternoon, 7, 6},
      {"a week before day zero", -7, 7, 6},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(DayOfWeek(Case.Value), Case.SundayFirst);
    EXPECT_EQ(DayOfTheWeek(Case.Value), Case.MondayFirst);
  }
}

// IncMonth carries into the year in both directions, for example November 2026 plus 14 months is
// month 25, which is January 2028. It cuts the day to the target month's last day when needed: 31
// January plus one month is 28 February 2026, and 31 March 2024 minus one is the leap day.
TEST(DateArithmetic, IncMonthCutsTheDayAndKeepsTheTime) {
  EXPECT_SAME_MOMENT(IncMonth(EncodeDateTime(2026, 1, 31, 10, 0, 0, 0), 1),
                     EncodeDateTime(2026, 2, 28, 10, 0, 0, 0));
  EXPECT_SAME_MOMENT(IncMonth(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
  EXPECT_SAME_MOMENT(IncMonth(EncodeDate(2026, 11, 15), 14), EncodeDate(2028, 1, 15));
  EXPECT_SAME_MOMENT(IncMonth(EncodeDate(2026, 1, 15), -13), EncodeDate(2024, 12, 15));
}

// For its lifetime, TScopedManualClock fixes the clock that Now, Date, Time and CurrentYear read,
// so these results are exact. Date returns only the day part and Time only the fraction.
TEST(Clock, NowDateAndTimeComeFromTheInstalledClock) {
  TScopedManualClock ManualClock(EncodeDateTime(2026, 3, 7, 14, 5, 9, 45));
  EXPECT_SAME_MOMENT(Now(), Afternoon);
  EXPECT_EQ(Date(), EncodeDate(2026, 3, 7));
  EXPECT_SAME_MOMENT(Time(), EncodeTime(14, 5, 9, 45));
  EXPECT_EQ(CurrentYear(), 2026);
}

// Covers describes the behaviour a row checks and goes into the failure trace.
struct TFormatCase {
  const char* Format;
  const char* Expected;
  const char* Covers;
};

// Every row formats the same moment, Afternoon, with the default settings, so each row isolates
// one pattern letter or rule. An m reads as minutes only right after an hour token, and as the
// month again after a minute token. Any am/pm marker switches h to the 12-hour clock, so 14 prints
// as 2.
TEST(FormatDateTime, EveryPatternLetter) {
  const TFormatCase Cases[] = {
      {"d", "7", "day without a leading zero"},
      {"dd", "07", "day with a leading zero"},
      {"ddd", "Sat", "short day name"},
      {"dddd", "Saturday", "long day name"},
      {"ddddd", "3/7/2026", "short date format"},
      {"dddddd", "Saturday, March 7, 2026", "long date format"},
      {"m", "3", "month"},
      {"mm", "03", "month with a leading zero"},
      {"mmm", "Mar", "short month name"},
      {"mmmm", "March", "long month name"},
      {"y", "26", "a single y is the two-digit year"},
      {"yy", "26", "two-digit year"},
      {"yyy", "2026", "three y are the four-digit year"},
      {"yyyy", "2026", "four-digit year"},
      {"h", "14", "hour"},
      {"hh", "14", "hour with a leading zero"},
      {"n", "5", "minute"},
      {"nn", "05", "minute with a leading zero"},
      {"nnn", "05", "longer minute runs print two digits"},
      {"s", "9", "second"},
      {"ss", "09", "second with a leading zero"},
      {"z", "45", "milliseconds without padding"},
      {"zzz", "045", "milliseconds, three digits"},
      {"t", "14:05", "short time format"},
      {"tt", "14:05:09", "long time format"},
      {"c", "3/7/2026 14:05:09", "short date and long time"},
      {"", "3/7/2026 14:05:09", "an empty format means c"},
      {"h am/pm", "2 pm", "am/pm keeps the format's case"},
      {"h AM/PM", "2 PM", "AM/PM upper case"},
      {"h Am/pM", "2 pM", "each half keeps its own case"},
      {"h a/p", "2 p", "a/p"},
      {"h A/P", "2 P", "A/P"},
      {"hh ampm", "02 PM", "ampm prints TimePMString"},
      {"h:m", "14:5", "m right after an hour token is minutes"},
      {"hh:mm:ss", "14:05:09", "the pickers' time format"},
      {"hh 'h' mm", "14 h 05", "a quoted literal between keeps m as minutes"},
      {"hh:nn mm", "14:05 03", "m after a minute token is the month again"},
      {"yyyy-mm-dd", "2026-03-07", "m after a year is the month"},
      {"MM/dd HH:mm:ss am/pm", "03/07 02:05:09 pm", "the stamps' default format, letters in any case"},
      {"MMMM/dd/yyyy HH:mm", "March/07/2026 14:05", "long month name with minutes"},
      {"M/d/yyyy hh:mm am/pm", "3/7/2026 02:05 pm", "12-hour hour before am/pm"},
      {"mm/dd/yyyy hh:nn:ss.zzz", "03/07/2026 14:05:09.045", "the log line's time stamp"},
      {"© yyyy, HH:mm:ss", "© 2026, 14:05:09", "UTF-8 text is copied"},
      {"'day' d \"of\" mmmm", "day 7 of March", "both kinds of quotes"},
      {"'it''s' h", "its 14", "two quoted pieces side by side"},
      {"dd 'unterminated", "07 unterminated", "a quote without its end runs to the end"},
      {"am/pm hh", "pm 02", "an am/pm before the hour also selects the 12-hour clock"},
      {"h a hh am/pm", "14 a 02 pm", "the look-ahead stops at the first a; a lone a is copied"},
      {"h q", "14 q", "letters that are no token are copied"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Format) + ": " + Case.Covers);
    EXPECT_EQ(FormatDateTime(Case.Format, Afternoon), Case.Expected);
  }
}

// Walks the hours where the 12-hour clock changes: hour 0 prints as 12 am, 12 as 12 pm and 13 as 1
// pm.
TEST(FormatDateTime, TwelveHourClockAroundMidnightAndNoon) {
  struct TCase {
    int Hour;
    const char* Expected;
  };
  const TCase Cases[] = {{0, "12:30 am"},  {1, "1:30 am"},  {11, "11:30 am"},
                         {12, "12:30 pm"}, {13, "1:30 pm"}, {23, "11:30 pm"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Hour);
    EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(Case.Hour, 30, 0, 0)), Case.Expected);
  }
  // Once an am/pm token was printed, later hours of the same format use the 12-hour clock too.
  EXPECT_EQ(FormatDateTime("h a/p hh", EncodeTime(13, 0, 0, 0)), "1 p 01");
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 7)), "3/7/2026");  // midnight: no time
  // One millisecond past midnight is enough for c to print the time. c prints no milliseconds, so
  // the text shows 0:00:00.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2026, 3, 7) + EncodeTime(0, 0, 0, 1)), "3/7/2026 0:00:00");
  // A negative value formats with the date of its whole-day part and the time counted forward,
  // matching the decoding of -1.25 above.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
}

// A locally built settings object is first passed explicitly. It is then installed through
// TScopedFormatSettings, so the functions without a settings argument pick it up.
TEST(FormatDateTime, UsesTheLocaleSettings) {
  TFormatSettings German;
  German.DateSeparator = '.';
  German.TimeSeparator = '-';
  German.ShortDateFormat = "dd/MM/yyyy";
  German.LongTimeFormat = "hh:nn:ss";
  German.TimeAMString = "vorm.";
  German.TimePMString = "nachm.";
  // Month names are indexed from zero, so index 2 is March.
  German.LongMonthNames[2] = "März";
  const TFormatCase Cases[] = {
      {"dd/mm/yyyy hh:nn", "07.03.2026 14-05", "/ and : print the separators"},
      {"c", "07.03.2026 14-05-09", "c uses the short date and long time formats"},
      {"hh ampm", "02 nachm.", "ampm prints the locale's strings"},
      {"mmmm", "März", "month names"},
      {"'a/b'", "a/b", "a quoted / stays a slash"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Covers);
    EXPECT_EQ(FormatDateTime(Case.Format, Afternoon, German), Case.Expected);
  }
  // The same through the settings in force.
  TScopedFormatSettings Scoped(German);
  EXPECT_EQ(DateToStr(Afternoon), "07.03.2026");
  EXPECT_EQ(TimeToStr(Afternoon), "14-05-09");
}

// ddddd expands to ShortDateFormat, but within that expansion ddddd is not expanded again and
// prints nothing. The self-reference therefore ends after one level, leaving only the | and the
// day 7.
TEST(FormatDateTime, ShorthandsNestOnlyOneLevel) {
  TFormatSettings Looping;
  Looping.ShortDateFormat = "ddddd|d";  // refers to itself
  EXPECT_EQ(FormatDateTime("ddddd", Afternoon, Looping), "|7");
}

// These use the default settings. TimeToStr prints the hour without a leading zero, and
// DateTimeToStr leaves out the time entirely at midnight.
TEST(DateTimeToText, DefaultEnglishForms) {
  EXPECT_EQ(DateToStr(Afternoon), "3/7/2026");
  EXPECT_EQ(TimeToStr(Afternoon), "14:05:09");
  EXPECT_EQ(TimeToStr(0.375), "9:00:00");  // the time text the option tables hold
  EXPECT_EQ(DateTimeToStr(Afternoon), "3/7/2026 14:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 7)), "3/7/2026");
}

TEST(StrToTime, ReadsTheWaysUsersWriteTimes) {
  struct TCase {
    const char* Text;
    int Hour, Min, Sec, MSec;
  };
  // 12 AM is hour 0. The marker may lead or trail and may touch the digits, and blanks around
  // numbers and separators are skipped. Up to four digits per field are read, so 0009 is 9. The
  // digits after the seconds' point are a millisecond count, so .5 is 5 ms, not half a second.
  const TCase Cases[] = {
      {"9:00:00", 9, 0, 0, 0},     {"9:05", 9, 5, 0, 0},        {"9", 9, 0, 0, 0},
      {"23:59:59", 23, 59, 59, 0}, {"12:30 PM", 12, 30, 0, 0},  {"12:30 AM", 0, 30, 0, 0},
      {"1:15 pm", 13, 15, 0, 0},   {"PM 1:15", 13, 15, 0, 0},   {"11:00:05am", 11, 0, 5, 0},
      {" 9 : 05 ", 9, 5, 0, 0},    {"10:00:00.5", 10, 0, 0, 5}, {"0009:0005", 9, 5, 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // The sentinel -1 must be replaced on success. The comparison is at millisecond level.
    TDateTime Value = -1;
    ASSERT_TRUE(TryStrToTime(Case.Text, Value));
    EXPECT_SAME_MOMENT(Value, EncodeTime(Case.Hour, Case.Min, Case.Sec, Case.MSec));
  }
  // The text TimeToStr writes reads back as the same time.
  EXPECT_SAME_MOMENT(StrToTime(TimeToStr(0.375)), 0.375);
}

TEST(StrToTime, RefusesWhatIsNoTime) {
  const char* const Cases[] = {
      "",          // nothing
      "   ",       // blanks only
      "13:00 PM",  // a 12-hour marker needs an hour of 1..12
      "0:30 AM",   //
      "24:00",     // no such hour
      "9:60",      //
      "9:",        // a separator without its number
      "9:00x",     // text after the time
      "12345",     // four digits at most: the fifth is left over
      "9.30",      // the decimal separator is no time separator
      "3/7/2026",  // a date
  };
  for (const char* Text : Cases) {
    SCOPED_TRACE(Text);
    TDateTime Value = 7;
    // Every refused text must leave Value at the sentinel 7.
    EXPECT_FALSE(TryStrToTime(Text, Value));
    EXPECT_EQ(Value, 7);
  }
  try {
    StrToTime("25:00");
    FAIL() << "no exception";
  } catch (const EConvertError& Error) {
    EXPECT_EQ(Error.Message(), "'25:00' is not a valid time");
  }
  // StrToTimeDef returns the given default instead of raising.
  EXPECT_EQ(StrToTimeDef("x", 0.5), 0.5);
}

TEST(StrToDate, ReadsDatesInTheLocalesOrder) {
  // The manual clock fixes the current year at 2026, which both two-number texts and the two-digit
  // year window depend on. Each case builds fresh settings, so only its own order and separator
  // apply.
  TScopedManualClock ManualClock(EncodeDate(2026, 1, 5));  // the current year is 2026
  struct TCase {
    const char* Name;
    const char* Text;
    const char* ShortDateFormat;
    char Separator;
    int Year, Month, Day;
  };
  // In these rows the years 5, 26 and 49 land in the 2000s, and 50 and 75 land in the 1900s. A
  // year written with four digits is kept as written, and only a month's short name, in any case,
  // may stand for its number.
  const TCase Cases[] = {
      {"month-day-year", "3/7/2026", "M/d/yyyy", '/', 2026, 3, 7},
      {"blanks around the parts", " 3 / 7 / 2026 ", "M/d/yyyy", '/', 2026, 3, 7},
      {"two numbers take the current year", "3/7", "M/d/yyyy", '/', 2026, 3, 7},
      {"day-month-year", "7.3.2026", "dd.MM.yyyy", '.', 2026, 3, 7},
      {"day-month, current year", "7.3", "dd.MM.yyyy", '.', 2026, 3, 7},
      {"year-month-day", "2026-03-07", "yyyy-MM-dd", '-', 2026, 3, 7},
      {"two-digit year below 50", "3/7/26", "M/d/yyyy", '/', 2026, 3, 7},
      {"two-digit year at the window's start", "3/7/50", "M/d/yyyy", '/', 1950, 3, 7},
      {"two-digit year at the window's end", "3/7/49", "M/d/yyyy", '/', 2049, 3, 7},
      {"two-digit year past the current one", "3/7/75", "M/d/yyyy", '/', 1975, 3, 7},
      {"one-digit year", "3/7/5", "M/d/yyyy", '/', 2005, 3, 7},
      {"a four-digit year is taken as written", "3/7/0049", "M/d/yyyy", '/', 49, 3, 7},
      {"a month's short name", "Mar/7/2026", "M/d/yyyy", '/', 2026, 3, 7},
      {"a month's short name in any case", "7.mAR.26", "dd.MM.yyyy", '.', 2026, 3, 7},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFormatSettings Settings;
    Settings.ShortDateFormat = Case.ShortDateFormat;
    Settings.DateSeparator = Case.Separator;
    TDateTime Value;
    ASSERT_TRUE(TryStrToDate(Case.Text, Value, Settings));
    EXPECT_EQ(Value, EncodeDate(Case.Year, Case.Month, Case.Day));
  }
}

TEST(StrToDate, RefusesWhatIsNoDate) {
  // Date parsing may take the current year from the clock, so a manual clock is installed here as
  // well.
  TScopedManualClock ManualClock;
  // With the default settings these fail for different reasons. One gives a single number, one a
  // trailing separator and one an impossible day or month. One uses the wrong separator, one has
  // text after the date and one is a time alone. The rest use words or a full month name.
  const char* const Cases[] = {"",           "3",           "3/",   "2/30/2026",  "13/1/2026",
                               "3-7-2026",   "3/7/2026 x",  "9:00", "7 Mar 2026", "March 7, 2026",
                               "Mar 7 2026", "March/7/2026"};
  for (const char* Text : Cases) {
    SCOPED_TRACE(Text);
    TDateTime Value = 7;
    EXPECT_FALSE(TryStrToDate(Text, Value));
    EXPECT_EQ(Value, 7);
  }
  // The inner catch checks the message and rethrows, so EXPECT_THROW still confirms the exception
  // type.
  EXPECT_THROW(
      {
        try {
          StrToDate("2/30/2026");
        } catch (const EConvertError& Error) {
          EXPECT_EQ(Error.Message(), "'2/30/2026' is not a valid date");
          throw;
        }
      },
      EConvertError);
}

// The date may stand alone, or the time may stand alone. A time after the date may use AM/PM.
TEST(StrToDateTime, DateThenOptionalTime) {
  TScopedManualClock ManualClock;
  EXPECT_SAME_MOMENT(StrToDateTime("3/7/2026 14:05:09"), EncodeDateTime(2026, 3, 7, 14, 5, 9, 0));
  EXPECT_SAME_MOMENT(StrToDateTime("3/7/2026 2:05 PM"), EncodeDateTime(2026, 3, 7, 14, 5, 0, 0));
  EXPECT_SAME_MOMENT(StrToDateTime("3/7/2026"), EncodeDate(2026, 3, 7));
  EXPECT_SAME_MOMENT(StrToDateTime("14:05"), EncodeTime(14, 5, 0, 0));
  EXPECT_SAME_MOMENT(StrToDateTime("12/29/1899 6:00"), -1.25);
  // What DateTimeToStr writes reads back.
  EXPECT_SAME_MOMENT(StrToDateTime(DateTimeToStr(Afternoon - EncodeTime(0, 0, 0, 45))),
                     Afternoon - EncodeTime(0, 0, 0, 45));
  TDateTime Value;
  // A valid date followed by junk or by an impossible time fails as a whole.
  EXPECT_FALSE(TryStrToDateTime("3/7/2026 junk", Value));
  EXPECT_FALSE(TryStrToDateTime("3/7/2026 25:00", Value));
  try {
    StrToDateTime("soon");
    FAIL() << "no exception";
  } catch (const EConvertError& Error) {
    EXPECT_EQ(Error.Message(), "'soon' is not a valid date and time");
  }
}

}  // namespace
