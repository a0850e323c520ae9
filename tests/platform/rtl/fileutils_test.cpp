/*
 * Tests the file-name helpers, which split names at the last / and the last dot. It also tests the
 * file-system calls for folders, sizes, times, renaming and deletion. Each test that touches the
 * disk works inside a TTempFolder and builds its paths with File, many of them Cyrillic, so UTF-8
 * names are exercised throughout.
 */
#include "platform/rtl/fileutils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/datetime.h"
#include "tests/platform/rtl/temp_folder.h"

namespace {

// ExtractFilePath keeps the trailing slash, and ExtractFileDir drops it except at the root. The
// extension starts at the last dot of the name part only, so a dot in a folder name gives none,
// and a hidden file's whole name is its extension.
TEST(FileNameParts, SplitsAtTheLastSlashAndTheLastDot) {
  struct TCase {
    const char* Name;
    const char* FileName;
    const char *Path, *Dir, *FileOnly, *Ext;
  };
  const TCase Cases[] = {
      {"full path", "/home/u/pic.jpg", "/home/u/", "/home/u", "pic.jpg", ".jpg"},
      {"Cyrillic folder and name", "/home/u/Фото/снимок.jpeg", "/home/u/Фото/", "/home/u/Фото", "снимок.jpeg",
       ".jpeg"},
      {"two dots", "a/b.tar.gz", "a/", "a", "b.tar.gz", ".gz"},
      {"no extension", "/x/readme", "/x/", "/x", "readme", ""},
      {"dot in a folder name only", "/x.d/readme", "/x.d/", "/x.d", "readme", ""},
      {"no folder part", "pic.jpg", "", "", "pic.jpg", ".jpg"},
      {"hidden file", "/x/.ini", "/x/", "/x", ".ini", ".ini"},
      {"trailing slash", "/x/y/", "/x/y/", "/x/y", "", ""},
      {"root file", "/pic", "/", "/", "pic", ""},
      {"empty", "", "", "", "", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ExtractFilePath(Case.FileName), Case.Path);
    EXPECT_EQ(ExtractFileDir(Case.FileName), Case.Dir);
    EXPECT_EQ(ExtractFileName(Case.FileName), Case.FileOnly);
    EXPECT_EQ(ExtractFileExt(Case.FileName), Case.Ext);
  }
  // ChangeFileExt replaces or appends only the name's extension, and an empty new extension
  // removes it.
  EXPECT_EQ(ChangeFileExt("/x/a.b/c.txt", ".ini"), "/x/a.b/c.ini");
  EXPECT_EQ(ChangeFileExt("/x/a.b/c", ".ini"), "/x/a.b/c.ini");
  EXPECT_EQ(ChangeFileExt("/x/снимок.jpeg", ""), "/x/снимок");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/x/"), "/x/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/x/"), "/x");
  // Only one trailing slash is removed, and the root is never reduced to an empty string.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/x//"), "/x/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  // Positions count from 1: index 3 of /x/ is the last slash, and index 4 lies past the end.
  EXPECT_TRUE(IsPathDelimiter("/x/", 3));
  EXPECT_FALSE(IsPathDelimiter("/x/", 4));
}

TEST(FileNameParts, ExpandFileNameResolvesAgainstTheCurrentFolder) {
  TTempFolder Folder;
  const std::string Saved = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Folder.Path().string()));
  // The expectations use the folder as GetCurrentDir reports it after the change, not
  // Folder.Path(), so the test does not depend on how the temporary path is spelled.
  const std::string Current = GetCurrentDir();
  EXPECT_EQ(ExpandFileName("a.txt"), Current + "/a.txt");
  EXPECT_EQ(ExpandFileName("./sub/../b.txt"), Current + "/b.txt");
  EXPECT_EQ(ExpandFileName("/x/./y/../z"), "/x/z");
  EXPECT_EQ(ExpandFileName("/x/y/"), "/x/y/");
  EXPECT_EQ(ExpandFileName(""), "");
  ASSERT_TRUE(SetCurrentDir(Saved));
  // A failed SetCurrentDir leaves the working folder where it was.
  EXPECT_FALSE(SetCurrentDir(Folder.File("missing")));
  EXPECT_EQ(GetCurrentDir(), Saved);
}

