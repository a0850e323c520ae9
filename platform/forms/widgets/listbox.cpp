/*
 * Implements a list box that works out its own painting, scrolling, selection and LB_ messages
 * from FItems, FItemIndex and FTopIndex. Row heights come from FItemHeight, or for
 * lbOwnerDrawVariable from FHeights, a cache filled on demand that changes of items, style, item
 * height or window clear. The layout helpers walk rows from FTopIndex and are shared by painting,
 * mouse, keys and messages. User actions go through UserSelect or MultiClick, which announce
 * LBN_SELCHANGE through NotifySelChange; the program setters do not. ShowPopup and HidePopup turn
 * the same class into a floating list that never takes the activation.
 */
#include "platform/forms/widgets/listbox.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/colors.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/rtl/unicode.h"
#include "platform/user/scrollbar.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TCustomListBox)
KORCAM_REGISTER_CLASS(TListBox)

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csOpaque};
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  // Every change of FItems runs ItemsChanged, which resets the measurements and the
  // multi-selection.
  FItems.OnChange = [this](TStringList&) { ItemsChanged(); };
  SetBounds(0, 0, 121, 97);
}

TCustomListBox::~TCustomListBox() {
  FItems.OnChange = nullptr;
}

// ---- properties ------------------------------------------------------------------------------

TStrings* TCustomListBox::Items() const {
  return const_cast<TStringList*>(&FItems);
}

void TCustomListBox::SetItems(TStrings* Value) {
  if (Value && Value != &FItems) FItems.Assign(*Value);
}

int TCustomListBox::Count() const {
  return FItems.GetCount();
}

void TCustomListBox::Clear() {
  FItems.Clear();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  // Switching mode clears every multi-selection and the anchor; FItemIndex is kept.
  if (Value == FMultiSelect) return;
  FMultiSelect = Value;
  FSelected.clear();
  FAnchor = -1;
  Invalidate();
}

bool TCustomListBox::Selected(int Index) const {
  // In single mode, only FItemIndex counts as selected. In multi mode FSelected may be shorter
  // than the items after a clear, and entries past its end read as unselected.
  if (!FMultiSelect) return Index >= 0 && Index == FItemIndex;
  return Index >= 0 && Index < int(FSelected.size()) && FSelected[Index];
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  // Out-of-range indexes are ignored. In single mode, deselecting any entry other than the current
  // one does nothing.
  if (Index < 0 || Index >= Count()) return;
  if (!FMultiSelect) {
    if (Value)
      SetItemIndex(Index);
    else if (Index == FItemIndex)
      SetItemIndex(-1);
    return;
  }
  // FSelected grows on demand to the item count.
  if (int(FSelected.size()) < Count()) FSelected.resize(Count(), false);
  if (FSelected[Index] == Value) return;
  FSelected[Index] = Value;
  Invalidate();
}

int TCustomListBox::SelCount() const {
  if (!FMultiSelect) return FItemIndex >= 0 ? 1 : 0;
  return int(std::count(FSelected.begin(), FSelected.end(), true));
}

int32_t TCustomListBox::ItemIndex() const {
  return FItemIndex;
}

void TCustomListBox::SetItemIndex(int32_t Value) {
  // An index outside the entries selects nothing.
  if (Value < 0 || Value >= Count()) Value = -1;
  // Program changes neither notify nor fire Click.
  if (Value == FItemIndex) return;
  FItemIndex = Value;
  if (Value >= 0) ScrollIntoView(Value);
  Invalidate();
}

int32_t TCustomListBox::TopIndex() const {
  return FTopIndex;
}

