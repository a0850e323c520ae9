// The library's table: its filter lines, Query text, index choice, key search and ranges, the
// picture masks a Paradox table keeps, and the cached lookup tables it fills lookup fields from
// (the query and the stored procedure keep such a cache too).

#include "datasets_fixture.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/grid/kvlocate.h"
#include "kvcontrols/grid/kvquery.h"
#include "kvcontrols/grid/kvstoredproc.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/sqliteconnection.h"
#include "platform/db/memorydataset.h"

namespace {

class TKvTableTest : public TDataSetTest {
 protected:
  // An Orders table of (ID, Customer) rows, the customers the People table's IDs.
  void CreateOrders(const std::vector<std::pair<int, int>>& Rows) {
    TOwned<TTable> Maker = MakeTable("Orders");
    Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
    Maker->FieldDefs()->Add("Customer", ftInteger, 0, false);
    Maker->CreateTable();
    Maker->Open();
    for (const auto& [Id, Customer] : Rows) Maker->AppendRecord({Id, Customer});
    Maker->Close();
  }
};

TEST(KvTable, FilterLinesJoinIntoOneFilter) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    const char* Text;
  };
  const TCase Cases[] = {
      {"lines with an empty one between", {"A", "", "B"}, "A AND (B)"},
      {"trailing blanks and TABs go", {"A = 1 \t", "B = 2\t"}, "A = 1 AND (B = 2)"},
      // The first line that holds a condition stands as it is.
      {"an empty line first", {"", "A", "B"}, "A AND (B)"},
      {"only empty lines", {"", " "}, ""},
  };
  TOwned<TkvTable> Table(new TkvTable(nullptr));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->SetkvFilter(Lines(Case.Lines).get());
    EXPECT_EQ(Table->GetFilterText(), Case.Text);
  }
}

TEST(KvTable, TableNameAndQueryExcludeEachOther) {
  TOwned<TkvTable> Table(new TkvTable(nullptr));
  Table->SetTableName("People");
  Table->SetIndexFieldNames("Name");
  Table->SetQuery(Lines({"SELECT * FROM People"}).get());
  EXPECT_EQ(Table->TableName(), "");
  EXPECT_EQ(Table->IndexFieldNames(), "");
  EXPECT_TRUE(kvTableHasQuery(Table.get()));
  Table->SetTableName("Parts");
  EXPECT_EQ(Table->Query()->Count(), 0);
  EXPECT_FALSE(kvTableHasQuery(Table.get()));
}

TEST(KvTable, KindsOfTableByTypeAndName) {
  struct TCase {
    const char* Name;
    TTableType Type;
    bool Paradox, DBase;
  };
  const TCase Cases[] = {
      {"customer.db", ttDefault, true, false},  {"CUSTOMER.DB", ttDefault, true, false},
      {"customer.dbf", ttDefault, false, true}, {"customer", ttParadox, true, false},
      {"customer", ttDBase, false, true},       {"customer.db.bak", ttDefault, false, false},
      {"customer", ttDefault, false, false},
  };
  TOwned<TkvTable> Table(new TkvTable(nullptr));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Table->SetTableName(Case.Name);
    Table->SetTableType(Case.Type);
    EXPECT_EQ(Table->IsParadoxTable(), Case.Paradox);
    EXPECT_EQ(Table->IsDBaseTable(), Case.DBase);
  }
}

TEST_P(TKvTableTest, QueryLinesRunInPlaceOfTheTable) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  Table->SetQuery(
      Lines({"SELECT \"ID\", \"Name\" FROM \"People\"", "WHERE \"Age\" > 30 ORDER BY \"ID\""}).get());
  Table->Open();
  EXPECT_EQ(Table->QueryType(), "SQL");
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 4, 6}));
  EXPECT_EQ(Table->IndexFieldCount(), 0);
  // Keys and indexes belong to tables: a query's result has none, and asking does no harm.
  EXPECT_FALSE(Table->UseIndexForFields("Name"));
  Table->SetIndexName("ByName");
  Table->Close();
  EXPECT_EQ(Table->TableName(), "");

  // The engine does not read query-by-example texts: opening fails with its error.
  Table->SetQuery(Lines({"Query", "People | Name |", "       | Check |"}).get());
  try {
    Table->Open();
    ADD_FAILURE() << "a QBE text opened";
  } catch (const EDBEngineError& Error) {
    EXPECT_EQ(Error.ErrorCode(), engQueryLanguageUnknown);
  }
  EXPECT_FALSE(Table->Active());
  EXPECT_EQ(Table->QueryType(), "QBE");
}

