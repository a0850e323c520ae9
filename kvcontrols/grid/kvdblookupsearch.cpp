// The lookup combo's search of the typed text, and how the shown text, the drop-down's key values
// and the data field stay in step (see kvdblookupcombo.h).
//
// A search runs from typing (the search timer), from KeyUp while the combo completes or drops
// down by itself, or at once under a picture mask. An indexed library table is searched through
// its index; every other data set by a record search (the locate engine, the class library's
// Locate or the application's OnPerformCustomSearch). A choice becomes the field's value only when
// the drop-down closes with acceptance, when the field link asks for the data, or by the link
// fields of a lookup field; Escape and a refused not-in-list text go back to the value and text
// the combo had at focus entry or at its last commit.

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvcursorguard.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "kvcontrols/grid/kvdblookupcombo.h"
#include "kvcontrols/grid/kvlocate.h"
#include "kvcontrols/grid/kvquery.h"
#include "kvcontrols/grid/kvtable.h"
#include "kvcontrols/grid/kvtablesearch.h"
#include "platform/classes/object.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbconsts.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/resultcursor.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

void SplitNames(const std::string& Names, TStringList& List) {
  List.Clear();
  if (!Names.empty()) kvSplitToList(Names, ";", List);
}

// A flag raised for the lifetime of the guard.
class TRaise {
 public:
  explicit TRaise(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TRaise() { FFlag = false; }
  TRaise(const TRaise&) = delete;
  TRaise& operator=(const TRaise&) = delete;

 private:
  bool& FFlag;
};

// Texts are checked for containing the typed text; numbers, dates and the like are found by
// value, and their display text need not contain what was typed ("2.50" finds 2.5).
bool ComparesAsText(const TField* Field) {
  switch (Field->DataType()) {
    case ftString:
    case ftMemo:
      return true;
    default:
      return false;
  }
}

enum class TIndexCase { None, Sensitive, Insensitive };

std::string LeadingCodePoints(const std::string& Text, size_t Count) {
  const std::u32string Wide = Utf8ToUtf32(Text);
  return Utf32ToUtf8(Wide.substr(0, std::min(Count, Wide.size())));
}

// How the table a live query reads compares the texts of Field: through an index led by the
// column of the same name, case-insensitive indexes first. A column the statement renamed is
// taken by its new name.
TIndexCase LiveQueryIndexCase(TkvQuery* Query, const TField* Field) {
  auto* Cursor = dynamic_cast<TEngineResultCursor*>(Query->Handle());
  TEngineConnection* Connection = Query->DBHandle();
  if (!Cursor || !Cursor->Live() || !Connection) return TIndexCase::None;
  TEngineTableInfo Info;
  try {
    Info = Connection->DescribeTable(Cursor->BaseTable());
  } catch (const EDBEngineError&) {
    return TIndexCase::None;
  }
  TIndexCase Result = TIndexCase::None;
  for (const TEngineIndex& Index : Info.Indexes) {
    if (Index.Fields.empty() || !kvEqualsIgnoreCase(Index.Fields[0], Field->FieldName())) continue;
    if (Index.CaseInsensitive) return TIndexCase::Insensitive;
    Result = TIndexCase::Sensitive;
  }
  return Result;
}

}  // namespace

// ---- how the lookup table is searched ---------------------------------------------------------------

bool TkvDBCustomLookupCombo::UsesRecordSearch() const {
  return !(kvIsIndexedTable(LookupTable()) && !OnPerformCustomSearch);
}

int TkvDBCustomLookupCombo::SearchFieldIndexPos() const {
  if (IndexSearchField.empty()) return 0;
  if (!kvIsIndexedTable(LookupTable())) return -1;
  auto* Table = static_cast<TkvTable*>(LookupTable());
  for (int Index = 0; Index < Table->IndexFieldCount(); ++Index)
    if (TField* Key = Table->IndexFields(Index);
        Key && kvEqualsIgnoreCase(Key->FieldName(), IndexSearchField))
      return Index;
  return -1;
}

void TkvDBCustomLookupCombo::DoPerformCustomSearch(const std::string& SearchField,
                                                   const std::string& SearchValue, bool& Found,
                                                   bool PerformLookup) {
  if (OnPerformCustomSearch)
    OnPerformCustomSearch(this, LookupTable(), SearchField, SearchValue, PerformLookup, Found);
}

