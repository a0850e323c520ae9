/*
 * Reads optional published properties of components and data sets by name, returning a default
 * when the object or property is absent, so the same calls work on any control or data set class.
 * It also parses three semicolon-separated string lists: LookupFields, LookupLinks (read line for
 * line beside LookupFields) and ControlType, where each entry's first token names a field.
 * kvCalcLookupFields and kvSyncLookupTable use these entries to find records in lookup tables
 * cached by a TkvLookupCacheOwner data set. The tables' Searched, Found, Busy and LinkText members
 * are shared state between these calls. The pruning and Selected helpers edit field lists and
 * field visibility in place.
 */
#include "kvcontrols/editors/common/kvprobes.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvtextutils.h"
#include "platform/classes/component.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TkvFormPosition)

namespace {

// A null object, or a property whose value is not a method, gives an empty TMethod.
TMethod MethodProp(const TObject* Object, const char* Name) {
  if (!Object) return TMethod{};
  const TValue Value = GetPropValue(Object, Name);
  if (auto* Method = std::get_if<TMethod>(&Value)) return *Method;
  return TMethod{};
}

TStrings* StringsProp(const TObject* Object, const char* Name) {
  if (!Object) return nullptr;
  const TValue Value = GetPropValue(Object, Name);
  if (auto* Strings = std::get_if<TStrings*>(&Value)) return *Strings;
  return nullptr;
}

// Only this helper checks IsPublishedProp before reading, so Absent covers a missing property, a
// null object and a non-bool value alike.
bool BoolProp(const TObject* Object, const char* Name, bool Absent) {
  if (!Object || !IsPublishedProp(Object, Name)) return Absent;
  const TValue Value = GetPropValue(Object, Name);
  if (auto* B = std::get_if<bool>(&Value)) return *B;
  return Absent;
}

// Tokens First..Last inclusive, clipped to the list's end, with Separator only between them:
// tokens a,b,c,d with First 1 and Last 2 give "b;c"; Last below First gives "".
std::string Joined(const TStrings& Tokens, int First, int Last, const char* Separator) {
  std::string Result;
  for (int Index = First; Index <= Last && Index < Tokens.Count(); ++Index) {
    if (Index > First) Result += Separator;
    Result += Tokens[Index];
  }
  return Result;
}

// The index fields of a LookupFields entry of 6 or more tokens: token 6 alone for exactly 6,
// else tokens 6 up to the second-to-last.
std::string EntryIndexFields(const TStrings& Tokens) {
  // With 8 tokens F;DB;T;R;I;X;Y;N the result is tokens 6 and 7, "X;Y"; the last token is left
  // out.
  if (Tokens.Count() == 6) return Tokens[5];
  return Joined(Tokens, 5, Tokens.Count() - 2, ";");
}

// Folds only ASCII A-Z, so bytes of multi-byte characters pass through unchanged.
std::string AsciiLower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
  return Text;
}

// The line number of the first LookupFields entry whose first token equals FieldName exactly.
int FindLookupEntry(TStrings* LookupFields, const std::string& FieldName, TStringList& Tokens) {
  // The comparison is case-sensitive; Tokens is left holding the split of the matching line for
  // the caller to read.
  if (!LookupFields) return -1;
  for (int Line = 0; Line < LookupFields->Count(); ++Line) {
    Tokens.Clear();
    kvSplitToList((*LookupFields)[Line], ";", Tokens);
    if (Tokens[0] == FieldName) return Line;
  }
  return -1;
}

void HideField(TDataSet* DataSet, const std::string& FieldName) {
  if (TField* Field = DataSet->FindField(FieldName)) Field->SetVisible(false);
}

// The texts of the data set's fields named by the local link tokens (1, 3, 5, ...).
std::vector<std::string> LocalLinkValues(TDataSet* DataSet, const TStrings& Links) {
  // Links alternate local field and lookup field, as in "CustNo;ID;Branch;Br". A missing local
  // field adds an empty text, so values keep their positions in the key.
  std::vector<std::string> Values;
  for (int Index = 0; Index < Links.Count(); Index += 2) {
    TField* Field = DataSet->FindField(Links[Index]);
    Values.push_back(Field ? Field->Text() : std::string());
  }
  return Values;
}

bool LocalLinksPresent(TDataSet* DataSet, const TStrings& Links) {
  // An empty link list counts as present.
  for (int Index = 0; Index < Links.Count(); Index += 2)
    if (!kvDataSetHasField(DataSet, Links[Index])) return false;
  return true;
}

}  // namespace

