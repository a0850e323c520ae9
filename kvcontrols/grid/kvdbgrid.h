#pragma once
// TkvDBGrid: the data grid that forms place. It publishes the engine's properties and events
// and the class library's usual control properties. Controls of the visual library recognise a
// grid of this class by its name and read the low byte of its Options (editing, always show
// editor, titles, indicator, column resize, column lines, row lines, tabs) by name.
//
// FIXME: waits for the published grid's own behaviour: its fixed-column count, multi-select by
// bookmarks, check-box toggling, embedded cell controls and date/time picker, memo cells, column
// layout store and export.

#include "kvcontrols/grid/kvcustomdbgrid.h"

class TkvDBGrid : public TkvCustomDBGrid {
  KORCAM_CLASS(TkvDBGrid, TkvCustomDBGrid)

 public:
  explicit TkvDBGrid(TComponent* AOwner);
  ~TkvDBGrid() override;

  PUBLISH_PROPERTY(TCustomGrid, TBorderStyle, BorderStyle, bsSingle)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)

 protected:
  bool KeepsFieldUnchangedMark() const override { return true; }
};
