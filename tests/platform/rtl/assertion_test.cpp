/*
 * Checks that a failed KORCAM_ASSERT ends the process naming its file, line and condition, while a
 * true one passes without stopping.
 */
#include "platform/rtl/assertion.h"

#include <gtest/gtest.h>

namespace {

TEST(AssertionDeathTest, AFailedInvariantAbortsNamingTheFileLineAndCondition) {
#if defined(KORCAM_ASSERTIONS)
  const int Items = 2;
  KORCAM_ASSERT(Items == 2);
  EXPECT_DEATH(KORCAM_ASSERT(Items == 3), "assertion_test\\.cpp:[0-9]+: assertion failed: Items == 3");
#else
  GTEST_SKIP() << "invariants are checked in the sanitised builds only";
#endif
}

}  // namespace
