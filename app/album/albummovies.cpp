#include "app/album/albummovies.h"

#include <cstring>
#include <string>

#include "app/album/albumlabels.h"
#include "app/album/albumpage.h"
#include "app/datamodule1.h"
#include "app/formghost.h"
#include "platform/capture/avifile.h"
#include "platform/forms/graphics/picture.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/shapes.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/com.h"
#include "platform/shell/shellctrls.h"
#include "platform/user/paint.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/text/vclabel.h"

TAlbumMovies::TAlbumMovies(TFormGhost& Window) : FWindow(Window) {}

TAlbumMovies::TPage TAlbumMovies::AlbumPage() const {
  TFormGhost& W = FWindow;
  return {W.MediaPlayerAlbum,  W.TrackBarAlbum,    W.vcPanelAVIPreview,
          W.vcImagerAlbumStop, W.vcLabelAVILength, W.vcLabelAVICurrent};
}

TAlbumMovies::TPage TAlbumMovies::ImagePage() const {
  TFormGhost& W = FWindow;
  return {W.MediaPlayerImage,  W.TrackBarImage,         W.vcPanelAVIImage,
          W.vcImagerImageStop, W.vcLabelAVIImageLength, W.vcLabelAVIImageCurrent};
}

TAlbumMovies::TPage TAlbumMovies::Current() const {
  return FWindow.vcButtonGroupTitlevcShapeBtnAlbum->Down() ? AlbumPage() : ImagePage();
}

TAlbumMovies::TPage TAlbumMovies::HoldingPage() const {
  if (FWindow.MediaPlayerAlbum->DeviceID() != 0) return AlbumPage();
  if (FWindow.MediaPlayerImage->DeviceID() != 0) return ImagePage();
  return Current();
}

TAlbumMovies::TPage TAlbumMovies::PageOf(TObject* Control) const {
  const TPage Album = AlbumPage();
  const TPage Image = ImagePage();
  if (Control == Album.Player || Control == Album.Position) return Album;
  if (Control == Image.Player || Control == Image.Position) return Image;
  return Current();
}

int32_t TAlbumMovies::MediaItemIndex() const {
  return FWindow.FMediaItemIndex;
}

void TAlbumMovies::EnablePlayState(TMediaPlayer* Player) {
  TButtonSet Buttons = Player->EnabledButtons();
  Buttons.Exclude(btStop).Exclude(btPause).Exclude(btBack).Include(btPlay);
  Player->SetEnabledButtons(Buttons);
}

void TAlbumMovies::FitToPanel(const TPage& Page) {
  const RECT Movie = Page.Player->DisplayRect();
  const int32_t PanelWidth = Page.Panel->Width();
  const int32_t PanelHeight = Page.Panel->Height();
  // A movie without a picture has no proportions to keep: it keeps its own rectangle.
  if (Movie.right <= 0) return;
  const int32_t Height = int32_t(int64_t(Movie.bottom) * PanelWidth / Movie.right);
  Page.Player->SetDisplayRect(RECT{0, PanelHeight - Height, PanelWidth, Height});
}

// ---- the media buttons -------------------------------------------------------------------------

void TAlbumMovies::ButtonClicked(TMPBtnType Button, bool& DoDefault) {
  const TPage Page = Current();
  TMediaPlayer* Player = Page.Player;
  TTimer* Timer = DataModule1->TimerAlbum;
  switch (Button) {
    case btPlay: {
      TShellListView* List = FWindow.ShellListView1;
      if (List->ItemIndex() < 0 && List->Items()->Count() > 0) List->SetItemIndex(0);
      TButtonSet Buttons = Player->EnabledButtons();
      Buttons.Exclude(btPlay).Include(btStop).Include(btBack).Include(btStep).Include(btPause);
      Player->SetEnabledButtons(Buttons);
      if (List->ItemIndex() != FWindow.FMediaItemIndex) OpenForPlay(List->ItemIndex());
      // A movie closed meanwhile (the page was left while it played) opens again where it is
      // selected, so Play always has something to play.
      if (Player->DeviceID() == 0 && List->ItemIndex() >= 0) OpenForPlay(List->ItemIndex());
      if (Player->DeviceID() == 0) DoDefault = false;
      // Started once the movie is open: the bar set to a movie opened here stops the timer.
      Timer->SetEnabled(true);
      break;
    }
    case btPause: {
      Timer->SetEnabled(false);
      if (Player->DeviceID() != 0) Player->SetPosition(uint32_t(Page.Position->Position()));
      ShowVideoFrame(Page);
      TButtonSet Buttons = Player->EnabledButtons();
      Buttons.Exclude(btPause).Include(btPlay).Include(btStop);
      Player->SetEnabledButtons(Buttons);
      break;
    }
    case btStop:
      Timer->SetEnabled(false);
      if (Player->DeviceID() != 0) Player->SetPosition(0);
      Page.Position->SetPosition(0);
      ShowVideoFrame(Page);
      EnablePlayState(Player);
      break;
    case btStep:
      Timer->SetEnabled(false);
      DoDefault = false;
      Step(Page);
      break;
    case btBack:
      Timer->SetEnabled(false);
      DoDefault = false;
      Back(Page);
      break;
    default:
      break;
  }
}

