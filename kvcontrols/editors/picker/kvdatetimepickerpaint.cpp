// Painting, the drop-down button and the layout of the date/time picker. While it is not being
// edited the picker paints its own text, so the value shows in its display format and aligned
// like its field; a focused picker lets the edit paint itself (caret and selected field). Hosts
// (the inspector, the grid) paint a copy of the picker into their cells the same way.

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/field.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

using namespace kvdbdatetimepicker;

namespace kvdatetimepicker {

// The small window at the picker's right edge that holds the button. Its owner must be a picker.
class TBtnWinControl : public TWinControl {
  KORCAM_CLASS(TBtnWinControl, TWinControl)

 public:
  explicit TBtnWinControl(TComponent* AOwner) : TWinControl(AOwner) {
    if (AOwner && !dynamic_cast<TkvDBCustomDateTimePicker*>(AOwner)) throw EInvalidCast(SInvalidCast);
    FControlStyle.Include(csReplicatable);
  }
  void Dispatch(TMessage& Message) override;

 private:
  TkvDBCustomDateTimePicker* Picker() const { return static_cast<TkvDBCustomDateTimePicker*>(Owner()); }
  void EraseBackground(TMessage& Message);
  void MouseLeave();
};
KORCAM_REGISTER_CLASS(TBtnWinControl)
KORCAM_REGISTER_CLASS(TkvComboButtonEffects)

void TkvComboButtonEffects::RefreshButton() {
  auto* Picker = dynamic_cast<TkvDBCustomDateTimePicker*>(FEditControl);
  if (!Picker) throw EInvalidCast(SInvalidCast);
  Picker->LoadDropDownGlyph();
}

void TBtnWinControl::Dispatch(TMessage& Message) {
  TkvDBCustomDateTimePicker* Owner = Picker();
  if (!Owner) return TWinControl::Dispatch(Message);
  if (Message.Msg == WM_ERASEBKGND) return EraseBackground(Message);
  TWinControl::Dispatch(Message);
  if (Message.Msg == CM_MOUSELEAVE) MouseLeave();
}

void TBtnWinControl::EraseBackground(TMessage& Message) {
  TkvDBCustomDateTimePicker* Owner = Picker();
  if (Owner->FButtonPaintBlocked) {
    Message.Result = 1;
    return;
  }
  const bool CopyInGrid = kvIsPaintCopyInGrid(Owner);
  if (!CopyInGrid && !Owner->Frame()->IsTransparentInEffect()) return TWinControl::Dispatch(Message);
  // A flat or transparent button shows what lies behind the picker: while it is held down that
  // is painted first by the parent, with the button kept from painting into it.
  TkvButtonEffects* Effects = Owner->ButtonEffects();
  TkvDateComboButton* Button = Owner->Button();
  TWinControl* Parent = Owner->Parent();
  if (!CopyInGrid && (Effects->Flat() || Effects->Transparent()) && Button && Button->State() == bsDown &&
      Parent && Parent->HandleAllocated()) {
    const POINT Origin = Parent->ScreenToClient(ClientToScreen(POINT{0, 0}));
    const RECT Area{Origin.x, Origin.y, Origin.x + Width(), Origin.y + Height()};
    InvalidateRect(Parent->HandleIfAllocated(), &Area, FALSE);
    Owner->FButtonPaintBlocked = true;
    const TScopeExit Unblock([Owner] { Owner->FButtonPaintBlocked = false; });
    Parent->Update();
  }
  Message.Result = 1;
}

void TBtnWinControl::MouseLeave() {
  TkvDBCustomDateTimePicker* Owner = Picker();
  if (!Owner->ButtonEffects()->Flat() || Owner->Focused()) return;
  TWinControl* Parent = Owner->Parent();
  if (Owner->Frame()->IsTransparentInEffect() && Parent && Parent->HandleAllocated()) {
    // The hot edge drawn over the picker's background goes: what lies behind it is painted again.
    const POINT Origin = Parent->ScreenToClient(ClientToScreen(POINT{0, 0}));
    RECT Area{Origin.x, Origin.y, Origin.x + Width(), Origin.y + Height()};
    if (Owner->BorderStyle() == bsSingle) InflateRect(&Area, -2, -2);
    if (Owner->HandleAllocated() &&
        (GetWindowLongA(Owner->HandleIfAllocated(), GWL_EXSTYLE) & LONG(WS_EX_TRANSPARENT)))
      kvInvalidateTransparentParents(Owner);
    else
      InvalidateRect(Parent->HandleIfAllocated(), &Area, FALSE);
  }
  Invalidate();
}

}  // namespace kvdatetimepicker

