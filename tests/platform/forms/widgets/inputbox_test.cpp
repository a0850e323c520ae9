// The input dialog answered with keys: typing over the selected start value, OK by Enter or by
// the button, Cancel by Escape.

#include "platform/forms/dialogs/inputbox.h"

#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

class InputBoxTest : public TFormsTest {};

TEST_F(InputBoxTest, AnsweredWithKeys) {
  struct TCase {
    const char* Name;
    std::function<void()> Keys;
    bool Answer;
    const char* Value;
  };
  const TCase Cases[] = {
      {"Enter keeps the start value", [] { InjectKeyStroke(VK_RETURN); }, true, "1999"},
      {"typing replaces it",
       [] {
         InjectText(U"2024");
         InjectKeyStroke(VK_RETURN);
       },
       true, "2024"},
      {"Escape cancels",
       [] {
         InjectText(U"2024");
         InjectKeyStroke(VK_ESCAPE);
       },
       false, "1999"},
      {"Tab to OK and Space",
       [] {
         // End moves the caret past the selected start value, so the typed 5 is added to it
         // ("19995") instead of typing over it. Tab then moves to OK and Space presses it.
         InjectKeyStroke(VK_END);
         InjectText(U"5");
         InjectKeyStroke(VK_TAB);
         InjectKeyStroke(VK_SPACE);
       },
       true, "19995"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case starts from "1999", since InputQuery writes its answer back through Value; the
    // Escape case expects it unchanged.
    std::string Value = "1999";
    bool Answer = false;
    {
      // The script is kept in its own block so that it ends once InputQuery returns, before the
      // checks and before the next case's script.
      TIdleScript Script(FClock.Get(), {Case.Keys}, [] { InjectKeyStroke(VK_ESCAPE); });
      Answer = InputQuery("Year", "Enter the year:", Value);
    }
    EXPECT_EQ(Answer, Case.Answer);
    EXPECT_EQ(Value, Case.Value);
  }
  TIdleScript Script(FClock.Get(), {[] { InjectKeyStroke(VK_ESCAPE); }}, [] {});
  // Cancelled with Escape, InputBox gives back its default "2001".
  EXPECT_EQ(InputBox("Year", "Enter the year:", "2001"), "2001");
}

}  // namespace
}  // namespace FormsTest
