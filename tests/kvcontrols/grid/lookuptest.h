#pragma once
// What the lookup combo's tests share, on the headless screen and on the X server: the colour
// names they look keys up in, ten (ID, Name) rows whose name order differs from their ID order, and
// where the open drop-down shows a row. No Xlib here: the X11 lookup form includes it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "kvcontrols/grid/kvdblookupcombo.h"
#include "platform/db/memorydataset.h"

namespace FormsTest {

using TColorRow = std::pair<int, std::string>;

// IDs 1 to 10: Red, Green, Blue, Grey, Black, White, Amber, Olive, Navy, Maroon.
const std::vector<TColorRow>& LookupColors();
// The first Count rows of LookupColors().
std::vector<TColorRow> FirstLookupColors(size_t Count);
// An open in-memory data set of Rows with the fields ID and Name (20 characters), on its first
// record, owned by Owner.
TMemoryDataSet* MakeColorSet(TComponent* Owner, const std::vector<TColorRow>& Rows);

// The data row of Combo's drop-down whose shown field reads Name (-1: none shows it).
int DropDownRowShowing(TkvDBLookupCombo* Combo, const std::string& Name);
// The middle of that data row, in screen coordinates.
POINT DropDownRowPoint(TkvDBLookupCombo* Combo, int Row);

}  // namespace FormsTest
