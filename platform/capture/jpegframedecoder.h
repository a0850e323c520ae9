#pragma once
// A camera's JPEG frames decoded by libjpeg-turbo straight into blue-first rows of 24 or 32 bits,
// bottom-up or top-down: its vector code decodes, upsamples the chroma and converts to RGB in
// one pass, where FFmpeg's decoder followed by a conversion of its YUV planes took two.
//
// A frame is decoded only when it is one whole picture of the expected size: a frame cut short
// or damaged (what libjpeg would only warn about) is refused rather than shown or recorded half
// grey, and one of another size would not fit the rows.

#include <cstddef>
#include <cstdint>

struct TJpegDecompressor;

class TJpegFrameDecoder {
 public:
  TJpegFrameDecoder() = default;
  ~TJpegFrameDecoder();
  TJpegFrameDecoder(const TJpegFrameDecoder&) = delete;
  TJpegFrameDecoder& operator=(const TJpegFrameDecoder&) = delete;

  // Decodes the JPEG image at the start of Data (Size bytes: drivers hand out JPEG frames in
  // buffers of the largest size, and only the image is read) into Width x Height pixels of
  // BitCount (24: B, G, R; 32: B, G, R, 255), row y at Top + y x Stride (a negative Stride with
  // Top at the last row of a buffer writes a bottom-up bitmap). False when it is no whole JPEG
  // picture of that size; the rows may then hold part of one.
  bool Decode(const uint8_t* Data, size_t Size, int Width, int Height, uint8_t* Top, ptrdiff_t Stride,
              int BitCount);

 private:
  TJpegDecompressor* FJpeg = nullptr;
};
