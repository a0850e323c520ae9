/*
 * Pen objects behind HPEN handles. Factory functions build TPenObject values for solid, null and
 * DC-colour pens. CreatePen normalises a style, width and colour into a new object and registers
 * it in the GDI object table. CreatePenIndirect and ExtCreatePen translate their inputs into a
 * CreatePen call, and GetObjectInfo reports a pen back as a LOGPEN.
 */
#include "platform/gdi/pen.h"

#include <cstring>

#include "platform/gdi/brush.h"

std::unique_ptr<TPenObject> TPenObject::Solid(COLORREF Color) {
  auto Pen = std::make_unique<TPenObject>();
  Pen->Color = Color;
  return Pen;
}

std::unique_ptr<TPenObject> TPenObject::Null() {
  auto Pen = std::make_unique<TPenObject>();
  Pen->Style = PS_NULL;
  return Pen;
}

std::unique_ptr<TPenObject> TPenObject::DCPen() {
  auto Pen = std::make_unique<TPenObject>();
  Pen->FollowsDCColor = true;
  return Pen;
}

// With no buffer this returns the size the caller must supply, and a buffer smaller than a LOGPEN
// gets nothing and 0. The width goes in the point's x, with y left at 0.
int TPenObject::GetObjectInfo(int Size, void* Buffer) const {
  if (!Buffer) return int(sizeof(LOGPEN));
  if (Size < int(sizeof(LOGPEN))) return 0;
  LOGPEN Pen{UINT(Style), POINT{Width, 0}, Color};
  std::memcpy(Buffer, &Pen, sizeof(Pen));
  return int(sizeof(LOGPEN));
}

TPenObject* GdiGetPen(HPEN Pen) {
  return GdiGetObjectAs<TPenObject>(Pen, OBJ_PEN);
}

HPEN CreatePen(int Style, int Width, COLORREF Color) {
  // Bits outside PS_STYLE_MASK are dropped, and a style number beyond PS_ALTERNATE makes no pen at
  // all.
  int PenStyle = Style & PS_STYLE_MASK;
  if (PenStyle > PS_ALTERNATE) return nullptr;
  auto Pen = std::make_unique<TPenObject>();
  Pen->Style = PenStyle;
  // A negative width becomes 0.
  Pen->Width = Width < 0 ? 0 : Width;
  Pen->Color = Color;
  // Styled lines are one pixel wide only; a wider styled pen draws solid.
  if (Pen->Width > 1 && PenStyle >= PS_DASH && PenStyle <= PS_DASHDOTDOT) Pen->Style = PS_SOLID;
  return GdiHandleAs<HPEN>(GdiAddObject(std::move(Pen)));
}

HPEN CreatePenIndirect(const LOGPEN* LogPen) {
  if (!LogPen) return nullptr;
  return CreatePen(int(LogPen->lopnStyle), LogPen->lopnWidth.x, LogPen->lopnColor);
}

HPEN ExtCreatePen(DWORD Style, DWORD Width, const LOGBRUSH* Brush, DWORD StyleCount,
                  const DWORD* StyleEntries) {
  if (!Brush) return nullptr;
  int PenStyle = int(Style & PS_STYLE_MASK);
  // User-defined and alternate styles become dots, and a null brush gives a null pen. Any brush
  // that is not solid gives colour 0.
  if (PenStyle == PS_USERSTYLE || PenStyle == PS_ALTERNATE) PenStyle = PS_DOT;
  COLORREF Color = Brush->lbStyle == BS_SOLID ? Brush->lbColor : 0;
  if (Brush->lbStyle == BS_NULL) PenStyle = PS_NULL;
  return CreatePen(PenStyle, int(Width), Color);
}
