// A movie of ours (1280 x 720 MJPEG at 30 frames a second, 5 seconds, written by the program's
// own movie writer) played by the movie device at its own size on the headless screen with the
// real clock. Each play reports how late its frames were drawn (at most; a frame interval is
// 33.3 ms), how many were left out to keep the time, and what the user-interface thread spent:
// drawing the frames, and handling messages at all, per frame. After the table a summary gives
// the medians of the plays.
//
//   bench_movie [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/benchreporter.h"
#include "bench/headlessbench.h"
#include "platform/capture/aviwriter.h"
#include "platform/capture/videoformat.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/media/moviedevice.h"
#include "platform/user/user.h"

namespace {

constexpr int Width = 1280, Height = 720, Rate = 30, Seconds = 5;

std::string Movie;
TForm* Form = nullptr;
std::map<std::string, std::vector<double>> Results;

bool WriteMovie(const std::string& Path) {
  const BITMAPINFOHEADER Format = MakeVideoFormat(BI_RGB, Width, Height, 24);
  TAviWriter Writer;
  if (!Writer.Open(Path, Format, 1000000 / Rate)) return false;
  const DWORD Stride = VideoRowStride(Width, 24);
  std::vector<uint8_t> Frame(size_t(Stride) * Height);
  for (int Index = 0; Index < Rate * Seconds; ++Index) {
    // A gradient with a bar that moves, so that every frame is a picture of its own.
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        uint8_t* Pixel = Frame.data() + size_t(Y) * Stride + size_t(X) * 3;
        const bool Bar = std::abs(X - Index * 8 % Width) < 40;
        Pixel[0] = Bar ? 255 : uint8_t(X * 255 / Width);
        Pixel[1] = Bar ? 255 : uint8_t(Y * 255 / Height);
        Pixel[2] = uint8_t((X + Y + Index * 4) & 255);
      }
    if (!Writer.Write(Frame.data(), Frame.size(), Index)) return false;
  }
  return Writer.Finish();
}

void Play(benchmark::State& State) {
  for (auto _ : State) {
    std::string Error;
    std::unique_ptr<TMovieDevice> Device = TMovieDevice::Open(Movie, Error);
    if (!Device) {
      State.SkipWithError(Error.c_str());
      return;
    }
    Device->SetDisplay(Form->Handle());
    bool Ended = false;
    Device->OnEnd = [&] { Ended = true; };
    Application->ProcessMessages();
    const auto Start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration Busy{};
    Device->Play(Device->Info().Frames);
    while (!Ended) {
      WaitMessage();
      const auto Handling = std::chrono::steady_clock::now();
      Application->ProcessMessages();
      Busy += std::chrono::steady_clock::now() - Handling;
    }
    const double Total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    const TMovieDevice::TStats Stats = Device->Stats();
    State.SetIterationTime(Total / 1000.0);
    const double Frames = double(std::max<int64_t>(1, Stats.Shown));
    Results["latest frame, ms after its time"].push_back(double(Stats.MostLate));
    Results["frames left out"].push_back(double(Stats.Skipped));
    Results["frames drawn"].push_back(double(Stats.Shown));
    Results["drawing a frame, ms of the UI thread"].push_back(double(Stats.DrawMicroseconds) / 1000.0 /
                                                              Frames);
    Results["all UI work per frame, ms"].push_back(std::chrono::duration<double, std::milli>(Busy).count() /
                                                   Frames);
    Results["play time, ms"].push_back(Total);
  }
}

}  // namespace

int main(int argc, char** argv) {
  THeadlessBench Bench(argc, argv, 1920, 1080);
  char Template[] = "/tmp/korcam-bench-movie-XXXXXX";
  if (!::mkdtemp(Template)) return 1;
  Movie = std::string(Template) + "/video01.avi";
  if (!WriteMovie(Movie)) {
    std::fprintf(stderr, "bench_movie: the movie could not be written\n");
    return 1;
  }
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(0, 0, Width + 40, Height + 60);
  Form->Show();
  Application->ProcessMessages();

  benchmark::RegisterBenchmark("1280x720 MJPEG at 30 frames a second/play", Play)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();

  std::printf(
      "\nMovie of %d x %d MJPEG, %d frames a second (a frame every %.1f ms), %d s (medians of the plays):\n",
      Width, Height, Rate, 1000.0 / Rate, Seconds);
  for (const auto& [Name, Values] : Results) std::printf("  %-40s %8.2f\n", Name.c_str(), Median(Values));
  std::error_code Ignored;
  std::filesystem::remove_all(Template, Ignored);
  return 0;
}
