// The tree view control: construction, properties, the window's life (the nodes across a
// re-creation), image lists, sorting and the operations on nodes and multi-selection.

#include "vcontrols/treeview/vctreeview.h"

#include <algorithm>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"
#include "vcontrols/treeview/vccanvas.h"

// Implements a tree view control on top of the platform tree window class, which it drives through
// window messages. The view owns its node collection, multi-select attributes, canvas and two
// change links, one for the normal image list and one for the state image list. A blank state
// image list is shared by all views and reference-counted, and fills the state slot whenever no
// StateImages are set. When only the window is destroyed, DestroyWnd saves the nodes, plus
// per-node state the stream lacks, and CreateWnd restores them before re-applying the indent and
// image lists. Multi-selection is kept both in FMultiSelectList and in each node's FMultiSelected
// flag; NodeGone clears the view's own pointers to a node that goes away.
KORCAM_REGISTER_CLASS(TvcTVMultiSelectAttributes)
KORCAM_REGISTER_CLASS(TvcCustomTreeView)
KORCAM_REGISTER_CLASS(TvcTreeView)

namespace {

// The blank state list every view without StateImages gives its window (so that a check box
// keeps its 16-pixel slot), shared by all views and freed with the last.
int BlankListUsers = 0;
HIMAGELIST BlankList = nullptr;

// The first caller creates an empty 16x16 list with a grow step of 1, and later callers only raise
// the count. The constructor calls this once and the destructor releases once, so the count equals
// the number of live views.
HIMAGELIST AcquireBlankList() {
  if (BlankListUsers++ == 0) BlankList = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  return BlankList;
}

// Lowers the count and destroys the list at zero. BlankList is reset so that a later view creates
// a fresh list. The null test covers an ImageList_Create that returned nothing.
void ReleaseBlankList() {
  if (--BlankListUsers == 0 && BlankList) {
    ImageList_Destroy(BlankList);
    BlankList = nullptr;
  }
}

// The default node factory, installed by the constructor; CreateNode reaches it through
// FNodeFactory.
TvcTreeNode* MakePlainNode(TvcTreeNodes* Owner) {
  return new TvcTreeNode(Owner);
}

}  // namespace

// Returns the current shared handle, which is null before the first view is constructed and after
// the last one is destroyed.
HIMAGELIST TvcCustomTreeView::SharedBlankList() {
  return BlankList;
}

// ---- TvcTVMultiSelectAttributes ------------------------------------------------------------------------

void TvcTVMultiSelectAttributes::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // Without an owning view only the flag changes; the other setters below follow the same rule.
  if (!FView) return;
  // Only state index 1 is cleared, and only on nodes at the multi-select level that have no check
  // box type of their own.
  if (!Value) {
    // The multi-select check boxes go; the multi-selected nodes stay listed.
    for (TvcTreeNode* Node = FView->Items()->GetFirstNode(); Node; Node = Node->GetNext())
      if (FView->IsMultiSelectLevel(Node->Level()) && Node->StateIndex() == 1 &&
          Node->CheckboxType() == vccbNone)
        Node->SetStateIndex(-1);
  }
  FView->Invalidate();
}

void TvcTVMultiSelectAttributes::SetMultiSelectCheckbox(bool Value) {
  if (Value == FMultiSelectCheckbox) return;
  FMultiSelectCheckbox = Value;
  if (!FView) return;
  // ResetStateImages clears the check and state image of every plain node whose level no longer
  // fits the new check box mode.
  FView->ResetStateImages();
  FView->Invalidate();
}

void TvcTVMultiSelectAttributes::SetMultiSelectLevel(int32_t Value) {
  if (Value == FMultiSelectLevel) return;
  FMultiSelectLevel = Value;
  if (!FView) return;
  // Any change of level empties the whole multi-selection, keeping no node, since listed nodes may
  // sit at the old level.
  FView->ClearMultiSelect(nullptr);
  // Negative values, including -1 which IsMultiSelectLevel reads as every level, skip the state
  // image reset.
  if (Value >= 0) FView->ResetStateImages();
  FView->Invalidate();
}

void TvcTVMultiSelectAttributes::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TvcTVMultiSelectAttributes*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Copying goes through the setters so that each side effect (clearing, state image reset,
  // invalidation) runs on this object. The level is set last, so its ClearMultiSelect comes after
  // the other two values are in place.
  SetEnabled(Other->Enabled());
  SetMultiSelectCheckbox(Other->MultiSelectCheckbox());
  SetMultiSelectLevel(Other->MultiSelectLevel());
}

// ---- TvcTreeHintWindow -----------------------------------------------------------------------------

KORCAM_REGISTER_CLASS(TvcTreeHintWindow)

TvcTreeHintWindow::TvcTreeHintWindow(TComponent* AOwner) : THintWindow(AOwner) {
  SetColor(clInfoBk);
}

void TvcTreeHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // The frame is drawn by Paint instead, as a one-pixel rectangle in the pen colour.
  Params.Style &= ~WS_BORDER;
}

void TvcTreeHintWindow::Paint() {
  TCanvas* Paint = Canvas();
  RECT Client = ClientRect();
  Paint->Brush()->SetColor(clInfoBk);
  Paint->Pen()->SetColor(clBlack);
  Paint->Rectangle(Client);
  Paint->Font()->Assign(Font());
  // Link hints are drawn in blue and underlined; other hints use the info text colour.
  if (Link) {
    Paint->Font()->SetColor(clBlue);
    Paint->Font()->SetStyle(TFontStyles{fsUnderline});
  } else {
    Paint->Font()->SetColor(clInfoText);
  }
  // Text starts 2 pixels in from the top-left corner and wraps at the client width; DT_NOPREFIX
  // keeps '&' as a literal character.
  RECT Text{2, 2, Client.right, Client.bottom};
  // A transparent background lets the rectangle's fill show behind the text.
  SetBkMode(Paint->Handle(), TRANSPARENT);
  const std::string Caption = this->Caption();
  DrawTextA(Paint->Handle(), Caption.c_str(), int(Caption.size()), &Text, DT_WORDBREAK | DT_NOPREFIX);
}

