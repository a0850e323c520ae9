#pragma once
// The row kernels of the pixel effects are written once as plain loops and compiled twice: for
// the baseline instruction set and, on x86-64, for AVX2, where the compiler turns the same
// loops into 32-byte vector code. Each effect picks the variant once per call. Only integer
// kernels are compiled twice, so both variants give the same bytes by construction; the tests
// run both against the reference implementations.
//
// A few kernels whose arithmetic the 32-byte units do poorly (the sponge's generator: 64-bit
// multiplies) have a third form for the 64-byte units (AVX-512: F, DQ, VL, BW), chosen the same
// way where the processor has them.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VC_HAS_WIDE_PATH 1
#define VC_WIDE_TARGET __attribute__((target("avx2")))
#define VC_WIDEST_TARGET __attribute__((target("avx2,avx512f,avx512dq,avx512vl,avx512bw,bmi,bmi2,popcnt")))
#else
#define VC_HAS_WIDE_PATH 0
#define VC_WIDE_TARGET
#define VC_WIDEST_TARGET
#endif

#define VC_KERNEL inline __attribute__((always_inline))

// In order of width: a path stands for itself and every narrower one.
enum class TvcVectorPath { Plain, Wide, Widest };

// The widest path the processor can run that nothing forced narrower.
TvcVectorPath vcVectorPath();
// Wide or wider.
bool vcUseWidePath();
// Tests and benchmarks: run every effect on at most the given path (a path the processor
// cannot run falls back to the next narrower one). Returns the previous choice.
TvcVectorPath vcSetVectorPath(TvcVectorPath Path);
