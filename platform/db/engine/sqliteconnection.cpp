/*
 * Implements the engine connection over one SQLite database file, together with helpers that map
 * SQLite result codes to engine codes, declared column types to field types and back, and stored
 * values to TFieldValue. TSQLiteConnection keeps one database handle, a cache of prepared
 * statements keyed by their SQL text, and the highest rowid noted per table. Table, row and
 * metadata calls build SQL from TEngineTableInfo and address rows by rowid; row writes run inside
 * a TChange savepoint so that each call lands whole or not at all. Execute prepares arbitrary SQL
 * and, while preparing, uses an authorizer to learn which columns string parameters meet, so it
 * can bind them in each column's own form. Rows come back through a TSQLiteRowSource that owns the
 * statement. Stored procedures and validity checks live in the kv$ tables.
 */
#include "platform/db/engine/sqliteconnection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/db/engine/collation.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/sqlparams.h"
#include "platform/db/fielddefs.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"

namespace {

// Masks the code down to the primary result code, because extended codes are switched on in the
// constructor; SQLITE_BUSY_SNAPSHOT therefore maps like SQLITE_BUSY. Only a constraint failure
// looks at the full extended code.
int EngineCodeFor(int Code) {
  switch (Code & 0xFF) {
    case SQLITE_NOTADB:
      return engNotADatabase;
    case SQLITE_CORRUPT:
      return engFileCorrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return engFileLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return engReadOnlyFile;
    case SQLITE_FULL:
      return engDiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return engIOError;
    case SQLITE_CONSTRAINT:
      // Code is unmasked here, so a unique-index or primary-key violation becomes engKeyViolation,
      // while NOT NULL, CHECK and the bare SQLITE_CONSTRAINT become engConstraintFailed.
      return Code == SQLITE_CONSTRAINT_UNIQUE || Code == SQLITE_CONSTRAINT_PRIMARYKEY ? engKeyViolation
                                                                                      : engConstraintFailed;
    default:
      return engExecuteFailed;
  }
}

// Collation callback registered under EngineNoCaseCollation. SQLite passes counted, unterminated
// bytes, so both sides are wrapped as string_views before EngineCompareText, which is called with
// its third argument true.
int NoCaseCollate(void*, int LengthA, const void* A, int LengthB, const void* B) {
  return EngineCompareText(std::string_view(static_cast<const char*>(A), static_cast<size_t>(LengthA)),
                           std::string_view(static_cast<const char*>(B), static_cast<size_t>(LengthB)), true);
}

// Finalises a statement that is not cached on every way out.
struct TStatement {
  sqlite3_stmt* Handle = nullptr;
  // sqlite3_finalize does nothing on a null handle, so a TStatement whose prepare failed or never
  // ran needs no check.
  ~TStatement() { sqlite3_finalize(Handle); }
};

// Comparing a range that runs past Text's end compares only what is there, so a Text shorter than
// Prefix gives false.
bool StartsWith(const std::string& Text, const char* Prefix) {
  return Text.compare(0, std::strlen(Prefix), Prefix) == 0;
}

// "VARCHAR(20)" -> "VARCHAR", 20, 0; "BCD(32, 2)" -> "BCD", 32, 2.
void SplitType(const std::string& Declared, std::string& Name, int& First, int& Second) {
  // The text is upper-cased first, so the name matches SQLiteColumnType's upper-case table
  // whatever case the schema used.
  const std::string Upper = UpperCase(Trim(Declared));
  const size_t Open = Upper.find('(');
  // With no '(' Open is npos, and substr then takes the whole text as the name.
  Name = Trim(Upper.substr(0, Open));
  // -1 marks a number that was not given; SQLiteColumnType then applies its defaults.
  First = Second = -1;
  if (Open == std::string::npos) return;
  const size_t Close = Upper.find(')', Open);
  // An unclosed parenthesis takes everything after '(' as the inside.
  const std::string Inside =
      Upper.substr(Open + 1, Close == std::string::npos ? std::string::npos : Close - Open - 1);
  const size_t Comma = Inside.find(',');
  int32_t Value = 0;
  // A non-numeric part such as "VARCHAR(MAX)" leaves First at -1, just as if no length had been
  // written.
  if (TryStrToInt(Trim(Inside.substr(0, Comma)), Value)) First = Value;
  // Second is read only when a comma is present, so a single number never sets a scale.
  if (Comma != std::string::npos && TryStrToInt(Trim(Inside.substr(Comma + 1)), Value)) Second = Value;
}

}  // namespace

// Sets DataType, and Size, Precision or AutoIncrement as the kind needs. It returns false and
// leaves Column untouched when the name is unknown, including an empty declared type.
bool SQLiteColumnType(const std::string& Declared, TEngineColumn& Column) {
  std::string Name;
  int First = 0, Second = 0;
  SplitType(Declared, Name, First, Second);
  struct TTypeName {
    const char* Name;
    TFieldType Type;
  };
  // Matched with exact equality against the whole name before '(', so "UNSIGNED BIG INT" or
  // "VARCHAR2" are unknown, and multi-word names match only with the single spaces listed.
  static constexpr TTypeName Names[] = {
      {"VARCHAR", ftString},
      {"CHAR", ftFixedChar},
      {"CHARACTER", ftFixedChar},
      {"NVARCHAR", ftString},
      {"NCHAR", ftFixedChar},
      {"STRING", ftString},
      {"ALPHA", ftString},
      {"CHARACTER VARYING", ftString},
      {"SMALLINT", ftSmallint},
      {"SHORT", ftSmallint},
      {"WORD", ftWord},
      {"INTEGER", ftInteger},
      {"INT", ftInteger},
      {"LONG", ftInteger},
      {"BIGINT", ftLargeint},
      {"LARGEINT", ftLargeint},
      {"AUTOINC", ftAutoInc},
      {"BOOLEAN", ftBoolean},
      {"BOOL", ftBoolean},
      {"LOGICAL", ftBoolean},
      {"FLOAT", ftFloat},
      {"DOUBLE", ftFloat},
      {"DOUBLE PRECISION", ftFloat},
      {"REAL", ftFloat},
      {"NUMBER", ftFloat},
      {"CURRENCY", ftCurrency},
      {"MONEY", ftCurrency},
      {"BCD", ftBCD},
      {"DECIMAL", ftBCD},
      {"NUMERIC", ftBCD},
      {"FMTBCD", ftFMTBcd},
      {"DATE", ftDate},
      {"TIME", ftTime},
      {"DATETIME", ftDateTime},
      {"TIMESTAMP", ftDateTime},
      {"MEMO", ftMemo},
      {"TEXT", ftMemo},
      {"CLOB", ftMemo},
      {"FMTMEMO", ftFmtMemo},
      {"BLOB", ftBlob},
      {"BINARY", ftBlob},
      {"BYTES", ftBlob},
      {"GRAPHIC", ftGraphic},
      {"ORABLOB", ftOraBlob},
      {"ORACLOB", ftOraClob},
  };
  for (const TTypeName& Candidate : Names) {
    if (Name != Candidate.Name) continue;
    Column.DataType = Candidate.Type;
    switch (Candidate.Type) {
      case ftString:
      case ftFixedChar:
        // A missing length, or one of 0 or less, gives 255: "CHAR" becomes ftFixedChar with Size
        // 255.
        Column.Size = First > 0 ? First : 255;
        break;
      case ftBCD:
      case ftFMTBcd:
        // For decimals the first number is the precision and the second goes to Size as the scale.
        // "DECIMAL(10)" gives Precision 10 and Size 0; a bare "NUMERIC" gives 32 and 0.
        Column.Precision = First > 0 ? First : 32;
        Column.Size = Second >= 0 ? Second : 0;
        break;
      default:
        break;
    }
    // Assigned for every match, so any kind other than AUTOINC resets AutoIncrement to false; an
    // integer primary key gets the flag later, in DescribeTable.
    Column.AutoIncrement = Candidate.Type == ftAutoInc;
    return true;
  }
  return false;
}

// The reverse of SQLiteColumnType, used by CreateTable. Every name written here is read back by
// SQLiteColumnType, but ftWideString and ftGuid return as ftString, ftTimeStamp as ftDateTime, and
// the binary kinds as ftBlob.
std::string SQLiteTypeName(const TEngineColumn& Column) {
  switch (Column.DataType) {
    case ftString:
    case ftWideString:
    case ftGuid:
      // A Size of 0 or less is written as 255, the same default the reader applies.
      return "VARCHAR(" + std::to_string(Column.Size > 0 ? Column.Size : 255) + ")";
    case ftFixedChar:
      return "CHAR(" + std::to_string(Column.Size > 0 ? Column.Size : 255) + ")";
    case ftSmallint:
      return "SMALLINT";
    case ftWord:
      return "WORD";
    case ftInteger:
      return "INTEGER";
    case ftLargeint:
      return "BIGINT";
    case ftAutoInc:
      return "AUTOINC";
    case ftBoolean:
      return "BOOLEAN";
    case ftFloat:
      return "FLOAT";
    case ftCurrency:
      return "CURRENCY";
    case ftBCD:
      // The scale is written even when it is 0, so "BCD(32,0)" reads back with Precision 32 and
      // Size 0.
      return "BCD(" + std::to_string(Column.Precision > 0 ? Column.Precision : 32) + "," +
             std::to_string(Column.Size) + ")";
    case ftFMTBcd:
      return "FMTBCD(" + std::to_string(Column.Precision > 0 ? Column.Precision : 32) + "," +
             std::to_string(Column.Size) + ")";
    case ftDate:
      return "DATE";
    case ftTime:
      return "TIME";
    case ftDateTime:
    case ftTimeStamp:
      return "DATETIME";
    case ftMemo:
      return "MEMO";
    case ftFmtMemo:
      return "FMTMEMO";
    case ftGraphic:
      return "GRAPHIC";
    case ftOraBlob:
      return "ORABLOB";
    case ftOraClob:
      return "ORACLOB";
    case ftBlob:
    case ftTypedBinary:
    case ftBytes:
    case ftVarBytes:
      return "BLOB";
    default:
      // Any other kind has no SQLite name and is reported as engUnknownFieldType with the field's
      // name.
      EngineError(engUnknownFieldType, FieldTypeName(Column.DataType) + " (" + Column.Name + ")");
  }
}