// A comment in the SQL lines ends with its line: with the lines joined by blanks it took the WHERE
// clause after it along, so every record came back, and a change meant for one record reached
// them all.
TEST_P(TKvTableTest, ACommentInTheQueryLinesEndsWithItsLine) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  Table->SetQuery(Lines({"SELECT \"ID\" FROM \"People\" -- the people of one city",
                         "WHERE \"City\" = 'Oslo' ORDER BY \"ID\""})
                      .get());
  Table->Open();
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 5}));

  // A statement without rows runs, and opening then reports that no cursor came of it.
  TOwned<TkvTable> Change = MakeKvTable();
  Change->SetQuery(Lines({"UPDATE \"People\" SET \"Age\" = 1 -- Brown only", "WHERE \"ID\" = 3"}).get());
  EXPECT_THROW(Change->Open(), Exception);
  TOwned<TTable> People = MakeTable("People");
  People->Open();
  EXPECT_EQ(Ids(*People, "Age"), (std::vector<int>{40, 25, 1, 52, 25, 33, 19}));
}

TEST_P(TKvTableTest, IndexesAreFoundByFieldNames) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  struct TCase {
    const char* Fields;
    const char* Index;
  };
  const TCase Cases[] = {
      {"Name", "ByName"},   {"name", "ByName"},   {"City", "ByCityName"}, {"City;Name", "ByCityName"},
      {"Age", "ByAgeDesc"}, {"ID", "PrimaryKey"}, {"Salary", "?"},        {"Name;City", "?"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Fields);
    std::string Index;
    EXPECT_EQ(Table->FindIndexForFields(Case.Fields, Index), std::string(Case.Index) != "?");
    EXPECT_EQ(Index, Case.Index);
  }

  // Preference: case-insensitive before case-sensitive, exactly these fields before more; an
  // index on NameX does not begin with Name.
  TOwned<TTable> Parts = MakeTable("Parts");
  Parts->FieldDefs()->Add("ID", ftInteger, 0, false);
  Parts->FieldDefs()->Add("Name", ftString, 20, false);
  Parts->FieldDefs()->Add("NameX", ftString, 20, false);
  Parts->FieldDefs()->Add("City", ftString, 20, false);
  Parts->IndexDefs()->Add("ByNameX", "NameX", TIndexOptions{ixCaseInsensitive});
  Parts->IndexDefs()->Add("ByNameCity", "Name;City", TIndexOptions{ixCaseInsensitive});
  Parts->IndexDefs()->Add("ByNameCS", "Name", TIndexOptions{});
  Parts->IndexDefs()->Add("ByNameCI", "Name", TIndexOptions{ixCaseInsensitive});
  Parts->CreateTable();
  TOwned<TkvTable> Library = MakeKvTable("Parts");
  std::string Index;
  EXPECT_TRUE(Library->FindIndexForFields("Name", Index));
  EXPECT_EQ(Index, "ByNameCI");
  Library->DeleteIndex("ByNameCI");
  Library->IndexDefs()->Clear();
  EXPECT_TRUE(Library->FindIndexForFields("Name", Index));
  EXPECT_EQ(Index, "ByNameCS");
  Library->DeleteIndex("ByNameCS");
  Library->IndexDefs()->Clear();
  EXPECT_TRUE(Library->FindIndexForFields("Name", Index));
  EXPECT_EQ(Index, "ByNameCity");
  Library->DeleteIndex("ByNameCity");
  Library->IndexDefs()->Clear();
  EXPECT_FALSE(Library->FindIndexForFields("Name", Index));
}

TEST_P(TKvTableTest, UseIndexForFieldsSwitchesKeepingTheRecord) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  Table->Open();
  ASSERT_TRUE(Table->Locate("ID", 6, {}));
  EXPECT_TRUE(Table->UseIndexForFields("City"));
  EXPECT_EQ(Table->IndexName(), "ByCityName");
  EXPECT_EQ(CurrentId(*Table), 6);
  EXPECT_EQ(Ids(*Table), (std::vector<int>{2, 4, 7, 3, 5, 1, 6}));
  EXPECT_TRUE(Table->UseIndexForFields("City")) << "already in use";
  EXPECT_FALSE(Table->UseIndexForFields("Salary"));
  EXPECT_EQ(Table->IndexName(), "ByCityName");
  EXPECT_FALSE(Table->UseIndexForFields(""));
  TStringList Selected;
  Selected.Add("Name\t20\tName");
  EXPECT_TRUE(Table->UseIndexForSelected(&Selected));
  EXPECT_EQ(Table->IndexName(), "ByName");
}

