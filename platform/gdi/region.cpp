// Region algebra lives in pixman's banded rectangle lists; here are the shapes pixman has no
// constructor for and the HRGN API.
//
// Polygons are scan-converted at integer points: pixel (x, y) belongs to the region when the
// point (x, y) -- the pixel's top-left corner -- lies inside the polygon, counting points on a
// left or top edge as inside and points on a right or bottom edge as outside. An edge is active
// on the rows y with Ymin <= y < Ymax, and a crossing at real position X opens or closes the span
// at column ceil(X). A rectangle given as a polygon therefore gives the same pixels as the
// rectangle region, and polygons that share an edge neither overlap nor leave a gap.
//
// Ellipses and rounded corners sample pixel centres: pixel (x, y) is inside when
// (x + 0.5, y + 0.5) lies inside the ellipse inscribed in the bounding rectangle, which keeps
// the shape symmetric about both axes of the rectangle.

#include "platform/gdi/region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// This bound on the rows visited is shared by the polygon and rounded-shape scanners: 16,777,216
// above and below zero.
constexpr int MaxScanRow = 1 << 24;

// Collects per-row spans and turns runs of identical rows into band rectangles.
class TSpanCollector {
 public:
  // Spans must be sorted and merged. A row directly after the last one with equal spans only
  // lowers the bottom of the current band's rectangles, so 100 identical rows become one rectangle
  // per span instead of 100. A gap in Y or any change in the spans starts a new band at the end of
  // FRects.
  void AddRow(int Y, std::vector<std::pair<int, int>>& Spans) {
    if (!FRects.empty() && Y == FLastY + 1 && Spans == FLastSpans) {
      // Only the band begun at FBandStart is extended; earlier bands keep their bottoms.
      for (size_t I = FBandStart; I < FRects.size(); ++I) FRects[I].bottom = Y + 1;
      FLastY = Y;
      return;
    }
    FBandStart = FRects.size();
    for (const auto& Span : Spans)
      if (Span.second > Span.first) FRects.push_back(RECT{Span.first, Y, Span.second, Y + 1});
    FLastY = Y;
    FLastSpans = Spans;
  }
  // The rectangles are copied into a new region, so the collector can go on collecting afterwards.
  TRegion Build() const { return TRegion::FromRects(FRects.data(), FRects.size()); }

 private:
  std::vector<RECT> FRects;
  size_t FBandStart = 0;
  int FLastY = INT_MIN;
  std::vector<std::pair<int, int>> FLastSpans;
};

// Ceiling of A / B for B > 0. C++ division truncates toward zero, which already rounds a negative
// quotient up, so only a positive A with a remainder needs the increment. For example, 7 / 2 gives
// 3 + 1 = 4, while -7 / 2 stays -3.
int64_t CeilDiv(int64_t A, int64_t B) {
  // B > 0
  int64_t Q = A / B;
  if (A % B != 0 && A > 0) ++Q;
  return Q;
}

// An edge with its endpoints ordered top to bottom. Direction keeps the way the polygon walked it,
// so WINDING can count signed crossings.
struct TEdge {
  int64_t X0, Y0, X1, Y1;  // Y0 < Y1
  int Direction;           // +1 downwards in the original order, -1 upwards
};

int Clamp32(int64_t V) {
  // The result is held to half the int range, so a span end from extreme coordinates fits an int
  // and the difference of two such ends still does.
  return int(std::clamp<int64_t>(V, INT_MIN / 2, INT_MAX / 2));
}

}  // namespace

TRegion::TRegion() {
  pixman_region32_init(&FRegion);
}

TRegion::TRegion(const RECT& Rect) : TRegion(Rect.left, Rect.top, Rect.right, Rect.bottom) {}

TRegion::TRegion(int Left, int Top, int Right, int Bottom) {
  // Width and height are taken in 64 bits because Right - Left overflows an int for Left =
  // INT_MIN, Right = INT_MAX. An inverted or flat rectangle gives an empty region rather than a
  // swapped one.
  if (Right > Left && Bottom > Top)
    pixman_region32_init_rect(&FRegion, Left, Top, unsigned(int64_t(Right) - Left),
                              unsigned(int64_t(Bottom) - Top));
  else
    pixman_region32_init(&FRegion);
}

