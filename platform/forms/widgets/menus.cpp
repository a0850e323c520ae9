/*
 * Builds menus as trees of TMenuItem objects and shows them in a popup window drawn by the program
 * itself. An item may be tied to an action through TMenuActionLink, which passes the action's
 * property changes on to it. To show a menu, TrackMenuItems creates a TPopupMenuWindow for a root
 * item, has it measure the root's visible children into columns of entry rectangles, places it on
 * the monitor's work area and runs a message loop until the window calls Finish. Keys reach
 * HandleKey from that loop and mouse messages reach Dispatch; the loop returns the picked item and
 * a left or right step. TPopupMenu owns a root item and runs this loop from Popup or TrackPopup,
 * and TrackPopup reports the pick to an owner window as WM_COMMAND.
 */
#include "platform/forms/widgets/menus.h"

#include <algorithm>

#include "platform/forms/core/application.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/mainmenu.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/button.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TMenuActionLink)
KORCAM_REGISTER_CLASS(TMenuItem)
KORCAM_REGISTER_CLASS(TPopupMenuWindow)
KORCAM_REGISTER_CLASS(TPopupMenu)

namespace {

// CheckColumn uses this as the minimum width, widened when an image list's images need more.
constexpr int CheckWidth = 18;   // room at the left for the check mark
constexpr int TextRight = 18;    // room after the caption
constexpr int LineHeight = 8;    // a separator
constexpr int ColumnBar = 4;     // width of the line between columns of a bar break
constexpr int ShortCutGap = 24;  // between a caption and its shortcut

// Measures text without a window.
struct TTextDC {
  // A memory DC compatible with the screen is enough for DrawTextA with DT_CALCRECT and
  // GetTextMetricsA; the font is selected in the constructor and the previous object is selected
  // back before DeleteDC.
  explicit TTextDC(HFONT Font) : DC(CreateCompatibleDC(nullptr)) { Old = SelectObject(DC, Font); }
  ~TTextDC() {
    SelectObject(DC, Old);
    DeleteDC(DC);
  }
  // Copying is deleted so that one DC is never deleted twice.
  TTextDC(const TTextDC&) = delete;
  TTextDC& operator=(const TTextDC&) = delete;
  HDC DC;
  HGDIOBJ Old;
};

}  // namespace

// Returns the lowercased character after the first single '&'; a doubled "&&" is skipped as a
// literal ampersand. For "Save && &Quit" the "&&" pair is passed over and the result is 'q'. A
// trailing '&' has nothing after it, so the loop's bound ignores it and the result is 0.
char32_t AcceleratorOf(const std::string& Caption) {
  const std::u32string Chars = Utf8ToUtf32(Caption);
  for (size_t Index = 0; Index + 1 < Chars.size(); ++Index) {
    if (Chars[Index] != U'&') continue;
    if (Chars[Index + 1] == U'&') {
      ++Index;
      continue;
    }
    return UnicodeToLower(Chars[Index + 1]);
  }
  return 0;
}

namespace {

// Menu commands are words in WM_COMMAND; 0 is none.
UINT NextCommand() {
  // Every TMenuItem draws from this one counter. After 0xFFFF it wraps to 1, so a command is never
  // 0 and always fits the low word that TrackPopup puts into WM_COMMAND's wParam.
  static UINT Last = 0;
  Last = Last >= 0xFFFF ? 1 : Last + 1;
  return Last;
}

}  // namespace

// ---- TMenuItem -------------------------------------------------------------------------------

// ---- TMenuActionLink -------------------------------------------------------------------------

void TMenuActionLink::SetCaption(const std::string& Value) {
  // Each setter passes the action's new value to the item only while the item's value still equals
  // what the action currently reports; an item whose value differs keeps its own.
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Caption() == Action->Caption()) FClient->SetCaption(Value);
}

void TMenuActionLink::SetChecked(bool Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Checked() == Action->Checked()) FClient->SetChecked(Value);
}

void TMenuActionLink::SetEnabled(bool Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Enabled() == Action->Enabled()) FClient->SetEnabled(Value);
}

void TMenuActionLink::SetHint(const std::string& Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Hint() == Action->Hint()) FClient->SetHint(Value);
}

void TMenuActionLink::SetShortCut(TShortCut Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->ShortCut() == Action->ShortCut()) FClient->SetShortCut(Value);
}

