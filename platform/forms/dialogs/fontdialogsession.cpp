/*
 * Holds and checks the font dialog's choice independently of any window. Construction lists the
 * screen's font families through GDI, filters them by the options, and sorts them with duplicates
 * removed, ignoring case. Each setter updates the choice and calls Changed, which runs OnChange so
 * that a view can redraw. Problem is the single check behind Accept, Apply and the window's OK.
 * RunFontDialog picks who answers the session and returns whether it was accepted.
 */
#include "platform/forms/dialogs/fontdialogsession.h"

#include <algorithm>
#include <cstdio>

#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/fontdialogform.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/paint.h"

namespace {

// The largest size the dialog takes, limits or not.
constexpr int LargestSize = 1638;

// A function-local static is created on first use, whatever the order of static initialisation.
// SetFontDialogScript and RunFontDialog share it.
TFontDialogScript& CurrentScript() {
  static TFontDialogScript Script;
  return Script;
}

struct TEnumeration {
  TFontDialogOptions Options;
  std::vector<std::string> Names;
};

// Called once for each family. It always returns 1 so that the enumeration continues, and a font
// is skipped simply by not recording it. fdScalableOnly is tested with the same TrueType flag as
// fdTrueTypeOnly. The low two bits of lfPitchAndFamily hold the pitch.
int AddFamily(const LOGFONTA* LogFont, const TEXTMETRICA*, DWORD FontType, LPARAM Data) {
  auto* Enumeration = reinterpret_cast<TEnumeration*>(Data);
  const TFontDialogOptions Options = Enumeration->Options;
  if ((Options.Contains(fdTrueTypeOnly) || Options.Contains(fdScalableOnly)) &&
      !(FontType & TRUETYPE_FONTTYPE))
    return 1;
  if (Options.Contains(fdFixedPitchOnly) && (LogFont->lfPitchAndFamily & 0x03) != FIXED_PITCH) return 1;
  Enumeration->Names.emplace_back(LogFont->lfFaceName);
  return 1;
}

}  // namespace