// A detail table chooses among the indexes that begin with its master link's fields: the wanted
// index is those fields and the first name asked for. A list of blanks and ";" names no field; it
// chooses nothing, as an empty list does (it read past the end of the empty name list).
TEST_P(TKvTableTest, UseIndexForFieldsOfADetailTable) {
  CreatePeople();
  TOwned<TMemoryDataSet> Cities(new TMemoryDataSet(nullptr));
  Cities->FieldDefs()->Add("City", ftString, 20);
  Cities->Open();
  Cities->AppendRecord({"Oslo"});
  TOwned<TDataSource> Source(new TDataSource(nullptr));
  Source->SetDataSet(Cities.get());
  TOwned<TkvTable> Detail = MakeKvTable("People", "ByCityName");
  Detail->SetMasterSource(Source.get());
  Detail->SetMasterFields("City");
  Detail->Open();
  EXPECT_TRUE(Detail->UseIndexForFields("Name"));
  EXPECT_EQ(Detail->IndexName(), "ByCityName");
  for (const char* Blank : {" ", ";", " ; "}) {
    SCOPED_TRACE(Blank);
    EXPECT_FALSE(Detail->UseIndexForFields(Blank));
    EXPECT_EQ(Detail->IndexName(), "ByCityName");
    EXPECT_EQ(Detail->FindInProgress(), 0);
  }
}

TEST_P(TKvTableTest, FindRecordByKey) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->SetName("Customers");
  Table->Open();
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("Brown")}, 0));
  EXPECT_EQ(CurrentId(*Table), 3);
  EXPECT_EQ(Table->FindInProgress(), 0);
  EXPECT_FALSE(FindRecordByKey(Table.get(), {TFieldValue("Nobody")}, 0));
  EXPECT_FALSE(FindRecordByKey(Table.get(), {TFieldValue("Brown"), TFieldValue("Oslo")}, 1));
  EXPECT_EQ(Messages.Texts,
            std::vector<std::string>{"Table Customers: FindKey has too many lookup values for index ByName"});

  // On a case-insensitive index the current record is taken as it is when its key matches with
  // case folded; on a case-sensitive one "oslo" is another key than "Oslo".
  ASSERT_TRUE(Table->Locate("ID", 4, {}));
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("SMITH")}, 0));
  EXPECT_EQ(CurrentId(*Table), 4) << "the current record already carries the key";
  Table->SetIndexName("ByCityName");
  ASSERT_TRUE(Table->Locate("ID", 3, {}));
  EXPECT_FALSE(FindRecordByKey(Table.get(), {TFieldValue("oslo")}, 0));
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("Oslo"), TFieldValue("smith")}, 1));
  EXPECT_EQ(CurrentId(*Table), 1);

  // As a cached lookup table (text values, index fields in order).
  TkvLookupTable& Lookup = *Table;
  EXPECT_TRUE(Lookup.FindRecordByKey({"Bergen", "Zed"}));
  EXPECT_EQ(CurrentId(*Table), 7);
  EXPECT_TRUE(Lookup.LocateValue("Name", "ADAMS"));
  EXPECT_EQ(CurrentId(*Table), 2);
  std::string Text;
  EXPECT_TRUE(Lookup.FieldText("City", Text));
  EXPECT_EQ(Text, "Bergen");
}