void TMenuActionLink::SetVisible(bool Value) {
  auto* Action = dynamic_cast<TCustomAction*>(this->Action());
  if (Action && FClient->Visible() == Action->Visible()) FClient->SetVisible(Value);
}

// Destroys the link the item owns, after which the item's Action() returns null.
void TMenuActionLink::ActionFreed() {
  FClient->FActionLink.reset();
}

// ---- TMenuItem -------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

// Depth-first search of the children and their subtrees in list order; the item itself is not
// tested, and null means no descendant has that command.
TMenuItem* TMenuItem::FindByCommand(UINT Value) {
  for (TMenuItem* Item : FItems) {
    if (Item->FCommand == Value) return Item;
    if (TMenuItem* Found = Item->FindByCommand(Value)) return Found;
  }
  return nullptr;
}

// Only a root item can carry FMenu (TPopupMenu sets it on its own root), so the root is found
// first; a tree whose root has none gives null.
TComponent* TMenuItem::Menu() const {
  const TMenuItem* Root = this;
  while (Root->FParent) Root = Root->FParent;
  return Root->FMenu;
}

// Children are freed before the item leaves its parent, so the parent's list never keeps a pointer
// to a destroyed item.
TMenuItem::~TMenuItem() {
  Clear();
  if (FParent) FParent->Remove(this);
}

TBasicAction* TMenuItem::Action() const {
  return FActionLink ? FActionLink->Action() : nullptr;
}

// A null action drops the link. The link is created on first use, and while loading ActionChange
// runs with CheckDefaults so values already read into the item are kept.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (Value == Action()) return;
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
  FActionLink->SetAction(Value);
  ActionChange(Value, ComponentState().Contains(csLoading));
}

// With CheckDefaults set, a property is taken from the action only while the item still has its
// default: empty caption or hint, unchecked, enabled, visible, no shortcut. An item loaded with
// caption "Open" keeps it; one with an empty caption takes the action's.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* Source = dynamic_cast<TCustomAction*>(Sender);
  if (!Source) return;
  if (!CheckDefaults || FCaption.empty()) FCaption = Source->Caption();
  if (!CheckDefaults || !FChecked) FChecked = Source->Checked();
  if (!CheckDefaults || FEnabled) FEnabled = Source->Enabled();
  if (!CheckDefaults || FHint.empty()) FHint = Source->Hint();
  if (!CheckDefaults || FShortCut == scNone) FShortCut = Source->ShortCut();
  if (!CheckDefaults || FVisible) FVisible = Source->Visible();
}

// Turning the flag on clears it on every sibling, so a parent has at most one default child;
// turning it off, or an item without a parent, changes only this item.
void TMenuItem::SetDefault(bool Value) {
  if (FDefault == Value) return;
  if (Value && FParent)
    for (TMenuItem* Sibling : FParent->FItems)
      if (Sibling != this) Sibling->FDefault = false;
  FDefault = Value;
}

// A default item that is hidden or disabled is passed over, and null is returned when no child
// qualifies.
TMenuItem* TMenuItem::DefaultItem() const {
  for (TMenuItem* Item : FItems)
    if (Item->FDefault && Item->FVisible && Item->FEnabled) return Item;
  return nullptr;
}

// A top-level item reports the menu component as its parent rather than the root item that holds
// it.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// A null value does nothing; any component that is not a menu item, TPopupMenu or TMainMenu raises
// EComponentError.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (auto* Item = dynamic_cast<TMenuItem*>(Value)) {
    Item->Add(this);
  } else if (auto* Menu = dynamic_cast<TPopupMenu*>(Value)) {
    Menu->Items()->Add(this);
  } else if (auto* Bar = dynamic_cast<TMainMenu*>(Value)) {
    Bar->Items()->Add(this);
  } else if (Value) {
    throw EComponentError("A menu item can only be placed in a menu or in another menu item");
  }
}

// Only children owned by Root are reported.
void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (TMenuItem* Item : FItems)
    if (Item->Owner() == Root) Proc(Item);
}

void TMenuItem::Loaded() {
  TComponent::Loaded();
  // A default item read from a form clears the others only once they are all there.
  if (FDefault && FParent)
    for (TMenuItem* Sibling : FParent->FItems)
      if (Sibling != this && Sibling->FDefault) Sibling->FDefault = false;
}

void TMenuItem::Add(TMenuItem* Item) {
  Insert(Count(), Item);
}

