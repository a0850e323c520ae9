#include "app/album/albumpage.h"

#include <sys/stat.h>

#include "app/album/albumlabels.h"
#include "app/album/albummovies.h"
#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/imagepage/imagepage.h"
#include "app/settings/optiontable.h"
#include "app/shell/statusmessage.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/forms/graphics/picture.h"
#include "platform/forms/widgets/pagecontrol.h"
#include "platform/forms/widgets/splitter.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/gdi/imagefile/bgraimage.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/shellctrls.h"
#include "platform/user/winuser.h"
#include "vcontrols/buttons/vcimgbtn.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcbitmapoptions.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/text/vclabel.h"

namespace {

// The width the Image page's options panel keeps while it is collapsed, so that its splitter
// stays aligned beside it.
constexpr int32_t CollapsedWidth = 1;
// Its width when the settings file holds no whole number for it.
constexpr int32_t DefaultPanelImageWidth = 230;

std::string AlbumHomeFolder() {
  return ProgramFolder() + "My Pictures";
}

// The place of the file shown among the list's entries. A file shown from its path alone (a
// picture the Image page saved into another folder) may be no entry of the list at all: it then
// has no place, and the selection left on another entry is not its place.
std::string ShownPosition(TShellListView* List, const std::string& Path) {
  TShellFolder* Selected = List->SelectedFolder();
  if (!Selected || Trim(Selected->PathName()) != Path) return "";
  return PositionLabel(List->ItemIndex(), List->Items()->Count());
}

}  // namespace

TAlbumPage::TAlbumPage(TFormGhost& Window)
    : FWindow(Window), FMovies(std::make_unique<TAlbumMovies>(Window)) {
  // The name labels show file names, in which an '&' is a character like any other: taken as an
  // accelerator mark, "a&b.jpg" would show as "ab.jpg" with the "b" underlined.
  for (TvcLabel* Label :
       {Window.vcLabelAVIName, Window.vcLabelName, Window.vcLabelAVIImageName, Window.vcLabelImageName}) {
    TvcTextOptions Options = Label->TextOptions()->Options();
    Options.Exclude(toShowAccel);
    Label->TextOptions()->SetOptions(Options);
  }
  // Bound to the window's life: the page is the window's and goes with it, and the list, one of
  // the window's components, raises the event only from its message handling, never while the
  // window is being freed.
  Window.ShellListView1->OnFolderChanged = TNotifyEvent(&Window, [this](TObject*) { ListFolderChanged(); });
}

TAlbumPage::~TAlbumPage() = default;

bool TAlbumPage::ConfirmDelete() {
  return Application->MessageBox("This action will delete the current file. Are you sure?", "Korvane WebCam",
                                 MB_OKCANCEL) != IDCANCEL;
}

// ---- opening the page --------------------------------------------------------------------------

void TAlbumPage::PlaceFolderOnce() {
  TFormGhost& W = FWindow;
  if (W.FAlbumOpened) return;
  std::string Folder = W.FOptions->Text(TOptionKey::AlbumPathName);
  if (Folder.empty()) {
    Folder = AlbumHomeFolder();
    if (!DirectoryExists(Folder)) CreateDir(Folder);
  }
  if (DirectoryExists(Folder)) {
    W.ShellComboBox1->SetPath(Folder);
    W.ShellTreeView1->SetPath(Folder);
    // The list follows the tree; it is told as well, for a tree that is not linked to it.
    W.ShellListView1->SetPath(Folder);
  }
  W.FAlbumOpened = true;
}

bool TAlbumPage::SelectPath(const std::string& Path) {
  TShellListView* List = FWindow.ShellListView1;
  const int Count = List->Items()->Count();
  for (int Index = 0; Index < Count; ++Index) {
    if (TShellFolder* Entry = List->Folders(Index); Entry && Entry->PathName() == Path) {
      List->SetItemIndex(Index);
      return true;
    }
  }
  return false;
}

