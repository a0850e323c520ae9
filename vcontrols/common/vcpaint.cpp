#include "vcontrols/common/vcpaint.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "vcontrols/common/vclayout.h"
#include "vcontrols/common/vctokens.h"

namespace {

// Destination where the source bit is 0 (after the mono-to-colour step: background colour
// black), the brush where it is 1.
constexpr DWORD BrushWhereSourceSet = 0x00E20746;

// Paints the shape of Mono (a DC holding a Width x Height monochrome bitmap) embossed on Canvas
// at (X, Y). Text and Back are the colours the mono bits take on the way: the bits that become
// white take the brush.
void Emboss(TCanvas* Canvas, int32_t X, int32_t Y, int32_t Width, int32_t Height, HDC Mono, COLORREF Text,
            COLORREF Back) {
  TBrush* Brush = Canvas->Brush();
  const TColor OldColor = Brush->Color();
  const struct {
    TColor Color;
    int32_t Offset;
  } Passes[] = {{clBtnHighlight, 1}, {clBtnShadow, 0}};
  for (const auto& Pass : Passes) {
    Brush->SetColor(Pass.Color);
    HDC Target = Canvas->Handle();
    const COLORREF OldText = SetTextColor(Target, Text), OldBack = SetBkColor(Target, Back);
    BitBlt(Target, X + Pass.Offset, Y + Pass.Offset, Width, Height, Mono, 0, 0, BrushWhereSourceSet);
    SetTextColor(Target, OldText);
    SetBkColor(Target, OldBack);
  }
  Brush->SetColor(OldColor);
}

void DrawListImage(TCustomImageList* ImageList, int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y,
                   int32_t EnabledX, UINT Style, bool Enabled) {
  if (!ImageList || !Canvas || !ImageList->HandleAllocated()) return;
  HIMAGELIST List = ImageList->Handle();
  if (Enabled) {
    ImageList_DrawEx(List, Index, Canvas->Handle(), EnabledX, Y, 0, 0,
                     ColorToImageListColor(ImageList->BkColor()),
                     ColorToImageListColor(ImageList->BlendColor()), Style);
    return;
  }
  // The mask's 0 bits are the image; they become white and take the brush.
  TBitmap Shape;
  Shape.SetMonochrome(true);
  Shape.SetSize(ImageList->Width(), ImageList->Height());
  ImageList_DrawEx(List, Index, Shape.Canvas()->Handle(), 0, 0, 0, 0, CLR_DEFAULT, 0, ILD_MASK);
  Emboss(Canvas, X, Y, ImageList->Width(), ImageList->Height(), Shape.Canvas()->Handle(), 0xFFFFFF, 0x000000);
}

UINT PressedLook(bool Down, uint8_t Flags, UINT Look) {
  return Down && !(Flags & gfNoPressedLook) ? Look : 0;
}

}  // namespace

void DrawImageListImage(TCustomImageList* ImageList, int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y,
                        UINT Style, bool Enabled) {
  DrawListImage(ImageList, Index, Canvas, X, Y, X, Style, Enabled);
}

void DrawImageListImageEven(TCustomImageList* ImageList, int32_t Index, TCanvas* Canvas, int32_t X, int32_t Y,
                            UINT Style, bool Enabled) {
  DrawListImage(ImageList, Index, Canvas, X, Y, X % 2 != 0 ? X - 1 : X, Style, Enabled);
}

