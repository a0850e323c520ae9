/*
 * Draws and drives three push buttons. DrawButtonContent lays out an optional glyph strip and a
 * one-line caption for a TButtonState. TButton (caption only), TBitBtn and TSpeedButton share it.
 * TButton tracks the mouse and Space itself and answers Enter, Escape and accelerator keys.
 * TBitBtn adds a glyph and a Kind that sets caption, modal result, default and cancel flags and a
 * drawn two-frame glyph. TSpeedButton has no window and joins a group through CM_BUTTONPRESSED
 * broadcast on its parent; one going down lifts the others.
 */
#include "platform/forms/widgets/buttons.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/forms/core/form.h"
#include "platform/gdi/blt.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TButton)
KORCAM_REGISTER_CLASS(TBitBtn)
KORCAM_REGISTER_CLASS(TSpeedButton)

// ---- glyph and caption -----------------------------------------------------------------------

namespace {

COLORREF Rgb(TColor Color) {
  return COLORREF(ColorToRGB(Color));
}

// Measures one line by letting DT_CALCRECT grow an empty rectangle.
SIZE CaptionSize(HDC DC, const std::string& Caption) {
  if (Caption.empty()) return SIZE{0, 0};
  RECT R{0, 0, 0, 0};
  DrawTextA(DC, Caption.c_str(), int(Caption.size()), &R, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{R.right - R.left, R.bottom - R.top};
}

// Where glyph and caption go inside Client. Positions are top-left corners.
void LayOut(const RECT& Client, SIZE GlyphSize, SIZE TextSize, TButtonLayout Layout, int Margin, int Spacing,
            POINT& GlyphPos, RECT& TextRect) {
  const int ClientWidth = Client.right - Client.left;
  const int ClientHeight = Client.bottom - Client.top;
  const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  // Along the layout axis.
  const int Room = Horizontal ? ClientWidth : ClientHeight;
  const int GlyphLength = Horizontal ? GlyphSize.cx : GlyphSize.cy;
  const int TextLength = Horizontal ? TextSize.cx : TextSize.cy;
  // With no glyph or no caption there is no gap between them.
  if (GlyphLength == 0 || TextLength == 0) Spacing = 0;
  // -1 means automatic. When both are automatic, the free room splits into thirds: margin, gap and
  // what is left after the caption. For example, room 75, glyph 18 and caption 30 leave 27, so
  // margin and spacing are 9.
  if (Margin == -1) {
    if (Spacing == -1) {
      const int Free = Room - GlyphLength - TextLength;
      Margin = Free / 3;
      Spacing = Margin;
    } else {
      // Automatic margin with a fixed gap centres the group. For example, room 75, no glyph,
      // caption 30 and spacing 0 (forced above) give a margin of 22.
      Margin = (Room - GlyphLength - TextLength - Spacing) / 2;
    }
  } else if (Spacing == -1) {
    // Automatic gap: half of what is left after margin, glyph and caption.
    const int Free = Room - Margin - GlyphLength - TextLength;
    Spacing = Free / 2;
  }
  // Too little room makes the margin negative, which becomes 0; an automatic gap can still come
  // out negative.
  Margin = std::max(Margin, 0);
  const bool GlyphFirst = Layout == blGlyphLeft || Layout == blGlyphTop;
  int GlyphAt, TextAt;
  if (GlyphFirst) {
    GlyphAt = Margin;
    TextAt = Margin + GlyphLength + Spacing;
  } else {
    // Glyph last: the glyph is placed from the far end, and the caption just before it.
    GlyphAt = Room - Margin - GlyphLength;
    TextAt = GlyphAt - Spacing - TextLength;
  }
  // Across the layout axis, glyph and caption are each centred on their own.
  if (Horizontal) {
    GlyphPos = POINT{Client.left + GlyphAt, Client.top + (ClientHeight - GlyphSize.cy) / 2};
    const int Top = Client.top + (ClientHeight - TextSize.cy) / 2;
    TextRect = RECT{Client.left + TextAt, Top, Client.left + TextAt + TextSize.cx, Top + TextSize.cy};
  } else {
    GlyphPos = POINT{Client.left + (ClientWidth - GlyphSize.cx) / 2, Client.top + GlyphAt};
    const int Left = Client.left + (ClientWidth - TextSize.cx) / 2;
    TextRect = RECT{Left, Client.top + TextAt, Left + TextSize.cx, Client.top + TextAt + TextSize.cy};
  }
}

}  // namespace

void DrawDisabledGlyph(HDC DC, int X, int Y, int Width, int Height, HDC Source, int SourceX, int SourceY,
                       COLORREF Transparent) {
  // Greys a one-frame glyph. Each dark pixel that is not the transparent colour is stamped in
  // highlight one pixel down and right, then in shadow at its own place, giving an etched shape.
  if (Width <= 0 || Height <= 0) return;
  // Light pixels are the picture's fill and background: painting them too would turn the whole
  // picture into one grey block. The cut lies above mid-grey, so grey shading still counts as
  // drawn and the button-face grey does not.
  constexpr int LightFrom = 129;
  // Every pixel is read into the mask before either pass paints.
  std::vector<bool> Dark(size_t(Width) * size_t(Height));
  for (int Row = 0; Row < Height; ++Row)
    for (int Column = 0; Column < Width; ++Column) {
      const COLORREF Pixel = GetPixel(Source, SourceX + Column, SourceY + Row);
      // Unreadable pixels and the transparent colour stay out of the mask.
      if (Pixel == CLR_INVALID || Pixel == Transparent) continue;
      // Luma weights red, green and blue 299, 587 and 114 per thousand. (128,128,128) gives 128,
      // below 129, so it is stamped; (192,192,192) gives 192 and is not.
      const int Luma = (299 * GetRValue(Pixel) + 587 * GetGValue(Pixel) + 114 * GetBValue(Pixel)) / 1000;
      Dark[size_t(Row) * size_t(Width) + size_t(Column)] = Luma < LightFrom;
    }
  // The shadow pass comes second, so it covers the highlight where the two overlap.
  const struct {
    TColor Color;
    int Offset;
  } Passes[] = {{clBtnHighlight, 1}, {clBtnShadow, 0}};
  for (const auto& Pass : Passes) {
    const COLORREF Color = Rgb(Pass.Color);
    for (int Row = 0; Row < Height; ++Row)
      for (int Column = 0; Column < Width; ++Column)
        if (Dark[size_t(Row) * size_t(Width) + size_t(Column)])
          SetPixel(DC, X + Column + Pass.Offset, Y + Row + Pass.Offset, Color);
  }
}

// Lays out and draws glyph and caption inside Client. Offset moves both; the callers pass 1,1
// while pressed.
void DrawButtonContent(HDC DC, const RECT& Client, TBitmap* Glyph, TNumGlyphs NumGlyphs,
                       const std::string& Caption, TButtonLayout Layout, int Margin, int Spacing,
                       TButtonState State, POINT Offset) {
  const bool HasGlyph = Glyph && !Glyph->Empty();
  // The bitmap holds 1 to 4 frames side by side, each its width divided by the count: 36 wide with
  // 2 frames gives 18.
  const int Count = std::clamp(NumGlyphs, 1, 4);
  const SIZE GlyphSize = HasGlyph ? SIZE{Glyph->Width() / Count, Glyph->Height()} : SIZE{0, 0};
  const SIZE TextSize = CaptionSize(DC, Caption);
  POINT GlyphPos{};
  RECT TextRect{};
  LayOut(Client, GlyphSize, TextSize, Layout, Margin, Spacing, GlyphPos, TextRect);
  OffsetRect(&TextRect, Offset.x, Offset.y);
  GlyphPos.x += Offset.x;
  GlyphPos.y += Offset.y;

  if (HasGlyph && GlyphSize.cx > 0) {
    const COLORREF Transparent = Rgb(Glyph->TransparentColor());
    int Index = 0;
    // Frames are 0 up, 1 disabled, 2 down and 3 exclusive; a state whose frame is missing draws
    // frame 0.
    if (State == bsDisabled && Count > 1) Index = 1;
    if (State == bsDown && Count > 2) Index = 2;
    if (State == bsExclusive && Count > 3) Index = 3;
    // Only a single-frame glyph is greyed by DrawDisabledGlyph; with two or more frames, frame 1
    // is drawn.
    if (State == bsDisabled && Count == 1) {
      DrawDisabledGlyph(DC, GlyphPos.x, GlyphPos.y, GlyphSize.cx, GlyphSize.cy, Glyph->Canvas()->Handle(), 0,
                        0, Transparent);
    } else {
      TransparentBlt(DC, GlyphPos.x, GlyphPos.y, GlyphSize.cx, GlyphSize.cy, Glyph->Canvas()->Handle(),
                     Index * GlyphSize.cx, 0, GlyphSize.cx, GlyphSize.cy, Transparent);
    }
  }
  if (!Caption.empty()) {
    // Transparent text so the face shows through; the old mode is put back afterwards.
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    const UINT Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Disabled text is embossed: highlight moved by one pixel, then shadow at its own place on
    // top.
    if (State == bsDisabled) {
      RECT Emboss = TextRect;
      OffsetRect(&Emboss, 1, 1);
      const COLORREF OldColor = SetTextColor(DC, Rgb(clBtnHighlight));
      DrawTextA(DC, Caption.c_str(), int(Caption.size()), &Emboss, Flags);
      SetTextColor(DC, Rgb(clBtnShadow));
      DrawTextA(DC, Caption.c_str(), int(Caption.size()), &TextRect, Flags);
      SetTextColor(DC, OldColor);
    } else {
      DrawTextA(DC, Caption.c_str(), int(Caption.size()), &TextRect, Flags);
    }
    SetBkMode(DC, OldMode);
  }
}

// ---- TButton ---------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // csClickEvents gives the click on mouse release; the keys click through Dispatch and the
  // dialog-key handlers.
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FTabStop = true;
  // Starts 75 by 25 pixels.
  SetBounds(0, 0, 75, 25);
}