void TAlbumPage::Open() {
  // The layout processes messages inside the switch: keys typed ahead (Return to open the
  // picture, the zoom keys) wait for the page to be there instead of acting on a page half shown.
  const TInputHold Hold;
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  List->Items()->BeginUpdate();
  PlaceFolderOnce();
  const auto Reselect = [&] {
    List->Refresh();
    if (!W.FSelectedPathName.empty()) SelectPath(W.FSelectedPathName);
  };
  Reselect();
  W.PageControl1->SetActivePage(W.TabSheetAlbum);
  if (W.FCreated && List->CanFocus()) List->SetFocus();
  Reselect();
  List->Items()->EndUpdate();
  ShowSelection();
}

// ---- the selection routine ---------------------------------------------------------------------

void TAlbumPage::CollapseImageOptions() {
  TFormGhost& W = FWindow;
  if (!W.Splitter3->Visible()) return;
  W.FOptions->SetText(TOptionKey::PanelImageWidth, IntToStr(W.vcPanelImage->Width()));
  W.vcPanelImage->SetWidth(CollapsedWidth);
  W.Splitter3->SetVisible(false);
  W.vcImageBtnImageHide->SetVisible(false);
  W.Splitter3->SetCursor(crDefault);
  W.Splitter3Moved(nullptr);
}

void TAlbumPage::RestoreImageOptions() {
  TFormGhost& W = FWindow;
  if (W.Splitter3->Visible()) return;
  // The settings file may hold anything here: a text that is no width gives the usual one.
  int32_t Width = StrToIntDef(Trim(W.FOptions->Text(TOptionKey::PanelImageWidth)), DefaultPanelImageWidth);
  if (Width < CollapsedWidth) Width = DefaultPanelImageWidth;
  W.vcPanelImage->SetWidth(Width);
  W.Splitter3->SetVisible(true);
  W.vcImageBtnImageHide->SetVisible(true);
  W.Splitter3->SetCursor(crHSplit);
  W.Splitter3Moved(nullptr);
}

void TAlbumPage::HideAlbumPreviews() {
  TFormGhost& W = FWindow;
  CollapseImageOptions();
  for (TControl* Control : std::initializer_list<TControl*>{
           W.vcImagerAlbumPreview, W.vcPanelAVIPreview, W.TrackBarAlbum, W.MediaPlayerAlbum,
           W.vcImagerAlbumImage, W.vcPanelAVIImage, W.TrackBarImage, W.MediaPlayerImage,
           W.vcPanelStatisticsAVI, W.vcPanelStatisticsImage, W.vcPanelStatisticsAVIImage,
           W.vcPanelStatisticsImageImage})
    Control->SetVisible(false);
}

void TAlbumPage::ResetPlayers() {
  for (TMediaPlayer* Player : {FWindow.MediaPlayerImage, FWindow.MediaPlayerAlbum}) {
    Player->SetWait(true);
    if (Player->DeviceID() != 0) Player->Close();
    Player->SetFileName("");
    Player->SetDisplay(nullptr);
    Player->SetNotify(false);
    Player->SetWait(false);
  }
}

void TAlbumPage::SetNames(const std::string& Name) {
  TFormGhost& W = FWindow;
  for (TvcLabel* Label : {W.vcLabelAVIName, W.vcLabelName, W.vcLabelAVIImageName, W.vcLabelImageName})
    Label->SetCaption(Name);
}