// A seek the player refuses (outside the movie) leaves the position where it was.
namespace {

void SeekTo(TMediaPlayer* Player, int64_t Position) {
  if (Position < 0 || Position > int64_t(UINT32_MAX)) return;
  Player->SetPosition(uint32_t(Position));
}

}  // namespace

void TAlbumMovies::Step(const TPage& Page) {
  TMediaPlayer* Player = Page.Player;
  if (Player->DeviceID() == 0) return;
  const int64_t Frames = Player->Frames() > 0 ? Player->Frames() : 1;
  const int64_t Length = Player->Length();
  if (Player->Position() == 0) SeekTo(Player, Frames);
  if (Length - int64_t(Player->Position()) < Frames) SeekTo(Player, Length);
  SeekTo(Player, int64_t(Player->Position()) + Frames);
  Page.Position->SetPosition(int32_t(Player->Position()));
  ShowVideoFrame(Page);
  TButtonSet Buttons = Player->EnabledButtons();
  Buttons.Exclude(btStop).Exclude(btPause).Include(btPlay);
  if (int64_t(Player->Position()) == Length)
    Buttons.Exclude(btStep);
  else
    Buttons.Include(btBack);
  Player->SetEnabledButtons(Buttons);
}

void TAlbumMovies::Back(const TPage& Page) {
  TMediaPlayer* Player = Page.Player;
  if (Player->DeviceID() == 0) return;
  const int64_t Frames = Player->Frames() > 0 ? Player->Frames() : 1;
  const int64_t Length = Player->Length();
  if (int64_t(Player->Position()) == Length) SeekTo(Player, Length - Frames);
  if (int64_t(Player->Position()) < Frames) SeekTo(Player, 0);
  SeekTo(Player, int64_t(Player->Position()) - Frames);
  Page.Position->SetPosition(int32_t(Player->Position()));
  ShowVideoFrame(Page);
  TButtonSet Buttons = Player->EnabledButtons();
  Buttons.Exclude(btStop).Exclude(btPause).Include(btPlay);
  if (Player->Position() != 0)
    Buttons.Include(btStep);
  else
    Buttons.Exclude(btBack);
  Player->SetEnabledButtons(Buttons);
}

// ---- notices, the position bar and its timer ---------------------------------------------------

void TAlbumMovies::Notified(TObject* Sender) {
  const TPage Page = PageOf(Sender);
  TMediaPlayer* Player = Page.Player;
  if (Player->NotifyValue() == nvFailure || Player->DeviceID() == 0) return;
  Page.FirstTime->SetCaption(MovieTimeLabel(Player->TimeFormat(), Player->Position()));
  Page.SecondTime->SetCaption(MovieTimeLabel(Player->TimeFormat(), Player->Length()));
  Player->SetNotify(true);
}

void TAlbumMovies::PositionChanged(TObject* Sender) {
  const TPage Page = PageOf(Sender);
  TMediaPlayer* Player = Page.Player;
  TTrackBar* Bar = Page.Position;
  if (Player->DeviceID() == 0 || !Bar->Visible() || !Player->Visible()) return;
  TTimer* Timer = DataModule1->TimerAlbum;
  Timer->SetEnabled(false);
  // The bar's thumb can leave a trace on its parent's face outside its bounds: a frame of the
  // parent's colour around the bar wipes it.
  if (TWinControl* Parent = Bar->Parent(); Parent && Parent->HandleAllocated()) {
    if (HDC DC = GetDC(Parent->Handle())) {
      const RECT Bounds{Bar->Left() - 1, Bar->Top() - 1, Bar->Left() + Bar->Width() + 1,
                        Bar->Top() + Bar->Height() + 1};
      HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(Parent->Color())));
      FrameRect(DC, &Bounds, Brush);
      DeleteObject(Brush);
      ReleaseDC(Parent->Handle(), DC);
    }
  }
  // Only the bar itself tells of a new place. A layout (a splitter moved) runs this too, and the
  // bar follows a playing movie once per timer tick: taken for a move, its lagging thumb would
  // send the movie back by up to a tick every time a splitter moves.
  const bool Moved = Sender == Bar && int64_t(Player->Position()) != int64_t(Bar->Position());
  const bool Playing = Player->Mode() == mpPlaying;
  if (Moved) {
    // A seek stops a play; a playing movie goes on from the bar's place.
    SeekTo(Player, Bar->Position());
    ShowVideoFrame(Page);
  }
  if (Playing) {
    Timer->SetEnabled(true);
    if (Moved) Player->Play();
  }
}

