#include "platform/gdi/bidi.h"

#include <algorithm>
#include <utility>

namespace {

enum class TClass : uint8_t { Left, Right, Digit, Neutral };

TClass ClassOf(char32_t Code) {
  // The Arabic per cent sign and decimal and thousands separators belong to the numbers they
  // stand in.
  if (Code >= 0x066A && Code <= 0x066C) return TClass::Neutral;
  if (IsRightToLeftChar(Code)) return TClass::Right;
  if ((Code >= U'0' && Code <= U'9') || (Code >= 0x0660 && Code <= 0x0669) ||
      (Code >= 0x06F0 && Code <= 0x06F9))
    return TClass::Digit;
  if (Code < 0x80) {
    if ((Code >= U'A' && Code <= U'Z') || (Code >= U'a' && Code <= U'z')) return TClass::Left;
    return TClass::Neutral;
  }
  // General punctuation, spaces and symbols are neutral; letters of other scripts left to right.
  if ((Code >= 0x2000 && Code <= 0x206F) || (Code >= 0x00A0 && Code <= 0x00BF) || Code == 0x00D7 ||
      Code == 0x00F7 || (Code >= 0x2190 && Code <= 0x2BFF) || (Code >= 0x3000 && Code <= 0x3003) ||
      (Code >= 0xFE50 && Code <= 0xFE6F))
    return TClass::Neutral;
  if (Code >= 0x0300 && Code <= 0x036F) return TClass::Neutral;  // combining marks follow their base
  return TClass::Left;
}

// Signs that join a number next to them: a single one between two digits ("2.50", "12:30",
// "03-1234567"), and any run of them against a digit ("50%", "$3", "20°").
bool IsNumberSeparator(char32_t Code) {
  return Code == U',' || Code == U'.' || Code == U'/' || Code == U':' || Code == 0x00A0 || Code == 0x060C ||
         Code == 0x066B || Code == 0x066C;
}
bool IsNumberSign(char32_t Code) {
  return Code == U'+' || Code == U'-';
}
bool IsNumberEnd(char32_t Code) {
  return Code == U'#' || Code == U'$' || Code == U'%' || (Code >= 0x00A2 && Code <= 0x00A5) ||
         Code == 0x00B0 || Code == 0x00B1 || Code == 0x066A || (Code >= 0x2030 && Code <= 0x2034) ||
         (Code >= 0x20A0 && Code <= 0x20CF);
}
bool IsArabicIndicDigit(char32_t Code) {
  return Code >= 0x0660 && Code <= 0x0669;
}

void JoinNumbers(std::u32string_view Text, std::vector<TClass>& Classes) {
  const size_t Count = Text.size();
  for (size_t Index = 1; Index + 1 < Count; ++Index) {
    if (Classes[Index - 1] != TClass::Digit || Classes[Index + 1] != TClass::Digit) continue;
    // A plus or minus joins only the digits of the European kind.
    const bool Sign = IsNumberSign(Text[Index]) && !IsArabicIndicDigit(Text[Index - 1]) &&
                      !IsArabicIndicDigit(Text[Index + 1]);
    if (Sign || IsNumberSeparator(Text[Index])) Classes[Index] = TClass::Digit;
  }
  size_t Index = 0;
  while (Index < Count) {
    if (!IsNumberEnd(Text[Index])) {
      ++Index;
      continue;
    }
    size_t End = Index;
    while (End < Count && IsNumberEnd(Text[End])) ++End;
    const bool Joined =
        (Index > 0 && Classes[Index - 1] == TClass::Digit && !IsArabicIndicDigit(Text[Index - 1])) ||
        (End < Count && Classes[End] == TClass::Digit && !IsArabicIndicDigit(Text[End]));
    if (Joined) std::fill(Classes.begin() + long(Index), Classes.begin() + long(End), TClass::Digit);
    Index = End;
  }
}

struct TMirror {
  char32_t Open, Close;
  bool Paired;  // a bracket pair that takes one direction
};
constexpr TMirror Mirrors[] = {
    {U'(', U')', true},     {U'[', U']', true},      {U'{', U'}', true},      {0x2045, 0x2046, true},
    {0x207D, 0x207E, true}, {0x208D, 0x208E, true},  {0x3008, 0x3009, true},  {0x300A, 0x300B, true},
    {0x300C, 0x300D, true}, {0x300E, 0x300F, true},  {0x3010, 0x3011, true},  {0xFF08, 0xFF09, true},
    {U'<', U'>', false},    {0x00AB, 0x00BB, false}, {0x2039, 0x203A, false}, {0x2264, 0x2265, false},
};

// The opening bracket Code closes, or 0.
char32_t OpenerOf(char32_t Code) {
  for (const TMirror& Mirror : Mirrors)
    if (Mirror.Paired && Mirror.Close == Code) return Mirror.Open;
  return 0;
}
bool IsOpener(char32_t Code) {
  for (const TMirror& Mirror : Mirrors)
    if (Mirror.Paired && Mirror.Open == Code) return true;
  return false;
}

// The direction a strong character or a number gives the text after it (a number reads as the
// strong text before it, or as the paragraph when none is).
bool IsStrong(TClass Class) {
  return Class == TClass::Left || Class == TClass::Right;
}

// Pairs of brackets take one direction: the paragraph's when they hold text of that direction,
// else the other one when they hold text of it and the text before them is of it too; the
// pair's brackets then count as strong characters of that direction.
void ResolveBrackets(std::u32string_view Text, uint8_t ParagraphLevel, std::vector<TClass>& Classes) {
  struct TPair {
    size_t Open, Close;
  };
  std::vector<TPair> Pairs;
  std::vector<std::pair<char32_t, size_t>> Stack;  // opener, where
  constexpr size_t Deepest = 63;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (Classes[Index] != TClass::Neutral) continue;
    if (IsOpener(Text[Index])) {
      if (Stack.size() == Deepest) break;  // too deep to be text: no more pairs
      Stack.emplace_back(Text[Index], Index);
    } else if (const char32_t Opener = OpenerOf(Text[Index])) {
      for (size_t Depth = Stack.size(); Depth > 0; --Depth)
        if (Stack[Depth - 1].first == Opener) {
          Pairs.push_back({Stack[Depth - 1].second, Index});
          Stack.resize(Depth - 1);
          break;
        }
    }
  }
  std::sort(Pairs.begin(), Pairs.end(), [](const TPair& A, const TPair& B) { return A.Open < B.Open; });
  const TClass Embedding = ParagraphLevel & 1 ? TClass::Right : TClass::Left;
  const TClass Opposite = Embedding == TClass::Left ? TClass::Right : TClass::Left;
  // What a character counts as here: numbers as the strong text before them.
  const auto DirectionAt = [&](size_t Index, TClass Before) {
    return Classes[Index] == TClass::Digit ? Before : Classes[Index];
  };
  for (const TPair& Pair : Pairs) {
    TClass Before = Embedding;
    for (size_t Index = Pair.Open; Index > 0; --Index)
      if (IsStrong(Classes[Index - 1])) {
        Before = Classes[Index - 1];
        break;
      }
    bool HasEmbedding = false, HasOpposite = false;
    TClass Last = Before;
    for (size_t Index = Pair.Open + 1; Index < Pair.Close; ++Index) {
      const TClass Direction = DirectionAt(Index, Last);
      if (IsStrong(Classes[Index])) Last = Classes[Index];
      HasEmbedding = HasEmbedding || Direction == Embedding;
      HasOpposite = HasOpposite || Direction == Opposite;
    }
    TClass Resolved = TClass::Neutral;
    if (HasEmbedding)
      Resolved = Embedding;
    else if (HasOpposite)
      Resolved = Before == Opposite ? Opposite : Embedding;
    if (Resolved == TClass::Neutral) continue;
    Classes[Pair.Open] = Resolved;
    Classes[Pair.Close] = Resolved;
  }
}

}  // namespace

