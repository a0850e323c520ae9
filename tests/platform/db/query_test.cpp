// Queries and stored procedures over the engine, statements of the engine's own interface
// (options, the query-by-example failure path), answer tables, and the failures of servers: each
// case runs on each provider where it applies.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <thread>
#include <utility>

#include "engine_fixture.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/enginestatement.h"
#include "platform/db/engine/sqliteconnection.h"
#include "platform/db/engine/sqlparams.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"

namespace {

using TQueryTest = TEngineTest;

TOwned<TQuery> MakeQuery(const std::string& Sql) {
  TOwned<TQuery> Query(new TQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->SetText(Sql);
  return Query;
}

TEST_P(TQueryTest, SelectsWithParameters) {
  CreatePeople();
  TOwned<TQuery> Query = MakeQuery(
      "SELECT \"ID\", \"Name\", \"Born\" FROM \"People\" WHERE \"City\" = :City AND \"Age\" > :Age ORDER BY "
      "\"ID\"");
  ASSERT_EQ(Query->ParamCount(), 2);
  Query->ParamByName("City")->SetAsString("Oslo");
  Query->ParamByName("Age")->SetAsInteger(30);
  Query->Open();
  EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 3}));
  EXPECT_EQ(Query->FieldByName("Born")->DataType(), ftDate);
  EXPECT_FALSE(Query->CanModify());
  EXPECT_THROW(Query->Edit(), EDatabaseError);
  // New text keeps the values of parameters that stay.
  Query->SQL()->SetText(
      "SELECT \"ID\" FROM \"People\" WHERE \"Born\" < :Born AND \"City\" = :City ORDER BY 1");
  EXPECT_FALSE(Query->Active());
  EXPECT_EQ(Query->ParamByName("City")->AsString(), "Oslo");
  Query->ParamByName("Born")->SetAsDate(EncodeDate(1995, 1, 1));
  Query->Open();
  EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 3}));
  EXPECT_TRUE(Query->Locate("ID", 3, {}));
}

// Where a parameter marker counts: not inside quoted texts, quoted names or comments, but inside
// an array's brackets and after a dollar-quoted text holding an apostrophe.
TEST(SqlParams, MarkersOutsideQuotedPartsOnly) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Names;
  };
  const TCase Cases[] = {
      {"SELECT * FROM T WHERE A = :A AND B = ':B' -- :C\n AND \"x:D\" = /* :E */ :F", {"A", "F"}},
      {"SELECT [Name:x], [A] FROM T WHERE [A] = :A", {"A"}},
      {"SELECT * FROM T WHERE Age = ANY(ARRAY[:A, :B]) AND Tags[:I] = 1", {"A", "B", "I"}},
      {"SELECT $$it's :x$$ AS Text, $tag$ :y $$ $tag$ FROM T WHERE Age > :Age", {"Age"}},
      {"SELECT A::text, $1 FROM T WHERE A = :A", {"A"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Sql);
    EXPECT_EQ(ParseSqlParams(Case.Sql, [](int) { return std::string("?"); }).Names, Case.Names);
  }
}

TEST(SqlNames, ANameCountsAsAWordOrAQuotedNameNotInsideATextOrAComment) {
  struct TCase {
    const char* Sql;
    bool Named;
  };
  const TCase Cases[] = {
      {"SELECT * FROM People WHERE Age > 3", true},
      {"select * from PEOPLE", true},
      {"SELECT * FROM \"People\"", true},
      {"SELECT * FROM main.\"People\" P", true},
      {"SELECT * FROM [People]", true},
      {"SELECT * FROM `People`", true},
      {"SELECT * FROM \"Peo\"\"ple\"", false},
      {"SELECT * FROM PeopleOld", false},
      {"SELECT * FROM \"People Old\"", false},
      {"SELECT 'People' FROM T", false},
      {"SELECT A FROM T -- People\n", false},
      {"SELECT A /* People */ FROM T", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Sql);
    EXPECT_EQ(SqlHasName(Case.Sql, "People"), Case.Named);
  }
  EXPECT_TRUE(SqlHasName("SELECT * FROM \"Peo\"\"ple\"", "Peo\"ple"));
}

// Which column a positional parameter meets: a comparison either way round, BETWEEN, an IN list;
// nothing where it stands in a calculation, inside a function, beside an expression or in a text.
TEST(SqlParams, TheColumnAParameterIsComparedWith) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Columns;  // "qualifier.name", "name" or "" per parameter
  };
  const TCase Cases[] = {
      {"SELECT * FROM T WHERE \"Born\" = ?1 AND ?2 <= t.Age", {"Born", "t.Age"}},
      {"SELECT * FROM T p WHERE p.\"Born\" NOT BETWEEN ?1 AND ?2", {"p.Born", "p.Born"}},
      {"SELECT * FROM T WHERE [Born] IN (?1, '2000-01-01', ?2) OR Born<>?3", {"Born", "Born", "Born"}},
      {"SELECT * FROM T WHERE main.T.Born >= $1", {"T.Born"}},
      {"UPDATE T SET Born = ?1 WHERE ID = ?2", {"Born", "ID"}},
      {"SELECT * FROM T WHERE Born = ?1 + 1 OR Age + 1 = ?2 OR date(Born) = ?3 OR Born = date(?4)",
       {"", "", "", ""}},
      {"SELECT ?1, 'Born = ?2' FROM T WHERE Born = -?3 OR Born IN (?4 || 'x')", {"", "", "", ""}},
      {"SELECT * FROM T WHERE Born = ?2 AND ?9 = Born", {"", "Born"}},
      // Written by an INSERT ("+" and the column, or "+#" and the place in a row without a list).
      {"INSERT INTO main.T AS p (\"ID\", [Born], Age) VALUES (?1, ?2, ?3 + 1), (?4, (?5), ?6)",
       {"+ID", "+Born", "", "+ID", "", "+Age"}},
      {"INSERT OR REPLACE INTO T VALUES (1, ?1, lower(?2), ?3) ON CONFLICT DO UPDATE SET Born = ?4",
       {"+#1", "", "+#3", "Born"}},
      {"REPLACE INTO T (A) VALUES (?1, ?2)", {"+A", ""}},
      // Written by an INSERT that takes its rows from a SELECT: its result columns by place, not
      // the parameters it compares or calculates with.
      {"INSERT INTO T (A, B) SELECT ?1, ?2", {"+A", "+B"}},
      {"INSERT INTO T (A, B, C) SELECT DISTINCT ?1 AS x, ?2 y, ?3 ISNULL FROM S WHERE S.Born = ?4",
       {"+A", "+B", "", "S.Born"}},
      {"INSERT INTO T SELECT 1, ?1 WHERE NOT EXISTS (SELECT ?2 FROM T WHERE Born = ?3)", {"+#1", "", "Born"}},
      {"INSERT INTO T (A, B) SELECT ?1, f(?2) UNION ALL SELECT x, ?3 FROM S UNION VALUES (?4, 0)",
       {"+A", "", "+B", "+A"}},
      {"INSERT INTO T (A) SELECT (SELECT ?1), ?2 + 1, ?3; SELECT ?4", {"", "", "", ""}},
      {"UPDATE T SET (A, \"Born\") = (?1, ?2), C = ?3 WHERE (A, B) = (?4, ?5)", {"A", "Born", "C", "", ""}},
      // After common tables: the INSERT's values as without them, not those the tables select.
      {"WITH S(x, y) AS (SELECT ?1, 2) INSERT INTO T (A, B) VALUES (?2, ?3)", {"", "+A", "+B"}},
      {"WITH RECURSIVE S AS MATERIALIZED (SELECT (1)), U AS NOT MATERIALIZED (VALUES (?1)) INSERT OR "
       "IGNORE INTO T SELECT ?2, x FROM S WHERE Born = ?3",
       {"", "+#0", "Born"}},
      {"WITH S AS (SELECT 1) UPDATE T SET (A, B) = (?1, ?2) WHERE C = ?3", {"A", "B", "C"}},
      {"WITH S AS (SELECT 1 INSERT INTO T (A) VALUES (?1)", {""}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Sql);
    std::vector<std::string> Columns;
    for (const TSqlColumnRef& Ref : SqlParamColumns(Case.Sql, Case.Columns.size()))
      Columns.push_back(Ref.Inserted
                            ? "+" + (Ref.Name.empty() ? "#" + std::to_string(Ref.Position) : Ref.Name)
                        : Ref.Qualifier.empty() ? Ref.Name
                                                : Ref.Qualifier + "." + Ref.Name);
    EXPECT_EQ(Columns, Case.Columns);
  }
}

