// Change links and the library's collection base with its attached control.

#include "vcontrols/common/changelink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/core/control.h"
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
  TListener Listener;
  TvcChangeLink Link;
  Link.OnChange = TNotifyEvent(&Listener, &TListener::Changed);
  Link.OnButtonDown = TNotifyEvent(&Listener, &TListener::Down);
  TvcChangeLink Sender;
  Link.SenderObject = &Sender;
  Link.Change();
  Link.ButtonDown();
  Link.ComponentLoaded();  // no handler: nothing happens
  EXPECT_EQ(Listener.Log, (std::vector<std::string>{"change TvcChangeLink", "down"}));
}

class TTestItem : public TvcCollectionItem {
  KORCAM_CLASS(TTestItem, TvcCollectionItem)

 public:
  explicit TTestItem(TCollection* Collection) : TvcCollectionItem(Collection) {}
};
KORCAM_REGISTER_CLASS(TTestItem)

TEST(VcCollectionTest, AddsItemsOfItsClassAndNotifies) {
  TvcCollection Collection(TTestItem::StaticClass());
  TvcCollectionItem* First = Collection.Add();
  TvcCollectionItem* Second = Collection.Add();
  EXPECT_EQ(Collection.GetItem(1), Second);
  EXPECT_EQ(First->ClassName(), "TTestItem");
  EXPECT_EQ(First->ItemControl(), First);
  TListener Listener;
  Second->OnItemNotify = TNotifyEvent(&Listener, &TListener::Changed);
  Second->DoItemNotify();
  EXPECT_EQ(Listener.Log, (std::vector<std::string>{"change TTestItem"}));
}

// Counts the immediate repaints it is asked for.
class TRepaintCounter : public TControl {
 public:
  explicit TRepaintCounter() : TControl(nullptr) {}
  void Update() override { ++Updates; }
  int Updates = 0;
};

TEST(VcCollectionTest, TheAttachedControlRepaintsOnARenameAndGoesWithTheCollection) {
  auto Collection = std::make_unique<TvcCollection>(TTestItem::StaticClass());
  TvcCollectionItem* Item = Collection->Add();
  Item->ItemNameChanged(Item);  // nothing attached: nothing to do
  EXPECT_EQ(Collection->AttachedControl(), nullptr);

  auto* First = new TRepaintCounter;
  const auto FirstLife = First->LifeToken();
  Collection->SetAttachedControl(First);
  Item->ItemNameChanged(Item);
  EXPECT_EQ(First->Updates, 1);

  // Another control takes its place: the collection owned the first one, so it goes.
  auto* Second = new TRepaintCounter;
  const auto SecondLife = Second->LifeToken();
  Collection->SetAttachedControl(Second);
  EXPECT_FALSE(FirstLife->Alive.load());
  Item->ItemNameChanged(Item);
  EXPECT_EQ(Second->Updates, 1);

  // Freed by someone else first, it is forgotten, not freed again.
  Second->Free();
  EXPECT_EQ(Collection->AttachedControl(), nullptr);
  Item->ItemNameChanged(Item);

  // The collection frees the one it holds when it goes.
  auto* Third = new TRepaintCounter;
  const auto ThirdLife = Third->LifeToken();
  Collection->SetAttachedControl(Third);
  Collection.reset();
  EXPECT_FALSE(ThirdLife->Alive.load());
  EXPECT_FALSE(SecondLife->Alive.load());
}

}  // namespace
