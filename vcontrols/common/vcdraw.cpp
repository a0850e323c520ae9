#include "vcontrols/common/vcdraw.h"

#include "platform/gdi/gdi.h"

namespace {

// Destination AND NOT source.
constexpr DWORD MaskOut = 0x220326;

}  // namespace

void DrawMasked(TCanvas* ACanvas, const RECT& Rect, TBitmap* Image, TBitmap* Mask, bool OffScreen) {
  const int32_t Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  if (Width <= 0 || Height <= 0) return;
  HDC Target = ACanvas->Handle();
  const COLORREF OldBack = SetBkColor(Target, 0xFFFFFF), OldText = SetTextColor(Target, 0x000000);
  TBitmap Buffer;
  HDC Drawing = Target;
  int32_t X = Rect.left, Y = Rect.top;
  if (OffScreen) {
    Buffer.SetSize(Width, Height);
    Buffer.Canvas()->CopyRect(RECT{0, 0, Width, Height}, ACanvas, Rect);
    Drawing = Buffer.Canvas()->Handle();
    // A monochrome mask takes these colours on its way into a colour bitmap.
    SetBkColor(Drawing, 0xFFFFFF);
    SetTextColor(Drawing, 0x000000);
    X = Y = 0;
  }
  // The bitmaps' own memory DCs serve as the sources (a bitmap is selected into one DC at a
  // time, and its canvas may hold it already).
  HDC ImageDC = Image->Canvas()->Handle(), MaskDC = Mask->Canvas()->Handle();
  BitBlt(Drawing, X, Y, Width, Height, ImageDC, 0, 0, SRCINVERT);
  BitBlt(Drawing, X, Y, Width, Height, MaskDC, 0, 0, MaskOut);
  BitBlt(Drawing, X, Y, Width, Height, ImageDC, 0, 0, SRCINVERT);
  if (OffScreen) ACanvas->CopyRect(Rect, Buffer.Canvas(), RECT{0, 0, Width, Height});
  SetBkColor(Target, OldBack);
  SetTextColor(Target, OldText);
}

HBRUSH CreateDitherBrush() {
  const WORD Rows[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Rows);
  HBRUSH Brush = CreatePatternBrush(Pattern);
  DeleteObject(Pattern);
  return Brush;
}

void TileGraphic(TGraphic* Graphic, TCanvas* ACanvas, const RECT& Rect) {
  if (!Graphic || Graphic->Empty()) return;
  const int32_t Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  for (int32_t X = 0; X < Width; X += Graphic->Width())
    for (int32_t Y = 0; Y < Height; Y += Graphic->Height()) ACanvas->Draw(X, Y, Graphic);
}
