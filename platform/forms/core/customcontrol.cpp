/*
 * Paints a windowed control through its own canvas: while WM_PAINT is handled the control is
 * marked csCustomPaint, and PaintWindow binds the paint DC to the canvas, calls Paint, then
 * unbinds it.
 */
#include "platform/forms/core/customcontrol.h"

#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TCustomControl)

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    // The window paints through Paint even when it has no windowless children.
    FControlState.Include(csCustomPaint);
    {
      // The guard clears csCustomPaint even when the inherited dispatch throws.
      const TScopeExit AtExit([&] { FControlState.Exclude(csCustomPaint); });
      TWinControl::Dispatch(Message);
    }
    return;
  }
  TWinControl::Dispatch(Message);
}

void TCustomControl::PaintWindow(HDC DC) {
  FCanvas->Lock();
  // Runs even if Paint throws, so the canvas never keeps the paint DC or stays locked once
  // painting ends.
  const TScopeExit AtExit([&] {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
  });
  FCanvas->SetHandle(DC);
  FCanvas->UpdateTextFlags();
  Paint();
}
