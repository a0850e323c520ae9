// The Album page and its movies over a prepared folder of our own pictures and movies: the list's
// filter, the selection routine filling both pages' viewers and labels, the list's keys and
// double-click, deletion with its question, the album's actions, and movie playback through
// every media button, the position bar and its timer, with the still frame read from the movie
// file. The movies play on a device of the test's own, so that positions and the end of a play
// are the test's to set; the still frames come from the real movie files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/album/albumlabels.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/rtl/fileutils.h"
#include "platform/user/input.h"
#include "platform/user/winuser.h"
#include "tests/app/albumtest.h"
#include "vcontrols/text/vclabel.h"

namespace {

using AlbumTest::Flat;
using AlbumTest::Frames100;
using AlbumTest::MiddleOf;
using AlbumTest::TAlbumTest;

class Album : public TAlbumTest {};

// The list's entries by name, in the list's order.
std::vector<std::string> Names() {
  std::vector<std::string> Result;
  TShellListView* List = FormGhost->ShellListView1;
  for (int Index = 0; Index < List->Items()->Count(); ++Index)
    Result.push_back(ExtractFileName(List->Folders(Index)->PathName()));
  return Result;
}

TEST_F(Album, ListHoldsFoldersPicturesAndMoviesOnTheAlbumPageOnly) {
  WriteJpegFile(AlbumPath("a.jpg"), 8, 6, Flat(0x102030));
  WriteJpegFile(AlbumPath("b.JPG"), 8, 6, Flat(0x102030));
  WriteJpegFile(AlbumPath("c.jpeg"), 8, 6, Flat(0x102030));
  WriteBmpFile(AlbumPath("e.bmp"), 8, 6, Flat(0x102030));
  WriteText("My Pictures/notes.txt", "text");
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("d.avi"), {0, 1, 2}));
  ForceDirectories(AlbumPath("sub"));
  OpenAlbum();
  EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "a.jpg", "b.JPG", "d.avi", "e.bmp"}));
  OpenImagePage();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.JPG", "d.avi", "e.bmp"}));
}

TEST_F(Album, SelectingAPictureFillsBothPagesViewersAndLabels) {
  WriteJpegFile(AlbumPath("a.jpg"), 64, 48, Flat(0x204060));
  for (const char* Name : {"b.jpg", "c.jpg", "d.jpg"}) WriteBmpFile(AlbumPath(Name), 4, 4, Flat(0));
  OpenAlbum();
  // A file of 12,289 bytes is 13 Kb: the kilobytes are rounded up.
  std::filesystem::resize_file(AlbumPath("b.jpg"), 12289);
  WriteBmpFile(AlbumPath("c.jpg.bmp"), 4, 4, Flat(0));
  Select("a.jpg");
  EXPECT_EQ(FormGhost->vcLabelName->Caption(), "a.jpg");
  EXPECT_EQ(FormGhost->vcLabelImageName->Caption(), "a.jpg");
  EXPECT_EQ(FormGhost->vcLabelSize->Caption(), "64x48");
  EXPECT_EQ(FormGhost->vcLabelImageSize->Caption(), "64x48");
  EXPECT_EQ(FormGhost->vcLabelKB->Caption(), FileSizeLabel(AlbumPath("a.jpg")));
  EXPECT_EQ(FormGhost->vcLabelImageCount->Caption(), "1 from 4");
  EXPECT_EQ(FormGhost->vcImagerAlbumImage->Width(), 64);
  EXPECT_EQ(FormGhost->vcImagerAlbumPreview->Picture()->Width(), 64);
  EXPECT_TRUE(FormGhost->vcImagerAlbumPreview->Visible());
  EXPECT_TRUE(FormGhost->vcPanelStatisticsImage->Visible());
  EXPECT_FALSE(FormGhost->vcPanelAVIPreview->Visible());
  EXPECT_TRUE(DataModule1->ActionDelete->Enabled());
  EXPECT_EQ(FormGhost->SelectedPathName(), AlbumPath("a.jpg"));
  EXPECT_EQ(FileSizeLabel(AlbumPath("b.jpg")), "13 Kb");
  EXPECT_EQ(FileSizeLabel(AlbumPath("none.jpg")), "0 Kb");
}

TEST_F(Album, SelectingAFolderClearsTheNamesAndHidesTheViewers) {
  WriteJpegFile(AlbumPath("a.jpg"), 8, 6, Flat(0x102030));
  ForceDirectories(AlbumPath("sub"));
  OpenAlbum();
  Select("a.jpg");
  Select("sub");
  for (TvcLabel* Label : {FormGhost->vcLabelName, FormGhost->vcLabelAVIName, FormGhost->vcLabelImageName,
                          FormGhost->vcLabelAVIImageName})
    EXPECT_EQ(Label->Caption(), "");
  EXPECT_FALSE(FormGhost->vcImagerAlbumPreview->Visible());
  EXPECT_FALSE(FormGhost->vcImagerAlbumImage->Visible());
  EXPECT_FALSE(DataModule1->ActionDelete->Enabled());
  EXPECT_FALSE(DataModule1->ActionImageEffects->Enabled());
  EXPECT_EQ(FormGhost->SelectedPathName(), AlbumPath("sub"));
}

// A file name is shown as it is: its ampersands are characters, not accelerator marks, and the
// auto-sized labels take the width of the whole name.
TEST_F(Album, NameLabelsShowEveryAmpersandOfAFileName) {
  const std::string Name = "a&b && c.jpg";
  WriteJpegFile(AlbumPath(Name), 8, 6, Flat(0x102030));
  OpenAlbum();
  Select(Name);
  for (TvcLabel* Label : {FormGhost->vcLabelName, FormGhost->vcLabelAVIName, FormGhost->vcLabelImageName,
                          FormGhost->vcLabelAVIImageName}) {
    SCOPED_TRACE(Label->Name());
    EXPECT_EQ(Label->Caption(), Name);
    TBitmap Scratch;
    Scratch.SetSize(1, 1);
    Scratch.Canvas()->SetFont(Label->Font());
    EXPECT_EQ(Label->Width(), Scratch.Canvas()->TextWidth(Name) + 1);
  }
}