void TAlbumMovies::TimerTick() {
  const TPage Page = HoldingPage();
  TMediaPlayer* Player = Page.Player;
  if (Player->DeviceID() == 0) {
    DataModule1->TimerAlbum->SetEnabled(false);
    return;
  }
  Page.Position->SetPosition(int32_t(Player->Position()));
  if (Player->DeviceID() != 0 && Player->Position() == Player->Length()) Rewind(Page);
}

// The end of a movie: back to its first frame, shown as a still, and the Play state.
void TAlbumMovies::Rewind(const TPage& Page) {
  TMediaPlayer* Player = Page.Player;
  DataModule1->TimerAlbum->SetEnabled(false);
  Player->SetPosition(0);
  Page.Position->SetPosition(0);
  ShowVideoFrame(Page);
  Player->SetNotify(false);
  EnablePlayState(Player);
}

void TAlbumMovies::LeavePage(const TPage& Page) {
  TMediaPlayer* Player = Page.Player;
  if (Player->Mode() != mpPlaying) return;
  DataModule1->TimerAlbum->SetEnabled(false);
  Player->SetWait(true);
  Player->Close();
  Player->SetNotify(false);
  Player->SetWait(false);
  EnablePlayState(Player);
}

// ---- opening a movie for Play ------------------------------------------------------------------

void TAlbumMovies::OpenForPlay(int Index) {
  TShellListView* List = FWindow.ShellListView1;
  TShellFolder* Selected = List->SelectedFolder();
  if (!Selected || !IsMovieExtension(UpperExtension(Trim(Selected->PathName())))) return;
  TShellFolder* Entry = List->Folders(Index);
  if (!Entry) return;
  const TPage Page = Current();
  TMediaPlayer* Player = Page.Player;
  Player->SetNotify(false);
  if (Player->Mode() == mpPlaying) Player->Stop();
  Player->SetFileName(Entry->PathName());
  try {
    Player->Open();
  } catch (const EMCIDeviceError&) {
    // The movie went away or cannot be played: logged as the selection logs it, Play off.
    FWindow.WriteLog("Open album avi file failed");
    EnablePlayState(Player);
    return;
  }
  Player->SetFrames(Page.Position->PageSize());
  // The entry Play opens need not be the movie shown (typing a name's first letter moves the
  // selection without showing it): the bar and the labels are made the new movie's, or the
  // bar would stay the length of the movie before and pull a longer one back to that length
  // at every tick. The bar goes to the start first, where the movie just opened stands, so that
  // its change finds nothing to seek and a shorter range clips nothing.
  const RECT Natural = Player->DisplayRect();
  const int32_t Length = int32_t(Player->Length());
  Page.Position->SetPosition(0);
  Page.Position->SetMax(Length);
  Page.Position->SetFrequency(Length / 10);
  const bool OnAlbum = Page.Player == FWindow.MediaPlayerAlbum;
  (OnAlbum ? FWindow.vcLabelAVISize : FWindow.vcLabelAVIImageSize)
      ->SetCaption(SizeLabel(Natural.right, Natural.bottom));
  (OnAlbum ? FWindow.vcLabelAVIKB : FWindow.vcLabelAVIImageKB)->SetCaption(FileSizeLabel(Entry->PathName()));
  // Its play reports only at its end: the time labels show its start and length until then.
  Page.FirstTime->SetCaption(MovieTimeLabel(Player->TimeFormat(), 0));
  Page.SecondTime->SetCaption(MovieTimeLabel(Player->TimeFormat(), uint32_t(Length)));
  Player->SetNotify(true);
  FWindow.FMediaItemIndex = Index;
  if (Player->Capabilities().Contains(mpUsesWindow)) Player->SetDisplay(Page.Panel);
  FitToPanel(Page);
  TButtonSet Buttons = Player->EnabledButtons();
  if (Index < List->Items()->Count() - 1)
    Buttons.Include(btNext);
  else
    Buttons.Exclude(btNext);
  if (Index == 0) Buttons.Exclude(btPrev);
  Player->SetEnabledButtons(Buttons);
  const std::string Name = ExtractFileName(Selected->PathName());
  FWindow.vcLabelAVIName->SetCaption(Name);
  FWindow.vcLabelName->SetCaption(Name);
  FWindow.vcLabelAVIImageName->SetCaption(Name);
  FWindow.vcLabelImageName->SetCaption(Name);
}

