// Reading a file whole: only regular files, and no more than a limit, so a settings file or a
// store that is a FIFO or a link to a device can neither hold the program up nor fill its memory.
#include "platform/rtl/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/rtl/profile.h"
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

}  // namespace
