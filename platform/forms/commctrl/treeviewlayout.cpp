// The tree-view window's geometry: rows, item rectangles, the hit test and scrolling. The
// numbers are the ones treeviewwindow.h gives; painting and input ask here, so the three agree.

#include <algorithm>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/commctrl/treeviewstate.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

namespace treeview {

namespace {

// Gives root-level items one extra indent column when TVS_LINESATROOT comes with lines or buttons,
// and 0 otherwise. For example, with Indent 19 a level-0 item starts at x 19 with that column and
// at 0 without it.
int ButtonColumns(const TTreeViewState& State) {
  const DWORD Style = StyleOf(State);
  return (Style & TVS_LINESATROOT) && (Style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
}

// Returns 0 when there is no list or the size query fails, so a missing image list takes no
// height.
int ListHeight(HIMAGELIST List) {
  int Width = 0, Height = 0;
  return List && ImageList_GetIconSize(List, &Width, &Height) ? Height : 0;
}

int ListWidth(HIMAGELIST List) {
  int Width = 0, Height = 0;
  return List && ImageList_GetIconSize(List, &Width, &Height) ? Width : 0;
}

// Keeps the last page full. With 50 rows and 12 fully visible rows, MaxTop is 50 - 12 = 38. Using
// max(1, Full) keeps a window shorter than one row from scrolling past the last row. Content
// narrower than the client pins ScrollX to 0.
void ClampScroll(TTreeViewState& State) {
  const int Full = VisibleRowCount(State, false);
  const int MaxTop = std::max(0, int(State.Rows.size()) - std::max(1, Full));
  State.TopRow = std::clamp(State.TopRow, 0, MaxTop);
  const RECT Client = ClientRectOf(State);
  const int MaxX = std::max(0, State.ContentWidth - int(Client.right));
  State.ScrollX = std::clamp(State.ScrollX, 0, MaxX);
}

// The widest row's right edge, unscrolled.
int MeasureContent(TTreeViewState& State) {
  int Widest = 0;
  for (TTreeViewItem* Item : State.Rows) {
    const int Right = ItemStart(State, Item) + State.ScrollX + StateImageWidth(State, Item) +
                      ImageWidth(State) + TextWidth(State, Item);
    Widest = std::max(Widest, Right);
  }
  return Widest;
}

}  // namespace

// Made on first use and kept in State. The font is selected only when the DC is created, so a new
// font takes effect only after ForgetMeasurements drops the DC.
HDC MeasureDC(TTreeViewState& State) {
  if (!State.MeasureDC) {
    State.MeasureDC = CreateCompatibleDC(nullptr);
    SelectObject(State.MeasureDC, State.Font ? State.Font : GetStockObject(DEFAULT_GUI_FONT));
  }
  return State.MeasureDC;
}

// Dropping the DC makes the next MeasureDC select the current font. The -1 values make ItemHeight
// and each TextWidth measure again when next asked.
void ForgetMeasurements(TTreeViewState& State) {
  if (State.MeasureDC) {
    DeleteDC(State.MeasureDC);
    State.MeasureDC = nullptr;
  }
  State.TextHeight = -1;
  for (auto& Entry : State.Items) Entry.second->TextWidth = -1;
}

// An explicit height is returned as set, without the even rounding. Otherwise the row is as tall
// as the tallest of text + 3, the normal image and the state image, rounded up to even unless
// TVS_NONEVENHEIGHT is set. For example, tmHeight 14 gives 17, rounded to 18; tmHeight 13 with
// 16-pixel icons gives 16.
int ItemHeight(TTreeViewState& State) {
  if (State.ExplicitItemHeight > 0) return State.ExplicitItemHeight;
  if (State.TextHeight < 0) {
    TEXTMETRICA Metric{};
    GetTextMetricsA(MeasureDC(State), &Metric);
    State.TextHeight = std::max<int>(Metric.tmHeight, 1);
  }
  int Height = std::max({State.TextHeight + 3, ListHeight(State.Normal), ListHeight(State.StateList)});
  if (!(StyleOf(State) & TVS_NONEVENHEIGHT) && (Height & 1)) ++Height;
  return Height;
}

// Also marks the scroll bars, since a new row count changes the vertical range.
void MarkRowsDirty(TTreeViewState& State) {
  State.RowsDirty = true;
  State.ScrollBarsDirty = true;
}

void BuildRows(TTreeViewState& State) {
  // Returns at once while the rows are current, so every geometry step can call it first at little
  // cost.
  if (!State.RowsDirty) return;
  State.RowsDirty = false;
  // The item at the top stays there: items added, removed, expanded or collapsed above it must
  // not move the rows under the pointer (folders appearing above the view while the user aims at
  // one). A top item that went away leaves the row number as it was. Items are looked up, not
  // read, since the old rows may hold items that have been freed.
  TTreeViewItem* Top =
      State.TopRow > 0 && State.TopRow < int(State.Rows.size()) ? State.Rows[size_t(State.TopRow)] : nullptr;
  // The lookup in Items runs before Top is dereferenced. An item being deleted counts as gone.
  // With TopRow 0 there is no anchor, and the top simply stays 0.
  if (Top && (!State.Items.count(Top) || Top->Deleting)) Top = nullptr;
  State.Rows.clear();
  // Items that the walk below never reaches, those under a collapsed ancestor, keep -1 and so
  // count as not shown.
  for (auto& Entry : State.Items) Entry.second->Row = -1;
  // Depth first; a collapsed item's children are skipped.
  std::vector<TTreeViewItem*> Pending;
  // The children are pushed last first, so the stack pops the first child first and Rows follows
  // the tree from top to bottom.
  for (TTreeViewItem* Child = State.Root.LastChild; Child; Child = Child->Prev) Pending.push_back(Child);
  while (!Pending.empty()) {
    TTreeViewItem* Item = Pending.back();
    Pending.pop_back();
    // Each shown item's Row is its index in Rows.
    Item->Row = int(State.Rows.size());
    State.Rows.push_back(Item);
    if (IsExpanded(Item))
      for (TTreeViewItem* Child = Item->LastChild; Child; Child = Child->Prev) Pending.push_back(Child);
  }
  // A top item now inside a collapsed branch gives the top to the branch's visible parent.
  for (TTreeViewItem* Item = Top; Item && Item != &State.Root; Item = Item->Parent)
    if (Item->Row >= 0) {
      // The walk stops at the nearest ancestor that is shown. When Top is null, TopRow keeps its
      // number and ClampScroll bounds it later.
      State.TopRow = Item->Row;
      break;
    }
}

// The client rectangle starts at 0,0, so right and bottom are the width and height. A failed call
// leaves an empty rectangle.
RECT ClientRectOf(const TTreeViewState& State) {
  RECT Client{};
  GetClientRect(State.Window, &Client);
  return Client;
}

// Partial adds a row cut off at the bottom. For example, a client 100 high with 16-pixel rows
// gives 6, or 7 with Partial.
int VisibleRowCount(TTreeViewState& State, bool Partial) {
  const int Height = ItemHeight(State);
  const int Client = int(ClientRectOf(State).bottom);
  return Client / Height + (Partial && Client % Height ? 1 : 0);
}

int ItemStart(TTreeViewState& State, const TTreeViewItem* Item) {
  // For example, Level 2, one button column, Indent 19 and ScrollX 10 give (2 + 1) * 19 - 10 = 47.
  return (Item->Level + ButtonColumns(State)) * State.Indent - State.ScrollX;
}

int StateImageWidth(TTreeViewState& State, const TTreeViewItem* Item) {
  // Space is kept only when the item's state image index is above 0; index 0 takes none.
  return State.StateList && STATEIMAGEMASKTOINDEX(Item->State) > 0 ? ListWidth(State.StateList) : 0;
}

int ImageWidth(TTreeViewState& State) {
  // Adds one pixel of gap between the image and the text.
  return State.Normal ? ListWidth(State.Normal) + 1 : 0;
}

// Cached per item, callback texts included, until ForgetMeasurements or a new text resets it to
// -1. The 4 extra pixels leave room around the 2-pixel text inset that DrawItem uses.
int TextWidth(TTreeViewState& State, TTreeViewItem* Item) {
  if (Item->TextWidth < 0) {
    const std::string Text = TextOf(State, Item);
    SIZE Size{};
    GetTextExtentPoint32A(MeasureDC(State), Text.c_str(), int(Text.size()), &Size);
    Item->TextWidth = Size.cx + 4;
  }
  return Item->TextWidth;
}

bool RowRect(TTreeViewState& State, TTreeViewItem* Item, RECT& Rect) {
  // The scroll bars are synced first because showing a bar changes the client size and may clamp
  // TopRow. An item scrolled out of view still gets a rectangle, above 0 or below the client, and
  // true.
  SyncScrollBars(State);
  BuildRows(State);
  if (Item->Row < 0) return false;
  const int Height = ItemHeight(State);
  const int Top = (Item->Row - State.TopRow) * Height;
  Rect = RECT{0, Top, ClientRectOf(State).right, Top + Height};
  return true;
}

bool TextRect(TTreeViewState& State, TTreeViewItem* Item, RECT& Rect) {
  if (!RowRect(State, Item, Rect)) return false;
  // Built from the same sum HitTest walks through, so the label rectangle and the hit areas agree.
  Rect.left = ItemStart(State, Item) + StateImageWidth(State, Item) + ImageWidth(State);
  Rect.right = Rect.left + TextWidth(State, Item);
  return true;
}

bool ButtonShown(TTreeViewState& State, TTreeViewItem* Item) {
  const DWORD Style = StyleOf(State);
  if (!(Style & TVS_HASBUTTONS)) return false;
  // A root-level item gets a button only with TVS_LINESATROOT, the same case in which
  // ButtonColumns gives it a column.
  if (Item->Level == 0 && !(Style & TVS_LINESATROOT)) return false;
  return HasChildren(State, Item);
}

// The outside flags can combine, for example above and to the left; Item stays null then. Inside
// the client, the test walks left to right: indent, the one-Indent-wide button column just before
// ItemStart, state image, image, label, then the space to the right. For example, with Indent 19
// and ItemStart 38, x 10 is indent and x 25 is the button when one is shown.
UINT HitTest(TTreeViewState& State, POINT Point, TTreeViewItem*& Item) {
  Item = nullptr;
  SyncScrollBars(State);
  BuildRows(State);
  const RECT Client = ClientRectOf(State);
  UINT Outside = 0;
  if (Point.y < 0)
    Outside |= TVHT_ABOVE;
  else if (Point.y >= Client.bottom)
    Outside |= TVHT_BELOW;
  if (Point.x < 0)
    Outside |= TVHT_TOLEFT;
  else if (Point.x >= Client.right)
    Outside |= TVHT_TORIGHT;
  if (Outside) return Outside;
  const int Row = State.TopRow + Point.y / ItemHeight(State);
  // Below the last row the result is TVHT_NOWHERE, with Item null.
  if (Row >= int(State.Rows.size())) return TVHT_NOWHERE;
  Item = State.Rows[size_t(Row)];
  int X = ItemStart(State, Item);
  if (Point.x < X - State.Indent) return TVHT_ONITEMINDENT;
  if (Point.x < X) return ButtonShown(State, Item) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  X += StateImageWidth(State, Item);
  if (Point.x < X) return TVHT_ONITEMSTATEICON;
  X += ImageWidth(State);
  if (Point.x < X) return TVHT_ONITEMICON;
  X += TextWidth(State, Item);
  if (Point.x < X) return TVHT_ONITEMLABEL;
  return TVHT_ONITEMRIGHT;
}

void EnsureVisible(TTreeViewState& State, TTreeViewItem* Item, bool Top) {
  HWND Window = State.Window;
  // Expand the collapsed ancestors, the outermost first.
  std::vector<TTreeViewItem*> Ancestors;
  // Collects the ancestors innermost first; the reverse loop below expands the outermost first.
  for (TTreeViewItem* Walk = Item->Parent; Walk && Walk != &State.Root; Walk = Walk->Parent)
    if (!IsExpanded(Walk)) Ancestors.push_back(Walk);
  for (auto It = Ancestors.rbegin(); It != Ancestors.rend(); ++It) {
    Expand(State, *It, TVE_EXPAND, TVC_UNKNOWN);
    // Expand sends notifications whose handler may destroy the window or delete the item, so the
    // walk stops once the state is not this window's or the item is gone.
    if (StateOf(Window) != &State || !State.Items.count(Item)) return;
  }
  SyncScrollBars(State);
  BuildRows(State);
  // Still -1 when an expansion was refused.
  if (Item->Row < 0) return;
  const int Full = std::max(1, VisibleRowCount(State, false));
  // Without Top, the view moves only when the item is out of view, and by the least amount. For
  // example, TopRow 10, 8 full rows and Row 20 give a top of 13, so rows 13 to 20 show.
  if (Top)
    SetTopRow(State, Item->Row);
  else if (Item->Row < State.TopRow)
    SetTopRow(State, Item->Row);
  else if (Item->Row >= State.TopRow + Full)
    SetTopRow(State, Item->Row - Full + 1);
  // Sideways too: a deep item's label lies far to the right, past nothing but indent lines. From
  // its button to the end of its label when that fits, else from its button on.
  const int Left = Item->Level * State.Indent;
  const int Right = ItemStart(State, Item) + State.ScrollX + StateImageWidth(State, Item) +
                    ImageWidth(State) + TextWidth(State, Item);
  int X = State.ScrollX;
  // Right is checked first and Left second, so when the label is wider than the client its start
  // wins over its end.
  if (Right > X + int(ClientRectOf(State).right)) X = Right - int(ClientRectOf(State).right);
  if (Left < X) X = Left;
  if (X != State.ScrollX) SetScrollX(State, X);
}

// Clamps the row first. Only a change moves the bar and repaints the whole window.
void SetTopRow(TTreeViewState& State, int Row) {
  SyncScrollBars(State);
  BuildRows(State);
  const int Before = State.TopRow;
  State.TopRow = Row;
  ClampScroll(State);
  if (State.TopRow == Before) return;
  SetScrollPos(State.Window, SB_VERT, State.TopRow, TRUE);
  InvalidateAll(State);
}

void SetScrollX(TTreeViewState& State, int X) {
  SyncScrollBars(State);
  const int Before = State.ScrollX;
  State.ScrollX = X;
  ClampScroll(State);
  if (State.ScrollX == Before) return;
  SetScrollPos(State.Window, SB_HORZ, State.ScrollX, TRUE);
  InvalidateAll(State);
}

// Only marks the bars; SyncScrollBars does the work later.
void UpdateScrollBars(TTreeViewState& State) {
  State.ScrollBarsDirty = true;
}

void SyncScrollBars(TTreeViewState& State) {
  // UpdatingScrollBars keeps a nested call from starting a second update. The mark is cleared
  // before the work, so a mark made during the update stays set for the next call.
  if (!State.ScrollBarsDirty || State.UpdatingScrollBars) return;
  State.UpdatingScrollBars = true;
  State.ScrollBarsDirty = false;
  BuildRows(State);
  const bool NoScroll = (StyleOf(State) & TVS_NOSCROLL) != 0;
  // Showing one bar narrows the client area, which may call for the other: twice settles it.
  for (int Pass = 0; Pass < 2; ++Pass) {
    State.ContentWidth = MeasureContent(State);
    ClampScroll(State);
    const RECT Client = ClientRectOf(State);
    SCROLLINFO Vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    SCROLLINFO Horizontal = Vertical;
    // With TVS_NOSCROLL both ranges stay 0 to 0, so neither bar scrolls.
    if (!NoScroll) {
      // For example, 50 rows with 12 full rows give a range of 0 to 49 and a page of 12, so the
      // thumb stops at 38, ClampScroll's MaxTop.
      Vertical.nMax = std::max(0, int(State.Rows.size()) - 1);
      Vertical.nPage = UINT(std::max(1, VisibleRowCount(State, false)));
      Vertical.nPos = State.TopRow;
      Horizontal.nMax = std::max(0, State.ContentWidth - 1);
      Horizontal.nPage = UINT(std::max<LONG>(1, Client.right));
      Horizontal.nPos = State.ScrollX;
    }
    SetScrollInfo(State.Window, SB_VERT, &Vertical, TRUE);
    SetScrollInfo(State.Window, SB_HORZ, &Horizontal, TRUE);
  }
  // Clamps once more against the client size left by the last pass.
  ClampScroll(State);
  State.UpdatingScrollBars = false;
}

void InvalidateItem(TTreeViewState& State, TTreeViewItem* Item) {
  // Nothing is invalidated while Redraw is off. FALSE skips erasing, since Paint fills the
  // background itself.
  if (!State.Redraw) return;
  BuildRows(State);
  if (Item->Row < 0) return;
  const int Height = ItemHeight(State);
  const int Top = (Item->Row - State.TopRow) * Height;
  RECT Rect{0, Top, ClientRectOf(State).right, Top + Height};
  InvalidateRect(State.Window, &Rect, FALSE);
}

void InvalidateAll(TTreeViewState& State) {
  if (State.Redraw) InvalidateRect(State.Window, nullptr, FALSE);
}

void Scroll(TTreeViewState& State, int Bar, WORD Code, int Track) {
  SyncScrollBars(State);
  const bool Vertical = Bar == SB_VERT;
  // A vertical page keeps one row of overlap. A horizontal page is the client width, at least 8
  // pixels; a line is 1 row or 8 pixels.
  const int Page =
      Vertical ? std::max(1, VisibleRowCount(State, false) - 1) : std::max<int>(8, ClientRectOf(State).right);
  const int Line = Vertical ? 1 : 8;
  const int Current = Vertical ? State.TopRow : State.ScrollX;
  int Target = Current;
  switch (Code) {
    case SB_LINEUP:
      Target = Current - Line;
      break;
    case SB_LINEDOWN:
      Target = Current + Line;
      break;
    case SB_PAGEUP:
      Target = Current - Page;
      break;
    case SB_PAGEDOWN:
      Target = Current + Page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      Target = Track;
      break;
    case SB_TOP:
      Target = 0;
      break;
    case SB_BOTTOM:
      // A very large target that SetTopRow or SetScrollX clamps to the end.
      Target = 1 << 30;
      break;
    default:
      // Other codes, such as SB_ENDSCROLL, leave the position as it is.
      return;
  }
  if (Vertical)
    SetTopRow(State, Target);
  else
    SetScrollX(State, Target);
}

}  // namespace treeview
