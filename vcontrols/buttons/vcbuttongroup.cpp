// The button group: items and their buttons, the grid layout, selection and keys.

#include "vcontrols/buttons/vcbuttongroup.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/common/vchosts.h"

KORCAM_REGISTER_CLASS(TvcButtonGroupItem)
KORCAM_REGISTER_CLASS(TvcButtonGroupItems)
KORCAM_REGISTER_CLASS(TvcCustomButtonGroup)
KORCAM_REGISTER_CLASS(TvcButtonGroup)

namespace {

// Restores a flag to what it was when the scope ends.
class TFlagHold {
 public:
  // Reads the flag's current value through Get and then sets it true. A hold taken while the flag
  // is already true restores true when it ends, so nested holds on one flag leave it set until the
  // outermost one ends.
  TFlagHold(bool (TvcButtonGroupItems::*Get)() const, void (TvcButtonGroupItems::*Set)(bool),
            TvcButtonGroupItems* Items)
      : FItems(Items), FSet(Set), FOld((Items->*Get)()) {
    (FItems->*FSet)(true);
  }
  // Runs during exception unwinding too, so a flag is never left set after a throw inside the held
  // scope.
  ~TFlagHold() { (FItems->*FSet)(FOld); }
  // Copying is deleted, so each saved value is restored exactly once.
  TFlagHold(const TFlagHold&) = delete;
  TFlagHold& operator=(const TFlagHold&) = delete;

 private:
  TvcButtonGroupItems* FItems;
  void (TvcButtonGroupItems::*FSet)(bool);
  bool FOld;
};

// Worked numbers: CeilDiv(7, 3) is 2 plus 1 for the remainder, giving 3. CeilDiv(6, 3) has no
// remainder and stays 2.
int64_t CeilDiv(int64_t Numerator, int64_t Denominator) {
  // Denominator > 0; C++ division truncates, which is the ceiling for a negative numerator.
  return Numerator / Denominator + (Numerator % Denominator > 0 ? 1 : 0);
}

// The grid is worked out in 64 bits and its places and sizes kept within this many pixels either
// way: a Columns or ControlSpacing near the limits of an Integer would otherwise overflow the
// sums or ask for a cell table of billions of entries. It is far past any screen.
constexpr int64_t GridLimit = int64_t(1) << 24;

// Clamping to plus or minus GridLimit before narrowing means the cast to int can never overflow.
int GridClamp(int64_t Value) {
  return int(std::clamp(Value, -GridLimit, GridLimit));
}

}  // namespace

// --- TvcButtonGroupItem ---------------------------------------------------------------------------

TvcButtonGroupItem::TvcButtonGroupItem(TCollection* Collection) : TvcCollectionItem(Collection) {
  // A collection that is not a TvcButtonGroupItems yields no group, and then no button is made.
  auto* Items = dynamic_cast<TvcButtonGroupItems*>(Collection);
  TvcCustomButtonGroup* Group = Items ? Items->ButtonGroup() : nullptr;
  // Read from a form, the button arrives as a child of the group and is attached then.
  if (!Group || Group->Reading()) return;
  // The first item made in code ends the hold the group was created with.
  Items->SetArranging(true);
  // Runs whether the rest of the constructor succeeds or throws, so Arranging ends false. While it
  // is true, the button's SetParent below does not start a layout through AlignControls.
  TScopeExit Release([Items] { Items->SetArranging(false); });
  // The button is owned by the group's owner, not by the group, and parented to the group just
  // below.
  TComponent* Made = Group->ButtonClass().CreateComponent(Group->Owner());
  FButton = dynamic_cast<TvcCustomBitBtn*>(Made);
  // Anything the button class makes that is not an owner-drawn button is freed before the cast
  // error is thrown, so nothing leaks.
  if (!FButton) {
    if (Made) Made->Free();
    throw EInvalidCast(SInvalidCast);
  }
  // If a later step throws, the button is freed. FButton is cleared first so the item never keeps
  // a pointer to a freed button.
  TScopeExit Rollback([&] {
    TvcCustomBitBtn* Button = FButton;
    FButton = nullptr;
    Button->Free();
  });
  // Starts the button at the group's bottom edge. The next ArrangeButtons gives it its real cell.
  FButton->SetTop(Group->Height());
  FButton->SetParent(Group);
  FButton->SetShowDownAsUp(Group->ShowDownAsUp());
  // Group index 1 is the radio-group setting; Add overrides it for the other click styles.
  SetGroupIndex(1);
  // Reached only when every step succeeded, so the button is kept.
  Rollback.Dismiss();
}

TvcButtonGroupItem::~TvcButtonGroupItem() {
  FreeButton();
}

