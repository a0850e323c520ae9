#include "platform/media/soundplay.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/media/audiooutput.h"
#include "platform/media/soundfile.h"

namespace {

// Samples decoded in one go: a twentieth of a second.
constexpr size_t PieceSamples = size_t(SoundRate / 20) * SoundChannels;

uint64_t FrameAt(uint32_t Milliseconds) {
  return uint64_t(Milliseconds) * SoundRate / 1000;
}

}  // namespace

struct TSoundPlay::TState {
  explicit TState(TEndHandler Handler) : OnEnd(std::move(Handler)) {}

  // Runs the end handler unless it has run (the thread and a Stop letting it go may both come).
  void TellEnd(TSoundPlayEnd End) {
    {
      std::lock_guard Lock(Mutex);
      if (EndTold) return;
      EndTold = true;
    }
    if (OnEnd) OnEnd(End);
  }

  TEndHandler OnEnd;
  TAudioOutput Output;
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Played{false};
  std::mutex Mutex;
  // The thread is inside the sound system's opening of the device.
  bool Opening = false;
  // Stop let the thread go while it was opening: nobody waits for it or hears its end.
  bool LetGo = false;
  bool EndTold = false;
};

TSoundPlay::TSoundPlay(std::string Path, uint32_t From, uint32_t To, bool ToEnd, TEndHandler OnEnd)
    : FState(std::make_shared<TState>(std::move(OnEnd))) {
  const uint64_t EndFrame = ToEnd ? std::numeric_limits<uint64_t>::max() : FrameAt(To);
  FThread = std::thread([State = FState, Path = std::move(Path), First = FrameAt(From), EndFrame] {
    Run(State, Path, First, EndFrame);
    TAudioOutput::LeaveThread();
  });
}

TSoundPlay::~TSoundPlay() {
  Stop();
}

void TSoundPlay::Stop() {
  TState& State = *FState;
  State.Cancel = true;
  State.Output.Stop();
  if (!FThread.joinable()) return;
  bool LetGo = false;
  {
    // The thread checks Cancel under this lock before it starts opening, so once it is seen not
    // opening here it never will: what remains of it (a cancelled read, a dropped write) is short.
    std::lock_guard Lock(State.Mutex);
    LetGo = State.LetGo = State.Opening;
  }
  if (LetGo) {
    FThread.detach();
    State.TellEnd(TSoundPlayEnd::Stopped);
    return;
  }
  FThread.join();
}

bool TSoundPlay::WaitForEnd() {
  if (FThread.joinable()) FThread.join();
  return FState->Played;
}

void TSoundPlay::Run(const std::shared_ptr<TState>& Shared, const std::string& Path, uint64_t FirstFrame,
                     uint64_t EndFrame) {
  TState& State = *Shared;
  TSoundPlayEnd End = TSoundPlayEnd::Stopped;
  TSoundFile File;
  if (File.Open(Path, &State.Cancel) != TSoundLoad::Loaded) {
    State.TellEnd(State.Cancel ? TSoundPlayEnd::Stopped : TSoundPlayEnd::Failed);
    return;
  }
  bool Cancelled = false;
  {
    std::lock_guard Lock(State.Mutex);
    Cancelled = State.Cancel;
    State.Opening = !Cancelled;
  }
  if (Cancelled) {
    State.TellEnd(TSoundPlayEnd::Stopped);
    return;
  }
  const bool Started = State.Output.Start();
  {
    std::lock_guard Lock(State.Mutex);
    State.Opening = false;
    // Let go: the device just opened closes with the output when the last of the play goes.
    if (State.LetGo) return;
  }
  if (!Started) {
    // No sound output: nothing to play, nothing to wait for.
    End = TSoundPlayEnd::Played;
  } else {
    std::vector<int16_t> Piece(PieceSamples);
    uint64_t Frame = 0;
    bool Writing = true;
    while (Writing && Frame < EndFrame) {
      const size_t Got = File.Read(Piece.data(), Piece.size());
      if (Got == 0) break;
      const uint64_t GotFrames = Got / SoundChannels;
      // The part of the piece inside the range (the start is decoded and passed over).
      const uint64_t Begin = std::max(Frame, FirstFrame);
      const uint64_t Stop = std::min(Frame + GotFrames, EndFrame);
      if (Begin < Stop)
        Writing = State.Output.Write(Piece.data() + (Begin - Frame) * SoundChannels,
                                     (Stop - Begin) * SoundChannels);
      Frame += GotFrames;
      if (State.Cancel) Writing = false;
    }
    State.Output.Finish();
    End = Writing && State.Output.WaitForEnd() ? TSoundPlayEnd::Played : TSoundPlayEnd::Stopped;
  }
  State.Played = End == TSoundPlayEnd::Played;
  State.TellEnd(End);
}