bool TkvDBCustomLookupCombo::SearchLookupTable(const std::string& Value, const std::string& FieldName,
                                               bool Partial, bool CaseSensitive, bool PerformLookup) {
  if (InCustomSearchEvent) return false;
  TDataSet* Table = LookupTable();
  if (!Table) return false;
  bool Found = false;
  auto* KvTable = dynamic_cast<TkvTable*>(Table);
  if (KvTable && !OnPerformCustomSearch) {
    if (!KvTable->Active()) return false;
    Found = KvTable->LocateValue(Value, FieldName, Partial ? kvMatchStart : kvMatchExact, CaseSensitive);
  } else {
    TField* F = Table->Active() || OnPerformCustomSearch ? Table->FindField(FieldName) : nullptr;
    std::string Searched = Value;
    if (FieldName.find(';') == std::string::npos && F && F->Text() == Value) {
      FGrid->Invalidate();
      return true;
    }
    if (F && F->DataType() == ftString && F->Size() > 0 && size_t(F->Size()) < Utf8Length(Text()))
      Searched = LeadingCodePoints(Searched, size_t(F->Size()));
    if (OnPerformCustomSearch) {
      if ((F && !kvIsValidSearchText(F, Searched)) || Searched.empty()) {
        FGrid->Invalidate();
        return false;
      }
      TRaise Ignore(IgnoreDataChange);
      TRaise InEvent(InCustomSearchEvent);
      DoPerformCustomSearch(FieldName, Searched, Found, PerformLookup);
    } else if (F && Table->Active() && kvIsValidSearchText(F, Searched) && !Searched.empty()) {
      const uint8_t Match = Partial ? kvMatchStart : kvMatchExact;
      if (!kvGlobalIntl->UseLocateMethodForSearch()) {
        Found = kvLocateFieldValue(Table, Searched, FieldName, Match, CaseSensitive);
      } else if (F->Calculated() || F->Lookup()) {
        Found = kvLocateFieldValue(Table, Searched, FieldName, Match, false);
      } else if (auto* Query = dynamic_cast<TkvQuery*>(Table);
                 Query && Query->RequestLive() && Query->CanModify()) {
        Found = SearchLiveQuery(Query, F, Searched, Partial, CaseSensitive);
      } else {
        TkvCursorGuard Wait(crHourGlass);
        TLocateOptions Options;
        if (Partial) Options.Include(loPartialKey);
        if (!CaseSensitive) Options.Include(loCaseInsensitive);
        try {
          Found = Table->Locate(FieldName, TFieldValue(Searched), Options);
        } catch (const Exception&) {
          // A value the data set cannot compare falls back to the library's own search.
          Found = kvLocateFieldValue(Table, Searched, FieldName, Match, CaseSensitive);
        }
      }
    } else {
      FGrid->Invalidate();
      return false;
    }
  }
  if (!Found) return false;
  // The search may land on a record that only resembles the text (a nearest key): a text field
  // must contain what was typed.
  TField* F = Table->FindField(FieldName);
  if (F && ComparesAsText(F) && AnsiUpperCase(F->Text()).find(AnsiUpperCase(Value)) == std::string::npos)
    return false;
  return true;
}

bool TkvDBCustomLookupCombo::SearchLiveQuery(TkvQuery* Query, TField* F, const std::string& Value,
                                             bool Partial, bool CaseSensitive) {
  TkvCursorGuard Wait(crHourGlass);
  const uint8_t Match = Partial ? kvMatchStart : kvMatchExact;
  const std::string& FieldName = F->FieldName();
  // A detail query, or a field no index orders: the library's own search, with the case asked.
  const TIndexCase Case = Query->DataSource() ? TIndexCase::None : LiveQueryIndexCase(Query, F);
  if (Case == TIndexCase::None) return kvLocateFieldValue(Query, Value, FieldName, Match, CaseSensitive);
  // Otherwise the field's index decides how case is compared, so that the record reached is the
  // one the index order puts first.
  TLocateOptions Options;
  if (Partial) Options.Include(loPartialKey);
  if (Case == TIndexCase::Insensitive) Options.Include(loCaseInsensitive);
  try {
    return Query->Locate(FieldName, TFieldValue(Value), Options);
  } catch (const Exception&) {
    return kvLocateFieldValue(Query, Value, FieldName, Match, CaseSensitive);
  }
}

bool TkvDBCustomLookupCombo::LocateLookupValue(const std::string& Value, const std::string& FieldName,
                                               bool Partial) {
  auto* Table = dynamic_cast<TTable*>(LookupTable());
  if (!Table || !Table->Active()) return false;
  auto* KvTable = dynamic_cast<TkvTable*>(Table);
  const bool CaseSensitive = FSeqSearchOptions.Contains(ssoCaseSensitive);
  const bool Detail = IsDetailLookupTable();
  int MasterCount = 0;
  bool UseLocate = false;
  if (Detail) {
    MasterCount = int(std::count(Table->MasterFields().begin(), Table->MasterFields().end(), ';')) + 1;
    TField* Next = MasterCount < Table->IndexFieldCount() ? Table->IndexFields(MasterCount) : nullptr;
    UseLocate = !Next || !kvEqualsIgnoreCase(Next->FieldName(), FieldName);
  }
  if (!Partial)
    if (TField* F = Table->FindField(FieldName); F && kvEqualsIgnoreCase(F->Text(), Value)) return true;
  if (UseLocate) {
    const uint8_t Match = Partial ? kvMatchStart : kvMatchExact;
    return KvTable ? KvTable->LocateValue(Value, FieldName, Match, CaseSensitive)
                   : kvLocateFieldValue(Table, Value, FieldName, Match, CaseSensitive);
  }
  TkvFindScope Finding(KvTable);
  if (Detail) return kvSearchTableByIndex(Table, Value, MasterCount);
  // The index serves only a search of the field it orders at that position: a table kept in key
  // order (OrderByDisplay off) is searched for a typed name by the name field, not by its key.
  if (const int Position = SearchFieldIndexPos();
      Position >= 0 && KvTable && Position < Table->IndexFieldCount())
    if (TField* Key = Table->IndexFields(Position); Key && kvEqualsIgnoreCase(Key->FieldName(), FieldName))
      return kvSearchTableByIndex(Table, Value, Position);
  return SearchLookupTable(Value, FieldName, Partial, CaseSensitive, false);
}

