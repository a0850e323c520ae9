/*
 * String and conversion helpers of the class library: trimming, case mapping and comparison,
 * integer, boolean and hex conversion, 1-based positions and copies, replacement, quoting, and the
 * program's own folder. The plain routines (UpperCase, CompareText, SameText and the Text tests)
 * fold only the ASCII letters a to z, while the Ansi routines decode UTF-8 through FoldText and
 * compare whole code points. Every integer parse goes through ScanInteger. The Try variants report
 * failure, the plain ones raise EConvertError and the Def ones fall back to the default.
 * ProgramFolder takes KORCAM_HOME when it is set and otherwise the executable's directory, and its
 * answer ends in a slash.
 */
#include "platform/rtl/sysutils.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/unicode.h"

namespace {

// Only a to z change. Bytes of UTF-8 sequences (0x80 and up) pass through, so the byte length of a
// text never changes.
char AsciiUpper(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}
char AsciiLower(char C) {
  return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}
// Blanks and control bytes (up to 0x20) count as trimmed. The unsigned cast keeps UTF-8 bytes from
// looking negative and being trimmed.
bool IsTrimmed(char C) {
  return static_cast<unsigned char>(C) <= ' ';
}

// Collapses any compare result to -1, 0 or 1, e.g. 7 gives 1 and -3 gives -1.
int Sign(int Value) {
  return (Value > 0) - (Value < 0);
}

// Code points of Text, each folded to upper case when Fold is set, with the byte offset where
// each one starts (plus one final entry for the end of the text).
struct TFoldedText {
  std::u32string Codes;
  std::vector<size_t> Offsets;
};

// Utf8Decode advances Index past each code point. Offsets ends up one longer than Codes, so
// Offsets[Codes.size()] is the text's end. StringReplace relies on that when a match runs to the
// end.
TFoldedText FoldText(std::string_view Text, bool Fold) {
  TFoldedText Result;
  for (size_t Index = 0; Index < Text.size();) {
    Result.Offsets.push_back(Index);
    const char32_t Code = Utf8Decode(Text, Index);
    Result.Codes += Fold ? UnicodeToUpper(Code) : Code;
  }
  Result.Offsets.push_back(Text.size());
  return Result;
}

// A u32string compares by code point value, so this orders by Unicode scalar, not by locale.
int CompareCodes(std::u32string_view A, std::u32string_view B) {
  return Sign(A.compare(B));
}

// Digits come out least significant first, are padded, then reversed. For 0xAB with Digits 4 the
// steps are "BA", "BA00", "00AB". Zero still yields "0", and a Digits below the needed count never
// truncates.
std::string HexDigits(uint64_t Value, int Digits) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Result;
  do {
    Result += Hex[Value & 15];
    Value >>= 4;
  } while (Value != 0);
  // Padding is capped at 32 digits.
  if (Digits > 32) Digits = 32;
  while (static_cast<int>(Result.size()) < Digits) Result += '0';
  std::reverse(Result.begin(), Result.end());
  return Result;
}