namespace {

// A value as the kind DataType keeps, read through the accessors of a statement's column or of a
// function's argument.
template <class TSource>
TFieldValue ReadSQLiteValue(const TSource& Source, TFieldType DataType) {
  // The switch follows the value's storage class, not DataType, so an INTEGER stored in a FLOAT
  // column, or text in a DATE column, is converted to DataType's kind by EngineValueForType.
  switch (Source.Type()) {
    case SQLITE_NULL:
      return TFieldValue();
    case SQLITE_INTEGER:
      return EngineValueForType(TFieldValue(static_cast<int64_t>(Source.Int64())), DataType);
    case SQLITE_FLOAT:
      return EngineValueForType(TFieldValue(Source.Double()), DataType);
    default: {
      // The pointer is fetched before Bytes(), as SQLite requires, so the length counts the form
      // just read (text or blob).
      const void* Bytes =
          EngineIsBlobType(DataType) ? Source.Blob() : static_cast<const void*>(Source.Text());
      const int Length = Source.Bytes();
      // An empty blob gives a null pointer; substituting "" with length 0 yields an empty string
      // rather than a null value.
      std::string Text(static_cast<const char*>(Bytes ? Bytes : ""), static_cast<size_t>(Length));
      // Text kinds keep the stored bytes as they are; other kinds, such as a date stored as text,
      // go through EngineValueForType.
      if (EngineIsTextType(DataType)) return TFieldValue(std::move(Text));
      return EngineValueForType(TFieldValue(std::move(Text)), DataType);
    }
  }
}

// Adapts one result column to the accessors ReadSQLiteValue uses. It reads the statement's current
// row and does not own the statement.
struct TColumnSource {
  sqlite3_stmt* Statement;
  int Index;
  int Type() const { return sqlite3_column_type(Statement, Index); }
  sqlite3_int64 Int64() const { return sqlite3_column_int64(Statement, Index); }
  double Double() const { return sqlite3_column_double(Statement, Index); }
  const void* Blob() const { return sqlite3_column_blob(Statement, Index); }
  const unsigned char* Text() const { return sqlite3_column_text(Statement, Index); }
  int Bytes() const { return sqlite3_column_bytes(Statement, Index); }
};

// The same accessors over an sqlite3_value, the form in which SQLite hands function arguments
// over.
struct TArgumentSource {
  sqlite3_value* Value;
  int Type() const { return sqlite3_value_type(Value); }
  sqlite3_int64 Int64() const { return sqlite3_value_int64(Value); }
  double Double() const { return sqlite3_value_double(Value); }
  const void* Blob() const { return sqlite3_value_blob(Value); }
  const unsigned char* Text() const { return sqlite3_value_text(Value); }
  int Bytes() const { return sqlite3_value_bytes(Value); }
};

}  // namespace

// Index counts result columns from 0, so callers whose statement has a leading rowid column add 1.
TFieldValue SQLiteColumnValue(sqlite3_stmt* Statement, int Index, TFieldType DataType) {
  return ReadSQLiteValue(TColumnSource{Statement, Index}, DataType);
}

TFieldValue SQLiteValue(sqlite3_value* Value, TFieldType DataType) {
  return ReadSQLiteValue(TArgumentSource{Value}, DataType);
}

// ---------------------------------------------------------------------------------------------
// A change written whole or not at all: a savepoint around the statements of one call.

class TSQLiteConnection::TChange {
 public:
  // SQLite savepoints nest: inside a transaction begun by StartTransaction this undoes only its
  // own statements, and with no transaction open the savepoint starts one that its release
  // commits.
  explicit TChange(TSQLiteConnection& Connection) : FConnection(Connection) {
    Connection.Exec("SAVEPOINT kvchange");
  }
  // Reached without Done when something raised. It rolls back to the savepoint and then releases
  // it, because ROLLBACK TO alone leaves the savepoint, and any transaction it began, open. Plain
  // sqlite3_exec is used so that nothing raises from a destructor.
  ~TChange() {
    if (FDone) return;
    sqlite3_exec(FConnection.FDatabase, "ROLLBACK TO kvchange", nullptr, nullptr, nullptr);
    sqlite3_exec(FConnection.FDatabase, "RELEASE kvchange", nullptr, nullptr, nullptr);
  }
  // Must be the last step of a change. If the release itself fails, Exec raises before FDone is
  // set, so the destructor still rolls back.
  void Done() {
    FConnection.Exec("RELEASE kvchange");
    FDone = true;
  }

 private:
  TSQLiteConnection& FConnection;
  bool FDone = false;
};

// ---------------------------------------------------------------------------------------------

