/*
 * Connects the program's database engine to a PostgreSQL server through libpq. It converts between
 * engine field types and server types, and between field values and the text the server sends and
 * receives. TPgConnection describes, creates and drops tables and indexes, and reads keysets and
 * rows. It inserts, updates and deletes rows identified by their ctid, which CtidToId packs into
 * an int64. Writes that carry the values first read are checked against the stored row under a row
 * lock inside one transaction. Execute types parameters by describing the statement first and,
 * when asked, returns live results that carry each row's ctid.
 */
#include "platform/db/engine/pgconnection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/sqlparams.h"
#include "platform/db/fielddefs.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"

namespace {

// Type oids of the built-in types.
enum : Oid {
  // These fixed oids are compared with PQftype and PQparamtype results, and PgTypeOid hands them
  // to the server as parameter types.
  BoolOid = 16,
  ByteaOid = 17,
  NameOid = 19,
  Int8Oid = 20,
  Int2Oid = 21,
  Int4Oid = 23,
  TextOid = 25,
  Float4Oid = 700,
  Float8Oid = 701,
  BpcharOid = 1042,
  VarcharOid = 1043,
  DateOid = 1082,
  TimeOid = 1083,
  TimestampOid = 1114,
  TimestampTzOid = 1184,
  NumericOid = 1700,
};

// Packs a ctid into an id: the block goes in the bits above 16 and the item in the low 16 bits, so
// "(3,7)" gives 3 << 16 | 7 = 196615. Text that does not parse as two numbers gives 0.
int64_t CtidToId(const std::string& Text) {
  // "(block,item)"
  unsigned long long Block = 0, Item = 0;
  if (std::sscanf(Text.c_str(), "(%llu,%llu)", &Block, &Item) != 2) return 0;
  return static_cast<int64_t>((Block << 16) | (Item & 0xFFFF));
}

// Reverses CtidToId, so 196615 gives "(3,7)". The block is shifted as unsigned, so the sign bit is
// not spread into it.
std::string IdToCtid(int64_t Id) {
  return "(" + std::to_string(static_cast<uint64_t>(Id) >> 16) + "," + std::to_string(Id & 0xFFFF) + ")";
}

// Maps a SQLSTATE to an engine error code. The order of the tests matters: the exact codes 23505,
// 42P01, 42703, 42704 and 42P07 are tested before the broader rules for classes 23 and 42 that
// would otherwise take them.
int EngineCodeForState(const std::string& State, const std::string& Message) {
  if (State == "23505") return engKeyViolation;
  if (State.compare(0, 2, "23") == 0) return engConstraintFailed;
  if (State == "42P01") return engTableNotFound;
  if (State == "42703") return engFieldNotFound;
  // Code 42704 counts as a missing index only when the message mentions "index"; otherwise it
  // falls to the class-42 rule and becomes engPrepareFailed.
  if (State == "42704" && Message.find("index") != std::string::npos) return engIndexNotFound;
  if (State == "42P07") return engTableExists;
  if (State.compare(0, 2, "42") == 0) return engPrepareFailed;
  if (State == "53100") return engDiskFull;
  if (State == "55P03" || State == "40P01" || State == "57014") return engFileLocked;
  if (State == "25006") return engReadOnlyFile;
  if (State == "28P01") return engPasswordInvalid;
  if (State.compare(0, 2, "08") == 0 || State == "57P01" || State == "57P02" || State == "57P03")
    return engConnectionLost;
  return engExecuteFailed;
}

// Decides which ordering columns ReadKeyset sorts bytewise under the C collation.
bool IsTextType(TFieldType Type) {
  return Type == ftString || Type == ftFixedChar || Type == ftWideString || Type == ftMemo ||
         Type == ftFmtMemo;
}

// Splits format_type text into a name and up to two numeric modifiers. "numeric(10,2)" gives
// "numeric", 10 and 2, and "character varying(40)" gives 40 and -1. Without parentheses, or where
// a modifier is not a number, the modifier stays -1.
void SplitType(const std::string& Declared, std::string& Name, int& First, int& Second) {
  const size_t Open = Declared.find('(');
  Name = Trim(Declared.substr(0, Open));
  First = Second = -1;
  if (Open == std::string::npos) return;
  const size_t Close = Declared.find(')', Open);
  const std::string Inside =
      Declared.substr(Open + 1, Close == std::string::npos ? std::string::npos : Close - Open - 1);
  const size_t Comma = Inside.find(',');
  int32_t Value = 0;
  if (TryStrToInt(Trim(Inside.substr(0, Comma)), Value)) First = Value;
  if (Comma != std::string::npos && TryStrToInt(Trim(Inside.substr(Comma + 1)), Value)) Second = Value;
  // "time(3) without time zone": the words after the modifier belong to the name.
  if (Close != std::string::npos && Close + 1 < Declared.size()) Name += Declared.substr(Close + 1);
}

// Each run of digits becomes one number and any other character ends it, so "{1,2}" and "1 2" both
// give {1, 2}. A sign is skipped as a separator, and empty text gives an empty vector.
std::vector<int> ParseInt2Array(const std::string& Text) {
  // "{1,2}" or "1 2" (int2vector)
  std::vector<int> Result;
  int Value = 0;
  bool Any = false;
  for (char Ch : Text) {
    if (Ch >= '0' && Ch <= '9') {
      Value = Value * 10 + (Ch - '0');
      Any = true;
    } else if (Any) {
      Result.push_back(Value);
      Value = 0;
      Any = false;
    }
  }
  if (Any) Result.push_back(Value);
  return Result;
}

// Writes bytes in bytea's hex form with lowercase digits. The bytes 0x41 0x0A give "\x410a", and
// no bytes give "\x".
std::string HexBytes(const std::string& Bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Result = "\\x";
  for (unsigned char Byte : Bytes) {
    Result += Digits[Byte >> 4];
    Result += Digits[Byte & 15];
  }
  return Result;
}

// Text without the "\x" prefix is returned unchanged. Otherwise each pair of hex digits after the
// prefix becomes one byte, with letters of either case read through the | 32 fold, and a last
// unpaired digit is dropped.
std::string UnHexBytes(const char* Text, int Length) {
  if (Length < 2 || Text[0] != '\\' || Text[1] != 'x') return std::string(Text, static_cast<size_t>(Length));
  auto Nibble = [](char Ch) { return Ch <= '9' ? Ch - '0' : (Ch | 32) - 'a' + 10; };
  std::string Result;
  for (int Index = 2; Index + 1 < Length; Index += 2)
    Result += static_cast<char>((Nibble(Text[Index]) << 4) | Nibble(Text[Index + 1]));
  return Result;
}

}  // namespace

// Maps format_type text from DescribeTable to an engine column. Returns false for any name not
// listed, which DescribeTable reports as engUnknownFieldType. Missing modifiers fall back to
// defaults that match TypeName, so "numeric(10,2)" gives ftBCD with Precision 10 and Size 2, and a
// bare "numeric" gives 32 and 0.
bool PgColumnType(const std::string& Declared, TEngineColumn& Column) {
  std::string Name;
  int First = 0, Second = 0;
  SplitType(Declared, Name, First, Second);
  if (Name == "character varying") {
    Column.DataType = ftString;
    // An unbounded varchar has no modifier, so First is -1 and the size falls back to 255.
    Column.Size = First > 0 ? First : 255;
  } else if (Name == "character") {
    Column.DataType = ftFixedChar;
    Column.Size = First > 0 ? First : 1;
  } else if (Name == "smallint") {
    Column.DataType = ftSmallint;
  } else if (Name == "integer") {
    Column.DataType = ftInteger;
  } else if (Name == "bigint") {
    Column.DataType = ftLargeint;
  } else if (Name == "boolean") {
    Column.DataType = ftBoolean;
  } else if (Name == "double precision" || Name == "real") {
    Column.DataType = ftFloat;
  } else if (Name == "numeric") {
    Column.DataType = ftBCD;
    // For numeric the precision goes in Precision and the scale in Size.
    Column.Precision = First > 0 ? First : 32;
    Column.Size = Second >= 0 ? Second : 0;
  } else if (Name == "date") {
    Column.DataType = ftDate;
  } else if (Name == "time without time zone" || Name == "time") {
    Column.DataType = ftTime;
  } else if (Name == "timestamp without time zone" || Name == "timestamp with time zone" ||
             Name == "timestamp") {
    Column.DataType = ftDateTime;
  } else if (Name == "text") {
    Column.DataType = ftMemo;
  } else if (Name == "bytea") {
    Column.DataType = ftBlob;
  } else {
    return false;
  }
  return true;
}

