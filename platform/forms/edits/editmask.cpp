/*
 * Compiles a mask text into one TMaskPosition per text position, plus the store-literals flag, the
 * blank character and the reverse directive, and then answers questions about edit texts against
 * that list. The constructor splits the mask into sections, reads the flag and the blank from the
 * second and third, and walks the first while keeping a running case rule that it stamps onto each
 * input position. Accept is the single character test that FormatText and FirstInvalid build on.
 * FormatText maps a program's text onto the positions, TextOf maps an edit text back, and
 * NextInput and PriorInput find input positions around a caret. MaskedText chains the constructor,
 * FormatText and TextOf for a one-shot round trip.
 */
#include "platform/forms/edits/editmask.h"

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr char32_t SectionSeparator = U';';
// Only this exact first character of the second section turns storing literals off; any other
// character keeps them.
constexpr char32_t NoSaveFlag = U'0';

bool IsDigit(char32_t Char) {
  return Char >= U'0' && Char <= U'9';
}

// A letter: the ASCII letters and every other character that has a case.
bool IsLetter(char32_t Char) {
  if ((Char >= U'a' && Char <= U'z') || (Char >= U'A' && Char <= U'Z')) return true;
  // Outside ASCII a character counts as a letter only when the Unicode case functions call it
  // upper or lower case, so characters without case are refused.
  return Char > 0x7F && (UnicodeIsUpper(Char) || UnicodeIsLower(Char));
}

char32_t Converted(char32_t Char, TMaskCase Case) {
  switch (Case) {
    case TMaskCase::Upper:
      return UnicodeToUpper(Char);
    case TMaskCase::Lower:
      return UnicodeToLower(Char);
    case TMaskCase::None:
      break;
  }
  return Char;
}

// Splits the mask text at the separators that are not escaped by '\'.
std::vector<std::u32string> Sections(const std::u32string& Text) {
  // Starts with one empty section, so even an empty mask yields one section and Parts[0] always
  // exists in the constructor.
  std::vector<std::u32string> Result(1);
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    const char32_t Char = Text[Index];
    // The escape and the character after it are both kept, so the body parser still sees the
    // escape: "0\;0" stays one section. A '\' at the very end is kept alone.
    if (Char == U'\\' && Index + 1 < Text.size()) {
      Result.back() += Char;
      Result.back() += Text[++Index];
    } else if (Char == SectionSeparator) {
      // Each separator opens a new section; "00;;" gives three, the last two empty, which leaves
      // the flag and the blank at their defaults.
      Result.emplace_back();
    } else {
      Result.back() += Char;
    }
  }
  return Result;
}

}  // namespace

