// Tables over the engine: index order and switching, key search, ranges, master-detail links, the
// edit cycle in an indexed table, bookmarks and sequence numbers. Every case runs on each
// provider against the same People rows (engine_fixture.h).

#include <algorithm>
#include <functional>

#include "engine_fixture.h"
#include "platform/db/engine/engineerror.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace {

using TTableTest = TEngineTest;

struct TOrderCase {
  const char* Name;
  const char* IndexName;
  const char* IndexFieldNames;
  std::vector<int> Ids;
};

TEST_P(TTableTest, IndexesOrderTheRecordsBothWays) {
  CreatePeople();
  const TOrderCase Cases[] = {
      {"no index: primary key", "", "", {1, 2, 3, 4, 5, 6, 7}},
      // Without case: "smith" and "Smith" tie and keep their row order; É sorts after Z.
      {"case-insensitive index", "ByName", "", {2, 5, 3, 1, 4, 7, 6}},
      {"descending index, ties in row order", "ByAgeDesc", "", {4, 1, 6, 3, 2, 5, 7}},
      // With case: upper case before lower case.
      {"fields with a matching index", "", "City;Name", {2, 4, 7, 3, 5, 1, 6}},
      {"fields without an index", "", "Age;Name", {7, 2, 5, 3, 6, 1, 4}},
  };
  for (const TOrderCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TTable> Table = MakeTable("People");
    if (*Case.IndexName) Table->SetIndexName(Case.IndexName);
    if (*Case.IndexFieldNames) Table->SetIndexFieldNames(Case.IndexFieldNames);
    Table->Open();
    EXPECT_EQ(Ids(*Table), Case.Ids);
    EXPECT_EQ(IdsBackwards(*Table), Case.Ids);
    EXPECT_EQ(Table->RecordCount(), 7);
  }
}

TEST_P(TTableTest, DescribesFieldsAndIndexes) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  const std::vector<std::pair<std::string, TFieldType>> Expected = {
      {"ID", ftAutoInc}, {"Name", ftString},  {"City", ftString},   {"Age", ftInteger},
      {"Born", ftDate},  {"Salary", ftFloat}, {"Active", ftBoolean}};
  ASSERT_EQ(Table->FieldDefs()->Count(), 7);
  for (int Index = 0; Index < 7; ++Index) {
    EXPECT_TRUE(
        SameText(Table->FieldDefs()->Items(Index)->Name(), Expected[static_cast<size_t>(Index)].first));
    EXPECT_EQ(Table->FieldDefs()->Items(Index)->DataType(), Expected[static_cast<size_t>(Index)].second);
  }
  EXPECT_EQ(Table->FieldByName("Name")->Size(), 20);
  TIndexDef* Name = Table->IndexDefs()->Find("ByName");
  EXPECT_EQ(Name->Fields(), "Name");
  EXPECT_TRUE(Name->Options().Contains(ixCaseInsensitive));
  EXPECT_TRUE(Table->IndexDefs()->Find("ByAgeDesc")->Options().Contains(ixDescending));
  EXPECT_TRUE(Table->IndexDefs()->Find("PrimaryKey")->Options().Contains(ixPrimary));
  EXPECT_EQ(Table->IndexDefs()->FindIndexForFields("City")->Name(), "ByCityName");
  // The values read back as they were written.
  Table->First();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "smith");
  EXPECT_EQ(Table->FieldByName("Born")->AsDateTime(), EncodeDate(1984, 1, 2));
  EXPECT_DOUBLE_EQ(Table->FieldByName("Salary")->AsFloat(), 40020.0);
  EXPECT_TRUE(Table->FieldByName("Active")->AsBoolean());
}

TEST_P(TTableTest, SwitchingTheIndexKeepsTheCurrentRecord) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  Table->MoveBy(2);  // ID 3
  Table->SetIndexName("ByName");
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(Table->RecNo(), 3);
  Table->Next();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(Table->IndexFieldCount(), 1);
  EXPECT_EQ(Table->IndexFields(0)->FieldName(), "Name");
  Table->SetIndexFieldNames("City;Name");
  EXPECT_EQ(Table->IndexFieldCount(), 2);
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 1);
  EXPECT_THROW(Table->SetIndexName("NoSuchIndex"), EDatabaseError);
  EXPECT_EQ(Table->IndexFieldNames(), "City;Name");
}

