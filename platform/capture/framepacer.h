#pragma once
// The deadlines of a frame rate on a clock of whole milliseconds, for a timer that must deliver
// the rate asked for rather than the rate of a rounded period.
//
// Frame K of a grid started at Origin is due at Origin + K * 1000 / Rate milliseconds, rounded
// up: at 30 frames a second the periods take turns at 33, 33 and 34 ms, and every second holds
// exactly 30 frames where a period of 33 ms would give 30.3. Every deadline is reckoned from the
// origin, never from the tick before it, so neither the work of a tick nor the lateness of its
// message is added to the period. A tick that ends after the next deadline has passed (a slow
// frame, a window busy elsewhere) asks for the next one at once, and once only: the deadlines it
// missed are coalesced into that one, and the tick after it is back on the grid.

#include <cstdint>

class TFramePacer {
 public:
  // Starts a grid at Origin (a clock tick) for FramesPerSecond, raised to 1 when below it; frame 0
  // is the one at Origin.
  void Start(uint64_t Origin, uint32_t FramesPerSecond);
  // Forgets the grid: Started() is false until the next Start.
  void Reset() { FRate = 0; }
  bool Started() const { return FRate != 0; }
  uint32_t Rate() const { return FRate; }

  // The tick at which the frame after the last one given is due, asked when the clock reads Now:
  // its deadline on the grid when that is still ahead, Now itself when it has passed (the late
  // frame, coalesced with any others missed). Never earlier than Now. Only on a started grid.
  uint64_t Next(uint64_t Now);
  // The deadline of frame Index on the grid.
  uint64_t Deadline(uint64_t Index) const;

 private:
  uint64_t FOrigin = 0;
  uint32_t FRate = 0;
  // The frame whose deadline Next gave last (0 right after Start: the frame at the origin).
  uint64_t FIndex = 0;
};
