/*
 * Runs a splitter drag from MouseDown until MouseUp or a cancel. MouseDown finds the control to
 * resize, records the start point and size, and works out the largest allowed size. It also sets
 * up the shared state: a parent DC and brush for the inverted line, a keyboard hook, and the
 * file-wide pointer that lets Escape reach this splitter. MouseMove turns the mouse position into
 * a clamped size and either moves the line or resizes at once. StopSizing tears all of it down in
 * one place for release, cancel, hiding, destruction and removal of the resized control.
 */
#include "platform/forms/widgets/splitter.h"

#include <algorithm>

#include "platform/forms/core/wincontrol.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TSplitter)

namespace {

// The splitter being dragged: Escape reaches it through a keyboard hook, since the keys go to
// whatever control has the focus.
TSplitter* GDraggedSplitter = nullptr;

LRESULT EscapeHook(int Code, WPARAM WParam, LPARAM LParam) {
  // A key going down (bit 31 of lParam clear) that is Escape ends the drag and is swallowed.
  if (Code >= 0 && WParam == VK_ESCAPE && (LParam & (LPARAM(1) << 31)) == 0 && GDraggedSplitter) {
    // CancelDrag goes through StopSizing, which clears GDraggedSplitter and removes this hook.
    GDraggedSplitter->CancelDrag();
    return 1;
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// An 8 x 8 checkerboard: inverted through it, the line shows as a hatch over any picture.
HBRUSH MakeHatchBrush() {
  WORD Rows[8];
  for (int Row = 0; Row < 8; ++Row) Rows[Row] = (Row % 2) ? 0xAAAA : 0x5555;
  // A one-bit 8 x 8 bitmap, one WORD per row, since rows of a monochrome bitmap are padded to 16
  // bits.
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Rows);
  HBRUSH Brush = CreatePatternBrush(Pattern);
  DeleteObject(Pattern);
  return Brush;
}

}  // namespace

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  FAlign = alLeft;
  FCursor = crHSplit;
  SetBounds(0, 0, 3, 100);
}

TSplitter::~TSplitter() {
  // A drag still running here would leave the hook, DC, brush and global pointer behind.
  // StopSizing(false) releases them without resizing anything.
  if (FDragging) StopSizing(false);
}

void TSplitter::BeforeDestruction() {
  if (FDragging) StopSizing(false);
  TGraphicControl::BeforeDestruction();
}

void TSplitter::SetBeveled(bool Value) {
  if (FBeveled == Value) return;
  FBeveled = Value;
  Invalidate();
}

TControl* TSplitter::ResizeControl() {
  TWinControl* Parent = this->Parent();
  if (!Parent) return nullptr;
  // A splitter resizes the control aligned as it is that lies against it on the side it is
  // aligned to (a left splitter: the left-aligned control whose right edge touches it); one that
  // is not aligned to a side resizes nothing.
  if (FAlign != alLeft && FAlign != alRight && FAlign != alTop && FAlign != alBottom) return nullptr;
  for (int Index = 0; Index < Parent->ControlCount(); ++Index) {
    TControl* Control = Parent->Controls(Index);
    if (Control == this || !Control->Visible() || Control->Align() != FAlign) continue;
    const RECT R = Control->BoundsRect();
    // Example: a left splitter at Left 100 picks the left-aligned control whose right edge is 100.
    // A right splitter at Left 300 with Width 3 picks the right-aligned control whose left edge is
    // 303.
    const bool Touches = Horizontal() ? (FAlign == alLeft ? R.right == Left() : R.left == Left() + Width())
                                      : (FAlign == alTop ? R.bottom == Top() : R.top == Top() + Height());
    if (Touches) return Control;
  }
  return nullptr;
}

int TSplitter::SizeFor(int X, int Y) const {
  // FDownPos and X, Y are both in the splitter's own coordinates, so the difference is how far the
  // mouse has moved since the press.
  int Split = Horizontal() ? X - FDownPos.x : Y - FDownPos.y;
  // A right or bottom control grows as the splitter moves left or up. Example: a right splitter
  // pressed at X 1 with the mouse now at X -19 gives Split -20, which becomes 20, so the size is
  // FOldSize + 20.
  if (FAlign == alRight || FAlign == alBottom) Split = -Split;
  return FOldSize + Split;
}

