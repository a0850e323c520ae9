#include "platform/rtl/atomicfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/rtl/unicode.h"

namespace fs = std::filesystem;

namespace {

std::atomic<TAtomicWriteFault> PendingFault{TAtomicWriteFault::None};
std::atomic<bool> FaultLasts{false};
std::atomic<bool> SyncEnabled{true};

bool TakeFault(TAtomicWriteFault Step) {
  if (FaultLasts) return PendingFault == Step;
  TAtomicWriteFault Expected = Step;
  return PendingFault.compare_exchange_strong(Expected, TAtomicWriteFault::None);
}

std::string Reason(int Error) {
  return std::error_code(Error, std::generic_category()).message();
}

bool WriteAll(int Handle, std::string_view Content) {
  size_t Done = 0;
  while (Done < Content.size()) {
    ssize_t Put = ::write(Handle, Content.data() + Done, Content.size() - Done);
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) {
      if (Put == 0) errno = EIO;
      return false;
    }
    Done += static_cast<size_t>(Put);
  }
  return true;
}

}  // namespace

int OpenRegularFile(const std::string& Path, int Flags) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer: the kind of file is learnt first.
  const int Handle = ::open(Path.c_str(), Flags | O_NONBLOCK | O_CLOEXEC);
  if (Handle < 0) return -1;
  struct stat Info {};
  int Error = 0;
  if (fstat(Handle, &Info) != 0)
    Error = errno;
  else if (S_ISDIR(Info.st_mode))
    Error = EISDIR;
  else if (!S_ISREG(Info.st_mode))
    Error = EINVAL;
  else if (const int Status = fcntl(Handle, F_GETFL);
           Status < 0 || fcntl(Handle, F_SETFL, Status & ~O_NONBLOCK) < 0)
    Error = errno;
  if (Error == 0) return Handle;
  ::close(Handle);
  errno = Error;
  return -1;
}

TFileReadResult ReadFileContent(const std::string& Path, std::string& Content, size_t MaxBytes) {
  Content.clear();
  const int Handle = OpenRegularFile(Path, O_RDONLY);
  if (Handle < 0)
    return errno == ENOENT || errno == ENOTDIR ? TFileReadResult::Missing : TFileReadResult::Failed;
  struct stat Info {};
  if (fstat(Handle, &Info) != 0 || uint64_t(Info.st_size) > MaxBytes) {
    ::close(Handle);
    return TFileReadResult::Failed;
  }
  Content.reserve(static_cast<size_t>(Info.st_size));
  char Chunk[65536];
  for (;;) {
    ssize_t Got = ::read(Handle, Chunk, sizeof Chunk);
    if (Got < 0 && errno == EINTR) continue;
    // A file that grows past the limit while it is read fails as one that was too big.
    if (Got < 0 || Content.size() + static_cast<size_t>(std::max<ssize_t>(Got, 0)) > MaxBytes) {
      ::close(Handle);
      Content.clear();
      return TFileReadResult::Failed;
    }
    if (Got == 0) break;
    Content.append(Chunk, static_cast<size_t>(Got));
  }
  ::close(Handle);
  return TFileReadResult::Read;
}

void SetAtomicWriteFault(TAtomicWriteFault Fault, TAtomicWriteFaultDuration Duration) {
  FaultLasts = Duration == TAtomicWriteFaultDuration::UntilCleared;
  PendingFault = Fault;
}

void SetAtomicWriteSync(bool Enabled) {
  SyncEnabled = Enabled;
}

namespace {

// What a link points at, not the link: that is the file to replace.
fs::path ReplacedFile(const std::string& Path) {
  fs::path Target(Path);
  std::error_code Code;
  if (fs::is_symlink(Target, Code)) {
    fs::path Resolved = fs::weakly_canonical(Target, Code);
    if (!Code) Target = Resolved;
  }
  return Target;
}

// WriteFileAtomically; FolderRefused tells a failure to make the new file beside the target
// because the folder may not be written into.
bool WriteBeside(const std::string& Path, std::string_view Content, std::string* Error, bool& FolderRefused) {
  FolderRefused = false;
  auto Fail = [&](const std::string& What) {
    if (Error) *Error = What;
    return false;
  };
  if (Path.empty()) return Fail("no file name");

  const fs::path Target = ReplacedFile(Path);
  fs::path Folder = Target.parent_path();
  if (Folder.empty()) Folder = ".";

  struct stat Existing {};
  bool Exists = ::stat(Target.c_str(), &Existing) == 0;
  if (Exists && !S_ISREG(Existing.st_mode)) return Fail("not a regular file");

  // A name of our own beside the target; O_EXCL keeps us off anybody else's file. Errors give the
  // reason alone: the caller names the file it asked for (the temporary name means nothing to
  // whoever reads the message, and a caller's message naming the file twice reads badly).
  static std::atomic<unsigned> Counter{0};
  std::string TempName;
  int Handle = -1;
  if (TakeFault(TAtomicWriteFault::Create)) {
    FolderRefused = true;
    return Fail(Reason(EACCES));
  }
  for (int Attempt = 0; Attempt < 100 && Handle < 0; ++Attempt) {
    TempName = TemporaryNameBeside(Target.string(), std::to_string(Counter++));
    Handle = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Exists ? 0600 : 0666);
    if (Handle < 0 && errno != EEXIST) {
      FolderRefused = errno == EACCES || errno == EPERM;
      return Fail(Reason(errno));
    }
  }
  if (Handle < 0) return Fail("no free temporary name");

