#pragma once
// TShellTreeView: folders as a tree in the common controls' tree-view window
// (platform/forms/commctrl/treeviewwindow.h). At the top stand the places its Root names (for the
// desktop: Home, the desktop, pictures and videos folders, and the file system), each at level
// 0; a folder's sub-folders are read when it is first opened, and an expand button shows only
// where a folder has sub-folders. With AutoRefresh the opened folders are watched, so folders
// another program makes or removes appear and go without a refresh (a selected folder that goes
// gives the selection to the folder above it).
//
// Path selects a folder, opening the folders down to it (under the place nearest to it: a folder
// in the home folder appears under Home). The selection, made by the user or by Path, moves the
// linked list (ShellListView) and folder box (ShellComboBox) to it; linking one side links both.
// The model of folders lives in the control, so the window may be made again at any time.

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/core/wincontrol.h"
#include "platform/shell/shelllistview.h"

class TFolderWatcher;
struct TTreeViewItem;

class TShellTreeView : public TWinControl {
  KORCAM_CLASS(TShellTreeView, TWinControl)

 public:
  explicit TShellTreeView(TComponent* AOwner);
  ~TShellTreeView() override;
  void BeforeDestruction() override;

  PROPERTY(std::string, Root, "rfDesktop")
  PROPERTY(bool, AutoRefresh, true)
  PROPERTY(TBorderStyle, BorderStyle, bsSingle)
  PROPERTY(bool, HideSelection, true)
  PROPERTY(TShellObjectTypes, ObjectTypes, otFolders)
  PROPERTY(TShellComboBox*, ShellComboBox, nullptr)
  PROPERTY(TShellListView*, ShellListView, nullptr)
  PUBLISH_PROPERTY(TControl, TColor, Color, clWindow)
  PUBLISH_PROPERTY(TControl, bool, ParentColor, false)
  PUBLISH_PROPERTY(TWinControl, bool, TabStop, true)
  EVENT(TAddFolderEvent, OnAddFolder)

 public:
  // The full path of the selected folder; empty while none is selected.
  const std::string& Path() const;
  // Selects Folder when it exists (opening the folders down to it); anything else changes
  // nothing.
  void SetPath(const std::string& Folder);
  // The selected folder (its Level: 0 for a place at the top), or nullptr.
  TShellFolder* SelectedFolder() const;
  // Reads every opened folder again.
  void Refresh();
  // The most folders the keypad's star shows below the folder it opens (the nearest first).
  static constexpr int StarFolderLimit = 2000;

  // The top entries (the places), and the sub-folders of the folders opened so far, as paths
  // indented two blanks a level, for tests: "Home\n  Pictures\n".
  std::string Outline() const;

  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  friend class TShellListView;
  friend class TShellComboBox;

  struct TNode {
    TShellFolder Folder;
    TNode* Parent = nullptr;
    std::vector<std::unique_ptr<TNode>> Children;
    TTreeViewItem* Item = nullptr;
    bool Filled = false;
    bool Expanded = false;
    int HasChildren = -1;  // -1: not looked at yet
    std::string IconName;
  };

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

  void EnsureRoots();
  // Reads a node's sub-folders (keeping the nodes of those still there) and shows them.
  void Fill(TNode* Node);
  void InsertItem(TNode* Node);
  void InsertChildren(TNode* Node);
  void SortItems(TNode* Node);
  void Select(TNode* Node, bool Tell);
  void ExpandNode(TNode* Node);
  // Opens Node and the folders below it on the same file system, nearest first and up to
  // StarFolderLimit of them shown, leaving links closed.
  void ExpandAll(TNode* Node);
  int ImageOf(const TNode* Node, bool Selected);
  TNode* NodeOf(TTreeViewItem* Item) const;
  TNode* FindNode(const std::string& Path) const;
  void Unwatch(TNode* Node);
  void CNNotify(TMessage& Message);
  void FoldersChanged();

  std::vector<std::unique_ptr<TNode>> FRoots;
  TNode* FSelected = nullptr;
  bool FFilling = false;
  // The keypad's star was a command: its character is no search.
  bool FSkipStar = false;
  std::unique_ptr<class TShellImageList> FImages;
  std::unique_ptr<TFolderWatcher> FWatcher;
  static const std::string FNoPath;
};
