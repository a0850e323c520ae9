#include "platform/rtl/filesnapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameTime(const timespec& Left, const timespec& Right) {
  return Left.tv_sec == Right.tv_sec && Left.tv_nsec == Right.tv_nsec;
}

bool Before(const timespec& Left, const timespec& Right) {
  return Left.tv_sec < Right.tv_sec || (Left.tv_sec == Right.tv_sec && Left.tv_nsec < Right.tv_nsec);
}

// The file system's clock now: the times of a pipe made for the purpose, which come from the same
// coarse clock as every file's times (and not from the program's clock, which tests set).
bool FileSystemNow(timespec& Now) {
  int Ends[2];
  if (::pipe2(Ends, O_CLOEXEC) != 0) return false;
  struct stat Info {};
  const bool Known = ::fstat(Ends[0], &Info) == 0;
  ::close(Ends[0]);
  ::close(Ends[1]);
  Now = Info.st_ctim;
  return Known;
}

}  // namespace

bool TFileSnapshot::TIdentity::operator==(const TIdentity& Other) const {
  return Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
         SameTime(Modified, Other.Modified) && SameTime(Changed, Other.Changed);
}

TFileSnapshot::TIdentity TFileSnapshot::IdentityOf(const std::string& Path) {
  struct stat Info {};
  TIdentity Identity;
  if (::stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) return Identity;
  Identity.Device = Info.st_dev;
  Identity.Inode = Info.st_ino;
  Identity.Size = Info.st_size;
  Identity.Modified = Info.st_mtim;
  Identity.Changed = Info.st_ctim;
  return Identity;
}

void TFileSnapshot::Take(const std::string& Path) {
  timespec Now{};
  const bool Clocked = FileSystemNow(Now);
  FIdentity = IdentityOf(Path);
  FTrusted = Clocked && FIdentity.Size >= 0 && Before(FIdentity.Changed, Now);
}

bool TFileSnapshot::Unchanged(const std::string& Path) const {
  return FTrusted && IdentityOf(Path) == FIdentity;
}
