#include "platform/media/audiooutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/media/soundfile.h"

namespace {

// SDL's audio for the whole process: initialised on first use and never shut down. The end of the
// process takes it down at no cost, while shutting it down waits for SDL's own threads (its watch
// for devices coming and going took 15 s at the end of a busy run), and a play let go while its
// device was opening may still be inside SDL then.
class TAudioSystem {
 public:
  bool Initialise() {
    std::lock_guard Lock(FMutex);
    if (!FTried) {
      FTried = true;
      FReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      if (!FReady) Warn(SDL_GetError());
    }
    return FReady;
  }
  // One line on standard error the first time sound cannot be played; later failures are quiet.
  // (Two sounds failing to start on two threads may come here at once.)
  void Warn(const char* Reason) {
    if (FWarned.exchange(true)) return;
    std::fprintf(stderr, "korcam: no sound output, sounds are not played (%s)\n", Reason ? Reason : "");
  }

 private:
  std::mutex FMutex;
  bool FTried = false;
  bool FReady = false;
  std::atomic<bool> FWarned{false};
};

TAudioSystem& AudioSystem() {
  // Not destroyed at exit either: a thread let go may still hold its lock.
  static TAudioSystem* const Instance = new TAudioSystem;
  return *Instance;
}

}  // namespace

bool TAudioOutput::Available() {
  return AudioSystem().Initialise();
}

void TAudioOutput::LeaveThread() {
  SDL_TLSCleanup();
}

namespace {

// A quarter of a second of sound waits in the queue.
constexpr size_t QueueSamples = size_t(SoundRate / 4) * SoundChannels;

}  // namespace

TAudioOutput::TAudioOutput() : FQueue(QueueSamples) {}

void TAudioOutput::Fill(void* User, uint8_t* Stream, int Length) noexcept {
  auto* Output = static_cast<TAudioOutput*>(User);
  std::lock_guard Lock(Output->FMutex);
  auto* Target = reinterpret_cast<int16_t*>(Stream);
  const size_t Wanted = size_t(Length) / sizeof(int16_t);
  const size_t Given = Output->FStopped ? 0 : std::min(Wanted, Output->FCount);
  const size_t Capacity = Output->FQueue.size();
  for (size_t Index = 0; Index < Given; ++Index)
    Target[Index] = Output->FQueue[(Output->FHead + Index) % Capacity];
  std::memset(Stream + Given * sizeof(int16_t), 0, size_t(Length) - Given * sizeof(int16_t));
  Output->FHead = (Output->FHead + Given) % Capacity;
  Output->FCount -= Given;
  if (Output->FFinished && Output->FCount == 0) Output->FDone = true;
  // A waiting producer gets room, a waiting WaitForEnd its answer.
  Output->FChanged.notify_all();
}

bool TAudioOutput::Start() {
  if (!Available()) return false;
  SDL_AudioSpec Wanted{};
  Wanted.freq = SoundRate;
  Wanted.format = AUDIO_S16SYS;
  Wanted.channels = SoundChannels;
  Wanted.samples = 1024;
  Wanted.callback = Fill;
  Wanted.userdata = this;
  SDL_AudioSpec Have{};
  // SDL converts to whatever the hardware wants: the callback always gets the format asked for.
  const SDL_AudioDeviceID Device = SDL_OpenAudioDevice(nullptr, 0, &Wanted, &Have, 0);
  if (Device == 0) {
    AudioSystem().Warn(SDL_GetError());
    return false;
  }
  {
    std::lock_guard Lock(FMutex);
    FDevice = Device;
  }
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

bool TAudioOutput::Write(const int16_t* Samples, size_t Count) {
  std::unique_lock Lock(FMutex);
  const size_t Capacity = FQueue.size();
  while (Count > 0) {
    FChanged.wait(Lock, [this, Capacity] { return FStopped || FCount < Capacity; });
    if (FStopped) return false;
    const size_t Room = std::min(Count, Capacity - FCount);
    for (size_t Index = 0; Index < Room; ++Index)
      FQueue[(FHead + FCount + Index) % Capacity] = Samples[Index];
    FCount += Room;
    Samples += Room;
    Count -= Room;
  }
  return true;
}

void TAudioOutput::Finish() {
  std::lock_guard Lock(FMutex);
  FFinished = true;
  if (FCount == 0) FDone = true;
  FChanged.notify_all();
}

bool TAudioOutput::WaitForEnd() {
  std::unique_lock Lock(FMutex);
  FChanged.wait(Lock, [this] { return FDone || FStopped; });
  return FDone && !FStopped;
}

void TAudioOutput::Stop() {
  std::lock_guard Lock(FMutex);
  FStopped = true;
  FCount = 0;
  FChanged.notify_all();
}

TAudioOutput::~TAudioOutput() {
  Stop();
  uint32_t Device = 0;
  {
    std::lock_guard Lock(FMutex);
    Device = FDevice;
  }
  // Closing waits for SDL's thread to leave the callback, which takes FMutex: never hold it here.
  if (Device != 0) SDL_CloseAudioDevice(Device);
}
