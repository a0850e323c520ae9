// Typed search in a lookup combo over a table of 1,000,000 rows with an index on the shown name:
// the time of one key (the combo's search of the text typed so far, as the search timer runs it),
// beside the sqlite3 shell running the equivalent indexed prefix query (the first name at or after
// the typed text, in name order) on the same file. The shell's time per key leaves out starting
// the shell: one run answers every key, less a run that answers nothing, divided by the keys. The
// ratio of the two medians is printed last.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchreporter.h"
#include "bench/benchtables.h"
#include "bench/headlessbench.h"
#include "kvcontrols/grid/kvdblookupcombo.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"

namespace {

constexpr int Rows = 1000000;

// What a user types: the names of rows spread over the table, one more character per key.
std::vector<std::string> TypedKeys() {
  std::vector<std::string> Keys;
  for (int Row : {123457, 654321, 987, 500000, 777777, 31415, 271828, 999999}) {
    const std::string Name = BenchItemName(Row);
    for (size_t Length = 1; Length <= 5 && Length <= Name.size(); ++Length)
      Keys.push_back(Name.substr(0, Length));
  }
  return Keys;
}

struct TLookup {
  TForm* Form = nullptr;
  TkvTable* Table = nullptr;
  TkvDBLookupCombo* Combo = nullptr;
};

TLookup& Lookup() {
  static TLookup Made = [] {
    TLookup Setup;
    Setup.Form = new TForm(nullptr, 0);
    Setup.Form->SetBounds(0, 0, 400, 200);
    Setup.Table = new TkvTable(Setup.Form);
    Setup.Table->SetDatabaseName(BenchItemsAlias(Rows));
    Setup.Table->SetTableName("Items");
    Setup.Table->Open();
    Setup.Combo = new TkvDBLookupCombo(Setup.Form);
    Setup.Combo->SetParent(Setup.Form);
    Setup.Combo->SetBounds(10, 10, 200, 22);
    Setup.Combo->SetLookupTable(Setup.Table);
    Setup.Combo->Selected()->Add("Name\t30\tName");
    Setup.Combo->SetLookupField("ID");
    Setup.Form->Show();
    Application->ProcessMessages();
    // Typing orders the table by the shown name, as the combo does before its first search.
    Setup.Combo->ApplyLookupOrder(true);
    return Setup;
  }();
  return Made;
}

void LookupSearchPerKey(benchmark::State& State) {
  TLookup& Setup = Lookup();
  const std::vector<std::string> Keys = TypedKeys();
  if (Setup.Combo->UsesRecordSearch()) {
    State.SkipWithError("the table is not searched through its index");
    return;
  }
  size_t Next = 0;
  // A key typed into the open list searches at once (the search timer's event).
  Setup.Combo->AutoDropping = true;
  for (auto _ : State) {
    const std::string& Text = Keys[Next++ % Keys.size()];
    Setup.Combo->SetText(Text);
    Setup.Combo->RefreshLookup();
    if (!Setup.Combo->ValueInList) State.SkipWithError(("not found: " + Text).c_str());
  }
  Setup.Combo->AutoDropping = false;
}

double ShellSeconds(const std::string& Sql) {
  const std::string Command = Sqlite3ShellCommand(Rows, Sql);
  const auto Start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(std::system(Command.c_str()));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Sqlite3PrefixQueryPerKey(benchmark::State& State) {
  if (Sqlite3ShellCommand(Rows, "SELECT 1").empty()) {
    State.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  const std::vector<std::string> Keys = TypedKeys();
  std::string Queries;
  for (const std::string& Key : Keys)
    Queries += "SELECT ID, Name FROM Items WHERE Name >= '" + Key + "' ORDER BY Name LIMIT 1;";
  for (auto _ : State) {
    const double Empty = ShellSeconds("SELECT 1;");
    const double All = ShellSeconds(Queries);
    State.SetIterationTime(std::max(All - Empty, 0.0) / double(Keys.size()));
  }
}

}  // namespace

BENCHMARK(LookupSearchPerKey)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Sqlite3PrefixQueryPerKey)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv, 1280, 1024);
  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Ours = Reporter.Seconds("LookupSearchPerKey");
  const double Shell = Reporter.Seconds("Sqlite3PrefixQueryPerKey");
  if (Ours > 0 && Shell > 0)
    std::printf("typed search per key: lookup combo %.1f us, sqlite3 %.1f us, ratio %.2f\n", Ours * 1e6,
                Shell * 1e6, Ours / Shell);
  if (Lookup().Form) Lookup().Form->Free();
  return 0;
}
