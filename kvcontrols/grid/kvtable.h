#pragma once
// TkvTable: the library's table. The class library's table with the shared extras of the
// library's data sets (kvdatasetextras.h) and what the lookup controls and the lookup machinery
// need of a table:
// - a filter text (kvFilter) compiled into an engine filter, beside the OnFilter event;
// - an SQL or query-by-example text (Query) run in place of opening the table;
// - choosing an index by field names, searching by index values (by key ranges on databases of
//   a server when SyncSQLByRange is set), range helpers and incremental search;
// - the picture masks that Paradox tables keep in the table itself;
// - the state that lets it serve as a cached lookup table (TkvLookupTable).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kvcontrols/grid/kvdatasetextras.h"
#include "platform/db/table.h"

class TStringList;
class TStrings;

class TkvTable : public TTable, public TkvDataSetExtras, public TkvLookupTable {
  KORCAM_CLASS(TkvTable, TTable)

 public:
  explicit TkvTable(TComponent* AOwner);
  ~TkvTable() override;

  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupFields, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupLinks, nullptr)
  ACCESSOR_PROPERTY(TStrings*, PictureMasks, nullptr)
  PLAIN_PROPERTY(bool, ValidateWithMask, true)
  EVENT(TkvInvalidValueEvent, OnInvalidValue)
  WRITTEN_EVENT(TkvTableFilterEvent, OnFilter)
  EVENT(TDataSetNotifyEvent, OnFilterEscape)
  ACCESSOR_PROPERTY(TkvOnFilterOptions, OnFilterOptions, ofoEnabled, ofoShowHourGlass)
  // Filter lines, joined into one filter (GetFilterText) and compiled into an engine filter.
  ACCESSOR_PROPERTY(TStrings*, kvFilter, nullptr)
  PLAIN_PROPERTY(bool, SyncSQLByRange, false)
  PLAIN_PROPERTY(bool, NarrowSearch, false)
  // Only the low byte is used: the character that pads the upper bound of a narrowing range.
  PLAIN_PROPERTY(uint16_t, NarrowSearchUpperChar, 255)
  // SQL or query-by-example text run in place of the table.
  ACCESSOR_PROPERTY(TStrings*, Query, nullptr)
  // A non-empty name empties Query.
  const std::string& TableName() const override;
  void SetTableName(const std::string& Value);
  KORCAM_PROPERTY_ROW(TableName, KORCAM_DEFAULTED(std::string, TableName, &ThisClass::SetTableName, ""))

  // ----- Filters -----
  // The kvFilter lines without trailing blanks and TABs, empty lines skipped: the first line as
  // it is, every further one appended as " AND (" line ")".
  std::string GetFilterText() const;
  // GetFilterText as the compiler gets it: the first line in brackets when others follow, so that
  // the lines stay joined by AND whatever they hold.
  std::string CompiledFilterText() const;
  // Compiles and installs CompiledFilterText, then the OnFilter callback when assigned; the
  // compiler's result.
  bool InstallFilters();
  bool IsSequenced() const override;

  // ----- Kinds of table -----
  bool IsDBaseTable() const;
  bool IsParadoxTable() const;
  // "SQL" or "QBE" while open from Query lines (decided when the cursor opens).
  const std::string& QueryType() const { return FQueryType; }

  // ----- Indexes -----
  // Finds the index over FieldNames ("?" when none): case-insensitive with exactly these fields,
  // case-sensitive exactly, case-insensitive beginning with them, case-sensitive beginning.
  bool FindIndexForFields(const std::string& FieldNames, std::string& IndexName);
  bool MatchIndexForFields(const std::string& FieldNames, bool CaseSensitiveIndex, bool ExactFields,
                           std::string& IndexName);
  // Makes the table use an index that leads with FieldNames (after the master link's fields
  // when there is one); False when there is none.
  bool UseIndexForFields(const std::string& FieldNames) override;
  // The same for the field of the first Selected line.
  bool UseIndexForSelected(const TStrings* Lines);
  // Switches to the index definition of that name (a-z folded), keeping the record.
  void SetIndexByName(const std::string& IndexName);

  // ----- Searching -----
  // Searches raise the find-in-progress count while they run; the lookup controls read it to
  // tell their own moves from the user's.
  int FindInProgress() const { return FFindInProgress; }
  bool SearchByIndex(const std::string& Text, int KeyIndex);
  bool LocateValue(const std::string& Value, const std::string& FieldName, uint8_t MatchType,
                   bool CaseSensitive);
  // The range starts at the values in the index fields and has no end; applied at once.
  void ApplyRangeFromKey(const std::vector<TFieldValue>& Values, int HighIndex);
  void ClearCurrentRange();
  void ResetRange();
  // Whether the current record's index fields 0 to HighIndex hold Values (texts compared with
  // a-z folded on a case-insensitive index, exactly on another).
  bool CarriesKey(const std::vector<TFieldValue>& Values, int HighIndex) const;
  // Ignore the master link while choosing an index for a lookup.
  bool SkipMasterLink() const { return FSkipMasterLink; }
  void SetSkipMasterLink(bool Value) { FSkipMasterLink = Value; }

  // ----- Picture masks kept in the table -----
  void LoadParadoxPictureMasks();
  // The picture a Paradox table stores for the field; empty for other tables.
  void GetParadoxPictureMask(const std::string& FieldName, std::string& Mask);

  // ----- Running a query text -----
  // Runs the Query lines through the engine into Cursor; the engine's code.
  int OpenQueryCursor(std::unique_ptr<TEngineCursor>& Cursor);

  // ----- As a cached lookup table -----
  const std::string& DatabaseName() const override { return TTable::DatabaseName(); }
  const std::string& IndexName() const override { return TTable::IndexName(); }
  void SetIndexName(const std::string& Value) override { TTable::SetIndexName(Value); }
  int IndexFieldCount() const override { return TTable::IndexFieldCount(); }
  std::string FindIndexForFields(const std::string& Fields) override;
  bool Active() const override { return TTable::Active(); }
  void Open() override { TTable::Open(); }
  bool FindRecordByKey(const std::vector<std::string>& Values) override;
  bool LocateValue(const std::string& FieldName, const std::string& Value) override;
  bool FieldText(const std::string& FieldName, std::string& Text) const override;
  TField* FindField(const std::string& FieldName) const override { return TTable::FindField(FieldName); }

  void DataEvent(TDataEvent Event, intptr_t Info) override;
  // From Query lines: the query runs for its columns (not while the table is open).
  void InitFieldDefs() override;

 protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  void PrepareCursor() override;
  void DoOnCalcFields() override;
  void DoBeforePost() override;
  int GetNextRecords() override;

  const TkvFilterEvent& FilterEvent() const override { return FOnFilter; }
  const TDataSetNotifyEvent& FilterEscapeEvent() const override { return OnFilterEscape; }

 private:
  friend class TkvFindScope;
  bool HasQuery() const;
  void ClearTableAndLinks();

  std::unique_ptr<TStringList> FFilterLines;
  std::unique_ptr<TStringList> FQueryLines;
  std::string FQueryType;
  std::string FQueryError;
  TEngineFilterHandle FFilterHandle = 0;
  bool FOpening = false;
  int FFindInProgress = 0;
  bool FSkipMasterLink = false;
  std::unique_ptr<TStringList> FParadoxMasks;
  bool FParadoxMasksToLoad = true;
};

