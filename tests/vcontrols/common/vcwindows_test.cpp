// The window-side helpers: what the invalidation routines leave to be painted, the region of a
// control's opaque children, the slide animation's steps, and the input readings.

#include "vcontrols/common/vcwindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/core/customcontrol.h"
#include "platform/forms/core/graphiccontrol.h"
#include "platform/gdi/region.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "tests/vcontrols/imaging/imager_support.h"

// A windowless child that may be see-through, known to the region routine by its published
// "Transparent".
class TSeeThroughShape : public TGraphicControl {
  KORCAM_CLASS(TSeeThroughShape, TGraphicControl)

 public:
  explicit TSeeThroughShape(TComponent* AOwner) : TGraphicControl(AOwner) {}
  PLAIN_PROPERTY(bool, Transparent, false)
};
KORCAM_REGISTER_CLASS(TSeeThroughShape)

// A windowed control that notes every left edge it is given.
class TMoveRecorder : public TCustomControl {
  KORCAM_CLASS(TMoveRecorder, TCustomControl)

 public:
  explicit TMoveRecorder(TComponent* AOwner) : TCustomControl(AOwner) {}
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    Lefts.push_back(ALeft);
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  }
  std::vector<int32_t> Lefts;
};
KORCAM_REGISTER_CLASS(TMoveRecorder)

namespace {

class VcWindowsTest : public TImagerTest {
 protected:
  template <class T>
  T* Add(TWinControl* Parent, RECT Bounds) {
    auto* Control = new T(Form);
    Control->SetParent(Parent);
    Control->SetBoundsRect(Bounds);
    return Control;
  }

  // Shows the form and paints everything, so that no window has anything left to paint.
  void ShowPainted() {
    Form->Show();
    Pump();
  }

