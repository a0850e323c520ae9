#pragma once
// The layout of the three pages around what they show: the video block centred in the video area
// of the WebCam page (the live picture at the video size, with the button box below it), the
// previews of the Album page beside their statistics, and the picture or movie of the Image page.
// The live picture is composed at the size of its panel, so the video block must have the video
// size for saved pictures and recorded movies to have the camera's size.
//
// Arrange processes window messages (the video area realigns first), so timers and handlers can
// run inside it; it keeps no state that such a run could disturb.

#include <cstdint>

class TActionToolBar;
class TMediaPlayer;
class TShellComboBox;
class TShellTreeView;
class TTrackBar;
class TvcGroupBox;
class TvcImager;
class TvcPanel;

class TPanelLayout {
 public:
  struct TControls {
    // The WebCam page: the video area, the tool bar at its top, the video block and in it the
    // video panel and the button box.
    TvcPanel* VideoArea;
    TActionToolBar* ToolBar;
    TvcPanel* VideoBlock;
    TvcPanel* VideoPanel;
    TvcGroupBox* Buttons;
    // The Album page's left panel, its folder tree and folder box, the picture preview with its
    // statistics, the movie preview (with its still picture) and its statistics, position bar and
    // player.
    TvcPanel* AlbumLeft;
    TShellTreeView* AlbumTree;
    TShellComboBox* AlbumFolderBox;
    TvcImager* AlbumPicture;
    TvcPanel* AlbumPictureStatistics;
    TvcPanel* AlbumMovie;
    TvcImager* AlbumMovieStill;
    TvcPanel* AlbumMovieStatistics;
    TTrackBar* AlbumPosition;
    TMediaPlayer* AlbumPlayer;
    // The Image page's viewing area, picture and statistics, movie panel, its statistics,
    // position bar and player.
    TvcPanel* ImageArea;
    TvcImager* ImagePicture;
    TvcPanel* ImagePictureStatistics;
    TvcPanel* ImageMovie;
    TvcPanel* ImageMovieStatistics;
    TTrackBar* ImagePosition;
    TMediaPlayer* ImagePlayer;
  };

  explicit TPanelLayout(const TControls& Controls);

  // Lays out all three pages for a video of VideoWidth x VideoHeight pixels. In gamer view the
  // video block is as wide as the video and sits right under the tool bar.
  void Arrange(int32_t VideoWidth, int32_t VideoHeight, bool GamerView);

 private:
  void ArrangeVideoBlock(int32_t VideoWidth, int32_t VideoHeight, bool GamerView);
  void ArrangeAlbumPage();
  void ArrangeImagePage();

  TControls FControls;
};
