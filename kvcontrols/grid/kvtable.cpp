#include "kvcontrols/grid/kvtable.h"

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvfilterinstall.h"
#include "platform/db/database.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/enginestatement.h"
#include "platform/db/field.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TkvTable)

TkvTable::TkvTable(TComponent* AOwner)
    : TTable(AOwner),
      TkvDataSetExtras(static_cast<TDBDataSet&>(*this)),
      FFilterLines(std::make_unique<TStringList>()),
      FQueryLines(std::make_unique<TStringList>()),
      FParadoxMasks(std::make_unique<TStringList>()) {}

TkvTable::~TkvTable() {
  DestroyDataSet();
  FreeLookupTables();
}

// ---- properties ----------------------------------------------------------------------------------

KV_DATASET_EXTRAS_ACCESSORS(TkvTable)

void TkvTable::SetOnFilter(const TkvTableFilterEvent& Value) {
  FOnFilter = Value;
  // Installed (or removed) whether or not the table is open, without a message.
  InstallFilterCallback();
}

TStrings* TkvTable::kvFilter() const {
  return FFilterLines.get();
}

void TkvTable::SetkvFilter(TStrings* Value) {
  FFilterLines->Assign(*Value);
  if (!TTable::Active()) return;
  if (!ApplyFilterText(CompiledFilterText(), this, FFilterHandle, false))
    MessageDlg("Fail to set filter", mtWarning, TMsgDlgButtons{mbOK}, 0);
}

TStrings* TkvTable::Query() const {
  return FQueryLines.get();
}

void TkvTable::SetQuery(TStrings* Value) {
  if (TTable::Active()) Close();
  if (Value->Count() > 0) ClearTableAndLinks();
  FQueryLines->Assign(*Value);
}

const std::string& TkvTable::TableName() const {
  return TTable::TableName();
}

void TkvTable::SetTableName(const std::string& Value) {
  TTable::SetTableName(Value);
  if (!Value.empty()) FQueryLines->Clear();
}

bool TkvTable::HasQuery() const {
  return FQueryLines->Count() > 0;
}

void TkvTable::ClearTableAndLinks() {
  TTable::SetTableName(std::string());
  TTable::SetIndexFieldNames(std::string());
  TTable::SetMasterSource(nullptr);
  TTable::SetMasterFields(std::string());
}

// ---- filters -------------------------------------------------------------------------------------

namespace {

// The kvFilter lines joined: trailing blanks and TABs go, empty lines are skipped, the first line
// that holds a condition stands first and every further one is appended as " AND (" line ")".
// BracketFirst puts the first one in brackets too when others follow: the compiler binds AND
// tighter than OR, so an OR in the first line would otherwise escape the AND of the next.
std::string JoinFilterLines(const TStrings& Lines, bool BracketFirst) {
  std::string First;
  std::string Rest;
  for (int Line = 0; Line < Lines.Count(); ++Line) {
    std::string Condition = Lines[Line];
    while (!Condition.empty() && (Condition.back() == ' ' || Condition.back() == '\t')) Condition.pop_back();
    if (Condition.empty()) continue;
    if (First.empty())
      First = std::move(Condition);
    else
      Rest += " AND (" + Condition + ")";
  }
  if (BracketFirst && !Rest.empty()) First = "(" + First + ")";
  return First + Rest;
}

}  // namespace

std::string TkvTable::GetFilterText() const {
  return JoinFilterLines(*FFilterLines, false);
}

std::string TkvTable::CompiledFilterText() const {
  return JoinFilterLines(*FFilterLines, true);
}

bool TkvTable::InstallFilters() {
  const bool Result = ApplyFilterText(CompiledFilterText(), this, FFilterHandle, FOpening);
  if (FOnFilter) InstallFilterCallback();
  return Result;
}

bool TkvTable::IsSequenced() const {
  return TTable::IsSequenced() && !FOnFilter && GetFilterText().empty();
}

bool TkvTable::IsDBaseTable() const {
  return TableType() == ttDBase || UpperCase(ExtractFileExt(TableName())) == ".DBF";
}

bool TkvTable::IsParadoxTable() const {
  if (TableType() == ttParadox) return true;
  const std::string Name = LowerCase(TableName());
  return TableType() == ttDefault && Name.find(".db") != std::string::npos && !Name.empty() &&
         Name.back() == 'b';
}

// ---- opening -------------------------------------------------------------------------------------

