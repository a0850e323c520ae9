// The locate engine: every match type with and without case on each way of reading records
// (the table's index, the engine cursor of a table and of a query's result, and the records of a
// calculated field), all against the same expected records; then what is particular to each.

#include "kvcontrols/grid/kvlocate.h"

#include "datasets_fixture.h"
#include "kvcontrols/grid/kvquery.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/engine/rawrecord.h"
#include "platform/db/fieldclasses.h"
#include "platform/rtl/datetime.h"

namespace {

enum class TPath { Index, TableCursor, QueryCursor, RecordScan };

struct TLocateCase {
  const char* Name;
  uint8_t MatchType;
  bool CaseSensitive;
  const char* Value;
  int Id;  // 0: not found
};

// People in ID order: 1 smith, 2 Adams, 3 Brown, 4 Smith, 5 baker, 6 Émile, 7 Zed.
const TLocateCase NameCases[] = {
    {"exact without case", kvMatchExact, false, "SMITH", 1},
    {"exact with case", kvMatchExact, true, "Smith", 4},
    {"exact with case, lower", kvMatchExact, true, "smith", 1},
    {"start without case", kvMatchStart, false, "sm", 1},
    {"start with case", kvMatchStart, true, "Sm", 4},
    {"anywhere without case", kvMatchAnywhere, false, "MIL", 6},
    {"anywhere beyond ASCII", kvMatchAnywhere, false, "émi", 6},
    {"anywhere with case", kvMatchAnywhere, true, "ake", 5},
    {"anywhere with case misses", kvMatchAnywhere, true, "AKE", 0},
    {"not there", kvMatchExact, false, "Nobody", 0},
    {"an empty text finds nothing anywhere", kvMatchAnywhere, false, "", 0},
    {"an empty text finds nothing at the start", kvMatchStart, false, "", 0},
    {"unknown match type", 3, false, "Zed", 0},
};

class TKvLocateTest : public TDataSetTest {
 protected:
  // The data set of a path, open, standing on record 3; Field is the field to search.
  TDataSet* Open(TPath Path, std::string& Field) {
    Field = "Name";
    switch (Path) {
      case TPath::Index:
        Table = MakeKvTable("People", "ByName");
        break;
      case TPath::TableCursor:
        Table = MakeKvTable();
        break;
      case TPath::RecordScan: {
        // A calculated copy of the name: found by moving through the records.
        Table = MakeKvTable();
        Table->InitFieldDefs();
        for (int Index = 0; Index < Table->FieldDefs()->Count(); ++Index) {
          const TFieldDef* Def = Table->FieldDefs()->Items(Index);
          TField* Field = CreateFieldForType(Def->DataType(), Table.get());
          Field->SetFieldName(Def->Name());
          if (Def->DataType() == ftString) Field->SetSize(Def->Size());
          Field->SetDataSet(Table.get());
        }
        TField* Copy = new TStringField(Table.get());
        Copy->SetFieldName("NameCopy");
        Copy->SetFieldKind(fkCalculated);
        Copy->SetSize(20);
        Copy->SetDataSet(Table.get());
        Table->OnCalcFields = TDataSetNotifyEvent([](TDataSet* Set) {
          Set->FieldByName("NameCopy")->SetAsString(Set->FieldByName("Name")->AsString());
        });
        Field = "NameCopy";
        break;
      }
      case TPath::QueryCursor: {
        Query.reset(new TkvQuery(nullptr));
        Query->SetDatabaseName("kvtest");
        Query->SQL()->Add("SELECT * FROM \"People\" ORDER BY \"ID\"");
        Query->Open();
        Query->Locate("ID", 3, {});
        return Query.get();
      }
    }
    Table->Open();
    Table->Locate("ID", 3, {});
    return Table.get();
  }

