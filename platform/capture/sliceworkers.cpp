#include "platform/capture/sliceworkers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct TSliceWorkers::TState {
  int Extra = 0;
  std::mutex JobLock;  // held by the thread whose job has the workers
  std::mutex Lock;     // guards everything below but Next
  std::condition_variable Wake, Done;
  std::vector<std::thread> Threads;
  TSliceFunction Function = nullptr;  // the job's task, null between jobs
  const void* Context = nullptr;
  int Count = 0;
  uint64_t Generation = 0;
  int Finished = 0;  // slices of the job done
  // Workers that took the job and may still claim slices: the counter below is reset for the
  // next job only when none is left, so a late worker never claims a slice of the next job for
  // the last one's task.
  int Busy = 0;
  bool Stop = false;
  std::atomic<int> Next{0};
};

TSliceWorkers::TSliceWorkers(int Extra) : FState(std::make_unique<TState>()) {
  FState->Extra = std::max(0, Extra);
}

TSliceWorkers::~TSliceWorkers() {
  {
    std::lock_guard<std::mutex> Guard(FState->Lock);
    FState->Stop = true;
  }
  FState->Wake.notify_all();
  for (std::thread& Thread : FState->Threads) Thread.join();
}

int TSliceWorkers::Threads() const {
  return FState->Extra + 1;
}

int TSliceWorkers::RunSlices(TSliceFunction Function, const void* Context, int Count) {
  int Ran = 0;
  for (int Slice = FState->Next.fetch_add(1); Slice < Count; Slice = FState->Next.fetch_add(1)) {
    Function(Context, Slice);
    ++Ran;
  }
  return Ran;
}

void TSliceWorkers::Work() {
  TState& State = *FState;
  uint64_t Seen = 0;
  std::unique_lock<std::mutex> Guard(State.Lock);
  for (;;) {
    State.Wake.wait(Guard, [&] { return State.Stop || State.Generation != Seen; });
    if (State.Stop) return;
    Seen = State.Generation;
    const TSliceFunction Function = State.Function;
    const void* Context = State.Context;
    const int Count = State.Count;
    ++State.Busy;
    Guard.unlock();
    const int Ran = Function ? RunSlices(Function, Context, Count) : 0;
    Guard.lock();
    --State.Busy;
    State.Finished += Ran;
    State.Done.notify_all();
  }
}

void TSliceWorkers::Dispatch(int Count, TSliceFunction Function, const void* Context) {
  TState& State = *FState;
  std::unique_lock<std::mutex> Job(State.JobLock, std::try_to_lock);
  if (Count <= 1 || State.Extra == 0 || !Job.owns_lock()) {
    for (int Slice = 0; Slice < Count; ++Slice) Function(Context, Slice);
    return;
  }
  {
    std::unique_lock<std::mutex> Guard(State.Lock);
    const size_t Wanted = size_t(std::min(State.Extra, Count - 1));
    while (State.Threads.size() < Wanted) State.Threads.emplace_back([this] { Work(); });
    State.Done.wait(Guard, [&] { return State.Busy == 0; });
    State.Function = Function;
    State.Context = Context;
    State.Count = Count;
    State.Finished = 0;
    State.Next.store(0);
    ++State.Generation;
  }
  State.Wake.notify_all();
  const int Ran = RunSlices(Function, Context, Count);
  std::unique_lock<std::mutex> Guard(State.Lock);
  State.Finished += Ran;
  State.Done.wait(Guard, [&] { return State.Finished == Count; });
  State.Function = nullptr;
  State.Context = nullptr;
  State.Count = 0;
}

namespace {

// The processors this program may run on: a program held to four of eight cores cuts a frame
// into four slices, not eight that would take turns on the same cores.
int UsableProcessors() {
  cpu_set_t Set;
  if (sched_getaffinity(0, sizeof Set, &Set) == 0) return std::max(1, CPU_COUNT(&Set));
  return std::max(1, int(std::thread::hardware_concurrency()));
}

}  // namespace

TSliceWorkers& SharedSliceWorkers() {
  static TSliceWorkers Workers(std::clamp(UsableProcessors() - 1, 0, 7));
  return Workers;
}
