/*
 * Implements the grid's data link: it builds the field map as columns are added, answers Escape
 * through ResetEdit, and forwards each data-set notice to the grid, doing nothing when no grid is
 * attached.
 */
#include "kvcontrols/grid/kvdbgriddatalink.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TkvGridDataLink)

TkvGridDataLink::TkvGridDataLink(TkvCustomDBGrid* Grid) : FGrid(Grid) {
  SetVisualControl(true);
}

TkvGridDataLink::~TkvGridDataLink() {
  ClearFieldMap();
}

bool TkvGridDataLink::AddFieldToMap(const std::string& FieldName) {
  // The class library's message names a smaller limit than the one it checks; the text is kept.
  if (FFieldCount >= MaxMappedFields)
    throw EInvalidGridOperation("Grid requested to display more than 256 columns");
  TDataSet* Set = DataSet();
  TField* Field = Set ? Set->FindField(FieldName) : nullptr;
  if (!Field) return false;
  // The map grows only when full, doubling from 8: 8, 16, ... 8192, then 16380 instead of 16384,
  // so it never exceeds MaxMappedFields.
  if (FFieldCount == int(FFieldMap.size())) {
    const size_t Grown = FFieldMap.empty() ? 8 : std::min<size_t>(FFieldMap.size() * 2, MaxMappedFields);
    FFieldMap.resize(Grown);
  }
  // Stores the field's position in the data set's field list, not the field itself.
  FFieldMap[size_t(FFieldCount++)] = Field->Index();
  return true;
}

void TkvGridDataLink::ClearFieldMap() {
  FFieldMap.clear();
  // Releases the storage too, so the next AddFieldToMap starts again at 8 entries.
  FFieldMap.shrink_to_fit();
  FFieldCount = 0;
}

void TkvGridDataLink::ResetEdit() {
  // An editor text not yet written back is dropped by reloading the record's values, leaving the
  // record itself in its current state.
  if (FModified) {
    RecordChanged(nullptr);
    return;
  }
  TDataSet* Set = DataSet();
  if (!Set) return;
  if ((Set->State() == dsEdit || Set->State() == dsInsert) && Set->Modified()) {
    const int Answer = MessageDlg(kvGlobalIntl->UserMessages()->kvDBGridDiscardChanges(), mtConfirmation,
                                  TMsgDlgButtons{mbYes, mbNo}, 0);
    // The question ran a message loop: the data set may have been closed or freed meanwhile, and
    // then there is nothing left to discard.
    if (Answer == mrYes && Active() && DataSet() == Set) Set->Cancel();
    return;
  }
  // An unmodified record is cancelled without asking.
  Set->Cancel();
}

void TkvGridDataLink::ActiveChanged() {
  if (FGrid) FGrid->LinkActive(Active());
}

void TkvGridDataLink::DataSetChanged() {
  if (FGrid) FGrid->DataChanged();
  // Any pending editor text is dropped once the grid has taken the data set's change.
  FModified = false;
}

void TkvGridDataLink::DataSetScrolled(int Distance) {
  if (FGrid) FGrid->ScrollData(Distance);
}

void TkvGridDataLink::EditingChanged() {
  if (FGrid) FGrid->LinkEditingChanged();
}

void TkvGridDataLink::FocusControl(TField*& Field) {
  if (FGrid) FGrid->LinkFocusControl(Field);
}

void TkvGridDataLink::LayoutChanged() {
  if (FGrid) FGrid->LinkLayoutChanged();
}

void TkvGridDataLink::RecordChanged(TField* Field) {
  if (FGrid) FGrid->LinkRecordChanged(Field);
}

void TkvGridDataLink::UpdateData() {
  FInUpdateData = true;
  // Cleared even when the grid's update throws, so InUpdateData reads true only while that update
  // runs.
  const TScopeExit Restore([this] { FInUpdateData = false; });
  if (FGrid) FGrid->LinkUpdateData();
}