struct TKeyCase {
  const char* Name;
  const char* Index;
  std::vector<TFieldValue> Key;
  bool Nearest;
  bool Found;
  int Id;  // where the table stands afterwards
};

TEST_P(TTableTest, FindsKeysExactAndNearest) {
  CreatePeople();
  const TKeyCase Cases[] = {
      {"exact, without case", "ByName", {"SMITH"}, false, true, 1},
      {"missing key: the table stays", "ByName", {"Nobody"}, false, false, 3},
      {"nearest between keys", "ByName", {"c"}, true, true, 1},
      {"nearest after Z comes before É", "ByName", {"zz"}, true, true, 6},
      {"nearest past the end: the last record", "ByName", {"\xC3\xBF"}, true, false, 6},
      {"partial key of two fields", "ByCityName", {"Oslo"}, false, true, 3},
      {"whole key", "ByCityName", {"Oslo", "baker"}, false, true, 5},
      {"whole key with case", "ByCityName", {"Oslo", "Baker"}, false, false, 3},
      {"descending index, nearest", "ByAgeDesc", {30}, true, true, 2},
      {"integer key given as text", "PrimaryKey", {"4"}, false, true, 4},
  };
  for (const TKeyCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TTable> Table = MakeTable("People", Case.Index);
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 3, {}));
    if (Case.Nearest) {
      Table->FindNearest(Case.Key);
    } else {
      EXPECT_EQ(Table->FindKey(Case.Key), Case.Found);
    }
    EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), Case.Id);
    EXPECT_EQ(Table->State(), dsBrowse);
  }
}

// The engine searches its index without the data set's own filter: a key on a record that filter
// hides used to land there and end in "Record not found".
TEST_P(TTableTest, KeySearchesPassOverRecordsTheDataSetFilterHides) {
  CreatePeople();
  struct TCase {
    const char* Name;
    const char* Key;
    bool Nearest;
    bool Found;
    int Id;
  };
  // ByName over Oslo alone: baker (5), Brown (3), smith (1).
  const TCase Cases[] = {
      {"exact on a hidden key: not found, the table stays", "Adams", false, false, 3},
      {"exact on a shown key", "baker", false, true, 5},
      {"nearest on a hidden key: the next shown record", "Adams", true, true, 5},
      {"nearest past the shown records: the last one", "Zed", true, false, 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TTable> Table = MakeTable("People", "ByName");
    Table->OnFilterRecord = TFilterRecordEvent(
        [](TDataSet* DataSet, bool& Accept) { Accept = DataSet->FieldByName("City")->AsString() == "Oslo"; });
    Table->SetFiltered(true);
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 3, {}));
    if (Case.Nearest) {
      EXPECT_NO_THROW(Table->FindNearest({Case.Key}));
    } else {
      bool Found = !Case.Found;
      EXPECT_NO_THROW(Found = Table->FindKey({Case.Key}));
      EXPECT_EQ(Found, Case.Found);
    }
    EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), Case.Id);
  }
}

// A server whose text ends at a NUL used to keep the bytes before it and say nothing: the value is
// kept whole or refused, never cut.
TEST_P(TTableTest, ATextWithANulIsKeptWholeOrRefused) {
  TOwned<TTable> Table = MakeTable("Notes");
  Table->FieldDefs()->Add("ID", ftAutoInc, 0, false);
  Table->FieldDefs()->Add("Text", ftMemo, 0, false);
  Table->CreateTable();
  Table->Open();
  const std::string Value("ab\0cd", 5);
  Table->Append();
  Table->FieldByName("Text")->SetAsString(Value);
  bool Posted = false;
  try {
    Table->Post();
    Posted = true;
  } catch (const std::exception&) {
    Table->Cancel();
  }
  EXPECT_EQ(Posted, GetParam() == TBackend::SQLite);
  Table->Close();
  Table->Open();
  if (Posted) {
    ASSERT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(Table->FieldByName("Text")->AsString(), Value);
  } else {
    EXPECT_EQ(Table->RecordCount(), 0);
  }
}

