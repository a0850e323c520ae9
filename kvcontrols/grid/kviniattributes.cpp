#include "kvcontrols/grid/kviniattributes.h"

#include <vector>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "platform/rtl/stringlist.h"

KORCAM_REGISTER_CLASS(TkvIniAttributes)

TkvIniAttributes::TkvIniAttributes(TComponent* AOwner) : FOwner(AOwner) {}

void TkvIniAttributes::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvIniAttributes*>(Source);
  if (!Other) return TPersistent::Assign(Source);
  FEnabled = Other->FEnabled;
  FSaveToRegistry = Other->FSaveToRegistry;
  FFileName = Other->FFileName;
  FSectionName = Other->FSectionName;
  FDelimiter = Other->FDelimiter;
  FCheckNewFields = Other->FCheckNewFields;
}

bool TkvIniAttributes::Designing() const {
  return FOwner && FOwner->ComponentState().Contains(csDesigning);
}

std::string TkvIniAttributes::ResolvedFileName() const {
  if (!FFileName.empty()) return FFileName;
  if (kvGlobalIntl && !kvGlobalIntl->IniFileName().empty()) return kvGlobalIntl->IniFileName();
  if (!FSaveToRegistry && FOwner && !Designing()) return kvDefaultIniFileName();
  return std::string();
}

std::string TkvIniAttributes::ResolvedSectionName() const {
  if (!FSectionName.empty()) return FSectionName;
  if (Designing()) return std::string();
  return FFormName + (FOwner ? FOwner->Name() : std::string());
}

std::string kvReplaceAllText(const std::string& Text, const std::string& Find, const std::string& Replace) {
  if (Find.empty()) return Text;
  std::string Result;
  size_t Start = 0;
  for (;;) {
    const size_t Found = Text.find(Find, Start);
    if (Found == std::string::npos) break;
    Result.append(Text, Start, Found - Start);
    Result += Replace;
    Start = Found + Find.size();
  }
  Result.append(Text, Start, std::string::npos);
  return Result;
}

std::string kvColumnLayoutValue(const std::string& SelectedLine, const std::string& Delimiter) {
  const size_t Parts = size_t(kvCountChar(SelectedLine, U'\t')) + 1;
  std::string Value = kvSelectedLinePart(SelectedLine, kvSelectedWidth) + Delimiter +
                      kvSelectedLinePart(SelectedLine, kvSelectedTitle) + Delimiter +
                      (Parts >= 4 ? kvSelectedLinePart(SelectedLine, kvSelectedReadOnly) : std::string("F"));
  const std::string Group = Parts == 5 ? kvSelectedLinePart(SelectedLine, kvSelectedGroup) : std::string();
  if (!Group.empty()) Value += Delimiter + Group;
  return Value;
}

std::string kvColumnLayoutLines(const TStrings& Entries, const std::string& Delimiter, TStrings& Lines) {
  Lines.Clear();
  for (int Index = 0; Index < Entries.Count(); ++Index) {
    const std::string Value = Entries.ValueFromIndex(Index);
    if (Delimiter.empty() || Value.find(Delimiter) == std::string::npos) {
      Lines.Clear();
      return "Key Delimiter Not Found";
    }
    Lines.Add(Entries.Names(Index) + '\t' + kvReplaceAllText(Value, Delimiter, "\t"));
  }
  // A layout edited by hand (or written by another version) may hold widths the grid cannot lay
  // out; taking it would make every layout run fail until the file is mended.
  const std::string Problem = kvCheckSelectedList(Lines, nullptr);
  if (!Problem.empty()) Lines.Clear();
  return Problem;
}

void kvAppendNewColumns(const TStrings& Kept, TStrings& Lines) {
  std::vector<std::string> Added;
  for (int Index = 0; Index < Kept.Count(); ++Index) {
    const std::string Name = kvSelectedLinePart(Kept[Index], kvSelectedName);
    int Found = -1;
    if (!kvFindSelectedEntry(&Lines, Name, Found)) Added.push_back(Kept[Index]);
  }
  for (const std::string& Line : Added) Lines.Add(Line);
}
