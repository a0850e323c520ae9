#include "kvcontrols/editors/combos/kvhistory.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "kvcontrols/editors/common/kvintl.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/registry.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

KORCAM_REGISTER_CLASS(TkvHistoryList)

namespace {

// What a string list compares of a text: its code points, upper-cased unless the list minds case.
std::u32string ComparedCodes(const std::string& Text, bool Fold) {
  std::u32string Codes;
  for (size_t Index = 0; Index < Text.size();) {
    const char32_t Code = Utf8Decode(Text, Index);
    Codes += Fold ? UnicodeToUpper(Code) : Code;
  }
  return Codes;
}

}  // namespace

TkvHistoryList::TkvHistoryList(TComponent* AOwner) : FOwner(AOwner) {}

TkvHistoryList::~TkvHistoryList() {
  if (Designing() || !FLoaded) return;
  try {
    Save();
  } catch (const Exception&) {
    // The owner is going away; a store that refuses the write loses this run's entries only.
  }
}

void TkvHistoryList::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvHistoryList*>(Source);
  if (!Other) return TPersistent::Assign(Source);
  FEnabled = Other->FEnabled;
  FStorageType = Other->FStorageType;
  FFileName = Other->FFileName;
  FSection = Other->FSection;
  FMaxSize = Other->FMaxSize;
  FMRUEnabled = Other->FMRUEnabled;
  FMRUMaxSize = Other->FMRUMaxSize;
}

bool TkvHistoryList::Designing() const {
  return FOwner && FOwner->ComponentState().Contains(csDesigning);
}

std::string TkvHistoryList::ResolvedFileName() const {
  if (!FFileName.empty()) return FFileName;
  if (kvGlobalIntl && !kvGlobalIntl->IniFileName().empty()) return kvGlobalIntl->IniFileName();
  if (FStorageType == stIniFile && FOwner && !Designing()) return kvDefaultIniFileName();
  return std::string();
}

void TkvHistoryList::LoadInto(TStrings& Target) {
  const std::string Name = ResolvedFileName();
  if (!FSection.empty() && !Name.empty()) {
    if (FStorageType == stRegistry)
      ReadRegistry(Name);
    else
      ReadIniFile(Name);
    FLoaded = true;
  }
  auto* List = dynamic_cast<TStringList*>(&Target);
  if (!List) {
    for (int Index = 0; Index < FItems.Count(); ++Index)
      if (Target.IndexOf(FItems[Index]) < 0) Target.Add(FItems[Index]);
    return;
  }
  // A string list finds its entries as its IndexOf would, but at once: the drop-down list and the
  // history may each hold thousands of entries, and a search of the list per entry froze the
  // combo for minutes at every drop-down.
  const bool Fold = !List->CaseSensitive();
  std::unordered_set<std::u32string> Present;
  for (int Index = 0; Index < List->Count(); ++Index) Present.insert(ComparedCodes((*List)[Index], Fold));
  for (int Index = 0; Index < FItems.Count(); ++Index)
    if (Present.insert(ComparedCodes(FItems[Index], Fold)).second) List->Add(FItems[Index]);
}

void TkvHistoryList::Save() {
  const std::string Name = ResolvedFileName();
  if (FSection.empty() || Name.empty()) return;
  if (FStorageType == stRegistry)
    WriteRegistry(Name);
  else
    WriteIniFile(Name);
}

int32_t TkvHistoryList::GetMRUCount() const {
  if (!FEnabled || !FMRUEnabled) return 0;
  return std::min(FMRUMaxSize, int32_t(FItems.Count()));
}

// The value holds the lines as text; a NUL ends it, a final line break adds no entry.
void TkvHistoryList::ReadRegistry(const std::string& Key) {
  TRegistry Registry;
  Registry.SetRootKey(HKEY_CURRENT_USER);
  FItems.Clear();
  if (!Registry.OpenKey(Key, true)) return;
  // A value of another kind under the name (another program's, or edited by hand) holds no
  // history: read as binary it would fail every drop-down of the combo. The next save replaces it.
  const TRegDataType Kind = Registry.GetDataType(FSection);
  if (Kind != rdBinary && Kind != rdUnknown) return;
  const int32_t Size = Registry.GetDataSize(FSection);
  if (Size <= 0) return;
  std::vector<char> Buffer(size_t(Size), '\0');
  Registry.ReadBinaryData(FSection, Buffer.data(), Size);
  TPointerStream Stream(Buffer.data(), Size);
  std::string Text(size_t(Size), '\0');
  Text.resize(size_t(Stream.Read(Text.data(), Size)));
  Text.resize(std::min(Text.size(), Text.find('\0')));
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t End = Text.find_first_of("\r\n", Start);
    if (End == std::string::npos) {
      FItems.Add(Text.substr(Start));
      break;
    }
    FItems.Add(Text.substr(Start, End - Start));
    Start = End + 1;
    if (Text[End] == '\r' && Start < Text.size() && Text[Start] == '\n') ++Start;
  }
}

void TkvHistoryList::WriteRegistry(const std::string& Key) {
  // The registry keeps only what it stores: the list in memory is cut to match.
  if (FMaxSize > 0)
    while (FItems.Count() > FMaxSize) FItems.Delete(0);
  std::string Text;
  for (int Index = 0; Index < FItems.Count(); ++Index) Text += FItems[Index] + "\r\n";
  TRegistry Registry;
  Registry.SetRootKey(HKEY_CURRENT_USER);
  if (!Registry.OpenKey(Key, true)) return;
  Registry.WriteBinaryData(FSection, Text.data(), int32_t(Text.size()));
}

// The history is read at every drop-down and focus entry, and may hold thousands of entries:
// each INI call on its own looks at the whole file again, so the file is read once for all.
void TkvHistoryList::ReadIniFile(const std::string& Name) {
  const TProfileBatch OnePass(Name);
  TIniFile Ini(Name);
  TStringList Keys;
  Ini.ReadSection(FSection, Keys);
  FItems.Clear();
  for (int Index = 0; Index < Keys.Count(); ++Index) FItems.Add(Ini.ReadString(FSection, Keys[Index], ""));
}

void TkvHistoryList::WriteIniFile(const std::string& Name) {
  // One replacement of the file for the whole history instead of one per entry.
  TProfileBatch OnePass(Name);
  {
    TIniFile Ini(Name);
    Ini.EraseSection(FSection);
    const int Count = FItems.Count();
    const int First = FMaxSize > 0 ? std::max(0, Count - FMaxSize) : 0;
    for (int Index = First; Index < Count; ++Index)
      Ini.WriteString(FSection, std::to_string(Index), FItems[Index]);
  }
  if (!OnePass.Commit()) throw EIniFileException(Format(SIniFileWriteError, Name));
}