// Derives a column from result metadata rather than from the catalog, for statements whose columns
// need not come from one table. A numeric type modifier holds (precision << 16 | scale) + 4:
// numeric(10,2) arrives as 655366, which gives 655362, then precision 10 and scale 2. An
// unconstrained numeric arrives as -1 and gets 32 and 0.
TEngineColumn PgResultColumn(const PGresult* Result, int Index) {
  TEngineColumn Column;
  Column.Name = PQfname(Result, Index);
  const int Modifier = PQfmod(Result, Index);
  switch (PQftype(Result, Index)) {
    case BoolOid:
      Column.DataType = ftBoolean;
      break;
    case ByteaOid:
      Column.DataType = ftBlob;
      break;
    case Int8Oid:
      Column.DataType = ftLargeint;
      break;
    case Int2Oid:
      Column.DataType = ftSmallint;
      break;
    case Int4Oid:
      Column.DataType = ftInteger;
      break;
    case TextOid:
      Column.DataType = ftMemo;
      break;
    case Float4Oid:
    case Float8Oid:
      Column.DataType = ftFloat;
      break;
    case NumericOid:
      Column.DataType = ftBCD;
      Column.Precision = Modifier >= 4 ? ((Modifier - 4) >> 16) & 0xFFFF : 32;
      Column.Size = Modifier >= 4 ? (Modifier - 4) & 0xFFFF : 0;
      break;
    case DateOid:
      Column.DataType = ftDate;
      break;
    case TimeOid:
      Column.DataType = ftTime;
      break;
    case TimestampOid:
    case TimestampTzOid:
      Column.DataType = ftDateTime;
      break;
    case BpcharOid:
      Column.DataType = ftFixedChar;
      // For char(n) and varchar(n) the modifier is n + 4, so char(5) arrives as 9 and gives size
      // 5. A modifier of -1 falls back to the same defaults as PgColumnType.
      Column.Size = Modifier > 4 ? Modifier - 4 : 1;
      break;
    case VarcharOid:
      Column.DataType = ftString;
      Column.Size = Modifier > 4 ? Modifier - 4 : 255;
      break;
    case NameOid:
      Column.DataType = ftString;
      // The server's name type is read as a string of size 64.
      Column.Size = 64;
      break;
    default:
      // Other types arrive as their text.
      Column.DataType = ftString;
      Column.Size = 255;
      break;
  }
  return Column;
}

// Turns one text cell of a result into a field value of the column's type. Blob types are
// hex-decoded, fixed-length text loses its trailing blanks, other text stays as sent, and every
// other type goes through EngineValueForType.
TFieldValue PgValue(const char* Text, int Length, TFieldType DataType) {
  if (DataType == ftBlob || DataType == ftGraphic || DataType == ftOraBlob || DataType == ftTypedBinary)
    return TFieldValue(UnHexBytes(Text, Length));
  std::string Value(Text, static_cast<size_t>(Length));
  // The server pads a fixed-length text with blanks to its length and holds the blanks for
  // nothing (it compares and converts the text without them). Kept, they made the value differ
  // from the text that was stored, so an exact search, a key search or a filter for that text
  // missed the row; the value is the text without them, as SQLite keeps it.
  if (DataType == ftFixedChar) Value.erase(Value.find_last_not_of(' ') + 1);
  if (EngineIsTextType(DataType)) return TFieldValue(Value);
  // The server sends booleans as "t" or "f"; any text other than "t" reads as false.
  if (DataType == ftBoolean) return TFieldValue(Value == "t");
  return EngineValueForType(TFieldValue(Value), DataType);
}

// Whether the server reads Text as a flag where the program's reading of flags (true or false in
// any case, "t", "f", a number) does not: the words yes, no, on and off and the unique beginnings
// of true, false, yes and no, in any case and between blanks.
bool IsServerOnlyFlagWord(const std::string& Text) {
  // Begins tests whether Word is a beginning of the given word: "ye" matches "yes", but "yess"
  // does not, since only as many characters as the whole word has are compared.
  const std::string Word = LowerCase(Trim(Text));
  if (Word.empty()) return false;
  const auto Begins = [&Word](const char* Whole) {
    return std::string_view(Whole).substr(0, Word.size()) == Word;
  };
  // The words the program reads itself are excluded first, so "t" and "f" are not reported even
  // though they begin "true" and "false".
  if (Word == "t" || Word == "f" || Word == "true" || Word == "false") return false;
  // A lone "o" would begin both "on" and "off", so at least two letters are needed: "on", "of" and
  // "off" count. A lone "o" begins none of the words below and gives false, while "n" and "y" give
  // true.
  if (Word.size() >= 2 && (Begins("on") || Begins("off"))) return true;
  return Begins("true") || Begins("false") || Begins("yes") || Begins("no");
}

::Oid PgTypeOid(TFieldType DataType) {
  // Binary types are tested before the switch so every one maps to bytea. A type not listed gives
  // 0, which leaves the parameter for the server to type from the statement; Execute compares
  // these oids with the ones it first sent to decide whether a retry is possible.
  if (EngineIsBinaryType(DataType)) return ByteaOid;
  switch (DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return TextOid;
    case ftSmallint:
      return Int2Oid;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return Int4Oid;
    case ftLargeint:
      return Int8Oid;
    case ftBoolean:
      return BoolOid;
    case ftFloat:
      return Float8Oid;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return NumericOid;
    case ftDate:
      return DateOid;
    case ftTime:
      return TimeOid;
    case ftDateTime:
    case ftTimeStamp:
      return TimestampOid;
    default:
      return 0;
  }
}

// Turns a value into the text the server reads for DataType. The value is first converted to that
// type unless the type is ftUnknown. Booleans become "t" or "f", integers decimal text, and floats
// date, time or timestamp text by type, or %.17g. Blob types become bytea hex, and everything else
// becomes the value's text.
std::string PgText(const TFieldValue& Value, TFieldType DataType) {
  const TFieldValue Typed = DataType == ftUnknown ? Value : EngineValueForType(Value, DataType);
  if (Typed.IsBoolean()) return Typed.Boolean() ? "t" : "f";
  if (Typed.IsInteger()) return std::to_string(Typed.Integer());
  if (Typed.IsFloat()) {
    switch (DataType) {
      case ftDate:
        return EngineDateText(Typed.Float());
      case ftTime:
        return EngineTimeText(Typed.Float());
      case ftDateTime:
      case ftTimeStamp:
        return EngineDateTimeText(Typed.Float());
      default: {
        char Buffer[40];
        // Seventeen significant digits let a double read back unchanged, so 0.1 is written as
        // "0.10000000000000001".
        std::snprintf(Buffer, sizeof Buffer, "%.17g", Typed.Float());
        return Buffer;
      }
    }
  }
  if (DataType == ftBlob || DataType == ftGraphic || DataType == ftOraBlob || DataType == ftTypedBinary)
    return HexBytes(Typed.String());
  std::string Text = Typed.ToText();
  // The server's text ends at a NUL: what follows would be dropped without a word.
  if (Text.find('\0') != std::string::npos)
    EngineError(engInvalidParameter, "A text value holds a NUL character, which this database cannot store");
  return Text;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Quotes a value for a libpq connection string: single quotes around it, with a backslash before
// each quote and backslash, so pa'ss becomes 'pa\'ss'.
std::string Quoted(const std::string& Value) {
  std::string Result = "'";
  for (char Ch : Value) {
    if (Ch == '\'' || Ch == '\\') Result += '\\';
    Result += Ch;
  }
  return Result + "'";
}

}  // namespace

