#pragma once
// Rows that run side by side, each some columns behind the rows it reads. Some in-place effects
// (the blur passes and the sharpen at short distances) make a row from rows a short distance
// above (already made) and below (not made yet), and read them only a short distance left and
// right of the column they make. So consecutive rows can be made at once if each stays far
// enough behind the row above it: the rows are cut into groups, the threads take the groups in
// order, top to bottom, and each group publishes how many columns of all its rows it has
// finished. A group waits only on the group before it, which a thread took earlier and is
// running (or has finished): whatever the number of threads, every wait ends. The same published
// count also tells a group that the group above has read the originals of the rows it is about
// to replace, since a row reads below as far as it reads above.
//
// A group moves across the columns at the speed of its thread divided by its rows, and a group
// cannot pass the group above it: so a thread that runs slower than the others (a processor of
// a virtual machine whose host is busy ran the same rows up to twice as slowly as its
// neighbours) would hold every group below its own to its pace. So each thread measures how fast
// it made its last group and takes its next one taller or shorter than the others' by as much
// (within half a group either way; its first group of a job by how it ran in the job before, a
// slow processor staying slow for a while): all groups then cross the picture at about one speed.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>

class TvcFollowingRows {
 public:
  // Words: Groups x WordStride words of scratch, one progress word per group (with its count of
  // sleepers), each in a cache line of its own.
  static constexpr int32_t WordStride = 16;
  static constexpr size_t Words(int32_t Groups) { return size_t(Groups) * WordStride; }

  // How far a group moves per step: far enough that its waits and stores are few, near enough
  // that the group below can start soon; a step is cut short to what the group above allows, but
  // not below MinimumStep columns, so that the groups do not crawl one column at a time.
  static constexpr int32_t MaximumStep = 128;
  static constexpr int32_t MinimumStep = 16;
  // What a group publishes once all its rows are made in every stage, and every group above it
  // is complete too.
  static constexpr int32_t Complete = INT32_MAX;

  // The groups of a picture of Height rows, each of about GroupRows rows (a multiple of Quantum,
  // and the first Lead rows more; the last takes what is left), of which there may be at most
  // MaximumGroups(Height, GroupRows, Quantum).
  static int32_t MaximumGroups(int32_t Height, int32_t GroupRows, int32_t Quantum = 1);
  TvcFollowingRows(int32_t* Words, int32_t Width, int32_t Height, int32_t GroupRows, int32_t Quantum = 1,
                   int32_t Lead = 0);
  TvcFollowingRows(const TvcFollowingRows&) = delete;
  TvcFollowingRows& operator=(const TvcFollowingRows&) = delete;

  // How the rows of one stage sit in a group (see Run).
  struct TStage {
    int32_t Offset = 0;  // rows above the group's rows
    int32_t Shift = 0;   // columns behind the group's front
    int32_t Lag = 1;     // columns each row runs behind the row above it
    // A row that reads the rows at a distance d above and below, edges clamped, reads the first
    // row from rows 1 ... d and the last from the d rows before it: those rows are nearer than
    // d, and d - 1 columns more for each (Edge) keep them as far apart in columns as in reach.
    int32_t Edge = 0;
    // How far row Y, at Index in its group, runs behind the group's front (Height: the
    // picture's rows).
    int32_t Behind(int32_t Index, int32_t Y, int32_t Height) const {
      return Index * Lag + Shift + (Y > 0 ? Edge : 0) + (Y == Height - 1 ? Edge : 0);
    }
  };

  // Makes the groups handed out here, in steps; called by every thread of the job. Each group
  // makes its rows through one or more stages (passes over the picture that follow each other,
  // each reading what the one before it made). Stage k makes, in a group, the group's rows moved
  // up by Stages[k].Offset (within the picture; the last group to the picture's last row), so
  // that a stage's rows are those whose rows below the stage before has already made. In a step
  // the group's front moves from Front to Next, and Step(Stage, First, End, Index, Front, Next)
  // is called for each stage in order with its rows First ... End - 1, the first of them at
  // Index (counted from the group's first row, moved up by the stage's Offset): row Y at Index i
  // makes the columns from Front - Stages[k].Behind(i, Y, Height) up to Next - the same (within
  // the row). A group stays Distance columns behind what the group above has made in the first
  // stage; the later stages of both groups trail their fronts by the same Offset and Shift, so
  // the same margin holds between them, and the first stage needs the most (the longest reach
  // and the widest edges: Distance is the first stage's reach). Alone:
  // the job runs on one thread, and a group makes its whole width in one step (no group waits
  // for it, and a row made in one piece costs less).
  template <class TStep>
  void Run(const TStage* Stages, int32_t StageCount, int32_t Distance, const TStep& Step,
           bool Alone = false) const;

 private:
  // A group: its number and its rows First ... End - 1.
  struct TGroup {
    int32_t Number, First, End;
  };
  // Takes the next group, Rate being how fast the calling thread made its last group (rows x
  // columns per second; 0: none yet). False when no row is left.
  bool Claim(double Rate, TGroup& Group) const;
  // The calling thread made a group at Rate.
  void Report(double Rate) const;

