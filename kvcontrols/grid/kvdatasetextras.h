#pragma once
// What the library's four data sets (TkvTable, TkvQuery, TkvStoredProc, TkvQBE) add to the class
// library's engine-backed data sets, written once and mixed into each:
// - the per-field lists the grids, editors and lookup controls read by property name
//   (ControlType, LookupFields, LookupLinks, PictureMasks);
// - a cache of lookup tables, filled while the calculated fields of a record are computed;
// - the picture-mask check before a record is posted;
// - OnFilter: a record filter that the engine calls for every record it reads, through a
//   callback filter on the cursor, with the hour-glass cursor while records are being passed
//   over and cancellation by the Escape key.
//
// Each data set publishes the properties and events itself (OnFilter, OnFilterEscape,
// OnFilterOptions, ...) and calls the routines here from its own overrides.

#include <memory>
#include <string>
#include <vector>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/editors/common/kvtypes.h"
#include "platform/db/dataset.h"
#include "platform/db/engine/enginecursor.h"

class TDBDataSet;
class TStringList;
class TStrings;

// (DataSet, var Accept): Accept starts True; a handler sets it False to pass the record over.
using TkvFilterEvent = TEvent<TDataSet*, bool&>;
using TkvTableFilterEvent = TkvFilterEvent;
using TkvQueryFilterEvent = TkvFilterEvent;
using TkvStoredProcFilterEvent = TkvFilterEvent;
using TkvQBEFilterEvent = TkvFilterEvent;

// The accessors of the published lists and filter options, the same in every data set of the
// library: they read and write what TkvDataSetExtras keeps. Written once in the data set's .cpp.
#define KV_DATASET_EXTRAS_ACCESSORS(Class)                          \
  TStrings* Class::ControlType() const {                            \
    return &ControlTypeList();                                      \
  }                                                                 \
  void Class::SetControlType(TStrings* Value) {                     \
    ControlTypeList().Assign(*Value);                               \
  }                                                                 \
  TStrings* Class::LookupFields() const {                           \
    return &LookupFieldsList();                                     \
  }                                                                 \
  void Class::SetLookupFields(TStrings* Value) {                    \
    LookupFieldsList().Assign(*Value);                              \
  }                                                                 \
  TStrings* Class::LookupLinks() const {                            \
    return &LookupLinksList();                                      \
  }                                                                 \
  void Class::SetLookupLinks(TStrings* Value) {                     \
    LookupLinksList().Assign(*Value);                               \
  }                                                                 \
  TStrings* Class::PictureMasks() const {                           \
    return &PictureMasksList();                                     \
  }                                                                 \
  void Class::SetPictureMasks(TStrings* Value) {                    \
    PictureMasksList().Assign(*Value);                              \
  }                                                                 \
  const TkvOnFilterOptions& Class::OnFilterOptions() const {        \
    return StoredFilterOptions();                                   \
  }                                                                 \
  void Class::SetOnFilterOptions(const TkvOnFilterOptions& Value) { \
    StoreFilterOptions(Value);                                      \
  }

class TkvDataSetExtras : public TkvLookupCacheOwner {
 public:
  explicit TkvDataSetExtras(TDBDataSet& DataSet);
  ~TkvDataSetExtras() override;
  TkvDataSetExtras(const TkvDataSetExtras&) = delete;
  TkvDataSetExtras& operator=(const TkvDataSetExtras&) = delete;

  // ----- Lookup-table cache (TkvTable objects owned by the data set) -----
  std::vector<TkvLookupTable*>& LookupTables() override { return FLookupTables; }
  TkvLookupTable* CreateLookupTable(const std::string& DatabaseName, const std::string& TableName) override;
  void DiscardLookupTable(TkvLookupTable* Table) override;
  // Frees every cached table.
  void FreeLookupTables();

  // The engine's handle of the OnFilter callback filter (0 while none is installed).
  TEngineFilterHandle FilterCallbackHandle() const { return FFilterCallbackHandle; }
  // Whether the data set is inside its OnFilter handler.
  bool InFilterEvent() const { return FInFilterEvent; }

 protected:
  // ----- What each data set supplies -----
  virtual const TkvFilterEvent& FilterEvent() const = 0;
  virtual const TDataSetNotifyEvent& FilterEscapeEvent() const = 0;
  // The TkvStoredProc answers False: it filters whatever its options say.
  virtual bool FilterHonoursOptions() const { return true; }

  // ----- Lists -----
  TStringList& ControlTypeList() const { return *FControlType; }
  TStringList& LookupFieldsList() const { return *FLookupFields; }
  TStringList& LookupLinksList() const { return *FLookupLinks; }
  TStringList& PictureMasksList() const { return *FPictureMasks; }

  // ----- Shared behaviour, called from the data set's overrides -----
  // OnFilter was assigned or cleared: installs or removes the callback filter. False when the
  // engine refuses it (the caller shows its warning).
  bool InstallFilterCallback();
  // OnFilter of a query, stored procedure or QBE was assigned (or the data set opened): an
  // unassigned handler removes the callback filter, an assigned one is installed while the data
  // set is open, and a refusal of the engine is shown as a warning with the Refusal text.
  void FollowFilterEvent(const std::string& Refusal);
  const TkvOnFilterOptions& StoredFilterOptions() const { return FFilterOptions; }
  // Stores the options; switching ofoEnabled off on an open data set with an OnFilter handler
  // shows every record again.
  void StoreFilterOptions(TkvOnFilterOptions Value);
  // The calculated-fields step: prunes stale entries and fills the lookup fields.
  void CalcLookupFields();
  // The check before a post: the first writable field whose text fails its picture mask.
  void ValidateMasks(const TkvInvalidValueEvent& OnInvalidValue);
  // After a record fetch or a data event: the hour-glass that filtering showed goes, and a
  // re-read that an Escape asked for during the fetch happens now.
  void RecordsFetched();
  void DataEventSent(TDataEvent Event);
  // The cursor closed: the callback filter went with it.
  void CursorClosed() { FFilterCallbackHandle = 0; }

  TDBDataSet& FExtrasDataSet;

 private:
  int FilterRecord(const TEngineRecord& Record);
  void Reread();

  std::unique_ptr<TStringList> FControlType;
  std::unique_ptr<TStringList> FLookupFields;
  std::unique_ptr<TStringList> FLookupLinks;
  std::unique_ptr<TStringList> FPictureMasks;
  std::vector<TkvLookupTable*> FLookupTables;
  TkvOnFilterOptions FFilterOptions{ofoEnabled, ofoShowHourGlass};
  TEngineFilterHandle FFilterCallbackHandle = 0;
  bool FInFilterEvent = false;
  bool FHourGlassShown = false;
  int FFilterCallCount = 0;
  // Inside the engine's call of the filter: re-reading the records now would move the cursor
  // the engine is reading, so a re-read waits until the fetch is over.
  int FInFilterCallback = 0;
  bool FRereadPending = false;
  bool FRereading = false;
};
