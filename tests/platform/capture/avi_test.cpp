// Movies: written by the AVI writer, read back through the AVI file services (and, when the
// ffprobe tool is installed, checked by FFmpeg as any player would read them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/avifile.h"
#include "platform/capture/aviscan.h"
#include "platform/capture/aviwriter.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/capture/videoformat.h"
#include "tests/platform/capture/capture_support.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

using MovieTest::ColourOf;
using MovieTest::ExpectFlat;
using MovieTest::FlatFrame;
using MovieTest::Height;
using MovieTest::Probe;
using MovieTest::TOpenMovie;
using MovieTest::Width;
using MovieTest::WriteMovie;

// Writes twelve frames whose colours come from their indices, then reads them back through the
// reader and, when possible, through ffprobe.
TEST(AviFile, ARecordedMovieReadsBackFrameByFrameInAnyOrder) {
  TTempFolder Folder;
  const std::string Path = Folder.File("video01.avi");
  std::vector<int> Indices;
  // Indices 0 to 11 each give a frame of the flat colour ColourOf(Index), so any position can be
  // checked against its own colour.
  for (int Index = 0; Index < 12; ++Index) Indices.push_back(Index);
  ASSERT_TRUE(WriteMovie(Path, Indices));
  // Only the final name is listed, so the writer has left no working file behind once it has
  // written the movie.
  EXPECT_EQ(Folder.Listing(), "video01.avi") << "no temporary file is left";

  TOpenMovie Movie(Path);
  ASSERT_EQ(Movie.Result, AVIERR_OK);
  ASSERT_NE(Movie.Reader, nullptr);
  EXPECT_EQ(AVIStreamStart(Movie.Stream), 0);
  EXPECT_EQ(AVIStreamLength(Movie.Stream), 12);
  const BITMAPINFOHEADER* First = Movie.Frame(0);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->biSize, 40u);
  EXPECT_EQ(First->biWidth, Width);
  EXPECT_EQ(First->biHeight, Height);
  EXPECT_EQ(First->biBitCount, 24);
  EXPECT_EQ(First->biCompression, DWORD(BI_RGB));
  EXPECT_EQ(First->biClrUsed, 0u);
  // Rows are padded to four bytes. At the 64 by 48 that the ffprobe line expects, a row is 192
  // bytes and the picture 9216.
  EXPECT_EQ(First->biSizeImage, VideoRowStride(Width, 24) * Height);
  // The positions jump forward and back and repeat 0. A reader that only decodes onward, or keeps
  // the last frame it decoded, would show the wrong colour.
  for (const LONG Position : {0, 7, 2, 3, 4, 11, 0, 10}) {
    SCOPED_TRACE("frame " + std::to_string(Position));
    ExpectFlat(Movie.Frame(Position), ColourOf(Position));
  }
  // One past the last frame and one before the first both give nullptr rather than a clamped
  // frame.
  EXPECT_EQ(Movie.Frame(12), nullptr);
  EXPECT_EQ(Movie.Frame(-1), nullptr);

  // Probe gives an empty string when ffprobe cannot be run, and the FFmpeg check is then skipped.
  const std::string Probed = Probe(Path);
  if (!Probed.empty()) {
    // The frames are stored as JPEG, and 10/1 is the rate ffprobe derives from WriteMovie's
    // default frame period.
    EXPECT_EQ(Probed, "codec_name=mjpeg\nwidth=64\nheight=48\nr_frame_rate=10/1\nnb_read_frames=12\n");
  }
}

