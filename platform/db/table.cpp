/*
 * Opens a named database table as a data set ordered by an index, and adds key search, ranges,
 * index-based Locate and master-detail linking on top of the engine's table cursor. The cursor
 * holds two ranges, slot 0 for ApplyRange and slot 1 for the master link, so both can hold at
 * once. Key values are edited in record buffers kept in FKeys (lookup, range start and end, the
 * applied-range copies and a save slot for Cancel) while the data set is in dsSetKey. TMasterLink
 * follows the master and reapplies the master range when its record or a linked field changes.
 */
#include "platform/db/table.h"

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/engine/collation.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TTable)

// Follows the master data set of a detail table.
class TTable::TMasterLink : public TDataLink {
 public:
  explicit TMasterLink(TTable& Table) : FTable(Table) {}

 protected:
  // Opening or closing the master reapplies the master range.
  void ActiveChanged() override { FTable.MasterChanged(); }
  void RecordChanged(TField* Field) override {
    // A whole-record change, or an edit of a field named in MasterFields, reapplies the range;
    // edits of other fields are ignored.
    if (!Field || FTable.MasterFieldUsed(Field)) FTable.MasterChanged();
  }
  void CheckBrowseMode() override {
    // When the master leaves edit mode, an open detail table leaves its own.
    if (FTable.Active()) FTable.CheckBrowseMode();
  }

 private:
  TTable& FTable;
};

TTable::TTable(TComponent* AOwner)
    : TDBDataSet(AOwner),
      FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FMasterLink(std::make_unique<TMasterLink>(*this)) {}

TTable::~TTable() {
  // The data set is torn down before the master link is detached.
  DestroyDataSet();
  FMasterLink->SetDataSource(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Properties.

void TTable::SetTableName(const std::string& Value) {
  if (FTableName == Value) return;
  CheckInactive();
  FTableName = Value;
  // The index definitions are marked stale so they are read again for the new table.
  FIndexDefs->SetUpdated(false);
}

void TTable::SetTableType(TTableType Value) {
  if (FTableType == Value) return;
  CheckInactive();
  FTableType = Value;
}

void TTable::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  CheckInactive();
  FReadOnly = Value;
}

void TTable::SetIndexName(const std::string& Value) {
  // IndexName and IndexFieldNames exclude each other: the same name is skipped only when no field
  // order is set, and otherwise setting it clears IndexFieldNames.
  if (FIndexName == Value && FIndexFieldNames.empty()) return;
  ChangeIndex(Value, std::string());
}

void TTable::SetIndexFieldNames(const std::string& Value) {
  if (FIndexFieldNames == Value && FIndexName.empty()) return;
  ChangeIndex(std::string(), Value);
}

void TTable::ChangeIndex(const std::string& Name, const std::string& FieldNames) {
  // The old pair is kept so it can be restored if switching fails.
  const std::string SavedName = FIndexName, SavedFields = FIndexFieldNames;
  FIndexName = Name;
  FIndexFieldNames = FieldNames;
  // A closed table only records the choice; OrderFor applies it at open.
  if (!Active()) return;
  // An index that does not exist leaves the table as it was.
  TScopeExit Rollback([&] {
    FIndexName = SavedName;
    FIndexFieldNames = SavedFields;
  });
  SwitchToIndex();
  // Reached only when SwitchToIndex did not raise, so the new order stays.
  Rollback.Dismiss();
}

void TTable::SetMasterSource(TDataSource* Value) {
  if (FMasterSource == Value) return;
  // A table cannot be its own master.
  if (Value && Value->DataSet() == this) DatabaseError(SCircularDataLink, this);
  if (FMasterSource) FMasterSource->RemoveFreeNotification(this);
  FMasterSource = Value;
  if (Value) Value->FreeNotification(this);
  FMasterLink->SetDataSource(Value);
  FMasterApplied = false;
  // FMasterApplied is false here, so MasterChanged cannot skip the reapply.
  if (Active()) MasterChanged();
}

void TTable::SetMasterFields(const std::string& Value) {
  if (FMasterFields == Value) return;
  FMasterFields = Value;
  FMasterApplied = false;
  if (Active()) MasterChanged();
}

void TTable::Notification(TComponent* AComponent, TOperation Operation) {
  TDBDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMasterSource) {
    FMasterSource = nullptr;
    // Marked not applied; the next ApplyMasterRange clears slot 1.
    FMasterApplied = false;
  }
}

bool TTable::CanModify() const {
  // ReadOnly only narrows what the base allows.
  return !FReadOnly && TDBDataSet::CanModify();
}

// ---------------------------------------------------------------------------------------------
// Opening.

