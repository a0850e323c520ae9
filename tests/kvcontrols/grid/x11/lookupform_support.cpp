#include "tests/kvcontrols/grid/x11/lookupform.h"

#include <utility>
#include <vector>

#include "kvcontrols/grid/kvdblookupcombo.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"

namespace X11Test {

TGridFormHolder MakeLookupForm(TkvDBLookupCombo*& Combo) {
  TGridFormHolder Form(new TForm(nullptr, 0));
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(40, 40, 320, 240);
  auto* Colors = new TMemoryDataSet(Form.get());
  Colors->FieldDefs()->Add("ID", ftInteger);
  Colors->FieldDefs()->Add("Name", ftString, 20);
  Colors->Open();
  const std::vector<std::pair<int, std::string>> Rows{{1, "Red"},   {2, "Green"},  {3, "Blue"},  {4, "Grey"},
                                                      {5, "Black"}, {6, "White"},  {7, "Amber"}, {8, "Olive"},
                                                      {9, "Navy"},  {10, "Maroon"}};
  for (const auto& [Id, Name] : Rows) Colors->AppendRecord({Id, Name});
  Colors->First();
  Combo = new TkvDBLookupCombo(Form.get());
  Combo->SetParent(Form.get());
  Combo->SetBounds(20, 20, 180, 22);
  Combo->SetLookupTable(Colors);
  Combo->Selected()->Add("Name\t20\tColour");
  Combo->SetLookupField("ID");
  Combo->SetDropDownCount(6);
  Combo->SetOptions(TkvDBLookupListOptions{loTitles, loRowLines, loColLines});
  Combo->SetLookupValue("3");
  return Form;
}

POINT LookupButtonPoint(TkvDBLookupCombo* Combo) {
  TControl* Button = Combo->Button();
  return Button->ClientToScreen(POINT{Button->Width() / 2, Button->Height() / 2});
}

POINT LookupTextPoint(TkvDBLookupCombo* Combo) {
  return Combo->ClientToScreen(POINT{20, Combo->ClientHeight() / 2});
}

void LookupUseListStyle(TkvDBLookupCombo* Combo) { Combo->SetStyle(kvdotdot::csDropDownList); }

bool LookupDroppedDown(TkvDBLookupCombo* Combo) { return Combo->IsDroppedDown(); }

HWND LookupDropDownWindow(TkvDBLookupCombo* Combo) { return Combo->Grid()->Handle(); }

POINT LookupRowPoint(TkvDBLookupCombo* Combo, const std::string& Name) {
  TkvPopupGrid* Grid = Combo->Grid();
  TkvGridDataLink* Link = Grid->DataLink();
  const int Saved = Link->ActiveRecord();
  int Found = -1;
  for (int Row = 0; Row < Link->RecordCount() && Found < 0; ++Row) {
    Link->SetActiveRecord(Row);
    if (Grid->DisplayField->Text() == Name) Found = Row;
  }
  Link->SetActiveRecord(Saved);
  if (Found < 0) return POINT{-1, -1};
  const RECT Cell = Grid->CellRect(0, Found + Grid->TitleOffset());
  return Grid->ClientToScreen(POINT{(Cell.left + Cell.right) / 2, (Cell.top + Cell.bottom) / 2});
}

std::string LookupText(TkvDBLookupCombo* Combo) { return Combo->Text(); }

std::string LookupKey(TkvDBLookupCombo* Combo) { return Combo->Grid()->KeyValue; }

}  // namespace X11Test
