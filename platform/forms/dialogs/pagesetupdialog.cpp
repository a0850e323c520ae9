/*
 * Implements PageSetupDlgA. It fills in device names and a device mode from the current printer
 * when the record lacks them, then builds a TPageSetupSession from the printer's papers, the
 * mode's paper and orientation, and the margins. A test script, the window of
 * pagesetupdialogform.h, or nobody then edits the session. The session keeps the margins as text
 * until Accept parses them. On acceptance, the paper, orientation and margins are written back
 * into the record's device mode and fields.
 */
#include "platform/forms/dialogs/pagesetupdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/pagesetupdialogform.h"
#include "platform/forms/printing/printers.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace {

TPageSetupScript& CurrentScript() {
  static TPageSetupScript Script;
  return Script;
}

// Units per shown unit: thousandths per inch, hundredths per millimetre.
int Scale(bool Inches) {
  return Inches ? 1000 : 100;
}

// Index 0 to 3 selects left, top, right and bottom, and any other index selects bottom; the second
// overload returns a reference for writing.
LONG Side(const RECT& Rect, int Index) {
  switch (Index) {
    case 0:
      return Rect.left;
    case 1:
      return Rect.top;
    case 2:
      return Rect.right;
    default:
      return Rect.bottom;
  }
}

LONG& Side(RECT& Rect, int Index) {
  switch (Index) {
    case 0:
      return Rect.left;
    case 1:
      return Rect.top;
    case 2:
      return Rect.right;
    default:
      return Rect.bottom;
  }
}

// A paper's size in the record's units, turned for landscape.
POINT PaperInUnits(const TPaperSize& Paper, bool Landscape, bool Inches) {
  // The paper's sides are read as tenths of a millimetre: a width of 2100 gives 21000 hundredths
  // of a millimetre, or lround(2100000 / 254) = 8268 thousandths of an inch.
  POINT Size{Inches ? LONG(std::lround(Paper.Width * 1000.0 / 254)) : LONG(Paper.Width * 10),
             Inches ? LONG(std::lround(Paper.Height * 1000.0 / 254)) : LONG(Paper.Height * 10)};
  if (Landscape) std::swap(Size.x, Size.y);
  return Size;
}

}  // namespace

HGLOBAL MakeDevNames(const std::string& Driver, const std::string& Device, const std::string& Port) {
  // The block holds the header followed by the three names, each with its terminator; every offset
  // counts bytes from the start of the block.
  const size_t Size = sizeof(DEVNAMES) + Driver.size() + Device.size() + Port.size() + 3;
  HGLOBAL Block = GlobalAlloc(GHND, Size);
  auto* Bytes = static_cast<char*>(GlobalLock(Block));
  DEVNAMES Header{};
  size_t At = sizeof(DEVNAMES);
  for (const auto& [Name, Offset] :
       {std::pair{&Driver, &Header.wDriverOffset}, std::pair{&Device, &Header.wDeviceOffset},
        std::pair{&Port, &Header.wOutputOffset}}) {
    *Offset = WORD(At);
    std::memcpy(Bytes + At, Name->c_str(), Name->size() + 1);
    At += Name->size() + 1;
  }
  // The header is copied in last, once the loop has filled in its offsets.
  std::memcpy(Bytes, &Header, sizeof Header);
  GlobalUnlock(Block);
  return Block;
}

void ReadDevNames(HGLOBAL Names, std::string& Driver, std::string& Device, std::string& Port) {
  Driver.clear();
  Device.clear();
  Port.clear();
  const size_t Size = GlobalSize(Names);
  if (Size < sizeof(DEVNAMES)) return;
  const auto* Bytes = static_cast<const char*>(GlobalLock(Names));
  DEVNAMES Header{};
  std::memcpy(&Header, Bytes, sizeof Header);
  // A name that runs past the block is not read.
  auto Read = [&](WORD Offset) {
    // An offset that points into the header or past the block gives an empty name. memchr checks
    // that a terminator lies inside the block before the string is built.
    if (Offset < sizeof(DEVNAMES) || Offset >= Size) return std::string();
    const void* End = std::memchr(Bytes + Offset, 0, Size - Offset);
    return End ? std::string(Bytes + Offset) : std::string();
  };
  Driver = Read(Header.wDriverOffset);
  Device = Read(Header.wDeviceOffset);
  Port = Read(Header.wOutputOffset);
  GlobalUnlock(Names);
}