TEngineOrder TTable::OrderFor(const TEngineTableInfo& Info) const {
  TEngineOrder Order;
  // IndexFieldNames wins over IndexName; each name must be a column of the table, else
  // SFieldNotFound is raised.
  if (!FIndexFieldNames.empty()) {
    const std::vector<std::string> Names = SplitFieldNames(FIndexFieldNames);
    for (const std::string& Name : Names) {
      const int Column = Info.ColumnIndex(Name);
      if (Column < 0) DatabaseErrorFmt(SFieldNotFound, {Name}, this);
      Order.Columns.push_back(Column);
    }
    // An index on these fields gives its case and direction.
    for (const TEngineIndex& Index : Info.Indexes) {
      // An index matches when its leading fields equal the names in order, ignoring case. For
      // names A, B, an index on A, B, C matches and one on B, A does not. The first match gives
      // case and direction; with none they keep their defaults.
      if (Index.Fields.size() < Names.size()) continue;
      bool Match = true;
      for (size_t Field = 0; Field < Names.size() && Match; ++Field)
        Match = SameText(Index.Fields[Field], Names[Field]);
      if (!Match) continue;
      Order.CaseInsensitive = Index.CaseInsensitive;
      Order.Descending = Index.Descending;
      break;
    }
    return Order;
  }
  // Without field names the order comes from the named index, or else from the primary index; with
  // neither, Order stays empty.
  const TEngineIndex* Index = nullptr;
  if (!FIndexName.empty()) {
    Index = Info.FindIndex(FIndexName);
    if (!Index) DatabaseErrorFmt(SIndexNotFound, {FIndexName}, this);
  } else {
    for (const TEngineIndex& Candidate : Info.Indexes)
      if (Candidate.Primary) Index = &Candidate;
  }
  if (!Index) return Order;
  for (const std::string& Name : Index->Fields) Order.Columns.push_back(Info.ColumnIndex(Name));
  // Only an index without fields uses its expression for the order.
  Order.Expression = Index->Fields.empty() ? Index->Expression : std::string();
  Order.CaseInsensitive = Index->CaseInsensitive;
  Order.Descending = Index->Descending;
  return Order;
}

namespace {

// Rebuilds the definitions from the engine's description and marks them current; a primary index
// is also flagged unique, and an index without fields is flagged as an expression index.
void FillIndexDefs(TIndexDefs& Defs, const TEngineTableInfo& Info) {
  Defs.Clear();
  for (const TEngineIndex& Index : Info.Indexes) {
    TIndexOptions Options;
    if (Index.Primary) Options.Include(ixPrimary);
    if (Index.Unique || Index.Primary) Options.Include(ixUnique);
    if (Index.Descending) Options.Include(ixDescending);
    if (Index.CaseInsensitive) Options.Include(ixCaseInsensitive);
    if (Index.Fields.empty()) Options.Include(ixExpression);
    TIndexDef* Def = Defs.AddIndexDef();
    Def->SetName(Index.Name);
    Def->SetFields(JoinFieldNames(Index.Fields));
    Def->SetExpression(Index.Expression);
    Def->SetOptions(Options);
  }
  Defs.SetUpdated(true);
}

}  // namespace

std::unique_ptr<TEngineCursor> TTable::CreateHandle() {
  if (FTableName.empty()) DatabaseError(SNoTableName, this);
  TEngineConnection* Connection = DBHandle();
  TEngineTableInfo Info = Connection->DescribeTable(FTableName);
  // IndexDefs are refreshed from the same description the cursor opens with.
  FillIndexDefs(*FIndexDefs, Info);
  TEngineOrder Order = OrderFor(Info);
  // The cursor is read-only when the table or its database says so.
  const bool ReadOnly = FReadOnly || (Database() && Database()->ReadOnly());
  return std::make_unique<TEngineTableCursor>(*Connection, std::move(Info), std::move(Order), ReadOnly);
}

void TTable::PrepareCursor() {
  // On open, every key buffer is dropped and the master range is applied afresh.
  FIndexFields.clear();
  for (TKeyBuffer& Key : FKeys) {
    Key.Buffer.reset();
    Key.Modified = Key.InForce = Key.Exclusive = false;
    Key.FieldCount = 0;
  }
  FMasterApplied = false;
  ApplyMasterRange();
}

void TTable::CloseCursor() {
  TDBDataSet::CloseCursor();
  FIndexFields.clear();
  // Buffers are freed on close; Modified, Exclusive and FieldCount survive until PrepareCursor
  // resets them.
  for (TKeyBuffer& Key : FKeys) {
    Key.Buffer.reset();
    Key.InForce = false;
  }
}

