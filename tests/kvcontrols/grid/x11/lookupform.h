#pragma once
// The lookup form of the X11 test: a borderless form with a lookup combo over a table of colour
// names. No Xlib here: its macros would meet the class library's names.

#include <string>

#include "tests/kvcontrols/grid/x11/gridform.h"

class TkvDBLookupCombo;

namespace X11Test {

// The combo shows a name of the table and keeps its number.
TGridFormHolder MakeLookupForm(TkvDBLookupCombo*& Combo);
// The centre of the combo's button, in screen coordinates.
POINT LookupButtonPoint(TkvDBLookupCombo* Combo);
// A point on the combo's text, left of the button, in screen coordinates.
POINT LookupTextPoint(TkvDBLookupCombo* Combo);
// The combo only picks from its list (its text cannot be typed into).
void LookupUseListStyle(TkvDBLookupCombo* Combo);
// The drop-down is open, and its window.
bool LookupDroppedDown(TkvDBLookupCombo* Combo);
HWND LookupDropDownWindow(TkvDBLookupCombo* Combo);
// The centre of the drop-down's row that shows Name, in screen coordinates ({-1, -1}: none).
POINT LookupRowPoint(TkvDBLookupCombo* Combo, const std::string& Name);
std::string LookupText(TkvDBLookupCombo* Combo);
std::string LookupKey(TkvDBLookupCombo* Combo);

}  // namespace X11Test