// Each of the five capture formats gets a 96 by 64 camera, three frames and a check of the last
// one against the still scene.
TEST(AviFile, TheStillSceneSurvivesEveryCaptureFormat) {
  // The writer reads frames in the capture format (what the video-stream callback left) and
  // encodes them as JPEG: the picture comes back within JPEG's tolerance.
  for (const DWORD Code : {DWORD(BI_RGB), FOURCC_YUY2, FOURCC_Y41P, FOURCC_Y8, FOURCC_MJPG}) {
    SCOPED_TRACE(FourCCToString(Code));
    TTempFolder Folder;
    TSyntheticCameraSettings Settings;
    Settings.Compression = Code;
    Settings.Width = 96;
    Settings.Height = 64;
    TSyntheticCamera Camera(Settings);
    // The buffer takes the size of the camera format's image, so each capture fills one whole
    // frame of that format.
    std::vector<uint8_t> Frame(Camera.Format().biSizeImage);
    TAviWriter Writer;
    // 66667 microseconds a frame, about fifteen frames a second.
    ASSERT_TRUE(Writer.Open(Folder.File("movie.avi"), Camera.Format(), 66667)) << Writer.Error();
    for (int Index = 0; Index < 3; ++Index) {
      ASSERT_EQ(Camera.Capture(Frame.data(), Frame.size()).Outcome, TCaptureOutcome::Frame);
      // The third argument is the frame's slot in time. Slots 0, 1 and 2 leave no gaps.
      ASSERT_TRUE(Writer.Write(Frame.data(), Frame.size(), Index));
    }
    ASSERT_TRUE(Writer.Finish()) << Writer.Error();
    EXPECT_EQ(Writer.FramesWritten(), 3);
    TOpenMovie Movie(Folder.File("movie.avi"));
    ASSERT_NE(Movie.Reader, nullptr);
    // Frame 2 is the last one written.
    const BITMAPINFOHEADER* Read = Movie.Frame(2);
    ASSERT_NE(Read, nullptr);
    std::vector<uint8_t> Reference = CaptureTest::StillScene(96, 64);
    // A Y8 camera keeps only luma, so the reference turns grey with weights 77, 150 and 29 out of
    // 256 for R, G and B, read from offsets 2, 1 and 0 of each B, G, R pixel. The +128 rounds
    // before the shift, so white gives (256*255+128)>>8 = 255.
    if (Code == FOURCC_Y8)
      for (size_t Index = 0; Index < Reference.size(); Index += 3)
        Reference[Index] = Reference[Index + 1] = Reference[Index + 2] = uint8_t(
            (77 * Reference[Index + 2] + 150 * Reference[Index + 1] + 29 * Reference[Index] + 128) >> 8);
    // The 40 skips the BITMAPINFOHEADER to reach the bottom-up pixels. The MJPG camera's frames
    // are already JPEG-coded when the writer gets them, and they are allowed 16 against 12 for the
    // others.
    CaptureTest::ExpectDibNear(reinterpret_cast<const uint8_t*>(Read) + 40, 96, 64, 24, true, Reference,
                               Code == FOURCC_MJPG ? 16 : 12);
  }
}

// Frames are written at slots 0, 1, 4 and 5 with a period of 33333 microseconds. Slots 2 and 3 get
// no frame of their own.
TEST(AviFile, SkippedFramesRepeatThePictureBeforeThem) {
  TTempFolder Folder;
  const std::string Path = Folder.File("gaps.avi");
  ASSERT_TRUE(WriteMovie(Path, {0, 1, 4, 5}, 33333));
  TOpenMovie Movie(Path);
  ASSERT_NE(Movie.Reader, nullptr);
  // The length is the last slot plus one: 5 + 1 = 6, so the empty slots still take their time.
  EXPECT_EQ(AVIStreamLength(Movie.Stream), 6) << "the movie keeps real time";
  const struct {
    LONG Position;
    int ShowsFrame;
  } Expected[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {3, 1}, {2, 1}};
  for (const auto& Case : Expected) {
    SCOPED_TRACE("position " + std::to_string(Case.Position));
    ExpectFlat(Movie.Frame(Case.Position), ColourOf(Case.ShowsFrame));
  }
  const std::string Probed = Probe(Path);
  if (!Probed.empty()) {
    // A period of 33333 microseconds appears to ffprobe as the rate 1000000/33333.
    EXPECT_NE(Probed.find("r_frame_rate=1000000/33333\n"), std::string::npos) << Probed;
  }
}

