/*
 * Supplies the defaults that connection providers share, and the row comparisons that decide
 * whether a stored row is still the row a caller read. EngineSameRow picks the first primary or
 * unique index whose fields all name columns, or else every column, and compares those columns
 * with SameValue. EngineUnchangedRow requires that and then compares every column.
 */
#include "platform/db/engine/engineconnection.h"

#include <algorithm>
#include <string_view>

#include "platform/db/engine/encodings.h"

// A result that is not live names no table; the function-local static outlives every reference the
// caller keeps.
const std::string& TEngineRowSource::BaseTable() const {
  static const std::string Empty;
  return Empty;
}

const std::vector<std::string>& TEngineRowSource::BaseColumns() const {
  static const std::vector<std::string> Empty;
  return Empty;
}

// Doubles each embedded double quote inside the surrounding quotes, so a"b becomes "a""b".
std::string TEngineConnection::QuoteName(const std::string& Name) const {
  std::string Result = "\"";
  for (char Ch : Name) {
    if (Ch == '"') Result += '"';
    Result += Ch;
  }
  return Result + "\"";
}

namespace {

// True means no difference was seen: blob columns and any floating value always pass, and texts
// such as "ab  " and "ab" match once trailing blanks are trimmed.
bool SameValue(TFieldType DataType, const TFieldValue& Read, const TFieldValue& Stored) {
  if (EngineIsBlobType(DataType) || Read.IsFloat() || Stored.IsFloat()) return true;
  if (Read.IsString() && Stored.IsString()) {
    std::string_view A = Read.String(), B = Stored.String();
    while (!A.empty() && A.back() == ' ') A.remove_suffix(1);
    while (!B.empty() && B.back() == ' ') B.remove_suffix(1);
    return A == B;
  }
  return CompareFieldValues(Read, Stored, false) == 0;
}

}  // namespace

bool EngineSameRow(const TEngineTableInfo& Info, const TEngineRow& Read, const TEngineRow& Stored) {
  // A row of the wrong width cannot be compared column by column, so it is taken as the same
  // rather than indexed out of range.
  if (Read.size() != Info.Columns.size() || Stored.size() != Info.Columns.size()) return true;
  std::vector<int> Columns;
  for (const TEngineIndex& Index : Info.Indexes) {
    if (!(Index.Primary || Index.Unique) || Index.Fields.empty()) continue;
    for (const std::string& Field : Index.Fields) Columns.push_back(Info.ColumnIndex(Field));
    // ColumnIndex gives -1 for a field that names no column; such an index is discarded and the
    // next key index is tried, so the loop stops at the first fully resolved one.
    if (std::find(Columns.begin(), Columns.end(), -1) == Columns.end()) break;
    Columns.clear();
  }
  // Without a usable key index, every column takes part.
  if (Columns.empty())
    for (size_t Column = 0; Column < Info.Columns.size(); ++Column)
      Columns.push_back(static_cast<int>(Column));
  for (int Column : Columns) {
    const auto At = static_cast<size_t>(Column);
    if (!SameValue(Info.Columns[At].DataType, Read[At], Stored[At])) return false;
  }
  return true;
}

bool EngineUnchangedRow(const TEngineTableInfo& Info, const TEngineRow& Read, const TEngineRow& Stored) {
  if (!EngineSameRow(Info, Read, Stored)) return false;
  // The same width guard as in EngineSameRow, repeated because that call may return true without
  // comparing anything.
  if (Read.size() != Info.Columns.size() || Stored.size() != Info.Columns.size()) return true;
  for (size_t Column = 0; Column < Info.Columns.size(); ++Column)
    if (!SameValue(Info.Columns[Column].DataType, Read[Column], Stored[Column])) return false;
  return true;
}

std::string EngineRowChangedDetail(const std::string& Table) {
  return Table + ": the record was changed or deleted by another user since it was read.";
}
