/*
 * Turns one capture frame into a picture for the movie encoder: Configure records the format and
 * its video code, and Picture then reads each frame by that code. Uncompressed rows are referenced
 * where they lie; JPEG frames go through the JPEG decoder, and other codes through the frame
 * decoder and converter, both into 24-bit rows in the caller's buffer. Picture refuses every frame
 * until a Configure succeeds.
 */
#include "platform/capture/movieframes.h"

#include <cstdlib>

#include "platform/capture/ffmpeg.h"

int TMovieFrames::Height() const {
  return std::abs(FFormat.biHeight);
}

bool TMovieFrames::Configure(const BITMAPINFOHEADER& Format) {
  // Reset first, so a failed Configure leaves Picture refusing every frame.
  FCode = TVideoCode::Unknown;
  if (!IsReadableVideoFormat(Format)) return false;
  FFormat = Format;
  const TVideoCode Code = VideoCodeOf(Format.biCompression);
  // Only codes other than JPEG and uncompressed rows need the frame decoder prepared.
  if (Code != TVideoCode::Mjpeg && Code != TVideoCode::Rgb && !FDecoder.Configure(Format)) {
    return false;
  }
  FCode = Code;
  return true;
}

bool TMovieFrames::Picture(const uint8_t* Data, size_t Size, size_t Readable, std::vector<uint8_t>& Rows,
                           TMoviePicture& Picture) {
  if (!Data || FCode == TVideoCode::Unknown) return false;
  if (FCode == TVideoCode::Rgb) {
    const ptrdiff_t Stride = VideoRowStride(FFormat.biWidth, FFormat.biBitCount);
    if (Size < size_t(Stride) * size_t(Height())) return false;
    // A positive height is a bottom-up bitmap: the picture's top row is the last in memory.
    const bool BottomUp = FFormat.biHeight > 0;
    // Example: a height of 480 and a stride of 1920 put Top at Data + 479 * 1920.
    Picture.Top = BottomUp ? Data + (Height() - 1) * Stride : Data;
    Picture.Stride = BottomUp ? -Stride : Stride;
    Picture.BitCount = FFormat.biBitCount;
    return true;
  }
  const size_t Bytes = size_t(Width()) * 3 * size_t(Height());
  if (Rows.size() < Bytes) Rows.resize(Bytes);
  if (FCode == TVideoCode::Mjpeg) {
    if (!FJpeg.Decode(Data, Size, Width(), Height(), Rows.data(), ptrdiff_t(Width()) * 3, 24)) return false;
  } else {
    const AVFrame* Frame = FDecoder.Decode(Data, Size, Readable);
    if (!Frame) return false;
    uint8_t* const Planes[4] = {Rows.data(), nullptr, nullptr, nullptr};
    const int Strides[4] = {Width() * 3, 0, 0, 0};
    if (!FConverter.Convert(*Frame, AV_PIX_FMT_BGR24, Width(), Height(), Planes, Strides)) return false;
  }
  Picture.Top = Rows.data();
  Picture.Stride = ptrdiff_t(Width()) * 3;
  Picture.BitCount = 24;
  return true;
}
