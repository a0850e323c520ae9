#include "platform/gdi/shapes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/gdi/blt.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/gdi/vectordevice.h"

using namespace gdi;

namespace {

struct TDashPattern {
  const int* Lengths;
  int Count;
};

constexpr int DashLengths[] = {18, 6};
constexpr int DotLengths[] = {3, 3};
constexpr int DashDotLengths[] = {9, 6, 3, 6};
constexpr int DashDotDotLengths[] = {9, 3, 3, 3, 3, 3};

// The pixels of a one-pixel line, the end point left out: error-term stepping in 64 bits, so
// that coordinates anywhere in the integer range neither overflow nor have to be walked one by
// one to reach the part of the line that shows.
struct TLineWalk {
  int64_t X, Y, Dx, Dy, Sx, Sy, Err, Index;

  void Next() {
    int64_t E2 = 2 * Err;
    if (E2 > -Dy) {
      Err -= Dy;
      X += Sx;
    }
    if (E2 < Dx) {
      Err += Dx;
      Y += Sy;
    }
    ++Index;
  }
};

class TLineSteps {
 public:
  TLineSteps(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1)
      : FX0(X0),
        FY0(Y0),
        FDx(X1 > X0 ? X1 - X0 : X0 - X1),
        FDy(Y1 > Y0 ? Y1 - Y0 : Y0 - Y1),
        FSx(X0 < X1 ? 1 : -1),
        FSy(Y0 < Y1 ? 1 : -1),
        Count(std::max(FDx, FDy)) {}

  // The stepping from the start, picked up at pixel Index (0 <= Index <= Count). Along the long
  // axis every step moves one pixel; along the short one the stepping has moved, after K steps,
  // ceil((2 K Short - Long) / (2 Long)) pixels (never fewer than none), which is what walking
  // there would give.
  TLineWalk From(int64_t Index) const {
    bool XLong = FDx >= FDy;
    int64_t Long = XLong ? FDx : FDy, Short = XLong ? FDy : FDx;
    int64_t ShortSteps = 0;
    if (Long > 0) {
      __int128 Numerator = __int128(2) * Index * Short - Long;
      __int128 Denominator = __int128(2) * Long;
      if (Numerator > 0) ShortSteps = int64_t((Numerator + Denominator - 1) / Denominator);
    }
    int64_t XSteps = XLong ? Index : ShortSteps, YSteps = XLong ? ShortSteps : Index;
    // The error term after XSteps across and YSteps down; it stays within a few lengths of the
    // line, although the products on the way need more than 64 bits.
    __int128 Err = __int128(FDx) - FDy - __int128(XSteps) * FDy + __int128(YSteps) * FDx;
    return TLineWalk{FX0 + XSteps * FSx, FY0 + YSteps * FSy, FDx, FDy, FSx, FSy, int64_t(Err), Index};
  }

  // The pixel indexes [First, Last) whose long-axis coordinate lies within Box widened by Before
  // pixels on its low side and After on its high side; empty (First == Last) when none does.
  std::pair<int64_t, int64_t> Within(const RECT& Box, int64_t Before, int64_t After) const {
    bool XLong = FDx >= FDy;
    int64_t Start = XLong ? FX0 : FY0, Sign = XLong ? FSx : FSy;
    int64_t Low = int64_t(XLong ? Box.left : Box.top) - Before;
    int64_t High = int64_t(XLong ? Box.right : Box.bottom) + After;
    if (High <= Low) return {0, 0};
    int64_t First = Sign > 0 ? Low - Start : Start - High + 1;
    int64_t Last = Sign > 0 ? High - Start : Start - Low + 1;
    First = std::clamp<int64_t>(First, 0, Count);
    Last = std::clamp<int64_t>(Last, First, Count);
    return {First, Last};
  }

 private:
  int64_t FX0, FY0, FDx, FDy, FSx, FSy;

