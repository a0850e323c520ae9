/*
 * Implements the positioning and filtering shared by every engine cursor over the identity list
 * FIds, leaving row fetching and identity lookup to subclasses through FetchRow and PositionOfId.
 * The span is the half-open range [FLo, FHi) of FIds, and FPos is one index in it, or FLo-1 before
 * the first row, or FHi past the last. Each reading call runs SyncRows first, then walks
 * positions, fetching rows and passing them through Accepts, which applies the active expression
 * filters before any callback filter. Filters are kept sorted by priority and addressed by handles
 * counted from 1. Identity changes recorded by NoteMoved are followed whenever an identity is
 * looked up.
 */
#include "platform/db/engine/enginecursor.h"

#include <algorithm>

#include "platform/db/engine/engineerror.h"

// One registered filter, holding either a decoded expression or a callback. ClientData is handed
// back to the callback, and Active starts false, so a new filter changes nothing until it is
// activated.
struct TEngineCursor::TFilter {
  TEngineFilterHandle Handle = 0;
  void* ClientData = nullptr;
  int Priority = 0;
  bool CanAbort = false;
  bool Active = false;
  std::unique_ptr<TFilterExpression> Expression;
  TEngineFilterCallback Callback;
};

// FLayout is built from FColumns, which works because FColumns is declared, and so initialized,
// before it.
TEngineCursor::TEngineCursor(std::vector<TEngineColumn> Columns)
    : FColumns(std::move(Columns)), FLayout(FColumns) {}

TEngineCursor::~TEngineCursor() = default;

void TEngineCursor::SetToBegin() {
  // With a span of [3, 8), FPos becomes 2, so the next call to Next starts at position 3.
  FPos = static_cast<int64_t>(FLo) - 1;
}

void TEngineCursor::SetToEnd() {
  FPos = static_cast<int64_t>(FHi);
}

// Every call reuses FRecord, so a record handed out earlier is overwritten by the next Publish.
const TEngineRecord* TEngineCursor::Publish(const TEngineRow* Row, int64_t Id) {
  FRecord.Assign(&FLayout, Row, Id);
  return &FRecord;
}

bool TEngineCursor::Accepts(const TEngineRow& Row, int64_t Id) {
  bool Callbacks = false;
  for (const auto& Filter : FFilters) {
    if (!Filter->Active) continue;
    if (Filter->Expression) {
      if (!Filter->Expression->Accepts(Row)) return false;
    } else {
      Callbacks = true;
    }
  }
  // Callbacks run only when every active expression filter has already passed the row, which skips
  // the copy for rejected rows.
  if (!Callbacks) return true;
  // A callback may make the cursor fetch again; it sees a copy that stays put meanwhile.
  FCallbackRow = Row;
  TEngineRecord Record;
  Record.Assign(&FLayout, &FCallbackRow, Id);
  for (const auto& Filter : FFilters)
    if (Filter->Active && Filter->Callback && Filter->Callback(Filter->ClientData, Record) == 0) return false;
  return true;
}

const TEngineRecord* TEngineCursor::Next() {
  SyncRows();
  // Clamps a position before the span: with FPos = -1 and FLo = 3, the scan starts at 3.
  int64_t Position = std::max(FPos + 1, static_cast<int64_t>(FLo));
  while (Position < static_cast<int64_t>(FHi)) {
    const auto Index = static_cast<size_t>(Position);
    const TEngineRow* Row = FetchRow(Index, 1);
    if (Row && Accepts(*Row, FIds[Index])) {
      FPos = Position;
      // The row is fetched again because a callback in Accepts may have made the cursor fetch
      // other rows, so Row may no longer point at this row.
      return Publish(FetchRow(Index, 0), FIds[Index]);
    }
    ++Position;
  }
  // No acceptable row is left, so the cursor stands past the last row.
  FPos = static_cast<int64_t>(FHi);
  return nullptr;
}

const TEngineRecord* TEngineCursor::Prior() {
  SyncRows();
  // Clamps a position past the span to the last row, FHi - 1.
  int64_t Position = std::min(FPos - 1, static_cast<int64_t>(FHi) - 1);
  while (Position >= static_cast<int64_t>(FLo)) {
    const auto Index = static_cast<size_t>(Position);
    const TEngineRow* Row = FetchRow(Index, -1);
    if (Row && Accepts(*Row, FIds[Index])) {
      FPos = Position;
      return Publish(FetchRow(Index, 0), FIds[Index]);
    }
    --Position;
  }
  FPos = static_cast<int64_t>(FLo) - 1;
  return nullptr;
}