// A fixed-length text reads as it was stored, without the blanks a server pads it with to its
// length, so the exact searches find it by that text: the locate engine, a key search on an index
// of the field, and a filter line comparing it for equality.
TEST_P(TKvTableTest, FixedLengthTextsAreFoundByTheirText) {
  TOwned<TTable> Maker = MakeTable("Codes");
  Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
  Maker->FieldDefs()->Add("Code", ftFixedChar, 6, false);
  Maker->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary, ixUnique});
  Maker->IndexDefs()->Add("ByCode", "Code", TIndexOptions{});
  Maker->CreateTable();
  Maker->Open();
  for (const auto& [Id, Code] : std::vector<std::pair<int, const char*>>{{1, "ab"}, {2, "xyz"}, {3, "ab x"}})
    Maker->AppendRecord({Id, Code});
  Maker->Close();
  TOwned<TkvTable> Table = MakeKvTable("Codes");
  Table->Open();
  ASSERT_TRUE(Table->Locate("ID", 3, {}));
  EXPECT_EQ(Table->FieldByName("Code")->AsString(), "ab x");
  struct TCase {
    const char* Text;
    uint8_t Match;
    int Id;  // 0: not found
  };
  const TCase Cases[] = {{"xyz", kvMatchExact, 2}, {"XYZ", kvMatchExact, 2},  {"ab", kvMatchExact, 1},
                         {"ab ", kvMatchExact, 0}, {"ab x", kvMatchExact, 3}, {"ab", kvMatchStart, 1}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string("'") + Case.Text + "'");
    Table->First();
    EXPECT_EQ(Table->LocateValue(Case.Text, "Code", Case.Match, false), Case.Id != 0);
    if (Case.Id != 0) EXPECT_EQ(CurrentId(*Table), Case.Id);
  }
  Table->SetIndexName("ByCode");
  ASSERT_TRUE(Table->Locate("ID", 1, {}));
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("xyz")}, 0));
  EXPECT_EQ(CurrentId(*Table), 2);
  Table->SetkvFilter(Lines({"Code = \"xyz\""}).get());
  EXPECT_EQ(Ids(*Table), (std::vector<int>{2}));
}

// After a filter is set, changed or dropped on an open table, the record the table stands on
// marks the start or the end of the data when it is the first or the last the filter passes: a
// grid's bar reads those marks (the thumb sat in the middle on the first record).
TEST_P(TKvTableTest, AFilterChangeMarksTheEndsOfTheData) {
  CreatePeople();
  struct TCase {
    const char* Name;
    std::vector<std::string> Before, After;
    int StandOn;
    bool Bof, Eof;
  };
  // Ages by ID: 40, 25, 31, 52, 25, 33, 19.
  const TCase Cases[] = {
      {"first record, filter it passes", {}, {"Age > 20"}, 1, true, false},
      {"second record, filter drops the first", {}, {"Age < 30"}, 2, true, false},
      {"last record", {}, {"Age < 30"}, 7, false, true},
      {"between", {}, {"Age < 30"}, 5, false, false},
      {"first of a filter that is dropped", {"Age < 30"}, {}, 2, false, false},
      {"only record", {}, {"Age > 50"}, 4, true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TkvTable> Table = MakeKvTable("People", "PrimaryKey");
    TOwned<TDataSource> Source(new TDataSource(nullptr));
    Source->SetDataSet(Table.get());
    TDataLink Grid;
    Grid.SetBufferCount(3);
    Grid.SetDataSource(Source.get());
    Table->SetkvFilter(Lines(Case.Before).get());
    Table->Open();
    // The first record is where the table opens (marked as the start).
    if (Case.StandOn != 1) ASSERT_TRUE(Table->Locate("ID", Case.StandOn, {}));
    Table->SetkvFilter(Lines(Case.After).get());
    EXPECT_EQ(CurrentId(*Table), Case.StandOn);
    EXPECT_EQ(Table->Bof(), Case.Bof);
    EXPECT_EQ(Table->Eof(), Case.Eof);
    Grid.SetDataSource(nullptr);
  }
}

// A key value the index field refuses is no key of the table: not found, the table browsing where
// it stood, on each way the search takes (a key search, and on a server the two kinds of range).
TEST_P(TKvTableTest, FindRecordByKeyWithAValueTheKeyRefuses) {
  CreatePeople();
  for (const bool SyncByRange : {false, true}) {
    for (const bool Busy : {false, true}) {
      SCOPED_TRACE(std::string(SyncByRange ? "by range" : "by key") + (Busy ? ", busy" : ""));
      TOwned<TkvTable> Table = MakeKvTable("People", "PrimaryKey");
      Table->SetSyncSQLByRange(SyncByRange);
      Table->Open();
      ASSERT_TRUE(Table->Locate("ID", 3, {}));
      Table->Busy = Busy;
      TkvLookupTable& Lookup = *Table;
      bool Found = true;
      EXPECT_NO_THROW(Found = Lookup.FindRecordByKey({"12a"}));
      EXPECT_FALSE(Found);
      EXPECT_EQ(Table->State(), dsBrowse);
      EXPECT_EQ(Table->FindInProgress(), 0);
      EXPECT_TRUE(Lookup.FindRecordByKey({"4"}));
      EXPECT_EQ(CurrentId(*Table), 4);
    }
  }
  // Setting the range itself raises, as the table's own ranges do, but ends the key entry.
  TOwned<TkvTable> Table = MakeKvTable("People", "PrimaryKey");
  Table->Open();
  ASSERT_TRUE(Table->Locate("ID", 3, {}));
  EXPECT_THROW(Table->ApplyRangeFromKey({TFieldValue("12a")}, 0), EDatabaseError);
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(CurrentId(*Table), 3);
  EXPECT_FALSE(Table->RangeStartInForce());
}

TEST_P(TKvTableTest, ServerTablesPositionByKeyRanges) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable("People", "ByCityName");
  Table->SetSyncSQLByRange(true);
  Table->Open();
  if (!Database->IsSQLBased()) {
    // Elsewhere the search is a key search on the whole table.
    EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("Oslo")}, 0));
    EXPECT_EQ(Ids(*Table).size(), People.size());
    return;
  }
  // Filling lookup fields (the busy flag): the table narrows to exactly the key.
  Table->Busy = true;
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("Oslo")}, 0));
  EXPECT_EQ(Ids(*Table), (std::vector<int>{3, 5, 1}));
  // A search from a lookup combo ranges from the key onward.
  Table->Busy = false;
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("Oslo")}, 0));
  EXPECT_EQ(Ids(*Table), (std::vector<int>{3, 5, 1, 6}));
  EXPECT_FALSE(FindRecordByKey(Table.get(), {TFieldValue("")}, 0));
  EXPECT_EQ(Ids(*Table).size(), People.size()) << "an empty key ends the range";
}

