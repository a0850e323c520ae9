// Region data from outside (form resources stream shaped-button regions as RGNDATA): any
// bytes must either be refused or give a region that survives a round trip, and drawing with
// it must stay inside the target.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // RGNDATA is read as 32-bit words: give it an aligned copy.
  std::vector<uint32_t> Words((Size + 3) / 4 + 1, 0);
  if (Size) std::memcpy(Words.data(), Data, Size);
  HRGN Region = ExtCreateRegion(nullptr, DWORD(Size), reinterpret_cast<const RGNDATA*>(Words.data()));
  if (!Region) return 0;

  DWORD Needed = GetRegionData(Region, 0, nullptr);
  std::vector<uint32_t> Copy((Needed + 3) / 4, 0);
  if (GetRegionData(Region, Needed, reinterpret_cast<RGNDATA*>(Copy.data())) != Needed) __builtin_trap();
  HRGN Again = ExtCreateRegion(nullptr, Needed, reinterpret_cast<const RGNDATA*>(Copy.data()));
  if (!Again || !EqualRgn(Region, Again)) __builtin_trap();

  HRGN Clip = CreateRectRgn(-3, -3, 20, 12);
  CombineRgn(Again, Again, Clip, RGN_XOR);
  OffsetRgn(Again, 1, -1);

  HDC Dc = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateBitmap(16, 8, 1, 32, nullptr);
  HGDIOBJ Old = SelectObject(Dc, Bitmap);
  FillRgn(Dc, Region, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  FrameRgn(Dc, Again, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
  SelectClipRgn(Dc, Region);
  PatBlt(Dc, 0, 0, 16, 8, DSTINVERT);
  SelectObject(Dc, Old);
  DeleteDC(Dc);
  DeleteObject(Bitmap);
  DeleteObject(Clip);
  DeleteObject(Again);
  DeleteObject(Region);
  return 0;
}
