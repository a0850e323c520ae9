#pragma once
// What the font dialog does, apart from its window: the font being chosen -- its family from the
// fonts the screen offers, its style (regular, italic, bold, bold italic), its size in points
// and, with fdEffects, underline, strike-out and colour -- and the checks its OK makes: a size
// must be a whole number from 1 to 1638 (within MinFontSize .. MaxFontSize with fdLimitSize),
// and with fdForceFontExist the family must be one of the list. The window is one view of a
// session; a test's script is another.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/typinfo.h"
#include "platform/forms/graphics/graphics.h"
#include "platform/gdi/colors.h"

// The class library's order.
KORCAM_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)
KORCAM_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
            fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts,
            fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
using TFontDialogOptions = TSet<TFontDialogOption>;

struct TFontChoice {
  std::string Name;
  int Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TColor Color = clWindowText;
  TFontCharset Charset = 1;
  TFontPitch Pitch = fpDefault;
};

class TFontDialogSession {
 public:
  TFontDialogSession(const TFontChoice& Initial, TFontDialogOptions Options, int MinSize, int MaxSize);

  TFontDialogOptions Options() const { return FOptions; }
  const std::string& Title() const { return FTitle; }
  const TFontChoice& Choice() const { return FChoice; }
  // The families to choose from: the screen's, filtered by the options, in alphabetical order.
  const std::vector<std::string>& Families() const { return FFamilies; }
  // The sizes offered (the usual ones, within the limits).
  std::vector<int> Sizes() const;
  static const std::vector<std::string>& StyleNames();
  // The sixteen basic colours and their names, as the dialog's colour list offers them.
  static const std::vector<std::pair<std::string, TColor>>& Colors();

  // A family typed or picked; a name the list does not hold is taken as typed (OK checks it).
  void SetName(const std::string& Value);
  void SetStyle(int Index);
  int StyleIndex() const { return (FChoice.Bold ? 2 : 0) + (FChoice.Italic ? 1 : 0); }
  // A size typed or picked; the text is kept as typed until OK checks it.
  void SetSizeText(const std::string& Value);
  const std::string& SizeText() const { return FSizeText; }
  void SetUnderline(bool Value);
  void SetStrikeOut(bool Value);
  void SetColor(TColor Value);

  // Why OK cannot take the choice now ("" when it can).
  std::string Problem() const;
  // Takes the choice when there is no problem; false otherwise.
  bool Accept();
  void Cancel();
  bool Accepted() const { return FAccepted; }
  // The Apply button (fdApplyButton): the choice as it stands, without closing.
  void Apply();

  std::function<void()> OnChange;
  std::function<void()> OnApply;

 private:
  void Changed();
  // Value as the list spells it when the list holds it in any case, else as given.
  std::string ListSpelling(const std::string& Value) const;

  TFontDialogOptions FOptions;
  int FMinSize;
  int FMaxSize;
  std::string FTitle = "Font";
  TFontChoice FChoice;
  std::string FSizeText;
  std::vector<std::string> FFamilies;
  bool FAccepted = false;
};

// A script answers every font dialog in place of its window (tests install one); a session it
// leaves unaccepted is cancelled. Installs Script (an empty one removes it), returns the one before.
using TFontDialogScript = std::function<void(TFontDialogSession& Session)>;
TFontDialogScript SetFontDialogScript(TFontDialogScript Script);

// Runs a session: the script when one is installed, else the dialog's window while a back end
// shows the program's windows, else it counts as cancelled. True when it was accepted.
bool RunFontDialog(TFontDialogSession& Session);
