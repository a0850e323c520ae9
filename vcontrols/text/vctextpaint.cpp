// TvcText: drawing. A paint aligns the caption's area, makes the turned font, and draws the
// caption's copies bottom first: the extruded body, the shadow, then the outline or the raised
// and lowered copies, and the caption itself on top.
//
// Text block layout: plain lines go to DrawTextEx one by one, each stepping across the turned
// baseline by its own height plus LineSpacing. Fully justified text is broken into lines here,
// word by word, and every line but a paragraph's last is stretched to the block's width by
// spreading the spare pixels over its blanks.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "vcontrols/common/vclayout.h"
#include "vcontrols/common/vctokens.h"
#include "vcontrols/text/vctext.h"

namespace {

RECT Moved(RECT R, int32_t DX, int32_t DY) {
  OffsetRect(&R, DX, DY);
  return R;
}

// The lines of a block step from its rectangle by sums that a huge LineSpacing takes past an
// Integer; they are kept in 64 bits, and a line that lands further out than this is not drawn (no
// canvas reaches it, and its rectangle could not be held).
constexpr int64_t FarAway = int64_t(1) << 30;

// R moved by (DX, DY) into Out, when all of it stays within reach.
bool MovedWithinReach(const RECT& R, int64_t DX, int64_t DY, RECT& Out) {
  const int64_t Left = R.left + DX, Top = R.top + DY, Right = R.right + DX, Bottom = R.bottom + DY;
  for (const int64_t Edge : {Left, Top, Right, Bottom})
    if (Edge < -FarAway || Edge > FarAway) return false;
  Out = RECT{int32_t(Left), int32_t(Top), int32_t(Right), int32_t(Bottom)};
  return true;
}

// The composed colour of three channels of which only the low eight bits count.
TColor ChannelsToColor(int32_t Red, int32_t Green, int32_t Blue) {
  return TColor((Red & 0xFF) | (Green & 0xFF) << 8 | (Blue & 0xFF) << 16);
}

int32_t CountBlanks(const std::string& Line) {
  return int32_t(std::count(Line.begin(), Line.end(), ' '));
}

}  // namespace

void TvcText::Draw() {
  // Refused before anything is narrowed or made, when there is nothing to draw on.
  DrawingCanvas();
  if (!FDoubleBuffered) {
    // Alignment, then the style's paint.
    if (FRotation % 360 == 0) {
      SetFlag(FAlignment == taCenter, FFlags, DT_CENTER);
      SetFlag(FAlignment == taRightJustify, FFlags, DT_RIGHT);
      RECT Measured{};
      if (FAlignment == taLeftJustify) {
        CalcRect(false, Measured);
        FTextRect.right = FTextRect.left + RectWidth(Measured);
      } else if (FAlignment == taRightJustify) {
        CalcRect(false, Measured);
        FTextRect.left = FTextRect.right - RectWidth(Measured);
      }
      if (FVAlignment == vaTop) {
        CalcRect(false, Measured);
        FTextRect.bottom = FTextRect.top + RectHeight(Measured);
      } else if (FVAlignment == vaBottom) {
        CalcRect(false, Measured);
        FTextRect.top = FTextRect.bottom - RectHeight(Measured);
      }
    } else {
      // A turned caption is always centred by its draw rectangle.
      FFlags &= ~(DT_CENTER | DT_RIGHT);
    }
    switch (FStyle) {
      case vclsLowered:
        PaintRaisedLowered(false);
        break;
      case vclsRaised:
        PaintRaisedLowered(true);
        break;
      case vclsOutline:
        PaintOutline();
        break;
      default:
        PaintDefault();
        break;
    }
    return;
  }
  // Off screen: the canvas's clip area is copied into a bitmap, drawn on there, and copied back
  // in one piece.
  TCanvas* Target = FCanvas;
  const RECT Clip = Target->ClipRect();
  FBufferBitmap = std::make_unique<TBitmap>();
  FBufferBitmap->SetPixelFormat(pf24bit);
  FBufferBitmap->SetSize(Max(1, Clip.right), Max(1, Clip.bottom));
  FBufferBitmap->Canvas()->CopyRect(Clip, Target, Clip);
  FBufferCanvas = FBufferBitmap->Canvas();
  TScopeExit Free([this] {
    FDrawingToBuffer = false;
    ReleaseFont();
    FBufferCanvas = nullptr;
    FBufferBitmap.reset();
  });
  FDrawingToBuffer = true;
  FDoubleBuffered = false;
  TScopeExit Restore([this] { FDoubleBuffered = true; });
  Draw();
  FDrawingToBuffer = false;
  Target->CopyRect(Clip, FBufferCanvas, Clip);
}

