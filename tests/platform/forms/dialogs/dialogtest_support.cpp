/*
 * Sets up the dialog fixture and its helpers for scripted dialog tests. SetUp layers an 800x600
 * headless back end over the base fixture and drops the message box sink; TearDown undoes this and
 * then settles the picture folder. SaveScreenshot makes that folder on its first call, and
 * FinishPictures reads the FPictureFolder and FKeepPictures it leaves behind.
 */
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/forms/core/screen.h"
#include "platform/user/input.h"
#include "tests/platform/forms/dialogs/dialogtest.h"

namespace FormsTest {

void TDialogTest::SetUp() {
  TFormsTest::SetUp();
  Backend = std::make_unique<THeadlessBackend>(800, 600);
  // Called after the base SetUp, so any sink that SetUp installed is replaced.
  SetMessageBoxSink(nullptr);
}

void TDialogTest::TearDown() {
  TFormsTest::TearDown();
  Backend.reset();
  FinishPictures();
}

TCustomForm* TDialogTest::ActiveForm() const {
  return Screen ? Screen->ActiveForm() : nullptr;
}

// For Letters "ab" the result holds five steps: Alt+a, note the focus, Alt+b, note the focus, then
// Escape. Focused is captured by reference and must outlive the script that runs the steps.
std::vector<std::function<void()>> TDialogTest::AltLetterSteps(const std::string& Letters,
                                                               std::vector<std::string>& Focused) {
  std::vector<std::function<void()>> Steps;
  for (char Letter : Letters) {
    Steps.push_back([Letter] {
      InjectKey(VK_MENU, true);
      InjectKeyStroke(Letter);
      InjectKey(VK_MENU, false);
    });
    Steps.push_back([this, &Focused] {
      TWinControl* Control = ActiveForm()->ActiveControl();
      Focused.push_back(Control ? Control->Name() : "(none)");
    });
  }
  Steps.push_back([] { InjectKeyStroke(VK_ESCAPE); });
  return Steps;
}

std::string TDialogTest::SaveScreenshot(HWND Window, const std::string& Name) {
  if (FPictureFolder.empty()) {
    const char* Chosen = std::getenv("KORCAM_TEST_IMAGES");
    FKeepPictures = Chosen && *Chosen;
    const std::filesystem::path Base = FKeepPictures
                                           ? std::filesystem::path(Chosen)
                                           : std::filesystem::temp_directory_path() / "korcam-dialogs";
    std::filesystem::create_directories(Base);
    // The test's name says whose pictures they are; the process and mkdtemp's letters keep two
    // runs of the same test apart.
    const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Own = std::string(Test->test_suite_name()) + "." + Test->name();
    std::replace(Own.begin(), Own.end(), '/', '_');  // parameterised tests' names hold slashes
    // mkdtemp rewrites the trailing XXXXXX in place, so it is given this writable, zero-ended copy
    // rather than the string's own storage.
    std::string Template = (Base / (Own + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (!::mkdtemp(Buffer.data())) {
      ADD_FAILURE() << "cannot make a picture folder under " << Base;
      // FPictureFolder stays empty, so the next picture tries to make the folder again.
      return {};
    }
    FPictureFolder = Buffer.data();
  }
  const std::string File = FPictureFolder + "/" + Name + ".png";
  Backend->SaveWindowPng(Window, File);
  return File;
}

void TDialogTest::FinishPictures() {
  if (FPictureFolder.empty()) return;
  if (HasFailure())
    std::printf("Pictures of the failed test kept in %s\n", FPictureFolder.c_str());
  else if (!FKeepPictures) {
    // The error code stops a folder that cannot be removed from throwing during TearDown.
    std::error_code Ignored;
    std::filesystem::remove_all(FPictureFolder, Ignored);
  }
  // Cleared so that a second call does nothing.
  FPictureFolder.clear();
}

TControl* FindControl(TComponent* Form, const std::string& ClassName, const std::string& Caption) {
  // Answers the first match in component order; both the class name and the caption must match
  // exactly.
  for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
    auto* Control = dynamic_cast<TControl*>(Form->Components(Index));
    if (Control && Control->ClassName() == ClassName && Control->Caption() == Caption) return Control;
  }
  return nullptr;
}

}  // namespace FormsTest