TRegion::TRegion(const TRegion& Other) {
  // The destination is initialised first because the copy writes over an existing region.
  pixman_region32_init(&FRegion);
  pixman_region32_copy(&FRegion, const_cast<pixman_region32_t*>(&Other.FRegion));
}

TRegion::TRegion(TRegion&& Other) noexcept : TRegion() {
  // Swapping with a freshly initialised empty region leaves Other empty but valid for its
  // destructor.
  std::swap(FRegion, Other.FRegion);
}

TRegion& TRegion::operator=(const TRegion& Other) {
  if (this != &Other) pixman_region32_copy(&FRegion, const_cast<pixman_region32_t*>(&Other.FRegion));
  return *this;
}

TRegion& TRegion::operator=(TRegion&& Other) noexcept {
  // Other receives this region's old data and frees it when it is destroyed.
  if (this != &Other) std::swap(FRegion, Other.FRegion);
  return *this;
}

TRegion::~TRegion() {
  pixman_region32_fini(&FRegion);
}

// Empty and inverted rectangles are dropped, while overlaps and any order are accepted and pixman
// builds the banded form. If no rectangle has area, the result is the empty region.
TRegion TRegion::FromRects(const RECT* Rects, size_t Count) {
  std::vector<pixman_box32_t> Boxes;
  Boxes.reserve(Count);
  for (size_t I = 0; I < Count; ++I) {
    const RECT& R = Rects[I];
    if (R.right > R.left && R.bottom > R.top) Boxes.push_back({R.left, R.top, R.right, R.bottom});
  }
  TRegion Result;
  if (!Boxes.empty()) {
    // Result was initialised empty by the default constructor, so it is finalised before being
    // initialised again from the boxes.
    pixman_region32_fini(&Result.FRegion);
    pixman_region32_init_rects(&Result.FRegion, Boxes.data(), int(Boxes.size()));
  }
  return Result;
}

