#pragma once
// TMainMenu: the menu bar of a form. The form that shows it (its Menu) gives it a row above the
// client area, in the window's frame, where the titles of the top-level items stand side by side.
//
// A click on a title, or Alt with the title's '&' letter, drops its items down below it as a
// menu (see TPopupMenu for how a showing menu is driven); Left and Right at the menu's edge, or
// the mouse on another title, move to the neighbouring menu. The title's own OnClick runs before
// its menu drops down, so it can bring its items up to date. A picked item's OnClick runs after
// the menu has closed.
//
// The shortcut of an item works while the form is active, whether or not the menu shows: the
// item's parents are clicked first (from the top, as when the menu is opened), then the item runs
// when it is still enabled and everything above it is visible. A shortcut that ran uses the key
// up; one whose item is disabled leaves the key to the focused control.

#include <vector>

#include "platform/forms/widgets/menus.h"

class TCustomImageList;

class TMainMenu : public TComponent {
  KORCAM_CLASS(TMainMenu, TComponent)

 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;

  PLAIN_PROPERTY(TMenuAutoFlag, AutoHotkeys, maAutomatic)
  // Pictures of the items (ImageIndex), drawn in the drop-down menus.
  PROPERTY(TCustomImageList*, Images, nullptr)

 public:
  // The root item; the titles are its children.
  TMenuItem* Items() const { return FItems.get(); }

  // The window the bar is shown in (set by the form), or nullptr.
  HWND WindowHandle() const { return FWindow; }
  void SetWindowHandle(HWND Value) { FWindow = Value; }
  // The bar's height in the frame.
  static int BarHeight();
  // The bar's rectangle in window coordinates (empty without a window).
  RECT BarRect() const;
  // The titles' rectangles in window coordinates, one per top-level item (empty when hidden).
  std::vector<RECT> TitleRects() const;
  // The visible title at a screen point, or -1.
  int TitleAt(POINT Screen) const;
  // Draws the bar into the window's frame.
  void PaintBar();
  // Asks the window to lay its frame out again (after titles came or went).
  void Changed();

  // Drops down the menu of the top-level item Index and tracks it (and its neighbours) until it
  // closes; the picked item is clicked then.
  void DropDown(int Index);
  // The menu that shows now (tests look at it), or nullptr.
  TPopupMenuWindow* Showing() const { return FShowing; }
  // The title whose menu is down, or -1.
  int DroppedIndex() const { return FDropped; }
  // Runs the item whose shortcut Key is (see above); true when one ran. Alt with the '&' letter
  // of a visible title drops that menu down.
  bool IsShortCut(TShortCut Key);
  // The item (at any depth) whose Command is Value, or nullptr.
  TMenuItem* FindItem(UINT Value) const { return FItems->FindByCommand(Value); }

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The next visible, enabled title from Index in Step direction (wrapping), or -1.
  int NextTitle(int Index, int Step) const;

  std::unique_ptr<TMenuItem> FItems;
  HWND FWindow = nullptr;
  TPopupMenuWindow* FShowing = nullptr;
  int FDropped = -1;
};
