#pragma once
// Drawing routines of the visual library that work on canvases and bitmaps: masked drawing, the
// dither brush and tiling a graphic. What draws a TvcBitmap through a key colour lies with the
// bitmap (vcontrols/imaging/keyeddraw.h).

#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/colors.h"

// Image where Mask is white, the target where it is black; image and mask are used 1:1 from
// their top-left corners over the rectangle's size. With OffScreen the target area is combined
// in a temporary bitmap and copied back once.
void DrawMasked(TCanvas* ACanvas, const RECT& Rect, TBitmap* Image, TBitmap* Mask, bool OffScreen);
// An 8 x 8 pattern brush of alternating pixels (rows 0xAAAA and 0x5555); the caller deletes it.
HBRUSH CreateDitherBrush();
// Copies of the graphic side by side over the rectangle's size, from (0, 0).
void TileGraphic(TGraphic* Graphic, TCanvas* ACanvas, const RECT& Rect);
