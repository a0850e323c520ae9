#pragma once
// Saving pictures. Every picture, timed, immediate (Ctrl+I) or taken for a motion, goes through
// the picture timer: its tick guards against a second save, colours the picture button and runs
// SavePictureLocally, which decides whether a picture is due, names the file, numbers or shifts
// the older ones and writes the composed picture as JPEG or as a bitmap file.
//
// Names: the base is "Picture FileName" up to its first full stop, the extension from its last
// one, and a four-digit number sits between them ("my.cam.jpg" gives my0001.jpg). Shifting keeps
// 0001 the newest and at most N files; the direct save order writes the counter's number
// instead and wraps after N. A picture is written under a temporary name beside its final one
// and renamed over it only when complete, so a failed write leaves the earlier picture of that
// name as it was; the older pictures move up only once the new one is written, so a failed write
// (a full disk) leaves the numbered set as it was.

#include <cstdint>
#include <string>

class TAction;
class TJPEGImage;
class TMainWindow;
class TTimer;
class TkvDBDateTimePicker;
class TkvDBSpinEdit;
class TvcImager;
class TvcShapeBtn;

class TPictureSaver {
 public:
  struct TControls {
    TTimer* Timer;               // TimerSaveLocally
    TvcShapeBtn* PictureButton;  // its colour shows the timed pictures' state
    TvcImager* LastShot;         // the last-saved view
    TAction* ActionLastSaved;
    TkvDBDateTimePicker* ScheduleFrom;
    TkvDBDateTimePicker* ScheduleTo;
    TkvDBSpinEdit* SaveLast;
    TkvDBSpinEdit* JpegQuality;
  };
  TPictureSaver(TMainWindow& Window, const TControls& Controls) : FWindow(Window), FControls(Controls) {}

  // The picture timer's tick: one picture when one is due, the button yellow meanwhile; then the
  // interval an immediate save borrowed goes back and the timer runs on while "Enable Picture"
  // is on.
  void TimerTick();
  // One picture into the picture folder, when one is due; raises when "Picture  Save Last" holds
  // no whole number.
  void SavePictureLocally();
  // Asks for a picture now: the capture sound (when "Play  capture sound" is on), then the timer
  // fires at once.
  void CaptureImageNow();
  // The same without the capture sound.
  void RequestNow();

  // "Picture Value" and "Picture Period": the timer's interval. A value of 0 stops the timed
  // pictures; a period the list does not offer leaves the interval as it is.
  void ApplyInterval();
  // "Enable Picture": the timer and the button follow it.
  void ApplyEnabled();

  // A save runs; the real close sets it for good, so that nothing runs after it.
  bool Busy() const { return FBusy; }
  void SetBusy(bool Busy) { FBusy = Busy; }
  // An immediate picture is pending.
  bool SaveNow() const { return FSaveNow; }
  // The number the direct save order writes next (kept in the settings file).
  int32_t DirectSaveNumber() const { return FDirectSaveNumber; }
  void SetDirectSaveNumber(int32_t Number) { FDirectSaveNumber = Number; }

 private:
  // The steps of one picture.
  bool PictureDue();
  int32_t KeptCount();
  std::string PictureFolder();
  // The new picture's name in Folder, and the numbered pictures that move up once it is written.
  struct TPictureName {
    std::string Path;
    std::string Base, Extension;  // of the numbered names
    int32_t Shifted = 0;          // the numbers 1 .. Shifted - 1 move up by one; 0: none
  };
  TPictureName NextFileName(const std::string& Folder, int32_t Kept);
  void ShiftOlderPictures(const TPictureName& Name);
  bool PrepareJpeg(TJPEGImage& Jpeg);
  void ShowLastShot();
  void WritePicture(const TPictureName& Name, bool AsJpeg, TJPEGImage& Jpeg);

  TMainWindow& FWindow;
  TControls FControls;
  bool FBusy = false;
  bool FSaveNow = false;
  // The timed interval while an immediate save borrows the timer.
  int32_t FSavedInterval = 0;
  int32_t FDirectSaveNumber = 1;
};
