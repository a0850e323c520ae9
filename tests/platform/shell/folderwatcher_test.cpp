// Watching folders: a change made by another program is posted once until it is taken, for the
// folder it happened in; a folder no longer watched is quiet.

#include "platform/shell/folderwatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "platform/user/user.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

constexpr UINT Changed = WM_APP + 7;

class FolderWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA Class{};
    Class.lpfnWndProc = [](HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) -> LRESULT {
      if (Message == Changed) ++Posts;
      return DefWindowProcA(Window, Message, WParam, LParam);
    };
    Class.lpszClassName = "KorcamWatcherTest";
    RegisterClassA(&Class);
    Window = CreateWindowExA(0, "KorcamWatcherTest", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Posts = 0;
  }
  void TearDown() override { DestroyWindow(Window); }
  // Handles messages until a change is posted or five seconds pass: the kernel reports on its
  // own time.
  bool WaitForPost() {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG Message{};
    while (Posts == 0 && std::chrono::steady_clock::now() < Deadline) {
      if (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&Message);
      else
        std::this_thread::yield();
    }
    return Posts > 0;
  }
  // Takes the changes posted until Tag is among them, or five seconds pass. The late events of an
  // earlier step (a file's close after its creation) can post first, with no tag or older ones.
  std::set<uintptr_t> TakeUntil(TFolderWatcher& Watcher, uintptr_t Tag) {
    std::set<uintptr_t> Taken;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      Taken.merge(Watcher.TakeChanged());
      if (Taken.count(Tag) || std::chrono::steady_clock::now() >= Deadline) return Taken;
      Posts = 0;
      WaitForPost();
    }
  }
  HWND Window = nullptr;
  static inline int Posts = 0;
};

TEST_F(FolderWatcherTest, ChangesArePostedOnceUntilTaken) {
  TTempFolder First, Second;
  TFolderWatcher Watcher(Window, Changed);
  ASSERT_TRUE(Watcher.Available());
  ASSERT_TRUE(Watcher.Watch(1, First.Path().string()));
  ASSERT_TRUE(Watcher.Watch(2, Second.Path().string()));
  EXPECT_FALSE(Watcher.Watch(3, First.File("missing")));
  for (int Index = 0; Index < 50; ++Index) First.Write("f" + std::to_string(Index), "x");
  ASSERT_TRUE(WaitForPost());
  // Fifty files made, one message; the tag is the first folder's.
  MSG Message{};
  while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Message);
  EXPECT_EQ(Posts, 1);
  std::set<uintptr_t> Tags = Watcher.TakeChanged();
  // The events of the last files may come after the first message; they belong to it.
  EXPECT_EQ(Tags, std::set<uintptr_t>{1});
  // Removing a file of the second folder posts again.
  Posts = 0;
  Watcher.TakeChanged();
  Second.Write("g", "y");
  EXPECT_TRUE(TakeUntil(Watcher, 2).count(2));
  // A folder no longer watched is quiet: its change comes before the sentinel's in the kernel's
  // queue, so it would show by the time the first folder's does.
  Watcher.Unwatch(2);
  Second.Write("h", "z");
  First.Write("sentinel", "x");
  EXPECT_EQ(TakeUntil(Watcher, 1), std::set<uintptr_t>{1});
}

}  // namespace
