#pragma once
// The dialog tests: the control-test fixture on the headless back end with no message box sink,
// so that boxes and dialogs come up as windows and are answered with keys and clicks from a
// script, and PNG pictures of the window on top for looking at.
//
// Each test's pictures go to a folder of its own: test programs run side by side (ctest -j, two
// checkouts tested at once) and a shared folder let one test's picture replace another's of the
// same name, so a picture read back, or looked at after a failure, could be someone else's.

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
  // A PNG of a window as the screen shows it, frame and caption included, in this test's picture
  // folder; answers the path. The folder, made on the first picture, is
  // "<suite>.<test>-<process>-<unique>" under $KORCAM_TEST_IMAGES, where it stays, or else under
  // korcam-dialogs in the temporary folder, where it goes when the test passes and stays (its
  // path printed) when the test fails.
  std::string SaveScreenshot(HWND Window, const std::string& Name);
  // Script steps that press Alt with each of Letters in turn, noting the name of the control that
  // has the focus after each in Focused ("(none)": nothing), then Escape.
  std::vector<std::function<void()>> AltLetterSteps(const std::string& Letters,
                                                    std::vector<std::string>& Focused);

  std::unique_ptr<THeadlessBackend> Backend;

 private:
  // Keeps or removes this test's pictures as SaveScreenshot describes.
  void FinishPictures();

  std::string FPictureFolder;  // empty until the first picture
  bool FKeepPictures = false;  // a folder the user named
};

// A component of the form of that class whose caption is Caption (nullptr: none).
TControl* FindControl(TComponent* Form, const std::string& ClassName, const std::string& Caption);

}  // namespace FormsTest
