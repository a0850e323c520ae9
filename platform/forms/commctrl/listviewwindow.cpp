// The list-view window: its state, the item and column model and the messages. Geometry lives in
// listviewlayout.cpp, painting in listviewpaint.cpp, mouse, keys and label editing in
// listviewinput.cpp.
//
// Notifications go to the window's parent as it is when they are sent. A handler may do
// anything, destroy the window or delete items included: every step that notifies checks
// afterwards that the window's state still exists and that the index it holds is still inside
// the list.

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/commctrl/listviewstate.h"
#include "platform/forms/commctrl/treeviewstate.h"
#include "platform/forms/commctrl/viewwindow.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace listview {

namespace {

// Maps each list-view window to the state it owns. A function-local static is built on its first
// call, and erasing an entry destroys that state.
std::unordered_map<HWND, std::unique_ptr<TListViewState>>& States() {
  static std::unordered_map<HWND, std::unique_ptr<TListViewState>> Table;
  return Table;
}

// The buffer a callback text is asked into: longer than any label a user reads in one row.
constexpr int CallbackTextSize = 4096;

// The callback marker is recognised by comparing the pointer itself, so its bytes are never read.
// A null pointer gives an empty, non-callback text.
TListViewText MakeText(LPCSTR Text) {
  TListViewText Result;
  if (Text == LPSTR_TEXTCALLBACKA)
    Result.Callback = true;
  else if (Text)
    Result.Text = Text;
  return Result;
}

// Copies Text into a caller's buffer, cut on a character boundary; the length copied.
int CopyOut(const std::string& Text, LPSTR Buffer, int Size) {
  // With Size 1 only the terminator fits: nothing is copied and 0 is returned.
  if (!Buffer || Size <= 0) return 0;
  const std::string_view Cut = Utf8TruncateBytes(Text, size_t(Size - 1));
  std::memcpy(Buffer, Cut.data(), Cut.size());
  Buffer[Cut.size()] = 0;
  return int(Cut.size());
}

// Indexes held by the window move with an insertion (Delta 1 at Index) or a deletion (-1).
void ShiftIndex(int& Held, int Index, int Delta) {
  // Example: an insertion at 2 moves a held 2 to 3 and a held 3 to 4, and leaves a held 1 alone. A
  // deletion at 2 moves a held 3 to 2 and turns a held 2 into -1, because that item is gone. -1
  // never moves.
  if (Held < 0) return;
  if (Delta > 0 && Held >= Index)
    Held += Delta;
  else if (Delta < 0 && Held > Index)
    Held += Delta;
  else if (Delta < 0 && Held == Index)
    Held = -1;
}

// Every index kept beside the items goes through the same shift, so focus, mark, hot item and
// edits keep pointing at the same records.
void ShiftIndexes(TListViewState& State, int Index, int Delta) {
  ShiftIndex(State.Focused, Index, Delta);
  ShiftIndex(State.SelectionMark, Index, Delta);
  ShiftIndex(State.Hot, Index, Delta);
  ShiftIndex(State.EditItem, Index, Delta);
  ShiftIndex(State.PendingEdit, Index, Delta);
}

// lParam is 0 for an index outside the list, such as the -1 of a notification about every item.
void FillNote(const TListViewState& State, NMLISTVIEW& Note, int Index) {
  Note.iItem = Index;
  Note.lParam = ValidIndex(State, Index) ? State.Items[size_t(Index)].Param : 0;
}

// Only an item's column 0 can be inserted; sub-item texts are set afterwards with a text or item
// change. No notification asks the parent before inserting, and LVN_INSERTITEM follows once the
// item is in place.
int InsertItem(TListViewState& State, const LVITEMA* Source) {
  if (!Source || Source->iSubItem != 0) return -1;
  TListViewItem Item;
  if (Source->mask & LVIF_TEXT) Item.Label = MakeText(Source->pszText);
  if (Source->mask & LVIF_IMAGE) Item.Image = Source->iImage;
  if (Source->mask & LVIF_PARAM) Item.Param = Source->lParam;
  if (Source->mask & LVIF_INDENT) Item.Indent = std::max(0, Source->iIndent);
  // With check boxes on, an item whose caller did not set state-image bits starts with state image
  // 1.
  UINT Wanted = (Source->mask & LVIF_STATE) ? (Source->state & Source->stateMask) : 0;
  if ((State.ExtendedStyle & LVS_EX_CHECKBOXES) &&
      !((Source->mask & LVIF_STATE) && (Source->stateMask & LVIS_STATEIMAGEMASK)))
    Wanted = (Wanted & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(1);
  // The focus bit is kept out here and applied after the insertion, so that the previous focused
  // item can lose it first.
  Item.State = Wanted & ~UINT(LVIS_FOCUSED);
  // In a single-selection list a new item asking to be selected is inserted unselected when
  // another item is already selected.
  if (StyleOf(State) & LVS_SINGLESEL && (Item.State & LVIS_SELECTED) && SelectedCount(State) > 0)
    Item.State &= ~UINT(LVIS_SELECTED);

  // The asked position is clamped, so -1 or a huge index puts the item first or last.
  int Index = std::clamp(Source->iItem, 0, int(State.Items.size()));
  const DWORD Style = StyleOf(State);
  if (Style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    // Sorted lists keep their order by text; a callback text counts as empty.
    const bool Descending = (Style & LVS_SORTDESCENDING) != 0;
    const std::string& Text = Item.Label.Text;
    // Before is true for items that sort before the new text or equal to it. partition_point
    // therefore places the new item after its equals. Example, ascending over "a", "b", "b", "c"
    // with "b": the point is 3.
    auto Before = [&](const TListViewItem& Other) {
      const int Order = lstrcmpA(Other.Label.Callback ? "" : Other.Label.Text.c_str(), Text.c_str());
      return Descending ? Order >= 0 : Order <= 0;
    };
    Index = int(std::partition_point(State.Items.begin(), State.Items.end(), Before) - State.Items.begin());
  }
  State.Items.insert(State.Items.begin() + Index, std::move(Item));
  ShiftIndexes(State, Index, 1);
  if (Wanted & LVIS_FOCUSED) {
    if (ValidIndex(State, State.Focused)) State.Items[size_t(State.Focused)].State &= ~UINT(LVIS_FOCUSED);
    State.Items[size_t(Index)].State |= LVIS_FOCUSED;
    State.Focused = Index;
  }
  // A known widest width only grows here, with the new item's own width. A width of -1 is left to
  // be measured later.
  if (State.WidestItem >= 0) {
    const int Width = SmallImageWidth(State) + StateImageWidth(State, Index) + LabelWidth(State, Index);
    State.WidestItem = std::max(State.WidestItem, Width);
  }
  UpdateScrollBars(State);
  InvalidateAll(State);
  // The handle is saved before notifying, because State may be destroyed by the parent's handler.
  HWND Window = State.Window;
  NMLISTVIEW Note{};
  FillNote(State, Note, Index);
  SendNotify(State, Note.hdr, LVN_INSERTITEM);
  // The index is returned only while the window still exists. The parent may still have moved the
  // item.
  if (!Alive(Window, &State)) return -1;
  return Index;
}

BOOL DeleteItem(TListViewState& State, int Index) {
  HWND Window = State.Window;
  if (!ValidIndex(State, Index)) return FALSE;
  // An edit on the item is cancelled before it goes, so the edit control never outlives its item.
  if (State.EditItem == Index) {
    EndEditLabel(State, true);
    if (!Alive(Window, &State) || !ValidIndex(State, Index)) return FALSE;
  }
  NMLISTVIEW Note{};
  FillNote(State, Note, Index);
  // The item's lParam identifies it after the notification, in place of an index the parent may
  // have shifted.
  const LPARAM Param = Note.lParam;
  SendNotify(State, Note.hdr, LVN_DELETEITEM);
  if (!Alive(Window, &State)) return FALSE;
  // The parent may have changed the list meanwhile: the item is the one with the same value.
  if (!ValidIndex(State, Index) || State.Items[size_t(Index)].Param != Param) return FALSE;
  State.Items.erase(State.Items.begin() + Index);
  ShiftIndexes(State, Index, -1);
  // The deleted item may have been the widest, so the width is measured again.
  State.WidestItem = -1;
  UpdateScrollBars(State);
  // Scrolls by nothing so the offsets go through the scroll step again after the content shrank.
  ScrollBy(State, 0, 0);
  InvalidateAll(State);
  return TRUE;
}

BOOL DeleteAllItems(TListViewState& State) {
  HWND Window = State.Window;
  // Any edit is cancelled first, whichever item it is on.
  if (State.Edit) {
    EndEditLabel(State, true);
    if (!Alive(Window, &State)) return FALSE;
  }
  NMLISTVIEW Note{};
  Note.iItem = -1;
  // A parent that answers TRUE does not want LVN_DELETEITEM for each item.
  const bool Each = SendNotify(State, Note.hdr, LVN_DELETEALLITEMS) == 0;
  if (!Alive(Window, &State)) return FALSE;
  if (Each) {
    // From the end, so that the indexes the parent is told stay those of the items.
    for (int Index = int(State.Items.size()) - 1; Index >= 0; --Index) {
      // The parent may delete items from its handler, so indexes past the end are skipped.
      if (!ValidIndex(State, Index)) continue;
      NMLISTVIEW Item{};
      FillNote(State, Item, Index);
      SendNotify(State, Item.hdr, LVN_DELETEITEM);
      if (!Alive(Window, &State)) return FALSE;
    }
  }
  // Clearing resets every held index and the scroll position directly instead of shifting them one
  // by one.
  State.Items.clear();
  State.Focused = State.SelectionMark = State.Hot = State.PendingEdit = State.EditItem = -1;
  State.WidestItem = -1;
  State.ScrollX = State.ScrollY = 0;
  UpdateScrollBars(State);
  InvalidateAll(State);
  return TRUE;
}

BOOL GetItem(TListViewState& State, LVITEMA* Out) {
  if (!Out || !ValidIndex(State, Out->iItem) || Out->iSubItem < 0) return FALSE;
  const TListViewItem& Item = State.Items[size_t(Out->iItem)];
  // A sub-item past the stored texts reads as empty text. For a callback text pszText receives the
  // callback marker instead of a copy.
  if (Out->mask & LVIF_TEXT) {
    const TListViewText* Text = nullptr;
    static const TListViewText Empty;
    if (Out->iSubItem == 0)
      Text = &Item.Label;
    else if (size_t(Out->iSubItem) <= Item.SubItems.size())
      Text = &Item.SubItems[size_t(Out->iSubItem - 1)];
    else
      Text = &Empty;
    if (Text->Callback)
      Out->pszText = LPSTR_TEXTCALLBACKA;
    else
      CopyOut(Text->Text, Out->pszText, Out->cchTextMax);
  }
  // A sub-item request reports only its text; image, param, state and indent belong to column 0.
  if (Out->iSubItem != 0) return TRUE;
  if (Out->mask & LVIF_IMAGE) Out->iImage = Item.Image;
  if (Out->mask & LVIF_PARAM) Out->lParam = Item.Param;
  if (Out->mask & LVIF_STATE) Out->state = Item.State & Out->stateMask;
  if (Out->mask & LVIF_INDENT) Out->iIndent = Item.Indent;
  return TRUE;
}

BOOL SetText(TListViewState& State, int Index, int SubItem, LPCSTR Text) {
  if (!ValidIndex(State, Index) || SubItem < 0) return FALSE;
  TListViewItem& Item = State.Items[size_t(Index)];
  // A new label changes the item's width, so the cached label width and the widest item are
  // forgotten and the scroll ranges recomputed.
  if (SubItem == 0) {
    Item.Label = MakeText(Text);
    Item.TextWidth = -1;
    State.WidestItem = -1;
    UpdateScrollBars(State);
  } else {
    // Storing sub-item 3 on an item with one sub-item text grows the list to three, and the new
    // middle entry stays empty.
    if (Item.SubItems.size() < size_t(SubItem)) Item.SubItems.resize(size_t(SubItem));
    Item.SubItems[size_t(SubItem - 1)] = MakeText(Text);
  }
  InvalidateItem(State, Index);
  return TRUE;
}

BOOL SetItem(TListViewState& State, const LVITEMA* In) {
  if (!In || !ValidIndex(State, In->iItem) || In->iSubItem < 0) return FALSE;
  HWND Window = State.Window;
  const int Index = In->iItem;
  // A failing text change stops the call before anything else is applied.
  if ((In->mask & LVIF_TEXT) && !SetText(State, Index, In->iSubItem, In->pszText)) return FALSE;
  if (In->iSubItem != 0) return TRUE;
  TListViewItem& Item = State.Items[size_t(Index)];
  if (In->mask & LVIF_IMAGE) Item.Image = In->iImage;
  if (In->mask & LVIF_PARAM) Item.Param = In->lParam;
  if (In->mask & LVIF_INDENT) {
    Item.Indent = std::max(0, In->iIndent);
    State.WidestItem = -1;
  }
  InvalidateItem(State, Index);
  // The state goes last because it notifies the parent, and the window may not survive that.
  if (In->mask & LVIF_STATE) {
    ChangeState(State, Index, In->state, In->stateMask);
    if (!Alive(Window, &State)) return FALSE;
  }
  return TRUE;
}

// Applies one item's change with its two notifications; false when refused or gone.
bool ChangeOne(TListViewState& State, int Index, UINT NewState, UINT Mask) {
  HWND Window = State.Window;
  const UINT Old = State.Items[size_t(Index)].State;
  // Example: Old 0x3, NewState 0x0, Mask 0x2 gives Wanted 0x1. With no bit changing, neither
  // notification is sent.
  const UINT Wanted = (Old & ~Mask) | (NewState & Mask);
  if (Wanted == Old) return true;
  NMLISTVIEW Note{};
  FillNote(State, Note, Index);
  Note.uChanged = LVIF_STATE;
  Note.uOldState = Old;
  Note.uNewState = Wanted;
  const LPARAM Param = Note.lParam;
  // A nonzero answer to LVN_ITEMCHANGING refuses the change.
  if (SendNotify(State, Note.hdr, LVN_ITEMCHANGING)) return false;
  if (!Alive(Window, &State) || !ValidIndex(State, Index) || State.Items[size_t(Index)].Param != Param)
    return false;
  TListViewItem& Item = State.Items[size_t(Index)];
  // The state is read again after the notification, so a change the parent made in its handler is
  // kept. Only the masked bits are applied over it.
  const UINT Before = Item.State;
  Item.State = (Item.State & ~Mask) | (NewState & Mask);
  // State.Focused tracks the one item whose focus bit is set. A state-image change alters the
  // item's width.
  if ((Before ^ Item.State) & LVIS_FOCUSED) State.Focused = (Item.State & LVIS_FOCUSED) ? Index : -1;
  if ((Before ^ Item.State) & LVIS_STATEIMAGEMASK) State.WidestItem = -1;
  InvalidateItem(State, Index);
  Note = NMLISTVIEW{};
  FillNote(State, Note, Index);
  Note.uChanged = LVIF_STATE;
  Note.uOldState = Before;
  Note.uNewState = Item.State;
  SendNotify(State, Note.hdr, LVN_ITEMCHANGED);
  return Alive(Window, &State);
}

int FindItem(TListViewState& State, int Start, const LVFINDINFOA* Find) {
  if (!Find) return -1;
  const int Count = int(State.Items.size());
  if (Count == 0) return -1;
  // Example: Count 5, Start 2 searches 3 and 4, or with LVFI_WRAP 3, 4, 0, 1 and 2, the start item
  // last. Start -1 searches from 0.
  const int From = Start < 0 ? 0 : Start + 1;
  const int Steps = (Find->flags & LVFI_WRAP) ? Count : Count - std::min(From, Count);
  const std::string Wanted = (Find->flags & LVFI_STRING) && Find->psz ? Find->psz : "";
  for (int Step = 0; Step < Steps; ++Step) {
    const int Index = (From + Step) % Count;
    // LVFI_PARAM takes precedence over any text flags.
    if (Find->flags & LVFI_PARAM) {
      if (State.Items[size_t(Index)].Param == Find->lParam) return Index;
      continue;
    }
    if (!(Find->flags & (LVFI_STRING | LVFI_PARTIAL))) continue;
    // A callback label asks the parent, so the window is checked before the text is used.
    const std::string Text = TextOf(State, Index);
    if (!Alive(State.Window, &State)) return -1;
    // LVFI_PARTIAL matches a case-insensitive prefix; otherwise the whole text must match without
    // regard to case.
    if ((Find->flags & LVFI_PARTIAL)
            ? Text.size() >= Wanted.size() && SameText(Text.substr(0, Wanted.size()), Wanted)
            : SameText(Text, Wanted))
      return Index;
  }
  return -1;
}

// Reorders the items by Less over their indexes before the sort; the held indexes follow.
template <class TLess>
void Reorder(TListViewState& State, TLess Less) {
  // The indexes are sorted, not the items. Less sees each item's position before the sort, and
  // stable_sort keeps equal items in their old order.
  std::vector<int> Order(State.Items.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), Less);
  std::vector<TListViewItem> Sorted;
  Sorted.reserve(Order.size());
  std::vector<int> NewIndex(Order.size());
  for (size_t Position = 0; Position < Order.size(); ++Position) {
    Sorted.push_back(std::move(State.Items[size_t(Order[Position])]));
    // Example: Order [2, 0, 1] makes the items C, A, B, and NewIndex maps 0 to 1, 1 to 2 and 2 to
    // 0, so a focus on A moves from 0 to 1.
    NewIndex[size_t(Order[Position])] = int(Position);
  }
  State.Items = std::move(Sorted);
  for (int* Held : {&State.Focused, &State.SelectionMark, &State.Hot, &State.EditItem, &State.PendingEdit})
    if (*Held >= 0 && size_t(*Held) < NewIndex.size()) *Held = NewIndex[size_t(*Held)];
  InvalidateAll(State);
}

BOOL SortItems(TListViewState& State, PFNLVCOMPARE Compare, LPARAM Data, bool ByIndex) {
  // Without a compare function nothing is reordered and FALSE is returned.
  if (!Compare) return FALSE;
  // The values are taken before the sort: the callback sees each item as it was.
  std::vector<LPARAM> Keys(State.Items.size());
  for (size_t Index = 0; Index < Keys.size(); ++Index)
    Keys[Index] = ByIndex ? LPARAM(Index) : State.Items[Index].Param;
  // LVM_SORTITEMSEX passes the old indexes and LVM_SORTITEMS the items' lParam values. A negative
  // result puts A before B.
  Reorder(State, [&](int A, int B) { return Compare(Keys[size_t(A)], Keys[size_t(B)], Data) < 0; });
  return TRUE;
}

int InsertColumn(TListViewState& State, int Index, const LVCOLUMNA* Source) {
  if (!Source) return -1;
  TListViewColumn Column;
  if (Source->mask & LVCF_TEXT)
    Column.Text = Source->pszText && Source->pszText != LPSTR_TEXTCALLBACKA ? Source->pszText : "";
  if (Source->mask & LVCF_FMT) Column.Format = Source->fmt & LVCFMT_JUSTIFYMASK;
  if (Source->mask & LVCF_WIDTH) Column.Width = std::max(0, Source->cx);
  Index = std::clamp(Index, 0, int(State.Columns.size()));
  // Without LVCF_SUBITEM the column shows the sub-item numbered as its position.
  Column.SubItem = (Source->mask & LVCF_SUBITEM) ? std::max(0, Source->iSubItem) : Index;
  State.Columns.insert(State.Columns.begin() + Index, std::move(Column));
  UpdateScrollBars(State);
  InvalidateAll(State);
  return Index;
}

BOOL GetColumn(TListViewState& State, int Index, LVCOLUMNA* Out) {
  if (!Out || Index < 0 || Index >= int(State.Columns.size())) return FALSE;
  const TListViewColumn& Column = State.Columns[size_t(Index)];
  if (Out->mask & LVCF_TEXT) CopyOut(Column.Text, Out->pszText, Out->cchTextMax);
  if (Out->mask & LVCF_FMT) Out->fmt = Column.Format;
  if (Out->mask & LVCF_WIDTH) Out->cx = Column.Width;
  if (Out->mask & LVCF_SUBITEM) Out->iSubItem = Column.SubItem;
  return TRUE;
}

BOOL SetColumn(TListViewState& State, int Index, const LVCOLUMNA* In) {
  if (!In || Index < 0 || Index >= int(State.Columns.size())) return FALSE;
  TListViewColumn& Column = State.Columns[size_t(Index)];
  if (In->mask & LVCF_TEXT)
    Column.Text = In->pszText && In->pszText != LPSTR_TEXTCALLBACKA ? In->pszText : "";
  if (In->mask & LVCF_FMT) Column.Format = In->fmt & LVCFMT_JUSTIFYMASK;
  if (In->mask & LVCF_WIDTH) Column.Width = std::max(0, In->cx);
  if (In->mask & LVCF_SUBITEM) Column.SubItem = std::max(0, In->iSubItem);
  UpdateScrollBars(State);
  InvalidateAll(State);
  return TRUE;
}

// The widest text of a report column, with the images for the first column.
int WidestInColumn(TListViewState& State, int Column) {
  HDC DC = MeasureDC(State);
  int Widest = 0;
  const int SubItem = State.Columns[size_t(Column)].SubItem;
  for (int Index = 0; Index < int(State.Items.size()); ++Index) {
    if (Column == 0) {
      // Column 0 adds the indent (in small-image widths), the state image, the small image and the
      // label. Every other column adds 12 pixels to its text.
      Widest = std::max(Widest, State.Items[size_t(Index)].Indent * SmallImageWidth(State) +
                                    StateImageWidth(State, Index) + SmallImageWidth(State) +
                                    LabelWidth(State, Index) + 4);
      continue;
    }
    const std::string Text = TextOf(State, Index, SubItem);
    SIZE Size{};
    GetTextExtentPoint32A(DC, Text.c_str(), int(Text.size()), &Size);
    Widest = std::max<int>(Widest, Size.cx + 12);
  }
  return Widest;
}

BOOL SetColumnWidth(TListViewState& State, int Index, int Width) {
  // In the list view the width is the one width of every column, Index is ignored, and a negative
  // width stores 0.
  if (ViewOf(State) == LVS_LIST) {
    State.ListColumnWidth = Width < 0 ? 0 : Width;
    UpdateScrollBars(State);
    InvalidateAll(State);
    return TRUE;
  }
  if (ViewOf(State) != LVS_REPORT || Index < 0 || Index >= int(State.Columns.size())) return FALSE;
  TListViewColumn& Column = State.Columns[size_t(Index)];
  // Both autosize values fit the widest cell. LVSCW_AUTOSIZE_USEHEADER also fits the title, and
  // for the last column reaches at least the client's right edge.
  if (Width == LVSCW_AUTOSIZE || Width == LVSCW_AUTOSIZE_USEHEADER) {
    int Fit = WidestInColumn(State, Index);
    if (Width == LVSCW_AUTOSIZE_USEHEADER) {
      SIZE Size{};
      GetTextExtentPoint32A(MeasureDC(State), Column.Text.c_str(), int(Column.Text.size()), &Size);
      Fit = std::max<int>(Fit, Size.cx + 12);
      if (Index == int(State.Columns.size()) - 1) {
        // Adding ScrollX turns the client position into one before scrolling. Example: client
        // right 500, left 350 gives at least 150.
        const int Left = ColumnLeft(State, Index) + State.ScrollX;
        Fit = std::max<int>(Fit, ClientRectOf(State).right - Left);
      }
    }
    Width = Fit;
  }
  State.Columns[size_t(Index)].Width = std::max(0, Width);
  UpdateScrollBars(State);
  InvalidateAll(State);
  return TRUE;
}

HIMAGELIST SetImageList(TListViewState& State, WPARAM Which, HIMAGELIST List) {
  // An unknown list kind changes nothing and returns nullptr.
  HIMAGELIST* Slot = Which == LVSIL_NORMAL  ? &State.Normal
                     : Which == LVSIL_SMALL ? &State.Small
                     : Which == LVSIL_STATE ? &State.StateList
                                            : nullptr;
  if (!Slot) return nullptr;
  // The previous list is handed back to the caller.
  HIMAGELIST Previous = *Slot;
  *Slot = List;
  WidthsChanged(State);
  return Previous;
}

LRESULT ListMessage(TListViewState& State, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case LVM_GETBKCOLOR:
      // COLORREF values are returned sign-extended, so CLR_NONE comes back as -1.
      return LRESULT(int32_t(State.BkColor));
    case LVM_SETBKCOLOR:
      State.BkColor = COLORREF(LParam);
      InvalidateAll(State);
      return TRUE;
    case LVM_GETTEXTCOLOR:
      return LRESULT(int32_t(State.TextColor));
    case LVM_SETTEXTCOLOR:
      State.TextColor = COLORREF(LParam);
      InvalidateAll(State);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return LRESULT(int32_t(State.TextBkColor));
    case LVM_SETTEXTBKCOLOR:
      State.TextBkColor = COLORREF(LParam);
      InvalidateAll(State);
      return TRUE;
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(WParam == LVSIL_NORMAL  ? State.Normal
                                       : WParam == LVSIL_SMALL ? State.Small
                                       : WParam == LVSIL_STATE ? State.StateList
                                                               : nullptr);
    case LVM_SETIMAGELIST:
      return reinterpret_cast<LRESULT>(SetImageList(State, WParam, reinterpret_cast<HIMAGELIST>(LParam)));
    case LVM_GETITEMCOUNT:
      return LRESULT(State.Items.size());
    case LVM_SETITEMCOUNT:
      // Only reserves room, capped at 1 << 20 items; the item count does not change.
      State.Items.reserve(std::min<size_t>(size_t(WParam), 1u << 20));
      return TRUE;
    case LVM_GETITEMA:
      return GetItem(State, reinterpret_cast<LVITEMA*>(LParam));
    case LVM_SETITEMA:
      return SetItem(State, reinterpret_cast<const LVITEMA*>(LParam));
    case LVM_INSERTITEMA:
      return InsertItem(State, reinterpret_cast<const LVITEMA*>(LParam));
    case LVM_DELETEITEM:
      return DeleteItem(State, int(WParam));
    case LVM_DELETEALLITEMS:
      return DeleteAllItems(State);
    case LVM_GETNEXTITEM:
      return NextItem(State, int(WParam), UINT(LOWORD(LParam)));
    case LVM_FINDITEMA:
      return FindItem(State, int(WParam), reinterpret_cast<const LVFINDINFOA*>(LParam));
    case LVM_GETITEMRECT: {
      auto* Rect = reinterpret_cast<RECT*>(LParam);
      if (!Rect || !ValidIndex(State, int(WParam))) return FALSE;
      *Rect = ItemRect(State, int(WParam), int(Rect->left));
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* Rect = reinterpret_cast<RECT*>(LParam);
      if (!Rect || !ValidIndex(State, int(WParam))) return FALSE;
      // Rect->top carries the sub-item and Rect->left the part. Sub-item 0 falls back to the
      // item's own rectangle in any view.
      const int SubItem = int(Rect->top), Part = int(Rect->left);
      if (SubItem == 0) {
        *Rect = ItemRect(State, int(WParam), Part);
        return TRUE;
      }
      if (ViewOf(State) != LVS_REPORT || SubItem < 0 || SubItem >= int(State.Columns.size())) return FALSE;
      *Rect = SubItemRect(State, int(WParam), SubItem);
      return TRUE;
    }
    case LVM_GETSTRINGWIDTHA: {
      const auto* Text = reinterpret_cast<LPCSTR>(LParam);
      if (!Text) return 0;
      SIZE Size{};
      GetTextExtentPoint32A(MeasureDC(State), Text, int(std::strlen(Text)), &Size);
      return Size.cx;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* Info = reinterpret_cast<LVHITTESTINFO*>(LParam);
      if (!Info) return -1;
      int Index = -1, SubItem = 0;
      // Both messages return the item index. Only LVM_SUBITEMHITTEST writes iSubItem.
      Info->flags = HitTest(State, Info->pt, Index, &SubItem);
      Info->iItem = Index;
      if (Message == LVM_SUBITEMHITTEST) Info->iSubItem = SubItem;
      return Index;
    }
    case LVM_ENSUREVISIBLE:
      if (!ValidIndex(State, int(WParam))) return FALSE;
      EnsureVisible(State, int(WParam), LParam != 0);
      return TRUE;
    case LVM_SCROLL:
      ScrollBy(State, int(WParam), int(LParam));
      return TRUE;
    case LVM_REDRAWITEMS:
      // The range is inclusive and stops at the first index outside the list.
      for (int Index = std::max(0, int(WParam)); Index <= int(LParam) && ValidIndex(State, Index); ++Index)
        InvalidateItem(State, Index);
      return TRUE;
    case LVM_UPDATE:
      if (!ValidIndex(State, int(WParam))) return FALSE;
      InvalidateItem(State, int(WParam));
      return TRUE;
    case LVM_ARRANGE:
      // Items always stand where the view arranges them.
      InvalidateAll(State);
      return TRUE;
    case LVM_EDITLABELA:
      // A negative index ends the current edit and keeps its text, where LVM_CANCELEDITLABEL drops
      // it.
      if (int(WParam) < 0) {
        EndEditLabel(State, false);
        return 0;
      }
      return ValidIndex(State, int(WParam)) ? reinterpret_cast<LRESULT>(EditLabel(State, int(WParam))) : 0;
    case LVM_CANCELEDITLABEL:
      EndEditLabel(State, true);
      return 0;
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(State.Edit ? State.Edit->HandleIfAllocated() : nullptr);
    case LVM_GETCOLUMNA:
      return GetColumn(State, int(WParam), reinterpret_cast<LVCOLUMNA*>(LParam));
    case LVM_SETCOLUMNA:
      return SetColumn(State, int(WParam), reinterpret_cast<const LVCOLUMNA*>(LParam));
    case LVM_INSERTCOLUMNA:
      return InsertColumn(State, int(WParam), reinterpret_cast<const LVCOLUMNA*>(LParam));
    case LVM_DELETECOLUMN:
      if (int(WParam) < 0 || int(WParam) >= int(State.Columns.size())) return FALSE;
      // Items keep their sub-item texts; only the column record goes.
      State.Columns.erase(State.Columns.begin() + int(WParam));
      UpdateScrollBars(State);
      InvalidateAll(State);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      // The list view reports its laid-out column width whatever column is asked.
      if (ViewOf(State) == LVS_LIST) return Layout(State).CellWidth;
      if (int(WParam) < 0 || int(WParam) >= int(State.Columns.size())) return 0;
      return State.Columns[size_t(WParam)].Width;
    case LVM_SETCOLUMNWIDTH:
      // The width travels as a 16-bit word, and short() restores a negative value such as
      // LVSCW_AUTOSIZE (-1) from 0xFFFF.
      return SetColumnWidth(State, int(WParam), int(short(LOWORD(LParam))));
    case LVM_CREATEDRAGIMAGE: {
      if (!ValidIndex(State, int(WParam))) return 0;
      if (auto* Corner = reinterpret_cast<POINT*>(LParam)) {
        const RECT Bounds = ItemRect(State, int(WParam), LVIR_SELECTBOUNDS);
        *Corner = POINT{Bounds.left, Bounds.top};
      }
      return reinterpret_cast<LRESULT>(CreateDragImage(State, int(WParam)));
    }
    case LVM_GETVIEWRECT: {
      auto* Rect = reinterpret_cast<RECT*>(LParam);
      if (!Rect) return FALSE;
      // The content rectangle is moved by the scroll offsets, so its top-left is where content
      // starts in client coordinates.
      const SIZE Content = ContentSize(State);
      const RECT Area = ItemArea(State);
      *Rect = RECT{Area.left - State.ScrollX, Area.top - State.ScrollY,
                   Area.left - State.ScrollX + Content.cx, Area.top - State.ScrollY + Content.cy};
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      return TopIndex(State);
    case LVM_GETCOUNTPERPAGE:
      return CountPerPage(State);
    case LVM_GETORIGIN: {
      auto* Origin = reinterpret_cast<POINT*>(LParam);
      const DWORD View = ViewOf(State);
      if (!Origin) return FALSE;
      *Origin = POINT{State.ScrollX, State.ScrollY};
      // The origin is always written, but TRUE only comes back for the icon and small icon views.
      return View == LVS_ICON || View == LVS_SMALLICON;
    }
    case LVM_SETITEMSTATE: {
      const auto* Item = reinterpret_cast<const LVITEMA*>(LParam);
      if (!Item) return FALSE;
      // Index -1 means every item, handled inside ChangeState.
      if (int(WParam) != -1 && !ValidIndex(State, int(WParam))) return FALSE;
      return ChangeState(State, int(WParam), Item->state, Item->stateMask);
    }
    case LVM_GETITEMSTATE:
      return ValidIndex(State, int(WParam)) ? LRESULT(State.Items[size_t(WParam)].State & UINT(LParam)) : 0;
    case LVM_GETITEMTEXTA: {
      auto* Item = reinterpret_cast<LVITEMA*>(LParam);
      if (!Item || !ValidIndex(State, int(WParam)) || Item->iSubItem < 0) return 0;
      return CopyOut(TextOf(State, int(WParam), Item->iSubItem), Item->pszText, Item->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
      const auto* Item = reinterpret_cast<const LVITEMA*>(LParam);
      return Item ? SetText(State, int(WParam), Item->iSubItem, Item->pszText) : FALSE;
    }
    case LVM_SORTITEMS:
      return SortItems(State, reinterpret_cast<PFNLVCOMPARE>(LParam), LPARAM(WParam), false);
    case LVM_SORTITEMSEX:
      return SortItems(State, reinterpret_cast<PFNLVCOMPARE>(LParam), LPARAM(WParam), true);
    case LVM_GETSELECTEDCOUNT:
      return SelectedCount(State);
    case LVM_GETITEMSPACING: {
      // WParam nonzero asks the small-icon cell (width, row height), zero the icon cell, packed as
      // two words.
      if (WParam) return MAKELONG(WORD(SmallCellWidth(State)), WORD(RowHeight(State)));
      const SIZE Spacing = IconSpacing(State);
      return MAKELONG(WORD(Spacing.cx), WORD(Spacing.cy));
    }
    case LVM_SETICONSPACING: {
      // The stored spacing is returned, where 0 means the default and not a measured size.
      const LRESULT Previous = MAKELONG(WORD(State.IconSpacingX), WORD(State.IconSpacingY));
      // The halves are sign-extended, so -1 or 0 turns a spacing back to the default.
      const int X = int(short(LOWORD(LParam))), Y = int(short(HIWORD(LParam)));
      State.IconSpacingX = X > 0 ? X : 0;
      State.IconSpacingY = Y > 0 ? Y : 0;
      UpdateScrollBars(State);
      InvalidateAll(State);
      return Previous;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD Previous = State.ExtendedStyle;
      // WParam 0 means every bit is replaced by LParam.
      const DWORD Mask = WParam ? DWORD(WParam) : 0xFFFFFFFFu;
      State.ExtendedStyle = (State.ExtendedStyle & ~Mask) | (DWORD(LParam) & Mask);
      // Only turning check boxes on does work here. The check list is made once and becomes the
      // state list unless one was set, and items without a state image get index 1. Turning them
      // off leaves the states as they are.
      if ((State.ExtendedStyle & LVS_EX_CHECKBOXES) && !(Previous & LVS_EX_CHECKBOXES)) {
        if (!State.CheckList) State.CheckList = treeview::CreateCheckBoxList();
        if (!State.StateList) State.StateList = State.CheckList;
        for (TListViewItem& Item : State.Items)
          if (STATEIMAGEMASKTOINDEX(Item.State) == 0) Item.State |= INDEXTOSTATEIMAGEMASK(1);
      }
      WidthsChanged(State);
      return Previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return LRESULT(State.ExtendedStyle);
    case LVM_SETHOTITEM: {
      const int Previous = State.Hot;
      if (ValidIndex(State, Previous)) InvalidateItem(State, Previous);
      // An index outside the list clears the hot item; both old and new are repainted.
      State.Hot = ValidIndex(State, int(WParam)) ? int(WParam) : -1;
      if (State.Hot >= 0) InvalidateItem(State, State.Hot);
      return Previous;
    }
    case LVM_GETHOTITEM:
      return State.Hot;
    case LVM_GETSELECTIONMARK:
      return State.SelectionMark;
    case LVM_SETSELECTIONMARK: {
      const int Previous = State.SelectionMark;
      // An index outside the list clears the mark to -1.
      State.SelectionMark = ValidIndex(State, int(LParam)) ? int(LParam) : -1;
      return Previous;
    }
    default:
      return 0;
  }
}

}  // namespace

TListViewState* StateOf(HWND Window) {
  auto Found = States().find(Window);
  // nullptr for any window that has no state.
  return Found == States().end() ? nullptr : Found->second.get();
}

TListViewState& CreateState(HWND Window) {
  // An existing entry for the same window is replaced, and its state freed.
  auto Made = std::make_unique<TListViewState>();
  Made->Window = Window;
  TListViewState& Result = *Made;
  States()[Window] = std::move(Made);
  return Result;
}

void DropState(HWND Window) {
  auto Found = States().find(Window);
  if (Found == States().end()) return;
  // The entry leaves the table before anything is freed, so Alive is already false for this state
  // while the edit and image lists go.
  std::unique_ptr<TListViewState> State = std::move(Found->second);
  States().erase(Found);
  if (State->Edit) {
    TEdit* Edit = State->Edit;
    State->Edit = nullptr;
    Edit->Free();
  }
  // Without LVS_SHAREIMAGELISTS the window owns the lists it was given.
  if (!(GetWindowLongA(Window, GWL_STYLE) & LVS_SHAREIMAGELISTS))
    for (HIMAGELIST List : {State->Normal, State->Small, State->StateList})
      if (List && List != State->CheckList) ImageList_Destroy(List);
  // The check list is always destroyed here: the loop above skips it even when it is also the
  // state list, so it is destroyed once.
  if (State->CheckList) ImageList_Destroy(State->CheckList);
  if (State->MeasureDC) DeleteDC(State->MeasureDC);
}

bool Alive(HWND Window, const TListViewState* State) {
  // A pointer comparison: once the window's state is dropped, the lookup no longer returns this
  // one.
  return StateOf(Window) == State;
}

bool ValidIndex(const TListViewState& State, int Index) {
  return Index >= 0 && size_t(Index) < State.Items.size();
}

DWORD StyleOf(const TListViewState& State) {
  // Styles are read from the window each time, so a view change through SetWindowLong is seen at
  // once.
  return DWORD(GetWindowLongA(State.Window, GWL_STYLE));
}

DWORD ViewOf(const TListViewState& State) {
  return StyleOf(State) & LVS_TYPEMASK;
}

LRESULT SendNotify(TListViewState& State, NMHDR& Header, UINT Code) {
  return NotifyParent(State.Window, Header, Code);
}

std::string TextOf(TListViewState& State, int Index, int SubItem) {
  if (!ValidIndex(State, Index) || SubItem < 0) return std::string();
  const TListViewItem& Item = State.Items[size_t(Index)];
  const TListViewText* Text = nullptr;
  if (SubItem == 0)
    Text = &Item.Label;
  else if (size_t(SubItem) <= Item.SubItems.size())
    Text = &Item.SubItems[size_t(SubItem - 1)];
  if (!Text) return std::string();
  if (!Text->Callback) return Text->Text;
  // The parent receives a zeroed buffer of CallbackTextSize bytes. It may fill it or point pszText
  // at its own text.
  std::vector<char> Buffer(CallbackTextSize, 0);
  NMLVDISPINFOA Note{};
  Note.item.mask = LVIF_TEXT;
  Note.item.iItem = Index;
  Note.item.iSubItem = SubItem;
  Note.item.lParam = Item.Param;
  Note.item.pszText = Buffer.data();
  Note.item.cchTextMax = CallbackTextSize;
  SendNotify(State, Note.hdr, LVN_GETDISPINFOA);
  return DisplayInfoText(Note.item.pszText, Buffer);
}

int ImageOf(TListViewState& State, int Index) {
  if (!ValidIndex(State, Index)) return I_IMAGENONE;
  const TListViewItem& Item = State.Items[size_t(Index)];
  if (Item.Image != I_IMAGECALLBACK) return Item.Image;
  NMLVDISPINFOA Note{};
  Note.item.mask = LVIF_IMAGE;
  Note.item.iItem = Index;
  Note.item.lParam = Item.Param;
  // A parent that does not answer leaves I_IMAGENONE.
  Note.item.iImage = I_IMAGENONE;
  SendNotify(State, Note.hdr, LVN_GETDISPINFOA);
  return Note.item.iImage;
}

int SelectedCount(const TListViewState& State) {
  int Count = 0;
  // Counts by walking every item; no selection count is cached.
  for (const TListViewItem& Item : State.Items) Count += (Item.State & LVIS_SELECTED) ? 1 : 0;
  return Count;
}

BOOL ChangeState(TListViewState& State, int Index, UINT NewState, UINT Mask) {
  HWND Window = State.Window;
  // One focused item: the old one loses the focus first.
  if ((Mask & LVIS_FOCUSED) && (NewState & LVIS_FOCUSED) && Index >= 0 && ValidIndex(State, State.Focused) &&
      State.Focused != Index) {
    // Removing focus from the old item may be refused or may change the list, so either ends the
    // call.
    if (!ChangeOne(State, State.Focused, 0, LVIS_FOCUSED)) return FALSE;
    if (!ValidIndex(State, Index)) return FALSE;
  }
  // A single-selection list gives up its other selected items first.
  if ((Mask & LVIS_SELECTED) && (NewState & LVIS_SELECTED) && (StyleOf(State) & LVS_SINGLESEL)) {
    // Selecting every item is refused in a single-selection list.
    if (Index < 0) return FALSE;
    for (int Other = 0; Other < int(State.Items.size()); ++Other) {
      if (Other == Index || !(State.Items[size_t(Other)].State & LVIS_SELECTED)) continue;
      if (!ChangeOne(State, Other, 0, LVIS_SELECTED)) return FALSE;
      if (!ValidIndex(State, Index)) return FALSE;
    }
  }
  if (Index >= 0) {
    if (!ValidIndex(State, Index)) return FALSE;
    return ChangeOne(State, Index, NewState, Mask);
  }
  // Every item: focusing them all would leave the last one focused; the focus bit is applied
  // only to take it away.
  if (NewState & LVIS_FOCUSED) Mask &= ~UINT(LVIS_FOCUSED);
  for (int Each = 0; Each < int(State.Items.size()); ++Each) {
    // A refusal for one item does not stop the others; only the window's end does.
    ChangeOne(State, Each, NewState, Mask);
    if (!Alive(Window, &State)) return FALSE;
  }
  return TRUE;
}

void SelectOnly(TListViewState& State, int Index) {
  HWND Window = State.Window;
  // Others are deselected one by one, each refusal being accepted as it stands.
  for (int Other = 0; Other < int(State.Items.size()); ++Other) {
    if (Other == Index || !(State.Items[size_t(Other)].State & LVIS_SELECTED)) continue;
    ChangeOne(State, Other, 0, LVIS_SELECTED);
    if (!Alive(Window, &State)) return;
  }
  if (!ValidIndex(State, Index)) return;
  ChangeState(State, Index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The mark moves only if the index still holds an item after the notifications.
  if (Alive(Window, &State) && ValidIndex(State, Index)) State.SelectionMark = Index;
}

int NextItem(TListViewState& State, int Start, UINT Flags) {
  const UINT Directions = Flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
  const UINT Wanted = Flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto Matches = [&](int Index) {
    const UINT ItemState = State.Items[size_t(Index)].State;
    // Every wanted flag must be set; with none wanted, any item matches.
    return (ItemState & Wanted) == Wanted;
  };
  if (Directions) {
    if (!ValidIndex(State, Start)) return -1;
    // The first direction flag found decides the key, in the order above, below, left, right.
    const WPARAM Key = (Directions & LVNI_ABOVE)    ? VK_UP
                       : (Directions & LVNI_BELOW)  ? VK_DOWN
                       : (Directions & LVNI_TOLEFT) ? VK_LEFT
                                                    : VK_RIGHT;
    for (int Index = Start;;) {
      const int Next = NeighbourFor(State, Index, Key);
      // NeighbourFor returning the same index means the edge of the view, so nothing further lies
      // that way.
      if (Next == Index || !ValidIndex(State, Next)) return -1;
      if (Matches(Next)) return Next;
      Index = Next;
    }
  }
  // Example: Start -1 returns any focused item, but Start 4 with item 3 focused returns -1,
  // because the focus is not after the start.
  if (Wanted == LVNI_FOCUSED) {
    // The focused item is known: no need to look through a long list.
    return State.Focused > Start && ValidIndex(State, State.Focused) ? State.Focused : -1;
  }
  for (int Index = std::max(0, Start + 1); Index < int(State.Items.size()); ++Index)
    if (Matches(Index)) return Index;
  return -1;
}

void NotifyItemActivate(TListViewState& State, UINT Code, int Index, POINT Point) {
  NMITEMACTIVATE Note{};
  Note.iItem = Index;
  Note.ptAction = Point;
  if (ValidIndex(State, Index)) {
    Note.lParam = State.Items[size_t(Index)].Param;
    Note.uNewState = Note.uOldState = State.Items[size_t(Index)].State;
  }
  // A negative GetKeyState result means the key is down.
  if (GetKeyState(VK_SHIFT) < 0) Note.uKeyFlags |= LVKF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) Note.uKeyFlags |= LVKF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) Note.uKeyFlags |= LVKF_ALT;
  SendNotify(State, Note.hdr, Code);
}

}  // namespace listview

