// Database files and tables the engine must refuse or survive: each gives an engine error of the
// class library's kinds, writes nothing half, and leaves the data set closed or browsing.

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine_fixture.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/sqliteconnection.h"

namespace {

class TBadInputTest : public ::testing::Test {
 protected:
  TTempFolder Folder;

  // Each database is registered under the alias bad, which Table uses by name; BUSY TIMEOUT=0 is
  // always passed, and any extra parameters are added after it.
  TOwned<TDatabase> OpenFolder(const std::string& Path, const std::vector<std::string>& Params = {}) {
    TOwned<TDatabase> Database(new TDatabase(nullptr));
    Database->SetDatabaseName("bad");
    Database->SetDriverName("STANDARD");
    Database->Params()->Add("PATH=" + Path);
    Database->Params()->Add("BUSY TIMEOUT=0");
    for (const std::string& Param : Params) Database->Params()->Add(Param);
    return Database;
  }
  TOwned<TTable> Table(const std::string& Name) {
    // The table names its database by the alias bad that OpenFolder sets.
    TOwned<TTable> Result(new TTable(nullptr));
    Result->SetDatabaseName("bad");
    Result->SetTableName(Name);
    return Result;
  }
  void MakeTable(TDatabase& Database) {
    Database.Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(20), Data BLOB)");
    Database.Execute("INSERT INTO T (Name) VALUES ('one'), ('two')");
  }
  // Returns the code of an EDBEngineError thrown by the action, or 0 when the action succeeds; any
  // other exception passes through.
  static int EngineCode(const std::function<void()>& Action) {
    try {
      Action();
    } catch (const EDBEngineError& Error) {
      return Error.ErrorCode();
    }
    return 0;
  }
};

TEST_F(TBadInputTest, FilesThatAreNoDatabasesAreRefused) {
  struct TCase {
    const char* Name;
    std::string Content;
    int Code;
  };
  std::string Damaged;
  {
    // A real database whose schema page is overwritten.
    TTempFolder Scratch;
    // A real database is built in a scratch folder first; bytes 100 to 999 are then overwritten,
    // leaving the first 100 bytes, SQLite's file header, as they were.
    TOwned<TDatabase> Database = OpenFolder(Scratch.Path().string());
    Database->Open();
    MakeTable(*Database);
    Database->Close();
    Damaged = Scratch.Read(EngineDatabaseFileName);
    for (size_t Index = 100; Index < 1000 && Index < Damaged.size(); ++Index) Damaged[Index] = '\x5A';
  }
  const TCase Cases[] = {
      {"text file", "this is not a database at all, just some text that is long enough", engNotADatabase},
      {"damaged schema", Damaged, engFileCorrupt},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempFolder Own;
    Own.Write(EngineDatabaseFileName, Case.Content);
    TOwned<TDatabase> Database = OpenFolder(Own.Path().string());
    // Open must fail with the case's code and leave the database disconnected; a table on it then
    // raises EDatabaseError and stays inactive.
    EXPECT_EQ(EngineCode([&] { Database->Open(); }), Case.Code);
    EXPECT_FALSE(Database->Connected());
    TOwned<TTable> T = Table("T");
    EXPECT_THROW(T->Open(), EDatabaseError);
    EXPECT_FALSE(T->Active());
  }
}

TEST_F(TBadInputTest, MissingFoldersTablesAndUnknownTypes) {
  // The path names a file that does not exist in the folder, and opening it yields engIOError.
  TOwned<TDatabase> Missing = OpenFolder(Folder.File("nowhere"));
  EXPECT_EQ(EngineCode([&] { Missing->Open(); }), engIOError);
  // Freed here so that two databases named bad never exist together.
  Missing.reset();

  TOwned<TDatabase> Database = OpenFolder(Folder.Path().string());
  Database->Open();
  // GEOMETRY is a column type the engine has no field type for; the error message must name both
  // the column and the type.
  Database->Execute("CREATE TABLE Odd (ID INTEGER, Shape GEOMETRY)");
  TOwned<TTable> NoTable = Table("Absent");
  EXPECT_EQ(EngineCode([&] { NoTable->Open(); }), engTableNotFound);
  TOwned<TTable> Odd = Table("Odd");
  try {
    Odd->Open();
    ADD_FAILURE() << "a table of an unknown type opened";
  } catch (const EDBEngineError& Error) {
    EXPECT_EQ(Error.ErrorCode(), engUnknownFieldType);
    EXPECT_NE(Error.Message().find("Shape"), std::string::npos) << Error.Message();
    EXPECT_NE(Error.Message().find("GEOMETRY"), std::string::npos) << Error.Message();
  }
  EXPECT_FALSE(Odd->Active());
  // The database still serves the next table.
  MakeTable(*Database);
  TOwned<TTable> Good = Table("T");
  Good->Open();
  EXPECT_EQ(Good->RecordCount(), 2);
}

