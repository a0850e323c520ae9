#pragma once
// KORCAM_ASSERT(Condition): an invariant the code relies on. In the checked builds (sanitised,
// thread-sanitised and fuzzing; the build defines KORCAM_ASSERTIONS) a false condition prints the
// file, the line and the condition and aborts, so a sanitiser run, a test or a fuzzer stops at
// the first broken invariant instead of running on into a later, harder fault. In the release
// build the condition is not evaluated (it must have no effect the program needs).

#if defined(KORCAM_ASSERTIONS)
#define KORCAM_ASSERT(Condition) \
  ((Condition) ? static_cast<void>(0) : ::KorcamAssertionFailed(#Condition, __FILE__, __LINE__))
#else
#define KORCAM_ASSERT(Condition) static_cast<void>(sizeof(!(Condition)))
#endif

// Prints "File:Line: assertion failed: Condition" on standard error and aborts.
[[noreturn]] void KorcamAssertionFailed(const char* Condition, const char* File, int Line) noexcept;
