#pragma once
// What the data grid tests share: a shown form on the headless screen, an in-memory data set of
// sales records (name, amount, date, count, flag) with a data source, and a grid over it.

#include <string>

#include "kvcontrols/grid/kvdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/forms/core/form.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {

// The bytes of a file (empty when it cannot be read); a file made of Bytes.
std::string ReadFileBytes(const std::string& Name);
void WriteFileBytes(const std::string& Name, const std::string& Bytes);

class TGridTest : public TFormsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the data set's records by Count sales records: "Name<n>", Amount n * 1.5, the date
  // 2003-01-01 plus n days, Count n, Active for even n. Opens the data set.
  void FillSales(int Count);
  // A grid of that size at (10, 10) on the form, over Source, shown and laid out.
  template <class TGrid = TkvDBGrid>
  TGrid* MakeGrid(int Width = 400, int Height = 200) {
    auto* Made = new TGrid(Form);
    PlaceGrid(Made, Width, Height);
    return Made;
  }
  void PlaceGrid(TkvCustomDBGrid* Made, int Width, int Height);
  // Paints every pending region of the form now.
  void Paint();

  TForm* Form = nullptr;
  TMemoryDataSet* Set = nullptr;
  TDataSource* Source = nullptr;
};

}  // namespace FormsTest