// Points holds every polygon's vertices back to back, Counts[i] of them for polygon i, each
// polygon closed from its last vertex to its first. Polygons of fewer than two points are skipped,
// and a negative count consumes no points. Horizontal edges are dropped since they open no row.
// When Rows is given, only rows in [top, bottom) are scanned, so a caller that needs a strip pays
// only for that strip.
TRegion TRegion::FromPolyPolygon(const POINT* Points, const INT* Counts, size_t PolygonCount, int FillMode,
                                 const RECT* Rows) {
  std::vector<TEdge> Edges;
  int64_t MinY = INT64_MAX, MaxY = INT64_MIN;
  size_t Offset = 0;
  for (size_t Polygon = 0; Polygon < PolygonCount; ++Polygon) {
    int Count = Counts[Polygon];
    if (Count < 2) {
      Offset += std::max(Count, 0);
      continue;
    }
    for (int I = 0; I < Count; ++I) {
      const POINT& A = Points[Offset + I];
      const POINT& B = Points[Offset + (I + 1) % Count];
      if (A.y == B.y) continue;
      TEdge Edge;
      if (A.y < B.y)
        Edge = {A.x, A.y, B.x, B.y, 1};
      else
        Edge = {B.x, B.y, A.x, A.y, -1};
      Edges.push_back(Edge);
      MinY = std::min(MinY, Edge.Y0);
      MaxY = std::max(MaxY, Edge.Y1);
    }
    Offset += Count;
  }
  TSpanCollector Collector;
  // Without a non-horizontal edge there is no area, for example when all vertices lie on one row.
  if (Edges.empty()) return TRegion();
  struct TCrossing {
    int64_t X;
    int Direction;
  };
  std::vector<TCrossing> Crossings;
  std::vector<std::pair<int, int>> Spans;
  // Rows far outside any surface are not scanned (keeps absurd coordinates from looping for
  // billions of rows).
  MinY = std::max<int64_t>(MinY, -MaxScanRow);
  MaxY = std::min<int64_t>(MaxY, MaxScanRow);
  if (Rows) {
    MinY = std::max<int64_t>(MinY, Rows->top);
    MaxY = std::min<int64_t>(MaxY, Rows->bottom);
  }
  for (int64_t Y = MinY; Y < MaxY; ++Y) {
    Crossings.clear();
    for (const TEdge& Edge : Edges) {
      if (Y < Edge.Y0 || Y >= Edge.Y1) continue;
      // X at row y = X0 + (y - Y0) * (X1 - X0) / (Y1 - Y0); the span boundary is its ceiling.
      int64_t Dy = Edge.Y1 - Edge.Y0;
      // This is exact integer arithmetic in 64 bits, so two polygons sharing an edge compute the
      // same crossing column for it. Example: the edge (0,0)-(3,2) at y = 1 gives Numerator = 0*2
      // + 1*3 = 3 and Dy = 2, so X = ceil(1.5) = 2.
      int64_t Numerator = Edge.X0 * Dy + (Y - Edge.Y0) * (Edge.X1 - Edge.X0);
      Crossings.push_back({CeilDiv(Numerator, Dy), Edge.Direction});
    }
    // Ties at one X may land in either order. The pixels come out the same, since a span closing
    // and one reopening at the same column are merged below, and an open-then-close at one column
    // gives no span.
    std::sort(Crossings.begin(), Crossings.end(),
              [](const TCrossing& A, const TCrossing& B) { return A.X < B.X; });
    Spans.clear();
    if (FillMode == WINDING) {
      // A span opens where the count leaves 0 and closes where it returns to 0. A square traced
      // twice in the same direction has crossings 0, 0, 10, 10: WINDING counts to 2 and back for
      // one span [0, 10). ALTERNATE pairs (0,0) and (10,10) and fills nothing.
      int Winding = 0;
      int64_t Start = 0;
      for (const TCrossing& Crossing : Crossings) {
        int Before = Winding;
        Winding += Crossing.Direction;
        if (Before == 0 && Winding != 0) Start = Crossing.X;
        if (Before != 0 && Winding == 0 && Crossing.X > Start)
          Spans.push_back({Clamp32(Start), Clamp32(Crossing.X)});
      }
    } else {
      // Crossings are paired first with second, third with fourth, and the loop stops before an
      // unpaired last crossing.
      for (size_t I = 0; I + 1 < Crossings.size(); I += 2)
        if (Crossings[I + 1].X > Crossings[I].X)
          Spans.push_back({Clamp32(Crossings[I].X), Clamp32(Crossings[I + 1].X)});
    }
    // Merge touching spans so identical rows compare equal.
    std::vector<std::pair<int, int>> Merged;
    // The spans already run left to right, so each one is compared only with the last merged span.
    for (const auto& Span : Spans) {
      if (!Merged.empty() && Span.first <= Merged.back().second)
        Merged.back().second = std::max(Merged.back().second, Span.second);
      else
        Merged.push_back(Span);
    }
    // Y lies within the MaxScanRow bound here, so the int cast is exact.
    Collector.AddRow(int(Y), Merged);
  }
  return Collector.Build();
}

TRegion TRegion::FromPolygon(const POINT* Points, size_t Count, int FillMode) {
  INT VertexCount = INT(Count);
  return FromPolyPolygon(Points, &VertexCount, 1, FillMode);
}

