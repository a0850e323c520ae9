// The Image page over the album's list: navigation with its enabled actions, the slide show on
// the manual clock, zoom in 5 % steps with its extended arithmetic, its floor and its ceiling,
// real size, copy to the clipboard, save as JPEG or BMP, and delete.

#include "app/imagepage/imagepage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/album/albumlabels.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/dialogs/filedialogsession.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/fileutils.h"
#include "platform/user/input.h"
#include "platform/user/winuser.h"
#include "tests/app/albumtest.h"

namespace {

using AlbumTest::Flat;
using AlbumTest::TAlbumTest;

class ImagePage : public TAlbumTest {
 protected:
  void TearDown() override {
    SetFileDialogScript(nullptr);
    TAlbumTest::TearDown();
  }
  // Files a.jpg to d.jpg (width 10 + 10 x their place), the Image page open on the one named.
  void FourPictures(const char* Shown) {
    int Width = 10;
    for (const char* Name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
      WriteJpegFile(AlbumPath(Name), Width += 10, 10, Flat(0x808080));
    }
    OpenAlbum();
    Select(Shown);
    OpenImagePage();
  }
  std::string Shown() const { return FormGhost->vcLabelImageName->Caption(); }
  bool On(TAction* Action) const { return Action->Enabled(); }
  TvcImager* Picture() const { return FormGhost->vcImagerAlbumImage; }
  std::string SizeShown() const {
    return std::to_string(Picture()->Width()) + "x" + std::to_string(Picture()->Height());
  }
  // A blue 40 x 30 picture p.jpg on the Image page, shown inverted (yellow) by the page's effects.
  void ShowInvertedBluePicture() {
    WriteJpegFile(AlbumPath("p.jpg"), 40, 30, Flat(0x0000FF));
    OpenAlbum();
    Select("p.jpg");
    OpenImagePage();
    ImageOption("Enable Image Effects")->SetChecked(true);
    ImageOption("Image Effects Inverted")->SetChecked(true);
    FormGhost->InspectorImageEffectsItems0Items9ItemChanged(nullptr, nullptr, "");
    FormGhost->InspectorImageEffectsItems0Items16ItemChanged(nullptr, nullptr, "");
  }
  // Answers the save dialog with Name in the filter (1 JPEG, 2 BMP); an empty name cancels.
  void AnswerSave(const std::string& Name, int Filter) {
    SetFileDialogScript([Name, Filter](TFileDialogSession& Session) {
      if (Name.empty()) return;
      Session.SetFilterIndex(Filter);
      Session.SetFileName(Name);
      Session.Accept();
    });
  }
};

TEST_F(ImagePage, OpensOnTheRememberedFileWithoutFolders) {
  ForceDirectories(AlbumPath("sub"));
  FourPictures("c.jpg");
  EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetImage);
  EXPECT_EQ(Shown(), "c.jpg");
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "3 from 4");
  EXPECT_EQ(IndexOf("sub"), -1);
  EXPECT_TRUE(FormGhost->Splitter3->Visible()) << "the effects panel is shown for a picture";
}

// A file that comes into the shown folder while the page is open (a movie the motion response
// records) is one of the page's files: Last reaches it and the count takes it in. The page is
// opened straight from the WebCam page, as start-up does when it was the page last shown, so the
// album's list has never been on screen.
TEST_F(ImagePage, AFileWrittenIntoTheFolderWhileThePageIsShownJoinsIt) {
  for (const char* Name : {"a.jpg", "b.jpg"}) WriteJpegFile(AlbumPath(Name), 20, 10, Flat(0x808080));
  OpenImagePage();
  ASSERT_EQ(IndexOf("b.jpg"), 1);
  WriteJpegFile(AlbumPath("c.jpg"), 30, 10, Flat(0x808080));
  for (int Round = 0; Round < 50 && IndexOf("c.jpg") < 0; ++Round) {
    usleep(20000);
    Advance(50);
  }
  ASSERT_GE(IndexOf("c.jpg"), 0) << "the list took in the new file";
  DataModule1->ActionFirstImage->Execute();
  DataModule1->ActionLastImage->Execute();
  EXPECT_EQ(Shown(), "c.jpg");
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "3 from 3");
}

