#pragma once
// TkvQBE: a data set over the result of a query-by-example text, with the shared extras of the
// library's data sets (kvdatasetextras.h; no picture-mask check: the result is not edited), and
// the result kept as a named answer table (AnswerTable) when it opens.
//
// The text's "~name" markers take the values of the parameter list; markers without a value
// become a blank. The engine answers each step of running the text with a code: OnError hears
// every failing code, and a failure leaves the data set without a cursor, which opening reports.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kvcontrols/grid/kvdatasetextras.h"
#include "platform/db/dbdataset.h"

class TkvQBE;
class TStringList;
class TStrings;

// (Qbe, ErrorCode)
using TkvQBEErrorEvent = TEvent<TkvQBE*, int32_t>;

class TkvQBE : public TDBDataSet, public TkvDataSetExtras {
  KORCAM_CLASS(TkvQBE, TDBDataSet)

 public:
  explicit TkvQBE(TComponent* AOwner);
  ~TkvQBE() override;

  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupFields, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupLinks, nullptr)
  ACCESSOR_PROPERTY(TStrings*, PictureMasks, nullptr)
  WRITTEN_EVENT(TkvQBEFilterEvent, OnFilter)
  EVENT(TDataSetNotifyEvent, OnFilterEscape)
  ACCESSOR_PROPERTY(TkvOnFilterOptions, OnFilterOptions, ofoEnabled, ofoShowHourGlass)
  // Setting the text while open closes the data set and opens it again.
  ACCESSOR_PROPERTY(TStrings*, QBE, nullptr)
  PLAIN_PROPERTY(std::string, AnswerTable, "")
  // The engine's statement options for auxiliary tables and for blanks read as zero.
  PLAIN_PROPERTY(bool, AuxiliaryTables, true)
  PLAIN_PROPERTY(bool, BlankAsZero, true)
  EVENT(TkvQBEErrorEvent, OnError)

  // The "~name" values (nothing in the library fills the list).
  std::vector<std::pair<std::string, std::string>>& QBEParams() { return FParams; }

  bool IsSequenced() const override;
  void DataEvent(TDataEvent Event, intptr_t Info) override;
  void BeforeDestruction() override;

  // Prepares and runs the text into Cursor (none for a text without a result); the engine's code.
  virtual int PrepareQuery(std::unique_ptr<TEngineCursor>& Cursor);

 protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  void DoAfterOpen() override;
  void DoOnCalcFields() override;
  int GetNextRecords() override;

  const TkvFilterEvent& FilterEvent() const override { return FOnFilter; }
  const TDataSetNotifyEvent& FilterEscapeEvent() const override { return OnFilterEscape; }

 private:
  std::unique_ptr<TEngineCursor> RunQuery();

  std::unique_ptr<TStringList> FQBELines;
  std::vector<std::pair<std::string, std::string>> FParams;
  std::unique_ptr<TEngineCursor> FPreparedCursor;
  bool FPrepared = false;
  bool FNoResult = false;
};

// One line of a QBE text with its "~name" markers replaced: a name of the parameter list (a-z
// folded, the whole name) by its value (the last one given for the name), any other "~" with the
// name characters after it ("#", digits, "_", letters) by one blank.
std::string kvSubstituteQBEParams(const std::string& Line,
                                  const std::vector<std::pair<std::string, std::string>>& Params);
