/*
 * Draws the menu bar in a form's frame, finds which title a point hits, and drives the drop-down
 * menus and keyboard shortcuts. TitleRects lays out the visible titles left to right from the
 * bar's left edge. TitleAt, PaintBar and DropDown each compute that layout again, so they always
 * agree. DropDown loops: it marks FDropped, repaints, clicks the title, tracks its items, and
 * moves to another title when asked, until an item is picked or the menu closes. IsShortCut tries
 * Alt title letters first, then searches every item for the key.
 */
#include "platform/forms/widgets/mainmenu.h"

#include "platform/forms/graphics/font.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/gdi/text.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TMainMenu)

namespace {

constexpr int TitlePadding = 7;  // on each side of a title's text

// The font the bar's titles are written in: the one the drop-down menus use.
HFONT BarFont() {
  // Made on the first call and kept for the rest of the run; every bar shares it.
  static TFont* Font = new TFont();
  return Font->Handle();
}

}  // namespace

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // Links the root item back to this bar.
  FItems->FMenu = this;
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The old list's notification is removed so its destruction no longer reaches this menu; the new
  // one's lets Notification clear FImages.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
}

void TMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TMainMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Only top-level titles owned by Root go to Proc; deeper items are not visited.
  for (int Index = 0; Index < FItems->Count(); ++Index)
    if (FItems->Items(Index)->Owner() == Root) Proc(FItems->Items(Index));
}

int TMainMenu::BarHeight() {
  return GetSystemMetrics(SM_CYMENU);
}

RECT TMainMenu::BarRect() const {
  if (!FWindow || !IsWindow(FWindow)) return RECT{0, 0, 0, 0};
  RECT Window{};
  GetWindowRect(FWindow, &Window);
  RECT Client{};
  GetClientRect(FWindow, &Client);
  POINT Origin{0, 0};
  ClientToScreen(FWindow, &Origin);
  // The client origin's offset in the window; the bar sits right above it. Example: window at
  // (100,50), client origin at screen (108,80), bar height 20 gives {8,10,8+Client.right,30}.
  const int Left = Origin.x - Window.left, Top = Origin.y - Window.top;
  return RECT{Left, Top - BarHeight(), Left + Client.right, Top};
}

std::vector<RECT> TMainMenu::TitleRects() const {
  // One slot per top-level item so indices match FItems; a hidden title keeps an empty rectangle,
  // which PtInRect never hits.
  std::vector<RECT> Result(size_t(FItems->Count()), RECT{0, 0, 0, 0});
  const RECT Bar = BarRect();
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, BarFont());
  int X = Bar.left;
  for (int Index = 0; Index < FItems->Count(); ++Index) {
    TMenuItem* Item = FItems->Items(Index);
    if (!Item->Visible()) continue;
    const std::string Caption = Item->Caption();
    RECT Size{0, 0, 0, 0};
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &Size, DT_CALCRECT | DT_SINGLELINE);
    // Example: a caption 40 pixels wide gives a title 54 wide, and the next title starts 54
    // further right.
    const int Width = int(Size.right - Size.left) + 2 * TitlePadding;
    Result[size_t(Index)] = RECT{X, Bar.top, X + Width, Bar.bottom};
    X += Width;
  }
  SelectObject(DC, Old);
  DeleteDC(DC);
  return Result;
}

int TMainMenu::TitleAt(POINT Screen) const {
  if (!FWindow) return -1;
  RECT Window{};
  GetWindowRect(FWindow, &Window);
  // Window coordinates, the same space TitleRects uses.
  const POINT At{Screen.x - Window.left, Screen.y - Window.top};
  const std::vector<RECT> Titles = TitleRects();
  for (size_t Index = 0; Index < Titles.size(); ++Index)
    if (PtInRect(&Titles[Index], At)) return int(Index);
  return -1;
}

