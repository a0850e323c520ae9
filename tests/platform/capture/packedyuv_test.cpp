// The packed YUV row converter against BT.601 in floating point, and its vector steps against its
// plain loop: every layout, both depths, rows that are whole steps and rows with a tail.
#include "platform/capture/packedyuv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Studio-range BT.601, exactly: the oracle the fixed-point weights approximate.
void Reference(int Y, int U, int V, int Rgb[3]) {
  const double L = 255.0 / 219.0 * (Y - 16), Cb = 255.0 / 224.0 * (U - 128), Cr = 255.0 / 224.0 * (V - 128);
  const double Red = L + 1.402 * Cr, Green = L - 0.344136 * Cb - 0.714136 * Cr, Blue = L + 1.772 * Cb;
  const double Channels[3] = {Blue, Green, Red};
  for (int Index = 0; Index < 3; ++Index)
    Rgb[Index] = int(std::lround(std::clamp(Channels[Index], 0.0, 255.0)));
}

// One pair of pixels in Layout.
void PutPair(TPackedYuvLayout Layout, uint8_t* Pair, int Y0, int Y1, int U, int V) {
  if (Layout == TPackedYuvLayout::Yuyv) {
    Pair[0] = uint8_t(Y0), Pair[1] = uint8_t(U), Pair[2] = uint8_t(Y1), Pair[3] = uint8_t(V);
  } else {
    Pair[0] = uint8_t(U), Pair[1] = uint8_t(Y0), Pair[2] = uint8_t(V), Pair[3] = uint8_t(Y1);
  }
}

struct TLayoutCase {
  const char* Name;
  TPackedYuvLayout Layout;
};
constexpr TLayoutCase Layouts[] = {{"YUY2", TPackedYuvLayout::Yuyv}, {"UYVY", TPackedYuvLayout::Uyvy}};

TEST(PackedYuv, EverySampleIsWithinOneOfExactBt601) {
  // Luma, blue and red difference over their whole ranges in steps of 5, a row of pairs each
  // (two lumas per pair: Y and Y + 1), so both pixels of a pair and the clamping at both ends of
  // every channel are met.
  for (const TLayoutCase& Case : Layouts) {
    SCOPED_TRACE(Case.Name);
    std::vector<uint8_t> Row;
    std::vector<int> Samples;  // Y, U, V of each pixel
    for (int Y = 0; Y < 255; Y += 5)
      for (int U = 0; U < 256; U += 5)
        for (int V = 0; V < 256; V += 5) {
          Row.resize(Row.size() + 4);
          PutPair(Case.Layout, &Row[Row.size() - 4], Y, Y + 1, U, V);
          Samples.insert(Samples.end(), {Y, U, V, Y + 1, U, V});
        }
    const int Width = int(Samples.size() / 3);
    std::vector<uint8_t> Out(size_t(Width) * 4);
    ConvertPackedYuvRow(Case.Layout, Row.data(), Out.data(), Width, 32);
    int Worst = 0;
    for (int X = 0; X < Width; ++X) {
      int Expected[3];
      Reference(Samples[size_t(X) * 3], Samples[size_t(X) * 3 + 1], Samples[size_t(X) * 3 + 2], Expected);
      for (int Channel = 0; Channel < 3; ++Channel)
        Worst = std::max(Worst, std::abs(Out[size_t(X) * 4 + size_t(Channel)] - Expected[Channel]));
      ASSERT_EQ(Out[size_t(X) * 4 + 3], 255) << X;
    }
    EXPECT_LE(Worst, 1);
  }
}

TEST(PackedYuv, VectorStepsAndThePlainLoopGiveTheSameBytesAtBothDepths) {
  // Widths of whole steps of eight, with a tail of 2 to 6, below one step, and across the 24-bit
  // conversion's chunks of 64: each pixel must come out as the same pair converted alone (a row
  // of one pair never reaches the vector steps).
  for (const TLayoutCase& Case : Layouts) {
    for (const int Width : {2, 6, 8, 14, 64, 70, 134}) {
      for (const int Bits : {32, 24}) {
        SCOPED_TRACE(std::string(Case.Name) + " width " + std::to_string(Width) + " at " +
                     std::to_string(Bits));
        std::vector<uint8_t> Row(size_t(Width) * 2);
        uint32_t State = uint32_t(Width * 7 + Bits);
        for (uint8_t& Byte : Row) {
          State = State * 1664525u + 1013904223u;
          Byte = uint8_t(State >> 24);
        }
        const size_t Bytes = size_t(Bits / 8);
        // One byte of room after the row: nothing is written past it.
        std::vector<uint8_t> Out(size_t(Width) * Bytes + 1, 0xCD);
        ConvertPackedYuvRow(Case.Layout, Row.data(), Out.data(), Width, Bits);
        EXPECT_EQ(Out.back(), 0xCD);
        for (int Pair = 0; Pair < Width / 2; ++Pair) {
          uint8_t Alone[8];
          ConvertPackedYuvRow(Case.Layout, &Row[size_t(Pair) * 4], Alone, 2, Bits);
          ASSERT_EQ(0, std::memcmp(&Out[size_t(Pair) * 2 * Bytes], Alone, 2 * Bytes)) << "pair " << Pair;
        }
      }
    }
  }
}

}  // namespace
