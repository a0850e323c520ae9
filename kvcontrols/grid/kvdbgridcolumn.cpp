/*
 * Answers a grid column's width, label, read-only flag and group either from the dataset field
 * named by the column or from the grid's selected-entry list, depending on the grid's
 * ColumnsFromFields setting. Placeholder columns report zero width and an empty label, and ignore
 * footer values. Field lookups go through FieldNamed, which may yield null.
 */
#include "kvcontrols/grid/kvdbgridcolumn.h"

#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

KORCAM_REGISTER_CLASS(TkvColumn)
KORCAM_REGISTER_CLASS(TkvCacheColInfoItem)

namespace {

// Yields null when the grid's data link has no dataset, so every caller falls back to zero or an
// empty label.
TField* FieldNamed(const TkvCustomDBGrid* Grid, const std::string& Name) {
  TDataSet* DataSet = Grid->DataLink()->DataSet();
  return DataSet ? DataSet->FindField(Name) : nullptr;
}

}  // namespace

TkvColumn::TkvColumn(TkvCustomDBGrid* Grid, const std::string& FieldName, bool Placeholder)
    : FGrid(Grid), FFieldName(FieldName), FPlaceholder(Placeholder) {}

TkvColumn::~TkvColumn() = default;

int32_t TkvColumn::DisplayWidth() const {
  if (FPlaceholder) return 0;
  TField* Field = FieldNamed(FGrid, FFieldName);
  // With columns taken from fields, the width is the field's own, or zero when no field has that
  // name.
  if (FGrid->ColumnsFromFields()) return Field ? Field->DisplayWidth() : 0;
  // A width part that is not a number reads as the field's own width: a column list from outside
  // never makes reading a column fail.
  std::string WidthText = "\x01";
  GetSelectedEntryPart(FGrid->Selected(), FFieldName, kvSelectedWidth, WidthText);
  int Width = 0;
  if (kvSelectedWidthOf("\t" + WidthText, Width)) return Width;
  return Field ? Field->DisplayWidth() : 0;
}

std::string TkvColumn::DisplayLabel() const {
  if (FPlaceholder) return std::string();
  if (FGrid->ColumnsFromFields()) {
    TField* Field = FieldNamed(FGrid, FFieldName);
    return Field ? Field->DisplayLabel() : std::string();
  }
  std::string Title;
  GetSelectedEntryPart(FGrid->Selected(), FFieldName, kvSelectedTitle, Title);
  return Title;
}

bool TkvColumn::ReadOnly() const {
  std::string Flag;
  GetSelectedEntryPart(FGrid->Selected(), FFieldName, kvSelectedReadOnly, Flag);
  // Only the exact text T marks the column read-only; an empty or any other flag reads as
  // editable.
  return Flag == "T";
}

std::string TkvColumn::GroupName() const {
  std::string Group;
  GetSelectedEntryPart(FGrid->Selected(), FFieldName, kvSelectedGroup, Group);
  return Group;
}

void TkvColumn::SetFooterValue(const std::string& Value) {
  // Setting the same value again skips the footer invalidation, so repeated updates cause no
  // repaint.
  if (FPlaceholder || FFooterValue == Value) return;
  FFooterValue = Value;
  FGrid->InvalidateFooter();
}
