// Keyboard editing of the date/time picker. The order of a key's handling matters and is the
// same for every key: the drop-down keys first, then the keys a host grid or inspector takes,
// then OnKeyDown, then the editing of the current field. Digits and letters are edited in
// KeyDown; their characters are swallowed in KeyPress.
//
// Digit entry: the first digit of a two-digit field either completes it at once (a 4 in a month
// cannot start a two-digit month) or opens an entry that the second digit (or the fourth of a
// four-digit year) completes; leaving the field, a click, Enter or reading the value completes
// an open entry with what was typed.

#include <cmath>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

TDateTime PartsDate(const TkvDateTimeParts& Parts) {
  TDateTime Result = 0;
  // The encode's result is not checked, so parts that form no real date (such as 31 April) give
  // back whatever the failed encode leaves in Result, which starts at 0.
  TryEncodeDate(Parts.Year, Parts.Month, Parts.Day, Result);
  return Result;
}

void SetPartsDate(TkvDateTimeParts& Parts, TDateTime Value) {
  // Only year, month and day are copied, so a date step keeps the hour, minute, second and
  // millisecond already in Parts.
  const TkvDateTimeParts Split = kvSplitDateTime(Value);
  Parts.Year = Split.Year;
  Parts.Month = Split.Month;
  Parts.Day = Split.Day;
}

bool IsDigitKey(WORD Key) {
  return Key >= '0' && Key <= '9';
}

bool IsLetterKey(WORD Key) {
  // Every key code above 128 counts as a letter as well, so such keys also reach KeyLetter.
  return (Key >= 'A' && Key <= 'Z') || Key > 128;
}

char UpperChar(char C) {
  return (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
}

// The number of digits of a numeric token's field when it is full.
bool IsFourDigitYear(const std::string& Token) {
  // A year token of three or more letters (such as "yyyy") is typed as a four-digit year; a
  // shorter one is typed as two digits and expanded with FEpoch.
  return kvTokenKind(Token) == 'Y' && Token.size() >= 3;
}

bool IsNumericToken(const std::string& Token) {
  const char Kind = kvTokenKind(Token);
  // Day and month tokens of three or more letters show names ("ddd", "mmm") and take letters, not
  // digits; year and time tokens are numeric at any length.
  if (Kind == 'D' || Kind == 'M') return Token.size() <= 2;
  return Kind == 'Y' || Kind == 'H' || Kind == 'N' || Kind == 'S';
}

int FirstIndexOf(const std::string& Format, char Upper) {
  // Returns the index of the first character whose upper case equals Upper, or -1 when there is
  // none.
  for (size_t Index = 0; Index < Format.size(); ++Index)
    if (UpperChar(Format[Index]) == Upper) return int(Index);
  return -1;
}

// Whether the first X of the format comes before its first Y (letters compared upper-cased).
bool ComesBefore(const std::string& Format, char X, char Y) {
  const int A = FirstIndexOf(Format, X), B = FirstIndexOf(Format, Y);
  // A missing X gives false, and a present X with a missing Y gives true; for example "dd/MM/yyyy"
  // with X 'D' and Y 'M' gives A 0 and B 3, so true.
  return A >= 0 && (B < 0 || A < B);
}

}  // namespace

// ---- helpers -----------------------------------------------------------------------------------

bool TkvDBCustomDateTimePicker::PartsInRange(const TkvDateTimeParts& Parts) const {
  TDateTime Date = 0;
  // Parts that make no calendar date (30 February) are out of range before any limit is checked.
  if (!TryEncodeDate(Parts.Year, Parts.Month, Parts.Day, Date)) return false;
  // Both limits are cut to their day, so only the date is compared and a limit carrying a time
  // still admits its own day.
  return Date >= std::trunc(EffectiveMinDate()) && Date <= std::trunc(EffectiveMaxDate());
}

void TkvDBCustomDateTimePicker::StoreParts(const TkvDateTimeParts& Parts) {
  // Writes all seven parts in one call, so date and time change together.
  SetDateTimeParts(Parts.Year, Parts.Month, Parts.Day, Parts.Hour, Parts.Min, Parts.Sec, Parts.MSec);
}

void TkvDBCustomDateTimePicker::GetWeekBounds(int& First, int& Last) const {
  // The week start comes from the calendar attributes; First and Last come back in DayOfWeek
  // numbering, 1 for Sunday to 7 for Saturday.
  const TkvCalDayOfWeek Day = FCalendarAttributes->FirstDayOfWeek();
  if (Day == kvdowLocaleDefault) {
    // The locale counts from Monday (0) to Sunday (6); DayOfWeek counts from Sunday (1).
    const int Locale = FormatSettings().FirstDayOfWeek;
    // Example: locale 0 (Monday) gives First 2; locale 6 (Sunday) gives First 1.
    First = Locale == 6 ? 1 : Locale + 2;
  } else if (Day == kvdowSunday) {
    First = 1;
  } else {
    // The other explicit days use the same shift of 2 on the enum's ordinal as the locale case.
    First = int(Day) + 2;
  }
  // Last is the day before First, wrapping from Sunday to Saturday: First 2 (Monday) gives Last 1
  // (Sunday), and First 1 gives Last 7.
  Last = First == 1 ? 7 : First - 1;
}

// Called by KeyDown while a digit entry stays open; records in FDigitEntryValue the value the
// digits typed so far stand for, leaving the text as it is.
void TkvDBCustomDateTimePicker::KeepPendingValue(const TkvDateTimeParts& Parts) {
  if (IsTimeOnly()) {
    // A time picker's value follows the typed digit at once, the text is left as typed.
    TDateTime TimeOfDay = 0;
    if (TryEncodeTime(Parts.Hour, Parts.Min, Parts.Sec, Parts.MSec, TimeOfDay)) FValue = TimeOfDay;
    return;
  }
  TkvDateTimeParts Pending = Parts;
  // A year still holding only its typed one or two digits is expanded with FEpoch before the range
  // check, so "2" reads as a full year.
  if (Pending.Year <= 99) Pending.Year = kvExpandTwoDigitYear(Pending.Year, FEpoch);
  // Incomplete parts (month or day still 0) or a date out of range leave FDigitEntryValue as it
  // was.
  if (Pending.Month == 0 || Pending.Day == 0 || !PartsInRange(Pending)) return;
  TDateTime TimeOfDay = 0;
  TryEncodeTime(Pending.Hour, Pending.Min, Pending.Sec, Pending.MSec, TimeOfDay);
  // Composed with the day's sign: before 30 December 1899 a plain sum lands on the next day at
  // the mirrored time.
  FDigitEntryValue = ComposeDateTime(PartsDate(Pending), TimeOfDay);
}