// Opens the connection, forcing UTF-8 client encoding and a 10-second connect timeout. A failure
// is classed as a missing password, a refused password or any other connect failure. The session
// is then set to ISO year-month-day dates, full float digits and warnings-only notices, which the
// text conversions in this file read and write, and the lock wait is given in milliseconds.
TPgConnection::TPgConnection(const std::string& Connection, const std::string& User,
                             const std::string& Password, int LockTimeoutMs) {
  std::string Info = Connection;
  if (!User.empty()) Info += " user=" + Quoted(User);
  if (!Password.empty()) Info += " password=" + Quoted(Password);
  Info += " client_encoding=UTF8 connect_timeout=10";
  FConnection = PQconnectdb(Info.c_str());
  if (!FConnection || PQstatus(FConnection) != CONNECTION_OK) {
    // The message and both flags are read before PQfinish, because the message text belongs to the
    // connection that PQfinish frees.
    const std::string Message = FConnection ? PQerrorMessage(FConnection) : "out of memory";
    const bool Missing = PQconnectionNeedsPassword(FConnection) != 0;
    const bool Refused = Message.find("password authentication failed") != std::string::npos;
    PQfinish(FConnection);
    FConnection = nullptr;
    // A missing password takes precedence over a refused one.
    EngineError(Missing ? engPasswordRequired : (Refused ? engPasswordInvalid : engCannotConnect),
                Trim(Message));
  }
  // Without lock_timeout a statement waits for a held row lock without end; the server reads 0 as
  // no limit, so the shortest wait stands for "do not wait".
  Run("SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'iso_8601'; SET extra_float_digits = 3; "
      "SET client_min_messages = warning; SET lock_timeout = " +
      std::to_string(std::max(1, LockTimeoutMs)));
}

TPgConnection::~TPgConnection() {
  // Closes the connection and frees libpq's state for it.
  PQfinish(FConnection);
}

// Takes ownership of Result and clears it, then raises the error. The text comes from the result,
// or from the connection when the result has none. The SQLSTATE picks the code through
// EngineCodeForState. Any connection no longer in the OK state turns the code into
// engConnectionLost, whatever the state said. What, when given, prefixes the message.
void TPgConnection::Fail(PGresult* Result, const std::string& What) {
  std::string Message = Result ? PQresultErrorMessage(Result) : "";
  if (Message.empty()) Message = PQerrorMessage(FConnection);
  const char* State = Result ? PQresultErrorField(Result, PG_DIAG_SQLSTATE) : nullptr;
  int Code = State ? EngineCodeForState(State, Message) : engExecuteFailed;
  if (PQstatus(FConnection) != CONNECTION_OK) Code = engConnectionLost;
  PQclear(Result);
  EngineError(Code, What.empty() ? Trim(Message) : What + ": " + Trim(Message));
}

// Without parameters PQexec runs the text, which may hold several statements separated by
// semicolons, as the constructor's settings do. With parameters PQexecParams sends them all as
// text, leaves their types to the server, and sends a null pointer as SQL NULL. Any status other
// than command or rows done goes to Fail.
TPgResult TPgConnection::Run(const std::string& Sql, const std::vector<const char*>& Params) {
  PGresult* Result = Params.empty() ? PQexec(FConnection, Sql.c_str())
                                    : PQexecParams(FConnection, Sql.c_str(), static_cast<int>(Params.size()),
                                                   nullptr, Params.data(), nullptr, nullptr, 0);
  const ExecStatusType Status = Result ? PQresultStatus(Result) : PGRES_FATAL_ERROR;
  if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK) Fail(Result, "");
  return TPgResult(Result);
}

// Resolves the quoted name through to_regclass, which gives NULL instead of an error for an
// unknown relation. It returns the oid as text for the catalog queries in DescribeTable.
std::string TPgConnection::RelationOid(const std::string& Table) {
  const std::string Name = QuoteName(Table);
  TPgResult Result = Run("SELECT to_regclass($1)::oid", {Name.c_str()});
  if (Result.Rows() == 0 || Result.IsNull(0, 0)) EngineError(engTableNotFound, Table);
  return Result.Text(0, 0);
}

// Lists ordinary and partitioned tables of the current schema by name, leaving out tables whose
// names begin with kv$, such as the validity-check table.
std::vector<std::string> TPgConnection::TableNames() {
  TPgResult Result =
      Run("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() AND c.relname NOT LIKE 'kv$%' "
          "ORDER BY 1");
  std::vector<std::string> Names;
  for (int Row = 0; Row < Result.Rows(); ++Row) Names.push_back(Result.Text(Row, 0));
  return Names;
}

// Uses the same to_regclass lookup as RelationOid; the boolean comes back as "t" or "f".
bool TPgConnection::TableExists(const std::string& Table) {
  const std::string Name = QuoteName(Table);
  TPgResult Result = Run("SELECT to_regclass($1) IS NOT NULL", {Name.c_str()});
  return Result.Text(0, 0) == "t";
}

// Builds the engine's description of a table from two catalog queries. The first reads its live
// columns in attnum order. The second reads its indexes without partial ones, primary key first.
// The Numbers map from attnum to column name links the two, turning index keys into field names.
TEngineTableInfo TPgConnection::DescribeTable(const std::string& Table) {
  const std::string TableOid = RelationOid(Table);
  TEngineTableInfo Info;
  Info.Name = Table;
  TPgResult Columns =
      Run("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.attidentity <> '' OR "
          "COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false), a.attnum "
          "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
          "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
          {TableOid.c_str()});
  std::map<int, std::string> Numbers;
  for (int Row = 0; Row < Columns.Rows(); ++Row) {
    TEngineColumn Column;
    Column.Name = Columns.Text(Row, 0);
    const std::string Declared = Columns.Text(Row, 1);
    if (!PgColumnType(Declared, Column))
      EngineError(engUnknownFieldType,
                  "Table " + Table + ", field " + Column.Name + ": type '" + Declared + "'");
    Column.Required = Columns.Text(Row, 2) == "t";
    // A column counts as auto-increment when it is an identity column or its default calls
    // nextval, and only for the three integer types. Only integer becomes ftAutoInc; smallint and
    // bigint keep their type with the flag set.
    if (Columns.Text(Row, 3) == "t" &&
        (Column.DataType == ftInteger || Column.DataType == ftLargeint || Column.DataType == ftSmallint)) {
      Column.AutoIncrement = true;
      // The server gives the value when the record leaves it empty.
      Column.Required = false;
      if (Column.DataType == ftInteger) Column.DataType = ftAutoInc;
    }
    // Keyed by attnum, as stored in pg_index.indkey.
    Numbers[std::stoi(Columns.Text(Row, 4))] = Column.Name;
    Info.Columns.push_back(std::move(Column));
  }
  TPgResult Indexes = Run(
      "SELECT i.relname, x.indisunique, x.indisprimary, x.indkey, x.indoption, "
      "COALESCE(pg_get_expr(x.indexprs, x.indrelid), ''), COALESCE(obj_description(i.oid, 'pg_class'), '') "
      "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid = $1 AND x.indpred IS NULL "
      "ORDER BY x.indisprimary DESC, i.oid",
      {TableOid.c_str()});
  // AddIndex stores an index as Table$Name, and the prefix is removed again here, ignoring case.
  // For table Orders, "orders$ByDate" reads back as "ByDate". A name no longer than the prefix, or
  // without it, stays as stored.
  const std::string Prefix = Table + "$";
  for (int Row = 0; Row < Indexes.Rows(); ++Row) {
    TEngineIndex Index;
    const std::string Stored = Indexes.Text(Row, 0);
    Index.Unique = Indexes.Text(Row, 1) == "t";
    Index.Primary = Indexes.Text(Row, 2) == "t";
    if (Index.Primary)
      Index.Name = "PrimaryKey";
    else if (Stored.size() > Prefix.size() && SameText(Stored.substr(0, Prefix.size()), Prefix))
      Index.Name = Stored.substr(Prefix.size());
    else
      Index.Name = Stored;
    // indkey holds one column number per key, with 0 for a key that is an expression. indoption
    // holds per-key flags, and only the first key's lowest bit is read as descending.
    const std::vector<int> Keys = ParseInt2Array(Indexes.Text(Row, 3));
    const std::vector<int> Options = ParseInt2Array(Indexes.Text(Row, 4));
    bool Expression = false;
    for (int Key : Keys) {
      if (Key == 0 || !Numbers.count(Key))
        Expression = true;
      else
        Index.Fields.push_back(Numbers[Key]);
    }
    // When any key is an expression the field list is dropped and the index is described only by
    // the text of its expressions.
    if (Expression) {
      Index.Fields.clear();
      Index.Expression = Indexes.Text(Row, 5);
    }
    Index.Descending = !Options.empty() && (Options[0] & 1) != 0;
    // The mark is the comment AddIndex writes on case-insensitive indexes.
    Index.CaseInsensitive = Indexes.Text(Row, 6) == "case-insensitive";
    Info.Indexes.push_back(std::move(Index));
  }
  return Info;
}

