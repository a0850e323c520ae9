/*
 * A combo box on the combo base: its items mark the pop-up list stale when they change, and
 * RebuildDropDownList fills the pop-up from the items and the history list, with the newest
 * history entries on top. DropDown places and shows the pop-up as a top-level window and installs
 * a mouse hook that all combo boxes share; a click outside the list and the combo, a focus loss,
 * Tab or DoExit closes it through CloseUp, which writes the chosen entry into the text. Items may
 * be "display TAB value": with MapList the edit shows the display and the field holds the value,
 * mapped both ways by DisplayToValue and ValueToDisplay. KeyDown handles history, automatic
 * drop-down and moving through the list; KeyPress feeds the open list's type-ahead in ListKeyPress
 * and completes typed text when ShowMatchText is on. FStoredIndex holds the chosen index whenever
 * no list exists.
 */
#include "kvcontrols/editors/combos/kvcombobox.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "platform/classes/object.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvPopupListbox)
KORCAM_REGISTER_CLASS(TkvDBCustomComboBox)
KORCAM_REGISTER_CLASS(TkvDBComboBox)

namespace {

constexpr uint32_t TypeAheadGap = 1500;  // ms without a key before the type-ahead text restarts

// The first piece of an item (before the TAB) and the second (after it; empty without a TAB).
std::string FirstPiece(const std::string& Item) {
  // Positions of kvNextToken start at 1; "Red\tR" gives "Red" here.
  int Position = 1;
  std::string Token;
  kvNextToken(Item, "\t", Position, Token);
  return Token;
}

std::string SecondPiece(const std::string& Item) {
  int Position = 1;
  std::string Token;
  kvNextToken(Item, "\t", Position, Token);
  // Position at or below 0 after the first token means no TAB followed: "Red" gives an empty
  // second piece, "Red\tR" gives "R".
  if (Position <= 0) return std::string();
  kvNextToken(Item, "\t", Position, Token);
  return Token;
}

bool StartsWithIgnoreCase(const std::string& Text, const std::string& Prefix) {
  // Case-insensitive, and an empty prefix matches every text.
  return Text.size() >= Prefix.size() &&
         kvEqualsIgnoreCase(std::string_view(Text).substr(0, Prefix.size()), Prefix);
}

// Code points of a UTF-8 text (positions of the edit are counted in them).
int CodePoints(const std::string& Text) {
  // Each byte that is not a continuation byte (10xxxxxx) starts a code point: "aé" is 3 bytes and
  // 2 code points.
  int Count = 0;
  for (unsigned char C : Text)
    if ((C & 0xC0) != 0x80) ++Count;
  return Count;
}

// Byte offset of code point Index.
size_t ByteOffset(const std::string& Text, int Index) {
  // An index at or past the last code point gives the text's length: in "aé", index 1 gives 1 and
  // index 2 gives 3.
  size_t Offset = 0;
  int Seen = 0;
  while (Offset < Text.size()) {
    if ((static_cast<unsigned char>(Text[Offset]) & 0xC0) != 0x80) {
      if (Seen == Index) return Offset;
      ++Seen;
    }
    ++Offset;
  }
  return Text.size();
}

std::string Utf8Of(char32_t Key) {
  std::string Out;
  // Standard UTF-8 in one to four bytes: U+00E9 becomes 0xC3 0xA9.
  if (Key < 0x80) {
    Out += char(Key);
  } else if (Key < 0x800) {
    Out += char(0xC0 | (Key >> 6));
    Out += char(0x80 | (Key & 0x3F));
  } else if (Key < 0x10000) {
    Out += char(0xE0 | (Key >> 12));
    Out += char(0x80 | ((Key >> 6) & 0x3F));
    Out += char(0x80 | (Key & 0x3F));
  } else {
    Out += char(0xF0 | (Key >> 18));
    Out += char(0x80 | ((Key >> 12) & 0x3F));
    Out += char(0x80 | ((Key >> 6) & 0x3F));
    Out += char(0x80 | (Key & 0x3F));
  }
  return Out;
}

}  // namespace

// ---- items ---------------------------------------------------------------------------------------

void TkvComboStringList::MarkStale() {
  // Items without a combo mark nothing; the combo's list is rebuilt at its next EnsureList.
  if (FCombo) FCombo->MarkListStale();
}

int TkvComboStringList::AddObject(const std::string& S, TObject* Object) {
  const int Result = TStringList::AddObject(S, Object);
  MarkStale();
  return Result;
}

void TkvComboStringList::Clear() {
  TStringList::Clear();
  MarkStale();
}

void TkvComboStringList::Delete(int Index) {
  TStringList::Delete(Index);
  MarkStale();
}

void TkvComboStringList::Exchange(int Index1, int Index2) {
  TStringList::Exchange(Index1, Index2);
  MarkStale();
}

void TkvComboStringList::Insert(int Index, const std::string& S) {
  TStringList::Insert(Index, S);
  MarkStale();
}

void TkvComboStringList::Sort() {
  TStringList::Sort();
  // Sorting marks nothing stale; an existing pop-up list has its own entries sorted in place.
  if (FCombo && FCombo->ListBox()) FCombo->ListBox()->Items().Sort();
}

// ---- the pop-up list -------------------------------------------------------------------------------

TkvPopupListbox::TkvPopupListbox(TComponent* AOwner)
    : TCustomControl(AOwner), FCombo(dynamic_cast<TkvDBCustomComboBox*>(AOwner)) {
  FControlStyle.Include(csReplicatable);
  FControlStyle.Include(csNoDesignVisible);
  FVisible = false;
  FColor = clWindow;
  // Entry lookups such as IndexOf ignore case.
  FItems.SetCaseSensitive(false);
}

void TkvPopupListbox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The scroll bar shows only while there are more entries than rows (UpdateScrollBar).
  Params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;  // a top-level window, not a child of the combo
}

void TkvPopupListbox::SetItemIndex(int Value) {
  // An index outside the entries becomes -1: with 3 entries, 5 gives no selection.
  FItemIndex = Value >= 0 && Value < FItems.Count() ? Value : -1;
  ScrollIntoView();
  Invalidate();
}

void TkvPopupListbox::DeleteEntry(int Index) {
  if (Index < 0 || Index >= FItems.Count()) return;
  FItems.Delete(Index);
  // Entries after the deleted one move up: with entry 3 selected, deleting 1 selects 2, deleting 3
  // selects nothing, deleting 4 keeps 3.
  SetItemIndex(Index == FItemIndex ? -1 : Index < FItemIndex ? FItemIndex - 1 : FItemIndex);
  // The top row is clamped again for the shorter list.
  SetTopIndex(FTopIndex);
}

