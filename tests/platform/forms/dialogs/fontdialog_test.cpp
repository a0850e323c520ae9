// The font dialog: the families offered and the options that filter them, the checks OK makes,
// the component's font on the way in and out, and the window on the headless screen answered by
// clicks and typing (a picture is written for looking at).
#include "platform/forms/dialogs/fontdialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/listbox.h"
#include "platform/user/input.h"
#include "tests/platform/forms/dialogs/dialogtest.h"

namespace FormsTest {
namespace {

// Linear search. The family lists are small.
bool Has(const std::vector<std::string>& List, const std::string& Name) {
  return std::find(List.begin(), List.end(), Name) != List.end();
}

TEST(FontDialogSession, FamiliesAndTheChecksOfOk) {
  TFontChoice Initial;
  Initial.Name = "DejaVu Sans";
  TFontDialogSession Session(Initial, {fdEffects}, 0, 0);
  EXPECT_TRUE(Has(Session.Families(), "DejaVu Sans"));
  EXPECT_TRUE(Has(Session.Families(), "Liberation Mono"));
  EXPECT_TRUE(std::is_sorted(Session.Families().begin(), Session.Families().end()));
  TFontDialogSession Fixed(Initial, {fdFixedPitchOnly}, 0, 0);
  EXPECT_TRUE(Has(Fixed.Families(), "DejaVu Sans Mono"));
  EXPECT_FALSE(Has(Fixed.Families(), "DejaVu Sans")) << "only fixed-pitch families";

  // The name is matched against the list without regard to case, and the list's spelling is
  // stored.
  Session.SetName("dejavu serif");
  EXPECT_EQ(Session.Choice().Name, "DejaVu Serif") << "the list's spelling";
  // Style 3 sets both bold and italic. Style 2, used in the component test, gives bold alone.
  Session.SetStyle(3);
  EXPECT_TRUE(Session.Choice().Bold && Session.Choice().Italic);
  struct TCase {
    const char* Size;
    TFontDialogOptions Options;
    const char* Problem;  // "": accepted
  };
  const char* const Outside = "Size must be between 1 and 1638 points.";
  // " 9 " passes because blanks are trimmed. "1638" passes because the bound is inclusive. "30"
  // fails only because fdLimitSize narrows the range to 8..20.
  for (const TCase& Case :
       {TCase{"14", {}, ""}, TCase{" 9 ", {}, ""}, TCase{"abc", {}, "Size must be a number."},
        TCase{"0", {}, Outside}, TCase{"1638", {}, ""}, TCase{"2000", {}, Outside},
        TCase{"30", {fdLimitSize}, "Size must be between 8 and 20 points."},
        TCase{"12", {fdLimitSize}, ""}}) {
    SCOPED_TRACE(Case.Size);
    TFontDialogSession Checked(Initial, Case.Options, 8, 20);
    Checked.SetSizeText(Case.Size);
    EXPECT_EQ(Checked.Problem(), Case.Problem);
    // Accept succeeds exactly when Problem reports nothing.
    EXPECT_EQ(Checked.Accept(), !*Case.Problem);
  }
  // fdForceFontExist makes Accept refuse a name that is not among the families.
  TFontDialogSession Forced(Initial, {fdForceFontExist}, 0, 0);
  Forced.SetName("No Such Face");
  EXPECT_FALSE(Forced.Accept());
  // A starting family in another case is the list's, as a typed one is.
  TFontChoice Lower;
  Lower.Name = "dejavu sans";
  TFontDialogSession Started(Lower, {fdForceFontExist}, 0, 0);
  EXPECT_EQ(Started.Problem(), "");
  EXPECT_EQ(Started.Choice().Name, "DejaVu Sans");
  TFontDialogSession Free(Initial, {}, 0, 0);
  Free.SetName("No Such Face");
  EXPECT_TRUE(Free.Accept()) << "a typed name is taken when the list need not hold it";
  // Effects only with fdEffects.
  TFontDialogSession Plain(Initial, {}, 0, 0);
  Plain.SetUnderline(true);
  EXPECT_FALSE(Plain.Choice().Underline);
}

TEST(FontDialogComponent, TheFontGoesInAndComesOut) {
  TFontDialog Dialog(nullptr);
  Dialog.Font()->SetName("Liberation Sans");
  Dialog.Font()->SetSize(11);
  Dialog.Font()->SetStyle({fsItalic});
  TFontChoice Seen;
  int Applied = 0;
  Dialog.SetOptions({fdEffects, fdApplyButton});
  Dialog.OnApply = TFDApplyEvent([&](TObject*, HWND) { ++Applied; });
  const TFontDialogScript Previous = SetFontDialogScript([&](TFontDialogSession& Session) {
    // Choice is read before any change, so Seen holds the Font that was set on the component
    // before Execute.
    Seen = Session.Choice();
    Session.SetName("DejaVu Serif");
    Session.SetSizeText("16");
    Session.SetStyle(2);
    Session.SetColor(clRed);
    Session.Apply();
    Session.Accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Seen.Name, "Liberation Sans");
  EXPECT_EQ(Seen.Size, 11);
  EXPECT_TRUE(Seen.Italic);
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(Dialog.Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(Dialog.Font()->Size(), 16);
  EXPECT_EQ(Dialog.Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(Dialog.Font()->Color(), clRed);
  // Size "8" is set but never accepted, so Execute returns false and the Font keeps the 16 from
  // the previous run.
  SetFontDialogScript([](TFontDialogSession& Session) { Session.SetSizeText("8"); });
  EXPECT_FALSE(Dialog.Execute()) << "not accepted: cancelled";
  EXPECT_EQ(Dialog.Font()->Size(), 16);
  SetFontDialogScript(Previous);
}

class FontDialogWindow : public TDialogTest {
 protected:
  template <class T>
  T* Named(const char* Name) {
    TCustomForm* Form = ActiveForm();
    return Form ? dynamic_cast<T*>(Form->FindComponent(Name)) : nullptr;
  }
  // Unlike the find fixture's Click, this one takes client coordinates, so a test can hit a chosen
  // list item or a button's corner.
  void Click(TControl* Control, int X, int Y) {
    ASSERT_NE(Control, nullptr);
    const POINT At = Control->ClientToScreen(POINT{X, Y});
    InjectMouseMove(At.x, At.y);
    InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
    InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
  }
};

// Alt and a caption's underlined letter takes the focus to the field the caption names.
TEST_F(FontDialogWindow, AltAndACaptionsLetterFocusesWhatItNames) {
  TFontDialog Dialog(nullptr);
  Dialog.Font()->SetName("DejaVu Sans");
  std::vector<std::string> Focused;
  // The steps press Alt with S, Y and F in turn and record which control then has focus, in that
  // order.
  std::vector<std::function<void()>> Steps = AltLetterSteps("SYF", Focused);
  TIdleScript Script(FClock.Get(), std::move(Steps), [this] {
    if (TCustomForm* Form = ActiveForm()) Form->SetModalResult(mrCancel);
  });
  // Execute returns false because the script's closing function cancels the dialog.
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_FALSE(Script.Escaped());
  EXPECT_EQ(Focused, (std::vector<std::string>{"SizeEdit", "StyleList", "FontEdit"}));
}

TEST_F(FontDialogWindow, PicksAFamilyAStyleAndASize) {
  TFontDialog Dialog(nullptr);
  Dialog.Font()->SetName("DejaVu Sans");
  Dialog.Font()->SetSize(10);
  TIdleScript Script(FClock.Get(),
                     {[&] {
                        auto* Edit = Named<TEdit>("FontEdit");
                        Edit->SetFocus();
                        Edit->SelectAll();
                        // No fdForceFontExist is set, so the partial family "Liberation Se" is
                        // kept as typed rather than completed.
                        InjectText(U"Liberation Se");
                      },
                      [&] {
                        auto* Styles = Named<TListBox>("StyleList");
                        // Three pixels below the top of item 2 lands on the Bold row, matching
                        // style index 2.
                        Click(Styles, 10, Styles->ItemRect(2).top + 3);  // Bold
                      },
                      [&] {
                        auto* Size = Named<TEdit>("SizeEdit");
                        Size->SetFocus();
                        Size->SelectAll();
                        InjectText(U"18");
                      },
                      [&] { SaveScreenshot(ActiveForm()->Handle(), "fontdialog"); },
                      [&] {
                        auto* Ok = Named<TButton>("OkButton");
                        Click(Ok, 5, 5);
                      }},
                     [this] {
                       if (TCustomForm* Form = ActiveForm()) Form->SetModalResult(mrCancel);
                     });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_FALSE(Script.Escaped());
  EXPECT_EQ(Dialog.Font()->Name(), "Liberation Se") << "the family as typed";
  EXPECT_EQ(Dialog.Font()->Size(), 18);
  EXPECT_TRUE(Dialog.Font()->Style().Contains(fsBold));
}

}  // namespace
}  // namespace FormsTest