// Corners are quarter-ellipses of the corner size, with the sign ignored and the size capped at
// the rectangle's own. Each row's inset from the sides comes from the ellipse equation at the
// row's pixel centre. Reversed bounds are put in order first.
TRegion TRegion::FromRoundRect(const RECT& Bounds, int CornerWidth, int CornerHeight, const RECT* Rows) {
  int Left = std::min(Bounds.left, Bounds.right), Right = std::max(Bounds.left, Bounds.right);
  int Top = std::min(Bounds.top, Bounds.bottom), Bottom = std::max(Bounds.top, Bounds.bottom);
  if (Right <= Left || Bottom <= Top) return TRegion();
  // In doubles: edges at the int limits are more than an int apart, and INT_MIN has no int size.
  double Width = std::min(std::abs(double(CornerWidth)), double(Right) - Left);
  double Height = std::min(std::abs(double(CornerHeight)), double(Bottom) - Top);
  // A corner under one pixel in either direction gives the plain rectangle.
  if (Width < 1 || Height < 1) return TRegion(Left, Top, Right, Bottom);
  double Rx = Width / 2, Ry = Height / 2;
  TSpanCollector Collector;
  std::vector<std::pair<int, int>> Spans;
  int FirstRow = std::max(Top, -MaxScanRow), EndRow = std::min(Bottom, MaxScanRow);
  if (Rows) {
    FirstRow = std::max<int>(FirstRow, Rows->top);
    EndRow = std::min<int>(EndRow, Rows->bottom);
  }
  for (int Y = FirstRow; Y < EndRow; ++Y) {
    double Py = Y + 0.5;
    double Dy = 0;
    // Dy is the row centre's distance past the corner ellipses' centre line, in units of Ry. Rows
    // between the top and bottom corner bands keep Dy = 0 and no inset.
    if (Py < Top + Ry)
      Dy = (Top + Ry - Py) / Ry;
    else if (Py > Bottom - Ry)
      Dy = (Py - (Bottom - Ry)) / Ry;
    double Inset = 0;
    if (Dy > 0) {
      if (Dy >= 1) continue;
      // Inset = Rx(1 - sqrt(1 - Dy²)) is how far the ellipse edge lies in from the side at this
      // height. Example: bounds 0..10 in both directions with Rx = Ry = 5. At row 0, Py = 0.5 and
      // Dy = 4.5/5 = 0.9, so Inset = 5 - 5*sqrt(0.19) ≈ 2.82.
      Inset = Rx - Rx * std::sqrt(1 - Dy * Dy);
    }
    // Pixel centres x + 0.5 within [left + inset, right - inset].
    int X0 = int(std::ceil(Left + Inset - 0.5));
    // Continuing the example: X0 = ceil(2.32) = 3 and X1 = floor(6.68) + 1 = 7. Row 0 therefore
    // covers pixels 3 to 6, whose centres 3.5 to 6.5 sit symmetric about 5, and row 9 gets the
    // same span.
    int X1 = int(std::floor(Right - Inset - 0.5)) + 1;
    Spans.clear();
    if (X1 > X0) Spans.push_back({X0, X1});
    Collector.AddRow(Y, Spans);
  }
  return Collector.Build();
}

TRegion TRegion::FromEllipse(const RECT& Bounds, const RECT* Rows) {
  // Corner sizes held to the int range: FromRoundRect caps them at the rectangle's size anyway.
  auto Extent = [](int64_t Low, int64_t High) {
    return int(std::min<int64_t>(std::abs(High - Low), INT_MAX));
  };
  // An ellipse is a rounded rectangle whose corners take the whole box, and FromRoundRect orders
  // reversed bounds itself.
  return FromRoundRect(Bounds, Extent(Bounds.left, Bounds.right), Extent(Bounds.top, Bounds.bottom), Rows);
}

bool TRegion::IsEmpty() const {
  return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&FRegion));
}

int TRegion::Complexity() const {
  int Count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&FRegion));
  // Pixman's rectangle count maps to the GDI codes: 0 gives NULLREGION, 1 gives SIMPLEREGION and
  // more gives COMPLEXREGION.
  return Count == 0 ? NULLREGION : Count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT TRegion::Bounds() const {
  // An empty region reports all-zero bounds rather than pixman's extents.
  if (IsEmpty()) return RECT{0, 0, 0, 0};
  const pixman_box32_t* Box = pixman_region32_extents(const_cast<pixman_region32_t*>(&FRegion));
  return RECT{Box->x1, Box->y1, Box->x2, Box->y2};
}

