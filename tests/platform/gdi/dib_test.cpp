// Device-independent bitmaps: row order and padding, the GetDIBits/SetDIBits round trips the
// frame code relies on, colour tables, and what GetObject reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "tests/platform/gdi/pixel_support.h"

namespace {

BITMAPINFO Header24(int Width, int Height) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Width;
  Info.bmiHeader.biHeight = Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  return Info;
}

COLORREF Marker(int X, int Y) {
  return RGB(10 + X, 20 + Y, 30 + X * Y);
}

// Widths 1 to 5 cover every padding of 24-bit rows (3, 2, 1, 0, 3 bytes).
TEST(DibTest, SectionRowOrderAndPadding) {
  for (int Width = 1; Width <= 5; ++Width) {
    for (bool TopDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << "width " << Width << (TopDown ? " top-down" : " bottom-up"));
      const int Height = 3;
      BITMAPINFO Info = Header24(Width, TopDown ? -Height : Height);
      void* Bits = nullptr;
      HBITMAP Section = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
      ASSERT_NE(Section, nullptr);
      HDC DC = CreateCompatibleDC(nullptr);
      HGDIOBJ Old = SelectObject(DC, Section);
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) SetPixel(DC, X, Y, Marker(X, Y));
      size_t Stride = size_t(3 * Width + 3) & ~size_t(3);
      const auto* Memory = static_cast<const uint8_t*>(Bits);
      for (int Y = 0; Y < Height; ++Y) {
        const uint8_t* Row = Memory + Stride * size_t(TopDown ? Y : Height - 1 - Y);
        for (int X = 0; X < Width; ++X) {
          COLORREF C = Marker(X, Y);
          ASSERT_EQ(Row[X * 3], GetBValue(C));
          ASSERT_EQ(Row[X * 3 + 1], GetGValue(C));
          ASSERT_EQ(Row[X * 3 + 2], GetRValue(C));
        }
        for (size_t Pad = size_t(Width) * 3; Pad < Stride; ++Pad) ASSERT_EQ(Row[Pad], 0) << "pad";
      }
      DIBSECTION Described{};
      ASSERT_EQ(GetObject(Section, sizeof(Described), &Described), int(sizeof(DIBSECTION)));
      EXPECT_EQ(Described.dsBm.bmWidthBytes, LONG(Stride));
      EXPECT_EQ(Described.dsBm.bmBits, Bits);
      EXPECT_EQ(Described.dsBmih.biSizeImage, DWORD(Stride * Height));
      BITMAP Plain{};
      ASSERT_EQ(GetObject(Section, sizeof(Plain), &Plain), int(sizeof(BITMAP)));
      EXPECT_EQ(Plain.bmBitsPixel, 24);
      EXPECT_EQ(Plain.bmHeight, Height);
      SelectObject(DC, Old);
      DeleteDC(DC);
      DeleteObject(Section);
    }
  }
}

// The frame and watermark code: ask for the image size first, then read any bitmap as
// bottom-up 24-bit rows, change them, and write them back.
TEST(DibTest, GetDIBitsAndSetDIBitsRoundTrip) {
  struct TCase {
    const char* Name;
    int BitCount;
    bool TopDown;
  };
  const TCase Cases[] = {
      {"32 top-down", 32, true}, {"24 bottom-up", 24, false}, {"16", 16, false}, {"8 with table", 8, true}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const int Width = 5, Height = 3;
    TTestBitmap Source(Width, Height, Case.BitCount, Case.TopDown);
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X)
        SetPixel(Source.DC(), X, Y,
                 Case.BitCount == 8 ? RGB(255 * (X & 1), 0, 255 * (Y & 1)) : Marker(X * 8, Y * 8));
    std::vector<COLORREF> Expected;
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) Expected.push_back(Source.Pixel(X, Y));
    HDC Screen = CreateCompatibleDC(nullptr);
    BITMAPINFO Info = Header24(Width, Height);
    SelectObject(Source.DC(), GdiDefaultBitmap());  // GetDIBits wants it deselected
    ASSERT_NE(GetDIBits(Screen, Source.Bitmap(), 0, Height, nullptr, &Info, DIB_RGB_COLORS), 0);
    ASSERT_EQ(Info.bmiHeader.biSizeImage, 16u * Height);
    std::vector<uint8_t> Rows(Info.bmiHeader.biSizeImage, 0xEE);
    ASSERT_EQ(GetDIBits(Screen, Source.Bitmap(), 0, Height, Rows.data(), &Info, DIB_RGB_COLORS), Height);
    // Bottom row first.
    for (int Y = 0; Y < Height; ++Y)
      for (int X = 0; X < Width; ++X) {
        const uint8_t* P = Rows.data() + size_t(Height - 1 - Y) * 16 + size_t(X) * 3;
        ASSERT_EQ(RGB(P[2], P[1], P[0]), Expected[size_t(Y * Width + X)]) << X << "," << Y;
      }
    // Invert and write back.
    for (uint8_t& B : Rows) B = uint8_t(~B);
    ASSERT_EQ(SetDIBits(Screen, Source.Bitmap(), 0, Height, Rows.data(), &Info, DIB_RGB_COLORS), Height);
    SelectObject(Source.DC(), Source.Bitmap());
    if (Case.BitCount >= 24) {
      for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) ASSERT_EQ(Source.Pixel(X, Y), Marker(X * 8, Y * 8) ^ 0xFFFFFF);
    }
    DeleteDC(Screen);
  }
}

