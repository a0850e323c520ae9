#include "kvcontrols/grid/kvdatasetextras.h"

#include "kvcontrols/grid/kvfilterinstall.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/dbdataset.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"

namespace {

// The Escape key is looked for once every this many filtered records.
constexpr int EscapeCheckInterval = 100;
constexpr int FilterCallCountLimit = 31999;

}  // namespace

TkvDataSetExtras::TkvDataSetExtras(TDBDataSet& DataSet)
    : FExtrasDataSet(DataSet),
      FControlType(std::make_unique<TStringList>()),
      FLookupFields(std::make_unique<TStringList>()),
      FLookupLinks(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()) {}

TkvDataSetExtras::~TkvDataSetExtras() {
  FreeLookupTables();
}

// ---- lookup-table cache --------------------------------------------------------------------------

TkvLookupTable* TkvDataSetExtras::CreateLookupTable(const std::string& DatabaseName,
                                                    const std::string& TableName) {
  auto* Table = new TkvTable(&FExtrasDataSet);
  Table->SetDatabaseName(DatabaseName);
  Table->SetTableName(TableName);
  Table->SetReadOnly(true);
  return Table;
}

void TkvDataSetExtras::DiscardLookupTable(TkvLookupTable* Table) {
  std::erase(FLookupTables, Table);
  if (auto* Made = dynamic_cast<TkvTable*>(Table)) Made->Free();
}

void TkvDataSetExtras::FreeLookupTables() {
  std::vector<TkvLookupTable*> Tables;
  Tables.swap(FLookupTables);
  for (TkvLookupTable* Table : Tables)
    if (auto* Made = dynamic_cast<TkvTable*>(Table)) Made->Free();
}

// ---- OnFilter ------------------------------------------------------------------------------------

bool TkvDataSetExtras::InstallFilterCallback() {
  TEngineFilterCallback Routine;
  if (FilterEvent()) Routine = [this](void*, const TEngineRecord& Record) { return FilterRecord(Record); };
  return ApplyFilterCallback(std::move(Routine), &FExtrasDataSet, FFilterCallbackHandle);
}

void TkvDataSetExtras::FollowFilterEvent(const std::string& Refusal) {
  if (FilterEvent() && !FExtrasDataSet.Active()) return;
  if (!InstallFilterCallback() && FilterEvent()) MessageDlg(Refusal, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

int TkvDataSetExtras::FilterRecord(const TEngineRecord& Record) {
  const TkvFilterEvent& Event = FilterEvent();
  const bool HonourOptions = FilterHonoursOptions();
  if (FExtrasDataSet.ComponentState().Contains(csDestroying) || !Event || FInFilterEvent ||
      (HonourOptions && !FFilterOptions.Contains(ofoEnabled)))
    return 1;
  ++FInFilterCallback;
  TScopeExit Leave([this] { --FInFilterCallback; });
  bool Accept = true;
  {
    // A handler that moves the data set makes the engine read records again: those are kept
    // without asking the handler a second time.
    FInFilterEvent = true;
    TScopeExit LeaveEvent([this] { FInFilterEvent = false; });
    FExtrasDataSet.ReadEngineRecord(Record, [&] { Event(&FExtrasDataSet, Accept); });
  }
  if (!HonourOptions) return Accept ? 1 : 0;
  if (FFilterOptions.Contains(ofoShowHourGlass) && !Accept && !FHourGlassShown) {
    if (Screen->Cursor() != crHourGlass) Screen->SetCursor(crHourGlass);
    FHourGlassShown = true;
  }
  if (!FFilterOptions.Contains(ofoCancelOnEscape)) return Accept ? 1 : 0;
  if (++FFilterCallCount > FilterCallCountLimit) FFilterCallCount = 0;
  if (FFilterCallCount % EscapeCheckInterval == 0 && kvEscapeCancelsFilter(&FExtrasDataSet))
    FilterEscapeEvent()(&FExtrasDataSet);
  return Accept ? 1 : 0;
}

void TkvDataSetExtras::StoreFilterOptions(TkvOnFilterOptions Value) {
  const bool Disabled = FFilterOptions.Contains(ofoEnabled) && !Value.Contains(ofoEnabled);
  const bool Enabled = !FFilterOptions.Contains(ofoEnabled) && Value.Contains(ofoEnabled);
  if (Enabled && FExtrasDataSet.Active() && FilterEvent() && FInFilterCallback == 0) {
    // Switched back on: the records shown are those of the data set without its filter, and the
    // one it stands on may be one the filter now passes over, which could then no longer be
    // found. Its place is taken while it still shows, and the records are read around it under
    // the filter.
    FExtrasDataSet.CheckBrowseMode();
    FExtrasDataSet.UpdateCursorPos();
    FFilterOptions = Value;
    ShowFilteredRecords(&FExtrasDataSet);
    return;
  }
  FFilterOptions = Value;
  if (!Disabled || !FExtrasDataSet.Active() || !FilterEvent()) return;
  // Switched off by Escape from inside the engine's fetch: the fetch finishes with every record
  // let through, and the records are read again once it is over.
  if (FInFilterCallback > 0) {
    FRereadPending = true;
    return;
  }
  Reread();
}

void TkvDataSetExtras::Reread() {
  // A pending edit is posted before the records are read again, or it would be lost.
  FExtrasDataSet.CheckBrowseMode();
  FExtrasDataSet.UpdateCursorPos();
  ShowFilteredRecords(&FExtrasDataSet);
}

void TkvDataSetExtras::RecordsFetched() {
  if (!FHourGlassShown || !FFilterOptions.Contains(ofoShowHourGlass)) return;
  if (Screen->Cursor() != crDefault) Screen->SetCursor(crDefault);
  FHourGlassShown = false;
}

void TkvDataSetExtras::DataEventSent(TDataEvent Event) {
  RecordsFetched();
  if (!FRereadPending || FInFilterCallback > 0 || FRereading || FExtrasDataSet.State() != dsBrowse) return;
  if (Event != deDataSetChange && Event != deDataSetScroll && Event != deUpdateState) return;
  FRereadPending = false;
  FRereading = true;
  TScopeExit Done([this] { FRereading = false; });
  Reread();
}

// ---- calculated fields and posting ---------------------------------------------------------------

void TkvDataSetExtras::CalcLookupFields() {
  kvPruneFieldEntries(&FExtrasDataSet, FLookupFields.get(), FLookupLinks.get(), FControlType.get());
  kvCalcLookupFields(&FExtrasDataSet, FLookupFields.get(), FLookupLinks.get(), FLookupTables);
}

void TkvDataSetExtras::ValidateMasks(const TkvInvalidValueEvent& OnInvalidValue) {
  kvValidatePictureMasks(&FExtrasDataSet, OnInvalidValue);
}