bool TAlbumPage::ShowSelection() {
  // The viewers' layout processes messages: a key typed ahead must not zoom the picture this
  // routine is about to show at its natural size, nor show another entry in the middle of it.
  const TInputHold Hold;
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  if (!W.FShowSelectedPath && List->ItemIndex() < 0) {
    CollapseImageOptions();
    return true;
  }
  // Whether a movie was open, before leaving the page closes one that plays.
  const bool MovieOpen = W.MediaPlayerAlbum->DeviceID() != 0 || W.MediaPlayerImage->DeviceID() != 0;
  DataModule1->TimerAlbum->SetEnabled(false);
  W.TabSheetAlbumExit(nullptr);
  FCountLabel = nullptr;
  FCountedPath.clear();
  W.FImagePage->ResetZoom();
  if (W.FShowSelectedPath && !W.FSelectedPathName.empty()) SelectPath(W.FSelectedPathName);
  // The entry is read once: a folder change handled while the viewers are laid out reads the
  // list again, and the entry's memory with it.
  const TShellFolder* Entry = List->SelectedFolder();
  const bool Selected = Entry != nullptr;
  const std::string SelectedPath = Selected ? Entry->PathName() : std::string();
  const bool IsFolder = !W.FShowSelectedPath && Selected && Entry->IsFolder();
  std::string Path;
  if (W.FShowSelectedPath)
    Path = W.FSelectedPathName;
  else if (Selected)
    Path = Trim(SelectedPath);
  const std::string Extension = UpperExtension(Path);
  ResetPlayers();

  const bool Exists = !Path.empty() && FileExists(Path) && !DirectoryExists(Path);
  FShownFile = TShownFile{};
  if (struct stat Status; !IsFolder && Exists && ::stat(Path.c_str(), &Status) == 0)
    FShownFile = TShownFile{Path, uint64_t(Status.st_dev), uint64_t(Status.st_ino)};
  // A file that cannot be shown is still the one Delete takes, as the Delete key does: the
  // button is lit for it, not left as the entry before it had it (dark after a folder).
  const auto Unshown = [this] {
    if (!FShownFile.Path.empty()) DataModule1->ActionDelete->SetEnabled(true);
    return false;
  };
  if (Exists && IsPictureExtension(Extension)) {
    if (!ShowPicture(Path, MovieOpen)) return Unshown();
  }
  if (!IsFolder && IsMovieExtension(Extension)) {
    if (!ShowMovie(Path)) return Unshown();
  }

  if (!IsFolder && !Path.empty()) {
    SetNames(ExtractFileName(Path));
    DataModule1->ActionDelete->SetEnabled(true);
    // A picture that is no longer there (another program removed it, or it was deleted here)
    // leaves nothing to show: the viewers do not keep the picture shown before.
    if (!Exists && !IsMovieExtension(Extension)) HideAlbumPreviews();
  } else {
    // A folder, or nothing at all (the album's last entry deleted).
    SetNames("");
    DataModule1->ActionDelete->SetEnabled(false);
    DataModule1->ActionImageEffects->SetEnabled(false);
    HideAlbumPreviews();
  }
  if (!W.FShowSelectedPath && Selected) W.FSelectedPathName = SelectedPath;
  W.ArrangePanels();
  return true;
}

void TAlbumPage::ShowAfterDeletion() {
  if (ShowSelection()) return;
  HideAlbumPreviews();
  SetNames(ExtractFileName(FShownFile.Path));
}

