// The rich edit on a whole screen (1280 x 1024, headless): a document of 1 MB of rich text loaded
// until its first page is painted, one key typed in the middle of a 200-page document until the
// line is painted again, and the library edit's Replace All over 2,000 to 8,000 paragraphs that
// each hold the word once (its time should grow with the count, not with the count's square).
// The first two documents are written by our own writer from paragraphs that mix plain, bold,
// italic and coloured runs, so the reader meets every kind of run it writes.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/headlessbench.h"
#include "kvcontrols/grid/kvricheditdb.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/finddialogsession.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/richedit/customrichedit.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "platform/rtl/streams.h"
#include "platform/user/input.h"
#include "platform/user/user.h"

namespace {

// Paragraphs of about 300 characters, read from hand-made rich text and written again by us.
std::string Document(size_t Bytes) {
  std::string Source =
      R"({\rtf1\ansi\deff0{\fonttbl{\f0 Sans;}{\f1 Serif;}}{\colortbl;\red200\green0\blue0;})";
  for (int Index = 0; Source.size() < Bytes; ++Index) {
    Source +=
        R"(\pard\f0\fs20 Paragraph )" + std::to_string(Index) +
        R"( holds plain words, {\b bold words}, {\i italic words} and {\cf1 red words}, then a longer run)"
        R"( of ordinary text that wraps over the width of the window like a letter or a report would,)"
        R"( {\f1 in another face} and back.\par)";
  }
  Source += "}";
  TRichDocument Parsed;
  ReadRtf(Source, TRichCharFormat(), Parsed);
  return WriteRtf(Parsed);
}

struct TEditForm {
  TForm* Form = nullptr;
  TRichEdit* Edit = nullptr;

  TEditForm() {
    Form = new TForm(nullptr, 0);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 1280, 1024);
    Edit = new TRichEdit(Form);
    Edit->SetParent(Form);
    Edit->SetAlign(alClient);
    Edit->SetScrollBars(ssVertical);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TEditForm() { Form->Free(); }
  void Load(const std::string& Rtf) {
    TMemoryStream Stream;
    Stream.Write(Rtf.data(), int32_t(Rtf.size()));
    Stream.SetPosition(0);
    Edit->Lines()->LoadFromStream(Stream);
  }
};

void LoadOneMegabyteToFirstPage(benchmark::State& State) {
  const std::string Rtf = Document(1 << 20);
  TEditForm Bench;
  State.counters["bytes"] = double(Rtf.size());
  for (auto _ : State) {
    Bench.Load(Rtf);
    UpdateWindow(Bench.Edit->Handle());
  }
  State.counters["lines"] = double(Bench.Edit->Lines()->Count());
}

void KeyInTheMiddleOf200Pages(benchmark::State& State) {
  TEditForm Bench;
  // 200 pages of about 45 display lines; a paragraph here wraps to about 3 lines at this width.
  std::string Rtf;
  for (size_t Bytes = 1 << 18;; Bytes *= 2) {
    Rtf = Document(Bytes);
    Bench.Load(Rtf);
    if (Bench.Edit->Lines()->Count() >= 200 * 45) break;
  }
  State.counters["lines"] = double(Bench.Edit->Lines()->Count());
  Bench.Edit->SetFocus();
  const int32_t Middle = int32_t(SendMessageA(Bench.Edit->Handle(), WM_GETTEXTLENGTH, 0, 0) / 2);
  Bench.Edit->SetSelStart(Middle);
  SendMessageA(Bench.Edit->Handle(), EM_SCROLLCARET, 0, 0);
  Application->ProcessMessages();
  bool Typed = false;
  for (auto _ : State) {
    // A letter, then Backspace: the document keeps its size over the run.
    if (Typed)
      InjectKeyStroke(VK_BACK);
    else
      InjectText(U"x");
    Typed = !Typed;
    Application->ProcessMessages();
    UpdateWindow(Bench.Edit->Handle());
  }
}

void ReplaceAllOverParagraphs(benchmark::State& State) {
  const int Paragraphs = int(State.range(0));
  std::string Rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Sans;}}{\colortbl;\red200\green0\blue0;}\f0\fs20 )";
  // The blank after each paragraph mark ends the word: without it the next paragraph's first
  // word would join it and the whole document be one paragraph.
  for (int Index = 0; Index < Paragraphs; ++Index)
    Rtf += "Paragraph " + std::to_string(Index) +
           R"( of {\b bold} and {\cf1 red} words over the lazy dog.\par )";
  Rtf += "}";
  TForm* Form = new TForm(nullptr, 0);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 1280, 1024);
  auto* Edit = new TkvDBRichEdit(Form);
  Edit->SetParent(Form);
  Edit->SetAlign(alClient);
  Form->Show();
  Application->ProcessMessages();
  // The message that ends the round is answered at once, as a user's OK would.
  TMessageBoxSink Before =
      SetMessageBoxSink([](const TMessageBoxRequest& Request) { return Request.DefaultAnswer; });
  for (auto _ : State) {
    State.PauseTiming();
    TMemoryStream Stream;
    Stream.Write(Rtf.data(), int32_t(Rtf.size()));
    Stream.SetPosition(0);
    Edit->Lines()->LoadFromStream(Stream);
    Edit->SetSelStart(0);
    Application->ProcessMessages();
    State.ResumeTiming();
    SetFindDialogScript([](TFindDialogSession& Session) {
      Session.SetFindText("lazy");
      Session.SetReplaceText("sleepy");
      Session.ReplaceAll();
    });
    Edit->ShowReplaceDialog();
    Application->ProcessMessages();
    UpdateWindow(Edit->Handle());
  }
  SetFindDialogScript(nullptr);
  SetMessageBoxSink(std::move(Before));
  Form->Free();
}

}  // namespace

BENCHMARK(ReplaceAllOverParagraphs)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(LoadOneMegabyteToFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(KeyInTheMiddleOf200Pages)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv, 1280, 1024);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
