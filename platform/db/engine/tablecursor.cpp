/*
 * Implements a keyset cursor over one table. Load reads every row's identity into FIds and its key
 * values into FKeys, stored flat with FKeyCount values per row. SortKeyset puts them in the
 * engine's key order, and UpdateSpan narrows the visible positions to [FLo, FHi) by binary
 * searches for the two ranges. FetchRow brings row data in lazily, either into the per-identity
 * cache or into one scan batch kept in position order. Inserts, updates and deletes go through the
 * connection, then splice the keyset in place and put the cursor back. A filter change only marks
 * the keyset stale; each public entry point calls SyncRows first, so a stale keyset is read again
 * before any position is used.
 */
#include "platform/db/engine/tablecursor.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "platform/db/engine/collation.h"
#include "platform/db/engine/engineerror.h"

namespace {

// Rows fetched together when the cursor moves on to one that is not cached; a cursor that keeps
// reading on where the last batch ended (a scan) fetches larger batches.
constexpr size_t FetchBatch = 48;
constexpr size_t ScanBatch = 512;
// Cached rows kept at most; the cache starts over when it is full.
constexpr size_t CacheLimit = 4096;

}  // namespace

TEngineTableCursor::TEngineTableCursor(TEngineConnection& Connection, TEngineTableInfo Info,
                                       TEngineOrder Order, bool ReadOnly)
    : TEngineCursor(Info.Columns),
      FConnection(Connection),
      FInfo(std::move(Info)),
      FOrder(std::move(Order)),
      FReadOnly(ReadOnly) {
  // Order columns index Info.Columns, and KeyOf reads rows with them unchecked, so a bad index
  // fails construction here instead.
  for (int Column : FOrder.Columns)
    if (Column < 0 || Column >= static_cast<int>(FInfo.Columns.size())) EngineError(engFieldNotFound);
  // The keyset is read at the first use (still while a data set opens, so that a table that
  // cannot be read fails to open), through the filters added meanwhile.
  SetToBegin();
}

void TEngineTableCursor::Load() {
  // Load rebuilds everything that depends on positions: identities, keys, cached rows, the scan
  // batch and the base cursor's positions.
  FStale = false;
  FIds.clear();
  FKeys.clear();
  FCache.clear();
  ClearScan();
  InvalidatePositions();
  FKeyCount = FOrder.Columns.size();
  // The filter handles are remembered so that FiltersChanged can tell later whether the keyset was
  // read through different filters.
  FKeysetFilters = ActiveExpressionHandles();
  TEngineRowTest Test;
  // The unfiltered keyset is read when the filters give no row test or the provider cannot apply
  // that test.
  if (!ExpressionTest(Test) || !FConnection.ReadKeysetWhere(FInfo, FOrder, Test, FIds, FKeys))
    FConnection.ReadKeyset(FInfo, FOrder, FIds, FKeys);
  // Each row must bring exactly FKeyCount key values: for example, 10 rows with 2 key columns need
  // 20 values, and anything else is an I/O error.
  if (FKeys.size() != FIds.size() * FKeyCount) EngineError(engIOError, "keyset of " + FInfo.Name);
  SortKeyset();
  UpdateSpan();
}

void TEngineTableCursor::SortKeyset() {
  const size_t Count = FIds.size();
  // The table's own order is identity order, and PositionOfId, InsertionPoint and
  // ReloadKeepingPlace rely on it to binary search FIds.
  if (FOrder.Natural()) {
    if (!std::is_sorted(FIds.begin(), FIds.end())) std::sort(FIds.begin(), FIds.end());
    return;
  }
  if (FKeyCount == 0) return;  // an expression order is the server's
  // The provider's order is only checked here; a permutation is built only when it disagrees with
  // EngineCompareKeys.
  bool Sorted = true;
  for (size_t Index = 1; Index < Count && Sorted; ++Index)
    Sorted = EngineCompareKeys(&FKeys[(Index - 1) * FKeyCount], &FKeys[Index * FKeyCount], FKeyCount,
                               FOrder.CaseInsensitive, FOrder.Descending) <= 0;
  if (Sorted) return;
  std::vector<size_t> Order(Count);
  std::iota(Order.begin(), Order.end(), 0);
  // A stable sort keeps rows with equal keys in the order the provider returned them.
  std::stable_sort(Order.begin(), Order.end(), [this](size_t A, size_t B) {
    return EngineCompareKeys(&FKeys[A * FKeyCount], &FKeys[B * FKeyCount], FKeyCount, FOrder.CaseInsensitive,
                             FOrder.Descending) < 0;
  });
  std::vector<int64_t> Ids(Count);
  std::vector<TFieldValue> Keys(FKeys.size());
  // Each row's identity and its whole block of FKeyCount key values move together to the row's new
  // position.
  for (size_t Index = 0; Index < Count; ++Index) {
    Ids[Index] = FIds[Order[Index]];
    for (size_t Key = 0; Key < FKeyCount; ++Key)
      Keys[Index * FKeyCount + Key] = std::move(FKeys[Order[Index] * FKeyCount + Key]);
  }
  FIds = std::move(Ids);
  FKeys = std::move(Keys);
}