TPageSetupSession::TPageSetupSession(std::vector<TPaperSize> Papers, SHORT Paper, bool Landscape,
                                     const RECT& Margins, bool Inches, DWORD Flags)
    : FPapers(std::move(Papers)),
      FPaper(Paper),
      FLandscape(Landscape),
      FMargins(Margins),
      FInches(Inches),
      FFlags(Flags) {
  // A paper that is not on the list is replaced by the first one on it; with an empty list, the
  // paper stays as given.
  if (!FPapers.empty() && std::none_of(FPapers.begin(), FPapers.end(),
                                       [&](const TPaperSize& Size) { return Size.Code == FPaper; }))
    FPaper = FPapers.front().Code;
  // The margins become text in shown units: 2500 hundredths of a millimetre gives "25".
  for (int Index = 0; Index < 4; ++Index)
    FMarginTexts[Index] = FloatToStr(double(Side(Margins, Index)) / Scale(Inches));
}

void TPageSetupSession::SetPaper(SHORT Code) {
  // The setters ignore disabled parts and unknown paper codes, and call OnChange only after a
  // change is taken.
  if (FFlags & PSD_DISABLEPAPER) return;
  if (std::none_of(FPapers.begin(), FPapers.end(), [&](const TPaperSize& Size) { return Size.Code == Code; }))
    return;
  FPaper = Code;
  if (OnChange) OnChange();
}

void TPageSetupSession::SetLandscape(bool Value) {
  if (FFlags & PSD_DISABLEORIENTATION) return;
  FLandscape = Value;
  if (OnChange) OnChange();
}

void TPageSetupSession::SetMarginText(int Side, const std::string& Value) {
  if ((FFlags & PSD_DISABLEMARGINS) || Side < 0 || Side > 3) return;
  FMarginTexts[Side] = Value;
  if (OnChange) OnChange();
}

bool TPageSetupSession::ReadMargins(RECT& Result) const {
  for (int Index = 0; Index < 4; ++Index) {
    double Value = 0;
    // !(Value >= 0) also rejects NaN. On failure, Result may already hold the sides read before
    // the bad one.
    if (!TryStrToFloat(Trim(FMarginTexts[Index]), Value) || !(Value >= 0) || Value > 1e5) return false;
    Side(Result, Index) = LONG(std::lround(Value * Scale(FInches)));
  }
  return true;
}

// An empty string means the session can be accepted. A paper missing from the size table skips the
// overlap check, for example a portrait width of 8268 with side margins of 5000 and 4000 fails it.
std::string TPageSetupSession::Problem() const {
  RECT Margins{};
  if (!ReadMargins(Margins)) return "The margins must be numbers of zero or more.";
  const TPaperSize* Paper = FindPaperSize(FPaper);
  if (Paper) {
    const POINT Size = PaperInUnits(*Paper, FLandscape, FInches);
    if (Margins.left + Margins.right >= Size.x || Margins.top + Margins.bottom >= Size.y)
      return "The margins overlap or fall off the paper. Enter other margins.";
  }
  return std::string();
}

bool TPageSetupSession::Accept() {
  if (!Problem().empty()) return false;
  // This cannot fail here, since Problem has just parsed the same texts.
  ReadMargins(FMargins);
  FAccepted = true;
  return true;
}

void TPageSetupSession::Cancel() {
  FAccepted = false;
}

TPageSetupScript SetPageSetupScript(TPageSetupScript Script) {
  TPageSetupScript Old = std::move(CurrentScript());
  CurrentScript() = std::move(Script);
  return Old;
}

