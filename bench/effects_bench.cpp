// The pixel effects and the effect chain per frame, at 640 x 480, 1280 x 720 and 1920 x 1080:
// every effect at a typical and at its largest setting, the chain with the main window's default
// options and with every item's default on, the literal reference implementation of each, and a
// plain frame copy as the floor. Each of ours runs twice: on one thread pinned to one core, and
// on all the processors the program may use. Every figure is the median of several repetitions.
// After the usual benchmark table a summary gives milliseconds per frame on one thread and on
// all, the ratio to the frame copy, the gain of the threads, the speed-up over the reference and
// whether the per-frame targets are met (judged on the medians).
//
//   bench_effects [--benchmark_filter=...]
//   bench/ffmpeg_filters.sh    (the nearest FFmpeg filters on the same frame sizes, for comparison)

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchreporter.h"
#include "bench/hostpauses.h"
#include "platform/rtl/format.h"
#include "tests/vcontrols/imaging/effectreference.h"
#include "vcontrols/imaging/bandpool.h"
#include "vcontrols/imaging/effectchain.h"
#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/stretch.h"
#include "vcontrols/imaging/vcbitmap.h"
#include "vcontrols/imaging/vcimager.h"

namespace {

// An owned frame in the bitmap's row layout, filled with a smooth pattern plus noise (so that
// keyed pixels and flat runs occur as they do in camera pictures).
struct TFrame {
  std::vector<uint8_t> Bytes;
  TvcRaster Raster;
  TFrame(int32_t Width, int32_t Height, uint64_t Seed) : Bytes(size_t(vcRowSize(Width)) * size_t(Height)) {
    Raster = TvcRaster{Bytes.data(), Width, Height, vcRowSize(Width)};
    TvcRandom Random(Seed);
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X) {
        uint8_t* P = Raster.At(X, Y);
        P[0] = uint8_t((X * 255) / Width + Random.Below(16));
        P[1] = uint8_t((Y * 255) / Height + Random.Below(16));
        P[2] = uint8_t(((X + Y) * 127) / (Width + Height) + Random.Below(64));
      }
  }
};

// The chain over the literal implementations: what the rules describe, without caching the
// stretched blend bitmap.
struct TReferenceTarget {
  TvcRaster Image;
  TvcRandom& Random;
  void ApplyGrayScale() { vcreference::ApplyGrayScale(Image); }
  void ApplyLightness(int32_t A) { vcreference::ApplyLightness(Image, A); }
  void ApplyAlphaBlend(const TvcBlendSource* Blend, int32_t A, bool) {
    std::vector<uint8_t> Bytes(Image.ImageSize());
    const TvcRaster Stretched{Bytes.data(), Image.Width, Image.Height, Image.RowSize};
    vcreference::SmoothStretch(Blend->Bitmap, Stretched);
    const TvcPixel Key = ReadPixel(Stretched.Pixels);
    vcreference::ApplyAlphaBlend(Image, Stretched, A, Blend->Transparent ? &Key : nullptr);
  }
  void ApplyColor(int32_t R, int32_t G, int32_t B) { vcreference::ApplyColor(Image, R, G, B, nullptr); }
  void ApplyTint(int32_t R, int32_t G, int32_t B) { vcreference::ApplyTint(Image, R, G, B); }
  void ApplySponge(int32_t A) { vcreference::ApplySponge(Image, A, Random); }
  void ApplySaturation(int32_t A) { vcreference::ApplySaturation(Image, A); }
  void ApplyGaussianBlur(int32_t A) { vcreference::ApplyGaussianBlur(Image, A); }
  void ApplyEmboss() { vcreference::ApplyEmboss(Image); }
  void ApplyInvert() { vcreference::ApplyInvert(Image); }
  void ApplyContrast(int32_t A) { vcreference::ApplyContrast(Image, A); }
  void ApplySharpen(int32_t D) { vcreference::ApplySharpen(Image, D); }
  void ApplyFlip(bool H) { vcreference::ApplyFlip(Image, H); }
  void ApplyWave(bool W, long double X, long double Y, long double R) {
    vcreference::ApplyWave(Image, W, X, Y, R);
  }
  void ApplyRotation(POINT C, long double A) { vcreference::ApplyRotation(Image, C.x, C.y, A); }
};

