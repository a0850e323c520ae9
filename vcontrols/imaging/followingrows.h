#pragma once
// Rows that run side by side, each some columns behind the rows it reads. Some in-place effects
// (the blur passes and the sharpen at short distances) make a row from rows a short distance
// above (already made) and below (not made yet), and read them only a short distance left and
// right of the column they make. So consecutive rows can be made at
// once if each stays far enough behind the row above it: the rows are cut into groups, the
// threads take the groups in order from a counter, and each group publishes how many columns of
// all its rows it has finished. A group waits only on the group before it, which a thread took
// earlier and is running (or has finished): whatever the number of threads, every wait ends.
// The same published count also tells a group that the group above has read the originals of
// the rows it is about to replace, since a row reads below as far as it reads above.

#include <cstddef>
#include <cstdint>

class TvcFollowingRows {
 public:
  // Words: (Groups + 1) x WordStride words of scratch, the claim counter and then one progress
  // word per group (with its count of sleepers), each in a cache line of its own.
  static constexpr int32_t WordStride = 16;
  static constexpr size_t Words(int32_t Groups) { return size_t(Groups + 1) * WordStride; }

  // How far a group moves per step: far enough that its waits and stores are few, near enough
  // that the group below can start soon; a step is cut short to what the group above allows, but
  // not below MinimumStep columns, so that the groups do not crawl one column at a time.
  static constexpr int32_t MaximumStep = 128;
  static constexpr int32_t MinimumStep = 16;

  TvcFollowingRows(int32_t* Words, int32_t Groups, int32_t Width);
  int32_t Groups() const { return FGroups; }

  // The next group to make, or Groups() when none is left.
  int32_t Claim() const;
  // Every row of Group is finished in columns 0 ... Columns - 1 (Width: the whole group).
  void Publish(int32_t Group, int32_t Columns) const;
  // Waits until the group above Group has published at least Columns (at most Width) and returns
  // what it published; the first group has nothing above it to wait for. Known is what the group
  // saw last (0 at its start): the shared word is read only when that is not enough, since each
  // read of a word that the other thread has just written moves its cache line across.
  int32_t Await(int32_t Group, int32_t Columns, int32_t& Known) const {
    return Known >= Columns ? Known : AwaitAbove(Group, Columns, Known);
  }

  // Makes the groups handed out here, groups of GroupRows rows from row FirstRow to EndRow - 1,
  // in steps: Step(First, Rows, Front, Next) makes columns Front - r x Lag ... Next - r x Lag - 1
  // of each row First + r (within the row), so each row runs Lag columns behind the row above it
  // in its group; a group's first row stays Distance columns behind the last row of the group
  // above. Called by every thread of the job.
  template <class TStep>
  void Run(int32_t FirstRow, int32_t EndRow, int32_t GroupRows, int32_t Distance, int32_t Lag,
           const TStep& Step) const;

 private:
  int32_t AwaitAbove(int32_t Group, int32_t Columns, int32_t& Known) const;
  int32_t& Word(int32_t Index) const { return FWords[size_t(Index) * WordStride]; }
  // Beside each progress word: how many threads sleep on it.
  int32_t& Sleeping(int32_t Index) const { return FWords[size_t(Index) * WordStride + 1]; }

  int32_t* FWords;
  int32_t FGroups, FWidth;
};

template <class TStep>
void TvcFollowingRows::Run(int32_t FirstRow, int32_t EndRow, int32_t GroupRows, int32_t Distance, int32_t Lag,
                           const TStep& Step) const {
  for (int32_t Group = Claim(); Group < FGroups; Group = Claim()) {
    const int32_t First = FirstRow + Group * GroupRows;
    const int32_t Rows = EndRow - First < GroupRows ? EndRow - First : GroupRows;
    const int32_t Behind = (Rows - 1) * Lag;  // how far the last row runs behind the first
    const int32_t End = FWidth + Behind;      // the front at which the last row is done
    int32_t Known = 0;
    for (int32_t Front = 0; Front < End;) {
      const int32_t Target = Front + MaximumStep < End ? Front + MaximumStep : End;
      const int32_t Wanted = Front + MinimumStep < Target ? Front + MinimumStep : Target;
      const int32_t Above = Await(Group, Wanted + Distance < FWidth ? Wanted + Distance : FWidth, Known);
      const int32_t Next = Above >= FWidth || Above - Distance >= Target ? Target : Above - Distance;
      Step(First, Rows, Front, Next);
      Front = Next;
      const int32_t Done = Front - Behind;
      Publish(Group, Done < 0 ? 0 : Done > FWidth ? FWidth : Done);
    }
  }
}
