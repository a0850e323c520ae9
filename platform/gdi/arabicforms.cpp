#include "platform/gdi/arabicforms.h"

#include <algorithm>
#include <cstdint>

namespace {

enum class TJoin : uint8_t {
  None,         // joins neither side (and breaks the join of its neighbours)
  Right,        // joins the letter before it only (alef, dal, reh, waw...)
  Dual,         // joins both sides
  Causing,      // joins both sides but has no forms of its own (tatweel)
  Transparent,  // a mark over or under a letter: its neighbours join through it
};

// Letters U+0621 to U+064A: how each joins, and its isolated form (final, initial and medial
// follow it in that order among the presentation forms).
struct TLetter {
  TJoin Join;
  char32_t Isolated;
};

constexpr TLetter BasicLetters[] = {
    {TJoin::None, 0xFE80},  {TJoin::Right, 0xFE81},
    {TJoin::Right, 0xFE83}, {TJoin::Right, 0xFE85},  // 0621-0624
    {TJoin::Right, 0xFE87}, {TJoin::Dual, 0xFE89},
    {TJoin::Right, 0xFE8D}, {TJoin::Dual, 0xFE8F},  // 0625-0628
    {TJoin::Right, 0xFE93}, {TJoin::Dual, 0xFE95},
    {TJoin::Dual, 0xFE99},  {TJoin::Dual, 0xFE9D},  // 0629-062C
    {TJoin::Dual, 0xFEA1},  {TJoin::Dual, 0xFEA5},
    {TJoin::Right, 0xFEA9}, {TJoin::Right, 0xFEAB},  // 062D-0630
    {TJoin::Right, 0xFEAD}, {TJoin::Right, 0xFEAF},
    {TJoin::Dual, 0xFEB1},  {TJoin::Dual, 0xFEB5},  // 0631-0634
    {TJoin::Dual, 0xFEB9},  {TJoin::Dual, 0xFEBD},
    {TJoin::Dual, 0xFEC1},  {TJoin::Dual, 0xFEC5},  // 0635-0638
    {TJoin::Dual, 0xFEC9},  {TJoin::Dual, 0xFECD},  // 0639-063A
};
constexpr TLetter LaterLetters[] = {
    {TJoin::Dual, 0xFED1},  {TJoin::Dual, 0xFED5},
    {TJoin::Dual, 0xFED9},  {TJoin::Dual, 0xFEDD},  // 0641-0644
    {TJoin::Dual, 0xFEE1},  {TJoin::Dual, 0xFEE5},
    {TJoin::Dual, 0xFEE9},  {TJoin::Right, 0xFEED},  // 0645-0648
    {TJoin::Right, 0xFEEF}, {TJoin::Dual, 0xFEF1},   // 0649-064A
};

// Letters of Persian and Urdu among the presentation forms A, in the same order of forms.
struct TExtraLetter {
  char32_t Code;
  TLetter Letter;
};
constexpr TExtraLetter ExtraLetters[] = {
    {0x067E, {TJoin::Dual, 0xFB56}},   // peh
    {0x0686, {TJoin::Dual, 0xFB7A}},   // tcheh
    {0x0698, {TJoin::Right, 0xFB8A}},  // jeh
    {0x06A9, {TJoin::Dual, 0xFB8E}},   // keheh
    {0x06AF, {TJoin::Dual, 0xFB92}},   // gaf
    {0x06CC, {TJoin::Dual, 0xFBFC}},   // farsi yeh
};

bool IsArabicMark(char32_t Code) {
  return (Code >= 0x0610 && Code <= 0x061A) || (Code >= 0x064B && Code <= 0x065F) || Code == 0x0670 ||
         (Code >= 0x06D6 && Code <= 0x06ED && Code != 0x06DD && Code != 0x06DE && Code != 0x06E5 &&
          Code != 0x06E6 && Code != 0x06E9);
}

// How Code joins, and its forms when it has them (Letter.Isolated 0 when not).
TLetter LetterOf(char32_t Code) {
  if (Code >= 0x0621 && Code <= 0x063A) return BasicLetters[Code - 0x0621];
  if (Code >= 0x0641 && Code <= 0x064A) return LaterLetters[Code - 0x0641];
  if (Code == 0x0640) return {TJoin::Causing, 0};
  if (IsArabicMark(Code)) return {TJoin::Transparent, 0};
  for (const TExtraLetter& Extra : ExtraLetters)
    if (Extra.Code == Code) return Extra.Letter;
  return {TJoin::None, 0};
}

bool JoinsTowardsNext(TJoin Join) {
  return Join == TJoin::Dual || Join == TJoin::Causing;
}
bool JoinsTowardsPrevious(TJoin Join) {
  return Join == TJoin::Dual || Join == TJoin::Right || Join == TJoin::Causing;
}

}  // namespace

void ToArabicPresentationForms(std::u32string& Text) {
  if (std::none_of(Text.begin(), Text.end(), [](char32_t Code) { return Code >= 0x0621 && Code <= 0x06CC; }))
    return;
  const size_t Count = Text.size();
  std::u32string Shaped = Text;
  for (size_t Index = 0; Index < Count; ++Index) {
    const TLetter Letter = LetterOf(Text[Index]);
    if (Letter.Isolated == 0) continue;
    // The neighbours, passing over marks.
    TJoin Previous = TJoin::None, Next = TJoin::None;
    for (size_t Before = Index; Before > 0; --Before) {
      const TJoin Join = LetterOf(Text[Before - 1]).Join;
      if (Join == TJoin::Transparent) continue;
      Previous = Join;
      break;
    }
    for (size_t After = Index + 1; After < Count; ++After) {
      const TJoin Join = LetterOf(Text[After]).Join;
      if (Join == TJoin::Transparent) continue;
      Next = Join;
      break;
    }
    const bool ToPrevious = JoinsTowardsPrevious(Letter.Join) && JoinsTowardsNext(Previous);
    const bool ToNext = JoinsTowardsNext(Letter.Join) && JoinsTowardsPrevious(Next);
    char32_t Form = Letter.Isolated;
    if (ToPrevious && ToNext)
      Form += 3;  // medial
    else if (ToPrevious)
      Form += 1;  // final
    else if (ToNext)
      Form += 2;  // initial
    Shaped[Index] = Form;
  }
  Text = std::move(Shaped);
}