void TkvPopupListbox::ResetScroll() {
  FTopIndex = 0;
  ScrollIntoView();
  UpdateScrollBar();
  Invalidate();
}

int TkvPopupListbox::VisibleRows() const {
  // Two pixels go to the frame: a client height of 150 with 16-pixel rows gives 148 / 16 = 9 rows,
  // never fewer than 1.
  return std::max(1, (ClientHeight() - 2) / std::max(1, FItemHeight));
}

void TkvPopupListbox::ScrollIntoView() {
  if (FItemIndex < 0 || FItemHeight <= 0) return;
  const int Visible = VisibleRows();
  // With 9 rows, top row 0 and entry 12 selected, the top row becomes 12 - 9 + 1 = 4.
  if (FItemIndex < FTopIndex) FTopIndex = FItemIndex;
  if (FItemIndex >= FTopIndex + Visible) FTopIndex = FItemIndex - Visible + 1;
  UpdateScrollBar();
}

void TkvPopupListbox::SetTopIndex(int Value) {
  // With 20 entries and 9 rows the top row stays between 0 and 11; with fewer entries than rows it
  // is 0.
  const int Top = std::clamp(Value, 0, std::max(0, FItems.Count() - VisibleRows()));
  if (Top == FTopIndex) return;
  FTopIndex = Top;
  UpdateScrollBar();
  Invalidate();
}

void TkvPopupListbox::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  const int Visible = VisibleRows();
  // The scroll bar is hidden when every entry fits, and its thumb spans the visible rows.
  const bool Needed = FItems.Count() > Visible;
  ShowScrollBar(Handle(), SB_VERT, Needed);
  if (!Needed) return;
  SCROLLINFO Info{};
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_ALL;
  Info.nMax = FItems.Count() - 1;
  Info.nPage = UINT(Visible);
  Info.nPos = FTopIndex;
  SetScrollInfo(Handle(), SB_VERT, &Info, TRUE);
}

bool TkvPopupListbox::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  UINT Lines = 3;
  // Lines stays 3 if the system setting cannot be read.
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
  // One notch up (120) with 3 lines moves the top row up by 3; a delta under 120 moves nothing.
  SetTopIndex(FTopIndex - WheelDelta / WHEEL_DELTA * int(Lines));
  return true;
}

void TkvPopupListbox::Dispatch(TMessage& Message) {
  // The list never becomes the active window.
  if (Message.Msg == WM_MOUSEACTIVATE) {
    // A click on the list, its scroll bar included, leaves the focus with the combo: the list
    // closes when the combo loses it.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  if (Message.Msg != WM_VSCROLL) {
    TCustomControl::Dispatch(Message);
    return;
  }
  // A page step for ScrolledTopRow is one row less than the visible rows, never under 1.
  SetTopIndex(ScrolledTopRow(Message.WParam, FTopIndex, std::max(VisibleRows() - 1, 1), FItems.Count()));
  Message.Result = 0;
}

int TkvPopupListbox::FindPrefix(const std::string& Prefix, int StartAfter) const {
  const int Count = FItems.Count();
  // The search wraps and looks at each entry once, beginning after StartAfter: with 5 entries and
  // StartAfter 3 it checks 4, 0, 1, 2, 3. A negative StartAfter starts at 0; with no entries the
  // loop never runs.
  for (int Step = 1; Step <= Count; ++Step) {
    const int Index = ((StartAfter < 0 ? -1 : StartAfter) + Step) % Count;
    if (StartsWithIgnoreCase(FItems[Index], Prefix)) return Index;
  }
  return -1;
}

int TkvPopupListbox::SelectString(int StartAfter, const std::string& Prefix) {
  const int Found = FindPrefix(Prefix, StartAfter);
  if (Found >= 0) SetItemIndex(Found);
  return Found;
}

RECT TkvPopupListbox::ItemRect(int Index) const {
  // Rows above the top row get negative coordinates.
  const int Top = (Index - FTopIndex) * FItemHeight;
  return RECT{0, Top, ClientWidth(), Top + FItemHeight};
}

int TkvPopupListbox::ItemAtPos(POINT Point) const {
  if (Point.x < 0 || Point.x >= ClientWidth() || Point.y < 0 || FItemHeight <= 0) return -1;
  // Points below the last entry give -1.
  const int Index = FTopIndex + Point.y / FItemHeight;
  return Index < FItems.Count() ? Index : -1;
}

bool TkvPopupListbox::MoveByKey(WORD Key) {
  const int Count = FItems.Count();
  if (Count == 0) return false;
  // Page counts whole rows in the client height, without the frame allowance of VisibleRows: Page
  // Down from entry 2 with a page of 9 goes to 10.
  const int Page = std::max(1, ClientHeight() / std::max(1, FItemHeight));
  int Index = FItemIndex;
  switch (Key) {
    case VK_DOWN:
      // With nothing selected, both Up and Down select the first entry.
      Index = Index < 0 ? 0 : std::min(Index + 1, Count - 1);
      break;
    case VK_UP:
      Index = Index < 0 ? 0 : std::max(Index - 1, 0);
      break;
    case VK_NEXT:
      Index = std::min(std::max(Index, 0) + Page - 1, Count - 1);
      break;
    case VK_PRIOR:
      Index = std::max(std::max(Index, 0) - Page + 1, 0);
      break;
    case VK_HOME:
      Index = 0;
      break;
    case VK_END:
      Index = Count - 1;
      break;
    default:
      return false;
  }
  SetItemIndex(Index);
  return true;
}

