// TWinControl: painting. The window paints itself (PaintWindow), then its windowless children on
// the same device context, bottom first; windowed children paint in their own WM_PAINT. Opaque
// windowless children are cut out of the window's own painting, so it does not draw what they
// cover. With DoubleBuffered, the background, the window and its windowless children are drawn
// into a bitmap first (one per window, kept from paint to paint) and copied to the screen in one
// piece. An update that one opaque windowless child covers, with no erase asked for, is painted
// by that child alone: nothing is drawn and then drawn over, so it goes straight to the screen
// (the window's store, which reaches the display only after the paint), without the copy (a
// camera's picture repaints its whole rectangle every frame).

#include "platform/forms/core/paintbuffer.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// Moves the DC's origin so that (DX, DY) of the current coordinates becomes (0, 0).
void MoveWindowOrg(HDC DC, int DX, int DY) {
  POINT P{};
  GetWindowOrgEx(DC, &P);
  SetWindowOrgEx(DC, P.x - DX, P.y - DY, nullptr);
}

}  // namespace

void TWinControl::Invalidate() {
  Perform(CM_INVALIDATE, 0, 0);
}

void TWinControl::CMInvalidate(TMessage& Message) {
  if (FHandle && Message.WParam == 0) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::BringToFront() {
  if (FParent) {
    auto& List = FParent->FWinControls;
    auto Where = std::find(List.begin(), List.end(), this);
    if (Where != List.end()) {
      List.erase(Where);
      List.push_back(this);
    }
  }
  if (FHandle) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack() {
  if (FParent) {
    auto& List = FParent->FWinControls;
    auto Where = std::find(List.begin(), List.end(), this);
    if (Where != List.end()) {
      List.erase(Where);
      List.insert(List.begin(), this);
    }
  }
  if (FHandle) SetWindowPos(FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::WMPaint(TMessage& Message) {
  // A paint inside a buffered paint of the same window (an Update from a handler) paints
  // straight on the screen: the buffer is taken.
  if (!FDoubleBuffered || Message.WParam != 0 || (FPaintBuffer && FPaintBuffer->InUse())) {
    if (!FControlState.Contains(csCustomPaint) && FControls.empty())
      DefaultHandler(Message);
    else
      PaintHandler(Message);
    return;
  }
  if (!FPaintBuffer) FPaintBuffer = std::make_unique<TPaintBuffer>();
  TPaintBuffer& Buffer = *FPaintBuffer;
  PAINTSTRUCT Paint{};
  Buffer.BeginScreenErase();
  HDC DC = BeginPaint(FHandle, &Paint);
  const bool EraseAsked = Buffer.EndScreenErase();
  const TScopeExit Release([&] {
    Message.WParam = 0;
    Buffer.End();
    EndPaint(FHandle, &Paint);
  });
  RECT Client = ClientRect();
  RECT Area{};
  if (!DC || !IntersectRect(&Area, &Paint.rcPaint, &Client)) return;
  if (!EraseAsked && OpaqueChildCovers(Area)) {
    Message.WParam = WPARAM(DC);
    PaintHandler(Message);
    return;
  }
  HDC Memory = Buffer.Begin(Client.right, Client.bottom);
  if (!Memory) return;
  const int Width = Area.right - Area.left, Height = Area.bottom - Area.top;
  // What lies outside the update never reaches the screen, so nothing is painted there.
  const int Saved = SaveDC(Memory);
  IntersectClipRect(Memory, Area.left, Area.top, Area.right, Area.bottom);
  auto FromScreen = [&] {
    BitBlt(Memory, Area.left, Area.top, Width, Height, DC, Area.left, Area.top, SRCCOPY);
  };
  auto Erase = [&] {
    Buffer.BeginErase();
    Perform(WM_ERASEBKGND, WPARAM(Memory), LPARAM(Memory));
    return Buffer.EndErase();
  };
  // The buffer starts as what is on the screen, so a control that paints only part of itself
  // (or nothing where it is transparent) keeps the rest. An erase that fills the area makes
  // that copy useless; whether it will is known from the last paint and checked after.
  if (!Buffer.EraseFills()) {
    FromScreen();
    Erase();
  } else {
    // No erase asked for: the opaque windowless children paint their own rectangles whole,
    // over what the buffer holds there from the last paint (as a window without a buffer keeps
    // the screen's pixels under them).
    const int Kept = SaveDC(Memory);
    if (!EraseAsked) ExcludeOpaqueChildren(Memory);
    const bool Filled = Erase();
    RestoreDC(Memory, Kept);
    if (!Filled) {
      FromScreen();
      Erase();
    }
  }
  Message.WParam = WPARAM(Memory);
  WMPaint(Message);
  RestoreDC(Memory, Saved);
  BitBlt(DC, Area.left, Area.top, Width, Height, Memory, Area.left, Area.top, SRCCOPY);
}

void TWinControl::PaintHandler(TMessage& Message) {
  HDC DC = Message.DC();
  PAINTSTRUCT Paint{};
  if (!DC) DC = BeginPaint(FHandle, &Paint);
  if (!DC) return;
  const TScopeExit AtExit([&] {
    if (!Message.DC()) EndPaint(FHandle, &Paint);
  });
  int Saved = SaveDC(DC);
  if (ExcludeOpaqueChildren(DC) != NULLREGION) PaintWindow(DC);
  RestoreDC(DC, Saved);
  PaintControls(DC, nullptr);
}

int TWinControl::ExcludeOpaqueChildren(HDC DC) const {
  int Clip = SIMPLEREGION;
  for (TControl* Child : FControls)
    if (Child->Visible() && Child->ControlStyle().Contains(csOpaque)) {
      Clip = ExcludeClipRect(DC, Child->Left(), Child->Top(), Child->Left() + Child->Width(),
                             Child->Top() + Child->Height());
      if (Clip == NULLREGION) break;
    }
  return Clip;
}

bool TWinControl::OpaqueChildCovers(const RECT& Area) const {
  for (TControl* Child : FControls) {
    if (!Child->Visible() || !Child->ControlStyle().Contains(csOpaque)) continue;
    const RECT Bounds = Child->BoundsRect();
    if (Bounds.left <= Area.left && Bounds.top <= Area.top && Bounds.right >= Area.right &&
        Bounds.bottom >= Area.bottom)
      return true;
  }
  return false;
}

void TWinControl::PaintWindow(HDC DC) {}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t Index = 0;
  if (First) {
    auto Where = std::find(FControls.begin(), FControls.end(), First);
    if (Where != FControls.end()) Index = size_t(Where - FControls.begin());
  }
  std::vector<TControl*> Children(FControls.begin() + long(Index), FControls.end());
  for (TControl* Child : Children) {
    if (!Child->Visible()) continue;
    RECT Bounds = Child->BoundsRect();
    if (!RectVisible(DC, &Bounds)) continue;
    if (FControlState.Contains(csPaintCopy)) Child->FControlState.Include(csPaintCopy);
    int Saved = SaveDC(DC);
    MoveWindowOrg(DC, Child->Left(), Child->Top());
    IntersectClipRect(DC, 0, 0, Child->Width(), Child->Height());
    const TScopeExit AtExit([&] {
      RestoreDC(DC, Saved);
      Child->FControlState.Exclude(csPaintCopy);
    });
    Child->Perform(WM_PAINT, WPARAM(DC), 0);
  }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  Message.Result = 1;
  // Under a buffered paint the buffer is erased and copied over the screen, so the screen's own
  // erase would only be painted over.
  if (FPaintBuffer && FPaintBuffer->SkipsScreenErase()) return;
  RECT Client = ClientRect();
  FillRect(Message.DC(), &Client, FBrush->Handle());
  if (FPaintBuffer && FBrush->Style() == bsSolid && !FBrush->Bitmap()) FPaintBuffer->NoteFilled(Message.DC());
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  FControlState.Include(csPaintCopy);
  int Saved = SaveDC(DC);
  MoveWindowOrg(DC, X, Y);
  IntersectClipRect(DC, 0, 0, FWidth, FHeight);
  if (FHandle) {
    const LONG ExStyle = GetWindowLongA(FHandle, GWL_EXSTYLE);
    const LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
    UINT Edge = 0, Flags = 0;
    if (ExStyle & WS_EX_CLIENTEDGE) {
      Edge = EDGE_SUNKEN;
      Flags = BF_RECT | BF_ADJUST;
    } else if (Style & WS_BORDER) {
      Edge = BDR_OUTER;
      Flags = BF_RECT | BF_ADJUST | BF_MONO;
    }
    if (Flags) {
      RECT R{0, 0, FWidth, FHeight};
      DrawEdge(DC, &R, Edge, Flags);
      MoveWindowOrg(DC, R.left, R.top);
      IntersectClipRect(DC, 0, 0, R.right - R.left, R.bottom - R.top);
    }
  }
  const TScopeExit AtExit([&] {
    RestoreDC(DC, Saved);
    FControlState.Exclude(csPaintCopy);
  });
  Perform(WM_ERASEBKGND, WPARAM(DC), 0);
  Perform(WM_PAINT, WPARAM(DC), 0);
  std::vector<TWinControl*> Children = FWinControls;
  for (TWinControl* Child : Children)
    if (Child->Visible()) Child->PaintTo(DC, Child->Left(), Child->Top());
}

void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
  Canvas->Lock();
  const TScopeExit AtExit([&] { Canvas->Unlock(); });
  PaintTo(Canvas->Handle(), X, Y);
}
