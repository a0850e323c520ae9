/*
 * Implements a windowless label that hands its caption to a TvcCaptionText renderer, plus a
 * data-aware variant of it. The constructor builds the renderer with three callbacks into the
 * label: repaint, resize and enabled state. Changing any renderer setting therefore repaints or
 * re-measures the label. A caption change arrives as CM_TEXTCHANGED; it is copied into the
 * renderer, and AdjustBounds measures the rendered caption on a screen DC. Paint copies
 * GetLabelText into the renderer again before drawing. The data-aware label owns a TFieldDataLink
 * whose data-change event writes the field's text into the caption, and it answers CM_GETDATALINK
 * with that link.
 */
#include "vcontrols/text/vclabel.h"

#include "platform/db/blobfields.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/controlcanvas.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/common/vclayout.h"

KORCAM_REGISTER_CLASS(TvcCustomLabel)
KORCAM_REGISTER_CLASS(TvcDBCustomLabel)
KORCAM_REGISTER_CLASS(TvcLabel)

// --- TvcCustomLabel -----------------------------------------------------------------------------

TvcCustomLabel::TvcCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // The three hooks capture this, so they are valid only while the label lives; the renderer is
  // held by a member unique_ptr and dies with the label. Font() and Canvas() are the label's own
  // objects, which the renderer measures and draws with.
  FTextOptions = std::make_unique<TvcCaptionText>(
      MakeTextOwnerHooks([this] { Invalidate(); }, [this] { AdjustBounds(); },
                         [this] { return IsTextEnabled(); }),
      Font(), Canvas());
  // Transparent() reports the absence of csOpaque, so a new label starts opaque and paints its
  // Color.
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  // AutoSize starts on; the 65 by 17 bounds hold until AdjustBounds measures the caption, which it
  // skips while the label is loading.
  FAutoSize = true;
  SetBounds(Left(), Top(), 65, 17);
}

TvcCustomLabel::~TvcCustomLabel() = default;

void TvcCustomLabel::SetAutoSize(bool Value) {
  // Equal values return early, so setting the current value neither re-measures nor repaints.
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
  Invalidate();
}

void TvcCustomLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  // The free notification moves from the old control to the new one, so Notification can clear
  // FFocusControl when that control is destroyed instead of keeping a dangling pointer.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

bool TvcCustomLabel::Transparent() const {
  return !FControlStyle.Contains(csOpaque);
}

void TvcCustomLabel::SetTransparent(bool Value) {
  // Only whether Paint fills the client rect changes; the bounds stay as they are.
  if (Transparent() == Value) return;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

// The stored caption; TvcDBCustomLabel overrides this so that painted copies show a field.
std::string TvcCustomLabel::GetLabelText() const {
  return Caption();
}

void TvcCustomLabel::DoMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TvcCustomLabel::DoMouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

// Passed to the renderer as its IsEnabled callback in the constructor.
bool TvcCustomLabel::IsTextEnabled() const {
  return Enabled();
}

void TvcCustomLabel::AdjustBounds() {
  // While the form is loaded or read, the stored bounds are kept; Loaded calls AdjustBounds again
  // once reading is done. With AutoSize off nothing changes.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading) || !FAutoSize) return;
  // Measured on the screen, whatever the label's own canvas is bound to now.
  TControlCanvas* LabelCanvas = static_cast<TControlCanvas*>(Canvas());
  // The screen DC is bound to the label's canvas only for the measurement. The scope guard unbinds
  // and releases it even if CalcRect throws, so the canvas does not keep a released handle.
  HDC Screen = GetDC(nullptr);
  LabelCanvas->SetHandle(Screen);
  RECT R{};
  {
    TScopeExit Release([LabelCanvas, Screen] {
      LabelCanvas->SetHandle(nullptr);
      ReleaseDC(nullptr, Screen);
    });
    // Unclipped, so the result is the caption's full rendered size rather than one cut to the
    // current text rect.
    FTextOptions->CalcRect(true, R);
  }
  int32_t NewLeft = Left();
  // A right-justified label keeps its right edge: with Left 10, Width 65 and a measured width of
  // 40, NewLeft is 10 + 65 - 40 = 35.
  if (FTextOptions->Alignment() == taRightJustify) NewLeft = Left() + Width() - RectWidth(R);
  SetBounds(NewLeft, Top(), RectWidth(R), RectHeight(R));
}

void TvcCustomLabel::Paint() {
  TCanvas* C = Canvas();
  // Only an opaque label fills its client area with Color; a transparent one leaves the parent's
  // pixels showing.
  if (!Transparent()) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(ClientRect());
  }
  // A clear brush stops the text output from painting a background box behind the glyphs.
  C->Brush()->SetStyle(bsClear);
  // Text and rect are set on every paint because GetLabelText is virtual: for painted copies the
  // data-aware label returns field text that differs from the stored caption.
  FTextOptions->SetText(GetLabelText());
  FTextOptions->SetTextRect(ClientRect());
  // When the renderer's DoubleBuffered is set, the label's current font is copied into the
  // renderer's font before drawing.
  if (FTextOptions->DoubleBuffered()) FTextOptions->AssignFont(Font());
  FTextOptions->Draw();
}

void TvcCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // Bounds were left alone while loading; now caption and font are final, so the label is measured
  // once.
  AdjustBounds();
}

void TvcCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Clears the focus target when that control is destroyed, pairing with the free notification set
  // in SetFocusControl.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TvcCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Not passed to the base class: the new caption is copied into the renderer, then measured and
    // repainted here.
    case CM_TEXTCHANGED:
      FTextOptions->SetText(Caption());
      AdjustBounds();
      Invalidate();
      return;
    case CM_FONTCHANGED:
      // The base class handles the font change first, so AdjustBounds measures with the new font.
      TGraphicControl::Dispatch(Message);
      AdjustBounds();
      return;
    case CM_MOUSEENTER:
      // The label fires its own enter and leave events (the class library's would fire twice).
      if (Message.LParam == 0) DoMouseEnter();
      return;
    // As with enter, only a message whose LParam is 0 fires the event, and neither message reaches
    // the base class.
    case CM_MOUSELEAVE:
      if (Message.LParam == 0) DoMouseLeave();
      return;
    case CM_DIALOGCHAR:
      CMDialogChar(Message);
      return;
    default:
      TGraphicControl::Dispatch(Message);
      return;
  }
}

void TvcCustomLabel::CMDialogChar(TMessage& Message) {
  // Focus moves only if there is a target, the label is enabled, accelerators are shown, the key
  // matches the caption's accelerator letter and the target can take focus. Result 1 tells the
  // sender the character was used; every other case goes to the base class.
  if (FFocusControl && Enabled() && FTextOptions->Options().Contains(toShowAccel) &&
      IsAccel(char32_t(Message.WParam), Caption()) && FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    Message.Result = 1;
    return;
  }
  TGraphicControl::Dispatch(Message);
}

// --- TvcDBCustomLabel ---------------------------------------------------------------------------

TvcDBCustomLabel::TvcDBCustomLabel(TComponent* AOwner)
    : TvcCustomLabel(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
  // The base constructor already set this style; including it again changes nothing.
  FControlStyle.Include(csReplicatable);
  FDataLink->SetControl(this);
  // The link reports data changes through DataChange, which copies the field's text into the
  // caption.
  FDataLink->OnDataChange = TNotifyEvent([this](TObject* Sender) { DataChange(Sender); });
}

TvcDBCustomLabel::~TvcDBCustomLabel() {
  // The handler is cleared before the data source is detached, so detaching cannot call DataChange
  // on a label that is being destroyed.
  FDataLink->OnDataChange = nullptr;
  FDataLink->SetDataSource(nullptr);
}

TDataSource* TvcDBCustomLabel::DataSource() const {
  return FDataLink->DataSource();
}

void TvcDBCustomLabel::SetDataSource(TDataSource* Value) {
  // While loading, a link whose data source is fixed ignores the stored value.
  if (FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading)) return;
  if (FDataLink->DataSource() == Value) return;
  // The free notification moves from the old data source to the new one, so Notification can
  // unhook the link when a data source is destroyed.
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const std::string& TvcDBCustomLabel::DataField() const {
  return FDataLink->FieldName();
}

void TvcDBCustomLabel::SetDataField(const std::string& Value) {
  FDataLink->SetFieldName(Value);
}

void TvcDBCustomLabel::SetAutoSize(bool Value) {
  // Under a fixed data source, only switching AutoSize on from off is refused. Switching it off,
  // or setting the value it already has, goes through.
  if (Value && !AutoSize() && FDataLink->DataSourceFixed())
    throw EDatabaseError("Operation not allowed in a DBCtrlGrid");
  TvcCustomLabel::SetAutoSize(Value);
}

std::string TvcDBCustomLabel::GetFieldText() const {
  TField* Field = FDataLink->Field();
  if (!Field) {
    // Without a field, a label at design time that has a data source but no caption shows its
    // component name.
    if (ComponentState().Contains(csDesigning) && FDataLink->DataSource() && Caption().empty()) return Name();
    return Caption();
  }
  // A memo's AsString gives its whole text; every other field type gives DisplayText.
  if (Field->DataType() == ftMemo) return Field->AsString();
  return Field->DisplayText();
}

std::string TvcDBCustomLabel::GetLabelText() const {
  // A copy painted for a data-aware grid shows the row's field.
  if (ControlState().Contains(csPaintCopy)) return GetFieldText();
  // Otherwise the caption, which DataChange keeps equal to the field's text.
  return Caption();
}

void TvcDBCustomLabel::DataChange(TObject*) {
  // With no field, GetFieldText returns the caption itself, or the name at design time, so the
  // caption is rewritten unchanged or with the name.
  SetCaption(GetFieldText());
}

void TvcDBCustomLabel::Loaded() {
  TvcCustomLabel::Loaded();
  // At design time the caption is filled from the field right after loading.
  if (ComponentState().Contains(csDesigning)) DataChange(this);
}

void TvcDBCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TvcCustomLabel::Notification(AComponent, Operation);
  // Detaches the link when its data source is destroyed, so the link does not point at a freed
  // component.
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetDataSource(nullptr);
}

bool TvcDBCustomLabel::ExecuteAction(TBasicAction* Action) {
  // Short-circuits: the link is asked only when the label itself did not handle the action.
  return TvcCustomLabel::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TvcDBCustomLabel::UpdateAction(TBasicAction* Action) {
  return TvcCustomLabel::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

void TvcDBCustomLabel::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_GETDATALINK) {
    // The pointer travels in Result; the label keeps owning the link.
    Message.Result = LRESULT(FDataLink.get());
    return;
  }
  TvcCustomLabel::Dispatch(Message);
}