int TEngineTableCursor::CompareKeyAt(size_t Position, const std::vector<TFieldValue>& Values,
                                     size_t Count) const {
  // The comparison uses the fewest of Count, the key columns and the values given, so one value
  // against three key columns compares the leading column only.
  return EngineCompareKeys(&FKeys[Position * FKeyCount], Values.data(),
                           std::min({Count, FKeyCount, Values.size()}), FOrder.CaseInsensitive,
                           FOrder.Descending);
}

size_t TEngineTableCursor::LowerBound(size_t Lo, size_t Hi, const std::vector<TFieldValue>& Values,
                                      size_t Count, bool Upper) const {
  // First position whose key is >= Values (> Values when Upper) on Count leading columns.
  while (Lo < Hi) {
    const size_t Middle = Lo + (Hi - Lo) / 2;
    const int Order = CompareKeyAt(Middle, Values, Count);
    // With Upper, equal keys are passed over as well. For keys 1,2,2,3 and value 2 the result is 1
    // without Upper and 3 with it.
    if (Order < 0 || (Upper && Order == 0))
      Lo = Middle + 1;
    else
      Hi = Middle;
  }
  return Lo;
}

void TEngineTableCursor::UpdateSpan() {
  InvalidatePositions();
  size_t Lo = 0, Hi = FIds.size();
  // Without key columns the ranges cannot apply, so the span is the whole keyset.
  if (FKeyCount > 0) {
    for (const TEngineRange& Range : FRanges) {
      // An inclusive start finds the first key at or after it, and an exclusive start the first
      // key after it.
      if (Range.HasStart && !Range.Start.empty())
        Lo = std::max(Lo, LowerBound(0, FIds.size(), Range.Start, Range.Start.size(), Range.StartExclusive));
      // An inclusive end searches with Upper, so Hi lands after the last equal key. For keys
      // 1,2,2,3 and end 2, Hi is 3 when inclusive and 1 when exclusive.
      if (Range.HasEnd && !Range.End.empty())
        Hi = std::min(Hi, LowerBound(0, FIds.size(), Range.End, Range.End.size(), !Range.EndExclusive));
    }
  }
  FLo = Lo;
  // Ranges that do not overlap give an empty span at Lo rather than Hi below Lo.
  FHi = std::max(Lo, Hi);
}

void TEngineTableCursor::SetOrder(const TEngineOrder& Order) {
  // Syncing first makes OnRow and CurrentId refer to the keyset as it is now.
  SyncRows();
  const bool WasOnRow = OnRow();
  const int64_t Current = CurrentId();
  FOrder = Order;
  // Both ranges are dropped because their keys were written for the old order's columns.
  FRanges[0] = FRanges[1] = TEngineRange();
  Load();
  SetToBegin();
  if (WasOnRow) SetToId(Current);
}

void TEngineTableCursor::SetRange(int Slot, const TEngineRange& Range) {
  SyncRows();
  // A range is a binary search in the keys, so the table's own order and an expression order,
  // which have no key columns, are refused.
  if (FKeyCount == 0) EngineError(engIndexNotFound, "A range needs an index with key fields");
  FRanges[Slot] = Range;
  UpdateSpan();
  SetToBegin();
}

