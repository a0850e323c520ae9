// The JPEG planes of a picture: the vector steps give the plain loop's bytes, and the planes of a
// picture encode to the same JPEG as its rows, whatever its size, the order of its rows and the
// bands they come in.

#include "platform/capture/jpegplanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/imagefile/jpegcodec.h"

namespace {

// Rows of Width x Height 24-bit pixels, top row first, without padding: noise over a gradient, so
// that neighbouring pixels differ and the averages round both ways.
std::vector<uint8_t> Picture(int Width, int Height, uint32_t Seed) {
  std::vector<uint8_t> Rows(size_t(Width) * size_t(Height) * 3);
  std::mt19937 Random(Seed);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      for (int Channel = 0; Channel < 3; ++Channel) {
        const int Base = (X * 255 / std::max(1, Width - 1) + Y * 3 + Channel * 80) % 256;
        Rows[(size_t(Y) * Width + X) * 3 + Channel] = uint8_t((Base + int(Random() % 31)) % 256);
      }
  // The extremes, where the weights' sums come nearest to their limits.
  if (!Rows.empty()) {
    std::memset(Rows.data(), 0, std::min<size_t>(Rows.size(), 9));
    std::memset(Rows.data() + Rows.size() - std::min<size_t>(Rows.size(), 9), 255,
                std::min<size_t>(Rows.size(), 9));
  }
  return Rows;
}

std::vector<uint8_t> Encoded(const uint8_t* Data, size_t Size) {
  return std::vector<uint8_t>(Data, Data + Size);
}

TEST(JpegPlanes, TheLayoutPadsToTheEncodersBlocks) {
  struct TCase {
    int Width, Height, LumaStride, ChromaStride, LumaRows;
  } Cases[] = {
      {1280, 720, 1280, 640, 720}, {1920, 1080, 1920, 960, 1088}, {1, 1, 16, 8, 16}, {17, 33, 32, 16, 48}};
  for (const TCase& Case : Cases) {
    const TJpegPlanes Layout = TJpegPlanes::For(Case.Width, Case.Height);
    EXPECT_EQ(Layout.LumaStride, Case.LumaStride);
    EXPECT_EQ(Layout.ChromaStride, Case.ChromaStride);
    EXPECT_EQ(Layout.LumaRows, Case.LumaRows);
    EXPECT_EQ(Layout.Bytes(),
              size_t(Case.LumaStride) * Case.LumaRows + size_t(Case.ChromaStride) * Case.LumaRows);
  }
}

// Every vector path the processor has, for every width up to a few vector steps and their tails,
// and a camera's, into planes aligned as a buffer of their own is and shifted off that by a byte:
// the plain loop's bytes.
TEST(JpegPlanes, VectorStepsGiveThePlainLoopsBytes) {
  std::vector<int> Widths;
  for (int Width = 1; Width <= 70; ++Width) Widths.push_back(Width);
  Widths.push_back(1280);
  for (const TJpegRowSteps Steps : {TJpegRowSteps::Avx2, TJpegRowSteps::Avx512}) {
    if (!JpegRowStepsAvailable(Steps)) continue;
    SCOPED_TRACE(Steps == TJpegRowSteps::Avx2 ? "AVX2" : "AVX-512");
    for (const int Width : Widths)
      for (const size_t Shift : {0, 1}) {
        SCOPED_TRACE(testing::Message() << Width << " pixels, shifted by " << Shift);
        const TJpegPlanes Layout = TJpegPlanes::For(Width, 2);
        const std::vector<uint8_t> Rows = Picture(Width, 2, uint32_t(Width));
        std::vector<uint8_t> Plain(Layout.Bytes(), 0x5A), Shifted(Layout.Bytes() + 1, 0xA5);
        uint8_t* const Vector = Shifted.data() + Shift;
        for (uint8_t* const Out : {Plain.data(), Vector})
          ConvertJpegRowPair(Layout, Rows.data(), Rows.data() + size_t(Width) * 3, Out,
                             Out + Layout.LumaStride, Out + Layout.CbOffset(), Out + Layout.CrOffset(),
                             Out == Vector ? Steps : TJpegRowSteps::Plain);
        // The rows the pair writes: two luma rows and the first row of each chroma plane.
        EXPECT_EQ(std::memcmp(Plain.data(), Vector, size_t(2) * Layout.LumaStride), 0);
        EXPECT_EQ(
            std::memcmp(Plain.data() + Layout.CbOffset(), Vector + Layout.CbOffset(), Layout.ChromaStride),
            0);
        EXPECT_EQ(
            std::memcmp(Plain.data() + Layout.CrOffset(), Vector + Layout.CrOffset(), Layout.ChromaStride),
            0);
      }
  }
}

// The planes encode to the bytes the encoder makes from the rows (its own conversion and
// downsampling), for sizes that need no padding and for odd ones, rows top-down and bottom-up, in
// bands of one row, of odd and even counts, and all at once.
TEST(JpegPlanes, PlanesEncodeToTheJpegOfTheRows) {
  TJpegCompressor* Compressor = JpegCompressorCreate();
  ASSERT_NE(Compressor, nullptr);
  struct TSize {
    int Width, Height;
  } Sizes[] = {{1, 1}, {2, 3}, {17, 9}, {33, 31}, {64, 48}, {321, 239}, {1280, 720}};
  for (const TSize& Size : Sizes)
    for (const int Band : {1, 2, 7, 16, 1 << 20})
      for (const bool BottomUp : {false, true}) {
        if (Size.Width * Size.Height > 100000 && Band < 16) continue;  // a camera's size: whole bands
        SCOPED_TRACE(std::to_string(Size.Width) + "x" + std::to_string(Size.Height) + ", bands of " +
                     std::to_string(Band) + (BottomUp ? ", bottom-up" : ""));
        const std::vector<uint8_t> Rows =
            Picture(Size.Width, Size.Height, uint32_t(Size.Width * 31 + Size.Height));
        const ptrdiff_t RowBytes = ptrdiff_t(Size.Width) * 3;
        // The same rows stored the other way up: the top row is then the last in memory.
        std::vector<uint8_t> Stored = Rows;
        if (BottomUp)
          for (int Y = 0; Y < Size.Height; ++Y)
            std::memcpy(Stored.data() + (Size.Height - 1 - Y) * RowBytes, Rows.data() + Y * RowBytes,
                        size_t(RowBytes));
        const uint8_t* Top = BottomUp ? Stored.data() + (Size.Height - 1) * RowBytes : Stored.data();
        const ptrdiff_t Step = BottomUp ? -RowBytes : RowBytes;

        const uint8_t* Data = nullptr;
        size_t Bytes = 0;
        ASSERT_EQ(
            JpegCompressorEncode(Compressor, Top, Step, Size.Width, Size.Height, jlBgr24, 91, &Data, &Bytes),
            0);
        const std::vector<uint8_t> FromRows = Encoded(Data, Bytes);

        const TJpegPlanes Layout = TJpegPlanes::For(Size.Width, Size.Height);
        std::vector<uint8_t> Planes(Layout.Bytes(), 0xEE);
        TJpegPlanesWriter Writer;
        Writer.Begin(Layout, Planes.data());
        for (int First = 0; First < Size.Height; First += Band)
          Writer.Add(Top + First * Step, Step, std::min(Band, Size.Height - First));
        ASSERT_TRUE(Writer.Finish());
        ASSERT_EQ(
            JpegCompressorEncodePlanes(Compressor, Planes.data(), Layout.LumaStride,
                                       Planes.data() + Layout.CbOffset(), Planes.data() + Layout.CrOffset(),
                                       Layout.ChromaStride, Size.Width, Size.Height, 91, &Data, &Bytes),
            0);
        EXPECT_EQ(Encoded(Data, Bytes), FromRows);
      }
  JpegCompressorDestroy(Compressor);
}

// A picture whose rows did not all come is not whole; a new one starts afresh.
TEST(JpegPlanes, APictureShortOfRowsIsNotWhole) {
  const TJpegPlanes Layout = TJpegPlanes::For(40, 30);
  const std::vector<uint8_t> Rows = Picture(40, 30, 5);
  std::vector<uint8_t> Planes(Layout.Bytes());
  TJpegPlanesWriter Writer;
  Writer.Begin(Layout, Planes.data());
  Writer.Add(Rows.data(), 120, 29);
  EXPECT_FALSE(Writer.Finish());
  EXPECT_FALSE(Writer.Finish()) << "nothing begun";
  Writer.Begin(Layout, Planes.data());
  Writer.Add(Rows.data(), 120, 30);
  Writer.Add(Rows.data(), 120, 30);  // past the picture: ignored
  EXPECT_TRUE(Writer.Finish());
}

}  // namespace
