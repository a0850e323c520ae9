#include "platform/rtl/scopeexit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// What leaves a guarded scope, for each way out and each kind of guard.
struct TExitCase {
  const char* Name;
  bool BodyRaises;      // the guarded steps raise "body"
  bool Dismiss;         // the guard is dismissed after the steps (reached only when they succeed)
  bool CleanUpRaises;   // the clean-up raises "clean-up"
  int ExpectedRuns;     // how often the clean-up ran
  const char* Escaped;  // the message that left the scope (empty: none)
};
constexpr TExitCase ExitCases[] = {
    {"normal way out runs the clean-up", false, false, false, 1, ""},
    {"an exception runs it and goes on", true, false, false, 1, "body"},
    {"a dismissed rollback stays silent on success", false, true, false, 0, ""},
    {"a rollback runs when a step raised before the dismissal", true, true, false, 1, "body"},
    {"a clean-up's exception on the normal way leaves the scope", false, false, true, 1, "clean-up"},
    {"while unwinding, the first exception wins", true, false, true, 1, "body"},
};

TEST(ScopeExit, RunsOnEveryWayOutUnlessDismissed) {
  for (const TExitCase& Case : ExitCases) {
    SCOPED_TRACE(Case.Name);
    int Runs = 0;
    std::string Escaped;
    try {
      TScopeExit Guard([&] {
        ++Runs;
        if (Case.CleanUpRaises) throw std::runtime_error("clean-up");
      });
      if (Case.BodyRaises) throw std::runtime_error("body");
      if (Case.Dismiss) Guard.Dismiss();
    } catch (const std::exception& E) {
      Escaped = E.what();
    }
    EXPECT_EQ(Runs, Case.ExpectedRuns);
    EXPECT_EQ(Escaped, Case.Escaped);
  }
}

TEST(ScopeExit, AGuardInsideAHandlerCleansUpNormally) {
  // Inside a catch block an exception is handled, not unwinding: a clean-up there that raises
  // leaves its scope as on any normal way out.
  std::string Escaped;
  try {
    throw std::runtime_error("first");
  } catch (const std::exception&) {
    try {
      TScopeExit Guard([] { throw std::runtime_error("second"); });
    } catch (const std::exception& E) {
      Escaped = E.what();
    }
  }
  EXPECT_EQ(Escaped, "second");
}

}  // namespace
