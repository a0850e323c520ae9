/*
 * Builds the X11 lookup form and reads the combo's state. MakeLookupForm binds a combo to the
 * shared colour set, keyed by ID and showing Name, and starts it on key "3". The other helpers
 * give screen points for the combo's button, its text and its drop-down rows, the rows through the
 * shared FormsTest search.
 */
#include <utility>
#include <vector>

#include "kvcontrols/grid/kvdblookupcombo.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "tests/kvcontrols/grid/lookuptest.h"
#include "tests/kvcontrols/grid/x11/lookupform.h"

namespace X11Test {

TGridFormHolder MakeLookupForm(TkvDBLookupCombo*& Combo) {
  TGridFormHolder Form(new TForm(nullptr, 0));
  Form->SetBorderStyle(bsNone);
  Form->SetBounds(40, 40, 320, 240);
  TMemoryDataSet* Colors = FormsTest::MakeColorSet(Form.get(), FormsTest::LookupColors());
  Combo = new TkvDBLookupCombo(Form.get());
  Combo->SetParent(Form.get());
  Combo->SetBounds(20, 20, 180, 22);
  Combo->SetLookupTable(Colors);
  Combo->Selected()->Add("Name\t20\tColour");
  Combo->SetLookupField("ID");
  Combo->SetDropDownCount(6);
  Combo->SetOptions(TkvDBLookupListOptions{loTitles, loRowLines, loColLines});
  // In LookupColors, ID 3 is Blue, which the test expects as the combo's first text.
  Combo->SetLookupValue("3");
  return Form;
}

POINT LookupButtonPoint(TkvDBLookupCombo* Combo) {
  TControl* Button = Combo->Button();
  // The centre of the button control, converted from its own client coordinates.
  return Button->ClientToScreen(POINT{Button->Width() / 2, Button->Height() / 2});
}

POINT LookupTextPoint(TkvDBLookupCombo* Combo) {
  return Combo->ClientToScreen(POINT{20, Combo->ClientHeight() / 2});
}

void LookupUseListStyle(TkvDBLookupCombo* Combo) {
  Combo->SetStyle(kvdotdot::csDropDownList);
}

bool LookupDroppedDown(TkvDBLookupCombo* Combo) {
  return Combo->IsDroppedDown();
}

HWND LookupDropDownWindow(TkvDBLookupCombo* Combo) {
  return Combo->Grid()->Handle();
}

POINT LookupRowPoint(TkvDBLookupCombo* Combo, const std::string& Name) {
  const int Row = FormsTest::DropDownRowShowing(Combo, Name);
  // When no row shows Name the result is {-1, -1}, which the test rejects by checking x >= 0.
  if (Row < 0) return POINT{-1, -1};
  return FormsTest::DropDownRowPoint(Combo, Row);
}

std::string LookupText(TkvDBLookupCombo* Combo) {
  return Combo->Text();
}

std::string LookupKey(TkvDBLookupCombo* Combo) {
  // The key is read from the drop-down grid. For example, it is "4" after Grey is picked.
  return Combo->Grid()->KeyValue;
}

}  // namespace X11Test
