#include "app/imagepage/imagepage.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/album/albumlabels.h"
#include "app/album/albummovies.h"
#include "app/album/albumpage.h"
#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optionnumber.h"
#include "app/settings/optiontable.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/core/inputhold.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/bitmapfile.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/forms/graphics/picture.h"
#include "platform/forms/widgets/pagecontrol.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/shellctrls.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcbitmap.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/text/vclabel.h"

TImagePage::TImagePage(TFormGhost& Window) : FWindow(Window) {}

// ---- opening and leaving -----------------------------------------------------------------------

void TImagePage::Open() {
  // The zoom keys typed ahead of the switch act on the picture once it is shown: processed by
  // the layout in the middle of the switch, they zoomed the picture shown before, which the
  // switch then showed again at its natural size.
  const TInputHold Hold;
  TFormGhost& W = FWindow;
  TShellListView* List = W.ShellListView1;
  TAlbumPage& Album = *W.FAlbum;
  // The list watches its folder through its window, which it makes only once the Album page
  // has been on screen: opened straight on this page, the files that come into the folder (a
  // movie the motion response records) would stay out of the page until it is opened again.
  List->HandleNeeded();
  List->Items()->BeginUpdate();
  Album.PlaceFolderOnce();
  W.PageControl1->SetActivePage(W.TabSheetImage);
  // The "Image" button is down: the list now leaves the folders out.
  List->Refresh();
  if (!W.FSelectedPathName.empty()) Album.SelectPath(W.FSelectedPathName);
  List->Items()->EndUpdate();
  Album.UpdateImageActions();
  Album.ShowSelection();
}

void TImagePage::Leave() {
  FWindow.FAlbum->Movies().LeavePage(FWindow.FAlbum->Movies().ImagePage());
}

// ---- navigation --------------------------------------------------------------------------------

void TImagePage::Select(int Index) {
  FWindow.ShellListView1->SetItemIndex(Index);
}

int TImagePage::NearestFile(int Index, int Step) const {
  TShellListView* List = FWindow.ShellListView1;
  const int Count = List->Items()->Count();
  for (int At = Index; At >= 0 && At < Count; At += Step)
    if (TShellFolder* Entry = List->Folders(At); Entry && !Entry->IsFolder()) return At;
  return Index;
}

void TImagePage::First() {
  TDataModule1* M = DataModule1;
  Select(0);
  Select(NearestFile(0, +1));
  FWindow.FAlbum->ShowSelection();
  M->ActionFirstImage->SetEnabled(false);
  M->ActionPrevImage->SetEnabled(false);
  M->ActionLastImage->SetEnabled(true);
  M->ActionNextImage->SetEnabled(true);
}

void TImagePage::Last() {
  TDataModule1* M = DataModule1;
  const int LastIndex = FWindow.ShellListView1->Items()->Count() - 1;
  Select(LastIndex);
  Select(NearestFile(LastIndex, -1));
  FWindow.FAlbum->ShowSelection();
  M->ActionLastImage->SetEnabled(false);
  M->ActionNextImage->SetEnabled(false);
  M->ActionFirstImage->SetEnabled(true);
  M->ActionPrevImage->SetEnabled(true);
}

void TImagePage::Next() {
  TDataModule1* M = DataModule1;
  TShellListView* List = FWindow.ShellListView1;
  const int Count = List->Items()->Count();
  if (Count == 0) return;
  if (List->ItemIndex() < 0) Select(0);
  const int From = NearestFile(List->ItemIndex(), +1);
  if (From == Count - 1) {
    M->ActionNextImage->SetEnabled(false);
    M->ActionLastImage->SetEnabled(false);
    Select(From);
  } else {
    Select(From + 1);
  }
  FWindow.FAlbum->ShowSelection();
  M->ActionFirstImage->SetEnabled(true);
  M->ActionPrevImage->SetEnabled(true);
}

void TImagePage::Prev() {
  TDataModule1* M = DataModule1;
  TShellListView* List = FWindow.ShellListView1;
  const int Count = List->Items()->Count();
  if (Count == 0) return;
  if (List->ItemIndex() < 0) Select(0);
  const int From = NearestFile(List->ItemIndex(), -1);
  if (From != 0) {
    Select(From - 1);
  } else {
    M->ActionPrevImage->SetEnabled(false);
    M->ActionFirstImage->SetEnabled(false);
    Select(0);
  }
  FWindow.FAlbum->ShowSelection();
  M->ActionNextImage->SetEnabled(true);
  M->ActionLastImage->SetEnabled(true);
}

