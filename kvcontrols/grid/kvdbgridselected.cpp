/*
 * Reads and rewrites the tab-separated lines of a column list. Every reader splits a line afresh
 * with SplitParts, and kvSelectedLinePart supplies the defaults for absent parts.
 * SetSelectedEntryPart rebuilds a whole line from five parts. kvCheckSelectedList reports only the
 * first line that fails.
 */
#include "kvcontrols/grid/kvdbgridselected.h"

#include <vector>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "platform/db/dataset.h"
#include "platform/rtl/stringlist.h"

namespace {

// Always yields at least one part: an empty line gives one empty part, and "a\tb\t" gives "a",
// "b", "".
std::vector<std::string> SplitParts(const std::string& Line) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (;;) {
    const size_t Tab = Line.find('\t', Start);
    Parts.push_back(Line.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start));
    if (Tab == std::string::npos) break;
    Start = Tab + 1;
  }
  return Parts;
}

// Nine digits at most, so std::stoi never overflows an int (999999999 fits); a sign or blank
// fails.
bool IsDecimal(const std::string& Text) {
  if (Text.empty() || Text.size() > 9) return false;
  for (char C : Text)
    if (C < '0' || C > '9') return false;
  return true;
}

// A line as the checks quote it: tabs shown as blanks, long lines cut.
std::string Quoted(const std::string& Line) {
  std::string Shown;
  for (char C : Line) Shown += C == '\t' ? ' ' : C;
  // 57 characters plus "..." keeps the quote at 60.
  if (Shown.size() > 60) Shown = Shown.substr(0, 57) + "...";
  return "\"" + Shown + "\"";
}

}  // namespace

std::string kvSelectedLinePart(const std::string& Line, int Part) {
  const std::vector<std::string> Parts = SplitParts(Line);
  if (Part >= 0 && Part < int(Parts.size())) return Parts[size_t(Part)];
  return Part == kvSelectedReadOnly ? "F" : "";
}

void GetSelectedEntryPart(const TStrings* Selected, const std::string& FieldName, int Part,
                          std::string& Text) {
  int Index = -1;
  if (!Selected || !kvFindSelectedEntry(Selected, FieldName, Index)) return;
  Text = kvSelectedLinePart((*Selected)[Index], Part);
}

void SetSelectedEntryPart(TStrings* Selected, const std::string& FieldName, const std::string& Text,
                          int Index, int Part) {
  if (!Selected || Part < kvSelectedWidth || Part > kvSelectedGroup) return;
  if (Index == -1) {
    if (!kvFindSelectedEntry(Selected, FieldName, Index)) return;
  } else if (Index < 0 || Index >= Selected->Count()) {
    return;
  }
  // Only the first five parts are read back, so a sixth part of the line is dropped by the
  // rewrite.
  const std::string Line = (*Selected)[Index];
  std::string Parts[5];
  for (int Number = 0; Number < 5; ++Number) Parts[Number] = kvSelectedLinePart(Line, Number);
  Parts[Part] = Text;
  // The flag is always written, as "F" when it was absent, because kvSelectedLinePart supplies
  // that default.
  std::string Rewritten = Parts[0] + '\t' + Parts[1] + '\t' + Parts[2] + '\t' + Parts[3];
  if (!Parts[4].empty()) Rewritten += '\t' + Parts[4];
  Selected->SetStrings(Index, Rewritten);
}

bool kvSelectedWidthOf(const std::string& Line, int& Width) {
  const std::string Text = kvSelectedLinePart(Line, kvSelectedWidth);
  if (!IsDecimal(Text)) return false;
  const int Value = std::stoi(Text);
  // No lower bound check is needed: IsDecimal already refused a minus sign.
  if (Value > kvMaxSelectedWidth) return false;
  Width = Value;
  return true;
}

std::string kvCheckSelectedList(const TStrings& Selected, TDataSet* DataSet) {
  const bool CheckFields = DataSet && DataSet->Active();
  for (int Index = 0; Index < Selected.Count(); ++Index) {
    const std::string Line = Selected[Index];
    // Index + 1 makes the line number 1-based.
    const std::string Where = "line " + std::to_string(Index + 1) + " " + Quoted(Line);
    const std::vector<std::string> Parts = SplitParts(Line);
    if (Parts.size() < 3 || Parts[0].empty())
      return Where + " is not name, width and title separated by tabs";
    int Width = 0;
    if (!kvSelectedWidthOf(Line, Width))
      return Where + " has no width from 0 to " + std::to_string(kvMaxSelectedWidth) + " characters";
    // Names are checked against fields only while the data set is open; otherwise name, width and
    // title shape alone decide.
    if (CheckFields && !kvDataSetHasField(DataSet, Parts[0]))
      return Where + " names no field of the data set";
  }
  return std::string();
}