TEditMask::TEditMask(const std::string& Mask) {
  const std::vector<std::u32string> Parts = Sections(Utf8ToUtf32(Mask));
  // Only the first character of a section counts; an empty section keeps the default, and sections
  // after the third are ignored.
  if (Parts.size() > 1 && !Parts[1].empty()) FSaveLiterals = Parts[1][0] != NoSaveFlag;
  if (Parts.size() > 2 && !Parts[2].empty()) FBlank = Parts[2][0];

  const std::u32string& Body = Parts[0];
  const TFormatSettings& Settings = FormatSettings();
  // The case rule runs from one '>' or '<' to the next and is applied only to input positions.
  TMaskCase Case = TMaskCase::None;
  for (size_t Index = 0; Index < Body.size(); ++Index) {
    const char32_t Char = Body[Index];
    TMaskPosition Position;
    switch (Char) {
      case U'!':
        FReverse = true;
        // The continue skips the push_back, so directives add no position.
        continue;
      case U'>':
      case U'<': {
        const char32_t Other = Char == U'>' ? U'<' : U'>';
        // A '<>' or '><' pair resets the case rule and consumes both characters; ">LL<>LL"
        // upper-cases the first two letters only.
        if (Index + 1 < Body.size() && Body[Index + 1] == Other) {
          Case = TMaskCase::None;
          ++Index;
        } else {
          Case = Char == U'>' ? TMaskCase::Upper : TMaskCase::Lower;
        }
        continue;
      }
      case U'\\':
        if (Index + 1 >= Body.size()) continue;  // a trailing escape escapes nothing
        // The escaped character is a literal even when it is a mask character, so "\0" shows a
        // fixed zero.
        Position.Literal = Body[++Index];
        break;
      case U'L':
      case U'l':
        Position.Kind = TMaskCharKind::Letter;
        // The upper-case form (and '0' among the digits) marks a required position; '#' is never
        // required.
        Position.Required = Char == U'L';
        break;
      case U'A':
      case U'a':
        Position.Kind = TMaskCharKind::AlphaNumeric;
        Position.Required = Char == U'A';
        break;
      case U'C':
      case U'c':
        Position.Kind = TMaskCharKind::AnyChar;
        Position.Required = Char == U'C';
        break;
      case U'0':
      case U'9':
        Position.Kind = TMaskCharKind::Digit;
        Position.Required = Char == U'0';
        break;
      case U'#':
        Position.Kind = TMaskCharKind::DigitOrSign;
        break;
      case U':':
        // The separators are single chars in the settings; going through unsigned char widens a
        // byte above 0x7F to a code point from 0x80 to 0xFF rather than sign-extending it.
        Position.Literal = char32_t(static_cast<unsigned char>(Settings.TimeSeparator));
        break;
      case U'/':
        Position.Literal = char32_t(static_cast<unsigned char>(Settings.DateSeparator));
        break;
      case U'_':
        Position.Literal = U' ';
        break;
      default:
        Position.Literal = Char;
        break;
    }
    // Literals keep Case None, so Accept's conversion never applies to them.
    if (Position.Kind != TMaskCharKind::Literal) Position.Case = Case;
    FPositions.push_back(Position);
  }
}

bool TEditMask::Accept(size_t Position, char32_t& Char) const {
  // An index past the end is refused, so callers may pass any position.
  if (Position >= FPositions.size()) return false;
  const TMaskPosition& Mask = FPositions[Position];
  bool Fits = false;
  switch (Mask.Kind) {
    case TMaskCharKind::Literal:
      return false;
    case TMaskCharKind::Letter:
      Fits = IsLetter(Char);
      break;
    case TMaskCharKind::AlphaNumeric:
      Fits = IsLetter(Char) || IsDigit(Char);
      break;
    case TMaskCharKind::AnyChar:
      // Any printable character, but not the blank character: it stands for "nothing here".
      Fits = Char >= 0x20 && Char != 0x7F && Char != FBlank;
      break;
    case TMaskCharKind::Digit:
      Fits = IsDigit(Char);
      break;
    case TMaskCharKind::DigitOrSign:
      Fits = IsDigit(Char) || Char == U'+' || Char == U'-';
      break;
  }
  if (!Fits) return false;
  // A character whose case form is the blank character would read as an empty position.
  const char32_t Stored = Converted(Char, Mask.Case);
  if (Stored == FBlank) return false;
  // Char is written only on success; a refused character leaves the caller's value unchanged.
  Char = Stored;
  return true;
}

std::u32string TEditMask::EmptyEditText() const {
  std::u32string Result;
  Result.reserve(FPositions.size());
  for (const TMaskPosition& Position : FPositions)
    Result += Position.Kind == TMaskCharKind::Literal ? Position.Literal : FBlank;
  return Result;
}

std::u32string TEditMask::FormatText(const std::u32string& Value) const {
  // Starting from the empty edit text means every position not filled stays its literal or a
  // blank, and the result always has one character per position.
  std::u32string Result = EmptyEditText();
  // A character for an input position: accepted ones stay (in the position's case); spaces and
  // characters the position refuses leave it blank.
  auto Put = [&](size_t Position, char32_t Char) {
    if (Char != U' ' && Char != FBlank && Accept(Position, Char)) Result[Position] = Char;
  };
  if (FSaveLiterals) {
    size_t Next = 0;
    // Stops when either positions or text run out. Mask "00-00" with "12-34" reads 1, 2, steps
    // over '-', reads 3, 4; with "1234" the '3' does not match the dash, so the dash is passed
    // without consuming and the result is again "12-34".
    for (size_t Position = 0; Position < FPositions.size() && Next < Value.size(); ++Position) {
      if (FPositions[Position].Kind == TMaskCharKind::Literal) {
        // The literal is in the text where it belongs: step over it; else the text goes on with
        // the next input position.
        if (Value[Next] == FPositions[Position].Literal) ++Next;
        continue;
      }
      // Each input position consumes one character even when Put refuses it, leaving that position
      // blank.
      Put(Position, Value[Next++]);
    }
    return Result;
  }
  std::vector<size_t> Inputs;
  for (size_t Position = 0; Position < FPositions.size(); ++Position)
    if (FPositions[Position].Kind != TMaskCharKind::Literal) Inputs.push_back(Position);
  // Characters beyond the number of input positions are dropped.
  const size_t Count = std::min(Inputs.size(), Value.size());
  // With the reverse directive a short text fills the last input positions.
  const size_t First = FReverse ? Inputs.size() - Count : 0;
  for (size_t Index = 0; Index < Count; ++Index) Put(Inputs[First + Index], Value[Index]);
  return Result;
}