void TkvPopupListbox::Paint() {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  for (int Index = FTopIndex; Index < FItems.Count(); ++Index) {
    const RECT R = ItemRect(Index);
    // Drawing stops at the first row below the client area.
    if (R.top >= ClientHeight()) break;
    const bool Selected = Index == FItemIndex;
    if (FCombo && FCombo->OnDrawItem && FCombo->IsOwnerDrawn()) {
      // The selected row is not cleared here; the owner draws all of it.
      if (!Selected) {
        C->Brush()->SetColor(Color());
        C->FillRect(R);
      }
      // The owner draws the item; a failing handler costs its item the drawing, not the list.
      try {
        FCombo->OnDrawItem(FCombo, Index, R, Selected ? kvodSelected | kvodFocused : 0);
      } catch (const std::exception&) {
      }
      continue;
    }
    C->Brush()->SetColor(Selected ? clHighlight : Color());
    C->Font()->SetColor(Selected ? clHighlightText : Font()->Color());
    C->FillRect(R);
    if (FCombo && FCombo->TwoColumnDisplay()) {
      // A Column1Width of 0 splits the row in half.
      const int Column1 = FCombo->Column1Width() ? FCombo->Column1Width() : ClientWidth() / 2;
      const std::string& Item = FItems[Index];
      // With MapList the entries are displays and the second column shows the value; otherwise the
      // second column shows the display an entry maps to.
      const std::string Second =
          FCombo->MapList() ? FCombo->DisplayToValue(Item) : FCombo->ValueToDisplay(Item);
      C->TextRect(RECT{R.left, R.top, R.left + Column1, R.bottom}, R.left + 1, R.top + 1, Item);
      C->TextRect(RECT{R.left + Column1, R.top, R.right, R.bottom}, R.left + Column1 + 1, R.top + 1, Second);
    } else {
      C->TextRect(R, R.left + 2, R.top, FItems[Index]);
    }
  }
  // The space below the last entry gets the background; when entries fill the window its top lies
  // below its bottom and nothing is filled.
  const RECT Rest{0, (FItems.Count() - FTopIndex) * FItemHeight, ClientWidth(), ClientHeight()};
  if (Rest.top < Rest.bottom) {
    C->Brush()->SetColor(Color());
    C->FillRect(Rest);
  }
  // The newest history entries on top are set apart by a line under the last of them.
  const int MRU = FCombo ? FCombo->HistoryList()->GetMRUCount() : 0;
  // With every entry a history entry nothing lies below them, so no line is drawn.
  if (MRU > 0 && MRU < FItems.Count()) {
    const RECT Last = ItemRect(MRU - 1);
    C->Pen()->SetColor(clBtnShadow);
    // Two lines, one pixel above and one below the bottom edge of the last history row.
    C->MoveTo(0, Last.bottom - 1);
    C->LineTo(ClientWidth(), Last.bottom - 1);
    C->MoveTo(0, Last.bottom + 1);
    C->LineTo(ClientWidth(), Last.bottom + 1);
  }
}

void TkvPopupListbox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  const int Index = ItemAtPos(POINT{X, Y});
  // The entry under the pointer is selected as the button goes down; a point below the entries
  // selects nothing.
  if (Index >= 0) SetItemIndex(Index);
}

void TkvPopupListbox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FCombo) return;
  // Only a left release inside the list closes it accepting; releasing after dragging off the list
  // does nothing.
  if (X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight()) FCombo->ListMouseUp();
}

// ---- the combo box ---------------------------------------------------------------------------------

HHOOK TkvDBCustomComboBox::FMouseHook = nullptr;

TkvDBCustomComboBox::TkvDBCustomComboBox(TComponent* AOwner) : TkvDBCustomCombo(AOwner) {
  // The items know the combo, so any change marks its list stale.
  FItems = std::make_unique<TkvComboStringList>(this);
  FHistoryList = std::make_unique<TkvHistoryList>(this);
  // A combo box starts with a down-arrow button, not the base's ellipsis.
  SetButtonStyle(cbsDownArrow);
  // The data link reports to the combo box first; the edit base's own handler runs after it.
  FBaseDataChange = FDataLink->OnDataChange;
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvDBCustomComboBox::ComboDataChange);
}

TkvDBCustomComboBox::~TkvDBCustomComboBox() = default;

void TkvDBCustomComboBox::BeforeDestruction() {
  // ComboDataChange ignores every change from here on.
  FDestroying = true;
  FHistoryList.reset();  // saves itself
  // The hook is shared by every combo box: only the combo whose list is open takes it away, so
  // freeing another combo does not leave an open list without its outside-click close.
  if (FListVisible && FMouseHook) RemoveMouseHook();
  // FreeAndNil leaves FListBox null for anything that runs during the base's teardown.
  FreeAndNil(FListBox);
  TkvDBCustomCombo::BeforeDestruction();
}

TStrings* TkvDBCustomComboBox::Items() const {
  return FItems.get();
}

void TkvDBCustomComboBox::SetItems(TStrings* Value) {
  // A null list clears the items.
  if (Value)
    FItems->Assign(*Value);
  else
    FItems->Clear();
  FListStale = true;
  // The current value is matched against the new items at once.
  ComboDataChange(this);
}

bool TkvDBCustomComboBox::Sorted() const {
  return FItems->Sorted();
}

void TkvDBCustomComboBox::SetSorted(bool Value) {
  // The list is rebuilt in the new order at its next EnsureList.
  FItems->SetSorted(Value);
  FListStale = true;
}

void TkvDBCustomComboBox::SetHistoryList(TkvHistoryList* Value) {
  FHistoryList->Assign(Value);
}

void TkvDBCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  // A simple combo has no drop-down, hence no button.
  SetShowButton(Value != csSimple);
  Invalidate();
}

bool TkvDBCustomComboBox::IsOwnerDrawn() const {
  return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
}

bool TkvDBCustomComboBox::HasEditableText() const {
  // An owner-drawn combo never has editable text; a drop-down list has it only when ShowMatchText
  // shows the match being typed.
  if (IsOwnerDrawn()) return false;
  return !(FStyle == csDropDownList && !FShowMatchText);
}

bool TkvDBCustomComboBox::IsEditStyle() const {
  // The base's Dispatch uses this: outside an edit style, a click opens or closes the drop-down
  // instead of placing a caret.
  return !IsOwnerDrawn() && FStyle != csDropDownList;
}

// ---- list building, values ---------------------------------------------------------------------

void TkvDBCustomComboBox::RebuildDropDownList() {
  // The pop-up is made on first use with the combo as owner.
  if (!FListBox) FListBox = new TkvPopupListbox(this);
  TStringList& List = FListBox->Items();
  // The list is unsorted while it is filled, so entries go in in item order and sorting happens
  // once, after the history is in.
  List.SetSorted(false);
  List.Clear();
  for (int Index = 0; Index < FItems->Count(); ++Index) {
    const std::string& Item = (*FItems)[Index];
    const std::string Second = SecondPiece(Item);
    // With MapList or no TAB the entry is the display; without MapList, "Red\tR" shows as "R".
    List.Add(FMapList || Second.empty() ? FirstPiece(Item) : Second);
  }
  if (FHistoryList->Enabled()) {
    // The history list's LoadInto runs on the entries before any sorting.
    FHistoryList->LoadInto(List);
    if (FHistoryList->MRUEnabled()) {
      TStringList Copy;
      // Sorted through a copy so the list itself stays unsorted and the inserts below keep their
      // positions.
      Copy.Assign(List);
      if (Sorted()) Copy.Sort();
      List.Assign(Copy);
      const TStringList& History = FHistoryList->Items();
      const int Count = std::min(FHistoryList->MRUMaxSize(), History.Count());
      // The newest history entry is the last in History, so it comes first: history [a, b, c] with
      // an MRU size of 2 gives c, b on top. These entries can appear a second time further down,
      // which RemoveFromHistory allows for.
      for (int Taken = 0; Taken < Count; ++Taken) List.Insert(Taken, History[History.Count() - 1 - Taken]);
    } else if (Sorted()) {
      List.Sort();
    }
  } else if (Sorted()) {
    List.Sort();
  }
  // The entries were replaced: a selection past the new ones would read an entry that is gone.
  FListBox->SetItemIndex(FListBox->ItemIndex());
  FListStale = false;
}

