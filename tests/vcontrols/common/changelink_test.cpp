// Change links and the library's collection base with its attached control.

#include "vcontrols/common/changelink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "vcontrols/common/vccollection.h"

namespace {

class TListener : public TObject {
  KORCAM_CLASS(TListener, TObject)

 public:
  std::vector<std::string> Log;
  void Changed(TObject* Sender) {
    Log.push_back("change " + (Sender ? std::string(Sender->ClassName()) : std::string("nil")));
  }
  void Down(TObject* Sender) { Log.push_back("down"); }
};
KORCAM_REGISTER_CLASS(TListener)

TEST(ChangeLinkTest, OperationsFireTheirEventsWithTheSenderObject) {
  TListener listener;
  TvcChangeLink link;
  link.OnChange = TNotifyEvent(&listener, &TListener::Changed);
  link.OnButtonDown = TNotifyEvent(&listener, &TListener::Down);
  TvcChangeLink sender;
  link.SenderObject = &sender;
  link.Change();
  link.ButtonDown();
  link.ComponentLoaded();  // no handler: nothing happens
  EXPECT_EQ(listener.Log, (std::vector<std::string>{"change TvcChangeLink", "down"}));
}

class TTestItem : public TvcCollectionItem {
  KORCAM_CLASS(TTestItem, TvcCollectionItem)

 public:
  explicit TTestItem(TCollection* Collection) : TvcCollectionItem(Collection) {}
};
KORCAM_REGISTER_CLASS(TTestItem)

TEST(VcCollectionTest, AddsItemsOfItsClassAndNotifies) {
  TvcCollection collection(TTestItem::StaticClass());
  TvcCollectionItem* first = collection.Add();
  TvcCollectionItem* second = collection.Add();
  EXPECT_EQ(collection.GetItem(1), second);
  EXPECT_EQ(first->ClassName(), "TTestItem");
  EXPECT_EQ(first->ItemControl(), first);
  TListener listener;
  second->OnItemNotify = TNotifyEvent(&listener, &TListener::Changed);
  second->DoItemNotify();
  EXPECT_EQ(listener.Log, (std::vector<std::string>{"change TTestItem"}));
}

// Counts the immediate repaints it is asked for.
class TRepaintCounter : public TControl {
 public:
  explicit TRepaintCounter() : TControl(nullptr) {}
  void Update() override { ++Updates; }
  int Updates = 0;
};

TEST(VcCollectionTest, TheAttachedControlRepaintsOnARenameAndGoesWithTheCollection) {
  auto collection = std::make_unique<TvcCollection>(TTestItem::StaticClass());
  TvcCollectionItem* item = collection->Add();
  item->ItemNameChanged(item);  // nothing attached: nothing to do
  EXPECT_EQ(collection->AttachedControl(), nullptr);

  auto* first = new TRepaintCounter;
  const auto firstLife = first->LifeToken();
  collection->SetAttachedControl(first);
  item->ItemNameChanged(item);
  EXPECT_EQ(first->Updates, 1);

  // Another control takes its place: the collection owned the first one, so it goes.
  auto* second = new TRepaintCounter;
  const auto secondLife = second->LifeToken();
  collection->SetAttachedControl(second);
  EXPECT_FALSE(firstLife->Alive.load());
  item->ItemNameChanged(item);
  EXPECT_EQ(second->Updates, 1);

  // Freed by someone else first, it is forgotten, not freed again.
  second->Free();
  EXPECT_EQ(collection->AttachedControl(), nullptr);
  item->ItemNameChanged(item);

  // The collection frees the one it holds when it goes.
  auto* third = new TRepaintCounter;
  const auto thirdLife = third->LifeToken();
  collection->SetAttachedControl(third);
  collection.reset();
  EXPECT_FALSE(thirdLife->Alive.load());
  EXPECT_FALSE(secondLife->Alive.load());
}

}  // namespace
