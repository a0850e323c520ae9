/*
 * Keeps a list that mirrors the Root's places plus the chain of folders down to the folder shown.
 * Every change of folder goes through Navigate: it checks that the folder exists, stores FPath,
 * rebuilds FEntries and the item captions in BuildEntries and, when told to, passes the path to
 * the linked tree and list. Items are added in FEntries order, so an item index is also an
 * FEntries index, and DrawItem and Select rely on that. An empty FPath is filled with the Root's
 * folder on first need.
 */
#include "platform/shell/shellcombobox.h"

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/shapes.h"
#include "platform/rtl/fileutils.h"
#include "platform/shell/shellfolder.h"
#include "platform/shell/shellimages.h"
#include "platform/shell/shelllink.h"
#include "platform/shell/shellplaces.h"
#include "platform/shell/shelltreeview.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TShellComboBox)

namespace {

constexpr int IconSize = 16;
constexpr int IndentStep = 10;

}  // namespace

TShellComboBox::TShellComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // A 16-pixel icon with one pixel spare above and below gives 18-pixel rows.
  FItemHeight = IconSize + 2;
  FDropDownCount = 12;
}

TShellComboBox::~TShellComboBox() = default;

void TShellComboBox::BeforeDestruction() {
  // Both links are dropped while this box is still whole, before the base class's own teardown
  // runs.
  SetShellListView(nullptr);
  SetShellTreeView(nullptr);
  TCustomComboBox::BeforeDestruction();
}

void TShellComboBox::Loaded() {
  TCustomComboBox::Loaded();
  // Only when loading set no folder; the linked controls are not moved.
  if (FPath.empty()) Navigate(RootFolderPath(FRoot), false);
}

void TShellComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A linked control being freed must not be reached later through a stale pointer.
  if (AComponent == FShellListView) FShellListView = nullptr;
  if (AComponent == FShellTreeView) FShellTreeView = nullptr;
}

void TShellComboBox::SetRoot(const std::string& Value) {
  if (Value == FRoot) return;
  FRoot = Value;
  // While loading only the value is stored, and Loaded navigates only if no path was set.
  if (!ComponentState().Contains(csLoading)) Navigate(RootFolderPath(FRoot), true);
}

void TShellComboBox::SetShellListView(TShellListView* Value) {
  LinkShellControl(this, FShellListView, Value, &TShellListView::ShellComboBox,
                   &TShellListView::SetShellComboBox);
}

void TShellComboBox::SetShellTreeView(TShellTreeView* Value) {
  LinkShellControl(this, FShellTreeView, Value, &TShellTreeView::ShellComboBox,
                   &TShellTreeView::SetShellComboBox);
}

const std::string& TShellComboBox::Path() {
  // The first read outside loading fills an empty path with the Root's folder.
  if (FPath.empty() && !ComponentState().Contains(csLoading)) Navigate(RootFolderPath(FRoot), false);
  return FPath;
}

void TShellComboBox::SetPath(const std::string& Folder) {
  if (Folder.empty()) return;
  Navigate(NormalFolderPath(Folder), true);
}

void TShellComboBox::Navigate(const std::string& Folder, bool Tell) {
  // A folder equal to FPath returns here, with nothing rebuilt and no linked control told.
  if (!DirectoryExists(Folder) || Folder == FPath) return;
  FPath = Folder;
  BuildEntries();
  if (!Tell) return;
  if (FShellTreeView) FShellTreeView->SetPath(FPath);
  if (FShellListView) FShellListView->SetPath(FPath);
}

