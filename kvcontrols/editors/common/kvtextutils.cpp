/*
 * Implements the UTF-8 string helpers declared in kvtextutils.h. Positions are 1-based code-point
 * counts, and Utf8OffsetOf and Utf8Length convert between them and byte offsets. The scanning
 * loops decode one code point at a time with Utf8Decode, so a multi-byte character is never split
 * or matched only partly. Case folding goes through AsciiUpper or UpperCase. Folding a-z only
 * changes bytes in place, which is why byte offsets found in an upper-cased copy still point into
 * the original text.
 */
#include "kvcontrols/editors/common/kvtextutils.h"

#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

char AsciiUpper(char Ch) {
  return Ch >= 'a' && Ch <= 'z' ? static_cast<char>(Ch - 'a' + 'A') : Ch;
}

// The byte offset of the 1-based character position Position (Text.size() past the end).
size_t OffsetOfPosition(const std::string& Text, int Position) {
  // Position 1 is code point 0, so it maps to byte offset 0.
  return Utf8OffsetOf(Text, static_cast<size_t>(Position - 1));
}

int CharacterCount(std::string_view Text) {
  return static_cast<int>(Utf8Length(Text));
}

// The byte offset of the first Ch in Text, or npos.
size_t FindChar(const std::string& Text, char32_t Ch) {
  // Utf8Decode moves Index past the decoded code point, so Start keeps the offset where that
  // character began.
  for (size_t Index = 0; Index < Text.size();) {
    const size_t Start = Index;
    if (Utf8Decode(Text, Index) == Ch) return Start;
  }
  return std::string::npos;
}

}  // namespace

void kvNextToken(const std::string& Text, const std::string& Separator, int& Position, std::string& Token) {
  Token.clear();
  if (Position <= 0) return;
  // With Text "ab", Position 3 is past the last character, so Position becomes -1 and Token stays
  // empty.
  if (Position > CharacterCount(Text)) {
    Position = -1;
    return;
  }
  const size_t Start = OffsetOfPosition(Text, Position);
  size_t Found = std::string::npos;
  size_t SeparatorEnd = 0;
  // A single character, even a multi-byte one, is matched as an exact byte sequence. When Found is
  // npos, only the not-found branch below reads the result.
  if (Utf8Length(Separator) == 1) {
    Found = Text.find(Separator, Start);
    SeparatorEnd = Found + Separator.size();
  } else if (!Separator.empty()) {
    // A word separator ("and", "or") stands between blanks; case-folding a-z keeps byte offsets.
    const std::string Word = UpperCase(" " + Separator + " ");
    // Only the text from Start is searched, so At is relative to Start. For example, "a and b"
    // with Separator "and" from Position 1: Word is " AND ", At is 1, Token is "a", and Position
    // moves by 6 characters to 7, where "b" starts.
    const std::string Rest = UpperCase(Text.substr(Start));
    const size_t At = Rest.find(Word);
    if (At != std::string::npos) {
      Found = Start + At;
      SeparatorEnd = Found + Word.size();
    }
  }
  if (Found == std::string::npos) {
    Token = Text.substr(Start);
    Position = -1;
    return;
  }
  Token = Text.substr(Start, Found - Start);
  // Position advances by the code points of the token plus the separator, keeping it a character
  // position rather than a byte offset.
  Position += CharacterCount(std::string_view(Text).substr(Start, SeparatorEnd - Start));
}

void kvSplitToList(const std::string& Text, const std::string& Separator, TStrings& List) {
  List.Clear();
  size_t Start = 0;
  if (!Separator.empty()) {
    // Splitting "a;;b" on ";" gives "a", "" and "b". Splitting "xaby" on "ab" gives "x" and then
    // "by", because the scan resumes right after the "a".
    for (size_t Found = Text.find(Separator); Found != std::string::npos;
         Found = Text.find(Separator, Start)) {
      List.Add(Text.substr(Start, Found - Start));
      // Resume one character after the separator's first character.
      Start = Utf8Next(Text, Found);
    }
  }
  List.Add(Text.substr(Start));
}

void kvTrimTrailingChars(std::string& Text, std::string_view CharSet) {
  // CharSet is decoded once, so each trailing character is tested as a whole code point.
  const std::u32string Set = Utf8ToUtf32(CharSet);
  size_t End = Text.size();
  while (End > 0) {
    // The loop walks backwards one code point at a time and stops at the first character not in
    // the set. An empty Text stays empty.
    const size_t Prior = Utf8Prior(Text, End);
    size_t Index = Prior;
    if (Set.find(Utf8Decode(Text, Index)) == std::u32string::npos) break;
    End = Prior;
  }
  Text.resize(End);
}

std::string kvReplaceEveryChar(const std::string& Text, char32_t OldChar, char32_t NewChar) {
  return kvReplaceCharByText(Text, OldChar, Utf8Encode(NewChar));
}

std::string kvReplaceCharByText(const std::string& Text, char32_t OldChar, const std::string& NewText) {
  std::string Result;
  Result.reserve(Text.size());
  // A matching code point is replaced by NewText. Every other character is copied as its original
  // bytes, so invalid or unusual encodings pass through unchanged.
  for (size_t Index = 0; Index < Text.size();) {
    const size_t Start = Index;
    if (Utf8Decode(Text, Index) == OldChar)
      Result += NewText;
    else
      Result.append(Text, Start, Index - Start);
  }
  return Result;
}

bool kvEqualsIgnoreCase(std::string_view A, std::string_view B) {
  // Folding a-z never changes the length, so texts of different byte length are never equal. Bytes
  // outside a-z must match exactly.
  if (A.size() != B.size()) return false;
  for (size_t Index = 0; Index < A.size(); ++Index)
    if (AsciiUpper(A[Index]) != AsciiUpper(B[Index])) return false;
  return true;
}

int kvCountChar(const std::string& Text, char32_t Ch) {
  int Count = 0;
  for (size_t Index = 0; Index < Text.size();)
    if (Utf8Decode(Text, Index) == Ch) ++Count;
  return Count;
}

std::string kvTextAfterChar(const std::string& Text, char32_t Ch) {
  const size_t Found = FindChar(Text, Ch);
  // Utf8Next skips the whole matched character, so a multi-byte Ch is not left half in the result.
  return Found == std::string::npos ? std::string() : Text.substr(Utf8Next(Text, Found));
}

std::string kvTextBeforeChar(const std::string& Text, char32_t Ch) {
  const size_t Found = FindChar(Text, Ch);
  return Found == std::string::npos ? std::string() : Text.substr(0, Found);
}

std::string kvFileBaseName(const std::string& FileName) {
  // Only '/' separates folders here.
  const size_t Slash = FileName.rfind('/');
  const std::string Name = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
  // The cut is at the first dot: "report.tar.gz" gives "report". A name that starts with its dot,
  // such as ".bashrc", gives an empty result.
  const size_t Dot = Name.find('.');
  return Dot == std::string::npos ? std::string() : Name.substr(0, Dot);
}

std::string kvProgramBaseName(const std::string& ProgramFileName) {
  const size_t Slash = ProgramFileName.rfind('/');
  const std::string Name = Slash == std::string::npos ? ProgramFileName : ProgramFileName.substr(Slash + 1);
  // "/usr/bin/app" gives "app", and "/opt/x/app.bin" gives "app" through kvFileBaseName.
  return Name.find('.') == std::string::npos ? Name : kvFileBaseName(Name);
}
