#include "platform/capture/framepacer.h"

#include "platform/rtl/assertion.h"

void TFramePacer::Start(uint64_t Origin, uint32_t FramesPerSecond) {
  FOrigin = Origin;
  FRate = FramesPerSecond < 1 ? 1 : FramesPerSecond;
  FIndex = 0;
}

uint64_t TFramePacer::Deadline(uint64_t Index) const {
  KORCAM_ASSERT(FRate != 0);
  // Rounded up, so that no frame comes before its exact instant.
  return FOrigin + (Index * 1000 + FRate - 1) / FRate;
}

uint64_t TFramePacer::Next(uint64_t Now) {
  KORCAM_ASSERT(FRate != 0);
  const uint64_t Following = Deadline(FIndex + 1);
  if (Following > Now) {
    ++FIndex;
    return Following;
  }
  // Late: the frame taken now stands for the last one whose deadline has passed, the one at or
  // before Now; the frame after it is on the grid again. Deadline(K) <= Now holds exactly for
  // K * 1000 <= (Now - Origin) * Rate.
  FIndex = (Now - FOrigin) * FRate / 1000;
  return Now;
}
