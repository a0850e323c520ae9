#include "platform/media/soundfile.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

namespace {

// The containers a sound notice comes in, and the movies whose sound track the media player
// plays. Every other demuxer of FFmpeg stays out of reach of a
// file the user picked, however its first bytes look.
constexpr const char* SoundContainers = "wav,w64,mp3,ogg,flac,aiff,au,caf,mov,matroska,aac,avi";
// What the demuxer may read and hold to learn a file's streams: a sound file's first megabyte
// and two seconds tell it all.
constexpr const char* ProbeBytes = "1048576";
constexpr const char* ProbeMicroseconds = "2000000";
// SDL's converter sizes its work buffers from the input it is given: a decoded frame goes in
// slices of at most this many sample frames.
constexpr int ConverterSlice = 4096;
// The most sample frames a sound gives.
constexpr uint64_t MaxSoundFrames = uint64_t(MaxSoundSeconds) * SoundRate;
// A WAV file has a handful of chunks; one made of thousands is nobody's sound.
constexpr int MaxRiffChunks = 1024;

bool PlausibleFormat(int Rate, int Channels) {
  return Rate >= MinSoundFileRate && Rate <= MaxSoundFileRate && Channels >= 1 &&
         Channels <= MaxSoundFileChannels;
}

class TReadOnlyFile {
 public:
  explicit TReadOnlyFile(const std::string& Path) : FDescriptor(::open(Path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TReadOnlyFile() {
    if (FDescriptor >= 0) ::close(FDescriptor);
  }
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  bool IsOpen() const { return FDescriptor >= 0; }
  uint64_t Size() const {
    struct stat Info {};
    return fstat(FDescriptor, &Info) == 0 && Info.st_size > 0 ? uint64_t(Info.st_size) : 0;
  }
  bool ReadAt(uint64_t Offset, uint8_t* Buffer, size_t Count) const {
    while (Count > 0) {
      const ssize_t Got = ::pread(FDescriptor, Buffer, Count, off_t(Offset));
      if (Got < 0 && errno == EINTR) continue;
      if (Got <= 0) return false;
      Buffer += Got;
      Offset += uint64_t(Got);
      Count -= size_t(Got);
    }
    return true;
  }

 private:
  int FDescriptor;
};

uint32_t Little32(const uint8_t* Bytes) {
  return uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16 | uint32_t(Bytes[3]) << 24;
}

// FFmpeg's WAV reader believes the length a metadata chunk (an INFO list, a broadcast extension)
// names and allocates it before it finds the file too short, so a file of a few hundred bytes
// could ask for gigabytes. In a RIFF file every chunk but the samples must therefore lie inside
// the file; the samples may run past its end (a recording cut short plays what it holds). Files
// of other containers pass.
bool RiffChunksFit(const std::string& Path) {
  TReadOnlyFile File(Path);
  if (!File.IsOpen()) return true;  // the demuxer will not open it either
  const uint64_t Size = File.Size();
  uint8_t Header[12];
  if (Size < sizeof Header || !File.ReadAt(0, Header, sizeof Header)) return true;
  const std::string_view Kind(reinterpret_cast<const char*>(Header), 4);
  if ((Kind != "RIFF" && Kind != "RF64" && Kind != "BW64") || std::memcmp(Header + 8, "WAVE", 4) != 0)
    return true;
  uint64_t Offset = sizeof Header;
  for (int Chunk = 0; Offset + 8 <= Size; ++Chunk) {
    if (Chunk == MaxRiffChunks) return false;
    uint8_t ChunkHeader[8];
    if (!File.ReadAt(Offset, ChunkHeader, sizeof ChunkHeader)) return false;
    const uint64_t Length = Little32(ChunkHeader + 4);
    const uint64_t End = Offset + 8 + Length;
    if (std::memcmp(ChunkHeader, "data", 4) == 0) {
      // Samples that run past the end (or whose length is kept elsewhere, as in RF64) end the
      // walk: nothing after them can be found.
      if (End > Size || Length == 0xFFFFFFFFu) return true;
    } else if (End > Size) {
      return false;
    }
    Offset = End + (Length & 1);
  }
  return true;
}

// One sample of any of FFmpeg's sample formats as a float in -1 .. 1.
float SampleAt(const AVFrame& Frame, int Channel, int Index) {
  const AVSampleFormat Format = AVSampleFormat(Frame.format);
  const int Channels = Frame.ch_layout.nb_channels;
  const bool Planar = av_sample_fmt_is_planar(Format);
  const uint8_t* Plane = Frame.extended_data[Planar ? Channel : 0];
  const int Position = Planar ? Index : Index * Channels + Channel;
  switch (av_get_packed_sample_fmt(Format)) {
    case AV_SAMPLE_FMT_U8:
      return (float(Plane[Position]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
      return float(reinterpret_cast<const int16_t*>(Plane)[Position]) / 32768.0f;
    case AV_SAMPLE_FMT_S32:
      return float(double(reinterpret_cast<const int32_t*>(Plane)[Position]) / 2147483648.0);
    case AV_SAMPLE_FMT_S64:
      return float(double(reinterpret_cast<const int64_t*>(Plane)[Position]) / 9223372036854775808.0);
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(Plane)[Position];
    case AV_SAMPLE_FMT_DBL:
      return float(reinterpret_cast<const double*>(Plane)[Position]);
    default:
      return 0.0f;
  }
}

// Asked by FFmpeg during every read from the file: a non-zero answer ends the read.
int Interrupted(void* Opaque) {
  const auto* Cancel = static_cast<const std::atomic<bool>*>(Opaque);
  return Cancel && Cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

struct TSoundFile::TDecoding {
  AVFormatContext* Input = nullptr;
  AVCodecContext* Codec = nullptr;
  AVPacket* Packet = nullptr;
  AVFrame* Frame = nullptr;
  SDL_AudioStream* Converter = nullptr;
  const std::atomic<bool>* Cancel = nullptr;
  int Stream = -1;
  int ConverterChannels = 0, ConverterRate = 0;
  uint32_t LengthMilliseconds = 0;
  uint64_t InputFrames = 0;   // sample frames given to the converter
  uint64_t OutputFrames = 0;  // sample frames handed to the reader
  std::vector<float> Interleaved;
  // Converted samples not read yet.
  std::vector<int16_t> Pending;
  size_t PendingAt = 0;
  bool Draining = false;  // the file has ended; the decoder gives what it still holds
  bool Flushed = false;   // ... and the converter too: nothing more comes
  bool Failed = false;

  ~TDecoding() {
    if (Converter) SDL_FreeAudioStream(Converter);
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    avcodec_free_context(&Codec);
    if (Input) avformat_close_input(&Input);
  }

  bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }

  // The sound's last frame: the limit, and once the converter is flushed, the length of what
  // went in (SDL's resampler gives a little silence beyond it, see Flush).
  uint64_t EndFrame() const {
    if (!Flushed || ConverterRate == 0) return MaxSoundFrames;
    return std::min(MaxSoundFrames, InputFrames * SoundRate / uint64_t(ConverterRate));
  }

  // Moves what the converter has ready into Pending.
  void Collect() {
    for (;;) {
      const int Available = SDL_AudioStreamAvailable(Converter);
      if (Available <= 0) return;
      const size_t Old = Pending.size();
      Pending.resize(Old + size_t(Available) / sizeof(int16_t));
      const int Got = SDL_AudioStreamGet(Converter, Pending.data() + Old, Available);
      Pending.resize(Old + (Got > 0 ? size_t(Got) / sizeof(int16_t) : 0));
      if (Got <= 0) return;
    }
  }

  bool Convert(const AVFrame& Decoded) {
    const int Channels = Decoded.ch_layout.nb_channels;
    if (Decoded.nb_samples <= 0) return true;
    // The decoder may report another format than the container claimed (a stream that changes
    // midway): the same bounds hold for what reaches the converter.
    if (!PlausibleFormat(Decoded.sample_rate, Channels)) return false;
    if (!Converter) {
      Converter = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(Channels), Decoded.sample_rate, AUDIO_S16SYS,
                                     SoundChannels, SoundRate);
      if (!Converter) return false;
      ConverterChannels = Channels;
      ConverterRate = Decoded.sample_rate;
    }
    // A stream that changes its layout midway keeps the first one; the odd frames are skipped.
    if (Decoded.sample_rate != ConverterRate || Channels != ConverterChannels) return true;
    for (int First = 0; First < Decoded.nb_samples; First += ConverterSlice) {
      const int Count = std::min(ConverterSlice, Decoded.nb_samples - First);
      Interleaved.resize(size_t(Count) * size_t(Channels));
      for (int Index = 0; Index < Count; ++Index)
        for (int Channel = 0; Channel < Channels; ++Channel)
          Interleaved[size_t(Index) * size_t(Channels) + size_t(Channel)] =
              SampleAt(Decoded, Channel, First + Index);
      if (SDL_AudioStreamPut(Converter, Interleaved.data(), int(Interleaved.size() * sizeof(float))) != 0)
        return false;
      InputFrames += uint64_t(Count);
      Collect();
    }
    return true;
  }

  // SDL's resampler holds back the last few milliseconds even when flushed: a little silence
  // pushes them out, and EndFrame cuts the sound to its exact length.
  void Flush() {
    Flushed = true;
    if (!Converter) return;
    std::vector<float> Silence(size_t(ConverterRate / 10 + 1) * size_t(ConverterChannels), 0.0f);
    SDL_AudioStreamPut(Converter, Silence.data(), int(Silence.size() * sizeof(float)));
    SDL_AudioStreamFlush(Converter);
    Collect();
  }

  // Decodes until Pending holds samples; false when none will come any more. Each turn reads at
  // most one packet, so the work between two looks at Cancel stays small.
  bool DecodeMore() {
    while (Pending.size() == PendingAt) {
      Pending.clear();
      PendingAt = 0;
      if (Flushed || Failed || Cancelled() || OutputFrames >= MaxSoundFrames) return false;
      const int Received = avcodec_receive_frame(Codec, Frame);
      if (Received >= 0) {
        const bool Converted = Convert(*Frame);
        av_frame_unref(Frame);
        if (!Converted) Failed = true;
        continue;
      }
      if (Draining) {
        // Drained (or a decoder that fails while draining): what the converter holds is the rest.
        Flush();
        continue;
      }
      // The decoder wants more (or refused a damaged packet: the next one may decode).
      if (av_read_frame(Input, Packet) < 0) {
        avcodec_send_packet(Codec, nullptr);
        Draining = true;
        continue;
      }
      if (Packet->stream_index == Stream) avcodec_send_packet(Codec, Packet);
      av_packet_unref(Packet);
    }
    return true;
  }
};

TSoundFile::TSoundFile() = default;
TSoundFile::~TSoundFile() = default;

TSoundLoad TSoundFile::Open(const std::string& Path, const std::atomic<bool>* Cancel) {
  FDecoding.reset();
  std::error_code Error;
  if (!std::filesystem::is_regular_file(Path, Error)) return TSoundLoad::Missing;
  av_log_set_level(AV_LOG_QUIET);
  if (!RiffChunksFit(Path)) return TSoundLoad::Unreadable;
  auto Decoding = std::make_unique<TDecoding>();
  Decoding->Cancel = Cancel;
  Decoding->Input = avformat_alloc_context();
  if (!Decoding->Input) return TSoundLoad::Unreadable;
  Decoding->Input->interrupt_callback.callback = Interrupted;
  Decoding->Input->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(Cancel);
  AVDictionary* Options = nullptr;
  av_dict_set(&Options, "format_whitelist", SoundContainers, 0);
  av_dict_set(&Options, "probesize", ProbeBytes, 0);
  av_dict_set(&Options, "analyzeduration", ProbeMicroseconds, 0);
  // On failure the context is freed and the pointer cleared.
  const int Opened = avformat_open_input(&Decoding->Input, Path.c_str(), nullptr, &Options);
  av_dict_free(&Options);
  if (Opened < 0) return TSoundLoad::Unreadable;
  AVFormatContext* Input = Decoding->Input;
  if (avformat_find_stream_info(Input, nullptr) < 0) return TSoundLoad::Unreadable;
  const AVCodec* Codec = nullptr;
  const int Stream = av_find_best_stream(Input, AVMEDIA_TYPE_AUDIO, -1, -1, &Codec, 0);
  if (Stream < 0 || !Codec) return TSoundLoad::Unreadable;
  const AVStream& Found = *Input->streams[Stream];
  if (!PlausibleFormat(Found.codecpar->sample_rate, Found.codecpar->ch_layout.nb_channels))
    return TSoundLoad::Unreadable;
  Decoding->Stream = Stream;
  Decoding->Codec = avcodec_alloc_context3(Codec);
  Decoding->Packet = av_packet_alloc();
  Decoding->Frame = av_frame_alloc();
  if (!Decoding->Codec || !Decoding->Packet || !Decoding->Frame ||
      avcodec_parameters_to_context(Decoding->Codec, Found.codecpar) < 0)
    return TSoundLoad::Unreadable;
  Decoding->Codec->thread_count = 1;
  if (avcodec_open2(Decoding->Codec, Codec, nullptr) < 0) return TSoundLoad::Unreadable;

  // The container's claim, in whichever form it gives one.
  int64_t Claimed = -1;
  if (Found.duration > 0 && Found.time_base.num > 0 && Found.time_base.den > 0)
    Claimed = av_rescale_q(Found.duration, Found.time_base, AVRational{1, 1000});
  else if (Input->duration > 0)
    Claimed = Input->duration / (AV_TIME_BASE / 1000);
  const int64_t Most = int64_t(MaxSoundSeconds) * 1000;
  Decoding->LengthMilliseconds = uint32_t(Claimed < 0 || Claimed > Most ? Most : Claimed);
  FDecoding = std::move(Decoding);
  return TSoundLoad::Loaded;
}

uint32_t TSoundFile::LengthMilliseconds() const {
  return FDecoding ? FDecoding->LengthMilliseconds : 0;
}

size_t TSoundFile::Read(int16_t* Samples, size_t Count) {
  if (!FDecoding) return 0;
  TDecoding& Decoding = *FDecoding;
  Count -= Count % SoundChannels;
  size_t Written = 0;
  while (Written < Count && Decoding.DecodeMore()) {
    const uint64_t End = Decoding.EndFrame();
    if (Decoding.OutputFrames >= End) break;
    const size_t Allowed = size_t(End - Decoding.OutputFrames) * SoundChannels;
    const size_t Take = std::min({Count - Written, Decoding.Pending.size() - Decoding.PendingAt, Allowed});
    std::memcpy(Samples + Written, Decoding.Pending.data() + Decoding.PendingAt, Take * sizeof(int16_t));
    Decoding.PendingAt += Take;
    Written += Take;
    Decoding.OutputFrames += Take / SoundChannels;
  }
  return Written;
}