// CreateDir makes one folder under an existing parent and fails if it already exists.
// ForceDirectories builds every missing level, returns true when all levels exist and throws
// EInOutError on an empty name. It fails when a file sits where a folder is needed.
TEST(Files, CreateDirMakesOneLevelOnly) {
  TTempFolder Folder;
  const std::string Pictures = Folder.File("Мои Фото");
  EXPECT_FALSE(CreateDir(Pictures + "/2026/03"));  // two levels below a missing folder
  EXPECT_FALSE(DirectoryExists(Pictures));
  EXPECT_TRUE(CreateDir(Pictures));
  EXPECT_TRUE(DirectoryExists(Pictures));
  EXPECT_TRUE(DirectoryExists(Pictures + "/"));
  EXPECT_FALSE(CreateDir(Pictures));   // exists already
  EXPECT_FALSE(FileExists(Pictures));  // a folder is no file
  EXPECT_TRUE(ForceDirectories(Pictures + "/2026/03/"));
  EXPECT_TRUE(DirectoryExists(Pictures + "/2026/03"));
  EXPECT_TRUE(ForceDirectories(Pictures + "/2026"));  // existing: still true
  EXPECT_THROW(ForceDirectories(""), EInOutError);
  Folder.Write("file", "x");
  EXPECT_FALSE(ForceDirectories(Folder.File("file/sub")));  // a file blocks the way
  EXPECT_FALSE(RemoveDir(Pictures));                        // not empty
  EXPECT_TRUE(RemoveDir(Pictures + "/2026/03"));
  EXPECT_FALSE(DirectoryExists(Pictures + "/2026/03"));
}

// A missing file reports size -1 and time -1.
TEST(Files, ExistsSizeDeleteAndRename) {
  TTempFolder Folder;
  const std::string Shot = Folder.File("снимок.jpg");
  EXPECT_FALSE(FileExists(Shot));
  EXPECT_EQ(FileSize(Shot), -1);
  EXPECT_EQ(FileDateTime(Shot), -1);
  Folder.Write("снимок.jpg", "12345");
  EXPECT_TRUE(FileExists(Shot));
  EXPECT_FALSE(DirectoryExists(Shot));
  EXPECT_EQ(FileSize(Shot), 5);
  // The modification time is a plausible local time (this century).
  EXPECT_GT(FileDateTime(Shot), EncodeDate(2000, 1, 1));

  const std::string Renamed = Folder.File("Фото.jpg");
  EXPECT_TRUE(RenameFile(Shot, Renamed));
  EXPECT_FALSE(FileExists(Shot));
  EXPECT_EQ(Folder.Read("Фото.jpg"), "12345");
  // Renaming onto an existing file is refused and leaves both.
  Folder.Write("other", "abc");
  EXPECT_FALSE(RenameFile(Folder.File("other"), Renamed));
  EXPECT_EQ(Folder.Read("Фото.jpg"), "12345");
  EXPECT_EQ(Folder.Read("other"), "abc");
  EXPECT_FALSE(RenameFile(Folder.File("missing"), Folder.File("new")));

  EXPECT_TRUE(DeleteFile(Renamed));
  EXPECT_FALSE(DeleteFile(Renamed));
  EXPECT_TRUE(CreateDir(Folder.File("dir")));
  // DeleteFile refuses a folder and leaves it in place.
  EXPECT_FALSE(DeleteFile(Folder.File("dir")));  // never a folder
  EXPECT_TRUE(DirectoryExists(Folder.File("dir")));
}

}  // namespace
