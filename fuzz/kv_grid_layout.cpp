// Arbitrary bytes as a grid's stored column layout: the first byte picks the delimiter, the rest
// is "name=value" lines as an INI section reads back. A layout is either taken whole, giving one
// column line per entry that the grid can lay out, or refused with a reason and nothing taken; a
// taken line written back and read again gives the same line, unless the delimiter is found
// elsewhere than between its parts (a part holds it, or makes it with the delimiter beside it).
#include <cstdint>
#include <string>
#include <vector>

#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kviniattributes.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/stringlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  static const char* const Delimiters[] = {";;", "|", ";", "ab", "\t"};
  const std::string Delimiter = Delimiters[Data[0] % 5];
  TStringList Entries;
  Entries.SetText(std::string(reinterpret_cast<const char*>(Data + 1), Size - 1));
  TStringList Lines;
  const std::string Refusal = kvColumnLayoutLines(Entries, Delimiter, Lines);
  if (!Refusal.empty()) {
    KORCAM_ASSERT(Lines.Count() == 0);
    return 0;
  }
  KORCAM_ASSERT(Lines.Count() == Entries.Count());
  KORCAM_ASSERT(kvCheckSelectedList(Lines, nullptr).empty());
  for (int Index = 0; Index < Lines.Count(); ++Index) {
    const std::string Line = Lines[Index];
    const size_t Tab = Line.find('\t');
    // A line of name, width, title and flag, with a group or without: the form the grid writes.
    int Parts = 1;
    for (char C : Line) Parts += C == '\t';
    if (Parts != 4 && Parts != 5) continue;
    if (Parts == 5 && kvSelectedLinePart(Line, kvSelectedGroup).empty()) continue;
    // The parts after the name joined by the delimiter, as the grid writes them, and where the
    // delimiter stands between them. Read back, the value is cut wherever the delimiter is found
    // from the left: a part that holds it, or one that makes it with the delimiter beside it (a
    // title ending with ";" before ";;"), is cut elsewhere, and such a line cannot come back.
    std::string Joined;
    std::vector<size_t> Cuts;
    for (size_t Start = Tab + 1;;) {
      const size_t End = Line.find('\t', Start);
      Joined += Line.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
      if (End == std::string::npos) break;
      Cuts.push_back(Joined.size());
      Joined += Delimiter;
      Start = End + 1;
    }
    std::vector<size_t> Found;
    for (size_t At = Joined.find(Delimiter); At != std::string::npos;
         At = Joined.find(Delimiter, At + Delimiter.size()))
      Found.push_back(At);
    if (Found != Cuts) continue;
    const std::string Value = kvColumnLayoutValue(Line, Delimiter);
    KORCAM_ASSERT(Value == Joined);
    TStringList Stored;
    Stored.Add(Line.substr(0, Tab) + "=" + Value);
    TStringList Again;
    KORCAM_ASSERT(kvColumnLayoutLines(Stored, Delimiter, Again).empty());
    KORCAM_ASSERT(Again.Count() == 1 && Again[0] == Line);
  }
  return 0;
}
