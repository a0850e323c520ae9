#include "vcontrols/imaging/followingrows.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int32_t SpinRounds = 1 << 12, YieldRounds = 64;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

TvcFollowingRows::TvcFollowingRows(int32_t* Words, int32_t Groups, int32_t Width)
    : FWords(Words), FGroups(Groups), FWidth(Width) {
  for (int32_t i = 0; i <= Groups; ++i) {
    std::atomic_ref<int32_t>(Word(i)).store(0, std::memory_order_relaxed);
    std::atomic_ref<int32_t>(Sleeping(i)).store(0, std::memory_order_relaxed);
  }
}

int32_t TvcFollowingRows::Claim() const {
  return std::min(std::atomic_ref<int32_t>(Word(0)).fetch_add(1, std::memory_order_relaxed), FGroups);
}

void TvcFollowingRows::Publish(int32_t Group, int32_t Columns) const {
  const std::atomic_ref<int32_t> word(Word(Group + 1));
  word.store(Columns, std::memory_order_seq_cst);
  // Wakes the group below if it went to sleep on the word. Only then: the run-time library's
  // wake-up looks at a table of sleepers shared by all addresses, and a thread asleep on another
  // word that falls into the same entry (a worker of the pool between jobs) would make every
  // step of every group a system call.
  if (std::atomic_ref<int32_t>(Sleeping(Group + 1)).load(std::memory_order_seq_cst) != 0) word.notify_all();
}

int32_t TvcFollowingRows::AwaitAbove(int32_t Group, int32_t Columns, int32_t& Known) const {
  if (Group == 0) return Known = FWidth;
  const std::atomic_ref<int32_t> word(Word(Group));
  int32_t done = word.load(std::memory_order_acquire);
  for (int32_t round = 0; done < Columns; ++round) {
    // A short wait is the rule (the group above is a few columns ahead). A longer one means its
    // thread was slow to get a processor or lost it: the group keeps spinning for some hundreds
    // of microseconds, yielding now and then so that a thread waiting for this processor gets it,
    // since a sleep and a wake-up through the kernel cost tens of microseconds on a virtual
    // machine, and a pass has hundreds of such waits (with them, eight threads were slower than
    // one). Longer still means the processors are busy with other programs: a group that kept
    // spinning would keep the thread it waits for from a processor, so it sleeps until the word
    // changes.
    if (round >= SpinRounds) {
      // Said before the last look at the word: either that look sees what the group above
      // published, or the group above sees this and wakes the group.
      const std::atomic_ref<int32_t> sleeping(Sleeping(Group));
      sleeping.store(1, std::memory_order_seq_cst);
      if (word.load(std::memory_order_seq_cst) == done) word.wait(done, std::memory_order_acquire);
      sleeping.store(0, std::memory_order_relaxed);
    } else if (round % YieldRounds == YieldRounds - 1)
      std::this_thread::yield();
    else
      Pause();
    done = word.load(std::memory_order_acquire);
  }
  return Known = done;
}
