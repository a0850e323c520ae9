// The tree combo: its pop-up panel, its tree and tree nodes, opening and closing, keys, typing,
// the text-to-image list, and binding. The face is painted in vctreecombopaint.cpp.

#include "vcontrols/combos/vctreecombo.h"

#include <algorithm>
#include <utility>

#include "platform/db/field.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/rect.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vctokens.h"
#include "vcontrols/treeview/vccanvas.h"

using namespace vccombo;

KORCAM_REGISTER_CLASS(TvcPopupPanel)
KORCAM_REGISTER_CLASS(TvcTreeComboTreeNode)
KORCAM_REGISTER_CLASS(TvcPopupTreeView)
KORCAM_REGISTER_CLASS(TvcCustomTreeCombo)

namespace {

// Id of the tree's scroll timer. Dispatch treats a WM_TIMER as a scroll tick only when its WParam
// equals this id, and passes any other timer on to the base tree.
constexpr UINT_PTR ScrollTimerId = 1000;

// The node factory given to SetNodeClass, so the drop-down tree's nodes are TvcTreeComboTreeNode
// and carry Selectable, which IsNodeSelectable reads through a dynamic_cast.
TvcTreeNode* MakeComboNode(TvcTreeNodes* Owner) {
  return new TvcTreeComboTreeNode(Owner);
}

// Bytes left between the stream's position and its end. ReadExtension checks this before reading,
// so a short stream throws EReadError instead of running past its end.
int64_t Remaining(TStream& Stream) {
  return Stream.Size() - Stream.Position();
}

}  // namespace

// ---- TvcPopupPanel ---------------------------------------------------------------------------------------

TvcPopupPanel::TvcPopupPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  FBevelInner = bvNone;
  FBevelOuter = bvNone;
  // Hidden until the combo base opens it; GetDroppedDown reads this panel's visibility as whether
  // the drop-down is open.
  FVisible = false;
  FControlStyle.Include(csNoDesignVisible);
  FControlStyle.Include(csReplicatable);
  FControlStyle.Include(csReflector);
  SetBounds(0, 0, FWidth, 100);
}

void TvcPopupPanel::CreateParams(TCreateParams& Params) {
  TCustomPanel::CreateParams(Params);
  // The style is replaced, not added to: a pop-up with a thin border that clips its tree child.
  Params.Style = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
  // As a tool window, the pop-up gets no taskbar button.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  if (UseRightToLeftReading()) Params.ExStyle |= WS_EX_RTLREADING;
  // With CS_SAVEBITS the system keeps the screen under the pop-up and puts it back when the pop-up
  // hides.
  Params.WindowClass.style |= CS_SAVEBITS;
  // The owner is the combo's own window, which TvcCustomTreeCombo::CreateWnd sets through
  // SetParentWindow each time the combo's handle is made.
  Params.WndParent = ParentWindow();
}

void TvcPopupPanel::Dispatch(TMessage& Message) {
  // The drop-down never takes the activation from the combo's form.
  if (Message.Msg == WM_MOUSEACTIVATE) {
    Message.Result = MA_NOACTIVATE;
    return;
  }
  TCustomPanel::Dispatch(Message);
}

// ---- TvcTreeComboTreeNode --------------------------------------------------------------------------------

TvcTreeComboTreeNode::TvcTreeComboTreeNode(TvcTreeNodes* AOwner) : TvcTreeNode(AOwner) {
  FSelectedIndex = -1;
}

// Must match WriteExtension byte for byte: the base record, a 4-byte count, then one byte per
// listed Boolean property. For example, two listed properties give vcNodeRecordSize + 6.
int32_t TvcTreeComboTreeNode::RecordSize() const {
  TStringList Names;
  ListBooleanProps(this, Names);
  return vcNodeRecordSize + 4 + Names.Count();
}

void TvcTreeComboTreeNode::WriteExtension(TStream& Stream) {
  TStringList Names;
  ListBooleanProps(this, Names);
  const int32_t Count = Names.Count();
  // The count is written little-endian one byte at a time, so the layout does not depend on the
  // host's byte order; a count of 2 is written as 02 00 00 00.
  const uint8_t Size[4] = {uint8_t(Count), uint8_t(Count >> 8), uint8_t(Count >> 16), uint8_t(Count >> 24)};
  Stream.WriteBuffer(Size, 4);
  for (int32_t Index = 0; Index < Count; ++Index) {
    // One byte per property, 0 or 1, in ListBooleanProps order. ReadExtension matches bytes to
    // names by that same order.
    const uint8_t Value = GetOrdPropByName(this, Names[Index]) != 0 ? 1 : 0;
    Stream.WriteBuffer(&Value, 1);
  }
}

int64_t TvcTreeComboTreeNode::ReadExtension(TStream& Stream, int64_t Available) {
  // The 4-byte count must fit both the block the caller allows and what the stream still holds.
  if (Available < 4 || Remaining(Stream) < 4) throw EReadError(SReadError);
  uint8_t Size[4];
  Stream.ReadBuffer(Size, 4);
  const int32_t Count =
      int32_t(uint32_t(Size[0]) | uint32_t(Size[1]) << 8 | uint32_t(Size[2]) << 16 | uint32_t(Size[3]) << 24);
  // Never more than the block holds: a count from elsewhere cannot run off into the next node.
  const int64_t Bytes = std::min<int64_t>(std::max(0, Count), Available - 4);
  // The block body is checked once, before the loop, so the byte reads stay within the stream. For
  // example, a count of 3 with Available 6 reads min(3, 2) = 2 bytes, and a negative count reads
  // none.
  if (Bytes > Remaining(Stream)) throw EReadError(SReadError);
  TStringList Names;
  ListBooleanProps(this, Names);
  for (int64_t Index = 0; Index < Bytes; ++Index) {
    uint8_t Value = 0;
    Stream.ReadBuffer(&Value, 1);
    // Bytes beyond this class's own properties are read and dropped, so the stream stays in place.
    // Properties the block has no byte for keep their values.
    if (Index < Names.Count()) SetOrdPropByName(this, Names[int32_t(Index)], Value ? 1 : 0);
  }
  // Answers the bytes consumed, header included; ReadData uses this number to skip whatever of the
  // block is left.
  return 4 + Bytes;
}

