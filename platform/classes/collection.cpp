/*
 * Keeps TCollection's vector of owned items in step with each item's FCollection, FIndex and FID.
 * Items join through their constructor or SetCollection, which calls InsertItem, and leave through
 * their destructor, which calls RemoveItem. Renumber refreshes the stored indexes after every move
 * or removal. Changes reach the virtual Update through Changed only while FUpdateCount is zero;
 * BeginUpdate and EndUpdate batch them, and EndUpdate calls Changed once.
 */
#include "platform/classes/collection.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"

KORCAM_REGISTER_CLASS(TCollectionItem)
KORCAM_REGISTER_CLASS(TCollection)
KORCAM_REGISTER_CLASS(TOwnedCollection)

TCollectionItem::TCollectionItem(TCollection* Collection) {
  // Joins during construction, before any derived constructor body runs; the cnAdded notification
  // waits for Add's Created.
  SetCollection(Collection);
}

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  // RemoveItem leaves FCollection null, so a null Value leaves the item in no collection.
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  return FCollection ? FIndex : -1;
}

void TCollectionItem::SetIndex(int Value) {
  const int Current = Index();
  // Items outside a collection and negative targets are ignored.
  if (Current < 0 || Value < 0 || Value == Current) return;
  auto& Items = FCollection->FItems;
  const int Last = static_cast<int>(Items.size()) - 1;
  // Larger targets are clamped. For example, with 3 items, SetIndex(9) on item 0 moves it to 2,
  // and slots 0 to 2 are renumbered.
  if (Value > Last) Value = Last;
  Items.erase(Items.begin() + Current);
  Items.insert(Items.begin() + Value, this);
  FCollection->Renumber(std::min(Current, Value), std::max(Current, Value));
  Changed(true);
}

std::string TCollectionItem::DisplayName() const {
  return ClassName();
}

std::string TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const {
  return FCollection;
}

void TCollectionItem::Changed(bool AllItems) {
  // While an update is open the change is dropped; EndUpdate reports one change for everything.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------

TCollection::TCollection(const TClassInfo& ItemClass) : FItemClass(&ItemClass) {}

TCollection::~TCollection() {
  // A nonzero count keeps each item's removal from calling Update while the collection is
  // destroyed.
  FUpdateCount = 1;
  while (!FItems.empty()) delete FItems.back();
}

// Notifies only once the item is fully built.
TCollectionItem* TCollection::Created(TCollectionItem* Item) {
  Notify(Item, cnAdded);
  Changed();
  return Item;
}

TCollectionItem* TCollection::Add() {
  // Classes without a CreateItem cannot be added and throw.
  if (!FItemClass->CreateItem) throw EInvalidOperation("Cannot create an item of class " + FItemClass->Name);
  return Created(FItemClass->CreateItem(this));
}

TCollectionItem* TCollection::Insert(int Index) {
  // Add and SetIndex then produce one Update, from EndUpdate; TScopeExit closes the update even
  // when one of them throws.
  BeginUpdate();
  TCollectionItem* Item = nullptr;
  {
    const TScopeExit AtExit([&] { EndUpdate(); });
    Item = Add();
    Item->SetIndex(Index);
  }
  return Item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* Item = Items(Index);
  // Notifies cnDeleting before the item is destroyed; its destructor then sends cnExtracting
  // through RemoveItem.
  Notify(Item, cnDeleting);
  delete Item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) Delete(Count() - 1);
  EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)];
}

// IDs come from FNextID and are never given out again in this collection, so an ID stays fixed
// while Index changes.
TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID) return Item;
  return nullptr;
}

void TCollection::EndUpdate() {
  // An extra EndUpdate leaves the count at zero, and Update then runs at once.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TCollection*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Assigning to itself is skipped; Clear would otherwise empty the source first.
  if (Other == this) return;
  BeginUpdate();
  const TScopeExit AtExit([&] { EndUpdate(); });
  Clear();
  // Copies by adding fresh items and assigning each one, all inside one update.
  for (TCollectionItem* Item : Other->FItems) Add()->Assign(Item);
}

std::string TCollection::GetNamePath() const {
  const TPersistent* Owner = GetOwner();
  if (!Owner) return ClassName();
  const std::string OwnerPath = Owner->GetNamePath();
  // Falls back to the class name. For example, owner path "X" with PropName "Panels" gives
  // "X.Panels", and item 2 then "X.Panels[2]".
  if (OwnerPath.empty() || PropName().empty()) return ClassName();
  return OwnerPath + "." + PropName();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  // The new item's index is the old count, so appending needs no renumbering.
  Item->FIndex = Count();
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  SetItemName(Item);
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  const int Index = Item->FIndex;
  // Erases only when the stored index still points at this item, then renumbers from that slot to
  // the end.
  if (Index >= 0 && Index < Count() && FItems[static_cast<size_t>(Index)] == Item) {
    FItems.erase(FItems.begin() + Index);
    Renumber(Index, Count() - 1);
  }
  Item->FCollection = nullptr;
  Item->FIndex = -1;
  Changed();
}

void TCollection::Renumber(int First, int Last) {
  // Last is inclusive.
  for (int Index = First; Index <= Last; ++Index) FItems[static_cast<size_t>(Index)]->FIndex = Index;
}
