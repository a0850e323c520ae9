#pragma once
// The provider interface: one open connection to one database of one storage engine (the
// embedded SQLite file of an alias folder, or a PostgreSQL server). It offers what the engine's
// cursors are built from: table descriptions, the row identities and key values of a table in an
// order, rows fetched by identity, single-row changes, statements and transactions.
//
// Every row of a table has an identity that the provider picks (a row number) and keeps while the
// row lives; the cursors hold these and fetch rows by them. Every failure raises EDBEngineError
// with the engine's code and the provider's own text, and leaves the database as it was before
// the call (a change is written whole or not at all).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/engine/enginetypes.h"

// A parameter of a stored procedure: a value it takes (In), gives back (Out), or both.
struct TEngineProcParam {
  std::string Name;
  bool In = true;
  bool Out = false;
};

// The rows of an executed statement, read forward once.
class TEngineRowSource {
 public:
  virtual ~TEngineRowSource() = default;
  virtual const std::vector<TEngineColumn>& Columns() const = 0;
  // The next row, converted to the columns' kinds; false at the end. Raises when the provider
  // fails (a lost connection, a damaged file); the rows read before stay valid.
  virtual bool Next(TEngineRow& Row) = 0;
  // A live result names the table its rows belong to, and RowId gives the identity of the row
  // that Next returned last, so that a change can be written back.
  virtual bool Live() const { return false; }
  virtual const std::string& BaseTable() const;
  virtual int64_t RowId() const { return 0; }
  // For a live result: the table column each result column comes from (empty for a computed one).
  virtual const std::vector<std::string>& BaseColumns() const;
};

// Whether Stored (the row of an identity now) is still the row Read was read as: the values of the
// table's key (its primary or first unique index), or, without one, of every column. Blobs are
// not compared, nor floating-point values (dates and times among them), which the database may
// round on writing; texts are compared without trailing blanks, which fixed-size texts gain.
bool EngineSameRow(const TEngineTableInfo& Info, const TEngineRow& Read, const TEngineRow& Stored);
// Whether Stored still holds every value Read was read with, compared as EngineSameRow compares
// them: a write over a row that another connection changed since it was read would put back that
// connection's old values, which nobody would notice.
bool EngineUnchangedRow(const TEngineTableInfo& Info, const TEngineRow& Read, const TEngineRow& Stored);
// The detail of the failure of a write whose row was changed or deleted since it was read.
std::string EngineRowChangedDetail(const std::string& Table);

class TEngineConnection {
 public:
  virtual ~TEngineConnection() = default;
  TEngineConnection() = default;
  TEngineConnection(const TEngineConnection&) = delete;
  TEngineConnection& operator=(const TEngineConnection&) = delete;

  // "SQLITE" or "POSTGRESQL".
  virtual std::string DriverName() const = 0;
  // Whether the database is a server's (the library positions such tables by key ranges).
  virtual bool IsSQLBased() const = 0;

  // ----- Tables -----
  virtual std::vector<std::string> TableNames() = 0;
  virtual bool TableExists(const std::string& Table) = 0;
  // Raises engTableNotFound, or engUnknownFieldType naming the column whose declared type the
  // engine does not know.
  virtual TEngineTableInfo DescribeTable(const std::string& Table) = 0;
  virtual void CreateTable(const TEngineTableInfo& Info) = 0;
  // engTableNotFound when there is no such table.
  virtual void DropTable(const std::string& Table) = 0;
  virtual void EmptyTable(const std::string& Table) = 0;
  virtual void AddIndex(const std::string& Table, const TEngineIndex& Index) = 0;
  virtual void DropIndex(const std::string& Table, const std::string& IndexName) = 0;

