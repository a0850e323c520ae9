// Monitors: which monitor a point, a rectangle or a window is on, each monitor's work area, and
// a window maximised on the second of two monitors of different sizes.

#include "platform/user/monitor.h"

#include <gtest/gtest.h>

#include "platform/user/user.h"
#include "tests/platform/user/messagelog.h"
#include "tests/platform/user/twomonitors.h"

namespace UserTest {
namespace {

class MonitorTest : public TUserTest {};

bool SameRect(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

RECT MonitorOf(HMONITOR Monitor) {
  MONITORINFO Info;
  EXPECT_TRUE(GetMonitorInfoA(Monitor, &Info));
  return Info.rcMonitor;
}

TEST_F(MonitorTest, PointsAndRectanglesFindTheirMonitor) {
  TTwoMonitors Monitors;
  struct TCase {
    const char* Name;
    RECT Rect;  // a point when empty
    DWORD Flags;
    const RECT* Expected;  // null: no monitor
  };
  const TCase Cases[] = {
      {"point on the primary", {10, 10, 10, 10}, MONITOR_DEFAULTTONULL, &TTwoMonitors::Primary},
      {"point on the second's left edge", {1280, 0, 1280, 0}, MONITOR_DEFAULTTONULL, &TTwoMonitors::Second},
      {"point below the second: no monitor shows it", {2000, 900, 2000, 900}, MONITOR_DEFAULTTONULL, nullptr},
      {"the same point, nearest", {2000, 900, 2000, 900}, MONITOR_DEFAULTTONEAREST, &TTwoMonitors::Second},
      {"the same point, primary", {2000, 900, 2000, 900}, MONITOR_DEFAULTTOPRIMARY, &TTwoMonitors::Primary},
      {"point left of the desktop, nearest",
       {-500, 300, -500, 300},
       MONITOR_DEFAULTTONEAREST,
       &TTwoMonitors::Primary},
      {"point far right, nearest", {5000, 100, 5000, 100}, MONITOR_DEFAULTTONEAREST, &TTwoMonitors::Second},
      {"rectangle mostly on the second",
       {1200, 100, 1600, 300},
       MONITOR_DEFAULTTONULL,
       &TTwoMonitors::Second},
      {"rectangle mostly on the primary",
       {900, 100, 1400, 300},
       MONITOR_DEFAULTTONULL,
       &TTwoMonitors::Primary},
      {"rectangle of a removed third monitor",
       {3000, 0, 3800, 600},
       MONITOR_DEFAULTTONEAREST,
       &TTwoMonitors::Second},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const bool Point = Case.Rect.left == Case.Rect.right;
    HMONITOR Found = Point ? MonitorFromPoint(POINT{Case.Rect.left, Case.Rect.top}, Case.Flags)
                           : MonitorFromRect(&Case.Rect, Case.Flags);
    if (!Case.Expected) {
      EXPECT_EQ(Found, nullptr);
      continue;
    }
    ASSERT_NE(Found, nullptr);
    EXPECT_TRUE(SameRect(MonitorOf(Found), *Case.Expected));
  }
}

// The desktop's panel is cut to each monitor; the primary one says so.
TEST_F(MonitorTest, EachMonitorHasItsShareOfTheWorkArea) {
  TTwoMonitors Monitors;
  MONITORINFO Info;
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL), &Info));
  EXPECT_TRUE(SameRect(Info.rcWork, TTwoMonitors::PrimaryWork));
  EXPECT_EQ(Info.dwFlags, MONITORINFOF_PRIMARY);
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{1500, 0}, MONITOR_DEFAULTTONULL), &Info));
  EXPECT_TRUE(SameRect(Info.rcWork, TTwoMonitors::Second));
  EXPECT_EQ(Info.dwFlags, 0u);
  // A handle kept from before the monitors changed names no monitor now.
  HMONITOR Second = MonitorFromPoint(POINT{1500, 0}, MONITOR_DEFAULTTONULL);
  SetMonitorRects({TTwoMonitors::Primary});
  EXPECT_FALSE(GetMonitorInfoA(Second, &Info));
  SetMonitorRects({TTwoMonitors::Primary, TTwoMonitors::Second});
}

// Maximised on the second monitor, a window fills that monitor, not the desktop's top left
// corner nor the whole desktop; minimised there, it still counts as on it.
TEST_F(MonitorTest, AWindowMaximisesOnItsOwnMonitor) {
  TTwoMonitors Monitors;
  HWND Window = CreateTestWindow(0, WS_OVERLAPPEDWINDOW, 1400, 100, 300, 200);
  ASSERT_NE(Window, nullptr);
  ShowWindow(Window, SW_SHOWMAXIMIZED);
  RECT Client{};
  GetClientRect(Window, &Client);
  POINT Corner{0, 0};
  ClientToScreen(Window, &Corner);
  EXPECT_GE(Corner.x, TTwoMonitors::Second.left);
  EXPECT_LT(Corner.x + Client.right, TTwoMonitors::Second.right + 1);
  EXPECT_LE(Corner.y + Client.bottom, TTwoMonitors::Second.bottom);
  EXPECT_GT(Client.right, 900);
  ShowWindow(Window, SW_MINIMIZE);
  EXPECT_TRUE(SameRect(MonitorOf(MonitorFromWindow(Window, MONITOR_DEFAULTTONULL)), TTwoMonitors::Second));
  DestroyWindow(Window);
}

}  // namespace
}  // namespace UserTest
