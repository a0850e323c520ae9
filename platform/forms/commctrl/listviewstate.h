#pragma once
// The inside of the list-view window (listviewwindow.h), shared by its files: the item and column
// records, the state kept beside each window, and the steps the message handlers are made of.
// Nothing outside listview*.cpp includes this.

#include <string>
#include <vector>

#include "platform/forms/commctrl/listviewwindow.h"

class TEdit;

// One text of an item: its own, or asked from the parent when it is a callback text.
struct TListViewText {
  std::string Text;
  bool Callback = false;
};

struct TListViewItem {
  TListViewText Label;
  // The texts of columns 1, 2, ... (shorter than the column count: the rest are empty).
  std::vector<TListViewText> SubItems;
  int Image = 0;
  UINT State = 0;
  LPARAM Param = 0;
  int Indent = 0;
  // The label's width + 4, -1 until measured (a new text or font forgets it).
  int TextWidth = -1;
};

struct TListViewColumn {
  std::string Text;
  int Format = LVCFMT_LEFT;
  int Width = 60;
  int SubItem = 0;
};

// What a view lays out, in client coordinates before scrolling.
struct TListViewLayout {
  int RowHeight = 0;     // report, list, small icon
  int HeaderHeight = 0;  // report
  int CellWidth = 0;     // list (column width), small icon, icon
  int CellHeight = 0;
  int PerLine = 1;  // items per row (icon views) or per column (list)
};

// The state lives in the namespace of the steps below, so that the steps both views share
// (viewwindow.h) find this view's own by its type.
namespace listview {

struct TListViewState {
  HWND Window = nullptr;
  std::vector<TListViewItem> Items;
  std::vector<TListViewColumn> Columns;
  DWORD ExtendedStyle = 0;

  int Focused = -1;
  int SelectionMark = -1;
  int Hot = -1;

  HIMAGELIST Normal = nullptr;
  HIMAGELIST Small = nullptr;
  HIMAGELIST StateList = nullptr;
  // The check-box list LVS_EX_CHECKBOXES makes (owned; the state list until another is set).
  HIMAGELIST CheckList = nullptr;
  COLORREF BkColor = CLR_DEFAULT_VALUE;
  COLORREF TextColor = CLR_DEFAULT_VALUE;
  COLORREF TextBkColor = CLR_DEFAULT_VALUE;
  HFONT Font = nullptr;
  // A memory DC with the font selected, for measuring; the font's height (-1: not measured).
  HDC MeasureDC = nullptr;
  int TextHeight = -1;
  bool Redraw = true;
  bool Focus = false;

  // Icon spacing set by LVM_SETICONSPACING (0: the default); list column width (0: widest).
  int IconSpacingX = 0, IconSpacingY = 0;
  int ListColumnWidth = 0;
  // The widest label of every item (+ images), -1 when it must be measured again.
  int WidestItem = -1;

  // Scrolling, in client pixels (report rows and list columns snap to whole rows and columns).
  int ScrollX = 0;
  int ScrollY = 0;
  bool UpdatingScrollBars = false;
  bool ScrollBarsDirty = true;

  // The column title pressed (its click comes with the release over it), or -1.
  int PressedColumn = -1;
  // The edge between two column titles being dragged (the column on its left), or -1.
  int SizingColumn = -1;
  int SizingStart = 0;
  int SizingWidth = 0;

  // Label editing.
  TEdit* Edit = nullptr;
  int EditItem = -1;
  bool EndingEdit = false;
  int PendingEdit = -1;

  // Typing to find an item.
  std::string Search;
  uint64_t SearchTick = 0;

