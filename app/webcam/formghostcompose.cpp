// The stamp rows and editors that compose at once: the placements (which the composer follows, so
// that a size change moves a placement from where the user put it), the font sizes, the time
// formats and the time stamp's switch.

#include "app/formghost.h"
#include "app/webcam/composer.h"

using TPlacement = TComposer::TPlacement;

void TFormGhost::kvDBSpinEditTextPlacementHorizontalChange(TObject*) {
  FComposer->FollowEditor(TPlacement::TextX);
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditTextPlacementVerticalChange(TObject*) {
  FComposer->FollowEditor(TPlacement::TextY);
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditTimePlacementHorizontalChange(TObject*) {
  FComposer->FollowEditor(TPlacement::TimeX);
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditTimePlacementVerticalChange(TObject*) {
  FComposer->FollowEditor(TPlacement::TimeY);
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditPicturePlacementHorizontalChange(TObject*) {
  FComposer->FollowEditor(TPlacement::PictureX);
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditPicturePlacementVerticalChange(TObject*) {
  FComposer->FollowEditor(TPlacement::PictureY);
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditTextFontSizeChange(TObject*) {
  RefreshMainImage(false);
}

void TFormGhost::kvDBSpinEditTimeFontSizeChange(TObject*) {
  RefreshMainImage(false);
}

// Change and key press of both format combos.
void TFormGhost::kvDBComboBoxTimeFormatChange(TObject*) {
  RefreshMainImage(false);
}

void TFormGhost::kvDBComboBoxTimeFormatKeyPress(TObject*, char32_t&) {
  RefreshMainImage(false);
}

// "Enable time/time stamp".
void TFormGhost::InspectorOptionsItems3Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  RefreshMainImage(false);
}
