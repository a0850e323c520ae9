/*
 * Looks up columns and indexes of a table description by name, ignoring ASCII case, and converts
 * between lists of field names and their ";"-separated text.
 */
#include "platform/db/engine/enginetypes.h"

#include "platform/rtl/sysutils.h"

int TEngineTableInfo::ColumnIndex(const std::string& ColumnName) const {
  for (size_t Index = 0; Index < Columns.size(); ++Index)
    if (SameText(Columns[Index].Name, ColumnName)) return static_cast<int>(Index);
  return -1;
}

const TEngineIndex* TEngineTableInfo::FindIndex(const std::string& IndexName) const {
  for (const TEngineIndex& Index : Indexes)
    if (SameText(Index.Name, IndexName)) return &Index;
  return nullptr;
}

// Each pass takes the text up to the next ';' or to the end. The loop runs once past the last ';',
// so " A; B;;C;" gives A, B and C, and an empty text gives no names.
std::vector<std::string> SplitFieldNames(const std::string& Names) {
  std::vector<std::string> Result;
  size_t Start = 0;
  while (Start <= Names.size()) {
    size_t End = Names.find(';', Start);
    if (End == std::string::npos) End = Names.size();
    std::string Name = Trim(Names.substr(Start, End - Start));
    if (!Name.empty()) Result.push_back(std::move(Name));
    Start = End + 1;
  }
  return Result;
}

// Names are joined as given, with a single ';' and no blanks between them.
std::string JoinFieldNames(const std::vector<std::string>& Names) {
  std::string Result;
  for (const std::string& Name : Names) {
    if (!Result.empty()) Result += ';';
    Result += Name;
  }
  return Result;
}