// ---- stepping ----------------------------------------------------------------------------------

void TkvDBCustomDateTimePicker::StepField(const std::string& Token, int Steps, bool Wrap,
                                          TkvDateTimeParts& Parts) {
  // The limits are cut to whole days, so every comparison below is between dates only.
  const TDateTime Max = std::trunc(EffectiveMaxDate()), Min = std::trunc(EffectiveMinDate());
  const TDateTime Current = PartsDate(Parts);
  const char Kind = kvTokenKind(Token);
  // A numeric day field moves within its month. Up is refused outright when the next calendar day
  // passes the max; down takes the new day first and then pins it to a limit it crossed.
  if (Kind == 'D' && Token.size() <= 2) {
    if (Steps > 0) {
      // Current is still the date before the step, so this tests the day that would follow it.
      if (Current + 1 > Max) return;
      Parts.Day = kvNextDayOfMonth(Parts.Year, Parts.Month, Parts.Day);
    } else {
      Parts.Day = kvPrevDayOfMonth(Parts.Year, Parts.Month, Parts.Day);
      const TDateTime Stepped = PartsDate(Parts);
      if (Stepped < Min) SetPartsDate(Parts, Min);
      if (Stepped > Max) SetPartsDate(Parts, Max);
    }
    return;
  }
  // A named day field moves within the week set by GetWeekBounds. Example with Monday to Sunday
  // (First 2, Last 1): up from Sunday goes back six days to that week's Monday.
  if (Kind == 'D') {
    int First = 1, Last = 7;
    GetWeekBounds(First, Last);
    const int Day = DayOfWeek(Current);
    TDateTime Stepped = Current;
    if (Steps > 0) {
      Stepped = Day == Last ? Current - 6 : Current + 1;
      if (Stepped > Max) Stepped = Max;
    } else {
      Stepped = Day == First ? Current + 6 : Current - 1;
      if (Stepped < Min) Stepped = Min;
    }
    SetPartsDate(Parts, Stepped);
    return;
  }
  if (Kind != 'M' && Kind != 'Y') return;
  // A year step is twelve month steps, so both kinds share the month arithmetic below.
  const int Months = Kind == 'Y' ? 12 * Steps : Steps;
  // The target month, the day cut to its length; past 9999 (or before year 1) nothing changes.
  int Total = Parts.Year * 12 + (Parts.Month - 1) + Months;
  // Example: November 2023 (Month 11) plus 3 months gives Total 2023*12+10+3 = 24289, so NewYear
  // 2024 and NewMonth 2.
  const int NewYear = Total / 12, NewMonth = Total % 12 + 1;
  // A Total below 12 is a year below 1.
  if (Total < 12 || NewYear > 9999) return;
  TkvDateTimeParts Stepped = Parts;
  // With Wrap (the arrow keys) only the edited field changes, so December stepped up becomes
  // January of the same year. Without Wrap (the letter search) the carried year and month are both
  // taken.
  if (Wrap) {
    if (Kind == 'M')
      Stepped.Month = NewMonth;
    else
      Stepped.Year = NewYear;
  } else {
    Stepped.Year = NewYear;
    Stepped.Month = NewMonth;
  }
  // The day is cut to the target month's length: 31 January stepped to February becomes 28 or 29.
  Stepped.Day = std::min(Stepped.Day, kvDaysOfMonth(Stepped.Year, Stepped.Month));
  const TDateTime Date = PartsDate(Stepped);
  // An out-of-range result is dropped when not wrapping; with Wrap the date is pinned to the limit
  // it crossed instead.
  if (Date >= Min && Date <= Max) {
    Parts = Stepped;
  } else if (Wrap) {
    SetPartsDate(Parts, Date < Min ? Min : Max);
  }
}

void TkvDBCustomDateTimePicker::KeyEnd(const std::string& Token, TkvDateTimeParts& Parts) {
  // The max date is split once, and the date cases below compare Parts with its year, month and
  // day.
  const TkvDateTimeParts Max = kvSplitDateTime(EffectiveMaxDate());
  switch (kvTokenKind(Token)) {
    case 'A':
      // End on an am/pm field moves the hour into the afternoon half and keeps it on the same
      // clock position.
      if (Parts.Hour < 12) Parts.Hour += 12;
      return;
    case 'D':
      if (Token.size() <= 2) {
        // In the max date's own month, End goes to the max's day rather than to the month's last
        // day.
        Parts.Day = (Parts.Year == Max.Year && Parts.Month == Max.Month)
                        ? Max.Day
                        : kvDaysOfMonth(Parts.Year, Parts.Month);
      } else {
        int First = 1, Last = 7;
        GetWeekBounds(First, Last);
        const TDateTime Current = PartsDate(Parts);
        // Moves forward to the week's Last day: with Last 1 (Sunday) on a Wednesday (4), (1 - 4 +
        // 7) % 7 gives 4 days ahead.
        TDateTime Target = Current + (Last - DayOfWeek(Current) + 7) % 7;
        if (Target > std::trunc(EffectiveMaxDate())) Target = std::trunc(EffectiveMaxDate());
        SetPartsDate(Parts, Target);
      }
      return;
    case 'H':
      Parts.Hour = 23;
      return;
    case 'M':
      Parts.Month = 12;
      // In the max year the month becomes the max's month, or the one before it when the current
      // day lies past the max's day. Example: with max 15 June, day 20 gives May.
      if (Parts.Year == Max.Year) Parts.Month = Parts.Day > Max.Day ? Max.Month - 1 : Max.Month;
      // The max with 1 keeps the month lookup valid when the month above comes out as 0.
      Parts.Day = std::min(Parts.Day, kvDaysOfMonth(Parts.Year, std::max(1, Parts.Month)));
      return;
    case 'N':
      Parts.Min = 59;
      return;
    case 'S':
      Parts.Sec = 59;
      return;
    case 'Y':
      Parts.Year = Max.Year;
      // The year drops by one when the current month and day would lie past the max date within
      // the max year.
      if (Parts.Month > Max.Month || (Parts.Month == Max.Month && Parts.Day > Max.Day)) --Parts.Year;
      // The day is cut again, for example 29 February moved into a year that is not a leap year.
      Parts.Day = std::min(Parts.Day, kvDaysOfMonth(Parts.Year, Parts.Month));
      return;
    default:
      return;
  }
}

