// TvcBitmap: its row layout, image life, assignment both ways, drawing (same size, stretched,
// tiled, transparent), change notification, store and restore, and the routines that draw or
// take regions from it.

#include "vcontrols/imaging/vcbitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/vcontrols/imaging/image_support.h"
#include "vcontrols/common/changelink.h"
#include "vcontrols/common/vcdraw.h"
#include "vcontrols/imaging/bandpool.h"
#include "vcontrols/imaging/keyeddraw.h"

namespace {

// A TvcBitmap with the pixels of a test image.
void Fill(TvcBitmap& Bitmap, const TTestImage& Image) {
  Bitmap.CreateDib(Image.Width(), Image.Height());
  for (int32_t Y = 0; Y < Image.Height(); ++Y)
    std::memcpy(Bitmap.RowStart(Y), const_cast<TTestImage&>(Image).Raster().Row(Y),
                size_t(Image.Width()) * 3);
}

uint32_t PixelOf(TvcBitmap& Bitmap, int32_t X, int32_t Y) {
  const TvcPixel P = ReadPixel(Bitmap.RowStart(Y) + 3 * X);
  return uint32_t(P.Red) << 16 | uint32_t(P.Green) << 8 | P.Blue;
}

// 0xRRGGBB of a canvas pixel.
uint32_t CanvasPixel(TCanvas* Canvas, int32_t X, int32_t Y) {
  const uint32_t Color = uint32_t(Canvas->Pixels(X, Y));
  return (Color & 0xFF) << 16 | (Color & 0xFF00) | (Color >> 16 & 0xFF);
}

class TCounter : public TObject {
  KORCAM_CLASS(TCounter, TObject)

 public:
  int Count = 0;
  TObject* Last = nullptr;
  void Seen(TObject* Sender) {
    ++Count;
    Last = Sender;
  }
};
KORCAM_REGISTER_CLASS(TCounter)

TEST(VcBitmapTest, RowLayoutAndFreshImages) {
  const int32_t RowSizes[] = {4, 8, 12, 12, 16}, Pads[] = {1, 2, 3, 0, 1};
  for (int32_t Width = 1; Width <= 5; ++Width) {
    SCOPED_TRACE(Width);
    TvcBitmap Bitmap;
    Bitmap.CreateDib(Width, 3);
    EXPECT_EQ(Bitmap.RowSize(), RowSizes[Width - 1]);
    EXPECT_EQ(Bitmap.RowPad(), Pads[Width - 1]);
    EXPECT_EQ(Bitmap.ImageSize(), RowSizes[Width - 1] * 3);
    EXPECT_EQ(Bitmap.RowStart(2), Bitmap.PixelData() + 2 * RowSizes[Width - 1]);
    EXPECT_EQ(Bitmap.DibHeader().biHeight, -3);  // top-down
  }
  TvcBitmap White;
  White.CreateDib(2, 2);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t I = 0; I < 6; ++I) EXPECT_EQ(White.RowStart(Y)[I], 255);

  for (auto [w, h] : {std::pair{0, 10}, {10, 0}}) {
    TvcBitmap Empty;
    Empty.CreateDib(w, h);
    EXPECT_TRUE(Empty.Empty());
    EXPECT_EQ(Empty.Width(), 0);
    EXPECT_EQ(Empty.Height(), 0);
  }
  TvcBitmap StillEmpty;
  StillEmpty.SetWidth(20);
  EXPECT_TRUE(StillEmpty.Empty());
}

TEST(VcBitmapTest, EnsureSizeKeepsPixelsOnlyAtTheSameSize) {
  TvcBitmap Bitmap;
  Fill(Bitmap, TTestImage::Random(3, 2, 1));
  const uint32_t Before = PixelOf(Bitmap, 1, 1);
  Bitmap.EnsureSize(3, 2);
  EXPECT_EQ(PixelOf(Bitmap, 1, 1), Before);
  Bitmap.EnsureSize(4, 2);
  EXPECT_EQ(PixelOf(Bitmap, 1, 1), 0xFFFFFFu);
}

