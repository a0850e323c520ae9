/*
 * Draws shaper-placed glyphs in one of two ways. With a vector device, the glyphs are moved to
 * device coordinates and handed to it. Otherwise they are rendered under the font engine lock into
 * one coverage mask, which is blended once. In that raster path, the DC's clip bounds, narrowed by
 * the optional logical clip, decide which glyphs are rendered and how large the mask is. The
 * scratch vectors are thread_local: each thread reuses its own capacity without sharing.
 */
#include "platform/gdi/glyphrun.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/fontengine.h"
#include "platform/gdi/vectordevice.h"
#include "platform/rtl/scopeexit.h"

void DrawPlacedGlyphs(HDC DC, TFontInstance& Face, const TPlacedGlyph* Glyphs, size_t Count, COLORREF Color,
                      const RECT* Clip) {
  TDC* Target = GdiGetDC(DC);
  // Nothing is drawn for an unknown DC or an empty run.
  if (!Target || Count == 0) return;
  if (TVectorDevice* Device = Target->VectorDevice()) {
    RECT DeviceClip{}, Limit{};
    if (Clip) DeviceClip = Target->LogicalToDevice(*Clip);
    // VectorClip fills Limit with the combined clip and answers false when nothing can show.
    if (!Target->VectorClip(Clip ? &DeviceClip : nullptr, Limit)) return;
    thread_local std::vector<TPlacedGlyph> Placed;
    Placed.assign(Glyphs, Glyphs + Count);
    for (TPlacedGlyph& Glyph : Placed) {
      const POINT Pen = Target->LogicalToDevice(POINT{Glyph.X, Glyph.Y});
      Glyph.X = Pen.x;
      Glyph.Y = Pen.y;
    }
    Device->DrawGlyphs(Face, Placed.data(), Placed.size(), Target->ResolveColor(Color), &Limit);
    return;
  }
  if (!Target->Surface().IsValid()) return;
  // The lock spans rendering and blending, because the gathered items point into the face's glyph
  // cache.
  std::lock_guard Lock(TFontInstance::EngineLock());
  Face.TrimGlyphCache();
  // The images of a run of huge letters are let go once it is drawn, not at the next run.
  const TScopeExit Trim([&Face] { Face.TrimGlyphCache(); });
  // Only what the clip leaves visible is gathered; a glyph whose pen lies further from it than a
  // letter of the face can reach is not rendered at all.
  const RECT Bounds = Target->Clip().Bounds();
  const POINT Origin = Target->Origin();
  // Shifting the clip bounds by the origin puts Visible in the same coordinates as the pens from
  // LogicalToDevice.
  RECT Visible{Bounds.left - Origin.x, Bounds.top - Origin.y, Bounds.right - Origin.x,
               Bounds.bottom - Origin.y};
  RECT DeviceClip{};
  if (Clip) {
    DeviceClip = Target->LogicalToDevice(*Clip);
    Visible.left = std::max<int>(Visible.left, DeviceClip.left);
    Visible.top = std::max<int>(Visible.top, DeviceClip.top);
    Visible.right = std::min<int>(Visible.right, DeviceClip.right);
    Visible.bottom = std::min<int>(Visible.bottom, DeviceClip.bottom);
  }
  const TFontMetrics& Metrics = Face.Metrics();
  // For Height 20, EmHeight 16 and MaxCharWidth 30, the reach is 4 * 30 + 4 = 124 pixels. The 1
  // keeps it positive for a face whose metrics are all zero.
  const int64_t Reach =
      4 * int64_t(std::max({Metrics.Height, Metrics.EmHeight, Metrics.MaxCharWidth, 1})) + 4;

  struct TItem {
    const TGlyphImage* Image;
    int X, Y;  // device position of the image's top-left pixel
  };
  thread_local std::vector<TItem> Items;
  Items.clear();
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
  for (size_t Index = 0; Index < Count; ++Index) {
    const POINT Pen = Target->LogicalToDevice(POINT{Glyphs[Index].X, Glyphs[Index].Y});
    if (Pen.x <= Visible.left - Reach || Pen.x >= Visible.right + Reach || Pen.y <= Visible.top - Reach ||
        Pen.y >= Visible.bottom + Reach)
      continue;
    // A huge letter is rendered only where it can show.
    const auto Relative = [](int Edge, int Pen) {
      // The difference of two ints can exceed the int range, so it is clamped rather than wrapped.
      return int(std::clamp<int64_t>(int64_t(Edge) - Pen, INT_MIN, INT_MAX));
    };
    const TGlyphWindow Window{Relative(Visible.left, Pen.x), Relative(Visible.top, Pen.y),
                              Relative(Visible.right, Pen.x), Relative(Visible.bottom, Pen.y)};
    const TGlyphImage& Image = Face.GlyphByIndex(Glyphs[Index].Index, Window);
    // Glyphs with an empty image, such as blanks, add nothing to the bounds.
    if (Image.Width <= 0 || Image.Height <= 0) continue;
    const TItem Item{&Image, Pen.x + Image.Left, Pen.y + Image.Top};
    Left = std::min(Left, Item.X);
    Top = std::min(Top, Item.Y);
    Right = std::max(Right, Item.X + Image.Width);
    Bottom = std::max(Bottom, Item.Y + Image.Height);
    Items.push_back(Item);
  }
  if (Items.empty()) return;
  // The union of the images is cut to Visible, so the mask covers only what can show.
  Left = std::max<int>(Left, Visible.left);
  Top = std::max<int>(Top, Visible.top);
  Right = std::min<int>(Right, Visible.right);
  Bottom = std::min<int>(Bottom, Visible.bottom);
  if (Left >= Right || Top >= Bottom) return;
  const int Width = Right - Left, Height = Bottom - Top;
  thread_local std::vector<uint8_t> Mask;
  Mask.assign(size_t(Width) * size_t(Height), 0);
  for (const TItem& Item : Items) {
    const TGlyphImage& Image = *Item.Image;
    const int X0 = std::max(Item.X, Left), X1 = std::min(Item.X + Image.Width, Right);
    const int Y0 = std::max(Item.Y, Top), Y1 = std::min(Item.Y + Image.Height, Bottom);
    for (int Y = Y0; Y < Y1; ++Y) {
      const uint8_t* Source =
          Image.Coverage.data() + size_t(Y - Item.Y) * size_t(Image.Width) + size_t(X0 - Item.X);
      uint8_t* Row = Mask.data() + size_t(Y - Top) * size_t(Width) + size_t(X0 - Left);
      // Overlapping glyphs keep the larger coverage instead of a sum, so a shared pixel is never
      // darker than either glyph makes it.
      for (int X = 0; X < X1 - X0; ++X) Row[X] = std::max(Row[X], Source[X]);
    }
  }
  if (!GdiFontSmoothing())
    for (uint8_t& Value : Mask) Value = Value >= 128 ? 255 : 0;
  // The mask's row stride equals its width, and Left and Top place it in device coordinates.
  Target->BlendMask(Left, Top, Mask.data(), Width, Width, Height, Color, Clip ? &DeviceClip : nullptr);
}
