// The Album page's handlers: browsing the album's folders and files, and playing an album movie.
// Each forwards to the page (albumpage.h) or its movies (albummovies.h); the controls' events can
// come while the window is being read from its resource, before the page exists.

#include "app/album/albummovies.h"
#include "app/album/albumpage.h"
#include "app/formghost.h"
#include "vcontrols/buttons/vcshapebtn.h"

// The title button opens the page.
void TFormGhost::vcButtonGroupTitlevcShapeBtnAlbumClick(TObject*) {
  if (FAlbum) FAlbum->Open();
}

// ---- browsing the album's folders and files ------------------------------------------------

void TFormGhost::Splitter2Moved(TObject*) {
  if (FAlbum) FAlbum->SplitterMoved();
}

void TFormGhost::ShellTreeView1Click(TObject* Sender) {
  ShellTreeView1DblClick(Sender);
}

void TFormGhost::ShellTreeView1DblClick(TObject*) {
  if (FAlbum) FAlbum->UpdateImageActions();
}

void TFormGhost::ShellListView1AddFolder(TObject*, TShellFolder* AFolder, bool& CanAdd) {
  CanAdd = TAlbumPage::ShownInList(*AFolder, vcButtonGroupTitlevcShapeBtnAlbum->Down());
}

void TFormGhost::ShellListView1Click(TObject*) {
  if (FAlbum) FAlbum->ShowSelection();
}

void TFormGhost::ShellListView1DblClick(TObject*) {
  if (FAlbum) FAlbum->ListDoubleClicked();
}

void TFormGhost::ShellListView1KeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (FAlbum) FAlbum->ListKeyDown(Key, Shift);
}

void TFormGhost::ShellListView1KeyPress(TObject*, char32_t& Key) {
  if (FAlbum) FAlbum->ListKeyPress(Key);
}

void TFormGhost::ShellListView1KeyUp(TObject*, WORD& Key, TShiftState) {
  if (FAlbum) FAlbum->ListKeyUp(Key);
}

void TFormGhost::ShellListView1Exit(TObject*) {
  if (FAlbum) FAlbum->ListExited();
}

void TFormGhost::TabSheetAlbumExit(TObject*) {
  if (FAlbum) FAlbum->Movies().LeavePage(FAlbum->Movies().AlbumPage());
}

// The Album page's still frame and picture preview open the Image page for the selected file.
void TFormGhost::vcImagerAlbumStopDblClick(TObject* Sender) {
  ShellListView1DblClick(Sender);
}

void TFormGhost::vcImagerAlbumPreviewDblClick(TObject* Sender) {
  ShellListView1DblClick(Sender);
}

// ---- the media players and their position bars ---------------------------------------------

void TFormGhost::TrackBarAlbumChange(TObject* Sender) {
  if (FAlbum) FAlbum->Movies().PositionChanged(Sender);
}

void TFormGhost::MediaPlayerAlbumClick(TObject*, TMPBtnType Button, bool& DoDefault) {
  if (FAlbum) FAlbum->Movies().ButtonClicked(Button, DoDefault);
}

void TFormGhost::MediaPlayerAlbumNotify(TObject* Sender) {
  if (FAlbum) FAlbum->Movies().Notified(Sender);
}

void TFormGhost::ShowVideoFrame() {
  if (FAlbum) FAlbum->Movies().ShowVideoFrame();
}
