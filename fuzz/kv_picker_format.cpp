// Arbitrary bytes as a date/time picker's display format (a form or a field stores it) and the
// value it shows. Byte 0 picks the locale (date order, separators, 12- or 24-hour time formats),
// bytes 1 to 4 the day and byte 5 the time of day; the rest is the format, at most 256 bytes.
// The picker edits its text one field at a time, so the layout it computes must match the text
// the formatter prints: every field's layout text is a prefix of the shown text, fields follow
// one another, and each field lies inside its own layout text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kvcontrols/editors/picker/kvdatetimepickerformat.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"

namespace {

TFormatSettings SettingsFor(uint8_t Selector) {
  TFormatSettings Settings;
  static const char* const ShortDates[] = {"M/d/yyyy", "dd.MM.yyyy", "yyyy-MM-dd", "d/M/yy"};
  static const char* const LongTimes[] = {"h:nn:ss", "HH:mm:ss", "hh:mm:ss AMPM", "h:mm:ss a/p"};
  static const char* const ShortTimes[] = {"h:nn", "HH:mm", "hh:mm am/pm", "H.mm"};
  Settings.ShortDateFormat = ShortDates[Selector & 3];
  Settings.LongTimeFormat = LongTimes[(Selector >> 2) & 3];
  Settings.ShortTimeFormat = ShortTimes[(Selector >> 4) & 3];
  Settings.DateSeparator = (Selector & 64) ? '.' : '/';
  Settings.TimeSeparator = (Selector & 128) ? '.' : ':';
  return Settings;
}

// Every field's layout text is a prefix of the shown text, fields follow one another, and each
// field lies inside its own layout text.
void CheckLayout(const std::string& Format, TDateTime Value, const TFormatSettings& Settings) {
  const std::string Shown = FormatDateTime(Format, Value, Settings);
  for (TkvFieldSet Fields : {TkvFieldSet::DateAndTime, TkvFieldSet::DateOnly, TkvFieldSet::TimeOnly}) {
    const int Count = kvCountFields(Format, Fields, Settings);
    KORCAM_ASSERT(Count >= 0);
    int LastEnd = 0;
    std::string LastText;
    for (int N = 1; N <= std::min(Count, 64) + 1; ++N) {
      const TkvFieldInfo Info = kvGetFieldInfo(Format, Fields, N, Value, Settings);
      if (N > Count) {
        KORCAM_ASSERT(Info.Text.empty() && Info.Token.empty() && Info.Position == 0 && Info.Length == 0);
        break;
      }
      KORCAM_ASSERT(kvIsFieldToken(Info.Token, Fields));
      KORCAM_ASSERT(Info.Position >= LastEnd && Info.Length >= 0);
      KORCAM_ASSERT(Info.Position + Info.Length == int(Utf8Length(Info.Text)));
      KORCAM_ASSERT(Info.Text.compare(0, LastText.size(), LastText) == 0);
      // What the picker selects for the field is what the text shows there.
      KORCAM_ASSERT(Shown.compare(0, Info.Text.size(), Info.Text) == 0);
      LastEnd = Info.Position + Info.Length;
      LastText = Info.Text;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 6) return 0;
  const TFormatSettings Settings = SettingsFor(Data[0]);
  uint32_t DaySelector;
  std::memcpy(&DaySelector, Data + 1, sizeof DaySelector);
  // Every day of the calendar, 0001-01-01 to 9999-12-31, and a time of day in steps of 1/256.
  const int64_t FirstDay = -693593, LastDay = 2958465;
  const int64_t Day = FirstDay + int64_t(DaySelector % uint32_t(LastDay - FirstDay + 1));
  const double Fraction = Data[5] / 256.0;
  const TDateTime Value = Day < 0 ? double(Day) - Fraction : double(Day) + Fraction;
  const std::string Format(reinterpret_cast<const char*>(Data) + 6, std::min<size_t>(Size - 6, 256));

  const std::string Expanded = kvExpandDateTimeFormat(Format, Settings);
  kvFormatHasDate(Format, Settings);
  kvFormatHasTime(Format);
  kvFormatHasAmPm(Expanded);
  kvFormatHasAmPmToken(Expanded);
  for (int Position = 1; Position <= int(Expanded.size()) && Position <= 512; ++Position) {
    int At = Position;
    const std::string Token = kvReadFormatToken(Expanded, At);
    KORCAM_ASSERT(At >= Position && At <= int(Expanded.size()));
    KORCAM_ASSERT(Token.size() <= size_t(At - Position + 1));
  }

  // The picker lays out its display format as it stands; the expansion is laid out too, as
  // FormatDateTime prints that (a "c" at midnight as its date alone).
  for (const std::string* Laid : {&Format, &Expanded}) CheckLayout(*Laid, Value, Settings);

  for (int YY = 0; YY < 100; YY += 33) kvExpandTwoDigitYear(YY, Data[1] * 40);
  for (int D = 0; D < 10; ++D) kvDecadeReachesMinDate(D, Data[1] * 40, Value);
  return 0;
}
