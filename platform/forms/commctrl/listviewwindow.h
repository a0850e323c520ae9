#pragma once
// The list-view window of the common controls (window class "SysListView32"), drawn by us: a
// flat list of items, each with a text, an image, a state image, an overlay, an indent, an
// application value, state bits and the texts of further columns (sub-items). It shows them in
// one of four views, chosen by the style's LVS_TYPEMASK bits:
// - LVS_ICON: large images (the normal image list) in a grid of cells, the label centred below
//   the image, wrapped on at most two lines (the focused item shows its whole label);
// - LVS_SMALLICON: small images with the label on their right, in rows of equal cells;
// - LVS_LIST: the same items in columns, top to bottom, scrolled sideways;
// - LVS_REPORT: one row per item with the columns side by side under a header of column titles.
// It answers the LVM_ messages (items, sub-item texts, columns, image lists, states, the next
// item in a relation, finding, sorting, hit testing, item and sub-item rectangles, scrolling,
// label editing, drag image, colours), and tells its parent what happens through WM_NOTIFY (LVN_
// and NM_ codes): item changes (which the parent may refuse), insertion and deletion, column
// clicks, the start of a drag, label editing, activation, key presses and the requests for
// callback texts and images (LVN_GETDISPINFO) of items inserted with LPSTR_TEXTCALLBACK or
// I_IMAGECALLBACK. Items are painted through custom draw (commonnotify.h).
//
// Geometry (the window chooses it; the hit test, the item rectangles and the painting agree on
// every number below):
// - Row height (report, list and small icon views): the font's height + 3, at least the small
//   and state images' heights + 2. The report view's header is the font's height + 8 high
//   (none with LVS_NOCOLUMNHEADER); row r lies at y = header + (r - top index) * row height.
// - From an item's left edge in those views: its indent (iIndent small-image widths, report view
//   only), the state image (when the state list exists and the item's state image index is above
//   0), the small image (when the small list exists) and a 2-pixel gap, then the label: the text's
//   width + 4. In the report view column 0 holds this; sub-items are drawn 6 pixels inside their
//   columns, aligned as the column's format says.
// - List view: the items fill columns from the top; a column holds as many rows as fit (at least
//   one) and is as wide as the widest item (LVM_SETCOLUMNWIDTH fixes another width).
// - Small icon view: cells as wide as the widest item + 8, as many per row as fit (at least one).
// - Icon view: cells of the icon spacing (LVM_SETICONSPACING; by default the image's width + 43
//   by the image's height + two text lines + 10): the image centred 2 pixels below the cell's
//   top, the label 4 pixels under the image, at most the cell's width - 4.
// - Hit test: LVHT_ONITEMSTATEICON, LVHT_ONITEMICON, LVHT_ONITEMLABEL over the state image,
//   the image and the label; with LVS_EX_FULLROWSELECT the rest of a report row counts as the
//   label. Elsewhere inside the client area LVHT_NOWHERE; outside it LVHT_ABOVE, _BELOW,
//   _TOLEFT, _TORIGHT.
//
// Behaviour a user relies on: a left click on an item selects it (Ctrl toggles it into the
// selection, Shift selects the range from the selection mark, both unless LVS_SINGLESEL) after
// a drag detection (moving the pointer 4 pixels with the button held starts a drag,
// LVN_BEGINDRAG); a click elsewhere clears the selection; a click on the only selected item's
// label with LVS_EDITLABELS starts editing after the double-click time; a double click
// activates (NM_DBLCLK, then LVN_ITEMACTIVATE). A right press is followed to its release: then
// NM_RCLICK, or LVN_BEGINRDRAG when the pointer moved on an item. Keys move the focus and the
// selection as the view lays the items out (arrows, Home, End, Page Up and Down; Ctrl moves the
// focus alone and Ctrl+Space toggles it, Shift extends), F2 edits, Enter activates, typed
// characters select the next item whose text starts with them (characters typed within a second
// add up). A click on a column title tells LVN_COLUMNCLICK (not with LVS_NOSORTHEADER);
// dragging the edge between two titles sizes the column on its left.
//
// Items are kept in an array: an index is valid until an insertion or deletion before it. Every
// message checks the indexes it is given and answers FALSE, -1 or 0 for one outside the list.