namespace {

// Holds the slide show while a modal box or dialog is up: its timer would go on moving the page
// to other files behind it.
class TSlideShowPause {
 public:
  TSlideShowPause() : FRunning(DataModule1->TimerImageSlide->Enabled()) {
    DataModule1->TimerImageSlide->SetEnabled(false);
  }
  ~TSlideShowPause() {
    if (FRunning) DataModule1->TimerImageSlide->SetEnabled(true);
  }
  TSlideShowPause(const TSlideShowPause&) = delete;
  TSlideShowPause& operator=(const TSlideShowPause&) = delete;

 private:
  const bool FRunning;
};

}  // namespace

// ---- the slide show ----------------------------------------------------------------------------

void TImagePage::ToggleSlideShow() {
  TDataModule1* M = DataModule1;
  M->ActionSlideImage->SetChecked(!M->ActionSlideImage->Checked());
  M->TimerImageSlide->SetEnabled(false);
  if (M->ActionSlideImage->Checked()) M->TimerImageSlide->SetEnabled(true);
}

void TImagePage::SlideTick() {
  // A slide slower to show than the interval lets the next tick come while it is shown (the page
  // lays itself out through the message loop): that tick is dropped, not run inside this one,
  // which would nest the ticks deeper for as long as the slides stay slow.
  if (FSlideTicking) return;
  FSlideTicking = true;
  const TScopeExit Ticked([this] { FSlideTicking = false; });
  TDataModule1* M = DataModule1;
  TShellListView* List = FWindow.ShellListView1;
  if (M->ActionSlideImage->Checked() && FWindow.vcButtonGroupTitlevcShapeBtnImage->Down()) {
    if (List->ItemIndex() != List->Items()->Count() - 1) {
      Next();
    } else {
      // Starting over at the first file, with its actions.
      First();
    }
    return;
  }
  M->TimerImageSlide->SetEnabled(false);
  M->ActionSlideImage->SetChecked(false);
}

// ---- zoom --------------------------------------------------------------------------------------

int32_t TImagePage::Zoomed(int32_t Base, int32_t Zoom) {
  // Extended precision on purpose: see the header.
  const long double Factor = 0.01L;
  const long double Size = (long double)Base * Factor * (long double)Zoom + (long double)Base;
  if (!(Size > -2147483648.0L && Size < 2147483648.0L)) return Size < 0 ? INT32_MIN : INT32_MAX;
  return int32_t(std::trunc(Size));
}

bool TImagePage::SizeAllowed(int32_t Width, int32_t Height) {
  return Width > 0 && Height > 0 && Width <= MaxPictureSide && Height <= MaxPictureSide &&
         int64_t(Width) * Height <= MaxPicturePixels;
}

void TImagePage::ResetZoom() {
  FPictureZoom = 0;
  FMovieZoom = 0;
  // A file shown anew starts at its natural size, where both steps are open: a limit one of them
  // met was the file before's.
  if (FWindow.ShellListView1->Items()->Count() > 0) {
    DataModule1->ActionIncImage->SetEnabled(true);
    DataModule1->ActionDecImage->SetEnabled(true);
  }
}

bool TImagePage::ShowsMovie() const {
  return IsMovieExtension(UpperExtension(FWindow.FSelectedPathName));
}

void TImagePage::BaseSize(int32_t& Width, int32_t& Height) const {
  const TFormGhost& W = FWindow;
  TvcImager* Viewer = ShowsMovie() ? W.vcImagerImageStop : W.vcImagerAlbumImage;
  Width = Viewer->Picture()->Width();
  Height = Viewer->Picture()->Height();
  // A movie that has only played has no still frame, and its viewer has the zoomed size: taken as
  // the base, each step would build on the last, and Decrease after two Increases grew the movie.
  // The size its player showed it at when opened is its own.
  if ((Width == 0 || Height == 0) && ShowsMovie() && FMovieWidth > 0 && FMovieHeight > 0) {
    Width = FMovieWidth;
    Height = FMovieHeight;
  }
  if (Width == 0 || Height == 0) {
    Width = Viewer->Width();
    Height = Viewer->Height();
  }
}

