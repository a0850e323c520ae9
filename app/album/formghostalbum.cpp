// The Album page: browsing the album's folders and files, and playing an album movie.

#include "app/formghost.h"
#include "platform/forms/pagecontrol.h"

// The title button opens the page.
void TFormGhost::vcButtonGroupTitlevcShapeBtnAlbumClick(TObject*) {
  // FIXME: waits for the album page (the folder and the selection it opens on).
  PageControl1->SetActivePage(TabSheetAlbum);
}

// ---- browsing the album's folders and files ------------------------------------------------
// FIXME: waits for the album page.
void TFormGhost::Splitter2Moved(TObject*) {}
void TFormGhost::ShellTreeView1Click(TObject*) {}
void TFormGhost::ShellTreeView1DblClick(TObject*) {}
void TFormGhost::ShellListView1Click(TObject*) {}
void TFormGhost::ShellListView1DblClick(TObject*) {}
void TFormGhost::ShellListView1KeyDown(TObject*, WORD&, TShiftState) {}
void TFormGhost::ShellListView1KeyPress(TObject*, char32_t&) {}
void TFormGhost::ShellListView1KeyUp(TObject*, WORD&, TShiftState) {}
void TFormGhost::ShellListView1Exit(TObject*) {}
void TFormGhost::TabSheetAlbumExit(TObject*) {}

// ---- the media players and their position bars ---------------------------------------------
// FIXME: waits for the album movie playback.
void TFormGhost::TrackBarAlbumChange(TObject*) {}
void TFormGhost::MediaPlayerAlbumClick(TObject*, TMPBtnType, bool&) {}
void TFormGhost::MediaPlayerAlbumNotify(TObject*) {}
