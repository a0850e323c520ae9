#pragma once
// The dialog tests: the control-test fixture on the headless back end with no message box sink,
// so that boxes and dialogs come up as windows and are answered with keys and clicks from a
// script, and PNG pictures of the window on top for looking at.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/forms/core/form.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {

class TDialogTest : public TFormsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The form that is active now (the dialog, while its loop runs).
  TCustomForm* ActiveForm() const;
  // A PNG of a window as the screen shows it, frame and caption included, under
  // $KORCAM_TEST_IMAGES (or /tmp/korcam-dialogs); answers the path.
  std::string SaveScreenshot(HWND Window, const std::string& Name);
  // Script steps that press Alt with each of Letters in turn, noting the name of the control that
  // has the focus after each in Focused ("(none)": nothing), then Escape.
  std::vector<std::function<void()>> AltLetterSteps(const std::string& Letters,
                                                    std::vector<std::string>& Focused);

  std::unique_ptr<THeadlessBackend> Backend;
};

// A component of the form of that class whose caption is Caption (nullptr: none).
TControl* FindControl(TComponent* Form, const std::string& ClassName, const std::string& Caption);

}  // namespace FormsTest
