// The effects' worker pool. Each worker has its own slot holding the number of the last job
// posted to it, so a job wakes exactly the workers it asks for.
//
// A job's bands are dealt out before it starts: the caller and each worker it asks for get a run
// of consecutive bands of their own, the same run for the same band count, and take them from the
// front. Jobs that cut the picture the same way (the steps of one frame) so give each thread the
// same rows step after step, and those rows are still in that processor's cache when the next
// step reads them. A thread that is done with its own run takes bands from the back of the
// others' runs, so a thread that is late (its processor busy with something else, or still
// waking) holds the job up by what it has begun, never by bands it has not started.
//
// Each run is claimed through one word that holds the job's number, the end of the run and its
// next band: a worker that wakes late, after its job is over, finds another job's number there (or
// an empty run) and claims nothing, so the caller waits only for bands in progress, never for a
// worker that is still waking. A worker reads the job's function only after it has claimed one
// of its bands, and the caller cannot finish the job before that band is done. Workers and the
// caller wait as every effect thread waits (see waitpolicy.h): a short spin, which catches the
// next step of a frame's effects, then a sleep, so that between frames the workers take no
// processor time.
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
// The same for a streaming pass: measured on the live picture (1280 x 720, a flip and a contrast
// change, four processors), these passes on every processor cost a third of a millisecond more
// processor time a frame than on one, for a tenth of a millisecond less waiting.
constexpr int64_t AutomaticStreamingBytes = 3 * 1024 * 1024;
// Bands a job is cut into per thread, at most, and the smallest band worth a claim of its own
// beyond one per thread. The processors of a virtual machine do not run at one speed: a
// processor whose host is busy ran the same rows up to twice as slowly as its neighbours, and
// which one changes from second to second. Bands of a sixteenth of a megabyte let the threads
// that are done take the slow one's last bands (the whole chain of effects on six threads took
// 7% less, in the median, than with bands of a quarter of a megabyte, two per thread).
constexpr int32_t BandsPerThread = 8;
constexpr int64_t MinimumBandBytes = 64 * 1024;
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

// A run's claim word: job number in the high 32 bits, the end of the run (one past its last band)
// in the next 16, its next band in the low 16. The owner takes the next band by adding one, a
// thief the last by taking one off the end.
constexpr uint64_t ClaimWord(uint32_t Job, int32_t End, int32_t Next) {
  return uint64_t(Job) << 32 | uint64_t(uint32_t(End)) << 16 | uint64_t(uint32_t(Next));
}
constexpr uint64_t ClaimEndUnit = uint64_t(1) << 16;

// A band of job Job taken from the front (Owner) or the back of the run whose word is Claim, or
// -1 when the run has no band of that job left.
int32_t TakeBand(std::atomic<uint64_t>& Claim, uint32_t Job, bool Owner) {
  uint64_t Observed = Claim.load(std::memory_order_acquire);
  for (;;) {
    const int32_t End = int32_t((Observed >> 16) & 0xFFFF), Next = int32_t(Observed & 0xFFFF);
    if (uint32_t(Observed >> 32) != Job || Next >= End) return -1;
    const uint64_t Taken = Owner ? Observed + 1 : Observed - ClaimEndUnit;
    if (Claim.compare_exchange_weak(Observed, Taken, std::memory_order_acq_rel, std::memory_order_acquire))
      return Owner ? Next : End - 1;
  }
}

}  // namespace

struct TvcBandPool::TWorkers {
  TWorkers() : Slots(MaximumThreads), Runs(MaximumThreads + 1) {}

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
        // Not a restore: a thread the system refuses (std::system_error, or no memory for its
        // stack) is no error for the effects, which run their bands on the threads they have.
        StartFailed = true;
      }
    }
    return std::min(Wanted, int32_t(Threads.size()));
  }

  // Runs the bands of job Job in run Home (0: the caller's, else worker slot Home - 1's), then
  // what is left of the other runs, the nearest first; then counts them off at once.
  void RunBands(uint32_t Job, int32_t Home) {
    int32_t Done = 0;
    for (int32_t Band; (Band = TakeBand(Runs[size_t(Home)].Claim, Job, true)) >= 0; ++Done)
      RunBand(Function, Context, Band);
    // Read after this thread's own run: a count from a later job (when this one is over) only
    // changes which runs are looked at, and none of them has a band of this job left.
    const int32_t Count = Participants.load(std::memory_order_acquire);
    for (int32_t Offset = 1; Offset < Count; ++Offset) {
      std::atomic<uint64_t>& Claim = Runs[size_t((Home + Offset) % Count)].Claim;
      for (int32_t Band; (Band = TakeBand(Claim, Job, false)) >= 0; ++Done) RunBand(Function, Context, Band);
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
      Seen = uint32_t(Slot.AwaitChange(int32_t(Seen), vcwait::IdleSpinTime));
      if (Stopping.load(std::memory_order_relaxed)) return;
      WakePair(2 * Index + 1);
      RunBands(Seen, Index + 1);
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
  // The runs of bands of the caller (0) and of each worker (its slot + 1), each claimed through
  // a word in a cache line of its own, and how many of them the current job deals out.
  struct alignas(64) TRun {
    std::atomic<uint64_t> Claim{0};
  };
  std::vector<TRun> Runs;
  std::atomic<int32_t> Participants{0};
  // Bands not yet done.
  TvcWaitWord Remaining;
  // Workers the last post reached (the wake-up tree stops there), and the caller's holds.
  std::atomic<int32_t> Posted{0};
  std::atomic<int32_t> Holds{0};
};

TvcBandPool::TvcBandPool() = default;
TvcBandPool::~TvcBandPool() = default;

int32_t TvcBandPool::ThreadCount(int64_t Units, int64_t UnitBytes, TWork Work) const {
  if (Units <= 1) return 1;
  const int32_t Setting = vcEffectThreads();
  int64_t Count = Setting > 0 ? Setting : ProcessorCount();
  const int64_t PerThread = Work == TWork::Streaming ? AutomaticStreamingBytes : AutomaticBandBytes;
  if (Setting == 0) Count = std::min(Count, std::max<int64_t>(1, Units * UnitBytes / PerThread));
  return int32_t(std::min(Count, Units));
}

int32_t TvcBandPool::BandCount(int64_t Units, int64_t UnitBytes, TWork Work) const {
  const int32_t Threads = ThreadCount(Units, UnitBytes, Work);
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
  // Until the release, the waits of the pool's threads (and of every effect thread) are the
  // short ones within a frame: they spin longer before they sleep.
  vcwait::BeginBusy();
  return true;
}

void TvcBandPool::Release() {
  vcwait::EndBusy();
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
  // Runs of nearly equal length, in band order: with a whole number of bands per thread (see
  // BandCount) a thread's run covers the same units whatever that number is.
  const int32_t Participants = Helpers + 1;
  Workers.Participants.store(Participants, std::memory_order_relaxed);
  for (int32_t Run = 0; Run < Participants; ++Run) {
    const int32_t First = vcBandStart(Count, Participants, Run),
                  End = vcBandStart(Count, Participants, Run + 1);
    Workers.Runs[size_t(Run)].Claim.store(ClaimWord(Job, End, Run == 0 && CallerFirst ? First + 1 : First),
                                          std::memory_order_release);
  }
  Workers.Post(Job, Helpers);
  if (CallerFirst) RunBand(Function, Context, 0);
  Workers.RunBands(Job, 0);
  Workers.Finish();
  ReturnWorkers();
}
