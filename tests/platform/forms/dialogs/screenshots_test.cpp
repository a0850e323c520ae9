// Where the dialog tests' pictures go. Test programs run side by side (ctest -j, two checkouts
// tested at once), and a picture read back or looked at after a failure must be the one that
// test took: each test writes into a folder of its own, removed when the test passes and kept
// when it fails. The checks run this program's hidden helper test in child processes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/core/form.h"
#include "platform/gdi/imagefile/imagefile.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "tests/childprocess.h"
#include "tests/platform/forms/dialogs/dialogtest.h"
#include "tests/platform/rtl/temp_folder.h"

extern char** environ;

namespace FormsTest {
namespace {

namespace fs = std::filesystem;

const char* Setting(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value && *Value ? Value : nullptr;
}

class ScreenshotFolder : public TDialogTest {};

// Run only as a child of the checks below. It shows a form of the colour it is given, saves a
// picture of it under a name every child uses, waits until the other children have saved
// theirs, then reads its picture back: it must still show its own colour.
TEST_F(ScreenshotFolder, DISABLED_SavesAndReadsBackItsOwnPicture) {
  const char* Colour = Setting("KORCAM_SCREENSHOT_COLOUR");
  ASSERT_NE(Colour, nullptr);
  const uint32_t Rgb = uint32_t(std::stoul(Colour, nullptr, 16));
  TForm* Form = NewForm<TForm>(nullptr);
  Form->SetBounds(20, 20, 120, 90);
  Form->SetColor(TColor(RGB(Rgb >> 16, (Rgb >> 8) & 0xFF, Rgb & 0xFF)));
  Form->Show();
  Pump();
  const std::string Picture = SaveScreenshot(Form->Handle(), "same-name");

  if (const char* Meet = Setting("KORCAM_SCREENSHOT_MEET")) {
    std::ofstream(fs::path(Meet) / std::to_string(::getpid())) << "saved";
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto Saved = [&] { return std::distance(fs::directory_iterator(Meet), fs::directory_iterator()); };
    while (Saved() < 2 && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(Saved(), 2) << "the other child never saved its picture";
  }

  const TBgraImage Read = DecodePng(ReadFileBytes(Picture));
  ASSERT_GT(Read.Width, 60);
  ASSERT_GT(Read.Height, 60);
  EXPECT_EQ(Read.PixelAt(Read.Width / 2, Read.Height / 2) & 0xFFFFFF, Rgb) << Picture;
  if (Setting("KORCAM_SCREENSHOT_FAIL")) ADD_FAILURE() << "failing as asked";
}

class ScreenshotFolders : public ::testing::Test {
 protected:
  // Starts the helper test in a child with this program's environment minus the picture and
  // temporary folder settings, plus Extra; its output goes to files in Scratch.
  pid_t StartHelper(const std::vector<std::string>& Extra) {
    std::vector<std::string> Environment;
    for (char** Entry = environ; *Entry; ++Entry) {
      const std::string Line = *Entry;
      if (Line.rfind("KORCAM_TEST_IMAGES=", 0) != 0 && Line.rfind("TMPDIR=", 0) != 0 &&
          Line.rfind("KORCAM_SCREENSHOT_", 0) != 0)
        Environment.push_back(Line);
    }
    Environment.insert(Environment.end(), Extra.begin(), Extra.end());
    const std::string Log = Scratch.File("child-" + std::to_string(Children++));
    const pid_t Child =
        SpawnTiedChild({{"/proc/self/exe", "--gtest_also_run_disabled_tests",
                         "--gtest_filter=ScreenshotFolder.DISABLED_SavesAndReadsBackItsOwnPicture"},
                        Environment,
                        {},
                        {{1, Log + ".out"}, {2, Log + ".err"}}});
    EXPECT_GT(Child, 0);
    return Child;
  }
  // The child's exit status once it ends: 0 when it passed.
  int Finish(pid_t Child) {
    int Status = 0;
    if (Child <= 0 || ::waitpid(Child, &Status, 0) != Child) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  }
  std::vector<fs::path> FoldersIn(const fs::path& Base) {
    std::vector<fs::path> Folders;
    if (fs::is_directory(Base))
      for (const auto& Entry : fs::directory_iterator(Base))
        if (Entry.is_directory()) Folders.push_back(Entry.path());
    return Folders;
  }

  TTempFolder Scratch;
  int Children = 0;
};

// Two tests saving one picture name at the same moment, into the folder the variable names, each
// read back the picture they took, and both pictures stay for looking at.
TEST_F(ScreenshotFolders, TwoTestsSavingOneNameAtOnceEachKeepTheirOwnPicture) {
  const fs::path Pictures = Scratch.Path() / "pictures", Meet = Scratch.Path() / "meet";
  fs::create_directories(Meet);
  const std::vector<std::string> Shared = {"KORCAM_TEST_IMAGES=" + Pictures.string(),
                                           "KORCAM_SCREENSHOT_MEET=" + Meet.string()};
  auto With = [&](const char* Colour) {
    std::vector<std::string> Environment = Shared;
    Environment.push_back(std::string("KORCAM_SCREENSHOT_COLOUR=") + Colour);
    return Environment;
  };
  const pid_t Red = StartHelper(With("E02010")), Blue = StartHelper(With("1030D0"));
  EXPECT_EQ(Finish(Red), 0) << Scratch.Read("child-0.out") << Scratch.Read("child-0.err");
  EXPECT_EQ(Finish(Blue), 0) << Scratch.Read("child-1.out") << Scratch.Read("child-1.err");
  const std::vector<fs::path> Kept = FoldersIn(Pictures);
  ASSERT_EQ(Kept.size(), 2u);
  for (const fs::path& Folder : Kept) EXPECT_TRUE(fs::exists(Folder / "same-name.png")) << Folder;
}

// Without the variable the pictures go under the temporary folder: a passing test leaves
// nothing behind, a failing one keeps its pictures in a folder that names the test and process.
TEST_F(ScreenshotFolders, APassingTestsPicturesGoAndAFailingTestsStay) {
  const std::string Temporary = "TMPDIR=" + Scratch.Path().string();
  const pid_t Passing = StartHelper({Temporary, "KORCAM_SCREENSHOT_COLOUR=20A040"});
  EXPECT_EQ(Finish(Passing), 0) << Scratch.Read("child-0.out") << Scratch.Read("child-0.err");
  const fs::path Base = Scratch.Path() / "korcam-dialogs";
  EXPECT_TRUE(FoldersIn(Base).empty());

  const pid_t Failing =
      StartHelper({Temporary, "KORCAM_SCREENSHOT_COLOUR=20A040", "KORCAM_SCREENSHOT_FAIL=1"});
  EXPECT_NE(Finish(Failing), 0);
  const std::vector<fs::path> Kept = FoldersIn(Base);
  ASSERT_EQ(Kept.size(), 1u);
  const std::string Name = Kept[0].filename();
  EXPECT_NE(Name.find("ScreenshotFolder.DISABLED_SavesAndReadsBackItsOwnPicture"), std::string::npos) << Name;
  EXPECT_NE(Name.find(std::to_string(Failing)), std::string::npos) << Name;
  EXPECT_TRUE(fs::exists(Kept[0] / "same-name.png"));
  // The failure's report says where the pictures are.
  EXPECT_NE(Scratch.Read("child-1.out").find(Kept[0].string()), std::string::npos)
      << Scratch.Read("child-1.out");
}

}  // namespace
}  // namespace FormsTest
