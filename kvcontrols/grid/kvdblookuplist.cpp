/*
 * Shows a lookup table in a grid and keeps a key value (up to three key fields) and a display text
 * in step with a bound field: the list's own field link, or, when the list is a combo's drop-down,
 * the combo's field. A data change of the field flows through ListDataChange to SetKeyValue, which
 * positions the lookup table through FindCurrentValue or PositionOnKey and reads DisplayText from
 * DisplayField. A choice flows the other way: mouse presses and navigation keys move the grid row,
 * FollowCurrentRow moves the lookup table with it, and SelectCurrent copies the current record's
 * fields into KeyValue, KeyValue2, KeyValue3 and DisplayText. HighlightRow, ValueFound and
 * DataChangeDepth are state shared between painting, searching and the combo. TkvPopupGrid turns
 * the list into a borderless popup that never takes activation and closes its combo on a button
 * release.
 */
#include "kvcontrols/grid/kvdblookuplist.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvdblookupcombo.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvDBLookupList)
KORCAM_REGISTER_CLASS(TkvPopupGrid)

namespace {

// Id of the timer that scrolls the list while a left press is held above or below the rows;
// MouseDown sets it, MouseUp and BeforeDestruction kill it.
constexpr UINT_PTR SelectScrollTimer = 1;

// Clears the list first, so an empty Names leaves it empty rather than holding earlier entries;
// names are separated by ";".
void SplitNames(const std::string& Names, TStringList& List) {
  List.Clear();
  if (!Names.empty()) kvSplitToList(Names, ";", List);
}

// Null for any data set that is not the library's table; callers then fall back to the generic
// Locate.
TkvTable* AsKvTable(TDataSet* DataSet) {
  return dynamic_cast<TkvTable*>(DataSet);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------------

TkvDBLookupList::TkvDBLookupList(TComponent* AOwner) : TkvCustomDBGrid(AOwner) {
  Construct();
}

// FCombo is set in the initializer, before Construct, because Construct ends in ResetLookupState,
// whose BuildKeyFields already asks the combo about lookup links.
TkvDBLookupList::TkvDBLookupList(TComponent* AOwner, TkvDBCustomLookupCombo* ACombo)
    : TkvCustomDBGrid(AOwner), FCombo(ACombo) {
  Construct();
}

// The grid's own data source FLookupSource is owned by the list and becomes the grid's data
// source, so the grid's DataLink reads the lookup table while FFieldLink reads the bound field;
// ResetLookupState runs last because it needs both.
void TkvDBLookupList::Construct() {
  FFieldLink = std::make_unique<TFieldDataLink>();
  FFieldLink->SetControl(this);
  FFieldLink->OnDataChange = TNotifyEvent(this, &TkvDBLookupList::LinkDataChange);
  FFieldLink->OnUpdateData = TNotifyEvent(this, &TkvDBLookupList::LinkUpdateData);
  FFieldLink->OnActiveChange = TNotifyEvent(this, &TkvDBLookupList::LinkActiveChange);
  TkvCustomDBGrid::SetOptions(TkvDBGridOptions{dgRowSelect, dgRowLinesDisableFixed});
  SetFixedCols(0);
  SetFixedRows(0);
  SetBounds(Left(), Top(), 121, 97);
  FLookupSource = new TDataSource(this);
  TkvCustomDBGrid::SetDataSource(FLookupSource);
  ResetLookupState();
}

TkvDBLookupList::~TkvDBLookupList() = default;

// The handlers are cleared before the source is detached, so the detach sends no notice back into
// a list being torn down.
void TkvDBLookupList::BeforeDestruction() {
  FFieldLink->OnDataChange = TNotifyEvent();
  FFieldLink->OnActiveChange = TNotifyEvent();
  FFieldLink->SetDataSource(nullptr);
  if (HandleAllocated()) KillTimer(Handle(), SelectScrollTimer);
  TkvCustomDBGrid::BeforeDestruction();
}

// ---- properties -----------------------------------------------------------------------------------

void TkvDBLookupList::CheckDuplicateSource(TDataSource* Source, TDataSet* Table) const {
  if (!Source) return;
  if (Source == FLookupSource || (Table && Source->DataSet() == Table))
    throw EInvalidOperation(SLookupSourceError);
}

TDataSource* TkvDBLookupList::DataSource() const {
  return FFieldLink->DataSource();
}

// FreeNotification lets Notification drop the link when the source is removed.
void TkvDBLookupList::SetDataSource(TDataSource* Value) {
  CheckDuplicateSource(Value, LookupTable());
  FFieldLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const std::string& TkvDBLookupList::DataField() const {
  return FFieldLink->FieldName();
}

void TkvDBLookupList::SetDataField(const std::string& Value) {
  FFieldLink->SetFieldName(Value);
}

bool TkvDBLookupList::ReadOnly() const {
  return FFieldLink->ReadOnly();
}

void TkvDBLookupList::SetReadOnly(bool Value) {
  FFieldLink->SetReadOnly(Value);
}

TDataSet* TkvDBLookupList::LookupTable() const {
  return FLookupSource ? FLookupSource->DataSet() : nullptr;
}

// Without FLookupSource only a message is shown. A table that is already the data set of the
// list's field source or of the combo's source is refused; an accepted one rebuilds the key fields
// (raising when LookupField names no field) and reads the value again.
void TkvDBLookupList::SetLookupTable(TDataSet* Value) {
  if (!FLookupSource) {
    MessageDlg("Lookup Source is not created", mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  if (Value && (FFieldLink->DataSource() && FFieldLink->DataSource()->DataSet() == Value))
    throw EInvalidOperation(SLookupSourceError);
  if (Value && FCombo && FCombo->DataSource() && FCombo->DataSource()->DataSet() == Value)
    throw EInvalidOperation(SLookupSourceError);
  FLookupSource->SetDataSet(Value);
  if (Value) Value->FreeNotification(this);
  ResetLookupState();
}

// An unchanged name returns early so the key fields and columns are not rebuilt.
void TkvDBLookupList::SetLookupField(const std::string& Value) {
  if (Value == FLookupField) return;
  FLookupField = Value;
  ResetLookupState();
}

// Row select always stays on; each lo option adds one grid option, e.g. {loTitles} gives
// {dgRowSelect, dgRowLinesDisableFixed, dgTitles}.
void TkvDBLookupList::SetOptions(const TkvDBLookupListOptions& Value) {
  FOptions = Value;
  TkvDBGridOptions Grid{dgRowSelect, dgRowLinesDisableFixed};
  if (Value.Contains(loColLines)) Grid.Include(dgColLines);
  if (Value.Contains(loRowLines)) Grid.Include(dgRowLines);
  if (Value.Contains(loTitles)) Grid.Include(dgTitles);
  TkvCustomDBGrid::SetOptions(Grid);
}

// Key fields are built first (raising on a missing key field), then columns sized; the keys are
// cleared so a non-empty field value is read again rather than taken as unchanged by SetKeyValue.
void TkvDBLookupList::ResetLookupState() {
  BuildKeyFields(true);
  SizeColumns();
  KeyValue.clear();
  KeyValue2.clear();
  KeyValue3.clear();
  ListDataChange();
}

// When a combo owns the list, the combo's field is the bound field and the list's own link is not
// used.
TField* TkvDBLookupList::BoundField() const {
  if (FCombo) return FCombo->Field();
  return FFieldLink->Field();
}

// Nothing is read while loading or without a field; otherwise the field's text becomes the key.
void TkvDBLookupList::ListDataChange() {
  TField* Field = BoundField();
  if (!Field || ComponentState().Contains(csLoading)) return;
  SetKeyValue(Field->Text());
}

void TkvDBLookupList::LinkDataChange(TObject*) {
  ListDataChange();
}

// Posting the record writes the current key as text into the list's own field.
void TkvDBLookupList::LinkUpdateData(TObject*) {
  if (TField* Field = FFieldLink->Field()) Field->SetAsString(KeyValue);
}

// The value is read only when both the field link and the grid's link are active.
void TkvDBLookupList::LinkActiveChange(TObject*) {
  if (FFieldLink->Active() && DataLink()->Active()) ListDataChange();
}

// ---- key and display fields -------------------------------------------------------------------------

bool TkvDBLookupList::UsesLookupLinks() const {
  if (!FCombo || !FCombo->IsLinkBound()) return false;
  TField* Field = FCombo->Field();
  return Field && !Field->Lookup() && !kvGetLookupLinkOfField(Field->DataSet(), Field->FieldName()).empty();
}

// All four field pointers are reset first and stay null when the grid's link is inactive,
// LookupField is empty or there is no table. Example: LookupField "ID;Code" gives ValueField ID,
// ValueField2 Code and KeyFieldCount 2.
void TkvDBLookupList::BuildKeyFields(bool RaiseOnMissing) {
  DisplayField = ValueField = ValueField2 = ValueField3 = nullptr;
  TDataSet* Table = LookupTable();
  if (!DataLink()->Active() || FLookupField.empty() || !Table) return;
  if (UsesLookupLinks()) {
    // The combo's data field is fed by the link fields of its LookupLinks entry: the lookup side
    // of each pair names a key field, the entry's result field is the display field.
    TField* Field = FCombo->Field();
    TDataSet* Owner = Field->DataSet();
    if (Selected()->Count() == 0)
      DisplayField = Table->FindField(kvGetLookupResultFieldName(Owner, Field->FieldName()));
    TStringList Links;
    SplitNames(kvGetLookupLinkOfField(Owner, Field->FieldName()), Links);
    TField** Targets[] = {&ValueField, &ValueField2, &ValueField3};
    int Count = 0;
    // Links come as local;remote pairs and the remote (lookup) side of each pair is taken, at most
    // three; a trailing odd name is ignored. Example: "CustID;ID;Branch;Br" gives ValueField ID,
    // ValueField2 Br, KeyFieldCount 2.
    for (int Pair = 0; Pair + 1 < Links.Count() && Count < 3; Pair += 2)
      *Targets[Count++] = Table->FindField(Links[Pair + 1]);
    KeyFieldCount = Count;
  } else {
    TStringList Names;
    SplitNames(FLookupField, Names);
    // Names[0] exists because LookupField was checked non-empty above; only the first key field
    // raises when not found, the second and third just stay null.
    ValueField = Table->FindField(Names[0]);
    if (!ValueField && RaiseOnMissing) throw EInvalidOperation(Format(SFieldNotFound, FLookupField));
    if (Names.Count() > 1) ValueField2 = Table->FindField(Names[1]);
    if (Names.Count() > 2) ValueField3 = Table->FindField(Names[2]);
    // More than three names still count as three key fields.
    KeyFieldCount = std::min(Names.Count(), 3);
  }
  if (!ValueField) return;
  // The name in the first Selected line overrides the display field; with none chosen, the key
  // field is also the display field.
  if (Selected()->Count() > 0)
    DisplayField = Table->FindField(kvSelectedLinePart((*Selected())[0], kvSelectedName));
  if (!DisplayField) DisplayField = ValueField;
}

void TkvDBLookupList::BuildColumns() {
  // Built without raising: a missing key field here only leaves the grid without columns.
  BuildKeyFields(false);
  if (!ValueField) return;
  if (!UseTFields()) {
    TkvCustomDBGrid::BuildColumns();
    return;
  }
  // The engine maps every visible field of the lookup table; a table without fields of its own
  // still shows its key.
  TDataSet* Table = LookupTable();
  if (Table->Fields()->Count() == 0) DataLink()->AddFieldToMap(ValueField->FieldName());
  TkvCustomDBGrid::BuildColumns();
}

// The last column is widened to fill the client width. Example: client width 300 and other columns
// 80 and 90 with column lines give Others 172, below 285, so the last column gets 128; when Others
// reaches ClientWidth - 15 with several columns, the last keeps its width.
void TkvDBLookupList::ApplySelected() {
  TkvCustomDBGrid::ApplySelected();
  const int Mapped = DataLink()->FieldCount();
  if (Mapped < 1 || ColCount() < 1) return;
  // The last column fills what the others leave of the client width.
  int Others = 0;
  for (int ACol = 0; ACol < ColCount() - 1; ++ACol)
    Others += ColWidths(ACol) + (FOptions.Contains(loColLines) ? 1 : 0);
  if (ColCount() == 1 || Others < ClientWidth() - 15)
    SetColWidths(ColCount() - 1, std::max(0, ClientWidth() - Others));
}

// ---- keeping the current value ------------------------------------------------------------------

bool TkvDBLookupList::ComboShown() const {
  if (!FCombo) return true;
  return FCombo->Visible() || !kvParentIsCustomDBGrid(FCombo);
}

// With a combo the second and third values come from the combo's link fields; otherwise from the
// list's own stored keys.
std::string TkvDBLookupList::LinkValue2() {
  return FCombo ? FCombo->GetLinkValue2() : KeyValue2;
}

std::string TkvDBLookupList::LinkValue3() {
  return FCombo ? FCombo->GetLinkValue3() : KeyValue3;
}

// Moves the lookup table to the record of the key and returns whether it was found. The combo's
// record search wins; a single value on a detail table goes to the combo's LocateLookupValue; an
// indexed library table uses FindRecordByKey with all values; any other data set uses Locate. An
// inactive table gives false.
bool TkvDBLookupList::PositionOnKey(const std::string& Value, bool WithLinkValues) {
  TDataSet* Table = LookupTable();
  if (!Table || !Table->Active()) return false;
  const bool CaseSensitive = FCombo && FCombo->SeqSearchOptions().Contains(ssoCaseSensitive);
  if (FCombo && FCombo->UsesRecordSearch())
    return FCombo->SearchLookupTable(Value, FLookupField, false, CaseSensitive, true);
  TkvTable* KvTable = AsKvTable(Table);
  std::vector<std::string> Values{Value};
  // The second and third values join only when asked for and ValueField2 exists; the third also
  // needs ValueField3.
  if (WithLinkValues && ValueField2) {
    Values.push_back(LinkValue2());
    if (ValueField3) Values.push_back(LinkValue3());
  }
  if (KvTable && Values.size() == 1 && IsDetail() && FCombo)
    return FCombo->LocateLookupValue(Value, FLookupField, false);
  if (KvTable && KvTable->IndexFieldCount() > 0) return KvTable->FindRecordByKey(Values);
  // A list of its own over any other data set: the class library's search over the key fields.
  std::vector<TFieldValue> Keys;
  for (const auto& Text : Values) Keys.emplace_back(Text);
  std::string Names;
  TStringList Split;
  SplitNames(FLookupField, Split);
  // Names are taken from LookupField only as far as there are values, e.g. "ID;Code;X" with two
  // values gives "ID;Code".
  for (int Index = 0; Index < int(Values.size()) && Index < Split.Count(); ++Index)
    Names += (Index ? ";" : "") + Split[Index];
  if (Names.empty()) return false;
  return Keys.size() == 1 ? Table->Locate(Names, Keys[0], TLocateOptions{})
                          : Table->Locate(Names, Keys, TLocateOptions{});
}

bool TkvDBLookupList::IsDetail() const {
  return FCombo ? FCombo->IsDetailLookupTable() : false;
}

// The handle is made first because the lookup below needs it. An unchanged key is skipped unless
// the grid row sits at TitleOffset; an inactive grid link or no key field also stops here.
void TkvDBLookupList::SetKeyValue(const std::string& Value) {
  HandleNeeded();
  if (FFieldLink->Active() && DataLink()->Active())
    CheckDuplicateSource(FFieldLink->DataSource(), LookupTable());
  if ((KeyValue == Value && Row() != TitleOffset()) || !DataLink()->Active() || !ValueField) return;
  KeyValue = Value;
  HighlightRow = -1;
  DisplayTextPending = false;
  // DataChangeDepth is above zero only during DataChanged's call into the combo; then the display
  // text is the bound field's own text and no search runs.
  if (FCombo && DataChangeDepth > 0 && FCombo->IsLinkBound()) {
    DisplayText = FCombo->Field() ? FCombo->Field()->Text() : std::string();
  } else if (DisplayField == ValueField) {
    DisplayText = KeyValue;
  } else if (ComboShown()) {
    if (FCombo)
      FindCurrentValue(false);
    else
      ValueFound = !Value.empty() && PositionOnKey(Value, true);
    DisplayText = ValueFound && DisplayField ? DisplayField->Text() : std::string();
  } else {
    // A grid's hidden combo looks nothing up; the name of the former key must not stay on as
    // the new key's name (the combo would show it, or search it, over the next record).
    DisplayText.clear();
    ValueFound = false;
    DisplayTextPending = true;
  }
}

// Positions the lookup table on the bound value and refreshes KeyValue, KeyValue2 and KeyValue3
// from it; with Reorder the display order is put back afterwards. A value not found clears the
// keys and leaves the table on its first record.
void TkvDBLookupList::FindCurrentValue(bool Reorder) {
  if (!FCombo) {
    // A list of its own has nothing to reorder: it finds its bound value.
    FindFieldValue();
    return;
  }
  if (!HandleAllocated() || !ComboShown()) return;
  TDataSet* Table = LookupTable();
  if (!Table || !Table->Active()) return;
  ValueFound = false;
  TkvTable* KvTable = AsKvTable(Table);
  TkvFindScope Finding(KvTable);
  TField* Field = FCombo->Field();
  if (FCombo->IsLinkBound() && Field) {
    TDataSet* Owner = Field->DataSet();
    TStringList Locals, Remotes;
    bool ViaLinks = false;
    // A lookup field pairs its key fields with the lookup key fields; a calculated field takes the
    // pairs of its LookupLinks entry.
    if (Field->Lookup()) {
      SplitNames(Field->KeyFields(), Locals);
      SplitNames(Field->LookupKeyFields(), Remotes);
    } else {
      TStringList Links;
      SplitNames(kvGetLookupLinkOfField(Owner, Field->FieldName()), Links);
      for (int Pair = 0; Pair + 1 < Links.Count(); Pair += 2) {
        Locals.Add(Links[Pair]);
        Remotes.Add(Links[Pair + 1]);
      }
      ViaLinks = true;
    }
    const int Pairs = std::min(Locals.Count(), Remotes.Count());
    // The last pair is the one searched when a single value is used. Example: KeyFields
    // "CustID;Branch" and LookupKeyFields "ID;Br" on a non-detail library table give
    // Locate("ID;Br", [CustID text, Branch text]).
    if (Pairs > 0) {
      TField* LastLocal = Owner->FindField(Locals[Pairs - 1]);
      const std::string LastText = LastLocal ? LastLocal->Text() : std::string();
      const std::string LastRemote = Remotes[Pairs - 1];
      if (ViaLinks && KvTable && !IsDetail()) {
        std::string LinkField;
        ValueFound = kvSyncLookupTable(Owner, *KvTable, Field->FieldName(), LinkField);
      } else if (KvTable && IsDetail()) {
        ValueFound = FCombo->LocateLookupValue(LastText, LastRemote, false);
      } else if (KvTable) {
        // The key order is put in place before the search; Reorder restores the display order
        // after it.
        FCombo->ApplyLookupOrder(false);
        if (Pairs == 1) {
          ValueFound = FCombo->LocateLookupValue(LastText, LastRemote, false);
        } else {
          std::vector<TFieldValue> Values;
          std::string Names;
          for (int Index = 0; Index < Pairs; ++Index) {
            TField* Local = Owner->FindField(Locals[Index]);
            Values.emplace_back(Local ? Local->Text() : std::string());
            Names += (Index ? ";" : "") + Remotes[Index];
          }
          ValueFound = Table->Locate(Names, Values, TLocateOptions{});
        }
      } else {
        // A data set that is not the library's table gets a record search: whole value, not
        // case-sensitive, no lookup.
        ValueFound = FCombo->SearchLookupTable(LastText, LastRemote, false, false, false);
      }
    }
    if (Reorder) FCombo->ApplyLookupOrder(true);
    if (ValueFound) {
      if (ValueField) KeyValue = ValueField->Text();
      if (ValueField2) KeyValue2 = ValueField2->Text();
      if (ValueField3) KeyValue3 = ValueField3->Text();
    } else {
      Table->First();
      KeyValue.clear();
      if (ValueField2) KeyValue2.clear();
      if (ValueField3) KeyValue3.clear();
      Invalidate();
    }
    return;
  }
  if (!FLookupField.empty()) FCombo->ApplyLookupOrder(false);
  // Nothing more is done while the lookup table is in its key-setting state.
  if (Table->State() == dsSetKey) return;
  // An unbound combo whose display field is the key takes its typed text as both key and display
  // text.
  if (!FCombo->IsBound() && DisplayField == ValueField) {
    KeyValue = FCombo->Text();
    DisplayText = FCombo->Text();
  }
  FindFieldValue();
  if (Reorder) {
    // An empty text counts as in the list, so clearing the combo is never treated as a value not
    // in the list.
    FCombo->ValueInList = ValueFound || FCombo->Text().empty();
    FCombo->EnteredText = FCombo->Text();
    FCombo->ApplyLookupOrder(true);
    if (!ValueFound) Table->First();
  }
}

// The value comes from the bound field, or from KeyValue when there is none; an empty value is
// searched only when the combo uses record search.
void TkvDBLookupList::FindFieldValue() {
  ValueFound = false;
  if (!HandleAllocated() || !ComboShown() || FLookupField.empty()) return;
  TField* Field = BoundField();
  const std::string Value = Field ? Field->Text() : KeyValue;
  if (Value.empty() && !(FCombo && FCombo->UsesRecordSearch())) return;
  ValueFound = PositionOnKey(Value, true);
}

// The table is positioned on the current KeyValue, not on Text. Example: DisplayField Name,
// ValueField ID, KeyValue "7" found: DisplayText becomes Text and KeyValue is read again from ID;
// when not found and the fields differ, both are cleared.
void TkvDBLookupList::LocateDisplayText(const std::string& Text) {
  if (DisplayText == Text && Row() != TitleOffset()) return;
  ValueFound = false;
  if (!DataLink()->Active() || !DisplayField) return;
  HighlightRow = -1;
  if (!KeyValue.empty()) ValueFound = PositionOnKey(KeyValue, true);
  if (FCombo) {
    FCombo->ValueInList = ValueFound || FCombo->Text().empty();
    FCombo->EnteredText = FCombo->Text();
  }
  DisplayText = Text;
  if (DisplayField == ValueField) {
    KeyValue = DisplayText;
  } else if (ValueFound) {
    KeyValue = ValueField->Text();
  } else {
    DisplayText.clear();
    KeyValue.clear();
  }
}

// Compares the current record's key fields with every stored key; a missing second or third field
// is not compared.
bool TkvDBLookupList::MatchesKeys() {
  if (!ValueField || KeyValue != ValueField->Text()) return false;
  if (ValueField2 && KeyValue2 != ValueField2->Text()) return false;
  if (ValueField3 && KeyValue3 != ValueField3->Text()) return false;
  return true;
}

// While a press or a key moves the choice in a modifiable list, only the current row is
// highlighted. Otherwise the link's active record is moved to DataRow for the compare and moved
// back by the scope exit, also when the compare throws.
bool TkvDBLookupList::IsRowHighlighted(int, int DataRow, TGridDrawState, const std::string&) {
  if (!DataLink()->Active() || !ValueField) return false;
  if (CanModify() && (FSelecting || InKeySelect)) {
    if (DataRow != DataRowOf(Row())) return false;
    HighlightRow = DataRow;
    return true;
  }
  const int Saved = DataLink()->ActiveRecord();
  bool Hit = false;
  {
    const TScopeExit Restore([&] { DataLink()->SetActiveRecord(Saved); });
    DataLink()->SetActiveRecord(DataRow);
    Hit = MatchesKeys();
  }
  if (Hit) HighlightRow = DataRow;
  return Hit;
}

// A list without a data source may always choose; a bound one only while its link is editing.
bool TkvDBLookupList::CanModify() {
  if (FCombo) return !FCombo->DataSource() || FCombo->DataLink()->Editing();
  return !FFieldLink->DataSource() || FFieldLink->Editing();
}

// Copies the current record into DisplayText and the keys, marks the list's own link modified when
// editing, records the highlighted row and fires OnClick last.
void TkvDBLookupList::SelectCurrent() {
  if (!CanModify() || !DisplayField || !ValueField) return;
  // An empty lookup table has no record to take: its fields read empty, and taking that as a
  // choice would clear the bound field's value.
  if (DataLink()->RecordCount() == 0) return;
  if (FCombo ? FCombo->ReadOnly() : ReadOnly()) return;
  if (FFieldLink->Editing()) FFieldLink->Modified();
  DisplayText = DisplayField->Text();
  KeyValue = DisplayField == ValueField ? DisplayText : ValueField->Text();
  if (ValueField2) KeyValue2 = ValueField2->Text();
  if (ValueField3) KeyValue3 = ValueField3->Text();
  HighlightRow = DataLink()->ActiveRecord();
  if (OnClick) OnClick(this);
}

// ---- painting and scrolling -------------------------------------------------------------------------

void TkvDBLookupList::Paint() {
  // The focus rectangle is drawn over the highlighted row only while the list has focus and that
  // row is on screen.
  TkvCustomDBGrid::Paint();
  if (!Focused() || HighlightRow < 0) return;
  const int GridRow = HighlightRow + TitleOffset();
  if (GridRow >= RowCount()) return;
  RECT Box = BoxRect(0, GridRow, ColCount() - 1, GridRow);
  Canvas()->DrawFocusRect(Box);
}

// Converts a data row to a grid row; a negative row or no handle does nothing.
void TkvDBLookupList::InvalidateDataRow(int DataRow) {
  if (DataRow < 0 || !HandleAllocated()) return;
  const int GridRow = DataRow + TitleOffset();
  if (GridRow < RowCount()) InvalidateRow(GridRow);
}

// The highlight follows the scrolled records. Example: HighlightRow 3 with Distance 2 becomes 1;
// with Distance 5 it becomes -2 and is dropped to -1.
void TkvDBLookupList::ScrollData(int Distance) {
  if (!Visible()) return;
  if (HighlightRow >= 0) {
    HighlightRow -= Distance;
    if (HighlightRow < 0 || HighlightRow >= VisibleRowCount()) HighlightRow = -1;
  }
  TkvCustomDBGrid::ScrollData(Distance);
}

void TkvDBLookupList::WMVScroll(TMessage& Message) {
  TDataSet* Table = LookupTable();
  if (!Visible() || !DataLink()->Active() || !Table) return;
  switch (LOWORD(Message.WParam)) {
    // Example: active record 2 gives MoveBy(-3), one record before the first buffered one.
    case SB_LINEUP:
      // The record before the buffered ones: the rows move down by one.
      Table->MoveBy(-(DataLink()->ActiveRecord() + 1));
      return;
    case SB_LINEDOWN:
      // Example: RecordCount 8 with active record 2 gives MoveBy(6), one record past the last
      // buffered one, so the rows move up by one.
      Table->MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
      return;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      HighlightRow = -1;
      break;
    default:
      break;
  }
  TkvCustomDBGrid::Dispatch(Message);
}

// ---- the link's notices ------------------------------------------------------------------------------

void TkvDBLookupList::LinkActive(bool Active) {
  // The key is cleared and read again, except while the combo's custom search event runs, so a
  // table opened by that event does not reset the key the search is setting.
  TkvCustomDBGrid::LinkActive(Active);
  if (!DataLink()->Active() || (FCombo && FCombo->InCustomSearchEvent)) return;
  SetKeyValue("");
  ListDataChange();
}

void TkvDBLookupList::DataChanged() {
  TkvCustomDBGrid::DataChanged();
  if (!FCombo || !IsDetail() || DataChangeDepth > 0) return;
  auto* Table = AsKvTable(LookupTable());
  if (!Table || Table->MasterFields().empty() || Table->State() != dsBrowse || !FCombo->Field()) return;
  if (ComponentState().Contains(csLoading) || Table->FindInProgress() > 0) return;
  // The detail table moved with its master: the combo finds its value again.
  KeyValue.clear();
  // Raising the depth makes SetKeyValue take the display text from the field and makes a nested
  // DataChanged return at once; the scope exit lowers it even when DataChange throws.
  ++DataChangeDepth;
  const TScopeExit Lower([this] { --DataChangeDepth; });
  FCombo->DataChange(nullptr);
}

// ---- mouse -------------------------------------------------------------------------------------------

void TkvDBLookupList::FollowCurrentRow() {
  // Moves the lookup table by the difference between the grid row's data row and the active
  // record, so the current record stays under the grid row.
  const int Target = DataRowOf(Row());
  if (Target < 0 || !DataLink()->Active()) return;
  const int Distance = Target - DataLink()->ActiveRecord();
  if (Distance != 0) DataLink()->MoveBy(Distance);
}

void TkvDBLookupList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (ComponentState().Contains(csDesigning)) return;
  // When focusing did not make this list the form's active control, the press is dropped and the
  // capture released.
  if (CanFocus() && TabStop()) {
    SetFocus();
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->ActiveControl() != this) {
      ReleaseCapture();
      return;
    }
  }
  if (Shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  const TGridCoord Cell = MouseCoord(X, Y);
  const bool Bound = FCombo ? true : FFieldLink->DataSource() != nullptr;
  // Only a row that shows a record is pressed: the empty row of an empty lookup table is not.
  const bool OnRecord =
      Cell.Y >= TitleOffset() && DataLink()->Active() && DataRowOf(Cell.Y) < DataLink()->RecordCount();
  // A selection starts only for a left press on a record row of a bound list with a display field;
  // a list of its own puts its field into edit first, and the scroll timer starts.
  if (Button == mbLeft && Bound && DisplayField && OnRecord) {
    if (!FCombo) FFieldLink->Edit();
    FSelecting = true;
    if (HandleAllocated()) SetTimer(Handle(), SelectScrollTimer, 60, nullptr);
    InvalidateDataRow(HighlightRow);
    if (Cell.Y < RowCount()) SetRow(Cell.Y);
    FollowCurrentRow();
    InvalidateDataRow(DataRowOf(Row()));
  }
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TkvDBLookupList::MouseMove(TShiftState Shift, int X, int Y) {
  if (FSelecting) {
    const TGridCoord Cell = MouseCoord(X, Y);
    // While selecting, the row follows the pointer across data rows only.
    if (Cell.Y >= TitleOffset() && Cell.Y < RowCount() && Cell.Y != Row()) {
      SetRow(Cell.Y);
      FollowCurrentRow();
      Invalidate();
    }
  }
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TkvDBLookupList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Ends the selection: the row under the release is taken, the lookup table follows it, and
  // SelectCurrent copies the record.
  if (FSelecting) {
    FSelecting = false;
    if (HandleAllocated()) KillTimer(Handle(), SelectScrollTimer);
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y >= TitleOffset() && Cell.Y < RowCount() && Cell.Y != Row()) SetRow(Cell.Y);
    FollowCurrentRow();
    SelectCurrent();
    Invalidate();
  }
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// ---- keys --------------------------------------------------------------------------------------------

void TkvDBLookupList::KeyDown(WORD& Key, TShiftState Shift) {
  const WORD Pressed = Key;
  // InKeySelect during the grid's own handling makes IsRowHighlighted highlight just the current
  // row; the scope exit lowers it even on a throw.
  InKeySelect = true;
  {
    const TScopeExit Lower([this] { InKeySelect = false; });
    TkvCustomDBGrid::KeyDown(Key, Shift);
  }
  // Page Up, Page Down, End, Home, Up and Down take the new row as the choice when the list may
  // modify.
  if (Pressed >= VK_PRIOR && Pressed <= VK_DOWN && Pressed != VK_LEFT && Pressed != VK_RIGHT && CanModify()) {
    Invalidate();
    SelectCurrent();
  }
}

void TkvDBLookupList::KeyPress(char32_t& Key) {
  // Escape resets the field link to its field's value and is consumed.
  if (Key == 27) {
    FFieldLink->Reset();
    Key = 0;
    return;
  }
  TkvCustomDBGrid::KeyPress(Key);
}

// Insert is refused and keys outside the navigation range pass. Arrow keys are refused when the
// list cannot modify; a highlight away from the active record is moved to first; a found value is
// searched again with reorder; with nothing chosen the first record is taken and false stops the
// grid from moving again.
bool TkvDBLookupList::CanGridAcceptKey(WORD Key, TShiftState Shift) {
  if (Key == VK_INSERT) return false;
  if (Key < VK_PRIOR || Key > VK_DOWN) return true;
  if (!FCombo) FFieldLink->Edit();
  if ((Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT) && !CanModify()) return false;
  if (!DataLink()->Active()) return true;
  if (HighlightRow >= 0 && HighlightRow != DataLink()->ActiveRecord() &&
      HighlightRow < DataLink()->RecordCount()) {
    SetRow(HighlightRow + TitleOffset());
    FollowCurrentRow();
    return true;
  }
  if (HighlightRow >= 0) return true;
  if (ValueFound) {
    FindCurrentValue(true);
    return true;
  }
  // Nothing chosen yet: the first record is the answer to any move.
  LookupTable()->First();
  if (RowCount() > TitleOffset()) SetRow(TitleOffset());
  WORD Zero = 0;
  // OnKeyDown is told of the move with a zero key.
  if (OnKeyDown) OnKeyDown(this, Zero, Shift);
  InvalidateDataRow(0);
  SelectCurrent();
  return false;
}

// ---- messages ------------------------------------------------------------------------------------------

void TkvDBLookupList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // No sizing while destroying; after sizing, the last column is fitted again when visible or
      // when SizeWhileHidden is set.
      if (ComponentState().Contains(csDestroying)) return;
      TkvCustomDBGrid::Dispatch(Message);
      if (Visible() || SizeWhileHidden) ApplySelected();
      return;
    case WM_VSCROLL:
      WMVScroll(Message);
      return;
    case WM_TIMER:
      if (Message.WParam == SelectScrollTimer && FSelecting) {
        // Held above or below the rows: the list scrolls one record per tick.
        POINT Cursor{};
        GetCursorPos(&Cursor);
        ::ScreenToClient(Handle(), &Cursor);
        if (Cursor.y < 0 && DataLink()->Active()) DataLink()->MoveBy(-1);
        if (Cursor.y >= ClientHeight() && DataLink()->Active()) DataLink()->MoveBy(1);
        return;
      }
      break;
    case CM_ENTER:
      TkvCustomDBGrid::Dispatch(Message);
      InvalidateDataRow(HighlightRow);
      return;
    case CM_EXIT: {
      // A key the field refuses keeps the focus in the list, to choose again.
      TScopeExit KeepFocus([this] { SetFocus(); });
      FFieldLink->UpdateRecord();
      // Reached only when the record was written; the exit then goes on as usual.
      KeepFocus.Dismiss();
      TkvCustomDBGrid::Dispatch(Message);
      InvalidateDataRow(HighlightRow);
      return;
    }
    default:
      break;
  }
  TkvCustomDBGrid::Dispatch(Message);
}

void TkvDBLookupList::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomDBGrid::Notification(AComponent, Operation);
  // Nothing is done while the list itself is destroying; removal of the lookup table also drops
  // the key and display fields, which belonged to it.
  if (Operation != opRemove || ComponentState().Contains(csDestroying)) return;
  if (FFieldLink && AComponent == FFieldLink->DataSource()) FFieldLink->SetDataSource(nullptr);
  if (FLookupSource && AComponent == FLookupSource->DataSet()) {
    FLookupSource->SetDataSet(nullptr);
    DisplayField = ValueField = ValueField2 = ValueField3 = nullptr;
  }
}

void TkvDBLookupList::Loaded() {
  TkvCustomDBGrid::Loaded();
  // ListDataChange is skipped while loading, so the value is read here once loading ends.
  ListDataChange();
}

void TkvDBLookupList::CreateWnd() {
  TkvCustomDBGrid::CreateWnd();
  // Finding the value needs a window handle, so the value is read again once the window exists.
  ListDataChange();
}

// ---- the combo's drop-down ----------------------------------------------------------------------

TkvPopupGrid::TkvPopupGrid(TComponent* AOwner)
    : TkvDBLookupList(AOwner, dynamic_cast<TkvDBCustomLookupCombo*>(AOwner)) {
  FControlStyle.Include(csNoDesignVisible);
  FControlStyle.Include(csReplicatable);
  SetAcquireFocus(false);
  SetTabStop(false);
  FVisible = false;
}

// With no source or while editing, a choice is allowed; a combo that is not link-bound must be
// editing; a link-bound one may choose while its source is in edit or insert or has AutoEdit.
bool TkvPopupGrid::CanModify() {
  TkvDBCustomLookupCombo* Owner = Combo();
  if (!Owner) return TkvDBLookupList::CanModify();
  TFieldDataLink* Link = Owner->DataLink();
  if (!Link->DataSource() || Link->Editing()) return true;
  if (!Owner->IsLinkBound()) return false;
  TDataSource* Source = Link->DataSource();
  return Source->State() == dsEdit || Source->State() == dsInsert || Source->AutoEdit();
}

void TkvPopupGrid::LinkActive(bool Active) {
  TkvDBCustomLookupCombo* Owner = Combo();
  // Without a combo nothing is done, not even the grid's own handling.
  if (!Owner) return;
  TkvCustomDBGrid::LinkActive(Active);
  if (!DataLink()->Active()) return;
  // The key fields are built once the lookup link is active, raising when the key field is not
  // found, and then the combo reads its value again.
  if (!ValueField) BuildKeyFields(true);
  if (Owner->InCustomSearchEvent) return;
  SetKeyValue("");
  Owner->DataChange(nullptr);
}

void TkvPopupGrid::CreateParams(TCreateParams& Params) {
  TkvDBLookupList::CreateParams(Params);
  // A tool window of its own above the form: it may reach past the form's edges.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_TABSTOP)) | WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

void TkvPopupGrid::CreateWnd() {
  TkvDBLookupList::CreateWnd();
  // Once the popup's window exists the combo reads its value again, except at design time.
  if (Combo() && !ComponentState().Contains(csDesigning)) Combo()->DataChange(nullptr);
}

void TkvPopupGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The combo's record is put into edit before the press, so CanModify lets the press select.
  if (Combo()) Combo()->BeginEdit();
  TkvDBLookupList::MouseDown(Button, Shift, X, Y);
}

void TkvPopupGrid::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_MOUSEACTIVATE) {
    // A click picks a row without taking the activation (or the focus) from the combo's form.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  if (Message.Msg == WM_MOUSEWHEEL && Combo()) {
    // The wheel reaches the window under the pointer. Turned over the open list it moves the
    // choice as it does over the combo; the grid's own wheel would only move the lookup table's
    // current record, which the list does not show, so the list seemed deaf to it.
    Message.Result = Combo()->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  if (Message.Msg == WM_LBUTTONUP) {
    // The list handles the release first, which takes the row under it; CloseUp(true) then accepts
    // that row.
    TkvDBLookupList::Dispatch(Message);
    // A release over the list takes the row and closes the drop-down.
    if (Combo()) Combo()->CloseUp(true);
    return;
  }
  TkvDBLookupList::Dispatch(Message);
}
