// TkvTable: choosing indexes by field names, searching by index values and ranges, and the picture
// masks a Paradox table keeps; the table routines the editors call.

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvlocate.h"
#include "kvcontrols/grid/kvtable.h"
#include "kvcontrols/grid/kvtablesearch.h"
#include "platform/db/database.h"
#include "platform/db/engine/collation.h"
#include "platform/db/engine/engineconnection.h"
#include "platform/db/field.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

namespace {

// A key value written into a key buffer's field: texts through the field's text conversion.
void SetKeyValue(TField* Field, const TFieldValue& Value) {
  if (Value.IsString())
    Field->SetAsString(Value.String());
  else
    Field->SetValue(Value);
}

// The key values of index fields 0 to HighIndex, written into the key buffer being edited; false
// (the key entry ended) when a field refuses one.
bool SetKeyValues(TTable* Table, const std::vector<TFieldValue>& Keys, int HighIndex) {
  const bool Written = kvWriteKeyOrCancel(Table, [&] {
    for (int Index = 0; Index <= HighIndex; ++Index)
      SetKeyValue(Table->IndexFields(Index), Keys[static_cast<size_t>(Index)]);
  });
  if (Written) Table->SetKeyFieldCount(HighIndex + 1);
  return Written;
}

bool IsSqlBased(TTable* Table) {
  TDatabase* Database = Table->Database();
  return Database && Database->IsSQLBased();
}

}  // namespace

// ---- index definitions ---------------------------------------------------------------------------

void GetFieldsOfIndex(TTable* Table, const std::string& IndexName, std::string& Fields) {
  Fields.clear();
  TIndexDefs* Defs = Table->IndexDefs();
  for (int Index = 0; Index < Defs->Count(); ++Index) {
    const TIndexDef* Def = Defs->Items(Index);
    if (Def->Name() == IndexName || (IndexName.empty() && Def->Name() == "PrimaryKey")) {
      Fields = Def->Fields();
      return;
    }
  }
}

bool kvWriteKeyOrCancel(TTable* Table, const std::function<void()>& Write) {
  try {
    Write();
  } catch (const EConvertError&) {
    Table->Cancel();
    return false;
  } catch (const EDatabaseError&) {
    Table->Cancel();
    return false;
  }
  return true;
}

void kvRefreshIndexDefs(TTable* Table) {
  TIndexDefs* Defs = Table->IndexDefs();
  if (Defs->Count() == 0 || Defs->Items(0)->Name() == Table->Name() + "Index0") Table->UpdateIndexDefs();
}

bool TkvTable::MatchIndexForFields(const std::string& FieldNames, bool CaseSensitiveIndex, bool ExactFields,
                                   std::string& IndexName) {
  const std::string Wanted = UpperCase(FieldNames);
  TIndexDefs* Defs = IndexDefs();
  for (int Index = 0; Index < Defs->Count(); ++Index) {
    const TIndexDef* Def = Defs->Items(Index);
    const std::string Fields = UpperCase(Def->Fields());
    if (Fields.rfind(Wanted, 0) != 0) continue;
    if (Def->Options().Contains(ixCaseInsensitive) != !CaseSensitiveIndex) continue;
    if (ExactFields && Fields.size() != Wanted.size()) continue;
    // "NameX" does not begin with the field "Name": a longer list goes on with the next field.
    if (Fields.size() > Wanted.size() && Fields[Wanted.size()] != ';') continue;
    IndexName = Def->Name();
    return true;
  }
  return false;
}

bool TkvTable::FindIndexForFields(const std::string& FieldNames, std::string& IndexName) {
  IndexName = "?";
  kvRefreshIndexDefs(this);
  return MatchIndexForFields(FieldNames, false, true, IndexName) ||
         MatchIndexForFields(FieldNames, true, true, IndexName) ||
         MatchIndexForFields(FieldNames, false, false, IndexName) ||
         MatchIndexForFields(FieldNames, true, false, IndexName);
}

void TkvTable::SetIndexByName(const std::string& IndexName) {
  kvRefreshIndexDefs(this);
  TIndexDefs* Defs = IndexDefs();
  for (int Index = 0; Index < Defs->Count(); ++Index) {
    TIndexDef* Def = Defs->Items(Index);
    if (!kvEqualsIgnoreCase(Def->Name(), IndexName)) continue;
    kvSwitchIndexKeepRecord(this, Def);
    return;
  }
}

