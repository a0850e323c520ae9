#include "tests/kvcontrols/grid/x11/gridform.h"

#include "kvcontrols/grid/kvdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/forms/application.h"
#include "platform/forms/grids.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"

namespace X11Test {

TGridFormHolder MakeGridForm(TkvDBGrid*& Grid, TMemoryDataSet*& Set) {
  TGridFormHolder Form(new TForm(nullptr, 0));
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(40, 40, 420, 220);
  Set = new TMemoryDataSet(Form.get());
  Set->FieldDefs()->Add("Name", ftString, 12);
  Set->FieldDefs()->Add("Amount", ftFloat);
  Set->FieldDefs()->Add("Born", ftDate);
  Set->Open();
  for (int Index = 0; Index < 30; ++Index)
    Set->AppendRecord({"Name" + std::to_string(Index), Index * 1.5, EncodeDate(2003, 1, 1) + Index});
  Set->First();
  auto* Source = new TDataSource(Form.get());
  Source->SetDataSet(Set);
  Grid = new TkvDBGrid(Form.get());
  Grid->SetParent(Form.get());
  Grid->SetBounds(10, 10, 400, 200);
  Grid->SetDataSource(Source);
  return Form;
}

std::string CurrentName(TMemoryDataSet* Set) { return Set->FieldByName("Name")->AsString(); }

POINT GridWheelPoint(TkvDBGrid* Grid) { return Grid->ClientToScreen(POINT{100, 80}); }

POINT GridCellPoint(TkvDBGrid* Grid, int DataCol, int DataRow) {
  const RECT Cell = Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + 1);
  return Grid->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
}

std::string NameAt(TMemoryDataSet* Set, int RecNo) {
  Set->SetRecNo(RecNo);
  return CurrentName(Set);
}

bool GridEditing(TkvDBGrid* Grid, std::string& Text) {
  TInplaceEdit* Editor = Grid->InplaceEditor();
  if (!Editor || !Editor->Visible()) return false;
  Text = Editor->Text();
  return true;
}

namespace {

TScreenImage ClientImage(THeadlessBackend& Backend, TForm* Form) {
  const TScreenImage Window = Backend.CaptureWindow(Form->Handle());
  TScreenImage Part{Form->ClientWidth(), Form->ClientHeight(), {}};
  Part.Pixels.resize(size_t(Part.Width) * size_t(Part.Height));
  for (int Y = 0; Y < Part.Height; ++Y)
    for (int X = 0; X < Part.Width; ++X) Part.Pixels[size_t(Y) * size_t(Part.Width) + size_t(X)] = Window.At(X, Y);
  return Part;
}

}  // namespace

TGridRun RunGridHeadless() {
  TScopedManualClock Clock;
  THeadlessBackend Backend{1024, 768};
  TGridRun Run;
  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  {
    TGridFormHolder Form = MakeGridForm(Grid, Set);
    Form->Show();
    Application->ProcessMessages();
    Run.Before = ClientImage(Backend, Form.get());
    const POINT Over = GridWheelPoint(Grid);
    for (int Turn = 0; Turn < GridWheelTurns; ++Turn) {
      Backend.Wheel(-120, Over.x, Over.y);
      Application->ProcessMessages();
    }
    Run.After = ClientImage(Backend, Form.get());
    Run.Current = CurrentName(Set);
  }
  Application->ProcessMessages();
  return Run;
}

}  // namespace X11Test
