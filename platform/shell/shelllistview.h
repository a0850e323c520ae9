#pragma once
// TShellListView: the files and sub-folders of one folder in the common controls' list-view
// window (platform/forms/commctrl/listviewwindow.h), as a file manager shows them: icons of the
// desktop's icon theme, thumbnails of pictures and movies from the desktop's thumbnail cache
// (made on threads of their own for the items the view paints, never on the user-interface
// thread), the four view styles, and in the report view the columns Name, Size, Type and
// Modified (a click on a title sorts by it).
//
// The folder shown is Path (at first the folder Root stands for). Every entry is offered to
// OnAddFolder, which may leave it out; Sorted puts folders first and then names in a reader's
// order (otherwise the folder's own order stands). With AutoRefresh the folder is watched, and
// files another program adds, removes or changes show without a refresh; a folder removed while
// shown gives way to the nearest folder above it that is still there. A folder that cannot be
// read shows no entries and says why in the view.
//
// The user's own ways (after the control's OnKeyDown and OnDblClick, unless a handler consumed
// the key): a double click or Enter on a folder opens it; Enter on a file opens it with the
// desktop's program for it; Backspace goes to the parent folder; F5 reads the folder again;
// Alt+Enter shows the entry's properties. A list linked to a folder tree and a folder box
// (ShellTreeView, ShellComboBox; linking one side links both) moves them along with it and
// follows them.

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/events.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/shell/shellfolder.h"

class TShellComboBox;
class TShellTreeView;
class TShellImageList;
class TThumbnailer;
class TFolderWatcher;
class TShellListView;

KORCAM_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
KORCAM_ENUM(TShellObjectType, otFolders, otNonFolders, otHidden)
using TShellObjectTypes = TSet<TShellObjectType>;
// (Sender, the entry about to be shown, whether to show it).
using TAddFolderEvent = TEvent<TObject*, TShellFolder*, bool&>;

// The entries of a shell list, as a program counts them and holds their repainting back.
class TShellListItems {
 public:
  explicit TShellListItems(TShellListView* View) : FView(View) {}
  int Count() const;
  // Nested: the view repaints once the last EndUpdate comes.
  void BeginUpdate();
  void EndUpdate();

 private:
  TShellListView* FView;
};

class TShellListView : public TWinControl {
  KORCAM_CLASS(TShellListView, TWinControl)

 public:
  explicit TShellListView(TComponent* AOwner);
  ~TShellListView() override;
  void BeforeDestruction() override;

  PROPERTY(std::string, Root, "rfDesktop")
  PROPERTY(bool, AutoRefresh, true)
  PLAIN_PROPERTY(bool, AutoNavigate, true)
  PROPERTY(TBorderStyle, BorderStyle, bsSingle)
  PROPERTY(bool, ColumnClick, true)
  PROPERTY(bool, HideSelection, true)
  PROPERTY(TShellObjectTypes, ObjectTypes, otFolders, otNonFolders)
  PROPERTY(TShellComboBox*, ShellComboBox, nullptr)
  PROPERTY(TShellTreeView*, ShellTreeView, nullptr)
  PROPERTY(bool, Sorted, false)
  PROPERTY(TViewStyle, ViewStyle, vsIcon)
  PUBLISH_PROPERTY(TControl, TColor, Color, clWindow)
  PUBLISH_PROPERTY(TControl, bool, ParentColor, false)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
  EVENT(TAddFolderEvent, OnAddFolder)
  // The folder shown was read again because it changed on disk (a file another program or this
  // one wrote, removed or renamed): the entries, their count and the selection's index may all
  // differ from what the program last read. Not raised for the program's own Refresh or Path.
  EVENT(TNotifyEvent, OnFolderChanged)

 public:
  // The folder shown. Setting a folder that exists shows it (and moves the linked controls);
  // anything else changes nothing.
  const std::string& Path();
  void SetPath(const std::string& Value);
  // The parent of the folder shown.
  void Back();
  // Reads the folder again; the entry selected stays selected (or the one now at its place).
  void Refresh();
  TShellListItems* Items() { return &FItems; }
  int FolderCount();
  // The entry at Index (nullptr outside the list), valid until the next refresh.
  TShellFolder* Folders(int Index);
  int ItemIndex();
  void SetItemIndex(int Value);
  TShellFolder* SelectedFolder();
  // Why the folder shown could not be read; empty when it could.
  const std::string& FolderError() const { return FFolderError; }
  // The view's pictures: the thumbnailer's pending work, for tests and benchmarks.
  TThumbnailer* Thumbnailer() const { return FThumbnailer.get(); }
  // The images of the icon view and of the others, for tests.
  TShellImageList* Images(bool Large) const { return Large ? FLargeImages.get() : FSmallImages.get(); }
  // Takes the thumbnails made so far into the view (the message that says some are ready does
  // the same).
  void TakeThumbnails();

  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  friend class TShellListItems;
  friend class TShellTreeView;
  friend class TShellComboBox;

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void DblClick() override;

  // Shows Folder (normalised, existing); Tell moves the linked tree and box along.
  bool Navigate(const std::string& Folder, bool Tell);
  // Reads the folder into FEntries (filtered and sorted), keeping the selection on the entry at
  // SelectPath (or at SelectIndex when that path is gone), and fills the window. The folder shown
  // read again (SameFolder) keeps the rows in sight where they stood.
  void Reload(const std::string& SelectPath, int SelectIndex, bool SameFolder = true);
  void FillWindow(bool KeepPlace = false);
  void SortEntries();
  void Opened(const TShellFolder& Entry);
  void ShowProperties(const TShellFolder& Entry);
  void EnsureFolder();
  void ApplyViewStyle();
  void CNNotify(TMessage& Message);
  // The display information the list window asks for.
  void GetDisplayInfo(void* Info);
  int ImageFor(int Index);
  void FolderChanged();
  void PaintFolderError(void* Draw);

  // What the view knows of an entry's thumbnails; the images themselves are the lists' to keep
  // or drop.
  struct TEntryImages {
    bool SmallMade = false;
    bool LargeMade = false;
    bool SmallAsked = false;
    bool LargeAsked = false;
    bool NoThumbnail = false;
  };

  TShellListItems FItems{this};
  std::string FPath;
  std::string FFolderError;
  std::vector<TShellFolder> FEntries;
  std::vector<TEntryImages> FImages;
  int FItemIndex = -1;
  int FUpdateCount = 0;
  // The column the report is sorted by (-1: name, as Sorted says) and its direction.
  int FSortColumn = -1;
  bool FSortDescending = false;
  // Thumbnails of one folder reading carry its number, so late ones of another are dropped.
  uint32_t FGeneration = 0;
  bool FFilling = false;
  std::unique_ptr<TShellImageList> FSmallImages;
  std::unique_ptr<TShellImageList> FLargeImages;
  std::unique_ptr<TThumbnailer> FThumbnailer;
  std::unique_ptr<TFolderWatcher> FWatcher;
};

// The size column's text: "0 bytes", "1 byte", "999 bytes", "1 KB", "13 KB" (kilobytes rounded
// up).
std::string ShellSizeText(uint64_t Bytes);
// The modified column's text: the local date and time in the short formats.
std::string ShellTimeText(int64_t Seconds);