// A key value the index field refuses used to raise with the table left in key entry, its bound
// controls showing the empty key buffer: the refusal still raises, but the table browses again on
// the record it stood on, and the next search works.
TEST_P(TTableTest, ARefusedKeyValueLeavesTheTableBrowsing) {
  CreatePeople();
  struct TCase {
    const char* Name;
    std::function<void(TTable&)> Search;
  };
  const TCase Cases[] = {
      {"FindKey", [](TTable& Table) { Table.FindKey({"x"}); }},
      {"FindNearest", [](TTable& Table) { Table.FindNearest({"25.5"}); }},
      {"SetRange, refused start", [](TTable& Table) { Table.SetRange({"x"}, {30}); }},
      {"SetRange, refused end", [](TTable& Table) { Table.SetRange({30}, {"99999999999"}); }},
      {"too many key values",
       [](TTable& Table) {
         Table.FindKey({30, 1});
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TTable> Table = MakeTable("People", "ByAgeDesc");
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 3, {}));
    EXPECT_THROW(Case.Search(*Table), EDatabaseError);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 3);
    EXPECT_FALSE(Table->RangeStartInForce());
    EXPECT_TRUE(Table->FindKey({52}));
    EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
  }
}

TEST_P(TTableTest, KeyBuffersAreEditedAndCancelled) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People", "ByCityName");
  Table->Open();
  Table->SetKey();
  EXPECT_EQ(Table->State(), dsSetKey);
  Table->FieldByName("City")->SetAsString("Bergen");
  Table->FieldByName("Name")->SetAsString("Smith");
  EXPECT_TRUE(Table->GotoKey());
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
  // EditKey keeps the buffer; Cancel restores it.
  Table->EditKey();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Smith");
  Table->FieldByName("Name")->SetAsString("Zed");
  Table->Cancel();
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
  EXPECT_TRUE(Table->GotoKey());
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
  // KeyFieldCount limits the comparison to the leading fields.
  Table->EditKey();
  Table->SetKeyFieldCount(1);
  EXPECT_TRUE(Table->GotoKey());
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 2);
  // Exclusive nearest goes past equal keys.
  Table->SetKey();
  Table->FieldByName("City")->SetAsString("Bergen");
  Table->SetKeyExclusive(true);
  Table->SetKeyFieldCount(1);
  Table->GotoNearest();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 3);
}

struct TRangeCase {
  const char* Name;
  std::vector<TFieldValue> Start;
  std::vector<TFieldValue> End;
  bool StartExclusive;
  bool EndExclusive;
  std::vector<int> Ids;
};

TEST_P(TTableTest, RangesShowTheKeysBetweenTheirEnds) {
  CreatePeople();
  const TRangeCase Cases[] = {
      {"one city", {"Bergen"}, {"Bergen"}, false, false, {2, 4, 7}},
      {"two cities", {"Bergen"}, {"Oslo"}, false, false, {2, 4, 7, 3, 5, 1}},
      {"start excluded", {"Bergen"}, {"Oslo"}, true, false, {3, 5, 1}},
      {"end excluded", {"Bergen"}, {"Oslo"}, false, true, {2, 4, 7}},
      {"whole keys", {"Bergen", "Smith"}, {"Oslo", "Brown"}, false, false, {4, 7, 3}},
      {"open end", {"Oslo"}, {}, false, false, {3, 5, 1, 6}},
      {"open start", {}, {"Bergen"}, false, false, {2, 4, 7}},
      {"empty", {"Tromsø"}, {"Tromsø"}, false, false, {}},
  };
  for (const TRangeCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TTable> Table = MakeTable("People", "ByCityName");
    Table->Open();
    Table->SetRangeStart();
    for (size_t Index = 0; Index < Case.Start.size(); ++Index)
      Table->IndexFields(static_cast<int>(Index))->SetValue(Case.Start[Index]);
    Table->SetKeyExclusive(Case.StartExclusive);
    Table->SetRangeEnd();
    for (size_t Index = 0; Index < Case.End.size(); ++Index)
      Table->IndexFields(static_cast<int>(Index))->SetValue(Case.End[Index]);
    Table->SetKeyExclusive(Case.EndExclusive);
    Table->ApplyRange();
    EXPECT_EQ(Ids(*Table), Case.Ids);
    EXPECT_EQ(IdsBackwards(*Table), Case.Ids);
    EXPECT_EQ(Table->RecordCount(), static_cast<int>(Case.Ids.size()));
    EXPECT_EQ(Table->IsEmpty(), Case.Ids.empty());
    EXPECT_EQ(Table->RangeEndInForce(), !Case.End.empty());
  }
}

