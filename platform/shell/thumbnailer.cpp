/*
 * Runs GetThumbnail on worker threads that share one mutex-guarded queue, a set of paths already
 * asked for and a result list. A generation number lets CancelAll disown jobs that are still
 * running. A message is posted only when the result list goes from empty to non-empty, so the view
 * must call TakeResults before it is told again.
 */
#include "platform/shell/thumbnailer.h"

#include <algorithm>

#include "platform/user/message.h"

TThumbnailer::TThumbnailer(HWND Window, UINT Message, TThumbnailSize Size, int Threads)
    : FWindow(Window), FMessage(Message), FSize(Size) {
  // hardware_concurrency may report 0, so at least one thread is started.
  if (Threads <= 0) Threads = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int Index = 0; Index < Threads; ++Index) FThreads.emplace_back([this] { Work(); });
}

TThumbnailer::~TThumbnailer() {
  {
    std::lock_guard Lock(FMutex);
    FStopping = true;
    // Waiting jobs are dropped; jobs in progress finish inside GetThumbnail before join returns.
    FJobs.clear();
  }
  FWake.notify_all();
  for (std::thread& Thread : FThreads) Thread.join();
}

void TThumbnailer::Request(uint64_t Tag, const std::string& Path, int64_t MTime) {
  {
    std::lock_guard Lock(FMutex);
    // A second request for a path still queued or running is dropped, along with its Tag.
    if (!FAsked.insert(Path).second) return;
    FJobs.push_back(TJob{Tag, Path, MTime, FGeneration});
  }
  FWake.notify_one();
}

void TThumbnailer::CancelAll() {
  std::lock_guard Lock(FMutex);
  // Running jobs keep the old generation, so their results are discarded when they finish.
  ++FGeneration;
  FJobs.clear();
  FAsked.clear();
  FResults.clear();
}

std::vector<TThumbnailer::TResult> TThumbnailer::TakeResults() {
  std::lock_guard Lock(FMutex);
  std::vector<TResult> Taken;
  Taken.swap(FResults);
  return Taken;
}

size_t TThumbnailer::Pending() {
  std::lock_guard Lock(FMutex);
  return FJobs.size() + size_t(FBusy);
}

void TThumbnailer::WaitIdle() {
  std::unique_lock Lock(FMutex);
  FIdle.wait(Lock, [this] { return FJobs.empty() && FBusy == 0; });
}

void TThumbnailer::Work() {
  std::unique_lock Lock(FMutex);
  for (;;) {
    FWake.wait(Lock, [this] { return FStopping || !FJobs.empty(); });
    if (FStopping) return;
    // The newest request first: what the view painted last is what the user looks at.
    TJob Job = std::move(FJobs.back());
    FJobs.pop_back();
    ++FBusy;
    Lock.unlock();
    TThumbnail Made = GetThumbnail(Job.Path, Job.MTime, FSize);
    Lock.lock();
    --FBusy;
    // Asked again after this, the file is made again (a view may want it at another size).
    if (Job.Generation == FGeneration) FAsked.erase(Job.Path);
    if (Job.Generation == FGeneration && !FStopping) {
      TResult Result{Job.Tag, Job.Path, std::nullopt};
      if (Made.State != TThumbnailState::Failed) Result.Picture = std::move(Made.Picture);
      const bool First = FResults.empty();
      FResults.push_back(std::move(Result));
      if (First && FWindow) PostMessageA(FWindow, FMessage, 0, 0);
    }
    if (FJobs.empty() && FBusy == 0) FIdle.notify_all();
  }
}