// Maps an engine column to a server column type, using the same defaults PgColumnType reads back:
// varchar 255, char 1 and numeric precision 32. Times and timestamps are kept to milliseconds.
// ftAutoInc becomes an identity column, which DescribeTable reads back as ftAutoInc. ftCurrency
// becomes double precision and reads back as ftFloat. A type not listed raises
// engUnknownFieldType.
std::string TPgConnection::TypeName(const TEngineColumn& Column) const {
  switch (Column.DataType) {
    case ftString:
    case ftWideString:
    case ftGuid:
      return "varchar(" + std::to_string(Column.Size > 0 ? Column.Size : 255) + ")";
    case ftFixedChar:
      return "char(" + std::to_string(Column.Size > 0 ? Column.Size : 1) + ")";
    case ftSmallint:
      return "smallint";
    case ftWord:
    case ftInteger:
      return "integer";
    case ftLargeint:
      return "bigint";
    case ftAutoInc:
      return "integer GENERATED BY DEFAULT AS IDENTITY";
    case ftBoolean:
      return "boolean";
    case ftFloat:
    case ftCurrency:
      return "double precision";
    case ftBCD:
    case ftFMTBcd:
      return "numeric(" + std::to_string(Column.Precision > 0 ? Column.Precision : 32) + "," +
             std::to_string(Column.Size) + ")";
    case ftDate:
      return "date";
    case ftTime:
      return "time(3)";
    case ftDateTime:
    case ftTimeStamp:
      return "timestamp(3)";
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return "text";
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftTypedBinary:
    case ftBytes:
    case ftVarBytes:
      return "bytea";
    default:
      EngineError(engUnknownFieldType, FieldTypeName(Column.DataType) + " (" + Column.Name + ")");
  }
}

// Writes each column with NOT NULL when required, plus a PRIMARY KEY clause for each primary
// index, then adds the other indexes through AddIndex. With no transaction open, all of it runs in
// one, so a failing index leaves no table behind. Inside the caller's transaction nothing is
// rolled back here.
void TPgConnection::CreateTable(const TEngineTableInfo& Info) {
  if (TableExists(Info.Name)) EngineError(engTableExists, Info.Name);
  if (Info.Columns.empty()) EngineError(engInvalidParameter, "Table " + Info.Name + " has no fields");
  std::string Sql = "CREATE TABLE " + QuoteName(Info.Name) + " (";
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index) {
    if (Index > 0) Sql += ", ";
    Sql += QuoteName(Info.Columns[Index].Name) + " " + TypeName(Info.Columns[Index]);
    if (Info.Columns[Index].Required) Sql += " NOT NULL";
  }
  for (const TEngineIndex& Index : Info.Indexes) {
    if (!Index.Primary) continue;
    Sql += ", PRIMARY KEY (";
    for (size_t Field = 0; Field < Index.Fields.size(); ++Field)
      Sql += (Field ? ", " : "") + QuoteName(Index.Fields[Field]);
    Sql += ")";
  }
  Sql += ")";
  const bool Own = !InTransaction();
  if (Own) Run("BEGIN");
  TScopeExit Rollback([&] {
    // The rollback calls PQexec directly rather than Run, since Run can throw, and a throw from
    // the guard while an exception is already unwinding would end the program.
    if (Own) PQclear(PQexec(FConnection, "ROLLBACK"));
  });
  Run(Sql);
  for (const TEngineIndex& Index : Info.Indexes)
    if (!Index.Primary) AddIndex(Info.Name, Index);
  if (Own) Run("COMMIT");
  // Dismissed only after the commit, so any earlier throw rolls the table back.
  Rollback.Dismiss();
}

// Also deletes the table's validity checks, when the table that holds them exists.
void TPgConnection::DropTable(const std::string& Table) {
  if (!TableExists(Table)) EngineError(engTableNotFound, Table);
  Run("DROP TABLE " + QuoteName(Table));
  if (TableExists("kv$valchecks")) Run("DELETE FROM \"kv$valchecks\" WHERE tablename = $1", {Table.c_str()});
}

void TPgConnection::EmptyTable(const std::string& Table) {
  // The existence test first lets the error carry the bare table name.
  if (!TableExists(Table)) EngineError(engTableNotFound, Table);
  Run("DELETE FROM " + QuoteName(Table));
}

// Each field gets DESC when the index is descending, and the expression is used only when there
// are no fields. The server-side name is Table$Name, so table Orders with index ByDate gives
// "Orders$ByDate". A primary index is created as unique. Case-insensitivity is kept as a comment
// on the index, which DescribeTable reads back.
void TPgConnection::AddIndex(const std::string& Table, const TEngineIndex& Index) {
  if (Index.Fields.empty() && Index.Expression.empty())
    EngineError(engInvalidParameter, "Index " + Index.Name + " has no fields");
  std::string Columns;
  for (const std::string& Field : Index.Fields) {
    if (!Columns.empty()) Columns += ", ";
    Columns += QuoteName(Field) + (Index.Descending ? " DESC" : "");
  }
  if (Columns.empty()) Columns = "(" + Index.Expression + ")";
  const std::string Name = QuoteName(Table + "$" + Index.Name);
  Run(std::string("CREATE ") + (Index.Unique || Index.Primary ? "UNIQUE " : "") + "INDEX " + Name + " ON " +
      QuoteName(Table) + " (" + Columns + ")");
  if (Index.CaseInsensitive) Run("COMMENT ON INDEX " + Name + " IS 'case-insensitive'");
}

// Finds the index through DescribeTable, where names have the table prefix removed; a primary key
// is never dropped here. When the found name equals the requested one exactly, the prefixed server
// name is tried first; otherwise the name as given. If that drop fails, the requested name is
// dropped as given through Run, whose failure is raised.
void TPgConnection::DropIndex(const std::string& Table, const std::string& IndexName) {
  const TEngineTableInfo Info = DescribeTable(Table);
  const TEngineIndex* Index = Info.FindIndex(IndexName);
  if (!Index || Index->Primary) EngineError(engIndexNotFound, IndexName);
  const std::string Stored = Index->Name == IndexName && Index->Name != Table + "$" + IndexName
                                 ? Table + "$" + Index->Name
                                 : IndexName;
  PGresult* Result = PQexec(FConnection, ("DROP INDEX " + QuoteName(Stored)).c_str());
  if (PQresultStatus(Result) != PGRES_COMMAND_OK) {
    PQclear(Result);
    Run("DROP INDEX " + QuoteName(IndexName));
    return;
  }
  PQclear(Result);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Quoted column names in table order, so result column k + 1 of FetchRows is Info.Columns[k].
std::string ColumnList(const TEngineConnection& Connection, const TEngineTableInfo& Info) {
  std::string Result;
  for (const TEngineColumn& Column : Info.Columns) {
    if (!Result.empty()) Result += ", ";
    Result += Connection.QuoteName(Column.Name);
  }
  return Result;
}

// Reads Columns.size() cells starting at result column First, so a leading ctid can be skipped. A
// null cell gives an empty value. Values is resized, so a buffer can be reused across rows.
void ReadRow(const TPgResult& Result, int Row, int First, const std::vector<TEngineColumn>& Columns,
             TEngineRow& Values) {
  Values.resize(Columns.size());
  for (size_t Column = 0; Column < Columns.size(); ++Column) {
    const int Index = First + static_cast<int>(Column);
    Values[Column] = Result.IsNull(Row, Index)
                         ? TFieldValue()
                         : PgValue(PQgetvalue(Result.Get(), Row, Index),
                                   PQgetlength(Result.Get(), Row, Index), Columns[Column].DataType);
  }
}

}  // namespace

