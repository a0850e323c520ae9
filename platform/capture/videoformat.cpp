/*
 * Sorts compression codes into TVideoCode families, so that aliases such as YUY2/YUYV and
 * Y8/Y800/GREY are treated alike. On that basis it derives each family's bit depth and frame size
 * in bytes and builds BITMAPINFOHEADER records. VideoImageSize returns 0 for anything it cannot
 * size, and both MakeVideoFormat and IsReadableVideoFormat rely on that 0.
 */
#include "platform/capture/videoformat.h"

#include <cstdlib>

TVideoCode VideoCodeOf(DWORD Compression) {
  switch (Compression) {
    case BI_RGB:
      return TVideoCode::Rgb;
    case FOURCC_YUY2:
    case FOURCC_YUYV:
      return TVideoCode::Yuy2;
    case FOURCC_UYVY:
      return TVideoCode::Uyvy;
    case FOURCC_Y41P:
      return TVideoCode::Y41p;
    case FOURCC_Y8:
    case FOURCC_Y800:
    case FOURCC_GREY:
      return TVideoCode::Grey;
    case FOURCC_MJPG:
      return TVideoCode::Mjpeg;
    default:
      return TVideoCode::Unknown;
  }
}

int VideoBitCount(DWORD Compression) {
  switch (VideoCodeOf(Compression)) {
    case TVideoCode::Rgb:
      return 24;
    case TVideoCode::Yuy2:
    case TVideoCode::Uyvy:
      return 16;
    case TVideoCode::Y41p:
      // Y41P packs 8 pixels into 12 bytes, which is 12 bits a pixel.
      return 12;
    case TVideoCode::Grey:
      return 8;
    case TVideoCode::Mjpeg:
      return 24;
    case TVideoCode::Unknown:
      return 0;
  }
  return 0;
}

DWORD VideoImageSize(DWORD Compression, LONG Width, LONG Height, int BitCount) {
  // A negative height marks top-down rows; only its magnitude counts for the size.
  const LONG Rows = std::labs(Height);
  if (Width <= 0 || Rows <= 0 || Width > MaxVideoDimension || Rows > MaxVideoDimension) return 0;
  switch (VideoCodeOf(Compression)) {
    case TVideoCode::Rgb:
      if (BitCount != 24 && BitCount != 32) return 0;
      return VideoRowStride(Width, BitCount) * DWORD(Rows);
    case TVideoCode::Yuy2:
    case TVideoCode::Uyvy:
      // Packed 4:2:2 formats carry pixels in pairs, so an odd width has no size.
      if (Width % 2 != 0) return 0;
      return VideoRowStride(Width, 16) * DWORD(Rows);
    case TVideoCode::Y41p:
      if (Width % 8 != 0) return 0;
      // For example, a 640×480 frame gives 640/8*12 = 960 bytes a row and 460800 in all.
      return DWORD(Width / 8 * 12) * DWORD(Rows);
    case TVideoCode::Grey:
      return VideoRowStride(Width, 8) * DWORD(Rows);
    case TVideoCode::Mjpeg:
      // A JPEG of a busy picture at high quality can outgrow the raw pixels; headers on top.
      return DWORD(Width) * DWORD(Rows) * 4 + 4096;
    case TVideoCode::Unknown:
      return 0;
  }
  return 0;
}

BITMAPINFOHEADER MakeVideoFormat(DWORD Compression, LONG Width, LONG Height, int BitCount) {
  BITMAPINFOHEADER Format{};
  Format.biSize = sizeof(BITMAPINFOHEADER);
  Format.biWidth = Width;
  Format.biHeight = Height;
  Format.biPlanes = 1;
  // BitCount 0 picks the family's usual depth; for example, YUY2 gets 16.
  Format.biBitCount = WORD(BitCount != 0 ? BitCount : VideoBitCount(Compression));
  Format.biCompression = Compression;
  // biSizeImage is 0 when the size rules reject the format.
  Format.biSizeImage = VideoImageSize(Compression, Width, Height, Format.biBitCount);
  return Format;
}

bool IsReadableVideoFormat(const BITMAPINFOHEADER& Format) {
  const TVideoCode Code = VideoCodeOf(Format.biCompression);
  if (Code == TVideoCode::Unknown) return false;
  // Only RGB may be top-down.
  if (Format.biHeight < 0 && Code != TVideoCode::Rgb) return false;
  if (Code == TVideoCode::Rgb) {
    if (Format.biBitCount != 24 && Format.biBitCount != 32) return false;
  } else if (Code != TVideoCode::Mjpeg && Format.biBitCount != VideoBitCount(Format.biCompression)) {
    return false;
  }
  // The size rules reject the rest, such as an odd YUY2 width or a Y41P width that is not a
  // multiple of 8.
  return VideoImageSize(Format.biCompression, Format.biWidth, Format.biHeight, Format.biBitCount) != 0;
}
