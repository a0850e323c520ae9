// The "Watermark" group of the options: the picture file, its switch, its transparency.

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optionfiledialog.h"
#include "app/settings/optiontable.h"
#include "app/webcam/watermark.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"

void TFormGhost::LoadWatermark() {
  const std::string Name = Trim(FOptions->Text(TOptionKey::PictureFile));
  if (Name.empty()) return;  // the picture loaded before stays in use
  FWatermark->Load(Name, Handle());
  // Whatever the outcome, the transparency row follows it.
  InspectorOptionsItems4Items2ItemChanged(nullptr, nullptr, "");
}

// "Enable picture stamp": the watermark action shows the same state.
void TFormGhost::InspectorOptionsItems4Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  DataModule1->ActionMark->SetChecked(FOptions->Checked(TOptionKey::EnablePictureStamp));
  RefreshMainImage(false);
}

// The fixed opacity is offered only where it applies: transparency enabled, and a picture
// without an alpha map of its own.
void TFormGhost::InspectorOptionsItems4Items2ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FOptions->SetVisible(TOptionKey::PictureTransparencyValue,
                       FOptions->Checked(TOptionKey::EnablePictureTransparency) && !FWatermark->HasAlpha());
}

// "Enable picture transparency".
void TFormGhost::InspectorOptionsItems4Items3ItemChanged(TkvDataInspector* Sender, TkvInspectorItem* Item,
                                                         const std::string& NewValue) {
  InspectorOptionsItems4Items2ItemChanged(Sender, Item, NewValue);
}

void TFormGhost::kvDBSpinEditTransperarencyChange(TObject*) {
  RefreshMainImage(false);
}

void TFormGhost::kvDBComboDlgPictureStampCustomDlg(TObject*) {
  if (ChooseOptionFile(DataModule1->OpenPictureDialogPictureStamp, ProgramFolder(),
                       kvDBComboDlgPictureStamp)) {
    FOptions->SetText(TOptionKey::PictureFile, kvDBComboDlgPictureStamp->Text());
    LoadWatermark();
  }
  InspectorOptions->Refresh();
}

// The file name is chosen through the dialog only.
void TFormGhost::kvDBComboDlgPictureStampKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}
