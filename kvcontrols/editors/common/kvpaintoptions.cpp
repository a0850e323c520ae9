/*
 * Keeps a grid's background settings and builds the bitmaps its cells are painted from. Each
 * writer compares against the stored value, stores the new one, and usually marks the images stale
 * and repaints the grid. PrepareBackground then sizes PaintBitmap to the grid, fills it white and
 * draws the picture on it. PrepareImages copies the result into the plain copy and into tinted
 * copies for the active record, alternating rows, the fixed row band and the fixed columns.
 * Callers run PrepareBackground before painting cells from these copies.
 */
#include "kvcontrols/editors/common/kvpaintoptions.h"

#include "platform/forms/graphics/canvas.h"
#include "platform/forms/grids/grids.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/paint.h"

// Registers the class so the platform's streaming can create it by name.
KORCAM_REGISTER_CLASS(TkvGridPaintOptions)

TkvGridPaintOptions::TkvGridPaintOptions(TObject* Grid, TBitmap* PaintBitmap)
    : FGrid(As<TCustomGrid>(Grid)), FPaintBitmap(PaintBitmap) {
  // The picture reports its own changes to nobody: drawing into it or loading it directly does
  // not mark the images stale; only the BackgroundBitmap writer does.
  FBackgroundBitmap = std::make_unique<TPicture>();
}

// The unique_ptrs free the picture and the prepared copies; the grid and PaintBitmap are not owned
// and are left alone.
TkvGridPaintOptions::~TkvGridPaintOptions() = default;

void TkvGridPaintOptions::InvalidateGrid() {
  if (FGrid) FGrid->Invalidate();
}

// Only repaints: the regions decide where the alternating copy is used, but the image itself does
// not depend on which regions are chosen.
void TkvGridPaintOptions::SetAlternatingRowRegions(const TkvAlternatingRowRegions& Value) {
  if (Value == FAlternatingRowRegions) return;
  FAlternatingRowRegions = Value;
  InvalidateGrid();
}

void TkvGridPaintOptions::SetAlternatingRowColor(TColor Value) {
  if (Value == FAlternatingRowColor) return;
  FAlternatingRowColor = Value;
  BackgroundStale = true;
  InvalidateGrid();
}

void TkvGridPaintOptions::SetActiveRecordColor(TColor Value) {
  if (Value == FActiveRecordColor) return;
  FActiveRecordColor = Value;
  BackgroundStale = true;
  InvalidateGrid();
}

// Unlike the colour writers, this one returns before flagging staleness when no grid is set, so
// with a nil grid it only stores the value.
void TkvGridPaintOptions::SetBackgroundOptions(const TkvBackgroundOptions& Value) {
  if (Value == FBackgroundOptions) return;
  FBackgroundOptions = Value;
  if (!FGrid) return;
  BackgroundStale = true;
  InvalidateGrid();
}

void TkvGridPaintOptions::SetBackgroundDrawStyle(TkvBackgroundDrawStyle Value) {
  if (Value == FBackgroundDrawStyle) return;
  FBackgroundDrawStyle = Value;
  BackgroundStale = true;
  InvalidateGrid();
}

// Copies the picture even when the value is unchanged, because there is no equality check for
// pictures.
void TkvGridPaintOptions::SetBackgroundBitmap(TPicture* Value) {
  FBackgroundBitmap->Assign(Value);
  if (!FGrid) return;
  BackgroundStale = true;
  InvalidateGrid();
}

TCanvas* TkvGridPaintOptions::GetPaintCanvas() {
  return FPaintBitmap->Canvas();
}

bool TkvGridPaintOptions::IsFillDataCells() const {
  return FBackgroundCopy && FBackgroundOptions.Contains(coFillDataCells);
}

void TkvGridPaintOptions::DrawPicture(int Width, int Height) {
  TCanvas* Canvas = GetPaintCanvas();
  TGraphic* Graphic = FBackgroundBitmap->Graphic();
  const int PictureWidth = FBackgroundBitmap->Width();
  const int PictureHeight = FBackgroundBitmap->Height();
  switch (FBackgroundDrawStyle) {
    case bdsTile:
      // Both ends inclusive, so a tile cut by the right or bottom edge is still drawn.
      if (PictureHeight <= 0) break;
      // Column and row counts both include their last value. For Width 250 and PictureWidth 100,
      // columns 0 to 2 are drawn at x 0, 100 and 200, and the last tile is cut at 250. A zero
      // PictureWidth cannot reach here, because the caller draws only when the picture's width is
      // nonzero.
      for (int Column = 0; Column <= Width / PictureWidth; ++Column)
        for (int Row = 0; Row <= Height / PictureHeight; ++Row)
          Canvas->Draw(Column * PictureWidth, Row * PictureHeight, Graphic);
      break;
    case bdsStretch:
      Canvas->StretchDraw(RECT{0, 0, Width, Height}, Graphic);
      break;
    case bdsTopLeft:
      Canvas->Draw(0, 0, Graphic);
      break;
    case bdsCenter:
      // A picture larger than the control gets a negative offset and is cut on both sides.
      Canvas->Draw((Width - PictureWidth) / 2, (Height - PictureHeight) / 2, Graphic);
      break;
  }
}

