#pragma once
// One frame of a capture format as an FFmpeg picture, so one conversion path (libswscale) serves
// the decompressors, the AVI writer and the V4L2 driver. libswscale's readers take whole blocks of
// pixels and so read a little past a picture's last row: a raw layout is described where it lies
// when the caller's buffer goes on for that padding past the frame, else it is copied into a
// buffer of our own that does; JPEG and Y41P go through FFmpeg's decoders, single-threaded so
// that every run gives the same pixels. In steady state no frame-sized memory is allocated: the
// input buffer is kept and the decoders reuse their picture pools.

#include <cstdint>
#include <vector>

#include "platform/capture/videoformat.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVBufferRef;

class TFrameDecoder {
 public:
  TFrameDecoder();
  ~TFrameDecoder();
  TFrameDecoder(const TFrameDecoder&) = delete;
  TFrameDecoder& operator=(const TFrameDecoder&) = delete;

  // Prepares for frames of Format; false when this library cannot read it (see
  // IsReadableVideoFormat). Configuring the same format again keeps the decoder.
  bool Configure(const BITMAPINFOHEADER& Format);
  const BITMAPINFOHEADER& Format() const { return FFormat; }

  // The picture of one frame of the configured format in Data (Size bytes available; a JPEG may
  // use fewer). Readable, where more than Size, is how many bytes at Data may be read: a raw
  // frame with RawReadPadding of them or more past its end is read in place, so the picture
  // refers to Data. Valid until the next call or Configure, and while Data is. Null when the
  // frame cannot be read: too few bytes, a broken JPEG, nothing configured.
  // RowsOnly says that the picture's reader reads nothing past its rows (see
  // TFrameConverter::ReadsRowsOnly): a raw frame is then read where it lies whatever follows it.
  enum class TReader { Blocks, RowsOnly };
  const AVFrame* Decode(const uint8_t* Data, size_t Size, size_t Readable = 0,
                        TReader Reader = TReader::Blocks);
  // What a raw frame's buffer must hold past the frame to be read where it lies.
  static size_t RawReadPadding();
  // The pixel format (an AVPixelFormat) and the range a raw frame of the configured format is
  // read in; -1 for a format that goes through a decoder (JPEG, Y41P) or none configured.
  int RawPixelFormat() const;
  bool RawFullRange() const;

 private:
  void Release();
  const AVFrame* DecodeWithCodec(const uint8_t* Data, size_t Size);

  BITMAPINFOHEADER FFormat{};
  TVideoCode FCode = TVideoCode::Unknown;
  AVCodecContext* FCodec = nullptr;
  AVFrame* FPicture = nullptr;
  AVPacket* FPacket = nullptr;
  // The frame with the zeroed padding FFmpeg's readers may look into (a raw frame whose own
  // buffer ends with it); for a compressed frame,
  // wrapped once in a buffer reference that does not own it, so the decoder copies nothing.
  std::vector<uint8_t> FInput;
  AVBufferRef* FInputReference = nullptr;
};

// The length of the JPEG image at the start of Data: up to and including its end-of-image
// marker, or Size when there is none. Camera drivers hand out JPEG frames in buffers of the
// largest size; the decoder is given only the image.
size_t JpegImageLength(const uint8_t* Data, size_t Size);