TEST(AviFile, AFrameCountThatLiesGivesWayToTheIndex) {
  // Fifteen frames whose headers claim 2,147,483,647: the index tells how many there are.
  TTempFolder Folder;
  const std::string Path = Folder.File("video01.avi");
  std::vector<int> Indices;
  for (int Index = 0; Index < 15; ++Index) Indices.push_back(Index);
  ASSERT_TRUE(WriteMovie(Path, Indices));
  std::string Bytes = Folder.Read("video01.avi");
  TAviLayout Layout;
  // Reads from the bytes in memory and refuses negative offsets and reads past the end, as a read
  // of the real file would fail there.
  const auto ReadAt = [&](int64_t Offset, void* Data, size_t Size) {
    if (Offset < 0 || size_t(Offset) + Size > Bytes.size()) return false;
    std::memcpy(Data, Bytes.data() + Offset, Size);
    return true;
  };
  ASSERT_TRUE(ScanAviFile(ReadAt, int64_t(Bytes.size()), 0, false, Layout));
  // Both offsets must be non-negative before they are used as positions in Bytes.
  ASSERT_GE(Layout.TotalFramesField, 0);
  ASSERT_GE(Layout.LengthField, 0);
  for (const int64_t Field : {Layout.TotalFramesField, Layout.LengthField})
    std::memcpy(&Bytes[size_t(Field)], "\xFF\xFF\xFF\x7F", 4);
  Folder.Write("video01.avi", Bytes);

  TOpenMovie Movie(Path);
  ASSERT_NE(Movie.Reader, nullptr);
  // The length follows the fifteen entries of the index, not the header fields.
  EXPECT_EQ(AVIStreamLength(Movie.Stream), 15);
  ExpectFlat(Movie.Frame(14), ColourOf(14));
  // A position past the index is refused even though the headers claim far more frames.
  EXPECT_EQ(Movie.Frame(15), nullptr);
}

TEST(AviFile, AMovieAppearsUnderItsNameOnlyWhenComplete) {
  TTempFolder Folder;
  const std::string Path = Folder.File("video01.avi");
  // A file already under the final name shows whether the writer touches that name before the
  // movie is finished.
  Folder.Write("video01.avi", "the previous movie");
  const BITMAPINFOHEADER Format = MakeVideoFormat(BI_RGB, Width, Height, 24);
  const std::vector<uint8_t> Frame = FlatFrame(Format, ColourOf(1));
  {
    TAviWriter Writer;
    ASSERT_TRUE(Writer.Open(Path, Format, 100000));
    ASSERT_TRUE(Writer.Write(Frame.data(), Frame.size(), 0));
    // While recording, the frames go to the name plus ".part". The old movie stays readable beside
    // it.
    EXPECT_EQ(Folder.Listing(), "video01.avi video01.avi.part");
    EXPECT_EQ(Folder.Read("video01.avi"), "the previous movie");
    // Discard removes only the working file.
    Writer.Discard();
    EXPECT_EQ(Folder.Listing(), "video01.avi");
  }
  {
    TAviWriter Writer;  // dropped without Finish: the same as Discard
    ASSERT_TRUE(Writer.Open(Path, Format, 100000));
  }
  EXPECT_EQ(Folder.Listing(), "video01.avi");
  EXPECT_EQ(Folder.Read("video01.avi"), "the previous movie");

  TAviWriter Writer;
  // Opening fails for a missing folder, with an error text; for an H264 format; and for a frame
  // period of zero.
  EXPECT_FALSE(Writer.Open(Folder.File("missing/folder/video.avi"), Format, 100000));
  EXPECT_FALSE(Writer.Error().empty());
  EXPECT_FALSE(Writer.Open(Path, MakeVideoFormat(mmioFOURCC('H', '2', '6', '4'), 64, 48, 24), 100000));
  EXPECT_FALSE(Writer.Open(Path, Format, 0));
  // None of the failed opens left a working file or touched the old movie.
  EXPECT_EQ(Folder.Listing(), "video01.avi");

  // A movie without frames is still a movie a reader opens.
  ASSERT_TRUE(WriteMovie(Path, {}));
  // The empty movie has replaced the old one, opens, has length 0 and gives no frame 0.
  TOpenMovie Empty(Path);
  ASSERT_EQ(Empty.Result, AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(Empty.Stream), 0);
  EXPECT_EQ(Empty.Frame(0), nullptr);
}