void TTable::UpdateIndexDefs() {
  // An open table reads the indexes from its cursor's description without asking the engine again.
  if (TableCursor()) {
    FillIndexDefs(*FIndexDefs, TableCursor()->Info());
    return;
  }
  OpenDatabase();
  TScopeExit Close([this] {
    // The database is closed again only when the table has no handle.
    if (!FHandle) CloseDatabase();
  });
  FillIndexDefs(*FIndexDefs, DBHandle()->DescribeTable(FTableName));
}

void TTable::GetIndexNames(TStrings& List) {
  UpdateIndexDefs();
  List.Clear();
  for (int Index = 0; Index < FIndexDefs->Count(); ++Index) List.Add(FIndexDefs->Items(Index)->Name());
}

void TTable::SwitchToIndex() {
  // Pending edits end first; the current row's id is then kept so the table stays on the same
  // record under the new order.
  CheckBrowseMode();
  TEngineTableCursor* Cursor = TableCursor();
  if (!Cursor) return;
  UpdateCursorPos();
  Cursor->SetOrder(OrderFor(Cursor->Info()));
  FIndexFields.clear();
  // The applied user range belonged to the old order and is marked no longer in force; the start
  // and end buffers stay.
  for (int Index : {kiCurRangeStart, kiCurRangeEnd}) FKeys[Index].InForce = false;
  FMasterApplied = false;
  const int64_t Current = Cursor->CurrentId();
  const bool OnRow = Cursor->OnRow();
  // The master range is rebuilt for the new index before repositioning.
  ApplyMasterRange();
  // A cursor that stood on no row is not moved back.
  if (OnRow) Cursor->SetToId(Current);
  CursorPosChanged();
  Resync({});
}

int TTable::IndexFieldCount() const {
  const TEngineTableCursor* Cursor = TableCursor();
  // Zero when closed, so CheckIndexed refuses key operations then.
  return Cursor ? static_cast<int>(Cursor->Order().Columns.size()) : 0;
}

TField* TTable::IndexFields(int Index) const {
  const TEngineTableCursor* Cursor = TableCursor();
  // Index runs from 0 to IndexFieldCount()-1; FindField gives null for a column with no field in
  // the data set.
  if (!Cursor || Index < 0 || Index >= IndexFieldCount()) DatabaseError(SFieldIndexError, this);
  const std::string& Name =
      Cursor->Info().Columns[static_cast<size_t>(Cursor->Order().Columns[static_cast<size_t>(Index)])].Name;
  return FindField(Name);
}

// True when the fields are, in order, the leading columns of the current order: fields for columns
// 2 and 3 match an order on columns 2, 3, 5, but not one on 3, 2. Case has to agree only when a
// text field is involved.
bool TTable::MapsToIndex(const std::vector<TField*>& Fields, bool CaseInsensitive) const {
  const TEngineTableCursor* Cursor = TableCursor();
  if (!Cursor) return false;
  const TEngineOrder& Order = Cursor->Order();
  if (Fields.size() > Order.Columns.size()) return false;
  bool AnyText = false;
  for (size_t Index = 0; Index < Fields.size(); ++Index) {
    // FieldNo counts from 1 and order columns count from 0.
    if (!Fields[Index] || Fields[Index]->FieldKind() != fkData ||
        Fields[Index]->FieldNo() - 1 != Order.Columns[Index])
      return false;
    AnyText = AnyText || EngineIsTextType(Fields[Index]->DataType());
  }
  return !AnyText || Order.CaseInsensitive == CaseInsensitive;
}

void TTable::CheckIndexed() const {
  if (IndexFieldCount() == 0) DatabaseError("No index currently active", this);
}

// ---------------------------------------------------------------------------------------------
// Table maintenance.

