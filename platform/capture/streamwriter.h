#pragma once
// The movie of a stream, written on threads of its own. The capture thread hands each frame over
// to a queue, by exchanging its buffer for one already written (or by copying it), and goes on
// with the next one at once: decoding a frame, encoding it and writing it to disk take as long as
// they take without delaying the camera or the window. The queue is bounded; a frame that finds
// it full is not written (the caller reports it), so a writer that cannot keep up costs frames,
// never memory without end or the capture's pace.
//
// Two threads share the work: one decodes the frames that must be decoded (JPEG, packed YUV)
// into pictures, the other JPEG-encodes the pictures and writes them to the file. A compressed
// camera's frame is so decoded while the frame before it is encoded, and each stage needs a core
// for only half of the frame time the two take together. Uncompressed rows need no decoding:
// they pass the first thread as they are and are encoded where they lie.
//
// A frame that needs no decoding (uncompressed rows, or a picture the caller decoded already)
// goes straight to the encoding thread when no frame before it waits for the decoding one: each
// frame then wakes one thread, not two.
//
// Frames are written in the order they were added. Buffers that have been written are kept for
// the next frames, so a stream that the writer keeps up with allocates nothing once it runs.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/capture/movieframes.h"

class TAviWriter;

class TStreamWriter {
 public:
  // Takes an open movie; at most Capacity frames wait for it at a time (at least one).
  TStreamWriter(std::unique_ptr<TAviWriter> Writer, size_t Capacity);
  // A movie that was not finished is discarded.
  ~TStreamWriter();
  TStreamWriter(const TStreamWriter&) = delete;
  TStreamWriter& operator=(const TStreamWriter&) = delete;

  // How many frames of FrameBytes each may wait: about 64 MB of them, never fewer than 2.
  static size_t CapacityFor(size_t FrameBytes);

  enum class TAdded { Queued, Full, Failed };
  // Copies the frame (Size bytes) in as frame number Index (growing). Full: the queue holds
  // Capacity frames and this one is not kept. Failed: the movie could not be written on and
  // takes no more frames (Finish tells why).
  TAdded Add(const uint8_t* Data, size_t Size, int64_t Index);
  // The same without the copy: a frame queued takes Frame's buffer (its first Size bytes are the
  // frame, the rest may be read as padding) and Frame gets one of the same length back, a buffer
  // written before where there is one. A frame not queued leaves Frame as it was.
  TAdded Add(std::vector<uint8_t>& Frame, size_t Size, int64_t Index);
  // A frame whose picture the caller has decoded already: Rows holds the format's Height rows of
  // Width 24-bit pixels (blue, green, red), top row first, with no padding. The picture is
  // encoded as it is, the frame is not decoded again. Queued or not, Rows is exchanged as a
  // frame's buffer is; fewer bytes than a picture takes are refused as Full.
  TAdded AddPicture(std::vector<uint8_t>& Rows, int64_t Index);
  // The same for a picture in the JPEG's own planes, laid out as TJpegPlanes::For the format's
  // size says (jpegplanes.h): the encoder neither converts nor downsamples it.
  TAdded AddPlanes(std::vector<uint8_t>& Planes, int64_t Index);
  // The movie could not be written on; the stream should end.
  bool Failed() const { return FFailed.load(); }

  // Writes what waits, then completes the movie under its name. False when the movie could not
  // be written or completed: Error says why, FramesWritten how many frames it kept.
  bool Finish();
  const std::string& Error() const { return FError; }
  int64_t FramesWritten() const;
  // The most frames that have waited at once so far. Written buffers are used again, so the
  // writer makes a new buffer only when more frames wait than ever before: a stream it keeps up
  // with takes no more memory once this stops growing.
  size_t Deepest() const { return FDeepest.load(); }

 private:
  struct TFrame {
    std::vector<uint8_t> Bytes;  // the frame as added, or its decoded picture
    size_t Size = 0;
    int64_t Index = 0;
    bool Decoded = false;
    TMoviePicture Picture;  // once past the decoding thread: the rows to encode
  };
  void Decode();
  void Encode();
  // Takes a place in the queue and, where there is one, a buffer written before (a picture's
  // when Picture); Queued when the place is taken (Push then gives it the frame).
  TAdded Reserve(std::vector<uint8_t>& Spare, bool Picture);
  // AddPicture and AddPlanes: Bytes of Buffer are a picture that Picture describes once it
  // refers to the buffer's memory.
  TAdded AddDecoded(std::vector<uint8_t>& Buffer, size_t Bytes, TMoviePicture Picture, int64_t Index);
  // Queues a frame whose place Reserve took: for the decoding thread, or for the encoding one
  // when it needs no decoding and nothing is ahead of it.
  void Push(TFrame Frame);

  // A frame that leaves the queue without being written (left out, or dropped with the rest).
  void Release(TFrame& Frame);
  // Ends both threads once they have written (or, when Write is false, dropped) what waits.
  void Close(bool Write);

  std::unique_ptr<TAviWriter> FWriter;
  TMovieFrames FFrames;  // the decoding thread's
  const size_t FCapacity;
  std::mutex FLock;
  std::condition_variable FFramesWaiting;            // for the decoding thread
  std::condition_variable FPicturesWaiting;          // for the encoding thread
  std::condition_variable FPictureTaken;             // for the decoding thread, when pictures pile up
  std::deque<TFrame> FQueue;                         // frames added, oldest first
  std::deque<TFrame> FPictures;                      // frames decoded (or needing none), oldest first
  std::vector<std::vector<uint8_t>> FSpare;          // frame buffers already written
  std::vector<std::vector<uint8_t>> FSparePictures;  // picture buffers already written
  size_t FHeld = 0;                                  // frames between Reserve and the end of their writing
  std::atomic<size_t> FDeepest{0};                   // the most FHeld has been
  bool FClosing = false;
  bool FDecodingDone = false;
  bool FDecoderHolds = false;  // the decoding thread has a frame out of FQueue, not yet passed on
  bool FDropRest = false;
  std::atomic<bool> FFailed{false};
  std::string FError;
  std::thread FDecodeThread;
  std::thread FEncodeThread;
};