void TvcButtonGroupItem::FreeButton() {
  auto* Items = dynamic_cast<TvcButtonGroupItems*>(Collection());
  TvcCustomButtonGroup* Group = Items ? Items->ButtonGroup() : nullptr;
  // Clears the group's remembered previous selection if it is this item, so a later OnChange is
  // never handed a freed item.
  if (Group && Group->PreviousSelection() == this) Group->FPreviousSelection = nullptr;
  TvcCustomBitBtn* Button = FButton;
  FButton = nullptr;
  if (!Button) return;
  // Without a group there is no message handling to guard, so the button is simply freed.
  if (!Group) {
    Button->Free();
    return;
  }
  // ItemFreeing stops CMControlListChange, which runs as the button leaves its parent, from
  // finding this item and deleting it a second time. Deleting stops AlignControls from laying out.
  // Both flags go back to their old values when the scope ends: Done runs first, then the Deleting
  // hold.
  const bool WasFreeing = Group->ItemFreeing();
  Group->SetItemFreeing(true);
  TFlagHold Deleting(&TvcButtonGroupItems::Deleting, &TvcButtonGroupItems::SetDeleting, Items);
  TScopeExit Done([Group, WasFreeing] { Group->SetItemFreeing(WasFreeing); });
  Button->Free();
}

// Shows the button's component name while there is a button, and the collection's default name
// otherwise.
std::string TvcButtonGroupItem::DisplayName() const {
  return FButton ? FButton->Name() : TvcCollectionItem::DisplayName();
}

void TvcButtonGroupItem::SetIndex(int Value) {
  // The form writes the buttons in item order (GetChildren), so moving the item is enough.
  TvcCollectionItem::SetIndex(Value);
}

TObject* TvcButtonGroupItem::ItemControl() {
  return FButton;
}

TvcCustomButtonGroup* TvcButtonGroupItem::ButtonGroup() const {
  auto* Items = dynamic_cast<TvcButtonGroupItems*>(Collection());
  return Items ? Items->ButtonGroup() : nullptr;
}

// An item without a button reports group index 0.
int32_t TvcButtonGroupItem::GroupIndex() const {
  return FButton ? FButton->GroupIndex() : 0;
}

// An item without a button is never selected.
bool TvcButtonGroupItem::Selected() const {
  return FButton && FButton->SelectedState();
}

void TvcButtonGroupItem::SetGroupIndex(int32_t Value) {
  if (FButton) FButton->SetGroupIndex(Value);
}

void TvcButtonGroupItem::SetSelected(bool Value) {
  // The change handlers may build the items anew, freeing this item and its button under
  // SetDown, or free the whole group: the collection is taken first, and the group and the
  // button kept alive until SetDown returns.
  auto* Items = dynamic_cast<TvcButtonGroupItems*>(Collection());
  TObjectProtector HoldGroup(Items ? Items->ButtonGroup() : nullptr);
  if (TvcCustomBitBtn* Button = FButton) {
    TObjectProtector Hold(Button);
    Button->SetDown(Value);
  }
  // The layout is redone only if the group survived the change handlers, because Items belongs to
  // the group.
  if (Items && HoldGroup.Alive()) Items->ArrangeButtons();
}

// Wires the button's name-change callback to this item and copies the group's ShowDownAsUp. Loaded
// calls it for every item once streamed buttons are paired with items.
void TvcButtonGroupItem::AttachButton() {
  if (!FButton) return;
  FButton->OnNameChanged = [this](TvcCustomBitBtn* Sender) { ItemNameChanged(Sender); };
  if (TvcCustomButtonGroup* Group = ButtonGroup()) FButton->SetShowDownAsUp(Group->ShowDownAsUp());
}

// --- TvcButtonGroupItems --------------------------------------------------------------------------

TvcButtonGroupItems::TvcButtonGroupItems(TvcCustomButtonGroup* Group, const TClassInfo& ItemClass)
    : TvcCollection(ItemClass), FGroup(Group) {}

// The Adding hold suppresses ArrangeButtons and AlignControls' resizing while the item and its
// button are built. The single layout at the end runs after the hold is released.
TvcCollectionItem* TvcButtonGroupItems::Add() {
  TvcButtonGroupItem* Item = nullptr;
  {
    TFlagHold Hold(&TvcButtonGroupItems::Adding, &TvcButtonGroupItems::SetAdding, this);
    Item = static_cast<TvcButtonGroupItem*>(TvcCollection::Add());
    if (TvcCustomBitBtn* Button = Item->Button()) {
      if (FGroup->Designing()) {
        const std::string ClassName = Button->ClassName();
        // The name is the group's name followed by the button class name without its first
        // character, made unique within the owner.
        Button->SetName(UniqueComponentName(Button->Owner(), FGroup->Name() + ClassName.substr(1)));
      }
      // A new button copies the first item's button through Assign, so all buttons share its
      // settings.
      if (Count() > 1)
        if (TvcCustomBitBtn* First = Items(0)->Button(); First && First != Button) Button->Assign(First);
      switch (FGroup->ClickStyle()) {
        case bcsCheckList: {
          // The scan includes the new button, which already holds group index 1. Existing indices
          // 1, 2 and 3 give the new button 4, so each check-list button toggles on its own.
          int32_t Largest = 0;
          for (int Index = 0; Index < Count(); ++Index)
            Largest = std::max(Largest, Items(Index)->GroupIndex());
          Button->SetGroupIndex(Largest + 1);
          Button->SetAllowAllUp(true);
          break;
        }
        case bcsClick:
          // A plain button never stays down, like the others of a click group.
          Button->SetGroupIndex(0);
          Button->SetAllowAllUp(false);
          break;
        // The radio style keeps the group index the item constructor gave.
        case bcsRadioGroup:
          break;
      }
    }
  }
  ArrangeButtons();
  return Item;
}

