/*
 * Gives a windowless control a canvas bound to itself and turns the WM_PAINT its parent sends into
 * a call of Paint on the device context that message carries, which the canvas holds only while
 * Paint runs.
 */
#include "platform/forms/core/graphiccontrol.h"

#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    WMPaint(Message);
    return;
  }
  TControl::Dispatch(Message);
}

void TGraphicControl::WMPaint(TMessage& Message) {
  // Only the parent's painting sends this, with its DC set up for this control.
  if (!Message.DC()) return;
  FCanvas->Lock();
  // The DC is taken off the canvas before the unlock, even when Paint throws, so the canvas never
  // keeps the message's DC after this paint.
  const TScopeExit AtExit([&] {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
  });
  FCanvas->SetHandle(Message.DC());
  FCanvas->UpdateTextFlags();
  Paint();
}
