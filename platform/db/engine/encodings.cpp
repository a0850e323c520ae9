#include "platform/db/engine/encodings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/db/engine/engineerror.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

bool ReadDigits(std::string_view Text, size_t& Pos, size_t Count, int& Value) {
  if (Pos + Count > Text.size()) return false;
  Value = 0;
  for (size_t Index = 0; Index < Count; ++Index) {
    const char Ch = Text[Pos + Index];
    if (Ch < '0' || Ch > '9') return false;
    Value = Value * 10 + (Ch - '0');
  }
  Pos += Count;
  return true;
}

bool ScanDate(std::string_view Text, size_t& Pos, TDateTime& Value) {
  int Year = 0, Month = 0, Day = 0;
  if (!ReadDigits(Text, Pos, 4, Year) || Pos >= Text.size() || Text[Pos++] != '-') return false;
  if (!ReadDigits(Text, Pos, 2, Month) || Pos >= Text.size() || Text[Pos++] != '-') return false;
  if (!ReadDigits(Text, Pos, 2, Day)) return false;
  return TryEncodeDate(Year, Month, Day, Value);
}

bool ScanTime(std::string_view Text, size_t& Pos, TDateTime& Value) {
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
  if (!ReadDigits(Text, Pos, 2, Hour) || Pos >= Text.size() || Text[Pos++] != ':') return false;
  if (!ReadDigits(Text, Pos, 2, Minute)) return false;
  if (Pos < Text.size() && Text[Pos] == ':') {
    ++Pos;
    if (!ReadDigits(Text, Pos, 2, Second)) return false;
    if (Pos < Text.size() && Text[Pos] == '.') {
      ++Pos;
      int Scale = 100;
      const size_t Start = Pos;
      while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') {
        MSec += (Text[Pos] - '0') * Scale;
        Scale /= 10;
        ++Pos;
      }
      if (Pos == Start) return false;
    }
  }
  return TryEncodeTime(Hour, Minute, Second, MSec, Value);
}

}  // namespace

std::string EngineDateText(TDateTime Value) {
  uint16_t Year, Month, Day;
  DecodeDate(Value, Year, Month, Day);
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%04u-%02u-%02u", Year, Month, Day);
  return Buffer;
}

std::string EngineTimeText(TDateTime Value) {
  const TEngineTimeStamp Stamp = DateTimeToTimeStamp(Value);
  const int MSecs = Stamp.Time;
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%02d.%03d", MSecs / 3600000, MSecs / 60000 % 60,
                MSecs / 1000 % 60, MSecs % 1000);
  return Buffer;
}

std::string EngineDateTimeText(TDateTime Value) {
  const TEngineTimeStamp Stamp = DateTimeToTimeStamp(Value);
  const TDateTime Day = static_cast<TDateTime>(Stamp.Date - DateDelta);
  return EngineDateText(Day) + " " + EngineTimeText(static_cast<double>(Stamp.Time) / MSecsPerDay);
}

bool EngineScanDateTime(std::string_view Text, TDateTime& Value, size_t* Used) {
  size_t Pos = 0;
  TDateTime Date = 0, Time = 0;
  if (Text.size() >= 10 && Text[4] == '-') {
    if (!ScanDate(Text, Pos, Date)) return false;
    if (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == 'T')) {
      ++Pos;
      if (!ScanTime(Text, Pos, Time)) return false;
    }
    Value = Date < 0 ? Date - Time : Date + Time;
  } else {
    if (!ScanTime(Text, Pos, Time)) return false;
    Value = Time;
  }
  if (Used) *Used = Pos;
  return true;
}

