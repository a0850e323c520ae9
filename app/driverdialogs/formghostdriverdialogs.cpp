// The capture driver's dialogs as the window runs them (see TDriverDialogs).

#include "app/driverdialogs/driverdialogs.h"
#include "app/formghost.h"

void TFormGhost::ShowVideoFormatDialog() {
  FDriverDialogs->ShowDialog(TCaptureDialog::Format);
}

void TFormGhost::ShowVideoSourceDialog() {
  FDriverDialogs->ShowDialog(TCaptureDialog::Source);
}

void TFormGhost::ShowVideoDisplayDialog() {
  FDriverDialogs->ShowDialog(TCaptureDialog::Display);
}

void TFormGhost::ShowVideoCompressionDialog() {
  FDriverDialogs->ShowDialog(TCaptureDialog::Compression);
}

void TFormGhost::ShowVideoDialog(TCaptureDialog Dialog) {
  switch (Dialog) {
    case TCaptureDialog::Format:
      ShowVideoFormatDialog();
      break;
    case TCaptureDialog::Source:
      ShowVideoSourceDialog();
      break;
    case TCaptureDialog::Display:
      ShowVideoDisplayDialog();
      break;
    case TCaptureDialog::Compression:
      ShowVideoCompressionDialog();
      break;
  }
}

void TFormGhost::StartDelayedPreview() {
  FDriverDialogs->StartDelayedPreview();
}

bool TFormGhost::DriverDialogOpen() const {
  return FDriverDialogs && FDriverDialogs->Open();
}
