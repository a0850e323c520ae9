/*
 * Shows the processed picture in a control with its own window: the work bitmap is resized to fit
 * and the effects re-run, its own window and, when transparent, the parent are invalidated, and
 * background erasing is skipped when transparent or inside a TCustomGrid parent.
 */
#include "vcontrols/imaging/vcdbimager.h"

#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vcwindows.h"

KORCAM_REGISTER_CLASS(TvcDBCustomImager)

TvcDBCustomImager::TvcDBCustomImager(TComponent* AOwner) : TvcImagerBase<TCustomControl>(AOwner) {
  SetParentColor(false);
  SetColor(clWindow);
}

void TvcDBCustomImager::ResizeWorkBitmap() {
  // An empty picture returns here, so the work bitmap keeps its last pixels.
  if (Loading() || PictureEmpty()) return;
  // RefreshEffects calls back here when the work bitmap is empty; during that inner call only the
  // effects run, which stops the recursion.
  if (FResizing) {
    FBitmapOptions->ApplyEffects();
    return;
  }
  const SIZE Extent = WorkBitmapExtent(FPreProcess, FDrawStyle, FBitmapOptions->Rotation()->Angle(),
                                       SIZE{FPicture->Width(), FPicture->Height()}, SIZE{Width(), Height()});
  FWorkBitmap->EnsureSize(Extent.cx, Extent.cy);
  {
    FResizing = true;
    // The flag clears even if the effects throw, so later resizes are not skipped.
    TScopeExit Restore([this] { FResizing = false; });
    RefreshEffects();
  }
  UpdateAutoSize();
}

void TvcDBCustomImager::BitmapOptionsChanged(TObject* Sender) {
  Invalidate();
  TvcImagerBase<TCustomControl>::BitmapOptionsChanged(Sender);
}

void TvcDBCustomImager::PictureChanged(TObject* Sender) {
  if (FBitmapOptions->Running()) return;
  Invalidate();
  TvcImagerBase<TCustomControl>::PictureChanged(Sender);
}

void TvcDBCustomImager::Invalidate() {
  // Skipped while SetBounds runs; it erases the vacated area and updates afterwards.
  if (FBoundsChanging || !HandleAllocated()) return;
  InvalidateRect(Handle(), nullptr, FALSE);
  if (FTransparent) InvalidateOnParent(true);
}

void TvcDBCustomImager::CreateWnd() {
  // A transparent image shows what its parent paints beneath it, so the parent must paint there.
  if (FTransparent && FParent && FParent->HandleAllocated()) RemoveClipChildren(FParent);
  TvcImagerBase<TCustomControl>::CreateWnd();
}

void TvcDBCustomImager::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND &&
      (FTransparent || (FParent && IsClassNamed(&FParent->ClassType(), "TCustomGrid")))) {
    // The picture covers the window; beneath a transparent one the parent's pixels stay.
    Message.Result = 1;
    return;
  }
  TvcImagerBase<TCustomControl>::Dispatch(Message);
}

void TvcDBCustomImager::DoEnter() {
  TvcImagerBase<TCustomControl>::DoEnter();
  Invalidate();
}

void TvcDBCustomImager::DoExit() {
  TvcImagerBase<TCustomControl>::DoExit();
  Invalidate();
}
