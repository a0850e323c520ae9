/*
 * Drawing helpers for the tree view's canvas. Each routine first makes the canvas's pen, font and
 * brush current in its device context, then draws through GDI on that handle. This is why
 * SelectTools must run before any direct GDI call.
 */
#include "vcontrols/treeview/vccanvas.h"

#include <algorithm>
#include <cstdlib>

#include "platform/forms/graphics/brush.h"
#include "platform/forms/graphics/font.h"
#include "platform/forms/graphics/pen.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

KORCAM_REGISTER_CLASS(TvcCanvas)

void TvcCanvas::SelectTools() {
  RequiredState(TCanvasState{csHandleValid, csFontValid, csPenValid, csBrushValid});
}

void TvcCanvas::DottedLine(POINT P1, POINT P2) {
  SelectTools();
  const int Steps = std::max(std::abs(P2.y - P1.y), std::abs(P2.x - P1.x));
  // Divisor is at least 1, so a line from a point to itself draws one pixel. For example, (0,0) to
  // (5,0) gives Steps 5, Divisor 2 and DX 2, and sets x = 0, 2 and 4.
  const int Divisor = std::max(1, Steps / 2);
  const int DX = (P2.x - P1.x) / Divisor, DY = (P2.y - P1.y) / Divisor;
  POINT Point = P1;
  for (int Index = 0; Index <= Steps; ++Index) {
    if (Index % 2 != 0) continue;
    // A one-pixel polyline: its end pixel is not drawn, so exactly the start is set.
    Polyline({Point, POINT{Point.x + 1, Point.y + 1}});
    Point.x += DX;
    Point.y += DY;
  }
}

void TvcCanvas::DrawTextEffects(const std::string& Text, const RECT& Rect, RECT& OutRect, UINT Format) {
  SelectTools();
  HDC DC = Handle();
  SetBkColor(DC, COLORREF(ColorToRGB(Brush()->Color())));
  SetTextColor(DC, COLORREF(ColorToRGB(Font()->Color())));
  OutRect = Rect;
  const bool Etched = (Format & vcDT_ETCHED) && !(Format & DT_CALCRECT);
  Format &= ~vcDT_ETCHED;
  if (Etched) {
    RECT Highlight = Rect;
    OffsetRect(&Highlight, 1, 1);
    SetTextColor(DC, COLORREF(ColorToRGB(clBtnHighlight)));
    DrawTextExA(DC, Text.c_str(), int(Text.size()), &Highlight, Format, nullptr);
    SetBkMode(DC, TRANSPARENT);
    // The canvas font keeps the shadow colour after the call; selecting the tools again makes the
    // DC's font match it.
    Font()->SetColor(clBtnShadow);
    SelectTools();
    SetTextColor(DC, COLORREF(ColorToRGB(clBtnShadow)));
  }
  DrawTextExA(DC, Text.c_str(), int(Text.size()), &OutRect, Format, nullptr);
}
