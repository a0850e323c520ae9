// Printing the library's rich edit to a PDF file: a document of 100 pages laid out for the
// printer's page (the pages measured, nothing drawn), the same measured and drawn on a DC that
// keeps nothing (printing without its file), and printed to a PDF file. Printing measures every
// page before it draws them, so it lays the document out twice; the ratio of the medians shows
// what the whole printing and what its PDF file cost. The peak memory printing takes for 25, 50
// and 100 pages shows whether a page costs memory to keep.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchreporter.h"
#include "bench/headlessbench.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/printing/printers.h"
#include "platform/user/user.h"

namespace {

// The pages of the last measuring, for the counters.
int MeasuredPages = 0;

struct TPrintBench {
  TForm* Form = nullptr;
  TkvCustomRichEdit* Edit = nullptr;
  std::string File;

  explicit TPrintBench(int Pages) {
    setenv("CUPS_SERVER", "/nonexistent/korcam-bench/cups.sock", 1);
    File = (std::filesystem::temp_directory_path() / "korcam-richprint-bench.pdf").string();
    Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(PdfPrinterName));
    Printer()->FileName = File;
    Form = new TForm(nullptr, 0);
    Form->SetBounds(0, 0, 800, 600);
    Edit = new TkvCustomRichEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 0, 780, 560);
    Form->Show();
    Application->ProcessMessages();
    // About 45 lines to a letter page with inch margins: lines of words that wrap once or twice.
    std::string Text;
    for (int Index = 0; Index < Pages * 36; ++Index)
      Text += "Paragraph " + std::to_string(Index) +
              " of the printed report holds ordinary words that wrap over the width of the page as a"
              " letter would, with a few more words to make it about two lines long.\r";
    Edit->SetText(Text);
  }
  ~TPrintBench() {
    Form->Free();
    if (!getenv("KORCAM_KEEP_PDF")) std::filesystem::remove(File);
  }

  // What printing does before it draws: every page measured on the printer's page. With Draw,
  // the pages are drawn too, on the printer's DC between documents, which keeps nothing.
  int Measure(bool Draw = false) {
    HDC DC = Printer()->Handle();
    FORMATRANGE Range{};
    Range.hdc = DC;
    Range.hdcTarget = DC;
    Range.rc = Edit->GetMarginRect();
    Range.rcPage = Range.rc;
    Range.chrg.cpMax = -1;
    const LRESULT Length = Edit->CharLength();
    SendMessageA(Edit->Handle(), EM_FORMATRANGE, 0, 0);
    int Pages = 0;
    for (LRESULT From = 0;;) {
      Range.chrg.cpMin = LONG(From);
      const LRESULT Next = SendMessageA(Edit->Handle(), EM_FORMATRANGE, Draw, LPARAM(&Range));
      ++Pages;
      if (Next <= From || Next >= Length) break;
      From = Next;
    }
    SendMessageA(Edit->Handle(), EM_FORMATRANGE, 0, 0);
    return Pages;
  }
};

long StatusKilobytes(const char* Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind(Field, 0) == 0) return std::stol(Line.substr(std::strlen(Field)));
  return 0;
}

// Starts the peak resident size over from the present size.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void LayOut100Pages(benchmark::State& State) {
  TPrintBench Bench(100);
  for (auto _ : State) MeasuredPages = Bench.Measure();
  State.counters["pages"] = MeasuredPages;
}

// Measuring and drawing as printing does, on a DC that keeps nothing: the printing without its
// PDF file.
void Paginate100PagesNowhere(benchmark::State& State) {
  TPrintBench Bench(100);
  for (auto _ : State) {
    MeasuredPages = Bench.Measure();
    Bench.Measure(true);
  }
  State.counters["pages"] = MeasuredPages;
}

void Print100PagesToPdf(benchmark::State& State) {
  TPrintBench Bench(100);
  for (auto _ : State) Bench.Edit->Print("Report");
  State.counters["pages"] = Bench.Measure();
  State.counters["pdf_kB"] = double(std::filesystem::file_size(Bench.File)) / 1024;
}

// The resident memory printing needs above what the document and its window hold: the peak
// while printing a document of Pages pages less the resident size before it. Freed memory is given
// back to the system first, and the fonts and the PDF library are warmed up on a one-page
// document, so the figure is what this document's pages take.
void PrintMemory(benchmark::State& State) {
  const int Pages = int(State.range(0));
  {
    TPrintBench Warm(1);
    Warm.Edit->Print("Warm-up");
  }
  TPrintBench Bench(Pages);
  long Grown = 0;
  for (auto _ : State) {
    malloc_trim(0);
    ResetPeak();
    const long Before = StatusKilobytes("VmRSS:");
    Bench.Edit->Print("Report");
    Grown = std::max(Grown, StatusKilobytes("VmHWM:") - Before);
  }
  State.counters["pages"] = Bench.Measure();
  State.counters["printing_peak_kB"] = double(Grown);
}

}  // namespace

BENCHMARK(LayOut100Pages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Paginate100PagesNowhere)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Print100PagesToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PrintMemory)->Arg(25)->Arg(50)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv, 1280, 1024);
  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Layout = Reporter.Milliseconds("LayOut100Pages"),
               Print = Reporter.Milliseconds("Print100PagesToPdf"),
               Nowhere = Reporter.Milliseconds("Paginate100PagesNowhere");
  if (Layout > 0 && Print > 0 && Nowhere > 0) {
    std::printf(
        "100 pages: laid out in %.1f ms, printed to PDF in %.1f ms: %.2f times the layout (goal: at most "
        "2)\n",
        Layout, Print, Print / Layout);
    std::printf(
        "  measured and drawn without a file in %.1f ms (%.2f times the layout); the PDF file adds %.1f ms\n",
        Nowhere, Nowhere / Layout, Print - Nowhere);
  }
  return 0;
}
