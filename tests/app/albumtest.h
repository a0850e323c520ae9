#pragma once
// The fixture of the album tests: the program started on a fresh program folder whose "My
// Pictures" the tests fill, and movies played on a device of the test's own (100 frames of the
// movie file's size, or of the size the test asks for next), so that positions and the end of a
// play are the test's to set. The still frames still come from the real movie files.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/album/albummovies.h"
#include "platform/forms/widgets/mediadevice.h"
#include "tests/app/picturetest.h"
#include "tests/platform/capture/movie_support.h"

namespace AlbumTest {

// A movie that moves only when the test says so.
class TFakeMovie : public TMediaDevice {
 public:
  TFakeMovie(int Width, int Height, int64_t Frames);
  const TMediaInfo& Info() const override { return FInfo; }
  int64_t Position() override { return FPosition; }
  bool Playing() override { return FPlaying; }
  void Play(int64_t To) override;
  void Pause() override { FPlaying = false; }
  void Seek(int64_t Frame) override;
  void SetDisplay(HWND Window) override { Display = Window; }
  void SetDisplayRect(const RECT&) override {}
  // The movie has reached Frame (it plays on when it was playing).
  void SetPositionForTest(int64_t Frame) { FPosition = Frame; }
  // The play reaches its end.
  void Finish();

  HWND Display = nullptr;
  int Seeks = 0;

 private:
  TMediaInfo FInfo;
  int64_t FPosition = 0;
  int64_t FTo = 0;
  bool FPlaying = false;
};

// The frames 0 to 99 of a test movie.
std::vector<int> Frames100();

// A movie of 100 frames of the test movies' size, every one in Colour (0xRRGGBB).
bool WriteFlatMovie(const std::string& Path, uint32_t Colour);

// Every pixel in one colour.
TPixelFunction Flat(uint32_t Rgb);

// The colour in the middle of an image control's picture (0 when it has none).
uint32_t MiddleOf(TvcImager* Imager);
// Pixel (X, Y) of a bitmap of any format, as 0x00RRGGBB.
uint32_t PixelOf(TBitmap& Bitmap, int X, int Y);

// Whether two colours are within a JPEG's error of each other, channel by channel.
::testing::AssertionResult NearColour(uint32_t Actual, uint32_t Expected);
#define EXPECT_NEAR_COLOUR(Actual, Expected) EXPECT_TRUE(::AlbumTest::NearColour((Actual), (Expected)))

class TAlbumTest : public TPictureTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in the album folder ("" for the folder itself, without a trailing "/").
  std::string AlbumPath(const std::string& Name) const;
  // The title buttons, as a click on them.
  void OpenAlbum();
  void OpenImagePage();
  // Selects the list entry of that name and runs the selection routine, as a click does.
  void Select(const std::string& Name);
  // The list index of that name; -1 when the list does not hold it.
  int IndexOf(const std::string& Name) const;

  // The movie the last open made, and the files the device was asked to open.
  TFakeMovie* Movie() const { return FMovie; }
  std::vector<std::string> Opened;
  // The size of the next movie opened (0: the movie file's own, 64 x 48).
  int NextMovieWidth = 0;
  int NextMovieHeight = 0;
  // The length of the next movie opened, in frames (0: 100).
  int64_t NextMovieFrames = 0;
  // Movies that exist cannot be played either (a damaged file).
  bool RefuseMovies = false;

 private:
  TMediaDeviceOpener FSavedOpener;
  TFakeMovie* FMovie = nullptr;
};

}  // namespace AlbumTest
