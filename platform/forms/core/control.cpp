/*
 * Implements the base of every control: position and size under constraints and anchors, the
 * parent link, appearance inherited from the parent (color, font, hint display, reading order),
 * text, and mouse handling. Every change goes out as a message through Perform, which calls
 * WindowProc (WndProc by default), so a replaced WindowProc sees each message first. WndProc
 * normalises mouse messages, and Dispatch then routes known messages to virtual handlers and the
 * rest to DefaultHandler, which also keeps the text. Windowless controls rely on their parent
 * TWinControl for invalidation, painting and mouse capture, the capture being tracked in
 * GCaptureControl. Shift-state helpers and one cursor table shared by CursorHandle and the name
 * conversions follow.
 */
#include "platform/forms/core/control.h"

#include <cstring>

#include "platform/forms/actions/actions.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TSizeConstraints)
KORCAM_REGISTER_CLASS(TControl)

namespace {

// The windowless control holding the mouse capture (its parent holds the window capture).
TControl* GCaptureControl = nullptr;

// The value a TSetTextValue is handing over through WM_SETTEXT, while it does. Kept outside the
// control: a handler of the message may free it.
const std::string* GTextBeingSet = nullptr;

// An aligned control is anchored to the sides it sticks to; alClient gets all four. alNone and any
// other value fall back to left and top.
TAnchors AnchorAlign(TAlign Align) {
  switch (Align) {
    case alTop:
      return {akLeft, akTop, akRight};
    case alBottom:
      return {akLeft, akRight, akBottom};
    case alLeft:
      return {akLeft, akTop, akBottom};
    case alRight:
      return {akRight, akTop, akBottom};
    case alClient:
      return {akLeft, akTop, akRight, akBottom};
    default:
      return {akLeft, akTop};
  }
}

}  // namespace

// ---- TSizeConstraints ------------------------------------------------------------------------

void TSizeConstraints::SetMaxHeight(int32_t Value) {
  if (FMaxHeight == Value) return;
  FMaxHeight = Value;
  // A value of 0 means no limit. Setting a real maximum below the minimum pulls the minimum down:
  // with MinHeight 100, SetMaxHeight(50) leaves both at 50.
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}

void TSizeConstraints::SetMaxWidth(int32_t Value) {
  if (FMaxWidth == Value) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}

void TSizeConstraints::SetMinHeight(int32_t Value) {
  if (FMinHeight == Value) return;
  FMinHeight = Value;
  // A minimum above a set maximum pushes the maximum up to it; with no maximum (0) nothing else
  // changes.
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}

void TSizeConstraints::SetMinWidth(int32_t Value) {
  if (FMinWidth == Value) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}