void TvcText::PaintDefault() {
  if (!IsEnabled()) {
    PaintRaisedLowered(false);
    return;
  }
  TScopeExit Release([this] { ReleaseFont(); });
  PrepareFont();
  DrawExtrude();
  DrawShadow(FDrawRect);
  SetFontColor(FFont ? FFont->Color() : clBlack);
  DrawTextBlock(FDrawRect);
}

void TvcText::PaintOutline() {
  TScopeExit Release([this] { ReleaseFont(); });
  PrepareFont();
  DrawExtrude();
  DrawShadow(FDrawRect);
  DrawOutlineCopies();
}

void TvcText::PaintRaisedLowered(bool Raised) {
  TScopeExit Release([this] { ReleaseFont(); });
  TCanvas* Target = DrawingCanvas();
  PrepareFont();
  Target->Lock();
  TScopeExit Unlock([Target] { Target->Unlock(); });
  DrawExtrude();
  DrawShadow(FDrawRect);
  DrawRaisedLoweredCopies(Raised);
}

void TvcText::DrawExtrude() {
  if (!FExtrudeEffects->Enabled()) return;
  const TColor Near = ColorToRGB(FExtrudeEffects->NearColor());
  const TColor Far = ColorToRGB(FExtrudeEffects->FarColor());
  const int32_t NearChannel[3] = {Near & 0xFF, Near >> 8 & 0xFF, Near >> 16 & 0xFF};
  const int32_t FarChannel[3] = {Far & 0xFF, Far >> 8 & 0xFF, Far >> 16 & 0xFF};
  const POINT Step = vcOrientationVectors[FExtrudeEffects->Orientation()];
  const POINT Extent = FExtrudeEffects->Extent(true);
  const int32_t A = Extent.x / 2, B = Extent.y / 2;
  // Start on the far side, so the copies end under the caption.
  OffsetRect(&FDrawRect, A, B);
  OffsetRect(&FDrawRect, -Step.x * A, -Step.y * B);
  const RECT Start = FDrawRect;
  const int32_t Depth = ClampEffectExtent(FExtrudeEffects->Depth());
  int64_t First = 1, Last = Depth;
  VisibleCopies(Start, Step, First, Last);
  for (int64_t Index = First; Index <= Last; ++Index) {
    FDrawRect = Moved(Start, int32_t(Step.x * Index), int32_t(Step.y * Index));
    int32_t Channel[3];
    for (int Part = 0; Part < 3; ++Part) {
      const int32_t Difference = NearChannel[Part] - FarChannel[Part];
      if (FExtrudeEffects->Striated()) {
        // Only the low eight bits of a channel count; a deep body's product needs more than 32.
        int64_t Value = int64_t(Difference / Depth + FarChannel[Part]) * Index;
        if (Index % 2 == 0) Value /= 4;
        Channel[Part] = int32_t(Value & 0xFF);
      } else {
        Channel[Part] = Rnd(Difference / (static_cast<long double>(Depth) / Index) + FarChannel[Part]);
      }
    }
    SetFontColor(ChannelsToColor(Channel[0], Channel[1], Channel[2]));
    DrawTextBlock(FDrawRect);
  }
  // The caption goes where the last copy went, drawn or not.
  if (Depth > 0) FDrawRect = Moved(Start, Step.x * Depth, Step.y * Depth);
}