void TvcTreeComboTreeNode::WriteData(TStream& Stream, TvcNodeRecord& Record) {
  TvcTreeNode::WriteData(Stream, Record);
  // The extension follows the base record. ReadData expects this layout for StreamVersion 1 and
  // later.
  WriteExtension(Stream);
}

void TvcTreeComboTreeNode::ReadData(TStream& Stream, TvcNodeRecord& Record) {
  if (StreamVersion() < 1) {
    // The first streams put the extension before the node.
    ReadExtension(Stream, Remaining(Stream));
    // The old layout gives no block size, so the rest of the stream is the limit.
    TvcTreeNode::ReadData(Stream, Record);
    return;
  }
  TvcTreeNode::ReadData(Stream, Record);
  // Length is the text's size in bytes. Own is the size of this class's extension. Passed is what
  // the stored record holds beyond the fixed part and the text, which is what the base skipped.
  // For example, with a stored size of 40, a fixed part of 30, 4 text bytes and two Boolean
  // properties, Passed = 6 and Own = 6, so the block is read.
  const int32_t Length = int32_t(Text().size());
  const int32_t Own = RecordSize() - vcNodeRecordSize;
  const int64_t Passed = int64_t(StoredRecordSize()) - (vcNodeRecordFixed + Length);
  // A record without an extension (a plain tree view wrote it) leaves the defaults.
  if (int64_t(StoredRecordSize()) < vcNodeRecordFixed + Length + Own || Passed <= 0) return;
  // The base passed the block over; it is read from its start.
  Stream.Seek(-Passed, soCurrent);
  // Reads at most Passed bytes; a block shorter than Own was already left unread by the check
  // above.
  const int64_t Read = ReadExtension(Stream, Passed);
  // Skips whatever of the block ReadExtension left, so the stream ends where the base had left it.
  Stream.Seek(Passed - Read, soCurrent);
}

// ---- TvcPopupTreeView
// --------------------------------------------------------------------------------------

TvcPopupTreeView::TvcPopupTreeView(TComponent* AOwner) : TvcTreeView(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetNodeClass(MakeComboNode);
  // tvoHideSelection is set, but CalcNodeAttributes paints the selected node highlighted anyway.
  SetOptions(TvcTreeViewOptions{tvoHideSelection, tvoShowButtons, tvoShowLines, tvoShowRoot, tvoToolTips});
}

void TvcPopupTreeView::StopScrollTimer() {
  // The flag is cleared even without a handle; a timer goes away with its window.
  if (!FScrollTimerOn) return;
  FScrollTimerOn = false;
  if (HandleAllocated()) KillTimer(HandleIfAllocated(), ScrollTimerId);
}

void TvcPopupTreeView::StartScrollTimer() {
  // FScrollTimerOn records whether SetTimer succeeded, so a failed start is tried again on the
  // next mouse move that calls this.
  if (FScrollTimerOn || !HandleAllocated()) return;
  FScrollTimerOn = SetTimer(HandleIfAllocated(), ScrollTimerId, 50, nullptr) != 0;
}

void TvcPopupTreeView::ScrollStep() {
  // Steps one node toward the pointer per call (the first move and each timer tick), from the
  // current selection. With no selection it does nothing.
  if (!FCombo || !Selected()) return;
  POINT Cursor{};
  GetCursorPos(&Cursor);
  const POINT Point = ScreenToClient(Cursor);
  if (Point.y < 0)
    FCombo->MoveSelection(VK_UP);
  else if (Point.y >= ClientHeight())
    FCombo->MoveSelection(VK_DOWN);
}

void TvcPopupTreeView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
    // These messages never reach the base tree: double clicks and the right button do nothing in
    // the drop-down.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return;
    case WM_LBUTTONDOWN:
      PopupMouseDown(Message);
      return;
    case WM_MOUSEMOVE:
      PopupMouseMove(Message);
      // Mouse moves also go on to the base tree, after the combo's hot tracking.
      TvcTreeView::Dispatch(Message);
      return;
    case WM_LBUTTONUP:
      PopupMouseUp(Message);
      return;
    case WM_TIMER:
      if (Message.WParam == ScrollTimerId) {
        // A non-negative GetAsyncKeyState means the left button is already up. A tick after a
        // release the tree never saw ends the scroll and accepts the current selection.
        if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
          StopScrollTimer();
          if (FCombo) FCombo->CloseUp(true);
        } else {
          ScrollStep();
        }
        return;
      }
      break;
    default:
      break;
  }
  TvcTreeView::Dispatch(Message);
}

void TvcPopupTreeView::PopupMouseDown(TMessage& Message) {
  // The window's own selection handling does not run: the combo decides.
  FPressedInside = true;
  // The guard answers whether this tree still exists after CloseUpIfOutside; nothing here touches
  // the tree after it is gone.
  TObjectProtector Guard(this);
  if (FCombo) FCombo->CloseUpIfOutside();
  if (!Guard.Alive() || !FCombo || !FCombo->GetDroppedDown()) return;
  const POINT Point = Message.Pos();
  const RECT Client = ClientRect();
  // A press outside the client rectangle cannot let its release choose a node.
  FReleaseAccepts = PtInRect(&Client, Point) != FALSE;
  // Capture makes the release and the moves reach the tree even when the pointer is off it;
  // PopupMouseUp and the scroll timer rely on this.
  if (HandleAllocated() && GetCapture() != HandleIfAllocated()) SetCapture(HandleIfAllocated());
  TvcTreeNode* Node = GetNodeAt(Point.x, Point.y);
  const TvcHitTests Hits = GetHitTestInfoAt(Point.x, Point.y);
  if (!Node) return;
  // A press on an expand button toggles the branch, and its release must not choose the node.
  if (Hits.Contains(vchtOnButton)) {
    FReleaseAccepts = false;
    if (Node->Expanded())
      Node->Collapse(false);
    else
      Node->Expand(false);
  } else if (Hits.Contains(vchtOnStateIcon)) {
    // A radio-group node is only ever checked; a plain checkbox toggles; any other state icon does
    // nothing.
    if (Node->IsRadioGroup())
      Node->SetChecked(true);
    else if (Node->CheckboxType() == vccbCheckbox)
      Node->SetChecked(!Node->Checked());
  }
}