void TkvDBCustomComboBox::EnsureList() {
  // An empty list also rebuilds, so a combo without items rebuilds on every call.
  if (!FListBox || FListBox->Count() == 0 || FListStale) RebuildDropDownList();
}

int TkvDBCustomComboBox::IndexOfText(const std::string& Text, int StartAt) {
  // Before any list exists, whole item strings are searched, TAB and value included.
  if (!FListBox || FListBox->Count() == 0) return FItems->IndexOf(Text);
  const TStringList& List = FListBox->Items();
  // StartAt 0 uses the list's case-insensitive IndexOf; any other start wraps around from StartAt
  // itself: with 5 entries and StartAt 3 it checks 3, 4, 0, 1, 2.
  if (StartAt == 0) return List.IndexOf(Text);
  const int Count = List.Count();
  for (int Step = 0; Step < Count; ++Step) {
    const int Index = (StartAt + Step) % Count;
    if (kvEqualsIgnoreCase(List[Index], Text)) return Index;
  }
  return -1;
}

int32_t TkvDBCustomComboBox::ItemIndex() const {
  // FStoredIndex stands in until the list is made.
  return FListBox ? FListBox->ItemIndex() : FStoredIndex;
}

void TkvDBCustomComboBox::SetItemIndex(int32_t Value) {
  FStoredIndex = Value;
  EnsureList();
  FListBox->SetItemIndex(Value);
  // A list index sets the text, -1 clears it, and any other value leaves the text as it was: 7
  // with 5 entries clears the selection but keeps the text, while FStoredIndex keeps 7.
  if (Value >= 0 && Value < FListBox->Count())
    SetText(FListBox->Items()[Value]);
  else if (Value == -1)
    SetText("");
}

std::string TkvDBCustomComboBox::DisplayToValue(const std::string& Display) const {
  // Without MapList or two columns the text is the value.
  if (!FMapList && !FTwoColumnDisplay) return Display;
  std::string Result = FTwoColumnDisplay ? Display : std::string();
  // Displays match without case: with the item "Red\tR", "red" gives "R". When nothing matches,
  // two columns give the display back and MapList alone gives an empty value.
  for (int Index = 0; Index < FItems->Count(); ++Index)
    if (kvEqualsIgnoreCase(FirstPiece((*FItems)[Index]), Display)) return SecondPiece((*FItems)[Index]);
  return Result;
}

std::string TkvDBCustomComboBox::ValueToDisplay(const std::string& Value) const {
  if (!FMapList && !FTwoColumnDisplay) return Value;
  // Values must match exactly, case included; an unknown value gives an empty display.
  for (int Index = 0; Index < FItems->Count(); ++Index)
    if (SecondPiece((*FItems)[Index]) == Value) return FirstPiece((*FItems)[Index]);
  return std::string();
}

void TkvDBCustomComboBox::GetValueText(std::string& Text) const {
  const std::string Shown = this->Text();
  // An empty text in drop-down style is an empty value without any mapping.
  Text = FStyle == csDropDown && Shown.empty() ? std::string() : DisplayToValue(Shown);
}

void TkvDBCustomComboBox::PaintText(TCanvas* Canvas, const RECT& Rect, const std::string& Text, int X,
                                    int Y) {
  // Only an owner-drawn style with a handler draws the edit part itself, as the item at
  // FStoredIndex with the focused flag.
  if (!OnDrawItem || !IsOwnerDrawn()) return TkvDBCustomCombo::PaintText(Canvas, Rect, Text, X, Y);
  Canvas->Brush()->SetColor(Color());
  if (FListVisible) Canvas->Font()->SetColor(Font()->Color());
  Canvas->FillRect(Rect);
  try {
    OnDrawItem(this, FStoredIndex, Rect, kvodFocused);
  } catch (const std::exception&) {
    // The edit part stays cleared; painting must not raise.
  }
}

bool TkvDBCustomComboBox::GetDisplayText(const std::string& Value, std::string& Text) const {
  // Without MapList this returns false and sets nothing; with it, Text is the value's display,
  // empty when no item has that value.
  if (!FMapList) return false;
  Text = ValueToDisplay(Value);
  return true;
}

void TkvDBCustomComboBox::SelectValue(const std::string& Value) {
  // StartEdit comes first, before the text changes.
  StartEdit();
  EnsureList();
  if (FMapList) {
    FStoredIndex = -1;
    for (int Index = 0; Index < FItems->Count(); ++Index) {
      // Only the first item with this value counts: if its display is not in the list, the search
      // stops and the text is cleared.
      if (SecondPiece((*FItems)[Index]) != Value) continue;
      const std::string Display = FirstPiece((*FItems)[Index]);
      if (IndexOfText(Display, 0) >= 0) {
        FStoredIndex = Index;
        FListBox->SetItemIndex(IndexOfText(Display, 0));
        SetText(Display);
      }
      break;
    }
    if (FStoredIndex == -1) SetText("");
  } else {
    // Without MapList the stored index is the value's position in the list, -1 if absent, and the
    // value becomes the text as it is.
    FStoredIndex = IndexOfText(Value, 0);
    SetText(Value);
  }
}

void TkvDBCustomComboBox::SetValueText(const std::string& Data) {
  std::string Current;
  GetValueText(Current);
  // An unchanged value returns at once, except an empty value with MapList, which still goes
  // through.
  if (Data == Current && !(Data.empty() && FMapList)) return;
  // A free-text drop-down takes the value as its text whether or not an item matches.
  if (FStyle == csDropDown && !FMapList) {
    SetText(Data);
    FStoredIndex = IndexOfText(Data, 0);
    return;
  }
  int Index = -1;
  if (FMapList) {
    // The first item with this value sets the text to its display, even when that display is not
    // among the list's entries.
    for (int Item = 0; Item < FItems->Count(); ++Item)
      if (SecondPiece((*FItems)[Item]) == Data) {
        const std::string Display = FirstPiece((*FItems)[Item]);
        Index = IndexOfText(Display, 0);
        SetText(Display);
        break;
      }
  } else if (!Data.empty()) {
    Index = IndexOfText(Data, 0);
  }
  // With a list, SetItemIndex sets both selection and text, and -1 clears the text; without one
  // only the index is kept.
  if (FListBox)
    SetItemIndex(Index);
  else
    FStoredIndex = Index;
  // No match and no selection leave the text empty.
  if (Index < 0 && ItemIndex() < 0) SetText("");
}

