// Arbitrary bytes as a grid's column list (Selected): one entry per line. The check must end and
// answer empty or a reason; a line that passes it must give a width that reads back; rewriting a
// part must leave a line of four or five parts whose rewritten part reads back as written.
#include <cstdint>
#include <string>

#include "kvcontrols/grid/kvdbgridselected.h"
#include "platform/db/memorydataset.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/stringlist.h"

namespace {

TMemoryDataSet& Fields() {
  static TMemoryDataSet* Set = [] {
    auto* Made = new TMemoryDataSet(nullptr);
    Made->FieldDefs()->Add("Name", ftString, 10);
    Made->FieldDefs()->Add("Amount", ftFloat);
    Made->Open();
    return Made;
  }();
  return *Set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  TStringList Selected;
  Selected.SetText(Text);
  const std::string Open = kvCheckSelectedList(Selected, &Fields());
  const std::string Closed = kvCheckSelectedList(Selected, nullptr);
  // Without fields to compare with, fewer lines can fail.
  if (Closed.empty()) KORCAM_ASSERT(Open.empty() || Open.find("names no field") != std::string::npos);
  for (int Index = 0; Index < Selected.Count(); ++Index) {
    int Width = -1;
    if (kvSelectedWidthOf(Selected[Index], Width)) KORCAM_ASSERT(Width >= 0 && Width <= kvMaxSelectedWidth);
    KORCAM_ASSERT(kvSelectedLinePart(Selected[Index], kvSelectedReadOnly).size() <=
                  Selected[Index].size() + 1);
  }
  if (Selected.Count() == 0) return 0;
  const int Index = Data[0] % Selected.Count();
  const int Part = 1 + (Data[0] >> 4) % 4;
  const std::string Written = "12";
  SetSelectedEntryPart(&Selected, "", Written, Index, Part);
  const std::string Line = Selected[Index];
  size_t Tabs = 0;
  for (char C : Line) Tabs += C == '\t';
  // The name part holds no tab, so the rewritten line has four or five parts (a part written
  // with a tab in it is the caller's business: it is not done here).
  KORCAM_ASSERT(Tabs == 3 || Tabs == 4);
  KORCAM_ASSERT(kvSelectedLinePart(Line, Part) == Written);
  return 0;
}