void TkvTable::OpenCursor(bool InfoQuery) {
  if (HasQuery()) {
    const std::string First = LowerCase((*FQueryLines)[0]);
    FQueryType = First.substr(0, First.find(' ')) == "query" ? "QBE" : "SQL";
  }
  FOpening = true;
  TScopeExit Opened([this] { FOpening = false; });
  TTable::OpenCursor(InfoQuery);
}

std::unique_ptr<TEngineCursor> TkvTable::CreateHandle() {
  if (!HasQuery()) return TTable::CreateHandle();
  ClearTableAndLinks();
  IndexDefs()->Clear();
  std::unique_ptr<TEngineCursor> Cursor;
  const int Code = OpenQueryCursor(Cursor);
  if (Code != engOK) EngineError(Code, FQueryError);
  return Cursor;
}

int TkvTable::OpenQueryCursor(std::unique_ptr<TEngineCursor>& Cursor) {
  Cursor.reset();
  FQueryError.clear();
  if (FQueryType.empty()) {
    const std::string First = HasQuery() ? LowerCase((*FQueryLines)[0]) : std::string();
    FQueryType = First.substr(0, First.find(' ')) == "query" ? "QBE" : "SQL";
  }
  const bool Qbe = FQueryType == "QBE";
  TEngineConnection* Connection = DBHandle();
  if (!Connection) Connection = OpenDatabase()->Connection();
  TEngineStatement Statement(*Connection, Qbe ? TEngineQueryLanguage::QBE : TEngineQueryLanguage::SQL);
  if (Qbe) {
    Statement.SetOption(stmtAuxiliaryTables, 0);
    Statement.SetOption(stmtBlankAsZero, 1);
  }
  // Lines end with a line end in SQL as in QBE: a "--" comment runs to the end of its line, and
  // with the lines joined by blanks it took the rest of the statement with it (a WHERE clause,
  // and the records it kept out came back).
  int Code = Statement.Prepare(kvJoinLinesToText(*FQueryLines, false));
  if (Code == engOK) {
    const TCursor Saved = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    TScopeExit Restore([Saved] { Screen->SetCursor(Saved); });
    Code = Statement.Execute(Cursor);
  }
  if (Code != engOK) FQueryError = Statement.ErrorText();
  return Code;
}

void TkvTable::InitFieldDefs() {
  if (!HasQuery()) {
    TTable::InitFieldDefs();
    return;
  }
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  if (TTable::Active()) return;
  // The query runs for its columns only, and its cursor goes again, also after a failure.
  TScopeExit Close([this] { CloseCursor(); });
  OpenCursor(true);
}

void TkvTable::CloseCursor() {
  FreeLookupTables();
  TTable::CloseCursor();
  CursorClosed();
  FFilterHandle = 0;
  if (HasQuery()) TTable::SetTableName(std::string());
}

void TkvTable::PrepareCursor() {
  TTable::PrepareCursor();
  if (FOpening && (!GetFilterText().empty() || FOnFilter)) InstallFilters();
}

void TkvTable::DoOnCalcFields() {
  CalcLookupFields();
  TTable::DoOnCalcFields();
}

void TkvTable::DoBeforePost() {
  TTable::DoBeforePost();
  if (FValidateWithMask) ValidateMasks(OnInvalidValue);
}

int TkvTable::GetNextRecords() {
  const int Result = TTable::GetNextRecords();
  RecordsFetched();
  return Result;
}

void TkvTable::DataEvent(TDataEvent Event, intptr_t Info) {
  TTable::DataEvent(Event, Info);
  DataEventSent(Event);
}

// ---- as a cached lookup table --------------------------------------------------------------------

std::string TkvTable::FindIndexForFields(const std::string& Fields) {
  std::string Name;
  FindIndexForFields(Fields, Name);
  return Name;
}

bool TkvTable::FindRecordByKey(const std::vector<std::string>& Values) {
  std::vector<TFieldValue> Keys(Values.begin(), Values.end());
  return ::FindRecordByKey(this, Keys, static_cast<int>(Keys.size()) - 1);
}

bool TkvTable::LocateValue(const std::string& FieldName, const std::string& Value) {
  return LocateValue(Value, FieldName, 0, false);
}

bool TkvTable::FieldText(const std::string& FieldName, std::string& Text) const {
  TField* Field = TTable::FindField(FieldName);
  if (!Field) return false;
  Text = Field->IsBlob() ? Field->AsString() : Field->Text();
  return true;
}
