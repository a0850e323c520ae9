// Reading a file whole: only regular files, and no more than a limit, so a settings file or a
// store that is a FIFO or a link to a device can neither hold the program up nor fill its memory.
#include "platform/rtl/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/rtl/profile.h"
#include "platform/rtl/unicode.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

TEST(ReadFileContent, ReadsRegularFilesUpToTheLimitOnly) {
  TTempFolder Folder;
  Folder.Write("small", "twelve bytes");
  std::filesystem::create_directory(Folder.Path() / "folder");
  std::filesystem::create_symlink("/dev/zero", Folder.Path() / "zero");
  std::filesystem::create_symlink(Folder.File("small"), Folder.Path() / "link");
  struct TCase {
    const char* Name;
    std::string File;
    size_t Limit;
    TFileReadResult Expected;
    std::string Content;
  };
  const TCase Cases[] = {
      {"a regular file", "small", DefaultMaxFileBytes, TFileReadResult::Read, "twelve bytes"},
      {"exactly at the limit", "small", 12, TFileReadResult::Read, "twelve bytes"},
      {"a link to a regular file", "link", DefaultMaxFileBytes, TFileReadResult::Read, "twelve bytes"},
      {"one byte over the limit", "small", 11, TFileReadResult::Failed, ""},
      {"a link to /dev/zero", "zero", DefaultMaxFileBytes, TFileReadResult::Failed, ""},
      {"a folder", "folder", DefaultMaxFileBytes, TFileReadResult::Failed, ""},
      {"nothing", "missing", DefaultMaxFileBytes, TFileReadResult::Missing, ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string Content = "stale";
    EXPECT_EQ(ReadFileContent(Folder.File(Case.File), Content, Case.Limit), Case.Expected);
    EXPECT_EQ(Content, Case.Content);
  }
}

TEST(ReadFileContent, AFifoIsRefusedWithoutWaitingForAWriter) {
  TTempFolder Folder;
  const std::string Fifo = Folder.File("korcam.ini");
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  auto Reading = std::async(std::launch::async, [&] {
    std::string Content;
    const TFileReadResult Direct = ReadFileContent(Fifo, Content);
    // The settings file's reader gives the default, as for any file it cannot read.
    return std::make_pair(Direct, GetPrivateProfileStringA("Options", "Log File", "korcam.log", Fifo));
  });
  const bool Finished = Reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(Finished) << "the reader waits for a writer";
  if (!Finished) {
    // Release the reader: a writer comes and goes (twice, for both reads).
    for (int Writer = 0; Writer < 2; ++Writer) ::close(::open(Fifo.c_str(), O_WRONLY));
  }
  const auto [Direct, Value] = Reading.get();
  if (Finished) {
    EXPECT_EQ(Direct, TFileReadResult::Failed);
    EXPECT_EQ(Value, "korcam.log");
  }
}

// A kill between the write and the rename leaves a temporary file: the next start removes those
// of processes that are gone, and only those.
// A failed write names the file the caller asked for, never the temporary name beside it, and
// leaves neither a temporary file nor a changed target behind.
TEST(WriteFileAtomically, AFailureNamesTheTargetAndLeavesNothing) {
  TTempFolder Folder;
  const std::string Target = (Folder.Path() / "kv.jpg").string();
  ASSERT_TRUE(WriteFileAtomically(Target, "old"));
  const struct {
    const char* Name;
    TAtomicWriteFault Fault;
    const char* Reason;
  } Cases[] = {
      {"creating the new file", TAtomicWriteFault::Create, "Permission denied"},
      {"writing", TAtomicWriteFault::Write, "No space left on device"},
      {"syncing", TAtomicWriteFault::Sync, "Input/output error"},
      {"renaming", TAtomicWriteFault::Rename, "Permission denied"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetAtomicWriteFault(Case.Fault);
    std::string Error;
    EXPECT_FALSE(WriteFileAtomically(Target, "new", &Error));
    EXPECT_EQ(Error, Case.Reason);
    std::string Content;
    EXPECT_EQ(ReadFileContent(Target, Content), TFileReadResult::Read);
    EXPECT_EQ(Content, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
  }
  SetAtomicWriteFault(TAtomicWriteFault::None);
  const std::string Missing = (Folder.Path() / "gone" / "kv.jpg").string();
  std::string Error;
  EXPECT_FALSE(WriteFileAtomically(Missing, "new", &Error));
  EXPECT_EQ(Error, "No such file or directory");
}

// A folder that takes no new file, holding a file that may be written: the file's own bytes are
// rewritten, longer or shorter than before, through a link as well. Any other failure, or a file
// that is not there, still leaves everything as it was.
TEST(ReplaceFileContent, AFolderThatTakesNoNewFileHasTheFileRewrittenInPlace) {
  TTempFolder Folder;
  const std::string Target = Folder.File("korcam.ini");
  Folder.Write("korcam.ini", "[Options]\nText/Text=Before\n");
  std::filesystem::create_symlink(Target, Folder.Path() / "link.ini");
  struct stat Before {};
  ASSERT_EQ(::stat(Target.c_str(), &Before), 0);
  SetAtomicWriteFault(TAtomicWriteFault::Create, TAtomicWriteFaultDuration::UntilCleared);
  for (const std::string Content :
       {"[Options]\nText/Text=A much longer value than before\n", "[Options]\n", ""}) {
    SCOPED_TRACE(Content);
    EXPECT_FALSE(WriteFileAtomically(Target, Content)) << "the folder refuses a new file";
    EXPECT_TRUE(ReplaceFileContent(Folder.File("link.ini"), Content));
    std::string Read;
    EXPECT_EQ(ReadFileContent(Target, Read), TFileReadResult::Read);
    EXPECT_EQ(Read, Content);
  }
  std::string Error;
  EXPECT_FALSE(ReplaceFileContent(Folder.File("missing.ini"), "new", &Error));
  EXPECT_EQ(Error, "Permission denied");
  EXPECT_FALSE(std::filesystem::exists(Folder.File("missing.ini")));
  SetAtomicWriteFault(TAtomicWriteFault::None);
  struct stat After {};
  ASSERT_EQ(::stat(Target.c_str(), &After), 0);
  EXPECT_EQ(After.st_ino, Before.st_ino) << "rewritten, not replaced";
  EXPECT_TRUE(std::filesystem::is_symlink(Folder.Path() / "link.ini"));

  // A full disk is no reason to rewrite in place.
  Folder.Write("korcam.ini", "old");
  SetAtomicWriteFault(TAtomicWriteFault::Write);
  EXPECT_FALSE(ReplaceFileContent(Target, "new"));
  std::string Read;
  EXPECT_EQ(ReadFileContent(Target, Read), TFileReadResult::Read);
  EXPECT_EQ(Read, "old");
}

TEST(TemporaryFiles, OnlyThoseOfProcessesThatAreGoneAreRemoved) {
  TTempFolder Folder;
  // A process number that no process has now: a child that has ended and been waited for.
  const pid_t Gone = ::fork();
  if (Gone == 0) ::_exit(0);
  ASSERT_GT(Gone, 0);
  ::waitpid(Gone, nullptr, 0);
  const std::string Dead = std::to_string(Gone), Alive = std::to_string(::getpid());
  struct TCase {
    const char* Name;
    std::string File;
    bool Removed;
  } Cases[] = {
      {"a gone process's settings file", ".korcam.ini.tmp-" + Dead + "-3", true},
      {"a gone process's staged picture", ".kv0001.jpg.tmp-" + Dead + "-new", true},
      {"this process's own", ".korcam.ini.tmp-" + Alive + "-4", false},
      {"the file itself", "korcam.ini", false},
      {"no process number", ".korcam.ini.tmp-abc-1", false},
      {"not hidden", "notes.tmp-" + Dead + "-1", false},
  };
  for (const TCase& Case : Cases) Folder.Write(Case.File, "x");
  EXPECT_EQ(RemoveStaleTemporaryFiles(Folder.Path().string()), 2);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(std::filesystem::exists(Folder.Path() / Case.File), !Case.Removed);
  }
  EXPECT_EQ(TemporaryNameBeside("/some/folder/kv0001.jpg", "new"),
            "/some/folder/.kv0001.jpg.tmp-" + Alive + "-new");
}

// A file name may take the whole 255 bytes a folder entry allows; the temporary name written
// beside it must fit too (cut on a character's boundary, and still its own for each name), or a
// long picture name cannot be saved at all.
TEST(TemporaryFiles, ANameOfTheLongestLengthIsWrittenBesideItsOwnTemporaryName) {
  TTempFolder Folder;
  const std::string Accents = "\xC3\xA9";  // one character of two bytes
  for (const std::string& Name : {std::string(255, 'a'), std::string(251, 'b') + ".jpg", "c" + [&] {
                                    std::string Text;
                                    while (Text.size() + 2 <= 254) Text += Accents;
                                    return Text;
                                  }()}) {
    SCOPED_TRACE(Name.size());
    const std::string Target = (Folder.Path() / Name).string();
    std::string Error;
    EXPECT_TRUE(WriteFileAtomically(Target, "picture", &Error)) << Error;
    std::string Content;
    EXPECT_EQ(ReadFileContent(Target, Content), TFileReadResult::Read);
    EXPECT_EQ(Content, "picture");
    for (const char* Tag : {"new", "123456789"}) {
      const std::string Temporary =
          std::filesystem::path(TemporaryNameBeside(Target, Tag)).filename().string();
      EXPECT_LE(Temporary.size(), 255u);
      EXPECT_EQ(Temporary.find(".tmp-"), Temporary.rfind(".tmp-"));
      EXPECT_TRUE(Utf8IsValid(Temporary)) << "cut between characters";
    }
    EXPECT_NE(TemporaryNameBeside(Target, "new"),
              TemporaryNameBeside(Target.substr(0, Target.size() - 1) + "z", "new"));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 3);
}

}  // namespace
