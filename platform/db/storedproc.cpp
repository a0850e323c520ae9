#include "platform/db/storedproc.h"

#include "platform/db/dbconsts.h"
#include "platform/db/engine/resultcursor.h"
#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TStoredProc)

TStoredProc::TStoredProc(TComponent* AOwner) : TDBDataSet(AOwner), FParams(std::make_unique<TParams>(this)) {}

TStoredProc::~TStoredProc() {
  DestroyDataSet();
}

void TStoredProc::SetStoredProcName(const std::string& Value) {
  if (FStoredProcName == Value) return;
  CheckInactive();
  FStoredProcName = Value;
  FPrepared = false;
}

void TStoredProc::Prepare() {
  if (FStoredProcName.empty()) DatabaseError("Stored procedure name missing", this);
  // Prepare runs on its own or while the data set opens; only its own database use ends here.
  const bool HadDatabase = DBHandle() != nullptr;
  OpenDatabase();
  TScopeExit Close([this, HadDatabase] {
    if (!HadDatabase) CloseDatabase();
  });
  FParams->SetNames(DBHandle()->ProcedureParams(FStoredProcName));
  FPrepared = true;
}

std::vector<TFieldValue> TStoredProc::Values() const {
  std::vector<TFieldValue> Result;
  for (int Index = 0; Index < FParams->Count(); ++Index)
    Result.push_back(FParams->Items(Index)->EngineValue());
  return Result;
}

std::unique_ptr<TEngineCursor> TStoredProc::CreateHandle() {
  if (!FPrepared) Prepare();
  TEngineConnection* Connection = DBHandle();
  std::unique_ptr<TEngineRowSource> Rows =
      Connection->ExecuteProcedure(FStoredProcName, Values(), FRowsAffected);
  if (!Rows) return nullptr;
  return std::make_unique<TEngineResultCursor>(*Connection, *Rows);
}

void TStoredProc::ExecProc() {
  CheckInactive();
  if (!FPrepared) Prepare();
  OpenDatabase();
  TScopeExit Close([this] { CloseDatabase(); });
  DBHandle()->ExecuteProcedure(FStoredProcName, Values(), FRowsAffected);
}
