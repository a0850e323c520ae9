// The list-view window's input: clicks (with drag detection and the multiple selection of Ctrl
// and Shift), double clicks, the column titles (clicks and sizing), the keyboard, typing to find
// an item, hot tracking, and label editing in a small edit over the item's label.

#include <algorithm>
#include <vector>

#include "platform/forms/commctrl/listviewstate.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace listview {

namespace {

// Multiple selection is on unless the style has LVS_SINGLESEL. Ctrl and Shift only extend or
// toggle the selection when this answers true; otherwise every click or key selects a single item.
bool MultiSelect(const TListViewState& State) {
  return !(StyleOf(State) & LVS_SINGLESEL);
}

// GetKeyState answers a negative SHORT when the key's high bit is set, which means the key is down
// as of the message being handled.
bool Down(int Key) {
  return GetKeyState(Key) < 0;
}

void ToggleCheck(TListViewState& State, int Index) {
  // State image 1 becomes 2, and every other non-zero image becomes 1 (a 3 also becomes 1). An
  // item with state image 0 has no check box and is left alone.
  const UINT Check = STATEIMAGEMASKTOINDEX(State.Items[size_t(Index)].State);
  if (Check == 0) return;
  ChangeState(State, Index, INDEXTOSTATEIMAGEMASK(Check == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Selects exactly the items from the selection mark to Index (both included), focusing Index.
void SelectRange(TListViewState& State, int Index) {
  // The window handle is kept so that Alive can tell, after each ChangeState, whether the list
  // still exists before State is touched again.
  HWND Window = State.Window;
  // Without a valid selection mark, the range starts at Index itself, so only Index ends up
  // selected.
  const int Mark = ValidIndex(State, State.SelectionMark) ? State.SelectionMark : Index;
  const int Low = std::min(Mark, Index), High = std::max(Mark, Index);
  // Every item is visited, not just the range, so items outside it lose their selection. With mark
  // 2 and Index 5, items 2 to 5 are selected and all the others are cleared.
  for (int Each = 0; Each < int(State.Items.size()); ++Each) {
    const bool Inside = Each >= Low && Each <= High;
    ChangeState(State, Each, Inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
    if (!Alive(Window, &State)) return;
  }
  if (ValidIndex(State, Index)) ChangeState(State, Index, LVIS_FOCUSED, LVIS_FOCUSED);
  // The mark is written back unchanged as the anchor, so successive Shift moves all extend from
  // the same item.
  if (Alive(Window, &State)) State.SelectionMark = Mark;
}

// A selection made with the keyboard or the mouse moves to Index as the keys held say.
void UserSelect(TListViewState& State, int Index, bool Control, bool Shift) {
  HWND Window = State.Window;
  if (!ValidIndex(State, Index)) return;
  // Shift wins over Control. Control alone only moves the focus and leaves the selection as it is;
  // without either key, Index becomes the only selection.
  if (Shift && MultiSelect(State))
    SelectRange(State, Index);
  else if (Control && MultiSelect(State))
    ChangeState(State, Index, LVIS_FOCUSED, LVIS_FOCUSED);
  else
    SelectOnly(State, Index);
  // The item is scrolled into view only if the list and the item both survived the notifications
  // the selection change sent.
  if (Alive(Window, &State) && ValidIndex(State, Index)) EnsureVisible(State, Index, false);
}

// The edit of a label being edited: Enter keeps the text, Escape drops it, leaving the edit
// keeps it.
class TListLabelEdit : public TEdit {
 public:
  // The list is kept by its window handle, not its state. StateOf looks the state up afresh on
  // each use and may answer null.
  explicit TListLabelEdit(HWND List) : TEdit(nullptr), FList(List) {}

  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_GETDLGCODE) {
      // Asking for all keys keeps the dialog manager from taking Enter, Escape and Tab, so KeyDown
      // sees them.
      Message.Result = DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
      return;
    }
    TEdit::Dispatch(Message);
    // This runs after the base class has handled the loss of focus, and the edit keeps its text.
    // The State->Edit == this test skips an edit that EndEditLabel has already detached, because
    // EndEditLabel clears State.Edit before it hides and frees the edit.
    if (Message.Msg == WM_KILLFOCUS)
      if (TListViewState* State = StateOf(FList); State && State->Edit == this) EndEditLabel(*State, false);
  }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    TEdit::KeyDown(Key, Shift);
    if (Key != VK_RETURN && Key != VK_ESCAPE) return;
    const bool Cancel = Key == VK_ESCAPE;
    // The key is zeroed before the edit is ended, so the caller sees it as handled.
    Key = 0;
    if (TListViewState* State = StateOf(FList); State && State->Edit == this) EndEditLabel(*State, Cancel);
  }

  void KeyPress(char32_t& Key) override {
    // Enter and Escape end the edit in KeyDown; their characters would only beep.
    if (Key == U'\r' || Key == U'\x1B') Key = 0;
    TEdit::KeyPress(Key);
  }

 private:
  HWND FList;
};

// Builds an NMLVDISPINFOA for a valid Index with the item's param and state. Text is the caller's
// buffer of Size characters, terminator included. It is used to hand an edited label to the parent
// as LVN_SETDISPINFOA.
void NotifyEdit(TListViewState& State, UINT Code, int Index, LPSTR Text, int Size) {
  NMLVDISPINFOA Note{};
  Note.item.mask = LVIF_PARAM | LVIF_TEXT | LVIF_STATE;
  Note.item.iItem = Index;
  Note.item.lParam = State.Items[size_t(Index)].Param;
  Note.item.state = State.Items[size_t(Index)].State;
  Note.item.pszText = Text;
  Note.item.cchTextMax = Size;
  SendNotify(State, Note.hdr, Code);
}

}  // namespace

// A press first drops a label edit waiting on its timer and ends an open edit, keeping its text.
// It then takes the focus; the header row is handled before any item.
void MouseDown(TListViewState& State, UINT Message, WPARAM Keys, POINT Point) {
  HWND Window = State.Window;
  KillTimer(Window, EditTimerId);
  State.PendingEdit = -1;
  if (State.Edit) {
    EndEditLabel(State, false);
    if (!Alive(Window, &State)) return;
  }
  if (GetFocus() != Window) {
    SetFocus(Window);
    if (!Alive(Window, &State)) return;
  }
  bool OnEdge = false;
  // Title is the column under the point in the header row. OnEdge tells whether the point is on
  // that column's right edge.
  const int Title = HeaderHitTest(State, Point, OnEdge);
  if (Title >= 0) {
    // A double click on a column edge auto-sizes that column through the list's own
    // LVM_SETCOLUMNWIDTH message.
    if (OnEdge && Message == WM_LBUTTONDBLCLK) {
      SendMessageA(Window, LVM_SETCOLUMNWIDTH, WPARAM(Title), MAKELPARAM(WORD(LVSCW_AUTOSIZE), 0));
      return;
    }
    // Capture keeps MouseMove and MouseUp coming while the pointer leaves the window during sizing
    // or a title press.
    SetCapture(Window);
    if (OnEdge) {
      State.SizingColumn = Title;
      // MouseMove computes the new width as SizingWidth + x - SizingStart. With a width of 100 and
      // a press at x 200, moving to x 230 makes the column 130 wide.
      State.SizingStart = Point.x;
      State.SizingWidth = State.Columns[size_t(Title)].Width;
    } else if (!(StyleOf(State) & LVS_NOSORTHEADER)) {
      State.PressedColumn = Title;
    } else {
      // With LVS_NOSORTHEADER a title press leads to nothing, so the capture is released at once.
      ReleaseCapture();
    }
    return;
  }
  // A press in the header row beside every column title does nothing.
  if (Point.y < ItemArea(State).top) return;

  int Index = -1;
  const UINT Hit = HitTest(State, Point, Index);
  // NM_DBLCLK is sent even when no item was hit, with -1. LVN_ITEMACTIVATE is sent only for an
  // item that is still valid.
  if (Message == WM_LBUTTONDBLCLK) {
    NotifyItemActivate(State, NM_DBLCLK, Index, Point);
    if (Alive(Window, &State) && ValidIndex(State, Index))
      NotifyItemActivate(State, LVN_ITEMACTIVATE, Index, Point);
    return;
  }
  const bool Control = (Keys & MK_CONTROL) != 0, Shift = (Keys & MK_SHIFT) != 0;
  // A click on the check box toggles the check without changing the selection.
  if ((Hit & LVHT_ONITEMSTATEICON) && ValidIndex(State, Index) && (State.ExtendedStyle & LVS_EX_CHECKBOXES)) {
    ToggleCheck(State, Index);
    if (Alive(Window, &State)) NotifyItemActivate(State, NM_CLICK, Index, Point);
    return;
  }
  if (!ValidIndex(State, Index)) {
    // A click beside every item clears the selection (Ctrl and Shift keep it).
    if (!Control && !Shift) ChangeState(State, -1, 0, LVIS_SELECTED);
    if (Alive(Window, &State)) NotifyItemActivate(State, NM_CLICK, -1, Point);
    return;
  }
  // The item's Param is recorded so that Same can tell, after each notification, whether Index
  // still names the same item. A removal or reorder changes the Param found at Index.
  const LPARAM Param = State.Items[size_t(Index)].Param;
  auto Same = [&] {
    return Alive(Window, &State) && ValidIndex(State, Index) && State.Items[size_t(Index)].Param == Param;
  };
  // This is recorded before the selection changes. The label edit on a second click needs the item
  // to have been the only selection already.
  const bool WasOnlySelection =
      (State.Items[size_t(Index)].State & LVIS_SELECTED) && SelectedCount(State) == 1;
  // Ctrl toggles the item's selection, focuses it and makes it the anchor for later Shift
  // selections.
  if (Control && MultiSelect(State)) {
    const bool Selected = (State.Items[size_t(Index)].State & LVIS_SELECTED) != 0;
    ChangeState(State, Index, (Selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (Same()) State.SelectionMark = Index;
  } else if (Shift && MultiSelect(State)) {
    SelectRange(State, Index);
  } else if (!(State.Items[size_t(Index)].State & LVIS_SELECTED)) {
    SelectOnly(State, Index);
  }
  if (!Same()) return;
  // A press on one of several selected items keeps them all for a drag; a click then leaves it
  // alone selected.
  if (DragDetectButton(Window, Point, VK_LBUTTON)) {
    // DragDetectButton tracks the mouse until the button is released or the pointer moves far
    // enough, so the item is checked again afterwards.
    if (!Same()) return;
    NMLISTVIEW Note{};
    Note.iItem = Index;
    Note.ptAction = Point;
    Note.lParam = Param;
    SendNotify(State, Note.hdr, LVN_BEGINDRAG);
    return;
  }
  if (!Same()) return;
  if (!Control && !Shift && SelectedCount(State) > 1) {
    SelectOnly(State, Index);
    if (!Same()) return;
  }
  NotifyItemActivate(State, NM_CLICK, Index, Point);
  if (!Same()) return;
  // The edit is deferred by the double-click time so that a double click cancels it: the second
  // press goes through MouseDown, which kills the timer and clears PendingEdit first.
  if (WasOnlySelection && (StyleOf(State) & LVS_EDITLABELS) && (Hit & LVHT_ONITEMLABEL) && !Control &&
      !Shift) {
    State.PendingEdit = Index;
    SetTimer(Window, EditTimerId, GetDoubleClickTime(), nullptr);
  }
}

// A right press on an unselected item makes it the only selection. A press on a selected item
// keeps a multiple selection for the context menu or a right drag.
void RightMouseDown(TListViewState& State, POINT Point) {
  HWND Window = State.Window;
  if (State.Edit) {
    EndEditLabel(State, false);
    if (!Alive(Window, &State)) return;
  }
  if (GetFocus() != Window) {
    SetFocus(Window);
    if (!Alive(Window, &State)) return;
  }
  int Index = -1;
  HitTest(State, Point, Index);
  if (ValidIndex(State, Index) && !(State.Items[size_t(Index)].State & LVIS_SELECTED)) {
    SelectOnly(State, Index);
    if (!Alive(Window, &State)) return;
    // The selection change may have removed the item, and then the press counts as being beside
    // every item.
    if (!ValidIndex(State, Index)) Index = -1;
  }
  // The right button is always followed to its release, which the window takes.
  const bool Moved = DragDetectButton(Window, Point, VK_RBUTTON);
  if (!Alive(Window, &State)) return;
  if (Moved && ValidIndex(State, Index)) {
    NMLISTVIEW Note{};
    Note.iItem = Index;
    Note.ptAction = Point;
    Note.lParam = State.Items[size_t(Index)].Param;
    SendNotify(State, Note.hdr, LVN_BEGINRDRAG);
    return;
  }
  // NM_RCLICK is sent for a click beside every item too, with -1.
  NotifyItemActivate(State, NM_RCLICK, ValidIndex(State, Index) ? Index : -1, Point);
}

void MouseMove(TListViewState& State, WPARAM Keys, POINT Point) {
  // Column sizing in progress takes the move. Hot tracking happens only with LVS_EX_TRACKSELECT.
  if (State.SizingColumn >= 0) {
    if (State.SizingColumn < int(State.Columns.size())) {
      // The width never goes below 0, however far left the pointer goes.
      State.Columns[size_t(State.SizingColumn)].Width =
          std::max(0, State.SizingWidth + Point.x - State.SizingStart);
      UpdateScrollBars(State);
      InvalidateAll(State);
    }
    return;
  }
  if (!(State.ExtendedStyle & LVS_EX_TRACKSELECT)) return;
  int Index = -1;
  HitTest(State, Point, Index);
  // Nothing is redrawn while the hot item stays the same. On a change, the old and the new hot
  // items are both invalidated.
  if (Index == State.Hot) return;
  if (ValidIndex(State, State.Hot)) InvalidateItem(State, State.Hot);
  State.Hot = Index;
  if (ValidIndex(State, Index)) InvalidateItem(State, Index);
  (void)Keys;
}

void MouseUp(TListViewState& State, POINT Point) {
  HWND Window = State.Window;
  const int Pressed = State.PressedColumn;
  // The press is cleared before anything that could notify, so a nested call sees no title press.
  State.PressedColumn = -1;
  if (State.SizingColumn >= 0) {
    // Ending a column size sends no LVN_COLUMNCLICK.
    State.SizingColumn = -1;
    if (GetCapture() == Window) ReleaseCapture();
    return;
  }
  if (GetCapture() == Window) ReleaseCapture();
  if (Pressed < 0 || !Alive(Window, &State)) return;
  bool OnEdge = false;
  // The click counts only if the button is released over the same title it was pressed on.
  if (HeaderHitTest(State, Point, OnEdge) != Pressed) return;
  NMLISTVIEW Note{};
  Note.iItem = -1;
  Note.iSubItem = Pressed;
  SendNotify(State, Note.hdr, LVN_COLUMNCLICK);
}

void KeyDown(TListViewState& State, WPARAM Key) {
  HWND Window = State.Window;
  NMLVKEYDOWN Note{};
  Note.wVKey = WORD(Key);
  // LVN_KEYDOWN is sent for every key, even on an empty list, before the list acts on the key.
  SendNotify(State, Note.hdr, LVN_KEYDOWN);
  if (!Alive(Window, &State) || State.Items.empty()) return;
  const bool Control = Down(VK_CONTROL), Shift = Down(VK_SHIFT);
  const int Current = State.Focused;
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
      // In the report view, Left and Right scroll horizontally by 30 pixels instead of moving the
      // focus.
      if (ViewOf(State) == LVS_REPORT && (Key == VK_LEFT || Key == VK_RIGHT)) {
        ScrollBy(State, Key == VK_LEFT ? -30 : 30, 0);
        return;
      }
      // In a list without a focused item, a key other than Home or End goes to the first item.
      const int Target = ValidIndex(State, Current) || Key == VK_HOME || Key == VK_END
                             ? NeighbourFor(State, Current, Key)
                             : 0;
      UserSelect(State, Target, Control, Shift);
      return;
    }
    case VK_SPACE:
      if (!ValidIndex(State, Current)) return;
      // With check boxes, Space toggles the focused item's check and leaves the selection
      // unchanged.
      if (State.ExtendedStyle & LVS_EX_CHECKBOXES) {
        ToggleCheck(State, Current);
      } else if (Control && MultiSelect(State)) {
        const bool Selected = (State.Items[size_t(Current)].State & LVIS_SELECTED) != 0;
        ChangeState(State, Current, Selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        if (Alive(Window, &State) && ValidIndex(State, Current)) State.SelectionMark = Current;
      } else if (!(State.Items[size_t(Current)].State & LVIS_SELECTED)) {
        SelectOnly(State, Current);
      }
      return;
    case 'A':
      // Ctrl+A selects every item; index -1 in ChangeState stands for all items.
      if (Control && MultiSelect(State)) ChangeState(State, -1, LVIS_SELECTED, LVIS_SELECTED);
      return;
    case VK_F2:
      if (ValidIndex(State, Current) && (StyleOf(State) & LVS_EDITLABELS)) EditLabel(State, Current);
      return;
    // Enter sends NM_RETURN first, then LVN_ITEMACTIVATE for the focused item if it is still
    // valid.
    case VK_RETURN: {
      NMHDR Return{};
      SendNotify(State, Return, NM_RETURN);
      if (Alive(Window, &State) && ValidIndex(State, State.Focused))
        NotifyItemActivate(State, LVN_ITEMACTIVATE, State.Focused, POINT{0, 0});
      return;
    }
    default:
      return;
  }
}

void Char(TListViewState& State, WPARAM Code) {
  // Control characters and DEL never start or extend a search.
  if (Code < 0x20 || Code == 0x7F) return;
  if (Code == ' ' && State.Search.empty()) return;  // the space bar selects or checks
  // Characters typed with Ctrl held are not search text.
  if (Down(VK_CONTROL)) return;
  const uint64_t Now = Clock().TickCount();
  // A gap of more than 1000 ms starts a new search. Typing "a" then "b" 400 ms later searches for
  // "ab"; after 1.2 s it searches for "b" alone.
  if (Now - State.SearchTick > 1000) State.Search.clear();
  State.SearchTick = Now;
  State.Search += Utf8Encode(char32_t(Code));
  const int Count = int(State.Items.size());
  if (Count == 0) return;
  // A first character looks from the item after the focused one on; more characters refine the
  // search from the focused item itself.
  const int From =
      ValidIndex(State, State.Focused) ? State.Focused + (Utf8Length(State.Search) == 1 ? 1 : 0) : 0;
  // Both the search and each item's text are upper-cased, so the match ignores case.
  const std::string Wanted = AnsiUpperCase(State.Search);
  HWND Window = State.Window;
  for (int Step = 0; Step < Count; ++Step) {
    // The search wraps around the list. With 5 items starting from 3, it visits 3, 4, 0, 1 and 2.
    const int Index = (From + Step) % Count;
    const std::string Text = AnsiUpperCase(TextOf(State, Index));
    // The search stops if the list is gone or its item count changed while the text was fetched.
    if (!Alive(Window, &State) || int(State.Items.size()) != Count) return;
    // A prefix match: an item text shorter than the search never matches.
    if (Text.compare(0, Wanted.size(), Wanted) == 0) {
      UserSelect(State, Index, false, false);
      return;
    }
  }
}

void Timer(TListViewState& State, UINT_PTR Id) {
  if (Id != EditTimerId) return;
  KillTimer(State.Window, EditTimerId);
  const int Index = State.PendingEdit;
  State.PendingEdit = -1;
  // The deferred edit starts only if the item is still selected when the timer fires.
  if (ValidIndex(State, Index) && (State.Items[size_t(Index)].State & LVIS_SELECTED)) EditLabel(State, Index);
}

HWND EditLabel(TListViewState& State, int Index) {
  HWND Window = State.Window;
  if (State.Edit) {
    EndEditLabel(State, false);
    // Ending the previous edit notifies the parent, so the list and Index are checked again
    // afterwards.
    if (!Alive(Window, &State) || !ValidIndex(State, Index)) return nullptr;
  }
  EnsureVisible(State, Index, false);
  const std::string Text = TextOf(State, Index);
  if (!Alive(Window, &State) || !ValidIndex(State, Index)) return nullptr;
  RECT Label = ItemRect(State, Index, LVIR_LABEL);
  // In the icon view the edit is one text line plus 6 pixels tall. In the other views it is at
  // least the measured label width plus 16 pixels wide.
  if (ViewOf(State) == LVS_ICON)
    Label.bottom = Label.top + TextHeight(State) + 6;
  else
    Label.right = std::max<LONG>(Label.right, Label.left + LabelWidth(State, Index) + 16);
  // The edit is at least 32 pixels wide and never reaches past the client area. A label from 10 to
  // 30 grows to 42, or stops at 40 when the client area ends there.
  Label.right = std::min<LONG>(std::max<LONG>(Label.right, Label.left + 32), ClientRectOf(State).right);
  // The edit exists (hidden) while the parent is asked, so that it can look at it.
  auto* Edit = new TListLabelEdit(Window);
  Edit->SetAutoSize(false);
  Edit->SetVisible(false);
  Edit->SetParentWindow(Window);
  if (State.Font) Edit->Font()->SetHandle(State.Font);
  Edit->SetText(Text);
  Edit->SetBounds(Label.left, Label.top, Label.right - Label.left, Label.bottom - Label.top);
  // The edit's window is created now, so the parent can look at it while LVN_BEGINLABELEDITA is
  // being handled.
  Edit->HandleNeeded();
  State.Edit = Edit;
  State.EditItem = Index;
  // The parent gets a writable copy of the text with its terminator. Nothing written into this
  // copy is read back.
  std::vector<char> Buffer(Text.begin(), Text.end());
  Buffer.push_back(0);
  NMLVDISPINFOA Note{};
  Note.item.mask = LVIF_PARAM | LVIF_TEXT | LVIF_STATE;
  Note.item.iItem = Index;
  Note.item.lParam = State.Items[size_t(Index)].Param;
  Note.item.state = State.Items[size_t(Index)].State;
  Note.item.pszText = Buffer.data();
  Note.item.cchTextMax = int(Buffer.size());
  const bool Refused = SendNotify(State, Note.hdr, LVN_BEGINLABELEDITA) != 0;
  // A non-zero answer refuses the edit. The edit is also dropped if the list, the edit or the item
  // went away during the notification.
  if (Refused || !Alive(Window, &State) || State.Edit != Edit || !ValidIndex(State, State.EditItem)) {
    if (Alive(Window, &State) && State.Edit == Edit) {
      State.Edit = nullptr;
      State.EditItem = -1;
      Edit->Free();
    }
    return nullptr;
  }
  Edit->SetVisible(true);
  HWND EditWindow = Edit->Handle();
  Edit->SelectAll();
  SetFocus(EditWindow);
  // The edit's handle is answered only if the edit is still the active one after SetFocus.
  return Alive(Window, &State) && State.Edit == Edit ? EditWindow : nullptr;
}

BOOL EndEditLabel(TListViewState& State, bool Cancel) {
  // EndingEdit stops re-entry while the edit is torn down and the parent is notified.
  if (!State.Edit || State.EndingEdit) return FALSE;
  HWND Window = State.Window;
  State.EndingEdit = true;
  TEdit* Edit = State.Edit;
  const int Index = State.EditItem;
  const std::string Text = Edit->Text();
  // The focus is checked before the edit is freed. Focus goes back to the list only if the edit
  // had it.
  const bool FocusInEdit = Edit->HandleAllocated() && GetFocus() == Edit->HandleIfAllocated();
  State.Edit = nullptr;
  State.EditItem = -1;
  Edit->Hide();
  Edit->Free();
  bool Keep = false;
  std::vector<char> Buffer(Text.begin(), Text.end());
  Buffer.push_back(0);
  if (ValidIndex(State, Index)) {
    NMLVDISPINFOA Note{};
    Note.item.mask = LVIF_PARAM | LVIF_TEXT;
    Note.item.iItem = Index;
    Note.item.lParam = State.Items[size_t(Index)].Param;
    // On cancel the parent gets a null pszText, and the label is never changed.
    Note.item.pszText = Cancel ? nullptr : Buffer.data();
    Note.item.cchTextMax = int(Buffer.size());
    // The new text is kept only if the parent answers non-zero and the edit was not cancelled.
    Keep = SendNotify(State, Note.hdr, LVN_ENDLABELEDITA) != 0 && !Cancel;
    if (!Alive(Window, &State)) return TRUE;
  }
  State.EndingEdit = false;
  if (Keep && ValidIndex(State, Index)) {
    // Callback labels are handed back to the parent as LVN_SETDISPINFOA. Other labels store the
    // text directly.
    if (State.Items[size_t(Index)].Label.Callback) {
      NotifyEdit(State, LVN_SETDISPINFOA, Index, Buffer.data(), int(Buffer.size()));
      if (!Alive(Window, &State)) return TRUE;
    } else {
      State.Items[size_t(Index)].Label.Text = Text;
    }
    if (ValidIndex(State, Index)) {
      // The cached label width and widest item are reset, so the layout measures the new text.
      State.Items[size_t(Index)].TextWidth = -1;
      State.WidestItem = -1;
      UpdateScrollBars(State);
      InvalidateItem(State, Index);
    }
  }
  if (FocusInEdit && IsWindow(Window)) SetFocus(Window);
  return TRUE;
}

}  // namespace listview