TEST(DibTest, PartialScanLines) {
  TTestBitmap Source(2, 4, 24, false);
  for (int Y = 0; Y < 4; ++Y) SetPixel(Source.DC(), 0, Y, RGB(Y, 0, 0));
  SelectObject(Source.DC(), GdiDefaultBitmap());
  BITMAPINFO Info = Header24(2, 4);
  std::vector<uint8_t> Rows(8 * 2);
  // Scan lines 1 and 2 from the bottom are picture rows 2 and 1.
  ASSERT_EQ(GetDIBits(Source.DC(), Source.Bitmap(), 1, 2, Rows.data(), &Info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Rows[2], 2);
  EXPECT_EQ(Rows[8 + 2], 1);
  EXPECT_EQ(GetDIBits(Source.DC(), Source.Bitmap(), 4, 2, Rows.data(), &Info, DIB_RGB_COLORS), 0);
  SelectObject(Source.DC(), Source.Bitmap());
}

TEST(DibTest, CreateDIBitmapFromBits) {
  const uint8_t Bits[] = {1, 2, 3, 4,  5,  6,  0, 0,   // bottom row: (3,2,1) (6,5,4)
                          7, 8, 9, 10, 11, 12, 0, 0};  // top row
  BITMAPINFO Info = Header24(2, 2);
  // A fresh memory DC holds a monochrome bitmap, so bitmaps compatible with it are monochrome.
  HDC Screen = CreateCompatibleDC(nullptr);
  HBITMAP Compatible = CreateCompatibleBitmap(Screen, 4, 4);
  BITMAP Described{};
  GetObject(Compatible, sizeof(Described), &Described);
  EXPECT_EQ(Described.bmBitsPixel, 1);
  EXPECT_EQ(Described.bmBits, nullptr);
  DeleteObject(Compatible);

  TTestBitmap Canvas(1, 1, 32);
  HBITMAP Bitmap = CreateDIBitmap(Canvas.DC(), &Info.bmiHeader, CBM_INIT, Bits, &Info, DIB_RGB_COLORS);
  GetObject(Bitmap, sizeof(Described), &Described);
  EXPECT_EQ(Described.bmBitsPixel, 32);
  HDC Dc = CreateCompatibleDC(Canvas.DC());
  HGDIOBJ Old = SelectObject(Dc, Bitmap);
  EXPECT_EQ(GetPixel(Dc, 0, 1), RGB(3, 2, 1));
  EXPECT_EQ(GetPixel(Dc, 1, 0), RGB(12, 11, 10));
  SelectObject(Dc, Old);
  DeleteDC(Dc);
  DeleteObject(Bitmap);
  DeleteDC(Screen);
}

TEST(DibTest, ScreenCompatibleBitmapsHaveTheScreenDepth) {
  HDC Screen = GdiCreateScreenDC();
  EXPECT_EQ(GetObjectType(Screen), OBJ_DC);
  struct TCase {
    int Depth, Expected;
  };
  for (TCase C : {TCase{32, 32}, TCase{24, 24}, TCase{16, 16}}) {
    SCOPED_TRACE(C.Depth);
    GdiSetScreenBitsPerPixel(C.Depth);
    BITMAPINFO Info = Header24(2, 2);
    const uint8_t Bits[16] = {1, 2, 3};
    HBITMAP Bitmap = CreateDIBitmap(Screen, &Info.bmiHeader, CBM_INIT, Bits, &Info, DIB_RGB_COLORS);
    BITMAP Described{};
    GetObject(Bitmap, sizeof(Described), &Described);
    EXPECT_EQ(Described.bmBitsPixel, C.Expected);
    DeleteObject(Bitmap);
  }
  GdiSetScreenBitsPerPixel(32);
  DeleteDC(Screen);
}

TEST(DibTest, StretchDIBitsAndSetDIBitsToDevice) {
  // A bottom-up 2x3 picture: memory rows are picture rows 2, 1, 0.
  uint8_t Bits[3 * 8] = {};
  for (int MemoryRow = 0; MemoryRow < 3; ++MemoryRow)
    for (int X = 0; X < 2; ++X) {
      uint8_t* P = Bits + MemoryRow * 8 + X * 3;
      P[2] = uint8_t(10 * (2 - MemoryRow) + X);  // red = 10 * picture row + column
    }
  BITMAPINFO Info = Header24(2, 3);
  TTestBitmap Canvas(4, 6, 32);
  Canvas.Fill(RGB(0, 0, 99));
  SetStretchBltMode(Canvas.DC(), COLORONCOLOR);
  EXPECT_EQ(StretchDIBits(Canvas.DC(), 0, 0, 4, 6, 0, 0, 2, 3, Bits, &Info, DIB_RGB_COLORS, SRCCOPY), 3);
  EXPECT_EQ(GetRValue(Canvas.Pixel(0, 0)), 0);
  EXPECT_EQ(GetRValue(Canvas.Pixel(3, 0)), 1);
  EXPECT_EQ(GetRValue(Canvas.Pixel(2, 5)), 21);
  // Source y counts from the bottom: rows 0..1 from the bottom are picture rows 1 and 2.
  Canvas.Fill(RGB(0, 0, 99));
  StretchDIBits(Canvas.DC(), 0, 0, 2, 2, 0, 0, 2, 2, Bits, &Info, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(GetRValue(Canvas.Pixel(1, 0)), 11);
  EXPECT_EQ(GetRValue(Canvas.Pixel(0, 1)), 20);
  // Only scan lines 1..2 given: picture rows 1 and 0.
  Canvas.Fill(RGB(0, 0, 99));
  EXPECT_EQ(SetDIBitsToDevice(Canvas.DC(), 1, 1, 2, 3, 0, 0, 1, 2, Bits + 8, &Info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetRValue(Canvas.Pixel(1, 1)), 0);
  EXPECT_EQ(GetRValue(Canvas.Pixel(2, 2)), 11);
  EXPECT_EQ(Canvas.Pixel(1, 3), RGB(0, 0, 99));  // scan line 0 was not given
}

TEST(DibTest, ColourTablesOfIndexedSections) {
  TTestBitmap Canvas(4, 1, 8, true, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
  RGBQUAD Table[256];
  EXPECT_EQ(GetDIBColorTable(Canvas.DC(), 0, 256, Table), 256u);
  EXPECT_EQ(Table[1].rgbRed, 0xFF);
  // Drawing picks the nearest entry.
  SetPixel(Canvas.DC(), 0, 0, RGB(250, 10, 0));
  EXPECT_EQ(Canvas.Value(0, 0), 1u);
  EXPECT_EQ(GetPixel(Canvas.DC(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetNearestColor(Canvas.DC(), RGB(0, 0, 240)), RGB(0, 0, 255));
  // A new table recolours the pixels without touching their indexes.
  const RGBQUAD Grey = {0x80, 0x80, 0x80, 0};
  EXPECT_EQ(SetDIBColorTable(Canvas.DC(), 1, 1, &Grey), 1u);
  EXPECT_EQ(GetPixel(Canvas.DC(), 0, 0), RGB(0x80, 0x80, 0x80));
  // Sections of more than 8 bits have no table.
  TTestBitmap Deep(1, 1, 24);
  EXPECT_EQ(GetDIBColorTable(Deep.DC(), 0, 256, Table), 0u);
}

TEST(DibTest, MonochromeBitmapsAndSelection) {
  const uint8_t Pattern[] = {0xA0, 0x00, 0x50, 0x00};  // 4x2, rows padded to 16 bits
  HBITMAP Mono = CreateBitmap(4, 2, 1, 1, Pattern);
  BITMAP Described{};
  GetObject(Mono, sizeof(Described), &Described);
  EXPECT_EQ(Described.bmWidthBytes, 2);
  EXPECT_EQ(Described.bmBitsPixel, 1);
  HDC Dc = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Dc, Mono);
  EXPECT_EQ(GetPixel(Dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(Dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(Dc, 1, 1), RGB(255, 255, 255));
  // A bitmap lives in one DC at a time.
  HDC Other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(Other, Mono), nullptr);
  uint8_t Back[4] = {};
  EXPECT_EQ(GetBitmapBits(Mono, 4, Back), 4);
  EXPECT_EQ(std::memcmp(Back, Pattern, 4), 0);
  SelectObject(Dc, Old);
  EXPECT_NE(SelectObject(Other, Mono), nullptr);
  SelectObject(Other, Old);
  DeleteDC(Other);
  DeleteDC(Dc);
  DeleteObject(Mono);
  // Zero-sized requests give the shared 1x1 monochrome bitmap.
  EXPECT_EQ(CreateBitmap(0, 5, 1, 32, nullptr), GdiDefaultBitmap());
}

// Unlike monochrome device bitmaps, 1- and 4-bit sections show the colours of their table,
// whatever the DC colours.
TEST(DibTest, IndexedSectionsUseTheirColourTables) {
  for (int Bits : {1, 4}) {
    SCOPED_TRACE(Bits);
    std::vector<uint32_t> Table(size_t(1) << Bits, 0x00FF00);
    Table[0] = 0xFF0000;  // red
    Table[1] = 0x0000FF;  // blue
    TTestBitmap Section(5, 1, Bits, false, Table);
    SetPixel(Section.DC(), 1, 0, RGB(0, 0, 250));
    SetPixel(Section.DC(), 3, 0, RGB(250, 0, 0));
    EXPECT_EQ(Section.Value(1, 0), 1u);
    EXPECT_EQ(Section.Value(3, 0), 0u);
    TTestBitmap Dest(5, 1, 24);
    SetTextColor(Dest.DC(), RGB(1, 1, 1));
    SetBkColor(Dest.DC(), RGB(2, 2, 2));
    BitBlt(Dest.DC(), 0, 0, 5, 1, Section.DC(), 0, 0, SRCCOPY);
    EXPECT_EQ(Dest.Art({{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}}), "rbrrr");
  }
}

// 24-bit pixels to 32-bit ones and back, at every count up to a few of the widest steps: each
// pixel keeps its three bytes (a fourth of 0 when expanded), and nothing past the last pixel is
// written (the wide steps store more than they keep).
TEST(DibTest, PixelsExpandAndPackExactlyAtEveryCount) {
  constexpr uint8_t Guard = 0xC3;
  for (int Count = 0; Count <= 40; ++Count) {
    SCOPED_TRACE(Count);
    std::vector<uint8_t> Narrow(size_t(Count) * 3), Wide(size_t(Count) * 4 + 64, Guard);
    for (size_t Index = 0; Index < Narrow.size(); ++Index) Narrow[Index] = uint8_t(Index * 37 + 11);
    gdi::ExpandPixels24To32(Narrow.data(), Wide.data(), Count);
    for (int Pixel = 0; Pixel < Count; ++Pixel) {
      ASSERT_EQ(std::memcmp(&Wide[size_t(Pixel) * 4], &Narrow[size_t(Pixel) * 3], 3), 0) << Pixel;
      ASSERT_EQ(Wide[size_t(Pixel) * 4 + 3], 0) << Pixel;
    }
    for (size_t Index = size_t(Count) * 4; Index < Wide.size(); ++Index) ASSERT_EQ(Wide[Index], Guard);

    for (int Pixel = 0; Pixel < Count; ++Pixel) Wide[size_t(Pixel) * 4 + 3] = uint8_t(Pixel + 1);
    std::vector<uint8_t> Packed(size_t(Count) * 3 + 64, Guard);
    gdi::PackPixels32To24(Wide.data(), Packed.data(), Count);
    EXPECT_TRUE(std::equal(Narrow.begin(), Narrow.end(), Packed.begin()));
    for (size_t Index = Narrow.size(); Index < Packed.size(); ++Index) ASSERT_EQ(Packed[Index], Guard);
  }
}

TEST(DibTest, MalformedHeadersAreRefused) {
  struct TCase {
    const char* Name;
    void (*Change)(BITMAPINFOHEADER&);
  };
  const TCase Cases[] = {
      {"small header", [](BITMAPINFOHEADER& H) { H.biSize = 12; }},
      {"zero width", [](BITMAPINFOHEADER& H) { H.biWidth = 0; }},
      {"zero height", [](BITMAPINFOHEADER& H) { H.biHeight = 0; }},
      {"odd depth", [](BITMAPINFOHEADER& H) { H.biBitCount = 7; }},
      {"run-length", [](BITMAPINFOHEADER& H) { H.biBitCount = 8, H.biCompression = BI_RLE8; }},
      {"huge", [](BITMAPINFOHEADER& H) { H.biWidth = 1 << 20; }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    BITMAPINFO Info = Header24(4, 4);
    Case.Change(Info.bmiHeader);
    void* Bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0), nullptr);
    EXPECT_EQ(Bits, nullptr);
  }
}

// A section's pixel memory can change places with memory of the caller's, in both row orders: the
// section (and the DC it is selected into) then shows and draws on the new memory, and the caller
// holds the former pixels. A bitmap that is no section, or memory short of the image, is refused.
TEST(DibTest, ASectionExchangesItsPixelMemory) {
  constexpr int Width = 5, Height = 3;
  constexpr size_t Stride = 16, Image = Stride * Height;
  for (bool TopDown : {false, true}) {
    SCOPED_TRACE(TopDown ? "top-down" : "bottom-up");
    BITMAPINFO Info = Header24(Width, TopDown ? -Height : Height);
    void* Bits = nullptr;
    HBITMAP Section = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    ASSERT_NE(Section, nullptr);
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Section);
    SetPixel(DC, 0, 0, RGB(1, 2, 3));

    std::vector<uint8_t> Short(Image - 1, 0x55);
    EXPECT_FALSE(ExchangeDIBSectionBits(Section, Short));
    EXPECT_EQ(Short.size(), Image - 1);
    EXPECT_EQ(GetPixel(DC, 0, 0), RGB(1, 2, 3));

    // The new memory, longer than the image: every pixel 0x102030 but the first row's first,
    // which is 0x405060.
    std::vector<uint8_t> Memory(Image + 8, 0);
    for (size_t Row = 0; Row < Height; ++Row)
      for (size_t X = 0; X < Width; ++X) {
        uint8_t* Pixel = Memory.data() + Row * Stride + X * 3;
        Pixel[0] = 0x30, Pixel[1] = 0x20, Pixel[2] = 0x10;
      }
    uint8_t* Top = Memory.data() + (TopDown ? 0 : Stride * (Height - 1));
    Top[0] = 0x60, Top[1] = 0x50, Top[2] = 0x40;
    const uint8_t* Given = Memory.data();
    ASSERT_TRUE(ExchangeDIBSectionBits(Section, Memory));
    ASSERT_EQ(Memory.size(), Image);
    EXPECT_EQ(Memory.data(), Bits) << "the caller holds the former pixels";
    EXPECT_EQ(Memory[(TopDown ? 0 : Stride * (Height - 1)) + 2], 1);
    EXPECT_EQ(GetPixel(DC, 0, 0), RGB(0x40, 0x50, 0x60));
    EXPECT_EQ(GetPixel(DC, 4, 2), RGB(0x10, 0x20, 0x30));
    DIBSECTION Described{};
    ASSERT_EQ(GetObject(Section, sizeof(Described), &Described), int(sizeof(DIBSECTION)));
    EXPECT_EQ(Described.dsBm.bmBits, Given);
    // Drawing goes into the new memory.
    SetPixel(DC, 4, 2, RGB(7, 8, 9));
    const uint8_t* Bottom = Given + (TopDown ? Stride * (Height - 1) : 0);
    EXPECT_EQ(Bottom[12], 9);
    EXPECT_EQ(Bottom[14], 7);
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Section);
  }
  HBITMAP Device = CreateBitmap(Width, Height, 1, 24, nullptr);
  ASSERT_NE(Device, nullptr);
  std::vector<uint8_t> Memory(Image + 64, 0);
  EXPECT_FALSE(ExchangeDIBSectionBits(Device, Memory));
  EXPECT_FALSE(ExchangeDIBSectionBits(nullptr, Memory));
  EXPECT_EQ(Memory.size(), Image + 64);
  DeleteObject(Device);
}

}  // namespace
