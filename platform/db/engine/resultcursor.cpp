/*
 * Holds a whole result set in memory, read to the end in the constructor. When the source is live,
 * every result column must map to a column of one base table. Inserts, updates and deletes are
 * then sent through the connection, and the row identities they answer are kept in FIds. Otherwise
 * ids are running ordinals and each change raises engReadOnlyCursor.
 */
#include "platform/db/engine/resultcursor.h"

#include <algorithm>

#include "platform/db/engine/engineerror.h"

TEngineResultCursor::TEngineResultCursor(TEngineConnection& Connection, TEngineRowSource& Source)
    : TEngineCursor(Source.Columns()), FConnection(Connection) {
  FLive = Source.Live();
  if (FLive) {
    // Changes go to the table's columns the result's columns come from; a computed column makes
    // the result read-only.
    FBase.Name = Source.BaseTable();
    const std::vector<std::string>& Origins = Source.BaseColumns();
    TEngineTableInfo Table;
    // A base table that cannot be described makes the result read-only instead of failing the
    // query.
    try {
      Table = Connection.DescribeTable(FBase.Name);
    } catch (const EDBEngineError&) {
      FLive = false;
    }
    for (size_t Index = 0; FLive && Index < FColumns.size(); ++Index) {
      // A result column with no origin, or one the table lacks, makes the whole result read-only.
      // FBase.Columns is built in result-column order so rows line up positionally.
      const int Column = Index < Origins.size() ? Table.ColumnIndex(Origins[Index]) : -1;
      if (Column < 0) {
        FLive = false;
        break;
      }
      FBase.Columns.push_back(Table.Columns[static_cast<size_t>(Column)]);
    }
  }
  TEngineRow Row;
  while (Source.Next(Row)) {
    FIds.push_back(FLive ? Source.RowId() : FNextOrdinal++);
    FRows.push_back(Row);
  }
  FLo = 0;
  FHi = FIds.size();
  SetToBegin();
}

const TEngineRow* TEngineResultCursor::FetchRow(size_t Position, int) {
  return Position < FRows.size() ? &FRows[Position] : nullptr;
}

size_t TEngineResultCursor::PositionOfId(int64_t Id) {
  return MappedPositionOf(Id);
}

int64_t TEngineResultCursor::InsertRow(TEngineRow& Row) {
  if (!FLive) EngineError(engReadOnlyCursor);
  const int64_t Id = FConnection.InsertRow(FBase, Row);
  ForgetMoved(Id);
  FIds.push_back(Id);
  FRows.push_back(Row);
  FHi = FIds.size();
  InvalidatePositions();
  // The new row is appended at the end, and the cursor moves onto it.
  FPos = static_cast<int64_t>(FHi) - 1;
  return Id;
}

void TEngineResultCursor::UpdateRow(TEngineRow& Row) {
  if (!FLive) EngineError(engReadOnlyCursor);
  if (!OnRow()) EngineError(engRecordNotFound);
  const auto Position = static_cast<size_t>(FPos);
  const int64_t OldId = FIds[Position];
  // An update can move the row, so the new identity replaces the old one, and NoteMoved records
  // old to new for lookups by the earlier id.
  FIds[Position] = FConnection.UpdateRow(FBase, OldId, FRows[Position], Row);
  NoteMoved(OldId, FIds[Position]);
  FRows[Position] = Row;
  InvalidatePositions();
}

void TEngineResultCursor::DeleteRow() {
  if (!FLive) EngineError(engReadOnlyCursor);
  if (!OnRow()) EngineError(engRecordNotFound);
  const auto Position = static_cast<size_t>(FPos);
  FConnection.DeleteRow(FBase, FIds[Position], FRows[Position]);
  FIds.erase(FIds.begin() + static_cast<std::ptrdiff_t>(Position));
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(Position));
  FHi = FIds.size();
  InvalidatePositions();
  // The cursor lands on the row that slid into the gap, or on FHi when the last row went. For
  // example, deleting position 2 of 3 rows leaves FPos at 2, which equals FHi.
  FPos = static_cast<int64_t>(std::min(Position, FHi));
}
