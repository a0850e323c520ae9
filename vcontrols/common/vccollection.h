#pragma once
// The base of the visual library's item collections (button-group items, outlook-list items,
// status panels): an item event and hooks that the item classes fill in, and a control that may
// show the collection (its attached control), repainted at once when an item is renamed.

#include <cstdint>
#include <memory>

#include "platform/classes/collection.h"
#include "platform/classes/events.h"

class TControl;

class TvcCollectionItem : public TCollectionItem {
  KORCAM_CLASS(TvcCollectionItem, TCollectionItem)

 public:
  explicit TvcCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}

  TNotifyEvent OnItemNotify;

  // A hook for item classes; does nothing here.
  virtual void ItemHook(TObject* Sender, int32_t Data) {}
  // Fires OnItemNotify with the item as sender.
  virtual void DoItemNotify();
  // The control the item stands for: the item itself here, a button group item's button there.
  virtual TObject* ItemControl();
  virtual void ItemRefresh() {}

  // The handler items bind to a rename notification (of their button or their own): the
  // collection's attached control, when there is one, repaints at once.
  void ItemNameChanged(TObject* Sender);
};

class TvcCollection : public TCollection {
  KORCAM_CLASS(TvcCollection, TCollection)

 public:
  explicit TvcCollection(const TClassInfo& ItemClass) : TCollection(ItemClass) {}
  // Frees the attached control, unless it went away before.
  ~TvcCollection() override;

  // The control that shows the collection (none by default). The collection owns it: it frees
  // it with itself, and frees one that another control replaces. A control freed elsewhere
  // first is simply forgotten.
  TControl* AttachedControl() const;
  virtual void SetAttachedControl(TControl* Value);

  // The inherited add, as the library's item class.
  virtual TvcCollectionItem* Add();
  TvcCollectionItem* GetItem(int32_t Index) const;

 private:
  void FreeAttachedControl();

  TControl* FAttachedControl = nullptr;
  std::shared_ptr<const TObjectLife> FAttachedLife;
};