// A case-insensitive index folds letters beyond ASCII too: the record a server's range reached
// for "ÉMILE" holds "Émile", and was refused as not carrying the key, so a lookup on a server
// found nothing where the same lookup on a local table found the record.
TEST_P(TKvTableTest, AKeyBeyondAsciiIsFoundInAnyCase) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->SetSyncSQLByRange(true);
  Table->Open();
  for (bool Busy : {true, false}) {
    SCOPED_TRACE(Busy ? "filling lookup fields" : "from a lookup combo");
    Table->Busy = Busy;
    Table->First();
    EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("ÉMILE")}, 0));
    EXPECT_EQ(CurrentId(*Table), 6);
    // The record already stands on the key: taken as it is.
    EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("émile")}, 0));
    EXPECT_EQ(CurrentId(*Table), 6);
  }
}

TEST_P(TKvTableTest, ParadoxPicturesComeFromTheTable) {
  TOwned<TTable> Maker = MakeTable("parts.db");
  Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
  Maker->FieldDefs()->Add("Code", ftString, 10, false);
  Maker->FieldDefs()->Add("Note", ftString, 10, false);
  Maker->CreateTable();
  Database->Connection()->SetValidityCheck("parts.db", 2, "###");
  Database->Connection()->SetValidityCheck("parts.db", 9, "&&&");  // no such field

  TOwned<TkvTable> Table = MakeKvTable("parts.db");
  std::string Mask;
  Table->GetParadoxPictureMask("Code", Mask);
  EXPECT_EQ(Mask, "###");
  Table->GetParadoxPictureMask("Note", Mask);
  EXPECT_EQ(Mask, "");

  Table->Open();
  // The table's own picture wins over the list and rewrites its entry.
  SetLines(Table->PictureMasks(), {"Code\t&&\tF\tT", "Note\t??\tT\tF"});
  bool AutoFill = false, SecondFlag = false;
  kvGetFieldPictureMask(Table.get(), "Code", true, Mask, AutoFill, SecondFlag);
  EXPECT_EQ(Mask, "###");
  EXPECT_EQ((*Table->PictureMasks())[0], "Code\t###\tF\tT");
  kvGetFieldPictureMask(Table.get(), "Code", false, Mask, AutoFill, SecondFlag);
  EXPECT_EQ(Mask, "###");

  // The check before a post: the first writable field whose text fails its mask.
  std::vector<std::string> Invalid;
  Table->OnInvalidValue = TkvInvalidValueEvent(
      [&](TObject*, TDataSet*, TField* Field) { Invalid.push_back(Field->FieldName()); });
  Table->Append();
  Table->FieldByName("ID")->SetAsInteger(1);
  Table->FieldByName("Code")->SetAsString("12x");
  Table->FieldByName("Note")->SetAsString("ab");
  try {
    Table->Post();
    ADD_FAILURE() << "posted a code that fails its picture";
  } catch (const EDatabaseError& Error) {
    EXPECT_EQ(Error.Message(), kvGlobalIntl->UserMessages()->PictureValidateError() + "Code");
  }
  EXPECT_EQ(Invalid, std::vector<std::string>{"Code"});
  EXPECT_EQ(Table->State(), dsInsert) << "the record stays in edit";
  Table->FieldByName("Code")->SetAsString("123");
  Table->Post();
  Table->SetValidateWithMask(false);
  Table->Edit();
  Table->FieldByName("Code")->SetAsString("bad");
  Table->Post();

  // An edit bound to the field cannot overwrite the table's picture.
  TOwned<TDataSource> Source(new TDataSource(nullptr));
  Source->SetDataSet(Table.get());
  TOwned<TkvDBEdit> Edit(new TkvDBEdit(nullptr));
  Edit->SetDataSource(Source.get());
  Edit->SetDataField("Code");
  Messages.Texts.clear();
  Edit->Picture()->SetPictureMask("99");
  EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Picture mask already defined in Paradox table. "});
  EXPECT_EQ(Edit->Picture()->PictureMask(), "###");
  Edit->SetDataField("Note");
  Messages.Texts.clear();
  Edit->Picture()->SetPictureMask("99");
  EXPECT_TRUE(Messages.Texts.empty());
  EXPECT_EQ(Edit->Picture()->PictureMask(), "99");
}

