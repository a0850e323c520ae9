#include "kvcontrols/grid/kvstoredproc.h"

#include "kvcontrols/grid/kvquery.h"
#include "platform/rtl/stringlist.h"

KORCAM_REGISTER_CLASS(TkvStoredProc)

TkvStoredProc::TkvStoredProc(TComponent* AOwner)
    : TStoredProc(AOwner), TkvDataSetExtras(static_cast<TDBDataSet&>(*this)) {}

TkvStoredProc::~TkvStoredProc() {
  DestroyDataSet();
  FreeLookupTables();
}

KV_DATASET_EXTRAS_ACCESSORS(TkvStoredProc)

void TkvStoredProc::BeforeDestruction() {
  // The cached lookup tables are components this data set owns, and Free destroys owned
  // components before any destructor runs: freed there, they would stay in the cache for the
  // destructor to free again. They go first, once the data set is closed.
  DestroyDataSet();
  FreeLookupTables();
  TStoredProc::BeforeDestruction();
}

void TkvStoredProc::SetOnFilter(const TkvStoredProcFilterEvent& Value) {
  FOnFilter = Value;
  FollowFilterEvent(kvLiveQueryFilterRefused);
}

bool TkvStoredProc::IsSequenced() const {
  return TStoredProc::IsSequenced() && !FOnFilter;
}

void TkvStoredProc::DataEvent(TDataEvent Event, intptr_t Info) {
  TStoredProc::DataEvent(Event, Info);
  DataEventSent(Event);
}

void TkvStoredProc::CloseCursor() {
  TStoredProc::CloseCursor();
  CursorClosed();
}

void TkvStoredProc::DoAfterOpen() {
  TStoredProc::DoAfterOpen();
  if (FOnFilter) FollowFilterEvent(kvLiveQueryFilterRefused);
}

void TkvStoredProc::DoOnCalcFields() {
  CalcLookupFields();
  TStoredProc::DoOnCalcFields();
}

void TkvStoredProc::DoBeforePost() {
  TStoredProc::DoBeforePost();
  if (FValidateWithMask) ValidateMasks(OnInvalidValue);
}

int TkvStoredProc::GetNextRecords() {
  const int Result = TStoredProc::GetNextRecords();
  RecordsFetched();
  return Result;
}
