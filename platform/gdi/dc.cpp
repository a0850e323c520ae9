/*
 * Implements device contexts. A TDC holds its current drawing state (selected objects, colours,
 * modes, mapping origins and extents, clip region) and a stack of saved states. It maps logical
 * coordinates to device coordinates, then to surface coordinates by adding its origin. Selected
 * objects are counted through Retain and Release, so each state copy, current or saved, holds its
 * own selections. The effective clip joins the surface bounds, the visible region from SetView and
 * the state's clip region, and is cached until marked stale. The free functions wrap these members
 * as the Win32-style API and return the API's failure value for handles GdiGetDC does not resolve.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/vectordevice.h"

using namespace gdi;

namespace {

// Atomic, so the setter and getter below can run on different threads without a data race; it
// starts at 32.
std::atomic<int> ScreenBitsPerPixel{32};

// A clip region without limits, for combining when no clip region is selected.
constexpr int Unbounded = 1 << 27;
// ExtSelectClipRgn, IntersectClipRect and ExcludeClipRect combine with this region when the state
// has no clip region, so e.g. excluding a rectangle from an unclipped DC leaves everything else
// drawable.
TRegion WholeDevice() {
  return TRegion(-Unbounded, -Unbounded, Unbounded, Unbounded);
}

// Origins and coordinates may each lie anywhere in the 32-bit range (a control scrolled far out,
// an offset applied twice), so a point is mapped in 64 bits and held within that range: the
// drawing routines take any 32-bit point and cut what they draw to the surface themselves.
LONG Coordinate(int64_t Value) {
  return LONG(std::clamp<int64_t>(Value, INT_MIN, INT_MAX));
}

// (Value - Origin) * Numerator / Denominator, rounded half away from zero as before the origin
// on the other side is added; held within a range whose sum with any 32-bit origin still fits.
int64_t ScaleOffset(LONG Value, LONG Origin, LONG Numerator, LONG Denominator) {
  constexpr double Far = double(int64_t(1) << 40);
  // Example: Value 3, Origin 0, Numerator 3, Denominator 2 gives 4.5, which llround makes 5; Value
  // -3 gives -5.
  const double Scaled = double(int64_t(Value) - Origin) * Numerator / Denominator;
  return std::llround(std::clamp(Scaled, -Far, Far));
}

// Adds one selection. A non-stock bitmap also records Owner as the DC it is selected into, which
// Select checks to refuse it to other DCs. Handles GdiGetObject does not resolve are skipped.
void Retain(HDC Owner, HGDIOBJ Handle) {
  TGdiObject* Object = GdiGetObject(Handle);
  if (!Object) return;
  if (Object->Kind() == OBJ_BITMAP && !Object->IsStock())
    static_cast<TBitmapObject*>(Object)->SelectedInto = Owner;
  GdiObjectSelected(Object);
}

void Release(HGDIOBJ Handle) {
  TGdiObject* Object = GdiGetObject(Handle);
  if (!Object) return;
  // This runs before GdiObjectDeselected, so a count of 1 here is the very selection being
  // released, and the bitmap stops naming an owner DC.
  if (Object->Kind() == OBJ_BITMAP && Object->SelectCount() <= 1)
    static_cast<TBitmapObject*>(Object)->SelectedInto = nullptr;
  GdiObjectDeselected(Object);
}

// Each state copy holds one selection on each of its five objects. ReleaseState undoes it and must
// be paired with it for saves, restores and destruction.
void RetainState(HDC Owner, const TDCState& State) {
  Retain(Owner, State.Pen);
  Retain(Owner, State.Brush);
  Retain(Owner, State.Font);
  Retain(Owner, State.Bitmap);
  Retain(Owner, State.Palette);
}

void ReleaseState(const TDCState& State) {
  Release(State.Pen);
  Release(State.Brush);
  Release(State.Font);
  Release(State.Bitmap);
  Release(State.Palette);
}

}  // namespace

// Starts with the stock black pen, white brush, system font and default palette. Only memory DCs
// get a bitmap (GdiDefaultBitmap), which RefreshSurface then loads as the surface. The null owner
// means nothing here records this DC as its owner.
TDC::TDC(DWORD Kind) : TGdiObject(Kind) {
  FState.Pen = GdiHandleAs<HPEN>(GetStockObject(BLACK_PEN));
  FState.Brush = GdiHandleAs<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FState.Font = GdiHandleAs<HFONT>(GetStockObject(SYSTEM_FONT));
  FState.Palette = GdiHandleAs<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  if (Kind == OBJ_MEMDC) FState.Bitmap = GdiDefaultBitmap();
  RetainState(nullptr, FState);
  RefreshSurface();
}

TDC::~TDC() {
  // Balances the RetainState calls made by the constructor and by Save, for the current state and
  // every saved one.
  ReleaseState(FState);
  for (const TDCState& State : FSaved) ReleaseState(State);
}

// Points the DC at a pixel surface. Origin is added to device coordinates to reach surface
// coordinates, and Visible optionally limits drawing further. The clip cache is marked stale.
void TDC::SetView(const TPixelSurface& Surface, POINT Origin, std::optional<TRegion> Visible) {
  FSurface = Surface;
  FOrigin = Origin;
  FVisible = std::move(Visible);
  FClipValid = false;
}

void TDC::RefreshSurface() {
  // Memory DCs draw into their selected bitmap, so the surface is reloaded from it, empty when the
  // handle does not resolve; other DCs keep the surface from SetView. Called after a bitmap is
  // selected and after a restore.
  if (Kind() == OBJ_MEMDC) {
    TBitmapObject* Bitmap = GdiGetBitmap(FState.Bitmap);
    FSurface = Bitmap ? Bitmap->Surface() : TPixelSurface{};
  }
  FClipValid = false;
}

POINT TDC::LogicalToDevice(POINT P) const {
  const TDCState& S = FState;
  // MM_TEXT and a zero window extent use pure translation, which also keeps ScaleOffset from
  // dividing by zero. Otherwise each axis is scaled by ViewportExt/WindowExt. E.g. WindowOrg 0,
  // WindowExt 100, ViewportExt 200, ViewportOrg 10: x 25 becomes 25 × 200 / 100 + 10 = 60.
  if (S.MapMode == MM_TEXT || S.WindowExt.cx == 0 || S.WindowExt.cy == 0)
    return {Coordinate(int64_t(P.x) - S.WindowOrg.x + S.ViewportOrg.x),
            Coordinate(int64_t(P.y) - S.WindowOrg.y + S.ViewportOrg.y)};
  return {Coordinate(ScaleOffset(P.x, S.WindowOrg.x, S.ViewportExt.cx, S.WindowExt.cx) + S.ViewportOrg.x),
          Coordinate(ScaleOffset(P.y, S.WindowOrg.y, S.ViewportExt.cy, S.WindowExt.cy) + S.ViewportOrg.y)};
}

RECT TDC::LogicalToDevice(const RECT& R) const {
  POINT Corner = LogicalToDevice(POINT{R.left, R.top});
  POINT B = LogicalToDevice(POINT{R.right, R.bottom});
  // A mapping that runs an axis backwards (a negative extent: right-to-left painting) turns a
  // rectangle's edges round; the area it covers is the same, so the edges are put back in order.
  const TDCState& S = FState;
  if (S.MapMode != MM_TEXT && S.WindowExt.cx != 0 && S.WindowExt.cy != 0) {
    if ((S.ViewportExt.cx < 0) != (S.WindowExt.cx < 0)) std::swap(Corner.x, B.x);
    if ((S.ViewportExt.cy < 0) != (S.WindowExt.cy < 0)) std::swap(Corner.y, B.y);
  }
  return RECT{Corner.x, Corner.y, B.x, B.y};
}

POINT TDC::DeviceToLogical(POINT P) const {
  const TDCState& S = FState;
  // The inverse of LogicalToDevice with the extents swapped; a zero viewport extent falls back to
  // translation. With the numbers above, device x 60 becomes (60 - 10) × 100 / 200 + 0 = 25.
  if (S.MapMode == MM_TEXT || S.ViewportExt.cx == 0 || S.ViewportExt.cy == 0)
    return {Coordinate(int64_t(P.x) - S.ViewportOrg.x + S.WindowOrg.x),
            Coordinate(int64_t(P.y) - S.ViewportOrg.y + S.WindowOrg.y)};
  return {Coordinate(ScaleOffset(P.x, S.ViewportOrg.x, S.WindowExt.cx, S.ViewportExt.cx) + S.WindowOrg.x),
          Coordinate(ScaleOffset(P.y, S.ViewportOrg.y, S.WindowExt.cy, S.ViewportExt.cy) + S.WindowOrg.y)};
}

RECT TDC::LogicalToSurface(const RECT& R) const {
  RECT D = LogicalToDevice(R);
  // Adds FOrigin in 64 bits and then clamps, so a DC placed far out on the surface cannot wrap.
  return RECT{Coordinate(int64_t(D.left) + FOrigin.x), Coordinate(int64_t(D.top) + FOrigin.y),
              Coordinate(int64_t(D.right) + FOrigin.x), Coordinate(int64_t(D.bottom) + FOrigin.y)};
}

// Built lazily. It starts from the surface rectangle, or an empty region when there is no surface,
// and is cut by the visible region. The state's clip region is kept in device coordinates, so it
// is shifted by FOrigin into surface coordinates before the intersection. Anything that changes
// the surface, the view or the clip region must clear FClipValid, or drawing keeps using the old
// region.
const TRegion& TDC::Clip() {
  if (!FClipValid) {
    if (FSurface.IsValid())
      FClip = TRegion(0, 0, FSurface.Width, FSurface.Height);
    else
      FClip.Clear();
    if (FVisible) FClip.Intersect(*FVisible);
    if (FState.ClipRegion) {
      TRegion Clip(*FState.ClipRegion);
      Clip.Offset(FOrigin.x, FOrigin.y);
      FClip.Intersect(Clip);
    }
    FClipValid = true;
  }
  return FClip;
}

COLORREF TDC::ResolveColor(COLORREF Color) const {
  // A high byte of 0x01 marks a PALETTEINDEX value: the low 16 bits index the selected palette,
  // and a missing palette or an index past its end gives black. Any other high byte, PALETTERGB's
  // 0x02 included, is dropped, leaving the RGB.
  switch (Color >> 24) {
    case 0x01: {
      TPaletteObject* Palette = GdiGetPalette(FState.Palette);
      WORD Index = WORD(Color & 0xFFFF);
      if (!Palette || Index >= Palette->Entries.size()) return 0;
      const PALETTEENTRY& E = Palette->Entries[Index];
      return RGB(E.peRed, E.peGreen, E.peBlue);
    }
    default:
      return Color & 0x00FFFFFF;
  }
}

uint32_t TDC::ColorToPixel(COLORREF Color) const {
  // Goes through ResolveColor, so palette indices work here too; ColorRefToRgb gives the
  // 0x00RRGGBB layout that BlendMask unpacks.
  return ColorToValue(FSurface, ColorRefToRgb(ResolveColor(Color)));
}

COLORREF TDC::PixelToColor(uint32_t Pixel) const {
  ValuesToColors(FSurface, &Pixel, 1, 0x000000, 0xFFFFFF);
  return RgbToColorRef(Pixel);
}

void TDC::BlendMask(int X, int Y, const uint8_t* Mask, ptrdiff_t MaskStride, int Width, int Height,
                    COLORREF Color, const RECT* ExtraClip) {
  // Paints Color through an 8-bit coverage mask placed at device point (X, Y). Both the mask
  // position and ExtraClip are device coordinates, moved by FOrigin into surface coordinates.
  if (!FSurface.IsValid() || Width <= 0 || Height <= 0 || !Mask) return;
  int Left = X + FOrigin.x, Top = Y + FOrigin.y;
  RECT Bounds{Left, Top, Left + Width, Top + Height};
  if (ExtraClip) {
    Bounds.left = std::max<LONG>(Bounds.left, ExtraClip->left + FOrigin.x);
    Bounds.top = std::max<LONG>(Bounds.top, ExtraClip->top + FOrigin.y);
    Bounds.right = std::min<LONG>(Bounds.right, ExtraClip->right + FOrigin.x);
    Bounds.bottom = std::min<LONG>(Bounds.bottom, ExtraClip->bottom + FOrigin.y);
  }
  uint32_t Rgb = ColorRefToRgb(ResolveColor(Color));
  // Palette-indexed surfaces can't hold blended colours, so coverage is thresholded there: 128 and
  // above writes the colour's value, lower keeps the pixel, and a row with no covered pixel is not
  // written.
  bool Indexed = IsIndexed(FSurface);
  uint32_t ColorValue = ColorToValue(FSurface, Rgb);
  uint32_t Cr = (Rgb >> 16) & 0xFF, Cg = (Rgb >> 8) & 0xFF, Cb = Rgb & 0xFF;
  // Bounds is cut by each rectangle of the effective clip in turn; the mask is addressed relative
  // to Left and Top, so each clipped piece reads its matching coverage.
  ForEachClipRect(Clip(), Bounds, [&](const RECT& R) {
    int Count = R.right - R.left;
    uint32_t* Values = ScratchRow(0, size_t(Count));
    for (int PixelY = R.top; PixelY < R.bottom; ++PixelY) {
      const uint8_t* Coverage = Mask + (PixelY - Top) * MaskStride + (R.left - Left);
      if (Indexed) {
        uint8_t* On = reinterpret_cast<uint8_t*>(ScratchRow(1, size_t(Count)));
        bool Any = false;
        for (int I = 0; I < Count; ++I) {
          On[I] = Coverage[I] >= 128;
          Values[I] = ColorValue;
          Any |= On[I] != 0;
        }
        if (Any) WriteRowMasked(FSurface, R.left, PixelY, Count, Values, On);
        continue;
      }
      // Blending needs the existing pixels, so the row is read first and written back whole.
      ReadRow(FSurface, R.left, PixelY, Count, Values);
      // One branch-free formula for every coverage (0 keeps the pixel, 255 gives the colour),
      // so that the compiler runs the row in vector lanes: text is most of a grid's paint.
      // (n + 1 + (n >> 8)) >> 8 is n / 255 exactly below 65535, and n stays below 65153.
      const auto Div255 = [](uint32_t N) { return (N + 1 + (N >> 8)) >> 8; };
      for (int I = 0; I < Count; ++I) {
        // Example: coverage 128, pixel red 0, colour red 255: 0 × 127 + 255 × 128 + 127 = 32767,
        // and Div255 gives (32767 + 1 + 127) >> 8 = 128. The +127 rounds to nearest, and the
        // pixel's top byte is kept.
        const uint32_t A = Coverage[I], Ia = 255 - A, V = Values[I];
        const uint32_t R8 = Div255(((V >> 16) & 0xFF) * Ia + Cr * A + 127);
        const uint32_t G8 = Div255(((V >> 8) & 0xFF) * Ia + Cg * A + 127);
        const uint32_t B8 = Div255((V & 0xFF) * Ia + Cb * A + 127);
        Values[I] = (V & 0xFF000000) | (R8 << 16) | (G8 << 8) | B8;
      }
      WriteRow(FSurface, R.left, PixelY, Count, Values);
    }
  });
}

bool TDC::VectorClip(const RECT* ExtraClip, RECT& Result) const {
  // Vector devices get rectangles only: the bounds of the state's clip region, in device
  // coordinates without FOrigin, cut by ExtraClip. With no clip region it starts at half the
  // 32-bit range each way. False means nothing is left, and FillSolidRect then sends nothing.
  Result = RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  if (FState.ClipRegion) Result = FState.ClipRegion->Bounds();
  if (ExtraClip) {
    Result.left = std::max<LONG>(Result.left, ExtraClip->left);
    Result.top = std::max<LONG>(Result.top, ExtraClip->top);
    Result.right = std::min<LONG>(Result.right, ExtraClip->right);
    Result.bottom = std::min<LONG>(Result.bottom, ExtraClip->bottom);
  }
  return Result.left < Result.right && Result.top < Result.bottom;
}

void TDC::FillSolidRect(const RECT& DeviceRect, COLORREF Color, const RECT* ExtraClip) {
  if (FVectorDevice) {
    RECT Limit{};
    if (VectorClip(ExtraClip, Limit)) FVectorDevice->FillRect(DeviceRect, ResolveColor(Color), &Limit);
    return;
  }
  // The raster path moves the rectangle by FOrigin, cuts it by ExtraClip, and fills each rectangle
  // of the effective clip row by row with one precomputed pixel value.
  if (!FSurface.IsValid()) return;
  RECT Bounds{DeviceRect.left + FOrigin.x, DeviceRect.top + FOrigin.y, DeviceRect.right + FOrigin.x,
              DeviceRect.bottom + FOrigin.y};
  if (ExtraClip) {
    Bounds.left = std::max<LONG>(Bounds.left, ExtraClip->left + FOrigin.x);
    Bounds.top = std::max<LONG>(Bounds.top, ExtraClip->top + FOrigin.y);
    Bounds.right = std::min<LONG>(Bounds.right, ExtraClip->right + FOrigin.x);
    Bounds.bottom = std::min<LONG>(Bounds.bottom, ExtraClip->bottom + FOrigin.y);
  }
  uint32_t Value = ColorToPixel(Color);
  ForEachClipRect(Clip(), Bounds, [&](const RECT& R) {
    for (int Y = R.top; Y < R.bottom; ++Y) FillRow(FSurface, R.left, Y, R.right - R.left, Value);
  });
}

int TDC::Save() {
  // The pushed copy gets its own selections, with this DC as owner. The new depth is the level
  // Restore takes, so the first Save returns 1.
  RetainState(Handle(), FState);
  FSaved.push_back(FState);
  return int(FSaved.size());
}

bool TDC::Restore(int Level) {
  int Count = int(FSaved.size());
  // A positive Level is absolute and a negative one counts back from the top. With 3 saves, -1
  // means 3 and -3 means 1, while 0 and 4 fail. Restoring level 2 releases and drops save 3 and
  // makes save 2 current.
  int Target = Level < 0 ? Count + Level + 1 : Level;
  if (Target < 1 || Target > Count) return false;
  // States above the target are dropped; the target becomes current (its references move
  // from the saved copy to the current state).
  TDCState Restored = FSaved[size_t(Target - 1)];
  for (int I = Count - 1; I >= Target; --I) ReleaseState(FSaved[size_t(I)]);
  FSaved.resize(size_t(Target - 1));
  TDCState Previous = std::move(FState);
  FState = std::move(Restored);
  ReleaseState(Previous);
  // The restored state may hold a different bitmap and clip region, so the surface is reloaded and
  // the clip marked stale.
  RefreshSurface();
  return true;
}

HGDIOBJ TDC::Select(TGdiObject* Object) {
  // Puts Object into the matching slot of the current state and returns the handle it replaces, or
  // null for a kind with no slot. Bitmaps go only into memory DCs and are refused while another DC
  // owns them, and selecting one reloads the surface.
  if (!Object) return nullptr;
  HGDIOBJ* Slot = nullptr;
  switch (Object->Kind()) {
    case OBJ_PEN:
      Slot = reinterpret_cast<HGDIOBJ*>(&FState.Pen);
      break;
    case OBJ_BRUSH:
      Slot = reinterpret_cast<HGDIOBJ*>(&FState.Brush);
      break;
    case OBJ_FONT:
      Slot = reinterpret_cast<HGDIOBJ*>(&FState.Font);
      break;
    case OBJ_PAL:
      Slot = reinterpret_cast<HGDIOBJ*>(&FState.Palette);
      break;
    case OBJ_BITMAP: {
      if (Kind() != OBJ_MEMDC) return nullptr;
      auto* Bitmap = static_cast<TBitmapObject*>(Object);
      if (Bitmap->SelectedInto && Bitmap->SelectedInto != Handle()) return nullptr;
      Slot = reinterpret_cast<HGDIOBJ*>(&FState.Bitmap);
      break;
    }
    default:
      return nullptr;
  }
  HGDIOBJ Previous = *Slot;
  ReplaceSelection(*Slot, Object->Handle());
  if (Object->Kind() == OBJ_BITMAP) RefreshSurface();
  return Previous;
}

void TDC::ReplaceSelection(HGDIOBJ& Slot, HGDIOBJ Value) {
  HGDIOBJ Previous = Slot;
  // Reselecting the same handle returns early, so the count does not grow; otherwise the new
  // object is retained before the old one is released.
  if (Previous == Value) return;
  Retain(Handle(), Value);
  Slot = Value;
  Release(Previous);
}

TGdiObject* TDC::FontObject() const {
  return GdiGetObject(FState.Font, OBJ_FONT);
}

// ---------------------------------------------------------------------------------------------

TDC* GdiGetDC(HDC Handle) {
  TGdiObject* Object = GdiGetObject(Handle);
  if (!Object || (Object->Kind() != OBJ_DC && Object->Kind() != OBJ_MEMDC)) return nullptr;
  return static_cast<TDC*>(Object);
}

HDC CreateCompatibleDC(HDC Reference) {
  // The reference DC is only checked, and null is accepted. The new memory DC starts from the
  // default state and bitmap and copies nothing from the reference.
  if (Reference && !GdiGetDC(Reference)) return nullptr;
  return GdiHandleAs<HDC>(GdiAddObject(std::make_unique<TDC>(OBJ_MEMDC)));
}

BOOL DeleteDC(HDC DC) {
  // The GdiGetDC check keeps DeleteDC from destroying objects that are not DCs.
  if (!GdiGetDC(DC)) return FALSE;
  return GdiDestroyObject(DC) ? TRUE : FALSE;
}

HDC GdiCreateSurfaceDC(const TPixelSurface& Surface, POINT Origin, std::optional<TRegion> Visible) {
  auto DC = std::make_unique<TDC>(OBJ_DC);
  DC->SetView(Surface, Origin, std::move(Visible));
  return GdiHandleAs<HDC>(GdiAddObject(std::move(DC)));
}

HDC GdiCreateScreenDC() {
  return GdiHandleAs<HDC>(GdiAddObject(std::make_unique<TDC>(OBJ_DC)));
}

void GdiSetScreenBitsPerPixel(int BitsPerPixel) {
  // Only stored here and reported by GdiScreenBitsPerPixel.
  ScreenBitsPerPixel = BitsPerPixel;
}
int GdiScreenBitsPerPixel() {
  return ScreenBitsPerPixel;
}

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object) {
  TDC* Context = GdiGetDC(DC);
  TGdiObject* GdiObject = GdiGetObject(Object);
  if (!Context || !GdiObject) return nullptr;
  // A region goes to SelectClipRgn, and its complexity result is returned cast to a handle.
  // Palettes are refused here, so they are selected only through SelectPalette.
  if (GdiObject->Kind() == OBJ_REGION)
    return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(DC, GdiHandleAs<HRGN>(Object))));
  if (GdiObject->Kind() == OBJ_PAL) return nullptr;  // palettes go through SelectPalette
  return Context->Select(GdiObject);
}

HGDIOBJ GetCurrentObject(HDC DC, UINT Kind) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return nullptr;
  switch (Kind) {
    case OBJ_PEN:
      return Context->State().Pen;
    case OBJ_BRUSH:
      return Context->State().Brush;
    case OBJ_FONT:
      return Context->State().Font;
    case OBJ_BITMAP:
      return Context->State().Bitmap;
    case OBJ_PAL:
      return Context->State().Palette;
    default:
      return nullptr;
  }
}

int SaveDC(HDC DC) {
  TDC* Context = GdiGetDC(DC);
  // 0 means failure, since successful saves return 1 or more.
  return Context ? Context->Save() : 0;
}

BOOL RestoreDC(HDC DC, int SavedDC) {
  TDC* Context = GdiGetDC(DC);
  return Context && Context->Restore(SavedDC) ? TRUE : FALSE;
}

// Setters answer the previous value, or the API's error value for an unknown DC.
#define KORCAM_DC_PROPERTY(Type, Getter, Setter, Field, ErrorValue) \
  Type Setter(HDC DC, Type Value) {                                 \
    TDC* dc = GdiGetDC(DC);                                         \
    if (!dc) return ErrorValue;                                     \
    Type previous = dc->State().Field;                              \
    dc->State().Field = Value;                                      \
    return previous;                                                \
  }                                                                 \
  Type Getter(HDC DC) {                                             \
    TDC* dc = GdiGetDC(DC);                                         \
    return dc ? dc->State().Field : ErrorValue;                     \
  }

// Each invocation expands to a setter and a getter for one state field. Values are stored
// unchecked, so e.g. SetTextAlign keeps any flags it is given.
KORCAM_DC_PROPERTY(COLORREF, GetTextColor, SetTextColor, TextColor, CLR_INVALID)
KORCAM_DC_PROPERTY(COLORREF, GetBkColor, SetBkColor, BkColor, CLR_INVALID)
KORCAM_DC_PROPERTY(UINT, GetTextAlign, SetTextAlign, TextAlign, GDI_ERROR)
KORCAM_DC_PROPERTY(COLORREF, GetDCBrushColor, SetDCBrushColor, DCBrushColor, CLR_INVALID)
KORCAM_DC_PROPERTY(COLORREF, GetDCPenColor, SetDCPenColor, DCPenColor, CLR_INVALID)
KORCAM_DC_PROPERTY(int, GetTextCharacterExtra, SetTextCharacterExtra, CharacterExtra, 0x80000000)
#undef KORCAM_DC_PROPERTY

// Mode setters refuse values outside their range (answer 0, change nothing).
#define KORCAM_DC_MODE(Getter, Setter, Field, Lowest, Highest)  \
  int Setter(HDC DC, int Value) {                               \
    TDC* dc = GdiGetDC(DC);                                     \
    if (!dc || Value < (Lowest) || Value > (Highest)) return 0; \
    int previous = dc->State().Field;                           \
    dc->State().Field = Value;                                  \
    return previous;                                            \
  }                                                             \
  int Getter(HDC DC) {                                          \
    TDC* dc = GdiGetDC(DC);                                     \
    return dc ? dc->State().Field : 0;                          \
  }

KORCAM_DC_MODE(GetBkMode, SetBkMode, BkMode, TRANSPARENT, OPAQUE)
KORCAM_DC_MODE(GetROP2, SetROP2, Rop2, R2_BLACK, R2_WHITE)
KORCAM_DC_MODE(GetStretchBltMode, SetStretchBltMode, StretchBltMode, BLACKONWHITE, HALFTONE)
KORCAM_DC_MODE(GetPolyFillMode, SetPolyFillMode, PolyFillMode, ALTERNATE, WINDING)
KORCAM_DC_MODE(GetMapMode, SetMapMode, MapMode, MM_TEXT, MM_ANISOTROPIC)
#undef KORCAM_DC_MODE

static BOOL SetPointField(HDC DC, POINT TDCState::*Field, int X, int Y, LPPOINT Previous, bool Relative) {
  // Shared by the origin, brush-origin and current-position functions, with Field picking the
  // POINT member. The old value goes to Previous first, and a relative move is added in 64 bits
  // and clamped, so repeated offsets cannot wrap.
  TDC* Context = GdiGetDC(DC);
  if (!Context) return FALSE;
  POINT& Point = Context->State().*Field;
  if (Previous) *Previous = Point;
  if (Relative) {
    Point.x = Coordinate(int64_t(Point.x) + X);
    Point.y = Coordinate(int64_t(Point.y) + Y);
  } else {
    Point = POINT{X, Y};
  }
  return TRUE;
}

static BOOL GetPointField(HDC DC, POINT TDCState::*Field, LPPOINT Result) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Result) return FALSE;
  *Result = Context->State().*Field;
  return TRUE;
}

BOOL SetWindowOrgEx(HDC DC, int X, int Y, LPPOINT Previous) {
  return SetPointField(DC, &TDCState::WindowOrg, X, Y, Previous, false);
}
BOOL GetWindowOrgEx(HDC DC, LPPOINT Origin) {
  return GetPointField(DC, &TDCState::WindowOrg, Origin);
}
BOOL OffsetWindowOrgEx(HDC DC, int DX, int DY, LPPOINT Previous) {
  return SetPointField(DC, &TDCState::WindowOrg, DX, DY, Previous, true);
}
BOOL SetViewportOrgEx(HDC DC, int X, int Y, LPPOINT Previous) {
  return SetPointField(DC, &TDCState::ViewportOrg, X, Y, Previous, false);
}
BOOL GetViewportOrgEx(HDC DC, LPPOINT Origin) {
  return GetPointField(DC, &TDCState::ViewportOrg, Origin);
}
BOOL OffsetViewportOrgEx(HDC DC, int DX, int DY, LPPOINT Previous) {
  return SetPointField(DC, &TDCState::ViewportOrg, DX, DY, Previous, true);
}
BOOL SetBrushOrgEx(HDC DC, int X, int Y, LPPOINT Previous) {
  return SetPointField(DC, &TDCState::BrushOrg, X, Y, Previous, false);
}
BOOL GetBrushOrgEx(HDC DC, LPPOINT Origin) {
  return GetPointField(DC, &TDCState::BrushOrg, Origin);
}
BOOL MoveToEx(HDC DC, int X, int Y, LPPOINT Previous) {
  return SetPointField(DC, &TDCState::CurrentPosition, X, Y, Previous, false);
}
BOOL GetCurrentPositionEx(HDC DC, LPPOINT Position) {
  return GetPointField(DC, &TDCState::CurrentPosition, Position);
}

static BOOL SetExtent(HDC DC, SIZE TDCState::*Field, int X, int Y, LPSIZE Previous) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return FALSE;
  SIZE& Size = Context->State().*Field;
  if (Previous) *Previous = Size;
  // Extents only matter in the scaled mapping modes, as on the platform.
  if (Context->State().MapMode == MM_TEXT) return TRUE;
  // A zero extent would make the mapping divide by zero, so it is refused; Previous has already
  // been filled by then.
  if (X == 0 || Y == 0) return FALSE;
  Size = SIZE{X, Y};
  return TRUE;
}

BOOL SetWindowExtEx(HDC DC, int X, int Y, LPSIZE Previous) {
  return SetExtent(DC, &TDCState::WindowExt, X, Y, Previous);
}
BOOL SetViewportExtEx(HDC DC, int X, int Y, LPSIZE Previous) {
  return SetExtent(DC, &TDCState::ViewportExt, X, Y, Previous);
}

BOOL GetDCOrgEx(HDC DC, LPPOINT Origin) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Origin) return FALSE;
  *Origin = Context->Origin();
  return TRUE;
}

BOOL LPtoDP(HDC DC, LPPOINT Points, int Count) {
  TDC* Context = GdiGetDC(DC);
  // A null array is accepted only when Count is 0 or less. Points are converted in place, one by
  // one, with no edge reordering.
  if (!Context || (!Points && Count > 0)) return FALSE;
  for (int I = 0; I < Count; ++I) Points[I] = Context->LogicalToDevice(Points[I]);
  return TRUE;
}

BOOL DPtoLP(HDC DC, LPPOINT Points, int Count) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || (!Points && Count > 0)) return FALSE;
  for (int I = 0; I < Count; ++I) Points[I] = Context->DeviceToLogical(Points[I]);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Clipping.

static int ClipComplexity(TDC& DC) {
  // The complexity reported is that of the effective clip, surface bounds and visible region
  // included, not only the state's clip region.
  TRegion Clip(DC.Clip());
  return Clip.Complexity();
}

int SelectClipRgn(HDC DC, HRGN Region) {
  return ExtSelectClipRgn(DC, Region, RGN_COPY);
}

int ExtSelectClipRgn(HDC DC, HRGN Region, int Mode) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return ERROR;
  TRegion* RegionObject = GdiGetRegion(Region);
  auto& Clip = Context->State().ClipRegion;
  // RGN_COPY with a null region removes the clip region. Otherwise the region is copied by value,
  // so later changes to it, or deleting it, leave the DC alone. Regions are taken as device
  // coordinates, without mapping.
  if (Mode == RGN_COPY) {
    if (Region && !RegionObject) return ERROR;
    if (RegionObject)
      Clip = *RegionObject;
    else
      Clip.reset();
  } else {
    if (!RegionObject) return ERROR;
    // The other modes need a region and combine it with the current clip region, or with
    // WholeDevice when there is none; an unknown mode changes nothing.
    TRegion Current = Clip ? *Clip : WholeDevice();
    switch (Mode) {
      case RGN_AND:
        Current.Intersect(*RegionObject);
        break;
      case RGN_OR:
        Current.Union(*RegionObject);
        break;
      case RGN_XOR:
        Current.Xor(*RegionObject);
        break;
      case RGN_DIFF:
        Current.Subtract(*RegionObject);
        break;
      default:
        return ERROR;
    }
    Clip = std::move(Current);
  }
  Context->InvalidateClip();
  return ClipComplexity(*Context);
}

// Maps through the current mapping and puts the edges in order, so a rectangle given with left >
// right clips the same area.
static RECT OrderedDeviceRect(TDC& DC, int Left, int Top, int Right, int Bottom) {
  RECT R = DC.LogicalToDevice(RECT{Left, Top, Right, Bottom});
  if (R.left > R.right) std::swap(R.left, R.right);
  if (R.top > R.bottom) std::swap(R.top, R.bottom);
  return R;
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return ERROR;
  auto& Clip = Context->State().ClipRegion;
  TRegion Current = Clip ? *Clip : WholeDevice();
  Current.Intersect(OrderedDeviceRect(*Context, Left, Top, Right, Bottom));
  Clip = std::move(Current);
  Context->InvalidateClip();
  return ClipComplexity(*Context);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return ERROR;
  auto& Clip = Context->State().ClipRegion;
  TRegion Current = Clip ? *Clip : WholeDevice();
  Current.Subtract(OrderedDeviceRect(*Context, Left, Top, Right, Bottom));
  Clip = std::move(Current);
  Context->InvalidateClip();
  return ClipComplexity(*Context);
}

int OffsetClipRgn(HDC DC, int DX, int DY) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return ERROR;
  auto& Clip = Context->State().ClipRegion;
  // Offsets are device units and are not mapped. With no clip region nothing changes, but the
  // effective clip's complexity is still returned.
  if (Clip) Clip->Offset(DX, DY);
  Context->InvalidateClip();
  return ClipComplexity(*Context);
}

// Takes the effective clip's bounds in surface coordinates, removes the origin to get device
// coordinates, and maps both corners back to logical units. An empty clip gives a zero rectangle
// and NULLREGION.
int GetClipBox(HDC DC, LPRECT Rect) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Rect) return ERROR;
  const TRegion& Clip = Context->Clip();
  if (Clip.IsEmpty()) {
    *Rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  RECT Box = Clip.Bounds();
  POINT Origin = Context->Origin();
  POINT A = Context->DeviceToLogical(POINT{Box.left - Origin.x, Box.top - Origin.y});
  POINT B = Context->DeviceToLogical(POINT{Box.right - Origin.x, Box.bottom - Origin.y});
  *Rect = RECT{A.x, A.y, B.x, B.y};
  return Clip.Complexity();
}

// Returns -1 for an unresolved DC or region, 0 with the region untouched when no clip region is
// set, and 1 after copying it in device coordinates, without the surface origin.
int GetClipRgn(HDC DC, HRGN Region) {
  TDC* Context = GdiGetDC(DC);
  TRegion* RegionObject = GdiGetRegion(Region);
  if (!Context || !RegionObject) return -1;
  if (!Context->State().ClipRegion) return 0;
  *RegionObject = *Context->State().ClipRegion;
  return 1;
}

BOOL PtVisible(HDC DC, int X, int Y) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return FALSE;
  POINT P = Context->LogicalToSurface(POINT{X, Y});
  // Tested against the effective clip, so a point outside the surface or the visible region is
  // never visible.
  return Context->Clip().Contains(P.x, P.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC DC, const RECT* Rect) {
  TDC* Context = GdiGetDC(DC);
  if (!Context || !Rect) return FALSE;
  RECT R = Context->LogicalToSurface(*Rect);
  // The edges are put in order, so a rectangle passed with left > right is tested over the same
  // area.
  if (R.left > R.right) std::swap(R.left, R.right);
  if (R.top > R.bottom) std::swap(R.top, R.bottom);
  return Context->Clip().Intersects(R) ? TRUE : FALSE;
}
