/*
 * Runs inotify on a thread of its own, which turns kernel events into tags in a shared changed set
 * and posts one window message for each batch. Watch and Unwatch keep two maps under FMutex, tag
 * to watch descriptor and back, and the thread takes the same mutex while it records events.
 * TakeChanged empties the set, which rearms the message. A pipe wakes the thread, so the
 * destructor can stop it before closing the descriptors.
 */
#include "platform/shell/folderwatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/user/message.h"

namespace {

// IN_DELETE_SELF and IN_MOVE_SELF report the watched folder itself going away; with IN_ONLYDIR, a
// path that is not a folder cannot be watched.
constexpr uint32_t WatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                   IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

TFolderWatcher::TFolderWatcher(HWND Window, UINT Message) : FWindow(Window), FMessage(Message) {
  FNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FNotify < 0) return;
  // Without the wake pipe the thread could never be stopped, so no thread starts and Available
  // reports false.
  if (::pipe2(FWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(FNotify);
    FNotify = -1;
    return;
  }
  FThread = std::thread([this] { Run(); });
}

// One byte on the pipe makes poll in Run wake with the pipe readable, which ends the thread; it
// must be joined before the descriptors it polls are closed.
TFolderWatcher::~TFolderWatcher() {
  if (FThread.joinable()) {
    const char Stop = 1;
    while (::write(FWakePipe[1], &Stop, 1) < 0 && errno == EINTR) {
    }
    FThread.join();
  }
  for (int Descriptor : {FNotify, FWakePipe[0], FWakePipe[1]})
    if (Descriptor >= 0) ::close(Descriptor);
}

bool TFolderWatcher::Watch(uintptr_t Tag, const std::string& Folder) {
  if (FNotify < 0) return false;
  // Tag's old watch goes first, so a failed add leaves Tag watching nothing and returns false.
  Unwatch(Tag);
  // inotify gives back the existing descriptor for a folder already watched, and the lookup below
  // relies on this.
  const int Watch = inotify_add_watch(FNotify, Folder.c_str(), WatchedEvents);
  if (Watch < 0) return false;
  std::lock_guard Lock(FMutex);
  // One folder watched under two tags shares the kernel's watch: the later tag wins it.
  if (auto Old = FTagOfWatch.find(Watch); Old != FTagOfWatch.end()) FWatchOfTag.erase(Old->second);
  FTagOfWatch[Watch] = Tag;
  FWatchOfTag[Tag] = Watch;
  return true;
}

void TFolderWatcher::Unwatch(uintptr_t Tag) {
  std::lock_guard Lock(FMutex);
  auto Found = FWatchOfTag.find(Tag);
  if (Found == FWatchOfTag.end()) return;
  inotify_rm_watch(FNotify, Found->second);
  FTagOfWatch.erase(Found->second);
  FWatchOfTag.erase(Found);
  // Its pending change goes too, so a later TakeChanged does not report this tag.
  FChanged.erase(Tag);
}

void TFolderWatcher::UnwatchAll() {
  std::lock_guard Lock(FMutex);
  for (const auto& [Tag, Watch] : FWatchOfTag) inotify_rm_watch(FNotify, Watch);
  FWatchOfTag.clear();
  FTagOfWatch.clear();
  FChanged.clear();
}

std::set<uintptr_t> TFolderWatcher::TakeChanged() {
  std::lock_guard Lock(FMutex);
  std::set<uintptr_t> Taken;
  Taken.swap(FChanged);
  return Taken;
}

void TFolderWatcher::Run() {
  alignas(inotify_event) char Buffer[16384];
  for (;;) {
    pollfd Waits[2] = {{FNotify, POLLIN, 0}, {FWakePipe[0], POLLIN, 0}};
    if (::poll(Waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe wins over pending events: once the destructor has written, the thread returns
    // without reading them.
    if (Waits[1].revents) return;
    for (;;) {
      const ssize_t Got = ::read(FNotify, Buffer, sizeof Buffer);
      // The descriptor is non-blocking, so a drained queue ends this loop instead of waiting.
      if (Got <= 0) break;
      std::lock_guard Lock(FMutex);
      const bool WasQuiet = FChanged.empty();
      // Each record is a header followed by Event->len bytes of name; parsing stops when fewer
      // bytes than a header remain.
      for (ssize_t Offset = 0; Offset + ssize_t(sizeof(inotify_event)) <= Got;) {
        const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + Offset);
        Offset += ssize_t(sizeof(inotify_event) + Event->len);
        // A lost queue (too many changes at once) means anything may have changed.
        if (Event->mask & IN_Q_OVERFLOW) {
          for (const auto& Watched : FWatchOfTag) FChanged.insert(Watched.first);
          continue;
        }
        if (auto Found = FTagOfWatch.find(Event->wd); Found != FTagOfWatch.end())
          FChanged.insert(Found->second);
      }
      // A message goes out only when the set turns from empty to non-empty; until the view calls
      // TakeChanged, further events only add tags.
      const bool Post = WasQuiet && !FChanged.empty();
      if (Post && FWindow) PostMessageA(FWindow, FMessage, 0, 0);
    }
  }
}