void TkvDBCustomDateTimePicker::KeyHome(const std::string& Token, TkvDateTimeParts& Parts) {
  const TkvDateTimeParts Min = kvSplitDateTime(EffectiveMinDate());
  switch (kvTokenKind(Token)) {
    case 'A':
      if (Parts.Hour > 11) Parts.Hour -= 12;
      return;
    case 'D':
      if (Token.size() <= 2) {
        // In the min date's own month, Home goes to the min's day rather than the 1st.
        Parts.Day = (Parts.Year == Min.Year && Parts.Month == Min.Month) ? Min.Day : 1;
      } else {
        int First = 1, Last = 7;
        GetWeekBounds(First, Last);
        const TDateTime Current = PartsDate(Parts);
        // Moves back to the week's First day: with First 2 (Monday) on a Sunday (1), (1 - 2 + 7) %
        // 7 gives 6 days back.
        TDateTime Target = Current - (DayOfWeek(Current) - First + 7) % 7;
        if (Target < std::trunc(EffectiveMinDate())) Target = std::trunc(EffectiveMinDate());
        SetPartsDate(Parts, Target);
      }
      return;
    case 'H':
      Parts.Hour = 0;
      return;
    case 'N':
      Parts.Min = 0;
      return;
    case 'S':
      Parts.Sec = 0;
      return;
    case 'M':
      Parts.Month = 1;
      // In the min year the month becomes the min's month, or the one after it when the current
      // day lies before the min's day; the min with 12 below keeps the lookup valid.
      if (Parts.Year == Min.Year) Parts.Month = Parts.Day < Min.Day ? Min.Month + 1 : Min.Month;
      Parts.Day = std::min(Parts.Day, kvDaysOfMonth(Parts.Year, std::min(12, Parts.Month)));
      return;
    case 'Y':
      Parts.Year = Min.Year;
      // The year rises by one when the current month and day would lie before the min date within
      // the min year.
      if (Parts.Month < Min.Month || (Parts.Month == Min.Month && Parts.Day < Min.Day)) ++Parts.Year;
      Parts.Day = std::min(Parts.Day, kvDaysOfMonth(Parts.Year, Parts.Month));
      return;
    default:
      return;
  }
}

// Returns true whenever the token takes letters (named month, named day, am/pm), even if nothing
// changed. False tells KeyDown the key was not for this field, and KeyDown then restores the
// open-entry flag.
bool TkvDBCustomDateTimePicker::KeyLetter(char32_t Letter, const std::string& Token,
                                          TkvDateTimeParts& Parts) {
  const TFormatSettings& Settings = FormatSettings();
  const char Kind = kvTokenKind(Token);
  if (Kind == 'M' && Token.size() >= 3) {
    const bool Long = Token.size() >= 4;
    // Walks the months after the current one, then wraps to those before it, and steps to the
    // first month whose name starts with Letter.
    auto Search = [&](bool DayMustFit) {
      auto Matches = [&](int Month) {
        const std::string& Name =
            Long ? Settings.LongMonthNames[size_t(Month - 1)] : Settings.ShortMonthNames[size_t(Month - 1)];
        // Letter is the key code, so for the A to Z keys it is an upper-case letter, and it is
        // compared with the name's first byte.
        if (Name.empty() || char32_t(Name[0]) != Letter) return false;
        // In the first pass the month must hold the current day: J typed on 31 March skips June
        // (30 days) and lands on July.
        return !DayMustFit || kvDaysOfMonth(Parts.Year, Month) >= Parts.Day;
      };
      const int Current = Parts.Month;
      for (int Month = Current + 1; Month <= 12; ++Month)
        if (Matches(Month)) {
          // StepField without Wrap carries the year and drops out-of-range results, so the month
          // can stay unchanged; the search then goes on to the next match.
          StepField(Token, Month - Current, false, Parts);
          if (Parts.Month != Current) return true;
        }
      if (Current > 1)
        for (int Month = 1; Month < Current; ++Month)
          if (Matches(Month)) {
            StepField(Token, Month - Current, false, Parts);
            if (Parts.Month != Current) return true;
          }
      return false;
    };
    // When no matching month holds the day, the second pass takes any matching month, and
    // StepField cuts the day to fit.
    if (!Search(true)) Search(false);
    return true;
  }
  if (Kind == 'D' && Token.size() >= 3) {
    const bool Long = Token.size() >= 4;
    auto Matches = [&](int Day) {
      const std::string& Name =
          Long ? Settings.LongDayNames[size_t(Day - 1)] : Settings.ShortDayNames[size_t(Day - 1)];
      return !Name.empty() && char32_t(Name[0]) == Letter;
    };
    int First = 1, Last = 7;
    GetWeekBounds(First, Last);
    const TDateTime Current = PartsDate(Parts);
    const int Today = DayOfWeek(Current);
    // Looks forward from tomorrow to the end of the current week, stopping when it reaches First,
    // the next week's start.
    for (int Count = 1; Count < 7; ++Count) {
      // The weekday Count days after Today, kept in 1..7: Saturday (7) plus 1 gives Sunday (1).
      const int Day = (Today - 1 + Count) % 7 + 1;
      if (Day == First) break;
      if (Matches(Day)) {
        // A match past the max ends the forward search, and the earlier days of the week are tried
        // instead.
        if (Current + Count <= std::trunc(EffectiveMaxDate())) {
          SetPartsDate(Parts, Current + Count);
          return true;
        }
        break;
      }
    }
    // Then tries the days from the week's start up to yesterday, in order; Back is how many days
    // before today Day lies. Example: First 2 and Today 5 start with Monday at Back 3.
    for (int Day = First, Back = (Today - First + 7) % 7; Back > 0; Day = Day % 7 + 1, --Back) {
      if (Matches(Day)) {
        // A match before the min leaves the date unchanged, but the key is still used up.
        if (Current - Back >= std::trunc(EffectiveMinDate())) SetPartsDate(Parts, Current - Back);
        return true;
      }
    }
    return true;
  }
  if (Kind == 'A') {
    const bool Afternoon = Parts.Hour >= 12;
    std::string Upper;
    for (char C : Token) Upper += UpperChar(C);
    // The "AMPM" token compares against the first letters of the locale's am and pm strings; any
    // other am/pm token uses the letters A and P.
    if (Upper == "AMPM") {
      const char Am = Settings.TimeAMString.empty() ? 0 : UpperChar(Settings.TimeAMString[0]);
      const char Pm = Settings.TimePMString.empty() ? 0 : UpperChar(Settings.TimePMString[0]);
      // When both strings start with the same letter, that letter cannot pick a half, so any
      // letter toggles between am and pm.
      if (Am == Pm) {
        Parts.Hour += Afternoon ? -12 : 12;
      } else if (!Afternoon && Letter == char32_t(Pm)) {
        Parts.Hour += 12;
      } else if (Afternoon && Letter == char32_t(Am)) {
        Parts.Hour -= 12;
      }
    } else if (!Afternoon && Letter == U'P') {
      Parts.Hour += 12;
    } else if (Afternoon && Letter == U'A') {
      Parts.Hour -= 12;
    }
    return true;
  }
  return false;
}