TButton::~TButton() = default;

void TButton::SetCancel(bool Value) {
  // No repaint: the cancel flag does not change the look.
  FCancel = Value;
}

// The default flag changes the look through Active, so it repaints.
void TButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  FDefault = Value;
  Invalidate();
}

void TButton::Click() {
  // The form closes with the button's answer; OnClick still runs first-hand after it is set.
  if (TCustomForm* Form = GetParentForm(this); Form && FModalResult != mrNone)
    Form->SetModalResult(FModalResult);
  TCustomControl::Click();
}

// Reports whether the button looks and acts as the one Enter presses.
bool TButton::Active() const {
  TCustomForm* Form = GetParentForm(this);
  TWinControl* Focused = Form ? Form->ActiveControl() : nullptr;
  if (Focused == this) return true;
  // The default button stands in while the focus is on a control that is not a button.
  return FDefault && !(Focused && Focused->InheritsFrom(TButton::StaticClass()));
}

void TButton::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Without these class styles, a change of width or height does not by itself redraw the whole
  // button.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TButton::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press takes the focus first, unless the button already has it or cannot take it.
      if (CanFocus() && GetFocus() != HandleIfAllocated()) SetFocus();
      // FTracking lasts until the button comes up. While it lasts, moving out shows the face up
      // and moving back shows it pressed.
      FTracking = true;
      SetPressed(true);
      TCustomControl::Dispatch(Message);
      return;
    case WM_MOUSEMOVE:
      if (FTracking) {
        const RECT Client = ClientRect();
        SetPressed(PtInRect(&Client, Message.Pos()) != 0);
      }
      TCustomControl::Dispatch(Message);
      return;
    case WM_LBUTTONUP:
      FTracking = false;
      // A release with Space still held keeps the face pressed.
      SetPressed(FSpaceDown);
      TCustomControl::Dispatch(Message);
      return;
    case WM_KEYDOWN:
      // Key repeat is ignored once Space is down.
      if (Message.WParam == VK_SPACE && !FSpaceDown) {
        TCustomControl::Dispatch(Message);
        // A handler in the base may change the key; then it is not taken as a press.
        if (Message.WParam != VK_SPACE) return;
        FSpaceDown = true;
        SetPressed(true);
        return;
      }
      break;
    case WM_KEYUP:
      // Releasing Space clicks. The face stays pressed if the mouse still holds it.
      if (Message.WParam == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        SetPressed(FTracking);
        TCustomControl::Dispatch(Message);
        Click();
        return;
      }
      break;
    case WM_KILLFOCUS:
      // Losing the focus ends a Space press without a click.
      FSpaceDown = false;
      SetPressed(false);
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    case WM_SETFOCUS:
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    case WM_GETDLGCODE:
      // Tells the dialog manager whether this is the default push button.
      Message.Result = Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
      return;
    case CM_DIALOGKEY:
      CMDialogKey(Message);
      return;
    case CM_DIALOGCHAR:
      CMDialogChar(Message);
      return;
    // A focus move can change which button is Active, so the button repaints.
    case CM_FOCUSCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}

