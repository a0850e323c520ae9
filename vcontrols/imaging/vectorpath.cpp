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
  static TvcVectorPath path = TvcVectorPath::Widest;
  return path;
}

}  // namespace

TvcVectorPath vcVectorPath() {
  static const TvcVectorPath available = ProcessorPath();
  return std::min(available, ChosenPath());
}

bool vcUseWidePath() {
  return vcVectorPath() >= TvcVectorPath::Wide;
}

TvcVectorPath vcSetVectorPath(TvcVectorPath Path) {
  const TvcVectorPath previous = ChosenPath();
  ChosenPath() = Path;
  return previous;
}
