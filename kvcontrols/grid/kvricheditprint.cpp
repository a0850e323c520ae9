// The page model of the library's rich edit: print margins in its measurement units, the paper
// size it keeps the printer on, the text laid out at the printed width (print layout), the
// margin rectangle on the printer's page, and printing the content page after page.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "kvcontrols/grid/kvrichedit.h"
#include "platform/forms/printing/printers.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/gdi/vectordevice.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

bool TkvCustomRichEdit::IsPrintLayout() const {
  return FEditWidth != rewWindowSize && Printer()->Printers()->Count() > 0;
}

int TkvCustomRichEdit::TwipsToScreenPixels(int32_t Twips) const {
  return int(int64_t(Twips) * FScreenPixelsPerInch / 1440);
}

int32_t TkvCustomRichEdit::PrinterPixelsToTwipsX(int Pixels) const {
  return int32_t(int64_t(Pixels) * 1440 / std::max(GetDeviceCaps(Printer()->Handle(), LOGPIXELSX), 1));
}

int32_t TkvCustomRichEdit::PrinterPixelsToTwipsY(int Pixels) const {
  return int32_t(int64_t(Pixels) * 1440 / std::max(GetDeviceCaps(Printer()->Handle(), LOGPIXELSY), 1));
}

int32_t TkvCustomRichEdit::MarginToTwips(double Margin) const {
  return MeasureToTwips(FloatToStr(Margin));
}

int TkvCustomRichEdit::PrintTextWidth() const {
  HDC DC = Printer()->Handle();
  const double PageInches =
      double(GetDeviceCaps(DC, PHYSICALWIDTH)) / std::max(GetDeviceCaps(DC, LOGPIXELSX), 1);
  // Each margin may be as large as the twips' integer holds: their sum is taken in doubles.
  const double MarginInches =
      (double(MarginToTwips(FPrintMargins->Left())) + double(MarginToTwips(FPrintMargins->Right()))) / 1440;
  // The printed line is never wider than the paper (negative margins) nor narrower than nothing
  // (side margins wider than the paper), as the margin rectangle keeps to the page.
  const double Width = std::trunc((PageInches - MarginInches) * FScreenPixelsPerInch);
  return int(std::clamp(Width, 0.0, std::trunc(std::max(PageInches, 0.0) * FScreenPixelsPerInch)));
}

void TkvCustomRichEdit::ApplyPaperSize() {
  TPrinter* Target = Printer();
  Target->SetPrinterIndex(Target->PrinterIndex());
  std::string Device, Driver, Port;
  HGLOBAL Mode = nullptr;
  Target->GetPrinter(Device, Driver, Port, Mode);
  if (!Mode) return;
  auto* Data = static_cast<DEVMODEA*>(GlobalLock(Mode));
  Data->dmFields |= DM_PAPERSIZE;
  Data->dmPaperSize = SHORT(FPrintPageSize);
  GlobalUnlock(Mode);
  Target->SetPrinterIndex(Target->PrinterIndex());
}

void TkvCustomRichEdit::SetPrintPageSize(int32_t Value) {
  FPrintPageSize = Value;
  if (GetParentForm(this) && IsPrintLayout()) {
    ApplyPaperSize();
    LayoutEditRect();
  }
}

RECT TkvCustomRichEdit::GetMarginRect() const {
  HDC DC = Printer()->Handle();
  POINT Page{}, Offset{};
  Escape(DC, GETPHYSPAGESIZE, 0, nullptr, &Page);
  Escape(DC, GETPRINTINGOFFSET, 0, nullptr, &Offset);
  const auto TwX = [this](LONG Pixels) { return PrinterPixelsToTwipsX(int(Pixels)); };
  const auto TwY = [this](LONG Pixels) { return PrinterPixelsToTwipsY(int(Pixels)); };
  const LONG Wide = TwX(Page.x - 2 * Offset.x), High = TwY(Page.y - 2 * Offset.y);
  RECT Rect{};
  Rect.left =
      std::clamp<LONG>(MarginToTwips(FPrintMargins->Left()) - TwX(Offset.x), 0, std::max<LONG>(Wide, 0));
  Rect.right = std::min<LONG>(
      std::max<LONG>(TwX(Page.x) - MarginToTwips(FPrintMargins->Right()) - TwX(Offset.x), Rect.left), Wide);
  Rect.top =
      std::clamp<LONG>(MarginToTwips(FPrintMargins->Top()) - TwY(Offset.y), 0, std::max<LONG>(High, 0));
  Rect.bottom = std::min<LONG>(
      std::max<LONG>(TwY(Page.y) - MarginToTwips(FPrintMargins->Bottom()) - TwY(Offset.y), Rect.top), High);
  return Rect;
}

void TkvCustomRichEdit::Print(const std::string& Caption) {
  if (IsPrintLayout()) ApplyPaperSize();
  TPrinter* Target = Printer();
  Target->Title = Caption;
  Target->BeginDoc();
  // A document that fails half-way is dropped rather than left open: the printer would refuse
  // every later document while one is still in progress.
  TScopeExit DropDocument([Target] { Target->Abort(); });
  HDC DC = Target->Handle();
  FORMATRANGE Range{};
  Range.hdc = DC;
  Range.hdcTarget = DC;
  if (IsRectEmpty(&PageRect)) {
    Range.rc = GetMarginRect();
  } else {
    Range.rc = RECT{PrinterPixelsToTwipsX(PageRect.left), PrinterPixelsToTwipsY(PageRect.top),
                    PrinterPixelsToTwipsX(PageRect.right), PrinterPixelsToTwipsY(PageRect.bottom)};
  }
  // Margins that meet or cross leave the text no width or height: laid out a glyph to a line, it
  // would go on page after blank page.
  if (Range.rc.right <= Range.rc.left || Range.rc.bottom <= Range.rc.top)
    throw EPrinter("The margins leave no room on the page");
  Range.rcPage = Range.rc;
  const RECT Kept = Range.rc;
  Range.chrg.cpMax = -1;
  const LRESULT Length = CharLength();
  const int OldMapMode = SetMapMode(DC, MM_TEXT);
  HWND Window = Handle();
  // However the printing ends, the window's page layout is let go and the DC's mode restored.
  const TScopeExit Restore([Window, DC, OldMapMode] {
    SendMessageA(Window, EM_FORMATRANGE, 0, 0);
    SetMapMode(DC, OldMapMode);
  });

  SendMessageA(Window, EM_FORMATRANGE, 0, 0);
  LRESULT End = 0, From = 0;
  for (;;) {
    Range.chrg.cpMin = LONG(From);
    const LRESULT Next = SendMessageA(Window, EM_FORMATRANGE, FALSE, LPARAM(&Range));
    End = Next;
    if (Next <= From || Next >= Length || Next == -1) break;
    From = Next;
  }

  SendMessageA(Window, EM_FORMATRANGE, 0, 0);
  From = 0;
  for (;;) {
    Range.rc = Kept;
    Range.chrg.cpMin = LONG(From);
    const LRESULT Next = SendMessageA(Window, EM_FORMATRANGE, TRUE, LPARAM(&Range));
    if (Next <= From) break;
    From = Next;
    if (From >= End || From == -1) break;
    Target->NewPage();
  }
  // EndDoc closes the document also when it raises.
  DropDocument.Dismiss();
  Target->EndDoc();
}
