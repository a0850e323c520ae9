#include "platform/capture/frameconverter.h"

#include <algorithm>
#include <atomic>

#include "platform/capture/ffmpeg.h"
#include "platform/capture/packedyuv.h"
#include "platform/capture/sliceworkers.h"
#include "platform/capture/videoformat.h"

namespace {

bool IsFullRange(const AVFrame& Picture) {
  switch (Picture.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
    case AV_PIX_FMT_GRAY8:
      return true;
    default:
      return Picture.color_range == AVCOL_RANGE_JPEG;
  }
}

bool IsFullRangeTarget(AVPixelFormat Format) {
  const AVPixFmtDescriptor* Descriptor = av_pix_fmt_desc_get(Format);
  if (Descriptor && (Descriptor->flags & AV_PIX_FMT_FLAG_RGB)) return true;
  return Format == AV_PIX_FMT_YUVJ420P || Format == AV_PIX_FMT_YUVJ422P || Format == AV_PIX_FMT_YUVJ444P ||
         Format == AV_PIX_FMT_GRAY8;
}

// A context converting Width x SourceHeight pixels of Source's format to Width x Height of
// Target (Cached when it already does), with the colour ranges set; null when libswscale cannot.
SwsContext* PrepareContext(SwsContext* Cached, const AVFrame& Source, int SourceRange, int SourceHeight,
                           AVPixelFormat Target, int Width, int Height) {
  SwsContext* Context =
      sws_getCachedContext(Cached, Source.width, SourceHeight, AVPixelFormat(Source.format), Width, Height,
                           Target, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (!Context) return nullptr;
  const int* Coefficients = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(Context, Coefficients, SourceRange, Coefficients,
                           IsFullRangeTarget(Target) ? 1 : 0, 0, 1 << 16, 1 << 16);
  return Context;
}

// Sources whose rows convert on their own: each output row comes from its source row alone (no
// chroma shared with the rows around it, eight bits a sample, so no dither that follows the
// row's place in the picture). Packed 4:1:1 is left out: libswscale does not read it.
bool RowsConvertAlone(int Format) {
  switch (Format) {
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_UYVY422:
    case AV_PIX_FMT_YVYU422:
    case AV_PIX_FMT_GRAY8:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_RGB24:
      return true;
    default:
      return false;
  }
}

// The packed layouts cameras send, at studio range, to 32- or 24-bit rows of the same size: the
// row converter of their own (see packedyuv.h). An odd width leaves a last pixel without its
// pair, which libswscale handles.
bool ConvertsByRows(const AVFrame& Source, AVPixelFormat Target, int Width, int Height) {
  return TFrameConverter::ReadsRowsOnly(Source.format, IsFullRange(Source), Source.width, Source.height,
                                        Target, Width, Height);
}

// A slice has at least this many pixels, and a frame of fewer than two such slices converts
// whole: waking the workers, and the rows they leave in other processors' caches, cost about as
// much processor time as a slice's conversion (a 1280x720 YUY2 frame cut into four slices on four
// processors took half a millisecond more a frame than converted whole on one).
constexpr int64_t PixelsPerSlice = 1024 * 1024;
// Rows a slice has at least when the count is chosen by the frame's size.
constexpr int SliceRows = 32;

}  // namespace

bool TFrameConverter::ReadsRowsOnly(int SourceFormat, bool FullRange, int SourceWidth, int SourceHeight,
                                    AVPixelFormat Target, int Width, int Height) {
  return (SourceFormat == AV_PIX_FMT_YUYV422 || SourceFormat == AV_PIX_FMT_UYVY422) && !FullRange &&
         (Target == AV_PIX_FMT_BGRA || Target == AV_PIX_FMT_BGR24) && Width == SourceWidth &&
         Height == SourceHeight && Width % 2 == 0;
}

TFrameConverter::~TFrameConverter() {
  sws_freeContext(FContext);
  for (SwsContext* Context : FSliceContexts) sws_freeContext(Context);
}

int TFrameConverter::Slices(const AVFrame& Source, AVPixelFormat Target, int Width, int Height) const {
  if (FSliceCount == 1 || Width != Source.width || Height != Source.height ||
      !RowsConvertAlone(Source.format) || (Target != AV_PIX_FMT_BGR24 && Target != AV_PIX_FMT_BGRA))
    return 1;
  if (FSliceCount > 1) return std::min(FSliceCount, Height);
  const int64_t Pixels = int64_t(Width) * Height;
  if (Pixels < 2 * PixelsPerSlice) return 1;
  return std::max(
      1, std::min({SharedSliceWorkers().Threads(), Height / SliceRows, int(Pixels / PixelsPerSlice)}));
}

bool TFrameConverter::ConvertSliced(const AVFrame& Source, AVPixelFormat Target, int Count,
                                    uint8_t* const Planes[4], const int Strides[4]) {
  const int Width = Source.width, Height = Source.height;
  const int SourceRange = IsFullRange(Source) ? 1 : 0;
  const auto FirstRow = [&](int Slice) { return int(int64_t(Height) * Slice / Count); };
  const std::array<int, 6> Key = {Width, Height, Source.format, SourceRange, int(Target), Count};
  if (FSliceKey != Key) {
    FSliceKey = {};
    for (size_t Index = size_t(Count); Index < FSliceContexts.size(); ++Index)
      sws_freeContext(FSliceContexts[Index]);
    FSliceContexts.resize(size_t(Count), nullptr);
    for (int Slice = 0; Slice < Count; ++Slice) {
      const int Rows = FirstRow(Slice + 1) - FirstRow(Slice);
      FSliceContexts[size_t(Slice)] =
          PrepareContext(FSliceContexts[size_t(Slice)], Source, SourceRange, Rows, Target, Width, Rows);
      if (!FSliceContexts[size_t(Slice)]) return false;
    }
    FSliceKey = Key;
  }
  std::atomic<bool> Failed{false};
  SharedSliceWorkers().Run(Count, [&](int Slice) {
    const int First = FirstRow(Slice), Rows = FirstRow(Slice + 1) - First;
    const uint8_t* In[4] = {};
    uint8_t* Out[4] = {};
    for (int Plane = 0; Plane < 4; ++Plane) {
      if (Source.data[Plane]) In[Plane] = Source.data[Plane] + ptrdiff_t(First) * Source.linesize[Plane];
      if (Planes[Plane]) Out[Plane] = Planes[Plane] + ptrdiff_t(First) * Strides[Plane];
    }
    if (sws_scale(FSliceContexts[size_t(Slice)], In, Source.linesize, 0, Rows, Out, Strides) <= 0)
      Failed.store(true);
  });
  return !Failed.load();
}

bool TFrameConverter::ConvertByRows(const AVFrame& Source, AVPixelFormat Target, int Count,
                                    uint8_t* const Planes[4], const int Strides[4]) {
  const TPackedYuvLayout Layout =
      Source.format == AV_PIX_FMT_YUYV422 ? TPackedYuvLayout::Yuyv : TPackedYuvLayout::Uyvy;
  const int Bits = Target == AV_PIX_FMT_BGRA ? 32 : 24;
  const int Height = Source.height;
  const auto Rows = [&](int Slice) {
    const int First = int(int64_t(Height) * Slice / Count), Last = int(int64_t(Height) * (Slice + 1) / Count);
    for (int Row = First; Row < Last; ++Row)
      ConvertPackedYuvRow(Layout, Source.data[0] + ptrdiff_t(Row) * Source.linesize[0],
                          Planes[0] + ptrdiff_t(Row) * Strides[0], Source.width, Bits);
  };
  if (Count > 1)
    SharedSliceWorkers().Run(Count, Rows);
  else
    Rows(0);
  return true;
}

bool TFrameConverter::Convert(const AVFrame& Source, AVPixelFormat Target, int Width, int Height,
                              uint8_t* const Planes[4], const int Strides[4]) {
  if (Source.width <= 0 || Source.height <= 0 || Width <= 0 || Height <= 0) return false;
  const int Count = Slices(Source, Target, Width, Height);
  if (ConvertsByRows(Source, Target, Width, Height))
    return ConvertByRows(Source, Target, Count, Planes, Strides);
  if (Count > 1) return ConvertSliced(Source, Target, Count, Planes, Strides);
  const int SourceRange = IsFullRange(Source) ? 1 : 0;
  if (!FContext || FSourceWidth != Source.width || FSourceHeight != Source.height ||
      FSourceFormat != Source.format || FSourceRange != SourceRange || FTargetWidth != Width ||
      FTargetHeight != Height || FTargetFormat != Target) {
    FContext = PrepareContext(FContext, Source, SourceRange, Source.height, Target, Width, Height);
    FSourceFormat = -1;
    if (!FContext) return false;
    FSourceWidth = Source.width;
    FSourceHeight = Source.height;
    FSourceFormat = Source.format;
    FSourceRange = SourceRange;
    FTargetWidth = Width;
    FTargetHeight = Height;
    FTargetFormat = Target;
  }
  return sws_scale(FContext, Source.data, Source.linesize, 0, Source.height, Planes, Strides) > 0;
}

bool TFrameConverter::ConvertToDib(const AVFrame& Source, int Width, int Height, int BitCount,
                                   uint8_t* Bits) {
  if (BitCount != 24 && BitCount != 32) return false;
  const int Stride = int(VideoRowStride(Width, BitCount));
  uint8_t* const Planes[4] = {Bits + size_t(Height - 1) * Stride, nullptr, nullptr, nullptr};
  const int Strides[4] = {-Stride, 0, 0, 0};
  return Convert(Source, BitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, Width, Height, Planes, Strides);
}
