// The desktop's thumbnail cache: URIs and the names they give, the text keys of a PNG, a
// thumbnail made, found fresh, made again when its file changes, a damaged picture marked as
// failed, a movie's first frame, and the private modes of what is written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "platform/gdi/imagefile/jpegfile.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "platform/shell/pngtext.h"
#include "platform/shell/thumbnailcache.h"
#include "platform/shell/thumbnailer.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/rtl/temp_folder.h"
#include "tests/platform/shell/shelltest.h"

namespace {

TBgraImage Flat(int Width, int Height, uint32_t Colour) {
  TBgraImage Image;
  Image.Resize(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      uint8_t* Pixel = Image.Row(Y) + X * 4;
      Pixel[0] = uint8_t(Colour);
      Pixel[1] = uint8_t(Colour >> 8);
      Pixel[2] = uint8_t(Colour >> 16);
      Pixel[3] = 255;
    }
  return Image;
}

int64_t MTimeOf(const std::string& Path) {
  struct stat Info {};
  ::stat(Path.c_str(), &Info);
  return int64_t(Info.st_mtim.tv_sec);
}

TEST(ThumbnailNamesTest, UrisAndCacheNames) {
  struct TCase {
    const char* Path;
    const char* Uri;
  };
  const TCase Cases[] = {
      {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
      {"/tmp/a b#c%d?.jpg", "file:///tmp/a%20b%23c%25d%3F.jpg"},
      {"/tmp/it's (1)+x=y@z,$&!~.jpg", "file:///tmp/it's%20(1)+x=y@z,$&!~.jpg"},
      {"/tmp/\xD0\x96.jpg", "file:///tmp/%D0%96.jpg"},  // a Cyrillic name, byte by byte
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    EXPECT_EQ(FileUri(Case.Path), Case.Uri);
  }
  ShellTest::TScopedEnvironment Cache("XDG_CACHE_HOME", "/cache");
  // The desktop convention's own example.
  EXPECT_EQ(ThumbnailPath("file:///home/jens/photos/me.png", TThumbnailSize::Normal),
            "/cache/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
  EXPECT_EQ(ThumbnailPath("file:///home/jens/photos/me.png", TThumbnailSize::Large),
            "/cache/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png");
  ShellTest::TScopedEnvironment NoCache("XDG_CACHE_HOME", std::nullopt);
  ShellTest::TScopedEnvironment Home("HOME", "/home/u");
  EXPECT_EQ(ThumbnailFolder(), "/home/u/.cache/thumbnails");
}

TEST(PngTextTest, KeysAreWrittenAndReadBackAndDamageIsBounded) {
  const std::vector<uint8_t> Plain = EncodePng(Flat(3, 2, 0x102030).View());
  const std::vector<uint8_t> Marked = AddPngTexts(Plain, {{"Thumb::URI", "file:///a.jpg"},
                                                          {"Thumb::MTime", "42"},
                                                          {"", "no key"},
                                                          {std::string(80, 'k'), "too long"}});
  TPngTexts Texts;
  ASSERT_TRUE(ReadPngTexts(Marked, Texts));
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(*FindPngText(Texts, "Thumb::MTime"), "42");
  // The picture is still a valid PNG.
  EXPECT_EQ(DecodePng(Marked).Width, 3);
  // Cut in the middle of a chunk: what came before is kept, the file is not whole.
  std::vector<uint8_t> Cut(Marked.begin(), Marked.begin() + 60);
  EXPECT_FALSE(ReadPngTexts(Cut, Texts));
  EXPECT_FALSE(ReadPngTexts(std::vector<uint8_t>{1, 2, 3}, Texts));
  EXPECT_TRUE(AddPngTexts(std::vector<uint8_t>(20, 0), {{"a", "b"}}).empty());
}

class ThumbnailCacheTest : public ::testing::Test {
 protected:
  TTempFolder Folder;
  TTempFolder Cache;
  ShellTest::TScopedEnvironment CacheHome{"XDG_CACHE_HOME", Cache.Path().string()};
};

TEST_F(ThumbnailCacheTest, MadeFoundFreshAndMadeAgainWhenTheFileChanges) {
  const std::string Picture = Folder.File("kv 0001.jpg");
  const std::vector<uint8_t> Jpeg = EncodeJpeg(Flat(640, 480, 0x2080C0).View(), 90);
  Folder.Write("kv 0001.jpg", std::string(Jpeg.begin(), Jpeg.end()));
  const int64_t MTime = MTimeOf(Picture);
  TThumbnail First = GetThumbnail(Picture, MTime, TThumbnailSize::Normal);
  ASSERT_EQ(First.State, TThumbnailState::Made);
  EXPECT_EQ(First.Picture.Width, 128);
  EXPECT_EQ(First.Picture.Height, 96);
  const std::string Stored = ThumbnailPath(FileUri(Picture), TThumbnailSize::Normal);
  struct stat Info {};
  ASSERT_EQ(::stat(Stored.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((Cache.Path() / "thumbnails/normal").c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  // The keys the desktop reads.
  TPngTexts Texts;
  const std::string Bytes =
      Cache.Read("thumbnails/normal/" + std::filesystem::path(Stored).filename().string());
  ASSERT_TRUE(ReadPngTexts(std::span(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()), Texts));
  EXPECT_EQ(*FindPngText(Texts, "Thumb::URI"), "file://" + Folder.Path().string() + "/kv%200001.jpg");
  EXPECT_EQ(*FindPngText(Texts, "Thumb::MTime"), std::to_string(MTime));
  EXPECT_EQ(*FindPngText(Texts, "Thumb::Mime"), "image/jpeg");
  // Fresh: read back, not made.
  EXPECT_EQ(GetThumbnail(Picture, MTime, TThumbnailSize::Normal).State, TThumbnailState::Cached);
  EXPECT_TRUE(ReadCachedThumbnail(Picture, MTime, TThumbnailSize::Normal));
  // A file changed since: stale, made again.
  EXPECT_FALSE(ReadCachedThumbnail(Picture, MTime + 10, TThumbnailSize::Normal));
  EXPECT_EQ(GetThumbnail(Picture, MTime + 10, TThumbnailSize::Normal).State, TThumbnailState::Made);
  // A small picture keeps its size; the large size fits 256.
  const std::vector<uint8_t> SmallPng = EncodePng(Flat(40, 30, 0xFF0000).View());
  Folder.Write("small.png", std::string(SmallPng.begin(), SmallPng.end()));
  EXPECT_EQ(GetThumbnail(Folder.File("small.png"), 1, TThumbnailSize::Large).Picture.Width, 40);
  EXPECT_EQ(GetThumbnail(Picture, MTime, TThumbnailSize::Large).Picture.Width, 256);
}

TEST_F(ThumbnailCacheTest, DamagedPicturesAreMarkedAndMoviesGiveTheirFirstFrame) {
  Folder.Write("broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
  const std::string Broken = Folder.File("broken.jpg");
  EXPECT_EQ(GetThumbnail(Broken, 5, TThumbnailSize::Normal).State, TThumbnailState::Failed);
  EXPECT_TRUE(std::filesystem::exists(FailedThumbnailPath(FileUri(Broken))));
  // Marked: the next request does not decode again, even when the file became readable.
  const std::vector<uint8_t> Jpeg = EncodeJpeg(Flat(8, 8, 0).View(), 90);
  Folder.Write("broken.jpg", std::string(Jpeg.begin(), Jpeg.end()));
  EXPECT_EQ(GetThumbnail(Broken, 5, TThumbnailSize::Normal).State, TThumbnailState::Failed);
  // Changed since the mark: made.
  EXPECT_EQ(GetThumbnail(Broken, 6, TThumbnailSize::Normal).State, TThumbnailState::Made);
  // A movie of ours: the first frame's colour.
  const std::string Movie = Folder.File("video01.avi");
  ASSERT_TRUE(MovieTest::WriteMovie(Movie, {3, 4, 5}));
  const TThumbnail Frame = GetThumbnail(Movie, 1, TThumbnailSize::Normal);
  ASSERT_EQ(Frame.State, TThumbnailState::Made);
  EXPECT_EQ(Frame.Picture.Width, MovieTest::Width);
  const uint32_t Expected = MovieTest::ColourOf(3);
  const uint32_t Got = Frame.Picture.PixelAt(10, 10) & 0xFFFFFF;
  for (int Shift : {0, 8, 16}) EXPECT_NEAR(int((Got >> Shift) & 255), int((Expected >> Shift) & 255), 6);
  // A movie cut to nothing fails, as a missing file does.
  Folder.Write("empty.avi", "RIFF");
  EXPECT_EQ(GetThumbnail(Folder.File("empty.avi"), 1, TThumbnailSize::Normal).State, TThumbnailState::Failed);
  EXPECT_EQ(GetThumbnail(Folder.File("missing.jpg"), 1, TThumbnailSize::Normal).State,
            TThumbnailState::Failed);
}

TEST_F(ThumbnailCacheTest, TheThumbnailerServesRequestsOnItsThreads) {
  for (int Index = 0; Index < 6; ++Index) {
    const std::vector<uint8_t> Jpeg = EncodeJpeg(Flat(64, 48, 0x111111 * Index).View(), 80);
    Folder.Write("p" + std::to_string(Index) + ".jpg", std::string(Jpeg.begin(), Jpeg.end()));
  }
  Folder.Write("not-a-picture.jpg", "text");
  TThumbnailer Maker(nullptr, 0, TThumbnailSize::Normal, 3);
  for (int Index = 0; Index < 6; ++Index)
    Maker.Request(uint64_t(Index), Folder.File("p" + std::to_string(Index) + ".jpg"), 1);
  Maker.Request(99, Folder.File("not-a-picture.jpg"), 1);
  Maker.WaitIdle();
  const std::vector<TThumbnailer::TResult> Results = Maker.TakeResults();
  ASSERT_EQ(Results.size(), 7u);
  for (const TThumbnailer::TResult& Result : Results) {
    EXPECT_EQ(Result.Picture.has_value(), Result.Tag != 99) << Result.Path;
    if (Result.Picture) {
      EXPECT_EQ(Result.Picture->Width, 64);
    }
  }
  EXPECT_TRUE(Maker.TakeResults().empty());
  // Cancelling drops what waits; asking again is served again.
  Maker.CancelAll();
  Maker.Request(1, Folder.File("p1.jpg"), 1);
  Maker.WaitIdle();
  EXPECT_EQ(Maker.TakeResults().size(), 1u);
}

}  // namespace
