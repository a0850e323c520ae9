#pragma once
// Threads that convert the slices of one frame side by side. A conversion whose rows do not
// depend on each other is cut into horizontal slices: the calling thread converts slices itself,
// the workers convert the rest, and Run returns when every slice is done.
//
// The program's converters share one set of workers (SharedSliceWorkers): the live camera, the
// decompressors and the movie reader may convert on several threads at once. The workers take one
// job at a time; a job asked for while another thread's job has them runs on its caller's thread
// alone, slice after slice. A slice must not throw and must give the same bytes whichever thread
// runs it. The workers start on the first job that wants them and stay until the set is
// destroyed; they sleep between jobs.

#include <memory>

class TSliceWorkers {
 public:
  // At most Extra threads besides the caller's.
  explicit TSliceWorkers(int Extra);
  ~TSliceWorkers();
  TSliceWorkers(const TSliceWorkers&) = delete;
  TSliceWorkers& operator=(const TSliceWorkers&) = delete;

  // Threads a job may use, the caller's included.
  int Threads() const;

  // Runs Task(Slice) for Slice = 0 ... Count - 1 and returns when all have run. Nothing is
  // allocated for the job.
  template <class TTask>
  void Run(int Count, const TTask& Task) {
    Dispatch(Count, &Invoke<TTask>, &Task);
  }

 private:
  struct TState;
  using TSliceFunction = void (*)(const void* Context, int Slice);
  template <class TTask>
  static void Invoke(const void* Context, int Slice) {
    (*static_cast<const TTask*>(Context))(Slice);
  }
  void Dispatch(int Count, TSliceFunction Function, const void* Context);
  void Work();
  // Claims slices of the job until none is left; returns how many it ran.
  int RunSlices(TSliceFunction Function, const void* Context, int Count);

  std::unique_ptr<TState> FState;
};

// The workers of every frame converter: one thread per processor the program may run on besides
// the caller's, at most seven (a frame's conversion gains little beyond that).
TSliceWorkers& SharedSliceWorkers();
