/*
 * Keeps controls in step with a data set: a data source passes each data set event to DataEvent,
 * which refreshes the link's active and editing flags, moves the link's window of buffered records
 * to follow the current record, and calls the notification a control overrides. TFieldDataLink
 * narrows this to one field found by name, turns the notifications into its four events, and
 * writes the control's text back through UpdateData. Calls that may reach a control's handlers
 * hold the link's holder with a TObjectProtector.
 */
#include "platform/db/datalink.h"

#include <algorithm>

#include "platform/classes/basicaction.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TDataLink)
KORCAM_REGISTER_CLASS(TFieldDataLink)

namespace {

TFieldFocusHandler FieldFocusHandler = nullptr;

}  // namespace

void SetFieldFocusHandler(TFieldFocusHandler Handler) {
  FieldFocusHandler = Handler;
}

TDataLink::~TDataLink() {
  FDataSourceFixed = false;
  if (FDataSource) FDataSource->RemoveDataLink(this);
}

bool TDataLink::ExecuteAction(TBasicAction* Action) {
  if (!Action || !FDataSource || !Action->HandlesTarget(FDataSource)) return false;
  Action->ExecuteTarget(FDataSource);
  return true;
}

bool TDataLink::UpdateAction(TBasicAction* Action) {
  if (!Action || !FDataSource || !Action->HandlesTarget(FDataSource)) return false;
  Action->UpdateTarget(FDataSource);
  return true;
}

TDataSet* TDataLink::DataSet() const {
  return FDataSource ? FDataSource->DataSet() : nullptr;
}

// FDataSource is not written here; the link leaves that to the data source's RemoveDataLink and
// AddDataLink. A fixed link raises only when the source would really change, since an equal value
// returns first.
void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSourceFixed) DatabaseError(SDataSourceChange);
  const TObjectProtector Guard(Holder());
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (Value) Value->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  const TObjectProtector Guard(Holder());
  UpdateState();
}

// The data set's buffer index minus the window's first index: FActiveRecord 5 with FFirstRecord 3
// gives row 2. While a key is edited there is only one row, so the result is 0.
int TDataLink::ActiveRecord() const {
  if (!FActive) return 0;
  if (FDataSource->State() == dsSetKey) return 0;
  return DataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
  if (!FActive || FDataSource->State() == dsSetKey) return;
  DataSet()->FActiveRecord = Value + FFirstRecord;
}

bool TDataLink::Bof() const {
  return DataSet() ? DataSet()->Bof() : true;
}

bool TDataLink::Eof() const {
  return DataSet() ? DataSet()->Eof() : true;
}

// Buffered records from the window's start, held within 0..BufferCount: 10 buffered records,
// FFirstRecord 3 and BufferCount 5 give min(7, 5) = 5.
int TDataLink::RecordCount() const {
  if (!FActive) return 0;
  if (FDataSource->State() == dsSetKey) return 1;
  const int Count = DataSet()->FRecordCount - FFirstRecord;
  return std::clamp(Count, 0, FBufferCount);
}