bool TAlbumPage::ShowPicture(const std::string& Path, bool MovieClosed) {
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  DataModule1->ActionImageEffects->SetEnabled(true);
  W.vcImagerAlbumImage->SetVisible(false);
  W.vcImagerAlbumImage->BitmapOptions()->AlphaBlend()->SetBitmap(nullptr);
  TPicture Picture;
  try {
    if (IsPictureExtension(UpperExtension(Path)) && UpperExtension(Path) == ".JPG") {
      TJPEGImage Jpeg;
      Jpeg.LoadFromFile(Path);
      Picture.Bitmap()->Assign(&Jpeg);
    } else {
      Picture.Bitmap()->LoadFromFile(Path);
    }
    if (Picture.Width() <= 0 || Picture.Height() <= 0) throw EInvalidGraphic("The picture is empty.");
    W.vcImagerAlbumPreview->SetPicture(&Picture);
  } catch (const Exception& Error) {
    W.WriteLog("Load album image file failed");
    const bool TooLarge = dynamic_cast<const EGraphicTooLarge*>(&Error) != nullptr;
    W.vcImagerAlbumImage->SetVisible(true);
    W.vcPanelStatisticsAVIImage->SetVisible(false);
    W.vcPanelStatisticsImageImage->SetVisible(true);
    // The movie shown before is closed by now: its panel, bar and buttons would stay with a Play
    // that has nothing to play.
    if (MovieClosed)
      for (TControl* Control : std::initializer_list<TControl*>{
               W.vcPanelAVIPreview, W.TrackBarAlbum, W.MediaPlayerAlbum, W.vcPanelStatisticsAVI,
               W.vcPanelAVIImage, W.TrackBarImage, W.MediaPlayerImage})
        Control->SetVisible(false);
    // The viewers keep the picture before: without a word it would pass for the selected one.
    W.ShowStatusMessage(TooLarge ? PictureTooLargeMessage(Path) : PictureNotShownMessage(Path));
    return false;
  }
  W.vcImagerAlbumImage->SetWidth(Picture.Width());
  W.vcImagerAlbumImage->SetHeight(Picture.Height());
  W.vcImagerAlbumImage->SetPicture(&Picture);
  const std::string Size = SizeLabel(W.vcImagerAlbumImage->Width(), W.vcImagerAlbumImage->Height());
  W.vcLabelSize->SetCaption(Size);
  W.vcLabelImageSize->SetCaption(Size);
  W.InspectorImageEffectsItems0Items4ItemChanged(nullptr, nullptr, "");
  const std::string Kilobytes = FileSizeLabel(Path);
  W.vcLabelImageKB->SetCaption(Kilobytes);
  W.vcLabelKB->SetCaption(Kilobytes);
  W.vcLabelImageCount->SetCaption(ShownPosition(List, Path));
  FCountLabel = W.vcLabelImageCount;
  FCountedPath = Path;
  W.vcImagerAlbumPreview->SetVisible(true);
  W.vcImagerAlbumImage->SetVisible(true);
  for (TControl* Control : std::initializer_list<TControl*>{
           W.vcPanelAVIPreview, W.TrackBarAlbum, W.MediaPlayerAlbum, W.vcPanelAVIImage, W.TrackBarImage,
           W.MediaPlayerImage, W.vcPanelStatisticsAVI, W.vcPanelStatisticsAVIImage})
    Control->SetVisible(false);
  W.vcPanelStatisticsImage->SetVisible(true);
  W.vcPanelStatisticsImageImage->SetVisible(true);
  RestoreImageOptions();
  return true;
}