void TkvFormPosition::Assign(TPersistent* Source) {
  // Copies the four bounds only from another TkvFormPosition; any other source goes to the base
  // class.
  auto* Other = dynamic_cast<TkvFormPosition*>(Source);
  if (!Other) return TPersistent::Assign(Source);
  FLeft = Other->FLeft;
  FTop = Other->FTop;
  FWidth = Other->FWidth;
  FHeight = Other->FHeight;
}

// ---- probes --------------------------------------------------------------------------------------

TMethod kvGetOnInvalidValueProp(TDataSet* DataSet) {
  return MethodProp(DataSet, "OnInvalidValue");
}

TMethod kvGetOnCalcCellColorsProp(TComponent* Control) {
  return MethodProp(Control, "OnCalcCellColors");
}

TStrings* kvGetControlTypeProp(TComponent* Component) {
  return StringsProp(Component, "ControlType");
}

bool kvGetPictureMaskFromDataSetProp(TComponent* Control) {
  // Defaults to true, so a control without the property takes masks from its data set.
  return BoolProp(Control, "PictureMaskFromDataSet", true);
}

TStrings* kvGetLookupFieldsProp(TDataSet* DataSet) {
  return StringsProp(DataSet, "LookupFields");
}

TStrings* kvGetLookupLinksProp(TDataSet* DataSet) {
  return StringsProp(DataSet, "LookupLinks");
}

std::string kvGetDatabaseNameProp(TDataSet* DataSet) {
  if (!DataSet || !IsPublishedProp(DataSet, "DatabaseName")) return std::string();
  return GetStrProp(DataSet, "DatabaseName");
}

bool kvGetTransparentProp(TComponent* Control) {
  // When AlwaysTransparent is published it decides alone, even when false; Transparent is not
  // consulted then.
  if (Control && IsPublishedProp(Control, "AlwaysTransparent"))
    return BoolProp(Control, "AlwaysTransparent", false);
  return BoolProp(Control, "Transparent", false);
}

TComponent* kvGetPictureMaskSource(TComponent* Control, TDataSet* DataSet) {
  // Without a data set given, the data set of the control's DataSource is tried.
  if (!DataSet) {
    TDataSource* Source = kvGetDataSourceProp(Control);
    DataSet = Source ? Source->DataSet() : nullptr;
  }
  // The data set is the source only when the control allows it and the data set has a non-null
  // PictureMasks property; otherwise the control's own masks are used.
  if (DataSet && kvGetPictureMaskFromDataSetProp(Control) && kvGetPictureMasksProp(DataSet)) return DataSet;
  return Control;
}

// ---- fields --------------------------------------------------------------------------------------

bool kvIsCompatibleDataSet(TDataSet* DataSet) {
  return DataSet != nullptr;
}

bool kvDataSetHasField(TObject* DataSet, const std::string& FieldName) {
  // Objects that are not data sets report false; field names compare ignoring case.
  auto* Typed = dynamic_cast<TDataSet*>(DataSet);
  if (!Typed) return false;
  for (TField* Field : *Typed->Fields())
    if (kvEqualsIgnoreCase(Field->FieldName(), FieldName)) return true;
  return false;
}

bool kvIsCalcOrLookupField(TField* Field) {
  return Field && (Field->Calculated() || Field->Lookup());
}

bool kvFieldNeedsRecordScan(TField* Field) {
  // A field outside any data set never needs a scan.
  if (!Field || !Field->DataSet()) return false;
  if (kvIsCalcOrLookupField(Field)) return true;
  // Tables, queries and stored procedures of the database engine all descend from TDBDataSet;
  // any other data set (in memory, for one) has no engine to search with.
  return !kvInheritsFromClassName(&Field->DataSet()->ClassType(), "TDBDataSet");
}

// ---- LookupFields and LookupLinks ----------------------------------------------------------------

std::string kvTableBaseName(const std::string& TableName) {
  // "ORDERS.DB" gives "ORDERS"; it cuts at the first dot, and a name without a dot is returned
  // unchanged.
  const size_t Dot = TableName.find('.');
  return Dot == std::string::npos ? TableName : TableName.substr(0, Dot);
}

bool kvEntryUsesBaseName(const TStrings& Tokens) {
  // A last token "N" on an entry of 6 or more tokens makes the table compare by base name.
  return Tokens.Count() >= 6 && Tokens[Tokens.Count() - 1] == "N";
}