TSQLiteConnection::TSQLiteConnection(const std::string& FileName, const TSQLiteOptions& Options)
    : FFileName(FileName) {
  // stat separates an existing file from a missing one: a folder is refused with its own message,
  // and only an existing file gets the read-only retry below.
  struct stat Info {};
  const bool Exists = stat(FileName.c_str(), &Info) == 0;
  if (Exists && S_ISDIR(Info.st_mode)) EngineError(engNotADatabase, FileName + " is a folder");
  // A read-only open never creates a file; a read-write open creates a missing one. NOMUTEX drops
  // SQLite's per-connection locking, so one connection must be used from one thread at a time.
  int Flags = Options.ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int Code = sqlite3_open_v2(FileName.c_str(), &FDatabase, Flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // A new file that cannot be created fails straight away; it gets no read-only retry.
  if (Code != SQLITE_OK && !Options.ReadOnly && Exists) {
    // A file the user may read but not write (or in a read-only folder) still opens, for reading.
    sqlite3_close(FDatabase);
    FDatabase = nullptr;
    Code = sqlite3_open_v2(FileName.c_str(), &FDatabase, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  if (Code != SQLITE_OK) {
    // sqlite3_open_v2 sets the handle even on most failures, so the message comes from it; a null
    // handle means SQLite could not allocate one at all.
    const std::string Message = FDatabase ? sqlite3_errmsg(FDatabase) : "out of memory";
    // The handle has to be closed even after a failed open, or it stays allocated.
    sqlite3_close(FDatabase);
    FDatabase = nullptr;
    // When the file did not exist, the create failed, and this is reported as engReadOnlyFile
    // whatever SQLite's code was; for an existing file the code is mapped.
    EngineError(Exists ? EngineCodeFor(Code) : engReadOnlyFile, FileName + ": " + Message);
  }
  // Extended codes let EngineCodeFor tell unique and primary-key violations apart from other
  // constraint failures.
  sqlite3_extended_result_codes(FDatabase, 1);
  // Statements wait up to BusyTimeoutMs for another connection's lock before failing with
  // SQLITE_BUSY, which maps to engFileLocked.
  sqlite3_busy_timeout(FDatabase, Options.BusyTimeoutMs);
  // The collation is registered before any statement is prepared, so statements on indexes or
  // columns declared with it can prepare.
  sqlite3_create_collation_v2(FDatabase, EngineNoCaseCollation, SQLITE_UTF8, nullptr, NoCaseCollate, nullptr);
  RegisterRowTest();
  // Reading the schema proves the file is a database and not a damaged one.
  char* Error = nullptr;
  // Opening the file reads nothing from it, so this first query is where a bad file fails. The
  // count is discarded, since no callback is given.
  Code = sqlite3_exec(FDatabase, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &Error);
  if (Code != SQLITE_OK) {
    const std::string Message = Error ? Error : sqlite3_errmsg(FDatabase);
    sqlite3_free(Error);
    sqlite3_close(FDatabase);
    FDatabase = nullptr;
    EngineError(EngineCodeFor(Code), FileName + ": " + Message);
  }
}

// Cached statements are finalised first. sqlite3_close_v2 then frees the handle, or defers freeing
// it while a statement still held by a TSQLiteRowSource remains unfinalised.
TSQLiteConnection::~TSQLiteConnection() {
  for (auto& Entry : FStatements) sqlite3_finalize(Entry.second);
  FStatements.clear();
  sqlite3_close_v2(FDatabase);
}

// Must be called right after the failing SQLite call, before another call on the handle replaces
// the message sqlite3_errmsg returns.
void TSQLiteConnection::Fail(int Code, const std::string& What) const {
  EngineError(EngineCodeFor(Code), What + ": " + sqlite3_errmsg(FDatabase));
}

// Runs one or more statements and keeps no results. The message SQLite allocates is copied before
// sqlite3_free and then raised with the mapped code.
void TSQLiteConnection::Exec(const std::string& Sql) {
  char* Error = nullptr;
  const int Code = sqlite3_exec(FDatabase, Sql.c_str(), nullptr, nullptr, &Error);
  if (Code == SQLITE_OK) return;
  const std::string Message = Error ? Error : sqlite3_errmsg(FDatabase);
  sqlite3_free(Error);
  EngineError(EngineCodeFor(Code), Message);
}

// Returns a statement owned by FStatements and keyed by its exact SQL text. Callers must not
// finalise it and should reset it when done. A cache hit is reset and its bindings cleared, so
// values from an earlier use never carry over.
sqlite3_stmt* TSQLiteConnection::Cached(const std::string& Sql) {
  auto Where = FStatements.find(Sql);
  if (Where != FStatements.end()) {
    sqlite3_reset(Where->second);
    sqlite3_clear_bindings(Where->second);
    return Where->second;
  }
  sqlite3_stmt* Statement = nullptr;
  const int Code =
      sqlite3_prepare_v2(FDatabase, Sql.c_str(), static_cast<int>(Sql.size()), &Statement, nullptr);
  if (Code != SQLITE_OK) {
    // On failure the output pointer may be null, and finalize then does nothing.
    sqlite3_finalize(Statement);
    // SQLITE_ERROR from a prepare is a syntax or name error and becomes engPrepareFailed; codes
    // such as SQLITE_BUSY keep their mapped meaning.
    EngineError(Code == SQLITE_ERROR ? engPrepareFailed : EngineCodeFor(Code), sqlite3_errmsg(FDatabase));
  }
  // Statements that name a table go stale when the table changes; the cache is small and is
  // dropped with every schema change (DropTable, AddIndex, ...).
  FStatements[Sql] = Statement;
  return Statement;
}

// Converts Value to DataType's kind, then binds it by the kind that results; ftUnknown binds the
// value as it is given. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the
// strings here are temporaries.
void TSQLiteConnection::BindValue(sqlite3_stmt* Statement, int Index, const TFieldValue& Value,
                                  TFieldType DataType) {
  const TFieldValue Stored = DataType == ftUnknown ? Value : EngineValueForType(Value, DataType);
  if (Stored.IsNull()) {
    sqlite3_bind_null(Statement, Index);
  } else if (Stored.IsBoolean()) {
    // Flags are stored as 0 and 1, the same form TextForColumn produces for a BOOLEAN column.
    sqlite3_bind_int(Statement, Index, Stored.Boolean() ? 1 : 0);
  } else if (Stored.IsInteger()) {
    sqlite3_bind_int64(Statement, Index, Stored.Integer());
  } else if (Stored.IsFloat()) {
    // A float becomes date or time text only when DataType says so; with ftUnknown every float
    // binds as a double.
    switch (DataType) {
      case ftDate:
        // c_str of the temporary string stays valid until the end of the full expression, and
        // SQLITE_TRANSIENT copies it before then.
        sqlite3_bind_text(Statement, Index, EngineDateText(Stored.Float()).c_str(), -1, SQLITE_TRANSIENT);
        break;
      case ftTime:
        sqlite3_bind_text(Statement, Index, EngineTimeText(Stored.Float()).c_str(), -1, SQLITE_TRANSIENT);
        break;
      case ftDateTime:
      case ftTimeStamp:
        sqlite3_bind_text(Statement, Index, EngineDateTimeText(Stored.Float()).c_str(), -1, SQLITE_TRANSIENT);
        break;
      default:
        sqlite3_bind_double(Statement, Index, Stored.Float());
        break;
    }
  } else if (EngineIsBinaryType(DataType)) {
    sqlite3_bind_blob64(Statement, Index, Stored.String().data(), Stored.String().size(), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_text64(Statement, Index, Stored.String().data(), Stored.String().size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
  }
}

// ---------------------------------------------------------------------------------------------
// Tables.

std::vector<std::string> TSQLiteConnection::TableNames() {
  std::vector<std::string> Result;
  sqlite3_stmt* Statement = Cached("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  int Code;
  while ((Code = sqlite3_step(Statement)) == SQLITE_ROW) {
    const std::string Name = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0));
    // SQLite's own sqlite_ tables and the kv$ tables holding procedures and validity checks are
    // kept out of the list.
    if (!StartsWith(Name, "sqlite_") && !StartsWith(Name, "kv$")) Result.push_back(Name);
  }
  if (Code != SQLITE_DONE) Fail(Code, "table list");
  return Result;
}

// Matches ignoring case, as SQLite treats table names. The reset releases the statement's read, so
// no lock stays held after the answer.
bool TSQLiteConnection::TableExists(const std::string& Table) {
  sqlite3_stmt* Statement =
      Cached("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  sqlite3_bind_text(Statement, 1, Table.c_str(), -1, SQLITE_TRANSIENT);
  const int Code = sqlite3_step(Statement);
  if (Code != SQLITE_ROW && Code != SQLITE_DONE) Fail(Code, "table list");
  const bool Found = Code == SQLITE_ROW;
  sqlite3_reset(Statement);
  return Found;
}

// Index names are global within an SQLite database, so each is stored with its table's name in
// front: index ByName of Orders becomes "Orders$ByName". DescribeTable strips that prefix off
// again.
std::string TSQLiteConnection::StoredIndexName(const std::string& Table, const std::string& IndexName) const {
  return Table + "$" + IndexName;
}

// Info.Name takes the stored spelling rather than the caller's, because the lookup ignores case.
TEngineTableInfo TSQLiteConnection::DescribeTable(const std::string& Table) {
  TEngineTableInfo Info;
  std::string CreateSql;
  {
    sqlite3_stmt* Statement =
        Cached("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(Statement, 1, Table.c_str(), -1, SQLITE_TRANSIENT);
    const int Code = sqlite3_step(Statement);
    // No row means the table is missing. The cached statement is reset before the error, because
    // it outlives this call.
    if (Code == SQLITE_DONE) {
      sqlite3_reset(Statement);
      EngineError(engTableNotFound, Table);
    }
    if (Code != SQLITE_ROW) Fail(Code, Table);
    Info.Name = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0));
    const unsigned char* Sql = sqlite3_column_text(Statement, 1);
    // Upper-cased once so that the WITHOUT ROWID test ignores case; a null sql column gives an
    // empty text.
    CreateSql = Sql ? UpperCase(reinterpret_cast<const char*>(Sql)) : "";
    sqlite3_reset(Statement);
  }
  // Rows are addressed by rowid in FetchRows, UpdateRow and DeleteRow, so a table without rowids
  // is refused.
  if (CreateSql.find("WITHOUT ROWID") != std::string::npos) EngineError(engNoRowIdentity, Info.Name);

  TStatement Columns;
  const std::string ColumnSql = "PRAGMA table_info(" + QuoteName(Info.Name) + ")";
  int Code = sqlite3_prepare_v2(FDatabase, ColumnSql.c_str(), -1, &Columns.Handle, nullptr);
  if (Code != SQLITE_OK) Fail(Code, Info.Name);
  std::vector<std::string> KeyColumns;
  while ((Code = sqlite3_step(Columns.Handle)) == SQLITE_ROW) {
    TEngineColumn Column;
    Column.Name = reinterpret_cast<const char*>(sqlite3_column_text(Columns.Handle, 1));
    // table_info's columns are: 1 the name, 2 the declared type (null when none was given), 3
    // notnull, and 5 the column's position in the primary key, counted from 1, or 0.
    const unsigned char* Declared = sqlite3_column_text(Columns.Handle, 2);
    const std::string DeclaredText = Declared ? reinterpret_cast<const char*>(Declared) : "";
    // A column declared with no type also fails here, because SplitType then gives an empty name.
    if (!SQLiteColumnType(DeclaredText, Column))
      EngineError(engUnknownFieldType,
                  "Table " + Info.Name + ", field " + Column.Name + ": type '" + DeclaredText + "'");
    Column.Required = sqlite3_column_int(Columns.Handle, 3) != 0;
    const int KeyPart = sqlite3_column_int(Columns.Handle, 5);
    // Key positions can arrive in any column order: PRIMARY KEY (b, a) gives b 2 and a 1. The
    // vector is therefore grown to the largest position seen, and each name is placed at its slot.
    if (KeyPart > 0) {
      if (static_cast<int>(KeyColumns.size()) < KeyPart) KeyColumns.resize(static_cast<size_t>(KeyPart));
      KeyColumns[static_cast<size_t>(KeyPart - 1)] = Column.Name;
    }
    Info.Columns.push_back(std::move(Column));
  }
  if (Code != SQLITE_DONE) Fail(Code, Info.Name);

  TStatement Indexes;
  const std::string IndexSql = "PRAGMA index_list(" + QuoteName(Info.Name) + ")";
  Code = sqlite3_prepare_v2(FDatabase, IndexSql.c_str(), -1, &Indexes.Handle, nullptr);
  if (Code != SQLITE_OK) Fail(Code, Info.Name);
  bool HasPrimaryIndex = false;
  std::vector<std::pair<std::string, TEngineIndex>> Found;
  while ((Code = sqlite3_step(Indexes.Handle)) == SQLITE_ROW) {
    // index_list's columns are: 1 the name, 2 unique, 3 origin ("c" for CREATE INDEX, "u" for a
    // UNIQUE constraint, "pk" for the primary key), and 4 partial.
    const std::string StoredName = reinterpret_cast<const char*>(sqlite3_column_text(Indexes.Handle, 1));
    const std::string Origin = reinterpret_cast<const char*>(sqlite3_column_text(Indexes.Handle, 3));
    if (sqlite3_column_int(Indexes.Handle, 4) != 0) continue;  // partial indexes order only some rows
    TEngineIndex Index;
    Index.Unique = sqlite3_column_int(Indexes.Handle, 2) != 0;
    Index.Primary = Origin == "pk";
    HasPrimaryIndex = HasPrimaryIndex || Index.Primary;
    // The "Table$" prefix is stripped, compared ignoring case, only when text follows it. Indexes
    // made outside AddIndex, such as sqlite_autoindex ones, keep their stored name.
    const std::string Prefix = Info.Name + "$";
    if (Index.Primary)
      Index.Name = "PrimaryKey";
    else if (StoredName.size() > Prefix.size() && SameText(StoredName.substr(0, Prefix.size()), Prefix))
      Index.Name = StoredName.substr(Prefix.size());
    else
      Index.Name = StoredName;
    // The stored name is kept for the index_xinfo read that follows.
    Found.emplace_back(StoredName, std::move(Index));
  }
  if (Code != SQLITE_DONE) Fail(Code, Info.Name);

  for (auto& [StoredName, Index] : Found) {
    TStatement Parts;
    const std::string PartSql = "PRAGMA index_xinfo(" + QuoteName(StoredName) + ")";
    Code = sqlite3_prepare_v2(FDatabase, PartSql.c_str(), -1, &Parts.Handle, nullptr);
    if (Code != SQLITE_OK) Fail(Code, StoredName);
    bool First = true, Expression = false;
    while ((Code = sqlite3_step(Parts.Handle)) == SQLITE_ROW) {
      if (sqlite3_column_int(Parts.Handle, 5) == 0) continue;  // the rowid that ends every entry
      // index_xinfo's columns are: 1 the column number (negative for an expression or the rowid),
      // 3 descending, 4 the collation, and 5 whether the entry is a key column.
      const int ColumnNo = sqlite3_column_int(Parts.Handle, 1);
      const unsigned char* Collation = sqlite3_column_text(Parts.Handle, 4);
      const std::string CollationName = Collation ? UpperCase(reinterpret_cast<const char*>(Collation)) : "";
      // Direction and case rule come from the first key column only; the index keeps a single
      // value of each for all its fields.
      if (First) {
        Index.Descending = sqlite3_column_int(Parts.Handle, 3) != 0;
        // This engine's collation and SQLite's built-in NOCASE both count as case-insensitive.
        Index.CaseInsensitive = CollationName == EngineNoCaseCollation || CollationName == "NOCASE";
        First = false;
      }
      if (ColumnNo < 0) {
        Expression = true;
      } else {
        Index.Fields.push_back(Info.Columns[static_cast<size_t>(ColumnNo)].Name);
      }
    }
    if (Code != SQLITE_DONE) Fail(Code, StoredName);
    // An expression index has no field list, so the text between the first '(' after " ON " and
    // the last ')' of its CREATE INDEX is kept instead: "CREATE INDEX x ON t (lower(a))" gives
    // "lower(a)".
    if (Expression) {
      Index.Fields.clear();
      sqlite3_stmt* Statement = Cached("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
      sqlite3_bind_text(Statement, 1, StoredName.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(Statement) == SQLITE_ROW && sqlite3_column_text(Statement, 0)) {
        const std::string Sql = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0));
        const size_t On = UpperCase(Sql).find(" ON ");
        const size_t Open = Sql.find('(', On == std::string::npos ? 0 : On);
        const size_t Close = Sql.rfind(')');
        if (Open != std::string::npos && Close != std::string::npos && Close > Open)
          Index.Expression = Trim(Sql.substr(Open + 1, Close - Open - 1));
      }
      sqlite3_reset(Statement);
    }
    Info.Indexes.push_back(std::move(Index));
  }
  // An INTEGER PRIMARY KEY column is the rowid itself and has no index of its own; it still is the
  // table's primary key.
  if (!HasPrimaryIndex && !KeyColumns.empty()) {
    TEngineIndex Primary;
    Primary.Name = "PrimaryKey";
    Primary.Fields = KeyColumns;
    Primary.Primary = Primary.Unique = true;
    Info.Indexes.insert(Info.Indexes.begin(), std::move(Primary));
    // This branch is reached only when the key has no index of its own. A single integer key
    // column is then marked AutoIncrement, so InsertRow leaves it out when it is null and fills it
    // from the new rowid.
    if (KeyColumns.size() == 1) {
      TEngineColumn& Column = Info.Columns[static_cast<size_t>(Info.ColumnIndex(KeyColumns[0]))];
      if (Column.DataType == ftInteger || Column.DataType == ftLargeint) Column.AutoIncrement = true;
    }
  } else {
    // The primary key first, as the engine lists it.
    for (size_t Index = 0; Index < Info.Indexes.size(); ++Index)
      if (Info.Indexes[Index].Primary && Index != 0) std::swap(Info.Indexes[0], Info.Indexes[Index]);
  }
  return Info;
}

namespace {

// Produces the text that goes inside CREATE INDEX's or PRIMARY KEY's parentheses. An expression is
// used as it is; otherwise each field is quoted and given the index's collation and direction, so
// fields A and B of a descending index give A DESC, B DESC, each quoted by QuoteName.
std::string IndexColumnList(const TEngineConnection& Connection, const TEngineIndex& Index) {
  if (Index.Fields.empty()) return Index.Expression;
  std::string Result;
  for (const std::string& Field : Index.Fields) {
    if (!Result.empty()) Result += ", ";
    Result += Connection.QuoteName(Field);
    if (Index.CaseInsensitive) Result += std::string(" COLLATE ") + EngineNoCaseCollation;
    if (Index.Descending) Result += " DESC";
  }
  return Result;
}

}  // namespace

// The checks run before the savepoint, so a refusal leaves nothing to undo. The table and all its
// secondary indexes are created in one TChange: an index that fails takes the new table with it.
void TSQLiteConnection::CreateTable(const TEngineTableInfo& Info) {
  if (TableExists(Info.Name)) EngineError(engTableExists, Info.Name);
  if (Info.Columns.empty()) EngineError(engInvalidParameter, "Table " + Info.Name + " has no fields");
  std::string Sql = "CREATE TABLE " + QuoteName(Info.Name) + " (";
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index) {
    const TEngineColumn& Column = Info.Columns[Index];
    if (Index > 0) Sql += ", ";
    Sql += QuoteName(Column.Name) + " " + SQLiteTypeName(Column);
    if (Column.Required) Sql += " NOT NULL";
  }
  // A primary index goes into CREATE TABLE as a PRIMARY KEY constraint, because SQLite cannot add
  // one later.
  for (const TEngineIndex& Index : Info.Indexes)
    if (Index.Primary) Sql += ", PRIMARY KEY (" + IndexColumnList(*this, Index) + ")";
  Sql += ")";
  TChange Change(*this);
  Exec(Sql);
  // AddIndex empties the statement cache; nothing cached is used after it here.
  for (const TEngineIndex& Index : Info.Indexes)
    if (!Index.Primary) AddIndex(Info.Name, Index);
  Change.Done();
}

void TSQLiteConnection::DropTable(const std::string& Table) {
  if (!TableExists(Table)) EngineError(engTableNotFound, Table);
  // Every cached statement is finalised before the drop, so that none still refers to the table.
  for (auto& Entry : FStatements) sqlite3_finalize(Entry.second);
  FStatements.clear();
  TChange Change(*this);
  Exec("DROP TABLE " + QuoteName(Table));
  // The table's validity checks are removed in the same change. A prepare that fails, as when no
  // kv$valchecks table exists, skips the delete without raising.
  sqlite3_stmt* Statement = nullptr;
  if (sqlite3_prepare_v2(FDatabase, "DELETE FROM \"kv$valchecks\" WHERE tablename = ?1", -1, &Statement,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(Statement, 1, Table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(Statement);
  }
  sqlite3_finalize(Statement);
  Change.Done();
  // A table made again under the name is another table.
  FHighestRowIds.erase(UpperCase(Table));
}

// Deletes all rows with one statement and no TChange. The deleted identities are not noted in
// FHighestRowIds.
void TSQLiteConnection::EmptyTable(const std::string& Table) {
  if (!TableExists(Table)) EngineError(engTableNotFound, Table);
  Exec("DELETE FROM " + QuoteName(Table));
}

// A primary index is created UNIQUE as well, and every index is stored under StoredIndexName so
// that names stay distinct across tables.
void TSQLiteConnection::AddIndex(const std::string& Table, const TEngineIndex& Index) {
  if (Index.Fields.empty() && Index.Expression.empty())
    EngineError(engInvalidParameter, "Index " + Index.Name + " has no fields");
  for (auto& Entry : FStatements) sqlite3_finalize(Entry.second);
  FStatements.clear();
  Exec(std::string("CREATE ") + (Index.Unique || Index.Primary ? "UNIQUE " : "") + "INDEX " +
       QuoteName(StoredIndexName(Table, Index.Name)) + " ON " + QuoteName(Table) + " (" +
       IndexColumnList(*this, Index) + ")");
}

// DescribeTable resolves the caller's name, which may be the short form without the prefix. The
// index's stored name is then found among the table's indexes in either its prefixed or its bare
// form. A primary key is refused, because SQLite cannot drop it on its own.
void TSQLiteConnection::DropIndex(const std::string& Table, const std::string& IndexName) {
  const TEngineTableInfo Info = DescribeTable(Table);
  const TEngineIndex* Index = Info.FindIndex(IndexName);
  if (!Index || Index->Primary) EngineError(engIndexNotFound, IndexName);
  for (auto& Entry : FStatements) sqlite3_finalize(Entry.second);
  FStatements.clear();
  sqlite3_stmt* Statement =
      Cached("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE");
  sqlite3_bind_text(Statement, 1, Info.Name.c_str(), -1, SQLITE_TRANSIENT);
  std::string Stored;
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    const std::string Name = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0));
    // When both forms exist, the last row that matches wins.
    if (SameText(Name, StoredIndexName(Info.Name, IndexName)) || SameText(Name, IndexName)) Stored = Name;
  }
  sqlite3_reset(Statement);
  if (Stored.empty()) EngineError(engIndexNotFound, IndexName);
  Exec("DROP INDEX " + QuoteName(Stored));
}

// ---------------------------------------------------------------------------------------------
// Rows.

std::string TSQLiteConnection::SelectList(const TEngineTableInfo& Info) const {
  // Columns follow Info's order, so value i of a result row belongs to Info.Columns[i]; statements
  // that put the rowid first shift this by one.
  std::string Result;
  for (const TEngineColumn& Column : Info.Columns) {
    if (!Result.empty()) Result += ", ";
    Result += QuoteName(Column.Name);
  }
  return Result;
}

void TSQLiteConnection::ReadKeyset(const TEngineTableInfo& Info, const TEngineOrder& Order,
                                   std::vector<int64_t>& Ids, std::vector<TFieldValue>& Keys) {
  RunKeyset(Info, Order, nullptr, Ids, Keys);
}

// Fills Rows[i] and Found[i] for Ids[i]. An id with no row leaves its row slot as it was and Found
// false, and when an id repeats, only one of its positions is filled.
void TSQLiteConnection::FetchRows(const TEngineTableInfo& Info, const int64_t* Ids, size_t Count,
                                  std::vector<TEngineRow>& Rows, std::vector<bool>& Found) {
  Rows.resize(Count);
  Found.assign(Count, false);
  // Eight ids or fewer are read one by one through a cached point query; more are read through a
  // single statement.
  if (Count > 8) {
    // Rows that lie close together in the table (a scan in its own order) come from one range
    // read; others from one statement with the list of their rowids.
    int64_t Low = Ids[0], High = Ids[0];
    for (size_t Index = 1; Index < Count; ++Index) {
      Low = std::min(Low, Ids[Index]);
      High = std::max(High, Ids[Index]);
    }
    // Ids in ascending order (a scan in the table's own order) meet the range's rows, which come
    // in rowid order, one by one; others are looked up.
    const bool Ascending = std::is_sorted(Ids, Ids + Count);
    std::unordered_map<int64_t, size_t> Wanted;
    if (!Ascending)
      for (size_t Index = 0; Index < Count; ++Index) Wanted[Ids[Index]] = Index;
    size_t Next = 0;
    std::string Sql = "SELECT rowid, " + SelectList(Info) + " FROM " + QuoteName(Info.Name);
    // A range is used when the span is under four times the count. For example, 20 ids between 100
    // and 160 (span 60, under 80) read BETWEEN 100 AND 160 and skip rows nobody asked for, while
    // 20 ids spread from 100 to 1000 use an IN list.
    const bool Range = static_cast<uint64_t>(High - Low) < 4 * Count;
    TStatement Listed;
    sqlite3_stmt* Statement = nullptr;
    if (Range) {
      Statement = Cached(Sql + " WHERE rowid BETWEEN ?1 AND ?2");
      sqlite3_bind_int64(Statement, 1, Low);
      sqlite3_bind_int64(Statement, 2, High);
    } else {
      Sql += " WHERE rowid IN (";
      // The IN list is made of integers, so it needs no quoting. Its text differs from call to
      // call, so it is prepared uncached in Listed.
      for (size_t Index = 0; Index < Count; ++Index) Sql += (Index ? "," : "") + std::to_string(Ids[Index]);
      Sql += ")";
      const int Code = sqlite3_prepare_v2(FDatabase, Sql.c_str(), -1, &Listed.Handle, nullptr);
      if (Code != SQLITE_OK) Fail(Code, Info.Name);
      Statement = Listed.Handle;
    }
    int Code;
    while ((Code = sqlite3_step(Statement)) == SQLITE_ROW) {
      const int64_t Id = sqlite3_column_int64(Statement, 0);
      size_t Index;
      // Next only moves forward: a returned rowid below Ids[Next] is a row the range holds that
      // nobody asked for.
      if (Ascending) {
        while (Next < Count && Ids[Next] < Id) ++Next;
        if (Next == Count || Ids[Next] != Id) continue;
        Index = Next;
      } else {
        auto Where = Wanted.find(Id);
        if (Where == Wanted.end()) continue;
        Index = Where->second;
      }
      TEngineRow& Row = Rows[Index];
      Row.resize(Info.Columns.size());
      for (size_t Column = 0; Column < Info.Columns.size(); ++Column)
        Row[Column] =
            SQLiteColumnValue(Statement, static_cast<int>(Column) + 1, Info.Columns[Column].DataType);
      Found[Index] = true;
    }
    // Only the cached range statement needs a reset; Listed finalises its own statement.
    if (Range) sqlite3_reset(Statement);
    if (Code != SQLITE_DONE) Fail(Code, Info.Name);
    return;
  }
  sqlite3_stmt* Statement =
      Cached("SELECT " + SelectList(Info) + " FROM " + QuoteName(Info.Name) + " WHERE rowid = ?1");
  for (size_t Index = 0; Index < Count; ++Index) {
    // The statement is reset before each bind, because the previous step left it on its row.
    sqlite3_reset(Statement);
    sqlite3_bind_int64(Statement, 1, Ids[Index]);
    const int Code = sqlite3_step(Statement);
    if (Code == SQLITE_ROW) {
      TEngineRow& Row = Rows[Index];
      Row.resize(Info.Columns.size());
      for (size_t Column = 0; Column < Info.Columns.size(); ++Column)
        Row[Column] = SQLiteColumnValue(Statement, static_cast<int>(Column), Info.Columns[Column].DataType);
      Found[Index] = true;
    } else if (Code != SQLITE_DONE) {
      sqlite3_reset(Statement);
      Fail(Code, Info.Name);
    }
  }
  sqlite3_reset(Statement);
}

// Keeps, per table under its upper-cased name, the highest rowid this connection has inserted or
// deleted, so that InsertRow never gives a deleted row's identity to a new row.
void TSQLiteConnection::NoteRowId(const std::string& Table, int64_t Id) {
  int64_t& Highest = FHighestRowIds[UpperCase(Table)];
  Highest = std::max(Highest, Id);
}

// Builds an INSERT that names only the columns that get a value, inside a TChange so that the
// AUTOINC read and the insert belong together. It returns the new rowid and writes generated
// values back into Row.
int64_t TSQLiteConnection::InsertRow(const TEngineTableInfo& Info, TEngineRow& Row) {
  TChange Change(*this);
  std::string Names, Values;
  std::vector<size_t> Written;
  int RowidColumn = -1;
  bool RowidGiven = false;
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index) {
    const TEngineColumn& Column = Info.Columns[Index];
    // A column that stands for the rowid (INTEGER PRIMARY KEY) given a value is the identity.
    if (Column.AutoIncrement && Column.DataType != ftAutoInc && !Row[Index].IsNull()) RowidGiven = true;
    // A null AUTOINC column gets MAX + 1 read inside the savepoint: an empty table gives 1, and
    // values 1, 2 and 7 give 8. A null rowid column is left out of the list, so SQLite assigns the
    // rowid.
    if (Column.AutoIncrement && Row[Index].IsNull()) {
      if (Column.DataType == ftAutoInc) {
        // The engine's own counter: one more than the highest value, inside the change.
        sqlite3_stmt* Statement = Cached("SELECT COALESCE(MAX(" + QuoteName(Column.Name) + "), 0) + 1 FROM " +
                                         QuoteName(Info.Name));
        const int Code = sqlite3_step(Statement);
        if (Code != SQLITE_ROW) Fail(Code, Info.Name);
        Row[Index] = TFieldValue(static_cast<int64_t>(sqlite3_column_int64(Statement, 0)));
        sqlite3_reset(Statement);
      } else {
        RowidColumn = static_cast<int>(Index);
        continue;
      }
    }
    if (!Names.empty()) {
      Names += ", ";
      Values += ", ";
    }
    Names += QuoteName(Column.Name);
    // Parameters are numbered by position in Written, which maps each one back to its Row column
    // for binding.
    Values += "?" + std::to_string(Written.size() + 1);
    Written.push_back(Index);
  }
  // Above every identity this connection has known of the table, not only above the rows left.
  int64_t NewId = 0;
  const auto Known = FHighestRowIds.find(UpperCase(Info.Name));
  // Applies only when the table has a noted identity and no rowid value was given. If deletes
  // removed the top rows, MAX(rowid) is below the noted highest, and the new row is pinned above
  // it: with 10 noted and rows left up to 7, the new rowid is 11. The INT64_MAX test keeps the + 1
  // from overflowing. Otherwise NewId stays 0 and SQLite chooses.
  if (!RowidGiven && Known != FHighestRowIds.end()) {
    sqlite3_stmt* Highest = Cached("SELECT COALESCE(MAX(rowid), 0) FROM " + QuoteName(Info.Name));
    const int Code = sqlite3_step(Highest);
    if (Code != SQLITE_ROW) Fail(Code, Info.Name);
    const int64_t Left = sqlite3_column_int64(Highest, 0);
    sqlite3_reset(Highest);
    if (Left < Known->second && Known->second < INT64_MAX) NewId = Known->second + 1;
  }
  // The rowid goes last, after the Written columns, so its parameter number is Written.size() + 1.
  if (NewId != 0) {
    if (!Names.empty()) {
      Names += ", ";
      Values += ", ";
    }
    Names += "rowid";
    Values += "?" + std::to_string(Written.size() + 1);
  }
  // A row with no column to write and no pinned rowid, such as a table whose only column is a null
  // rowid column, uses DEFAULT VALUES, because an INSERT with an empty column list is not valid
  // SQL.
  const std::string Sql =
      Names.empty() ? "INSERT INTO " + QuoteName(Info.Name) + " DEFAULT VALUES"
                    : "INSERT INTO " + QuoteName(Info.Name) + " (" + Names + ") VALUES (" + Values + ")";
  // Caching is by text, so each distinct set of given columns is its own cached statement.
  sqlite3_stmt* Statement = Cached(Sql);
  for (size_t Index = 0; Index < Written.size(); ++Index)
    BindValue(Statement, static_cast<int>(Index) + 1, Row[Written[Index]],
              Info.Columns[Written[Index]].DataType);
  if (NewId != 0) sqlite3_bind_int64(Statement, static_cast<int>(Written.size()) + 1, NewId);
  const int Code = sqlite3_step(Statement);
  // Reset immediately after the step, so the statement holds nothing while the error is raised or
  // the change is released.
  sqlite3_reset(Statement);
  if (Code != SQLITE_DONE) Fail(Code, Info.Name);
  // This is the rowid SQLite assigned, or the one given; a rowid column that was left out gets it
  // written back into Row.
  const int64_t Id = sqlite3_last_insert_rowid(FDatabase);
  if (RowidColumn >= 0) Row[static_cast<size_t>(RowidColumn)] = TFieldValue(Id);
  NoteRowId(Info.Name, Id);
  Change.Done();
  return Id;
}

