#include "platform/capture/streamwriter.h"

#include <algorithm>
#include <cstring>

#include "platform/capture/aviwriter.h"
#include "platform/capture/jpegplanes.h"
#include "platform/rtl/scopeexit.h"

namespace {

constexpr size_t QueueBytes = size_t(64) << 20;
// Decoded pictures waiting for the encoder: enough for the two threads to overlap, few enough
// that a slow encoder holds frames back in the queue of added frames, which is the one that is
// bounded and refuses frames.
constexpr size_t PicturesAhead = 2;

}  // namespace

TStreamWriter::TStreamWriter(std::unique_ptr<TAviWriter> Writer, size_t Capacity)
    : FWriter(std::move(Writer)), FCapacity(std::max<size_t>(Capacity, 1)) {
  // The writer's format was readable when it opened, so it is here.
  FFrames.Configure(FWriter->Format());
  FDecodeThread = std::thread([this] { Decode(); });
  FEncodeThread = std::thread([this] { Encode(); });
}

TStreamWriter::~TStreamWriter() {
  Close(false);
  // The writer's own destructor drops a movie that was not completed.
}

size_t TStreamWriter::CapacityFor(size_t FrameBytes) {
  return std::max<size_t>(2, QueueBytes / std::max<size_t>(FrameBytes, 1));
}

TStreamWriter::TAdded TStreamWriter::Reserve(std::vector<uint8_t>& Spare, bool Picture) {
  std::lock_guard<std::mutex> Lock(FLock);
  if (FFailed) return TAdded::Failed;
  if (FHeld >= FCapacity) return TAdded::Full;
  std::vector<std::vector<uint8_t>>& Buffers = Picture ? FSparePictures : FSpare;
  if (!Buffers.empty()) {
    Spare = std::move(Buffers.back());
    Buffers.pop_back();
  }
  // The place is taken now; the frame is put into its buffer outside the lock, so the writing
  // threads never wait for that.
  if (++FHeld > FDeepest) FDeepest = FHeld;
  return TAdded::Queued;
}

void TStreamWriter::Push(TFrame Frame) {
  bool ToEncoder = false;
  {
    std::lock_guard<std::mutex> Lock(FLock);
    // Frames reach the encoder in the order they were added: one that needs no decoding passes
    // the decoding thread by only while that thread has no frame of its own, waiting or held.
    const bool Ready = Frame.Decoded || FFrames.Direct();
    if (Ready && FQueue.empty() && !FDecoderHolds) {
      std::vector<uint8_t> Unused;
      // Rows read where they lie: the picture refers to the frame's own buffer (for a direct
      // format the reader touches nothing but the format, so any thread may ask it).
      if (!Frame.Decoded &&
          !FFrames.Picture(Frame.Bytes.data(), Frame.Size, Frame.Bytes.size(), Unused, Frame.Picture)) {
        Release(Frame);
        return;
      }
      FPictures.push_back(std::move(Frame));
      ToEncoder = true;
    } else {
      FQueue.push_back(std::move(Frame));
    }
  }
  (ToEncoder ? FPicturesWaiting : FFramesWaiting).notify_one();
}

TStreamWriter::TAdded TStreamWriter::Add(const uint8_t* Data, size_t Size, int64_t Index) {
  TFrame Frame;
  const TAdded Added = Reserve(Frame.Bytes, false);
  if (Added != TAdded::Queued) return Added;
  if (Frame.Bytes.size() < Size) Frame.Bytes.resize(Size);
  if (Size) std::memcpy(Frame.Bytes.data(), Data, Size);
  Frame.Size = Size;
  Frame.Index = Index;
  Push(std::move(Frame));
  return TAdded::Queued;
}

TStreamWriter::TAdded TStreamWriter::Add(std::vector<uint8_t>& Bytes, size_t Size, int64_t Index) {
  TFrame Frame;
  const TAdded Added = Reserve(Frame.Bytes, false);
  if (Added != TAdded::Queued) return Added;
  // The frame's buffer joins the queue as it is; the caller goes on in the spare one, which is
  // made as long as the frame's (new memory only until written buffers come back).
  Frame.Bytes.resize(Bytes.size());
  Frame.Bytes.swap(Bytes);
  Frame.Size = std::min(Size, Frame.Bytes.size());
  Frame.Index = Index;
  Push(std::move(Frame));
  return TAdded::Queued;
}

TStreamWriter::TAdded TStreamWriter::AddPicture(std::vector<uint8_t>& Rows, int64_t Index) {
  const ptrdiff_t Stride = ptrdiff_t(FFrames.Width()) * 3;
  TMoviePicture Picture;
  Picture.Stride = Stride;
  Picture.BitCount = 24;
  return AddDecoded(Rows, size_t(Stride) * size_t(FFrames.Height()), Picture, Index);
}