void MakeDisabledBitmap(TBitmap* Source, TBitmap* Target) {
  if (!Source || !Target) return;
  const int32_t Width = Source->Width(), Height = Source->Height();
  // The shape: a monochrome copy in which the source's black pixels are the set (white) bits. A
  // monochrome source goes through colour first, its 0 bits white and its 1 bits black, and
  // then keeps its white pixels: so its 0 bits are the shape too.
  TBitmap Shape;
  Shape.Assign(Source);
  Shape.SetHandleType(bmDDB);
  Shape.Canvas()->Brush()->SetColor(clBlack);
  if (Shape.Monochrome()) {
    Shape.Canvas()->Font()->SetColor(clWhite);
    Shape.SetMonochrome(false);
    Shape.Canvas()->Brush()->SetColor(clWhite);
  }
  Shape.SetMonochrome(true);

  Target->SetSize(Width, Height);
  TCanvas* Canvas = Target->Canvas();
  Canvas->Brush()->SetColor(clBtnFace);
  Canvas->FillRect(RECT{0, 0, Width, Height});
  if (Width > 0 && Height > 0)
    Emboss(Canvas, 0, 0, Width, Height, Shape.Canvas()->Handle(), 0x000000, 0xFFFFFF);
}

void DrawEllipsisGlyph(TCanvas* Canvas, const RECT& Rect, TButtonState State, bool Flat, bool Transparent,
                       uint8_t Flags) {
  if (!Canvas) return;
  HDC Dc = Canvas->Handle();
  const bool Down = State == bsDown;
  if (!Flat) {
    RECT Edge = Rect;
    DrawEdge(Dc, &Edge, EDGE_RAISED,
             BF_RECT | (Transparent ? 0 : BF_MIDDLE) | PressedLook(Down, Flags, BF_FLAT));
  }
  const int32_t Side = Max(1, int32_t(uint32_t(RectWidth(Rect) + 1) >> 3));
  const int32_t Y = Rect.top + int32_t(uint32_t(RectHeight(Rect) + 1) >> 1) - 1 + (Down ? 1 : 0);
  const int32_t X = Rect.left + int32_t(uint32_t(RectWidth(Rect)) >> 1) - 1 + (Down ? 1 : 0);
  for (int32_t Column : {X - 2 * Side, X, X + 2 * Side}) PatBlt(Dc, Column, Y, Side, Side, BLACKNESS);
}

void DrawComboArrowGlyph(TCanvas* Canvas, const RECT& Rect, bool Down, bool Enabled, uint8_t Flags) {
  if (!Canvas) return;
  UINT State = DFCS_SCROLLCOMBOBOX;
  if (!Enabled)
    State |= DFCS_INACTIVE;
  else
    State |= PressedLook(Down, Flags, DFCS_PUSHED | DFCS_FLAT);
  RECT Face = Rect;
  DrawFrameControl(Canvas->Handle(), &Face, DFC_SCROLL, State);
}

int32_t TextHeightWrapped(TCanvas* Canvas, UINT Format, int32_t Width, const std::string& Text) {
  RECT Box{0, 0, Width, 0};
  DrawTextExA(Canvas->Handle(), Text.c_str(), int(Text.size()), &Box, Format | DT_CALCRECT, nullptr);
  return RectHeight(Box);
}

void MultiLineTextExtent(TCanvas* Canvas, const std::string& Text, int32_t LineSpacing, int32_t WrapWidth,
                         UINT Format, SIZE& Size) {
  Size = SIZE{0, 0};
  // Summed in 64 bits: a spacing near the limits of an Integer keeps the height at the nearest
  // value an Integer holds instead of wrapping round.
  int64_t Height = 0;
  const int32_t Lines = CountTokens(Text, "\r\n");
  for (int32_t I = 0; I < Lines; ++I) {
    const std::string Line = GetToken(Text, "\r\n", I);
    SIZE Extent;
    if (WrapWidth > 0) {
      RECT Box{0, 0, WrapWidth, 0};
      DrawTextExA(Canvas->Handle(), Line.c_str(), int(Line.size()), &Box, Format | DT_CALCRECT, nullptr);
      Extent = SIZE{RectWidth(Box), RectHeight(Box)};
    } else {
      Extent = Canvas->TextExtent(Line);
    }
    Size.cx = Max(Size.cx, Extent.cx);
    Height += int64_t(Extent.cy) + (I > 0 ? LineSpacing : 0);
  }
  Size.cy = int32_t(std::clamp<int64_t>(Height, INT32_MIN, INT32_MAX));
}