// A parameter compared with a DATE column finds the rows of the day it names, however it was
// given: a date, a date-time (its day, as the server types it by the column), or an engine date
// text with or without a time. On SQLite the column holds "YYYY-MM-DD" texts, which a date-time
// written in full never equalled and always ordered after. Born: 1 1984-01-02, 2 1999-01-03, 3 1993-01-04,
// 4 1972-01-05, 5 1999-01-06, 6 1991-01-07, 7 2005-01-08.
TEST_P(TQueryTest, DateColumnsMeetDateTimeAndTextParameters) {
  CreatePeople();
  const TDateTime Day = EncodeDate(1999, 1, 3), Noon = Day + 0.5;
  using TGive = std::function<void(TParam*)>;
  const TGive AsDate = [&](TParam* P) { P->SetAsDate(Day); };
  const TGive AsMidnight = [&](TParam* P) { P->SetAsDateTime(Day); };
  const TGive AsNoon = [&](TParam* P) { P->SetAsDateTime(Noon); };
  const auto AsText = [](const char* Text) { return TGive([Text](TParam* P) { P->SetAsString(Text); }); };
  struct TCase {
    const char* Name;
    const char* Where;
    TGive Give;
    std::vector<int> Ids;
  };
  const TCase Cases[] = {
      {"a date", "\"Born\" = :D", AsDate, {2}},
      {"a date-time at midnight", "\"Born\" = :D", AsMidnight, {2}},
      {"a date-time at midnight, written first", ":D = \"Born\"", AsMidnight, {2}},
      {"a date text", "\"Born\" = :D", AsText("1999-01-03"), {2}},
      {"a date-time text", "\"Born\" = :D", AsText("1999-01-03 00:00:00"), {2}},
      {"a date-time text with a T", "p.\"Born\" = :D", AsText("1999-01-03T00:00"), {2}},
      {"a date-time later that day", "\"Born\" = :D", AsNoon, {2}},
      {"before midnight", "\"Born\" < :D", AsMidnight, {1, 3, 4, 6}},
      {"up to midnight", "\"Born\" <= :D", AsMidnight, {1, 2, 3, 4, 6}},
      {"up to a text", "\"Born\" <= :D", AsText("1999-01-03 00:00:00.000"), {1, 2, 3, 4, 6}},
      {"before a date-time: the days before", "\"Born\" < :D", AsNoon, {1, 3, 4, 6}},
      {"after a date-time: the days after", "\"Born\" > :D", AsNoon, {5, 7}},
      {"from midnight", "\"Born\" >= :D", AsMidnight, {2, 5, 7}},
      {"between", "\"Born\" BETWEEN :D AND '2000-01-01'", AsMidnight, {2, 5}},
      {"in a list", "\"Born\" IN ('1972-01-05', :D)", AsMidnight, {2, 4}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TQuery> Query =
        MakeQuery(std::string("SELECT \"ID\" FROM \"People\" p WHERE ") + Case.Where + " ORDER BY \"ID\"");
    Case.Give(Query->ParamByName("D"));
    Query->Open();
    EXPECT_EQ(Ids(*Query), Case.Ids);
  }
  // Written through a statement, a date-time lands in the column as a date, found as one.
  TOwned<TQuery> Update = MakeQuery("UPDATE \"People\" SET \"Born\" = :D WHERE \"ID\" = 7");
  Update->ParamByName("D")->SetAsDateTime(EncodeDate(1850, 6, 1));
  Update->ExecSQL();
  TOwned<TQuery> Select = MakeQuery("SELECT \"ID\" FROM \"People\" WHERE \"Born\" = :D");
  Select->ParamByName("D")->SetAsDate(EncodeDate(1850, 6, 1));
  Select->Open();
  EXPECT_EQ(Ids(*Select), (std::vector<int>{7}));
}

// A date-time parameter written by a statement lands in a column of dates or times in that
// column's own form: a DATE column takes the day, a TIME column the time of day, a DATETIME column
// both, however the statement names the column (INSERT with or without a list of columns, several
// rows or the rows of a SELECT, an UPDATE of one column or of a row of them). On SQLite a DATE
// column that kept the whole date-time text no longer equalled the day it holds.
TEST_P(TQueryTest, DateTimeParametersAreWrittenInTheirColumnsForm) {
  TOwned<TTable> Table = MakeTable("Log");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("Day", ftDate, 0, false);
  Table->FieldDefs()->Add("At", ftTime, 0, false);
  Table->FieldDefs()->Add("Stamp", ftDateTime, 0, false);
  Table->CreateTable();
  const TDateTime Day = EncodeDate(1999, 1, 3), Moment = Day + EncodeTime(12, 30, 0, 0);
  struct TCase {
    const char* Sql;
    int Rows;  // how many it writes
  };
  const TCase Cases[] = {
      {"INSERT INTO \"Log\" (\"ID\", \"Day\", \"At\", \"Stamp\") VALUES (1, :D, :D, :D)", 1},
      {"INSERT INTO \"Log\" (\"Stamp\", \"At\", \"Day\", \"ID\") VALUES (:D, :D, :D, 2)", 1},
      {"INSERT INTO \"Log\" VALUES (3, :D, :D, :D)", 1},
      {"INSERT INTO \"Log\" AS l VALUES (4, :D, :D, :D), (5, :D, :D, :D)", 2},
      {"INSERT INTO \"Log\" (\"ID\") VALUES (6), (7)", 2},
      {"UPDATE \"Log\" SET \"Day\" = :D, \"At\" = :D, \"Stamp\" = :D WHERE \"ID\" = 6", 1},
      {"UPDATE \"Log\" SET (\"Day\", \"At\", \"Stamp\") = (:D, :D, :D) WHERE \"ID\" = 7", 1},
      {"INSERT INTO \"Log\" (\"ID\", \"Day\", \"At\", \"Stamp\") SELECT 8, :D, :D, :D", 1},
      {"INSERT INTO \"Log\" SELECT 9, :D, :D, :D WHERE NOT EXISTS (SELECT 1 FROM \"Log\" WHERE \"ID\" = 9)",
       1},
      {"INSERT INTO \"Log\" (\"Stamp\", \"Day\", \"At\", \"ID\") SELECT :D, :D, :D AS t, \"ID\" + 9 FROM "
       "\"Log\" "
       "WHERE \"ID\" = 1 UNION ALL SELECT :D, :D, :D, 11",
       2},
      // After common tables, an INSERT, an UPDATE and a DELETE meet their columns all the same.
      {"WITH \"Next\"(n) AS (SELECT 12) INSERT INTO \"Log\" (\"ID\", \"Day\", \"At\", \"Stamp\") SELECT "
       "n, :D, :D, :D FROM \"Next\"",
       1},
      {"WITH \"Next\"(n) AS (SELECT 13) INSERT INTO \"Log\" VALUES ((SELECT n FROM \"Next\"), :D, :D, :D)",
       1},
      {"INSERT INTO \"Log\" (\"ID\") VALUES (14), (15)", 2},
      {"WITH \"Pick\"(n) AS (SELECT 14 UNION SELECT 15) UPDATE \"Log\" SET (\"Day\", \"At\") = (:D, :D), "
       "\"Stamp\" = :D WHERE \"ID\" IN (SELECT n FROM \"Pick\")",
       2},
      {"WITH \"Gone\"(n) AS (SELECT 15) DELETE FROM \"Log\" WHERE \"Day\" = :D AND \"ID\" IN (SELECT n FROM "
       "\"Gone\")",
       1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Sql);
    TOwned<TQuery> Write = MakeQuery(Case.Sql);
    if (Write->ParamCount() > 0) Write->ParamByName("D")->SetAsDateTime(Moment);
    Write->ExecSQL();
    EXPECT_EQ(Write->RowsAffected(), Case.Rows);
  }
  // Every row holds the day, the time and the moment, each found as its own column's value.
  TOwned<TQuery> Select = MakeQuery(
      "SELECT \"ID\" FROM \"Log\" WHERE \"Day\" = :Day AND \"At\" = :At AND \"Stamp\" = :Stamp ORDER BY 1");
  Select->ParamByName("Day")->SetAsDate(Day);
  Select->ParamByName("At")->SetAsString("12:30:00");
  Select->ParamByName("Stamp")->SetAsDateTime(Moment);
  Select->Open();
  EXPECT_EQ(Ids(*Select), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  TOwned<TTable> Read = MakeTable("Log");
  Read->Open();
  while (!Read->Eof()) {
    SCOPED_TRACE(Read->FieldByName("ID")->AsInteger());
    EXPECT_EQ(Read->FieldByName("Day")->AsDateTime(), Day);
    EXPECT_EQ(Read->FieldByName("Stamp")->AsDateTime(), Moment);
    Read->Next();
  }
}

// A date given as text in the locale's own format, as the program's date editors write it, finds
// the rows of that day in a DATE or DATETIME column, and a date-time text the row of that moment,
// whether the parameter is typed as a date or given as a plain text (which SQLite compared as a
// text and the PostgreSQL server read in its own formats only). A parameter typed as a date
// refuses a text that is no date, or a date followed by more, rather than sending some other day.
TEST_P(TQueryTest, DateTextsInTheLocalesFormatFindTheirRows) {
  TOwned<TTable> Table = MakeTable("Visits");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("Day", ftDate, 0, false);
  Table->FieldDefs()->Add("Stamp", ftDateTime, 0, false);
  Table->CreateTable();
  Table->Open();
  const TDateTime Day = EncodeDate(1999, 1, 3);
  Table->AppendRecord({1, Day - 1, Day - 1 + EncodeTime(9, 0, 0, 0)});
  Table->AppendRecord({2, Day, Day + EncodeTime(14, 30, 0, 0)});
  Table->AppendRecord({3, Day + 1, Day + 1});
  Table->Close();
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.DateSeparator = '.';
  Settings.ShortDateFormat = "dd.MM.yyyy";
  const TScopedFormatSettings Locale(Settings);
  struct TCase {
    const char* Where;
    const char* Text;
    std::vector<int> Ids;
  };
  const TCase Cases[] = {
      {"\"Day\" = :D", "03.01.1999", {2}},
      {"\"Day\" = :D", "3.1.1999", {2}},
      {"\"Day\" = :D", "03.01.1999 14:30:00", {2}},
      {"\"Day\" < :D", "3.1.1999", {1}},
      {"\"Day\" BETWEEN :D AND '2000-01-01'", "03.01.1999", {2, 3}},
      {"\"Day\" = :D", "1999-01-03", {2}},
      {"\"Stamp\" = :D", "03.01.1999 14:30", {2}},
      {"\"Stamp\" >= :D", "03.01.1999", {2, 3}},
      {"\"Stamp\" < :D", "4.1.1999", {1, 2}},
  };
  for (const bool Typed : {false, true}) {
    // Plain texts inside a transaction, which the statement's description must leave usable.
    if (!Typed) Database->StartTransaction();
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Where) + " with " + Case.Text + (Typed ? ", typed" : ""));
      TOwned<TQuery> Query =
          MakeQuery(std::string("SELECT \"ID\" FROM \"Visits\" WHERE ") + Case.Where + " ORDER BY 1");
      if (Typed) Query->ParamByName("D")->SetDataType(SqlHasName(Case.Where, "Day") ? ftDate : ftDateTime);
      Query->ParamByName("D")->SetAsString(Case.Text);
      Query->Open();
      EXPECT_EQ(Ids(*Query), Case.Ids);
    }
    if (!Typed) Database->Commit();
  }
  TOwned<TQuery> NoDate = MakeQuery("SELECT \"ID\" FROM \"Visits\" WHERE \"Day\" = :D");
  NoDate->ParamByName("D")->SetDataType(ftDate);
  for (const char* Text : {"soon", "1999-01-03x"}) {
    SCOPED_TRACE(Text);
    NoDate->ParamByName("D")->SetAsString(Text);
    EXPECT_THROW(NoDate->Open(), EConvertError);
  }
}

