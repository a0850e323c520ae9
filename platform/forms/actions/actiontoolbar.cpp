/*
 * Builds a tool bar from a tree of TActionClientItem entries. Each top-level entry becomes a
 * TActionToolButton child, laid out left to right. Buttons that do not fit go into a chevron menu,
 * and an entry with sub-entries opens them as a drop-down menu. A change anywhere in the entry
 * tree reaches TActionClients::Update, which frees every button and creates a new one for each
 * entry. Buttons follow their actions through TToolButtonActionLink. The bar takes its image list
 * from its TActionManager and watches it through a change link and a free notification. When the
 * manager changes, it calls ManagerChanged on each bar it knows.
 */
#include "platform/forms/actions/actiontoolbar.h"

#include <algorithm>
#include <cstdlib>

#include "platform/forms/actions/actionmanager.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/menus.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TActionClients)
KORCAM_REGISTER_CLASS(TActionClientLink)
KORCAM_REGISTER_CLASS(TActionClientItem)
KORCAM_REGISTER_CLASS(TActionToolBar)
KORCAM_REGISTER_CLASS(TActionToolButton)

namespace {

constexpr int SeparatorWidth = 8;
constexpr int DropDownWidth = 11;  // the arrow's part of a button with a menu
constexpr int GlyphFrame = 7;      // across a glyph-only button, beyond the glyph
constexpr int CaptionFrame = 12;   // across a caption, beyond its text
constexpr int GlyphGap = 4;        // between a glyph and its caption
constexpr int ChevronWidth = 14;   // the chevron of the buttons that do not fit

// Adds the menu items of Entries to Parent: actions, captions and separators (none first, last or
// twice in a row), an entry with items as a submenu of them.
void AddMenuEntries(TMenuItem* Parent, TComponent* Owner, const std::vector<TActionClientItem*>& Entries) {
  // A separator entry only marks a line as due, and only when Parent already has items. The line
  // is added just before the next shown item. Hidden entries are skipped without touching the
  // mark. Example: [sep, A, sep, sep, B, sep] gives A, -, B.
  bool SeparatorDue = false;
  for (TActionClientItem* Entry : Entries) {
    TBasicAction* Action = Entry->Action();
    auto* Shown = dynamic_cast<TCustomAction*>(Action);
    if (!Entry->Visible() || (Shown && !Shown->Visible())) continue;
    if (Entry->IsSeparator()) {
      SeparatorDue = Parent->Count() > 0;
      continue;
    }
    if (SeparatorDue) {
      auto* Line = new TMenuItem(Owner);
      Line->SetCaption("-");
      Parent->Add(Line);
      SeparatorDue = false;
    }
    auto* Item = new TMenuItem(Owner);
    // With an action, the menu item takes its caption and state from the action; without one, it
    // takes the entry's own caption. Every item is owned by Owner, so freeing Owner frees the
    // whole tree.
    if (Action)
      Item->SetAction(Action);
    else
      Item->SetCaption(Entry->Caption());
    Parent->Add(Item);
    if (Entry->HasItems()) {
      std::vector<TActionClientItem*> Inner;
      for (int Index = 0; Index < Entry->Items()->Count(); ++Index)
        Inner.push_back(Entry->Items()->Items(Index));
      AddMenuEntries(Item, Owner, Inner);
    }
  }
}

// The size of a text in a font, without a window.
SIZE MeasureText(TFont* Font, const std::string& Text) {
  // A memory DC stands in for a window. Empty text is measured as "Xy" so that the height is still
  // one line; the reported width is then 0. ButtonHeight relies on this to get the font's line
  // height.
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  RECT R{0, 0, 0, 0};
  const std::string Measured = Text.empty() ? std::string("Xy") : Text;
  DrawTextA(DC, Measured.c_str(), int(Measured.size()), &R, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(DC, Old);
  DeleteDC(DC);
  return SIZE{Text.empty() ? 0 : R.right - R.left, R.bottom - R.top};
}

// The link of a tool-bar button: the check mark and image as well as what every control follows.
class TToolButtonActionLink : public TControlActionLink {
 public:
  explicit TToolButtonActionLink(TActionToolButton* Button) : TControlActionLink(Button), FButton(Button) {}

  void SetChecked(bool Value) override {
    auto* Action = dynamic_cast<TCustomAction*>(this->Action());
    // This follows the same rule as TControlActionLink: the button follows the action only while
    // it still shows the action's old check mark, or its old image below.
    if (Action && FButton->Checked() == Action->Checked()) FButton->SetChecked(Value);
  }
  void SetImageIndex(int32_t Value) override {
    auto* Action = dynamic_cast<TCustomAction*>(this->Action());
    if (Action && FButton->ImageIndex() == Action->ImageIndex()) FButton->SetImageIndex(Value);
  }
  void SetVisible(bool Value) override {
    // An entry hidden on its own stays hidden whatever its action says.
    if (FButton->Item()->Visible()) TControlActionLink::SetVisible(Value);
  }

 private:
  TActionToolButton* FButton;
};

}  // namespace

// ---- TActionClients --------------------------------------------------------------------------

TActionClients::TActionClients(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TActionClientItem::StaticClass()) {
  // The nested collection that each entry owns uses this same class, so sub-entries are
  // TActionClientItem too.
  SetPropName("Items");
}

TActionClientItem* TActionClients::Add() {
  return static_cast<TActionClientItem*>(TCollection::Add());
}

TActionClientItem* TActionClients::Items(int Index) const {
  return static_cast<TActionClientItem*>(TCollection::Items(Index));
}

TActionToolBar* TActionClients::ActionBar() const {
  TPersistent* Owner = GetOwner();
  // Climbs from a nested collection through the entries that own it. Example: a sub-entry's
  // collection is owned by its entry, that entry's collection is the bar's FItems, and the bar
  // owns that. A detached entry gives null.
  while (auto* Item = dynamic_cast<TActionClientItem*>(Owner)) {
    auto* Collection = Item->Collection();
    if (!Collection) return nullptr;
    Owner = Collection->GetOwner();
  }
  return dynamic_cast<TActionToolBar*>(Owner);
}

void TActionClients::Update(TCollectionItem*) {
  // Any change at any depth of the tree rebuilds all of the bar's buttons.
  if (TActionToolBar* Bar = ActionBar()) Bar->RebuildButtons();
}

// ---- TActionClientItem -----------------------------------------------------------------------

void TActionClientLink::ActionFreed() {
  // The entry stays, without its action (it shows its own caption now).
  TActionClientItem* Client = FClient;
  // Client is copied first because FLink is this link: reset destroys the object running this
  // method. Nothing after the reset touches the link's members.
  Client->FLink.reset();
  if (auto* Clients = dynamic_cast<TActionClients*>(Client->Collection()))
    if (TActionToolBar* Bar = Clients->ActionBar()) Bar->RebuildButtons();
}

TActionClientItem::TActionClientItem(TCollection* Collection)
    : TCollectionItem(Collection), FItems(std::make_unique<TActionClients>(this)) {}

TActionClientItem::~TActionClientItem() = default;

TBasicAction* TActionClientItem::Action() const {
  return FLink ? FLink->Action() : nullptr;
}

void TActionClientItem::SetAction(TBasicAction* Value) {
  if (Value == Action()) return;
  if (!Value) {
    FLink.reset();
  } else {
    // The link is created once and then pointed at new actions; a null action drops it.
    if (!FLink) FLink = std::make_unique<TActionClientLink>(this);
    FLink->SetAction(Value);
  }
  Changed(false);
}

void TActionClientItem::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

void TActionClientItem::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  Changed(false);
}

void TActionClientItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed(false);
}

void TActionClientItem::SetItems(TActionClients* Value) {
  FItems->Assign(Value);
}

std::string TActionClientItem::DisplayCaption() const {
  // An action of this type decides the caption, even when the action's caption is empty. FCaption
  // is used only without such an action.
  if (auto* Custom = dynamic_cast<TCustomAction*>(Action())) return Custom->Caption();
  return FCaption;
}

std::string TActionClientItem::DisplayName() const {
  const std::string Caption = DisplayCaption();
  return Caption.empty() ? TCollectionItem::DisplayName() : Caption;
}

void TActionClientItem::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TActionClientItem*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Each setter calls Changed, so copying the fields can rebuild the bar more than once.
  SetAction(Other->Action());
  SetCaption(Other->FCaption);
  SetShowCaption(Other->FShowCaption);
  SetVisible(Other->FVisible);
  FItems->Assign(Other->FItems.get());
}

// ---- TActionToolBar --------------------------------------------------------------------------

TActionToolBar::TActionToolBar(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TActionClients>(this)) {
  // FItems is owned by the bar itself, so TActionClients::ActionBar finds the bar from any depth.
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FAlign = alTop;
  FAutoSize = true;
  FImageLink = std::make_unique<TChangeLink>();
  // Change notices from the watched image list arrive at ImagesChanged through FImageLink.
  FImageLink->OnChange = TNotifyEvent(this, &TActionToolBar::ImagesChanged);
  SetBounds(0, 0, 150, 29);
}

