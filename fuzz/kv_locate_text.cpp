// Arbitrary texts through the locate engine's comparison of a field's text with a typed search
// text. The first byte picks the match type (three of them, and one no match type knows) and
// the case rule; the rest is the field's text, a zero byte, then the typed text. As the engine
// does, the typed text is upper-cased for a search without case. The quick comparison of ASCII
// texts must agree with the full upper-casing, an exact match must also match at the start and
// a match at the start anywhere, and with case the answers are plain string tests.
#include <cstdint>
#include <string>

#include "kvcontrols/grid/kvlocate.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/sysutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const uint8_t MatchType = Data[0] & 3;
  const bool CaseSensitive = Data[0] & 4;
  const std::string Rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
  const size_t Split = Rest.find('\0');
  const std::string FieldText = Rest.substr(0, Split);
  const std::string Typed = Split == std::string::npos ? std::string() : Rest.substr(Split + 1);
  const std::string Search = CaseSensitive ? Typed : AnsiUpperCase(Typed);

  const bool Match = MatchText(FieldText, Search, MatchType, CaseSensitive);
  if (MatchType > kvMatchAnywhere) {
    KORCAM_ASSERT(!Match);
    return 0;
  }
  const std::string Compared = CaseSensitive ? FieldText : AnsiUpperCase(FieldText);
  KORCAM_ASSERT(Match == MatchText(Compared, Search, MatchType, true));
  const bool Exact = MatchText(FieldText, Search, kvMatchExact, CaseSensitive);
  const bool Start = MatchText(FieldText, Search, kvMatchStart, CaseSensitive);
  const bool Anywhere = MatchText(FieldText, Search, kvMatchAnywhere, CaseSensitive);
  KORCAM_ASSERT(Exact == (Compared == Search));
  KORCAM_ASSERT(Start == (!Search.empty() && Compared.compare(0, Search.size(), Search) == 0));
  KORCAM_ASSERT(Anywhere == (!Search.empty() && Compared.find(Search) != std::string::npos));
  KORCAM_ASSERT(!Start || Anywhere);
  KORCAM_ASSERT(!Exact || Search.empty() || Start);
  return 0;
}