void TSizeConstraints::Assign(TPersistent* Source) {
  // All four values are copied directly, without the setters' cross-adjustments, and a single
  // Change follows.
  if (auto* Other = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinHeight = Other->FMinHeight;
    FMaxHeight = Other->FMaxHeight;
    FMinWidth = Other->FMinWidth;
    FMaxWidth = Other->FMaxWidth;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}

void TSizeConstraints::Change() {
  // TControl binds this to ConstraintsChanged, which reapplies the current bounds.
  if (OnChange) OnChange(this);
}

// ---- TControl --------------------------------------------------------------------------------

bool PropertyDiffersFromDefault(const TObject& Instance, const char* PropertyName) {
  const TPropertyInfo* Info = Instance.ClassType().FindProperty(PropertyName);
  // An unknown property, or one without a getter, never counts as differing. One without a
  // declared default always does.
  if (!Info || !Info->Get) return false;
  if (!Info->HasDefault) return true;
  return Info->Get(Instance) != Info->Default;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Perform calls WindowProc, so a control that replaces it can still reach WndProc through this
  // default.
  WindowProc = [this](TMessage& Message) { WndProc(Message); };
  FFont = std::make_unique<TFont>();
  // Every font change, including one made by CMParentFontChanged, clears ParentFont through
  // FontChanged; that is why the parent handlers set their flag back afterwards.
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
  FConstraints = std::make_unique<TSizeConstraints>(this);
  FConstraints->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
}

TControl::~TControl() {
  // TearDown has usually run in BeforeDestruction already; the flag keeps it to one run.
  if (!FTornDown) TearDown();
}

void TControl::BeforeDestruction() {
  TearDown();
  TComponent::BeforeDestruction();
}

void TControl::TearDown() {
  // The flag makes the teardown run once. It tells Application and Screen to drop their pointers,
  // releases a capture held for this control, and leaves the parent's list.
  if (FTornDown) return;
  FTornDown = true;
  if (Application) Application->ControlDestroyed(this);
  if (Screen) Screen->ControlGone(this);
  if (GCaptureControl == this) {
    GCaptureControl = nullptr;
    ReleaseCapture();
  }
  if (FParent) FParent->RemoveControl(this);
}

// ---- tree ------------------------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Walks up from the new parent: making a panel's own child into the panel's parent throws before
  // anything changes.
  for (const TControl* Walk = AParent; Walk; Walk = Walk->FParent)
    if (Walk == this)
      throw EInvalidOperation("A control cannot have itself or a child of its own as its parent");
  // Handlers run on the way out (the old parent's notices, its realignment) may give the control
  // a parent of their own: it leaves that one too, and is not put into the new one twice.
  for (int Round = 0; FParent && FParent != AParent && Round < 8; ++Round) FParent->RemoveControl(this);
  // InsertControl runs only when the control is not already inside AParent, which a handler during
  // removal may have arranged.
  if (AParent && FParent != AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const {
  return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
  // A component that is not a windowed control is ignored, and the parent stays as it was.
  if (auto* Parent = dynamic_cast<TWinControl*>(Value)) SetParent(Parent);
}

// ---- bounds ----------------------------------------------------------------------------------

void TControl::SetLeft(int32_t Value) {
  // Each single-edge setter goes through SetBounds, so constraints, repainting, anchoring and
  // alignment all apply.
  SetBounds(Value, FTop, FWidth, FHeight);
}
void TControl::SetTop(int32_t Value) {
  SetBounds(FLeft, Value, FWidth, FHeight);
}
void TControl::SetWidth(int32_t Value) {
  SetBounds(FLeft, FTop, Value, FHeight);
}
void TControl::SetHeight(int32_t Value) {
  SetBounds(FLeft, FTop, FWidth, Value);
}

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
  int W = NewWidth, H = NewHeight;
  // CanResize may veto the size, and then SetBounds does nothing; it may also change W and H
  // before clamping.
  if (!CanResize(W, H)) return false;
  int MinW = FConstraints->MinWidth(), MinH = FConstraints->MinHeight();
  int MaxW = FConstraints->MaxWidth(), MaxH = FConstraints->MaxHeight();
  // ConstrainedResize may adjust the limits for this call only; the stored constraints stay as
  // they are.
  ConstrainedResize(MinW, MinH, MaxW, MaxH);
  // Limits of 0 are skipped. The maximum is applied before the minimum, so the minimum wins when
  // they conflict. With MinWidth 40 and MaxWidth 200, a width of 30 becomes 40 and a width of 500
  // becomes 200.
  if (MaxW > 0 && W > MaxW) W = MaxW;
  if (MinW > 0 && W < MinW) W = MinW;
  if (MaxH > 0 && H > MaxH) H = MaxH;
  if (MinH > 0 && H < MinH) H = MinH;
  NewWidth = W;
  NewHeight = H;
  return true;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!CheckNewSize(AWidth, AHeight)) return;
  // The comparison uses the clamped size, so a request that clamps back to the current bounds
  // changes nothing.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The old area is invalidated before the fields change, and Invalidate repaints the new area
  // after.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  UpdateAnchorRules();
  Invalidate();
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  // OnResize is held back while loading; alignment and anchor rules still update, or wait for
  // Loaded.
  if (!ComponentState().Contains(csLoading)) Resize();
}

RECT TControl::ClientRect() const {
  // The base client area is the whole control at origin 0; ClientWidth and ClientHeight go through
  // it so descendants that override it get borders subtracted.
  return RECT{0, 0, FWidth, FHeight};
}

int32_t TControl::ClientWidth() const {
  RECT R = ClientRect();
  return R.right - R.left;
}

int32_t TControl::ClientHeight() const {
  RECT R = ClientRect();
  return R.bottom - R.top;
}

