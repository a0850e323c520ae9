#include "vcontrols/imaging/vcimager.h"

#include "platform/classes/object.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TvcImagerWinControl)
KORCAM_REGISTER_CLASS(TvcCustomImager)
KORCAM_REGISTER_CLASS(TvcImager)

// --- TvcImagerWinControl ------------------------------------------------------------------------

TvcImagerWinControl::TvcImagerWinControl(TComponent* AOwner)
    : TWinControl(AOwner), FImager(dynamic_cast<TvcCustomImager*>(AOwner)) {
  FControlStyle.Include(csReplicatable);
}

TvcImagerWinControl::~TvcImagerWinControl() {
  // Freed by someone else (its owner's clean-up): the image control forgets it.
  if (FImager && FImager->FFocusWindow == this) FImager->FFocusWindow = nullptr;
}

void TvcImagerWinControl::DoEnter() {
  TWinControl::DoEnter();
  if (FImager) FImager->ImageEnter();
}

void TvcImagerWinControl::DoExit() {
  TWinControl::DoExit();
  if (FImager) FImager->ImageExit();
}

void TvcImagerWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  if (FImager) FImager->ImageKeyDown(Key, Shift);
}

void TvcImagerWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  TWinControl::KeyUp(Key, Shift);
  if (FImager) FImager->ImageKeyUp(Key, Shift);
}

void TvcImagerWinControl::KeyPress(char32_t& Key) {
  TWinControl::KeyPress(Key);
  if (FImager) FImager->ImageKeyPress(Key);
}

// --- TvcCustomImager: life ----------------------------------------------------------------------

TvcCustomImager::TvcCustomImager(TComponent* AOwner) : TvcImagerBase<TGraphicControl>(AOwner) {}

TvcCustomImager::~TvcCustomImager() {
  // The focus window is owned like any component, but it calls back into this control: it goes
  // first, while the control is whole.
  FreeFocusWindow();
}

void TvcCustomImager::BeforeDestruction() {
  // Before the owned components go: the focus window calls back into this control.
  FreeFocusWindow();
  TvcImagerBase<TGraphicControl>::BeforeDestruction();
}

void TvcCustomImager::Notification(TComponent* AComponent, TOperation Operation) {
  TvcImagerBase<TGraphicControl>::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusWindow) FFocusWindow = nullptr;
}

// --- settings -----------------------------------------------------------------------------------

void TvcCustomImager::SetFocusable(bool Value) {
  if (FFocusable == Value) return;
  FFocusable = Value;
  if (Value || FTabStop) {
    EnsureFocusWindow();
    FFocusWindow->SetTabStop(FTabStop);
  } else {
    FreeFocusWindow();
  }
}

void TvcCustomImager::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (Value || FFocusable) {
    EnsureFocusWindow();
    FFocusWindow->SetTabStop(Value);
  } else {
    FreeFocusWindow();
  }
}

void TvcCustomImager::SetTabOrder(int32_t Value) {
  if (FTabOrder == Value) return;
  FTabOrder = Value;
  if (FFocusable) {
    EnsureFocusWindow();
    FFocusWindow->SetTabOrder(TTabOrder(Value));
  } else {
    FreeFocusWindow();
  }
}

// --- the focus window ---------------------------------------------------------------------------

TvcImagerWinControl* TvcCustomImager::CreateFocusControl() {
  auto* Window = new TvcImagerWinControl(this);
  Window->SetVisible(true);
  Window->SetBounds(0, 0, 0, 0);
  Window->SetParent(Parent());
  Window->SetTabStop(FTabStop);
  return Window;
}

void TvcCustomImager::EnsureFocusWindow() {
  if (!FFocusWindow) FFocusWindow = CreateFocusControl();
}

void TvcCustomImager::FreeFocusWindow() {
  TvcImagerWinControl* Window = FFocusWindow;
  if (!Window) return;
  FFocusWindow = nullptr;
  Window->DetachImager();
  Window->Free();
}

void TvcCustomImager::SetParent(TWinControl* AParent) {
  TvcImagerBase<TGraphicControl>::SetParent(AParent);
  // The focus window lives beside the image, so it moves with it.
  if (FFocusWindow) FFocusWindow->SetParent(AParent);
}

void TvcCustomImager::FocusImage() {
  if (FFocusWindow && FFocusWindow->CanFocus()) FFocusWindow->SetFocus();
}

void TvcCustomImager::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TvcImagerBase<TGraphicControl>::MouseDown(Button, Shift, X, Y);
  FocusImage();
}

void TvcCustomImager::FocusChanged(bool Entering) {
  try {
    // The handler may free the image: there is no focus left to show then.
    TObjectProtector Protect(this);
    TNotifyEvent& Event = Entering ? OnEnter : OnExit;
    if (Event) Event(this);
    if (!Protect.Alive()) return;
    FShowingFocus = Entering;
    Invalidate();
  } catch (...) {
    // Focus changes arrive from the window system, which cannot take an exception.
  }
}

void TvcCustomImager::ImageEnter() {
  FocusChanged(true);
}

void TvcCustomImager::ImageExit() {
  FocusChanged(false);
}

void TvcCustomImager::ImageKeyDown(WORD& Key, TShiftState Shift) {
  // The handler may free the image; the chord then has nothing left to act on.
  TObjectProtector Protect(this);
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  if (!Protect.Alive()) return;
  if (Key == VK_INSERT && Shift.Contains(ssShift))
    PasteFromClipboard();
  else if (Key == VK_INSERT && Shift.Contains(ssCtrl))
    CopyToClipboard();
  else if (Key == VK_DELETE && Shift.Contains(ssShift))
    CutToClipboard();
}

void TvcCustomImager::ImageKeyPress(char32_t& Key) {
  TObjectProtector Protect(this);
  if (OnKeyPress) OnKeyPress(this, Key);
  if (!Protect.Alive()) return;
  switch (Key) {
    case 3:
      CopyToClipboard();
      break;
    case 22:
      PasteFromClipboard();
      break;
    case 24:
      CutToClipboard();
      break;
    default:
      break;
  }
}

void TvcCustomImager::ImageKeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

// --- clipboard ----------------------------------------------------------------------------------

void TvcCustomImager::CopyToClipboard() {
  // No processed picture, nothing to copy: a bitmap of no pixels would only push out what the
  // clipboard held.
  if (FWorkBitmap->Empty()) return;
  TBitmap Bitmap;
  FWorkBitmap->AssignToBitmap(&Bitmap);
  Clipboard()->Assign(&Bitmap);
}

void TvcCustomImager::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_BITMAP)) return;
  TBitmap* Bitmap = FPicture->Bitmap();
  Bitmap->Assign(Clipboard());
  Bitmap->SetTransparent(FTransparent);
}

void TvcCustomImager::CutToClipboard() {
  if (!FPicture->Graphic()) return;
  // A picture that could not be copied (no processed picture of it yet, as in a control of no
  // size that scales first) is kept rather than lost.
  if (FWorkBitmap->Empty() && !PictureEmpty()) return;
  CopyToClipboard();
  FPicture->SetGraphic(nullptr);
}

// --- painting -----------------------------------------------------------------------------------

void TvcCustomImager::Invalidate() {
  if (FBoundsChanging) return;
  InvalidateOnParent(true);
}