void TCustomListBox::SetTopIndex(int32_t Value) {
  // The last page is the furthest the list scrolls.
  const int Last = std::max(0, Count() - VisibleCount());
  // For example, with 20 items and 8 visible from the current top, Last is 12: SetTopIndex(15)
  // gives 12 and -3 gives 0.
  Value = std::clamp(Value, 0, std::max(Last, 0));
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  // The border is a creation style (see CreateParams), so changing it needs a new window.
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  // Applies the current bounds again, so IntegralAdjusted trims or keeps the height.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TCustomListBox::SetItemHeight(int32_t Value) {
  // A new fixed height drops the cached variable heights and fits the bounds again, since
  // IntegralAdjusted rounds to the new row height.
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  FHeights.clear();
  SetBounds(FLeft, FTop, FWidth, FHeight);
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  const std::string Selected = FItemIndex >= 0 ? FItems.Get(FItemIndex) : std::string();
  FItems.SetSorted(Value);
  // A current entry with non-empty text is found again by its text after sorting.
  if (!Selected.empty()) FItemIndex = FItems.IndexOf(Selected);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  // Only lbOwnerDrawVariable uses the height cache, so it is dropped on any style change.
  FStyle = Value;
  FHeights.clear();
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetPopup(bool Value) {
  if (FPopup == Value) return;
  FPopup = Value;
  // Popup mode changes the window styles set in CreateParams, so an existing window is recreated.
  if (HandleAllocated()) RecreateWnd();
}

// ---- layout ----------------------------------------------------------------------------------

int TCustomListBox::HeightOf(int Index) const {
  // Each height is measured once and cached, with -1 meaning not yet measured. The cache is
  // rebuilt whenever its size no longer matches the item count. MeasureItem starts from
  // FItemHeight, and results below 1 become 1.
  if (FStyle != lbOwnerDrawVariable) return FItemHeight;
  if (Index < 0 || Index >= Count()) return FItemHeight;
  if (FHeights.size() != size_t(Count())) FHeights.assign(size_t(Count()), -1);
  int& Height = FHeights[size_t(Index)];
  if (Height < 0) {
    int32_t Measured = FItemHeight;
    const_cast<TCustomListBox*>(this)->MeasureItem(Index, Measured);
    Height = std::max<int32_t>(Measured, 1);
  }
  return Height;
}

void TCustomListBox::MeasureItem(int Index, int32_t& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

int TCustomListBox::VisibleCount() const {
  const RECT Client = ClientRect();
  const int Room = Client.bottom - Client.top;
  int Count = 0, Used = 0;
  // Counts the whole rows from FTopIndex that fit in the client height; a partly shown row is not
  // counted.
  for (int Index = FTopIndex; Index < this->Count(); ++Index) {
    Used += HeightOf(Index);
    if (Used > Room) break;
    ++Count;
  }
  if (FStyle != lbOwnerDrawVariable && FTopIndex + Count >= this->Count())
    Count = std::max(Count, Room / FItemHeight);
  return std::max(Count, 1);
}

RECT TCustomListBox::ItemRect(int Index) const {
  const RECT Client = ClientRect();
  int Top = 0;
  // Rows above the top get negative tops. For example, with FTopIndex 5 and 16-pixel rows, row 7
  // starts at 32 and row 3 at -32.
  if (Index >= FTopIndex) {
    for (int Walk = FTopIndex; Walk < Index; ++Walk) Top += HeightOf(Walk);
  } else {
    for (int Walk = Index; Walk < FTopIndex; ++Walk) Top -= HeightOf(Walk);
  }
  return RECT{Client.left, Top, Client.right, Top + HeightOf(Index)};
}

int TCustomListBox::ItemAtPos(POINT Pos, bool Existing) const {
  const RECT Client = ClientRect();
  if (Count() == 0) return -1;
  // With Existing, points left of, right of or above the client, and points below the last entry,
  // give -1. Without it, the nearest entry is returned: the row before the top (or 0) for points
  // above, and the last entry for points below.
  if (Existing && (Pos.x < Client.left || Pos.x >= Client.right || Pos.y < 0)) return -1;
  if (Pos.y < 0) return std::max(FTopIndex - 1, 0);
  int Top = 0;
  for (int Index = FTopIndex; Index < Count(); ++Index) {
    const int Bottom = Top + HeightOf(Index);
    if (Pos.y < Bottom) return Index;
    Top = Bottom;
  }
  return Existing ? -1 : Count() - 1;
}

void TCustomListBox::ScrollIntoView(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // An entry above the top becomes the new top.
  if (Index < FTopIndex) {
    SetTopIndex(Index);
    return;
  }
  // Scroll down until the entry's bottom is inside the client area.
  const RECT Client = ClientRect();
  int Top = FTopIndex;
  // The top moves down one row at a time until rows Top..Index fit, so the entry ends at the
  // bottom edge. For example, with 16-pixel rows, a 96-pixel room, FTopIndex 0 and Index 8, Top
  // becomes 3, since rows 3..8 take 96 pixels.
  while (Top < Index) {
    int Bottom = 0;
    for (int Walk = Top; Walk <= Index; ++Walk) Bottom += HeightOf(Walk);
    if (Bottom <= Client.bottom - Client.top) break;
    ++Top;
  }
  if (Top != FTopIndex) {
    FTopIndex = Top;
    UpdateScrollBar();
    Invalidate();
  }
}

int TCustomListBox::NonClientHeight() const {
  // Border height used by IntegralAdjusted: 2 for the pop-up's WS_BORDER, 0 with no border, 4 for
  // the 3D client edge, and 2 otherwise.
  if (FPopup) return 2;
  if (FBorderStyle == bsNone) return 0;
  return FCtl3D ? 4 : 2;
}

int TCustomListBox::IntegralAdjusted(int AHeight) const {
  // Only whole entries: the height shrinks to the last entry that fits (never below one).
  if (!FIntegralHeight || FStyle == lbOwnerDrawVariable || FItemHeight <= 0) return AHeight;
  const int Frame = NonClientHeight();
  // For example, with height 100, frame 4 and 16-pixel rows, the client is 96 (six rows) and the
  // result is 100; a height of 110 also gives 100. A height smaller than one row plus the frame
  // grows to exactly that.
  const int Client = std::max(AHeight - Frame, FItemHeight);
  return Client / FItemHeight * FItemHeight + Frame;
}

void TCustomListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Every bounds change goes through IntegralAdjusted, so the height set may differ from the
  // height asked for.
  TCustomControl::SetBounds(ALeft, ATop, AWidth, IntegralAdjusted(AHeight));
  UpdateScrollBar();
}

void TCustomListBox::UpdateScrollBar() {
  // Works only with a window. The range has one unit per entry and the page is VisibleCount, so
  // scroll positions are entry indexes. The bar is hidden when every entry fits.
  if (!HandleAllocated()) return;
  int Total = 0;
  for (int Index = 0; Index < Count(); ++Index) Total += 1;
  const int Page = VisibleCount();
  SCROLLINFO Info{};
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  Info.nMin = 0;
  Info.nMax = std::max(Total - 1, 0);
  Info.nPage = UINT(Page);
  Info.nPos = FTopIndex;
  const bool Needed = Total > Page;
  ShowScrollBar(HandleIfAllocated(), SB_VERT, Needed);
  if (Needed) SetScrollInfo(HandleIfAllocated(), SB_VERT, &Info, TRUE);
}

void TCustomListBox::ItemsChanged() {
  // Runs after any change of the items. Measurements and the multi-selection are dropped, an index
  // past the end becomes -1, and the top is pulled back to the last page.
  FHeights.clear();
  if (FItemIndex >= Count()) FItemIndex = -1;
  FSelected.clear();
  FAnchor = -1;
  const int Last = std::max(0, Count() - VisibleCount());
  if (FTopIndex > Last) FTopIndex = Last;
  UpdateScrollBar();
  Invalidate();
}

// ---- the window ------------------------------------------------------------------------------

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  if (FSorted) Params.Style |= LBS_SORT;
  if (FStyle == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
  if (FStyle == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
  if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FPopup) {
    // A tool window above everything that never takes the activation from its owner.
    Params.Style = (Params.Style & ~(WS_CHILD | WS_TABSTOP)) | WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WindowClass.style |= CS_SAVEBITS;
    // With no parent window, the pop-up is placed in screen coordinates.
    Params.WndParent = nullptr;
  } else if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TCustomListBox::CreateWnd() {
  // A new window measures its entries again.
  FHeights.clear();
  TCustomControl::CreateWnd();
  UpdateScrollBar();
}

void TCustomListBox::ShowPopup(int X, int Y, int Width, int Height) {
  // Turns the list into a pop-up, recreating its window if it had one. The fields are set directly
  // rather than through SetBounds, with the height trimmed to whole rows. The current entry is
  // scrolled into view after the scroll bar knows the new size.
  SetPopup(true);
  const int Adjusted = IntegralAdjusted(Height);
  FLeft = X;
  FTop = Y;
  FWidth = Width;
  FHeight = Adjusted;
  SetWindowPos(Handle(), HWND_TOPMOST, X, Y, Width, Adjusted, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateScrollBar();
  if (FItemIndex >= 0) ScrollIntoView(FItemIndex);
  Invalidate();
}

void TCustomListBox::HidePopup() {
  // Clears drag tracking and hides the window without moving or activating it. The window and its
  // items remain for the next showing.
  FTracking = false;
  if (HandleAllocated())
    SetWindowPos(HandleIfAllocated(), nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
}

bool TCustomListBox::PopupVisible() const {
  return FPopup && HandleAllocated() && IsWindowVisible(HandleIfAllocated());
}

// ---- painting --------------------------------------------------------------------------------

void TCustomListBox::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const RECT Client = ClientRect();
  // The focus mark shows when the list has the focus, or always for a pop-up, which never takes
  // the focus.
  const bool Focused = FPopup || (HandleAllocated() && GetFocus() == HandleIfAllocated());
  int Top = 0;
  for (int Index = FTopIndex; Index < Count() && Top < Client.bottom; ++Index) {
    const RECT R{Client.left, Top, Client.right, Top + HeightOf(Index)};
    TOwnerDrawState State;
    if (Selected(Index)) State.Include(odSelected);
    if (Index == FItemIndex && Focused) State.Include(odFocused);
    if (!Enabled()) State.Include(odDisabled);
    DrawItem(Index, R, State);
    Top = R.bottom;
  }
  // The space below the last row is filled with the list's colour.
  if (Top < Client.bottom) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(RECT{Client.left, Top, Client.right, Client.bottom});
  }
}

void TCustomListBox::DrawItem(int Index, RECT Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  const bool Selected = State.Contains(odSelected);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Selected ? clHighlight : Color());
  C->Font()->SetColor(Selected ? clHighlightText : (Enabled() ? Font()->Color() : clGrayText));
  // OnDrawItem is used only in the owner-drawn styles, after the colours are set. The focus
  // rectangle is drawn last in every case.
  if (FStyle != lbStandard && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
  } else {
    C->FillRect(Rect);
    C->TextRect(Rect, Rect.left + 2, Rect.top, FItems.Get(Index));
  }
  if (State.Contains(odFocused)) {
    HDC DC = C->Handle();
    DrawFocusRect(DC, &Rect);
  }
}

// ---- selection by the user -------------------------------------------------------------------

void TCustomListBox::NotifySelChange() {
  if (!HandleAllocated()) return;
  const WPARAM Param = MAKEWPARAM(WORD(GetWindowLongPtrA(HandleIfAllocated(), GWLP_ID)), LBN_SELCHANGE);
  // A child list sends LBN_SELCHANGE with its control id to its parent as WM_COMMAND. A list
  // without WS_CHILD, such as the pop-up, sends CN_COMMAND to itself, and Dispatch turns that into
  // Changed and Click.
  HWND ParentWindow =
      (GetWindowLongA(HandleIfAllocated(), GWL_STYLE) & WS_CHILD) ? GetParent(HandleIfAllocated()) : nullptr;
  if (ParentWindow)
    SendMessageA(ParentWindow, WM_COMMAND, Param, LPARAM(HandleIfAllocated()));
  else
    Perform(CN_COMMAND, Param, LPARAM(HandleIfAllocated()));
}

void TCustomListBox::UserSelect(int Index) {
  if (Count() == 0) return;
  // The index is clamped to the entries and scrolled into view, and notification happens only on a
  // change. For example, Up at entry 0 asks for -1, clamps to 0, and stops before notifying.
  Index = std::clamp(Index, 0, Count() - 1);
  ScrollIntoView(Index);
  if (FMultiSelect) {
    // Moving selects just the entry reached.
    if (Index == FItemIndex && SelCount() == 1 && Selected(Index)) return;
    FSelected.assign(Count(), false);
    FSelected[Index] = true;
    FAnchor = Index;
  } else if (Index == FItemIndex) {
    return;
  }
  FItemIndex = Index;
  Invalidate();
  NotifySelChange();
}

void TCustomListBox::MultiClick(int Index, TShiftState Shift) {
  // Ctrl toggles one entry and moves the anchor. Shift with a valid anchor selects the span from
  // the anchor to Index and leaves the anchor where it is. A plain click selects only Index. For
  // example, with anchor 2, a Shift-click on 5 selects 2..5. Every case notifies.
  if (Shift.Contains(ssCtrl)) {
    SetSelected(Index, !Selected(Index));
    FAnchor = Index;
  } else if (Shift.Contains(ssShift) && FAnchor >= 0 && FAnchor < Count()) {
    FSelected.assign(Count(), false);
    for (int Walk = std::min(FAnchor, Index); Walk <= std::max(FAnchor, Index); ++Walk)
      FSelected[Walk] = true;
  } else {
    FSelected.assign(Count(), false);
    FSelected[Index] = true;
    FAnchor = Index;
  }
  FItemIndex = Index;
  ScrollIntoView(Index);
  Invalidate();
  NotifySelChange();
}

void TCustomListBox::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || Count() == 0) return;
  // A page is VisibleCount-1 rows, and at least 1. With nothing chosen, Up, Down and the page keys
  // all go to entry 0. UserSelect clamps, so Up at the first entry and Down at the last stay put.
  const int Page = std::max(VisibleCount() - 1, 1);
  const int Current = FItemIndex;
  switch (Key) {
    case VK_UP:
      UserSelect(Current < 0 ? 0 : Current - 1);
      break;
    case VK_DOWN:
      UserSelect(Current < 0 ? 0 : Current + 1);
      break;
    case VK_PRIOR:
      UserSelect(Current < 0 ? 0 : Current - Page);
      break;
    case VK_NEXT:
      UserSelect(Current < 0 ? 0 : Current + Page);
      break;
    case VK_HOME:
      UserSelect(0);
      break;
    case VK_END:
      UserSelect(Count() - 1);
      break;
    default:
      // Other keys stay unconsumed for the base and the caller.
      return;
  }
  Key = 0;
}