std::u32string TEditMask::TextOf(const std::u32string& EditText) const {
  std::u32string Result;
  // An edit text shorter than the mask is completed with the literal or the blank each missing
  // position would show.
  for (size_t Position = 0; Position < FPositions.size(); ++Position) {
    const bool Literal = FPositions[Position].Kind == TMaskCharKind::Literal;
    if (Literal && !FSaveLiterals) continue;
    const char32_t Char =
        Position < EditText.size() ? EditText[Position] : (Literal ? FPositions[Position].Literal : FBlank);
    // Blanks become spaces only on input positions; a literal that equals the blank character is
    // kept.
    Result += (!Literal && Char == FBlank) ? U' ' : Char;
  }
  if (!FSaveLiterals) {
    // Without the literals the empty optional positions at the end (the start, reversed) carry
    // no meaning; dropping them makes an empty edit read as an empty text.
    if (FReverse) {
      const size_t Start = Result.find_first_not_of(U' ');
      Result.erase(0, Start == std::u32string::npos ? Result.size() : Start);
    } else {
      // Mask "999;0" reading "1__" gives "1  ", trimmed to "1"; all spaces give npos and an empty
      // result.
      const size_t End = Result.find_last_not_of(U' ');
      Result.erase(End == std::u32string::npos ? 0 : End + 1);
    }
  }
  return Result;
}

size_t TEditMask::FirstInvalid(const std::u32string& EditText) const {
  for (size_t Position = 0; Position < FPositions.size(); ++Position) {
    const TMaskPosition& Mask = FPositions[Position];
    if (Mask.Kind == TMaskCharKind::Literal) continue;
    char32_t Char = Position < EditText.size() ? EditText[Position] : FBlank;
    // A space counts as empty except at an AnyChar position, where Accept takes it as a typed
    // character.
    const bool Empty = Char == FBlank || (Char == U' ' && Mask.Kind != TMaskCharKind::AnyChar);
    if (Empty) {
      if (Mask.Required) return Position;
      continue;
    }
    // Char is a local copy, so the case conversion in Accept does not alter the text; a letter in
    // the wrong case passes because Accept converts it rather than refusing it.
    if (!Accept(Position, Char)) return Position;
  }
  return std::u32string::npos;
}

size_t TEditMask::NextInput(size_t From) const {
  // From itself is checked first, so a caret already on an input position returns that position.
  for (size_t Position = From; Position < FPositions.size(); ++Position)
    if (FPositions[Position].Kind != TMaskCharKind::Literal) return Position;
  return std::u32string::npos;
}

size_t TEditMask::PriorInput(size_t From) const {
  // From is clamped to the length and only positions strictly before it are checked; From 0 gives
  // npos.
  for (size_t Position = std::min(From, FPositions.size()); Position > 0; --Position)
    if (FPositions[Position - 1].Kind != TMaskCharKind::Literal) return Position - 1;
  return std::u32string::npos;
}

std::string MaskedText(const std::string& Mask, const std::string& Value) {
  const TEditMask EditMask(Mask);
  // An empty mask skips the conversion and returns Value exactly as given.
  if (EditMask.Empty()) return Value;
  return Utf32ToUtf8(EditMask.TextOf(EditMask.FormatText(Utf8ToUtf32(Value))));
}