// ---- digit entry -------------------------------------------------------------------------------

bool TkvDBCustomDateTimePicker::ValidateDigitValue(char Kind, const TkvFieldInfo& Field, int V,
                                                   TkvDateTimeParts& Parts) {
  // Checks a complete typed value V for a field of kind Kind, adjusting other parts where needed
  // so that V can be kept. Parts is written only when the result is true; on false it is left
  // untouched.
  const std::string& Token = Field.Token;
  const std::string Format = ExpandedFormat();
  TkvDateTimeParts Next = Parts;
  switch (Kind) {
    case 'D': {
      if (V < 1 || V > 31) return false;
      // Typing the day first: a day the shown month lacks takes a month that has it.
      if (ComesBefore(Format, 'D', 'M') && V > kvDaysOfMonth(Next.Year, Next.Month)) Next.Month = 1;
      // A 29 typed for February, with the day before the year in the format, moves a non-leap year
      // on to kvNextLeapYear's result so the day can stand.
      if (V == 29 && Next.Month == 2 && !IsLeapYear(Next.Year) && ComesBefore(Format, 'D', 'Y'))
        Next.Year = kvNextLeapYear(Next.Year);
      // With "dd/mm/yyyy" showing April, a typed 31 has already moved the month to January above,
      // so it passes this check.
      if (V > kvDaysOfMonth(Next.Year, Next.Month)) return false;
      Next.Day = V;
      if (!PartsInRange(Next)) return false;
      break;
    }
    case 'H':
      // The hour is typed on the clock the field shows it on: an am/pm half beside a shorthand
      // leaves the shorthand's hours on the 24-hour clock.
      if (V > (Field.TwelveHour ? 12 : 23)) return false;
      // The limit check runs against the field's own clock, 12 hours or 24, before
      // kvAdjustHourForAmPm combines V with the current hour.
      Next.Hour = kvAdjustHourForAmPm(Field.TwelveHour, Parts.Hour, V);
      break;
    case 'M':
      if (V < 1 || V > 12) return false;
      // Mirrors the day case: month 2 typed on day 29 moves a non-leap year on when the month
      // comes before the year in the format.
      if (Next.Day == 29 && V == 2 && !IsLeapYear(Next.Year) && ComesBefore(Format, 'M', 'Y'))
        Next.Year = kvNextLeapYear(Next.Year);
      Next.Month = V;
      // The day is cut to the new month: a day of 31 with month 4 typed becomes 30.
      Next.Day = std::min(Next.Day, kvDaysOfMonth(Next.Year, V));
      if (!PartsInRange(Next)) return false;
      break;
    case 'N':
      if (V > 59) return false;
      Next.Min = V;
      break;
    case 'S':
      if (V > 59) return false;
      Next.Sec = V;
      break;
    case 'Y':
      if (!IsFourDigitYear(Token)) {
        // A two-digit year is expanded with FEpoch and must then lie in range.
        Next.Year = kvExpandTwoDigitYear(V, FEpoch);
        if (!PartsInRange(Next)) return false;
      } else {
        TDateTime Date = 0;
        // Year 0 and years in which the current day and month do not exist, such as 29 February,
        // are refused.
        if (V == 0 || !TryEncodeDate(V, Next.Month, Next.Day, Date)) return false;
        // The lower limit is EffectiveMinDate cut to its day, while the upper limit is FMaxDate,
        // checked only when it is non-zero.
        if (Date < std::trunc(EffectiveMinDate()) || (FMaxDate != 0 && Date > FMaxDate)) return false;
        Next.Year = V;
      }
      break;
    default:
      return false;
  }
  Parts = Next;
  return true;
}