void TButton::CMDialogKey(TMessage& Message) {
  // GetKeyState is negative while a key is down, so all three at 0 or above means no modifier is
  // held.
  const bool NoModifiers =
      GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
  // Enter clicks the active button and Escape the cancel button. A button that cannot take the
  // focus passes the key on.
  if (NoModifiers && CanFocus() &&
      ((Message.WParam == VK_RETURN && Active()) || (Message.WParam == VK_ESCAPE && FCancel))) {
    Click();
    Message.Result = 1;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TButton::CMDialogChar(TMessage& Message) {
  // Alt (or a plain key on a form without an edit) plus the '&' letter of the caption.
  const std::string Text = Caption();
  // Only the first single '&' counts. '&&' is a literal ampersand and is skipped, and the loop
  // stops after the first real accelerator, matching or not. In "Save && E&xit" the letter is 'x'.
  for (size_t Index = 0; Index + 1 < Text.size(); ++Index) {
    if (Text[Index] != '&') continue;
    if (Text[Index + 1] == '&') {
      ++Index;
      continue;
    }
    // Only ASCII codes fold to lower case; others compare as they are.
    const auto Lower = [](unsigned Char) { return Char < 128 ? unsigned(std::tolower(int(Char))) : Char; };
    if (Lower(unsigned(static_cast<unsigned char>(Text[Index + 1]))) == Lower(unsigned(Message.WParam)) &&
        CanFocus()) {
      Click();
      Message.Result = 1;
      return;
    }
    break;
  }
  TCustomControl::Dispatch(Message);
}

void TButton::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  HDC DC = C->Handle();
  RECT R = ClientRect();
  const bool Focused = HandleAllocated() && GetFocus() == HandleIfAllocated();
  if (Active()) {
    // The default look: a dark frame around the face.
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(R);
    InflateRect(&R, -1, -1);
  }
  UINT State = DFCS_BUTTONPUSH;
  if (FPressed) State |= DFCS_PUSHED | DFCS_FLAT;
  if (!Enabled()) State |= DFCS_INACTIVE;
  RECT Face = R;
  DrawFrameControl(DC, &Face, DFC_BUTTON, State);
  const TButtonState Look = !Enabled() ? bsDisabled : (FPressed ? bsDown : bsUp);
  SetTextColor(DC, Rgb(Font()->Color()));
  RECT Inner = R;
  InflateRect(&Inner, -2, -2);
  // Content sits 2 pixels in from the face and moves one pixel down and right while pressed.
  PaintContent(DC, Inner, Look, FPressed ? POINT{1, 1} : POINT{0, 0});
  if (Focused) {
    RECT FocusRect = R;
    // The focus rectangle lies 3 pixels inside the area, after the default frame has taken its
    // pixel.
    InflateRect(&FocusRect, -3, -3);
    DrawFocusRect(DC, &FocusRect);
  }
}

void TButton::PaintContent(HDC DC, const RECT& Client, TButtonState State, POINT Offset) {
  // No glyph. With an automatic margin and the gap dropped to 0 by LayOut, the caption is centred.
  DrawButtonContent(DC, Client, nullptr, 1, Caption(), blGlyphLeft, -1, 4, State, Offset);
}

// ---- TBitBtn ---------------------------------------------------------------------------------

std::string BitBtnCaption(TBitBtnKind Kind) {
  // Captions with '&' give their letter as an accelerator through CMDialogChar.
  switch (Kind) {
    case bkOK:
      return "OK";
    case bkCancel:
      return "Cancel";
    case bkHelp:
      return "&Help";
    case bkYes:
      return "&Yes";
    case bkNo:
      return "&No";
    case bkClose:
      return "&Close";
    case bkAbort:
      return "Abort";
    case bkRetry:
      return "&Retry";
    case bkIgnore:
      return "&Ignore";
    case bkAll:
      return "&All";
    // A custom kind has no caption of its own.
    case bkCustom:
      break;
  }
  return std::string();
}

TModalResult BitBtnModalResult(TBitBtnKind Kind) {
  switch (Kind) {
    case bkOK:
      return mrOk;
    case bkCancel:
      return mrCancel;
    case bkYes:
      return mrYes;
    case bkNo:
      return mrNo;
    case bkAbort:
      return mrAbort;
    case bkRetry:
      return mrRetry;
    case bkIgnore:
      return mrIgnore;
    case bkAll:
      return mrAll;
    // These give no modal result; Close shuts the form in Click instead.
    case bkHelp:
    case bkClose:
    case bkCustom:
      break;
  }
  return mrNone;
}

namespace {

// Each frame is 18 by 18 pixels; a kind's glyph holds two, normal then disabled.
constexpr int KindGlyphSize = 18;
// The key colour of the drawn glyphs; it sits in the bottom-left corner, so it is transparent.
constexpr TColor KindGlyphKey = TColor(0x008080);

void Check(TCanvas* C, int X, int Y) {
  C->Polyline({POINT{X + 3, Y + 9}, POINT{X + 7, Y + 13}, POINT{X + 15, Y + 4}});
}

// Draws Kind's shape in the frame starting at X, with Main for the shape and Dark for details. The
// brush style is put back to solid at the end, since some shapes clear it.
void DrawKind(TCanvas* C, TBitBtnKind Kind, int X, TColor Main, TColor Dark) {
  C->Pen()->SetColor(Main);
  C->Pen()->SetWidth(3);
  C->Brush()->SetColor(Main);
  switch (Kind) {
    case bkOK:
    case bkYes:
      Check(C, X, 0);
      break;
    case bkAll:
      C->Pen()->SetWidth(2);
      C->Polyline({POINT{X + 1, 8}, POINT{X + 4, 11}, POINT{X + 10, 3}});
      C->Polyline({POINT{X + 6, 12}, POINT{X + 9, 15}, POINT{X + 16, 6}});
      break;
    case bkCancel:
      C->Polyline({POINT{X + 4, 4}, POINT{X + 14, 14}});
      C->Polyline({POINT{X + 14, 4}, POINT{X + 4, 14}});
      break;
    case bkNo:
      C->Pen()->SetWidth(2);
      // A clear brush makes the circle an outline.
      C->Brush()->SetStyle(bsClear);
      C->Ellipse(X + 3, 3, X + 16, 16);
      C->Polyline({POINT{X + 5, 14}, POINT{X + 14, 5}});
      break;
    case bkAbort:
      C->Pen()->SetWidth(1);
      C->Ellipse(X + 2, 2, X + 17, 17);
      // A white cross over the filled disc.
      C->Pen()->SetColor(clWhite);
      C->Pen()->SetWidth(2);
      C->Polyline({POINT{X + 6, 6}, POINT{X + 12, 12}});
      C->Polyline({POINT{X + 12, 6}, POINT{X + 6, 12}});
      break;
    case bkRetry:
      C->Pen()->SetWidth(2);
      C->Polyline({POINT{X + 14, 6}, POINT{X + 11, 3}, POINT{X + 6, 3}, POINT{X + 3, 6}, POINT{X + 3, 11},
                   POINT{X + 6, 14}, POINT{X + 11, 14}, POINT{X + 14, 11}});
      C->Pen()->SetWidth(1);
      C->Polygon({POINT{X + 11, 6}, POINT{X + 16, 6}, POINT{X + 16, 1}});
      break;
    case bkIgnore:
      C->Pen()->SetWidth(2);
      C->Polyline({POINT{X + 2, 12}, POINT{X + 6, 6}, POINT{X + 10, 12}, POINT{X + 14, 6}});
      C->Pen()->SetWidth(1);
      C->Polygon({POINT{X + 12, 5}, POINT{X + 17, 4}, POINT{X + 16, 9}});
      break;
    case bkHelp:
      C->Pen()->SetWidth(2);
      C->Polyline({POINT{X + 5, 6}, POINT{X + 6, 3}, POINT{X + 9, 2}, POINT{X + 12, 3}, POINT{X + 13, 6},
                   POINT{X + 9, 9}, POINT{X + 9, 12}});
      C->Pen()->SetWidth(1);
      C->Rectangle(X + 8, 14, X + 11, 17);
      break;
    case bkClose:
      // A door, open, with its knob.
      C->Pen()->SetWidth(1);
      C->Pen()->SetColor(Dark);
      C->Brush()->SetColor(Main);
      C->Rectangle(X + 4, 2, X + 14, 17);
      C->Brush()->SetColor(Dark);
      C->Rectangle(X + 10, 9, X + 12, 11);
      break;
    case bkCustom:
      break;
  }
  C->Brush()->SetStyle(bsSolid);
}

}  // namespace

void MakeBitBtnGlyph(TBitBtnKind Kind, TBitmap& Glyph) {
  // Custom gets an empty bitmap, so no glyph is drawn.
  if (Kind == bkCustom) {
    Glyph.SetSize(0, 0);
    return;
  }
  // 36 by 18: two frames side by side. SetKind sets NumGlyphs to 2 to match, so a disabled button
  // draws the grey frame.
  Glyph.SetSize(KindGlyphSize * 2, KindGlyphSize);
  TCanvas* C = Glyph.Canvas();
  C->Brush()->SetColor(KindGlyphKey);
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(RECT{0, 0, KindGlyphSize * 2, KindGlyphSize});
  // Green and olive, unless the kind chooses other colours below.
  TColor Main = clGreen;
  TColor Dark = clOlive;
  switch (Kind) {
    case bkCancel:
    case bkNo:
    case bkAbort:
      Main = clRed;
      Dark = clMaroon;
      break;
    case bkHelp:
    case bkIgnore:
      Main = clBlue;
      Dark = clNavy;
      break;
    case bkClose:
      Main = clTeal;
      Dark = clBlack;
      break;
    default:
      break;
  }
  DrawKind(C, Kind, 0, Main, Dark);
  // The disabled frame: the same shape in grey.
  DrawKind(C, Kind, KindGlyphSize, clGray, clSilver);
  Glyph.SetTransparentMode(tmAuto);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // Any change to the glyph, including Assign from SetGlyph, marks it modified unless FSettingKind
  // is set.
  FGlyph->OnChange = TNotifyEvent([this](TObject* Sender) { GlyphChanged(Sender); });
}

TBitBtn::~TBitBtn() {
  // The handler is cleared before the glyph is destroyed, so the bitmap's last changes cannot call
  // back into the button being torn down.
  FGlyph->OnChange = TNotifyEvent();
}

void TBitBtn::GlyphChanged(TObject*) {
  // Changes made while setting the kind or while painting are not the user's, so they are ignored.
  if (FSettingKind) return;
  FModifiedGlyph = true;
  Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
}

// Reports the stored kind only while everything it set still matches. For example, bkOK with
// Default turned off, or with a new glyph, reads as bkCustom.
TBitBtnKind TBitBtn::Kind() const {
  if (FKind == bkCustom) return bkCustom;
  const bool WantsDefault = FKind == bkOK || FKind == bkYes;
  const bool WantsCancel = FKind == bkCancel || FKind == bkNo;
  if (WantsDefault != FDefault || WantsCancel != FCancel || FModalResult != BitBtnModalResult(FKind) ||
      FModifiedGlyph)
    return bkCustom;
  return FKind;
}

void TBitBtn::SetKind(TBitBtnKind Value) {
  // Compared with the reported kind, so setting a kind again after an edit restores all its parts.
  if (Value == Kind()) return;
  if (Value != bkCustom) {
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
    // A form being read keeps the caption it gives.
    if (!ComponentState().Contains(csLoading) || Caption().empty()) SetCaption(BitBtnCaption(Value));
    SetModalResult(BitBtnModalResult(Value));
    // FSettingKind hides the glyph's change events, so making the kind's glyph does not count as a
    // modification.
    FSettingKind = true;
    MakeBitBtnGlyph(Value, *FGlyph);
    FNumGlyphs = 2;
    FSettingKind = false;
    Invalidate();
    FModifiedGlyph = false;
  }
  // bkCustom keeps caption, glyph and flags as they are.
  FKind = Value;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TBitBtn::SetMargin(int32_t Value) {
  // -1 means automatic; anything lower is ignored.
  if (FMargin == Value || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  // Clamped to 1..4: 6 becomes 4 and 0 becomes 1.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TBitBtn::SetSpacing(int32_t Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TBitBtn::Click() {
  // Close shuts the parent form; the usual click with its modal result and OnClick follows.
  if (Kind() == bkClose) {
    if (TCustomForm* Form = GetParentForm(this)) Form->Close();
  }
  TButton::Click();
}

void TBitBtn::PaintContent(HDC DC, const RECT& Client, TButtonState State, POINT Offset) {
  // FSettingKind is raised while drawing, so a change event from the glyph does not mark it
  // modified or repaint. TRestore puts the saved value back on any exit, an exception included.
  const bool Saved = FSettingKind;
  FSettingKind = true;
  struct TRestore {
    bool& Flag;
    bool Value;
    ~TRestore() { Flag = Value; }
  } Restore{FSettingKind, Saved};
  DrawButtonContent(DC, Client, FGlyph.get(), FNumGlyphs, Caption(), FLayout, FMargin, FSpacing, State,
                    Offset);
}

// ---- TSpeedButton ----------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // The button clicks itself on release; the generic click of controls would come too early.
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  FGlyph->OnChange = TNotifyEvent([this](TObject* Sender) { GlyphChanged(Sender); });
  // Starts 23 by 22 pixels.
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() {
  FGlyph->OnChange = TNotifyEvent();
}

void TSpeedButton::GlyphChanged(TObject*) {
  // A glyph change while painting does not ask for another paint.
  if (!FPainting) Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int32_t Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // Only a grouped button stays down; the last one of a group stays down unless all may be up.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // A down button cannot be raised through SetDown while AllowAllUp is off; only another button of
  // its group going down lifts it.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  // The state follows at once, so the face repaints down or up.
  FState = Value ? bsExclusive : bsUp;
  Invalidate();
  // Only going down tells the group, so raising a button never moves another.
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int32_t Value) {
  if (FMargin == Value || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int32_t Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TSpeedButton::UpdateExclusive() {
  // An ungrouped or unparented button tells no one.
  if (FGroupIndex == 0 || !Parent()) return;
  // WParam carries the group and LParam the sender; CMButtonPressed reads both back. SetAllowAllUp
  // and SetGroupIndex broadcast too, so the group shares the sender's AllowAllUp.
  TMessage Message{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
  Parent()->Broadcast(Message);
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
  auto* Sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  // Ignores other groups, itself and a null sender.
  if (int32_t(Message.WParam) != FGroupIndex || Sender == this || !Sender) return;
  // The sender is down, so this one goes up, set directly past SetDown's rule against raising.
  if (Sender->Down() && FDown) {
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
  // Every button of the group takes the sender's AllowAllUp.
  FAllowAllUp = Sender->AllowAllUp();
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
  // Disabling (and enabling again) drops any press in progress and the hot look.
  FDragging = false;
  if (!Enabled()) FMouseInControl = false;
  // Grouped and down stays exclusive; anything else shows up.
  FState = (FDown && FGroupIndex != 0) ? bsExclusive : bsUp;
  TGraphicControl::Dispatch(Message);
  Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  if (Message.LParam != 0 || !Enabled() || FMouseInControl) return;
  FMouseInControl = true;
  // Only a flat button changes its look on hover, so only it repaints.
  if (FFlat) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  if (Message.LParam != 0 || !FMouseInControl) return;
  FMouseInControl = false;
  if (FFlat) Invalidate();
}

void TSpeedButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_BUTTONPRESSED:
      CMButtonPressed(Message);
      return;
    case CM_ENABLEDCHANGED:
      CMEnabledChanged(Message);
      return;
    case CM_MOUSEENTER:
      CMMouseEnter(Message);
      return;
    case CM_MOUSELEAVE:
      CMMouseLeave(Message);
      return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TGraphicControl::Dispatch(Message);
      Invalidate();
      return;
    default:
      TGraphicControl::Dispatch(Message);
      return;
  }
}

bool TSpeedButton::Inside(int X, int Y) const {
  // Client coordinates; the right and bottom edges are outside.
  return X >= 0 && Y >= 0 && X < Width() && Y < Height();
}

void TSpeedButton::Click() {
  // The generic click of controls only; MouseUp calls it once the state is settled.
  TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A button already down keeps its exclusive look while pressed.
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  // While dragging, moving outside shows the button up (or exclusive if down), and moving back
  // shows it pressed.
  TButtonState NewState = FDown ? bsExclusive : bsUp;
  if (Inside(X, Y)) NewState = FDown ? bsExclusive : bsDown;
  if (NewState == FState) return;
  FState = NewState;
  Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FDragging) return;
  FDragging = false;
  // The click counts only if the release is inside.
  const bool DoClick = Inside(X, Y);
  FMouseInControl = DoClick;
  if (FGroupIndex == 0) {
    FState = bsUp;
  } else {
    // Inside a group, a release toggles the button; SetDown may refuse to raise the last one.
    if (DoClick) SetDown(!FDown);
    // The last button of a group that may not be all up stays down.
    FState = FDown ? bsExclusive : bsUp;
  }
  Invalidate();
  if (DoClick) {
    TObjectProtector Protector(this);
    Click();
  }
}

void TSpeedButton::Paint() {
  // Disabled is decided at paint time from Enabled. A stale disabled state is cleared once the
  // button is enabled again.
  if (!Enabled()) {
    FState = bsDisabled;
    FDragging = false;
  } else if (FState == bsDisabled) {
    FState = (FDown && FGroupIndex != 0) ? bsExclusive : bsUp;
  }
  TCanvas* C = Canvas();
  C->SetFont(Font());
  HDC DC = C->Handle();
  RECT R = ClientRect();
  const bool Pressed = FState == bsDown || FState == bsExclusive;
  if (FFlat) {
    // A transparent flat button paints no face until pressed.
    if (!FTransparent || Pressed) {
      // Exclusive without the mouse over it gets the lighter face.
      C->Brush()->SetColor(FState == bsExclusive && !FMouseInControl ? clBtnHighlight : clBtnFace);
      C->FillRect(R);
    }
    // The flat edge shows only when the mouse is over it, when pressed, or in the designer.
    if (FState != bsDisabled && (FMouseInControl || Pressed || ComponentState().Contains(csDesigning))) {
      RECT Edge = R;
      DrawEdge(DC, &Edge, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  } else {
    UINT Flags = DFCS_BUTTONPUSH;
    if (Pressed) Flags |= DFCS_PUSHED;
    if (FState == bsDisabled) Flags |= DFCS_INACTIVE;
    RECT Face = R;
    DrawFrameControl(DC, &Face, DFC_BUTTON, Flags);
    if (FState == bsExclusive) {
      // A button that stays down shows a lighter face.
      RECT Inner = R;
      InflateRect(&Inner, -2, -2);
      C->Brush()->SetColor(clBtnHighlight);
      C->FillRect(Inner);
    }
  }
  SetTextColor(DC, Rgb(Font()->Color()));
  RECT Inner = R;
  InflateRect(&Inner, -1, -1);
  // FPainting keeps GlyphChanged from repainting while drawing, and TRestore clears it on any
  // exit.
  FPainting = true;
  struct TRestore {
    bool& Flag;
    ~TRestore() { Flag = false; }
  } Restore{FPainting};
  // Content sits 1 pixel inside and moves one pixel down and right when pressed.
  DrawButtonContent(DC, Inner, FGlyph.get(), FNumGlyphs, Caption(), FLayout, FMargin, FSpacing, FState,
                    Pressed ? POINT{1, 1} : POINT{0, 0});
}
