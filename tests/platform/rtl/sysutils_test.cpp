/*
 * Checks the string helpers of the runtime layer against tables of cases. The areas covered are
 * trimming, ASCII versus case-map conversion and comparison, integer parsing and formatting with
 * its error message, search and replace, quoting, and the program's path and folder. Most tests
 * loop over a case array under SCOPED_TRACE, so a failing row is named in the output. The
 * program-folder tests change the process environment through a scoped helper that puts the
 * earlier value back when its block ends, so each block sees only its own setting.
 */
#include "platform/rtl/sysutils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Only ASCII control bytes and space are stripped: tab, CR, LF, 0x01 and 0x1F go. The Cyrillic
// bytes and the two-byte UTF-8 non-breaking space stay, so trimming must work bytewise and leave
// multibyte text alone.
TEST(Trim, RemovesBlanksAndControlCharactersOnly) {
  struct TCase {
    const char* Name;
    std::string Text, Both, Left, Right;
  };
  // Each row gives the input, then the expected results of Trim, TrimLeft and TrimRight in that
  // order.
  const TCase Cases[] = {
      {"blanks", "  a b  ", "a b", "a b  ", "  a b"},
      {"control characters", "\t\r\n a\x01\x1f", "a", "a\x01\x1f", "\t\r\n a"},
      {"nothing to trim", "abc", "abc", "abc", "abc"},
      {"only blanks", " \t ", "", "", ""},
      {"empty", "", "", "", ""},
      {"Cyrillic text keeps its bytes", " \tПапка Фото\r\n", "Папка Фото", "Папка Фото\r\n", " \tПапка Фото"},
      {"a non-breaking space is no blank", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0",
       "\xC2\xA0x\xC2\xA0"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Trim(Case.Text), Case.Both);
    EXPECT_EQ(TrimLeft(Case.Text), Case.Left);
    EXPECT_EQ(TrimRight(Case.Text), Case.Right);
  }
}

// The plain forms fold only a to z and pass Cyrillic bytes through. The Ansi forms go through the
// Unicode case map, so ё becomes Ё, while ß has no single upper-case letter and is left as it is.
TEST(CaseConversion, AsciiFormsFoldAToZOnlyAndAnsiFormsUseTheCaseMap) {
  EXPECT_EQ(UpperCase("abc xyz ёж 1"), "ABC XYZ ёж 1");
  EXPECT_EQ(LowerCase("ABC ЁЖ"), "abc ЁЖ");
  EXPECT_EQ(AnsiUpperCase("Папка фото ёж"), "ПАПКА ФОТО ЁЖ");
  EXPECT_EQ(AnsiLowerCase("ПАПКА Ёж ÀÉ ΣΩ"), "папка ёж àé σω");
  EXPECT_EQ(AnsiUpperCase("straße ÿ"), "STRAßE Ÿ");  // no one-to-one upper case for ß
}

