#pragma once
// The motion check: on one composition in three while "Enable motion detection" is on, the raw
// captured frame (before stamps, watermark and effects) is compared byte for byte with the frame
// the previous check kept. The frame of a 24-bit camera is compared where it lies, and the same
// pass leaves it in the snapshot; others are read into a buffer first, which then changes places
// with the snapshot. Either way the snapshot's memory is reused, so in steady state a check
// allocates nothing. A motion turns the motion button yellow and arms the response (after the starting
// delay) and the motion indication (for the movie's length).

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;
class TTimer;
class TkvDBSpinEdit;
class TvcShapeBtn;

class TMotionDetector {
 public:
  struct TControls {
    TvcShapeBtn* MotionButton;
    TkvDBSpinEdit* Sensitivity;
    TkvDBSpinEdit* StartingDelay;
    TkvDBSpinEdit* MovieLength;
    TTimer* TimerMotion;
    TTimer* TimerMovie;
  };
  explicit TMotionDetector(const TControls& Controls) : FControls(Controls) {}

  // The check of a composition of a connected device, before anything is drawn on the frame;
  // Frame is the raw captured frame.
  void CheckMotion(TBitmap& Frame);
  // Whether Current differs enough from Snapshot (SnapshotSize() bytes each) to be a motion at
  // the sensitivity the options hold; a motion turns the motion button yellow.
  bool DetectMotion(const uint8_t* Current, const uint8_t* Snapshot);
  // The same judgement of a count of Equal bytes out of SnapshotSize().
  bool JudgeMotion(size_t Equal);

  // The composition count of the check (0 to 2; the check runs at 1) and the frame it keeps.
  int32_t Cycle() const { return FCycle; }
  const std::vector<uint8_t>& Snapshot() const { return FSnapshot; }
  size_t SnapshotSize() const { return FSnapshotSize; }
  // The buffer a frame that is not of 24-bit rows is read into.
  const std::vector<uint8_t>& FrameScratch() const { return FFrame; }
  // Forgets the snapshot and starts the cycle again: the next check keeps a frame and compares
  // nothing.
  void Reset();

 private:
  // A motion was seen: the response waits out the starting delay, and the indication starts again.
  void ArmTimers();

  TControls FControls;
  int32_t FCycle = 0;
  std::vector<uint8_t> FSnapshot;
  size_t FSnapshotSize = 0;
  // A frame the check has to read first (one that is not of 24-bit rows); it and the snapshot
  // then change places.
  std::vector<uint8_t> FFrame;
};