// Where the locale writes a dot between hours and minutes as between days and months, a time
// typed for a column of times ("10.11") is that time, found and written as such, whether given as
// a plain text or typed as a time: read as a date first, it became midnight (and the PostgreSQL
// server refused a time it does not read, "23.59"). A date-time gives its time of day.
TEST_P(TQueryTest, TimeTextsInTheLocalesFormatMeetColumnsOfTimes) {
  TOwned<TTable> Table = MakeTable("Shifts");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("Starts", ftTime, 0, false);
  Table->CreateTable();
  Table->Open();
  Table->AppendRecord({1, EncodeTime(9, 30, 0, 0)});
  Table->AppendRecord({2, EncodeTime(10, 11, 0, 0)});
  Table->AppendRecord({3, EncodeTime(23, 59, 0, 0)});
  Table->Close();
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.ShortDateFormat = "d.M.yyyy";
  Settings.DateSeparator = '.';
  Settings.TimeSeparator = '.';
  const TScopedFormatSettings Locale(Settings);
  struct TCase {
    const char* Where;
    const char* Text;
    std::vector<int> Ids;
  };
  const TCase Cases[] = {
      {"\"Starts\" = :T", "10.11", {2}},        {"\"Starts\" = :T", "9.30", {1}},
      {"\"Starts\" = :T", "23.59", {3}},        {"\"Starts\" < :T", "10.11", {1}},
      {"\"Starts\" = :T", "10.11.00", {2}},     {"\"Starts\" = :T", "3.1.1999 10.11", {2}},
      {"\"Starts\" >= :T", "10:11:00", {2, 3}},
  };
  for (const bool Typed : {false, true}) {
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Where) + " with " + Case.Text + (Typed ? ", typed" : ""));
      TOwned<TQuery> Query =
          MakeQuery(std::string("SELECT \"ID\" FROM \"Shifts\" WHERE ") + Case.Where + " ORDER BY 1");
      if (Typed) Query->ParamByName("T")->SetDataType(ftTime);
      Query->ParamByName("T")->SetAsString(Case.Text);
      Query->Open();
      EXPECT_EQ(Ids(*Query), Case.Ids);
    }
    // Written, each time lands as typed (and the last one leaves the row as it was).
    for (const char* Text : {"12.45", "23.59"}) {
      TOwned<TQuery> Write = MakeQuery("UPDATE \"Shifts\" SET \"Starts\" = :T WHERE \"ID\" = 3");
      if (Typed) Write->ParamByName("T")->SetDataType(ftTime);
      Write->ParamByName("T")->SetAsString(Text);
      Write->ExecSQL();
      TOwned<TTable> Read = MakeTable("Shifts");
      Read->Open();
      ASSERT_TRUE(Read->Locate("ID", 3, {}));
      EXPECT_EQ(FormatDateTime("hh:nn", Read->FieldByName("Starts")->AsDateTime()), Text);
    }
  }
}

// A time alone given for a date-time column is that time of day 0 (30 December 1899), as the
// program reads a time typed into a date-time field and sends a date-time parameter: SQLite
// wrote and found it so, while the PostgreSQL server refused the plain text it was sent.
TEST_P(TQueryTest, ATimeAloneMeetsADateTimeColumnAsThatTimeOfDayZero) {
  TOwned<TTable> Table = MakeTable("Alarms");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("Stamp", ftDateTime, 0, false);
  Table->CreateTable();
  Table->Open();
  const TDateTime HalfPastNine = EncodeTime(9, 30, 0, 0);
  Table->AppendRecord({1, EncodeDate(1999, 1, 3) + HalfPastNine});
  Table->Append();
  Table->FieldByName("ID")->SetAsInteger(2);
  Table->FieldByName("Stamp")->SetAsString("09:30");
  Table->Post();
  Table->Close();
  for (const bool Typed : {false, true}) {
    SCOPED_TRACE(Typed ? "typed as a date-time" : "a plain text");
    const int Id = Typed ? 4 : 3;
    TOwned<TQuery> Write = MakeQuery("INSERT INTO \"Alarms\" VALUES (:N, :D)");
    Write->ParamByName("N")->SetAsInteger(Id);
    if (Typed) Write->ParamByName("D")->SetDataType(ftDateTime);
    Write->ParamByName("D")->SetAsString("09:30");
    Write->ExecSQL();
    TOwned<TQuery> Find = MakeQuery("SELECT \"ID\" FROM \"Alarms\" WHERE \"Stamp\" = :D ORDER BY 1");
    if (Typed) Find->ParamByName("D")->SetDataType(ftDateTime);
    Find->ParamByName("D")->SetAsString("09:30");
    Find->Open();
    EXPECT_EQ(Ids(*Find), Typed ? (std::vector<int>{2, 3, 4}) : (std::vector<int>{2, 3}));
  }
  TOwned<TTable> Read = MakeTable("Alarms");
  Read->Open();
  for (const int Id : {2, 3, 4}) {
    SCOPED_TRACE(Id);
    ASSERT_TRUE(Read->Locate("ID", Id, {}));
    EXPECT_EQ(Read->FieldByName("Stamp")->AsDateTime(), HalfPastNine);
  }
}