  static bool NeedsPaint(TWinControl* Control) {
    RECT Unused;
    return GetUpdateRect(Control->Handle(), &Unused, FALSE) != FALSE;
  }
};

TEST_F(VcWindowsTest, InvalidationReachesTheWindowsItNames) {
  // A and B overlap, B has a child of its own, C stands apart; A and C have children too.
  auto* A = Add<TCustomControl>(Form, RECT{0, 0, 50, 50});
  auto* AChild = Add<TCustomControl>(A, RECT{5, 5, 15, 15});
  auto* B = Add<TCustomControl>(Form, RECT{40, 40, 90, 90});
  auto* BChild = Add<TCustomControl>(B, RECT{30, 30, 45, 45});  // far from A itself
  auto* C = Add<TCustomControl>(Form, RECT{120, 100, 160, 140});
  auto* CChild = Add<TCustomControl>(C, RECT{0, 0, 10, 10});
  const std::vector<TWinControl*> All = {Form, A, AChild, B, BChild, C, CChild};
  // Windows that clip their children: invalidating one does not reach into its children.
  for (TWinControl* Control : All)
    SetWindowLong(Control->Handle(), GWL_STYLE,
                  LONG(DWORD(GetWindowLong(Control->Handle(), GWL_STYLE)) | WS_CLIPCHILDREN));
  ShowPainted();
  const auto Painted = [&] {
    std::vector<std::string> Result;
    const char* Names[] = {"form", "a", "aChild", "b", "bChild", "c", "cChild"};
    for (size_t I = 0; I < All.size(); ++I)
      if (NeedsPaint(All[I])) Result.push_back(Names[I]);
    return Result;
  };
  ASSERT_TRUE(Painted().empty());

  InvalidateWindowTree(B->Handle());
  EXPECT_EQ(Painted(), (std::vector<std::string>{"b", "bChild"}));
  Pump();

  // Every child window of the form whose rectangle meets A's, with its whole tree: A itself and
  // B (even B's child, which does not meet A), never the form.
  InvalidateOverlappingChildren(Form->Handle(), A->Handle());
  EXPECT_EQ(Painted(), (std::vector<std::string>{"a", "aChild", "b", "bChild"}));
  Pump();

  // A windowless control's place on its parent, and nothing for a control without a parent.
  auto* Shape = Add<TSeeThroughShape>(C, RECT{12, 14, 30, 20});
  Pump();
  InvalidateInParent(Shape, false);
  RECT Update{};
  ASSERT_TRUE(GetUpdateRect(C->Handle(), &Update, FALSE));
  EXPECT_EQ(Update, (RECT{12, 14, 30, 20}));
  EXPECT_EQ(Painted(), (std::vector<std::string>{"c"}));
  Pump();
  TSeeThroughShape Loose(nullptr);
  InvalidateInParent(&Loose, true);
  EXPECT_TRUE(Painted().empty());
}

TEST_F(VcWindowsTest, RemoveClipChildrenClearsOnlyThatStyle) {
  auto* Panel = Add<TCustomControl>(Form, RECT{0, 0, 40, 40});
  HWND Window = Panel->Handle();
  const DWORD Style = DWORD(GetWindowLong(Window, GWL_STYLE)) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  SetWindowLong(Window, GWL_STYLE, LONG(Style));
  RemoveClipChildren(Panel);
  EXPECT_EQ(DWORD(GetWindowLong(Window, GWL_STYLE)), Style & ~WS_CLIPCHILDREN);
}

TEST_F(VcWindowsTest, CombineChildRegionsTakesOpaqueChildrenOnly) {
  Form->SetBorderStyle(bsNone);
  auto* Panel = Add<TCustomControl>(Form, RECT{20, 10, 120, 90});  // 100 x 80
  Add<TSeeThroughShape>(Panel, RECT{0, 0, 20, 20})->SetTransparent(true);
  Add<TSeeThroughShape>(Panel, RECT{30, 0, 50, 20});
  Add<TSeeThroughShape>(Panel, RECT{90, 70, 130, 100});  // sticks out: cut at 100 x 80
  Add<TCustomControl>(Panel, RECT{0, 40, 10, 50});       // windowed: its window rectangle
  Add<TGraphicControl>(Panel, RECT{60, 40, 70, 50});     // no "Transparent" at all: opaque
  ShowPainted();

  HRGN Region = CreateRectRgn(0, 0, 0, 0);
  CombineChildRegions(Panel, Region, POINT{5, 7}, RGN_OR);
  struct TProbe {
    const char* Name;
    int X, Y;
    bool Inside;
  } Probes[] = {
      {"transparent child left out", 5 + 10, 7 + 10, false},
      {"opaque child, moved by the offset", 5 + 30, 7 + 0, true},
      {"opaque child's last pixel", 5 + 49, 7 + 19, true},
      {"right of the opaque child", 5 + 50, 7 + 10, false},
      {"child cut at the panel's width", 5 + 99, 7 + 79, true},
      {"past the panel's width", 5 + 100, 7 + 75, false},
      {"past the panel's height", 5 + 95, 7 + 80, false},
      {"windowed child", 5 + 0, 7 + 40, true},
      {"windowed child's last pixel", 5 + 9, 7 + 49, true},
      {"child without the property", 5 + 65, 7 + 45, true},
      {"the panel itself is not part", 5 + 25, 7 + 60, false},
  };
  for (const TProbe& Probe : Probes) {
    SCOPED_TRACE(Probe.Name);
    EXPECT_EQ(PtInRegion(Region, Probe.X, Probe.Y) != FALSE, Probe.Inside);
  }

  // Another mode works on what the region already holds.
  HRGN Whole = CreateRectRgn(0, 0, 200, 200);
  CombineChildRegions(Panel, Whole, POINT{0, 0}, RGN_DIFF);
  EXPECT_FALSE(PtInRegion(Whole, 35, 5));
  EXPECT_TRUE(PtInRegion(Whole, 10, 10));
  DeleteObject(Whole);
  DeleteObject(Region);
}

TEST_F(VcWindowsTest, AnimateControlsStepsEveryEdge) {
  FClock->SetSleepAdvances(true);
  struct TCase {
    const char* Name;
    int32_t Steps;
    RECT Start, End;
    std::vector<int32_t> Lefts;  // the left edge handed out at each step
  } Cases[] = {
      {"four steps to the right", 4, {0, 0, 20, 10}, {100, 0, 120, 10}, {25, 50, 75, 100}},
      // Truncation toward zero: 100 - 33.3 is 67, not 66.
      {"three steps to the left", 3, {100, 0, 120, 10}, {0, 0, 20, 10}, {67, 34, 0}},
      {"one step jumps", 1, {5, 0, 20, 10}, {-7, 0, 20, 10}, {-7}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSeeThroughShape Shape(nullptr);
    std::vector<TvcAnimationEntry> Entries(1);
    Entries[0].First = TvcAnimationPlacement{&Shape, C.Start, {}, C.End};
    std::vector<int32_t> Lefts;
    AnimateControls(Entries, 10, C.Steps, [&](TControl* Control, const RECT& Rect) {
      EXPECT_EQ(Control, &Shape);
      Lefts.push_back(Rect.left);
    });
    EXPECT_EQ(Lefts, C.Lefts);
    EXPECT_EQ(Entries[0].First.Current, C.End);
    EXPECT_EQ(Shape.BoundsRect(), (RECT{0, 0, 0, 0}));  // the callback placed it, not the routine
  }

  // Nothing at all for no steps or no entries.
  std::vector<TvcAnimationEntry> None;
  int Calls = 0;
  AnimateControls(None, 10, 4, [&](TControl*, const RECT&) { ++Calls; });
  TSeeThroughShape Shape(nullptr);
  std::vector<TvcAnimationEntry> One(1);
  One[0].First = TvcAnimationPlacement{&Shape, {0, 0, 1, 1}, {}, {9, 9, 10, 10}};
  AnimateControls(One, 10, 0, [&](TControl*, const RECT&) { ++Calls; });
  EXPECT_EQ(Calls, 0);
}

TEST_F(VcWindowsTest, AnimateControlsMovesRealControlsAndPauses) {
  FClock->SetSleepAdvances(true);
  auto* Button = Add<TMoveRecorder>(Form, RECT{0, 0, 20, 10});
  auto* Panel = Add<TCustomControl>(Form, RECT{0, 10, 20, 10});
  auto* Header = Add<TCustomControl>(Form, RECT{50, 50, 70, 60});
  auto* Growing = Add<TCustomControl>(Form, RECT{50, 60, 70, 60});
  ShowPainted();

  // A button sliding with its panel; a header that stays while its panel grows below it.
  std::vector<TvcAnimationEntry> Entries(2);
  Entries[0].First = TvcAnimationPlacement{Button, Button->BoundsRect(), {}, RECT{100, 0, 120, 10}};
  Entries[0].Second = TvcAnimationPlacement{Panel, Panel->BoundsRect(), {}, RECT{100, 10, 120, 50}};
  Entries[1].First = TvcAnimationPlacement{Header, Header->BoundsRect(), {}, Header->BoundsRect()};
  Entries[1].Second = TvcAnimationPlacement{Growing, Growing->BoundsRect(), {}, RECT{50, 60, 70, 140}};
  Button->Lefts.clear();
  const uint64_t StartTick = FClock->TickCount();
  AnimateControls(Entries, 30, 4);

  EXPECT_EQ(Button->Lefts, (std::vector<int32_t>{25, 50, 75, 100}));
  EXPECT_EQ(Button->BoundsRect(), (RECT{100, 0, 120, 10}));
  EXPECT_EQ(Panel->BoundsRect(), (RECT{100, 10, 120, 50}));
  EXPECT_EQ(Growing->BoundsRect(), (RECT{50, 60, 70, 140}));
  EXPECT_EQ(Entries[1].Second.Current, (RECT{50, 60, 70, 140}));
  // One pause of the interval per step.
  EXPECT_EQ(FClock->TickCount() - StartTick, 4u * 30u);
  // Nothing is left to paint once the slide is over.
  EXPECT_FALSE(NeedsPaint(Growing));
  EXPECT_FALSE(NeedsPaint(Panel));
}

TEST_F(VcWindowsTest, InputReadingsAndTheCommonControlsVersion) {
  struct TCase {
    const char* Name;
    std::vector<int> Down;
    TShiftState Expected;
  } Cases[] = {
      {"nothing held", {}, TShiftState{}},
      {"shift and control", {VK_SHIFT, VK_CONTROL}, TShiftState{ssShift, ssCtrl}},
      {"alt", {VK_MENU}, TShiftState{ssAlt}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    BYTE Keys[256] = {};
    for (int Key : C.Down) Keys[Key] = 0x80;
    Keys[VK_CAPITAL] = 0x01;  // a toggled key that is not held counts for nothing
    SetKeyboardState(Keys);
    EXPECT_EQ(GetShiftStateNow(), C.Expected);
  }

  SetCursorPos(12, 34);
  POINT Cursor{};
  GetCursorPosition(Cursor);
  EXPECT_EQ(Cursor.x, 12);
  EXPECT_EQ(Cursor.y, 34);

  EXPECT_EQ(GetComCtlVersion(), 6u << 16);
  EXPECT_EQ(GetComCtlVersion(), GetComCtlVersion());
}

}  // namespace
