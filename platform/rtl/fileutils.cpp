/*
 * Gives the class library's file and path helpers over POSIX calls and std::filesystem. The
 * existence, size, time, create, delete and rename helpers each ask the file system once per path,
 * and answer false, -1 or an empty string for an empty name without a system call;
 * ForceDirectories instead raises EInOutError on an empty name. The Extract..., ChangeFileExt and
 * delimiter helpers only split strings around PathDelim and never touch the disk.
 */
#include "platform/rtl/fileutils.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/rtl/datetime.h"
#include "platform/rtl/rtlconsts.h"

namespace {

// An empty path fails here without calling stat; stat follows symbolic links, so a link reports
// its target.
bool StatPath(const std::string& Path, struct stat& Info) {
  return !Path.empty() && ::stat(Path.c_str(), &Info) == 0;
}

// The byte offset just past the last "/", 0 without one.
size_t NameStart(const std::string& FileName) {
  const size_t Slash = FileName.rfind(PathDelim);
  return Slash == std::string::npos ? 0 : Slash + 1;
}

}  // namespace

bool FileExists(const std::string& FileName) {
  struct stat Info;
  // Anything that is not a directory counts, devices and pipes included; a link to a folder counts
  // as a folder.
  return StatPath(FileName, Info) && !S_ISDIR(Info.st_mode);
}

bool DirectoryExists(const std::string& Directory) {
  struct stat Info;
  return StatPath(Directory, Info) && S_ISDIR(Info.st_mode);
}

bool CreateDir(const std::string& Dir) {
  // Fails when the folder already exists or its parent is missing; the 0777 mode is narrowed by
  // the process umask.
  return !Dir.empty() && ::mkdir(Dir.c_str(), 0777) == 0;
}

bool ForceDirectories(const std::string& Dir) {
  if (Dir.empty()) throw EInOutError(SCannotCreateDir);
  const std::string Path = ExcludeTrailingPathDelimiter(Dir);
  // The root "/" stays "/" after ExcludeTrailingPathDelimiter and exists, which ends the
  // recursion.
  if (Path.empty() || DirectoryExists(Path)) return true;
  const std::string Parent = ExtractFileDir(Path);
  // Stop at the root or at a relative name without a folder part.
  if (!Parent.empty() && Parent != Path && !ForceDirectories(Parent)) return false;
  // The DirectoryExists check covers a folder that another process created between the check above
  // and mkdir.
  return CreateDir(Path) || DirectoryExists(Path);
}

bool RemoveDir(const std::string& Dir) {
  return !Dir.empty() && ::rmdir(Dir.c_str()) == 0;
}

bool DeleteFile(const std::string& FileName) {
  struct stat Info;
  // lstat, unlike stat, does not follow links, so a link is removed itself and a link to a folder
  // is not refused as a folder.
  if (FileName.empty() || ::lstat(FileName.c_str(), &Info) != 0 || S_ISDIR(Info.st_mode)) return false;
  return ::unlink(FileName.c_str()) == 0;
}

bool RenameFile(const std::string& OldName, const std::string& NewName) {
  if (OldName.empty() || NewName.empty()) return false;
  // RENAME_NOREPLACE makes the rename fail with EEXIST instead of overwriting an existing NewName.
  if (::renameat2(AT_FDCWD, OldName.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check first.
  struct stat Info;
  // This check and the rename below are two steps, so a file created between them can still be
  // overwritten.
  if (::lstat(NewName.c_str(), &Info) == 0) return false;
  return ::rename(OldName.c_str(), NewName.c_str()) == 0;
}

int64_t FileSize(const std::string& FileName) {
  struct stat Info;
  // -1 for a missing path and for a folder.
  if (!StatPath(FileName, Info) || S_ISDIR(Info.st_mode)) return -1;
  return static_cast<int64_t>(Info.st_size);
}

TDateTime FileDateTime(const std::string& FileName) {
  struct stat Info;
  if (!StatPath(FileName, Info)) return -1;
  struct tm Local;
  const time_t Seconds = Info.st_mtim.tv_sec;
  if (::localtime_r(&Seconds, &Local) == nullptr) return -1;
  TDateTime Value;
  // tm_year counts from 1900 and tm_mon from 0; a leap second 60 is held at 59, which
  // TryEncodeDateTime accepts, and nanoseconds become 0..999 ms.
  if (!TryEncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min,
                         std::min(Local.tm_sec, 59), static_cast<int>(Info.st_mtim.tv_nsec / 1000000), Value))
    return -1;
  return Value;
}

std::string ExtractFilePath(const std::string& FileName) {
  // Keeps the trailing delimiter: "/a/b.txt" gives "/a/", and "b.txt" gives "".
  return FileName.substr(0, NameStart(FileName));
}

std::string ExtractFileDir(const std::string& FileName) {
  const size_t Start = NameStart(FileName);
  if (Start == 0) return std::string();
  // The root keeps its "/".
  if (Start == 1) return "/";
  // "/a/b.txt" gives "/a", without the delimiter that ExtractFilePath keeps.
  return FileName.substr(0, Start - 1);
}

std::string ExtractFileName(const std::string& FileName) {
  return FileName.substr(NameStart(FileName));
}

std::string ExtractFileExt(const std::string& FileName) {
  const size_t Start = NameStart(FileName);
  const size_t Dot = FileName.rfind('.');
  // A dot in the folder part is ignored: "/a.d/b" has no extension, and "x.tar.gz" gives ".gz".
  if (Dot == std::string::npos || Dot < Start) return std::string();
  return FileName.substr(Dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
  const size_t Start = NameStart(FileName);
  const size_t Dot = FileName.rfind('.');
  // Extension replaces everything from the last dot and carries its own dot: ("a.txt", ".bak")
  // gives "a.bak".
  const size_t End = (Dot == std::string::npos || Dot < Start) ? FileName.size() : Dot;
  return FileName.substr(0, End) + Extension;
}

std::string IncludeTrailingPathDelimiter(const std::string& Path) {
  return !Path.empty() && Path.back() == PathDelim ? Path : Path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& Path) {
  // One delimiter goes, as in the class library; the root keeps its own.
  if (Path.size() > 1 && Path.back() == PathDelim) return Path.substr(0, Path.size() - 1);
  return Path;
}

bool IsPathDelimiter(const std::string& S, int Index) {
  // Index is 1-based, as in the class library: ("a/b", 2) is true.
  return Index >= 1 && static_cast<size_t>(Index) <= S.size() && S[Index - 1] == PathDelim;
}

std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return std::string();
  std::error_code Error;
  // Relative names are resolved against the current folder; on error the name comes back
  // unchanged.
  const std::filesystem::path Absolute = std::filesystem::absolute(FileName, Error);
  if (Error) return FileName;
  // lexically_normal removes "." and ".." by text alone, without asking the disk or following
  // links.
  std::string Result = Absolute.lexically_normal().string();
  // A name that ends with "/" (or "/." and "/..") names a folder; keep that shape, but never
  // leave a "/" after a file name that did not have one.
  if (Result.size() > 1 && Result.back() == PathDelim && FileName.back() != PathDelim) Result.pop_back();
  return Result;
}

std::string GetCurrentDir() {
  std::error_code Error;
  const std::filesystem::path Current = std::filesystem::current_path(Error);
  // An empty string when the current folder cannot be read, for example after it was deleted.
  return Error ? std::string() : Current.string();
}

bool SetCurrentDir(const std::string& Dir) {
  return !Dir.empty() && ::chdir(Dir.c_str()) == 0;
}
