#include "platform/capture/avireader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/capture/aviscan.h"
#include "platform/capture/ffmpeg.h"
#include "platform/capture/trace.h"
#include "platform/rtl/atomicfile.h"

namespace {

// How far back a frame without a picture of its own (an empty frame) looks for one.
constexpr int64_t MaxStepsBack = 64;

// Reads the file at Path apart from FFmpeg (which keeps its own view of the file): Use is given
// the reading and the file's size. False when the file cannot be opened, else what Use answers.
template <class TUse>
bool ReadFile(const std::string& Path, const TUse& Use) {
  // Only a regular file: FFmpeg, which opens it next, would wait on a FIFO under a movie's name.
  const int Descriptor = OpenRegularFile(Path, O_RDONLY);
  if (Descriptor < 0) return false;
  struct stat Info {};
  bool Result = false;
  if (fstat(Descriptor, &Info) == 0) {
    const TAviReadAt Read = [Descriptor](int64_t Offset, void* Data, size_t Size) {
      auto* Bytes = static_cast<uint8_t*>(Data);
      while (Size > 0) {
        const ssize_t Got = ::pread(Descriptor, Bytes, Size, off_t(Offset));
        if (Got < 0 && errno == EINTR) continue;
        if (Got <= 0) return false;
        Bytes += Got;
        Offset += Got;
        Size -= size_t(Got);
      }
      return true;
    };
    Result = Use(Read, int64_t(Info.st_size));
  }
  ::close(Descriptor);
  return Result;
}

// The layout of the AVI file at Path; false when it cannot be read.
bool ScanFile(const std::string& Path, int Stream, TAviLayout& Layout) {
  return ReadFile(Path, [&](const TAviReadAt& Read, int64_t Size) {
    return ScanAviFile(Read, Size, Stream, false, Layout) &&
           (Layout.Indexed || ScanAviFile(Read, Size, Stream, true, Layout));
  });
}

}  // namespace

bool OpenAviInput(const std::string& Path, AVFormatContext** Input) {
  *Input = nullptr;
  const AVInputFormat* Avi = av_find_input_format("avi");
  if (!Avi || !ReadFile(Path, AviHeadersWhole)) return false;
  if (avformat_open_input(Input, Path.c_str(), Avi, nullptr) < 0) {
    *Input = nullptr;
    return false;
  }
  return true;
}

TAviReader::~TAviReader() {
  Close();
}

void TAviReader::Close() {
  avcodec_free_context(&FCodec);
  av_packet_free(&FPacket);
  av_frame_free(&FPicture);
  av_frame_free(&FHeld);
  if (FInput) avformat_close_input(&FInput);
  FStream = -1;
  FWidth = FHeight = 0;
  FFrameCount = 0;
  FDib.clear();
  FDibPosition = -1;
  FNextPosition = -1;
}

