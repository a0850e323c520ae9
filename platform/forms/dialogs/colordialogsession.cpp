/*
 * Keeps the state behind the colour dialog: a 48-entry basic palette built at compile time from
 * hue, saturation and value steps plus a grey row, the current colour and chosen swatch, the
 * custom colours and whether the defining part is open. Each change goes through Changed, which
 * calls OnChange so that a view can redraw. RunColorDialog hands the session to an installed
 * script, else to the window, else cancels it.
 */
#include "platform/forms/dialogs/colordialogsession.h"

#include <cstdio>

#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/colordialogform.h"
#include "platform/user/paint.h"

namespace {

// Packs red into the low byte, then green, then blue: the 0x00BBGGRR layout the session uses
// throughout.
constexpr TColor Rgb(int Red, int Green, int Blue) {
  return TColor(Red | Green << 8 | Blue << 16);
}

// A hue (degrees) at a saturation and value (both 0 ... 100), as a plain RGB value.
constexpr TColor FromHsv(int Hue, int Saturation, int Value) {
  const int Max = Value * 255 / 100;
  const int Min = Max * (100 - Saturation) / 100;
  // Example: hue 30 at saturation 100 and value 100 gives Max 255, Min 0, Sector 0 and Within 30,
  // so Rising is 127 and the result is Rgb(255, 127, 0).
  const int Sector = Hue / 60, Within = Hue % 60;
  const int Rising = Min + (Max - Min) * Within / 60, Falling = Max - (Max - Min) * Within / 60;
  switch (Sector) {
    case 0:
      return Rgb(Max, Rising, Min);
    case 1:
      return Rgb(Falling, Max, Min);
    case 2:
      return Rgb(Min, Max, Rising);
    case 3:
      return Rgb(Min, Falling, Max);
    case 4:
      return Rgb(Rising, Min, Max);
    default:
      return Rgb(Max, Min, Falling);
  }
}

constexpr std::array<TColor, TColorDialogSession::BasicColorCount> MakeBasicColors() {
  // Eight hues across: red, orange, yellow, green, cyan, blue, violet, magenta; five shades down
  // from pale to dark; greys from black to white in the last row.
  constexpr int Hues[8] = {0, 30, 60, 120, 180, 240, 270, 300};
  // Each pair is saturation then value: the pale row (35, 100) gives Max 255 and Min 165, so its
  // first column is Rgb(255, 165, 165).
  constexpr int Shades[5][2] = {{35, 100}, {65, 100}, {100, 100}, {100, 75}, {100, 50}};
  std::array<TColor, TColorDialogSession::BasicColorCount> Result{};
  for (int Row = 0; Row < 5; ++Row)
    for (int Column = 0; Column < 8; ++Column)
      Result[size_t(Row * 8 + Column)] = FromHsv(Hues[Column], Shades[Row][0], Shades[Row][1]);
  for (int Column = 0; Column < 8; ++Column) {
    // Evenly spaced greys: column 0 is 0, column 3 is 109 and column 7 is 255.
    const int Grey = Column * 255 / 7;
    Result[size_t(40 + Column)] = Rgb(Grey, Grey, Grey);
  }
  return Result;
}

constexpr std::array<TColor, TColorDialogSession::BasicColorCount> BasicColorTable = MakeBasicColors();

TColorDialogScript& CurrentScript() {
  static TColorDialogScript Script;
  return Script;
}

}  // namespace

std::optional<uint8_t> ParseColorChannel(std::string_view Text) {
  size_t First = 0, Last = Text.size();
  while (First < Last && (Text[First] == ' ' || Text[First] == '\t')) ++First;
  while (Last > First && (Text[Last - 1] == ' ' || Text[Last - 1] == '\t')) --Last;
  if (First == Last) return std::nullopt;
  int Value = 0;
  for (size_t Index = First; Index < Last; ++Index) {
    const char C = Text[Index];
    if (C < '0' || C > '9') return std::nullopt;
    Value = Value * 10 + (C - '0');
    // Checked after each digit, so a long run of digits stops early and Value cannot overflow;
    // "256" fails on its third digit, while "007" gives 7.
    if (Value > 255) return std::nullopt;
  }
  return uint8_t(Value);
}

