#pragma once
// How much of its time each processor loses to pauses it does not see: on a virtual machine the
// host runs other work on the processors it lends, and a thread that spins on one finds the clock
// jumped by tens of microseconds to milliseconds. The guest's own accounting does not count them,
// and threads that wait for each other wait for the slowest processor's pauses as well, so the
// figures of threaded work are read against this.

#include <cstdint>
#include <string>

struct THostPauses {
  // Processors looked at, and over them: the share of the time lost in pauses of 20 us or more,
  // and how many pauses of 100 us and of a millisecond or more each had a second.
  int32_t Processors = 0;
  double LostShare = 0;
  double LongPerSecond = 0;
  double MillisecondPerSecond = 0;

  // "7.2% of their time in pauses of 20 us or more (65 of 100 us, 11 of 1 ms or more a second)"
  std::string Text() const;
};

// Spins a thread on each processor the process may run on for Seconds and counts the pauses.
THostPauses MeasureHostPauses(double Seconds);