// Applies one typed digit to the current numeric field. The digits typed so far are read back from
// the text between the field start S and the caret. False makes KeyDown beep; Completed reports a
// finished field, and FDigitEntryOpen an entry that stays open.
bool TkvDBCustomDateTimePicker::EnterDigit(int Digit, TkvDateTimeParts& Parts, const TkvFieldInfo& Field,
                                           bool WasOpen, bool& Completed) {
  const std::string& Token = Field.Token;
  const char Kind = kvTokenKind(Token);
  const std::u32string Chars = Utf8ToUtf32(Text());
  const int S = Field.Position;
  const int Caret = SelStart();
  Completed = false;
  // The digit at a text index, or 0 for any other character or an index past the end.
  auto DigitAt = [&](int Index) {
    return (Index < int(Chars.size()) && Chars[size_t(Index)] >= U'0' && Chars[size_t(Index)] <= U'9')
               ? int(Chars[size_t(Index)] - U'0')
               : 0;
  };
  // The typed part of the field (from S to the caret) becomes Typed; the caret goes after it.
  auto ShowTyped = [&](const std::u32string& Typed, int ReplaceLength) {
    // Example: text "05/03/2024" with S 3, Typed "1" and ReplaceLength 2 gives "05/1/2024", with
    // the caret at 4.
    std::u32string NewText =
        Chars.substr(0, size_t(S)) + Typed + Chars.substr(std::min(Chars.size(), size_t(S + ReplaceLength)));
    const bool WasModified = Modified();
    SetText(Utf32ToUtf8(NewText));
    // Modified is put back after SetText, so a text change made by code does not mark the picker
    // as modified.
    SetModified(WasModified);
    const int NewCaret = S + int(Typed.size());
    Perform(EM_SETSEL, WPARAM(NewCaret), LPARAM(NewCaret));
  };
  // An open entry has its caret right after the digits typed so far.
  const bool EntryOpen = WasOpen && Caret > S;

  if (IsFourDigitYear(Token)) {
    const int Typed = Caret - S;
    int V = 0;
    // Collects the digits typed so far plus the new one: "202" followed by 4 gives 2024.
    for (int Index = S; Index < Caret; ++Index) V = V * 10 + DigitAt(Index);
    V = V * 10 + Digit;
    // The fourth digit completes the year through the same checks as any typed year.
    if (EntryOpen && Typed >= 3) {
      // An all-zero year "0000" falls back to the year of FEntryValue.
      if (V == 0) V = kvSplitDateTime(FEntryValue).Year;
      if (!ValidateDigitValue('Y', Field, V, Parts)) return false;
      SetDateTimeParts(Parts.Year, Parts.Month, Parts.Day, Parts.Hour, Parts.Min, Parts.Sec, Parts.MSec);
      RefreshText();
      SelectCurrentField();
      Completed = true;
      return true;
    }
    // The first digit replaces the whole field; later digits are appended to those already shown.
    std::u32string Shown = EntryOpen ? Chars.substr(size_t(S), size_t(Typed)) : std::u32string();
    Shown += char32_t(U'0' + Digit);
    ShowTyped(Shown, EntryOpen ? Typed : Field.Length);
    // Parts.Year holds the partial number for now, such as 20 after two digits.
    Parts.Year = V;
    FDigitEntryOpen = true;
    return true;
  }

  // The second digit of a two-digit field: 10 times the first digit plus this one, so month "1"
  // then 2 gives 12.
  if (EntryOpen && Caret == S + 1) {
    const int V = 10 * DigitAt(S) + Digit;
    if (!ValidateDigitValue(Kind, Field, V, Parts)) return false;
    SetDateTimeParts(Parts.Year, Parts.Month, Parts.Day, Parts.Hour, Parts.Min, Parts.Sec, Parts.MSec);
    RefreshText();
    SelectCurrentField();
    Completed = true;
    return true;
  }

  const bool TwelveHour = Field.TwelveHour;
  // Digits that cannot start a two-digit value finish the field at once: day 4 to 9, month 2 to 9,
  // hour 2 to 9 on a 12-hour clock or 3 to 9 on 24 hours, minute and second 6 to 9.
  const bool CompletesAtOnce = (Kind == 'D' && Digit > 3) || (Kind == 'M' && Digit > 1) ||
                               (Kind == 'H' && Digit > (TwelveHour ? 1 : 2)) ||
                               ((Kind == 'N' || Kind == 'S') && Digit > 5);
  if (CompletesAtOnce) {
    if (!ValidateDigitValue(Kind, Field, Digit, Parts)) return false;
    std::u32string Shown;
    // A two-letter token such as "mm" shows 5 as "05"; a one-letter token shows "5".
    if (Token.size() == 2) Shown = U"0";
    Shown += char32_t(U'0' + Digit);
    ShowTyped(Shown, Field.Length);
    SelectCurrentField();
    Completed = true;
    return true;
  }
  // A first year digit is refused when kvDecadeReachesMinDate returns false for it, FEpoch and
  // FMinDate.
  if (Kind == 'Y' && !kvDecadeReachesMinDate(Digit, FEpoch, FMinDate)) return false;
  // The lone digit is shown and the entry stays open, with the digit held in Parts as the field's
  // value for now.
  ShowTyped(std::u32string(1, char32_t(U'0' + Digit)), Field.Length);
  switch (Kind) {
    case 'D':
      Parts.Day = Digit;
      break;
    case 'M':
      Parts.Month = Digit;
      break;
    case 'H':
      Parts.Hour = kvAdjustHourForAmPm(TwelveHour, Parts.Hour, Digit);
      break;
    case 'N':
      Parts.Min = Digit;
      break;
    case 'S':
      Parts.Sec = Digit;
      break;
    case 'Y':
      Parts.Year = Digit;
      break;
  }
  FDigitEntryOpen = true;
  return true;
}

// Completes an open entry with what was typed, then stores, redraws, reselects and marks modified.
// It does nothing while the drop-down is open or no entry is open.
void TkvDBCustomDateTimePicker::FinishDigitEdit() {
  if (GetDroppedDown() || !FDigitEntryOpen) return;
  FDigitEntryOpen = false;
  const TkvFieldInfo Field = GetFieldInfo(FCurrentField, FValue);
  const std::string& Token = Field.Token;
  TkvDateTimeParts Parts = kvSplitDateTime(FValue);
  if (IsNumericToken(Token)) {
    const std::u32string Chars = Utf8ToUtf32(Text());
    const int S = Field.Position;
    const int Caret = SelStart();
    // K is the number of characters typed into the field so far, the caret's distance from the
    // field start.
    const int K = std::max(0, Caret - S);
    int Typed = 0;
    for (int Index = S; Index < Caret && Index < int(Chars.size()); ++Index)
      if (Chars[size_t(Index)] >= U'0' && Chars[size_t(Index)] <= U'9')
        Typed = Typed * 10 + int(Chars[size_t(Index)] - U'0');
    const char Kind = kvTokenKind(Token);
    const bool TwelveHour = Field.TwelveHour;
    // One digit in a two-digit field becomes the value; a lone 0 keeps the day or month as it was,
    // since neither can be 0.
    if (!IsFourDigitYear(Token) && K == 1) {
      switch (Kind) {
        case 'D':
          if (Typed != 0) Parts.Day = Typed;
          break;
        case 'M':
          if (Typed != 0) Parts.Month = Typed;
          break;
        case 'H':
          Parts.Hour = kvAdjustHourForAmPm(TwelveHour, Parts.Hour, Typed);
          break;
        case 'Y':
          Parts.Year = kvExpandTwoDigitYear(Typed, FEpoch);
          break;
        default:
          (Kind == 'N' ? Parts.Min : Parts.Sec) = Typed;
          break;
      }
    } else if (K == 1 || K == 2) {
      // A four-digit year with one or two digits typed is read as a two-digit year: "24" is
      // expanded with FEpoch.
      Parts.Year = kvExpandTwoDigitYear(Typed, FEpoch);
    } else if (K == 3) {
      // Three typed digits are taken as a full year, so "202" gives year 202, unless all of them
      // are 0.
      if (Typed != 0) Parts.Year = Typed;
    } else if (K == 0) {
      // With nothing typed, a year becomes the expansion of 0, and minutes or seconds become 0.
      if (Kind == 'Y') Parts.Year = kvExpandTwoDigitYear(0, FEpoch);
      if (Kind == 'N') Parts.Min = 0;
      if (Kind == 'S') Parts.Sec = 0;
    }
    // The day is cut after the year or month was completed, such as day 31 when month 2 is
    // finished.
    Parts.Day = std::min(Parts.Day, std::max(1, kvDaysOfMonth(Parts.Year, Parts.Month)));
  }
  StoreParts(Parts);
  RefreshText();
  SelectCurrentField();
  SetModified(true);
}

