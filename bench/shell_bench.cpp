// The album's folder list over a folder of 5,000 pictures of the webcam's size (640 x 480 JPEG),
// in the report view, on the headless screen:
// - "open and first paint": from setting the list's folder to the end of its first paint (the
//   folder read, the entries made, the rows in sight drawn with their type icons);
// - "thumbnails of the rows in sight": from setting the folder, with an empty thumbnail cache, to
//   every row in sight showing its thumbnail (made on all processors, off the user-interface
//   thread);
// - "scroll a page": a page down and its paint, while the thumbnails of the new rows are being
//   made elsewhere (the user-interface thread decodes nothing).
// After the table a summary gives the medians in milliseconds.
//
//   bench_shell [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchreporter.h"
#include "bench/headlessbench.h"
#include "platform/forms/commctrl/listviewwindow.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/imagefile/jpegfile.h"
#include "platform/shell/shellctrls.h"
#include "platform/shell/thumbnailer.h"
#include "platform/user/user.h"

namespace {

constexpr int Pictures = 5000;

std::string Folder;
std::string Cache;
TForm* Form = nullptr;
TShellListView* List = nullptr;
std::map<std::string, std::vector<double>> Medians;

std::string Picture() {
  TBgraImage Image;
  Image.Resize(640, 480);
  for (int Y = 0; Y < 480; ++Y)
    for (int X = 0; X < 640; ++X) {
      uint8_t* Pixel = Image.Row(Y) + X * 4;
      Pixel[0] = uint8_t(X * 255 / 640);
      Pixel[1] = uint8_t(Y * 255 / 480);
      Pixel[2] = uint8_t((X ^ Y) & 255);
      Pixel[3] = 255;
    }
  const std::vector<uint8_t> Bytes = EncodeJpeg(Image.View(), 75);
  return std::string(Bytes.begin(), Bytes.end());
}

void Prepare() {
  char Template[] = "/tmp/korcam-bench-shell-XXXXXX";
  if (!::mkdtemp(Template)) std::exit(1);
  Folder = std::string(Template) + "/My Pictures";
  Cache = std::string(Template) + "/cache";
  std::filesystem::create_directories(Folder);
  ::setenv("XDG_CACHE_HOME", Cache.c_str(), 1);
  ::setenv("HOME", Template, 1);
  const std::string Bytes = Picture();
  // Each file is a picture of its own for the cache (its own name, its own time).
  for (int Index = 0; Index < Pictures; ++Index) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "/kv%04d.jpg", Index);
    std::ofstream(Folder + Name, std::ios::binary) << Bytes;
  }
}

// Shows the home folder, so that the next SetPath opens the picture folder anew.
void Leave() {
  List->SetPath(std::filesystem::path(Folder).parent_path().string());
  Application->ProcessMessages();
}

double Milliseconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

void Record(benchmark::State& State, const std::string& Name, double Value) {
  State.SetIterationTime(Value / 1000.0);
  Medians[Name].push_back(Value);
}

void OpenAndPaint(benchmark::State& State) {
  for (auto _ : State) {
    Leave();
    const auto Start = std::chrono::steady_clock::now();
    List->SetPath(Folder);
    UpdateWindow(List->Handle());
    Record(State, "open and first paint", Milliseconds(Start));
    if (List->Thumbnailer()) List->Thumbnailer()->CancelAll();
  }
}

void ThumbnailsInSight(benchmark::State& State) {
  for (auto _ : State) {
    Leave();
    List->Thumbnailer()->WaitIdle();
    std::filesystem::remove_all(Cache);
    const auto Start = std::chrono::steady_clock::now();
    List->SetPath(Folder);
    UpdateWindow(List->Handle());
    List->Thumbnailer()->WaitIdle();
    List->TakeThumbnails();
    UpdateWindow(List->Handle());
    Record(State, "thumbnails of the rows in sight", Milliseconds(Start));
  }
}

void ScrollAPage(benchmark::State& State) {
  Leave();
  List->SetPath(Folder);
  UpdateWindow(List->Handle());
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    SendMessageA(List->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(List->Handle());
    Record(State, "scroll a page", Milliseconds(Start));
    Application->ProcessMessages();
  }
  List->Thumbnailer()->CancelAll();
}

}  // namespace

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv);
  Prepare();
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(0, 0, 800, 600);
  List = new TShellListView(Form);
  List->SetParent(Form);
  List->SetAlign(alClient);
  List->SetSorted(true);
  List->SetViewStyle(vsReport);
  List->SetAutoRefresh(false);
  Form->Show();
  Application->ProcessMessages();

  benchmark::RegisterBenchmark("5000 pictures/open and first paint", OpenAndPaint)
      ->UseManualTime()
      ->Iterations(15);
  benchmark::RegisterBenchmark("5000 pictures/thumbnails of the rows in sight", ThumbnailsInSight)
      ->UseManualTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("5000 pictures/scroll a page", ScrollAPage)->UseManualTime()->Iterations(40);
  benchmark::RunSpecifiedBenchmarks();

  const int PerPage = int(SendMessageA(List->Handle(), LVM_GETCOUNTPERPAGE, 0, 0));
  std::printf(
      "\nFolder list, report view, %d pictures of 640 x 480, %d rows in sight, %u processors (medians):\n",
      Pictures, PerPage, std::max(1u, std::thread::hardware_concurrency()));
  for (const auto& [Name, Values] : Medians) std::printf("  %-34s %8.1f ms\n", Name.c_str(), Median(Values));
  // The list's thumbnail threads go with it, before their folder does.
  Form->Free();
  std::error_code Ignored;
  std::filesystem::remove_all(std::filesystem::path(Folder).parent_path(), Ignored);
  return 0;
}