TEngineTableInfo TTable::TableInfoFromDefs() const {
  TEngineTableInfo Info;
  Info.Name = FTableName;
  // Field definitions, when present, describe the new table; otherwise the data fields of the
  // field list do.
  if (FieldDefs()->Count() > 0) {
    for (int Index = 0; Index < FieldDefs()->Count(); ++Index) {
      const TFieldDef* Def = FieldDefs()->Items(Index);
      TEngineColumn Column;
      Column.Name = Def->Name();
      Column.DataType = Def->DataType();
      Column.Size = Def->Size();
      Column.Precision = Def->Precision();
      Column.Required = Def->Required();
      Column.AutoIncrement = Def->DataType() == ftAutoInc;
      Info.Columns.push_back(Column);
    }
  } else {
    for (TField* Field : *Fields()) {
      if (Field->FieldKind() != fkData) continue;
      TEngineColumn Column;
      Column.Name = Field->FieldName();
      Column.DataType = Field->DataType();
      Column.Size = Field->Size();
      Column.Required = Field->Required();
      Column.AutoIncrement = Field->DataType() == ftAutoInc;
      Info.Columns.push_back(Column);
    }
  }
  for (int Index = 0; Index < FIndexDefs->Count(); ++Index) {
    const TIndexDef* Def = FIndexDefs->Items(Index);
    TEngineIndex Engine;
    // A primary index is always named PrimaryKey, whatever its definition says.
    Engine.Name = Def->Options().Contains(ixPrimary) ? "PrimaryKey" : Def->Name();
    Engine.Fields = SplitFieldNames(Def->Fields());
    Engine.Expression = Def->Expression();
    Engine.Primary = Def->Options().Contains(ixPrimary);
    Engine.Unique = Def->Options().Contains(ixUnique);
    Engine.Descending = Def->Options().Contains(ixDescending);
    Engine.CaseInsensitive = Def->Options().Contains(ixCaseInsensitive);
    // An expression index carries only the expression, so its field list is emptied.
    if (Def->Options().Contains(ixExpression)) Engine.Fields.clear();
    Info.Indexes.push_back(Engine);
  }
  return Info;
}

bool TTable::Exists() {
  // An open table exists without an engine call.
  if (Active()) return true;
  OpenDatabase();
  TScopeExit Close([this] { CloseDatabase(); });
  return DBHandle()->TableExists(FTableName);
}

void TTable::CreateTable() {
  CheckInactive();
  if (FTableName.empty()) DatabaseError(SNoTableName, this);
  OpenDatabase();
  TScopeExit Close([this] { CloseDatabase(); });
  DBHandle()->CreateTable(TableInfoFromDefs());
}

void TTable::DeleteTable() {
  CheckInactive();
  OpenDatabase();
  TScopeExit Close([this] { CloseDatabase(); });
  DBHandle()->DropTable(FTableName);
}

void TTable::EmptyTable() {
  // An open table is emptied through its own connection and then refreshed so its rows leave the
  // view.
  if (Active()) {
    CheckBrowseMode();
    DBHandle()->EmptyTable(FTableName);
    Refresh();
    return;
  }
  OpenDatabase();
  TScopeExit Close([this] { CloseDatabase(); });
  DBHandle()->EmptyTable(FTableName);
}

void TTable::AddIndex(const std::string& Name, const std::string& Fields, TIndexOptions Options) {
  TEngineIndex Index;
  // With ixExpression, Fields holds the expression text instead of field names.
  Index.Name = Options.Contains(ixPrimary) ? "PrimaryKey" : Name;
  if (Options.Contains(ixExpression))
    Index.Expression = Fields;
  else
    Index.Fields = SplitFieldNames(Fields);
  Index.Primary = Options.Contains(ixPrimary);
  Index.Unique = Options.Contains(ixUnique);
  Index.Descending = Options.Contains(ixDescending);
  Index.CaseInsensitive = Options.Contains(ixCaseInsensitive);
  // The database is opened and closed here only when the table is not open.
  const bool WasOpen = Active();
  if (!WasOpen) OpenDatabase();
  TScopeExit Close([this, WasOpen] {
    if (!WasOpen) CloseDatabase();
  });
  DBHandle()->AddIndex(FTableName, Index);
  // The definitions are marked stale so the next read picks up the change.
  FIndexDefs->SetUpdated(false);
}

void TTable::DeleteIndex(const std::string& Name) {
  const bool WasOpen = Active();
  if (!WasOpen) OpenDatabase();
  TScopeExit Close([this, WasOpen] {
    if (!WasOpen) CloseDatabase();
  });
  DBHandle()->DropIndex(FTableName, Name);
  FIndexDefs->SetUpdated(false);
}

// ---------------------------------------------------------------------------------------------
// Key buffers.

TRecordBuffer* TTable::GetActiveRecordBuffer() const {
  // In dsSetKey, field reads and writes go to the key buffer being edited instead of the current
  // record.
  if (State() == dsSetKey) return FKeys[FKeyIndex].Buffer.get();
  return TDBDataSet::GetActiveRecordBuffer();
}

void TTable::ClearKeyBuffer(TKeyIndex Index) {
  TKeyBuffer& Key = FKeys[Index];
  if (!Key.Buffer) Key.Buffer = AllocRecordBuffer();
  // Every slot is set to null, so KeyValues sees no field set.
  Key.Buffer->Values.assign(static_cast<size_t>(RecordSlotCount()), TFieldValue());
  Key.Modified = false;
  Key.Exclusive = false;
  Key.FieldCount = 0;
}

