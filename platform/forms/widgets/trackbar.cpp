/*
 * Implements the track bar's values, geometry, painting and input. Every setter invalidates;
 * SetRange and SetPosition also clamp the position and raise OnChange through Changed, except
 * while the form is loading, after which Loaded clamps it without an event. Paint, the mouse code
 * and the keys all go through ChannelRect, ValueToX and XToValue, so the drawn thumb and hit tests
 * agree. A press beside the thumb sets FPaging and a repeat timer whose WM_TIMER ticks, handled in
 * Dispatch, call PageTowardsMouse; StopTracking ends both dragging and paging on mouse up, cancel
 * mode or lost capture.
 */
#include "platform/forms/widgets/trackbar.h"

#include <algorithm>
#include <span>

#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TTrackBar)

namespace {

constexpr int ChannelMargin = 8;  // from each end of the bar to the channel's ends
constexpr int ChannelThickness = 4;
constexpr int TopMargin = 4;  // above the thumb
constexpr int TickGap = 2;    // between the thumb and its ticks
constexpr int TickLength = 3;
constexpr int EndTickLength = 4;  // the ticks at both ends stand out
// The id that SetTimer, KillTimer and the WM_TIMER case in Dispatch must all share.
constexpr UINT_PTR RepeatTimerId = 1;
constexpr UINT FirstRepeat = 400;  // ms before a held press on the channel repeats
constexpr UINT NextRepeat = 100;   // ms between repeats

}  // namespace

TTrackBar::TTrackBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FTabStop = true;
  SetBounds(0, 0, 150, 45);
}

TTrackBar::~TTrackBar() = default;

// ---- values ----------------------------------------------------------------------------------

void TTrackBar::SetRange(int32_t AMin, int32_t AMax) {
  // An inverted range collapses to one value: SetRange(5, 3) gives 5..5.
  if (AMax < AMin) AMax = AMin;
  if (FMin == AMin && FMax == AMax) return;
  FMin = AMin;
  FMax = AMax;
  Invalidate();
  // While loading, the position is left unclamped and no OnChange is raised; Loaded clamps it
  // afterwards.
  if (ComponentState().Contains(csLoading)) return;
  // For example, position 8 with a new range 0..5 becomes 5 and raises OnChange.
  const int32_t Kept = std::clamp(FPosition, FMin, FMax);
  if (Kept != FPosition) {
    FPosition = Kept;
    Changed();
  }
}

void TTrackBar::SetMin(int32_t Value) {
  // A minimum beyond the maximum takes the maximum with it.
  SetRange(Value, std::max(Value, FMax));
}

void TTrackBar::SetMax(int32_t Value) {
  // A maximum below the minimum takes the minimum with it: SetMax(-3) on 0..10 gives -3..-3.
  SetRange(std::min(Value, FMin), Value);
}

void TTrackBar::SetPosition(int32_t Value) {
  // While a form is read the range may still come: keep the value as given until then.
  if (!ComponentState().Contains(csLoading)) Value = std::clamp(Value, FMin, FMax);
  if (FPosition == Value) return;
  FPosition = Value;
  Invalidate();
  // OnChange fires for program changes too, but only when the value really changed.
  if (!ComponentState().Contains(csLoading)) Changed();
}

void TTrackBar::SetFrequency(int32_t Value) {
  if (FFrequency == Value) return;
  FFrequency = Value;
  Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
  if (FTickMarks == Value) return;
  FTickMarks = Value;
  Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
  if (FTickStyle == Value) return;
  FTickStyle = Value;
  Invalidate();
}

void TTrackBar::SetThumbLength(int32_t Value) {
  // The thumb is never shorter than 4.
  Value = std::max(Value, 4);
  if (FThumbLength == Value) return;
  FThumbLength = Value;
  Invalidate();
}

void TTrackBar::SetSliderVisible(bool Value) {
  if (FSliderVisible == Value) return;
  FSliderVisible = Value;
  Invalidate();
}

