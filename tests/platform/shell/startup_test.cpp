// The calls the program makes at start and at the end: the help system (a topic opens the help
// page with the desktop's opener when it exists, else nothing), the system's version, the
// libraries bound on first use, and the per-thread use of the component object model.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/com.h"
#include "platform/shell/desktopopener.h"
#include "platform/shell/htmlhelp.h"
#include "platform/shell/modules.h"
#include "platform/shell/version.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder as the current folder, and another as the program's (KORCAM_HOME), both
// removed afterwards; the desktop's opener records instead of opening.
class HelpTest : public ::testing::Test {
 protected:
  // The folder name carries the process id so that two test runs at once do not share a root; the
  // opener is swapped for a recorder that reports success, so Opened lists every target in call
  // order.
  void SetUp() override {
    Root = fs::temp_directory_path() / ("korcam-shell-" + std::to_string(::getpid()));
    fs::create_directories(Root / "work");
    fs::create_directories(Root / "program");
    Saved = fs::current_path();
    fs::current_path(Root / "work");
    setenv("KORCAM_HOME", (Root / "program").c_str(), 1);
    SetDesktopOpener([this](const std::string& Target) {
      Opened.push_back(Target);
      return true;
    });
  }
  // The saved current folder comes back before Root is removed, so later tests do not run inside a
  // deleted folder; the null opener is set again for those tests.
  void TearDown() override {
    SetDesktopOpener(nullptr);
    unsetenv("KORCAM_HOME");
    fs::current_path(Saved);
    fs::remove_all(Root);
  }
  void Touch(const fs::path& Path) { std::ofstream(Path) << "<html></html>"; }

  fs::path Root, Saved;
  std::vector<std::string> Opened;
};

// The topic is written in the Windows form: a relative help file with a backslash, the page after
// "::" and a window name after ">". The cases below show which of korcam.htm and korcam.chm, in
// the work or program folder, gets opened.
constexpr const char* Topic = ".\\korcam.chm::/korcam.htm>Korvane Webcam";