void TImagePage::ApplySize(int32_t Width, int32_t Height) {
  TFormGhost& W = FWindow;
  if (ShowsMovie()) {
    TMediaPlayer* Player = W.MediaPlayerImage;
    if (Player->DeviceID() != 0) {
      Player->SetWait(true);
      Player->SetDisplayRect(RECT{0, 0, Width, Height});
      Player->SetWait(false);
    }
    W.vcPanelAVIImage->SetWidth(Width);
    W.vcPanelAVIImage->SetHeight(Height);
    W.vcLabelAVIImageKB->SetCaption("");
    W.vcLabelAVIImageSize->SetCaption(SizeLabel(Width, Height));
    W.TrackBarImage->SetWidth(Width + 10);
  } else {
    W.vcImagerAlbumImage->SetWidth(Width);
    W.vcImagerAlbumImage->SetHeight(Height);
    W.vcLabelImageKB->SetCaption("");
    W.vcLabelImageSize->SetCaption(SizeLabel(Width, Height));
  }
}

void TImagePage::ZoomIn() {
  TDataModule1* M = DataModule1;
  if (!M->ActionDecImage->Enabled()) M->ActionDecImage->SetEnabled(true);
  int32_t& Zoom = ShowsMovie() ? FMovieZoom : FPictureZoom;
  const int32_t Step = ShowsMovie() ? FMovieZoomStep : FPictureZoomStep;
  int32_t BaseWidth = 0, BaseHeight = 0;
  BaseSize(BaseWidth, BaseHeight);
  const int32_t Width = Zoomed(BaseWidth, Zoom + Step);
  const int32_t Height = Zoomed(BaseHeight, Zoom + Step);
  // A picture larger than the graphics layer makes (and the clipboard takes) is never made:
  // the zoom stops at the last size that fits.
  if (!SizeAllowed(Width, Height)) {
    M->ActionIncImage->SetEnabled(false);
    return;
  }
  Zoom += Step;
  ApplySize(Width, Height);
  FWindow.Splitter3Moved(nullptr);
}

void TImagePage::ZoomOut() {
  TDataModule1* M = DataModule1;
  int32_t& Zoom = ShowsMovie() ? FMovieZoom : FPictureZoom;
  const int32_t Step = ShowsMovie() ? FMovieZoomStep : FPictureZoomStep;
  Zoom -= Step;
  // A decrease never lands on the natural size; Real does.
  if (Zoom == 0) Zoom = -Step;
  int32_t BaseWidth = 0, BaseHeight = 0;
  BaseSize(BaseWidth, BaseHeight);
  const int32_t Width = Zoomed(BaseWidth, Zoom);
  const int32_t Height = Zoomed(BaseHeight, Zoom);
  if (Width > 0 && Height > 0) {
    ApplySize(Width, Height);
    if (!M->ActionIncImage->Enabled()) M->ActionIncImage->SetEnabled(true);
    FWindow.Splitter3Moved(nullptr);
  } else {
    M->ActionDecImage->SetEnabled(false);
    Zoom += Step;
  }
}

void TImagePage::RealSize() {
  TFormGhost& W = FWindow;
  TDataModule1* M = DataModule1;
  ResetZoom();
  M->ActionIncImage->SetEnabled(true);
  M->ActionDecImage->SetEnabled(true);
  W.FShowSelectedPath = true;
  if (ShowsMovie()) {
    TMPBtnType Button = btPause;
    const TMPModes Mode = W.MediaPlayerImage->Mode();
    if (Mode == mpPlaying)
      Button = btPlay;
    else if (Mode == mpStopped)
      Button = btStop;
    W.FAlbum->ShowSelection();
    bool DoDefault = true;
    W.MediaPlayerAlbumClick(W.MediaPlayerImage, Button, DoDefault);
  } else {
    W.FAlbum->ShowSelection();
  }
  W.FShowSelectedPath = false;
}

// ---- copy, save, delete ------------------------------------------------------------------------