void TTrackBar::Loaded() {
  TCustomControl::Loaded();
  // Clamped in place, with no OnChange and no repaint.
  FPosition = std::clamp(FPosition, FMin, FMax);
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

// ---- geometry --------------------------------------------------------------------------------

int TTrackBar::ThumbWidth() const {
  // Length 20 gives 11 pixels wide; short thumbs stay at least 5 wide.
  return std::max(5, FThumbLength / 2 + 1);
}

int TTrackBar::ThumbTop() const {
  // Ticks above the channel push it down.
  return FTickMarks == tmBottomRight ? TopMargin : TopMargin + TickLength + TickGap + 1;
}

RECT TTrackBar::ChannelRect() {
  const RECT Client = ClientRect();
  // The channel is centred on the thumb's middle: with defaults, 4 + 10 = 14, so y runs 12..16.
  // Its right end is kept past its left, so a very narrow bar still has a channel.
  const int Middle = ThumbTop() + FThumbLength / 2;
  return RECT{Client.left + ChannelMargin, Middle - ChannelThickness / 2,
              std::max<int>(Client.right - ChannelMargin, Client.left + ChannelMargin + 1),
              Middle + ChannelThickness / 2};
}

int TTrackBar::ValueToX(int32_t Value) {
  const RECT Channel = ChannelRect();
  // Span is the offset of the channel's last pixel. With width 150 the channel is 8..142, Span
  // 133, and value 5 of 0..10 maps to 8 + 665 / 10 = 74 (truncated).
  const int Span = Channel.right - Channel.left - 1;
  if (FMax <= FMin) return Channel.left;
  return Channel.left + int(int64_t(Value - FMin) * Span / (int64_t(FMax) - FMin));
}

int32_t TTrackBar::XToValue(int X) {
  const RECT Channel = ChannelRect();
  const int Span = Channel.right - Channel.left - 1;
  // A one-value range or a channel one pixel wide maps every x to Min.
  if (FMax <= FMin || Span <= 0) return FMin;
  const int64_t Range = int64_t(FMax) - FMin;
  const int64_t Offset = std::clamp<int64_t>(X - Channel.left, 0, Span);
  // Rounded to the nearest value.
  return int32_t(FMin + (Offset * Range * 2 + Span) / (2 * int64_t(Span)));
}

RECT TTrackBar::ThumbRect() {
  const int Centre = ValueToX(FPosition);
  const int Width = ThumbWidth();
  // Width 11 puts the thumb from centre - 5 to centre + 6 (right exclusive).
  return RECT{Centre - Width / 2, ThumbTop(), Centre - Width / 2 + Width, ThumbTop() + FThumbLength};
}

// Min 0, Max 10, Frequency 3 with tsAuto gives 0, 3, 6, 9, 10; a Frequency of zero or less, or
// tsManual, gives only the ends, and Min == Max only one tick. The loop counts in 64 bits so it
// cannot overflow near the top of the int32 range.
std::vector<int32_t> TTrackBar::Ticks() const {
  std::vector<int32_t> Result;
  if (FTickStyle == tsNone) return Result;
  Result.push_back(FMin);
  if (FTickStyle == tsAuto && FFrequency > 0)
    for (int64_t Value = int64_t(FMin) + FFrequency; Value < FMax; Value += FFrequency)
      Result.push_back(int32_t(Value));
  if (FMax != FMin) Result.push_back(FMax);
  return Result;
}

// ---- painting --------------------------------------------------------------------------------

void TTrackBar::Paint() {
  TCanvas* C = Canvas();
  const RECT Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(Client);
  HDC DC = C->Handle();
  RECT Channel = ChannelRect();
  DrawEdge(DC, &Channel, EDGE_SUNKEN, BF_RECT);
  // Ticks: below the thumb (and above it with tmBoth / tmTopLeft).
  C->Pen()->SetColor(clBtnText);
  C->Pen()->SetWidth(1);
  const std::vector<int32_t> TickValues = Ticks();
  for (size_t Index = 0; Index < TickValues.size(); ++Index) {
    const int X = ValueToX(TickValues[Index]);
    // With a single tick it counts as an end and is drawn long.
    const bool End = Index == 0 || Index + 1 == TickValues.size();
    const int Length = End ? EndTickLength : TickLength;
    if (FTickMarks != tmTopLeft) {
      const int Y = ThumbTop() + FThumbLength + TickGap;
      C->MoveTo(X, Y);
      C->LineTo(X, Y + Length);
    }
    if (FTickMarks != tmBottomRight) {
      const int Y = ThumbTop() - TickGap - 1;
      C->MoveTo(X, Y);
      C->LineTo(X, Y - Length);
    }
  }
  if (FSliderVisible) {
    // The thumb points towards the ticks (a plain block with ticks on both sides).
    const RECT T = ThumbRect();
    // The tip's depth is half the smaller side: width 11 and length 20 give 5.
    const int Point = std::min<int>(T.right - T.left, FThumbLength) / 2;
    const int Middle = (T.left + T.right - 1) / 2;
    std::vector<POINT> Shape;
    if (FTickMarks == tmBottomRight)
      Shape = {{T.left, T.top},
               {T.right - 1, T.top},
               {T.right - 1, T.bottom - 1 - Point},
               {Middle, T.bottom - 1},
               {T.left, T.bottom - 1 - Point}};
    else if (FTickMarks == tmTopLeft)
      Shape = {{Middle, T.top},
               {T.right - 1, T.top + Point},
               {T.right - 1, T.bottom - 1},
               {T.left, T.bottom - 1},
               {T.left, T.top + Point}};
    else
      Shape = {{T.left, T.top}, {T.right - 1, T.top}, {T.right - 1, T.bottom - 1}, {T.left, T.bottom - 1}};
    C->Brush()->SetColor(FDraggingThumb ? clBtnHighlight : clBtnFace);
    C->Pen()->SetColor(Enabled() ? clBtnShadow : clGrayText);
    C->Polygon(std::span<const POINT>(Shape.data(), Shape.size()));
    // A light edge on the thumb's upper left makes it stand out of the face.
    C->Pen()->SetColor(clBtnHighlight);
    // The highlight starts above the slant when the thumb points down and ends below it when it
    // points up.
    C->MoveTo(T.left + 1, T.bottom - 2 - (FTickMarks == tmBottomRight ? Point : 0));
    C->LineTo(T.left + 1, T.top + 1 + (FTickMarks == tmTopLeft ? Point : 0));
    C->LineTo(T.right - 1, T.top + 1);
  }
  if (Focused()) {
    RECT Focus = Client;
    C->DrawFocusRect(Focus);
  }
}

// ---- keys and mouse --------------------------------------------------------------------------

void TTrackBar::KeyDown(WORD& Key, TShiftState Shift) {
  // Unlisted keys return with Key untouched; handled ones are zeroed. Steps are summed in 64 bits
  // and clamped so a large LineSize or PageSize at either end cannot wrap.
  TCustomControl::KeyDown(Key, Shift);
  int64_t Target = FPosition;
  switch (Key) {
    case VK_LEFT:
    case VK_UP:
      Target -= FLineSize;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      Target += FLineSize;
      break;
    case VK_PRIOR:
      Target -= FPageSize;
      break;
    case VK_NEXT:
      Target += FPageSize;
      break;
    case VK_HOME:
      Target = FMin;
      break;
    case VK_END:
      Target = FMax;
      break;
    default:
      return;
  }
  Key = 0;
  SetPosition(int32_t(std::clamp<int64_t>(Target, FMin, FMax)));
}

bool TTrackBar::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Integer division ignores partial notches: a delta of 60 moves nothing, 240 moves two lines
  // down in value (away from the user, like Up).
  const int64_t Target = int64_t(FPosition) - int64_t(WheelDelta / WHEEL_DELTA) * FLineSize;
  SetPosition(int32_t(std::clamp<int64_t>(Target, FMin, FMax)));
  return true;
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // SetFocus and the base MouseDown may run handlers; Alive() is checked after each before any
  // member is touched.
  TObjectProtector Protector(this);
  if (CanFocus() && !Focused()) SetFocus();
  if (!Protector.Alive()) return;
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Protector.Alive()) return;
  const RECT Thumb = ThumbRect();
  // Only x is tested, so a press anywhere in the thumb's columns starts a drag; FDragOffset keeps
  // the thumb from jumping to the pointer.
  if (FSliderVisible && X >= Thumb.left && X < Thumb.right) {
    FDraggingThumb = true;
    FDragOffset = ValueToX(FPosition) - X;
    Invalidate();
    return;
  }
  // On the channel beside the thumb: a page towards the mouse now, and more while held.
  FPaging = true;
  FPagePoint = POINT{X, Y};
  // The first step happens at once; the timer starts only if the thumb has not yet reached the
  // pointer and paging was not stopped meanwhile.
  if (PageTowardsMouse() && Protector.Alive() && FPaging && HandleAllocated())
    FRepeatTimer = SetTimer(HandleIfAllocated(), RepeatTimerId, FirstRepeat, nullptr);
}

