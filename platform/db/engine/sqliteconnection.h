#pragma once
// The embedded provider: one SQLite database file.
//
// Columns are declared with the engine's type names (VARCHAR(n), SMALLINT, WORD, INTEGER, BIGINT,
// AUTOINC, BOOLEAN, FLOAT, CURRENCY, BCD(p,s), FMTBCD(p,s), DATE, TIME, DATETIME, MEMO, FMTMEMO,
// BLOB, GRAPHIC, ORABLOB, ORACLOB; the usual SQL spellings of these are read too); dates and times
// are stored as ISO texts. A row's identity is its rowid. Indexes of one table are stored under
// "<table>$<index>" because SQLite's index names are shared by the whole file; the primary key
// reads back as the index "PrimaryKey". Case-insensitive indexes use the collation "KVNOCASE",
// registered on every connection. Stored procedures and validity checks live in the tables
// "kv$procedures" (name, params, body) and "kv$valchecks" (tablename, fieldno, picture), which
// TableNames does not list.

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

#include "platform/db/engine/engineconnection.h"

struct TSQLiteOptions {
  bool ReadOnly = false;
  // How long a change waits for another process's lock before it fails as locked.
  int BusyTimeoutMs = 100;
};

class TSQLiteConnection : public TEngineConnection {
 public:
  // Opens (creating when missing, unless ReadOnly) the file. Raises engNotADatabase for a file
  // that is not SQLite, engFileCorrupt, engReadOnlyFile or engIOError.
  TSQLiteConnection(const std::string& FileName, const TSQLiteOptions& Options);
  ~TSQLiteConnection() override;

  std::string DriverName() const override { return "SQLITE"; }
  bool IsSQLBased() const override { return false; }
  const std::string& FileName() const { return FFileName; }
  sqlite3* Handle() const { return FDatabase; }

  std::vector<std::string> TableNames() override;
  bool TableExists(const std::string& Table) override;
  TEngineTableInfo DescribeTable(const std::string& Table) override;
  void CreateTable(const TEngineTableInfo& Info) override;
  void DropTable(const std::string& Table) override;
  void EmptyTable(const std::string& Table) override;
  void AddIndex(const std::string& Table, const TEngineIndex& Index) override;
  void DropIndex(const std::string& Table, const std::string& IndexName) override;

  void ReadKeyset(const TEngineTableInfo& Info, const TEngineOrder& Order, std::vector<int64_t>& Ids,
                  std::vector<TFieldValue>& Keys) override;
  void FetchRows(const TEngineTableInfo& Info, const int64_t* Ids, size_t Count,
                 std::vector<TEngineRow>& Rows, std::vector<bool>& Found) override;
  int64_t InsertRow(const TEngineTableInfo& Info, TEngineRow& Row) override;
  int64_t UpdateRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read,
                    const TEngineRow& Row) override;
  void DeleteRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read) override;
  bool FindRows(const TEngineTableInfo& Info, int Column, const TFieldValue& Value, bool CaseInsensitive,
                size_t Limit, std::vector<int64_t>& Ids) override;
  // Both run the test inside SQLite's own scan of the table (sqliterowtest.cpp).
  bool SelectRows(const TEngineTableInfo& Info, const TEngineRowTest& Test,
                  std::vector<int64_t>& Ids) override;
  bool ReadKeysetWhere(const TEngineTableInfo& Info, const TEngineOrder& Order, const TEngineRowTest& Test,
                       std::vector<int64_t>& Ids, std::vector<TFieldValue>& Keys) override;

  void PrepareCheck(const std::string& Sql) override;
  std::unique_ptr<TEngineRowSource> Execute(const std::string& Sql, const std::vector<TFieldValue>& Params,
                                            const std::vector<TFieldType>& ParamTypes, bool Live,
                                            int64_t& RowsAffected) override;
  std::string Placeholder(int Index) const override { return "?" + std::to_string(Index + 1); }
  std::unique_ptr<TEngineRowSource> ExecuteProcedure(const std::string& Name,
                                                     const std::vector<TFieldValue>& Params,
                                                     int64_t& RowsAffected) override;
  std::vector<TEngineProcParam> ProcedureParams(const std::string& Name) override;
  std::vector<std::string> ProcedureNames() override;
  // Stores a procedure: Body is SQL whose ":name" parameters are the procedure's parameters.
  void StoreProcedure(const std::string& Name, const std::string& Body);

  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

  std::vector<std::pair<int, std::string>> ValidityChecks(const std::string& Table) override;
  void SetValidityCheck(const std::string& Table, int FieldNo, const std::string& Picture) override;

  // Raises the engine error for a SQLite result code, with SQLite's message as the detail.
  [[noreturn]] void Fail(int Code, const std::string& What) const;
  // Runs a statement without results; raises on failure.
  void Exec(const std::string& Sql);
  // A prepared statement kept for reuse (reset and unbound), or a new one the caller finalises.
  sqlite3_stmt* Cached(const std::string& Sql);

 private:
  class TChange;
  void BindValue(sqlite3_stmt* Statement, int Index, const TFieldValue& Value, TFieldType DataType);
  // engRecordNotFound unless the row of Id is still the row Read (when not empty) was read as.
  void CheckSameRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read);
  std::string SelectList(const TEngineTableInfo& Info) const;
  std::string StoredIndexName(const std::string& Table, const std::string& IndexName) const;
  void EnsureMetaTable(const char* Name, const char* Columns);
  void RegisterRowTest();
  // ReadKeyset, of the rows that pass Test when one is given.
  void RunKeyset(const TEngineTableInfo& Info, const TEngineOrder& Order, const TEngineRowTest* Test,
                 std::vector<int64_t>& Ids, std::vector<TFieldValue>& Keys);

  // Raises the highest row identity known of Table to Id.
  void NoteRowId(const std::string& Table, int64_t Id);

  std::string FFileName;
  sqlite3* FDatabase = nullptr;
  std::map<std::string, sqlite3_stmt*> FStatements;
  // The highest row identity of each table (by its upper-cased name) that this connection read
  // into a keyset, inserted or deleted. A new row is numbered above it: SQLite numbers one above
  // the rows left, which gives a row appended after the last was deleted the deleted row's
  // identity, and a bookmark kept of that row (a grid's selection) would name the new one.
  std::map<std::string, int64_t> FHighestRowIds;
};

// Reads a declared column type; false for a type the engine does not know.
bool SQLiteColumnType(const std::string& Declared, TEngineColumn& Column);
// The declared type the engine writes for a column.
std::string SQLiteTypeName(const TEngineColumn& Column);
// Reads a column of the current row of a statement as the kind DataType keeps.
TFieldValue SQLiteColumnValue(sqlite3_stmt* Statement, int Index, TFieldType DataType);
// The same for an argument of a function.
TFieldValue SQLiteValue(sqlite3_value* Value, TFieldType DataType);
