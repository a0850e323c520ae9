/*
 * Stores the inspector's rows as a tree of items, one collection per level, and keeps that tree in
 * step with the inspector grid. Every child collection is built with its parent's owning control,
 * so an item at any depth reaches the inspector by asking the collection that holds it. Layout
 * setters call back into the inspector: Visible and Expanded rebuild the rows, CellHeight resizes
 * a row, and the indicator row's setters repaint or resize row 0. Other setters only store. An
 * item's field binding uses its own field link when it has its own data source, and otherwise
 * falls back to the inspector's source and link. Tree navigation is pre-order through FirstChild,
 * NextSibling and ParentItem, and the collection's searches and display positions are built on
 * NextItem.
 */
#include "kvcontrols/editors/inspector/kvinspectoritems.h"

#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TkvInspectorPickList)
KORCAM_REGISTER_CLASS(TkvInspectorButtonOptions)
KORCAM_REGISTER_CLASS(TkvInspectorIndicatorRow)
KORCAM_REGISTER_CLASS(TkvInspectorFieldDataLink)
KORCAM_REGISTER_CLASS(TkvDataInspectorDataLink)
KORCAM_REGISTER_CLASS(TkvInspectorItem)
KORCAM_REGISTER_CLASS(TkvInspectorCollection)

// ---- pick list ---------------------------------------------------------------------------------

TkvInspectorPickList::TkvInspectorPickList()
    : FButtonGlyph(std::make_unique<TBitmap>()), FList(std::make_unique<TStringList>()) {}

TkvInspectorPickList::~TkvInspectorPickList() = default;

TStrings* TkvInspectorPickList::Items() const {
  return FList.get();
}

void TkvInspectorPickList::SetItems(TStrings* Value) {
  // A null Value leaves the list unchanged, and passing the list's own object is skipped, so the
  // list is never assigned from itself.
  if (Value && Value != FList.get()) FList->Assign(*Value);
}

void TkvInspectorPickList::SetButtonGlyph(TBitmap* Value) {
  // The bitmap's contents are taken over into the glyph this list owns; the caller's pointer is
  // not kept.
  FButtonGlyph->Assign(Value);
}

std::string TkvInspectorPickList::Entry(int Index) const {
  // Out-of-range indexes give an empty string instead of failing: with two entries, Entry(2) and
  // Entry(-1) both return "".
  return Index >= 0 && Index < FList->Count() ? FList->Strings(Index) : std::string();
}

void TkvInspectorPickList::Assign(TPersistent* Source) {
  // A source of any other class goes to the base Assign, which handles it or raises.
  auto* Other = dynamic_cast<TkvInspectorPickList*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Each setting is copied field by field into this object's own list and glyph, so the two pick
  // lists share nothing afterwards.
  FList->Assign(*Other->FList);
  FMapList = Other->FMapList;
  FStyle = Other->FStyle;
  FShowMatchText = Other->FShowMatchText;
  FAllowClearKey = Other->FAllowClearKey;
  FButtonStyle = Other->FButtonStyle;
  FDisplayAsCheckbox = Other->FDisplayAsCheckbox;
  FButtonGlyph->Assign(Other->FButtonGlyph.get());
  FButtonWidth = Other->FButtonWidth;
}

// ---- button options and indicator row ----------------------------------------------------------

TkvInspectorButtonOptions::TkvInspectorButtonOptions(TkvDataInspector* Inspector)
    : FExpandGlyph(std::make_unique<TBitmap>()),
      FCollapseGlyph(std::make_unique<TBitmap>()),
      FInspector(Inspector) {}

TkvInspectorButtonOptions::~TkvInspectorButtonOptions() = default;

void TkvInspectorButtonOptions::SetExpandGlyph(TBitmap* Value) {
  FExpandGlyph->Assign(Value);
  // Repaints so the new glyph shows; without an inspector the glyph is only stored.
  if (FInspector) FInspector->Invalidate();
}

void TkvInspectorButtonOptions::SetCollapseGlyph(TBitmap* Value) {
  FCollapseGlyph->Assign(Value);
  if (FInspector) FInspector->Invalidate();
}