// An empty Read skips the check, so the write goes ahead without comparing values.
void TSQLiteConnection::CheckSameRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read) {
  if (Read.empty()) return;
  // Inside the caller's change: the read holds the database until the write, so no other
  // connection slips a row in between.
  std::vector<TEngineRow> Rows;
  std::vector<bool> Found;
  // A single id takes FetchRows' point-query path.
  FetchRows(Info, &Id, 1, Rows, Found);
  // A rowid keeps its row through any write: only the values tell that another user changed it.
  if (!Found[0] || !EngineUnchangedRow(Info, Read, Rows[0]))
    EngineError(engRecordNotFound, EngineRowChangedDetail(Info.Name));
}

// Writes every column, not only the changed ones, using ?1..?n with the rowid as ?n+1, after
// CheckSameRow and inside the same savepoint. The SQL text is the same for every update of a
// table, so it is cached once.
int64_t TSQLiteConnection::UpdateRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read,
                                     const TEngineRow& Row) {
  TChange Change(*this);
  CheckSameRow(Info, Id, Read);
  std::string Sets;
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index) {
    if (!Sets.empty()) Sets += ", ";
    Sets += QuoteName(Info.Columns[Index].Name) + " = ?" + std::to_string(Index + 1);
  }
  const std::string IdParameter = "?" + std::to_string(Info.Columns.size() + 1);
  sqlite3_stmt* Statement =
      Cached("UPDATE " + QuoteName(Info.Name) + " SET " + Sets + " WHERE rowid = " + IdParameter);
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index)
    BindValue(Statement, static_cast<int>(Index) + 1, Row[Index], Info.Columns[Index].DataType);
  sqlite3_bind_int64(Statement, static_cast<int>(Info.Columns.size()) + 1, Id);
  const int Code = sqlite3_step(Statement);
  sqlite3_reset(Statement);
  if (Code != SQLITE_DONE) Fail(Code, Info.Name);
  // With an empty Read no check ran, so this is where a row that has since been deleted is
  // noticed.
  if (sqlite3_changes(FDatabase) == 0) EngineError(engRecordNotFound, EngineRowChangedDetail(Info.Name));
  // A changed INTEGER PRIMARY KEY moves the row to that rowid.
  int64_t NewId = Id;
  // A non-null integer in the rowid column is the row's rowid after the write: changing the key
  // from 5 to 9 returns 9, and the caller must address the row by that from then on.
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index)
    if (Info.Columns[Index].AutoIncrement && Info.Columns[Index].DataType != ftAutoInc &&
        Row[Index].IsInteger())
      NewId = Row[Index].Integer();
  Change.Done();
  return NewId;
}

