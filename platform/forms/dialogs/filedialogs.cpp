/*
 * Implements the dialog components and the folder selection by copying their properties into a
 * TFileDialogSetup, wrapping it in a TFileDialogSession and handing that to RunFileDialog.
 * RunFileDialog picks who answers: an installed script first, else the dialog window when a window
 * driver and Application exist, else nobody. The script sits in a function-local static that
 * SetFileDialogScript swaps, returning the one it replaced. Subclasses change only DialogKind and
 * ShowsPreview, and the picture dialogs also start with a picture filter. After acceptance Execute
 * copies the session's result and filter index back into the properties.
 */
#include "platform/forms/dialogs/filedialogs.h"

#include <cstdio>

#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/filedialogform.h"
#include "platform/forms/graphics/graphic.h"
#include "platform/forms/graphics/picture.h"
#include "platform/user/paint.h"

namespace {

// Built on first use, so a script can be installed from any point in the program's start-up.
TFileDialogScript& CurrentScript() {
  static TFileDialogScript Script;
  return Script;
}

}  // namespace

TFileDialogScript SetFileDialogScript(TFileDialogScript Script) {
  // The moved-from static is overwritten on the next line, so it never stays in its unspecified
  // state.
  TFileDialogScript Previous = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Previous;
}

bool RunFileDialog(TFileDialogSession& Session) {
  if (CurrentScript()) {
    // Copied: the script may install another one while it runs.
    TFileDialogScript Script = CurrentScript();
    Script(Session);
  } else if (GetWindowDriver() && Application) {
    ShowFileDialogWindow(Session);
  } else {
    std::fprintf(stderr, "[%s] no display to ask on; cancelled\n", Session.Title().c_str());
  }
  // A session left undecided by the script, window or missing display is marked done and not
  // accepted, so a later Accept only repeats that refusal.
  if (!Session.Accepted()) Session.Cancel();
  return Session.Accepted();
}

// ---- TCommonDialog ---------------------------------------------------------------------------

TCommonDialog::TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
TCommonDialog::~TCommonDialog() = default;

bool TCommonDialog::Execute() {
  return false;
}

KORCAM_REGISTER_CLASS(TCommonDialog)

// ---- TOpenDialog and TSaveDialog ---------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
TOpenDialog::~TOpenDialog() = default;

TFileDialogKind TOpenDialog::DialogKind() const {
  return TFileDialogKind::Open;
}
bool TOpenDialog::ShowsPreview() const {
  return false;
}

bool TOpenDialog::Execute() {
  TFileDialogSetup Setup;
  Setup.Kind = DialogKind();
  Setup.Title = FTitle;
  Setup.Filter = FFilter;
  Setup.FilterIndex = FFilterIndex;
  Setup.InitialDir = FInitialDir;
  Setup.FileName = FFileName;
  Setup.DefaultExt = FDefaultExt;
  Setup.Options = FOptions;
  Setup.Preview = ShowsPreview();
  TFileDialogSession Session(std::move(Setup));
  if (!RunFileDialog(Session)) return false;
  FFileName = Session.Result();
  // Only a positive index is copied back, so a dialog whose session had no filter to choose keeps
  // its FilterIndex property.
  if (Session.FilterIndex() > 0) FFilterIndex = Session.FilterIndex();
  return true;
}

KORCAM_REGISTER_CLASS(TOpenDialog)

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
TFileDialogKind TSaveDialog::DialogKind() const {
  return TFileDialogKind::Save;
}

KORCAM_REGISTER_CLASS(TSaveDialog)

// ---- the picture dialogs -----------------------------------------------------------------------

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
  // Set in the constructor, so a Filter assigned afterwards replaces the picture formats.
  FFilter = GraphicFilter(&TGraphic::StaticClass());
}
bool TOpenPictureDialog::ShowsPreview() const {
  return true;
}

KORCAM_REGISTER_CLASS(TOpenPictureDialog)

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TOpenPictureDialog(AOwner) {}
TFileDialogKind TSavePictureDialog::DialogKind() const {
  return TFileDialogKind::Save;
}

KORCAM_REGISTER_CLASS(TSavePictureDialog)

// ---- the folder selection ----------------------------------------------------------------------

bool SelectDirectory(std::string& Directory, TSelectDirOpts Options, int32_t) {
  TFileDialogSetup Setup;
  Setup.Kind = TFileDialogKind::Folder;
  Setup.FileName = Directory;
  Setup.FolderOptions = Options;
  // Fixed options for every folder selection; the help context argument plays no part.
  Setup.Options = {ofEnableSizing, ofNoChangeDir};
  TFileDialogSession Session(std::move(Setup));
  if (!RunFileDialog(Session)) return false;
  // The result is the resolved absolute folder, so a relative Directory comes back absolute.
  Directory = Session.Result();
  return true;
}
