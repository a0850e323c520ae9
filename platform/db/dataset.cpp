/*
 * Carries a data set through its life: opening runs a cursor, binds fields to value slots and
 * fills a window of record buffers, and closing undoes these in reverse order. State changes and
 * field writes reach each attached data source through DataEvent, unless DisableControls holds
 * them back until the matching EnableControls. Edit, Insert, Append, Post, Cancel and Delete raise
 * the before and after events and leave the storage work to Internal* methods, whose base post and
 * delete raise the read-only error. Calculated, lookup and filter values are made under temporary
 * states that point field access at a chosen buffer.
 */
#include "platform/db/dataset.h"

#include <algorithm>

#include "platform/db/blobfields.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/db/fieldclasses.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TDataSet)

namespace {

bool IsEditState(TDataSetState State) {
  return State == dsEdit || State == dsInsert;
}

// These are the states in which SetFieldData accepts a write; the temporary ones let key,
// calculated and filter values be stored.
bool IsWriteState(TDataSetState State) {
  switch (State) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
      return true;
    default:
      return false;
  }
}

// Restores a temporary state on every way out of a scope.
class TTempState {
 public:
  TTempState(TDataSetState& State, int& DisableCount, TDataSetState Value)
      : FState(State), FDisableCount(DisableCount), FSaved(State) {
    // Like SetTempState, this raises the disable count for as long as the temporary state lasts;
    // both are restored on any exit, exceptions included.
    ++FDisableCount;
    FState = Value;
  }
  ~TTempState() {
    FState = FSaved;
    --FDisableCount;
  }
  TTempState(const TTempState&) = delete;
  TTempState& operator=(const TTempState&) = delete;

 private:
  TDataSetState& FState;
  int& FDisableCount;
  TDataSetState FSaved;
};

}  // namespace

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      FFieldDefs(std::make_unique<TFieldDefs>(this)),
      FFields(std::make_unique<TFields>(this)) {}

TDataSet::~TDataSet() {
  // Reached without Free() and without a descendant's DestroyDataSet, the cursor's half of the
  // object is already gone: close what this class owns without asking it anything.
  if (FDestroyed) return;
  FDestroyed = true;
  FState = dsInactive;
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  DestroyFields();
}

void TDataSet::BeforeDestruction() {
  DestroyDataSet();
  TComponent::BeforeDestruction();
}

void TDataSet::DestroyDataSet() {
  if (FDestroyed) return;
  FDestroyed = true;
  // Setting FDestroyed first makes a second call, and the destructor's own cleanup, return at
  // once. The close goes through SetActiveValue, which skips BeforeClose and AfterClose once
  // csDestroying is in the component state.
  Destroying();
  SetActiveValue(false);
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  DestroyFields();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing.

bool TDataSet::Active() const {
  // A data set in dsOpening still counts as closed.
  return FState != dsInactive && FState != dsOpening;
}

void TDataSet::SetActive(bool Value) {
  const TObjectProtector Guard(this);
  // While the component is read, the value is only kept; Loaded opens the data set once reading
  // ends.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    FStreamedActive = Value;
    return;
  }
  SetActiveValue(Value);
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActiveValue(true);
  }
}

void TDataSet::SetActiveValue(bool Value) {
  if (Active() == Value) return;
  const bool Destroying = ComponentState().Contains(csDestroying);
  if (Value) {
    DoBeforeOpen();
    // The state turns to browse only after the cursor is open and its buffers are filled.
    // AfterScroll is raised only when a record exists.
    OpenCursor(false);
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    if (!Destroying) DoBeforeClose();
    // Going inactive first lets links drop their windows before CloseCursor frees the buffers
    // those windows index.
    SetState(dsInactive);
    CloseCursor();
    if (!Destroying) DoAfterClose();
  }
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // Without an open cursor, the definitions come from an information-only open, which only calls
  // InternalInitFieldDefs, followed by a close that resets the cursor state.
  OpenCursor(true);
  CloseCursor();
}