TEST_F(Album, DamagedPictureIsLoggedAndTheShownOneStays) {
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x102030));
  WriteText("My Pictures/b.jpg", "not a picture");
  OpenAlbum();
  Select("a.jpg");
  Select("b.jpg");
  EXPECT_NE(ReadText("korcam.log").find("Load album image file failed"), std::string::npos);
  EXPECT_EQ(FormGhost->vcImagerAlbumImage->Picture()->Width(), 20);
  EXPECT_TRUE(FormGhost->vcImagerAlbumImage->Visible());
  EXPECT_EQ(FormGhost->SelectedPathName(), AlbumPath("a.jpg")) << "the remembered selection stays";
}

// A picture past the size the program reads is refused as a damaged one is, and the status bar
// says why: the page goes on showing the picture before, as if it were the one selected.
TEST_F(Album, APictureTooLargeToShowIsNamedInTheStatusBar) {
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x102030));
  // One pixel column more than the most a picture may have.
  WriteJpegFile(AlbumPath("huge.jpg"), 8193, 4096, Flat(0x102030));
  OpenAlbum();
  Select("a.jpg");
  Select("huge.jpg");
  EXPECT_NE(ReadText("korcam.log").find("Load album image file failed"), std::string::npos);
  EXPECT_EQ(FormGhost->vcStatusBar1->Panels()->Items(0)->Text(),
            "  huge.jpg is too large to show: a picture may have at most 33,554,432 pixels");
  EXPECT_TRUE(FileExists(AlbumPath("huge.jpg")));
  EXPECT_EQ(FormGhost->SelectedPathName(), AlbumPath("a.jpg")) << "the remembered selection stays";
}

// Every file that cannot be shown is named in the status bar, not only in the log (which may be
// off): the viewers keep the picture before, and without the message it passes for the
// selected one.
TEST_F(Album, AFileThatCannotBeShownIsNamedInTheStatusBar) {
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x102030));
  WriteJpegFile(AlbumPath("whole.jpg"), 20, 10, Flat(0x102030));
  const std::string Jpeg = ReadText("My Pictures/whole.jpg");
  WriteText("My Pictures/text.jpg", "not a picture");
  WriteText("My Pictures/empty.bmp", "");
  WriteText("My Pictures/cut.jpg", Jpeg.substr(0, Jpeg.size() / 3));
  WriteBmpFile(AlbumPath("bitmap.jpg"), 8, 6, Flat(0x102030));
  ASSERT_EQ(::mkfifo(AlbumPath("pipe.jpg").c_str(), 0600), 0);
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("movie.bmp"), {0, 1, 2}));
  OpenAlbum();
  struct TCase {
    const char* Name;
    const char* Kind;
  };
  for (const TCase& Case :
       {TCase{"text.jpg", "JPEG"}, TCase{"empty.bmp", "BMP"}, TCase{"cut.jpg", "JPEG"},
        TCase{"bitmap.jpg", "JPEG"}, TCase{"pipe.jpg", "JPEG"}, TCase{"movie.bmp", "BMP"}}) {
    SCOPED_TRACE(Case.Name);
    FormGhost->ClearStatusMessage();
    Select("a.jpg");
    Select(Case.Name);
    EXPECT_EQ(FormGhost->vcStatusBar1->Panels()->Items(0)->Text(),
              std::string("  ") + Case.Name + " could not be shown: it is damaged or not a " + Case.Kind +
                  " picture");
    EXPECT_EQ(FormGhost->vcLabelName->Caption(), "a.jpg") << "the picture before stays, with its name";
  }
  // A movie that will not open says so too; one that is gone (deleted here or by another
  // program) hides the viewers without a word.
  WriteText("My Pictures/m.avi", "not a movie");
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("gone.avi"), {0, 1, 2}));
  RefuseMovies = true;
  FormGhost->ShellListView1->Refresh();
  FormGhost->ClearStatusMessage();
  Select("m.avi");
  EXPECT_EQ(FormGhost->vcStatusBar1->Panels()->Items(0)->Text(),
            "  m.avi could not be played: it is damaged or not an AVI movie");
  FormGhost->ClearStatusMessage();
  FormGhost->ShellListView1->SetAutoRefresh(false);
  std::filesystem::remove(AlbumPath("gone.avi"));
  Select("gone.avi");
  EXPECT_EQ(FormGhost->vcStatusBar1->Panels()->Items(0)->Text(), "");
}

// A picture another program removed while it was selected is not shown as if it were there.
TEST_F(Album, PictureRemovedBehindTheListIsNoLongerShown) {
  WriteJpegFile(AlbumPath("a.jpg"), 20, 10, Flat(0x102030));
  WriteJpegFile(AlbumPath("b.jpg"), 20, 10, Flat(0x102030));
  OpenAlbum();
  // The list would otherwise let the entry go by itself as soon as the file is gone.
  FormGhost->ShellListView1->SetAutoRefresh(false);
  Select("a.jpg");
  std::filesystem::remove(AlbumPath("b.jpg"));
  Select("b.jpg");
  EXPECT_EQ(FormGhost->vcLabelName->Caption(), "b.jpg");
  EXPECT_FALSE(FormGhost->vcImagerAlbumPreview->Visible());
  EXPECT_FALSE(FormGhost->vcImagerAlbumImage->Visible());
}