  TOwned<TkvTable> Table;
  TOwned<TkvQuery> Query;
};

TEST_P(TKvLocateTest, EveryMatchTypeOnEveryPathFindsTheSameRecords) {
  CreatePeople();
  for (TPath Path : {TPath::Index, TPath::TableCursor, TPath::QueryCursor, TPath::RecordScan}) {
    SCOPED_TRACE("path " + std::to_string(static_cast<int>(Path)));
    std::string Field;
    TDataSet* DataSet = Open(Path, Field);
    for (const TLocateCase& Case : NameCases) {
      SCOPED_TRACE(Case.Name);
      DataSet->Locate("ID", 3, {});
      const bool Found =
          kvLocateRecord(true, DataSet, Field, Case.Value, Case.MatchType, Case.CaseSensitive, false);
      EXPECT_EQ(Found, Case.Id != 0);
      EXPECT_EQ(CurrentId(*DataSet), Found ? Case.Id : 3) << "a failed search stays where it started";
    }
    EXPECT_TRUE(Messages.Texts.empty());
    Table.reset();
    Query.reset();
  }
}

TEST_P(TKvLocateTest, FindNextGoesOnAfterTheCurrentRecord) {
  CreatePeople();
  for (TPath Path : {TPath::TableCursor, TPath::QueryCursor, TPath::RecordScan}) {
    SCOPED_TRACE("path " + std::to_string(static_cast<int>(Path)));
    std::string Field;
    TDataSet* DataSet = Open(Path, Field);
    ASSERT_TRUE(kvLocateRecord(true, DataSet, Field, "SMITH", kvMatchExact, false, false));
    EXPECT_EQ(CurrentId(*DataSet), 1);
    EXPECT_TRUE(kvLocateRecord(false, DataSet, Field, "SMITH", kvMatchExact, false, false));
    EXPECT_EQ(CurrentId(*DataSet), 4);
    EXPECT_FALSE(kvLocateRecord(false, DataSet, Field, "SMITH", kvMatchExact, false, false));
    EXPECT_EQ(CurrentId(*DataSet), 4);
    Table.reset();
    Query.reset();
  }
  // With the index: the next record in key order, and the first that no longer starts with the
  // text ends the search. ByName: Adams, baker, Brown, smith, Smith, Zed, Émile.
  TOwned<TkvTable> Indexed = MakeKvTable("People", "ByName");
  Indexed->Open();
  ASSERT_TRUE(kvLocateRecord(true, Indexed.get(), "Name", "SM", kvMatchStart, false, false));
  EXPECT_EQ(CurrentId(*Indexed), 1);
  EXPECT_TRUE(kvLocateRecord(false, Indexed.get(), "Name", "SM", kvMatchStart, false, false));
  EXPECT_EQ(CurrentId(*Indexed), 4);
  EXPECT_FALSE(kvLocateRecord(false, Indexed.get(), "Name", "SM", kvMatchStart, false, false));
  EXPECT_EQ(CurrentId(*Indexed), 4);
  // A text that sorts before the current key lies behind it.
  EXPECT_FALSE(kvLocateRecord(false, Indexed.get(), "Name", "AD", kvMatchStart, false, false));
  EXPECT_EQ(CurrentId(*Indexed), 4);
  // The start search on the second field of an index reads the records.
  TOwned<TkvTable> ByCity = MakeKvTable("People", "ByCityName");
  ByCity->Open();
  EXPECT_TRUE(kvLocateRecord(true, ByCity.get(), "Name", "ba", kvMatchStart, false, false));
  EXPECT_EQ(CurrentId(*ByCity), 5);
}

// A grid keeps several records in the data set's buffers: going to the first record reads them
// all, and the engine cursor stood on the last of them when the search read on from there, so a
// match among the records in between was passed over.
TEST_P(TKvLocateTest, RecordsAGridShowsAreSearchedFromTheFirst) {
  CreatePeople();
  for (TPath Path : {TPath::TableCursor, TPath::QueryCursor}) {
    SCOPED_TRACE("path " + std::to_string(static_cast<int>(Path)));
    std::string Field;
    TDataSet* DataSet = Open(Path, Field);
    TOwned<TDataSource> Source(new TDataSource(nullptr));
    Source->SetDataSet(DataSet);
    TDataLink Grid;
    Grid.SetBufferCount(5);
    Grid.SetDataSource(Source.get());
    for (const TLocateCase& Case : {TLocateCase{"second", kvMatchExact, true, "Adams", 2},
                                    TLocateCase{"third", kvMatchStart, false, "BR", 3},
                                    TLocateCase{"fifth", kvMatchAnywhere, true, "ake", 5}}) {
      SCOPED_TRACE(Case.Name);
      DataSet->Last();
      EXPECT_TRUE(
          kvLocateRecord(true, DataSet, Field, Case.Value, Case.MatchType, Case.CaseSensitive, false));
      EXPECT_EQ(CurrentId(*DataSet), Case.Id);
    }
    Grid.SetDataSource(nullptr);
    Table.reset();
    Query.reset();
  }
}

// The nearest key of a descending index lies past every key that begins with the text: a start
// search through such an index found nothing, and a text below the current key was taken to lie
// behind it.
TEST_P(TKvLocateTest, AStartSearchOnADescendingIndexFindsItsRecords) {
  {
    TOwned<TTable> Maker = MakeTable("Fruit");
    Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
    Maker->FieldDefs()->Add("Name", ftString, 10, false);
    Maker->IndexDefs()->Add("ByNameDesc", "Name", TIndexOptions{ixDescending, ixCaseInsensitive});
    Maker->CreateTable();
    Maker->Open();
    for (const auto& [Id, Name] : {std::pair{1, "apple"}, std::pair{2, "banana"}, std::pair{3, "cherry"}})
      Maker->AppendRecord({Id, Name});
  }
  TOwned<TkvTable> Table = MakeKvTable("Fruit", "ByNameDesc");
  Table->Open();
  ASSERT_EQ(Ids(*Table), (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Name", "BAN", kvMatchStart, false, false));
  EXPECT_EQ(CurrentId(*Table), 2);
  Table->First();
  EXPECT_TRUE(kvLocateRecord(false, Table.get(), "Name", "AP", kvMatchStart, false, false))
      << "apple comes after cherry";
  EXPECT_EQ(CurrentId(*Table), 1);
  EXPECT_FALSE(kvLocateRecord(false, Table.get(), "Name", "BAN", kvMatchStart, false, false))
      << "banana lies behind";
  EXPECT_EQ(CurrentId(*Table), 1);
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Name", "CHERRY", kvMatchExact, false, false));
  EXPECT_EQ(CurrentId(*Table), 3);
}

// The case rule of an index was weighed for variable-length texts only: on a fixed-length text
// field the index found "smith" for a search of Smith with case, and nothing for SMITH without
// case when the index keeps case.
TEST_P(TKvLocateTest, AnExactSearchOnAFixedLengthTextKeepsItsCaseRule) {
  {
    TOwned<TTable> Maker = MakeTable("Codes");
    Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
    // As long as the names: a fixed-length text is filled with blanks up to its size.
    Maker->FieldDefs()->Add("Name", ftFixedChar, 5, false);
    Maker->IndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
    Maker->IndexDefs()->Add("ByNameWithCase", "Name", TIndexOptions{});
    Maker->CreateTable();
    Maker->Open();
    Maker->AppendRecord({1, "smith"});
    Maker->AppendRecord({2, "Smith"});
  }
  for (const char* Index : {"ByName", "ByNameWithCase"}) {
    SCOPED_TRACE(Index);
    TOwned<TkvTable> Table = MakeKvTable("Codes", Index);
    Table->Open();
    ASSERT_EQ(Table->FieldByName("Name")->DataType(), ftFixedChar);
    EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Name", "Smith", kvMatchExact, true, false));
    EXPECT_EQ(CurrentId(*Table), 2);
    EXPECT_FALSE(kvLocateRecord(true, Table.get(), "Name", "SMITH", kvMatchExact, true, false));
    EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Name", "SMITH", kvMatchExact, false, false));
    EXPECT_NE(CurrentId(*Table), 0);
  }
}

// Which named fields lead the current index, and with which case rule: a search may use the index
// only on both counts.
TEST_P(TKvLocateTest, FieldsMapToTheCurrentIndexByOrderAndCase) {
  CreatePeople();
  struct TCase {
    const char* Index;
    const char* Fields;
    bool CaseSensitive;
    bool Maps;
  };
  const TCase Cases[] = {
      {"ByName", "Name", false, true},
      {"ByName", "name", false, true},
      {"ByName", "Name", true, false},  // the index ignores case
      {"ByCityName", "City", true, true},
      {"ByCityName", "City;Name", true, true},
      {"ByCityName", "Name;City", true, false},  // not in the key's order
      {"ByCityName", "City;Name", false, false},
      {"ByCityName", "Name", true, false},  // not the leading field
      {"ByAgeDesc", "Age", true, true},     // no text: the case rule does not matter
      {"ByAgeDesc", "Age", false, true},
      {"ByAgeDesc", "Age;Name", false, false},  // more fields than the key has
      {"", "ID", false, true},                  // the primary key
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Index) + ": " + Case.Fields + (Case.CaseSensitive ? " with case" : ""));
    TOwned<TkvTable> Indexed = MakeKvTable("People", Case.Index);
    Indexed->Open();
    EXPECT_EQ(kvFieldsMapToIndex(Indexed.get(), Case.Fields, Case.CaseSensitive), Case.Maps);
  }
  Table = MakeKvTable();
  Table->Open();
  EXPECT_THROW(kvFieldsMapToIndex(Table.get(), "Nowhere", false), EDatabaseError);
  Table->Close();
  EXPECT_FALSE(kvFieldsMapToIndex(Table.get(), "ID", false)) << "a closed table has no current index";
  Query.reset(new TkvQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->Add("SELECT \"ID\", \"Name\" FROM \"People\"");
  Query->Open();
  EXPECT_FALSE(kvFieldsMapToIndex(Query.get(), "ID", false)) << "a query's result has no index";
}

// The index and the engine's raw records do not know the data set's own filter: a search used to
// land on a record it hides and end in "Record not found".
TEST_P(TKvLocateTest, RecordsTheDataSetFilterHidesAreNotFound) {
  CreatePeople();
  for (const char* Index : {"ByName", ""}) {
    SCOPED_TRACE(*Index ? "index" : "cursor");
    TOwned<TkvTable> Oslo = MakeKvTable("People", Index);
    Oslo->OnFilterRecord = TFilterRecordEvent(
        [](TDataSet* DataSet, bool& Accept) { Accept = DataSet->FieldByName("City")->AsString() == "Oslo"; });
    Oslo->SetFiltered(true);
    Oslo->Open();
    ASSERT_TRUE(Oslo->Locate("ID", 3, {}));
    bool Found = true;
    EXPECT_NO_THROW(Found = kvLocateRecord(true, Oslo.get(), "Name", "Adams", kvMatchExact, false, false));
    EXPECT_FALSE(Found) << "Adams lives in Bergen";
    EXPECT_EQ(CurrentId(*Oslo), 3);
    EXPECT_NO_THROW(Found = kvLocateFieldValue(Oslo.get(), "Zed", "Name", kvMatchStart, false));
    EXPECT_FALSE(Found);
    EXPECT_EQ(CurrentId(*Oslo), 3);
    // The same search still finds what is shown, past a hidden record of the same start.
    EXPECT_TRUE(kvLocateRecord(true, Oslo.get(), "Name", "SMITH", kvMatchExact, false, false));
    EXPECT_EQ(CurrentId(*Oslo), 1);
    EXPECT_FALSE(kvLocateRecord(false, Oslo.get(), "Name", "SMITH", kvMatchExact, false, false))
        << "the other Smith lives in Bergen";
    EXPECT_EQ(CurrentId(*Oslo), 1);
  }
}

TEST_P(TKvLocateTest, NumbersAndMissingFields) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  Table->Open();
  struct TCase {
    const char* Value;
    int Id;
  };
  // Salaries are Age x 1000.5: an exact search compares numbers, not texts.
  for (const TCase& Case : {TCase{"25012.50", 2}, TCase{"40020", 1}, TCase{"x", 0}, TCase{"1", 0}}) {
    SCOPED_TRACE(Case.Value);
    Table->First();
    const bool Found = kvLocateRecord(true, Table.get(), "Salary", Case.Value, kvMatchExact, false, false);
    EXPECT_EQ(Found, Case.Id != 0);
    if (Found) {
      EXPECT_EQ(CurrentId(*Table), Case.Id);
    }
  }
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Age", "52", kvMatchExact, false, false));
  EXPECT_EQ(CurrentId(*Table), 4);
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Salary", "33", kvMatchStart, false, false))
      << "a start search reads text";
  EXPECT_EQ(CurrentId(*Table), 6);

  EXPECT_FALSE(kvLocateRecord(true, Table.get(), "Nope", "1", kvMatchExact, false, false));
  EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Field Nope not found."});

  // The current record counts at once when it already holds the value.
  ASSERT_TRUE(Table->Locate("ID", 4, {}));
  EXPECT_TRUE(kvLocateFieldValue(Table.get(), "SMITH", "Name", kvMatchExact, false));
  EXPECT_EQ(CurrentId(*Table), 4);
  EXPECT_TRUE(kvLocateFieldValue(Table.get(), "smith", "Name", kvMatchExact, true));
  EXPECT_EQ(CurrentId(*Table), 1);
}

// Through an index the text goes into the key field: a text that field cannot hold is no key, and
// the search fails as the record scan does. It used to raise and leave the table in key entry.
TEST_P(TKvLocateTest, TextsTheKeyFieldCannotHoldFindNothing) {
  CreatePeople();
  // A name as long as the field holds (20 characters).
  const std::string Longest = "ABCDEFGHIJKLMNOPQRST";
  {
    TOwned<TTable> Maker = MakeTable("People");
    Maker->Open();
    Maker->AppendRecord({8, Longest, "Oslo", 30});
  }
  struct TCase {
    const char* Index;
    const char* Field;
    const char* Value;
  };
  const TCase Cases[] = {
      {"ByAgeDesc", "Age", "x"},
      {"ByAgeDesc", "Age", "25.5"},
      {"ByAgeDesc", "Age", "99999999999"},
      // Cut to the field's size the text would be the key of the longest name.
      {"ByName", "Name", "ABCDEFGHIJKLMNOPQRSTUV"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Value);
    TOwned<TkvTable> Table = MakeKvTable("People", Case.Index);
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 3, {}));
    bool Found = true;
    EXPECT_NO_THROW(
        Found = kvLocateRecord(true, Table.get(), Case.Field, Case.Value, kvMatchExact, false, false));
    EXPECT_FALSE(Found);
    EXPECT_NO_THROW(Found = Table->LocateValue(Case.Value, Case.Field, kvMatchExact, false));
    EXPECT_FALSE(Found);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(CurrentId(*Table), 3);
  }
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->Open();
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Name", Longest, kvMatchExact, false, false));
  EXPECT_EQ(CurrentId(*Table), 8);
}