// CompareStr compares bytes exactly. CompareText folds ASCII to upper case first, so a_ against AB
// compares '_' (95) with 'B' (66) and gives 1. AnsiCompareText folds through the case map, which
// is why only it finds ёж equal to ЁЖ. Results must be exactly -1, 0 or 1, and each Same function
// must agree with a zero from its compare.
TEST(Comparison, OrderAndCaseRules) {
  struct TCase {
    const char* Name;
    const char* A;
    const char* B;
    int Str, Text, AnsiText;
  };
  // The last row needs an unsigned byte order: the first UTF-8 byte of я is above 127, so it must
  // sort after 'z' rather than count as negative.
  const TCase Cases[] = {
      {"equal", "abc", "abc", 0, 0, 0},
      {"case only", "abc", "ABC", 1, 0, 0},
      {"prefix is smaller", "ab", "abc", -1, -1, -1},
      {"upper-case fold: '_' sorts after letters", "a_", "AB", 1, 1, 1},
      {"Cyrillic case differs", "ёж", "ЁЖ", 1, 1, 0},
      {"bytes above 127 sort after ASCII", "я", "z", 1, 1, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(CompareStr(Case.A, Case.B), Case.Str);
    EXPECT_EQ(CompareText(Case.A, Case.B), Case.Text);
    EXPECT_EQ(AnsiCompareText(Case.A, Case.B), Case.AnsiText);
    EXPECT_EQ(SameText(Case.A, Case.B), Case.Text == 0);
    EXPECT_EQ(AnsiSameText(Case.A, Case.B), Case.AnsiText == 0);
  }
}

// lstrcmpA compares letters case-folded first and uses case only to break a tie, lower case first.
// So apple precedes Banana, even though 'B' is below 'a' in ASCII.
TEST(Comparison, TheWindowSystemsTextOrderFoldsCaseFirst) {
  struct TCase {
    const char* Name;
    const char* A;
    const char* B;
    int Sign;
  };
  const TCase Cases[] = {
      {"letters before case", "apple", "Banana", -1},
      {"equal", "Arial", "Arial", 0},
      {"only case differs: lower first", "arial", "Arial", -1},
      {"prefix first", "Ari", "arial", -1},
      {"Cyrillic folds too", "ёлка", "Жук", -1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const int Result = lstrcmpA(Case.A, Case.B);
    // Only the sign of lstrcmpA's result matters, and (R > 0) - (R < 0) reduces any value to -1, 0
    // or 1. The reversed call must give the opposite sign, e.g. -1 for arial, Arial and 1 for
    // Arial, arial.
    EXPECT_EQ((Result > 0) - (Result < 0), Case.Sign);
    const int Back = lstrcmpA(Case.B, Case.A);
    EXPECT_EQ((Back > 0) - (Back < 0), -Case.Sign);
  }
}

// Both parsers accept an optional sign, leading spaces and a $ or 0x/0X prefix with either digit
// case. Hex reads all 32 bits, so $FFFFFFFF is -1 and $80000000 is the smallest int32, while
// decimal must fit the signed range.
TEST(StrToInt, AcceptsDecimalAndHexadecimal) {
  struct TCase {
    const char* Text;
    int32_t Expected;
  };
  // -2147483647 - 1 spells the smallest int32 because the literal 2147483648 does not fit an int
  // before negation.
  const TCase Cases[] = {
      {"0", 0},
      {"42", 42},
      {"-42", -42},
      {"+42", 42},
      {"  42", 42},  // blanks before the number
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$1A", 26},
      {"$1a", 26},
      {"0x1A", 26},
      {"0X1a", 26},
      {"-$10", -16},
      {"$FFFFFFFF", -1},  // hexadecimal uses the full 32 bits
      {"$80000000", -2147483647 - 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(StrToInt(Case.Text), Case.Expected);
    int32_t Value = 0;
    EXPECT_TRUE(TryStrToInt(Case.Text, Value));
    EXPECT_EQ(Value, Case.Expected);
  }
}

// Every refused text must leave the output untouched (99 stays 99), make StrToIntDef return its
// default and make StrToInt throw with the text quoted in the message. The rows fix the grammar:
// only spaces before the number are skipped, the sign must touch the digits, a prefix needs a
// digit, digits are ASCII only, and one past either limit fails instead of wrapping.
TEST(StrToInt, RefusesAnythingButAnInteger) {
  const char* const Cases[] = {
      "",             // empty
      "   ",          // blanks only
      "12 ",          // blanks after the number
      "12a",          // trailing letter
      "1.5",          // a float
      "1,000",        // thousand separator
      "- 1",          // blank after the sign
      "+",            // sign only
      "$",            // hex prefix only
      "0x",           //
      "$1G",          // not a hex digit
      "2147483648",   // one past the largest
      "-2147483649",  // one past the smallest
      "$100000000",   // more than 32 bits
      "99999999999999999999999",
      "\t5",  // only blanks are skipped, not tabs
      "٣",    // a digit, but not an ASCII one
  };
  for (const char* Text : Cases) {
    SCOPED_TRACE(Text);
    int32_t Value = 99;
    EXPECT_FALSE(TryStrToInt(Text, Value));
    EXPECT_EQ(Value, 99);
    EXPECT_EQ(StrToIntDef(Text, -7), -7);
    // ADD_FAILURE runs only if StrToInt returned normally. Any other exception type escapes to
    // gtest, which reports it as a failure.
    try {
      StrToInt(Text);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& Error) {
      EXPECT_EQ(Error.Message(), "'" + std::string(Text) + "' is not a valid integer value");
    }
  }
}

// Same grammar with 64-bit limits: 2147483648 is accepted here though StrToInt refuses it, sixteen
// hex F digits give -1, and one past INT64_MAX throws.
TEST(StrToInt64, UsesTheWholeSixtyFourBits) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("2147483648"), 2147483648LL);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToInt64Def("x", 5), 5);
}

