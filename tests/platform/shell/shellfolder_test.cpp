// Folder listings: what each kind of content holds, names that are not UTF-8, links that point
// nowhere or round a loop, a folder that cannot be read, the order folders and names are sorted
// in, and the path helpers.

#include "platform/shell/shellfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/rtl/temp_folder.h"

namespace {

std::string Names(const std::vector<TShellFolder>& Entries) {
  std::string Result;
  for (const TShellFolder& Entry : Entries)
    Result += (Result.empty() ? "" : ",") + Entry.DisplayName() + (Entry.IsFolder() ? "/" : "");
  return Result;
}

class ShellFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* Name : {"b.JPG", "a.jpg", "c.jpeg", "d.avi", ".hidden"}) Temp.Write(Name, "x");
    std::filesystem::create_directory(Temp.File("Zeta"));
    std::filesystem::create_directory(Temp.File("alpha"));
    // A name whose bytes are not UTF-8, a link round a loop, one that points nowhere, one to a
    // folder.
    Temp.Write(std::string("bad\xFF\xFEname.jpg"), "x");
    std::filesystem::create_symlink("loop", Temp.File("loop"));
    std::filesystem::create_symlink("nowhere", Temp.File("dangling"));
    std::filesystem::create_directory_symlink("alpha", Temp.File("link-to-alpha"));
  }
  TTempFolder Temp;
};

TEST_F(ShellFolderTest, ContentKindsNamesAndLinks) {
  std::vector<TShellFolder> Entries;
  std::string Error;
  const TFolderContent All = TFolderContent::Folders | TFolderContent::NonFolders;
  ASSERT_TRUE(ReadFolder(Temp.Path().string(), All, Entries, Error));
  EXPECT_EQ(Error, "");
  SortFolderEntries(Entries);
  // Folders first, then names in a reader's order; a link to a folder is a folder, a loop and a
  // dangling link are files; the bad bytes show as U+FFFD.
  EXPECT_EQ(Names(Entries),
            "alpha/,link-to-alpha/,Zeta/"
            ",a.jpg,b.JPG,bad\xEF\xBF\xBD\xEF\xBF\xBDname.jpg,c.jpeg,d.avi,dangling,loop");
  // The path keeps the real bytes, so the file can be found again.
  bool FoundBadName = false;
  for (const TShellFolder& Entry : Entries)
    if (Entry.DisplayName().find("\xEF\xBF\xBD") != std::string::npos) {
      FoundBadName = true;
      EXPECT_TRUE(std::filesystem::exists(Entry.PathName()));
      EXPECT_NE(Entry.PathName().find("\xFF\xFE"), std::string::npos);
    }
  EXPECT_TRUE(FoundBadName);
  ASSERT_TRUE(ReadFolder(Temp.Path().string(), TFolderContent::Folders, Entries, Error));
  SortFolderEntries(Entries);
  EXPECT_EQ(Names(Entries), "alpha/,link-to-alpha/,Zeta/");
  ASSERT_TRUE(ReadFolder(Temp.Path().string(), All | TFolderContent::Hidden, Entries, Error));
  EXPECT_EQ(Entries.size(), 11u);
  // Sizes and types.
  const TShellFolder Jpeg(Temp.File("a.jpg"));
  EXPECT_EQ(Jpeg.Size(), 1u);
  EXPECT_EQ(Jpeg.MimeType(), "image/jpeg");
  EXPECT_EQ(TShellFolder(Temp.File("alpha")).MimeType(), "inode/directory");
  EXPECT_TRUE(HasSubFolders(Temp.Path().string(), TFolderContent::Folders));
  EXPECT_FALSE(HasSubFolders(Temp.File("alpha"), TFolderContent::Folders));
}

TEST_F(ShellFolderTest, AFolderThatCannotBeReadSaysWhy) {
  std::vector<TShellFolder> Entries{TShellFolder(Temp.File("a.jpg"))};
  std::string Error;
  EXPECT_FALSE(ReadFolder(Temp.File("missing"), TFolderContent::Folders, Entries, Error));
  EXPECT_TRUE(Entries.empty());
  EXPECT_NE(Error, "");
  EXPECT_FALSE(ReadFolder(Temp.File("a.jpg"), TFolderContent::Folders, Entries, Error));
  if (::geteuid() != 0) {  // the superuser reads every folder
    ::chmod(Temp.File("alpha").c_str(), 0);
    EXPECT_FALSE(ReadFolder(Temp.File("alpha"), TFolderContent::Folders, Entries, Error));
    EXPECT_NE(Error, "");
    ::chmod(Temp.File("alpha").c_str(), 0755);
  }
}

TEST(ShellPathTest, NormalAndParentPaths) {
  struct TCase {
    const char* Path;
    const char* Normal;
    const char* Parent;
  };
  const TCase Cases[] = {
      {"/", "/", "/"},
      {"/home/", "/home", "/"},
      {"/home/user//pictures/", "/home/user/pictures", "/home/user"},
      {"/home/./user/../other", "/home/other", "/home"},
      {"/..", "/", "/"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    EXPECT_EQ(NormalFolderPath(Case.Path), Case.Normal);
    EXPECT_EQ(ParentFolderOf(Case.Path), Case.Parent);
  }
  struct TWithinCase {
    const char* Path;
    const char* Folder;
    bool Within;
  };
  const TWithinCase WithinCases[] = {
      {"/a/b", "/a/b", true},    // the folder itself
      {"/a/b/c", "/a/b", true},  // below it
      {"/a/bc", "/a/b", false},  // a sibling whose name starts alike
      {"/a", "/a/b", false},     // above it
      {"/anything", "/", true},  // everything lies below the root
  };
  for (const TWithinCase& Case : WithinCases) {
    SCOPED_TRACE(std::string(Case.Path) + " in " + Case.Folder);
    EXPECT_EQ(IsPathWithin(Case.Path, Case.Folder), Case.Within);
  }
  EXPECT_EQ(DisplayNameOf("/"), "/");
  EXPECT_EQ(DisplayNameOf("/a/b c"), "b c");
}

}  // namespace