using namespace listview;

LRESULT ListViewWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  TListViewState* State = StateOf(Window);
  // State is made by the first message. A WM_NCDESTROY arriving without a state does not make one
  // just to drop it.
  if (!State) {
    if (Message == WM_NCDESTROY) return DefWindowProcA(Window, Message, WParam, LParam);
    State = &CreateState(Window);
  }
  // The list-view messages are handled only by ListMessage; CommonViewMessage sees the rest first,
  // and what it answers stops here.
  if (Message >= LVM_FIRST && Message <= LVM_CANCELEDITLABEL)
    return ListMessage(*State, Message, WParam, LParam);
  if (const std::optional<LRESULT> Answer = CommonViewMessage(*State, Message, WParam, LParam))
    return *Answer;
  switch (Message) {
    case WM_DESTROY:
      // Items are deleted while the window still exists, so the parent gets its deletion
      // notifications with a live window.
      ListMessage(*State, LVM_DELETEALLITEMS, 0, 0);
      break;
    case WM_NCDESTROY:
      // Capture is released before the state goes, so no mouse message is routed to a window being
      // torn down.
      if (GetCapture() == Window) ReleaseCapture();
      DropState(Window);
      return DefWindowProcA(Window, Message, WParam, LParam);
    case WM_SETFONT:
      // The redraw flag in LParam is not read. Cached measurements and widths are dropped for the
      // new font.
      State->Font = reinterpret_cast<HFONT>(WParam);
      ForgetMeasurements(*State);
      WidthsChanged(*State);
      return 0;
    case WM_STYLECHANGED:
      if (WParam == WPARAM(GWL_STYLE)) {
        const auto* Change = reinterpret_cast<const STYLESTRUCT*>(LParam);
        if (Change && ((Change->styleNew ^ Change->styleOld) & LVS_TYPEMASK)) {
          // Another view starts at its top-left corner, the focused item in sight.
          EndEditLabel(*State, false);
          // Ending the edit notifies, and the window may be gone afterwards.
          if (!Alive(Window, State)) return 0;
          State->ScrollX = State->ScrollY = 0;
          State->WidestItem = -1;
        }
        UpdateScrollBars(*State);
        InvalidateAll(*State);
        // Any style change, not only a view change, brings the focused item back into sight.
        if (ValidIndex(*State, State->Focused)) EnsureVisible(*State, State->Focused, false);
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      State->Focus = Message == WM_SETFOCUS;
      InvalidateAll(*State);
      NMHDR Note{};
      SendNotify(*State, Note, State->Focus ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONUP:
      MouseUp(*State, POINT{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(*State, WParam, POINT{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture ends any column-edge drag.
      State->SizingColumn = -1;
      return 0;
    case WM_SETCURSOR: {
      POINT Point{};
      GetCursorPos(&Point);
      ScreenToClient(Window, &Point);
      bool OnEdge = false;
      // The sizing cursor shows only over this window's client area, while an edge is dragged or
      // over an edge; otherwise the default cursor is used.
      if (reinterpret_cast<HWND>(WParam) == Window && LOWORD(LParam) == HTCLIENT &&
          (State->SizingColumn >= 0 || (HeaderHitTest(*State, Point, OnEdge) >= 0 && OnEdge))) {
        SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      break;
    }
    case WM_MOUSELEAVE:
      if (ValidIndex(*State, State->Hot)) InvalidateItem(*State, State->Hot);
      State->Hot = -1;
      return 0;
    case WM_MOUSEWHEEL: {
      // Example: one notch forward (delta 120) gives -1 and scrolls up. A half notch of 60 gives
      // 0, because the division truncates.
      const int Notches = -GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA;
      const TListViewLayout Grid = Layout(*State);
      // The list view scrolls one column per notch. The report and small-icon views scroll three
      // rows. The icon view scrolls about one cell, three thirds of its height.
      if (ViewOf(*State) == LVS_LIST)
        ScrollBy(*State, Notches * Grid.CellWidth, 0);
      else
        ScrollBy(
            *State, 0,
            Notches * 3 * std::max(1, ViewOf(*State) == LVS_ICON ? Grid.CellHeight / 3 : Grid.RowHeight));
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

void InitListViewClass() {
  static std::once_flag Registered;
  std::call_once(Registered, [] {
    WNDCLASSA Class{};
    // CS_DBLCLKS makes the window receive double-click messages.
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = ListViewWindowProc;
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.lpszClassName = WC_LISTVIEWA;
    RegisterClassA(&Class);
  });
}

int ListView_InsertItem(HWND Window, const LVITEMA* Item) {
  return int(SendMessageA(Window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(Item)));
}

BOOL ListView_DeleteItem(HWND Window, int Index) {
  return BOOL(SendMessageA(Window, LVM_DELETEITEM, WPARAM(Index), 0));
}

BOOL ListView_DeleteAllItems(HWND Window) {
  return BOOL(SendMessageA(Window, LVM_DELETEALLITEMS, 0, 0));
}

BOOL ListView_GetItem(HWND Window, LVITEMA* Item) {
  return BOOL(SendMessageA(Window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(Item)));
}

BOOL ListView_SetItem(HWND Window, const LVITEMA* Item) {
  return BOOL(SendMessageA(Window, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(Item)));
}

int ListView_GetItemCount(HWND Window) {
  return int(SendMessageA(Window, LVM_GETITEMCOUNT, 0, 0));
}

int ListView_GetNextItem(HWND Window, int Start, UINT Flags) {
  // The flags travel in the low word of LParam, so only their low 16 bits reach the window.
  return int(SendMessageA(Window, LVM_GETNEXTITEM, WPARAM(Start), MAKELPARAM(WORD(Flags), 0)));
}

BOOL ListView_SetItemState(HWND Window, int Index, UINT State, UINT Mask) {
  LVITEMA Item{};
  Item.state = State;
  Item.stateMask = Mask;
  return BOOL(SendMessageA(Window, LVM_SETITEMSTATE, WPARAM(Index), reinterpret_cast<LPARAM>(&Item)));
}

UINT ListView_GetItemState(HWND Window, int Index, UINT Mask) {
  return UINT(SendMessageA(Window, LVM_GETITEMSTATE, WPARAM(Index), LPARAM(Mask)));
}

BOOL ListView_SetItemText(HWND Window, int Index, int SubItem, const char* Text) {
  LVITEMA Item{};
  Item.iSubItem = SubItem;
  Item.pszText = const_cast<LPSTR>(Text);
  return BOOL(SendMessageA(Window, LVM_SETITEMTEXTA, WPARAM(Index), reinterpret_cast<LPARAM>(&Item)));
}

int ListView_InsertColumn(HWND Window, int Index, const LVCOLUMNA* Column) {
  return int(SendMessageA(Window, LVM_INSERTCOLUMNA, WPARAM(Index), reinterpret_cast<LPARAM>(Column)));
}

BOOL ListView_SetColumnWidth(HWND Window, int Column, int Width) {
  // The width is packed into 16 bits; the window sign-extends it again, so LVSCW_AUTOSIZE passes
  // through.
  return BOOL(SendMessageA(Window, LVM_SETCOLUMNWIDTH, WPARAM(Column), MAKELPARAM(WORD(Width), 0)));
}

int ListView_GetColumnWidth(HWND Window, int Column) {
  return int(SendMessageA(Window, LVM_GETCOLUMNWIDTH, WPARAM(Column), 0));
}

BOOL ListView_GetItemRect(HWND Window, int Index, RECT* Rect, int Part) {
  if (!Rect) return FALSE;
  // The part rides in Rect->left, which is how LVM_GETITEMRECT receives it.
  Rect->left = Part;
  return BOOL(SendMessageA(Window, LVM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(Rect)));
}

int ListView_HitTest(HWND Window, LVHITTESTINFO* Info) {
  return int(SendMessageA(Window, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(Info)));
}

BOOL ListView_EnsureVisible(HWND Window, int Index, BOOL PartialOk) {
  return BOOL(SendMessageA(Window, LVM_ENSUREVISIBLE, WPARAM(Index), LPARAM(PartialOk)));
}

int ListView_GetTopIndex(HWND Window) {
  return int(SendMessageA(Window, LVM_GETTOPINDEX, 0, 0));
}

HIMAGELIST ListView_SetImageList(HWND Window, HIMAGELIST List, WPARAM Which) {
  return reinterpret_cast<HIMAGELIST>(
      SendMessageA(Window, LVM_SETIMAGELIST, Which, reinterpret_cast<LPARAM>(List)));
}

DWORD ListView_SetExtendedListViewStyle(HWND Window, DWORD Style) {
  // WParam 0 makes Style replace every extended style bit, not only the bits it sets.
  return DWORD(SendMessageA(Window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(Style)));
}

BOOL ListView_SortItems(HWND Window, PFNLVCOMPARE Compare, LPARAM Param) {
  // The caller's value goes in WParam and the compare function in LParam, the order LVM_SORTITEMS
  // reads them in.
  return BOOL(SendMessageA(Window, LVM_SORTITEMS, WPARAM(Param), reinterpret_cast<LPARAM>(Compare)));
}