void TControl::SetClientWidth(int32_t Value) {
  // The border difference is kept: with width 100 and client width 96, SetClientWidth(200) sets
  // the width to 204.
  SetBounds(FLeft, FTop, FWidth - ClientWidth() + Value, FHeight);
}
void TControl::SetClientHeight(int32_t Value) {
  SetBounds(FLeft, FTop, FWidth, FHeight - ClientHeight() + Value);
}

POINT TControl::ClientOrigin() const {
  // Origins add up through the parents. A control at (10,5) in a parent whose client origin is
  // (300,200) gets (310,205).
  if (!FParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  POINT P = FParent->ClientOrigin();
  P.x += FLeft;
  P.y += FTop;
  return P;
}

POINT TControl::ClientToScreen(POINT Point) const {
  POINT Origin = ClientOrigin();
  return POINT{Point.x + Origin.x, Point.y + Origin.y};
}

POINT TControl::ScreenToClient(POINT Point) const {
  POINT Origin = ClientOrigin();
  return POINT{Point.x - Origin.x, Point.y - Origin.y};
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  // Custom anchors are overwritten by those of the new alignment.
  FAnchors = AnchorAlign(Value);
  RequestAlign();
}

void TControl::SetAnchors(const TAnchors& Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::RequestAlign() {
  if (FParent) FParent->AlignControl(this);
}

void TControl::UpdateAnchorRules() {
  // Rules are computed after loading (Loaded calls this again), and not while an anchored move is
  // in progress.
  if (ComponentState().Contains(csLoading)) return;
  if (FAnchorMove) return;
  // Plain left-and-top anchoring, or having no parent, needs no rules; the recorded parent size is
  // reset to zero.
  if (FAnchors == TAnchors{akLeft, akTop} || !FParent) {
    FOriginalParentSize = POINT{0, 0};
    return;
  }
  // Anchored on both sides, the width is kept so the control stretches. Anchored right only, the
  // left edge is kept. With neither, the centre is kept: Left 10 and Width 40 give 30.
  if (FAnchors.Contains(akRight))
    FAnchorRules.x = FAnchors.Contains(akLeft) ? FWidth : FLeft;
  else
    FAnchorRules.x = FLeft + FWidth / 2;
  if (FAnchors.Contains(akBottom))
    FAnchorRules.y = FAnchors.Contains(akTop) ? FHeight : FTop;
  else
    FAnchorRules.y = FTop + FHeight / 2;
  // The parent's client size at this moment is the reference against which later parent resizes
  // are measured.
  RECT Client = FParent->ClientRect();
  FOriginalParentSize = POINT{Client.right, Client.bottom};
}

void TControl::AdjustSize() {
  // Controls that size themselves to their content override CanAutoSize-like logic in their own
  // SetBounds; the base has nothing to measure.
}

void TControl::ConstraintsChanged(TObject*) {
  // Reapplying the current bounds lets new limits clamp the size at once.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  // Turning AutoSize off leaves the size as it is.
  if (Value) AdjustSize();
}

void TControl::SetConstraints(TSizeConstraints* Value) {
  // The values are copied; the control keeps its own constraints object.
  FConstraints->Assign(Value);
}

// ---- visibility and appearance -----------------------------------------------------------------

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // VisibleChanging runs while the old value is still set.
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, WPARAM(Value), 0);
  // The parent realigns because the set of visible controls has changed.
  RequestAlign();
}

void TControl::Show() {
  // The parent is asked to show first, so the control does not end up visible inside a hidden
  // parent.
  if (FParent) FParent->Show();
  SetVisible(true);
}

void TControl::Hide() {
  SetVisible(false);
}

