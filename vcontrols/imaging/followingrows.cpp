#include "vcontrols/imaging/followingrows.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "vcontrols/imaging/waitpolicy.h"

namespace {

// The fewest and the most rows of a group but the last: half a group and a half more, in whole
// quanta.
int32_t FewestRows(int32_t GroupRows, int32_t Quantum) {
  return std::max(Quantum, GroupRows / 2 / Quantum * Quantum);
}

int32_t MostRows(int32_t GroupRows, int32_t Quantum) {
  return std::max(FewestRows(GroupRows, Quantum), GroupRows * 3 / 2 / Quantum * Quantum);
}

// How fast the thread made its last group against the others of that job: the first group of
// its next job takes rows by it.
thread_local double GRelativeSpeed = 1;

}  // namespace

double vcFollowingClock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int32_t TvcFollowingRows::MaximumGroups(int32_t Height, int32_t GroupRows, int32_t Quantum) {
  return std::max(1, Height / FewestRows(GroupRows, Quantum) + 1);
}

TvcFollowingRows::TvcFollowingRows(int32_t* Words, int32_t Width, int32_t Height, int32_t GroupRows,
                                   int32_t Quantum, int32_t Lead)
    : FWords(Words),
      FWidth(Width),
      FHeight(Height),
      FGroupRows(std::max(Quantum, GroupRows / Quantum * Quantum)),
      FQuantum(Quantum),
      FLead(Lead),
      FMaximumGroups(MaximumGroups(Height, GroupRows, Quantum)) {
  for (int32_t I = 0; I < FMaximumGroups; ++I) {
    std::atomic_ref<int32_t>(Word(I)).store(0, std::memory_order_relaxed);
    std::atomic_ref<int32_t>(Sleeping(I)).store(0, std::memory_order_relaxed);
  }
}

bool TvcFollowingRows::Claim(double Rate, TGroup& Group) const {
  const int32_t Fewest = FewestRows(FGroupRows, FQuantum);
  double Relative = GRelativeSpeed;
  const int32_t Reports = FRateCount.load(std::memory_order_relaxed);
  if (Rate > 0 && Reports > 0) {
    // As many rows as the thread is faster than the others: then its group crosses the columns
    // as fast as theirs.
    const double Mean = double(FRateSum.load(std::memory_order_relaxed)) / Reports;
    if (Mean > 0) Relative = GRelativeSpeed = (Rate / 1000) / Mean;
  }
  const int32_t Rows = std::clamp(int32_t(std::lround(FGroupRows * Relative / FQuantum)) * FQuantum, Fewest,
                                  MostRows(FGroupRows, FQuantum));
  uint64_t Old = FNext.load(std::memory_order_relaxed);
  for (;;) {
    const int32_t Number = int32_t(Old >> 32), First = int32_t(uint32_t(Old));
    if (First >= FHeight) return false;
    // The last group takes what is left when that is fewer than the fewest rows, and the last
    // number whatever is left.
    int32_t End = First + Rows + (Number == 0 ? FLead : 0);
    if (FHeight - End < Fewest || Number + 1 >= FMaximumGroups) End = FHeight;
    const uint64_t New = uint64_t(Number + 1) << 32 | uint32_t(End);
    if (FNext.compare_exchange_weak(Old, New, std::memory_order_relaxed)) {
      Group = TGroup{Number, First, End};
      return true;
    }
  }
}

void TvcFollowingRows::Report(double Rate) const {
  FRateSum.fetch_add(int64_t(Rate / 1000), std::memory_order_relaxed);
  FRateCount.fetch_add(1, std::memory_order_relaxed);
}

void TvcFollowingRows::Publish(int32_t Group, int32_t Columns) const {
  // Wakes the group below only if it went to sleep on the word: a group publishes at every step.
  vcwait::Store(Word(Group), Sleeping(Group), Columns);
}

int32_t TvcFollowingRows::AwaitAbove(int32_t Group, int32_t Columns, int32_t& Known) const {
  if (Group == 0) return Known = Complete;
  // A short wait is the rule (the group above is a few columns ahead). A long one means its
  // thread was slow to get a processor or lost it; a group that kept spinning then would keep
  // that thread from a processor, so it sleeps until the word changes.
  return Known = vcwait::Await(Word(Group - 1), Sleeping(Group - 1), &vcwait::AtLeast, Columns);
}
