// Tests of ours run inside SQLite's scan of a table: the function kv_row_test, given the test's
// context as a bound pointer and the columns it reads, answers for each row whether the test
// passes, so that a search or a filter reads the whole table in one statement and only the rows
// that pass leave SQLite. An exception of the test is kept and raised again once SQLite has
// returned: it never unwinds through SQLite's own frames.

#include <algorithm>
#include <exception>
#include <memory>

#include "platform/db/engine/collation.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/sqliteconnection.h"

namespace {

constexpr const char* RowTestFunction = "kv_row_test";
constexpr const char* RowTestPointer = "korcam-row-test";

struct TRowTestRun {
  const TEngineTableInfo& Info;
  const TEngineRowTest& Test;
  TEngineRow Row;
  std::exception_ptr Error;
};

void RowTest(sqlite3_context* Context, int Count, sqlite3_value** Values) {
  auto* Run =
      static_cast<TRowTestRun*>(Count > 0 ? sqlite3_value_pointer(Values[0], RowTestPointer) : nullptr);
  if (!Run || static_cast<size_t>(Count) != Run->Test.Columns.size() + 1) {
    sqlite3_result_error(Context, "kv_row_test called without its test", -1);
    return;
  }
  try {
    for (size_t Index = 0; Index < Run->Test.Columns.size(); ++Index) {
      const auto Column = static_cast<size_t>(Run->Test.Columns[Index]);
      Run->Row[Column] = SQLiteValue(Values[Index + 1], Run->Info.Columns[Column].DataType);
    }
    sqlite3_result_int(Context, Run->Test.Test(Run->Row) ? 1 : 0);
  } catch (...) {
    // Kept for the caller to raise again once SQLite has returned (see the top of this file).
    Run->Error = std::current_exception();
    sqlite3_result_error(Context, "row test failed", -1);
  }
}

struct TStatementHandle {
  sqlite3_stmt* Handle = nullptr;
  ~TStatementHandle() { sqlite3_finalize(Handle); }
};

}  // namespace

void TSQLiteConnection::RegisterRowTest() {
  sqlite3_create_function_v2(FDatabase, RowTestFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                             RowTest, nullptr, nullptr, nullptr);
}

namespace {

// Prepares Sql, binds the run (when given) as ?1, and hands each row to OnRow.
template <class TOnRow>
void StepRows(TSQLiteConnection& Connection, const std::string& Sql, TRowTestRun* Run,
              const std::string& What, TOnRow OnRow) {
  TStatementHandle Statement;
  int Code = sqlite3_prepare_v2(Connection.Handle(), Sql.c_str(), -1, &Statement.Handle, nullptr);
  if (Code != SQLITE_OK) Connection.Fail(Code, What);
  if (Run) sqlite3_bind_pointer(Statement.Handle, 1, Run, RowTestPointer, nullptr);
  while ((Code = sqlite3_step(Statement.Handle)) == SQLITE_ROW) OnRow(Statement.Handle);
  if (Run && Run->Error) std::rethrow_exception(Run->Error);
  if (Code != SQLITE_DONE) Connection.Fail(Code, What);
}

std::string TestCall(const TEngineConnection& Connection, const TEngineTableInfo& Info,
                     const TEngineRowTest& Test) {
  std::string Call = std::string(RowTestFunction) + "(?1";
  for (int Column : Test.Columns)
    Call += ", " + Connection.QuoteName(Info.Columns.at(static_cast<size_t>(Column)).Name);
  return Call + ")";
}

}  // namespace

void TSQLiteConnection::RunKeyset(const TEngineTableInfo& Info, const TEngineOrder& Order,
                                  const TEngineRowTest* Test, std::vector<int64_t>& Ids,
                                  std::vector<TFieldValue>& Keys) {
  std::string Sql = "SELECT rowid";
  std::string OrderBy;
  std::vector<TFieldType> Types;
  for (int Column : Order.Columns) {
    const std::string Name = QuoteName(Info.Columns[static_cast<size_t>(Column)].Name);
    Sql += ", " + Name;
    if (!OrderBy.empty()) OrderBy += ", ";
    OrderBy += Name + " COLLATE " + (Order.CaseInsensitive ? EngineNoCaseCollation : "BINARY") +
               (Order.Descending ? " DESC" : "");
    Types.push_back(Info.Columns[static_cast<size_t>(Column)].DataType);
  }
  if (!Order.Expression.empty()) OrderBy = Order.Expression + (Order.Descending ? " DESC" : "");
  if (!OrderBy.empty()) OrderBy += ", ";
  Sql += " FROM " + QuoteName(Info.Name);
  std::unique_ptr<TRowTestRun> Run;
  if (Test) {
    Sql += " WHERE " + TestCall(*this, Info, *Test);
    Run.reset(new TRowTestRun{Info, *Test, TEngineRow(Info.Columns.size()), nullptr});
  }
  Sql += " ORDER BY " + OrderBy + "rowid";
  const size_t KeyCount = Types.size();
  int64_t Highest = 0;
  StepRows(*this, Sql, Run.get(), Info.Name, [&](sqlite3_stmt* Statement) {
    Ids.push_back(sqlite3_column_int64(Statement, 0));
    Highest = std::max(Highest, Ids.back());
    for (size_t Index = 0; Index < KeyCount; ++Index)
      Keys.push_back(SQLiteColumnValue(Statement, static_cast<int>(Index) + 1, Types[Index]));
  });
  // The identities a cursor holds, and its data set's bookmarks, are never handed to a new row.
  NoteRowId(Info.Name, Highest);
}

bool TSQLiteConnection::ReadKeysetWhere(const TEngineTableInfo& Info, const TEngineOrder& Order,
                                        const TEngineRowTest& Test, std::vector<int64_t>& Ids,
                                        std::vector<TFieldValue>& Keys) {
  RunKeyset(Info, Order, &Test, Ids, Keys);
  return true;
}

bool TSQLiteConnection::SelectRows(const TEngineTableInfo& Info, const TEngineRowTest& Test,
                                   std::vector<int64_t>& Ids) {
  TRowTestRun Run{Info, Test, TEngineRow(Info.Columns.size()), nullptr};
  StepRows(*this, "SELECT rowid FROM " + QuoteName(Info.Name) + " WHERE " + TestCall(*this, Info, Test), &Run,
           Info.Name, [&](sqlite3_stmt* Statement) { Ids.push_back(sqlite3_column_int64(Statement, 0)); });
  return true;
}
