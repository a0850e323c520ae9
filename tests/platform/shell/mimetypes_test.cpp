// File types by name: the glob list's lines, weights and case, a database of the test's own,
// the types known without one, and the icon names and descriptions a type gives.

#include "platform/shell/mimetypes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/rtl/temp_folder.h"
#include "tests/platform/shell/shelltest.h"

namespace {

TEST(MimeTypesTest, GlobLinesAreReadOrSkipped) {
  const std::vector<TMimeGlob> Globs = ParseMimeGlobs(
      "# comment\n"
      "50:image/jpeg:*.jpg\n"
      "60:text/x-makefile:Makefile:cs\r\n"
      "x:bad/weight:*.x\n"    // not a weight
      "50:notatype:*.y\n"     // no "/"
      "50:image/png\n"        // no pattern
      "1000:too/heavy:*.z\n"  // a weight of four digits
      "40:image/x-foo:*.[Ff][Oo]:cs,\n");
  ASSERT_EQ(Globs.size(), 3u);
  EXPECT_EQ(Globs[0].Type, "image/jpeg");
  EXPECT_EQ(Globs[1].Weight, 60);
  EXPECT_TRUE(Globs[1].CaseSensitive);
  EXPECT_EQ(Globs[2].Pattern, "*.[Ff][Oo]");
  const auto Icons = ParseGenericIcons("image/jpeg:image-x-generic\nbroken\nvideo/x-msvideo:../escape\n");
  ASSERT_EQ(Icons.size(), 1u);
  EXPECT_EQ(Icons[0].second, "image-x-generic");
}

TEST(MimeTypesTest, NamesByTheDatabaseAndWithoutOne) {
  TTempFolder Data;
  std::filesystem::create_directories(Data.File("mime"));
  Data.Write("mime/globs2",
             "50:image/x-ours:*.ours\n"
             "50:application/gzip:*.gz\n"
             "60:application/x-compressed-tar:*.tar.gz\n"
             "50:text/x-readme:README*\n"
             "50:image/jpeg:*.jpg\n");
  Data.Write("mime/generic-icons", "image/x-ours:image-x-generic\n");
  {
    ShellTest::TScopedEnvironment Home("XDG_DATA_HOME", Data.Path().string());
    ShellTest::TScopedEnvironment Dirs("XDG_DATA_DIRS", Data.File("none"));
    ForgetMimeDatabase();
    struct TCase {
      const char* Name;
      const char* Type;
    };
    const TCase Cases[] = {
        {"picture.OURS", "image/x-ours"},                   // case folded
        {"backup.tar.gz", "application/x-compressed-tar"},  // the longer pattern of more weight
        {"data.gz", "application/gzip"},
        {"README.txt", "text/x-readme"},  // a pattern with a wildcard
        {"kv0001.JPG", "image/jpeg"},
        {"video01.avi", "video/x-msvideo"},  // known without the database
        {"no-extension", "application/octet-stream"},
    };
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(Case.Name);
      EXPECT_EQ(MimeTypeOfName(Case.Name), Case.Type);
    }
    EXPECT_EQ(IconNamesForMimeType("image/x-ours"),
              (std::vector<std::string>{"image-x-ours", "image-x-generic", "application-x-generic",
                                        "text-x-generic"}));
  }
  ForgetMimeDatabase();
  EXPECT_EQ(IconNamesForMimeType("inode/directory"), std::vector<std::string>{"folder"});
  EXPECT_EQ(MimeTypeDescription("image/jpeg"), "JPEG picture");
  EXPECT_EQ(MimeTypeDescription("video/x-msvideo"), "AVI video");
  EXPECT_EQ(MimeTypeDescription("inode/directory"), "Folder");
}

}  // namespace