void TCustomListBox::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  if (Key < 32 || Key == 127) return;
  // A typed character moves to the next entry that starts with it.
  const int Found = FindPrefix(FItemIndex, Utf32ToUtf8(std::u32string(1, Key)), false);
  if (Found >= 0) UserSelect(Found);
  Key = 0;
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // A pop-up never takes the focus; other lists take it on a left press. In single-select mode,
    // tracking lets MouseMove follow the drag until WM_LBUTTONUP clears it. Presses on blank space
    // select nothing.
    if (!FPopup && CanFocus() && GetFocus() != HandleIfAllocated()) SetFocus();
    const int Index = ItemAtPos(POINT{X, Y}, true);
    if (FMultiSelect) {
      if (Index >= 0) MultiClick(Index, Shift);
    } else {
      FTracking = true;
      if (Index >= 0) UserSelect(Index);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FTracking) return;
  // Dragging past either end scrolls the list one entry at a time.
  const RECT Client = ClientRect();
  // Above the client, the row before the top is selected; below it, the row after the last visible
  // one. UserSelect's ScrollIntoView then scrolls one row. Within the client, blank space under
  // the entries maps to the last entry.
  if (Y < Client.top)
    UserSelect(FTopIndex - 1);
  else if (Y >= Client.bottom)
    UserSelect(FTopIndex + VisibleCount());
  else
    UserSelect(ItemAtPos(POINT{X, Y}, false));
}

