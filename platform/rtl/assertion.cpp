#include "platform/rtl/assertion.h"

#include <cstdio>
#include <cstdlib>

void KorcamAssertionFailed(const char* Condition, const char* File, int Line) noexcept {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", File, Line, Condition);
  std::fflush(stderr);
  std::abort();
}
