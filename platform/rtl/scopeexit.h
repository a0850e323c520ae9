#pragma once
// Runs a clean-up when a scope ends, on every way out (return or exception): a turned font, a
// canvas lock, a busy flag, a saved value put back. Dismiss() cancels it, which makes the same
// guard a rollback: armed before the steps that may fail, dismissed once they have all succeeded,
// so it runs only when one of them raised.
//
// A clean-up may itself raise on the normal way out (EndUpdate fires OnChange, and a handler may
// raise): that exception leaves the scope as it would from a plain call. While another exception
// is already leaving the scope, one raised by the clean-up is dropped, so the first failure is the
// one reported and the program does not end.

#include <exception>
#include <utility>

template <class TAction>
class TScopeExit {
 public:
  explicit TScopeExit(TAction Action) : FAction(std::move(Action)), FUncaught(std::uncaught_exceptions()) {}
  ~TScopeExit() noexcept(false) {
    if (FDismissed) return;
    if (std::uncaught_exceptions() == FUncaught) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {
      // Unwinding already: a second exception would end the program (see above).
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

  // The clean-up will not run.
  void Dismiss() noexcept { FDismissed = true; }

 private:
  TAction FAction;
  int FUncaught;
  bool FDismissed = false;
};
