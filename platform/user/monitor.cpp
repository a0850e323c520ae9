/*
 * Keeps the back end's monitor rectangles in a mutex-guarded list and answers which monitor a
 * point, rectangle or window belongs to. A monitor handle is its 1-based index into that list, so
 * handles are only meaningful until the list is replaced. Choose picks by the largest shared area,
 * then by which monitor holds a point, then by the fallback in Flags. GetMonitorInfoA builds each
 * work area by cutting the desktop-wide work area to the monitor, and the work-area shorthands
 * read it back through the nearest monitor.
 */
#include "platform/user/monitor.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/gdi/sysmetrics.h"
#include "platform/user/input.h"
#include "platform/user/window.h"

namespace {

// Rects is read and replaced only while Lock is held; an empty Rects stands for a single
// whole-screen monitor.
struct TMonitors {
  std::mutex Lock;
  std::vector<RECT> Rects;
};

TMonitors& Monitors() {
  static TMonitors Instance;
  return Instance;
}

// Handles are 1-based indexes into the list, so a null handle is never a monitor.
HMONITOR HandleOf(size_t Index) {
  return reinterpret_cast<HMONITOR>(uintptr_t(Index + 1));
}

int64_t Area(const RECT& Rect) {
  return Rect.right > Rect.left && Rect.bottom > Rect.top
             ? int64_t(Rect.right - Rect.left) * int64_t(Rect.bottom - Rect.top)
             : 0;
}

RECT Intersection(const RECT& A, const RECT& B) {
  return RECT{std::max(A.left, B.left), std::max(A.top, B.top), std::min(A.right, B.right),
              std::min(A.bottom, B.bottom)};
}

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t Distance(const RECT& A, const RECT& B) {
  const int64_t Dx = std::max<int64_t>({0, int64_t(B.left) - A.right, int64_t(A.left) - B.right});
  const int64_t Dy = std::max<int64_t>({0, int64_t(B.top) - A.bottom, int64_t(A.top) - B.bottom});
  return Dx * Dx + Dy * Dy;
}

HMONITOR Choose(const RECT& Rect, DWORD Flags) {
  // Works on a snapshot copy, so a concurrent SetMonitorRects cannot change the list during the
  // search.
  const std::vector<RECT> List = GetMonitorRects();
  size_t Best = 0;
  int64_t BestArea = 0;
  for (size_t I = 0; I < List.size(); ++I) {
    const int64_t Shared = Area(Intersection(List[I], Rect));
    if (Shared > BestArea) {
      Best = I;
      BestArea = Shared;
    }
  }
  // A point (or any empty rectangle) shares no area with anything, so it always falls through to
  // the containment test below.
  if (BestArea > 0) return HandleOf(Best);
  // An empty rectangle (a point) lies on a monitor when inside it, edges half-open.
  for (size_t I = 0; I < List.size(); ++I)
    if (Rect.left >= List[I].left && Rect.left < List[I].right && Rect.top >= List[I].top &&
        Rect.top < List[I].bottom && Area(Rect) == 0)
      return HandleOf(I);
  // Primary is index 0, which always exists because GetMonitorRects never returns an empty list.
  if (Flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  if (Flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  int64_t BestDistance = INT64_MAX;
  for (size_t I = 0; I < List.size(); ++I)
    if (const int64_t D = Distance(List[I], Rect); D < BestDistance) {
      Best = I;
      BestDistance = D;
    }
  return HandleOf(Best);
}

RECT WorkAreaOf(HMONITOR Monitor) {
  MONITORINFO Info;
  // A stale handle falls back to the primary monitor, which always answers because the list is
  // never empty.
  if (!GetMonitorInfoA(Monitor, &Info)) GetMonitorInfoA(HandleOf(0), &Info);
  return Info.rcWork;
}

}  // namespace

void SetMonitorRects(const std::vector<RECT>& Rects) {
  TMonitors& M = Monitors();
  std::lock_guard<std::mutex> Lock(M.Lock);
  M.Rects.clear();
  // Rectangles with no area are dropped, so a list of only empty rectangles behaves like an empty
  // one.
  for (const RECT& Rect : Rects)
    if (Area(Rect) > 0) M.Rects.push_back(Rect);
}

std::vector<RECT> GetMonitorRects() {
  {
    TMonitors& M = Monitors();
    std::lock_guard<std::mutex> Lock(M.Lock);
    // The lock is released at the end of this block, before the fallback reads the system metrics.
    if (!M.Rects.empty()) return M.Rects;
  }
  return {RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}};
}

HMONITOR MonitorFromPoint(POINT Point, DWORD Flags) {
  return Choose(RECT{Point.x, Point.y, Point.x, Point.y}, Flags);
}

HMONITOR MonitorFromRect(const RECT* Rect, DWORD Flags) {
  // Without a rectangle every flag except MONITOR_DEFAULTTONULL gives the primary monitor.
  if (!Rect) return Flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
  return Choose(*Rect, Flags);
}

HMONITOR MonitorFromWindow(HWND Window, DWORD Flags) {
  if (!Window || !IsWindow(Window)) return Flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
  RECT Bounds{};
  WINDOWPLACEMENT Placement{};
  Placement.length = sizeof(Placement);
  HWND Root = GetAncestor(Window, GA_ROOT);
  // Only the root's minimised state counts; its normal position is used in place of the window's
  // current rectangle.
  if (IsIconic(Root) && GetWindowPlacement(Root, &Placement))
    Bounds = Placement.rcNormalPosition;
  else
    GetWindowRect(Window, &Bounds);
  return Choose(Bounds, Flags);
}

BOOL GetMonitorInfoA(HMONITOR Monitor, MONITORINFO* Info) {
  if (!Info || !Monitor) return FALSE;
  const std::vector<RECT> List = GetMonitorRects();
  // A null handle was rejected above, so the subtraction cannot wrap; a handle past the list's end
  // (the list shrank) fails.
  const size_t Index = size_t(reinterpret_cast<uintptr_t>(Monitor)) - 1;
  if (Index >= List.size()) return FALSE;
  Info->rcMonitor = List[Index];
  // The desktop's bars are known for the whole screen only; each monitor keeps its share.
  const RECT Work = Intersection(List[Index], GetWorkArea());
  // When the work area misses this monitor entirely, the whole monitor rectangle is its work area.
  Info->rcWork = Area(Work) > 0 ? Work : List[Index];
  Info->dwFlags = Index == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

RECT MonitorWorkAreaFromPoint(POINT Point) {
  return WorkAreaOf(MonitorFromPoint(Point, MONITOR_DEFAULTTONEAREST));
}

RECT MonitorWorkAreaFromRect(const RECT& Rect) {
  return WorkAreaOf(MonitorFromRect(&Rect, MONITOR_DEFAULTTONEAREST));
}

RECT MonitorWorkAreaFromWindow(HWND Window) {
  return WorkAreaOf(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST));
}
