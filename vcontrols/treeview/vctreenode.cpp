// Tree nodes and the node collection: values, the window item's states, navigation, adding,
// moving, sorting and deleting. Streaming lives in vctreestream.cpp.

#include "vcontrols/treeview/vctreenode.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"
#include "vcontrols/treeview/vctreeview.h"

KORCAM_REGISTER_CLASS(TvcTreeNode)
KORCAM_REGISTER_CLASS(TvcTreeNodes)

namespace {

// The comparison a sort hands the window: the two items' application values are their nodes.
struct TSortContext {
  // The view whose CompareNodes orders the items when Compare is empty.
  TvcCustomTreeView* View;
  TvcTVCompare Compare;
  // Passed unchanged to whichever comparison runs.
  int32_t Data;
};

int CompareThroughContext(LPARAM Param1, LPARAM Param2, LPARAM Context) {
  const auto* Sort = reinterpret_cast<const TSortContext*>(Context);
  // Each item's lParam is its node, as InsertItem stored it.
  auto* Node1 = reinterpret_cast<TvcTreeNode*>(Param1);
  auto* Node2 = reinterpret_cast<TvcTreeNode*>(Param2);
  // An item whose lParam was cleared, as a moving node's old item is, compares equal to anything.
  if (!Node1 || !Node2) return 0;
  if (Sort->Compare) return Sort->Compare(Node1, Node2, Sort->Data);
  return Sort->View->CompareNodes(Node1, Node2, Sort->Data);
}

bool SortChildren(TvcCustomTreeView* View, HTREEITEM Parent, TvcTVCompare Compare, int32_t Data,
                  bool Recurse) {
  if (!View || !View->HandleAllocated()) return false;
  // The context lives on the stack, which works because SendMessage returns only after the sort is
  // done.
  TSortContext Context{View, Compare, Data};
  TVSORTCB Sort{Parent, CompareThroughContext, reinterpret_cast<LPARAM>(&Context)};
  const bool Done = SendMessageA(View->HandleIfAllocated(), TVM_SORTCHILDRENCB, Recurse,
                                 reinterpret_cast<LPARAM>(&Sort)) != 0;
  // The order may have changed, so the cached absolute index is dropped whether or not the sort
  // succeeded.
  View->Items()->ClearCache();
  return Done;
}

}  // namespace

// ---- TvcNodeRecord ---------------------------------------------------------------------------------

int32_t TvcNodeRecord::Int(int Offset) const {
  uint32_t Value = 0;
  // Four bytes from Offset, least significant first: bytes 2A 00 00 00 give 42, and FF FF FF FF
  // give -1.
  for (int Byte = 3; Byte >= 0; --Byte) Value = (Value << 8) | Bytes[Offset + Byte];
  return int32_t(Value);
}

void TvcNodeRecord::SetInt(int Offset, int32_t Value) {
  const auto Bits = uint32_t(Value);
  // Writes the same byte order, so Int(Offset) after SetInt(Offset, V) returns V; Bytes must reach
  // Offset + 3.
  for (int Byte = 0; Byte < 4; ++Byte) Bytes[Offset + Byte] = uint8_t(Bits >> (8 * Byte));
}

// ---- TvcTreeNode -----------------------------------------------------------------------------------

TvcTreeNode::TvcTreeNode(TvcTreeNodes* AOwner) : FOwner(AOwner) {}

TvcTreeNode::~TvcTreeNode() {
  // A node that went through BeforeDestruction has already torn down, and the flag keeps the
  // destructor from repeating it.
  if (!FDeleting) Teardown();
}

void TvcTreeNode::BeforeDestruction() {
  Teardown();
  TPersistent::BeforeDestruction();
}

void TvcTreeNode::Teardown() {
  if (FDeleting) return;
  // Set first, so later calls and Delete do nothing, and the sibling test below never works on a
  // parent that is itself going.
  FDeleting = true;
  if (FOwner) {
    // Every node after this one in tree order moves up: the cached index is wrong from here on,
    // not only when it held this node.
    FOwner->ClearCache();
    if (TvcCustomTreeView* View = TreeView()) {
      // The view is told while the node still has its item and place in the tree.
      View->NodeGone(this);
      // The last child leaves: its parent shows no button any more. Asked of the node's own
      // siblings, not by counting the parent's children: a clear deletes a wide branch child by
      // child, and a count for each made that quadratic.
      TvcTreeNode* ParentNode = Parent();
      if (ParentNode && !ParentNode->Deleting() && !GetPrevSibling() && !GetNextSibling()) {
        SetExpanded(false);
        ParentNode->SetHasChildren(false);
      }
      // The window item is deleted last, after the parent's button was settled.
      if (FItemId && View->HandleAllocated()) {
        const HTREEITEM Item = FItemId;
        TreeView_DeleteItem(View->HandleIfAllocated(), Item);
      }
    }
  }
  // Cleared even without an owner, so any later window call on this node does nothing.
  FItemId = nullptr;
  FData = 0;
}

TvcCustomTreeView* TvcTreeNode::TreeView() const {
  // A node removed from its collection (FOwner null, as AddItem's rollback leaves it) belongs to
  // no view.
  return FOwner ? FOwner->Owner() : nullptr;
}

HWND TvcTreeNode::Handle() const {
  TvcCustomTreeView* View = TreeView();
  return View ? View->HandleIfAllocated() : nullptr;
}

int32_t TvcTreeNode::StreamVersion() const {
  TvcCustomTreeView* View = TreeView();
  // Without a view the stream version is 1.
  return View ? View->StreamVersion() : 1;
}

