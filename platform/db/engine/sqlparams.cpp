#include "platform/db/engine/sqlparams.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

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

// ---------------------------------------------------------------------------------------------
// The column a parameter is compared with.

namespace {

enum class TTokenKind { Word, Name, Literal, Param, Compare, Dot, Open, Close, Comma, Other };

struct TToken {
  TTokenKind Kind;
  std::string Text;
  size_t Param = 0;  // 1-based number of a Param token
};

std::vector<TToken> SqlTokens(const std::string& Sql) {
  std::vector<TToken> Tokens;
  size_t Pos = 0;
  while (Pos < Sql.size()) {
    const char Ch = Sql[Pos];
    if (std::isspace(static_cast<unsigned char>(Ch))) {
      ++Pos;
      continue;
    }
    bool Plain = false;
    const size_t Next = SkipPart(Sql, Pos, Plain);
    if (!Plain) {
      if (Ch == '"' || Ch == '`' || Ch == '[') {
        const char Close = Ch == '[' ? ']' : Ch;
        std::string Name;
        for (size_t At = Pos + 1; At < Next && !(At + 1 == Next && Sql[At] == Close); ++At) {
          Name += Sql[At];
          if (Close != ']' && Sql[At] == Close) ++At;
        }
        Tokens.push_back({TTokenKind::Name, Name});
      } else if (Ch == '\'' || Ch == '$') {
        Tokens.push_back({TTokenKind::Literal, Sql.substr(Pos, Next - Pos)});
      }
      // Comments leave no token.
      Pos = Next;
      continue;
    }
    if (IsWordChar(Ch)) {
      const bool Number = std::isdigit(static_cast<unsigned char>(Ch)) != 0;
      size_t End = Pos;
      while (End < Sql.size() && (IsWordChar(Sql[End]) || (Number && Sql[End] == '.'))) ++End;
      Tokens.push_back({Number ? TTokenKind::Literal : TTokenKind::Word, Sql.substr(Pos, End - Pos)});
      Pos = End;
      continue;
    }
    if ((Ch == '?' || Ch == '$') && Pos + 1 < Sql.size() &&
        std::isdigit(static_cast<unsigned char>(Sql[Pos + 1]))) {
      size_t End = Pos + 1;
      size_t Number = 0;
      while (End < Sql.size() && std::isdigit(static_cast<unsigned char>(Sql[End])))
        Number = std::min<size_t>(Number * 10 + static_cast<size_t>(Sql[End++] - '0'), 1000000);
      Tokens.push_back({TTokenKind::Param, Sql.substr(Pos, End - Pos), Number});
      Pos = End;
      continue;
    }
    const char After = Pos + 1 < Sql.size() ? Sql[Pos + 1] : '\0';
    size_t Length = 1;
    TTokenKind Kind = TTokenKind::Other;
    switch (Ch) {
      case '=':
        Kind = TTokenKind::Compare;
        Length = After == '=' ? 2 : 1;
        break;
      case '<':
        if (After != '<') Kind = TTokenKind::Compare;
        Length = After == '=' || After == '>' || After == '<' ? 2 : 1;
        break;
      case '>':
        if (After != '>') Kind = TTokenKind::Compare;
        Length = After == '=' || After == '>' ? 2 : 1;
        break;
      case '!':
        if (After == '=') {
          Kind = TTokenKind::Compare;
          Length = 2;
        }
        break;
      case '.':
        Kind = TTokenKind::Dot;
        break;
      case '(':
        Kind = TTokenKind::Open;
        break;
      case ')':
        Kind = TTokenKind::Close;
        break;
      case ',':
        Kind = TTokenKind::Comma;
        break;
      default:
        break;
    }
    Tokens.push_back({Kind, Sql.substr(Pos, Length)});
    Pos += Length;
  }
  return Tokens;
}

bool IsIdent(const TToken& Token) {
  return Token.Kind == TTokenKind::Word || Token.Kind == TTokenKind::Name;
}

bool IsWord(const std::vector<TToken>& Tokens, ptrdiff_t At, const char* Word) {
  return At >= 0 && static_cast<size_t>(At) < Tokens.size() &&
         Tokens[static_cast<size_t>(At)].Kind == TTokenKind::Word &&
         SameLetters(Tokens[static_cast<size_t>(At)].Text, Word);
}

// A term may start after nothing, "(", "," or a keyword ("WHERE", "AND", "SET", ...).
bool StartsTerm(const std::vector<TToken>& Tokens, ptrdiff_t Before) {
  if (Before < 0) return true;
  const TTokenKind Kind = Tokens[static_cast<size_t>(Before)].Kind;
  return Kind == TTokenKind::Open || Kind == TTokenKind::Comma || Kind == TTokenKind::Word;
}

// A term may end before nothing, ")", ",", ";" or a keyword.
bool EndsTerm(const std::vector<TToken>& Tokens, size_t After) {
  if (After >= Tokens.size()) return true;
  const TToken& Token = Tokens[After];
  return Token.Kind == TTokenKind::Close || Token.Kind == TTokenKind::Comma ||
         Token.Kind == TTokenKind::Word || (Token.Kind == TTokenKind::Other && Token.Text == ";");
}

// A column name, maybe qualified ("t.c", "s.t.c"), ending at End and standing as a whole term.
bool ColumnEndingAt(const std::vector<TToken>& Tokens, ptrdiff_t End, TSqlColumnRef& Ref) {
  if (End < 0 || !IsIdent(Tokens[static_cast<size_t>(End)])) return false;
  Ref = {"", Tokens[static_cast<size_t>(End)].Text};
  ptrdiff_t Start = End;
  if (Start >= 2 && Tokens[static_cast<size_t>(Start - 1)].Kind == TTokenKind::Dot &&
      IsIdent(Tokens[static_cast<size_t>(Start - 2)])) {
    Ref.Qualifier = Tokens[static_cast<size_t>(Start - 2)].Text;
    Start -= 2;
    if (Start >= 2 && Tokens[static_cast<size_t>(Start - 1)].Kind == TTokenKind::Dot &&
        IsIdent(Tokens[static_cast<size_t>(Start - 2)]))
      Start -= 2;
  }
  return StartsTerm(Tokens, Start - 1);
}

// The same, starting at Start.
bool ColumnStartingAt(const std::vector<TToken>& Tokens, size_t Start, TSqlColumnRef& Ref) {
  std::vector<size_t> Parts;
  size_t At = Start;
  while (At < Tokens.size() && IsIdent(Tokens[At]) && Parts.size() < 3) {
    Parts.push_back(At);
    if (At + 2 < Tokens.size() && Tokens[At + 1].Kind == TTokenKind::Dot && IsIdent(Tokens[At + 2]))
      At += 2;
    else
      break;
  }
  if (Parts.empty()) return false;
  Ref = {Parts.size() > 1 ? Tokens[Parts[Parts.size() - 2]].Text : "", Tokens[Parts.back()].Text};
  return EndsTerm(Tokens, Parts.back() + 1);
}

bool IsOperand(const TToken& Token) {
  return Token.Kind == TTokenKind::Param || Token.Kind == TTokenKind::Literal || IsIdent(Token);
}

// The column compared with the parameter at Index, or an empty reference.
TSqlColumnRef ComparedColumn(const std::vector<TToken>& Tokens, size_t Index) {
  TSqlColumnRef Ref;
  const auto At = static_cast<ptrdiff_t>(Index);
  // column op ?N
  if (At >= 1 && Tokens[Index - 1].Kind == TTokenKind::Compare && EndsTerm(Tokens, Index + 1) &&
      ColumnEndingAt(Tokens, At - 2, Ref))
    return Ref;
  // ?N op column
  if (Index + 1 < Tokens.size() && Tokens[Index + 1].Kind == TTokenKind::Compare &&
      StartsTerm(Tokens, At - 1) && ColumnStartingAt(Tokens, Index + 2, Ref))
    return Ref;
  // column [NOT] BETWEEN ?N AND x, column [NOT] BETWEEN x AND ?N
  ptrdiff_t Between = -1;
  if (IsWord(Tokens, At - 1, "BETWEEN") && IsWord(Tokens, At + 1, "AND"))
    Between = At - 1;
  else if (IsWord(Tokens, At - 1, "AND") && At >= 3 && IsOperand(Tokens[Index - 2]) &&
           IsWord(Tokens, At - 3, "BETWEEN") && EndsTerm(Tokens, Index + 1))
    Between = At - 3;
  if (Between >= 0) {
    const ptrdiff_t End = IsWord(Tokens, Between - 1, "NOT") ? Between - 2 : Between - 1;
    if (ColumnEndingAt(Tokens, End, Ref)) return Ref;
    return {};
  }
  // column [NOT] IN (x, ?N, y)
  if (Index + 1 < Tokens.size() &&
      (Tokens[Index + 1].Kind == TTokenKind::Comma || Tokens[Index + 1].Kind == TTokenKind::Close)) {
    ptrdiff_t Open = At - 1;
    while (Open >= 1 && Tokens[static_cast<size_t>(Open)].Kind == TTokenKind::Comma &&
           IsOperand(Tokens[static_cast<size_t>(Open - 1)]))
      Open -= 2;
    if (Open >= 1 && Tokens[static_cast<size_t>(Open)].Kind == TTokenKind::Open &&
        IsWord(Tokens, Open - 1, "IN")) {
      const ptrdiff_t End = IsWord(Tokens, Open - 2, "NOT") ? Open - 3 : Open - 2;
      if (ColumnEndingAt(Tokens, End, Ref)) return Ref;
    }
  }
  return {};
}

// "(name, name, ...)" at At: the names, with At moved past the closing parenthesis. False (At
// unchanged) for anything else.
bool NameListAt(const std::vector<TToken>& Tokens, size_t& At, std::vector<std::string>& Names) {
  size_t Pos = At;
  if (Pos >= Tokens.size() || Tokens[Pos].Kind != TTokenKind::Open) return false;
  Names.clear();
  for (++Pos; Pos < Tokens.size() && IsIdent(Tokens[Pos]); Pos += 2) {
    Names.push_back(Tokens[Pos].Text);
    if (Pos + 1 < Tokens.size() && Tokens[Pos + 1].Kind == TTokenKind::Close) {
      At = Pos + 2;
      return true;
    }
    if (Pos + 1 >= Tokens.size() || Tokens[Pos + 1].Kind != TTokenKind::Comma) return false;
  }
  return false;
}

// A parenthesised row of values at At: calls Found(place, parameter number) for each value that is
// a parameter alone, and moves At past the closing parenthesis. False when the row does not
// close.
template <class TFound>
bool ValueRowAt(const std::vector<TToken>& Tokens, size_t& At, TFound Found) {
  if (At >= Tokens.size() || Tokens[At].Kind != TTokenKind::Open) return false;
  size_t Pos = At + 1;
  for (size_t Place = 0;; ++Place) {
    const size_t Start = Pos;
    size_t Depth = 0;
    for (; Pos < Tokens.size(); ++Pos) {
      const TTokenKind Kind = Tokens[Pos].Kind;
      if (Depth == 0 && (Kind == TTokenKind::Comma || Kind == TTokenKind::Close)) break;
      if (Kind == TTokenKind::Open) ++Depth;
      if (Kind == TTokenKind::Close) --Depth;
    }
    if (Pos >= Tokens.size()) return false;
    if (Pos == Start + 1 && Tokens[Start].Kind == TTokenKind::Param) Found(Place, Tokens[Start].Param);
    if (Tokens[Pos++].Kind == TTokenKind::Close) break;
  }
  At = Pos;
  return true;
}

// The result columns of a SELECT, from At just after the keyword: calls Found(place, parameter
// number) for each column that is a parameter alone (with or without an alias), and moves At to
// the token that ends the list (FROM, WHERE, ..., or the end of the statement).
template <class TFound>
void ResultColumnsAt(const std::vector<TToken>& Tokens, size_t& At, TFound Found) {
  if (IsWord(Tokens, static_cast<ptrdiff_t>(At), "DISTINCT") ||
      IsWord(Tokens, static_cast<ptrdiff_t>(At), "ALL"))
    ++At;
  static constexpr const char* Ends[] = {"FROM",  "WHERE", "GROUP",     "HAVING", "WINDOW",    "ORDER",
                                         "LIMIT", "UNION", "INTERSECT", "EXCEPT", "RETURNING", "ON"};
  const auto EndsList = [&](size_t Pos) {
    if (Tokens[Pos].Kind == TTokenKind::Close || Tokens[Pos].Text == ";") return true;
    for (const char* Word : Ends)
      if (IsWord(Tokens, static_cast<ptrdiff_t>(Pos), Word)) return true;
    return false;
  };
  for (size_t Place = 0;; ++Place) {
    const size_t Start = At;
    size_t Depth = 0;
    for (; At < Tokens.size(); ++At) {
      const TTokenKind Kind = Tokens[At].Kind;
      if (Depth == 0 && (Kind == TTokenKind::Comma || EndsList(At))) break;
      if (Kind == TTokenKind::Open) ++Depth;
      if (Kind == TTokenKind::Close) --Depth;
    }
    // "?N", "?N alias" or "?N AS alias" ("?N ISNULL" is a test, not an alias).
    const size_t Length = At - Start;
    const auto After = static_cast<ptrdiff_t>(Start + 1);
    if (Length >= 1 && Tokens[Start].Kind == TTokenKind::Param &&
        (Length == 1 ||
         (Length == 2 && IsIdent(Tokens[Start + 1]) && !IsWord(Tokens, After, "AS") &&
          !IsWord(Tokens, After, "ISNULL") && !IsWord(Tokens, After, "NOTNULL")) ||
         (Length == 3 && IsWord(Tokens, After, "AS") && IsIdent(Tokens[Start + 2]))))
      Found(Place, Tokens[Start].Param);
    if (At >= Tokens.size() || Tokens[At].Kind != TTokenKind::Comma) return;
    ++At;
  }
}

// From At, the start of the next part of a compound SELECT (just after "UNION [ALL]", "INTERSECT"
// or "EXCEPT" outside parentheses); false when the statement has none.
bool NextCompoundArmAt(const std::vector<TToken>& Tokens, size_t& At) {
  for (size_t Depth = 0; At < Tokens.size(); ++At) {
    const TTokenKind Kind = Tokens[At].Kind;
    if (Kind == TTokenKind::Open) ++Depth;
    if (Kind == TTokenKind::Close) {
      if (Depth == 0) return false;
      --Depth;
    }
    if (Depth > 0) continue;
    if (Tokens[At].Text == ";") return false;
    const auto Pos = static_cast<ptrdiff_t>(At);
    if (IsWord(Tokens, Pos, "UNION") || IsWord(Tokens, Pos, "INTERSECT") || IsWord(Tokens, Pos, "EXCEPT")) {
      At += IsWord(Tokens, Pos + 1, "ALL") ? 2 : 1;
      return true;
    }
  }
  return false;
}

// Where the statement proper starts: after a leading "WITH [RECURSIVE] name [(column, ...)] AS
// [[NOT] MATERIALIZED] (...)[, ...]", whose common tables an INSERT, UPDATE or DELETE may read,
// or at the first token when there is none. npos when such a clause does not close.
size_t StatementStart(const std::vector<TToken>& Tokens) {
  if (!IsWord(Tokens, 0, "WITH")) return 0;
  size_t At = IsWord(Tokens, 1, "RECURSIVE") ? 2 : 1;
  std::vector<std::string> Columns;
  for (;;) {
    if (At >= Tokens.size() || !IsIdent(Tokens[At])) return std::string::npos;
    ++At;
    if (At < Tokens.size() && Tokens[At].Kind == TTokenKind::Open && !NameListAt(Tokens, At, Columns))
      return std::string::npos;
    if (!IsWord(Tokens, static_cast<ptrdiff_t>(At), "AS")) return std::string::npos;
    ++At;
    if (IsWord(Tokens, static_cast<ptrdiff_t>(At), "NOT")) ++At;
    if (IsWord(Tokens, static_cast<ptrdiff_t>(At), "MATERIALIZED")) ++At;
    if (At >= Tokens.size() || Tokens[At].Kind != TTokenKind::Open) return std::string::npos;
    for (size_t Depth = 0; At < Tokens.size(); ++At) {
      if (Tokens[At].Kind == TTokenKind::Open) ++Depth;
      if (Tokens[At].Kind == TTokenKind::Close && --Depth == 0) break;
    }
    if (At >= Tokens.size()) return std::string::npos;
    ++At;
    if (At >= Tokens.size() || Tokens[At].Kind != TTokenKind::Comma) return At;
    ++At;
  }
}

// The parameters an INSERT writes as values of its rows.
void InsertedColumns(const std::vector<TToken>& Tokens, size_t Count, std::vector<TSqlColumnRef>& Result) {
  size_t At = StatementStart(Tokens);
  if (At == std::string::npos) return;
  const auto Start = static_cast<ptrdiff_t>(At);
  if (IsWord(Tokens, Start, "REPLACE"))
    At += 1;
  else if (IsWord(Tokens, Start, "INSERT"))
    At += IsWord(Tokens, Start + 1, "OR") ? 3 : 1;
  else
    return;
  if (!IsWord(Tokens, static_cast<ptrdiff_t>(At), "INTO") || At + 1 >= Tokens.size() ||
      !IsIdent(Tokens[At + 1]))
    return;
  At += 2;
  while (At + 1 < Tokens.size() && Tokens[At].Kind == TTokenKind::Dot && IsIdent(Tokens[At + 1])) At += 2;
  if (IsWord(Tokens, static_cast<ptrdiff_t>(At), "AS")) {
    if (At + 1 >= Tokens.size() || !IsIdent(Tokens[At + 1])) return;
    At += 2;
  }
  std::vector<std::string> Columns;
  const bool Listed = NameListAt(Tokens, At, Columns);
  const auto Found = [&](size_t Place, size_t Param) {
    if (Param == 0 || Param > Count || (Listed && Place >= Columns.size())) return;
    TSqlColumnRef& Ref = Result[Param - 1];
    Ref = {};
    Ref.Inserted = true;
    if (Listed)
      Ref.Name = Columns[Place];
    else
      Ref.Position = static_cast<int>(std::min<size_t>(Place, 1000000));
  };
  // The rows come from VALUES or a SELECT, or from several of them joined by UNION, INTERSECT or
  // EXCEPT: a value of each fills the column of its place.
  for (;;) {
    if (IsWord(Tokens, static_cast<ptrdiff_t>(At), "VALUES")) {
      ++At;
      while (ValueRowAt(Tokens, At, Found) && At < Tokens.size() && Tokens[At].Kind == TTokenKind::Comma)
        ++At;
    } else if (IsWord(Tokens, static_cast<ptrdiff_t>(At), "SELECT")) {
      ++At;
      ResultColumnsAt(Tokens, At, Found);
    } else {
      return;
    }
    if (!NextCompoundArmAt(Tokens, At)) return;
  }
}

// "SET (column, ...) = (value, ...)": each value that is a parameter alone meets the column of its
// place.
void SetRowColumns(const std::vector<TToken>& Tokens, size_t Count, std::vector<TSqlColumnRef>& Result) {
  std::vector<std::string> Columns;
  for (size_t Index = 0; Index < Tokens.size(); ++Index) {
    if (!IsWord(Tokens, static_cast<ptrdiff_t>(Index), "SET")) continue;
    size_t At = Index + 1;
    if (!NameListAt(Tokens, At, Columns) || At >= Tokens.size() || Tokens[At].Kind != TTokenKind::Compare ||
        Tokens[At].Text != "=")
      continue;
    ++At;
    ValueRowAt(Tokens, At, [&](size_t Place, size_t Param) {
      if (Param == 0 || Param > Count || Place >= Columns.size()) return;
      Result[Param - 1] = {"", Columns[Place]};
    });
  }
}

}  // namespace

std::vector<TSqlColumnRef> SqlParamColumns(const std::string& Sql, size_t Count) {
  std::vector<TSqlColumnRef> Result(Count);
  const std::vector<TToken> Tokens = SqlTokens(Sql);
  for (size_t Index = 0; Index < Tokens.size(); ++Index) {
    const TToken& Token = Tokens[Index];
    if (Token.Kind != TTokenKind::Param || Token.Param == 0 || Token.Param > Count) continue;
    Result[Token.Param - 1] = ComparedColumn(Tokens, Index);
  }
  InsertedColumns(Tokens, Count, Result);
  SetRowColumns(Tokens, Count, Result);
  return Result;
}