void TkvGridPaintOptions::BuildTinted(std::unique_ptr<TkvBitmap>& Copy, const RECT& Area, TColor Tint) {
  // Reuses an existing bitmap when one is there, so a rebuild only resizes and redraws it.
  if (!Copy) Copy = std::make_unique<TkvBitmap>();
  Copy->SetSize(Area.right - Area.left, Area.bottom - Area.top);
  // When the resized bitmap reports itself empty, for example for the fixed-row band of height 0
  // when no grid is set, nothing is copied or tinted.
  if (Copy->Empty()) return;
  Copy->Canvas()->CopyRect(Area, GetPaintCanvas(), Area);
  if (Tint == clNone) return;
  const int32_t Rgb = ColorToRGB(Tint);
  // ColorToRGB yields the low byte as red, then green, then blue; for example 0x0080FF gives 255,
  // 128, 0.
  Copy->ApplyColor(Rgb & 0xFF, (Rgb >> 8) & 0xFF, (Rgb >> 16) & 0xFF);
}

void TkvGridPaintOptions::PrepareImages(int Width, int Height) {
  // The picture counts as present when its width is nonzero; every copy below depends on this.
  const bool Present = FBackgroundBitmap->Width() != 0;
  const RECT Whole{0, 0, Width, Height};

  if (Present) {
    if (!FBackgroundCopy) FBackgroundCopy = std::make_unique<TBitmap>();
    // Taken after PrepareBackground has drawn on PaintBitmap, so the copy holds the white fill
    // with the picture on it.
    FBackgroundCopy->Assign(FPaintBitmap);
  } else {
    FBackgroundCopy.reset();
  }

  // The active-record copy needs all three: a colour, a picture and the blend option; if any is
  // missing the copy is freed.
  if (FActiveRecordColor != clNone && Present && FBackgroundOptions.Contains(coBlendActiveRecord))
    BuildTinted(FActiveRecordCopy, Whole, FActiveRecordColor);
  else
    FActiveRecordCopy.reset();

  if (FAlternatingRowColor != clNone && !FAlternatingRowRegions.Empty() && Present &&
      FBackgroundOptions.Contains(coBlendAlternatingRow))
    BuildTinted(FAlternatingRowCopy, Whole, FAlternatingRowColor);
  else
    FAlternatingRowCopy.reset();

  if (Present && FBackgroundOptions.Contains(coBlendFixedRow)) {
    // The band is as high as the grid's first row. Without a grid its height is 0, which leaves an
    // empty bitmap.
    const int BandHeight = FGrid ? FGrid->RowHeights(0) : 0;
    BuildTinted(FFixedRowCopy, RECT{0, 0, Width, BandHeight}, FixedRowColor);
  } else {
    FFixedRowCopy.reset();
  }

  if (Present && FBackgroundOptions.Contains(coBlendFixedColumn)) {
    // A grid without a fixed colour shows its fixed columns on the untinted picture.
    const bool Tinted = FGrid && FGrid->FixedColor() != clNone;
    BuildTinted(FFixedColumnCopy, Whole, Tinted ? FixedColumnColor : clNone);
  } else {
    FFixedColumnCopy.reset();
  }
}

// Without Force, a call while the images are not stale does nothing, so callers can run it before
// every paint.
void TkvGridPaintOptions::PrepareBackground(bool Force) {
  if (!Force && !BackgroundStale) return;
  // Clears the flag even when drawing throws, so a failing picture does not force a rebuild on
  // every paint.
  const TScopeExit ClearStale([this] { BackgroundStale = false; });

  const int Width = FGrid ? FGrid->Width() : 0;
  const int Height = FGrid ? FGrid->Height() : 0;
  FPaintBitmap->SetSize(Width, Height);
  if (Width > 0 && Height > 0) {
    TCanvas* Canvas = GetPaintCanvas();
    // The white fill is what shows through around a picture smaller than the grid, or where no
    // picture is drawn at all.
    Canvas->Brush()->SetColor(TColor(0xFFFFFF));
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(RECT{0, 0, Width, Height});
    if (FBackgroundBitmap->Width() != 0) DrawPicture(Width, Height);
  }

  int BitsPerPixel;
  {
    // Reads the screen's colour depth from the desktop device context and releases the context
    // straight after.
    HDC Screen = GetDC(nullptr);
    BitsPerPixel = GetDeviceCaps(Screen, BITSPIXEL);
    ReleaseDC(nullptr, Screen);
  }
  // On a palette display no image is built, changed or freed.
  if (BitsPerPixel <= 8) return;
  // Runs only on displays with more than 8 bits per pixel, after PaintBitmap holds the fresh
  // background.
  PrepareImages(Width, Height);
}
