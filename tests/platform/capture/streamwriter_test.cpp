// The movie of a stream written on its own thread: while the disk does not answer, frames wait in
// the queue up to its bound and the ones beyond it are refused at once (the capture never waits
// for the disk); what was queued reaches the movie in order, and a movie never finished leaves
// no file.
#include "platform/capture/streamwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/aviwriter.h"
#include "platform/capture/framedecoder.h"
#include "platform/capture/moviefile.h"
#include "tests/platform/capture/movie_support.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

using namespace MovieTest;

// A disk that stops answering for the scope (released on every way out, or the writing thread
// would wait for ever).
struct TStalledDisk {
  TStalledDisk() { SetMovieDiskStalled(true); }
  ~TStalledDisk() { SetMovieDiskStalled(false); }
};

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
  }
  ASSERT_TRUE(Movie.Finish()) << Movie.Error();
  EXPECT_EQ(Movie.FramesWritten(), 3);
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