void TMainMenu::PaintBar() {
  if (!FWindow || !IsWindow(FWindow)) return;
  const RECT Bar = BarRect();
  if (Bar.bottom <= Bar.top) return;
  // The bar lies in the non-client frame, so a client DC could not reach it.
  HDC DC = GetWindowDC(FWindow);
  FillRect(DC, &Bar, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ Old = SelectObject(DC, BarFont());
  SetBkMode(DC, TRANSPARENT);
  const std::vector<RECT> Titles = TitleRects();
  for (int Index = 0; Index < FItems->Count(); ++Index) {
    TMenuItem* Item = FItems->Items(Index);
    if (!Item->Visible()) continue;
    RECT Title = Titles[size_t(Index)];
    const bool Down = Index == FDropped;
    if (Down) FillRect(DC, &Title, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Grey for a disabled title wins over the dropped highlight.
    const TColor Color = !Item->Enabled() ? clGrayText : Down ? clHighlightText : clMenuText;
    SetTextColor(DC, COLORREF(ColorToRGB(Color)));
    const std::string Caption = Item->Caption();
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &Title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(DC, Old);
  ReleaseDC(FWindow, DC);
}

void TMainMenu::Changed() {
  if (FWindow && IsWindow(FWindow))
    SetWindowPos(FWindow, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TMainMenu::NextTitle(int Index, int Step) const {
  const int Total = FItems->Count();
  // Adding Total keeps the index non-negative when Step is -1: with Total 4, Index 0 gives
  // (0-1+4)%4 = 3. Index itself is tried last; with no titles the result is -1.
  for (int Tried = 0, Walk = Index; Tried < Total; ++Tried) {
    Walk = (Walk + Step + Total) % Total;
    TMenuItem* Item = FItems->Items(Walk);
    if (Item->Visible() && Item->Enabled()) return Walk;
  }
  return -1;
}

void TMainMenu::DropDown(int Index) {
  // A menu that is already down, or a bar with no window, ignores the request.
  if (FDropped >= 0 || !FWindow) return;
  // Handlers may destroy this menu; after each one, members are touched only while Alive holds.
  TObjectProtector Protector(this);
  TMenuItem* Picked = nullptr;
  while (Index >= 0 && Index < FItems->Count() && Protector.Alive()) {
    TMenuItem* Title = FItems->Items(Index);
    if (!Title->Visible() || !Title->Enabled()) break;
    FDropped = Index;
    PaintBar();
    // The title's own handler brings its items up to date before they show.
    Title->Click();
    // A title without items acts as a button: its Click was the whole action.
    if (!Protector.Alive() || Title->Count() == 0) break;
    RECT Window{};
    GetWindowRect(FWindow, &Window);
    const RECT Where = TitleRects()[size_t(Index)];
    int Switch = -1;
    bool Close = false;
    TMenuTrack Options;
    Options.Images = FImages;
    // Called for the mouse outside the open menu; true ends tracking. Passing over another enabled
    // title switches even without a press.
    Options.Outside = [&](POINT Screen, bool Pressed) {
      const int Other = TitleAt(Screen);
      if (Other >= 0 && Other != Index && FItems->Items(Other)->Enabled()) {
        Switch = Other;
        return true;
      }
      // A second press on the open title closes its menu.
      if (Pressed && Other == Index) {
        Close = true;
        return true;
      }
      return false;
    };
    const TMenuTrackResult Result =
        TrackMenuItems(Title, Window.left + Where.left, Window.top + Where.bottom, Options, &FShowing);
    if (!Protector.Alive()) return;
    if (Result.Picked) {
      Picked = Result.Picked;
      break;
    }
    if (Close) break;
    if (Switch >= 0) {
      Index = Switch;
    } else if (Result.Step != 0) {
      // Step comes when Left or Right reaches the menu's edge; a -1 from NextTitle ends the loop.
      Index = NextTitle(Index, Result.Step);
    } else {
      break;
    }
  }
  if (!Protector.Alive()) return;
  // The bar is reset before the picked item's handler runs, so that handler sees the menu closed.
  FDropped = -1;
  PaintBar();
  if (Picked) Picked->Click();
}

bool TMainMenu::IsShortCut(TShortCut Key) {
  if (Key == scNone) return false;
  // Alt with a title's letter opens that title's menu.
  if ((Key & scAlt) && !(Key & scCtrl)) {
    // Only the key's low byte is compared, lowercased, with each title's '&' letter; the first
    // matching title wins.
    const char32_t Letter = UnicodeToLower(char32_t(Key & 0xFF));
    for (int Index = 0; Index < FItems->Count(); ++Index) {
      TMenuItem* Title = FItems->Items(Index);
      if (Title->Visible() && Title->Enabled() && AcceleratorOf(Title->Caption()) == Letter) {
        DropDown(Index);
        return true;
      }
    }
  }
  // The item with the shortcut, depth first.
  std::function<TMenuItem*(TMenuItem*)> Find = [&](TMenuItem* Parent) -> TMenuItem* {
    for (int Index = 0; Index < Parent->Count(); ++Index) {
      TMenuItem* Item = Parent->Items(Index);
      if (Item->ShortCut() == Key) return Item;
      if (TMenuItem* Found = Find(Item)) return Found;
    }
    return nullptr;
  };
  TMenuItem* Item = Find(FItems.get());
  if (!Item) return false;
  std::vector<TMenuItem*> Chain;
  for (TMenuItem* Parent = Item->Parent(); Parent && Parent != FItems.get(); Parent = Parent->Parent())
    Chain.insert(Chain.begin(), Parent);
  // Tracks the item: when a parent's Click destroys it, the key still counts as used.
  TObjectProtector Protector(Item);
  for (TMenuItem* Parent : Chain) {
    // Parents above this one may already have been clicked.
    if (!Parent->Visible()) return false;
    Parent->Click();
    if (!Protector.Alive()) return true;
  }
  if (!Item->Visible() || !Item->Enabled()) return false;
  Item->Click();
  return true;
}
