// The AVI file services over movies other programs make: for pictures in several codecs (with
// frames that refer to later ones where the codec has them), every frame asked for, in any order,
// is the frame FFmpeg's own tool decodes at that place.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/capture/avifile.h"
#include "platform/capture/videoformat.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

constexpr int Width = 160, Height = 120, Frames = 20;

bool Ffmpeg(const std::string& Arguments) {
  return std::system(("ffmpeg -loglevel error -y " + Arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Every frame of the movie as top-down blue-green-red rows, as the ffmpeg tool decodes them.
std::vector<std::string> ReferenceFrames(const std::string& Movie, const std::string& Raw) {
  std::vector<std::string> Result;
  if (!Ffmpeg("-i " + Movie + " -f rawvideo -pix_fmt bgr24 " + Raw)) return Result;
  std::ifstream Input(Raw, std::ios::binary);
  const std::string All((std::istreambuf_iterator<char>(Input)), std::istreambuf_iterator<char>());
  const size_t Size = size_t(Width) * Height * 3;
  for (size_t At = 0; At + Size <= All.size(); At += Size) Result.push_back(All.substr(At, Size));
  return Result;
}

// The mean difference of the channels of a packed bottom-up frame and a reference frame.
double MeanDifference(const BITMAPINFOHEADER* Frame, const std::string& Reference) {
  const uint8_t* Bits = reinterpret_cast<const uint8_t*>(Frame) + Frame->biSize;
  const DWORD Stride = VideoRowStride(Width, 24);
  uint64_t Sum = 0;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width * 3; ++X)
      Sum += uint64_t(std::abs(int(Bits[size_t(Height - 1 - Y) * Stride + X]) -
                               int(uint8_t(Reference[size_t(Y) * Width * 3 + X]))));
  return double(Sum) / (double(Width) * Height * 3);
}

TEST(AnyAvi, FramesOfOtherCodecsAreTheFramesFFmpegDecodes) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "the ffmpeg tool makes the movies";
  TTempFolder Folder;
  struct TCase {
    const char* Codec;
    const char* Options;
  };
  const TCase Cases[] = {
      {"mpeg4", "-bf 2 -q:v 2"},     // MPEG-4 part 2 with frames that refer to later ones
      {"libx264", "-bf 2 -crf 10"},  // H.264 with frames that refer to later ones
      {"huffyuv", ""},               // lossless
      {"mjpeg", "-q:v 2"},           // every frame its own picture
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Codec);
    const std::string Movie = Folder.File(std::string(Case.Codec) + ".avi");
    if (!Ffmpeg("-f lavfi -i testsrc=s=160x120:r=10 -frames:v 20 -c:v " + std::string(Case.Codec) + " " +
                Case.Options + " " + Movie))
      continue;  // an encoder this FFmpeg lacks
    const std::vector<std::string> Reference = ReferenceFrames(Movie, Folder.File("raw.bgr"));
    ASSERT_EQ(int(Reference.size()), Frames);
    MovieTest::TOpenMovie Opened(Movie);
    ASSERT_EQ(Opened.Result, AVIERR_OK);
    ASSERT_NE(Opened.Reader, nullptr);
    EXPECT_EQ(AVIStreamLength(Opened.Stream), Frames);
    for (int Frame : {0, 1, 7, 13, 19, 5, 6, 18, 0}) {
      SCOPED_TRACE(Frame);
      const BITMAPINFOHEADER* Picture = Opened.Frame(Frame);
      ASSERT_NE(Picture, nullptr);
      ASSERT_EQ(Picture->biWidth, Width);
      EXPECT_LT(MeanDifference(Picture, Reference[size_t(Frame)]), 3.0);
    }
    EXPECT_EQ(Opened.Frame(Frames), nullptr);
  }
}

}  // namespace
