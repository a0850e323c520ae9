#pragma once
// What the engine says about tables: columns, indexes and the order a cursor reads a table in.
// One row of a table or a result travels as a TEngineRow, one value per column in column order,
// each already of the kind its field type keeps (texts for strings and memos, bytes as text for
// blobs, whole numbers for the integer kinds, TDateTime days for dates and times, Booleans).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbtypes.h"
#include "platform/db/fieldvalue.h"

using TEngineRow = std::vector<TFieldValue>;

struct TEngineColumn {
  std::string Name;
  TFieldType DataType = ftUnknown;
  // Characters of a string, decimals of a BCD number.
  int32_t Size = 0;
  // Digits of a BCD number.
  int32_t Precision = 0;
  bool Required = false;
  // The engine gives the value when a new row leaves it empty.
  bool AutoIncrement = false;
};

struct TEngineIndex {
  std::string Name;
  // Column names in key order; empty for an expression index.
  std::vector<std::string> Fields;
  std::string Expression;
  bool Primary = false;
  bool Unique = false;
  bool Descending = false;
  bool CaseInsensitive = false;
};

struct TEngineTableInfo {
  std::string Name;
  std::vector<TEngineColumn> Columns;
  std::vector<TEngineIndex> Indexes;

  // Column number by name (ASCII case ignored); -1 when absent.
  int ColumnIndex(const std::string& ColumnName) const;
  const TEngineIndex* FindIndex(const std::string& IndexName) const;
};

// The order of a table cursor: by key columns (all ascending or all descending, texts compared
// with or without case), by an expression the server evaluates, or, with neither, the table's
// own row order.
struct TEngineOrder {
  std::vector<int> Columns;
  bool CaseInsensitive = false;
  bool Descending = false;
  std::string Expression;

  bool Natural() const { return Columns.empty() && Expression.empty(); }
  bool operator==(const TEngineOrder&) const = default;
};

// A test of one row that a search or a filter hands the engine: the columns it reads (the row it
// is given may leave the others blank) and the test. The test may raise; the engine passes the
// exception on once it has left the provider's code.
struct TEngineRowTest {
  std::vector<int> Columns;
  std::function<bool(const TEngineRow& Row)> Test;
};

// ";"-separated names, blanks around each removed, empty names dropped.
std::vector<std::string> SplitFieldNames(const std::string& Names);
std::string JoinFieldNames(const std::vector<std::string>& Names);
