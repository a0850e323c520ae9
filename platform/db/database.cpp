/*
 * Opens engine connections from an alias, a driver name or a plain path, and manages TDatabase. A
 * TDatabase registers with its owning session or the global one, and tracks the data sets bound to
 * it. It closes those data sets before its connection is dropped. Connected set while a form is
 * loading is held until Loaded. Connect builds the engine parameters from the alias and Params,
 * then retries with known passwords when the server asks for one.
 */
#include "platform/db/database.h"

#include <algorithm>

#include "platform/db/dbconsts.h"
#include "platform/db/dbdataset.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/sqliteconnection.h"
#include "platform/db/session.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TDatabase)

namespace {

bool IsTrue(const std::string& Text) {
  return SameText(Text, "TRUE") || Text == "1" || SameText(Text, "YES");
}

}  // namespace

// STANDARD, SQLITE or an empty type opens a SQLite file; any other type goes to
// OpenServerConnection. PATH falls back to DATABASE NAME. A directory path means
// EngineDatabaseFileName inside it. A STANDARD path that is neither a directory nor an existing
// file raises engIOError. SQLITE accepts a file path that does not exist yet. Directory receives
// the folder.
std::unique_ptr<TEngineConnection> OpenEngineConnection(const std::string& Type, const TEngineParams& Params,
                                                        std::string* Directory) {
  if (SameText(Type, "STANDARD") || SameText(Type, "SQLITE") || Type.empty()) {
    std::string Path = EngineParam(Params, "PATH");
    if (Path.empty()) Path = EngineParam(Params, "DATABASE NAME");
    if (Path.empty()) EngineError(engInvalidParameter, "The database has no PATH");
    std::string File = Path;
    if (DirectoryExists(Path)) {
      File = IncludeTrailingPathDelimiter(Path) + EngineDatabaseFileName;
      if (Directory) *Directory = ExcludeTrailingPathDelimiter(Path);
    } else if (SameText(Type, "STANDARD") && !FileExists(Path)) {
      EngineError(engIOError, "Folder " + Path + " does not exist");
    } else if (Directory) {
      *Directory = ExtractFileDir(Path);
    }
    TSQLiteOptions Options;
    Options.ReadOnly = IsTrue(EngineParam(Params, "READ ONLY"));
    int32_t Timeout = 0;
    // A non-numeric value keeps the default timeout, and a negative one is clamped, so "-5" gives
    // 0.
    if (TryStrToInt(EngineParam(Params, "BUSY TIMEOUT"), Timeout))
      Options.BusyTimeoutMs = std::max(0, Timeout);
    return std::make_unique<TSQLiteConnection>(File, Options);
  }
  return OpenServerConnection(Type, Params);
}

// ---------------------------------------------------------------------------------------------

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner), FParams(std::make_unique<TStringList>()) {
  // Uses the owner when it is a TSession, otherwise the global Session().
  TSession* Owning = dynamic_cast<TSession*>(AOwner);
  FSession = Owning ? Owning : ::Session();
  FSession->AddDatabase(this);
}

// Data sets are closed, then detached by nulling their FDatabase, before the connection is dropped
// and the database leaves its session.
TDatabase::~TDatabase() {
  CloseDataSets();
  for (TDBDataSet* DataSet : FDataSets) DataSet->FDatabase = nullptr;
  FDataSets.clear();
  Disconnect();
  if (FSession) FSession->RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const std::string& Value) {
  // Assigning the same value is a no-op even while connected.
  if (FDatabaseName == Value) return;
  if (Connected()) DatabaseError("Cannot change the name of a connected database", this);
  FDatabaseName = Value;
}

void TDatabase::SetAliasName(const std::string& Value) {
  if (FAliasName == Value) return;
  if (Connected()) DatabaseError("Cannot change the alias of a connected database", this);
  FAliasName = Value;
}

void TDatabase::SetDriverName(const std::string& Value) {
  if (FDriverName == Value) return;
  if (Connected()) DatabaseError("Cannot change the driver of a connected database", this);
  FDriverName = Value;
}

TStrings* TDatabase::Params() const {
  return FParams.get();
}

void TDatabase::SetParams(const TStrings* Value) {
  FParams->Clear();
  if (Value) FParams->AddStrings(*Value);
}

bool TDatabase::Connected() const {
  return FConnection != nullptr;
}

void TDatabase::SetConnected(bool Value) {
  // While reading or loading, only the wish is kept. Loaded connects once every property has been
  // set.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    FStreamedConnected = Value;
    return;
  }
  if (Value == Connected()) return;
  if (Value)
    Connect();
  else
    Disconnect();
}

void TDatabase::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) {
    // Cleared first, so the flag is not left set if connecting throws.
    FStreamedConnected = false;
    SetConnected(true);
  }
}