void TkvDBCustomLookupCombo::StartSearchTimer() {
  FSearchTimer->SetEnabled(false);
  FSearchTimer->SetInterval(uint32_t(FSearchDelay > 0 ? FSearchDelay : 200));
  FSearchTimer->SetEnabled(true);
}

void TkvDBCustomLookupCombo::RunPendingSearch() {
  // Letters typed into the open list are searched a moment later; whatever takes a record within
  // that moment takes the one they find, not the one found before them.
  if (FSearchTimer->Enabled()) RefreshLookup();
}

void TkvDBCustomLookupCombo::DropPendingSearch() {
  // Escape gives up the typed letters: their search, run later on the text Escape put back, would
  // look that text up again and could take another record of the same name as the key.
  FSearchTimer->SetEnabled(false);
}

void TkvDBCustomLookupCombo::SearchTimerTick(TObject*) {
  RefreshLookup();
}

void TkvDBCustomLookupCombo::RefreshLookup() {
  FSearchTimer->SetEnabled(false);
  if (!FGrid) return;
  // The search and the completed text call the application (a custom search, the data set's
  // events, OnChange), which may free the combo. From the search timer nothing else holds it, so
  // it is held here and the search stops once it is on its way out.
  const TObjectProtector Alive(this);
  TDataSet* Table = LookupTable();
  if (Text() == LastSearchText || !Table || (!Table->Active() && !OnPerformCustomSearch)) return;
  const bool Partial = IsDroppedDown() || AutoDropping;
  const bool CaseSensitive = FSeqSearchOptions.Contains(ssoCaseSensitive);
  TField* Display = FGrid->DisplayField;
  if (UsesRecordSearch()) {
    if (!FSeqSearchOptions.Contains(ssoEnabled) || !Display) return;
    const std::string Searched = CanType() ? Text() : FGrid->KeyValue;
    ValueInList = SearchLookupTable(Searched, Display->FieldName(), Partial, CaseSensitive, false);
    if (!Alive.Alive()) return;
    if (!ValueInList && Partial && DisplayIsKey()) {
      FGrid->KeyValue.clear();
      return;
    }
    EnteredText = Text();
    FGrid->DisplayText = Display->Text();
    if (Utf8Length(Text()) > Utf8Length(FGrid->DisplayText)) ValueInList = false;
  } else {
    auto* KvTable = static_cast<TkvTable*>(Table);
    const int Position = SearchFieldIndexPos();
    if (Position == 0 && KvTable->IndexFields(0) != Display) {
      if (FSeqSearchOptions.Contains(ssoEnabled) && Display)
        ValueInList = LocateLookupValue(Text(), Display->FieldName(), Partial);
    } else if (Position < 0) {
      ValueInList = LocateLookupValue(Text(), IndexSearchField, Partial);
    } else {
      TkvFindScope Finding(KvTable);
      if (Partial) {
        ValueInList = kvSearchTableByIndex(KvTable, Text(), Position);
      } else {
        // The earlier index fields keep the current record's values.
        std::vector<std::string> Values;
        if (Position <= 2)
          for (int Index = 0; Index < Position; ++Index)
            Values.push_back(KvTable->IndexFields(Index)->Text());
        Values.push_back(Text());
        ValueInList = KvTable->FindRecordByKey(Values);
      }
      EnteredText = Text();
      if (TField* Key = KvTable->IndexFields(Position)) FGrid->DisplayText = Key->EditText();
    }
  }
  if (!Alive.Alive()) return;
  if (FGrid->ValueField) FGrid->KeyValue = FGrid->ValueField->Text();
  if (FGrid->ValueField2) FGrid->KeyValue2 = FGrid->ValueField2->Text();
  if (FGrid->ValueField3) FGrid->KeyValue3 = FGrid->ValueField3->Text();
  if (!IsDroppedDown()) FGrid->HighlightRow = -1;
  if (IsDroppedDown()) FGrid->Invalidate();

  if (FShowMatchText && ValueInList && LastSearchText != SkipCompletion && Display) {
    // The typed part stays, the rest of the record's text follows it selected.
    const int Caret = SelStart();
    const std::string Prefix = Caret <= 0 ? Text() : LeadingCodePoints(Text(), size_t(Caret));
    const std::string Completed = Display->Text();
    if (Completed != Text()) {
      MarkModifiedOnChange = true;
      const TScopeExit Lower([this] { MarkModifiedOnChange = false; });
      SetText(Completed);
      if (!Alive.Alive()) return;
    }
    SetModified(true);
    const int PrefixLength = int(Utf8Length(Prefix));
    SetSelStart(PrefixLength);
    SetSelLength(int(Utf8Length(Completed)) - PrefixLength);
    if (!IsDroppedDown()) FGrid->HighlightRow = 0;
  }
  LastSearchText = Text();
}

