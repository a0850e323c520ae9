#include "platform/gdi/imagefile/imagefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "platform/gdi/imagefile/jpegfile.h"
#include "tests/platform/gdi/imagefile/imagefile_support.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the test temp folder, removed afterwards.
class TImageFileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder =
        ::testing::TempDir() + "imagefile_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override { fs::remove_all(Folder); }
  std::string Folder;
};

TEST(ImageFile, TellsFormatsByContentAndByName) {
  struct TCase {
    const char* Folder;
    const char* File;
    TImageFileFormat Format;
  };
  const TCase Cases[] = {
      {"image_bmp", "rgb24_5x3.bmp", TImageFileFormat::Bmp},
      {"image_jpeg", "gray_8x8.jpg", TImageFileFormat::Jpeg},
      {"image_png", "rgba_5x3.png", TImageFileFormat::Png},
      {"image_gif", "pal4_5x3.gif", TImageFileFormat::Gif},
      {"image_tiff", "rgb24_raw.tif", TImageFileFormat::Tiff},
      {"image_ico", "alpha32.ico", TImageFileFormat::Ico},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.File);
    const std::vector<uint8_t> Bytes = Fixture(Case.Folder, Case.File);
    EXPECT_EQ(DetectImageFormat(Bytes), Case.Format);
    EXPECT_EQ(ImageFormatFromExtension(Case.File), Case.Format);
    const TBgraImage Image = DecodeImage(Bytes);
    EXPECT_FALSE(Image.Empty());
  }
  EXPECT_EQ(DetectImageFormat(std::vector<uint8_t>{0, 0, 1, 0, 0, 0}), TImageFileFormat::Unknown)
      << "empty icon";
  EXPECT_EQ(DetectImageFormat({}), TImageFileFormat::Unknown);

  struct TName {
    const char* Name;
    TImageFileFormat Format;
  };
  const TName Names[] = {
      {"/a/b/Photo.JPEG", TImageFileFormat::Jpeg},
      {"x.Tiff", TImageFileFormat::Tiff},
      {"mark.ICO", TImageFileFormat::Ico},
      {"kv0001.bmp", TImageFileFormat::Bmp},
      {"/my.folder/noext", TImageFileFormat::Unknown},
      {"movie.avi", TImageFileFormat::Unknown},
  };
  for (const TName& Name : Names) EXPECT_EQ(ImageFormatFromExtension(Name.Name), Name.Format) << Name.Name;
}

TEST(ImageFile, DecodesAsTheCallerSays) {
  // A PNG named .jpg, loaded the way the pickers load it, fails as a JPEG.
  const std::vector<uint8_t> Png = Fixture("image_png", "rgba_5x3.png");
  EXPECT_THROW(DecodeImage(Png, TImageFileFormat::Jpeg), EJPEG);
  EXPECT_EQ(DecodeImage(Png).Width, 5);
  try {
    DecodeImage(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& Error) {
    EXPECT_EQ(Error.Message(), "Unknown picture format");
  }
}

// The PNG checksum (CRC-32) of Bytes[From, To).
uint32_t PngCrc(const std::vector<uint8_t>& Bytes, size_t From, size_t To) {
  uint32_t Crc = 0xFFFFFFFFu;
  for (size_t Index = From; Index < To; ++Index) {
    Crc ^= Bytes[Index];
    for (int Bit = 0; Bit < 8; ++Bit) Crc = Crc & 1 ? (Crc >> 1) ^ 0xEDB88320u : Crc >> 1;
  }
  return ~Crc;
}

void PutBig32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value) {
  for (int Index = 0; Index < 4; ++Index) Bytes[At + size_t(Index)] = uint8_t(Value >> (24 - 8 * Index));
}

void PutLittle32(std::vector<uint8_t>& Bytes, size_t At, uint32_t Value) {
  for (int Index = 0; Index < 4; ++Index) Bytes[At + size_t(Index)] = uint8_t(Value >> (8 * Index));
}

TEST(ImageFile, ASmallFileClaimingAHugePictureIsRefusedBeforeItsPixelsAreMade) {
  // A PNG whose header claims 8000 x 8000 (a flat picture of that size takes 60 KB), and a
  // run-length bitmap of 6000 x 6000 whose runs end at once (the rest is background): each used
  // to be decoded into 256 MB or 144 MB of pixels before the copies a picture goes through.
  std::vector<uint8_t> Png = Fixture("image_png", "rgba_5x3.png");
  PutBig32(Png, 16, 8000);
  PutBig32(Png, 20, 8000);
  PutBig32(Png, 29, PngCrc(Png, 12, 29));
  std::vector<uint8_t> Rle = Fixture("image_bmp", "rle8.bmp");
  PutLittle32(Rle, 18, 6000);
  PutLittle32(Rle, 22, 6000);
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
    const char* Message;
  };
  const TCase Cases[] = {
      {"PNG of 8000 x 8000", Png, "PNG image is too large"},
      {"run-length bitmap of 6000 x 6000", Rle, "Bitmap image is too large"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      DecodeImage(Case.File);
      ADD_FAILURE() << "decoded";
    } catch (const EGraphicTooLarge& Error) {
      EXPECT_EQ(Error.Message(), Case.Message);
    } catch (const EInvalidGraphic& Error) {
      ADD_FAILURE() << Error.Message();
    }
  }
}