namespace {

// What the page shows, as a bitmap: the movie's still frame stretched over the viewer, or the
// picture with the page's effects applied. Empty when there is nothing to take.
std::unique_ptr<TBitmap> ShownBitmap(TFormGhost& W, bool Movie) {
  auto Bitmap = std::make_unique<TBitmap>();
  if (Movie) {
    TvcImager* Still = W.vcImagerImageStop;
    if (Still->Width() <= 0 || Still->Height() <= 0) return Bitmap;
    Bitmap->SetSize(Still->Width(), Still->Height());
    if (TGraphic* Frame = Still->Picture()->Graphic())
      Bitmap->Canvas()->StretchDraw(RECT{0, 0, Still->Width(), Still->Height()}, Frame);
  } else {
    Bitmap->Assign(W.vcImagerAlbumImage->WorkBitmap());
  }
  return Bitmap;
}

}  // namespace

void TImagePage::CopyToClipboard() {
  TFormGhost& W = FWindow;
  const bool Movie = ShowsMovie();
  // A movie's frame is read from the file by its name: a name that holds another movie now has
  // no frame of the one shown.
  if (Movie && W.FAlbum->ReplacedSinceShown(W.FSelectedPathName, "nothing was copied")) return;
  TMediaPlayer* Player = W.MediaPlayerImage;
  bool Playing = false;
  if (Movie) {
    Playing = Player->Mode() == mpPlaying;
    if (Playing) Player->Stop();
    DataModule1->TimerAlbum->SetEnabled(false);
    W.FAlbum->Movies().ShowVideoFrame();
  }
  std::unique_ptr<TBitmap> Bitmap = ShownBitmap(W, Movie);
  if (Bitmap->Width() > 0 && Bitmap->Height() > 0) Clipboard()->Assign(Bitmap.get());
  if (Movie && Playing) {
    DataModule1->TimerAlbum->SetEnabled(true);
    Player->Play();
  }
}

namespace {

// Writes Graphic to Path through a temporary file beside it, so that a write that fails (a full
// disk) leaves the file that was there, which may be the very picture the page shows.
void WriteGraphic(TGraphic& Graphic, const std::string& Path) {
  // The file is written beside and renamed over, which the folder alone allows: a picture the
  // user made read-only is refused here, as writing into it would be.
  if (struct stat Status; ::stat(Path.c_str(), &Status) == 0 && !(Status.st_mode & 0222))
    throw EFCreateError(Format(SFCreateError, Path, std::strerror(EACCES)));
  TMemoryStream Stream;
  Graphic.SaveToStream(Stream);
  std::string Error;
  if (!WriteFileAtomically(
          Path, std::string_view(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size())), &Error))
    throw EFCreateError(Format(SFCreateError, Path, Error));
}

}  // namespace

