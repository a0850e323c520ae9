// Arbitrary text as a query-by-example text with its "~name" markers. The input up to the first
// zero byte is the text, one line per line end; what follows is the parameter list, a name and
// its value after each further zero byte. Every line goes through the marker substitution as the
// QBE data set does it before the text reaches the engine: a marker never survives unless a value
// brings one, a line without a marker stays as it is, and the text outside the markers is kept.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvqbe.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/stringlist.h"

namespace {

std::vector<std::string> SplitAt(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (;;) {
    const size_t End = Text.find(Separator, Start);
    Parts.push_back(Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (End == std::string::npos) return Parts;
    Start = End + 1;
  }
}

// The line with every "~" and the name characters after it taken out.
std::string WithoutMarkers(const std::string& Line) {
  std::string Rest;
  for (size_t Index = 0; Index < Line.size();) {
    if (Line[Index] != '~') {
      Rest += Line[Index++];
      continue;
    }
    ++Index;
    while (Index < Line.size()) {
      const char C = Line[Index];
      if (C != '#' && C != '_' && !(C >= '0' && C <= '9') && !(C >= 'a' && C <= 'z') &&
          !(C >= 'A' && C <= 'Z'))
        break;
      ++Index;
    }
  }
  return Rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::vector<std::string> Parts =
      SplitAt(std::string(reinterpret_cast<const char*>(Data), Size), '\0');
  std::vector<std::pair<std::string, std::string>> Params;
  bool ValueHasMarker = false;
  for (size_t Index = 1; Index + 1 < Parts.size(); Index += 2) {
    Params.emplace_back(Parts[Index], Parts[Index + 1]);
    ValueHasMarker = ValueHasMarker || Parts[Index + 1].find('~') != std::string::npos;
  }
  TStringList Lines;
  for (const std::string& Line : SplitAt(Parts[0], '\n')) {
    const std::string Substituted = kvSubstituteQBEParams(Line, Params);
    if (Line.find('~') == std::string::npos) KORCAM_ASSERT(Substituted == Line);
    if (!ValueHasMarker) KORCAM_ASSERT(Substituted.find('~') == std::string::npos);
    if (Params.empty()) {
      // Each marker became one blank: the rest of the line is the line without its markers.
      std::string Rest;
      for (char C : Substituted)
        if (C != ' ') Rest += C;
      std::string Expected;
      for (char C : WithoutMarkers(Line))
        if (C != ' ') Expected += C;
      KORCAM_ASSERT(Rest == Expected);
    }
    Lines.Add(Substituted);
  }
  const std::string Text = kvJoinLinesToText(Lines, false);
  KORCAM_ASSERT(Text.size() >= static_cast<size_t>(Lines.Count() - 1) * 2);
  return 0;
}