// A whole movie whose own name cannot be taken (a folder holds it) used to be deleted with its
// working file: it stays under the working name, where the next movie of that name recovers it.
TEST(AviFile, AMovieThatCannotTakeItsNameIsKeptUnderItsWorkingName) {
  TTempFolder Folder;
  const std::string Path = Folder.File("video01.avi");
  // A folder under the final name makes the rename at Finish fail, because a file cannot replace a
  // folder that holds something.
  ASSERT_TRUE(std::filesystem::create_directory(Path));
  // The file inside keeps the folder from being empty.
  Folder.Write("video01.avi/inside", "a folder in the way");
  const BITMAPINFOHEADER Format = MakeVideoFormat(BI_RGB, Width, Height, 24);
  const std::vector<uint8_t> Frame = FlatFrame(Format, ColourOf(1));
  TAviWriter Writer;
  ASSERT_TRUE(Writer.Open(Path, Format, 100000));
  ASSERT_TRUE(Writer.Write(Frame.data(), Frame.size(), 0));
  ASSERT_TRUE(Writer.Write(Frame.data(), Frame.size(), 1));
  // Finish reports failure, yet both frames stay in the working file.
  EXPECT_FALSE(Writer.Finish());
  EXPECT_NE(Writer.Error().find("kept as"), std::string::npos) << Writer.Error();
  // With an errno of zero, glibc's strerror reads "Success". Its absence shows the message carries
  // the failed rename's own reason.
  EXPECT_EQ(Writer.Error().find("Success"), std::string::npos) << "the rename's reason: " << Writer.Error();
  // TemporaryName gives the working name seen while recording, the final name plus ".part".
  TOpenMovie Kept(TAviWriter::TemporaryName(Path));
  ASSERT_EQ(Kept.Result, AVIERR_OK);
  EXPECT_EQ(AVIStreamLength(Kept.Stream), 2);
}

// A movie whose folder is removed while it records has nowhere to be kept: the error says so
// rather than sending the user to a working file that is gone with its folder.
TEST(AviFile, AMovieWhoseFolderWentSaysNothingWasKept) {
  TTempFolder Folder;
  const std::string Inside = Folder.File("gone");
  ASSERT_TRUE(std::filesystem::create_directory(Inside));
  const std::string Path = Inside + "/video00.avi";
  const BITMAPINFOHEADER Format = MakeVideoFormat(BI_RGB, Width, Height, 24);
  const std::vector<uint8_t> Frame = FlatFrame(Format, ColourOf(1));
  TAviWriter Writer;
  ASSERT_TRUE(Writer.Open(Path, Format, 100000));
  ASSERT_TRUE(Writer.Write(Frame.data(), Frame.size(), 0));
  // Removing the folder takes the working file with it, so the rename at Finish finds nothing to
  // move.
  std::filesystem::remove_all(Inside);
  EXPECT_FALSE(Writer.Finish());
  EXPECT_EQ(Writer.Error().find("kept as"), std::string::npos) << Writer.Error();
  EXPECT_NE(Writer.Error().find("nothing was kept"), std::string::npos) << Writer.Error();
  // The reason is the rename's, not that of the look for what was left.
  EXPECT_NE(Writer.Error().find(": No such file or directory;"), std::string::npos) << Writer.Error();
  // Kept() agrees with the message: no file is left to recover.
  EXPECT_FALSE(Writer.Kept());
}

