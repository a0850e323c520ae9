#include "kvcontrols/grid/kvlocate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/grid/kvtable.h"
#include "platform/db/dbdataset.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/richedit/rtfreader.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

bool IsFloatKind(TFieldType Type) {
  return Type == ftFloat || Type == ftCurrency || Type == ftBCD || Type == ftFMTBcd;
}

// MatchText on a text that need not be copied (defined with MatchText).
bool MatchView(std::string_view FieldText, const std::string& SearchText, uint8_t MatchType,
               bool CaseSensitive);

bool IsTextType(TFieldType Type) {
  return Type == ftString || Type == ftFixedChar || Type == ftWideString || Type == ftGuid;
}

bool IsMemoField(const TField* Field) {
  const TFieldType Type = Field->DataType();
  return Type == ftMemo || Type == ftFmtMemo || Type == ftOraClob;
}

// The plain text of a memo that holds rich text (the text of its paragraphs, CR LF between them).
std::string PlainTextOf(const std::string& Stored) {
  if (!LooksLikeRtf(Stored)) return Stored;
  TRichDocument Document;
  if (!ReadRtf(Stored, TRichCharFormat(), Document)) return Stored;
  std::string Text;
  for (char32_t Code : Document.Text()) {
    if (Code == U'\r')
      Text += "\r\n";
    else
      Utf8Append(Text, Code);
  }
  return Text;
}

// The search of one field: the match type, the case rule and the number an exact search on a
// float field compares with.
struct TSearch {
  std::string Text;
  uint8_t MatchType = kvMatchExact;
  bool CaseSensitive = false;
  bool FloatExact = false;
  std::optional<double> Number;

  // A stored value of the field.
  bool MatchesValue(TFieldType Type, const TFieldValue& Value) const {
    if (FloatExact) {
      if (!Number || Value.IsNull() || !Value.IsNumber()) return false;
      return Value.Float() == *Number;
    }
    if (Value.IsString() && IsTextType(Type))
      return MatchView(Value.String(), Text, MatchType, CaseSensitive);
    return MatchText(FieldValueToText(Type, Value), Text, MatchType, CaseSensitive);
  }

  // A field's text as the data set shows it (calculated and lookup fields).
  bool MatchesField(TField* Field) const {
    if (FloatExact) {
      if (!Number || Field->IsNull()) return false;
      return Field->AsFloat() == *Number;
    }
    return MatchText(Field->AsString(), Text, MatchType, CaseSensitive);
  }
};

// FindKey with a text in the first index field; a text that does not convert finds nothing. The
// field refuses such a text (no number, out of its range) with a database error, not a conversion
// error.
bool FindKeyText(TTable* Table, const std::string& Text, bool Nearest) {
  Table->SetKey();
  if (!kvWriteKeyOrCancel(Table, [&] { Table->IndexFields(0)->SetAsString(Text); })) return false;
  Table->SetKeyFieldCount(1);
  if (!Nearest) return Table->GotoKey();
  Table->GotoNearest();
  return true;
}

// Whether the table's current index (the definition named like IndexName) runs in descending
// order.
bool IndexIsDescending(TTable* Table) {
  TIndexDefs* Defs = Table->IndexDefs();
  for (int Index = 0; Index < Defs->Count(); ++Index) {
    const TIndexDef* Def = Defs->Items(Index);
    if (AnsiSameText(Def->Name(), Table->IndexName())) return Def->Options().Contains(ixDescending);
  }
  return false;
}

