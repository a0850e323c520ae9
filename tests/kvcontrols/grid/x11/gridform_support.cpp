/*
 * Builds the X11 test's grid form and answers where to point on it, what it shows and what its
 * data set holds. MakeGridForm makes a form with a 30-record data set, its source and a grid.
 * AddExpandButton adds a child grid of three lines that a hidden expand button opens from the Name
 * cells. RunGridHeadless builds the same form headless and captures it before and after the wheel
 * turns. The helpers map a data row to a grid row by adding 1 for the title row, and a data column
 * by adding IndicatorOffset.
 */
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvexpandbutton.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/forms/core/application.h"
#include "platform/forms/grids/grids.h"
#include "platform/rtl/datetime.h"
#include "tests/kvcontrols/grid/x11/gridform.h"
#include "tests/platform/backends/headless/headlessrun.h"

namespace X11Test {

TGridFormHolder MakeGridForm(TkvDBGrid*& Grid, TMemoryDataSet*& Set) {
  // The holder frees the form when it goes out of scope. The set, source and grid all take the
  // form as their owner.
  TGridFormHolder Form(new TForm(nullptr, 0));
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(40, 40, 420, 220);
  Set = new TMemoryDataSet(Form.get());
  Set->FieldDefs()->Add("Name", ftString, 12);
  Set->FieldDefs()->Add("Amount", ftFloat);
  Set->FieldDefs()->Add("Born", ftDate);
  Set->Open();
  // Record Index holds "Name" plus Index and an Amount of Index*1.5. For example, the fourth
  // record is Name3 with 4.5.
  for (int Index = 0; Index < 30; ++Index)
    Set->AppendRecord({"Name" + std::to_string(Index), Index * 1.5, EncodeDate(2003, 1, 1) + Index});
  // The grid starts on Name0, so after three wheel turns the current record is Name3.
  Set->First();
  auto* Source = new TDataSource(Form.get());
  Source->SetDataSet(Set);
  Grid = new TkvDBGrid(Form.get());
  Grid->SetParent(Form.get());
  Grid->SetBounds(10, 10, 400, 200);
  Grid->SetDataSource(Source);
  return Form;
}

TkvExpandButton* AddExpandButton(TForm* Form, TkvDBGrid* Grid) {
  auto* Lines = new TMemoryDataSet(Form);
  Lines->FieldDefs()->Add("Item", ftString, 10);
  Lines->FieldDefs()->Add("Qty", ftInteger);
  Lines->Open();
  for (int Index = 0; Index < 3; ++Index) Lines->AppendRecord({"Item" + std::to_string(Index), Index + 1});
  Lines->First();
  auto* LineSource = new TDataSource(Form);
  LineSource->SetDataSet(Lines);
  auto* Child = new TkvDBGrid(Form);
  Child->SetParent(Form);
  Child->SetBounds(10, 10, 200, 90);
  Child->SetDataSource(LineSource);
  auto* Button = new TkvExpandButton(Form);
  // The ControlType entry below refers to the button by this name.
  Button->SetName("Expander");
  Button->SetParent(Form);
  Button->SetBounds(10, 10, 60, 16);
  Button->SetVisible(false);
  Button->SetGrid(Child);
  Grid->ControlType()->Add("Name;CustomEdit;Expander");
  Grid->SizeColumns();
  // Keys typed later go to the grid.
  Form->SetActiveControl(Grid);
  return Button;
}

POINT ExpandSignPoint(TkvDBGrid* Grid, TkvExpandButton* Button, int DataRow) {
  RECT Sign{};
  Button->GetButtonRect(Sign);
  // Right to left the button draws its sign mirrored, and the grid shows the cell mirrored.
  int InCell = (Sign.left + Sign.right) / 2;
  // The sign's centre is mirrored inside the button. For example, a centre of 8 in a 60-wide
  // button becomes 52.
  if (Button->UseRightToLeftAlignment()) InCell = Button->ClientWidth() - InCell;
  const RECT Cell = Grid->CellRect(Grid->IndicatorOffset(), DataRow + 1);
  // CellRect gives left-to-right coordinates, so right to left the cell's shown left is mirrored.
  // For example, a client width of 396 and a cell from 12 to 100 give a left of 296.
  const int Left = Grid->UseRightToLeftAlignment() ? Grid->ClientWidth() - Cell.right : Cell.left;
  return Grid->ClientToScreen(POINT{Left + InCell, (Cell.top + Cell.bottom) / 2});
}

bool ChildGridShown(TkvExpandButton* Button) {
  // The button must be checked and must have a grid, and that grid must be visible.
  return Button->Checked() && Button->Grid() && Button->Grid()->Visible();
}

void SetRightToLeft(TkvDBGrid* Grid, TkvExpandButton* Button) {
  Grid->SetBiDiMode(bdRightToLeft);
  Button->SetBiDiMode(bdRightToLeft);
}

RECT ShownCurrentCell(TkvDBGrid* Grid) {
  // The rectangle is mirrored so that it matches where the cell is shown when the grid reads right
  // to left.
  return Grid->MirroredRect(Grid->CellRect(Grid->Col(), Grid->Row()));
}

RECT ChildGridPlace(TkvExpandButton* Button) {
  return Button->Grid()->BoundsRect();
}

std::string CurrentName(TMemoryDataSet* Set) {
  return Set->FieldByName("Name")->AsString();
}

POINT GridWheelPoint(TkvDBGrid* Grid) {
  // A fixed point in the grid's client area, below the title row.
  return Grid->ClientToScreen(POINT{100, 80});
}

POINT GridCellPoint(TkvDBGrid* Grid, int DataCol, int DataRow) {
  const RECT Cell = Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + 1);
  return Grid->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
}

std::string NameAt(TMemoryDataSet* Set, int RecNo) {
  // The data set's current record moves to RecNo and stays there.
  Set->SetRecNo(RecNo);
  return CurrentName(Set);
}

bool GridEditing(TkvDBGrid* Grid, std::string& Text) {
  TInplaceEdit* Editor = Grid->InplaceEditor();
  // With no editor, or a hidden one, the result is false and Text is left as it was.
  if (!Editor || !Editor->Visible()) return false;
  Text = Editor->Text();
  return true;
}

TGridRun RunGridHeadless() {
  THeadlessRun Headless;
  TGridRun Run;
  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  TGridFormHolder Form = MakeGridForm(Grid, Set);
  Headless.Show(Form.get());
  Run.Before = Headless.ClientImage(Form.get());
  const POINT Over = GridWheelPoint(Grid);
  for (int Turn = 0; Turn < GridWheelTurns; ++Turn) {
    // A delta of -120 is one turn towards the user. Messages are processed after each turn, so
    // each turn is handled before the next one.
    Headless.Backend().Wheel(-120, Over.x, Over.y);
    Application->ProcessMessages();
  }
  Run.After = Headless.ClientImage(Form.get());
  Run.Current = CurrentName(Set);
  return Run;
}

}  // namespace X11Test
