#include "platform/gdi/glyphrun.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/fontengine.h"
#include "platform/gdi/vectordevice.h"

void DrawPlacedGlyphs(HDC DC, TFontInstance& Face, const TPlacedGlyph* Glyphs, size_t Count, COLORREF Color,
                      const RECT* Clip) {
  TDC* Target = GdiGetDC(DC);
  if (!Target || Count == 0) return;
  if (TVectorDevice* Device = Target->VectorDevice()) {
    RECT DeviceClip{}, Limit{};
    if (Clip) DeviceClip = Target->LogicalToDevice(*Clip);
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
  std::lock_guard Lock(TFontInstance::EngineLock());
  Face.TrimGlyphCache();

  struct TItem {
    const TGlyphImage* Image;
    int X, Y;  // device position of the image's top-left pixel
  };
  thread_local std::vector<TItem> Items;
  Items.clear();
  int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
  for (size_t Index = 0; Index < Count; ++Index) {
    const TGlyphImage& Image = Face.GlyphByIndex(Glyphs[Index].Index);
    if (Image.Width <= 0 || Image.Height <= 0) continue;
    const POINT Pen = Target->LogicalToDevice(POINT{Glyphs[Index].X, Glyphs[Index].Y});
    const TItem Item{&Image, Pen.x + Image.Left, Pen.y + Image.Top};
    Left = std::min(Left, Item.X);
    Top = std::min(Top, Item.Y);
    Right = std::max(Right, Item.X + Image.Width);
    Bottom = std::max(Bottom, Item.Y + Image.Height);
    Items.push_back(Item);
  }
  if (Items.empty()) return;
  // Only what the clip leaves visible is gathered.
  const RECT Bounds = Target->Clip().Bounds();
  const POINT Origin = Target->Origin();
  Left = std::max<int>(Left, Bounds.left - Origin.x);
  Top = std::max<int>(Top, Bounds.top - Origin.y);
  Right = std::min<int>(Right, Bounds.right - Origin.x);
  Bottom = std::min<int>(Bottom, Bounds.bottom - Origin.y);
  RECT DeviceClip{};
  if (Clip) {
    DeviceClip = Target->LogicalToDevice(*Clip);
    Left = std::max<int>(Left, DeviceClip.left);
    Top = std::max<int>(Top, DeviceClip.top);
    Right = std::min<int>(Right, DeviceClip.right);
    Bottom = std::min<int>(Bottom, DeviceClip.bottom);
  }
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
      for (int X = 0; X < X1 - X0; ++X) Row[X] = std::max(Row[X], Source[X]);
    }
  }
  if (!GdiFontSmoothing())
    for (uint8_t& Value : Mask) Value = Value >= 128 ? 255 : 0;
  Target->BlendMask(Left, Top, Mask.data(), Width, Width, Height, Color, Clip ? &DeviceClip : nullptr);
}
