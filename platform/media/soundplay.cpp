#include "platform/media/soundplay.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/media/soundfile.h"

namespace {

// Samples decoded in one go: a twentieth of a second.
constexpr size_t PieceSamples = size_t(SoundRate / 20) * SoundChannels;

uint64_t FrameAt(uint32_t Milliseconds) {
  return uint64_t(Milliseconds) * SoundRate / 1000;
}

}  // namespace

TSoundPlay::TSoundPlay(std::string Path, uint32_t From, uint32_t To, bool ToEnd, TEndHandler OnEnd)
    : FOnEnd(std::move(OnEnd)) {
  const uint64_t EndFrame = ToEnd ? std::numeric_limits<uint64_t>::max() : FrameAt(To);
  FThread = std::thread([this, Path = std::move(Path), First = FrameAt(From), EndFrame]() mutable {
    Run(std::move(Path), First, EndFrame);
  });
}

TSoundPlay::~TSoundPlay() {
  Stop();
}

void TSoundPlay::Stop() {
  FCancel = true;
  FOutput.Stop();
  if (FThread.joinable()) FThread.join();
}

bool TSoundPlay::WaitForEnd() {
  if (FThread.joinable()) FThread.join();
  return FPlayed;
}

void TSoundPlay::Run(std::string Path, uint64_t FirstFrame, uint64_t EndFrame) {
  TSoundPlayEnd End = TSoundPlayEnd::Stopped;
  TSoundFile File;
  if (File.Open(Path, &FCancel) != TSoundLoad::Loaded) {
    End = FCancel ? TSoundPlayEnd::Stopped : TSoundPlayEnd::Failed;
  } else if (FCancel) {
    End = TSoundPlayEnd::Stopped;
  } else if (!FOutput.Start()) {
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
        Writing =
            FOutput.Write(Piece.data() + (Begin - Frame) * SoundChannels, (Stop - Begin) * SoundChannels);
      Frame += GotFrames;
      if (FCancel) Writing = false;
    }
    FOutput.Finish();
    End = Writing && FOutput.WaitForEnd() ? TSoundPlayEnd::Played : TSoundPlayEnd::Stopped;
  }
  FPlayed = End == TSoundPlayEnd::Played;
  if (FOnEnd) FOnEnd(End);
  TAudioOutput::LeaveThread();
}
