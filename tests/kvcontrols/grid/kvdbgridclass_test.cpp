// What controls of the visual library rely on when they sit in the data grid: the class is found
// by its name, its Options read by name give the flags in their fixed order, and a control
// painted as a copy into the grid's cells sees csPaintCopy while it paints.

#include <gtest/gtest.h>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "platform/forms/core/customcontrol.h"
#include "tests/kvcontrols/grid/gridtest.h"

namespace FormsTest {
namespace {

// Records whether it painted as a copy, and where.
class TCopyProbe : public TCustomControl {
  KORCAM_CLASS(TCopyProbe, TCustomControl)

 public:
  explicit TCopyProbe(TComponent* AOwner) : TCustomControl(AOwner) {}
  int CopiesPainted = 0;
  int PlainPaints = 0;

 protected:
  void Paint() override {
    if (ControlState().Contains(csPaintCopy))
      ++CopiesPainted;
    else
      ++PlainPaints;
    Canvas()->Brush()->SetColor(clLime);
    Canvas()->FillRect(RECT{0, 0, Width(), Height()});
  }
};

KORCAM_REGISTER_CLASS(TCopyProbe)

class GridClassTest : public TGridTest {};

TEST_F(GridClassTest, HostsRecogniseTheGridByNameAndReadItsOptions) {
  auto* Grid = MakeGrid();
  EXPECT_TRUE(kvInheritsFromClassName(&Grid->ClassType(), "tkvdbgrid"));
  EXPECT_TRUE(kvInheritsFromClassName(&Grid->ClassType(), "TCustomGrid"));
  // The low byte: editing, always show editor, titles, indicator, column resize, column lines,
  // row lines, tabs.
  EXPECT_EQ(GetOrdProp(Grid, "Options") & 0xFF, 0xFD) << "the defaults: all but always show editor";
  Grid->SetOptions(TkvDBGridOptions{dgAlwaysShowEditor, dgTabs, dgRowSelect});
  EXPECT_EQ(GetOrdProp(Grid, "Options") & 0xFF, 0x82);
  EXPECT_EQ(GetOrdProp(Grid, "Options") >> 8 & 1, 1) << "dgRowSelect follows in the next byte";
}

TEST_F(GridClassTest, ControlsPaintedIntoCellsSeeThePaintCopyState) {
  FillSales(3);
  auto* Grid = MakeGrid(500, 150);
  auto* Probe = new TCopyProbe(Form);
  Probe->SetName("Probe");
  Probe->SetParent(Grid);
  Probe->SetVisible(false);
  Grid->ControlType()->Add("Name;CustomEdit;Probe;T");
  Grid->SizeColumns();
  Grid->Invalidate();
  Paint();
  EXPECT_EQ(Probe->CopiesPainted, 3) << "one copy per record row";
  EXPECT_EQ(Probe->PlainPaints, 0);
  EXPECT_FALSE(Probe->ControlState().Contains(csPaintCopy)) << "cleared after the copy";
  const RECT Cell = Grid->CellRect(1, 2);
  EXPECT_EQ(PixelAt(Grid, Cell.left + 3, Cell.top + 3), TColor(0x00FF00));
  // Without PaintAlways the control only edits its column: the cells show text.
  Probe->CopiesPainted = 0;
  Grid->ControlType()->Clear();
  Grid->ControlType()->Add("Name;CustomEdit;Probe");
  Grid->SizeColumns();
  Paint();
  EXPECT_EQ(Probe->CopiesPainted, 0);
}

}  // namespace
}  // namespace FormsTest
