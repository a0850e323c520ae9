// The main window's part of picture saving: the picture timer's interval and switch, the picture
// button, the immediate save with its capture sound, the picture format row, and the dialogs
// behind the picture folder and the sound file rows. The saving itself is TPictureSaver's: every
// picture, timed or immediate, goes through the picture timer.

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/settings/optionfiledialog.h"
#include "app/settings/optiontable.h"
#include "app/webcam/picturesaver.h"
#include "app/webcam/soundplayer.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/shellctrls.h"
#include "vcontrols/buttons/vcshapebtn.h"

// ---- the capture sound ---------------------------------------------------------------------

// "Play  capture sound": switched off, a capture sound that still plays stops.
void TFormGhost::InspectorOptionsItems1Items14ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                          const std::string&) {
  if (!FOptions->Checked(TOptionKey::PlayCaptureSound)) FSound->Stop();
}

// ---- asking for pictures -------------------------------------------------------------------

void TFormGhost::CaptureImageNow() {
  FPictures->CaptureImageNow();
}

// "Picture Value" and "Picture Period", which runs it.
void TFormGhost::InspectorOptionsItems8Items3Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {
  FPictures->ApplyInterval();
}

void TFormGhost::InspectorOptionsItems8Items3Items1ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                               const std::string&) {
  FPictures->ApplyInterval();
}

// "Enable Picture".
void TFormGhost::InspectorOptionsItems8Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string&) {
  FPictures->ApplyEnabled();
}

// The picture button switches timed pictures and, once the window is up, opens the "Picture"
// group of the options.
void TFormGhost::vcShapeBtnLocallyClick(TObject*) {
  FOptions->SetChecked(TOptionKey::EnablePicture, vcShapeBtnLocally->Down());
  FPictures->ApplyEnabled();
  if (FCreated) OpenOptionGroup(TOptionKey::Picture);
  InspectorOptions->Repaint();
}

// "Picture Format": the quality row shows for JPEG only, and the picture file names take the
// format's extension (a name without a full stop is left as it is).
void TFormGhost::InspectorOptionsItems5Items0ItemChanged(TkvDataInspector*, TkvInspectorItem*,
                                                         const std::string& NewValue) {
  const bool Jpeg = NewValue == "JPEG";
  ShowJpegQualityFor(NewValue);
  const std::string Extension = Jpeg ? "jpg" : "bmp";
  for (TOptionKey Key : {TOptionKey::FTPFileName, TOptionKey::PictureFileName}) {
    const std::string Name = FOptions->Text(Key);
    const size_t Stop = Name.find('.');
    if (Stop != std::string::npos) FOptions->SetText(Key, Name.substr(0, Stop + 1) + Extension);
  }
}

void TFormGhost::ShowJpegQualityFor(const std::string& Format) {
  FOptions->SetVisible(TOptionKey::JpegQuality, Format == "JPEG");
}

// ---- the folder and sound file dialogs -------------------------------------------------------

void TFormGhost::kvDBComboDlgLocallyFileCustomDlg(TObject*) {
  ChooseOptionFolder(kvDBComboDlgLocallyFile, FOptions->Item(TOptionKey::PictureTargetFolder),
                     ShellTreeView1->Path());
  InspectorOptions->Repaint();
}

void TFormGhost::kvDBComboDlgCaptureSoundFileNameCustomDlg(TObject*) {
  TSoundPlayer::WriteOwnSounds();
  ChooseOptionRowFile(DataModule1->OpenDialogSoundFile, kvDBComboDlgCaptureSoundFileName,
                      FOptions->Item(TOptionKey::PlayCaptureSoundFileName));
}

void TFormGhost::kvDBComboDlgSoundNameCustomDlg(TObject*) {
  TSoundPlayer::WriteOwnSounds();
  ChooseOptionRowFile(DataModule1->OpenDialogSoundFile, kvDBComboDlgSoundName,
                      FOptions->Item(TOptionKey::PlaySoundFileName));
}

// The folder and the sound files change only through their dialogs.
void TFormGhost::kvDBComboDlgLocallyFileKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

void TFormGhost::kvDBComboDlgCaptureSoundFileNameKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}

void TFormGhost::kvDBComboDlgSoundNameKeyPress(TObject*, char32_t& Key) {
  Key = 0;
}