// Files that come into the folder or leave it while a picture is shown (pictures taken on the
// timer, a motion movie) move the shown file's place and the way on from it at once, without a
// navigation first: the last picture shown gets Next and Last when a newer one joins behind it.
TEST_F(ImagePage, TheCountAndTheWayOnFollowFilesComingAndGoing) {
  for (const char* Name : {"a.jpg", "b.jpg"}) WriteJpegFile(AlbumPath(Name), 20, 10, Flat(0x808080));
  OpenAlbum();
  Select("b.jpg");
  OpenImagePage();
  TDataModule1* M = DataModule1;
  ASSERT_EQ(FormGhost->vcLabelImageCount->Caption(), "2 from 2");
  ASSERT_FALSE(On(M->ActionNextImage));
  const auto Settle = [this](auto Done) {
    for (int Round = 0; Round < 50 && !Done(); ++Round) {
      usleep(20000);
      Advance(50);
    }
    return Done();
  };

  WriteJpegFile(AlbumPath("c.jpg"), 30, 10, Flat(0x808080));
  ASSERT_TRUE(Settle([this] { return IndexOf("c.jpg") >= 0; }));
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "2 from 3");
  EXPECT_TRUE(On(M->ActionNextImage));
  EXPECT_TRUE(On(M->ActionLastImage));
  EXPECT_TRUE(On(M->ActionFirstImage));

  WriteJpegFile(AlbumPath("0.jpg"), 30, 10, Flat(0x808080));
  ASSERT_TRUE(Settle([this] { return IndexOf("0.jpg") >= 0; }));
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "3 from 4") << "a file sorted before it moves its place";

  std::filesystem::remove(AlbumPath("c.jpg"));
  ASSERT_TRUE(Settle([this] { return IndexOf("c.jpg") < 0; }));
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "3 from 3");
  EXPECT_FALSE(On(M->ActionNextImage)) << "the shown picture is the last again";
  EXPECT_FALSE(On(M->ActionLastImage));
  EXPECT_EQ(Shown(), "b.jpg");
  M->ActionNextImage->Execute();
  EXPECT_EQ(Shown(), "b.jpg");
}

// Another program deletes the picture shown: the list selects the entry that took its place,
// and the page shows that entry with it, so Next goes on from there without passing over it.
TEST_F(ImagePage, ThePictureShownDeletedElsewhereGivesWayToTheNextOne) {
  FourPictures("b.jpg");
  TDataModule1* M = DataModule1;
  ASSERT_EQ(Shown(), "b.jpg");
  std::filesystem::remove(AlbumPath("b.jpg"));
  for (int Round = 0; Round < 50 && IndexOf("b.jpg") >= 0; ++Round) {
    usleep(20000);
    Advance(50);
  }
  ASSERT_LT(IndexOf("b.jpg"), 0);
  EXPECT_EQ(Shown(), "c.jpg") << "the page follows the list's selection";
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "2 from 3");
  M->ActionNextImage->Execute();
  EXPECT_EQ(Shown(), "d.jpg");
  M->ActionPrevImage->Execute();
  M->ActionPrevImage->Execute();
  EXPECT_EQ(Shown(), "a.jpg");
}

// Another program takes the picture shown away and nothing takes its place: the only file of
// the folder deleted, or the whole folder (the list goes up to the one above it), also while
// the WebCam page is shown. The page does not go on showing a picture that is gone, nor offers
// to delete it.
TEST_F(ImagePage, ThePictureShownGoneWithNothingInItsPlaceIsNoLongerShown) {
  const struct {
    const char* Name;
    const char* Removed;
    bool OnWebCamPage;
  } Cases[] = {
      {"file removed", "trip/a.jpg", false},
      {"folder removed", "trip", false},
      {"file removed behind the WebCam page", "trip/a.jpg", true},
  };
  const auto Settle = [this] {
    for (int Round = 0; Round < 50 && IndexOf("a.jpg") >= 0; ++Round) {
      usleep(20000);
      Advance(50);
    }
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ForceDirectories(AlbumPath("trip"));
    WriteJpegFile(AlbumPath("trip/a.jpg"), 20, 10, Flat(0x808080));
    OpenAlbum();
    FormGhost->ShellListView1->SetPath(AlbumPath("trip"));
    Select("a.jpg");
    OpenImagePage();
    ASSERT_EQ(Shown(), "a.jpg");
    ASSERT_TRUE(Picture()->Visible());
    if (Case.OnWebCamPage) {
      FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
      FormGhost->vcButtonGroupTitlevcShapeBtnWebCamClick(nullptr);
    }
    std::filesystem::remove_all(AlbumPath(Case.Removed));
    Settle();
    ASSERT_LT(IndexOf("a.jpg"), 0);
    if (Case.OnWebCamPage) OpenImagePage();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(FormGhost->vcLabelName->Caption(), "");
    EXPECT_FALSE(Picture()->Visible());
    EXPECT_FALSE(FormGhost->vcImagerAlbumPreview->Visible());
    EXPECT_FALSE(DataModule1->ActionDelete->Enabled());
    std::filesystem::remove_all(AlbumPath("trip"));
  }
  // A picture the list left for another folder is still there: a change in that folder leaves
  // it shown.
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x808080));
  ForceDirectories(AlbumPath("other"));
  OpenAlbum();
  FormGhost->ShellListView1->SetPath(AlbumPath(""));
  Select("a.jpg");
  FormGhost->ShellListView1->SetPath(AlbumPath("other"));
  WriteJpegFile(AlbumPath("other/b.jpg"), 20, 10, Flat(0x808080));
  for (int Round = 0; Round < 50 && IndexOf("b.jpg") < 0; ++Round) {
    usleep(20000);
    Advance(50);
  }
  ASSERT_GE(IndexOf("b.jpg"), 0);
  EXPECT_EQ(FormGhost->vcLabelName->Caption(), "a.jpg");
  EXPECT_TRUE(FormGhost->vcImagerAlbumPreview->Visible());
}