// ---- clearing and moving -----------------------------------------------------------------------

void TkvDBCustomDateTimePicker::ClearValue() {
  // Clears in one of four ways, depending on the picker kind and on which field holds the caret.
  TField* Field = BoundField();
  const bool HiddenTimeField = IsAutoTimeFormat() && kvIsTimeToken(GetFieldInfo(FCurrentField, FValue).Token);
  // A time-only picker bound to a date-time field keeps the date, drops the time and shows empty
  // text.
  if (IsTimeOnly() && Field && Field->DataType() == ftDateTime) {
    StoreValue(std::trunc(FValue));
    SetText("");
    Invalidate();
    ShowCaretNow();
    FCurrentField = 1;
    FUserEmptied = true;
  } else if (HasNoTimePart()) {
    // A date-only picker is cleared through SetDate(0).
    SetDate(0);
    ShowCaretNow();
    FCurrentField = 1;
  } else if (IsAutoTimeFormat() && IsFullTextShown() && HiddenTimeField) {
    // Only the time goes, and with it the time fields.
    StoreValue(std::trunc(FValue));
    // The caret goes to the last visible field, which is a date field once the time fields are
    // gone.
    FCurrentField = VisibleFieldCount();
    SelectCurrentField();
  } else {
    // FUserEmptied marks the empty text as the user's own clearing, as in the first case.
    StoreValue(0);
    SetText("");
    Invalidate();
    ShowCaretNow();
    FCurrentField = 1;
    FUserEmptied = true;
  }
  // A cleared value is a change the record must get.
  if (IsBound()) SetModifiedState(true);
}

// Moves to the next field, completing any open entry first; in the last field it only completes
// the entry.
void TkvDBCustomDateTimePicker::MoveRight() {
  if (FCurrentField < CountFields()) {
    FinishDigitEdit();
    if (IsAutoTimeFormat() && VisibleFieldCount() >= FCurrentField &&
        Utf8Length(Text()) <
            Utf8Length(GetFieldInfo(FCurrentField + 1, FValue, TkvMidnightTime::AsFull).Text)) {
      // The time fields are hidden at midnight: give the value a time so that they appear. The
      // record goes into edit state first, as for any other change: entering it later would
      // send the field's midnight back over the time shown, and leaving would not write it.
      const TDateTime Day = std::trunc(FValue);
      EditCanModify();
      // An empty value (day 0) takes today at midnight through Date(); any other day gets the
      // current time of day.
      StoreValue(Day != 0 ? ComposeDateTime(Day, TimeOf(Now())) : ::Date());
      SetModifiedState(true);
    }
    // The step is capped at the visible field count, so the caret never passes the last shown
    // field.
    FCurrentField = std::min(FCurrentField + 1, VisibleFieldCount());
  } else {
    FinishDigitEdit();
  }
  SelectCurrentField();
}

// ---- KeyDown -----------------------------------------------------------------------------------

void TkvDBCustomDateTimePicker::KeyDown(WORD& Key, TShiftState Shift) {
  // Alt counts as held when it is in Shift or when GetKeyState reports the key down (negative
  // value).
  const bool AltHeld = Shift.Contains(ssAlt) || GetKeyState(VK_MENU) < 0;
  if (HandleDropDownKeys(Key, Shift, AltHeld)) {
    // A key used by the drop-down goes no further.
    Key = 0;
    return;
  }
  if (HandToHost(Key, Shift, AltHeld)) return;
  HandleKeyMain(Key, Shift, AltHeld);
}

// On an empty picker, an editing key or Right first fills in a starting value and selects the
// first field; it returns true only when it did so.
bool TkvDBCustomDateTimePicker::StartingValue(WORD Key, bool AltHeld) {
  if (!Text().empty() || AltHeld || !(kvIsEditingKey(Key) || Key == VK_RIGHT)) return false;
  // Nothing is shown for a zero value, a date whose day part is 0, or a time-only value with no
  // time part.
  const bool NothingToShow = FValue == 0 || (!IsTimeOnly() && std::trunc(FValue) == 0) ||
                             (IsTimeOnly() && FValue == std::trunc(FValue));
  if (!NothingToShow) return false;
  EditCanModify();
  if (IsTimeOnly()) {
    const bool Digit = IsDigitKey(Key) || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
    // A digit starts a time picker at midnight, so the typed digits build the time; any other key
    // takes the current time.
    FValue = Digit ? 0 : TimeOf(Now());
    FUserEmptied = false;
    SetText(ValueToText(FValue));
  } else {
    const TDateTime Today = ::Date();
    TDateTime Start = Today;
    // Today is pinned to a set limit first; the other rules below apply only to a today that lies
    // within both limits.
    if (FMaxDate != 0 && Today > FMaxDate) {
      Start = FMaxDate;
    } else if (FMinDate != 0 && Today < FMinDate) {
      Start = FMinDate;
    } else if (FAutoFillDateAndTime) {
      Start = (HasNoTimePart() || IsAutoTimeFormat()) ? Today : Now();
    } else if (ExpandedFormat().find('d') == std::string::npos) {
      const TkvDateTimeParts Parts = kvSplitDateTime(Today);
      Start = EncodeDate(Parts.Year, Parts.Month, 1);
    }
    FValue = Start;
    SetText(ValueToText(FValue));
  }
  SetModified(true);
  FCurrentField = 1;
  SelectCurrentField();
  return true;
}

