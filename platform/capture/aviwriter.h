#pragma once
// Writes a movie of captured frames as an AVI file through libavformat: one MJPEG video stream
// at a fixed frame rate, every frame a baseline JPEG (so any player opens it), switching to
// OpenDML (further RIFF chunks and their own index) once the file passes 1 GB. The frames are
// JPEG-encoded by libjpeg-turbo from blue-first rows (see TMovieFrames): its vector code converts
// and encodes a 24-bit frame in a fraction of the time a separate conversion to YUV and FFmpeg's
// encoder took. A picture given in the JPEG's own planes (jpegplanes.h) is encoded as it is, to
// the same bytes as its rows would give.
//
// The movie is written under the final name plus ".part" and renamed when complete, so a reader
// never sees half a movie under the real name. A movie that cannot be written on (a full disk, a
// device gone) ends at its last whole frame: it is finished there and gets its name, so what was
// recorded plays; one without a single frame, or one that is discarded, leaves no file behind
// (and whatever had the final name stays as it was). A ".part" that a program ending in the
// middle of a movie left under the same name is recovered when the next movie starts there (see
// RecoverUnfinishedMovie). Each frame reaches the file as soon as it is written.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/moviefile.h"
#include "platform/capture/movieframes.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct TJpegCompressor;

class TAviWriter {
 public:
  TAviWriter() = default;
  ~TAviWriter();  // an unfinished movie is discarded
  TAviWriter(const TAviWriter&) = delete;
  TAviWriter& operator=(const TAviWriter&) = delete;

  // Starts a movie of frames in Format (any format this library reads), one frame every
  // MicroSecondsPerFrame, each a JPEG picture of the quantiser (2, the finest, to 31). False, with
  // Error() saying why, when the file cannot be created.
  bool Open(const std::string& Path, const BITMAPINFOHEADER& Format, uint32_t MicroSecondsPerFrame,
            int Quantiser = 3);

  // Adds the frame in Data (Size bytes of the format) as frame number Index; indices must grow.
  // Frames skipped between two indices show the previous picture. A frame whose bytes cannot be
  // read is left out the same way. False when the file cannot be written: the movie is then
  // closed, kept up to its last whole frame when it has one (Kept, FramesWritten), and Error
  // says why it ended.
  bool Write(const uint8_t* Data, size_t Size, int64_t Index);
  // The same for a frame whose buffer holds Readable bytes (at least Size): a raw frame followed
  // by enough of them is read where it lies.
  bool Write(const uint8_t* Data, size_t Size, size_t Readable, int64_t Index);
  // The same for a frame already made a picture of the format's size (by a TMovieFrames
  // configured with Format(), or by the caller: rows, or the JPEG's own planes), which a stream
  // does on a thread of its own.
  bool WritePicture(const TMoviePicture& Picture, int64_t Index);
  // The frames' format, as Open took it.
  const BITMAPINFOHEADER& Format() const { return FFrames.Format(); }

  // Completes the movie and gives it its final name. False when that fails; the movie is then
  // kept up to its last whole frame when it can be, as after a failed Write.
  bool Finish();
  // Drops the movie.
  void Discard();

  bool IsOpen() const { return FOutput != nullptr; }
  const std::string& Error() const { return FError; }
  // The frames of the movie: written so far, or kept after a failure.
  int64_t FramesWritten() const { return FFramesWritten; }
  // After a failure: whether the frames before it were kept (under the movie's name, or under its
  // working name when the movie's own could not be taken).
  bool Kept() const { return FKept; }
  static std::string TemporaryName(const std::string& Path) { return Path + ".part"; }

 private:
  void CloseOutput();
  // Open failed: nothing is kept.
  bool Fail(const std::string& Text);
  // Writing failed: the movie ends at its last whole frame.
  bool Cut(const std::string& Text);

  AVFormatContext* FOutput = nullptr;
  AVIOContext* FIo = nullptr;
  AVStream* FStream = nullptr;
  AVRational FFrameDuration{1, 1};
  TMovieFile FFile;
  // What the muxer's output reaches: the file, and the muxer's position in it.
  std::pair<TMovieFile*, int64_t> FPosition{nullptr, 0};
  TMovieFrames FFrames;
  std::vector<uint8_t> FRows;  // a frame decoded by Write
  TJpegCompressor* FCompressor = nullptr;
  AVPacket* FPacket = nullptr;
  int FQuality = 0;  // libjpeg's quality for the quantiser
  std::string FPath;
  std::string FError;
  int64_t FFramesWritten = 0;
  int64_t FLastIndex = -1;
  bool FKept = false;
};
