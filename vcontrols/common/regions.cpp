#include "vcontrols/common/regions.h"

#include <cstring>

#include "platform/gdi/region.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtlconsts.h"

std::vector<uint8_t> CaptureRegionBytes(HRGN Region) {
  if (!Region) return {};
  const DWORD Size = GetRegionData(Region, 0, nullptr);
  if (Size == 0) return {};
  // Region data is read as 32-bit words: build it in aligned memory.
  std::vector<uint32_t> Words((Size + 3) / 4);
  if (GetRegionData(Region, Size, reinterpret_cast<RGNDATA*>(Words.data())) != Size) return {};
  std::vector<uint8_t> Bytes(Size);
  std::memcpy(Bytes.data(), Words.data(), Size);
  return Bytes;
}

HRGN RegionFromBytes(const std::vector<uint8_t>& Bytes) {
  if (Bytes.empty()) return nullptr;
  std::vector<uint32_t> Words((Bytes.size() + 3) / 4, 0);
  std::memcpy(Words.data(), Bytes.data(), Bytes.size());
  return ExtCreateRegion(nullptr, DWORD(Bytes.size()), reinterpret_cast<const RGNDATA*>(Words.data()));
}

void WriteRegionBytes(TStream& Stream, const std::vector<uint8_t>& Bytes) {
  const int32_t Count = int32_t(Bytes.size());
  uint8_t Header[4] = {uint8_t(Count), uint8_t(Count >> 8), uint8_t(Count >> 16), uint8_t(Count >> 24)};
  Stream.WriteBuffer(Header, 4);
  if (Count) Stream.WriteBuffer(Bytes.data(), Count);
}

std::vector<uint8_t> ReadRegionBytes(TStream& Stream) {
  uint8_t Header[4];
  Stream.ReadBuffer(Header, 4);
  const int32_t Count = int32_t(uint32_t(Header[0]) | uint32_t(Header[1]) << 8 | uint32_t(Header[2]) << 16 |
                                uint32_t(Header[3]) << 24);
  if (Count == 0) return {};
  // Check the count against what is there before making room for it: the bytes come from a
  // form file.
  if (Count < 0 || Count > Stream.Size() - Stream.Position()) throw EReadError(SReadError);
  std::vector<uint8_t> Bytes(static_cast<size_t>(Count));
  Stream.ReadBuffer(Bytes.data(), Count);
  return Bytes;
}
