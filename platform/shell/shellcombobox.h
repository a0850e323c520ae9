#pragma once
// TShellComboBox: the folder box of a file manager, on the class library's combo box. Its list
// holds the places its Root names and, under the place that holds it, every folder down to the
// folder shown, each indented by its depth and drawn with its icon; choosing one goes there.
// Typing a folder's full path and pressing Enter goes there too (a path that is no folder puts
// the name back). A box linked to a folder tree and a list (ShellTreeView, ShellListView;
// linking one side links both) moves them along and follows them.

#include <string>
#include <vector>

#include "platform/forms/widgets/combobox.h"
#include "platform/shell/shelllistview.h"

class TShellImageList;

class TShellComboBox : public TCustomComboBox {
  KORCAM_CLASS(TShellComboBox, TCustomComboBox)

 public:
  explicit TShellComboBox(TComponent* AOwner);
  ~TShellComboBox() override;
  void BeforeDestruction() override;

  PROPERTY(std::string, Root, "rfDesktop")
  PROPERTY(TShellListView*, ShellListView, nullptr)
  PROPERTY(TShellTreeView*, ShellTreeView, nullptr)

 public:
  // The folder shown; setting a folder that exists shows it (and moves the linked controls).
  const std::string& Path();
  void SetPath(const std::string& Folder);
  // The entries of the list: their folders and depths.
  struct TEntry {
    std::string Path;
    std::string Caption;
    std::string IconName;
    int Indent = 0;
  };
  const std::vector<TEntry>& Entries() { return FEntries; }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  friend class TShellListView;
  friend class TShellTreeView;

  void DrawItem(TCanvas* Canvas, int Index, RECT Rect, TOwnerDrawState State) override;
  void Select() override;
  bool HandleKey(WORD Key, TShiftState Shift) override;
  void Navigate(const std::string& Folder, bool Tell);
  void BuildEntries();

  std::string FPath;
  std::vector<TEntry> FEntries;
  std::unique_ptr<TShellImageList> FImages;
};