  auto Abandon = [&](const std::string& What) {
    if (Handle >= 0) ::close(Handle);
    ::unlink(TempName.c_str());
    return Fail(What);
  };
  if (Exists) {
    // Keep the old file's permissions (and, when allowed, its owner).
    (void)::fchmod(Handle, Existing.st_mode & 07777);
    if (Existing.st_uid != ::geteuid() || Existing.st_gid != ::getegid())
      (void)::fchown(Handle, Existing.st_uid, Existing.st_gid);
  }
  if (TakeFault(TAtomicWriteFault::Write)) {
    (void)WriteAll(Handle, Content.substr(0, Content.size() / 2));
    return Abandon(Reason(ENOSPC));
  }
  if (!WriteAll(Handle, Content)) return Abandon(Reason(errno));
  if (TakeFault(TAtomicWriteFault::Sync)) return Abandon(Reason(EIO));
  if (SyncEnabled && ::fsync(Handle) != 0) return Abandon(Reason(errno));
  int Closed = ::close(Handle);
  Handle = -1;
  if (Closed != 0) return Abandon(Reason(errno));
  if (TakeFault(TAtomicWriteFault::Rename)) return Abandon(Reason(EACCES));
  if (::rename(TempName.c_str(), Target.c_str()) != 0) return Abandon(Reason(errno));

  // Make the new name itself durable.
  int FolderHandle = SyncEnabled ? ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (FolderHandle >= 0) {
    (void)::fsync(FolderHandle);
    ::close(FolderHandle);
  }
  return true;
}

// Rewrites the existing file's bytes where they are.
bool RewriteInPlace(const std::string& Path, std::string_view Content, std::string* Error) {
  auto Fail = [&](int Code) {
    if (Error) *Error = Reason(Code);
    return false;
  };
  const int Handle = OpenRegularFile(ReplacedFile(Path).string(), O_WRONLY);
  if (Handle < 0) return Fail(errno);
  auto Abandon = [&](int Code) {
    ::close(Handle);
    return Fail(Code);
  };
  // The room before the first byte changes: a file system that cannot say (no such call) is
  // written all the same.
  if (!Content.empty() && ::fallocate(Handle, FALLOC_FL_KEEP_SIZE, 0, off_t(Content.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return Abandon(errno);
  if (::lseek(Handle, 0, SEEK_SET) != 0 || !WriteAll(Handle, Content) ||
      ::ftruncate(Handle, off_t(Content.size())) != 0 || (SyncEnabled && ::fsync(Handle) != 0))
    return Abandon(errno);
  if (::close(Handle) != 0) return Fail(errno);
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& Path, std::string_view Content, std::string* Error) {
  bool FolderRefused = false;
  return WriteBeside(Path, Content, Error, FolderRefused);
}

bool ReplaceFileContent(const std::string& Path, std::string_view Content, std::string* Error) {
  bool FolderRefused = false;
  if (WriteBeside(Path, Content, Error, FolderRefused)) return true;
  // Only the folder's refusal is worth the rewrite (a full disk or a vanished folder fails it
  // too), and only of a file that is there: the refusal is then the reason to give.
  struct stat Existing {};
  if (!FolderRefused || ::stat(ReplacedFile(Path).c_str(), &Existing) != 0) return false;
  return RewriteInPlace(Path, Content, Error);
}

bool IsReadOnlyFile(const std::string& Path) {
  struct stat Status {};
  return ::stat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && !(Status.st_mode & 0222);
}

std::string TemporaryNameBeside(const std::string& Path, const std::string& Tag) {
  const fs::path Target(Path);
  fs::path Folder = Target.parent_path();
  if (Folder.empty()) Folder = ".";
  std::string Name = Target.filename().string();
  const std::string Suffix = ".tmp-" + std::to_string(::getpid()) + "-" + Tag;
  // A folder entry holds at most 255 bytes, and the target's name may take them all: a longer
  // name is cut on a character's boundary and ends in a digest of the whole, so that two long
  // names that begin alike keep temporary names of their own.
  constexpr size_t MaxEntry = 255, DigestLength = 9;
  if (1 + Name.size() + Suffix.size() > MaxEntry && MaxEntry > 1 + Suffix.size() + DigestLength) {
    char Digest[DigestLength + 1];
    std::snprintf(Digest, sizeof Digest, "~%08x", unsigned(std::hash<std::string>{}(Name)&0xFFFFFFFFu));
    Name = std::string(Utf8TruncateBytes(Name, MaxEntry - 1 - Suffix.size() - DigestLength)) + Digest;
  }
  return (Folder / ("." + Name + Suffix)).string();
}

int RemoveStaleTemporaryFiles(const std::string& Folder) {
  int Removed = 0;
  std::error_code Code;
  for (fs::directory_iterator Entry(Folder, Code), End; !Code && Entry != End; Entry.increment(Code)) {
    const std::string Name = Entry->path().filename().string();
    // ".<name>.tmp-<pid>-<tag>": the process number sits between ".tmp-" and the next "-".
    if (Name.size() < 2 || Name[0] != '.') continue;
    const size_t Mark = Name.rfind(".tmp-");
    if (Mark == std::string::npos || Mark == 0) continue;
    const size_t Digits = Mark + 5, Dash = Name.find('-', Digits);
    if (Dash == std::string::npos || Dash == Digits || Dash - Digits > 9) continue;
    if (!std::all_of(Name.begin() + Digits, Name.begin() + Dash, [](char C) { return C >= '0' && C <= '9'; }))
      continue;
    const pid_t Owner = pid_t(std::stol(Name.substr(Digits, Dash - Digits)));
    // A process that runs (this one, or another copy of the program) may still rename it.
    if (Owner == ::getpid() || ::kill(Owner, 0) == 0 || errno == EPERM) continue;
    std::error_code Ignored;
    if (Entry->is_regular_file(Ignored) && fs::remove(Entry->path(), Ignored)) ++Removed;
  }
  return Removed;
}