void TvcText::VisibleCopies(const RECT& Start, const POINT& Step, int64_t& First, int64_t& Last) {
  HDC DC = TextDC();
  RECT Clip{};
  if (GetClipBox(DC, &Clip) == NULLREGION) {
    Last = First - 1;
    return;
  }
  // A copy's letters lie within its rectangle widened by the caption's whole size and a line
  // (centred, right-aligned or turned lines may start outside it).
  const SIZE Text = GetTextSize();
  const int64_t Reach = 2 * (int64_t(Text.cx) + Text.cy) + 4 * int64_t(MeasureHeight("AgTpjW", 5)) + 16;
  const auto Narrow = [&](int64_t Near, int64_t FarEdge, int64_t Low, int64_t High, int32_t Direction) {
    // Copy i spans [Near + Direction * i - Reach, FarEdge + Direction * i + Reach].
    if (Direction == 0) {
      if (Near - Reach >= High || FarEdge + Reach <= Low) Last = First - 1;
    } else if (Direction > 0) {
      First = std::max(First, Low - FarEdge - Reach);
      Last = std::min(Last, High - Near + Reach);
    } else {
      First = std::max(First, Near - High - Reach);
      Last = std::min(Last, FarEdge - Low + Reach);
    }
  };
  Narrow(Start.left, Start.right, std::min(Clip.left, Clip.right), std::max(Clip.left, Clip.right), Step.x);
  Narrow(Start.top, Start.bottom, std::min(Clip.top, Clip.bottom), std::max(Clip.top, Clip.bottom), Step.y);
}

void TvcText::DrawShadow(const RECT& R) {
  if (!FShadow->Enabled()) return;
  SetFontColor(IsEnabled() ? FShadow->Color() : FDisabledColors->ShadeColor());
  DrawTextBlock(Moved(R, ClampEffectExtent(FShadow->XOffset()), ClampEffectExtent(FShadow->YOffset())));
}

void TvcText::DrawOutlineCopies() {
  const bool Enabled = IsEnabled();
  for (const POINT& Step : vcOrientationVectors) {
    SetFontColor(Enabled ? FOutlineColor : FDisabledColors->ShadeColor());
    DrawTextBlock(Moved(FDrawRect, Step.x, Step.y));
  }
  SetFontColor(Enabled ? (FFont ? FFont->Color() : clBlack) : FDisabledColors->HighlightColor());
  DrawTextBlock(FDrawRect);
}

void TvcText::DrawRaisedLoweredCopies(bool Raised) {
  const bool Enabled = IsEnabled();
  const TColor Highlight = Enabled ? FHighlightColor : FDisabledColors->HighlightColor();
  const TColor Shade = Enabled ? FShadeColor : FDisabledColors->ShadeColor();
  if (Enabled) {
    const TColor Upper = Raised ? Highlight : Shade;
    if (Upper != clNone) {
      SetFontColor(Upper);
      DrawTextBlock(Moved(FDrawRect, -1, -1));
    }
  }
  const TColor Lower = Raised ? Shade : Highlight;
  if (Lower != clNone) {
    SetFontColor(Lower);
    DrawTextBlock(Moved(FDrawRect, 1, 1));
  }
  SetFontColor(Enabled ? (FFont ? FFont->Color() : clBlack) : FDisabledColors->ShadeColor());
  DrawTextBlock(FDrawRect);
}

void TvcText::DrawEmbossed() {
  const POINT Step = vcOrientationVectors[FExtrudeEffects->Orientation()];
  SetFontColor(FHighlightColor);
  DrawTextBlock(Moved(FDrawRect, -Step.x, -Step.y));
  SetFontColor(FFont ? FFont->Color() : clBlack);
  DrawTextBlock(FDrawRect);
}

// --- the text block -----------------------------------------------------------------------------

void TvcText::DrawTextBlock(RECT R) {
  // Every copy of every style comes here: none is drawn without a canvas.
  DrawingCanvas();
  // The lines are aligned and wrapped in their own width, at the rectangle's left: in the whole
  // rectangle a centred or right-aligned caption would put its body where the shadow or the
  // extruded body belongs, and push those past the measured box, where the owner cuts them off.
  if (FRotation % 360 == 0 && FLinesWidth > 0 && RectWidth(R) > FLinesWidth) R.right = R.left + FLinesWidth;
  // A font that measures no height (empty, or not measurable on this canvas) still steps one
  // pixel a line, so the line count below stays finite.
  const int32_t LineHeight = Max(1, MeasureHeight("AgTpjW", Max(5, RectWidth(R))));
  const int32_t MaxLines = RectHeight(R) / LineHeight + 1;
  const int Previous = SetBkMode(TextDC(), TRANSPARENT);
  TScopeExit Restore([this, Previous] { SetBkMode(TextDC(), Previous); });
  if (FWordWrap && FOptions.Contains(toFullJustify))
    DrawJustifiedLines(R, LineHeight, MaxLines);
  else
    DrawPlainLines(R, LineHeight);
}