// A null item or the item itself is ignored. The item is taken from its old parent first, and the
// index is clamped after that removal, so Insert(99, Item) on a list of 3 appends at position 3.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item || Item == this) return;
  if (Item->FParent) Item->FParent->Remove(Item);
  Index = std::clamp(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

// An item not in the list is ignored; the removed item is detached but not freed.
void TMenuItem::Remove(TMenuItem* Item) {
  auto Found = std::find(FItems.begin(), FItems.end(), Item);
  if (Found == FItems.end()) return;
  FItems.erase(Found);
  Item->FParent = nullptr;
}

// Remove runs before Free so that each child has no parent left when its destructor runs and does
// not search this list again.
void TMenuItem::Clear() {
  while (!FItems.empty()) {
    TMenuItem* Last = FItems.back();
    Remove(Last);
    Last->Free();
  }
}

// Returns -1 for an item that is not a direct child.
int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto Found = std::find(FItems.begin(), FItems.end(), Item);
  return Found == FItems.end() ? -1 : int(Found - FItems.begin());
}

// A disabled item does nothing; OnClick takes precedence over the linked action.
void TMenuItem::Click() {
  if (!FEnabled) return;
  TObjectProtector Protector(this);
  if (OnClick)
    OnClick(this);
  else if (FActionLink)
    FActionLink->Execute(this);
}

// ---- the window ------------------------------------------------------------------------------

TPopupMenuWindow::TPopupMenuWindow(TMenuItem* Root) : TCustomControl(nullptr), FRoot(Root) {
  // The window captures the mouse and paints its whole client area, on the clMenu color.
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque};
  FColor = clMenu;
}

TPopupMenuWindow::~TPopupMenuWindow() = default;

// A borderless popup with a thin border, no parent window, topmost and never activated, so the
// focus stays where it was; WS_EX_TOOLWINDOW keeps it off the taskbar and the class adds a drop
// shadow and CS_SAVEBITS.
void TPopupMenuWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
  Params.WndParent = nullptr;
}

// Rebuilds FEntries and FBarColumns from the visible children of FRoot and returns the window size
// including a 1-pixel border on each side.
SIZE TPopupMenuWindow::Measure() {
  FEntries.clear();
  FBarColumns.clear();
  TTextDC Text(Font()->Handle());
  TEXTMETRICA Metrics{};
  GetTextMetricsA(Text.DC, &Metrics);
  // A font with tmHeight 16 gives entries 22 high; one with tmHeight 10 is raised to the minimum
  // of 18.
  const int ItemHeight = std::max<int>(Metrics.tmHeight + 6, 18);
  // First pass: columns of entries with their heights and the widest caption of each column.
  struct TColumn {
    int Width = 0;
    bool Bar = false;
    int Height = 0;
  };
  std::vector<TColumn> Columns(1);
  for (int Index = 0; Index < FRoot->Count(); ++Index) {
    TMenuItem* Item = FRoot->Items(Index);
    if (!Item->Visible()) continue;
    // A break starts a new column only if the current one already holds an entry, so a break on
    // the first visible item stays in the first column.
    if (Item->Break() != mbNone && Columns.back().Height > 0) {
      Columns.emplace_back();
      Columns.back().Bar = Item->Break() == mbBarBreak;
    }
    RECT Size{0, 0, 0, 0};
    const std::string Caption = Item->Caption();
    int OwnerHeight = 0;
    // Owner-drawn items are asked for their size with WM_MEASUREITEM only when there is an owner
    // window; without one they are measured like ordinary items.
    if (Item->OwnerDrawn() && FOwner) {
      MEASUREITEMSTRUCT Ask{ODT_MENU, 0, Item->Command(), 0, 0, Item->OwnerDrawData()};
      SendMessageA(FOwner, WM_MEASUREITEM, 0, LPARAM(&Ask));
      Size.right = LONG(Ask.itemWidth);
      OwnerHeight = int(Ask.itemHeight);
    } else if (!Item->IsLine()) {
      // The default item is drawn bold, so it is measured bold.
      HGDIOBJ Normal = nullptr;
      if (Item->Default()) Normal = SelectObject(Text.DC, BoldFont());
      DrawTextA(Text.DC, Caption.c_str(), int(Caption.size()), &Size, DT_CALCRECT | DT_SINGLELINE);
      const std::string Keys = ShortCutToText(Item->ShortCut());
      if (!Keys.empty()) {
        RECT KeysSize{0, 0, 0, 0};
        DrawTextA(Text.DC, Keys.c_str(), int(Keys.size()), &KeysSize, DT_CALCRECT | DT_SINGLELINE);
        Size.right += ShortCutGap + (KeysSize.right - KeysSize.left);
      }
      if (Normal) SelectObject(Text.DC, Normal);
    }
    // A height the owner asked for wins; otherwise separators get LineHeight and everything else
    // ItemHeight.
    const int Height = OwnerHeight > 0                         ? OwnerHeight
                       : Item->IsLine() && !Item->OwnerDrawn() ? LineHeight
                                                               : ItemHeight;
    const int Column = int(Columns.size()) - 1;
    FEntries.push_back(
        TEntry{Item, RECT{0, Columns.back().Height, 0, Columns.back().Height + Height}, Column});
    Columns.back().Height += Height;
    // An owner-drawn item has the check column before what it asked for, as any item has.
    const int Wanted = Item->OwnerDrawn() && FOwner ? CheckColumn() + (Size.right - Size.left)
                                                    : CheckColumn() + (Size.right - Size.left) + TextRight;
    Columns.back().Width = std::max<int>(Columns.back().Width, Wanted);
  }
  // Second pass: x positions.
  std::vector<int> Left(Columns.size(), 0);
  int X = 0, Height = 0;
  for (size_t Column = 0; Column < Columns.size(); ++Column) {
    if (Columns[Column].Bar) {
      FBarColumns.push_back(X + ColumnBar / 2);
      X += ColumnBar;
    }
    Left[Column] = X;
    X += std::max(Columns[Column].Width, 40);
    Height = std::max(Height, Columns[Column].Height);
  }
  for (TEntry& Entry : FEntries) {
    Entry.Rect.left = Left[size_t(Entry.Column)];
    Entry.Rect.right = Entry.Rect.left + std::max(Columns[size_t(Entry.Column)].Width, 40);
  }
  // The border of the window comes on top.
  return SIZE{std::max(X, 40) + 2, std::max(Height, ItemHeight) + 2};
}