void TkvDBCustomLookupCombo::ApplyLookupOrder(bool ByDisplay) {
  auto* Table = dynamic_cast<TTable*>(LookupTable());
  if (!Table || !Table->Active()) return;
  auto* KvTable = dynamic_cast<TkvTable*>(Table);
  if (KvTable && KvTable->Query()->Count() > 0) return;
  if (!ByDisplay) {
    const std::string Keys = LookupField();
    if (Keys.empty()) return;
    if (Table->MasterSource()) {
      TStringList Names;
      SplitNames(Keys, Names);
      IndexSearchField = Names[Names.Count() - 1];
      TField* Field = Table->FindField(IndexSearchField);
      const std::string Kept = Field ? Field->Text() : std::string();
      if (KvTable) KvTable->UseIndexForFields(Keys);
      LocateLookupValue(Kept, IndexSearchField, false);
    } else if (KvTable) {
      KvTable->UseIndexForFields(Keys);
    } else {
      Table->SetIndexFieldNames(Keys);
    }
    return;
  }
  if (!FOrderByDisplay) return;
  AddDisplayColumn(Table);
  TStrings* Columns = FGrid->Selected();
  if (Columns->Count() == 0) return;
  const std::string Name = kvSelectedLinePart((*Columns)[0], kvSelectedName);
  if (KvTable)
    KvTable->UseIndexForFields(Name);
  else
    kvSetIndexForFields(Table, Name);
  if (Table->MasterSource()) {
    IndexSearchField = Name;
    TField* Field = Table->FindField(Name);
    LocateLookupValue(Field ? Field->Text() : std::string(), IndexSearchField, false);
  }
}

// ---- taking a record --------------------------------------------------------------------------------

void TkvDBCustomLookupCombo::TakeHighlightedRecord() {
  if (FSearchTimer->Enabled()) {
    // A search still pending decides which record the text means.
    RunPendingSearch();
    return;
  }
  if (IsDroppedDown() && FGrid->HighlightRow < 0) return;
  TkvGridDataLink* Link = FGrid->DataLink();
  if (!Link->Active() || !FGrid->DisplayField || !FGrid->ValueField) return;
  const int Saved = Link->ActiveRecord();
  const TScopeExit Restore([Link, Saved] { Link->SetActiveRecord(Saved); });
  if (ClassName() != "TkvDBLookupComboDlg" && FGrid->HighlightRow >= 0 &&
      FGrid->HighlightRow < Link->RecordCount())
    Link->SetActiveRecord(FGrid->HighlightRow);
  FGrid->DisplayText = FGrid->DisplayField->Text();
  FGrid->KeyValue = DisplayIsKey() ? FGrid->DisplayText : FGrid->ValueField->Text();
  if (FGrid->ValueField2) FGrid->KeyValue2 = FGrid->ValueField2->Text();
  if (FGrid->ValueField3) FGrid->KeyValue3 = FGrid->ValueField3->Text();
}

void TkvDBCustomLookupCombo::AcceptGridValue(TObject*) {
  ValueInList = true;
  if (IsBound()) {
    // Nothing was typed or picked (a pick by keys or a search puts the link into edit first):
    // taking the row already shown must leave the record as it is, or the next move posts it.
    if (!FDataLink->Editing() && !Modified()) return;
    FDataLink->Edit();
    if (!FDataLink->Editing() && !IsLinkBound()) return;
    if (IsLinkBound()) {
      TDataSet* Own = Field()->DataSet();
      if (ReadOnly() || (dynamic_cast<TTable*>(Own) && static_cast<TTable*>(Own)->ReadOnly())) return;
    }
    FDataLink->Modified();
  }
  {
    MarkModifiedOnChange = true;
    const TScopeExit Lower([this] { MarkModifiedOnChange = false; });
    if (Text() != FGrid->DisplayText) SetText(FGrid->DisplayText);
  }
  SelectAllIfTyping();
  if (HandleAllocated()) ShowCaret(Handle());
  LastSearchText = Text();
}

