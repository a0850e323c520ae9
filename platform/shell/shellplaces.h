#pragma once
// Where the shell's folder controls start: the folder a root name stands for, and the places a
// folder tree rooted at the desktop shows at its top (the user's home, the pictures and desktop
// folders the desktop names, and the file system), as a Linux file manager shows them.
//
// The user's folders are read from $XDG_CONFIG_HOME/user-dirs.dirs (lines such as
// XDG_PICTURES_DIR="$HOME/Pictures"); that file is the user's, so the parser takes any bytes and
// keeps only absolute folders or folders under $HOME.

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TShellPlace {
  std::string Caption;
  std::string Path;
  std::string IconName;  // of the icon theme: "user-home", "folder-pictures", "drive-harddisk"
};

// The folder a root stands for: "rfDesktop" and "rfPersonal" the user's home, "rfMyComputer"
// and "rfDrives" the file system's root, an absolute path itself; anything else the home.
std::string RootFolderPath(const std::string& Root);
// The places at the top of a tree rooted at Root: the list above for "rfDesktop", else the one
// folder Root stands for.
std::vector<TShellPlace> RootPlaces(const std::string& Root);
// The user folders of a user-dirs.dirs text: "PICTURES" -> "/home/u/Pictures". Home replaces
// "$HOME".
std::map<std::string, std::string> ParseUserDirs(std::string_view Text, const std::string& Home);
// The icon name of a folder as the desktop draws it: a place's own, else "folder".
std::string FolderIconName(const std::string& Path);