bool TAlbumPage::ShowMovie(const std::string& Path) {
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  DataModule1->ActionImageEffects->SetEnabled(false);
  const std::string Kilobytes = FileSizeLabel(Path);
  const bool OnAlbum = W.vcButtonGroupTitlevcShapeBtnAlbum->Down();
  const TAlbumMovies::TPage Page = OnAlbum ? FMovies->AlbumPage() : FMovies->ImagePage();
  TMediaPlayer* Player = Page.Player;

  Page.Still->Picture()->SetGraphic(nullptr);
  Player->SetFileName(Path);
  Player->SetWait(true);
  try {
    Player->Open();
  } catch (const Exception&) {
    W.WriteLog("Open album avi file failed");
    Player->SetWait(false);
    HideAlbumPreviews();
    // A movie that is gone (deleted here, or by another program) needs no word: its entry goes
    // with it.
    if (FileExists(Path)) W.ShowStatusMessage(MovieNotPlayedMessage(Path));
    return false;
  }
  Player->SetWait(false);
  const RECT Movie = Player->DisplayRect();
  const std::string Size = SizeLabel(Movie.right, Movie.bottom);
  (OnAlbum ? W.vcLabelAVISize : W.vcLabelAVIImageSize)->SetCaption(Size);
  (OnAlbum ? W.vcLabelAVIKB : W.vcLabelAVIImageKB)->SetCaption(Kilobytes);
  if (!OnAlbum) {
    W.vcLabelAVIImageCount->SetCaption(ShownPosition(List, Path));
    FCountLabel = W.vcLabelAVIImageCount;
    FCountedPath = Path;
  }

  Player->SetFrames(Page.Position->PageSize());
  const int32_t Length = int32_t(Player->Length());
  Page.Position->SetMax(Length);
  Page.Position->SetFrequency(Length / 10);
  DataModule1->TimerAlbum->SetEnabled(true);
  // The movie opened here is the one Play goes on with: a Play after a Pause resumes it where it
  // stands instead of opening it again from its start.
  W.FMediaItemIndex = List->ItemIndex();

  if (OnAlbum) {
    if (Player->Capabilities().Contains(mpUsesWindow)) Player->SetDisplay(Page.Panel);
    Player->SetNotify(true);
    Player->SetTimeFormat(tfFrames);
    TAlbumMovies::FitToPanel(Page);
  } else {
    W.FImagePage->SetMovieSize(Movie.right, Movie.bottom);
    Page.Panel->SetWidth(Movie.right);
    Page.Panel->SetHeight(Movie.bottom);
    Page.Position->SetWidth(Movie.right + 10);
    if (Player->Capabilities().Contains(mpUsesWindow)) Player->SetDisplay(Page.Panel);
    Player->SetNotify(true);
    Player->SetTimeFormat(tfFrames);
  }
  Player->Play();
  TButtonSet Buttons = Player->EnabledButtons();
  Buttons.Exclude(btPlay).Include(btStop).Include(btBack).Include(btStep).Include(btPause);
  Player->SetEnabledButtons(Buttons);

  if (OnAlbum) {
    W.vcImagerAlbumPreview->SetVisible(false);
    W.vcPanelAVIPreview->SetVisible(true);
    W.TrackBarAlbum->SetVisible(true);
    W.MediaPlayerAlbum->SetVisible(true);
    W.vcPanelStatisticsAVI->SetVisible(true);
    W.vcPanelStatisticsImage->SetVisible(false);
  } else {
    CollapseImageOptions();
    W.vcImagerAlbumImage->SetVisible(false);
    W.vcPanelAVIImage->SetVisible(true);
    W.TrackBarImage->SetVisible(true);
    W.MediaPlayerImage->SetVisible(true);
    W.vcPanelStatisticsAVIImage->SetVisible(true);
    W.vcPanelStatisticsImageImage->SetVisible(false);
  }
  return true;
}

// ---- the list's entries, clicks and keys -------------------------------------------------------

bool TAlbumPage::ShownInList(const TShellFolder& Entry, bool AlbumPageShown) {
  if (Entry.IsFolder()) return AlbumPageShown;
  const std::string Extension = UpperExtension(Entry.PathName());
  return IsPictureExtension(Extension) || IsMovieExtension(Extension);
}

void TAlbumPage::ListDoubleClicked() {
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  TShellFolder* Selected = List->SelectedFolder();
  if (!Selected) {
    // A double-clicked folder is opened by the list before this handler runs, which then finds
    // no selection; the folder's path that its first click remembered must not stay the
    // album's selection (the new folder does not hold it).
    if (!W.FSelectedPathName.empty() && W.FSelectedPathName == List->Path()) W.FSelectedPathName.clear();
    return;
  }
  if (Selected->IsFolder()) {
    W.FSelectedPathName.clear();
    return;
  }
  W.vcButtonGroupTitlevcShapeBtnImage->SetDown(true);
  W.FSelectedPathName = Selected->PathName();
  W.vcButtonGroupTitlevcShapeBtnImageClick(nullptr);
}

