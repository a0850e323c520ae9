#include "vcontrols/imaging/waitpolicy.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <thread>

namespace vcwait {

namespace {

// Rounds between two looks at the clock, and between two yields.
constexpr int32_t ClockRounds = 16;
constexpr int32_t YieldRounds = 64;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// The kernel's wait on an address of this process only: returns when the word no longer holds
// Expected (at once if it already does not), on a wake-up, or on a signal.
void Sleep(int32_t& Word, int32_t Expected) {
  syscall(SYS_futex, &Word, FUTEX_WAIT_PRIVATE, Expected, nullptr, nullptr, 0);
}

void WakeAll(int32_t& Word) {
  syscall(SYS_futex, &Word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Runs of effects in progress: a waiter reads it only when its short spin is over.
std::atomic<int32_t> GBusy{0};

}  // namespace

void BeginBusy() {
  GBusy.fetch_add(1, std::memory_order_relaxed);
}

void EndBusy() {
  GBusy.fetch_sub(1, std::memory_order_relaxed);
}

int32_t Await(int32_t& Word, int32_t& Sleepers, TReady Ready, int32_t Argument,
              std::chrono::microseconds Spin) {
  const std::atomic_ref<int32_t> Shared(Word);
  int32_t Value = Shared.load(std::memory_order_acquire);
  if (Ready(Value, Argument)) return Value;
  const auto Start = std::chrono::steady_clock::now();
  for (int32_t Round = 1;; ++Round) {
    Pause();
    Value = Shared.load(std::memory_order_acquire);
    if (Ready(Value, Argument)) return Value;
    if (Round % YieldRounds == 0) std::this_thread::yield();
    if (Round % ClockRounds == 0) {
      const auto Spent = std::chrono::steady_clock::now() - Start;
      if (Spent >= Spin && (Spent >= BusySpinTime || GBusy.load(std::memory_order_relaxed) == 0)) break;
    }
  }
  const std::atomic_ref<int32_t> SharedSleepers(Sleepers);
  for (;;) {
    SharedSleepers.fetch_add(1, std::memory_order_seq_cst);
    Value = Shared.load(std::memory_order_seq_cst);
    if (!Ready(Value, Argument)) Sleep(Word, Value);
    SharedSleepers.fetch_sub(1, std::memory_order_relaxed);
    Value = Shared.load(std::memory_order_acquire);
    if (Ready(Value, Argument)) return Value;
  }
}

void Changed(int32_t& Word, int32_t& Sleepers) {
  if (std::atomic_ref<int32_t>(Sleepers).load(std::memory_order_seq_cst) != 0) WakeAll(Word);
}

void Store(int32_t& Word, int32_t& Sleepers, int32_t Value) {
  std::atomic_ref<int32_t>(Word).store(Value, std::memory_order_seq_cst);
  Changed(Word, Sleepers);
}

}  // namespace vcwait