// ---- TvcCustomTreeView -----------------------------------------------------------------------------

TvcCustomTreeView::TvcCustomTreeView(TComponent* AOwner) : TWinControl(AOwner), FNodeFactory(MakePlainNode) {
  FCanvas = std::make_unique<TvcCanvas>();
  FCanvas->SetControl(this);
  FItems = std::make_unique<TvcTreeNodes>(this);
  FMultiSelectAttributes = std::make_unique<TvcTVMultiSelectAttributes>(this);
  FImageChangeLink = std::make_unique<TChangeLink>();
  // Both links call ImageListChange, which tells the two lists apart by Sender.
  FImageChangeLink->OnChange = TNotifyEvent(this, &TvcCustomTreeView::ImageListChange);
  FStateChangeLink = std::make_unique<TChangeLink>();
  FStateChangeLink->OnChange = TNotifyEvent(this, &TvcCustomTreeView::ImageListChange);
  // The default size is 121x97 at the current position.
  SetBounds(FLeft, FTop, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FControlStyle.Exclude(csCaptureMouse);
  FControlStyle.Include(csDisplayDragImage);
  FControlStyle.Include(csReflector);
  // This is paired with the single ReleaseBlankList in the destructor.
  AcquireBlankList();
}

TvcCustomTreeView::~TvcCustomTreeView() {
  ReleaseBlankList();
}

void TvcCustomTreeView::BeforeDestruction() {
  HideNodeHint();
  StopChangeTimer();
  // The collection is marked as destroying before the base BeforeDestruction runs.
  FItems->FDestroying = true;
  TWinControl::BeforeDestruction();
  // Unregistering stops the image lists from calling ImageListChange on a view that is going away.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  delete FChangeTimer;
  FChangeTimer = nullptr;
  if (FDragImage) ImageList_Destroy(FDragImage);
  FDragImage = nullptr;
}

void TvcCustomTreeView::CreateParams(TCreateParams& Params) {
  InitTreeViewClass();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEWA);
  // TVS_CHECKBOXES is always set, so every item has a state image slot; the blank list keeps that
  // slot when no StateImages are given.
  DWORD Style = TVS_NOTOOLTIPS | TVS_CHECKBOXES;
  if (FOptions.Contains(tvoShowLines)) Style |= TVS_HASLINES;
  if (FOptions.Contains(tvoShowRoot)) Style |= TVS_LINESATROOT;
  if (FOptions.Contains(tvoShowButtons)) Style |= TVS_HASBUTTONS;
  // Label editing needs tvoEditText and no ReadOnly; SetOptions and SetReadOnly apply the same
  // rule to a live window.
  if (FOptions.Contains(tvoEditText) && !FReadOnly) Style |= TVS_EDITLABELS;
  if (!FOptions.Contains(tvoHideSelection)) Style |= TVS_SHOWSELALWAYS;
  if (FDragMode == dmManual) Style |= TVS_DISABLEDRAGDROP;
  if (FOptions.Contains(tvoHotTrack)) Style |= TVS_TRACKSELECT;
  if (FOptions.Contains(tvoRowSelect)) Style |= TVS_FULLROWSELECT;
  if (FAutoExpand) Style |= TVS_SINGLEEXPAND;
  if (UseRightToLeftReading()) Style |= TVS_RTLREADING;
  Params.Style |= Style;
  // A single border becomes a client edge when 3D and WS_BORDER otherwise; CMCtl3DChanged
  // recreates the window to switch between them.
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  // Resizing does not force a repaint of the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TvcCustomTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND Window = HandleIfAllocated();
  // Font and colours go to the new window before the saved nodes are read back.
  SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 0);
  SendMessageA(Window, TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(FColor)));
  SendMessageA(Window, TVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(FFont->Color())));
  // Nodes are restored before the image lists are sent, and SetImages and SetStateImages resend
  // the lists on a live window anyway.
  if (FSavedStream) RestoreNodes();
  // An FIndent of -1 means no indent was ever set or saved, so the control keeps its own default.
  if (FIndent != -1) SendMessageA(Window, TVM_SETINDENT, WPARAM(FIndent), 0);
  SetImageList(FImages ? FImages->Handle() : nullptr, TVSIL_NORMAL);
  SetImageList(FStateImages ? FStateImages->Handle() : BlankList, TVSIL_STATE);
}

void TvcCustomTreeView::DestroyWnd() {
  HideNodeHint();
  // The flag stays true through the base destroy and is reset on leaving, even when an exception
  // is thrown.
  FDestroyingWindow = true;
  const TScopeExit Done([this] { FDestroyingWindow = false; });
  if (HandleAllocated()) {
    // Nodes are saved only when the window goes while the component lives on and there is at least
    // one node; WM_DESTROY then clears the collection.
    if (!ComponentState().Contains(csDestroying) && FItems->Count() > 0) SaveNodes();
    // The live indent is read back so that CreateWnd can apply it to the next window.
    FIndent = int32_t(SendMessageA(HandleIfAllocated(), TVM_GETINDENT, 0, 0));
  }
  TWinControl::DestroyWnd();
}

