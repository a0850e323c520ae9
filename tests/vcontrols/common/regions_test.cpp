// Regions from pictures and the streamed bytes of a region.

#include "vcontrols/common/regions.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "tests/vcontrols/imaging/image_support.h"
#include "vcontrols/imaging/keyeddraw.h"

namespace {

// Reads the region's rectangles through GdiGetRegion; a null handle gives an empty list, so a case
// that expects no region compares equal to its empty Expected.
std::vector<RECT> RectsOf(HRGN Region) {
  return Region ? GdiGetRegion(Region)->Rects() : std::vector<RECT>{};
}

TEST(RegionsTest, RegionFromPictureRuns) {
  struct TCase {
    const char* Name;
    int32_t Width;
    std::vector<uint8_t> Levels;  // grey level per pixel
    TColor Key;
    // Rectangles are left, top, right, bottom, with right and bottom exclusive; rows 0 and 1 of
    // the fourth case share the run at columns 1 and 2, so they merge into {1, 0, 3, 2}.
    std::vector<RECT> Expected;  // banded rectangles
  } Cases[] = {
      {"every pixel the key: no region", 3, {5, 5, 5, 5, 5, 5}, -1, {}},
      {"one row, middle run", 5, {0, 9, 9, 9, 0}, -1, {{1, 0, 4, 1}}},
      {"key given explicitly", 3, {0, 9, 9}, 0x090909, {{0, 0, 1, 1}}},
      {"runs per row, equal rows merge into a band",
       4,
       {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1},
       -1,
       {{1, 0, 3, 2}, {0, 2, 3, 3}}},
      {"a system colour matches no pixel", 2, {0, 9}, clBtnFace, {{0, 0, 2, 1}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestImage Image(C.Width, int32_t(C.Levels.size()) / C.Width);
    for (size_t I = 0; I < C.Levels.size(); ++I)
      Image.SetColor(int32_t(I) % C.Width, int32_t(I) / C.Width, C.Levels[I] * 0x010101u);
    // In the cases with key -1, the expected rectangles leave out exactly the pixels that match
    // the top-left pixel, so a one-colour picture must give a null handle rather than an empty
    // region.
    HRGN Region = RegionFromRaster(Image.Raster(), C.Key);
    EXPECT_EQ(Region == nullptr, C.Expected.empty());
    EXPECT_EQ(RectsOf(Region), C.Expected);
    if (Region) DeleteObject(Region);
  }
  EXPECT_EQ(RegionFromRaster(TvcRaster{}, -1), nullptr);
}

// WriteRegionBytes puts a four-byte count before the region data, ReadRegionBytes takes it off
// again, and RegionFromBytes rebuilds a region that EqualRgn finds equal to the first.
TEST(RegionsTest, StreamedBytes) {
  // No region: exactly four zero bytes, read back as none.
  TMemoryStream Empty;
  WriteRegionBytes(Empty, {});
  ASSERT_EQ(Empty.Size(), 4);
  EXPECT_EQ(
      std::vector<uint8_t>(static_cast<uint8_t*>(Empty.Memory()), static_cast<uint8_t*>(Empty.Memory()) + 4),
      (std::vector<uint8_t>{0, 0, 0, 0}));
  Empty.SetPosition(0);
  EXPECT_TRUE(ReadRegionBytes(Empty).empty());

  // Seven bands make 32 + 7 x 16 = 144 bytes of region data, 148 streamed.
  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  for (int32_t Band = 0; Band < 7; ++Band) {
    // Band B covers columns B to 12 - B of row B, widths 13 down to 1, so no two rows merge and
    // the region keeps seven rectangles.
    HRGN Row = CreateRectRgn(Band, Band, 13 - Band, Band + 1);
    CombineRgn(Region, Region, Row, RGN_OR);
    DeleteObject(Row);
  }
  const std::vector<uint8_t> Bytes = CaptureRegionBytes(Region);
  ASSERT_EQ(Bytes.size(), 144u);
  EXPECT_EQ(Bytes[0], 32);  // header size
  EXPECT_EQ(Bytes[4], 1);   // rectangles
  EXPECT_EQ(Bytes[8], 7);   // count
  TMemoryStream Stream;
  WriteRegionBytes(Stream, Bytes);
  EXPECT_EQ(Stream.Size(), 148);
  Stream.SetPosition(0);
  const std::vector<uint8_t> Read = ReadRegionBytes(Stream);
  EXPECT_EQ(Read, Bytes);
  HRGN Again = RegionFromBytes(Read);
  ASSERT_NE(Again, nullptr);
  EXPECT_TRUE(EqualRgn(Region, Again));
  DeleteObject(Again);
  DeleteObject(Region);
}

TEST(RegionsTest, ReadingRefusesCountsPastTheData) {
  // 0x30 claims 48 bytes where only 3 follow, and 0xF0 0xFF 0xFF 0xFF read little-endian is a
  // negative count; both must throw EReadError.
  const uint8_t Claims[] = {0x30, 0, 0, 0, 1, 2, 3};
  const uint8_t Negative[] = {0xF0, 0xFF, 0xFF, 0xFF};
  for (auto [data, size] : {std::pair{Claims, sizeof Claims}, {Negative, sizeof Negative}}) {
    TMemoryStream Stream;
    Stream.WriteBuffer(data, int32_t(size));
    Stream.SetPosition(0);
    EXPECT_THROW(ReadRegionBytes(Stream), EReadError);
  }
  EXPECT_EQ(RegionFromBytes({1, 2, 3}), nullptr);
}

}  // namespace