TkvInspectorIndicatorRow::TkvInspectorIndicatorRow(TkvDataInspector* Inspector) : FInspector(Inspector) {}

void TkvInspectorIndicatorRow::SetEnabled(bool Value) {
  // The early return keeps an unchanged value from triggering a full row rebuild.
  if (FEnabled == Value) return;
  FEnabled = Value;
  // Turning the indicator on or off adds or removes the top row, so the rows are rebuilt rather
  // than just repainted.
  if (FInspector) FInspector->RebuildRows();
}

void TkvInspectorIndicatorRow::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  // The caption is drawn in cell (0,0), and only while the row is enabled; a disabled row has
  // nothing on screen to repaint.
  if (FInspector && FEnabled) FInspector->InvalidateCell(0, 0);
}

void TkvInspectorIndicatorRow::SetHeight(int32_t Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  // A Height of 0 or less means the grid's default height: Height 0 sets row 0 to
  // DefaultRowHeightOfGrid(), and Height 24 sets it to 24. An empty grid has no row 0 to size.
  if (FInspector && FEnabled && FInspector->RowCount() > 0)
    FInspector->SetRowHeights(0, FHeight > 0 ? FHeight : FInspector->DefaultRowHeightOfGrid());
}

void TkvInspectorIndicatorRow::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  if (!FInspector) return;
  // Unlike the other setters, this one tells the inspector even while the row is disabled.
  FInspector->IndicatorColorChanged();
}

void TkvInspectorIndicatorRow::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  if (FInspector && FEnabled) FInspector->InvalidateCell(0, 0);
}

void TkvInspectorIndicatorRow::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvInspectorIndicatorRow*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Copying through the setters gives each change its own rebuild or repaint. Enabled comes first,
  // so the later setters already see whether the row is on screen.
  SetEnabled(Other->FEnabled);
  SetCaption(Other->FCaption);
  SetHeight(Other->FHeight);
  SetColor(Other->FColor);
  SetTextAlignment(Other->FTextAlignment);
}

// ---- items: construction -----------------------------------------------------------------------

TkvInspectorItem::TkvInspectorItem(TCollection* Collection) : TCollectionItem(Collection) {
  // A collection that is not an inspector collection leaves Control null, and the item then gets
  // no inspector handlers below.
  auto* Owner = dynamic_cast<TkvInspectorCollection*>(Collection);
  TComponent* Control = Owner ? Owner->Control() : nullptr;
  FWordWrap = false;
  // The child collection shares this item's control and names this item as its parent, which keeps
  // the inspector reachable at every depth.
  FItems = std::make_unique<TkvInspectorCollection>(Control, this);
  FItems->SetPropName("Items");
  FPickList = std::make_unique<TkvInspectorPickList>();
  // No owner edit: the item's picture always keeps its own mask, never a data set's.
  FPicture = std::make_unique<TkvDBPicture>();
  FFieldLink = std::make_unique<TkvInspectorFieldDataLink>(this);
  FFieldLink->SetControl(Control);
  if (auto* Inspector = dynamic_cast<TkvDataInspector*>(Control)) {
    // A bound item repaints the table when its field changes, and posts through the
    // inspector's link so that one UpdateData writes whatever is pending.
    FFieldLink->OnDataChange = TNotifyEvent(Inspector, [Inspector](TObject*) { Inspector->Invalidate(); });
    FFieldLink->OnUpdateData =
        TNotifyEvent(Inspector, [Inspector](TObject*) { Inspector->DataLink()->UpdateData(); });
    // A new item changes how many rows the grid needs.
    Inspector->SetRowRecountNeeded();
  }
}

