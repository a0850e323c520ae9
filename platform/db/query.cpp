/*
 * Runs SQL text as a data set whose ":Name" markers become Params, rewritten into the connection's
 * placeholders each time the statement runs. Any change to the SQL list fires SQLChanged, which
 * closes the query and rebuilds the parameter list from the markers. CreateHandle (on Open) and
 * ExecSQL both fill parameters from the DataSource's current record, parse the text again, and
 * pass values and types in marker order to the connection's Execute. A TParamLink on the
 * DataSource reruns an open, browsing query when its master opens, closes or moves.
 */
#include "platform/db/query.h"

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/resultcursor.h"
#include "platform/db/engine/sqlparams.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TQuery)

// Follows the data source whose fields give the parameters.
class TQuery::TParamLink : public TDataLink {
 public:
  explicit TParamLink(TQuery& Query) : FQuery(Query) {}

 protected:
  // Opening or closing the master reruns the query, but only if it is open and browsing
  // (MasterChanged checks).
  void ActiveChanged() override { FQuery.MasterChanged(); }
  void RecordChanged(TField* Field) override {
    // A null Field means the whole record changed, as on a move; an edit of one master field does
    // not rerun the query.
    if (!Field) FQuery.MasterChanged();
  }
  void CheckBrowseMode() override {
    // When the master is asked to leave edit mode, an open query leaves its own edit state too.
    if (FQuery.Active()) FQuery.CheckBrowseMode();
  }

 private:
  TQuery& FQuery;
};

TQuery::TQuery(TComponent* AOwner)
    : TDBDataSet(AOwner),
      FSQL(std::make_unique<TStringList>()),
      FParams(std::make_unique<TParams>(this)),
      FParamLink(std::make_unique<TParamLink>(*this)) {
  // Every edit of the text, whether through SetSQL or made directly on the list, goes through
  // SQLChanged.
  FSQL->OnChange = [this](TStringList&) { SQLChanged(); };
}

TQuery::~TQuery() {
  // The data set is torn down first; the link is then detached so the master no longer calls
  // MasterChanged on this object.
  DestroyDataSet();
  FParamLink->SetDataSource(nullptr);
  // Cleared so the list no longer calls back into this query while the members are destroyed.
  FSQL->OnChange = nullptr;
}

TStrings* TQuery::SQL() const {
  return FSQL.get();
}

void TQuery::SetSQL(const TStrings* Value) {
  // The clear and the copy are bracketed by BeginUpdate/EndUpdate, so the change notification, and
  // with it SQLChanged, comes after the new text is in place.
  FSQL->BeginUpdate();
  FSQL->Clear();
  if (Value) FSQL->AddStrings(*Value);
  FSQL->EndUpdate();
}

void TQuery::SQLChanged() {
  if (Active()) Close();
  FPrepared = false;
  // Only the names matter here, so every marker becomes a plain "?". SetNames keeps the values of
  // names that stay: going from ":A, :B" to ":B, :C" keeps B's value and adds an unset C.
  const TSqlParamText Parsed = ParseSqlParams(FSQL->Text(), [](int) { return std::string("?"); });
  FParams->SetNames(Parsed.Names);
}

void TQuery::SetRequestLive(bool Value) {
  if (FRequestLive == Value) return;
  CheckInactive();
  FRequestLive = Value;
}

void TQuery::SetDataSource(TDataSource* Value) {
  if (FDataSource == Value) return;
  // A query cannot take its parameters from itself.
  if (Value && Value->DataSet() == this) DatabaseError(SCircularDataLink, this);
  if (FDataSource) FDataSource->RemoveFreeNotification(this);
  FDataSource = Value;
  // The free notification lets Notification drop the pointer when the data source is destroyed.
  if (Value) Value->FreeNotification(this);
  FParamLink->SetDataSource(Value);
}

void TQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TDBDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSource) FDataSource = nullptr;
}

std::string TQuery::Text() const {
  TEngineConnection* Connection = DBHandle();
  return ParseSqlParams(FSQL->Text(),
                        [Connection](int Index) {
                          // Without a connection the markers are shown numbered from 1 ("?1",
                          // "?2"), so the text can still be inspected.
                          return Connection ? Connection->Placeholder(Index)
                                            : "?" + std::to_string(Index + 1);
                        })
      .Sql;
}