const TEngineRecord* TEngineCursor::NextWhere(const TEngineRowTest& RowTest) {
  // Each candidate has already passed the filters inside Next; RowTest then sees its values.
  while (const TEngineRecord* Record = Next())
    if (RowTest.Test(Record->Values())) return Record;
  return nullptr;
}

const TEngineRecord* TEngineCursor::Current() {
  SyncRows();
  if (!OnRow()) return nullptr;
  const auto Index = static_cast<size_t>(FPos);
  const TEngineRow* Row = FetchRow(Index, 0);
  // A row that was deleted, or that the filters now reject, gives nullptr without moving the
  // cursor.
  if (!Row || !Accepts(*Row, FIds[Index])) return nullptr;
  return Publish(FetchRow(Index, 0), FIds[Index]);
}

bool TEngineCursor::SetToId(int64_t Id) {
  SyncRows();
  const size_t Position = PositionFollowingMoves(Id);
  // An identity that is unknown or lies outside the span is refused, and FPos stays as it was.
  if (Position == npos || Position < FLo || Position >= FHi) return false;
  const TEngineRow* Row = FetchRow(Position, 0);
  if (!Row || !Accepts(*Row, Id)) return false;
  FPos = static_cast<int64_t>(Position);
  return true;
}

void TEngineCursor::NoteMoved(int64_t From, int64_t To) {
  // Erasing To first drops any older entry leading away from To. After 5→9 and then 9→5, only 9→5
  // remains, so following 9 cannot cycle back to it.
  if (From == To) return;
  FMoved.erase(To);
  FMoved[From] = To;
}

size_t TEngineCursor::PositionFollowingMoves(int64_t& Id) {
  size_t Position = PositionOfId(Id);
  // Each edit of a row adds a step; the bound only guards against a cycle.
  for (size_t Step = 0; Position == npos && Step <= FMoved.size(); ++Step) {
    auto Where = FMoved.find(Id);
    if (Where == FMoved.end()) break;
    // Id is updated in place, so the caller ends with the identity the row has now.
    Id = Where->second;
    Position = PositionOfId(Id);
  }
  return Position;
}

size_t TEngineCursor::MappedPositionOf(int64_t Id) {
  if (!FPositionsValid) {
    FPositions.clear();
    // Rebuilt lazily after InvalidatePositions; if an identity appears twice, its last position
    // wins.
    for (size_t Index = 0; Index < FIds.size(); ++Index) FPositions[FIds[Index]] = Index;
    FPositionsValid = true;
  }
  auto Where = FPositions.find(Id);
  return Where == FPositions.end() ? npos : Where->second;
}

bool TEngineCursor::ExpressionTest(TEngineRowTest& Test) const {
  // Clears any earlier test, so a false return leaves Test empty.
  Test = TEngineRowTest();
  std::vector<const TFilterExpression*> Expressions;
  for (const auto& Filter : FFilters)
    if (Filter->Active && Filter->Expression) {
      Expressions.push_back(Filter->Expression.get());
      Test.Columns.insert(Test.Columns.end(), Filter->Expression->Columns().begin(),
                          Filter->Expression->Columns().end());
    }
  if (Expressions.empty()) return false;
  std::sort(Test.Columns.begin(), Test.Columns.end());
  // Sorting and then removing duplicates means a column named by two filters is listed once.
  Test.Columns.erase(std::unique(Test.Columns.begin(), Test.Columns.end()), Test.Columns.end());
  // The test holds pointers to expressions owned by FFilters, so it must not be used after any of
  // those filters is dropped.
  Test.Test = [Expressions](const TEngineRow& Row) {
    for (const TFilterExpression* Expression : Expressions)
      if (!Expression->Accepts(Row)) return false;
    return true;
  };
  return true;
}

std::vector<TEngineFilterHandle> TEngineCursor::ActiveExpressionHandles() const {
  std::vector<TEngineFilterHandle> Handles;
  for (const auto& Filter : FFilters)
    if (Filter->Active && Filter->Expression) Handles.push_back(Filter->Handle);
  return Handles;
}

bool TEngineCursor::HasActiveFilters() const {
  for (const auto& Filter : FFilters)
    if (Filter->Active) return true;
  return false;
}

int64_t TEngineCursor::SequenceNumberOf(int64_t Id) {
  SyncRows();
  const size_t Position = PositionFollowingMoves(Id);
  if (Position == npos || Position < FLo || Position >= FHi) return 0;
  // Numbers are 1-based within the span: position FLo gives 1, and position FLo + 4 gives 5.
  return static_cast<int64_t>(Position - FLo) + 1;
}

