// Drawing a TvcBitmap: at its own size with one transfer, stretched (bilinear or plain), tiled,
// and transparently through a monochrome mask of its key colour.

#include <cstdint>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "vcontrols/common/vcdraw.h"
#include "vcontrols/imaging/stretch.h"
#include "vcontrols/imaging/vcbitmap.h"

void TvcBitmap::Draw(TCanvas* ACanvas, const RECT& Rect) {
  if (Empty() || Rect.right <= Rect.left || Rect.bottom <= Rect.top) return;
  HPALETTE Previous = nullptr;
  if (!FPaletteHeld) Previous = BeginPaletteDraw(ACanvas);
  if (Rect.right - Rect.left != FWidth || Rect.bottom - Rect.top != FHeight) {
    if (FSmoothStretching)
      SmoothStretchDraw(ACanvas, Rect);
    else
      FastStretchDraw(ACanvas, Rect);
  } else if (Transparent() && !FDrawingForCopy) {
    TransparentDraw(ACanvas, Rect);
  } else {
    BitBlt(CanvasHandle(ACanvas), Rect.left, Rect.top, FWidth, FHeight, FMemoryDC, 0, 0, SRCCOPY);
  }
  if (!FPaletteHeld) EndPaletteDraw(ACanvas, Previous);
}

void TvcBitmap::SmoothStretchDraw(TCanvas* ACanvas, const RECT& Rect) {
  TvcBitmap Stretched;
  Stretched.CreateDib(Rect.right - Rect.left, Rect.bottom - Rect.top);
  if (Stretched.Empty()) return;
  vcfx::SmoothStretch(Raster(), Stretched.Raster(), FWorkspace.Scratch);
  if (Transparent())
    Stretched.TransparentDraw(ACanvas, Rect);
  else
    Stretched.Draw(ACanvas, Rect);
}

void TvcBitmap::FastStretchDraw(TCanvas* ACanvas, const RECT& Rect) {
  const int32_t Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  if (!Transparent()) {
    HDC Dc = CanvasHandle(ACanvas);
    SetStretchBltMode(Dc, COLORONCOLOR);
    StretchBlt(Dc, Rect.left, Rect.top, Width, Height, FMemoryDC, 0, 0, FWidth, FHeight, SRCCOPY);
    return;
  }
  TvcBitmap Stretched;
  Stretched.CreateDib(Width, Height);
  if (Stretched.Empty()) return;
  StretchBlt(Stretched.FMemoryDC, 0, 0, Width, Height, FMemoryDC, 0, 0, FWidth, FHeight, SRCCOPY);
  Stretched.TransparentDraw(ACanvas, Rect);
}

void TvcBitmap::TileDraw(TCanvas* ACanvas, const RECT& Rect) {
  if (Empty()) return;
  FPaletteHeld = true;
  const HPALETTE Previous = BeginPaletteDraw(ACanvas);
  // The tiles start at the origin; a rectangle off the origin shifts them left and up. Positions
  // are reckoned in 64 bits: near the ends of the coordinate range the next tile's position would
  // wrap round, and a tile that reaches past the range lies off every surface, as do all after it.
  for (int64_t Y = 0; Y < Rect.bottom; Y += FHeight) {
    const int64_t Top = Y - Rect.top;
    if (Top + FHeight > INT32_MAX) break;
    for (int64_t X = 0; X < Rect.right; X += FWidth) {
      const int64_t Left = X - Rect.left;
      if (Left + FWidth > INT32_MAX) break;
      Draw(ACanvas, RECT{int32_t(Left), int32_t(Top), int32_t(Left + FWidth), int32_t(Top + FHeight)});
    }
  }
  FPaletteHeld = false;
  EndPaletteDraw(ACanvas, Previous);
}

void TvcBitmap::TransparentDraw(TCanvas* ACanvas, const RECT& Rect) {
  TBitmap* Mask = GetMask();
  if (!Mask) return;
  TBitmap Image;
  Image.SetPixelFormat(pf24bit);
  Image.SetSize(FWidth, FHeight);
  Image.Canvas()->CopyRect(RECT{0, 0, FWidth, FHeight}, FCanvas.get(), RECT{0, 0, FWidth, FHeight});
  DrawMasked(ACanvas, Rect, &Image, Mask, true);
}

TBitmap* TvcBitmap::GetMask() {
  if (FMask || Empty()) return FMask.get();
  TvcBitmap Copy;
  Copy.Assign(this);
  TvcPixel Key = ReadPixel(FPixelData);
  if (FTransparentColor != clNone) ColorToBGR(FTransparentColor, Key);
  Copy.MakeMask(Key);
  auto Mask = std::make_unique<TBitmap>();
  Mask->Assign(&Copy);
  Mask->SetMonochrome(true);
  FMask = std::move(Mask);
  return FMask.get();
}

void TvcBitmap::StretchFrom(const TvcRaster& Source, bool Smooth) {
  if (Empty() || Source.Empty()) return;
  if (Smooth)
    vcfx::SmoothStretch(Source, Raster(), FWorkspace.Scratch);
  else
    vcfx::PlainStretch(Source, Raster(), FWorkspace.Scratch);
  PixelsChanged();
}

void TvcBitmap::TileFrom(const TvcRaster& Source) {
  if (Empty() || Source.Empty()) return;
  vcfx::TileCopy(Source, Raster());
  PixelsChanged();
}
