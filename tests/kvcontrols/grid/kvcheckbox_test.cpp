// The check box bound to a field: which state a stored value shows, what a toggle writes, the
// caption that follows the state, and the clicks and keys that toggle it.

#include "kvcontrols/grid/kvcheckbox.h"

#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class CheckBoxTest : public TGridTest {
 protected:
  TkvCheckBox* MakeBox(const std::string& Field) {
    auto* Made = new TkvCheckBox(Form);
    Made->SetParent(Form);
    Made->SetBounds(20, 20, 120, 24);
    Made->SetCaption("Paid");
    Made->SetDataSource(Source);
    Made->SetDataField(Field);
    Pump();
    return Made;
  }
  void SetName(const std::string& Text, bool Null = false) {
    Set->Edit();
    if (Null)
      Set->FieldByName("Name")->Clear();
    else
      Set->FieldByName("Name")->SetAsString(Text);
    Set->Post();
  }
};

TEST_F(CheckBoxTest, StoredValuesMapToStates) {
  FillSales(2);
  auto* Box = MakeBox("Name");
  Box->SetValueChecked("Yes;Y;1");
  Box->SetValueUnchecked("No;N;0");
  Box->SetAllowGrayed(true);
  Box->SetNullAndBlankState(cbGrayed);
  struct TCase {
    const char* Name;
    const char* Value;
    bool Null;
    TCheckBoxState State;
  };
  const TCase Cases[] = {
      {"first alternative", "Yes", false, cbChecked},
      {"another alternative, any case", "y", false, cbChecked},
      {"an unchecked alternative", "0", false, cbUnchecked},
      {"a value in neither list", "maybe", false, cbGrayed},
      {"a null field", "", true, cbGrayed},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetName(Case.Value, Case.Null);
    EXPECT_EQ(Box->State(), Case.State);
  }
  // A Boolean field reads its own value, whatever the lists say.
  auto* Flag = MakeBox("Active");
  Set->First();
  EXPECT_EQ(Flag->State(), cbChecked);
  Set->Next();
  EXPECT_EQ(Flag->State(), cbUnchecked);
}

TEST_F(CheckBoxTest, ToggleWritesTheFirstAlternative) {
  FillSales(2);
  SetName("N");
  auto* Box = MakeBox("Name");
  Box->SetValueChecked("Yes;Y;1");
  Box->SetValueUnchecked("No;N;0");
  ASSERT_EQ(Box->State(), cbUnchecked);
  Box->SetFocus();
  Pump();
  InjectKeyStroke(VK_SPACE);
  Pump();
  EXPECT_EQ(Box->State(), cbChecked);
  EXPECT_TRUE(Box->UserChanged());
  EXPECT_EQ(Set->State(), dsEdit) << "a toggle puts the record in edit mode";
  Set->Post();
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Yes");
  // A click inside the box toggles back; the record then holds the unchecked value.
  ClickAt(Box, 8, 12);
  Pump();
  Set->Post();
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "No");
  Paint();
  SaveWindowPng(Form, "kvcheckbox");
}

TEST_F(CheckBoxTest, UnboundBoxAndCaptions) {
  auto* Box = new TkvCheckBox(Form);
  Box->SetParent(Form);
  Box->SetBounds(20, 20, 120, 24);
  Box->SetDynamicCaption(true);
  Pump();
  EXPECT_EQ(Box->GetCaptionText(), "False") << "empty display values show the Value texts";
  ClickAt(Box, 8, 12);
  Pump();
  EXPECT_EQ(Box->State(), cbChecked);
  EXPECT_EQ(Box->GetCaptionText(), "True");
  Box->SetDisplayValueChecked("On");
  EXPECT_EQ(Box->GetCaptionText(), "On");
  // A read-only box stays as it is; a press released outside toggles nothing either.
  Box->SetReadOnly(true);
  ClickAt(Box, 8, 12);
  Pump();
  EXPECT_EQ(Box->State(), cbChecked);
  Box->SetReadOnly(false);
  PressAt(Box, 8, 12);
  ReleaseAt(Box, 300, 200);
  Pump();
  EXPECT_EQ(Box->State(), cbChecked);
}

}  // namespace
}  // namespace FormsTest