TEST_F(Album, EnterOpensAFileOnTheImagePageAndAFolderInTheList) {
  WriteJpegFile(AlbumPath("a.jpg"), 8, 6, Flat(0x102030));
  ForceDirectories(AlbumPath("sub"));
  OpenAlbum();
  Select("a.jpg");
  FormGhost->ShellListView1->SetFocus();
  Keys({VK_RETURN});
  EXPECT_TRUE(FormGhost->vcButtonGroupTitlevcShapeBtnImage->Down());
  EXPECT_EQ(FormGhost->PageControl1->ActivePage(), FormGhost->TabSheetImage);
  EXPECT_EQ(FormGhost->vcLabelImageName->Caption(), "a.jpg");
  OpenAlbum();
  Select("sub");
  FormGhost->ShellListView1->SetFocus();
  Keys({VK_RETURN});
  EXPECT_EQ(FormGhost->ShellListView1->Path(), AlbumPath("sub"));
  EXPECT_EQ(FormGhost->SelectedPathName(), "");
}

// The list opens a double-clicked folder before its double-click handler runs; the folder's path
// that its first click remembered is let go all the same.
TEST_F(Album, DoubleClickedFolderIsNotRememberedAsTheSelection) {
  ForceDirectories(AlbumPath("sub"));
  WriteJpegFile(AlbumPath("a.jpg"), 8, 6, Flat(0x102030));
  OpenAlbum();
  Select("sub");
  ASSERT_EQ(FormGhost->SelectedPathName(), AlbumPath("sub"));
  FormGhost->ShellListView1->SetPath(AlbumPath("sub"));
  FormGhost->ShellListView1DblClick(FormGhost->ShellListView1);
  EXPECT_EQ(FormGhost->SelectedPathName(), "");
  // On a file the double-click opens the Image page with it.
  FormGhost->ShellListView1->SetPath(AlbumPath(""));
  Select("a.jpg");
  FormGhost->ShellListView1DblClick(FormGhost->ShellListView1);
  EXPECT_TRUE(FormGhost->vcButtonGroupTitlevcShapeBtnImage->Down());
  EXPECT_EQ(FormGhost->vcLabelImageName->Caption(), "a.jpg");
}

TEST_F(Album, DeleteKeyAsksThenDeletesAndShowsWhatIsSelectedNow) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("a.avi"), {0, 1, 2}));
  WriteJpegFile(AlbumPath("b.jpg"), 8, 6, Flat(0x102030));
  OpenAlbum();
  Select("a.avi");
  ASSERT_EQ(FormGhost->MediaPlayerAlbum->Mode(), mpPlaying);
  FormGhost->ShellListView1->SetFocus();
  Answers = {IDCANCEL};
  Keys({VK_DELETE});
  EXPECT_TRUE(FileExists(AlbumPath("a.avi")));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "This action will delete the current file. Are you sure?");
  EXPECT_EQ(Boxes[0].Caption, "Korvane WebCam");
  Answers = {IDOK};
  Keys({VK_DELETE});
  EXPECT_FALSE(FileExists(AlbumPath("a.avi")));
  EXPECT_EQ(Opened.size(), 1u) << "the playing movie was closed before its file was deleted";
  EXPECT_EQ(FormGhost->MediaPlayerAlbum->DeviceID(), 0u);
  EXPECT_EQ(Names(), std::vector<std::string>{"b.jpg"});
}

// Another program renames the file shown: the list read again selects the entry now at its place,
// which the page does not show. Delete deletes nothing the user has not seen: it shows the entry
// selected, and only a second Delete, with that file in sight, deletes it.
TEST_F(Album, DeleteKeySparesAnEntryTheListSelectedBehindThePage) {
  for (const char* Name : {"a.jpg", "b.jpg", "c.jpg"}) WriteJpegFile(AlbumPath(Name), 8, 6, Flat(0x102030));
  OpenAlbum();
  Select("a.jpg");
  std::filesystem::rename(AlbumPath("a.jpg"), AlbumPath("z.jpg"));
  FormGhost->ShellListView1->Refresh();
  ASSERT_EQ(FormGhost->ShellListView1->SelectedFolder()->PathName(), AlbumPath("b.jpg"));
  ASSERT_EQ(FormGhost->vcLabelName->Caption(), "a.jpg");
  FormGhost->ShellListView1->SetFocus();
  Answers = {IDOK, IDOK};
  Keys({VK_DELETE});
  EXPECT_TRUE(FileExists(AlbumPath("b.jpg")));
  EXPECT_TRUE(FileExists(AlbumPath("z.jpg")));
  EXPECT_TRUE(Boxes.empty()) << "nothing is asked about a file not shown";
  EXPECT_EQ(FormGhost->vcLabelName->Caption(), "b.jpg");
  Keys({VK_DELETE});
  EXPECT_FALSE(FileExists(AlbumPath("b.jpg")));
  EXPECT_TRUE(FileExists(AlbumPath("z.jpg")));
}