void TvcPopupTreeView::PopupMouseMove(TMessage& Message) {
  // Read-only combos neither hot-track nor scroll.
  if (!FCombo || FCombo->IsReadOnly()) return;
  const POINT Point = Message.Pos();
  // DropDown sets FLastMouse to (-1, -1). The first move after opening only records the point, so
  // a pointer already over the tree does not change the selection until it actually moves.
  const bool Moved = FLastMouse.x != -1 || FLastMouse.y != -1;
  if (Moved && (Point.x != FLastMouse.x || Point.y != FLastMouse.y)) {
    // Hot tracking: the node under the pointer becomes the selection.
    TvcTreeNode* Node = GetNodeAt(Point.x, Point.y);
    if (Node && FCombo->IsNodeSelectable(Node) && !Node->Selected()) Node->SetSelected(true);
  }
  FLastMouse = Point;
  if ((Message.Keys() & MK_LBUTTON) || GetAsyncKeyState(VK_LBUTTON) < 0) {
    // Scrolling starts only when the pointer is more than the combo's height beyond the tree. For
    // example, with a combo height of 21 and a client height of 200, y must be below -21, or 221
    // and up.
    const int Reach = FCombo->Height();
    if (Point.y < -Reach || Point.y >= ClientHeight() + Reach) {
      // The first step happens at once; the timer repeats it every tick after that.
      if (!FScrollTimerOn) ScrollStep();
      StartScrollTimer();
    }
  }
}

void TvcPopupTreeView::PopupMouseUp(TMessage& Message) {
  const POINT Point = Message.Pos();
  TObjectProtector Guard(this);
  // Taken before StopScrollTimer clears the flag.
  const bool Scrolling = FScrollTimerOn;
  StopScrollTimer();
  if (HandleAllocated() && GetCapture() == HandleIfAllocated()) ReleaseCapture();
  if (Scrolling && FCombo && FCombo->GetDroppedDown()) {
    // Let go while the tree scrolled (the pointer above or below it): the node it scrolled to
    // is taken, as the scroll timer would on its next tick.
    FCombo->SetSelectedNode(Selected());
    FCombo->CloseUp(true);
    // The two flags are reset only if CloseUp left the tree alive.
    if (Guard.Alive()) FReleaseAccepts = true, FPressedInside = false;
    return;
  }
  if (FReleaseAccepts && FCombo && FCombo->GetDroppedDown()) {
    const RECT Client = ClientRect();
    const bool Inside = PtInRect(&Client, Point) != FALSE;
    const TvcHitTests Hits = GetHitTestInfoAt(Point.x, Point.y);
    TvcTreeNode* Node = GetNodeAt(Point.x, Point.y);
    // A press that began inside may end outside. The node is then chosen, but CloseUp(Inside) gets
    // false and restores the opening node. A release on a button or a state icon chooses nothing.
    if ((FPressedInside || Inside) && !Hits.Contains(vchtOnButton) && !Hits.Contains(vchtOnStateIcon) &&
        Node && FCombo->IsNodeSelectable(Node)) {
      if (!Node->Selected()) Node->SetSelected(true);
      FCombo->SetSelectedNode(Selected());
      FCombo->CloseUp(Inside);
    }
  }
  // The flags go back to their defaults for the next press, unless the tree was freed meanwhile.
  if (!Guard.Alive()) return;
  FReleaseAccepts = true;
  FPressedInside = false;
}

void TvcPopupTreeView::DestroyWnd() {
  // The nodes are freed with the window and read back from their stream as new objects: the combo
  // keeps where its nodes stood, not the nodes.
  const bool Keep = FCombo && HandleAllocated() && !ComponentState().Contains(csDestroying);
  // Each index is -1 when there is no node, or when the tree or the combo is being destroyed.
  // CreateWnd maps the index back to the reloaded node.
  FSavedSelectedNode = Keep && FCombo->FSelectedNode ? FCombo->FSelectedNode->AbsoluteIndex() : -1;
  FSavedOpeningNode = Keep && FCombo->FOpeningNode ? FCombo->FOpeningNode->AbsoluteIndex() : -1;
  TvcTreeView::DestroyWnd();
}

void TvcPopupTreeView::CreateWnd() {
  TvcTreeView::CreateWnd();
  // The saved indices are used once, then cleared, so a later window does not reuse them.
  const int32_t Selected = std::exchange(FSavedSelectedNode, -1);
  const int32_t Opening = std::exchange(FSavedOpeningNode, -1);
  if (!FCombo) return;
  const int32_t Count = Items()->Count();
  // Only an index within the reloaded nodes is mapped back to a node.
  if (Selected >= 0 && Selected < Count) FCombo->FSelectedNode = Items()->Item(Selected);
  if (Opening >= 0 && Opening < Count) FCombo->FOpeningNode = Items()->Item(Opening);
}

void TvcPopupTreeView::ComboNodesNeeded() {
  // A tree whose window went holds the combo's nodes only as places until the window is back.
  if (HandleAllocated() || (FSavedSelectedNode < 0 && FSavedOpeningNode < 0)) return;
  // A window can be made only when the tree has a parent control or a parent window.
  if (Parent() || ParentWindow()) HandleNeeded();
}

