/*
 * Decompresses one camera frame of a packed or JPEG format into 24- or 32-bit RGB rows of the same
 * size. Accepts, Produces and ProposedOutput judge formats and keep no state. Begin checks the
 * format pair and prepares the FFmpeg decoder. Decompress checks the pair again on every frame.
 * JPEG frames go straight into the rows through FJpeg; other formats become a picture in FDecoder
 * that FConverter writes bottom-up or top-down, by the sign of the output height.
 */
#include "platform/capture/decompressor.h"

#include <cstdlib>

#include "platform/capture/videoformat.h"

bool TDecompressor::Accepts(const BITMAPINFOHEADER& Input) {
  return Input.biCompression != BI_RGB && IsReadableVideoFormat(Input);
}

bool TDecompressor::Produces(const BITMAPINFOHEADER& Input, const BITMAPINFOHEADER& Output) {
  return Accepts(Input) && Output.biCompression == BI_RGB &&
         (Output.biBitCount == 24 || Output.biBitCount == 32) && Output.biWidth == Input.biWidth &&
         std::abs(Output.biHeight) == std::abs(Input.biHeight);
}

BITMAPINFOHEADER TDecompressor::ProposedOutput(const BITMAPINFOHEADER& Input) {
  int BitCount = 24;
  switch (Input.biCompression) {
    case FOURCC_YUY2:
    case FOURCC_UYVY:
    case FOURCC_Y41P:
    case FOURCC_Y8:
      BitCount = 32;
      break;
    default:
      break;
  }
  return MakeVideoFormat(BI_RGB, Input.biWidth, std::abs(Input.biHeight), BitCount);
}

bool TDecompressor::Begin(const BITMAPINFOHEADER& Input, const BITMAPINFOHEADER& Output) {
  // JPEG frames need no decoder of FFmpeg's (see Decompress).
  FBegun = Produces(Input, Output) &&
           (VideoCodeOf(Input.biCompression) == TVideoCode::Mjpeg || FDecoder.Configure(Input));
  return FBegun;
}

bool TDecompressor::Decompress(const BITMAPINFOHEADER& Input, const uint8_t* Data,
                               const BITMAPINFOHEADER& Output, uint8_t* Bits) {
  if (!Data || !Bits || !Produces(Input, Output)) return false;
  // A header whose biSizeImage is 0 gives no byte count, so the count is reckoned from the
  // compression, width, height and bit count.
  size_t Available = Input.biSizeImage;
  if (Available == 0)
    Available = VideoImageSize(Input.biCompression, Input.biWidth, Input.biHeight, Input.biBitCount);
  const int Width = Output.biWidth;
  const int Height = std::abs(Output.biHeight);
  if (VideoCodeOf(Input.biCompression) == TVideoCode::Mjpeg) {
    const ptrdiff_t Stride = VideoRowStride(Width, Output.biBitCount);
    // A positive height is a bottom-up DIB: writing starts at the last row with a negative stride.
    // For example, 640 pixels at 24 bits give a stride of 1920, so a 480-row frame starts at Bits
    // + 479 * 1920.
    return Output.biHeight > 0
               ? FJpeg.Decode(Data, Available, Width, Height, Bits + (Height - 1) * Stride, -Stride,
                              Output.biBitCount)
               : FJpeg.Decode(Data, Available, Width, Height, Bits, Stride, Output.biBitCount);
  }
  // Configure keeps the decoder when the format is unchanged, so calling it on every frame lets
  // Decompress work without a Begin.
  if (!FDecoder.Configure(Input)) return false;
  const AVPixelFormat Target = Output.biBitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
  // A frame converted by rows is read where it lies: the frame record says nothing of what
  // follows the frame, and the copy that would give libswscale's block readers their padding
  // cost a camera's every frame a pass over its bytes.
  const int SourceHeight = std::abs(Input.biHeight);
  const TFrameDecoder::TReader Reader =
      TFrameConverter::ReadsRowsOnly(FDecoder.RawPixelFormat(), FDecoder.RawFullRange(), Input.biWidth,
                                     SourceHeight, Target, Width, Height)
          ? TFrameDecoder::TReader::RowsOnly
          : TFrameDecoder::TReader::Blocks;
  // A Readable of 0 means that only Available bytes at Data are known to be readable.
  const AVFrame* Picture = FDecoder.Decode(Data, Available, 0, Reader);
  if (!Picture) return false;
  if (Output.biHeight > 0) return FConverter.ConvertToDib(*Picture, Width, Height, Output.biBitCount, Bits);
  // Top-down output uses a positive stride from the first row, because ConvertToDib always writes
  // bottom-up.
  const int Stride = int(VideoRowStride(Width, Output.biBitCount));
  uint8_t* const Planes[4] = {Bits, nullptr, nullptr, nullptr};
  const int Strides[4] = {Stride, 0, 0, 0};
  return FConverter.Convert(*Picture, Target, Width, Height, Planes, Strides);
}
