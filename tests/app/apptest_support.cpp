/*
 * Backs the program's fixture: SetUp makes a fresh temporary folder and points KORCAM_HOME and
 * XDG_CONFIG_HOME into it, saving any former values that TearDown restores after freeing the
 * program and deleting the folder. Start and Stop create and free the data module and main window,
 * then pump messages. The screen helpers crop the headless backend's picture of the top-level
 * window to one control's rectangle, and the dialog-answer object installs a dialog script for as
 * long as it lives.
 */
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/backends/headless/headless.h"
#include "tests/app/apptest.h"

namespace {

TkvInspectorItem* Row(TkvDataInspector* Table, const std::string& Key) {
  TkvInspectorItem* Item = Table->FindItemByTagString(Key);
  // Throwing makes the test fail at once, naming the key and the table.
  if (!Item) throw std::runtime_error("no option \"" + Key + "\" in " + Table->Name());
  return Item;
}

}  // namespace

std::vector<uint32_t> TAppTest::Shown(const THeadlessBackend& Backend, TWinControl* Control) {
  const HWND Top = GetAncestor(Control->Handle(), GA_ROOT);
  const TScreenImage Window = Backend.CaptureWindow(Top);
  RECT Outer{}, Part{};
  GetWindowRect(Top, &Outer);
  GetWindowRect(Control->Handle(), &Part);
  std::vector<uint32_t> Pixels;
  for (int Y = Part.top; Y < Part.bottom; ++Y)
    for (int X = Part.left; X < Part.right; ++X) Pixels.push_back(Window.At(X - Outer.left, Y - Outer.top));
  return Pixels;
}

std::vector<uint32_t> TAppTest::Repainted(const THeadlessBackend& Backend, TWinControl* Control) {
  // RDW_UPDATENOW paints synchronously; ProcessMessages then handles whatever the paint queued.
  RedrawWindow(Control->Handle(), nullptr, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Application->ProcessMessages();
  return Shown(Backend, Control);
}

TFileDialogAnswers::TFileDialogAnswers() {
  SetFileDialogScript([this](TFileDialogSession& Session) {
    // Recorded even when the dialog is then cancelled by an empty Answer.
    Seen = Session.Setup();
    if (Answer.empty()) return;
    Session.SetFileName(Answer);
    Session.Accept();
  });
}

TFileDialogAnswers::~TFileDialogAnswers() {
  // Later dialogs are no longer answered once this object is gone.
  SetFileDialogScript(nullptr);
}

TkvInspectorItem* TAppTest::Option(const std::string& Key) {
  return Row(FormGhost->InspectorOptions, Key);
}

TkvInspectorItem* TAppTest::ImageOption(const std::string& Key) {
  return Row(FormGhost->InspectorImageEffects, Key);
}

void TAppTest::SetUp() {
  TFormsTest::SetUp();
  // The program's own sleeps move the manual clock on by themselves.
  FClock->SetSleepAdvances(true);
  char Template[] = "/tmp/korcam-app-XXXXXX";
  ASSERT_NE(::mkdtemp(Template), nullptr);
  Folder = std::string(Template) + "/";
  if (const char* Home = std::getenv("KORCAM_HOME")) {
    FHadHome = true;
    FSavedHome = Home;
  }
  ::setenv("KORCAM_HOME", Folder.c_str(), 1);
  // A test must never touch the autostart entries of the user who runs it.
  if (const char* ConfigHome = std::getenv("XDG_CONFIG_HOME")) {
    FHadConfigHome = true;
    FSavedConfigHome = ConfigHome;
  }
  ::setenv("XDG_CONFIG_HOME", (Folder + "config").c_str(), 1);
}

void TAppTest::TearDown() {
  Stop();
  TFormsTest::TearDown();
  if (FHadHome)
    ::setenv("KORCAM_HOME", FSavedHome.c_str(), 1);
  else
    ::unsetenv("KORCAM_HOME");
  if (FHadConfigHome)
    ::setenv("XDG_CONFIG_HOME", FSavedConfigHome.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  std::error_code Error;
  // Owner permissions come back first, so a folder a test made read-only can still be removed;
  // errors are ignored.
  std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, Error);
  std::filesystem::remove_all(Folder, Error);
}

void TAppTest::Start() {
  Application->CreateForm(DataModule1);
  Application->CreateForm(FormGhost);
  Pump();
}

void TAppTest::Stop() {
  // Each object is freed only when its pointer is set.
  if (FormGhost) FormGhost->Free();
  if (DataModule1) DataModule1->Free();
  Pump();
}

void TAppTest::CloseForReal() {
  DataModule1->ActionExit->Execute();
  Pump();
}

void TAppTest::Restart() {
  Stop();
  Start();
}

void TAppTest::WriteText(const std::string& Name, const std::string& Text) const {
  std::ofstream File(Path(Name), std::ios::binary | std::ios::trunc);
  File << Text;
}

std::string TAppTest::ReadText(const std::string& Name) const {
  std::ifstream File(Path(Name), std::ios::binary);
  std::stringstream Content;
  Content << File.rdbuf();
  return Content.str();
}

bool TAppTest::Exists(const std::string& Name) const {
  return std::filesystem::exists(Path(Name));
}