// Integer text the way the class library reads it: blanks before the number, an optional sign,
// then decimal digits or hexadecimal digits after "$", "0x" or "0X"; nothing may follow. Decimal
// values must fit the signed range; hexadecimal ones may use the full unsigned width of the type
// and wrap ("$FFFFFFFF" is -1 as a 32-bit value).
bool ScanInteger(const std::string& S, int Bits, int64_t& Value) {
  size_t I = 0;
  while (I < S.size() && S[I] == ' ') ++I;
  bool Negative = false;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) {
    Negative = S[I] == '-';
    ++I;
  }
  bool IsHex = false;
  if (I < S.size() && S[I] == '$') {
    IsHex = true;
    ++I;
  } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    IsHex = true;
    I += 2;
  }
  // A text that ends after the sign or prefix fails, as do "-", "$" and "0x".
  if (I >= S.size()) return false;
  // For 32 bits the limits are 0xFFFFFFFF unsigned and 0x7FFFFFFF signed.
  const uint64_t UnsignedMax = Bits == 64 ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFull;
  const uint64_t SignedMax = UnsignedMax >> 1;
  uint64_t Magnitude = 0;
  for (; I < S.size(); ++I) {
    const char C = S[I];
    unsigned Digit;
    if (C >= '0' && C <= '9')
      Digit = C - '0';
    else if (IsHex && AsciiUpper(C) >= 'A' && AsciiUpper(C) <= 'F')
      Digit = AsciiUpper(C) - 'A' + 10;
    else
      return false;
    const unsigned Base = IsHex ? 16 : 10;
    // The check comes before the multiply, so Magnitude never wraps. For 32-bit "4294967296" it
    // fails at the final 6: (4294967295 - 6) / 10 = 429496728 is below the running 429496729.
    // Decimal values up to the unsigned limit pass here and meet the signed limit below.
    if (Magnitude > (UnsignedMax - Digit) / Base) return false;
    Magnitude = Magnitude * Base + Digit;
  }
  if (IsHex) {
    // Reinterpret in the type's width, then apply the sign.
    int64_t Wrapped = Bits == 64
                          ? static_cast<int64_t>(Magnitude)
                          : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(Magnitude)));
    // "-$1" gives Wrapped 1 and then Value -1. "$FFFFFFFF" at 32 bits gives Wrapped -1 directly.
    Value = Negative ? static_cast<int64_t>(0ull - static_cast<uint64_t>(Wrapped)) : Wrapped;
    // Negating can leave the 32-bit range. "-$80000000" wraps to -2147483648, negates to
    // 2147483648, and this narrows it back to -2147483648.
    if (Bits == 32) Value = static_cast<int32_t>(static_cast<uint32_t>(Value));
    return true;
  }
  if (Negative) {
    // One more than SignedMax is allowed for negatives, so "-2147483648" is accepted at 32 bits.
    if (Magnitude > SignedMax + 1) return false;
    Value = static_cast<int64_t>(0ull - Magnitude);
  } else {
    if (Magnitude > SignedMax) return false;
    Value = static_cast<int64_t>(Magnitude);
  }
  return true;
}

[[noreturn]] void RaiseInvalidInteger(const std::string& S) {
  throw EConvertError(Format(SInvalidInteger, S));
}

}  // namespace

std::string Trim(const std::string& S) {
  size_t First = 0, Last = S.size();
  while (First < Last && IsTrimmed(S[First])) ++First;
  while (Last > First && IsTrimmed(S[Last - 1])) --Last;
  return S.substr(First, Last - First);
}

std::string TrimLeft(const std::string& S) {
  size_t First = 0;
  while (First < S.size() && IsTrimmed(S[First])) ++First;
  return S.substr(First);
}

std::string TrimRight(const std::string& S) {
  size_t Last = S.size();
  while (Last > 0 && IsTrimmed(S[Last - 1])) --Last;
  return S.substr(0, Last);
}

std::string UpperCase(const std::string& S) {
  std::string Result = S;
  for (char& C : Result) C = AsciiUpper(C);
  return Result;
}

std::string LowerCase(const std::string& S) {
  std::string Result = S;
  for (char& C : Result) C = AsciiLower(C);
  return Result;
}

std::string AnsiUpperCase(const std::string& S) {
  return Utf8UpperCase(S);
}
std::string AnsiLowerCase(const std::string& S) {
  return Utf8LowerCase(S);
}

int CompareStr(const std::string& S1, const std::string& S2) {
  // Bytes compare unsigned, so UTF-8 text orders by code point.
  return Sign(S1.compare(S2));
}

// Only ASCII letters fold. When one text is a prefix of the other, the shorter sorts first, e.g.
// "abc" against "ABCD" gives -1.
int CompareText(const std::string& S1, const std::string& S2) {
  const size_t Length = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < Length; ++I) {
    const auto A = static_cast<unsigned char>(AsciiUpper(S1[I]));
    const auto B = static_cast<unsigned char>(AsciiUpper(S2[I]));
    if (A != B) return A < B ? -1 : 1;
  }
  return Sign(static_cast<int>(S1.size() > S2.size()) - static_cast<int>(S1.size() < S2.size()));
}