void TvcPopupTreeView::Change(TvcTreeNode* Node) {
  TvcTreeView::Change(Node);
  // Only between BeginSelectionChange and SelectionChange does a change of the tree's selection
  // write the combo's node and text. Hot tracking during the drop-down changes the tree alone,
  // until CloseUp.
  if (!FTextFollows || !FCombo) return;
  TvcTreeNode* Current = Selected();
  FCombo->SetSelectedNode(Current);
  FCombo->SetTextFromNode(Current ? Current->Text() : std::string());
}

void TvcPopupTreeView::Collapse(TvcTreeNode* Node) {
  TvcTreeView::Collapse(Node);
  if (FCombo && FCombo->ComboOptions().Contains(tcoLeafSelectOnly)) SetSelected(nullptr);
}

void TvcPopupTreeView::CalcNodeAttributes(TvcTreeNode* Node, TvcItemStates State) {
  // The tree never has the focus: the selection shows as if it had.
  if (Node == Selected()) {
    Canvas()->Brush()->SetColor(clHighlight);
    Canvas()->Font()->SetColor(clHighlightText);
  }
  TvcTreeView::CalcNodeAttributes(Node, State);
}

// ---- TvcCustomTreeCombo
// ------------------------------------------------------------------------------------

TvcCustomTreeCombo::TvcCustomTreeCombo(TComponent* AOwner) : TvcCustomCombo(AOwner) {
  // The panel is made before the tree, because SetUpTreeView parents the tree to the panel.
  FTextImages = std::make_unique<TStringList>();
  SetButtonStyle(cbsDownArrow);
  FPopupPanel = new TvcPopupPanel(this);
  FTreeView = CreateTreeView();
}

TvcCustomTreeCombo::~TvcCustomTreeCombo() = default;

void TvcCustomTreeCombo::BeforeDestruction() {
  // The node hook has nothing left to keep in step.
  if (FTreeView) FTreeView->NodeChangeHook = nullptr;
  TvcCustomCombo::BeforeDestruction();
}

TvcPopupTreeView* TvcCustomTreeCombo::CreateTreeView() {
  return SetUpTreeView(new TvcPopupTreeView(this));
}

TvcPopupTreeView* TvcCustomTreeCombo::SetUpTreeView(TvcPopupTreeView* Tree) {
  Tree->SetCombo(this);
  Tree->SetBorderStyle(bsNone);
  Tree->SetParent(FPopupPanel);
  Tree->SetVisible(true);
  Tree->SetAlign(alClient);
  // Every node change the tree reports reaches TextImageHook. That keeps FTextImages current and
  // clears the combo's node pointers when a node goes.
  Tree->NodeChangeHook = [this](TvcCustomTreeView* View, TvcTreeNode* Node, const TValue& Value,
                                int32_t Kind) { TextImageHook(View, Node, Value, Kind); };
  return Tree;
}

void TvcCustomTreeCombo::ReplaceTreeView() {
  TvcPopupTreeView* Old = FTreeView;
  // FTreeView is null while the old tree is freed.
  FTreeView = nullptr;
  if (Old) {
    // The hook is removed first, so freeing the old nodes leaves FTextImages and the node pointers
    // untouched.
    Old->NodeChangeHook = nullptr;
    Old->Free();
  }
  FTreeView = CreateTreeView();
}

void TvcCustomTreeCombo::CreateWnd() {
  TvcCustomCombo::CreateWnd();
  // The panel's owner window is the combo's current handle, which is new each time the window is
  // made; the panel's CreateParams uses it.
  FPopupPanel->SetParentWindow(HandleIfAllocated());
}

void TvcCustomTreeCombo::Loaded() {
  TvcCustomCombo::Loaded();
  // Only a tree that has its window, and so its nodes, is sorted here.
  if (Sorted() && FTreeView->HandleAllocated()) FTreeView->AlphaSort();
}

void TvcCustomTreeCombo::SetShowMatchText(bool Value) {
  if (Value == FShowMatchText) return;
  FShowMatchText = Value;
  // Typing is switched at once only in drop-down-list style with a window.
  if (FStyle == csDropDownList && HandleAllocated()) {
    if (Value)
      EnableTyping();
    else
      DisableTyping();
  }
}

TvcTreeViewOptions TvcCustomTreeCombo::TreeOptions() const {
  return FTreeView->Options();
}
void TvcCustomTreeCombo::SetTreeOptions(const TvcTreeViewOptions& Value) {
  FTreeView->SetOptions(Value);
}
bool TvcCustomTreeCombo::Sorted() const {
  return FTreeView->SortType() == vcstText;
}
void TvcCustomTreeCombo::SetSorted(bool Value) {
  FTreeView->SetSortType(Value ? vcstText : vcstNone);
}

// ---- the text-to-image list
// ---------------------------------------------------------------------------------

