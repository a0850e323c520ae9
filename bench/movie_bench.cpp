// Movies at 1280 x 720 and 30 frames a second: recorded, and played.
//
// Recording: the capture library streams the synthetic camera's still scene into a movie for a
// few seconds with the real clock, the process held to four cores, once from a camera of 24-bit
// rows, once from the same camera with the video-stream callback giving each frame to the movie
// in the JPEG's own planes (as the program gives its composed picture: converted on the capture
// thread here, from the frame's rows), and once from a camera that sends MJPEG (each frame
// decoded, then encoded again). Each
// recording reports the frames the movie kept and the frames dropped, and the processor time of
// the whole process (camera, capture thread, decoding and encoding threads) per kept frame.
// Beside it FFmpeg, on the same cores, generates its test source at the same size and encodes as
// many frames as MJPEG into an AVI file; the summary gives the ratio of the two and judges it
// (at most half of FFmpeg's) and the MJPEG camera's drops (none).
//
// A frame's JPEG: the 24-bit rows of a 1280 x 720 picture encoded as the movie's encoder encodes
// them (converting and downsampling them itself), the same picture's JPEG planes encoded, and
// the rows converted into those planes (the same bytes of JPEG either way).
//
// Playing: a movie of ours (5 seconds, written by the program's own movie writer) played by the
// movie device at its own size on the headless screen with the real clock. Each play reports how
// late its frames were drawn (at most; a frame interval is 33.3 ms), how many were left out to
// keep the time, and what the user-interface thread spent: drawing the frames, and handling
// messages at all, per frame. After the table a summary gives the medians of the plays.
//
//   bench_movie [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchreporter.h"
#include "bench/headlessbench.h"
#include "platform/capture/aviwriter.h"
#include "platform/capture/capturesession.h"
#include "platform/capture/jpegplanes.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/capture/videoformat.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/imagefile/jpegcodec.h"
#include "platform/media/moviedevice.h"
#include "platform/user/user.h"

namespace {

constexpr int Width = 1280, Height = 720, Rate = 30, Seconds = 5;
constexpr int RecordSeconds = 4, RecordCores = 4;

std::string Folder;
std::string Movie;
TForm* Form = nullptr;
std::map<std::string, std::vector<double>> Results;

// ---- recording --------------------------------------------------------------------------------

struct TRecording {
  double Kept = 0, Dropped = 0;
  double CpuMs = 0;        // the process's, per kept frame
  double FfmpegCpuMs = 0;  // FFmpeg's per frame for as many frames; 0 when it did not run
};
std::map<std::string, std::vector<TRecording>> Recordings;

double SecondsOf(const timeval& Time) {
  return double(Time.tv_sec) + double(Time.tv_usec) / 1e6;
}

double ProcessCpuSeconds() {
  timespec Time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
  return double(Time.tv_sec) + double(Time.tv_nsec) / 1e9;
}

// What the children waited for have used, FFmpeg and the shell that started it.
double ChildrenCpuSeconds() {
  rusage Usage{};
  getrusage(RUSAGE_CHILDREN, &Usage);
  return SecondsOf(Usage.ru_utime) + SecondsOf(Usage.ru_stime);
}

// Holds this thread, and so every thread and process it starts meanwhile, to the first
// RecordCores of the cores it may run on.
class THeldToCores {
 public:
  THeldToCores() {
    sched_getaffinity(0, sizeof FSaved, &FSaved);
    cpu_set_t Held;
    CPU_ZERO(&Held);
    for (int Cpu = 0, Taken = 0; Cpu < CPU_SETSIZE && Taken < RecordCores; ++Cpu)
      if (CPU_ISSET(Cpu, &FSaved)) {
        CPU_SET(Cpu, &Held);
        ++Taken;
      }
    sched_setaffinity(0, sizeof Held, &Held);
  }
  ~THeldToCores() { sched_setaffinity(0, sizeof FSaved, &FSaved); }
  THeldToCores(const THeldToCores&) = delete;
  THeldToCores& operator=(const THeldToCores&) = delete;

