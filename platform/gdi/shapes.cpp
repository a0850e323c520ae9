#include "platform/gdi/shapes.h"

#include <algorithm>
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

  // From (X0, Y0) to (X1, Y1) in surface coordinates, the end point left out.
  void Line(int X0, int Y0, int X1, int Y1) {
    int Dx = std::abs(X1 - X0), Dy = std::abs(Y1 - Y0);
    int Sx = X0 < X1 ? 1 : -1, Sy = Y0 < Y1 ? 1 : -1;
    int Err = Dx - Dy;
    int X = X0, Y = Y0;
    while (X != X1 || Y != Y1) {
      Step(X, Y);
      int E2 = 2 * Err;
      if (E2 > -Dy) {
        Err -= Dy;
        X += Sx;
      }
      if (E2 < Dx) {
        Err += Dx;
        Y += Sy;
      }
    }
  }

  // The pixel itself, as the last point of a closed figure.
  void Point(int X, int Y) { Step(X, Y); }

 private:
  void Step(int X, int Y) {
    bool On = true;
    if (FDash.Lengths) {
      On = (FDashIndex & 1) == 0;
      if (--FRemaining == 0) {
        FDashIndex = (FDashIndex + 1) % FDash.Count;
        FRemaining = FDash.Lengths[FDashIndex];
      }
    }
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

// Wide lines: a square of the pen's width stamped along the line, filled as one region so
// mix modes such as XOR touch each pixel once.
void WideLine(TDC& DC, const TPenObject& Pen, const std::vector<POINT>& Points, bool Closed) {
  int Width = PenWidth(&Pen);
  int Before = (Width - 1) / 2, After = Width / 2;
  std::vector<RECT> Squares;
  auto Stamp = [&](int X, int Y) {
    Squares.push_back(RECT{X - Before, Y - Before, X + After + 1, Y + After + 1});
  };
  size_t Count = Points.size();
  size_t Segments = Closed ? Count : (Count ? Count - 1 : 0);
  for (size_t I = 0; I < Segments; ++I) {
    POINT A = Points[I], B = Points[(I + 1) % Count];
    int Dx = std::abs(B.x - A.x), Dy = std::abs(B.y - A.y);
    int Sx = A.x < B.x ? 1 : -1, Sy = A.y < B.y ? 1 : -1;
    int Err = Dx - Dy, PixelX = A.x, PixelY = A.y;
    while (PixelX != B.x || PixelY != B.y) {
      Stamp(PixelX, PixelY);
      int E2 = 2 * Err;
      if (E2 > -Dy) {
        Err -= Dy;
        PixelX += Sx;
      }
      if (E2 < Dx) {
        Err += Dx;
        PixelY += Sy;
      }
    }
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

// Shapes whose outline and interior come from one region constructor.
template <class TMake>
BOOL DrawClosedShape(HDC Handle, int Left, int Top, int Right, int Bottom, TMake Make) {
  TDC* Context = GdiGetDC(Handle);
  if (!Context) return FALSE;
  RECT R = NormalizedSurfaceRect(*Context, Left, Top, Right, Bottom);
  TPenObject* Pen = CurrentPen(*Context);
  TBrushObject* Brush = CurrentBrush(*Context);
  uint8_t Index = Rop2ToRop3(Context->State().Rop2);
  if (!PenDraws(Pen)) {
    FillSurfaceRegion(*Context, Make(RECT{R.left, R.top, R.right - 1, R.bottom - 1}, 0), Brush, Index);
    return TRUE;
  }
  int Width = PenWidth(Pen);
  RECT Outer = R;
  if (Width > 1 && Pen->Style != PS_INSIDEFRAME) {
    int Grow = (Width - 1) / 2;
    Outer = RECT{R.left - Grow, R.top - Grow, R.right + Grow, R.bottom + Grow};
  }
  TRegion Whole = Make(Outer, 0);
  TRegion Inner =
      Make(RECT{Outer.left + Width, Outer.top + Width, Outer.right - Width, Outer.bottom - Width}, Width);
  FillSurfaceRegion(*Context, Inner, Brush, Index);
  TRegion Frame(Whole);
  Frame.Subtract(Inner);
  FillWithPen(*Context, *Pen, Frame);
  return TRUE;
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
  TRegion Area = TRegion::FromPolyPolygon(DevicePoints.data(), Counts, size_t(PolygonCount),
                                          Context->State().PolyFillMode);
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
    if (R.right - R.left < 1 || R.bottom - R.top < 1) return TRUE;
    FillSurfaceRect(*Context, RECT{R.left + 1, R.top + 1, R.right - 1, R.bottom - 1}, CurrentBrush(*Context),
                    Rop2ToRop3(Context->State().Rop2));
    std::vector<POINT> Corners{
        {R.left, R.top}, {R.right - 1, R.top}, {R.right - 1, R.bottom - 1}, {R.left, R.bottom - 1}};
    StrokePoints(*Context, *Pen, Corners, true);
    return TRUE;
  }
  return DrawClosedShape(DC, Left, Top, Right, Bottom, [](const RECT& R, int) { return TRegion(R); });
}

BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int CornerWidth, int CornerHeight) {
  return DrawClosedShape(DC, Left, Top, Right, Bottom, [&](const RECT& R, int Inset) {
    return TRegion::FromRoundRect(R, CornerWidth - 2 * Inset, CornerHeight - 2 * Inset);
  });
}

BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom) {
  return DrawClosedShape(DC, Left, Top, Right, Bottom,
                         [](const RECT& R, int) { return TRegion::FromEllipse(R); });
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
    if (((X - Origin.x) + (Y - Origin.y)) & 1) return;
    if (!Clip.Contains(X, Y)) return;
    uint32_t V;
    ReadRow(Surface, X, Y, 1, &V);
    V ^= Flip;
    WriteRow(Surface, X, Y, 1, &V);
  };
  for (int PixelX = R.left; PixelX < R.right; ++PixelX) {
    Invert(PixelX, R.top);
    if (R.bottom - 1 > R.top) Invert(PixelX, R.bottom - 1);
  }
  for (int PixelY = R.top + 1; PixelY < R.bottom - 1; ++PixelY) {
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