// ---- search ----------------------------------------------------------------------------------

int TCustomListBox::FindPrefix(int StartAfter, const std::string& Text, bool Exact) const {
  const int Total = Count();
  if (Total == 0) return -1;
  const std::string Wanted = Utf8LowerCase(Text);
  // The search starts after StartAfter and wraps over all entries; -1 or an index out of range
  // starts at 0. For example, with 5 entries and StartAfter 3, it tries 4, 0, 1, 2, 3. Exact
  // compares whole entries, otherwise only the leading bytes. An empty Text matches the first
  // entry tried.
  const int First = (StartAfter < -1 || StartAfter >= Total) ? 0 : StartAfter + 1;
  for (int Step = 0; Step < Total; ++Step) {
    const int Index = (First + Step) % Total;
    const std::string Entry = Utf8LowerCase(FItems.Get(Index));
    if (Exact ? Entry == Wanted : Entry.compare(0, Wanted.size(), Wanted) == 0) return Index;
  }
  return -1;
}

// ---- messages --------------------------------------------------------------------------------

bool TCustomListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // When there is nothing to scroll, the wheel is left to others.
  if (FTopIndex == 0 && Count() <= VisibleCount()) return false;
  UINT Lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
  // The top moves by whole notches times the lines per notch; Lines starts at 3 in case the query
  // leaves it unset. One notch up (120) with 3 lines moves the top up 3. Deltas below 120 move
  // nothing.
  SetTopIndex(FTopIndex - WheelDelta / WHEEL_DELTA * int(Lines));
  return true;
}