TFontDialogSession::TFontDialogSession(const TFontChoice& Initial, TFontDialogOptions Options, int MinSize,
                                       int MaxSize)
    : FOptions(Options),
      FMinSize(MinSize),
      FMaxSize(MaxSize),
      FChoice(Initial),
      FSizeText(std::to_string(Initial.Size)) {
  TEnumeration Enumeration{Options, {}};
  HDC Screen = GdiCreateScreenDC();
  EnumFontFamiliesA(Screen, nullptr, AddFamily, LPARAM(&Enumeration));
  DeleteDC(Screen);
  // std::unique removes only adjacent duplicates, so the names are sorted first with the same
  // case-insensitive comparison. Of "Arial" and "arial", one remains.
  std::sort(Enumeration.Names.begin(), Enumeration.Names.end(),
            [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
  Enumeration.Names.erase(
      std::unique(Enumeration.Names.begin(), Enumeration.Names.end(),
                  [](const std::string& A, const std::string& B) { return CompareText(A, B) == 0; }),
      Enumeration.Names.end());
  FFamilies = std::move(Enumeration.Names);
  // The program's font may name its family in another case: the list's spelling, or the dialog
  // would refuse the family it shows as chosen.
  FChoice.Name = ListSpelling(FChoice.Name);
}

std::vector<int> TFontDialogSession::Sizes() const {
  // A limit of 0 leaves that side open. With fdLimitSize, a minimum of 9 and a maximum of 24 give
  // 9, 10, 11, 12, 14, 16, 18, 20, 22, 24.
  static const int Standard[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  std::vector<int> Result;
  for (int Size : Standard) {
    if (FOptions.Contains(fdLimitSize) &&
        ((FMinSize > 0 && Size < FMinSize) || (FMaxSize > 0 && Size > FMaxSize)))
      continue;
    Result.push_back(Size);
  }
  return Result;
}

const std::vector<std::string>& TFontDialogSession::StyleNames() {
  static const std::vector<std::string> Names = {"Regular", "Italic", "Bold", "Bold Italic"};
  return Names;
}

const std::vector<std::pair<std::string, TColor>>& TFontDialogSession::Colors() {
  static const std::vector<std::pair<std::string, TColor>> List = {
      {"Black", clBlack},   {"Maroon", clMaroon},   {"Green", clGreen}, {"Olive", clOlive},
      {"Navy", clNavy},     {"Purple", clPurple},   {"Teal", clTeal},   {"Gray", clGray},
      {"Silver", clSilver}, {"Red", clRed},         {"Lime", clLime},   {"Yellow", clYellow},
      {"Blue", clBlue},     {"Fuchsia", clFuchsia}, {"Aqua", clAqua},   {"White", clWhite}};
  return List;
}

void TFontDialogSession::Changed() {
  if (OnChange) OnChange();
}

std::string TFontDialogSession::ListSpelling(const std::string& Value) const {
  for (const std::string& Family : FFamilies)
    if (CompareText(Family, Value) == 0) return Family;
  return Value;
}

void TFontDialogSession::SetName(const std::string& Value) {
  // A name from the list takes the list's spelling.
  FChoice.Name = ListSpelling(Value);
  Changed();
}

void TFontDialogSession::SetStyle(int Index) {
  // An index outside 0..3, such as -1 from a list with no selection, changes nothing. Index 3 sets
  // Bold because 3 >= 2, and Italic because 3 % 2 == 1.
  if (Index < 0 || Index > 3) return;
  FChoice.Bold = Index >= 2;
  FChoice.Italic = Index % 2 == 1;
  Changed();
}

void TFontDialogSession::SetSizeText(const std::string& Value) {
  FSizeText = Value;
  int Size = 0;
  // "12 " trims to 12 and is taken. "abc", "0" or "2000" leaves Size unchanged but stays in
  // FSizeText, where Problem reports it. Changed runs in both cases so that a view shows the text.
  if (TryStrToInt(Trim(Value), Size) && Size > 0 && Size <= LargestSize) FChoice.Size = Size;
  Changed();
}

void TFontDialogSession::SetUnderline(bool Value) {
  // Without fdEffects the three effect setters neither change the choice nor notify, whether the
  // window or a script calls them.
  if (!FOptions.Contains(fdEffects)) return;
  FChoice.Underline = Value;
  Changed();
}

void TFontDialogSession::SetStrikeOut(bool Value) {
  if (!FOptions.Contains(fdEffects)) return;
  FChoice.StrikeOut = Value;
  Changed();
}

void TFontDialogSession::SetColor(TColor Value) {
  if (!FOptions.Contains(fdEffects)) return;
  FChoice.Color = Value;
  Changed();
}

std::string TFontDialogSession::Problem() const {
  int Size = 0;
  // The size is checked from FSizeText rather than Choice.Size, because the choice keeps the last
  // valid size after an invalid one is typed.
  if (!TryStrToInt(Trim(FSizeText), Size)) return "Size must be a number.";
  if (Size <= 0 || Size > LargestSize)
    return "Size must be between 1 and " + std::to_string(LargestSize) + " points.";
  if (FOptions.Contains(fdLimitSize) &&
      ((FMinSize > 0 && Size < FMinSize) || (FMaxSize > 0 && Size > FMaxSize)))
    return "Size must be between " + std::to_string(FMinSize) + " and " + std::to_string(FMaxSize) +
           " points.";
  if (FChoice.Name.empty()) return "Choose a font from the list of fonts.";
  // An exact, case-sensitive comparison is enough here, because the constructor and SetName turn
  // any name the list holds into the list's spelling.
  if (FOptions.Contains(fdForceFontExist) &&
      std::none_of(FFamilies.begin(), FFamilies.end(),
                   [&](const std::string& Family) { return Family == FChoice.Name; }))
    return "There is no font with that name.\nChoose a font from the list of fonts.";
  return std::string();
}

bool TFontDialogSession::Accept() {
  if (!Problem().empty()) return false;
  FAccepted = true;
  return true;
}

void TFontDialogSession::Cancel() {
  FAccepted = false;
}

void TFontDialogSession::Apply() {
  if (Problem().empty() && OnApply) OnApply();
}

TFontDialogScript SetFontDialogScript(TFontDialogScript Script) {
  // Returning the previous script lets a test put it back when it finishes.
  TFontDialogScript Old = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Old;
}

bool RunFontDialog(TFontDialogSession& Session) {
  if (CurrentScript()) {
    // The script is called through a copy, so a script that installs another or removes itself is
    // not destroyed while it runs.
    TFontDialogScript Script = CurrentScript();
    Script(Session);
  } else if (GetWindowDriver() && Application) {
    ShowFontDialogWindow(Session);
  } else {
    std::fprintf(stderr, "[%s] no display to ask on; cancelled\n", Session.Title().c_str());
  }
  // Whoever answered, the session leaves here either accepted or explicitly cancelled.
  if (!Session.Accepted()) Session.Cancel();
  return Session.Accepted();
}