void TvcCustomTreeView::SaveNodes() {
  auto Stream = std::make_unique<TMemoryStream>();
  FItems->WriteData(*Stream);
  FSavedNodes.clear();
  FSavedMultiSelect.clear();
  // Records are taken in GetNext order, the same order RestoreNodes uses to pair them with the
  // nodes it reads back.
  for (TvcTreeNode* Node = FItems->GetFirstNode(); Node; Node = Node->GetNext())
    FSavedNodes.push_back(TSavedNode{Node->Text(), Node->Expanded(), Node->MultiSelected(), Node->Cut(),
                                     Node->DropTarget(), Node->Focused()});
  // Multi-selection is stored as absolute indices in list order, so the order in which nodes were
  // selected survives.
  for (TvcTreeNode* Node : FMultiSelectList) FSavedMultiSelect.push_back(Node->AbsoluteIndex());
  // -1 marks an absent anchor, top item or selection.
  FSavedRangeAnchor = FRangeAnchor ? FRangeAnchor->AbsoluteIndex() : -1;
  FSavedTopIndex = TopItem() ? TopItem()->AbsoluteIndex() : -1;
  FSavedSelectedIndex = Selected() ? Selected()->AbsoluteIndex() : -1;
  FSavedStream = std::move(Stream);
  FSavedStreamOwn = true;
}

void TvcCustomTreeView::DropSavedNodes() {
  FSavedStream.reset();
  FSavedStreamOwn = false;
  FSavedNodes.clear();
  FSavedMultiSelect.clear();
  FSavedRangeAnchor = FSavedTopIndex = FSavedSelectedIndex = -1;
}

void TvcCustomTreeView::RestoreNodes() {
  // The saved members are taken over first, so they are empty even if reading throws.
  std::unique_ptr<TMemoryStream> Stream = std::move(FSavedStream);
  const std::vector<TSavedNode> Saved = std::move(FSavedNodes);
  const std::vector<int32_t> MultiSelect = std::move(FSavedMultiSelect);
  FSavedNodes.clear();
  FSavedMultiSelect.clear();
  Stream->SetPosition(0);
  // The collection is told the stream came from SaveNodes; the scope guard resets the flag however
  // ReadData exits.
  FItems->FReadingOwnStream = FSavedStreamOwn;
  FSavedStreamOwn = false;
  try {
    const TScopeExit Done([this] { FItems->FReadingOwnStream = false; });
    FItems->ReadData(*Stream);
  } catch (const EReadError&) {
    // Nodes that waited for the window in a damaged stream: those read stay.
  }
  if (!Saved.empty()) {
    // What the stream does not carry comes back too: whole texts, expansion, the marks, and the
    // multi-selection in the order it was made.
    std::vector<TvcTreeNode*> Nodes;
    for (TvcTreeNode* Node = FItems->GetFirstNode(); Node; Node = Node->GetNext()) Nodes.push_back(Node);
    // Nodes and records are paired by position; when fewer nodes were read, the extra records are
    // ignored.
    for (size_t Index = 0; Index < Nodes.size() && Index < Saved.size(); ++Index) {
      TvcTreeNode* Node = Nodes[Index];
      const TSavedNode& State = Saved[Index];
      if (Node->Text() != State.Text) Node->SetText(State.Text);
      if (State.Cut) Node->SetCut(true);
      if (State.Focused) Node->SetFocused(true);
      if (State.DropTarget) Node->SetDropTarget(true);
    }
    // Expansion from the leaves up would show nothing; parents first.
    for (size_t Index = 0; Index < Nodes.size() && Index < Saved.size(); ++Index)
      if (Saved[Index].Expanded && !Nodes[Index]->Expanded()) {
        // The previous FManualNotify value is saved and put back rather than cleared, so an outer
        // setting survives.
        const bool Manual = FManualNotify;
        FManualNotify = true;
        TreeView_Expand(HandleIfAllocated(), Nodes[Index]->ItemId(), TVE_EXPAND);
        FManualNotify = Manual;
      }
    // Indices out of range are skipped and duplicates are added once. FMultiSelected is set
    // directly, so no check box toggle or event runs.
    for (int32_t Index : MultiSelect)
      if (Index >= 0 && size_t(Index) < Nodes.size()) {
        TvcTreeNode* Node = Nodes[size_t(Index)];
        if (std::find(FMultiSelectList.begin(), FMultiSelectList.end(), Node) == FMultiSelectList.end()) {
          FMultiSelectList.push_back(Node);
          Node->FMultiSelected = true;
        }
      }
    // The anchor is checked against the range in the same way as the multi-select indices.
    if (FSavedRangeAnchor >= 0 && size_t(FSavedRangeAnchor) < Nodes.size())
      FRangeAnchor = Nodes[size_t(FSavedRangeAnchor)];
  }
  // This is reset even when there were no saved records.
  FSavedRangeAnchor = -1;
  // The top item is set before the selection, and both are range-checked against the restored
  // count.
  if (FSavedTopIndex >= 0 && FSavedTopIndex < FItems->Count()) SetTopItem(FItems->Item(FSavedTopIndex));
  if (FSavedSelectedIndex >= 0 && FSavedSelectedIndex < FItems->Count()) {
    // The selection comes back as it was, without OnChanging or OnChange.
    const bool Clearing = FClearing;
    // The previous FClearing value is restored afterwards rather than cleared.
    FClearing = true;
    SetSelected(FItems->Item(FSavedSelectedIndex));
    FClearing = Clearing;
  }
  FSavedTopIndex = FSavedSelectedIndex = -1;
}

// ---- properties ------------------------------------------------------------------------------------------

