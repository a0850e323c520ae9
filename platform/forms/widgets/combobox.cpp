/*
 * Implements the combo box and its two helpers: a pop-up list box that holds the mouse while open,
 * and a borderless edit placed over the text area for csDropDown and csSimple. Each helper keeps a
 * back pointer to the combo and passes its events to it. The list calls CloseList on a release or
 * on a press outside it. The edit sends keys through HandleKey and text changes through
 * EditChanged. The combo owns FItems and copies them into the list, which ListControl makes on
 * first use and SetDroppedDown opens. User choices end in UserChoose, while the program setters
 * fire nothing.
 */
#include "platform/forms/widgets/combobox.h"

#include <algorithm>

#include "platform/forms/edits/edit.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

// The pop-up list of a combo: it holds the mouse while it shows, so that a press anywhere else
// closes it and a release on an entry chooses it.
class TComboListBox : public TCustomListBox {
  KORCAM_CLASS(TComboListBox, TCustomListBox)

 public:
  explicit TComboListBox(TComponent* AOwner = nullptr, TCustomComboBox* ACombo = nullptr)
      : TCustomListBox(AOwner), FCombo(ACombo) {
    SetTabStop(false);
  }
  void Open(int X, int Y, int AWidth, int AHeight) {
    // FArmed stays false until a press lands inside the list. So the release of the press that
    // opened it, which lies on the combo outside the list, does not close it.
    FArmed = false;
    // The list appears under a pointer at rest (opened from the keyboard): that is no move, and
    // the entry under it is not marked until the pointer really moves.
    FPointerMoved = !GetCursorPos(&FOpenedAt);
    // ShowPopup makes the window a pop-up and shows it without activation. The capture then routes
    // every mouse message here, even those outside the list, in its client coordinates. If
    // GetCursorPos fails, FPointerMoved starts true and the first move marks an entry.
    ShowPopup(X, Y, AWidth, AHeight);
    SetCapture(Handle());
  }
  void Dispatch(TMessage& Message) override {
    switch (Message.Msg) {
      // A press outside the client area closes the list without a choice. A press inside arms it,
      // so that a later release outside also closes it.
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (!Inside(Message.LParam)) {
          if (FCombo) FCombo->CloseList(false);
          return;
        }
        FArmed = true;
        break;
      case WM_MOUSEMOVE:
        // Moves reported at the screen point where the list opened are ignored. This keeps an
        // entry that happens to lie under a pointer at rest from being marked.
        if (!FPointerMoved) {
          POINT At{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
          ::ClientToScreen(Handle(), &At);
          if (At.x == FOpenedAt.x && At.y == FOpenedAt.y) return;
          FPointerMoved = true;
        }
        // ItemAtPos with Existing returns -1 on the blank rows below the last entry, so moving
        // there keeps the current mark.
        if (Inside(Message.LParam)) {
          // The entry under the pointer is marked as the one a release would choose.
          const int Index =
              ItemAtPos(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true);
          if (Index >= 0 && Index != TCustomListBox::ItemIndex()) TCustomListBox::SetItemIndex(Index);
        }
        return;
      case WM_LBUTTONUP: {
        // The release of the press that opened the list lies outside it (on the combo).
        const POINT At{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        if (!Inside(Message.LParam)) {
          if (FArmed && FCombo) FCombo->CloseList(false);
          return;
        }
        // A release on blank space below the entries gives -1. The list then closes with
        // CloseList(false) and no choice.
        const int Index = ItemAtPos(At, true);
        if (Index >= 0) TCustomListBox::SetItemIndex(Index);
        if (FCombo) FCombo->CloseList(Index >= 0);
        return;
      }
      case WM_CAPTURECHANGED:
        // Another window took the mouse (a message box, a drag elsewhere): the list closes.
        if (FCombo && PopupVisible() && reinterpret_cast<HWND>(Message.LParam) != HandleIfAllocated())
          FCombo->CloseList(false);
        return;
      default:
        break;
    }
    // A press inside falls through to the list box's MouseDown, which marks the entry and starts
    // tracking. The release handled above never reaches the base, so HidePopup is what clears that
    // tracking.
    TCustomListBox::Dispatch(Message);
  }

 protected:
  // The combo's DrawItem paints the pop-up's entries on the list's canvas, so one DrawItem, and
  // its OnDrawItem, serves both the list and the face.
  void DrawItem(int Index, RECT Rect, TOwnerDrawState State) override {
    if (FCombo)
      FCombo->DrawItem(Canvas(), Index, Rect, State);
    else
      TCustomListBox::DrawItem(Index, Rect, State);
  }
  // Without a combo, Height stays as passed in, which is FItemHeight when called from HeightOf.
  void MeasureItem(int Index, int32_t& Height) override {
    if (FCombo) FCombo->MeasureItem(Index, Height);
  }

 private:
  // Point is in client coordinates, as mouse messages carry them. While the list holds the
  // capture, points outside the window arrive negative or past the client size.
  bool Inside(LPARAM Point) {
    const RECT Client = ClientRect();
    const POINT At{GET_X_LPARAM(Point), GET_Y_LPARAM(Point)};
    return PtInRect(&Client, At) != FALSE;
  }
  TCustomComboBox* FCombo;
  bool FArmed = false;
  // Where the pointer was when the list opened, and whether it moved since.
  POINT FOpenedAt{};
  bool FPointerMoved = true;
};

// The edit of csDropDown and csSimple: the combo's keys come first, and every change of the
// text is the combo's.
class TComboEdit : public TEdit {
  KORCAM_CLASS(TComboEdit, TEdit)

 public:
  explicit TComboEdit(TComponent* AOwner = nullptr, TCustomComboBox* ACombo = nullptr)
      : TEdit(AOwner), FCombo(ACombo) {}
  void Dispatch(TMessage& Message) override {
    // While the list is open, the edit asks the dialog manager for every key. Enter, Escape and
    // Tab then reach KeyDown and HandleKey instead of moving focus or pressing a default button.
    if (Message.Msg == WM_GETDLGCODE && FCombo && FCombo->DroppedDown()) {
      Message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    }
    // The wheel goes to the combo, which steps through its entries while the list is closed, and
    // not to the edit.
    if (Message.Msg == WM_MOUSEWHEEL && FCombo) {
      FCombo->Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    }
    TEdit::Dispatch(Message);
    // The base handles the loss of focus first. Focus going to anything but the combo's own window
    // closes the list without a choice.
    if (Message.Msg == WM_KILLFOCUS && FCombo) {
      HWND Gaining = reinterpret_cast<HWND>(Message.WParam);
      if (!FCombo->HandleAllocated() || Gaining != FCombo->HandleIfAllocated()) FCombo->CloseList(false);
    }
  }

 protected:
  // The combo's OnKeyDown sees the key first and may zero it, then HandleKey may consume it. Only
  // keys still nonzero reach the edit, so Up and Down step through entries instead of moving the
  // caret.
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (FCombo) {
      if (FCombo->OnKeyDown) FCombo->OnKeyDown(FCombo, Key, Shift);
      if (Key != 0 && FCombo->HandleKey(Key, Shift)) Key = 0;
    }
    if (Key != 0) TEdit::KeyDown(Key, Shift);
  }
  void KeyPress(char32_t& Key) override {
    if (FCombo && FCombo->OnKeyPress) FCombo->OnKeyPress(FCombo, Key);
    if (Key == U'\r' || Key == U'\x1B') Key = 0;  // the combo took Enter and Escape
    if (Key != 0) TEdit::KeyPress(Key);
  }

 private:
  TCustomComboBox* FCombo;
};

KORCAM_REGISTER_CLASS(TComboListBox)
KORCAM_REGISTER_CLASS(TComboEdit)
KORCAM_REGISTER_CLASS(TCustomComboBox)
KORCAM_REGISTER_CLASS(TComboBox)

namespace {

// The button is at least 15 pixels wide, or the system's vertical scroll-bar width when that is
// wider.
int ButtonWidth() {
  return std::max(15, GetSystemMetrics(SM_CXVSCROLL));
}

}  // namespace

// FItems.OnChange sends every change of the items to ItemsChanged. The edit is made without an
// owner and parented to the combo; BeforeDestruction frees it.
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight, csOpaque};
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  FItems.OnChange = [this](TStringList&) { ItemsChanged(); };
  FEdit = new TComboEdit(nullptr, this);
  FEdit->SetBorderStyle(bsNone);
  FEdit->SetAutoSize(false);
  FEdit->SetTabStop(false);
  FEdit->OnChange = TNotifyEvent(this, &TCustomComboBox::EditChanged);
  FEdit->SetParent(this);
  // The class's own SetBounds also places the edit, so the edit is sized before any window exists.
  SetBounds(0, 0, 145, 21);
}

