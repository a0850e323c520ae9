#include "engine_fixture.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"

const std::vector<TPerson> People = {
    {1, "smith", "Oslo", 40}, {2, "Adams", "Bergen", 25}, {3, "Brown", "Oslo", 31},  {4, "Smith", "Bergen", 52},
    {5, "baker", "Oslo", 25}, {6, "Émile", "Paris", 33},  {7, "Zed", "Bergen", 19},
};

std::string BackendName(const ::testing::TestParamInfo<TBackend>& Info) {
  return Info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

void TEngineTest::SetUp() {
  Database.reset(new TDatabase(nullptr));
  Database->SetDatabaseName("kvtest");
  if (GetParam() == TBackend::SQLite) {
    Folder = std::make_unique<TTempFolder>();
    Database->Params()->Add("PATH=" + Folder->Path().string());
    Database->Params()->Add("BUSY TIMEOUT=0");
    Database->SetDriverName("STANDARD");
  } else {
    const TPostgresCluster& Cluster = TPostgresCluster::Instance();
    if (!Cluster.Running()) GTEST_SKIP() << Cluster.SkipReason;
    static int Counter = 0;
    Schema = "t" + std::to_string(++Counter);
    ASSERT_TRUE(Cluster.Exec("DROP SCHEMA IF EXISTS " + Schema + " CASCADE; CREATE SCHEMA " + Schema));
    Database->SetDriverName("POSTGRESQL");
    Database->Params()->Add("CONNECTION=" + Cluster.ConnectionBase + " options=-csearch_path=" + Schema);
  }
  Database->Open();
}

void TEngineTest::TearDown() {
  Database.reset();
  if (!Schema.empty()) TPostgresCluster::Instance().Exec("DROP SCHEMA IF EXISTS " + Schema + " CASCADE");
  Folder.reset();
}

TOwned<TTable> TEngineTest::MakeTable(const std::string& TableName, const std::string& IndexName) {
  TOwned<TTable> Table(new TTable(nullptr));
  Table->SetDatabaseName("kvtest");
  Table->SetTableName(TableName);
  if (!IndexName.empty()) Table->SetIndexName(IndexName);
  return Table;
}

void TEngineTest::CreatePeople() {
  TOwned<TTable> Table = MakeTable("People");
  Table->FieldDefs()->Add("ID", ftAutoInc, 0, false);
  Table->FieldDefs()->Add("Name", ftString, 20, false);
  Table->FieldDefs()->Add("City", ftString, 20, false);
  Table->FieldDefs()->Add("Age", ftInteger, 0, false);
  Table->FieldDefs()->Add("Born", ftDate, 0, false);
  Table->FieldDefs()->Add("Salary", ftFloat, 0, false);
  Table->FieldDefs()->Add("Active", ftBoolean, 0, false);
  Table->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary, ixUnique});
  Table->IndexDefs()->Add("ByName", "Name", TIndexOptions{ixCaseInsensitive});
  Table->IndexDefs()->Add("ByCityName", "City;Name", TIndexOptions{});
  Table->IndexDefs()->Add("ByAgeDesc", "Age", TIndexOptions{ixDescending});
  Table->CreateTable();
  Table->Open();
  for (const TPerson& Person : People) {
    Table->Append();
    Table->FieldByName("Name")->SetAsString(Person.Name);
    Table->FieldByName("City")->SetAsString(Person.City);
    Table->FieldByName("Age")->SetAsInteger(Person.Age);
    Table->FieldByName("Born")->SetAsDateTime(EncodeDate(2024 - Person.Age, 1, 1 + Person.Id));
    Table->FieldByName("Salary")->SetAsFloat(Person.Age * 1000.5);
    Table->FieldByName("Active")->SetAsBoolean(Person.Id % 2 == 1);
    Table->Post();
  }
}

std::vector<int> TEngineTest::Ids(TDataSet& DataSet, const char* Field) {
  std::vector<int> Result;
  DataSet.First();
  while (!DataSet.Eof()) {
    Result.push_back(DataSet.FieldByName(Field)->AsInteger());
    DataSet.Next();
  }
  return Result;
}

std::vector<int> TEngineTest::IdsBackwards(TDataSet& DataSet) {
  std::vector<int> Result;
  DataSet.Last();
  while (!DataSet.Bof()) {
    Result.insert(Result.begin(), DataSet.FieldByName("ID")->AsInteger());
    DataSet.Prior();
  }
  return Result;
}

TPostgresCluster& TPostgresCluster::Instance() {
  static TPostgresCluster Cluster;
  if (Cluster.SkipReason.empty() && !Cluster.Running()) Cluster.SkipReason = "PostgreSQL provider not available";
  return Cluster;
}

bool TPostgresCluster::Exec(const std::string&, std::string* Error) const {
  if (Error) *Error = SkipReason;
  return false;
}
