/*
 * An edit with one button at its right edge: the combo creates the button inside a small host
 * window, lays both out at its right edge and frees the button before its edit base goes. The
 * button leaves its face to the combo: Paint asks DrawButton to draw and falls back to the speed
 * button's own face only when DrawButton did not. A click runs ButtonClick, which reaches
 * DropDown, where OnCustomDlg runs while FDroppedDown is set. KeyDown lets HandleDropDownKey see
 * F4, Alt+Up/Down, Enter and Escape first, and FSwallowChar carries the closing key over to the
 * KeyPress that follows. PlaceButton must run before SetEditRect, which stops the edit's text
 * short of the host's left edge.
 */
#include "kvcontrols/editors/combos/kvcombo.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "platform/classes/object.h"
#include "platform/forms/core/form.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvComboButtonEffects)
namespace kvdotdot {
KORCAM_REGISTER_CLASS(TBtnWinControl)
}  // namespace kvdotdot
KORCAM_REGISTER_CLASS(TkvComboDlgButton)
KORCAM_REGISTER_CLASS(TkvDBCustomCombo)
KORCAM_REGISTER_CLASS(TkvDBComboDlg)

namespace {

bool AltHeld(TShiftState Shift) {
  // The Alt key counts when it is down even if the shift state does not say so.
  return Shift.Contains(ssAlt) || (GetKeyState(VK_MENU) & 0x8000) != 0;
}

}  // namespace

// ---- button effects, host and button ------------------------------------------------------------

TkvComboButtonEffects::TkvComboButtonEffects(TkvDBCustomCombo* ACombo)
    : TkvButtonEffects(ACombo), FCombo(ACombo) {}

// Runs when the effects change: the glyph is chosen again for the new effects, then the button
// repaints. Effects made without a combo (FCombo null) do nothing.
void TkvComboButtonEffects::RefreshButton() {
  if (!FCombo) return;
  FCombo->RefreshGlyph();
  if (FCombo->Button()) FCombo->Button()->Invalidate();
}

kvdotdot::TBtnWinControl::TBtnWinControl(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle.Include(csReplicatable);
}

void kvdotdot::TBtnWinControl::Dispatch(TMessage& Message) {
  // In the image a grid paints of the combo the button draws nothing, and neither does its
  // host: the cell shows through instead of an empty box.
  // The grid paints the combo's copy first and then the host's, each with its own copy flag.
  if (Message.Msg == WM_ERASEBKGND && FCombo &&
      (kvIsPaintCopyInGrid(FCombo) || (FControlState.Contains(csPaintCopy) && kvParentIsGrid(FCombo))) &&
      !kvIsDesigning(FCombo)) {
    // A nonzero result tells Windows the background is already erased, so no default erase paints
    // over the grid's image.
    Message.Result = 1;
    return;
  }
  TWinControl::Dispatch(Message);
}

TkvComboDlgButton::TkvComboDlgButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  FControlStyle.Include(csReplicatable);
}

TkvDBCustomCombo* TkvComboDlgButton::Combo() const {
  auto* Host = dynamic_cast<kvdotdot::TBtnWinControl*>(Parent());
  return Host ? Host->Combo() : nullptr;
}