void TkvDBCustomComboBox::ComboDataChange(TObject* Sender) {
  // Changes set off by CloseUp's own SetText, or during destruction, are ignored.
  if (FClosing || FDestroying) return;
  // MapList and history need the list's entries for the lookups below.
  if (FMapList || FHistoryList->Enabled()) EnsureList();
  TField* F = Field();
  if (FMapList) {
    // With MapList the field's stored value is mapped to its display; otherwise the field's
    // display text is taken as it is.
    SetValueText(F ? F->AsString() : std::string());
  } else if (F) {
    SetValueText(F->DisplayText());
    if (IsOwnerDrawn()) {
      // An owner-drawn combo paints from FStoredIndex, so it is found again and the edit
      // repainted.
      FStoredIndex = IndexOfText(F->AsString(), 0);
      Invalidate();
    }
  }
  // With MapList the base handler does not run, so only the mapped display set above is shown.
  if (!FMapList) FBaseDataChange(Sender);
}

// ---- history -------------------------------------------------------------------------------------

void TkvDBCustomComboBox::RemoveFromHistory(const std::string& Text, bool FromHistory) {
  if (FromHistory) {
    const int Index = FHistoryList->Items().IndexOf(Text);
    if (Index >= 0) FHistoryList->Items().Delete(Index);
  }
  if (!FListBox) return;
  // Up to two list entries go: an entry can be both in the history rows on top and further down.
  for (int Removed = 0; Removed < 2; ++Removed) {
    const int Index = FListBox->Items().IndexOf(Text);
    if (Index < 0) break;
    FListBox->DeleteEntry(Index);
  }
}

void TkvDBCustomComboBox::AddToHistory(std::string Text, bool ToHistory) {
  // Trailing tabs and blanks are cut; a text that is then empty is not kept.
  kvTrimTrailingChars(Text, "\t ");
  if (Text.empty()) return;
  bool Accept = true;
  // The handler may change the text or refuse it.
  OnAddHistoryItem(this, Text, Accept);
  if (!Accept) return;
  if (ToHistory) {
    TStringList& History = FHistoryList->Items();
    const int Existing = History.IndexOf(Text);
    // A text already in the history moves to the end, where the newest entries are.
    if (Existing >= 0) History.Delete(Existing);
    History.Add(Text);
  }
  // The list gets the text at its end if no entry matches it without case.
  if (FListBox && FListBox->Items().IndexOf(Text) < 0) FListBox->Items().Add(Text);
}

void TkvDBCustomComboBox::ClearHistory() {
  FHistoryList->Items().Clear();
  // The cleared history is saved at once.
  FHistoryList->Save();
}

// ---- drop-down and close-up -----------------------------------------------------------------

void TkvDBCustomComboBox::DropDown() {
  // A list already open or a simple combo opens nothing.
  if (FListVisible || FStyle == csSimple) return;
  // OnDropDown may free the combo; the button's click or a key of the list that opened it is no
  // message of the combo's own, so it is held here, and one freed meanwhile opens nothing.
  const TObjectProtector Alive(this);
  Invalidate();
  // The list is rebuilt before OnDropDown so the handler sees the current entries, and again
  // afterwards because the handler may have changed the items.
  RebuildDropDownList();
  FListBox->SetColor(Color());
  FListBox->Font()->Assign(Font());
  if (OnDropDown) {
    OnDropDown(this);
    if (!Alive.Alive()) return;
    RebuildDropDownList();
  }
  // With the list disabled, OnDropDown still ran, but nothing shows and the combo does not count
  // as dropped down.
  if (FDisableDropDownList) return;

  int RowHeight = FItemHeight;
  // Without an item height, rows are a text line high plus 2.
  if (RowHeight == 0) RowHeight = FListBox->Canvas()->TextHeight("A") + 2;
  FListBox->SetItemHeight(RowHeight);
  const int Count = FListBox->Count();
  // 30 entries with DropDownCount 8 and 16-pixel rows give 8 * 16 + 4 = 132 pixels.
  const int ListHeight = (Count < FDropDownCount ? Count : FDropDownCount) * RowHeight + 4;
  // Width: DropDownWidth if set, else one and a half times Column1Width, else the combo's width;
  // Column1Width 100 gives 150.
  const int ListWidth = FDropDownWidth ? FDropDownWidth : FColumn1Width ? FColumn1Width * 3 / 2 : Width();
  FListBox->SetItemIndex(Text().empty() ? -1 : IndexOfText(Text(), 0));

  POINT Origin = ClientToScreen(POINT{0, 0});
  RECT WindowRect{};
  GetWindowRect(Handle(), &WindowRect);
  // The list starts at the combo's bottom, one pixel higher when the combo has a border, so the
  // edges overlap.
  int Top = WindowRect.top + Height() - (BorderStyle() != bsNone ? 1 : 0);
  // The monitor the combo is on: its list flips up or to the left at that monitor's edges.
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromRect(&WindowRect, MONITOR_DEFAULTTONEAREST), &Monitor);
  // The list flips above the combo when it would cross the work area's bottom: with work area
  // bottom 1040, a bordered combo at 1000 that is 22 high and a 132-pixel list, 1021 + 132 > 1040,
  // so the list goes to 868.
  if (Top + ListHeight > Monitor.rcWork.bottom) Top = WindowRect.top - ListHeight;
  int Left = WindowRect.left;
  // Past the monitor's right edge the list is aligned to the combo's right edge instead.
  if (Left + ListWidth > Monitor.rcMonitor.right) Left = WindowRect.left + Width() - ListWidth - 1;
  (void)Origin;
  FListBox->SetBounds(Left, Top, ListWidth, ListHeight);
  // The scroll state is reset after sizing, so rows are counted for the new height.
  FListBox->ResetScroll();
  // Shown topmost without activation, so the focus stays with the combo.
  SetWindowPos(FListBox->Handle(), HWND_TOPMOST, Left, Top, ListWidth, ListHeight,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FListBox->SetVisible(true);
  FListVisible = true;
  FNoKeysYet = true;
  if (HandleAllocated()) ::SetFocus(Handle());
  // When a typed key opened the list, the text is not selected, so that key does not replace the
  // whole text.
  if (!FAutoDroppingDown && HasEditableText()) SelectAll();
  // Hints are off while the list is open; CloseUp restores them.
  FSavedShowHint = ShowHint();
  SetShowHint(false);
  Invalidate();
  InstallMouseHook();
  // CloseUp compares the chosen entry against this text.
  FPreDropDownText = Text();
}