 public:
  const int64_t Count;
};

// Draws one-pixel lines with the pen's colour, style and the DC's mix mode, clipped. The dash
// position carries over from segment to segment, as along a polyline.
class TLinePainter {
 public:
  TLinePainter(TDC& DC, const TPenObject& Pen) : FSurface(DC.Surface()), FClip(DC.Clip()) {
    const TDCState& State = DC.State();
    FIndex = Rop2ToRop3(State.Rop2);
    FValue = DC.ColorToPixel(Pen.FollowsDCColor ? State.DCPenColor : Pen.Color);
    FGapValue = DC.ColorToPixel(State.BkColor);
    FOpaqueGaps = State.BkMode == OPAQUE;
    switch (Pen.Style) {
      case PS_DASH:
        FDash = {DashLengths, 2};
        break;
      case PS_DOT:
      case PS_ALTERNATE:
        FDash = {DotLengths, 2};
        break;
      case PS_DASHDOT:
        FDash = {DashDotLengths, 4};
        break;
      case PS_DASHDOTDOT:
        FDash = {DashDotDotLengths, 6};
        break;
      default:
        FDash = {nullptr, 0};
        break;
    }
    if (FDash.Lengths) FRemaining = FDash.Lengths[0];
    FSimpleClip = FClip.Complexity() == SIMPLEREGION;
    FClipBox = FClip.Bounds();
  }

  // From (X0, Y0) to (X1, Y1) in surface coordinates, the end point left out. Only the pixels
  // level with the clip box along the line's long axis are walked; the dash pattern still moves
  // on by the pixels passed over, so a line far outside the surface costs nothing and one that
  // crosses it keeps its dashes where they would be.
  void Line(int X0, int Y0, int X1, int Y1) {
    TLineSteps Steps(X0, Y0, X1, Y1);
    auto [First, Last] = Steps.Within(FClipBox, 0, 0);
    SkipDash(First);
    for (TLineWalk Walk = Steps.From(First); Walk.Index < Last; Walk.Next()) Step(int(Walk.X), int(Walk.Y));
    SkipDash(Steps.Count - Last);
  }

  // The pixel itself, as the last point of a closed figure.
  void Point(int X, int Y) { Step(X, Y); }

 private:
  // Whether the next pixel is a dash (true for plain pens), moving the pattern on by one.
  bool AdvanceDash() {
    if (!FDash.Lengths) return true;
    bool On = (FDashIndex & 1) == 0;
    if (--FRemaining == 0) {
      FDashIndex = (FDashIndex + 1) % FDash.Count;
      FRemaining = FDash.Lengths[FDashIndex];
    }
    return On;
  }

  void SkipDash(int64_t Pixels) {
    if (!FDash.Lengths || Pixels <= 0) return;
    int Period = 0;
    for (int I = 0; I < FDash.Count; ++I) Period += FDash.Lengths[I];
    for (int64_t I = Pixels % Period; I > 0; --I) AdvanceDash();
  }

  void Step(int X, int Y) {
    bool On = AdvanceDash();
    if (On)
      Plot(X, Y, FValue);
    else if (FOpaqueGaps)
      Plot(X, Y, FGapValue);
  }

  void Plot(int X, int Y, uint32_t Value) {
    if (FSimpleClip) {
      if (X < FClipBox.left || X >= FClipBox.right || Y < FClipBox.top || Y >= FClipBox.bottom) return;
    } else if (!FClip.Contains(X, Y)) {
      return;
    }
    uint32_t D = 0;
    if (FIndex != 0xF0) ReadRow(FSurface, X, Y, 1, &D);
    uint32_t Result = FIndex == 0xF0 ? Value : ApplyRop(FIndex, Value, 0, D);
    WriteRow(FSurface, X, Y, 1, &Result);
  }