TEST_P(TTableTest, CancelRangeKeepsTheRecordAndFindKeyStaysInsideTheRange) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People", "ByCityName");
  Table->Open();
  Table->SetRange({"Oslo"}, {"Oslo"});
  EXPECT_FALSE(Table->FindKey({"Bergen", "Zed"}));
  EXPECT_TRUE(Table->FindKey({"Oslo", "smith"}));
  EXPECT_EQ(Table->RecNo(), 3);
  Table->CancelRange();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(Table->RecNo(), 6);
  EXPECT_EQ(Table->RecordCount(), 7);
  EXPECT_FALSE(Table->RangeEndInForce());
}

TEST_P(TTableTest, DetailTableFollowsItsMaster) {
  CreatePeople();
  TOwned<TMemoryDataSet> Cities(new TMemoryDataSet(nullptr));
  Cities->FieldDefs()->Add("City", ftString, 20);
  Cities->Open();
  for (const char* City : {"Bergen", "Oslo", "Rome"}) Cities->AppendRecord({City});
  TOwned<TDataSource> Source(new TDataSource(nullptr));
  Source->SetDataSet(Cities.get());
  TOwned<TTable> Detail = MakeTable("People");
  Detail->SetIndexFieldNames("City;Name");
  Detail->SetMasterSource(Source.get());
  Detail->SetMasterFields("City");
  Detail->Open();
  Cities->First();
  EXPECT_EQ(Ids(*Detail), (std::vector<int>{2, 4, 7}));
  Cities->Next();
  EXPECT_EQ(Ids(*Detail), (std::vector<int>{3, 5, 1}));
  // A new detail record takes the master's value.
  Detail->Insert();
  EXPECT_EQ(Detail->FieldByName("City")->AsString(), "Oslo");
  Detail->FieldByName("Name")->SetAsString("Olsen");
  Detail->Post();
  EXPECT_EQ(Ids(*Detail), (std::vector<int>{3, 8, 5, 1}));  // with case: "Olsen" before "baker"
  Cities->Next();
  EXPECT_TRUE(Detail->IsEmpty());
  Detail->SetMasterSource(nullptr);
  EXPECT_EQ(Detail->RecordCount(), 8);
}

TEST_P(TTableTest, PostedRecordsTakeTheirPlaceInTheIndex) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People", "ByName");
  Table->Open();
  Table->Insert();
  Table->FieldByName("Name")->SetAsString("Carter");
  Table->Post();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 8);  // the engine's counter
  EXPECT_EQ(Table->RecNo(), 4);
  // Changing the key moves the record.
  Table->Edit();
  Table->FieldByName("Name")->SetAsString("Aaron");
  Table->Post();
  EXPECT_EQ(Table->RecNo(), 1);
  EXPECT_EQ(Ids(*Table), (std::vector<int>{8, 2, 5, 3, 1, 4, 7, 6}));
  // Cancel writes nothing; Delete shows the record that followed.
  Table->Locate("ID", 3, {});
  Table->Edit();
  Table->FieldByName("Name")->SetAsString("Changed");
  Table->Cancel();
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Brown");
  Table->Delete();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 1);
  Table->Last();
  Table->Delete();
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 7);
  EXPECT_TRUE(Table->Eof() || Table->RecNo() == 6);
  // What was written is what another data set reads.
  TOwned<TTable> Other = MakeTable("People");
  Other->Open();
  EXPECT_EQ(Ids(*Other), (std::vector<int>{1, 2, 4, 5, 7, 8}));
}

struct TLocateCase {
  const char* Name;
  const char* Fields;
  std::vector<TFieldValue> Values;
  TLocateOptions Options;
};