// Files made by hand, chunk by chunk, for the check in front of FFmpeg's reader.
std::string Le32(uint32_t Value) {
  // Writes the value in little-endian order: 0x00000102 gives the bytes 02 01 00 00.
  std::string Bytes(4, '\0');
  for (int Index = 0; Index < 4; ++Index) Bytes[size_t(Index)] = char((Value >> (8 * Index)) & 0xFF);
  return Bytes;
}
std::string Chunk(const std::string& Id, const std::string& Data, uint32_t Claimed = UINT32_MAX) {
  // Claimed lets the size field differ from the data, and UINT32_MAX means "use the real size".
  // Odd data gets a pad byte that the size leaves out: Chunk("strn", "cam") is 12 bytes with the
  // size field 3.
  const uint32_t Size = Claimed == UINT32_MAX ? uint32_t(Data.size()) : Claimed;
  return Id + Le32(Size) + Data + (Data.size() % 2 ? std::string(1, '\0') : std::string());
}
std::string List(const std::string& Type, const std::string& Data, uint32_t Claimed = UINT32_MAX) {
  // The list's size covers its four-byte type as well as its data.
  return Chunk("LIST", Type + Data, Claimed);
}
std::string Repeated(const std::string& Part, int Count) {
  std::string Result;
  for (int Index = 0; Index < Count; ++Index) Result += Part;
  return Result;
}
std::string Riff(const std::string& Data, const std::string& Form = "AVI ") {
  // The size counts the four-byte form type as well as the data, so empty data gives 4.
  return "RIFF" + Le32(uint32_t(Data.size() + 4)) + Form + Data;
}

