/*
 * Checks a collection's bookkeeping through the one owned by a fixture panel. Items that are
 * added, inserted, moved, deleted, freed directly or handed to another collection keep Index equal
 * to their place, while ID stays fixed. Nested update blocks run Update only once, and Assign
 * replaces the destination's items with copies while refusing unrelated classes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixture_classes.h"

TEST(Collection, AddIndexDeleteAndMove) {
  TFixturePanel Panel(nullptr);
  TFixtureItems& Items = *Panel.Items();
  // Add returns the base item type; the casts rely on this collection creating TFixtureItem
  // instances.
  auto* First = static_cast<TFixtureItem*>(Items.Add());
  auto* Second = static_cast<TFixtureItem*>(Items.Add());
  auto* Third = static_cast<TFixtureItem*>(Items.Add());
  EXPECT_EQ(Items.Count(), 3);
  EXPECT_EQ(Second->Index(), 1);
  // ID is not Index: IDs follow creation order (0, 1, 2 here) and stay with an item when it moves,
  // which the FindItemID checks below depend on.
  EXPECT_EQ(Third->ID(), 2);
  EXPECT_EQ(Second->Collection(), &Items);
  EXPECT_EQ(Items.GetOwner(), &Panel);

  // Moving Third to the front shifts the rest up one, giving Third, First, Second, so First's
  // Index becomes 1.
  Third->SetIndex(0);
  EXPECT_EQ(Items.Items(0), Third);
  EXPECT_EQ(First->Index(), 1);
  // Place 1 now holds First (ID 0), so after the delete FindItemID(0) finds nothing while Second
  // keeps ID 1.
  Items.Delete(1);
  EXPECT_EQ(Items.Count(), 2);
  EXPECT_EQ(Items.FindItemID(0), nullptr);
  EXPECT_EQ(Items.FindItemID(1), Second);
  // Only places 0 and 1 remain, and an index out of range raises EListError instead of returning
  // null.
  EXPECT_THROW(Items.Items(2), EListError);
  delete Second;  // an item freed directly leaves its collection
  EXPECT_EQ(Items.Count(), 1);
}

// Every item's Index is its place, through every way an item comes, goes or moves (a stale place
// sends walks over an inspector's items to the wrong sibling).
TEST(Collection, IndexFollowsInsertsDeletesMovesAndTransfers) {
  TFixturePanel Panel(nullptr);
  TFixturePanel Other(nullptr);
  TFixtureItems& Items = *Panel.Items();
  // A fatal ASSERT inside the lambda only leaves the lambda; the SCOPED_TRACE in the loop below
  // names the step that left a stale place.
  const auto ExpectPlaces = [](const TCollection& Collection) {
    for (int Index = 0; Index < Collection.Count(); ++Index)
      ASSERT_EQ(Collection.Items(Index)->Index(), Index);
  };
  for (int Index = 0; Index < 8; ++Index) Items.Add();
  const struct {
    const char* What;
    std::function<void()> Step;
  } Steps[] = {
      {"insert in front", [&] { Items.Insert(0); }},
      {"insert in the middle", [&] { Items.Insert(4); }},
      {"move forward", [&] { Items.Items(1)->SetIndex(6); }},
      {"move back", [&] { Items.Items(7)->SetIndex(2); }},
      {"move past the end", [&] { Items.Items(0)->SetIndex(100); }},
      {"delete the first", [&] { Items.Delete(0); }},
      {"delete in the middle", [&] { Items.Delete(3); }},
      {"free directly", [&] { delete Items.Items(2); }},
      {"move to another collection", [&] { Items.Items(1)->SetCollection(Other.Items()); }},
      {"move back again", [&] { Other.Items()->Items(0)->SetCollection(&Items); }},
  };
  // The steps run in order on the same collection, so each one acts on what the earlier steps
  // left; both collections are checked because transfers change two at once.
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.What);
    Step.Step();
    ExpectPlaces(Items);
    ExpectPlaces(*Other.Items());
  }
  // An item removed from every collection reports Index -1, and the test frees it itself.
  TCollectionItem* Loose = Items.Items(0);
  Loose->SetCollection(nullptr);
  EXPECT_EQ(Loose->Index(), -1);
  ExpectPlaces(Items);
  delete Loose;
}

TEST(Collection, UpdateRunsOnceAfterAnUpdateBlock) {
  TFixturePanel Panel(nullptr);
  TFixtureItems& Items = *Panel.Items();
  // Zeroed so that only the calls made by this block are counted.
  Items.UpdateCalls = 0;
  Items.BeginUpdate();
  Items.BeginUpdate();
  for (int Index = 0; Index < 5; ++Index) Items.Add();
  // Nesting is counted: two BeginUpdate calls give 2, and the Adds inside leave it unchanged.
  EXPECT_EQ(Items.UpdateCount(), 2);
  Items.EndUpdate();
  Items.EndUpdate();
  EXPECT_EQ(Items.UpdateCalls, 1);  // once, when the outer block ends; none per Add inside it
  Items.UpdateCalls = 0;
  // Outside any block, each Add runs Update at once.
  Items.Add();
  EXPECT_EQ(Items.UpdateCalls, 1);
}

TEST(Collection, AssignCopiesItemsAndRefusesOtherClasses) {
  TFixturePanel Source(nullptr);
  TFixturePanel Dest(nullptr);
  static_cast<TFixtureItem*>(Source.Items()->Add())->SetText("a");
  static_cast<TFixtureItem*>(Source.Items()->Add())->SetWidth(7);
  Dest.Items()->Add();
  Dest.Items()->Add();
  Dest.Items()->Add();
  // Assign replaces rather than appends: the three existing items go, and two copies take their
  // place.
  Dest.Items()->Assign(Source.Items());
  ASSERT_EQ(Dest.Items()->Count(), 2);
  EXPECT_EQ(static_cast<TFixtureItem*>(Dest.Items()->Items(0))->Text(), "a");
  EXPECT_EQ(static_cast<TFixtureItem*>(Dest.Items()->Items(1))->Width(), 7);
  try {
    // A font is not a collection, so Assign raises EConvertError naming both classes.
    Dest.Items()->Assign(Source.Font());
    FAIL() << "assigning a font to a collection must fail";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TFixtureFont to a TFixtureItems");
  }
}