void TAlbumPage::ListKeyDown(WORD& Key, TShiftState) {
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  TShellFolder* Selected = List->SelectedFolder();
  if (Key == VK_RETURN && Selected) {
    if (Selected->IsFolder()) {
      W.FSelectedPathName.clear();
      return;
    }
    W.vcButtonGroupTitlevcShapeBtnImage->SetDown(true);
    W.FSelectedPathName = Selected->PathName();
    W.vcButtonGroupTitlevcShapeBtnImageClick(nullptr);
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && Selected && !Selected->IsFolder()) {
    const std::string Path = Trim(Selected->PathName());
    // The folder read again (another program renamed or removed the file shown) may have moved
    // the selection to a neighbour the page does not show: it is shown first, and only a Delete
    // with it in sight deletes it.
    if (Path != FShownFile.Path) {
      Key = 0;
      W.ShowStatusMessage("The selected file is not the one shown: nothing was deleted");
      ShowSelection();
      return;
    }
    if (!ConfirmDelete()) return;
    TMediaPlayer* Player = W.MediaPlayerAlbum;
    Player->SetWait(true);
    if (Player->DeviceID() != 0) Player->Close();
    Player->SetWait(false);
    Key = 0;
    if (ReplacedSinceShown(Path)) return;
    if (FileExists(Path)) DeleteFile(Path);
    List->Refresh();
    Key = 0;
    // The viewers show what is selected now, not the file that is gone.
    if (List->ItemIndex() >= 0)
      ShowAfterDeletion();
    else {
      SetNames("");
      HideAlbumPreviews();
    }
  }
}

bool TAlbumPage::NameHoldsAnotherFile(const std::string& Path) const {
  struct stat Status;
  if (Path.empty() || Path != FShownFile.Path || ::stat(Path.c_str(), &Status) != 0) return false;
  return uint64_t(Status.st_dev) != FShownFile.Device || uint64_t(Status.st_ino) != FShownFile.Inode;
}

bool TAlbumPage::ReplacedSinceShown(const std::string& Path, const std::string& Refused) {
  TFormGhost& W = FWindow;
  if (!NameHoldsAnotherFile(Path)) return false;
  W.ShowStatusMessage("The file changed since it was shown: " + Refused);
  W.ShellListView1->Refresh();
  W.FSelectedPathName = Path;
  W.FShowSelectedPath = true;
  ShowSelection();
  W.FShowSelectedPath = false;
  return true;
}

void TAlbumPage::ListKeyUp(WORD Key) {
  switch (Key) {
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_HOME:
    case VK_END:
    // In the views that lay entries side by side, Left and Right move the selection too.
    case VK_LEFT:
    case VK_RIGHT:
      ShowSelection();
      break;
    case VK_BACK:
      // The list went to the parent folder.
      DisableDeleteAwayFromShown();
      break;
    default:
      break;
  }
}

void TAlbumPage::ListKeyPress(char32_t& Key) {
  TShellListView* List = FWindow.ShellListView1;
  const int Count = List->Items()->Count();
  if (Count > 0 && List->ItemIndex() == Count - 1) Key = 0;
}

void TAlbumPage::ListExited() {
  DataModule1->ActionDelete->SetEnabled(false);
}

void TAlbumPage::DisableDeleteAwayFromShown() {
  // Delete acts only on the file shown while the list selects it; in another folder the button
  // would stay lit and do nothing. The selection routine lights it again for the next file shown.
  const TShellFolder* Selected = FWindow.ShellListView1->SelectedFolder();
  if (!Selected || Selected->IsFolder() || Trim(Selected->PathName()) != FShownFile.Path)
    DataModule1->ActionDelete->SetEnabled(false);
}

