// The live picture per frame, at 640 x 480 and 1280 x 720, on the synthetic camera with the main
// window's default options (the text and the time stamp on, the image effects off): the whole
// preview tick for a camera of 24-bit rows (copied) and of YUY2 frames (decompressed), and its
// parts: the camera alone, the frame into the frame buffer and the frame bitmap, the composition
// (working bitmap, stamps, hand-off to the live image, its effect pipeline, the composed
// picture) with and without the stamps, a streamed frame's composition with the movie's planes
// read from it (the live picture at the movie's size and at another size), the write-back of a
// streamed frame, and the synchronous hand-off of a streamed frame from the capture thread; and
// the YUY2 frame's conversion to 32-bit rows by itself, whole on one thread and cut into slices
// on the slice workers. The program runs headless, as it does without a display. After the
// benchmark table a summary gives milliseconds per frame, the YUY2 tick's ratio to the 24-bit
// tick and whether it is within 2x at 1280 x 720.
//
//   bench_composition [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motiondetector.h"
#include "app/webcam/movieplanes.h"
#include "bench/benchreporter.h"
#include "bench/camerabench.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/capture/ffmpeg.h"
#include "platform/capture/frameconverter.h"
#include "platform/forms/core/application.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/streams.h"
#include "platform/user/user.h"
#include "vcontrols/imaging/vcbitmapoptions.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"

namespace {

void Tick() {
  DataModule1->TimerPreviewTimer(nullptr);
}

// A window of this thread that answers the capture thread's hand-off and does nothing else.
LRESULT HandOffProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_CAPTURE_STREAM_FRAME) return 1;
  return DefWindowProcA(Window, Message, WParam, LParam);
}

void Register(const std::string& Name, std::function<void(benchmark::State&)> Body) {
  RegisterRepeated(Name, std::move(Body))->MinTime(0.2);
}

}  // namespace