// ---- closing the drop-down ---------------------------------------------------------------------------

void TkvDBCustomLookupCombo::RestoreSaved() {
  FGrid->DisplayText = SavedDisplayText;
  FGrid->KeyValue = SavedValue;
  SetText(SavedDisplayText);
  if (Focused()) SelectAll();
}

bool TkvDBCustomLookupCombo::OfferNotInList(const std::string& Offered) {
  if (!OnNotInList || Offered.empty()) return false;
  // The handler is offered the text as kept: it sets Accept to false to refuse it.
  bool Accept = true;
  {
    TRaise Offering(InNotInList);
    OnNotInList(this, LookupTable(), Offered, Accept);
  }
  kvPostPendingMouseUp();
  return Accept;
}

void TkvDBCustomLookupCombo::CloseUp(bool Accept) {
  // A combo being freed loses its focus after its drop-down went.
  if (ClosingUp || !FGrid) return;
  // OnNotInList and OnCloseUp may free the combo; the close-up reaches it from the list's or the
  // button's messages as well as its own, so the free waits until the close-up is done with it.
  const TObjectProtector Alive(this);
  if (IsDroppedDown())
    CloseUpVisible(Accept);
  else
    CloseUpHidden();
}

void TkvDBCustomLookupCombo::CloseUpVisible(bool Accept) {
  const auto HideGrid = [this] {
    FGrid->SetVisible(false);
    if (FGrid->HandleAllocated()) ShowWindow(FGrid->Handle(), SW_HIDE);
  };
  const auto DropHook = [this] {
    if (FHookOwner == this) RemoveMouseHook();
  };
  ClosingUp = true;
  // However the close-up ends, the combo is no longer closing and lets the mouse go; when it
  // fails, the list is hidden and the box painted as it now stands.
  const TScopeExit Done([this, DropHook] {
    ClosingUp = false;
    DropHook();
  });
  TScopeExit Failed([this, HideGrid] {
    HideGrid();
    Invalidate();
  });
  const bool WasInList = ValueInList;
  bool Changed = Accept;
  bool NotInListAccepted = false;
  const bool PlainBound = IsBound() && !IsLinkBound();
  TField* Display = FGrid->DisplayField;

  if (Accept && !WasInList && !(PlainBound && !FDataLink->Editing())) {
    HideGrid();
    Invalidate();
    ValueInList = true;
    if ((FStyle == kvdotdot::csDropDown && DisplayIsKey()) || OnNotInList) {
      NotInListAccepted = true;
      if (OnNotInList && !Text().empty()) {
        // Offered as kept: the handler refuses the text by setting Accept to false.
        {
          TRaise Offering(InNotInList);
          OnNotInList(this, LookupTable(), Text(), NotInListAccepted);
        }
        kvPostPendingMouseUp();
      }
      if (!NotInListAccepted) {
        SetDisplayValue(SavedDisplayText);
        if (Text() != SavedDisplayText) SetText(SavedDisplayText);
        SetLookupValue(SavedValue);
        Failed.Dismiss();
        return;
      }
      SavedDisplayText = Text();
      if (DisplayIsKey()) {
        const std::string Typed = Text();
        SetLookupValue(Typed);
        SetDisplayValue(Typed);
        if (IsBound() && FDataLink->Editing() && Field()->Text() != Typed) Field()->SetText(Typed);
      } else if (!IsLinkBound()) {
        if (FGrid->ValueField) FGrid->KeyValue = FGrid->ValueField->Text();
        if (!IsBound()) SetText(EnteredText);
      }
    } else if (FStyle == kvdotdot::csDropDown && !DisplayIsKey() && Text() != SavedDisplayText) {
      SetDisplayValue(SavedDisplayText);
      if (!IsLinkBound()) FGrid->KeyValue = SavedValue;
      SetText(SavedDisplayText);
    }
  }

  if (!Accept) {
    Changed = false;
  } else if (!IsBound()) {
    if (WasInList && !NotInListAccepted)
      SetText(DisplayIsKey() || !Display ? FGrid->KeyValue : Display->Text());
    if (WasInList) {
      AcceptGridValue(this);
    } else if ((!NotInListAccepted && FStyle == kvdotdot::csDropDownList) || !DisplayIsKey()) {
      if (FAllowClearKey) {
        SetText("");
        FGrid->KeyValue.clear();
      } else if (!NotInListAccepted) {
        SetDisplayValue(SavedDisplayText);
        SetLookupValue(SavedValue);
      }
    }
  } else if (IsLinkBound()) {
    Invalidate();
    HideGrid();
    WriteLinkFields(Changed);
    SetText(Field()->Text());
    SelectAll();
  } else if (FDataLink->Editing()) {
    Changed = false;
    TDataSet* Own = Field()->DataSet();
    if (FGrid->HighlightRow >= 0)
      for (TField* Extra : {FGrid->ValueField2, FGrid->ValueField3})
        if (TField* Namesake = Extra ? Own->FindField(Extra->FieldName()) : nullptr;
            Namesake && Namesake->Text() != Extra->Text()) {
          Namesake->SetText(Extra->Text());
          Changed = true;
        }
    if (Field()->Text() != FGrid->KeyValue) Changed = true;
    if (Changed) {
      TRaise Writing(WritingLinkFields);
      if (FStyle == kvdotdot::csDropDownList && !WasInList && !DisplayIsKey()) SetText(FGrid->DisplayText);
      // A key the field refuses puts the saved choice back, unless the user stays in the box
      // to mend it.
      TScopeExit Refused([this] {
        if (!Focused()) {
          FGrid->DisplayText = SavedDisplayText;
          FGrid->KeyValue = SavedValue;
          SetText(SavedDisplayText);
        }
        Invalidate();
      });
      Field()->SetAsString(FGrid->KeyValue);
      Refused.Dismiss();
    } else if (FStyle == kvdotdot::csDropDownList && !WasInList) {
      FGrid->DisplayText = SavedDisplayText;
      if (OnNotInList && !NotInListAccepted) FGrid->KeyValue = SavedValue;
      SetText(SavedDisplayText);
    }
    Invalidate();
  } else {
    Changed = false;
  }

  HideGrid();
  Invalidate();
  if (!CanType() && HandleAllocated()) HideCaret(Handle());
  if (Changed) {
    if (TDataSet* Table = LookupTable(); Table && Table->Active()) {
      TkvFindScope Finding(dynamic_cast<TkvTable*>(Table));
      Table->UpdateCursorPos();
      Table->Resync(TResyncMode{});
    }
    SavedDisplayText = Text();
    SavedValue = FGrid->KeyValue;
  }
  SetModified(Changed);
  if (OnCloseUp) OnCloseUp(this, LookupTable(), Field() ? Field()->DataSet() : nullptr, Changed);
  Failed.Dismiss();
}

