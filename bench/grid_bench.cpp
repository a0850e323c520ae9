// The data grid's painting: a full 1280 x 1024 grid (40 rows of 12 columns: texts, dates and
// numbers) painted on one core, and one page scrolled and repainted on tables of 10,000, 100,000
// and 1,000,000 rows. The tables are made up record by record from their number, so a table of a
// million rows costs no memory, and a scroll that costs the same on every size shows that painting
// never walks the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/headlessbench.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/rtl/datetime.h"
#include "platform/user/user.h"

namespace {

// A read-only table of Count records; record n holds texts, dates and numbers made from n.
class TGeneratedDataSet : public TDataSet {
  KORCAM_CLASS(TGeneratedDataSet, TDataSet)

 public:
  explicit TGeneratedDataSet(TComponent* AOwner) : TDataSet(AOwner) {}
  int Count = 0;

  bool CanModify() const override { return false; }
  bool IsSequenced() const override { return true; }
  int RecordCount() override { return Count; }
  int RecNo() override {
    const TRecordBuffer* Buffer = ActiveBuffer();
    return Buffer && !Buffer->Bookmark.empty() ? Index(Buffer->Bookmark) + 1 : 0;
  }
  void SetRecNo(int Value) override {
    if (Value < 1 || Value > Count) return;
    FCursor = Value - 1;
    Resync({rmCenter});
  }
  bool BookmarkValid(const TBookmark& Bookmark) override {
    return !Bookmark.empty() && Index(Bookmark) >= 0 && Index(Bookmark) < Count;
  }
  int CompareBookmarks(const TBookmark& A, const TBookmark& B) override {
    if (A.empty() || B.empty()) return TDataSet::CompareBookmarks(A, B);
    return Index(A) < Index(B) ? -1 : Index(A) > Index(B) ? 1 : 0;
  }

 protected:
  void InternalOpen() override {
    FieldDefs()->Clear();
    for (int Group = 0; Group < 4; ++Group) {
      FieldDefs()->Add("Text" + std::to_string(Group), ftString, 14);
      FieldDefs()->Add("Date" + std::to_string(Group), ftDate);
      FieldDefs()->Add("Number" + std::to_string(Group), ftFloat);
    }
    FOpen = true;
    FCursor = -1;
  }
  void InternalClose() override { FOpen = false; }
  bool IsCursorOpen() const override { return FOpen; }
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = Count; }
  TGetResult GetRecord(TRecordBuffer* Buffer, TGetMode GetMode, bool) override {
    if (const TGetResult Step = StepRecordCursor(FCursor, Count, GetMode); Step != grOK) return Step;
    // Texts and numbers of one width on every table size, so that the sizes compare the cost
    // of finding and painting records rather than the count of glyphs.
    Buffer->Values.resize(12);
    char Number[16];
    std::snprintf(Number, sizeof(Number), "%07d", FCursor);
    for (int Group = 0; Group < 4; ++Group) {
      Buffer->Values[size_t(Group * 3)] = "Record " + std::string(Number) + char('a' + Group);
      Buffer->Values[size_t(Group * 3 + 1)] = 37000.0 + FCursor % 5000 + Group;
      Buffer->Values[size_t(Group * 3 + 2)] = 100000.0 + FCursor % 100000 * 1.25 + Group;
    }
    Buffer->Bookmark = std::string(reinterpret_cast<const char*>(&FCursor), sizeof(FCursor));
    Buffer->BookmarkFlag = bfCurrent;
    return grOK;
  }
  void InternalGotoBookmark(const TBookmark& Bookmark) override { FCursor = Index(Bookmark); }

 private:
  static int Index(const TBookmark& Bookmark) {
    int Value = -1;
    if (Bookmark.size() == sizeof(Value)) std::memcpy(&Value, Bookmark.data(), sizeof(Value));
    return Value;
  }
  bool FOpen = false;
  int FCursor = -1;
};

KORCAM_REGISTER_CLASS(TGeneratedDataSet)

struct TGridForm {
  TForm* Form = nullptr;
  TGeneratedDataSet* Set = nullptr;
  TkvDBGrid* Grid = nullptr;

  explicit TGridForm(int Rows) {
    Form = new TForm(nullptr, 0);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 1280, 1024);
    Set = new TGeneratedDataSet(Form);
    Set->Count = Rows;
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Set);
    Set->Open();
    Grid = new TkvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    Grid->SetDataSource(Source);
    // Rows of 25 pixels: 40 of them fill the screen's height under the titles.
    Grid->SetRowHeightPercent(162);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TGridForm() { Form->Free(); }
  void Repaint() {
    Grid->Invalidate();
    Grid->Update();
  }
};

void PaintFullGrid(benchmark::State& State) {
  TGridForm Bench(1000);
  Bench.Repaint();
  State.counters["rows"] = Bench.Grid->VisibleRowCount();
  State.counters["columns"] = Bench.Grid->FieldCount();
  for (auto _ : State) Bench.Repaint();
}

// Page Down as the user presses it: the current record sits on the last row, so every step
// brings a whole new page of records. Near the table's end the grid goes back to the middle,
// outside the timing.
void ScrollOnePage(benchmark::State& State) {
  const int Rows = int(State.range(0));
  TGridForm Bench(Rows);
  const int Page = Bench.Grid->VisibleRowCount();
  auto ToMiddle = [&] {
    Bench.Set->SetRecNo(Rows / 2);
    Bench.Set->MoveBy(Page);
    Bench.Repaint();
  };
  ToMiddle();
  for (auto _ : State) {
    if (Bench.Set->RecNo() + Page > Rows) {
      State.PauseTiming();
      ToMiddle();
      State.ResumeTiming();
    }
    Bench.Set->MoveBy(Page);
    Bench.Grid->Update();
  }
  State.counters["page"] = Page;
}

// One turn of the wheel at the last row: one record scrolls in and the rest move up.
void ScrollOneRow(benchmark::State& State) {
  const int Rows = int(State.range(0));
  TGridForm Bench(Rows);
  const int Page = Bench.Grid->VisibleRowCount();
  auto ToMiddle = [&] {
    Bench.Set->SetRecNo(Rows / 2);
    Bench.Set->MoveBy(Page);
    Bench.Repaint();
  };
  ToMiddle();
  for (auto _ : State) {
    if (Bench.Set->Eof()) {
      State.PauseTiming();
      ToMiddle();
      State.ResumeTiming();
    }
    Bench.Set->Next();
    Bench.Grid->Update();
  }
}

}  // namespace

BENCHMARK(PaintFullGrid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ScrollOnePage)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ScrollOneRow)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv, 1280, 1024);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