bool TRegion::Contains(int X, int Y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&FRegion), X, Y, nullptr);
}

bool TRegion::Intersects(const RECT& Rect) const {
  // An empty rectangle never intersects. Otherwise any overlap counts, whether pixman reports the
  // rectangle wholly or partly inside.
  if (Rect.right <= Rect.left || Rect.bottom <= Rect.top) return false;
  pixman_box32_t Box{Rect.left, Rect.top, Rect.right, Rect.bottom};
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&FRegion), &Box) !=
         PIXMAN_REGION_OUT;
}

bool TRegion::operator==(const TRegion& Other) const {
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&FRegion),
                               const_cast<pixman_region32_t*>(&Other.FRegion));
}

void TRegion::Clear() {
  pixman_region32_clear(&FRegion);
}

// This goes through the constructor, so a reversed rectangle yields an empty region, not a swapped
// one.
void TRegion::SetRect(const RECT& Rect) {
  *this = TRegion(Rect);
}

void TRegion::Offset(int DX, int DY) {
  pixman_region32_translate(&FRegion, DX, DY);
}

void TRegion::Intersect(const TRegion& Other) {
  pixman_region32_intersect(&FRegion, &FRegion, const_cast<pixman_region32_t*>(&Other.FRegion));
}

void TRegion::Intersect(const RECT& Rect) {
  // An empty rectangle empties the region, since nothing can lie inside it.
  if (Rect.right <= Rect.left || Rect.bottom <= Rect.top) {
    Clear();
    return;
  }
  pixman_region32_intersect_rect(&FRegion, &FRegion, Rect.left, Rect.top,
                                 unsigned(int64_t(Rect.right) - Rect.left),
                                 unsigned(int64_t(Rect.bottom) - Rect.top));
}

void TRegion::Union(const TRegion& Other) {
  pixman_region32_union(&FRegion, &FRegion, const_cast<pixman_region32_t*>(&Other.FRegion));
}

void TRegion::Union(const RECT& Rect) {
  // Adding an empty rectangle leaves the region unchanged.
  if (Rect.right <= Rect.left || Rect.bottom <= Rect.top) return;
  pixman_region32_union_rect(&FRegion, &FRegion, Rect.left, Rect.top,
                             unsigned(int64_t(Rect.right) - Rect.left),
                             unsigned(int64_t(Rect.bottom) - Rect.top));
}

void TRegion::Subtract(const TRegion& Other) {
  pixman_region32_subtract(&FRegion, &FRegion, const_cast<pixman_region32_t*>(&Other.FRegion));
}

void TRegion::Subtract(const RECT& Rect) {
  Subtract(TRegion(Rect));
}

void TRegion::Xor(const TRegion& Other) {
  // The result is (Other minus this) united with (this minus Other). The copy of Other is trimmed
  // before this region changes.
  TRegion OtherOnly(Other);
  OtherOnly.Subtract(*this);
  Subtract(Other);
  Union(OtherOnly);
}

std::vector<RECT> TRegion::Rects() const {
  int Count = 0;
  // Pixman's own rectangles come back in its banded order: top to bottom, then left to right
  // within a band.
  const pixman_box32_t* Boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&FRegion), &Count);
  std::vector<RECT> Result;
  Result.reserve(Count);
  for (int I = 0; I < Count; ++I) Result.push_back(RECT{Boxes[I].x1, Boxes[I].y1, Boxes[I].x2, Boxes[I].y2});
  return Result;
}

size_t TRegion::RectCount() const {
  return size_t(pixman_region32_n_rects(const_cast<pixman_region32_t*>(&FRegion)));
}

// ---------------------------------------------------------------------------------------------
// The HRGN API.

TRegion* GdiGetRegion(HRGN Handle) {
  // Returns null when GdiGetObjectAs finds no region object for the handle.
  auto* Object = GdiGetObjectAs<TRegionObject>(Handle, OBJ_REGION);
  return Object ? &Object->Region : nullptr;
}