TActionToolBar::~TActionToolBar() {
  if (FWatchedImages) FWatchedImages->UnRegisterChanges(FImageLink.get());
  if (FActionManager) FActionManager->RemoveActionBar(this);
  // The flag makes LayoutButtons return at once, while each button leaves its parent during the
  // clear.
  FLayingOut = true;  // no layout while the buttons go
  FButtons.clear();
}

void TActionToolBar::BeforeDestruction() {
  if (FDroppedMenu) FDroppedMenu->CloseMenu();
  if (FWatchedImages) FWatchedImages->UnRegisterChanges(FImageLink.get());
  FWatchedImages = nullptr;
  if (FActionManager) FActionManager->RemoveActionBar(this);
  FActionManager = nullptr;
  // The buttons are moved out of FButtons before they are freed, so anything that reads the list
  // while they go sees it empty.
  std::vector<std::unique_ptr<TActionToolButton, TFreeButton>> Old;
  Old.swap(FButtons);
  Old.clear();
  TCustomControl::BeforeDestruction();
}

// The free notification makes Notification clear FActionManager when the manager is destroyed
// first.
void TActionToolBar::SetActionManager(TActionManager* Value) {
  if (FActionManager == Value) return;
  if (FActionManager) {
    FActionManager->RemoveActionBar(this);
    FActionManager->RemoveFreeNotification(this);
  }
  FActionManager = Value;
  if (FActionManager) {
    FActionManager->AddActionBar(this);
    FActionManager->FreeNotification(this);
  }
  ManagerChanged();
}

void TActionToolBar::SetItems(TActionClients* Value) {
  FItems->Assign(Value);
}

void TActionToolBar::SetHorzMargin(int32_t Value) {
  if (FHorzMargin == Value) return;
  FHorzMargin = Value;
  LayoutButtons();
}

void TActionToolBar::SetVertMargin(int32_t Value) {
  if (FVertMargin == Value) return;
  FVertMargin = Value;
  LayoutButtons();
}

void TActionToolBar::SetSpacing(int32_t Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  LayoutButtons();
}

void TActionToolBar::TFreeButton::operator()(TActionToolButton* Button) const {
  // The button leaves the bar before it is freed; the button has no owner, so the bar must free it
  // here.
  Button->SetParent(nullptr);
  Button->Free();
}

int TActionToolBar::IndexOfButton(const TActionToolButton* Button) const {
  for (size_t Index = 0; Index < FButtons.size(); ++Index)
    if (FButtons[Index].get() == Button) return int(Index);
  return -1;
}

TCustomImageList* TActionToolBar::Images() const {
  return FActionManager ? FActionManager->Images() : nullptr;
}

TActionToolButton* TActionToolBar::FindButton(const TBasicAction* Action) const {
  for (const auto& Button : FButtons)
    if (Button->Item()->Action() == Action) return Button.get();
  return nullptr;
}

void TActionToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FActionManager) {
    // The manager is going away: forget it without calling it back.
    FActionManager = nullptr;
    if (!ComponentState().Contains(csDestroying)) ManagerChanged();
  }
  if (AComponent == FWatchedImages) {
    // The destroyed list is forgotten without unregistering the link from it.
    FWatchedImages = nullptr;
    if (!ComponentState().Contains(csDestroying)) LayoutButtons();
  }
}

void TActionToolBar::Loaded() {
  TCustomControl::Loaded();
  // RebuildButtons returns while loading is under way, so the buttons for the streamed entries are
  // built here, once.
  RebuildButtons();
}

void TActionToolBar::ManagerChanged() {
  WatchImages();
  LayoutButtons();
  Invalidate();
}

void TActionToolBar::WatchImages() {
  // Keeps FWatchedImages equal to the manager's current image list, moving the change link and the
  // free notification from the old list to the new one.
  TCustomImageList* Wanted = Images();
  if (Wanted == FWatchedImages) return;
  if (FWatchedImages) {
    FWatchedImages->UnRegisterChanges(FImageLink.get());
    FWatchedImages->RemoveFreeNotification(this);
  }
  FWatchedImages = Wanted;
  if (FWatchedImages) {
    FWatchedImages->RegisterChanges(FImageLink.get());
    FWatchedImages->FreeNotification(this);
  }
}

