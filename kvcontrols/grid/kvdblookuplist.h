#pragma once
// TkvDBLookupList: a data grid over a second data set, the lookup table, that binds one field of
// another data set. The user picks a record of the lookup table; its key value (the first of the
// LookupField names) is written into the bound field. The list keeps the lookup state the lookup
// combo works on: which lookup-table fields are the key and display fields, the current key
// values and display text, and which buffered row holds the current value.
//
// TkvPopupGrid is the same grid as the lookup combo's drop-down: a top-level tool window that
// never takes the focus and closes its combo when the mouse button comes up over it. The
// positioning and search routines it calls on its combo live with the combo (kvdblookupcombo.h).
//
// A list used on its own has no combo. It then works on its own field link only: it is never
// read-only because of a combo, searches with the lookup table's own means, and writes only its
// own data field.

#include <memory>
#include <string>

#include "kvcontrols/grid/kvcustomdbgrid.h"

class TDataSet;
class TDataSource;
class TField;
class TFieldDataLink;
class TkvDBCustomLookupCombo;

KORCAM_ENUM(TkvDBLookupListOption, loColLines, loRowLines, loTitles, loFixedDropDownHeight,
            loSearchOnBackspace)
using TkvDBLookupListOptions = TSet<TkvDBLookupListOption>;

class TkvDBLookupList : public TkvCustomDBGrid {
  KORCAM_CLASS(TkvDBLookupList, TkvCustomDBGrid)

 public:
  explicit TkvDBLookupList(TComponent* AOwner);
  ~TkvDBLookupList() override;
  void BeforeDestruction() override;

  // The bound field's link (the grid's own data source is the lookup source).
  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  ACCESSOR_PROPERTY(std::string, DataField, "")
  ACCESSOR_PROPERTY(bool, ReadOnly, false)
  ACCESSOR_PROPERTY(TDataSet*, LookupTable, nullptr)
  PROPERTY(std::string, LookupField, "")
  PROPERTY(TkvDBLookupListOptions, Options)
  EVENT(TNotifyEvent, OnClick)

 public:
  // ---- the lookup state ------------------------------------------------------------------------
  TField* DisplayField = nullptr;
  TField* ValueField = nullptr;
  TField* ValueField2 = nullptr;
  TField* ValueField3 = nullptr;
  std::string KeyValue, KeyValue2, KeyValue3;
  std::string DisplayText;
  // The data row (0-based) of the record that holds the current value; -1 when none shows.
  int HighlightRow = -1;
  bool ValueFound = false;
  // KeyValue changed while the combo was hidden in a data grid, so its name was not looked up
  // (DisplayText is empty until the combo shows again).
  bool DisplayTextPending = false;
  bool InKeySelect = false;
  // WM_SIZE lays the columns out even while the grid is hidden (the combo sets it while it sizes
  // its drop-down).
  bool SizeWhileHidden = false;
  int DataChangeDepth = 0;
  int KeyFieldCount = 0;
  int TitleRows() const { return FOptions.Contains(loTitles) ? 1 : 0; }

  TkvDBCustomLookupCombo* Combo() const { return FCombo; }
  TFieldDataLink* FieldLink() const { return FFieldLink.get(); }
  TDataSource* LookupSource() const { return FLookupSource; }
  // The grid's data source (the lookup source), hidden behind the list's own DataSource.
  TDataSource* GridDataSource() const { return TkvCustomDBGrid::DataSource(); }

  // Finds the key and display fields in the lookup table. A first LookupField name the table
  // lacks raises "Field '...' not found" when RaiseOnMissing.
  void BuildKeyFields(bool RaiseOnMissing);
  // Shows the record whose key is Value.
  void SetKeyValue(const std::string& Value);
  // Positions the lookup table on the bound value; with Reorder the table is then ordered by
  // the display column.
  void FindCurrentValue(bool Reorder);
  // Positions the lookup table on the record of the bound or current key value.
  void FindFieldValue();
  // Finds the record of the current key for a display text set from outside.
  void LocateDisplayText(const std::string& Text);
  // The row under the mouse or the keys becomes the current value; OnClick follows.
  virtual void SelectCurrent();
  // Whether the value may change now: no bound field, or the field link edits.
  virtual bool CanModify();
  void ListDataChange();
  void ResetLookupState();
  // Positions the lookup table on the record of key Value (with the second and third key values
  // of the bound record when WithLinkValues).
  bool PositionOnKey(const std::string& Value, bool WithLinkValues);

  bool IsRowHighlighted(int ACol, int DataRow, TGridDrawState State, const std::string& Text) override;
  void BuildColumns() override;
  void ApplySelected() override;
  void ScrollData(int Distance) override;
  void LinkActive(bool Active) override;
  void DataChanged() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  bool CanGridAcceptKey(WORD Key, TShiftState Shift) override;

 protected:
  // The owning combo must be known before the grid engine's constructor runs (it lays out).
  TkvDBLookupList(TComponent* AOwner, TkvDBCustomLookupCombo* ACombo);
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The key field values of the combo's data set (second and third key); the stand-alone list's
  // own KeyValue2/KeyValue3.
  std::string LinkValue2();
  std::string LinkValue3();
  bool FSelecting = false;

 private:
  void Construct();
  void CheckDuplicateSource(TDataSource* Source, TDataSet* Table) const;
  void InvalidateDataRow(int DataRow);
  void FollowCurrentRow();
  void WMVScroll(TMessage& Message);
  bool MatchesKeys();
  // The field whose value the list shows: the combo's data field, or the list's own.
  TField* BoundField() const;
  // The combo is shown, or sits outside a data grid (a grid's hidden combo finds nothing).
  bool ComboShown() const;
  bool IsDetail() const;
  void LinkDataChange(TObject* Sender);
  void LinkUpdateData(TObject* Sender);
  void LinkActiveChange(TObject* Sender);
  // The combo may decide this row's lookups (link-bound combos).
  bool UsesLookupLinks() const;

  TkvDBCustomLookupCombo* FCombo = nullptr;
  std::unique_ptr<TFieldDataLink> FFieldLink;
  TDataSource* FLookupSource = nullptr;
};

// The lookup combo's drop-down.
class TkvPopupGrid : public TkvDBLookupList {
  KORCAM_CLASS(TkvPopupGrid, TkvDBLookupList)

 public:
  explicit TkvPopupGrid(TComponent* AOwner);

  bool CanModify() override;
  void LinkActive(bool Active) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};