void TEngineTableCursor::ClearRange(int Slot) {
  SyncRows();
  FRanges[Slot] = TEngineRange();
  UpdateSpan();
  SetToBegin();
}

bool TEngineTableCursor::FindKey(const std::vector<TFieldValue>& Values, TEngineKeySearch Search) {
  SyncRows();
  if (FKeyCount == 0) EngineError(engIndexNotFound, "Key search needs an index with key fields");
  // Values beyond the key column count are ignored.
  const size_t Count = std::min(Values.size(), FKeyCount);
  // The search covers only the span, and NearestAfter passes over keys equal to the values.
  const size_t Position = LowerBound(FLo, FHi, Values, Count, Search == TEngineKeySearch::NearestAfter);
  FPos = static_cast<int64_t>(Position);
  // For Nearest and NearestAfter the cursor stays where the search landed, and the result says
  // whether that is still inside the span.
  if (Search != TEngineKeySearch::Exact) return Position < FHi;
  if (Position < FHi && CompareKeyAt(Position, Values, Count) == 0) return true;
  // For Exact, a miss puts the cursor past the end of the span.
  FPos = static_cast<int64_t>(FHi);
  return false;
}

void TEngineTableCursor::FiltersChanged() {
  // The keyset is only marked stale here; the read waits for the next SyncRows, so filters changed
  // several times in a row cost one read.
  if (ActiveExpressionHandles() != FKeysetFilters) FStale = true;
}

void TEngineTableCursor::SyncRows() {
  if (FStale) ReloadKeepingPlace();
}

void TEngineTableCursor::ReloadKeepingPlace() {
  // Before and after are judged against the old span, before Load replaces it.
  const bool Before = FPos < static_cast<int64_t>(FLo);
  const bool After = FPos >= static_cast<int64_t>(FHi);
  const int64_t Id = CurrentId();
  std::vector<TFieldValue> Key;
  // The current row's key is copied now, because Load clears FKeys.
  if (!Before && !After && FKeyCount > 0) {
    const auto Position = static_cast<size_t>(FPos);
    Key.assign(FKeys.begin() + static_cast<std::ptrdiff_t>(Position * FKeyCount),
               FKeys.begin() + static_cast<std::ptrdiff_t>((Position + 1) * FKeyCount));
  }
  Load();
  if (Before) {
    SetToBegin();
    return;
  }
  if (After) {
    SetToEnd();
    return;
  }
  // Where the row is, or would be: the rows of its key (its identity in the table's own order).
  size_t Place;
  if (FOrder.Natural()) {
    // The identity's lower bound is the row itself, or the row after it when the row is gone.
    Place = static_cast<size_t>(std::lower_bound(FIds.begin(), FIds.end(), Id) - FIds.begin());
  } else if (FKeyCount > 0) {
    // This is the first row of the old key; among the rows of equal key the exact identity is
    // looked for, and without a match Place stays where that key begins.
    Place = LowerBound(0, FIds.size(), Key, FKeyCount, false);
    for (size_t Position = Place; Position < FIds.size() && CompareKeyAt(Position, Key, FKeyCount) == 0;
         ++Position)
      if (FIds[Position] == Id) Place = Position;
  } else {
    const size_t Found = MappedPositionOf(Id);
    // When the row cannot be found, the cursor goes to the span's start.
    Place = Found == npos ? FLo : Found;
  }
  // Clamping keeps the cursor inside the new span even when the old place now lies outside it.
  FPos = static_cast<int64_t>(std::clamp(Place, FLo, FHi));
}