void TActionToolBar::ImagesChanged(TObject*) {
  LayoutButtons();
  Invalidate();
}

void TActionToolBar::RebuildButtons() {
  // The rebuild is skipped while loading or destroying. An open menu is closed before its buttons
  // go.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  if (FDroppedMenu) FDroppedMenu->CloseMenu();
  // Out of the list first: a button leaving the bar makes it lay out what is left.
  std::vector<std::unique_ptr<TActionToolButton, TFreeButton>> Old;
  Old.swap(FButtons);
  Old.clear();
  // Button indices change, so the keyboard highlight is dropped.
  FHotIndex = -1;
  for (int Index = 0; Index < FItems->Count(); ++Index) {
    // One button is made per top-level entry, hidden entries included, so button index equals
    // entry index.
    FButtons.emplace_back(new TActionToolButton(this, FItems->Items(Index)));
  }
  WatchImages();
  LayoutButtons();
  Invalidate();
}

int TActionToolBar::ButtonHeight() {
  // Example: a 16-pixel text line gives 24, and 16-pixel images give 22, so the height is 24.
  int Height = MeasureText(Font(), "").cy + 8;
  if (TCustomImageList* List = Images()) Height = std::max(Height, List->Height() + 6);
  return Height;
}

void TActionToolBar::LayoutButtons() {
  if (FLayingOut || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  // While a layout runs, any further call returns at once. TReset clears the flag on every exit.
  FLayingOut = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{FLayingOut};
  const int Height = ButtonHeight();
  if (FAutoSize && this->Height() != Height + 2 * FVertMargin)
    SetBounds(Left(), Top(), Width(), Height + 2 * FVertMargin);
  // What the buttons need; when that is more than the bar's width, the chevron takes the right
  // end and the buttons from the first one that does not fit before it go into its menu.
  int Needed = FHorzMargin;
  for (const auto& Button : FButtons)
    if (Button->Visible()) Needed += Button->NeededWidth(Height) + FSpacing;
  // Example: margin 0, spacing 0, width 100, and three buttons of 40 each. Needed is 120, which is
  // over 100, so Limit becomes 86. Buttons go at 0 and 40. The third would end at 120, past 86, so
  // FOverflowIndex is 2 and the third button moves to x 100.
  const bool Overflow = Needed - FSpacing > Width() - FHorzMargin;
  const int Limit = Width() - FHorzMargin - (Overflow ? ChevronWidth : 0);
  const int OldOverflow = FOverflowIndex;
  FOverflowIndex = -1;
  int X = FHorzMargin;
  for (size_t Index = 0; Index < FButtons.size(); ++Index) {
    TActionToolButton* Button = FButtons[Index].get();
    if (!Button->Visible()) continue;
    const int Width = Button->NeededWidth(Height);
    // Once one button overflows, every later visible one overflows too, even a narrow one.
    if (Overflow && (FOverflowIndex >= 0 || X + Width > Limit)) {
      if (FOverflowIndex < 0) FOverflowIndex = int(Index);
      // Out of sight beyond the bar's right edge: neither painted nor under the mouse.
      Button->SetBounds(this->Width(), FVertMargin, Width, Height);
      continue;
    }
    Button->SetBounds(X, FVertMargin, Width, Height);
    X += Width + FSpacing;
  }
  // A highlighted button now in the chevron menu loses the highlight.
  if (FOverflowIndex >= 0 && FHotIndex >= FOverflowIndex) FHotIndex = -1;
  if (FOverflowIndex != OldOverflow || Overflow) Invalidate();
}

RECT TActionToolBar::ChevronRect() const {
  if (FOverflowIndex < 0) return RECT{0, 0, 0, 0};
  // The chevron sits at the right end, inside both margins; it has no area without overflow.
  const int Right = Width() - FHorzMargin;
  return RECT{Right - ChevronWidth, FVertMargin, Right, Height() - FVertMargin};
}

void TActionToolBar::AlignControls(TControl*, RECT&) {
  // The buttons are the bar's own layout; nothing else lives on a tool bar.
  LayoutButtons();
}

void TActionToolBar::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  if (FOverflowIndex < 0) return;
  // The chevron: two small arrows pointing right, sunken while its menu is down.
  RECT R = ChevronRect();
  // Sunken look: shadow along the top and left edges, highlight along the right and bottom.
  if (FChevronPressed) {
    C->Pen()->SetColor(clBtnShadow);
    C->MoveTo(R.left, R.bottom - 1);
    C->LineTo(R.left, R.top);
    C->LineTo(R.right - 1, R.top);
    C->Pen()->SetColor(clBtnHighlight);
    C->LineTo(R.right - 1, R.bottom - 1);
    C->LineTo(R.left, R.bottom - 1);
  }
  C->Pen()->SetColor(clBtnText);
  const int Middle = (R.top + R.bottom) / 2 + (FChevronPressed ? 1 : 0);
  const int Left = R.left + 3 + (FChevronPressed ? 1 : 0);
  for (int Arrow = 0; Arrow < 2; ++Arrow)
    for (int Row = -3; Row <= 3; ++Row) {
      // Each row is two pixels wide and sits further right the nearer it is to the middle row, so
      // row 0 forms the tip. The second arrow starts 4 pixels right of the first. When pressed,
      // everything shifts by one pixel.
      const int X = Left + Arrow * 4 + (3 - std::abs(Row));
      C->MoveTo(X, Middle + Row);
      C->LineTo(X + 2, Middle + Row);
    }
}

