#pragma once
// The capture driver's four dialogs (video format, source, display, compression) as the program
// runs them: the preview paused while one is open, the program's timers still served, and the
// driver's format and size read again afterwards. Behind the source dialog a stream without a file
// starts half a second after it opens, so that the picture shows the settings as they change.
//
// The dialogs' windows are the program's own (see TDriverDialogForm): the capture library runs
// them for its dialog messages through the handler this object installs for as long as it lives.
// A device that goes away while its dialog is open closes the dialog; the program then lets the
// device go, shows the still picture and logs it.

#include "platform/capture/capturedriver.h"

class TFormGhost;
struct TCaptureDialogTarget;

class TDriverDialogs {
 public:
  explicit TDriverDialogs(TFormGhost& Window);
  ~TDriverDialogs();
  TDriverDialogs(const TDriverDialogs&) = delete;
  TDriverDialogs& operator=(const TDriverDialogs&) = delete;

  // One dialog with the preview around it (the source dialog with its delayed stream).
  void ShowDialog(TCaptureDialog Dialog);
  // The stream behind the source dialog, when its delay is over.
  void StartDelayedPreview();
  // Whether a dialog is open now.
  bool Open() const { return FOpen; }

  // The log line of a device that went away while its dialog was open.
  static const char* const DeviceGoneMessage;

 private:
  void ShowSourceDialog();
  // After a dialog: the driver's format and size read again, any stream stopped. False (and the
  // device let go) when it went away meanwhile.
  bool ReadFormatBack();
  // The installed handler: the dialog's window.
  bool RunWindow(TCaptureDialog Dialog, TCaptureDialogTarget& Target);

  TFormGhost& FWindow;
  bool FDeviceGone = false;
  bool FOpen = false;
};