void TvcCustomTreeView::SetStyleBit(DWORD Bit, bool On) {
  // Without a window nothing is done, because CreateParams builds the style from the fields.
  if (!HandleAllocated()) return;
  HWND Window = HandleIfAllocated();
  const LONG Style = GetWindowLongA(Window, GWL_STYLE);
  // For example, a style of 0x0003 with Bit 0x0004 on gives 0x0007, and with it off stays 0x0003.
  const LONG Wanted = On ? (Style | LONG(Bit)) : (Style & ~LONG(Bit));
  // The style is written only when it changes, but the view is invalidated in both cases.
  if (Wanted != Style) SetWindowLongA(Window, GWL_STYLE, Wanted);
  Invalidate();
}

void TvcCustomTreeView::SetAutoExpand(bool Value) {
  if (Value == FAutoExpand) return;
  FAutoExpand = Value;
  SetStyleBit(TVS_SINGLEEXPAND, Value);
}

void TvcCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // Border style is applied only at creation, so the window is rebuilt; DestroyWnd and CreateWnd
  // carry the nodes across.
  RecreateWnd();
}

void TvcCustomTreeView::SetLineColor(TColor Value) {
  if (Value == FLineColor) return;
  FLineColor = Value;
  Invalidate();
}

void TvcCustomTreeView::SetInactiveFocusColor(TColor Value) {
  if (Value == FInactiveFocusColor) return;
  FInactiveFocusColor = Value;
  Invalidate();
}

void TvcCustomTreeView::SetDragMode(TDragMode Value) {
  if (Value == FDragMode) return;
  FDragMode = Value;
  // Manual mode sets TVS_DISABLEDRAGDROP and any other mode clears it.
  SetStyleBit(TVS_DISABLEDRAGDROP, Value == dmManual);
}

void TvcCustomTreeView::SetImageList(HIMAGELIST Handle, WPARAM Which) {
  // Without a window nothing is sent; CreateWnd sends both lists when the window is made.
  if (HandleAllocated())
    SendMessageA(HandleIfAllocated(), TVM_SETIMAGELIST, Which, reinterpret_cast<LPARAM>(Handle));
}

void TvcCustomTreeView::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  // The old list is unregistered before the switch so that it stops notifying this view.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    // FreeNotification makes Notification clear this pointer if the list is freed.
    FImages->FreeNotification(this);
  }
  if (!HandleAllocated()) return;
  SetImageList(FImages ? FImages->Handle() : nullptr, TVSIL_NORMAL);
  // Both slots are resent, with the state slot falling back to the shared blank list.
  SetImageList(FStateImages ? FStateImages->Handle() : BlankList, TVSIL_STATE);
  SyncStateImages();
  Invalidate();
}

void TvcCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (Value == FStateImages) return;
  const bool HadList = FStateImages != nullptr;
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  FStateImages = Value;
  if (FStateImages) {
    FStateImages->RegisterChanges(FStateChangeLink.get());
    FStateImages->FreeNotification(this);
  }
  if (!HandleAllocated()) return;
  // Going from a list to none installs the blank list and then recreates the window, whose
  // CreateWnd installs the blank list again.
  if (!FStateImages && HadList) {
    SetImageList(BlankList, TVSIL_STATE);
    RecreateWnd();
    return;
  }
  SetImageList(FStateImages ? FStateImages->Handle() : BlankList, TVSIL_STATE);
  SyncStateImages();
  Invalidate();
}

void TvcCustomTreeView::ImageListChange(TObject* Sender) {
  if (!HandleAllocated()) return;
  if (Sender == FImages)
    SetImageList(FImages->HandleAllocated() ? FImages->Handle() : nullptr, TVSIL_NORMAL);
  else if (Sender == FStateImages)
    SetImageList(FStateImages->HandleAllocated() ? FStateImages->Handle() : nullptr, TVSIL_STATE);
}

void TvcCustomTreeView::SyncStateImages() {
  if (!HandleAllocated()) return;
  for (TvcTreeNode* Node = FItems->GetFirstNode(); Node; Node = Node->GetNext()) {
    // A negative index counts as 0, and the value is masked to the four bits of the state image
    // field; for example, StateIndex 17 gives 17 & 0x0F = 1.
    const UINT Wanted = UINT(Node->StateIndex() < 0 ? 0 : Node->StateIndex()) & 0x0F;
    // Only nodes whose window state differs from the wanted value are re-applied.
    if (STATEIMAGEMASKTOINDEX(Node->ItemState(TVIS_STATEIMAGEMASK)) != Wanted)
      Node->SetStateIndex(Node->StateIndex());
  }
}

void TvcCustomTreeView::ResetStateImages() {
  if (!HandleAllocated()) return;
  const bool WithCheckbox = FMultiSelectAttributes->MultiSelectCheckbox();
  for (TvcTreeNode* Node = FItems->GetFirstNode(); Node; Node = Node->GetNext()) {
    // Only the multi-select check boxes go: a node with a check box of its own keeps it.
    if (Node->CheckboxType() != vccbNone) continue;
    // A node is cleared when the mode disagrees with its level: with check boxes on, nodes outside
    // the level; with them off, nodes at the level.
    if (WithCheckbox != IsMultiSelectLevel(Node->Level())) {
      Node->FChecked = false;
      Node->SetStateIndex(-1);
    }
  }
}

int32_t TvcCustomTreeView::Indent() const {
  if (HandleAllocated()) return int32_t(SendMessageA(HandleIfAllocated(), TVM_GETINDENT, 0, 0));
  // Without a window this is the stored value, or 19 when none was set.
  return FIndent == -1 ? 19 : FIndent;
}

