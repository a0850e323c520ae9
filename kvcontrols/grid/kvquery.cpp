#include "kvcontrols/grid/kvquery.h"

#include "kvcontrols/grid/kvtablesearch.h"
#include "platform/db/table.h"
#include "platform/rtl/stringlist.h"

KORCAM_REGISTER_CLASS(TkvQuery)

const char* const kvLiveQueryFilterRefused =
    "Local filtering is not supported on a Live-Query which contains a Where clause in the SQL string. To "
    "perform a local filter on this query, you will need to set its RequestLive property to False.";

TkvQuery::TkvQuery(TComponent* AOwner) : TQuery(AOwner), TkvDataSetExtras(static_cast<TDBDataSet&>(*this)) {}

TkvQuery::~TkvQuery() {
  DestroyDataSet();
  FreeLookupTables();
}

KV_DATASET_EXTRAS_ACCESSORS(TkvQuery)

void TkvQuery::BeforeDestruction() {
  // The cached lookup tables are components this data set owns, and Free destroys owned
  // components before any destructor runs: freed there, they would stay in the cache for the
  // destructor to free again. They go first, once the data set is closed.
  DestroyDataSet();
  FreeLookupTables();
  TQuery::BeforeDestruction();
}

void TkvQuery::SetOnFilter(const TkvQueryFilterEvent& Value) {
  FOnFilter = Value;
  FollowFilterEvent(kvLiveQueryFilterRefused);
}

bool TkvQuery::IsSequenced() const {
  return TQuery::IsSequenced() && !FOnFilter;
}

void TkvQuery::DataEvent(TDataEvent Event, intptr_t Info) {
  TQuery::DataEvent(Event, Info);
  DataEventSent(Event);
}

void TkvQuery::OpenCursor(bool InfoQuery) {
  TQuery::OpenCursor(InfoQuery);
  if (InfoQuery || FAnswerTable.empty()) return;
  kvSaveAnswerTable(this, Handle(), FAnswerTable);
  // Keeping the rows read the cursor through: it is put back on the current record when next
  // needed.
  CursorPosChanged();
}

void TkvQuery::CloseCursor() {
  TQuery::CloseCursor();
  CursorClosed();
}

void TkvQuery::DoAfterOpen() {
  TQuery::DoAfterOpen();
  if (FOnFilter) FollowFilterEvent(kvLiveQueryFilterRefused);
}

void TkvQuery::DoOnCalcFields() {
  CalcLookupFields();
  TQuery::DoOnCalcFields();
}

void TkvQuery::DoBeforePost() {
  TQuery::DoBeforePost();
  if (FValidateWithMask) ValidateMasks(OnInvalidValue);
}

int TkvQuery::GetNextRecords() {
  const int Result = TQuery::GetNextRecords();
  RecordsFetched();
  return Result;
}

bool kvFieldsMapToIndex(TDataSet* DataSet, const std::string& FieldNames, bool CaseSensitive) {
  const auto* Table = dynamic_cast<const TTable*>(DataSet);
  // A closed table has no current index (and may not know its fields yet).
  if (!Table || !Table->Active()) return false;
  std::vector<TField*> Fields;
  Table->GetFieldList(Fields, FieldNames);
  return Table->MapsToIndex(Fields, !CaseSensitive);
}