void TActionToolBar::PopupEntries(const std::vector<TActionClientItem*>& Entries, POINT Below,
                                  TActionToolButton* Pressed) {
  // Running an action from the menu can free the bar. TEnd checks the protector before touching
  // the bar.
  TObjectProtector Protector(this);
  auto Menu = std::make_unique<TPopupMenu>(nullptr);
  AddMenuEntries(Menu->Items(), Menu.get(), Entries);
  // A menu with no shown entries is not opened, and nothing looks pressed.
  if (Menu->Items()->Count() == 0) return;
  // FDroppedMenu stops a second drop-down while this one is open, and lets RebuildButtons and
  // BeforeDestruction close it.
  FDroppedMenu = Menu.get();
  if (Pressed) {
    Pressed->FPressed = true;
    Pressed->Invalidate();
  } else {
    FChevronPressed = true;
    Invalidate();
  }
  struct TEnd {
    TObjectProtector& Protector;
    TActionToolBar* Bar;
    TActionToolButton* Button;
    // End is declared after Menu, so it runs first on return, including by exception; the menu is
    // freed afterwards.
    ~TEnd() {
      if (!Protector.Alive()) return;
      Bar->FDroppedMenu = nullptr;
      Bar->FChevronPressed = false;
      Bar->Invalidate();
      // The button may have been rebuilt away by the action the menu ran.
      for (const auto& Each : Bar->FButtons)
        if (Each.get() == Button) {
          Button->FPressed = false;
          Button->Invalidate();
        }
    }
  } End{Protector, this, Pressed};
  Menu->Popup(Below.x, Below.y);
}

void TActionToolBar::DropDown(TActionToolButton* Button) {
  if (!Button || !Button->HasDropDown() || FDroppedMenu) return;
  std::vector<TActionClientItem*> Entries;
  TActionClients* Items = Button->Item()->Items();
  for (int Index = 0; Index < Items->Count(); ++Index) Entries.push_back(Items->Items(Index));
  // The sub-entries open below the button's bottom-left corner.
  PopupEntries(Entries, Button->ClientToScreen(POINT{0, Button->Height()}), Button);
}

void TActionToolBar::DropDownChevron() {
  if (FOverflowIndex < 0 || FDroppedMenu) return;
  std::vector<TActionClientItem*> Entries;
  // The entries come from the overflow index to the end. AddMenuEntries drops the hidden ones.
  for (size_t Index = size_t(FOverflowIndex); Index < FButtons.size(); ++Index)
    Entries.push_back(FButtons[Index]->Item());
  const RECT R = ChevronRect();
  PopupEntries(Entries, ClientToScreen(POINT{R.left, R.bottom}), nullptr);
}

void TActionToolBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  const RECT R = ChevronRect();
  // The test is half-open, so a point on the right or bottom edge misses the chevron.
  if (Button == mbLeft && X >= R.left && X < R.right && Y >= R.top && Y < R.bottom) {
    // The menu holds the mouse from here on: the bar lets go of it.
    if (GetCapture() == Handle()) ReleaseCapture();
    DropDownChevron();
  }
}

