/*
 * Shows folders as a tree in a tree-view window and keeps its own tree of TNode objects, so the
 * window can be destroyed and rebuilt from that model at any time. Places come from RootPlaces,
 * and a node's sub-folders are read by Fill on first expansion, merged with the nodes already
 * there, and given window items whenever a handle exists. Each window item carries its node's
 * address as lParam, the notices map back to nodes through it, and a deletion notice clears the
 * node's Item. The watcher reports folder changes as a registered message; a settle timer batches
 * them, and the changed nodes are then filled again. Selection moves are pushed to the linked list
 * view and combo box.
 */
#include "platform/shell/shelltreeview.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/forms/commctrl/treeviewwindow.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/folderwatcher.h"
#include "platform/shell/shellcombobox.h"
#include "platform/shell/shellfolder.h"
#include "platform/shell/shellimages.h"
#include "platform/shell/shelllink.h"
#include "platform/shell/shellmessages.h"
#include "platform/shell/shellplaces.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TShellTreeView)

const std::string TShellTreeView::FNoPath;

namespace {

// Id of the settle timer; WM_TIMER in Dispatch acts only on this id.
constexpr UINT_PTR FolderTimerId = 0x5E12;
// Changes come in bursts; the tree reads its folders once a burst has paused this long.
constexpr UINT FolderSettleMilliseconds = 200;
constexpr int IconSize = 16;

// Orders by display name, ignoring case through AnsiCompareText, and breaks ties with a plain byte
// comparison, so names that differ only in case still get a fixed order; A and B are read as
// TShellFolder addresses.
int CompareNodes(LPARAM A, LPARAM B, LPARAM) {
  const auto& First = reinterpret_cast<const TShellFolder*>(A)->DisplayName();
  const auto& Second = reinterpret_cast<const TShellFolder*>(B)->DisplayName();
  const int Order = AnsiCompareText(First, Second);
  return Order != 0 ? Order : First.compare(Second);
}

}  // namespace

TShellTreeView::TShellTreeView(TComponent* AOwner) : TWinControl(AOwner) {
  // The tree window follows the mouse itself; clicks come from its notices.
  FControlStyle = TControlStyle{csDoubleClicks, csOpaque};
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  SetBounds(0, 0, 121, 97);
}

TShellTreeView::~TShellTreeView() = default;

// The linked controls are unlinked first, so neither keeps calling into a control that is being
// destroyed.
void TShellTreeView::BeforeDestruction() {
  SetShellListView(nullptr);
  SetShellComboBox(nullptr);
  TWinControl::BeforeDestruction();
  FWatcher.reset();
}

void TShellTreeView::Loaded() {
  TWinControl::Loaded();
  // EnsureRoots does nothing during csLoading, so the places are built here once Root holds its
  // streamed value.
  EnsureRoots();
}

void TShellTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clearing the pointer of a freed linked control keeps Select from calling into it.
  if (AComponent == FShellListView) FShellListView = nullptr;
  if (AComponent == FShellComboBox) FShellComboBox = nullptr;
}

// ---- properties ---------------------------------------------------------------------------------

void TShellTreeView::SetRoot(const std::string& Value) {
  if (Value == FRoot) return;
  FRoot = Value;
  // The selection is cleared before the nodes go, so it never points into freed memory.
  FSelected = nullptr;
  if (FWatcher) FWatcher->UnwatchAll();
  // Window items are deleted before FRoots is cleared, because each deletion notice writes through
  // its item's node pointer.
  if (HandleAllocated()) TreeView_DeleteItem(HandleIfAllocated(), TVI_ROOT);
  FRoots.clear();
  EnsureRoots();
}

void TShellTreeView::SetAutoRefresh(bool Value) {
  if (Value == FAutoRefresh) return;
  FAutoRefresh = Value;
  // Turning AutoRefresh off drops all watches; turning it on watches a folder only when it is next
  // filled or inserted.
  if (FWatcher && !Value) FWatcher->UnwatchAll();
}

