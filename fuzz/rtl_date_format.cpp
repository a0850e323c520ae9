// Arbitrary bytes as the date-time formats of the settings file (the time stamp's and the text
// stamp's "Time Format" and "Text Format") and as the times and dates it stores ("Picture
// Schedule From"). The first eight bytes are the moment formatted (any double: NaN, infinities
// and values far outside the calendar included), the rest is the format, then the text read
// back. Formatting either gives text no longer than the format can make, or raises the class
// library's error; a text that reads as a time or date is a real moment of the calendar.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/rtl/assertion.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace {

// The calendar's range: 0001-01-01 to 9999-12-31 as day numbers.
constexpr double FirstDay = -693594.0;
constexpr double LastDay = 2958466.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TScopedManualClock Clock;  // "today" (two-number dates) stays fixed across runs
  if (Size < 8) return 0;
  double Moment;
  std::memcpy(&Moment, Data, sizeof Moment);
  const std::string Text(reinterpret_cast<const char*>(Data) + 8, Size - 8);
  try {
    const std::string Formatted = FormatDateTime(Text, Moment);
    // No token spells more than the longest day or month name and its separators.
    KORCAM_ASSERT(Formatted.size() <= 64 * (Text.size() + 1));
  } catch (const Exception&) {
  }
  TDateTime Read = 0;
  for (bool (*Reader)(const std::string&, TDateTime&) :
       {static_cast<bool (*)(const std::string&, TDateTime&)>(TryStrToTime),
        static_cast<bool (*)(const std::string&, TDateTime&)>(TryStrToDate),
        static_cast<bool (*)(const std::string&, TDateTime&)>(TryStrToDateTime)}) {
    if (!Reader(Text, Read)) continue;
    KORCAM_ASSERT(std::isfinite(Read) && Read >= FirstDay && Read < LastDay);
    // What was read formats again.
    (void)FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Read);
  }
  return 0;
}