// Reads every row's id and ordering keys in the order's sort. Ids gets one entry per row. Keys is
// flat, so row r's key k sits at r * KeyColumns.size() + k.
void TPgConnection::ReadKeyset(const TEngineTableInfo& Info, const TEngineOrder& Order,
                               std::vector<int64_t>& Ids, std::vector<TFieldValue>& Keys) {
  std::string Sql = "SELECT ctid";
  std::string OrderBy;
  std::vector<TEngineColumn> KeyColumns;
  for (int Column : Order.Columns) {
    const TEngineColumn& Key = Info.Columns[static_cast<size_t>(Column)];
    const std::string Name = QuoteName(Key.Name);
    Sql += ", " + Name;
    KeyColumns.push_back(Key);
    if (!OrderBy.empty()) OrderBy += ", ";
    // Texts by their bytes; without case the engine sorts again where upper() differs from its own.
    if (IsTextType(Key.DataType))
      OrderBy += (Order.CaseInsensitive ? "upper(" + Name + ")" : Name) + " COLLATE \"C\"";
    else
      OrderBy += Name;
    // DESC is added to every key column, not only the last.
    if (Order.Descending) OrderBy += " DESC";
  }
  // An expression replaces the column ordering entirely, though the key columns are still read
  // into Keys.
  if (!Order.Expression.empty()) OrderBy = "(" + Order.Expression + ")" + (Order.Descending ? " DESC" : "");
  // ctid is always the last sort key, so rows with equal keys keep a fixed order. With no columns
  // and no expression the rows come in ctid order alone.
  if (!OrderBy.empty()) OrderBy += ", ";
  Sql += " FROM " + QuoteName(Info.Name) + " ORDER BY " + OrderBy + "ctid";
  TPgResult Result = Run(Sql);
  const int Rows = Result.Rows();
  Ids.reserve(static_cast<size_t>(Rows));
  Keys.reserve(static_cast<size_t>(Rows) * KeyColumns.size());
  TEngineRow Values;
  for (int Row = 0; Row < Rows; ++Row) {
    Ids.push_back(CtidToId(Result.Text(Row, 0)));
    ReadRow(Result, Row, 1, KeyColumns, Values);
    for (TFieldValue& Value : Values) Keys.push_back(std::move(Value));
  }
}

// Fetches the rows for a batch of ids in one query, using an array literal of quoted ctids matched
// with ANY. Ids {196615, 5} give {"(3,7)","(0,5)"}. Each returned row goes back to the slot of its
// id. An id whose row no longer has that ctid stays not found with an empty row. For a repeated id
// only its last slot is filled, since the map keeps the last index.
void TPgConnection::FetchRows(const TEngineTableInfo& Info, const int64_t* Ids, size_t Count,
                              std::vector<TEngineRow>& Rows, std::vector<bool>& Found) {
  Rows.assign(Count, TEngineRow());
  Found.assign(Count, false);
  std::string Array = "{";
  std::map<int64_t, size_t> Wanted;
  for (size_t Index = 0; Index < Count; ++Index) {
    if (Index) Array += ",";
    Array += "\"" + IdToCtid(Ids[Index]) + "\"";
    Wanted[Ids[Index]] = Index;
  }
  Array += "}";
  TPgResult Result = Run("SELECT ctid, " + ColumnList(*this, Info) + " FROM " + QuoteName(Info.Name) +
                             " WHERE ctid = ANY($1::tid[])",
                         {Array.c_str()});
  for (int Row = 0; Row < Result.Rows(); ++Row) {
    auto Where = Wanted.find(CtidToId(Result.Text(Row, 0)));
    if (Where == Wanted.end()) continue;
    ReadRow(Result, Row, 1, Info.Columns, Rows[Where->second]);
    Found[Where->second] = true;
  }
}

// Auto-increment columns left null are not written; the server fills them and RETURNING sends them
// back into Row. Every other column becomes a numbered parameter, with null sent as SQL NULL. With
// nothing to write, DEFAULT VALUES is used. Returns the id of the new row's ctid.
int64_t TPgConnection::InsertRow(const TEngineTableInfo& Info, TEngineRow& Row) {
  std::string Names, Values, Returning = "ctid";
  std::vector<std::string> Texts;
  std::vector<int> Written, Generated;
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index) {
    const TEngineColumn& Column = Info.Columns[Index];
    if (Column.AutoIncrement && Row[Index].IsNull()) {
      Returning += ", " + QuoteName(Column.Name);
      Generated.push_back(static_cast<int>(Index));
      continue;
    }
    if (!Names.empty()) {
      Names += ", ";
      Values += ", ";
    }
    Names += QuoteName(Column.Name);
    Values += "$" + std::to_string(Written.size() + 1);
    Written.push_back(static_cast<int>(Index));
    Texts.push_back(Row[Index].IsNull() ? std::string() : PgText(Row[Index], Column.DataType));
  }
  // Pointers into Texts are taken only after it is complete, since growing the vector moves its
  // strings, and short strings held inline would move with it.
  std::vector<const char*> Params;
  for (size_t Index = 0; Index < Written.size(); ++Index)
    Params.push_back(Row[static_cast<size_t>(Written[Index])].IsNull() ? nullptr : Texts[Index].c_str());
  const std::string Sql =
      Written.empty() ? "INSERT INTO " + QuoteName(Info.Name) + " DEFAULT VALUES RETURNING " + Returning
                      : "INSERT INTO " + QuoteName(Info.Name) + " (" + Names + ") VALUES (" + Values +
                            ") RETURNING " + Returning;
  TPgResult Result = Run(Sql, Params);
  for (size_t Index = 0; Index < Generated.size(); ++Index) {
    const TEngineColumn& Column = Info.Columns[static_cast<size_t>(Generated[Index])];
    // Result column 0 is ctid, so the i-th generated value is column i + 1.
    Row[static_cast<size_t>(Generated[Index])] =
        PgValue(PQgetvalue(Result.Get(), 0, static_cast<int>(Index) + 1),
                PQgetlength(Result.Get(), 0, static_cast<int>(Index) + 1), Column.DataType);
  }
  return CtidToId(Result.Text(0, 0));
}

// Does nothing for an empty Read. Otherwise it reads the row at Id with FOR UPDATE and compares it
// with Read through EngineSameRow. A missing or different row raises engRecordNotFound. Blob
// columns are selected as NULL. The row lock lasts until the surrounding transaction ends.
void TPgConnection::LockSameRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read) {
  if (Read.empty()) return;
  // Blobs are not compared: no need to carry them over.
  std::string Columns;
  for (const TEngineColumn& Column : Info.Columns)
    Columns += (Columns.empty() ? "" : ", ") +
               (EngineIsBlobType(Column.DataType) ? std::string("NULL") : QuoteName(Column.Name));
  const std::string Ctid = IdToCtid(Id);
  TPgResult Result =
      Run("SELECT " + Columns + " FROM " + QuoteName(Info.Name) + " WHERE ctid = $1::tid FOR UPDATE",
          {Ctid.c_str()});
  TEngineRow Stored;
  if (Result.Rows() > 0) ReadRow(Result, 0, 0, Info.Columns, Stored);
  if (Result.Rows() == 0 || !EngineSameRow(Info, Read, Stored))
    EngineError(engRecordNotFound, EngineRowChangedDetail(Info.Name));
}

// Writes every column, as parameters $1 to $n, with the ctid as parameter n + 1, so three columns
// put the ctid at $4. With Read given and no transaction open, the check and the write share one
// transaction. Returns the id of the ctid that RETURNING gives, because an update stores a new row
// version with a different ctid.
int64_t TPgConnection::UpdateRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read,
                                 const TEngineRow& Row) {
  std::string Sets;
  std::vector<std::string> Texts;
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index) {
    if (!Sets.empty()) Sets += ", ";
    Sets += QuoteName(Info.Columns[Index].Name) + " = $" + std::to_string(Index + 1);
    Texts.push_back(Row[Index].IsNull() ? std::string() : PgText(Row[Index], Info.Columns[Index].DataType));
  }
  const std::string Ctid = IdToCtid(Id);
  std::vector<const char*> Params;
  for (size_t Index = 0; Index < Info.Columns.size(); ++Index)
    Params.push_back(Row[Index].IsNull() ? nullptr : Texts[Index].c_str());
  Params.push_back(Ctid.c_str());
  // The check and the write in one transaction: the lock keeps the row as it was checked.
  const bool Own = !Read.empty() && !InTransaction();
  if (Own) Run("BEGIN");
  TScopeExit Rollback([&] {
    if (Own) PQclear(PQexec(FConnection, "ROLLBACK"));
  });
  LockSameRow(Info, Id, Read);
  TPgResult Result = Run("UPDATE " + QuoteName(Info.Name) + " SET " + Sets + " WHERE ctid = $" +
                             std::to_string(Info.Columns.size() + 1) + "::tid RETURNING ctid",
                         Params);
  // No row matched the ctid, so the row was gone or had moved.
  if (Result.Rows() == 0) EngineError(engRecordNotFound, EngineRowChangedDetail(Info.Name));
  if (Own) Run("COMMIT");
  Rollback.Dismiss();
  return CtidToId(Result.Text(0, 0));
}