void TkvDBCustomComboBox::CloseUp(bool Accept) {
  // The value's OnChange, OnAddHistoryItem and OnCloseUp may free the combo, and a click in the
  // list or on the button closes it from another window's message: the combo is held until the
  // close-up is done, and once one freed it nothing more is done but take the shared mouse hook
  // away.
  const TObjectProtector Alive(this);
  const TScopeExit Unhook([] {
    // The lambda uses no member, so it runs safely on every exit, including the returns after the
    // combo was freed.
    if (FMouseHook) RemoveMouseHook();
  });
  if (FListVisible) {
    // A capture held by the list or its scroll bar is cancelled.
    if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
    const int Selected = FListBox->ItemIndex();
    std::string Chosen;
    // Accepting takes the selected entry. Otherwise, a drop-down keeps its text, and a drop-down
    // list keeps its text only without a selection; a drop-down list with a selection that is not
    // accepted ends with an empty choice.
    if (Accept && !ReadOnly() && Selected >= 0 && FListBox->Count() > 0)
      Chosen = FListBox->Items()[Selected];
    else if (FStyle == csDropDown || (FStyle == csDropDownList && Selected < 0))
      Chosen = Text();
    FListBox->SetVisible(false);
    if (FListBox->HandleAllocated()) ShowWindow(FListBox->Handle(), SW_HIDE);
    FListVisible = false;

    if (Accept && (Field() || !ReadOnly())) {
      // FClosing makes ComboDataChange ignore the data changes set off by the text set here.
      FClosing = true;
      const TScopeExit Restore([this] { FClosing = false; });
      // A choice equal to the text before the drop-down changes nothing. An empty choice clears
      // the text only for a drop-down list or with MapList.
      if (Chosen != FPreDropDownText && EditCanModify()) {
        if (!Chosen.empty())
          SetText(Chosen);
        else if (FStyle == csDropDownList || FMapList)
          SetText("");
        FStoredIndex = FListBox->ItemIndex();
        SetModifiedFlag(true);
        if (!Alive.Alive()) return;
        if (FHistoryList->Enabled() && Modified()) {
          AddToHistory(Text(), true);
          if (!Alive.Alive()) return;
          FHistoryList->Save();
        }
      }
    }
    if (!HasEditableText() && HandleAllocated()) HideCaret(Handle());
    Invalidate();
    if (HasEditableText()) SelectAll();
    // OnCloseUp fires only for TkvDBComboBox and its descendants.
    if (InheritsFrom(TkvDBComboBox::StaticClass())) OnCloseUp(this, Accept);
    if (!Alive.Alive()) return;
    SetShowHint(FSavedShowHint);
  } else if (Accept && !FMapList && Text().empty()) {
    SetItemIndex(-1);
  }
}

void TkvDBCustomComboBox::ListMouseUp() {
  CloseUp(true);
}

void TkvDBCustomComboBox::ListSelectionChanged() {
  // Only while KeyDown moves the open list's selection; a bound field must be in edit state.
  if (!FSelectionChange || !FListBox || FListBox->ItemIndex() < 0 || !FListVisible) return;
  if (Field() && !FDataLink->Editing()) return;
  // The text follows the entry selected in the list.
  if (Field() || !ReadOnly()) SetText(FListBox->Items()[FListBox->ItemIndex()]);
  if (HasEditableText()) SelectAll();
}

// ---- mouse hook ------------------------------------------------------------------------------

void TkvDBCustomComboBox::InstallMouseHook() {
  if (!FMouseHook)
    FMouseHook = SetWindowsHookEx(WH_MOUSE, &TkvDBCustomComboBox::MouseHook, nullptr, GetCurrentThreadId());
}

void TkvDBCustomComboBox::RemoveMouseHook() {
  if (FMouseHook) UnhookWindowsHookEx(FMouseHook);
  FMouseHook = nullptr;
}

LRESULT TkvDBCustomComboBox::MouseHook(int Code, WPARAM WParam, LPARAM LParam) {
  // The next hook always runs first; only a left button going down, in the client or the frame, is
  // looked at.
  const LRESULT Result = CallNextHookEx(FMouseHook, Code, WParam, LParam);
  if (Code < 0 || (WParam != WM_LBUTTONDOWN && WParam != WM_NCLBUTTONDOWN)) return Result;
  // The hook is shared, so the combo comes from the screen's active control; one whose list is
  // closed is left alone.
  auto* Combo = Screen ? dynamic_cast<TkvDBCustomComboBox*>(Screen->ActiveControl()) : nullptr;
  if (!Combo || !Combo->IsDroppedDown()) return Result;
  const POINT Point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(LParam)->pt;
  RECT ListRect{}, ComboRect{};
  GetWindowRect(Combo->FListBox->Handle(), &ListRect);
  GetWindowRect(Combo->Handle(), &ComboRect);
  // LParam 0 matches neither the combo, its list nor its button, so the combo's Dispatch closes
  // the list accepting. Posting lets the click finish first.
  if (!PtInRect(&ListRect, Point) && !PtInRect(&ComboRect, Point))
    PostMessage(Combo->Handle(), CM_CANCELMODE, 0, 0);
  return Result;
}

// ---- keys ------------------------------------------------------------------------------------

bool TkvDBCustomComboBox::MayChangeValue() const {
  // A bound combo may change its value even when read-only; an unbound one only when not
  // read-only.
  return Field() || !ReadOnly();
}

bool TkvDBCustomComboBox::SelectEntry(int Index, bool SelectText) {
  if (!MayChangeValue()) return false;
  EnsureList();
  // The index is a list index; outside the list nothing changes.
  if (Index < 0 || Index >= FListBox->Count()) return false;
  if (Field()) {
    // A bound combo needs the data set in edit state first, else nothing changes.
    if (!FDataLink->Edit()) return false;
  }
  SetItemIndex(Index);
  SetModifiedFlag(true);
  if (SelectText && HasEditableText()) SelectAll();
  return true;
}