TEST_F(ImagePage, NavigationMovesTheSelectionAndItsActions) {
  FourPictures("b.jpg");
  TDataModule1* M = DataModule1;
  struct TStep {
    const char* Name;
    TAction* Action;
    const char* Shown;
    bool First, Prev, Next, Last;  // enabled afterwards
  };
  const TStep Steps[] = {
      {"Next from b", M->ActionNextImage, "c.jpg", true, true, true, true},
      {"Next reaches the last and stays enabled", M->ActionNextImage, "d.jpg", true, true, true, true},
      {"Next on the last keeps it and turns off", M->ActionNextImage, "d.jpg", true, true, false, false},
      {"First", M->ActionFirstImage, "a.jpg", false, false, true, true},
      {"Next from the first", M->ActionNextImage, "b.jpg", true, true, true, true},
      {"Prev reaches the first and stays enabled", M->ActionPrevImage, "a.jpg", true, true, true, true},
      {"Prev on the first keeps it and turns off", M->ActionPrevImage, "a.jpg", false, false, true, true},
      {"Last", M->ActionLastImage, "d.jpg", true, true, false, false},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Action->SetEnabled(true);
    Step.Action->Execute();
    EXPECT_EQ(Shown(), Step.Shown);
    EXPECT_EQ(On(M->ActionFirstImage), Step.First);
    EXPECT_EQ(On(M->ActionPrevImage), Step.Prev);
    EXPECT_EQ(On(M->ActionNextImage), Step.Next);
    EXPECT_EQ(On(M->ActionLastImage), Step.Last);
  }
}

TEST_F(ImagePage, SlideShowStepsEveryOneAndAHalfSecondsAndStartsOver) {
  FourPictures("c.jpg");
  DataModule1->ActionSlideImage->Execute();
  EXPECT_TRUE(DataModule1->ActionSlideImage->Checked());
  Advance(1500);
  EXPECT_EQ(Shown(), "d.jpg");
  Advance(1500);
  EXPECT_EQ(Shown(), "a.jpg") << "from the last file the show starts over";
  Advance(1500);
  EXPECT_EQ(Shown(), "b.jpg");
  // Another page shown: the next tick ends the show.
  FormGhost->vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
  Advance(1500);
  EXPECT_FALSE(DataModule1->ActionSlideImage->Checked());
  EXPECT_FALSE(DataModule1->TimerImageSlide->Enabled());
  EXPECT_EQ(Shown(), "b.jpg");
}

// From the last file the show starts over at the first, and the actions follow it there.
TEST_F(ImagePage, ASlideShowStartingOverEnablesNextAndLast) {
  FourPictures("a.jpg");
  DataModule1->ActionLastImage->Execute();
  ASSERT_FALSE(On(DataModule1->ActionNextImage));
  DataModule1->ActionSlideImage->Execute();
  Advance(1500);
  ASSERT_EQ(Shown(), "a.jpg");
  EXPECT_TRUE(On(DataModule1->ActionNextImage));
  EXPECT_TRUE(On(DataModule1->ActionLastImage));
  EXPECT_FALSE(On(DataModule1->ActionFirstImage));
  EXPECT_FALSE(On(DataModule1->ActionPrevImage));
}