  const TPixelSurface& FSurface;
  const TRegion& FClip;
  bool FSimpleClip = false;
  RECT FClipBox{};
  uint8_t FIndex = 0xF0;
  uint32_t FValue = 0, FGapValue = 0;
  bool FOpaqueGaps = false;
  TDashPattern FDash{nullptr, 0};
  int FDashIndex = 0;
  int FRemaining = 0;
};

TPenObject* CurrentPen(TDC& DC) {
  return GdiGetPen(DC.State().Pen);
}
TBrushObject* CurrentBrush(TDC& DC) {
  return GdiGetBrush(DC.State().Brush);
}

bool PenDraws(const TPenObject* Pen) {
  return Pen && Pen->Style != PS_NULL;
}
int PenWidth(const TPenObject* Pen) {
  return Pen->Width <= 1 ? 1 : Pen->Width;
}

// Fills a surface region with the pen's colour under the DC's mix mode (wide pens).
void FillWithPen(TDC& DC, const TPenObject& Pen, const TRegion& Area) {
  auto Brush = TBrushObject::Solid(Pen.FollowsDCColor ? DC.State().DCPenColor : Pen.Color);
  FillSurfaceRegion(DC, Area, Brush.get(), Rop2ToRop3(DC.State().Rop2));
}

// A pen is stamped at most this wide: wider ones cover any surface many times over, and each
// stamped pixel of the line costs a square.
constexpr int64_t MaxStampWidth = 1 << 15;

// Where drawing can show: the clip box on a surface, the clip limit on a page (held to a range
// no page reaches, so that a line or shape across the whole integer range stays affordable).
RECT VisibleBox(TDC& DC) {
  RECT Box{};
  if (DC.VectorDevice()) {
    constexpr LONG PageReach = 1 << 20;
    if (!DC.VectorClip(nullptr, Box)) return RECT{};
    return RECT{std::max(Box.left, -PageReach), std::max(Box.top, -PageReach), std::min(Box.right, PageReach),
                std::min(Box.bottom, PageReach)};
  }
  return DC.Clip().Bounds();
}

// Wide lines: a square of the pen's width stamped along the line, filled as one region so
// mix modes such as XOR touch each pixel once. Only stamps that reach the visible box are made,
// cut to it.
void WideLine(TDC& DC, const TPenObject& Pen, const std::vector<POINT>& Points, bool Closed) {
  int64_t Width = std::min<int64_t>(PenWidth(&Pen), MaxStampWidth);
  int64_t Before = (Width - 1) / 2, After = Width / 2;
  RECT Box = VisibleBox(DC);
  if (Box.right <= Box.left || Box.bottom <= Box.top) return;
  std::vector<RECT> Squares;
  auto Stamp = [&](int64_t X, int64_t Y) {
    RECT Square{LONG(std::max<int64_t>(X - Before, Box.left)), LONG(std::max<int64_t>(Y - Before, Box.top)),
                LONG(std::min<int64_t>(X + After + 1, Box.right)),
                LONG(std::min<int64_t>(Y + After + 1, Box.bottom))};
    if (Square.left < Square.right && Square.top < Square.bottom) Squares.push_back(Square);
  };
  size_t Count = Points.size();
  size_t Segments = Closed ? Count : (Count ? Count - 1 : 0);
  for (size_t I = 0; I < Segments; ++I) {
    POINT A = Points[I], B = Points[(I + 1) % Count];
    TLineSteps Steps(A.x, A.y, B.x, B.y);
    // A stamp at P covers P - Before to P + After, so it reaches the box from After below it to
    // Before above.
    auto [First, Last] = Steps.Within(Box, After, Before);
    for (TLineWalk Walk = Steps.From(First); Walk.Index < Last; Walk.Next()) Stamp(Walk.X, Walk.Y);
  }
  FillWithPen(DC, Pen, TRegion::FromRects(Squares.data(), Squares.size()));
}

void StrokePoints(TDC& DC, const TPenObject& Pen, const std::vector<POINT>& Points, bool Closed) {
  if (Points.empty()) return;
  // A page draws every line as the wide ones are drawn: a region in the pen's colour.
  if (PenWidth(&Pen) > 1 || DC.VectorDevice()) {
    WideLine(DC, Pen, Points, Closed);
    return;
  }
  TLinePainter Painter(DC, Pen);
  for (size_t I = 0; I + 1 < Points.size(); ++I)
    Painter.Line(Points[I].x, Points[I].y, Points[I + 1].x, Points[I + 1].y);
  if (Closed && Points.size() > 1)
    Painter.Line(Points.back().x, Points.back().y, Points.front().x, Points.front().y);
}

RECT NormalizedSurfaceRect(TDC& DC, int Left, int Top, int Right, int Bottom) {
  RECT R = DC.LogicalToSurface(RECT{Left, Top, Right, Bottom});
  if (R.left > R.right) std::swap(R.left, R.right);
  if (R.top > R.bottom) std::swap(R.top, R.bottom);
  return R;
}

// Brush handles may be system colour indexes + 1.
const TBrushObject* ResolveBrush(HBRUSH Brush) {
  auto Value = reinterpret_cast<uintptr_t>(Brush);
  if (Value > 0 && Value <= uintptr_t(COLOR_ENDCOLORS + 1))
    return GdiGetBrush(GetSysColorBrush(int(Value - 1)));
  return GdiGetBrush(Brush);
}

TRegion RegionToSurface(TDC& DC, const TRegion& Region) {
  TRegion Result(Region);
  POINT Offset = DC.LogicalToSurface(POINT{0, 0});
  Result.Offset(Offset.x, Offset.y);
  return Result;
}

// Surface coordinates far beyond any surface, yet with room to spare in an int: shape edges are
// held to this range before the pen's growth and insets are worked out.
constexpr int64_t FarEdge = 1 << 28;

// The rectangle a shape's region is made from. Rectangles are cut to the far range, which leaves
// what shows unchanged; a round shape cut would change its curve, so it keeps its edges and one
// whose outline, grown by the pen, leaves the int range is refused (false).
bool ShapeRect(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom, bool Round, RECT& Result) {
  if (Round) {
    if (std::min({Left, Top, Right, Bottom}) < INT_MIN || std::max({Left, Top, Right, Bottom}) > INT_MAX)
      return false;
    Result = RECT{LONG(Left), LONG(Top), LONG(Right), LONG(Bottom)};
    return true;
  }
  auto Cut = [](int64_t Value) { return LONG(std::clamp(Value, -FarEdge, FarEdge)); };
  Result = RECT{Cut(Left), Cut(Top), Cut(Right), Cut(Bottom)};
  return true;
}

// Shapes whose outline and interior come from one region constructor; the second argument of
// Make is the inset of the interior from the outline (0 for the outline itself), the third the
// box outside which nothing can show.
template <class TMake>
BOOL DrawClosedShape(HDC Handle, int Left, int Top, int Right, int Bottom, bool Round, TMake Make) {
  TDC* Context = GdiGetDC(Handle);
  if (!Context) return FALSE;
  RECT R = NormalizedSurfaceRect(*Context, Left, Top, Right, Bottom);
  TPenObject* Pen = CurrentPen(*Context);
  TBrushObject* Brush = CurrentBrush(*Context);
  uint8_t Index = Rop2ToRop3(Context->State().Rop2);
  const RECT Visible = VisibleBox(*Context);
  RECT Shape{};
  if (!PenDraws(Pen)) {
    if (!ShapeRect(R.left, R.top, int64_t(R.right) - 1, int64_t(R.bottom) - 1, Round, Shape)) return FALSE;
    FillSurfaceRegion(*Context, Make(Shape, 0, Visible), Brush, Index);
    return TRUE;
  }
  int64_t Width = PenWidth(Pen);
  int64_t Grow = Width > 1 && Pen->Style != PS_INSIDEFRAME ? (Width - 1) / 2 : 0;
  int64_t OuterLeft = R.left - Grow, OuterTop = R.top - Grow, OuterRight = R.right + Grow,
          OuterBottom = R.bottom + Grow;
  if (!ShapeRect(OuterLeft, OuterTop, OuterRight, OuterBottom, Round, Shape)) return FALSE;
  TRegion Whole = Make(Shape, 0, Visible);
  // A pen wider than half the shape leaves no interior.
  TRegion Inner;
  if (OuterRight - OuterLeft > 2 * Width && OuterBottom - OuterTop > 2 * Width &&
      ShapeRect(OuterLeft + Width, OuterTop + Width, OuterRight - Width, OuterBottom - Width, Round, Shape))
    Inner = Make(Shape, int(Width), Visible);
  FillSurfaceRegion(*Context, Inner, Brush, Index);
  TRegion Frame(Whole);
  Frame.Subtract(Inner);
  FillWithPen(*Context, *Pen, Frame);
  return TRUE;
}

// Corner sizes shrunk by twice an inset, held to the int range (whose sign does not matter).
int InsetCorner(int Corner, int Inset) {
  return int(std::clamp<int64_t>(int64_t(Corner) - 2 * int64_t(Inset), -INT_MAX, INT_MAX));
}

}  // namespace

