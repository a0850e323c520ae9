// Region bytes as image buttons stream them ("RegionData": a count, then region data): any
// bytes must be refused or give a region that survives a round trip through its region data and
// its streamed form. The same bytes also make a small picture, whose region must cover exactly
// the pixels that differ from the key colour.

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "vcontrols/common/regions.h"
#include "vcontrols/imaging/keyeddraw.h"

namespace {

void CheckStreamedRegion(const uint8_t* Data, size_t Size) {
  TMemoryStream Stream;
  if (Size) Stream.WriteBuffer(Data, int32_t(Size));
  Stream.SetPosition(0);
  std::vector<uint8_t> Bytes;
  try {
    Bytes = ReadRegionBytes(Stream);
  } catch (const EReadError&) {
    return;
  }
  HRGN Region = RegionFromBytes(Bytes);
  if (!Region) return;
  const std::vector<uint8_t> Captured = CaptureRegionBytes(Region);
  HRGN Again = RegionFromBytes(Captured);
  if (!Again || !EqualRgn(Region, Again)) __builtin_trap();

  TMemoryStream Written;
  WriteRegionBytes(Written, Captured);
  Written.SetPosition(0);
  if (ReadRegionBytes(Written) != Captured) __builtin_trap();
  DeleteObject(Again);
  DeleteObject(Region);
}

void CheckPictureRegion(const uint8_t* Data, size_t Size) {
  if (Size < 3) return;
  const int32_t Width = Data[0] % 17 + 1, Height = Data[1] % 9 + 1;
  const TColor Key = Data[2] & 1 ? TColor(-1) : TColor(Data[2] & 0x0F);
  std::vector<uint8_t> Pixels(size_t(vcRowSize(Width)) * size_t(Height), 0);
  const TvcRaster Image{Pixels.data(), Width, Height, vcRowSize(Width)};
  // Few distinct colours, so that runs and key pixels occur.
  size_t Next = 3;
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      const uint8_t Value = Next < Size ? Data[Next++] & 0x03 : 0;
      Image.At(X, Y)[0] = Value;
    }
  HRGN Region = RegionFromRaster(Image, Key);
  const TColor Resolved = Key == -1 ? PixelToColor(ReadPixel(Image.Pixels)) : Key;
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      const bool Expected = PixelToColor(ReadPixel(Image.At(X, Y))) != Resolved;
      const bool Inside = Region && PtInRegion(Region, X, Y);
      if (Inside != Expected) __builtin_trap();
    }
  if (Region) {
    RECT Box;
    GetRgnBox(Region, &Box);
    if (Box.left < 0 || Box.top < 0 || Box.right > Width || Box.bottom > Height) __builtin_trap();
    DeleteObject(Region);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  CheckStreamedRegion(Data, Size);
  CheckPictureRegion(Data, Size);
  return 0;
}