void TvcCustomTreeCombo::TextImageHook(TvcCustomTreeView*, TvcTreeNode* Node, const TValue& Value,
                                       int32_t Kind) {
  // Kind 0 is a node added, 1 a node going, 2 a text change (Value holds the new text), and 3 an
  // image change (Value holds the new index).
  if (ComponentState().Contains(csDestroying) || !Node) return;
  if (Kind == 1) {
    // Nothing of the combo may point at a node that goes.
    if (FSelectedNode == Node) FSelectedNode = nullptr;
    if (FOpeningNode == Node) FOpeningNode = nullptr;
  }
  // The node's line as it stands now, for example "Apple=3".
  const std::string Current = Node->Text() + "=" + IntToStr(Node->ImageIndex());
  int32_t Line = -1;
  // The cache is tried first: the last line touched, if it still holds this node's text and image.
  // Otherwise IndexOf searches the whole list and finds the first equal line.
  if (FCachedLine >= 0 && FCachedLine < FTextImages->Count() && FCachedText == Node->Text() &&
      (*FTextImages)[FCachedLine] == Current)
    Line = FCachedLine;
  else
    Line = FTextImages->IndexOf(Current);
  // A node whose text was emptied keeps its line with the text from before (an empty name would
  // give an empty combo text an image); the cache still points at that line, and the node's
  // next text must land there, or the line would keep the old text for good.
  if (Line < 0 && FCachedLine >= 0 && FCachedLine < FTextImages->Count() && FCachedText.empty() &&
      Node->Text().empty())
    Line = FCachedLine;
  switch (Kind) {
    case 0:
      // Appended at the end, and the cache points at it, so a text or image change right after the
      // add finds the line without a search.
      FTextImages->Add(Current);
      FCachedLine = FTextImages->Count() - 1;
      FCachedText = Node->Text();
      break;
    case 1:
      // Only the line found goes. With several equal lines the first is removed, which leaves the
      // same contents.
      if (Line >= 0) FTextImages->Delete(Line);
      FCachedLine = -1;
      FCachedText.clear();
      break;
    case 2: {
      const std::string* Text = std::get_if<std::string>(&Value);
      const std::string NewText = Text ? *Text : std::string();
      // For example, "Apple=3" renamed to "Pear" becomes "Pear=3". Renamed to an empty text, the
      // line keeps "Apple=3", and the cache holds that line with an empty text for the next
      // rename. A Value that holds no string counts as empty.
      if (Line >= 0 && !NewText.empty()) FTextImages->Put(Line, NewText + "=" + IntToStr(Node->ImageIndex()));
      FCachedText = NewText;
      FCachedLine = Line;
      break;
    }
    case 3: {
      const int64_t* Index = std::get_if<int64_t>(&Value);
      // Only the image part changes; a Value without an int64_t leaves the line as it is.
      if (Line >= 0 && Index) FTextImages->Put(Line, Node->Text() + "=" + IntToStr(*Index));
      break;
    }
    default:
      break;
  }
}

int32_t TvcCustomTreeCombo::ImageIndexOfText(const std::string& Text) {
  TvcTreeNode* Selected = FTreeView->HandleAllocated() ? FTreeView->Selected() : nullptr;
  // The selected node answers directly, unless a copy is being painted (csPaintCopy); then the
  // list answers.
  if (Selected && Selected->Text() == Text && !FControlState.Contains(csPaintCopy))
    return Selected->ImageIndex();
  // IndexOfName matches the part before "=". For example, "Pear" finds "Pear=3" and answers 3; a
  // part after "=" that is not a number gives -1.
  const int32_t Line = IndexOfName(Text, *FTextImages);
  if (Line < 0) return -1;
  return StrToIntDef(GetValueAt(*FTextImages, Line), -1);
}

// ---- selection --------------------------------------------------------------------------------------------

void TvcCustomTreeCombo::SelectByText(const std::string& S) {
  TvcTreeNode* Selected = FTreeView->Selected();
  if (Selected && Selected->Text() == S) return;
  // When the combo's current text has no line, the tree's selection is cleared; otherwise the tree
  // selects the node FindNode gives for S.
  if (IndexOfName(Text(), *FTextImages) < 0)
    FTreeView->SetSelected(nullptr);
  else
    FTreeView->SetSelected(FTreeView->Items()->FindNode(S, false));
  Invalidate();
}

void TvcCustomTreeCombo::BeginSelectionChange() {
  // A bound field's dataset goes into edit mode before the selection moves. FTextFollows then lets
  // the tree's Change write the node and text.
  if (FDataLink && Field()) FDataLink->Edit();
  FTreeView->FTextFollows = true;
}

void TvcCustomTreeCombo::SelectionChange() {
  OnSelectionChange(this);
  // OnSelectionChange fires while FTextFollows is still set.
  FTreeView->FTextFollows = false;
}

bool TvcCustomTreeCombo::IsNodeSelectable(TvcTreeNode* Node) {
  if (!Node) return false;
  // Nodes of other classes count as selectable.
  if (auto* ComboNode = dynamic_cast<TvcTreeComboTreeNode*>(Node); ComboNode && !ComboNode->Selectable())
    return false;
  // With tcoLeafSelectOnly, a node with children is never chosen.
  return !FComboOptions.Contains(tcoLeafSelectOnly) || !Node->HasChildren();
}

TvcTreeNode* TvcCustomTreeCombo::GetSearchStartNode() {
  return FTreeView->Items()->GetFirstNode();
}

void TvcCustomTreeCombo::SetTextFromNode(const std::string& Value) {
  // FSettingText is on during SetText, so Change marks the combo modified. The scope exit clears
  // the flag even if SetText throws.
  FSettingText = true;
  const TScopeExit Done([this] { FSettingText = false; });
  SetText(Value);
}

TvcTreeNode* TvcCustomTreeCombo::StepSelection(TvcTreeNode* Node, WORD Key, bool Open) {
  if (!Node) return nullptr;
  TvcTreeNodes* Items = FTreeView->Items();
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
      // One page is the number of whole rows that fit, plus one. For example, a height of 200 and
      // an item height of 18 give 200/18 + 1 = 12 steps, stopping early at the first or last shown
      // node. The max keeps the divisor at least 1.
      const int Height = std::max(1, FTreeView->ItemHeight());
      int Steps = FTreeView->Height() / Height + 1;
      TvcTreeNode* Result = Node;
      while (Steps-- > 0) {
        TvcTreeNode* Next = Key == VK_PRIOR ? Result->GetPrevVisible() : Result->GetNextVisible();
        if (!Next) break;
        Result = Next;
      }
      return Result;
    }
    case VK_END: {
      // Open: End goes to the last shown node. Closed: it goes to the deepest last descendant of
      // the last root, so it reaches a node inside collapsed branches as well.
      if (Open) {
        TvcTreeNode* Last = Items->GetFirstNode();
        for (TvcTreeNode* Next = Last; Next; Next = Next->GetNextVisible()) Last = Next;
        return Last;
      }
      TvcTreeNode* Last = nullptr;
      for (TvcTreeNode* Root = Items->GetFirstNode(); Root; Root = Root->GetNextSibling()) Last = Root;
      while (Last && Last->GetLastChild()) Last = Last->GetLastChild();
      return Last;
    }
    case VK_HOME:
      return Items->GetFirstNode();
    case VK_UP:
      // Open, the step goes only through shown nodes; closed, it follows full tree order,
      // collapsed ones included.
      return Open ? Node->GetPrevVisible() : Node->GetPrev();
    case VK_DOWN:
      return Open ? Node->GetNextVisible() : Node->GetNext();
    default:
      // Any other key answers nullptr, which ends MoveSelection's walk.
      return nullptr;
  }
}

