#include "platform/backends/x11/x11monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace X11Impl {

std::vector<RECT> QueryMonitors(Display* Server, ::Window Root) {
  std::vector<RECT> Result;
  int EventBase = 0, ErrorBase = 0, Major = 0, Minor = 0;
  if (!XRRQueryExtension(Server, &EventBase, &ErrorBase) || !XRRQueryVersion(Server, &Major, &Minor))
    return Result;
  // Monitors came with version 1.5.
  if (Major < 1 || (Major == 1 && Minor < 5)) return Result;
  int Count = 0;
  XRRMonitorInfo* Monitors = XRRGetMonitors(Server, Root, True, &Count);
  if (!Monitors) return Result;
  for (int I = 0; I < Count; ++I) {
    const XRRMonitorInfo& M = Monitors[I];
    if (M.width <= 0 || M.height <= 0) continue;
    RECT Rect{M.x, M.y, M.x + M.width, M.y + M.height};
    // The primary monitor goes first: centred windows and the screen's size are its.
    if (M.primary)
      Result.insert(Result.begin(), Rect);
    else
      Result.push_back(Rect);
  }
  XRRFreeMonitors(Monitors);
  return Result;
}

}  // namespace X11Impl
