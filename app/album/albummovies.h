#pragma once
// The movies of the album, once one is open: the media buttons, the position bar with its
// half-second timer, the two time labels, the end of a movie, leaving a page while a movie
// plays, opening the selected movie again for Play, and the still frame read from the movie file
// while it does not play.
//
// Each page has its own player, position bar, movie panel, still-frame picture and time labels.
// The buttons act on the page shown (the Album page's set while its title button is down, the
// Image page's otherwise). What a player or a bar reports by itself (the end of a command, a
// moved bar) goes to the set it belongs to, and the timer's tick to the set of the player that
// holds the movie, so that a movie still open on a page that is no longer shown keeps its own
// labels and is rewound at its end. Only one player holds a movie at a time: the selection
// routine closes both and opens one.
//
// The position timer moves the bar as the movie plays; the bar seeks only when it was moved
// away from where the movie is (by the user), so a playing movie and its sound run on smoothly
// instead of being sent back to where they were every half second.

#include <cstdint>

#include "platform/forms/widgets/mediaplayer.h"

class TFormGhost;
class TTrackBar;
class TvcImager;
class TvcLabel;
class TvcPanel;

class TAlbumMovies {
 public:
  // The controls of one page's movie.
  struct TPage {
    TMediaPlayer* Player;
    TTrackBar* Position;
    TvcPanel* Panel;       // the player's display window
    TvcImager* Still;      // the still frame inside it
    TvcLabel* FirstTime;   // the movie's position
    TvcLabel* SecondTime;  // its length
  };

  explicit TAlbumMovies(TFormGhost& Window);

  // The set of the page shown, and each page's.
  TPage Current() const;
  TPage AlbumPage() const;
  TPage ImagePage() const;

  // A media button of either player (the handler runs before the player's own action, which
  // runs unless DoDefault is cleared).
  void ButtonClicked(TMPBtnType Button, bool& DoDefault);
  // A player reports the end of a command: the time labels of its page.
  void Notified(TObject* Sender);
  // A position bar moved (by the user, the timer or the program; Sender the bar): the movie
  // goes to its place. Or the page was laid out (Sender another control or none: the page
  // shown): the movie stays where it is.
  void PositionChanged(TObject* Sender);
  // The position timer's tick.
  void TimerTick();
  // A page is left: a movie playing on it closes and the Play button comes back.
  void LeavePage(const TPage& Page);
  // Opens the movie of list entry Index for the Play button (from its start).
  void OpenForPlay(int Index);
  // The frame at the player's position into the page's still picture.
  void ShowVideoFrame();
  void ShowVideoFrame(const TPage& Page);

  // The enabled buttons of the Play state (a movie stopped, ended or closed): Play on; Stop,
  // Pause and Back off.
  static void EnablePlayState(TMediaPlayer* Player);
  // Fits the movie to the panel's width, resting on its bottom edge.
  static void FitToPanel(const TPage& Page);
  // The list index whose movie Play opened last.
  int32_t MediaItemIndex() const;

 private:
  // The page whose player holds the movie (the page shown when neither does).
  TPage HoldingPage() const;
  TPage PageOf(TObject* Control) const;
  void Step(const TPage& Page);
  void Back(const TPage& Page);
  void Rewind(const TPage& Page);

  TFormGhost& FWindow;
};