UINT TvcTreeNode::ItemState(UINT Mask) const {
  HWND Window = Handle();
  // Without a window or item every state reads as clear, so Expanded, Selected, Focused,
  // DropTarget and Cut all report false.
  if (!Window || !FItemId) return 0;
  return TreeView_GetItemState(Window, FItemId, Mask);
}

void TvcTreeNode::SetItemState(UINT Mask, bool Value) {
  TVITEMA Item{};
  Item.mask = TVIF_STATE;
  Item.stateMask = Mask;
  // True sets every bit of Mask; false clears them.
  Item.state = Value ? Mask : 0;
  SetWindowItem(Item);
}

void TvcTreeNode::SetWindowItem(TVITEMA Item) {
  HWND Window = Handle();
  // Nothing happens before the window item exists; Item is a copy, so the caller's struct keeps
  // its mask.
  if (!Window || !FItemId) return;
  Item.mask |= TVIF_HANDLE;
  Item.hItem = FItemId;
  TreeView_SetItem(Window, &Item);
}

// ---- values ----------------------------------------------------------------------------------------

void TvcTreeNode::SetText(const std::string& Value) {
  TvcCustomTreeView* View = TreeView();
  // The hook sees the new text (kind 2) before it is stored; SetImageIndex uses kind 3.
  if (View && View->NodeChangeHook) View->NodeChangeHook(View, this, TValue(Value), 2);
  FText = Value;
  TVITEMA Item{};
  Item.mask = TVIF_TEXT;
  // The window keeps no copy of the text: the callback makes it ask for the text when it needs it.
  Item.pszText = LPSTR_TEXTCALLBACKA;
  SetWindowItem(Item);
  // Only a node already in the tree re-sorts; AddItem sets the text before FInTree, so adding
  // never sorts here.
  if (View && (View->SortType() == vcstText || View->SortType() == vcstBoth) && FInTree) SortSiblings();
}

void TvcTreeNode::SetData(int32_t Value) {
  FData = Value;
  TvcCustomTreeView* View = TreeView();
  // Sorting by data needs an OnCompare handler; without one, a data change leaves the order as it
  // is.
  if (View && (View->SortType() == vcstData || View->SortType() == vcstBoth) && View->OnCompare &&
      !FDeleting && FInTree)
    SortSiblings();
}

void TvcTreeNode::SetImageIndex(int32_t Value) {
  TvcCustomTreeView* View = TreeView();
  if (View && View->NodeChangeHook) View->NodeChangeHook(View, this, TValue(int64_t(Value)), 3);
  FImageIndex = Value;
  TVITEMA Item{};
  Item.mask = TVIF_IMAGE;
  // As with the text, the window asks for the image through a callback.
  Item.iImage = I_IMAGECALLBACK;
  SetWindowItem(Item);
}

void TvcTreeNode::SetSelectedIndex(int32_t Value) {
  FSelectedIndex = Value;
  TVITEMA Item{};
  Item.mask = TVIF_SELECTEDIMAGE;
  Item.iSelectedImage = I_IMAGECALLBACK;
  SetWindowItem(Item);
}

void TvcTreeNode::SetOverlayIndex(int32_t Value) {
  FOverlayIndex = Value;
  TVITEMA Item{};
  Item.mask = TVIF_STATE;
  Item.stateMask = TVIS_OVERLAYMASK;
  // The window's overlay is one above the stored index: index 0 becomes overlay 1 (0x100), and -1
  // becomes 0, which shows no overlay.
  Item.state = ((UINT(Value) + 1) << 8) & TVIS_OVERLAYMASK;
  SetWindowItem(Item);
}

void TvcTreeNode::SetStateIndex(int32_t Value) {
  // 0 and -1 both mean no state image.
  if (Value == 0) Value = -1;
  // A plain check box takes only index 1 or none; other values are ignored and FStateIndex keeps
  // its old value.
  if (FCheckboxType == vccbCheckbox && Value != -1 && Value != 1) return;
  FStateIndex = Value;
  TVITEMA Item{};
  Item.mask = TVIF_STATE;
  Item.stateMask = TVIS_STATEIMAGEMASK;
  // A negative index sends state image 0, and the index is cut to 4 bits, so 17 shows the same
  // image as 1.
  Item.state = INDEXTOSTATEIMAGEMASK(UINT(Value < 0 ? 0 : Value) & 0x0F);
  SetWindowItem(Item);
}

void TvcTreeNode::SetCheckboxType(TvcCheckboxType Value) {
  if (Value == FCheckboxType) return;
  FCheckboxType = Value;
  // FCheckboxType is stored first, so a plain check box accepts the index 1 it is given here.
  SetStateIndex(Value == vccbNone ? -1 : 1);
}

void TvcTreeNode::SetChecked(bool Value) {
  // Unchanged values return at once, so ToggleCheckbox is raised only for a real change.
  if (Value == FChecked) return;
  TvcCustomTreeView* View = TreeView();
  if (IsRadioGroup()) {
    // Unchecking a radio button only stores it: a group is unchecked by checking another.
    if (!Value) {
      FChecked = false;
      return;
    }
    // A boxed sibling unchecked here is told of it, and its handler may free it, or this node: the
    // siblings are taken first and each is looked at only while it lives.
    std::vector<std::pair<TvcTreeNode*, std::shared_ptr<const TObjectLife>>> Siblings;
    // The siblings are the parent's children, or the root nodes for a top-level node.
    TvcTreeNode* Sibling = Parent() ? Parent()->GetFirstChild() : (FOwner ? FOwner->GetFirstNode() : nullptr);
    for (; Sibling; Sibling = Sibling->GetNextSibling())
      if (Sibling != this) Siblings.emplace_back(Sibling, Sibling->LifeToken());
    const auto Life = LifeToken();
    for (const auto& [Other, OtherLife] : Siblings) {
      if (!OtherLife->Alive || !Other->FChecked) continue;
      Other->SetChecked(false);
      // Repainted here because a radio sibling's SetChecked(false) only stores the value and
      // returns before its own Invalidate.
      if (OtherLife->Alive) Other->Invalidate();
    }
    if (!Life->Alive) return;
    // This node is checked last, after every other checked sibling has been unchecked.
    FChecked = true;
  } else {
    FChecked = Value;
    // With a multi-select check box, the check state and the multi-selection move together.
    if (View && View->IsMultiSelectCheckbox(this)) SetMultiSelected(Value);
  }
  Invalidate();
  if (View) View->ToggleCheckbox(this);
}