TkvInspectorItem::~TkvInspectorItem() {
  TkvDataInspector* Inspector = GetInspector();
  // While the inspector is being destroyed, or when there is none, nothing below calls back into
  // it.
  const bool InspectorGoing = !Inspector || Inspector->ComponentState().Contains(csDestroying);
  // At design time the row's control is handed back to its form instead of staying hidden with the
  // item.
  if (!InspectorGoing && Inspector->ComponentState().Contains(csDesigning) && FCustomControl)
    SetCustomControl(nullptr);
  if (!InspectorGoing) Inspector->ItemDestroyed(this);
  // Freeing the children runs this destructor for each of them, and each one tells the inspector,
  // before this item's own recount below.
  FItems.reset();
  FPickList.reset();
  FPicture.reset();
  if (!InspectorGoing) {
    Inspector->SetRowRecountNeeded();
    Inspector->Invalidate();
  }
  FFieldLink.reset();
}

// ---- items: published writers ------------------------------------------------------------------

TDataSource* TkvInspectorItem::DataSource() const {
  // The item's own source wins; otherwise the inspector's source is reported.
  if (TDataSource* Own = FFieldLink->DataSource()) return Own;
  TkvDataInspector* Inspector = GetInspector();
  return Inspector ? Inspector->DataSource() : nullptr;
}

bool TkvInspectorItem::HasOwnDataSource() const {
  return FFieldLink->DataSource() != nullptr;
}

void TkvInspectorItem::SetDataSource(TDataSource* Value) {
  // An item handed the inspector's own source takes it over rather than holding a copy, so it
  // follows a later change of the inspector's source.
  TkvDataInspector* Inspector = GetInspector();
  // The link then holds no source of its own, so DataSource() still returns the inspector's source
  // and HasOwnDataSource() stays false, which keeps the property from being stored.
  if (Inspector && Value == Inspector->DataSource()) Value = nullptr;
  FFieldLink->SetDataSource(Value);
}

std::string TkvInspectorItem::DataField() const {
  // Without an own source, the copy kept by SetDataField is returned, so an item bound through the
  // inspector's source still reports its field name.
  return FFieldLink->DataSource() ? FFieldLink->FieldName() : FDataFieldCopy;
}

void TkvInspectorItem::SetDataField(const std::string& Value) {
  // Both are set so that either branch of DataField() reads the same name.
  FFieldLink->SetFieldName(Value);
  FDataFieldCopy = Value;
}

void TkvInspectorItem::SetCaption(const std::string& Value) {
  FCaption = Value;
  TkvDataInspector* Inspector = GetInspector();
  // The attached window shows captions, so it is told only when one exists.
  if (Inspector && Inspector->AttachedWindow()) Inspector->AttachedWindowChanged();
}

void TkvInspectorItem::SetCellHeight(int32_t Value) {
  if (FCellHeight == Value) return;
  FCellHeight = Value;
  // Only this item's row is resized, with no full rebuild.
  if (TkvDataInspector* Inspector = GetInspector()) Inspector->UpdateItemRowHeight(this);
}

void TkvInspectorItem::SetEditText(const std::string& Value) {
  // Only stores: the program writes values in batches and repaints the table itself.
  if (FEditText != Value) FEditText = Value;
}

void TkvInspectorItem::SetExpanded(bool Value) {
  if (FExpanded == Value) return;
  FExpanded = Value;
  // Expanding or collapsing changes which children are displayed, so the row list is rebuilt.
  if (TkvDataInspector* Inspector = GetInspector()) Inspector->RebuildRows();
}

void TkvInspectorItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (TkvDataInspector* Inspector = GetInspector()) Inspector->RebuildRows();
}

void TkvInspectorItem::SetWordWrap(bool Value) {
  // Only stores the value; nothing is repainted.
  FWordWrap = Value;
}

void TkvInspectorItem::SetPickList(TkvInspectorPickList* Value) {
  // The contents are copied into the item's own pick list; Value stays with the caller.
  FPickList->Assign(Value);
}

void TkvInspectorItem::SetPicture(TkvDBPicture* Value) {
  // Null and the item's own picture are ignored.
  if (Value && Value != FPicture.get()) FPicture->Assign(Value);
}

void TkvInspectorItem::SetItems(TkvInspectorCollection* Value) {
  if (Value && Value != FItems.get()) FItems->Assign(Value);
}

