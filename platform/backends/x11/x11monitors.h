#pragma once
// Internal to the X11 back end: the monitors the X server shows the screen on, as the window
// system's monitor list wants them (primary first). A server without the monitor request of the
// resize-and-rotate extension gives an empty list: one monitor, the whole screen.

#include <X11/Xlib.h>

#include <vector>

#include "platform/rtl/wintypes.h"

namespace X11Impl {

std::vector<RECT> QueryMonitors(Display* Server, ::Window Root);

}  // namespace X11Impl
