/*
 * Draws and lays out the bevelled panel and the etched group box. Frame3D paints bevel rings and
 * shrinks the rectangle it is given, so TCustomPanel::Paint chains outer bevel, border and inner
 * bevel, then fills what remains; AdjustClientRect subtracts the same widths so aligned children
 * land inside that area. The panel's property writers store the value, then realign and repaint
 * through BevelsChanged, or rebuild the window when the border style changes. The group box uses
 * the font's text height both to place its frame and caption and to push aligned children below
 * the caption, so text and font changes realign it.
 */
#include "platform/forms/widgets/panel.h"

#include <algorithm>

#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomPanel)
KORCAM_REGISTER_CLASS(TCustomGroupBox)
KORCAM_REGISTER_CLASS(TGroupBox)
KORCAM_REGISTER_CLASS(TPanel)

void Frame3D(TCanvas* Canvas, RECT& Rect, TColor TopColor, TColor BottomColor, int Width) {
  // The brush colour and style are saved here and put back at the end, so the caller's canvas
  // state survives the rings.
  TBrush* Brush = Canvas->Brush();
  const TColor SavedColor = Brush->Color();
  const TBrushStyle SavedStyle = Brush->Style();
  Brush->SetStyle(bsSolid);
  // Each pass draws one ring along the current edges and shrinks Rect by one pixel per side,
  // stopping early once Rect is empty. Example: Width 2 on {0,0,10,10} leaves {2,2,8,8}.
  for (int Ring = 0; Ring < Width && Rect.right > Rect.left && Rect.bottom > Rect.top; ++Ring) {
    const LONG L = Rect.left, T = Rect.top, R = Rect.right, B = Rect.bottom;
    Brush->SetColor(TopColor);
    Canvas->FillRect(RECT{L, T, std::max(L, R - 1), T + 1});
    Canvas->FillRect(RECT{L, T, L + 1, std::max(T, B - 1)});
    Brush->SetColor(BottomColor);
    Canvas->FillRect(RECT{R - 1, T, R, B});
    Canvas->FillRect(RECT{L, B - 1, R, B});
    Rect = RECT{L + 1, T + 1, R - 1, B - 1};
  }
  if (Width > 0 && (Rect.right <= Rect.left || Rect.bottom <= Rect.top)) {
    // Rings that no longer fit still take their room: the caller's inner rectangle is empty.
    Rect.right = std::max(Rect.left, Rect.right);
    Rect.bottom = std::max(Rect.top, Rect.bottom);
  }
  Brush->SetColor(SavedColor);
  Brush->SetStyle(SavedStyle);
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csOpaque,          csDoubleClicks, csReplicatable};
  // The default size is 185 x 41, and the panel paints its own Color rather than its parent's.
  FWidth = 185;
  FHeight = 41;
  SetParentColor(false);
  SetColor(clBtnFace);
}

TCustomPanel::~TCustomPanel() = default;

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::BevelsChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  BevelsChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  BevelsChanged();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  // A bevel is at least one pixel wide: 0 or less becomes 1.
  Value = std::max<TBevelWidth>(Value, 1);
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  BevelsChanged();
}

void TCustomPanel::SetBorderWidth(TBorderWidth Value) {
  Value = std::max<TBorderWidth>(Value, 0);
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  // This goes through a message rather than a direct call to BevelsChanged, so a descendant that
  // handles CM_BORDERCHANGED sees every border change.
  Perform(CM_BORDERCHANGED, 0, 0);
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border comes from window styles set in CreateParams, and those only take effect when the
  // window is made.
  RecreateWnd();
}

void TCustomPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_BORDERCHANGED:
      BevelsChanged();
      return;
    case CM_TEXTCHANGED:
      // The caption is drawn by Paint, so the base handling is followed by a repaint.
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  // Bevels are drawn from the window's edges: a resize repaints what it needs (FullRepaint).
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(RECT& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // Each bevel that is not bvNone takes BevelWidth pixels, and the border takes BorderWidth.
  // Example: BorderWidth 2, both bevels on and BevelWidth 1 give Inset 4, so a 185 x 41 client
  // leaves {4,4,181,37} for children.
  int Inset = FBorderWidth;
  if (FBevelOuter != bvNone) Inset += FBevelWidth;
  if (FBevelInner != bvNone) Inset += FBevelWidth;
  Rect.left += Inset;
  Rect.top += Inset;
  // The clamps keep the rectangle from turning inside out when the insets exceed the size.
  Rect.right = std::max(Rect.left, Rect.right - Inset);
  Rect.bottom = std::max(Rect.top, Rect.bottom - Inset);
}