  static constexpr COLORREF CLR_NONE_VALUE = 0xFFFFFFFF;
  static constexpr COLORREF CLR_DEFAULT_VALUE = 0xFF000000;
};

// The window's state (made on first use, dropped with WM_NCDESTROY); nullptr for a window that
// is not a list view.
TListViewState* StateOf(HWND Window);
TListViewState& CreateState(HWND Window);
void DropState(HWND Window);
bool Alive(HWND Window, const TListViewState* State);
bool ValidIndex(const TListViewState& State, int Index);
DWORD StyleOf(const TListViewState& State);
DWORD ViewOf(const TListViewState& State);

// ---- the model (listviewwindow.cpp) ----
// Column 0's text of the item, or a sub-item's, asking the parent for a callback text.
std::string TextOf(TListViewState& State, int Index, int SubItem = 0);
int ImageOf(TListViewState& State, int Index);
LRESULT SendNotify(TListViewState& State, NMHDR& Header, UINT Code);
// Changes the bits of Mask of item Index (every item for -1) with LVN_ITEMCHANGING (which may
// refuse) and LVN_ITEMCHANGED; TRUE when done. The focus and selection mark follow.
BOOL ChangeState(TListViewState& State, int Index, UINT NewState, UINT Mask);
int SelectedCount(const TListViewState& State);
// Makes Index the only selected item, focused, and the selection mark.
void SelectOnly(TListViewState& State, int Index);
int NextItem(TListViewState& State, int Start, UINT Flags);
// Sends a plain NM_ notification with the item under the point.
void NotifyItemActivate(TListViewState& State, UINT Code, int Index, POINT Point);

// ---- geometry (listviewlayout.cpp) ----
HDC MeasureDC(TListViewState& State);
void ForgetMeasurements(TListViewState& State);
int TextHeight(TListViewState& State);
TListViewLayout Layout(TListViewState& State);
int RowHeight(TListViewState& State);
// The icon view's cell, and the small icon view's cell width.
SIZE IconSpacing(TListViewState& State);
int SmallCellWidth(TListViewState& State);
// The widest item of the small-image views (state image, image, gap and label).
int WidestItem(TListViewState& State);
RECT ClientRectOf(const TListViewState& State);
// The client area under the report header.
RECT ItemArea(TListViewState& State);
int LabelWidth(TListViewState& State, int Index);
int SmallImageWidth(TListViewState& State);
int StateImageWidth(TListViewState& State, int Index);
// The whole cell or row of the item (LVIR_BOUNDS), its image (LVIR_ICON), its label
// (LVIR_LABEL) or image and label (LVIR_SELECTBOUNDS), in client coordinates.
RECT ItemRect(TListViewState& State, int Index, int Part);
// The state image's rectangle (empty when the item has none).
RECT StateRect(TListViewState& State, int Index);
// A sub-item's cell in the report view (column 0: the part right of the images).
RECT SubItemRect(TListViewState& State, int Index, int SubItem);
// Column Column's left edge in client coordinates (report view).
int ColumnLeft(TListViewState& State, int Column);
UINT HitTest(TListViewState& State, POINT Point, int& Index, int* SubItem = nullptr);
// The column title under the point, and whether the point is on the sizing edge at its right.
int HeaderHitTest(TListViewState& State, POINT Point, bool& OnEdge);
// The items shown (partly) in the client area, first and last index (Last < First: none).
void VisibleRange(TListViewState& State, int& First, int& Last);
int CountPerPage(TListViewState& State);
int TopIndex(TListViewState& State);
void EnsureVisible(TListViewState& State, int Index, bool PartialOk);
// Scrolls to the given pixel offsets (clamped; report rows and list columns snap).
void ScrollTo(TListViewState& State, int X, int Y);
void ScrollBy(TListViewState& State, int DX, int DY);
// The content's size in client pixels (items area), for scroll ranges and LVM_GETVIEWRECT.
SIZE ContentSize(TListViewState& State);
void UpdateScrollBars(TListViewState& State);
void SyncScrollBars(TListViewState& State);
void Scroll(TListViewState& State, int Bar, WORD Code, int Track);
void InvalidateItem(TListViewState& State, int Index);
void InvalidateAll(TListViewState& State);
// Something that changes the widths of items (a text, an image list, the font) happened.
void WidthsChanged(TListViewState& State);
// The neighbour of Index a key moves to (VK_UP ... VK_NEXT, VK_HOME, VK_END) in this view.
int NeighbourFor(TListViewState& State, int Index, WPARAM Key);

// ---- painting (listviewpaint.cpp) ----
void Paint(TListViewState& State, HDC DC, const RECT& Update);
HIMAGELIST CreateDragImage(TListViewState& State, int Index);

// ---- input (listviewinput.cpp) ----
void MouseDown(TListViewState& State, UINT Message, WPARAM Keys, POINT Point);
void RightMouseDown(TListViewState& State, POINT Point);
void MouseMove(TListViewState& State, WPARAM Keys, POINT Point);
void MouseUp(TListViewState& State, POINT Point);
void KeyDown(TListViewState& State, WPARAM Key);
void Char(TListViewState& State, WPARAM Code);
void Timer(TListViewState& State, UINT_PTR Id);
HWND EditLabel(TListViewState& State, int Index);
BOOL EndEditLabel(TListViewState& State, bool Cancel);

// Timer of the delayed label edit.
constexpr UINT_PTR EditTimerId = 0x7E02;

}  // namespace listview