void TSQLiteConnection::DeleteRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read) {
  TChange Change(*this);
  CheckSameRow(Info, Id, Read);
  sqlite3_stmt* Statement = Cached("DELETE FROM " + QuoteName(Info.Name) + " WHERE rowid = ?1");
  sqlite3_bind_int64(Statement, 1, Id);
  const int Code = sqlite3_step(Statement);
  sqlite3_reset(Statement);
  if (Code != SQLITE_DONE) Fail(Code, Info.Name);
  if (sqlite3_changes(FDatabase) == 0) EngineError(engRecordNotFound, EngineRowChangedDetail(Info.Name));
  // The deleted id is noted, so a later InsertRow does not reuse it even when it was the highest.
  NoteRowId(Info.Name, Id);
  Change.Done();
}

// Appends to Ids without clearing them, adding at most Limit rowids whose column equals Value. For
// blob columns it returns false without searching.
bool TSQLiteConnection::FindRows(const TEngineTableInfo& Info, int Column, const TFieldValue& Value,
                                 bool CaseInsensitive, size_t Limit, std::vector<int64_t>& Ids) {
  const TEngineColumn& Searched = Info.Columns[static_cast<size_t>(Column)];
  if (EngineIsBlobType(Searched.DataType)) return false;
  const bool Text = EngineIsTextType(Searched.DataType);
  // A null Value searches with IS NULL, because = NULL matches nothing. Text columns get an
  // explicit collation, so CaseInsensitive decides the case rule rather than the column's own
  // collation.
  const std::string Where =
      Value.IsNull()
          ? QuoteName(Searched.Name) + " IS NULL"
          : QuoteName(Searched.Name) + " = ?1" +
                (Text ? std::string(" COLLATE ") + (CaseInsensitive ? EngineNoCaseCollation : "BINARY") : "");
  sqlite3_stmt* Statement =
      Cached("SELECT rowid FROM " + QuoteName(Info.Name) + " WHERE " + Where + " LIMIT ?2");
  if (!Value.IsNull()) BindValue(Statement, 1, Value, Searched.DataType);
  // LIMIT 0 yields no rows.
  sqlite3_bind_int64(Statement, 2, static_cast<sqlite3_int64>(Limit));
  int Code;
  while ((Code = sqlite3_step(Statement)) == SQLITE_ROW) Ids.push_back(sqlite3_column_int64(Statement, 0));
  sqlite3_reset(Statement);
  if (Code != SQLITE_DONE) Fail(Code, Info.Name);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Statements.

namespace {

// Streams the rows of one prepared statement, which it owns and finalises. In a live result,
// column 0 is the rowid: it is kept out of Columns and read into RowId on each Next.
class TSQLiteRowSource : public TEngineRowSource {
 public:
  TSQLiteRowSource(TSQLiteConnection& Connection, sqlite3_stmt* Statement, bool Live, std::string BaseTable)
      : FConnection(Connection), FStatement(Statement), FLive(Live), FBaseTable(std::move(BaseTable)) {
    const int Count = sqlite3_column_count(Statement);
    const int First = FLive ? 1 : 0;
    // Columns of expressions have no declared type: the first row tells what they hold.
    FPending = sqlite3_step(FStatement);
    if (FPending != SQLITE_ROW && FPending != SQLITE_DONE) {
      const int Code = FPending;
      // The statement is finalised and nulled before raising, because the destructor never runs
      // when a constructor throws.
      sqlite3_finalize(FStatement);
      FStatement = nullptr;
      Connection.Fail(Code, "statement");
    }
    for (int Index = First; Index < Count; ++Index) {
      TEngineColumn Column;
      Column.Name = sqlite3_column_name(Statement, Index);
      if (FLive) {
        const char* Origin = sqlite3_column_origin_name(Statement, Index);
        // The origin name is the table column behind an alias, so "SELECT name AS n" gives "name";
        // when there is none, the result column's own name is used.
        FOrigins.push_back(Origin ? Origin : Column.Name);
      }
      const char* Declared = sqlite3_column_decltype(Statement, Index);
      // With no first row, or a null or text value in it, the column becomes a 255-character
      // string; later rows of another storage class are converted to the kind chosen here.
      if (!Declared || !SQLiteColumnType(Declared, Column)) {
        switch (FPending == SQLITE_ROW ? sqlite3_column_type(Statement, Index) : SQLITE_NULL) {
          case SQLITE_INTEGER:
            Column.DataType = ftLargeint;
            break;
          case SQLITE_FLOAT:
            Column.DataType = ftFloat;
            break;
          case SQLITE_BLOB:
            Column.DataType = ftBlob;
            break;
          default:
            Column.DataType = ftString;
            Column.Size = 255;
            break;
        }
      }
      FColumns.push_back(std::move(Column));
    }
  }
  ~TSQLiteRowSource() override { sqlite3_finalize(FStatement); }

  const std::vector<TEngineColumn>& Columns() const override { return FColumns; }
  bool Live() const override { return FLive; }
  const std::string& BaseTable() const override { return FBaseTable; }
  int64_t RowId() const override { return FRowId; }
  const std::vector<std::string>& BaseColumns() const override { return FOrigins; }

  bool Next(TEngineRow& Row) override {
    // Null only if the constructor failed, and the result then stays false.
    if (!FStatement) return false;
    // FPending is used once: a constructor step that ended in DONE ends the rows without another
    // step.
    int Code = FPending;
    FPending = -1;
    if (Code < 0) Code = sqlite3_step(FStatement);
    if (Code == SQLITE_DONE) return false;
    if (Code != SQLITE_ROW) FConnection.Fail(Code, "statement");
    const int First = FLive ? 1 : 0;
    if (FLive) FRowId = sqlite3_column_int64(FStatement, 0);
    Row.resize(FColumns.size());
    for (size_t Index = 0; Index < FColumns.size(); ++Index)
      Row[Index] = SQLiteColumnValue(FStatement, static_cast<int>(Index) + First, FColumns[Index].DataType);
    return true;
  }

 private:
  TSQLiteConnection& FConnection;
  sqlite3_stmt* FStatement;
  bool FLive;
  std::string FBaseTable;
  std::vector<TEngineColumn> FColumns;
  std::vector<std::string> FOrigins;
  int FPending = -1;
  int64_t FRowId = 0;
};

// The table columns a statement reads or sets, as SQLite resolves its names while preparing it
// (aliases, views and unqualified names included).
struct TColumnRead {
  std::string Database, Table, Column;
};

// What preparing tells of a statement: the columns it reads or sets, and the table its INSERT
// writes (not one a trigger writes; empty when it inserts nothing).
struct TPreparedColumns {
  std::vector<TColumnRead> Reads;
  TColumnRead Inserted;
};

// Authorizer callback installed only while Execute prepares. It records each distinct table column
// that is read or updated, and the first table an INSERT outside a trigger writes. Every path
// returns SQLITE_OK, so it never refuses anything.
int CollectColumnRead(void* Data, int Action, const char* Table, const char* Column, const char* Database,
                      const char* Trigger) {
  auto& Prepared = *static_cast<TPreparedColumns*>(Data);
  if (Action == SQLITE_INSERT && Table && !Trigger && Prepared.Inserted.Table.empty()) {
    Prepared.Inserted = {Database ? Database : "main", Table, ""};
    return SQLITE_OK;
  }
  // Reads with an empty column name name no column and are dropped.
  if ((Action != SQLITE_READ && Action != SQLITE_UPDATE) || !Table || !Column || !*Column) return SQLITE_OK;
  auto& Reads = Prepared.Reads;
  TColumnRead Read{Database ? Database : "main", Table, Column};
  // Duplicates are found with a linear scan over the reads collected so far.
  if (std::none_of(Reads.begin(), Reads.end(), [&](const TColumnRead& Other) {
        return Other.Database == Read.Database && Other.Table == Read.Table && Other.Column == Read.Column;
      }))
    Reads.push_back(std::move(Read));
  return SQLITE_OK;
}

// The engine type of the column that Ref names among the statement's reads (the qualifier picks a
// table when it is one; an alias leaves every read of that name); ftUnknown when none matches or
// the matches differ.
TFieldType ReadColumnType(sqlite3* Database, const std::vector<TColumnRead>& Reads,
                          const TSqlColumnRef& Ref) {
  const auto Named = [&](const TColumnRead& Read) { return SameText(Read.Column, Ref.Name); };
  const bool ByTable =
      !Ref.Qualifier.empty() && std::any_of(Reads.begin(), Reads.end(), [&](const TColumnRead& Read) {
        return Named(Read) && SameText(Read.Table, Ref.Qualifier);
      });
  TFieldType Result = ftUnknown;
  for (const TColumnRead& Read : Reads) {
    if (!Named(Read) || (ByTable && !SameText(Read.Table, Ref.Qualifier))) continue;
    const char* Declared = nullptr;
    TEngineColumn Column;
    // The declared type comes from the schema. Any failure, including a type SQLiteColumnType does
    // not know, gives ftUnknown at once rather than skipping that read.
    if (sqlite3_table_column_metadata(Database, Read.Database.c_str(), Read.Table.c_str(),
                                      Read.Column.c_str(), &Declared, nullptr, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !Declared || !SQLiteColumnType(Declared, Column) ||
        (Result != ftUnknown && Result != Column.DataType))
      return ftUnknown;
    Result = Column.DataType;
  }
  return Result;
}

// The engine type of the column of the inserted table that Ref names, or of the table's column
// at Ref's position (the columns an INSERT without a list fills, in order); ftUnknown when there
// is none.
TFieldType InsertedColumnType(sqlite3* Database, const TColumnRead& Target, const TSqlColumnRef& Ref) {
  // When no INSERT target was recorded, for example in a SELECT, there is no column to find.
  if (Target.Table.empty()) return ftUnknown;
  TEngineColumn Column;
  // A named column is looked up directly; without a name, Ref.Position counts from 0 along the
  // table's columns.
  if (!Ref.Name.empty()) {
    const char* Declared = nullptr;
    if (sqlite3_table_column_metadata(Database, Target.Database.c_str(), Target.Table.c_str(),
                                      Ref.Name.c_str(), &Declared, nullptr, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !Declared || !SQLiteColumnType(Declared, Column))
      return ftUnknown;
    return Column.DataType;
  }
  const auto Quote = [](const std::string& Name) {
    std::string Result = "\"";
    for (char Ch : Name) Result += Ch == '"' ? std::string("\"\"") : std::string(1, Ch);
    return Result + "\"";
  };
  // table_info lists the columns an INSERT without a list fills: generated ones are left out.
  const std::string Sql = "PRAGMA " + Quote(Target.Database) + ".table_info(" + Quote(Target.Table) + ")";
  TStatement Columns;
  if (sqlite3_prepare_v2(Database, Sql.c_str(), -1, &Columns.Handle, nullptr) != SQLITE_OK) return ftUnknown;
  // Rows are counted until Ref.Position is reached; a position past the last column falls through
  // to ftUnknown.
  for (int Index = 0; sqlite3_step(Columns.Handle) == SQLITE_ROW; ++Index) {
    if (Index != Ref.Position) continue;
    const unsigned char* Declared = sqlite3_column_text(Columns.Handle, 2);
    return Declared && SQLiteColumnType(reinterpret_cast<const char*>(Declared), Column) ? Column.DataType
                                                                                         : ftUnknown;
  }
  return ftUnknown;
}

// A text given for a column in the form that column keeps: a flag's text ("True", "t", "0") as
// the 0 or 1 a BOOLEAN column holds, which SQLite never equalled to the text; a date or time as
// EngineDateForColumn gives it. Other texts stay as they are, except that a text no flag as the
// program reads flags ("yes", "on", "maybe") is the conversion error for a BOOLEAN column: SQLite
// stored it as a text that read back as no value, and a server read some of them as flags.
TFieldValue TextForColumn(const TFieldValue& Value, TFieldType Column) {
  if (Column == ftBoolean) {
    // TryStrToBool on the trimmed text is tried only when EngineValueForType gives no flag; if it
    // also fails, EConvertError is raised with SInvalidBoolean.
    const TFieldValue Flag = EngineValueForType(Value, ftBoolean);
    bool Read = false;
    if (!Flag.IsNull()) return Flag;
    if (!TryStrToBool(Trim(Value.String()), Read))
      throw EConvertError(Format(SInvalidBoolean, Value.String()));
    return TFieldValue(Read);
  }
  // Every other kind, ftUnknown included, is passed to EngineDateForColumn.
  return EngineDateForColumn(Value, Column);
}

// True when only whitespace and semicolons follow the first statement: "SELECT 1;" passes and
// "SELECT 1; DELETE FROM t" does not. A null tail passes too.
bool OnlyBlanksAfter(const char* Tail) {
  while (Tail && *Tail) {
    if (*Tail != ' ' && *Tail != '\t' && *Tail != '\r' && *Tail != '\n' && *Tail != ';') return false;
    ++Tail;
  }
  return true;
}

}  // namespace

// Prepares Sql and throws the statement away, so that syntax and name errors are reported without
// running anything; the one-statement rule is the same as Execute's.
void TSQLiteConnection::PrepareCheck(const std::string& Sql) {
  TStatement Statement;
  const char* Tail = nullptr;
  const int Code =
      sqlite3_prepare_v2(FDatabase, Sql.c_str(), static_cast<int>(Sql.size()), &Statement.Handle, &Tail);
  if (Code != SQLITE_OK) EngineError(engPrepareFailed, sqlite3_errmsg(FDatabase));
  if (!Statement.Handle) EngineError(engPrepareFailed, "empty statement");
  if (!OnlyBlanksAfter(Tail)) EngineError(engPrepareFailed, "more than one statement");
}

// Prepares one statement and binds Params by position. A statement with no result columns is run
// here, sets RowsAffected and returns nullptr; otherwise a TSQLiteRowSource takes the statement
// over.
std::unique_ptr<TEngineRowSource> TSQLiteConnection::Execute(const std::string& Sql,
                                                             const std::vector<TFieldValue>& Params,
                                                             const std::vector<TFieldType>& ParamTypes,
                                                             bool Live, int64_t& RowsAffected) {
  RowsAffected = 0;
  sqlite3_stmt* Statement = nullptr;
  std::string BaseTable;
  // A parameter compared with or written into a column of dates or times is bound in that
  // column's own form; which column it meets, SQLite tells through the reads, sets and the insert
  // it resolves while preparing.
  std::vector<TSqlColumnRef> Compared;
  TPreparedColumns Prepared;
  // Column matching costs a parse and an authorizer pass, so it runs only when some parameter is a
  // string; SqlParamColumns gives one column reference per parameter.
  if (std::any_of(Params.begin(), Params.end(), [](const TFieldValue& Value) { return Value.IsString(); }))
    Compared = SqlParamColumns(Sql, Params.size());
  bool Collecting =
      std::any_of(Compared.begin(), Compared.end(), [](const TSqlColumnRef& Ref) { return !Ref.Empty(); });
  // The authorizer sees every prepare below, the live attempt included, so reads from both
  // attempts collect in Prepared.
  if (Collecting) sqlite3_set_authorizer(FDatabase, CollectColumnRead, &Prepared);
  const auto StopCollecting = [this, &Collecting] {
    if (Collecting) sqlite3_set_authorizer(FDatabase, nullptr, nullptr);
    Collecting = false;
  };
  // TScopeExit removes the authorizer on any raise. StopCollecting clears Collecting, so its
  // explicit call below and the call at exit never both act.
  const TScopeExit AtExit(StopCollecting);
  // A live result reads each row's rowid in front of the statement's own columns; it is live
  // only when that prepares and every column comes from one table.
  const size_t SelectEnd = Live ? SqlSelectKeywordEnd(Sql) : std::string::npos;
  // Any of these words makes the result read-only. The whole Sql text is tested, so such a word in
  // a subquery does so as well.
  if (SelectEnd != std::string::npos && !SqlHasWord(Sql, "DISTINCT") && !SqlHasWord(Sql, "GROUP") &&
      !SqlHasWord(Sql, "UNION") && !SqlHasWord(Sql, "INTERSECT") && !SqlHasWord(Sql, "EXCEPT")) {
    // The rowid is placed right after the SELECT keyword found by SqlSelectKeywordEnd: "SELECT
    // name FROM t" becomes SELECT rowid AS "kv$rowid", name FROM t, which makes column 0 the
    // identity that TSQLiteRowSource reads.
    const std::string LiveSql = Sql.substr(0, SelectEnd) + " rowid AS \"kv$rowid\"," + Sql.substr(SelectEnd);
    const char* Tail = nullptr;
    if (sqlite3_prepare_v2(FDatabase, LiveSql.c_str(), -1, &Statement, &Tail) == SQLITE_OK && Statement &&
        OnlyBlanksAfter(Tail)) {
      const int Count = sqlite3_column_count(Statement);
      // The result is live only when the rowid and every selected column report the same source
      // table. A join, an expression column (whose table is null), or a SELECT with no column
      // besides the rowid (Count 1) leaves BaseTable empty.
      const char* Table = sqlite3_column_table_name(Statement, 0);
      bool SameTable = Table != nullptr && Count > 1;
      for (int Index = 1; Index < Count && SameTable; ++Index) {
        const char* Other = sqlite3_column_table_name(Statement, Index);
        SameTable = Other && std::strcmp(Other, Table) == 0;
      }
      if (SameTable) BaseTable = Table;
    }
    // A failed or non-live attempt is discarded and the caller's text is prepared as written, so
    // any error reported refers to the caller's SQL, not the altered text.
    if (BaseTable.empty()) {
      sqlite3_finalize(Statement);
      Statement = nullptr;
    }
  }
  if (!Statement) {
    const char* Tail = nullptr;
    const int Code =
        sqlite3_prepare_v2(FDatabase, Sql.c_str(), static_cast<int>(Sql.size()), &Statement, &Tail);
    if (Code != SQLITE_OK) {
      sqlite3_finalize(Statement);
      // The same mapping as Cached: SQLITE_ERROR means a syntax or name error.
      EngineError(Code == SQLITE_ERROR ? engPrepareFailed : EngineCodeFor(Code), sqlite3_errmsg(FDatabase));
    }
    if (!Statement) EngineError(engPrepareFailed, "empty statement");
    if (!OnlyBlanksAfter(Tail)) {
      sqlite3_finalize(Statement);
      EngineError(engPrepareFailed, "more than one statement");
    }
  }
  // Preparing is over; the authorizer is removed so that later prepares on this connection run
  // without it.
  StopCollecting();
  // Counted before the statement is released: a released statement is no longer there to ask.
  if (const int Needed = sqlite3_bind_parameter_count(Statement); Needed > static_cast<int>(Params.size())) {
    sqlite3_finalize(Statement);
    EngineError(engInvalidParameter, "statement needs " + std::to_string(Needed) + " parameters");
  }
  // The count is the highest placeholder number, so numbered placeholders that skip numbers still
  // take the value at each position up to it.
  for (int Index = 1; Index <= sqlite3_bind_parameter_count(Statement); ++Index) {
    // Other values already come as the engine keeps them; only bytes need their type to be bound
    // as a blob rather than as text (which never equals a blob).
    const auto At = static_cast<size_t>(Index - 1);
    const TFieldType Type =
        At < ParamTypes.size() && EngineIsBinaryType(ParamTypes[At]) ? ParamTypes[At] : ftUnknown;
    // A text meets the column it is compared with or written into in that column's own form, as a
    // server types a parameter by the column it meets: SQLite compares the texts, and a DATE
    // column holds "YYYY-MM-DD" where a date-time reads "YYYY-MM-DD hh:mm:ss.zzz", which never
    // equalled a stored day and ordered after it; a BOOLEAN column holds 0 and 1, and a BLOB
    // column bytes, which never equal a text.
    if (At < Compared.size() && !Compared[At].Empty() && Type == ftUnknown && Params[At].IsString()) {
      const TSqlColumnRef& Ref = Compared[At];
      // An inserted reference looks at the INSERT's target table; any other looks at the columns
      // the statement reads or sets.
      const TFieldType Column = Ref.Inserted ? InsertedColumnType(FDatabase, Prepared.Inserted, Ref)
                                             : ReadColumnType(FDatabase, Prepared.Reads, Ref);
      if (EngineIsBinaryType(Column)) {
        // A text that meets a BLOB column is bound as a blob of the same bytes.
        BindValue(Statement, Index, Params[At], Column);
      } else {
        TFieldValue Text;
        try {
          Text = TextForColumn(Params[At], Column);
        } catch (...) {
          sqlite3_finalize(Statement);
          throw;
        }
        // Type is ftUnknown here, so Text binds in the kind TextForColumn gave it: 0 or 1 for a
        // flag, the column's text form for a date.
        BindValue(Statement, Index, Text, Type);
      }
    } else
      BindValue(Statement, Index, Params[At], Type);
  }
  // A statement with no result columns, such as INSERT, UPDATE or DDL, is stepped once to
  // completion and finalised, and an SQLITE_ROW result is accepted as well.
  if (sqlite3_column_count(Statement) == 0) {
    const int Code = sqlite3_step(Statement);
    sqlite3_finalize(Statement);
    if (Code != SQLITE_DONE && Code != SQLITE_ROW) Fail(Code, "statement");
    RowsAffected = sqlite3_changes(FDatabase);
    return nullptr;
  }
  // Ownership of Statement passes to the row source, which finalises it.
  return std::make_unique<TSQLiteRowSource>(*this, Statement, !BaseTable.empty(), BaseTable);
}

// The names and column lists are fixed texts from this file and go into the SQL directly; IF NOT
// EXISTS lets the call repeat without error.
void TSQLiteConnection::EnsureMetaTable(const char* Name, const char* Columns) {
  Exec(std::string("CREATE TABLE IF NOT EXISTS \"") + Name + "\" (" + Columns + ")");
}

// The name column is a NOCASE primary key, so storing "Totals" after "TOTALS" replaces the older
// row. The body is stored as text and parsed only when the procedure is read or run.
void TSQLiteConnection::StoreProcedure(const std::string& Name, const std::string& Body) {
  EnsureMetaTable("kv$procedures", "name TEXT PRIMARY KEY COLLATE NOCASE, body TEXT NOT NULL");
  sqlite3_stmt* Statement = Cached("INSERT OR REPLACE INTO \"kv$procedures\" (name, body) VALUES (?1, ?2)");
  sqlite3_bind_text(Statement, 1, Name.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(Statement, 2, Body.c_str(), -1, SQLITE_TRANSIENT);
  const int Code = sqlite3_step(Statement);
  sqlite3_reset(Statement);
  if (Code != SQLITE_DONE) Fail(Code, Name);
}

namespace {

bool ReadProcedure(TSQLiteConnection& Connection, const std::string& Name, std::string& Body) {
  // A database with no stored procedures has no kv$procedures table, and preparing against it
  // would fail. The column's NOCASE collation makes the lookup ignore case.
  if (!Connection.TableExists("kv$procedures")) return false;
  sqlite3_stmt* Statement = Connection.Cached("SELECT body FROM \"kv$procedures\" WHERE name = ?1");
  sqlite3_bind_text(Statement, 1, Name.c_str(), -1, SQLITE_TRANSIENT);
  const bool Found = sqlite3_step(Statement) == SQLITE_ROW;
  if (Found) Body = reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0));
  sqlite3_reset(Statement);
  return Found;
}

}  // namespace

// Lists parameter names in the order of first use, each once even when repeated in another case: a
// body using A, b and a gives A and b. The placeholder text is not needed here, only the names.
std::vector<TEngineProcParam> TSQLiteConnection::ProcedureParams(const std::string& Name) {
  std::string Body;
  if (!ReadProcedure(*this, Name, Body)) return {};
  std::vector<TEngineProcParam> Result;
  for (const std::string& Param : ParseSqlParams(Body, [](int) { return std::string("?"); }).Names) {
    bool Seen = false;
    for (const TEngineProcParam& Other : Result) Seen = Seen || SameText(Other.Name, Param);
    if (!Seen) Result.push_back({Param});
  }
  return Result;
}

std::vector<std::string> TSQLiteConnection::ProcedureNames() {
  std::vector<std::string> Result;
  if (!TableExists("kv$procedures")) return Result;
  sqlite3_stmt* Statement = Cached("SELECT name FROM \"kv$procedures\" ORDER BY name");
  while (sqlite3_step(Statement) == SQLITE_ROW)
    Result.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0)));
  sqlite3_reset(Statement);
  return Result;
}

