/*
 * An owner-drawn radio button that paints its own background, mark, optional glyph and caption,
 * framed by an edit frame and placed by indents. The window is created owner-drawn, so painting
 * arrives through DrawItem; WMPaint also paints straight onto a host's device context when a
 * picture of the button is wanted for a grid or inspector cell. Each paint runs through
 * PaintControl then PaintFrame, on a canvas lent the device context only for that call. The
 * geometry methods build on each other: GetTextRect starts from GetButtonRect, and GetGlyphRect
 * from GetTextRect. Dispatch records key and focus state in FSpacePressed for the pushed look, and
 * repaints the parent's or grandparent's areas when the frame is transparent.
 */
#include "kvcontrols/grid/kvradiobutton.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCustomRadioButton)
KORCAM_REGISTER_CLASS(TkvRadioButton)

namespace {

// The system-drawn mark is 13 pixels square.
constexpr int MarkSize = 13;

}  // namespace

// The frame and indents belong to the button for its whole life; the setters below copy into them
// and never replace them.
TkvCustomRadioButton::TkvCustomRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {
  FFrame = std::make_unique<TkvEditFrame>(this);
  FIndents = std::make_unique<TkvWinButtonIndents>(this);
  SetTabStop(false);
}

TkvCustomRadioButton::~TkvCustomRadioButton() = default;

// A null value, or the button's own frame, is ignored; anything else has its settings copied into
// the owned frame.
void TkvCustomRadioButton::SetFrame(TkvEditFrame* Value) {
  if (Value && Value != FFrame.get()) FFrame->Assign(Value);
}

void TkvCustomRadioButton::SetIndents(TkvWinButtonIndents* Value) {
  if (Value && Value != FIndents.get()) FIndents->Assign(Value);
}

void TkvCustomRadioButton::SetShowFocusRect(bool Value) {
  if (FShowFocusRect == Value) return;
  FShowFocusRect = Value;
  Invalidate();
}

TCustomImageList* TkvCustomRadioButton::Images() const {
  return FImages;
}

// FreeNotification makes Notification clear the pointer when the list is destroyed, so painting
// never reaches a freed list.
void TkvCustomRadioButton::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

TCustomImageList* TkvCustomRadioButton::GlyphImages() const {
  return FGlyphImages;
}

void TkvCustomRadioButton::SetGlyphImages(TCustomImageList* Value) {
  if (FGlyphImages == Value) return;
  FGlyphImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TkvCustomRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
  TRadioButton::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FGlyphImages) FGlyphImages = nullptr;
}

bool TkvCustomRadioButton::IsTransparentFrame() const {
  return FFrame->Transparent() && FFrame->IsFrameEffective();
}

// True when the grandparent is a grid, as when the button sits in a container inside a grid cell;
// the test is by class name.
bool TkvCustomRadioButton::InGrid() const {
  return Parent() && Parent()->Parent() && Parent()->Parent()->InheritsFrom("TCustomGrid");
}

UINT TkvCustomRadioButton::CaptionFormat() const {
  return WordWrap() ? DT_WORDBREAK | DT_EDITCONTROL : 0;
}

// Created on first use; it holds a device context only while a paint call lends one.
TCanvas* TkvCustomRadioButton::GetCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
  }
  return FCanvas.get();
}

// ---- the window --------------------------------------------------------------------------------------