// Follows the same check-then-write pattern as UpdateRow. PQcmdTuples gives the count of deleted
// rows as text, and "0" means the row was not there.
void TPgConnection::DeleteRow(const TEngineTableInfo& Info, int64_t Id, const TEngineRow& Read) {
  const std::string Ctid = IdToCtid(Id);
  const bool Own = !Read.empty() && !InTransaction();
  if (Own) Run("BEGIN");
  TScopeExit Rollback([&] {
    if (Own) PQclear(PQexec(FConnection, "ROLLBACK"));
  });
  LockSameRow(Info, Id, Read);
  TPgResult Result = Run("DELETE FROM " + QuoteName(Info.Name) + " WHERE ctid = $1::tid", {Ctid.c_str()});
  if (std::string(PQcmdTuples(Result.Get())) == "0")
    EngineError(engRecordNotFound, EngineRowChangedDetail(Info.Name));
  if (Own) Run("COMMIT");
  Rollback.Dismiss();
}

// Returns false, without querying, for blob columns and case-insensitive text searches, which
// leaves the search to the caller. Otherwise it finds up to Limit rows equal to Value, or null
// when Value is null. It appends their ids to Ids without clearing it.
bool TPgConnection::FindRows(const TEngineTableInfo& Info, int Column, const TFieldValue& Value,
                             bool CaseInsensitive, size_t Limit, std::vector<int64_t>& Ids) {
  const TEngineColumn& Searched = Info.Columns[static_cast<size_t>(Column)];
  // The server's own case folding is not the engine's: only exact searches go to the server.
  if (EngineIsBlobType(Searched.DataType) || (CaseInsensitive && EngineIsTextType(Searched.DataType)))
    return false;
  const std::string Name = QuoteName(Searched.Name);
  const std::string Count = std::to_string(Limit);
  TPgResult Result(nullptr);
  if (Value.IsNull()) {
    Result = Run("SELECT ctid FROM " + QuoteName(Info.Name) + " WHERE " + Name + " IS NULL LIMIT " + Count);
  } else {
    const std::string Text = PgText(Value, Searched.DataType);
    Result = Run("SELECT ctid FROM " + QuoteName(Info.Name) + " WHERE " + Name + " = $1 LIMIT " + Count,
                 {Text.c_str()});
  }
  for (int Row = 0; Row < Result.Rows(); ++Row) Ids.push_back(CtidToId(Result.Text(Row, 0)));
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Serves a query result row by row. For a live result, column 0 is the ctid: it is left out of
// Columns and exposed through RowId after each Next. The base table and column names come from
// Execute.
class TPgRowSource : public TEngineRowSource {
 public:
  TPgRowSource(TPgResult Result, bool Live, std::string BaseTable, std::vector<std::string> BaseColumns)
      : FResult(std::move(Result)),
        FLive(Live),
        FBaseTable(std::move(BaseTable)),
        FBaseColumns(std::move(BaseColumns)) {
    const int First = FLive ? 1 : 0;
    for (int Index = First; Index < PQnfields(FResult.Get()); ++Index)
      FColumns.push_back(PgResultColumn(FResult.Get(), Index));
  }
  const std::vector<TEngineColumn>& Columns() const override { return FColumns; }
  bool Live() const override { return FLive; }
  const std::string& BaseTable() const override { return FBaseTable; }
  const std::vector<std::string>& BaseColumns() const override { return FBaseColumns; }
  int64_t RowId() const override { return FRowId; }
  // Returns false once every row has been read; otherwise fills Row from the next row and moves
  // on.
  bool Next(TEngineRow& Row) override {
    if (FRow >= FResult.Rows()) return false;
    if (FLive) FRowId = CtidToId(FResult.Text(FRow, 0));
    ReadRow(FResult, FRow, FLive ? 1 : 0, FColumns, Row);
    ++FRow;
    return true;
  }

 private:
  TPgResult FResult;
  bool FLive;
  std::string FBaseTable;
  std::vector<std::string> FBaseColumns;
  std::vector<TEngineColumn> FColumns;
  // Index of the next row to read.
  int FRow = 0;
  int64_t FRowId = 0;
};

}  // namespace

// Prepares the text as the unnamed statement, so errors are reported without running it; the next
// unnamed prepare replaces it.
void TPgConnection::PrepareCheck(const std::string& Sql) {
  PGresult* Result = PQprepare(FConnection, "", Sql.c_str(), 0, nullptr);
  if (PQresultStatus(Result) != PGRES_COMMAND_OK) Fail(Result, "");
  PQclear(Result);
}