void TvcTreeNode::SetGrayed(bool Value) {
  if (Value == FGrayed) return;
  FGrayed = Value;
  // A radio group shares one gray state; the siblings' fields are set directly, so none of them
  // recurses or repaints the group twice.
  if (IsRadioGroup()) {
    TvcTreeNode* Sibling = Parent() ? Parent()->GetFirstChild() : (FOwner ? FOwner->GetFirstNode() : nullptr);
    for (; Sibling; Sibling = Sibling->GetNextSibling()) {
      if (Sibling == this) continue;
      Sibling->FGrayed = Value;
      Sibling->Invalidate();
    }
  }
  Invalidate();
}

void TvcTreeNode::SetMultiSelected(bool Value) {
  if (Value == FMultiSelected) return;
  // The change goes through the view's MultiSelectNode, the same path clicks use.
  if (TvcCustomTreeView* View = TreeView()) View->MultiSelectNode(this, Value, true);
}

// ---- the window item's states ------------------------------------------------------------------------

bool TvcTreeNode::Expanded() const {
  return ItemState(TVIS_EXPANDED) != 0;
}
void TvcTreeNode::SetExpanded(bool Value) {
  if (Value)
    Expand(false);
  else
    Collapse(false);
}

bool TvcTreeNode::Selected() const {
  return ItemState(TVIS_SELECTED) != 0;
}
void TvcTreeNode::SetSelected(bool Value) {
  HWND Window = Handle();
  if (!Window || !FItemId) return;
  // Unselecting clears the window's selection only when this node holds it; otherwise the
  // selection stays.
  if (Value)
    TreeView_SelectItem(Window, FItemId);
  else if (TreeView_GetNextItem(Window, nullptr, TVGN_CARET) == FItemId)
    TreeView_SelectItem(Window, nullptr);
}

bool TvcTreeNode::Focused() const {
  return ItemState(TVIS_FOCUSED) != 0;
}
void TvcTreeNode::SetFocused(bool Value) {
  SetItemState(TVIS_FOCUSED, Value);
}