void TkvInspectorItem::SetCustomControl(TWinControl* Value) {
  TkvDataInspector* Inspector = GetInspector();
  // The inspector cannot act as one of its own rows' editors, so that value is ignored.
  if (Inspector && Value == Inspector) return;
  if (Value != FCustomControl) {
    if (Value) {
      // The control is hidden and kept out of the designer until the inspector places it.
      // FreeNotification lets the inspector hear when the control is freed. It is attached only
      // when a data source can be reached.
      Value->SetControlStyle(Value->ControlStyle() + csNoDesignVisible);
      Value->SetVisible(false);
      if (Inspector) {
        Value->FreeNotification(Inspector);
        if (GetDataSource()) Inspector->AttachCustomControl(Value, this);
      }
    } else if (FCustomControl) {
      // The released control goes back to the form that holds the inspector.
      FCustomControl->SetControlStyle(FCustomControl->ControlStyle() - csNoDesignVisible);
      // Without an inspector there is no form to return to, so the control is left without a
      // parent.
      FCustomControl->SetParent(Inspector ? static_cast<TWinControl*>(GetParentForm(Inspector)) : nullptr);
    }
    FCustomControl = Value;
  }
  auto* Collection = ItemCollection();
  // Repaints only outside a BeginUpdate batch. The first Update flushes pending painting, and the
  // second paints the invalidated state at once.
  if (Inspector && Collection && Collection->UpdateCount() == 0) {
    Inspector->Update();
    Inspector->Invalidate();
    Inspector->Update();
  }
}

// ---- items: tree -------------------------------------------------------------------------------

TkvInspectorItem* TkvInspectorItem::ParentItem() const {
  const TkvInspectorCollection* Holder = ItemCollection();
  return Holder ? Holder->ParentItem() : nullptr;
}

TkvInspectorCollection* TkvInspectorItem::ItemCollection() const {
  return dynamic_cast<TkvInspectorCollection*>(Collection());
}

TkvDataInspector* TkvInspectorItem::GetInspector() const {
  TkvInspectorCollection* Owner = ItemCollection();
  return Owner ? dynamic_cast<TkvDataInspector*>(Owner->Control()) : nullptr;
}

int TkvInspectorItem::Level() const {
  int Result = 0;
  // Counts the collections above: an item inside the Items of a top-level item is at Level 1.
  for (TkvInspectorItem* Parent = ParentItem(); Parent; Parent = Parent->ParentItem()) ++Result;
  return Result;
}

TkvInspectorItem* TkvInspectorItem::FirstChild(bool VisibleOnly, bool ExpandedOnly) const {
  // A collapsed item reports no children under ExpandedOnly, even when it has some.
  if (ExpandedOnly && !FExpanded) return nullptr;
  for (int Index = 0; Index < FItems->Count(); ++Index) {
    TkvInspectorItem* Child = FItems->Items(Index);
    if (!VisibleOnly || Child->Visible()) return Child;
  }
  return nullptr;
}

TkvInspectorItem* TkvInspectorItem::LastChild(bool VisibleOnly, bool ExpandedOnly) const {
  if (ExpandedOnly && !FExpanded) return nullptr;
  for (int Index = FItems->Count() - 1; Index >= 0; --Index) {
    TkvInspectorItem* Child = FItems->Items(Index);
    if (!VisibleOnly || Child->Visible()) return Child;
  }
  return nullptr;
}

TkvInspectorItem* TkvInspectorItem::NextSibling(bool VisibleOnly) const {
  TkvInspectorCollection* Owner = ItemCollection();
  if (!Owner) return nullptr;
  // The search starts just after this item's own index, in the collection that holds it now.
  for (int Index = this->Index() + 1; Index < Owner->Count(); ++Index) {
    TkvInspectorItem* Sibling = Owner->Items(Index);
    if (!VisibleOnly || Sibling->Visible()) return Sibling;
  }
  return nullptr;
}

TkvInspectorItem* TkvInspectorItem::PreviousSibling(bool VisibleOnly) const {
  TkvInspectorCollection* Owner = ItemCollection();
  if (!Owner) return nullptr;
  for (int Index = this->Index() - 1; Index >= 0; --Index) {
    TkvInspectorItem* Sibling = Owner->Items(Index);
    if (!VisibleOnly || Sibling->Visible()) return Sibling;
  }
  return nullptr;
}

