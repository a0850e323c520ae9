#include "vcontrols/common/vcdraw.h"

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "vcontrols/common/regions.h"
#include "vcontrols/imaging/vcbitmap.h"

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

void DrawTransparentVcBitmap(TCanvas* ACanvas, const RECT& Rect, TvcBitmap* Bitmap, TColor Color) {
  if (!Bitmap || Bitmap->Empty()) return;
  TvcBitmap Copy;
  Copy.Assign(Bitmap);
  TvcPixel Key = ReadPixel(Bitmap->PixelData());
  if (Color != -1) ColorToBGR(Color, Key);
  Copy.MakeMask(Key);
  TBitmap Mask, Image;
  Mask.Assign(&Copy);
  Mask.SetMonochrome(true);
  Image.Assign(Bitmap);
  DrawMasked(ACanvas, Rect, &Image, &Mask, true);
}

void DitherFill(TCanvas* ACanvas, const RECT& Rect, TColor Color1, TColor Color2) {
  if (Color2 == clNone) throw EInvalidOperation("Color2 cannot be clNone");
  if (Color1 == clNone) {
    // Dots of colour 2 only: a dither of colour 2 and a colour unlike it, which is then keyed
    // out. System colours are resolved before taking the complement.
    TvcBitmap Dots;
    Dots.CreateDib(Rect.right - Rect.left, Rect.bottom - Rect.top);
    if (Dots.Empty()) return;
    const TColor Complement =
        TColor(GetNearestColor(Dots.Canvas()->Handle(), COLORREF(~uint32_t(ColorToRGB(Color2)) & 0xFFFFFF)));
    DitherFill(Dots.Canvas(), RECT{0, 0, Dots.Width(), Dots.Height()}, Complement, Color2);
    DrawTransparentVcBitmap(ACanvas, Rect, &Dots, PixelToColor(ReadPixel(Dots.PixelData())));
    return;
  }
  HDC Dc = ACanvas->Handle();
  HBRUSH Brush = CreateDitherBrush();
  const COLORREF OldText = SetTextColor(Dc, COLORREF(ColorToRGB(Color2)));
  const COLORREF OldBack = SetBkColor(Dc, COLORREF(ColorToRGB(Color1)));
  FillRect(Dc, &Rect, Brush);
  SetTextColor(Dc, OldText);
  SetBkColor(Dc, OldBack);
  DeleteObject(Brush);
}

HRGN CreateRegionFromBitmap(TvcBitmap* Bitmap, TColor Color) {
  if (!Bitmap || Bitmap->Width() == 0 || Bitmap->Height() == 0) return nullptr;
  return RegionFromRaster(Bitmap->Raster(), Color);
}

void FillOutsideRegion(TvcBitmap* Bitmap, HRGN Region) {
  if (!Bitmap || Bitmap->Empty()) return;
  HRGN Outside = CreateRectRgn(0, 0, Bitmap->Width(), Bitmap->Height());
  if (Region) CombineRgn(Outside, Outside, Region, RGN_DIFF);
  HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(Bitmap->TransparentColor())));
  FillRgn(Bitmap->Canvas()->Handle(), Outside, Brush);
  DeleteObject(Brush);
  DeleteObject(Outside);
}