#include <cstdint>

#include "platform/forms/commctrl/commonnotify.h"
#include "platform/rtl/wintypes.h"
#include "platform/user/winuser.h"

inline constexpr const char* WC_LISTVIEWA = "SysListView32";
inline constexpr const char* WC_LISTVIEW = WC_LISTVIEWA;

// Styles.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE).
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// LVITEM masks.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIF_INDENT = 0x0010;
constexpr UINT LVIF_DI_SETITEM = 0x1000;

// Item states. The state image index lives in bits 12..15, the overlay index in bits 8..11.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

// LVM_GETNEXTITEM relations and states.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_CUT = 0x0004;
constexpr UINT LVNI_DROPHILITED = 0x0008;
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;
constexpr UINT LVNI_TOLEFT = 0x0400;
constexpr UINT LVNI_TORIGHT = 0x0800;

// LVM_GETITEMRECT and LVM_GETSUBITEMRECT parts.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// Hit-test results. As on the platform, LVHT_ABOVE shares its bit with LVHT_ONITEMSTATEICON:
// a result with an item is about the item.
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

// Columns.
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;
// LVM_SETCOLUMNWIDTH: fit the widest text of the column (AUTOSIZE), or that and the title
// (AUTOSIZE_USEHEADER; the last column then reaches the client area's right edge).
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// Image lists.
constexpr WPARAM LVSIL_NORMAL = 0;
constexpr WPARAM LVSIL_SMALL = 1;
constexpr WPARAM LVSIL_STATE = 2;

// LVM_FINDITEM.
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVFI_WRAP = 0x0020;

// Messages.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEMA = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_GETSTRINGWIDTHA = LVM_FIRST + 17;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_EDITLABELA = LVM_FIRST + 23;
constexpr UINT LVM_GETEDITCONTROL = LVM_FIRST + 24;
constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_CREATEDRAGIMAGE = LVM_FIRST + 33;
constexpr UINT LVM_GETVIEWRECT = LVM_FIRST + 34;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_GETORIGIN = LVM_FIRST + 41;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_GETITEMSPACING = LVM_FIRST + 51;
constexpr UINT LVM_SETICONSPACING = LVM_FIRST + 53;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_SETHOTITEM = LVM_FIRST + 60;
constexpr UINT LVM_GETHOTITEM = LVM_FIRST + 61;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_SORTITEMSEX = LVM_FIRST + 81;
constexpr UINT LVM_CANCELEDITLABEL = LVM_FIRST + 179;
constexpr UINT LVM_GETITEM = LVM_GETITEMA;
constexpr UINT LVM_SETITEM = LVM_SETITEMA;
constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMA;
constexpr UINT LVM_FINDITEM = LVM_FINDITEMA;
constexpr UINT LVM_GETSTRINGWIDTH = LVM_GETSTRINGWIDTHA;
constexpr UINT LVM_EDITLABEL = LVM_EDITLABELA;
constexpr UINT LVM_GETCOLUMN = LVM_GETCOLUMNA;
constexpr UINT LVM_SETCOLUMN = LVM_SETCOLUMNA;
constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNA;
constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTA;
constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTA;

// Notifications (WM_NOTIFY codes). The window sends the ANSI (UTF-8) ones.
constexpr UINT LVN_FIRST = UINT(0) - 100;
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_BEGINLABELEDITA = LVN_FIRST - 5;
constexpr UINT LVN_ENDLABELEDITA = LVN_FIRST - 6;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
constexpr UINT LVN_BEGINRDRAG = LVN_FIRST - 11;
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
constexpr UINT LVN_GETDISPINFOA = LVN_FIRST - 50;
constexpr UINT LVN_SETDISPINFOA = LVN_FIRST - 51;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;
constexpr UINT LVN_BEGINLABELEDIT = LVN_BEGINLABELEDITA;
constexpr UINT LVN_ENDLABELEDIT = LVN_ENDLABELEDITA;
constexpr UINT LVN_GETDISPINFO = LVN_GETDISPINFOA;
constexpr UINT LVN_SETDISPINFO = LVN_SETDISPINFOA;

