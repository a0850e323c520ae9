#pragma once
// A TvcBitmap through a key colour: drawn with the key colour's pixels left out, the window region
// of the pixels that differ from it, and the fill outside such a region; and the dither fill,
// whose dots-only form is drawn that way.
//
// A region from a picture covers every pixel whose colour differs from the key colour: each row's
// maximal runs of such pixels become rectangles, joined into one region.

#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/wintypes.h"
#include "vcontrols/imaging/raster.h"

class TvcBitmap;

// The bitmap drawn with the pixels of Color (-1: the top-left pixel's colour) left out.
void DrawTransparentVcBitmap(TCanvas* ACanvas, const RECT& Rect, TvcBitmap* Bitmap, TColor Color);
// Pixels with x + y even get Color1, the others Color2; with Color1 clNone only the Color2 dots
// are drawn. Color2 clNone raises EInvalidOperation "Color2 cannot be clNone".
void DitherFill(TCanvas* ACanvas, const RECT& Rect, TColor Color1, TColor Color2);
// The region of the pixels whose colour (PixelToColor) differs from Color; Color -1 means the
// colour of the top-left pixel. None (nullptr) for an empty raster or when every pixel has the
// key colour.
HRGN RegionFromRaster(const TvcRaster& Image, TColor Color);
// The region of the pixels whose colour differs from Color (-1: the top-left pixel's colour);
// nullptr for an empty bitmap or when no pixel differs.
HRGN CreateRegionFromBitmap(TvcBitmap* Bitmap, TColor Color);
// Fills the part of the bitmap outside the region with its TransparentColor.
void FillOutsideRegion(TvcBitmap* Bitmap, HRGN Region);
