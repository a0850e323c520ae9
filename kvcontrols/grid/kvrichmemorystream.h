#pragma once
// The memory stream every transfer of rich text in the library's rich edit goes through: its
// capacity grows in steps of 128 KiB, so a large document does not move its memory at every chunk.

#include <cstdint>

#include "platform/rtl/streams.h"

class TkvRichMemoryStream : public TMemoryStream {
 public:
  static constexpr int64_t Step = 0x20000;

 protected:
  void* Realloc(int64_t& NewCapacity) override;
};
