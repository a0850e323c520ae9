// The error-history log as a file: the entry's form, where a "Log File" text points, and the
// trimming of a log that would pass its size limit.

#include "app/settings/errorlog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "platform/rtl/atomicfile.h"
#include "platform/rtl/datetime.h"
#include "tests/platform/forms/forms_fixture.h"

namespace {

std::string ReadAll(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::stringstream Content;
  Content << File.rdbuf();
  return Content.str();
}

void WriteAll(const std::string& Path, const std::string& Text) {
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File << Text;
}

TEST(ErrorLog, EntryIsTimeTwoBlanksAndTheMessageByteForByte) {
  const TDateTime Time = EncodeDateTime(2026, 3, 4, 7, 5, 9, 42);
  EXPECT_EQ(ErrorLogEntry(Time, "Save picture failed"), "03/04/2026 07:05:09.042  Save picture failed");
  // The last entry of a run is a line end: an empty message followed by an empty line.
  EXPECT_EQ(ErrorLogEntry(Time, "\r\n"), "03/04/2026 07:05:09.042  \r\n");
  EXPECT_EQ(ErrorLogEntry(Time, "Сохранение"), "03/04/2026 07:05:09.042  Сохранение");
}

TEST(ErrorLog, BareNamesLieInTheProgramFolder) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {"bare name", "my.log", "/opt/korcam/my.log"},
      {"blanks and control characters around it", " \tkorcam.log\r\n", "/opt/korcam/korcam.log"},
      {"absolute path", "/var/log/cam/my.log", "/var/log/cam/my.log"},
      {"relative path with a folder counts from the current folder", "logs/my.log", "logs/my.log"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ErrorLogPath(Case.Text, "/opt/korcam/"), Case.Expected);
  }
}

// The old content of the file: Size bytes of 'a', with line feeds at the given offsets.
std::string OldContent(size_t Size, std::initializer_list<size_t> LineFeeds) {
  std::string Text(Size, 'a');
  for (size_t At : LineFeeds) Text[At] = '\n';
  return Text;
}

TEST(ErrorLog, TrimmingDropsTheOldestSixteenKilobytesUpToALineEnd) {
  struct TCase {
    const char* Name;
    std::string Old;
    size_t EntrySize;
    bool ControlSize;
    int64_t MaxBytes;
    size_t KeptFrom;  // npos: nothing of the old content is kept
  };
  const size_t None = std::string::npos;
  const TCase Cases[] = {
      // 16,300 + 100 passes 16 KB, and content of 16384 bytes or fewer goes whole.
      {"small old content goes whole", OldContent(16300, {100, 16000}), 100, true, 16 * 1024, None},
      {"kept after the first line feed at or after 16384", OldContent(20000, {100, 16383, 16390, 17000}), 100,
       true, 16 * 1024, 16391},
      {"a line feed exactly at 16384 counts", OldContent(20000, {16384}), 10, true, 16 * 1024, 16385},
      {"no line feed past 16384: all goes", OldContent(20000, {100, 16000}), 10, true, 16 * 1024, None},
      {"under the limit: appended", OldContent(1000, {10}), 10, true, 16 * 1024, 0},
      {"exactly at the limit is not past it", OldContent(16374, {10}), 10, true, 16384, 0},
      {"without Control size nothing is trimmed", OldContent(20000, {16390}), 10, false, 16 * 1024, 0},
      // One 16 KB step per entry: a file far above a lowered limit shrinks over several entries.
      {"far above the limit loses one step", OldContent(60000, {16400}), 10, true, 16 * 1024, 16401},
      // A log that grew while its size was not controlled, past what a settings file may hold.
      {"past 64 MB still loses one step", OldContent((size_t(65) << 20) + 100, {16400}), 10, true, 128 * 1024,
       16401},
  };
  const std::string Path = ScratchPath("trim.log");
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteAll(Path, Case.Old);
    const std::string Entry(Case.EntrySize, 'e');
    ASSERT_TRUE(AppendErrorLogEntry(Path, Entry, Case.ControlSize, Case.MaxBytes));
    const std::string Kept = Case.KeptFrom == None ? std::string() : Case.Old.substr(Case.KeptFrom);
    // The new entry is always written, after the trimming (compared whole, not printed whole).
    const std::string Written = ReadAll(Path), Expected = Kept + Entry + "\r\n";
    EXPECT_EQ(Written.size(), Expected.size());
    EXPECT_TRUE(Written == Expected);
  }
}

// A log the user may write in a folder that takes no new file (a shared folder): appending works
// there, and the trimming must too, or every entry past the limit would be lost.
TEST(ErrorLog, TrimmingInAFolderThatTakesNoNewFileRewritesTheLogInPlace) {
  const std::string Path = ScratchPath("shared.log");
  const std::string Old = OldContent(20000, {16390});
  WriteAll(Path, Old);
  SetAtomicWriteFault(TAtomicWriteFault::Create, TAtomicWriteFaultDuration::UntilCleared);
  const bool Written = AppendErrorLogEntry(Path, "entry", true, 16 * 1024);
  SetAtomicWriteFault(TAtomicWriteFault::None);
  EXPECT_TRUE(Written);
  EXPECT_TRUE(ReadAll(Path) == Old.substr(16391) + "entry\r\n");
}

TEST(ErrorLog, AMissingFileIsCreatedAndAnUnwritableOneLosesTheEntry) {
  const std::string Path = ScratchPath("fresh.log");
  std::filesystem::remove(Path);
  EXPECT_TRUE(AppendErrorLogEntry(Path, "first", true, 128 * 1024));
  EXPECT_TRUE(AppendErrorLogEntry(Path, "second", true, 128 * 1024));
  EXPECT_EQ(ReadAll(Path), "first\r\nsecond\r\n");
  EXPECT_FALSE(AppendErrorLogEntry(ScratchPath("no such folder/x.log"), "lost", true, 128 * 1024));
  // A FIFO nobody reads named as the log: the entry is lost at once, the program goes on.
  const std::string Fifo = ScratchPath("fifo.log");
  std::filesystem::remove(Fifo);
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
  auto Appending =
      std::async(std::launch::async, [&] { return AppendErrorLogEntry(Fifo, "lost", true, 128 * 1024); });
  const bool Finished = Appending.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(Finished) << "the entry waits for a reader";
  // Release a waiting writer: a reader comes and goes.
  if (!Finished) ::close(::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK));
  EXPECT_FALSE(Appending.get());
}

// A disk that fills in the middle of an entry: the piece written stays out of the file, or the
// next entry would be glued to it for good. (The process's file size limit stands in for the
// full disk: a write past it is cut short and the next one fails.)
TEST(ErrorLog, AnEntryCutShortByAFullDiskLeavesNoPiece) {
  for (const bool ControlSize : {false, true}) {
    SCOPED_TRACE(ControlSize ? "size controlled" : "no limit");
    const std::string Path = ScratchPath("full.log");
    WriteAll(Path, "old entry\r\n");
    rlimit Old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    Small.rlim_cur = 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool Written =
        AppendErrorLogEntry(Path, "12/15/2026 07:00:09.511  Save picture failed", ControlSize, 128 * 1024);
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    EXPECT_FALSE(Written);
    EXPECT_EQ(ReadAll(Path), "old entry\r\n");
  }
}

}  // namespace