void TkvDBCustomComboBox::KeyDown(WORD& Key, TShiftState Shift) {
  const bool Alt = Shift.Contains(ssAlt) || (GetKeyState(VK_MENU) & 0x8000) != 0;
  // Kept at once: the list is read again from its storage before the combo is left (an opened
  // drop-down reads it), which would lose an entry only held in memory. With the list open the
  // entry is taken after the close-up has put the chosen entry into the text: the letters typed
  // to find it are no entry of their own.
  const bool EnterToHistory = Key == VK_RETURN && FHistoryList->Enabled();
  const auto KeepEntered = [this] {
    AddToHistory(Text(), true);
    FHistoryList->Save();
  };
  // With the list closed, Enter keeps the text in the history right away.
  if (EnterToHistory && !FListVisible) KeepEntered();
  // An editing key other than Back or Delete opens the list when AutoDropDown is on;
  // FAutoDroppingDown stops DropDown from selecting the whole text.
  if (kvIsEditingKey(Key) && Key != VK_BACK && Key != VK_DELETE && !Alt && !FListVisible && FAutoDropDown) {
    FAutoDroppingDown = true;
    DropDown();
    FAutoDroppingDown = false;
  }
  if (FShowMatchText && FStyle == csDropDownList &&
      (Key == VK_DELETE || Key == VK_BACK || (Key == 'X' && Shift.Contains(ssCtrl)))) {
    // Delete, Back or Ctrl+X clear the value only when the whole text is selected and clearing is
    // allowed; in every case the key goes no further.
    if (FAllowClearKey && SelLength() == CodePoints(Text()) && MayChangeValue() &&
        (!Field() || FDataLink->Edit())) {
      SetItemIndex(-1);
      SetModifiedFlag(true);
    }
    Key = 0;
    return;
  }
  if (!FListVisible && !kvParentIsGrid(this) && (Key == VK_DOWN || Key == VK_UP) && !Alt) {
    // With the list closed and outside a grid, Up and Down step through the entries: a stored
    // index of 2 and Down select 3; Up from the first entry gives -1, which SelectEntry refuses.
    // OnKeyDown is called here because the base never sees the key.
    SelectEntry(Key == VK_DOWN ? FStoredIndex + 1 : FStoredIndex - 1, true);
    OnKeyDown(this, Key, Shift);
    Key = 0;
    return;
  }
  if (FListVisible && (FStyle != csDropDown || FAutoDropDown) && kvIsEditingKey(Key) && FNoKeysYet) {
    // The first editing key after opening puts the combo into edit.
    FNoKeysYet = false;
    StartEdit();
  }
  // While the list is open, Home, End, Left and Right stay with the edit; navigation keys that
  // nothing else takes move the list's selection, and Up and Down never reach the edit.
  if (FListVisible && Key != VK_HOME && Key != VK_END && Key != VK_LEFT && Key != VK_RIGHT) {
    if (HandleDropDownKey(Key, Shift)) {
      // Enter closes the list first, so the history gets the chosen entry, not the letters typed
      // to find it.
      if (EnterToHistory) KeepEntered();
      Key = 0;
      return;
    }
    if (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT) {
      FSelectionChange = true;
      // MoveByKey changes the selection, then ListSelectionChanged copies it into the text.
      FListBox->MoveByKey(Key);
      ListSelectionChanged();
      FSelectionChange = false;
      if ((Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssShift)) {
        Key = 0;
        return;
      }
      Key = 0;
      return;
    }
  }
  TkvDBCustomCombo::KeyDown(Key, Shift);
}

void TkvDBCustomComboBox::KeyUp(WORD& Key, TShiftState Shift) {
  if (FAllowClearKey && (Key == VK_DELETE || Key == VK_BACK)) {
    // Deleting the text down to nothing while the list is open clears the selection.
    if (FListVisible && Text().empty()) {
      SetItemIndex(-1);
    } else if (!FListVisible && FStyle == csDropDownList && !FShowMatchText && MayChangeValue()) {
      StartEdit();
      // A bound combo whose field cannot be edited (a read-only combo or field, a data source
      // that does not edit on its own) goes on showing the field's value.
      if (!Field() || FDataLink->Editing()) {
        SetText("");
        SetItemIndex(-1);
        SetModifiedFlag(true);
      }
    }
  }
  TkvDBCustomCombo::KeyUp(Key, Shift);
}

void TkvDBCustomComboBox::ListKeyPress(char32_t& Key) {
  if (!FListBox) return;
  // Escape restarts the type-ahead text.
  if (Key == 27) {
    FListBox->SearchText.clear();
    return;
  }
  // Other control characters are ignored; Back (8) goes on.
  if (Key != 8 && Key < 32) return;
  const int Before = FListBox->ItemIndex();
  if (IsOwnerDrawn()) {
    const uint32_t Now = GetTickCount();
    // Keys typed within 1.5 seconds build one search text: "b" then "r" give "br", and a longer
    // pause starts again. The unsigned difference stays right when the tick count wraps.
    if (Now - FListBox->LastKeyTick > TypeAheadGap) FListBox->SearchText.clear();
    FListBox->LastKeyTick = Now;
    if (Key == 8) {
      if (!FListBox->SearchText.empty())
        FListBox->SearchText.erase(ByteOffset(FListBox->SearchText, CodePoints(FListBox->SearchText) - 1));
    } else {
      FListBox->SearchText += Utf8Of(Key);
    }
  } else {
    // The type-ahead text is the edit's text with the key applied at the selection.
    std::string Current = Text();
    int Start = SelStart(), Length = SelLength();
    if (Key == 8) {
      // Back without a selection removes the character before the caret: "abc" with the caret at 3
      // gives "ab". Typing "x" with "c" of "abc" selected gives "abx".
      if (Length == 0 && Start > 0) {
        --Start;
        Length = 1;
      }
    }
    const size_t From = ByteOffset(Current, Start);
    const size_t To = ByteOffset(Current, Start + Length);
    Current = Current.substr(0, From) + (Key == 8 ? std::string() : Utf8Of(Key)) + Current.substr(To);
    FListBox->SearchText = Current;
  }
  const int MRU = FHistoryList->GetMRUCount();
  // The search starts after the history rows on top and reaches them last: with 2 of them it
  // starts at entry 2, and with none at entry 0.
  const int Found = FListBox->SearchText.empty() ? -1 : FListBox->SelectString(MRU - 1, FListBox->SearchText);
  const std::string& Search = FListBox->SearchText;
  if (Found < 0) {
    if (Key != 8) {
      // A typed key with no match clears the open list's selection when the text is free.
      if (FListVisible && FStyle != csDropDownList) FListBox->SetItemIndex(-1);
    } else if (FStyle == csDropDownList && FShowMatchText && Search.empty()) {
      const int Start = std::max(SelStart() - 1, 0);
      SetSelStart(Start);
      SetSelLength(CodePoints(Text()) - Start);
    } else if (FStyle != csDropDownList) {
      // In a free-text style, Back with no match leaves the text as the search text with the caret
      // at its end.
      FListBox->SetItemIndex(-1);
      SetText(Search);
      SetSelStart(CodePoints(Search));
    }
  } else if (Key == 8) {
    const std::string Entry = FListBox->Items()[Found];
    if (FStyle == csDropDownList) {
      // Back in a drop-down list: with the text equal to the match, the selection widens by one
      // character; with the text starting with the match, the text becomes the match; otherwise
      // the earlier selection comes back.
      if (kvEqualsIgnoreCase(Text(), Entry)) {
        const int Start = std::max(SelStart() - 1, 0);
        SetSelStart(Start);
        SetSelLength(CodePoints(Text()) - Start);
      } else if (StartsWithIgnoreCase(Text(), Entry)) {
        SetText(Entry);
        SetSelStart(CodePoints(Entry));
      } else {
        FListBox->SetItemIndex(Before);
        SetSelStart(std::max(SelStart() - 1, 0));
      }
    } else {
      // In a free-text style the text stays the search text; the open list keeps a selection only
      // when it matches that text without case.
      SetText(Search);
      SetSelStart(CodePoints(Search));
      if (FListVisible && !kvEqualsIgnoreCase(Search, Entry)) FListBox->SetItemIndex(-1);
    }
  }
  // Only this function's Key is cleared: KeyPress passes a copy while the list is open.
  Key = 0;
}