TEST(VcBitmapTest, ChangesReachOnChangeAndEveryLinkInOrder) {
  TvcBitmap Bitmap;
  TCounter Events, First, Second;
  Bitmap.OnChange = TNotifyEvent(&Events, &TCounter::Seen);
  TvcChangeLink A, B;
  A.OnChange = TNotifyEvent(&First, &TCounter::Seen);
  B.OnChange = TNotifyEvent(&Second, &TCounter::Seen);
  Bitmap.RegisterLink(&A);
  Bitmap.RegisterLink(&B);
  Bitmap.RegisterLink(&A);  // twice: notified twice
  Bitmap.Assign(nullptr);
  EXPECT_EQ(Events.Count, 1);
  EXPECT_EQ(First.Count, 2);
  EXPECT_EQ(Second.Count, 1);
  EXPECT_EQ(First.Last, &Bitmap);
  Bitmap.UnregisterLink(&A);
  Bitmap.Assign(nullptr);
  EXPECT_EQ(First.Count, 3);
  // Pixel operations fire nothing.
  Fill(Bitmap, TTestImage::Random(4, 4, 2));
  const int Before = Events.Count;
  Bitmap.ApplyInvert();
  EXPECT_EQ(Events.Count, Before);
}

TEST(VcBitmapTest, AssigningAVcBitmapCopiesEverythingWithOneChange) {
  TvcBitmap Source;
  Fill(Source, TTestImage::Random(5, 3, 3));
  Source.SetTransparent(true);
  Source.SetSmoothStretching(true);
  Source.SetTransparentColor(clRed);
  Source.SetSourcePixelFormat(pf8bit);
  TvcBitmap Target;
  TCounter Changes;
  Target.OnChange = TNotifyEvent(&Changes, &TCounter::Seen);
  Target.Assign(&Source);
  EXPECT_EQ(Changes.Count, 1);
  EXPECT_EQ(std::memcmp(Target.PixelData(), Source.PixelData(), size_t(Source.ImageSize())), 0);
  EXPECT_TRUE(Target.Transparent());
  EXPECT_TRUE(Target.SmoothStretching());
  EXPECT_EQ(Target.TransparentColor(), clRed);
  EXPECT_EQ(Target.SourcePixelFormat(), pf8bit);
  EXPECT_EQ(Target.SourceTraits(), Source.SourceTraits());

  TvcBitmap Empty;
  Target.Assign(&Empty);
  EXPECT_TRUE(Target.Empty());
  EXPECT_EQ(Changes.Count, 2);
}

// A bitmap given itself (a button handed its own picture back) keeps its pixels and still
// tells its observers once.
TEST(VcBitmapTest, AssigningABitmapToItselfKeepsItsPixels) {
  TvcBitmap Bitmap;
  Fill(Bitmap, TTestImage::Random(5, 3, 7));
  const std::vector<uint8_t> Before(Bitmap.PixelData(), Bitmap.PixelData() + Bitmap.ImageSize());
  TCounter Changes;
  Bitmap.OnChange = TNotifyEvent(&Changes, &TCounter::Seen);
  Bitmap.Assign(&Bitmap);
  ASSERT_EQ(Bitmap.Width(), 5);
  ASSERT_EQ(Bitmap.Height(), 3);
  EXPECT_EQ(std::memcmp(Bitmap.PixelData(), Before.data(), Before.size()), 0);
  EXPECT_EQ(Changes.Count, 1);
}