bool TkvTable::UseIndexForFields(const std::string& FieldNames) {
  // Blanks and ";" alone name no field, as an empty list does.
  const std::vector<std::string> Asked = SplitFieldNames(FieldNames);
  if (Asked.empty() || HasQuery()) return false;
  kvRefreshIndexDefs(this);
  const bool Mastered = MasterSource() != nullptr;
  if (!Mastered && TTable::IndexFieldCount() > 0 &&
      kvEqualsIgnoreCase(IndexFields(0)->FieldName(), FieldNames))
    return true;
  TkvFindScope Finding(this);
  std::string Wanted = FieldNames;
  if (Mastered && !FSkipMasterLink) {
    const size_t Linked = SplitFieldNames(MasterFields()).size();
    std::vector<std::string> Names;
    for (size_t Index = 0; Index < Linked && static_cast<int>(Index) < TTable::IndexFieldCount(); ++Index)
      Names.push_back(IndexFields(static_cast<int>(Index))->FieldName());
    Wanted = JoinFieldNames(Names) + ";" + Asked.front();
  }
  std::string Found;
  if (!FindIndexForFields(Wanted, Found)) return false;
  // The index in use: by name, or for IndexFieldNames the index that serves those fields.
  std::string Current = TTable::IndexName();
  if (!IndexFieldNames().empty()) FindIndexForFields(IndexFieldNames(), Current);
  if (!kvEqualsIgnoreCase(Current, Found)) {
    if (Mastered) ClearCurrentRange();
    SetIndexByName(Found);
  }
  return true;
}

bool TkvTable::UseIndexForSelected(const TStrings* Lines) {
  if (!Lines || Lines->Count() == 0) return false;
  const std::string& First = (*Lines)[0];
  return UseIndexForFields(First.substr(0, First.find('\t')));
}

// ---- searching and ranges ------------------------------------------------------------------------

bool TkvTable::SearchByIndex(const std::string& Text, int KeyIndex) {
  TkvFindScope Finding(this);
  return kvSearchTableByIndex(this, Text, KeyIndex);
}

bool TkvTable::LocateValue(const std::string& Value, const std::string& FieldName, uint8_t MatchType,
                           bool CaseSensitive) {
  TkvFindScope Finding(this);
  return kvLocateFieldValue(this, Value, FieldName, MatchType, CaseSensitive);
}

void TkvTable::ApplyRangeFromKey(const std::vector<TFieldValue>& Values, int HighIndex) {
  CheckBrowseMode();
  SetRangeStart();
  const int Count =
      std::min<int>(HighIndex + 1, std::min<int>(static_cast<int>(Values.size()), TTable::IndexFieldCount()));
  // As SetRange: a refused value ends the key entry and raises; the range in force stays.
  try {
    for (int Index = 0; Index < Count; ++Index)
      SetKeyValue(IndexFields(Index), Values[static_cast<size_t>(Index)]);
  } catch (...) {
    Cancel();
    throw;
  }
  SetKeyFieldCount(Count);
  SetRangeEnd();
  ApplyRange();
}

void TkvTable::ClearCurrentRange() {
  if (RangeStartInForce() || RangeEndInForce()) CancelRange();
}

void TkvTable::ResetRange() {
  if (kvGlobalIntl->ReopenOnCancelRange() && IsSqlBased(this)) {
    // A server's table opened again shows its records without the range; the visible fields keep
    // their order, widths and labels.
    TStringList Selected;
    kvFieldsToSelected(this, Selected);
    Close();
    Open();
    kvApplySelectedFields(this, Selected);
    return;
  }
  CancelRange();
}

bool TkvTable::CarriesKey(const std::vector<TFieldValue>& Values, int HighIndex) const {
  if (TTable::IsEmpty() || HighIndex < 0) return false;
  // On a case-sensitive index "smith" is another key than "Smith"; a case-insensitive one folds
  // its keys beyond ASCII too, so "Émile" carries the key "émile" that a range on it reaches.
  const TEngineTableCursor* Cursor = TableCursor();
  const bool CaseInsensitive = Cursor && Cursor->Order().CaseInsensitive;
  for (int Index = 0; Index <= HighIndex && Index < static_cast<int>(Values.size()); ++Index) {
    const std::string Field = IndexFields(Index)->AsString();
    const std::string Wanted = Values[static_cast<size_t>(Index)].ToText();
    const bool Same = CaseInsensitive ? EngineCompareText(Field, Wanted, true) == 0 : Field == Wanted;
    if (!Same) return false;
  }
  return true;
}