void TShellComboBox::BuildEntries() {
  FEntries.clear();
  const std::vector<TShellPlace> Places = RootPlaces(FRoot);
  // The place nearest to the folder holds its chain of folders.
  const TShellPlace* Holder = nullptr;
  // The longest containing place wins: with places "/" and "/home/u" and FPath "/home/u/docs/a"
  // the holder is "/home/u". Among places with the same path the first is kept, as the test asks
  // for a strictly longer path.
  for (const TShellPlace& Place : Places)
    if (IsPathWithin(FPath, Place.Path) && (!Holder || Place.Path.size() > Holder->Path.size()))
      Holder = &Place;
  // Stays -1 when no place holds FPath, and -1 then goes to SetItemIndex.
  int Current = -1;
  for (const TShellPlace& Place : Places) {
    FEntries.push_back(TEntry{Place.Path, Place.Caption, Place.IconName, 0});
    if (&Place != Holder) continue;
    if (Place.Path == FPath) Current = int(FEntries.size()) - 1;
    std::string Walk = Place.Path;
    int Indent = 1;
    while (Walk != FPath) {
      // Start skips the slash after Walk, and the root is its own slash, so it starts at 1. From
      // "/home/u" Start is 8, the next slash is at 12, and Walk becomes "/home/u/docs" at indent
      // 1. Then find gives npos and Walk is all of FPath, at indent 2.
      const size_t Start = Walk == "/" ? 1 : Walk.size() + 1;
      Walk = FPath.substr(0, FPath.find('/', Start));
      FEntries.push_back(
          TEntry{Walk, DisplayNameOf(Walk), Walk == FPath ? "folder-open" : "folder", Indent++});
    }
    // When FPath lies deeper than its holder, the current item is the one just pushed, FPath
    // itself.
    if (Current < 0) Current = int(FEntries.size()) - 1;
  }
  FItems.BeginUpdate();
  FItems.Clear();
  for (const TEntry& Entry : FEntries) FItems.Add(Entry.Caption);
  FItems.EndUpdate();
  SetItemIndex(Current);
}

void TShellComboBox::DrawItem(TCanvas* Canvas, int Index, RECT Rect, TOwnerDrawState State) {
  if (Index < 0 || Index >= int(FEntries.size())) {
    TCustomComboBox::DrawItem(Canvas, Index, Rect, State);
    return;
  }
  const TEntry& Entry = FEntries[size_t(Index)];
  const bool Selected = State.Contains(odSelected);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Selected ? clHighlight : Color());
  Canvas->FillRect(Rect);
  // Made at the first draw with the box's colour then, since soft icon edges are blended onto that
  // background.
  if (!FImages) FImages = std::make_unique<TShellImageList>(IconSize, COLORREF(ColorToRGB(FColor)));
  // On the face the folder stands without its indent, as the edit beside it does.
  const int Indent = State.Contains(odComboBoxEdit) ? 0 : Entry.Indent * IndentStep;
  const int Image = FImages->IconIndex({Entry.IconName, "folder"}, true);
  // At depth 2 the icon starts 22 pixels in and the caption 42.
  ImageList_DrawEx(FImages->Handle(), Image, Canvas->Handle(), Rect.left + 2 + Indent,
                   Rect.top + (Rect.bottom - Rect.top - IconSize) / 2, 0, 0, CLR_NONE, CLR_DEFAULT,
                   ILD_TRANSPARENT);
  Canvas->Font()->SetColor(Selected ? clHighlightText : (Enabled() ? Font()->Color() : clGrayText));
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->TextOut(Rect.left + 6 + IconSize + Indent,
                  Rect.top + (Rect.bottom - Rect.top - Canvas->TextHeight("Wg")) / 2, Entry.Caption);
  if (State.Contains(odFocused)) DrawFocusRect(Canvas->Handle(), &Rect);
}

void TShellComboBox::Select() {
  const int Index = ItemIndex();
  // Navigate runs before the base's Select, so FPath already holds the chosen folder by then.
  if (Index >= 0 && Index < int(FEntries.size())) Navigate(FEntries[size_t(Index)].Path, true);
  TCustomComboBox::Select();
}

bool TShellComboBox::HandleKey(WORD Key, TShiftState Shift) {
  // Other keys, and Enter while the list is dropped down, get the base class's handling.
  if (Key != VK_RETURN || DroppedDown()) return TCustomComboBox::HandleKey(Key, Shift);
  // A typed full path goes there; anything else puts the folder's name back.
  const std::string Typed = Text();
  const std::string Before = FPath;
  if (!Typed.empty() && Typed.front() == '/' && DirectoryExists(NormalFolderPath(Typed))) {
    Navigate(NormalFolderPath(Typed), true);
  } else {
    MessageBeep(0);
    // Clearing FPath keeps Navigate from returning early on the same folder, so the entries and
    // selection are rebuilt. If Before no longer exists, FPath stays empty until Path() fills it.
    FPath.clear();
    Navigate(Before, false);
  }
  // With the text selected, the next typing replaces it.
  if (EditControl() && EditControl()->HandleAllocated()) EditControl()->SelectAll();
  return true;
}