void TShellTreeView::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border is a window style fixed at creation, so the window is made again; the model in
  // FRoots survives.
  RecreateWnd();
}

void TShellTreeView::SetHideSelection(bool Value) {
  if (Value == FHideSelection) return;
  FHideSelection = Value;
  // TVS_SHOWSELALWAYS is likewise fixed at creation.
  RecreateWnd();
}

void TShellTreeView::SetObjectTypes(const TShellObjectTypes& Value) {
  if (Value == FObjectTypes) return;
  FObjectTypes = Value;
  // Hidden folders, included or not, change what Fill reads, so every filled folder is read again.
  Refresh();
}

void TShellTreeView::SetShellListView(TShellListView* Value) {
  LinkShellControl(this, FShellListView, Value, &TShellListView::ShellTreeView,
                   &TShellListView::SetShellTreeView);
}

void TShellTreeView::SetShellComboBox(TShellComboBox* Value) {
  LinkShellControl(this, FShellComboBox, Value, &TShellComboBox::ShellTreeView,
                   &TShellComboBox::SetShellTreeView);
}

// ---- the model ----------------------------------------------------------------------------------

void TShellTreeView::EnsureRoots() {
  // Called from Loaded, SetRoot, SetPath and CreateWnd; the first call after loading builds the
  // places, and later calls return at once.
  if (!FRoots.empty() || ComponentState().Contains(csLoading)) return;
  for (const TShellPlace& Place : RootPlaces(FRoot)) {
    auto Node = std::make_unique<TNode>();
    Node->Folder = TShellFolder(Place.Path);
    Node->Folder.SetDisplayName(Place.Caption);
    // Places have level 0 and no Parent, so the backspace key and walks up the tree stop at them.
    Node->Folder.SetLevel(0);
    Node->IconName = Place.IconName;
    FRoots.push_back(std::move(Node));
  }
  // Without a window, CreateWnd inserts the items later.
  if (HandleAllocated())
    for (auto& Node : FRoots) InsertItem(Node.get());
}