bool TEngineCursor::SetToSequenceNumber(int64_t Number) {
  SyncRows();
  // Numbers count span rows with filters ignored: with FLo = 3, number 2 puts FPos at 4.
  if (Number < 1 || Number > SpanCount()) return false;
  FPos = static_cast<int64_t>(FLo) + Number - 1;
  return true;
}

int64_t TEngineCursor::VisibleCount() {
  SyncRows();
  // Without filters, the span size is the answer, and no row is read.
  if (!HasActiveFilters()) return SpanCount();
  const int64_t Saved = FPos;
  int64_t Count = 0;
  SetToBegin();
  while (Next()) ++Count;
  // Only FPos is restored; the scan has republished the shared record.
  FPos = Saved;
  return Count;
}

int TEngineCursor::CompareIds(int64_t A, int64_t B) {
  SyncRows();
  if (A == B) return 0;
  const size_t PositionA = PositionFollowingMoves(A);
  const size_t PositionB = PositionFollowingMoves(B);
  // A == B has already returned 0, so two distinct identities never compare equal, even when one
  // of the rows is gone.
  if (PositionA == npos || PositionB == npos) return A < B ? -1 : 1;
  return PositionA < PositionB ? -1 : (PositionA > PositionB ? 1 : 0);
}

int64_t TEngineCursor::InsertRow(TEngineRow&) {
  // The base cursor is read-only; EngineError throws, so none of these change methods return.
  EngineError(engReadOnlyCursor);
}

void TEngineCursor::UpdateRow(TEngineRow&) {
  EngineError(engReadOnlyCursor);
}

void TEngineCursor::DeleteRow() {
  EngineError(engReadOnlyCursor);
}

void TEngineCursor::Refresh() {}

// ---------------------------------------------------------------------------------------------

int TEngineCursor::AddFilter(void* ClientData, int Priority, bool CanAbort, const uint8_t* Block,
                             size_t BlockSize, TEngineFilterCallback Callback, TEngineFilterHandle& Handle) {
  // Cleared first, so a failing call never leaves a handle from an earlier call in place.
  Handle = 0;
  if (FFilterRefusal != engOK) return FFilterRefusal;
  auto Filter = std::make_unique<TFilter>();
  if (Block) {
    // A block takes precedence over a callback when both are given; with neither, the call returns
    // engInvalidParameter.
    const int Status = TFilterExpression::Decode(Block, BlockSize, FColumns, Filter->Expression);
    if (Status != engOK) return Status;
  } else if (Callback) {
    Filter->Callback = std::move(Callback);
  } else {
    return engInvalidParameter;
  }
  // Handles count up from 1, so 0 names no filter, which lets DeactivateFilter read 0 as "every
  // filter".
  Filter->Handle = FNextFilter++;
  Filter->ClientData = ClientData;
  Filter->Priority = Priority;
  Filter->CanAbort = CanAbort;
  Handle = Filter->Handle;
  // Stable, so filters of one priority run in the order they were added.
  auto Where = std::upper_bound(
      FFilters.begin(), FFilters.end(), Priority,
      [](int Value, const std::unique_ptr<TFilter>& Other) { return Value < Other->Priority; });
  FFilters.insert(Where, std::move(Filter));
  return engOK;
}

int TEngineCursor::ActivateFilter(TEngineFilterHandle Handle) {
  for (auto& Filter : FFilters)
    if (Filter->Handle == Handle) {
      Filter->Active = true;
      FiltersChanged();
      return engOK;
    }
  return engInvalidHandle;
}

int TEngineCursor::DeactivateFilter(TEngineFilterHandle Handle) {
  if (Handle == 0) return DeactivateAllFilters();
  for (auto& Filter : FFilters)
    if (Filter->Handle == Handle) {
      Filter->Active = false;
      FiltersChanged();
      return engOK;
    }
  return engInvalidHandle;
}

int TEngineCursor::DeactivateAllFilters() {
  for (auto& Filter : FFilters) Filter->Active = false;
  FiltersChanged();
  return engOK;
}

int TEngineCursor::DropFilter(TEngineFilterHandle Handle) {
  for (auto Where = FFilters.begin(); Where != FFilters.end(); ++Where)
    if ((*Where)->Handle == Handle) {
      FFilters.erase(Where);
      // Tells the subclass, which may need to read its identities again.
      FiltersChanged();
      return engOK;
    }
  return engInvalidHandle;
}