bool TvcTreeNode::DropTarget() const {
  return ItemState(TVIS_DROPHILITED) != 0;
}
void TvcTreeNode::SetDropTarget(bool Value) {
  HWND Window = Handle();
  if (!Window || !FItemId) return;
  // As with selection, only a drop highlight held by this node is removed.
  if (Value)
    SendMessageA(Window, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(FItemId));
  else if (TreeView_GetNextItem(Window, nullptr, TVGN_DROPHILITE) == FItemId)
    SendMessageA(Window, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

bool TvcTreeNode::Cut() const {
  return ItemState(TVIS_CUT) != 0;
}
void TvcTreeNode::SetCut(bool Value) {
  SetItemState(TVIS_CUT, Value);
}

bool TvcTreeNode::HasChildren() const {
  HWND Window = Handle();
  if (!Window || !FItemId) return false;
  TVITEMA Item{};
  Item.mask = TVIF_CHILDREN | TVIF_HANDLE;
  Item.hItem = FItemId;
  // Reads the children flag that SetHasChildren writes; ExpandOrCollapse acts only when it is set.
  return TreeView_GetItem(Window, &Item) && Item.cChildren > 0;
}

void TvcTreeNode::SetHasChildren(bool Value) {
  TVITEMA Item{};
  Item.mask = TVIF_CHILDREN;
  Item.cChildren = Value ? 1 : 0;
  SetWindowItem(Item);
}

// ---- place and navigation ------------------------------------------------------------------------------

TvcTreeNode* TvcTreeNode::Parent() const {
  HWND Window = Handle();
  if (!Window || !FItemId || !FOwner) return nullptr;
  // The window gives a root item no parent, which GetNode maps to nullptr.
  return FOwner->GetNode(TreeView_GetNextItem(Window, FItemId, TVGN_PARENT));
}

int32_t TvcTreeNode::Level() const {
  int32_t Result = 0;
  // A root node is level 0, its child 1 and a grandchild 2; each level costs one window query.
  for (TvcTreeNode* Walk = Parent(); Walk; Walk = Walk->Parent()) ++Result;
  return Result;
}

int32_t TvcTreeNode::Index() const {
  int32_t Result = 0;
  // Counts the previous siblings one by one, so the cost grows with the position.
  for (TvcTreeNode* Walk = GetPrevSibling(); Walk; Walk = Walk->GetPrevSibling()) ++Result;
  return Result;
}

int32_t TvcTreeNode::AbsoluteIndex() const {
  // Answers from the collection's cache when it holds this node; otherwise counts GetPrev steps
  // back to the first root.
  if (FOwner && FOwner->FCacheNode == this) return FOwner->FCacheIndex;
  if (!FItemId) return -1;
  int32_t Result = 0;
  for (TvcTreeNode* Walk = GetPrev(); Walk; Walk = Walk->GetPrev()) ++Result;
  return Result;
}

int32_t TvcTreeNode::Count() const {
  int32_t Result = 0;
  for (TvcTreeNode* Walk = GetFirstChild(); Walk; Walk = Walk->GetNextSibling()) ++Result;
  return Result;
}

TvcTreeNode* TvcTreeNode::Item(int32_t Index) const {
  TvcTreeNode* Result = Index >= 0 ? GetFirstChild() : nullptr;
  for (int32_t Step = 0; Result && Step < Index; ++Step) Result = Result->GetNextSibling();
  // A negative or too large index throws: a node with three children accepts 0 to 2.
  if (!Result) throw ETreeViewError(Format(SListIndexError, Index));
  return Result;
}

bool TvcTreeNode::IsVisible() const {
  HWND Window = Handle();
  if (!Window || !FItemId) return false;
  RECT Rect{};
  return TreeView_GetItemRect(Window, FItemId, &Rect, TRUE) != FALSE;
}

TvcTreeNode* TvcTreeNode::GetFirstChild() const {
  HWND Window = Handle();
  if (!Window || !FItemId) return nullptr;
  return FOwner->GetNode(TreeView_GetNextItem(Window, FItemId, TVGN_CHILD));
}

TvcTreeNode* TvcTreeNode::GetLastChild() const {
  TvcTreeNode* Result = GetFirstChild();
  // The last child is found by walking every sibling from the first.
  for (TvcTreeNode* Next = Result ? Result->GetNextSibling() : nullptr; Next; Next = Next->GetNextSibling())
    Result = Next;
  return Result;
}

TvcTreeNode* TvcTreeNode::GetNextSibling() const {
  HWND Window = Handle();
  if (!Window || !FItemId) return nullptr;
  return FOwner->GetNode(TreeView_GetNextItem(Window, FItemId, TVGN_NEXT));
}

TvcTreeNode* TvcTreeNode::GetPrevSibling() const {
  HWND Window = Handle();
  if (!Window || !FItemId) return nullptr;
  return FOwner->GetNode(TreeView_GetNextItem(Window, FItemId, TVGN_PREVIOUS));
}

TvcTreeNode* TvcTreeNode::GetNextChild(TvcTreeNode* Value) const {
  return Value ? Value->GetNextSibling() : nullptr;
}

TvcTreeNode* TvcTreeNode::GetNext() const {
  // Tree order: the first child, else the next sibling of this node or of its nearest ancestor
  // that has one. After the last node of root A's branch comes root B.
  if (TvcTreeNode* Child = GetFirstChild()) return Child;
  for (const TvcTreeNode* Walk = this; Walk; Walk = Walk->Parent())
    if (TvcTreeNode* Sibling = Walk->GetNextSibling()) return Sibling;
  return nullptr;
}

TvcTreeNode* TvcTreeNode::GetPrev() const {
  // The reverse of GetNext: the deepest last descendant of the previous sibling, else the parent;
  // the first root gives nullptr.
  TvcTreeNode* Result = GetPrevSibling();
  if (!Result) return Parent();
  for (TvcTreeNode* Last = Result->GetLastChild(); Last; Last = Result->GetLastChild()) Result = Last;
  return Result;
}

TvcTreeNode* TvcTreeNode::GetNextVisible() const {
  // A hidden node has no next visible one.
  if (!IsVisible()) return nullptr;
  return FOwner->GetNode(TreeView_GetNextItem(Handle(), FItemId, TVGN_NEXTVISIBLE));
}

TvcTreeNode* TvcTreeNode::GetPrevVisible() const {
  HWND Window = Handle();
  if (!Window || !FItemId) return nullptr;
  return FOwner->GetNode(TreeView_GetNextItem(Window, FItemId, TVGN_PREVIOUSVISIBLE));
}

int32_t TvcTreeNode::IndexOf(TvcTreeNode* Value) const {
  int32_t Result = 0;
  for (TvcTreeNode* Walk = GetFirstChild(); Walk; Walk = Walk->GetNextSibling(), ++Result)
    if (Walk == Value) return Result;
  return -1;
}

bool TvcTreeNode::HasAsParent(TvcTreeNode* Value) const {
  // A null Value counts as a parent of every node; a node is not its own parent.
  if (!Value) return true;
  for (TvcTreeNode* Walk = Parent(); Walk; Walk = Walk->Parent())
    if (Walk == Value) return true;
  return false;
}

// ---- actions -------------------------------------------------------------------------------------------

void TvcTreeNode::Expand(bool Recursive) {
  ExpandOrCollapse(TVE_EXPAND, Recursive);
}

void TvcTreeNode::Collapse(bool Recursive) {
  ExpandOrCollapse(TVE_COLLAPSE, Recursive);
}

void TvcTreeNode::ExpandOrCollapse(UINT Action, bool Recursive) {
  const bool Expanding = Action == TVE_EXPAND;
  if (Recursive) {
    // The node and its descendants one by one, in tree order. The step to the next node climbs
    // back no higher than this node, so every node is passed a bounded number of times: asking
    // each node whether this one is among its ancestors walked the whole branch above it, which
    // took minutes on a deep tree.
    for (TvcTreeNode* Walk = this; Walk;) {
      Walk->ExpandOrCollapse(Action, false);
      TvcTreeNode* Next = Walk->GetFirstChild();
      // For A with children B (which has child C) and D, the walk visits A, B, C, climbs from C to
      // B to take D, then from D reaches A and stops.
      for (TvcTreeNode* Up = Walk; !Next && Up && Up != this; Up = Up->Parent()) Next = Up->GetNextSibling();
      Walk = Next;
    }
    return;
  }
  TvcCustomTreeView* View = TreeView();
  if (!View || !FItemId) return;
  const bool Saved = View->ManualNotify();
  View->SetManualNotify(true);
  // ManualNotify stays true through the expand and is put back on every way out, including the
  // early return below.
  const TScopeExit Restore([View, Saved] { View->SetManualNotify(Saved); });
  // A node without the children flag, or whose CanExpand or CanCollapse refuses, is left as it is.
  if (!HasChildren() || !(Expanding ? View->CanExpand(this) : View->CanCollapse(this))) return;
  // The view's Expand or Collapse runs before the window changes the item.
  if (Expanding)
    View->Expand(this);
  else
    View->Collapse(this);
  // FItemId is read again because the view's handlers ran in between.
  if (FItemId) TreeView_Expand(View->HandleIfAllocated(), FItemId, Action);
}

void TvcTreeNode::MakeVisible() {
  if (HWND Window = Handle(); Window && FItemId)
    SendMessageA(Window, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(FItemId));
}

void TvcTreeNode::EndEdit(bool Cancel) {
  // Cancel goes as wParam; true drops the edited text.
  if (HWND Window = Handle()) SendMessageA(Window, TVM_ENDEDITLABELNOW, Cancel, 0);
}

RECT TvcTreeNode::DisplayRect(bool TextOnly) const {
  RECT Result{};
  HWND Window = Handle();
  // No window, no item or no rectangle gives an empty rect.
  if (!Window || !FItemId || !TreeView_GetItemRect(Window, FItemId, &Result, TextOnly)) return RECT{};
  // A node without an image puts its text where the image would be.
  TvcCustomTreeView* View = TreeView();
  // For example, with 16-pixel-wide images the text rect starts 17 pixels further left.
  if (TextOnly && View && View->Images() && FImageIndex == -2) Result.left -= View->Images()->Width() + 1;
  return Result;
}

bool TvcTreeNode::AlphaSort() {
  // Without a comparison function, the view's CompareNodes orders the children.
  return CustomSort(nullptr, 0);
}

bool TvcTreeNode::CustomSort(TvcTVCompare Compare, int32_t Data) {
  // Sorts only the direct children; false without an item or window.
  return FItemId && SortChildren(TreeView(), FItemId, Compare, Data, false);
}

void TvcTreeNode::SortSiblings() {
  // The siblings of a root node are the roots, which the view's AlphaSort orders.
  if (TvcTreeNode* ParentNode = Parent())
    ParentNode->AlphaSort();
  else if (TvcCustomTreeView* View = TreeView())
    View->AlphaSort();
}

void TvcTreeNode::Delete() {
  // While the node is tearing down, or handlers are being told of its deletion, nothing happens;
  // TvcTreeNodes::Delete frees it after they return.
  if (!FDeleting && !FTellingDeletion) Free();
}

void TvcTreeNode::Invalidate() {
  HWND Window = Handle();
  if (!Window || !FItemId) return;
  RECT Rect{};
  // Only the item's row is repainted, without erasing the background.
  if (TreeView_GetItemRect(Window, FItemId, &Rect, FALSE)) InvalidateRect(Window, &Rect, FALSE);
}

int32_t TvcTreeNode::RecordSize() const {
  return vcNodeRecordSize;
}

std::string TvcTreeNode::GetViewText() const {
  TvcCustomTreeView* View = TreeView();
  return View ? View->Text() : std::string();
}

void TvcTreeNode::Assign(TPersistent* Source) {
  auto* Node = dynamic_cast<TvcTreeNode*>(Source);
  if (!Node) {
    // A source that is not a node goes to the base Assign.
    TPersistent::Assign(Source);
    return;
  }
  // Read everything first: a node may be assigned to itself (MoveTo re-applies its fields).
  const std::string SourceText = Node->Text(), SourceDataText = Node->DataText(),
                    SourceDataText2 = Node->DataText2();
  const int32_t SourceData = Node->Data(), SourceImage = Node->ImageIndex(),
                SourceSelected = Node->SelectedIndex(), SourceState = Node->StateIndex(),
                SourceOverlay = Node->OverlayIndex();
  const TvcCheckboxType SourceKind = Node->CheckboxType();
  const bool SourceFocused = Node->Focused(), SourceDrop = Node->DropTarget(), SourceCut = Node->Cut(),
             SourceChildren = Node->HasChildren(), SourceChecked = Node->Checked();
  SetText(SourceText);
  SetData(SourceData);
  // The box type comes before the state index, because SetCheckboxType sets an index of its own
  // and SetStateIndex then checks the source's index against the type already in place.
  SetCheckboxType(SourceKind);
  SetDataText(SourceDataText);
  SetDataText2(SourceDataText2);
  SetImageIndex(SourceImage);
  SetSelectedIndex(SourceSelected);
  SetStateIndex(SourceState);
  SetOverlayIndex(SourceOverlay);
  SetFocused(SourceFocused);
  SetDropTarget(SourceDrop);
  SetCut(SourceCut);
  SetHasChildren(SourceChildren);
  // Checked comes last, after the type, so the radio and multi-select rules see the new type.
  SetChecked(SourceChecked);
}

void TvcTreeNode::InternalMove(TvcTreeNode* ParentNode, HTREEITEM After) {
  HWND Window = Handle();
  // The children flag and the selection are read before the move, because the new item starts
  // without them.
  const bool HadChildren = HasChildren();
  const bool WasSelected = Selected();
  // An old parent whose only child is this node collapses and loses its button.
  if (TvcTreeNode* OldParent = Parent(); OldParent && OldParent->Count() == 1) {
    OldParent->SetExpanded(false);
    OldParent->SetHasChildren(false);
  }
  const HTREEITEM Old = FItemId;
  // The old item lets go of the node, so that its deletion frees nothing.
  TVITEMA Release{};
  Release.mask = TVIF_PARAM | TVIF_HANDLE;
  Release.hItem = Old;
  Release.lParam = 0;
  TreeView_SetItem(Window, &Release);
  // The new item carries the same node in its lParam, so GetNode maps it back to this node.
  FItemId = FOwner->InsertItem(ParentNode ? ParentNode->ItemId() : TVI_ROOT, After, this);
  // The children, last first, each as the first child of the new item: their order stays.
  std::vector<TvcTreeNode*> Children;
  // The old item's children are collected before it is deleted; each moves itself recursively,
  // releasing and deleting its own old item.
  for (HTREEITEM Child = TreeView_GetNextItem(Window, Old, TVGN_CHILD); Child;
       Child = TreeView_GetNextItem(Window, Child, TVGN_NEXT))
    if (TvcTreeNode* ChildNode = FOwner->GetNode(Child)) Children.push_back(ChildNode);
  for (auto It = Children.rbegin(); It != Children.rend(); ++It) (*It)->InternalMove(this, TVI_FIRST);
  // By now the old item has no children and no node.
  TreeView_DeleteItem(Window, Old);
  // Writes the node's stored values into the new item, which InsertItem created with only the text
  // and image callbacks.
  Assign(this);
  // Restores the children flag read before the move.
  SetHasChildren(HadChildren);
  if (WasSelected) SetSelected(true);
}

void TvcTreeNode::MoveTo(TvcTreeNode* Destination, TvcNodeAttachMode Mode) {
  TvcCustomTreeView* View = TreeView();
  if (!View || !FItemId) return;
  const TvcTVChangingEvent SavedChanging = View->OnChanging;
  const TvcTVChangedEvent SavedChange = View->OnChange;
  View->OnChanging = nullptr;
  View->OnChange = nullptr;
  // OnChanging and OnChange stay muted while items are rebuilt. On every way out, including the
  // refusals below, the handlers are put back and the node is repainted.
  const TScopeExit Restore([this, View, SavedChanging, SavedChange] {
    View->OnChanging = SavedChanging;
    View->OnChange = SavedChange;
    Invalidate();
  });
  // A node cannot move under one of its own descendants.
  if (Destination && Destination->HasAsParent(this)) return;
  const bool ChildMode = Mode == vcnaAddChild || Mode == vcnaAddChildFirst;
  // A node cannot become its own child.
  if (Destination == this && ChildMode) return;
  // Inserting before the node that already follows this one would change nothing.
  if (Mode == vcnaInsert && Destination && Destination->GetPrevSibling() == this) return;

  TvcTreeNode* NewParent = nullptr;
  HTREEITEM After = TVI_LAST;
  switch (Mode) {
    case vcnaAdd:
      // Add puts the node last among Destination's siblings; with no Destination it becomes the
      // last root.
      NewParent = Destination ? Destination->Parent() : nullptr;
      break;
    case vcnaAddFirst:
      NewParent = Destination ? Destination->Parent() : nullptr;
      After = TVI_FIRST;
      break;
    case vcnaAddChild:
      NewParent = Destination;
      break;
    case vcnaAddChildFirst:
      NewParent = Destination;
      After = TVI_FIRST;
      break;
    case vcnaInsert:
      // Insert puts the node before Destination, that is after Destination's previous sibling, or
      // first when it has none.
      NewParent = Destination ? Destination->Parent() : nullptr;
      if (Destination) {
        TvcTreeNode* Previous = Destination->GetPrevSibling();
        After = Previous ? Previous->ItemId() : TVI_FIRST;
      }
      break;
    case vcnaInsertAfter:
      NewParent = Destination ? Destination->Parent() : nullptr;
      if (Destination) After = Destination->ItemId();
      break;
  }
  // Moving shifts absolute positions, so the cache is dropped.
  FOwner->ClearCache();
  InternalMove(NewParent, After);
  // The new parent gets a button and opens, so the moved node shows.
  if (NewParent) {
    NewParent->SetHasChildren(true);
    NewParent->SetExpanded(true);
  }
}

// ---- TvcTreeNodes ---------------------------------------------------------------------------------------

TvcTreeNodes::TvcTreeNodes(TvcCustomTreeView* AOwner) : FOwner(AOwner) {}

TvcTreeNodes::~TvcTreeNodes() {
  // With the flag set, Clear skips its closing EndUpdate and WindowNeeded creates no window.
  FDestroying = true;
}

int32_t TvcTreeNodes::Count() const {
  // Counts the window's items at every level; without a window it gives 0.
  if (!FOwner || !FOwner->HandleAllocated()) return 0;
  return int32_t(TreeView_GetCount(FOwner->HandleIfAllocated()));
}

HTREEITEM TvcTreeNodes::InsertItem(HTREEITEM ParentItem, HTREEITEM After, TvcTreeNode* Node) {
  TVINSERTSTRUCTA Insert{};
  Insert.hParent = ParentItem;
  Insert.hInsertAfter = After;
  // The text and both images are callbacks; the node itself goes in lParam, where GetNode and the
  // sort read it back.
  Insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  Insert.item.pszText = LPSTR_TEXTCALLBACKA;
  Insert.item.iImage = I_IMAGECALLBACK;
  Insert.item.iSelectedImage = I_IMAGECALLBACK;
  Insert.item.lParam = reinterpret_cast<LPARAM>(Node);
  HTREEITEM Result = TreeView_InsertItem(FOwner->Handle(), &Insert);
  // When the insert fails this throws, and no item exists.
  if (!Result) throw EOutOfResources("Unable to insert an item");
  return Result;
}

void TvcTreeNodes::Repaint(TvcTreeNode* Node) {
  // Nothing repaints inside BeginUpdate/EndUpdate; the final EndUpdate refreshes the whole view.
  if (FUpdateCount > 0 || !FOwner || !FOwner->HandleAllocated()) return;
  // The nearest node that shows, among Node and its ancestors.
  TvcTreeNode* Shown = Node;
  while (Shown && !Shown->IsVisible()) Shown = Shown->Parent();
  if (!Shown) return;
  RECT Rect{};
  // The row is erased and redrawn, so a button that just appeared shows.
  if (TreeView_GetItemRect(FOwner->HandleIfAllocated(), Shown->ItemId(), &Rect, FALSE))
    InvalidateRect(FOwner->HandleIfAllocated(), &Rect, TRUE);
}

TvcTreeNode* TvcTreeNodes::AddItem(TvcTreeNode* ParentNode, HTREEITEM After, const std::string& S,
                                   int32_t Data) {
  // Adding shifts the positions of later nodes, so the cache is dropped first.
  ClearCache();
  TvcTreeNode* Node = FOwner->CreateNode();
  {
    // If setting a value or inserting throws, the node is freed; clearing FOwner first keeps
    // Teardown away from the view.
    TScopeExit Rollback([&] {
      Node->FOwner = nullptr;  // nothing of the view to tidy
      Node->Free();
    });
    // Before the item exists: nothing sorts yet.
    Node->SetData(Data);
    Node->SetText(S);
    FOwner->StopChangeTimer();
    Node->FItemId = InsertItem(ParentNode ? ParentNode->ItemId() : TVI_ROOT, After, Node);
    // Reached only after a successful insert, so the node is kept.
    Rollback.Dismiss();
  }
  // From here on, text and data changes re-sort the siblings.
  Node->FInTree = true;
  if (ParentNode) {
    ParentNode->SetHasChildren(true);
    Repaint(ParentNode);
  }
  // A new node shows no state image unless it is a multi-select check box.
  if (!FOwner->IsMultiSelectCheckbox(Node)) Node->SetStateIndex(-1);
  return Node;
}

TvcTreeNode* TvcTreeNodes::AddChild(TvcTreeNode* Parent, const std::string& S) {
  return AddChildObject(Parent, S, 0);
}
TvcTreeNode* TvcTreeNodes::AddChildObject(TvcTreeNode* Parent, const std::string& S, int32_t Data) {
  return AddItem(Parent, TVI_LAST, S, Data);
}
TvcTreeNode* TvcTreeNodes::AddChildFirst(TvcTreeNode* Parent, const std::string& S) {
  return AddChildObjectFirst(Parent, S, 0);
}
TvcTreeNode* TvcTreeNodes::AddChildObjectFirst(TvcTreeNode* Parent, const std::string& S, int32_t Data) {
  return AddItem(Parent, TVI_FIRST, S, Data);
}
TvcTreeNode* TvcTreeNodes::Add(TvcTreeNode* Sibling, const std::string& S) {
  return AddObject(Sibling, S, 0);
}
TvcTreeNode* TvcTreeNodes::AddObject(TvcTreeNode* Sibling, const std::string& S, int32_t Data) {
  // With no Sibling the node becomes the last root.
  return AddItem(Sibling ? Sibling->Parent() : nullptr, TVI_LAST, S, Data);
}
TvcTreeNode* TvcTreeNodes::AddFirst(TvcTreeNode* Sibling, const std::string& S) {
  return AddObjectFirst(Sibling, S, 0);
}
TvcTreeNode* TvcTreeNodes::AddObjectFirst(TvcTreeNode* Sibling, const std::string& S, int32_t Data) {
  return AddItem(Sibling ? Sibling->Parent() : nullptr, TVI_FIRST, S, Data);
}
TvcTreeNode* TvcTreeNodes::Insert(TvcTreeNode* Sibling, const std::string& S) {
  return InsertObject(Sibling, S, 0);
}
TvcTreeNode* TvcTreeNodes::InsertObject(TvcTreeNode* Sibling, const std::string& S, int32_t Data) {
  // Without a Sibling the node is appended as the last root.
  if (!Sibling) return AddItem(nullptr, TVI_LAST, S, Data);
  TvcTreeNode* Previous = Sibling->GetPrevSibling();
  // The node goes after Sibling's previous sibling, or first under the same parent.
  return AddItem(Sibling->Parent(), Previous ? Previous->ItemId() : TVI_FIRST, S, Data);
}

void TvcTreeNodes::Delete(TvcTreeNode* Node) {
  // A node whose deletion is already being told returns here; the first call frees it.
  if (!Node || Node->FTellingDeletion) return;
  // A node with no window item goes through the view's Delete here; a node that still has one is
  // freed directly, and its Teardown deletes the item.
  if (!Node->ItemId() && FOwner) {
    // A handler told of the deletion may delete the node again, or clear the tree: the node is
    // freed once, here, after it has been told.
    Node->FTellingDeletion = true;
    const TScopeExit Told([Node] { Node->FTellingDeletion = false; });
    FOwner->Delete(Node);
  }
  // Freed once, unless Teardown is already under way.
  if (!Node->Deleting()) Node->Free();
}

void TvcTreeNodes::Clear() {
  if (FOwner && !FOwner->HandleAllocated()) {
    // Without a window the nodes wait in the saved stream for the next one: cleared, they must not
    // come back with it. (While the window goes, the stream just saved is what has to come back.)
    if (!FOwner->FDestroyingWindow) FOwner->DropSavedNodes();
    ClearCache();
    return;
  }
  if (!FOwner || Count() == 0) return;
  // FClearing holds for the whole clear and is reset on every way out.
  FOwner->FClearing = true;
  BeginUpdate();
  const TScopeExit Done([this] {
    if (FOwner) FOwner->FClearing = false;
    if (!FDestroying) EndUpdate();
  });
  HWND Window = FOwner->HandleIfAllocated();
  // The selection is removed first, so no item being deleted is the selected one, and the first
  // root is scrolled to the top.
  TreeView_SelectItem(Window, nullptr);
  if (TvcTreeNode* First = GetFirstNode())
    SendMessageA(Window, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(First->ItemId()));
  // The window's items in tree order, walked by the window itself: a clear from OnDeletion runs
  // while a branch is going, whose nodes have already let go of their items and would end a walk
  // through the nodes early.
  std::vector<HTREEITEM> Order;
  const auto Step = [Window](HTREEITEM Item, UINT Code) { return TreeView_GetNextItem(Window, Item, Code); };
  // A pre-order walk: roots A (with child B) and C give A, B, C, and the deletions then run C, B,
  // A.
  for (HTREEITEM Item = Step(nullptr, TVGN_ROOT); Item;) {
    Order.push_back(Item);
    if (HTREEITEM Child = Step(Item, TVGN_CHILD)) {
      Item = Child;
      continue;
    }
    while (Item && !Step(Item, TVGN_NEXT)) Item = Step(Item, TVGN_PARENT);
    if (Item) Item = Step(Item, TVGN_NEXT);
  }
  // From the last back to the first, so every deletion takes a leaf. The window tells of each
  // item and the node goes with it; an item of the branch already going is left to that deletion
  // (the window refuses it), and one a handler took meanwhile is no longer there.
  for (auto Walk = Order.rbegin(); Walk != Order.rend(); ++Walk) TreeView_DeleteItem(Window, *Walk);
  ClearCache();
}

void TvcTreeNodes::BeginUpdate() {
  // Calls nest, and only the first turns redraw off: Begin, Begin, End, End turns it off once and
  // on once.
  if (FUpdateCount++ == 0 && FOwner && FOwner->HandleAllocated())
    SendMessageA(FOwner->HandleIfAllocated(), WM_SETREDRAW, FALSE, 0);
}

void TvcTreeNodes::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FOwner && FOwner->HandleAllocated()) {
    SendMessageA(FOwner->HandleIfAllocated(), WM_SETREDRAW, TRUE, 0);
    // Refresh repaints everything changed while redraw was off.
    FOwner->Refresh();
  }
}