// A slide that takes longer than the show's interval lets the next tick come while it is shown
// (the page lays itself out through the message loop): that tick must not run inside this one,
// or the ticks nest deeper as long as the slides stay slow.
TEST_F(ImagePage, ASlideTickIsNotRunAgainFromInsideItself) {
  FourPictures("a.jpg");
  DataModule1->ActionSlideImage->Execute();
  static int Nested;
  Nested = 0;
  WNDCLASSA Class{};
  Class.lpfnWndProc = [](HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) -> LRESULT {
    if (Message == WM_APP + 9) {
      ++Nested;
      DataModule1->TimerImageSlideTimer(nullptr);  // the interval passed while the slide loads
      return 0;
    }
    return DefWindowProcA(Window, Message, WParam, LParam);
  };
  Class.lpszClassName = "SlideTickProbe";
  RegisterClassA(&Class);
  HWND Window = CreateWindowExA(0, "SlideTickProbe", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  PostMessageA(Window, WM_APP + 9, 0, 0);
  DataModule1->TimerImageSlideTimer(nullptr);
  DestroyWindow(Window);
  EXPECT_EQ(Nested, 1) << "the probe ran inside the tick";
  EXPECT_EQ(Shown(), "b.jpg") << "one tick, one step";
  EXPECT_TRUE(DataModule1->TimerImageSlide->Enabled()) << "the show goes on";
  Advance(1500);
  EXPECT_EQ(Shown(), "c.jpg");
}

TEST_F(ImagePage, ZoomStepsAndRealSize) {
  WriteJpegFile(AlbumPath("p.jpg"), 400, 300, Flat(0x808080));
  WriteJpegFile(AlbumPath("q.jpg"), 10, 10, Flat(0x808080));
  OpenAlbum();
  Select("p.jpg");
  OpenImagePage();
  TDataModule1* M = DataModule1;
  struct TStep {
    const char* Name;
    TAction* Action;
    const char* Size;
  };
  const TStep Steps[] = {
      {"+5", M->ActionIncImage, "420x315"},
      {"+10", M->ActionIncImage, "440x330"},
      {"+15", M->ActionIncImage, "460x345"},
      {"+10", M->ActionDecImage, "440x330"},
      {"+5", M->ActionDecImage, "420x315"},
      {"never the natural size: -5", M->ActionDecImage, "380x285"},
      {"real size", M->ActionRealImage, "400x300"},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    Step.Action->Execute();
    EXPECT_EQ(SizeShown(), Step.Size);
    EXPECT_EQ(FormGhost->vcLabelImageSize->Caption(), Step.Size);
  }
  EXPECT_EQ(FormGhost->vcLabelImageKB->Caption(), FileSizeLabel(AlbumPath("p.jpg")))
      << "real size shows it again";

  // A 10 x 10 picture goes down to 1 x 1; the next step would be 0 x 0: Decrease turns off.
  Select("q.jpg");
  for (int Step = 0; Step < 18; ++Step) M->ActionDecImage->Execute();
  EXPECT_EQ(SizeShown(), "1x1");
  EXPECT_EQ(FormGhost->ImagePage().PictureZoom(), -90);
  M->ActionDecImage->Execute();
  EXPECT_EQ(SizeShown(), "1x1");
  EXPECT_EQ(FormGhost->ImagePage().PictureZoom(), -90);
  EXPECT_FALSE(M->ActionDecImage->Enabled());
  M->ActionIncImage->Execute();
  EXPECT_TRUE(M->ActionDecImage->Enabled());
}

// Keys typed ahead of a slow page switch (Return on the album's list, then the zoom keys) come
// while the switch lays the page out: they act on the picture once it is shown, not on the one
// before, which the switch would show again at its natural size.
TEST_F(ImagePage, ZoomKeysTypedAheadOfTheSwitchZoomThePictureOpened) {
  WriteJpegFile(AlbumPath("p.jpg"), 400, 300, Flat(0x808080));
  WriteJpegFile(AlbumPath("q.jpg"), 10, 10, Flat(0x808080));
  OpenAlbum();
  Select("p.jpg");
  FormGhost->ShellListView1->SetFocus();
  Pump();
  ASSERT_TRUE(FormGhost->ShellListView1->Focused());
  for (int Key : {VK_RETURN, VK_ADD, VK_ADD, VK_ADD}) InjectKeyStroke(Key);
  Pump();
  EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetImage);
  EXPECT_EQ(Shown(), "p.jpg");
  EXPECT_EQ(SizeShown(), "460x345");
  EXPECT_EQ(FormGhost->ImagePage().PictureZoom(), 15);
}

TEST_F(ImagePage, ZoomArithmeticIsExtendedPrecision) {
  struct TCase {
    int32_t Base, Zoom, Expected;
  };
  const TCase Cases[] = {{5, 180, 13}, {400, 15, 460}, {300, 15, 345}, {400, -5, 380},
                         {10, -90, 1}, {10, -95, 0},   {7, 0, 7}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Base) + " at " + std::to_string(Case.Zoom));
    EXPECT_EQ(TImagePage::Zoomed(Case.Base, Case.Zoom), Case.Expected);
  }
}

// However often Increase is pressed, no picture beyond what the graphics layer makes is asked
// for: the zoom stops at the last size that fits and Increase turns off.
TEST_F(ImagePage, ZoomStopsAtTheLargestPicture) {
  WriteBmpFile(AlbumPath("wide.bmp"), 32000, 1, Flat(0x808080));
  WriteBmpFile(AlbumPath("x.bmp"), 20, 10, Flat(0x808080));
  OpenAlbum();
  Select("wide.bmp");
  OpenImagePage();
  DataModule1->ActionIncImage->Execute();
  EXPECT_EQ(SizeShown(), "32000x1");
  EXPECT_FALSE(DataModule1->ActionIncImage->Enabled());
  EXPECT_EQ(FormGhost->ImagePage().PictureZoom(), 0);
  // The limit was that picture's: the next starts with both steps open.
  DataModule1->ActionNextImage->Execute();
  EXPECT_EQ(Shown(), "x.bmp");
  EXPECT_TRUE(DataModule1->ActionIncImage->Enabled());
  DataModule1->ActionIncImage->Execute();
  EXPECT_EQ(SizeShown(), "21x10");
}

TEST_F(ImagePage, CopyPutsThePictureAsShownOnTheClipboard) {
  ShowInvertedBluePicture();
  DataModule1->ActionCopyImage->Execute();
  TBitmap* Copied = Clipboard()->Bitmap();
  ASSERT_NE(Copied, nullptr);
  EXPECT_EQ(Copied->Width(), 40);
  EXPECT_EQ(Copied->Height(), 30);
  EXPECT_NEAR_COLOUR(AlbumTest::PixelOf(*Copied, 20, 15), 0xFFFF00) << "with the page's effect applied";
}

// A movie has the page to itself: the page folded the effects panel away, not the user, so the
// hide key has nothing to bring back beside it, and the next picture brings the panel back.
TEST_F(ImagePage, HideKeyBesideAMovieLeavesTheEffectsPanelFolded) {
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x808080));
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), AlbumTest::Frames100()));
  OpenAlbum();
  Select("m.avi");
  OpenImagePage();
  ASSERT_FALSE(FormGhost->Splitter3->Visible());
  FormGhost->vcImageBtnImageHideClick(nullptr);  // what F8 runs on this page
  EXPECT_EQ(FormGhost->vcPanelImage->Width(), 1);
  DataModule1->ActionFirstImage->Execute();
  EXPECT_EQ(Shown(), "a.jpg");
  EXPECT_TRUE(FormGhost->Splitter3->Visible());
  EXPECT_GT(FormGhost->vcPanelImage->Width(), 1);
}

