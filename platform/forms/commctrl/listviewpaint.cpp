// The list-view window's painting: the background, the items of the update area through custom
// draw (commonnotify.h; in the report view also per sub-item when the parent asks), the window's
// own drawing of an item in each view, the report view's grid lines and column titles, and the
// drag image.

#include <algorithm>
#include <cstring>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/commctrl/listviewstate.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace listview {

namespace {

// Maps the two sentinel colour values, CLR_NONE_VALUE and CLR_DEFAULT_VALUE, to the given system
// colour and passes any other colour through unchanged.
COLORREF Resolve(COLORREF Color, int SystemColor) {
  return Color == TListViewState::CLR_NONE_VALUE || Color == TListViewState::CLR_DEFAULT_VALUE
             ? GetSysColor(SystemColor)
             : Color;
}

// Creates a brush for this one fill and deletes it straight away, so no GDI object outlives the
// call.
void FillSolid(HDC DC, const RECT& Rect, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FillRect(DC, &Rect, Brush);
  DeleteObject(Brush);
}

void DrawListImage(HIMAGELIST List, int Index, HDC DC, int X, int Y, UINT Style) {
  // A null list, a negative image index or an index past the list's count draws nothing, so items
  // with no image need no check by the caller.
  if (!List || Index < 0 || Index >= ImageList_GetImageCount(List)) return;
  ImageList_DrawEx(List, Index, DC, X, Y, 0, 0, CLR_NONE, CLR_DEFAULT, Style | ILD_TRANSPARENT);
}

// Draws an image list's image centred vertically in Box.
void DrawImageIn(HIMAGELIST List, int Index, HDC DC, const RECT& Box, UINT Style) {
  // If the icon size can't be read, nothing is drawn. Example: a 20-pixel-high box and a 16-pixel
  // icon put the image 2 pixels below Box.top.
  int Width = 0, Height = 0;
  if (!List || !ImageList_GetIconSize(List, &Width, &Height)) return;
  DrawListImage(List, Index, DC, Box.left, Box.top + (Box.bottom - Box.top - Height) / 2, Style);
}

// Text and TextBk are the colours an item is drawn with, Background is the window's fill,
// ItemState holds the CDIS_ flags sent to the parent, and Hilite marks a selected or
// drop-highlighted item.
struct TItemColours {
  COLORREF Text;
  COLORREF TextBk;
  COLORREF Background;
  UINT ItemState;
  bool Hilite;
};

// The state image is drawn only when StateRect is non-empty, with the index taken from the item's
// state-image bits.
void DrawImages(TListViewState& State, HDC DC, int Index, const TItemColours& Colours) {
  const TListViewItem& Item = State.Items[size_t(Index)];
  const RECT StateBox = StateRect(State, Index);
  if (StateBox.right > StateBox.left)
    DrawImageIn(State.StateList, int(STATEIMAGEMASKTOINDEX(Item.State)), DC, StateBox, ILD_NORMAL);
  // The icon view uses the Normal list placed at the icon rectangle's corner; every other view
  // uses the Small list centred vertically in it.
  HIMAGELIST List = ViewOf(State) == LVS_ICON ? State.Normal : State.Small;
  if (!List) return;
  const RECT Icon = ItemRect(State, Index, LVIR_ICON);
  const UINT Overlay = Item.State & LVIS_OVERLAYMASK;
  // The selected blend is used only while the window has focus; an unfocused selection draws its
  // image normally.
  const UINT Blend = (Colours.ItemState & CDIS_SELECTED) && State.Focus ? ILD_SELECTED : ILD_NORMAL;
  const int Image = ImageOf(State, Index);
  // The window and index are checked again after ImageOf, so a window destroyed or an item removed
  // during that call is not drawn.
  if (!Alive(State.Window, &State) || !ValidIndex(State, Index)) return;
  if (ViewOf(State) == LVS_ICON)
    DrawListImage(List, Image, DC, Icon.left, Icon.top, Overlay | Blend);
  else
    DrawImageIn(List, Image, DC, Icon, Overlay | Blend);
}

void DrawLabel(TListViewState& State, HDC DC, int Index, const TItemColours& Colours, RECT Label) {
  const std::string Text = TextOf(State, Index);
  // Same recheck as in DrawImages, here after TextOf.
  if (!Alive(State.Window, &State) || !ValidIndex(State, Index)) return;
  const bool Icon = ViewOf(State) == LVS_ICON;
  // Paint has already filled the background, so only a text background that differs from it is
  // filled here.
  if (Colours.TextBk != Colours.Background) FillSolid(DC, Label, Colours.TextBk);
  SetTextColor(DC, Colours.Text);
  SetBkMode(DC, TRANSPARENT);
  RECT Area = Label;
  Area.left += 2;
  Area.right -= 2;
  UINT Format = DT_NOPREFIX;
  // Icon labels are centred and wrap across lines unless LVS_NOLABELWRAP asks for one ellipsised
  // line; the other views always draw one vertically centred line.
  if (Icon)
    Format |=
        DT_CENTER | ((StyleOf(State) & LVS_NOLABELWRAP) ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_WORDBREAK);
  else
    Format |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  if (Icon) Area.top += 1;
  // The label never draws outside its rectangle (two lines of a long icon label).
  const int Saved = SaveDC(DC);
  IntersectClipRect(DC, Label.left, Label.top, Label.right, Label.bottom);
  DrawTextA(DC, Text.c_str(), int(Text.size()), &Area, Format);
  RestoreDC(DC, Saved);
}

void DrawSubItem(TListViewState& State, HDC DC, int Index, int Column, COLORREF Text) {
  const TListViewColumn& Info = State.Columns[size_t(Column)];
  const std::string Value = TextOf(State, Index, Info.SubItem);
  // The column bound is tested only after TextOf, because that call may change the columns as well
  // as the items.
  if (!Alive(State.Window, &State) || !ValidIndex(State, Index) || Column >= int(State.Columns.size()))
    return;
  RECT Cell = SubItemRect(State, Index, Column);
  // A 6-pixel margin on each side; a 10-pixel column leaves -2 pixels, so its text is skipped.
  Cell.left += 6;
  Cell.right -= 6;
  if (Cell.right <= Cell.left) return;
  UINT Format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  const int Justify = State.Columns[size_t(Column)].Format & LVCFMT_JUSTIFYMASK;
  if (Justify == LVCFMT_RIGHT)
    Format |= DT_RIGHT;
  else if (Justify == LVCFMT_CENTER)
    Format |= DT_CENTER;
  SetTextColor(DC, Text);
  SetBkMode(DC, TRANSPARENT);
  DrawTextA(DC, Value.c_str(), int(Value.size()), &Cell, Format);
}

// The window's own drawing of one item (its label and images; the report view's sub-items are
// drawn one by one by the caller).
void DrawItem(TListViewState& State, HDC DC, int Index, const TItemColours& Colours) {
  const bool Report = ViewOf(State) == LVS_REPORT;
  RECT Label = ItemRect(State, Index, LVIR_LABEL);
  // With full-row select in the report view, the whole selectable row is filled. In the list,
  // small-icon and report views the label is cut to the text's width.
  if (Report && (State.ExtendedStyle & LVS_EX_FULLROWSELECT)) {
    // The whole row takes the selection colour; the label then needs no fill of its own.
    if (Colours.TextBk != Colours.Background)
      FillSolid(DC, ItemRect(State, Index, LVIR_SELECTBOUNDS), Colours.TextBk);
  } else if (Report || ViewOf(State) == LVS_LIST || ViewOf(State) == LVS_SMALLICON) {
    // The selection covers the text, not the rest of the column.
    Label.right = std::min<LONG>(Label.right, Label.left + LabelWidth(State, Index));
  }
  DrawImages(State, DC, Index, Colours);
  // DrawImages can return early after the window or item is gone, so both are checked again before
  // the label.
  if (!Alive(State.Window, &State) || !ValidIndex(State, Index)) return;
  TItemColours LabelColours = Colours;
  // The row fill above already painted the text background, so the label is given the plain
  // background and DrawLabel does no fill of its own.
  if (Report && (State.ExtendedStyle & LVS_EX_FULLROWSELECT)) LabelColours.TextBk = Colours.Background;
  DrawLabel(State, DC, Index, LabelColours, Label);
}

LRESULT Notify(TListViewState& State, NMLVCUSTOMDRAW& Draw) {
  // The parent draws on our DC; whatever it selects is undone afterwards.
  const int Saved = SaveDC(Draw.nmcd.hdc);
  const LRESULT Result = SendNotify(State, Draw.nmcd.hdr, NM_CUSTOMDRAW);
  RestoreDC(Draw.nmcd.hdc, Saved);
  return Result;
}

// Builds the colours and CDIS_ state of one item from the window's defaults; the caller may let
// the parent change Text and TextBk afterwards.
TItemColours ColoursOf(TListViewState& State, int Index, COLORREF Foreground, COLORREF Background) {
  const TListViewItem& Item = State.Items[size_t(Index)];
  TItemColours Colours{Foreground, Resolve(State.TextBkColor, COLOR_WINDOW), Background, 0, false};
  // A default or absent text background means the label simply shows the window background.
  if (State.TextBkColor == TListViewState::CLR_DEFAULT_VALUE ||
      State.TextBkColor == TListViewState::CLR_NONE_VALUE)
    Colours.TextBk = Background;
  const bool Selected = (Item.State & LVIS_SELECTED) != 0;
  if (Selected) Colours.ItemState |= CDIS_SELECTED;
  if (Index == State.Focused && State.Focus) Colours.ItemState |= CDIS_FOCUS;
  if (Index == State.Hot) Colours.ItemState |= CDIS_HOT;
  if (!IsWindowEnabled(State.Window)) Colours.ItemState |= CDIS_DISABLED;
  const bool Drop = (Item.State & LVIS_DROPHILITED) != 0;
  // A focused selection or a drop target gets the system highlight colours; an unfocused selection
  // shows only with LVS_SHOWSELALWAYS, and then only its text background changes to the button
  // face.
  if ((Selected && State.Focus) || Drop) {
    Colours.Text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    Colours.TextBk = GetSysColor(COLOR_HIGHLIGHT);
    Colours.Hilite = true;
  } else if (Selected && (StyleOf(State) & LVS_SHOWSELALWAYS)) {
    Colours.TextBk = GetSysColor(COLOR_BTNFACE);
    Colours.Hilite = true;
  }
  // Applied last, so a disabled window greys the text even of selected items.
  if (Colours.ItemState & CDIS_DISABLED) Colours.Text = GetSysColor(COLOR_GRAYTEXT);
  return Colours;
}

void PaintHeader(TListViewState& State, HDC DC) {
  const RECT Area = ItemArea(State);
  const RECT Client = ClientRectOf(State);
  // The titles fill the strip above the item area; when the item area starts at the top, there is
  // no strip and nothing is drawn.
  if (Area.top <= 0) return;
  const RECT Strip{0, 0, Client.right, Area.top};
  FillSolid(DC, Strip, GetSysColor(COLOR_BTNFACE));
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
  int Right = 0;
  for (int Column = 0; Column < int(State.Columns.size()); ++Column) {
    const TListViewColumn& Info = State.Columns[size_t(Column)];
    const int Left = ColumnLeft(State, Column);
    RECT Title{Left, 0, Left + Info.Width, Area.top};
    // Right records each column's right edge before the visibility test, so off-screen or
    // zero-width columns still move the empty title's start.
    Right = Title.right;
    if (Title.right <= 0 || Title.left >= Client.right || Info.Width <= 0) continue;
    RECT Edge = Title;
    DrawEdge(DC, &Edge, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
    RECT Text{Title.left + 6, Title.top, Title.right - 6, Title.bottom};
    UINT Format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if ((Info.Format & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
      Format |= DT_RIGHT;
    else if ((Info.Format & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
      Format |= DT_CENTER;
    if (Text.right > Text.left) DrawTextA(DC, Info.Text.c_str(), int(Info.Text.size()), &Text, Format);
  }
  // The rest of the strip right of the last title is an empty title.
  if (Right < Client.right) {
    RECT Rest{std::max(0, Right), 0, Client.right, Area.top};
    DrawEdge(DC, &Rest, BDR_RAISEDINNER, BF_RECT | BF_SOFT);
  }
}

void PaintGridLines(TListViewState& State, HDC DC, int First, int Last) {
  const RECT Area = ItemArea(State);
  const COLORREF Line = GetSysColor(COLOR_BTNFACE);
  const int Height = RowHeight(State);
  // Lines below the last item too, so the grid fills the view as a table does.
  const int Rows = std::max(Last - First + 1, int(Area.bottom - Area.top) / Height + 1);
  HPEN Pen = CreatePen(PS_SOLID, 1, Line);
  HGDIOBJ Old = SelectObject(DC, Pen);
  // Lines follow the scroll position within a row. With ScrollY 40 and Height 17 the offset is 6,
  // so the first line falls at Area.top + 10.
  const int Top = Area.top - State.ScrollY % Height;
  for (int Row = 0; Row <= Rows; ++Row) {
    const int Y = Top + (Row + 1) * Height - 1;
    MoveToEx(DC, 0, Y, nullptr);
    LineTo(DC, ClientRectOf(State).right, Y);
  }
  for (int Column = 0; Column < int(State.Columns.size()); ++Column) {
    // Each vertical line sits on the last pixel of its column.
    const int X = ColumnLeft(State, Column) + State.Columns[size_t(Column)].Width - 1;
    MoveToEx(DC, X, Area.top, nullptr);
    LineTo(DC, X, Area.bottom);
  }
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

}  // namespace

void Paint(TListViewState& State, HDC DC, const RECT& Update) {
  HWND Window = State.Window;
  // Scroll bars are brought up to date before positions are read, since ItemRect and VisibleRange
  // depend on the scroll offsets.
  SyncScrollBars(State);
  const COLORREF Background = Resolve(State.BkColor, COLOR_WINDOW);
  const COLORREF Foreground = Resolve(State.TextColor, COLOR_WINDOWTEXT);
  const int Saved = SaveDC(DC);
  // The scope guard restores the DC on every one of the early returns below.
  const TScopeExit Restore([DC, Saved] { RestoreDC(DC, Saved); });
  SelectObject(DC, State.Font ? State.Font : GetStockObject(DEFAULT_GUI_FONT));
  FillSolid(DC, Update, Background);

  NMLVCUSTOMDRAW Draw{};
  Draw.nmcd.dwDrawStage = CDDS_PREPAINT;
  Draw.nmcd.hdc = DC;
  Draw.nmcd.rc = Update;
  const LRESULT Answer = Notify(State, Draw);
  // The parent's prepaint answer decides whether item notifications and the final postpaint are
  // sent. After any callout the window may be gone, so only Alive is checked before going on.
  if (!Alive(Window, &State)) return;

  const bool Report = ViewOf(State) == LVS_REPORT;
  const RECT Area = ItemArea(State);
  // Items never draw over the column titles.
  const int Clipped = SaveDC(DC);
  IntersectClipRect(DC, Area.left, Area.top, Area.right, Area.bottom);
  int First = 0, Last = -1;
  VisibleRange(State, First, Last);
  for (int Index = First; Index <= Last; ++Index) {
    if (!Alive(Window, &State)) return;
    if (!ValidIndex(State, Index)) break;
    RECT Bounds = ItemRect(State, Index, LVIR_BOUNDS);
    if (Report) {
      // In the report view a row counts from x = 0 to at least the item area's right edge, so an
      // update anywhere in the row repaints the item.
      Bounds.left = 0;
      Bounds.right = std::max<LONG>(Bounds.right, Area.right);
    }
    RECT Overlap{};
    if (!IntersectRect(&Overlap, &Bounds, &Update)) continue;
    TItemColours Colours = ColoursOf(State, Index, Foreground, Background);
    LRESULT ItemAnswer = CDRF_DODEFAULT;
    if (Answer & CDRF_NOTIFYITEMDRAW) {
      Draw = NMLVCUSTOMDRAW{};
      Draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      Draw.nmcd.hdc = DC;
      Draw.nmcd.rc = Bounds;
      Draw.nmcd.dwItemSpec = DWORD_PTR(Index);
      Draw.nmcd.uItemState = Colours.ItemState;
      Draw.nmcd.lItemlParam = State.Items[size_t(Index)].Param;
      Draw.clrText = Colours.Text;
      Draw.clrTextBk = Colours.TextBk;
      ItemAnswer = Notify(State, Draw);
      if (!Alive(Window, &State)) return;
      if (!ValidIndex(State, Index)) break;
      Colours.Text = Draw.clrText;
      // The parent may change the colours in the item prepaint; they apply to the label and to
      // full-row highlighted sub-items.
      Colours.TextBk = Draw.clrTextBk;
    }
    if (!(ItemAnswer & CDRF_SKIPDEFAULT)) {
      DrawItem(State, DC, Index, Colours);
      if (!Alive(Window, &State)) return;
      if (!ValidIndex(State, Index)) break;
      for (int Column = 1; Report && Column < int(State.Columns.size()); ++Column) {
        // Sub-items take the highlight text colour only when the whole row is highlighted;
        // otherwise they keep the window's text colour.
        COLORREF SubText =
            Colours.Hilite && (State.ExtendedStyle & LVS_EX_FULLROWSELECT) ? Colours.Text : Foreground;
        if (ItemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
          // Reuses the item-stage structure, so dwItemSpec, uItemState, lItemlParam and hdc stay
          // as they were for the item.
          Draw.nmcd.dwDrawStage = CDDS_SUBITEM | CDDS_ITEMPREPAINT;
          Draw.nmcd.rc = SubItemRect(State, Index, Column);
          Draw.iSubItem = Column;
          Draw.clrText = SubText;
          const LRESULT SubAnswer = Notify(State, Draw);
          if (!Alive(Window, &State)) return;
          if (!ValidIndex(State, Index) || Column >= int(State.Columns.size())) break;
          // A sub-item skipped by the parent is not drawn, and the remaining columns go on as
          // usual.
          if (SubAnswer & CDRF_SKIPDEFAULT) continue;
          SubText = Draw.clrText;
        }
        DrawSubItem(State, DC, Index, Column, SubText);
        if (!Alive(Window, &State)) return;
        if (!ValidIndex(State, Index)) break;
      }
      if (!ValidIndex(State, Index)) break;
      if (Colours.ItemState & CDIS_FOCUS) {
        // The focus rectangle follows the highlight: the label in the icon view, the whole row
        // with full-row select, otherwise the label cut to its text width.
        const RECT Focus = ItemRect(State, Index, ViewOf(State) == LVS_ICON ? LVIR_LABEL : LVIR_SELECTBOUNDS);
        RECT Box = Focus;
        if (ViewOf(State) != LVS_ICON && !(Report && (State.ExtendedStyle & LVS_EX_FULLROWSELECT))) {
          Box = ItemRect(State, Index, LVIR_LABEL);
          Box.right = std::min<LONG>(Box.right, Box.left + LabelWidth(State, Index));
        }
        DrawFocusRect(DC, &Box);
      }
    }
    // The item postpaint is sent even when the parent skipped the default drawing.
    if (ItemAnswer & CDRF_NOTIFYPOSTPAINT) {
      Draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      Draw.nmcd.hdc = DC;
      Draw.nmcd.rc = Bounds;
      Draw.iSubItem = 0;
      Notify(State, Draw);
      if (!Alive(Window, &State)) return;
    }
  }
  // Grid lines are drawn inside the item-area clip, over the items. The clip is then removed so
  // the header can draw above the item area.
  if (Report && (State.ExtendedStyle & LVS_EX_GRIDLINES)) PaintGridLines(State, DC, First, Last);
  RestoreDC(DC, Clipped);
  if (Report) PaintHeader(State, DC);
  if (Answer & CDRF_NOTIFYPOSTPAINT) {
    Draw = NMLVCUSTOMDRAW{};
    Draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
    Draw.nmcd.hdc = DC;
    Draw.nmcd.rc = Update;
    Notify(State, Draw);
  }
}

HIMAGELIST CreateDragImage(TListViewState& State, int Index) {
  const RECT Bounds = ItemRect(State, Index, LVIR_SELECTBOUNDS);
  // At least 1 x 1 pixel, so an empty item rectangle still yields a bitmap and an image list.
  const int Width = std::max<int>(1, Bounds.right - Bounds.left);
  const int Height = std::max<int>(1, Bounds.bottom - Bounds.top);
  const COLORREF Background = Resolve(State.BkColor, COLOR_WINDOW);
  HDC Screen = GetDC(nullptr);
  HDC DC = CreateCompatibleDC(Screen);
  HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Width, Height);
  ReleaseDC(nullptr, Screen);
  HGDIOBJ OldBitmap = SelectObject(DC, Bitmap);
  HGDIOBJ OldFont = SelectObject(DC, State.Font ? State.Font : GetStockObject(DEFAULT_GUI_FONT));
  FillSolid(DC, RECT{0, 0, Width, Height}, Background);
  // The item as it looks unselected, moved to the bitmap's corner.
  SetViewportOrgEx(DC, -Bounds.left, -Bounds.top, nullptr);
  TItemColours Colours{Resolve(State.TextColor, COLOR_WINDOWTEXT), Background, Background, 0, false};
  DrawItem(State, DC, Index, Colours);
  SetViewportOrgEx(DC, 0, 0, nullptr);
  SelectObject(DC, OldFont);
  // The bitmap is deselected before it is handed to the image list and deleted.
  SelectObject(DC, OldBitmap);
  DeleteDC(DC);
  HIMAGELIST List = ImageList_Create(Width, Height, ILC_COLOR24 | ILC_MASK, 1, 1);
  // Pixels in the background colour become the mask, so only the drawn item shows when dragged.
  // Nothing here keeps the returned list.
  ImageList_AddMasked(List, Bitmap, Background);
  DeleteObject(Bitmap);
  return List;
}

}  // namespace listview