bool TControl::IsVisibleOnScreen() const {
  // True only when this control and every ancestor have Visible set.
  for (const TControl* Walk = this; Walk; Walk = Walk->FParent)
    if (!Walk->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // An explicit color stops inheriting from the parent; the same rule holds for ShowHint and
  // BiDiMode.
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // No notice is sent while loading; Loaded sends the pending parent notices once the stream is
  // read.
  if (FParent && !ComponentState().Contains(csLoading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(TFont* Value) {
  FFont->Assign(Value);
}

void TControl::FontChanged(TObject*) {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (FParent && !ComponentState().Contains(csLoading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (FParent && !ComponentState().Contains(csLoading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (FParent && !ComponentState().Contains(csLoading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::SetHint(const std::string& Value) {
  FHint = Value;
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

std::string TControl::GetText() const {
  auto* Self = const_cast<TControl*>(this);
  // Length and text go through messages, so a control that handles WM_GETTEXT itself is honoured.
  LRESULT Length = Self->Perform(WM_GETTEXTLENGTH, 0, 0);
  if (Length <= 0) return std::string();
  // One extra byte holds the terminator. The count copied is clamped to 0..Length: a length of 5
  // with 5 bytes copied gives "hello".
  std::string Buffer(size_t(Length) + 1, '\0');
  LRESULT Copied = Self->Perform(WM_GETTEXT, WPARAM(Buffer.size()), LPARAM(Buffer.data()));
  Buffer.resize(size_t(std::max<LRESULT>(0, std::min<LRESULT>(Copied, Length))));
  return Buffer;
}

std::string SetTextMessageValue(const TMessage& Message) {
  return MessageTextValue(reinterpret_cast<const char*>(Message.LParam));
}

std::string MessageTextValue(const char* Text) {
  if (!Text) return std::string();
  // When the pointer is exactly the string being handed over, the whole std::string is returned,
  // so bytes after an embedded NUL, which a C-string read would cut off, are kept.
  if (GTextBeingSet && Text == GTextBeingSet->c_str()) return *GTextBeingSet;
  return Text;
}

// Values nest: the outer pointer is saved here and restored in the destructor, so a WM_SETTEXT
// handler that sets another text does not lose the outer value.
TSetTextValue::TSetTextValue(const std::string& Value) : FValue(Value), FOuter(GTextBeingSet) {
  GTextBeingSet = &FValue;
}

TSetTextValue::~TSetTextValue() {
  GTextBeingSet = FOuter;
}

void TControl::SetText(const std::string& Value) {
  // Unchanged text sends no messages at all.
  if (GetText() == Value) return;
  {
    // The scope closes before CM_TEXTCHANGED, so handlers of that message see no pending value.
    const TSetTextValue Whole(Value);
    Perform(WM_SETTEXT, 0, Whole.LParam());
  }
  Perform(CM_TEXTCHANGED, 0, 0);
}

bool TControl::MouseCapture() const {
  return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  // The capture itself is global, in SetCaptureControl; this only switches it to or from this
  // control.
  SetCaptureControl(Value ? this : nullptr);
}

std::string TControl::GetShortHint(const std::string& Hint) {
  // With "Save|Saves the file" the short hint is "Save" and the long hint is "Saves the file";
  // without a bar both return the whole text.
  size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(0, Bar);
}

std::string TControl::GetLongHint(const std::string& Hint) {
  size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

// ---- painting --------------------------------------------------------------------------------

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // Only a visible control whose parent has a window is invalidated. The background is erased
  // unless the control or its parent is opaque.
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  RECT R = BoundsRect();
  InvalidateRect(FParent->HandleIfAllocated(), &R, !(IsOpaque || FParent->ControlStyle().Contains(csOpaque)));
}

void TControl::Invalidate() {
  InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
  // A windowless control has no window of its own, so the parent's window is flushed.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  // An opaque control is painted at once into the parent's device context, clipped to its own
  // bounds. Others are invalidated and then updated.
  if (FControlStyle.Contains(csOpaque)) {
    HDC DC = GetDC(FParent->HandleIfAllocated());
    IntersectClipRect(DC, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(DC, this);
    ReleaseDC(FParent->HandleIfAllocated(), DC);
  } else {
    Invalidate();
    Update();
  }
}

void TControl::BringToFront() {
  if (!FParent) return;
  // The order of the parent's list is the stacking order: BringToFront moves the control to the
  // end and SendToBack to the start.
  auto& List = FParent->FControls;
  auto Where = std::find(List.begin(), List.end(), this);
  if (Where == List.end()) return;
  List.erase(Where);
  List.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& List = FParent->FControls;
  auto Where = std::find(List.begin(), List.end(), this);
  if (Where == List.end()) return;
  List.erase(Where);
  List.insert(List.begin(), this);
  Invalidate();
}

// ---- messages --------------------------------------------------------------------------------

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Result starts at 0, so a message that no handler answers returns 0.
  TMessage Message{Msg, WParam, LParam, 0};
  TObjectProtector Guard(this);
  if (WindowProc)
    WindowProc(Message);
  else
    WndProc(Message);
  return Message.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks a double click arrives as a button down. WM_RBUTTONDBLCLK minus the
    // distance from WM_LBUTTONDBLCLK to WM_LBUTTONDOWN is WM_RBUTTONDOWN, because each button has
    // the same spacing in the standard numbering.
    if (!FControlStyle.Contains(csDoubleClicks)) {
      switch (Message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
          Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
          break;
        default:
          break;
      }
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        // Every mouse move feeds the application's hint tracking before the control's own handler
        // runs.
        if (Application) Application->HintMouseMessage(this, Message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // csLButtonDown is kept so that WMCancelMode knows whether to send a matching button up.
        FControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP:
        FControlState.Exclude(csLButtonDown);
        break;
      default:
        break;
    }
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  // Handlers are virtual, so descendants change behaviour by overriding them; messages not listed
  // here go to DefaultHandler.
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_RBUTTONDOWN:
      WMRButtonDown(Message);
      return;
    case WM_MBUTTONDOWN:
      WMMButtonDown(Message);
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(Message);
      return;
    case WM_RBUTTONDBLCLK:
      WMRButtonDblClk(Message);
      return;
    case WM_LBUTTONUP:
      WMLButtonUp(Message);
      return;
    case WM_RBUTTONUP:
      WMRButtonUp(Message);
      return;
    case WM_MBUTTONUP:
      WMMButtonUp(Message);
      return;
    case WM_MOUSEMOVE:
      WMMouseMove(Message);
      return;
    case WM_MOUSEWHEEL:
      WMMouseWheel(Message);
      return;
    case WM_CANCELMODE:
      WMCancelMode(Message);
      return;
    case WM_CONTEXTMENU:
      WMContextMenu(Message);
      return;
    case WM_WINDOWPOSCHANGED:
      WMWindowPosChanged(Message);
      return;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(Message);
      return;
    case CM_ENABLEDCHANGED:
      CMEnabledChanged(Message);
      return;
    case CM_FONTCHANGED:
      CMFontChanged(Message);
      return;
    case CM_COLORCHANGED:
      CMColorChanged(Message);
      return;
    case CM_BIDIMODECHANGED:
      CMBiDiModeChanged(Message);
      return;
    case CM_PARENTCOLORCHANGED:
      CMParentColorChanged(Message);
      return;
    case CM_PARENTFONTCHANGED:
      CMParentFontChanged(Message);
      return;
    case CM_PARENTSHOWHINTCHANGED:
      CMParentShowHintChanged(Message);
      return;
    case CM_PARENTBIDIMODECHANGED:
      CMParentBiDiModeChanged(Message);
      return;
    case CM_MOUSEENTER:
      CMMouseEnter(Message);
      return;
    case CM_MOUSELEAVE:
      CMMouseLeave(Message);
      return;
    case CM_HITTEST:
      CMHitTest(Message);
      return;
    default:
      DefaultHandler(Message);
      return;
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      char* Buffer = reinterpret_cast<char*>(Message.LParam);
      if (!Buffer || Message.WParam == 0) {
        Message.Result = 0;
        return;
      }
      // At most WParam - 1 bytes are copied, leaving room for the terminator. With text "hello"
      // and WParam 4 the buffer gets "hel" and the result is 3.
      size_t Count = std::min(FText.size(), size_t(Message.WParam - 1));
      std::memcpy(Buffer, FText.data(), Count);
      Buffer[Count] = 0;
      Message.Result = LRESULT(Count);
      return;
    }
    case WM_GETTEXTLENGTH:
      Message.Result = LRESULT(FText.size());
      return;
    case WM_SETTEXT: {
      // SetTextMessageValue recovers the whole string when TSetTextValue handed it over.
      FText = SetTextMessageValue(Message);
      Message.Result = TRUE;
      return;
    }
    default:
      return;
  }
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Values inherited from the parent were held back while loading; they are pulled in now, one
  // notice per inherited property.
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (FParentBiDiMode) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
  }
  UpdateAnchorRules();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
}

void TControl::Click() {
  // An assigned OnClick takes precedence, and the action is then not executed.
  if (OnClick) {
    OnClick(this);
  } else if (FActionLink) {
    FActionLink->Execute(this);
  }
}

// ---- action ----------------------------------------------------------------------------------

TBasicAction* TControl::Action() const {
  return FActionLink ? FActionLink->Action() : nullptr;
}

void TControl::SetAction(TBasicAction* Value) {
  if (Value == Action()) return;
  if (!Value) {
    FActionLink.reset();
    return;
  }
  // The link is created on first use; passing nullptr drops it entirely.
  if (!FActionLink) FActionLink = CreateActionLink();
  FActionLink->SetAction(Value);
  // While loading, CheckDefaults keeps values that the stream already set.
  ActionChange(Value, ComponentState().Contains(csLoading));
}

void TControl::ActionLinkBroken() {
  FActionLink.reset();
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() {
  return std::make_unique<TControlActionLink>(this);
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* Source = dynamic_cast<TCustomAction*>(Sender);
  if (!Source) return;
  // With CheckDefaults only values still at their defaults take the action's: an empty caption,
  // Enabled true, an empty hint, Visible true.
  if (!CheckDefaults || Caption().empty()) SetCaption(Source->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(Source->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(Source->Hint());
  if (!CheckDefaults || Visible()) SetVisible(Source->Visible());
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Changed() {
  // The parent is told which control changed through LParam.
  if (FParent) FParent->Perform(CM_CHANGED, 0, LPARAM(this));
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  bool Handled = false;
  if (OnMouseWheel) {
    // A handler that frees the control takes the turn with it.
    const TObjectProtector Protect(this);
    OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    if (!Protect.Alive()) return true;
  }
  if (Handled) return true;
  // Turns come in WHEEL_DELTA units; finer wheels add up until a whole unit is reached.
  FWheelAccumulator += WheelDelta;
  bool Result = false;
  // WHEEL_DELTA is 120. Two turns of 60 give nothing, then one DoMouseWheelUp with the accumulator
  // back at 0. A turn of -250 gives two down steps and leaves -10. Only the last step's result is
  // returned.
  while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
    bool Down = FWheelAccumulator < 0;
    FWheelAccumulator = Down ? FWheelAccumulator + WHEEL_DELTA : FWheelAccumulator - WHEEL_DELTA;
    Result = Down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
  }
  return Result;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, POINT MousePos) {
  bool Handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, Handled);
  return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, POINT MousePos) {
  bool Handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, Handled);
  return Handled;
}

void TControl::SendCancelMode(TControl* Sender) {
  // Every form among the ancestors is told, not just the nearest one.
  for (TControl* Walk = this; Walk; Walk = Walk->FParent)
    if (auto* Form = dynamic_cast<TCustomForm*>(Walk)) Form->SendCancelMode(Sender);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  // Shift adds ssDouble for double clicks to the keys held with the message.
  MouseDown(Button, KeysToShiftState(Message.Keys()) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TMessage& Message) {
  // Cancel mode is sent before anything else so other controls drop their own mouse state first.
  // csClicked marks that the button went down here, for the click test on button up.
  SendCancelMode(this);
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMRButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, {});
}

void TControl::WMMButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // DblClick fires before the mouse-down event of the second press.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    RECT Client = ClientRect();
    // A click counts only when the button goes up over the control.
    if (PtInRect(&Client, Message.Pos())) Click();
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMContextMenu(TMessage& Message) {
  // A result already set means a handler answered the menu, and nothing more is done.
  if (Message.Result != 0) return;
  const POINT Screen{short(LOWORD(DWORD_PTR(Message.LParam))), short(HIWORD(DWORD_PTR(Message.LParam)))};
  // The point (-1,-1) marks a menu asked for from the keyboard, and it is passed on unconverted.
  const bool FromKeyboard = Screen.x == -1 && Screen.y == -1;
  bool Handled = false;
  DoContextPopup(FromKeyboard ? Screen : ScreenToClient(Screen), Handled);
  Message.Result = Handled ? 1 : 0;
  if (!Handled) DefaultHandler(Message);
}

void TControl::DoContextPopup(POINT MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMRButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TMessage& Message) {
  // The low word carries the key flags; the delta is taken by GET_WHEEL_DELTA_WPARAM.
  TShiftState Shift = KeysToShiftState(LOWORD(Message.WParam));
  int Delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
  Message.Result = 0;
  if (DoMouseWheel(Shift, Delta, Message.Pos())) {
    Message.Result = 1;
  } else if (auto* Window = dynamic_cast<TWinControl*>(this); Window && Window->HandleAllocated()) {
    // The window's own handling: a tree or list view scrolls its items; a plain window passes
    // the turn on to its parent window, as the window system does.
    DefaultHandler(Message);
  } else if (FParent) {
    // A windowless control that did not use the turn passes it to its parent and returns the
    // parent's answer.
    Message.Result = FParent->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
  }
}

void TControl::WMCancelMode(TMessage& Message) {
  DefaultHandler(Message);
  if (MouseCapture()) {
    SetMouseCapture(false);
    // The synthetic button up at (-1,-1) lies outside the client rectangle, so WMLButtonUp ends
    // the press without a Click.
    if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, PointToLParam(POINT{-1, -1}));
  } else {
    FControlState.Exclude(csLButtonDown);
  }
}

void TControl::WMWindowPosChanged(TMessage& Message) {
  DefaultHandler(Message);
}

void TControl::CMVisibleChanged(TMessage&) {
  InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage&) {
  Invalidate();
}

void TControl::CMFontChanged(TMessage&) {
  Invalidate();
}

void TControl::CMColorChanged(TMessage&) {
  Invalidate();
}

void TControl::CMBiDiModeChanged(TMessage&) {
  // Everything laid out by reading order (text, cells, buttons) shows from the other side now.
  Invalidate();
}

void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  // A nonzero WParam carries the color in LParam; otherwise the parent's color is used. SetColor
  // clears the flag, so it is set back afterwards.
  if (Message.WParam != 0)
    SetColor(TColor(Message.LParam));
  else if (FParent)
    SetColor(FParent->Color());
  FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  // As with color: LParam carries the font when WParam is set, and the flag is restored after
  // SetFont clears it.
  if (Message.WParam != 0)
    SetFont(reinterpret_cast<TFont*>(Message.LParam));
  else if (FParent)
    SetFont(FParent->Font());
  FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!FParentBiDiMode || !FParent) return;
  SetBiDiMode(FParent->BiDiMode());
  FParentBiDiMode = true;
}

void TControl::CMMouseEnter(TMessage& Message) {
  // The events fire only when LParam is 0.
  if (Message.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (Message.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::CMHitTest(TMessage& Message) {
  // The base control treats its whole area as client for hit testing.
  Message.Result = HTCLIENT;
}

// ---- free functions --------------------------------------------------------------------------

TCustomForm* GetParentForm(const TControl* Control) {
  if (!Control) return nullptr;
  // Only the topmost ancestor is checked, so a control inside a panel that has no parent gets
  // nullptr even when forms exist.
  const TControl* Top = Control;
  while (Top->Parent()) Top = Top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Top));
}

TCustomForm* ValidParentForm(const TControl* Control) {
  TCustomForm* Form = GetParentForm(Control);
  if (!Form)
    throw EInvalidOperation("Control '" + (Control ? Control->Name() : std::string()) +
                            "' has no parent window");
  return Form;
}

TControl* GetCaptureControl() {
  // The windowless capture is reported only while its parent still holds the window capture;
  // otherwise the capturing window's control, or nullptr.
  TWinControl* Holder = TWinControl::FindControl(GetCapture());
  if (Holder && GCaptureControl && GCaptureControl->Parent() == Holder) return GCaptureControl;
  return Holder;
}

void SetCaptureControl(TControl* Control) {
  // The old capture is always released first, so passing nullptr only releases it.
  ReleaseCapture();
  GCaptureControl = nullptr;
  if (!Control) return;
  auto* Windowed = dynamic_cast<TWinControl*>(Control);
  if (!Windowed) {
    // A windowless control without a parent gets no capture at all.
    if (!Control->Parent()) return;
    GCaptureControl = Control;
    Windowed = Control->Parent();
  }
  SetCapture(Windowed->Handle());
}

// ---- shift states and cursors ----------------------------------------------------------------

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState Result;
  // GetKeyState is negative while a key is down. Alt comes from the key data instead of the
  // current key state.
  if (GetKeyState(VK_SHIFT) < 0) Result.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) Result.Include(ssCtrl);
  if (KeyData & KF_ALTDOWN_BIT) Result.Include(ssAlt);
  return Result;
}

TShiftState KeysToShiftState(WORD Keys) {
  TShiftState Result;
  if (Keys & MK_SHIFT) Result.Include(ssShift);
  if (Keys & MK_CONTROL) Result.Include(ssCtrl);
  if (Keys & MK_LBUTTON) Result.Include(ssLeft);
  if (Keys & MK_RBUTTON) Result.Include(ssRight);
  if (Keys & MK_MBUTTON) Result.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) Result.Include(ssAlt);
  return Result;
}

TShiftState KeyboardStateToShiftState() {
  TShiftState Result;
  if (GetKeyState(VK_SHIFT) < 0) Result.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) Result.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) Result.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) Result.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) Result.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) Result.Include(ssMiddle);
  return Result;
}

namespace {

struct TCursorEntry {
  TCursor Value;
  const char* Ident;
  LPCSTR Stock;
};

const TCursorEntry* CursorTable(size_t& Count) {
  // One table serves handles and names, so a cursor's name and stock cursor cannot drift apart;
  // crNone has no stock cursor.
  static const TCursorEntry Table[] = {
      {crDefault, "crDefault", IDC_ARROW},
      {crNone, "crNone", nullptr},
      {crArrow, "crArrow", IDC_ARROW},
      {crCross, "crCross", IDC_CROSS},
      {crIBeam, "crIBeam", IDC_IBEAM},
      {crSizeNESW, "crSizeNESW", IDC_SIZENESW},
      {crSizeNS, "crSizeNS", IDC_SIZENS},
      {crSizeNWSE, "crSizeNWSE", IDC_SIZENWSE},
      {crSizeWE, "crSizeWE", IDC_SIZEWE},
      {crUpArrow, "crUpArrow", IDC_UPARROW},
      {crHourGlass, "crHourGlass", IDC_WAIT},
      {crDrag, "crDrag", IDC_ARROW},
      {crNoDrop, "crNoDrop", IDC_NO},
      {crHSplit, "crHSplit", IDC_SIZEWE},
      {crVSplit, "crVSplit", IDC_SIZENS},
      {crMultiDrag, "crMultiDrag", IDC_ARROW},
      {crSQLWait, "crSQLWait", IDC_WAIT},
      {crNo, "crNo", IDC_NO},
      {crAppStart, "crAppStart", IDC_APPSTARTING},
      {crHelp, "crHelp", IDC_HELP},
      {crHandPoint, "crHandPoint", IDC_HAND},
      {crSizeAll, "crSizeAll", IDC_SIZEALL},
  };
  Count = std::size(Table);
  return Table;
}

bool RegisterCursorIdents() {
  RegisterIntegerConsts(
      "TCursor",
      [](const std::string& Ident, int64_t& Value) {
        int32_t Cursor = 0;
        if (!IdentToCursor(Ident, Cursor)) return false;
        Value = Cursor;
        return true;
      },
      [](int64_t Value, std::string& Ident) { return CursorToIdent(int32_t(Value), Ident); });
  return true;
}

// Registration runs during static initialisation, so TCursor names can be converted as soon as the
// program starts.
const bool CursorIdentsRegistered = RegisterCursorIdents();

}  // namespace

HCURSOR CursorHandle(TCursor Cursor) {
  size_t Count = 0;
  const TCursorEntry* Table = CursorTable(Count);
  for (size_t Index = 0; Index < Count; ++Index)
    if (Table[Index].Value == Cursor)
      return Table[Index].Stock ? LoadCursorA(nullptr, Table[Index].Stock) : nullptr;
  // Values not in the table fall back to the arrow, while crNone gives a null handle.
  return LoadCursorA(nullptr, IDC_ARROW);
}

bool CursorToIdent(int32_t Cursor, std::string& Ident) {
  size_t Count = 0;
  const TCursorEntry* Table = CursorTable(Count);
  for (size_t Index = 0; Index < Count; ++Index)
    if (Table[Index].Value == Cursor) {
      Ident = Table[Index].Ident;
      return true;
    }
  return false;
}

bool IdentToCursor(const std::string& Ident, int32_t& Cursor) {
  size_t Count = 0;
  const TCursorEntry* Table = CursorTable(Count);
  for (size_t Index = 0; Index < Count; ++Index)
    if (SameText(Ident, Table[Index].Ident)) {
      Cursor = Table[Index].Value;
      return true;
    }
  return false;
}
