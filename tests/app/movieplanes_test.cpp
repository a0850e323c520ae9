// The movie's planes of a composed picture: a picture of the movie's own size goes in as it is;
// one of another size is scaled to the movie's, each movie pixel taking the picture's pixel
// nearest its centre, whatever bands its rows come in.

#include "app/webcam/movieplanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Rows of Width x Height 24-bit pixels, top row first, without padding; every pixel its own.
std::vector<uint8_t> Picture(int Width, int Height) {
  std::vector<uint8_t> Rows(size_t(Width) * size_t(Height) * 3);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      uint8_t* Pixel = &Rows[(size_t(Y) * Width + X) * 3];
      Pixel[0] = uint8_t(X * 23 + Y * 5);
      Pixel[1] = uint8_t(Y * 37 + X);
      Pixel[2] = uint8_t((X * 7) ^ (Y * 11));
    }
  return Rows;
}

// The planes a picture of the movie's size makes, straight through the converter.
std::vector<uint8_t> PlanesOf(const std::vector<uint8_t>& Rows, int Width, int Height) {
  const TJpegPlanes Layout = TJpegPlanes::For(Width, Height);
  std::vector<uint8_t> Planes(Layout.Bytes());
  TJpegPlanesWriter Writer;
  Writer.Begin(Layout, Planes.data());
  Writer.Add(Rows.data(), ptrdiff_t(Width) * 3, Height);
  EXPECT_TRUE(Writer.Finish());
  return Planes;
}

// The picture scaled by the picture's pixel under each movie pixel's centre.
std::vector<uint8_t> Scaled(const std::vector<uint8_t>& Rows, int Width, int Height, int ToWidth,
                            int ToHeight) {
  auto Under = [](int Index, int Count, int Size) {
    return int(std::floor((Index + 0.5) * Size / Count + 1e-9));
  };
  std::vector<uint8_t> Result(size_t(ToWidth) * size_t(ToHeight) * 3);
  for (int Y = 0; Y < ToHeight; ++Y)
    for (int X = 0; X < ToWidth; ++X)
      for (int Channel = 0; Channel < 3; ++Channel)
        Result[(size_t(Y) * ToWidth + X) * 3 + Channel] =
            Rows[(size_t(Under(Y, ToHeight, Height)) * Width + Under(X, ToWidth, Width)) * 3 + Channel];
  return Result;
}

TEST(MoviePlanes, APictureOfAnySizeGivesTheMoviesSizeInWhateverBands) {
  struct TCase {
    int Width, Height;            // the picture (the live image's)
    int MovieWidth, MovieHeight;  // the movie (the camera's)
  } Cases[] = {
      {32, 24, 32, 24},  // the same size: as it is
      {64, 48, 32, 24},  // twice the movie's
      {16, 12, 32, 24},  // half of it
      {35, 29, 32, 24},  // out of proportion, odd
      {20, 30, 17, 9},   // a movie of odd size, wider and lower
  };
  for (const TCase& Case : Cases) {
    const std::vector<uint8_t> Rows = Picture(Case.Width, Case.Height);
    const std::vector<uint8_t> Expected =
        PlanesOf(Scaled(Rows, Case.Width, Case.Height, Case.MovieWidth, Case.MovieHeight), Case.MovieWidth,
                 Case.MovieHeight);
    // Bands of one row, of two (a movie row pair split over two bands), of three, and whole.
    for (const int Band : {1, 2, 3, Case.Height}) {
      SCOPED_TRACE(std::to_string(Case.Width) + "x" + std::to_string(Case.Height) + " into " +
                   std::to_string(Case.MovieWidth) + "x" + std::to_string(Case.MovieHeight) + ", bands of " +
                   std::to_string(Band));
      TMoviePlanes Planes;
      Planes.Expect(Case.MovieWidth, Case.MovieHeight);
      Planes.BeginRows(Case.Width, Case.Height);
      for (int First = 0; First < Case.Height; First += Band) {
        const int Count = std::min(Band, Case.Height - First);
        Planes.ReadRows(TvcRaster{const_cast<uint8_t*>(Rows.data()) + size_t(First) * Case.Width * 3,
                                  Case.Width, Count, Case.Width * 3});
      }
      Planes.EndRows();
      ASSERT_TRUE(Planes.Whole());
      EXPECT_EQ(std::vector<uint8_t>(Planes.Planes(), Planes.Planes() + Expected.size()), Expected);
    }
  }
}

// A run of the pipeline that stops short (an effect raised) leaves nothing for the movie, and the
// next picture, of another size, is whole again.
TEST(MoviePlanes, APictureCutShortIsNotGiven) {
  const std::vector<uint8_t> Rows = Picture(40, 30);
  TMoviePlanes Planes;
  Planes.Expect(32, 24);
  Planes.BeginRows(40, 30);
  Planes.ReadRows(TvcRaster{const_cast<uint8_t*>(Rows.data()), 40, 20, 40 * 3});
  Planes.EndRows();
  EXPECT_FALSE(Planes.Whole());
  Planes.ReadPicture(Rows.data(), 40 * 3, 40, 30);
  EXPECT_TRUE(Planes.Whole());
}

}  // namespace
