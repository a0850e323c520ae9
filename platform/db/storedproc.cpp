/*
 * Runs a named stored procedure through the engine. Prepare asks the engine for the procedure's
 * parameters and rebuilds Params from their names and directions. CreateHandle (on Open) and
 * ExecProc prepare on demand, then pass the input values in parameter order to ExecuteProcedure.
 * ExecProc copies the first returned row back into output and in-out parameters by column name.
 */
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
  // Renaming needs a closed data set and forces a new Prepare.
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
  const std::vector<TEngineProcParam> Engine = DBHandle()->ProcedureParams(FStoredProcName);
  std::vector<std::string> Names;
  for (const TEngineProcParam& Param : Engine) Names.push_back(Param.Name);
  // SetNames keeps the engine's order, which is the order Values sends the parameters in.
  FParams->SetNames(Names);
  // In and out gives ptInputOutput, out only gives ptOutput, anything else gives ptInput; ptResult
  // is never set here.
  for (const TEngineProcParam& Param : Engine)
    FParams->ParamByName(Param.Name)
        ->SetParamType(Param.In && Param.Out ? ptInputOutput : (Param.Out ? ptOutput : ptInput));
  FPrepared = true;
}

// An in-out parameter sends its value; an output or result parameter sends nothing.
std::vector<TFieldValue> TStoredProc::Values() const {
  std::vector<TFieldValue> Result;
  for (int Index = 0; Index < FParams->Count(); ++Index) {
    const TParam* Param = FParams->Items(Index);
    // The procedure gives these; it takes no value for them.
    if (Param->ParamType() == ptOutput || Param->ParamType() == ptResult) continue;
    Result.push_back(Param->EngineValue());
  }
  return Result;
}

std::unique_ptr<TEngineCursor> TStoredProc::CreateHandle() {
  // While the data set opens, Prepare finds the database already open and leaves it open.
  if (!FPrepared) Prepare();
  TEngineConnection* Connection = DBHandle();
  std::unique_ptr<TEngineRowSource> Rows =
      Connection->ExecuteProcedure(FStoredProcName, Values(), FRowsAffected);
  // A procedure that gives no rows leaves the data set without a handle.
  if (!Rows) return nullptr;
  return std::make_unique<TEngineResultCursor>(*Connection, *Rows);
}

void TStoredProc::ExecProc() {
  CheckInactive();
  // Prepare runs before OpenDatabase and opens and closes its own database use when needed.
  if (!FPrepared) Prepare();
  OpenDatabase();
  TScopeExit Close([this] { CloseDatabase(); });
  std::unique_ptr<TEngineRowSource> Rows =
      DBHandle()->ExecuteProcedure(FStoredProcName, Values(), FRowsAffected);
  // What the procedure gives back comes as one row, a column per output parameter.
  TEngineRow Row;
  if (!Rows || !Rows->Next(Row)) return;
  // Columns past the row's values, and columns whose names match no parameter, are skipped; input
  // parameters are never overwritten.
  for (size_t Column = 0; Column < Rows->Columns().size() && Column < Row.size(); ++Column) {
    TParam* Param = FParams->FindParam(Rows->Columns()[Column].Name);
    if (Param && (Param->ParamType() == ptOutput || Param->ParamType() == ptInputOutput))
      Param->SetValue(Row[Column]);
  }
}