void TDatabase::Connect() {
  if (FDatabaseName.empty() && FAliasName.empty()) DatabaseError(SDatabaseNameMissing, this);
  TEngineParams Params;
  FType.clear();
  FDirectory.clear();
  // An alias name takes precedence. Otherwise the database name itself is looked up as an alias,
  // but only when no driver name is set.
  const std::string AliasName = !FAliasName.empty() ? FAliasName : FDatabaseName;
  const TEngineAlias* Alias = FSession && FDriverName.empty() ? FSession->Config().Find(AliasName) : nullptr;
  if (Alias) {
    FType = Alias->Type;
    Params = Alias->Params;
  } else if (!FAliasName.empty()) {
    // An explicit alias that is not found is an error. A database name that is not found falls
    // through and is treated as a path. Example: DatabaseName "C:\Data" with no matching alias and
    // no driver gives type STANDARD with PATH "C:\Data".
    DatabaseErrorFmt(SInvalidAliasName, {FAliasName}, this);
  } else if (!FDriverName.empty()) {
    FType = UpperCase(FDriverName);
  } else {
    FType = "STANDARD";
    Params.emplace_back("PATH", FDatabaseName);
  }
  // "KEY=VALUE" entries override alias parameters. Only the key is trimmed, and entries without
  // '=' are ignored.
  for (int Index = 0; Index < FParams->Count(); ++Index) {
    const std::string Entry = FParams->Strings(Index);
    const size_t Equals = Entry.find('=');
    if (Equals != std::string::npos)
      SetEngineParam(Params, Trim(Entry.substr(0, Equals)), Entry.substr(Equals + 1));
  }
  // Set after Params, so a READ ONLY entry in Params cannot undo it.
  if (FReadOnly) SetEngineParam(Params, "READ ONLY", "TRUE");
  // A server that wants a password tries the database's own, then the session's, then asks.
  std::vector<std::string> Candidates;
  if (!EngineParam(Params, "PASSWORD").empty()) Candidates.push_back(EngineParam(Params, "PASSWORD"));
  size_t Tried = 0;
  for (;;) {
    try {
      FConnection = OpenEngineConnection(FType, Params, &FDirectory);
      return;
    } catch (const EDBEngineError& Error) {
      // Only engine codes from engPasswordRequired to engPasswordNeeded lead to a retry; any other
      // error propagates.
      if (Error.ErrorCode() < engPasswordRequired || Error.ErrorCode() > engPasswordNeeded) throw;
      // Merged again after every failure, so passwords the session gained through GetPassword join
      // the candidates without duplicates.
      if (FSession) {
        for (const std::string& Password : FSession->Passwords())
          if (std::find(Candidates.begin(), Candidates.end(), Password) == Candidates.end())
            Candidates.push_back(Password);
      }
      // Each candidate is tried once, in list order. When all have been used, GetPassword is
      // asked; if it returns true, the loop tries again.
      if (Tried < Candidates.size()) {
        SetEngineParam(Params, "PASSWORD", Candidates[Tried++]);
        continue;
      }
      if (!FSession || !FSession->GetPassword()) throw;
    }
  }
}

void TDatabase::Disconnect() {
  CloseDataSets();
  FConnection.reset();
}

void TDatabase::CloseDataSets() {
  // Closing a data set of a temporary database may free the database: keep a copy of the list.
  const std::vector<TDBDataSet*> DataSets = FDataSets;
  for (TDBDataSet* DataSet : DataSets)
    if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) != FDataSets.end()) DataSet->Close();
}

bool TDatabase::IsSQLBased() const {
  // Without a connection the answer comes from the type alone, and only POSTGRESQL counts.
  if (FConnection) return FConnection->IsSQLBased();
  return SameText(FType, "POSTGRESQL");
}

void TDatabase::StartTransaction() {
  if (!FConnection) DatabaseError(SDatabaseClosed, this);
  FConnection->StartTransaction();
}

void TDatabase::Commit() {
  if (!FConnection) DatabaseError(SDatabaseClosed, this);
  FConnection->Commit();
}

void TDatabase::Rollback() {
  if (!FConnection) DatabaseError(SDatabaseClosed, this);
  FConnection->Rollback();
  // The data sets show what the database holds again.
  for (TDBDataSet* DataSet : FDataSets)
    if (DataSet->Active()) DataSet->Refresh();
}

bool TDatabase::InTransaction() const {
  return FConnection && FConnection->InTransaction();
}

int64_t TDatabase::Execute(const std::string& Sql) {
  // Calls Open when closed. Rows receives the affected-row count from the engine.
  if (!FConnection) Open();
  int64_t Rows = 0;
  FConnection->Execute(Sql, {}, {}, false, Rows);
  return Rows;
}

void TDatabase::AddDataSet(TDBDataSet* DataSet) {
  // Adding a data set twice keeps one entry, and removing an absent one does nothing.
  if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end()) FDataSets.push_back(DataSet);
}

void TDatabase::RemoveDataSet(TDBDataSet* DataSet) {
  auto Where = std::find(FDataSets.begin(), FDataSets.end(), DataSet);
  if (Where != FDataSets.end()) FDataSets.erase(Where);
}