bool FindRecordByKey(TkvTable* Table, const std::vector<TFieldValue>& Values, int HighIndex) {
  const int IndexCount = Table->TTable::IndexFieldCount();
  if (IndexCount == 0) return false;
  if (HighIndex >= IndexCount) {
    MessageDlg("Table " + Table->Name() + ": FindKey has too many lookup values for index " +
                   Table->TTable::IndexName(),
               mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (HighIndex < 0 || Values.empty()) return false;
  HighIndex = std::min<int>(HighIndex, static_cast<int>(Values.size()) - 1);
  TkvFindScope Finding(Table);
  std::vector<TFieldValue> Keys(Values.begin(), Values.begin() + HighIndex + 1);
  if (!(IsSqlBased(Table) && Table->SyncSQLByRange())) {
    if (Table->NarrowSearch()) Table->CancelRange();
    if (Table->CarriesKey(Keys, HighIndex)) return true;
    Table->SetKey();
    if (!SetKeyValues(Table, Keys, HighIndex)) return false;
    return Table->GotoKey();
  }
  if (Table->CarriesKey(Keys, HighIndex) && (!Table->RangeEndInForce() || Table->Busy)) return true;
  if (Keys[0].ToText().empty()) {
    if (!Table->Busy) Table->CancelRange();
    return false;
  }
  // Filling lookup fields (busy) the table narrows to exactly the key; a search from a lookup combo
  // ranges from the key onward. A refused value leaves the range in force as it was.
  Table->SetRangeStart();
  if (!SetKeyValues(Table, Keys, HighIndex)) return false;
  Table->SetRangeEnd();
  if (Table->Busy && !SetKeyValues(Table, Keys, HighIndex)) return false;
  Table->ApplyRange();
  Table->First();
  return Table->CarriesKey(Keys, HighIndex);
}

// ---- picture masks kept in the table -------------------------------------------------------------

void TkvTable::LoadParadoxPictureMasks() {
  if (!FParadoxMasksToLoad) return;
  FParadoxMasksToLoad = false;
  if (!IsParadoxTable()) return;
  FParadoxMasks->Clear();
  const bool HadConnection = DBHandle() != nullptr;
  if (!HadConnection) OpenDatabase();
  TScopeExit Close([this, HadConnection] {
    if (!HadConnection) CloseDatabase();
  });
  TEngineConnection* Connection = DBHandle();
  const TEngineTableInfo Info = Connection->DescribeTable(TableName());
  for (const auto& [FieldNo, Picture] : Connection->ValidityChecks(TableName())) {
    if (FieldNo < 1 || FieldNo > static_cast<int>(Info.Columns.size())) continue;
    FParadoxMasks->Add(Info.Columns[static_cast<size_t>(FieldNo - 1)].Name + "\t" + Picture);
  }
}

void TkvTable::GetParadoxPictureMask(const std::string& FieldName, std::string& Mask) {
  Mask.clear();
  if (!IsParadoxTable()) return;
  LoadParadoxPictureMasks();
  for (int Line = 0; Line < FParadoxMasks->Count(); ++Line) {
    const std::string& Entry = (*FParadoxMasks)[Line];
    const size_t Tab = Entry.find('\t');
    if (Entry.substr(0, Tab) != FieldName) continue;
    Mask =
        Tab == std::string::npos ? std::string() : Entry.substr(Tab + 1, Entry.find('\t', Tab + 1) - Tab - 1);
    return;
  }
}

// ---- routines the editors call -------------------------------------------------------------------

void kvSetIndexForFields(TTable* Table, const std::string& FieldNames) {
  kvRefreshIndexDefs(Table);
  TIndexDefs* Defs = Table->IndexDefs();
  const TIndexDef* Def = Defs->GetIndexForFields(FieldNames, false);
  if (!Def) Def = Defs->GetIndexForFields(FieldNames, true);
  if (Def) Table->SetIndexName(Def->Name());
}

bool kvIsIndexedTable(TDataSet* DataSet) {
  auto* Table = dynamic_cast<TkvTable*>(DataSet);
  return Table && Table->TTable::IndexFieldCount() > 0;
}

bool kvTableHasQuery(TDataSet* DataSet) {
  auto* Table = dynamic_cast<TkvTable*>(DataSet);
  return Table && Table->Query()->Count() > 0;
}

void kvGetTableFieldPicture(TDataSet* DataSet, const std::string& FieldName, std::string& Mask) {
  Mask.clear();
  auto* Table = dynamic_cast<TkvTable*>(DataSet);
  if (!Table || !kvDataSetHasField(Table, FieldName)) return;
  Table->GetParadoxPictureMask(FieldName, Mask);
}