std::string kvGetLookupLinkOfField(TDataSet* DataSet, const std::string& FieldName) {
  TStrings* Links = kvGetLookupLinksProp(DataSet);
  if (!Links) return std::string();
  TStringList Tokens;
  // The LookupFields line number selects the same line of LookupLinks, since the two lists are
  // paired by position.
  const int Line = FindLookupEntry(kvGetLookupFieldsProp(DataSet), FieldName, Tokens);
  if (Line < 0) return std::string();
  return Links->Strings(Line);  // a short LookupLinks list raises the list-index error
}

std::string kvGetLookupResultFieldName(TDataSet* DataSet, const std::string& FieldName) {
  TStringList Tokens;
  if (FindLookupEntry(kvGetLookupFieldsProp(DataSet), FieldName, Tokens) < 0 || Tokens.Count() < 4)
    return std::string();
  return Tokens[3];
}

// An entry reads field;database;table;result field;index, optionally followed by index fields and
// a flag. If the field has no data set, all four outputs are left untouched.
void kvGetLookupEntryParts(TField* Field, std::string& DatabaseName, std::string& TableName,
                           std::string& LinkText, std::string& ResultField) {
  if (!Field || !Field->DataSet()) return;
  TDataSet* DataSet = Field->DataSet();
  TStrings* Fields = kvGetLookupFieldsProp(DataSet);
  TStrings* Links = kvGetLookupLinksProp(DataSet);
  if (Fields) {
    for (int Line = 0; Line < Fields->Count(); ++Line) {
      TStringList Tokens;
      kvSplitToList((*Fields)[Line], ";", Tokens);
      // Only the first entry for the field with at least 5 tokens is used.
      if (Tokens[0] != Field->FieldName() || Tokens.Count() < 5) continue;
      DatabaseName = Tokens[1];
      TableName = Tokens[2];
      ResultField = Tokens[3];
      LinkText = Links && Line < Links->Count() ? (*Links)[Line] : std::string();
      return;
    }
  }
  // With no usable entry, only the database name is filled, from the data set's DatabaseName.
  DatabaseName = kvGetDatabaseNameProp(DataSet);
  TableName.clear();
  LinkText.clear();
  ResultField.clear();
}

std::vector<TkvLookupTable*>* kvGetLookupTableList(TDataSet* DataSet) {
  auto* Owner = dynamic_cast<TkvLookupCacheOwner*>(DataSet);
  return Owner ? &Owner->LookupTables() : nullptr;
}

bool kvLookupTableMatchesEntry(const TkvLookupTable& Table, const TStrings& Tokens) {
  if (Tokens.Count() < 3) return false;
  // The full table name is compared unless the entry carries the "N" flag.
  const std::string Name = kvEntryUsesBaseName(Tokens) ? kvTableBaseName(Tokens[2]) : Tokens[2];
  return Table.DatabaseName() == Tokens[1] && Table.TableName() == Name;
}

bool kvFindLookupByLinks(TkvLookupTable& LookupTable, TDataSet* DataSet, const TStrings& Links) {
  // A table without index fields is searched on one pair only: lookup field Links[1] against the
  // text of local field Links[0]; further pairs are ignored.
  if (LookupTable.IndexFieldCount() == 0) {
    if (Links.Count() < 2) return false;
    TField* Local = DataSet->FindField(Links[0]);
    return LookupTable.LocateValue(Links[1], Local ? Local->Text() : std::string());
  }
  const int Count = Links.Count();
  // One to six pairs are accepted; "A;X;B;Y" gives the key made of the texts of A and B, in that
  // order.
  if (Count < 2 || Count > 12 || Count % 2 != 0) return false;
  return LookupTable.FindRecordByKey(LocalLinkValues(DataSet, Links));
}

bool kvFindLookupRecord(TField* Field, std::string& KeyValue, TField*& ResultField) {
  // ResultField stays the field itself unless a matching table has the result field.
  ResultField = Field;
  if (!Field || !Field->DataSet()) return false;
  std::vector<TkvLookupTable*>* Tables = kvGetLookupTableList(Field->DataSet());
  if (!Tables) return false;
  std::string DatabaseName, TableName, LinkText, ResultName;
  kvGetLookupEntryParts(Field, DatabaseName, TableName, LinkText, ResultName);
  for (TkvLookupTable* Table : *Tables) {
    // The full table name is compared here, with no base-name folding; link texts compare ignoring
    // ASCII case.
    if (Table->DatabaseName() != DatabaseName || Table->TableName() != TableName ||
        AsciiLower(Table->LinkText) != AsciiLower(LinkText))
      continue;
    if (TField* Result = Table->FindField(ResultName)) ResultField = Result;
    TStringList Links;
    kvSplitToList(LinkText, ";", Links);
    // Only the first local link field supplies the single key value.
    TField* Local = Field->DataSet()->FindField(Links[0]);
    KeyValue = Local ? Local->Text() : std::string();
    return Table->FindRecordByKey({KeyValue});
  }
  return false;
}