char32_t BidiMirrored(char32_t Code) {
  for (const TMirror& Mirror : Mirrors) {
    if (Code == Mirror.Open) return Mirror.Close;
    if (Code == Mirror.Close) return Mirror.Open;
  }
  return Code;
}

bool IsRightToLeftChar(char32_t Code) {
  // The Arabic digits and the signs of their numbers (decimal and thousands separators, per
  // cent) are not letters: they read left to right, as numbers do.
  return (Code >= 0x0590 && Code <= 0x08FF && !(Code >= 0x0660 && Code <= 0x066C) &&
          !(Code >= 0x06F0 && Code <= 0x06F9)) ||
         (Code >= 0xFB1D && Code <= 0xFDFF) || (Code >= 0xFE70 && Code <= 0xFEFF) ||
         (Code >= 0x10800 && Code <= 0x10FFF) || (Code >= 0x1E800 && Code <= 0x1EFFF);
}

uint8_t BidiParagraphLevel(std::u32string_view Text, bool Forced) {
  if (Forced) return 1;
  for (char32_t Code : Text) {
    const TClass Class = ClassOf(Code);
    if (Class == TClass::Left) return 0;
    if (Class == TClass::Right) return 1;
  }
  return 0;
}

void BidiLevels(std::u32string_view Text, uint8_t ParagraphLevel, std::vector<uint8_t>& Levels) {
  const size_t Count = Text.size();
  std::vector<TClass> Classes(Count);
  for (size_t Index = 0; Index < Count; ++Index) Classes[Index] = ClassOf(Text[Index]);
  JoinNumbers(Text, Classes);
  ResolveBrackets(Text, ParagraphLevel, Classes);
  Levels.assign(Count, ParagraphLevel);
  // Digits count as right to left among right-to-left text when neutrals are settled.
  auto Strong = [&](TClass Class, bool& Right) {
    if (Class == TClass::Left) return Right = false, true;
    if (Class == TClass::Right) return Right = true, true;
    return false;
  };
  bool PreviousRight = ParagraphLevel & 1;
  bool Seen = false;
  size_t Index = 0;
  while (Index < Count) {
    const TClass Class = Classes[Index];
    if (Class == TClass::Left) {
      Levels[Index] = ParagraphLevel & 1 ? ParagraphLevel + 1 : ParagraphLevel;
      PreviousRight = false;
      Seen = true;
      ++Index;
    } else if (Class == TClass::Right) {
      Levels[Index] = ParagraphLevel & 1 ? ParagraphLevel : ParagraphLevel + 1;
      PreviousRight = true;
      Seen = true;
      ++Index;
    } else if (Class == TClass::Digit) {
      // Numbers read left to right: after right-to-left text they sit above it.
      const bool InRight = Seen ? PreviousRight : (ParagraphLevel & 1);
      const uint8_t Level = InRight ? uint8_t((ParagraphLevel | 1) + 1)
                                    : (ParagraphLevel & 1 ? ParagraphLevel + 1 : ParagraphLevel);
      while (Index < Count && Classes[Index] == TClass::Digit) Levels[Index++] = Level;
    } else {
      size_t End = Index;
      while (End < Count && Classes[End] == TClass::Neutral) ++End;
      bool Before = Seen ? PreviousRight : (ParagraphLevel & 1);
      bool After = ParagraphLevel & 1;
      bool Found = false;
      for (size_t Next = End; Next < Count && !Found; ++Next) {
        if (Classes[Next] == TClass::Digit) {
          After = Seen ? PreviousRight : After;
          Found = true;
        } else {
          Found = Strong(Classes[Next], After);
        }
      }
      if (!Found) After = ParagraphLevel & 1;
      const bool Right = Before == After ? Before : (ParagraphLevel & 1);
      const uint8_t Level = Right ? (ParagraphLevel & 1 ? ParagraphLevel : ParagraphLevel + 1)
                                  : (ParagraphLevel & 1 ? ParagraphLevel + 1 : ParagraphLevel);
      for (; Index < End; ++Index) Levels[Index] = Level;
    }
  }
  // Blanks at the end take the paragraph's level.
  for (size_t Tail = Count; Tail > 0 && (Text[Tail - 1] == U' ' || Text[Tail - 1] == U'\t'); --Tail)
    Levels[Tail - 1] = ParagraphLevel;
}