TEST_F(ImagePage, CopyWhileAMoviePlaysTakesItsFrameAndPlaysOn) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), AlbumTest::Frames100()));
  OpenAlbum();
  Select("m.avi");
  OpenImagePage();
  ASSERT_EQ(FormGhost->MediaPlayerImage->Mode(), mpPlaying);
  Movie()->SetPositionForTest(25);
  DataModule1->ActionCopyImage->Execute();
  TBitmap* Copied = Clipboard()->Bitmap();
  ASSERT_NE(Copied, nullptr);
  EXPECT_EQ(Copied->Width(), FormGhost->vcImagerImageStop->Width());
  EXPECT_NEAR_COLOUR(AlbumTest::PixelOf(*Copied, Copied->Width() / 2, Copied->Height() / 2),
                     MovieTest::ColourOf(25));
  EXPECT_EQ(FormGhost->MediaPlayerImage->Mode(), mpPlaying);
  EXPECT_TRUE(DataModule1->TimerAlbum->Enabled());
}

// Motion recording renumbers its movies: the movie shown moves to another name and a new one is
// written under its name, while the player goes on with the movie it opened. Neither copy nor
// save takes a frame of the new movie for the one on the page: they do nothing, and the page
// shows what the name now holds.
TEST_F(ImagePage, CopyAndSaveTakeNoFrameOfAMovieWrittenUnderTheShownName) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("video01.avi"), AlbumTest::Frames100()));
  OpenAlbum();
  Select("video01.avi");
  OpenImagePage();
  const size_t OpenedBefore = Opened.size();
  const auto Renumber = [this](const char* OldTo, uint32_t NewColour) {
    std::filesystem::rename(AlbumPath("video01.avi"), AlbumPath(OldTo));
    ASSERT_TRUE(AlbumTest::WriteFlatMovie(AlbumPath("video01.avi"), NewColour));
    Movie()->SetPositionForTest(25);
  };

  Renumber("video02.avi", 0xFF0000);
  Clipboard()->Clear();
  DataModule1->ActionCopyImage->Execute();
  EXPECT_EQ(Clipboard()->Bitmap(), nullptr) << "nothing copied";
  ASSERT_EQ(Opened.size(), OpenedBefore + 1) << "the page shows the movie now under the name";
  EXPECT_EQ(Opened.back(), AlbumPath("video01.avi"));
  EXPECT_EQ(FormGhost->MediaPlayerImage->Mode(), mpPlaying);

  Renumber("video03.avi", 0x00FF00);
  AnswerSave(AlbumPath("frame"), 2);
  DataModule1->ActionSaveImage->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("frame.bmp"))) << "nothing saved";
  EXPECT_EQ(Opened.size(), OpenedBefore + 2);
}

