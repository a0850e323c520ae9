/*
 * Rounds each requested capacity up to a multiple of Step (1 byte becomes 131072), frees the
 * buffer at zero, and throws when allocation fails.
 */
#include "kvcontrols/grid/kvrichmemorystream.h"

#include <cstdlib>

void* TkvRichMemoryStream::Realloc(int64_t& NewCapacity) {
  if (NewCapacity > 0) NewCapacity = (NewCapacity + Step - 1) / Step * Step;
  if (NewCapacity == 0) {
    std::free(OwnedMemory());
    return nullptr;
  }
  void* Memory =
      OwnedMemory() ? std::realloc(OwnedMemory(), size_t(NewCapacity)) : std::malloc(size_t(NewCapacity));
  if (!Memory) throw EStreamError("Out of memory while expanding memory stream");
  return Memory;
}