std::unique_ptr<TEngineRowSource> TSQLiteConnection::ExecuteProcedure(const std::string& Name,
                                                                      const std::vector<TFieldValue>& Params,
                                                                      int64_t& RowsAffected) {
  std::string Body;
  if (!ReadProcedure(*this, Name, Body))
    EngineError(engRecordNotFound, "Stored procedure " + Name + " not found");
  // Params are matched to names by their position in this list.
  const std::vector<TEngineProcParam> Names = ProcedureParams(Name);
  const TSqlParamText Text = ParseSqlParams(Body, [this](int Index) { return Placeholder(Index); });
  std::vector<TFieldValue> Values;
  for (const std::string& Used : Text.Names) {
    size_t Position = 0;
    while (Position < Names.size() && !SameText(Names[Position].Name, Used)) ++Position;
    // Each use in the body takes the value of its name, so a name used twice binds the same value
    // twice; a name without a given value binds null.
    Values.push_back(Position < Params.size() ? Params[Position] : TFieldValue());
  }
  // Run as a non-live statement with no parameter types, so a string still reaches its column's
  // form only through Execute's column matching.
  return Execute(Text.Sql, Values, {}, false, RowsAffected);
}

// ---------------------------------------------------------------------------------------------

void TSQLiteConnection::StartTransaction() {
  // Nesting is refused. InTransaction also sees a transaction begun by plain SQL through Execute.
  if (InTransaction()) EngineError(engInvalidHandle, "A transaction is already active");
  Exec("BEGIN");
}

