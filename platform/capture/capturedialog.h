#pragma once
// The drivers' own dialogs (video format, source, display, compression). None of our drivers
// brings a window of its own: a dialog is whatever handler the program or a test installs, run
// modally from the WM_CAP_DLG_ message and expected to return when the user closes it (a
// handler may run a message loop meanwhile, so the program's timers keep firing). Without a
// handler a dialog closes at once, as if the user had confirmed it unchanged.
//
// A handler works on the connected driver (its settings and formats) and on the capture
// window's movie compression; after a dialog, the capture window reads the driver's format again.

#include <functional>

#include "platform/capture/capturedriver.h"
#include "platform/rtl/wintypes.h"

// How the capture window writes movies: every frame a JPEG picture of this quality.
struct TMovieCompression {
  static constexpr const char* CodecName = "Motion JPEG";
  static constexpr int32_t MinimumQuality = 1;
  static constexpr int32_t MaximumQuality = 100;
  int32_t Quality = 95;
  // The JPEG encoder's quantiser for the quality: 100 gives 2 (the finest), 1 gives 31.
  int Quantiser() const;
};

struct TCaptureDialogTarget {
  TCaptureDriver& Driver;
  TMovieCompression& Compression;
};

// Returns what the dialog message answers (TRUE: the dialog ran).
using TCaptureDialogHandler =
    std::function<bool(HWND Window, TCaptureDialog Dialog, TCaptureDialogTarget& Target)>;

// Installs the handler for every capture window (an empty one removes it). Owner's thread only.
void SetCaptureDialogHandler(TCaptureDialogHandler Handler);
bool RunCaptureDialog(HWND Window, TCaptureDialog Dialog, TCaptureDialogTarget& Target);