TEST_F(Album, DeleteActionNeedsTheListsFocusAndMovesToTheNextEntry) {
  for (const char* Name : {"a.jpg", "b.jpg", "c.jpg"}) WriteJpegFile(AlbumPath(Name), 8, 6, Flat(0x102030));
  OpenAlbum();
  Select("b.jpg");
  FormGhost->vcPanelTitle->SetFocus();
  DataModule1->ActionDelete->Execute();
  EXPECT_TRUE(Boxes.empty()) << "without the list's focus nothing is asked";
  EXPECT_TRUE(FileExists(AlbumPath("b.jpg")));
  struct TCase {
    const char* Name;
    const char* Deleted;
    const char* ShownNext;  // "" when nothing is left
  };
  const TCase Cases[] = {
      {"a middle entry: the next one", "b.jpg", "c.jpg"},
      {"the last entry: the one before", "c.jpg", "a.jpg"},
      {"the only entry: nothing", "a.jpg", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Select(Case.Deleted);
    FormGhost->ShellListView1->SetFocus();
    Answers = {IDOK};
    DataModule1->ActionDelete->Execute();
    EXPECT_FALSE(FileExists(AlbumPath(Case.Deleted)));
    EXPECT_EQ(FormGhost->SelectedPathName(), *Case.ShownNext ? AlbumPath(Case.ShownNext) : std::string());
    EXPECT_EQ(FormGhost->vcLabelName->Caption(), Case.ShownNext);
  }
  EXPECT_FALSE(DataModule1->ActionDelete->Enabled());
  EXPECT_FALSE(FormGhost->vcImagerAlbumPreview->Visible());
}

// The file last chosen stays the page's file when the list goes to another folder (Home, Back, a
// folder opened): with its entry no longer in the list, Delete asks nothing and deletes nothing.
TEST_F(Album, DeleteLeavesAFileTheListNoLongerShows) {
  ForceDirectories(AlbumPath("sub"));
  WriteJpegFile(AlbumPath("sub/a.jpg"), 8, 6, Flat(0x102030));
  WriteJpegFile(AlbumPath("b.jpg"), 8, 6, Flat(0x102030));
  OpenAlbum();
  FormGhost->ShellListView1->SetPath(AlbumPath("sub"));
  Select("a.jpg");
  ASSERT_EQ(FormGhost->SelectedPathName(), AlbumPath("sub/a.jpg"));
  DataModule1->ActionHome->Execute();
  FormGhost->ShellListView1->SetFocus();
  Answers = {IDOK};
  DataModule1->ActionDelete->Execute();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(FileExists(AlbumPath("sub/a.jpg")));
  EXPECT_TRUE(FileExists(AlbumPath("b.jpg")));
}

// Home, Back and Backspace take the list away from the file shown, where Delete would refuse:
// the button goes dark instead of staying lit and doing nothing, and comes back with a file shown.
TEST_F(Album, LeavingTheShownFilesFolderTurnsDeleteOff) {
  ForceDirectories(AlbumPath("sub"));
  WriteJpegFile(AlbumPath("sub/a.jpg"), 8, 6, Flat(0x102030));
  WriteJpegFile(AlbumPath("b.jpg"), 8, 6, Flat(0x102030));
  OpenAlbum();
  TShellListView* List = FormGhost->ShellListView1;
  const std::pair<const char*, std::function<void()>> Ways[] = {
      {"Home", [] { DataModule1->ActionHome->Execute(); }},
      {"Back", [] { DataModule1->ActionBack->Execute(); }},
      {"Backspace", [this] { Keys({VK_BACK}); }},
  };
  for (const auto& [Name, Leave] : Ways) {
    SCOPED_TRACE(Name);
    List->SetPath(AlbumPath("sub"));
    Select("a.jpg");
    List->SetFocus();
    ASSERT_TRUE(DataModule1->ActionDelete->Enabled());
    Leave();
    ASSERT_EQ(ExcludeTrailingPathDelimiter(List->Path()), ExcludeTrailingPathDelimiter(AlbumPath("")));
    EXPECT_FALSE(DataModule1->ActionDelete->Enabled());
    Select("b.jpg");
    EXPECT_TRUE(DataModule1->ActionDelete->Enabled());
  }
}

// In the views that lay entries out side by side, Left and Right move the selection too: the
// page shows what they move to, and Delete then finds it shown.
TEST_F(Album, LeftAndRightShowTheirEntryInTheIconViews) {
  for (const char* Name : {"a.jpg", "b.jpg", "c.jpg"}) WriteJpegFile(AlbumPath(Name), 8, 6, Flat(0x102030));
  OpenAlbum();
  for (TAction* View : {DataModule1->ActionIcon, DataModule1->ActionSmallIcon, DataModule1->ActionList}) {
    SCOPED_TRACE(View->Name());
    View->Execute();
    Select("a.jpg");
    FormGhost->ShellListView1->SetFocus();
    TShellListView* List = FormGhost->ShellListView1;
    const auto ShownIsSelected = [&] {
      ASSERT_GE(List->ItemIndex(), 0);
      EXPECT_EQ(FormGhost->vcLabelName->Caption(),
                ExtractFileName(List->Folders(List->ItemIndex())->PathName()));
    };
    Keys({VK_RIGHT});
    ASSERT_NE(List->ItemIndex(), IndexOf("a.jpg"));
    ShownIsSelected();
    Keys({VK_LEFT});
    ShownIsSelected();
  }
}

// The tool bar's Delete goes by the file the page tried to show last, as the Delete key does: a
// picture that could not be loaded can be deleted by either.
TEST_F(Album, DeleteActionTakesAPictureThatCannotBeLoaded) {
  WriteJpegFile(AlbumPath("a.jpg"), 8, 6, Flat(0x102030));
  WriteText("My Pictures/b.jpg", "not a picture");
  OpenAlbum();
  Select("a.jpg");
  Select("b.jpg");
  FormGhost->ShellListView1->SetFocus();
  Answers = {IDOK};
  DataModule1->ActionDelete->Execute();
  EXPECT_FALSE(FileExists(AlbumPath("b.jpg")));
  EXPECT_TRUE(FileExists(AlbumPath("a.jpg")));
}

// A file that cannot be shown, chosen after a folder, lights Delete as any file does: the button
// takes it as the Delete key would, instead of staying dark from the folder.
TEST_F(Album, DeleteButtonTakesAFileThatCannotBeShownChosenAfterAFolder) {
  ForceDirectories(AlbumPath("sub"));
  WriteText("My Pictures/b.jpg", "not a picture");
  WriteText("My Pictures/m.avi", "not a movie");
  RefuseMovies = true;
  OpenAlbum();
  for (const char* Name : {"b.jpg", "m.avi"}) {
    SCOPED_TRACE(Name);
    Select("sub");
    ASSERT_FALSE(DataModule1->ActionDelete->Enabled());
    Select(Name);
    EXPECT_TRUE(DataModule1->ActionDelete->Enabled());
    FormGhost->ShellListView1->SetFocus();
    Answers = {IDOK};
    DataModule1->ActionDelete->Execute();
    EXPECT_FALSE(FileExists(AlbumPath(Name)));
  }
}

// A picture deleted beside one that cannot be loaded: the viewers, which keep what they showed
// when a load fails, show nothing rather than the deleted picture, and the page names the entry
// now selected. By the tool bar's Delete and by the key alike.
TEST_F(Album, ADeletionBesideAPictureThatCannotBeLoadedShowsNothingDeleted) {
  for (bool ByKey : {false, true}) {
    SCOPED_TRACE(ByKey ? "the Delete key" : "the tool bar's Delete");
    WriteJpegFile(AlbumPath("a.jpg"), 8, 6, Flat(0x102030));
    WriteText("My Pictures/b.jpg", "not a picture");
    OpenAlbum();
    Select("a.jpg");
    FormGhost->ShellListView1->SetFocus();
    Answers = {IDOK};
    if (ByKey)
      Keys({VK_DELETE});
    else
      DataModule1->ActionDelete->Execute();
    ASSERT_FALSE(FileExists(AlbumPath("a.jpg")));
    EXPECT_FALSE(FormGhost->vcImagerAlbumPreview->Visible()) << "the deleted picture is still shown";
    EXPECT_EQ(FormGhost->vcLabelName->Caption(), "b.jpg");
    DeleteFile(AlbumPath("b.jpg"));
  }
}

TEST_F(Album, ViewActionsSetTheirStyleWhateverTheResourceTags) {
  OpenAlbum();
  struct TCase {
    TAction* Action;
    TViewStyle Style;
  };
  const TCase Cases[] = {{DataModule1->ActionIcon, vsIcon},
                         {DataModule1->ActionSmallIcon, vsSmallIcon},
                         {DataModule1->ActionList, vsList},
                         {DataModule1->ActionReport, vsReport}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Action->Name());
    Case.Action->Execute();
    EXPECT_EQ(FormGhost->ShellListView1->ViewStyle(), Case.Style);
    DataModule1->ActionIconUpdate(nullptr);
    EXPECT_TRUE(Case.Action->Checked());
  }
  DataModule1->ActionSorted->Execute();
  EXPECT_FALSE(FormGhost->ShellListView1->Sorted());
  DataModule1->ActionSorted->Execute();
  EXPECT_TRUE(FormGhost->ShellListView1->Sorted());
}