void TSQLiteConnection::Commit() {
  Exec("COMMIT");
}

void TSQLiteConnection::Rollback() {
  Exec("ROLLBACK");
}

bool TSQLiteConnection::InTransaction() const {
  // Autocommit is off from BEGIN, or from an outer SAVEPOINT, until COMMIT or ROLLBACK.
  return sqlite3_get_autocommit(FDatabase) == 0;
}

// Returns (field number, picture) pairs ordered by field number; a table with no checks, or a
// database without kv$valchecks, gives none.
std::vector<std::pair<int, std::string>> TSQLiteConnection::ValidityChecks(const std::string& Table) {
  std::vector<std::pair<int, std::string>> Result;
  if (!TableExists("kv$valchecks")) return Result;
  sqlite3_stmt* Statement = Cached(
      "SELECT fieldno, picture FROM \"kv$valchecks\" WHERE tablename = ?1 COLLATE NOCASE ORDER BY fieldno");
  sqlite3_bind_text(Statement, 1, Table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    const unsigned char* Picture = sqlite3_column_text(Statement, 1);
    Result.emplace_back(sqlite3_column_int(Statement, 0),
                        Picture ? reinterpret_cast<const char*>(Picture) : "");
  }
  sqlite3_reset(Statement);
  return Result;
}

// One picture per table and field: setting it again replaces the row through the (tablename,
// fieldno) key. The table name is stored as given, and ValidityChecks finds it ignoring case.
void TSQLiteConnection::SetValidityCheck(const std::string& Table, int FieldNo, const std::string& Picture) {
  EnsureMetaTable("kv$valchecks",
                  "tablename TEXT NOT NULL, fieldno INTEGER NOT NULL, picture TEXT NOT NULL, "
                  "PRIMARY KEY (tablename, fieldno)");
  sqlite3_stmt* Statement =
      Cached("INSERT OR REPLACE INTO \"kv$valchecks\" (tablename, fieldno, picture) VALUES (?1, ?2, ?3)");
  sqlite3_bind_text(Statement, 1, Table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(Statement, 2, FieldNo);
  sqlite3_bind_text(Statement, 3, Picture.c_str(), -1, SQLITE_TRANSIENT);
  const int Code = sqlite3_step(Statement);
  sqlite3_reset(Statement);
  if (Code != SQLITE_DONE) Fail(Code, Table);
}