// Detaches FItems from ItemsChanged before the members are destroyed.
TCustomComboBox::~TCustomComboBox() {
  FItems.OnChange = nullptr;
}

// The list and the edit are freed while the combo is still whole. The edit's OnChange is cleared
// first, so nothing done while freeing it reaches EditChanged.
void TCustomComboBox::BeforeDestruction() {
  if (FList) {
    FList->Free();
    FList = nullptr;
  }
  if (FEdit) {
    FEdit->OnChange = nullptr;
    FEdit->Free();
    FEdit = nullptr;
  }
  TCustomControl::BeforeDestruction();
}

// ---- properties ------------------------------------------------------------------------------

TStrings* TCustomComboBox::Items() const {
  return const_cast<TStringList*>(&FItems);
}

// A null pointer or FItems itself is ignored.
void TCustomComboBox::SetItems(TStrings* Value) {
  if (Value && Value != &FItems) FItems.Assign(*Value);
}

int32_t TCustomComboBox::ItemIndex() const {
  return FItemIndex;
}

// Any value out of range, including values below -1, becomes -1. For example, with 3 entries,
// SetItemIndex(5) gives -1, an empty text and an empty edit.
void TCustomComboBox::SetItemIndex(int32_t Value) {
  if (Value < -1 || Value >= FItems.GetCount()) Value = -1;
  FItemIndex = Value;
  const std::string Shown = Value >= 0 ? FItems.Get(Value) : std::string();
  if (FEdit && HasEdit()) {
    // Only a chosen entry replaces what was typed; -1 empties the edit.
    FEdit->OnChange = nullptr;
    FEdit->SetText(Shown);
    FEdit->OnChange = TNotifyEvent(this, &TCustomComboBox::EditChanged);
  }
  FText = Shown;
  if (FList) FList->SetItemIndex(Value);
  Invalidate();
}

