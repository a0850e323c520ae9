/*
 * Picks at run time which compiled variant of the row kernels runs: the processor is probed once
 * and the result cached, a settable choice (Widest by default) caps it, and vcVectorPath answers
 * the narrower of the two.
 */
#include "vcontrols/imaging/vectorpath.h"

#include <algorithm>

namespace {

TvcVectorPath ProcessorPath() {
#if VC_HAS_WIDE_PATH
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return TvcVectorPath::Plain;
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("bmi2"))
    return TvcVectorPath::Widest;
  return TvcVectorPath::Wide;
#else
  return TvcVectorPath::Plain;
#endif
}

TvcVectorPath& ChosenPath() {
  static TvcVectorPath Path = TvcVectorPath::Widest;
  return Path;
}

}  // namespace

TvcVectorPath vcVectorPath() {
  static const TvcVectorPath Available = ProcessorPath();
  // The enum is ordered by width, so min caps the path: a choice of Widest on a processor with
  // only AVX2 gives Wide.
  return std::min(Available, ChosenPath());
}

bool vcUseWidePath() {
  return vcVectorPath() >= TvcVectorPath::Wide;
}

TvcVectorPath vcSetVectorPath(TvcVectorPath Path) {
  const TvcVectorPath Previous = ChosenPath();
  ChosenPath() = Path;
  return Previous;
}