void TActionToolBar::SetHot(int Index) {
  if (Index == FHotIndex) return;
  FHotIndex = Index;
  Invalidate();
}

int TActionToolBar::NextHot(int From, int Step) const {
  const int Count = ButtonCount();
  for (int Tried = 0, Index = From; Tried < Count; ++Tried) {
    // Indices wrap around, and Count tries are allowed, so each button is tried once. Example:
    // with Count 5, From -1 and Step 1 tries 0 first, and From 0 and Step -1 tries 4 first.
    // Overflowed, hidden, disabled and separator buttons are passed over; with none eligible, or
    // Count 0, the result is -1.
    Index = (Index + Step + Count) % Count;
    const TActionToolButton* Button = FButtons[size_t(Index)].get();
    const bool Shown = FOverflowIndex < 0 || Index < FOverflowIndex;
    if (Shown && Button->Visible() && Button->Enabled() && !Button->IsSeparator()) return Index;
  }
  return -1;
}

void TActionToolBar::DoEnter() {
  // Focus entering the bar highlights the first eligible button, unless one is already
  // highlighted.
  if (FHotIndex < 0) SetHot(NextHot(-1, 1));
  TCustomControl::DoEnter();
}

void TActionToolBar::DoExit() {
  SetHot(-1);
  TCustomControl::DoExit();
}

void TActionToolBar::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // A key the base class used up (Key 0) is left alone, and a bar without buttons handles no keys.
  if (Key == 0 || ButtonCount() == 0) return;
  switch (Key) {
    case VK_LEFT:
      SetHot(NextHot(FHotIndex < 0 ? 0 : FHotIndex, -1));
      Key = 0;
      break;
    case VK_RIGHT:
      SetHot(NextHot(FHotIndex < 0 ? -1 : FHotIndex, 1));
      Key = 0;
      break;
    case VK_HOME:
      SetHot(NextHot(-1, 1));
      Key = 0;
      break;
    case VK_END:
      SetHot(NextHot(0, -1));
      Key = 0;
      break;
    case VK_SPACE:
    case VK_RETURN:
    case VK_DOWN:
      if (FHotIndex >= 0 && FHotIndex < ButtonCount()) {
        TActionToolButton* Button = Buttons(FHotIndex);
        const WORD Pressed = Key;
        Key = 0;
        // Space and Return click a plain button; Down only opens a drop-down.
        if (Button->HasDropDown())
          DropDown(Button);
        else if (Pressed != VK_DOWN)
          Button->Click();
      }
      break;
    default:
      break;
  }
}

void TActionToolBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // The bar asks for the arrow keys, so that dialog navigation hands them to KeyDown.
      Message.Result = DLGC_WANTARROWS;
      return;
    case WM_LBUTTONDOWN:
      // A click on the bar's own background takes no focus: a tool bar keeps out of the way.
      break;
    case CM_FONTCHANGED:
    case CM_SYSCOLORCHANGE:
      TCustomControl::Dispatch(Message);
      // A new font changes the text heights and widths, so the buttons are laid out again after
      // the base class handles the message.
      LayoutButtons();
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}

// ---- TActionManager --------------------------------------------------------------------------

KORCAM_REGISTER_CLASS(TActionManager)

TActionManager::TActionManager(TComponent* AOwner) : TCustomActionList(AOwner) {}

TActionManager::~TActionManager() = default;

void TActionManager::Change() {
  // The loop runs over a copy, so a bar that joins or leaves the manager during its ManagerChanged
  // cannot disturb it.
  for (TActionToolBar* Bar : std::vector<TActionToolBar*>(FActionBars)) Bar->ManagerChanged();
  TCustomActionList::Change();
}

void TActionManager::AddActionBar(TActionToolBar* Bar) {
  // A bar appears at most once; RemoveActionBar erases every copy.
  if (std::find(FActionBars.begin(), FActionBars.end(), Bar) == FActionBars.end()) FActionBars.push_back(Bar);
}

void TActionManager::RemoveActionBar(TActionToolBar* Bar) {
  FActionBars.erase(std::remove(FActionBars.begin(), FActionBars.end(), Bar), FActionBars.end());
}

// ---- TActionToolButton -----------------------------------------------------------------------

