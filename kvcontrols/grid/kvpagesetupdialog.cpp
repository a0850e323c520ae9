#include "kvcontrols/grid/kvpagesetupdialog.h"

#include <cmath>
#include <cstring>

#include "kvcontrols/grid/kvrichedit.h"
#include "platform/forms/dialogs/pagesetupdialog.h"
#include "platform/forms/printing/printers.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvPageSetupDialog)

namespace {

UINT_PTR CentreOnScreen(HWND Window, UINT Message, WPARAM, LPARAM) {
  if (Message != WM_INITDIALOG) return 0;
  RECT Bounds{};
  GetWindowRect(Window, &Bounds);
  const int Width = Bounds.right - Bounds.left, Height = Bounds.bottom - Bounds.top;
  // The monitor the dialog was put on (its owner's): the middle of the whole desktop is on
  // neither of two monitors side by side, or in a corner that no monitor shows.
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromRect(&Bounds, MONITOR_DEFAULTTONEAREST), &Monitor);
  const RECT& Area = Monitor.rcMonitor;
  const int Left = Area.left + (Area.right - Area.left - Width) / 2;
  const int Top = Area.top + (Area.bottom - Area.top - Height) / 3;
  SetWindowPos(Window, nullptr, Left, Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

// Thousandths of an inch or hundredths of a millimetre, to the nearest: cut off, a margin such
// as 2.01 (2009.999...) would come back a thousandth smaller after every OK.
LONG Thousandths(double Margin) {
  return LONG(std::lround(Margin * 1000));
}

}  // namespace

TkvPageSetupDialog::TkvPageSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

TkvPageSetupDialog::~TkvPageSetupDialog() = default;

bool TkvPageSetupDialog::Execute() {
  if (!RichEdit) return false;
  TPrinter* Target = Printer();
  std::string Device, Driver, Port;
  HGLOBAL Mode = nullptr;
  Target->GetPrinter(Device, Driver, Port, Mode);
  const bool PrintLayout = RichEdit->IsPrintLayout();

  PAGESETUPDLGA Record{};
  Record.lStructSize = sizeof Record;
  Record.hwndOwner = GetActiveWindow();
  Record.hDevMode = GlobalAlloc(GHND, std::max(GlobalSize(Mode), sizeof(DEVMODEA)));
  if (Mode) {
    std::memcpy(GlobalLock(Record.hDevMode), GlobalLock(Mode), GlobalSize(Mode));
    GlobalUnlock(Mode);
    GlobalUnlock(Record.hDevMode);
  }
  Record.hDevNames = MakeDevNames(Driver, Device, Port);
  Record.Flags = PSD_MARGINS | PSD_ENABLEPAGESETUPHOOK;
  if (!PrintLayout) Record.Flags |= PSD_DISABLEPAPER;
  Record.Flags |= RichEdit->MeasurementUnits() == muCentimeters ? PSD_INHUNDREDTHSOFMILLIMETERS
                                                                : PSD_INTHOUSANDTHSOFINCHES;
  const TkvPrintMargins* Margins = RichEdit->PrintMargins();
  Record.rtMargin = RECT{Thousandths(Margins->Left()), Thousandths(Margins->Top()),
                         Thousandths(Margins->Right()), Thousandths(Margins->Bottom())};
  if (PrintLayout) {
    static_cast<DEVMODEA*>(GlobalLock(Record.hDevMode))->dmPaperSize = SHORT(RichEdit->PrintPageSize());
    GlobalUnlock(Record.hDevMode);
  }
  Record.lpfnPageSetupHook = CentreOnScreen;

  if (!PageSetupDlgA(&Record)) {
    GlobalFree(Record.hDevMode);
    GlobalFree(Record.hDevNames);
    return false;
  }
  TkvPrintMargins* Chosen = RichEdit->PrintMargins();
  Chosen->SetLeft(Record.rtMargin.left / 1000.0);
  Chosen->SetTop(Record.rtMargin.top / 1000.0);
  Chosen->SetRight(Record.rtMargin.right / 1000.0);
  Chosen->SetBottom(Record.rtMargin.bottom / 1000.0);
  const auto* Returned = static_cast<const DEVMODEA*>(GlobalLock(Record.hDevMode));
  const bool Landscape = Returned->dmOrientation == DMORIENT_LANDSCAPE;
  const SHORT Paper = Returned->dmPaperSize;
  GlobalUnlock(Record.hDevMode);
  ReadDevNames(Record.hDevNames, Driver, Device, Port);
  GlobalFree(Record.hDevNames);
  // The printer takes the returned device mode over (a printer it does not know takes nothing).
  Target->SetPrinter(Device, Driver, Port, Record.hDevMode);
  HGLOBAL Taken = nullptr;
  Target->GetPrinter(Device, Driver, Port, Taken);
  if (Taken != Record.hDevMode) GlobalFree(Record.hDevMode);
  Target->SetOrientation(Landscape ? poLandscape : poPortrait);
  RichEdit->SetPrintPageSize(Paper);
  RichEdit->ApplyPaperSize();
  return true;
}