void TAlbumPage::UpdateImageActions() {
  TDataModule1* M = DataModule1;
  TShellListView* List = FWindow.ShellListView1;
  const int Count = List->Items()->Count();
  if (Count == 0) {
    for (TAction* Action :
         {M->ActionFirstImage, M->ActionPrevImage, M->ActionNextImage, M->ActionLastImage,
          M->ActionSlideImage, M->ActionIncImage, M->ActionDecImage, M->ActionRealImage,
          M->ActionImageEffects, M->ActionSaveImage, M->ActionCopyImage, M->ActionDeleteImage})
      Action->SetEnabled(false);
    return;
  }
  UpdateNavigationActions();
  for (TAction* Action :
       {M->ActionSlideImage, M->ActionIncImage, M->ActionDecImage, M->ActionRealImage, M->ActionCopyImage,
        M->ActionSaveImage, M->ActionDeleteImage, M->ActionImageEffects})
    Action->SetEnabled(true);
}

void TAlbumPage::UpdateNavigationActions() {
  TDataModule1* M = DataModule1;
  TShellListView* List = FWindow.ShellListView1;
  const bool NotLast = List->ItemIndex() != List->Items()->Count() - 1;
  const bool NotFirst = List->ItemIndex() != 0;
  M->ActionNextImage->SetEnabled(NotLast);
  M->ActionLastImage->SetEnabled(NotLast);
  M->ActionPrevImage->SetEnabled(NotFirst);
  M->ActionFirstImage->SetEnabled(NotFirst);
}

void TAlbumPage::ListFolderChanged() {
  TShellListView* List = FWindow.ShellListView1;
  // Without entries nothing is left to move to or act on.
  if (List->Items()->Count() == 0)
    UpdateImageActions();
  else
    UpdateNavigationActions();
  if (FCountLabel) FCountLabel->SetCaption(ShownPosition(List, FCountedPath));
  FollowVanishedFile();
  // Play goes on with the open movie while its entry is the one selected, by index: an entry
  // that came or went before it moves that index along with it, or Play would open the movie
  // again from its start.
  TFormGhost& W = FWindow;
  if (W.FMediaItemIndex < 0) return;
  TMediaPlayer* Player = W.MediaPlayerAlbum->DeviceID() != 0   ? W.MediaPlayerAlbum
                         : W.MediaPlayerImage->DeviceID() != 0 ? W.MediaPlayerImage
                                                               : nullptr;
  if (!Player) return;
  W.FMediaItemIndex = -1;
  const int Count = List->Items()->Count();
  for (int Index = 0; Index < Count; ++Index)
    if (TShellFolder* Entry = List->Folders(Index); Entry && Trim(Entry->PathName()) == Player->FileName()) {
      W.FMediaItemIndex = Index;
      break;
    }
}

void TAlbumPage::FollowVanishedFile() {
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  const std::string& Path = FShownFile.Path;
  if (Path.empty() || W.FShowSelectedPath) return;
  const int Count = List->Items()->Count();
  for (int Index = 0; Index < Count; ++Index)
    if (TShellFolder* Entry = List->Folders(Index); Entry && Trim(Entry->PathName()) == Path) return;
  const TShellFolder* Selected = List->SelectedFolder();
  if (!Selected) {
    // Nothing took its place (it was the folder's last file, or the folder went with it and the
    // list went up to the one above): the pages show nothing rather than a file that is gone,
    // also when they are opened again later. A file the list merely left for another folder
    // stays in sight.
    if (!FileExists(Path)) ShowNothing();
    return;
  }
  if (W.PageControl1->ActivePage() != W.TabSheetAlbum && W.PageControl1->ActivePage() != W.TabSheetImage)
    return;
  // Another program took the shown file away, and the list put its selection on the entry that
  // took its place. Left showing the file that is gone, the page would disagree with the list,
  // and Next would step from that neighbour past it: the page shows what the list now selects.
  if (Trim(Selected->PathName()) == Path) return;
  if (!ShowSelection()) HideAlbumPreviews();
}

void TAlbumPage::ShowNothing() {
  DataModule1->TimerAlbum->SetEnabled(false);
  ResetPlayers();
  FShownFile = TShownFile{};
  FCountLabel = nullptr;
  FCountedPath.clear();
  SetNames("");
  DataModule1->ActionDelete->SetEnabled(false);
  DataModule1->ActionImageEffects->SetEnabled(false);
  HideAlbumPreviews();
}

