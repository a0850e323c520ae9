#include "vcontrols/common/vcwindows.h"

#include <array>
#include <cmath>

#include "platform/forms/core/application.h"
#include "platform/forms/core/control.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/region.h"
#include "platform/rtl/clock.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vclayout.h"

// --- regions and invalidation -----------------------------------------------------------------

void CombineChildRegions(TWinControl* Control, HRGN Region, POINT Offset, int Mode) {
  if (!Control || !Region) return;
  const POINT Origin = Control->ClientOrigin();
  for (int I = 0; I < Control->ControlCount(); ++I) {
    TControl* Child = Control->Controls(I);
    if (GetOrdPropByName(Child, "Transparent") != 0) continue;
    RECT Rect;
    auto* Windowed = dynamic_cast<TWinControl*>(Child);
    if (Windowed && Windowed->HandleAllocated()) {
      // The window's own rectangle: a window region or a frame may make it differ from the
      // bounds the control keeps.
      GetWindowRect(Windowed->Handle(), &Rect);
      OffsetRect(&Rect, -Origin.x, -Origin.y);
    } else {
      // A child without a window is cut at the control's size (it paints nowhere beyond).
      Rect = Child->BoundsRect();
      Rect.right = Min(Rect.right, Control->Width());
      Rect.bottom = Min(Rect.bottom, Control->Height());
    }
    OffsetRect(&Rect, Offset.x, Offset.y);
    HRGN Part = CreateRectRgn(Rect.left, Rect.top, Rect.right, Rect.bottom);
    CombineRgn(Region, Region, Part, Mode);
    DeleteObject(Part);
  }
}

namespace {

BOOL InvalidateTreeOf(HWND Child, LPARAM) {
  InvalidateWindowTree(Child);
  return TRUE;
}

struct TOverlapSearch {
  RECT Area;
};

BOOL InvalidateIfOverlapping(HWND Child, LPARAM Param) {
  const auto* Search = reinterpret_cast<const TOverlapSearch*>(Param);
  RECT Bounds, Overlap;
  if (GetWindowRect(Child, &Bounds) && IntersectRect(&Overlap, &Bounds, &Search->Area))
    InvalidateWindowTree(Child);
  return TRUE;
}

}  // namespace

void InvalidateWindowTree(HWND Window) {
  if (!IsWindow(Window)) return;
  InvalidateRect(Window, nullptr, FALSE);
  // The enumeration visits the whole tree below the window, and each child walks its own tree
  // again; invalidating twice changes nothing.
  EnumChildWindows(Window, InvalidateTreeOf, 0);
}

void InvalidateOverlappingChildren(HWND Parent, HWND Window) {
  TOverlapSearch Search{};
  if (!IsWindow(Parent) || !GetWindowRect(Window, &Search.Area)) return;
  EnumChildWindows(Parent, InvalidateIfOverlapping, reinterpret_cast<LPARAM>(&Search));
}

void InvalidateInParent(TControl* Control, bool Erase) {
  if (!Control || !Control->Parent() || !Control->Parent()->HandleAllocated()) return;
  const RECT Bounds = Control->BoundsRect();
  InvalidateRect(Control->Parent()->Handle(), &Bounds, Erase ? TRUE : FALSE);
}

void RemoveClipChildren(TWinControl* Control) {
  if (!Control) return;
  HWND Window = Control->Handle();
  SetWindowLong(Window, GWL_STYLE, LONG(DWORD(GetWindowLong(Window, GWL_STYLE)) & ~WS_CLIPCHILDREN));
}

// --- slide animation --------------------------------------------------------------------------

