/*
 * Resolves the folders the shell controls start from. A root name becomes one folder path, and the
 * desktop root becomes a list of places built from HOME, the user's folder file and the file
 * system root. UserDirs reads that file from the config folder, with a size cap, and hands the
 * text to ParseUserDirs, which turns each well-formed line into a name-to-path entry.
 * FolderIconName reads the same file again on every call and matches a path against the named
 * folders.
 */
#include "platform/shell/shellplaces.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/rtl/atomicfile.h"
#include "platform/shell/desktopapps.h"
#include "platform/shell/shellfolder.h"

namespace {

constexpr size_t MaxUserDirsBytes = 64 * 1024;

// HOME counts only when it holds an absolute path; unset, empty or relative values give the file
// system root.
std::string Home() {
  const char* Value = std::getenv("HOME");
  return Value && *Value == '/' ? NormalFolderPath(Value) : std::string("/");
}

bool IsFolder(const std::string& Path) {
  struct stat Info {};
  return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

std::map<std::string, std::string> UserDirs() {
  std::string Text;
  const std::string Config = ConfigHomeFolder();
  // Any failure, whether there is no config folder or the read returns anything but Read, gives an
  // empty map, so callers fall back to their defaults.
  if (Config.empty() ||
      ReadFileContent(Config + "/user-dirs.dirs", Text, MaxUserDirsBytes) != TFileReadResult::Read)
    return {};
  return ParseUserDirs(Text, Home());
}

}  // namespace

std::map<std::string, std::string> ParseUserDirs(std::string_view Text, const std::string& HomeFolder) {
  std::map<std::string, std::string> Folders;
  size_t Start = 0;
  // Parsing stops once 64 names are held; a duplicate name only overwrites its entry, so it never
  // adds to the count.
  while (Start < Text.size() && Folders.size() < 64) {
    size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Line = Text.substr(Start, End - Start);
    Start = End + 1;
    // XDG_<NAME>_DIR="value", where value is "$HOME/..." or an absolute path.
    if (Line.substr(0, 4) != "XDG_") continue;
    const size_t Equals = Line.find('=');
    // Equals must be at least 8 so "XDG_" and "_DIR" cannot overlap: in XDG_PICTURES_DIR= Equals
    // is 16, and the name is the 8 characters from index 4, PICTURES; XDG__DIR= gives an empty
    // name, dropped below.
    if (Equals == std::string_view::npos || Equals < 8 || Line.substr(Equals - 4, 4) != "_DIR") continue;
    const std::string Name(Line.substr(4, Equals - 8));
    std::string_view Value = Line.substr(Equals + 1);
    if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"') continue;
    Value = Value.substr(1, Value.size() - 2);
    std::string Path;
    // $HOME is replaced only as a prefix, so "$HOME/Pictures" becomes HomeFolder + "/Pictures"; a
    // value that neither starts with $HOME nor is absolute is skipped.
    if (Value.substr(0, 5) == "$HOME")
      Path = HomeFolder + std::string(Value.substr(5));
    else if (!Value.empty() && Value.front() == '/')
      Path = std::string(Value);
    else
      continue;
    // A path with an embedded NUL is dropped, because paths end up in C calls such as stat that
    // would stop at the NUL.
    if (Name.empty() || Path.find('\0') != std::string::npos) continue;
    Folders[Name] = NormalFolderPath(Path);
  }
  return Folders;
}

std::string RootFolderPath(const std::string& Root) {
  if (Root == "rfMyComputer" || Root == "rfDrives") return "/";
  if (!Root.empty() && Root.front() == '/') return NormalFolderPath(Root);
  // Any other name that is not absolute, the empty string included, gives the home folder.
  return Home();
}

std::vector<TShellPlace> RootPlaces(const std::string& Root) {
  if (Root != "rfDesktop") {
    const std::string Path = RootFolderPath(Root);
    return {TShellPlace{DisplayNameOf(Path), Path, FolderIconName(Path)}};
  }
  // Home comes first and the file system root last. A named folder that is missing from the user
  // file falls back to home plus its usual name, for example /home/u/Videos.
  const std::string HomeFolder = Home();
  std::vector<TShellPlace> Places{{"Home", HomeFolder, "user-home"}};
  const std::map<std::string, std::string> Dirs = UserDirs();
  auto Add = [&](const char* Key, const char* Fallback, const char* Caption, const char* Icon) {
    auto Found = Dirs.find(Key);
    const std::string Path = Found != Dirs.end() ? Found->second : HomeFolder + Fallback;
    // A folder equal to home is skipped so Home is not listed twice, and a folder missing on disk
    // is left out.
    if (Path != HomeFolder && IsFolder(Path)) Places.push_back(TShellPlace{Caption, Path, Icon});
  };
  Add("DESKTOP", "/Desktop", "Desktop", "user-desktop");
  Add("PICTURES", "/Pictures", "Pictures", "folder-pictures");
  Add("VIDEOS", "/Videos", "Videos", "folder-videos");
  Places.push_back(TShellPlace{"File System", "/", "drive-harddisk"});
  return Places;
}

std::string FolderIconName(const std::string& Path) {
  // The root and home are checked before the user file is read; a path listed under a name not
  // handled below, or matching nothing, gives "folder".
  if (Path == "/") return "drive-harddisk";
  if (Path == Home()) return "user-home";
  const std::map<std::string, std::string> Dirs = UserDirs();
  for (const auto& [Name, Folder] : Dirs)
    if (Folder == Path) {
      if (Name == "DESKTOP") return "user-desktop";
      if (Name == "PICTURES") return "folder-pictures";
      if (Name == "VIDEOS") return "folder-videos";
      if (Name == "DOCUMENTS") return "folder-documents";
      if (Name == "DOWNLOAD") return "folder-download";
      if (Name == "MUSIC") return "folder-music";
    }
  return "folder";
}