void TAlbumPage::SplitterMoved() {
  TFormGhost& W = FWindow;
  W.ArrangePanels();
  W.TrackBarAlbumChange(nullptr);
  W.FSplitterAlbum = W.Splitter2->Left();
  W.ShellListView1->Refresh();
  if (!W.FSelectedPathName.empty()) SelectPath(W.FSelectedPathName);
}

// ---- the album's actions -----------------------------------------------------------------------

void TAlbumPage::GoHome() {
  const std::string Folder = AlbumHomeFolder();
  if (!DirectoryExists(Folder)) CreateDir(Folder);
  if (DirectoryExists(Folder)) {
    FWindow.ShellComboBox1->SetPath(Folder);
    FWindow.ShellTreeView1->SetPath(Folder);
    FWindow.ShellListView1->SetPath(Folder);
  }
  DisableDeleteAwayFromShown();
  UpdateImageActions();
}

void TAlbumPage::GoBack() {
  FWindow.ShellListView1->Back();
  DisableDeleteAwayFromShown();
  UpdateImageActions();
}

void TAlbumPage::UpdateBack() {
  TShellFolder* Folder = FWindow.ShellTreeView1->SelectedFolder();
  DataModule1->ActionBack->SetEnabled(Folder && Folder->Level() != 0);
}

void TAlbumPage::RefreshList() {
  FWindow.ShellListView1->Refresh();
  UpdateImageActions();
}

void TAlbumPage::DeleteSelected() {
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  // The file deleted is the one the page showed last, or tried to (a picture that could not be
  // loaded is chosen all the same), as for the Delete key; and only while its entry is the list's
  // selected one, also after the list went to another folder (Home, Back), does the user see
  // what "the current file" is.
  const std::string Path = FShownFile.Path;
  if (!List->Focused() || Path.empty()) return;
  const int Shown = List->ItemIndex();
  if (Shown < 0 || Shown >= List->Items()->Count() || Trim(List->Folders(Shown)->PathName()) != Path) return;
  if (!ConfirmDelete()) return;
  TMediaPlayer* Player = W.MediaPlayerAlbum;
  Player->SetWait(true);
  if (Player->DeviceID() != 0) Player->Close();
  Player->SetWait(false);
  if (!FileExists(Path) || ReplacedSinceShown(Path)) return;
  DeleteFile(Path);
  // The entry after the deleted one is shown next, or the one before it at the end of the list;
  // when it was the only entry nothing is left to show.
  const int Index = List->ItemIndex();
  const int Count = List->Items()->Count();
  TShellFolder* Next = nullptr;
  if (Index >= 0 && Index < Count - 1)
    Next = List->Folders(Index + 1);
  else if (Index > 0)
    Next = List->Folders(Index - 1);
  W.FSelectedPathName = Next ? Next->PathName() : std::string();
  List->Refresh();
  W.FShowSelectedPath = true;
  ShowAfterDeletion();
  W.FShowSelectedPath = false;
}

void TAlbumPage::SetViewStyle(int Tag) {
  if (Tag < vsIcon || Tag > vsReport) return;
  FWindow.ShellListView1->SetViewStyle(TViewStyle(Tag));
}

void TAlbumPage::UpdateViewStyle() {
  TDataModule1* M = DataModule1;
  TAction* Styles[] = {M->ActionIcon, M->ActionSmallIcon, M->ActionList, M->ActionReport};
  const int Style = int(FWindow.ShellListView1->ViewStyle());
  if (Style >= 0 && Style < 4) Styles[Style]->SetChecked(true);
}

void TAlbumPage::SortedChanged() {
  FWindow.ShellListView1->SetSorted(DataModule1->ActionSorted->Checked());
}

void TAlbumPage::UpdateSorted() {
  DataModule1->ActionSorted->SetChecked(FWindow.ShellListView1->Sorted());
}