// Custom-draw stage of a sub-item (with CDDS_ITEMPREPAINT), asked for by CDRF_NOTIFYSUBITEMDRAW
// (the same bit as CDRF_NOTIFYITEMDRAW, given in the item's answer).
constexpr DWORD CDDS_SUBITEM = 0x00020000;

struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;  // UTF-8; LPSTR_TEXTCALLBACK for a callback text
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
using LVITEM = LVITEMA;
using LPLVITEM = LVITEMA*;

struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
using LVCOLUMN = LVCOLUMNA;

struct LVHITTESTINFO {
  POINT pt;      // in: client coordinates
  UINT flags;    // out: LVHT_ flags
  int iItem;     // out: -1 for none
  int iSubItem;  // out (LVM_SUBITEMHITTEST): the column under the point, report view
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

struct LVFINDINFOA {
  UINT flags;     // LVFI_
  LPCSTR psz;     // LVFI_STRING: the text (ASCII case-insensitive; with LVFI_PARTIAL a prefix)
  LPARAM lParam;  // LVFI_PARAM
  POINT pt;
  UINT vkDirection;
};
using LVFINDINFO = LVFINDINFOA;

// The comparison of LVM_SORTITEMS (the items' application values) and LVM_SORTITEMSEX (their
// indexes before the sort); negative when the first goes first.
using PFNLVCOMPARE = int (*)(LPARAM Item1, LPARAM Item2, LPARAM ParamSort);

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;  // LVIF_ bits of what changes
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// NM_CLICK, NM_DBLCLK, NM_RCLICK and LVN_ITEMACTIVATE.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;  // LVKF_ of the keys held
};
constexpr UINT LVKF_ALT = 0x0001;
constexpr UINT LVKF_CONTROL = 0x0002;
constexpr UINT LVKF_SHIFT = 0x0004;

// LVN_GETDISPINFO (fill what item.mask asks: the text into pszText, at most cchTextMax bytes
// with the terminator; the image), LVN_SETDISPINFO, and the label editing notifications
// (LVN_ENDLABELEDIT: pszText is the edited text, nullptr when cancelled; answer TRUE to keep it).
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
using NMLVDISPINFO = NMLVDISPINFOA;

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};

struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;  // dwItemSpec: the item's index
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

// The window procedure of the class. A control that wraps the list view makes it the default
// procedure of its own window class (the class library's subclassing); the state of the window
// lives beside it and goes with WM_NCDESTROY.
LRESULT ListViewWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
// Registers "SysListView32" once (the common controls' list-view classes).
void InitListViewClass();

// A few of the common controls' helper macros, as functions.
int ListView_InsertItem(HWND Window, const LVITEMA* Item);
BOOL ListView_DeleteItem(HWND Window, int Index);
BOOL ListView_DeleteAllItems(HWND Window);
BOOL ListView_GetItem(HWND Window, LVITEMA* Item);
BOOL ListView_SetItem(HWND Window, const LVITEMA* Item);
int ListView_GetItemCount(HWND Window);
int ListView_GetNextItem(HWND Window, int Start, UINT Flags);
// Sets the bits of Mask to those of State (index -1: every item).
BOOL ListView_SetItemState(HWND Window, int Index, UINT State, UINT Mask);
UINT ListView_GetItemState(HWND Window, int Index, UINT Mask);
BOOL ListView_SetItemText(HWND Window, int Index, int SubItem, const char* Text);
int ListView_InsertColumn(HWND Window, int Index, const LVCOLUMNA* Column);
BOOL ListView_SetColumnWidth(HWND Window, int Column, int Width);
int ListView_GetColumnWidth(HWND Window, int Column);
BOOL ListView_GetItemRect(HWND Window, int Index, RECT* Rect, int Part);
int ListView_HitTest(HWND Window, LVHITTESTINFO* Info);
BOOL ListView_EnsureVisible(HWND Window, int Index, BOOL PartialOk);
int ListView_GetTopIndex(HWND Window);
HIMAGELIST ListView_SetImageList(HWND Window, HIMAGELIST List, WPARAM Which);
DWORD ListView_SetExtendedListViewStyle(HWND Window, DWORD Style);
BOOL ListView_SortItems(HWND Window, PFNLVCOMPARE Compare, LPARAM Param);
