#pragma once
// TkvQuery: the class library's SQL query with the shared extras of the library's data sets
// (kvdatasetextras.h); its result can be kept as a named answer table when it opens.

#include <string>

#include "kvcontrols/grid/kvdatasetextras.h"
#include "platform/db/query.h"

class TkvQuery : public TQuery, public TkvDataSetExtras {
  KORCAM_CLASS(TkvQuery, TQuery)

 public:
  explicit TkvQuery(TComponent* AOwner);
  ~TkvQuery() override;

  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupFields, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupLinks, nullptr)
  ACCESSOR_PROPERTY(TStrings*, PictureMasks, nullptr)
  PLAIN_PROPERTY(bool, ValidateWithMask, true)
  EVENT(TkvInvalidValueEvent, OnInvalidValue)
  WRITTEN_EVENT(TkvQueryFilterEvent, OnFilter)
  EVENT(TDataSetNotifyEvent, OnFilterEscape)
  ACCESSOR_PROPERTY(TkvOnFilterOptions, OnFilterOptions, ofoEnabled, ofoShowHourGlass)

  // The table the result is kept as when the query opens (empty: none).
  const std::string& AnswerTable() const { return FAnswerTable; }
  void SetAnswerTable(const std::string& Value) { FAnswerTable = Value; }

  bool IsSequenced() const override;
  void DataEvent(TDataEvent Event, intptr_t Info) override;
  void BeforeDestruction() override;

 protected:
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  void DoAfterOpen() override;
  void DoOnCalcFields() override;
  void DoBeforePost() override;
  int GetNextRecords() override;

  const TkvFilterEvent& FilterEvent() const override { return FOnFilter; }
  const TDataSetNotifyEvent& FilterEscapeEvent() const override { return OnFilterEscape; }

 private:
  std::string FAnswerTable;
};

// The warning a query or stored procedure shows when the engine refuses its OnFilter.
extern const char* const kvLiveQueryFilterRefused;

// Whether the fields of DataSet named in FieldNames (";"-separated) lead its current index, with
// the index comparing texts with case when CaseSensitive. False for a data set that has no index
// (a query's result) or that is closed; a name the data set lacks raises, as naming fields does
// everywhere.
bool kvFieldsMapToIndex(TDataSet* DataSet, const std::string& FieldNames, bool CaseSensitive);