namespace {

int DefaultButtonWidth() {
  return std::max(GetSystemMetrics(SM_CXVSCROLL), 15);
}

}  // namespace

TWinControl* TkvDBCustomDateTimePicker::ButtonHost() const {
  return FButtonHost;
}

void TkvDBCustomDateTimePicker::CreateButton() {
  FButtonHost = new kvdatetimepicker::TBtnWinControl(this);
  FButtonHost->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
  FButtonHost->SetParent(this);
  FButton = new TkvDateComboButton(this);
  FButton->SetBounds(0, 0, DefaultButtonWidth(), 17);
  FButton->SetControlStyle(FButton->ControlStyle().Include(csReplicatable));
  FButton->SetParent(FButtonHost);
  FButton->OnClick = TNotifyEvent(this, &TkvDBCustomDateTimePicker::ButtonClick);
  LayoutButton();
}

int TkvDBCustomDateTimePicker::GetButtonAreaWidth() const {
  return FButtonHost ? FButtonHost->Width() : 0;
}

int TkvDBCustomDateTimePicker::GetButtonAreaLeft() const {
  return FButtonHost ? FButtonHost->Left() - 1 : ClientWidth();
}

void TkvDBCustomDateTimePicker::LayoutButton() {
  if (!FButtonHost || !FButton) return;
  const int ButtonWidth = FButtonWidth > 0 ? FButtonWidth : DefaultButtonWidth();
  // An effective frame is drawn inside the client area: the button keeps clear of it.
  const int K = FFrame && FFrame->IsFrameEffective() ? 2 : 0;
  const bool Bordered = FBorderStyle == bsSingle;
  if (Bordered && FCtl3D)
    FButtonHost->SetBounds(Width() - ButtonWidth - 4, K, ButtonWidth, ClientHeight() - K);
  else
    FButtonHost->SetBounds(Width() - ButtonWidth - K, K, ButtonWidth, ClientHeight() - 2 * K);
  if (Bordered)
    FButton->SetBounds(0, 0, ButtonWidth, FButtonHost->Height());
  else
    FButton->SetBounds(0, -1, ButtonWidth, FButtonHost->Height() + 1);
  FButtonHost->SetVisible(FShowButton && !IsTimeOnly());
  SetEditRect();
}

void TkvDBCustomDateTimePicker::ButtonStyleChanged() {
  LoadDropDownGlyph();
  if (FButton) FButton->Invalidate();
}

void TkvDBCustomDateTimePicker::LoadDropDownGlyph() {
  if (FButtonStyle == cbsCustom || !FButton || !FButtonEffects) return;
  if ((FButtonEffects->Flat() || FButtonEffects->Transparent()) && FButtonStyle == cbsDownArrow) {
    try {
      FButton->Glyph()->LoadFromResourceName(nullptr, "KVDROPDOWN");
    } catch (const Exception&) {
      // Without the glyph resource the drawn arrow face stands in.
    }
  }
}

TBitmap* TkvDBCustomDateTimePicker::ButtonGlyph() const {
  return FButton ? FButton->Glyph() : nullptr;
}

void TkvDBCustomDateTimePicker::SetButtonGlyph(TBitmap* Value) {
  if (!FButton) return;
  FButton->Glyph()->Assign(Value);
  FButton->Invalidate();
}

void TkvDBCustomDateTimePicker::PaintFrame(TCanvas* Canvas) {
  kvPaintEditFrame(this, FFrame.get(), Canvas, FFocusFlag);
}

void TkvDBCustomDateTimePicker::ButtonFocusChanged() {
  if (FButton) FButton->Invalidate();
}

void TkvDBCustomDateTimePicker::ButtonClick(TObject*) {
  if (GetDroppedDown()) {
    CloseUp(true);
    return;
  }
  FFocusFromButton = true;
  const TScopeExit Restore([this] { FFocusFromButton = false; });
  if (!Focused() && CanFocus()) SetFocus();
  if (Focused()) DropDown();
}

void TkvDBCustomDateTimePicker::SetButtonWidth(int32_t Value) {
  if (FButtonWidth == Value) return;
  FButtonWidth = Value;
  LayoutButton();
}

void TkvDBCustomDateTimePicker::SetShowButton(bool Value) {
  if (FShowButton == Value) return;
  FShowButton = Value;
  if (FButtonHost) FButtonHost->SetVisible(Value && !IsTimeOnly());
  if (HandleAllocated()) {
    SetEditRect();
    Invalidate();
  }
}

