#pragma once
// The large tables the database benchmarks run on, made once per run in a temporary folder:
// Items (ID INTEGER PRIMARY KEY, Name VARCHAR(30), Amount INTEGER) with the index ByName on Name,
// reached through a session alias. Names spread over the alphabet, none in row order; Amount is
// the row number modulo 1000.

#include <string>

// The name of row Row.
std::string BenchItemName(int Row);
// The folder of the table of that many rows (made on first use).
std::string BenchItemsFolder(int Rows);
// An alias of the session for that folder (added on first use).
std::string BenchItemsAlias(int Rows);
// The command that runs Sql on the folder's database with the sqlite3 shell (output discarded);
// empty when the shell is not installed.
std::string Sqlite3ShellCommand(int Rows, const std::string& Sql);