std::vector<int> BidiVisualOrder(const std::vector<uint8_t>& Levels) {
  std::vector<int> Order(Levels.size());
  for (size_t Index = 0; Index < Order.size(); ++Index) Order[Index] = int(Index);
  if (Levels.empty()) return Order;
  const uint8_t Highest = *std::max_element(Levels.begin(), Levels.end());
  uint8_t LowestOdd = 255;
  for (uint8_t Level : Levels)
    if (Level & 1) LowestOdd = std::min(LowestOdd, Level);
  if (LowestOdd == 255) return Order;
  for (int Level = Highest; Level >= LowestOdd; --Level) {
    size_t Index = 0;
    while (Index < Order.size()) {
      if (Levels[size_t(Order[Index])] < Level) {
        ++Index;
        continue;
      }
      size_t End = Index;
      while (End < Order.size() && Levels[size_t(Order[End])] >= Level) ++End;
      std::reverse(Order.begin() + long(Index), Order.begin() + long(End));
      Index = End;
    }
  }
  return Order;
}

namespace {

// Each character's level and the x its shown cell starts at.
struct TShownCells {
  std::vector<uint8_t> Levels;
  std::vector<int64_t> Left;
  std::vector<int> Order;  // logical index of each cell from the left
};

TShownCells ShownCells(std::u32string_view Text, const std::vector<int>& Advances, uint8_t ParagraphLevel) {
  TShownCells Cells;
  const size_t Count = std::min(Text.size(), Advances.size());
  if (std::any_of(Text.begin(), Text.begin() + long(Count), IsRightToLeftChar)) {
    BidiLevels(Text.substr(0, Count), ParagraphLevel, Cells.Levels);
    Cells.Order = BidiVisualOrder(Cells.Levels);
  } else {
    Cells.Levels.assign(Count, 0);
    Cells.Order.resize(Count);
    for (size_t Index = 0; Index < Count; ++Index) Cells.Order[Index] = int(Index);
  }
  Cells.Left.assign(Count, 0);
  int64_t X = 0;
  for (int Logical : Cells.Order) {
    Cells.Left[size_t(Logical)] = X;
    X += Advances[size_t(Logical)];
  }
  return Cells;
}

int ClampX(int64_t X) {
  return int(std::clamp<int64_t>(X, -(int64_t(1) << 30), int64_t(1) << 30));
}

}  // namespace