HRGN GdiCreateRegion(TRegion Region) {
  return GdiHandleAs<HRGN>(GdiAddObject(std::make_unique<TRegionObject>(std::move(Region))));
}

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  // Reversed coordinates are put in order, as callers rely on.
  if (Left > Right) std::swap(Left, Right);
  if (Top > Bottom) std::swap(Top, Bottom);
  return GdiCreateRegion(TRegion(Left, Top, Right, Bottom));
}

HRGN CreateRectRgnIndirect(const RECT* Rect) {
  if (!Rect) return nullptr;
  return CreateRectRgn(Rect->left, Rect->top, Rect->right, Rect->bottom);
}

HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
  return GdiCreateRegion(TRegion::FromEllipse(RECT{Left, Top, Right, Bottom}));
}

HRGN CreateEllipticRgnIndirect(const RECT* Rect) {
  if (!Rect) return nullptr;
  return CreateEllipticRgn(Rect->left, Rect->top, Rect->right, Rect->bottom);
}

HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int CornerWidth, int CornerHeight) {
  return GdiCreateRegion(TRegion::FromRoundRect(RECT{Left, Top, Right, Bottom}, CornerWidth, CornerHeight));
}

HRGN CreatePolygonRgn(const POINT* Points, int Count, int FillMode) {
  // Only ALTERNATE and WINDING are accepted. A Count of 0 or 1 gives an empty region, since such a
  // polygon is skipped.
  if (!Points || Count < 0 || (FillMode != ALTERNATE && FillMode != WINDING)) return nullptr;
  return GdiCreateRegion(TRegion::FromPolygon(Points, size_t(Count), FillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* Points, const INT* Counts, int PolygonCount, int FillMode) {
  if (!Points || !Counts || PolygonCount < 0 || (FillMode != ALTERNATE && FillMode != WINDING))
    return nullptr;
  return GdiCreateRegion(TRegion::FromPolyPolygon(Points, Counts, size_t(PolygonCount), FillMode));
}

HRGN ExtCreateRegion(const XFORM* Transform, DWORD Size, const RGNDATA* Data) {
  // Transforms are refused. The data must begin with a header of exactly the expected size that
  // describes rectangles.
  if (Transform || !Data || Size < sizeof(RGNDATAHEADER)) return nullptr;
  RGNDATAHEADER Header;
  std::memcpy(&Header, Data, sizeof(Header));
  if (Header.dwSize != sizeof(RGNDATAHEADER) || Header.iType != RDH_RECTANGLES) return nullptr;
  // The sum is taken in 64 bits, so a huge nCount cannot wrap around and pass the size check.
  uint64_t Needed = uint64_t(sizeof(RGNDATAHEADER)) + uint64_t(Header.nCount) * sizeof(RECT);
  if (Needed > Size) return nullptr;
  std::vector<RECT> Rects(Header.nCount);
  if (Header.nCount)
    std::memcpy(Rects.data(), reinterpret_cast<const uint8_t*>(Data) + sizeof(RGNDATAHEADER),
                size_t(Header.nCount) * sizeof(RECT));
  // The rectangles are taken as given (any order, overlaps allowed); empty ones count for
  // nothing. Coordinates are bounded so pixman's extents arithmetic cannot overflow.
  constexpr LONG Limit = 1 << 28;
  for (RECT& R : Rects) {
    R.left = std::clamp(R.left, -Limit, Limit);
    R.right = std::clamp(R.right, -Limit, Limit);
    R.top = std::clamp(R.top, -Limit, Limit);
    R.bottom = std::clamp(R.bottom, -Limit, Limit);
  }
  return GdiCreateRegion(TRegion::FromRects(Rects.data(), Rects.size()));
}

// This uses the two-call pattern. A null Data returns the byte count needed, and a smaller buffer
// returns 0. Otherwise the header and pixman's rectangles are copied and the size returned.
// Example: a region of 3 rectangles needs sizeof(RGNDATAHEADER) + 48 bytes.
DWORD GetRegionData(HRGN Region, DWORD Size, LPRGNDATA Data) {
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!RegionObject) return 0;
  std::vector<RECT> Rects = RegionObject->Rects();
  DWORD RectBytes = DWORD(Rects.size() * sizeof(RECT));
  DWORD Needed = DWORD(sizeof(RGNDATAHEADER)) + RectBytes;
  if (!Data) return Needed;
  if (Size < Needed) return 0;
  RGNDATAHEADER Header;
  Header.dwSize = sizeof(RGNDATAHEADER);
  Header.iType = RDH_RECTANGLES;
  Header.nCount = DWORD(Rects.size());
  Header.nRgnSize = RectBytes;
  Header.rcBound = RegionObject->Bounds();
  std::memcpy(Data, &Header, sizeof(Header));
  if (!Rects.empty()) std::memcpy(reinterpret_cast<uint8_t*>(Data) + sizeof(Header), Rects.data(), RectBytes);
  return Needed;
}

// Destination may be one of the sources. The result is built in a copy of Source1 and assigned
// only at the end, so every input is read before it is overwritten. RGN_COPY never looks up
// Source2.
int CombineRgn(HRGN Destination, HRGN Source1, HRGN Source2, int Mode) {
  TRegion* DestinationObject = GdiGetRegion(Destination);
  TRegion* Source1Object = GdiGetRegion(Source1);
  if (!DestinationObject || !Source1Object) return ERROR;
  if (Mode == RGN_COPY) {
    *DestinationObject = *Source1Object;
    return DestinationObject->Complexity();
  }
  TRegion* Source2Object = GdiGetRegion(Source2);
  if (!Source2Object) return ERROR;
  TRegion Result(*Source1Object);
  switch (Mode) {
    case RGN_AND:
      Result.Intersect(*Source2Object);
      break;
    case RGN_OR:
      Result.Union(*Source2Object);
      break;
    case RGN_XOR:
      Result.Xor(*Source2Object);
      break;
    case RGN_DIFF:
      Result.Subtract(*Source2Object);
      break;
    default:
      // An unknown mode returns ERROR and leaves Destination unchanged.
      return ERROR;
  }
  *DestinationObject = std::move(Result);
  return DestinationObject->Complexity();
}

int OffsetRgn(HRGN Region, int DX, int DY) {
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!RegionObject) return ERROR;
  RegionObject->Offset(DX, DY);
  return RegionObject->Complexity();
}