namespace {

bool IsWholeEngineDateTime(const std::string& Text, TDateTime& Moment) {
  size_t Used = 0;
  return EngineScanDateTime(Text, Moment, &Used) && Used == Text.size();
}

// A typed text that names a day: a date, or a date and a time (not a time alone).
bool ReadLocaleDate(const std::string& Text, TDateTime& Moment) {
  TDateTime Time = 0;
  return TryStrToDate(Text, Moment) || (TryStrToDateTime(Text, Moment) && !TryStrToTime(Text, Time));
}

// A typed text that names a time of day with its minutes at least ("9:30"); a bare number is left
// to the server rather than taken for an hour.
bool ReadLocaleTime(const std::string& Text, TDateTime& Moment) {
  return Text.find(FormatSettings().TimeSeparator) != std::string::npos && TryStrToTime(Text, Moment);
}

}  // namespace

TFieldValue EngineDateForColumn(const TFieldValue& Value, TFieldType Column) {
  if (!Value.IsString() ||
      (Column != ftDate && Column != ftTime && Column != ftDateTime && Column != ftTimeStamp))
    return Value;
  const std::string& Text = Value.String();
  TDateTime Moment = 0;
  // A column of times reads the text as a time first: where the locale separates hours and
  // minutes as it does days and months ("10.11"), the date reading gave the time of day of a
  // midnight.
  // A time alone names no day, in the engine's form ("09:30") as in the locale's ("9:30"): read
  // as a date it gave 30 December 1899.
  const bool NoDay = Column == ftDate && EngineIsTimeAloneText(Text);
  if (NoDay || (!IsWholeEngineDateTime(Text, Moment) &&
                !(Column == ftTime ? TryStrToTime(Text, Moment) || TryStrToDateTime(Text, Moment)
                                   : ReadLocaleDate(Text, Moment)))) {
    // An empty text is left to the database, as it always was.
    if (Trim(Text).empty()) return Value;
    // Any other text the program does not read as a date is refused here, on every engine: SQLite
    // kept "12 Jan 2026" as a text that read back as no date, while a server read it in forms of
    // its own (month names, "today", "20260112") that the rest of the program refuses, so the
    // same statement wrote a day on one database and nothing on the other.
    throw EConvertError(Format(Column == ftDate   ? SInvalidDate
                               : Column == ftTime ? SInvalidTime
                                                  : SInvalidDateTime,
                               Text));
  }
  switch (Column) {
    case ftDate:
      return TFieldValue(EngineDateText(Moment));
    case ftTime:
      return TFieldValue(EngineTimeText(Moment));
    default:
      return TFieldValue(EngineDateTimeText(Moment));
  }
}

bool EngineIsLocaleDateTimeText(const std::string& Text) {
  TDateTime Moment = 0;
  return !IsWholeEngineDateTime(Text, Moment) &&
         (ReadLocaleDate(Text, Moment) || ReadLocaleTime(Text, Moment));
}

bool EngineIsTimeAloneText(const std::string& Text) {
  // The engine's form of a time alone has no date before it; one with a date starts "YYYY-".
  TDateTime Moment = 0;
  return IsWholeEngineDateTime(Text, Moment) && !(Text.size() >= 10 && Text[4] == '-');
}

bool EngineMayReadAsDateTime(const std::string& Text) {
  TDateTime Moment = 0;
  if (IsWholeEngineDateTime(Text, Moment)) return false;
  if (std::any_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; })) return true;
  // The words a server reads as a day or a time without a digit in them.
  static const char* const Words[] = {"epoch", "infinity", "-infinity", "now",
                                      "today", "tomorrow", "yesterday", "allballs"};
  const std::string Word = LowerCase(Trim(Text));
  return std::any_of(std::begin(Words), std::end(Words),
                     [&Word](const char* Known) { return Word == Known; });
}

// ---------------------------------------------------------------------------------------------