void TShellTreeView::Fill(TNode* Node) {
  TFolderContent Content = TFolderContent::Folders;
  if (FObjectTypes.Contains(otHidden)) Content = Content | TFolderContent::Hidden;
  std::vector<TShellFolder> Folders;
  std::string Error;
  ReadFolder(Node->Folder.PathName(), Content, Folders, Error);
  SortFolderEntries(Folders);
  // Folders gone leave with their subtrees (the selection inside moves up to this node).
  std::vector<std::unique_ptr<TNode>> Kept;
  // A child stays when some folder just read has its path; all other children are removed with
  // their subtrees.
  for (auto& Child : Node->Children) {
    const bool Stays = std::any_of(Folders.begin(), Folders.end(), [&](const TShellFolder& Folder) {
      return Folder.PathName() == Child->Folder.PathName();
    });
    if (Stays) {
      Kept.push_back(std::move(Child));
      continue;
    }
    // Walks up from the selection: if the removed child is the selection or one of its ancestors,
    // FSelected is cleared so it never points at a freed node, and the selection moves to Node,
    // telling the linked controls.
    for (TNode* Walk = FSelected; Walk; Walk = Walk->Parent)
      if (Walk == Child.get()) {
        FSelected = nullptr;
        Select(Node, true);
        break;
      }
    // Watches are keyed by node address, so every node in the subtree is unwatched before it is
    // freed.
    Unwatch(Child.get());
    if (Child->Item && HandleAllocated()) {
      // FFilling mutes any selection notice the deletion sends, and the deletion notice clears
      // Child->Item.
      FFilling = true;
      TreeView_DeleteItem(HandleIfAllocated(), Child->Item);
      FFilling = false;
    }
  }
  // Children not moved to Kept are freed here, together with their subtrees.
  Node->Children = std::move(Kept);
  for (TShellFolder& Folder : Folders) {
    const bool Known = std::any_of(Node->Children.begin(), Node->Children.end(), [&](const auto& Child) {
      return Child->Folder.PathName() == Folder.PathName();
    });
    if (Known) continue;
    // OnAddFolder may refuse a new folder by clearing CanAdd; a refused folder is never added, so
    // it is asked about again on every fill.
    bool CanAdd = true;
    if (OnAddFolder) OnAddFolder(this, &Folder, CanAdd);
    if (!CanAdd) continue;
    auto Child = std::make_unique<TNode>();
    Child->Folder = std::move(Folder);
    Child->Folder.SetLevel(Node->Folder.Level() + 1);
    Child->Parent = Node;
    Child->IconName = "folder";
    Node->Children.push_back(std::move(Child));
  }
  // Kept and new children are mixed, so the whole list is sorted again by display name.
  std::sort(Node->Children.begin(), Node->Children.end(), [](const auto& A, const auto& B) {
    return CompareNodes(LPARAM(&A->Folder), LPARAM(&B->Folder), 0) < 0;
  });
  Node->Filled = true;
  // The read replaces the -1 "not looked at" state, so TVN_GETDISPINFO no longer checks the disk
  // for this node.
  Node->HasChildren = Node->Children.empty() ? 0 : 1;
  if (Node->Item && HandleAllocated()) {
    // Only children without an item get one; the window's children are then re-sorted and the
    // node's expand button updated.
    InsertChildren(Node);
    SortItems(Node);
    TVITEMA Item{};
    Item.mask = TVIF_CHILDREN;
    Item.hItem = Node->Item;
    Item.cChildren = Node->HasChildren;
    TreeView_SetItem(HandleIfAllocated(), &Item);
  }
  // Only filled folders are watched; the tag is the node's address, which FoldersChanged looks up
  // among the live nodes.
  if (FWatcher && FAutoRefresh) FWatcher->Watch(uintptr_t(Node), Node->Folder.PathName());
}

void TShellTreeView::Unwatch(TNode* Node) {
  if (FWatcher) FWatcher->Unwatch(uintptr_t(Node));
  for (auto& Child : Node->Children) Unwatch(Child.get());
}

// Depth-first over the nodes built so far; nullptr means the folder is not in the model, not that
// it is missing on disk.
TShellTreeView::TNode* TShellTreeView::FindNode(const std::string& Path) const {
  std::vector<TNode*> Pending;
  for (const auto& Root : FRoots) Pending.push_back(Root.get());
  while (!Pending.empty()) {
    TNode* Node = Pending.back();
    Pending.pop_back();
    if (Node->Folder.PathName() == Path) return Node;
    for (const auto& Child : Node->Children) Pending.push_back(Child.get());
  }
  return nullptr;
}

const std::string& TShellTreeView::Path() const {
  // FNoPath gives a reference that stays valid while nothing is selected.
  return FSelected ? FSelected->Folder.PathName() : FNoPath;
}

TShellFolder* TShellTreeView::SelectedFolder() const {
  return FSelected ? &FSelected->Folder : nullptr;
}

