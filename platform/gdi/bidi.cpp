#include "platform/gdi/bidi.h"

#include <algorithm>

namespace {

enum class TClass : uint8_t { Left, Right, Digit, Neutral };

TClass ClassOf(char32_t Code) {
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

}  // namespace

bool IsRightToLeftChar(char32_t Code) {
  return (Code >= 0x0590 && Code <= 0x08FF && !(Code >= 0x0660 && Code <= 0x0669) &&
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