namespace {

void BevelColors(TBevelCut Cut, TColor& Top, TColor& Bottom) {
  Top = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
  Bottom = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  RECT Rect = ClientRect();
  TColor Top = clNone, Bottom = clNone;
  if (FBevelOuter != bvNone) {
    BevelColors(FBevelOuter, Top, Bottom);
    // bvSpace takes a bevel's room but draws it in the panel colour, so it shows as a plain gap.
    if (FBevelOuter == bvSpace) Top = Bottom = FColor;
    Frame3D(C, Rect, Top, Bottom, FBevelWidth);
  }
  // The border ring sits between the two bevels in the fill colour. A width of 0 draws nothing and
  // leaves Rect as it is.
  Frame3D(C, Rect, FColor, FColor, FBorderWidth);
  if (FBevelInner != bvNone) {
    BevelColors(FBevelInner, Top, Bottom);
    if (FBevelInner == bvSpace) Top = Bottom = FColor;
    Frame3D(C, Rect, Top, Bottom, FBevelWidth);
  }
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  // Rect is now the area inside the bevels and the border, and the caption is drawn within it.
  C->FillRect(Rect);
  const std::string Text = Caption();
  if (Text.empty()) return;
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Font());
  // With neither horizontal flag added below, the text is drawn at the left.
  UINT Format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (FAlignment == taCenter) Format |= DT_CENTER;
  if (FAlignment == taRightJustify) Format |= DT_RIGHT;
  DrawTextA(C->Handle(), Text.c_str(), -1, &Rect, Format);
}

UINT DrawTextBiDiModeFlags(const TControl* Control, UINT Flags) {
  // With no control, or with one that reads left to right, the flags come back unchanged.
  if (!Control || !Control->UseRightToLeftAlignment()) return Flags;
  // Left and right trade places; centred text stays centred.
  if ((Flags & DT_RIGHT) == DT_RIGHT)
    Flags &= ~DT_RIGHT;
  else if ((Flags & DT_CENTER) == 0)
    Flags |= DT_RIGHT;
  // Example: DT_SINGLELINE | DT_LEFT comes back as DT_SINGLELINE | DT_RIGHT | DT_RTLREADING.
  return Flags | DT_RTLREADING;
}

// ---- the group box ---------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents,
                                csSetCaption,      csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 105);
}

TCustomGroupBox::~TCustomGroupBox() = default;

void TCustomGroupBox::AdjustClientRect(RECT& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  TCanvas* C = Canvas();
  C->SetFont(Font());
  // One line of the current font is the caption's band: children start below it and inside the
  // two-pixel etched frame.
  const int Top = C->TextHeight("0");
  Rect.left += 2;
  Rect.top += Top;
  Rect.right = std::max(Rect.left, Rect.right - 2);
  Rect.bottom = std::max(Rect.top, Rect.bottom - 2);
}

void TCustomGroupBox::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const int TextHeight = C->TextHeight("0");
  // The frame's top edge runs through the middle of the caption line.
  RECT Frame{0, TextHeight / 2 - 1, Width(), Height()};
  const std::string Text = Caption();
  DrawEdge(C->Handle(), &Frame, EDGE_ETCHED, BF_RECT);
  if (Text.empty()) return;
  const int TextWidth = C->TextWidth(Text);
  RECT Label{8, 0, 8 + TextWidth, TextHeight};
  // Right to left, the caption keeps its 8-pixel inset from the right edge instead. Example: with
  // Width 185 and TextWidth 40, the label moves by 129 and spans 137 to 177.
  if (UseRightToLeftAlignment()) OffsetRect(&Label, Width() - 16 - TextWidth, 0);
  // The caption sits on the control's own colour, breaking the frame's top edge.
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  RECT Gap = Label;
  // Two pixels on either side of the text clear the frame line, so the caption does not touch it.
  InflateRect(&Gap, 2, 0);
  C->FillRect(Gap);
  C->Brush()->SetStyle(bsClear);
  // A disabled box draws its caption in the system's grey text colour.
  C->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  DrawTextA(C->Handle(), Text.c_str(), -1, &Label, DrawTextBiDiModeFlags(this, DT_SINGLELINE | DT_LEFT));
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(Message);
      // Text and font changes can change the caption band that AdjustClientRect subtracts, so
      // children are realigned as well as repainted.
      Realign();
      Invalidate();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}
