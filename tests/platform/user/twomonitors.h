#pragma once
// Two monitors side by side for a test: a 1280x1024 primary one and a 1024x768 one at its right,
// top edges level, so that the desktop (2304x1024) has a corner below the second monitor that no
// monitor shows. A panel takes the bottom 24 pixels of the desktop, which only the primary
// monitor reaches. The screen, its work area and the monitors come back as they were afterwards.

#include <vector>

#include "platform/gdi/sysmetrics.h"
#include "platform/user/input.h"
#include "platform/user/monitor.h"

class TTwoMonitors {
 public:
  static constexpr RECT Primary{0, 0, 1280, 1024};
  static constexpr RECT Second{1280, 0, 2304, 768};
  static constexpr RECT PrimaryWork{0, 0, 1280, 1000};

  TTwoMonitors()
      : FWidth(GetSystemMetrics(SM_CXSCREEN)),
        FHeight(GetSystemMetrics(SM_CYSCREEN)),
        FWork(GetWorkArea()),
        FMonitors(GetMonitorRects()) {
    GdiSetScreenSize(2304, 1024);
    RECT Work{0, 0, 2304, 1000};
    SystemParametersInfoA(SPI_SETWORKAREA, 0, &Work, 0);
    SetMonitorRects({Primary, Second});
  }
  ~TTwoMonitors() {
    GdiSetScreenSize(FWidth, FHeight);
    SystemParametersInfoA(SPI_SETWORKAREA, 0, &FWork, 0);
    SetMonitorRects(FMonitors.size() == 1 && FMonitors[0].left == 0 && FMonitors[0].top == 0 &&
                            FMonitors[0].right == FWidth && FMonitors[0].bottom == FHeight
                        ? std::vector<RECT>{}
                        : FMonitors);
  }
  TTwoMonitors(const TTwoMonitors&) = delete;
  TTwoMonitors& operator=(const TTwoMonitors&) = delete;

 private:
  int FWidth, FHeight;
  RECT FWork;
  std::vector<RECT> FMonitors;
};
