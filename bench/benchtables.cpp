/*
 * Builds the Items database once per row count in a temporary folder, filling it in one
 * transaction and indexing Name afterwards. The folder is remembered for the rest of the run, and
 * both the alias and the shell command reach the table through it.
 */
#include "bench/benchtables.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/db/db.h"
#include "platform/db/engine/sqliteconnection.h"

std::string BenchItemName(int Row) {
  // Multiplying by 2654435761 modulo 2^32 scatters the hex prefix, so names sort out of row order;
  // the decimal row suffix keeps every name distinct.
  const unsigned Mixed = static_cast<unsigned>(Row) * 2654435761u;
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "N%08X-%07d", Mixed, Row);
  return Buffer;
}

std::string BenchItemsFolder(int Rows) {
  static std::map<int, std::string> Made;
  auto Where = Made.find(Rows);
  if (Where != Made.end()) return Where->second;
  const std::string Path =
      (std::filesystem::temp_directory_path() / ("korcam-bench-db-" + std::to_string(Rows))).string();
  // A folder left behind by an earlier run is removed first, so the table is rebuilt with exactly
  // Rows rows.
  std::filesystem::remove_all(Path);
  std::filesystem::create_directories(Path);
  TSQLiteConnection Connection(Path + "/" + EngineDatabaseFileName, TSQLiteOptions());
  Connection.Exec("CREATE TABLE Items (ID INTEGER PRIMARY KEY, Name VARCHAR(30), Amount INTEGER)");
  Connection.Exec("BEGIN");
  sqlite3_stmt* Insert = Connection.Cached("INSERT INTO Items (ID, Name, Amount) VALUES (?1, ?2, ?3)");
  for (int Row = 1; Row <= Rows; ++Row) {
    sqlite3_reset(Insert);
    sqlite3_bind_int(Insert, 1, Row);
    const std::string Name = BenchItemName(Row);
    sqlite3_bind_text(Insert, 2, Name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(Insert, 3, Row % 1000);
    sqlite3_step(Insert);
  }
  sqlite3_reset(Insert);
  Connection.Exec("COMMIT");
  // The index is made after the commit, so the inserts do not update it row by row.
  Connection.Exec("CREATE INDEX \"Items$ByName\" ON Items (Name)");
  Made[Rows] = Path;
  return Path;
}

std::string BenchItemsAlias(int Rows) {
  const std::string Name = "bench" + std::to_string(Rows);
  if (!Session()->IsAlias(Name)) Session()->AddStandardAlias(Name, BenchItemsFolder(Rows), "");
  return Name;
}

std::string Sqlite3ShellCommand(int Rows, const std::string& Sql) {
  if (std::system("command -v sqlite3 > /dev/null") != 0) return std::string();
  return "sqlite3 " + BenchItemsFolder(Rows) + "/" + EngineDatabaseFileName + " \"" + Sql + "\" > /dev/null";
}
