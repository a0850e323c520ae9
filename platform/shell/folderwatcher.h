#pragma once
// Watching folders for changes other programs make (files added, removed, renamed, rewritten),
// with inotify, on a thread of its own. A change in a watched folder posts Message to Window once
// until the view takes the changes (TakeChanged: the tags of the folders that changed), so a
// burst of thousands of changes costs one message; the view then reads the folder again. A
// watched folder that is removed or moved away is reported the same way.
//
// The thread touches nothing but PostMessage; destroying the watcher stops and joins it.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/rtl/wintypes.h"

class TFolderWatcher {
 public:
  TFolderWatcher(HWND Window, UINT Message);
  ~TFolderWatcher();
  TFolderWatcher(const TFolderWatcher&) = delete;
  TFolderWatcher& operator=(const TFolderWatcher&) = delete;

  // Whether the system lets this program watch folders at all.
  bool Available() const { return FNotify >= 0; }
  // Watches Folder under Tag (replacing what Tag watched); false when it cannot be watched.
  bool Watch(uintptr_t Tag, const std::string& Folder);
  void Unwatch(uintptr_t Tag);
  void UnwatchAll();
  // The tags whose folders changed since the last call; a new message comes with the next change.
  std::set<uintptr_t> TakeChanged();

 private:
  void Run();

  HWND FWindow;
  UINT FMessage;
  int FNotify = -1;
  int FWakePipe[2] = {-1, -1};
  std::mutex FMutex;
  std::map<int, uintptr_t> FTagOfWatch;
  std::map<uintptr_t, int> FWatchOfTag;
  std::set<uintptr_t> FChanged;
  std::thread FThread;
};
