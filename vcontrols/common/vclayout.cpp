#include "vcontrols/common/vclayout.h"

#include <algorithm>

RECT IntersectRects(const RECT& A, const RECT& B) {
  RECT Result{Max(A.left, B.left), Max(A.top, B.top), Min(A.right, B.right), Min(A.bottom, B.bottom)};
  if (Result.right <= Result.left || Result.bottom <= Result.top) Result = RECT{0, 0, 0, 0};
  return Result;
}

namespace {

// True when the height decides the fitted size; the comparison is made in floating point.
bool HeightDecides(int32_t Width, int32_t Height, int32_t PictureWidth, int32_t PictureHeight) {
  return (long double)PictureHeight / Height >= (long double)PictureWidth / Width;
}

bool Degenerate(const RECT& Rect, int32_t PictureWidth, int32_t PictureHeight) {
  return RectWidth(Rect) <= 0 || RectHeight(Rect) <= 0 || PictureWidth <= 0 || PictureHeight <= 0;
}

// The fitted extent on the free axis: Side x Picture div Deciding, but never below one pixel. A
// picture that exists shows at least one row or column; a long, thin one (4000 x 2 in a box of
// 120) would otherwise be fitted to nothing and show blank.
int32_t FittedExtent(int32_t Side, int32_t Picture, int32_t Deciding) {
  return std::max<int32_t>(1, int32_t((int64_t(Side) * Picture) / Deciding));
}

}  // namespace

RECT ProportionalRect(const RECT& Rect, int32_t PictureWidth, int32_t PictureHeight) {
  if (Degenerate(Rect, PictureWidth, PictureHeight)) return RECT{Rect.left, Rect.top, Rect.left, Rect.top};
  const int32_t W = RectWidth(Rect), H = RectHeight(Rect);
  if (HeightDecides(W, H, PictureWidth, PictureHeight))
    return RECT{Rect.left, Rect.top, Rect.left + FittedExtent(H, PictureWidth, PictureHeight), Rect.top + H};
  return RECT{Rect.left, Rect.top, Rect.left + W, Rect.top + FittedExtent(W, PictureHeight, PictureWidth)};
}

RECT ProportionalCenterRect(const RECT& Rect, int32_t PictureWidth, int32_t PictureHeight) {
  if (Degenerate(Rect, PictureWidth, PictureHeight)) return RECT{Rect.left, Rect.top, Rect.left, Rect.top};
  const int32_t W = RectWidth(Rect), H = RectHeight(Rect);
  if (HeightDecides(W, H, PictureWidth, PictureHeight)) {
    const int32_t Fitted = FittedExtent(H, PictureWidth, PictureHeight);
    const int32_t Offset = int32_t((W - (long double)H / PictureHeight * PictureWidth) / 2);
    return RECT{Rect.left + Offset, Rect.top, Rect.left + Fitted + Offset, Rect.top + H};
  }
  const int32_t Fitted = FittedExtent(W, PictureHeight, PictureWidth);
  const int32_t Offset = int32_t((H - (long double)W / PictureWidth * PictureHeight) / 2);
  return RECT{Rect.left, Rect.top + Offset, Rect.left + W, Rect.top + Fitted + Offset};
}

int32_t ClampLayoutCoordinate(int64_t Value) {
  return int32_t(std::clamp(Value, -vcMaxLayoutCoordinate, vcMaxLayoutCoordinate));
}

void CalcGlyphTextLayout(const POINT& Center, RECT* CaptionRect, RECT* GlyphRect, const SIZE& CaptionSize,
                         const SIZE& GlyphSize, int32_t Layout, int32_t Spacing) {
  int64_t Gap = Spacing;
  if (GlyphSize.cx == 0 || GlyphSize.cy == 0) Gap = (Gap - 6) / 2;
  // Flags per axis: 1 the glyph takes part, 2 the caption takes part, 4 this item comes second.
  static const int32_t Flags[4][4] = {{7, 2, 3, 1}, {3, 2, 7, 1}, {2, 7, 1, 3}, {2, 3, 1, 7}};
  const int32_t* F = Flags[Layout >= 0 && Layout < 4 ? Layout : 0];
  auto Place = [&](int32_t AxisFlags, bool Vertical, int64_t OtherExtent) {
    const int64_t Glyph = Vertical ? int64_t(GlyphSize.cy) + 1 : GlyphSize.cx;
    const int64_t Caption = Vertical ? CaptionSize.cy : CaptionSize.cx;
    const int64_t Extent =
        ((AxisFlags & 3) == 3 ? Gap : 0) + ((AxisFlags & 1) ? Glyph : 0) + ((AxisFlags & 2) ? Caption : 0);
    int64_t Position = (Vertical ? Center.y : Center.x) - Extent / 2;
    if (AxisFlags & 4) Position += Gap + OtherExtent;
    return Position;
  };
  const auto Box = [](int64_t X, int64_t Y, const SIZE& Size) {
    return RECT{ClampLayoutCoordinate(X), ClampLayoutCoordinate(Y), ClampLayoutCoordinate(X + Size.cx),
                ClampLayoutCoordinate(Y + Size.cy)};
  };
  if (CaptionRect)
    *CaptionRect = Box(Place(F[0], false, GlyphSize.cx), Place(F[1], true, GlyphSize.cy), CaptionSize);
  if (GlyphRect)
    *GlyphRect = Box(Place(F[2], false, CaptionSize.cx), Place(F[3], true, CaptionSize.cy), GlyphSize);
}