void TDataSet::OpenCursor(bool InfoQuery) {
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  // When no fields exist, fields are made from the definitions for this opening, and CloseCursor
  // destroys them again. If any step raises, Rollback closes the cursor.
  FDefaultFields = FieldCount() == 0;
  TScopeExit Rollback([&] { CloseCursor(); });
  InternalOpen();
  if (FDefaultFields) CreateFields();
  BindFields(true);
  CursorOpened();
  FBuffers.clear();
  FBufferCount = 0;
  int Wanted = 1;
  ForEachLink([&](TDataLink* Link) { Wanted = std::max(Wanted, Link->FBufferCount); });
  // Allocates one buffer more than the largest link window, which is at least 1: a grid showing 5
  // rows gives FBufferCount 5 and 6 buffers. The extra buffer is the spare that Insert moves into
  // place.
  for (int Index = 0; Index <= Wanted; ++Index) FBuffers.push_back(AllocRecordBuffer());
  FBufferCount = Wanted;
  ClearBuffers();
  InternalFirst();
  GetNextRecord();
  GetNextRecords();
  FBOF = true;
  Rollback.Dismiss();
}

void TDataSet::CloseCursor() {
  if (IsCursorOpen()) InternalClose();
  FBuffers.clear();
  FScanBuffer.reset();
  FBufferCount = 0;
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = FEOF = true;
  BindFields(false);
  if (FDefaultFields) DestroyFields();
  FDefaultFields = false;
}

void TDataSet::CreateFields() {
  for (int Index = 0; Index < FFieldDefs->Count(); ++Index) {
    const TFieldDef* Def = FFieldDefs->Items(Index);
    TField* Field = CreateFieldForType(Def->DataType(), this);
    // A definition whose type has no field class gets no field and is left out.
    if (!Field) continue;
    Field->SetFieldName(Def->Name());
    if (Def->DataType() == ftString || Def->DataType() == ftFixedChar || Def->DataType() == ftWideString ||
        Def->DataType() == ftBCD || Def->DataType() == ftFMTBcd)
      Field->SetSize(Def->Size());
    Field->SetRequired(Def->Required());
    Field->SetDataSet(this);
  }
}

void TDataSet::DestroyFields() {
  while (FFields->Count() > 0) {
    TField* Field = FFields->FList.back();
    FFields->FList.pop_back();
    // Each field is removed from the list and cut from the data set before it is freed, from last
    // to first.
    Field->FDataSet = nullptr;
    Field->Free();
  }
}

void TDataSet::BindFields(bool Binding) {
  FCalcFieldCount = 0;
  // Each data field takes slot FieldNo - 1, since field numbers start at 1; every other field
  // takes the next slot after the definitions. With 3 definitions and 2 calculated fields, data
  // slots are 0..2, calculated slots are 3 and 4, and FRecordSlotCount is 5. Unbinding sets every
  // slot to -1.
  FDataSlotCount = Binding ? FFieldDefs->Count() : 0;
  int NextCalcSlot = FDataSlotCount;
  for (TField* Field : *FFields) {
    if (!Binding) {
      Field->FFieldSlot = -1;
      continue;
    }
    if (Field->FieldKind() == fkData) {
      TFieldDef* Def = FFieldDefs->FindDef(Field->FieldName());
      // A data field needs a definition with its name and a compatible type, and a lookup field
      // needs its data set and all three field lists; otherwise the open fails.
      if (!Def) DatabaseErrorFmt(SFieldNotFound, {Field->DisplayName()}, this);
      if (!FieldTypesCompatible(Field->DataType(), Def->DataType()))
        DatabaseErrorFmt(
            SFieldTypeMismatch,
            {Field->DisplayName(), FieldTypeName(Field->DataType()), FieldTypeName(Def->DataType())}, this);
      Field->FFieldNo = Def->FieldNo();
      Field->FFieldSlot = Def->FieldNo() - 1;
      if (Field->Size() == 0 && Def->Size() != 0) Field->SetSize(Def->Size());
    } else {
      if (Field->FieldKind() == fkLookup &&
          (!Field->LookupDataSet() || Field->KeyFields().empty() || Field->LookupKeyFields().empty() ||
           Field->LookupResultField().empty()))
        DatabaseErrorFmt(SLookupInfoError, {Field->DisplayName()}, this);
      Field->FFieldNo = 0;
      Field->FFieldSlot = NextCalcSlot++;
      ++FCalcFieldCount;
    }
  }
  FRecordSlotCount = NextCalcSlot;
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
}