void TvcText::DrawPlainLines(const RECT& R, int32_t) {
  const long double Angle = RotationRadians();
  const long double Sin = std::sin(Angle), Cos = std::cos(Angle);
  const int32_t Spacing = ClampEffectExtent(FLineSpacing);
  // The line's offset from R.
  int64_t DX = 0, DY = 0;
  // Split where GetTextSize splits: at CR LF, a lone LF or a lone CR. A line end left in a line
  // would be broken by the text routine itself, one line lower than measured and without the
  // spacing.
  const std::string Lines = UnifyLineEnds(FText);
  const int32_t Count = Lines.empty() ? 0 : CountTokens(Lines, "\n");
  for (int32_t Index = 0; Index < Count; ++Index) {
    const std::string Text = GetToken(Lines, "\n", Index);
    RECT Box{};
    if (MovedWithinReach(R, DX, DY, Box))
      DrawTextExA(TextDC(), Text.c_str(), int(Text.size()), &Box, FFlags, nullptr);
    const int64_t Advance = int64_t(MeasureHeight(Text, RectWidth(R))) + Spacing;
    DX += Rnd(Sin * Advance);
    DY += Rnd(Cos * Advance);
  }
}

void TvcText::DrawJustifiedLines(RECT R, int32_t LineHeight, int32_t MaxLines) {
  const long double Angle = RotationRadians();
  const long double Sin = std::sin(Angle), Cos = std::cos(Angle);
  const int32_t Width = RectWidth(R);
  const int32_t Spacing = ClampEffectExtent(FLineSpacing);
  // The line's offset from R.
  int64_t DX = 0, DY = 0;
  const auto Step = [&](int64_t Distance) {
    DX += Rnd(Sin * Distance);
    DY += Rnd(Cos * Distance);
  };
  const std::string Separator = FText.find("\n\n") != std::string::npos ? "\n\n" : "\r\n";
  const int32_t Paragraphs = FText.empty() ? 0 : CountTokens(FText, Separator);
  for (int32_t Paragraph = 0; Paragraph < Paragraphs; ++Paragraph) {
    const std::string Text = GetToken(FText, Separator, Paragraph);
    int32_t Position = 1;
    for (int32_t Lines = 0; Lines < MaxLines + 2; ++Lines) {
      int32_t Before = Position;
      std::string Token = GetNextToken(Text, Position, 0, "");
      if (Token.empty()) {
        Step(LineHeight);
        break;
      }
      // Words are taken while the line still fits; a one-letter word swallowed the blank after
      // it, so it takes one back. A first word wider than the block is dropped, and its line
      // stays empty.
      std::string Line;
      bool Last = false;
      if (TextWidth(Token) >= Width) {
        const int32_t Peek = Position;
        Last = GetNextToken(Text, Position, 0, "").empty();
        Position = Peek;
      } else {
        while (true) {
          Line += Token;
          if (Token.size() == 1 && Token != " ") Line += ' ';
          Before = Position;
          Token = GetNextToken(Text, Position, 0, "");
          if (Token.empty()) {
            Last = true;
            break;
          }
          if (TextWidth(Line) + TextWidth(Token) >= Width) {
            // Read again for the next line.
            Position = Before;
            break;
          }
        }
      }
      TrimBlanks(Line);
      const int32_t Blanks = CountBlanks(Line);
      HDC DC = TextDC();
      if (!Last && Blanks > 0) SetTextJustification(DC, Width - TextWidth(Line), Blanks);
      RECT Place{};
      if (MovedWithinReach(R, DX, DY, Place))
        TextOutA(DC, Place.left, Place.top, Line.c_str(), int(Line.size()));
      SetTextJustification(DC, 0, 0);
      Step(LineHeight);
      if (Last) {
        Step(Spacing);
        break;
      }
    }
  }
}