  // Every row of Group is finished in columns 0 ... Columns - 1 in the first stage (Complete:
  // in every stage, see the constant). Columns may pass Width while the later stages trail: the
  // group below measures its own front against it, not the picture's columns, since waiting
  // for the group above's last stage would hold each group back by every stage's trail, and
  // the groups could not run side by side on a narrow picture.
  void Publish(int32_t Group, int32_t Columns) const;
  // Waits until the group above Group has published at least Columns and returns what it
  // published; the first group has nothing above it to wait for (it sees Complete). Known is
  // what the group saw last (0 at its start): the shared word is read only when that is not
  // enough, since each read of a word that the other thread has just written moves its cache
  // line across.
  int32_t Await(int32_t Group, int32_t Columns, int32_t& Known) const {
    return Known >= Columns ? Known : AwaitAbove(Group, Columns, Known);
  }

  int32_t AwaitAbove(int32_t Group, int32_t Columns, int32_t& Known) const;
  int32_t& Word(int32_t Index) const { return FWords[size_t(Index) * WordStride]; }
  // Beside each progress word: how many threads sleep on it.
  int32_t& Sleeping(int32_t Index) const { return FWords[size_t(Index) * WordStride + 1]; }
  // Makes one group; returns the seconds its steps took (not its waits: how fast the thread
  // runs, not how fast the group above let it).
  template <class TStep>
  double RunGroup(const TGroup& Group, const TStage* Stages, int32_t StageCount, int32_t Distance,
                  int32_t StepColumns, const TStep& Step) const;

  int32_t* FWords;
  int32_t FWidth, FHeight, FGroupRows, FQuantum, FLead, FMaximumGroups;
  // The next group's number (high half) and first row (low half), taken by compare and swap so
  // that numbers and rows go out in the same order.
  alignas(64) mutable std::atomic<uint64_t> FNext{0};
  // The rates the threads reported, in rows x columns per millisecond, and how many.
  alignas(64) mutable std::atomic<int64_t> FRateSum{0};
  mutable std::atomic<int32_t> FRateCount{0};
};

// Seconds on a steady clock, for the rates.
double vcFollowingClock();

template <class TStep>
double TvcFollowingRows::RunGroup(const TGroup& Group, const TStage* Stages, int32_t StageCount,
                                  int32_t Distance, int32_t StepColumns, const TStep& Step) const {
  const bool Last = Group.End == FHeight;
  // How far the last column made by the group runs behind its front.
  int32_t Behind = 0;
  for (int32_t K = 0; K < StageCount; ++K) {
    const TStage& Stage = Stages[K];
    const int32_t First = Group.First > Stage.Offset ? Group.First - Stage.Offset : 0;
    const int32_t End = Last ? FHeight : Group.End - Stage.Offset;
    if (First >= End) continue;
    const int32_t Trails = Stage.Behind(End - 1 - Group.First + Stage.Offset, End - 1, FHeight);
    if (Trails > Behind) Behind = Trails;
  }
  const int32_t End = FWidth + Behind;  // the front at which every row is done
  // How far the group's last row runs behind the front in the first stage (see Publish).
  const int32_t FirstStageBehind = Stages[0].Behind(Group.End - 1 - Group.First, Group.End - 1, FHeight);
  int32_t Known = 0;
  double Seconds = 0;
  for (int32_t Front = 0; Front < End;) {
    const int32_t Target = End - Front > StepColumns ? Front + StepColumns : End;
    const int32_t Wanted = Front + MinimumStep < Target ? Front + MinimumStep : Target;
    const int32_t Above = Await(Group.Number, Wanted + Distance, Known);
    const int32_t Next = Above == Complete || Above - Distance >= Target ? Target : Above - Distance;
    const double Start = vcFollowingClock();
    for (int32_t K = 0; K < StageCount; ++K) {
      const TStage& Stage = Stages[K];
      const int32_t First = Group.First > Stage.Offset ? Group.First - Stage.Offset : 0;
      const int32_t Rows = Last ? FHeight : Group.End - Stage.Offset;
      if (First < Rows) Step(K, First, Rows, First - Group.First + Stage.Offset, Front, Next);
    }
    Seconds += vcFollowingClock() - Start;
    Front = Next;
    if (Front < End) Publish(Group.Number, Front - FirstStageBehind);
  }
  // Complete only once the group above is complete: a group that sees its neighbour complete
  // runs to its end without looking again, so every group above must be done by then (a row
  // may read rows more than one group up).
  Await(Group.Number, Complete, Known);
  Publish(Group.Number, Complete);
  return Seconds;
}

template <class TStep>
void TvcFollowingRows::Run(const TStage* Stages, int32_t StageCount, int32_t Distance, const TStep& Step,
                           bool Alone) const {
  double Rate = 0;
  TGroup Group;
  while (Claim(Rate, Group)) {
    const double Seconds =
        RunGroup(Group, Stages, StageCount, Distance, Alone ? INT32_MAX : MaximumStep, Step);
    if (Seconds > 0) {
      Rate = double(Group.End - Group.First) * FWidth / Seconds;
      Report(Rate);
    }
  }
}