void TkvCustomRadioButton::CreateParams(TCreateParams& Params) {
  // BS_OWNERDRAW replaces the style bits in the mask so that Windows asks DrawItem to paint.
  // Dropping the redraw-on-resize class styles avoids repainting the whole button on every size
  // change.
  TRadioButton::CreateParams(Params);
  if (IsTransparentFrame()) Params.ExStyle |= WS_EX_TRANSPARENT;
  Params.Style = (Params.Style & ~DWORD(0x5)) | BS_OWNERDRAW;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TkvCustomRadioButton::CreateWnd() {
  TRadioButton::CreateWnd();
  // A transparent button shows its parent's picture through itself: the parent must paint under
  // it.
  if (IsTransparentFrame() && Parent()) kvClearClipChildren(Parent());
}

// The scope guard takes the device context back from the canvas even if painting throws, so the
// canvas never keeps a context Windows has reused.
void TkvCustomRadioButton::DrawItem(const DRAWITEMSTRUCT& Item) {
  TCanvas* Target = GetCanvas();
  Target->SetHandle(Item.hDC);
  const TScopeExit Release([Target] { Target->SetHandle(nullptr); });
  PaintControl();
  PaintFrame();
}

void TkvCustomRadioButton::PaintFrame() {
  if (HandleAllocated() && FFrame->Enabled())
    FFrame->PaintWindowFrame(Focused(), FAlwaysTransparent, nullptr);
}

// Otherwise the base handles the paint, which leads to DrawItem, and the frame is painted over the
// result.
void TkvCustomRadioButton::WMPaint(TMessage& Message) {
  if (PaintingCopy() && Message.WParam != 0) {
    // A picture of the button for a host's cell: drawn straight onto the host's device context.
    TCanvas* Target = GetCanvas();
    Target->SetHandle(reinterpret_cast<HDC>(Message.WParam));
    const TScopeExit Release([Target] { Target->SetHandle(nullptr); });
    PaintControl();
    Message.Result = 0;
    return;
  }
  TRadioButton::Dispatch(Message);
  PaintFrame();
}

// Answering 1 reports the background as erased without painting it, so whatever lies beneath stays
// visible. At design time the background is always erased normally.
void TkvCustomRadioButton::WMEraseBkgnd(TMessage& Message) {
  const bool HostCopy = Parent() && (kvIsPaintCopyInGrid(Parent()) || kvIsPaintCopyInInspector(Parent()));
  if (!ComponentState().Contains(csDesigning) &&
      (HostCopy || (IsTransparentFrame() && !Focused()) || FAlwaysTransparent)) {
    Message.Result = 1;
    return;
  }
  TRadioButton::Dispatch(Message);
}

// ---- painting ----------------------------------------------------------------------------------------

void TkvCustomRadioButton::PaintControl() {
  // Paints in four layers: background, mark, glyph, caption. Later layers lie over earlier ones.
  TCanvas* Target = GetCanvas();
  const RECT Client{0, 0, Width(), Height()};
  const bool Focus = Focused();
  const bool Copy = PaintingCopy();
  // 1. The background.
  if (!Copy && (!IsTransparentFrame() || (Focus && !FAlwaysTransparent))) {
    TColor Back = Color();
    if (const TColor Override = GetBackgroundColorOverride(); Override != clNone)
      Back = Override;
    else if (!IsTransparentFrame() && !Focus && FFrame->NonFocusColor() != clNone)
      Back = FFrame->NonFocusColor();
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(Back);
    Target->FillRect(Client);
  }
  // 2. The mark.
  RECT Mark{};
  GetButtonRect(Mark);
  if (UseRightToLeftAlignment()) {
    // Mirrored with its own width: a mark from an image list need not be the system's 13 pixels.
    const LONG MarkWidth = Mark.right - Mark.left;
    Mark.right = ClientWidth() - Mark.left;
    Mark.left = Mark.right - MarkWidth;
  }
  UINT State = DFCS_BUTTONRADIO;
  const bool CheckedNow = IsCheckedForPaint();
  if (CheckedNow) State |= DFCS_CHECKED;
  // The mark looks pushed only while the left button is down on the focused button. In a grid the
  // cursor must be within 3 pixels of the mark; elsewhere it must be over this window.
  if (ControlState().Contains(csLButtonDown) && Focus && !Copy) {
    RECT Grown = Mark;
    InflateRect(&Grown, 3, 3);
    POINT Cursor{};
    GetCursorPos(&Cursor);
    const POINT Local = ScreenToClient(Cursor);
    if (InGrid() ? PtInRect(&Grown, Local) != FALSE : IsUnderCursor()) State |= DFCS_PUSHED;
  }
  // Space held down since this button took the focus also shows it pushed.
  if (FSpacePressed && GetKeyState(VK_SPACE) < 0 && Focus && !Copy) State |= DFCS_PUSHED;
  // The checked picture is image 1 and the unchecked image 0, so the list needs two images for a
  // checked mark and one for an unchecked mark. With one image, a checked button falls back to the
  // system mark.
  const int ImageCount = FImages ? FImages->Count() : 0;
  if ((CheckedNow && ImageCount >= 2) || (!CheckedNow && ImageCount >= 1)) {
    FImages->Draw(Target, Mark.left, Mark.top, CheckedNow ? 1 : 0, true);
  } else {
    // The inactive look exists only for the system-drawn mark.
    if (!Enabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(Target->Handle(), &Mark, DFC_BUTTON, State);
  }
  // 3. The glyph, mirrored like the caption it sits beside.
  if (FGlyphImages && GetGlyphIndex() <= FGlyphImages->Count() - 1) {
    RECT Glyph{};
    GetGlyphRect(Glyph);
    MirrorForPaint(Glyph);
    FGlyphImages->Draw(Target, Glyph.left, Glyph.top, GetGlyphIndex(), true);
  }
  // 4. The caption.
  Target->SetFont(Font());
  RECT TextRect{};
  GetTextRect(TextRect);
  MirrorForPaint(TextRect);
  const std::string Text = Caption();
  const bool HasText = !Text.empty() && IsTextShown();
  // The focus rectangle hugs the measured caption rather than the whole text area. For a text area
  // spanning 20 to 100 and a caption 50 wide, it runs from 18 to min(102, 72) = 72. Without text
  // it surrounds the glyph.
  if (Focus && FShowFocusRect && (HasText || FGlyphImages) && !Copy) {
    RECT Focus{};
    if (HasText) {
      const SIZE Size = kvMeasureText(Font(), Text, TextRect.right - TextRect.left, CaptionFormat());
      Focus = RECT{TextRect.left - 2, TextRect.top - 2,
                   std::min<LONG>(TextRect.right + 2, TextRect.left + Size.cx + 2), TextRect.bottom + 2};
    } else {
      GetGlyphRect(Focus);
      MirrorForPaint(Focus);
    }
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(Color());
    Target->Font()->SetColor(clBlack);
    Target->FrameRect(Focus);
    Target->Brush()->SetColor(clWhite);
    Target->Font()->SetColor(clBlack);
    Target->DrawFocusRect(Focus);
  }
  if (!HasText) return;
  HDC DC = Target->Handle();
  SetBkMode(DC, TRANSPARENT);
  // The extra 2 pixels keep descenders from being clipped at the measured height.
  TextRect.bottom += 2;
  TColor TextColor = Font()->Color();
  // Over a focused grid, the caption takes the highlight text colour; an explicit override then
  // wins, and an unfocused button lets the frame adjust the colour last.
  if (InGrid() && Parent()->Parent() && static_cast<TWinControl*>(Parent()->Parent())->Focused() && !Copy)
    TextColor = clHighlightText;
  if (const TColor Override = GetTextColorOverride(); Override != clNone) TextColor = Override;
  if (!Focus) TextColor = FFrame->NonFocusTextColor(TextColor, IsTransparentFrame());
  // A button of a disabled group shows disabled too.
  kvDrawCaptionText(DC, Text, TextRect, CaptionFormat(), TextColor,
                    Enabled() && !(Parent() && !Parent()->Enabled()));
}

// Mirrors a rectangle across the client width, keeping its width. With ClientWidth 100, a
// rectangle from 10 to 30 becomes 70 to 90.
void TkvCustomRadioButton::MirrorForPaint(RECT& Rect) const {
  if (!UseRightToLeftAlignment()) return;
  const LONG Width = Rect.right - Rect.left;
  Rect.left = ClientWidth() - Rect.right;
  Rect.right = Rect.left + Width;
}

// ---- geometry -----------------------------------------------------------------------------------------

void TkvCustomRadioButton::GetButtonRect(RECT& Rect) {
  // The mark is 13 square unless an image list with entries gives its size. taRightJustify puts
  // the mark at the left, centred at X + W/2; otherwise it sits at the right edge, centred at
  // ClientWidth - X - W/2 - 2. For a height of 20, W = H = 13 and Y = 0, the top is 10 - 6 = 4 and
  // the bottom is 10 + 6 + 1 = 17.
  int W = MarkSize, H = MarkSize;
  if (FImages && FImages->Count() > 0) {
    W = FImages->Width();
    H = FImages->Height();
  }
  int X = FIndents->ButtonX();
  // A left focus border takes the first pixel, so the mark starts at 1 or later.
  if (FFrame->Enabled() && FFrame->FocusBorders().Contains(efLeftBorder)) X = std::max(X, 1);
  const int CX = FAlignment == taRightJustify ? X + W / 2 : ClientWidth() - X - W / 2 - 2;
  const int CY = Height() / 2;
  const int Y = FIndents->ButtonY();
  Rect = RECT{CX - W / 2, CY - H / 2 + Y, CX + W / 2 + 1, CY + H / 2 + 1 + Y};
}

// The caption takes the side away from the mark, less room for a glyph when a glyph list is set.
// It is centred vertically by its measured height, then shifted by the indent.
void TkvCustomRadioButton::GetTextRect(RECT& Rect) {
  RECT Mark{};
  GetButtonRect(Mark);
  if (FAlignment == taRightJustify)
    Rect = RECT{Mark.right + 2 + FIndents->TextX(), 0, Width(), Height()};
  else
    Rect = RECT{FIndents->TextX() + 2, 0, Mark.left, Height()};
  if (FGlyphImages) Rect.left += FGlyphImages->Width() + 2;
  const SIZE Size = kvMeasureText(Font(), Caption(), Rect.right - Rect.left, CaptionFormat());
  Rect.top = (ClientHeight() - Size.cy) / 2 + FIndents->TextY();
  Rect.bottom = Rect.top + Size.cy;
}

// The glyph takes the reserved space just left of where the caption starts, centred on the client
// height. For an index outside the list, only the vertical placement changes.
void TkvCustomRadioButton::GetGlyphRect(RECT& Rect) {
  GetTextRect(Rect);
  if (!FGlyphImages) return;
  if (GetGlyphIndex() >= 0 && GetGlyphIndex() < FGlyphImages->Count()) {
    Rect.right = Rect.left;
    Rect.left = Rect.left - (FGlyphImages->Width() + 2);
  }
  Rect.top = (ClientHeight() - FGlyphImages->Height()) / 2;
  Rect.bottom = Rect.top + FGlyphImages->Height();
}

// Asks the parent which child lies under the cursor, so a button covered by a sibling does not
// count as under it.
bool TkvCustomRadioButton::IsUnderCursor() {
  if (!Parent() || !Parent()->HandleAllocated() || !HandleAllocated()) return false;
  POINT Cursor{};
  GetCursorPos(&Cursor);
  ::ScreenToClient(Parent()->Handle(), &Cursor);
  return ChildWindowFromPoint(Parent()->Handle(), Cursor) == Handle();
}

// ---- partial repaints ---------------------------------------------------------------------------------

void TkvCustomRadioButton::InvalidateParts(TkvRadioButtonParts Parts) {
  if (!HandleAllocated() || !Parent() || !Parent()->Parent() || !Parent()->Parent()->HandleAllocated()) {
    Invalidate();
    return;
  }
  HWND Host = Parent()->Parent()->Handle();
  auto ToHost = [this, Host](RECT Rect) {
    MapWindowPoints(Handle(), Host, reinterpret_cast<LPPOINT>(&Rect), 2);
    return Rect;
  };
  if (Parts.Contains(rbpCaption)) {
    RECT Text{};
    GetTextRect(Text);
    RECT InHost = ToHost(Text);
    InflateRect(&InHost, 2, 2);
    ::InvalidateRect(Host, &InHost, FALSE);
  }
  if (Parts.Contains(rbpButtonImage) && FImages) {
    RECT Mark{};
    GetButtonRect(Mark);
    RECT InHost = ToHost(Mark);
    ::InvalidateRect(Host, &InHost, FALSE);
  }
  if (Parts.Contains(rbpFrameRing)) {
    // BoundsRect is in the parent's coordinates; shifting it by the parent's position gives the
    // host's coordinates.
    RECT Ring = BoundsRect();
    OffsetRect(&Ring, Parent()->Left(), Parent()->Top());
    RECT Inner = Ring;
    InflateRect(&Inner, -2, -2);
    ValidateRect(Host, &Inner);
    ::InvalidateRect(Host, &Ring, FALSE);
  }
}

// Only a transparent frame needs this. Under a transparent parent, the host repaints the given
// parts; otherwise the parent repaints the area under the button, erasing it when Erase is set.
void TkvCustomRadioButton::InvalidateAfterStateChange(TkvRadioButtonParts Parts, bool Erase) {
  if (!IsTransparentFrame() || !Parent()) return;
  const bool ParentTransparent =
      Parent()->HandleAllocated() &&
      (GetWindowLongPtrA(Parent()->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
  if (ParentTransparent) {
    InvalidateParts(Parts);
  } else if (Parent()->HandleAllocated()) {
    RECT Bounds = BoundsRect();
    ::InvalidateRect(Parent()->Handle(), &Bounds, Erase ? TRUE : FALSE);
  }
}

// ---- state --------------------------------------------------------------------------------------------

void TkvCustomRadioButton::SetChecked(bool Value) {
  TRadioButton::SetChecked(Value);
  // Inside a radio group the group is the tab stop, not its buttons.
  if (Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TkvCustomRadioGroup")) SetTabStop(false);
}

// While the pointer is over an unfocused button, the frame is painted as if focused when the frame
// is set to treat hovering like focus.
void TkvCustomRadioButton::DoMouseEnter() {
  try {
    OnMouseEnter(this);
  } catch (...) {
    return;  // a failing handler ends the step without a message
  }
  if (FFrame->IsFrameEffective() && !Focused() && FFrame->MouseEnterSameAsFocus())
    kvPaintEditFrame(this, FFrame.get(), GetCanvas(), true);
}

// Undoes the hover look: the saved background is refreshed and the button repainted. A transparent
// frame also has its ring and mark repainted in the host.
void TkvCustomRadioButton::DoMouseLeave() {
  try {
    OnMouseLeave(this);
  } catch (...) {
    return;  // as on entering: the frame is left as it is
  }
  if (FFrame->IsFrameEffective() && FFrame->MouseEnterSameAsFocus() && !Focused()) {
    FFrame->RefreshTransparentBackground(false, false);
    Invalidate();
    if (IsTransparentFrame()) InvalidateParts(TkvRadioButtonParts{rbpFrameRing, rbpButtonImage});
  }
}

// Handled messages return at once; the key messages only note the space key and fall through to
// the base call at the end.
void TkvCustomRadioButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      WMPaint(Message);
      return;
    case WM_ERASEBKGND:
      WMEraseBkgnd(Message);
      return;
    // The base runs first, so the repaint shows the new check state.
    case BM_SETCHECK:
      TRadioButton::Dispatch(Message);
      if (IsTransparentFrame()) {
        const TkvRadioButtonParts Parts = Focused() && FShowFocusRect
                                              ? TkvRadioButtonParts{rbpCaption, rbpButtonImage}
                                              : TkvRadioButtonParts{rbpButtonImage};
        InvalidateAfterStateChange(Parts, true);
      }
      Invalidate();
      return;
    case WM_KILLFOCUS: {
      TRadioButton::Dispatch(Message);
      TkvRadioButtonParts Parts{rbpButtonImage};
      if (FShowFocusRect) Parts.Include(rbpCaption);
      if (FFrame->IsFrameEffective()) Parts.Include(rbpFrameRing);
      InvalidateAfterStateChange(Parts, true);
      Invalidate();
      return;
    }
    // A space press from before the focus arrived must not show the button pushed.
    case WM_SETFOCUS:
      FSpacePressed = false;
      TRadioButton::Dispatch(Message);
      if (IsTransparentFrame() && FAlwaysTransparent && Parent() && Parent()->HandleAllocated()) {
        RECT Bounds = BoundsRect();
        ::InvalidateRect(Parent()->Handle(), &Bounds, FALSE);
      }
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      // The transparent background is refreshed before the base changes the text, so the new
      // caption is drawn over a fresh background.
      if (IsTransparentFrame() && (!Focused() || FAlwaysTransparent))
        FFrame->RefreshTransparentBackground(false, false);
      TRadioButton::Dispatch(Message);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Each click clears the tab stop again, keeping the button out of the tab order.
      SetTabStop(false);
      if (Parent() && Parent()->Parent() && Parent()->Parent()->InheritsFrom("TCustomGrid")) {
        // On a grid a click beside the mark only takes the focus: the row is chosen, not the item.
        RECT Mark{};
        GetButtonRect(Mark);
        InflateRect(&Mark, 3, 3);
        if (!PtInRect(&Mark, Message.Pos())) {
          if (CanFocus()) SetFocus();
          Message.Result = 0;
          return;
        }
      }
      TRadioButton::Dispatch(Message);
      return;
    }
    case CM_MOUSEENTER:
      // Only the message with LParam zero is acted on.
      if (Message.LParam == 0) DoMouseEnter();
      return;
    case CM_MOUSELEAVE: {
      // A leave reported while the cursor is still within the client area is ignored, so the hover
      // look is not dropped early.
      if (Message.LParam != 0) return;
      POINT Cursor{};
      GetCursorPos(&Cursor);
      const POINT Local = ScreenToClient(Cursor);
      const RECT Client = ClientRect();
      if (PtInRect(&Client, Local)) return;
      DoMouseLeave();
      return;
    }
    case WM_KEYDOWN:
      if (Message.WParam == VK_SPACE && !ComponentState().Contains(csDesigning)) FSpacePressed = true;
      break;
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE) FSpacePressed = false;
      break;
    default:
      break;
  }
  TRadioButton::Dispatch(Message);
}
