// The motion check, at 640 x 480 and 1280 x 720: one check (the raw frame read as bottom-up 24-bit
// rows, compared byte by byte with the snapshot, the two buffers changing places), its parts (the
// read and the comparison, beside a comparison one byte at a time), and the whole preview tick of
// the synthetic camera with motion detection on and off (and once with three image effects on), so
// that the live path's figure per frame includes the check (which runs on one frame in three). The
// program runs headless with the main window's default options otherwise. After the benchmark table a summary
// gives milliseconds per frame.
//
//   bench_motion [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motion.h"
#include "app/webcam/motiondetector.h"
#include "bench/benchreporter.h"
#include "bench/camerabench.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/core/application.h"
#include "platform/forms/graphics/bitmap.h"

namespace {

void ForgetSnapshot() {
  FormGhost->Motion().Reset();
}

void Detection(bool On) {
  FormGhost->Options().Item(TOptionKey::EnableMotionDetection)->SetChecked(On);
  ForgetSnapshot();
}

// The live image's effects: the master and three common effects at the form's values (gray scale,
// contrast, sharpen), or all off.
void Effects(bool On) {
  for (TOptionKey Key : {TOptionKey::EnableImageEffects, TOptionKey::ImageEffectsGrayScale,
                         TOptionKey::ImageEffectsContrast, TOptionKey::ImageEffectsSharpen})
    FormGhost->Options().SetChecked(Key, On);
  FormGhost->InspectorOptionsItems10Items16ItemChanged(nullptr, nullptr, "");
}

void Register(const std::string& Name, std::function<void(benchmark::State&)> Body) {
  RegisterRepeated(Name, std::move(Body))->MinTime(0.2);
}

size_t EqualBytesOneByOne(const uint8_t* A, const uint8_t* B, size_t Size) {
  size_t Equal = 0;
  for (size_t Index = 0; Index < Size; ++Index) Equal += A[Index] == B[Index];
  return Equal;
}

}  // namespace

int main(int argc, char** argv) {
  TCameraBench Bench(argc, argv);
  if (!Bench.Connected()) {
    std::fprintf(stderr, "bench_motion: the synthetic camera did not connect\n");
    return 1;
  }

  const TFrameSize Sizes[] = {{640, 480}, {1280, 720}};
  for (const TFrameSize& Size : Sizes) {
    const std::string Prefix = Size.Name() + "/";
    // One check on the camera's still card: the snapshot is the same frame, so no motion is
    // armed and every check does the whole comparison.
    Register(Prefix + "check", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      Detection(true);
      // The check compares on one call in three; the other two only count.
      TBitmap& Frame = FormGhost->Capture().Frames().Bitmap();
      for (auto _ : State)
        for (int Call = 0; Call < 3; ++Call) FormGhost->Motion().CheckMotion(Frame);
      Detection(false);
    });
    Register(Prefix + "read the frame's rows", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      std::vector<uint8_t> Rows;
      for (auto _ : State)
        benchmark::DoNotOptimize(ReadMotionRows(FormGhost->Capture().Frames().Bitmap(), Rows));
    });
    const size_t Bytes = size_t((Size.Width * 24 + 31) / 32) * 4 * size_t(Size.Height);
    auto Frames = std::make_shared<std::vector<uint8_t>>(Bytes * 2);
    std::mt19937 Random(105);
    for (uint8_t& Byte : *Frames) Byte = uint8_t(Random() & 0x0F);  // about one byte in 16 equal
    Register(Prefix + "compare", [Frames, Bytes](benchmark::State& State) {
      for (auto _ : State)
        benchmark::DoNotOptimize(CountEqualBytes(Frames->data(), Frames->data() + Bytes, Bytes));
    });
    Register(Prefix + "compare one byte at a time", [Frames, Bytes](benchmark::State& State) {
      for (auto _ : State)
        benchmark::DoNotOptimize(EqualBytesOneByOne(Frames->data(), Frames->data() + Bytes, Bytes));
    });
    for (const DWORD Code : {DWORD(BI_RGB), FOURCC_YUY2}) {
      const std::string Camera = Code == BI_RGB ? "24-bit" : "YUY2";
      for (const bool On : {false, true}) {
        Register(Prefix + "tick, " + Camera + ", detection " + (On ? "on" : "off"),
                 [Size, Code, On](benchmark::State& State) {
                   UseCamera(Code, Size);
                   Detection(On);
                   for (auto _ : State) DataModule1->TimerPreviewTimer(nullptr);
                   Detection(false);
                 });
      }
    }
    Register(Prefix + "tick, 24-bit, detection and effects on", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      Detection(true);
      Effects(true);
      for (auto _ : State) DataModule1->TimerPreviewTimer(nullptr);
      Effects(false);
      Detection(false);
    });
  }

  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf(
      "\nMotion detection, ms (medians); a check runs on one frame in three. \"read\" is the way of frames\n"
      "that are not of 24-bit rows; \"per frame\" is a check's share of each frame. The ticks are the whole\n"
      "live path of one frame: capture, frame in, composition with stamps, effects, motion check.\n");
  std::printf("%-9s %7s %7s %8s %7s %9s %11s %11s %11s %11s %13s\n", "size", "check", "read", "compare",
              "1 by 1", "per frame", "24 off", "24 on", "YUY2 off", "YUY2 on", "24 on+effects");
  for (const TFrameSize& Size : Sizes) {
    const std::string P = Size.Name() + "/";
    auto Ms = [&](const std::string& Name) { return Reporter.Milliseconds(P + Name); };
    std::printf("%-9s %7.3f %7.3f %8.3f %7.3f %9.3f %11.3f %11.3f %11.3f %11.3f %13.3f\n",
                Size.Name().c_str(), Ms("check"), Ms("read the frame's rows"), Ms("compare"),
                Ms("compare one byte at a time"), Ms("check") / 3, Ms("tick, 24-bit, detection off"),
                Ms("tick, 24-bit, detection on"), Ms("tick, YUY2, detection off"),
                Ms("tick, YUY2, detection on"), Ms("tick, 24-bit, detection and effects on"));
  }

  return 0;
}
