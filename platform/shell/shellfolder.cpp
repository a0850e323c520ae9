/*
 * Works on plain path strings: NormalFolderPath makes an absolute path by name only, and
 * ParentFolderOf, IsPathWithin and the folder entries build on that form. A TShellFolder is filled
 * by stat when made and on Refresh, and works out its type only when first asked. ReadFolder
 * builds one TShellFolder per name it keeps; SortFolderEntries orders such a list, and
 * HasSubFolders answers without reading a whole folder.
 */
#include "platform/shell/shellfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"
#include "platform/shell/mimetypes.h"

namespace fs = std::filesystem;

namespace {

bool IsHiddenName(const std::string& Name) {
  // An empty name is not hidden.
  return !Name.empty() && Name[0] == '.';
}

std::string LastPart(const std::string& Path) {
  // The root has nothing after its slash, so it is its own name.
  if (Path == "/") return Path;
  const size_t Slash = Path.find_last_of('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

}  // namespace

std::string DisplayNameOf(const std::string& Path) {
  const std::string Name = LastPart(Path);
  // Only invalid UTF-8 goes through UTF-32 and back; the path passed in keeps its bytes.
  return Utf8IsValid(Name) ? Name : Utf32ToUtf8(Utf8ToUtf32(Name));
}

std::string ParentFolderOf(const std::string& Path) {
  const std::string Normal = NormalFolderPath(Path);
  const size_t Slash = Normal.find_last_of('/');
  // No slash, or only the leading one as in "/a", gives the root; "/a/b" gives "/a".
  if (Slash == std::string::npos || Slash == 0) return "/";
  return Normal.substr(0, Slash);
}

bool IsPathWithin(const std::string& Path, const std::string& Folder) {
  if (Folder == "/") return true;
  // "/a/bc" against "/a/b" matches the prefix, but 'c' follows it, not '/', so it is not within.
  return Path == Folder || (Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 &&
                            Path[Folder.size()] == '/');
}

std::string NormalFolderPath(const std::string& Path) {
  std::string Absolute = Path;
  if (Absolute.empty() || Absolute[0] != '/') {
    std::error_code Error;
    const fs::path Current = fs::current_path(Error);
    // If the current folder cannot be found, the path is taken from the root.
    Absolute = (Error ? std::string("/") : Current.string()) + "/" + Absolute;
  }
  std::vector<std::string> Parts;
  size_t Start = 0;
  // The bound is inclusive so the part after the last slash is read. "/a/./b/../c/" gives the
  // parts a and c, so "/a/c"; a ".." at the root is dropped.
  while (Start <= Absolute.size()) {
    size_t End = Absolute.find('/', Start);
    if (End == std::string::npos) End = Absolute.size();
    const std::string Part = Absolute.substr(Start, End - Start);
    if (Part == "..") {
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Part.empty() && Part != ".") {
      Parts.push_back(Part);
    }
    Start = End + 1;
  }
  std::string Result;
  for (const std::string& Part : Parts) Result += "/" + Part;
  return Result.empty() ? "/" : Result;
}

TShellFolder::TShellFolder(const std::string& Path) : FPathName(NormalFolderPath(Path)) {
  FDisplayName = DisplayNameOf(FPathName);
  Refresh();
}

bool TShellFolder::Refresh() {
  struct stat Info {};
  // A link is judged by what it points at; one that points nowhere (or round a loop) is a file.
  if (::stat(FPathName.c_str(), &Info) != 0) {
    FIsFolder = false;
    FSize = 0;
    // True for a path that exists itself, such as a dangling link; false for a missing one. The
    // modified time and cached type keep their former values.
    return ::lstat(FPathName.c_str(), &Info) == 0;
  }
  FIsFolder = S_ISDIR(Info.st_mode);
  // A negative size from stat is taken as 0.
  FSize = FIsFolder ? 0 : uint64_t(std::max<off_t>(0, Info.st_size));
  FModifiedSeconds = int64_t(Info.st_mtim.tv_sec);
  FMimeType.clear();
  return true;
}

const std::string& TShellFolder::MimeType() const {
  if (FMimeType.empty())
    FMimeType = FIsFolder ? std::string(FolderMimeType) : MimeTypeOfName(LastPart(FPathName));
  return FMimeType;
}

bool ReadFolder(const std::string& Folder, TFolderContent Content, std::vector<TShellFolder>& Entries,
                std::string& Error) {
  Entries.clear();
  Error.clear();
  const std::string Base = NormalFolderPath(Folder);
  std::error_code Code;
  fs::directory_iterator Walk(Base, Code);
  if (Code) {
    Error = Code.message();
    return false;
  }
  // Keeps the root from giving "//name".
  const std::string Prefix = Base == "/" ? "/" : Base + "/";
  for (const fs::directory_iterator End; Walk != End; Walk.increment(Code)) {
    if (Code) {
      // A folder that fails part way (removed, a bad disk) keeps what was read so far.
      Error = Code.message();
      break;
    }
    const std::string Name = Walk->path().filename().string();
    if (IsHiddenName(Name) && !Includes(Content, TFolderContent::Hidden)) continue;
    TShellFolder Entry(Prefix + Name);
    struct stat Info {};
    // IsFolder was decided by the constructor's stat, which follows links. This lstat only drops
    // names that are gone, so a dangling link stays as a file.
    if (::lstat(Entry.PathName().c_str(), &Info) != 0) continue;  // gone meanwhile
    if (Entry.IsFolder() ? !Includes(Content, TFolderContent::Folders)
                         : !Includes(Content, TFolderContent::NonFolders))
      continue;
    Entries.push_back(std::move(Entry));
  }
  // Also true after a break part way, with Error holding the reason beside the entries read.
  return true;
}

void SortFolderEntries(std::vector<TShellFolder>& Entries) {
  std::stable_sort(Entries.begin(), Entries.end(), [](const TShellFolder& A, const TShellFolder& B) {
    if (A.IsFolder() != B.IsFolder()) return A.IsFolder();
    const int Order = AnsiCompareText(A.DisplayName(), B.DisplayName());
    if (Order != 0) return Order < 0;
    // Equal names fall back to the path's bytes, so the result does not depend on reading order.
    return A.PathName() < B.PathName();
  });
}

bool HasSubFolders(const std::string& Folder, TFolderContent Content) {
  std::error_code Code;
  fs::directory_iterator Walk(Folder, Code);
  // A folder that cannot be opened, or fails part way, counts as having no sub-folder.
  if (Code) return false;
  // A folder of very many files is not walked to its end only to learn it has no sub-folder:
  // the type the directory entry gives is enough, and a link is looked at only when it is one.
  for (const fs::directory_iterator End; Walk != End; Walk.increment(Code)) {
    if (Code) return false;
    const std::string Name = Walk->path().filename().string();
    if (IsHiddenName(Name) && !Includes(Content, TFolderContent::Hidden)) continue;
    std::error_code Kind;
    // is_directory follows links, so a link to a folder counts; the error-code form gives false
    // instead of throwing.
    if (Walk->is_directory(Kind)) return true;
  }
  return false;
}
