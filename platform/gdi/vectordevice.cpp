/*
 * Creates DCs that draw through a vector device and answers the printer escapes for them. A handle
 * that is not a DC, or a DC without a vector device, gets 0 for every escape. The page size and
 * the printing offset come from GetDeviceCaps on the same DC.
 */
#include "platform/gdi/vectordevice.h"

#include <cstring>
#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/sysmetrics.h"

TVectorDevice::~TVectorDevice() = default;

HDC GdiCreateVectorDC(TVectorDevice* Device) {
  auto Context = std::make_unique<TDC>(OBJ_DC);
  Context->SetVectorDevice(Device);
  return GdiHandleAs<HDC>(GdiAddObject(std::move(Context)));
}

int Escape(HDC DC, int Escape, int InSize, const char* In, void* Out) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Context->VectorDevice()) return 0;
  switch (Escape) {
    case QUERYESCSUPPORT: {
      if (InSize < int(sizeof(int)) || !In) return 0;
      int Asked = 0;
      // The int is copied out with memcpy, so In need not be aligned; the answer is 1 only for the
      // three escapes handled here.
      std::memcpy(&Asked, In, sizeof Asked);
      return Asked == GETPHYSPAGESIZE || Asked == GETPRINTINGOFFSET || Asked == QUERYESCSUPPORT;
    }
    case GETPHYSPAGESIZE:
      if (!Out) return -1;
      *static_cast<POINT*>(Out) = POINT{GetDeviceCaps(DC, PHYSICALWIDTH), GetDeviceCaps(DC, PHYSICALHEIGHT)};
      return 1;
    case GETPRINTINGOFFSET:
      if (!Out) return -1;
      *static_cast<POINT*>(Out) =
          POINT{GetDeviceCaps(DC, PHYSICALOFFSETX), GetDeviceCaps(DC, PHYSICALOFFSETY)};
      return 1;
    default:
      return 0;
  }
}