// Every change the collection reports is followed by a fresh layout.
void TvcButtonGroupItems::Update(TCollectionItem* Item) {
  TvcCollection::Update(Item);
  ArrangeButtons();
}

// Matching is by address. A null control finds nothing.
TvcButtonGroupItem* TvcButtonGroupItems::FindButton(const TControl* Control) const {
  if (!Control) return nullptr;
  for (int Index = 0; Index < Count(); ++Index)
    if (Items(Index)->Button() == Control) return Items(Index);
  return nullptr;
}

TvcButtonGroupItem* TvcButtonGroupItems::FindItem(int32_t ID) const {
  for (int Index = 0; Index < Count(); ++Index)
    if (Items(Index)->ID() == ID) return Items(Index);
  return nullptr;
}

// The loop ends only because deleting an item removes it from the collection. Working from the end
// avoids shifting the remaining indices.
void TvcButtonGroupItems::ClearItems() {
  while (Count() > 0) delete Items(Count() - 1);
}

// In a designer, every item counts, including one without a button. At run time only visible
// buttons count.
int32_t TvcButtonGroupItems::VisibleCount() const {
  int32_t Result = 0;
  for (int Index = 0; Index < Count(); ++Index) {
    TvcCustomBitBtn* Button = Items(Index)->Button();
    if (FGroup->Designing() || (Button && Button->Visible())) ++Result;
  }
  return Result;
}

// Wanted is a zero-based position among the counted items. With item 0 hidden and items 1 and 2
// visible, Wanted 1 returns item 2.
TvcButtonGroupItem* TvcButtonGroupItems::VisibleItems(int32_t Wanted) const {
  for (int Index = 0; Index < Count(); ++Index) {
    TvcCustomBitBtn* Button = Items(Index)->Button();
    if (FGroup->Designing() || (Button && Button->Visible()))
      if (Wanted-- == 0) return Items(Index);
  }
  return nullptr;
}