void TkvDBCustomDateTimePicker::GetTextRect(RECT& Rect) const {
  Rect = ClientRect();
}

void TkvDBCustomDateTimePicker::SetEditRect() {
  RECT Rect{};
  const bool ButtonShown = FShowButton && FButtonHost && FButtonHost->Visible();
  Rect.right = ButtonShown ? FButtonHost->Left() - 1 : ClientWidth() - 2;
  Rect.bottom = ClientHeight() + 1;
  if (kvParentIsInspector(this)) {
    Rect.left = Rect.top = 1;
  } else if (FBorderStyle == bsNone && kvParentIsGrid(this)) {
    // A data grid without row lines writes its cells' text one pixel higher: the edited text
    // stays where the cell and the picker's own painting show it.
    Rect.left = 2;
    Rect.top = kvParentIsDBGrid(this) && !kvHasOptionByName(Parent(), "dgRowLines") &&
                       kvHasOptionByName(Parent(), "dgRowLinesDisableFixed")
                   ? 1
                   : 2;
  } else if (FFrame && FFrame->IsFrameEffective()) {
    FFrame->GetEditRect(Rect);
  } else if (FBorderStyle == bsSingle) {
    Rect.left = Rect.top = 0;
  } else {
    Rect.left = Rect.top = 1;
  }
  Perform(EM_SETRECTNP, 0, LPARAM(&Rect));
}

void TkvDBCustomDateTimePicker::Invalidate() {
  TCustomEdit::Invalidate();
  if (FButton) FButton->Invalidate();
}

void TkvDBCustomDateTimePicker::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
  Params.Style |= WS_CLIPCHILDREN;
  // The formatting rectangle needs a multi-line edit.
  if (FBorderStyle == bsNone || (UseRightToLeftAlignment() && FShowButton && !IsTimeOnly()))
    Params.Style |= ES_MULTILINE;
  if (FFrame->IsTransparentInEffect() && FFrame->CreateTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkvDBCustomDateTimePicker::CreateWnd() {
  TCustomEdit::CreateWnd();
  if (FBorderStyle == bsNone && AutoSize() && !kvParentIsGrid(this)) FFrame->AdjustHeight();
  SetEditRect();
  // A transparent picker needs its parent to paint beneath it.
  if (FFrame->IsTransparentInEffect() && Parent()) kvClearClipChildren(Parent());
}

void TkvDBCustomDateTimePicker::DrawButtonFace(TCanvas* Canvas, const RECT& Rect, bool& DoDefault,
                                               TControlState ControlState, TButtonState ButtonState) {
  if (FButtonStyle == cbsCustom) return;
  DoDefault = false;
  if (FButtonStyle == cbsDownArrow)
    kvDrawDropDownButton(Canvas, Rect, TkvButtonFaceState(int(ButtonState)), FEnabled, ControlState);
  else
    kvDrawEllipsisButton(Canvas, Rect, TkvButtonFaceState(int(ButtonState)), FEnabled,
                         FButtonEffects->Flat() && !FButtonHot && !FFocusFlag, FButtonEffects->Transparent(),
                         ControlState);
}

// ---- frame messages ----------------------------------------------------------------------------

bool TkvDBCustomDateTimePicker::DispatchFrameMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFONT:
      TCustomEdit::Dispatch(Message);
      // The frame's margins replace the edit's own.
      if (FFrame->Enabled() && HandleAllocated()) Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
      return true;
    case CM_FONTCHANGED:
      TCustomEdit::Dispatch(Message);
      if (!(Owner() && Owner()->ComponentState().Contains(csLoading)) && HandleAllocated()) SetEditRect();
      return true;
    case CM_TEXTCHANGED:
      // What lies behind a transparent picker must be painted again under new text.
      if (!FFocusFlag && FFrame->IsTransparentInEffect()) FFrame->RefreshTransparentBackground(false, true);
      TCustomEdit::Dispatch(Message);
      return true;
    case CM_MOUSEENTER:
      // A child's notification (the button's) passes; DoMouseEnter fires OnMouseEnter itself.
      if (Message.LParam != 0)
        TCustomEdit::Dispatch(Message);
      else
        DoMouseEnter();
      return true;
    case CM_MOUSELEAVE: {
      if (Message.LParam != 0) {
        TCustomEdit::Dispatch(Message);
        return true;
      }
      // Moving onto the button is no leaving.
      POINT Cursor{};
      GetCursorPos(&Cursor);
      const RECT Client = ClientRect();
      if (HandleAllocated() && PtInRect(&Client, ScreenToClient(Cursor))) return true;
      DoMouseLeave();
      return true;
    }
    default:
      return false;
  }
}