// Step 3 of a search: the index of a table. -1 when the search goes on to the scan.
int SearchIndex(TTable* Table, TField* Field, const TSearch& Search, bool FromFirst, bool& IndexUsed) {
  kvRefreshIndexDefs(Table);
  TField* Leading = Table->IndexFieldCount() > 0 ? Table->IndexFields(0) : nullptr;
  std::string IndexFields;
  GetFieldsOfIndex(Table, Table->IndexName(), IndexFields);
  const std::vector<std::string> Names = SplitFieldNames(IndexFields);
  const bool Usable = Leading && !Names.empty() && Table->FindField(Names.front());
  if (!Usable || !AnsiSameText(Field->FieldName(), Leading->FieldName())) return -1;
  auto Folded = [&](const std::string& Text) { return Search.CaseSensitive ? Text : AnsiUpperCase(Text); };
  const bool CaseMatches = kvIndexIsCaseSensitive(Table) == Search.CaseSensitive;
  if (Search.MatchType == kvMatchExact) {
    const std::string Current = Folded(Field->AsString());
    // The index finds keys by its own case rule: a text of any kind (fixed-length ones too) is
    // looked up through it only when that rule is the search's.
    if ((Current != Search.Text || FromFirst) && Field->DataType() != ftBoolean &&
        (!IsTextType(Field->DataType()) || CaseMatches)) {
      // The key buffer cuts a text to the field's size, and the shorter key would find a record
      // that only begins the text. No value of the field is longer than its size.
      const auto* Text = dynamic_cast<const TStringField*>(Leading);
      if (Text && Text->Size() > 0 && Utf8Length(Search.Text) > static_cast<size_t>(Text->Size())) return 0;
      return FindKeyText(Table, Search.Text, false) ? 1 : 0;
    }
    return -1;
  }
  // The nearest key and the order of texts below assume keys that rise: on a descending index
  // the nearest key lies past every key that begins with the text, and the scan finds them.
  if (Search.MatchType != kvMatchStart || Field->DataType() != ftString || !CaseMatches ||
      IndexIsDescending(Table))
    return -1;
  IndexUsed = true;
  // MatchText decides, as on every other path: an empty text starts no key.
  if (!FromFirst && MatchText(Leading->AsString(), Search.Text, kvMatchStart, Search.CaseSensitive))
    return -1;
  // Keys in order: a text below the current key lies behind the record and is no next match.
  if (!FromFirst && Search.Text < Folded(Leading->AsString())) return 0;
  FindKeyText(Table, Search.Text, true);
  return MatchText(Leading->AsString(), Search.Text, kvMatchStart, Search.CaseSensitive) ? 1 : 0;
}

}  // namespace

// ---- texts ---------------------------------------------------------------------------------------

namespace {

char AsciiUpper(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

bool IsAscii(std::string_view Text) {
  for (char C : Text)
    if (static_cast<unsigned char>(C) >= 0x80) return false;
  return true;
}

// Text (already upper-cased when Fold is false) against SearchText; with Fold the letters a-z of
// Text compare as their capitals, which is the whole upper-casing of a text of ASCII only.
bool MatchFolded(std::string_view Text, std::string_view SearchText, uint8_t MatchType, bool Fold) {
  auto Same = [Fold](char A, char B) { return (Fold ? AsciiUpper(A) : A) == B; };
  switch (MatchType) {
    case kvMatchExact:
      return Text.size() == SearchText.size() &&
             std::equal(Text.begin(), Text.end(), SearchText.begin(), Same);
    case kvMatchStart:
      return !SearchText.empty() && Text.size() >= SearchText.size() &&
             std::equal(SearchText.begin(), SearchText.end(), Text.begin(),
                        [&](char B, char A) { return Same(A, B); });
    case kvMatchAnywhere:
      return !SearchText.empty() &&
             std::search(Text.begin(), Text.end(), SearchText.begin(), SearchText.end(), Same) != Text.end();
    default:
      return false;
  }
}

// The scans call it once per record: a text of ASCII only is compared without a copy.
bool MatchView(std::string_view FieldText, const std::string& SearchText, uint8_t MatchType,
               bool CaseSensitive) {
  if (CaseSensitive) return MatchFolded(FieldText, SearchText, MatchType, false);
  if (IsAscii(FieldText)) return MatchFolded(FieldText, SearchText, MatchType, true);
  return MatchFolded(AnsiUpperCase(std::string(FieldText)), SearchText, MatchType, false);
}

}  // namespace

bool MatchText(const std::string& FieldText, const std::string& SearchText, uint8_t MatchType,
               bool CaseSensitive) {
  return MatchView(FieldText, SearchText, MatchType, CaseSensitive);
}

bool MatchMemoText(TField* Field, const std::string& SearchText, bool RichText, bool CaseSensitive,
                   uint8_t MatchType) {
  const std::string Stored = Field->AsString();
  // Each record that holds rich text is searched in its plain text, also in a memo whose other
  // records hold plain text.
  const bool Rich = RichText || LooksLikeRtf(Stored);
  return MatchText(Rich ? PlainTextOf(Stored) : Stored, SearchText, MatchType, CaseSensitive);
}

std::string FieldValueToText(TFieldType DataType, const TFieldValue& Value) {
  if (Value.IsNull()) return std::string();
  const TFieldValue Typed = EngineValueForType(Value, DataType);
  if (Typed.IsNull()) return std::string();
  switch (DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      return Typed.IsString() ? Typed.String() : Typed.ToText();
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
      return IntToStr(Typed.IsInteger() ? Typed.Integer() : static_cast<int64_t>(Typed.Float()));
    case ftBoolean:
      return Typed.Boolean() ? "True" : "False";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return FloatToStr(Typed.Float());
    case ftDate:
      return DateToStr(Typed.Float());
    case ftTime:
      return TimeToStr(Typed.Float());
    case ftDateTime:
    case ftTimeStamp:
      // The date only: a search for a full date and time never matches a date-time field.
      return DateToStr(TimeStampToDateTime(
          MSecsToTimeStamp(std::round(TimeStampToMSecs(DateTimeToTimeStamp(Typed.Float()))))));
    default:
      return std::string();
  }
}

void FieldBufferToText(TField* Field, const uint8_t* Buffer, std::string& Text) {
  auto Read = [Buffer](auto Value) {
    std::memcpy(&Value, Buffer, sizeof Value);
    return Value;
  };
  TFieldValue Value;
  switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      Value = TFieldValue(std::string(reinterpret_cast<const char*>(Buffer)));
      break;
    case ftSmallint:
      // Signed: a stored -1 reads as -1, as the field itself shows it.
      Value = TFieldValue(static_cast<int64_t>(Read(int16_t{})));
      break;
    case ftWord:
      Value = TFieldValue(static_cast<int64_t>(Read(uint16_t{})));
      break;
    case ftInteger:
    case ftAutoInc:
      Value = TFieldValue(static_cast<int64_t>(Read(int32_t{})));
      break;
    case ftLargeint:
      Value = TFieldValue(Read(int64_t{}));
      break;
    case ftBoolean:
      Value = TFieldValue(Buffer[0] != 0);
      break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      Value = TFieldValue(Read(double{}));
      break;
    case ftDate:
      Value = TFieldValue(TimeStampToDateTime(TEngineTimeStamp{0, Read(int32_t{})}));
      break;
    case ftTime:
      Value = TFieldValue(static_cast<double>(Read(int32_t{})) / MSecsPerDay);
      break;
    case ftDateTime:
    case ftTimeStamp:
      Value = TFieldValue(TimeStampToDateTime(MSecsToTimeStamp(std::round(Read(double{})))));
      break;
    default:
      break;
  }
  Text = FieldValueToText(Field->DataType(), Value);
}