// Locate answers the same whether an index of the current order, an index of the field or a scan
// finds the record: the first match in the table's order. The scan is the oracle (a filter that
// keeps every record turns the index paths off).
TEST_P(TTableTest, LocateFindsTheFirstMatchOnEveryPath) {
  CreatePeople();
  const TLocateCase Cases[] = {
      {"exact text", "Name", {"Smith"}, {}},
      {"without case: smith and Smith match", "Name", {"SMITH"}, {loCaseInsensitive}},
      {"partial, without case", "Name", {"sm"}, {loCaseInsensitive, loPartialKey}},
      {"partial, with case", "Name", {"Sm"}, {loPartialKey}},
      {"integer given as text", "Age", {"25"}, {}},
      {"several matches", "City", {"Oslo"}, {}},
      {"two fields", "City;Name", {"Oslo", "baker"}, {}},
      {"two fields, partial", "City;Name", {"Bergen", "S"}, {loPartialKey}},
      {"missing", "Name", {"Nobody"}, {}},
      {"null", "Born", {TFieldValue()}, {}},
  };
  for (const char* Index : {"", "ByName", "ByCityName", "ByAgeDesc"}) {
    TOwned<TTable> Table = MakeTable("People", Index);
    Table->Open();
    TOwned<TTable> Oracle = MakeTable("People", Index);
    Oracle->OnFilterRecord = TFilterRecordEvent([](TDataSet*, bool& Accept) { Accept = true; });
    Oracle->SetFiltered(true);
    Oracle->Open();
    for (const TLocateCase& Case : Cases) {
      SCOPED_TRACE(std::string(Case.Name) + " on index '" + Index + "'");
      ASSERT_TRUE(Table->Locate("ID", 3, {}));
      ASSERT_TRUE(Oracle->Locate("ID", 3, {}));
      const bool Found = Oracle->Locate(Case.Fields, Case.Values, Case.Options);
      EXPECT_EQ(Table->Locate(Case.Fields, Case.Values, Case.Options), Found);
      EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), Oracle->FieldByName("ID")->AsInteger());
    }
  }
  // Spot checks of the oracle itself.
  TOwned<TTable> Table = MakeTable("People", "ByCityName");
  Table->Open();
  EXPECT_TRUE(Table->Locate("Name", std::vector<TFieldValue>{"SMITH"}, {loCaseInsensitive}));
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
  EXPECT_FALSE(Table->Locate("Name", std::vector<TFieldValue>{"Nobody"}, {}));
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
}

// A date given as its text (a typed search, a key taken from a field's text) is read as the date
// field reads a typed text: compared as a text with the stored day, it found no record on any
// path, nor through Lookup.
TEST_P(TTableTest, LocateAndLookupReadADateGivenAsText) {
  CreatePeople();
  {
    TOwned<TTable> Indexer = MakeTable("People");
    Indexer->AddIndex("ByBorn", "Born", {});
  }
  // Brown (ID 3) is 31: born on 1993-01-04.
  const std::string Day = DateToStr(EncodeDate(1993, 1, 4));
  struct TCase {
    const char* Name;
    const char* IndexName;
    const char* Fields;
    std::vector<TFieldValue> Values;
    int Id;  // 0: not found
  };
  const TCase Cases[] = {
      {"a scan", "", "Born", {Day}, 3},
      {"the index of the order", "ByBorn", "Born", {Day}, 3},
      {"an index of the field", "ByName", "Born", {Day}, 3},
      {"beside a text", "ByCityName", "City;Born", {"Oslo", Day}, 3},
      {"another day", "ByBorn", "Born", {DateToStr(EncodeDate(1993, 1, 5))}, 0},
      {"a text that is no date", "", "Born", {"someday"}, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TTable> Table = MakeTable("People", Case.IndexName);
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 1, {}));
    EXPECT_EQ(Table->Locate(Case.Fields, Case.Values, {}), Case.Id != 0);
    EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), Case.Id != 0 ? Case.Id : 1);
    const TFieldValue Name = Table->Lookup(Case.Fields, Case.Values, "Name");
    EXPECT_EQ(Name.IsNull() ? std::string("(none)") : Name.String(), Case.Id != 0 ? "Brown" : "(none)");
  }
}