TkvInspectorItem* TkvInspectorItem::NextItem(bool VisibleOnly, bool ExpandedOnly) const {
  // This is a pre-order step: first child, else next sibling, else the next sibling of the nearest
  // ancestor that has one. For A{A1,A2},B, the step after A2 finds no child and no sibling, climbs
  // to A and returns B.
  if (TkvInspectorItem* Child = FirstChild(VisibleOnly, ExpandedOnly)) return Child;
  if (TkvInspectorItem* Sibling = NextSibling(VisibleOnly)) return Sibling;
  for (TkvInspectorItem* Parent = ParentItem(); Parent; Parent = Parent->ParentItem())
    if (TkvInspectorItem* Sibling = Parent->NextSibling(VisibleOnly)) return Sibling;
  return nullptr;
}

TkvInspectorItem* TkvInspectorItem::PreviousItem(bool VisibleOnly, bool ExpandedOnly) const {
  // With no previous sibling, the parent is the previous item; it is nullptr for the first
  // top-level item.
  TkvInspectorItem* Previous = PreviousSibling(VisibleOnly);
  if (!Previous) return ParentItem();
  if (TkvInspectorItem* Child = Previous->LastChild(VisibleOnly, ExpandedOnly)) return Child;
  return Previous;
}

bool TkvInspectorItem::HasVisibleChildren() const {
  return FirstChild(true, false) != nullptr;
}

bool TkvInspectorItem::IsItemsStored() const {
  // Child items are streamed only when there are any.
  return FItems->Count() > 0;
}

// ---- items: value ------------------------------------------------------------------------------

std::string TkvInspectorItem::CurrentValue() const {
  // A bound field's text takes precedence over the stored EditText.
  if (TField* Field = GetField()) return Field->EditText();
  return FEditText;
}

bool TkvInspectorItem::IsChecked() const {
  // Exact comparison: "true" in another letter case reads as unchecked, as stored values are
  // always written from the pick list itself.
  return FPickList->Count() > 0 && CurrentValue() == FPickList->Entry(0);
}

void TkvInspectorItem::SetChecked(bool Checked) {
  // Both the checked and the unchecked entry are needed; with fewer entries nothing changes.
  if (FPickList->Count() < 2) return;
  const std::string Value = FPickList->Entry(Checked ? 0 : 1);
  TField* Field = GetField();
  if (!Field) {
    // An unbound item just stores the entry.
    SetEditText(Value);
    return;
  }
  TkvDataInspector* Inspector = GetInspector();
  // When the inspector refuses the edit, or there is none, nothing is written.
  if (!Inspector || !Inspector->CanEditModifyItem(this)) return;
  Field->SetEditText(Value);
  // EditText is re-read from the field, so it holds the text as the field reports it after the
  // write.
  SetEditText(Field->EditText());
}

void TkvInspectorItem::MapValueToDisplay(const std::string& Value, std::string& DisplayText) const {
  // Without MapList the stored value is shown as it is.
  if (!FPickList->MapList()) {
    DisplayText = Value;
    return;
  }
  // With MapList and no matching entry, the display text stays empty.
  DisplayText.clear();
  for (int Index = 0; Index < FPickList->Count(); ++Index) {
    const std::string Entry = FPickList->Entry(Index);
    int Position = 1;
    std::string Display, Stored;
    kvNextToken(Entry, "\t", Position, Display);
    // For entry "Yes\tY" and Value "Y", Display becomes "Yes" and Stored becomes "Y", so "Yes" is
    // shown.
    kvNextToken(Entry, "\t", Position, Stored);
    if (Stored == Value) {
      DisplayText = Display;
      return;
    }
  }
}