void TTable::StartKeyEdit(TKeyIndex Index, bool Clear) {
  CheckBrowseMode();
  CheckIndexed();
  TKeyBuffer& Key = FKeys[Index];
  // EditKey and the EditRange calls keep earlier key values unless no buffer exists yet.
  if (!Key.Buffer || Clear) ClearKeyBuffer(Index);
  Key.Buffer->Values.resize(static_cast<size_t>(RecordSlotCount()));
  // The buffer as it was, for Cancel.
  TKeyBuffer& Saved = FKeys[kiSave];
  if (!Saved.Buffer) Saved.Buffer = AllocRecordBuffer();
  Saved.Buffer->Values = Key.Buffer->Values;
  Saved.Modified = Key.Modified;
  Saved.Exclusive = Key.Exclusive;
  Saved.FieldCount = Key.FieldCount;
  FKeyIndex = Index;
  // From here, field access goes to the key buffer. Modified is cleared so PostKeyBuffer can tell
  // whether a value was set.
  SetState(dsSetKey);
  SetModified(false);
  DataEvent(deDataSetChange, 0);
}

void TTable::PostKeyBuffer(bool Commit) {
  TKeyBuffer& Key = FKeys[FKeyIndex];
  if (Commit) {
    // Modified stays true once any edit was posted, even if a later edit session sets nothing.
    Key.Modified = Key.Modified || Modified();
  } else {
    const TKeyBuffer& Saved = FKeys[kiSave];
    // Cancel restores the key exactly as StartKeyEdit saved it.
    Key.Buffer->Values = Saved.Buffer->Values;
    Key.Modified = Saved.Modified;
    Key.Exclusive = Saved.Exclusive;
    Key.FieldCount = Saved.FieldCount;
  }
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
}

void TTable::SetKey() {
  StartKeyEdit(kiLookup, true);
}

void TTable::EditKey() {
  StartKeyEdit(kiLookup, false);
}

bool TTable::KeyExclusive() const {
  // These accessors act on the key buffer last opened by StartKeyEdit (FKeyIndex).
  return FKeys[FKeyIndex].Exclusive;
}

void TTable::SetKeyExclusive(bool Value) {
  FKeys[FKeyIndex].Exclusive = Value;
}

int TTable::KeyFieldCount() const {
  return FKeys[FKeyIndex].FieldCount;
}

void TTable::SetKeyFieldCount(int Value) {
  FKeys[FKeyIndex].FieldCount = Value;
}

std::vector<TFieldValue> TTable::KeyValues(TKeyIndex Index) const {
  std::vector<TFieldValue> Values;
  const TKeyBuffer& Key = FKeys[Index];
  if (!Key.Buffer) return Values;
  const TEngineTableCursor* Cursor = TableCursor();
  // The buffer is indexed by table column; the values are taken in index order.
  const std::vector<int>& Columns = Cursor->Order().Columns;
  for (int Column : Columns)
    Values.push_back(static_cast<size_t>(Column) < Key.Buffer->Values.size()
                         ? Key.Buffer->Values[static_cast<size_t>(Column)]
                         : TFieldValue());
  size_t Count = Values.size();
  // For an index on A, B, C with A=1 and B and C null, the default gives {1}, while FieldCount 2
  // gives {1, null}.
  if (Key.FieldCount > 0) {
    Count = std::min(Count, static_cast<size_t>(Key.FieldCount));
  } else {
    // Up to the last index field the buffer holds a value for.
    while (Count > 0 && Values[Count - 1].IsNull()) --Count;
  }
  Values.resize(Count);
  return Values;
}

void TTable::SetKeyFields(TKeyIndex Index, const std::vector<TFieldValue>& Values) {
  // A value the field refuses ends the key entry before the error goes on: left in it, the table
  // would show its controls the key buffer in place of the record it stands on.
  try {
    // More values than index fields raise before any field is set.
    if (static_cast<int>(Values.size()) > IndexFieldCount())
      DatabaseError("Too many key values for index fields", this);
    // The values are set through IndexFields, so in dsSetKey they land in the key buffer.
    for (size_t Field = 0; Field < Values.size(); ++Field)
      IndexFields(static_cast<int>(Field))->SetValue(Values[Field]);
  } catch (...) {
    Cancel();
    throw;
  }
  // FieldCount records how many leading values were given, so nulls among them still count in
  // KeyValues.
  FKeys[Index].FieldCount = static_cast<int>(Values.size());
}

