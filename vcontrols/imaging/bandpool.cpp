// The effects' worker pool. Each worker has its own slot holding the number of the last job
// posted to it, so a job wakes exactly the workers it asks for. Bands are claimed from one word
// that holds the job's number, its band count and the next band: a worker that wakes late, after
// its job is over, finds another job's number there and claims nothing, so the caller waits only
// for bands in progress, never for a worker that is still waking. A worker reads the job's
// function only after it has claimed one of its bands, and the caller cannot finish the job
// before that band is done. Workers and the caller wait as every effect thread waits (see
// waitpolicy.h): a short spin, which catches the next step of a frame's effects, then a sleep,
// so that between frames the workers take no processor time.
//
// Waking a sleeping thread is a system call of some microseconds (tens in a virtual machine), so
// the caller does not wake every worker itself: it wakes the first, and each worker that takes a
// job wakes the two after it in slot order (a binary tree), so the wake-ups run in parallel and
// the caller starts its own bands after one call. A worker nobody woke (its waker had already
// seen a newer job for fewer workers) keeps its posted number and sleeps on; nothing waits for it.

#include "vcontrols/imaging/bandpool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "vcontrols/imaging/waitpolicy.h"

namespace {

// Hard limits: no more threads than this, and with the automatic setting, no band of fewer
// bytes than this (waking a thread costs a few microseconds; a band should be worth it).
constexpr int32_t MaximumThreads = 64;
constexpr int64_t AutomaticBandBytes = 96 * 1024;
// Bands a job is cut into per thread, at most, and the smallest band worth a claim of its own
// beyond one per thread.
constexpr int32_t BandsPerThread = 2;
constexpr int64_t MinimumBandBytes = 256 * 1024;
int32_t SettingFromEnvironment() {
  const char* Value = std::getenv("KORCAM_EFFECT_THREADS");
  if (!Value || !*Value) return 0;
  char* End = nullptr;
  const long Count = std::strtol(Value, &End, 10);
  if (*End != '\0' || Count < 0) return 0;
  return int32_t(std::min<long>(Count, MaximumThreads));
}

std::atomic<int32_t>& Setting() {
  static std::atomic<int32_t> Setting{SettingFromEnvironment()};
  return Setting;
}

// The processors this process may run on (a pinned benchmark or a CI runner limited to a few
// cores sees those only).
int32_t ProcessorCount() {
  static const int32_t Count = [] {
    cpu_set_t Set;
    if (sched_getaffinity(0, sizeof(Set), &Set) == 0) return std::max(1, CPU_COUNT(&Set));
    return int32_t(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return std::min(Count, MaximumThreads);
}

}  // namespace

int32_t vcEffectThreads() {
  return Setting().load(std::memory_order_relaxed);
}

int32_t vcSetEffectThreads(int32_t Count) {
  return Setting().exchange(std::clamp(Count, 0, MaximumThreads), std::memory_order_relaxed);
}

namespace {

// A band that throws has no one to report to: end the program at the throw rather than unwind
// through a worker or leave the other bands running on a half-finished picture.
void RunBand(void (*Function)(const void*, int32_t), const void* Context, int32_t Band) noexcept {
  Function(Context, Band);
}

// The claim word: job number in the high 32 bits, band count in the next 16, next band in the
// low 16.
constexpr uint64_t ClaimWord(uint32_t Job, int32_t Count, int32_t Next) {
  return uint64_t(Job) << 32 | uint64_t(uint32_t(Count)) << 16 | uint64_t(uint32_t(Next));
}

}  // namespace

struct TvcBandPool::TWorkers {
  TWorkers() : Slots(MaximumThreads) {}

  ~TWorkers() {
    Stopping.store(true, std::memory_order_relaxed);
    for (size_t I = 0; I < Threads.size(); ++I) Slots[I].Store(Slots[I].Load() + 1);
    for (std::thread& Thread : Threads) Thread.join();
  }

  // Starts workers until there are Wanted of them, within the slots (or until starting one fails:
  // then the pool makes do with those it has, and the caller runs the rest of each job itself).
  int32_t Ensure(int32_t Wanted) {
    Wanted = std::min(Wanted, int32_t(Slots.size()));
    while (int32_t(Threads.size()) < Wanted && !StartFailed) {
      const size_t Index = Threads.size();
      try {
        Threads.emplace_back([this, Index] { Work(int32_t(Index)); });
      } catch (...) {
        StartFailed = true;
      }
    }
    return std::min(Wanted, int32_t(Threads.size()));
  }

  // Claims and runs bands of job Job until none is left; then counts them off at once.
  void RunBands(uint32_t Job) {
    int32_t Done = 0;
    uint64_t Observed = Claim.load(std::memory_order_acquire);
    for (;;) {
      const int32_t Count = int32_t((Observed >> 16) & 0xFFFF), Next = int32_t(Observed & 0xFFFF);
      if (uint32_t(Observed >> 32) != Job || Next >= Count) break;
      if (!Claim.compare_exchange_weak(Observed, Observed + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        continue;
      RunBand(Function, Context, Next);
      ++Done;
      Observed = Claim.load(std::memory_order_acquire);
    }
    // The last bands counted off tell the caller (which may be asleep in Finish).
    if (Done > 0 && Remaining.Subtract(Done) == Done) Remaining.Changed();
  }

  // Wakes the workers of slots First and First + 1 when the last post reached them (a worker
  // that spins costs nothing here).
  void WakePair(int32_t First) {
    const int32_t Reached = Posted.load(std::memory_order_relaxed);
    for (int32_t Index = First; Index < First + 2 && Index < Reached; ++Index) Slots[size_t(Index)].Changed();
  }

  void Work(int32_t Index) {
    TvcWaitWord& Slot = Slots[size_t(Index)];
    uint32_t Seen = 0;
    for (;;) {
      Seen = uint32_t(Slot.AwaitChange(int32_t(Seen)));
      if (Stopping.load(std::memory_order_relaxed)) return;
      WakePair(2 * Index + 1);
      RunBands(Seen);
    }
  }

  // Posts job Job to the first Count workers and wakes them (through the tree).
  void Post(uint32_t Job, int32_t Count) {
    Posted.store(Count, std::memory_order_relaxed);
    for (int32_t I = 0; I < Count; ++I) Slots[size_t(I)].Set(int32_t(Job));
    if (Count > 0) Slots[0].Changed();
  }

  // Waits until every band of the current job is done.
  void Finish() { Remaining.AwaitAtMost(0); }

  // One word a worker waits on (the number of the last job posted to it), each in a cache line
  // of its own: a posted worker and its neighbours do not share a line.
  std::vector<TvcWaitWord> Slots;
  std::vector<std::thread> Threads;
  bool StartFailed = false;
  std::atomic<bool> Stopping{false};
  // Numbers the jobs; the same number is posted to the slots and stands in the claim word.
  uint32_t JobNumber = 0;
  // The job's band function: written before its job number is posted, read after a claim.
  TBandFunction Function = nullptr;
  const void* Context = nullptr;
  std::atomic<uint64_t> Claim{0};
  // Bands not yet done.
  TvcWaitWord Remaining;
  // Workers the last post reached (the wake-up tree stops there), and the caller's holds.
  std::atomic<int32_t> Posted{0};
  std::atomic<int32_t> Holds{0};
};

TvcBandPool::TvcBandPool() = default;
TvcBandPool::~TvcBandPool() = default;

int32_t TvcBandPool::ThreadCount(int64_t Units, int64_t UnitBytes) const {
  if (Units <= 1) return 1;
  const int32_t Setting = vcEffectThreads();
  int64_t Count = Setting > 0 ? Setting : ProcessorCount();
  if (Setting == 0) Count = std::min(Count, std::max<int64_t>(1, Units * UnitBytes / AutomaticBandBytes));
  return int32_t(std::min(Count, Units));
}

int32_t TvcBandPool::BandCount(int64_t Units, int64_t UnitBytes) const {
  const int32_t Threads = ThreadCount(Units, UnitBytes);
  if (Threads <= 1) return 1;
  // A whole number of bands per thread: ten bands on eight threads would make two threads run
  // two bands each while the others wait, and a 1280 x 720 frame took as long as twelve bands.
  const int64_t PerThread =
      std::clamp<int64_t>(Units * UnitBytes / (MinimumBandBytes * Threads), 1, BandsPerThread);
  return int32_t(std::min(Units, PerThread * Threads));
}

TvcBandPool& vcEffectBandPool() {
  // Never destroyed: a bitmap held until the end of the program may run its effects after the
  // objects of the program start going; the workers end with the process.
  static TvcBandPool* const Pool = new TvcBandPool;
  return *Pool;
}

bool TvcBandPool::TakeWorkers() {
  bool Taken = false;
  return FTaken.compare_exchange_strong(Taken, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void TvcBandPool::ReturnWorkers() {
  FTaken.store(false, std::memory_order_release);
}

bool TvcBandPool::Hold() {
  if (!TakeWorkers()) return false;
  if (!FWorkers) FWorkers = std::make_unique<TWorkers>();
  TWorkers& Workers = *FWorkers;
  // A number no band claims: a worker that sees it claims nothing, wakes its part of the tree
  // and waits for the next job, spinning first.
  if (Workers.Holds.fetch_add(1, std::memory_order_relaxed) == 0)
    Workers.Post(++Workers.JobNumber, int32_t(Workers.Threads.size()));
  ReturnWorkers();
  return true;
}

void TvcBandPool::Release() {
  if (FWorkers) FWorkers->Holds.fetch_sub(1, std::memory_order_relaxed);
}

int32_t TvcBandPool::WorkerCount() const {
  return FWorkers ? int32_t(FWorkers->Threads.size()) : 0;
}

void TvcBandPool::Dispatch(int32_t Count, TBandFunction Function, const void* Context, bool CallerFirst) {
  if (Count <= 0) return;
  if (Count == 1) return RunBand(Function, Context, 0);
  Count = std::min(Count, 0xFFFF);
  // Never more threads than the setting allows, however many bands there are.
  const int32_t Setting = vcEffectThreads();
  const int32_t Threads = Setting > 0 ? Setting : ProcessorCount();
  if (Threads <= 1) {
    for (int32_t Band = 0; Band < Count; ++Band) RunBand(Function, Context, Band);
    return;
  }
  // Another thread's job has the workers (or this thread's own, should a band ask for a job):
  // this one runs on its caller.
  if (!TakeWorkers()) {
    for (int32_t Band = 0; Band < Count; ++Band) RunBand(Function, Context, Band);
    return;
  }
  if (!FWorkers) FWorkers = std::make_unique<TWorkers>();
  TWorkers& Workers = *FWorkers;
  const int32_t Helpers = Workers.Ensure(std::min(Count, Threads) - 1);
  if (Helpers == 0) {
    ReturnWorkers();
    for (int32_t Band = 0; Band < Count; ++Band) RunBand(Function, Context, Band);
    return;
  }
  const uint32_t Job = ++Workers.JobNumber;
  Workers.Function = Function;
  Workers.Context = Context;
  Workers.Remaining.Set(CallerFirst ? Count - 1 : Count);
  Workers.Claim.store(ClaimWord(Job, Count, CallerFirst ? 1 : 0), std::memory_order_release);
  Workers.Post(Job, Helpers);
  if (CallerFirst) RunBand(Function, Context, 0);
  Workers.RunBands(Job);
  Workers.Finish();
  ReturnWorkers();
}