// A failed post keeps what the user typed (the data set still edits, so nothing is lost); Cancel
// returns to browsing, and the table holds nothing of the failed record.
TEST_F(TBadInputTest, PostsThatFailWriteNothing) {
  struct TCase {
    // Break causes the failure and may open a second raw connection into its sqlite3 handle; a
    // null Break marks the read-only case. Fill types the new record's fields.
    const char* Name;
    int Code;
    std::function<void(TDatabase&, sqlite3*&)> Break;
    std::function<void(TTable&)> Fill;
  };
  const std::string FilePath = Folder.File(EngineDatabaseFileName);
  const TCase Cases[] = {
      {"file locked by another connection", engFileLocked,
       [&](TDatabase&, sqlite3*& Other) {
         // The second connection takes an exclusive lock, so the test's post cannot write.
         sqlite3_open(FilePath.c_str(), &Other);
         sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
       },
       [](TTable& T) { T.FieldByName("Name")->SetAsString("three"); }},
      {"disk full", engDiskFull,
       [](TDatabase& Database, sqlite3*&) {
         // The file may not grow by a page more.
         auto* Connection = static_cast<TSQLiteConnection*>(Database.Connection());
         sqlite3_stmt* Statement = nullptr;
         // max_page_count is set to the current page count, so the 200000-byte value below cannot
         // fit.
         sqlite3_prepare_v2(Connection->Handle(), "PRAGMA page_count", -1, &Statement, nullptr);
         sqlite3_step(Statement);
         const int Pages = sqlite3_column_int(Statement, 0);
         sqlite3_finalize(Statement);
         Database.Execute("PRAGMA max_page_count = " + std::to_string(Pages));
       },
       [](TTable& T) {
         T.FieldByName("Name")->SetAsString("big");
         T.FieldByName("Data")->SetAsString(std::string(200000, 'x'));
       }},
      {"read-only database", engReadOnlyFile, nullptr,
       [](TTable& T) { T.FieldByName("Name")->SetAsString("three"); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    {
      // Each case starts from a fresh two-row table, made through a separate database that is
      // freed at the end of this block.
      TOwned<TDatabase> Setup = OpenFolder(Folder.Path().string());
      Setup->Open();
      Setup->Execute("DROP TABLE IF EXISTS T");
      MakeTable(*Setup);
    }
    // Only the read-only case has no Break, and it alone opens with READ ONLY=TRUE.
    const bool ReadOnly = !Case.Break;
    TOwned<TDatabase> Database =
        OpenFolder(Folder.Path().string(),
                   ReadOnly ? std::vector<std::string>{"READ ONLY=TRUE"} : std::vector<std::string>{});
    Database->Open();
    sqlite3* Other = nullptr;
    TOwned<TTable> T = Table("T");
    T->Open();
    // Break runs after the table has opened, so the failure hits the post and not the open.
    if (Case.Break) Case.Break(*Database, Other);
    T->Append();
    Case.Fill(*T);
    EXPECT_EQ(EngineCode([&] { T->Post(); }), Case.Code);
    EXPECT_EQ(T->State(), dsInsert);
    // Only the disk-full case types big; the others type three.
    EXPECT_EQ(T->FieldByName("Name")->AsString(), Case.Name == std::string("disk full") ? "big" : "three");
    T->Cancel();
    EXPECT_EQ(T->State(), dsBrowse);
    // The other connection's lock is rolled back and the connection closed before Refresh reads
    // the table again.
    if (Other) {
      sqlite3_exec(Other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(Other);
    }
    T->Refresh();
    // Still two rows, so the failed record was never written.
    EXPECT_EQ(T->RecordCount(), 2);
    // Edits and deletes fail the same way on a read-only database.
    if (ReadOnly) {
      T->First();
      T->Edit();
      T->FieldByName("Name")->SetAsString("changed");
      EXPECT_EQ(EngineCode([&] { T->Post(); }), engReadOnlyFile);
      T->Cancel();
      EXPECT_EQ(EngineCode([&] { T->Delete(); }), engReadOnlyFile);
      EXPECT_EQ(T->State(), dsBrowse);
      EXPECT_EQ(T->RecordCount(), 2);
    }
  }
}

TEST_F(TBadInputTest, ReadOnlyFolderStillReads) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
  {
    TOwned<TDatabase> Setup = OpenFolder(Folder.Path().string());
    Setup->Open();
    MakeTable(*Setup);
  }
  // Without write permission on the folder, the database still opens and reads, but posting a new
  // record raises an engine error.
  chmod(Folder.Path().c_str(), 0555);
  TOwned<TDatabase> Database = OpenFolder(Folder.Path().string());
  Database->Open();
  TOwned<TTable> T = Table("T");
  T->Open();
  EXPECT_EQ(T->RecordCount(), 2);
  T->Append();
  T->FieldByName("Name")->SetAsString("three");
  EXPECT_THROW(T->Post(), EDBEngineError);
  T->Cancel();
  // Write permission is restored before the test ends, ahead of the temporary folder's destructor.
  chmod(Folder.Path().c_str(), 0755);
}

}  // namespace