TEST(VcBitmapTest, ClassLibraryBitmapsBothWays) {
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(7, 3);
  Bitmap.Canvas()->SetPixels(2, 1, 0x123456);
  TvcBitmap Vc;
  Vc.Assign(&Bitmap);
  EXPECT_EQ(Vc.Width(), 7);
  EXPECT_EQ(PixelOf(Vc, 2, 1), 0x563412u);
  EXPECT_TRUE(Vc.PixelsFromSource());

  TBitmap Back;
  Back.Assign(&Vc);
  EXPECT_EQ(Back.Width(), 7);
  EXPECT_EQ(Back.PixelFormat(), pf24bit);
  EXPECT_EQ(Back.Canvas()->Pixels(2, 1), 0x123456);

  // 32-bit pictures lose their fourth byte; a second picture of the same size reuses the image.
  TBitmap Wide;
  Wide.SetPixelFormat(pf32bit);
  Wide.SetSize(7, 3);
  Wide.Canvas()->SetPixels(6, 2, 0xABCDEF);
  const HBITMAP Section = Vc.DibHandle();
  Vc.Assign(&Wide);
  EXPECT_EQ(Vc.DibHandle(), Section);
  EXPECT_EQ(PixelOf(Vc, 6, 2), 0xEFCDABu);
  EXPECT_EQ(PixelOf(Vc, 2, 1), 0xFFFFFFu);

  TCanvas NotAGraphic;
  EXPECT_THROW(Vc.Assign(&NotAGraphic), EConvertError);
}

// A picture's rows are loaded in bands on the effects' threads: every pixel (its fourth byte
// dropped from 32-bit rows) lands in its place whatever the number of threads, and the row
// padding of the work bitmap is left alone.
TEST(VcBitmapTest, LoadingRowsGivesEveryPixelOnAnyNumberOfThreads) {
  const int32_t Width = 301, Height = 97;
  for (const TPixelFormat Format : {pf24bit, pf32bit}) {
    const int32_t Bytes = Format == pf24bit ? 3 : 4;
    TBitmap Source;
    Source.SetPixelFormat(Format);
    Source.SetSize(Width, Height);
    uint32_t State = 12345;
    for (int32_t Y = 0; Y < Height; ++Y) {
      auto* Row = static_cast<uint8_t*>(Source.ScanLine(Y));
      for (int32_t X = 0; X < Width * Bytes; ++X) {
        State = State * 1664525u + 1013904223u;
        Row[X] = uint8_t(State >> 24);
      }
    }
    for (const int32_t Threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(Bytes * 8) + " bits, " + std::to_string(Threads) + " threads");
      const int32_t Previous = vcSetEffectThreads(Threads);
      TvcBitmap Vc;
      Vc.CreateDib(Width, Height);
      std::memset(Vc.PixelData(), 0x5A, size_t(Vc.ImageSize()));
      Vc.Assign(&Source);
      vcSetEffectThreads(Previous);
      for (int32_t Y = 0; Y < Height; ++Y) {
        const auto* From = static_cast<const uint8_t*>(Source.ScanLine(Y));
        for (int32_t X = 0; X < Width; ++X)
          ASSERT_EQ(std::memcmp(Vc.RowStart(Y) + 3 * X, From + Bytes * X, 3), 0) << X << ", " << Y;
        for (int32_t Pad = 0; Pad < Vc.RowPad(); ++Pad) ASSERT_EQ(Vc.RowStart(Y)[3 * Width + Pad], 0x5A);
      }
    }
  }
}

