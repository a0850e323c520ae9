#pragma once
// Monitors: the parts of the desktop that each physical screen shows. The desktop window spans
// them all (the virtual screen); each monitor has its own work area, the monitor less the bars a
// desktop reserves (the back end's work area, cut to the monitor). The first monitor set is the
// primary one, the screen that Screen.Width and Screen.Height describe. Pop-ups, dialogs and
// maximised windows keep to the monitor they belong to, so that nothing opens in the dead corner
// that two monitors of different sizes leave in the virtual screen.

#include <vector>

#include "platform/user/winuser.h"

KORCAM_DECLARE_HANDLE(HMONITOR);

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  RECT rcMonitor{};
  RECT rcWork{};
  DWORD dwFlags = 0;
};

// The back end's monitors, primary first. An empty list means one monitor: the whole screen.
void SetMonitorRects(const std::vector<RECT>& Monitors);
std::vector<RECT> GetMonitorRects();

// The monitor holding the point, or that shares the largest area with the rectangle; otherwise
// as Flags says: null, the primary one, or the nearest one.
HMONITOR MonitorFromPoint(POINT Point, DWORD Flags);
HMONITOR MonitorFromRect(const RECT* Rect, DWORD Flags);
// A minimised window counts with its normal bounds.
HMONITOR MonitorFromWindow(HWND Window, DWORD Flags);
// FALSE for a handle that names no monitor (the monitors changed since it was taken).
BOOL GetMonitorInfoA(HMONITOR Monitor, MONITORINFO* Info);

// Shorthands: the work area of the monitor nearest a point, a rectangle or a window (the primary
// monitor's for no window).
RECT MonitorWorkAreaFromPoint(POINT Point);
RECT MonitorWorkAreaFromRect(const RECT& Rect);
RECT MonitorWorkAreaFromWindow(HWND Window);
