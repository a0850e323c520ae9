#pragma once
// Internal to the X11 back end: the desktop services it offers the class library while it runs
// (see desktopservices.h) -- the clipboard store over the CLIPBOARD selection, the tray over
// the system-tray protocol, and whether a compositing manager shows translucent windows. Made when the back
// end starts, which installs them; destroying it removes them again (only where they are still the installed
// ones).

#include <memory>

class TClipboardStore;
class TNotifyArea;
class TWindowEffects;

namespace X11Impl {

class TX11Desktop {
 public:
  TX11Desktop();
  ~TX11Desktop();
  TX11Desktop(const TX11Desktop&) = delete;
  TX11Desktop& operator=(const TX11Desktop&) = delete;

 private:
  std::unique_ptr<TClipboardStore> FClipboard;
  std::unique_ptr<TNotifyArea> FTray;
  std::unique_ptr<TWindowEffects> FEffects;
};

}  // namespace X11Impl
