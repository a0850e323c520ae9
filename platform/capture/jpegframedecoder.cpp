/*
 * Decodes one JPEG frame into caller-provided rows, creating the decompressor on the first call
 * and keeping it across calls until destruction.
 */
#include "platform/capture/jpegframedecoder.h"

#include "platform/capture/framedecoder.h"
#include "platform/gdi/imagefile/jpegcodec.h"

TJpegFrameDecoder::~TJpegFrameDecoder() {
  JpegDecompressorDestroy(FJpeg);
}

bool TJpegFrameDecoder::Decode(const uint8_t* Data, size_t Size, int Width, int Height, uint8_t* Top,
                               ptrdiff_t Stride, int BitCount) {
  if (!Data || !Top || (BitCount != 24 && BitCount != 32)) return false;
  if (!FJpeg && !(FJpeg = JpegDecompressorCreate())) return false;
  TJpegHeaderInfo Header;
  if (JpegDecompressorReadHeader(FJpeg, Data, JpegImageLength(Data, Size), 1, &Header) != 0) return false;
  if (Header.Width != Width || Header.Height != Height) {
    // The header has been read but nothing will be decoded, so the decompressor is aborted before
    // returning.
    JpegDecompressorAbort(FJpeg);
    return false;
  }
  return JpegDecompressorDecode(FJpeg, Top, Stride, BitCount == 32 ? jlBgrx32 : jlBgr24) == 0;
}
