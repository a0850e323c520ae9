/*
 * Gives the engine tests their shared pieces: the People rows, a fresh database per test, helpers
 * that read IDs off a data set, and a private PostgreSQL server. The server is started by the
 * first call to TPostgresCluster::Instance(), which finds the server programs, runs initdb (as the
 * postgres user when the program runs as root), writes pg_hba.conf and starts the server on a Unix
 * socket inside a temporary folder. A forked keeper process waits on a pipe whose write end only
 * the test program holds; when that end closes, the keeper stops the server and removes the
 * folder. Every step that fails leaves ConnectionBase empty and a SkipReason, so the PostgreSQL
 * cases skip.
 */
#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"

// CreatePeople never writes ID, so these Id values hold only if the autoincrement hands out 1 to 7
// in this order.
const std::vector<TPerson> People = {
    {1, "smith", "Oslo", 40},   {2, "Adams", "Bergen", 25}, {3, "Brown", "Oslo", 31},
    {4, "Smith", "Bergen", 52}, {5, "baker", "Oslo", 25},   {6, "Émile", "Paris", 33},
    {7, "Zed", "Bergen", 19},
};

// The result becomes the suffix of each parameterized test's name.
std::string BackendName(const ::testing::TestParamInfo<TBackend>& Info) {
  return Info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

// The database is named "kvtest" so that tables from MakeTable, which name only "kvtest", find it.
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
    // GTEST_SKIP returns from SetUp and the test body is skipped; Database stays unopened.
    if (!Cluster.Running()) GTEST_SKIP() << Cluster.SkipReason;
    // The counter makes the schema names t1, t2, … unique within one run; the DROP clears a schema
    // of that name left in the cluster beforehand.
    static int Counter = 0;
    Schema = "t" + std::to_string(++Counter);
    ASSERT_TRUE(Cluster.Exec("DROP SCHEMA IF EXISTS " + Schema + " CASCADE; CREATE SCHEMA " + Schema));
    Database->SetDriverName("POSTGRESQL");
    // The search_path option makes the unqualified table names of the tests resolve inside this
    // test's schema.
    Database->Params()->Add("CONNECTION=" + Cluster.ConnectionBase + " options=-csearch_path=" + Schema);
  }
  Database->Open();
}

// The database and its connection go first, and only then are the schema and the folder it used
// removed; Schema stays empty on SQLite, so no SQL runs there.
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

// Per row, Born is 1 January of the birth year plus Id days, e.g. ID 1, Age 40 gives 1984-01-02.
// Salary is Age × 1000.5, e.g. 40020. Active is true for odd IDs 1, 3, 5 and 7.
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

// The data set is left past its last record.
std::vector<int> TEngineTest::Ids(TDataSet& DataSet, const char* Field) {
  std::vector<int> Result;
  DataSet.First();
  while (!DataSet.Eof()) {
    Result.push_back(DataSet.FieldByName(Field)->AsInteger());
    DataSet.Next();
  }
  return Result;
}

// Inserting at the front gives the IDs in forward order, so the result compares directly with
// Ids().
std::vector<int> TEngineTest::IdsBackwards(TDataSet& DataSet) {
  std::vector<int> Result;
  DataSet.Last();
  while (!DataSet.Bof()) {
    Result.insert(Result.begin(), DataSet.FieldByName("ID")->AsInteger());
    DataSet.Prior();
  }
  return Result;
}

