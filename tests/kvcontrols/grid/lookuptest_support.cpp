/*
 * Builds the ten colour rows and their in-memory data set, and finds where a lookup combo's open
 * drop-down shows a name. DropDownRowShowing walks the drop-down grid's data link by moving its
 * active record and reading the display field, then puts the active record back. DropDownRowPoint
 * turns such a row into a screen point through the grid's cell rectangle.
 */
#include "platform/db/field.h"
#include "tests/kvcontrols/grid/databasetest.h"
#include "tests/kvcontrols/grid/lookuptest.h"

namespace FormsTest {

const std::vector<TColorRow>& LookupColors() {
  // A function-local static: it is built on the first call, and every caller gets the same list by
  // reference.
  static const std::vector<TColorRow> Rows{{1, "Red"},   {2, "Green"},  {3, "Blue"},  {4, "Grey"},
                                           {5, "Black"}, {6, "White"},  {7, "Amber"}, {8, "Olive"},
                                           {9, "Navy"},  {10, "Maroon"}};
  return Rows;
}

std::vector<TColorRow> FirstLookupColors(size_t Count) {
  // Count must be at most the ten rows. For example, a Count of 3 gives Red, Green and Blue.
  return std::vector<TColorRow>(LookupColors().begin(), LookupColors().begin() + std::ptrdiff_t(Count));
}

TMemoryDataSet* MakeColorSet(TComponent* Owner, const std::vector<TColorRow>& Rows) {
  std::vector<std::vector<TFieldValue>> Values;
  // Each row becomes one record whose values are in field order, ID first and then Name.
  for (const auto& [Id, Name] : Rows) Values.push_back({Id, Name});
  return MakeMemorySet(Owner, {{"ID", ftInteger}, {"Name", ftString, 20}}, Values);
}

int DropDownRowShowing(TkvDBLookupCombo* Combo, const std::string& Name) {
  TkvPopupGrid* Grid = Combo->Grid();
  TkvGridDataLink* Link = Grid->DataLink();
  // The active record is restored after the search, so the grid is left on the row it showed.
  const int Saved = Link->ActiveRecord();
  int Found = -1;
  // Rows are the link's buffer rows, 0 to RecordCount-1, not record numbers. The search stops at
  // the first match, so on duplicate names the first row wins.
  for (int Row = 0; Row < Link->RecordCount() && Found < 0; ++Row) {
    Link->SetActiveRecord(Row);
    if (Grid->DisplayField->Text() == Name) Found = Row;
  }
  Link->SetActiveRecord(Saved);
  return Found;
}

POINT DropDownRowPoint(TkvDBLookupCombo* Combo, int Row) {
  TkvPopupGrid* Grid = Combo->Grid();
  // Column 0, with the title rows skipped. If TitleOffset is 1, data row 2 is grid row 3.
  const RECT Cell = Grid->CellRect(0, Row + Grid->TitleOffset());
  return Grid->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
}

}  // namespace FormsTest