TEST_F(ImagePage, SaveAsWritesWhatIsShownAndShowsItWithoutTheEffectsAgain) {
  ShowInvertedBluePicture();
  const std::string Before = GetCurrentDir();
  struct TCase {
    const char* Name;
    std::string Answer;
    int Filter;
    std::string Written;
  };
  ForceDirectories(Path("pictures.new"));
  const TCase Cases[] = {
      {"JPEG gets .jpg", AlbumPath("copy"), 1, AlbumPath("copy.jpg")},
      {"BMP gets .bmp", AlbumPath("copy2"), 2, AlbumPath("copy2.bmp")},
      {"a name with a dot keeps it", AlbumPath("copy3.jpeg.jpg"), 1, AlbumPath("copy3.jpeg.jpg")},
      {"another folder", Path("pictures.new/x.jpg"), 1, Path("pictures.new/x.jpg")},
      // The dot of a folder on the way ("jane.doe") is no extension of the name.
      {"a folder with a dot", Path("pictures.new/copy4"), 1, Path("pictures.new/copy4.jpg")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The blue original again, inverted to yellow.
    Select("p.jpg");
    ImageOption("Enable Image Effects")->SetChecked(true);
    FormGhost->InspectorImageEffectsItems0Items16ItemChanged(nullptr, nullptr, "");
    AnswerSave(Case.Answer, Case.Filter);
    DataModule1->ActionSaveImage->Execute();
    ASSERT_TRUE(FileExists(Case.Written));
    TPicture Saved;
    if (Case.Filter == 1) {
      TJPEGImage Jpeg;
      Jpeg.LoadFromFile(Case.Written);
      Saved.Bitmap()->Assign(&Jpeg);
    } else {
      Saved.Bitmap()->LoadFromFile(Case.Written);
    }
    EXPECT_NEAR_COLOUR(AlbumTest::PixelOf(*Saved.Bitmap(), 20, 15), 0xFFFF00) << "written with the effect";
    EXPECT_FALSE(ImageOption("Enable Image Effects")->IsChecked());
    EXPECT_FALSE(DataModule1->ActionImageEffects->Checked());
    EXPECT_EQ(FormGhost->SelectedPathName(), Case.Written);
    EXPECT_EQ(Shown(), ExtractFileName(Case.Written));
    // Written into the album, it takes its place in the list.
    if (ExtractFileDir(Case.Written) == AlbumPath("")) {
      EXPECT_EQ(FormGhost->ShellListView1->ItemIndex(), IndexOf(ExtractFileName(Case.Written)));
    }
    EXPECT_EQ(GetCurrentDir(), Before);
  }
  // The dialog opens in the folder of the file shown before.
  EXPECT_EQ(DataModule1->SavePictureDialogImage->InitialDir(), AlbumPath("") + "/");
}

TEST_F(ImagePage, SaveOverAnExistingFileAsksFirst) {
  WriteJpegFile(AlbumPath("p.jpg"), 40, 30, Flat(0x0000FF));
  WriteBmpFile(AlbumPath("q.bmp"), 4, 4, Flat(0x00FF00));
  OpenAlbum();
  Select("p.jpg");
  OpenImagePage();
  const auto Old = std::filesystem::file_size(AlbumPath("q.bmp"));
  AnswerSave(AlbumPath("q.bmp"), 2);
  Answers = {IDCANCEL};
  DataModule1->ActionSaveImage->Execute();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Are you sure you wish to overwrite this file?");
  EXPECT_EQ(std::filesystem::file_size(AlbumPath("q.bmp")), Old) << "Cancel writes nothing";
  EXPECT_EQ(Shown(), "q.bmp") << "the chosen file is shown all the same";
  // Saved over the very picture shown: written whole, and shown.
  Select("p.jpg");
  AnswerSave(AlbumPath("p.jpg"), 1);
  Answers = {IDOK};
  DataModule1->ActionSaveImage->Execute();
  EXPECT_EQ(Shown(), "p.jpg");
  EXPECT_EQ(Picture()->Picture()->Width(), 40);
}

// A picture saved into a folder the list does not show is shown from its path: it has no place
// among the list's files, so the page tells none rather than the place of the file shown before.
TEST_F(ImagePage, APictureSavedIntoAnotherFolderTellsNoPlaceInTheList) {
  FourPictures("b.jpg");
  ASSERT_EQ(FormGhost->vcLabelImageCount->Caption(), "2 from 4");
  ForceDirectories(Path("elsewhere"));
  AnswerSave(Path("elsewhere/x"), 1);
  DataModule1->ActionSaveImage->Execute();
  ASSERT_EQ(Shown(), "x.jpg");
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "");
  // Saved into the album's folder again, the picture has its place there.
  AnswerSave(AlbumPath("c2"), 1);
  DataModule1->ActionSaveImage->Execute();
  ASSERT_EQ(Shown(), "c2.jpg");
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "4 from 5");
}

// The name's own extension says what the file holds, whatever filter the dialog stood on: a JPEG
// written under ".bmp" is no bitmap, and the page could not even show the file it had just saved.
TEST_F(ImagePage, TheNamesOwnExtensionChoosesTheFormat) {
  WriteJpegFile(AlbumPath("p.jpg"), 40, 30, Flat(0x0000FF));
  OpenAlbum();
  Select("p.jpg");
  OpenImagePage();
  struct TCase {
    const char* Name;
    int Filter;
    bool Jpeg;
  };
  const TCase Cases[] = {{"x.bmp", 1, false}, {"y.jpg", 2, true},  {"z.JPG", 2, true},
                         {"w.BMP", 1, false}, {"v.jpeg", 2, true}, {"u", 2, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select("p.jpg");
    AnswerSave(AlbumPath(Case.Name), Case.Filter);
    DataModule1->ActionSaveImage->Execute();
    const std::string Written = AlbumPath(Case.Name) + (std::string(Case.Name) == "u" ? ".bmp" : "");
    const std::string Head = ReadText("My Pictures/" + ExtractFileName(Written)).substr(0, 2);
    EXPECT_EQ(Head, Case.Jpeg ? "\xFF\xD8" : "BM");
    // Shown as soon as it is saved, at its own size.
    if (IsPictureExtension(UpperExtension(Written))) {
      EXPECT_EQ(Shown(), ExtractFileName(Written));
      EXPECT_EQ(Picture()->Picture()->Width(), 40);
    }
  }
}

// A save whose file cannot be written leaves the file that was there, and the page as it was.
// The file saved joins the list and is shown at its place there: the actions go by that place.
TEST_F(ImagePage, TheActionsFollowTheSavedFilesPlace) {
  struct TCase {
    const char* Name;
    TAction* From;
    const char* Saved;
  };
  const TCase Cases[] = {{"from the first file to a middle place", DataModule1->ActionFirstImage, "c2"},
                         {"from the last file to a middle place", DataModule1->ActionLastImage, "a0"}};
  FourPictures("a.jpg");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Case.From->Execute();
    AnswerSave(AlbumPath(Case.Saved), 1);
    DataModule1->ActionSaveImage->Execute();
    ASSERT_EQ(Shown(), std::string(Case.Saved) + ".jpg");
    for (TAction* Action : {DataModule1->ActionFirstImage, DataModule1->ActionPrevImage,
                            DataModule1->ActionNextImage, DataModule1->ActionLastImage})
      EXPECT_TRUE(On(Action)) << Action->Name();
  }
}