void TShellTreeView::SetPath(const std::string& Folder) {
  if (Folder.empty()) return;
  // The path is normalised so it compares equal to the nodes' paths.
  const std::string Path = NormalFolderPath(Folder);
  if (!DirectoryExists(Path)) return;
  EnsureRoots();
  if (FSelected && FSelected->Folder.PathName() == Path) return;
  // The place nearest to the folder: the longest of the places that hold it.
  TNode* Node = nullptr;
  for (const auto& Root : FRoots)
    if (IsPathWithin(Path, Root->Folder.PathName()) &&
        (!Node || Root->Folder.PathName().size() > Node->Folder.PathName().size()))
      Node = Root.get();
  if (!Node) return;
  // Walks down one path segment per step. With the place /home/u and Path /home/u/a/b: Start is 8,
  // End the slash at 9, so Next is /home/u/a; on the next step End is npos and Next is the whole
  // Path. For the root "/", Start 1 skips its own slash.
  while (Node->Folder.PathName() != Path) {
    // The node is read first, so an existing child node is reused rather than duplicated.
    if (!Node->Filled) Fill(Node);
    const std::string& Base = Node->Folder.PathName();
    const size_t Start = Base == "/" ? 1 : Base.size() + 1;
    const size_t End = Path.find('/', Start);
    const std::string Next = Path.substr(0, End);
    auto Found = std::find_if(Node->Children.begin(), Node->Children.end(),
                              [&](const auto& Child) { return Child->Folder.PathName() == Next; });
    if (Found == Node->Children.end()) {
      // A folder the tree leaves out (hidden, or refused) is still shown on the way there.
      auto Child = std::make_unique<TNode>();
      Child->Folder = TShellFolder(Next);
      Child->Folder.SetLevel(Node->Folder.Level() + 1);
      Child->Parent = Node;
      Child->IconName = "folder";
      TNode* Made = Child.get();
      Node->Children.push_back(std::move(Child));
      Node->HasChildren = 1;
      // An item is made only under a parent that has one; otherwise the node gets its item when
      // its parent is inserted.
      if (Node->Item && HandleAllocated()) InsertItem(Made);
      Node = Made;
    } else {
      Node = Found->get();
    }
  }
  // Marking the ancestors Expanded makes InsertItem open them if the window is made later; Select
  // opens them in the current window.
  for (TNode* Walk = Node->Parent; Walk; Walk = Walk->Parent) Walk->Expanded = true;
  Select(Node, true);
}