TEST_F(Album, HomeGoesToTheAlbumFolderAndBackToItsParent) {
  ForceDirectories(AlbumPath("sub"));
  OpenAlbum();
  FormGhost->ShellListView1->SetPath(AlbumPath("sub"));
  DataModule1->ActionHome->Execute();
  EXPECT_EQ(FormGhost->ShellListView1->Path(), AlbumPath(""));
  DataModule1->ActionBack->Execute();
  EXPECT_EQ(FormGhost->ShellListView1->Path(), ExcludeTrailingPathDelimiter(Folder));
}

// ---- movies ------------------------------------------------------------------------------------

class AlbumMovie : public TAlbumTest {
 protected:
  // A movie of 100 frames selected on the Album page, playing.
  void SelectMovie(const char* Name = "m.avi") {
    ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath(Name), Frames100()));
    OpenAlbum();
    Select(Name);
    ASSERT_NE(Movie(), nullptr);
  }
  void Click(TMPBtnType Button) {
    FormGhost->MediaPlayerAlbum->ButtonClick(Button);
    Pump();
  }
  TMediaPlayer* Player() const { return FormGhost->MediaPlayerAlbum; }
  bool Enabled(TMPBtnType Button) const { return Player()->EnabledButtons().Contains(Button); }
  // The colour the still frame shows in its middle.
  uint32_t StillColour() const { return MiddleOf(FormGhost->vcImagerAlbumStop); }
};

TEST_F(AlbumMovie, SelectionOpensAndPlaysItFittedToThePanel) {
  SelectMovie();
  EXPECT_EQ(Player()->Mode(), mpPlaying);
  EXPECT_EQ(FormGhost->vcLabelAVISize->Caption(), "64x48");
  EXPECT_EQ(FormGhost->vcLabelAVIKB->Caption(), FileSizeLabel(AlbumPath("m.avi")));
  EXPECT_EQ(FormGhost->TrackBarAlbum->Max(), 100);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Frequency(), 10);
  EXPECT_TRUE(DataModule1->TimerAlbum->Enabled());
  EXPECT_FALSE(Enabled(btPlay));
  EXPECT_TRUE(Enabled(btStop) && Enabled(btPause) && Enabled(btStep) && Enabled(btBack));
  EXPECT_TRUE(FormGhost->vcPanelAVIPreview->Visible());
  EXPECT_TRUE(FormGhost->MediaPlayerAlbum->Visible());
  EXPECT_FALSE(FormGhost->vcImagerAlbumPreview->Visible());
  EXPECT_FALSE(DataModule1->ActionImageEffects->Enabled());
  // The movie fills the panel's width and rests on its bottom edge.
  const RECT Placement = Player()->DisplayRect();
  const int32_t PanelWidth = FormGhost->vcPanelAVIPreview->Width();
  const int32_t PanelHeight = FormGhost->vcPanelAVIPreview->Height();
  EXPECT_EQ(Placement.left, 0);
  EXPECT_EQ(Placement.right, PanelWidth);
  EXPECT_EQ(Placement.bottom, 48 * PanelWidth / 64);
  EXPECT_EQ(Placement.top, PanelHeight - Placement.bottom);
}

