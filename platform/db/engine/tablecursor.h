#pragma once
// TEngineTableCursor: a cursor over a table in an order: the table's own row order, the key
// columns of an index (or any columns), or an index expression.
//
// The keyset (every row's identity and key values, in order) is read when the cursor is first
// used, and again after its expression filters change: then, where the provider can test rows in
// place, it holds only the rows those filters pass, so that a filtered table is read in one
// statement and its records follow one another. Rows are fetched by identity in small batches
// around where the cursor moves and cached. Keys
// are ordered by the engine's collation (collation.h): what the provider returns is checked and,
// where it differs, sorted again, so that key search and ranges, which are binary searches in the
// keyset, agree with the order the rows are shown in.
//
// Ranges: the span is the keyset part whose keys lie between a start and an end key, each
// compared on its own number of leading key columns and each inclusive or exclusive. Two ranges
// can be in force at once (the user's and a master link's); the span is the part both allow.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/db/engine/engineconnection.h"
#include "platform/db/engine/enginecursor.h"

struct TEngineRange {
  bool HasStart = false;
  bool HasEnd = false;
  std::vector<TFieldValue> Start;
  std::vector<TFieldValue> End;
  bool StartExclusive = false;
  bool EndExclusive = false;
};

// How FindKey matches: the first row whose key equals the values, or the first row at or after
// them (after them with KeyExclusive).
enum class TEngineKeySearch { Exact, Nearest, NearestAfter };

class TEngineTableCursor : public TEngineCursor {
 public:
  // Reads the keyset. Order columns count in Info.Columns.
  TEngineTableCursor(TEngineConnection& Connection, TEngineTableInfo Info, TEngineOrder Order, bool ReadOnly);

  bool CanModify() const override { return !FReadOnly; }
  const TEngineTableInfo& Info() const { return FInfo; }
  const TEngineOrder& Order() const { return FOrder; }
  TEngineConnection& Connection() const { return FConnection; }
  // Switches the order; the cursor stays on its row.
  void SetOrder(const TEngineOrder& Order);

  // Slot 0 is the user's range, slot 1 a master link's. The cursor goes before the first row.
  void SetRange(int Slot, const TEngineRange& Range);
  void ClearRange(int Slot);
  const TEngineRange& Range(int Slot) const { return FRanges[Slot]; }

  // Searches the span by the leading Values.size() key columns; the cursor stands on the row found
  // (or, when none is found, past the end for Exact, at the row the key would come before
  // otherwise). Filters are not applied: the caller checks the row. False when nothing matched.
  bool FindKey(const std::vector<TFieldValue>& Values, TEngineKeySearch Search);

  // The provider finds the candidates (where it can test rows in place); the cursor takes the
  // first of them after its position, in its order.
  const TEngineRecord* NextWhere(const TEngineRowTest& RowTest) override;

  int64_t InsertRow(TEngineRow& Row) override;
  void UpdateRow(TEngineRow& Row) override;
  void DeleteRow() override;
  void Refresh() override;

 protected:
  const TEngineRow* FetchRow(size_t Position, int Direction) override;
  size_t PositionOfId(int64_t Id) override;
  void SyncRows() override;
  void FiltersChanged() override;

 private:
  void Load();
  // Load, the cursor kept on its row, or, when the row is no longer there, on the row after it.
  void ReloadKeepingPlace();
  void SortKeyset();
  void UpdateSpan();
  int CompareKeyAt(size_t Position, const std::vector<TFieldValue>& Values, size_t Count) const;
  size_t LowerBound(size_t Lo, size_t Hi, const std::vector<TFieldValue>& Values, size_t Count,
                    bool Upper) const;
  std::vector<TFieldValue> KeyOf(const TEngineRow& Row) const;
  size_t InsertionPoint(const std::vector<TFieldValue>& Key, int64_t Id) const;
  void InsertAt(size_t Position, int64_t Id, const std::vector<TFieldValue>& Key);
  void EraseAt(size_t Position);
  // Puts the cursor on Id when it is in the span, else before the place where Id would be.
  void PlaceAfterChange(int64_t Id, size_t Fallback);
  const TEngineRow* CachedRow(int64_t Id);
  // The row at Position as this cursor read it (empty when it is gone), which a change checks the
  // stored row against.
  TEngineRow ReadRowAt(size_t Position);
  void ClearScan() { FScanIds.clear(); }

  TEngineConnection& FConnection;
  TEngineTableInfo FInfo;
  TEngineOrder FOrder;
  bool FReadOnly;
  std::vector<TFieldValue> FKeys;
  size_t FKeyCount = 0;
  TEngineRange FRanges[2];
  std::unordered_map<int64_t, TEngineRow> FCache;
  // The rows of the last scan batch: positions FScanLo onwards, in position order.
  size_t FScanLo = 0;
  std::vector<int64_t> FScanIds;
  std::vector<TEngineRow> FScanRows;
  std::vector<bool> FScanFound;
  // Where the last batch read ended (the next position a scan asks for).
  size_t FBatchEnd = static_cast<size_t>(-1);
  // The keyset is to be read (again) before the next use; the expression filters it was read with.
  bool FStale = true;
  std::vector<TEngineFilterHandle> FKeysetFilters;
};
