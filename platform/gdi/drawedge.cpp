/*
 * Paints 3D borders and standard frame controls (push buttons, check boxes, radio buttons, scroll
 * arrows, size grips) using only rectangle and single-pixel fills with system-colour brushes.
 * DrawEdge draws up to two one-pixel rings, outer then inner, and can fill the middle; PushButton,
 * CheckBox and ScrollButton build on it and then add dithers, check marks or arrows, while
 * RadioButton colours each pixel from ellipse regions. DrawFrameControl picks the helper from Type
 * and State.
 */
#include "platform/gdi/drawedge.h"

#include <algorithm>

#include "platform/gdi/brush.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/sysmetrics.h"

namespace {

void Fill(HDC DC, int Left, int Top, int Right, int Bottom, int SysColor) {
  // Empty or inverted rectangles draw nothing, so zero-size edges are skipped quietly.
  if (Right <= Left || Bottom <= Top) return;
  RECT R{Left, Top, Right, Bottom};
  FillRect(DC, &R, GetSysColorBrush(SysColor));
}

void Dot(HDC DC, int X, int Y, int SysColor) {
  Fill(DC, X, Y, X + 1, Y + 1, SysColor);
}

// One border: the top-left colour first, then the bottom-right one, which takes the two
// corners it shares. Answers the rectangle inside the border.
RECT Border(HDC DC, RECT R, UINT Flags, int TopLeft, int BottomRight) {
  // Example: 0,0,10,10 with all four sides paints column 0 and row 0 in TopLeft, then column 9 and
  // row 9 in BottomRight, so corners (9,0) and (0,9) end BottomRight; the answer is 1,1,9,9. Only
  // flagged sides move in.
  if (Flags & BF_LEFT) Fill(DC, R.left, R.top, R.left + 1, R.bottom, TopLeft);
  if (Flags & BF_TOP) Fill(DC, R.left, R.top, R.right, R.top + 1, TopLeft);
  if (Flags & BF_RIGHT) Fill(DC, R.right - 1, R.top, R.right, R.bottom, BottomRight);
  if (Flags & BF_BOTTOM) Fill(DC, R.left, R.bottom - 1, R.right, R.bottom, BottomRight);
  if (Flags & BF_LEFT) ++R.left;
  if (Flags & BF_TOP) ++R.top;
  if (Flags & BF_RIGHT) --R.right;
  if (Flags & BF_BOTTOM) --R.bottom;
  return R;
}

// A checker of two system colours, x + y even in the first (pushed-and-checked buttons).
void Dither(HDC DC, const RECT& R, int Even, int Odd) {
  // Parity uses absolute X + Y, so the checker lines up with neighbouring fills whatever R's
  // origin.
  for (int Y = R.top; Y < R.bottom; ++Y)
    for (int X = R.left; X < R.right; ++X) Dot(DC, X, Y, ((X + Y) & 1) ? Odd : Even);
}

RECT CenteredSquare(const RECT& R) {
  // Example: 20 x 12 at 0,0 gives the square 4,0 to 16,12; an odd leftover puts the extra pixel
  // right or below.
  int Width = R.right - R.left, Height = R.bottom - R.top;
  int Side = std::min(Width, Height);
  int Left = R.left + (Width - Side) / 2, Top = R.top + (Height - Side) / 2;
  return RECT{Left, Top, Left + Side, Top + Side};
}

BOOL PushButton(HDC DC, LPRECT Rect, UINT State) {
  bool Down = State & (DFCS_PUSHED | DFCS_CHECKED);
  UINT Flags = BF_RECT | BF_MIDDLE;
  if (State & DFCS_FLAT) Flags |= BF_FLAT;
  if (State & DFCS_MONO) Flags |= BF_MONO;
  RECT R = *Rect;
  // BF_ADJUST leaves R as the face inside the rings, which the dither covers for a checked,
  // unpushed button; only DFCS_ADJUSTRECT hands it back.
  DrawEdge(DC, &R, Down ? EDGE_SUNKEN : EDGE_RAISED, Flags | BF_ADJUST);
  if ((State & DFCS_CHECKED) && !(State & DFCS_PUSHED)) Dither(DC, R, COLOR_BTNHIGHLIGHT, COLOR_BTNFACE);
  if (State & DFCS_ADJUSTRECT) *Rect = R;
  return TRUE;
}

// The check mark, 7 x 7, rows top to bottom, bit 6 leftmost.
constexpr uint8_t CheckMark[7] = {0x01, 0x03, 0x47, 0x6E, 0x7C, 0x38, 0x10};

BOOL CheckBox(HDC DC, const RECT& Rect, UINT State) {
  RECT Box = CenteredSquare(Rect);
  UINT Flags = BF_RECT | BF_ADJUST;
  if (State & DFCS_FLAT) Flags |= BF_FLAT;
  if (State & DFCS_MONO) Flags |= BF_MONO;
  DrawEdge(DC, &Box, EDGE_SUNKEN, Flags);
  bool Grey = State & (DFCS_PUSHED | DFCS_INACTIVE);
  Fill(DC, Box.left, Box.top, Box.right, Box.bottom, Grey ? COLOR_BTNFACE : COLOR_WINDOW);
  if (State & DFCS_CHECKED) {
    // The 7 x 7 mark is centred in the interior left by DrawEdge; inactive or three-state marks
    // use the shadow colour.
    int Ink = (State & DFCS_INACTIVE) || (State & DFCS_BUTTON3STATE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
    int Left = Box.left + (Box.right - Box.left - 7) / 2;
    int Top = Box.top + (Box.bottom - Box.top - 7) / 2;
    for (int Y = 0; Y < 7; ++Y)
      for (int X = 0; X < 7; ++X)
        if (CheckMark[Y] & (0x40 >> X)) Dot(DC, Left + X, Top + Y, Ink);
  }
  return TRUE;
}

BOOL RadioButton(HDC DC, const RECT& Rect, UINT State) {
  RECT Box = CenteredSquare(Rect);
  int Side = Box.right - Box.left;
  if (Side <= 0) return TRUE;
  auto Ellipse = [&](int Inset) {
    return TRegion::FromEllipse(
        RECT{Box.left + Inset, Box.top + Inset, Box.right - Inset, Box.bottom - Inset});
  };
  // Insets 0, 1 and 2 split the disc into an outer ring, an inner ring and a centre; the dot inset
  // is at least 3, Side / 3 for larger boxes (Side 13 gives 4).
  TRegion Outer = Ellipse(0), Middle = Ellipse(1), Inner = Ellipse(2);
  TRegion DotRegion = Ellipse(std::max(3, Side / 3));
  // Pixels above the diagonal through the centre take the top-left colours.
  int Centre = Box.left + Box.top + Side - 1;
  bool Mono = State & (DFCS_MONO | DFCS_FLAT);
  bool Grey = State & (DFCS_PUSHED | DFCS_INACTIVE);
  for (int Y = Box.top; Y < Box.bottom; ++Y)
    for (int X = Box.left; X < Box.right; ++X) {
      // Pixels outside the outer ellipse are left alone, so the box's corners keep what was under
      // them.
      if (!Outer.Contains(X, Y)) continue;
      // With a 13-pixel box at 0,0, Centre is 12: (0,6) takes the upper colours, (6,6) the lower
      // ones.
      bool Upper = X + Y < Centre;
      int Color;
      if (!Middle.Contains(X, Y))
        Color = Mono ? COLOR_WINDOWFRAME : Upper ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
      else if (!Inner.Contains(X, Y))
        Color = Mono ? (Grey ? COLOR_BTNFACE : COLOR_WINDOW) : Upper ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
      else if ((State & DFCS_CHECKED) && DotRegion.Contains(X, Y))
        Color = (State & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT;
      else
        Color = Grey ? COLOR_BTNFACE : COLOR_WINDOW;
      Dot(DC, X, Y, Color);
    }
  return TRUE;
}

// A filled triangle pointing in Direction (DFCS_SCROLLUP/DOWN/LEFT/RIGHT) centred in R.
void Arrow(HDC DC, const RECT& R, UINT Direction, int Color) {
  int Width = R.right - R.left, Height = R.bottom - R.top;
  int Size = std::min(Width, Height);
  // Base is odd and Depth its row count: Size 16 gives Base 7 and Depth 4, rows of 7, 5, 3 and 1
  // pixels.
  int Base = std::max(1, ((Size - 2) / 2) | 1);
  int Depth = Base / 2 + 1;
  bool Vertical = Direction == DFCS_SCROLLUP || Direction == DFCS_SCROLLDOWN;
  int Across = Vertical ? Width : Height, Along = Vertical ? Height : Width;
  // In a 16 x 16 down arrow the wide row spans columns 4 to 10 at row 6 and the tip is column 7 at
  // row 9.
  int Start = (Across - Base) / 2, Lead = (Along - Depth) / 2;
  for (int K = 0; K < Depth; ++K) {
    // Row k of the triangle counted from its wide side.
    int From = Start + K, To = Start + Base - K;
    bool PointsBack = Direction == DFCS_SCROLLUP || Direction == DFCS_SCROLLLEFT;
    // Up and left arrows place the wide row last, so the tip faces the start.
    int At = PointsBack ? Lead + Depth - 1 - K : Lead + K;
    if (Vertical)
      Fill(DC, R.left + From, R.top + At, R.left + To, R.top + At + 1, Color);
    else
      Fill(DC, R.left + At, R.top + From, R.left + At + 1, R.top + To, Color);
  }
}

BOOL ScrollButton(HDC DC, LPRECT Rect, UINT State) {
  UINT Kind = State & 0x1F;
  if (Kind == DFCS_SCROLLSIZEGRIP || Kind == DFCS_SCROLLSIZEGRIPRIGHT) {
    RECT R = *Rect;
    if (!(State & DFCS_TRANSPARENT)) Fill(DC, R.left, R.top, R.right, R.bottom, COLOR_BTNFACE);
    int Size = std::min(R.right - R.left, R.bottom - R.top);
    // Three ridges: two shadow diagonals under one highlight diagonal each.
    for (int Ridge = 0; Ridge < 3; ++Ridge) {
      int Offset = 2 + Ridge * 4;
      for (int I = 0; I + Offset < Size; ++I) {
        Dot(DC, R.right - Size + Offset + I, R.bottom - 1 - I, COLOR_BTNHIGHLIGHT);
        if (I + Offset + 1 < Size)
          Dot(DC, R.right - Size + Offset + I + 1, R.bottom - 1 - I, COLOR_BTNSHADOW);
        if (I + Offset + 2 < Size)
          Dot(DC, R.right - Size + Offset + I + 2, R.bottom - 1 - I, COLOR_BTNSHADOW);
      }
    }
    return TRUE;
  }
  UINT Direction = Kind == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : Kind;
  // Combo boxes draw a down arrow; kinds above DFCS_SCROLLRIGHT fail.
  if (Direction > DFCS_SCROLLRIGHT) return FALSE;
  bool Pushed = State & DFCS_PUSHED;
  UINT Flags = BF_RECT | BF_MIDDLE | BF_ADJUST;
  if ((State & DFCS_FLAT) || Pushed) Flags |= BF_FLAT;
  if (State & DFCS_MONO) Flags |= BF_MONO;
  RECT R = *Rect;
  DrawEdge(DC, &R, Pushed ? EDGE_SUNKEN : EDGE_RAISED, Flags);
  RECT Glyph = *Rect;
  // The arrow centres in the whole rectangle, not the edge's interior; pushed buttons draw flat
  // and sunken with the arrow shifted one pixel down-right.
  if (Pushed) OffsetRect(&Glyph, 1, 1);
  if (State & DFCS_INACTIVE) {
    // Inactive arrows are embossed: a highlight copy one pixel down-right, then the shadow arrow
    // over it.
    RECT Shadow = Glyph;
    OffsetRect(&Shadow, 1, 1);
    Arrow(DC, Shadow, Direction, COLOR_BTNHIGHLIGHT);
    Arrow(DC, Glyph, Direction, COLOR_BTNSHADOW);
  } else {
    Arrow(DC, Glyph, Direction, COLOR_BTNTEXT);
  }
  if (State & DFCS_ADJUSTRECT) *Rect = R;
  return TRUE;
}

}  // namespace

BOOL DrawEdge(HDC DC, LPRECT Rect, UINT Edge, UINT Flags) {
  if (!Rect) return FALSE;
  RECT R = *Rect;
  UINT Outer = Edge & BDR_OUTER, Inner = Edge & BDR_INNER;
  int OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
  // Mono and flat colours ignore raised or sunken; otherwise each ring's colours follow its own
  // raised bit.
  if (Flags & BF_MONO) {
    OuterTopLeft = OuterBottomRight = COLOR_WINDOWFRAME;
    InnerTopLeft = InnerBottomRight = COLOR_WINDOW;
  } else if (Flags & BF_FLAT) {
    OuterTopLeft = OuterBottomRight = COLOR_BTNSHADOW;
    InnerTopLeft = InnerBottomRight = COLOR_BTNFACE;
  } else {
    bool RaisedOuter = Outer & BDR_RAISEDOUTER, RaisedInner = Inner & BDR_RAISEDINNER;
    OuterTopLeft = RaisedOuter ? COLOR_3DLIGHT : COLOR_BTNSHADOW;
    OuterBottomRight = RaisedOuter ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
    InnerTopLeft = RaisedInner ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
    InnerBottomRight = RaisedInner ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
    // Soft edges put the brighter highlight outside.
    if ((Flags & BF_SOFT) && RaisedOuter && RaisedInner) std::swap(OuterTopLeft, InnerTopLeft);
  }
  // Each ring shrinks R one pixel per flagged side, so both rings on 0,0,10,10 with BF_RECT leave
  // 2,2,8,8.
  if (Outer) R = Border(DC, R, Flags, OuterTopLeft, OuterBottomRight);
  if (Inner) R = Border(DC, R, Flags, InnerTopLeft, InnerBottomRight);
  if (Flags & BF_MIDDLE)
    Fill(DC, R.left, R.top, R.right, R.bottom, (Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (Flags & BF_ADJUST) *Rect = R;
  return TRUE;
}

BOOL DrawFrameControl(HDC DC, LPRECT Rect, UINT Type, UINT State) {
  if (!Rect) return FALSE;
  switch (Type) {
    // Push is tested before the radio bits and any other button state draws a check box; check
    // boxes and radio buttons get a copy and never adjust the rectangle.
    case DFC_BUTTON:
      if (State & DFCS_BUTTONPUSH) return PushButton(DC, Rect, State);
      if (State & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK))
        return RadioButton(DC, *Rect, State);
      return CheckBox(DC, *Rect, State);
    case DFC_SCROLL:
      return ScrollButton(DC, Rect, State);
    default:
      return FALSE;
  }
}
