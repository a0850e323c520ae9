#pragma once
// TTimer: OnTimer every Interval milliseconds while Enabled, from the message loop.
//
// The semantics code relies on:
// - setting Enabled to true on a running timer changes nothing (the countdown goes on);
// - ticks keep the period: a slow handler does not stretch it, and a handler that disables its
//   own timer while it works and enables it again before it returns does not either (the next
//   tick comes when it would have come, at once when the work took longer); disabled and enabled
//   from anywhere else, the timer starts a new countdown;
// - setting a different Interval restarts the countdown; the same Interval changes nothing;
// - Interval 0 never fires;
// - ticks are low-priority messages and never pile up: at most one is pending at a time, so a
//   slow handler misses ticks rather than running them back to back;
// - a handler that processes messages (Application->ProcessMessages) can be entered again by
//   the next tick unless it guards itself.
// Time comes from the clock service, so a test's manual clock drives timers.

#include <cstdint>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/rtl/wintypes.h"

class TTimer : public TComponent {
  KORCAM_CLASS(TTimer, TComponent)

 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  void BeforeDestruction() override;

  PROPERTY(bool, Enabled, true)
  PROPERTY(uint32_t, Interval, 1000)
  EVENT(TNotifyEvent, OnTimer)

 public:
  // Assigns OnTimer and restarts the countdown, as assigning the handler does in the class
  // library (assigning the field directly does not restart it).
  void SetOnTimer(const TNotifyEvent& Value);
  // True while the window system's timer runs.
  bool Running() const { return FTimerId != 0; }
  // Moves the next tick of a running timer to the clock tick Tick (Clock().TickCount()), for a
  // handler that keeps deadlines of its own, finer than whole milliseconds (the preview's frame
  // rate); the ticks after it follow Interval apart until it is moved again. A timer that is not
  // running ignores it.
  void SetNextTick(uint64_t Tick);
  void Loaded() override;

 protected:
  // Fires OnTimer; descendants extend it.
  virtual void Timer();

 private:
  friend void TimerTick(UINT_PTR Id);
  void UpdateTimer();
  void KillSystemTimer();
  UINT_PTR FTimerId = 0;
  // Handlers of this timer running now (they may nest), and the tick the timer was due at next
  // when its handler disabled it.
  int FDispatching = 0;
  uint64_t FResumeDue = 0;
};
