// The movie of a stream written on threads of its own: while the disk does not answer, frames wait
// in the queue up to its bound and the ones beyond it are refused at once (the capture never waits
// for the disk); what was queued reaches the movie in order, also when its frames are decoded on
// one thread while the ones before them are encoded on the other, and a movie never finished
// leaves no file.
#include "platform/capture/streamwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/aviwriter.h"
#include "platform/capture/framedecoder.h"
#include "platform/capture/jpegframedecoder.h"
#include "platform/capture/moviefile.h"
#include "platform/capture/syntheticcamera.h"
#include "platform/gdi/imagefile/jpegcodec.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/rtl/temp_folder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORCAM_ALLOCATION_HOOKS 1
// The sanitizer runtimes call these for every allocation, libjpeg's and FFmpeg's included.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*, size_t),
                                                         void (*Free)(const volatile void*));
#endif

namespace {

using namespace MovieTest;

#ifdef KORCAM_ALLOCATION_HOOKS
std::atomic<bool> CountingAllocations{false};
std::atomic<size_t> FrameSizedAllocations{0};
size_t FrameSizedThreshold = 0;
void CountAllocation(const volatile void*, size_t Size) {
  if (CountingAllocations && Size >= FrameSizedThreshold) ++FrameSizedAllocations;
}
void IgnoreFree(const volatile void*) {}
#endif

// A disk that stops answering for the scope (released on every way out, or the writing thread
// would wait for ever).
struct TStalledDisk {
  TStalledDisk() { SetMovieDiskStalled(true); }
  ~TStalledDisk() { SetMovieDiskStalled(false); }
};

// A camera's JPEG frame of FrameWidth x FrameHeight pixels in one flat colour.
std::vector<uint8_t> JpegFrame(uint32_t Colour, int FrameWidth = Width, int FrameHeight = Height) {
  const std::vector<uint8_t> Bgr = FlatFrame(MakeVideoFormat(BI_RGB, FrameWidth, FrameHeight, 24), Colour);
  TJpegCompressor* Compressor = JpegCompressorCreate();
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  std::vector<uint8_t> Jpeg;
  if (JpegCompressorEncode(Compressor, Bgr.data(), ptrdiff_t(VideoRowStride(FrameWidth, 24)), FrameWidth,
                           FrameHeight, jlBgr24, 90, &Data, &Size) == 0)
    Jpeg.assign(Data, Data + Size);
  JpegCompressorDestroy(Compressor);
  return Jpeg;
}

class StreamWriter : public ::testing::Test {
 protected:
  std::unique_ptr<TAviWriter> OpenMovie() {
    auto Writer = std::make_unique<TAviWriter>();
    EXPECT_TRUE(Writer->Open(Path, Format, 100000));
    return Writer;
  }
  TStreamWriter::TAdded Add(TStreamWriter& Movie, int Index) {
    const std::vector<uint8_t> Frame = FlatFrame(Format, ColourOf(Index));
    return Movie.Add(Frame.data(), Frame.size(), Index);
  }

