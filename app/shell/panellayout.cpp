#include "app/shell/panellayout.h"

#include <algorithm>

#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/core/application.h"
#include "platform/forms/widgets/mediaplayer.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/shell/shellctrls.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"

namespace {

// Half a length, the remainder dropped toward zero: the layout's arithmetic is integer pixels.
int32_t Half(int32_t Value) {
  return Value / 2;
}

// The top of the area a player shows its movie in; 0 while it holds no movie.
int32_t DisplayTop(TMediaPlayer* Player) {
  return Player->DeviceID() != 0 ? Player->DisplayRect().top : 0;
}

// A player whose width went below zero gets its natural width back before it is placed.
void KeepPlayerWidth(TMediaPlayer* Player) {
  if (Player->Width() < 0) Player->SetWidth(141);
}

}  // namespace

TPanelLayout::TPanelLayout(const TControls& Controls) : FControls(Controls) {}

void TPanelLayout::Arrange(int32_t VideoWidth, int32_t VideoHeight, bool GamerView) {
  ArrangeVideoBlock(VideoWidth, VideoHeight, GamerView);
  ArrangeAlbumPage();
  ArrangeImagePage();
  FControls.AlbumFolderBox->Repaint();
}

void TPanelLayout::ArrangeVideoBlock(int32_t VideoWidth, int32_t VideoHeight, bool GamerView) {
  const TControls& C = FControls;
  // The tool bar and the other aligned children take their places first: the video area's size
  // is what the block is centred in.
  C.VideoArea->Realign();
  Application->ProcessMessages();

  C.VideoPanel->SetWidth(VideoWidth);
  C.VideoPanel->SetHeight(VideoHeight);
  // The block is as wide as the video, or as the button box when that is wider (the box stays
  // out of gamer view).
  const bool VideoWider = C.Buttons->Width() < VideoWidth || GamerView;
  C.VideoBlock->SetWidth(VideoWider ? VideoWidth : C.Buttons->Width());
  C.VideoBlock->SetHeight(VideoHeight);
  C.Buttons->SetLeft(Half(C.VideoBlock->Width()) - Half(C.Buttons->Width()));
  // A video wider than its area starts at the area's left edge, never left of it.
  C.VideoBlock->SetLeft(std::max(0, Half(C.VideoArea->Width()) - Half(C.VideoBlock->Width())));
  const int32_t ToolBarHeight = C.ToolBar->Height();
  if (GamerView) {
    C.VideoBlock->SetTop(ToolBarHeight);
  } else {
    // Centred in the area, but never under the tool bar.
    const int32_t Space = Half(C.VideoArea->Height()) - Half(C.VideoBlock->Height());
    C.VideoBlock->SetTop(Space < Half(ToolBarHeight) ? ToolBarHeight : Half(ToolBarHeight) + Space);
  }
  C.VideoPanel->SetLeft(Half(C.VideoBlock->Width()) - Half(C.VideoPanel->Width()));
  C.VideoPanel->Repaint();
  C.AlbumPicture->Repaint();
  C.ImagePicture->Repaint();
}

void TPanelLayout::ArrangeAlbumPage() {
  const TControls& C = FControls;
  const int32_t MovieTop = DisplayTop(C.AlbumPlayer);
  const int32_t Height = C.AlbumLeft->Height() + C.AlbumTree->Top() + C.AlbumTree->Height();
  const int32_t Middle = Half(C.AlbumLeft->Width());

  TvcImager* Picture = C.AlbumPicture;
  TvcPanel* PictureStatistics = C.AlbumPictureStatistics;
  Picture->SetLeft(Middle + Half(PictureStatistics->Width()) - Half(Picture->Width()) + 5);
  Picture->SetTop(Half(Height - Picture->Height()));
  PictureStatistics->SetLeft(Middle - Half(PictureStatistics->Width()) - Half(Picture->Width()) - 10);
  PictureStatistics->SetTop(Picture->Top() + Half(Picture->Height()) - Half(PictureStatistics->Height()));

  TvcPanel* Movie = C.AlbumMovie;
  TvcPanel* MovieStatistics = C.AlbumMovieStatistics;
  TTrackBar* Position = C.AlbumPosition;
  TMediaPlayer* Player = C.AlbumPlayer;
  KeepPlayerWidth(Player);
  Movie->SetLeft(Middle + Half(MovieStatistics->Width()) - Half(Movie->Width()) + 5);
  Movie->SetTop(Half(Height - Movie->Height() - Position->Height() - Player->Height()) - Half(MovieTop));
  C.AlbumMovieStill->SetLeft(0);
  C.AlbumMovieStill->SetTop(MovieTop);
  MovieStatistics->SetLeft(Middle - Half(MovieStatistics->Width()) - Half(Movie->Width()) - 10);
  MovieStatistics->SetTop(Half(MovieTop) + Movie->Top() + Half(Movie->Height()) -
                          Half(MovieStatistics->Height()));
  Position->SetLeft(Movie->Left() - 5);
  Position->SetTop(Movie->Top() + Movie->Height());
  Player->SetLeft(Middle - Half(Player->Width()));
  Player->SetTop(Position->Top() + Position->Height());
}

void TPanelLayout::ArrangeImagePage() {
  const TControls& C = FControls;
  const int32_t Middle = Half(C.ImageArea->Width());

  // The picture centred with its statistics on its left; both pushed right when the area is too
  // narrow for that.
  TvcImager* Picture = C.ImagePicture;
  TvcPanel* PictureStatistics = C.ImagePictureStatistics;
  Picture->SetTop(std::max(0, Half(C.ImageArea->Height() - Picture->Height())));
  PictureStatistics->SetTop(Picture->Top() + Picture->Height() - PictureStatistics->Height());
  const auto PlaceBeside = [Middle](TControl* Shown, TControl* Statistics) {
    const int32_t StatisticsHalf = Half(Statistics->Width());
    const int32_t ShownHalf = Half(Shown->Width());
    if (Middle - StatisticsHalf - ShownHalf - 10 < 0) {
      Shown->SetLeft(Statistics->Width() + 5);
      Statistics->SetLeft(0);
    } else {
      Shown->SetLeft(Middle + StatisticsHalf - ShownHalf + 5);
      Statistics->SetLeft(Middle - StatisticsHalf - ShownHalf - 10);
    }
  };
  PlaceBeside(Picture, PictureStatistics);

  TvcPanel* Movie = C.ImageMovie;
  TvcPanel* MovieStatistics = C.ImageMovieStatistics;
  TTrackBar* Position = C.ImagePosition;
  TMediaPlayer* Player = C.ImagePlayer;
  PlaceBeside(Movie, MovieStatistics);
  Position->SetLeft(Movie->Left() - 5);
  KeepPlayerWidth(Player);
  Player->SetLeft(Middle + Half(MovieStatistics->Width()) - Half(Player->Width()) + 5);
  const int32_t Free = C.ImageArea->Height() - Movie->Height() - Position->Height() - Player->Height();
  Movie->SetTop(std::max(0, Half(Free) - Half(DisplayTop(Player))));
  MovieStatistics->SetTop(Movie->Top() + Movie->Height() - MovieStatistics->Height());
  Position->SetTop(Movie->Top() + Movie->Height());
  Player->SetTop(Position->Top() + Position->Height());
}