TEST_P(TKvTableTest, LookupFieldsShareACachedTable) {
  CreatePeople();
  CreateOrders({{1, 4}, {2, 6}, {3, 99}});

  TOwned<TkvTable> Orders = MakeKvTable("Orders");
  for (const char* Name : {"ID", "Customer"}) {
    TField* Field = new TIntegerField(Orders.get());
    Field->SetFieldName(Name);
    Field->SetDataSet(Orders.get());
  }
  for (const char* Name : {"CustomerName", "CustomerCity"}) {
    TField* Field = new TStringField(Orders.get());
    Field->SetFieldName(Name);
    Field->SetFieldKind(fkCalculated);
    Field->SetDataSet(Orders.get());
  }
  SetLines(Orders->LookupFields(),
           {"CustomerName;kvtest;People;Name;PrimaryKey", "CustomerCity;kvtest;People;City;PrimaryKey"});
  SetLines(Orders->LookupLinks(), {"Customer;ID", "Customer;ID"});
  Orders->Open();
  std::vector<std::string> Seen;
  for (Orders->First(); !Orders->Eof(); Orders->Next())
    Seen.push_back(Orders->FieldByName("CustomerName")->AsString() + "/" +
                   Orders->FieldByName("CustomerCity")->AsString());
  EXPECT_EQ(Seen, (std::vector<std::string>{"Smith/Bergen", "Émile/Paris", "/"}));
  ASSERT_EQ(Orders->LookupTables().size(), 1u) << "both fields share one table";
  auto* Cached = dynamic_cast<TkvTable*>(Orders->LookupTables()[0]);
  ASSERT_TRUE(Cached);
  EXPECT_TRUE(Cached->ReadOnly());
  EXPECT_EQ(Cached->Owner(), Orders.get());
  // The cached tables go when the table closes.
  Orders->Close();
  EXPECT_TRUE(Orders->LookupTables().empty());

  // An entry whose table does not open is skipped, and its table does not pile up.
  SetLines(Orders->LookupFields(), {"CustomerName;kvtest;NoSuchTable;Name;PrimaryKey"});
  SetLines(Orders->LookupLinks(), {"Customer;ID"});
  const int Owned = Orders->ComponentCount();
  Orders->Open();
  for (Orders->First(); !Orders->Eof(); Orders->Next())
    EXPECT_EQ(Orders->FieldByName("CustomerName")->AsString(), "");
  EXPECT_TRUE(Orders->LookupTables().empty());
  EXPECT_EQ(Orders->ComponentCount(), Owned);
}