void TkvInspectorItem::DoItemChanged() {
  TkvInspectorCollection* Owner = ItemCollection();
  auto* Inspector = As<TkvDataInspector>(Owner ? Owner->Control() : nullptr);
  // Only an item held under an inspector can fire the change.
  if (!Inspector) throw EInvalidCast(SInvalidCast);
  // The item's handler may move rows, and may remove this very row (a list of options rebuilt
  // from what was chosen): the inspector's handler then hears nothing, as there is no row left
  // to tell it of. Otherwise it gets the text as it is once the item's handler returned.
  const std::string Value = FEditText;
  // The token outlives the item, so Alive can still be read after the handler has freed this item.
  const auto Life = LifeToken();
  // The item's handler gets the text as it was before the handler ran.
  if (OnItemChanged) OnItemChanged(Inspector, this, Value);
  if (!Life->Alive) return;
  Inspector->ItemChanged(this, FEditText);
}

bool TkvInspectorItem::UsesPickListCombo() const {
  // The shared combo is used when there are entries not shown as a checkbox, or when an
  // edit-button handler is set, even with an empty list.
  return (!FPickList->DisplayAsCheckbox() && FPickList->Count() > 0) || OnEditButtonClick.Assigned();
}

// ---- items: data -------------------------------------------------------------------------------

TField* TkvInspectorItem::GetField() const {
  TDataSource* Source = DataSource();
  // No source, no data set or an empty field name gives nullptr, as does a name the data set does
  // not have.
  if (!Source || !Source->DataSet()) return nullptr;
  const std::string Name = DataField();
  if (Name.empty()) return nullptr;
  return Source->DataSet()->FindField(Name);
}

TDataLink* TkvInspectorItem::GetEditDataLink() const {
  TkvDataInspector* Inspector = GetInspector();
  // An item without its own source posts its edits through the inspector's link.
  if (!FFieldLink->DataSource() && Inspector) return Inspector->DataLink();
  return FFieldLink.get();
}

TObject* TkvInspectorItem::GetAttachedWindow() const {
  TkvDataInspector* Inspector = GetInspector();
  return Inspector ? Inspector->AttachedWindow() : nullptr;
}

// ---- items: copying and names ------------------------------------------------------------------

void TkvInspectorItem::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvInspectorItem*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Most values go through the setters, so the inspector rebuilds and repaints as needed. Children
  // are copied only when the source has some, so copying from a childless item keeps this item's
  // own children.
  SetEditText(Other->FEditText);
  SetCaption(Other->FCaption);
  SetCellHeight(Other->FCellHeight);
  FReadOnly = Other->FReadOnly;
  SetCustomControl(Other->FCustomControl);
  SetDataField(Other->DataField());
  FResizeable = Other->FResizeable;
  SetVisible(Other->FVisible);
  FTag = Other->FTag;
  FTagString = Other->FTagString;
  SetExpanded(Other->FExpanded);
  if (Other->FItems->Count() > 0) FItems->Assign(Other->FItems.get());
  FPickList->Assign(Other->FPickList.get());
}

std::string TkvInspectorItem::DisplayName() const {
  // Item 3 with no caption reads "3 - <InspectorItem>".
  return std::to_string(Index()) + " - " + (FCaption.empty() ? std::string("<InspectorItem>") : FCaption);
}

std::string TkvInspectorItem::GetNamePath() const {
  std::string Path;
  for (const TkvInspectorItem* Item = this; Item; Item = Item->ParentItem())
    Path = "Items[" + std::to_string(Item->Index()) + "]" + Path;
  TkvInspectorCollection* Owner = ItemCollection();
  const std::string Name = Owner && Owner->Control() ? Owner->Control()->Name() : std::string();
  return Name + "." + Path;
}

// ---- collections -------------------------------------------------------------------------------

TkvInspectorCollection::TkvInspectorCollection(TComponent* Control, TkvInspectorItem* ParentItem)
    : TCollection(TkvInspectorItem::StaticClass()), FControl(Control), FParentItem(ParentItem) {}

TkvInspectorItem* TkvInspectorCollection::Items(int Index) const {
  // The cast relies on the constructor registering TkvInspectorItem as the item class.
  return static_cast<TkvInspectorItem*>(TCollection::Items(Index));
}