TEST_F(AlbumMovie, FitToPanelKeepsTheMoviesProportions) {
  struct TCase {
    const char* Name;
    int MovieWidth, MovieHeight;
    RECT Expected;
  };
  const TCase Cases[] = {
      {"4:3 in a 4:3 panel", 320, 240, {0, 0, 240, 180}},
      {"2:1 rests on the bottom edge", 320, 160, {0, 60, 240, 120}},
  };
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("m.avi"), {0, 1, 2}));
  OpenAlbum();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    NextMovieWidth = Case.MovieWidth;
    NextMovieHeight = Case.MovieHeight;
    FormGhost->vcPanelAVIPreview->SetBounds(0, 0, 240, 180);
    Select("m.avi");
    const RECT Placement = Player()->DisplayRect();
    EXPECT_EQ(Placement.left, Case.Expected.left);
    EXPECT_EQ(Placement.top, Case.Expected.top);
    EXPECT_EQ(Placement.right, Case.Expected.right);
    EXPECT_EQ(Placement.bottom, Case.Expected.bottom);
  }
}

TEST_F(AlbumMovie, PauseStopStepAndBackShowTheFrameFromTheMovieFile) {
  SelectMovie();
  Movie()->SetPositionForTest(37);
  FormGhost->TrackBarAlbum->SetPosition(37);
  Click(btPause);
  EXPECT_EQ(Player()->Position(), 37u);
  EXPECT_NEAR_COLOUR(StillColour(), MovieTest::ColourOf(37));
  EXPECT_FALSE(Enabled(btPause));
  EXPECT_TRUE(Enabled(btPlay) && Enabled(btStop));
  EXPECT_FALSE(DataModule1->TimerAlbum->Enabled());

  Click(btStop);
  EXPECT_EQ(Player()->Position(), 0u);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Position(), 0);
  EXPECT_NEAR_COLOUR(StillColour(), MovieTest::ColourOf(0));
  EXPECT_TRUE(Enabled(btPlay));
  EXPECT_FALSE(Enabled(btStop) || Enabled(btPause) || Enabled(btBack));

  // Step from 0 ends at 2 (a step to 1 first, then the step); Back at 0 turns Back off.
  Click(btStep);
  EXPECT_EQ(Player()->Position(), 2u);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Position(), 2);
  EXPECT_NEAR_COLOUR(StillColour(), MovieTest::ColourOf(2));
  EXPECT_TRUE(Enabled(btBack));
  Click(btBack);
  Click(btBack);
  EXPECT_EQ(Player()->Position(), 0u);
  EXPECT_FALSE(Enabled(btBack));
  // From the end, Back goes to 98; a Step at the end stays there and turns Step off.
  Movie()->SetPositionForTest(100);
  Click(btBack);
  EXPECT_EQ(Player()->Position(), 98u);
  Movie()->SetPositionForTest(100);
  Click(btStep);
  EXPECT_EQ(Player()->Position(), 100u);
  EXPECT_FALSE(Enabled(btStep));
}

// The player keeps the movie it opened when motion recording moves it to another name and writes
// a new movie under its name: a pause shows no frame of the new movie as the still.
TEST_F(AlbumMovie, PauseShowsNoFrameOfAMovieWrittenUnderItsName) {
  SelectMovie("video01.avi");
  std::filesystem::rename(AlbumPath("video01.avi"), AlbumPath("video02.avi"));
  ASSERT_TRUE(AlbumTest::WriteFlatMovie(AlbumPath("video01.avi"), 0xFF0000));
  Movie()->SetPositionForTest(37);
  Click(btPause);
  EXPECT_FALSE(AlbumTest::NearColour(StillColour(), 0xFF0000));
}

TEST_F(AlbumMovie, PlayAfterPauseGoesOnWherePaused) {
  SelectMovie();
  Movie()->SetPositionForTest(40);
  FormGhost->TrackBarAlbum->SetPosition(40);
  Click(btPause);
  Click(btPlay);
  EXPECT_EQ(Player()->Mode(), mpPlaying);
  EXPECT_EQ(Player()->Position(), 40u);
  EXPECT_EQ(Opened.size(), 1u) << "the movie is not opened a second time";
  EXPECT_TRUE(DataModule1->TimerAlbum->Enabled());
}

// A picture saved into the folder while the movie is paused sorts before it and moves its entry
// down by one: Play still goes on with the open movie where it was paused.
TEST_F(AlbumMovie, PlayAfterPauseGoesOnWherePausedWhenAFileJoinsBeforeIt) {
  SelectMovie("video01.avi");
  Movie()->SetPositionForTest(40);
  FormGhost->TrackBarAlbum->SetPosition(40);
  Click(btPause);
  WriteJpegFile(AlbumPath("kv0001.jpg"), 20, 10, Flat(0x808080));
  for (int Round = 0; Round < 50 && IndexOf("kv0001.jpg") < 0; ++Round) {
    usleep(20000);
    Advance(50);
  }
  ASSERT_EQ(IndexOf("kv0001.jpg"), 0);
  ASSERT_EQ(FormGhost->ShellListView1->ItemIndex(), 1);
  Click(btPlay);
  EXPECT_EQ(Player()->Mode(), mpPlaying);
  EXPECT_EQ(Player()->Position(), 40u);
  EXPECT_EQ(Opened.size(), 1u) << "the movie is not opened a second time";
}

