#include "vcontrols/common/vccollection.h"

#include "platform/forms/core/control.h"

KORCAM_REGISTER_CLASS(TvcCollectionItem)
KORCAM_REGISTER_CLASS(TvcCollection)

void TvcCollectionItem::DoItemNotify() {
  if (OnItemNotify) OnItemNotify(this);
}

TObject* TvcCollectionItem::ItemControl() {
  return this;
}

void TvcCollectionItem::ItemNameChanged(TObject*) {
  auto* Owner = dynamic_cast<TvcCollection*>(Collection());
  if (TControl* Attached = Owner ? Owner->AttachedControl() : nullptr) Attached->Update();
}

TvcCollection::~TvcCollection() {
  FreeAttachedControl();
}

TControl* TvcCollection::AttachedControl() const {
  return FAttachedLife && FAttachedLife->Alive.load() ? FAttachedControl : nullptr;
}

void TvcCollection::SetAttachedControl(TControl* Value) {
  if (Value == AttachedControl()) return;
  FreeAttachedControl();
  FAttachedControl = Value;
  FAttachedLife = Value ? Value->LifeToken() : nullptr;
}

void TvcCollection::FreeAttachedControl() {
  TControl* Attached = AttachedControl();
  FAttachedControl = nullptr;
  FAttachedLife.reset();
  if (Attached) Attached->Free();
}

TvcCollectionItem* TvcCollection::Add() {
  return static_cast<TvcCollectionItem*>(TCollection::Add());
}

TvcCollectionItem* TvcCollection::GetItem(int32_t Index) const {
  return static_cast<TvcCollectionItem*>(Items(Index));
}