// A read-only picture is the user's word that it must not change: saving over it is refused as
// the system refuses it, and the file stays as it was.
TEST_F(ImagePage, SaveOverAReadOnlyFileIsRefused) {
  WriteJpegFile(AlbumPath("p.jpg"), 40, 30, Flat(0x0000FF));
  WriteJpegFile(AlbumPath("q.jpg"), 20, 10, Flat(0x00FF00));
  ASSERT_EQ(::chmod(AlbumPath("q.jpg").c_str(), 0444), 0);
  const std::string Before = ReadText("My Pictures/q.jpg");
  OpenAlbum();
  Select("p.jpg");
  OpenImagePage();
  AnswerSave(AlbumPath("q.jpg"), 1);
  Answers = {IDOK};
  EXPECT_THROW(DataModule1->ActionSaveImage->Execute(), EFCreateError);
  EXPECT_EQ(ReadText("My Pictures/q.jpg"), Before);
  EXPECT_EQ(Shown(), "p.jpg");
  ::chmod(AlbumPath("q.jpg").c_str(), 0644);
}

TEST_F(ImagePage, FailedSaveKeepsThePictureShown) {
  WriteJpegFile(AlbumPath("p.jpg"), 40, 30, Flat(0x0000FF));
  OpenAlbum();
  Select("p.jpg");
  OpenImagePage();
  const std::string Before = ReadText("My Pictures/p.jpg");
  const std::string CurrentDir = GetCurrentDir();
  struct TCase {
    const char* Name;
    std::string Target;
  };
  // The disk fills up half-way through the write.
  const TCase Cases[] = {{"over the picture shown", AlbumPath("p.jpg")},
                         {"under a new name", AlbumPath("q.jpg")}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    AnswerSave(Case.Target, 2);
    Answers = {IDOK};
    SetAtomicWriteFault(TAtomicWriteFault::Write);
    try {
      DataModule1->ActionSaveImage->Execute();
      ADD_FAILURE() << "the save went through";
    } catch (const EFCreateError& Error) {
      // The message names the file once, then the reason.
      EXPECT_EQ(Error.Message(), "Cannot create file \"" + Case.Target + "\". No space left on device");
    }
    SetAtomicWriteFault(TAtomicWriteFault::None);
    EXPECT_EQ(ReadText("My Pictures/p.jpg"), Before);
    EXPECT_FALSE(FileExists(AlbumPath("q.jpg")));
    // The page still shows the picture it showed, and goes on from it.
    EXPECT_EQ(Shown(), "p.jpg");
    EXPECT_EQ(FormGhost->SelectedPathName(), AlbumPath("p.jpg"));
    EXPECT_EQ(GetCurrentDir(), CurrentDir);
    EXPECT_TRUE(Picture()->Visible());
  }
}

TEST_F(ImagePage, DeleteAsksThenShowsTheNextFile) {
  FourPictures("b.jpg");
  Answers = {IDCANCEL};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_TRUE(FileExists(AlbumPath("b.jpg")));
  Answers = {IDOK};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("b.jpg")));
  EXPECT_EQ(IndexOf("b.jpg"), -1);
  EXPECT_EQ(Shown(), "c.jpg");
  EXPECT_TRUE(Picture()->Visible());
}

// A picture that cannot be loaded leaves the one before it on the page, and Delete deletes that
// one: the page then shows neither the deleted picture nor a name the keys cannot go on from.
TEST_F(ImagePage, DeleteBesideAPictureThatCannotBeLoaded) {
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x808080));
  WriteJpegFile(AlbumPath("b.jpg"), 30, 10, Flat(0x808080));
  WriteText("My Pictures/c.jpg", "not a picture");
  WriteJpegFile(AlbumPath("d.jpg"), 50, 10, Flat(0x808080));
  OpenAlbum();
  Select("b.jpg");
  OpenImagePage();
  DataModule1->ActionNextImage->Execute();
  ASSERT_EQ(Picture()->Picture()->Width(), 30) << "b.jpg stays on the page";
  Answers = {IDOK};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("b.jpg")));
  // The entry now selected cannot be loaded either: nothing is shown, and the page names that
  // entry, the one a further Delete would take.
  EXPECT_FALSE(Picture()->Visible()) << "the deleted picture is still shown";
  EXPECT_EQ(Shown(), "c.jpg");
  EXPECT_EQ(FormGhost->SelectedPathName(), AlbumPath("c.jpg"));
  DataModule1->ActionNextImage->Execute();
  EXPECT_EQ(Shown(), "d.jpg");
}

// The slide show's timer runs on behind the question: the file deleted is the one asked about,
// not the one the show reached meanwhile.
TEST_F(ImagePage, DeleteDuringASlideShowDeletesTheFileAskedAbout) {
  FourPictures("b.jpg");
  DataModule1->ActionSlideImage->Execute();
  ASSERT_TRUE(DataModule1->TimerImageSlide->Enabled());
  SetMessageBoxSink([this](const TMessageBoxRequest&) {
    Advance(4000);
    return IDOK;
  });
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("b.jpg")));
  for (const char* Kept : {"a.jpg", "c.jpg", "d.jpg"}) EXPECT_TRUE(FileExists(AlbumPath(Kept))) << Kept;
  EXPECT_TRUE(DataModule1->TimerImageSlide->Enabled()) << "the show goes on";
}