// The check mark and an image share this column, so it widens to an image plus 6 pixels of margin.
int TPopupMenuWindow::CheckColumn() const {
  return FImages ? std::max(CheckWidth, FImages->Width() + 6) : CheckWidth;
}

// False outside the entry range. Separators are selectable only when drawn by an owner window, and
// only enabled items are selectable.
bool TPopupMenuWindow::Selectable(int Index) const {
  if (Index < 0 || Index >= EntryCount()) return false;
  const TMenuItem* Item = FEntries[size_t(Index)].Item;
  return (!Item->IsLine() || (Item->OwnerDrawn() && FOwner)) && Item->Enabled();
}

// Walks from Index by Step with wraparound, trying every entry once. A start of -1 begins before
// the first entry going down or after the last going up; with 5 entries, Index 4 and Step 1 tries
// 0 first. Returns -1 when nothing is selectable.
int TPopupMenuWindow::NextSelectable(int Index, int Step) const {
  const int Total = EntryCount();
  if (Total == 0) return -1;
  int Walk = Index < 0 ? (Step > 0 ? -1 : Total) : Index;
  for (int Tried = 0; Tried < Total; ++Tried) {
    Walk = (Walk + Step + Total) % Total;
    if (Selectable(Walk)) return Walk;
  }
  return -1;
}

// Pos is in client coordinates; the first entry whose rectangle contains it wins, -1 otherwise.
int TPopupMenuWindow::EntryAt(POINT Pos) const {
  for (int Index = 0; Index < EntryCount(); ++Index)
    if (PtInRect(&FEntries[size_t(Index)].Rect, Pos)) return Index;
  return -1;
}

// Setting the same index again neither repaints nor touches the hints; -1 clears them.
void TPopupMenuWindow::Highlight(int Index) {
  if (Index == FHighlighted) return;
  FHighlighted = Index;
  // The highlighted item's hint is the application's, for a status bar to show; the window
  // carries it too, since the application takes the hint of the control under the mouse.
  const std::string ItemHint = Index >= 0 ? FEntries[size_t(Index)].Item->Hint() : std::string();
  SetHint(ItemHint);
  if (Application) Application->SetHint(TControl::GetLongHint(ItemHint));
  Invalidate();
}

