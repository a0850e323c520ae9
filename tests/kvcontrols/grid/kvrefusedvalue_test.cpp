// A value the field refuses when the focus leaves a bound check box, radio group or rich edit:
// the control takes the focus back so that the user can mend the value, the refusal is shown,
// and once mended, leaving writes it.

#include <gtest/gtest.h>

#include <functional>

#include "kvcontrols/grid/kvcheckbox.h"
#include "kvcontrols/grid/kvgroupbutton.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "kvcontrols/grid/kvricheditdb.h"
#include "platform/db/dbconsts.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/grid/gridtest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class RefusedValueTest : public TGridTest {
 protected:
  void SetUp() override {
    TGridTest::SetUp();
    FillSales(2);
    Set->FieldByName("Name")->OnValidate = TFieldNotifyEvent([](TField* Field) {
      if (Field->AsString() == "Bad") DatabaseError("Not a name");
    });
    Other = new TTestBox(Form);
    Other->SetParent(Form);
    Other->SetBounds(400, 300, 80, 24);
    Pump();
  }

  void Leave() {
    Other->SetFocus();
    Pump();
  }

  TTestBox* Other = nullptr;
};

TEST_F(RefusedValueTest, TheControlKeepsTheFocusUntilTheFieldTakesItsValue) {
  // Each case makes a control bound to Name and returns the window that should hold the focus;
  // Enter puts a value in it as the user would.
  struct TCase {
    const char* Name;
    std::function<TWinControl*()> Make;
    std::function<void(TWinControl*, const char*)> Enter;
  };
  const TCase Cases[] = {
      {"check box",
       [this]() -> TWinControl* {
         auto* Box = new TkvCheckBox(Form);
         Box->SetParent(Form);
         Box->SetBounds(20, 20, 120, 24);
         Box->SetValueChecked("Bad");
         Box->SetValueUnchecked("Good");
         Box->SetDataSource(Source);
         Box->SetDataField("Name");
         return Box;
       },
       [this](TWinControl* Focus, const char*) {
         // A toggle writes the other state's value: "Name0" is neither, so the first is checked.
         Focus->SetFocus();
         Pump();
         Keys({VK_SPACE});
       }},
      {"radio group",
       [this]() -> TWinControl* {
         auto* Group = new TkvRadioGroup(Form);
         Group->SetParent(Form);
         Group->SetBounds(20, 60, 200, 80);
         Group->Items()->Add("Good");
         Group->Items()->Add("Bad");
         Group->SetDataSource(Source);
         Group->SetDataField("Name");
         Pump();
         return Group->Buttons(1);
       },
       [this](TWinControl* Focus, const char* Value) {
         auto* Group = static_cast<TkvRadioGroup*>(Focus->Parent());
         TWinControl* Button = Group->Buttons(std::string(Value) == "Bad" ? 1 : 0);
         ClickAt(Button, 6, Button->Height() / 2);
         Pump();
       }},
      {"rich edit",
       [this]() -> TWinControl* {
         auto* Edit = new TkvDBRichEdit(Form);
         Edit->SetParent(Form);
         Edit->SetBounds(20, 160, 200, 60);
         Edit->SetDataSource(Source);
         Edit->SetDataField("Name");
         return Edit;
       },
       [this](TWinControl* Focus, const char* Value) {
         auto* Edit = static_cast<TkvDBRichEdit*>(Focus);
         Edit->SetFocus();
         Pump();
         Edit->SelectAll();
         std::u32string Typed;
         for (const char* Char = Value; *Char; ++Char) Typed += char32_t(*Char);
         InjectText(Typed);
         Pump();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FillSales(2);
    Boxes.clear();
    TWinControl* Focus = Case.Make();
    Pump();
    Case.Enter(Focus, "Bad");
    ASSERT_TRUE(Focus->Focused());
    Leave();
    EXPECT_TRUE(Focus->Focused()) << "the refused value keeps the user in the control";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("Not a name"), std::string::npos);
    EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Name0");
    // Mended, the value goes into the record and the focus moves on.
    Case.Enter(Focus, "Good");
    Leave();
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Good");
    Set->Cancel();
    TWinControl* Made = Focus;
    while (Made->Parent() != Form) Made = Made->Parent();
    Made->Free();
    Pump();
  }
}

}  // namespace
}  // namespace FormsTest
