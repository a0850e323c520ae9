#pragma once
// Thumbnails made off the user-interface thread: a view asks for the thumbnails of the files it
// paints, threads of their own (one per processor) read them from the desktop's cache or make
// them, and the view is told by a message that results wait; it takes them on its own thread.
// The latest requests are served first, so what was scrolled into sight last comes first; a
// request for a file already waiting or being made is not made twice.
//
// Nothing here touches a window but PostMessage; the view must outlive nothing: destroying the
// thumbnailer stops and joins its threads, dropping what was not done.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/wintypes.h"
#include "platform/shell/thumbnailcache.h"

class TThumbnailer {
 public:
  struct TResult {
    uint64_t Tag = 0;
    std::string Path;
    // Nothing for a file without a thumbnail (not a picture, damaged).
    std::optional<TBgraImage> Picture;
  };

  // Message is posted to Window (wParam 0) when the first result of a batch is ready.
  // Threads 0: as many as the machine has processors.
  TThumbnailer(HWND Window, UINT Message, TThumbnailSize Size, int Threads = 0);
  ~TThumbnailer();
  TThumbnailer(const TThumbnailer&) = delete;
  TThumbnailer& operator=(const TThumbnailer&) = delete;

  // Asks for the thumbnail of Path (modified at MTime); Tag comes back with the result.
  void Request(uint64_t Tag, const std::string& Path, int64_t MTime);
  // Drops every request and every result not yet taken (the view shows another folder).
  void CancelAll();
  std::vector<TResult> TakeResults();
  // Requests waiting or being made (for tests and benchmarks).
  size_t Pending();
  // Blocks until every request is done (tests and benchmarks).
  void WaitIdle();

 private:
  struct TJob {
    uint64_t Tag;
    std::string Path;
    int64_t MTime;
    uint64_t Generation;
  };
  void Work();

  HWND FWindow;
  UINT FMessage;
  TThumbnailSize FSize;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FIdle;
  std::deque<TJob> FJobs;
  std::set<std::string> FAsked;
  std::vector<TResult> FResults;
  uint64_t FGeneration = 0;
  int FBusy = 0;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};
