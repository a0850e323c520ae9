// The frame converter cut into slices: the same bytes as the whole frame converted at once, for
// every source format that is cut, at odd sizes and slice counts that leave slices of different
// heights, top-down and bottom-up; and the slice workers under jobs from several threads.
#include "platform/capture/frameconverter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/capture/ffmpeg.h"
#include "platform/capture/sliceworkers.h"

namespace {

struct TFrameDeleter {
  void operator()(AVFrame* Frame) const { av_frame_free(&Frame); }
};
using TFramePointer = std::unique_ptr<AVFrame, TFrameDeleter>;

// A frame of Format filled with noise, so that every sample and every row differ.
TFramePointer NoiseFrame(AVPixelFormat Format, int Width, int Height, uint32_t Seed) {
  TFramePointer Frame(av_frame_alloc());
  Frame->format = Format;
  Frame->width = Width;
  Frame->height = Height;
  EXPECT_EQ(av_frame_get_buffer(Frame.get(), 0), 0);
  uint32_t State = Seed;
  const int ChromaShift = av_pix_fmt_desc_get(Format)->log2_chroma_h;
  for (int Plane = 0; Plane < av_pix_fmt_count_planes(Format); ++Plane)
    for (int Row = 0; Row < ((Plane == 1 || Plane == 2) ? AV_CEIL_RSHIFT(Height, ChromaShift) : Height);
         ++Row)
      for (int Byte = 0; Byte < Frame->linesize[Plane]; ++Byte) {
        State = State * 1664525u + 1013904223u;
        Frame->data[Plane][ptrdiff_t(Row) * Frame->linesize[Plane] + Byte] = uint8_t(State >> 24);
      }
  return Frame;
}

std::vector<uint8_t> Converted(TFrameConverter& Converter, const AVFrame& Frame, int BitCount,
                               bool BottomUp) {
  const int Stride = ((Frame.width * BitCount / 8) + 3) & ~3;
  std::vector<uint8_t> Bits(size_t(Stride) * size_t(Frame.height), 0xCD);
  if (BottomUp) {
    EXPECT_TRUE(Converter.ConvertToDib(Frame, Frame.width, Frame.height, BitCount, Bits.data()));
  } else {
    uint8_t* const Planes[4] = {Bits.data(), nullptr, nullptr, nullptr};
    const int Strides[4] = {Stride, 0, 0, 0};
    EXPECT_TRUE(Converter.Convert(Frame, BitCount == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, Frame.width,
                                  Frame.height, Planes, Strides));
  }
  return Bits;
}

TEST(FrameConverter, SlicedConversionGivesTheWholeFramesBytes) {
  const AVPixelFormat Formats[] = {
      AV_PIX_FMT_YUYV422,  AV_PIX_FMT_UYVY422, AV_PIX_FMT_YVYU422,  AV_PIX_FMT_GRAY8, AV_PIX_FMT_YUV422P,
      AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24};
  struct TSize {
    int Width, Height, Slices;
  };
  // Odd widths (a last pixel without its chroma pair), odd heights, slices of one row and of
  // unequal heights, and more slices than the workers have threads.
  const TSize Sizes[] = {{37, 5, 4}, {64, 48, 3}, {101, 77, 7}, {2, 9, 9}, {163, 31, 16}};
  for (const AVPixelFormat Format : Formats)
    for (const TSize& Size : Sizes) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(Format)) + " " + std::to_string(Size.Width) + "x" +
                   std::to_string(Size.Height) + " in " + std::to_string(Size.Slices));
      const TFramePointer Frame =
          NoiseFrame(Format, Size.Width, Size.Height, uint32_t(Size.Width * 31 + Format));
      TFrameConverter Whole, Sliced;
      Whole.SetSliceCount(1);
      Sliced.SetSliceCount(Size.Slices);
      for (const int BitCount : {24, 32})
        for (const bool BottomUp : {false, true})
          ASSERT_EQ(Converted(Sliced, *Frame, BitCount, BottomUp),
                    Converted(Whole, *Frame, BitCount, BottomUp))
              << BitCount << " bits" << (BottomUp ? ", bottom-up" : "");
    }
}

TEST(FrameConverter, CameraSizedFramesAreCutByThemselvesAndKeepTheirBytesFromFrameToFrame) {
  // 1281 x 721 YUY2, as a camera at that size would send it; the count is chosen by the frame.
  TFrameConverter Whole, Sliced;
  Whole.SetSliceCount(1);
  for (uint32_t Seed = 1; Seed <= 2; ++Seed) {
    const TFramePointer Frame = NoiseFrame(AV_PIX_FMT_YUYV422, 1281, 721, Seed);
    EXPECT_EQ(Converted(Sliced, *Frame, 32, true), Converted(Whole, *Frame, 32, true));
  }
}

TEST(FrameConverter, FramesThatCannotBeCutConvertWhole) {
  // Vertical chroma subsampling and a change of size: rows depend on their neighbours.
  TFrameConverter Whole, Sliced;
  Whole.SetSliceCount(1);
  Sliced.SetSliceCount(5);
  const TFramePointer Planar = NoiseFrame(AV_PIX_FMT_YUV420P, 66, 41, 7);
  EXPECT_EQ(Converted(Sliced, *Planar, 24, true), Converted(Whole, *Planar, 24, true));
  const TFramePointer Packed = NoiseFrame(AV_PIX_FMT_YUYV422, 64, 48, 8);
  std::vector<uint8_t> Small[2];
  TFrameConverter* Converters[2] = {&Whole, &Sliced};
  for (int Index = 0; Index < 2; ++Index) {
    Small[Index].assign(32 * 24 * 3, 0);
    uint8_t* const Planes[4] = {Small[Index].data(), nullptr, nullptr, nullptr};
    const int Strides[4] = {32 * 3, 0, 0, 0};
    ASSERT_TRUE(Converters[Index]->Convert(*Packed, AV_PIX_FMT_BGR24, 32, 24, Planes, Strides));
  }
  EXPECT_EQ(Small[0], Small[1]);
}

TEST(SliceWorkers, JobsFromSeveralThreadsRunEverySliceOnceBeforeTheyReturn) {
  TSliceWorkers Workers(3);
  constexpr int Jobs = 300;
  std::atomic<bool> Wrong{false};
  const auto Submit = [&](int Count) {
    for (int Job = 0; Job < Jobs; ++Job) {
      std::vector<std::atomic<int>> Runs(static_cast<size_t>(Count));
      Workers.Run(Count, [&](int Slice) { Runs[size_t(Slice)].fetch_add(1); });
      for (const std::atomic<int>& Ran : Runs)
        if (Ran.load() != 1) Wrong.store(true);
    }
  };
  std::thread Other(Submit, 5);
  Submit(9);
  Other.join();
  EXPECT_FALSE(Wrong.load());

  TSliceWorkers Alone(0);
  int Sum = 0;
  Alone.Run(4, [&](int Slice) { Sum += Slice + 1; });
  EXPECT_EQ(Sum, 10);
  EXPECT_EQ(Alone.Threads(), 1);
}

}  // namespace