bool TAviReader::Open(const std::string& Path, int StreamIndex) {
  Close();
  if (!OpenAviInput(Path, &FInput)) return false;
  if (avformat_find_stream_info(FInput, nullptr) < 0) {
    Close();
    return false;
  }
  int Seen = 0;
  for (unsigned Index = 0; Index < FInput->nb_streams; ++Index) {
    if (FInput->streams[Index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (Seen++ == StreamIndex) {
      FStream = int(Index);
      break;
    }
  }
  if (FStream < 0) {
    Close();
    return false;
  }
  AVStream* Stream = FInput->streams[FStream];
  const AVCodecParameters* Parameters = Stream->codecpar;
  FWidth = Parameters->width;
  FHeight = Parameters->height;
  if (FWidth <= 0 || FHeight <= 0 || FWidth > MaxVideoDimension || FHeight > MaxVideoDimension) {
    Close();
    return false;
  }
  const AVCodec* Codec = avcodec_find_decoder(Parameters->codec_id);
  FCodec = Codec ? avcodec_alloc_context3(Codec) : nullptr;
  FPacket = av_packet_alloc();
  FPicture = av_frame_alloc();
  FHeld = av_frame_alloc();
  if (!FCodec || !FPacket || !FPicture || !FHeld || avcodec_parameters_to_context(FCodec, Parameters) < 0) {
    Close();
    return false;
  }
  FCodec->thread_count = 1;
  FCodec->max_pixels = int64_t(MaxVideoDimension) * MaxVideoDimension / 4;
  if (avcodec_open2(FCodec, Codec, nullptr) < 0) {
    Close();
    return false;
  }
  FTimeBase = Stream->time_base;
  FFrameDuration = Stream->avg_frame_rate.num > 0 ? av_inv_q(Stream->avg_frame_rate) : FTimeBase;
  TAviLayout Layout;
  if (ScanFile(Path, FStream, Layout) && !Layout.Indexed) {
    // A movie cut short, or left unfinished: its header counts what was meant to be there (or
    // nothing) and no index lists its frames. The frames are those the file holds whole, and
    // FFmpeg is told where they lie, as an index would, so that any of them can be sought.
    FFrameCount = int64_t(Layout.Frames.size());
    for (size_t Frame = 0; Frame < Layout.Frames.size(); ++Frame)
      if (Layout.Frames[Frame].Size > 0)
        av_add_index_entry(Stream, Layout.Frames[Frame].Offset, int64_t(Frame),
                           int(Layout.Frames[Frame].Size), 0, AVINDEX_KEYFRAME);
  } else {
    // The index tells where the frames lie; the header only claims a count, which may be a lie
    // (2,147,483,647 frames in a file of 15). The frames run to the last one FFmpeg's index
    // holds (OpenDML files count only their first part in the header), or to the old index's
    // last entry when that goes further: empty frames (each repeating the picture before it)
    // have entries there but none in FFmpeg's index.
    FFrameCount = std::max<int64_t>(Layout.IndexFrames, 0);
    if (const int Entries = avformat_index_get_entries_count(Stream); Entries > 0)
      if (const AVIndexEntry* Last = avformat_index_get_entry(Stream, Entries - 1))
        FFrameCount = std::max<int64_t>(FFrameCount, Last->timestamp + 1);
  }

  const DWORD ImageSize = VideoRowStride(FWidth, 24) * DWORD(FHeight);
  FDib.assign(sizeof(BITMAPINFOHEADER) + ImageSize, 0);
  const BITMAPINFOHEADER Header = MakeVideoFormat(BI_RGB, FWidth, FHeight, 24);
  std::memcpy(FDib.data(), &Header, sizeof Header);
  FNextPosition = 0;
  FDraining = false;
  FOutputNext = -1;
  FLastSent = AV_NOPTS_VALUE;
  return true;
}

// The decoder gives its pictures in display order. Codecs with frames that refer to later ones
// hold a picture back until they have read the packets that follow, so packets are fed until the
// picture of the position comes out (or one after it: then the position was an empty frame,
// which repeats the picture before it). An AVI file numbers its packets in the order they are
// stored, not shown; for such codecs a picture comes out as many packets after its own place as
// the codec holds pictures back, so its number is the last packet's less that delay (and counts
// on while the decoder empties itself at the end). Other codecs' pictures carry their packet's
// number.
bool TAviReader::DecodeAt(int64_t Position) {
  if (Position != FNextPosition) {
    if (av_seek_frame(FInput, FStream, Position, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(FInput, FStream, Position, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
      return false;
    avcodec_flush_buffers(FCodec);
    FDraining = false;
    FOutputNext = -1;
    FLastSent = AV_NOPTS_VALUE;
  }
  FNextPosition = -1;
  bool Held = false;
  av_frame_unref(FHeld);
  for (;;) {
    av_frame_unref(FPicture);
    const int Got = avcodec_receive_frame(FCodec, FPicture);
    if (Got >= 0) {
      int64_t Stamp = FPicture->best_effort_timestamp;
      if (Stamp == AV_NOPTS_VALUE) Stamp = FPicture->pts;
      if (FCodec->has_b_frames > 0 && FLastSent != AV_NOPTS_VALUE)
        Stamp = FDraining && FOutputNext >= 0
                    ? FOutputNext
                    : std::max<int64_t>(FOutputNext, FLastSent - FCodec->has_b_frames);
      if (Stamp != AV_NOPTS_VALUE) FOutputNext = Stamp + 1;
      if (Stamp != AV_NOPTS_VALUE && Stamp > Position) break;
      av_frame_unref(FHeld);
      av_frame_move_ref(FHeld, FPicture);
      Held = true;
      // A picture without a stamp is taken as the one asked for: there is no telling further.
      if (Stamp == AV_NOPTS_VALUE || Stamp == Position) {
        FNextPosition = Position + 1;
        break;
      }
      continue;
    }
    if (Got != AVERROR(EAGAIN) || FDraining) break;
    int Read = 0;
    while ((Read = av_read_frame(FInput, FPacket)) >= 0 && FPacket->stream_index != FStream)
      av_packet_unref(FPacket);
    if (Read < 0) {
      // The end of the file: the decoder gives what it still holds.
      avcodec_send_packet(FCodec, nullptr);
      FDraining = true;
      continue;
    }
    FLastSent = FPacket->dts != AV_NOPTS_VALUE ? FPacket->dts : FPacket->pts;
    // An empty packet is a repeated frame; sent to the decoder it would mean "end of stream".
    if (FPacket->size > 0) avcodec_send_packet(FCodec, FPacket);
    av_packet_unref(FPacket);
  }
  return Held && FConverter.ConvertToDib(*FHeld, FWidth, FHeight, 24, FDib.data() + sizeof(BITMAPINFOHEADER));
}

const uint8_t* TAviReader::FrameAt(int64_t Position) {
  if (!FInput || Position < 0 || Position >= FFrameCount) return nullptr;
  if (Position == FDibPosition) return FDib.data();
  FDibPosition = -1;
  // An empty frame shows the picture before it: step back to the frame that has one.
  for (int64_t Target = Position; Target >= 0 && Position - Target <= MaxStepsBack; --Target) {
    if (DecodeAt(Target)) {
      FDibPosition = Position;
      if (Target != Position) FNextPosition = -1;
      return FDib.data();
    }
  }
  return nullptr;
}