namespace {

int32_t StepEdge(int32_t Start, int32_t End, long double Fraction) {
  return Start + int32_t(std::trunc((End - Start) * Fraction));
}

void ValidateOnParent(TControl* Control, const RECT& Rect) {
  TWinControl* Parent = Control->Parent();
  if (Parent && Parent->HandleAllocated()) ValidateRect(Parent->Handle(), &Rect);
}

// The panel that follows a button is erased as it moves: its old place shows the parent again.
void InvalidateErasing(TControl* Control) {
  auto* Windowed = dynamic_cast<TWinControl*>(Control);
  if (Windowed && Windowed->HandleAllocated())
    InvalidateRect(Windowed->Handle(), nullptr, TRUE);
  else
    InvalidateInParent(Control, true);
}

}  // namespace

void AnimateControls(std::vector<TvcAnimationEntry>& Entries, uint32_t Interval, int32_t Steps,
                     const TvcPlaceControlProc& PlaceControl) {
  if (Entries.empty() || Steps <= 0) return;
  // Where each control stood before the step: [entry][0 first, 1 second].
  std::vector<std::array<RECT, 2>> Before(Entries.size());
  for (int32_t Step = 1; Step <= Steps; ++Step) {
    const long double Fraction = (long double)Step / Steps;
    for (size_t I = 0; I < Entries.size(); ++I) {
      TvcAnimationPlacement* Placements[2] = {&Entries[I].First, &Entries[I].Second};
      for (int P = 0; P < 2; ++P) {
        TvcAnimationPlacement& Placement = *Placements[P];
        if (!Placement.Control) continue;
        Before[I][P] = Placement.Control->BoundsRect();
        Placement.Current = RECT{StepEdge(Placement.Start.left, Placement.End.left, Fraction),
                                 StepEdge(Placement.Start.top, Placement.End.top, Fraction),
                                 StepEdge(Placement.Start.right, Placement.End.right, Fraction),
                                 StepEdge(Placement.Start.bottom, Placement.End.bottom, Fraction)};
        if (PlaceControl)
          PlaceControl(Placement.Control, Placement.Current);
        else
          Placement.Control->SetBoundsRect(Placement.Current);
      }
    }
    // The panels' new places are painted by the panels themselves: the parent need not paint
    // there first, which would flicker.
    for (TvcAnimationEntry& Entry : Entries)
      if (Entry.Second.Control) ValidateOnParent(Entry.Second.Control, Entry.Second.Control->BoundsRect());
    for (size_t I = 0; I < Entries.size(); ++I) {
      TvcAnimationEntry& Entry = Entries[I];
      if (Entry.First.Control) {
        Entry.First.Control->Invalidate();
        Entry.First.Control->Update();
      }
      if (TControl* Second = Entry.Second.Control) {
        InvalidateErasing(Second);
        const RECT& Old = Before[I][1];
        const RECT Now = Second->BoundsRect();
        if (Now.left == Old.left && Now.top == Old.top) {
          ValidateOnParent(Second, Old);
          Second->Update();
        }
      }
    }
    if (Application) Application->ProcessMessages();
    Sleep(Interval);
    if (Application) Application->ProcessMessages();
  }
}

// --- input and the common controls ------------------------------------------------------------

void GetCursorPosition(POINT& Point) {
  GetCursorPos(&Point);
}

TShiftState GetShiftStateNow() {
  TShiftState Result;
  if (GetKeyState(VK_SHIFT) < 0) Result.Include(ssShift);
  if (GetKeyState(VK_MENU) < 0) Result.Include(ssAlt);
  if (GetKeyState(VK_CONTROL) < 0) Result.Include(ssCtrl);
  return Result;
}

namespace {

// Our common-controls layer (image lists, month calendar, date picker) does what version 6.0 of
// the platform's library does, so callers that test for 4.71 features find them.
constexpr uint32_t CommonControlsVersion = 6u << 16 | 0u;

uint32_t ReadCommonControlsVersion() {
  return CommonControlsVersion;
}

}  // namespace

uint32_t GetComCtlVersion() {
  // Kept once read; a failed reading (0) is tried again next time.
  static uint32_t Version = 0;
  if (Version == 0) Version = ReadCommonControlsVersion();
  return Version;
}
