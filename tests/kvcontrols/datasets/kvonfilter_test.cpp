// OnFilter: the record filter the engine calls for every record through a callback filter, with
// the hour-glass while records are passed over and cancellation by the Escape key.

#include <algorithm>
#include <functional>
#include <set>

#include "datasets_fixture.h"
#include "kvcontrols/grid/kvlocate.h"
#include "kvcontrols/grid/kvquery.h"
#include "kvcontrols/grid/kvstoredproc.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/engine/sqliteconnection.h"
#include "platform/forms/core/screen.h"
#include "platform/user/message.h"

namespace {

class TKvOnFilterTest : public TDataSetTest {
 protected:
  void TearDown() override {
    DrainKeys();
    TDataSetTest::TearDown();
  }

  // Many: ID 1 to Count.
  void CreateMany(int Count) {
    TOwned<TTable> Maker = MakeTable("Many");
    Maker->FieldDefs()->Add("ID", ftInteger, 0, false);
    Maker->CreateTable();
    Maker->Open();
    Database->StartTransaction();
    for (int Id = 1; Id <= Count; ++Id) Maker->AppendRecord({Id});
    Database->Commit();
  }

  // The keyboard messages still waiting, removed.
  static std::vector<WPARAM> DrainKeys() {
    std::vector<WPARAM> Keys;
    MSG Message{};
    while (PeekMessage(&Message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) Keys.push_back(Message.wParam);
    return Keys;
  }

  static void PostKey(WPARAM Key) { PostMessage(nullptr, WM_KEYDOWN, Key, 1); }
};

TEST_P(TKvOnFilterTest, TheHandlerSeesEachRecordThroughTheFields) {
  CreatePeople();
  TOwned<TkvTable> Table = MakeKvTable();
  std::vector<int> Asked;
  std::vector<TCursor> Cursors;
  Table->SetOnFilter(TkvTableFilterEvent([&](TDataSet* DataSet, bool& Accept) {
    Asked.push_back(DataSet->FieldByName("ID")->AsInteger());
    Cursors.push_back(Screen->Cursor());
    Accept = DataSet->FieldByName("City")->AsString() == "Oslo";
  }));
  Table->Open();
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(Table->IsSequenced());
  // Every record was asked about (some more than once: the engine checks a record again when the
  // data set comes back to it).
  EXPECT_EQ(std::set<int>(Asked.begin(), Asked.end()), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  // The hour-glass shows once a record was passed over, and goes when the fetch is over.
  EXPECT_EQ(Cursors.front(), crDefault);
  EXPECT_NE(std::find(Cursors.begin(), Cursors.end(), crHourGlass), Cursors.end());
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // Without ofoEnabled every record shows again at once.
  Table->SetOnFilterOptions({ofoShowHourGlass});
  EXPECT_EQ(Ids(*Table).size(), People.size());
  Table->SetOnFilterOptions({ofoEnabled, ofoShowHourGlass});
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 3, 5}));
  // The same through the options probe, as the editors switch it.
  kvSetFilterOptionEnabled(Table.get(), false);
  EXPECT_EQ(Ids(*Table).size(), People.size());
  kvSetFilterOptionEnabled(Table.get(), true);
  // An unassigned handler removes the filter.
  Table->SetOnFilter(nullptr);
  EXPECT_EQ(Ids(*Table).size(), People.size());
  EXPECT_TRUE(Table->IsSequenced());
  // Beside a filter text, both hold.
  Table->SetkvFilter(Lines({"Age > 30"}).get());
  Table->SetOnFilter(TkvTableFilterEvent(
      [](TDataSet* DataSet, bool& Accept) { Accept = DataSet->FieldByName("ID")->AsInteger() != 3; }));
  EXPECT_EQ(Ids(*Table), (std::vector<int>{1, 4, 6}));
}

