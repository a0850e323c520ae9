/*
 * Builds and orders the entries of the colour list: named colours as Name=HEX texts picked by the
 * list options, a hue, intensity and grouped-name comparison over those texts, and a parser for
 * "RGB:" texts. TvcColorListFiller walks the library's colour identifiers in their own order and
 * appends each accepted one to the target list. The comparison functions read only the value text
 * after "=" or the name before it, so they work on entries the filler made.
 */
#include "vcontrols/combos/vccolortables.h"

#include <algorithm>

#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

namespace {

constexpr const char* NoneValue = "1FFFFFFF";

// Red is the low byte after ColorToRGB, then green, then blue: 0x00FF8040 gives Red 0x40, Green
// 0x80, Blue 0xFF.
void Channels(TColor Color, int& Red, int& Green, int& Blue) {
  const uint32_t Rgb = uint32_t(ColorToRGB(Color));
  Red = int(Rgb & 0xFF);
  Green = int(Rgb >> 8 & 0xFF);
  Blue = int(Rgb >> 16 & 0xFF);
}

// A share below 16 per cent counts as small.
bool Small(int Part, int Whole) {
  // Every caller passes the dominant channel as Whole, which is never 0 because equal channels
  // return 15 first. Example: Part 30 of 200 is 15 per cent, so small.
  return double(Part) * 100.0 / double(Whole) < 16.0;
}

bool IsSystemValue(const std::string& Value) {
  return Value.compare(0, 2, "80") == 0;
}

std::string NamePart(const std::string& Entry) {
  const size_t Equals = Entry.find('=');
  // The name keeps its "=", and an entry without "=" is returned whole.
  return Equals == std::string::npos ? Entry : Entry.substr(0, Equals + 1);
}

std::string ValuePart(const std::string& Entry) {
  const size_t Equals = Entry.find('=');
  return Equals == std::string::npos ? std::string() : Entry.substr(Equals + 1);
}

int NameGroup(const std::string& Entry) {
  const std::string Value = ValuePart(Entry);
  int32_t Number = 0;
  // Group 0 holds a value whose first eight hex digits parse to clNone, group 2 eight-digit values
  // starting "80", group 1 all else; "Black=000000" is group 1.
  if (Value.size() >= 8 && TryStrToInt("$" + Value.substr(0, 8), Number) && Number == clNone) return 0;
  if (Value.size() == 8 && IsSystemValue(Value)) return 2;
  return 1;
}

}  // namespace

// ---- the class library's colours ---------------------------------------------------------------

TvcColorListFiller::TvcColorListFiller(TvcColorListBoxOptions Options, TStrings& Target)
    : FOptions(Options), FTarget(Target) {}

void TvcColorListFiller::Fill(const std::string& NoneString) {
  // The none entry, when wanted, goes in before any identifier.
  if (FOptions.Contains(ccoShowColorNone)) FTarget.Add(NoneString + "=" + NoneValue);
  GetColorValues([this](const std::string& Ident) { AddIdent(Ident); });
}

void TvcColorListFiller::AddIdent(const std::string& Ident) {
  int32_t Value = 0;
  if (!IdentToColor(Ident, Value)) return;
  // Black's value clears to 0, at most 30, so without this branch it would be sorted among the
  // system colours.
  if (Ident == "clBlack") {
    if (FOptions.Contains(ccoShowStandardColors)) FTarget.Add("Black=000000");
    return;
  }
  if (Ident == "clNone") return;
  // The twenty RGB colours go with the standard colours; the system colours and clDefault, whose
  // low part is a small index, with the system colours.
  const int32_t Low = Value & 0x00FFFFFF;
  // Example: a value 0x0000FF leaves Low 255, so with ccoShowStandardColors it is added as its
  // name without the first two characters, "=", then "0000FF".
  const bool Standard = FOptions.Contains(ccoShowStandardColors) && Low > 30;
  const bool System = Low <= 30 && FOptions.Contains(ccoShowSystemColors);
  if (Standard || System) FTarget.Add(Ident.substr(2) + "=" + IntToHex(Value, 6));
}

void FillColorNames(TvcColorListBoxOptions Options, const std::string& NoneString, TStrings& Target) {
  TvcColorListFiller Filler(Options, Target);
  Filler.Fill(NoneString);
}

TColor ColorOfValueText(const std::string& Value) {
  return StringToColor("$" + Value);
}

std::string ValueTextOf(TColor Color) {
  // IntToHex pads to at least six digits; a system colour keeps all eight.
  return IntToHex(int32_t(Color), 6);
}

// ---- orders ------------------------------------------------------------------------------------

int DominantChannel(int Red, int Green, int Blue) {
  // Ties go to red, then green: (10, 10, 5) gives 0.
  if (Red >= Green && Red >= Blue) return 0;
  if (Green >= Red && Green >= Blue) return 1;
  return 2;
}

int ColorIntensity(int Red, int Green, int Blue) {
  // Integer mean, 0 to 255.
  return (Red + Green + Blue) / 3;
}