bool TTrackBar::PageTowardsMouse() {
  // MouseMove updates FPagePoint, so the target follows the pointer. Position 2, target 9,
  // PageSize 2 steps to 4 and returns true; from 8 it stops at 9 and returns false.
  const int32_t Target = XToValue(FPagePoint.x);
  if (Target == FPosition) return false;
  const int64_t Step = Target > FPosition ? FPageSize : -int64_t(FPageSize);
  int64_t Next = int64_t(FPosition) + Step;
  // Never past the point the mouse holds.
  Next = Step > 0 ? std::min<int64_t>(Next, Target) : std::max<int64_t>(Next, Target);
  SetPosition(int32_t(std::clamp<int64_t>(Next, FMin, FMax)));
  return FPosition != Target;
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Every move sets the position; XToValue clamps it to the range.
  if (FDraggingThumb) SetPosition(XToValue(X + FDragOffset));
  if (FPaging) FPagePoint = POINT{X, Y};
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Only the left button ends a drag or paging.
  if (Button == mbLeft) StopTracking();
}

void TTrackBar::StopTracking() {
  if (FRepeatTimer && HandleAllocated()) KillTimer(HandleIfAllocated(), RepeatTimerId);
  FRepeatTimer = 0;
  FPaging = false;
  if (FDraggingThumb) {
    FDraggingThumb = false;
    Invalidate();
  }
}

void TTrackBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Asks the dialog manager to pass arrow keys on to KeyDown; the base is not called.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_TIMER:
      // Each tick kills the timer and re-arms it with NextRepeat, so the first wait is 400 ms and
      // later ones 100 ms; timers with other ids go to the base.
      if (Message.WParam == RepeatTimerId) {
        if (FPaging && HandleAllocated()) {
          KillTimer(HandleIfAllocated(), RepeatTimerId);
          FRepeatTimer = 0;
          TObjectProtector Protector(this);
          if (PageTowardsMouse() && Protector.Alive() && FPaging && HandleAllocated())
            FRepeatTimer = SetTimer(HandleIfAllocated(), RepeatTimerId, NextRepeat, nullptr);
        }
        return;
      }
      break;
    case WM_CANCELMODE:
    // Losing capture or mouse mode stops tracking; the message still reaches the base.
    case WM_CAPTURECHANGED:
      StopTracking();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle comes and goes.
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      // The thumb's outline colour depends on Enabled.
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}
