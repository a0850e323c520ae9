/*
 * Shows one folder's entries in a list window and keeps that window in step with them. Navigate
 * changes FPath, moves the folder watch and calls Reload. Reload reads, filters, sorts and picks
 * the selection into FEntries, then FillWindow puts one callback item per entry into the window,
 * with lParam holding the entry's index. EnsureFolder reads the Root folder the first time
 * anything asks for entries outside loading. FUpdateCount is shared with TShellListItems, and
 * FFilling marks the item changes this code makes itself, so the notice handler does not take them
 * as the user's.
 */
#include "platform/shell/shelllistview.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "platform/forms/commctrl/listviewwindow.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/desktopopener.h"
#include "platform/shell/folderwatcher.h"
#include "platform/shell/mimetypes.h"
#include "platform/shell/shellcombobox.h"
#include "platform/shell/shellimages.h"
#include "platform/shell/shelllink.h"
#include "platform/shell/shellmessages.h"
#include "platform/shell/shellplaces.h"
#include "platform/shell/shelltreeview.h"
#include "platform/shell/thumbnailer.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TShellListView)

namespace {

// Pixel squares of the two image lists: the large one serves the icon view, the small one every
// other view (see ImageFor).
constexpr int SmallIconSize = 24;
constexpr int LargeIconSize = 64;

}  // namespace

// The static registers the name once per process; the thumbnailer is built with this number, and
// Dispatch compares against it to know its results are ready.
UINT ShellThumbnailMessage() {
  static const UINT Message = RegisterWindowMessageA("KorcamShellThumbnails");
  return Message;
}

// Passed to the folder watcher in CreateWnd; Dispatch answers it by starting the settle timer.
UINT ShellFolderChangedMessage() {
  static const UINT Message = RegisterWindowMessageA("KorcamShellFolderChanged");
  return Message;
}

// Worked values: 0 gives "0 bytes", 1023 gives "1023 bytes", 1024 gives "1 KB", and 1025 gives
// (1025+1023)/1024 = 2, so "2 KB".
std::string ShellSizeText(uint64_t Bytes) {
  if (Bytes == 1) return "1 byte";
  if (Bytes < 1024) return std::to_string(Bytes) + " bytes";
  return std::to_string((Bytes + 1023) / 1024) + " KB";
}

std::string ShellTimeText(int64_t Seconds) {
  const time_t Stamp = time_t(Seconds);
  struct tm Local {};
  // A time localtime_r cannot convert gives an empty cell rather than a wrong date.
  if (!localtime_r(&Stamp, &Local)) return std::string();
  TDateTime Value = 0, Time = 0;
  // tm_sec may be 60 for a leap second, which is clamped to 59 before encoding.
  if (!TryEncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Value) ||
      !TryEncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59), 0, Time))
    return std::string();
  return FormatDateTime("ddddd t", Value + Time);
}

// ---- the entries, counted -----------------------------------------------------------------------

int TShellListItems::Count() const {
  // Goes through FolderCount, so a program asking before anything is shown first reads the Root
  // folder.
  return FView->FolderCount();
}

void TShellListItems::BeginUpdate() {
  // Only the outermost call, the one taking the count from 0 to 1, stops redrawing; without a
  // window only the count moves.
  if (FView->FUpdateCount++ == 0 && FView->HandleAllocated())
    SendMessageA(FView->HandleIfAllocated(), WM_SETREDRAW, FALSE, 0);
}

void TShellListItems::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, so the count never goes below zero.
  if (FView->FUpdateCount == 0) return;
  if (--FView->FUpdateCount == 0 && FView->HandleAllocated()) {
    SendMessageA(FView->HandleIfAllocated(), WM_SETREDRAW, TRUE, 0);
    FView->Invalidate();
  }
}

// ---- life ---------------------------------------------------------------------------------------