// Classes by the order of the channels: 1 to 3 orange to yellow-green, 4 to 7 the greens and
// cyans, 8 to 11 the blues and violets, 12 to 14 magenta back to red, 15 the greys.
int ColorHueClass(int R, int G, int B) {
  // Example: (200, 100, 50) has R > G > B; 100 of 200 and 100 of 200 are both 50 per cent, not
  // small, so class 1.
  if (R == G && G == B) return 15;
  switch (DominantChannel(R, G, B)) {
    case 0:
      if (R > G && G > B) return Small(R - G, R) ? 2 : Small(G, R) ? 14 : 1;
      if (R == G && G > B) return 2;
      if (R == B && B > G) return 12;
      if (R > B && B > G) return Small(R - B, R) ? 12 : Small(B, R) ? 14 : 13;
      if (R > G && G == B) return 14;
      break;
    case 1:
      if (G > B && B > R) return Small(G - B, G) ? 7 : Small(B, G) ? 4 : 6;
      if (G > R && R > B) return Small(G - R, G) ? 3 : Small(R, G) ? 4 : 3;
      if (G > R && R == B) return 5;
      if (G == B && B > R) return 7;
      break;
    default:
      if (B > G && G > R) return Small(B - G, B) ? 7 : Small(G, B) ? 9 : 8;
      if (B > R && R == G) return 10;
      if (B > R && R > G) return Small(B - R, B) ? 12 : Small(R, B) ? 9 : 11;
      break;
  }
  // Any mix that no row above matches is also treated as a grey.
  return 15;
}

int CompareColorValues(const std::string& A, const std::string& B, bool ByIntensity, bool GroupSystemColors) {
  if (A == B) return 0;
  auto Key = [&](const std::string& Value, int& Intensity) {
    Intensity = 0;
    // The none entry keys as 0, so it sorts before every colour in both orders.
    if (Value == NoneValue) return 0;
    int Red, Green, Blue;
    Channels(ColorOfValueText(Value), Red, Green, Blue);
    Intensity = ColorIntensity(Red, Green, Blue);
    // By intensity the key is only 1 for colours or 2 for greys; otherwise the hue class.
    int Result = ByIntensity ? (Red == Green && Green == Blue ? 2 : 1) : ColorHueClass(Red, Green, Blue);
    // Adding 16 keeps the class's parity, so the direction chosen below is unchanged for system
    // colours.
    if (GroupSystemColors && IsSystemValue(Value)) Result += 16;
    return Result;
  };
  int IntensityA, IntensityB;
  const int KeyA = Key(A, IntensityA), KeyB = Key(B, IntensityB);
  if (KeyA != KeyB) return KeyA < KeyB ? -1 : 1;
  if (IntensityA == IntensityB) return 0;
  // Within a class: darker first in odd hue classes and by intensity, lighter first in even ones,
  // so that neighbouring classes meet at similar shades.
  const bool Ascending = ByIntensity || KeyA % 2 == 1;
  // Example: two class 1 colours of intensity 40 and 90 give -1; in class 2 the same pair gives 1.
  return (IntensityA < IntensityB) == Ascending ? -1 : 1;
}

int CompareColorNamesGrouped(const std::string& A, const std::string& B) {
  const int GroupA = NameGroup(A), GroupB = NameGroup(B);
  if (GroupA != GroupB) return GroupA < GroupB ? -1 : 1;
  // Names compare with their "=" kept, by the locale-aware AnsiCompareStr.
  return AnsiCompareStr(NamePart(A), NamePart(B));
}

// ---- RGB texts ---------------------------------------------------------------------------------

int ClampSwatchExtent(int64_t Value) {
  // 2 to the 24th, 16777216, either way.
  constexpr int64_t Limit = int64_t(1) << 24;
  return int(std::clamp(Value, -Limit, Limit));
}

std::optional<TColor> ParseRGBText(std::string_view Text) {
  if (Text.substr(0, 4) != "RGB:") return std::nullopt;
  int Values[3] = {};
  size_t Position = 4;
  for (int& Value : Values) {
    while (Position < Text.size() && (Text[Position] < '0' || Text[Position] > '9')) ++Position;
    if (Position >= Text.size()) return std::nullopt;
    size_t End = Text.find(',', Position);
    if (End == std::string_view::npos) End = Text.size();
    std::string_view Piece = Text.substr(Position, End - Position);
    // Any blank or control character after the digits goes: a pasted text may end in a line
    // break, and the edit keeps it.
    while (!Piece.empty() && static_cast<unsigned char>(Piece.back()) <= ' ') Piece.remove_suffix(1);
    Value = 0;
    for (char Digit : Piece) {
      if (Digit < '0' || Digit > '9') return std::nullopt;
      Value = Value * 10 + (Digit - '0');
      // Stops as soon as the number passes 255, so Value never overflows.
      if (Value > 255) return std::nullopt;
    }
    // For the last number End may be the text's size; the loop ends before Position is used again.
    Position = End + 1;
  }
  // Red lands in the low byte: "RGB: 10, 20, 30" gives 0x1E140A.
  return TColor(Values[2] << 16 | Values[1] << 8 | Values[0]);
}