TEST_F(HelpTest, ATopicOpensThePageThatExistsOrNothing) {
  struct TCase {
    const char* Name;
    std::vector<fs::path> Files;  // relative to Root
    const char* Opened;           // relative to Root, "" for nothing
  };
  const TCase Cases[] = {
      {"no help at all", {}, ""},
      {"the page beside the program", {"program/korcam.htm"}, "program/korcam.htm"},
      {"the page in the current folder comes first",
       {"work/korcam.htm", "program/korcam.htm"},
       "work/korcam.htm"},
      {"only the help file: it opens itself", {"program/korcam.chm"}, "program/korcam.chm"},
      {"the page beats its help file", {"program/korcam.chm", "program/korcam.htm"}, "program/korcam.htm"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Both folders are emptied before each case, so files from an earlier case cannot decide a
    // later one.
    for (const char* Folder : {"work", "program"})
      for (const char* File : {"korcam.htm", "korcam.chm"}) fs::remove(Root / Folder / File);
    for (const fs::path& File : Case.Files) Touch(Root / File);
    Opened.clear();
    // The call returns no window, even when a page was opened.
    EXPECT_EQ(HtmlHelpA(nullptr, Topic, HH_DISPLAY_TOPIC, 0), nullptr);
    if (*Case.Opened) {
      ASSERT_EQ(Opened.size(), 1u);
      // The recorded target is compared in normal form, so a "./" left over from the topic's ".\\"
      // does not matter.
      EXPECT_EQ(fs::path(Opened[0]), (Root / Case.Opened).lexically_normal());
    } else {
      EXPECT_TRUE(Opened.empty());
    }
  }
  // Odd topics open nothing and do not fail.
  Opened.clear();
  // These cover an empty topic, a separator alone, a window name alone and a page with no help
  // file; none may open anything or crash.
  for (const char* Odd : {"", "::", ">Window", "::/page.htm"}) HtmlHelpA(nullptr, Odd, HH_DISPLAY_TOPIC, 0);
  HtmlHelpA(nullptr, nullptr, HH_DISPLAY_TOPIC, 0);
  EXPECT_TRUE(Opened.empty());
}

// The page looked for comes from the help file's name: korcam.chm leads to korcam.htm, unless a
// page follows "::". A page named after another help file is not used.
TEST_F(HelpTest, AContextOpensTheStartPageOfItsHelpFile) {
  struct TCase {
    const char* Name;
    const char* HelpFile;
    std::vector<fs::path> Files;  // relative to Root
    const char* Opened;           // relative to Root, "" for nothing
  };
  const TCase Cases[] = {
      {"the page named like the help file",
       ".\\korcam.chm",
       {"program/korcam.htm", "program/korcam.chm"},
       "program/korcam.htm"},
      {"only the help file", "korcam.chm", {"work/korcam.chm"}, "work/korcam.chm"},
      {"a help file that names its page",
       "korcam.chm::/intro.htm",
       {"work/intro.htm", "work/korcam.htm"},
       "work/intro.htm"},
      {"another help file's page is not taken", "other.chm", {"work/korcam.htm"}, ""},
      {"no help file at all", "korcam.chm", {}, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    for (const char* Folder : {"work", "program"})
      for (const char* File : {"korcam.htm", "korcam.chm", "intro.htm"}) fs::remove(Root / Folder / File);
    for (const fs::path& File : Case.Files) Touch(Root / File);
    Opened.clear();
    // The context number 42 is passed in, but the expected outcome in every case here depends on
    // the file name alone.
    EXPECT_EQ(HtmlHelpA(nullptr, Case.HelpFile, HH_HELP_CONTEXT, 42), nullptr);
    if (*Case.Opened) {
      ASSERT_EQ(Opened.size(), 1u);
      EXPECT_EQ(fs::path(Opened[0]), (Root / Case.Opened).lexically_normal());
    } else {
      EXPECT_TRUE(Opened.empty());
    }
  }
}

// Each HH_INITIALIZE writes its own nonzero cookie. Help stays initialised until every cookie is
// given back: after First is returned, Second still holds it.
TEST_F(HelpTest, InitialiseAndUninitialiseWithACookie) {
  DWORD First = 0, Second = 0;
  HtmlHelpA(nullptr, nullptr, HH_INITIALIZE, DWORD_PTR(&First));
  HtmlHelpA(nullptr, nullptr, HH_INITIALIZE, DWORD_PTR(&Second));
  EXPECT_NE(First, 0u);
  EXPECT_NE(First, Second);
  EXPECT_TRUE(HelpInitialized());
  HtmlHelpA(nullptr, nullptr, HH_UNINITIALIZE, First);
  EXPECT_TRUE(HelpInitialized());
  HtmlHelpA(nullptr, nullptr, HH_UNINITIALIZE, Second);
  EXPECT_FALSE(HelpInitialized());
}

TEST(Version, ReportsASystemThatOffersTranslucency) {
  OSVERSIONINFOA Info{};
  // The zeroed structure has size 0, which does not match the structure, so the call fails.
  EXPECT_FALSE(GetVersionExA(&Info)) << "a size that is not the structure's is refused";
  Info.dwOSVersionInfoSize = sizeof(Info);
  ASSERT_TRUE(GetVersionExA(&Info));
  EXPECT_GT(Info.dwMajorVersion, 4u);
  EXPECT_EQ(Info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // An rfind starting at position 0 only matches at the start, so this checks that the text begins
  // with "Linux ".
  EXPECT_EQ(std::string(Info.szCSDVersion).rfind("Linux ", 0), 0u);
}

TEST(Modules, TheCaptureAndPictureLibrariesAreAlwaysThere) {
  HMODULE Capture = LoadLibraryA("avicap32.dll");
  // The second name differs in case and has no ".dll", yet it must give the same handle and raise
  // the count to 2.
  HMODULE Again = LoadLibraryA("AVICAP32");
  HMODULE Picture = LoadLibraryA("gdiplus.dll");
  ASSERT_NE(Capture, nullptr);
  EXPECT_EQ(Again, Capture);
  ASSERT_NE(Picture, nullptr);
  EXPECT_NE(Picture, Capture);
  EXPECT_EQ(ModuleLoadCount("avicap32.dll"), 2);
  EXPECT_EQ(LoadLibraryA("ghost.dll"), nullptr);
  EXPECT_TRUE(FreeLibrary(Capture));
  EXPECT_TRUE(FreeLibrary(Capture));
  // Two loads allow exactly two frees; the third fails.
  EXPECT_FALSE(FreeLibrary(Capture)) << "freed more often than loaded";
  EXPECT_TRUE(FreeLibrary(Picture));
  EXPECT_FALSE(FreeLibrary(nullptr));
  // A test takes one away.
  SetModuleAvailable("gdiplus.dll", false);
  EXPECT_EQ(LoadLibraryA("gdiplus.dll"), nullptr);
  SetModuleAvailable("gdiplus.dll", true);
  Picture = LoadLibraryA("gdiplus.dll");
  EXPECT_NE(Picture, nullptr);
  FreeLibrary(Picture);
}

TEST(Com, EachThreadCountsItsOwnInitialisations) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  // A different mode is refused and not counted, which is why the count is 2 after three calls.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(CoInitializeCount(), 2);
  std::thread([] {
    // A new thread starts at zero and may pick the other mode.
    EXPECT_EQ(CoInitializeCount(), 0);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // one too many does no harm
  EXPECT_EQ(CoInitializeCount(), 0);
  // Once this thread's count is back at zero, it may take a new mode.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

}  // namespace