TShellListView::TShellListView(TComponent* AOwner) : TWinControl(AOwner) {
  // The list window follows the mouse itself (its drag detection takes the release): clicks come
  // from its notices, and the control never holds the mouse.
  FControlStyle = TControlStyle{csDoubleClicks, csOpaque};
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  SetBounds(0, 0, 250, 150);
}

TShellListView::~TShellListView() = default;

// The links are dropped while the view is still whole, so the tree and box stop pointing at it.
// The thumbnailer and watcher were built with the window handle and go before it does.
void TShellListView::BeforeDestruction() {
  SetShellTreeView(nullptr);
  SetShellComboBox(nullptr);
  TWinControl::BeforeDestruction();
  FThumbnailer.reset();
  FWatcher.reset();
}

void TShellListView::Loaded() {
  TWinControl::Loaded();
  // Property setters skip reading while csLoading is set; this is where a streamed view reads its
  // folder.
  EnsureFolder();
}

void TShellListView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // LinkShellControl asked for these notices; a freed linked control must not be told of later
  // moves.
  if (Operation != opRemove) return;
  if (AComponent == FShellTreeView) FShellTreeView = nullptr;
  if (AComponent == FShellComboBox) FShellComboBox = nullptr;
}

// ---- properties ---------------------------------------------------------------------------------

void TShellListView::SetRoot(const std::string& Value) {
  if (Value == FRoot) return;
  FRoot = Value;
  // While loading, Loaded reads the folder once all properties are in.
  if (!ComponentState().Contains(csLoading)) Navigate(RootFolderPath(FRoot), true);
}

void TShellListView::SetAutoRefresh(bool Value) {
  if (Value == FAutoRefresh) return;
  FAutoRefresh = Value;
  // Without a window there is no watcher yet; CreateWnd starts the watch when it makes one.
  if (!FWatcher) return;
  if (Value && !FPath.empty())
    FWatcher->Watch(1, FPath);
  else
    FWatcher->UnwatchAll();
}

void TShellListView::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // These styles are set only in CreateParams, so the window is built again.
  RecreateWnd();
}

void TShellListView::SetColumnClick(bool Value) {
  if (Value == FColumnClick) return;
  FColumnClick = Value;
  RecreateWnd();
}

void TShellListView::SetHideSelection(bool Value) {
  if (Value == FHideSelection) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TShellListView::SetObjectTypes(const TShellObjectTypes& Value) {
  if (Value == FObjectTypes) return;
  FObjectTypes = Value;
  // The selected entry is found again by its path, or else by its old index.
  if (!FPath.empty()) Reload(SelectedFolder() ? SelectedFolder()->PathName() : std::string(), FItemIndex);
}

void TShellListView::SetShellComboBox(TShellComboBox* Value) {
  LinkShellControl(this, FShellComboBox, Value, &TShellComboBox::ShellListView,
                   &TShellComboBox::SetShellListView);
}

void TShellListView::SetShellTreeView(TShellTreeView* Value) {
  LinkShellControl(this, FShellTreeView, Value, &TShellTreeView::ShellListView,
                   &TShellTreeView::SetShellListView);
}

void TShellListView::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  // An order chosen by a column click is dropped, so Sorted alone decides.
  FSortColumn = -1;
  if (!FPath.empty()) Reload(SelectedFolder() ? SelectedFolder()->PathName() : std::string(), FItemIndex);
}

void TShellListView::SetViewStyle(TViewStyle Value) {
  if (Value == FViewStyle) return;
  FViewStyle = Value;
  ApplyViewStyle();
}

void TShellListView::ApplyViewStyle() {
  if (!HandleAllocated()) return;
  // Indexed by the TViewStyle value, so the array's order must match vsIcon, vsSmallIcon, vsList,
  // vsReport. The style bits change on the live window instead of rebuilding it.
  static constexpr DWORD Views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  HWND Window = HandleIfAllocated();
  const DWORD Style = DWORD(GetWindowLongA(Window, GWL_STYLE));
  SetWindowLongA(Window, GWL_STYLE, LONG((Style & ~LVS_TYPEMASK) | Views[int(FViewStyle)]));
}

