#pragma once
// The video source dialog: every setting the device reports (brightness, contrast, exposure,
// white balance and whatever else it has), each with the editor its kind asks for -- a slider
// over its range and steps, a check box, a list of its menu's entries, a button for an action --
// applied to the device as it changes, so that the picture behind the dialog shows it.
//
// The device's answer to each change is shown: a refused value goes back to what the device
// holds and the reason shows under the settings; a setting the device no longer offers is
// disabled; the other settings keep their values. A setting another one overrides (an automatic
// mode) is disabled until it counts again. Default puts every setting to the device's default;
// Cancel puts back what was changed since the dialog opened.
//
// The editors are named by the setting's id: "Control<id>" (and "Value<id>" for a slider's number).

#include <utility>
#include <vector>

#include "app/driverdialogs/driverdialogform.h"
#include "platform/capture/capturedriver.h"

class TWinControl;

class TVideoSourceDialog : public TDriverDialogForm {
  KORCAM_CLASS(TVideoSourceDialog, TDriverDialogForm)

 public:
  TVideoSourceDialog(TCaptureDriver& Driver, HWND Owner);

  // The line that tells the device's last answer ("" when all is well).
  TDialogText* Answer() const { return FAnswer; }

 protected:
  void Revert() override;

 private:
  struct TRow {
    TCaptureControl Control;
    TWinControl* Editor = nullptr;
    TDialogText* Value = nullptr;  // sliders only
    bool Vanished = false;
  };
  void AddRow(const TCaptureControl& Control, int Left, int Top, int Width);
  void EditorChange(TObject* Sender);
  void DefaultClick(TObject* Sender);
  // Sets one setting and shows the device's answer.
  void Apply(TRow& Row, int32_t Value);
  // Every editor as the device has it now.
  void Refresh();
  void Show(TRow& Row);
  TRow* RowOf(TObject* Editor);

  std::vector<TRow> FRows;
  // What each changed setting held when the dialog opened, in the order of the first changes.
  std::vector<std::pair<uint32_t, int32_t>> FOpened;
  TDialogText* FAnswer = nullptr;
  bool FSyncing = false;
};