void TkvDBCustomLookupCombo::TakeAddedRecord() {
  // A handler that accepts a new text usually adds its record to the lookup table: the text is
  // looked up again, and found, that record's key is the combo's, as when the list was open.
  if (Text().empty()) return;
  LastSearchText.clear();
  RefreshLookup();
}

void TkvDBCustomLookupCombo::CloseUpHidden() {
  TField* Display = FGrid->DisplayField;
  if (!Display) return;
  if (OnNotInList && Text() != SavedDisplayText && !InNotInList &&
      (IsLinkBound() || !Display->Calculated())) {
    ApplyLookupOrder(true);
    if (!Text().empty()) {
      LastSearchText.clear();
      RefreshLookup();
    } else {
      ValueInList = false;
    }
    if (!ValueInList) {
      if (!OfferNotInList(Text())) {
        RestoreSaved();
        return;
      }
      TakeAddedRecord();
    }
    SavedDisplayText = Text();
  } else if (FStyle == kvdotdot::csDropDown && !DisplayIsKey() && Text() != SavedDisplayText &&
             !InNotInList) {
    // A text typed with the list closed was never searched: what ValueInList says is the last
    // search's, not this text's, and the combo went on showing a name whose key it never took.
    // It is searched now: found, its key is the combo's; else the text goes back.
    if (!Text().empty() && Text() != LastSearchText) {
      ApplyLookupOrder(true);
      LastSearchText.clear();
      RefreshLookup();
      // Found: the combo shows the record's name as the list writes it.
      if (ValueInList && !FGrid->DisplayText.empty() && FGrid->DisplayText != Text()) {
        SetDisplayValue(FGrid->DisplayText);
        SetText(FGrid->DisplayText);
      }
    }
    if (!ValueInList) RestoreSaved();
  }
}

// ---- the field link's notices ------------------------------------------------------------------------