// ---- the folder ---------------------------------------------------------------------------------

void TShellListView::EnsureFolder() {
  // An empty FPath means no folder has been read yet.
  if (!FPath.empty() || ComponentState().Contains(csLoading)) return;
  Navigate(RootFolderPath(FRoot), false);
}

const std::string& TShellListView::Path() {
  EnsureFolder();
  return FPath;
}

void TShellListView::SetPath(const std::string& Value) {
  if (Value.empty()) return;
  Navigate(NormalFolderPath(Value), true);
}

bool TShellListView::Navigate(const std::string& Folder, bool Tell) {
  // A missing folder leaves everything as it was and returns false.
  if (!DirectoryExists(Folder)) return false;
  const std::string Normal = NormalFolderPath(Folder);
  // A folder shown already tells nobody: the linked controls tell one another only of moves,
  // so their calls end.
  if (Normal == FPath) return true;
  FPath = Normal;
  // A column order chosen for one folder does not carry over to the next.
  FSortColumn = -1;
  if (FWatcher) {
    FWatcher->UnwatchAll();
    if (FAutoRefresh) FWatcher->Watch(1, FPath);
  }
  // SameFolder false: the image lists are emptied and the scroll place is not kept.
  Reload(std::string(), -1, false);
  if (Tell) {
    if (FShellTreeView) FShellTreeView->SetPath(FPath);
    if (FShellComboBox) FShellComboBox->SetPath(FPath);
  }
  return true;
}

void TShellListView::Back() {
  Navigate(ParentFolderOf(Path()), true);
}

void TShellListView::Refresh() {
  EnsureFolder();
  // A folder gone from disk is handled as a change, which climbs to a folder still there.
  if (!DirectoryExists(FPath)) {
    FolderChanged();
    return;
  }
  const TShellFolder* Selected = SelectedFolder();
  Reload(Selected ? Selected->PathName() : std::string(), FItemIndex);
}

void TShellListView::FolderChanged() {
  if (FPath.empty()) return;
  if (DirectoryExists(FPath)) {
    const TShellFolder* Selected = SelectedFolder();
    Reload(Selected ? Selected->PathName() : std::string(), FItemIndex);
    return;
  }
  // The folder went: the nearest folder above it that is still there.
  std::string Above = FPath;
  while (Above != "/" && !DirectoryExists(Above)) Above = ParentFolderOf(Above);
  // Cleared so that Navigate cannot take the new folder for the one already shown. If Navigate
  // fails, FPath stays empty and the next EnsureFolder reads Root.
  FPath.clear();
  Navigate(Above, true);
}

void TShellListView::SortEntries() {
  // FSortColumn -1 gives name order only when Sorted is set; otherwise the order ReadFolder
  // returned stays.
  if (FSortColumn < 0) {
    if (FSorted) SortFolderEntries(FEntries);
    return;
  }
  // The name order goes first, so the stable sort keeps it among entries whose column values are
  // equal.
  SortFolderEntries(FEntries);
  const int Column = FSortColumn;
  std::stable_sort(FEntries.begin(), FEntries.end(), [Column](const TShellFolder& A, const TShellFolder& B) {
    if (A.IsFolder() != B.IsFolder()) return A.IsFolder();
    switch (Column) {
      case 1:
        return A.Size() < B.Size();
      case 2:
        return A.MimeType() < B.MimeType();
      case 3:
        return A.ModifiedSeconds() < B.ModifiedSeconds();
      // Column 0 compares nothing, so the name order stands; descending then turns it round.
      default:
        return false;
    }
  });
  if (FSortDescending) {
    // Folders stay first; each group turns round.
    const auto FirstFile =
        std::find_if(FEntries.begin(), FEntries.end(), [](const TShellFolder& E) { return !E.IsFolder(); });
    // Example: [F1, F2, a, b, c] becomes [F2, F1, c, b, a].
    std::reverse(FEntries.begin(), FirstFile);
    std::reverse(FirstFile, FEntries.end());
  }
}

