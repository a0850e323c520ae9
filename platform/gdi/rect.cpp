/*
 * Win32 rectangle helpers on RECT values, with the right and bottom edges exclusive. Every
 * function that writes a rectangle returns FALSE on a null pointer. The set operations treat a
 * rectangle with right <= left or bottom <= top as empty.
 */
#include "platform/gdi/rect.h"

#include <algorithm>

BOOL SetRect(LPRECT Rect, int Left, int Top, int Right, int Bottom) {
  if (!Rect) return FALSE;
  *Rect = RECT{Left, Top, Right, Bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT Rect) {
  return SetRect(Rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT Destination, const RECT* Source) {
  if (!Destination || !Source) return FALSE;
  *Destination = *Source;
  return TRUE;
}

BOOL InflateRect(LPRECT Rect, int DX, int DY) {
  if (!Rect) return FALSE;
  // A negative DX or DY shrinks the rectangle. If it passes the opposite edge, the rectangle then
  // reads as empty.
  Rect->left -= DX;
  Rect->top -= DY;
  Rect->right += DX;
  Rect->bottom += DY;
  return TRUE;
}

BOOL OffsetRect(LPRECT Rect, int DX, int DY) {
  if (!Rect) return FALSE;
  Rect->left += DX;
  Rect->right += DX;
  Rect->top += DY;
  Rect->bottom += DY;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* Rect) {
  // A null rectangle counts as empty.
  return !Rect || Rect->right <= Rect->left || Rect->bottom <= Rect->top;
}

BOOL IntersectRect(LPRECT Destination, const RECT* Source1, const RECT* Source2) {
  if (!Destination || !Source1 || !Source2) return FALSE;
  RECT R{std::max(Source1->left, Source2->left), std::max(Source1->top, Source2->top),
         std::min(Source1->right, Source2->right), std::min(Source1->bottom, Source2->bottom)};
  // Rectangles that only touch give an empty result: {0,0,10,10} and {10,0,20,10} meet at left =
  // right = 10, so the destination is zeroed and FALSE returned.
  if (IsRectEmpty(&R) || IsRectEmpty(Source1) || IsRectEmpty(Source2)) {
    *Destination = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *Destination = R;
  return TRUE;
}

BOOL UnionRect(LPRECT Destination, const RECT* Source1, const RECT* Source2) {
  if (!Destination || !Source1 || !Source2) return FALSE;
  // An empty source is ignored rather than stretching the bounds toward it. For example, {0,0,0,0}
  // with {5,5,10,10} gives {5,5,10,10}, not {0,0,10,10}.
  bool Empty1 = IsRectEmpty(Source1), Empty2 = IsRectEmpty(Source2);
  if (Empty1 && Empty2) {
    *Destination = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (Empty1) {
    *Destination = *Source2;
  } else if (Empty2) {
    *Destination = *Source1;
  } else {
    *Destination = RECT{std::min(Source1->left, Source2->left), std::min(Source1->top, Source2->top),
                        std::max(Source1->right, Source2->right), std::max(Source1->bottom, Source2->bottom)};
  }
  return TRUE;
}

// Only a cut that spans Source1's full width or height and touches one of its edges shrinks the
// result. Any other overlap, such as a hole in the middle, leaves Source1 whole and still returns
// TRUE.
BOOL SubtractRect(LPRECT Destination, const RECT* Source1, const RECT* Source2) {
  if (!Destination || !Source1 || !Source2) return FALSE;
  RECT Result = *Source1;
  RECT Overlap;
  if (IntersectRect(&Overlap, Source1, Source2)) {
    bool FullWidth = Overlap.left == Source1->left && Overlap.right == Source1->right;
    bool FullHeight = Overlap.top == Source1->top && Overlap.bottom == Source1->bottom;
    // When Source2 covers Source1 entirely, the result is empty and FALSE is returned.
    if (FullWidth && FullHeight) {
      *Destination = RECT{0, 0, 0, 0};
      return FALSE;
    }
    // Example: {0,0,10,10} less {-5,0,15,4} overlaps at {0,0,10,4}, which is full width and flush
    // with the top, so the result is {0,4,10,10}.
    if (FullWidth) {
      if (Overlap.top == Source1->top)
        Result.top = Overlap.bottom;
      else if (Overlap.bottom == Source1->bottom)
        Result.bottom = Overlap.top;
    } else if (FullHeight) {
      if (Overlap.left == Source1->left)
        Result.left = Overlap.right;
      else if (Overlap.right == Source1->right)
        Result.right = Overlap.left;
    }
  }
  *Destination = Result;
  return TRUE;
}

BOOL EqualRect(const RECT* Rect1, const RECT* Rect2) {
  if (!Rect1 || !Rect2) return FALSE;
  return *Rect1 == *Rect2 ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* Rect, POINT Point) {
  if (!Rect) return FALSE;
  // Left and top edges are inside, right and bottom edges outside, so {0,0,10,10} holds (0,0) but
  // not (10,5).
  return Point.x >= Rect->left && Point.x < Rect->right && Point.y >= Rect->top && Point.y < Rect->bottom
             ? TRUE
             : FALSE;
}