bool kvIndexIsCaseSensitive(TDataSet* DataSet) {
  auto* Table = dynamic_cast<TTable*>(DataSet);
  if (!Table) return false;
  TIndexDefs* Defs = Table->IndexDefs();
  for (int Index = 0; Index < Defs->Count(); ++Index) {
    const TIndexDef* Def = Defs->Items(Index);
    if (AnsiSameText(Def->Name(), Table->IndexName())) return !Def->Options().Contains(ixCaseInsensitive);
  }
  return false;
}

// ---- the search ----------------------------------------------------------------------------------

bool kvLocateRecord(bool FromFirst, TDataSet* DataSet, const std::string& FieldName, const std::string& Value,
                    uint8_t MatchType, bool CaseSensitive, bool UseLocate) {
  if (!DataSet) return false;
  // The scan reads records through the engine cursor, which runs the data set's filter handler:
  // a handler that frees the data set frees it once the search is over.
  const TObjectProtector Guard(DataSet);
  DataSet->CheckBrowseMode();
  TField* Field = DataSet->FindField(FieldName);
  if (!Field) {
    MessageDlg("Field " + FieldName + " not found.", mtWarning, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  auto* Engine = dynamic_cast<TDBDataSet*>(DataSet);
  if (Engine && Engine->Active() && !Engine->IsEmpty()) Engine->SyncCursor();
  TSearch Search;
  Search.Text = CaseSensitive ? Value : AnsiUpperCase(Value);
  Search.MatchType = MatchType;
  Search.CaseSensitive = CaseSensitive;
  Search.FloatExact = MatchType == kvMatchExact && IsFloatKind(Field->DataType()) && !Search.Text.empty();
  if (double Number = 0; Search.FloatExact && TryStrToFloat(Value, Number)) Search.Number = Number;
  const bool Memo = IsMemoField(Field);

  // The index and the engine's raw records know nothing of the data set's own filter: with one,
  // the data set's moves decide which records are seen.
  const bool OwnFilter = DataSet->Filtered() && DataSet->OnFilterRecord;
  bool IndexUsed = false;
  if (auto* Table = dynamic_cast<TTable*>(DataSet);
      Table && !Memo && !OwnFilter && !kvTableHasQuery(DataSet) && Table->Active()) {
    const TBookmark Before = Table->GetBookmark();
    const int Result = SearchIndex(Table, Field, Search, FromFirst, IndexUsed);
    // A nearest key that does not match moved the table: back to where the search started.
    if (Result == 0 && !Before.empty() && Table->GetBookmark() != Before && Table->BookmarkValid(Before))
      Table->GotoBookmark(Before);
    if (Result >= 0) return Result == 1;
  }

  // The scan. Whatever happens, the data set ends on the record found or where it started.
  const TBookmark Start = DataSet->GetBookmark();
  const bool RecordScan = !Engine || kvFieldNeedsRecordScan(Field) || Memo || OwnFilter;
  bool Found = false;
  bool Disabled = false;
  const TCursor SavedCursor = Screen->Cursor();
  TScopeExit Finish([&] {
    if (Disabled) DataSet->EnableControls();
    Screen->SetCursor(SavedCursor);
    if (!Found) {
      if (!Start.empty() && DataSet->BookmarkValid(Start))
        DataSet->GotoBookmark(Start);
      else if (Engine && Engine->Active())
        Engine->CursorPosChanged();
    }
  });
  if (FromFirst) {
    DataSet->First();
    // First fills every record buffer the data set's controls show, which leaves the engine
    // cursor on the last of them: the raw scan would start behind the records in between.
    if (!RecordScan && !DataSet->IsEmpty()) Engine->SyncCursor();
  }
  const bool RichText = Memo && kvIsRichTextField(Field, true);
  Screen->SetCursor(crHourGlass);
  auto TestCurrent = [&] {
    if (Memo) return MatchMemoText(Field, Search.Text, RichText, CaseSensitive, MatchType);
    return RecordScan ? Search.MatchesField(Field) : Search.MatchesValue(Field->DataType(), Field->Value());
  };
  if (FromFirst && !DataSet->IsEmpty() && TestCurrent()) return Found = true;
  if (RecordScan) {
    DataSet->DisableControls();
    Disabled = true;
  }
  const bool Located = FromFirst && (MatchType == kvMatchExact || MatchType == kvMatchStart) && !Memo &&
                       !kvIsCalcOrLookupField(Field) &&
                       (UseLocate || (kvGlobalIntl->ADO()->UseLocateWhenFindingValue() &&
                                      kvInheritsFromClassName(&DataSet->ClassType(), "TCustomADODataSet")));
  if (Located) {
    TLocateOptions Options;
    if (MatchType == kvMatchStart) Options.Include(loPartialKey);
    if (!CaseSensitive) Options.Include(loCaseInsensitive);
    return Found = DataSet->Locate(FieldName, TFieldValue(Value), Options);
  }
  if (RecordScan) {
    for (;;) {
      DataSet->Next();
      if (DataSet->Eof()) return false;
      if (Memo ? MatchMemoText(Field, Search.Text, RichText, CaseSensitive, MatchType)
               : Search.MatchesField(Field))
        return Found = true;
      if (IndexUsed) return false;
    }
  }
  if (Search.FloatExact && !Search.Number) return false;
  const TFieldType Type = Field->DataType();
  const auto Column = static_cast<size_t>(Field->FieldNo() - 1);
  const TEngineRecord* Record = nullptr;
  if (IndexUsed) {
    // Keys in order: the first record that no longer matches ends the search.
    Record = Engine->GetNextRawRecord();
    if (Record && !Search.MatchesValue(Type, Record->Value(Column))) Record = nullptr;
  } else {
    TEngineRowTest RowTest;
    RowTest.Columns = {static_cast<int>(Column)};
    RowTest.Test = [&Search, Type, Column](const TEngineRow& Row) {
      return Search.MatchesValue(Type, Row[Column]);
    };
    Record = Engine->GetNextRawRecordWhere(RowTest);
  }
  if (!Record) return false;
  Found = true;
  Engine->Resync({rmExact, rmCenter});
  return true;
}

bool kvLocateFieldValue(TDataSet* DataSet, const std::string& Value, const std::string& FieldName,
                        uint8_t MatchType, bool CaseSensitive) {
  if (!DataSet) return false;
  TField* Field = DataSet->FindField(FieldName);
  if (Field && DataSet->Active() && !DataSet->IsEmpty()) {
    const std::string Current = Field->AsString();
    if (CaseSensitive ? Current == Value : LowerCase(Current) == LowerCase(Value)) return true;
  }
  return kvLocateRecord(true, DataSet, FieldName, Value, MatchType, CaseSensitive, false);
}