bool TvcCustomTreeCombo::MoveSelection(WORD Key) {
  const bool Open = GetDroppedDown();
  TvcTreeNode* Selected = FTreeView->Selected();
  TvcTreeNode* Start = Selected ? Selected : FTreeView->Items()->GetFirstNode();
  if (!Start) return false;
  // Without a selection only Page Down and End move; any other key takes the first node that
  // can be chosen.
  const bool Moves = Selected || Key == VK_NEXT || Key == VK_END;
  // For example, with no selection and Up, Candidate is the first node, and the walk goes down to
  // the first node that can be chosen.
  TvcTreeNode* Candidate = Moves ? StepSelection(Start, Key, Open) : Start;
  // Past a node that cannot be chosen the walk goes on the way the key points. A key that did
  // not move starts at the first node, above which there is nothing: it looks downward, or Up
  // in a tree that begins with a group would choose nothing at all.
  const bool Upward = Moves && (Key == VK_PRIOR || Key == VK_END || Key == VK_UP);
  const WORD Continue = Upward ? VK_UP : VK_DOWN;
  // The walk is capped at the node count plus one steps, and it ends at nullptr when it runs off
  // the tree.
  for (int Guard = FTreeView->Items()->Count() + 1; Candidate && Guard > 0; --Guard) {
    if (Selected && Candidate == Selected) {
      // The walk came back: the selection stays.
      Start->SetSelected(true);
      // Start is the selection here, since the walk can return to the selection only when there is
      // one.
      return false;
    }
    if (IsNodeSelectable(Candidate)) {
      Candidate->SetSelected(true);
      return true;
    }
    Candidate = StepSelection(Candidate, Continue, Open);
  }
  return false;
}

// ---- opening and closing
// ------------------------------------------------------------------------------------

TWinControl* TvcCustomTreeCombo::GetDropDownControl() {
  return FTreeView;
}
TWinControl* TvcCustomTreeCombo::GetDropDownContainer() {
  return FPopupPanel;
}

int TvcCustomTreeCombo::GetDropDownItemCount() {
  // The tree's window is made first, because the nodes exist only with it.
  FTreeView->HandleNeeded();
  return FTreeView->Items()->Count();
}

void TvcCustomTreeCombo::GetDropDownItemSize(int& Width, int& ItemHeight) {
  Width = 0;
  ItemHeight = 0;
  FTreeView->HandleNeeded();
  TvcTreeNode* First = FTreeView->Items()->GetFirstNode();
  if (!First) return;
  ItemHeight = FTreeView->ItemHeight();
  // A fixed DropDownWidth wins over measuring.
  if (FDropDownWidth > 0) {
    Width = FDropDownWidth;
    return;
  }
  TCanvas* Measure = FTreeView->Canvas();
  Measure->SetFont(FTreeView->Font());
  TCustomImageList* Images = FTreeView->Images();
  // The width is that of the widest shown node: its text's width plus the left edge of its text
  // rectangle, plus a fixed margin.
  for (TvcTreeNode* Node = First; Node; Node = Node->GetNextVisible()) {
    const RECT Text = Node->DisplayRect(true);
    int Needed = Measure->TextWidth(Node->Text()) + Text.left + 6;
    if (Images && Node->ImageIndex() == -2) Needed += Images->Width();
    Width = std::max(Width, Needed);
  }
}

bool TvcCustomTreeCombo::GetDroppedDown() {
  // Open means the pop-up panel is visible.
  return FPopupPanel && FPopupPanel->Visible();
}

void TvcCustomTreeCombo::DropDown() {
  // A combo given a data source or a field but not bound does not open.
  if (!IsDataBound() && (DataSource() || !DataField().empty())) return;
  FTreeView->HandleNeeded();
  // The mouse state is reset, so a press or a position from before does not act on the new
  // drop-down.
  FTreeView->FLastMouse = POINT{-1, -1};
  FTreeView->FPressedInside = false;
  FTreeView->FReleaseAccepts = true;
  SelectByText(Text());
  // The node, text and modified state saved here are what CloseUp restores when the choice is not
  // taken.
  FOpeningNode = FTreeView->Selected();
  FSelectedNode = FOpeningNode;
  FOpeningText = Text();
  FOpeningModified = Modified();
  if (FComboOptions.Contains(tcoExpandAllOnDropDown)) {
    FTreeView->FullExpand();
    // With text and a selected node, that node is scrolled into view; an empty tree also takes
    // this branch.
    if ((!Text().empty() && FTreeView->Selected()) || FTreeView->Items()->Count() == 0) {
      if (TvcTreeNode* Selected = FTreeView->Selected()) Selected->MakeVisible();
    } else if (TvcTreeNode* First = FTreeView->Items()->GetFirstNode()) {
      // The tree shows its top with nothing selected.
      First->SetSelected(true);
      FTreeView->SetSelected(nullptr);
    }
  }
  if (FStyle == csDropDownList) Invalidate();
  TvcCustomCombo::DropDown();
  Repaint();
  SelectAll();
}