TEST_P(TKvLocateTest, MemosLongTextsAndDates) {
  TOwned<TTable> Maker = MakeTable("Notes");
  Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
  Maker->FieldDefs()->Add("Body", ftMemo, 0, false);
  Maker->FieldDefs()->Add("Title", ftString, 400, false);
  Maker->FieldDefs()->Add("At", ftDateTime, 0, false);
  Maker->CreateTable();
  Maker->Open();
  const TDateTime Moment = EncodeDate(2003, 9, 25) + EncodeTime(13, 5, 0, 0);
  // Values far beyond the 255 and 32767 bytes a fixed scan buffer would hold.
  Maker->AppendRecord({1, std::string(40000, 'a') + "needle", std::string(350, 'b') + "pin", Moment});
  Maker->AppendRecord({2, "{\\rtf1\\ansi hello {\\b world}\\par}", "short", Moment + 1});
  Maker->AppendRecord({3, "plain hello world", "other", Moment + 2});
  Maker->Close();

  TOwned<TkvTable> Table = MakeKvTable("Notes");
  Table->Open();
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Body", "NEEDLE", kvMatchAnywhere, false, false));
  EXPECT_EQ(CurrentId(*Table), 1);
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Title", "pin", kvMatchAnywhere, true, false));
  EXPECT_EQ(CurrentId(*Table), 1);
  // Rich text is searched in its plain text.
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "Body", "hello world", kvMatchAnywhere, false, false));
  EXPECT_EQ(CurrentId(*Table), 2);
  EXPECT_TRUE(kvLocateRecord(false, Table.get(), "Body", "HELLO WORLD", kvMatchAnywhere, false, false));
  EXPECT_EQ(CurrentId(*Table), 3);
  EXPECT_FALSE(kvLocateRecord(true, Table.get(), "Body", "\\b", kvMatchAnywhere, false, false));
  // A date-time compares by its date only: the full text never matches.
  EXPECT_TRUE(kvLocateRecord(true, Table.get(), "At", DateToStr(Moment + 1), kvMatchExact, false, false));
  EXPECT_EQ(CurrentId(*Table), 2);
  EXPECT_FALSE(
      kvLocateRecord(true, Table.get(), "At", DateTimeToStr(Moment + 1), kvMatchExact, false, false));
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvLocateTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