// Raises a table's find-in-progress count for its lifetime. A handler that frees the table during
// the search (its OnFilter) frees it once the count is down again.
class TkvFindScope {
 public:
  explicit TkvFindScope(TkvTable* Table) : FGuard(Table), FTable(Table) {
    if (FTable) ++FTable->FFindInProgress;
  }
  ~TkvFindScope() {
    if (FTable) --FTable->FFindInProgress;
  }
  TkvFindScope(const TkvFindScope&) = delete;
  TkvFindScope& operator=(const TkvFindScope&) = delete;

 private:
  TObjectProtector FGuard;
  TkvTable* FTable;
};

// The ";"-separated fields of the index definition named IndexName (exactly); with an empty
// IndexName, of one named "PrimaryKey". Empty when there is none.
void GetFieldsOfIndex(TTable* Table, const std::string& IndexName, std::string& Fields);
// Reads the index definitions when there are none (or only the ones a component made up).
void kvRefreshIndexDefs(TTable* Table);
// Runs Write, which puts values into the key buffer being edited (after SetKey or EditKey). A value
// a field refuses (no number, past its range, a link text like "1,500" for an integer key) is no
// key of the table: the key entry ends and the result is false, so the caller finds nothing.
bool kvWriteKeyOrCancel(TTable* Table, const std::function<void()>& Write);
// Positions the table on the record whose index fields 0 to HighIndex hold Values (compared as
// texts). See the table's SyncSQLByRange for databases of a server.
bool FindRecordByKey(TkvTable* Table, const std::vector<TFieldValue>& Values, int HighIndex);

// ----- Table routines the editors call -----
// Refreshes the index definitions and sets IndexName to the index over FieldNames, looked for
// with the case-sensitive match first and then the case-insensitive one; unchanged when none.
void kvSetIndexForFields(TTable* Table, const std::string& FieldNames);
// A TkvTable with at least one index field.
bool kvIsIndexedTable(TDataSet* DataSet);
// A TkvTable whose Query list has lines.
bool kvTableHasQuery(TDataSet* DataSet);
// The picture a TkvTable that has the field stores for it in the table itself; empty otherwise.
void kvGetTableFieldPicture(TDataSet* DataSet, const std::string& FieldName, std::string& Mask);
