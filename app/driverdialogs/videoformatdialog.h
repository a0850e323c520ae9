#pragma once
// The video format dialog: the device's own formats (for a camera, the pixel formats it sends,
// such as YUYV or Motion JPEG) and the sizes each comes in. OK switches the device to the chosen
// format and size; one the device will not take is said so under the lists, and the dialog stays
// open on what the device delivers now.
//
// Parts: "FormatList", "SizeList", "AnswerText", "OkButton", "CancelButton".

#include <vector>

#include "app/driverdialogs/driverdialogform.h"
#include "platform/capture/capturedriver.h"

class TComboBox;

class TVideoFormatDialog : public TDriverDialogForm {
  KORCAM_CLASS(TVideoFormatDialog, TDriverDialogForm)

 public:
  TVideoFormatDialog(TCaptureDriver& Driver, HWND Owner);

  // The text of a size ("640 x 480").
  static std::string SizeText(const std::pair<int32_t, int32_t>& Size);
  // Where another format's list of Sizes puts the size Before: the same size, else the largest
  // (in pixels) that is not larger on either side, else the smallest; -1 for no sizes.
  static int SizeFor(const std::vector<std::pair<int32_t, int32_t>>& Sizes,
                     const std::pair<int32_t, int32_t>& Before);

 protected:
  bool Confirm() override;

 private:
  void FormatChange(TObject* Sender);
  // Selects what the device delivers now.
  void ShowCurrent();
  void FillSizes();

  std::vector<TCaptureFormatChoice> FChoices;
  TComboBox* FFormats = nullptr;
  TComboBox* FSizes = nullptr;
  // The format whose sizes the size list holds.
  int FFormatShown = -1;
  TDialogText* FAnswer = nullptr;
};
