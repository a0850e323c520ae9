// The check box and the radio button on the owner-drawn button window: the state each click and
// Space leave, the clicks that fire, the radio set inside one parent, a window made after the
// state was set, and what the default drawing shows.

#include <gtest/gtest.h>

#include <string>

#include "platform/forms/core/form.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/radiobutton.h"
#include "platform/gdi/colors.h"
#include "platform/user/user.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class CheckRadioTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = new TForm(nullptr, 0);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 240, 120);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  template <class T>
  T* Make(int Top, const std::string& Caption) {
    auto* Control = new T(Form);
    Control->SetParent(Form);
    Control->SetBounds(10, Top, 150, 20);
    Control->SetCaption(Caption);
    Control->OnClick = TNotifyEvent([this](TObject*) { ++Clicks; });
    return Control;
  }
  TForm* Form = nullptr;
  int Clicks = 0;
};

TEST_F(CheckRadioTest, CheckBoxStepsThroughItsStatesOnClicks) {
  struct TCase {
    const char* Name;
    bool AllowGrayed;
    TCheckBoxState Expected[3];  // after one, two and three clicks
  };
  constexpr TCase Cases[] = {
      {"two states", false, {cbChecked, cbUnchecked, cbChecked}},
      {"three states", true, {cbChecked, cbGrayed, cbUnchecked}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto* Box = Make<TCheckBox>(10, "Box");
    Box->SetAllowGrayed(Case.AllowGrayed);
    Pump();
    Clicks = 0;
    for (int Step = 0; Step < 3; ++Step) {
      ClickAt(Box, 40, 10);
      Pump();
      EXPECT_EQ(Box->State(), Case.Expected[Step]) << "click " << Step + 1;
    }
    EXPECT_EQ(Clicks, 3) << "every change fires OnClick";
    Box->Free();
  }
}

TEST_F(CheckRadioTest, CheckBoxTogglesWithSpaceAndNotOnARelease) {
  auto* Box = Make<TCheckBox>(10, "Box");
  Pump();
  Box->SetFocus();
  Keys({VK_SPACE});
  EXPECT_TRUE(Box->Checked());
  // A press that leaves the control before the release is no click.
  PressAt(Box, 40, 10);
  Pump();
  MoveTo(Box, 200, 10);
  ReleaseAt(Box, 200, 10);
  Pump();
  EXPECT_TRUE(Box->Checked());
}

TEST_F(CheckRadioTest, CodeChangesFireOnClickUnlessClicksAreDisabled) {
  auto* Box = Make<TCheckBox>(10, "Box");
  Box->SetChecked(true);
  EXPECT_EQ(Clicks, 1);
  Box->SetChecked(true);
  EXPECT_EQ(Clicks, 1) << "no change, no click";
  Box->SetClicksDisabled(true);
  Box->SetChecked(false);
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Box->Checked());
}

TEST_F(CheckRadioTest, RadioButtonsOfOneParentAreOneSet) {
  auto* First = Make<TRadioButton>(10, "First");
  auto* Second = Make<TRadioButton>(40, "Second");
  // A radio button of another parent is another set.
  auto* Panel = new TWinControl(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(170, 0, 60, 60);
  auto* Other = new TRadioButton(Form);
  Other->SetParent(Panel);
  Other->SetChecked(true);
  Pump();
  Clicks = 0;

  ClickAt(First, 30, 10);
  Pump();
  EXPECT_TRUE(First->Checked());
  EXPECT_TRUE(First->TabStop()) << "the choice is the set's tab stop";
  ClickAt(Second, 30, 10);
  Pump();
  EXPECT_TRUE(Second->Checked());
  EXPECT_FALSE(First->Checked());
  EXPECT_FALSE(First->TabStop());
  EXPECT_TRUE(Other->Checked());
  EXPECT_EQ(Clicks, 2) << "checking fires, the unchecked sibling does not";
  // A second click on the checked button changes nothing.
  ClickAt(Second, 30, 10);
  Pump();
  EXPECT_EQ(Clicks, 2);
}

TEST_F(CheckRadioTest, StateSetBeforeTheWindowReachesIt) {
  auto* Box = new TCheckBox(Form);
  Box->SetState(cbGrayed);
  auto* Radio = new TRadioButton(Form);
  Radio->SetChecked(true);
  EXPECT_FALSE(Box->HandleAllocated());
  Box->SetParent(Form);
  Radio->SetParent(Form);
  Radio->SetTop(30);
  Pump();
  ASSERT_TRUE(Box->HandleAllocated());
  EXPECT_EQ(Box->State(), cbGrayed);
  EXPECT_TRUE(Radio->Checked());
}

TEST_F(CheckRadioTest, DefaultDrawingShowsTheMarkOnTheAlignmentSide) {
  // Mark at the left with taRightJustify, at the right with taLeftJustify; the checked radio mark
  // has its dot in the middle, which the unchecked one lacks.
  auto* Left = Make<TRadioButton>(10, "");
  auto* Right = Make<TRadioButton>(40, "");
  Right->SetAlignment(taLeftJustify);
  Left->SetChecked(true);
  Right->SetChecked(false);
  Form->SetColor(clWhite);
  Left->SetColor(clWhite);
  Right->SetColor(clWhite);
  Pump();
  Form->Update();
  SaveWindowPng(Form, "checkradio_marks");
  // The dot of the checked mark: 13 pixels square, centred at (6, 6) of the mark.
  EXPECT_EQ(PixelAt(Left, 6, 3 + 6), TColor(0x000000));
  EXPECT_NE(PixelAt(Right, 150 - 13 + 6, 3), TColor(0xFFFFFF)) << "the top of the right mark's ring";
  EXPECT_EQ(PixelAt(Right, 6, 3 + 6), TColor(0xFFFFFF)) << "nothing at the left";
}

// A box without a caption (its name painted beside it by its owner) used to show no focus at all.
TEST_F(CheckRadioTest, ABoxWithoutACaptionShowsTheFocusRoundItsMark) {
  auto* Box = Make<TCheckBox>(10, "");
  auto* Other = Make<TCheckBox>(40, "other");
  Form->SetColor(clWhite);
  Box->SetColor(clWhite);
  auto MarkedBeside = [&] {
    Form->Update();
    int Count = 0;
    // The column just right of the 13-pixel mark, and the row just under it.
    for (int Y = 1; Y < 19; ++Y) Count += PixelAt(Box, 14, Y) != TColor(0xFFFFFF);
    for (int X = 0; X < 15; ++X) Count += PixelAt(Box, X, 17) != TColor(0xFFFFFF);
    return Count;
  };
  Other->SetFocus();
  Pump();
  EXPECT_EQ(MarkedBeside(), 0);
  Box->SetFocus();
  Pump();
  EXPECT_GT(MarkedBeside(), 4);
}

}  // namespace
}  // namespace FormsTest
