#pragma once
// The video display dialog of a driver that has one: what the device delivers to the window --
// its name, its format and its size. There is nothing to change here; OK closes it.
//
// Parts: "FormatText", "SizeText", "OkButton".

#include "app/driverdialogs/driverdialogform.h"

class TVideoDisplayDialog : public TDriverDialogForm {
  KORCAM_CLASS(TVideoDisplayDialog, TDriverDialogForm)

 public:
  TVideoDisplayDialog(TCaptureDriver& Driver, HWND Owner);
};