namespace {

// Runs a program and waits for it; as the given user when UserId is not -1. Output goes to Log.
int RunProgram(const std::vector<std::string>& Arguments, int UserId, int GroupId, const std::string& Log) {
  // A fork failure returns -1 with no program run.
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    // If the log cannot be opened, the child keeps the parent's stdout and stderr.
    const int Output = open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (Output >= 0) {
      dup2(Output, 1);
      dup2(Output, 2);
      close(Output);
    }
    // The group is set before the user, because once the user ID is dropped the process may no
    // longer change its group; either failure ends the child with 126.
    if (GroupId >= 0 && setgid(static_cast<gid_t>(GroupId)) != 0) _exit(126);
    if (UserId >= 0 && setuid(static_cast<uid_t>(UserId)) != 0) _exit(126);
    std::vector<char*> Argv;
    for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    // execv does not search PATH, so Arguments[0] must be a full path; an exec failure ends the
    // child with 127.
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  // Waiting is retried when a signal interrupts it.
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  // Gives the exit code, or -1 when the child died from a signal.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string FindServerPrograms() {
  std::vector<std::string> Folders;
  if (const char* Path = std::getenv("PATH")) {
    std::string Text = Path;
    size_t Start = 0;
    // The <= also takes the piece after a trailing colon; an empty piece becomes an empty folder
    // name.
    while (Start <= Text.size()) {
      size_t End = Text.find(':', Start);
      if (End == std::string::npos) End = Text.size();
      Folders.push_back(Text.substr(Start, End - Start));
      Start = End + 1;
    }
  }
  std::vector<std::string> Versions;
  std::error_code Ignored;
  // A missing /usr/lib/postgresql sets the ignored error code and adds no folders.
  for (const auto& Entry : std::filesystem::directory_iterator("/usr/lib/postgresql", Ignored))
    Versions.push_back(Entry.path().string() + "/bin");
  std::sort(Versions.rbegin(), Versions.rend());
  Folders.insert(Folders.end(), Versions.begin(), Versions.end());
  for (const std::string& Folder : Folders)
    if (access((Folder + "/initdb").c_str(), X_OK) == 0 && access((Folder + "/pg_ctl").c_str(), X_OK) == 0 &&
        access((Folder + "/postgres").c_str(), X_OK) == 0)
      return Folder;
  return {};
}

struct TClusterOwner {
  TPostgresCluster Cluster;
  std::string Bin;
  int UserId = -1, GroupId = -1;
  // The write end of the pipe the clean-up process waits on; -1 before the cluster exists.
  int Lifeline = -1;
  pid_t Keeper = -1;

  // Closing the lifeline ends the keeper's read; waiting for the keeper means the server is
  // stopped and the folder removed before the program exits.
  ~TClusterOwner() {
    if (Keeper < 0) return;
    close(Lifeline);
    int Status = 0;
    while (waitpid(Keeper, &Status, 0) < 0 && errno == EINTR) {
    }
  }

  // Stops the server and removes its folder.
  void CleanUp() const {
    // Errors are not checked: this also runs when the server never started.
    RunProgram({Bin + "/pg_ctl", "-D", Cluster.DataFolder + "/data", "-m", "immediate", "-w", "stop"}, UserId,
               GroupId, "/dev/null");
    std::error_code Ignored;
    std::filesystem::remove_all(Cluster.DataFolder, Ignored);
  }

  // A child process cleans up once the test program is gone, however it ends (a sanitizer's
  // abort runs no destructors): it waits for the end of a pipe only the test program holds.
  void StartKeeper() {
    int Ends[2];
    // O_CLOEXEC keeps both ends out of the programs RunProgram executes; a server holding the
    // write end would keep the pipe open after the test program ends, and the keeper would never
    // clean up.
    if (pipe2(Ends, O_CLOEXEC) != 0) return;
    Keeper = fork();
    if (Keeper == 0) {
      // The keeper drops its own copy of the write end, or its read would never see end of file.
      close(Ends[1]);
      char Byte;
      while (read(Ends[0], &Byte, 1) != 0 && errno == EINTR) {
      }
      // Runs on the keeper's copy of Bin, UserId, GroupId and DataFolder, so these must be set
      // before StartKeeper is called.
      CleanUp();
      _exit(0);
    }
    close(Ends[0]);
    Lifeline = Ends[1];
  }

  // Builds "pg_ctl -D <data> <options> -w <What>", waits for it, and logs into ctl.log.
  int Control(const std::string& What, const std::vector<std::string>& Options) const {
    std::vector<std::string> Arguments{Bin + "/pg_ctl", "-D", Cluster.DataFolder + "/data"};
    Arguments.insert(Arguments.end(), Options.begin(), Options.end());
    Arguments.push_back("-w");
    Arguments.push_back(What);
    return RunProgram(Arguments, UserId, GroupId, Cluster.DataFolder + "/ctl.log");
  }

  // The server listens on no TCP address, so port 5432 only names its socket file inside the
  // private sockets folder; fsync and full-page writes are off.
  int StartServer() const {
    return Control("start", {"-l", Cluster.DataFolder + "/server.log", "-o",
                             "-k " + Cluster.DataFolder + "/sockets" +
                                 " -c listen_addresses= -c fsync=off -c full_page_writes=off -p 5432"});
  }