// Typing a name's first letter moves the list's selection to another movie without showing it;
// Play then opens that movie. Its bar spans the new movie and the labels describe it, instead of
// the bar pinned at the end of the shorter movie shown before.
TEST_F(AlbumMovie, PlayOfAnotherMovieSelectedByTypingFitsTheBarAndLabelsToIt) {
  // A larger file than the movie shown first, so that its file size reads otherwise.
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("z.avi"), Frames100()));
  std::filesystem::resize_file(AlbumPath("z.avi"), std::filesystem::file_size(AlbumPath("z.avi")) + 40960);
  SelectMovie("a.avi");
  Click(btStop);
  ASSERT_NE(FileSizeLabel(AlbumPath("a.avi")), FileSizeLabel(AlbumPath("z.avi")));
  FormGhost->ShellListView1->SetItemIndex(IndexOf("z.avi"));
  NextMovieFrames = 300;
  NextMovieWidth = 320;
  NextMovieHeight = 240;
  Click(btPlay);
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened.back(), AlbumPath("z.avi"));
  EXPECT_EQ(Player()->Mode(), mpPlaying);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Max(), 300);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Frequency(), 30);
  EXPECT_EQ(FormGhost->vcLabelAVIName->Caption(), "z.avi");
  EXPECT_EQ(FormGhost->vcLabelAVISize->Caption(), "320x240");
  EXPECT_EQ(FormGhost->vcLabelAVIKB->Caption(), FileSizeLabel(AlbumPath("z.avi")));
  EXPECT_EQ(FormGhost->vcLabelAVILength->Caption(), "0");
  EXPECT_EQ(FormGhost->vcLabelAVICurrent->Caption(), "300");
  // The bar follows the new movie past the old one's end.
  Movie()->SetPositionForTest(150);
  DataModule1->TimerAlbumTimer(nullptr);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Position(), 150);
  EXPECT_EQ(Player()->Position(), 150u);
}

// The selection closes the movie before it finds the picture damaged: the movie's panel, bar and
// buttons go with it, on both pages, instead of offering a Play that has nothing to play.
TEST_F(AlbumMovie, ADamagedPictureAfterAMovieTakesTheClosedMoviesControlsAway) {
  WriteText("My Pictures/b.jpg", "not a picture");
  SelectMovie();
  Select("b.jpg");
  ASSERT_NE(ReadText("korcam.log").find("Load album image file failed"), std::string::npos);
  EXPECT_EQ(Player()->DeviceID(), 0u);
  for (TControl* Control : std::initializer_list<TControl*>{
           FormGhost->vcPanelAVIPreview, FormGhost->TrackBarAlbum, FormGhost->MediaPlayerAlbum,
           FormGhost->vcPanelStatisticsAVI, FormGhost->vcPanelAVIImage, FormGhost->TrackBarImage,
           FormGhost->MediaPlayerImage})
    EXPECT_FALSE(Control->Visible()) << Control->Name();
}

TEST_F(AlbumMovie, TimerMovesTheBarAndRewindsAtTheEnd) {
  SelectMovie();
  Movie()->SetPositionForTest(30);
  Movie()->Seeks = 0;
  Advance(510);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Position(), 30);
  EXPECT_EQ(Player()->Mode(), mpPlaying) << "the bar following the movie does not stop it";
  EXPECT_EQ(Movie()->Seeks, 0) << "nor send it back to where it was";
  Movie()->Finish();
  Advance(510);
  EXPECT_EQ(Player()->Position(), 0u);
  EXPECT_EQ(FormGhost->TrackBarAlbum->Position(), 0);
  EXPECT_NEAR_COLOUR(StillColour(), MovieTest::ColourOf(0));
  EXPECT_TRUE(Enabled(btPlay));
  EXPECT_FALSE(Enabled(btStop) || Enabled(btPause) || Enabled(btBack));
  EXPECT_FALSE(DataModule1->TimerAlbum->Enabled());
  // The labels show the position (the rewind's, which notified too) and the length.
  EXPECT_EQ(FormGhost->vcLabelAVILength->Caption(), "0");
  EXPECT_EQ(FormGhost->vcLabelAVICurrent->Caption(), "100");
}

// The labels are filled as the movie opens (setting its time format notifies), not only at its
// end: a movie chosen after another shows its own length at once.
TEST_F(AlbumMovie, TheLabelsShowAChosenMoviesLengthAtOnce) {
  ASSERT_TRUE(MovieTest::WriteMovie(AlbumPath("short.avi"), {0, 1, 2}));
  SelectMovie();
  EXPECT_EQ(FormGhost->vcLabelAVICurrent->Caption(), "100");
  NextMovieFrames = 3;
  Select("short.avi");
  EXPECT_EQ(FormGhost->vcLabelAVICurrent->Caption(), "3");
  EXPECT_EQ(Player()->Mode(), mpPlaying);
}

TEST_F(AlbumMovie, DraggingTheBarSeeksAndShowsTheFrameUnderTheThumb) {
  SelectMovie();
  Click(btPause);
  FormGhost->TrackBarAlbum->SetPosition(60);
  Pump();
  EXPECT_EQ(Player()->Position(), 60u);
  EXPECT_NEAR_COLOUR(StillColour(), MovieTest::ColourOf(60));
  EXPECT_NE(Player()->Mode(), mpPlaying);
  Click(btPlay);
  FormGhost->TrackBarAlbum->SetPosition(20);
  Pump();
  EXPECT_EQ(Player()->Position(), 20u);
  EXPECT_EQ(Player()->Mode(), mpPlaying) << "a playing movie goes on from the new place";
}