// ---- painting ----------------------------------------------------------------------------------

bool TkvDBCustomDateTimePicker::DispatchPaint(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return true;
  }
  if (Message.Msg != WM_PAINT) return false;
  // A parent that does not clip its children (one beside a transparent editor) paints across the
  // button's host as well, which was not part of what the parent invalidated: the button is
  // drawn again whenever the picker is.
  if (FButtonHost && FButton && FButtonHost->Visible() && FButtonHost->HandleAllocated()) {
    FButton->Invalidate();
    FButton->Update();
  }
  if (FButtonHost) {
    // A time picker has nothing to drop down: no button, whatever ShowButton says.
    const bool Wanted = FShowButton && !IsTimeOnly();
    if (FButtonHost->Visible() != Wanted) {
      FButtonHost->SetVisible(Wanted);
      SetEditRect();
    }
  }
  const bool PaintCopy = FControlState.Contains(csPaintCopy);
  const bool CurrentGridCell = IsBound() && kvParentIsDBGrid(this) && Parent()->Focused();
  if (FFocusFlag && UsesEditPaintWhenFocused() && !CurrentGridCell && !PaintCopy) {
    // The edit paints the text with its caret and selection; the frame goes over it.
    TCustomEdit::Dispatch(Message);
    if (FFrame->IsFrameEffective() && HandleAllocated()) {
      auto* C = static_cast<TControlCanvas*>(Canvas());
      PaintFrame(C);
      C->FreeHandle();
    }
    return true;
  }
  PAINTSTRUCT Paint{};
  HDC DC = Message.DC();
  if (!DC) DC = BeginPaint(HandleIfAllocated(), &Paint);
  if (!DC) return true;
  const TScopeExit EndPaintOnce([this, &Message, &Paint] {
    if (!Message.DC()) EndPaint(HandleIfAllocated(), &Paint);
  });
  PaintPicker(DC);
  return true;
}