TEST_F(TImageFileFolder, ReadsAndReplacesFiles) {
  const std::string Name = Folder + "/kv0001.png";
  const std::vector<uint8_t> First = {1, 2, 3}, Second = {4, 5};
  WriteFileBytes(Name, First);
  EXPECT_EQ(ReadFileBytes(Name), First);
  WriteFileBytes(Name, Second);
  EXPECT_EQ(ReadFileBytes(Name), Second);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);  // nothing left over

  const std::string Picture = Folder + "/Фото.gif";  // UTF-8 names are plain bytes
  WriteFileBytes(Picture, Fixture("image_gif", "pal4_5x3.gif"));
  EXPECT_EQ(LoadImageFile(Picture).Width, 5);
  EXPECT_EQ(LoadImageFile(Picture, ImageFormatFromExtension(Picture)).Height, 3);
}

// Two writers of one name at once (two programs saving the same picture, two test runs writing the
// same snapshot) each stage their bytes in a file of their own: neither fails because the other
// renamed the staged file away, and the name ends up holding one of the pictures whole.
TEST_F(TImageFileFolder, WritersOfTheSameNameAtOnceDoNotMeet) {
  const std::string Name = Folder + "/snapshot.png";
  const std::vector<uint8_t> First(64 * 1024, 0x11), Second(48 * 1024, 0x22);
  auto Writer = [&](const std::vector<uint8_t>& Bytes) {
    for (int Round = 0; Round < 300; ++Round) WriteFileBytes(Name, Bytes);
  };
  auto Other = std::async(std::launch::async, Writer, std::cref(Second));
  EXPECT_NO_THROW(Writer(First));
  EXPECT_NO_THROW(Other.get());
  const std::vector<uint8_t> Written = ReadFileBytes(Name);
  EXPECT_TRUE(Written == First || Written == Second) << Written.size() << " bytes";
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

TEST_F(TImageFileFolder, FailuresLeaveEarlierFilesAlone) {
  try {
    ReadFileBytes(Folder + "/missing.jpg");
    ADD_FAILURE() << "read";
  } catch (const EFOpenError& Error) {
    EXPECT_EQ(Error.Message(), "Cannot open file \"" + Folder + "/missing.jpg\". No such file or directory");
  }
  EXPECT_THROW(ReadFileBytes(Folder), EFOpenError);
  EXPECT_THROW(LoadImageFile(Folder + "/missing.png"), EFOpenError);

  try {
    WriteFileBytes(Folder + "/no/such/folder.bmp", std::vector<uint8_t>{1});
    ADD_FAILURE() << "written";
  } catch (const EFCreateError& Error) {
    EXPECT_EQ(Error.Message().rfind("Cannot create file \"", 0), 0u) << Error.Message();
  }

  // A folder where the picture should go: the rename fails, the folder and its contents stay and
  // no temporary file is left behind.
  const std::string Blocked = Folder + "/kv0002.jpg";
  fs::create_directories(Blocked + "/inside");
  EXPECT_THROW(WriteFileBytes(Blocked, std::vector<uint8_t>{1, 2}), EWriteError);
  EXPECT_TRUE(fs::is_directory(Blocked + "/inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

// The thumbnails' reader is given a FIFO and a link to /dev/zero under pictures' names: each is
// refused at once, rather than holding its thread (and the program's end, which waits for it).
// A file far larger than any picture within the limits (here a 1.2 GB one, empty but for its header
// claiming 20000 x 20000) used to be read whole before its header refused it: a folder of such
// files took gigabytes on the thumbnail threads.
TEST_F(TImageFileFolder, AFileLargerThanAnyPictureIsRefusedUnread) {
  const std::string Path = Folder + "/huge.bmp";
  {
    uint8_t Header[54] = {'B', 'M'};
    const uint32_t FileSize = 1200000000u;
    std::memcpy(Header + 2, &FileSize, 4);
    Header[10] = 54;
    Header[14] = 40;
    const int32_t Side = 20000;
    std::memcpy(Header + 18, &Side, 4);
    std::memcpy(Header + 22, &Side, 4);
    Header[26] = 1;
    Header[28] = 24;
    const int File = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(File, 0);
    ASSERT_EQ(::write(File, Header, sizeof Header), ssize_t(sizeof Header));
    ASSERT_EQ(::ftruncate(File, off_t(FileSize)), 0);  // sparse: no disk is used
    ::close(File);
  }
  rusage Before{};
  ::getrusage(RUSAGE_SELF, &Before);
  EXPECT_THROW(LoadImageFile(Path), EGraphicTooLarge);
  rusage After{};
  ::getrusage(RUSAGE_SELF, &After);
  EXPECT_LT(After.ru_maxrss - Before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
}

TEST_F(TImageFileFolder, OnlyARegularFileIsRead) {
  const std::string Fifo = Folder + "/pipe.jpg", Device = Folder + "/zero.bmp";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", Device.c_str()), 0);
  for (const std::string& Path : {Fifo, Device}) {
    SCOPED_TRACE(Path);
    auto Reading = std::async(std::launch::async, [&] {
      try {
        return std::to_string(LoadImageFile(Path).Width);
      } catch (const EFOpenError&) {
        return std::string("refused");
      }
    });
    const bool Finished = Reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(Finished) << "the reader waits for a writer, or reads without end";
    if (!Finished) {
      // Released as well as it can be: a writer comes and goes. A reader of /dev/zero is not.
      ::close(::open(Path.c_str(), O_WRONLY | O_NONBLOCK));
      if (Path == Device) std::_Exit(1);
    }
    EXPECT_EQ(Reading.get(), "refused");
  }
}

}  // namespace
