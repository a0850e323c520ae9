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
#include <map>
#include <string>
#include <vector>

#include "bench/benchtables.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvexport.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/backends/headless/headless.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace {

constexpr int Rows = 100000;

std::string OutputPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("korcam-bench-export-" + Name)).string();
}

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
  if (std::system("command -v sqlite3 > /dev/null") != 0) {
    State.SkipWithError("the sqlite3 shell is not installed");
    return;
  }
  const std::string Command = "sqlite3 -csv -header " + BenchItemsFolder(Rows) + "/" + EngineDatabaseFileName +
                              " \"SELECT * FROM Items\" > " + OutputPath("sqlite3");
  for (auto _ : State) benchmark::DoNotOptimize(std::system(Command.c_str()));
  State.counters["bytes"] = double(std::filesystem::file_size(OutputPath("sqlite3")));
  std::filesystem::remove(OutputPath("sqlite3"));
}

class TCollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Seconds;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& Item : Runs)
      if (!Item.error_occurred && Item.run_type == Run::RT_Aggregate && Item.aggregate_name == "median")
        Seconds[Item.run_name.function_name] = Item.real_accumulated_time / double(Item.iterations);
    ConsoleReporter::ReportRuns(Runs);
  }
  double Milliseconds(const std::string& Name) const {
    const auto Found = Seconds.find(Name);
    return Found == Seconds.end() ? 0 : Found->second * 1000;
  }
};

void Register(const std::string& Name, std::function<void(benchmark::State&)> Body) {
  benchmark::RegisterBenchmark(Name.c_str(), std::move(Body))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessBackend Headless;
  Application->Initialize();
  BenchItemsFolder(Rows);

  Register("Sqlite3CsvExport", Sqlite3Csv);
  Register("DataSetWalk", [](benchmark::State& State) {
    TExportForm Bench;
    for (auto _ : State) {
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
  TCollectingReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  const double Shell = Reporter.Milliseconds("Sqlite3CsvExport");
  const double Text = Reporter.Milliseconds("GridExportDelimitedText");
  std::printf("\nExport of %d records into a file, ms (medians): sqlite3 shell CSV %.1f, delimited text %.1f, "
              "HTML %.1f, SYLK %.1f (the walk alone %.1f)\n",
              Rows, Shell, Text, Reporter.Milliseconds("GridExportHTML"), Reporter.Milliseconds("GridExportSYLK"),
              Reporter.Milliseconds("DataSetWalk"));
  if (Shell > 0 && Text > 0)
    std::printf("Delimited text / sqlite3 CSV: %.2f (%s the aim of 2)\n", Text / Shell,
                Text / Shell <= 2.0 ? "within" : "outside");
  benchmark::Shutdown();
  return 0;
}