void TImagePage::SaveAs() {
  TFormGhost& W = FWindow;
  TDataModule1* M = DataModule1;
  // The picture saved is the one shown when the user asked; the show goes on after.
  const TSlideShowPause Pause;
  // As for a copy: no frame of another movie under the shown one's name.
  if (ShowsMovie() && W.FAlbum->ReplacedSinceShown(W.FSelectedPathName, "nothing was saved")) return;
  const std::string CurrentDir = GetCurrentDir();
  const std::string Shown = W.FSelectedPathName;
  const std::string Name = ExtractFileName(Shown);
  const bool Movie = ShowsMovie();
  TMediaPlayer* Player = W.MediaPlayerImage;
  if (Movie) {
    if (Player->Mode() == mpPlaying) Player->Stop();
    M->TimerAlbum->SetEnabled(false);
    Player->SetNotify(false);
    TAlbumMovies::EnablePlayState(Player);
    W.FAlbum->Movies().ShowVideoFrame();
  }
  std::unique_ptr<TBitmap> Bitmap = ShownBitmap(W, Movie);

  TSavePictureDialog* Dialog = M->SavePictureDialogImage;
  const size_t Dot = Name.find('.');
  Dialog->SetInitialDir(ExtractFilePath(Shown));
  Dialog->SetFileName(Dot == std::string::npos ? Name : Name.substr(0, Dot));
  // The page's state comes back however the save ends: cancelled, written, or a file that cannot
  // be written.
  TScopeExit Restore([&W, CurrentDir] {
    // A file just written joins the list, so that the page tells its place among the others.
    W.ShellListView1->Refresh();
    W.FShowSelectedPath = true;
    try {
      W.FAlbum->ShowSelection();
    } catch (const Exception&) {
      // A selection that cannot be shown (its folder gone meanwhile) does not stop the rest of
      // the page from coming back.
    }
    // The file shown is at another place in the list now: the actions go by that place.
    W.FAlbum->UpdateImageActions();
    W.FShowSelectedPath = false;
    if (!W.FImageOptions->Checked(TOptionKey::EnableImageEffects))
      W.InspectorImageEffectsItems0Items16ItemChanged(nullptr, nullptr, "");
    W.InspectorImageEffects->Repaint();
    SetCurrentDir(CurrentDir);
  });
  if (!Dialog->Execute()) return;
  bool Jpeg = Dialog->FilterIndex() != 2;
  // A dot in a folder of the path (a home folder "jane.doe") is no extension of the name.
  if (ExtractFileName(Dialog->FileName()).find('.') == std::string::npos)
    Dialog->SetFileName(Dialog->FileName() + (Jpeg ? ".jpg" : ".bmp"));
  const std::string Target = Dialog->FileName();
  // A name typed with an extension of its own says what the file is to hold, whatever filter the
  // dialog stood on: JPEG bytes under ".bmp" (or a bitmap under ".jpg") would be a file that lies
  // about itself, which the album, going by the name, then cannot open.
  if (const std::string Extension = UpperExtension(Target); Extension == ".BMP")
    Jpeg = false;
  else if (Extension == ".JPG" || Extension == ".JPEG")
    Jpeg = true;
  // The file written becomes the file shown: the one just written, wherever the dialog put it.
  W.FSelectedPathName = Target;
  if (Bitmap->Width() <= 0 || Bitmap->Height() <= 0) return;
  if (FileExists(Target) && Application->MessageBox("Are you sure you wish to overwrite this file?",
                                                    "Korvane WebCam", MB_OKCANCEL) == IDCANCEL)
    return;
  // A movie being overwritten is let go first.
  if (Target == Player->FileName() && Player->DeviceID() != 0) Player->Close();
  try {
    if (Jpeg) {
      TJPEGImage Image;
      Image.Assign(Bitmap.get());
      Image.SetCompressionQuality(TJPEGQualityRange(WholeOptionNumber(W.kvDBSpinEditJPEGQuality)));
      WriteGraphic(Image, Target);
    } else {
      WriteGraphic(*Bitmap, Target);
    }
  } catch (...) {
    // Nothing was written: the page comes back on the picture it showed, not on a file that is
    // not there.
    W.FSelectedPathName = Shown;
    throw;
  }
  W.FImageOptions->SetChecked(TOptionKey::EnableImageEffects, false);
}

void TImagePage::DeleteShown() {
  TFormGhost& W = FWindow;
  // The file asked about is the one deleted: the slide show rests while the question is up, as
  // its timer still ticks behind a modal box and would move the page on to another file.
  const std::string Asked = W.FSelectedPathName;
  if (Asked.empty()) return;
  {
    const TSlideShowPause Pause;
    if (!TAlbumPage::ConfirmDelete()) return;
  }
  TMediaPlayer* Player = W.MediaPlayerImage;
  Player->SetWait(true);
  if (Player->DeviceID() != 0) Player->Close();
  Player->SetWait(false);
  if (W.FAlbum->ReplacedSinceShown(Asked)) return;
  if (FileExists(Asked)) DeleteFile(Asked);
  // The list lets the deleted entry go, and the page shows the file now at its place, going on
  // from that entry whether or not it can be shown.
  TShellListView* List = W.ShellListView1;
  List->Refresh();
  if (List->Items()->Count() == 0 || List->ItemIndex() < 0) {
    W.FSelectedPathName.clear();
    W.FShowSelectedPath = true;
  } else {
    W.FSelectedPathName = Trim(List->Folders(List->ItemIndex())->PathName());
  }
  // The actions first: showing a movie then takes the effects away from it.
  W.FAlbum->UpdateImageActions();
  W.FAlbum->ShowAfterDeletion();
  W.FShowSelectedPath = false;
}
