#pragma once
// TkvStoredProc: the class library's stored procedure with the shared extras of the library's
// data sets (kvdatasetextras.h). Its OnFilter runs whatever OnFilterOptions say: it keeps
// filtering after Escape and never shows the hour-glass.

#include "kvcontrols/grid/kvdatasetextras.h"
#include "platform/db/storedproc.h"

class TkvStoredProc : public TStoredProc, public TkvDataSetExtras {
  KORCAM_CLASS(TkvStoredProc, TStoredProc)

 public:
  explicit TkvStoredProc(TComponent* AOwner);
  ~TkvStoredProc() override;

  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupFields, nullptr)
  ACCESSOR_PROPERTY(TStrings*, LookupLinks, nullptr)
  ACCESSOR_PROPERTY(TStrings*, PictureMasks, nullptr)
  PLAIN_PROPERTY(bool, ValidateWithMask, true)
  EVENT(TkvInvalidValueEvent, OnInvalidValue)
  WRITTEN_EVENT(TkvStoredProcFilterEvent, OnFilter)
  EVENT(TDataSetNotifyEvent, OnFilterEscape)
  ACCESSOR_PROPERTY(TkvOnFilterOptions, OnFilterOptions, ofoEnabled, ofoShowHourGlass)

  bool IsSequenced() const override;
  void DataEvent(TDataEvent Event, intptr_t Info) override;
  void BeforeDestruction() override;

 protected:
  void CloseCursor() override;
  void DoAfterOpen() override;
  void DoOnCalcFields() override;
  void DoBeforePost() override;
  int GetNextRecords() override;

  const TkvFilterEvent& FilterEvent() const override { return FOnFilter; }
  const TDataSetNotifyEvent& FilterEscapeEvent() const override { return OnFilterEscape; }
  bool FilterHonoursOptions() const override { return false; }
};
