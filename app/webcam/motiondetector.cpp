#include "app/webcam/motiondetector.h"

#include <utility>

#include "app/settings/optionnumber.h"
#include "app/webcam/motion.h"
#include "platform/forms/core/timer.h"
#include "vcontrols/buttons/vcshapebtn.h"

void TMotionDetector::CheckMotion(TBitmap& Frame) {
  // The cycle moves on only while the check is on; the first composition after start-up checks,
  // then every third one.
  FCycle = FCycle < 2 ? FCycle + 1 : 0;
  if (FCycle != 1) return;
  size_t Size = 0;
  const uint8_t* Rows = MotionRows(Frame, FFrame, Size);
  if (!Rows) return;
  // A snapshot of another size (the capture size changed) is not compared: it is replaced.
  const bool Compared = !FSnapshot.empty() && FSnapshotSize == Size;
  bool Moved = false;
  if (Rows == FFrame.data()) {
    // A frame read into the buffer: the buffer becomes the snapshot.
    Moved = Compared && DetectMotion(Rows, FSnapshot.data());
    std::swap(FSnapshot, FFrame);
  } else if (Compared) {
    // A frame compared where it lies is kept in the snapshot by the comparison itself; its memory
    // is reused while the size stays.
    Moved = JudgeMotion(CountEqualBytesAndKeep(Rows, FSnapshot.data(), Size));
  } else {
    FSnapshot.assign(Rows, Rows + Size);
  }
  FSnapshotSize = Size;
  if (Moved) ArmTimers();
}

bool TMotionDetector::DetectMotion(const uint8_t* Current, const uint8_t* Snapshot) {
  return JudgeMotion(CountEqualBytes(Current, Snapshot, FSnapshotSize));
}

bool TMotionDetector::JudgeMotion(size_t Equal) {
  const float Measure = MotionMeasure(Equal, FSnapshotSize);
  // The measure tops out at 50 (no byte changed): a sensitivity above 50 sees motion every time.
  if (!(OptionNumber(FControls.Sensitivity) > double(Measure))) return false;
  FControls.MotionButton->SetColor(clYellow);
  return true;
}

void TMotionDetector::ArmTimers() {
  // The motion timer keeps a countdown that runs already, unless the delay was changed meanwhile:
  // setting the interval it has changes nothing, setting another one starts it again.
  FControls.TimerMotion->SetInterval(StartingDelayInterval(OptionNumber(FControls.StartingDelay)));
  FControls.TimerMotion->SetEnabled(true);
  FControls.TimerMovie->SetEnabled(false);
  FControls.TimerMovie->SetInterval(MotionIndicationInterval(OptionNumber(FControls.MovieLength)));
  FControls.TimerMovie->SetEnabled(true);
}

void TMotionDetector::Reset() {
  FCycle = 0;
  FSnapshot.clear();
  FSnapshotSize = 0;
}