// A flag or bytes given as plain text meet a BOOLEAN or BLOB column as that column keeps its
// values: on SQLite a flag's text never equalled the 0 or 1 of the column and was written as a
// text, bytes given as text never equalled bytes; the PostgreSQL server read a backslash in bytes
// as an escape, changing "\x4142" into "AB" and refusing "a\x41".
TEST_P(TQueryTest, FlagsAndBytesGivenAsTextMeetTheirColumns) {
  TOwned<TTable> Table = MakeTable("Flags");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("On", ftBoolean, 0, false);
  Table->FieldDefs()->Add("Data", ftBlob, 0, false);
  Table->CreateTable();
  Table->Open();
  Table->AppendRecord({1, true, std::string("ab")});
  Table->AppendRecord({2, false, std::string("a\\x41")});
  Table->Close();
  const auto Find = [](const char* Where, const std::function<void(TParam*)>& Give) {
    TOwned<TQuery> Query =
        MakeQuery(std::string("SELECT \"ID\" FROM \"Flags\" WHERE ") + Where + " ORDER BY 1");
    Give(Query->ParamByName("P"));
    Query->Open();
    return Ids(*Query);
  };
  const auto Text = [](const char* Value) { return [Value](TParam* Param) { Param->SetAsString(Value); }; };
  const std::pair<const char*, std::vector<int>> Flags[] = {
      {"True", {1}}, {"true", {1}}, {"T", {1}}, {"1", {1}}, {"False", {2}}, {"f", {2}}, {"0", {2}}};
  for (const auto& [Flag, Ids] : Flags) {
    SCOPED_TRACE(Flag);
    EXPECT_EQ(Find("\"On\" = :P", Text(Flag)), Ids);
  }
  const std::pair<const char*, std::vector<int>> Bytes[] = {{"ab", {1}}, {"a\\x41", {2}}, {"\\x61", {}}};
  for (const auto& [Value, Ids] : Bytes) {
    SCOPED_TRACE(Value);
    EXPECT_EQ(Find("\"Data\" = :P", Text(Value)), Ids);
  }
  // Written as text, each is stored as the column's own value: found by a typed flag and bytes.
  TOwned<TQuery> Update = MakeQuery("UPDATE \"Flags\" SET \"On\" = :On WHERE \"ID\" = 2");
  Update->ParamByName("On")->SetAsString("TRUE");
  Update->ExecSQL();
  TOwned<TQuery> Insert = MakeQuery("INSERT INTO \"Flags\" VALUES (3, :On, :Data)");
  Insert->ParamByName("On")->SetAsString("false");
  Insert->ParamByName("Data")->SetAsString("\\x4142");
  Insert->ExecSQL();
  EXPECT_EQ(Find("\"On\" = :P", [](TParam* Param) { Param->SetAsBoolean(true); }), (std::vector<int>{1, 2}));
  EXPECT_EQ(Find("\"On\" = :P", [](TParam* Param) { Param->SetAsBoolean(false); }), (std::vector<int>{3}));
  EXPECT_EQ(Find("\"Data\" = :P",
                 [](TParam* Param) {
                   Param->SetDataType(ftBlob);
                   Param->SetAsString("\\x4142");
                 }),
            (std::vector<int>{3}));
}

// A parameter typed as a number or a flag whose text the engine's form does not read is sent as
// the value AsFloat, AsInteger and AsBoolean read from it ("2,5" where the locale writes a decimal
// comma), not as the text, which SQLite stored in the column and the PostgreSQL server refused; a
// text that is no number is the conversion error, and nothing is written.
TEST_P(TQueryTest, TypedNumberAndFlagTextsAreSentAsTheirValues) {
  TOwned<TTable> Table = MakeTable("Prices");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("Price", ftFloat, 0, false);
  Table->FieldDefs()->Add("Qty", ftInteger, 0, false);
  Table->FieldDefs()->Add("Big", ftLargeint, 0, false);
  Table->FieldDefs()->Add("On", ftBoolean, 0, false);
  Table->CreateTable();
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.DecimalSeparator = ',';
  const TScopedFormatSettings Locale(Settings);
  const auto Insert = [](const char* Price, const char* Qty) {
    TOwned<TQuery> Query = MakeQuery("INSERT INTO \"Prices\" VALUES (1, :Price, :Qty, :Big, :On)");
    const std::pair<const char*, TFieldType> Types[] = {
        {"Price", ftFloat}, {"Qty", ftInteger}, {"Big", ftLargeint}, {"On", ftBoolean}};
    for (const auto& [Name, Type] : Types) Query->ParamByName(Name)->SetDataType(Type);
    Query->ParamByName("Price")->SetAsString(Price);
    Query->ParamByName("Qty")->SetAsString(Qty);
    Query->ParamByName("Big")->SetAsString("5000000000,4");
    Query->ParamByName("On")->SetAsString("-1");
    Query->ExecSQL();
  };
  EXPECT_THROW(Insert("twelve", "7"), EConvertError);
  EXPECT_THROW(Insert("2,5", "7 apples"), EConvertError);
  Insert("2,5", "6,5");
  TOwned<TTable> Read = MakeTable("Prices");
  Read->Open();
  ASSERT_EQ(Read->RecordCount(), 1);
  EXPECT_DOUBLE_EQ(Read->FieldByName("Price")->AsFloat(), 2.5);
  EXPECT_EQ(Read->FieldByName("Qty")->AsInteger(), 7);
  EXPECT_EQ(Read->FieldByName("Big")->AsLargeInt(), 5000000000);
  EXPECT_TRUE(Read->FieldByName("On")->AsBoolean());
}

// A word the program does not read as a flag ("yes", "on") is refused for a BOOLEAN column on
// both engines with the conversion error, as a parameter typed as a flag refuses it: SQLite stored
// such a text, which read back as no value, while the PostgreSQL server read it as a flag.
TEST_P(TQueryTest, WordsThatAreNoFlagsAreRefusedForABooleanColumn) {
  TOwned<TTable> Table = MakeTable("Switches");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("On", ftBoolean, 0, false);
  Table->FieldDefs()->Add("Name", ftString, 10, false);
  Table->CreateTable();
  Table->Open();
  Table->AppendRecord({1, true, std::string("yes")});
  Table->AppendRecord({2, false, std::string("on")});
  Table->Close();
  // Inside a transaction, which a refusal must leave usable.
  Database->StartTransaction();
  for (const char* Word : {"yes", "on", "No", " off ", "y", "tr"}) {
    SCOPED_TRACE(Word);
    TOwned<TQuery> Find = MakeQuery("SELECT \"ID\" FROM \"Switches\" WHERE \"On\" = :P");
    Find->ParamByName("P")->SetAsString(Word);
    EXPECT_THROW(Find->Open(), EConvertError);
    TOwned<TQuery> Update = MakeQuery("UPDATE \"Switches\" SET \"On\" = :P WHERE \"ID\" = 2");
    Update->ParamByName("P")->SetAsString(Word);
    EXPECT_THROW(Update->ExecSQL(), EConvertError);
  }
  // The same words still meet a column of texts as texts, and flags the program reads still work.
  TOwned<TQuery> ByName = MakeQuery("SELECT \"ID\" FROM \"Switches\" WHERE \"Name\" = :P");
  ByName->ParamByName("P")->SetAsString("on");
  ByName->Open();
  EXPECT_EQ(Ids(*ByName), std::vector<int>{2});
  TOwned<TQuery> Update = MakeQuery("UPDATE \"Switches\" SET \"On\" = :P WHERE \"ID\" = 2");
  Update->ParamByName("P")->SetAsString("True");
  Update->ExecSQL();
  Database->Commit();
  TOwned<TQuery> All = MakeQuery("SELECT \"ID\" FROM \"Switches\" WHERE \"On\" = :P ORDER BY 1");
  All->ParamByName("P")->SetAsBoolean(true);
  All->Open();
  EXPECT_EQ(Ids(*All), (std::vector<int>{1, 2}));
}

// A parameter holding a date as text reads as that date, in the locale's formats as typed or in
// the engine's form, as it is sent; a text that names no date or time is a conversion error, not
// the day 0.
TEST(QueryParams, ADateTextReadsAsItsDate) {
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.DateSeparator = '.';
  Settings.ShortDateFormat = "dd.MM.yyyy";
  const TScopedFormatSettings Locale(Settings);
  const TDateTime Day = EncodeDate(1999, 1, 3);
  const TDateTime HalfPastTwo = EncodeTime(14, 30, 0, 0);
  struct TCase {
    const char* Text;
    TDateTime Expected;
  };
  const TCase Cases[] = {
      {"03.01.1999", Day},
      {"3.1.99", Day},
      {"03.01.1999 14:30", Day + HalfPastTwo},
      {"1999-01-03", Day},
      {"1999-01-03 14:30:00", Day + HalfPastTwo},
      {"14:30", HalfPastTwo},
      {"30.12.1899", 0},
  };
  TParams Params(nullptr);
  TParam* Param = Params.CreateParam(ftUnknown, "D", ptInput);
  for (const TFieldType Type : {ftString, ftDateTime}) {
    Param->SetDataType(Type);
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Text) + (Type == ftString ? "" : ", typed as a date-time"));
      Param->SetAsString(Case.Text);
      EXPECT_NEAR(Param->AsDateTime(), Case.Expected, 1e-9);
    }
    // A date in the engine's form followed by anything else is no date either.
    for (const char* Text : {"soon", "", "31.02.1999", "36163.5", "03.01.1999 25:00", "1999-01-03x",
                             "1999-01-03 14:30:00 and more"}) {
      SCOPED_TRACE(std::string("no date: \"") + Text + "\"");
      Param->SetAsString(Text);
      EXPECT_THROW(Param->AsDateTime(), EConvertError);
    }
  }
  // Numbers and dates given as such read as they are; a null as 0.
  Param->SetAsDateTime(Day + HalfPastTwo);
  EXPECT_DOUBLE_EQ(Param->AsDateTime(), Day + HalfPastTwo);
  Param->SetAsFloat(36163.5);
  EXPECT_DOUBLE_EQ(Param->AsDateTime(), 36163.5);
  Param->Clear();
  EXPECT_EQ(Param->AsDateTime(), 0);
}