BOOL LineTo(HDC DC, int X, int Y) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return FALSE;
  POINT From = Context->LogicalToSurface(Context->State().CurrentPosition);
  POINT To = Context->LogicalToSurface(POINT{X, Y});
  Context->State().CurrentPosition = POINT{X, Y};
  TPenObject* Pen = CurrentPen(*Context);
  if (PenDraws(Pen)) StrokePoints(*Context, *Pen, {From, To}, false);
  return TRUE;
}

BOOL Polyline(HDC DC, const POINT* Points, int Count) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Points || Count < 2) return FALSE;
  TPenObject* Pen = CurrentPen(*Context);
  if (!PenDraws(Pen)) return TRUE;
  std::vector<POINT> DevicePoints;
  DevicePoints.reserve(size_t(Count));
  for (int I = 0; I < Count; ++I) DevicePoints.push_back(Context->LogicalToSurface(Points[I]));
  StrokePoints(*Context, *Pen, DevicePoints, false);
  return TRUE;
}

BOOL PolylineTo(HDC DC, const POINT* Points, DWORD Count) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Points || Count == 0) return FALSE;
  std::vector<POINT> DevicePoints{Context->State().CurrentPosition};
  DevicePoints.insert(DevicePoints.end(), Points, Points + Count);
  BOOL Result = Polyline(DC, DevicePoints.data(), int(DevicePoints.size()));
  Context->State().CurrentPosition = Points[Count - 1];
  return Result;
}

