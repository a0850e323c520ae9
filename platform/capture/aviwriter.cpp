#include "platform/capture/aviwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/capture/avirepair.h"
#include "platform/capture/ffmpeg.h"
#include "platform/capture/jpegplanes.h"
#include "platform/capture/trace.h"
#include "platform/gdi/imagefile/jpegcodec.h"

namespace {

constexpr int OutputBufferBytes = 65536;

// FFmpeg's muxer writes through these into the movie file, which knows its own positions.
int WriteOutput(void* Opaque, uint8_t* Buffer, int Size) {
  auto* Output = static_cast<std::pair<TMovieFile*, int64_t>*>(Opaque);
  if (!Output->first->Write(Output->second, Buffer, size_t(Size))) return AVERROR(Output->first->LastError());
  Output->second += Size;
  return Size;
}

int64_t SeekOutput(void* Opaque, int64_t Offset, int Whence) {
  auto* Output = static_cast<std::pair<TMovieFile*, int64_t>*>(Opaque);
  switch (Whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return Output->first->Size();
    case SEEK_SET:
      Output->second = Offset;
      break;
    case SEEK_CUR:
      Output->second += Offset;
      break;
    case SEEK_END:
      Output->second = Output->first->Size() + Offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  return Output->second;
}

std::string Reason(int Code) {
  return AvErrorText(Code);
}

// The compression settings speak the quantiser of FFmpeg's MJPEG encoder, which scales one table
// (MPEG's intra matrix) by Quantiser / 8 for both luma and chroma; libjpeg scales its two
// standard tables by a percentage of the quality. Matched coefficient by coefficient, a quantiser
// divides about as finely as libjpeg's tables at 6.25 x Quantiser percent, so a movie keeps the
// detail its quality asked for: 3 (the default) gives 91, 2 gives 94, 31 gives 26.
int JpegQualityOf(int Quantiser) {
  const double Percent = 6.25 * std::clamp(Quantiser, 2, 31);
  return int(std::lround(Percent <= 100 ? (200 - Percent) / 2 : 5000 / Percent));
}

}  // namespace

TAviWriter::~TAviWriter() {
  Discard();
  JpegCompressorDestroy(FCompressor);
  av_packet_free(&FPacket);
}

void TAviWriter::CloseOutput() {
  if (FIo) {
    av_freep(&FIo->buffer);
    avio_context_free(&FIo);
  }
  if (FOutput) {
    FOutput->pb = nullptr;
    avformat_free_context(FOutput);
  }
  FOutput = nullptr;
  FStream = nullptr;
}

bool TAviWriter::Fail(const std::string& Text) {
  FError = Text;
  KORCAM_CAPTURE_TRACE(Avi, FPath + ": " + Text);
  Discard();
  return false;
}

bool TAviWriter::Cut(const std::string& Text) {
  // The muxer is given up with whatever it still buffered: the file ends where the disk stopped
  // taking bytes, and the repair finds the last whole frame before that point.
  CloseOutput();
  FError = Text;
  int64_t Frames = 0;
  std::string RepairError;
  const std::string Temporary = TemporaryName(FPath);
  std::error_code Failure;
  if (RepairMovieFile(FFile, Frames, RepairError) && Frames > 0) {
    std::filesystem::rename(Temporary, FPath, Failure);
    std::error_code Missing;
    if (Failure && !std::filesystem::exists(Temporary, Missing)) {
      // The working file went with its folder (removed while the movie recorded).
      FError += "; no frame was kept";
    } else {
      FKept = true;
      FFramesWritten = Frames;
      FError += "; the movie ends after " + std::to_string(Frames) + (Frames == 1 ? " frame" : " frames");
      // Frames that were recorded stay, under the working name when the movie's own is refused.
      if (Failure) FError += ", kept as " + Temporary;
    }
  } else {
    // The repair's own reason (no movie data, no header) would read as if the user's file were
    // at fault; what matters is that nothing of the movie stays.
    FError += "; no frame was kept";
  }
  if (!FKept) {
    FFramesWritten = 0;
    std::filesystem::remove(Temporary, Failure);
  }
  FFile.Close();
  KORCAM_CAPTURE_TRACE(Avi, FPath + ": " + FError);
  return false;
}

void TAviWriter::Discard() {
  if (!FOutput && !FFile.IsOpen()) return;
  CloseOutput();
  FFile.Close();
  std::error_code Ignored;
  std::filesystem::remove(TemporaryName(FPath), Ignored);
}

bool TAviWriter::Open(const std::string& Path, const BITMAPINFOHEADER& Format, uint32_t MicroSecondsPerFrame,
                      int Quantiser) {
  Discard();
  FPath = Path;
  FError.clear();
  FFramesWritten = 0;
  FLastIndex = -1;
  FKept = false;
  if (MicroSecondsPerFrame == 0) return Fail("No frame rate");
  if (!FFrames.Configure(Format))
    return Fail("Unreadable frame format " + FourCCToString(Format.biCompression));
  av_reduce(&FFrameDuration.num, &FFrameDuration.den, MicroSecondsPerFrame, 1000000, INT32_MAX);
  if (!FCompressor && !(FCompressor = JpegCompressorCreate())) return Fail("No JPEG encoder");
  if (!FPacket && !(FPacket = av_packet_alloc())) return Fail("Out of memory");
  FQuality = JpegQualityOf(Quantiser);

  // What a program that ended in the middle of a movie left here is kept first.
  const std::string Temporary = TemporaryName(Path);
  RecoverUnfinishedMovie(Temporary, Path);
  if (!FFile.Open(Temporary, TMovieFile::TMode::Create)) {
    const int Error = FFile.LastError();
    return Fail(Error == EWOULDBLOCK ? "The movie is being recorded by another writer"
                                     : "Cannot create " + Path + ": " +
                                           std::error_code(Error, std::generic_category()).message());
  }
  const AVOutputFormat* Avi = av_guess_format("avi", nullptr, nullptr);
  if (!Avi || avformat_alloc_output_context2(&FOutput, Avi, nullptr, Temporary.c_str()) < 0 || !FOutput)
    return Fail("No AVI writer");
  // No library version in the file: the same frames always give the same bytes.
  FOutput->flags |= AVFMT_FLAG_BITEXACT;
  // Every frame goes to the file at once: a program that ends in the middle of a movie loses at
  // most the frame it was writing.
  FOutput->flush_packets = 1;
  FStream = avformat_new_stream(FOutput, nullptr);
  if (!FStream) return Fail("Out of memory");
  FStream->time_base = FFrameDuration;
  FStream->avg_frame_rate = av_inv_q(FFrameDuration);
  FStream->r_frame_rate = FStream->avg_frame_rate;
  AVCodecParameters* Parameters = FStream->codecpar;
  Parameters->codec_type = AVMEDIA_TYPE_VIDEO;
  Parameters->codec_id = AV_CODEC_ID_MJPEG;
  Parameters->width = FFrames.Width();
  Parameters->height = FFrames.Height();
  // What libjpeg writes by default: full-range YCbCr with both chroma planes halved each way.
  Parameters->format = AV_PIX_FMT_YUVJ420P;
  Parameters->color_range = AVCOL_RANGE_JPEG;
  auto* Buffer = static_cast<uint8_t*>(av_malloc(OutputBufferBytes));
  FPosition = {&FFile, 0};
  FIo = Buffer
            ? avio_alloc_context(Buffer, OutputBufferBytes, 1, &FPosition, nullptr, WriteOutput, SeekOutput)
            : nullptr;
  if (!FIo) {
    av_free(Buffer);
    return Fail("Out of memory");
  }
  FOutput->pb = FIo;
  if (const int Result = avformat_write_header(FOutput, nullptr); Result < 0)
    return Fail("Cannot write " + FPath + ": " + Reason(Result));
  return true;
}

bool TAviWriter::Write(const uint8_t* Data, size_t Size, int64_t Index) {
  return Write(Data, Size, Size, Index);
}

bool TAviWriter::Write(const uint8_t* Data, size_t Size, size_t Readable, int64_t Index) {
  if (!FOutput) return false;
  if (Index <= FLastIndex) return true;  // a frame never goes back in time
  TMoviePicture Picture;
  if (!FFrames.Picture(Data, Size, Readable, FRows, Picture)) return true;
  return WritePicture(Picture, Index);
}

bool TAviWriter::WritePicture(const TMoviePicture& Picture, int64_t Index) {
  if (!FOutput) return false;
  if (Index <= FLastIndex) return true;
  const uint8_t* Jpeg = nullptr;
  size_t JpegSize = 0;
  int Failed = 0;
  if (Picture.Planes) {
    const TJpegPlanes Layout = TJpegPlanes::For(FFrames.Width(), FFrames.Height());
    Failed = JpegCompressorEncodePlanes(FCompressor, Picture.Top, Layout.LumaStride,
                                        Picture.Top + Layout.CbOffset(), Picture.Top + Layout.CrOffset(),
                                        Layout.ChromaStride, Layout.Width, Layout.Height, FQuality, &Jpeg,
                                        &JpegSize);
  } else {
    Failed = JpegCompressorEncode(FCompressor, Picture.Top, Picture.Stride, FFrames.Width(), FFrames.Height(),
                                  Picture.BitCount == 32 ? jlBgrx32 : jlBgr24, FQuality, &Jpeg, &JpegSize);
  }
  if (Failed != 0 || JpegSize > size_t(INT32_MAX)) return Cut("JPEG encoding failed");
  // The packet refers to the encoder's buffer: the muxer writes it out before this returns.
  av_packet_unref(FPacket);
  FPacket->data = const_cast<uint8_t*>(Jpeg);
  FPacket->size = int(JpegSize);
  FPacket->flags = AV_PKT_FLAG_KEY;
  FPacket->stream_index = FStream->index;
  FPacket->pts = FPacket->dts = av_rescale_q(Index, FFrameDuration, FStream->time_base);
  FPacket->duration = 0;
  const int Result = av_write_frame(FOutput, FPacket);
  FPacket->data = nullptr;
  FPacket->size = 0;
  if (Result < 0) return Cut("Cannot write " + FPath + ": " + Reason(Result));
  if (FIo->error < 0) return Cut("Cannot write " + FPath + ": " + Reason(FIo->error));
  FLastIndex = Index;
  ++FFramesWritten;
  return true;
}

bool TAviWriter::Finish() {
  if (!FOutput) return false;
  if (const int Result = av_write_trailer(FOutput); Result < 0)
    return Cut("Cannot complete " + FPath + ": " + Reason(Result));
  avio_flush(FIo);
  if (FIo->error < 0) return Cut("Cannot complete " + FPath + ": " + Reason(FIo->error));
  CloseOutput();
  FFile.Close();
  std::error_code Error;
  std::filesystem::rename(TemporaryName(FPath), FPath, Error);
  if (Error) {
    // The movie is whole: it stays under its working name, where the next movie of that name
    // recovers it, rather than going with the name it could not take; unless that went too (its
    // folder removed while it recorded).
    // The rename's reason is read before the working file is looked for, with an error code of
    // its own: the look clears the code it is given and, in the same expression, may run first,
    // which made the reason read "Success".
    const std::string RenameReason = Error.message();
    const std::string Temporary = TemporaryName(FPath);
    std::error_code Missing;
    FError =
        "Cannot name the movie " + FPath + ": " + RenameReason +
        (std::filesystem::exists(Temporary, Missing) ? "; it is kept as " + Temporary : "; nothing was kept");
    KORCAM_CAPTURE_TRACE(Avi, FPath + ": " + FError);
    return false;
  }
  return true;
}