void TvcButtonGroupItems::ArrangeButtons() {
  // Does nothing with no items, inside its own run (Arranging), or while an item is being added.
  if (Count() == 0 || FArranging || FAdding) return;
  TFlagHold Hold(&TvcButtonGroupItems::Arranging, &TvcButtonGroupItems::SetArranging, this);
  // Opaque for the duration: every button moved would otherwise repaint the parent beneath.
  const bool WasTransparent = FGroup->ExchangeTransparentField(false);
  TScopeExit Restore([this, WasTransparent] { FGroup->ExchangeTransparentField(WasTransparent); });

  const int64_t N = Count();
  const int64_t C = std::max(1, FGroup->Columns());  // no columns lays out as one
  const int64_t Spacing = FGroup->ControlSpacing();
  const bool Vertical = FGroup->Layout() == loVertical;
  int64_t Columns, Rows, Full = 0, Extra = 0;
  // Vertical keeps C columns, and the first Extra columns get one more row. For N = 7 and C = 3:
  // Full is 2, Extra is 1, giving 3 columns and 3 rows. Horizontal keeps C rows with as many
  // columns as needed, so N = 7 and C = 3 gives 3 columns.
  if (Vertical) {
    Full = N / C;
    Extra = N % C;
    Columns = C;
    Rows = Extra > 0 ? Full + 1 : Full;
  } else {
    Rows = C;
    Columns = N / C + (N % C > 0 ? 1 : 0);
  }
  const int64_t Border = FGroup->BorderWidth();
  const int64_t W = FGroup->ClientWidth() - 2 * Border;
  const int64_t H = FGroup->ClientHeight() - 2 * Border;
  // Columns and Rows are at least 1 here, since N is at least 1 and C at least 1. For W = 100, 3
  // columns and spacing 1, CellW is (100 - 2) / 3 = 32.
  int64_t CellW = (W - (Columns - 1) * Spacing) / Columns;
  int64_t CellH = (H - (Rows - 1) * Spacing) / Rows;
  const int64_t MaxSize = FGroup->MaxControlSize();
  // A positive MaxControlSize caps the cell height in the vertical layout and the width in the
  // horizontal one.
  if (MaxSize > 0) {
    if (Vertical)
      CellH = std::min(CellH, MaxSize);
    else
      CellW = std::min(CellW, MaxSize);
  }
  int64_t SpareW = 0, SpareH = 0, StepW = 0, StepH = 0;
  // When the capped side equals MaxSize exactly, the leftover pixels are not spread. Otherwise, in
  // the example above, SpareW is 100 - 96 - 2 = 2 and StepW is 1.
  if ((Vertical ? CellH : CellW) != MaxSize) {
    SpareH = H - Rows * CellH - (Rows - 1) * Spacing;
    StepH = CeilDiv(SpareH, Rows);
    SpareW = W - Columns * CellW - (Columns - 1) * Spacing;
    StepW = CeilDiv(SpareW, Columns);
  }

  // The bounds each placed button ended up with, by grid cell (an empty cell reads as zero). Only
  // the cells of the buttons are held: the grid may be far larger than the buttons in it.
  std::map<std::pair<int64_t, int64_t>, RECT> Placed;
  // operator[] inserts a zeroed RECT for a cell not yet placed.
  auto At = [&](int64_t X, int64_t Y) -> RECT& { return Placed[{X, Y}]; };
  const int Visible = VisibleCount();
  for (int K = 1; K <= Visible; ++K) {
    TvcButtonGroupItem* Item = VisibleItems(K - 1);
    TvcCustomBitBtn* Button = Item ? Item->Button() : nullptr;
    int64_t X, Y;
    // Both layouts fill each column top to bottom. Vertical with N = 7 and C = 3 puts items 1 to 3
    // in column 0, items 4 and 5 in column 1, and items 6 and 7 in column 2. When N is less than
    // C, Full is 0 and every item takes the first branch, so the division by Full is never
    // reached.
    if (Vertical) {
      if (K <= Extra * (Full + 1)) {
        X = (K - 1) / (Full + 1);
        Y = (K - 1) % (Full + 1);
      } else {
        const int64_t J = K - 1 - Extra * (Full + 1);
        X = Extra + J / Full;
        Y = J % Full;
      }
    } else {
      X = (K - 1) / C;
      Y = (K - 1) % C;
    }
    if (X >= Columns || Y >= Rows) continue;
    int64_t Left, Top, Width, Height;
    // A cell below another copies that cell's left edge. A top-row cell starts one spacing past
    // the right edge of its left neighbour.
    if (Y > 0)
      Left = At(X, Y - 1).left;
    else if (X > 0)
      Left = At(X - 1, 0).right + Spacing;
    else
      Left = Border;
    Top = Y == 0 ? Border : At(X, Y - 1).bottom + Spacing;
    // Only top-row cells take spare pixels; lower cells copy the width of the cell above, so a
    // column has one width. In the example the columns get 33, 33 and 32 pixels, filling all 100.
    if (Y > 0) {
      Width = At(X, Y - 1).right - At(X, Y - 1).left;
    } else {
      Width = CellW + std::min(StepW, SpareW);
      SpareW = std::max<int64_t>(0, SpareW - StepW);
    }
    // Only the first column takes spare height. Other columns copy the height of the same row to
    // their left; that cell has always been placed, since a column to the left holds at least as
    // many cells.
    if (X > 0) {
      Height = At(X - 1, Y).bottom - At(X - 1, Y).top;
    } else {
      Height = CellH + std::min(StepH, SpareH);
      SpareH = std::max<int64_t>(0, SpareH - StepH);
    }
    const int PlacedLeft = GridClamp(Left), PlacedTop = GridClamp(Top);
    const int PlacedWidth = GridClamp(Width), PlacedHeight = GridClamp(Height);
    if (Button) {
      // Negative sizes become zero, because the spacing or borders can exceed the client area.
      Button->SetBounds(PlacedLeft, PlacedTop, std::max(0, PlacedWidth), std::max(0, PlacedHeight));
      // The neighbours copy the bounds the button actually took, so a button that keeps its own
      // size shifts the rest of its row and column with it.
      At(X, Y) = Button->BoundsRect();
    } else {
      // A cell without a button still records its computed bounds, so its neighbours line up as if
      // it were filled.
      At(X, Y) = RECT{PlacedLeft, PlacedTop, PlacedLeft + PlacedWidth, PlacedTop + PlacedHeight};
    }
  }
}

// --- TvcCustomButtonGroup -------------------------------------------------------------------------

TvcCustomButtonGroup::TvcCustomButtonGroup(TComponent* AOwner)
    : TvcCustomButtonGroup(AOwner, [](TvcCustomButtonGroup* Group) {
        return std::make_unique<TvcButtonGroupItems>(Group, TvcButtonGroupItem::StaticClass());
      }) {}

// MakeItems lets a caller supply its own collection. The one-argument constructor passes the
// standard items class.
TvcCustomButtonGroup::TvcCustomButtonGroup(TComponent* AOwner, TItemsMaker MakeItems)
    : TvcCustomTransparentPanel(AOwner) {
  FButtonClass = &TvcShapeBtn::StaticClass();
  FAutoBold = true;
  FButtonItems = MakeItems(this);
  FButtonItems->SetPropName("ButtonItems");
  // Nothing is laid out until the first item is made in code, or the group has been read.
  FButtonItems->SetArranging(true);
  FClickStyle = bcsRadioGroup;
  FColumns = 1;
  FControlSpacing = 1;
  FChangeLink = std::make_unique<TvcChangeLink>();
  // The link routes a button's change to ButtonPressed and its press to ButtonChanging.
  FChangeLink->OnChange = TNotifyEvent([this](TObject* Sender) { ButtonPressed(Sender); });
  FChangeLink->OnButtonDown = TNotifyEvent([this](TObject* Sender) { ButtonChanging(Sender); });
  FBevelInner = bvNone;
  FBevelOuter = bvNone;
  // Without csSetCaption the group's caption does not follow its name.
  FControlStyle.Exclude(csSetCaption);
  FHeight = 100;
  SetTabStop(true);
  SetTransparent(false);
  FWidth = 75;
}