void TvcCustomTreeView::SetIndent(int32_t Value) {
  FIndent = Value;
  // The value is also stored, so a window created later gets it in CreateWnd.
  if (HandleAllocated()) SendMessageA(HandleIfAllocated(), TVM_SETINDENT, WPARAM(Value), 0);
}

void TvcCustomTreeView::SetMultiSelectAttributes(TvcTVMultiSelectAttributes* Value) {
  // The view keeps its own attributes object and copies the values in through the setters.
  FMultiSelectAttributes->Assign(Value);
}

void TvcCustomTreeView::SetOptions(const TvcTreeViewOptions& Value) {
  if (Value == FOptions) return;
  // The XOR leaves the bits that differ: old {ShowLines} and new {ShowLines, HotTrack} give
  // {HotTrack}, so only TVS_TRACKSELECT is touched.
  const TvcTreeViewOptions Changed = TvcTreeViewOptions::FromBits(Value.Bits() ^ FOptions.Bits());
  // The value is stored before the handle check, so CreateParams uses it for the next window.
  FOptions = Value;
  if (!HandleAllocated()) return;
  if (Changed.Contains(tvoRowSelect)) SetStyleBit(TVS_FULLROWSELECT, Value.Contains(tvoRowSelect));
  if (Changed.Contains(tvoShowRoot)) SetStyleBit(TVS_LINESATROOT, Value.Contains(tvoShowRoot));
  if (Changed.Contains(tvoShowLines)) SetStyleBit(TVS_HASLINES, Value.Contains(tvoShowLines));
  if (Changed.Contains(tvoShowButtons)) SetStyleBit(TVS_HASBUTTONS, Value.Contains(tvoShowButtons));
  // tvoHideSelection maps inverted onto TVS_SHOWSELALWAYS.
  if (Changed.Contains(tvoHideSelection)) SetStyleBit(TVS_SHOWSELALWAYS, !Value.Contains(tvoHideSelection));
  if (Changed.Contains(tvoHotTrack)) SetStyleBit(TVS_TRACKSELECT, Value.Contains(tvoHotTrack));
  if (Changed.Contains(tvoEditText)) SetStyleBit(TVS_EDITLABELS, Value.Contains(tvoEditText) && !FReadOnly);
  Invalidate();
}

void TvcCustomTreeView::SetItems(TvcTreeNodes* Value) {
  FItems->Assign(Value);
}

void TvcCustomTreeView::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  // The style changes only while tvoEditText is on; otherwise TVS_EDITLABELS is off already.
  if (FOptions.Contains(tvoEditText)) SetStyleBit(TVS_EDITLABELS, !Value);
}

void TvcCustomTreeView::SetSortType(TvcSortType Value) {
  if (Value == FSortType) return;
  FSortType = Value;
  // vcstText and vcstBoth always sort, vcstData sorts only with an OnCompare handler, and any
  // other value keeps the order. AlphaSort goes through CompareNodes.
  if (((Value == vcstData || Value == vcstBoth) && OnCompare) || Value == vcstText || Value == vcstBoth)
    AlphaSort();
}

// ---- operations
// --------------------------------------------------------------------------------------------

TvcTreeNode* TvcCustomTreeView::NodeOfItem(HTREEITEM Item) const {
  return FItems->GetNode(Item);
}

TvcTreeNode* TvcCustomTreeView::Selected() const {
  if (!HandleAllocated()) return nullptr;
  // This is the caret item, and it is null without a window.
  return NodeOfItem(TreeView_GetNextItem(HandleIfAllocated(), nullptr, TVGN_CARET));
}

void TvcCustomTreeView::SetSelected(TvcTreeNode* Value) {
  // A node selects itself, while null clears the window's selection.
  if (Value)
    Value->SetSelected(true);
  else if (HandleAllocated())
    TreeView_SelectItem(HandleIfAllocated(), nullptr);
}

TvcTreeNode* TvcCustomTreeView::TopItem() const {
  if (!HandleAllocated()) return nullptr;
  return NodeOfItem(TreeView_GetNextItem(HandleIfAllocated(), nullptr, TVGN_FIRSTVISIBLE));
}