// Runs any statement with positional parameters. Parameter texts are built first. Those the server
// might read differently from the program are rewritten after describing the statement. A live
// SELECT is then attempted, and otherwise the statement runs through Exec. A statement without
// rows gives nullptr and sets RowsAffected; one with rows gives a row source.
std::unique_ptr<TEngineRowSource> TPgConnection::Execute(const std::string& Sql,
                                                         const std::vector<TFieldValue>& Params,
                                                         const std::vector<TFieldType>& ParamTypes, bool Live,
                                                         int64_t& RowsAffected) {
  RowsAffected = 0;
  std::vector<std::string> Texts;
  // Bytes go as bytea's hex text, and say so: as text a NUL would end them.
  std::vector<::Oid> Types;
  for (size_t Index = 0; Index < Params.size(); ++Index) {
    // Binary parameters go with the bytea oid and hex text. All others go with oid 0 and take the
    // type the server infers from the statement.
    const bool Binary = Index < ParamTypes.size() && EngineIsBinaryType(ParamTypes[Index]);
    Types.push_back(Binary ? ::Oid{ByteaOid} : ::Oid{0});
    Texts.push_back(Params[Index].IsNull() ? std::string()
                                           : PgText(Params[Index], Binary ? ftBlob : ftUnknown));
  }
  // The server reads a date or a time only in its own formats, so a date typed in the locale's
  // ("3.1.1999" where the locale writes days first) was refused or read as another day, and a time
  // ("10.11" where the locale writes a dot between hours and minutes) refused; and it reads a text
  // given for bytes as escapes, so a backslash in it changed the bytes ("\\x41" became "A") or
  // had them refused. The server also reads days in forms the program refuses ("12 Jan 2026",
  // "today"), which wrote a day here where the same statement on SQLite was refused. Where a text
  // may be such a date or time (it is no engine text and holds a digit, or is one of the server's
  // day words, or a time alone in the engine's form, which names no day) or holds a backslash, the statement
  // is described first: a parameter the server types as a date, time or time stamp gets the text in the
  // engine's form (or the conversion error when the program reads no date in it), one it types as bytes the
  // text's own bytes. Inside a transaction the description runs under a savepoint, as its failure would end
  // the transaction. The server also reads words as flags that the program does not ("yes", "on", "n"), so
  // such a text is described too, and one the server types as a flag is read as the program reads flags.
  std::vector<size_t> Retyped;
  // Only string parameters left for the server to type, and only those matching one of the cases
  // above, are checked.
  for (size_t Index = 0; Index < Params.size(); ++Index)
    if (Params[Index].IsString() && Types[Index] == 0 &&
        (Params[Index].String().find('\\') != std::string::npos ||
         EngineMayReadAsDateTime(Params[Index].String()) || EngineIsTimeAloneText(Params[Index].String()) ||
         IsServerOnlyFlagWord(Params[Index].String())))
      Retyped.push_back(Index);
  if (!Retyped.empty()) {
    // A failed prepare would abort an open transaction, hence the savepoint.
    const bool Savepoint = InTransaction();
    if (Savepoint) Run("SAVEPOINT kvdates");
    // The unnamed statement is prepared with the same types the execution will send, so the
    // description shows the types the server will infer.
    TPgResult Prepared(PQprepare(FConnection, "", Sql.c_str(), static_cast<int>(Types.size()), Types.data()));
    TPgResult Described(
        PQresultStatus(Prepared.Get()) == PGRES_COMMAND_OK ? PQdescribePrepared(FConnection, "") : nullptr);
    const bool Typed = Described.Get() && PQresultStatus(Described.Get()) == PGRES_COMMAND_OK;
    // After a failed prepare the savepoint is rolled back. In both cases it is then released. The
    // texts stay as they were, and the real execution reports the error.
    if (Savepoint && !Typed) Run("ROLLBACK TO SAVEPOINT kvdates");
    if (Savepoint) Run("RELEASE SAVEPOINT kvdates");
    for (size_t Index : Retyped) {
      // With no description every parameter stays as it was; Retyped is in ascending order, so
      // stopping at the first index past the described ones loses nothing.
      if (!Typed || static_cast<int>(Index) >= PQnparams(Described.Get())) break;
      const ::Oid Type = PQparamtype(Described.Get(), static_cast<int>(Index));
      // A time alone in the engine's form is refused for a date, as SQLite refuses it, and is that
      // time of day 0 for a time stamp, as SQLite writes it (the server refuses it there); the
      // server reads it for a time as it always did.
      if (Type == TimeOid && EngineIsTimeAloneText(Params[Index].String())) continue;
      switch (Type) {
        case DateOid:
          // Rewrites the text in the engine's date form for the server.
          Texts[Index] = EngineDateForColumn(Params[Index], ftDate).String();
          break;
        case TimeOid:
          Texts[Index] = EngineDateForColumn(Params[Index], ftTime).String();
          break;
        case TimestampOid:
        case TimestampTzOid:
          Texts[Index] = EngineDateForColumn(Params[Index], ftDateTime).String();
          break;
        case ByteaOid:
          // The text's own bytes are hex-encoded, so backslashes stay literal: "a\b" gives
          // "\x615c62".
          Texts[Index] = HexBytes(Params[Index].String());
          break;
        case BoolOid: {
          bool Flag = false;
          // Words caught by IsServerOnlyFlagWord are ones the program does not read as flags, so
          // they raise the conversion error here instead of being taken by the server.
          if (!TryStrToBool(Trim(Params[Index].String()), Flag))
            throw EConvertError(Format(SInvalidBoolean, Params[Index].String()));
          Texts[Index] = Flag ? "t" : "f";
          break;
        }
        default:
          break;
      }
    }
  }
  // Built only after Texts is final, since retyping may have replaced strings.
  std::vector<const char*> Values;
  for (size_t Index = 0; Index < Params.size(); ++Index)
    Values.push_back(Params[Index].IsNull() ? nullptr : Texts[Index].c_str());
  // The types the caller declared, as server oids, with 0 where none is given.
  std::vector<::Oid> GivenTypes;
  for (size_t Index = 0; Index < Params.size(); ++Index)
    GivenTypes.push_back(Index < ParamTypes.size() ? PgTypeOid(ParamTypes[Index]) : 0);
  // Otherwise the server types each parameter from the statement, which lets a text given for a
  // number column through; only a parameter it cannot type that way (":x IS NULL") or types
  // wrongly (texts in ARRAY[:A, :B] compared with a number) makes it run again with the types
  // given. Inside a transaction the first attempt runs under a savepoint, as its failure would end
  // the transaction.
  const bool Retypable = GivenTypes != Types;
  // Without parameters the text runs as is. Otherwise it runs with the types first sent. If that
  // fails with an indeterminate type, a missing operator or function, or a type mismatch, and a
  // retry can help, it runs once more with the declared types. The caller checks the final result.
  auto Exec = [&](const std::string& Text) -> PGresult* {
    if (Values.empty()) return PQexec(FConnection, Text.c_str());
    const bool Savepoint = Retypable && InTransaction();
    if (Savepoint) Run("SAVEPOINT kvtypes");
    PGresult* Result = PQexecParams(FConnection, Text.c_str(), static_cast<int>(Values.size()), Types.data(),
                                    Values.data(), nullptr, nullptr, 0);
    const char* State = Result ? PQresultErrorField(Result, PG_DIAG_SQLSTATE) : nullptr;
    // Indeterminate type, no such operator or function, types that do not match.
    const bool Untyped = Retypable && State &&
                         (std::strcmp(State, "42P18") == 0 || std::strcmp(State, "42883") == 0 ||
                          std::strcmp(State, "42804") == 0);
    const ExecStatusType Status = Result ? PQresultStatus(Result) : PGRES_FATAL_ERROR;
    // Success under the savepoint releases it, so the caller's transaction keeps the statement's
    // effects.
    if (Savepoint && (Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK)) {
      Run("RELEASE SAVEPOINT kvtypes");
      return Result;
    }
    // Another failure ends the transaction as any failed statement does.
    if (!Untyped) return Result;
    PQclear(Result);
    if (Savepoint) {
      Run("ROLLBACK TO SAVEPOINT kvtypes");
      Run("RELEASE SAVEPOINT kvtypes");
    }
    // The retry's result is returned unchecked; Execute's own status test handles it.
    return PQexecParams(FConnection, Text.c_str(), static_cast<int>(Values.size()), GivenTypes.data(),
                        Values.data(), nullptr, nullptr, 0);
  };
  // A live result reads each row's place in front of the statement's columns; it is live only
  // when that prepares and every column comes from one table. The prepared statement's
  // description tells, before anything runs: a statement run to find out would run twice.
  // Inside a transaction the attempt runs under a savepoint, since a failed one would end the
  // transaction.
  const size_t SelectEnd = Live ? SqlSelectKeywordEnd(Sql) : std::string::npos;
  if (SelectEnd != std::string::npos && !SqlHasWord(Sql, "DISTINCT") && !SqlHasWord(Sql, "GROUP") &&
      !SqlHasWord(Sql, "UNION") && !SqlHasWord(Sql, "INTERSECT") && !SqlHasWord(Sql, "EXCEPT")) {
    const bool Savepoint = InTransaction();
    if (Savepoint) Run("SAVEPOINT kvlive");
    // The ctid goes in as the first column: "SELECT a, b FROM t" becomes "SELECT ctid AS
    // "kv$ctid", a, b FROM t".
    const std::string LiveSql = Sql.substr(0, SelectEnd) + " ctid AS \"kv$ctid\"," + Sql.substr(SelectEnd);
    const int Count = static_cast<int>(Values.size());
    // With no parameters the type array is passed as null.
    TPgResult Prepared(PQprepare(FConnection, "", LiveSql.c_str(), Count, Count ? Types.data() : nullptr));
    TPgResult Described(
        PQresultStatus(Prepared.Get()) == PGRES_COMMAND_OK ? PQdescribePrepared(FConnection, "") : nullptr);
    bool SameTable = false;
    ::Oid Table = InvalidOid;
    std::vector<std::string> Numbers;
    if (Described.Get() && PQresultStatus(Described.Get()) == PGRES_COMMAND_OK) {
      // The result is live only when the ctid column and every other column come from the same
      // table, with a positive column number. A computed column has number 0 and makes the result
      // not live, and so does having no column besides the ctid.
      Table = PQftable(Described.Get(), 0);
      SameTable = Table != InvalidOid && PQnfields(Described.Get()) > 1;
      for (int Index = 1; Index < PQnfields(Described.Get()) && SameTable; ++Index) {
        SameTable = PQftable(Described.Get(), Index) == Table && PQftablecol(Described.Get(), Index) > 0;
        Numbers.push_back(std::to_string(PQftablecol(Described.Get(), Index)));
      }
    }
    if (SameTable) {
      // The prepared statement survives the release, so the statement runs once, as described.
      if (Savepoint) Run("RELEASE SAVEPOINT kvlive");
      PGresult* Raw =
          PQexecPrepared(FConnection, "", Count, Count ? Values.data() : nullptr, nullptr, nullptr, 0);
      if (!Raw || PQresultStatus(Raw) != PGRES_TUPLES_OK) Fail(Raw, "");
      TPgResult Result(Raw);
      const std::string TableOid = std::to_string(Table);
      // The table and column names are looked up by oid and attnum for the row source. A column
      // not found gets an empty name.
      TPgResult Name = Run("SELECT relname FROM pg_class WHERE oid = $1", {TableOid.c_str()});
      std::vector<std::string> Columns;
      for (const std::string& Number : Numbers) {
        TPgResult Column = Run("SELECT attname FROM pg_attribute WHERE attrelid = $1 AND attnum = $2",
                               {TableOid.c_str(), Number.c_str()});
        Columns.push_back(Column.Rows() ? Column.Text(0, 0) : std::string());
      }
      return std::make_unique<TPgRowSource>(std::move(Result), true, Name.Text(0, 0), std::move(Columns));
    }
    // A failed prepare or a non-live description leaves the savepoint to be undone before the
    // plain run.
    if (Savepoint) {
      Run("ROLLBACK TO SAVEPOINT kvlive");
      Run("RELEASE SAVEPOINT kvlive");
    }
  }
  PGresult* Raw = Exec(Sql);
  const ExecStatusType Status = Raw ? PQresultStatus(Raw) : PGRES_FATAL_ERROR;
  if (Status == PGRES_COMMAND_OK) {
    const char* Count = PQcmdTuples(Raw);
    // PQcmdTuples gives empty text for commands that report no count, and that reads as 0.
    RowsAffected = Count && *Count ? std::stoll(Count) : 0;
    PQclear(Raw);
    return nullptr;
  }
  if (Status != PGRES_TUPLES_OK) Fail(Raw, "");
  return std::make_unique<TPgRowSource>(TPgResult(Raw), false, std::string(), std::vector<std::string>());
}