// ---------------------------------------------------------------------------------------------
// State and events.

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  // Every real state change clears the modification flag and tells each link, which then works out
  // its active and editing flags again.
  FModified = false;
  DataEvent(deUpdateState, 0);
}

// SetTempState must be paired with RestoreState, which puts the saved state back and lowers the
// disable count again.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  const TDataSetState Saved = FState;
  ++FDisableCount;
  FState = Value;
  return Saved;
}

void TDataSet::RestoreState(TDataSetState Value) {
  FState = Value;
  --FDisableCount;
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
  std::vector<TField*> Recalculated;
  if (Event == deFieldChange) {
    auto* Field = reinterpret_cast<TField*>(Info);
    if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) SetModified(true);
    // Calculated fields follow the data fields they are made of while the record is edited. The
    // controls that show a calculated field whose value moved hear a change of that field (never
    // a change of the whole record, which would reload controls the user is typing in).
    TRecordBuffer* Buffer = ActiveBuffer();
    if (FState != dsSetKey && FAutoCalcFields && FCalcFieldCount > 0 && Field->FieldKind() == fkData &&
        Buffer) {
      // Comparing a copy taken before CalculateFields with the buffer after it picks out exactly
      // the non-data fields whose values moved.
      const std::vector<TFieldValue> Before = Buffer->Values;
      CalculateFields(Buffer);
      for (TField* Other : *FFields) {
        const auto Slot = static_cast<size_t>(Other->FFieldSlot);
        if (Other->FieldKind() != fkData && Other->FFieldSlot >= 0 && Slot < Before.size() &&
            !(Before[Slot] == Buffer->Values[Slot]))
          Recalculated.push_back(Other);
      }
    }
  }
  if (!ControlsDisabled() && FState != dsBlockRead) {
    for (size_t Index = 0; Index < FDataSources.size(); ++Index) {
      TDataSource* Source = FDataSources[Index];
      Source->DataEvent(Event, Info);
      // A source that detaches itself during its event leaves the list one shorter. Stepping back
      // stops the next source, now at this index, from being skipped; at index 0 the unsigned
      // decrement wraps and the loop's increment brings it back to 0.
      if (Index < FDataSources.size() && FDataSources[Index] != Source) --Index;
    }
  } else if ((Event == deUpdateState && FState == dsInactive) || Event == deLayoutChange) {
    FEnableEvent = deLayoutChange;
  }
  // These events follow the original change. The recursion ends here, because recalculation starts
  // only for data fields.
  for (TField* Field : Recalculated) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state; the event EnableControls will send starts as a full
  // data set change.
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  const TObjectProtector Guard(this);
  // Only the call that brings the count to 0 sends anything. It first sends the state change, if
  // the state differs from the recorded one. It sends the held event only if the data set was open
  // both when events stopped and now.
  if (FDisableCount == 0) return;
  if (--FDisableCount != 0) return;
  if (FDisableState != FState) DataEvent(deUpdateState, 0);
  if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

void TDataSet::SetFiltered(bool Value) {
  if (FFiltered == Value) return;
  // A pending edit is posted or cancelled before the filter changes.
  if (Active()) CheckBrowseMode();
  FFiltered = Value;
  if (Active()) FilterChanged();
}