void TCustomComboBox::SetItemHeight(int32_t Value) {
  // Heights of zero or below are ignored.
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  if (FList) FList->SetItemHeight(Value);
}

void TCustomComboBox::SetMaxLength(int32_t Value) {
  // Negative lengths become 0.
  FMaxLength = std::max(0, Value);
  if (FEdit) FEdit->SetMaxLength(FMaxLength);
}

void TCustomComboBox::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  // Sorting moves the chosen entry, so it is found again by its text.
  const std::string Chosen = FItemIndex >= 0 ? FItems.Get(FItemIndex) : std::string();
  FItems.SetSorted(Value);
  if (FItemIndex >= 0) FItemIndex = FItems.IndexOf(Chosen);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  // Switching between edit and list styles shows or hides the edit and redraws the face.
  if (FEdit) FEdit->SetVisible(HasEdit());
  PlaceEdit();
  Invalidate();
}

void TCustomComboBox::Clear() {
  // Clearing the items already resets FItemIndex through ItemsChanged. SetItemIndex(-1) also
  // empties FText and the edit.
  FItems.Clear();
  SetItemIndex(-1);
}

void TCustomComboBox::ItemsChanged() {
  // An index past the new end becomes -1; an index still in range is kept as it is.
  if (FItemIndex >= FItems.GetCount()) FItemIndex = -1;
  if (FList) FList->Items()->Assign(FItems);
  Invalidate();
}

// ---- the face --------------------------------------------------------------------------------

RECT TCustomComboBox::ButtonRect() const {
  const RECT Client = ClientRect();
  // csSimple has no button: the rectangle has zero width at the right edge, so TextRect spans the
  // whole client width.
  if (!HasList()) return RECT{Client.right, Client.top, Client.right, Client.bottom};
  // For example, a client 145 wide with a 17-pixel scroll-bar width puts the button at 128..145.
  // std::max keeps its left edge inside the client on very narrow combos.
  return RECT{std::max<LONG>(Client.left, Client.right - ButtonWidth()), Client.top, Client.right,
              Client.bottom};
}

