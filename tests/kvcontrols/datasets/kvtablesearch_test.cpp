// Incremental search by index: texts checked against the key's type, then the table moved by a
// narrowing range, a server's range, a partial-key Locate or the nearest key.

#include "kvcontrols/grid/kvtablesearch.h"

#include "datasets_fixture.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "platform/db/fieldclasses.h"
#include "platform/rtl/datetime.h"

namespace {

TEST(KvTableSearch, TextsSuitTheirFieldTypes) {
  struct TCase {
    TFieldType Type;
    std::string Text;
    bool Valid;
  };
  const TCase Cases[] = {
      {ftInteger, "12", true},
      {ftInteger, "-12", true},
      {ftInteger, "12a", false},
      {ftInteger, "-", false},
      {ftInteger, "", true},
      {ftSmallint, "1.5", false},
      {ftFloat, "1.5", true},
      {ftFloat, "1,5", false},
      {ftCurrency, "", true},
      {ftDate, DateToStr(EncodeDate(2003, 9, 25)), true},
      {ftDate, "x", false},
      {ftTime, "13:05:09", true},
      {ftTime, "25:99", false},
      {ftDateTime, DateTimeToStr(EncodeDate(2003, 9, 25) + EncodeTime(13, 5, 0, 0)), true},
      {ftDateTime, DateToStr(EncodeDate(2003, 9, 25)), true},
      {ftString, "anything 12a", true},
      {ftLargeint, "12a", true},
      {ftBoolean, "maybe", true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(FieldTypeName(Case.Type) + " " + Case.Text);
    EXPECT_EQ(kvIsTextValidForType(Case.Type, Case.Text), Case.Valid);
  }
  TOwned<TComponent> Owner(new TComponent(nullptr));
  EXPECT_FALSE(kvIsValidSearchText(nullptr, "x"));
  EXPECT_FALSE(kvIsValidSearchText(CreateFieldForType(ftInteger, Owner.get()), ""));
  EXPECT_TRUE(kvIsValidSearchText(CreateFieldForType(ftString, Owner.get()), ""));
  EXPECT_TRUE(kvIsNumericFieldType(ftCurrency));
  EXPECT_FALSE(kvIsNumericFieldType(ftLargeint));
}

class TKvTableSearchTest : public TDataSetTest {
 protected:
  void TearDown() override {
    kvGlobalIntl->SetUseLocateMethodForSearch(true);
    TDataSetTest::TearDown();
  }
};

TEST_P(TKvTableSearchTest, MovesToTheFirstKeyThatBeginsWithTheText) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->Open();
  // Both ways of moving: a partial-key Locate and the nearest key.
  for (bool UseLocate : {true, false}) {
    SCOPED_TRACE(UseLocate ? "Locate" : "nearest key");
    kvGlobalIntl->SetUseLocateMethodForSearch(UseLocate);
    EXPECT_TRUE(Table->SearchByIndex("ad", 0));
    EXPECT_EQ(CurrentId(*Table), 2);
    EXPECT_TRUE(Table->SearchByIndex("BR", 0));
    EXPECT_EQ(CurrentId(*Table), 3);
    EXPECT_FALSE(Table->SearchByIndex("zz", 0));
    EXPECT_EQ(Table->FindInProgress(), 0);
  }
  // The second index field: the first keeps the current record's value.
  Table->SetIndexName("ByCityName");
  ASSERT_TRUE(Table->Locate("ID", 2, {}));
  EXPECT_TRUE(Table->SearchByIndex("Z", 1));
  EXPECT_EQ(CurrentId(*Table), 7);

  // Numbers: an integer key takes only integer texts and matches exactly; a float key compares
  // numbers.
  Table->SetIndexName("ByAgeDesc");
  ASSERT_TRUE(Table->Locate("ID", 3, {}));
  EXPECT_FALSE(Table->SearchByIndex("12a", 0));
  EXPECT_EQ(CurrentId(*Table), 3) << "a text that does not suit the key moves nothing";
  EXPECT_TRUE(Table->SearchByIndex("52", 0));
  EXPECT_EQ(CurrentId(*Table), 4);
  EXPECT_FALSE(Table->SearchByIndex("025", 0)) << "007 is not 7";
  Table->Close();
  Table->AddIndex("BySalary", "Salary", {});
  Table->SetIndexName("BySalary");
  Table->Open();
  EXPECT_TRUE(Table->SearchByIndex("25012.50", 0));
  EXPECT_DOUBLE_EQ(Table->FieldByName("Salary")->AsFloat(), 25012.5);

  // A table without an index says so.
  TOwned<TTable> Bare = MakeTable("Bare");
  Bare->FieldDefs()->Add("Name", ftString, 10, false);
  Bare->CreateTable();
  TOwned<TkvTable> NoIndex = MakeKvTable("Bare");
  NoIndex->SetName("Bare");
  NoIndex->Open();
  EXPECT_FALSE(kvSearchTableByIndex(NoIndex.get(), "a", 0));
  EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Table Bare: Table index not found"});
}

TEST_P(TKvTableSearchTest, NarrowSearchRangesTheTable) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->SetNarrowSearch(true);
  Table->Open();
  EXPECT_TRUE(Table->SearchByIndex("Sm", 0));
  // From "Sm" to "Sm" padded with code 255 up to the 20 characters of the key.
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 4}));
  EXPECT_TRUE(Table->RangeEndInForce());
  EXPECT_TRUE(Table->SearchByIndex("", 0));
  EXPECT_EQ(Ids(*Table).size(), People.size()) << "the empty text removes the range";
  // A key search on a narrowed table starts from the whole table.
  EXPECT_TRUE(Table->SearchByIndex("Ba", 0));
  EXPECT_TRUE(FindRecordByKey(Table.get(), {TFieldValue("Zed")}, 0));
  EXPECT_EQ(CurrentId(*Table), 7);
}