void TvcCustomTreeCombo::CloseUp(bool Accept) {
  const bool WasOpen = GetDroppedDown();
  // The tree's window comes back first, so FSelectedNode and FOpeningNode point at live nodes
  // before they are read.
  FTreeView->ComboNodesNeeded();
  TObjectProtector Guard(this);
  TvcCustomCombo::CloseUp(Accept);
  if (!Guard.Alive()) return;
  // Only a drop-down that was open settles the choice; otherwise only the scroll timer stops.
  if (WasOpen) {
    if (Accept && !FSelectedNode && FStyle == csDropDown && EditCanModify()) {
      // A text no node has, typed with the drop-down open, is the drop-down combo's value: it
      // stays as typed (a node's text, or the text from before, would throw it away).
      FTreeView->SetSelected(nullptr);
    } else if (Accept && FSelectedNode != FOpeningNode && EditCanModify()) {
      // An accepted, different node is one bracketed selection change that writes the node's text
      // and marks the combo modified.
      BeginSelectionChange();
      SetTextFromNode(FSelectedNode ? FSelectedNode->Text() : std::string());
      SelectionChange();
      SetModified(true);
    } else {
      // Not taken: the node and the text from before the drop-down come back.
      FTreeView->SetSelected(FOpeningNode);
      // The tree's selection and the combo's node go back to the opening node together.
      FSelectedNode = FOpeningNode;
      SetTextFromNode(FOpeningNode ? FOpeningNode->Text() : FOpeningText);
      // Putting the text back is no change: a combo left as it was does not count as changed
      // (in a dialog, its next Escape is the dialog's again).
      SetModified(FOpeningModified);
    }
    // DoCloseUp runs after the text is settled; the guard is checked again after it.
    DoCloseUp(Accept);
    if (!Guard.Alive()) return;
  }
  FTreeView->StopScrollTimer();
  if (IsTextEditable()) SelectAll();
}

// ---- keys and typing
// ----------------------------------------------------------------------------------------

void TvcCustomTreeCombo::KeyDown(WORD& Key, TShiftState Shift) {
  TvcCustomCombo::KeyDown(Key, Shift);
  // Keys the base consumed (Key 0) and read-only combos stop here.
  if (Key == 0 || IsReadOnly()) return;
  const bool List = FStyle == csDropDownList;
  const bool Open = GetDroppedDown();
  if ((Key == VK_BACK || Key == VK_DELETE) && List) {
    const int32_t Length = int32_t(Utf8Length(Text()));
    // For example, text "Pear" with all 4 characters selected is whole-selected.
    const bool WholeSelected = Length > 0 && SelStart() == 0 && SelLength() == Length;
    // Clearing happens when the whole text is selected, or, closed, on Delete, or on Backspace
    // when no match text is shown.
    if (FAllowClearKey &&
        (WholeSelected || (!Open && (Key == VK_DELETE || (Key == VK_BACK && !FShowMatchText))))) {
      BeginSelectionChange();
      SetTextFromNode(std::string());
      FTreeView->SetSelected(nullptr);
      FSelectedNode = nullptr;
      FTreeView->FTextFollows = false;
      SetModified(true);
    } else if (FShowMatchText && SelStart() > 0 && HandleAllocated()) {
      // The matched prefix shrinks by one character.
      SendMessageA(HandleIfAllocated(), EM_SETSEL, WPARAM(Length), LPARAM(SelStart() - 1));
      SendMessageA(HandleIfAllocated(), EM_SCROLLCARET, 0, 0);
    }
    // In list style, Backspace and Delete never reach the edit.
    Key = 0;
    return;
  }
  // Home and End navigate only with Ctrl, or when closed; open without Ctrl they are left alone.
  const bool Navigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
                          ((Key == VK_END || Key == VK_HOME) && (Shift.Contains(ssCtrl) || !Open));
  if (!Navigation) return;
  FTreeView->HandleNeeded();
  if (FTreeView->Items()->Count() == 0) return;
  // List style, or Up and Down while closed: the selection moves, its text fills the edit, and the
  // combo is marked modified even when nothing moved.
  if (List || ((Key == VK_UP || Key == VK_DOWN) && !Open)) {
    BeginSelectionChange();
    // When nothing was chosen, the face is repainted anyway.
    if (!MoveSelection(Key)) Invalidate();
    SelectionChange();
    SetModified(true);
    Key = 0;
    SelectAll();
  } else if (Open) {
    // Drop-down style while open: the selection moves without a modified mark.
    BeginSelectionChange();
    MoveSelection(Key);
    SelectionChange();
    Key = 0;
  }
}

