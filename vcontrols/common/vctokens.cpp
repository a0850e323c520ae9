/*
 * Builds every text tool here on 1-based position helpers (PosFrom, NthPos, CopyRange).
 * CountTokens, GetToken and TokenIndex find separators with repeated PosFrom calls from the start
 * of the text, so each token lookup rescans the text. GetNextToken is a separate cursor scanner:
 * callers call it again and again with the same Position variable. The list helpers split each
 * TStrings entry at its first "=". SortStrings works through a caller-given getter and comparer.
 */
#include "vcontrols/common/vctokens.h"

#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

namespace {

bool IsBlank(char C) {
  return C == ' ' || C == '\t';
}

}  // namespace

void TrimLeftBlanks(std::string& Text) {
  size_t First = 0;
  while (First < Text.size() && IsBlank(Text[First])) ++First;
  Text.erase(0, First);
}

void TrimRightBlanks(std::string& Text) {
  size_t End = Text.size();
  while (End > 0 && IsBlank(Text[End - 1])) --End;
  Text.erase(End);
}

void TrimBlanks(std::string& Text) {
  TrimRightBlanks(Text);
  TrimLeftBlanks(Text);
}

std::string CopyRange(const std::string& Text, int32_t From, int32_t To) {
  if (From < 1) From = 1;
  // A To past the end is pulled back to one past the last byte: Text "abc" with From 2 and To 9
  // gives To 4 and the result "bc".
  if (To == 0 || To > int32_t(Text.size()) + 1) To = int32_t(Text.size()) + 1;
  if (From >= To) return {};
  return Text.substr(size_t(From - 1), size_t(To - From));
}

int32_t PosFrom(const std::string& Sub, const std::string& Text, int32_t Start) {
  // A Start of 0 or past the last byte finds nothing.
  if (Sub.empty() || Start < 1 || Start > int32_t(Text.size())) return 0;
  const size_t Found = Text.find(Sub, size_t(Start - 1));
  return Found == std::string::npos ? 0 : int32_t(Found) + 1;
}

int32_t NthPos(const std::string& Sub, const std::string& Text, int32_t N) {
  int32_t Position = 0;
  for (int32_t I = 0; I <= N; ++I) {
    // Each search starts one byte after the last hit, so "aaa" with Sub "aa" and N = 1 gives
    // position 2. A miss ends the loop with 0.
    Position = PosFrom(Sub, Text, Position + 1);
    if (Position == 0) break;
  }
  return Position;
}

int32_t CountTokens(const std::string& Text, const std::string& Separator) {
  if (Text.empty()) return 0;
  int32_t Count = 1;
  // The search resumes one byte after each hit, so every separator counts even when two touch:
  // "a,,b" with "," gives 3.
  for (int32_t Position = PosFrom(Separator, Text, 1); Position != 0;
       Position = PosFrom(Separator, Text, Position + 1))
    ++Count;
  return Count;
}

std::string GetToken(const std::string& Text, const std::string& Separator, int32_t Index) {
  if (Index < 0 || Index >= CountTokens(Text, Separator)) return {};
  // Worked: "a,b,c" with "," and Index 1. The separator before the token is at 2, so Start is 3;
  // the one after is at 4, and CopyRange(3, 4) gives "b". The last token has no separator after
  // it, so End is 0 and the copy runs to the end.
  const int32_t Start = Index == 0 ? 1 : NthPos(Separator, Text, Index - 1) + int32_t(Separator.size());
  const int32_t End = NthPos(Separator, Text, Index);
  return CopyRange(Text, Start, End == 0 ? 0 : End);
}

int32_t TokenIndex(const std::string& Text, const std::string& Separator, const std::string& Token) {
  const int32_t Count = CountTokens(Text, Separator);
  for (int32_t I = 0; I < Count; ++I)
    if (GetToken(Text, Separator, I) == Token) return I;
  return -1;
}

std::string ReplaceAll(const std::string& Text, const std::string& Find, const std::string& Replacement) {
  if (Find.empty()) return Text;
  std::string Result;
  size_t From = 0;
  for (size_t Found = Text.find(Find); Found != std::string::npos; Found = Text.find(Find, From)) {
    // The search resumes after the whole match, so "aaa" with Find "aa" is replaced once and keeps
    // its last "a".
    Result.append(Text, From, Found - From).append(Replacement);
    From = Found + Find.size();
  }
  return Result.append(Text, From);
}

std::string StripAccelerators(const std::string& Caption) {
  std::string Result;
  for (size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] != '&') {
      Result += Caption[I];
    } else if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
      // A doubled ampersand yields one and skips its partner. A single one adds nothing, even as
      // the last character.
      Result += '&';
      ++I;
    }
  }
  return Result;
}

