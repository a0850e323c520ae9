#include "platform/forms/core/timer.h"

#include <unordered_map>

#include "platform/forms/core/application.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TTimer)

void TimerTick(UINT_PTR Id);

namespace {

std::unordered_map<UINT_PTR, TTimer*>& TimerTable() {
  static std::unordered_map<UINT_PTR, TTimer*> Table;
  return Table;
}

void TimerProcedure(HWND, UINT, UINT_PTR Id, DWORD) {
  TimerTick(Id);
}

}  // namespace

void TimerTick(UINT_PTR Id) {
  auto& Table = TimerTable();
  auto Where = Table.find(Id);
  if (Where == Table.end()) return;
  TTimer* Timer = Where->second;
  TObjectProtector Guard(Timer);
  ++Timer->FDispatching;
  // Counted back down on every way out: an OnException handler may raise while the failure is
  // reported, and a timer left "in its handler" would resume an old period when it is next
  // enabled instead of counting a new one. The protector keeps a timer freed by its handler
  // until after this has run.
  const TScopeExit Dispatched([Timer] {
    if (--Timer->FDispatching == 0) Timer->FResumeDue = 0;
  });
  try {
    Timer->Timer();
  } catch (...) {
    // A tick comes from the message loop: a failing OnTimer is reported and the timer goes on.
    if (Application) Application->HandleException(Timer);
  }
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  UpdateTimer();
}

TTimer::~TTimer() {
  KillSystemTimer();
}

void TTimer::BeforeDestruction() {
  KillSystemTimer();
  TComponent::BeforeDestruction();
}

void TTimer::KillSystemTimer() {
  if (!FTimerId) return;
  KillTimer(nullptr, FTimerId);
  TimerTable().erase(FTimerId);
  FTimerId = 0;
}

void TTimer::UpdateTimer() {
  KillSystemTimer();
  if (!FEnabled || FInterval == 0 || ComponentState().Contains(csLoading)) return;
  FTimerId = SetTimer(nullptr, 0, FInterval, TimerProcedure);
  if (!FTimerId) throw EOutOfResources("Not enough timers available");
  TimerTable()[FTimerId] = this;
  // Resumed by the handler that paused it: the period goes on where it was. A tick that came due
  // meanwhile fires at once, and the one after it falls on the period again.
  if (FResumeDue != 0) SetTimerDue(nullptr, FTimerId, FResumeDue);
  FResumeDue = 0;
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  if (!Value && FDispatching > 0 && FTimerId) FResumeDue = GetTimerDue(nullptr, FTimerId);
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  FResumeDue = 0;
  UpdateTimer();
}

void TTimer::SetNextTick(uint64_t Tick) {
  if (FTimerId) SetTimerDue(nullptr, FTimerId, Tick);
}

void TTimer::SetOnTimer(const TNotifyEvent& Value) {
  OnTimer = Value;
  FResumeDue = 0;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}