// The range's upper bound lies above every character, those past the Basic Multilingual Plane
// (an emoji, a rare CJK letter) included, in the case-insensitive order as in the plain one.
TEST_P(TKvTableSearchTest, NarrowSearchHoldsKeysWithCharactersPastTheBasicPlane) {
  CreatePeople();
  {
    TOwned<TTable> Add = MakeTable("People");
    Add->Open();
    Add->Append();
    Add->FieldByName("Name")->SetAsString("Sm\xF0\x9F\x98\x80th");
    Add->FieldByName("City")->SetAsString("Oslo");
    Add->FieldByName("Age")->SetAsInteger(60);
    Add->Post();
  }
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->SetNarrowSearch(true);
  Table->Open();
  ASSERT_TRUE(Table->SearchByIndex("Sm", 0));
  EXPECT_EQ(Ids(*Table).size(), 3u);
}

TEST_P(TKvTableSearchTest, ServersPositionByRanges) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable("People", "ByName");
  Table->SetSyncSQLByRange(true);
  Table->Open();
  EXPECT_TRUE(Table->SearchByIndex("sm", 0));
  if (Database->IsSQLBased())
    EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 4, 7, 6}))
        << "the range runs from the key onward (É after Z)";
  else
    EXPECT_EQ(Ids(*Table).size(), People.size());
  EXPECT_TRUE(Table->SearchByIndex("", 0));
  EXPECT_EQ(Ids(*Table).size(), People.size());

  // Switching the index keeps the record: on a server by opening the table again on a range from
  // the current record's key.
  ASSERT_TRUE(Table->Locate("ID", 6, {}));
  Table->SetIndexByName("bycityname");
  EXPECT_EQ(Table->IndexName(), "ByCityName");
  EXPECT_EQ(CurrentId(*Table), 6);
}

// A date typed into the search of a date key reaches its record on each way of moving; with the
// partial-key Locate (the library's default) it found nothing and the table stayed put.
TEST_P(TKvTableSearchTest, ADateKeyFindsTheTypedDate) {
  CreatePeople();
  {
    TOwned<TTable> Indexer = MakeTable("People");
    Indexer->AddIndex("ByBorn", "Born", {});
  }
  // Brown (ID 3) is 31: born on 1993-01-04.
  const std::string Day = DateToStr(EncodeDate(1993, 1, 4));
  for (bool UseLocate : {true, false}) {
    SCOPED_TRACE(UseLocate ? "Locate" : "nearest key");
    kvGlobalIntl->SetUseLocateMethodForSearch(UseLocate);
    TOwned<TkvTable> Table = MakeKvTable("People", "ByBorn");
    Table->Open();
    EXPECT_TRUE(Table->SearchByIndex(Day, 0));
    EXPECT_EQ(CurrentId(*Table), 3);
  }
}

// Digits beyond the range of an integer key pass the check of the text and are then refused by
// the key field: used to raise with the table left in key entry, on each way of moving.
TEST_P(TKvTableSearchTest, ANumberTheKeyCannotHoldMovesNothing) {
  CreatePeople();
  struct TCase {
    const char* Name;
    bool NarrowSearch;
    bool SyncByRange;
    bool UseLocate;
  };
  const TCase Cases[] = {
      {"nearest key", false, false, false},
      {"narrowing range", true, false, false},
      {"server's range", false, true, false},
      {"partial-key Locate", false, false, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    kvGlobalIntl->SetUseLocateMethodForSearch(Case.UseLocate);
    TOwned<TkvTable> Table = MakeKvTable("People", "ByAgeDesc");
    Table->SetNarrowSearch(Case.NarrowSearch);
    Table->SetSyncSQLByRange(Case.SyncByRange);
    Table->Open();
    ASSERT_TRUE(Table->Locate("ID", 3, {}));
    bool Found = true;
    EXPECT_NO_THROW(Found = Table->SearchByIndex("99999999999", 0));
    EXPECT_FALSE(Found);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(CurrentId(*Table), 3);
    EXPECT_EQ(Table->FindInProgress(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvTableSearchTest,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName);

}  // namespace