bool RunPageSetupDialog(TPageSetupSession& Session) {
  if (CurrentScript()) {
    // The script is copied before it runs, so a script that installs another one does not destroy
    // the function being run.
    TPageSetupScript Script = CurrentScript();
    Script(Session);
  } else if (GetWindowDriver() && Application) {
    ShowPageSetupDialogWindow(Session);
  } else {
    std::fprintf(stderr, "[%s] no display to ask on; cancelled\n", Session.Title().c_str());
  }
  // A script or window that neither accepted nor cancelled leaves the session cancelled.
  if (!Session.Accepted()) Session.Cancel();
  return Session.Accepted();
}

BOOL PageSetupDlgA(PAGESETUPDLGA* Record) {
  if (!Record) return FALSE;
  TPrinter* Target = Printer();
  std::string Driver, Device, Port;
  if (Record->hDevNames) {
    ReadDevNames(Record->hDevNames, Driver, Device, Port);
  } else {
    HGLOBAL Unused = nullptr;
    Target->GetPrinter(Device, Driver, Port, Unused);
    Record->hDevNames = MakeDevNames(Driver, Device, Port);
  }
  // A device mode that is missing or too small is replaced by a copy of the printer's own, and the
  // caller's block is freed.
  if (!Record->hDevMode || GlobalSize(Record->hDevMode) < sizeof(DEVMODEA)) {
    std::string Ignored[3];
    HGLOBAL Own = nullptr;
    Target->GetPrinter(Ignored[0], Ignored[1], Ignored[2], Own);
    HGLOBAL Copy = GlobalAlloc(GHND, GlobalSize(Own));
    std::memcpy(GlobalLock(Copy), GlobalLock(Own), GlobalSize(Own));
    GlobalUnlock(Copy);
    GlobalUnlock(Own);
    if (Record->hDevMode) GlobalFree(Record->hDevMode);
    Record->hDevMode = Copy;
  }
  DEVMODEA Mode{};
  std::memcpy(&Mode, GlobalLock(Record->hDevMode), sizeof Mode);
  GlobalUnlock(Record->hDevMode);

  std::vector<TPaperSize> Papers;
  for (SHORT Code : Target->PaperSizesOf(Device))
    if (const TPaperSize* Paper = FindPaperSize(Code)) Papers.push_back(*Paper);
  const bool Inches = !(Record->Flags & PSD_INHUNDREDTHSOFMILLIMETERS);
  // Without margins of the caller's: an inch, or 25 millimetres.
  const LONG Margin = Inches ? 1000 : 2500;
  const RECT Default{Margin, Margin, Margin, Margin};
  TPageSetupSession Session(std::move(Papers), Mode.dmPaperSize, Mode.dmOrientation == DMORIENT_LANDSCAPE,
                            (Record->Flags & PSD_MARGINS) ? Record->rtMargin : Default, Inches,
                            Record->Flags);
  // The hook receives WM_INITDIALOG with the record as its lParam once the dialog window exists.
  if ((Record->Flags & PSD_ENABLEPAGESETUPHOOK) && Record->lpfnPageSetupHook)
    Session.OnInitDialog = [Record](HWND Window) {
      Record->lpfnPageSetupHook(Window, WM_INITDIALOG, 0, LPARAM(Record));
    };
  // With PSD_RETURNDEFAULT no dialog runs, and the starting values are written back. On Cancel,
  // the record keeps its margins, though hDevNames and hDevMode may already have been filled in
  // above.
  if (!(Record->Flags & PSD_RETURNDEFAULT) && !RunPageSetupDialog(Session)) return FALSE;

  auto* Data = static_cast<DEVMODEA*>(GlobalLock(Record->hDevMode));
  Data->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  Data->dmPaperSize = Session.Paper();
  Data->dmOrientation = Session.Landscape() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  GlobalUnlock(Record->hDevMode);
  Record->rtMargin = Session.Margins();
  // ptPaperSize is only set when the chosen paper is in the size table.
  if (const TPaperSize* Paper = FindPaperSize(Session.Paper()))
    Record->ptPaperSize = PaperInUnits(*Paper, Session.Landscape(), Inches);
  return TRUE;
}