TvcTreeNode* TvcTreeNodes::GetFirstNode() const {
  if (!FOwner || !FOwner->HandleAllocated()) return nullptr;
  return GetNode(TreeView_GetNextItem(FOwner->HandleIfAllocated(), nullptr, TVGN_ROOT));
}

TvcTreeNode* TvcTreeNodes::GetNode(HTREEITEM ItemId) const {
  if (!ItemId || !FOwner || !FOwner->HandleAllocated()) return nullptr;
  TVITEMA Item{};
  Item.mask = TVIF_PARAM | TVIF_HANDLE;
  Item.hItem = ItemId;
  if (!TreeView_GetItem(FOwner->HandleIfAllocated(), &Item)) return nullptr;
  // An item whose lParam was cleared maps to nullptr.
  return reinterpret_cast<TvcTreeNode*>(Item.lParam);
}

void TvcTreeNodes::ClearCache() {
  FCacheNode = nullptr;
  FCacheIndex = -1;
}

TvcTreeNode* TvcTreeNodes::Item(int32_t Index) {
  if (Index < 0) throw ETreeViewError("Invalid index");
  WindowNeeded();
  TvcTreeNode* Node = nullptr;
  // An index one below, equal to or one above the cached one takes at most one step. With the
  // cache at 10, Item(11) is one GetNext, while Item(20) walks 20 steps from the first node.
  if (FCacheNode && FCacheIndex >= 0 && Index >= FCacheIndex - 1 && Index <= FCacheIndex + 1) {
    Node = FCacheNode;
    if (Index < FCacheIndex)
      Node = Node->GetPrev();
    else if (Index > FCacheIndex)
      Node = Node->GetNext();
  } else {
    Node = GetFirstNode();
    for (int32_t Step = 0; Node && Step < Index; ++Step) Node = Node->GetNext();
  }
  // An index past the last node throws.
  if (!Node) throw ETreeViewError("Invalid index");
  // The found node becomes the cache for the next lookup.
  FCacheNode = Node;
  FCacheIndex = Index;
  return Node;
}