TEST_F(AlbumMovie, LeavingThePageClosesAPlayingMovieOnly) {
  SelectMovie();
  FormGhost->TabSheetAlbumExit(nullptr);
  EXPECT_EQ(Player()->DeviceID(), 0u);
  EXPECT_TRUE(Enabled(btPlay));
  EXPECT_FALSE(Enabled(btStop) || Enabled(btPause) || Enabled(btBack));
  // Play opens the selected movie again.
  Click(btPlay);
  EXPECT_EQ(Player()->Mode(), mpPlaying);
  Click(btPause);
  FormGhost->TabSheetAlbumExit(nullptr);
  EXPECT_NE(Player()->DeviceID(), 0u) << "a paused movie stays open";
}

TEST_F(AlbumMovie, MissingMovieIsLoggedAndHidesTheViewers) {
  SelectMovie();
  FormGhost->ShellListView1->SetAutoRefresh(false);
  std::filesystem::remove(AlbumPath("m.avi"));
  Select("m.avi");
  EXPECT_NE(ReadText("korcam.log").find("Open album avi file failed"), std::string::npos);
  EXPECT_FALSE(FormGhost->vcPanelAVIPreview->Visible());
  EXPECT_FALSE(FormGhost->MediaPlayerAlbum->Visible());
}

TEST(AlbumLabels, TimeFormats) {
  struct TCase {
    TMPTimeFormats Format;
    uint32_t Value;
    const char* Text;
  };
  const TCase Cases[] = {
      {tfMilliseconds, 83456, "00:01:23.456"},
      {tfMilliseconds, 3600000u * 26 + 1, "26:00:00.001"},
      {tfFrames, 250, "250"},
      {tfHMS, 0x00173B01, "01:59:23"},        // hours 1, minutes 59, seconds 23 (0x17)
      {tfHMS, 0x00FFFFFF, "15:15:15"},        // each byte mod 60
      {tfMSF, 0x00050403, "03:04:05"},        // minutes, seconds, frames
      {tfTMSF, 0x04030201, "001-004-02:03"},  // track, frames, minutes, seconds
      {tfBytes, 1234, "00001234"},
      {tfSamples, 5, "00000005"},
      {tfSMPTE25, 1234, ""},
      {tfSMPTE30Drop, 1234, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(MovieTimeLabel(Case.Format, Case.Value), Case.Text);
  }
  EXPECT_EQ(SizeLabel(640, 480), "640x480");
  EXPECT_EQ(PositionLabel(2, 12), "3 from 12");
}

}  // namespace

// A movie playing on the page left for the WebCam page closes, also when the focus was not on
// that page, which then hears no exit: the Image page holds nothing that takes the focus when it
// opens, so the focus goes to the pages' frame; the Album page shown at start-up has not given
// its list the focus.
TEST_F(AlbumMovie, SwitchingToTheWebCamPageClosesAMoviePlayingOnThePageLeft) {
  const auto Press = [this](TvcShapeBtn* Button) {
    Button->SetDown(true);
    Button->Click();
    Pump();
  };
  const auto ExpectClosed = [](TMediaPlayer* Closed) {
    EXPECT_EQ(Closed->DeviceID(), 0u);
    EXPECT_TRUE(Closed->EnabledButtons().Contains(btPlay));
    EXPECT_FALSE(Closed->EnabledButtons().Contains(btStop) || Closed->EnabledButtons().Contains(btPause));
    EXPECT_FALSE(DataModule1->TimerAlbum->Enabled());
  };
  {
    SCOPED_TRACE("Image page opened from the list");
    SelectMovie();
    FormGhost->ShellListView1->SetFocus();
    Pump();
    Press(FormGhost->vcButtonGroupTitlevcShapeBtnImage);
    ASSERT_EQ(FormGhost->MediaPlayerImage->Mode(), mpPlaying);
    Press(FormGhost->vcButtonGroupTitlevcShapeBtnWebCam);
    ExpectClosed(FormGhost->MediaPlayerImage);
  }
  {
    SCOPED_TRACE("Album page with the focus outside it");
    OpenAlbum();
    FormGhost->vcPanelTitle->SetFocus();
    Select("m.avi");
    ASSERT_EQ(Player()->Mode(), mpPlaying);
    Press(FormGhost->vcButtonGroupTitlevcShapeBtnWebCam);
    ExpectClosed(Player());
  }
}

// Moving a splitter lays the page out again and runs the position bar's change, but the bar
// lags the playing movie by up to one timer tick: taken as the place to seek to, it sent the movie
// back by that much on every move.
TEST_F(AlbumMovie, MovingASplitterLeavesAPlayingMovieWhereItIs) {
  const auto Check = [this](TMediaPlayer* Playing, void (TFormGhost::*Moved)(TObject*)) {
    ASSERT_EQ(Playing->Mode(), mpPlaying);
    Movie()->SetPositionForTest(30);
    Movie()->Seeks = 0;
    (FormGhost->*Moved)(nullptr);
    Pump();
    EXPECT_EQ(Movie()->Seeks, 0);
    EXPECT_EQ(Playing->Position(), 30u);
    EXPECT_EQ(Playing->Mode(), mpPlaying);
    EXPECT_TRUE(DataModule1->TimerAlbum->Enabled());
  };
  {
    SCOPED_TRACE("Album page, its list's splitter");
    SelectMovie();
    Check(Player(), &TFormGhost::Splitter2Moved);
  }
  {
    SCOPED_TRACE("Image page, its options panel's splitter");
    OpenImagePage();
    Check(FormGhost->MediaPlayerImage, &TFormGhost::Splitter3Moved);
  }
}