int BidiCaretX(std::u32string_view Text, const std::vector<int>& Advances, size_t Position,
               uint8_t ParagraphLevel) {
  const TShownCells Cells = ShownCells(Text, Advances, ParagraphLevel);
  const size_t Count = Cells.Left.size();
  if (Count == 0) return 0;
  if (Position == 0) return ClampX(Cells.Left[0] + (Cells.Levels[0] & 1 ? Advances[0] : 0));
  const size_t Before = std::min(Position, Count) - 1;
  return ClampX(Cells.Left[Before] + (Cells.Levels[Before] & 1 ? 0 : Advances[Before]));
}

size_t BidiPositionAtX(std::u32string_view Text, const std::vector<int>& Advances, int X,
                       uint8_t ParagraphLevel) {
  const TShownCells Cells = ShownCells(Text, Advances, ParagraphLevel);
  const size_t Count = Cells.Left.size();
  if (Count == 0) return 0;
  // The cell under X: left of the text counts as the first cell's left half, right of it as the
  // last cell's right half.
  size_t Cell = 0;
  while (Cell + 1 < Count && X >= Cells.Left[size_t(Cells.Order[Cell + 1])]) ++Cell;
  const size_t Logical = size_t(Cells.Order[Cell]);
  const bool RightHalf = X >= (2 * Cells.Left[Logical] + Advances[Logical]) / 2;
  const bool ReadsLeftwards = Cells.Levels[Logical] & 1;
  return RightHalf != ReadsLeftwards ? Logical + 1 : Logical;
}

std::vector<std::pair<int, int>> BidiSelectionSpans(std::u32string_view Text,
                                                    const std::vector<int>& Advances, size_t From, size_t To,
                                                    uint8_t ParagraphLevel) {
  std::vector<std::pair<int, int>> Spans;
  const size_t Count = std::min(Text.size(), Advances.size());
  To = std::min(To, Count);
  if (From >= To) return Spans;
  std::vector<int> Order;
  if (std::any_of(Text.begin(), Text.begin() + long(Count), IsRightToLeftChar)) {
    std::vector<uint8_t> Levels;
    BidiLevels(Text.substr(0, Count), ParagraphLevel, Levels);
    Order = BidiVisualOrder(Levels);
  } else {
    Order.resize(Count);
    for (size_t Index = 0; Index < Count; ++Index) Order[Index] = int(Index);
  }
  int64_t X = 0;
  for (int Logical : Order) {
    const int64_t Next = X + Advances[size_t(Logical)];
    if (size_t(Logical) >= From && size_t(Logical) < To) {
      if (!Spans.empty() && Spans.back().second == int(X))
        Spans.back().second = int(Next);
      else
        Spans.emplace_back(int(X), int(Next));
    }
    X = Next;
  }
  return Spans;
}
