#include "platform/db/engine/sqlparams.h"

#include <cctype>

namespace {

bool IsWordChar(char Ch) {
  return std::isalnum(static_cast<unsigned char>(Ch)) || Ch == '_' || static_cast<unsigned char>(Ch) >= 0x80;
}

// Skips a quoted text, a comment or one character starting at Pos; returns the next position and
// whether the skipped part was plain text (not quoted, not a comment).
size_t SkipPart(const std::string& Sql, size_t Pos, bool& Plain) {
  const char Ch = Sql[Pos];
  const char Before = Pos > 0 ? Sql[Pos - 1] : ' ';
  Plain = false;
  // "[" quotes a name (SQLite) where a name may start; after a word, a closing bracket or
  // parenthesis or a quoted name it opens an array or a subscript (PostgreSQL), whose
  // parameters count.
  const bool NameBracket =
      Ch == '[' && !IsWordChar(Before) && Before != ']' && Before != ')' && Before != '"';
  if (Ch == '\'' || Ch == '"' || Ch == '`' || NameBracket) {
    const char Close = Ch == '[' ? ']' : Ch;
    size_t End = Pos + 1;
    while (End < Sql.size()) {
      if (Sql[End] == Close) {
        if (Close != ']' && End + 1 < Sql.size() && Sql[End + 1] == Close) {
          End += 2;
          continue;
        }
        return End + 1;
      }
      ++End;
    }
    return Sql.size();
  }
  // A dollar-quoted text, "$tag$ ... $tag$" with an empty tag or one that does not start with a
  // digit ("$1" is a placeholder); "$" inside a word belongs to the word.
  if (Ch == '$' && !IsWordChar(Before)) {
    size_t TagEnd = Pos + 1;
    if (TagEnd < Sql.size() && !std::isdigit(static_cast<unsigned char>(Sql[TagEnd])))
      while (TagEnd < Sql.size() && IsWordChar(Sql[TagEnd])) ++TagEnd;
    if (TagEnd < Sql.size() && Sql[TagEnd] == '$') {
      const std::string Tag = Sql.substr(Pos, TagEnd + 1 - Pos);
      const size_t End = Sql.find(Tag, TagEnd + 1);
      return End == std::string::npos ? Sql.size() : End + Tag.size();
    }
  }
  if (Ch == '-' && Pos + 1 < Sql.size() && Sql[Pos + 1] == '-') {
    const size_t End = Sql.find('\n', Pos);
    return End == std::string::npos ? Sql.size() : End + 1;
  }
  if (Ch == '/' && Pos + 1 < Sql.size() && Sql[Pos + 1] == '*') {
    const size_t End = Sql.find("*/", Pos + 2);
    return End == std::string::npos ? Sql.size() : End + 2;
  }
  Plain = true;
  return Pos + 1;
}

bool SameLetters(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t Index = 0; Index < A.size(); ++Index)
    if (std::toupper(static_cast<unsigned char>(A[Index])) !=
        std::toupper(static_cast<unsigned char>(B[Index])))
      return false;
  return true;
}

}  // namespace

TSqlParamText ParseSqlParams(const std::string& Sql, const std::function<std::string(int)>& Placeholder) {
  TSqlParamText Result;
  size_t Pos = 0;
  while (Pos < Sql.size()) {
    bool Plain = false;
    const size_t Next = SkipPart(Sql, Pos, Plain);
    if (!Plain) {
      Result.Sql.append(Sql, Pos, Next - Pos);
      Pos = Next;
      continue;
    }
    const char Ch = Sql[Pos];
    if (Ch == ':' && Pos + 1 < Sql.size() && Sql[Pos + 1] == ':') {
      Result.Sql += "::";
      Pos += 2;
      continue;
    }
    const bool AfterWord = Pos > 0 && IsWordChar(Sql[Pos - 1]);
    if (Ch == ':' && !AfterWord && Pos + 1 < Sql.size() && IsWordChar(Sql[Pos + 1])) {
      size_t End = Pos + 1;
      while (End < Sql.size() && IsWordChar(Sql[End])) ++End;
      Result.Names.push_back(Sql.substr(Pos + 1, End - Pos - 1));
      Result.Sql += Placeholder(static_cast<int>(Result.Names.size()) - 1);
      Pos = End;
      continue;
    }
    Result.Sql += Ch;
    ++Pos;
  }
  return Result;
}

bool SqlHasWord(const std::string& Sql, const std::string& Word) {
  size_t Pos = 0;
  while (Pos < Sql.size()) {
    bool Plain = false;
    const size_t Next = SkipPart(Sql, Pos, Plain);
    if (Plain && IsWordChar(Sql[Pos]) && (Pos == 0 || !IsWordChar(Sql[Pos - 1]))) {
      size_t End = Pos;
      while (End < Sql.size() && IsWordChar(Sql[End])) ++End;
      if (End - Pos == Word.size()) {
        bool Same = true;
        for (size_t Index = 0; Index < Word.size() && Same; ++Index)
          Same = std::toupper(static_cast<unsigned char>(Sql[Pos + Index])) ==
                 std::toupper(static_cast<unsigned char>(Word[Index]));
        if (Same) return true;
      }
      Pos = End;
      continue;
    }
    Pos = Next;
  }
  return false;
}

bool SqlHasName(const std::string& Sql, const std::string& Name) {
  if (Name.empty()) return false;
  size_t Pos = 0;
  while (Pos < Sql.size()) {
    bool Plain = false;
    const size_t Next = SkipPart(Sql, Pos, Plain);
    const char Ch = Sql[Pos];
    if (!Plain && (Ch == '"' || Ch == '`' || Ch == '[') && Next >= Pos + 2) {
      const char Close = Ch == '[' ? ']' : Ch;
      std::string Quoted;
      for (size_t At = Pos + 1; At + 1 < Next; ++At) {
        Quoted += Sql[At];
        // A doubled closing quote stands for one.
        if (Close != ']' && Sql[At] == Close) ++At;
      }
      if (Sql[Next - 1] == Close && SameLetters(Quoted, Name)) return true;
      Pos = Next;
      continue;
    }
    if (Plain && IsWordChar(Ch) && (Pos == 0 || !IsWordChar(Sql[Pos - 1]))) {
      size_t End = Pos;
      while (End < Sql.size() && IsWordChar(Sql[End])) ++End;
      if (SameLetters(Sql.substr(Pos, End - Pos), Name)) return true;
      Pos = End;
      continue;
    }
    Pos = Next;
  }
  return false;
}

size_t SqlSelectKeywordEnd(const std::string& Sql) {
  size_t Pos = 0;
  while (Pos < Sql.size()) {
    if (std::isspace(static_cast<unsigned char>(Sql[Pos]))) {
      ++Pos;
      continue;
    }
    bool Plain = false;
    const size_t Next = SkipPart(Sql, Pos, Plain);
    if (!Plain) {
      if (Sql[Pos] != '-' && Sql[Pos] != '/') return std::string::npos;
      Pos = Next;
      continue;
    }
    if (Sql.size() - Pos >= 6) {
      std::string Word;
      for (size_t Index = 0; Index < 6; ++Index)
        Word += static_cast<char>(std::toupper(static_cast<unsigned char>(Sql[Pos + Index])));
      if (Word == "SELECT" && (Pos + 6 == Sql.size() || !IsWordChar(Sql[Pos + 6]))) return Pos + 6;
    }
    return std::string::npos;
  }
  return std::string::npos;
}