void TDataSet::AddDataSource(TDataSource* DataSource) {
  FDataSources.push_back(DataSource);
  // Attaching or detaching a source can change the largest link window, so the buffer count is
  // checked again.
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
  auto Where = std::find(FDataSources.begin(), FDataSources.end(), DataSource);
  if (Where != FDataSources.end()) FDataSources.erase(Where);
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(const TDataSource* DataSource) const {
  return std::find(FDataSources.begin(), FDataSources.end(), DataSource) != FDataSources.end();
}

void TDataSet::ForEachLink(const std::function<void(TDataLink*)>& Visit) const {
  for (TDataSource* Source : FDataSources)
    for (TDataLink* Link : Source->FDataLinks) Visit(Link);
}

void TDataSet::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (TField* Field : *FFields)
    if (Field->Owner() == Root) Proc(Field);
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  for (TField* Field : *FFields)
    if (Field->LookupDataSet() == AComponent) Field->FLookupDataSet = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The edit cycle.

template <class TProcedure>
void TDataSet::CheckOperation(TProcedure Operation, const TDataSetErrorEvent& ErrorEvent) {
  // The operation runs again until it succeeds, or until the handler leaves daFail (the default,
  // which rethrows) or picks daAbort (a silent EAbort). Any other choice retries.
  for (;;) {
    try {
      Operation();
      return;
    } catch (EDatabaseError& Error) {
      TDataAction Action = daFail;
      ErrorEvent(this, &Error, Action);
      if (Action == daFail) throw;
      if (Action == daAbort) throw EAbort(SOperationAborted);
    }
  }
}

void TDataSet::Edit() {
  const TObjectProtector Guard(this);
  if (IsEditState(FState)) return;
  // Editing an empty data set inserts a record instead.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  UpdateCursorPos();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::Insert() {
  const TObjectProtector Guard(this);
  BeginInsertAppend();
  // This is the bookmark of the record the new one goes before; it is empty when the data set has
  // no records.
  const TBookmark Following = FRecordCount > 0 ? ActiveBuffer()->Bookmark : TBookmark();
  // The spare buffer takes the current record's place; the records from there move one down
  // (the last one drops out of a full window).
  MoveBuffer(FRecordCount, FActiveRecord);
  CursorPosChanged();
  TRecordBuffer* Buffer = ActiveBuffer();
  Buffer->Values.assign(static_cast<size_t>(FRecordSlotCount), TFieldValue());
  Buffer->Bookmark = Following;
  Buffer->BookmarkFlag = FRecordCount == 0 ? bfBOF : bfInserted;
  InternalInitRecord(Buffer);
  // With 3 full buffers (FRecordCount 3) and the current record at 1, spare buffer 3 moves to
  // index 1 and old records 1 and 2 move to 2 and 3. The old last record falls out and the count
  // stays 3; with only 2 records, the count becomes 3.
  if (FRecordCount < FBufferCount) ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  const TObjectProtector Guard(this);
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer* Buffer = FBuffers[0].get();
  Buffer->Values.assign(static_cast<size_t>(FRecordSlotCount), TFieldValue());
  Buffer->Bookmark.clear();
  // The new record stands after the last one and has an empty bookmark.
  Buffer->BookmarkFlag = bfEOF;
  InternalInitRecord(Buffer);
  FRecordCount = 1;
  FBOF = false;
  // The records before the end fill the window above the new one.
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  {
    // If OnNewRecord raises, the insert is dropped: the cursor is put back, the data set browses
    // again, and its buffers are reloaded.
    TScopeExit Rollback([&] {
      UpdateCursorPos();
      SetState(dsBrowse);
      Resync({});
    });
    DoOnNewRecord();
    Rollback.Dismiss();
  }
  // Values set by OnNewRecord do not count as the user's changes, so CheckBrowseMode cancels a new
  // record nobody touched.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Post() {
  const TObjectProtector Guard(this);
  // UpdateRecord raises SNotEditing outside the edit, insert and key states, so Post needs one of
  // them. It first lets controls write their pending text.
  UpdateRecord();
  if (FState == dsSetKey) {
    DataEvent(deCheckBrowseMode, 0);
    PostKeyBuffer(true);
    return;
  }
  if (!IsEditState(FState)) return;
  DataEvent(deCheckBrowseMode, 0);
  // Until InternalPost succeeds nothing changes: a handler or check that raises leaves the data
  // set editing with every value the user entered.
  DoBeforePost();
  CheckRequiredFields();
  CheckOperation([this] { InternalPost(); }, OnPostError);
  SetState(dsBrowse);
  Resync({});
  DoAfterPost();
}

void TDataSet::Cancel() {
  const TObjectProtector Guard(this);
  if (FState == dsSetKey) {
    PostKeyBuffer(false);
    return;
  }
  if (!IsEditState(FState)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Cancelling an insert removes the record being shown, so scroll events are raised around it;
  // cancelling an edit keeps the record in place.
  const bool ScrollEvents = FState == dsInsert;
  if (ScrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (ScrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  const TObjectProtector Guard(this);
  CheckActive();
  // Deleting a record not yet stored, or a key being edited, just cancels it.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  UpdateCursorPos();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::InternalPost() {
  DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::InternalDelete() {
  DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::CheckBrowseMode() {
  const TObjectProtector Guard(this);
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      // A record the user did not change is cancelled, not posted.
      if (FModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditState(FState) && FState != dsSetKey) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::SetFields(const std::vector<TFieldValue>& Values) {
  if (!IsEditState(FState) && FState != dsSetKey) DatabaseError(SNotEditing, this);
  // Values go to fields by position. Extra values are ignored, and fields past the last value keep
  // their own values.
  const int Count = std::min(static_cast<int>(Values.size()), FFields->Count());
  for (int Index = 0; Index < Count; ++Index)
    FFields->Fields(Index)->SetValue(Values[static_cast<size_t>(Index)]);
}

void TDataSet::AppendRecord(const std::vector<TFieldValue>& Values) {
  const TObjectProtector Guard(this);
  Append();
  SetFields(Values);
  Post();
}

void TDataSet::InsertRecord(const std::vector<TFieldValue>& Values) {
  const TObjectProtector Guard(this);
  Insert();
  SetFields(Values);
  Post();
}

void TDataSet::CheckRequiredFields() {
  for (TField* Field : *FFields) {
    // Only the first empty required field is reported, after its control is asked to take the
    // focus.
    if (Field->Required() && !Field->ReadOnly() && Field->FieldKind() == fkData && Field->IsNull()) {
      Field->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {Field->DisplayName()}, this);
    }
  }
}

void TDataSet::Refresh() {
  const TObjectProtector Guard(this);
  CheckBrowseMode();
  UpdateCursorPos();
  InternalRefresh();
  Resync({});
}

// ---------------------------------------------------------------------------------------------
// Fields and their values.

int TDataSet::FieldCount() const {
  return FFields->Count();
}

TField* TDataSet::FindField(const std::string& FieldName) const {
  return FFields->FindField(FieldName);
}

TField* TDataSet::FieldByName(const std::string& FieldName) const {
  TField* Field = FindField(FieldName);
  if (!Field) DatabaseErrorFmt(SFieldNotFound, {FieldName}, this);
  return Field;
}

void TDataSet::GetFieldList(std::vector<TField*>& List, const std::string& FieldNames) const {
  size_t Start = 0;
  // Splits on semicolons and trims each name, skipping empty names and raising on an unknown one.
  // "A; B;" gives A and B, and an empty string gives nothing.
  while (Start <= FieldNames.size()) {
    size_t End = FieldNames.find(';', Start);
    if (End == std::string::npos) End = FieldNames.size();
    const std::string Name = Trim(FieldNames.substr(Start, End - Start));
    if (!Name.empty()) List.push_back(FieldByName(Name));
    Start = End + 1;
  }
}

TRecordBuffer* TDataSet::ActiveBuffer() const {
  if (FActiveRecord < 0 || FActiveRecord >= static_cast<int>(FBuffers.size())) return nullptr;
  return FBuffers[static_cast<size_t>(FActiveRecord)].get();
}

TRecordBuffer* TDataSet::GetActiveRecordBuffer() const {
  // The buffer is chosen by state: the calculation and filter states use the buffer given to
  // CalculateFields or ReadFilterBuffer, and an empty browsing data set has none.
  switch (FState) {
    case dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc:
      return FCalcBuffer;
    case dsFilter:
      return FFilterBuffer;
    default:
      return nullptr;
  }
}

bool TDataSet::GetFieldData(TField* Field, TFieldValue& Value) {
  const TRecordBuffer* Buffer = GetActiveRecordBuffer();
  const int Slot = Field->FFieldSlot;
  // A missing buffer, an unbound field, or a slot past the buffer's end reads as null and returns
  // false.
  if (!Buffer || Slot < 0 || Slot >= static_cast<int>(Buffer->Values.size())) {
    Value = TFieldValue();
    return false;
  }
  Value = Buffer->Values[static_cast<size_t>(Slot)];
  return !Value.IsNull();
}

void TDataSet::SetFieldData(TField* Field, const TFieldValue& Value) {
  if (!IsWriteState(FState)) DatabaseError(SNotEditing, this);
  TRecordBuffer* Buffer = GetActiveRecordBuffer();
  const int Slot = Field->FFieldSlot;
  if (!Buffer || Slot < 0) DatabaseError(SNotEditing, this);
  // While calculating, only non-data, non-internal fields may be written. Read-only fields stay
  // writable in the key, filter and calculation states.
  if (FState == dsCalcFields && (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc))
    DatabaseError(SNotEditing, this);
  if (Field->ReadOnly() && FState != dsSetKey && FState != dsFilter && FState != dsCalcFields)
    DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()}, this);
  Field->Validate(Value);
  // A buffer shorter than the bound layout is first grown to FRecordSlotCount.
  if (Slot >= static_cast<int>(Buffer->Values.size()))
    Buffer->Values.resize(static_cast<size_t>(FRecordSlotCount));
  Buffer->Values[static_cast<size_t>(Slot)] = Value;
  // Writes made while calculating, filtering or setting new values raise no change events.
  if (FState == dsCalcFields || FState == dsFilter || FState == dsNewValue) return;
  DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
  Field->Change();
}

void TDataSet::GetCalcFields(TRecordBuffer* Buffer) {
  if (FCalcFieldCount > 0 && Buffer) CalculateFields(Buffer);
}

void TDataSet::CalculateFields(TRecordBuffer* Buffer) {
  TRecordBuffer* SavedBuffer = FCalcBuffer;
  FCalcBuffer = Buffer;
  TTempState Temp(FState, FDisableCount, dsCalcFields);
  const TScopeExit AtExit([&] { FCalcBuffer = SavedBuffer; });
  Buffer->Values.resize(static_cast<size_t>(FRecordSlotCount));
  for (TField* Field : *FFields) {
    // Every non-data slot is cleared first, so a field that no lookup or handler sets stays null.
    if (Field->FieldKind() == fkData || Field->FFieldSlot < 0) continue;
    Buffer->Values[static_cast<size_t>(Field->FFieldSlot)] = TFieldValue();
  }
  for (TField* Field : *FFields) {
    if (Field->FieldKind() != fkLookup) continue;
    TDataSet* Other = Field->LookupDataSet();
    if (!Other || !Other->Active()) continue;
    std::vector<TField*> Keys;
    GetFieldList(Keys, Field->KeyFields());
    std::vector<TFieldValue> KeyValues;
    bool AnyNull = false;
    for (TField* Key : Keys) {
      KeyValues.push_back(Key->Value());
      AnyNull = AnyNull || KeyValues.back().IsNull();
    }
    // A lookup with any null key, or whose lookup data set is closed, stays null.
    if (AnyNull) continue;
    Field->SetValue(Other->Lookup(Field->LookupKeyFields(), KeyValues, Field->LookupResultField()));
  }
  DoOnCalcFields();
}

bool TDataSet::RecordAccepted(TRecordBuffer* Buffer) {
  // Every record is accepted unless filtering is on and a handler is set; the handler reads the
  // given buffer under dsFilter.
  if (!FFiltered || !OnFilterRecord) return true;
  bool Accept = true;
  ReadFilterBuffer(Buffer, [&] { OnFilterRecord(this, Accept); });
  return Accept;
}

void TDataSet::ReadFilterBuffer(TRecordBuffer* Buffer, const std::function<void()>& Reader) {
  TRecordBuffer* SavedBuffer = FFilterBuffer;
  FFilterBuffer = Buffer;
  TTempState Temp(FState, FDisableCount, dsFilter);
  const TScopeExit AtExit([&] { FFilterBuffer = SavedBuffer; });
  Reader();
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  return std::make_unique<TBlobStream>(Field, Mode);
}
