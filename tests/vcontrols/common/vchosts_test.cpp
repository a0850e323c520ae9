// Recognising grid and inspector hosts by class name, and properties by name.

#include "vcontrols/common/vchosts.h"

#include <gtest/gtest.h>

#include "platform/classes/component.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/forms/grids/grids.h"
#include "platform/rtl/stringlist.h"

// Stand-ins with the data-aware library's class names, on the class library's grid.
class TkvDBGrid : public TCustomGrid {
  KORCAM_CLASS(TkvDBGrid, TCustomGrid)

 public:
  explicit TkvDBGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
  // This is the value that DataGridOptions reports, cut to its low byte, for a control whose
  // parent is this grid.
  PLAIN_PROPERTY(int32_t, Options, 0)
};
KORCAM_REGISTER_CLASS(TkvDBGrid)

class TkvDataInspector : public TCustomGrid {
  KORCAM_CLASS(TkvDataInspector, TCustomGrid)

 public:
  explicit TkvDataInspector(TComponent* AOwner) : TCustomGrid(AOwner) {}
};
KORCAM_REGISTER_CLASS(TkvDataInspector)

class THostTestSettings : public TComponent {
  KORCAM_CLASS(THostTestSettings, TComponent)

 public:
  explicit THostTestSettings(TComponent* AOwner) : TComponent(AOwner) {}
  // Flat and Transparent are the boolean properties that ListBooleanProps should find, while
  // Count, an integer starting at 7, should not.
  PLAIN_PROPERTY(bool, Flat, false)
  PLAIN_PROPERTY(bool, Transparent, true)
  PLAIN_PROPERTY(int32_t, Count, 7)
};
KORCAM_REGISTER_CLASS(THostTestSettings)

namespace {

// Names match case-insensitively against the class and its ancestors: the derived grid answers to
// its base's name, the base does not answer to the derived one, and a null class answers to none.
TEST(VcHostsTest, ClassNamesAlongTheAncestry) {
  EXPECT_TRUE(IsClassNamed(&TkvDBGrid::StaticClass(), "tcustomgrid"));
  EXPECT_TRUE(IsClassNamed(&TkvDBGrid::StaticClass(), "TKVDBGRID"));
  EXPECT_FALSE(IsClassNamed(&TCustomGrid::StaticClass(), "TkvDBGrid"));
  EXPECT_FALSE(IsClassNamed(nullptr, "TObject"));
}

TEST(VcHostsTest, HostsOfAControl) {
  TComponent Owner(nullptr);
  auto* Grid = new TkvDBGrid(&Owner);
  auto* Inspector = new TkvDataInspector(&Owner);
  auto* Editor = new TWinControl(&Owner);
  Grid->SetOptions(0x1C2);  // bits above the eighth are not reported
  EXPECT_FALSE(ParentIsGrid(Editor));
  EXPECT_EQ(DataGridOptions(Editor), 0);
  Editor->SetParent(Grid);
  EXPECT_TRUE(ParentIsGrid(Editor));
  EXPECT_TRUE(ParentIsGridClass(Editor));
  EXPECT_FALSE(ParentIsInspector(Editor));
  // 0x1C2 cut to its low eight bits gives 0xC2.
  EXPECT_EQ(DataGridOptions(Editor), 0xC2);
  EXPECT_FALSE(IsGridPaintCopy(Editor));
  Editor->SetParent(Inspector);
  EXPECT_TRUE(ParentIsInspector(Editor));
  EXPECT_TRUE(ParentIsGrid(Editor));  // the inspector is a grid too
  // Under the inspector no options are reported.
  EXPECT_EQ(DataGridOptions(Editor), 0);
  EXPECT_FALSE(IsDesigning(Editor));
  Editor->SetParent(nullptr);
}

TEST(VcHostsTest, PropertiesByNameAndUniqueNames) {
  TComponent Owner(nullptr);
  auto* Settings = new THostTestSettings(&Owner);
  // Values come back as ordinals, with true as 1, and a missing name reads 0; writing to a missing
  // name changes nothing.
  EXPECT_EQ(GetOrdPropByName(Settings, "Count"), 7);
  EXPECT_EQ(GetOrdPropByName(Settings, "Transparent"), 1);
  EXPECT_EQ(GetOrdPropByName(Settings, "Missing"), 0);
  SetOrdPropByName(Settings, "Count", 9);
  SetOrdPropByName(Settings, "Missing", 9);
  EXPECT_EQ(Settings->Count(), 9);
  TStringList Names;
  ListBooleanProps(Settings, Names);
  EXPECT_GE(Names.IndexOf("Flat"), 0);
  EXPECT_GE(Names.IndexOf("Transparent"), 0);
  EXPECT_EQ(Names.IndexOf("Count"), -1);

  for (const char* Name : {"Panel1", "Panel2", "Panel4"}) (new TComponent(&Owner))->SetName(Name);
  // The lowest free number is taken: with 1, 2 and 4 in use that is 3, and a base that no
  // component uses starts at 1.
  EXPECT_EQ(UniqueComponentName(&Owner, "Panel"), "Panel3");
  EXPECT_EQ(UniqueComponentName(&Owner, "Label"), "Label1");
}

}  // namespace