// A picture of the bitmap's size is loaded in bands of rows, each handed to the processor once it
// is in: the bands follow each other from the top, cover every row once, stay small enough for
// the cache, and hold their rows of the picture when handed over. What the processor does is an
// effect: the copy out is at 24 bits. Other pictures are left to LoadFromBitmap.
TEST(VcBitmapTest, LoadingInBandsHandsEachBandOverOnceItIsIn) {
  struct TRecorder final : TvcBandProcessor {
    TBitmap* Source = nullptr;
    int32_t Bytes = 3;
    std::vector<std::pair<int32_t, int32_t>> Bands;  // first row, rows
    uint8_t* Top = nullptr;
    int32_t Mismatches = 0;
    void ProcessBand(const TvcRaster& Band) override {
      const int32_t First = int32_t((Band.Pixels - Top) / Band.RowSize);
      Bands.emplace_back(First, Band.Height);
      for (int32_t Y = 0; Y < Band.Height; ++Y) {
        const auto* From = static_cast<const uint8_t*>(Source->ScanLine(First + Y));
        for (int32_t X = 0; X < Band.Width; ++X)
          Mismatches += std::memcmp(Band.At(X, Y), From + Bytes * X, 3) != 0;
        Band.Row(Y)[0] ^= 0xFF;  // the processor's own change
      }
    }
  };
  const int32_t Width = 301, Height = 250;  // 904-byte rows: more than three bands
  for (const TPixelFormat Format : {pf24bit, pf32bit}) {
    SCOPED_TRACE(Format == pf24bit ? "24 bits" : "32 bits");
    TBitmap Source;
    Source.SetPixelFormat(Format);
    Source.SetSize(Width, Height);
    const int32_t Bytes = Format == pf24bit ? 3 : 4;
    uint32_t State = 777;
    for (int32_t Y = 0; Y < Height; ++Y) {
      auto* Row = static_cast<uint8_t*>(Source.ScanLine(Y));
      for (int32_t X = 0; X < Width * Bytes; ++X)
        Row[X] = uint8_t((State = State * 1664525u + 1013904223u) >> 24);
    }
    TvcBitmap Vc;
    Vc.CreateDib(Width, Height);
    TRecorder Recorder;
    Recorder.Source = &Source;
    Recorder.Bytes = Bytes;
    Recorder.Top = Vc.PixelData();
    ASSERT_TRUE(Vc.LoadFromBitmapInBands(&Source, Recorder));
    EXPECT_EQ(Recorder.Mismatches, 0);
    ASSERT_GT(Recorder.Bands.size(), 3u);
    int32_t Next = 0;
    for (const auto& [First, Rows] : Recorder.Bands) {
      EXPECT_EQ(First, Next);
      EXPECT_LE(Rows * Vc.RowSize(), 64 * 1024);
      Next = First + Rows;
    }
    EXPECT_EQ(Next, Height);
    for (int32_t Y = 0; Y < Height; ++Y)
      ASSERT_EQ(Vc.RowStart(Y)[0], uint8_t(static_cast<const uint8_t*>(Source.ScanLine(Y))[0] ^ 0xFF)) << Y;
    EXPECT_FALSE(Vc.PixelsFromSource());
    EXPECT_EQ(Vc.SourcePixelFormat(), Format);
  }
  // Another size, or rows that are not read where they lie, load nothing.
  TRecorder Recorder;
  TBitmap Other;
  Other.SetPixelFormat(pf24bit);
  Other.SetSize(20, 10);
  TvcBitmap Vc;
  Vc.CreateDib(21, 10);
  EXPECT_FALSE(Vc.LoadFromBitmapInBands(&Other, Recorder));
  Other.SetPixelFormat(pf8bit);
  Other.SetSize(21, 10);
  EXPECT_FALSE(Vc.LoadFromBitmapInBands(&Other, Recorder));
  EXPECT_TRUE(Recorder.Bands.empty());
}

// Copying out gives the target the format of the loaded source only while the pixels are that
// source's: an 8-bit picture that went through an effect comes out at 24 bits, with the effect.
TEST(VcBitmapTest, ProcessedPicturesAreCopiedOutAtFullDepth) {
  TBitmap Indexed;
  Indexed.SetPixelFormat(pf8bit);
  Indexed.SetSize(4, 2);
  Indexed.Canvas()->Brush()->SetColor(TColor(0x808080));
  Indexed.Canvas()->FillRect(RECT{0, 0, 4, 2});
  TvcBitmap Vc;
  Vc.Assign(&Indexed);
  EXPECT_EQ(Vc.SourcePixelFormat(), pf8bit);

  TBitmap Untouched;
  Untouched.Assign(&Vc);
  EXPECT_EQ(Untouched.PixelFormat(), pf8bit);

  Vc.ApplyTint(0, 0, 27);  // blue + 27: a colour the 8-bit table may not hold
  TBitmap Processed;
  Processed.Assign(&Vc);
  EXPECT_EQ(Processed.PixelFormat(), pf24bit);
  EXPECT_EQ(Processed.Canvas()->Pixels(1, 1), 0x9B8080);

  // A new image of another size is no longer the source either.
  Vc.EnsureSize(3, 3);
  TBitmap Resized;
  Resized.Assign(&Vc);
  EXPECT_EQ(Resized.PixelFormat(), pf24bit);
}

