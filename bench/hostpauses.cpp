/*
 * Pins one spinning thread to each processor the process may use. Each thread reads the steady
 * clock in a tight loop and counts any gap between reads as time taken from it. The per-thread
 * counts are summed, then averaged over the processors.
 */
#include "bench/hostpauses.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/rtl/format.h"

namespace {

// A gap of 150 us between two clock reads adds 150 us to Lost and one to Long, but nothing to
// Millisecond. Gaps under 20 us count as nothing.
constexpr auto ShortestPause = std::chrono::microseconds(20);
constexpr auto LongPause = std::chrono::microseconds(100);
constexpr auto MillisecondPause = std::chrono::milliseconds(1);

struct TCount {
  std::chrono::nanoseconds Lost{0};
  int64_t Long = 0, Millisecond = 0;
};

TCount SpinAndCount(std::chrono::duration<double> Length) {
  using TSteady = std::chrono::steady_clock;
  TCount Count;
  const TSteady::time_point Start = TSteady::now();
  TSteady::time_point Last = Start;
  // Last moves to every read, so each gap is counted once. The final gap can carry the loop past
  // Length.
  while (Last - Start < Length) {
    const TSteady::time_point Now = TSteady::now();
    const TSteady::duration Gap = Now - Last;
    if (Gap >= ShortestPause) {
      Count.Lost += Gap;
      Count.Long += Gap >= LongPause;
      Count.Millisecond += Gap >= MillisecondPause;
    }
    Last = Now;
  }
  return Count;
}

}  // namespace

std::string THostPauses::Text() const {
  return Format(
      "%.1f%% of their time in pauses of 20 us or more (%.0f of 100 us, %.0f of 1 ms or more a second)",
      LostShare * 100, LongPerSecond, MillisecondPerSecond);
}

THostPauses MeasureHostPauses(double Seconds) {
  cpu_set_t Allowed;
  CPU_ZERO(&Allowed);
  // Pid 0 means the calling thread's allowed set. If that set is empty, no threads start and every
  // figure stays 0.
  sched_getaffinity(0, sizeof(Allowed), &Allowed);
  std::vector<int> Processors;
  for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
    if (CPU_ISSET(Cpu, &Allowed)) Processors.push_back(Cpu);
  std::vector<TCount> Counts(Processors.size());
  std::vector<std::thread> Threads;
  for (size_t I = 0; I < Processors.size(); ++I)
    Threads.emplace_back([&, I] {
      cpu_set_t One;
      CPU_ZERO(&One);
      CPU_SET(Processors[I], &One);
      pthread_setaffinity_np(pthread_self(), sizeof(One), &One);
      Counts[I] = SpinAndCount(std::chrono::duration<double>(Seconds));
    });
  for (std::thread& Thread : Threads) Thread.join();
  THostPauses Result;
  Result.Processors = int32_t(Processors.size());
  for (const TCount& Count : Counts) {
    // Example: two processors over 2 s that lose 0.1 s and 0.3 s give 0.05 + 0.15 = 0.2. Dividing
    // by 2 gives 0.1, shown as 10.0%.
    Result.LostShare += std::chrono::duration<double>(Count.Lost).count() / Seconds;
    Result.LongPerSecond += double(Count.Long) / Seconds;
    Result.MillisecondPerSecond += double(Count.Millisecond) / Seconds;
  }
  if (Result.Processors > 0) {
    Result.LostShare /= Result.Processors;
    Result.LongPerSecond /= Result.Processors;
    Result.MillisecondPerSecond /= Result.Processors;
  }
  return Result;
}