void TkvDBCustomDateTimePicker::PaintPicker(HDC DC) {
  TCanvas* C = Canvas();
  auto* ControlCanvas = static_cast<TControlCanvas*>(C);
  ControlCanvas->Lock();
  ControlCanvas->SetHandle(DC);
  const TScopeExit Release([ControlCanvas] {
    ControlCanvas->SetHandle(nullptr);
    ControlCanvas->Unlock();
  });
  const bool PaintCopy = FControlState.Contains(csPaintCopy);
  const bool CopyInGrid = PaintCopy && kvParentIsGrid(this);
  C->SetFont(Font());
  const RECT Client = ClientRect();
  // Text colour: grey while disabled, the cell's colour when painted into a grid.
  if (!FEnabled && FColor != clGrayText)
    C->Font()->SetColor(clGrayText);
  else if (CopyInGrid)
    C->Font()->SetColor(TColor(GetTextColor(DC)));
  else if (kvParentIsGrid(this))
    C->Font()->SetColor(Parent()->Font()->Color());
  const bool Effective = FFrame->IsFrameEffective();
  const bool TransparentNow = FFrame->IsTransparentInEffect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  // A transparent picker shows what lies behind it; an unfocused framed one may have a colour of
  // its own.
  if (!TransparentNow && !CopyInGrid) {
    if (FFrame->Enabled() && !FFocusFlag && FFrame->NonFocusColor() != clNone)
      C->Brush()->SetColor(FFrame->NonFocusColor());
    C->FillRect(Client);
  }

  RECT TextRect = Client;
  if (FShowButton && !CopyInGrid) GetTextRect(TextRect);
  InflateRect(&TextRect, -1, -1);

  std::string Shown;
  TField* Field = BoundField();
  if (PaintCopy && Field)
    Shown = GetDisplayText(Field->AsDateTime());
  else if (!Field || Modified())
    Shown = GetDisplayText(FValue);
  else
    Shown = (Field->IsNull() || FValue != 0) ? GetDisplayText(Field->AsDateTime()) : ValueToText(0);

  const bool CurrentGridCell = IsBound() && kvParentIsDBGrid(this) && Parent()->Focused();
  const bool Highlight = ((!UsesEditPaintWhenFocused() && Focused()) || CurrentGridCell) && !PaintCopy;
  if (Highlight) {
    C->Brush()->SetColor(clHighlight);
    C->Font()->SetColor(clHighlightText);
    // The picker lies over the focused grid's current cell: the grid's cell-colour event colours
    // that cell like the rest, or the cell would change colour when the picker covers it.
    if (CurrentGridCell)
      if (auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Parent()))
        Grid->DoCalcCellColors(Field, TGridDrawState{}, true, C->Font(), C->Brush());
  }
  // Inside a data grid that draws row lines the grid writes its cells' text one pixel lower: the
  // picker over a cell keeps the text where the cell had it.
  int TopMargin = kvParentIsDBGrid(this) && (kvHasOptionByName(Parent(), "dgRowLines") ||
                                             !kvHasOptionByName(Parent(), "dgRowLinesDisableFixed"))
                      ? 2
                      : 1;
  int LeftMargin = kvParentIsGrid(this) ? 2 : TopMargin;
  if (!kvParentIsGrid(this) && Effective) FFrame->GetTextOffsets(LeftMargin, TopMargin, FFocusFlag);
  const int Width = C->TextWidth(Shown);
  if (FFieldAlignment == taRightJustify) {
    int Right = (FShowButton && FButtonHost && FButtonHost->Visible()) ? GetButtonAreaLeft() : Client.right;
    if (Effective) Right -= FFrame->NonFocusTextOffsetX();
    LeftMargin = Right - Width - TopMargin - TextRect.left;
  } else if (FFieldAlignment == taCenter) {
    const int ButtonArea = (FShowButton && FButtonHost && FButtonHost->Visible()) ? GetButtonAreaWidth() : 0;
    LeftMargin = (Client.left + Client.right - Width - ButtonArea) / 2 - TextRect.left;
  } else if (PaintCopy && (kvParentIsInspector(this) || !kvParentIsGrid(this))) {
    --LeftMargin;
  }
  uint32_t Options = CopyInGrid ? kvdtNoFill : 0;
  if (!FFocusFlag) {
    if (TransparentNow) Options |= kvdtNoFill;
    if (const TColor NonFocus = FFrame->NonFocusTextColor(clNone, TransparentNow); NonFocus != clNone)
      C->Font()->SetColor(NonFocus);
  }
  if (!CopyInGrid) C->Brush()->SetStyle(bsClear);
  kvDrawAlignedText(C, TextRect, LeftMargin - 1, TopMargin - 1, Shown, taLeftJustify, Options);
  if (Highlight) {
    RECT Focus{};
    GetTextRect(Focus);
    // Inside a border the rectangle keeps a pixel clear of the edges, as an edit's does.
    if (FBorderStyle == bsSingle) {
      ++Focus.top;
      --Focus.bottom;
      ++Focus.left;
    }
    C->DrawFocusRect(Focus);
  }
  if (Effective) PaintFrame(C);
}

// ---- the button --------------------------------------------------------------------------------

TkvDBCustomDateTimePicker* TkvDateComboButton::Picker() const {
  return dynamic_cast<TkvDBCustomDateTimePicker*>(Owner());
}

void TkvDateComboButton::Paint() {
  TkvDBCustomDateTimePicker* Owner = Picker();
  if (!Owner) {
    TSpeedButton::Paint();
    return;
  }
  if (Owner->FButtonPaintBlocked) return;
  if (FControlState.Contains(csPaintCopy) && kvParentIsGrid(Owner) && !kvIsDesigning(Owner)) return;
  Owner->FButtonHot = MouseInControl();
  const bool Focused = Owner->Focused();
  const bool InDBGrid = kvParentIsDBGrid(Owner);
  TkvButtonEffects* Effects = Owner->ButtonEffects();
  if (!FEnabled)
    FState = bsDisabled;
  else if (FState == bsDisabled)
    FState = bsUp;
  RECT Client = ClientRect();
  bool DoDefault = true;
  // A glyph (the flat arrow, a custom picture) is the speed button's to paint while the button is
  // at rest; a transparent arrow button never gets a drawn face.
  if ((Glyph()->Empty() || MouseInControl() || Focused || InDBGrid) &&
      (!Effects->Transparent() || Owner->ButtonStyle() != cbsDownArrow))
    Owner->DrawButtonFace(Canvas(), Client, DoDefault, FControlState, FState);
  if (DoDefault) TSpeedButton::Paint();
  if (MouseInControl() || !Effects->Flat() || Focused || InDBGrid) {
    HDC DC = Canvas()->Handle();
    DrawEdge(DC, &Client, FState == bsDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}