TActionToolButton::TActionToolButton(TActionToolBar* Bar, TActionClientItem* Item)
    : TGraphicControl(nullptr), FBar(Bar), FItem(Item) {
  // The button has no owner component; the bar frees it through TFreeButton.
  FControlStyle = TControlStyle{csCaptureMouse};
  if (!Item->Visible()) SetVisible(false);
  if (TBasicAction* Action = Item->Action()) {
    SetAction(Action);
  } else {
    SetCaption(Item->Caption());
  }
  // SetAction copies the action's state, visibility included, into the button. Hiding again here
  // keeps a hidden entry hidden.
  if (!Item->Visible()) SetVisible(false);
  SetParent(Bar);
}

TActionToolButton::~TActionToolButton() = default;

std::unique_ptr<TControlActionLink> TActionToolButton::CreateActionLink() {
  // This link type makes the check mark and the image follow the action as well.
  return std::make_unique<TToolButtonActionLink>(this);
}

void TActionToolButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  if (auto* Action = dynamic_cast<TCustomAction*>(Sender)) {
    // The check mark and image are stored directly, without the layout or repaint that
    // SetImageIndex and SetChecked do.
    FChecked = Action->Checked();
    FImageIndex = Action->ImageIndex();
  }
}

bool TActionToolButton::IsSeparator() const {
  return FItem->IsSeparator();
}

void TActionToolButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
}

void TActionToolButton::SetImageIndex(int32_t Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // A glyph that comes or goes changes the button's width.
  FBar->LayoutButtons();
  Invalidate();
}

TCustomImageList* TActionToolButton::GlyphImages() const {
  TCustomImageList* List = FBar->Images();
  // An ImageIndex outside the list, such as -1, means no glyph, so the button shows its caption.
  if (!List || FImageIndex < 0 || FImageIndex >= List->Count()) return nullptr;
  return List;
}

bool TActionToolButton::ShowsCaption() const {
  // A button without a glyph always shows its caption.
  return !GlyphImages() || FItem->ShowCaption();
}

int TActionToolButton::NeededWidth(int ButtonHeight) {
  if (IsSeparator()) return SeparatorWidth;
  int Width = 0;
  TCustomImageList* List = GlyphImages();
  const std::string Text = Caption();
  if (List) Width = List->Width() + GlyphFrame;
  if (ShowsCaption() && !Text.empty()) {
    const int TextWidth = MeasureText(Font(), Text).cx;
    // Example: a 16-pixel glyph with a 30-pixel caption gives 16+7=23, then 23-7+4+30+12=55, plus
    // 11 with a drop-down. A glyph alone gives 23. With neither, the width equals ButtonHeight,
    // which makes a square.
    Width = List ? Width - GlyphFrame + GlyphGap + TextWidth + CaptionFrame : TextWidth + CaptionFrame;
  }
  if (Width == 0) Width = ButtonHeight;
  if (HasDropDown()) Width += DropDownWidth;
  return Width;
}

bool TActionToolButton::Inside(int X, int Y) const {
  // Coordinates are client coordinates of this button.
  return X >= 0 && Y >= 0 && X < Width() && Y < Height();
}

void TActionToolButton::Click() {
  if (!Enabled() || IsSeparator()) return;
  TObjectProtector Protector(this);
  // A button with sub-entries opens them instead of running its action.
  if (HasDropDown()) {
    FBar->DropDown(this);
    return;
  }
  TGraphicControl::Click();
}

void TActionToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || IsSeparator()) return;
  // Tracking starts only for an enabled, non-separator button under the left mouse button.
  FTracking = true;
  FPressed = true;
  Invalidate();
}

void TActionToolButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FTracking) return;
  const bool Now = Inside(X, Y);
  // While tracking, the pressed look follows the pointer in and out of the button.
  if (Now == FPressed) return;
  FPressed = Now;
  Invalidate();
}

void TActionToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FTracking) return;
  FTracking = false;
  FPressed = false;
  Invalidate();
  // The click counts only when the button goes up over the button.
  if (Inside(X, Y)) {
    TObjectProtector Protector(this);
    Click();
  }
}

// Hover state only repaints; a new caption, font or visibility changes the button's width, so the
// bar lays out again.
void TActionToolButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FHot = true;
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      FHot = false;
      Invalidate();
      break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TGraphicControl::Dispatch(Message);
      FBar->LayoutButtons();
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      TGraphicControl::Dispatch(Message);
      FBar->LayoutButtons();
      return;
    default:
      break;
  }
  TGraphicControl::Dispatch(Message);
}