// The bold font is built from the window's font on first use and kept for later calls.
HFONT TPopupMenuWindow::BoldFont() {
  if (!FBoldFont) {
    FBoldFont = std::make_unique<TFont>();
    FBoldFont->Assign(Font());
    FBoldFont->SetStyle(FBoldFont->Style() + fsBold);
  }
  return FBoldFont->Handle();
}

// Done makes the loop in TrackMenuItems stop; a null item means the menu closed without a pick.
void TPopupMenuWindow::Finish(TMenuItem* Item) {
  FDone = true;
  FPicked = Item;
}

// Returns true for every keyboard message, consumed or not, and false for anything else.
bool TPopupMenuWindow::HandleKey(const MSG& Message) {
  switch (Message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (Message.wParam) {
        case VK_ESCAPE:
          Finish(nullptr);
          break;
        case VK_UP:
          Highlight(NextSelectable(FHighlighted, -1));
          break;
        case VK_DOWN:
          Highlight(NextSelectable(FHighlighted, 1));
          break;
        case VK_LEFT:
        case VK_RIGHT: {
          // To the nearest selectable entry of the next column, at about the same height.
          const TEntry& Current = FEntries[size_t(std::max(FHighlighted, 0))];
          const int Wanted = Current.Column + (Message.wParam == VK_RIGHT ? 1 : -1);
          int Best = -1, BestDistance = 0;
          for (int Index = 0; FHighlighted >= 0 && Index < EntryCount(); ++Index) {
            if (FEntries[size_t(Index)].Column != Wanted || !Selectable(Index)) continue;
            // Closeness is measured between the tops of the two entries only.
            const int Distance = std::abs(int(FEntries[size_t(Index)].Rect.top - Current.Rect.top));
            if (Best < 0 || Distance < BestDistance) {
              Best = Index;
              BestDistance = Distance;
            }
          }
          if (Best >= 0) {
            Highlight(Best);
          } else {
            // Nothing that way: a menu bar moves on to its neighbouring menu.
            FStep = Message.wParam == VK_RIGHT ? 1 : -1;
            Finish(nullptr);
          }
          break;
        }
        case VK_RETURN:
          if (Selectable(FHighlighted)) Finish(FEntries[size_t(FHighlighted)].Item);
          break;
        default:
          break;
      }
      return true;
    case WM_CHAR:
    case WM_SYSCHAR: {
      // Characters are compared lowercased; control characters below 32, such as those of Enter or
      // Escape, select nothing.
      const char32_t Key = UnicodeToLower(char32_t(Message.wParam));
      if (Key < 32) return true;
      // The first selectable entry whose accelerator matches is picked, even if several share it.
      for (int Index = 0; Index < EntryCount(); ++Index)
        if (Selectable(Index) && AcceleratorOf(FEntries[size_t(Index)].Item->Caption()) == Key) {
          Finish(FEntries[size_t(Index)].Item);
          break;
        }
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    default:
      return false;
  }
}

void TPopupMenuWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The menu window is never activated by a click, so the window that had the focus keeps it.
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_CANCELMODE:
      // Whatever cancels the mouse's mode (a modal dialog opening, a press on a window outside
      // the program's, such as its own tray icon) closes the menu without a pick.
      Finish(nullptr);
      break;
    case WM_MOUSEMOVE: {
      const int Index = EntryAt(Message.Pos());
      Highlight(Selectable(Index) ? Index : -1);
      break;
    }
    case WM_LBUTTONUP: {
      // The base class sees the release first, and the pick is made afterwards.
      TCustomControl::Dispatch(Message);
      // A release on an enabled entry picks it; elsewhere inside the menu it stays open.
      const int Index = EntryAt(Message.Pos());
      if (Selectable(Index)) Finish(FEntries[size_t(Index)].Item);
      return;
    }
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}

