#include "kvcontrols/grid/kvtablesearch.h"

#include <filesystem>
#include <system_error>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/grid/kvqbe.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/database.h"
#include "platform/db/engine/collation.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/enginestatement.h"
#include "platform/db/engine/sqlparams.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

enum class TTextClass { Text, Integer, Float, Date, Time, DateTime };

TTextClass ClassOf(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return TTextClass::Integer;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return TTextClass::Float;
    case ftDate:
      return TTextClass::Date;
    case ftTime:
      return TTextClass::Time;
    case ftDateTime:
    case ftTimeStamp:
      return TTextClass::DateTime;
    default:
      return TTextClass::Text;
  }
}

bool IsSqlBased(TTable* Table) {
  TDatabase* Database = Table->Database();
  return Database && Database->IsSQLBased();
}

// The hour-glass and disabled controls for the time of a move; both come back on every way out.
class TBusyMove {
 public:
  explicit TBusyMove(TDataSet* DataSet) : FDataSet(DataSet), FCursor(Screen->Cursor()) {
    Screen->SetCursor(crHourGlass);
    FDataSet->DisableControls();
  }
  ~TBusyMove() {
    FDataSet->EnableControls();
    Screen->SetCursor(FCursor);
  }
  TBusyMove(const TBusyMove&) = delete;
  TBusyMove& operator=(const TBusyMove&) = delete;

 private:
  TDataSet* FDataSet;
  TCursor FCursor;
};

// The key values of index fields 0 to KeyIndex: the current record's texts, then Text.
std::vector<TFieldValue> LeadingKeys(TTable* Table, int KeyIndex, const std::string& Text) {
  std::vector<TFieldValue> Values;
  for (int Index = 0; Index < KeyIndex; ++Index) Values.emplace_back(Table->IndexFields(Index)->AsString());
  Values.emplace_back(Text);
  return Values;
}

void CancelOrReset(TTable* Table) {
  if (auto* Library = dynamic_cast<TkvTable*>(Table))
    Library->ResetRange();
  else
    Table->CancelRange();
}

// The texts of Values written into the leading index fields of the key buffer being edited. Digits
// beyond an integer key's range pass the check of the text and are then refused by the field:
// such a text is no key, so the key entry ends and the result is false.
bool WriteKeyTexts(TTable* Table, const std::vector<TFieldValue>& Values) {
  return kvWriteKeyOrCancel(Table, [&] {
    for (size_t Index = 0; Index < Values.size(); ++Index)
      Table->IndexFields(static_cast<int>(Index))->SetAsString(Values[Index].ToText());
  });
}

// A range from Values onward; false, with the range in force kept, when a key field refuses one.
bool RangeFromKey(TTable* Table, const std::vector<TFieldValue>& Values) {
  Table->SetRangeStart();
  if (!WriteKeyTexts(Table, Values)) return false;
  // The library's table ranges on exactly these fields, as its ApplyRangeFromKey does.
  if (dynamic_cast<TkvTable*>(Table)) Table->SetKeyFieldCount(static_cast<int>(Values.size()));
  Table->SetRangeEnd();
  Table->ApplyRange();
  return true;
}

}  // namespace

// ---- texts and field types -----------------------------------------------------------------------

bool kvIsTextValidForType(TFieldType FieldType, const std::string& Text) {
  switch (ClassOf(FieldType)) {
    case TTextClass::Integer:
      return kvIsIntegerText(Text);
    case TTextClass::Float: {
      double Number = 0;
      return Text.empty() || TryStrToFloat(Text, Number);
    }
    case TTextClass::Date:
      return kvIsDateText(Text);
    case TTextClass::Time:
      return kvIsTimeText(Text);
    case TTextClass::DateTime:
      return kvIsDateTimeText(Text) || kvIsDateText(Text);
    default:
      return true;
  }
}

bool kvIsTextValidForField(TField* Field, const std::string& Text) {
  return Field && kvIsTextValidForType(Field->DataType(), Text);
}

bool kvIsValidSearchText(TField* Field, const std::string& Text) {
  if (!Field) return false;
  if (Text.empty()) return ClassOf(Field->DataType()) == TTextClass::Text;
  return kvIsTextValidForField(Field, Text);
}

bool kvIsNumericFieldType(TFieldType FieldType) {
  return FieldType == ftSmallint || FieldType == ftInteger || FieldType == ftWord || FieldType == ftFloat ||
         FieldType == ftCurrency || FieldType == ftAutoInc;
}

// ---- incremental search --------------------------------------------------------------------------

