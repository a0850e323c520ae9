// The data grid's export of 100,000 records (ID, Name, Amount) into a file: delimited text beside
// the sqlite3 shell's CSV export of the same table into a file, and the HTML table and SYLK
// spreadsheet of the same records; for scale, the walk over the records reading the three cell
// texts and writing nothing. The ratio of the text export to the shell's is printed at the end
// (the medians; the aim is at most 2).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/benchreporter.h"
#include "bench/benchtables.h"
#include "bench/headlessbench.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvexport.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"

namespace {

constexpr int Rows = 100000;

// Each Name always maps to the same file in the system's temporary folder (for example "grid"
// gives korcam-bench-export-grid there), so every iteration overwrites one file and the size read
// after the loop is that of the last export.
std::string OutputPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("korcam-bench-export-" + Name)).string();
}

// The table, data source and grid are all created with the form as owner, so freeing the form in
// the destructor is the only cleanup. ProcessMessages lets the shown form settle before anything
// is timed.
struct TExportForm {
  TForm* Form = nullptr;
  TkvTable* Table = nullptr;
  TkvDBGrid* Grid = nullptr;

  TExportForm() {
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 800, 600);
    Table = new TkvTable(Form);
    Table->SetDatabaseName(BenchItemsAlias(Rows));
    Table->SetTableName("Items");
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Table->Open();
    Grid = new TkvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(Source);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TExportForm() { Form->Free(); }
};

// Each timed iteration writes the whole file with a header row. The byte count is read once after
// the loop, and the file is removed outside the timing.
void Export(benchmark::State& State, TkvGridExportType Type) {
  TExportForm Bench;
  TkvExportOptions* Options = Bench.Grid->ExportOptions();
  Options->SetExportType(Type);
  Options->SetOptions(TkvExportSaveOptions{esoShowHeader});
  Options->SetFileName(OutputPath("grid"));
  for (auto _ : State) Options->ExportToFile();
  State.counters["bytes"] = double(std::filesystem::file_size(OutputPath("grid")));
  std::filesystem::remove(OutputPath("grid"));
}

void Sqlite3Csv(benchmark::State& State) {
  // command -v exits nonzero when the shell is not on the path, and the benchmark then reports an
  // error instead of timing a failing command.
  if (std::system("command -v sqlite3 > /dev/null") != 0) {
    State.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  const std::string Command = "sqlite3 -csv -header " + BenchItemsFolder(Rows) + "/" +
                              EngineDatabaseFileName + " \"SELECT * FROM Items\" > " + OutputPath("sqlite3");
  // Each iteration's time includes starting the sqlite3 process and its redirection into the file.
  for (auto _ : State) benchmark::DoNotOptimize(std::system(Command.c_str()));
  State.counters["bytes"] = double(std::filesystem::file_size(OutputPath("sqlite3")));
  std::filesystem::remove(OutputPath("sqlite3"));
}

void Register(const std::string& Name, std::function<void(benchmark::State&)> Body) {
  // Every benchmark registered here runs exactly three iterations.
  RegisterRepeated(Name, std::move(Body))->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv);
  // The result is dropped. The call is made once here so that whatever it does for this row count
  // happens before any benchmark is timed.
  BenchItemsFolder(Rows);

  Register("Sqlite3CsvExport", Sqlite3Csv);
  Register("DataSetWalk", [](benchmark::State& State) {
    TExportForm Bench;
    for (auto _ : State) {
      // The cursor is rewound to First on every iteration. The lengths of the three cell texts are
      // summed into N and passed to DoNotOptimize so the reads are kept.
      Bench.Table->DisableControls();
      Bench.Table->First();
      size_t N = 0;
      while (!Bench.Table->Eof()) {
        for (int I = 0; I < 3; ++I) N += Bench.Grid->GetFieldText(I).size();
        Bench.Table->Next();
      }
      Bench.Table->EnableControls();
      benchmark::DoNotOptimize(N);
    }
  });
  Register("GridExportDelimitedText", [](benchmark::State& State) { Export(State, kvgetTxt); });
  Register("GridExportHTML", [](benchmark::State& State) { Export(State, kvgetHTML); });
  Register("GridExportSYLK", [](benchmark::State& State) { Export(State, kvgetSYLK); });
  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  const double Shell = Reporter.Milliseconds("Sqlite3CsvExport");
  const double Text = Reporter.Milliseconds("GridExportDelimitedText");
  std::printf(
      "\nExport of %d records into a file, ms (medians): sqlite3 shell CSV %.1f, delimited text %.1f, "
      "HTML %.1f, SYLK %.1f (the walk alone %.1f)\n",
      Rows, Shell, Text, Reporter.Milliseconds("GridExportHTML"), Reporter.Milliseconds("GridExportSYLK"),
      Reporter.Milliseconds("DataSetWalk"));
  // The ratio is printed only when both medians are positive, which also rules out dividing by
  // zero. For example, 240 ms over 150 ms gives 1.60, within the aim.
  if (Shell > 0 && Text > 0)
    std::printf("Delimited text / sqlite3 CSV: %.2f (%s the aim of 2)\n", Text / Shell,
                Text / Shell <= 2.0 ? "within" : "outside");
  return 0;
}