BOOL PolyPolygon(HDC DC, const POINT* Points, const INT* Counts, int PolygonCount) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Points || !Counts || PolygonCount <= 0) return FALSE;
  std::vector<POINT> DevicePoints;
  size_t Total = 0;
  for (int I = 0; I < PolygonCount; ++I) {
    if (Counts[I] < 2) return FALSE;
    Total += size_t(Counts[I]);
  }
  for (size_t I = 0; I < Total; ++I) DevicePoints.push_back(Context->LogicalToSurface(Points[I]));
  const RECT Visible = VisibleBox(*Context);
  TRegion Area = TRegion::FromPolyPolygon(DevicePoints.data(), Counts, size_t(PolygonCount),
                                          Context->State().PolyFillMode, &Visible);
  FillSurfaceRegion(*Context, Area, CurrentBrush(*Context), Rop2ToRop3(Context->State().Rop2));
  TPenObject* Pen = CurrentPen(*Context);
  if (PenDraws(Pen)) {
    size_t Offset = 0;
    for (int I = 0; I < PolygonCount; ++I) {
      std::vector<POINT> Ring(DevicePoints.begin() + ptrdiff_t(Offset),
                              DevicePoints.begin() + ptrdiff_t(Offset + size_t(Counts[I])));
      StrokePoints(*Context, *Pen, Ring, true);
      Offset += size_t(Counts[I]);
    }
  }
  return TRUE;
}

BOOL Polygon(HDC DC, const POINT* Points, int Count) {
  if (Count < 2) return FALSE;
  INT VertexCount = Count;
  return PolyPolygon(DC, Points, &VertexCount, 1);
}

BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return FALSE;
  TPenObject* Pen = CurrentPen(*Context);
  // One-pixel styled frames are drawn as lines so the dash pattern runs round the rectangle.
  if (PenDraws(Pen) && PenWidth(Pen) == 1 && Pen->Style != PS_SOLID && Pen->Style != PS_INSIDEFRAME) {
    RECT R = NormalizedSurfaceRect(*Context, Left, Top, Right, Bottom);
    if (R.right <= R.left || R.bottom <= R.top) return TRUE;
    FillSurfaceRect(*Context, RECT{R.left + 1, R.top + 1, R.right - 1, R.bottom - 1}, CurrentBrush(*Context),
                    Rop2ToRop3(Context->State().Rop2));
    std::vector<POINT> Corners{
        {R.left, R.top}, {R.right - 1, R.top}, {R.right - 1, R.bottom - 1}, {R.left, R.bottom - 1}};
    StrokePoints(*Context, *Pen, Corners, true);
    return TRUE;
  }
  return DrawClosedShape(DC, Left, Top, Right, Bottom, false,
                         [](const RECT& R, int, const RECT&) { return TRegion(R); });
}

BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int CornerWidth, int CornerHeight) {
  return DrawClosedShape(DC, Left, Top, Right, Bottom, true,
                         [&](const RECT& R, int Inset, const RECT& Visible) {
                           return TRegion::FromRoundRect(R, InsetCorner(CornerWidth, Inset),
                                                         InsetCorner(CornerHeight, Inset), &Visible);
                         });
}

BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom) {
  return DrawClosedShape(DC, Left, Top, Right, Bottom, true, [](const RECT& R, int, const RECT& Visible) {
    return TRegion::FromEllipse(R, &Visible);
  });
}

int FillRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  TDC* Context = GdiGetDC(DC);
  const TBrushObject* BrushObject = ResolveBrush(Brush);
  if (!Context || !Rect || !BrushObject) return 0;
  if (Context->VectorDevice()) {
    // A page takes solid colours; patterns and hatches do not print.
    if (BrushObject->IsSolid())
      Context->FillSolidRect(Context->LogicalToDevice(*Rect), BrushObject->FollowsDCColor
                                                                  ? Context->State().DCBrushColor
                                                                  : BrushObject->Color);
    return 1;
  }
  RECT R = Context->LogicalToSurface(*Rect);
  if (R.right <= R.left || R.bottom <= R.top) return 1;
  FillSurfaceRect(*Context, R, BrushObject, RopIndex(PATCOPY));
  return 1;
}

int FrameRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  TDC* Context = GdiGetDC(DC);
  const TBrushObject* BrushObject = ResolveBrush(Brush);
  if (!Context || !Rect || !BrushObject) return 0;
  RECT R = Context->LogicalToSurface(*Rect);
  if (R.right <= R.left || R.bottom <= R.top) return 1;
  RECT Sides[4] = {{R.left, R.top, R.right, R.top + 1},
                   {R.left, R.bottom - 1, R.right, R.bottom},
                   {R.left, R.top + 1, R.left + 1, R.bottom - 1},
                   {R.right - 1, R.top + 1, R.right, R.bottom - 1}};
  FillSurfaceRegion(*Context, TRegion::FromRects(Sides, 4), BrushObject, RopIndex(PATCOPY));
  return 1;
}

BOOL InvertRect(HDC DC, const RECT* Rect) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Rect) return FALSE;
  RECT R = Context->LogicalToSurface(*Rect);
  if (R.right <= R.left || R.bottom <= R.top) return TRUE;
  FillSurfaceRect(*Context, R, nullptr, RopIndex(DSTINVERT));
  return TRUE;
}

BOOL DrawFocusRect(HDC DC, const RECT* Rect) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Rect) return FALSE;
  RECT R = Context->LogicalToSurface(*Rect);
  if (R.right <= R.left || R.bottom <= R.top) return TRUE;
  const TPixelSurface& Surface = Context->Surface();
  if (!Surface.IsValid()) return TRUE;
  const TRegion& Clip = Context->Clip();
  POINT Origin = Context->Origin();
  uint32_t Flip = IsIndexed(Surface) ? uint32_t((1u << Surface.BitCount) - 1) : 0x00FFFFFF;
  auto Invert = [&](int X, int Y) {
    // Sides far off the surface sit at coordinates whose sum leaves the int range.
    if ((int64_t(X) - Origin.x + int64_t(Y) - Origin.y) & 1) return;
    if (!Clip.Contains(X, Y)) return;
    uint32_t V;
    ReadRow(Surface, X, Y, 1, &V);
    V ^= Flip;
    WriteRow(Surface, X, Y, 1, &V);
  };
  // Only the stretch of each side within the clip box is walked: a huge rectangle's frame is
  // mostly far off the surface.
  RECT Box = Clip.Bounds();
  for (int PixelX = std::max(R.left, Box.left); PixelX < std::min(R.right, Box.right); ++PixelX) {
    Invert(PixelX, R.top);
    if (R.bottom - 1 > R.top) Invert(PixelX, R.bottom - 1);
  }
  for (int PixelY = std::max(R.top + 1, Box.top); PixelY < std::min(R.bottom - 1, Box.bottom); ++PixelY) {
    Invert(R.left, PixelY);
    if (R.right - 1 > R.left) Invert(R.right - 1, PixelY);
  }
  return TRUE;
}