const TEngineRecord* TEngineTableCursor::NextWhere(const TEngineRowTest& RowTest) {
  SyncRows();
  // A short look first: where many rows pass, one comes soon.
  constexpr int LookAhead = 256;
  // Up to 256 rows are tried through Next before the provider is asked; this also moves FPos.
  for (int Step = 0; Step < LookAhead; ++Step) {
    const TEngineRecord* Record = Next();
    if (!Record) return nullptr;
    if (RowTest.Test(Record->Values())) return Record;
  }
  std::vector<int64_t> Candidates;
  // When the provider cannot select rows, the base cursor's search goes on from where the
  // look-ahead stopped.
  if (!FConnection.SelectRows(FInfo, RowTest, Candidates)) return TEngineCursor::NextWhere(RowTest);
  // The candidates after the cursor, in the cursor's order.
  std::vector<size_t> Positions;
  const auto From = static_cast<size_t>(FPos + 1);
  // Each candidate is found by binary search and kept only when it lies after the cursor and
  // inside the span; the positions are sorted because candidates come in the provider's order.
  if (FOrder.Natural()) {
    for (int64_t Id : Candidates) {
      const auto Where = std::lower_bound(FIds.begin(), FIds.end(), Id);
      const auto Position = static_cast<size_t>(Where - FIds.begin());
      if (Where != FIds.end() && *Where == Id && Position >= From && Position < FHi)
        Positions.push_back(Position);
    }
    std::sort(Positions.begin(), Positions.end());
  } else if (!Candidates.empty()) {
    // For other orders the positions are walked in order and checked against a hash set of
    // candidates, so the result is already ascending.
    const std::unordered_set<int64_t> Wanted(Candidates.begin(), Candidates.end());
    for (size_t Position = From; Position < FHi; ++Position)
      if (Wanted.count(FIds[Position])) Positions.push_back(Position);
  }
  for (size_t Position : Positions) {
    // Direction 1 lets the fetch bring in the following rows too.
    const TEngineRow* Row = FetchRow(Position, 1);
    // A candidate whose row is gone, or that the base cursor does not accept, or that fails the
    // test on the fetched values, is passed over.
    if (!Row || !Accepts(*Row, FIds[Position]) || !RowTest.Test(*Row)) continue;
    FPos = static_cast<int64_t>(Position);
    // The second fetch, at the same position, is served from the cache or the scan batch.
    return Publish(FetchRow(Position, 0), FIds[Position]);
  }
  // When no candidate is left, the cursor goes past the end of the span.
  FPos = static_cast<int64_t>(FHi);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

const TEngineRow* TEngineTableCursor::CachedRow(int64_t Id) {
  auto Where = FCache.find(Id);
  return Where == FCache.end() ? nullptr : &Where->second;
}

// Direction is positive for a forward move, negative for a backward one, and 0 for this row alone.
// The row is looked for in the cache, then in the current scan batch, before anything is read.
const TEngineRow* TEngineTableCursor::FetchRow(size_t Position, int Direction) {
  const int64_t Id = FIds[Position];
  if (const TEngineRow* Row = CachedRow(Id)) return Row;
  // A batch entry counts only while its identity still matches the keyset at that position.
  if (Position >= FScanLo && Position - FScanLo < FScanIds.size() && FScanIds[Position - FScanLo] == Id)
    return FScanFound[Position - FScanLo] ? &FScanRows[Position - FScanLo] : nullptr;
  // Only a move that continues exactly at FBatchEnd reads a scan batch. Going forward from
  // position 100 with FHi at 2000, positions 100 to 611 are read and FBatchEnd becomes 612.
  if (Direction != 0 && Position == FBatchEnd) {
    // A scan goes on where the last batch ended: the next batch of positions, read in one go and
    // kept in position order (no cache entry per row).
    size_t Lo = Position, Hi = Position + 1;
    if (Direction > 0)
      Hi = std::min(FHi, Position + ScanBatch);
    else
      Lo = Position + 1 > FLo + ScanBatch ? Position + 1 - ScanBatch : FLo;
    FScanIds.assign(FIds.begin() + static_cast<std::ptrdiff_t>(Lo),
                    FIds.begin() + static_cast<std::ptrdiff_t>(Hi));
    FScanLo = Lo;
    FConnection.FetchRows(FInfo, FScanIds.data(), FScanIds.size(), FScanRows, FScanFound);
    FBatchEnd = Direction > 0 ? Hi : Lo - 1;
    return FScanFound[Position - Lo] ? &FScanRows[Position - Lo] : nullptr;
  }
  // A full cache is emptied at once rather than dropping single rows.
  if (FCache.size() >= CacheLimit) FCache.clear();
  // The rows the cursor is heading for come with this one.
  std::vector<int64_t> Wanted{Id};
  const size_t Batch = FetchBatch;
  // Forward, up to 47 uncached rows after this one come along. At position 10 with nothing cached,
  // positions 10 to 57 are read and FBatchEnd becomes 58, so the next step forward there reads a
  // scan batch.
  if (Direction > 0) {
    size_t Next = Position + 1;
    for (; Next < FHi && Wanted.size() < Batch; ++Next)
      if (!FCache.count(FIds[Next])) Wanted.push_back(FIds[Next]);
    FBatchEnd = Next;
  } else if (Direction < 0) {
    // Backward, the rows before this one are gathered down toward FLo. At position 100, positions
    // 53 to 100 are read and FBatchEnd becomes 52.
    size_t Next = Position;
    for (; Next > FLo && Wanted.size() < Batch; --Next)
      if (!FCache.count(FIds[Next - 1])) Wanted.push_back(FIds[Next - 1]);
    FBatchEnd = Next - 1;
  }
  std::vector<TEngineRow> Rows;
  std::vector<bool> Found;
  FConnection.FetchRows(FInfo, Wanted.data(), Wanted.size(), Rows, Found);
  for (size_t Index = 0; Index < Wanted.size(); ++Index)
    if (Found[Index]) FCache[Wanted[Index]] = std::move(Rows[Index]);
  return CachedRow(Id);
}

TEngineRow TEngineTableCursor::ReadRowAt(size_t Position) {
  const TEngineRow* Row = FetchRow(Position, 0);
  return Row ? *Row : TEngineRow();
}

std::vector<TFieldValue> TEngineTableCursor::KeyOf(const TEngineRow& Row) const {
  std::vector<TFieldValue> Key;
  for (int Column : FOrder.Columns) Key.push_back(Row[static_cast<size_t>(Column)]);
  return Key;
}

size_t TEngineTableCursor::PositionOfId(int64_t Id) {
  // In the table's own order, a binary search on identities finds the row.
  if (FOrder.Natural()) {
    auto Where = std::lower_bound(FIds.begin(), FIds.end(), Id);
    return Where != FIds.end() && *Where == Id ? static_cast<size_t>(Where - FIds.begin()) : npos;
  }
  if (FKeyCount > 0) {
    // The row's key narrows the search to the rows of equal keys.
    const TEngineRow* Row = CachedRow(Id);
    TEngineRow Fetched;
    if (!Row) {
      std::vector<TEngineRow> Rows;
      std::vector<bool> Found;
      FConnection.FetchRows(FInfo, &Id, 1, Rows, Found);
      if (!Found[0]) return npos;
      Fetched = std::move(Rows[0]);
      Row = &Fetched;
    }
    const std::vector<TFieldValue> Key = KeyOf(*Row);
    size_t Position = LowerBound(0, FIds.size(), Key, FKeyCount, false);
    for (; Position < FIds.size() && CompareKeyAt(Position, Key, FKeyCount) == 0; ++Position)
      if (FIds[Position] == Id) return Position;
    // A row changed by another connection keeps its old key here until a refresh.
  }
  // Expression orders, and rows whose stored key no longer matches, fall back to the base cursor's
  // mapping.
  return MappedPositionOf(Id);
}

size_t TEngineTableCursor::InsertionPoint(const std::vector<TFieldValue>& Key, int64_t Id) const {
  if (FOrder.Natural())
    return static_cast<size_t>(std::lower_bound(FIds.begin(), FIds.end(), Id) - FIds.begin());
  // With an expression order and no key columns, the position cannot be derived, so the row goes
  // last.
  if (FKeyCount == 0) return FIds.size();
  // Upper puts a new row after every row of an equal key.
  return LowerBound(0, FIds.size(), Key, FKeyCount, true);
}

void TEngineTableCursor::InsertAt(size_t Position, int64_t Id, const std::vector<TFieldValue>& Key) {
  FIds.insert(FIds.begin() + static_cast<std::ptrdiff_t>(Position), Id);
  // Key must hold at least FKeyCount values.
  FKeys.insert(FKeys.begin() + static_cast<std::ptrdiff_t>(Position * FKeyCount), Key.begin(),
               Key.begin() + static_cast<std::ptrdiff_t>(FKeyCount));
  // The scan batch is dropped because every position after the insertion point shifts by one.
  ClearScan();
  InvalidatePositions();
}

void TEngineTableCursor::EraseAt(size_t Position) {
  FIds.erase(FIds.begin() + static_cast<std::ptrdiff_t>(Position));
  FKeys.erase(FKeys.begin() + static_cast<std::ptrdiff_t>(Position * FKeyCount),
              FKeys.begin() + static_cast<std::ptrdiff_t>((Position + 1) * FKeyCount));
  ClearScan();
  InvalidatePositions();
}

void TEngineTableCursor::PlaceAfterChange(int64_t Id, size_t Fallback) {
  // The span is recomputed because the keyset changed, which moves its bounds.
  UpdateSpan();
  const size_t Position = PositionOfId(Id);
  if (Position != npos && Position >= FLo && Position < FHi) {
    FPos = static_cast<int64_t>(Position);
    return;
  }
  FPos = static_cast<int64_t>(std::clamp(Fallback, FLo, FHi));
}

int64_t TEngineTableCursor::InsertRow(TEngineRow& Row) {
  SyncRows();
  if (FReadOnly) EngineError(engReadOnlyCursor, FInfo.Name);
  const int64_t Id = FConnection.InsertRow(FInfo, Row);
  ForgetMoved(Id);
  // The new row is cached so that placing and showing it needs no fetch.
  FCache[Id] = Row;
  // An expression order cannot place the row here, so the keyset is read again.
  if (FKeyCount == 0 && !FOrder.Natural()) {
    Load();
  } else {
    const std::vector<TFieldValue> Key = KeyOf(Row);
    InsertAt(InsertionPoint(Key, Id), Id, Key);
  }
  // When the new row falls outside the span, the cursor stays near where it was, never below 0.
  PlaceAfterChange(Id, static_cast<size_t>(std::max<int64_t>(FPos, 0)));
  return Id;
}

void TEngineTableCursor::UpdateRow(TEngineRow& Row) {
  SyncRows();
  if (FReadOnly) EngineError(engReadOnlyCursor, FInfo.Name);
  if (!OnRow()) EngineError(engRecordNotFound, FInfo.Name);
  const size_t Position = static_cast<size_t>(FPos);
  const int64_t OldId = FIds[Position];
  // The row as this cursor read it goes along with the new values, and the connection returns the
  // identity the row has afterwards, which may differ from OldId.
  const int64_t Id = FConnection.UpdateRow(FInfo, OldId, ReadRowAt(Position), Row);
  NoteMoved(OldId, Id);
  FCache.erase(OldId);
  FCache[Id] = Row;
  if (FKeyCount == 0 && !FOrder.Natural()) {
    Load();
  } else {
    // The row is taken out and put back by its new key, so a changed key moves it.
    EraseAt(Position);
    const std::vector<TFieldValue> Key = KeyOf(Row);
    InsertAt(InsertionPoint(Key, Id), Id, Key);
  }
  PlaceAfterChange(Id, Position + 1);
}

void TEngineTableCursor::DeleteRow() {
  SyncRows();
  if (FReadOnly) EngineError(engReadOnlyCursor, FInfo.Name);
  if (!OnRow()) EngineError(engRecordNotFound, FInfo.Name);
  const size_t Position = static_cast<size_t>(FPos);
  // The connection gets the row as this cursor read it along with its identity.
  FConnection.DeleteRow(FInfo, FIds[Position], ReadRowAt(Position));
  FCache.erase(FIds[Position]);
  EraseAt(Position);
  UpdateSpan();
  // The cursor lands on the row that followed, clamped into the new span.
  FPos = static_cast<int64_t>(std::clamp(Position, FLo, FHi));
}

void TEngineTableCursor::Refresh() {
  SyncRows();
  const bool WasOnRow = OnRow();
  const int64_t Current = CurrentId();
  // The offset from the span's start is kept for the case where the row is gone after the read.
  const int64_t Sequence = FPos - static_cast<int64_t>(FLo);
  Load();
  if (WasOnRow && SetToId(Current)) return;
  // For example, a cursor at offset 5 whose row was deleted elsewhere goes to offset 5 of the new
  // span, limited to between just before the start and the end.
  FPos = std::clamp<int64_t>(static_cast<int64_t>(FLo) + Sequence, static_cast<int64_t>(FLo) - 1,
                             static_cast<int64_t>(FHi));
}
