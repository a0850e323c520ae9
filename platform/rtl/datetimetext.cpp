// FormatDateTime and the date/time text scanners. The formatter walks the pattern once, byte by
// byte: ASCII letters form tokens, quotes delimit literal text, and every other byte (UTF-8
// sequences included) is copied, so "© yyyy" keeps its sign.

#include <cstring>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"

namespace {

// Only a-z is shifted, so the bytes of a UTF-8 sequence pass unchanged and case folding never
// breaks one.
char UpperAscii(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}
// UTF-8 bytes are never letters, so they never start a token and fall to the default copy.
bool IsAsciiLetter(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Case-insensitive ASCII comparison of Format at Index with Word.
bool MatchesAt(const std::string& Format, size_t Index, const char* Word) {
  const size_t Length = std::strlen(Word);
  // A word that would run past the end of Format is no match, so "a/" at the end never reads as
  // "a/p".
  if (Index + Length > Format.size()) return false;
  for (size_t I = 0; I < Length; ++I)
    if (UpperAscii(Format[Index + I]) != UpperAscii(Word[I])) return false;
  return true;
}

// Decodes one value into fields once and then grows FResult as Append walks the format; FLevel
// counts the nesting of shorthand expansions for one FormatDateTime call.
class TDateTimeFormatter {
 public:
  TDateTimeFormatter(TDateTime Value, const TFormatSettings& Settings) : FValue(Value), FSettings(Settings) {
    // Every token reads these fields, so all parts of one call agree on the rounded value; a value
    // outside the encodable range has year, month and day 0, so month and day names print nothing.
    DecodeDate(Value, FYear, FMonth, FDay);
    DecodeTime(Value, FHour, FMinute, FSecond, FMSec);
  }

  // Nested shorthands (c, ddddd, t...) expand one level deep; a shorthand inside the expansion of
  // another prints nothing, which also stops a locale format from expanding itself forever.
  void Append(const std::string& Format) {
    if (FLevel >= 2) return;
    ++FLevel;
    AppendLevel(Format);
    --FLevel;
  }

  const std::string& Result() const { return FResult; }

 private:
  // Pads on the left up to Digits and never cuts: (7, 2) gives "07" and (2026, 2) gives "2026".
  void AppendNumber(int Number, int Digits) {
    std::string Text = std::to_string(Number);
    if (static_cast<int>(Text.size()) < Digits) Text.insert(0, Digits - Text.size(), '0');
    FResult += Text;
  }

  // Index is 1-based; an index outside 1..Count, such as month 0 of an undecodable value, prints
  // nothing.
  void AppendName(const std::string* Names, int Count, int Index) {
    if (Index >= 1 && Index <= Count) FResult += Names[Index - 1];
  }

  void AppendLevel(const std::string& Format) {
    // Only letters change LastToken, so in "hh:mm" the colon leaves 'H' in place and the "mm"
    // reads as minutes.
    char LastToken = ' ';
    // Once set by an am/pm token or a following one, the flag stays for every later hour in this
    // level, as in "am/pm hh".
    bool Use12HourClock = false;
    size_t I = 0;
    while (I < Format.size()) {
      const char Starter = Format[I++];
      char Token = UpperAscii(Starter);
      if (IsAsciiLetter(Token)) {
        // "h m" prints the minute, while "hh d mm" prints the month because the day token came
        // last.
        if (Token == 'M' && LastToken == 'H') Token = 'N';
        LastToken = Token;
      }
      // The run of the same character, counted from the starter.
      const auto GetCount = [&]() {
        int Count = 1;
        // Only the exact same byte extends a run, so "Mm" is two one-letter month tokens, not
        // "mm".
        while (I < Format.size() && Format[I] == Starter) {
          ++I;
          ++Count;
        }
        return Count;
      };
      switch (Token) {
        case 'Y': {
          const int Count = GetCount();
          // Up to two letters print the year modulo 100 with two digits (2005 gives "05"); three
          // or more print the whole year.
          if (Count <= 2)
            AppendNumber(FYear % 100, 2);
          else
            AppendNumber(FYear, 4);
          break;
        }
        case 'M': {
          const int Count = GetCount();
          // The letter count is the least number of digits: month 3 gives "3" for "m" and "03" for
          // "mm".
          if (Count <= 2)
            AppendNumber(FMonth, Count);
          else if (Count == 3)
            AppendName(FSettings.ShortMonthNames.data(), 12, FMonth);
          else
            AppendName(FSettings.LongMonthNames.data(), 12, FMonth);
          break;
        }
        case 'D': {
          const int Count = GetCount();
          // Five letters expand ShortDateFormat; six or more expand LongDateFormat.
          if (Count <= 2)
            AppendNumber(FDay, Count);
          else if (Count == 3)
            AppendName(FSettings.ShortDayNames.data(), 7, DayOfWeek(FValue));
          else if (Count == 4)
            AppendName(FSettings.LongDayNames.data(), 7, DayOfWeek(FValue));
          else if (Count == 5)
            Append(FSettings.ShortDateFormat);
          else
            Append(FSettings.LongDateFormat);
          break;
        }
        case 'H': {
          const int Count = GetCount();
          if (AmPmTokenFollows(Format, I)) Use12HourClock = true;
          int Hour = FHour;
          if (Use12HourClock) {
            // 0 becomes 12, 13 becomes 1, and noon stays 12.
            if (Hour == 0)
              Hour = 12;
            else if (Hour > 12)
              Hour -= 12;
          }
          AppendNumber(Hour, Count > 2 ? 2 : Count);
          break;
        }
        case 'N': {
          const int Count = GetCount();
          AppendNumber(FMinute, Count > 2 ? 2 : Count);
          break;
        }
        case 'S': {
          const int Count = GetCount();
          AppendNumber(FSecond, Count > 2 ? 2 : Count);
          break;
        }
        case 'Z': {
          const int Count = GetCount();
          // Milliseconds pad to at most three digits: 5 ms gives "5" for "z" and "005" for "zzz".
          AppendNumber(FMSec, Count > 3 ? 3 : Count);
          break;
        }
        case 'T': {
          const int Count = GetCount();
          // One "t" gives the short time; any longer run gives the long time.
          Append(Count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
          break;
        }
        case 'C': {
          // The run is consumed, so "cc" prints the same as "c".
          GetCount();
          Append(FSettings.ShortDateFormat);
          // Any nonzero field, even 1 ms, adds the time; a value at exactly midnight prints only
          // the date.
          if (FHour != 0 || FMinute != 0 || FSecond != 0 || FMSec != 0) {
            FResult += ' ';
            Append(FSettings.LongTimeFormat);
          }
          break;
        }
        case 'A': {
          const size_t Start = I - 1;
          const bool Afternoon = FHour >= 12;
          if (MatchesAt(Format, Start, "am/pm")) {
            // Copies two bytes of the format itself, so "AM/PM" at 14:00 prints "PM" and "am/pm"
            // prints "pm".
            FResult.append(Format, Afternoon ? Start + 3 : Start, 2);
            I = Start + 5;
            Use12HourClock = true;
          } else if (MatchesAt(Format, Start, "a/p")) {
            // The byte before the slash in the morning, the byte after it from noon.
            FResult += Format[Afternoon ? Start + 2 : Start];
            I = Start + 3;
            Use12HourClock = true;
          } else if (MatchesAt(Format, Start, "ampm")) {
            FResult += Afternoon ? FSettings.TimePMString : FSettings.TimeAMString;
            I = Start + 4;
            Use12HourClock = true;
          } else {
            // An "a" that starts no marker is copied and leaves the clock as it was.
            FResult += Starter;
          }
          break;
        }
        case '/':
          // A separator of 0 prints nothing.
          if (FSettings.DateSeparator != 0) FResult += FSettings.DateSeparator;
          break;
        case ':':
          if (FSettings.TimeSeparator != 0) FResult += FSettings.TimeSeparator;
          break;
        case '\'':
        case '"': {
          // The quotes themselves never print; an unclosed quote takes the rest of the format as
          // literal text, and "''" prints nothing.
          const size_t Close = Format.find(Starter, I);
          const size_t End = Close == std::string::npos ? Format.size() : Close;
          FResult.append(Format, I, End - I);
          I = Close == std::string::npos ? End : End + 1;
          break;
        }
        default:
          FResult += Starter;
          break;
      }
    }
  }

  TDateTime FValue;
  // A reference: the settings must outlive the formatter, which FormatDateTime ensures by keeping
  // both within one call.
  const TFormatSettings& FSettings;
  uint16_t FYear, FMonth, FDay, FHour, FMinute, FSecond, FMSec;
  int FLevel = 0;
  std::string FResult;
};

// The scanners. Pos is a 0-based byte index into S.
struct TScanner {
  // One scanner reads one text from the start; each Scan method moves Pos only past what it read,
  // and callers check AtEnd.
  const std::string& S;
  const TFormatSettings& Settings;
  size_t Pos = 0;

  bool AtEnd() const { return Pos >= S.size(); }

  // Only the space character counts as blank; a tab stops the reading.
  void ScanBlanks() {
    while (Pos < S.size() && S[Pos] == ' ') ++Pos;
  }

  // Up to the point where the value reaches 1000: "12345" reads 1234 and leaves "5".
  bool ScanNumber(int& Number, int& Length) {
    ScanBlanks();
    size_t I = Pos;
    int Value = 0;
    // Length counts every digit read, leading zeros included: "0026" has length 4 and value 26.
    while (I < S.size() && S[I] >= '0' && S[I] <= '9' && Value < 1000) {
      Value = Value * 10 + (S[I] - '0');
      ++I;
    }
    // Pos has already moved past leading blanks, so a month name tried next starts after them.
    if (I == Pos) return false;
    Length = static_cast<int>(I - Pos);
    Pos = I;
    Number = Value;
    return true;
  }

  // A part of a date: a number, or in its place one of the locale's short month names (any case
  // of the letters a-z), which counts as the month's number written with two digits. The library's
  // date editors read the same texts ("12/Jan/2026"), and a text they accept must name the same
  // day in a field, a filter or a query. Month names written out ("January") or parts separated
  // by blanks ("12 Jan 2026") are no date here or there.
  bool ScanDatePart(int& Number, int& Length) {
    if (ScanNumber(Number, Length)) return true;
    // The first name that matches wins, and only its length is read: "Janx" reads "Jan" and leaves
    // "x" for the separator check.
    for (size_t Month = 0; Month < Settings.ShortMonthNames.size(); ++Month) {
      const std::string& Name = Settings.ShortMonthNames[Month];
      if (Name.empty() || Pos + Name.size() > S.size()) continue;
      bool Same = true;
      for (size_t At = 0; At < Name.size() && Same; ++At)
        Same = UpperAscii(S[Pos + At]) == UpperAscii(Name[At]);
      if (!Same) continue;
      Pos += Name.size();
      Number = static_cast<int>(Month) + 1;
      // A length of 2 means a name in the year place of a year-month-day order is widened by
      // ExpandTwoDigitYear.
      Length = 2;
      return true;
    }
    return false;
  }

  bool ScanChar(char C) {
    ScanBlanks();
    if (Pos < S.size() && S[Pos] == C) {
      ++Pos;
      return true;
    }
    return false;
  }

  bool ScanString(const std::string& Symbol) {
    // An empty locale marker never matches, so the literal "AM" or "PM" is tried next.
    if (Symbol.empty()) return false;
    ScanBlanks();
    if (Pos + Symbol.size() > S.size()) return false;
    if (!AnsiSameText(S.substr(Pos, Symbol.size()), Symbol)) return false;
    Pos += Symbol.size();
    return true;
  }

  // 0 for a morning marker, 12 for an afternoon one, -1 when none is here.
  int ScanAmPm() {
    // The locale marker is tried before the literal, each compared regardless of case.
    if (ScanString(Settings.TimeAMString) || ScanString("AM")) return 0;
    if (ScanString(Settings.TimePMString) || ScanString("PM")) return 12;
    return -1;
  }

  bool ScanTime(TDateTime& Value) {
    int BaseHour = ScanAmPm();
    if (BaseHour >= 0) ScanBlanks();
    int Hour, Minute = 0, Second = 0, MSec = 0, Length;
    if (!ScanNumber(Hour, Length)) return false;
    // Each deeper field needs its separator and then a number: "10" is 10:00, "10:" fails,
    // "10:30:15.250" sets all four.
    if (ScanChar(Settings.TimeSeparator)) {
      if (!ScanNumber(Minute, Length)) return false;
      if (ScanChar(Settings.TimeSeparator)) {
        if (!ScanNumber(Second, Length)) return false;
        if (ScanChar(Settings.DecimalSeparator) && !ScanNumber(MSec, Length)) return false;
      }
    }
    // A marker after the time is read only when none came before, so a second marker stays unread
    // and AtEnd fails.
    if (BaseHour < 0) BaseHour = ScanAmPm();
    if (BaseHour >= 0) {
      // "12 AM" gives hour 0, "12 PM" gives 12 and "1 PM" gives 13, while "0 PM" and "13 AM" fail.
      if (Hour == 0 || Hour > 12) return false;
      if (Hour == 12) Hour = 0;
      Hour += BaseHour;
    }
    // Trailing blanks are consumed so that AtEnd holds for "10:30 ".
    ScanBlanks();
    return TryEncodeTime(Hour, Minute, Second, MSec, Value);
  }

  enum TDateOrder { doMDY, doDMY, doYMD };

  // The first of y, m and d in either case decides: "dd/mm/yyyy" gives doDMY and "yyyy-mm-dd"
  // gives doYMD.
  static TDateOrder GetDateOrder(const std::string& Format) {
    for (char C : Format) {
      switch (UpperAscii(C)) {
        case 'Y':
          return doYMD;
        case 'M':
          return doMDY;
        case 'D':
          return doDMY;
        default:
          break;
      }
    }
    return doMDY;
  }

  bool ScanDate(TDateTime& Value) {
    int N1, N2, N3, L1, L2, L3;
    // Two parts joined by DateSeparator are required; the third part is optional.
    if (!(ScanDatePart(N1, L1) && ScanChar(Settings.DateSeparator) && ScanDatePart(N2, L2))) return false;
    int Year, Month, Day;
    const TDateOrder Order = GetDateOrder(Settings.ShortDateFormat);
    if (ScanChar(Settings.DateSeparator)) {
      if (!ScanDatePart(N3, L3)) return false;
      int YearLength;
      switch (Order) {
        case doMDY:
          Year = N3;
          YearLength = L3;
          Month = N1;
          Day = N2;
          break;
        case doDMY:
          Year = N3;
          YearLength = L3;
          Month = N2;
          Day = N1;
          break;
        default:
          Year = N1;
          YearLength = L1;
          Month = N2;
          Day = N3;
          break;
      }
      // With doMDY, "5/3/26" becomes 2026-05-03, while "5/3/026" keeps the year 26.
      if (YearLength <= 2) Year = static_cast<int>(ExpandTwoDigitYear(Year));
    } else {
      // A two-part date takes the clock's year; doYMD then reads month before day.
      Year = CurrentYear();
      if (Order == doDMY) {
        Day = N1;
        Month = N2;
      } else {
        Month = N1;
        Day = N2;
      }
    }
    ScanBlanks();
    // TryEncodeDate refuses days that do not exist, such as 2/30, and years outside 1..9999.
    return TryEncodeDate(Year, Month, Day, Value);
  }
};

}  // namespace

bool AmPmTokenFollows(const std::string& Format, size_t From) {
  char Quote = 0;
  // Quote remembers which quote opened the literal, so an apostrophe inside double quotes does not
  // end it.
  for (size_t I = From; I < Format.size(); ++I) {
    const char C = Format[I];
    if (Quote != 0) {
      if (C == Quote) Quote = 0;
      continue;
    }
    if (C == '\'' || C == '"') {
      Quote = C;
    } else if (C == 'a' || C == 'A') {
      return MatchesAt(Format, I, "am/pm") || MatchesAt(Format, I, "a/p") || MatchesAt(Format, I, "ampm");
    } else if (C == 'h' || C == 'H') {
      return false;
    }
  }
  return false;
}

std::string FormatDateTime(const std::string& Format, TDateTime Value, const TFormatSettings& Settings) {
  TDateTimeFormatter Formatter(Value, Settings);
  // An empty format prints as "c": the short date, then the long time unless it is midnight.
  Formatter.Append(Format.empty() ? std::string("c") : Format);
  return Formatter.Result();
}

std::string FormatDateTime(const std::string& Format, TDateTime Value) {
  return FormatDateTime(Format, Value, FormatSettings());
}

std::string DateToStr(TDateTime Value, const TFormatSettings& Settings) {
  return FormatDateTime(Settings.ShortDateFormat, Value, Settings);
}
std::string TimeToStr(TDateTime Value, const TFormatSettings& Settings) {
  return FormatDateTime(Settings.LongTimeFormat, Value, Settings);
}
std::string DateTimeToStr(TDateTime Value, const TFormatSettings& Settings) {
  return FormatDateTime("c", Value, Settings);
}
std::string DateToStr(TDateTime Value) {
  return DateToStr(Value, FormatSettings());
}
std::string TimeToStr(TDateTime Value) {
  return TimeToStr(Value, FormatSettings());
}
std::string DateTimeToStr(TDateTime Value) {
  return DateTimeToStr(Value, FormatSettings());
}

bool TryStrToTime(const std::string& S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scanner{S, Settings};
  TDateTime Result;
  // Value is written only on success, so the caller's variable keeps its old content when reading
  // fails.
  if (!Scanner.ScanTime(Result) || !Scanner.AtEnd()) return false;
  Value = Result;
  return true;
}

bool TryStrToDate(const std::string& S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scanner{S, Settings};
  TDateTime Result;
  if (!Scanner.ScanDate(Result) || !Scanner.AtEnd()) return false;
  Value = Result;
  return true;
}

bool TryStrToDateTime(const std::string& S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scanner{S, Settings};
  // TimePart starts at 0 so that a date alone reads as midnight of that day.
  TDateTime DatePart, TimePart = 0;
  // "3/4/2026 10:30" reads the date, then the time, and composes the two.
  if (Scanner.ScanDate(DatePart) && (Scanner.AtEnd() || (Scanner.ScanTime(TimePart) && Scanner.AtEnd()))) {
    Value = ComposeDateTime(DatePart, TimePart);
    return true;
  }
  // When any step above fails, the whole text is read again as a time from its first byte, so
  // "10:30" succeeds.
  return TryStrToTime(S, Value, Settings);
}

bool TryStrToTime(const std::string& S, TDateTime& Value) {
  return TryStrToTime(S, Value, FormatSettings());
}
bool TryStrToDate(const std::string& S, TDateTime& Value) {
  return TryStrToDate(S, Value, FormatSettings());
}
bool TryStrToDateTime(const std::string& S, TDateTime& Value) {
  return TryStrToDateTime(S, Value, FormatSettings());
}

TDateTime StrToTime(const std::string& S, const TFormatSettings& Settings) {
  TDateTime Value;
  // The message names the text S that could not be read.
  if (!TryStrToTime(S, Value, Settings)) throw EConvertError(Format(SInvalidTime, S));
  return Value;
}

TDateTime StrToDate(const std::string& S, const TFormatSettings& Settings) {
  TDateTime Value;
  if (!TryStrToDate(S, Value, Settings)) throw EConvertError(Format(SInvalidDate, S));
  return Value;
}

TDateTime StrToDateTime(const std::string& S, const TFormatSettings& Settings) {
  TDateTime Value;
  if (!TryStrToDateTime(S, Value, Settings)) throw EConvertError(Format(SInvalidDateTime, S));
  return Value;
}

TDateTime StrToTime(const std::string& S) {
  return StrToTime(S, FormatSettings());
}
TDateTime StrToDate(const std::string& S) {
  return StrToDate(S, FormatSettings());
}
TDateTime StrToDateTime(const std::string& S) {
  return StrToDateTime(S, FormatSettings());
}

TDateTime StrToTimeDef(const std::string& S, TDateTime Default) {
  TDateTime Value;
  // Reads with the settings in force and returns Default for any text that does not read.
  return TryStrToTime(S, Value) ? Value : Default;
}

TDateTime StrToDateDef(const std::string& S, TDateTime Default) {
  TDateTime Value;
  return TryStrToDate(S, Value) ? Value : Default;
}

TDateTime StrToDateTimeDef(const std::string& S, TDateTime Default) {
  TDateTime Value;
  return TryStrToDateTime(S, Value) ? Value : Default;
}