TvcCustomButtonGroup::~TvcCustomButtonGroup() {
  FreeItems();
}

// Destroying sets csDestroying, which stops Resize and AlignControls from laying out while the
// items and buttons are freed. FreeItems can run again in the destructor: with no items left,
// ClearItems does nothing.
void TvcCustomButtonGroup::BeforeDestruction() {
  Destroying();
  FreeItems();
  TvcCustomTransparentPanel::BeforeDestruction();
}

void TvcCustomButtonGroup::FreeItems() {
  if (!FButtonItems) return;
  // The hold is never released, so no layout runs while the buttons go.
  FButtonItems->SetArranging(true);
  // A button whose own handling is under way outlives the group (its release waits); it must not
  // go on to tell the group's link of its change once the group is gone.
  for (int Index = 0; Index < ControlCount(); ++Index)
    if (auto* Button = dynamic_cast<TvcCustomBitBtn*>(Controls(Index)))
      Button->UnregisterLink(FChangeLink.get());
  FButtonItems->ClearItems();
}

// Writes the field directly, bypassing SetTransparent, and returns the old value so the caller can
// put it back.
bool TvcCustomButtonGroup::ExchangeTransparentField(bool Value) {
  const bool Old = FTransparent;
  FTransparent = Value;
  return Old;
}

// A group being designed always reports itself opaque.
bool TvcCustomButtonGroup::IsTransparent() const {
  return FTransparent && !Designing();
}

// --- settings ---

void TvcCustomButtonGroup::SetAutoBold(bool Value) {
  if (FAutoBold == Value) return;
  FAutoBold = Value;
  // Passes true even when turning the setting off: ApplyAutoBold clears bold from every button and
  // re-bolds the selection only while FAutoBold is true.
  ApplyAutoBold(true);
}

void TvcCustomButtonGroup::SetClickStyle(TvcButtonGroupClickStyle Value) {
  if (FClickStyle == Value) return;
  FClickStyle = Value;
  // Check-list buttons get distinct group indices 1, 2, 3 and so on; radio buttons share 1; plain
  // click buttons get 0. The layout is not redone.
  for (int Index = 0; Index < FButtonItems->Count(); ++Index) {
    TvcCustomBitBtn* Button = FButtonItems->Items(Index)->Button();
    if (!Button) continue;
    switch (Value) {
      case bcsCheckList:
        Button->SetGroupIndex(Index + 1);
        Button->SetAllowAllUp(true);
        break;
      case bcsRadioGroup:
        Button->SetGroupIndex(1);
        Button->SetAllowAllUp(false);
        break;
      case bcsClick:
        Button->SetGroupIndex(0);
        Button->SetAllowAllUp(false);
        break;
    }
  }
}

void TvcCustomButtonGroup::SetControlSpacing(int32_t Value) {
  if (FControlSpacing == Value) return;
  FControlSpacing = Value;
  FButtonItems->ArrangeButtons();
}

void TvcCustomButtonGroup::SetColumns(int32_t Value) {
  // Negative counts are ignored. Zero is accepted and laid out as one column.
  if (FColumns == Value || Value < 0) return;
  FColumns = Value;
  // While reading, the layout waits for Loaded.
  if (!Reading()) FButtonItems->ArrangeButtons();
}

void TvcCustomButtonGroup::SetLayout(TvcLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  if (!Reading()) FButtonItems->ArrangeButtons();
}

void TvcCustomButtonGroup::SetMaxControlSize(int32_t Value) {
  if (FMaxControlSize == Value) return;
  FMaxControlSize = Value;
  FButtonItems->ArrangeButtons();
}

void TvcCustomButtonGroup::SetShowDownAsUp(bool Value) {
  if (FShowDownAsUp == Value) return;
  FShowDownAsUp = Value;
  for (int Index = 0; Index < FButtonItems->Count(); ++Index)
    if (TvcCustomBitBtn* Button = FButtonItems->Items(Index)->Button()) Button->SetShowDownAsUp(Value);
}

void TvcCustomButtonGroup::SetButtonItems(TvcButtonGroupItems* Value) {
  // Copies the given items into the group's own collection rather than replacing it.
  FButtonItems->Assign(Value);
}

std::string TvcCustomButtonGroup::ButtonClassName() const {
  return FButtonClass->Name;
}

