#include "tests/childprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

pid_t SpawnTiedChild(const TChildSpawn& Spawn) {
  if (Spawn.Arguments.empty()) return -1;
  // Everything the child needs is made before the fork: between the fork and the exec it may
  // only make system calls.
  std::vector<std::string> Environment = Spawn.Environment;
  if (Environment.empty())
    for (char** Entry = environ; *Entry; ++Entry) Environment.emplace_back(*Entry);
  std::vector<char*> ArgumentPointers, EnvironmentPointers;
  for (const std::string& Argument : Spawn.Arguments)
    ArgumentPointers.push_back(const_cast<char*>(Argument.c_str()));
  ArgumentPointers.push_back(nullptr);
  for (std::string& Entry : Environment) EnvironmentPointers.push_back(Entry.data());
  EnvironmentPointers.push_back(nullptr);

  // A failed exec is told through a pipe closed by a successful one, kept above the numbers
  // the child's descriptors take.
  int Report[2];
  if (pipe2(Report, O_CLOEXEC) != 0) return -1;
  const int Writer = fcntl(Report[1], F_DUPFD_CLOEXEC, 100);
  close(Report[1]);
  if (Writer < 0) {
    close(Report[0]);
    return -1;
  }
  const pid_t Parent = getpid();
  const pid_t Pid = fork();
  if (Pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != Parent) _exit(127);  // the test program ended before the line above
    for (const auto& [Ours, Theirs] : Spawn.Descriptors) {
      if (Ours == Theirs)
        fcntl(Ours, F_SETFD, 0);
      else
        dup2(Ours, Theirs);
    }
    for (const auto& [Number, Path] : Spawn.Files) {
      const int File =
          Number == 0 ? open(Path.c_str(), O_RDONLY) : open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (File >= 0 && File != Number) {
        dup2(File, Number);
        close(File);
      }
    }
    execvpe(ArgumentPointers[0], ArgumentPointers.data(), EnvironmentPointers.data());
    const int Error = errno;
    [[maybe_unused]] const ssize_t Written = write(Writer, &Error, sizeof Error);
    _exit(127);
  }
  close(Writer);
  int Error = 0;
  const bool Failed = Pid < 0 || read(Report[0], &Error, sizeof Error) == ssize_t(sizeof Error);
  close(Report[0]);
  if (Failed) {
    if (Pid > 0) waitpid(Pid, nullptr, 0);
    return -1;
  }
  return Pid;
}