// A two-digit year typed for a query falls in 1950 to 2049, as the date editors place it, whatever
// the current year: on a sliding window "03.01.60" meant 2060 in 2026 where the editors read 1960.
// Both a parameter typed as a date and a plain text meeting a column of dates read it so.
TEST(QueryParams, TwoDigitYearsFallFrom1950AsInTheDateEditors) {
  TScopedManualClock Clock(EncodeDate(2026, 1, 5));
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.DateSeparator = '.';
  Settings.ShortDateFormat = "dd.MM.yyyy";
  const TScopedFormatSettings Locale(Settings);
  struct TCase {
    const char* Text;
    const char* Sent;
  };
  const TCase Cases[] = {
      {"03.01.60", "1960-01-03"}, {"03.01.50", "1950-01-03"}, {"03.01.49", "2049-01-03"},
      {"03.01.00", "2000-01-03"}, {"03.01.99", "1999-01-03"}, {"03.01.1960", "1960-01-03"},
  };
  TParams Params(nullptr);
  TParam* Param = Params.CreateParam(ftDate, "D", ptInput);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Param->SetAsString(Case.Text);
    EXPECT_EQ(EngineDateText(Param->AsDateTime()), Case.Sent);
    EXPECT_EQ(Param->EngineValue(), TFieldValue(std::string(Case.Sent)));
    EXPECT_EQ(EngineDateForColumn(TFieldValue(std::string(Case.Text)), ftDate),
              TFieldValue(std::string(Case.Sent)));
  }
  Param->SetDataType(ftDateTime);
  Param->SetAsString("03.01.60 14:30");
  EXPECT_EQ(Param->EngineValue(), TFieldValue(std::string("1960-01-03 14:30:00.000")));
}

// A time alone names no day: written in the engine's form ("09:30") or the locale's ("9:30"), it
// is refused for a date parameter and a column of dates alike, where the engine's form once went
// out as 30 December 1899. For a time, or a date-time parameter, it stays the time of day it was.
TEST(QueryParams, ATimeAloneIsNoDateInEitherForm) {
  struct TCase {
    const char* Text;
    const char* Time;
  };
  const TCase Cases[] = {{"9:30", "09:30:00.000"},
                         {"09:30", "09:30:00.000"},
                         {"09:30:00", "09:30:00.000"},
                         {"23:59:59.5", "23:59:59.500"}};
  TParams Params(nullptr);
  TParam* Param = Params.CreateParam(ftDate, "D", ptInput);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const TFieldValue Text{std::string(Case.Text)};
    const std::string Refused = std::string("'") + Case.Text + "' is not a valid date";
    Param->SetDataType(ftDate);
    Param->SetAsString(Case.Text);
    for (const auto& Send : {std::function<void()>([&] { Param->EngineValue(); }),
                             std::function<void()>([&] { EngineDateForColumn(Text, ftDate); })}) {
      try {
        Send();
        ADD_FAILURE() << "sent as a date";
      } catch (const EConvertError& Error) {
        EXPECT_EQ(Error.Message(), Refused);
      }
    }
    Param->SetDataType(ftTime);
    Param->SetAsString(Case.Text);
    EXPECT_EQ(Param->EngineValue(), TFieldValue(std::string(Case.Time)));
    EXPECT_EQ(EngineDateForColumn(Text, ftTime), TFieldValue(std::string(Case.Time)));
    const TFieldValue Moment{std::string("1899-12-30 ") + Case.Time};
    Param->SetDataType(ftDateTime);
    Param->SetAsString(Case.Text);
    EXPECT_EQ(Param->EngineValue(), Moment);
  }
}

// A parameter's number read back: numbers, number texts in the engine's form or the locale's, and
// a null read as before; a text that is no number is the conversion error, not the value 0.
TEST(QueryParams, ANumberTextReadsAsItsNumberAndAnyOtherTextIsAnError) {
  TFormatSettings Settings = DefaultFormatSettings();
  Settings.DecimalSeparator = ',';
  const TScopedFormatSettings Locale(Settings);
  struct TCase {
    const char* Text;
    double Float;
    int32_t Integer;
  };
  const TCase Numbers[] = {
      {"12", 12, 12},
      {" -7 ", -7, -7},
      {"2.5", 2.5, 3},
      {"2,5", 2.5, 3},
      {"1e3", 1000, 1000},
      {"0", 0, 0},
      {"2147483647", 2147483647.0, INT32_MAX},
      {"-2147483648", -2147483648.0, INT32_MIN},
  };
  TParams Params(nullptr);
  TParam* Param = Params.CreateParam(ftUnknown, "N", ptInput);
  for (const TFieldType Type : {ftString, ftFloat, ftInteger}) {
    Param->SetDataType(Type);
    for (const TCase& Case : Numbers) {
      SCOPED_TRACE(std::string("\"") + Case.Text + "\", type " + std::to_string(Type));
      Param->SetAsString(Case.Text);
      EXPECT_DOUBLE_EQ(Param->AsFloat(), Case.Float);
      EXPECT_EQ(Param->AsInteger(), Case.Integer);
    }
    for (const char* Text : {"twelve", "", "12abc", "1.2.3", "--1"}) {
      SCOPED_TRACE(std::string("no number: \"") + Text + "\", type " + std::to_string(Type));
      Param->SetAsString(Text);
      EXPECT_THROW(Param->AsFloat(), EConvertError);
      EXPECT_THROW(Param->AsInteger(), EConvertError);
    }
  }
  // Outside an integer's range: the float reads, the integer is an error rather than 0 or the
  // number's low bits.
  const std::pair<const char*, double> TooLarge[] = {
      {"1e30", 1e30}, {"3000000000", 3e9}, {"-2147483649", -2147483649.0}, {"2147483647.5", 2147483647.5}};
  for (const auto& [Text, Float] : TooLarge) {
    SCOPED_TRACE(std::string("too large: \"") + Text + "\"");
    Param->SetAsString(Text);
    EXPECT_DOUBLE_EQ(Param->AsFloat(), Float);
    EXPECT_THROW(Param->AsInteger(), EConvertError);
  }
  // The same numbers given as numbers: past the integer's range the conversion error as for their
  // texts, not their low bits (3000000000 read as -1294967296) nor 0 for a float no integer holds.
  const std::pair<TFieldValue, double> Given[] = {
      {3e9, 3e9},
      {-2147483649.0, -2147483649.0},
      {2147483647.5, 2147483647.5},
      {1e30, 1e30},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
      {int64_t{5000000000}, 5e9},
      {int64_t{INT32_MIN} - 1, -2147483649.0}};
  for (const auto& [Value, Float] : Given) {
    SCOPED_TRACE("too large: " + Value.ToText());
    Param->SetValue(Value);
    if (std::isfinite(Float)) {
      EXPECT_DOUBLE_EQ(Param->AsFloat(), Float);
    }
    EXPECT_THROW(Param->AsInteger(), EConvertError);
  }
  Param->SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_THROW(Param->AsInteger(), EConvertError);
  Param->SetValue(int64_t{INT32_MIN});
  EXPECT_EQ(Param->AsInteger(), INT32_MIN);
  Param->SetAsFloat(2147483646.5);
  EXPECT_EQ(Param->AsInteger(), INT32_MAX);
  // Values given as numbers, flags and nulls read as they are.
  Param->SetAsFloat(36163.5);
  EXPECT_DOUBLE_EQ(Param->AsFloat(), 36163.5);
  Param->SetAsInteger(-42);
  EXPECT_EQ(Param->AsInteger(), -42);
  EXPECT_DOUBLE_EQ(Param->AsFloat(), -42);
  Param->SetAsBoolean(true);
  EXPECT_EQ(Param->AsInteger(), 1);
  Param->Clear();
  EXPECT_EQ(Param->AsFloat(), 0);
  EXPECT_EQ(Param->AsInteger(), 0);
}

