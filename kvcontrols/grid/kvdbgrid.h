#pragma once
// TkvDBGrid: the data grid that forms place. It publishes the engine's properties and events
// and the class library's usual control properties. Controls of the visual library recognise a
// grid of this class by its name and read the low byte of its Options (editing, always show
// editor, titles, indicator, column resize, column lines, row lines, tabs) by name.
//
// Besides the engine it keeps the records the user selected (by bookmarks) and flips check-box
// cells by click or Space.
//
// FIXME: waits for the published grid's fixed-column count, embedded cell controls and date/time
// picker, memo dialog, column layout store and export.

#include <vector>

#include "kvcontrols/grid/kvcustomdbgrid.h"

class TkvDBGrid : public TkvCustomDBGrid {
  KORCAM_CLASS(TkvDBGrid, TkvCustomDBGrid)

 public:
  explicit TkvDBGrid(TComponent* AOwner);
  ~TkvDBGrid() override;

  PUBLISH_PROPERTY(TCustomGrid, TBorderStyle, BorderStyle, bsSingle)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)

  EVENT(TkvSelectRecordEvent, OnMultiSelectRecord)
  EVENT(TkvSelectRecordEvent, OnMultiSelectAllRecords)

 public:
  // The selected records, in the order they joined (SortSelectedBookmarks: the data set's order).
  const std::vector<TBookmark>& SelectedBookmarks() const { return FSelectedBookmarks; }
  void SortSelectedBookmarks();
  // The current grid row as a data row.
  int CurrentDataRow() const;
  // Flips a check-box cell of the current record (or, in the marker column, its selection).
  void ToggleCheckBox(int ACol, int ARow);
  // The records from Anchor to Current (both included) join the selection, each once; the
  // current record keeps its place.
  virtual void SelectRecordRange(const TBookmark& Current, const TBookmark& Anchor);
  // Every selected record from From to To leaves the selection unless OnMultiSelectRecord refuses.
  virtual void UnselectRecords(const TBookmark& From, const TBookmark& To);

  void SelectRecord() override;
  void UnselectRecord() override;
  void UnselectAll() override;
  bool IsRowSelected(int DataRow) override;
  bool IsCurrentRecordSelected() override;
  void UpdateSelectionCache() override;
  bool HasCellControl(int ACol, int ARow) override;
  bool CanEditShow() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Dispatch(TMessage& Message) override;

 protected:
  bool KeepsFieldUnchangedMark() const override { return true; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Paint() override;
  void SelectRange(const TBookmark& Current, const TBookmark& Anchor) override;

 private:
  bool IsBookmarkSelected(const TBookmark& Bookmark) const;
  bool AcceptSelection(bool Selecting);

  std::vector<TBookmark> FSelectedBookmarks;
  // Per record of the data link's window: selected or not, built at the start of every paint.
  std::vector<bool> FSelectionCache;
};
