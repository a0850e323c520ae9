#pragma once
// The server provider: one PostgreSQL database through libpq.
//
// A row's identity is its physical place (ctid: block and item, packed as block * 65536 + item);
// a change answers the row's new place, which the cursors keep. Columns map to the engine's
// types by their SQL types (varchar(n), char(n), smallint, integer, bigint, boolean, real and
// double precision, numeric(p,s), date, time, timestamp, text, bytea; an integer column with an
// identity or a sequence default is auto-incrementing). Texts order by their bytes (the "C"
// collation) and the engine sorts again what it orders without case. Indexes of one table are
// stored under "<table>$<index>" (index names are shared by a schema); the comment
// "case-insensitive" on an index marks one that orders without case; the primary key reads back
// as "PrimaryKey". Stored procedures are the schema's functions; validity checks live in the
// table "kv$valchecks".

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/engine/engineconnection.h"

class TPgResult;

class TPgConnection : public TEngineConnection {
 public:
  // Another user's transaction may hold a row for as long as that user looks at it: long enough
  // to outwait a short change, short enough not to look like a frozen program.
  static constexpr int DefaultLockTimeoutMs = 5000;

  // Connects with a libpq connection string and, when not empty, a user and password. Raises
  // engPasswordRequired / engPasswordInvalid when the server wants (another) password,
  // engCannotConnect otherwise. A statement waits at most LockTimeoutMs for a lock another
  // session holds (a row that session changed), then fails with engFileLocked.
  TPgConnection(const std::string& Connection, const std::string& User, const std::string& Password,
                int LockTimeoutMs = DefaultLockTimeoutMs);
  ~TPgConnection() override;

  std::string DriverName() const override { return "POSTGRESQL"; }
  bool IsSQLBased() const override { return true; }
  PGconn* Handle() const { return FConnection; }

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

  void PrepareCheck(const std::string& Sql) override;
  std::unique_ptr<TEngineRowSource> Execute(const std::string& Sql, const std::vector<TFieldValue>& Params,
                                            const std::vector<TFieldType>& ParamTypes, bool Live,
                                            int64_t& RowsAffected) override;
  std::string Placeholder(int Index) const override { return "$" + std::to_string(Index + 1); }
  std::unique_ptr<TEngineRowSource> ExecuteProcedure(const std::string& Name,
                                                     const std::vector<TFieldValue>& Params,
                                                     int64_t& RowsAffected) override;
  std::vector<TEngineProcParam> ProcedureParams(const std::string& Name) override;
  std::vector<std::string> ProcedureNames() override;

  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;

  std::vector<std::pair<int, std::string>> ValidityChecks(const std::string& Table) override;
  void SetValidityCheck(const std::string& Table, int FieldNo, const std::string& Picture) override;

  // Runs a statement with text parameters (nullptr for null); raises the engine error of a failure.
  TPgResult Run(const std::string& Sql, const std::vector<const char*>& Params = {});

 private:
  [[noreturn]] void Fail(PGresult* Result, const std::string& What);
  std::string TypeName(const TEngineColumn& Column) const;
  std::string RelationOid(const std::string& Table);
  // A routine's kind ('f' function, 'p' procedure, ...; 0 when there is none) and its arguments'
  // names and modes, in order.
  char ProcedureArguments(const std::string& Name, std::vector<std::pair<std::string, char>>& Arguments);
  // Locks the row of Id until the end of the transaction; engRecordNotFound unless it is still the
  // row Read (when not empty) was read as.
  void LockSameRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read);

  PGconn* FConnection = nullptr;
};

// Owns a PGresult.
class TPgResult {
 public:
  explicit TPgResult(PGresult* Result = nullptr) : FResult(Result) {}
  ~TPgResult() { PQclear(FResult); }
  TPgResult(TPgResult&& Other) noexcept : FResult(Other.FResult) { Other.FResult = nullptr; }
  TPgResult& operator=(TPgResult&& Other) noexcept {
    std::swap(FResult, Other.FResult);
    return *this;
  }
  PGresult* Get() const { return FResult; }
  int Rows() const { return PQntuples(FResult); }
  bool IsNull(int Row, int Column) const { return PQgetisnull(FResult, Row, Column) != 0; }
  std::string Text(int Row, int Column) const { return PQgetvalue(FResult, Row, Column); }

 private:
  PGresult* FResult;
};

// The engine's type of a result column (type oid and modifier); unknown types read as text.
TEngineColumn PgResultColumn(const PGresult* Result, int Column);
// A column value from its text, as the kind DataType keeps.
TFieldValue PgValue(const char* Text, int Length, TFieldType DataType);
// The server's type of a parameter of a data type; 0 (the server decides) for one it has no
// match for.
::Oid PgTypeOid(TFieldType DataType);
// The text a value is sent as.
std::string PgText(const TFieldValue& Value, TFieldType DataType);
// The declared SQL type (format_type) as an engine column; false when the engine does not know it.
bool PgColumnType(const std::string& Declared, TEngineColumn& Column);