int main(int argc, char** argv) {
  TCameraBench Bench(argc, argv);
  if (!Bench.Connected()) {
    std::fprintf(stderr, "bench_composition: the synthetic camera did not connect\n");
    return 1;
  }

  WNDCLASSA Class{};
  Class.lpfnWndProc = HandOffProc;
  Class.lpszClassName = "KorcamBenchHandOff";
  RegisterClassA(&Class);
  const HWND HandOffWindow =
      CreateWindowExA(0, "KorcamBenchHandOff", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);

  const TFrameSize Sizes[] = {{640, 480}, {1280, 720}};
  for (const TFrameSize& Size : Sizes) {
    const std::string Prefix = Size.Name() + "/";
    Register(Prefix + "tick, 24-bit camera", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      for (auto _ : State) Tick();
    });
    Register(Prefix + "tick, YUY2 camera", [Size](benchmark::State& State) {
      UseCamera(FOURCC_YUY2, Size);
      for (auto _ : State) Tick();
    });
    for (const DWORD Code : {DWORD(BI_RGB), FOURCC_YUY2}) {
      const std::string Camera = Code == BI_RGB ? "24-bit" : "YUY2";
      Register(Prefix + "camera alone, " + Camera, [Size, Code](benchmark::State& State) {
        UseCamera(Code, Size);
        FormGhost->Capture().RemoveCaptureCallbacks();
        for (auto _ : State) FormGhost->Capture().SendCaptureMessage(WM_CAP_GRAB_FRAME_NOSTOP);
        FormGhost->Capture().InstallCaptureCallbacks(FormGhost->Handle());
      });
      // The composition is skipped (one runs already): what is left is the frame reaching the
      // frame buffer and the frame bitmap.
      Register(Prefix + "camera and frame in, " + Camera, [Size, Code](benchmark::State& State) {
        UseCamera(Code, Size);
        FormGhost->Composer().Stop();
        for (auto _ : State) FormGhost->Capture().SendCaptureMessage(WM_CAP_GRAB_FRAME_NOSTOP);
        FormGhost->Composer().EndInterruptedComposition();
      });
    }
    for (const bool Sliced : {false, true})
      Register(Prefix + (Sliced ? "YUY2 conversion, sliced" : "YUY2 conversion, whole"),
               [Size, Sliced](benchmark::State& State) {
                 AVFrame* Frame = av_frame_alloc();
                 Frame->format = AV_PIX_FMT_YUYV422;
                 Frame->width = Size.Width;
                 Frame->height = Size.Height;
                 av_frame_get_buffer(Frame, 0);
                 for (int Row = 0; Row < Size.Height; ++Row)
                   for (int Byte = 0; Byte < Frame->linesize[0]; ++Byte)
                     Frame->data[0][ptrdiff_t(Row) * Frame->linesize[0] + Byte] =
                         uint8_t(Row * 7 + Byte * 13);
                 std::vector<uint8_t> Bits(size_t(Size.Width) * 4 * size_t(Size.Height));
                 TFrameConverter Converter;
                 Converter.SetSliceCount(Sliced ? 0 : 1);
                 for (auto _ : State) {
                   Converter.ConvertToDib(*Frame, Size.Width, Size.Height, 32, Bits.data());
                   benchmark::DoNotOptimize(Bits.data());
                 }
                 av_frame_free(&Frame);
               });
    Register(Prefix + "composition", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      for (auto _ : State) FormGhost->RefreshMainImage(false);
    });
    Register(Prefix + "composition without stamps", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      TkvInspectorItem* Gamer = FormGhost->Options().Item(TOptionKey::GamerViewEnable);
      Gamer->SetChecked(true);
      for (auto _ : State) FormGhost->RefreshMainImage(false);
      Gamer->SetChecked(false);
    });
    // A streamed frame's composition with the movie's planes read from the live image's rows: at
    // the frame's size, and from a live picture of another size than the movie (the panel at
    // 5/4 of the frame's size each way), scaled to the movie's on the way.
    for (const int Quarters : {4, 5}) {
      const std::string Name = Quarters == 4 ? "composition into movie planes, same size"
                                             : "composition into movie planes, other size";
      Register(Prefix + Name, [Size, Quarters](benchmark::State& State) {
        UseCamera(BI_RGB, Size);
        TFormGhost* Form = FormGhost;
        Form->vcPanel1->SetBounds(0, 0, Size.Width * Quarters / 4, Size.Height * Quarters / 4);
        TMoviePlanes& Planes = Form->Capture().MoviePlanes();
        TvcBitmapOptions* Effects = Form->ImageMain->BitmapOptions();
        bool Whole = true;
        for (auto _ : State) {
          Planes.Expect(Size.Width, Size.Height);
          Effects->SetRowsReader(&Planes);
          Form->RefreshMainImage(true);
          Effects->SetRowsReader(nullptr);
          Whole = Whole && Planes.Whole();
        }
        State.counters["planes whole"] = Whole ? 1 : 0;
        Form->vcPanel1->SetBounds(0, 0, Size.Width, Size.Height);
      });
    }
    Register(Prefix + "write-back of a streamed frame", [Size](benchmark::State& State) {
      UseCamera(BI_RGB, Size);
      TFormGhost* Form = FormGhost;
      std::vector<uint8_t> Frame(size_t(Size.Width) * 3 * size_t(Size.Height));
      for (auto _ : State) {
        Form->Capture().Frames().Image().SetPosition(0);
        Form->Composer().ComposedPicture()->Bitmap()->SaveToStream(Form->Capture().Frames().Image());
        std::memcpy(Frame.data(), static_cast<uint8_t*>(Form->Capture().Frames().Image().Memory()) + 54,
                    Frame.size());
        benchmark::DoNotOptimize(Frame.data());
      }
    });
  }
  // The option reads of one composition: found by their key texts, as a composition once read them
  // (every search upper-cases every key of the table), and through the rows the window resolved
  // at start-up.
  {
    const TOptionKey Reads[] = {TOptionKey::EnableMotionDetection, TOptionKey::TextStampCaption,
                                TOptionKey::TimeStampCaption,      TOptionKey::EnablePictureStamp,
                                TOptionKey::EnablePictureStamp,    TOptionKey::EnablePictureTransparency,
                                TOptionKey::GamerViewEnable,       TOptionKey::EnableTextTextStamp,
                                TOptionKey::EnableTextTimeStamp,   TOptionKey::EnableTimeTimeStamp,
                                TOptionKey::EnableTimeTextStamp,   TOptionKey::EnableMotionDetection};
    Register("option reads of a composition, by key text", [Reads](benchmark::State& State) {
      TkvDataInspector* Table = FormGhost->InspectorOptions;
      for (auto _ : State)
        for (TOptionKey Key : Reads)
          benchmark::DoNotOptimize(Table->FindItemByTagString(OptionKeyText(Key))->EditText());
    });
    Register("option reads of a composition, resolved", [Reads](benchmark::State& State) {
      const TOptionTable& Options = FormGhost->Options();
      for (auto _ : State)
        for (TOptionKey Key : Reads) benchmark::DoNotOptimize(Options.Text(Key));
    });
  }
  // The capture thread's synchronous send and the user-interface thread's answer, without the
  // composition: what handing a streamed frame over costs by itself.
  Register("cross-thread hand-off", [HandOffWindow](benchmark::State& State) {
    std::atomic<int> Requested{0}, Answered{0};
    std::atomic<bool> Done{false};
    std::thread Capture([&] {
      int Seen = 0;
      while (!Done) {
        if (Requested.load() == Seen) {
          std::this_thread::yield();
          continue;
        }
        ++Seen;
        SendMessageA(HandOffWindow, WM_CAPTURE_STREAM_FRAME, 0, 0);
        Answered = Seen;
      }
    });
    int Count = 0;
    for (auto _ : State) {
      Requested = ++Count;
      while (Answered.load() != Count) {
        MSG Message;
        while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Message);
      }
    }
    Done = true;
    Capture.join();
  });

  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf(
      "\nThe live picture, ms per frame (medians; the synthetic camera's own work included where named)\n");
  std::printf("%-11s %10s %10s %8s %10s %10s %10s %10s %10s %10s %10s %10s  %s\n", "size", "tick 24",
              "tick YUY2", "x 24", "copy in", "decomp in", "compose", "stamps", "writeback", "handoff",
              "conv whole", "conv slices", "target");
  for (const TFrameSize& Size : Sizes) {
    const std::string P = Size.Name() + "/";
    auto Ms = [&](const std::string& Name) { return Reporter.Milliseconds(P + Name); };
    const double CopyIn = Ms("camera and frame in, 24-bit") - Ms("camera alone, 24-bit");
    const double DecompressIn = Ms("camera and frame in, YUY2") - Ms("camera alone, YUY2");
    const double Stamps = Ms("composition") - Ms("composition without stamps");
    const double Tick24 = Ms("tick, 24-bit camera"), TickYuy2 = Ms("tick, YUY2 camera");
    const double Ratio = Tick24 > 0 ? TickYuy2 / Tick24 : 0;
    // The YUY2 camera's tick within twice the 24-bit camera's, judged at 1280 x 720.
    const std::string Verdict = Size.Width == 1280 && Tick24 > 0
                                    ? (Ratio <= 2 ? "met" : "MISSED") + std::string(" (YUY2 <= 2x 24)")
                                    : "";
    std::printf("%-11s %10.3f %10.3f %7.2fx %10.3f %10.3f %10.3f %10.3f %10.3f %10.4f %10.3f %10.3f  %s\n",
                Size.Name().c_str(), Tick24, TickYuy2, Ratio, CopyIn, DecompressIn, Ms("composition"), Stamps,
                Ms("write-back of a streamed frame"), Reporter.Milliseconds("cross-thread hand-off"),
                Ms("YUY2 conversion, whole"), Ms("YUY2 conversion, sliced"), Verdict.c_str());
  }
  std::printf("\nA streamed frame's composition into the movie's planes, ms per frame (medians)\n");
  std::printf("%-11s %12s %12s\n", "size", "same size", "other size");
  for (const TFrameSize& Size : Sizes) {
    const std::string P = Size.Name() + "/";
    std::printf("%-11s %12.3f %12.3f\n", Size.Name().c_str(),
                Reporter.Milliseconds(P + "composition into movie planes, same size"),
                Reporter.Milliseconds(P + "composition into movie planes, other size"));
  }
  std::printf(
      "\nThe option reads of one composition, microseconds (medians): by key text %.3f, resolved %.3f\n",
      Reporter.Milliseconds("option reads of a composition, by key text") * 1000,
      Reporter.Milliseconds("option reads of a composition, resolved") * 1000);

  DestroyWindow(HandOffWindow);
  return 0;
}