bool TTable::SearchKey(TEngineKeySearch Search) {
  CheckBrowseMode();
  CheckIndexed();
  TEngineTableCursor* Cursor = TableCursor();
  const std::vector<TFieldValue> Values = KeyValues(kiLookup);
  // An exclusive nearest search starts after the key rather than at it.
  if (Search == TEngineKeySearch::Nearest && FKeys[kiLookup].Exclusive)
    Search = TEngineKeySearch::NearestAfter;
  DoBeforeScroll();
  CursorPosChanged();
  const bool Found = Cursor->FindKey(Values, Search);
  const TEngineRecord* Record = nullptr;
  if (Found) {
    Record = Cursor->Current();
    // FindKey may leave the cursor between rows; Next steps to the row at or after the key.
    if (!Record) Record = Cursor->Next();
    // The engine knows only its own filters: a row the data set's filter hides is passed over,
    // as the data set's own moves pass it (the exact search below then finds the key gone).
    while (Record && !EngineRecordAccepted(*Record)) Record = Cursor->Next();
  }
  if (Search == TEngineKeySearch::Exact && Record) {
    // A filter may hide the first rows of the key: the row reached must still carry it.
    const std::vector<int>& Columns = Cursor->Order().Columns;
    std::vector<TFieldValue> Key;
    for (size_t Index = 0; Index < Values.size(); ++Index)
      Key.push_back(Record->Value(static_cast<size_t>(Columns[Index])));
    // Searching key 5 when row 5 is filtered out lands on row 6; the comparison fails and the
    // search reports not found.
    if (EngineCompareKeys(Key.data(), Values.data(), Values.size(), Cursor->Order().CaseInsensitive, false) !=
        0)
      Record = nullptr;
  }
  if (!Record) {
    CursorPosChanged();
    // An exact miss returns false; a nearest search with no row at or after the key goes to the
    // last row.
    if (Search == TEngineKeySearch::Exact) return false;
    Last();
    return false;
  }
  // The found row is placed in the middle of the record window.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

bool TTable::GotoKey() {
  const TObjectProtector Guard(this);
  return SearchKey(TEngineKeySearch::Exact);
}

void TTable::GotoNearest() {
  const TObjectProtector Guard(this);
  SearchKey(TEngineKeySearch::Nearest);
}

bool TTable::FindKey(const std::vector<TFieldValue>& KeyValues) {
  const TObjectProtector Guard(this);
  CheckBrowseMode();
  // SetKey clears the lookup buffer and enters dsSetKey; SetKeyFields then writes the values into
  // it before the search.
  SetKey();
  SetKeyFields(kiLookup, KeyValues);
  return GotoKey();
}

void TTable::FindNearest(const std::vector<TFieldValue>& KeyValues) {
  const TObjectProtector Guard(this);
  CheckBrowseMode();
  SetKey();
  SetKeyFields(kiLookup, KeyValues);
  GotoNearest();
}

// ---------------------------------------------------------------------------------------------
// Ranges.

void TTable::SetRangeStart() {
  StartKeyEdit(kiRangeStart, true);
}

void TTable::SetRangeEnd() {
  StartKeyEdit(kiRangeEnd, true);
}

void TTable::EditRangeStart() {
  StartKeyEdit(kiRangeStart, false);
}

void TTable::EditRangeEnd() {
  StartKeyEdit(kiRangeEnd, false);
}

void TTable::ApplyRange() {
  const TObjectProtector Guard(this);
  CheckBrowseMode();
  CheckIndexed();
  TEngineRange Range;
  // Each edited buffer is copied to its applied-range slot; a buffer never modified, or holding no
  // value, leaves that end of the range open.
  for (auto [From, To] : {std::pair{kiRangeStart, kiCurRangeStart}, std::pair{kiRangeEnd, kiCurRangeEnd}}) {
    const TKeyBuffer& Key = FKeys[From];
    const std::vector<TFieldValue> Values = Key.Modified ? KeyValues(From) : std::vector<TFieldValue>();
    FKeys[To].InForce = !Values.empty();
    FKeys[To].Exclusive = Key.Exclusive;
    if (From == kiRangeStart) {
      Range.HasStart = !Values.empty();
      Range.Start = Values;
      Range.StartExclusive = Key.Exclusive;
    } else {
      Range.HasEnd = !Values.empty();
      Range.End = Values;
      Range.EndExclusive = Key.Exclusive;
    }
  }
  // The user range lives in slot 0, apart from the master range in slot 1.
  TableCursor()->SetRange(0, Range);
  CursorPosChanged();
  // After a range is applied, the table moves to its first row.
  First();
}

void TTable::CancelRange() {
  const TObjectProtector Guard(this);
  CheckBrowseMode();
  TEngineTableCursor* Cursor = TableCursor();
  if (!Cursor) return;
  UpdateCursorPos();
  const bool OnRow = Cursor->OnRow();
  const int64_t Current = Cursor->CurrentId();
  // Both the applied range and the edited start and end buffers are marked unset, so a later
  // ApplyRange without new edits gives no range.
  FKeys[kiCurRangeStart].InForce = FKeys[kiCurRangeEnd].InForce = false;
  FKeys[kiRangeStart].Modified = FKeys[kiRangeEnd].Modified = false;
  Cursor->ClearRange(0);
  // The table stays on its current row if it had one.
  if (OnRow) Cursor->SetToId(Current);
  CursorPosChanged();
  Resync({});
}

void TTable::SetRange(const std::vector<TFieldValue>& StartValues,
                      const std::vector<TFieldValue>& EndValues) {
  const TObjectProtector Guard(this);
  CheckBrowseMode();
  // Both ends start from cleared buffers, so values left from earlier ranges do not carry over.
  SetRangeStart();
  SetKeyFields(kiRangeStart, StartValues);
  SetRangeEnd();
  SetKeyFields(kiRangeEnd, EndValues);
  ApplyRange();
}

// ---------------------------------------------------------------------------------------------
// Locate through indexes.

bool TTable::LocateRecord(const std::vector<TField*>& Fields, const std::vector<TFieldValue>& Values,
                          TLocateOptions Options, TBookmark& Found) {
  TEngineTableCursor* Cursor = TableCursor();
  const bool CaseInsensitive = Options.Contains(loCaseInsensitive);
  const bool Partial = Options.Contains(loPartialKey);
  auto Base = [&] { return TDBDataSet::LocateRecord(Fields, Values, Options, Found); };
  // The index route is skipped when engine filters or an OnFilterRecord filter are active, when no
  // fields are given, or when the counts differ; the base scan handles those cases.
  if (!Cursor || Cursor->HasActiveFilters() || (Filtered() && OnFilterRecord) || Fields.empty() ||
      Fields.size() != Values.size())
    return Base();
  // The values as the fields keep them; one that does not convert is left to the scan.
  std::vector<TFieldValue> Keys;
  bool AnyText = false;
  for (size_t Index = 0; Index < Fields.size(); ++Index) {
    if (Fields[Index]->FieldKind() != fkData || Fields[Index]->FieldNo() <= 0) return Base();
    const TFieldValue Key = EngineValueForType(Values[Index], Fields[Index]->DataType());
    // A non-null value that converts to null for the field's type is left to the scan.
    if (Key.IsNull() && !Values[Index].IsNull()) return Base();
    AnyText = AnyText || EngineIsTextType(Fields[Index]->DataType());
    Keys.push_back(Key);
  }
  // A partial key works only when the last field is text.
  if (Partial && !EngineIsTextType(Fields.back()->DataType())) return Base();
  const TEngineOrder& Order = Cursor->Order();
  CursorPosChanged();
  // When the fields lead the current order, the cursor's own key search finds the row.
  if (MapsToIndex(Fields, CaseInsensitive)) {
    if (!Partial) {
      if (!Cursor->FindKey(Keys, TEngineKeySearch::Exact)) return false;
    } else {
      // The first key at or after the values whose last text begins with the searched one.
      std::vector<TFieldValue> Leading(Keys.begin(), Keys.end() - 1);
      // Nearest with all the keys reaches the row at or after them, which must then equal the
      // leading keys and start with the last one. Searching "Sm" on a name index lands on "Smith",
      // which matches; landing on "Taylor" fails.
      Cursor->FindKey(Keys, TEngineKeySearch::Nearest);
      const TEngineRecord* Record = Cursor->Current();
      if (!Record) return false;
      for (size_t Index = 0; Index + 1 < Keys.size(); ++Index)
        if (EngineCompareValues(Record->Value(static_cast<size_t>(Order.Columns[Index])), Keys[Index],
                                CaseInsensitive) != 0)
          return false;
      const TFieldValue& Last = Record->Value(static_cast<size_t>(Order.Columns[Keys.size() - 1]));
      if (!Last.IsString() || Keys.back().IsNull() ||
          !EngineTextStartsWith(Last.String(), Keys.back().String(), CaseInsensitive))
        return false;
    }
    // The result is a bookmark of the row id the cursor reached.
    Found = IdBookmark(Cursor->CurrentId());
    return true;
  }
  // One field with an index of its own: the database finds the candidates, the first of them in
  // the table's order wins. Too many candidates leave it to the scan.
  const TEngineTableInfo& Info = Cursor->Info();
  // Only a single, non-partial field can use another index: Column is its 0-based column, else -1.
  const int Column = Fields.size() == 1 && !Partial ? Fields[0]->FieldNo() - 1 : -1;
  bool Indexed = false;
  // Any index whose first field is that column counts.
  for (const TEngineIndex& Index : Info.Indexes)
    Indexed = Indexed || (Column >= 0 && !Index.Fields.empty() &&
                          SameText(Index.Fields[0], Info.Columns[static_cast<size_t>(Column)].Name));
  constexpr size_t Limit = 64;
  std::vector<int64_t> Ids;
  // If the engine cannot search, or returns Limit (64) or more ids, the base scan runs instead.
  if (!Indexed || !DBHandle()->FindRows(Info, Column, Keys[0], CaseInsensitive && AnyText, Limit, Ids) ||
      Ids.size() >= Limit)
    return Base();
  int64_t Best = 0, BestNumber = 0;
  for (int64_t Id : Ids) {
    // The candidate with the smallest positive sequence number in the table's order wins; a number
    // of 0 or less is passed over.
    const int64_t Number = Cursor->SequenceNumberOf(Id);
    if (Number > 0 && (BestNumber == 0 || Number < BestNumber)) {
      Best = Id;
      BestNumber = Number;
    }
  }
  // No candidate had a positive sequence number, so the search reports not found.
  if (BestNumber == 0) return false;
  Found = IdBookmark(Best);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Master link.

bool TTable::MasterFieldUsed(TField* Field) const {
  // Names compare case-insensitively.
  for (const std::string& Name : SplitFieldNames(FMasterFields))
    if (SameText(Name, Field->FieldName())) return true;
  return false;
}

void TTable::ApplyMasterRange() {
  TEngineTableCursor* Cursor = TableCursor();
  if (!Cursor) return;
  if (!FMasterSource || FMasterFields.empty()) {
    // Without a master, a master range that was set is cleared and no index is required.
    if (FMasterApplied || Cursor->Range(1).HasStart) Cursor->ClearRange(1);
    FMasterApplied = false;
    return;
  }
  // A master link needs an active index: master field i is matched to index field i.
  CheckIndexed();
  std::vector<TFieldValue> Values;
  TDataSet* Master = FMasterSource->DataSet();
  const std::vector<std::string> Names = SplitFieldNames(FMasterFields);
  // On a closed or empty master the range is built from nulls, one per master field name.
  if (Master && Master->Active() && !Master->IsEmpty()) {
    std::vector<TField*> MasterFieldList;
    Master->GetFieldList(MasterFieldList, FMasterFields);
    for (TField* Field : MasterFieldList) Values.push_back(Field->Value());
  } else {
    Values.assign(Names.size(), TFieldValue());
  }
  // MasterFields naming two fields over an index on one field raises.
  if (static_cast<int>(Values.size()) > IndexFieldCount())
    DatabaseError("Master fields do not match the index fields", this);
  TEngineRange Range;
  // Start and end are the same values, so only rows whose leading index fields equal the master
  // values remain.
  Range.HasStart = Range.HasEnd = true;
  Range.Start = Range.End = Values;
  Cursor->SetRange(1, Range);
  // Kept so MasterChanged can skip the reapply when the master values have not changed.
  FMasterValues = Values;
  FMasterApplied = true;
}

void TTable::DoOnNewRecord() {
  TDataSet* Master = FMasterSource ? FMasterSource->DataSet() : nullptr;
  // A new detail record takes the master values into its leading index fields, the i-th master
  // field going to the i-th index field.
  if (FMasterApplied && Master && Master->Active() && !Master->IsEmpty()) {
    std::vector<TField*> MasterFieldList;
    Master->GetFieldList(MasterFieldList, FMasterFields);
    for (size_t Index = 0; Index < MasterFieldList.size() && static_cast<int>(Index) < IndexFieldCount();
         ++Index)
      if (TField* Field = IndexFields(static_cast<int>(Index)))
        Field->SetValue(MasterFieldList[Index]->Value());
  }
  TDBDataSet::DoOnNewRecord();
}

void TTable::MasterChanged() {
  // Nothing happens while the table is closed or a key is being edited.
  if (!Active() || State() == dsSetKey) return;
  TDataSet* Master = FMasterSource ? FMasterSource->DataSet() : nullptr;
  if (FMasterApplied && Master && Master->Active() && !Master->IsEmpty()) {
    std::vector<TField*> MasterFieldList;
    Master->GetFieldList(MasterFieldList, FMasterFields);
    std::vector<TFieldValue> Values;
    for (TField* Field : MasterFieldList) Values.push_back(Field->Value());
    // The master values equal those of the applied range, so the detail keeps its row.
    if (Values == FMasterValues) return;
  }
  CheckBrowseMode();
  ApplyMasterRange();
  CursorPosChanged();
  // After a new master range, the table moves to its first row.
  First();
}
