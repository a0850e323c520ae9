#pragma once
// TEngineCursor: the engine's cursor over a list of row identities. A cursor stands on a row, or
// before the first or after the last visible row. Visible rows are those of the cursor's span (a
// range of a table cursor, or all rows) that every active filter accepts; filters are expression
// blocks (filterblock.h) or callbacks that see each candidate as a raw record.
//
// A table cursor (tablecursor.h) reads its identities in index order and fetches rows by identity;
// a result cursor (resultcursor.h) holds the rows of an executed statement. Both keep the one
// position a data set moves, and a data set that lets the cursor run ahead (a scan that must not
// move the data set) repositions it from its own record buffers afterwards.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/db/engine/filterblock.h"
#include "platform/db/engine/rawrecord.h"

// Answers non-zero to keep the record.
using TEngineFilterCallback = std::function<int(void* ClientData, const TEngineRecord& Record)>;
using TEngineFilterHandle = int;

class TEngineCursor {
 public:
  explicit TEngineCursor(std::vector<TEngineColumn> Columns);
  virtual ~TEngineCursor();
  TEngineCursor(const TEngineCursor&) = delete;
  TEngineCursor& operator=(const TEngineCursor&) = delete;

  const std::vector<TEngineColumn>& Columns() const { return FColumns; }
  const TEngineRecordLayout& Layout() const { return FLayout; }
  virtual bool CanModify() const = 0;

  // ----- Position -----
  void SetToBegin();
  void SetToEnd();
  // The next / prior visible row, where the cursor then stands; nullptr at the end, where the
  // cursor then stands past the last (before the first) row. The record stays valid until the
  // cursor fetches again.
  const TEngineRecord* Next();
  const TEngineRecord* Prior();
  // The row the cursor stands on; nullptr before the first, after the last, or when the row is
  // gone or no longer accepted.
  const TEngineRecord* Current();
  bool OnRow() const { return FPos >= static_cast<int64_t>(FLo) && FPos < static_cast<int64_t>(FHi); }
  int64_t CurrentId() const { return OnRow() ? FIds[static_cast<size_t>(FPos)] : 0; }
  // The next visible row after the cursor whose values pass RowTest, where the cursor then
  // stands; nullptr, with the cursor past the last row, when there is none. The same as calling
  // Next until the test passes; a cursor whose provider can test rows in place asks it for the
  // candidates instead of reading every row.
  virtual const TEngineRecord* NextWhere(const TEngineRowTest& RowTest);
  // Puts the cursor on a visible row; false (the cursor does not move) when there is none.
  bool SetToId(int64_t Id);
  // Rows of the span, filters not counted.
  int64_t SpanCount() const { return static_cast<int64_t>(FHi - FLo); }
  bool HasActiveFilters() const;
  // 1-based number of the current row in the span; 0 when the cursor is not on a row.
  int64_t SequenceNumber() const { return OnRow() ? FPos - static_cast<int64_t>(FLo) + 1 : 0; }
  // The sequence number the row of Id has in the span; 0 when it is not there.
  int64_t SequenceNumberOf(int64_t Id);
  // Without filters: puts the cursor on that row; false when there is none.
  bool SetToSequenceNumber(int64_t Number);
  // Visible rows; counting scans the span while filters are active (the position is kept).
  int64_t VisibleCount();
  // Order of two rows: -1, 0 or 1. A row that is gone orders by its identity: it is never the
  // same as another row (callers read 0, and the class library's 2, as "the same record").
  int CompareIds(int64_t A, int64_t B);

  // ----- Changes (CanModify) -----
  // Each writes the row whole or raises and changes nothing. Afterwards the cursor stands on the
  // row, or, when the row left the span, on the row that now holds its place (past the end when
  // there is none).
  virtual int64_t InsertRow(TEngineRow& Row);
  virtual void UpdateRow(TEngineRow& Row);
  // Deletes the current row; the cursor then stands on the row that followed it (past the end
  // when it was the last).
  virtual void DeleteRow();
  // Reads the rows again (other connections' changes), the cursor kept on its row when it
  // remains, else at the same place.
  virtual void Refresh();

  // ----- Filters -----
  // engOK with Handle, engFilterRefused when this cursor takes no filters, or the decoder's code
  // for a bad block. A new filter is inactive until activated. Lower priorities run first.
  int AddFilter(void* ClientData, int Priority, bool CanAbort, const uint8_t* Block, size_t BlockSize,
                TEngineFilterCallback Callback, TEngineFilterHandle& Handle);
  int ActivateFilter(TEngineFilterHandle Handle);
  int DeactivateFilter(TEngineFilterHandle Handle);
  // Deactivates every filter of the cursor (a handle of 0).
  int DeactivateAllFilters();
  int DropFilter(TEngineFilterHandle Handle);
  // Why this cursor refuses filters: engOK when it takes them.
  void SetFilterRefusal(int Code) { FFilterRefusal = Code; }

 protected:
  // The row at a position of FIds (fetched, or from a cache); nullptr when it is gone. Direction
  // (+1, -1, 0) tells which rows are likely to be asked for next.
  virtual const TEngineRow* FetchRow(size_t Position, int Direction) = 0;
  // The position of an identity in FIds; npos when absent.
  virtual size_t PositionOfId(int64_t Id) = 0;
  bool Accepts(const TEngineRow& Row, int64_t Id);
  // Brings the row identities up to date before a position is used: a table cursor reads them
  // again after its expression filters changed. Called first by every call that reads rows or
  // positions.
  virtual void SyncRows() {}
  // Told after a filter was activated, deactivated or dropped.
  virtual void FiltersChanged() {}
  // The active expression filters as one row test; false when none is active.
  bool ExpressionTest(TEngineRowTest& Test) const;
  // The handles of the active expression filters, in order.
  std::vector<TEngineFilterHandle> ActiveExpressionHandles() const;
  // The position of Id through a map of all identities, built when first needed after a change
  // (InvalidatePositions).
  size_t MappedPositionOf(int64_t Id);
  // A change gave the row of From the identity To (a server moves an updated row): what still
  // names From, a bookmark, leads to the row. A new row given From again (Forget) is From's.
  void NoteMoved(int64_t From, int64_t To);
  void ForgetMoved(int64_t Id) { FMoved.erase(Id); }
  void InvalidatePositions() { FPositionsValid = false; }
  const TEngineRecord* Publish(const TEngineRow* Row, int64_t Id);

  static constexpr size_t npos = static_cast<size_t>(-1);
  std::vector<TEngineColumn> FColumns;
  TEngineRecordLayout FLayout;
  std::vector<int64_t> FIds;
  size_t FLo = 0;
  size_t FHi = 0;
  int64_t FPos = -1;

 private:
  struct TFilter;
  std::vector<std::unique_ptr<TFilter>> FFilters;
  int FNextFilter = 1;
  int FFilterRefusal = 0;
  TEngineRecord FRecord;
  TEngineRow FCallbackRow;
  std::unordered_map<int64_t, size_t> FPositions;
  std::unordered_map<int64_t, int64_t> FMoved;
  // PositionOfId, following the moves of a row that is not found under Id; Id becomes the
  // identity the row has now.
  size_t PositionFollowingMoves(int64_t& Id);
  bool FPositionsValid = false;
};