void TShellListView::Reload(const std::string& SelectPath, int SelectIndex, bool SameFolder) {
  TFolderContent Content{};
  if (FObjectTypes.Contains(otFolders)) Content = Content | TFolderContent::Folders;
  if (FObjectTypes.Contains(otNonFolders)) Content = Content | TFolderContent::NonFolders;
  if (FObjectTypes.Contains(otHidden)) Content = Content | TFolderContent::Hidden;
  std::vector<TShellFolder> Read;
  // FFolderError carries why the read failed; the paint code shows it when there are no entries.
  ReadFolder(FPath, Content, Read, FFolderError);
  FEntries.clear();
  FEntries.reserve(Read.size());
  for (TShellFolder& Entry : Read) {
    bool CanAdd = true;
    // The handler sees the entry before it is moved into FEntries, so any change it makes to the
    // entry is kept.
    if (OnAddFolder) OnAddFolder(this, &Entry, CanAdd);
    if (CanAdd) FEntries.push_back(std::move(Entry));
  }
  SortEntries();
  // One record per kept entry, so FImages and FEntries share indexes.
  FImages.assign(FEntries.size(), TEntryImages{});
  // The image lists only ever grow by adding: another folder starts them afresh, and the same
  // folder read again lets the files gone give up their thumbnails' slots.
  std::set<std::string> Paths;
  if (SameFolder)
    for (const TShellFolder& Entry : FEntries) Paths.insert(Entry.PathName());
  for (TShellImageList* List : {FSmallImages.get(), FLargeImages.get()})
    if (List && SameFolder)
      List->KeepThumbnails(Paths);
    else if (List)
      List->Clear();
  // Pending thumbnails carry the old generation in their tags, and TakeThumbnails drops them.
  ++FGeneration;
  if (FThumbnailer) FThumbnailer->CancelAll();
  FItemIndex = -1;
  if (!SelectPath.empty())
    for (size_t Index = 0; Index < FEntries.size(); ++Index)
      if (FEntries[Index].PathName() == SelectPath) FItemIndex = int(Index);
  // Example: SelectIndex 7 with five entries left selects 4, the last one.
  if (FItemIndex < 0 && SelectIndex >= 0 && !FEntries.empty())
    FItemIndex = std::min(SelectIndex, int(FEntries.size()) - 1);
  FillWindow(SameFolder);
}

void TShellListView::FillWindow(bool KeepPlace) {
  if (!HandleAllocated()) return;
  HWND Window = HandleIfAllocated();
  // The state changes below send item-change notices that CNNotify must not take for the user's.
  FFilling = true;
  // When TShellListItems has already stopped redrawing, it also restarts it.
  if (FUpdateCount == 0) SendMessageA(Window, WM_SETREDRAW, FALSE, 0);
  // The same folder read again (a refresh, a file another program added, a return to the page)
  // keeps the rows in sight where they were; emptied, the list would scroll back to its top.
  POINT Origin{0, 0};
  if (KeepPlace) SendMessageA(Window, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&Origin));
  ListView_DeleteAllItems(Window);
  SendMessageA(Window, LVM_SETITEMCOUNT, WPARAM(FEntries.size()), 0);
  LVITEMA Item{};
  Item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  // Texts and images are asked for through LVN_GETDISPINFOA at paint time; GetDisplayInfo uses
  // lParam as the FEntries index.
  Item.pszText = LPSTR_TEXTCALLBACKA;
  Item.iImage = I_IMAGECALLBACK;
  for (size_t Index = 0; Index < FEntries.size(); ++Index) {
    Item.iItem = int(Index);
    Item.lParam = LPARAM(Index);
    ListView_InsertItem(Window, &Item);
    // Subitems 1 to 3 are Size, Type and Modified, matching the columns CreateWnd inserts.
    for (int Column = 1; Column <= 3; ++Column)
      ListView_SetItemText(Window, int(Index), Column, LPSTR_TEXTCALLBACKA);
  }
  // LVM_SCROLL moves by the old origin from the top, bringing back the rows that were in sight.
  if (Origin.x != 0 || Origin.y != 0) SendMessageA(Window, LVM_SCROLL, WPARAM(Origin.x), LPARAM(Origin.y));
  if (FItemIndex >= 0) {
    ListView_SetItemState(Window, FItemIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageA(Window, LVM_SETSELECTIONMARK, 0, FItemIndex);
    ListView_EnsureVisible(Window, FItemIndex, FALSE);
  }
  FFilling = false;
  if (FUpdateCount == 0) {
    SendMessageA(Window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Window, nullptr, TRUE);
  }
}

