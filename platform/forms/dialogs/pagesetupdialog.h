#pragma once
// The platform's page set-up dialog (PageSetupDlgA): the paper (from the sizes the named printer
// takes), its orientation and the four margins, in thousandths of an inch or hundredths of a
// millimetre as the flags ask. The record's device mode is changed in place (paper size and
// orientation); without one (or without device names) the printer in use gives them and the
// record receives new blocks, which the caller frees. A hook, when enabled, is called with
// WM_INITDIALOG once the dialog's window exists (the record as its LPARAM), and may move it.
// Who answers: see RunPageSetupDialog.

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/devmode.h"
#include "platform/rtl/globalmemory.h"
#include "platform/rtl/wintypes.h"

constexpr DWORD PSD_DEFAULTMINMARGINS = 0x00000000;
constexpr DWORD PSD_MINMARGINS = 0x00000001;
constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_DISABLEMARGINS = 0x00000010;
constexpr DWORD PSD_DISABLEPRINTER = 0x00000020;
constexpr DWORD PSD_NOWARNING = 0x00000080;
constexpr DWORD PSD_DISABLEORIENTATION = 0x00000100;
constexpr DWORD PSD_DISABLEPAPER = 0x00000200;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PSD_ENABLEPAGESETUPHOOK = 0x00002000;

using LPPAGESETUPHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPPAGEPAINTHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PAGESETUPDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  DWORD Flags;
  POINT ptPaperSize;
  RECT rtMinMargin;
  RECT rtMargin;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPAGESETUPHOOK lpfnPageSetupHook;
  LPPAGEPAINTHOOK lpfnPagePaintHook;
  const char* lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
};

// TRUE when the user confirmed; the record then holds the choice.
BOOL PageSetupDlgA(PAGESETUPDLGA* Record);

// Builds a device-names block: the header, then the driver, device and port names.
HGLOBAL MakeDevNames(const std::string& Driver, const std::string& Device, const std::string& Port);
// The three names of a block (empty when there is none).
void ReadDevNames(HGLOBAL Names, std::string& Driver, std::string& Device, std::string& Port);

// What the dialog does apart from its window.
class TPageSetupSession {
 public:
  // Margins in thousandths of an inch (Inches) or hundredths of a millimetre.
  TPageSetupSession(std::vector<TPaperSize> Papers, SHORT Paper, bool Landscape, const RECT& Margins,
                    bool Inches, DWORD Flags);

  const std::string& Title() const { return FTitle; }
  const std::vector<TPaperSize>& Papers() const { return FPapers; }
  bool Inches() const { return FInches; }
  DWORD Flags() const { return FFlags; }
  SHORT Paper() const { return FPaper; }
  bool Landscape() const { return FLandscape; }
  // The margins as last accepted or given (in the record's units).
  const RECT& Margins() const { return FMargins; }

  // Ignored while the flags disable that part.
  void SetPaper(SHORT Code);
  void SetLandscape(bool Value);
  // Side 0 left, 1 top, 2 right, 3 bottom; the text is inches or millimetres as shown, kept as
  // typed until OK checks it.
  void SetMarginText(int Side, const std::string& Value);
  const std::string& MarginText(int Side) const { return FMarginTexts[Side]; }

  std::string Problem() const;
  bool Accept();
  void Cancel();
  bool Accepted() const { return FAccepted; }

  std::function<void()> OnChange;
  // Called with the dialog's window once it exists (the window part calls it).
  std::function<void(HWND)> OnInitDialog;

 private:
  bool ReadMargins(RECT& Result) const;

  std::string FTitle = "Page Setup";
  std::vector<TPaperSize> FPapers;
  SHORT FPaper;
  bool FLandscape;
  RECT FMargins;
  bool FInches;
  DWORD FFlags;
  std::string FMarginTexts[4];
  bool FAccepted = false;
};

using TPageSetupScript = std::function<void(TPageSetupSession& Session)>;
TPageSetupScript SetPageSetupScript(TPageSetupScript Script);

// Runs a session: the script when one is installed, else the dialog's window while a back end
// shows the program's windows, else it counts as cancelled. True when it was accepted.
bool RunPageSetupDialog(TPageSetupSession& Session);
