/*
 * Turns a pen's Color, Style and Width into a GDI pen that Handle makes on first use and caches in
 * the mutable FHandle. A setter that really changes one of those three values deletes the cached
 * pen, so the next Handle call makes a new one, and then it calls Changed. Mode takes no part in
 * the handle: PenModeToRop2 maps it for the canvas. SetHandle goes the other way: it reads an
 * existing pen back into these values and adopts its handle.
 */
#include "platform/forms/graphics/pen.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/pen.h"

KORCAM_REGISTER_CLASS(TPen)

namespace {

constexpr int PenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};

}  // namespace

// Index 0..15 picks the raster operation at that place in the table, and any other value falls
// back to R2_COPYPEN.
int PenModeToRop2(TPenMode Mode) {
  static constexpr int Rop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                 R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                 R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                 R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  const int Index = static_cast<int>(Mode);
  return Index >= 0 && Index < 16 ? Rop2[Index] : R2_COPYPEN;
}

TPen::~TPen() {
  FreeHandle();
}

void TPen::FreeHandle() const {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  FreeHandle();
  Changed();
}

// The mode is applied by the canvas (SetROP2), so the handle stays.
void TPen::SetMode(TPenMode Value) {
  if (Value == FMode) return;
  FMode = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  FreeHandle();
  Changed();
}

void TPen::SetWidth(int32_t Value) {
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  FreeHandle();
  Changed();
}

HPEN TPen::Handle() const {
  if (!FHandle) {
    const int Index = static_cast<int>(FStyle);
    // A style outside 0..6 is drawn as PS_SOLID, and the mask clears the top byte of the colour so
    // CreatePen gets a plain RGB value.
    const int GdiStyle = Index >= 0 && Index < 7 ? PenStyles[Index] : PS_SOLID;
    FHandle = CreatePen(GdiStyle, FWidth, COLORREF(ColorToRGB(FColor)) & 0xFFFFFF);
  }
  return FHandle;
}

void TPen::SetHandle(HPEN Value) {
  LOGPEN Data{};
  // A null handle, or one that GetObject cannot read, leaves the pen and its current handle
  // untouched.
  if (!Value || GetObject(Value, sizeof(Data), &Data) == 0) return;
  FreeHandle();
  FColor = TColor(Data.lopnColor);
  FWidth = Data.lopnWidth.x;
  FStyle = psSolid;
  // Only the style bits are compared, and a style with no match stays psSolid; Mode is not read
  // from the handle.
  for (int Index = 0; Index < 7; ++Index)
    if (PenStyles[Index] == int(Data.lopnStyle & PS_STYLE_MASK)) FStyle = static_cast<TPenStyle>(Index);
  // Once adopted, the handle belongs to the pen, which deletes it on the next change or in its
  // destructor.
  FHandle = Value;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TPen*>(Source)) {
    // Assigning a pen to itself returns early without firing Changed.
    if (Other == this) return;
    FreeHandle();
    FColor = Other->FColor;
    FMode = Other->FMode;
    FStyle = Other->FStyle;
    FWidth = Other->FWidth;
    Changed();
    return;
  }
  inherited::Assign(Source);
}
