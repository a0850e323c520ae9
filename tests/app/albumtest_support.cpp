/*
 * Backs the album fixture with a fake media device whose position and end move only through test
 * calls, helpers that write a one-colour 100-frame movie and read pixels back as 0xRRGGBB, and the
 * fixture's setup. SetUp swaps the program's media device opener for one that records each file
 * name asked for, fails on a missing file or when RefuseMovies is set, and otherwise builds a
 * TFakeMovie sized from the Next* fields. TearDown stops the program before putting the saved
 * opener back. The button and list helpers set the control's state, call its handler directly,
 * then pump messages.
 */
#include <cstdlib>

#include "platform/capture/aviwriter.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/picture.h"
#include "platform/rtl/fileutils.h"
#include "platform/shell/shellctrls.h"
#include "tests/app/albumtest.h"

namespace AlbumTest {

TFakeMovie::TFakeMovie(int Width, int Height, int64_t Frames) {
  FInfo.Width = Width;
  FInfo.Height = Height;
  FInfo.Frames = Frames;
  FInfo.FrameNumerator = 1;
  FInfo.FrameDenominator = 10;
}

// Only the target is stored; the position stays put until SetPositionForTest or Finish moves it.
void TFakeMovie::Play(int64_t To) {
  FPlaying = true;
  FTo = To;
}

// Each seek stops play and is counted, so a test can check how often the program repositioned the
// movie.
void TFakeMovie::Seek(int64_t Frame) {
  FPosition = Frame;
  FPlaying = false;
  ++Seeks;
}

// Jumps to the target of the last Play, not to the movie's length; OnEnd runs only when one is
// set.
void TFakeMovie::Finish() {
  FPosition = FTo;
  FPlaying = false;
  if (OnEnd) OnEnd();
}

std::vector<int> Frames100() {
  std::vector<int> Frames;
  for (int Index = 0; Index < 100; ++Index) Frames.push_back(Index);
  return Frames;
}

bool WriteFlatMovie(const std::string& Path, uint32_t Colour) {
  const BITMAPINFOHEADER Format = MakeVideoFormat(BI_RGB, MovieTest::Width, MovieTest::Height, 24);
  TAviWriter Writer;
  if (!Writer.Open(Path, Format, 100000)) return false;
  const std::vector<uint8_t> Frame = MovieTest::FlatFrame(Format, Colour);
  // The same buffer is written as each of the 100 frames; a failed write returns false without
  // finishing the file.
  for (int Index = 0; Index < 100; ++Index)
    if (!Writer.Write(Frame.data(), Frame.size(), Index)) return false;
  return Writer.Finish();
}

TPixelFunction Flat(uint32_t Rgb) {
  return [Rgb](int, int) { return Rgb; };
}

uint32_t MiddleOf(TvcImager* Imager) {
  TPicture* Picture = Imager->Picture();
  // An empty picture returns 0 before its bitmap is asked for.
  if (Picture->Width() == 0 || Picture->Height() == 0) return 0;
  TBitmap* Bitmap = Picture->Bitmap();
  return PixelOf(*Bitmap, Bitmap->Width() / 2, Bitmap->Height() / 2);
}

uint32_t PixelOf(TBitmap& Bitmap, int X, int Y) {
  const uint32_t Color = uint32_t(Bitmap.Canvas()->Pixels(X, Y));
  // Swaps the lowest and third bytes of the canvas value, e.g. 0x00332211 becomes 0x00112233.
  return (Color & 0xFF) << 16 | (Color & 0xFF00) | (Color >> 16 & 0xFF);
}

::testing::AssertionResult NearColour(uint32_t Actual, uint32_t Expected) {
  for (int Channel = 0; Channel < 3; ++Channel) {
    const int A = int((Actual >> (8 * Channel)) & 0xFF);
    const int E = int((Expected >> (8 * Channel)) & 0xFF);
    // At most 6 apart per channel: 0x102030 is near 0x162030 but not 0x172030.
    if (std::abs(A - E) > 6)
      return ::testing::AssertionFailure()
             << std::hex << "colour 0x" << Actual << " is not near 0x" << Expected << std::dec;
  }
  return ::testing::AssertionSuccess();
}

void TAlbumTest::SetUp() {
  TPictureTest::SetUp();
  // Kept so TearDown can put the program's own opener back.
  FSavedOpener = MediaDeviceOpener();
  SetMediaDeviceOpener(
      [this](const std::string& FileName, std::string& Error) -> std::unique_ptr<TMediaDevice> {
        // Recorded before the checks, so failed opens show up in Opened too.
        Opened.push_back(FileName);
        if (!FileExists(FileName)) {
          Error = "The movie cannot be found.";
          return nullptr;
        }
        if (RefuseMovies) {
          Error = "The file cannot be played.";
          return nullptr;
        }
        // The Next* fields are not reset here, so they hold for every later open as well.
        auto Made = std::make_unique<TFakeMovie>(NextMovieWidth ? NextMovieWidth : MovieTest::Width,
                                                 NextMovieHeight ? NextMovieHeight : MovieTest::Height,
                                                 NextMovieFrames ? NextMovieFrames : 100);
        // The device goes to the caller; FMovie is a plain pointer to it.
        FMovie = Made.get();
        return Made;
      });
  // The album folder exists before the program starts.
  ForceDirectories(AlbumPath(""));
  Start();
}

void TAlbumTest::TearDown() {
  // The program is stopped while the fake opener is still installed.
  Stop();
  SetMediaDeviceOpener(FSavedOpener);
  TPictureTest::TearDown();
}

std::string TAlbumTest::AlbumPath(const std::string& Name) const {
  return Name.empty() ? Folder + "My Pictures" : Folder + "My Pictures/" + Name;
}

void TAlbumTest::OpenAlbum() {
  FormGhost->vcButtonGroupTitlevcShapeBtnAlbum->SetDown(true);
  FormGhost->vcButtonGroupTitlevcShapeBtnAlbumClick(nullptr);
  Pump();
}

void TAlbumTest::OpenImagePage() {
  FormGhost->vcButtonGroupTitlevcShapeBtnImage->SetDown(true);
  FormGhost->vcButtonGroupTitlevcShapeBtnImageClick(nullptr);
  Pump();
}

int TAlbumTest::IndexOf(const std::string& Name) const {
  TShellListView* List = FormGhost->ShellListView1;
  for (int Index = 0; Index < List->Items()->Count(); ++Index)
    if (ExtractFileName(List->Folders(Index)->PathName()) == Name) return Index;
  return -1;
}

void TAlbumTest::Select(const std::string& Name) {
  const int Index = IndexOf(Name);
  // A failed assertion returns from Select only, so the calling test goes on.
  ASSERT_GE(Index, 0) << Name << " is not in the list";
  FormGhost->ShellListView1->SetItemIndex(Index);
  FormGhost->ShellListView1Click(FormGhost->ShellListView1);
  Pump();
}

}  // namespace AlbumTest