void TvcCustomTreeCombo::KeyPress(char32_t& Key) {
  TvcCustomCombo::KeyPress(Key);
  if (Key == 0) return;
  FTreeView->HandleNeeded();
  const bool List = FStyle == csDropDownList;
  if (Key == U'\b' && List && FShowMatchText) {
    Key = 0;  // the prefix shrinks in KeyDown
    return;
  }
  // Enter has closed the drop-down (or does nothing here): it is no search. Searching for an
  // empty prefix would replace the node just taken by the first one.
  if (Key == U'\r') {
    Key = 0;
    return;
  }
  // Searching happens only when open or when match text is on; Backspace never searches.
  if (FTreeView->Items()->Count() > 0 && Key != U'\b' && (GetDroppedDown() || FShowMatchText)) {
    // The text as it would be with the character typed over the selection.
    const std::u32string Chars = Utf8ToUtf32(Text());
    // The text with the character typed over the selection. For example, "Pear" with SelStart 2
    // and SelLength 2, typing "a", gives "Pe" + "a" + "" = "Pea".
    const size_t From = std::min<size_t>(size_t(SelStart()), Chars.size());
    const size_t To = std::min<size_t>(From + size_t(SelLength()), Chars.size());
    const std::string Search = Utf32ToUtf8(Chars.substr(0, From) + std::u32string(1, Key) + Chars.substr(To));
    // Both sides are upper-cased, so the prefix match ignores case.
    const std::string Wanted = AnsiUpperCase(Search);
    TvcTreeNode* First = GetSearchStartNode();
    TvcTreeNode* Selected = FTreeView->Selected();
    TvcTreeNode* Start = Selected;
    // The search starts at the selection. It starts at First instead when there is no selection,
    // or when the selection is a root before First.
    if (!Start || (First && Start->Index() < First->Index() && !Start->Parent())) Start = First;
    TvcTreeNode* Match = nullptr;
    // The walk goes forward in tree order, wraps to First and stops back at Start. The selection
    // is tested first, so typing that still fits it keeps it.
    for (TvcTreeNode* Node = Start; Node;) {
      if (IsNodeSelectable(Node) && AnsiUpperCase(Node->Text()).compare(0, Wanted.size(), Wanted) == 0) {
        Match = Node;
        break;
      }
      Node = Node->GetNext();
      if (!Node) Node = First;
      if (Node == Start) break;
    }
    if (Match) {
      const std::string Previous = Text();
      BeginSelectionChange();
      Match->SetSelected(true);
      FSelectedNode = Match;
      // With match text, the node's full text is shown, and the completion after the typed part is
      // selected.
      if (FShowMatchText) {
        SetTextFromNode(Match->Text());
        const int32_t Typed = int32_t(Utf8Length(Search));
        SetSelStart(int32_t(Utf8Length(Match->Text())));
        if (HandleAllocated())
          SendMessageA(HandleIfAllocated(), EM_SETSEL, WPARAM(Utf8Length(Match->Text())), LPARAM(Typed));
      } else {
        // Without match text, the edit keeps the text as typed.
        SetTextFromNode(Search);
        SetSelStart(int32_t(Utf8Length(Search)));
        SetSelLength(0);
      }
      // An unchanged text fires no event and sets no mark; FTextFollows is cleared here instead of
      // in SelectionChange.
      if (Previous != Match->Text()) {
        SelectionChange();
        SetModified(true);
      } else {
        // SelectionChange is skipped here, so the flag is cleared by hand.
        FTreeView->FTextFollows = false;
      }
      Key = 0;
    } else if (List) {
      // In list style, a character that no node matches is dropped.
      Key = 0;
    } else {
      // In drop-down style, unmatched typing clears the chosen node, and the character goes into
      // the edit.
      FTreeView->SetSelected(nullptr);
      FSelectedNode = nullptr;
    }
  }
  // A character that still reaches the edit in drop-down style marks the combo modified.
  if (Key != 0 && FStyle == csDropDown) SetModified(true);
}

void TvcCustomTreeCombo::Change() {
  // Text written by SetTextFromNode counts as a change.
  if (FSettingText) SetModified(true);
  TvcCustomCombo::Change();
  // The image in front of the text follows the text.
  TvcTreeNode* Selected = FTreeView->HandleAllocated() ? FTreeView->Selected() : nullptr;
  // Only the strip left of the edit rectangle is repainted, where the image sits, and only when
  // the text no longer equals the selected node's. For example, an edit left of 22 gives the strip
  // 1 to 21; the max keeps right at least left.
  if ((!Selected || Selected->Text() != Text()) && HandleAllocated()) {
    RECT Area{1, 0, std::max<LONG>(1, GetEditRect().left - 1), Height()};
    InvalidateRect(HandleIfAllocated(), &Area, FALSE);
  }
}

// ---- binding
// ------------------------------------------------------------------------------------------------

TvcTreeNode* TvcCustomTreeCombo::NodeOfStoredValue(const std::string& Value) {
  // With text storage the text is the value itself, so there is no lookup.
  if (FStoreKind == tcsText) return nullptr;
  FTreeView->HandleNeeded();
  // The first node in tree order with that value wins.
  for (TvcTreeNode* Node = FTreeView->Items()->GetFirstNode(); Node; Node = Node->GetNext())
    if ((FStoreKind == tcsDataText ? Node->DataText() : Node->DataText2()) == Value) return Node;
  return nullptr;
}

void TvcCustomTreeCombo::DataChange(TObject*) {
  TField* F = Field();
  if (!F) {
    // Without a field the combo shows its name at design time and an empty text at run time.
    SetTextFromNode(IsDesigning(this) ? Name() : std::string());
    return;
  }
  // String fields cap the length at the field's size, unless MaxLength was already set.
  if (F->DataType() == ftString && FMaxLength == 0 && !IsDesigning(this)) SetMaxLength(F->Size());
  const bool Editing = HasFocus() && FDataLink->CanModify();
  // While the combo has focus and the field can change, the edit text is used; otherwise text
  // storage shows the display text.
  std::string Value = Editing ? F->EditText() : (FStoreKind == tcsText ? F->DisplayText() : F->EditText());
  // A stored value is shown as its node's text; a value no node has is shown as it is.
  if (FStoreKind != tcsText)
    if (TvcTreeNode* Node = NodeOfStoredValue(Value)) Value = Node->Text();
  SetTextFromNode(Value);
  // Loading from the field is no user change, though SetTextFromNode has marked the combo
  // modified.
  SetModified(false);
}

TvcTreeNode* TvcCustomTreeCombo::SelectedNode() const {
  // The window comes back first, so the answer is a live node.
  if (FTreeView) FTreeView->ComboNodesNeeded();
  return FSelectedNode;
}

void TvcCustomTreeCombo::UpdateData(TObject*) {
  TField* F = Field();
  if (!F) return;
  FTreeView->ComboNodesNeeded();
  std::string Value;
  if (FStoreKind == tcsText)
    Value = Text();
  else if (FSelectedNode)
    Value = FStoreKind == tcsDataText ? FSelectedNode->DataText() : FSelectedNode->DataText2();
  // The field is written only when the value differs. With no chosen node, data-text storage
  // writes an empty string.
  if (Value != F->EditText()) F->SetEditText(Value);
}