TEST_P(TTableTest, BookmarksFindTheirRecords) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People", "ByName");
  Table->Open();
  Table->Locate("ID", 4, {});
  const TBookmark Smith = Table->GetBookmark();
  Table->First();
  const TBookmark Adams = Table->GetBookmark();
  EXPECT_EQ(Table->CompareBookmarks(Adams, Smith), -1);
  EXPECT_EQ(Table->CompareBookmarks(Smith, Adams), 1);
  EXPECT_EQ(Table->CompareBookmarks(Smith, Smith), 0);
  Table->GotoBookmark(Smith);
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 4);
  EXPECT_TRUE(Table->BookmarkValid(Smith));
  Table->Delete();
  EXPECT_FALSE(Table->BookmarkValid(Smith));
  // A deleted record is never the same as another one.
  EXPECT_NE(Table->CompareBookmarks(Smith, Adams), 0);
  EXPECT_NE(Table->CompareBookmarks(Smith, Adams), 2);
  EXPECT_THROW(Table->GotoBookmark(Smith), EDatabaseError);
  EXPECT_EQ(Table->State(), dsBrowse);
  // Outside a range a bookmark is not valid.
  Table->SetIndexName("ByCityName");
  Table->SetRange({"Oslo"}, {"Oslo"});
  EXPECT_FALSE(Table->BookmarkValid(Adams));
}

// A record appended after the last one was deleted is a new record with a bookmark of its own:
// the deleted record's bookmark (a grid's selection keeps it) stays invalid instead of coming to
// name the newcomer, which SQLite would number as the row that left. Deleted through the table
// or by a statement on the same database.
TEST_P(TTableTest, ABookmarkOfADeletedRecordNeverNamesANewOne) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People");
  Table->Open();
  for (const bool ByStatement : {false, true}) {
    SCOPED_TRACE(ByStatement ? "deleted by a statement" : "deleted through the table");
    Table->Last();
    const TBookmark Gone = Table->GetBookmark();
    if (ByStatement) {
      TOwned<TQuery> Delete(new TQuery(nullptr));
      Delete->SetDatabaseName("kvtest");
      Delete->SQL()->SetText("DELETE FROM \"People\" WHERE \"ID\" = " + Table->FieldByName("ID")->AsString());
      Delete->ExecSQL();
      Table->Refresh();
    } else {
      Table->Delete();
    }
    EXPECT_FALSE(Table->BookmarkValid(Gone));
    Table->Append();
    Table->FieldByName("Name")->SetAsString("Newcomer");
    Table->Post();
    EXPECT_FALSE(Table->BookmarkValid(Gone));
    EXPECT_NE(Table->CompareBookmarks(Table->GetBookmark(), Gone), 0);
    EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Newcomer");
  }
}