// Fills the background, draws the column lines, then each entry: owner-drawn ones by their owner,
// separators as an etched line, others as highlight, check mark or image, caption and
// right-aligned shortcut.
void TPopupMenuWindow::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  HDC DC = C->Handle();
  const RECT Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clMenu);
  C->FillRect(Client);
  for (int X : FBarColumns) {
    RECT Bar{X - 1, Client.top + 2, X + 1, Client.bottom - 2};
    DrawEdge(DC, &Bar, EDGE_ETCHED, BF_LEFT);
  }
  SetBkMode(DC, TRANSPARENT);
  for (int Index = 0; Index < EntryCount(); ++Index) {
    const TEntry& Entry = FEntries[size_t(Index)];
    TMenuItem* Item = Entry.Item;
    RECT R = Entry.Rect;
    if (Item->OwnerDrawn() && FOwner) {
      PaintOwnerDrawn(Index, DC);
      continue;
    }
    if (Item->IsLine()) {
      RECT Line{R.left + 2, R.top + LineHeight / 2 - 1, R.right - 2, R.top + LineHeight / 2 + 1};
      DrawEdge(DC, &Line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool Lit = Index == FHighlighted;
    if (Lit) {
      C->Brush()->SetColor(clHighlight);
      C->FillRect(R);
    }
    // A disabled entry is gray even when highlighted.
    const TColor TextColor = !Item->Enabled() ? clGrayText : (Lit ? clHighlightText : clMenuText);
    SetTextColor(DC, COLORREF(ColorToRGB(TextColor)));
    if (Item->Checked()) {
      // A check mark drawn with two strokes.
      C->Pen()->SetColor(TextColor);
      C->Pen()->SetWidth(2);
      const int Y = (R.top + R.bottom) / 2;
      // Two strokes from the left side of the check column to the middle of the entry, up to 13
      // pixels from its left edge.
      C->Polyline({POINT{R.left + 5, Y}, POINT{R.left + 8, Y + 3}, POINT{R.left + 13, Y - 3}});
      C->Pen()->SetWidth(1);
    } else if (FImages && Item->ImageIndex() >= 0 && Item->ImageIndex() < FImages->Count()) {
      FImages->Draw(C, R.left + 3, (R.top + R.bottom - FImages->Height()) / 2, Item->ImageIndex(),
                    Item->Enabled());
    }
    RECT TextRect{R.left + CheckColumn(), R.top, R.right - 4, R.bottom};
    const std::string Caption = Item->Caption();
    // The canvas may have selected its brush again; the caption never paints a background.
    SetBkMode(DC, TRANSPARENT);
    HGDIOBJ Normal = Item->Default() ? SelectObject(DC, BoldFont()) : nullptr;
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &TextRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const std::string Keys = ShortCutToText(Item->ShortCut());
    if (!Keys.empty()) {
      // The shortcut is right-aligned to end TextRight / 2, 9 pixels, before the entry's right
      // edge.
      RECT KeysRect{TextRect.left, R.top, R.right - TextRight / 2, R.bottom};
      DrawTextA(DC, Keys.c_str(), int(Keys.size()), &KeysRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    if (Normal) SelectObject(DC, Normal);
  }
}

// Tells the owner the entry's state and rectangle through WM_DRAWITEM; SaveDC and RestoreDC keep
// whatever the owner selects into the DC from reaching the entries drawn after it.
void TPopupMenuWindow::PaintOwnerDrawn(int Index, HDC DC) {
  const TEntry& Entry = FEntries[size_t(Index)];
  TMenuItem* Item = Entry.Item;
  UINT State = 0;
  if (Index == FHighlighted) State |= ODS_SELECTED;
  if (!Item->Enabled()) State |= ODS_GRAYED | ODS_DISABLED;
  if (Item->Checked()) State |= ODS_CHECKED;
  const int SavedState = SaveDC(DC);
  // The whole entry is the window's to draw; it was given a check column more than it asked for.
  DRAWITEMSTRUCT Draw{ODT_MENU, 0,  Item->Command(), ODA_DRAWENTIRE,       State,
                      Handle(), DC, Entry.Rect,      Item->OwnerDrawData()};
  SendMessageA(FOwner, WM_DRAWITEM, 0, LPARAM(&Draw));
  RestoreDC(DC, SavedState);
}

// ---- TPopupMenu ------------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // This link is what lets TMenuItem::Menu find this component from any item of the tree.
  FItems->FMenu = this;
}

// Only top-level items owned by Root are reported, not the root item itself.
void TPopupMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (int Index = 0; Index < FItems->Count(); ++Index)
    if (FItems->Items(Index)->Owner() == Root) Proc(FItems->Items(Index));
}

// A menu still showing is told to finish, so its tracking loop ends.
TPopupMenu::~TPopupMenu() {
  CloseMenu();
}

void TPopupMenu::CloseMenu() {
  if (FWindow) FWindow->Finish(nullptr);
}

// Shows the items of Root and runs a message loop until the window finishes. While the loop runs,
// *Showing points at the window, and it is reset to null on every way out of the loop. An empty
// default result comes back at once when no entry is visible; otherwise the result holds the
// picked item, or null, and the step.
TMenuTrackResult TrackMenuItems(TMenuItem* Root, int X, int Y, const TMenuTrack& Options,
                                TPopupMenuWindow** Showing) {
  std::unique_ptr<TPopupMenuWindow> Window = std::make_unique<TPopupMenuWindow>(Root);
  Window->SetOwner(Options.Owner);
  Window->SetImages(Options.Images);
  const SIZE Size = Window->Measure();
  if (Window->EntryCount() == 0) return {};
  // Where the alignment puts it, then kept on the work area of the monitor it is called up on:
  // at that monitor's right or bottom edge it opens to the left or above, never across onto the
  // next monitor or into a corner that no monitor shows.
  int Left = X;
  // paRight puts the menu's right edge at X and paCenter centers it on X.
  if (Options.Alignment == paRight) Left = X - Size.cx;
  if (Options.Alignment == paCenter) Left = X - Size.cx / 2;
  int Top = Y;
  const RECT Work = MonitorWorkAreaFromPoint(POINT{X, Y});
  // With a work area ending at 1920 and 1040, X 1900, Y 1050 and a size of 142 by 200, Left
  // becomes 1778 and Top 850; the last two clamps keep the menu off the area's left and top.
  if (Left + Size.cx > Work.right) Left = Work.right - Size.cx;
  if (Top + Size.cy > Work.bottom) Top = std::max<int>(Y - Size.cy, Work.top);
  Left = std::max<int>(Left, Work.left);
  Top = std::max<int>(Top, Work.top);
  Window->SetBounds(Left, Top, Size.cx, Size.cy);
  HWND Handle = Window->Handle();
  SetWindowPos(Handle, HWND_TOPMOST, Left, Top, Size.cx, Size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (Showing) *Showing = Window.get();
  // Whatever held the mouse lets it go: the menu tracks it now. It holds the mouse itself, so that
  // a press anywhere, also on another program's window or the desktop, reaches it and closes it
  // (a menu of the tray icon shows while none of the program's windows is under the mouse).
  if (HWND Capture = GetCapture(); Capture && Capture != Handle) SendMessageA(Capture, WM_CANCELMODE, 0, 0);
  SetCapture(Handle);

  {
    const TScopeExit AtExit([&] {
      if (Showing) *Showing = nullptr;
    });
    while (!Window->Done()) {
      // Capture taken away during the loop, for example by a handler, is taken back while the
      // window exists.
      if (GetCapture() != Handle && IsWindow(Handle)) SetCapture(Handle);
      MSG Message{};
      // Messages are only looked at here and left queued; whatever this loop does not remove is
      // processed by Application->HandleMessage below.
      if (PeekMessageA(&Message, nullptr, 0, 0, PM_NOREMOVE)) {
        const UINT Kind = Message.message;
        const bool IsKey = Kind == WM_KEYDOWN || Kind == WM_KEYUP || Kind == WM_CHAR ||
                           Kind == WM_SYSKEYDOWN || Kind == WM_SYSKEYUP || Kind == WM_SYSCHAR;
        const bool IsPress = Kind == WM_LBUTTONDOWN || Kind == WM_RBUTTONDOWN || Kind == WM_MBUTTONDOWN ||
                             Kind == WM_NCLBUTTONDOWN || Kind == WM_NCRBUTTONDOWN || Kind == WM_LBUTTONDBLCLK;
        if (IsKey) {
          // Removing the key here means it never reaches the window that has the focus.
          PeekMessageA(&Message, Message.hwnd, Kind, Kind, PM_REMOVE);
          // The characters of the key come back as WM_CHAR for the accelerators.
          TranslateMessage(&Message);
          Window->HandleKey(Message);
          if (Window->Done() && (Kind == WM_KEYDOWN || Kind == WM_SYSKEYDOWN)) {
            // The key that closed the menu (Enter, Escape) types nothing where the focus goes
            // back to: Enter would break a line in an editor, Escape close its window.
            const UINT CharacterKind = Kind == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
            MSG Character{};
            while (PeekMessageA(&Character, Message.hwnd, CharacterKind, CharacterKind, PM_REMOVE)) {
            }
          }
          continue;
        }
        // A press on another window closes the menu, and the press stays queued to be handled
        // normally.
        if (IsPress && Message.hwnd != Handle) {
          // A press elsewhere closes the menu and is left for its own window.
          Window->Finish(nullptr);
          break;
        }
        // With capture set, presses and moves anywhere arrive at the menu window in its client
        // coordinates, so a point outside the client area is outside the menu.
        if ((IsPress || Kind == WM_MOUSEMOVE) && Message.hwnd == Handle && Kind != WM_NCLBUTTONDOWN &&
            Kind != WM_NCRBUTTONDOWN) {
          POINT At{GET_X_LPARAM(Message.lParam), GET_Y_LPARAM(Message.lParam)};
          RECT Client{};
          GetClientRect(Handle, &Client);
          if (!PtInRect(&Client, At)) {
            POINT Screen = At;
            ClientToScreen(Handle, &Screen);
            // The Outside callback gets the screen point and whether it was a press; returning
            // true removes the message and closes the menu.
            if (Options.Outside && Options.Outside(Screen, IsPress)) {
              PeekMessageA(&Message, Handle, Kind, Kind, PM_REMOVE);
              Window->Finish(nullptr);
              break;
            }
          }
          if (IsPress && !PtInRect(&Client, At)) {
            // Outside the menu: it closes, and the press goes on to the window it was made over.
            PeekMessageA(&Message, Handle, Kind, Kind, PM_REMOVE);
            Window->Finish(nullptr);
            ClientToScreen(Handle, &At);
            ReleaseCapture();
            // After capture is released the press is posted to the window under the point, in that
            // window's client coordinates packed as 16-bit values.
            if (HWND Target = WindowFromPoint(At); Target && Target != Handle) {
              ScreenToClient(Target, &At);
              PostMessageA(Target, Kind, Message.wParam,
                           MAKELPARAM(WORD(int16_t(At.x)), WORD(int16_t(At.y))));
            }
            break;
          }
        }
        // WM_QUIT is left in the queue, so it still reaches the loop that runs after the menu.
        if (Kind == WM_QUIT) break;
      }
      // Without an Application there is no one to process messages, so the loop ends.
      if (!Application) break;
      Application->HandleMessage();
    }
  }
  if (GetCapture() == Handle) ReleaseCapture();
  if (Application) Application->SetHint("");
  // The result is read before the function returns, since the window is destroyed with the
  // unique_ptr at that point.
  const TMenuTrackResult Result{Window->Picked(), Window->Step()};
  if (Handle && IsWindow(Handle)) ShowWindow(Handle, SW_HIDE);
  return Result;
}

// The free notification lets Notification clear FImages when the image list is destroyed.
void TPopupMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

// Does nothing while the menu is already showing. OnPopup runs before the items are measured, so a
// handler can change them; the picked item is clicked only after OnClose and after the window is
// gone.
void TPopupMenu::Popup(int X, int Y) {
  if (FWindow) return;  // already showing
  FPicked = nullptr;
  if (OnPopup) OnPopup(this);
  TMenuTrack Options;
  Options.Alignment = FAlignment;
  Options.Images = FImages;
  TMenuItem* Picked = TrackMenuItems(FItems.get(), X, Y, Options, &FWindow).Picked;
  FPicked = Picked;
  if (OnClose) OnClose(this);
  if (Picked) Picked->Click();
}

// Returns false at once while the menu is showing. A pick is sent to Owner as WM_COMMAND with the
// item's command in the low word, only if Owner is still a window; the result tells whether
// anything was picked.
bool TPopupMenu::TrackPopup(int X, int Y, HWND Owner) {
  if (FWindow) return false;
  FPicked = nullptr;
  if (OnPopup) OnPopup(this);
  TMenuTrack Options;
  Options.Alignment = FAlignment;
  Options.Images = FImages;
  Options.Owner = Owner;
  TMenuItem* Picked = TrackMenuItems(FItems.get(), X, Y, Options, &FWindow).Picked;
  FPicked = Picked;
  if (OnClose) OnClose(this);
  if (Picked && IsWindow(Owner)) SendMessageA(Owner, WM_COMMAND, MAKEWPARAM(Picked->Command(), 0), 0);
  return Picked != nullptr;
}