void TvcCustomButtonGroup::SetButtonClassName(const std::string& Value) {
  // Answering No in the designer leaves the class unchanged. The question is not asked while
  // reading, outside a designer, or with no items.
  if (!Reading() && Designing() && FButtonItems->Count() > 0 &&
      MessageDlg("Setting this property will clear your items. Continue?", mtConfirmation,
                 TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
    return;
  const TClassInfo* Class = FindClass(Value);
  // Throws when the class is unknown, is not an owner-drawn button, or cannot be created.
  if (!Class) throw EClassNotFound("Class " + Value + " not found");
  // A class that is no owner-drawn button could never make the items' buttons.
  if (!Class->InheritsFrom(TvcCustomBitBtn::StaticClass()) || !Class->CreateComponent)
    throw EInvalidCast(SInvalidCast);
  SetButtonClass(*Class);
}

void TvcCustomButtonGroup::SetButtonClass(const TClassInfo& Value) {
  if (FButtonClass == &Value) return;
  FButtonClass = &Value;
  // While reading, only the class is recorded. Otherwise the existing items, whose buttons are of
  // the old class, are all removed, and EndUpdate runs even if clearing throws.
  if (Reading()) return;
  FButtonItems->BeginUpdate();
  TScopeExit Done([this] { FButtonItems->EndUpdate(); });
  FButtonItems->ClearItems();
}

void TvcCustomButtonGroup::SetName(const std::string& Value) {
  const std::string Old = Name();
  // Renames only buttons whose names begin with the old group name: "Group1Btn2" becomes
  // "ColorsBtn2" when "Group1" is renamed to "Colors". This must happen before the base call,
  // while Name() is still the old name.
  if (Designing() && !Old.empty() && Old != Value)
    for (int Index = 0; Index < FButtonItems->Count(); ++Index) {
      TvcCustomBitBtn* Button = FButtonItems->Items(Index)->Button();
      if (Button && Button->Name().compare(0, Old.size(), Old) == 0)
        Button->SetName(Value + Button->Name().substr(Old.size()));
    }
  TvcCustomTransparentPanel::SetName(Value);
}

const TClassInfo& TvcCustomButtonGroup::GetCollectionClass() const {
  return TvcButtonGroupItems::StaticClass();
}

// --- selection ---

TvcButtonGroupItem* TvcCustomButtonGroup::Selected() const {
  // Returns the first selected item in index order; in a check list, where several may be down,
  // the lowest index wins.
  for (int Index = 0; Index < FButtonItems->Count(); ++Index)
    if (FButtonItems->Items(Index)->Selected()) return FButtonItems->Items(Index);
  return nullptr;
}

void TvcCustomButtonGroup::SetSelected(TvcButtonGroupItem* Value) {
  // A null item is ignored, so this cannot clear the selection.
  if (Value) Value->SetSelected(true);
}

void TvcCustomButtonGroup::ButtonChanging(TObject* Sender) {
  if (Reading()) return;
  // OnChanging may free the group: that waits until the change is told.
  TObjectProtector Hold(this);
  // Remembers the selection before the pressed button goes down. With nothing selected, the
  // earlier FPreviousSelection is kept.
  if (TvcButtonGroupItem* Current = Selected()) FPreviousSelection = Current;
  // The new item is null when the sender is not one of the group's buttons.
  DoChanging(FPreviousSelection, FButtonItems->FindButton(dynamic_cast<TControl*>(Sender)));
}

void TvcCustomButtonGroup::ButtonPressed(TObject* Sender) {
  if (Reading()) return;
  auto* Button = dynamic_cast<TvcCustomBitBtn*>(Sender);
  // Acts only when the button ended up down, so releasing a check-list button raises no OnChange.
  if (!Button || !Button->SelectedState()) return;
  TObjectProtector Hold(this);
  FButtonItems->ArrangeButtons();
  ApplyAutoBold(FAutoBold);
  TvcButtonGroupItem* Item = FButtonItems->FindButton(Button);
  // Clicking the item that was already selected raises no OnChange.
  if (Item != FPreviousSelection) DoChange(FPreviousSelection, Item);
}

void TvcCustomButtonGroup::DoChanging(TvcButtonGroupItem* OldSelected, TvcButtonGroupItem* NewSelected) {
  if (OnChanging) OnChanging(this, OldSelected, NewSelected);
}

void TvcCustomButtonGroup::DoChange(TvcButtonGroupItem* OldSelected, TvcButtonGroupItem* NewSelected) {
  if (OnChange) OnChange(this, OldSelected, NewSelected);
}

// Sends CM_MOUSELEAVE to the group once for each item whose button is not Control: with three
// items and Control among them, it is sent twice.
void TvcCustomButtonGroup::NotifyMouseLeave(TControl* Control) {
  for (int Index = 0; Index < FButtonItems->Count(); ++Index)
    if (FButtonItems->Items(Index)->Button() != Control) Perform(CM_MOUSELEAVE, 0, 0);
}

void TvcCustomButtonGroup::ApplyAutoBold(bool Apply) {
  // False does nothing. True clears bold from every button, then bolds the selected one only in
  // the radio style with AutoBold on.
  if (!Apply) return;
  for (int Index = 0; Index < FButtonItems->Count(); ++Index)
    if (TvcCustomBitBtn* Button = FButtonItems->Items(Index)->Button()) {
      TFontStyles Style = Button->Font()->Style();
      Style.Exclude(fsBold);
      Button->Font()->SetStyle(Style);
    }
  TvcButtonGroupItem* Current = Selected();
  if (Current && Current->Button() && FAutoBold && FClickStyle == bcsRadioGroup) {
    TFontStyles Style = Current->Button()->Font()->Style();
    Style.Include(fsBold);
    Current->Button()->Font()->SetStyle(Style);
  }
}

// --- size and layout ---

void TvcCustomButtonGroup::CalcGroupSize(TControl* Control, bool Resize, SIZE& Size) {
  const int N = FButtonItems->Count();
  // With no items, or no button to measure, Size is left as the caller passed it.
  if (N == 0) return;
  if (!Control) Control = FButtonItems->Items(0)->Button();
  if (!Control) return;
  const int64_t C = std::max(1, FColumns);
  const int64_t S = FControlSpacing;
  // Worked example, vertical: 5 items, 2 columns, 60 by 20 buttons and spacing 1 give 3 lines, cx
  // = 61 × 2 − 1 = 121 and cy = 3 × 21 − 1 = 62.
  const int64_t Lines = CeilDiv(N, C);
  const int64_t ButtonW = Control->Width(), ButtonH = Control->Height();
  if (FLayout == loVertical) {
    Size.cx = GridClamp((ButtonW + S) * C - S);
    Size.cy = GridClamp(Lines * (ButtonH + S) - S);
  } else {
    Size.cx = GridClamp(Lines * (ButtonW + S) - S);
    Size.cy = GridClamp((ButtonH + S) * C - S);
  }
  if (Resize) {
    SetWidth(Size.cx);
    SetHeight(Size.cy);
  }
}

void TvcCustomButtonGroup::AlignControls(TControl* AControl, RECT& Rect) {
  TvcCustomTransparentPanel::AlignControls(AControl, Rect);
  // Nothing is laid out while an item is being deleted or the group is being destroyed.
  if (FButtonItems->Deleting() || ComponentState().Contains(csDestroying)) return;
  const bool OfButtonClass = AControl && AControl->InheritsFrom(*FButtonClass);
  // A button of the button class that changed outside the group's own adding, arranging or reading
  // sets the group's size from its own size.
  if (!FButtonItems->Adding() && !FButtonItems->Arranging() && !Reading() && OfButtonClass) {
    // A button that got another size sets the size of every cell.
    SIZE Size{};
    CalcGroupSize(AControl, true, Size);
  }
  if (!FButtonItems->Arranging() && !FButtonItems->Deleting() && dynamic_cast<TvcCustomBitBtn*>(AControl))
    FButtonItems->ArrangeButtons();
}

void TvcCustomButtonGroup::Resize() {
  TvcCustomTransparentPanel::Resize();
  // Skipped while destroying, when the items are being freed.
  if (!ComponentState().Contains(csDestroying)) FButtonItems->ArrangeButtons();
}

TvcButtonGroupItem* TvcCustomButtonGroup::NavigationTarget(WORD Key) const {
  const int Count = FButtonItems->Count();
  // No items means no move.
  if (Count == 0) return nullptr;  // nothing to move to
  TvcButtonGroupItem* Current = Selected();
  int Target;
  switch (Key) {
    case VK_END:
      Target = Count - 1;
      break;
    case VK_HOME:
      Target = 0;
      break;
    case VK_LEFT:
    case VK_UP:
      Target = Current ? Current->Index() - 1 : 0;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      Target = Current ? Current->Index() + 1 : 0;
      break;
    default:
      return nullptr;
  }
  // With nothing selected, every key handled here, Home and End included, goes to the first item.
  if (!Current) Target = 0;
  // Moves wrap around: with 4 items, Right from index 3 gives 4 and goes to 0, and Left from index
  // 0 gives −1 and goes to 3.
  if (Target < 0) Target = Count - 1;
  if (Target >= Count) Target = 0;
  return FButtonItems->Items(Target);
}

void TvcCustomButtonGroup::KeyDown(WORD& Key, TShiftState Shift) {
  TvcCustomTransparentPanel::KeyDown(Key, Shift);
  // The base handler runs first, and Key is left unchanged.
  if (TvcButtonGroupItem* Target = NavigationTarget(Key)) Target->SetSelected(true);
}

void TvcCustomButtonGroup::Paint() {
  TvcCustomTransparentPanel::Paint();
  // When transparent, the buttons are invalidated so they repaint after the group's background.
  if (IsTransparent()) {
    for (int Index = 0; Index < FButtonItems->Count(); ++Index)
      if (TvcCustomBitBtn* Button = FButtonItems->Items(Index)->Button()) Button->Invalidate();
  }
  if (Designing() && FBorderStyle == bsNone && FBevelInner == bvNone && FBevelOuter == bvNone &&
      FButtonItems->Count() == 0) {
    // An empty group without any frame would be invisible in a designer.
    TCanvas* C = Canvas();
    C->Pen()->SetStyle(psDash);
    C->Pen()->SetColor(clBlack);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(0, 0, Width(), Height());
  }
}

// --- loading, messages and streaming ---

void TvcCustomButtonGroup::Loaded() {
  TvcCustomTransparentPanel::Loaded();
  // Pairs each button child of the button class that no item claims with the first item still
  // without a button, in child order.
  for (int Index = 0; Index < ControlCount(); ++Index) {
    auto* Button = dynamic_cast<TvcCustomBitBtn*>(Controls(Index));
    if (!Button || !Button->InheritsFrom(*FButtonClass) || FButtonItems->FindButton(Button)) continue;
    for (int ItemIndex = 0; ItemIndex < FButtonItems->Count(); ++ItemIndex) {
      TvcButtonGroupItem* Item = FButtonItems->Items(ItemIndex);
      if (!Item->Button()) {
        Item->FButton = Button;
        break;
      }
    }
  }
  // Ends the hold the constructor set, then lays out once and wires every item to its button.
  FButtonItems->SetArranging(false);
  FButtonItems->ArrangeButtons();
  for (int Index = 0; Index < FButtonItems->Count(); ++Index) FButtonItems->Items(Index)->AttachButton();
}

void TvcCustomButtonGroup::CMControlListChange(TMessage& Message) {
  // WParam carries the control and LParam is nonzero when it is being inserted.
  auto* Control = reinterpret_cast<TControl*>(Message.WParam);
  const bool Inserting = Message.LParam != 0;
  if (auto* Button = dynamic_cast<TvcCustomBitBtn*>(Control)) {
    // Unregistering first keeps a button from being registered with the link twice.
    Button->UnregisterLink(FChangeLink.get());
    if (Inserting) Button->RegisterLink(FChangeLink.get());
  }
  // A button that leaves (freed, or given to another parent) takes its item with it; the
  // comparison is by address, so a button already half destroyed is found too.
  if (!Inserting && !FItemFreeing)
    if (TvcButtonGroupItem* Item = FButtonItems->FindButton(Control)) {
      // FButton is cleared before the delete so the item's FreeButton does not free the button a
      // second time. The Deleting hold keeps AlignControls from laying out meanwhile.
      Item->FButton = nullptr;
      TFlagHold Deleting(&TvcButtonGroupItems::Deleting, &TvcButtonGroupItems::SetDeleting,
                         FButtonItems.get());
      delete Item;
      Invalidate();
    }
  // The base class sees the message after the item is gone.
  TvcCustomTransparentPanel::Dispatch(Message);
}

void TvcCustomButtonGroup::CMControlChange(TMessage& Message) {
  TvcCustomTransparentPanel::Dispatch(Message);
  auto* Button = dynamic_cast<TvcCustomBitBtn*>(reinterpret_cast<TControl*>(Message.WParam));
  // Acts only while reading, for an inserted button not already claimed by an item, and not during
  // Add.
  if (!Reading() || Message.LParam == 0 || !Button || FButtonItems->Adding() ||
      FButtonItems->FindButton(Button))
    return;
  // Every streamed button gets an item, in the order the buttons are read; items the form listed
  // themselves are used first.
  TvcButtonGroupItem* Item = nullptr;
  for (int Index = 0; Index < FButtonItems->Count() && !Item; ++Index)
    if (!FButtonItems->Items(Index)->Button()) Item = FButtonItems->Items(Index);
  // While reading, Add's item constructor makes no button of its own, so the streamed button fills
  // it.
  if (!Item) Item = static_cast<TvcButtonGroupItem*>(FButtonItems->Add());
  TFlagHold Adding(&TvcButtonGroupItems::Adding, &TvcButtonGroupItems::SetAdding, FButtonItems.get());
  Item->FButton = Button;
}

// Answering WM_GETDLGCODE with DLGC_WANTARROWS lets the arrow keys reach KeyDown instead of moving
// focus in a dialog.
void TvcCustomButtonGroup::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CONTROLLISTCHANGE:
      CMControlListChange(Message);
      return;
    case CM_CONTROLCHANGE:
      CMControlChange(Message);
      return;
    case CM_BORDERCHANGED:
      TvcCustomTransparentPanel::Dispatch(Message);
      FButtonItems->ArrangeButtons();
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS;
      return;
    default:
      TvcCustomTransparentPanel::Dispatch(Message);
  }
}

// Buttons owned by Root are written first, in item order. The base pass then writes every other
// child except item buttons, so no button is written twice and a button owned elsewhere is not
// written at all.
void TvcCustomButtonGroup::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (int Index = 0; Index < FButtonItems->Count(); ++Index)
    if (TvcCustomBitBtn* Button = FButtonItems->Items(Index)->Button(); Button && Button->Owner() == Root)
      Proc(Button);
  TvcCustomTransparentPanel::GetChildren(
      [&](TComponent* Child) {
        if (!FButtonItems->FindButton(dynamic_cast<TControl*>(Child))) Proc(Child);
      },
      Root);
}
