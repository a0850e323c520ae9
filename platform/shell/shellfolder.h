#pragma once
// The entries the shell's folder controls show: the files and sub-folders of a folder, read
// with std::filesystem, each with its full path, the name shown for it, whether it is a folder,
// its size, its modification time and its type.
//
// Folders hold what other programs put there, so reading never trusts them: a folder that
// cannot be read answers with the reason and no entries; a name that is not valid UTF-8 is shown
// with U+FFFD for its bad bytes while its path keeps the bytes, so the file can still be opened,
// deleted or entered; an entry that vanishes while it is read is left out; a link that points
// nowhere, or round in a loop, is a file (never a folder to enter).

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// What a folder listing holds (the class library's object types).
enum class TFolderContent : uint8_t { Folders = 1, NonFolders = 2, Hidden = 4 };
constexpr TFolderContent operator|(TFolderContent A, TFolderContent B) {
  return TFolderContent(uint8_t(A) | uint8_t(B));
}
constexpr bool Includes(TFolderContent Set, TFolderContent Part) {
  return (uint8_t(Set) & uint8_t(Part)) != 0;
}

class TShellFolder {
 public:
  TShellFolder() = default;
  // The entry for Path as it is now on the disk (a missing path gives a file entry of size 0).
  explicit TShellFolder(const std::string& Path);

  // The full path, without a trailing "/" (the root is "/").
  const std::string& PathName() const { return FPathName; }
  // The last part of the path as text (the root: "/"); a place's own caption when set.
  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value) { FDisplayName = Value; }
  bool IsFolder() const { return FIsFolder; }
  // Bytes of a file (0 for a folder).
  uint64_t Size() const { return FSize; }
  // Seconds since 1970 of the last change, and the nanoseconds beyond them.
  int64_t ModifiedSeconds() const { return FModifiedSeconds; }
  // The type ("inode/directory", "image/jpeg", "application/octet-stream").
  const std::string& MimeType() const;
  // Depth in a folder tree (0: a root of the tree); kept for the tree's entries.
  int Level() const { return FLevel; }
  void SetLevel(int Value) { FLevel = Value; }

  // Fills the entry from the file system; false when the path does not exist.
  bool Refresh();

 private:
  std::string FPathName;
  std::string FDisplayName;
  bool FIsFolder = false;
  uint64_t FSize = 0;
  int64_t FModifiedSeconds = 0;
  int FLevel = 0;
  mutable std::string FMimeType;
};

// The parent folder of a path ("/" for "/" and for the folders just under it).
std::string ParentFolderOf(const std::string& Path);
// Path without trailing "/" and with "." and ".." parts resolved by name (no links followed);
// a relative path is taken from the current folder.
std::string NormalFolderPath(const std::string& Path);
// Whether Path is Folder or lies below it, both normal paths ("/a/bc" does not lie below "/a/b").
bool IsPathWithin(const std::string& Path, const std::string& Folder);
// The name shown for a path's last part: valid UTF-8, bad bytes as U+FFFD.
std::string DisplayNameOf(const std::string& Path);

// Reads the entries of Folder. False with Error set when the folder cannot be read (Entries is
// then empty); entries that cannot be looked at are left out.
bool ReadFolder(const std::string& Folder, TFolderContent Content, std::vector<TShellFolder>& Entries,
                std::string& Error);
// Folders first, then by name as a reader sorts it (case folded, digits as they stand).
void SortFolderEntries(std::vector<TShellFolder>& Entries);
// Whether Folder holds at least one sub-folder (that is not hidden unless Content says so).
bool HasSubFolders(const std::string& Folder, TFolderContent Content);