// The timed pictures (and the motion movies) move their files up by one under the same names: the
// name shown came to hold a newer file, which Delete took while the file shown lived on.
TEST_F(ImagePage, DeleteLeavesAFileThatReplacedTheShownOne) {
  FourPictures("b.jpg");
  std::filesystem::rename(AlbumPath("b.jpg"), AlbumPath("e.jpg"));
  WriteJpegFile(AlbumPath("b.jpg"), 99, 10, Flat(0x808080));
  Answers = {IDOK};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_TRUE(FileExists(AlbumPath("b.jpg"))) << "never shown, so never deleted";
  EXPECT_TRUE(FileExists(AlbumPath("e.jpg")));
  EXPECT_EQ(Shown(), "b.jpg");
  EXPECT_EQ(SizeShown(), "99x10") << "the page now shows what the name holds";
  // Asked again, now that it was shown, it goes.
  Answers = {IDOK};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("b.jpg")));
}

// A movie shown after a deletion takes no picture effects, as when it is reached otherwise.
TEST_F(ImagePage, AMovieShownAfterADeletionTakesNoEffects) {
  int Width = 10;
  for (const char* Name : {"a.jpg", "b.jpg"}) WriteJpegFile(AlbumPath(Name), Width += 10, 10, Flat(0x808080));
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), {0, 1, 2}));
  OpenAlbum();
  Select("b.jpg");
  OpenImagePage();
  Answers = {IDOK};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_EQ(Shown(), "m.avi");
  EXPECT_FALSE(DataModule1->ActionImageEffects->Enabled());
}

TEST_F(ImagePage, DeletingTheShownMovieClosesItFirst) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), {0, 1, 2}));
  OpenAlbum();
  Select("m.avi");
  OpenImagePage();
  ASSERT_NE(FormGhost->MediaPlayerImage->DeviceID(), 0u);
  Answers = {IDOK};
  DataModule1->ActionDeleteImage->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("m.avi")));
  EXPECT_EQ(FormGhost->MediaPlayerImage->DeviceID(), 0u);
  EXPECT_FALSE(FormGhost->vcPanelAVIImage->Visible());
  EXPECT_TRUE(FormGhost->SelectedPathName().empty());
  EXPECT_FALSE(DataModule1->ActionDeleteImage->Enabled()) << "nothing is left to act on";
}

TEST_F(ImagePage, MovieTakesItsOwnSizeAndCollapsesTheEffectsPanel) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), {0, 1, 2}));
  NextMovieWidth = 320;
  NextMovieHeight = 240;
  OpenAlbum();
  Select("m.avi");
  OpenImagePage();
  EXPECT_EQ(FormGhost->vcPanelAVIImage->Width(), 320);
  EXPECT_EQ(FormGhost->vcPanelAVIImage->Height(), 240);
  EXPECT_EQ(FormGhost->TrackBarImage->Width(), 330);
  EXPECT_EQ(FormGhost->vcLabelAVIImageSize->Caption(), "320x240");
  EXPECT_EQ(FormGhost->vcLabelAVIImageCount->Caption(), "1 from 1");
  EXPECT_FALSE(FormGhost->Splitter3->Visible());
  EXPECT_EQ(FormGhost->vcPanelImage->Width(), 1);
  DataModule1->ActionIncImage->Execute();
  EXPECT_EQ(FormGhost->ImagePage().MovieZoom(), 5);
  EXPECT_EQ(FormGhost->ImagePage().PictureZoom(), 0);
}

// A playing movie has no still frame yet, and its panel already carries the zoom: every step
// must still go from the movie's own size, or each one compounds the last and Decrease after
// two Increases makes the movie larger.
TEST_F(ImagePage, APlayingMovieZoomsFromItsOwnSize) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), {0, 1, 2}));
  NextMovieWidth = 320;
  NextMovieHeight = 240;
  OpenAlbum();
  Select("m.avi");
  OpenImagePage();
  ASSERT_TRUE(FormGhost->vcImagerImageStop->Picture()->Graphic() == nullptr ||
              FormGhost->vcImagerImageStop->Picture()->Graphic()->Empty());
  const auto PanelSize = [] {
    return SizeLabel(FormGhost->vcPanelAVIImage->Width(), FormGhost->vcPanelAVIImage->Height());
  };
  const struct {
    TAction* Action;
    const char* Size;
  } Steps[] = {{DataModule1->ActionIncImage, "336x252"}, {DataModule1->ActionIncImage, "352x264"},
               {DataModule1->ActionIncImage, "368x276"}, {DataModule1->ActionDecImage, "352x264"},
               {DataModule1->ActionDecImage, "336x252"}, {DataModule1->ActionDecImage, "304x228"}};
  for (const auto& Step : Steps) {
    Step.Action->Execute();
    EXPECT_EQ(PanelSize(), Step.Size);
    EXPECT_EQ(FormGhost->vcLabelAVIImageSize->Caption(), Step.Size);
  }
  DataModule1->ActionRealImage->Execute();
  EXPECT_EQ(PanelSize(), "320x240");
}

}  // namespace