bool TSplitter::CanResizeTo(int& NewSize) {
  bool Accept = true;
  // The handler may change NewSize or set Accept to false, and MouseMove goes on with the changed
  // value.
  if (OnCanResize) OnCanResize(this, NewSize, Accept);
  return Accept;
}

RECT TSplitter::LineRect() const {
  // Where the splitter will stand once the control has FNewSize.
  int Offset = FNewSize - FOldSize;
  // This is the same reversal as in SizeFor: a right or bottom splitter moves opposite to its
  // control's growth.
  if (FAlign == alRight || FAlign == alBottom) Offset = -Offset;
  RECT R = BoundsRect();
  if (Horizontal())
    OffsetRect(&R, Offset, 0);
  else
    OffsetRect(&R, 0, Offset);
  return R;
}

void TSplitter::ToggleLine() {
  if (!FLineDC) return;
  const RECT R = LineRect();
  HGDIOBJ Old = SelectObject(FLineDC, FLineBrush);
  // PATINVERT XORs the brush onto the screen, so a second call on the same rectangle restores it.
  // FLineShown tracks which of the two states is showing.
  PatBlt(FLineDC, R.left, R.top, R.right - R.left, R.bottom - R.top, PATINVERT);
  SelectObject(FLineDC, Old);
  FLineShown = !FLineShown;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // Only a left press on an enabled splitter that is not already dragging starts a drag.
  if (Button != mbLeft || FDragging || !Enabled()) return;
  FControl = ResizeControl();
  TWinControl* Parent = this->Parent();
  if (!FControl || !Parent) return;
  FDownPos = POINT{X, Y};
  FOldSize = Horizontal() ? FControl->Width() : FControl->Height();
  FNewSize = FOldSize;
  // The control may grow until the controls aligned beside it and MinSize for the rest fill
  // the parent.
  const RECT Client = Parent->ClientRect();
  // Example: client width 400, MinSize 30, a 100-pixel left panel and this 3-pixel splitter give
  // 400 - 30 - 100 - 3 + 100 = 367. The splitter itself counts in the loop, and adding FOldSize
  // back undoes the subtraction of the resized control.
  FMaxSize = (Horizontal() ? Client.right - Client.left : Client.bottom - Client.top) - FMinSize;
  for (int Index = 0; Index < Parent->ControlCount(); ++Index) {
    TControl* Control = Parent->Controls(Index);
    if (!Control->Visible()) continue;
    const bool SameAxis = Horizontal() ? (Control->Align() == alLeft || Control->Align() == alRight)
                                       : (Control->Align() == alTop || Control->Align() == alBottom);
    if (SameAxis) FMaxSize -= Horizontal() ? Control->Width() : Control->Height();
  }
  FMaxSize += FOldSize;
  FDragging = true;
  // If the control is destroyed mid-drag, Notification ends the drag.
  FControl->FreeNotification(this);
  if (FResizeStyle == rsLine || FResizeStyle == rsPattern) {
    if (Parent->HandleAllocated()) {
      // Over the children too: the line crosses the panels beside the splitter.
      FLineDC =
          GetDCEx(Parent->HandleIfAllocated(), nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
      FLineBrush = FResizeStyle == rsPattern ? MakeHatchBrush() : CreateSolidBrush(RGB(255, 255, 255));
      // This first toggle shows the line at the starting position.
      ToggleLine();
    }
  }
  GDraggedSplitter = this;
  // The hook covers this thread only, the thread where the splitter's window messages arrive.
  FEscapeHook = SetWindowsHookExA(WH_KEYBOARD, &EscapeHook, nullptr, GetCurrentThreadId());
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging || !FControl) return;
  // The lower bound min(FMinSize, FOldSize) lets a control that is already smaller than MinSize
  // stay where it is. The upper bound is never below the lower one, as std::clamp requires.
  int Size = std::clamp(SizeFor(X, Y), std::min(FMinSize, FOldSize), std::max(FMaxSize, FMinSize));
  if (!CanResizeTo(Size) || Size == FNewSize) return;
  const bool Shown = FLineShown;
  // The line is erased at its old place before FNewSize changes, since LineRect reads FNewSize,
  // and is then drawn again at the new place.
  if (Shown) ToggleLine();
  FNewSize = Size;
  if (Shown) ToggleLine();
  if (FResizeStyle == rsUpdate) ApplySize(FControl, FNewSize);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft && FDragging) StopSizing(true);
}

