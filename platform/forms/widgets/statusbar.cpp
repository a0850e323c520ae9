/*
 * Backs the status bar with the common-controls status window. Every panel setter, and Add, calls
 * TStatusBar::UpdatePanels, which rebuilds all parts and their texts from the panel list whenever
 * a window exists. CreateWnd calls it again, so a recreated window gets its parts back. The
 * collection owns the panels through unique pointers, and each panel reaches its bar through
 * FOwner.
 */
#include "platform/forms/widgets/statusbar.h"

#include <algorithm>

#include "platform/forms/commctrl/commctrl.h"
#include "platform/forms/core/form.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TStatusBar)

// ---- TStatusPanel ------------------------------------------------------------------------------

void TStatusPanel::SetWidth(int32_t Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  // Any change rebuilds every part; while the bar has no window, UpdatePanels returns at once.
  FOwner->UpdatePanels();
}

void TStatusPanel::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  FOwner->UpdatePanels();
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  FOwner->UpdatePanels();
}

int TStatusPanel::Index() const {
  // A linear search that gives -1 when the panel is not in its bar's collection.
  return FOwner->Panels()->IndexOf(this);
}

// ---- TStatusPanels -----------------------------------------------------------------------------

TStatusPanel* TStatusPanels::Add() {
  FItems.push_back(std::make_unique<TStatusPanel>(FOwner));
  FOwner->UpdatePanels();
  return FItems.back().get();
}

int TStatusPanels::IndexOf(const TStatusPanel* Panel) const {
  for (size_t Index = 0; Index < FItems.size(); ++Index)
    if (FItems[Index].get() == Panel) return int(Index);
  return -1;
}

// ---- TStatusBar --------------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 150, 19);
  // The bar is aligned to the bottom of its parent by default.
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  // The grip is a window style, so the window is made again.
  RecreateWnd();
}

void TStatusBar::CreateParams(TCreateParams& Params) {
  const INITCOMMONCONTROLSEX Init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  // InitCommonControlsEx registers the bar classes, and the older InitCommonControls is the
  // fallback when it fails.
  if (!InitCommonControlsEx(&Init)) InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, STATUSCLASSNAME);
  auto* Form = dynamic_cast<TCustomForm*>(Parent());
  const bool Grip =
      FSizeGrip && Form && (Form->BorderStyle() == bsSizeable || Form->BorderStyle() == bsSizeToolWin);
  Params.Style |= Grip ? SBARS_SIZEGRIP : CCS_TOP;
  Params.WindowClass.style &= ~UINT(CS_HREDRAW);
}

void TStatusBar::CreateWnd() {
  TWinControl::CreateWnd();
  // A new window starts with no parts, so they are set again each time the window is made.
  UpdatePanels();
}

void TStatusBar::UpdatePanels() {
  HWND Window = HandleIfAllocated();
  if (!Window) return;
  // The count is capped one below SB_MAXPARTS.
  const int Count = std::min(FPanels->Count(), SB_MAXPARTS - 1);
  // With no panels, the bar becomes a single part spanning its whole width, with empty text.
  if (Count == 0) {
    const int Whole = -1;
    SendMessageA(Window, SB_SETPARTS, 1, LPARAM(&Whole));
    SendMessageA(Window, SB_SETTEXT, 0, LPARAM(""));
    return;
  }
  // Each entry is a part's right edge, and the last stays -1 so that part runs to the bar's right
  // edge; the last panel's Width is therefore not used. Example: widths 50, 80 and 100 give edges
  // 50, 130 and -1.
  std::vector<int> Edges(size_t(Count), -1);
  int Right = 0;
  for (int Index = 0; Index + 1 < Count; ++Index) {
    Right += FPanels->Items(Index)->Width();
    Edges[size_t(Index)] = Right;
  }
  SendMessageA(Window, SB_SETPARTS, WPARAM(Count), LPARAM(Edges.data()));
  for (int Index = 0; Index < Count; ++Index) {
    const TStatusPanel* Panel = FPanels->Items(Index);
    WPARAM Flags = WPARAM(Index);
    // The part index is in the low bits of Flags. Any other bevel sets neither flag and keeps the
    // control's default border.
    if (Panel->Bevel() == pbNone) Flags |= SBT_NOBORDERS;
    if (Panel->Bevel() == pbRaised) Flags |= SBT_POPOUT;
    SendMessageA(Window, SB_SETTEXT, Flags, LPARAM(Panel->Text().c_str()));
  }
}
