/*
 * Builds small BGR test images whose rows carry a known marker in every byte past the pixels, so a
 * test can both read pixel values and tell whether any code wrote into row padding. The
 * constructor sizes the buffer at vcRowSize(Width) bytes per row, fills all of it with PadMarker,
 * then overwrites only the first 3*Width bytes of each row. The factories (FromColors, Random,
 * Levels) build on that constructor and touch only pixel bytes. Pixel, Color and Channels read
 * pixels back. PadsIntact and DescribeDifference check that the padding still holds the marker.
 */
#include "tests/vcontrols/imaging/image_support.h"

#include "platform/rtl/format.h"
#include "vcontrols/imaging/random.h"

TTestImage::TTestImage(int32_t Width, int32_t Height, TvcPixel Fill)
    : FWidth(Width), FHeight(Height), FBytes(size_t(vcRowSize(Width)) * size_t(Height), PadMarker) {
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      uint8_t* P = Raster().At(X, Y);
      P[0] = Fill.Blue;
      P[1] = Fill.Green;
      P[2] = Fill.Red;
    }
}

TTestImage TTestImage::FromColors(int32_t Width, std::initializer_list<uint32_t> Colors) {
  // Height is the colour count divided by Width; for example, six colours at Width 3 give two
  // rows, filled row by row in list order.
  TTestImage Image(Width, int32_t(Colors.size()) / Width);
  int32_t I = 0;
  for (uint32_t Color : Colors) {
    Image.SetColor(I % Width, I / Width, Color);
    ++I;
  }
  return Image;
}

TTestImage TTestImage::Random(int32_t Width, int32_t Height, uint64_t Seed) {
  TTestImage Image(Width, Height);
  TvcRandom Random(Seed);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width * 3; ++X) Image.Raster().Row(Y)[X] = uint8_t(Random.Next());
  return Image;
}

TTestImage TTestImage::Levels(int32_t Width, std::initializer_list<uint8_t> Levels) {
  TTestImage Image(Width, int32_t(Levels.size()) / Width);
  int32_t I = 0;
  for (uint8_t Level : Levels) {
    uint8_t* P = Image.Raster().At(I % Width, I / Width);
    P[0] = P[1] = P[2] = Level;
    ++I;
  }
  return Image;
}

TvcPixel TTestImage::Pixel(int32_t X, int32_t Y) const {
  return ReadPixel(FBytes.data() + size_t(Y) * vcRowSize(FWidth) + size_t(X) * 3);
}

uint32_t TTestImage::Color(int32_t X, int32_t Y) const {
  const TvcPixel P = Pixel(X, Y);
  // Bytes are stored blue, green, red, so they are packed here as 0xRRGGBB.
  return uint32_t(P.Red) << 16 | uint32_t(P.Green) << 8 | P.Blue;
}

void TTestImage::SetColor(int32_t X, int32_t Y, uint32_t Color) {
  uint8_t* P = Raster().At(X, Y);
  P[0] = uint8_t(Color);
  P[1] = uint8_t(Color >> 8);
  P[2] = uint8_t(Color >> 16);
}

std::vector<uint8_t> TTestImage::Channels() const {
  std::vector<uint8_t> Result;
  for (int32_t Y = 0; Y < FHeight; ++Y)
    for (int32_t X = 0; X < FWidth; ++X) {
      const TvcPixel P = Pixel(X, Y);
      Result.insert(Result.end(), {P.Blue, P.Green, P.Red});
    }
  return Result;
}

bool TTestImage::PadsIntact() const {
  const int32_t RowSize = vcRowSize(FWidth);
  for (int32_t Y = 0; Y < FHeight; ++Y)
    for (int32_t I = FWidth * 3; I < RowSize; ++I)
      if (FBytes[size_t(Y) * RowSize + I] != PadMarker) return false;
  return true;
}

std::string DescribeDifference(const TTestImage& Actual, const TTestImage& Expected) {
  // A size mismatch is reported on its own, with no pixel comparison.
  if (Actual.Width() != Expected.Width() || Actual.Height() != Expected.Height())
    return Format("size %dx%d, want %dx%d", Actual.Width(), Actual.Height(), Expected.Width(),
                  Expected.Height());
  std::string Text;
  int Shown = 0, Differing = 0;
  for (int32_t Y = 0; Y < Actual.Height(); ++Y)
    for (int32_t X = 0; X < Actual.Width(); ++X)
      if (Actual.Color(X, Y) != Expected.Color(X, Y)) {
        ++Differing;
        // Counts every differing pixel but lists only the first six; for example, ten differences
        // give a count of 10 and six listed coordinates.
        if (Shown++ < 6)
          Text += Format("(%d,%d) is %.6X want %.6X; ", X, Y, Actual.Color(X, Y), Expected.Color(X, Y));
      }
  if (Differing)
    Text = Format("%dx%d, %d pixels differ: ", Actual.Width(), Actual.Height(), Differing) + Text;
  // Pad damage is checked on Actual only, and an empty result means the sizes, colours and padding
  // all match.
  if (!Actual.PadsIntact()) Text += "pad bytes written";
  return Text;
}
