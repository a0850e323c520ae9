#pragma once
// What the program takes from a number row's editor. The editor reads a typed number as typed
// until it loses the focus, and the option table writes the row's text back into it whenever it
// paints the row (firing the editor's change), so a number typed past the row's range would reach
// the program and stay there: a translucency of 2055 that hides the window, a font of 800000
// points. The program takes every number within its editor's bounds instead; the row keeps what
// was typed, as a stored text outside the range stays the row's text.

#include <cstdint>

class TkvDBSpinEdit;

// The editor's value within its bounds (an editor without bounds gives its value as it reads).
double OptionNumber(const TkvDBSpinEdit* Editor);

// The same truncated toward zero (2.9 gives 2, -2.9 gives -2) and held within 32 bits; 0 for a
// text that is not a number.
int32_t WholeOptionNumber(const TkvDBSpinEdit* Editor);