void TkvDBCustomLookupCombo::DataChange(TObject*) {
  if (IgnoreDataChange || !FGrid) return;
  TField* F = Field();
  if (!F || ComponentState().Contains(csLoading)) {
    // A combo bound to a field it cannot reach shows nothing. An unbound combo keeps its text: it
    // is its only value, and a new window (a changed frame, a new parent) must not lose it.
    if (!OnPerformCustomSearch && DataSource()) SetText("");
    return;
  }
  const bool Detail = IsDetailLookupTable();
  if (Detail && FGrid->DataChangeDepth == 0) {
    if (IsLinkBound()) {
      SetText(F->Text());
      return;
    }
    auto* Table = static_cast<TTable*>(LookupTable());
    if (Table->MasterSource() == DataSource() && Table->Active() && Table->IndexFieldCount() > 0) {
      // The detail table is not positioned on this record's master yet: the text stays.
      TStringList Masters;
      SplitNames(Table->MasterFields(), Masters);
      TField* Master = Masters.Count() > 0 ? F->DataSet()->FindField(Masters[0]) : nullptr;
      if (Master && Master->Text() != Table->IndexFields(0)->Text() && !F->IsNull()) return;
    }
  }
  {
    ++FGrid->DataChangeDepth;
    const TScopeExit Lower([this] { --FGrid->DataChangeDepth; });
    if (FGrid->ValueField2 || FGrid->ValueField3) {
      FGrid->FindCurrentValue(false);
      if (FGrid->DisplayField) SetText(FGrid->DisplayField->Text());
      FGrid->DisplayText = Text();
    }
    SetLookupValue(F->Text());
    if (FGrid->ValueField2) GetLinkValue2();
    if (FGrid->ValueField3) GetLinkValue3();
    if (DataSource() && DataSource()->State() == dsBrowse) {
      SavedDisplayText = Text();
      SavedValue = FGrid->KeyValue;
    }
    if (Detail && IsLinkBound()) SetText(F->Text());
  }
  if (Focused()) SelectAllIfTyping();
}

void TkvDBCustomLookupCombo::ShowPendingName() {
  if (!FGrid || !FGrid->DisplayTextPending || IgnoreDataChange || !Visible()) return;
  // The record's value is taken afresh: with the key seen as changed the name is looked up now
  // that the combo shows. Should nothing be looked up after all, the key stays what it was.
  const std::string Key = FGrid->KeyValue;
  FGrid->KeyValue.clear();
  DataChange(this);
  if (FGrid->DisplayTextPending) FGrid->KeyValue = Key;
}

void TkvDBCustomLookupCombo::EditingChange(TObject*) {
  SetWindowReadOnly(!CanEdit());
}

void TkvDBCustomLookupCombo::ActiveChange(TObject*) {
  if (!DataSource()) return;
  if (ComponentState().Contains(csDesigning) && FDataLink->Active() && DataSource()->DataSet() &&
      !DataSource()->DataSet()->FindField(DataField()))
    TkvDBCustomEdit::SetDataField("");
  if (FDataLink->Active()) DeriveLookupField();
  if (FDataLink->Active() && FGrid->DataLink()->Active() && !InCustomSearchEvent) {
    FGrid->SetKeyValue("");
    DataChange(nullptr);
  }
}

void TkvDBCustomLookupCombo::UpdateDataHandler(TObject*) {
  TField* F = Field();
  if (!F || !FGrid) return;
  if (!InNotInList && !Text().empty() && !IsDroppedDown()) CloseUp(true);
  if (IsLinkBound()) {
    if (FGrid->HighlightRow >= 0) {
      bool Changed = false;
      WriteLinkFields(Changed);
    }
    return;
  }
  if (DisplayIsKey()) {
    if (F->EditText() != Text()) F->SetEditText(Text());
    if (FGrid->KeyValue != Text() && !AutoDropping) FGrid->SetKeyValue(Text());
  } else if (F->AsString() != FGrid->KeyValue) {
    F->SetAsString(FGrid->KeyValue);
  }
  if (FGrid->HighlightRow >= 0 || AlwaysAssignExtraFields())
    for (TField* Extra : {FGrid->ValueField2, FGrid->ValueField3})
      if (TField* Namesake = Extra ? F->DataSet()->FindField(Extra->FieldName()) : nullptr)
        Namesake->SetAsString(Extra->AsString());
}

std::string TkvDBCustomLookupCombo::LinkFieldNames() const {
  TField* F = Field();
  if (!F) return std::string();
  if (F->Lookup()) return F->KeyFields();
  TStringList Links;
  SplitNames(kvGetLookupLinkOfField(F->DataSet(), F->FieldName()), Links);
  std::string Names;
  for (int Pair = 0; Pair + 1 < Links.Count(); Pair += 2) Names += (Names.empty() ? "" : ";") + Links[Pair];
  return Names;
}

void TkvDBCustomLookupCombo::WriteLinkFields(bool& Changed) {
  if (WritingLinkFields) return;
  TRaise Writing(WritingLinkFields);
  TField* F = Field();
  if (!F) return;
  TDataSet* Own = F->DataSet();
  TStringList Names;
  SplitNames(LinkFieldNames(), Names);
  std::vector<std::string> Values{FGrid->KeyValue};
  if (FGrid->ValueField2) Values.push_back(FGrid->KeyValue2);
  if (FGrid->ValueField3) Values.push_back(FGrid->KeyValue3);
  const int Count = std::min(Names.Count(), int(Values.size()));
  std::vector<bool> Differs(size_t(Count), false);
  Changed = Names.Count() == 0;
  for (int Index = 0; Index < Count; ++Index) {
    TField* Link = Own->FindField(Names[Index]);
    Differs[size_t(Index)] = Link && Link->EditText() != Values[size_t(Index)];
    Changed = Changed || Differs[size_t(Index)];
  }
  if (Changed) {
    TRaise Ignore(IgnoreDataChange);
    auto* OwnTable = dynamic_cast<TTable*>(Own);
    if (!(OwnTable && OwnTable->ReadOnly()) && Own->CanModify() && !ReadOnly()) DataSource()->Edit();
    if (Own->State() == dsEdit || Own->State() == dsInsert) {
      // In a detail lookup table the leading link fields are the master's: only the last is ours.
      const int First = IsDetailLookupTable() ? Count - 1 : 0;
      for (int Index = std::max(First, 0); Index < Count; ++Index)
        if (Differs[size_t(Index)]) Own->FindField(Names[Index])->SetEditText(Values[size_t(Index)]);
    }
  }
  Invalidate();
}

