#include "platform/user/filesizesignal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// What a child process that writes past its file-size limit ends with: the exit code it chose
// (0: the write failed with EFBIG and the child went on), or the signal that ended it.
struct TChildEnd {
  bool Signalled;
  int Code;
};

TChildEnd WritePastLimitInChild(const std::string& Path, bool Ignore) {
  const pid_t Child = fork();
  if (Child == 0) {
    if (Ignore) IgnoreFileSizeLimitSignal();
    const rlimit Limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &Limit) != 0) _exit(10);
    const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (File < 0) _exit(11);
    static char Bytes[16384];
    // The first write is cut at the limit; the next one is refused.
    const ssize_t First = write(File, Bytes, sizeof Bytes);
    const ssize_t Second = write(File, Bytes, sizeof Bytes);
    const int Error = errno;
    close(File);
    _exit(First == 4096 && Second < 0 && Error == EFBIG ? 0 : 12);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  if (WIFSIGNALED(Status)) return {true, WTERMSIG(Status)};
  return {false, WEXITSTATUS(Status)};
}

}  // namespace

// A user's file-size limit makes a write fail, as a full disk does; it does not end the program.
TEST(SignalsTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  char Folder[] = "/tmp/korcam-fsize-XXXXXX";
  ASSERT_NE(mkdtemp(Folder), nullptr);
  const std::string Path = std::string(Folder) + "/big";
  // Without it, the signal ends the writer: the fault this guards against.
  const TChildEnd Default = WritePastLimitInChild(Path, false);
  EXPECT_TRUE(Default.Signalled);
  EXPECT_EQ(Default.Code, SIGXFSZ);
  const TChildEnd Ignored = WritePastLimitInChild(Path, true);
  EXPECT_FALSE(Ignored.Signalled) << "ended by signal " << Ignored.Code;
  EXPECT_EQ(Ignored.Code, 0);
  unlink(Path.c_str());
  rmdir(Folder);
}