void TShellTreeView::Select(TNode* Node, bool Tell) {
  // A folder selected already tells nobody (the linked controls tell one another only of moves).
  if (Node == FSelected) Tell = false;
  FSelected = Node;
  // Window work happens only when the node has an item; FFilling keeps the resulting
  // TVN_SELCHANGED from calling Select again.
  if (HandleAllocated() && Node && Node->Item) {
    for (TNode* Walk = Node->Parent; Walk; Walk = Walk->Parent)
      if (Walk->Item) TreeView_Expand(HandleIfAllocated(), Walk->Item, TVE_EXPAND);
    FFilling = true;
    TreeView_SelectItem(HandleIfAllocated(), Node->Item);
    SendMessageA(HandleIfAllocated(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(Node->Item));
    FFilling = false;
  }
  // A null node clears the selection and tells nobody.
  if (!Tell || !Node) return;
  if (FShellListView) FShellListView->SetPath(Node->Folder.PathName());
  if (FShellComboBox) FShellComboBox->SetPath(Node->Folder.PathName());
}

// Only filled nodes are read again. Fill runs before the children are queued, so children it
// removed are never visited, and new children, not yet filled, are skipped.
void TShellTreeView::Refresh() {
  std::vector<TNode*> Pending;
  for (const auto& Root : FRoots) Pending.push_back(Root.get());
  while (!Pending.empty()) {
    TNode* Node = Pending.back();
    Pending.pop_back();
    if (!Node->Filled) continue;
    Fill(Node);
    for (const auto& Child : Node->Children) Pending.push_back(Child.get());
  }
}

void TShellTreeView::FoldersChanged() {
  if (!FWatcher) return;
  // A tag with no live node is ignored; a folder gone from disk is not read, and its node leaves
  // when its parent is filled again.
  for (uintptr_t Tag : FWatcher->TakeChanged()) {
    // The tag is a node's address: it is used only while the node is still in the tree.
    std::vector<TNode*> Pending;
    for (const auto& Root : FRoots) Pending.push_back(Root.get());
    while (!Pending.empty()) {
      TNode* Node = Pending.back();
      Pending.pop_back();
      if (uintptr_t(Node) == Tag) {
        if (DirectoryExists(Node->Folder.PathName())) Fill(Node);
        break;
      }
      for (const auto& Child : Node->Children) Pending.push_back(Child.get());
    }
  }
}

std::string TShellTreeView::Outline() const {
  std::string Text;
  std::vector<std::pair<const TNode*, int>> Pending;
  // Roots and children are pushed in reverse so the stack pops them in order, giving a pre-order
  // listing in which depth 2 is four blanks.
  for (auto It = FRoots.rbegin(); It != FRoots.rend(); ++It) Pending.emplace_back(It->get(), 0);
  while (!Pending.empty()) {
    auto [Node, Depth] = Pending.back();
    Pending.pop_back();
    Text += std::string(size_t(Depth) * 2, ' ') + Node->Folder.DisplayName() + "\n";
    for (auto It = Node->Children.rbegin(); It != Node->Children.rend(); ++It)
      Pending.emplace_back(It->get(), Depth + 1);
  }
  return Text;
}

// ---- the window ---------------------------------------------------------------------------------

void TShellTreeView::CreateParams(TCreateParams& Params) {
  // Readies the tree-view window class before CreateSubClass builds on WC_TREEVIEWA.
  InitTreeViewClass();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEWA);
  Params.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | WS_TABSTOP;
  if (!FHideSelection) Params.Style |= TVS_SHOWSELALWAYS;
  // bsSingle draws a sunken client edge under Ctl3D, and a plain border otherwise.
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  // Without the redraw styles, a resize repaints only the uncovered part rather than the whole
  // tree.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TShellTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND Window = HandleIfAllocated();
  SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  SendMessageA(Window, TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(FColor)));
  SendMessageA(Window, TVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
  // The image list outlives window recreation and is made only once.
  if (!FImages) FImages = std::make_unique<TShellImageList>(IconSize, COLORREF(ColorToRGB(FColor)));
  SendMessageA(Window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FImages->Handle()));
  // Each new window gets a new watcher that posts to its handle; DestroyWnd drops the watcher, and
  // InsertItem watches the filled nodes again.
  FWatcher = std::make_unique<TFolderWatcher>(Window, ShellFolderChangedMessage());
  EnsureRoots();
  FFilling = true;
  // FFilling keeps the expansions and selection made while rebuilding the items from reaching the
  // linked controls.
  for (auto& Node : FRoots) InsertItem(Node.get());
  FFilling = false;
  // The earlier selection is restored without telling anyone, since it did not move.
  if (FSelected) Select(FSelected, false);
}

void TShellTreeView::DestroyWnd() {
  FWatcher.reset();
  TWinControl::DestroyWnd();
}

void TShellTreeView::InsertItem(TNode* Node) {
  if (Node->Item) return;
  HWND Window = HandleIfAllocated();
  TVINSERTSTRUCTA Insert{};
  // Roots, and any node whose parent has no item, go at the top level.
  Insert.hParent = Node->Parent && Node->Parent->Item ? Node->Parent->Item : TVI_ROOT;
  Insert.hInsertAfter = TVI_LAST;
  Insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  Insert.item.pszText = const_cast<char*>(Node->Folder.DisplayName().c_str());
  Insert.item.lParam = reinterpret_cast<LPARAM>(Node);
  // An unfilled node uses I_CHILDRENCALLBACK, so the window asks through TVN_GETDISPINFO whether
  // to draw a button; a filled node already knows.
  Insert.item.cChildren = Node->Filled ? (Node->Children.empty() ? 0 : 1) : I_CHILDRENCALLBACK;
  Insert.item.iImage = ImageOf(Node, false);
  Insert.item.iSelectedImage = ImageOf(Node, true);
  Node->Item = TreeView_InsertItem(Window, &Insert);
  // Recursion gives a rebuilt window the whole tree opened so far.
  if (Node->Filled) InsertChildren(Node);
  if (Node->Expanded && Node->Item) {
    FFilling = true;
    TreeView_Expand(Window, Node->Item, TVE_EXPAND);
    FFilling = false;
  }
  if (Node->Filled && FWatcher && FAutoRefresh) FWatcher->Watch(uintptr_t(Node), Node->Folder.PathName());
}