// Runs after the drop-down and host keys; OnKeyDown or any step below may set Key to 0 to stop
// later handling.
void TkvDBCustomDateTimePicker::HandleKeyMain(WORD& Key, TShiftState Shift, bool AltHeld) {
  // OnKeyDown can cancel the key by setting it to 0.
  TCustomEdit::KeyDown(Key, Shift);  // OnKeyDown
  if (Key == 0) return;
  const int TextLength = int(Utf8Length(Text()));
  auto WholeTextSelected = [&] { return SelStart() == 0 && SelLength() == int(Utf8Length(Text())); };
  // Backspace acts as Left unless the whole text is selected, when it clears the value like
  // Delete.
  if (Key == VK_BACK && !WholeTextSelected()) Key = VK_LEFT;
  if (IsUnboundButConfigured()) return;
  // A required field refuses clearing, except when the caret is on a hidden time field of the full
  // text and not all of it is selected.
  if (TField* Field = BoundField(); Field && Field->Required() && (Key == VK_BACK || Key == VK_DELETE)) {
    const bool HiddenTime = IsAutoTimeFormat() && kvIsTimeToken(GetFieldInfo(FCurrentField, FValue).Token);
    if (!(TextLength > 0 && !WholeTextSelected() && IsAutoTimeFormat() && IsFullTextShown() && HiddenTime)) {
      Key = 0;
      return;
    }
  }
  if (Shift.Contains(ssShift) && Key == VK_RIGHT && FCurrentField == 1) {
    SelectAll();
    Key = 0;
    return;
  }
  if (CanEdit()) {
    // Read-only is set from CanEdit on every key, and keys are dropped while editing is not
    // allowed.
    Perform(EM_SETREADONLY, 0, 0);
  } else {
    Perform(EM_SETREADONLY, 1, 0);
    Key = 0;
    return;
  }
  const bool InGrid = Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TCustomGrid");
  // Ctrl combinations, Tab inside a grid and keys while the drop-down is open are left to default
  // handling.
  if (Shift.Contains(ssCtrl) || (Key == VK_TAB && InGrid) || GetDroppedDown()) return;

  // StartingValue may fill an empty picker here; when it does not and the whole text is selected,
  // the selection drops to the first field.
  if (!StartingValue(Key, AltHeld) && !Text().empty() && WholeTextSelected()) {
    FCurrentField = 1;
    SelectCurrentField();
  }

  if (!AltHeld) {
    // MapVirtualKey with type 2 gives the key's unshifted character, so '+' and '=' on one key
    // both step up, '-' steps down, and '/' moves right while an entry is open and '/' is the date
    // separator.
    const char Character = char(MapVirtualKey(Key, 2));
    if (Character == '+' || Character == '=')
      Key = VK_UP;
    else if (Character == '-')
      Key = VK_DOWN;
    else if (Character == '/' && FormatSettings().DateSeparator == '/' && FDigitEntryOpen)
      Key = VK_RIGHT;
    // Numpad digits become the codes '0' to '9' so they share the digit path below.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) Key = WORD('0' + (Key - VK_NUMPAD0));
    if (FDigitEntryOpen) {
      for (char Separator : {FormatSettings().DateSeparator, FormatSettings().TimeSeparator}) {
        const SHORT Scan = VkKeyScan(Separator);
        // VkKeyScan's low byte is the key and bit 0 of its high byte is Shift, so a separator
        // moves on only when the Shift state it needs matches.
        if (Scan != -1 && (Scan & 0xFF) == Key && ((Scan >> 8) & 1) == (Shift.Contains(ssShift) ? 1 : 0))
          Key = VK_RIGHT;
      }
    }
  }

  if (Shift.Contains(ssShift) && (Key == VK_HOME || Key == VK_END)) {
    SelectAll();
    Key = 0;
    return;
  }
  const bool Digit = IsDigitKey(Key);
  const bool Letter = !Digit && IsLetterKey(Key);
  const bool Editing = Key == VK_DELETE || Key == VK_BACK || Key == VK_UP || Key == VK_DOWN ||
                       Key == VK_HOME || Key == VK_END || Digit || Letter;
  // Saved so that a rejected digit or letter can restore the open-entry flag.
  bool RememberedOpen = FDigitEntryOpen;
  TkvDateTimeParts Parts;
  TkvFieldInfo Field;
  if (Editing) {
    FUserEmptied = false;
    if (Key == VK_DELETE && FDigitEntryOpen) {
      Key = 0;
      return;
    }
    // Digits and letters clear the flag first; EnterDigit sets it again when the entry stays open.
    if (Digit || Letter) FDigitEntryOpen = false;
    // Into edit state first: a record that enters it sends its (empty) field back through the
    // data link, which would put the value back to 0 after today was taken below.
    EditCanModify();
    // An empty date picker starts arrows, Home and End from today.
    if (FValue == 0 && !IsTimeOnly() && (Key == VK_HOME || Key == VK_END || Key == VK_UP || Key == VK_DOWN))
      FValue = ::Date();
    Field = GetFieldInfo(FCurrentField, FValue);
  }
  auto SplitNow = [&] {
    Parts = kvSplitDateTime(FValue);
    Field = GetFieldInfo(FCurrentField, FValue);
  };

  bool Store = false;
  switch (Key) {
    case VK_LEFT:
      FinishDigitEdit();
      FCurrentField = std::max(1, std::min(FCurrentField - 1, VisibleFieldCount()));
      SelectCurrentField();
      Key = 0;
      return;
    case VK_RIGHT:
    case VK_SPACE:
      MoveRight();
      Key = 0;
      return;
    case VK_F2:
      SelectCurrentField();
      return;
    case VK_DELETE:
    case VK_BACK:
      ClearValue();
      Key = 0;
      return;
    case VK_UP:
    case VK_DOWN: {
      FinishDigitEdit();
      SplitNow();
      const bool Up = Key == VK_UP;
      // A minute interval below 1 is treated as 1.
      const int Interval = std::max(1, FInterval->MinutesInterval());
      switch (kvTokenKind(Field.Token)) {
        case 'A':
          Parts.Hour += Parts.Hour < 12 ? 12 : -12;
          break;
        case 'D':
        case 'M':
        case 'Y':
          StepField(Field.Token, Up ? 1 : -1, true, Parts);
          break;
        case 'H':
          Parts.Hour = Up ? (Parts.Hour + 1) % 24 : (Parts.Hour + 23) % 24;
          break;
        case 'N':
          if (Up) {
            // Example with interval 15: from 50, up gives (50 + 15) % 60 = 5, which rounding
            // brings down to 0.
            Parts.Min = (Parts.Min + Interval) % 60;
            if (FInterval->RoundMinutes()) Parts.Min -= Parts.Min % Interval;
          } else if (FInterval->RoundMinutes() && Parts.Min % Interval != 0) {
            Parts.Min -= Parts.Min % Interval;
          } else {
            Parts.Min = (Parts.Min - Interval + 60) % 60;
          }
          break;
        case 'S':
          Parts.Sec = Up ? (Parts.Sec + 1) % 60 : (Parts.Sec + 59) % 60;
          break;
      }
      Store = true;
      break;
    }
    case VK_HOME:
    case VK_END:
      FinishDigitEdit();
      SplitNow();
      if (Key == VK_HOME)
        KeyHome(Field.Token, Parts);
      else
        KeyEnd(Field.Token, Parts);
      Store = true;
      break;
    default:
      if (Digit) {
        Parts = kvSplitDateTime(FValue);
        bool Completed = false;
        // A non-numeric token or a refused digit beeps and restores the entry state as it was
        // before the key.
        if (!IsNumericToken(Field.Token) || !EnterDigit(Key - '0', Parts, Field, RememberedOpen, Completed)) {
          MessageBeep(0);
          FDigitEntryOpen = RememberedOpen;
          Key = 0;
          return;
        }
        // While the entry is open the value is only kept pending, not stored.
        if (FDigitEntryOpen) {
          KeepPendingValue(Parts);
          return;  // KeyPress swallows the character
        }
        // The field is complete: on to the next one.
        if (FCurrentField < VisibleFieldCount()) {
          StoreParts(Parts);
          ++FCurrentField;
          SelectCurrentField();
        }
        Store = true;
      } else if (Letter) {
        Parts = kvSplitDateTime(FValue);
        if (!KeyLetter(char32_t(Key), Field.Token, Parts)) {
          FDigitEntryOpen = RememberedOpen;
          return;
        }
        Store = true;
      }
      break;
  }
  if (Store) {
    StoreParts(Parts);
    // With an auto-time format, a stored value that has a time fraction yet reads as 00:00:00
    // sends the caret to the last visible field.
    if (IsDateTime() && IsAutoTimeFormat() && FValue != std::trunc(FValue)) {
      const TkvDateTimeParts Now = kvSplitDateTime(FValue);
      if (Now.Hour == 0 && Now.Min == 0 && Now.Sec == 0) {
        FCurrentField = VisibleFieldCount();
        SelectCurrentField();
      }
    }
    // After a store no pending digit value is left.
    FDigitEntryValue = 0;
    SetModified(true);
  }
  // Arrow, Home and End keys are used up, so the edit's own caret handling does not run.
  if (Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END) Key = 0;
}