// A parameter's flag read back: true and false texts in any case, number texts, numbers, flags and
// a null read as before; any other text is the conversion error, not the value false.
TEST(QueryParams, AFlagTextReadsAsItsFlagAndAnyOtherTextIsAnError) {
  const std::pair<const char*, bool> Flags[] = {
      {"true", true},   {"True", true},   {"TRUE", true}, {"tRuE", true}, {"t", true},
      {" true ", true}, {"1", true},      {"-1", true},   {"2", true},    {"false", false},
      {"FALSE", false}, {"fAlSe", false}, {"f", false},   {"0", false},   {" 0 ", false},
  };
  TParams Params(nullptr);
  TParam* Param = Params.CreateParam(ftUnknown, "B", ptInput);
  for (const TFieldType Type : {ftString, ftBoolean}) {
    Param->SetDataType(Type);
    for (const auto& [Text, Flag] : Flags) {
      SCOPED_TRACE(std::string("\"") + Text + "\", type " + std::to_string(Type));
      Param->SetAsString(Text);
      EXPECT_EQ(Param->AsBoolean(), Flag);
    }
    for (const char* Text : {"yes", "no", "", "maybe", "truex", "on"}) {
      SCOPED_TRACE(std::string("no flag: \"") + Text + "\", type " + std::to_string(Type));
      Param->SetAsString(Text);
      EXPECT_THROW(Param->AsBoolean(), EConvertError);
    }
  }
  Param->SetAsBoolean(true);
  EXPECT_TRUE(Param->AsBoolean());
  Param->SetAsBoolean(false);
  EXPECT_FALSE(Param->AsBoolean());
  Param->SetAsInteger(0);
  EXPECT_FALSE(Param->AsBoolean());
  Param->SetAsFloat(0.5);
  EXPECT_TRUE(Param->AsBoolean());
  Param->Clear();
  EXPECT_FALSE(Param->AsBoolean());
}

// A parameter whose type the statement alone does not tell (compared with null only) takes the
// type it was given, inside a transaction as well; on PostgreSQL, parameters in an array too.
TEST_P(TQueryTest, ParametersTakeTheTypeTheyWereGiven) {
  CreatePeople();
  TOwned<TQuery> Query =
      MakeQuery("SELECT \"ID\" FROM \"People\" WHERE (:City IS NULL OR \"City\" = :City) ORDER BY \"ID\"");
  TParam* City = Query->ParamByName("City");
  City->SetDataType(ftString);
  for (const bool InTransaction : {false, true}) {
    SCOPED_TRACE(InTransaction ? "in a transaction" : "on its own");
    if (InTransaction) Database->StartTransaction();
    City->Clear();
    Query->Open();
    EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    Query->Close();
    City->SetAsString("Oslo");
    Query->Open();
    EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 3, 5}));
    Query->Close();
    if (InTransaction) Database->Commit();
  }
  // A number given as text still finds its row: the statement's own type comes first.
  TOwned<TQuery> ByText = MakeQuery("SELECT \"ID\" FROM \"People\" WHERE \"ID\" = :ID");
  ByText->ParamByName("ID")->SetAsString("3");
  ByText->Open();
  EXPECT_EQ(Ids(*ByText), (std::vector<int>{3}));
  if (GetParam() != TBackend::PostgreSQL) return;
  TOwned<TQuery> Array =
      MakeQuery("SELECT \"ID\" FROM \"People\" WHERE \"Age\" = ANY(ARRAY[:A, :B]) ORDER BY \"ID\"");
  ASSERT_EQ(Array->ParamCount(), 2);
  Array->ParamByName("A")->SetAsInteger(25);
  Array->ParamByName("B")->SetAsInteger(52);
  Array->Open();
  EXPECT_EQ(Ids(*Array), (std::vector<int>{2, 4, 5}));
}

// A parameter the program forgot to give a value is an error, not a null written to the row; a
// parameter cleared on purpose is a null.
TEST_P(TQueryTest, AParameterWithoutAValueIsRefused) {
  CreatePeople();
  TOwned<TQuery> Update = MakeQuery("UPDATE \"People\" SET \"Age\" = :Age WHERE \"ID\" = :ID");
  Update->ParamByName("ID")->SetAsInteger(3);
  try {
    Update->ExecSQL();
    ADD_FAILURE() << "ran without a value for Age";
  } catch (const EDatabaseError& Error) {
    EXPECT_NE(Error.Message().find("'Age'"), std::string::npos) << Error.Message();
  }
  TOwned<TQuery> Select = MakeQuery("SELECT \"ID\" FROM \"People\" WHERE \"Age\" = :Age");
  EXPECT_THROW(Select->Open(), EDatabaseError);
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  ASSERT_TRUE(Table->Locate("ID", 3, {}));
  EXPECT_EQ(Table->FieldByName("Age")->AsInteger(), 31);
  Update->ParamByName("Age")->Clear();
  Update->ExecSQL();
  EXPECT_EQ(Update->RowsAffected(), 1);
  Table->Refresh();
  EXPECT_TRUE(Table->FieldByName("Age")->IsNull());
  // A marker of the database's own that no named parameter stands for has no value either.
  TOwned<TQuery> Marker =
      MakeQuery(GetParam() == TBackend::SQLite ? "SELECT \"ID\" FROM \"People\" WHERE \"ID\" = ?"
                                               : "SELECT \"ID\" FROM \"People\" WHERE \"ID\" = $1");
  EXPECT_THROW(Marker->Open(), EDatabaseError);
}

// Bytes given to a parameter of a binary type reach the database as bytes, whatever they hold
// (a NUL, a high byte, what looks like an escape): written whole and equal to the same bytes
// stored through a table.
TEST_P(TQueryTest, BinaryParametersAreSentAsBytes) {
  TOwned<TTable> Table = MakeTable("Pictures");
  Table->FieldDefs()->Add("ID", ftInteger, 0, false);
  Table->FieldDefs()->Add("Data", ftBlob, 0, false);
  Table->CreateTable();
  Table->Open();
  const std::string Bytes("ab\0\xff\\x", 6);
  Table->AppendRecord({1, Bytes});
  TOwned<TQuery> Insert = MakeQuery("INSERT INTO \"Pictures\" (\"ID\", \"Data\") VALUES (2, :Data)");
  Insert->ParamByName("Data")->SetDataType(ftBlob);
  Insert->ParamByName("Data")->SetAsString(Bytes);
  Insert->ExecSQL();
  TOwned<TQuery> Select =
      MakeQuery("SELECT \"ID\", \"Data\" FROM \"Pictures\" WHERE \"Data\" = :Data ORDER BY 1");
  Select->ParamByName("Data")->SetDataType(ftBlob);
  Select->ParamByName("Data")->SetAsString(Bytes);
  Select->Open();
  EXPECT_EQ(Ids(*Select), (std::vector<int>{1, 2}));
  Select->First();
  for (; !Select->Eof(); Select->Next()) EXPECT_EQ(Select->FieldByName("Data")->AsString(), Bytes);
}

TEST_P(TQueryTest, LiveResultsWriteBackToTheirTable) {
  CreatePeople();
  TOwned<TQuery> Query =
      MakeQuery("SELECT \"ID\", \"Name\" FROM \"People\" WHERE \"Age\" < 30 ORDER BY \"ID\"");
  Query->SetRequestLive(true);
  Query->Open();
  ASSERT_TRUE(Query->CanModify());
  Query->Locate("ID", 5, {});
  Query->Edit();
  Query->FieldByName("Name")->SetAsString("Baker");
  Query->Post();
  Query->Append();
  Query->FieldByName("Name")->SetAsString("New");
  Query->Post();
  EXPECT_EQ(Query->FieldByName("ID")->AsInteger(), 8);
  Query->First();
  Query->Delete();
  // The live result with a WHERE clause takes no extra filter.
  TEngineFilterHandle Handle = 0;
  EXPECT_EQ(Query->Handle()->AddFilter(
                nullptr, 1, false, nullptr, 0, [](void*, const TEngineRecord&) { return 1; }, Handle),
            engFilterRefused);
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(Table->Locate("ID", 5, {}));
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Baker");
  // A join cannot be live: the result is read-only.
  TOwned<TQuery> Join =
      MakeQuery("SELECT a.\"ID\", b.\"Name\" FROM \"People\" a JOIN \"People\" b ON a.\"ID\" = b.\"ID\"");
  Join->SetRequestLive(true);
  Join->Open();
  EXPECT_FALSE(Join->CanModify());
  // Nor can a computed column; finding that out must not run the statement twice (a sequence
  // would move on twice), on its own or inside a transaction.
  if (GetParam() != TBackend::PostgreSQL) return;
  Database->Execute("CREATE SEQUENCE \"Counter\"");
  TOwned<TQuery> Counted =
      MakeQuery("SELECT nextval('\"Counter\"') AS \"N\", \"ID\" FROM \"People\" WHERE \"ID\" = 1");
  Counted->SetRequestLive(true);
  for (int Expected : {1, 2}) {
    if (Expected == 2) Database->StartTransaction();
    Counted->Open();
    EXPECT_FALSE(Counted->CanModify());
    EXPECT_EQ(Counted->FieldByName("N")->AsInteger(), Expected);
    Counted->Close();
  }
  Database->Commit();
}

