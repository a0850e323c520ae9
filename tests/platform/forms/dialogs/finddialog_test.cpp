// The find and replace dialogs: the options each button sets and what the program is told, the
// switches the options hide or disable, closing from a handler, and the windows on the headless
// screen driven by typing and clicks (pictures of both are written for looking at).
#include "platform/forms/dialogs/finddialog.h"

#include <gtest/gtest.h>

#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/checkbox.h"
#include "platform/forms/widgets/radiobutton.h"
#include "platform/user/input.h"
#include "tests/platform/forms/dialogs/dialogtest.h"

namespace FormsTest {
namespace {

// The first session starts with an empty find text and with frReplaceAll and frMatchCase already
// set, so the loop below can show that a press drops the other buttons' options but keeps the
// switches.
TEST(FindDialogSession, EachButtonSetsItsOwnOption) {
  TFindDialogSession Session(true, "", "new", {frReplaceAll, frMatchCase});
  std::vector<std::string> Heard;
  Session.OnFind = [&] { Heard.push_back("find"); };
  Session.OnReplace = [&] { Heard.push_back("replace"); };
  Session.FindNext();  // nothing to find: nothing happens
  EXPECT_TRUE(Heard.empty());
  // A press reports nothing while the find text is empty, so a text is set before the loop.
  Session.SetFindText("old");
  struct TCase {
    // A pointer to a member function lets one loop press FindNext, Replace and ReplaceAll in turn
    // on the same session.
    void (TFindDialogSession::*Press)();
    TFindOption Expected;
    const char* Heard;
  };
  for (const TCase& Case : {TCase{&TFindDialogSession::FindNext, frFindNext, "find"},
                            TCase{&TFindDialogSession::Replace, frReplace, "replace"},
                            TCase{&TFindDialogSession::ReplaceAll, frReplaceAll, "replace"}}) {
    (Session.*Case.Press)();
    const TFindOptions Options = Session.Options();
    EXPECT_TRUE(Options.Contains(Case.Expected));
    // Each Contains result counts as 0 or 1. After FindNext on this session the sum is 1+0+0, even
    // though the session was built with frReplaceAll, so a press must clear the options of the
    // other two buttons.
    int Buttons = Options.Contains(frFindNext) + Options.Contains(frReplace) + Options.Contains(frReplaceAll);
    EXPECT_EQ(Buttons, 1) << "one button at a time";
    EXPECT_EQ(Heard.back(), Case.Heard);
    // frMatchCase, set when the session was built, survives every button press.
    EXPECT_TRUE(Options.Contains(frMatchCase));
  }
  // Disabled switches stay as they are; a replace dialog searches down.
  TFindDialogSession Locked(false, "x", "", {frDisableMatchCase, frDisableUpDown});
  // With frDisableMatchCase and frDisableUpDown set, these setters leave the options unchanged.
  Locked.SetMatchCase(true);
  Locked.SetDown(true);
  EXPECT_FALSE(Locked.Options().Contains(frMatchCase));
  EXPECT_FALSE(Locked.Options().Contains(frDown));
  // Session never had SetDown called, yet it reports frDown; Locked, built with false, does not
  // get frDown unless asked.
  EXPECT_TRUE(Session.Options().Contains(frDown));
}

TEST(FindDialogComponent, TellsTheProgramAndClosesFromAHandler) {
  TReplaceDialog Dialog(nullptr);
  Dialog.SetFindText("cat");
  std::vector<std::string> Log;
  Dialog.OnShow = TNotifyEvent([&](TObject*) { Log.push_back("show"); });
  Dialog.OnFind = TNotifyEvent([&](TObject*) { Log.push_back("find " + Dialog.FindText()); });
  Dialog.OnReplace = TNotifyEvent([&](TObject*) {
    Log.push_back("replace " + Dialog.ReplaceText() +
                  (Dialog.Options().Contains(frReplaceAll) ? " all" : ""));
    Dialog.CloseDialog();
  });
  Dialog.OnClose = TNotifyEvent([&](TObject*) { Log.push_back("close"); });
  const TFindDialogScript Previous = SetFindDialogScript([&](TFindDialogSession& Session) {
    EXPECT_EQ(Session.FindText(), "cat");
    EXPECT_TRUE(Dialog.Showing());
    Session.FindNext();
    Session.SetFindText("dog");
    Session.SetReplaceText("fox");
    Session.ReplaceAll();
    // CloseDialog, called from inside OnReplace, closes the session before ReplaceAll returns.
    EXPECT_TRUE(Session.Closed());
    Session.FindNext();  // after closing nothing more happens
  });
  EXPECT_TRUE(Dialog.Execute());
  // OnShow fires before any find and OnClose fires last. Execute still returns true when the
  // handler, not the user, closed the dialog.
  EXPECT_EQ(Log, (std::vector<std::string>{"show", "find cat", "replace fox all", "close"}));
  EXPECT_FALSE(Dialog.Showing());
  SetFindDialogScript(Previous);
}

class FindDialogWindow : public TDialogTest {
 protected:
  template <class T>
  T* Named(const char* Name) {
    // Named returns null when no form is active, when no component has that name, or when the
    // component is of another type.
    TCustomForm* Form = ActiveForm();
    return Form ? dynamic_cast<T*>(Form->FindComponent(Name)) : nullptr;
  }
  void Click(const char* Name) {
    auto* Control = Named<TControl>(Name);
    ASSERT_NE(Control, nullptr) << Name;
    // The click lands on the control's centre, converted from client to screen coordinates.
    const POINT At = Control->ClientToScreen(POINT{Control->Width() / 2, Control->Height() / 2});
    InjectMouseMove(At.x, At.y);
    InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
    InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
  }
  void Type(const char* Name, const std::u32string& Text) {
    auto* Edit = Named<TEdit>(Name);
    ASSERT_NE(Edit, nullptr) << Name;
    Edit->SetFocus();
    // Selecting everything first makes the typed text replace what the edit already held.
    Edit->SelectAll();
    InjectText(Text);
  }
  void Run(TFindDialog& Dialog, std::vector<std::function<void()>> Steps) {
    // Steps run one per idle moment. The last function cancels any form still active, so Execute
    // cannot wait forever when a step fails to close the dialog.
    TIdleScript Script(FClock.Get(), std::move(Steps), [this] {
      if (TCustomForm* Form = ActiveForm()) Form->SetModalResult(mrCancel);
    });
    Dialog.Execute();
    EXPECT_TRUE(Script.Finished());
    EXPECT_FALSE(Script.Escaped());
  }
};

TEST_F(FindDialogWindow, FindsWithTheSwitchesSetAndCancels) {
  TFindDialog Dialog(nullptr);
  Dialog.SetOptions({frDown, frHideWholeWord});
  std::vector<TFindOptions> Finds;
  std::string Found;
  Dialog.OnFind = TNotifyEvent([&](TObject*) {
    Finds.push_back(Dialog.Options());
    Found = Dialog.FindText();
  });
  bool Disabled = false;
  // The first step runs before any typing, while FindNextButton is still disabled.
  Run(Dialog, {[&] { Disabled = !Named<TButton>("FindNextButton")->Enabled(); },
               [&] { EXPECT_EQ(Named<TCheckBox>("WholeWordBox"), nullptr) << "hidden by the options"; },
               [&] { Type("FindEdit", U"Кот"); }, [&] { Click("MatchCaseBox"); }, [&] { Click("UpButton"); },
               [&] { SaveScreenshot(ActiveForm()->Handle(), "finddialog"); },
               [&] { Click("FindNextButton"); }, [&] { Click("CancelButton"); }});
  EXPECT_TRUE(Disabled) << "nothing to find yet";
  ASSERT_EQ(Finds.size(), 1u);
  EXPECT_EQ(Found, "Кот");
  EXPECT_TRUE(Finds[0].Contains(frMatchCase));
  EXPECT_FALSE(Finds[0].Contains(frDown));
  EXPECT_TRUE(Finds[0].Contains(frFindNext));
}

TEST_F(FindDialogWindow, ReplaceAllClosedByItsHandler) {
  TReplaceDialog Dialog(nullptr);
  Dialog.SetFindText("a");
  std::string Replaced;
  Dialog.OnReplace = TNotifyEvent([&](TObject*) {
    Replaced = Dialog.ReplaceText();
    if (Dialog.Options().Contains(frReplaceAll)) Dialog.CloseDialog();
  });
  Run(Dialog,
      {[&] { Type("ReplaceEdit", U"b"); }, [&] { SaveScreenshot(ActiveForm()->Handle(), "replacedialog"); },
       [&] { Click("ReplaceAllButton"); }});
  EXPECT_EQ(Replaced, "b");
  EXPECT_EQ(ActiveForm(), nullptr);
}

}  // namespace
}  // namespace FormsTest