  // Each failure returns with SkipReason set and ConnectionBase empty, which is what Running()
  // tests.
  void Start() {
    Bin = FindServerPrograms();
    if (Bin.empty()) {
      Cluster.SkipReason =
          "PostgreSQL server programs (initdb, pg_ctl, postgres) not found: install the "
          "postgresql package (scripts/deps.sh) to run the PostgreSQL cases";
      return;
    }
    if (geteuid() == 0) {
      // The server refuses to run as root: it runs as the postgres user of the package.
      const passwd* User = getpwnam("postgres");
      if (!User) {
        Cluster.SkipReason = "running as root and there is no postgres user to run the test server";
        return;
      }
      UserId = static_cast<int>(User->pw_uid);
      GroupId = static_cast<int>(User->pw_gid);
    }
    char Template[] = "/tmp/korcam-pg-XXXXXX";
    if (!mkdtemp(Template)) {
      Cluster.SkipReason = "cannot make a folder for the test server";
      return;
    }
    Cluster.DataFolder = Template;
    // The keeper starts as soon as the folder exists, so the folder is removed even when initdb or
    // the server start fails below.
    StartKeeper();
    const std::string Sockets = Cluster.DataFolder + "/sockets";
    std::filesystem::create_directories(Sockets);
    if (UserId >= 0) {
      // The postgres user has to own these folders to create the data folder and the socket in
      // them.
      chown(Cluster.DataFolder.c_str(), static_cast<uid_t>(UserId), static_cast<gid_t>(GroupId));
      chown(Sockets.c_str(), static_cast<uid_t>(UserId), static_cast<gid_t>(GroupId));
    }
    const std::string Log = Cluster.DataFolder + "/ctl.log";
    // Makes "kvtest" the superuser with trust authentication, UTF-8 encoding and the C locale.
    if (RunProgram({Bin + "/initdb", "-D", Cluster.DataFolder + "/data", "-U", "kvtest", "-A", "trust", "-E",
                    "UTF8", "--locale=C", "--no-sync"},
                   UserId, GroupId, Log) != 0) {
      Cluster.SkipReason = "initdb failed (see " + Log + ")";
      return;
    }
    // The test user needs no password; every other role does (the password tests use one).
    const std::string Hba = Cluster.DataFolder + "/data/pg_hba.conf";
    // Replaces the pg_hba.conf that initdb wrote.
    std::ofstream(Hba, std::ios::trunc) << "local all kvtest trust\nlocal all all scram-sha-256\n";
    if (UserId >= 0) chown(Hba.c_str(), static_cast<uid_t>(UserId), static_cast<gid_t>(GroupId));
    if (StartServer() != 0) {
      Cluster.SkipReason = "the test server did not start (see " + Cluster.DataFolder + "/server.log)";
      return;
    }
    // Set only once the server runs; ConnectionBase is what makes Running() true.
    Cluster.SocketFolder = Sockets;
    Cluster.ConnectionBase = "host=" + Sockets + " port=5432 user=kvtest dbname=postgres";
  }
};

}  // namespace

namespace {

// Started keeps a failed start from being tried again. The function-local static is destroyed at
// exit, and its destructor releases the keeper.
TClusterOwner& ClusterOwner() {
  static TClusterOwner Owner;
  static bool Started = false;
  if (!Started) {
    Started = true;
    Owner.Start();
  }
  return Owner;
}

}  // namespace

TPostgresCluster& TPostgresCluster::Instance() {
  return ClusterOwner().Cluster;
}

// ConnectionBase is left as it is, so Running() stays true while the server is down and
// StartServer can bring it back.
bool TPostgresCluster::StopServer() const {
  return Running() && ClusterOwner().Control("stop", {"-m", "fast"}) == 0;
}

bool TPostgresCluster::StartServer() const {
  return Running() && ClusterOwner().StartServer() == 0;
}

// Each call opens and closes a libpq connection of its own, apart from any the test holds.
bool TPostgresCluster::Exec(const std::string& Sql, std::string* Error) const {
  if (!Running()) {
    if (Error) *Error = SkipReason;
    return false;
  }
  // Raising client_min_messages keeps notices, such as those of DROP ... IF EXISTS on a missing
  // schema, out of the test output.
  PGconn* Connection = PQconnectdb((ConnectionBase + " options=-cclient_min_messages=warning").c_str());
  bool Done = PQstatus(Connection) == CONNECTION_OK;
  if (Done) {
    PGresult* Result = PQexec(Connection, Sql.c_str());
    const ExecStatusType Status = PQresultStatus(Result);
    // With several statements in one string, PQexec reports the status of the last.
    Done = Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK;
    PQclear(Result);
  }
  // A failed connection also lands here, with its message taken from the connection.
  if (!Done && Error) *Error = PQerrorMessage(Connection);
  PQfinish(Connection);
  return Done;
}