// ---- KeyPress ----------------------------------------------------------------------------------

void TkvDBCustomDateTimePicker::KeyPress(char32_t& Key) {
  // Parent classes are checked by name, so grid and inspector hosts are found without depending on
  // their types.
  const bool InGrid = Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TCustomGrid");
  const bool InInspector = Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TkvDataInspector");
  if (InGrid) {
    // The hosting grid sees typed characters first (its OnKeyPress), as with its other editors.
    if (TWinControl* Grid = Parent(); Grid->OnKeyPress) Grid->OnKeyPress(Grid, Key);
    if (Key == 0) return;
  }
  // Without edit rights, printable characters and Backspace are dropped; other control characters
  // still go on.
  if (!(Key < 32 && Key != 8) && !CanEdit()) {
    Key = 0;
    return;
  }
  const char32_t Typed = Key;
  TCustomEdit::KeyPress(Key);  // OnKeyPress
  // A handler that swallows a real character still marks the text modified.
  if (Key == 0) {
    if (Typed != 0) SetModified(true);
    return;
  }
  // Space on an empty picker fills in the current date and time, unless the picker is unbound but
  // configured.
  if (Key == U' ' && Text().empty()) {
    if (!IsUnboundButConfigured()) {
      EditCanModify();
      StoreValue(Now());
      SetModified(true);
      SelectCurrentField();
    }
    Key = 0;
    return;
  }
  if (Key >= 32) {
    // A character the bound field does not accept beeps; any other printable character is dropped,
    // since KeyDown already made the edit.
    if (TField* Field = BoundField(); Field && !Field->IsValidChar(Key)) {
      MessageBeep(0);
      Key = 0;
      return;
    }
    Key = 0;
    return;
  }
  switch (Key) {
    // Backspace, Ctrl+V (22) and Ctrl+X (24) are dropped so the edit's own deleting and pasting
    // cannot change the text.
    case 8:
    case 22:
    case 24:
      Key = 0;
      return;
    case 9:
      // Tab is dropped inside a grid; elsewhere it passes on.
      if (InGrid) Key = 0;
      return;
    case 13:
      // Enter completes an open entry outside a grid; inside one it is dropped.
      if (!InGrid) {
        FinishDigitEdit();
        SelectCurrentField();
      }
      Key = 0;
      return;
    case 27:
      Key = 0;
      // The Escape that closed the calendar is used up only once and does not reset the value.
      if (FEscClosedCalendar) {
        FEscClosedCalendar = false;
        if (Text().empty()) ShowCaretNow();
        return;
      }
      // Escape restores the value and rebuilds the text from it.
      ResetValue();
      SetText(GetDisplayText(FValue));
      SelectCurrentField();
      FDigitEntryOpen = false;
      if (!Text().empty())
        FUserEmptied = false;
      else
        ShowCaretNow();
      // Outside a grid, or inside an inspector, the text is selected; in a grid, focus goes back
      // to the grid.
      if (!InGrid || InInspector)
        SelectAll();
      else if (Parent()->CanFocus())
        Parent()->SetFocus();
      return;
    default:
      return;
  }
}