void TkvDBCustomComboBox::KeyPress(char32_t& Key) {
  // The list has to exist, since FindPrefix is called on it below.
  EnsureList();
  // The open list sees every typed key first (its type-ahead); the key then goes on to the edit.
  if (FListVisible) {
    char32_t ListKey = Key;
    // A copy is passed, so the key still reaches the edit after the list's type-ahead.
    ListKeyPress(ListKey);
  }
  // 24 is the Ctrl+X character; Back and Ctrl+X go no further while the list is open.
  if ((Key == 8 || Key == 24) && FListVisible) {
    Key = 0;
    return;
  }
  // A closed drop-down list handles Back and Ctrl+X only through the type-ahead, which consumes
  // the key.
  if ((Key == 8 || Key == 24) && FStyle == csDropDownList) {
    RebuildDropDownList();
    ListKeyPress(Key);
    return;
  }
  // The candidate: the text with the key in place of the selection. Any character from the blank
  // up takes part in matching, letters beyond Latin-1 included.
  const std::string Current = Text();
  const int Start = SelStart(), Length = SelLength();
  // The key replaces the selection: "Re" with the caret at the end and "d" gives "Red". A control
  // character leaves the text as it is.
  const std::string Candidate = Key >= 32 ? Current.substr(0, ByteOffset(Current, Start)) + Utf8Of(Key) +
                                                Current.substr(ByteOffset(Current, Start + Length))
                                          : Current;
  // Completion works only when the selection reaches the end of the text.
  if (FShowMatchText && Key >= 32 && Key != 127 && Candidate != Current &&
      Start + Length >= CodePoints(Current)) {
    const int MRU = FHistoryList->GetMRUCount();
    const int Found = FListBox->Count() ? FListBox->FindPrefix(Candidate, MRU - 1) : -1;
    if (Found >= 0) {
      // Items "Red" and "Green" with "Gr" typed select "Green", then select "een" after the typed
      // "Gr", so the next key replaces the completed part.
      if (SelectEntry(Found, false) && (!Field() || FDataLink->Editing())) {
        SetSelStart(CodePoints(Candidate));
        SetSelLength(CodePoints(Text()) - CodePoints(Candidate));
      }
      Key = 0;
      return;
    }
    // A drop-down list accepts no key that matches nothing.
    if (FStyle == csDropDownList) {
      Key = 0;
      return;
    }
  } else if (!HasEditableText() && Key >= 32) {
    // First-letter search: the next entry after the stored index that begins with the key.
    const int Found = FListBox->FindPrefix(Utf8Of(Key), FStoredIndex);
    // With a stored index of 2, the search starts at entry 3 and wraps.
    if (Found >= 0) SelectEntry(Found, true);
    if (FStyle == csDropDownList) {
      Key = 0;
      return;
    }
  }
  const bool SavedAutoFill = FAutoFillDate;
  // Date auto-fill is off for a mapped combo while the base handles the key, then restored.
  if (FMapList) FAutoFillDate = false;
  TkvDBCustomCombo::KeyPress(Key);
  FAutoFillDate = SavedAutoFill;
  // Enter stops here once the base has seen it.
  if (Key == U'\r') Key = 0;
}

void TkvDBCustomComboBox::DoEnter() {
  TkvDBCustomCombo::DoEnter();
  // With history, the list is rebuilt on each focus from the history list's current entries.
  if (FHistoryList->Enabled()) RebuildDropDownList();
}

void TkvDBCustomComboBox::DoExit() {
  // An open list closes accepting before the combo is left.
  if (FListVisible) CloseUp(true);
  // Modified text goes into the history and is saved on the way out.
  if (FHistoryList->Enabled() && Modified()) {
    AddToHistory(Text(), true);
    FHistoryList->Save();
  }
  TkvDBCustomCombo::DoExit();
}

void TkvDBCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEWHEEL:
      // While the list is open the wheel scrolls it, wherever it was turned: the window behind
      // (a form, a grid, an option table) would otherwise move the combo away from its list.
      if (FListVisible && FListBox) {
        // The wheel goes straight to the list, and its result becomes the combo's.
        Message.Result = FListBox->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
      }
      break;
    case CM_CANCELMODE: {
      auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
      // The combo, its list or its button sending the message keeps the list open.
      if (Sender != this && Sender != FListBox && Sender != Button()) CloseUp(true);
      return;
    }
    case WM_KILLFOCUS: {
      // The window minimised or left for another program takes the focus from the combo but
      // leaves the form's active control as it was, so no exit comes: the list must not stay
      // alone on the desktop. The focus going to the list itself is part of choosing from it.
      TkvDBCustomCombo::Dispatch(Message);
      const HWND Taking = reinterpret_cast<HWND>(Message.WParam);
      // The list closes unless the focus goes to a child window of the combo.
      if (FListVisible && !(Taking && HandleAllocated() && IsChild(HandleIfAllocated(), Taking)))
        CloseUp(true);
      return;
    }
    case WM_PASTE:
      // A drop-down list takes no pasted text.
      if (FStyle == csDropDownList) return;
      break;
    case WM_CUT:
    case WM_CLEAR:
      // Cut and clear are refused in a drop-down list showing match text unless the clear key is
      // allowed.
      if (FStyle == csDropDownList && FShowMatchText && !FAllowClearKey) return;
      break;
    case WM_KEYDOWN:
      // Tab closes the list accepting before the base moves the focus.
      if (FListVisible && Message.WParam == VK_TAB) CloseUp(true);
      break;
    default:
      break;
  }
  TkvDBCustomCombo::Dispatch(Message);
}

void kvGetEditValueText(TObject* Control, std::string& Text) {
  // Text is left unchanged for a control that is not one of the library's edits.
  if (auto* Edit = dynamic_cast<TkvDBCustomEdit*>(Control)) Edit->GetValueText(Text);
}
