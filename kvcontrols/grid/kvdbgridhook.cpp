// TkvCustomDBGrid: the keyboard hook. A control the grid lays over a cell (a combo, a spin
// edit, a date/time picker) has the focus while the user edits with it, yet Tab, Enter and the
// navigation keys should still move between the grid's cells. One thread keyboard hook, put in
// place when a grid is entered, sees every key first and posts the navigation keys to the grid
// the focused control (or the grid's own in-place editor) sits in: an edit keeps the keys that
// move its caret inside its text, and a control whose drop-down is open keeps every key.

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/edits/kvedit.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/edits/edit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/message.h"
#include "platform/user/user.h"

namespace {

HHOOK GridHook = nullptr;

bool IsKeyDown(int VirtualKey) {
  return GetKeyState(VirtualKey) < 0;
}

bool HasOpenDropDown(TWinControl* Control) {
  if (kvHasChildOutsideClient(Control) || kvReportsDroppedDown(Control)) return true;
  if (auto* Edit = dynamic_cast<TkvDBCustomEdit*>(Control)) return Edit->IsDroppedDown();
  if (auto* Picker = dynamic_cast<TkvDBCustomDateTimePicker*>(Control)) return Picker->GetDroppedDown();
  return false;
}

// Whether an edit keeps Key for its caret (the key is then no grid move).
bool EditKeepsKey(TCustomEdit* Edit, WPARAM Key) {
  const int32_t Start = Edit->SelStart();
  const int32_t Stop = Start + Edit->SelLength();
  const int32_t Length = int32_t(Utf8Length(Edit->Text()));
  switch (Key) {
    case VK_HOME:
    case VK_LEFT: {
      const bool AtStart = Start == 0 && (Stop == 0 || Stop == Length ||
                                          (Stop == 1 && dynamic_cast<TkvCustomMaskEdit*>(Edit)));
      return !AtStart;
    }
    case VK_UP:
    case VK_DOWN:
      return !(Start == 0 && Stop == Length);
    case VK_RIGHT:
      return !((Start == 0 || Start == Stop) && Stop == Length);
    default:
      return false;
  }
}

// The grid an embedded control sits in: the nearest grid up its parents, when that grid is one
// of ours.
TkvCustomDBGrid* TargetGridOf(TWinControl* Control) {
  for (TWinControl* Parent = Control->Parent(); Parent; Parent = Parent->Parent())
    if (Parent->InheritsFrom("TCustomGrid")) return dynamic_cast<TkvCustomDBGrid*>(Parent);
  return nullptr;
}

bool FocusInside(TWinControl* Control) {
  if (!Control->HandleAllocated()) return false;
  const HWND Focus = GetFocus();
  return Focus && (Focus == Control->HandleIfAllocated() || IsChild(Control->HandleIfAllocated(), Focus));
}

LRESULT GridKeyboardHook(int Code, WPARAM Key, LPARAM Flags) {
  const LRESULT Next = CallNextHookEx(GridHook, Code, Key, Flags);
  if (Next == 1 || Code < 0) return Next;
  TWinControl* Control = Screen ? Screen->ActiveControl() : nullptr;
  if (!Control) return Next;
  // The grid reads its own keys. Its in-place editor is an edit in a cell like any other: unless
  // the editor is always shown, it would keep Ctrl+Home/End/Left/Right and the arrows at its
  // text's ends for its caret, so those go by the same rules as for a control laid over a cell.
  if (dynamic_cast<TkvCustomDBGrid*>(Control)) return Next;
  TkvCustomDBGrid* Grid = TargetGridOf(Control);
  if (!Grid || !Grid->HandleAllocated() || !FocusInside(Grid)) return Next;
  const bool Released = (Flags & (LPARAM(1) << 31)) != 0;
  const bool Ctrl = IsKeyDown(VK_CONTROL), Alt = IsKeyDown(VK_MENU);
  if (HasOpenDropDown(Control)) return Next;
  auto Forward = [&] {
    PostMessage(Grid->Handle(), WM_KEYDOWN, Key, 0);
    return LRESULT(1);
  };
  if ((Key == VK_TAB || Key == VK_RETURN) && !Ctrl && !Alt) {
    // A control that takes line breaks (a memo with WantReturns) keeps its Enter, also when the
    // grid turns Enter into Tab: otherwise it could never get a second line.
    if (Key == VK_RETURN && kvGetWantReturnsProp(Control)) return Next;
    if (Released) return 0;
    if (Key == VK_TAB || Grid->KeyOptions().Contains(dgEnterToTab)) return Forward();
    return Next;
  }
  const bool Navigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_LEFT ||
                          Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN || Key == VK_INSERT;
  // Shift+Insert is an edit's paste; with Shift the grid's own editor selects in its text.
  const bool Shift = IsKeyDown(VK_SHIFT);
  if (Shift && (Key == VK_INSERT || dynamic_cast<TInplaceEdit*>(Control))) return Next;
  if (Navigation && !Ctrl && !Alt) {
    if (Released) return 0;
    // A control inside a control of the cell (a radio group's button) keeps its arrows.
    const bool Arrow = Key != VK_PRIOR && Key != VK_NEXT && Key != VK_INSERT;
    if (Arrow && !(Control->Parent() && Control->Parent()->InheritsFrom("TCustomGrid"))) return Next;
    if (auto* Edit = dynamic_cast<TCustomEdit*>(Control); Edit && EditKeepsKey(Edit, Key)) return Next;
    return Forward();
  }
  const bool CtrlNavigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME ||
                              Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN ||
                              Key == VK_DELETE;
  if (CtrlNavigation && Ctrl && !Alt && !Released) return Forward();
  return Next;
}

}  // namespace

void TkvCustomDBGrid::InstallKeyboardHook() {
  if (!GridHook) GridHook = SetWindowsHookEx(WH_KEYBOARD, &GridKeyboardHook, nullptr, GetCurrentThreadId());
}

void TkvCustomDBGrid::RemoveKeyboardHook() {
  // A grid inside another grid leaves the hook to the outer one.
  for (TWinControl* Parent = this->Parent(); Parent; Parent = Parent->Parent())
    if (Parent->InheritsFrom("TCustomGrid")) return;
  if (GridHook) UnhookWindowsHookEx(GridHook);
  GridHook = nullptr;
}

bool TkvCustomDBGrid::KeyboardHookInstalled() {
  return GridHook != nullptr;
}