TEST(AviFile, HeadersThatClaimMoreThanTheFileHoldsAreRefusedBeforeFFmpegReadsThem) {
  // Zeroed main header, stream header and format of 56, 56 and 40 bytes, the sizes these AVI
  // records have.
  const std::string Main = Chunk("avih", std::string(56, '\0'));
  const std::string Streams = Chunk("strh", std::string(56, '\0')) + Chunk("strf", std::string(40, '\0'));
  const std::string Movie = List("movi", Chunk("00dc", "abcd"));
  struct TCase {
    const char* What;
    std::string Bytes;
    bool Whole;
  };
  // Whole tells whether AviHeadersWhole accepts the bytes. A movie list claiming far more than the
  // file holds is still accepted. Header lists or chunks claiming too much are refused, as is a
  // list shorter than its type, a form other than "AVI ", ten thousand empty chunks (though a
  // hundred pass) and five bytes.
  const TCase Cases[] = {
      {"headers and movie data", Riff(List("hdrl", Main + List("strl", Streams)) + Movie), true},
      {"movie data never closed (a movie cut short)",
       Riff(List("hdrl", Main + List("strl", Streams)) + List("movi", Chunk("00dc", "ab"), 0x7FFFFFF0)),
       true},
      {"a name of odd length, padded",
       Riff(List("hdrl", Main + List("strl", Streams + Chunk("strn", "cam"))) + Movie), true},
      {"headers without movie data", Riff(List("hdrl", Main + List("strl", Streams))), true},
      {"a stream name claiming 2 GB",
       Riff(List("hdrl", Main + List("strl", Streams + Chunk("strn", "opar", 0x7261706F)))), false},
      {"the same behind a chunk whose id is no text",
       Riff(List("hdrl", Main + Chunk(std::string("\x01\x02\x03\x04", 4), "xy") +
                             List("strl", Chunk("strd", "", 0x40000000)))),
       false},
      {"codec data claiming more than the file",
       Riff(List("hdrl", Main + List("strl", Chunk("strf", "", 4096)))), false},
      {"a headers list claiming more than the file", Riff(List("hdrl", Main, 1 << 20) + Movie), false},
      {"a list shorter than its type", Riff(List("hdrl", "", 2) + Movie), false},
      {"a sound file", Riff(Chunk("fmt ", std::string(16, '\0')), "WAVE"), false},
      {"ten thousand empty chunks before the movie data", Riff(Repeated(Chunk("JUNK", ""), 10000) + Movie),
       false},
      {"a hundred of them", Riff(Repeated(Chunk("JUNK", ""), 100) + Movie), true},
      {"fewer bytes than a file header", "RIFF\x04", false},
  };
  for (const TCase& Case : Cases) {
    const std::string& Bytes = Case.Bytes;
    const auto ReadAt = [&](int64_t Offset, void* Data, size_t Size) {
      if (Offset < 0 || size_t(Offset) + Size > Bytes.size()) return false;
      std::memcpy(Data, Bytes.data() + Offset, Size);
      return true;
    };
    // Each case is checked only by its bytes and their count, through ReadAt.
    EXPECT_EQ(AviHeadersWhole(ReadAt, int64_t(Bytes.size())), Case.Whole) << Case.What;
  }

  // A recorded movie, whole or cut in its movie data, passes; the stream name claiming 2 GB is
  // refused by the file services (FFmpeg's reader would have reserved the 2 GB first).
  TTempFolder Folder;
  const std::string Path = Folder.File("movie.avi");
  ASSERT_TRUE(WriteMovie(Path, {0, 1, 2}));
  const std::string Recorded = Folder.Read("movie.avi");
  const size_t MovieData = Recorded.find("movi");
  ASSERT_NE(MovieData, std::string::npos);
  // The second copy is cut halfway between the first "movi" and the end, which lands inside the
  // movie data.
  for (const std::string& Bytes : {Recorded, Recorded.substr(0, (MovieData + Recorded.size()) / 2)}) {
    const auto ReadAt = [&](int64_t Offset, void* Data, size_t Size) {
      if (Offset < 0 || size_t(Offset) + Size > Bytes.size()) return false;
      std::memcpy(Data, Bytes.data() + Offset, Size);
      return true;
    };
    EXPECT_TRUE(AviHeadersWhole(ReadAt, int64_t(Bytes.size())));
  }
  // Cases[4] is the stream name claiming 2 GB. The file services refuse it and leave the stream
  // null.
  Folder.Write("claims.avi", Cases[4].Bytes);
  PAVISTREAM Stream = nullptr;
  EXPECT_EQ(
      AVIStreamOpenFromFileA(&Stream, Folder.File("claims.avi").c_str(), streamtypeVIDEO, 0, 0, nullptr),
      AVIERR_FILEOPEN);
  EXPECT_EQ(Stream, nullptr);
}

