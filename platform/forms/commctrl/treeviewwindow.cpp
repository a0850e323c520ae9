// The tree-view window: its state, the item model and the messages. Geometry lives in
// treeviewlayout.cpp, painting in treeviewpaint.cpp, mouse, keys and label editing in
// treeviewinput.cpp.
//
// Notifications go to the window's parent as it is when they are sent, so a tree moved to
// another parent (a drop-down) tells its new one. A handler may do anything, destroy the window
// included: every step that notifies checks afterwards that the window's state still exists.

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/commctrl/treeviewstate.h"
#include "platform/forms/commctrl/viewwindow.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace treeview {

namespace {

std::unordered_map<HWND, std::unique_ptr<TTreeViewState>>& States() {
  static std::unordered_map<HWND, std::unique_ptr<TTreeViewState>> Table;
  return Table;
}

bool Alive(HWND Window, const TTreeViewState* State) {
  return StateOf(Window) == State;
}

// The buffer a callback text is asked into: longer than any label a user reads in one row.
constexpr int CallbackTextSize = 4096;

void Unlink(TTreeViewItem* Item) {
  TTreeViewItem* Parent = Item->Parent;
  if (!Parent) return;
  if (Item->Prev)
    Item->Prev->Next = Item->Next;
  else
    Parent->FirstChild = Item->Next;
  if (Item->Next)
    Item->Next->Prev = Item->Prev;
  else
    Parent->LastChild = Item->Prev;
  Item->Next = Item->Prev = nullptr;
  Item->Parent = nullptr;
  --Parent->ChildCount;
}

// Links Item under Parent after After (nullptr: first).
void LinkAfter(TTreeViewItem* Parent, TTreeViewItem* After, TTreeViewItem* Item) {
  Item->Parent = Parent;
  Item->Prev = After;
  Item->Next = After ? After->Next : Parent->FirstChild;
  if (Item->Next)
    Item->Next->Prev = Item;
  else
    Parent->LastChild = Item;
  if (After)
    After->Next = Item;
  else
    Parent->FirstChild = Item;
  ++Parent->ChildCount;
}

void FillItem(TTreeViewItem* Item, TVITEMA& Out, UINT Mask) {
  Out.mask = Mask;
  Out.hItem = Item;
  Out.state = Item ? Item->State : 0;
  Out.stateMask = 0xFFFF;
  Out.lParam = Item ? Item->Param : 0;
}

void CollectPostOrder(TTreeViewItem* Item, std::vector<TTreeViewItem*>& Order) {
  for (TTreeViewItem* Child = Item->FirstChild; Child; Child = Child->Next) CollectPostOrder(Child, Order);
  Order.push_back(Item);
}

bool IsInSubtree(const TTreeViewItem* Item, const TTreeViewItem* Top) {
  for (const TTreeViewItem* Walk = Item; Walk; Walk = Walk->Parent)
    if (Walk == Top) return true;
  return false;
}

// Deletes Top and everything below it (Top may be the hidden root: everything), children
// before their parent, each announced with TVN_DELETEITEM.
BOOL DeleteSubtree(TTreeViewState& State, TTreeViewItem* Top) {
  // The handle is kept apart from State because a handler may destroy the window, and Alive then
  // needs the handle to look the state up again.
  HWND Window = State.Window;
  const bool All = Top == &State.Root;
  // An open label edit on an item in this subtree is ended (the true argument, as
  // TVM_ENDEDITLABELNOW passes it) before any item goes. Ending it can notify, so the window is
  // checked right after.
  if (State.EditItem && IsInSubtree(State.EditItem, Top)) {
    EndEditLabel(State, true);
    if (!Alive(Window, &State)) return FALSE;
  }
  std::vector<TTreeViewItem*> Order;
  // For everything, the hidden root itself is not collected: only its children's subtrees are, so
  // the root stays in place.
  if (All) {
    for (TTreeViewItem* Child = State.Root.FirstChild; Child; Child = Child->Next)
      CollectPostOrder(Child, Order);
  } else {
    CollectPostOrder(Top, Order);
  }
  // All items are marked before anything is sent. That way, while TVN_DELETEITEM handlers run,
  // InsertItem refuses to insert under a marked item and TVM_DELETEITEM refuses to delete one a
  // second time.
  for (TTreeViewItem* Item : Order) Item->Deleting = true;

  // The successor is Top's next sibling, else its previous sibling, else its parent unless that
  // parent is the hidden root. With roots A, B, C: deleting B picks C, and deleting C picks B.
  // Deleting everything picks none.
  TTreeViewItem* Successor = nullptr;
  if (State.Selected && IsInSubtree(State.Selected, Top)) {
    if (!All) {
      Successor = Top->Next ? Top->Next : Top->Prev;
      if (!Successor && Top->Parent != &State.Root) Successor = Top->Parent;
    }
    // The selection is dropped directly, with no TVN_SELCHANGING, so the parent cannot refuse a
    // deletion.
    State.Selected->State &= ~TVIS_SELECTED;
    State.Selected = nullptr;
  }
  // These pointers are cleared before the items are freed, so none of them is left pointing at a
  // freed item.
  if (State.DropHilite && IsInSubtree(State.DropHilite, Top)) State.DropHilite = nullptr;
  if (State.Hot && IsInSubtree(State.Hot, Top)) State.Hot = nullptr;
  if (State.PendingEdit && IsInSubtree(State.PendingEdit, Top)) State.PendingEdit = nullptr;

  // A handler may delete items itself (for instance everything, through TVI_ROOT), so each item is
  // looked up in Items again before and after its notification.
  for (TTreeViewItem* Item : Order) {
    if (!State.Items.count(Item)) continue;
    NMTREEVIEWA Note{};
    Note.action = TVC_UNKNOWN;
    FillItem(Item, Note.itemOld, TVIF_HANDLE | TVIF_PARAM);
    SendNotify(State, Note.hdr, TVN_DELETEITEMA);
    if (!Alive(Window, &State)) return FALSE;
    if (!State.Items.count(Item)) continue;
    TTreeViewItem* Parent = Item->Parent;
    Unlink(Item);
    // The parent's child count drops to 0 with its last child, unless it asks the parent by
    // callback. The hidden root's count is left as it is.
    if (Parent && Parent != &State.Root && Parent->ChildCount == 0 && Parent->Children != I_CHILDRENCALLBACK)
      Parent->Children = 0;
    // Erasing the owning entry frees the item; from here its handle is stale and ItemOf answers
    // null for it.
    State.Items.erase(Item);
  }
  MarkRowsDirty(State);
  UpdateScrollBars(State);
  InvalidateAll(State);
  // The successor is selected only if no handler deleted it meanwhile. SelectCaret then sends the
  // selection notifications, which the parent may refuse.
  if (Successor && State.Items.count(Successor) && !Successor->Deleting)
    SelectCaret(State, Successor, TVC_UNKNOWN);
  return TRUE;
}

HTREEITEM InsertItem(TTreeViewState& State, const TVINSERTSTRUCTA* Insert) {
  if (!Insert) return nullptr;
  // A null parent or TVI_ROOT means the hidden root. An unknown handle gives null, and the
  // insertion fails.
  TTreeViewItem* Parent =
      (!Insert->hParent || Insert->hParent == TVI_ROOT) ? &State.Root : ItemOf(State, Insert->hParent);
  if (!Parent || Parent->Deleting) return nullptr;

  auto Made = std::make_unique<TTreeViewItem>();
  TTreeViewItem* Item = Made.get();
  const TVITEMA& Source = Insert->item;
  if (Source.mask & TVIF_TEXT) {
    // The marker is compared by pointer value. Such an item stores no text, and TextOf asks the
    // parent for it each time it is needed.
    if (Source.pszText == LPSTR_TEXTCALLBACKA)
      Item->TextCallback = true;
    else if (Source.pszText)
      Item->Text = Source.pszText;
  }
  if (Source.mask & TVIF_IMAGE) Item->Image = Source.iImage;
  if (Source.mask & TVIF_SELECTEDIMAGE) Item->SelectedImage = Source.iSelectedImage;
  if (Source.mask & TVIF_PARAM) Item->Param = Source.lParam;
  if (Source.mask & TVIF_CHILDREN) Item->Children = Source.cChildren;
  // The window keeps the selection, the drop highlight and the focus itself.
  constexpr UINT Kept = TVIS_SELECTED | TVIS_DROPHILITED | TVIS_FOCUSED;
  // Only bits present in both state and stateMask are taken, minus the bits in Kept.
  if (Source.mask & TVIF_STATE) Item->State = Source.state & Source.stateMask & ~Kept;
  // With check boxes, an item whose caller did not set the state image bits in stateMask starts at
  // state image 1.
  if ((StyleOf(State) & TVS_CHECKBOXES) &&
      !((Source.mask & TVIF_STATE) && (Source.stateMask & TVIS_STATEIMAGEMASK)))
    Item->State = (Item->State & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(1);

  TTreeViewItem* After = nullptr;
  const HTREEITEM Where = Insert->hInsertAfter;
  if (Where == TVI_FIRST) {
    After = nullptr;
  } else if (Where == TVI_SORT) {
    // A callback-text item sorts as an empty string. The loop stops at the first sibling whose
    // text compares greater, so equal texts place the new item after them. With siblings "a" and
    // "c" and a new "b", it stops at "c" and inserts after "a".
    const std::string Text = Item->TextCallback ? std::string() : Item->Text;
    After = nullptr;
    for (TTreeViewItem* Sibling = Parent->FirstChild; Sibling; Sibling = Sibling->Next) {
      // TextOf may send TVN_GETDISPINFO for each callback-text sibling.
      if (lstrcmpA(TextOf(State, Sibling).c_str(), Text.c_str()) > 0) break;
      After = Sibling;
    }
  } else {
    // TVI_LAST, and a handle that is not a child of the parent: the end of the list.
    After = Parent->LastChild;
    if (TTreeViewItem* Sibling = ItemOf(State, Where); Sibling && Sibling->Parent == Parent) After = Sibling;
  }
  LinkAfter(Parent, After, Item);
  // Roots get level 0 explicitly; the hidden root's level of -1 is not used here.
  Item->Level = Parent == &State.Root ? 0 : Parent->Level + 1;
  // A count of 0 becomes 1 with the first child. A callback count or a count set by the caller is
  // left as it is.
  if (Parent != &State.Root && Parent->Children == 0) Parent->Children = 1;
  // Items owns the item from here on, keyed by its address, which is also its handle.
  State.Items.emplace(Item, std::move(Made));
  MarkRowsDirty(State);
  UpdateScrollBars(State);
  // Under a collapsed parent the new item is not shown, so only the parent's row is repainted (its
  // button may appear).
  if (Parent == &State.Root || IsExpanded(Parent))
    InvalidateAll(State);
  else
    InvalidateItem(State, Parent);
  return Item;
}

BOOL GetItem(TTreeViewState& State, TVITEMA* Out) {
  if (!Out) return FALSE;
  TTreeViewItem* Item = ItemOf(State, Out->hItem);
  if (!Item) return FALSE;
  if (Out->mask & TVIF_TEXT) {
    // For a callback item, the marker is returned rather than asking the parent.
    if (Item->TextCallback) {
      Out->pszText = LPSTR_TEXTCALLBACKA;
    } else if (Out->pszText && Out->cchTextMax > 0) {
      // The text is cut by Utf8TruncateBytes to at most cchTextMax - 1 bytes and then terminated.
      // With cchTextMax 4 and the text "abcdef", "abc" is written.
      const std::string_view Cut = Utf8TruncateBytes(Item->Text, size_t(Out->cchTextMax - 1));
      std::memcpy(Out->pszText, Cut.data(), Cut.size());
      Out->pszText[Cut.size()] = 0;
    }
  }
  if (Out->mask & TVIF_IMAGE) Out->iImage = Item->Image;
  if (Out->mask & TVIF_SELECTEDIMAGE) Out->iSelectedImage = Item->SelectedImage;
  if (Out->mask & TVIF_PARAM) Out->lParam = Item->Param;
  // Only the state bits the caller names in stateMask are returned.
  if (Out->mask & TVIF_STATE) Out->state = Item->State & Out->stateMask;
  if (Out->mask & TVIF_CHILDREN) Out->cChildren = Item->Children;
  return TRUE;
}

BOOL SetItem(TTreeViewState& State, const TVITEMA* In) {
  if (!In) return FALSE;
  TTreeViewItem* Item = ItemOf(State, In->hItem);
  if (!Item) return FALSE;
  bool Layout = false;
  if (In->mask & TVIF_TEXT) {
    // Switching to a callback text discards the stored text. A null pszText without the marker
    // stores an empty text.
    if (In->pszText == LPSTR_TEXTCALLBACKA) {
      Item->TextCallback = true;
      Item->Text.clear();
    } else {
      Item->TextCallback = false;
      Item->Text = In->pszText ? In->pszText : "";
    }
    // The cached text width is reset so the next layout measures the new text.
    Item->TextWidth = -1;
    Layout = true;
  }
  if (In->mask & TVIF_IMAGE) Item->Image = In->iImage;
  if (In->mask & TVIF_SELECTEDIMAGE) Item->SelectedImage = In->iSelectedImage;
  if (In->mask & TVIF_PARAM) Item->Param = In->lParam;
  if (In->mask & TVIF_CHILDREN) {
    Item->Children = In->cChildren;
    Layout = true;
  }
  if (In->mask & TVIF_STATE) {
    // Expansion goes through TVM_EXPAND so that the rows follow; the other bits are stored as
    // given (a parent may mark several items selected itself).
    const UINT Mask = In->stateMask & ~UINT(TVIS_EXPANDED);
    const UINT Before = Item->State;
    Item->State = (Item->State & ~Mask) | (In->state & Mask);
    // Item->State still holds the old expanded bit, because Mask excludes it. When the requested
    // bit differs, it is flipped here directly, with no TVN_ITEMEXPANDING or TVN_ITEMEXPANDED, and
    // the rows are rebuilt.
    if ((In->stateMask & TVIS_EXPANDED) && ((In->state ^ Item->State) & TVIS_EXPANDED)) {
      Item->State ^= TVIS_EXPANDED;
      MarkRowsDirty(State);
      UpdateScrollBars(State);
      InvalidateAll(State);
    }
    // A new state image index can change the row's width, since the state image takes space only
    // when its index is above 0.
    if ((Before ^ Item->State) & TVIS_STATEIMAGEMASK) Layout = true;
  }
  if (Layout) {
    State.RowsDirty = true;  // the widths change, not the rows
    UpdateScrollBars(State);
  }
  // The item is repainted on every call, even when nothing in the mask changed.
  InvalidateItem(State, Item);
  return TRUE;
}

HTREEITEM GetNextItem(TTreeViewState& State, HTREEITEM Handle, UINT Code) {
  switch (Code) {
    case TVGN_ROOT:
      return State.Root.FirstChild;
    case TVGN_CARET:
      return State.Selected;
    case TVGN_DROPHILITE:
      return State.DropHilite;
    case TVGN_FIRSTVISIBLE:
      // BuildRows brings Rows, the list of shown items in display order, up to date. TopRow
      // indexes it, and past its end the answer is null.
      BuildRows(State);
      return State.TopRow < int(State.Rows.size()) ? State.Rows[size_t(State.TopRow)] : nullptr;
    case TVGN_LASTVISIBLE:
      BuildRows(State);
      return State.Rows.empty() ? nullptr : State.Rows.back();
    default:
      break;
  }
  // Only TVGN_CHILD accepts a null or TVI_ROOT handle. For the other relations, ItemOf turns such
  // a handle into null and the answer is null.
  if (Code == TVGN_CHILD && (!Handle || Handle == TVI_ROOT)) return State.Root.FirstChild;
  TTreeViewItem* Item = ItemOf(State, Handle);
  if (!Item) return nullptr;
  switch (Code) {
    case TVGN_NEXT:
      return Item->Next;
    case TVGN_PREVIOUS:
      return Item->Prev;
    case TVGN_PARENT:
      // Roots report no parent rather than the hidden root.
      return Item->Parent == &State.Root ? nullptr : Item->Parent;
    case TVGN_CHILD:
      return Item->FirstChild;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      BuildRows(State);
      // An item with no row (Row below 0) is not among the shown ones, so it has no visible
      // neighbour.
      if (Item->Row < 0) return nullptr;
      // With Row 3, the next visible item is Rows[4] and the previous one Rows[2]. Past either end
      // the answer is null.
      const int Row = Item->Row + (Code == TVGN_NEXTVISIBLE ? 1 : -1);
      return Row >= 0 && Row < int(State.Rows.size()) ? State.Rows[size_t(Row)] : nullptr;
    }
    default:
      return nullptr;
  }
}

// Relinks Parent's children in the order Less gives. The sort is stable, so equal keys keep their
// current order. ChildCount is untouched because the set of children does not change. With
// Recurse, each child that has children is sorted with the same comparison.
void SortChildren(TTreeViewState& State, TTreeViewItem* Parent, bool Recurse,
                  const std::function<bool(TTreeViewItem*, TTreeViewItem*)>& Less) {
  std::vector<TTreeViewItem*> Children;
  for (TTreeViewItem* Child = Parent->FirstChild; Child; Child = Child->Next) Children.push_back(Child);
  std::stable_sort(Children.begin(), Children.end(), Less);
  // Both ends are cleared before relinking; the loop sets FirstChild and the last child is stored
  // after it.
  Parent->FirstChild = Parent->LastChild = nullptr;
  TTreeViewItem* Previous = nullptr;
  for (TTreeViewItem* Child : Children) {
    Child->Prev = Previous;
    Child->Next = nullptr;
    if (Previous)
      Previous->Next = Child;
    else
      Parent->FirstChild = Child;
    Previous = Child;
  }
  Parent->LastChild = Previous;
  if (Recurse)
    for (TTreeViewItem* Child : Children)
      if (Child->FirstChild) SortChildren(State, Child, true, Less);
}

BOOL SortByText(TTreeViewState& State, HTREEITEM Handle, bool Recurse) {
  // A null handle or TVI_ROOT sorts the roots; an unknown handle fails.
  TTreeViewItem* Parent = (!Handle || Handle == TVI_ROOT) ? &State.Root : ItemOf(State, Handle);
  if (!Parent) return FALSE;
  // Texts are read once: a callback text may cost a round trip to the parent.
  std::unordered_map<TTreeViewItem*, std::string> Texts;
  auto TextFor = [&](TTreeViewItem* Item) -> const std::string& {
    auto Found = Texts.find(Item);
    // The reference returned stays valid as the map grows, because unordered_map nodes do not move
    // when it rehashes.
    if (Found == Texts.end()) Found = Texts.emplace(Item, TextOf(State, Item)).first;
    return Found->second;
  };
  SortChildren(State, Parent, Recurse, [&](TTreeViewItem* A, TTreeViewItem* B) {
    return lstrcmpA(TextFor(A).c_str(), TextFor(B).c_str()) < 0;
  });
  MarkRowsDirty(State);
  InvalidateAll(State);
  return TRUE;
}

BOOL SortByCallback(TTreeViewState& State, const TVSORTCB* Sort, bool Recurse) {
  // A missing structure or comparison function fails without touching the tree.
  if (!Sort || !Sort->lpfnCompare) return FALSE;
  TTreeViewItem* Parent =
      (!Sort->hParent || Sort->hParent == TVI_ROOT) ? &State.Root : ItemOf(State, Sort->hParent);
  if (!Parent) return FALSE;
  const PFNTVCOMPARE Compare = Sort->lpfnCompare;
  const LPARAM Data = Sort->lParam;
  SortChildren(State, Parent, Recurse,
               [&](TTreeViewItem* A, TTreeViewItem* B) { return Compare(A->Param, B->Param, Data) < 0; });
  MarkRowsDirty(State);
  InvalidateAll(State);
  return TRUE;
}

// Each TVM_ message is decoded here. Codes in the range that no case handles answer 0.
LRESULT TreeMessage(TTreeViewState& State, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(InsertItem(State, reinterpret_cast<const TVINSERTSTRUCTA*>(LParam)));
    case TVM_DELETEITEM: {
      const auto Handle = reinterpret_cast<HTREEITEM>(LParam);
      // A null handle or TVI_ROOT deletes every item.
      if (!Handle || Handle == TVI_ROOT) return DeleteSubtree(State, &State.Root);
      TTreeViewItem* Item = ItemOf(State, Handle);
      // An item already queued by a running deletion answers FALSE rather than starting a nested
      // one.
      return Item && !Item->Deleting ? DeleteSubtree(State, Item) : FALSE;
    }
    case TVM_EXPAND: {
      TTreeViewItem* Item = ItemOf(State, reinterpret_cast<HTREEITEM>(LParam));
      return Item ? Expand(State, Item, UINT(WParam), TVC_UNKNOWN) : FALSE;
    }
    case TVM_GETITEMRECT: {
      auto* Rect = reinterpret_cast<RECT*>(LParam);
      if (!Rect) return FALSE;
      HTREEITEM Handle = nullptr;
      // The item handle arrives in the first bytes of the RECT that is to be filled, as
      // TreeView_GetItemRect writes it. On failure the RECT keeps those bytes.
      std::memcpy(&Handle, Rect, sizeof(Handle));
      TTreeViewItem* Item = ItemOf(State, Handle);
      if (!Item) return FALSE;
      RECT Result{};
      if (!(WParam ? TextRect(State, Item, Result) : RowRect(State, Item, Result))) return FALSE;
      *Rect = Result;
      return TRUE;
    }
    case TVM_GETCOUNT:
      return LRESULT(State.Items.size());
    case TVM_GETINDENT:
      return State.Indent;
    case TVM_SETINDENT:
      // Values below 5 are raised to 5: a WParam of 3 sets 5, and a WParam of 19 sets 19.
      State.Indent = std::max(5, int(WParam));
      State.RowsDirty = true;
      UpdateScrollBars(State);
      InvalidateAll(State);
      return 0;
    case TVM_GETIMAGELIST:
      // Any list kind other than TVSIL_STATE answers the normal list.
      return reinterpret_cast<LRESULT>(WParam == TVSIL_STATE ? State.StateList : State.Normal);
    case TVM_SETIMAGELIST: {
      const auto List = reinterpret_cast<HIMAGELIST>(LParam);
      HIMAGELIST Previous;
      if (WParam == TVSIL_STATE) {
        Previous = State.StateList;
        State.StateList = List;
      } else if (WParam == TVSIL_NORMAL) {
        Previous = State.Normal;
        State.Normal = List;
      } else {
        // An unknown list kind changes nothing and answers 0. For the known kinds the old list is
        // returned and not destroyed.
        return 0;
      }
      State.RowsDirty = true;
      UpdateScrollBars(State);
      InvalidateAll(State);
      return reinterpret_cast<LRESULT>(Previous);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(GetNextItem(State, reinterpret_cast<HTREEITEM>(LParam), UINT(WParam)));
    case TVM_SELECTITEM: {
      const auto Handle = reinterpret_cast<HTREEITEM>(LParam);
      TTreeViewItem* Item = ItemOf(State, Handle);
      // A non-null handle that is not an item fails. A null handle passes on, where for TVGN_CARET
      // it clears the selection and for TVGN_DROPHILITE it clears the drop highlight.
      if (Handle && !Item) return FALSE;
      switch (WParam) {
        case TVGN_CARET:
          return SelectCaret(State, Item, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          SetDropHilite(State, Item);
          return TRUE;
        case TVGN_FIRSTVISIBLE:
          if (!Item) return FALSE;
          EnsureVisible(State, Item, true);
          return TRUE;
        default:
          return FALSE;
      }
    }
    case TVM_GETITEMA:
      return GetItem(State, reinterpret_cast<TVITEMA*>(LParam));
    case TVM_SETITEMA:
      return SetItem(State, reinterpret_cast<const TVITEMA*>(LParam));
    case TVM_EDITLABELA: {
      TTreeViewItem* Item = ItemOf(State, reinterpret_cast<HTREEITEM>(LParam));
      return Item ? reinterpret_cast<LRESULT>(EditLabel(State, Item)) : 0;
    }
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(State.Edit ? State.Edit->HandleIfAllocated() : nullptr);
    case TVM_GETVISIBLECOUNT:
      return VisibleRowCount(State, false);
    case TVM_HITTEST: {
      auto* Info = reinterpret_cast<TVHITTESTINFO*>(LParam);
      if (!Info) return 0;
      TTreeViewItem* Item = nullptr;
      // The flags and the item come back in Info, and the item, or null, is also the message's
      // result.
      Info->flags = HitTest(State, Info->pt, Item);
      Info->hItem = Item;
      return reinterpret_cast<LRESULT>(Item);
    }
    case TVM_CREATEDRAGIMAGE: {
      TTreeViewItem* Item = ItemOf(State, reinterpret_cast<HTREEITEM>(LParam));
      return Item ? reinterpret_cast<LRESULT>(CreateDragImage(State, Item)) : 0;
    }
    case TVM_SORTCHILDREN:
      return SortByText(State, reinterpret_cast<HTREEITEM>(LParam), WParam != 0);
    case TVM_ENSUREVISIBLE: {
      TTreeViewItem* Item = ItemOf(State, reinterpret_cast<HTREEITEM>(LParam));
      if (!Item) return FALSE;
      EnsureVisible(State, Item, false);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB:
      return SortByCallback(State, reinterpret_cast<const TVSORTCB*>(LParam), WParam != 0);
    case TVM_ENDEDITLABELNOW:
      return EndEditLabel(State, WParam != 0);
    case TVM_SETITEMHEIGHT: {
      const int Previous = ItemHeight(State);
      // The low word is read as signed: 0xFFFF gives -1. Any height below 1 returns to the
      // computed one, while 20 fixes 20 pixels.
      const int Height = int(short(LOWORD(WParam)));
      State.ExplicitItemHeight = Height < 1 ? -1 : Height;
      MarkRowsDirty(State);
      UpdateScrollBars(State);
      InvalidateAll(State);
      // The answer is the height in effect before the change, computed or fixed.
      return Previous;
    }
    case TVM_GETITEMHEIGHT:
      return ItemHeight(State);
    case TVM_SETBKCOLOR: {
      const COLORREF Previous = State.BkColor;
      State.BkColor = COLORREF(LParam);
      InvalidateAll(State);
      // Going through int32_t sign-extends the colour, so 0xFFFFFFFF comes back as -1 in the
      // LRESULT.
      return LRESULT(int32_t(Previous));
    }
    case TVM_GETBKCOLOR:
      return LRESULT(int32_t(State.BkColor));
    case TVM_SETTEXTCOLOR: {
      const COLORREF Previous = State.TextColor;
      State.TextColor = COLORREF(LParam);
      InvalidateAll(State);
      return LRESULT(int32_t(Previous));
    }
    case TVM_GETTEXTCOLOR:
      return LRESULT(int32_t(State.TextColor));
    case TVM_SETLINECOLOR: {
      const COLORREF Previous = State.LineColor;
      State.LineColor = COLORREF(LParam);
      InvalidateAll(State);
      return LRESULT(int32_t(Previous));
    }
    case TVM_GETLINECOLOR:
      return LRESULT(int32_t(State.LineColor));
    case TVM_GETITEMSTATE: {
      TTreeViewItem* Item = ItemOf(State, reinterpret_cast<HTREEITEM>(WParam));
      // Here WParam carries the handle and LParam the mask, and the answer is the item's state
      // bits under that mask.
      return Item ? LRESULT(Item->State & UINT(LParam)) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

TTreeViewState* StateOf(HWND Window) {
  auto Found = States().find(Window);
  return Found == States().end() ? nullptr : Found->second.get();
}

// The hidden root is marked expanded so that root items count as shown. The entry replaces any
// earlier state stored for the same handle.
TTreeViewState& CreateState(HWND Window) {
  auto Made = std::make_unique<TTreeViewState>();
  Made->Window = Window;
  Made->Root.State = TVIS_EXPANDED;
  Made->Root.Level = -1;
  TTreeViewState& Result = *Made;
  States()[Window] = std::move(Made);
  if (GetWindowLongA(Window, GWL_STYLE) & TVS_CHECKBOXES) {
    // The check-box list is made only when the style is already set at creation; WM_STYLECHANGED
    // covers a later change. This list is owned by the state.
    Result.CheckList = CreateCheckBoxList();
    Result.StateList = Result.CheckList;
  }
  return Result;
}

void DropState(HWND Window) {
  auto Found = States().find(Window);
  if (Found == States().end()) return;
  // The entry is taken out of the table before cleanup, so during cleanup StateOf finds nothing
  // and Alive reports the window gone. The state itself is freed when State leaves scope at the
  // end.
  std::unique_ptr<TTreeViewState> State = std::move(Found->second);
  States().erase(Found);
  if (State->Edit) {
    TEdit* Edit = State->Edit;
    // The pointer is cleared before Free so that the state no longer refers to the edit while it
    // is freed.
    State->Edit = nullptr;
    Edit->Free();
  }
  // Only the list the window made is destroyed; lists handed in with TVM_SETIMAGELIST stay with
  // the caller.
  if (State->CheckList) ImageList_Destroy(State->CheckList);
  if (State->MeasureDC) DeleteDC(State->MeasureDC);
}

// Handles are checked against Items before use, so a stale or foreign handle gives null without
// being dereferenced.
TTreeViewItem* ItemOf(TTreeViewState& State, HTREEITEM Handle) {
  if (!Handle || Handle == TVI_ROOT) return nullptr;
  auto Found = State.Items.find(Handle);
  return Found == State.Items.end() ? nullptr : Found->second.get();
}

// The style is read on every call, so style changes take effect at once.
DWORD StyleOf(const TTreeViewState& State) {
  return DWORD(GetWindowLongA(State.Window, GWL_STYLE));
}

LRESULT SendNotify(TTreeViewState& State, NMHDR& Header, UINT Code) {
  return NotifyParent(State.Window, Header, Code);
}

std::string TextOf(TTreeViewState& State, TTreeViewItem* Item) {
  if (!Item->TextCallback) return Item->Text;
  // Callback texts are never stored. Each call asks the parent again, with a fresh zeroed buffer
  // of CallbackTextSize bytes.
  std::vector<char> Buffer(CallbackTextSize, 0);
  NMTVDISPINFOA Note{};
  FillItem(Item, Note.item, TVIF_TEXT);
  Note.item.pszText = Buffer.data();
  Note.item.cchTextMax = CallbackTextSize;
  SendNotify(State, Note.hdr, TVN_GETDISPINFOA);
  // The parent may write into the buffer or change pszText. Both the pointer it leaves and the
  // buffer go to DisplayInfoText.
  return DisplayInfoText(Note.item.pszText, Buffer);
}

int ImageOf(TTreeViewState& State, TTreeViewItem* Item, bool SelectedImage) {
  const int Stored = SelectedImage ? Item->SelectedImage : Item->Image;
  if (Stored != I_IMAGECALLBACK) return Stored;
  NMTVDISPINFOA Note{};
  FillItem(Item, Note.item, SelectedImage ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
  // Both indexes are preset to I_IMAGENONE, so a parent that does not answer yields no image.
  Note.item.iImage = Note.item.iSelectedImage = I_IMAGENONE;
  SendNotify(State, Note.hdr, TVN_GETDISPINFOA);
  return SelectedImage ? Note.item.iSelectedImage : Note.item.iImage;
}

bool HasChildren(TTreeViewState& State, TTreeViewItem* Item) {
  // Real children win over any stored count; otherwise a count above 0 means children.
  if (Item->FirstChild) return true;
  if (Item->Children != I_CHILDRENCALLBACK) return Item->Children > 0;
  NMTVDISPINFOA Note{};
  FillItem(Item, Note.item, TVIF_CHILDREN);
  // The note starts zeroed, so a parent that does not answer gives a count of 0, and the answer is
  // false.
  SendNotify(State, Note.hdr, TVN_GETDISPINFOA);
  return Note.item.cChildren > 0;
}

bool IsExpanded(const TTreeViewItem* Item) {
  return (Item->State & TVIS_EXPANDED) != 0;
}

// Returns the next item in depth-first order, staying below Root: the first child, else the next
// sibling of the nearest ancestor that has one. With A holding A1 and A2, followed by B, A gives
// A1, A1 gives A2, and A2 gives B. The answer is null once the walk reaches Root.
TTreeViewItem* NextInTree(TTreeViewItem* Item, const TTreeViewItem* Root) {
  if (Item->FirstChild) return Item->FirstChild;
  for (TTreeViewItem* Walk = Item; Walk && Walk != Root; Walk = Walk->Parent)
    if (Walk->Next) return Walk->Next;
  return nullptr;
}

BOOL Expand(TTreeViewState& State, TTreeViewItem* Item, UINT Code, UINT Action) {
  HWND Window = State.Window;
  // The low two bits choose the action; flags such as TVE_COLLAPSERESET ride in the high bits.
  UINT Kind = Code & 0x0003;
  if (Kind == TVE_TOGGLE) Kind = IsExpanded(Item) ? TVE_COLLAPSE : TVE_EXPAND;
  if (Kind != TVE_EXPAND && Kind != TVE_COLLAPSE) return FALSE;
  const bool Expanding = Kind == TVE_EXPAND;
  // Expanding an expanded item, or an item without children, fails without any notification.
  if (Expanding && (IsExpanded(Item) || !HasChildren(State, Item))) return FALSE;
  if (!Expanding && !IsExpanded(Item)) {
    // Collapsing an item that is already collapsed goes on only to reset its children.
    if (!(Code & TVE_COLLAPSERESET)) return FALSE;
  } else {
    NMTREEVIEWA Note{};
    Note.action = Kind;
    FillItem(Item, Note.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    // A nonzero answer from the parent refuses the change, leaving the state as it was.
    if (SendNotify(State, Note.hdr, TVN_ITEMEXPANDINGA)) return FALSE;
    if (!Alive(Window, &State) || !State.Items.count(Item)) return FALSE;
    if (Expanding)
      Item->State |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
      Item->State &= ~TVIS_EXPANDED;
    // A collapse that hides the selection moves it to the collapsed item.
    if (!Expanding && State.Selected && State.Selected != Item && IsInSubtree(State.Selected, Item)) {
      // SelectCaret sends its own notifications, which the parent may refuse; the collapse goes on
      // either way.
      SelectCaret(State, Item, Action);
      if (!Alive(Window, &State) || !State.Items.count(Item)) return FALSE;
    }
    MarkRowsDirty(State);
    UpdateScrollBars(State);
    InvalidateAll(State);
    // The second note is filled again, so TVN_ITEMEXPANDED carries the item's new state.
    Note = NMTREEVIEWA{};
    Note.action = Kind;
    FillItem(Item, Note.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    SendNotify(State, Note.hdr, TVN_ITEMEXPANDEDA);
    if (!Alive(Window, &State)) return FALSE;
  }
  if ((Code & TVE_COLLAPSERESET) && State.Items.count(Item)) {
    // The children are deleted one at a time, each with its own TVN_DELETEITEM. The loop stops if
    // a handler destroys the window.
    Item->State &= ~TVIS_EXPANDEDONCE;
    while (Item->FirstChild && Alive(Window, &State)) DeleteSubtree(State, Item->FirstChild);
  }
  return TRUE;
}

BOOL SelectCaret(TTreeViewState& State, TTreeViewItem* Item, UINT Action) {
  HWND Window = State.Window;
  TTreeViewItem* Old = State.Selected;
  // Selecting the current item again only scrolls it into view and sends nothing.
  if (Old == Item) {
    if (Item) EnsureVisible(State, Item, false);
    return TRUE;
  }
  NMTREEVIEWA Note{};
  Note.action = Action;
  FillItem(Old, Note.itemOld, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  FillItem(Item, Note.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  // A nonzero answer refuses the change. The parent may also delete items while answering: a
  // deleted new item fails the call, and a deleted old item counts as no old selection.
  if (SendNotify(State, Note.hdr, TVN_SELCHANGINGA)) return FALSE;
  if (!Alive(Window, &State)) return FALSE;
  if (Item && !State.Items.count(Item)) return FALSE;
  if (Old && !State.Items.count(Old)) Old = nullptr;
  if (Old) {
    Old->State &= ~TVIS_SELECTED;
    InvalidateItem(State, Old);
  }
  // A null Item clears the selection.
  State.Selected = Item;
  if (Item) {
    Item->State |= TVIS_SELECTED;
    EnsureVisible(State, Item, false);
    InvalidateItem(State, Item);
  }
  Note = NMTREEVIEWA{};
  Note.action = Action;
  FillItem(Old, Note.itemOld, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  FillItem(Item, Note.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
  SendNotify(State, Note.hdr, TVN_SELCHANGEDA);
  // TRUE only when the window survives TVN_SELCHANGED and no handler moved the selection
  // elsewhere.
  return Alive(Window, &State) && State.Selected == Item;
}

void SetDropHilite(TTreeViewState& State, TTreeViewItem* Item) {
  // The drop highlight changes without any notification; only the two rows involved are repainted.
  if (State.DropHilite == Item) return;
  if (State.DropHilite) {
    State.DropHilite->State &= ~TVIS_DROPHILITED;
    InvalidateItem(State, State.DropHilite);
  }
  State.DropHilite = Item;
  if (Item) {
    Item->State |= TVIS_DROPHILITED;
    InvalidateItem(State, Item);
  }
}

}  // namespace treeview

using namespace treeview;

LRESULT TreeViewWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  TTreeViewState* State = StateOf(Window);
  // State is made on the first message. A WM_NCDESTROY for a window without state goes straight to
  // the default procedure, so no state is made for a dying window.
  if (!State) {
    if (Message == WM_NCDESTROY) return DefWindowProcA(Window, Message, WParam, LParam);
    State = &CreateState(Window);
  }
  // TVM_GETLINECOLOR is the highest code the window handles, so every tree message goes to
  // TreeMessage.
  if (Message >= TV_FIRST && Message <= TVM_GETLINECOLOR) return TreeMessage(*State, Message, WParam, LParam);
  // CommonViewMessage gets the next pick; an empty answer lets the message fall through to the
  // cases below.
  if (const std::optional<LRESULT> Answer = CommonViewMessage(*State, Message, WParam, LParam))
    return *Answer;
  switch (Message) {
    case WM_DESTROY:
      // Items are deleted while the window still exists, so each TVN_DELETEITEM still reaches a
      // parent. The message then goes on to the default procedure.
      DeleteSubtree(*State, &State->Root);
      break;
    case WM_NCDESTROY:
      // Capture is released if this window holds it, before the state goes.
      if (GetCapture() == Window) ReleaseCapture();
      DropState(Window);
      return DefWindowProcA(Window, Message, WParam, LParam);
    case WM_SETFONT:
      State->Font = reinterpret_cast<HFONT>(WParam);
      ForgetMeasurements(*State);
      MarkRowsDirty(*State);
      UpdateScrollBars(*State);
      // A nonzero LParam asks for an immediate repaint; the layout is redone either way.
      if (LParam) InvalidateAll(*State);
      return 0;
    case WM_STYLECHANGED:
      if (WParam == WPARAM(GWL_STYLE)) {
        const auto* Change = reinterpret_cast<const STYLESTRUCT*>(LParam);
        // A check-box list is made only when the style is turned on and none exists. It becomes
        // the state list only when no state list is set, and turning the style off keeps the list.
        if (Change && ((Change->styleNew ^ Change->styleOld) & TVS_CHECKBOXES) &&
            (Change->styleNew & TVS_CHECKBOXES) && !State->CheckList) {
          State->CheckList = CreateCheckBoxList();
          if (!State->StateList) State->StateList = State->CheckList;
        }
        MarkRowsDirty(*State);
        UpdateScrollBars(*State);
        InvalidateAll(*State);
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      State->Focused = Message == WM_SETFOCUS;
      // The selected row is repainted because the focus has just changed.
      if (State->Selected) InvalidateItem(*State, State->Selected);
      NMHDR Note{};
      SendNotify(*State, Note, State->Focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_MOUSEMOVE:
      MouseMove(*State, POINT{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
      return 0;
    case WM_MOUSELEAVE:
      if (State->Hot) {
        InvalidateItem(*State, State->Hot);
        State->Hot = nullptr;
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // Integer division truncates. One notch up (delta 120) gives -1 * 3 = -3 rows, one notch
      // down gives 3 rows, and a partial delta of 60 gives 0 rows.
      const int Lines = -GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA * 3;
      SetTopRow(*State, State->TopRow + Lines);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(Window, Message, WParam, LParam);
}

void InitTreeViewClass() {
  static std::once_flag Registered;
  // call_once registers the class a single time even if several threads call this first; the
  // result of RegisterClassA is not checked.
  std::call_once(Registered, [] {
    WNDCLASSA Class{};
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = TreeViewWindowProc;
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.lpszClassName = WC_TREEVIEWA;
    RegisterClassA(&Class);
  });
}

HTREEITEM TreeView_InsertItem(HWND Window, const TVINSERTSTRUCTA* Insert) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(Window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(Insert)));
}

BOOL TreeView_DeleteItem(HWND Window, HTREEITEM Item) {
  return BOOL(SendMessageA(Window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Item)));
}

BOOL TreeView_Expand(HWND Window, HTREEITEM Item, UINT Code) {
  return BOOL(SendMessageA(Window, TVM_EXPAND, Code, reinterpret_cast<LPARAM>(Item)));
}

HTREEITEM TreeView_GetNextItem(HWND Window, HTREEITEM Item, UINT Code) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(Window, TVM_GETNEXTITEM, Code, reinterpret_cast<LPARAM>(Item)));
}

BOOL TreeView_SelectItem(HWND Window, HTREEITEM Item) {
  return BOOL(SendMessageA(Window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Item)));
}

BOOL TreeView_GetItem(HWND Window, TVITEMA* Item) {
  return BOOL(SendMessageA(Window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(Item)));
}

BOOL TreeView_SetItem(HWND Window, const TVITEMA* Item) {
  return BOOL(SendMessageA(Window, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(Item)));
}

BOOL TreeView_GetItemRect(HWND Window, HTREEITEM Item, RECT* Rect, BOOL TextOnly) {
  if (!Rect) return FALSE;
  // The handle is written into the start of the RECT, where TVM_GETITEMRECT reads it before
  // overwriting the RECT with the rectangle.
  std::memcpy(Rect, &Item, sizeof(Item));
  return BOOL(SendMessageA(Window, TVM_GETITEMRECT, WPARAM(TextOnly), reinterpret_cast<LPARAM>(Rect)));
}

HTREEITEM TreeView_HitTest(HWND Window, TVHITTESTINFO* Info) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(Window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(Info)));
}

UINT TreeView_GetItemState(HWND Window, HTREEITEM Item, UINT Mask) {
  // The handle travels in WParam and the mask in LParam, as TVM_GETITEMSTATE reads them.
  return UINT(SendMessageA(Window, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(Item), LPARAM(Mask)));
}

UINT TreeView_GetCount(HWND Window) {
  return UINT(SendMessageA(Window, TVM_GETCOUNT, 0, 0));
}
