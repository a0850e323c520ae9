// The engine's table cursor on large tables: opening a table on an index and going to its last
// record (beside the sqlite3 shell running the same ordered query to its end), key search and
// Locate on an indexed field, and scrolling a grid's 40 rows at a time from the middle of tables
// of 10,000, 100,000 and 1,000,000 rows (the cost should not grow with the table).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/benchtables.h"
#include "platform/db/db.h"

namespace {

struct TFree {
  void operator()(TObject* Object) const { Object->Free(); }
};

std::string NameOf(int Row) {
  return BenchItemName(Row);
}

std::string Folder(int Rows) {
  return BenchItemsFolder(Rows);
}

std::unique_ptr<TTable, TFree> OpenItems(int Rows, const char* IndexName) {
  std::unique_ptr<TTable, TFree> Table(new TTable(nullptr));
  Table->SetDatabaseName(BenchItemsAlias(Rows));
  Table->SetTableName("Items");
  Table->SetIndexName(IndexName);
  Table->Open();
  return Table;
}

void OpenOnIndexAndLast(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  Folder(Rows);
  for (auto _ : State) {
    auto Table = OpenItems(Rows, "ByName");
    Table->Last();
    benchmark::DoNotOptimize(Table->FieldByName("ID")->AsInteger());
  }
}

void Sqlite3ShellOrderedQuery(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  const std::string Command = "sqlite3 " + Folder(Rows) + "/" + EngineDatabaseFileName +
                              " 'SELECT * FROM Items ORDER BY Name' > /dev/null";
  if (std::system("command -v sqlite3 > /dev/null") != 0) {
    State.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  for (auto _ : State) benchmark::DoNotOptimize(std::system(Command.c_str()));
}

void FindKey(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  auto Table = OpenItems(Rows, "ByName");
  std::mt19937 Random(1);
  for (auto _ : State) {
    const int Row = static_cast<int>(Random() % static_cast<unsigned>(Rows)) + 1;
    if (!Table->FindKey({NameOf(Row)})) State.SkipWithError("key not found");
  }
}

void LocateIndexedField(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  // The table shows its primary order; Name has an index of its own.
  auto Table = OpenItems(Rows, "");
  std::mt19937 Random(2);
  for (auto _ : State) {
    const int Row = static_cast<int>(Random() % static_cast<unsigned>(Rows)) + 1;
    if (!Table->Locate("Name", NameOf(Row), {})) State.SkipWithError("value not found");
  }
}

// A value no record holds, in a field without an index: Locate reads every record.
void LocateScanWithoutIndex(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  auto Table = OpenItems(Rows, "");
  for (auto _ : State)
    if (Table->Locate("Amount", -1, {})) State.SkipWithError("found a value that is not there");
}

void Sqlite3ShellScan(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  const std::string Command = "sqlite3 " + Folder(Rows) + "/" + EngineDatabaseFileName +
                              " 'SELECT * FROM Items WHERE Amount = -1' > /dev/null";
  if (std::system("command -v sqlite3 > /dev/null") != 0) {
    State.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  for (auto _ : State) benchmark::DoNotOptimize(std::system(Command.c_str()));
}

// A grid's window of 40 rows.
class TGridLink : public TDataLink {};

void Scroll40FromTheMiddle(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  auto Table = OpenItems(Rows, "ByName");
  std::unique_ptr<TDataSource, TFree> Source(new TDataSource(nullptr));
  Source->SetDataSet(Table.get());
  TGridLink Grid;
  Grid.SetBufferCount(40);
  Grid.SetDataSource(Source.get());
  Table->SetRecNo(Rows / 2);
  int Direction = 40;
  for (auto _ : State) {
    // Pages forward then back, away from the window's edge each time: 40 new rows per page.
    Table->MoveBy(Direction);
    Direction = Table->RecNo() > Rows / 2 + 400 ? -40 : (Table->RecNo() < Rows / 2 - 400 ? 40 : Direction);
  }
  Grid.SetDataSource(nullptr);
}

// The same with pages the cursor has not read before: forward only, the table opened again (not
// timed) when the end comes near.
void Scroll40FreshRows(benchmark::State& State) {
  const int Rows = static_cast<int>(State.range(0));
  auto Table = OpenItems(Rows, "ByName");
  std::unique_ptr<TDataSource, TFree> Source(new TDataSource(nullptr));
  Source->SetDataSet(Table.get());
  TGridLink Grid;
  Grid.SetBufferCount(40);
  Grid.SetDataSource(Source.get());
  Table->SetRecNo(Rows / 2);
  for (auto _ : State) {
    Table->MoveBy(40);
    if (Table->RecNo() > Rows - 200) {
      State.PauseTiming();
      Table->Close();
      Table->Open();
      Table->SetRecNo(Rows / 2);
      State.ResumeTiming();
    }
  }
  Grid.SetDataSource(nullptr);
}

}  // namespace

BENCHMARK(OpenOnIndexAndLast)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(Sqlite3ShellOrderedQuery)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(FindKey)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(LocateIndexedField)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(LocateScanWithoutIndex)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(Sqlite3ShellScan)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(Scroll40FreshRows)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(Scroll40FromTheMiddle)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