// Another user deletes the record shown and adds one, which the database may store in the freed
// place (SQLite hands the highest row number out again, PostgreSQL a vacuumed slot). A delete or
// an edit of the record shown must fail rather than reach the newcomer: with a key (People's ID)
// and without one (Notes).
TEST_P(TTableTest, ChangesNeverReachARecordThatTookTheShownOnesPlace) {
  CreatePeople();
  struct TCase {
    const char* Name;
    bool Keyed;
    bool Delete;
  };
  const TCase Cases[] = {
      {"keyless delete", false, true},
      {"keyless edit", false, false},
      {"keyed delete", true, true},
      {"keyed edit", true, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Name = Case.Keyed ? "People" : std::string("Notes") + (Case.Delete ? "1" : "2");
    const std::string Field = Case.Keyed ? "Name" : "Code";
    TOwned<TTable> Table = MakeTable(Name);
    if (!Case.Keyed) {
      Table->FieldDefs()->Add("Code", ftString, 10, false);
      Table->CreateTable();
      Table->Open();
      for (const char* Code : {"a", "b", "c"}) Table->AppendRecord({Code});
    } else {
      Table->Open();
    }
    Table->Last();
    const std::string Shown = Table->FieldByName(Field)->AsString();
    const std::string ShownId = Case.Keyed ? Table->FieldByName("ID")->AsString() : "";
    Database->Execute("DELETE FROM \"" + Name + "\" WHERE \"" + Field + "\" = '" + Shown + "'");
    if (GetParam() == TBackend::PostgreSQL) Database->Execute("VACUUM \"" + Name + "\"");
    Database->Execute(Case.Keyed ? "INSERT INTO \"People\" (\"ID\", \"Name\") VALUES (9, 'Newcomer')"
                                 : "INSERT INTO \"" + Name + "\" (\"Code\") VALUES ('Newcomer')");
    if (Case.Delete) {
      EXPECT_THROW(Table->Delete(), EDatabaseError);
    } else {
      Table->Edit();
      Table->FieldByName(Field)->SetAsString("Overwritten");
      EXPECT_THROW(Table->Post(), EDatabaseError);
      Table->Cancel();
    }
    TOwned<TTable> Reader = MakeTable(Name);
    Reader->Open();
    EXPECT_TRUE(Reader->Locate(Field, "Newcomer", {}));
    EXPECT_FALSE(Reader->Locate(Field, "Overwritten", {}));
    // People was left as it was for the next case.
    if (Case.Keyed) {
      Database->Execute("DELETE FROM \"People\" WHERE \"ID\" = 9");
      Database->Execute("INSERT INTO \"People\" (\"ID\", \"Name\") VALUES (" + ShownId + ", '" + Shown +
                        "')");
    }
  }
}

// Another user changes or deletes the record between our read and our post (or delete): the
// write is refused rather than putting back that user's old values, what we typed stays for us to
// keep or cancel, and a refresh then shows the other user's record.
TEST_P(TTableTest, ARecordAnotherUserChangedIsNotOverwritten) {
  CreatePeople();
  TOwned<TDatabase> Other(new TDatabase(nullptr));
  Other->SetDatabaseName("kvother");
  Other->SetDriverName(Database->DriverName());
  for (int Index = 0; Index < Database->Params()->Count(); ++Index)
    Other->Params()->Add(Database->Params()->Strings(Index));
  Other->Open();
  struct TCase {
    const char* Name;
    const char* OtherSql;
    bool Delete;
    const char* AgeAfter;  // the other user's value, kept; empty when the record is gone
  };
  const TCase Cases[] = {
      {"another field changed, then our edit", "UPDATE \"People\" SET \"Age\" = 99 WHERE \"ID\" = 3", false,
       "99"},
      {"the same field changed, then our edit", "UPDATE \"People\" SET \"Name\" = 'Theirs' WHERE \"ID\" = 3",
       false, "31"},
      {"deleted, then our edit", "DELETE FROM \"People\" WHERE \"ID\" = 3", false, ""},
      {"changed, then our delete", "UPDATE \"People\" SET \"Age\" = 98 WHERE \"ID\" = 3", true, "98"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Database->Execute("DELETE FROM \"People\" WHERE \"ID\" = 3");
    Database->Execute("INSERT INTO \"People\" (\"ID\", \"Name\", \"Age\") VALUES (3, 'Brown', 31)");
    TOwned<TTable> Table = MakeTable("People");
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 3, {}));
    if (!Case.Delete) {
      Table->Edit();
      Table->FieldByName("Name")->SetAsString("Mine");
    }
    Other->Execute(Case.OtherSql);
    if (Case.Delete) {
      EXPECT_THROW(Table->Delete(), EDatabaseError);
      EXPECT_EQ(Table->State(), dsBrowse);
    } else {
      try {
        Table->Post();
        ADD_FAILURE() << "posted over the other user's change";
      } catch (const EDBEngineError& Error) {
        EXPECT_EQ(Error.ErrorCode(), engRecordNotFound);
        EXPECT_NE(Error.Message().find("another user"), std::string::npos) << Error.Message();
      }
      EXPECT_EQ(Table->State(), dsEdit);
      EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Mine") << "the typed value stays";
      Table->Cancel();
      EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Brown");
    }
    TOwned<TTable> Reader = MakeTable("People");
    Reader->Open();
    EXPECT_EQ(Reader->Locate("ID", 3, {}), *Case.AgeAfter != 0);
    if (*Case.AgeAfter) {
      EXPECT_EQ(Reader->FieldByName("Age")->AsString(), Case.AgeAfter);
      EXPECT_NE(Reader->FieldByName("Name")->AsString(), "Mine");
      Table->Refresh();
      ASSERT_TRUE(Table->Locate("ID", 3, {}));
      EXPECT_EQ(Table->FieldByName("Age")->AsString(), Case.AgeAfter);
    }
  }
}