TvcTreeNode* TvcTreeNodes::FindNode(const std::string& S, bool VisibleOnly) const {
  return FindNodeByString(S, VisibleOnly, 0);
}

void TvcTreeNodes::WindowNeeded() const {
  // A lookup is the first look at the nodes for some callers: the window (and the nodes that
  // wait for it) come now.
  if (!FOwner || FOwner->HandleAllocated() || FDestroying) return;
  if (FOwner->ComponentState().Contains(csDestroying)) return;
  // A window is made only when the view has a parent to place it in.
  if (FOwner->Parent() || FOwner->ParentWindow()) FOwner->HandleNeeded();
}

TvcTreeNode* TvcTreeNodes::FindNodeByString(const std::string& S, bool VisibleOnly, int32_t Kind) const {
  WindowNeeded();
  // Both sides go through AnsiUpperCase, so the match ignores case; the first match in walk order
  // wins.
  const std::string Wanted = AnsiUpperCase(S);
  for (TvcTreeNode* Node = GetFirstNode(); Node;
       Node = VisibleOnly ? Node->GetNextVisible() : Node->GetNext()) {
    // Kind 1 compares DataText, 2 compares DataText2, and any other value compares the node text.
    const std::string& Value = Kind == 1 ? Node->DataText() : Kind == 2 ? Node->DataText2() : Node->Text();
    if (AnsiUpperCase(Value) == Wanted) return Node;
  }
  return nullptr;
}
