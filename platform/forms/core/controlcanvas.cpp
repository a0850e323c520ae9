/*
 * Hands each control canvas a device context on demand and keeps one process-wide list of the
 * canvases that hold a DC they took themselves, so those DCs can be given back all together or per
 * window. CreateHandle takes the DC from the control's own window, or for a windowless control
 * from its parent with the origin moved and clipping narrowed to the control. FreeHandle gives it
 * back and takes the canvas off the list. SetHandle records which DC is bound, so FreeHandle can
 * tell whether the canvas is drawing on its own DC before releasing it.
 */
#include "platform/forms/core/controlcanvas.h"

#include <algorithm>
#include <vector>

#include "platform/forms/core/wincontrol.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiconsts.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TControlCanvas)

namespace {

// Canvases holding a DC they made themselves.
std::vector<TControlCanvas*>& CanvasList() {
  // A function-local static is built on first call, so the list exists before any canvas
  // registers, whatever the order of static initialisation.
  static std::vector<TControlCanvas*> List;
  return List;
}

}  // namespace

TControlCanvas::~TControlCanvas() {
  // Taking the canvas off the list here keeps FreeDeviceContexts from ever reaching a destroyed
  // canvas.
  FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  // A DC taken for the old control belongs to its window or its parent's offset view, so it is
  // dropped before the control changes.
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::SetHandle(HDC Value) {
  // FreeHandle unbinds only when FBound is its own DC, so a paint DC bound here stays in place
  // when the own DC is released.
  FBound = Value;
  TCanvas::SetHandle(Value);
}

void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  // A DC already held is reused; only the binding and the text flags are renewed.
  if (!FDeviceContext) {
    if (auto* Windowed = dynamic_cast<TWinControl*>(FControl)) {
      FWindowHandle = Windowed->Handle();
      FDeviceContext = GetDC(FWindowHandle);
    } else {
      TWinControl* Parent = FControl->Parent();
      if (!Parent) throw EInvalidOperation("Control '" + FControl->Name() + "' has no parent window");
      FWindowHandle = Parent->Handle();
      FDeviceContext = GetDC(FWindowHandle);
      // Example: a control at Left 10, Top 20, Width 50, Height 30 draws at (0,0) onto parent
      // pixel (10,20) and is clipped to the parent area from x 10 to 60 and y 20 to 50.
      SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
      IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
    // The canvas is listed only after a DC was obtained, so the list holds only canvases that have
    // a DC to release.
    if (!FDeviceContext) throw EOutOfResources(SOutOfResources);
    CanvasList().push_back(this);
  }
  SetHandle(FDeviceContext);
  UpdateTextFlags();
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  if (FBound == FDeviceContext) SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  FWindowHandle = nullptr;
  auto& List = CanvasList();
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

void TControlCanvas::UpdateTextFlags() {
  if (!FControl) return;
  // The RTL bit is cleared and then set again only for right-to-left reading; all other text flags
  // keep their values.
  int32_t Flags = TextFlags() & ~int32_t(ETO_RTLREADING);
  if (FControl->UseRightToLeftReading()) Flags |= int32_t(ETO_RTLREADING);
  SetTextFlags(Flags);
}

void FreeDeviceContexts() {
  // The loop works on a copy because FreeHandle erases from the shared list while it runs.
  std::vector<TControlCanvas*> List = CanvasList();
  for (TControlCanvas* Canvas : List) Canvas->FreeHandle();
}

void FreeDeviceContext(HWND Window) {
  std::vector<TControlCanvas*> List = CanvasList();
  for (TControlCanvas* Canvas : List)
    if (Canvas->WindowHandle() == Window) Canvas->FreeHandle();
}