std::string GetNextToken(const std::string& Text, int32_t& Position, int32_t Flags,
                         std::string_view Delimiters) {
  const int32_t Length = int32_t(Text.size());
  // Once the cursor has passed the last byte, every call returns empty and leaves it unchanged.
  if (Position <= 0 || Position > Length) return {};
  auto At = [&](int32_t P) { return Text[size_t(P - 1)]; };
  if (Flags & gtSkipBlanks) {
    while (Position <= Length && IsBlank(At(Position))) ++Position;
    if (Position > Length) return {};
  }
  if ((Flags & gtQuoted) && At(Position) == '"') {
    // An unclosed quote takes the rest of the text. A closed one keeps both quotes unless
    // gtStripQuotes is set, and Position lands just after the closing quote.
    const int32_t Closing = PosFrom("\"", Text, Position + 1);
    std::string Token;
    if (Closing != 0) {
      Token = CopyRange(Text, Position, Closing + 1);
      Position = Closing + 1;
    } else {
      Token = CopyRange(Text, Position, 0);
      Position = Length + 1;
    }
    if ((Flags & gtStripQuotes) && !Token.empty() && (Token.front() == '"' || Token.front() == '\'')) {
      Token.erase(0, 1);
      if (!Token.empty() && (Token.back() == '"' || Token.back() == '\'')) Token.pop_back();
    }
    return Token;
  }
  // Bytes below Lowest end a token. Control characters always do, a tab included even with
  // gtBlanksInToken; the space does only without that flag. The uint8_t cast keeps bytes of 128
  // and above inside tokens.
  const int32_t Lowest = (Flags & gtBlanksInToken) ? 32 : 33;
  int32_t Stop = Position;
  while (Stop <= Length && Delimiters.find(At(Stop)) == std::string_view::npos && uint8_t(At(Stop)) >= Lowest)
    ++Stop;
  const int32_t End = Stop > Position ? Stop : Position + 1;  // at least one character
  std::string Token = CopyRange(Text, Position, End);
  // Worked: "ab,c" with delimiter ",". The first call returns "ab" and leaves Position at 3, the
  // comma. The next returns "," and moves to 4.
  Position = Token.size() >= 2 ? Stop : Stop + 1;
  return Token;
}

std::string GetListString(const TStrings& List, int32_t Index) {
  return List.Get(Index);
}

std::string GetNameAt(const TStrings& List, int32_t Index) {
  if (Index < 0) return {};
  const std::string Entry = List.Get(Index);
  const size_t Equals = Entry.find('=');
  return Equals == std::string::npos ? Entry : Entry.substr(0, Equals);
}

std::string GetValueAt(const TStrings& List, int32_t Index) {
  std::string Entry = List.Get(Index);
  const size_t Equals = Entry.find('=');
  // Only the first "=" splits, so "a=b=c" gives the value "b=c". Unlike GetNameAt, the result is
  // trimmed.
  if (Equals != std::string::npos) Entry.erase(0, Equals + 1);
  TrimBlanks(Entry);
  return Entry;
}

TColor GetColorValueAt(const TStrings& List, int32_t Index) {
  // The value gets a "$" prefix before conversion, so "FF00" is passed as "$FF00".
  return StringToColor("$" + GetValueAt(List, Index));
}

int32_t IndexOfValue(const std::string& Value, const TStrings& List) {
  for (int32_t I = 0; I < List.Count(); ++I)
    if (GetValueAt(List, I) == Value) return I;
  return -1;
}

int32_t IndexOfName(const std::string& Name, const TStrings& List) {
  // Names are upper-cased but not trimmed, so " Key" does not match "Key". IndexOfValue, by
  // contrast, compares trimmed values with case.
  const std::string Wanted = AnsiUpperCase(Name);
  for (int32_t I = 0; I < List.Count(); ++I)
    if (AnsiUpperCase(GetNameAt(List, I)) == Wanted) return I;
  return -1;
}

void SortStrings(TStrings& List, int32_t Low, int32_t High, const TvcStringGetter& Getter,
                 const TvcStringCompare& Compare) {
  int32_t I;
  do {
    I = Low;
    int32_t J = High;
    // The pivot is a copy of the middle entry's key, so the swaps below cannot change what it
    // compares against.
    const std::string Pivot = Getter(List, (Low + High) / 2);
    do {
      while (Compare(Getter(List, I), Pivot) < 0) ++I;
      while (Compare(Getter(List, J), Pivot) > 0) --J;
      if (I <= J) {
        if (I != J) {
          const std::string Text = List.Get(I);
          List.Put(I, List.Get(J));
          List.Put(J, Text);
        }
        ++I;
        --J;
      }
    } while (I <= J);
    if (Low < J) SortStrings(List, Low, J, Getter, Compare);
    Low = I;
  } while (I < High);
}