  TTempFolder Folder;
  const std::string Path = Folder.File("video01.avi");
  const BITMAPINFOHEADER Format = MakeVideoFormat(BI_RGB, Width, Height, 24);
};

TEST_F(StreamWriter, AStalledDiskFillsTheQueueAndFramesBeyondItAreRefusedWithoutWaiting) {
  TStreamWriter Movie(OpenMovie(), 3);
  {
    TStalledDisk Stall;
    std::vector<TStreamWriter::TAdded> Added;
    for (int Index = 0; Index < 5; ++Index) Added.push_back(Add(Movie, Index));
    using A = TStreamWriter::TAdded;
    EXPECT_EQ(Added, (std::vector<A>{A::Queued, A::Queued, A::Queued, A::Full, A::Full}));
    EXPECT_EQ(Movie.Deepest(), 3u) << "the frames refused took no place";
  }
  ASSERT_TRUE(Movie.Finish()) << Movie.Error();
  EXPECT_EQ(Movie.FramesWritten(), 3);
  EXPECT_EQ(Movie.Deepest(), 3u);
  TOpenMovie Written(Path);
  ASSERT_NE(Written.Reader, nullptr);
  EXPECT_EQ(AVIStreamLength(Written.Stream), 3);
  for (int Index = 0; Index < 3; ++Index) ExpectFlat(Written.Frame(Index), ColourOf(Index));
}

// A frame handed over by exchanging buffers reaches the movie as a copied one does, read where
// it lies when its buffer goes on past it by the readers' padding. Each frame queued leaves the
// caller a buffer of the same length; one refused keeps its own.
TEST_F(StreamWriter, FramesHandedOverByExchangingBuffersAreWrittenInOrder) {
  TStreamWriter Movie(OpenMovie(), 3);
  {
    TStalledDisk Stall;
    using A = TStreamWriter::TAdded;
    for (int Index = 0; Index < 4; ++Index) {
      SCOPED_TRACE(Index);
      std::vector<uint8_t> Buffer = FlatFrame(Format, ColourOf(Index));
      const size_t Size = Buffer.size();
      Buffer.resize(Size + TFrameDecoder::RawReadPadding(), 0);
      const uint8_t* Handed = Buffer.data();
      const A Added = Movie.Add(Buffer, Size, Index);
      EXPECT_EQ(Buffer.size(), Size + TFrameDecoder::RawReadPadding());
      if (Index < 3) {
        EXPECT_EQ(Added, A::Queued);
        EXPECT_NE(Buffer.data(), Handed) << "the frame's own buffer is in the queue";
      } else {
        EXPECT_EQ(Added, A::Full);
        EXPECT_EQ(Buffer.data(), Handed);
        const std::vector<uint8_t> Frame = FlatFrame(Format, ColourOf(Index));
        EXPECT_TRUE(std::equal(Frame.begin(), Frame.end(), Buffer.begin()))
            << "a refused frame is left as it was";
      }
    }
  }
  ASSERT_TRUE(Movie.Finish()) << Movie.Error();
  TOpenMovie Written(Path);
  ASSERT_NE(Written.Reader, nullptr);
  EXPECT_EQ(AVIStreamLength(Written.Stream), 3);
  for (int Index = 0; Index < 3; ++Index) ExpectFlat(Written.Frame(Index), ColourOf(Index));
}

// A camera's JPEG frames are decoded on the decoding thread and encoded again on the other. A
// frame cut short or of another size cannot be read: it is left out and the picture before it
// shows for its time.
TEST_F(StreamWriter, JpegFramesAreDecodedAndWrittenInOrderAndUnreadableOnesLeftOut) {
  auto Writer = std::make_unique<TAviWriter>();
  ASSERT_TRUE(Writer->Open(Path, MakeVideoFormat(FOURCC_MJPG, Width, Height), 100000)) << Writer->Error();
  TStreamWriter Movie(std::move(Writer), 16);
  for (int Index = 0; Index < 8; ++Index) {
    std::vector<uint8_t> Frame = JpegFrame(ColourOf(Index), Index == 6 ? Width * 2 : Width);
    ASSERT_FALSE(Frame.empty());
    if (Index == 4) Frame.resize(Frame.size() / 2);
    ASSERT_EQ(Movie.Add(Frame.data(), Frame.size(), Index), TStreamWriter::TAdded::Queued);
  }
  ASSERT_TRUE(Movie.Finish()) << Movie.Error();
  EXPECT_EQ(Movie.FramesWritten(), 6);
  TOpenMovie Written(Path);
  ASSERT_NE(Written.Reader, nullptr);
  EXPECT_EQ(AVIStreamLength(Written.Stream), 8);
  const int Shows[] = {0, 1, 2, 3, 3, 5, 5, 7};
  for (int Index = 0; Index < 8; ++Index) {
    SCOPED_TRACE(Index);
    ExpectFlat(Written.Frame(Index), ColourOf(Shows[Index]));
  }
}

// Once a movie runs, its frames take no frame-sized memory: a camera's rows are encoded where
// they lie, a decoded JPEG goes into rows kept from frame to frame, and so does the encoder's
// output.
TEST_F(StreamWriter, FramesOfARunningMovieAllocateNoFrameSizedMemory) {
#ifndef KORCAM_ALLOCATION_HOOKS
  GTEST_SKIP() << "allocation hooks come with the sanitizer runtimes";
#else
  static const bool Installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
  ASSERT_TRUE(Installed);
  constexpr int Big = 320, Tall = 240;
  FrameSizedThreshold = size_t(Big) * Tall / 2;  // half a grey frame: any picture plane of this size
  for (const DWORD Code : {DWORD(BI_RGB), FOURCC_MJPG}) {
    SCOPED_TRACE(FourCCToString(Code));
    TSyntheticCameraSettings Settings;
    Settings.Compression = Code;
    Settings.Width = Big;
    Settings.Height = Tall;
    TSyntheticCamera Camera(Settings);
    std::vector<uint8_t> Frame(Camera.Format().biSizeImage);
    ASSERT_EQ(Camera.Capture(Frame.data(), Frame.size()).Outcome, TCaptureOutcome::Frame);
    TAviWriter Writer;
    ASSERT_TRUE(Writer.Open(Path, Camera.Format(), 33333)) << Writer.Error();
    // The first frames make the decoder's rows, the encoder's buffer and the muxer's index.
    for (int Index = 0; Index < 3; ++Index) ASSERT_TRUE(Writer.Write(Frame.data(), Frame.size(), Index));
    FrameSizedAllocations = 0;
    CountingAllocations = true;
    for (int Index = 3; Index < 23; ++Index) Writer.Write(Frame.data(), Frame.size(), Index);
    CountingAllocations = false;
    EXPECT_EQ(FrameSizedAllocations, 0u);
    ASSERT_TRUE(Writer.Finish()) << Writer.Error();
    EXPECT_EQ(Writer.FramesWritten(), 23);
  }
#endif
}

// Pictures decoded already go to the encoder as they are, in their places among frames the
// writer decodes itself, also while the decoding thread holds a frame the stalled encoder has no
// room for. Decoded by the camera frames' own decoder, a picture gives the movie the very bytes
// its frame would have. Rows too short for a picture are refused and left as they were.
TEST_F(StreamWriter, PicturesDecodedAlreadyAreWrittenInOrderAndAsTheirFramesWouldBe) {
  const BITMAPINFOHEADER Jpeg = MakeVideoFormat(FOURCC_MJPG, Width, Height);
  // P: a picture, J: a JPEG frame for the writer to decode.
  const std::string Kinds = "PPJJPPJP";
  const int Count = int(Kinds.size());
  const auto Record = [&](const std::string& File, bool Pictures) {
    auto Writer = std::make_unique<TAviWriter>();
    ASSERT_TRUE(Writer->Open(File, Jpeg, 100000)) << Writer->Error();
    TStreamWriter Movie(std::move(Writer), 16);
    TJpegFrameDecoder Decoder;
    {
      TStalledDisk Stall;
      for (int Index = 0; Index < Count; ++Index) {
        SCOPED_TRACE(Index);
        const std::vector<uint8_t> Frame = JpegFrame(ColourOf(Index));
        if (!Pictures || Kinds[size_t(Index)] == 'J') {
          ASSERT_EQ(Movie.Add(Frame.data(), Frame.size(), Index), TStreamWriter::TAdded::Queued);
          continue;
        }
        std::vector<uint8_t> Rows(size_t(Width) * 3 * Height);
        ASSERT_TRUE(Decoder.Decode(Frame.data(), Frame.size(), Width, Height, Rows.data(), Width * 3, 24));
        std::vector<uint8_t> Short(Rows.begin(), Rows.end() - 1);
        EXPECT_EQ(Movie.AddPicture(Short, Index), TStreamWriter::TAdded::Full);
        EXPECT_EQ(Short.size(), Rows.size() - 1);
        ASSERT_EQ(Movie.AddPicture(Rows, Index), TStreamWriter::TAdded::Queued);
      }
    }
    ASSERT_TRUE(Movie.Finish()) << Movie.Error();
    EXPECT_EQ(Movie.FramesWritten(), Count);
  };
  const std::string Decoded = Folder.File("decoded.avi");
  Record(Path, false);
  Record(Decoded, true);
  TOpenMovie Written(Decoded);
  ASSERT_NE(Written.Reader, nullptr);
  ASSERT_EQ(AVIStreamLength(Written.Stream), Count);
  for (int Index = 0; Index < Count; ++Index) {
    SCOPED_TRACE(Index);
    ExpectFlat(Written.Frame(Index), ColourOf(Index));
  }
  EXPECT_TRUE(Folder.Read("video01.avi") == Folder.Read("decoded.avi"))
      << "the same bytes as from the frames";
}

TEST_F(StreamWriter, AMovieNotFinishedLeavesNoFile) {
  {
    TStreamWriter Movie(OpenMovie(), 4);
    EXPECT_EQ(Add(Movie, 0), TStreamWriter::TAdded::Queued);
    EXPECT_EQ(Add(Movie, 1), TStreamWriter::TAdded::Queued);
  }
  EXPECT_EQ(Folder.Listing(), "");
}

TEST_F(StreamWriter, AFullDiskEndsTheMovieAtItsLastWholeFrame) {
  TStreamWriter Movie(OpenMovie(), 1000);
  SetMovieDiskSpace(20000);
  for (int Index = 0; Index < 400; ++Index)
    if (Add(Movie, Index) == TStreamWriter::TAdded::Failed) break;
  const bool Finished = Movie.Finish();
  SetMovieDiskSpace(-1);
  EXPECT_FALSE(Finished);
  ASSERT_GT(Movie.FramesWritten(), 0);
  EXPECT_NE(Movie.Error().find("the movie ends after " + std::to_string(Movie.FramesWritten())),
            std::string::npos)
      << Movie.Error();
  TOpenMovie Written(Path);
  ASSERT_NE(Written.Reader, nullptr);
  EXPECT_EQ(AVIStreamLength(Written.Stream), Movie.FramesWritten());
}

}  // namespace
