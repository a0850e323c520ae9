#pragma once
// The colour of the window's status panels, also the bar painted between caption and value of
// the option tables' rows: one light blue ties the two together.

#include "platform/gdi/colors.h"

constexpr TColor ShellPanelColor = TColor(0xFBDDB5);
