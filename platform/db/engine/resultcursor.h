#pragma once
// TEngineResultCursor: the rows of an executed statement, read whole when the cursor is made, in
// the statement's order. A live result (a single-table SELECT whose rows carry their identities)
// writes changes back to its table: a changed row stays where it is, a new row goes to the end.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/db/engine/engineconnection.h"
#include "platform/db/engine/enginecursor.h"

class TEngineResultCursor : public TEngineCursor {
 public:
  // Reads every row of Source; raises what Source raises (nothing of the result is kept then).
  TEngineResultCursor(TEngineConnection& Connection, TEngineRowSource& Source);

  bool CanModify() const override { return FLive; }
  bool Live() const { return FLive; }
  const std::string& BaseTable() const { return FBase.Name; }

  int64_t InsertRow(TEngineRow& Row) override;
  void UpdateRow(TEngineRow& Row) override;
  void DeleteRow() override;

 protected:
  const TEngineRow* FetchRow(size_t Position, int Direction) override;
  size_t PositionOfId(int64_t Id) override;

 private:
  TEngineConnection& FConnection;
  bool FLive = false;
  TEngineTableInfo FBase;
  std::vector<TEngineRow> FRows;
  int64_t FNextOrdinal = 1;
};
