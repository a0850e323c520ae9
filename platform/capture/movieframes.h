#pragma once
// Frames of a capture format as the rows a movie's JPEG encoder reads: blue-first pixels of 24 or
// 32 bits. Uncompressed rows are read where they lie, bottom-up or top-down as the format says:
// the encoder converts them to YUV itself, so nothing is copied or converted first. JPEG frames
// are decoded by libjpeg-turbo straight into blue-first rows; the packed and planar YUV formats
// and grey go through the frame decoder and libswscale. Decoding is a step of its own so that a
// stream can run it on another thread than the encoding.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/capture/frameconverter.h"
#include "platform/capture/framedecoder.h"
#include "platform/capture/jpegframedecoder.h"
#include "platform/capture/videoformat.h"

// One picture for the encoder: Top is its top row, Stride the step from a row to the one below
// (negative for bottom-up rows); BitCount 24 (B, G, R) or 32 (B, G, R and a byte not read). A
// picture in the JPEG's own samples has Planes set instead: Top is the start of its planes, laid
// out as TJpegPlanes::For the format's size says (jpegplanes.h).
struct TMoviePicture {
  const uint8_t* Top = nullptr;
  ptrdiff_t Stride = 0;
  int BitCount = 24;
  bool Planes = false;
};

class TMovieFrames {
 public:
  TMovieFrames() = default;
  TMovieFrames(const TMovieFrames&) = delete;
  TMovieFrames& operator=(const TMovieFrames&) = delete;

  // Prepares for frames of Format; false when this library cannot read it.
  bool Configure(const BITMAPINFOHEADER& Format);
  const BITMAPINFOHEADER& Format() const { return FFormat; }
  int Width() const { return FFormat.biWidth; }
  int Height() const;

  // Whether frames are read where they lie (uncompressed rows): Picture then needs no buffer.
  bool Direct() const { return FCode == TVideoCode::Rgb; }
  // The picture of the frame in Data (Size bytes; a JPEG may use fewer; Readable, where more, the
  // bytes that may be read there, so that a packed frame followed by the decoder's padding is
  // read in place). A direct frame's picture refers to Data; any other is decoded into Rows
  // (made as long as it must be; the caller keeps it for the next frames), which the picture
  // then refers to. False when the frame cannot be read: too few bytes, a broken JPEG or one of
  // another size.
  bool Picture(const uint8_t* Data, size_t Size, size_t Readable, std::vector<uint8_t>& Rows,
               TMoviePicture& Picture);

 private:
  BITMAPINFOHEADER FFormat{};
  TVideoCode FCode = TVideoCode::Unknown;
  TFrameDecoder FDecoder;
  TFrameConverter FConverter;
  TJpegFrameDecoder FJpeg;
};