  // ----- Rows -----
  // The identities of every row in Order and, for a key order, each row's key values (as many
  // per row as Order has columns, appended to Keys). The provider may return rows whose keys are
  // not in the engine's own order (the caller sorts them); ties keep the provider's order.
  virtual void ReadKeyset(const TEngineTableInfo& Info, const TEngineOrder& Order, std::vector<int64_t>& Ids,
                          std::vector<TFieldValue>& Keys) = 0;
  // The rows of the given identities, in that order; Found[i] is false for a row that is gone.
  virtual void FetchRows(const TEngineTableInfo& Info, const int64_t* Ids, size_t Count,
                         std::vector<TEngineRow>& Rows, std::vector<bool>& Found) = 0;
  // Writes a new row; auto-increment columns left null are given their value in Row. Returns the
  // new row's identity.
  virtual int64_t InsertRow(const TEngineTableInfo& Info, TEngineRow& Row) = 0;
  // Writes the row of Id; returns its identity afterwards (a provider may move the row). Read is
  // the row as the caller last read it (empty when it has none): a provider gives the identity
  // of a row that is gone to a new row, so the row of Id must still be that row, and another
  // connection may have changed it since: it must still hold what was read (EngineUnchangedRow;
  // a provider whose identities change with every write has that from the identity alone),
  // checked and written as one step. engRecordNotFound when the row is gone, is another row, or
  // was changed.
  virtual int64_t UpdateRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read,
                            const TEngineRow& Row) = 0;
  // Deletes the row of Id, with Read as for UpdateRow.
  virtual void DeleteRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read) = 0;
  // The identities of at most Limit rows whose Column equals Value (texts compared as the
  // engine's collation does, with or without case), found through the database's own indexes.
  // False when the provider cannot answer exactly (the caller then reads the rows itself).
  virtual bool FindRows(const TEngineTableInfo& Info, int Column, const TFieldValue& Value,
                        bool CaseInsensitive, size_t Limit, std::vector<int64_t>& Ids) {
    return false;
  }

  // The identities of the rows of the table that pass Test, in no particular order, the provider
  // reading only the columns Test names. False when the provider cannot run a test of ours in
  // place (the caller then reads the rows itself).
  virtual bool SelectRows(const TEngineTableInfo& Info, const TEngineRowTest& Test,
                          std::vector<int64_t>& Ids) {
    return false;
  }
  // ReadKeyset of only the rows that pass Test; false (and nothing read) when the provider
  // cannot run the test in place.
  virtual bool ReadKeysetWhere(const TEngineTableInfo& Info, const TEngineOrder& Order,
                               const TEngineRowTest& Test, std::vector<int64_t>& Ids,
                               std::vector<TFieldValue>& Keys) {
    return false;
  }

  // ----- Statements -----
  // Checks that Sql prepares; raises engPrepareFailed with the provider's text otherwise.
  virtual void PrepareCheck(const std::string& Sql) = 0;
  // Runs Sql, whose parameters are written as Placeholder(0), Placeholder(1), ... With Live, a
  // single-table SELECT is run so that its rows carry their identities (a statement that cannot
  // be read that way gives a result that is not live). Returns the result rows, or nullptr for a
  // statement without a result set, with RowsAffected set. ParamTypes gives the parameters' data
  // types where the caller knows them (a missing or ftUnknown one is read from the value): the
  // bytes of a binary parameter are sent as bytes, not as text.
  virtual std::unique_ptr<TEngineRowSource> Execute(const std::string& Sql,
                                                    const std::vector<TFieldValue>& Params,
                                                    const std::vector<TFieldType>& ParamTypes, bool Live,
                                                    int64_t& RowsAffected) = 0;
  virtual std::string Placeholder(int Index) const = 0;
  virtual std::string QuoteName(const std::string& Name) const;
  // Runs a stored procedure with the values of its In parameters in order: its result rows, or
  // nullptr. The Out parameters' values are the first row's columns of their names.
  virtual std::unique_ptr<TEngineRowSource> ExecuteProcedure(const std::string& Name,
                                                             const std::vector<TFieldValue>& Params,
                                                             int64_t& RowsAffected) = 0;
  // A procedure's parameters, in order (empty when it has none or does not exist).
  virtual std::vector<TEngineProcParam> ProcedureParams(const std::string& Name) = 0;
  virtual std::vector<std::string> ProcedureNames() = 0;

  // ----- Transactions -----
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  // ----- Validity checks: per table, a picture per field number -----
  virtual std::vector<std::pair<int, std::string>> ValidityChecks(const std::string& Table) = 0;
  virtual void SetValidityCheck(const std::string& Table, int FieldNo, const std::string& Picture) = 0;
};
