/*
 * Reads spin-editor values held within the editor's bounds, in fractional or truncated whole form.
 */
#include "app/settings/optionnumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kvcontrols/editors/edits/kvspinedit.h"

double OptionNumber(const TkvDBSpinEdit* Editor) {
  return kvSpinClamp(Editor->Value(), Editor->MinValue(), Editor->MaxValue());
}

int32_t WholeOptionNumber(const TkvDBSpinEdit* Editor) {
  const double Value = OptionNumber(Editor);
  // Checking for NaN first keeps the conversion below defined, since NaN fails every clamp
  // comparison.
  if (std::isnan(Value)) return 0;
  constexpr double Low = std::numeric_limits<int32_t>::min(), High = std::numeric_limits<int32_t>::max();
  // Clamping before the cast keeps out-of-range values, such as 3e9 becoming INT32_MAX,
  // representable in 32 bits.
  return int32_t(std::trunc(std::clamp(Value, Low, High)));
}
