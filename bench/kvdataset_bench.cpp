// The library's data sets on a table of 1,000,000 rows, each beside the sqlite3 shell running the
// equivalent query on the same file: the locate engine searching a text anywhere without case
// (a value no row holds, so every row is read; and one near the end), and a table opened with a
// compiled filter whose records are all read.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/benchtables.h"
#include "kvcontrols/grid/kvlocate.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/rtl/stringlist.h"

namespace {

constexpr int Rows = 1000000;

// Tables are released through Free rather than delete, and unique_ptr calls this deleter when a
// TTablePtr leaves scope.
struct TFree {
  void operator()(TObject* Object) const { Object->Free(); }
};
using TTablePtr = std::unique_ptr<TkvTable, TFree>;

// Returns the table unopened and without an owner. Callers open it, and CompiledFilterReadAll sets
// its filter before doing so.
TTablePtr MakeItems() {
  TTablePtr Table(new TkvTable(nullptr));
  Table->SetDatabaseName(BenchItemsAlias(Rows));
  Table->SetTableName("Items");
  return Table;
}

void Shell(benchmark::State& State, const std::string& Sql) {
  const std::string Command = Sqlite3ShellCommand(Rows, Sql);
  // An empty command marks the shell as not found. Each timed run includes starting the sqlite3
  // process.
  if (Command.empty()) {
    State.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  for (auto _ : State) benchmark::DoNotOptimize(std::system(Command.c_str()));
}

void LocateAnywhereWithoutCaseMissing(benchmark::State& State) {
  TTablePtr Table = MakeItems();
  Table->Open();
  // Finding a record marks the run as an error, since no row holds the searched text and every row
  // must be read.
  for (auto _ : State)
    if (kvLocateRecord(true, Table.get(), "Name", "zzqq", kvMatchAnywhere, false, false))
      State.SkipWithError("found a text that is not there");
}

void Sqlite3LikeMissing(benchmark::State& State) {
  Shell(State, "SELECT * FROM Items WHERE Name LIKE '%zzqq%'");
}

void LocateAnywhereWithoutCaseNearTheEnd(benchmark::State& State) {
  TTablePtr Table = MakeItems();
  Table->Open();
  // A false result marks the run as an error, instead of timing a search that found nothing.
  for (auto _ : State)
    if (!kvLocateRecord(true, Table.get(), "Name", "-0999990", kvMatchAnywhere, false, false))
      State.SkipWithError("not found");
}

void Sqlite3LikeNearTheEnd(benchmark::State& State) {
  Shell(State, "SELECT * FROM Items WHERE Name LIKE '%-0999990%' LIMIT 1");
}

void CompiledFilterReadAll(benchmark::State& State) {
  TStringList Filter;
  Filter.Add("Amount > 990");
  // Making and opening the table lie inside the timed loop, so each iteration pays for opening
  // with the filter as well as for reading. 9000 is the count the check expects for Amount > 990.
  for (auto _ : State) {
    TTablePtr Table = MakeItems();
    Table->SetkvFilter(&Filter);
    Table->Open();
    int Count = 0;
    for (; !Table->Eof(); Table->Next()) ++Count;
    if (Count != 9000) State.SkipWithError("wrong number of records");
  }
}

void Sqlite3WhereReadAll(benchmark::State& State) {
  Shell(State, "SELECT * FROM Items WHERE Amount > 990");
}

}  // namespace

// Each benchmark runs three iterations in each of five repetitions, and only the aggregates of the
// five are reported.
BENCHMARK(LocateAnywhereWithoutCaseMissing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Sqlite3LikeMissing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(LocateAnywhereWithoutCaseNearTheEnd)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Sqlite3LikeNearTheEnd)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(CompiledFilterReadAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Sqlite3WhereReadAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
