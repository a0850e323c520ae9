#pragma once
// The column objects of a data grid. TkvColumn stands for one data column: it holds the field
// name and the footer text, and reads its width, title, read-only flag and group from the grid
// (from the data set's field, or from the column's Selected entry). A grid also keeps a
// placeholder column, handed out for a column that does not exist: it reads empty and ignores
// writes. TkvCacheColInfoItem is the per-column cache of the ControlType entry that painting
// reads instead of searching the list for every cell.

#include <cstdint>
#include <string>

#include "kvcontrols/grid/kvdbgridcontroltype.h"
#include "platform/classes/object.h"

class TkvCustomDBGrid;
class TWinControl;

class TkvColumn : public TObject {
  KORCAM_CLASS(TkvColumn, TObject)

 public:
  // Placeholder: the grid's stand-in for a column that does not exist.
  TkvColumn(TkvCustomDBGrid* Grid, const std::string& FieldName, bool Placeholder = false);
  ~TkvColumn() override;

  TkvCustomDBGrid* Grid() const { return FGrid; }
  const std::string& FieldName() const { return FFieldName; }
  bool IsPlaceholder() const { return FPlaceholder; }

  // In characters: the field's DisplayWidth while the grid shows the data set's fields, else the
  // entry's width part. A width part that is not a number reads as the field's width (or 0
  // without a field): a column list from outside never makes reading a column fail.
  int32_t DisplayWidth() const;
  // The field's DisplayLabel while the grid shows the data set's fields, else the entry's title.
  std::string DisplayLabel() const;
  // The entry's read-only part is exactly "T".
  bool ReadOnly() const;
  std::string GroupName() const;
  const std::string& FooterValue() const { return FFooterValue; }
  // Repaints the footer when the text changed; the placeholder ignores it.
  void SetFooterValue(const std::string& Value);

 private:
  TkvCustomDBGrid* FGrid;
  std::string FFieldName;
  std::string FFooterValue;
  bool FPlaceholder;
};

class TkvCacheColInfoItem : public TObject {
  KORCAM_CLASS(TkvCacheColInfoItem, TObject)

 public:
  TkvCacheColInfoItem() = default;

  // The entry's kind word and the rest of the line.
  std::string Kind;
  std::string Parameters;
  TkvCellKind CellKind = TkvCellKind::None;
  // The control found for an editor kind (none for the others).
  TWinControl* Control = nullptr;
  // The second parameter of an editor kind is "T": every row shows a painted copy of the control.
  bool PaintAlways = false;
  // The column's first data row had a white background at the last paint (the row-line painter
  // keeps it for the current-cell underline).
  bool FirstRowWhite = true;
};
