/*
 * Raw file helpers and the TGridTest fixture. SetUp makes a 640x480 borderless form, which owns a
 * five-field memory set and a data source over it, then shows the form and pumps messages.
 * FillSales fills the set, and PlaceGrid binds a grid to Source. Paint pumps the message queue and
 * then updates the form and each windowed child, so pixels can be read straight afterwards.
 */
#include <fstream>
#include <sstream>

#include "platform/rtl/datetime.h"
#include "tests/kvcontrols/grid/gridtest.h"

namespace FormsTest {

std::string ReadFileBytes(const std::string& Name) {
  // Binary mode keeps every byte as stored, with no line-ending translation.
  std::ifstream File(Name, std::ios::binary);
  std::ostringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

void WriteFileBytes(const std::string& Name, const std::string& Bytes) {
  std::ofstream File(Name, std::ios::binary | std::ios::trunc);
  File << Bytes;
}

void TGridTest::SetUp() {
  TFormsTest::SetUp();
  Form = new TForm(nullptr, 0);
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(0, 0, 640, 480);
  Set = new TMemoryDataSet(Form);
  Set->FieldDefs()->Add("Name", ftString, 12);
  Set->FieldDefs()->Add("Amount", ftFloat);
  Set->FieldDefs()->Add("Born", ftDate);
  Set->FieldDefs()->Add("Count", ftInteger);
  Set->FieldDefs()->Add("Active", ftBoolean);
  Source = new TDataSource(Form);
  Source->SetDataSet(Set);
  Form->Show();
  Pump();
}

void TGridTest::TearDown() {
  // A test may have let the form free itself (a close with caFree).
  if (Form) Form->Free();
  TFormsTest::TearDown();
}

void TGridTest::FillSales(int Count) {
  // EmptyDataSet works only on an open set, so a set not yet opened is opened first.
  if (!Set->Active()) Set->Open();
  // Bound grids skip redrawing for each appended record; EnableControls refreshes them once at the
  // end.
  Set->DisableControls();
  Set->EmptyDataSet();
  const TDateTime Start = EncodeDate(2003, 1, 1);
  // With Count 3 the records are Name0/0/2003-01-01/0/true, Name1/1.5/2003-01-02/1/false and
  // Name2/3.0/2003-01-03/2/true; adding Index to a TDateTime adds whole days.
  for (int Index = 0; Index < Count; ++Index)
    Set->AppendRecord({"Name" + std::to_string(Index), Index * 1.5, Start + Index, Index, Index % 2 == 0});
  Set->First();
  Set->EnableControls();
}

void TGridTest::PlaceGrid(TkvCustomDBGrid* Made, int Width, int Height) {
  Made->SetParent(Form);
  Made->SetBounds(10, 10, Width, Height);
  Made->SetDataSource(Source);
  // Pumping lets the grid handle its creation and layout messages before the test inspects it.
  Pump();
}

void TGridTest::Paint() {
  Pump();
  Form->Update();
  // Form->Update paints only the form's own pending region, so each windowed child is updated in
  // turn.
  for (int Index = 0; Index < Form->ControlCount(); ++Index)
    if (auto* Control = dynamic_cast<TWinControl*>(Form->Controls(Index))) Control->Update();
}

}  // namespace FormsTest
