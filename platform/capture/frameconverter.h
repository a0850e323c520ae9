#pragma once
// Pixel format and size conversion of one picture with libswscale, keeping the conversion
// context between frames. Colour ranges are set explicitly: studio-range BT.601 for the packed
// YUV formats, full range for grey and JPEG, so every source is read as its format means.
//
// A conversion to RGB rows at the source's own size, from a format whose chroma is not shared
// between rows (packed YUV 4:2:2 and 4:1:1, grey, RGB, planar YUV without vertical subsampling),
// makes each row from its own source row alone. Such a frame is cut into horizontal slices,
// each converted by a context of its own on the shared slice workers: the bytes are those of the
// whole frame converted at once, and nothing is copied. The packed YUV 4:2:2 layouts cameras send
// (YUY2, UYVY) convert to RGB rows by a row converter of their own, not by libswscale.

#include <array>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SwsContext;

class TFrameConverter {
 public:
  TFrameConverter() = default;
  ~TFrameConverter();
  TFrameConverter(const TFrameConverter&) = delete;
  TFrameConverter& operator=(const TFrameConverter&) = delete;

  // Writes Source as Width x Height pixels of Target into the planes. A negative stride with the
  // plane pointing at the last row writes the picture bottom-up (a DIB). False when libswscale
  // cannot convert between the two.
  bool Convert(const AVFrame& Source, AVPixelFormat Target, int Width, int Height, uint8_t* const Planes[4],
               const int Strides[4]);

  // Whether a conversion of a Source picture (format, range and size) to Width x Height of Target
  // reads nothing but the pixels of its rows (the row converter of the packed YUV layouts). Such
  // a picture may end where its last row does; libswscale's readers take whole blocks and may
  // look past it.
  static bool ReadsRowsOnly(int SourceFormat, bool FullRange, int SourceWidth, int SourceHeight,
                            AVPixelFormat Target, int Width, int Height);

  // Convenience: a bottom-up DIB of 24 or 32 bits per pixel at Bits, rows padded to 4 bytes.
  bool ConvertToDib(const AVFrame& Source, int Width, int Height, int BitCount, uint8_t* Bits);

  // How many slices a frame that can be cut is cut into: 0 (the default) chooses by the frame's
  // size and the processors, 1 converts every frame whole.
  void SetSliceCount(int Count) { FSliceCount = Count; }

 private:
  // The slices this conversion is cut into (1: whole).
  int Slices(const AVFrame& Source, AVPixelFormat Target, int Width, int Height) const;
  // The packed YUV layouts of ConvertsByRows, by the row converter of their own.
  bool ConvertByRows(const AVFrame& Source, AVPixelFormat Target, int Slices, uint8_t* const Planes[4],
                     const int Strides[4]);
  bool ConvertSliced(const AVFrame& Source, AVPixelFormat Target, int Slices, uint8_t* const Planes[4],
                     const int Strides[4]);

  SwsContext* FContext = nullptr;
  int FSliceCount = 0;
  // The slices' contexts, kept between frames; FSliceKey is what they were made for.
  std::vector<SwsContext*> FSliceContexts;
  std::array<int, 6> FSliceKey{};
  int FSourceWidth = 0, FSourceHeight = 0, FSourceFormat = -1, FSourceRange = -1;
  int FTargetWidth = 0, FTargetHeight = 0, FTargetFormat = -1;
};