RECT TCustomComboBox::TextRect() const {
  RECT Text = ClientRect();
  Text.right = ButtonRect().left;
  InflateRect(&Text, -1, -1);
  return Text;
}

void TCustomComboBox::PlaceEdit() {
  if (!FEdit) return;
  const RECT Text = TextRect();
  // The edit sits one further pixel inside the text area on each side, and its width and height
  // are clamped at zero.
  FEdit->SetBounds(Text.left + 1, Text.top + 1, std::max<LONG>(0, Text.right - Text.left - 2),
                   std::max<LONG>(0, Text.bottom - Text.top - 2));
}

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceEdit();
}

void TCustomComboBox::CreateWnd() {
  TCustomControl::CreateWnd();
  // The Style may have been set before the window existed, so the edit's visibility is applied
  // again here.
  if (FEdit) FEdit->SetVisible(HasEdit());
  PlaceEdit();
}

// Paints the background, the sunken frame and the button, which is pushed while the list is open
// and inactive while disabled. In the edit styles the edit shows the text, so painting stops
// before the text area.
void TCustomComboBox::Paint() {
  TCanvas* C = Canvas();
  const RECT Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(Client);
  RECT Frame = Client;
  DrawEdge(C->Handle(), &Frame, EDGE_SUNKEN, BF_RECT);
  if (HasList()) {
    RECT Button = ButtonRect();
    InflateRect(&Button, 0, -2);
    Button.right -= 2;
    DrawFrameControl(
        C->Handle(), &Button, DFC_SCROLL,
        DFCS_SCROLLCOMBOBOX | (DroppedDown() ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
  }
  if (HasEdit()) return;
  RECT Text = TextRect();
  InflateRect(&Text, -1, -1);
  // The face shows the focus highlight only while the list is closed; while it is open, the list's
  // mark shows instead.
  const bool Focus = HandleAllocated() && GetFocus() == HandleIfAllocated() && !DroppedDown();
  TOwnerDrawState State{odComboBoxEdit};
  if (Focus) State.Include(odSelected).Include(odFocused);
  if (!Enabled()) State.Include(odDisabled);
  C->SetFont(Font());
  // A chosen entry is drawn through DrawItem with odComboBoxEdit, so owner-draw handlers paint the
  // face too. With no choice, the area is filled and, when focused, highlighted with a focus
  // rectangle.
  if (FItemIndex >= 0) {
    DrawItem(C, FItemIndex, Text, State);
  } else {
    C->Brush()->SetColor(Focus ? clHighlight : Color());
    C->FillRect(Text);
    if (Focus) DrawFocusRect(C->Handle(), &Text);
  }
}

void TCustomComboBox::DrawItem(TCanvas* Canvas, int Index, RECT Rect, TOwnerDrawState State) {
  const bool Selected = State.Contains(odSelected);
  Canvas->Brush()->SetStyle(bsSolid);
  // The brush and font colours are set before OnDrawItem, so a handler starts from the selection
  // colours.
  Canvas->Brush()->SetColor(Selected ? clHighlight : Color());
  Canvas->Font()->SetColor(Selected ? clHighlightText : (Enabled() ? Font()->Color() : clGrayText));
  const bool OwnerDraw = FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
  if (OwnerDraw && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
  } else {
    Canvas->FillRect(Rect);
    if (Index >= 0 && Index < FItems.GetCount())
      Canvas->TextRect(Rect, Rect.left + 2,
                       Rect.top + (Rect.bottom - Rect.top - Canvas->TextHeight("Wg")) / 2, FItems.Get(Index));
  }
  // The focus rectangle is drawn after the handler, on top of whatever it painted.
  if (State.Contains(odFocused)) DrawFocusRect(Canvas->Handle(), &Rect);
}

void TCustomComboBox::MeasureItem(int Index, int32_t& Height) {
  // Height changes only for csOwnerDrawVariable with an OnMeasureItem; otherwise it keeps the
  // FItemHeight passed in.
  if (FStyle == csOwnerDrawVariable && OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// ---- the list --------------------------------------------------------------------------------

TCustomListBox* TCustomComboBox::ListControl() {
  if (!FList) {
    // The list is made on first need with no owner, and BeforeDestruction frees it. Every style
    // gets an owner-drawn list, so entries always pass through DrawItem.
    FList = new TComboListBox(nullptr, this);
    FList->SetItemHeight(FItemHeight);
    if (FStyle == csOwnerDrawFixed)
      FList->SetStyle(lbOwnerDrawFixed);
    else if (FStyle == csOwnerDrawVariable)
      FList->SetStyle(lbOwnerDrawVariable);
    else
      FList->SetStyle(lbOwnerDrawFixed);  // drawn by DrawItem, so descendants draw both
    FList->Items()->Assign(FItems);
  }
  return FList;
}

bool TCustomComboBox::DroppedDown() const {
  // The list counts as open only when it exists and its pop-up window is visible.
  return FList && FList->PopupVisible();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (Value == DroppedDown()) return;
  if (!Value) {
    CloseList(false);
    return;
  }
  // Opening needs a list style and a window. OnDropDown fires before the list takes the font,
  // colour, items and index, so a handler may still change the items.
  if (!HasList() || !HandleAllocated()) return;
  DropDown();
  TCustomListBox* List = ListControl();
  List->Font()->Assign(Font());
  List->SetColor(Color());
  List->SetItemIndex(FItemIndex);
  FIndexBeforeDrop = FItemIndex;
  RECT Window{};
  GetWindowRect(HandleIfAllocated(), &Window);
  // The number of rows is DropDownCount (8 when not positive), capped by the item count and at
  // least 1. For example, DropDownCount 8 with 3 items gives 3 rows. With 16-pixel items and no
  // OnMeasureItem, the height is 2 + 3*16 = 50.
  const int Count = std::max(1, std::min(FDropDownCount > 0 ? FDropDownCount : 8, FItems.GetCount()));
  // The starting 2 matches the pop-up's border height in NonClientHeight.
  int Height = 2;
  for (int Index = 0; Index < Count; ++Index) {
    int32_t Entry = FItemHeight;
    MeasureItem(Index, Entry);
    Height += Entry;
  }
  int Top = Window.bottom;
  // Above the combo when its monitor has no room below it.
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromRect(&Window, MONITOR_DEFAULTTONEAREST), &Monitor);
  // When the list fits neither below nor above, it stays below.
  if (Top + Height > Monitor.rcMonitor.bottom && Window.top - Height >= Monitor.rcMonitor.top)
    Top = Window.top - Height;
  FList->Open(Window.left, Top, Window.right - Window.left, Height);
  Invalidate();
}

void TCustomComboBox::CloseList(bool Accept) {
  // FClosing stops the nested call caused by ReleaseCapture. The marked index is read before
  // hiding, and OnCloseUp fires before the choice is applied.
  if (FClosing || !DroppedDown()) return;
  FClosing = true;
  const int Marked = FList->ItemIndex();
  if (GetCapture() == FList->HandleIfAllocated()) ReleaseCapture();
  FList->HidePopup();
  FClosing = false;
  Invalidate();
  CloseUp();
  // A marked entry is chosen when it differs from the one chosen before the drop. In edit styles
  // it is also chosen when it is the same but the text differs. For example, typing "APPLE"
  // matches entry 0 "apple" by SameText; Enter on entry 0 then chooses it and replaces the text
  // with "apple".
  if (Accept && Marked >= 0 && Marked != FIndexBeforeDrop)
    UserChoose(Marked);
  else if (Accept && Marked >= 0 && HasEdit() && Text() != FItems.Get(Marked))
    UserChoose(Marked);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::UserChoose(int Index) {
  // Indexes out of range are ignored. When the edit has focus, its new text is selected so that
  // typing replaces it. OnClick fires before OnSelect or OnChange.
  if (Index < 0 || Index >= FItems.GetCount()) return;
  SetItemIndex(Index);
  if (FEdit && HasEdit() && FEdit->HandleAllocated() && GetFocus() == FEdit->HandleIfAllocated())
    FEdit->SelectAll();
  Click();
  Select();
}

void TCustomComboBox::Select() {
  // For user choices, OnSelect replaces OnChange; typing still fires OnChange through EditChanged.
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::EditChanged(TObject*) {
  FText = FEdit ? FEdit->Text() : std::string();
  // What is typed chooses the entry it names exactly, or none.
  FItemIndex = -1;
  for (int Index = 0; Index < FItems.GetCount(); ++Index)
    if (SameText(FItems.Get(Index), FText)) {
      FItemIndex = Index;
      break;
    }
  Change();
}

// ---- input -----------------------------------------------------------------------------------

bool TCustomComboBox::HandleKey(WORD Key, TShiftState Shift) {
  const bool Dropped = DroppedDown();
  const int Count = FItems.GetCount();
  // F4 without Alt, or Alt with Up or Down, toggles the list.
  if ((Key == VK_F4 && !Shift.Contains(ssAlt)) ||
      ((Key == VK_DOWN || Key == VK_UP) && Shift.Contains(ssAlt))) {
    SetDroppedDown(!Dropped);
    return true;
  }
  if (Dropped) {
    switch (Key) {
      case VK_RETURN:
        CloseList(true);
        return true;
      case VK_ESCAPE:
        CloseList(false);
        return true;
      // Tab accepts the marked entry but returns false, so the key still moves the focus.
      case VK_TAB:
        CloseList(true);
        return false;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_HOME:
      case VK_END: {
        // Navigation keys are sent to the list as a key-down, where its KeyDown moves the mark
        // through UserSelect; the choice waits for Enter or a release.
        FList->Perform(WM_KEYDOWN, Key, 0);
        return true;
      }
      default:
        return false;
    }
  }
  // With no entries, the closed combo consumes none of these keys.
  if (Count == 0) return false;
  // Closed: the keys step through the entries (Home and End only in the list styles, where
  // they do not move a caret).
  int Target = -1;
  switch (Key) {
    case VK_UP:
      // From -1, both Up and Down go to 0. The page keys move DropDownCount-1 entries, and at
      // least 1: with 8, Page Down from entry 2 of 20 goes to entry 9.
      Target = std::max(0, FItemIndex - 1);
      break;
    case VK_DOWN:
      Target = std::min(Count - 1, FItemIndex + 1);
      break;
    case VK_PRIOR:
      Target = std::max(0, FItemIndex - std::max(1, FDropDownCount - 1));
      break;
    case VK_NEXT:
      Target = std::min(Count - 1, FItemIndex + std::max(1, FDropDownCount - 1));
      break;
    case VK_HOME:
      // In the edit styles, Home and End give -1, which returns false so the edit moves its caret.
      Target = HasEdit() ? -1 : 0;
      break;
    case VK_END:
      Target = HasEdit() ? -1 : Count - 1;
      break;
    default:
      return false;
  }
  if (Target < 0) return false;
  // Reaching the same entry, at either end, still consumes the key but fires nothing.
  if (Target != FItemIndex) UserChoose(Target);
  return true;
}

void TCustomComboBox::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // Keys reach here when the combo itself has the focus, as in the list styles. The base may
  // already have zeroed the key through OnKeyDown.
  if (Key != 0 && HandleKey(Key, Shift)) Key = 0;
}

void TCustomComboBox::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  // Control characters are left alone, and so are the edit styles, where the edit handles typing.
  if (Key < 32 || Key == 127 || HasEdit()) return;
  // The list styles jump to the next entry starting with the typed letter.
  const std::string Typed = AnsiUpperCase(Utf32ToUtf8(std::u32string(1, Key)));
  const int Count = FItems.GetCount();
  for (int Step = 1; Step <= Count; ++Step) {
    // The search starts after the chosen entry and wraps around, so typing the same letter again
    // cycles through the entries. For example, with 4 items and FItemIndex 2, it tries 3, 0, 1, 2;
    // with -1 it starts at 0.
    const int Index = (std::max(FItemIndex, -1) + Step + Count) % Count;
    if (AnsiUpperCase(FItems.Get(Index)).compare(0, Typed.size(), Typed) == 0) {
      // While the list is open, only its mark moves.
      if (DroppedDown())
        FList->SetItemIndex(Index);
      else if (Index != FItemIndex)
        UserChoose(Index);
      break;
    }
  }
  // The key is consumed whether or not an entry matched.
  Key = 0;
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A left press focuses the combo. In the list styles a press anywhere on the face toggles the
  // list; in csDropDown only the button does.
  if (Button == mbLeft) {
    if (CanFocus()) SetFocus();
    const RECT Button = ButtonRect();
    const POINT At{X, Y};
    if (HasList() && (PtInRect(&Button, At) || !HasEdit())) SetDroppedDown(!DroppedDown());
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

bool TCustomComboBox::DoMouseWheel(TShiftState Shift, int WheelDelta, POINT MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // With the list open, or with no entries, the wheel is left to others. While closed, wheel up
  // steps back one entry and wheel down steps forward one, like Up and Down.
  if (DroppedDown() || FItems.GetCount() == 0) return false;
  HandleKey(WheelDelta > 0 ? VK_UP : VK_DOWN, TShiftState{});
  return true;
}

void TCustomComboBox::DoExit() {
  // Leaving the control closes the list without a choice.
  CloseList(false);
  TCustomControl::DoExit();
}

void TCustomComboBox::SetFocus() {
  // In the edit styles the focus goes to the edit, with its whole text selected.
  if (FEdit && HasEdit() && FEdit->CanFocus()) {
    FEdit->SetFocus();
    FEdit->SelectAll();
    return;
  }
  TCustomControl::SetFocus();
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETTEXT: {
      // The text names the entry it is (exactly, in any case); the list styles show only entries.
      const std::string Value = SetTextMessageValue(Message);
      int Found = -1;
      for (int Index = 0; Index < FItems.GetCount(); ++Index)
        if (SameText(FItems.Get(Index), Value)) {
          Found = Index;
          break;
        }
      // Edit styles keep any text, matching or not. List styles take only an entry's text, in the
      // entry's own spelling, or an empty string; other texts leave their state unchanged. For
      // example, "red" with the entry "Red" sets FText to "Red". No event fires either way.
      if (HasEdit()) {
        FItemIndex = Found;
        FText = Value;
        if (FEdit) {
          FEdit->OnChange = nullptr;
          FEdit->SetText(Value);
          FEdit->OnChange = TNotifyEvent(this, &TCustomComboBox::EditChanged);
        }
      } else if (Found >= 0 || Value.empty()) {
        FItemIndex = Found;
        FText = Found >= 0 ? FItems.Get(Found) : std::string();
      }
      Invalidate();
      Message.Result = TRUE;
      return;
    }
    case WM_GETTEXTLENGTH:
      // This is the length of FText in bytes, without the terminator.
      Message.Result = LRESULT(FText.size());
      return;
    case WM_GETTEXT: {
      auto* Buffer = reinterpret_cast<char*>(Message.LParam);
      const size_t Size = size_t(Message.WParam);
      if (!Buffer || Size == 0) {
        Message.Result = 0;
        return;
      }
      // At most Size-1 bytes are copied, which leaves room for the terminator.
      const std::string_view Cut = Utf8TruncateBytes(FText, Size - 1);
      std::copy(Cut.begin(), Cut.end(), Buffer);
      Buffer[Cut.size()] = 0;
      Message.Result = LRESULT(Cut.size());
      return;
    }
    case WM_GETDLGCODE:
      // Arrows and characters always come to the combo. Every key comes only while the list is
      // open, so the dialog does not take Enter and Escape then.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(Message);
      // Focus going to the pop-up list does not close it; any other loss of focus does. Both focus
      // changes repaint the face's focus highlight.
      if (Message.Msg == WM_KILLFOCUS &&
          !(FList && reinterpret_cast<HWND>(Message.WParam) == FList->HandleIfAllocated()))
        CloseList(false);
      Invalidate();
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      PlaceEdit();
      return;
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(Message);
      // The edit is a child of the combo, but its font and enabled state are copied here to keep
      // them in step.
      if (FEdit) {
        FEdit->Font()->Assign(Font());
        FEdit->SetEnabled(Enabled());
      }
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}