void TkvDBCustomLookupCombo::DeriveLookupField() {
  TField* F = Field();
  if (!F || !FGrid) return;
  std::string Names;
  if (F->Lookup()) {
    Names = F->LookupKeyFields();
  } else {
    TStringList Links;
    SplitNames(kvGetLookupLinkOfField(F->DataSet(), F->FieldName()), Links);
    for (int Pair = 0; Pair + 1 < Links.Count(); Pair += 2)
      Names += (Names.empty() ? "" : ";") + Links[Pair + 1];
  }
  if (!Names.empty()) SetLookupField(Names);
}

// ---- showing and setting values ------------------------------------------------------------------------

void TkvDBCustomLookupCombo::SetDisplayValue(const std::string& Value) {
  if (FGrid->DisplayText == Value || !FGrid->DataLink()->Active()) return;
  FGrid->LocateDisplayText(Value);
  SetText(FGrid->DisplayText);
}

void TkvDBCustomLookupCombo::SetLookupValue(const std::string& Value) {
  if (FDataLink->Active() && FGrid->DataLink()->Active() && DataSource()->DataSet() == LookupTable())
    throw EInvalidOperation(SLookupSourceError);
  if (FGrid->KeyValue == Value && !(Text().empty() && !Value.empty()) && !(DisplayIsKey() && Text() != Value))
    return;
  TDataSet* Table = LookupTable();
  if (FGrid->DataLink()->Active()) {
    if (!WritingLinkFields) FGrid->SetKeyValue(Value);
    SetText(FGrid->DisplayText);
  } else if (LookupField().empty() && !Table) {
    ShowValueAsText(Value);
  } else if (Table && !Table->Active() && OnPerformCustomSearch) {
    bool Found = false;
    {
      TRaise Ignore(IgnoreDataChange);
      TRaise InEvent(InCustomSearchEvent);
      DoPerformCustomSearch(LookupField(), Value, Found, true);
    }
    if (Found && FGrid->DisplayField) FGrid->DisplayText = FGrid->DisplayField->Text();
  } else if (Table && !Table->Active()) {
    ShowValueAsText(Value);
  }
}

void TkvDBCustomLookupCombo::ShowValueAsText(const std::string& Value) {
  // Without an open lookup table the value itself is shown, and it stays the combo's key: a
  // close-up writes the key back, and an empty one would clear the field the box still shows.
  FGrid->KeyValue = Value;
  FGrid->DisplayText = Value;
  SetText(Value);
}

std::string TkvDBCustomLookupCombo::GetLinkValue2() {
  TField* Own = FGrid->ValueField2 && Field() ? Field()->DataSet()->FindField(FGrid->ValueField2->FieldName())
                                              : nullptr;
  if (Own && Own->Text() != FGrid->KeyValue2) {
    FGrid->KeyValue2 = Own->Text();
    if (FGrid->DisplayField) {
      SetText(FGrid->DisplayField->Text());
      FGrid->DisplayText = Text();
    }
  }
  return FGrid->KeyValue2;
}

std::string TkvDBCustomLookupCombo::GetLinkValue3() {
  TField* Own = FGrid->ValueField3 && Field() ? Field()->DataSet()->FindField(FGrid->ValueField3->FieldName())
                                              : nullptr;
  if (Own) FGrid->KeyValue3 = Own->Text();
  return FGrid->KeyValue3;
}

bool TkvDBCustomLookupCombo::GetDisplayText(const std::string& Value, std::string& Text) const {
  // A grid's picture of a bound combo shows the display text of the stored key.
  if (!FGrid || !FControlState.Contains(csPaintCopy) || DisplayIsKey() || !FGrid->DisplayField) return false;
  TField* F = Field();
  if (!F || F->IsNull() || F->Lookup() || F->Calculated()) return false;
  if (auto* Table = dynamic_cast<TkvTable*>(LookupTable())) Table->UseIndexForFields(LookupField());
  if (!FGrid->PositionOnKey(Value, false)) return false;
  Text = FGrid->DisplayField->Text();
  return true;
}