TEngineTimeStamp DateTimeToTimeStamp(TDateTime Value) {
  // Values far outside the calendar (a number compared with a date, a damaged value) stop at a
  // day that still has a number, so that the arithmetic below stays in range.
  constexpr double Limit = 100000000.0;
  if (!std::isfinite(Value)) Value = 0;
  Value = std::clamp(Value, -Limit, Limit);
  // Whole milliseconds, rounded, counted away from day 0 as the day number does.
  const double Total = std::round(std::fabs(Value) * MSecsPerDay);
  int64_t Days = static_cast<int64_t>(Total / MSecsPerDay);
  int64_t MSecs = static_cast<int64_t>(Total) - Days * MSecsPerDay;
  TEngineTimeStamp Result;
  Result.Date = static_cast<int32_t>((Value < 0 ? -Days : Days) + DateDelta);
  Result.Time = static_cast<int32_t>(MSecs);
  return Result;
}

TDateTime TimeStampToDateTime(const TEngineTimeStamp& Value) {
  const double Day = static_cast<double>(Value.Date) - DateDelta;
  const double Time = static_cast<double>(Value.Time) / MSecsPerDay;
  return Day < 0 ? Day - Time : Day + Time;
}

double TimeStampToMSecs(const TEngineTimeStamp& Value) {
  return static_cast<double>(Value.Date) * MSecsPerDay + Value.Time;
}

TEngineTimeStamp MSecsToTimeStamp(double MSecs) {
  TEngineTimeStamp Result;
  const double Days = std::floor(MSecs / MSecsPerDay);
  Result.Date = static_cast<int32_t>(Days);
  Result.Time = static_cast<int32_t>(MSecs - Days * MSecsPerDay);
  return Result;
}

// ---------------------------------------------------------------------------------------------

int EngineFloatToBcd(double Value, int Precision, int Places, TEngineBcd& Bcd) {
  Bcd = TEngineBcd();
  if (Precision < 1 || Precision > 64 || Places < 0 || Places > Precision || Places > 63 ||
      !std::isfinite(Value))
    return engInvalidParameter;
  // The digits come from the shortest text that rounds to Places decimals: no binary noise.
  char Text[512];
  const int Length = std::snprintf(Text, sizeof Text, "%.*f", Places, std::fabs(Value));
  if (Length <= 0 || Length >= static_cast<int>(sizeof Text)) return engInvalidParameter;
  std::string Digits;
  for (int Index = 0; Index < Length; ++Index)
    if (Text[Index] != '.') Digits += Text[Index];
  // Leading zeros of the integer part do not count against the precision.
  while (static_cast<int>(Digits.size()) > Places + 1 && Digits[0] == '0') Digits.erase(0, 1);
  if (static_cast<int>(Digits.size()) > Precision) return engInvalidParameter;
  Digits.insert(0, static_cast<size_t>(Precision) - Digits.size(), '0');
  Bcd.Precision = static_cast<uint8_t>(Precision);
  bool Negative = std::signbit(Value);
  bool AllZero = true;
  for (int Index = 0; Index < Precision; ++Index) {
    const int Digit = Digits[static_cast<size_t>(Index)] - '0';
    AllZero = AllZero && Digit == 0;
    Bcd.Fraction[Index / 2] |= static_cast<uint8_t>(Index % 2 == 0 ? Digit << 4 : Digit);
  }
  if (AllZero) Negative = false;
  Bcd.SignPlaces = static_cast<uint8_t>((Negative ? 0x80 : 0) | Places);
  return engOK;
}

int EngineBcdToFloat(const TEngineBcd& Bcd, double& Value) {
  Value = 0;
  const int Precision = Bcd.Precision;
  const int Places = Bcd.SignPlaces & 0x3F;
  if (Precision < 1 || Precision > 64 || Places > Precision) return engInvalidParameter;
  std::string Text = (Bcd.SignPlaces & 0x80) ? "-" : "";
  for (int Index = 0; Index < Precision; ++Index) {
    const int Digit = Index % 2 == 0 ? Bcd.Fraction[Index / 2] >> 4 : Bcd.Fraction[Index / 2] & 0x0F;
    if (Digit > 9) return engInvalidParameter;
    if (Index == Precision - Places) Text += '.';
    Text += static_cast<char>('0' + Digit);
  }
  if (Places == Precision) Text.insert(Text[0] == '-' ? 1 : 0, "0");
  Value = std::strtod(Text.c_str(), nullptr);
  return engOK;
}