// A server may give an edited row a new identity (a new place): a bookmark taken before the edit
// still leads to the record, in the table's own order, in an index order, and in a live query.
TEST_P(TTableTest, BookmarksFollowTheirRecordThroughItsOwnEdit) {
  CreatePeople();
  TOwned<TTable> Natural = MakeTable("People");
  TOwned<TTable> Indexed = MakeTable("People", "ByName");
  TOwned<TQuery> Live(new TQuery(nullptr));
  Live->SetDatabaseName("kvtest");
  Live->SQL()->SetText("SELECT \"ID\", \"Age\" FROM \"People\" ORDER BY \"ID\"");
  Live->SetRequestLive(true);
  const std::pair<const char*, TDBDataSet*> Cases[] = {
      {"table order", Natural.get()}, {"index order", Indexed.get()}, {"live query", Live.get()}};
  for (const auto& [Name, DataSet] : Cases) {
    SCOPED_TRACE(Name);
    DataSet->Open();
    ASSERT_TRUE(DataSet->Locate("ID", 3, {}));
    const TBookmark Mark = DataSet->GetBookmark();
    for (int Age : {70, 71}) {
      DataSet->Edit();
      DataSet->FieldByName("Age")->SetAsInteger(Age);
      DataSet->Post();
    }
    DataSet->First();
    EXPECT_TRUE(DataSet->BookmarkValid(Mark));
    EXPECT_EQ(DataSet->CompareBookmarks(Mark, DataSet->GetBookmark()), 1);
    DataSet->GotoBookmark(Mark);
    EXPECT_EQ(DataSet->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(DataSet->FieldByName("Age")->AsInteger(), 71);
    DataSet->Close();
  }
}

TEST_P(TTableTest, SequenceNumbers) {
  CreatePeople();
  TOwned<TTable> Table = MakeTable("People", "ByAgeDesc");
  Table->Open();
  EXPECT_TRUE(Table->IsSequenced());
  Table->SetRecNo(5);
  EXPECT_EQ(Table->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(Table->RecNo(), 5);
  EXPECT_EQ(Table->MoveBy(10), 2);
  EXPECT_TRUE(Table->Eof());
  EXPECT_EQ(Table->RecNo(), 7);
  Table->SetFiltered(true);
  Table->OnFilterRecord = TFilterRecordEvent(
      [](TDataSet* DataSet, bool& Accept) { Accept = DataSet->FieldByName("City")->AsString() == "Oslo"; });
  Table->Refresh();
  EXPECT_FALSE(Table->IsSequenced());
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(Table->RecordCount(), 3);
}

// Tables larger than a fetch batch: rows come in batches read by range (the table's own order)
// or by lists of identities (an index order), with gaps where rows were deleted.
TEST_P(TTableTest, ReadsLargeTablesInBatches) {
  TOwned<TTable> Table = MakeTable("Big");
  Table->FieldDefs()->Add("ID", ftInteger, 0, true);
  Table->FieldDefs()->Add("Code", ftString, 10);
  Table->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary});
  Table->IndexDefs()->Add("ByCode", "Code", TIndexOptions{});
  Table->CreateTable();
  Table->Open();
  std::vector<std::pair<std::string, int>> Codes;
  Database->StartTransaction();
  for (int Id = 1; Id <= 1500; ++Id) {
    const std::string Code = std::to_string(Id * 7919 % 1500 + 10000);
    Table->AppendRecord({Id, Code});
    if (Id % 3 != 0) Codes.emplace_back(Code, Id);
  }
  Database->Commit();
  // Every third row goes: the batches meet gaps.
  Database->StartTransaction();
  Table->First();
  while (!Table->Eof()) {
    if (Table->FieldByName("ID")->AsInteger() % 3 == 0)
      Table->Delete();
    else
      Table->Next();
  }
  Database->Commit();
  std::sort(Codes.begin(), Codes.end());
  std::vector<int> ByCode, ById;
  for (const auto& [Code, Id] : Codes) ByCode.push_back(Id);
  for (int Id = 1; Id <= 1500; ++Id)
    if (Id % 3 != 0) ById.push_back(Id);
  TOwned<TTable> Reader = MakeTable("Big");
  Reader->Open();
  EXPECT_EQ(Ids(*Reader), ById);
  EXPECT_EQ(IdsBackwards(*Reader), ById);
  Reader->SetIndexName("ByCode");
  EXPECT_EQ(Ids(*Reader), ByCode);
  EXPECT_EQ(IdsBackwards(*Reader), ByCode);
  EXPECT_EQ(Reader->RecordCount(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Providers, TTableTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
