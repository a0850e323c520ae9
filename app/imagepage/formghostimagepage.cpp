// The Image page: one album file at a time with its own effects.

#include "app/formghost.h"
#include "platform/forms/pagecontrol.h"

// The title button opens the page.
void TFormGhost::vcButtonGroupTitlevcShapeBtnImageClick(TObject*) {
  // FIXME: waits for the image page (the file it shows).
  PageControl1->SetActivePage(TabSheetImage);
}

// FIXME: waits for the image page.
void TFormGhost::TabSheetImageExit(TObject*) {}
void TFormGhost::vcImagerImageStopDblClick(TObject*) {}
void TFormGhost::vcPanelAlbumImageDblClick(TObject*) {}