TEST(AviFile, OpenRefusesWhatIsNoVideoStreamOfAnAviFile) {
  TTempFolder Folder;
  const std::string Path = Folder.File("movie.avi");
  ASSERT_TRUE(WriteMovie(Path, {0, 1, 2}));
  Folder.Write("text.avi", "RIFF this is no movie at all");
  const std::string Bytes = Folder.Read("movie.avi");
  Folder.Write("truncated.avi", Bytes.substr(0, Bytes.size() / 2));

  // The stream starts as a non-null dummy, so the check after the failed open shows that the
  // failure writes nullptr.
  PAVISTREAM Stream = reinterpret_cast<PAVISTREAM>(1);
  EXPECT_EQ(AVIStreamOpenFromFileA(&Stream, Folder.File("none.avi").c_str(), streamtypeVIDEO, 0, 0, nullptr),
            AVIERR_FILEOPEN);
  EXPECT_EQ(Stream, nullptr);
  EXPECT_EQ(AVIStreamOpenFromFileA(&Stream, Folder.File("text.avi").c_str(), streamtypeVIDEO, 0, 0, nullptr),
            AVIERR_FILEOPEN);
  // Index 1 asks for a second video stream, and the movie holds one.
  EXPECT_EQ(AVIStreamOpenFromFileA(&Stream, Path.c_str(), streamtypeVIDEO, 1, 0, nullptr), AVIERR_FILEOPEN)
      << "there is one video stream only";
  // A stream type the file lacks gives AVIERR_NODATA, not a failure to open the file.
  EXPECT_EQ(AVIStreamOpenFromFileA(&Stream, Path.c_str(), mmioFOURCC('a', 'u', 'd', 's'), 0, 0, nullptr),
            AVIERR_NODATA);
  EXPECT_EQ(AVIStreamOpenFromFileA(nullptr, Path.c_str(), streamtypeVIDEO, 0, 0, nullptr), AVIERR_BADPARAM);

  // A FIFO under a movie's name is refused at once, not waited on until something writes into it.
  const std::string Fifo = Folder.File("pipe.avi");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  // The open runs on its own thread, so a blocking open cannot hang the test. It gets five
  // seconds.
  auto Opening = std::async(std::launch::async, [&] {
    PAVISTREAM Piped = nullptr;
    const HRESULT Result = AVIStreamOpenFromFileA(&Piped, Fifo.c_str(), streamtypeVIDEO, 0, 0, nullptr);
    if (Piped) AVIStreamRelease(Piped);
    return Result;
  });
  const bool Finished = Opening.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(Finished) << "the open waits for a writer";
  // Opening the FIFO for writing frees a reader blocked in its open. The future's destructor would
  // otherwise wait for the thread forever.
  if (!Finished) ::close(::open(Fifo.c_str(), O_WRONLY));
  EXPECT_EQ(Opening.get(), AVIERR_FILEOPEN);

  // A truncated movie opens or not, and gives the frames it still has; it never crashes.
  {
    TOpenMovie Truncated(Folder.File("truncated.avi"));
    // The frames are read only to show that reading them does not crash; what they give is not
    // checked.
    if (Truncated.Reader)
      for (LONG Position = 0; Position < 4; ++Position) Truncated.Frame(Position);
  }

  // A frame reader keeps its stream alive; it takes only the stream's own 24-bit format.
  ASSERT_EQ(AVIStreamOpenFromFileA(&Stream, Path.c_str(), 0, 0, 0, nullptr), AVIERR_OK);
  // A 32-bit request is refused: only the stream's own 24-bit format is taken.
  BITMAPINFOHEADER Wanted = MakeVideoFormat(BI_RGB, Width, Height, 32);
  EXPECT_EQ(AVIStreamGetFrameOpen(Stream, &Wanted), nullptr);
  Wanted = MakeVideoFormat(BI_RGB, Width, Height, 24);
  PGETFRAME Exact = AVIStreamGetFrameOpen(Stream, &Wanted);
  PGETFRAME Best = AVIStreamGetFrameOpen(Stream, AVIGETFRAMEF_BESTDISPLAYFMT);
  ASSERT_NE(Exact, nullptr);
  ASSERT_NE(Best, nullptr);
  // Each of the two frame readers holds a reference, so the test's release leaves 2 and the frames
  // can still be read.
  EXPECT_EQ(AVIStreamRelease(Stream), 2u);
  ExpectFlat(static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(Exact, 2)), ColourOf(2));
  EXPECT_EQ(AVIStreamGetFrameClose(Exact), AVIERR_OK);
  ExpectFlat(static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(Best, 1)), ColourOf(1));
  EXPECT_EQ(AVIStreamGetFrameClose(Best), AVIERR_OK);
  // Null handles give a handle error, a null frame and a length of -1 rather than crashing.
  EXPECT_EQ(AVIStreamGetFrameClose(nullptr), AVIERR_BADHANDLE);
  EXPECT_EQ(AVIStreamGetFrame(nullptr, 0), nullptr);
  EXPECT_EQ(AVIStreamLength(nullptr), -1);
}

}  // namespace
