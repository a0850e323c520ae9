/*
 * Checks the PNG codec: DecodePng on fixture files and on damaged input, EncodePng through round
 * trips, and SavePngFile writing to disk. Decoded pictures are compared pixel by pixel with the
 * shared pattern through ExpectPattern, which forces alpha to opaque for sources that carry none.
 * Each failure to decode is expected as EInvalidGraphic, with the message checked where the reason
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/imagefile/pngfile.h"
#include "tests/platform/gdi/imagefile/imagefile_support.h"

namespace {

// Size is asserted before the loop so it never reads past the image; an ASSERT ends only this
// helper, and the loop stops at the first wrong pixel with its X,Y in the message.
void ExpectPattern(const TBgraImage& Image, int32_t Width, int32_t Height, bool WithAlpha) {
  ASSERT_EQ(Image.Width, Width);
  ASSERT_EQ(Image.Height, Height);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      ASSERT_EQ(Image.PixelAt(X, Y), WithAlpha ? PatternPixel(X, Y) : Opaque(PatternPixel(X, Y)))
          << X << "," << Y;
}

TEST(PngCodec, AlphaStaysStraightThroughARoundTrip) {
  // Colour under low alpha is where premultiplying would show: 200 at alpha 1 would come back 255.
  TBgraImage Source;
  Source.Resize(4, 1);
  // Each value holds alpha in its top byte; the loop stores it low byte first, so 0x01C86432
  // becomes 32 64 C8 01 at 4X..4X+3, which PixelAt reads back as the same number. The alpha-0
  // pixel must keep its colour too.
  const uint32_t Pixels[4] = {0x00C86432, 0x01C86432, 0x80C86432, 0xFFC86432};
  for (int X = 0; X < 4; ++X)
    for (int Byte = 0; Byte < 4; ++Byte) Source.Row(0)[4 * X + Byte] = uint8_t(Pixels[X] >> (8 * Byte));
  const TBgraImage Back = DecodePng(EncodePng(Source.View()));
  EXPECT_TRUE(Back.HasAlpha);
  for (int X = 0; X < 4; ++X) EXPECT_EQ(Back.PixelAt(X, 0), Pixels[X]) << X;
}

TEST(PngCodec, ColourSourcesWriteOpaquePictures) {
  const TBgraImage Pattern = PatternImage(5, 3);
  // Bottom-up BGR rows with padding, and BGRX whose fourth byte is junk, not alpha.
  std::vector<uint8_t> Dib(16 * 3, 0xAB);
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 5; ++X) std::copy_n(Pattern.Row(Y) + 4 * X, 3, Dib.data() + (2 - Y) * 16 + 3 * X);
  TPixelView Bgrx = Pattern.View();
  // The pattern's alpha bytes stay in place but are declared junk, so the decoded picture must be
  // the opaque pattern.
  Bgrx.Format = TPixelLayout::Bgrx32;
  struct TCase {
    const char* Name;
    TPixelView View;
  };
  const TCase Cases[] = {
      {"bottom-up BGR", BottomUpView(Dib.data(), 16, 5, 3, TPixelLayout::Bgr24)},
      {"BGRX", Bgrx},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TBgraImage Back = DecodePng(EncodePng(Case.View));
    EXPECT_FALSE(Back.HasAlpha);
    ExpectPattern(Back, 5, 3, false);
  }
}

TEST(PngCodec, DecodesFixtures) {
  {
    SCOPED_TRACE("8-bit RGBA");
    const TBgraImage Image = DecodePng(Fixture("image_png", "rgba_5x3.png"));
    EXPECT_TRUE(Image.HasAlpha);
    ExpectPattern(Image, 5, 3, true);
  }
  {
    SCOPED_TRACE("Adam7 interlaced RGBA");
    ExpectPattern(DecodePng(Fixture("image_png", "rgba_interlaced.png")), 5, 3, true);
  }
  {
    SCOPED_TRACE("RGB from ffmpeg");
    const TBgraImage Image = DecodePng(Fixture("image_png", "rgb24_ffmpeg.png"));
    EXPECT_FALSE(Image.HasAlpha);
    ExpectPattern(Image, 5, 3, false);
  }
  {
    // Palette entries 0 and 2 are transparent and half transparent through a tRNS chunk.
    SCOPED_TRACE("palette with tRNS");
    const TBgraImage Image = DecodePng(Fixture("image_png", "pal_trns.png"));
    EXPECT_TRUE(Image.HasAlpha);
    const uint8_t Alpha[4] = {0, 255, 128, 255};
    for (int32_t Y = 0; Y < 3; ++Y)
      for (int32_t X = 0; X < 5; ++X) {
        // The palette index advances with X and shifts by 2 per row: pixel (3,1) takes index (3 +
        // 2) % 4 = 1, so alpha 255.
        const int Index = (X + 2 * Y) % 4;
        EXPECT_EQ(Image.PixelAt(X, Y), (FourColors[Index] & 0xFFFFFF) | uint32_t(Alpha[Index]) << 24)
            << X << "," << Y;
      }
  }
  {
    SCOPED_TRACE("16-bit grey");
    const TBgraImage Image = DecodePng(Fixture("image_png", "gray16.png"));
    EXPECT_FALSE(Image.HasAlpha);
    ASSERT_EQ(Image.Width, 5);
    for (int32_t X = 0; X < 5; ++X) {
      // Grey decoded to 8 bits has equal red and blue channels, and with no alpha channel the top
      // byte is 255.
      const uint32_t Pixel = Image.PixelAt(X, 1);
      EXPECT_EQ(Pixel & 0xFF, (Pixel >> 16) & 0xFF);
      EXPECT_EQ(Pixel >> 24, 0xFFu);
    }
  }
}

TEST(PngCodec, DamageRaisesInvalidGraphic) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
  };
  const TCase Cases[] = {
      {"empty", {}},
      {"signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"truncated", Fixture("image_png", "rgba_truncated.png")},
      {"header checksum wrong", Fixture("image_png", "bad_crc.png")},
      {"a BMP", Fixture("image_bmp", "rgb24_5x3.bmp")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      DecodePng(Case.File);
      ADD_FAILURE() << "decoded";
    } catch (const EInvalidGraphic& Error) {
      // rfind from position 0 returns 0 only when the message begins with this text, so more
      // detail may follow it.
      EXPECT_EQ(Error.Message().rfind("PNG image is not valid", 0), 0u) << Error.Message();
    }
  }
  EXPECT_THROW(DecodePng(Fixture("image_png", "rgba_5x3.png"), TImageLimits{4, 4, 16}), EInvalidGraphic);

  // A chunk after the header that claims 1.5 GB in a 90-byte file is refused before libpng sees
  // it: libpng reserved the claimed size before it found the file too short.
  std::vector<uint8_t> Huge = Fixture("image_png", "rgba_5x3.png");
  const uint8_t Chunk[] = {0x5B, 0x00, 0x00, 0x00, 's', 'P', 'L', 'T', 'p', 0, 8, 0, 0};
  // Offset 33 is the end of IHDR: 8 signature bytes, then its 4 length, 4 type, 13 data and 4
  // checksum bytes, so the inserted chunk follows the header directly.
  Huge.insert(Huge.begin() + 33, std::begin(Chunk), std::end(Chunk));
  try {
    DecodePng(Huge);
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& Error) {
    EXPECT_NE(Error.Message().find("a chunk runs past the end"), std::string::npos) << Error.Message();
  }
}

TEST(PngCodec, SavesAFile) {
  // The folder is cleared first so leftovers from an earlier failed run cannot change the result,
  // and it is removed again at the end.
  const std::string Folder = ::testing::TempDir() + "png_codec_saves";
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  const std::string Name = Folder + "/shot.png";
  SavePngFile(Name, PatternImage(5, 3).View());
  ExpectPattern(DecodePng(ReadFileBytes(Name)), 5, 3, true);
  EXPECT_THROW(SavePngFile(Folder + "/missing/shot.png", PatternImage(5, 3).View()), EFCreateError);
  std::filesystem::remove_all(Folder);
}

}  // namespace