// Paints only through the combo the host belongs to; a button outside such a host paints as a
// plain speed button.
void TkvComboDlgButton::Paint() {
  TkvDBCustomCombo* Owner = Combo();
  if (!Owner) return TSpeedButton::Paint();
  // While the combo's FEraseGuard is set the button paints nothing at all.
  if (Owner->EraseGuard()) return;
  const bool HostCopy = Parent() && Parent()->ControlState().Contains(csPaintCopy) && kvParentIsGrid(Owner);
  // In a grid's painted copy nothing is drawn, so the cell shows through; at design time the
  // button is still drawn.
  if ((kvIsPaintCopyInGrid(Owner) || HostCopy) && !kvIsDesigning(Owner)) return;
  // Kept on the combo for DrawButton, which draws a flat ellipsis button as not hot when the mouse
  // is outside and the combo has no focus.
  Owner->FMouseInButton = MouseInControl();
  const bool InDBGrid = kvParentIsDBGrid(Owner);
  TkvComboButtonEffects* Effects = Owner->ButtonEffects();
  bool DefaultPaint = true;
  const bool Pressed = FState == bsDown;
  // The combo draws the face when there is no glyph, the mouse is over the button, the combo has
  // the focus or sits in a DB grid. A transparent down arrow is left to the speed button, which
  // shows the glyph RefreshGlyph loaded.
  if ((Glyph()->Empty() || MouseInControl() || Owner->Focused() || InDBGrid) &&
      !(Effects->Transparent() && Owner->ButtonStyle() == cbsDownArrow)) {
    RECT R = ClientRect();
    Owner->DrawButton(Canvas(), R, DefaultPaint, Pressed, Owner->Enabled());
  }
  // DefaultPaint is still true when DrawButton did not run or returned at once for cbsCustom: the
  // speed button then draws its own glyph.
  if (DefaultPaint) TSpeedButton::Paint();
  // A flat button that is neither hovered nor focused, outside a DB grid, gets no edge; otherwise
  // the edge is sunken while pressed and raised otherwise.
  if (MouseInControl() || !Effects->Flat() || Owner->Focused() || InDBGrid) {
    RECT R = ClientRect();
    DrawEdge(Canvas()->Handle(), &R, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

// ---- the combo base ------------------------------------------------------------------------------

int TkvDBCustomCombo::DefaultButtonWidth() {
  // For example, a scroll-bar width of 17 gives 17 and one of 12 gives 15.
  return std::max(GetSystemMetrics(SM_CXVSCROLL), 15);
}

TkvDBCustomCombo::TkvDBCustomCombo(TComponent* AOwner) : TkvDBCustomEdit(AOwner) {
  // The glyph and the effects exist before the button, because the effects are pointed at the
  // button last of all.
  FButtonGlyph = std::make_unique<TBitmap>();
  FButtonEffects = std::make_unique<TkvComboButtonEffects>(this);
  FButtonHost = new kvdotdot::TBtnWinControl(this);
  FButtonHost->SetCombo(this);
  // The host starts 4 pixels wider than a scroll bar and never narrower than 17: a scroll-bar
  // width of 17 gives 21. PlaceButton later sets its real size.
  FButtonHost->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
  FButtonHost->SetParent(this);
  // The combo owns the button, but the button's parent is the host, so its Combo() finds the combo
  // through that parent.
  FButton = new TkvComboDlgButton(this);
  FButton->SetBounds(0, 0, FButtonHost->Width(), FButtonHost->Height());
  // The button takes the host's height but the default width, not the host's wider starting width.
  FButton->SetWidth(DefaultButtonWidth());
  FButton->SetParent(FButtonHost);
  FButton->OnClick = TNotifyEvent(this, &TkvDBCustomCombo::ButtonClick);
  FButton->OnMouseDown = TMouseEvent(this, &TkvDBCustomCombo::ButtonMouse);
  FButton->OnMouseUp = TMouseEvent(this, &TkvDBCustomCombo::ButtonMouse);
  FButtonEffects->SetButtonControl(FButton);
}

TkvDBCustomCombo::~TkvDBCustomCombo() = default;

void TkvDBCustomCombo::BeforeDestruction() {
  // The button goes before the edit base: nothing may call back into a half-destroyed combo.
  FButtonEffects->SetButtonControl(nullptr);
  // FreeAndNil leaves FButton null, so SetButtonStyle, SetButtonGlyph, SetButtonWidth,
  // RefreshGlyph and PlaceButton skip the button from here on.
  FreeAndNil(FButton);
  // The host stays, but with no combo its Dispatch stops looking for grid copies and erases as a
  // plain window.
  FButtonHost->SetCombo(nullptr);
  TkvDBCustomEdit::BeforeDestruction();
}

void TkvDBCustomCombo::SetStyle(TkvDBLookupComboStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Invalidate();
}

// No equality check: setting the same style again still reloads the glyph and repaints.
void TkvDBCustomCombo::SetButtonStyle(TkvComboButtonStyle Value) {
  FButtonStyle = Value;
  RefreshGlyph();
  if (FButton) FButton->Invalidate();
}

void TkvDBCustomCombo::SetButtonGlyph(TBitmap* Value) {
  // The bitmap's contents are copied into the combo's own glyph; the caller keeps Value.
  FButtonGlyph->Assign(Value);
  if (FButton) {
    FButton->SetGlyph(FButtonGlyph.get());
    FButton->Invalidate();
  }
}

void TkvDBCustomCombo::SetButtonWidth(int32_t Value) {
  FButtonWidth = Value;
  // Width 0 means the default width, so the button is never sized to zero.
  if (FButton) FButton->SetWidth(Value == 0 ? DefaultButtonWidth() : Value);
  PlaceButton();
}

void TkvDBCustomCombo::SetButtonEffects(TkvComboButtonEffects* Value) {
  // Settings are copied into the combo's own effects object; the combo keeps no pointer to Value.
  FButtonEffects->Assign(Value);
}

void TkvDBCustomCombo::SetLimitEditRect(bool Value) {
  if (Value == FLimitEditRect) return;
  FLimitEditRect = Value;
  // The flag only acts through CreateParams (ES_MULTILINE), a window style, so a live window has
  // to be recreated.
  if (HandleAllocated()) RecreateWnd();
}

bool TkvDBCustomCombo::ShowButton() const {
  return GetShowButton();
}

bool TkvDBCustomCombo::GetShowButton() const {
  return FButtonHost && FButtonHost->Visible();
}

void TkvDBCustomCombo::SetShowButton(bool Value) {
  if (!FButtonHost || Value == FButtonHost->Visible()) return;
  FButtonHost->SetVisible(Value);
  // While the owner is loading the edit rectangle is left alone; Loaded runs PlaceButton, and with
  // it SetEditRect, once loading is over.
  if (!(Owner() && Owner()->ComponentState().Contains(csLoading))) SetEditRect();
  Invalidate();
}

int TkvDBCustomCombo::GetButtonWidth() const {
  return FButtonHost ? FButtonHost->Width() : 0;
}

int TkvDBCustomCombo::GetTextRight() const {
  // The text ends one pixel left of the host, or at the client width without a host.
  return FButtonHost ? FButtonHost->Left() - 1 : ClientWidth();
}

bool TkvDBCustomCombo::HasEditableText() const {
  // A drop-down list keeps its text fixed except while the drop-down is open.
  return !(FStyle == kvdotdot::csDropDownList && !FDroppedDown);
}

void TkvDBCustomCombo::RefreshGlyph() {
  // A custom style keeps the glyph the program gave; without a button there is nothing to set.
  if (FButtonStyle == cbsCustom || !FButton) return;
  // Only a flat or transparent down arrow uses the resource glyph; other styles keep whatever
  // glyph they had.
  if ((FButtonEffects->Flat() || FButtonEffects->Transparent()) && FButtonStyle == cbsDownArrow) {
    try {
      FButtonGlyph->LoadFromResourceName(nullptr, "KVDROPDOWN");
      FButton->SetGlyph(FButtonGlyph.get());
    } catch (const Exception&) {
      // Without the glyph resource the drawn arrow face stands in.
    }
  }
}

void TkvDBCustomCombo::PlaceButton() {
  if (!FButtonHost || !FButton) return;
  const bool FrameOn = Frame() && Frame()->Enabled();
  // A framed edit keeps 2 pixels clear at the top and, without the 3D border, at the right and
  // bottom.
  const int E = FrameOn ? 2 : 0;
  const int W = FButtonWidth == 0 ? DefaultButtonWidth() : FButtonWidth;
  const bool Bordered = BorderStyle() != bsNone;
  // With a 120-pixel combo, width 17 and a 3D border, the host sits at left 120 - 17 - 4 = 99.
  // Without the border and with a frame, it sits at 120 - 17 - 2 = 101, top 2, and is 4 pixels
  // shorter than the client.
  if (Bordered && Ctl3D())
    FButtonHost->SetBounds(Width() - W - 4, E, W, ClientHeight() - E);
  else
    FButtonHost->SetBounds(Width() - W - E, E, W, ClientHeight() - 2 * E);
  if (Bordered)
    FButton->SetBounds(0, 0, W, FButtonHost->Height());
  else
    FButton->SetBounds(0, -1, W, FButtonHost->Height() + 1);
  // The edit rectangle depends on where the host now sits, so it comes after the host and the
  // button are placed.
  SetEditRect();
}

void TkvDBCustomCombo::SetEditRect() {
  if (!HandleAllocated()) return;
  // The rectangle reaches one pixel below the client area and ends 2 pixels short of the right
  // edge.
  RECT R{0, 0, ClientWidth() - 2, ClientHeight() + 1};
  // With the button showing, the text stops 2 pixels left of the host: a host at 99 gives a right
  // edge of 97.
  if (GetShowButton() && FButtonHost) R.right = FButtonHost->Left() - 2;
  if (BorderStyle() == bsNone) {
    // A borderless combo inside an inspector gets a margin of 1 pixel, elsewhere 2.
    const int Margin = kvParentIsInspector(this) ? 1 : 2;
    R.left = Margin;
    R.top = Margin;
  }
  // EM_SETRECTNP sets the formatting rectangle without a redraw; a Windows edit honours it only as
  // a multiline edit, which CreateParams makes it when LimitEditRect is set or the text is
  // right-aligned.
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
}

void TkvDBCustomCombo::CreateParams(TCreateParams& Params) {
  TkvDBCustomEdit::CreateParams(Params);
  // Multiline or not, Enter does not start a new line and the text does not scroll up and down.
  Params.Style &= ~DWORD(ES_WANTRETURN | ES_AUTOVSCROLL);
  // WS_CLIPCHILDREN keeps the edit's own painting off the button host.
  Params.Style |= WS_CLIPCHILDREN;
  if (FLimitEditRect || FEditAlignment == eaRightAlignEditing) Params.Style |= ES_MULTILINE;
}

void TkvDBCustomCombo::Loaded() {
  TkvDBCustomEdit::Loaded();
  // A ButtonWidth left at 0 by the form file gets the default width for the current system
  // metrics.
  if (FButtonWidth == 0 && FButton) FButton->SetWidth(DefaultButtonWidth());
  if (Parent() || Owner()) PlaceButton();
}

void TkvDBCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Every move or resize lays the button out again, and with it the edit rectangle.
  TkvDBCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceButton();
}

// ---- drop-down protocol -------------------------------------------------------------------------

void TkvDBCustomCombo::DropDown() {
  // Without a handler nothing happens and the combo never counts as dropped down.
  if (!OnCustomDlg) return;
  // The handler may free the combo, and the button's click that got here is no message of the
  // combo's own: the combo is held until the dialog is over, and one freed meanwhile is left be.
  const TObjectProtector Alive(this);
  // While this is set, IsDroppedDown is true, so F4 or a click on the button during the handler
  // ends in CloseUp instead of a second DropDown.
  FDroppedDown = true;
  Invalidate();
  const TScopeExit After([this, &Alive] {
    if (!Alive.Alive()) return;
    // Also when the handler raised: the combo is closed and repainted, the error goes on.
    if (!HasEditableText() && HandleAllocated()) HideCaret(Handle());
    Invalidate();
    FDroppedDown = false;
  });
  // With AutoEnableEdit and a data set, StartEdit runs before the handler, so the handler can
  // write into the text.
  if (FAutoEnableEdit && DataSource() && DataSource()->DataSet()) StartEdit();
  OnCustomDlg(this);
}

void TkvDBCustomCombo::CloseUp(bool Accept) {
  // Only marks the edit modified; FDroppedDown is cleared by DropDown when its handler returns.
  if (Accept) SetModifiedFlag(true);
}

void TkvDBCustomCombo::ToggleDropDown() {
  if (IsDroppedDown())
    CloseUp(true);
  else
    DropDown();
}

void TkvDBCustomCombo::ButtonClick(TObject* Sender) {
  if (IsDroppedDown()) {
    CloseUp(true);
    return;
  }
  // The combo takes the focus first; the dialog opens only if the combo then has it, or is the
  // active control of an MDI child form.
  if (CanFocus()) SetFocus();
  TCustomForm* Form = GetParentForm(this);
  const bool Active = Focused() || (Form && Form->FormStyle() == fsMDIChild && Form->ActiveControl() == this);
  if (Active) DropDown();
}

bool TkvDBCustomCombo::HandleDropDownKey(WORD Key, TShiftState Shift) {
  const bool Alt = AltHeld(Shift);
  // F4 alone toggles, and Up or Down toggles only with Alt; Alt+F4 is left to close the window.
  if ((Key == VK_F4 && !Alt) || ((Key == VK_UP || Key == VK_DOWN) && Alt)) {
    ToggleDropDown();
    return true;
  }
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && IsDroppedDown() && !Alt) {
    // The character the key types next belongs to the closed drop-down: Escape must not also
    // give back the text the edit had when it took the focus, nor Enter reach a default button.
    FSwallowChar = Key == VK_RETURN ? U'\r' : U'\x1b';
    // Enter closes accepting, Escape closes without accepting.
    CloseUp(Key == VK_RETURN);
    return true;
  }
  return false;
}

void TkvDBCustomCombo::KeyDown(WORD& Key, TShiftState Shift) {
  if (HandleDropDownKey(Key, Shift)) {
    // A key the drop-down used reaches neither the edit base nor its OnKeyDown.
    Key = 0;
    return;
  }
  TkvDBCustomEdit::KeyDown(Key, Shift);
  // A drop-down list that is closed drops editing keys after the edit base has seen them, so the
  // fixed text cannot change.
  if (Key && kvIsEditingKey(Key) && !HasEditableText()) Key = 0;
}

void TkvDBCustomCombo::KeyPress(char32_t& Key) {
  const char32_t Swallow = FSwallowChar;
  // The swallow character is cleared on every key press, so it can only eat the key press that
  // comes right after it was set.
  FSwallowChar = 0;
  if (Swallow && Key == Swallow) {
    Key = 0;
    return;
  }
  // With a picture mask in use, Tab is kept from the edit base's key handling.
  if (Key == U'\t' && PictureMaskInUse()) return;
  TkvDBCustomEdit::KeyPress(Key);
}

void TkvDBCustomCombo::DoEnter() {
  TkvDBCustomEdit::DoEnter();
  // A flat button shows an edge only while the combo is focused or hovered, so it is laid out and
  // repainted when the focus arrives.
  if (FButtonEffects->Flat()) {
    PlaceButton();
    if (FButton) FButton->Invalidate();
  }
}

void TkvDBCustomCombo::DoExit() {
  TkvDBCustomEdit::DoExit();
  // The edge goes away again when the focus leaves.
  if (FButtonEffects->Flat() && FButton) FButton->Invalidate();
}

void TkvDBCustomCombo::DrawButton(TCanvas* Canvas, const RECT& Rect, bool& DefaultPaint, bool Pressed,
                                  bool Enabled) {
  // A custom style leaves DefaultPaint true, and the speed button draws its glyph.
  if (FButtonStyle == cbsCustom) return;
  DefaultPaint = false;
  // The face state is disabled first, then down while pressed, else up.
  const TkvButtonFaceState State = !Enabled ? kvbsDisabled : Pressed ? kvbsDown : kvbsUp;
  if (FButtonStyle == cbsDownArrow) {
    kvDrawDropDownButton(Canvas, Rect, State, Enabled, ControlState());
  } else {
    // A flat ellipsis button is drawn as not hot while the mouse is outside it and the combo has
    // no focus.
    const bool FlatNotHot = FButtonEffects->Flat() && !FMouseInButton && !Focused();
    kvDrawEllipsisButton(Canvas, Rect, State, Enabled, FlatNotHot, FButtonEffects->Transparent(),
                         ControlState());
  }
}

void TkvDBCustomCombo::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // IsEditStyle is virtual: the combo box gives a non-edit answer for its owner-drawn and
      // drop-down list styles, not only for csDropDownList.
      if (!IsEditStyle()) {
        // A fixed text has no caret to place: a click on it opens the drop-down instead.
        if (!kvParentIsCustomDBGrid(this) && CanFocus()) SetFocus();
        ToggleDropDown();
        // The coordinates are signed 16-bit values, so a point left of or above the window comes
        // out negative.
        const int X = short(LOWORD(Message.LParam)), Y = short(HIWORD(Message.LParam));
        // MouseDown still runs, so OnMouseDown handlers see the click the edit base never gets.
        MouseDown(mbLeft, KeysToShiftState(WORD(Message.WParam)), X, Y);
        return;
      }
      break;
    case WM_LBUTTONUP:
      // Without an edit style the click never reached the edit base, so any capture the window
      // still holds on button up is given back.
      if (!IsEditStyle() && GetCapture() == Handle()) ReleaseCapture();
      break;
    case WM_SETFOCUS:
      TkvDBCustomEdit::Dispatch(Message);
      // Repainted on focus so a flat button can show its focused face.
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TkvDBCustomEdit::Dispatch(Message);
      // The button follows the combo's enabled state.
      if (FButton) FButton->SetEnabled(Enabled());
      return;
    default:
      break;
  }
  TkvDBCustomEdit::Dispatch(Message);
}