// A 5-6-5 picture copied out (saved, copied to the clipboard) kept its depth, and its words were
// packed 5-5-5 into the 5-6-5 copy: red came out at half strength, white as 7BFFFE.
TEST(VcBitmapTest, AFiveSixFivePictureIsCopiedOutWithItsColours) {
  TBitmap Source;
  Source.SetPixelFormat(pf16bit);
  Source.SetSize(2, 1);
  auto* Words = static_cast<uint16_t*>(Source.ScanLine(0));
  Words[0] = 0xF800;  // red
  Words[1] = 0xFFFF;  // white
  TvcBitmap Vc;
  Vc.Assign(&Source);
  TBitmap Out;
  Out.Assign(&Vc);
  // Read as a program reads the copy: drawn into a picture of 24 bits.
  TBitmap Seen;
  Seen.SetPixelFormat(pf24bit);
  Seen.SetSize(2, 1);
  Seen.Canvas()->Draw(0, 0, &Out);
  const auto* Bytes = static_cast<const uint8_t*>(Seen.ScanLine(0));  // blue, green, red
  EXPECT_GE(Bytes[2], 0xF0) << "red";
  EXPECT_EQ(Bytes[1], 0) << "green";
  EXPECT_EQ(Bytes[0], 0) << "blue";
  for (int Channel = 3; Channel < 6; ++Channel) EXPECT_GE(Bytes[Channel], 0xF0) << "white";
}

// A one-bit picture copied out (assigned to a bitmap, saved to a file) kept its depth and its
// two colours, but its bits were set by the background colour alone: red on black came out all
// black, and a table of white before black came out inverted.
TEST(VcBitmapTest, AOneBitPictureIsCopiedOutWithItsTwoColours) {
  const struct {
    const char* Name;
    uint32_t Zero, One;  // 0xRRGGBB of the table's entries
  } Cases[] = {
      {"black and red", 0x000000, 0xFF0000},
      {"white before black", 0xFFFFFF, 0x000000},
      {"blue and yellow", 0x0000FF, 0xFFFF00},
      {"black and white", 0x000000, 0xFFFFFF},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBitmap Source;
    Source.SetPixelFormat(pf1bit);
    Source.SetSize(10, 2);
    const RGBQUAD Table[2] = {{uint8_t(Case.Zero), uint8_t(Case.Zero >> 8), uint8_t(Case.Zero >> 16), 0},
                              {uint8_t(Case.One), uint8_t(Case.One >> 8), uint8_t(Case.One >> 16), 0}};
    SetDIBColorTable(Source.Canvas()->Handle(), 0, 2, Table);
    // Row 0: bits 1010000001, row 1: the opposite.
    for (int32_t Y = 0; Y < 2; ++Y) {
      auto* Bits = static_cast<uint8_t*>(Source.ScanLine(Y));
      Bits[0] = Y == 0 ? 0xA0 : 0x5F;
      Bits[1] = Y == 0 ? 0x40 : 0x80;
    }
    const auto Expected = [&](int32_t X, int32_t Y) {
      const bool Set = (X == 0 || X == 2 || X == 9) == (Y == 0);
      return Set ? Case.One : Case.Zero;
    };
    TvcBitmap Vc;
    Vc.Assign(&Source);
    ASSERT_EQ(Vc.SourcePixelFormat(), pf1bit);

    TBitmap Out;
    Out.Assign(&Vc);
    EXPECT_EQ(Out.PixelFormat(), pf1bit);
    TMemoryStream File;
    Vc.SaveToStream(File);
    File.SetPosition(0);
    TvcBitmap Loaded;
    Loaded.LoadFromStream(File);
    for (int32_t Y = 0; Y < 2; ++Y)
      for (int32_t X = 0; X < 10; ++X) {
        SCOPED_TRACE(std::to_string(X) + ", " + std::to_string(Y));
        EXPECT_EQ(uint32_t(ColorToRGB(Out.Canvas()->Pixels(X, Y))),
                  (Expected(X, Y) & 0xFF) << 16 | (Expected(X, Y) & 0xFF00) | Expected(X, Y) >> 16);
        EXPECT_EQ(PixelOf(Loaded, X, Y), Expected(X, Y));
      }
  }
}