bool kvSearchTableByIndex(TDataSet* DataSet, const std::string& Text, int KeyIndex) {
  auto* Table = dynamic_cast<TTable*>(DataSet);
  if (!Table) return false;
  // A move runs the table's filter handler; one that frees the table frees it after the search.
  const TObjectProtector Guard(Table);
  auto* Library = dynamic_cast<TkvTable*>(Table);
  const bool NarrowSearch = Library && Library->NarrowSearch();
  const bool SyncSQLByRange = Library && Library->SyncSQLByRange();
  if (Table->IndexFieldCount() == 0) {
    MessageDlg("Table " + Table->Name() + ": Table index not found", mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  if (KeyIndex < 0 || KeyIndex >= Table->IndexFieldCount()) return false;
  TField* Key = Table->IndexFields(KeyIndex);
  if (!Key || !kvIsTextValidForField(Key, Text)) return false;
  const TTextClass Class = ClassOf(Key->DataType());

  if (NarrowSearch) {
    TBusyMove Busy(Table);
    if (Class != TTextClass::Text) {
      if (!RangeFromKey(Table, {TFieldValue(Text)})) return false;
    } else if (Text.empty()) {
      CancelOrReset(Table);
    } else {
      // The upper bound: the text padded with the chosen character up to the field's size, so
      // the range holds every key that begins with the text.
      // Code 255, the default, stands for "above every character": keys are UTF-8, where a raw
      // byte 255 is no character (read as U+FFFD, below the letters past the Basic Multilingual
      // Plane), so the highest code point stands in for it; another code is written as its
      // character.
      const int Code = Library->NarrowSearchUpperChar() & 0xFF;
      std::string Pad;
      Utf8Append(Pad, Code == 0xFF ? char32_t(0x10FFFF) : char32_t(Code));
      std::string Upper = Text;
      const size_t Length = Utf8Length(Text);
      const TField* First = Table->IndexFields(0);
      if (First->Size() > 0 && Length < static_cast<size_t>(First->Size()))
        for (size_t Count = static_cast<size_t>(First->Size()) - Length; Count > 0; --Count) Upper += Pad;
      const TEngineTableCursor* Cursor = Table->TableCursor();
      if (Cursor && Cursor->Order().Descending)
        Table->SetRange({TFieldValue(Upper)}, {TFieldValue(Text)});
      else
        Table->SetRange({TFieldValue(Text)}, {TFieldValue(Upper)});
    }
  } else if (IsSqlBased(Table) && SyncSQLByRange && !Table->MasterSource()) {
    TBusyMove Busy(Table);
    if (Text.empty())
      CancelOrReset(Table);
    else if (KeyIndex <= 3 && !RangeFromKey(Table, LeadingKeys(Table, KeyIndex, Text)))
      return false;
  } else if (kvGlobalIntl->UseLocateMethodForSearch()) {
    TLocateOptions Options{loPartialKey};
    const TEngineTableCursor* Cursor = Table->TableCursor();
    if (Cursor && Cursor->Order().CaseInsensitive) Options.Include(loCaseInsensitive);
    if (Text.empty()) {
      Table->First();
    } else if (KeyIndex == 0) {
      Table->Locate(Key->FieldName(), TFieldValue(Text), Options);
    } else {
      bool AnyNull = false;
      std::vector<std::string> Names;
      for (int Index = 0; Index <= KeyIndex; ++Index) {
        TField* Field = Table->IndexFields(Index);
        AnyNull = AnyNull || Field->IsNull();
        Names.push_back(Field->FieldName());
      }
      if (!AnyNull) Table->Locate(JoinFieldNames(Names), LeadingKeys(Table, KeyIndex, Text), Options);
    }
  } else if (KeyIndex <= 3) {
    const std::vector<TFieldValue> Values = LeadingKeys(Table, KeyIndex, Text);
    Table->SetKey();
    if (!WriteKeyTexts(Table, Values)) return false;
    Table->SetKeyFieldCount(static_cast<int>(Values.size()));
    Table->GotoNearest();
  }

  // Opening the table again (a range reset on a server) makes its fields anew.
  if (KeyIndex >= Table->IndexFieldCount()) return false;
  Key = Table->IndexFields(KeyIndex);
  const std::string Current = Key->AsString();
  if (Key->DataType() == ftFloat || Key->DataType() == ftCurrency) {
    if (Text.empty()) return Current.empty();
    double Number = 0;
    return !Key->IsNull() && TryStrToFloat(Text, Number) && Number == Key->AsFloat();
  }
  if (Class == TTextClass::Integer) return Text == Current;
  // Folded as the index folds its keys (beyond ASCII too), or a record it reached for "öl" would
  // be refused as not starting so.
  return EngineTextStartsWith(Current, Text, true);
}

void kvSwitchIndexKeepRecord(TTable* Table, TIndexDef* IndexDef) {
  if (!Table || !IndexDef) return;
  auto* Library = dynamic_cast<TkvTable*>(Table);
  const bool KeepRecord = Library ? Library->SyncSQLByRange() : true;
  if (!IsSqlBased(Table) || !KeepRecord) {
    Table->SetIndexName(IndexDef->Name());
    return;
  }
  if (Table->IndexName() == IndexDef->Name()) return;
  const TCursor Saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  TScopeExit Restore([Saved] { Screen->SetCursor(Saved); });
  std::vector<TFieldValue> Key;
  if (Table->Active() && !Table->IsEmpty())
    for (const std::string& Name : SplitFieldNames(IndexDef->Fields()))
      if (TField* Field = Table->FindField(Name)) Key.emplace_back(Field->AsString());
  Table->DisableControls();
  TScopeExit Enable([Table] { Table->EnableControls(); });
  Table->Close();
  Table->SetIndexName(IndexDef->Name());
  Table->Open();
  if (!Key.empty()) RangeFromKey(Table, Key);
}

// ---- aliases and answer tables -------------------------------------------------------------------

void GetAliasPath(const std::string& Alias, std::string& Path) {
  Path.clear();
  TEngineParams Entries;
  if (Session()->OpenConfigList("\\Databases\\" + Alias + "\\db info", Entries) == engNoSuchEntry) return;
  for (const auto& [Name, Value] : Entries)
    if (LowerCase(Name) == "path") {
      Path = Value;
      return;
    }
}

namespace {

// The text a query data set runs (empty for other data sets).
std::string StatementText(TDataSet* DataSet) {
  if (auto* Query = dynamic_cast<TQuery*>(DataSet)) return Query->SQL()->Text();
  if (auto* Qbe = dynamic_cast<TkvQBE*>(DataSet)) return Qbe->QBE()->Text();
  return std::string();
}

// Whether an answer table of that name lands in the data set's own database: a bare name does,
// and so does a path into the database's folder (an alias of that folder).
bool InOwnDatabase(TDBDataSet* DataSet, const std::string& Target) {
  if (Target.find('/') == std::string::npos) return true;
  const TDatabase* Database = DataSet->Database();
  const std::string Directory = Database ? Database->Directory() : std::string();
  std::error_code Failed;
  return !Directory.empty() && std::filesystem::equivalent(ExtractFileDir(Target), Directory, Failed);
}

}  // namespace

bool kvSaveAnswerTable(TDataSet* DataSet, TEngineCursor* Cursor, const std::string& AnswerTable) {
  if (AnswerTable.empty()) return false;
  std::string Target = AnswerTable;
  if (Target[0] == ':') {
    const size_t Second = Target.find(':', 1);
    const std::string Alias = Second == std::string::npos ? std::string() : Target.substr(1, Second - 1);
    std::string Path;
    if (!Alias.empty()) GetAliasPath(Alias, Path);
    if (Path.empty()) {
      MessageDlg("Invalid Alias in QBE", mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    const std::string File = Target.substr(Second + 1);
    Target = Path + (Path.back() == '/' || (!File.empty() && File[0] == '/') ? "" : "/") + File;
  }
  // Paths here have no drive letters, so the result always goes where the engine keeps it.
  try {
    auto* Engine = dynamic_cast<TDBDataSet*>(DataSet);
    TEngineConnection* Connection = Engine ? Engine->DBHandle() : nullptr;
    if (!Connection || !Cursor) EngineError(engInvalidHandle, "no open query");
    std::string Error;
    // The answer goes in place of a table of that name, and the table the statement itself reads
    // would be lost to its own answer (all but the rows found, its keys and indexes). A table the
    // statement names is kept and the answer refused; a column or alias of that name is refused
    // the same way, which loses nothing.
    int Code = engFileLocked;
    if (InOwnDatabase(Engine, Target) && SqlHasName(StatementText(DataSet), ExtractFileName(Target)))
      Error = "The answer cannot replace a table the query reads ";
    else
      Code = EngineSaveCursorAsTable(*Connection, *Cursor, Target, &Error);
    if (Code != engOK) {
      MessageDlg(Error + "(" + Target + ")", mtError, TMsgDlgButtons{mbOK}, 0);
      return false;
    }
    Cursor->SetToBegin();
    return true;
  } catch (const Exception&) {
    MessageDlg("Unable to create answer table " + Target, mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
}
