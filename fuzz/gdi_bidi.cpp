// Arbitrary UTF-16 text through the direction of a line. The first byte's low bit asks for a
// right-to-left paragraph; the rest is the text, two bytes a unit (low byte first), a surrogate
// pair one character and a lone surrogate a character of its own, as a control's text may hold
// them. Every character gets a level within the two above the paragraph's, the visual order
// holds every character exactly once, and a text with no right-to-left letter in a
// left-to-right paragraph keeps its order (a control draws it as stored).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/bidi.h"
#include "platform/rtl/assertion.h"

namespace {

std::u32string DecodeUtf16(const uint8_t* Data, size_t Size) {
  std::u32string Text;
  size_t Index = 0;
  auto Unit = [&](size_t At) { return char32_t(Data[At] | (Data[At + 1] << 8)); };
  while (Index + 1 < Size) {
    const char32_t High = Unit(Index);
    Index += 2;
    if (High >= 0xD800 && High <= 0xDBFF && Index + 1 < Size) {
      const char32_t Low = Unit(Index);
      if (Low >= 0xDC00 && Low <= 0xDFFF) {
        Text += char32_t(0x10000 + ((High - 0xD800) << 10) + (Low - 0xDC00));
        Index += 2;
        continue;
      }
    }
    Text += High;
  }
  return Text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool Forced = Data[0] & 1;
  const std::u32string Text = DecodeUtf16(Data + 1, Size - 1);
  const uint8_t Paragraph = BidiParagraphLevel(Text, Forced);
  KORCAM_ASSERT(Paragraph <= 1);
  KORCAM_ASSERT(!Forced || Paragraph == 1);
  bool AnyRightToLeft = false;
  for (char32_t Code : Text) AnyRightToLeft = AnyRightToLeft || IsRightToLeftChar(Code);
  KORCAM_ASSERT(AnyRightToLeft || Forced || Paragraph == 0);

  std::vector<uint8_t> Levels;
  BidiLevels(Text, Paragraph, Levels);
  KORCAM_ASSERT(Levels.size() == Text.size());
  for (size_t Index = 0; Index < Levels.size(); ++Index) {
    KORCAM_ASSERT(Levels[Index] >= Paragraph && Levels[Index] <= Paragraph + 2);
    if (IsRightToLeftChar(Text[Index])) KORCAM_ASSERT(Levels[Index] & 1);
  }

  const std::vector<int> Order = BidiVisualOrder(Levels);
  KORCAM_ASSERT(Order.size() == Text.size());
  std::vector<bool> Seen(Order.size(), false);
  for (int Logical : Order) {
    KORCAM_ASSERT(Logical >= 0 && size_t(Logical) < Order.size());
    KORCAM_ASSERT(!Seen[size_t(Logical)]);
    Seen[size_t(Logical)] = true;
  }
  if (!AnyRightToLeft && Paragraph == 0)
    for (size_t Index = 0; Index < Order.size(); ++Index) KORCAM_ASSERT(Order[Index] == int(Index));
  return 0;
}
