/*
 * Builds the in-memory BMP frame buffer's pieces: padded row strides, an uncompressed info header
 * whose image size drops to 0 when out of range, a file header written byte by byte, the frame
 * kind each compression code selects, and a decompressor handle closed on replacement.
 */
#include "app/webcam/capturetypes.h"

#include <cstdlib>
#include <cstring>

#include "platform/capture/fourcc.h"

int32_t DibRowStride(int32_t Bits) {
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits is 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  return ((Bits + 31) / 32) * 4;
}

void FillBitmapInfoHeader(BITMAPINFOHEADER& Header, int32_t Width, int32_t Height, int32_t BitCount) {
  Header = BITMAPINFOHEADER{};
  Header.biSize = sizeof(BITMAPINFOHEADER);
  Header.biWidth = Width;
  Header.biHeight = Height;
  Header.biPlanes = 1;
  Header.biBitCount = WORD(BitCount);
  Header.biCompression = BI_RGB;
  // A negative or absurd size (a hand-edited settings file) asks for nothing rather than for a
  // wrapped huge image.
  const int64_t Size = ((int64_t(BitCount) * Width + 31) / 32) * 4 * Height;
  // With 24 bits, width 640 and height 480, the stride is 1920 and the size 921600; a negative
  // height gives a negative Size and so 0.
  Header.biSizeImage = Size > 0 && Size <= INT32_MAX ? DWORD(Size) : 0;
}

void DescribeBottomUpRows(BITMAPINFO& Info, int32_t Width, int32_t Height) {
  Info = BITMAPINFO{};
  FillBitmapInfoHeader(Info.bmiHeader, Width, Height, 24);
}

int32_t PixelFormatKind(DWORD Compression) {
  switch (Compression) {
    case BI_RGB:
    case BI_BITFIELDS:
      return FrameKindCopy;
    case mmioFOURCC('Y', 'U', 'Y', '2'):
      return FrameKindYUY2;
    case mmioFOURCC('U', 'Y', 'V', 'Y'):
      return FrameKindUYVY;
    case mmioFOURCC('Y', '4', '1', 'P'):
      return FrameKindY41P;
    case mmioFOURCC('Y', '8', ' ', ' '):
      return FrameKindY8;
    default:
      return FrameKindDecompress;
  }
}

namespace {

// Stores little-endian byte by byte, so fields at unaligned offsets such as 2 need no aligned
// access.
void Put16(uint8_t* At, uint16_t Value) {
  At[0] = uint8_t(Value);
  At[1] = uint8_t(Value >> 8);
}

void Put32(uint8_t* At, uint32_t Value) {
  for (int Byte = 0; Byte < 4; ++Byte) At[Byte] = uint8_t(Value >> (8 * Byte));
}

}  // namespace

void WriteFrameBufferHeaders(uint8_t* Image, uint32_t FileSize, const BITMAPINFOHEADER& Header,
                             const uint8_t* ColorTable, size_t ColorTableBytes) {
  Put16(Image, 0x4D42);  // "BM"
  Put32(Image + 2, FileSize);
  Put32(Image + 6, 0);
  // The pixel offset, 14 + 40 + the table's bytes, puts the rows right after the colour table.
  Put32(Image + 10, uint32_t(BitmapFileHeaderSize + sizeof(BITMAPINFOHEADER) + ColorTableBytes));
  std::memcpy(Image + BitmapFileHeaderSize, &Header, sizeof Header);
  if (ColorTable && ColorTableBytes != 0)
    std::memcpy(Image + BitmapFileHeaderSize + sizeof Header, ColorTable, ColorTableBytes);
}

void TDecompressorHandle::Adopt(HIC Handle) {
  // Adopting the handle already held must return early, or Reset would close the very handle being
  // adopted.
  if (Handle == FHandle) return;
  Reset();
  FHandle = Handle;
}

void TDecompressorHandle::Reset() {
  if (FHandle) ICClose(FHandle);
  FHandle = nullptr;
}