// The steps of the chain, in its order, for the breakdown of the pipeline on all threads: what
// each step costs inside the chain (cold workers, a picture another step just wrote) rather than
// on its own.
const char* const ChainSteps[] = {
    "frame copied in", "grey scale",       "lightness",      "alpha blend", "colour", "tint",
    "sponge",          "saturation",       "gaussian blur",  "emboss",      "invert", "contrast",
    "sharpen",         "flip, horizontal", "flip, vertical", "both flips",  "wave",   "rotation"};
constexpr int ChainStepCount = int(sizeof(ChainSteps) / sizeof(ChainSteps[0]));

// Runs each operation of the inner target and adds its time to its step's total. It hands out
// the inner target's workspace, so the chain holds the workers ready from step to step as it
// does for the frames it is timed against.
struct TStepTimedTarget {
  TvcRasterTarget& Inner;
  double* Seconds;  // ChainStepCount totals

  TvcEffectWorkspace& Workspace() { return Inner.Workspace(); }

  template <class TStep>
  void Time(int Step, const TStep& Run) {
    const auto Start = std::chrono::steady_clock::now();
    Run();
    Seconds[Step] += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  void ApplyGrayScale() {
    Time(1, [&] { Inner.ApplyGrayScale(); });
  }
  void ApplyLightness(int32_t A) {
    Time(2, [&] { Inner.ApplyLightness(A); });
  }
  void ApplyAlphaBlend(const TvcBlendSource* B, int32_t A, bool S) {
    Time(3, [&] { Inner.ApplyAlphaBlend(B, A, S); });
  }
  void ApplyColor(int32_t R, int32_t G, int32_t B) {
    Time(4, [&] { Inner.ApplyColor(R, G, B); });
  }
  void ApplyTint(int32_t R, int32_t G, int32_t B) {
    Time(5, [&] { Inner.ApplyTint(R, G, B); });
  }
  void ApplySponge(int32_t A) {
    Time(6, [&] { Inner.ApplySponge(A); });
  }
  void ApplySaturation(int32_t A) {
    Time(7, [&] { Inner.ApplySaturation(A); });
  }
  void ApplyGaussianBlur(int32_t A) {
    Time(8, [&] { Inner.ApplyGaussianBlur(A); });
  }
  void ApplyEmboss() {
    Time(9, [&] { Inner.ApplyEmboss(); });
  }
  void ApplyInvert() {
    Time(10, [&] { Inner.ApplyInvert(); });
  }
  void ApplyContrast(int32_t A) {
    Time(11, [&] { Inner.ApplyContrast(A); });
  }
  void ApplySharpen(int32_t D) {
    Time(12, [&] { Inner.ApplySharpen(D); });
  }
  void ApplyFlip(bool H) {
    Time(H ? 13 : 14, [&] { Inner.ApplyFlip(H); });
  }
  void ApplyFlips() {
    Time(15, [&] { Inner.ApplyFlips(); });
  }
  void ApplyWave(bool W, long double X, long double Y, long double R) {
    Time(16, [&] { Inner.ApplyWave(W, X, Y, R); });
  }
  void ApplyRotation(POINT C, long double A) {
    Time(17, [&] { Inner.ApplyRotation(C, A); });
  }
};

// What a row is judged by, on the medians: the one-thread time against the frame copy, the
// speed-up over the reference on one thread or on all, or the gain of all threads over one.
enum TTargetKind { tkNone, tkCopyRatio, tkOverReference, tkThreadGain };
struct TTarget {
  TTargetKind Kind = tkNone;
  double Limit = 0;
  int32_t FromWidth = 0;  // judged only from this frame width on
};
const char* const StepsName = "pipeline, every item default, by step";
const char* const PacedName = "flip and contrast, 30 frames a second";
const TTarget tgNone{};
const TTarget tgNearCopy{tkCopyRatio, 5};
const TTarget tgOverReference{tkOverReference, 4};

struct TEffectCase {
  std::string Name;
  std::string Setting;
  TTarget Target;
  std::function<void(const TvcRaster&, TvcEffectWorkspace&, TvcRandom&)> Fast;
  std::function<void(const TvcRaster&, TvcRandom&)> Reference;
};

std::vector<TEffectCase> EffectCases(const TFrame& SameSizeBlend, const TFrame& SmallBlend) {
  std::vector<TEffectCase> Cases;
  auto Add = [&](std::string Name, std::string Setting, TTarget Target, auto Fast, auto Reference) {
    Cases.push_back({std::move(Name), std::move(Setting), Target, Fast, Reference});
  };
  using W = TvcEffectWorkspace;
  using R = TvcRandom;
  Add(
      "grey scale", "on", tgNearCopy,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyGrayScale(I, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyGrayScale(I); });
  Add(
      "invert", "on", tgNearCopy, [](auto& I, W& Workspace, R&) { vcfx::ApplyInvert(I, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyInvert(I); });
  for (int32_t A : {60, 255, 500})
    Add(
        "lightness", std::to_string(A), tgNearCopy,
        [A](auto& I, W& Workspace, R&) { vcfx::ApplyLightness(I, A, Workspace.Scratch); },
        [A](auto& I, R&) { vcreference::ApplyLightness(I, A); });
  for (int32_t A : {80, 300})
    Add(
        "contrast", std::to_string(A), tgNearCopy,
        [A](auto& I, W& Workspace, R&) { vcfx::ApplyContrast(I, A, Workspace.Scratch); },
        [A](auto& I, R&) { vcreference::ApplyContrast(I, A); });
  for (int32_t A : {500, 10000})
    Add(
        "saturation", std::to_string(A), tgNearCopy,
        [A](auto& I, W& Workspace, R&) { vcfx::ApplySaturation(I, A, Workspace.Scratch); },
        [A](auto& I, R&) { vcreference::ApplySaturation(I, A); });
  Add(
      "tint", "sky blue", tgNearCopy,
      [](auto& I, W& Workspace, R&) {
        vcfx::ApplyTint(I, 0xA6 >> 1, 0xCA >> 1, 0xF0 >> 1, Workspace.Scratch);
      },
      [](auto& I, R&) { vcreference::ApplyTint(I, 0xA6 >> 1, 0xCA >> 1, 0xF0 >> 1); });
  Add(
      "tint", "white", tgNearCopy,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyTint(I, 127, 127, 127, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyTint(I, 127, 127, 127); });
  Add(
      "colour", "teal", tgNearCopy,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyColor(I, 0, 128, 128, nullptr, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyColor(I, 0, 128, 128, nullptr); });
  static const TvcPixel Key{255, 255, 255};
  Add(
      "colour", "teal, key white", tgNearCopy,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyColor(I, 0, 128, 128, &Key, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyColor(I, 0, 128, 128, &Key); });
  const TvcRaster Same = SameSizeBlend.Raster;
  Add(
      "alpha blend", "75, same size", tgNone,
      [Same](auto& I, W& Workspace, R&) { vcfx::ApplyAlphaBlend(I, Same, 75, nullptr, Workspace.Scratch); },
      [Same](auto& I, R&) { vcreference::ApplyAlphaBlend(I, Same, 75, nullptr); });
  const TvcBlendSource Small{SmallBlend.Raster, true, true};
  Add(
      "alpha blend", "100, stretched, transparent", tgNone,
      [Small](auto& I, W& Workspace, R&) {
        TvcRasterTarget(I, Workspace).ApplyAlphaBlend(&Small, 100, true);
      },
      [Small](auto& I, R& Random) {
        TReferenceTarget{I, Random}.ApplyAlphaBlend(&Small, 100, true);
      });
  for (int32_t N : {10, 500})
    Add(
        "sponge", std::to_string(N), TTarget{tkOverReference, 3},
        [N](auto& I, W& Workspace, R& Random) { vcfx::ApplySponge(I, N, Random, Workspace.Scratch); },
        [N](auto& I, R& Random) { vcreference::ApplySponge(I, N, Random); });
  for (int32_t N : {2, 10})
    Add(
        "gaussian blur", std::to_string(N), tgOverReference,
        [N](auto& I, W& Workspace, R&) { vcfx::ApplyGaussianBlur(I, N, Workspace.Scratch); },
        [N](auto& I, R&) { vcreference::ApplyGaussianBlur(I, N); });
  Add(
      "emboss", "on", tgOverReference,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyEmboss(I, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyEmboss(I); });
  for (int32_t D : {1, 500})
    Add(
        "sharpen", std::to_string(D), tgOverReference,
        [D](auto& I, W& Workspace, R&) { vcfx::ApplySharpen(I, D, Workspace.Scratch); },
        [D](auto& I, R&) { vcreference::ApplySharpen(I, D); });
  Add(
      "flip", "horizontal", TTarget{tkCopyRatio, 2},
      [](auto& I, W& Workspace, R&) { vcfx::ApplyFlip(I, true, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyFlip(I, true); });
  Add(
      "flip", "vertical", tgNone,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyFlip(I, false, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyFlip(I, false); });
  Add(
      "flips", "both in a pass", tgNone,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyFlips(I, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyFlip(I, true), vcreference::ApplyFlip(I, false); });
  Add(
      "wave", "5, 20, 15", tgOverReference,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyWave(I, false, 20, 15, 5, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyWave(I, false, 20, 15, 5); });
  Add(
      "wave", "500, 20, 15, wrap", tgOverReference,
      [](auto& I, W& Workspace, R&) { vcfx::ApplyWave(I, true, 20, 15, 500, Workspace.Scratch); },
      [](auto& I, R&) { vcreference::ApplyWave(I, true, 20, 15, 500); });
  for (int32_t A : {10, 45})
    Add(
        "rotation", std::to_string(A), tgOverReference,
        [A](auto& I, W& Workspace, R&) { vcfx::ApplyRotation(I, -1, -1, A, Workspace.Scratch); },
        [A](auto& I, R&) { vcreference::ApplyRotation(I, -1, -1, A); });
  return Cases;
}

// The main window's option tables start with effects off ("Enable Image Effects" is unchecked),
// so the live picture's chain runs with every setting at its off value; "every item default" is
// the chain with each effect's own default value switched on.
TvcEffectSettings EveryItemDefault() {
  TvcEffectSettings S;
  S.Embossed = S.HorizontallyFlipped = S.VerticallyFlipped = S.GrayScale = S.Inverted = true;
  S.RotationAngle = 10;
  S.AlphaBlendAmount = 75;
  S.Contrast = 80;
  S.Lightness = 60;
  S.Saturation = 500;
  S.Sharpen = 1;
  S.Sponge = 10;
  S.GaussianBlur = 2;
  S.WaveRatio = 5;
  S.WaveXDiv = 20;
  S.WaveYDiv = 15;
  return S;
}

TvcEffectSettings EveryPixelItem() {
  TvcEffectSettings S;
  S.GrayScale = S.Inverted = true;
  S.Lightness = 60;
  S.Color = clTeal;
  S.TintColor = clSkyBlue;
  S.Saturation = 500;
  S.Contrast = 80;
  return S;
}

struct TSummaryRow {
  std::string Label;
  std::string Name;  // "<size>/<label>"; the runs add "/1 thread", "/all threads", "/reference"
  bool HasReference;
  TTarget Target;
};

struct TSize {
  int32_t Width, Height;
  std::string Name() const { return std::to_string(Width) + "x" + std::to_string(Height); }
};

// The two ways every one of ours runs: one thread pinned to one processor (steady figures), and
// every processor the program may use. Workers are started while unpinned, so they keep the
// whole set.
cpu_set_t GAllProcessors;
int GPinnedProcessor = 0;

int32_t ProcessorCount() {
  return CPU_COUNT(&GAllProcessors);
}

void UseOneThread() {
  cpu_set_t One;
  CPU_ZERO(&One);
  CPU_SET(GPinnedProcessor, &One);
  sched_setaffinity(0, sizeof(One), &One);
  vcSetEffectThreads(1);
}

void UseAllThreads() {
  sched_setaffinity(0, sizeof(GAllProcessors), &GAllProcessors);
  vcSetEffectThreads(ProcessorCount());
}

constexpr int Repetitions = 5;

// Processor time of the whole process (every thread) so far.
double ProcessSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

// Registers Body as "<Name>/1 thread" and "<Name>/all threads", and Reference (when given) as
// "<Name>/reference" on one thread. Each repetition first runs its body once untimed: the first
// frame of a size grows the scratch buffers (fresh pages from the kernel, tens of milliseconds in
// a virtual machine), and a repetition timed from it ran one frame only, since the iteration
// count is chosen from the first frame's time. Reset (when given) runs untimed after that: the
// effects work in place, and ours and the reference should start from the same picture (some
// costs depend on it).
void RegisterBoth(const std::string& Name, std::function<void()> Body, std::function<void()> Reference,
                  std::function<void()> Reset = nullptr) {
  const auto Add = [Reset](const std::string& RunName, std::function<void()> Mode,
                           std::function<void()> Run) {
    benchmark::RegisterBenchmark(RunName.c_str(),
                                 [Mode, Run, Reset](benchmark::State& State) {
                                   Mode();
                                   Run();
                                   if (Reset) Reset();
                                   for (auto _ : State) Run();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.05)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);
  };
  Add(Name + "/1 thread", UseOneThread, Body);
  Add(Name + "/all threads", UseAllThreads, Body);
  if (Reference) Add(Name + "/reference", UseOneThread, Reference);
}

// "met" or "MISSED", with the ratio judged and its limit.
std::string Verdict(const TTarget& Target, int32_t Width, double CopyRatio, double OverReference,
                    double ThreadGain) {
  if (Target.Kind == tkNone || Width < Target.FromWidth) return "";
  double Value = 0;
  bool Met = false;
  const char* What = "";
  switch (Target.Kind) {
    case tkCopyRatio:
      Value = CopyRatio, Met = Value <= Target.Limit, What = "x copy <=";
      break;
    case tkOverReference:
      Value = OverReference, Met = Value >= Target.Limit, What = "x ref, 1 thread >=";
      break;
    case tkThreadGain:
      Value = ThreadGain, Met = Value >= Target.Limit, What = "x 1 thread >=";
      break;
    case tkNone:
      break;
  }
  return Format("%s (%.1f%s %g)", Met ? "met" : "MISSED", Value, What, Target.Limit);
}

}  // namespace

int main(int argc, char** argv) {
  // The reference wave, rotation and blend allocate a whole temporary picture per call; keep such
  // blocks on the heap (no fresh pages from the kernel each time), so that the reference is timed
  // on its arithmetic, the same way on every run.
  mallopt(M_MMAP_THRESHOLD, 512 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  sched_getaffinity(0, sizeof(GAllProcessors), &GAllProcessors);
  GPinnedProcessor = sched_getcpu();

  benchmark::Initialize(&argc, argv);
  const TSize Sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
  std::vector<std::unique_ptr<TFrame>> Frames;
  std::vector<std::pair<TSize, std::vector<TSummaryRow>>> Summary;
  std::vector<std::string> Identity;
  auto Workspace = std::make_shared<TvcEffectWorkspace>();
  auto Random = std::make_shared<TvcRandom>(1);

  for (const TSize& Size : Sizes) {
    const std::string Prefix = Size.Name() + "/";
    Frames.push_back(std::make_unique<TFrame>(Size.Width, Size.Height, 1));
    const TFrame& Source = *Frames.back();
    Frames.push_back(std::make_unique<TFrame>(Size.Width, Size.Height, 2));
    TFrame& Work = *Frames.back();
    Frames.push_back(std::make_unique<TFrame>(Size.Width, Size.Height, 3));
    const TFrame& SameBlend = *Frames.back();
    Frames.push_back(std::make_unique<TFrame>(Size.Width / 3, Size.Height / 3, 4));
    const TFrame& SmallBlend = *Frames.back();
    std::vector<TSummaryRow> Rows;

    benchmark::RegisterBenchmark((Prefix + "copy").c_str(),
                                 [&Source, &Work](benchmark::State& State) {
                                   UseOneThread();
                                   for (auto _ : State) {
                                     vcfx::CopyPixels(Source.Raster, Work.Raster);
                                     benchmark::DoNotOptimize(Work.Bytes.data());
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.05)
        ->Repetitions(Repetitions)
        ->ReportAggregatesOnly(true);

    for (const TEffectCase& C : EffectCases(SameBlend, SmallBlend)) {
      const std::string Label = C.Name + " (" + C.Setting + ")";
      RegisterBoth(
          Prefix + Label,
          [C, &Work, Workspace, Random] {
            C.Fast(Work.Raster, *Workspace, *Random);
            benchmark::DoNotOptimize(Work.Bytes.data());
          },
          [C, &Work, Random] {
            C.Reference(Work.Raster, *Random);
            benchmark::DoNotOptimize(Work.Bytes.data());
          },
          [&Source, &Work] { vcfx::CopyPixels(Source.Raster, Work.Raster); });
      Rows.push_back({Label, Prefix + Label, true, C.Target});
    }

    // The whole chain as the live picture runs it: the frame copied into the work bitmap (on the
    // effect threads, in their bands), then the effects.
    struct TChainCase {
      std::string Label;
      TvcEffectSettings Settings;
      TTarget Target;
    };
    const TChainCase Chains[] = {
        {"pipeline, default options", TvcEffectSettings{}, TTarget{tkCopyRatio, 2}},
        {"pipeline, every item default", EveryItemDefault(), TTarget{tkThreadGain, 4, 1280}},
        // The seven per-pixel items, which run as one pass over the frame.
        {"pipeline, every per-pixel item", EveryPixelItem(), tgNone}};
    for (const TChainCase& Chain : Chains) {
      const TvcBlendSource Blend{SmallBlend.Raster, false, true};
      RegisterBoth(
          Prefix + Chain.Label,
          [Chain, Blend, &Source, &Work, Workspace, Random] {
            // Held from the copy on, as the image control holds the workers.
            const TvcBandHold Hold(vcAnyEffect(Chain.Settings) ? &Workspace->Scratch.Bands() : nullptr);
            vcfx::CopyPixels(Source.Raster, Work.Raster, Workspace->Scratch);
            TvcRasterTarget Target(Work.Raster, *Workspace, clNone, *Random);
            RunEffectChain(Target, Chain.Settings, &Blend);
            benchmark::DoNotOptimize(Work.Bytes.data());
          },
          [Chain, Blend, &Source, &Work, Random] {
            vcfx::CopyPixels(Source.Raster, Work.Raster);
            TReferenceTarget Target{Work.Raster, *Random};
            RunEffectChain(Target, Chain.Settings, &Blend);
            benchmark::DoNotOptimize(Work.Bytes.data());
          });
      Rows.push_back({Chain.Label, Prefix + Chain.Label, true, Chain.Target});
    }

    // The same chain step by step: each step's share of a frame, on one thread and on all (the
    // summary lists them under the size's table).
    for (const bool All : {false, true}) {
      const TvcBlendSource Blend{SmallBlend.Raster, false, true};
      benchmark::RegisterBenchmark(
          (Prefix + StepsName + (All ? "/all threads" : "/1 thread")).c_str(),
          [All, Blend, &Source, &Work, Workspace, Random](benchmark::State& State) {
            All ? UseAllThreads() : UseOneThread();
            double Seconds[ChainStepCount] = {};
            const auto Frame = [&] {
              const TvcBandHold Hold(&Workspace->Scratch.Bands());
              const auto Start = std::chrono::steady_clock::now();
              vcfx::CopyPixels(Source.Raster, Work.Raster, Workspace->Scratch);
              Seconds[0] += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
              TvcRasterTarget Target(Work.Raster, *Workspace, clNone, *Random);
              TStepTimedTarget Timed{Target, Seconds};
              RunEffectChain(Timed, EveryItemDefault(), &Blend);
              benchmark::DoNotOptimize(Work.Bytes.data());
            };
            // Untimed, as for every row (see RegisterBoth).
            Frame();
            std::fill(std::begin(Seconds), std::end(Seconds), 0.0);
            for (auto _ : State) Frame();
            for (int Step = 0; Step < ChainStepCount; ++Step)
              State.counters[ChainSteps[Step]] =
                  benchmark::Counter(Seconds[Step] * 1000, benchmark::Counter::kAvgIterations);
          })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.05)
          ->Repetitions(Repetitions)
          ->ReportAggregatesOnly(true);
    }

    // The live picture's pattern: a frame every 33 ms, copied in and flipped and its contrast
    // changed under one hold of the workers, as the image control does, then nothing until the
    // next frame. What counts here is the processor time of the whole process per frame (the
    // workers' spinning and waking included), not how soon the frame is done.
    if (Size.Width == 1280) {
      benchmark::RegisterBenchmark(
          (Prefix + PacedName).c_str(),
          [&Source, &Work, Workspace, Random](benchmark::State& State) {
            UseAllThreads();
            TvcEffectSettings Settings;
            Settings.HorizontallyFlipped = true;
            Settings.Contrast = 80;
            const double Start = ProcessSeconds();
            auto Next = std::chrono::steady_clock::now();
            for (auto _ : State) {
              Next += std::chrono::microseconds(33333);
              std::this_thread::sleep_until(Next);
              const TvcBandHold Hold(&Workspace->Scratch.Bands());
              vcfx::CopyPixels(Source.Raster, Work.Raster, Workspace->Scratch);
              TvcRasterTarget Target(Work.Raster, *Workspace, clNone, *Random);
              RunEffectChain(Target, Settings, static_cast<const TvcBlendSource*>(nullptr));
              benchmark::DoNotOptimize(Work.Bytes.data());
            }
            // The spinning after the last frame's effects belongs to it too.
            std::this_thread::sleep_until(Next + std::chrono::microseconds(33333));
            State.counters["processor ms per frame"] =
                benchmark::Counter((ProcessSeconds() - Start) * 1000 / double(State.iterations()));
          })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(60)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }

    // Every effect on: the same bytes on one thread, on all, and from the reference chain.
    {
      const TvcBlendSource Blend{SmallBlend.Raster, false, true};
      std::vector<uint8_t> Results[3];
      for (int Run = 0; Run < 3; ++Run) {
        Run == 1 ? UseAllThreads() : UseOneThread();
        TFrame Out(Size.Width, Size.Height, 9);
        vcfx::CopyPixels(Source.Raster, Out.Raster);
        TvcRandom Fresh(5);
        if (Run < 2) {
          TvcEffectWorkspace Own;
          TvcRasterTarget Target(Out.Raster, Own, clNone, Fresh);
          RunEffectChain(Target, EveryItemDefault(), &Blend);
        } else {
          TReferenceTarget Target{Out.Raster, Fresh};
          RunEffectChain(Target, EveryItemDefault(), &Blend);
        }
        Results[Run] = Out.Bytes;
      }
      Identity.push_back(
          Format("%s, every effect on: 1 thread %s all threads, %s the reference chain", Size.Name().c_str(),
                 Results[0] == Results[1] ? "==" : "!=", Results[0] == Results[2] ? "==" : "!="));
    }

    // The same through the bitmap graphic, as the image control runs it: the frame (a
    // class-library bitmap) assigned to the work bitmap, then the chain; and the copy of the
    // processed picture back out, which the program makes after every frame.
    {
      auto Frame = std::make_shared<TBitmap>();
      Frame->SetPixelFormat(pf24bit);
      Frame->SetSize(Size.Width, Size.Height);
      for (int32_t Y = 0; Y < Size.Height; ++Y)
        std::memcpy(Frame->ScanLine(Y), Source.Raster.Row(Y), size_t(Size.Width) * 3);
      auto WorkBitmap = std::make_shared<TvcBitmap>();
      auto CopyOut = std::make_shared<TBitmap>();
      const std::string Label = "pipeline, default options, bitmap graphic";
      RegisterBoth(
          Prefix + Label,
          [Frame, WorkBitmap] {
            WorkBitmap->Assign(Frame.get());
            RunEffectChain(*WorkBitmap, TvcEffectSettings{}, static_cast<const TvcBitmap*>(nullptr));
          },
          nullptr);
      Rows.push_back({Label, Prefix + Label, false, tgNearCopy});
      const std::string CopyLabel = "processed picture copied out";
      WorkBitmap->Assign(Frame.get());
      RegisterBoth(
          Prefix + CopyLabel, [WorkBitmap, CopyOut] { CopyOut->Assign(WorkBitmap.get()); }, nullptr);
      Rows.push_back({CopyLabel, Prefix + CopyLabel, false, tgNone});

      // The image control as the live picture drives it, with the form's default options (every
      // effect off): the frame becomes the picture, the effects are re-run, and the processed
      // picture is copied out. The control has the frame's size and draws proportionally and
      // smoothly with the effects after scaling, as the main window's live image does.
      std::shared_ptr<TvcImager> Imager(new TvcImager(nullptr), [](TvcImager* Made) { Made->Free(); });
      Imager->SetBounds(0, 0, Size.Width, Size.Height);
      Imager->SetPreProcess(false);
      Imager->SetDrawStyle(dsProportional);
      Imager->SetSmoothStretching(true);
      const std::string ImagerLabel = "image control, default options";
      RegisterBoth(
          Prefix + ImagerLabel,
          [Frame, Imager, CopyOut] {
            Imager->Picture()->Bitmap()->Assign(Frame.get());
            Imager->RefreshEffects();
            CopyOut->Assign(Imager->WorkBitmap());
          },
          nullptr);
      Rows.push_back({ImagerLabel, Prefix + ImagerLabel, false, tgNone});
    }

    // A frame shown in a control of another size: the bilinear stretch into the work bitmap.
    Frames.push_back(std::make_unique<TFrame>(Size.Width * 5 / 4, Size.Height * 5 / 4, 5));
    TFrame& Larger = *Frames.back();
    const std::string StretchLabel = "bilinear stretch to 125%";
    RegisterBoth(
        Prefix + StretchLabel,
        [&Source, &Larger, Workspace] {
          vcfx::SmoothStretch(Source.Raster, Larger.Raster, Workspace->Scratch);
          benchmark::DoNotOptimize(Larger.Bytes.data());
        },
        [&Source, &Larger] {
          vcreference::SmoothStretch(Source.Raster, Larger.Raster);
          benchmark::DoNotOptimize(Larger.Bytes.data());
        });
    Rows.push_back({StretchLabel, Prefix + StretchLabel, true, TTarget{tkCopyRatio, 30}});
    Summary.push_back({Size, std::move(Rows)});
  }

  // The host's pauses around the run: the ratios of threaded work move with them.
  UseAllThreads();
  const THostPauses Before = MeasureHostPauses(1.0);
  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  UseAllThreads();
  const THostPauses After = MeasureHostPauses(1.0);

  std::printf(
      "\nPer frame, medians of %d repetitions; one thread pinned to one processor, and all %d "
      "processors.\nTargets: the table effects within 5x of the copy and the default pipeline within 2x "
      "(one thread);\nblur, sharpen, emboss, wave and rotation at least 4x faster than the reference "
      "(one thread);\nthe horizontal flip within 2x and the bilinear stretch within 30x of the copy "
      "(one thread);\nthe sponge at least 3x faster than the reference (one thread); every item on from "
      "1280x720:\nall threads at least 4x faster than one.\n",
      Repetitions, ProcessorCount());
  std::printf("The %d processors lost, before the run, %s;\nafter it, %s.\n", Before.Processors,
              Before.Text().c_str(), After.Text().c_str());
  for (const auto& [size, rows] : Summary) {
    const double Copy = Reporter.Seconds(size.Name() + "/copy");
    if (Copy == 0) continue;
    std::printf("\n%-44s %9s %7s %9s %6s %7s %7s  %s\n", size.Name().c_str(), "1 thread", "x copy",
                "all thr.", "x gain", "x ref 1", "x ref *", "target");
    std::printf("%-44s %9.3f %7.1f\n", "frame copy (floor)", Copy * 1000, 1.0);
    for (const TSummaryRow& Row : rows) {
      const double One = Reporter.Seconds(Row.Name + "/1 thread"),
                   All = Reporter.Seconds(Row.Name + "/all threads");
      if (One == 0 || All == 0) continue;
      const double Reference = Row.HasReference ? Reporter.Seconds(Row.Name + "/reference") : 0;
      const double OverReference = Reference > 0 ? Reference / One : 0;
      const double OverReferenceAll = Reference > 0 ? Reference / All : 0;
      const std::string ReferenceText = Reference > 0 ? Format("%.1fx", OverReference) : std::string("-");
      const std::string ReferenceAllText =
          Reference > 0 ? Format("%.1fx", OverReferenceAll) : std::string("-");
      std::printf("%-44s %9.3f %7.1f %9.3f %5.1fx %7s %7s  %s\n", Row.Label.c_str(), One * 1000, One / Copy,
                  All * 1000, One / All, ReferenceText.c_str(), ReferenceAllText.c_str(),
                  Verdict(Row.Target, size.Width, One / Copy, OverReference, One / All).c_str());
    }
  }
  for (const auto& [size, rows] : Summary) {
    const std::string Name = size.Name() + "/" + StepsName;
    std::map<std::string, double> One = Reporter.Counters(Name + "/1 thread"),
                                  All = Reporter.Counters(Name + "/all threads");
    if (One.empty() || All.empty()) continue;
    std::printf("\n%-44s %9s %9s %6s\n", (size.Name() + ", " + StepsName).c_str(), "1 thread", "all thr.",
                "x gain");
    double OneTotal = 0, AllTotal = 0;
    for (const char* Step : ChainSteps) {
      const double OneStep = One[Step], AllStep = All[Step];
      OneTotal += OneStep;
      AllTotal += AllStep;
      std::printf("  %-42s %9.3f %9.3f %5.1fx\n", Step, OneStep, AllStep,
                  AllStep > 0 ? OneStep / AllStep : 0);
    }
    std::printf("  %-42s %9.3f %9.3f %5.1fx\n", "sum of the steps", OneTotal, AllTotal,
                AllTotal > 0 ? OneTotal / AllTotal : 0);
  }
  const std::map<std::string, double> Paced = Reporter.Counters("1280x720/" + std::string(PacedName));
  if (const auto Found = Paced.find("processor ms per frame"); Found != Paced.end())
    std::printf("\n1280x720, %s, all threads: %.3f ms of processor time per frame\n", PacedName,
                Found->second);
  std::printf("\n");
  for (const std::string& Line : Identity) std::printf("%s\n", Line.c_str());
  return 0;
}
