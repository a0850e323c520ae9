#pragma once
// How the effects' threads wait for each other: the pool's workers for their next job, the
// caller for the last band of a job, a group of following rows for the group above it. All of
// them wait the same way, on a 32-bit word that another thread changes:
//
// - first they spin, for a bounded time (SpinTime) rather than a number of rounds, since a pause
//   instruction takes a few nanoseconds on one processor and over a hundred on another (and in a
//   virtual machine), and a waiter that spins longer than a wake-up through the kernel would cost
//   only burns processor time that the program and other programs need; now and then the spinner
//   yields, so that on a busy machine the thread it waits for gets a processor;
// - then they sleep in the kernel until the word changes.
//
// While the effects of a frame run (between TvcBandPool::Hold and Release), the waits are short
// and follow each other closely, and waking a thread from its sleep costs more than most of
// them (in a virtual machine on a busy host, the sponge's moves, which slept once per group of
// rows, ran slower on six threads than on one). So while a frame's effects run, a waiter spins
// for up to BusySpinTime before it sleeps; between frames it spins for SpinTime only, and the
// workers take no processor time. A worker that waits for its next job outside a frame's effects
// spins for IdleSpinTime only: long enough for the next job of the same effect, and every
// microsecond more is spent by each worker after every job (the live picture's effects, a flip
// and a contrast at thirty frames a second, spent a tenth of the program's processor time in
// spinning workers).
//
// Beside each word stands a count of its sleepers, and a change calls the kernel only when that
// count is not zero: a word changes many times a frame, and almost always nobody sleeps on it.
// The waiter counts itself in before its last look at the word, and the changer stores the word
// before it looks at the count (both in one total order), so either the waiter sees the change
// or the changer sees the waiter.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vcwait {

// How long a waiter spins before it sleeps: about what a sleep and a wake-up cost on a virtual
// machine, and longer than the gap between two steps of one frame's effects.
inline constexpr std::chrono::microseconds SpinTime{50};
// How long a waiter spins while a frame's effects run (see BeginBusy).
inline constexpr std::chrono::microseconds BusySpinTime{1000};
// How long a worker waiting for its next job spins outside a frame's effects: an effect of
// several jobs posts its next within a few microseconds.
inline constexpr std::chrono::microseconds IdleSpinTime{10};

// A run of effects begins or ends (TvcBandPool::Hold and Release); runs may overlap and nest.
void BeginBusy();
void EndBusy();

// Whether the value a waiter sees is the one it waits for (Argument: what the waiter passed).
using TReady = bool (*)(int32_t Value, int32_t Argument);

// Waits until Ready(Word, Argument) and returns the value of Word that satisfied it, spinning
// for Spin first (for BusySpinTime while a frame's effects run).
int32_t Await(int32_t& Word, int32_t& Sleepers, TReady Ready, int32_t Argument,
              std::chrono::microseconds Spin = SpinTime);
// Wakes the sleepers of Word, if any (after the caller changed it).
void Changed(int32_t& Word, int32_t& Sleepers);

// Stores Value into Word and wakes its sleepers.
void Store(int32_t& Word, int32_t& Sleepers, int32_t Value);

inline bool Differs(int32_t Value, int32_t Seen) {
  return Value != Seen;
}
inline bool AtLeast(int32_t Value, int32_t Minimum) {
  return Value >= Minimum;
}
inline bool AtMost(int32_t Value, int32_t Maximum) {
  return Value <= Maximum;
}

}  // namespace vcwait

// A word to wait on with its count of sleepers, in a cache line of its own: a word that one
// thread waits on and another writes should share its line with nothing else that is written.
struct alignas(64) TvcWaitWord {
  int32_t Value = 0;
  int32_t Sleepers = 0;

  int32_t Load(std::memory_order Order = std::memory_order_acquire) {
    return std::atomic_ref<int32_t>(Value).load(Order);
  }
  void Store(int32_t NewValue) { vcwait::Store(Value, Sleepers, NewValue); }
  // Stores without waking anyone (nobody waits yet, or a later change wakes them).
  void Set(int32_t NewValue) { std::atomic_ref<int32_t>(Value).store(NewValue, std::memory_order_seq_cst); }
  // Subtracts Amount and answers the value before; wakes nobody (see Changed).
  int32_t Subtract(int32_t Amount) {
    return std::atomic_ref<int32_t>(Value).fetch_sub(Amount, std::memory_order_seq_cst);
  }
  void Changed() { vcwait::Changed(Value, Sleepers); }
  int32_t AwaitChange(int32_t Seen, std::chrono::microseconds Spin = vcwait::SpinTime) {
    return vcwait::Await(Value, Sleepers, &vcwait::Differs, Seen, Spin);
  }
  int32_t AwaitAtLeast(int32_t Minimum) { return vcwait::Await(Value, Sleepers, &vcwait::AtLeast, Minimum); }
  int32_t AwaitAtMost(int32_t Maximum) { return vcwait::Await(Value, Sleepers, &vcwait::AtMost, Maximum); }
};