TEST(KvLocate, MatchText) {
  struct TCase {
    const char* Field;
    const char* Search;
    uint8_t Type;
    bool CaseSensitive;
    bool Match;
  };
  const TCase Cases[] = {
      {"Smith", "SMITH", kvMatchExact, false, true},
      {"Smith", "smith", kvMatchExact, true, false},
      {"", "", kvMatchExact, false, true},
      {"x", "", kvMatchExact, false, false},
      {"", "", kvMatchStart, false, false},
      {"", "", kvMatchAnywhere, false, false},
      {"Smithers", "SMITH", kvMatchStart, false, true},
      {"Smith", "SMITHERS", kvMatchStart, false, false},
      {"Blacksmith", "SMITH", kvMatchAnywhere, false, true},
      {"Blacksmith", "SMITH", kvMatchStart, false, false},
      {"straße", "STRASSE", kvMatchExact, false, false},
      {"Émile", "ÉMILE", kvMatchExact, false, true},
      {"Smith", "Smith", 3, true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Field) + " / " + Case.Search);
    EXPECT_EQ(MatchText(Case.Field, Case.Search, Case.Type, Case.CaseSensitive), Case.Match);
  }
}

TEST(KvLocate, FieldBufferToTextReadsEverySlot) {
  const TDateTime Day = EncodeDate(2003, 9, 25);
  const TDateTime Time = EncodeTime(13, 5, 9, 0);
  struct TCase {
    TFieldType Type;
    TFieldValue Value;
    std::string Text;
  };
  const std::vector<TCase> Cases = {
      // Signed: a stored -1 reads as the field shows it, not as 65535.
      {ftSmallint, -1, "-1"},          {ftWord, 65535, "65535"},
      {ftInteger, -7, "-7"},           {ftLargeint, int64_t{1000000000000}, "1000000000000"},
      {ftBoolean, true, "True"},       {ftBoolean, false, "False"},
      {ftFloat, 2.5, "2.5"},           {ftDate, Day, DateToStr(Day)},
      {ftTime, Time, TimeToStr(Time)}, {ftDateTime, Day + Time, DateToStr(Day)},
      {ftString, "abc", "abc"},        {ftMemo, "long text", ""},
  };
  std::vector<TEngineColumn> Columns;
  TEngineRow Row;
  for (const TCase& Case : Cases) {
    Columns.push_back({"F" + std::to_string(Columns.size()), Case.Type, Case.Type == ftString ? 20 : 0});
    Row.push_back(Case.Value);
  }
  const TEngineRecordLayout Layout(Columns);
  TEngineRecord Record;
  Record.Assign(&Layout, &Row, 1);
  TOwned<TComponent> Owner(new TComponent(nullptr));
  for (size_t Index = 0; Index < Cases.size(); ++Index) {
    SCOPED_TRACE(Cases[Index].Text);
    TField* Field = CreateFieldForType(Cases[Index].Type, Owner.get());
    ASSERT_TRUE(Field);
    std::string Text;
    FieldBufferToText(Field, Record.FieldBuffer(Index), Text);
    EXPECT_EQ(Text, Cases[Index].Text);
    EXPECT_EQ(FieldValueToText(Cases[Index].Type, Cases[Index].Value), Cases[Index].Text);
  }
}

}  // namespace