TPersistent* TkvInspectorCollection::GetOwner() const {
  // Collections at every level report the owning control, not the parent item, as their owner.
  return FControl;
}

TkvDataInspector* TkvInspectorCollection::Inspector() const {
  return dynamic_cast<TkvDataInspector*>(FControl);
}

TkvInspectorItem* TkvInspectorCollection::FirstItem(bool VisibleOnly) const {
  for (int Index = 0; Index < Count(); ++Index)
    if (!VisibleOnly || Items(Index)->Visible()) return Items(Index);
  return nullptr;
}

bool TkvInspectorCollection::HasVisibleItems() const {
  return FirstItem(true) != nullptr;
}

TkvInspectorItem* TkvInspectorCollection::FindItemByTagString(const std::string& Key) const {
  // Keys are compared through the one fixed case map, never the machine's locale, so a
  // settings file reads the same everywhere.
  const std::string Wanted = AnsiUpperCase(Key);
  // The walk covers hidden and collapsed items, and the first match in pre-order wins when keys
  // repeat.
  for (TkvInspectorItem* Item = FirstItem(false); Item; Item = Item->NextItem(false, false))
    if (AnsiUpperCase(Item->TagString()) == Wanted) return Item;
  return nullptr;
}

TkvInspectorItem* TkvInspectorCollection::FindItemByDataField(const std::string& FieldName) const {
  // An empty FieldName matches the first item that has no data field.
  const std::string Wanted = AnsiUpperCase(FieldName);
  for (TkvInspectorItem* Item = FirstItem(false); Item; Item = Item->NextItem(false, false))
    if (AnsiUpperCase(Item->DataField()) == Wanted) return Item;
  return nullptr;
}

int TkvInspectorCollection::CountDisplayed() const {
  int Result = 0;
  // For A expanded with children A1 and A2, then B collapsed with child B1, the count is 4: A, A1,
  // A2 and B.
  for (TkvInspectorItem* Item = FirstItem(true); Item; Item = Item->NextItem(true, true)) ++Result;
  return Result;
}

TkvInspectorItem* TkvInspectorCollection::DisplayedItem(int Position) const {
  // Negative positions and positions past the last displayed item both give nullptr.
  if (Position < 0) return nullptr;
  int Count = 0;
  for (TkvInspectorItem* Item = FirstItem(true); Item; Item = Item->NextItem(true, true))
    if (Count++ == Position) return Item;
  return nullptr;
}

int TkvInspectorCollection::DisplayPosition(const TkvInspectorItem* Item) const {
  int Count = 0;
  // A linear walk; hidden items, items under a collapsed ancestor and items of another tree give
  // -1.
  for (TkvInspectorItem* Walk = FirstItem(true); Walk; Walk = Walk->NextItem(true, true), ++Count)
    if (Walk == Item) return Count;
  return -1;
}

namespace {

// Visits Item and, unless the walk stopped or the item is not displayed, its children.
bool WalkItem(TkvDataInspector* Inspector, TkvInspectorItem* Item, bool DisplayedOnly, void* Data,
              const TkvInspectorWalkProc& Callback) {
  bool Continue = true;
  // The callback sees the item before the displayed check, so with DisplayedOnly a hidden or
  // collapsed item is still passed in; only its children are skipped.
  Callback(Inspector, Item, Data, Continue);
  if (!Continue) return false;
  if (DisplayedOnly && (!Item->Expanded() || !Item->Visible())) return true;
  TkvInspectorCollection* Children = Item->Items();
  for (int Index = 0; Index < Children->Count(); ++Index)
    if (!WalkItem(Inspector, Children->Items(Index), DisplayedOnly, Data, Callback)) return false;
  return true;
}

}  // namespace

void TkvInspectorCollection::WalkItems(TkvDataInspector* Inspector, bool DisplayedOnly, void* Data,
                                       const TkvInspectorWalkProc& Callback) const {
  // Once a top-level item's walk reports a stop, the remaining top-level items are not visited.
  for (int Index = 0; Index < Count(); ++Index)
    if (!WalkItem(Inspector, Items(Index), DisplayedOnly, Data, Callback)) return;
}