BOOL FillRgn(HDC DC, HRGN Region, HBRUSH Brush) {
  TDC* Context = GdiGetDC(DC);
  TRegion* RegionObject = GdiGetRegion(Region);
  const TBrushObject* BrushObject = ResolveBrush(Brush);
  if (!Context || !RegionObject || !BrushObject) return FALSE;
  FillSurfaceRegion(*Context, RegionToSurface(*Context, *RegionObject), BrushObject, RopIndex(PATCOPY));
  return TRUE;
}

BOOL PaintRgn(HDC DC, HRGN Region) {
  TDC* Context = GdiGetDC(DC);
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!Context || !RegionObject) return FALSE;
  FillSurfaceRegion(*Context, RegionToSurface(*Context, *RegionObject), CurrentBrush(*Context),
                    Rop2ToRop3(Context->State().Rop2));
  return TRUE;
}

BOOL InvertRgn(HDC DC, HRGN Region) {
  TDC* Context = GdiGetDC(DC);
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!Context || !RegionObject) return FALSE;
  FillSurfaceRegion(*Context, RegionToSurface(*Context, *RegionObject), nullptr, RopIndex(DSTINVERT));
  return TRUE;
}

BOOL FrameRgn(HDC DC, HRGN Region, HBRUSH Brush, int Width, int Height) {
  TDC* Context = GdiGetDC(DC);
  TRegion* RegionObject = GdiGetRegion(Region);
  const TBrushObject* BrushObject = ResolveBrush(Brush);
  if (!Context || !RegionObject || !BrushObject || Width <= 0 || Height <= 0) return FALSE;
  // A frame as wide as the region is the whole region; holding the shifts there keeps them
  // from running the region's coordinates out of range.
  RECT Box = RegionObject->Bounds();
  Width = int(std::min<int64_t>(Width, int64_t(Box.right) - Box.left));
  Height = int(std::min<int64_t>(Height, int64_t(Box.bottom) - Box.top));
  // The frame is the region minus its erosion: pixels less than Width (Height) from an edge.
  TRegion Inner(*RegionObject);
  const int Shifts[4][2] = {{Width, 0}, {-Width, 0}, {0, Height}, {0, -Height}};
  for (const auto& Shift : Shifts) {
    TRegion Moved(*RegionObject);
    Moved.Offset(Shift[0], Shift[1]);
    Inner.Intersect(Moved);
  }
  TRegion Frame(*RegionObject);
  Frame.Subtract(Inner);
  FillSurfaceRegion(*Context, RegionToSurface(*Context, Frame), BrushObject, RopIndex(PATCOPY));
  return TRUE;
}

COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return CLR_INVALID;
  POINT P = Context->LogicalToSurface(POINT{X, Y});
  if (!Context->Surface().IsValid() || !Context->Clip().Contains(P.x, P.y)) return CLR_INVALID;
  uint32_t Value = Context->ColorToPixel(Color);
  WriteRow(Context->Surface(), P.x, P.y, 1, &Value);
  return Context->PixelToColor(Value);
}

BOOL SetPixelV(HDC DC, int X, int Y, COLORREF Color) {
  return SetPixel(DC, X, Y, Color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC DC, int X, int Y) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return CLR_INVALID;
  POINT P = Context->LogicalToSurface(POINT{X, Y});
  if (!Context->Surface().IsValid() || !Context->Clip().Contains(P.x, P.y)) return CLR_INVALID;
  uint32_t Value;
  ReadRow(Context->Surface(), P.x, P.y, 1, &Value);
  // Monochrome device-dependent pixels read back as black and white, whatever the DC colours.
  ValuesToColors(Context->Surface(), &Value, 1, 0x000000, 0xFFFFFF);
  return RgbToColorRef(Value);
}