void TSplitter::ApplySize(TControl* Control, int Size) {
  if (!Control) return;
  if (Horizontal())
    Control->SetBounds(Control->Left(), Control->Top(), Size, Control->Height());
  else
    Control->SetBounds(Control->Left(), Control->Top(), Control->Width(), Size);
  // Update repaints the parent at once, so a live resize keeps up with the mouse.
  if (TWinControl* Parent = this->Parent()) Parent->Update();
}

void TSplitter::CancelDrag() {
  if (!FDragging) return;
  // StopSizing clears FControl, so the control is kept here for the restore.
  TControl* Control = FControl;
  StopSizing(false);
  // Only rsUpdate has already changed the control during the drag; the other styles left it
  // untouched.
  if (FResizeStyle == rsUpdate) ApplySize(Control, FOldSize);
  FNewSize = FOldSize;
}

void TSplitter::StopSizing(bool Apply) {
  // The line is erased while the DC is still held.
  if (FLineShown) ToggleLine();
  if (FLineDC && Parent() && Parent()->HandleAllocated()) ReleaseDC(Parent()->HandleIfAllocated(), FLineDC);
  FLineDC = nullptr;
  if (FLineBrush) DeleteObject(FLineBrush);
  FLineBrush = nullptr;
  if (FEscapeHook) UnhookWindowsHookEx(FEscapeHook);
  FEscapeHook = nullptr;
  if (GDraggedSplitter == this) GDraggedSplitter = nullptr;
  FDragging = false;
  if (MouseCapture()) SetMouseCapture(false);
  TControl* Control = FControl;
  FControl = nullptr;
  if (Control) Control->RemoveFreeNotification(this);
  if (!Apply || !Control) return;
  const int Current = Horizontal() ? Control->Width() : Control->Height();
  // With rsUpdate the size is usually applied already, so it is not set twice.
  if (FNewSize != Current) ApplySize(Control, FNewSize);
  // OnMoved compares against the size at the press, so a drag that ends where it began raises
  // nothing.
  if (FNewSize != FOldSize && OnMoved) OnMoved(this);
}

void TSplitter::Paint() {
  TCanvas* C = Canvas();
  RECT R = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  if (FBeveled) {
    // For a left or right splitter, the edge rectangle becomes one pixel narrower and two pixels
    // taller on each side. Its top and bottom then fall outside the client area, so only the two
    // long sides show; a top or bottom splitter works the other way round.
    if (Horizontal())
      InflateRect(&R, -1, 2);
    else
      InflateRect(&R, 2, -1);
    DrawEdge(C->Handle(), &R, BDR_RAISEDINNER, BF_RECT);
  }
  if (OnPaint) OnPaint(this);
}

void TSplitter::Loaded() {
  TGraphicControl::Loaded();
  if (!Horizontal() && FCursor == crHSplit) SetCursor(crVSplit);
}

void TSplitter::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl && FDragging) {
    // FControl is cleared first, so StopSizing neither removes a notification from the control
    // being destroyed nor resizes it.
    FControl = nullptr;
    StopSizing(false);
  }
}

void TSplitter::Dispatch(TMessage& Message) {
  // Hiding the splitter mid-drag cancels the drag; showing it does nothing here.
  if (Message.Msg == CM_VISIBLECHANGED && !Message.WParam && FDragging) CancelDrag();
  TGraphicControl::Dispatch(Message);
}