void kvCalcLookupFields(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks,
                        std::vector<TkvLookupTable*>& TableList) {
  if (!DataSet || !LookupFields) return;
  // Clearing Searched makes each cached table search at most once per pass; later entries sharing
  // a table reuse its Found result.
  for (TkvLookupTable* Table : TableList) Table->Searched = false;
  auto* Owner = dynamic_cast<TkvLookupCacheOwner*>(DataSet);
  for (int Line = 0; Line < LookupFields->Count(); ++Line) {
    TStringList Tokens;
    kvSplitToList((*LookupFields)[Line], ";", Tokens);
    if (Tokens.Count() < 5) continue;
    const std::string LinkText =
        LookupLinks && Line < LookupLinks->Count() ? (*LookupLinks)[Line] : std::string();
    TkvLookupTable* Table = nullptr;
    for (TkvLookupTable* Cached : TableList)
      if (kvLookupTableMatchesEntry(*Cached, Tokens) &&
          AsciiLower(Cached->LinkText) == AsciiLower(LinkText)) {
        Table = Cached;
        break;
      }
    TkvLookupTable* Created = nullptr;
    try {
      if (!Table) {
        // Without a cache owner no table can be created, so an uncached entry is skipped.
        if (!Owner) continue;
        const std::string TableName = kvEntryUsesBaseName(Tokens) ? kvTableBaseName(Tokens[2]) : Tokens[2];
        Created = Owner->CreateLookupTable(Tokens[1], TableName);
        if (!Created) continue;
        // Entries under 6 tokens name the index directly in token 5; longer ones pick an index
        // covering the listed index fields.
        Created->SetIndexName(Tokens.Count() < 6 ? Tokens[4]
                                                 : Created->FindIndexForFields(EntryIndexFields(Tokens)));
        Created->Open();
        Created->LinkText = LinkText;
        Created->Searched = false;
        TableList.push_back(Created);
        Table = Created;
        // Cleared once the list holds the table, so the handler below never discards a table the
        // list owns.
        Created = nullptr;
      } else if (!Table->Active()) {
        Table->Open();
      }
    } catch (const Exception&) {
      // An entry whose table cannot be opened is skipped quietly; its table goes at once, so
      // that every record does not leave another one behind.
      if (Created) Owner->DiscardLookupTable(Created);
      continue;
    }
    TStringList Links;
    kvSplitToList(LinkText, ";", Links);
    // A missing local link field hides the target field and ends the whole pass; later entries are
    // left uncalculated.
    if (!LocalLinksPresent(DataSet, Links)) {
      HideField(DataSet, Tokens[0]);
      return;
    }
    if (!Table->Searched) {
      Table->Busy = true;
      // Busy is cleared by the guard even when the search raises.
      const TScopeExit Restore([Table] { Table->Busy = false; });
      Table->Found = kvFindLookupByLinks(*Table, DataSet, Links);
    }
    if (TField* Target = DataSet->FindField(Tokens[0])) {
      std::string Text;
      // The field is emptied when no record was found or the result field has no text.
      if (Table->Found && Table->FieldText(Tokens[3], Text))
        Target->SetAsString(Text);
      else
        Target->SetAsString("");
    }
    Table->Searched = true;
  }
}