int TShellListView::FolderCount() {
  EnsureFolder();
  return int(FEntries.size());
}

TShellFolder* TShellListView::Folders(int Index) {
  EnsureFolder();
  return Index >= 0 && size_t(Index) < FEntries.size() ? &FEntries[size_t(Index)] : nullptr;
}

int TShellListView::ItemIndex() {
  EnsureFolder();
  return FItemIndex;
}

void TShellListView::SetItemIndex(int Value) {
  EnsureFolder();
  // Any index outside the entries becomes -1, no selection.
  if (Value < -1 || Value >= int(FEntries.size())) Value = -1;
  FItemIndex = Value;
  if (!HandleAllocated()) return;
  HWND Window = HandleIfAllocated();
  FFilling = true;
  // Item -1 clears the selected state on every item before one is set.
  ListView_SetItemState(Window, -1, 0, LVIS_SELECTED);
  if (Value >= 0) {
    ListView_SetItemState(Window, Value, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageA(Window, LVM_SETSELECTIONMARK, 0, Value);
    ListView_EnsureVisible(Window, Value, FALSE);
  }
  FFilling = false;
}

TShellFolder* TShellListView::SelectedFolder() {
  // With no selection, Folders(-1) gives nullptr.
  return Folders(ItemIndex());
}

// ---- the window ---------------------------------------------------------------------------------

void TShellListView::CreateParams(TCreateParams& Params) {
  InitListViewClass();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_LISTVIEWA);
  static constexpr DWORD Views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  // LVS_SINGLESEL matches FItemIndex holding one entry. With LVS_SHAREIMAGELISTS the window does
  // not destroy the image lists, which the view's own pointers keep across rebuilt windows.
  Params.Style |= LVS_SHAREIMAGELISTS | LVS_SINGLESEL | LVS_AUTOARRANGE | Views[int(FViewStyle)] | WS_TABSTOP;
  if (!FHideSelection) Params.Style |= LVS_SHOWSELALWAYS;
  if (!FColumnClick) Params.Style |= LVS_NOSORTHEADER;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TShellListView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND Window = HandleIfAllocated();
  SendMessageA(Window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  // The image lists get the background colour, which is why a colour change discards them.
  const COLORREF Background = COLORREF(ColorToRGB(FColor));
  SendMessageA(Window, LVM_SETBKCOLOR, 0, LPARAM(Background));
  SendMessageA(Window, LVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
  // The lists outlive a rebuilt window; they are made anew only after a colour change has reset
  // them.
  if (!FSmallImages) {
    FSmallImages = std::make_unique<TShellImageList>(SmallIconSize, Background);
    FLargeImages = std::make_unique<TShellImageList>(LargeIconSize, Background);
  }
  ListView_SetImageList(Window, FSmallImages->Handle(), LVSIL_SMALL);
  ListView_SetImageList(Window, FLargeImages->Handle(), LVSIL_NORMAL);
  ListView_SetExtendedListViewStyle(Window, LVS_EX_FULLROWSELECT);
  struct TColumn {
    const char* Title;
    int Width;
    int Format;
  };
  // Widths are in pixels. The order gives each column its subitem number, used by GetDisplayInfo
  // and by the sort columns 1 to 3.
  static constexpr TColumn Columns[] = {{"Name", 200, LVCFMT_LEFT},
                                        {"Size", 80, LVCFMT_RIGHT},
                                        {"Type", 110, LVCFMT_LEFT},
                                        {"Modified", 130, LVCFMT_LEFT}};
  for (int Index = 0; Index < 4; ++Index) {
    LVCOLUMNA Column{};
    Column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    Column.pszText = const_cast<char*>(Columns[Index].Title);
    Column.cx = Columns[Index].Width;
    Column.fmt = Columns[Index].Format;
    Column.iSubItem = Index;
    ListView_InsertColumn(Window, Index, &Column);
  }
  FThumbnailer = std::make_unique<TThumbnailer>(Window, ShellThumbnailMessage(), TThumbnailSize::Normal);
  // Both post their registered messages to this window, which Dispatch turns into TakeThumbnails
  // and a timed FolderChanged.
  FWatcher = std::make_unique<TFolderWatcher>(Window, ShellFolderChangedMessage());
  // Images made for the old window are still in the lists; thumbnails are asked for again.
  for (TEntryImages& Images : FImages) Images.SmallAsked = Images.LargeAsked = false;
  EnsureFolder();
  // Watch id 1 is the only one the view uses; Navigate and SetAutoRefresh move it.
  if (FAutoRefresh && !FPath.empty()) FWatcher->Watch(1, FPath);
  FillWindow();
}

void TShellListView::DestroyWnd() {
  // Both hold the window handle, so they go before the base destroys the window.
  FThumbnailer.reset();
  FWatcher.reset();
  TWinControl::DestroyWnd();
}

// ---- the user's ways ----------------------------------------------------------------------------

void TShellListView::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // A handler that set Key to 0 has consumed the key, and the view's own keys do not run.
  if (Key == 0) return;
  TShellFolder* Selected = SelectedFolder();
  switch (Key) {
    case VK_RETURN:
      if (!Selected) return;
      if (Shift.Contains(ssAlt))
        ShowProperties(*Selected);
      else
        Opened(*Selected);
      // Zeroed so that nothing after this control handles the key again.
      Key = 0;
      return;
    case VK_BACK:
      Back();
      Key = 0;
      return;
    case VK_F5:
      Refresh();
      Key = 0;
      return;
    default:
      return;
  }
}

void TShellListView::DblClick() {
  // Only folders are opened here, and before the base DblClick runs; files are left to the
  // program's handler.
  if (FAutoNavigate)
    if (TShellFolder* Selected = SelectedFolder(); Selected && Selected->IsFolder())
      Navigate(Selected->PathName(), true);
  TWinControl::DblClick();
}

void TShellListView::Opened(const TShellFolder& Entry) {
  if (Entry.IsFolder()) {
    if (FAutoNavigate) Navigate(Entry.PathName(), true);
    return;
  }
  // Files go to the desktop's opener.
  OpenWithDesktop(Entry.PathName());
}

void TShellListView::ShowProperties(const TShellFolder& Entry) {
  std::string Text = "Name: " + Entry.DisplayName() + "\nType: " + MimeTypeDescription(Entry.MimeType());
  if (!Entry.IsFolder())
    Text += "\nSize: " + ShellSizeText(Entry.Size()) + " (" + std::to_string(Entry.Size()) + " bytes)";
  Text += "\nModified: " + ShellTimeText(Entry.ModifiedSeconds()) +
          "\nLocation: " + ParentFolderOf(Entry.PathName());
  // Without a window the message box has no owner.
  MessageBoxA(HandleAllocated() ? HandleIfAllocated() : nullptr, Text.c_str(), "Properties",
              MB_OK | MB_ICONINFORMATION);
}
