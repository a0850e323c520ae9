// The Image page's handlers: the title button, leaving the page, and the double-clicks that go
// back to the Album page.

#include "app/formghost.h"
#include "app/imagepage/imagepage.h"
#include "vcontrols/buttons/vcshapebtn.h"

// The title button opens the page.
void TFormGhost::vcButtonGroupTitlevcShapeBtnImageClick(TObject*) {
  if (FImagePage) FImagePage->Open();
}

void TFormGhost::TabSheetImageExit(TObject*) {
  if (FImagePage) FImagePage->Leave();
}

void TFormGhost::vcImagerAlbumImageDblClick(TObject*) {
  vcButtonGroupTitlevcShapeBtnAlbum->SetDown(true);
  vcButtonGroupTitlevcShapeBtnAlbumClick(nullptr);
}

void TFormGhost::vcImagerImageStopDblClick(TObject* Sender) {
  vcImagerAlbumImageDblClick(Sender);
}

void TFormGhost::vcPanelAlbumImageDblClick(TObject* Sender) {
  vcImagerAlbumImageDblClick(Sender);
}