TEST_P(TQueryTest, StatementsWithoutResultsAndStatementsThatFail) {
  CreatePeople();
  TOwned<TQuery> Update = MakeQuery("UPDATE \"People\" SET \"Age\" = \"Age\" + 1 WHERE \"City\" = :City");
  Update->ParamByName("City")->SetAsString("Bergen");
  Update->ExecSQL();
  EXPECT_EQ(Update->RowsAffected(), 3);
  // Open on a statement without a result set is refused (after running it, as engines do).
  EXPECT_THROW(Update->Open(), EDatabaseError);
  EXPECT_FALSE(Update->Active());

  TOwned<TQuery> Broken = MakeQuery("SELEC nothing FROM nowhere");
  try {
    Broken->Open();
    ADD_FAILURE() << "bad SQL opened";
  } catch (const EDBEngineError& Error) {
    EXPECT_EQ(Error.ErrorCode(), engPrepareFailed);
  }
  EXPECT_FALSE(Broken->Active());
  EXPECT_THROW(Broken->Prepare(), EDBEngineError);
  TOwned<TQuery> Missing = MakeQuery("SELECT * FROM \"NoSuchTable\"");
  EXPECT_THROW(Missing->Open(), EDBEngineError);
  TOwned<TQuery> Empty = MakeQuery("  ");
  EXPECT_THROW(Empty->Open(), EDatabaseError);
}

TEST_P(TQueryTest, DetailQueryTakesParametersFromItsDataSource) {
  CreatePeople();
  TOwned<TTable> Master = MakeTable("People", "ByCityName");
  Master->Open();
  TOwned<TDataSource> Source(new TDataSource(nullptr));
  Source->SetDataSet(Master.get());
  TOwned<TQuery> Detail = MakeQuery("SELECT \"ID\" FROM \"People\" WHERE \"City\" = :City ORDER BY \"ID\"");
  Detail->SetDataSource(Source.get());
  Detail->Open();
  EXPECT_EQ(Ids(*Detail), (std::vector<int>{2, 4, 7}));
  Master->FindKey({"Oslo"});
  EXPECT_EQ(Ids(*Detail), (std::vector<int>{1, 3, 5}));
}

TEST_P(TQueryTest, StoredProcedures) {
  CreatePeople();
  if (GetParam() == TBackend::SQLite) {
    static_cast<TSQLiteConnection*>(Database->Connection())
        ->StoreProcedure("OlderThan", "SELECT \"ID\" FROM \"People\" WHERE \"Age\" > :Age ORDER BY \"ID\"");
  } else {
    Database->Execute(
        "CREATE FUNCTION \"OlderThan\"(\"Age\" integer) RETURNS TABLE(\"ID\" integer) LANGUAGE sql AS "
        "'SELECT p.\"ID\" FROM \"People\" p WHERE p.\"Age\" > $1 ORDER BY 1'");
  }
  TOwned<TStoredProc> Proc(new TStoredProc(nullptr));
  Proc->SetDatabaseName("kvtest");
  Proc->SetStoredProcName("OlderThan");
  Proc->Prepare();
  ASSERT_EQ(Proc->ParamCount(), 1);
  Proc->ParamByName("Age")->SetAsInteger(35);
  Proc->Open();
  EXPECT_EQ(Ids(*Proc), (std::vector<int>{1, 4}));
  EXPECT_FALSE(Proc->CanModify());
  TOwned<TStoredProc> Missing(new TStoredProc(nullptr));
  Missing->SetDatabaseName("kvtest");
  Missing->SetStoredProcName("Nothing");
  EXPECT_THROW(Missing->Open(), EDatabaseError);
  if (GetParam() != TBackend::PostgreSQL) return;
  // A function's arguments without names count, named by their place; INOUT and OUT values come
  // back after ExecProc; a procedure (not a function) runs as well.
  Database->Execute(
      "CREATE FUNCTION \"Above\"(integer) RETURNS TABLE(\"ID\" integer) LANGUAGE sql AS "
      "'SELECT p.\"ID\" FROM \"People\" p WHERE p.\"Age\" > $1 ORDER BY 1'");
  Database->Execute(
      "CREATE FUNCTION \"Twice\"(INOUT \"X\" integer, OUT \"Y\" integer) LANGUAGE plpgsql AS "
      "$$BEGIN \"Y\" := \"X\" * 2; \"X\" := \"X\" + 1; END$$");
  Database->Execute(
      "CREATE PROCEDURE \"Older\"(\"Years\" integer) LANGUAGE sql AS "
      "'UPDATE \"People\" SET \"Age\" = \"Age\" + $1'");
  TOwned<TStoredProc> Above(new TStoredProc(nullptr));
  Above->SetDatabaseName("kvtest");
  Above->SetStoredProcName("Above");
  Above->Prepare();
  ASSERT_EQ(Above->ParamCount(), 1);
  Above->Params()->Items(0)->SetAsInteger(35);
  Above->Open();
  EXPECT_EQ(Ids(*Above), (std::vector<int>{1, 4}));
  TOwned<TStoredProc> Twice(new TStoredProc(nullptr));
  Twice->SetDatabaseName("kvtest");
  Twice->SetStoredProcName("Twice");
  Twice->Prepare();
  ASSERT_EQ(Twice->ParamCount(), 2);
  EXPECT_EQ(Twice->ParamByName("X")->ParamType(), ptInputOutput);
  EXPECT_EQ(Twice->ParamByName("Y")->ParamType(), ptOutput);
  Twice->ParamByName("X")->SetAsInteger(20);
  Twice->ExecProc();
  EXPECT_EQ(Twice->ParamByName("X")->AsInteger(), 21);
  EXPECT_EQ(Twice->ParamByName("Y")->AsInteger(), 40);
  TOwned<TStoredProc> Older(new TStoredProc(nullptr));
  Older->SetDatabaseName("kvtest");
  Older->SetStoredProcName("Older");
  Older->Prepare();
  ASSERT_EQ(Older->ParamCount(), 1);
  Older->ParamByName("Years")->SetAsInteger(1);
  Older->ExecProc();
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  ASSERT_TRUE(Table->Locate("ID", 7, {}));
  EXPECT_EQ(Table->FieldByName("Age")->AsInteger(), 20);
}

TEST_P(TQueryTest, EngineStatementsAndAnswerTables) {
  CreatePeople();
  TEngineConnection& Connection = *Database->Connection();
  TEngineStatement Qbe(Connection, TEngineQueryLanguage::QBE);
  EXPECT_EQ(Qbe.SetOption(stmtAuxiliaryTables, 0), engOK);
  EXPECT_EQ(Qbe.SetOption(stmtBlankAsZero, 1), engOK);
  EXPECT_EQ(Qbe.SetOption(12345, 1), engInvalidOption);
  EXPECT_EQ(Qbe.Prepare("Query\r\nPeople | Name |\r\n | Check |\r\nEndQuery"), engQueryLanguageUnknown);
  std::unique_ptr<TEngineCursor> Cursor;
  EXPECT_EQ(Qbe.Execute(Cursor), engInvalidHandle);
  EXPECT_FALSE(Cursor);

  TEngineStatement Bad(Connection, TEngineQueryLanguage::SQL);
  EXPECT_EQ(Bad.Prepare("SELECT FROM WHERE"), engPrepareFailed);
  EXPECT_FALSE(Bad.ErrorText().empty());

  TEngineStatement Action(Connection, TEngineQueryLanguage::SQL);
  ASSERT_EQ(Action.Prepare("DELETE FROM \"People\" WHERE \"ID\" = 7"), engOK);
  ASSERT_EQ(Action.Execute(Cursor), engOK);
  EXPECT_FALSE(Cursor);
  EXPECT_EQ(Action.RowsAffected(), 1);

  TEngineStatement Select(Connection, TEngineQueryLanguage::SQL);
  ASSERT_EQ(Select.Prepare("SELECT \"ID\", \"Name\" FROM \"People\" WHERE \"City\" = 'Oslo' ORDER BY \"ID\""),
            engOK);
  ASSERT_EQ(Select.Execute(Cursor), engOK);
  ASSERT_TRUE(Cursor);
  // Kept as a table, twice: the second replaces the first.
  EXPECT_EQ(EngineSaveCursorAsTable(Connection, *Cursor, "Answer"), engOK);
  EXPECT_EQ(EngineSaveCursorAsTable(Connection, *Cursor, "Answer"), engOK);
  TOwned<TTable> Answer = MakeTable("Answer");
  Answer->Open();
  EXPECT_EQ(Ids(*Answer), (std::vector<int>{1, 3, 5}));
  Answer->Close();
  EXPECT_EQ(EngineDeleteTable(Connection, "Answer"), engOK);
  EXPECT_EQ(EngineDeleteTable(Connection, "Answer"), engTableNotFound);
  // A name with a folder goes to that folder's own database.
  TTempFolder Elsewhere;
  const std::string Path = Elsewhere.File("answer.db");
  EXPECT_EQ(EngineSaveCursorAsTable(Connection, *Cursor, Path), engOK);
  TSQLiteConnection Other(Elsewhere.File(EngineDatabaseFileName), TSQLiteOptions());
  EXPECT_TRUE(Other.TableExists("answer.db"));
  std::string Error;
  EXPECT_EQ(EngineSaveCursorAsTable(Connection, *Cursor, "/no/such/folder/answer.db", &Error), engIOError);
  EXPECT_FALSE(Error.empty());
}

