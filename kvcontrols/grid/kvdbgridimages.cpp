/*
 * Keeps one set of indicator and title-arrow image lists for every grid in the process, counted by
 * matched load and free calls. The first load reads the glyphs from resources and builds masked
 * lists with white transparent; the last free drops them all. Drawing an indicator in a colour
 * other than black builds a recoloured copy of the indicator list once and keeps it by colour
 * until the lists are freed.
 */
#include "kvcontrols/grid/kvdbgridimages.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/imagelist.h"

namespace {

constexpr const char* IndicatorNames[] = {"KVDBGARROW", "KVDBEDIT", "KVDBINSERT", "KVDBMULTISELECT",
                                          "KVDBMULTIARROW"};
constexpr const char* ArrowNames[] = {"KVRIGHT", "KVLEFT"};

// Users counts loads not yet matched by a free.
struct TSharedLists {
  int Users = 0;
  std::unique_ptr<TImageList> Indicators;
  std::unique_ptr<TImageList> Arrows;
  // The indicator glyphs as loaded (black on white), and lists recoloured from them, by colour.
  std::vector<std::unique_ptr<TBitmap>> Glyphs;
  std::map<TColor, std::unique_ptr<TImageList>> Recoloured;
};

TSharedLists& Shared() {
  static TSharedLists Lists;
  return Lists;
}

// A list of the bitmaps, the size of the first, white transparent.
std::unique_ptr<TImageList> MakeList(const std::vector<TBitmap*>& Bitmaps) {
  auto List = std::make_unique<TImageList>(nullptr);
  // An empty bitmap list gives an empty list at the image list's own size.
  if (Bitmaps.empty()) return List;
  List->SetSize(Bitmaps.front()->Width(), Bitmaps.front()->Height());
  for (TBitmap* Bitmap : Bitmaps) List->AddMasked(Bitmap, clWhite);
  return List;
}

}  // namespace

void kvLoadGridImageLists() {
  TSharedLists& Lists = Shared();
  // Only the first user builds the lists; every later load just counts itself in.
  if (Lists.Users++ > 0) return;
  // The loaded indicator glyphs are kept because each recoloured list is copied from them.
  Lists.Glyphs.clear();
  std::vector<TBitmap*> Indicators;
  for (const char* Name : IndicatorNames) {
    auto Glyph = std::make_unique<TBitmap>();
    Glyph->LoadFromResourceName(nullptr, Name);
    Indicators.push_back(Glyph.get());
    Lists.Glyphs.push_back(std::move(Glyph));
  }
  Lists.Indicators = MakeList(Indicators);
  std::vector<std::unique_ptr<TBitmap>> ArrowGlyphs;
  std::vector<TBitmap*> Arrows;
  for (const char* Name : ArrowNames) {
    ArrowGlyphs.push_back(std::make_unique<TBitmap>());
    ArrowGlyphs.back()->LoadFromResourceName(nullptr, Name);
    Arrows.push_back(ArrowGlyphs.back().get());
  }
  Lists.Arrows = MakeList(Arrows);
  Lists.Arrows->SetBkColor(clWhite);
}

void kvFreeGridImageLists() {
  TSharedLists& Lists = Shared();
  // A free with no user counted does nothing, so Users never drops below zero.
  if (Lists.Users == 0 || --Lists.Users > 0) return;
  Lists.Indicators.reset();
  Lists.Arrows.reset();
  Lists.Glyphs.clear();
  Lists.Recoloured.clear();
}

int kvGridImageListUsers() {
  return Shared().Users;
}

TImageList* kvGridIndicatorImages() {
  return Shared().Indicators.get();
}

TImageList* kvGridScrollArrowImages() {
  return Shared().Arrows.get();
}

void kvDrawIndicatorImage(TCanvas* Canvas, int X, int Y, int Index, TColor Color) {
  TSharedLists& Lists = Shared();
  if (!Lists.Indicators || Index < 0 || Index >= Lists.Indicators->Count()) return;
  const TColor Wanted = ColorToRGB(Color);
  // The glyphs are already black, so a black request (ColorToRGB gives 0) draws straight from the
  // shared list.
  if (Wanted == 0) {
    Lists.Indicators->Draw(Canvas, X, Y, Index, true);
    return;
  }
  // The black pixels take the colour; the recoloured list is kept for the next row and paint.
  auto& List = Lists.Recoloured[Wanted];
  if (!List) {
    std::vector<std::unique_ptr<TBitmap>> Copies;
    std::vector<TBitmap*> Bitmaps;
    for (const auto& Glyph : Lists.Glyphs) {
      auto Copy = std::make_unique<TBitmap>();
      Copy->Assign(Glyph.get());
      TCanvas* Pixels = Copy->Canvas();
      for (int PY = 0; PY < Copy->Height(); ++PY)
        for (int PX = 0; PX < Copy->Width(); ++PX)
          if (ColorToRGB(Pixels->Pixels(PX, PY)) == 0) Pixels->SetPixels(PX, PY, Wanted);
      Bitmaps.push_back(Copy.get());
      Copies.push_back(std::move(Copy));
    }
    List = MakeList(Bitmaps);
  }
  List->Draw(Canvas, X, Y, Index, true);
}
