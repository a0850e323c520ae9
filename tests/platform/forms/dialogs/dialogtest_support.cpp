#include <cstdlib>
#include <filesystem>

#include "platform/forms/core/screen.h"
#include "platform/user/input.h"
#include "tests/platform/forms/dialogs/dialogtest.h"

namespace FormsTest {

void TDialogTest::SetUp() {
  TFormsTest::SetUp();
  Backend = std::make_unique<THeadlessBackend>(800, 600);
  SetMessageBoxSink(nullptr);
}

void TDialogTest::TearDown() {
  TFormsTest::TearDown();
  Backend.reset();
}

TCustomForm* TDialogTest::ActiveForm() const {
  return Screen ? Screen->ActiveForm() : nullptr;
}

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
  const char* Folder = std::getenv("KORCAM_TEST_IMAGES");
  const std::string Path = std::string(Folder && *Folder ? Folder : "/tmp/korcam-dialogs");
  std::filesystem::create_directories(Path);
  const std::string File = Path + "/" + Name + ".png";
  Backend->SaveWindowPng(Window, File);
  return File;
}

TControl* FindControl(TComponent* Form, const std::string& ClassName, const std::string& Caption) {
  for (int Index = 0; Index < Form->ComponentCount(); ++Index) {
    auto* Control = dynamic_cast<TControl*>(Form->Components(Index));
    if (Control && Control->ClassName() == ClassName && Control->Caption() == Caption) return Control;
  }
  return nullptr;
}

}  // namespace FormsTest
