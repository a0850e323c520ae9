// The frame pacer's deadline arithmetic: every rate an editor offers keeps its exact frame count
// per second, the work of a tick is not added to the period, and a late tick is coalesced.
// Time is a plain number here: a simulated timer fires at the deadline the pacer gave.
#include "platform/capture/framepacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t Origin = 5000;

// A timer driven by the pacer: each tick fires at the deadline it was given (or later, when the
// tick before it was still working), works for Work(Tick) ms and asks for the next deadline when
// it ends. Returns the ticks that fired before Until, and the firing times through Fired.
int RunTicks(TFramePacer& Pacer, uint64_t Until, const std::function<uint64_t(int)>& Work,
             std::vector<uint64_t>* Fired = nullptr) {
  uint64_t Due = Origin;
  uint64_t Free = Origin;  // when the tick before has ended
  int Ticks = 0;
  while (true) {
    const uint64_t At = std::max(Due, Free);
    if (At >= Until) return Ticks;
    if (Fired) Fired->push_back(At);
    Free = At + Work(Ticks);
    Due = Pacer.Next(Free);
    EXPECT_GE(Due, Free) << "a deadline before the moment it is asked for, tick " << Ticks;
    ++Ticks;
  }
}

TEST(FramePacer, EveryRateKeepsItsFrameCountPerSecond) {
  for (uint32_t Rate = 1; Rate <= 60; ++Rate) {
    SCOPED_TRACE("rate " + std::to_string(Rate));
    TFramePacer Pacer;
    Pacer.Start(Origin, Rate);
    // A minute of ticks that take no time: 60 * Rate frames, and the grid is back on the whole
    // second (no drift from the rounded period).
    EXPECT_EQ(RunTicks(Pacer, Origin + 60000, [](int) { return 0; }), int(60 * Rate));
    EXPECT_EQ(Pacer.Deadline(60 * Rate), Origin + 60000);
    // Each period is the rounded-down or rounded-up share of a second.
    for (uint64_t Index = 0; Index < 2 * Rate; ++Index) {
      const uint64_t Period = Pacer.Deadline(Index + 1) - Pacer.Deadline(Index);
      EXPECT_GE(Period, 1000 / Rate);
      EXPECT_LE(Period, (1000 + Rate - 1) / Rate);
    }
  }
}

TEST(FramePacer, WorkShorterThanAPeriodIsNotAddedToIt) {
  // Cases: how long each tick works at 30 frames a second (periods of 33-34 ms).
  struct TCase {
    const char* Name;
    std::function<uint64_t(int)> Work;
  };
  const TCase Cases[] = {
      {"no work", [](int) { return uint64_t(0); }},
      {"steady 20 ms", [](int) { return uint64_t(20); }},
      {"a full 33 ms", [](int) { return uint64_t(33); }},
      {"alternating 2 and 31 ms", [](int Tick) { return uint64_t(Tick % 2 ? 31 : 2); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFramePacer Pacer;
    Pacer.Start(Origin, 30);
    std::vector<uint64_t> Fired;
    EXPECT_EQ(RunTicks(Pacer, Origin + 10000, Case.Work, &Fired), 300);
    // Every tick fired on its own deadline, however long the one before it worked.
    for (size_t Tick = 0; Tick < Fired.size(); ++Tick) EXPECT_EQ(Fired[Tick], Pacer.Deadline(Tick)) << Tick;
  }
}

TEST(FramePacer, LateTickIsCoalescedAndTheNextIsBackOnTheGrid) {
  TFramePacer Pacer;
  Pacer.Start(Origin, 30);
  // Frame 1 is due at 34 ms; a tick that ends at 150 ms has missed frames 1 to 4 (the last of
  // them due at 134 ms): it gets one tick at once, not four queued ones.
  EXPECT_EQ(Pacer.Next(Origin + 150), Origin + 150);
  // The one after it is frame 5, on the grid.
  EXPECT_EQ(Pacer.Next(Origin + 151), Pacer.Deadline(5));
  EXPECT_EQ(Pacer.Deadline(5), Origin + 167);
  // Frame 6 is due at 200 ms; a tick ending right then has reached it: it comes at once, and
  // frame 7 follows on the grid.
  EXPECT_EQ(Pacer.Next(Origin + 200), Origin + 200);
  EXPECT_EQ(Pacer.Next(Origin + 201), Origin + 234);

  // Ticks that always work longer than a period run back to back, one at a time, and none is
  // owed afterwards: once the work is short again the ticks fall on the grid.
  TFramePacer Busy;
  Busy.Start(Origin, 30);
  std::vector<uint64_t> Fired;
  const int Ticks = RunTicks(
      Busy, Origin + 2000, [](int Tick) { return uint64_t(Tick < 10 ? 50 : 0); }, &Fired);
  ASSERT_GE(Fired.size(), 12u);
  for (size_t Tick = 1; Tick <= 10; ++Tick) EXPECT_EQ(Fired[Tick] - Fired[Tick - 1], 50u) << Tick;
  // The ten slow ticks took 500 ms; the grid's frames after them come at their own deadlines.
  EXPECT_EQ(Fired[11], Busy.Deadline(16));
  EXPECT_EQ(Ticks, 11 + int(60 - 16));
}

TEST(FramePacer, StartAgainTakesTheNewRateFromItsOrigin) {
  TFramePacer Pacer;
  EXPECT_FALSE(Pacer.Started());
  Pacer.Start(Origin, 0);  // no rate is raised to 1 a second rather than dividing by zero
  EXPECT_EQ(Pacer.Rate(), 1u);
  EXPECT_EQ(Pacer.Next(Origin), Origin + 1000);
  Pacer.Start(Origin + 400, 25);
  EXPECT_EQ(Pacer.Next(Origin + 400), Origin + 440);
  Pacer.Reset();
  EXPECT_FALSE(Pacer.Started());
}

}  // namespace