void TActionToolButton::Paint() {
  TCanvas* C = Canvas();
  const RECT R = ClientRect();
  HDC DC = C->Handle();
  if (IsSeparator()) {
    // The separator is an etched vertical line centred in its SeparatorWidth pixels.
    RECT Line{R.left + SeparatorWidth / 2 - 1, R.top + 2, R.left + SeparatorWidth / 2 + 1, R.bottom - 2};
    DrawEdge(DC, &Line, EDGE_ETCHED, BF_LEFT);
    return;
  }
  const bool Active = Enabled() && FBar->Enabled();
  // A checked button is drawn down, as a pressed one is. Offset then moves the content one pixel
  // right and down.
  const bool Down = FPressed || FChecked;
  const int Index = FBar->IndexOfButton(this);
  // The keyboard highlight shows only while the bar has focus.
  const bool KeyboardHot = FBar->Focused() && Index >= 0 && Index == FBar->HotIndex();
  if (FChecked && !FPressed) {
    // A checked button shows a lighter face, as a button that stays down does.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBtnHighlight);
    RECT Face = R;
    InflateRect(&Face, -1, -1);
    C->FillRect(Face);
  }
  if (Down && Active) {
    RECT Edge = R;
    DrawEdge(DC, &Edge, BDR_SUNKENOUTER, BF_RECT);
  } else if ((FHot || KeyboardHot) && Active) {
    RECT Edge = R;
    DrawEdge(DC, &Edge, BDR_RAISEDINNER, BF_RECT);
  }
  const POINT Offset = Down && Active ? POINT{1, 1} : POINT{0, 0};
  RECT Content = R;
  if (HasDropDown()) Content.right -= DropDownWidth;
  int X = Content.left;
  TCustomImageList* List = GlyphImages();
  const std::string Text = Caption();
  const bool WithText = ShowsCaption() && !Text.empty();
  if (List) {
    const int GlyphX =
        WithText ? Content.left + (GlyphFrame + 1) / 2 : (Content.left + Content.right - List->Width()) / 2;
    const int GlyphY = (R.top + R.bottom - List->Height()) / 2;
    List->Draw(C, GlyphX + Offset.x, GlyphY + Offset.y, FImageIndex, Active);
    X = GlyphX + List->Width() + GlyphGap;
  }
  if (WithText) {
    C->SetFont(Font());
    DC = C->Handle();
    SetBkMode(DC, TRANSPARENT);
    // With a glyph the text starts after it and its gap, aligned left; otherwise it is centred in
    // the content area.
    RECT TextRect{List ? X : Content.left, R.top, Content.right, R.bottom};
    OffsetRect(&TextRect, Offset.x, Offset.y);
    const UINT Format = DT_SINGLELINE | DT_VCENTER | (List ? DT_LEFT : DT_CENTER);
    if (Active) {
      SetTextColor(DC, COLORREF(ColorToRGB(Font()->Color())));
      DrawTextA(DC, Text.c_str(), int(Text.size()), &TextRect, Format);
    } else {
      // Disabled text is engraved: a light copy below and right of the shadow-coloured text.
      RECT Light = TextRect;
      OffsetRect(&Light, 1, 1);
      SetTextColor(DC, COLORREF(ColorToRGB(clBtnHighlight)));
      DrawTextA(DC, Text.c_str(), int(Text.size()), &Light, Format);
      SetTextColor(DC, COLORREF(ColorToRGB(clBtnShadow)));
      DrawTextA(DC, Text.c_str(), int(Text.size()), &TextRect, Format);
    }
  }
  if (HasDropDown()) {
    // A small triangle pointing down in the arrow's part.
    const int CenterX = R.right - DropDownWidth / 2 - 1 + Offset.x;
    const int CenterY = (R.top + R.bottom) / 2 + Offset.y;
    C->Pen()->SetColor(Active ? clBtnText : clBtnShadow);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Active ? clBtnText : clBtnShadow);
    C->Polygon(
        {POINT{CenterX - 3, CenterY - 1}, POINT{CenterX + 3, CenterY - 1}, POINT{CenterX, CenterY + 2}});
  }
  if (KeyboardHot) {
    RECT Focus = R;
    InflateRect(&Focus, -3, -3);
    C->DrawFocusRect(Focus);
  }
}