void TShellTreeView::InsertChildren(TNode* Node) {
  for (auto& Child : Node->Children)
    if (!Child->Item) InsertItem(Child.get());
}

void TShellTreeView::SortItems(TNode* Node) {
  if (!Node->Item || !HandleAllocated()) return;
  TVSORTCB Sort{Node->Item, &CompareNodes, 0};
  SendMessageA(HandleIfAllocated(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&Sort));
}

int TShellTreeView::ImageOf(const TNode* Node, bool Selected) {
  if (!FImages) return 0;
  // A plain folder shows an open-folder icon while selected; "folder" is the fallback name in
  // every lookup, and index 0 is used while there is no image list.
  if (Node->IconName == "folder" && Selected) return FImages->IconIndex({"folder-open", "folder"}, true);
  return FImages->IconIndex({Node->IconName, "folder"}, true);
}

TShellTreeView::TNode* TShellTreeView::NodeOf(TTreeViewItem* Item) const {
  if (!Item || !HandleAllocated()) return nullptr;
  TVITEMA Get{};
  Get.mask = TVIF_PARAM;
  Get.hItem = Item;
  // nullptr when there is no window or the window does not know the item.
  return TreeView_GetItem(HandleIfAllocated(), &Get) ? reinterpret_cast<TNode*>(Get.lParam) : nullptr;
}

void TShellTreeView::ExpandNode(TNode* Node) {
  // The folder is read only on its first expansion; later expansions reuse the model.
  if (!Node->Filled) Fill(Node);
  Node->Expanded = true;
}

void TShellTreeView::ExpandAll(TNode* Node) {
  // The tree window's own star opens whatever it finds, and folders are no plain tree: a link
  // back up opens inside itself until the system's limit on links (two of them double the
  // folders at every level and never end), a link may lead across the whole disk, and the
  // system's own file systems (/proc, /sys) hold links everywhere. Only the folders that really
  // lie below, on the disk of the folder opened, are opened; links and mounted folders are shown
  // closed, for the user to open one by one.
  struct stat Status {};
  // A folder that cannot be stat-ed is not opened at all.
  if (::stat(Node->Folder.PathName().c_str(), &Status) != 0) return;
  // Children on another device are listed but not opened.
  const dev_t Device = Status.st_dev;
  HWND Window = HandleAllocated() ? HandleIfAllocated() : nullptr;
  // Each row inserted would otherwise lay out all the rows again.
  if (Window) SendMessageA(Window, WM_SETREDRAW, FALSE, 0);
  // Even so, the folders below the file system's root are the whole disk, read one by one while
  // the program waits: the star opens the nearest folders first, level by level, and stops once
  // it has shown a bounded number of them. The rest stay closed, for the user to open.
  std::deque<TNode*> Pending{Node};
  size_t Shown = 0;
  // Shown counts children listed, not folders opened: a folder with 2500 children ends the loop
  // after that one folder, and the last folder may carry the count past the limit.
  while (!Pending.empty() && Shown < size_t(StarFolderLimit)) {
    TNode* Next = Pending.front();
    Pending.pop_front();
    ExpandNode(Next);
    if (Window && Next->Item) {
      FFilling = true;
      TreeView_Expand(Window, Next->Item, TVE_EXPAND);
      FFilling = false;
    }
    Shown += Next->Children.size();
    for (const auto& Child : Next->Children)
      if (::lstat(Child->Folder.PathName().c_str(), &Status) == 0 && S_ISDIR(Status.st_mode) &&
          Status.st_dev == Device)
        Pending.push_back(Child.get());
  }
  if (Window) {
    // Drawing is turned back on before the selection is scrolled into view.
    SendMessageA(Window, WM_SETREDRAW, TRUE, 0);
    if (FSelected && FSelected->Item)
      SendMessageA(Window, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(FSelected->Item));
  }
}

void TShellTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // Reset on every key, so only the character right after the star is dropped.
  FSkipStar = false;
  if (Key == VK_MULTIPLY) {
    if (FSelected) ExpandAll(FSelected);
    FSkipStar = true;
    Key = 0;
  } else if (Key == VK_F5) {
    Refresh();
    Key = 0;
  } else if (Key == VK_BACK && FSelected && FSelected->Parent) {
    Select(FSelected->Parent, true);
    Key = 0;
  }
}

void TShellTreeView::KeyPress(char32_t& Key) {
  TWinControl::KeyPress(Key);
  // The '*' character that follows the keypad star is consumed here.
  if (FSkipStar && Key == U'*') Key = 0;
  FSkipStar = false;
}

void TShellTreeView::Dispatch(TMessage& Message) {
  // The registered id is not a constant, so it is checked before the switch. Each notice restarts
  // the timer, since SetTimer with the same id replaces it, so a burst leads to one refill 200 ms
  // after its last notice.
  if (Message.Msg == ShellFolderChangedMessage()) {
    if (HandleAllocated()) SetTimer(HandleIfAllocated(), FolderTimerId, FolderSettleMilliseconds, nullptr);
    return;
  }
  switch (Message.Msg) {
    case WM_TIMER:
      if (Message.WParam == FolderTimerId) {
        // The timer is made one-shot by killing it before the changes are read.
        KillTimer(HandleIfAllocated(), FolderTimerId);
        FoldersChanged();
        return;
      }
      break;
    case CN_NOTIFY:
      CNNotify(Message);
      return;
    case CM_FONTCHANGED:
      TWinControl::Dispatch(Message);
      // After the base class has handled the change, the new font goes to the tree window with a
      // redraw.
      if (HandleAllocated())
        SendMessageA(HandleIfAllocated(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), TRUE);
      return;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}

void TShellTreeView::CNNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  Message.Result = 0;
  switch (Header->code) {
    case TVN_GETDISPINFOA: {
      auto* Info = reinterpret_cast<NMTVDISPINFOA*>(Header);
      auto* Node = reinterpret_cast<TNode*>(Info->item.lParam);
      // Only child-count requests are answered; the disk check runs once per node and is cached in
      // HasChildren.
      if (!Node || !(Info->item.mask & TVIF_CHILDREN)) return;
      if (Node->HasChildren < 0) {
        TFolderContent Content = TFolderContent::Folders;
        if (FObjectTypes.Contains(otHidden)) Content = Content | TFolderContent::Hidden;
        Node->HasChildren = HasSubFolders(Node->Folder.PathName(), Content) ? 1 : 0;
      }
      Info->item.cChildren = Node->HasChildren;
      return;
    }
    case TVN_ITEMEXPANDINGA: {
      auto* Change = reinterpret_cast<NMTREEVIEWA*>(Header);
      auto* Node = reinterpret_cast<TNode*>(Change->itemNew.lParam);
      if (!Node) return;
      if (Change->action == TVE_EXPAND)
        ExpandNode(Node);
      else
        Node->Expanded = false;
      return;
    }
    case TVN_SELCHANGEDA: {
      // Notices caused by this control's own window calls are ignored.
      if (FFilling) return;
      auto* Change = reinterpret_cast<NMTREEVIEWA*>(Header);
      auto* Node = reinterpret_cast<TNode*>(Change->itemNew.lParam);
      if (Node && Node != FSelected) Select(Node, true);
      return;
    }
    case TVN_DELETEITEMA: {
      auto* Change = reinterpret_cast<NMTREEVIEWA*>(Header);
      // The node outlives its window item, so clearing Item keeps it from using a stale handle.
      if (auto* Node = reinterpret_cast<TNode*>(Change->itemOld.lParam)) Node->Item = nullptr;
      return;
    }
    case NM_CLICK:
      Click();
      return;
    case NM_DBLCLK:
      DblClick();
      return;
    default:
      return;
  }
}
