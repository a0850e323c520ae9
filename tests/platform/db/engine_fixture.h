#pragma once
// Fixtures of the engine tests: a throwaway database per test on each provider (an SQLite folder,
// or a schema of the PostgreSQL cluster that the test program starts once), and the People table
// the behaviour tables are written against.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "platform/rtl/stringlist.h"
#include "tests/platform/rtl/temp_folder.h"

enum class TBackend { SQLite, PostgreSQL };
std::string BackendName(const ::testing::TestParamInfo<TBackend>& Info);

// The PostgreSQL cluster of the test program: started on first use, stopped at exit. Empty
// when the server programs are missing (the reason is in SkipReason).
struct TPostgresCluster {
  static TPostgresCluster& Instance();
  bool Running() const { return !ConnectionBase.empty(); }
  // "host=<socket folder> port=<port> user=<user> dbname=postgres"
  std::string ConnectionBase;
  std::string SkipReason;
  std::string SocketFolder;
  std::string DataFolder;
  // Runs SQL on a connection of its own (for setting up and for breaking things).
  bool Exec(const std::string& Sql, std::string* Error = nullptr) const;
  // Stops the server (as an administrator's fast shutdown does) and starts it again, for the
  // tests of a server that goes away under open connections.
  bool StopServer() const;
  bool StartServer() const;
};

// ID (AUTOINC, primary key), Name VARCHAR(20), City VARCHAR(20), Age INTEGER, Born DATE,
// Salary FLOAT, Active BOOLEAN; indexes ByName (Name, case-insensitive), ByCityName (City;Name)
// and ByAgeDesc (Age, descending). Rows:
//   1 smith  Oslo   40   2   Adams Bergen 25   3 Brown Oslo   31   4 Smith Bergen 52
//   5 baker  Oslo   25   6   Émile Paris  33   7 Zed   Bergen 19
struct TPerson {
  int Id;
  const char* Name;
  const char* City;
  int Age;
};
extern const std::vector<TPerson> People;

class TEngineTest : public ::testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A database component named "kvtest" on the test's own storage.
  TOwned<TDatabase> Database;
  std::unique_ptr<TTempFolder> Folder;
  std::string Schema;

  TOwned<TTable> MakeTable(const std::string& TableName, const std::string& IndexName = "");
  // Creates and fills People.
  void CreatePeople();
  // The ID field of every record from First to the end.
  static std::vector<int> Ids(TDataSet& DataSet, const char* Field = "ID");
  static std::vector<int> IdsBackwards(TDataSet& DataSet);
};