bool kvSyncLookupTable(TDataSet* DataSet, TkvLookupTable& LookupTable, const std::string& FieldName,
                       std::string& LinkField) {
  TStrings* Fields = kvGetLookupFieldsProp(DataSet);
  TStrings* LinkLines = kvGetLookupLinksProp(DataSet);
  // Pruning runs first and edits the data set's own lists; it deletes paired lines together, so
  // the line numbers below still match.
  kvPruneFieldEntries(DataSet, Fields, LinkLines, kvGetControlTypeProp(DataSet));
  if (!Fields) return false;
  int Line = -1;
  TStringList Tokens;
  // The first entry matching ignoring case wins; a later duplicate is never read.
  for (int Index = 0; Index < Fields->Count() && Line < 0; ++Index) {
    Tokens.Clear();
    kvSplitToList((*Fields)[Index], ";", Tokens);
    if (kvEqualsIgnoreCase(Tokens[0], FieldName)) Line = Index;
  }
  if (Line < 0 || Tokens.Count() < 3) return false;
  // The index is adjusted only when the table's base name matches the entry's base name.
  if (kvEqualsIgnoreCase(kvTableBaseName(LookupTable.TableName()), kvTableBaseName(Tokens[2]))) {
    if (Tokens.Count() < 6) {
      if (Tokens.Count() >= 5 && LookupTable.IndexName() != Tokens[4]) LookupTable.SetIndexName(Tokens[4]);
    } else {
      LookupTable.UseIndexForFields(EntryIndexFields(Tokens));
    }
  }
  TStringList Links;
  kvSplitToList(LinkLines && Line < LinkLines->Count() ? (*LinkLines)[Line] : std::string(), ";", Links);
  if (!LocalLinksPresent(DataSet, Links)) {
    HideField(DataSet, Tokens[0]);
    return false;
  }
  const bool Result = kvFindLookupByLinks(LookupTable, DataSet, Links);
  LinkField = Links[0];
  return Result;
}

// ---- ControlType, pruning, Selected -------------------------------------------------------------

void kvGetFieldControlType(TComponent* Component, const std::string& FieldName, std::string& Kind,
                           std::string& Parameters) {
  // Entries read Field;Kind;Parameters: "Price;Combo;a;b" gives Kind "Combo" and Parameters "a;b".
  // Later matching lines overwrite earlier ones, and a matching line without a semicolon clears
  // both.
  Kind.clear();
  Parameters.clear();
  TStrings* List = kvGetControlTypeProp(Component);
  if (!List) return;
  for (int Line = 0; Line < List->Count(); ++Line) {
    const std::string Entry = (*List)[Line];
    const size_t First = Entry.find(';');
    if (Entry.substr(0, First) != FieldName) continue;
    if (First == std::string::npos) {
      Kind.clear();
      Parameters.clear();
      continue;
    }
    const size_t Second = Entry.find(';', First + 1);
    Kind = Entry.substr(First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
    Parameters = Second == std::string::npos ? std::string() : Entry.substr(Second + 1);
    // At most 255 characters, cut on a character boundary.
    size_t Cut = 0;
    int Characters = 0;
    while (Cut < Parameters.size() && Characters < 255) {
      ++Cut;
      while (Cut < Parameters.size() && (static_cast<unsigned char>(Parameters[Cut]) & 0xC0) == 0x80) ++Cut;
      ++Characters;
    }
    Parameters.resize(Cut);
  }
}

void kvPruneFieldEntries(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks,
                         TStrings* ControlType) {
  auto FirstToken = [](const std::string& Entry) { return Entry.substr(0, Entry.find(';')); };
  if (LookupFields) {
    // Walking backwards keeps unvisited line numbers stable across Delete; the LookupLinks line is
    // deleted too so the pairing holds.
    for (int Line = LookupFields->Count() - 1; Line >= 0; --Line) {
      if (kvDataSetHasField(DataSet, FirstToken((*LookupFields)[Line]))) continue;
      LookupFields->Delete(Line);
      if (LookupLinks && Line < LookupLinks->Count()) LookupLinks->Delete(Line);
    }
  }
  if (ControlType) {
    for (int Line = ControlType->Count() - 1; Line >= 0; --Line)
      if (!kvDataSetHasField(DataSet, FirstToken((*ControlType)[Line]))) ControlType->Delete(Line);
  }
}

void kvApplySelectedFields(TDataSet* DataSet, const TStrings& Selected) {
  if (!DataSet) return;
  DataSet->DisableControls();
  // The guard re-enables controls even if a field setter raises.
  const TScopeExit Enable([DataSet] { DataSet->EnableControls(); });
  // Every field is hidden first; only listed fields that exist are shown again.
  for (TField* Field : *DataSet->Fields()) Field->SetVisible(false);
  for (int Line = 0; Line < Selected.Count(); ++Line) {
    TStringList Tokens;
    // Each line reads Name, width and label, separated by tabs.
    kvSplitToList(Selected[Line], "\t", Tokens);
    if (!kvDataSetHasField(DataSet, Tokens[0])) continue;
    TField* Field = DataSet->FindField(Tokens[0]);
    Field->SetDisplayWidth(StrToInt(Tokens.Count() > 1 ? Tokens[1] : std::string()));
    Field->SetDisplayLabel(Tokens.Count() > 2 ? Tokens[2] : std::string());
    // The position is the line's index in Selected, counting lines that were skipped.
    Field->SetIndex(Line);
    Field->SetVisible(true);
  }
}