TEST(VcBitmapTest, StoreAndRestoreGiveBackThePixels) {
  TvcBitmap Bitmap;
  const TTestImage Image = TTestImage::Random(6, 5, 4);
  Fill(Bitmap, Image);
  const std::vector<uint8_t> Before(Bitmap.PixelData(), Bitmap.PixelData() + Bitmap.ImageSize());
  Bitmap.StoreBits();
  EXPECT_TRUE(Bitmap.Empty());
  EXPECT_TRUE(Bitmap.HasStoredBits());
  EXPECT_EQ(Bitmap.StoredExtent().x, 6);
  Bitmap.RestoreBits();
  EXPECT_FALSE(Bitmap.HasStoredBits());
  ASSERT_EQ(Bitmap.ImageSize(), int32_t(Before.size()));
  for (int32_t Y = 0; Y < 5; ++Y)
    EXPECT_EQ(std::memcmp(Bitmap.RowStart(Y), Before.data() + Y * Bitmap.RowSize(), 18), 0) << Y;
}

TEST(VcBitmapTest, DrawingAtTheSameSizeCopiesEveryPixel) {
  TvcBitmap Bitmap;
  const TTestImage Image = TTestImage::Random(5, 4, 5);
  Fill(Bitmap, Image);
  TBitmap Target;
  Target.SetPixelFormat(pf24bit);
  Target.SetSize(8, 8);
  Target.Canvas()->Draw(2, 3, &Bitmap);
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 5; ++X)
      EXPECT_EQ(CanvasPixel(Target.Canvas(), X + 2, Y + 3), Image.Color(X, Y)) << X << "," << Y;
}

TEST(VcBitmapTest, SmoothStretchDrawOfTheRulesExample) {
  TvcBitmap Row;
  Fill(Row, TTestImage::Levels(2, {0, 255}));
  Row.SetSmoothStretching(true);
  TBitmap Target;
  Target.SetPixelFormat(pf24bit);
  Target.SetSize(4, 1);
  Target.Canvas()->StretchDraw(RECT{0, 0, 4, 1}, &Row);
  std::vector<uint32_t> Levels;
  for (int32_t X = 0; X < 4; ++X) Levels.push_back(CanvasPixel(Target.Canvas(), X, 0) & 0xFF);
  EXPECT_EQ(Levels, (std::vector<uint32_t>{0, 63, 127, 191}));
}

TEST(VcBitmapTest, TransparentDrawLeavesTheKeyColour) {
  TvcBitmap Bitmap;
  Fill(Bitmap, TTestImage::FromColors(3, {0x00FF00, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00, 0x00FF00}));
  Bitmap.SetTransparent(true);  // key: the top-left colour
  TBitmap Target;
  Target.SetPixelFormat(pf24bit);
  Target.SetSize(3, 2);
  Target.Canvas()->Brush()->SetColor(TColor(0x404040));
  Target.Canvas()->FillRect(RECT{0, 0, 3, 2});
  Target.Canvas()->Draw(0, 0, &Bitmap);
  const uint32_t Expected[2][3] = {{0x404040, 0xFF0000, 0x404040}, {0x0000FF, 0x404040, 0x404040}};
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X)
      EXPECT_EQ(CanvasPixel(Target.Canvas(), X, Y), Expected[Y][X]) << X << "," << Y;

  // A copy out is opaque.
  TBitmap Copy;
  Copy.Assign(&Bitmap);
  EXPECT_EQ(CanvasPixel(Copy.Canvas(), 0, 0), 0x00FF00u);
}

TEST(VcBitmapTest, TilesStartAtTheOriginShiftedByTheRectangle) {
  TvcBitmap Tile;
  TTestImage Image(32, 32, {10, 10, 10});
  Image.SetColor(0, 0, 0xFF0000);
  Image.SetColor(10, 0, 0x00FF00);
  Fill(Tile, Image);
  TBitmap Target;
  Target.SetPixelFormat(pf24bit);
  Target.SetSize(100, 50);
  Tile.TileDraw(Target.Canvas(), RECT{10, 0, 100, 50});
  // Tiles at x = -10, 22, 54, 86 and y = 0, 32.
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 0, 0), 0x00FF00u);
  for (int32_t X : {22, 54, 86})
    for (int32_t Y : {0, 32}) EXPECT_EQ(CanvasPixel(Target.Canvas(), X, Y), 0xFF0000u) << X << "," << Y;
}

