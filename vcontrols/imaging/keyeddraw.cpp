/*
 * Draws TvcBitmaps through a key colour, builds window regions from their non-key pixels, fills
 * outside such regions, and dither-fills with the pattern brush. The dots-only dither draws its
 * dots into a scratch bitmap and hands it to the keyed draw, and regions come from scanning the
 * raster row by row.
 */
#include "vcontrols/imaging/keyeddraw.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/rtl/exceptions.h"
#include "vcontrols/common/vcdraw.h"
#include "vcontrols/imaging/vcbitmap.h"

void DrawTransparentVcBitmap(TCanvas* ACanvas, const RECT& Rect, TvcBitmap* Bitmap, TColor Color) {
  if (!Bitmap || Bitmap->Empty()) return;
  TvcBitmap Copy;
  // The mask is made on a copy, so the caller's bitmap keeps its pixels.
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
    // Red 0x0000FF complements to 0xFFFF00, which is then snapped to a colour the device context
    // can hold, so the key read back differs from Color2.
    const TColor Complement =
        TColor(GetNearestColor(Dots.Canvas()->Handle(), COLORREF(~uint32_t(ColorToRGB(Color2)) & 0xFFFFFF)));
    // Color1 is no longer clNone here, so this call takes the brush path and does not recurse
    // again.
    DitherFill(Dots.Canvas(), RECT{0, 0, Dots.Width(), Dots.Height()}, Complement, Color2);
    // The key is read back from the first pixel, so it matches the stored complement exactly.
    DrawTransparentVcBitmap(ACanvas, Rect, &Dots, PixelToColor(ReadPixel(Dots.PixelData())));
    return;
  }
  HDC Dc = ACanvas->Handle();
  HBRUSH Brush = CreateDitherBrush();
  // The dither brush paints with the DC's text and background colours, so both are set for the
  // fill and restored afterwards.
  const COLORREF OldText = SetTextColor(Dc, COLORREF(ColorToRGB(Color2)));
  const COLORREF OldBack = SetBkColor(Dc, COLORREF(ColorToRGB(Color1)));
  FillRect(Dc, &Rect, Brush);
  SetTextColor(Dc, OldText);
  SetBkColor(Dc, OldBack);
  DeleteObject(Brush);
}

HRGN RegionFromRaster(const TvcRaster& Image, TColor Color) {
  if (Image.Empty()) return nullptr;
  const TColor Key = Color == -1 ? PixelToColor(ReadPixel(Image.Pixels)) : Color;
  std::vector<RECT> Runs;
  for (int32_t Y = 0; Y < Image.Height; ++Y) {
    const uint8_t* Row = Image.Row(Y);
    int32_t X = 0;
    while (X < Image.Width) {
      while (X < Image.Width && PixelToColor(ReadPixel(Row + 3 * X)) == Key) ++X;
      const int32_t First = X;
      while (X < Image.Width && PixelToColor(ReadPixel(Row + 3 * X)) != Key) ++X;
      if (X > First) Runs.push_back(RECT{First, Y, X, Y + 1});
    }
  }
  if (Runs.empty()) return nullptr;
  // Joining every run at once gives the same region as joining them one by one.
  return GdiCreateRegion(TRegion::FromRects(Runs.data(), Runs.size()));
}

HRGN CreateRegionFromBitmap(TvcBitmap* Bitmap, TColor Color) {
  if (!Bitmap || Bitmap->Width() == 0 || Bitmap->Height() == 0) return nullptr;
  return RegionFromRaster(Bitmap->Raster(), Color);
}

void FillOutsideRegion(TvcBitmap* Bitmap, HRGN Region) {
  if (!Bitmap || Bitmap->Empty()) return;
  HRGN Outside = CreateRectRgn(0, 0, Bitmap->Width(), Bitmap->Height());
  // With no region, the whole bitmap is filled.
  if (Region) CombineRgn(Outside, Outside, Region, RGN_DIFF);
  HBRUSH Brush = CreateSolidBrush(COLORREF(ColorToRGB(Bitmap->TransparentColor())));
  FillRgn(Bitmap->Canvas()->Handle(), Outside, Brush);
  DeleteObject(Brush);
  DeleteObject(Outside);
}