// Switched back on, the filter used to leave the grid showing every record, the data set standing
// on one the filter passes over; the next search, refresh or other step that puts the engine
// cursor on the current record then failed with "Record not found".
TEST_P(TKvOnFilterTest, SwitchedBackOnTheFilterShowsOnlyItsRecords) {
  CreatePeople();
  TOwned<TkvQuery> Query(new TkvQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->Add("SELECT * FROM \"People\" ORDER BY \"ID\"");
  TOwned<TDataSource> Source(new TDataSource(nullptr));
  Source->SetDataSet(Query.get());
  TDataLink Grid;
  Grid.SetBufferCount(5);
  Grid.SetDataSource(Source.get());
  Query->SetOnFilter(TkvQueryFilterEvent(
      [](TDataSet* DataSet, bool& Accept) { Accept = DataSet->FieldByName("City")->AsString() == "Oslo"; }));
  Query->Open();
  ASSERT_EQ(Grid.RecordCount(), 3);
  kvSetFilterOptionEnabled(Query.get(), false);
  ASSERT_TRUE(Query->Locate("ID", 6, {}));
  kvSetFilterOptionEnabled(Query.get(), true);
  EXPECT_EQ(Grid.RecordCount(), 3);
  EXPECT_EQ(CurrentId(*Query), 5) << "the nearest record the filter keeps";
  bool Found = false;
  EXPECT_NO_THROW(Found = kvLocateRecord(true, Query.get(), "Name", "Brown", kvMatchExact, true, false));
  EXPECT_TRUE(Found);
  EXPECT_EQ(CurrentId(*Query), 3);
  EXPECT_NO_THROW(Query->Refresh());
  Grid.SetDataSource(nullptr);
}

TEST_P(TKvOnFilterTest, EscapeSwitchesFilteringOffAfterAtMostAHundredRecords) {
  CreateMany(300);
  TOwned<TkvTable> Table = MakeKvTable("Many");
  int Asked = 0, Escaped = 0;
  Table->SetOnFilterOptions({ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape});
  Table->SetOnFilter(TkvTableFilterEvent([&](TDataSet*, bool& Accept) {
    ++Asked;
    Accept = false;
  }));
  Table->OnFilterEscape = TDataSetNotifyEvent([&](TDataSet*) { ++Escaped; });
  PostKey(VK_ESCAPE);
  Table->Open();
  EXPECT_EQ(Asked, 100);
  EXPECT_EQ(Escaped, 1);
  EXPECT_FALSE(Table->OnFilterOptions().Contains(ofoEnabled));
  // The records are read again once the engine's fetch is over (never inside it), so every
  // record shows, in order.
  std::vector<int> Expected(300);
  for (int Id = 1; Id <= 300; ++Id) Expected[static_cast<size_t>(Id - 1)] = Id;
  EXPECT_EQ(Ids(*Table), Expected);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(DrainKeys().empty());

  // Another key waiting first is taken (and dropped) by the first look; the Escape behind it by
  // the next one.
  Table->Close();
  Asked = Escaped = 0;
  Table->SetOnFilterOptions({ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape});
  PostKey('A');
  PostKey(VK_ESCAPE);
  Table->Open();
  EXPECT_EQ(Asked, 200);
  EXPECT_EQ(Escaped, 1);
  EXPECT_TRUE(DrainKeys().empty());
}

TEST_P(TKvOnFilterTest, StoredProceduresFilterWhateverTheOptionsSay) {
  if (GetParam() != TBackend::SQLite) GTEST_SKIP() << "the procedure is written for SQLite";
  CreateMany(250);
  static_cast<TSQLiteConnection*>(Database->Connection())
      ->StoreProcedure("AllMany", "SELECT \"ID\" FROM \"Many\"");
  TOwned<TkvStoredProc> Proc(new TkvStoredProc(nullptr));
  Proc->SetDatabaseName("kvtest");
  Proc->SetStoredProcName("AllMany");
  Proc->SetOnFilterOptions({ofoShowHourGlass, ofoCancelOnEscape});
  std::vector<TCursor> Cursors;
  Proc->SetOnFilter(TkvStoredProcFilterEvent([&](TDataSet* DataSet, bool& Accept) {
    Cursors.push_back(Screen->Cursor());
    Accept = DataSet->FieldByName("ID")->AsInteger() % 2 == 1;
  }));
  PostKey(VK_ESCAPE);
  Proc->Open();
  const std::vector<int> Kept = Ids(*Proc);
  ASSERT_EQ(Kept.size(), 125u);
  EXPECT_EQ(Kept.back(), 249);
  for (TCursor Cursor : Cursors) EXPECT_EQ(Cursor, crDefault);
  EXPECT_EQ(DrainKeys(), std::vector<WPARAM>{VK_ESCAPE}) << "the Escape was never looked for";
}

TEST_P(TKvOnFilterTest, LiveQueriesWithAWhereClauseRefuseTheFilter) {
  CreatePeople();
  TOwned<TkvQuery> Query(new TkvQuery(nullptr));
  Query->SetDatabaseName("kvtest");
  Query->SQL()->Add("SELECT * FROM \"People\" WHERE \"Age\" > 20");
  Query->SetRequestLive(true);
  Query->Open();
  auto OsloOnly = TkvQueryFilterEvent(
      [](TDataSet* DataSet, bool& Accept) { Accept = DataSet->FieldByName("City")->AsString() == "Oslo"; });
  Query->SetOnFilter(OsloOnly);
  EXPECT_EQ(Messages.Texts, std::vector<std::string>{kvLiveQueryFilterRefused});
  EXPECT_EQ(Ids(*Query).size(), People.size() - 1) << "every record of the query shows";
  Query->Close();
  Query->SetRequestLive(false);
  Messages.Texts.clear();
  Query->Open();
  EXPECT_EQ(Ids(*Query), (std::vector<int>{1, 3, 5}));
  EXPECT_TRUE(Messages.Texts.empty());
}

// A handler may free its own data set (an Escape that gives the search up closes the window that
// owns it): the data set goes once the call that raised the event is over, instead of being used
// again by the call after it was freed.
TEST_P(TKvOnFilterTest, ADataSetFreedFromItsOwnEventGoesWhenTheCallIsOver) {
  CreateMany(300);
  struct TCase {
    const char* Name;
    std::function<void(TDataSet*)> Arm;  // makes the data set free itself from one of its events
    std::function<void(TDataSet*)> Call;
  };
  auto FreeOnRecord = [](int Id) {
    return TkvFilterEvent([Id](TDataSet* DataSet, bool& Accept) {
      Accept = DataSet->FieldByName("ID")->AsInteger() % 2 == 0;
      if (DataSet->FieldByName("ID")->AsInteger() == Id) DataSet->Free();
    });
  };
  const TCase Cases[] = {
      {"OnFilter while the table opens",
       [&](TDataSet* DataSet) { static_cast<TkvTable*>(DataSet)->SetOnFilter(FreeOnRecord(1)); },
       [](TDataSet* DataSet) { DataSet->Open(); }},
      {"OnFilter while the table moves on",
       [&](TDataSet* DataSet) {
         DataSet->Open();
         static_cast<TkvTable*>(DataSet)->SetOnFilter(FreeOnRecord(9));
       },
       [](TDataSet* DataSet) { DataSet->MoveBy(10); }},
      {"OnFilterEscape",
       [](TDataSet* DataSet) {
         auto* Table = static_cast<TkvTable*>(DataSet);
         Table->SetOnFilterOptions({ofoEnabled, ofoCancelOnEscape});
         Table->SetOnFilter(TkvFilterEvent([](TDataSet*, bool& Accept) { Accept = false; }));
         Table->OnFilterEscape = TDataSetNotifyEvent([](TDataSet* Escaped) { Escaped->Free(); });
         PostKey(VK_ESCAPE);
       },
       [](TDataSet* DataSet) { DataSet->Open(); }},
      {"OnFilter while a search reads the records",
       [&](TDataSet* DataSet) {
         DataSet->Open();
         static_cast<TkvTable*>(DataSet)->SetOnFilter(FreeOnRecord(5));
       },
       [](TDataSet* DataSet) { DataSet->Locate("ID", 290, {}); }},
      {"OnFilter while the locate engine reads the records",
       [&](TDataSet* DataSet) {
         DataSet->Open();
         static_cast<TkvTable*>(DataSet)->SetOnFilter(FreeOnRecord(9));
       },
       [](TDataSet* DataSet) {
         static_cast<TkvTable*>(DataSet)->LocateValue("290", "ID", kvMatchExact, false);
       }},
      {"OnInvalidValue",
       [](TDataSet* DataSet) {
         auto* Table = static_cast<TkvTable*>(DataSet);
         SetLines(Table->PictureMasks(), {"ID\t#\tF\tT"});
         Table->OnInvalidValue =
             TkvInvalidValueEvent([](TObject*, TDataSet* Invalid, TField*) { Invalid->Free(); });
         Table->Open();
         Table->Append();
         Table->FieldByName("ID")->SetAsInteger(12);
       },
       [](TDataSet* DataSet) { EXPECT_THROW(DataSet->Post(), EDatabaseError); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* Table = new TkvTable(nullptr);
    Table->SetDatabaseName("kvtest");
    Table->SetTableName("Many");
    const std::shared_ptr<const TObjectLife> Life = Table->LifeToken();
    Case.Arm(Table);
    ASSERT_TRUE(Life->Alive);
    Case.Call(Table);
    EXPECT_FALSE(Life->Alive) << "freed once the call was over";
    DrainKeys();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, TKvOnFilterTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

}  // namespace