BOOL SetRectRgn(HRGN Region, int Left, int Top, int Right, int Bottom) {
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!RegionObject) return FALSE;
  // Reversed corners are put in order, as CreateRectRgn does.
  if (Left > Right) std::swap(Left, Right);
  if (Top > Bottom) std::swap(Top, Bottom);
  *RegionObject = TRegion(Left, Top, Right, Bottom);
  return TRUE;
}

BOOL PtInRegion(HRGN Region, int X, int Y) {
  TRegion* RegionObject = GdiGetRegion(Region);
  return RegionObject && RegionObject->Contains(X, Y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN Region, const RECT* Rect) {
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!RegionObject || !Rect) return FALSE;
  RECT R = *Rect;
  // A reversed rectangle is put in order so it is not treated as empty.
  if (R.left > R.right) std::swap(R.left, R.right);
  if (R.top > R.bottom) std::swap(R.top, R.bottom);
  return RegionObject->Intersects(R) ? TRUE : FALSE;
}

int GetRgnBox(HRGN Region, LPRECT Rect) {
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!RegionObject || !Rect) return ERROR;
  *Rect = RegionObject->Bounds();
  return RegionObject->Complexity();
}

BOOL EqualRgn(HRGN Region1, HRGN Region2) {
  TRegion* Region1Object = GdiGetRegion(Region1);
  TRegion* Region2Object = GdiGetRegion(Region2);
  if (!Region1Object || !Region2Object) return ERROR;
  return *Region1Object == *Region2Object ? TRUE : FALSE;
}