TEST_P(TQueryTest, ValidityChecksAndTransactions) {
  CreatePeople();
  TEngineConnection& Connection = *Database->Connection();
  Connection.SetValidityCheck("People", 2, "*!");
  Connection.SetValidityCheck("People", 4, "###");
  Connection.SetValidityCheck("People", 2, "&*?");
  const auto Checks = Connection.ValidityChecks("People");
  ASSERT_EQ(Checks.size(), 2u);
  EXPECT_EQ(Checks[0], (std::pair<int, std::string>{2, "&*?"}));
  EXPECT_TRUE(Connection.ValidityChecks("Other").empty());
  EXPECT_TRUE(SameText(Connection.TableNames().front(), "People"));
  EXPECT_EQ(Connection.TableNames().size(), 1u);

  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  Database->StartTransaction();
  EXPECT_TRUE(Database->InTransaction());
  Table->First();
  Table->Delete();
  EXPECT_EQ(Table->RecordCount(), 6);
  Database->Rollback();
  EXPECT_FALSE(Database->InTransaction());
  EXPECT_EQ(Table->RecordCount(), 7);
}

// Big integers come back whole however they were read: past 2^53 a double no longer holds every
// integer, and at the ends of the 64-bit range it holds none that fits.
TEST_P(TQueryTest, LargeIntegersComeBackWhole) {
  Database->Execute("CREATE TABLE \"Big\" (\"ID\" INTEGER PRIMARY KEY, \"Value\" BIGINT)");
  const char* Values[] = {"9007199254740993", "-9007199254740993", "9223372036854775807",
                          "-9223372036854775808", "1234567890123456789"};
  {
    TOwned<TTable> Writer = MakeTable("Big");
    Writer->Open();
    int Id = 0;
    for (const char* Value : Values) {
      Writer->Append();
      Writer->FieldByName("ID")->SetAsInteger(++Id);
      Writer->FieldByName("Value")->SetAsString(Value);
      Writer->Post();
    }
  }
  TOwned<TTable> Table = MakeTable("Big");
  Table->Open();
  TOwned<TQuery> Query = MakeQuery("SELECT \"Value\" FROM \"Big\" ORDER BY \"ID\"");
  Query->Open();
  for (const char* Value : Values) {
    SCOPED_TRACE(Value);
    EXPECT_EQ(Table->FieldByName("Value")->AsString(), Value) << "a table";
    EXPECT_EQ(Query->FieldByName("Value")->AsString(), Value) << "a query";
    Table->Next();
    Query->Next();
  }
}

INSTANTIATE_TEST_SUITE_P(Providers, TQueryTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

// ----- Server failures (PostgreSQL only) -----

class TServerTest : public TEngineTest {};

TEST_P(TServerTest, ConnectionDroppedMidFetch) {
  CreatePeople();
  for (int Row = 0; Row < 200; ++Row)
    Database->Execute("INSERT INTO \"People\" (\"Name\") VALUES ('filler')");
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  // The server ends the session: the next rows cannot come.
  std::string Error;
  ASSERT_TRUE(TPostgresCluster::Instance().Exec(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
      "query NOT LIKE '%pg_terminate_backend%' AND datname = 'postgres' AND backend_type = 'client backend'",
      &Error))
      << Error;
  int Code = 0;
  try {
    while (!Table->Eof()) Table->Next();
  } catch (const EDBEngineError& Failure) {
    Code = Failure.ErrorCode();
  }
  EXPECT_EQ(Code, engConnectionLost);
  EXPECT_EQ(Table->State(), dsBrowse);
  Table->Close();
}

// Another user's open transaction holds a row: posting an edit of it waits at most the database's
// BUSY TIMEOUT and then fails as a locked record, instead of freezing the program.
TEST_P(TServerTest, ARowLockedByAnotherUserEndsThePostInsteadOfWaiting) {
  CreatePeople();
  Database->Close();
  Database->Params()->Add("BUSY TIMEOUT=300");
  Database->Open();
  const TPostgresCluster& Cluster = TPostgresCluster::Instance();
  TOwned<TDatabase> Holder(new TDatabase(nullptr));
  Holder->SetDatabaseName("holder");
  Holder->SetDriverName("POSTGRESQL");
  Holder->Params()->Add("CONNECTION=" + Cluster.ConnectionBase + " options=-csearch_path=" + Schema +
                        " application_name=kvholder");
  Holder->Open();
  Holder->StartTransaction();
  Holder->Execute("UPDATE \"People\" SET \"Age\" = 1 WHERE \"ID\" = 3");
  // Should the post wait regardless, the holder's session ends after a while: the test then fails
  // rather than hangs.
  std::promise<void> Finished;
  std::thread Watchdog([&Cluster, Done = Finished.get_future()] {
    if (Done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
      Cluster.Exec(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'kvholder'");
  });
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  ASSERT_TRUE(Table->Locate("ID", 3, {}));
  Table->Edit();
  Table->FieldByName("Name")->SetAsString("Changed");
  const auto Start = std::chrono::steady_clock::now();
  int Code = 0;
  try {
    Table->Post();
  } catch (const EDBEngineError& Failure) {
    Code = Failure.ErrorCode();
  }
  const auto Waited = std::chrono::steady_clock::now() - Start;
  Finished.set_value();
  Watchdog.join();
  EXPECT_EQ(Code, engFileLocked);
  EXPECT_LT(Waited, std::chrono::seconds(5));
  EXPECT_EQ(Table->State(), dsEdit);
  Table->Cancel();
  Holder->Rollback();
}

TEST_P(TServerTest, ServerDownAndPasswords) {
  TOwned<TDatabase> Down(new TDatabase(nullptr));
  Down->SetDatabaseName("down");
  Down->SetDriverName("POSTGRESQL");
  Down->Params()->Add("CONNECTION=host=/tmp/korcam-no-server-here port=1 dbname=none connect_timeout=2");
  try {
    Down->Open();
    ADD_FAILURE() << "connected to nothing";
  } catch (const EDBEngineError& Error) {
    EXPECT_EQ(Error.ErrorCode(), engCannotConnect);
  }
  EXPECT_FALSE(Down->Connected());

  // A role with a password, and the server asking for it.
  const TPostgresCluster& Cluster = TPostgresCluster::Instance();
  ASSERT_TRUE(Cluster.Exec("DROP ROLE IF EXISTS clerk; CREATE ROLE clerk LOGIN PASSWORD 'sesame'"));
  TOwned<TDatabase> Locked(new TDatabase(nullptr));
  Locked->SetDatabaseName("locked");
  Locked->SetDriverName("POSTGRESQL");
  Locked->Params()->Add("CONNECTION=host=" + Cluster.SocketFolder + " port=5432 dbname=postgres");
  Locked->Params()->Add("USER NAME=clerk");
  int Asked = 0;
  Session()->OnPassword = TPasswordEvent([&](TObject* Sender, bool& Continue) {
    ++Asked;
    static_cast<TSession*>(Sender)->AddPassword(Asked == 1 ? "wrong" : "sesame");
    Continue = Asked < 3;
  });
  Locked->Open();
  EXPECT_TRUE(Locked->Connected());
  EXPECT_EQ(Asked, 2);
  EXPECT_TRUE(Locked->IsSQLBased());
  Locked->Close();
  Session()->RemoveAllPasswords();
  Asked = 10;
  EXPECT_THROW(Locked->Open(), EDBEngineError);
  Session()->OnPassword = TPasswordEvent();
}

INSTANTIATE_TEST_SUITE_P(Providers, TServerTest, ::testing::Values(TBackend::PostgreSQL), BackendName);

}  // namespace