void TQuery::FillParamsFromMaster() {
  TDataSet* Master = FDataSource ? FDataSource->DataSet() : nullptr;
  // Nothing is filled unless the data source has an active data set; the parameters then keep
  // their own values.
  if (!Master || !Master->Active()) return;
  for (int Index = 0; Index < FParams->Count(); ++Index) {
    TParam* Param = FParams->Items(Index);
    // Only parameters named like a master field are touched.
    if (TField* Field = Master->FindField(Param->Name())) {
      // A parameter with no declared type takes the field's type; an explicit type stays.
      if (Param->DataType() == ftUnknown) Param->SetDataType(Field->DataType());
      // On an empty master every matching parameter is bound to null rather than keeping the
      // previous record's value.
      Param->SetValue(Master->IsEmpty() ? TFieldValue() : Field->Value());
    }
  }
}

void TQuery::MasterChanged() {
  // Only a browsing query reruns; one being edited or inserted into is left alone.
  if (!Active() || State() != dsBrowse) return;
  DisableControls();
  // Controls are re-enabled even when Open raises.
  TScopeExit Enable([this] { EnableControls(); });
  Close();
  Open();
}

std::unique_ptr<TEngineCursor> TQuery::CreateHandle() {
  const std::string Source = FSQL->Text();
  if (Trim(Source).empty()) DatabaseError(SEmptySQLStatement, this);
  TEngineConnection* Connection = DBHandle();
  // Master values go in before ValuesFor, which raises for any parameter still without a value.
  FillParamsFromMaster();
  const TSqlParamText Parsed =
      ParseSqlParams(Source, [Connection](int Index) { return Connection->Placeholder(Index); });
  std::unique_ptr<TEngineRowSource> Rows =
      Connection->Execute(Parsed.Sql, FParams->ValuesFor(Parsed.Names), FParams->TypesFor(Parsed.Names),
                          FRequestLive, FRowsAffected);
  // No row source means the statement gave no result set, and no handle is returned.
  if (!Rows) return nullptr;
  auto Cursor = std::make_unique<TEngineResultCursor>(*Connection, *Rows);
  // On a live result from a statement containing WHERE, the cursor is set to refuse filters with
  // engFilterRefused.
  if (Cursor->Live() && SqlHasWord(Source, "WHERE")) Cursor->SetFilterRefusal(engFilterRefused);
  FPrepared = true;
  return Cursor;
}

bool TQuery::Live() const {
  // A closed query has no handle and so is not live.
  const auto* Cursor = dynamic_cast<const TEngineResultCursor*>(Handle());
  return Cursor && Cursor->Live();
}

bool TQuery::CanModify() const {
  return Live();
}

void TQuery::Prepare() {
  // Prepare may run with the database already open; only a connection opened here is closed again.
  const bool HadDatabase = DBHandle() != nullptr;
  OpenDatabase();
  TScopeExit Close([this, HadDatabase] {
    if (!HadDatabase) CloseDatabase();
  });
  // The engine checks the text in its own placeholder form; an error raises and leaves FPrepared
  // as it was.
  DBHandle()->PrepareCheck(Text());
  FPrepared = true;
}

void TQuery::UnPrepare() {
  FPrepared = false;
}

void TQuery::ExecSQL() {
  // ExecSQL refuses while the query is open as a data set.
  CheckInactive();
  if (Trim(FSQL->Text()).empty()) DatabaseError(SEmptySQLStatement, this);
  OpenDatabase();
  // The database is opened for this call and closed again on exit, even on error.
  TScopeExit Close([this] { CloseDatabase(); });
  TEngineConnection* Connection = DBHandle();
  FillParamsFromMaster();
  const TSqlParamText Parsed =
      ParseSqlParams(FSQL->Text(), [Connection](int Index) { return Connection->Placeholder(Index); });
  // A statement that happens to return rows runs all the same; its rows are not kept.
  Connection->Execute(Parsed.Sql, FParams->ValuesFor(Parsed.Names), FParams->TypesFor(Parsed.Names), false,
                      FRowsAffected);
}
