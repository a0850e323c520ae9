// EM_FORMATRANGE: lays the text out for another device context (a printer page, a grid cell)
// and draws, from a given character, the lines that fit into a rectangle given in twips,
// answering the first character that did not fit. The layout for that device is kept between
// calls (pages are asked for one after the other) until the text changes or the caller clears it
// by sending the message without a range.

#include <algorithm>

#include "platform/gdi/sysmetrics.h"
#include "platform/richedit/richpaint.h"
#include "platform/richedit/richwindow.h"
#include "platform/user/user.h"

namespace {

int TwipsToPixels(LONG Twips, int PixelsPerInch) {
  return int(int64_t(Twips) * PixelsPerInch / 1440);
}

}  // namespace

LRESULT TRichWindow::FormatRange(bool Render, FORMATRANGE* Range) {
  if (!Range) {
    FFormatRange.reset();
    return 0;
  }
  HDC Target = Range->hdcTarget ? Range->hdcTarget : Range->hdc;
  const int PixelsX = Target ? std::max(GetDeviceCaps(Target, LOGPIXELSX), 1) : 96;
  const int PixelsY = Target ? std::max(GetDeviceCaps(Target, LOGPIXELSY), 1) : 96;
  const int Width = std::max(1, TwipsToPixels(Range->rc.right - Range->rc.left, PixelsX));
  if (!FFormatRange || FFormatRange->PixelsPerInch != PixelsX || FFormatRange->Width != Width) {
    FFormatRange = std::make_unique<TRichFormatRangeCache>();
    FFormatRange->PixelsPerInch = PixelsX;
    FFormatRange->Width = Width;
    FFormatRange->Layout =
        std::make_unique<TRichLayout>(FEditor.Document(), TRichLayoutTarget{PixelsX, Width, true});
  }
  TRichLayout& Layout = *FFormatRange->Layout;
  const int32_t Length = FEditor.TextLength();
  const int32_t First = std::clamp(Range->chrg.cpMin, 0, Length);
  // Pages are asked for one after the other: what lies before this one is not drawn again, so a
  // long document is printed without keeping every page's lines.
  Layout.ForgetBefore(FEditor.Document().ParagraphAt(First));
  const int32_t Last = Range->chrg.cpMax < 0 ? Length : std::clamp(Range->chrg.cpMax, First, Length);
  const int32_t Top = Layout.PointFromChar(First).y;
  const RECT Page{TwipsToPixels(Range->rc.left, PixelsX), TwipsToPixels(Range->rc.top, PixelsY),
                  TwipsToPixels(Range->rc.right, PixelsX), TwipsToPixels(Range->rc.bottom, PixelsY)};
  TRichPaintRequest Request;
  Request.DC = Render ? Range->hdc : nullptr;
  Request.Origin = POINT{Page.left, Page.top - Top};
  Request.Clip = Page;
  Request.Top = Top;
  Request.Bottom = Top + (Page.bottom - Page.top);
  Request.MinChar = First;
  Request.MaxChar = Last;
  Request.WholeLines = true;
  Request.PageBreaks = true;
  Request.FillBackground = false;
  Request.TextColor = GetSysColor(COLOR_WINDOWTEXT);
  Request.LinkContext = &FEditor;
  Request.Links = [](const void* Context, int Paragraph) {
    return static_cast<const TRichEditor*>(Context)->LinksOf(Paragraph);
  };
  return std::min(PaintRich(Layout, Request), Last);
}
