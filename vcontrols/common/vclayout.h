#pragma once
// The rectangle arithmetic of the visual control library's layouts: small rectangle and point
// helpers, proportional fitting of a picture, and the glyph-and-caption layout of the buttons.

#include <cstdint>

#include "platform/classes/typinfo.h"
#include "platform/rtl/wintypes.h"

// How a group of buttons stacks its items.
KORCAM_ENUM(TvcLayout, loVertical, loHorizontal)

inline int32_t Min(int32_t A, int32_t B) {
  return A < B ? A : B;
}
inline int32_t Max(int32_t A, int32_t B) {
  return A > B ? A : B;
}
inline int32_t RectWidth(const RECT& Rect) {
  return Rect.right - Rect.left;
}
inline int32_t RectHeight(const RECT& Rect) {
  return Rect.bottom - Rect.top;
}
inline POINT MakePoint(int32_t X, int32_t Y) {
  return POINT{X, Y};
}
inline bool PointsEqual(const POINT& A, const POINT& B) {
  return A.x == B.x && A.y == B.y;
}
inline int32_t IfThen(bool Flag, int32_t A, int32_t B) {
  return Flag ? A : B;
}
template <class T>
void SetFlag(bool On, T& Flags, T Mask) {
  Flags = On ? T(Flags | Mask) : T(Flags & ~Mask);
}
// The overlap of two rectangles (empty when they do not meet).
RECT IntersectRects(const RECT& A, const RECT& B);
inline bool IsZeroRect(const RECT& Rect) {
  return Rect == RECT{0, 0, 0, 0};
}

// The largest rectangle of the picture's proportions at the rectangle's top-left corner, and
// the same centred on the free axis; at least one pixel across, however long and thin the
// picture. An empty rectangle or picture gives an empty rectangle at the top-left corner.
RECT ProportionalRect(const RECT& Rect, int32_t PictureWidth, int32_t PictureHeight);
RECT ProportionalCenterRect(const RECT& Rect, int32_t PictureWidth, int32_t PictureHeight);

// Layouts add up spacings, margins and offsets that a form or a caller may set near the limits of
// an Integer: they sum in 64 bits, and each coordinate they give is kept within this bound, far
// past any screen, so that a caller can still widen or move the rectangle by a few pixels.
constexpr int64_t vcMaxLayoutCoordinate = int64_t(1) << 30;
int32_t ClampLayoutCoordinate(int64_t Value);

// Glyph and caption around Center: Layout 0 glyph left, 1 glyph right, 2 glyph top, 3 glyph
// bottom, Spacing pixels between them. Either output may be null.
void CalcGlyphTextLayout(const POINT& Center, RECT* CaptionRect, RECT* GlyphRect, const SIZE& CaptionSize,
                         const SIZE& GlyphSize, int32_t Layout, int32_t Spacing);
