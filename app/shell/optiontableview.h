#pragma once
// One option table as the window shows it: its expand button (F9), which expands or collapses
// every row at once; the opening of one group near the top; the lines painted over its cells
// (group separators, a shadow under the selected value, a coloured bar between caption and
// value); and the hint of the row under the mouse, which "Show Hints" switches off.

#include <cstdint>

#include "platform/rtl/wintypes.h"

class TImageList;
class TOptionTable;
class TkvDBCustomComboBox;
class TkvDataInspector;
class TkvInspectorItem;
class TvcImageBtn;

class TOptionTableView {
 public:
  struct TControls {
    TkvDataInspector* Table;
    TvcImageBtn* ExpandButton;
    // The expand button's glyphs: 0 expand, 1 collapse.
    TImageList* Glyphs;
  };
  // The expand button's hints in its two states ("Expand Options F9", "Collapse Options F9").
  struct THints {
    const char* Expand;
    const char* Collapse;
  };

  // Options is the live table, which holds "Show Hints" for both tables.
  TOptionTableView(TOptionTable& Options, const TControls& Controls, const THints& Hints);

  // Flips the expand button's state and expands or collapses every visible row of the table
  // (children of collapsed rows included) to match; one repaint at the end.
  void ToggleExpanded();
  bool Expanded() const;
  // The expand button's glyph and hint as its state says.
  void ShowExpandState();

  // ---- painting and hints ----------------------------------------------------------------------
  // Over a value cell, before the table draws the value.
  void DrawDataCell(TkvInspectorItem* Item, bool Selected, const RECT& Rect);
  // Over a caption cell, after its background and before its text.
  void DrawCaptionCell(TkvInspectorItem* Item, const RECT& Rect);
  // The mouse moved over the table: the hint of the row under it.
  void MouseMoved(int X, int Y);
  // "Show Hints" changed (or was read from the settings): each row's editor carries its row's
  // hint, or none while the hints are off (the table's own hint goes then as well).
  void ShowHintsChanged();

  // A row's list drops down at least as wide as its widest entry: the value column is narrower
  // than the entries of the time formats, the drivers and the character sets.
  static void FitListToEntries(TkvDBCustomComboBox* Combo);

 private:
  TOptionTable& FOptions;
  TControls FControls;
  THints FHints;
  // Where the mouse was when the hint last changed.
  POINT FHintPosition{0, 0};
};