// ---- the still frame ---------------------------------------------------------------------------

void TAlbumMovies::ShowVideoFrame() {
  ShowVideoFrame(Current());
}

namespace {

// The frame a reader gave, a packed bitmap (its header, a colour table, the rows), as the bytes
// of a bitmap file; empty when its header does not describe a picture that fits.
std::string BitmapFileOf(const void* Packed) {
  BITMAPINFOHEADER Header;
  std::memcpy(&Header, Packed, sizeof Header);
  if (Header.biSize < sizeof Header || Header.biSize > 1024 || Header.biWidth <= 0 || Header.biHeight == 0 ||
      Header.biBitCount == 0 || Header.biBitCount > 32)
    return {};
  int64_t Colors = Header.biClrUsed;
  if (Colors == 0 && Header.biBitCount <= 8) Colors = int64_t(1) << Header.biBitCount;
  if (Colors > 256) return {};
  int64_t TableBytes = 4 * Colors;
  if (Header.biCompression == 3) TableBytes += 12;
  int64_t ImageBytes = Header.biSizeImage;
  if (ImageBytes == 0) {
    const int64_t Stride = ((int64_t(Header.biBitCount) * Header.biWidth + 7) / 8 + 3) / 4 * 4;
    const int64_t Rows = Header.biHeight < 0 ? -int64_t(Header.biHeight) : int64_t(Header.biHeight);
    ImageBytes = Stride * Rows;
  }
  const int64_t Body = int64_t(Header.biSize) + TableBytes + ImageBytes;
  if (Body > (int64_t(1) << 31)) return {};
  std::string File(size_t(14 + Body), '\0');
  const auto Put16 = [&File](size_t At, uint16_t Value) {
    File[At] = char(Value & 0xFF);
    File[At + 1] = char(Value >> 8);
  };
  const auto Put32 = [&File](size_t At, uint32_t Value) {
    for (int Byte = 0; Byte < 4; ++Byte) File[At + size_t(Byte)] = char((Value >> (8 * Byte)) & 0xFF);
  };
  Put16(0, 19778);  // "BM"
  Put32(2, uint32_t(14 + Body));
  Put32(10, uint32_t(14 + Header.biSize + TableBytes));
  std::memcpy(File.data() + 14, Packed, size_t(Body));
  return File;
}

}  // namespace

void TAlbumMovies::ShowVideoFrame(const TPage& Page) {
  TMediaPlayer* Player = Page.Player;
  // The frame is read by the movie's name while the player keeps the file it opened: once the
  // name holds another movie (motion recording moves its movies up by one), a frame read by it
  // would be of that other movie. The still stays as it was.
  if (FWindow.FAlbum && FWindow.FAlbum->NameHoldsAnotherFile(Player->FileName())) return;
  const HRESULT Com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PAVISTREAM Stream = nullptr;
  if (AVIStreamOpenFromFileA(&Stream, Player->FileName().c_str(), streamtypeVIDEO, 0,
                             OF_READ | OF_SHARE_DENY_WRITE, nullptr) == AVIERR_OK) {
    if (PGETFRAME Reader = AVIStreamGetFrameOpen(Stream, nullptr)) {
      const int64_t Frame = Player->FromTimeFormat(Player->Position());
      if (const void* Packed = AVIStreamGetFrame(Reader, LONG(Frame))) {
        const std::string File = BitmapFileOf(Packed);
        if (!File.empty()) {
          TMemoryStream Memory;
          Memory.Write(File.data(), int32_t(File.size()));
          Memory.SetPosition(0);
          try {
            Page.Still->Picture()->Bitmap()->LoadFromStream(Memory);
            Page.Still->Repaint();
          } catch (const Exception&) {
            // A frame that does not read as a picture leaves the still as it was.
          }
        }
      }
      AVIStreamGetFrameClose(Reader);
    }
    AVIStreamRelease(Stream);
  }
  if (Com == S_OK || Com == S_FALSE) CoUninitialize();
}
