#include "platform/capture/capturedialog.h"

#include <algorithm>

namespace {

TCaptureDialogHandler& Handler() {
  static TCaptureDialogHandler Instance;
  return Instance;
}

}  // namespace

int TMovieCompression::Quantiser() const {
  const int32_t Clamped = std::clamp(Quality, MinimumQuality, MaximumQuality);
  // Rounded to the nearest: the default quality 95 gives 3.
  return 31 - ((Clamped - 1) * 29 + 49) / 99;
}

void SetCaptureDialogHandler(TCaptureDialogHandler Value) {
  Handler() = std::move(Value);
}

bool RunCaptureDialog(HWND Window, TCaptureDialog Dialog, TCaptureDialogTarget& Target) {
  // A copy, so a handler that installs another one while it runs stays alive until it returns.
  const TCaptureDialogHandler Current = Handler();
  return Current ? Current(Window, Dialog, Target) : true;
}
