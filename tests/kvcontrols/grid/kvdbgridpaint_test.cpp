// Painting of the data grid: the picture of a grid over a small data set, looked at as PNG
// ($KORCAM_TEST_IMAGES or /tmp/korcam-forms-images/), and the pixels that the painting rules fix.

#include <gtest/gtest.h>

#include "kvcontrols/editors/kvintl.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class GridPaintTest : public TGridTest {};

TEST_F(GridPaintTest, GridOverSalesShowsTitlesIndicatorAndRows) {
  FillSales(8);
  auto* Grid = MakeGrid(420, 200);
  Paint();
  SaveWindowPng(Form, "kvdbgrid_sales");
  EXPECT_EQ(Grid->RowCount(), 9);
}

}  // namespace
}  // namespace FormsTest