// IntToHex pads with zeros up to the given digit count but never cuts: 0xFF at 6 gives 0000FF,
// while 0x8000000F keeps all 8 digits and a negative int64 prints all 16. StrToBool accepts true
// and 0 but throws on other words such as yes.
TEST(IntToText, DecimalAndHexadecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToHex(0xFF, 6), "0000FF");                                // red as a colour entry shows it
  EXPECT_EQ(IntToHex(static_cast<int32_t>(0x8000000F), 6), "8000000F");  // a system colour, 8 digits
  EXPECT_EQ(IntToHex(0x1FFFFFFF, 6), "1FFFFFFF");
  EXPECT_EQ(IntToHex(int64_t(-1), 4), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0xABC, 0), "ABC");
  EXPECT_EQ(StrToBool("true"), true);
  EXPECT_EQ(StrToBool("0"), false);
  EXPECT_THROW(StrToBool("yes"), EConvertError);
}

// Pos returns a 1-based position, or 0 when the pattern is missing or empty. The third argument is
// the 1-based start, so starting at 3 in abcb skips the b at 2 and finds the one at 4.
TEST(Searching, PosAndStringReplace) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);

  struct TCase {
    const char* Name;
    const char *Text, *Old, *New;
    TReplaceFlags Flags;
    const char* Expected;
  };
  // Without rfReplaceAll only the first match changes. The search resumes after each inserted
  // text, so a to aa in aa gives aaaa. With rfIgnoreCase the whole original match is replaced even
  // when folding changes its byte length: ı is two bytes but folds to one-byte I. An empty pattern
  // leaves the text unchanged.
  const TCase Cases[] = {
      {"first only", "a-b-c", "-", "+", 0, "a+b-c"},
      {"all", "a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"case matters by default", "Aa", "a", "x", rfReplaceAll, "Ax"},
      {"ignoring case", "Aa", "a", "x", rfReplaceAll | rfIgnoreCase, "xx"},
      {"inserted text is not searched again", "aa", "a", "aa", rfReplaceAll, "aaaa"},
      {"Cyrillic ignoring case", "Фото фОТО", "фото", "img", rfReplaceAll | rfIgnoreCase, "img img"},
      {"folding that changes byte length", "ıx", "IX", "-", rfIgnoreCase, "-"},
      {"empty pattern", "abc", "", "x", rfReplaceAll, "abc"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(StringReplace(Case.Text, Case.Old, Case.New, Case.Flags), Case.Expected);
  }
}

// QuotedStr wraps the text in single quotes and doubles each inner quote. AnsiDequotedStr undoes
// this, returns only the quoted part when text follows, and returns the input unchanged when it
// does not start with the quote or the quote is never closed.
TEST(Quoting, QuotedStrAndAnsiDequotedStr) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  EXPECT_EQ(AnsiDequotedStr("\"a\" rest", '"'), "a");
  EXPECT_EQ(AnsiDequotedStr("plain", '"'), "plain");
  EXPECT_EQ(AnsiDequotedStr("\"open", '"'), "\"open");
  EXPECT_EQ(AnsiDequotedStr(QuotedStr("x''y"), '\''), "x''y");
}

// Sets or clears an environment variable for one test.
class TScopedEnvironment {
 public:
  // Saves any current value before the change, so the destructor can tell an absent variable from
  // one set to an empty string.
  TScopedEnvironment(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) FOld = Old;
    if (Value != nullptr)
      ::setenv(Name, Value, 1);
    else
      ::unsetenv(Name);
  }
  // Restores the saved value, or removes the variable if it was absent, so later tests see the
  // environment as it was.
  ~TScopedEnvironment() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  // Points at the caller's string, which must outlive this object; the tests pass literals.
  const char* FName;
  // Empty when the variable did not exist at construction.
  std::optional<std::string> FOld;
};

