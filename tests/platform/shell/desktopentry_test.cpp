// Desktop entry files: groups and keys read from any text, string escapes both ways, Exec values
// quoted and split back, and field codes filled in for a file.

#include "platform/shell/desktopentry.h"

#include <gtest/gtest.h>

namespace {

// Arguments joined with | so a split can be compared as one string, an empty one showing as
// nothing between bars.
std::string Joined(const std::vector<std::string>& Arguments) {
  std::string Text;
  for (size_t Index = 0; Index < Arguments.size(); ++Index) Text += (Index ? "|" : "") + Arguments[Index];
  return Text;
}

// Keys count only under a well-formed header. A line before any group, a line without =, an empty
// key and the keys under an unclosed header are all dropped. Blanks around = and the value are
// trimmed, and CRLF endings are accepted.
TEST(DesktopEntry, ReadsGroupsAndKeysAndSkipsTheRest) {
  const TDesktopFile File = ParseDesktopFile(
      "# comment\n"
      "Orphan=before any group\n"
      "[Desktop Entry]\r\n"
      "Name = Text Editor \n"
      "Name[ru]=Текстовый редактор\n"
      "Comment=line\\none\\\\two\\sthree\\q\n"
      "no equals sign here\n"
      "=no key\n"
      "[Broken group\n"
      "Lost=in the broken group\n"
      "[Default Applications]\n"
      "text/plain=a.desktop;b.desktop;\n");
  EXPECT_EQ(File.Value("Desktop Entry", "Name"), "Text Editor");
  EXPECT_EQ(File.Value("Desktop Entry", "Name[ru]"), "Текстовый редактор");
  EXPECT_EQ(File.Value("Desktop Entry", "Comment"), "line\none\\two three\\q");
  EXPECT_EQ(File.Value("Desktop Entry", "Orphan"), std::nullopt);
  EXPECT_EQ(File.Value("Desktop Entry", "Lost"), std::nullopt);
  EXPECT_EQ(File.Value("Default Applications", "text/plain"), "a.desktop;b.desktop;");
  EXPECT_EQ(File.Groups.size(), 2u);
}

// The escaped form must hold no raw newline and must survive the reader's trimming, so a leading
// blank has to come through escaped. The empty string must round-trip too.
TEST(DesktopEntry, StringValuesSurviveTheirEscapes) {
  for (const char* Text : {"plain", " leading blank", "back\\slash", "multi\nline\ttab\r", "Камера ✓", ""}) {
    SCOPED_TRACE(Text);
    const std::string Escaped = EscapeDesktopValue(Text);
    EXPECT_EQ(Escaped.find('\n'), std::string::npos);
    // As a line of a file, trimmed on reading.
    EXPECT_EQ(ParseDesktopFile("[G]\nK=" + Escaped + "\n").Value("G", "K"), Text);
  }
}

// Words without special characters stay bare and the rest are quoted. Inside quotes, quote, grave,
// dollar and backslash get a backslash, and percent is doubled everywhere. Each Exec passes
// through string escaping and back before splitting, as when it is written to a file.
TEST(DesktopEntry, ExecArgumentsAreQuotedAndSplitBack) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Exec;
  };
  const TCase Cases[] = {
      {"plain words stay bare", {"/usr/bin/korcam", "-min"}, "/usr/bin/korcam -min"},
      {"blanks are quoted", {"/opt/Korvane WebCam/korcam"}, "\"/opt/Korvane WebCam/korcam\""},
      {"quote, grave, dollar and backslash are escaped", {"/a\"b`c$d\\e"}, "\"/a\\\"b\\`c\\$d\\\\e\""},
      {"shell marks are quoted", {"/x", "a;b", "c|d&e"}, "/x \"a;b\" \"c|d&e\""},
      {"percent is doubled", {"/x", "100%"}, "/x 100%%"},
      {"an empty argument is kept", {"/x", ""}, "/x \"\""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Exec = QuoteExecArguments(Case.Arguments);
    EXPECT_EQ(Exec, Case.Exec);
    std::optional<std::vector<std::string>> Split =
        SplitExecArguments(UnescapeDesktopValue(EscapeDesktopValue(Exec)));
    ASSERT_TRUE(Split);
    // The doubled percent is a field-code escape, undone when the codes are filled in.
    EXPECT_EQ(ExpandExecFieldCodes(*Split, TExecFields{}), Case.Arguments);
  }
  // An unclosed quote makes the split fail with nullopt rather than run to the end.
  EXPECT_EQ(SplitExecArguments("/x \"open"), std::nullopt);
}

// The expected commands show the field order: file, name, icon, entry path. %U, %u, %F and %f
// become the file, even inside a word, and %i becomes --icon with the icon. %c gives the name, %k
// the entry path and %d nothing. With no file code, the file is appended last.
TEST(DesktopEntry, FieldCodesAreFilledForAFile) {
  const TExecFields Fields{"/home/u/Мой лог.log", "Editor", "accessories-text-editor",
                           "/usr/share/applications/e.desktop"};
  struct TCase {
    const char* Exec;
    const char* Command;
  };
  const TCase Cases[] = {
      {"gedit %U", "gedit|/home/u/Мой лог.log"},
      {"kate -b %u", "kate|-b|/home/u/Мой лог.log"},
      {"edit --file=%f", "edit|--file=/home/u/Мой лог.log"},
      {"mousepad", "mousepad|/home/u/Мой лог.log"},  // no code: the file goes last
      {"e %i --title %c %k %d %F",
       "e|--icon|accessories-text-editor|--title|Editor|"
       "/usr/share/applications/e.desktop|/home/u/Мой лог.log"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Exec);
    EXPECT_EQ(Joined(ExpandExecFieldCodes(*SplitExecArguments(Case.Exec), Fields)), Case.Command);
  }
  // Without a file, the codes for it vanish.
  EXPECT_EQ(Joined(ExpandExecFieldCodes(*SplitExecArguments("gedit %U"), TExecFields{})), "gedit");
}

}  // namespace