// ---------------------------------------------------------------------------------------------

std::string EngineToDatabaseText(std::string_view Text, size_t MaxBytes) {
  return std::string(Utf8TruncateBytes(Text, MaxBytes));
}

bool EngineIsBlobType(TFieldType DataType) {
  switch (DataType) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftBytes:
    case ftVarBytes:
      return true;
    default:
      return false;
  }
}

bool EngineIsBinaryType(TFieldType DataType) {
  return EngineIsBlobType(DataType) && DataType != ftMemo && DataType != ftFmtMemo && DataType != ftOraClob;
}

bool EngineIsTextType(TFieldType DataType) {
  return DataType == ftString || DataType == ftFixedChar || DataType == ftWideString || DataType == ftGuid ||
         EngineIsBlobType(DataType);
}

namespace {

bool TextToNumber(const std::string& Text, double& Number) {
  const char* Begin = Text.data();
  const char* End = Begin + Text.size();
  while (Begin < End && *Begin == ' ') ++Begin;
  while (End > Begin && End[-1] == ' ') --End;
  if (Begin == End) return false;
  const auto Result = std::from_chars(Begin, End, Number);
  return Result.ec == std::errc() && Result.ptr == End;
}

}  // namespace

TFieldValue EngineValueForType(const TFieldValue& Value, TFieldType DataType) {
  if (Value.IsNull()) return Value;
  if (EngineIsTextType(DataType)) return Value.IsString() ? Value : TFieldValue(Value.ToText());
  switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
      if (Value.IsInteger()) return Value;
      if (Value.IsBoolean()) return TFieldValue(static_cast<int64_t>(Value.Boolean() ? 1 : 0));
      if (Value.IsString()) {
        // Whole digits are read as they are: through a double an integer past 2^53 came back
        // changed, and one near the ends of the 64-bit range as no value at all.
        const std::string Digits = Trim(Value.String());
        int64_t Whole = 0;
        const char* End = Digits.data() + Digits.size();
        const char* Start = Digits.data() + (!Digits.empty() && Digits[0] == '+' ? 1 : 0);
        const auto Read = std::from_chars(Start, End, Whole);
        if (Start != End && Read.ec == std::errc() && Read.ptr == End) return TFieldValue(Whole);
      }
      double Number = 0;
      if (Value.IsFloat())
        Number = Value.Float();
      else if (!TextToNumber(Value.String(), Number))
        return TFieldValue();
      if (!std::isfinite(Number) || std::fabs(Number) > 9.2e18) return TFieldValue();
      return TFieldValue(static_cast<int64_t>(std::llround(Number)));
    }
    case ftBoolean: {
      if (Value.IsBoolean()) return Value;
      if (Value.IsNumber()) return TFieldValue(Value.Float() != 0);
      const std::string& Text = Value.String();
      if (Text == "1" || Text == "t" || Text == "T" || Text == "true" || Text == "True" || Text == "TRUE")
        return TFieldValue(true);
      if (Text == "0" || Text == "f" || Text == "F" || Text == "false" || Text == "False" || Text == "FALSE")
        return TFieldValue(false);
      return TFieldValue();
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      if (Value.IsNumber()) return TFieldValue(Value.Float());
      if (Value.IsBoolean()) return TFieldValue(Value.Boolean() ? 1.0 : 0.0);
      double Number = 0;
      return TextToNumber(Value.String(), Number) ? TFieldValue(Number) : TFieldValue();
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      TDateTime Result = 0;
      if (Value.IsNumber())
        Result = Value.Float();
      else if (!Value.IsString() || !EngineScanDateTime(Value.String(), Result))
        return TFieldValue();
      if (DataType == ftDate) Result = std::trunc(Result);
      if (DataType == ftTime) Result = std::fabs(Result - std::trunc(Result));
      return TFieldValue(Result);
    }
    default:
      return Value;
  }
}
