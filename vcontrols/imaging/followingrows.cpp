#include "vcontrols/imaging/followingrows.h"

#include <algorithm>
#include <atomic>

#include "vcontrols/imaging/waitpolicy.h"

TvcFollowingRows::TvcFollowingRows(int32_t* Words, int32_t Groups, int32_t Width)
    : FWords(Words), FGroups(Groups), FWidth(Width) {
  for (int32_t I = 0; I <= Groups; ++I) {
    std::atomic_ref<int32_t>(Word(I)).store(0, std::memory_order_relaxed);
    std::atomic_ref<int32_t>(Sleeping(I)).store(0, std::memory_order_relaxed);
  }
}

int32_t TvcFollowingRows::Claim() const {
  return std::min(std::atomic_ref<int32_t>(Word(0)).fetch_add(1, std::memory_order_relaxed), FGroups);
}

void TvcFollowingRows::Publish(int32_t Group, int32_t Columns) const {
  // Wakes the group below only if it went to sleep on the word: a group publishes at every step.
  vcwait::Store(Word(Group + 1), Sleeping(Group + 1), Columns);
}

int32_t TvcFollowingRows::AwaitAbove(int32_t Group, int32_t Columns, int32_t& Known) const {
  if (Group == 0) return Known = FWidth;
  // A short wait is the rule (the group above is a few columns ahead). A long one means its
  // thread was slow to get a processor or lost it; a group that kept spinning then would keep
  // that thread from a processor, so it sleeps until the word changes.
  return Known = vcwait::Await(Word(Group), Sleeping(Group), &vcwait::AtLeast, Columns);
}
