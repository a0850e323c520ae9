#include "app/driverdialogs/driverdialogs.h"

#include <memory>

#include "app/datamodule1.h"
#include "app/driverdialogs/videocompressiondialog.h"
#include "app/driverdialogs/videodisplaydialog.h"
#include "app/driverdialogs/videoformatdialog.h"
#include "app/driverdialogs/videosourcedialog.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motionresponse.h"
#include "platform/capture/capturedialog.h"
#include "platform/forms/core/application.h"
#include "platform/rtl/scopeexit.h"

const char* const TDriverDialogs::DeviceGoneMessage =
    "The capture device went away while its dialog was open";

TDriverDialogs::TDriverDialogs(TFormGhost& Window) : FWindow(Window) {
  SetCaptureDialogHandler([this](HWND, TCaptureDialog Dialog, TCaptureDialogTarget& Target) {
    return RunWindow(Dialog, Target);
  });
}

TDriverDialogs::~TDriverDialogs() {
  SetCaptureDialogHandler(nullptr);
}

bool TDriverDialogs::RunWindow(TCaptureDialog Dialog, TCaptureDialogTarget& Target) {
  std::unique_ptr<TDriverDialogForm, void (*)(TDriverDialogForm*)> Form(
      nullptr, [](TDriverDialogForm* Made) { Made->Free(); });
  const HWND Owner = FWindow.Handle();
  switch (Dialog) {
    case TCaptureDialog::Format:
      Form.reset(new TVideoFormatDialog(Target.Driver, Owner));
      break;
    case TCaptureDialog::Source:
      Form.reset(new TVideoSourceDialog(Target.Driver, Owner));
      break;
    case TCaptureDialog::Display:
      Form.reset(new TVideoDisplayDialog(Target.Driver, Owner));
      break;
    case TCaptureDialog::Compression:
      Form.reset(new TVideoCompressionDialog(Target.Compression, Owner));
      break;
  }
  FOpen = true;
  TScopeExit Closed([this] { FOpen = false; });
  Form->Run();
  if (Form->DeviceGone()) FDeviceGone = true;
  return true;
}

void TDriverDialogs::ShowDialog(TCaptureDialog Dialog) {
  // A motion response put off while the dialog held the capture comes once its stream is over.
  TScopeExit Closed([this] { FWindow.MotionResponse().DriverDialogClosed(); });
  if (Dialog == TCaptureDialog::Source) return ShowSourceDialog();
  TCaptureDevice& Capture = FWindow.Capture();
  TTimer* Preview = DataModule1->TimerPreview;
  Preview->SetEnabled(false);
  FDeviceGone = false;
  if (Dialog == TCaptureDialog::Format && Capture.Streaming()) {
    // A movie records on the capture thread (the dialog was opened from inside its wait). The
    // stop every dialog ends with would end it anyway; it ends before the dialog instead, and is
    // kept: a format chosen while the capture thread still takes frames would change the camera
    // under that thread and give the movie frames of a layout it was not begun with.
    Capture.SendCaptureMessage(WM_CAP_STOP);
    Capture.WaitWhileCapturing();
  }
  const UINT Message = Dialog == TCaptureDialog::Format    ? WM_CAP_DLG_VIDEOFORMAT
                       : Dialog == TCaptureDialog::Display ? WM_CAP_DLG_VIDEODISPLAY
                                                           : WM_CAP_DLG_VIDEOCOMPRESSION;
  Capture.SendCaptureMessage(Message);
  if (!ReadFormatBack()) return;
  Preview->SetEnabled(true);
  if (Dialog == TCaptureDialog::Format && FWindow.Options().Checked(TOptionKey::EnableHTTPServer)) {
    DataModule1->HTTPServer->SetActive(false);
    FWindow.InspectorOptionsItems7Items0ItemChanged(nullptr, nullptr, "0");
  }
}

void TDriverDialogs::ShowSourceDialog() {
  TCaptureDevice& Capture = FWindow.Capture();
  TDataModule1* Module = DataModule1;
  Module->TimerPreview->SetEnabled(false);
  Capture.SetPreviewPaused(true);
  Module->TimerDelayPreview->SetEnabled(true);
  FDeviceGone = false;
  Capture.SendCaptureMessage(WM_CAP_DLG_VIDEOSOURCE);
  // A delayed start that has not come yet does not come.
  Module->TimerDelayPreview->SetEnabled(false);
  if (!ReadFormatBack()) return;
  Capture.SetPreviewPaused(false);
  Module->TimerPreview->SetEnabled(true);
}

bool TDriverDialogs::ReadFormatBack() {
  TCaptureDevice& Capture = FWindow.Capture();
  Application->ProcessMessages();
  if (FDeviceGone) {
    FDeviceGone = false;
    FWindow.WriteLog(DeviceGoneMessage);
    Capture.SendCaptureMessage(WM_CAP_ABORT);
    FWindow.DisconnectCaptureDriver();
    Capture.SetPreviewPaused(false);
    FWindow.RefreshMainImage(true);
    return false;
  }
  Capture.PrepareFrameBuffer();
  FWindow.ApplyCaptureSize();
  Capture.SendCaptureMessage(WM_CAP_STOP);
  Capture.WaitWhileCapturing();
  return true;
}

void TDriverDialogs::StartDelayedPreview() {
  TCaptureDevice& Capture = FWindow.Capture();
  DataModule1->TimerDelayPreview->SetEnabled(false);
  Capture.SendCaptureMessage(WM_CAP_ABORT);
  Capture.WaitWhileCapturing();
  FWindow.Composer().EndInterruptedComposition();
  Capture.SetupSequenceCapture(false);
}
