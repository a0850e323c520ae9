#include "platform/capture/streamwriter.h"

#include <algorithm>
#include <cstring>

#include "platform/capture/aviwriter.h"

namespace {

constexpr size_t QueueBytes = size_t(64) << 20;

}  // namespace

TStreamWriter::TStreamWriter(std::unique_ptr<TAviWriter> Writer, size_t Capacity)
    : FWriter(std::move(Writer)), FCapacity(std::max<size_t>(Capacity, 1)) {
  FThread = std::thread([this] { Run(); });
}

TStreamWriter::~TStreamWriter() {
  Close(false);
  // The writer's own destructor drops a movie that was not completed.
}

size_t TStreamWriter::CapacityFor(size_t FrameBytes) {
  return std::max<size_t>(2, QueueBytes / std::max<size_t>(FrameBytes, 1));
}

TStreamWriter::TAdded TStreamWriter::Reserve(std::vector<uint8_t>& Spare) {
  std::lock_guard<std::mutex> Lock(FLock);
  if (FFailed) return TAdded::Failed;
  if (FQueue.size() + FWriting >= FCapacity) return TAdded::Full;
  if (!FSpare.empty()) {
    Spare = std::move(FSpare.back());
    FSpare.pop_back();
  }
  // The place is taken now; the frame is put into its buffer outside the lock, so the writing
  // thread never waits for that.
  ++FWriting;
  return TAdded::Queued;
}

void TStreamWriter::Push(std::vector<uint8_t> Bytes, size_t Size, int64_t Index) {
  {
    std::lock_guard<std::mutex> Lock(FLock);
    --FWriting;
    FQueue.push_back(TFrame{std::move(Bytes), Size, Index});
  }
  FWake.notify_one();
}

TStreamWriter::TAdded TStreamWriter::Add(const uint8_t* Data, size_t Size, int64_t Index) {
  std::vector<uint8_t> Bytes;
  const TAdded Added = Reserve(Bytes);
  if (Added != TAdded::Queued) return Added;
  if (Bytes.size() < Size) Bytes.resize(Size);
  if (Size) std::memcpy(Bytes.data(), Data, Size);
  Push(std::move(Bytes), Size, Index);
  return TAdded::Queued;
}

TStreamWriter::TAdded TStreamWriter::Add(std::vector<uint8_t>& Frame, size_t Size, int64_t Index) {
  std::vector<uint8_t> Spare;
  const TAdded Added = Reserve(Spare);
  if (Added != TAdded::Queued) return Added;
  // The frame's buffer joins the queue as it is; the caller goes on in the spare one, which is
  // made as long as the frame's (new memory only until written buffers come back).
  Spare.resize(Frame.size());
  Frame.swap(Spare);
  Push(std::move(Spare), std::min(Size, Spare.size()), Index);
  return TAdded::Queued;
}

void TStreamWriter::Run() {
  std::unique_lock<std::mutex> Lock(FLock);
  for (;;) {
    FWake.wait(Lock, [this] { return !FQueue.empty() || FClosing; });
    if (FQueue.empty()) break;
    TFrame Frame = std::move(FQueue.front());
    FQueue.pop_front();
    ++FWriting;
    const bool Write = !FFailed && !FDropRest;
    Lock.unlock();
    // The buffer past the frame is padding the reader may look into.
    const bool Written =
        !Write || FWriter->Write(Frame.Bytes.data(), Frame.Size, Frame.Bytes.size(), Frame.Index);
    Lock.lock();
    --FWriting;
    if (!Written) {
      FError = FWriter->Error();
      FFailed = true;
    }
    FSpare.push_back(std::move(Frame.Bytes));
  }
}

void TStreamWriter::Close(bool Write) {
  {
    std::lock_guard<std::mutex> Lock(FLock);
    FClosing = true;
    if (!Write) FDropRest = true;
  }
  FWake.notify_one();
  if (FThread.joinable()) FThread.join();
}

bool TStreamWriter::Finish() {
  Close(true);
  if (FFailed) return false;
  if (!FWriter->Finish()) {
    FError = FWriter->Error();
    FFailed = true;
    return false;
  }
  return true;
}

int64_t TStreamWriter::FramesWritten() const {
  return FWriter->FramesWritten();
}