// A rectangle shifted by almost the whole coordinate range put its first tile's far edge past the
// largest coordinate: the position wrapped round. Such tiles lie off every surface.
TEST(VcBitmapTest, TilesNearTheEndsOfTheCoordinateRange) {
  constexpr int32_t Most = 2147483647;
  TvcBitmap Tile;
  TTestImage Image(2, 2, {10, 10, 10});
  Image.SetColor(0, 0, 0xFF0000);
  Fill(Tile, Image);
  const struct {
    const char* Name;
    RECT Rect;
  } Cases[] = {
      {"shifted down by almost the range", RECT{0, -Most, 1, 1}},
      {"shifted right by almost the range", RECT{-Most, 0, 1, 1}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBitmap Target;
    Target.SetPixelFormat(pf24bit);
    Target.SetSize(2, 2);
    Target.Canvas()->Brush()->SetColor(TColor(0x00FF00));
    Target.Canvas()->FillRect(RECT{0, 0, 2, 2});
    Tile.TileDraw(Target.Canvas(), Case.Rect);
    EXPECT_EQ(CanvasPixel(Target.Canvas(), 0, 0), 0x00FF00u);
  }
}

TEST(VcBitmapTest, AlphaBlendOfAnotherSize) {
  TvcBitmap Image, Blend;
  Fill(Image, TTestImage(4, 4, {255, 255, 255}));
  Fill(Blend, TTestImage(2, 2, {0, 0, 0}));
  try {
    Image.ApplyAlphaBlend(&Blend, 128, false);
    FAIL() << "no exception";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
  }
  EXPECT_EQ(PixelOf(Image, 3, 3), 0xFFFFFFu);
  Image.ApplyAlphaBlend(&Blend, 128, true);
  EXPECT_EQ(PixelOf(Image, 3, 3), 0x7F7F7Fu);
  EXPECT_EQ(PixelOf(Image, 0, 0), 0x7F7F7Fu);
}

TEST(VcBitmapTest, RegionAndDither) {
  TvcBitmap Bitmap;
  Fill(Bitmap, TTestImage::Levels(5, {0, 9, 9, 9, 0}));
  HRGN Region = CreateRegionFromBitmap(&Bitmap, -1);
  ASSERT_NE(Region, nullptr);
  RECT Box;
  GetRgnBox(Region, &Box);
  EXPECT_EQ(Box, (RECT{1, 0, 4, 1}));
  DeleteObject(Region);
  TvcBitmap Empty;
  EXPECT_EQ(CreateRegionFromBitmap(&Empty, -1), nullptr);

  TBitmap Target;
  Target.SetPixelFormat(pf24bit);
  Target.SetSize(2, 2);
  DitherFill(Target.Canvas(), RECT{0, 0, 2, 2}, clBlack, clWhite);
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 0, 0), 0x000000u);
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 1, 1), 0x000000u);
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 1, 0), 0xFFFFFFu);
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 0, 1), 0xFFFFFFu);
  try {
    DitherFill(Target.Canvas(), RECT{0, 0, 2, 2}, clBlack, clNone);
    FAIL() << "no exception";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Color2 cannot be clNone");
  }
  // Colour 1 none: only the colour-2 dots are drawn.
  Target.Canvas()->Brush()->SetColor(TColor(0x00FF00));
  Target.Canvas()->FillRect(RECT{0, 0, 2, 2});
  DitherFill(Target.Canvas(), RECT{0, 0, 2, 2}, clNone, clRed);
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 0, 0), 0x00FF00u);
  EXPECT_EQ(CanvasPixel(Target.Canvas(), 1, 0), 0xFF0000u);
}

}  // namespace