const std::array<TColor, TColorDialogSession::BasicColorCount>& TColorDialogSession::BasicColors() {
  return BasicColorTable;
}

TColorDialogSession::TColorDialogSession(TColor Initial, const std::array<TColor, CustomColorCount>& Custom,
                                         TColorDialogOptions Options)
    : FOptions(Options), FCustom(Custom) {
  const TColor Resolved = ColorToRGB(Initial);
  // After resolving, a value with anything in its top byte is no plain RGB colour; the header says
  // clNone and clDefault start black.
  FColor = (Resolved & 0xFF000000) ? 0 : Resolved;
  for (TColor& Entry : FCustom) {
    Entry = ColorToRGB(Entry);
    if (Entry & 0xFF000000) Entry = 0xFFFFFF;
  }
  FFullOpen = Options.Contains(cdFullOpen) && !Options.Contains(cdPreventFullOpen);
  // The first basic swatch equal to the initial colour starts out chosen; with no match
  // FSelectedBasic stays -1.
  for (int Index = 0; Index < BasicColorCount; ++Index)
    if (BasicColorTable[size_t(Index)] == FColor) {
      FSelectedBasic = Index;
      break;
    }
}

void TColorDialogSession::Changed() {
  if (OnChange) OnChange();
}

void TColorDialogSession::SetColor(TColor Value) {
  Value &= 0xFFFFFF;
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TColorDialogSession::SelectBasic(int Index) {
  if (Index < 0 || Index >= BasicColorCount) return;
  FSelectedBasic = Index;
  FSelectedCustom = -1;
  FColor = BasicColorTable[size_t(Index)];
  Changed();
}

void TColorDialogSession::SelectCustom(int Index) {
  if (Index < 0 || Index >= CustomColorCount) return;
  // Choosing a custom swatch also makes it the target of the next add, whereas SelectBasic leaves
  // FNextCustom alone.
  FSelectedCustom = FNextCustom = Index;
  FSelectedBasic = -1;
  FColor = FCustom[size_t(Index)];
  Changed();
}

uint8_t TColorDialogSession::Channel(int Channel) const {
  if (Channel < 0 || Channel > 2) return 0;
  return uint8_t(FColor >> (8 * Channel));
}

bool TColorDialogSession::SetChannelText(int Channel, std::string_view Text) {
  if (Channel < 0 || Channel > 2) return false;
  const std::optional<uint8_t> Value = ParseColorChannel(Text);
  if (!Value) return false;
  const int Shift = 8 * Channel;
  // Only the chosen byte is replaced: channel 1 with "255" turns 0x00102030 into 0x0010FF30.
  // SetColor then skips OnChange when nothing changed.
  SetColor((FColor & ~(0xFF << Shift)) | TColor(*Value) << Shift);
  return true;
}

void TColorDialogSession::AddToCustomColors() {
  FCustom[size_t(FNextCustom)] = FColor;
  // After slot 15 the next add wraps to slot 0; the slot after the one just filled becomes the
  // chosen custom swatch.
  FSelectedCustom = FNextCustom = (FNextCustom + 1) % CustomColorCount;
  Changed();
}

void TColorDialogSession::OpenFull() {
  if (FFullOpen || FOptions.Contains(cdPreventFullOpen)) return;
  FFullOpen = true;
  Changed();
}

void TColorDialogSession::Accept() {
  FAccepted = true;
}

void TColorDialogSession::Cancel() {
  FAccepted = false;
}

TColorDialogScript SetColorDialogScript(TColorDialogScript Script) {
  TColorDialogScript Previous = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Previous;
}

bool RunColorDialog(TColorDialogSession& Session) {
  if (CurrentScript()) {
    // Copied: the script may install another one while it runs.
    TColorDialogScript Script = CurrentScript();
    Script(Session);
  } else if (GetWindowDriver() && Application) {
    ShowColorDialogWindow(Session);
  } else {
    std::fprintf(stderr, "[%s] no display to ask on; cancelled\n", Session.Title().c_str());
  }
  // Whichever path answered, a session left unaccepted goes through Cancel before the result is
  // read.
  if (!Session.Accepted()) Session.Cancel();
  return Session.Accepted();
}