// The window is fitted to the new count once before the data set resizes its buffers and again
// after, since the data set's buffer count may change in between.
void TDataLink::SetBufferCount(int Value) {
  if (Value < 1) Value = 1;
  if (FBufferCount == Value) return;
  FBufferCount = Value;
  if (FActive) {
    const TObjectProtector Guard(Holder());
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

bool TDataLink::Edit() {
  const TObjectProtector Guard(Holder());
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  return Editing();
}

// FUpdating stays set while UpdateData runs and is cleared on every way out. This keeps the field
// changes the control writes from coming back to it as RecordChanged and reloading it mid-write.
void TDataLink::UpdateRecord() {
  const TObjectProtector Guard(Holder());
  FUpdating = true;
  const TScopeExit AtExit([&] { FUpdating = false; });
  UpdateData();
}

int TDataLink::MoveBy(int Distance) {
  return DataSet() ? DataSet()->MoveBy(Distance) : 0;
}

void TDataLink::UpdateState() {
  SetActive(FDataSource && FDataSource->State() != dsInactive);
  const TDataSetState State = FDataSource ? FDataSource->State() : dsInactive;
  SetEditing((State == dsEdit || State == dsInsert || State == dsSetKey) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value)
    UpdateRange();
  else
    FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (FEditing == Value) return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  // Keep the window inside the data set's buffers and the current record inside the window.
  const TDataSet* Set = DataSet();
  const int ActiveIndex = Set->FActiveRecord;
  // With FActiveRecord 7, a window of 5 and 10 data set buffers, Min = 3 and Max = max(3, min(7,
  // 5)) = 5. FFirstRecord stays in 3..5, so both window 3..7 and window 5..9 still hold record 7.
  // This needs a data set, which is why it is only called while active.
  const int Min = std::max(0, ActiveIndex - FBufferCount + 1);
  const int Max = std::max(Min, std::min(ActiveIndex, Set->FBufferCount - FBufferCount));
  FFirstRecord = std::clamp(FFirstRecord, Min, Max);
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
  const TObjectProtector Guard(Holder());
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      // Info is how far the data set's buffers shifted; follow the records, then move the window
      // just enough to keep the current record in it. That move is the scroll distance.
      int Count = 0;
      if (FDataSource->State() != dsSetKey) {
        const int ActiveIndex = DataSet()->FActiveRecord;
        // With FFirstRecord 2, Info -1 and BufferCount 3, the window would be 1..3. An active
        // record 5 lies past it, so Count = 2, the window becomes 3..5, and DataSetScrolled hears
        // 2.
        const int First = FFirstRecord + static_cast<int>(Info);
        const int Last = First + FBufferCount - 1;
        if (ActiveIndex > Last)
          Count = ActiveIndex - Last;
        else if (ActiveIndex < First)
          Count = ActiveIndex - First;
        FFirstRecord = First + Count;
      }
      if (Event == deDataSetChange)
        DataSetChanged();
      else if (Event == deDataSetScroll)
        DataSetScrolled(Count);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      // Info points at the field pointer itself, so a link whose control takes the focus can clear
      // it for the links that follow.
      FocusControl(*reinterpret_cast<TField**>(Info));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const std::string& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  const TObjectProtector Guard(Holder());
  UpdateField();
}

bool TFieldDataLink::Edit() {
  const TObjectProtector Guard(Holder());
  if (CanModify()) TDataLink::Edit();
  return FFieldEditing;
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && FField && FField->CanModify();
}

void TFieldDataLink::UpdateField() {
  // A name that the data set does not know leaves the link without a field (the control then
  // shows nothing and refuses input) rather than failing the open.
  if (Active() && !FFieldName.empty())
    SetField(DataSet()->FindField(FFieldName));
  else
    SetField(nullptr);
}

// A different field changes CanModify, so editing is worked out again and the control is reloaded.
void TFieldDataLink::SetField(TField* Value) {
  if (FField == Value) return;
  FField = Value;
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::SetFieldEditing(bool Value) {
  if (FFieldEditing == Value) return;
  FFieldEditing = Value;
  FModified = false;
  OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
  SetFieldEditing(TDataLink::Editing() && CanModify());
}

// Only a link bound to that very field and having a control asks the handler; a true answer clears
// Field.
void TFieldDataLink::FocusControl(TField*& Field) {
  if (Field && Field == FField && FControl && FieldFocusHandler && FieldFocusHandler(FControl))
    Field = nullptr;
}

void TFieldDataLink::LayoutChanged() {
  UpdateField();
}

void TFieldDataLink::Reset() {
  const TObjectProtector Guard(Holder());
  RecordChanged(nullptr);
}

// Changes to other fields are ignored. The flag is cleared after OnDataChange, so what the control
// just loaded counts as unmodified.
void TFieldDataLink::RecordChanged(TField* Field) {
  if (Field && Field != FField) return;
  OnDataChange(this);
  FModified = false;
}

// Without a bound field, pending text is dropped: the flag is cleared but OnUpdateData is not
// raised.
void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField) OnUpdateData(this);
  FModified = false;
}
