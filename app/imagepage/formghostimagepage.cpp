// The Image page: one album file at a time with its own effects.

#include "app/formghost.h"

// FIXME: waits for the image page.
void TFormGhost::vcButtonGroupTitlevcShapeBtnImageClick(TObject*) {}
void TFormGhost::TabSheetImageExit(TObject*) {}
void TFormGhost::vcImagerImageStopDblClick(TObject*) {}
void TFormGhost::vcPanelAlbumImageDblClick(TObject*) {}