// Lists the routines of the current schema by name; an overloaded name appears once per overload.
std::vector<std::string> TPgConnection::ProcedureNames() {
  TPgResult Result =
      Run("SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
          "WHERE n.nspname = current_schema() ORDER BY 1");
  std::vector<std::string> Names;
  for (int Row = 0; Row < Result.Rows(); ++Row) Names.push_back(Result.Text(Row, 0));
  return Names;
}

// Returns the kind of the routine with that name and the lowest oid, in the current schema, or 0
// when there is none. When all arguments are in, proargmodes is null, so pronargs gives the count
// and every mode reads as 'i'. With no arguments the series is empty, and the left join gives one
// row with a null position that is skipped, so Arguments is left empty.
char TPgConnection::ProcedureArguments(const std::string& Name,
                                       std::vector<std::pair<std::string, char>>& Arguments) {
  // One row per argument (the first of overloaded routines): its name and mode ('i' in, 'o' out,
  // 'b' both, 'v' variadic, 't' a column of RETURNS TABLE); one row without an argument for a
  // routine without arguments.
  TPgResult Result = Run(
      "SELECT p.prokind, s.i, COALESCE(p.proargnames[s.i], ''), COALESCE(p.proargmodes[s.i]::text, 'i') "
      "FROM pg_proc p LEFT JOIN LATERAL generate_series(1, COALESCE(array_length(p.proargmodes, 1), "
      "p.pronargs)) AS s(i) ON true WHERE p.oid = (SELECT min(q.oid) FROM pg_proc q JOIN pg_namespace n ON "
      "n.oid = q.pronamespace WHERE n.nspname = current_schema() AND q.proname = $1) ORDER BY s.i",
      {Name.c_str()});
  Arguments.clear();
  if (Result.Rows() == 0) return 0;
  for (int Row = 0; Row < Result.Rows(); ++Row)
    if (!Result.IsNull(Row, 1)) Arguments.emplace_back(Result.Text(Row, 2), Result.Text(Row, 3)[0]);
  return Result.Text(0, 0)[0];
}

// Arguments that are columns of a returned table are skipped. 'i' and 'v' are in only, 'o' is out
// only, and 'b' is both.
std::vector<TEngineProcParam> TPgConnection::ProcedureParams(const std::string& Name) {
  std::vector<std::pair<std::string, char>> Arguments;
  ProcedureArguments(Name, Arguments);
  std::vector<TEngineProcParam> Params;
  for (size_t Index = 0; Index < Arguments.size(); ++Index) {
    const auto& [ArgumentName, Mode] = Arguments[Index];
    if (Mode == 't') continue;
    TEngineProcParam Param;
    // An argument without a name is known by its place, as the routine's body refers to it.
    Param.Name = ArgumentName.empty() ? "$" + std::to_string(Index + 1) : ArgumentName;
    Param.In = Mode != 'o';
    Param.Out = Mode == 'o' || Mode == 'b';
    Params.push_back(std::move(Param));
  }
  return Params;
}

// A procedure ('p') is called with CALL, where each out argument takes a NULL and every other
// argument takes the next placeholder in turn, so modes i, o, b give the first placeholder, NULL,
// then the second. Anything else, including an unknown name, is run as SELECT * FROM the routine,
// with one placeholder per given parameter. Parameters go untyped, for the server to type.
std::unique_ptr<TEngineRowSource> TPgConnection::ExecuteProcedure(const std::string& Name,
                                                                  const std::vector<TFieldValue>& Params,
                                                                  int64_t& RowsAffected) {
  std::vector<std::pair<std::string, char>> Arguments;
  const char Kind = ProcedureArguments(Name, Arguments);
  std::string List;
  if (Kind == 'p') {
    // A procedure is called, and takes a place for each argument, an out one too (a null).
    int Given = 0;
    for (const auto& [ArgumentName, Mode] : Arguments) {
      if (Mode == 't') continue;
      if (!List.empty()) List += ", ";
      List += Mode == 'o' ? std::string("NULL") : Placeholder(Given++);
    }
    return Execute("CALL " + QuoteName(Name) + "(" + List + ")", Params, {}, false, RowsAffected);
  }
  for (size_t Index = 0; Index < Params.size(); ++Index)
    List += (Index ? ", " : "") + Placeholder(static_cast<int>(Index));
  return Execute("SELECT * FROM " + QuoteName(Name) + "(" + List + ")", Params, {}, false, RowsAffected);
}

void TPgConnection::StartTransaction() {
  // Nested transactions are refused; this includes a transaction that failed and was not yet
  // ended.
  if (InTransaction()) EngineError(engInvalidHandle, "A transaction is already active");
  Run("BEGIN");
}

void TPgConnection::Commit() {
  Run("COMMIT");
}

void TPgConnection::Rollback() {
  Run("ROLLBACK");
}

// A failed transaction that has not been ended still counts, so callers do not BEGIN on top of it.
// Idle, active and unknown states do not count.
bool TPgConnection::InTransaction() const {
  const PGTransactionStatusType Status = PQtransactionStatus(FConnection);
  return Status == PQTRANS_INTRANS || Status == PQTRANS_INERROR;
}

// Matches the table name without regard to case. Returns an empty list when the table that holds
// the checks does not exist.
std::vector<std::pair<int, std::string>> TPgConnection::ValidityChecks(const std::string& Table) {
  std::vector<std::pair<int, std::string>> Result;
  if (!TableExists("kv$valchecks")) return Result;
  TPgResult Rows =
      Run("SELECT fieldno, picture FROM \"kv$valchecks\" WHERE lower(tablename) = lower($1) ORDER BY fieldno",
          {Table.c_str()});
  for (int Row = 0; Row < Rows.Rows(); ++Row)
    Result.emplace_back(std::stoi(Rows.Text(Row, 0)), Rows.Text(Row, 1));
  return Result;
}

// Creates the table that holds the checks on first use. A second check for the same table and
// field number replaces the picture.
void TPgConnection::SetValidityCheck(const std::string& Table, int FieldNo, const std::string& Picture) {
  Run("CREATE TABLE IF NOT EXISTS \"kv$valchecks\" (tablename text NOT NULL, fieldno integer NOT NULL, "
      "picture text NOT NULL, PRIMARY KEY (tablename, fieldno))");
  const std::string Number = std::to_string(FieldNo);
  Run("INSERT INTO \"kv$valchecks\" VALUES ($1, $2, $3) ON CONFLICT (tablename, fieldno) DO UPDATE SET "
      "picture = "
      "EXCLUDED.picture",
      {Table.c_str(), Number.c_str(), Picture.c_str()});
}