 private:
  cpu_set_t FSaved;
};

int SyntheticDriverIndex() {
  const std::vector<TCaptureDriverEntry> Drivers = EnumerateCaptureDrivers();
  for (size_t Index = 0; Index < Drivers.size(); ++Index)
    if (Drivers[Index].Name == SyntheticCameraName) return int(Index);
  return -1;
}

// The recording's session and planes, for a callback that gives each frame in the JPEG's own
// planes (the callback is a plain function).
TCaptureSession* PlanesSession = nullptr;
std::vector<uint8_t> Planes;

LRESULT GivePlanes(HWND, LPVIDEOHDR Header) {
  const TJpegPlanes Layout = TJpegPlanes::For(Width, Height);
  if (Planes.size() < Layout.Bytes()) Planes.resize(Layout.Bytes());
  // The camera's rows are bottom-up.
  const ptrdiff_t Stride = VideoRowStride(Width, 24);
  TJpegPlanesWriter Writer;
  Writer.Begin(Layout, Planes.data());
  Writer.Add(Header->lpData + (Height - 1) * Stride, -Stride, Height);
  if (Writer.Finish()) PlanesSession->ExchangeStreamPlanes(Planes);
  return TRUE;
}

// Streams the camera's still scene into a movie for RecordSeconds, its frames given as planes by
// the callback with GiveAsPlanes; false with Error set when the recording cannot start.
bool Record(DWORD Compression, bool GiveAsPlanes, TRecording& Result, std::string& Error) {
  ResetSyntheticCameraSettings();
  TSyntheticCameraSettings& Camera = SyntheticCameraSettings();
  Camera.Compression = Compression;
  Camera.BitCount = 24;
  Camera.Width = Width;
  Camera.Height = Height;
  TCaptureSession Session;
  PlanesSession = &Session;
  if (GiveAsPlanes) Session.SetVideoStreamCallback(GivePlanes);
  if (!Session.Connect(SyntheticDriverIndex())) {
    Error = "the synthetic camera is not there";
    return false;
  }
  CAPTUREPARMS Parameters{};
  Session.GetSequenceSetup(&Parameters, sizeof Parameters);
  Parameters.dwRequestMicroSecPerFrame = 1000000 / Rate;
  Parameters.fYield = TRUE;
  Parameters.fLimitEnabled = TRUE;
  Parameters.wTimeLimit = RecordSeconds;
  Session.SetSequenceSetup(&Parameters, sizeof Parameters);
  Session.SetCaptureFile((Folder + "/recorded.avi").c_str());
  const double Start = ProcessCpuSeconds();
  if (!Session.StartSequence(true)) {
    Error = "the recording did not start";
    return false;
  }
  while (Session.Capturing()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The status waits for the capture thread, which has completed the movie by then.
  CAPSTATUS Status{};
  Session.GetStatus(&Status, sizeof Status);
  const double Used = ProcessCpuSeconds() - Start;
  Result.Kept = Status.dwCurrentVideoFrame;
  Result.Dropped = Status.dwCurrentVideoFramesDropped;
  Result.CpuMs = Result.Kept > 0 ? Used * 1000 / Result.Kept : 0;
  return true;
}

// FFmpeg's processor time per frame for generating its test source at the movie's size and
// encoding Frames of it as MJPEG (the same quantiser) into an AVI file; 0 when it cannot run.
double FfmpegCpuMs(int Frames) {
  if (Frames <= 0) return 0;
  const std::string Command =
      "ffmpeg -hide_banner -nostdin -loglevel error -f lavfi -i testsrc2=s=" + std::to_string(Width) + "x" +
      std::to_string(Height) + ":r=" + std::to_string(Rate) + " -frames:v " + std::to_string(Frames) +
      " -c:v mjpeg -q:v 3 -f avi -y " + Folder + "/ffmpeg.avi >/dev/null 2>&1";
  const double Before = ChildrenCpuSeconds();
  if (std::system(Command.c_str()) != 0) return 0;
  return (ChildrenCpuSeconds() - Before) * 1000 / Frames;
}

void Recording(benchmark::State& State, DWORD Compression, bool GiveAsPlanes, const std::string& Camera) {
  THeldToCores Held;
  for (auto _ : State) {
    TRecording Result;
    std::string Error;
    if (!Record(Compression, GiveAsPlanes, Result, Error)) {
      State.SkipWithError(Error.c_str());
      return;
    }
    // Measured right after, on the same cores, so that both meet the same load.
    Result.FfmpegCpuMs = FfmpegCpuMs(int(Result.Kept + Result.Dropped));
    State.SetIterationTime(RecordSeconds);
    State.counters["kept"] = Result.Kept;
    State.counters["dropped"] = Result.Dropped;
    State.counters["ms CPU/frame"] = Result.CpuMs;
    Recordings[Camera].push_back(Result);
  }
}

void PrintRecordings() {
  std::printf("\nRecording %d x %d at %d frames a second for %d s on %d cores (medians of the recordings):\n",
              Width, Height, Rate, RecordSeconds, RecordCores);
  std::printf("  %-24s %8s %8s %13s %10s %8s  %s\n", "camera", "kept", "dropped", "ms CPU/frame", "ffmpeg ms",
              "ratio", "targets");
  for (const auto& [Camera, Runs] : Recordings) {
    std::vector<double> Kept, Dropped, Cpu, Ffmpeg, Ratio;
    for (const TRecording& Run : Runs) {
      Kept.push_back(Run.Kept);
      Dropped.push_back(Run.Dropped);
      Cpu.push_back(Run.CpuMs);
      Ffmpeg.push_back(Run.FfmpegCpuMs);
      // Each recording's own ratio: FFmpeg ran right after it, under the same load.
      if (Run.FfmpegCpuMs > 0) Ratio.push_back(Run.CpuMs / Run.FfmpegCpuMs);
    }
    const double Ratios = Median(Ratio);
    std::string Targets = Ratio.empty()
                              ? "- (no ffmpeg)"
                              : (Ratios <= 0.5 ? "met" : "MISSED") + std::string(" (CPU <= 0.5x ffmpeg)");
    // The MJPEG camera's movie keeps every frame: decoding and encoding on threads of their own.
    if (Camera.find("MJPEG") != std::string::npos)
      Targets += Median(Dropped) == 0 ? "; met (no frame dropped)" : "; MISSED (no frame dropped)";
    std::printf("  %-24s %8.0f %8.0f %13.2f %10.2f %7.2fx  %s\n", Camera.c_str(), Median(Kept),
                Median(Dropped), Median(Cpu), Median(Ffmpeg), Ratios, Targets.c_str());
  }
}

// ---- a frame's JPEG ---------------------------------------------------------------------------

// A picture of 24-bit rows, top-down: a gradient under noise, so that the JPEG has detail to code.
std::vector<uint8_t> TestPicture() {
  std::vector<uint8_t> Rows(size_t(Width) * Height * 3);
  uint32_t State = 2024;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      for (int Channel = 0; Channel < 3; ++Channel) {
        State = State * 1664525u + 1013904223u;
        Rows[(size_t(Y) * Width + X) * 3 + Channel] =
            uint8_t((X / 5 + Y / 3 + Channel * 70) % 256 + (State >> 30));
      }
  return Rows;
}

void JpegOfRows(benchmark::State& State) {
  const std::vector<uint8_t> Rows = TestPicture();
  TJpegCompressor* Compressor = JpegCompressorCreate();
  for (auto _ : State) {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    JpegCompressorEncode(Compressor, Rows.data(), Width * 3, Width, Height, jlBgr24, 91, &Data, &Size);
    benchmark::DoNotOptimize(Data);
  }
  JpegCompressorDestroy(Compressor);
}

void JpegOfPlanes(benchmark::State& State) {
  const std::vector<uint8_t> Rows = TestPicture();
  const TJpegPlanes Layout = TJpegPlanes::For(Width, Height);
  std::vector<uint8_t> Made(Layout.Bytes());
  TJpegPlanesWriter Writer;
  Writer.Begin(Layout, Made.data());
  Writer.Add(Rows.data(), Width * 3, Height);
  Writer.Finish();
  TJpegCompressor* Compressor = JpegCompressorCreate();
  for (auto _ : State) {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    JpegCompressorEncodePlanes(Compressor, Made.data(), Layout.LumaStride, Made.data() + Layout.CbOffset(),
                               Made.data() + Layout.CrOffset(), Layout.ChromaStride, Width, Height, 91, &Data,
                               &Size);
    benchmark::DoNotOptimize(Data);
  }
  JpegCompressorDestroy(Compressor);
}

void RowsIntoPlanes(benchmark::State& State) {
  const std::vector<uint8_t> Rows = TestPicture();
  const TJpegPlanes Layout = TJpegPlanes::For(Width, Height);
  std::vector<uint8_t> Made(Layout.Bytes());
  TJpegPlanesWriter Writer;
  for (auto _ : State) {
    Writer.Begin(Layout, Made.data());
    // In bands of 16 rows, as the live image's effects hand them over.
    for (int First = 0; First < Height; First += 16)
      Writer.Add(Rows.data() + size_t(First) * Width * 3, Width * 3, 16);
    benchmark::DoNotOptimize(Writer.Finish());
  }
}

// ---- playing ----------------------------------------------------------------------------------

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
  Folder = Template;
  Movie = Folder + "/video01.avi";
  if (!WriteMovie(Movie)) {
    std::fprintf(stderr, "bench_movie: the movie could not be written\n");
    return 1;
  }
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(0, 0, Width + 40, Height + 60);
  Form->Show();
  Application->ProcessMessages();

  struct TCamera {
    DWORD Compression;
    bool GiveAsPlanes;
    const char* Name;
  };
  for (const TCamera& Camera :
       {TCamera{BI_RGB, false, "24-bit camera"}, TCamera{BI_RGB, true, "24-bit, planes"},
        TCamera{FOURCC_MJPG, false, "MJPEG camera"}})
    benchmark::RegisterBenchmark(
        ("1280x720 at 30 frames a second/record, " + std::string(Camera.Name)).c_str(),
        [Camera](benchmark::State& State) {
          Recording(State, Camera.Compression, Camera.GiveAsPlanes, Camera.Name);
        })
        ->UseManualTime()
        ->Iterations(3);
  RegisterRepeated("1280x720 frame/JPEG of the rows", JpegOfRows)->MinTime(0.2);
  RegisterRepeated("1280x720 frame/JPEG of the planes", JpegOfPlanes)->MinTime(0.2);
  RegisterRepeated("1280x720 frame/rows into planes", RowsIntoPlanes)->MinTime(0.2);
  benchmark::RegisterBenchmark("1280x720 MJPEG at 30 frames a second/play", Play)
      ->UseManualTime()
      ->Iterations(3);
  TMedianReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf(
      "\nMovie of %d x %d MJPEG, %d frames a second (a frame every %.1f ms), %d s (medians of the plays):\n",
      Width, Height, Rate, 1000.0 / Rate, Seconds);
  for (const auto& [Name, Values] : Results) std::printf("  %-40s %8.2f\n", Name.c_str(), Median(Values));
  PrintRecordings();
  std::printf(
      "\nA %d x %d frame's JPEG at the movie's quality, ms (medians, one thread): from its rows %.3f; from "
      "its\n"
      "planes %.3f, the rows converted into them %.3f (the same JPEG bytes)\n",
      Width, Height, Reporter.Milliseconds("1280x720 frame/JPEG of the rows"),
      Reporter.Milliseconds("1280x720 frame/JPEG of the planes"),
      Reporter.Milliseconds("1280x720 frame/rows into planes"));
  std::error_code Ignored;
  std::filesystem::remove_all(Template, Ignored);
  return 0;
}