// A query and a stored procedure fill lookup fields from cached tables of their own. Freed, they
// crashed: Free destroys the owned components (the cached tables among them) before any
// destructor runs, and the destructor then freed the tables in the cache a second time.
TEST_P(TKvTableTest, QueriesAndStoredProceduresFreeTheirCachedTablesOnce) {
  CreatePeople();
  CreateOrders({{1, 4}, {2, 6}, {3, 99}});
  auto ReadNames = [](auto* DataSet) {
    for (const char* Name : {"ID", "Customer"}) {
      TField* Field = new TIntegerField(DataSet);
      Field->SetFieldName(Name);
      Field->SetDataSet(DataSet);
    }
    TField* Name = new TStringField(DataSet);
    Name->SetFieldName("CustomerName");
    Name->SetFieldKind(fkCalculated);
    Name->SetDataSet(DataSet);
    SetLines(DataSet->LookupFields(), {"CustomerName;kvtest;People;Name;PrimaryKey"});
    SetLines(DataSet->LookupLinks(), {"Customer;ID"});
    DataSet->Open();
    std::vector<std::string> Names;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
      Names.push_back(DataSet->FieldByName("CustomerName")->AsString());
    EXPECT_EQ(DataSet->LookupTables().size(), 1u);
    return Names;
  };
  const std::vector<std::string> Expected{"Smith", "Émile", ""};

  TOwned<TkvQuery> Query(new TkvQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->Add("SELECT * FROM \"Orders\" ORDER BY \"ID\"");
  EXPECT_EQ(ReadNames(Query.get()), Expected);
  // Closing keeps the cache; the cached table is opened again with the query.
  Query->Close();
  Query->Open();
  EXPECT_EQ(Query->FieldByName("CustomerName")->AsString(), "Smith");
  EXPECT_EQ(Query->LookupTables().size(), 1u);
  Query.reset();

  if (GetParam() != TBackend::SQLite) return;  // the procedure is written for SQLite
  static_cast<TSQLiteConnection*>(Database->Connection())
      ->StoreProcedure("AllOrders", "SELECT * FROM \"Orders\" ORDER BY \"ID\"");
  TOwned<TkvStoredProc> Proc(new TkvStoredProc(nullptr));
  Proc->SetDatabaseName("kvtest");
  Proc->SetStoredProcName("AllOrders");
  EXPECT_EQ(ReadNames(Proc.get()), Expected);
  Proc.reset();
}

// The link passes the field's text as shown: with a thousands separator 1500 reads "1,500", which
// the integer key refuses. That order finds no customer; it used to raise while the grid read the
// row and leave the cached table in key entry.
TEST_P(TKvTableTest, ALinkTextTheKeyRefusesFindsNoLookupRecord) {
  CreatePeople();
  CreateOrders({{1, 4}, {2, 1500}, {3, 6}});

  TOwned<TkvTable> Orders = MakeKvTable("Orders");
  for (const char* Name : {"ID", "Customer"}) {
    auto* Field = new TIntegerField(Orders.get());
    Field->SetFieldName(Name);
    Field->SetDisplayFormat("#,##0");
    Field->SetDataSet(Orders.get());
  }
  TField* Name = new TStringField(Orders.get());
  Name->SetFieldName("CustomerName");
  Name->SetFieldKind(fkCalculated);
  Name->SetDataSet(Orders.get());
  SetLines(Orders->LookupFields(), {"CustomerName;kvtest;People;Name;PrimaryKey"});
  SetLines(Orders->LookupLinks(), {"Customer;ID"});
  Orders->Open();
  std::vector<std::string> Seen;
  EXPECT_NO_THROW({
    for (Orders->First(); !Orders->Eof(); Orders->Next())
      Seen.push_back(Orders->FieldByName("CustomerName")->AsString());
  });
  EXPECT_EQ(Seen, (std::vector<std::string>{"Smith", "", "Émile"}));
  ASSERT_EQ(Orders->LookupTables().size(), 1u);
  auto* Cached = dynamic_cast<TkvTable*>(Orders->LookupTables()[0]);
  ASSERT_TRUE(Cached);
  EXPECT_EQ(Cached->State(), dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvTableTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