bool SameStr(const std::string& S1, const std::string& S2) {
  return S1 == S2;
}
bool SameText(const std::string& S1, const std::string& S2) {
  // The size test only short-cuts. CompareText already answers nonzero for texts of different
  // lengths.
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

int AnsiCompareStr(const std::string& S1, const std::string& S2) {
  return CompareCodes(FoldText(S1, false).Codes, FoldText(S2, false).Codes);
}

int AnsiCompareText(const std::string& S1, const std::string& S2) {
  return CompareCodes(FoldText(S1, true).Codes, FoldText(S2, true).Codes);
}

bool AnsiSameStr(const std::string& S1, const std::string& S2) {
  return S1 == S2;
}
bool AnsiSameText(const std::string& S1, const std::string& S2) {
  return AnsiCompareText(S1, S2) == 0;
}

int lstrcmpA(const char* S1, const char* S2) {
  // A null pointer compares as an empty text.
  const std::string A = S1 ? S1 : "", B = S2 ? S2 : "";
  const int Folded = AnsiCompareText(A, B);
  if (Folded != 0) return Folded;
  // Only case differs: the first differing code point decides, lower case (the higher code)
  // first.
  return -AnsiCompareStr(A, B);
}

std::string IntToStr(int64_t Value) {
  return std::to_string(Value);
}
std::string UIntToStr(uint64_t Value) {
  return std::to_string(Value);
}

// A negative value is taken as its 32-bit pattern, so -1 gives "FFFFFFFF", not sixteen digits.
std::string IntToHex(int32_t Value, int Digits) {
  return HexDigits(static_cast<uint32_t>(Value), Digits);
}
std::string IntToHex(uint32_t Value, int Digits) {
  return HexDigits(Value, Digits);
}
std::string IntToHex(int64_t Value, int Digits) {
  return HexDigits(static_cast<uint64_t>(Value), Digits);
}
std::string IntToHex(uint64_t Value, int Digits) {
  return HexDigits(Value, Digits);
}

bool TryStrToInt(const std::string& S, int32_t& Value) {
  int64_t Wide;
  if (!ScanInteger(S, 32, Wide)) return false;
  // ScanInteger with 32 bits leaves Wide inside the int32 range, so the cast keeps the value.
  Value = static_cast<int32_t>(Wide);
  return true;
}

int32_t StrToInt(const std::string& S) {
  int32_t Value;
  if (!TryStrToInt(S, Value)) RaiseInvalidInteger(S);
  return Value;
}

int32_t StrToIntDef(const std::string& S, int32_t Default) {
  int32_t Value;
  return TryStrToInt(S, Value) ? Value : Default;
}

bool TryStrToInt64(const std::string& S, int64_t& Value) {
  return ScanInteger(S, 64, Value);
}

int64_t StrToInt64(const std::string& S) {
  int64_t Value;
  if (!TryStrToInt64(S, Value)) RaiseInvalidInteger(S);
  return Value;
}

int64_t StrToInt64Def(const std::string& S, int64_t Default) {
  int64_t Value;
  return TryStrToInt64(S, Value) ? Value : Default;
}

bool TryStrToBool(const std::string& S, bool& Value) {
  // "True" and "False" match without regard to ASCII case. Any other integer text counts, with
  // nonzero as true: "$10" is true and "0" is false.
  if (SameText(S, "True")) {
    Value = true;
    return true;
  }
  if (SameText(S, "False")) {
    Value = false;
    return true;
  }
  int64_t Number;
  if (!ScanInteger(S, 64, Number)) return false;
  Value = Number != 0;
  return true;
}

bool StrToBool(const std::string& S) {
  bool Value;
  if (!TryStrToBool(S, Value)) throw EConvertError(Format(SInvalidBoolean, S));
  return Value;
}

bool StrToBoolDef(const std::string& S, bool Default) {
  bool Value;
  return TryStrToBool(S, Value) ? Value : Default;
}

std::string BoolToStr(bool Value, bool UseBoolStrs) {
  if (UseBoolStrs) return Value ? "True" : "False";
  // True writes as "-1", false as "0".
  return Value ? "-1" : "0";
}

int Pos(const std::string& Substr, const std::string& S, int Offset) {
  // Both Offset and the answer are 1-based, and 0 means not found. An empty Substr or an Offset
  // past the end also gives 0. For example, Pos("b", "abcb", 3) searches from index 2 and answers
  // 4.
  if (Substr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  const size_t Found = S.find(Substr, static_cast<size_t>(Offset - 1));
  return Found == std::string::npos ? 0 : static_cast<int>(Found) + 1;
}

int AnsiPos(const std::string& Substr, const std::string& S) {
  return Pos(Substr, S);
}

std::string StringReplace(const std::string& S, const std::string& OldPattern, const std::string& NewPattern,
                          TReplaceFlags Flags) {
  // An empty pattern leaves S unchanged.
  if (OldPattern.empty()) return S;
  const bool All = (Flags & rfReplaceAll) != 0;
  const bool Fold = (Flags & rfIgnoreCase) != 0;
  // Matching walks code points so that folding, which may change a character's byte length,
  // never shifts positions in the original text.
  const TFoldedText Text = FoldText(S, Fold);
  const std::u32string Pattern = FoldText(OldPattern, Fold).Codes;
  std::string Result;
  size_t Copied = 0;  // code points of S already copied or replaced
  size_t From = 0;
  while (true) {
    // From moves past each match, so replaced text is never searched again and matches never
    // overlap. Replacing every "aa" in "aaa" with "b" gives "ba".
    const size_t Found = Text.Codes.find(Pattern, From);
    if (Found == std::u32string::npos) break;
    // Code point positions become byte offsets in S, so the untouched text is copied with its
    // original case and encoding.
    Result.append(S, Text.Offsets[Copied], Text.Offsets[Found] - Text.Offsets[Copied]);
    Result += NewPattern;
    Copied = From = Found + Pattern.size();
    if (!All) break;
  }
  Result.append(S, Text.Offsets[Copied], std::string::npos);
  return Result;
}

std::string QuotedStr(const std::string& S) {
  return AnsiQuotedStr(S, '\'');
}

std::string AnsiQuotedStr(const std::string& S, char Quote) {
  std::string Result(1, Quote);
  for (char C : S) {
    Result += C;
    if (C == Quote) Result += C;
  }
  Result += Quote;
  return Result;
}

// For example, "'it''s' x" gives "it's". A text that does not start with Quote comes back as it
// is.
std::string AnsiDequotedStr(const std::string& S, char Quote) {
  if (S.empty() || S[0] != Quote) return S;
  std::string Result;
  size_t I = 1;
  for (; I < S.size(); ++I) {
    if (S[I] == Quote) {
      if (I + 1 < S.size() && S[I + 1] == Quote) {
        Result += Quote;
        ++I;
        continue;
      }
      return Result;  // the closing quote; text after it is dropped
    }
    Result += S[I];
  }
  // No closing quote: the text is not a quoted string after all.
  return S;
}

std::string Copy(const std::string& S, int Index, int Count) {
  // An Index below 1 counts as 1. A Count past the end is clipped by substr, so Copy("hello", 4,
  // 10) gives "lo".
  if (Index < 1) Index = 1;
  if (Count <= 0 || static_cast<size_t>(Index) > S.size()) return std::string();
  return S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

std::string StringOfChar(char C, int Count) {
  return Count > 0 ? std::string(Count, C) : std::string();
}

bool StartsText(const std::string& SubText, const std::string& Text) {
  // The comparison is ASCII-folded through SameText. An empty SubText always matches.
  return SubText.size() <= Text.size() && SameText(Text.substr(0, SubText.size()), SubText);
}

bool EndsText(const std::string& SubText, const std::string& Text) {
  return SubText.size() <= Text.size() && SameText(Text.substr(Text.size() - SubText.size()), SubText);
}

bool ContainsText(const std::string& Text, const std::string& SubText) {
  // Both sides are folded to ASCII upper case first. An empty SubText is found in any text.
  return UpperCase(Text).find(UpperCase(SubText)) != std::string::npos;
}

bool StartsStr(const std::string& SubText, const std::string& Text) {
  return Text.starts_with(SubText);
}
bool EndsStr(const std::string& SubText, const std::string& Text) {
  return Text.ends_with(SubText);
}

std::string ProgramPath() {
  std::error_code Error;
  // The link /proc/self/exe names the running executable. If it cannot be read, the answer is an
  // empty path.
  const std::filesystem::path Path = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::string() : ProgramPathOfLink(Path.string());
}

std::string ProgramPathOfLink(const std::string& Link) {
  static constexpr std::string_view Deleted = " (deleted)";
  // The kernel appends " (deleted)" to the link when the executable file has been removed or
  // replaced. The suffix is kept only when a file with that full name really exists.
  if (!Link.ends_with(Deleted) || FileExists(Link)) return Link;
  return Link.substr(0, Link.size() - Deleted.size());
}

std::string ProgramFolder() {
  std::string Folder;
  if (const char* Home = std::getenv("KORCAM_HOME"); Home != nullptr && *Home != '\0') {
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(Home, Error);
    // A relative KORCAM_HOME is resolved against the current directory and normalized. If that
    // fails, the variable is used as it stands.
    Folder = Error ? std::string(Home) : Absolute.lexically_normal().string();
  } else {
    const std::string Path = ProgramPath();
    const size_t Slash = Path.rfind('/');
    // A path without a slash gives an empty folder, which the next step turns into "/".
    Folder = Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
  }
  if (Folder.empty() || Folder.back() != '/') Folder += '/';
  return Folder;
}

bool MakeProgramFolder(std::string& Error) {
  std::error_code Failure;
  // Missing parent directories are created too. A folder that already exists leaves Failure clear,
  // so the answer is true.
  std::filesystem::create_directories(ProgramFolder(), Failure);
  if (!Failure) return true;
  Error = Failure.message();
  return false;
}