TStreamWriter::TAdded TStreamWriter::AddPlanes(std::vector<uint8_t>& Planes, int64_t Index) {
  TMoviePicture Picture;
  Picture.Planes = true;
  return AddDecoded(Planes, TJpegPlanes::For(FFrames.Width(), FFrames.Height()).Bytes(), Picture, Index);
}

TStreamWriter::TAdded TStreamWriter::AddDecoded(std::vector<uint8_t>& Buffer, size_t Bytes,
                                                TMoviePicture Picture, int64_t Index) {
  if (Buffer.size() < Bytes) return TAdded::Full;
  TFrame Frame;
  const TAdded Added = Reserve(Frame.Bytes, true);
  if (Added != TAdded::Queued) return Added;
  Frame.Bytes.resize(Buffer.size());
  Frame.Bytes.swap(Buffer);
  Frame.Size = Bytes;
  Frame.Index = Index;
  Frame.Decoded = true;
  // A moved vector keeps its memory, so the picture stays valid on its way to the encoder.
  Picture.Top = Frame.Bytes.data();
  Frame.Picture = Picture;
  Push(std::move(Frame));
  return TAdded::Queued;
}

void TStreamWriter::Release(TFrame& Frame) {
  (Frame.Decoded ? FSparePictures : FSpare).push_back(std::move(Frame.Bytes));
  --FHeld;
}

void TStreamWriter::Decode() {
  std::unique_lock<std::mutex> Lock(FLock);
  for (;;) {
    FFramesWaiting.wait(Lock, [this] { return !FQueue.empty() || FClosing; });
    if (FQueue.empty()) break;
    TFrame Frame = std::move(FQueue.front());
    FQueue.pop_front();
    // Until the frame is passed on or let go, frames that need no decoding queue behind it.
    FDecoderHolds = true;
    TScopeExit Passed([this] { FDecoderHolds = false; });
    if (FFailed || FDropRest) {
      Release(Frame);
      continue;
    }
    if (Frame.Decoded) {
      // A picture already (it queued behind a frame that was being decoded).
    } else if (!FFrames.Direct()) {
      std::vector<uint8_t> Rows;
      if (!FSparePictures.empty()) {
        Rows = std::move(FSparePictures.back());
        FSparePictures.pop_back();
      }
      Lock.unlock();
      // The buffer past the frame is padding the reader may look into.
      const bool Read =
          FFrames.Picture(Frame.Bytes.data(), Frame.Size, Frame.Bytes.size(), Rows, Frame.Picture);
      Lock.lock();
      // The frame's own buffer is free for the capture thread again; the picture goes on.
      FSpare.push_back(std::move(Frame.Bytes));
      Frame.Bytes = std::move(Rows);
      Frame.Decoded = true;
      if (!Read) {
        // Left out: the movie shows the picture before it for its time.
        Release(Frame);
        continue;
      }
    } else {
      // Rows read where they lie: the picture refers to the frame's own buffer.
      std::vector<uint8_t> Unused;
      if (!FFrames.Picture(Frame.Bytes.data(), Frame.Size, Frame.Bytes.size(), Unused, Frame.Picture)) {
        Release(Frame);
        continue;
      }
    }
    FPictureTaken.wait(Lock, [this] { return FPictures.size() < PicturesAhead || FDropRest || FFailed; });
    FPictures.push_back(std::move(Frame));
    FPicturesWaiting.notify_one();
  }
  FDecodingDone = true;
  FPicturesWaiting.notify_one();
}

void TStreamWriter::Encode() {
  std::unique_lock<std::mutex> Lock(FLock);
  for (;;) {
    FPicturesWaiting.wait(Lock, [this] { return !FPictures.empty() || FDecodingDone; });
    if (FPictures.empty()) break;
    TFrame Frame = std::move(FPictures.front());
    FPictures.pop_front();
    FPictureTaken.notify_one();
    const bool Write = !FFailed && !FDropRest;
    Lock.unlock();
    // A moved vector keeps its memory, so the picture still points into the frame's buffer.
    const bool Written = !Write || FWriter->WritePicture(Frame.Picture, Frame.Index);
    Lock.lock();
    if (!Written) {
      FError = FWriter->Error();
      FFailed = true;
      FPictureTaken.notify_one();
    }
    Release(Frame);
  }
}

void TStreamWriter::Close(bool Write) {
  {
    std::lock_guard<std::mutex> Lock(FLock);
    FClosing = true;
    if (!Write) FDropRest = true;
  }
  FFramesWaiting.notify_one();
  FPictureTaken.notify_one();
  if (FDecodeThread.joinable()) FDecodeThread.join();
  if (FEncodeThread.joinable()) FEncodeThread.join();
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