int ScrolledTopRow(WPARAM Request, int Top, int Page, int Count) {
  // Maps a scroll-bar request to the wanted top row without clamping; SetTopIndex clamps it
  // afterwards. The thumb position is read as a signed 16-bit value. SB_BOTTOM asks for Count,
  // which clamps to the last page.
  switch (LOWORD(Request)) {
    case SB_LINEUP:
      return Top - 1;
    case SB_LINEDOWN:
      return Top + 1;
    case SB_PAGEUP:
      return Top - Page;
    case SB_PAGEDOWN:
      return Top + Page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return int(int16_t(HIWORD(Request)));
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return Count;
    default:
      return Top;
  }
}

void TCustomListBox::WMVScroll(TMessage& Message) {
  // A page is one row less than the visible rows, so one row stays in view across a page step.
  SetTopIndex(ScrolledTopRow(Message.WParam, FTopIndex, std::max(VisibleCount() - 1, 1), Count()));
  Message.Result = 0;
}

void TCustomListBox::ListMessage(TMessage& Message) {
  // For the LB_ messages handled here, WParam is the index and LParam the text; a null text counts
  // as empty.
  const int Index = int(intptr_t(Message.WParam));
  const char* Text = reinterpret_cast<const char*>(Message.LParam);
  switch (Message.Msg) {
    case LB_ADDSTRING:
      Message.Result = FItems.Add(Text ? Text : "");
      return;
    case LB_INSERTSTRING: {
      // Insert positions out of range, including -1, append.
      const int At = (Index < 0 || Index > Count()) ? Count() : Index;
      // The selection stays on its entry.
      if (FItemIndex >= At) ++FItemIndex;
      FItems.Insert(At, Text ? Text : "");
      Message.Result = At;
      return;
    }
    case LB_DELETESTRING:
      if (Index < 0 || Index >= Count()) {
        Message.Result = LB_ERR;
        return;
      }
      // Deleting the current entry clears the selection; deleting an entry above it shifts the
      // selection up so it stays on its entry. The result is the new count.
      if (FItemIndex == Index)
        FItemIndex = -1;
      else if (FItemIndex > Index)
        --FItemIndex;
      FItems.Delete(Index);
      Message.Result = Count();
      return;
    case LB_RESETCONTENT:
      FItemIndex = -1;
      FTopIndex = 0;
      FItems.Clear();
      return;
    case LB_SETCURSEL:
      SetItemIndex(Index);
      // An index of -1 clears the selection and returns LB_ERR.
      Message.Result = (Index >= 0 && Index < Count()) ? Index : LB_ERR;
      return;
    case LB_GETCURSEL:
      Message.Result = FItemIndex >= 0 ? FItemIndex : LB_ERR;
      return;
    case LB_GETCOUNT:
      Message.Result = Count();
      return;
    case LB_GETTEXTLEN:
      Message.Result = (Index >= 0 && Index < Count()) ? LRESULT(FItems.Get(Index).size()) : LB_ERR;
      return;
    case LB_GETTEXT: {
      if (Index < 0 || Index >= Count()) {
        Message.Result = LB_ERR;
        return;
      }
      const std::string Entry = FItems.Get(Index);
      // The buffer must hold LB_GETTEXTLEN bytes and the terminator.
      if (char* Buffer = reinterpret_cast<char*>(Message.LParam))
        std::memcpy(Buffer, Entry.c_str(), Entry.size() + 1);
      Message.Result = LRESULT(Entry.size());
      return;
    }
    case LB_SELECTSTRING: {
      // WParam is the entry to start after, as in FindPrefix, so -1 searches from the top.
      const int Found = FindPrefix(Index, Text ? Text : "", false);
      if (Found >= 0) SetItemIndex(Found);
      Message.Result = Found >= 0 ? Found : LB_ERR;
      return;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      const int Found = FindPrefix(Index, Text ? Text : "", Message.Msg == LB_FINDSTRINGEXACT);
      Message.Result = Found >= 0 ? Found : LB_ERR;
      return;
    }
    case LB_GETTOPINDEX:
      Message.Result = FTopIndex;
      return;
    case LB_SETTOPINDEX:
      // An empty list accepts index 0.
      if (Index < 0 || (Index >= Count() && Count() > 0)) {
        Message.Result = LB_ERR;
        return;
      }
      SetTopIndex(Index);
      Message.Result = 0;
      return;
    case LB_GETITEMHEIGHT:
      Message.Result = HeightOf(Index);
      return;
    case LB_SETITEMHEIGHT: {
      const int Height = int(LOWORD(Message.LParam));
      if (Height <= 0 || Height > 255) {
        Message.Result = LB_ERR;
        return;
      }
      // For variable heights, HeightOf first sizes the cache, then one entry's height is
      // overwritten. Otherwise the common row height changes.
      if (FStyle == lbOwnerDrawVariable && Index >= 0 && Index < Count()) {
        HeightOf(Index);
        FHeights[size_t(Index)] = Height;
        Invalidate();
      } else {
        SetItemHeight(Height);
      }
      Message.Result = 0;
      return;
    }
    case LB_GETITEMRECT: {
      if (Index < 0 || Index >= Count()) {
        Message.Result = LB_ERR;
        return;
      }
      if (auto* R = reinterpret_cast<RECT*>(Message.LParam)) *R = ItemRect(Index);
      Message.Result = 1;
      return;
    }
    case LB_ITEMFROMPOINT: {
      const POINT P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      const int Found = ItemAtPos(P, true);
      // High word 1: outside the entries (the nearest entry in the low word).
      Message.Result = Found >= 0 ? Found : MAKELRESULT(WORD(std::max(ItemAtPos(P, false), 0)), 1);
      return;
    }
    default:
      return;
  }
}

void TCustomListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_VSCROLL:
      WMVScroll(Message);
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_MOUSEACTIVATE:
      // Clicks on a pop-up leave the active window unchanged.
      if (FPopup) {
        Message.Result = MA_NOACTIVATE;
        return;
      }
      break;
    case WM_LBUTTONUP:
      // Ends drag tracking, then the base handles the release.
      FTracking = false;
      break;
    case WM_LBUTTONDBLCLK:
      TCustomControl::Dispatch(Message);
      // Only a double click on an entry, not on blank space, raises LBN_DBLCLK, which comes back
      // as CN_COMMAND and ends in DblClick.
      if (HandleAllocated() && ItemAtPos(Message.Pos(), true) >= 0)
        Perform(CN_COMMAND, MAKEWPARAM(WORD(GetWindowLongPtrA(HandleIfAllocated(), GWLP_ID)), LBN_DBLCLK),
                LPARAM(HandleIfAllocated()));
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      // A list grown past its last page scrolls back, so no blank rows stand below the last
      // entry while entries above are out of sight.
      SetTopIndex(FTopIndex);
      UpdateScrollBar();
      return;
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        // LBN_SELCHANGE from NotifySelChange ends in Changed and then Click.
        case LBN_SELCHANGE:
          Changed();
          Click();
          return;
        case LBN_DBLCLK:
          DblClick();
          return;
        default:
          return;
      }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
      // Repaints for the focus mark and the disabled colours.
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    default:
      // The range from LB_ADDSTRING to LB_ITEMFROMPOINT goes to ListMessage, which does not pass
      // LB_ messages it does not handle on to the base.
      if (Message.Msg >= LB_ADDSTRING && Message.Msg <= LB_ITEMFROMPOINT) {
        ListMessage(Message);
        return;
      }
      break;
  }
  TCustomControl::Dispatch(Message);
}
