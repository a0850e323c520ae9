#include "kvcontrols/grid/kvfilterinstall.h"

#include "kvcontrols/grid/kvfiltercompiler.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/table.h"

namespace {

// The table kinds numbered from 5 on belong to drivers; below are the engine's own.
constexpr int FirstDriverTableType = 5;

// Showing the records again after a filter changed: the cursor is put on the current record
// before the change, and the records are read around it afterwards. The record itself may no
// longer pass: the data set then stands on the next one that does (a plain refresh would fail
// to find it). A record being edited is posted first, as a refresh does: reading the records
// again under an open edit would drop the edit and leave the next Post writing into whichever
// record the data set then stands on.
class TFilterChange {
 public:
  explicit TFilterChange(TDBDataSet* DataSet) : FDataSet(DataSet) {
    if (!FDataSet->Active()) return;
    FDataSet->CheckBrowseMode();
    FDataSet->UpdateCursorPos();
  }
  void ShowRecords() { ShowFilteredRecords(FDataSet); }

 private:
  TDBDataSet* FDataSet;
};

}  // namespace

void ShowFilteredRecords(TDBDataSet* DataSet) {
  if (!DataSet->Active()) return;
  DataSet->Resync({});
  TEngineCursor* Cursor = DataSet->Handle();
  if (!Cursor || DataSet->IsEmpty()) return;
  // The re-read keeps the record on its row of the window and clears both marks, so a record on
  // the window's first (or last) row is asked of the cursor whether another passes before (or
  // after) it. Going to that end again then reads the very same window, now marked.
  const auto Passes = [&](bool Before) {
    DataSet->UpdateCursorPos();
    const bool Found = (Before ? Cursor->Prior() : Cursor->Next()) != nullptr;
    DataSet->CursorPosChanged();
    return Found;
  };
  if (DataSet->ActiveRecordIndex() == 0 && !Passes(true))
    DataSet->First();
  else if (DataSet->ActiveRecordIndex() == DataSet->BufferedRecordCount() - 1 && !Passes(false))
    DataSet->Last();
}

void DropFilter(TDBDataSet* DataSet, TEngineFilterHandle& FilterHandle) {
  if (FilterHandle == 0) return;
  if (TEngineCursor* Cursor = DataSet ? DataSet->Handle() : nullptr) {
    Cursor->DeactivateFilter(FilterHandle);
    Cursor->DropFilter(FilterHandle);
  }
  FilterHandle = 0;
}

bool ApplyFilterText(const std::string& Text, TTable* Table, TEngineFilterHandle& FilterHandle,
                     bool Opening) {
  TEngineCursor* Cursor = Table->Handle();
  if ((!Table->Active() && !Opening) || !Cursor) {
    FilterHandle = 0;
    return true;
  }
  TFilterChange Change(Table);
  if (static_cast<int>(Table->TableType()) >= FirstDriverTableType) {
    if (!Text.empty()) return false;
    Cursor->DeactivateAllFilters();
    Change.ShowRecords();
    return true;
  }
  if (Text.empty()) {
    DropFilter(Table, FilterHandle);
    Change.ShowRecords();
    return true;
  }
  const TkvFilterBlock Block = CompileFilterText(Text, Table);
  // The filter in force is dropped in every case, so that a text that fails never leaves the
  // previous filter working under a handle nobody holds.
  const bool HadFilter = FilterHandle != 0;
  DropFilter(Table, FilterHandle);
  bool Result = !Block.empty();
  if (Result) {
    TEngineFilterHandle Handle = 0;
    if (Cursor->AddFilter(nullptr, 1, false, Block.data(), Block.size(), nullptr, Handle) == engOK &&
        Cursor->ActivateFilter(Handle) == engOK) {
      FilterHandle = Handle;
    } else {
      if (Handle != 0) Cursor->DropFilter(Handle);
      Result = false;
    }
  }
  if (Result || HadFilter) Change.ShowRecords();
  return Result;
}

bool ApplyFilterCallback(TEngineFilterCallback Routine, TDBDataSet* DataSet,
                         TEngineFilterHandle& FilterHandle) {
  TFilterChange Change(DataSet);
  DropFilter(DataSet, FilterHandle);
  bool Result = true;
  if (Routine) {
    TEngineCursor* Cursor = DataSet->Handle();
    if (!Cursor) return false;
    TEngineFilterHandle Handle = 0;
    if (Cursor->AddFilter(DataSet, 1, false, nullptr, 0, std::move(Routine), Handle) == engOK &&
        Cursor->ActivateFilter(Handle) == engOK) {
      FilterHandle = Handle;
    } else {
      if (Handle != 0) Cursor->DropFilter(Handle);
      Result = false;
    }
  }
  Change.ShowRecords();
  return Result;
}
