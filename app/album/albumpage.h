#pragma once
// The Album page: the folders where the program keeps its pictures and movies, browsed with the
// folder box, the folder tree and the file list, and a preview of the selected file.
//
// The file list and its selection are shared with the Image page: one selection routine fills
// the viewers of both pages (the picture with its size, file size and place in the list, or the
// movie in the player of the page shown), and the Image page's actions move the list's
// selection and run the routine again. The routine works from the list's selection, or, while
// ShowSelectedPath is set (start-up, the deletion, the Image page's save and real size), from
// the path remembered last, which it selects again in the list.
//
// The list shows sub-folders (on the Album page only) and the ".JPG", ".BMP" and ".AVI" files of
// its folder. The first opening of either page in a run moves the folder controls to the album
// folder ("AlbumPathName", else "My Pictures" in the program folder).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/core/controls.h"

class TAlbumMovies;
class TFormGhost;
class TObject;
class TShellFolder;
class TvcLabel;

class TAlbumPage {
 public:
  explicit TAlbumPage(TFormGhost& Window);
  ~TAlbumPage();

  TAlbumMovies& Movies() { return *FMovies; }

  // The "Album" title button: the page, its folder on the first opening, the remembered entry
  // selected again and shown.
  void Open();
  // The first opening's folder (either page's).
  void PlaceFolderOnce();
  // Selects the first list entry whose path is Path (exact text); false when none is.
  bool SelectPath(const std::string& Path);

  // The selection routine; false when the file selected could not be loaded or opened (the
  // viewers then keep what they showed).
  bool ShowSelection();
  // The selection routine after a deletion: when the entry now selected cannot be shown, the
  // viewers, which would keep the deleted file, show nothing, and the page names that entry, the
  // one a further Delete takes.
  void ShowAfterDeletion();
  // The list's entry filter: pictures and movies, and folders while the Album page is shown.
  static bool ShownInList(const TShellFolder& Entry, bool AlbumPageShown);
  // The list's own events.
  void ListDoubleClicked();
  void ListKeyDown(WORD& Key, TShiftState Shift);
  void ListKeyUp(WORD Key);
  void ListKeyPress(char32_t& Key);
  void ListExited();
  // Enables the Image page's actions from the list's state.
  void UpdateImageActions();
  // The list read its folder again after a change on disk (a picture or movie saved while a
  // page shows the album): the place of the file shown and the way to the files after and
  // before it follow the new entries.
  void ListFolderChanged();
  void SplitterMoved();

  // The album's actions.
  void GoHome();
  void GoBack();
  void UpdateBack();
  void RefreshList();
  void DeleteSelected();
  // The list's view style from the view action's tag (0 icon, 1 small icon, 2 list, 3 report).
  void SetViewStyle(int Tag);
  void UpdateViewStyle();
  void SortedChanged();
  void UpdateSorted();

  // Hides every viewer and statistics panel of both pages and collapses the Image page's
  // options panel.
  void HideAlbumPreviews();
  // The Image page's options panel shrunk to a line while a movie or nothing is shown, and
  // given its width back for a picture.
  void CollapseImageOptions();
  void RestoreImageOptions();
  // Asks whether the file shown may be deleted (the same question everywhere).
  static bool ConfirmDelete();
  // Whether Path, the file shown last, now holds another file than the one shown (the timed
  // pictures and the motion movies move their files up by one under the same names).
  bool NameHoldsAnotherFile(const std::string& Path) const;
  // The same, for an action on the file shown: such a file is not acted on, the user never saw
  // it. The page then shows what the name holds, and the status bar says why nothing was done
  // (Refused: "nothing was deleted").
  bool ReplacedSinceShown(const std::string& Path, const std::string& Refused = "nothing was deleted");

 private:
  // The viewers for a picture (false when it cannot be read) or a movie (false when it cannot be
  // opened; the viewers are hidden then).
  // MovieClosed: the selection has just closed a movie the page showed.
  bool ShowPicture(const std::string& Path, bool MovieClosed);
  bool ShowMovie(const std::string& Path);
  // Both players without a movie.
  void ResetPlayers();
  void SetNames(const std::string& Name);
  // First, Prev, Next and Last from the selection's place in the list.
  void UpdateNavigationActions();
  // After the list read its folder again: when the file shown is no longer in it, shows the
  // entry the list selected in its place, or nothing when the list selects nothing.
  void FollowVanishedFile();
  // Closes the players, empties the viewers and names, and leaves Delete nothing to take.
  void ShowNothing();
  // After the list went to another folder: Delete off unless the list still selects the file
  // shown.
  void DisableDeleteAwayFromShown();

  TFormGhost& FWindow;
  std::unique_ptr<TAlbumMovies> FMovies;
  // The file shown last: its name, and which file it was (device and inode).
  struct TShownFile {
    std::string Path;
    uint64_t Device = 0;
    uint64_t Inode = 0;
  } FShownFile;
  // The label that shows the place in the list of the file shown (the picture's or the Image
  // page movie's; none when neither holds one), and that file.
  TvcLabel* FCountLabel = nullptr;
  std::string FCountedPath;
};