void TvcCustomTreeView::SetTopItem(TvcTreeNode* Value) {
  if (Value && HandleAllocated())
    SendMessageA(HandleIfAllocated(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE,
                 reinterpret_cast<LPARAM>(Value->ItemId()));
}

TvcTreeNode* TvcCustomTreeView::DropTarget() const {
  TvcTreeNode* Result = HandleAllocated()
                            ? NodeOfItem(TreeView_GetNextItem(HandleIfAllocated(), nullptr, TVGN_DROPHILITE))
                            : nullptr;
  // Falls back to FLastDropTarget when there is no window or no drop highlight; NodeGone clears
  // that pointer.
  return Result ? Result : FLastDropTarget;
}

void TvcCustomTreeView::SetDropTarget(TvcTreeNode* Value) {
  if (Value)
    Value->SetDropTarget(true);
  else if (HandleAllocated())
    SendMessageA(HandleIfAllocated(), TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

TvcTreeNode* TvcCustomTreeView::GetNodeAt(int32_t X, int32_t Y) const {
  if (!HandleAllocated()) return nullptr;
  // X and Y are client coordinates.
  TVHITTESTINFO Info{{X, Y}, 0, nullptr};
  return NodeOfItem(TreeView_HitTest(HandleIfAllocated(), &Info));
}

TvcHitTests TvcCustomTreeView::GetHitTestInfoAt(int32_t X, int32_t Y) const {
  TvcHitTests Result;
  if (!HandleAllocated()) return Result;
  TVHITTESTINFO Info{{X, Y}, 0, nullptr};
  TreeView_HitTest(HandleIfAllocated(), &Info);
  const struct {
    UINT Flag;
    TvcHitTest Test;
  } Map[] = {{TVHT_ABOVE, vchtAbove},
             {TVHT_BELOW, vchtBelow},
             {TVHT_NOWHERE, vchtNowhere},
             {TVHT_ONITEMBUTTON, vchtOnButton},
             {TVHT_ONITEMICON, vchtOnIcon},
             {TVHT_ONITEMINDENT, vchtOnIndent},
             {TVHT_ONITEMLABEL, vchtOnLabel},
             {TVHT_ONITEMRIGHT, vchtOnRight},
             {TVHT_ONITEMSTATEICON, vchtOnStateIcon},
             {TVHT_TOLEFT, vchtToLeft},
             {TVHT_TORIGHT, vchtToRight}};
  for (const auto& Entry : Map)
    if ((Info.flags & Entry.Flag) == Entry.Flag) Result.Include(Entry.Test);
  // TVHT_ONITEM combines the icon, label and state icon bits, so any one of them yields
  // vchtOnItem.
  if (Info.flags & TVHT_ONITEM) Result.Include(vchtOnItem);
  // A node without an image draws its text where the image would be: a point there is on its
  // label.
  if (TvcTreeNode* Node = NodeOfItem(Info.hItem); Node && FImages && Node->ImageIndex() == -2) {
    // The row comes from the hit test, so only the horizontal position against the text rectangle
    // is checked.
    const RECT Text = Node->DisplayRect(true);
    if (X >= Text.left && X < Text.right) {
      Result.Exclude(vchtOnIcon);
      Result.Include(vchtOnLabel);
    }
  }
  return Result;
}

bool TvcCustomTreeView::IsEditing() const {
  if (!HandleAllocated()) return false;
  HWND Edit = HWND(SendMessageA(HandleIfAllocated(), TVM_GETEDITCONTROL, 0, 0));
  // Editing means an edit control exists and is visible.
  return Edit && IsWindowVisible(Edit);
}

void TvcCustomTreeView::FullExpand() {
  // The loop walks only root siblings; Expand(true) carries each one down its subtree, and the
  // state images are resynced afterwards.
  for (TvcTreeNode* Node = FItems->GetFirstNode(); Node; Node = Node->GetNextSibling()) Node->Expand(true);
  SyncStateImages();
}

void TvcCustomTreeView::FullCollapse() {
  for (TvcTreeNode* Node = FItems->GetFirstNode(); Node; Node = Node->GetNextSibling()) Node->Collapse(true);
}

bool TvcCustomTreeView::AlphaSort() {
  // A null compare function makes ViewCompare use CompareNodes.
  return CustomSort(nullptr, 0);
}

namespace {
// This context is passed to the sort callback through an LPARAM.
struct TViewSort {
  TvcCustomTreeView* View;
  TvcTVCompare Compare;
  int32_t Data;
};
int ViewCompare(LPARAM Param1, LPARAM Param2, LPARAM Context) {
  const auto* Sort = reinterpret_cast<const TViewSort*>(Context);
  // The callback receives the items' lParam values, which are read here as node pointers; a null
  // on either side compares equal.
  auto* Node1 = reinterpret_cast<TvcTreeNode*>(Param1);
  auto* Node2 = reinterpret_cast<TvcTreeNode*>(Param2);
  if (!Node1 || !Node2) return 0;
  return Sort->Compare ? Sort->Compare(Node1, Node2, Sort->Data)
                       : Sort->View->CompareNodes(Node1, Node2, Sort->Data);
}
}  // namespace

bool TvcCustomTreeView::CustomSort(TvcTVCompare Compare, int32_t Data) {
  if (!HandleAllocated()) return false;
  // The context lives on the stack, which holds because SendMessageA returns only after the sort.
  TViewSort Context{this, Compare, Data};
  TVSORTCB Sort{TVI_ROOT, ViewCompare, reinterpret_cast<LPARAM>(&Context)};
  const bool Done =
      SendMessageA(HandleIfAllocated(), TVM_SORTCHILDRENCB, TRUE, reinterpret_cast<LPARAM>(&Sort)) != 0;
  // The collection's cache is cleared whether or not the sort succeeded.
  FItems->ClearCache();
  return Done;
}

int32_t TvcCustomTreeView::ItemHeight() const {
  // The result is 0 without a window.
  return HandleAllocated() ? int32_t(SendMessageA(HandleIfAllocated(), TVM_GETITEMHEIGHT, 0, 0)) : 0;
}

void TvcCustomTreeView::InvalidateNode(TvcTreeNode* Node) {
  if (!Node || !HandleAllocated()) return;
  const RECT Row = Node->DisplayRect(false);
  // Only a non-empty row rectangle is invalidated, and with erasing off.
  if (Row.right > Row.left && Row.bottom > Row.top) InvalidateRect(HandleIfAllocated(), &Row, FALSE);
}

void TvcCustomTreeView::InvalidateAll() {
  Invalidate();
}

bool TvcCustomTreeView::IsMultiSelectLevel(int32_t Level) const {
  const int32_t Wanted = FMultiSelectAttributes->MultiSelectLevel();
  // -1 matches every level; level 2, for example, matches only nodes whose Level is 2.
  return Wanted == -1 || Level == Wanted;
}

bool TvcCustomTreeView::IsMultiSelectCheckbox(TvcTreeNode* Node) const {
  // A multi-select check box needs multi-select enabled, check boxes on and the node at the
  // multi-select level.
  return Node && FMultiSelectAttributes->Enabled() && FMultiSelectAttributes->MultiSelectCheckbox() &&
         IsMultiSelectLevel(Node->Level());
}

bool TvcCustomTreeView::HasCheckbox(TvcTreeNode* Node) const {
  // The node either has a multi-select box or a check box type of its own.
  return Node && (IsMultiSelectCheckbox(Node) || Node->CheckboxType() != vccbNone);
}

void TvcCustomTreeView::MultiSelectNode(TvcTreeNode* Node, bool Select, bool Redraw) {
  // Nodes outside the multi-select level are ignored.
  if (!Node || !IsMultiSelectLevel(Node->Level())) return;
  // SetChecked may fire a toggle event, and the life token shows whether the node survived it.
  const auto Life = Node->LifeToken();
  if (FMultiSelectAttributes->MultiSelectCheckbox()) Node->SetChecked(Select);
  // The toggle event may have freed the node.
  if (!Life->Alive || Node->FMultiSelected == Select) return;
  // Appending keeps the order of selection, which SaveNodes stores.
  if (Select)
    FMultiSelectList.push_back(Node);
  else
    FMultiSelectList.erase(std::remove(FMultiSelectList.begin(), FMultiSelectList.end(), Node),
                           FMultiSelectList.end());
  Node->FMultiSelected = Select;
  if (Redraw && IsRowVisible(Node, true)) InvalidateNode(Node);
}

void TvcCustomTreeView::ClearMultiSelect(TvcTreeNode* Keep) {
  // A copy is walked because the list is rebuilt below.
  const std::vector<TvcTreeNode*> Listed = FMultiSelectList;
  const bool WithCheckbox = FMultiSelectAttributes->MultiSelectCheckbox();
  for (TvcTreeNode* Node : Listed) {
    if (Node == Keep) continue;
    Node->FMultiSelected = false;
    // FChecked is cleared directly instead of through SetChecked, so no toggle event fires; Keep
    // keeps its check.
    if (WithCheckbox) Node->FChecked = false;
    if (IsRowVisible(Node, true)) InvalidateNode(Node);
  }
  FMultiSelectList.clear();
  // Keep is listed again only if it was multi-selected.
  if (Keep && Keep->FMultiSelected) FMultiSelectList.push_back(Keep);
}

bool TvcCustomTreeView::IsRowVisible(TvcTreeNode* Node, bool UseTop) const {
  if (!Node) return false;
  const RECT Row = Node->DisplayRect(false);
  if (Row.bottom <= Row.top) return false;
  const int Border = GetSystemMetrics(SM_CXBORDER);
  const int Edge = UseTop ? Row.top : Row.bottom;
  // A non-empty row counts when its bottom is below 0 and the chosen edge lies above Height minus
  // two borders; with Height 100 and a border of 1, a top of 97 counts since 97 < 98.
  return Edge < Height() - 2 * Border && Row.bottom > 0;
}

void TvcCustomTreeView::NodeGone(TvcTreeNode* Node) {
  // The list is searched only when the node's flag says it is listed.
  if (Node->FMultiSelected)
    FMultiSelectList.erase(std::remove(FMultiSelectList.begin(), FMultiSelectList.end(), Node),
                           FMultiSelectList.end());
  if (FRangeAnchor == Node) FRangeAnchor = nullptr;
  if (FLastDropTarget == Node) FLastDropTarget = nullptr;
  if (FChangeNode == Node) StopChangeTimer();
  // The comma operator hides the hint first and then drops the pointer.
  if (FHintNode == Node) HideNodeHint(), FHintNode = nullptr;
  if (FEditNode == Node) FEditNode = nullptr;
  if (FRightClickedNode == Node) FRightClickedNode = nullptr;
  if (FDragNode == Node) FDragNode = nullptr;
  if (FSelectedAtMouseDown == Node) FSelectedAtMouseDown = nullptr;
  if (FNodeAtMouseDown == Node) FNodeAtMouseDown = nullptr;
  if (FPressedButtonNode == Node) FPressedButtonNode = nullptr;
}

// ---- extension points and dispatchers
// ------------------------------------------------------------------------

TvcTreeNode* TvcCustomTreeView::CreateNode() {
  TvcTreeNode* Node = FNodeFactory(FItems.get());
  // The hook gets code 0 after a node is made; Delete passes 1.
  if (NodeChangeHook) NodeChangeHook(this, Node, TValue(), 0);
  return Node;
}

void TvcCustomTreeView::GetImageIndex(TvcTreeNode* Node) {
  OnGetImageIndex(this, Node);
}
void TvcCustomTreeView::GetSelectedIndex(TvcTreeNode* Node) {
  OnGetSelectedIndex(this, Node);
}

void TvcCustomTreeView::DoDrawText(TvcTreeNode* Node, RECT Rect, TvcItemStates State, bool& DefaultDrawing) {
  OnDrawText(this, Node, Rect, State, DefaultDrawing);
}

int32_t TvcCustomTreeView::CompareNodes(TvcTreeNode* Node1, TvcTreeNode* Node2, int32_t Data) {
  if (OnCompare) {
    int32_t Compare = 0;
    // Compare starts at 0, so a handler that leaves it unset reports the nodes as equal.
    OnCompare(this, Node1, Node2, Data, Compare);
    return Compare;
  }
  // Without a handler the texts are compared with lstrcmpA, which follows the locale's ordering
  // rather than byte values.
  return lstrcmpA(Node1->Text().c_str(), Node2->Text().c_str());
}

void TvcCustomTreeView::CalcNodeAttributes(TvcTreeNode* Node, TvcItemStates State) {
  OnCalcNodeAttributes(this, Node, State);
}

std::string TvcCustomTreeView::GetDisplayText(TvcTreeNode* Node) {
  return Node->Text();
}

bool TvcCustomTreeView::IsRowSelect() const {
  return FOptions.Contains(tvoRowSelect);
}

void TvcCustomTreeView::ToggleCheckbox(TvcTreeNode* Node) {
  OnToggleCheckbox(this, Node);
}

bool TvcCustomTreeView::CanEdit(TvcTreeNode* Node) {
  // Allow starts true, so an edit goes ahead unless the handler refuses it; CanChange follows the
  // same rule.
  bool Allow = true;
  OnEditing(this, Node, Allow);
  return Allow;
}

bool TvcCustomTreeView::CanChange(TvcTreeNode* Node) {
  bool Allow = true;
  OnChanging(this, Node, Allow);
  return Allow;
}

namespace {
// A label being edited inside the subtree of Node ends (keeping its text) before the subtree
// opens or closes; the change is then refused.
bool EndEditInside(TvcCustomTreeView* View, TvcTreeNode* Node) {
  if (!View->IsEditing()) return false;
  TvcTreeNode* Current = View->Selected();
  // The selected node stands for the label being edited, and only Node itself or a descendant
  // counts.
  if (!Current || (Current != Node && !Current->HasAsParent(Node))) return false;
  Current->EndEdit(false);
  return true;
}
}  // namespace

bool TvcCustomTreeView::CanCollapse(TvcTreeNode* Node) {
  bool Allow = true;
  OnCollapsing(this, Node, Allow);
  // The handler runs first, and an edit inside the subtree then refuses the collapse whatever the
  // handler chose.
  if (EndEditInside(this, Node)) return false;
  return Allow;
}

bool TvcCustomTreeView::CanExpand(TvcTreeNode* Node) {
  bool Allow = true;
  OnExpanding(this, Node, Allow);
  // The same rule applies to expanding: an edit inside the subtree ends and the expansion is
  // refused.
  if (EndEditInside(this, Node)) return false;
  return Allow;
}

void TvcCustomTreeView::Change(TvcTreeNode* Node) {
  OnChange(this, Node);
}
void TvcCustomTreeView::Collapse(TvcTreeNode* Node) {
  OnCollapsed(this, Node);
}
void TvcCustomTreeView::Expand(TvcTreeNode* Node) {
  OnExpanded(this, Node);
}

void TvcCustomTreeView::Delete(TvcTreeNode* Node) {
  OnDeletion(this, Node);
  if (NodeChangeHook) NodeChangeHook(this, Node, TValue(), 1);
}

void TvcCustomTreeView::Loaded() {
  TWinControl::Loaded();
  // At design time every node is shown expanded after loading.
  if (ComponentState().Contains(csDesigning)) FullExpand();
}

void TvcCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The setters are used so that the window's image slots are updated as well.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

// ---- messages
// ------------------------------------------------------------------------------------------------

void TvcCustomTreeView::WndProc(TMessage& Message) {
  // An automatic drag starts from the node, not from the class library's generic detection:
  // the presses go to the control with the button state set.
  if (FDragMode == dmAutomatic && !ComponentState().Contains(csDesigning) &&
      (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)) {
    // The button-down state is set by hand because the base handling is bypassed.
    FControlState.Include(csLButtonDown);
    Dispatch(Message);
    return;
  }
  TWinControl::WndProc(Message);
}

void TvcCustomTreeView::Dispatch(TMessage& Message) {
  // Each handler calls the base Dispatch itself where it needs to; unlisted messages go to the
  // base.
  switch (Message.Msg) {
    case CN_NOTIFY:
      CNNotify(Message);
      return;
    case WM_PAINT:
      WMPaint(Message);
      return;
    case WM_ERASEBKGND:
      WMEraseBkgnd(Message);
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_LBUTTONDBLCLK:
      WMLButtonDblClk(Message);
      return;
    case WM_RBUTTONDOWN:
      WMRButtonDown(Message);
      return;
    case WM_DESTROY:
      WMDestroy(Message);
      return;
    case CM_COLORCHANGED:
      CMColorChanged(Message);
      return;
    case CM_CTL3DCHANGED:
      CMCtl3DChanged(Message);
      return;
    case CM_FONTCHANGED:
      CMFontChanged(Message);
      return;
    case CM_SYSCOLORCHANGE:
      CMSysColorChange(Message);
      return;
    case CM_EXIT:
      CMExit(Message);
      return;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}

void TvcCustomTreeView::WMDestroy(TMessage& Message) {
  // Nodes leave the collection with the window; DestroyWnd has already saved them before the base
  // destroy, when they are to come back.
  FItems->Clear();
  TWinControl::Dispatch(Message);
}

void TvcCustomTreeView::CMColorChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // Recreation lets CreateWnd send the new background colour.
  RecreateWnd();
}

void TvcCustomTreeView::CMCtl3DChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // Only a bordered view depends on Ctl3D.
  if (FBorderStyle == bsSingle) RecreateWnd();
}

void TvcCustomTreeView::CMFontChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (!HandleAllocated()) return;
  // TRUE asks the window to redraw with the new font.
  SendMessageA(HandleIfAllocated(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
  SendMessageA(HandleIfAllocated(), TVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(FFont->Color())));
}

void TvcCustomTreeView::CMSysColorChange(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // The message is not forwarded while the component is loading.
  if (!ComponentState().Contains(csLoading) && HandleAllocated())
    SendMessageA(HandleIfAllocated(), WM_SYSCOLORCHANGE, 0, 0);
}

void TvcCustomTreeView::CMExit(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // A lone root node shows the selection's change of colour at once.
  TvcTreeNode* First = FItems->GetFirstNode();
  if (First && !First->GetNextSibling()) First->Invalidate();
}