// An executable replaced while the program runs (an update) is linked as "<path> (deleted)": an
// autostart entry written then must still name the path.
TEST(ProgramPath, OfALinkToAReplacedExecutable) {
  const std::string Folder = testing::TempDir() + "korcam-program-path/";
  std::filesystem::create_directories(Folder);
  // A real file whose name ends in " (deleted)", so the second case can check that such a path is
  // kept whole.
  std::ofstream(Folder + "cam (deleted)") << "a file really named so";
  // The suffix is cut only when no file of the full name exists, and a link that is only the
  // suffix gives an empty path.
  const std::pair<std::string, std::string> Cases[] = {
      {Folder + "korcam (deleted)", Folder + "korcam"},
      {Folder + "cam (deleted)", Folder + "cam (deleted)"},
      {"/usr/bin/korcam", "/usr/bin/korcam"},
      {" (deleted)", ""},
  };
  for (const auto& [Link, Path] : Cases) EXPECT_EQ(ProgramPathOfLink(Link), Path) << Link;
  // EXPECT failures do not stop the test, so the folder is removed unless something throws.
  std::filesystem::remove_all(Folder);
}

// With the variable unset, the folder is the executable's, and the executable must be named
// rtl_tests. When the variable is set, its value is used with a slash appended only if missing. An
// empty value must still give a folder ending in a slash that is not the root.
TEST(ProgramFolder, FromTheEnvironmentOrTheExecutable) {
  {
    TScopedEnvironment Home("KORCAM_HOME", nullptr);
    const std::string Path = ProgramPath();
    ASSERT_FALSE(Path.empty());
    // rfind('/') + 1 is the index just after the last slash, so the substring is the file name and
    // the prefix is the folder with its slash.
    EXPECT_EQ(Path.substr(Path.rfind('/') + 1), "rtl_tests");
    EXPECT_EQ(ProgramFolder(), Path.substr(0, Path.rfind('/') + 1));
  }
  {
    TScopedEnvironment Home("KORCAM_HOME", "/tmp/Камера");
    EXPECT_EQ(ProgramFolder(), "/tmp/Камера/");  // always ends with "/"
  }
  {
    TScopedEnvironment Home("KORCAM_HOME", "/tmp/cam/");
    EXPECT_EQ(ProgramFolder(), "/tmp/cam/");
  }
  {
    TScopedEnvironment Home("KORCAM_HOME", "");
    EXPECT_EQ(ProgramFolder().back(), '/');
    EXPECT_NE(ProgramFolder(), "/");
  }
}

// Every missing level must be created, and a second call on an existing folder must succeed. The
// root carries the process id so parallel runs do not collide, and it is removed first so
// leftovers cannot decide the outcome.
TEST(ProgramFolder, AFolderNamedByTheEnvironmentIsMadeWhenMissing) {
  const std::string Root =
      std::filesystem::temp_directory_path() / ("korcam-home-" + std::to_string(getpid()));
  std::filesystem::remove_all(Root);
  std::string Error;
  {
    TScopedEnvironment Home("KORCAM_HOME", (Root + "/new/Камера").c_str());
    EXPECT_TRUE(MakeProgramFolder(Error)) << Error;
    EXPECT_TRUE(std::filesystem::is_directory(Root + "/new/Камера"));
    EXPECT_TRUE(MakeProgramFolder(Error)) << "an existing folder is fine";
  }
  {
    // A file where the folder should be: the reason is told, and the file stays.
    std::ofstream(Root + "/taken") << "a file of the user's";
    TScopedEnvironment Home("KORCAM_HOME", (Root + "/taken").c_str());
    EXPECT_FALSE(MakeProgramFolder(Error));
    EXPECT_FALSE(Error.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(Root + "/taken"));
  }
  std::filesystem::remove_all(Root);
}

}  // namespace
