/*
 * Plays the demo form's fixed click and keys on a fresh headless run and returns the client
 * picture and the edit's text; PictureFolder picks where pictures are written.
 */
#include <cstdlib>
#include <filesystem>

#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/headless/headlessrun.h"
#include "tests/platform/backends/x11/demorender.h"

namespace X11Test {

TDemoFormHolder MakeDemoForm() {
  RegisterDemoFormResource();
  // The holder owns the form and ends it through Free.
  return TDemoFormHolder(NewForm<TDemoForm>(nullptr));
}

TEdit* DemoEdit(TForm* Form) {
  // Null when the form has no Edit1 or it is no TEdit.
  return dynamic_cast<TEdit*>(Form->FindComponent("Edit1"));
}

TDemoRender RenderDemoHeadless() {
  THeadlessRun Run;
  TDemoRender Result;
  TDemoFormHolder Form = MakeDemoForm();
  Run.Show(Form.get());
  Run.Click(Form.get(), DemoClickAt);
  for (const TDemoKey& Key : DemoKeys) {
    if (Key.Shift)
      Run.Key(Key.VirtualKey, {VK_SHIFT});
    else
      Run.Key(Key.VirtualKey);
  }
  Result.Client = Run.ClientImage(Form.get());
  Result.Text = DemoEdit(Form.get())->Text();
  // The form is freed while the run still exists, so the run's end handles the messages the
  // freeing queued.
  Form.reset();
  return Result;
}

std::string PictureFolder() {
  const char* Folder = std::getenv("KORCAM_TEST_IMAGES");
  std::filesystem::path Path = Folder ? Folder : "/tmp/korcam-x11";
  std::filesystem::create_directories(Path);
  return Path.string();
}

}  // namespace X11Test
