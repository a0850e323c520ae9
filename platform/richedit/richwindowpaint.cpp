// The window's view: the formatting rectangle, scrolling, the caret, and painting.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/brush.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/richedit/richpaint.h"
#include "platform/richedit/richwindow.h"
#include "platform/user/user.h"

// A rectangle set with FHasFormatRect is returned as it was set. Otherwise it is the client area
// with one pixel taken off the left, clamped so that it never gets a negative width. For example,
// a client area of 0,0,200,100 gives 1,0,200,100, while one of 0,0,0,0 keeps left at 0.
RECT TRichWindow::FormatRect() const {
  if (FHasFormatRect) return FFormatRect;
  RECT Client{};
  GetClientRect(FWindow, &Client);
  // A pixel of room on the left, so the caret at a line's start is not lost under the border.
  Client.left = std::min(Client.left + 1, Client.right);
  return Client;
}

// Layout coordinates are moved to the formatting rectangle's corner, less the scroll offset. For
// example, with Format.left 1, FScrollX 30 and a layout x of 50, the client x is 21. ToLayout
// undoes exactly this.
POINT TRichWindow::ToClient(POINT Layout) const {
  const RECT Format = FormatRect();
  return POINT{Layout.x + Format.left - FScrollX, Layout.y + Format.top - FScrollY};
}

POINT TRichWindow::ToLayout(POINT Client) const {
  const RECT Format = FormatRect();
  return POINT{Client.x - Format.left + FScrollX, Client.y - Format.top + FScrollY};
}

COLORREF TRichWindow::BackgroundColor() const {
  return FBackground ? *FBackground : GetSysColor(COLOR_WINDOW);
}

// With FLineWidth above 1, that many twips are turned into pixels at the screen's horizontal
// resolution: 2880 twips at 96 per inch make 192 pixels. With 0 or 1 the formatting rectangle's
// width is used, at least 1, and 1 also turns wrapping off. A missing device context or a zero
// resolution counts as 96.
void TRichWindow::UpdateTarget() {
  const RECT Format = FormatRect();
  HDC DC = GetDC(FWindow);
  const int PixelsPerInch = DC ? GetDeviceCaps(DC, LOGPIXELSX) : 96;
  if (DC) ReleaseDC(FWindow, DC);
  TRichLayoutTarget Target;
  Target.PixelsPerInch = PixelsPerInch > 0 ? PixelsPerInch : 96;
  Target.WordWrap = FLineWidth != 1;
  Target.Width = FLineWidth > 1 ? int(int64_t(FLineWidth) * Target.PixelsPerInch / 1440)
                                : std::max<int>(1, Format.right - Format.left);
  FEditor.Layout().SetTarget(Target);
}

// Nothing is marked while redrawing is off. The background is not erased because Paint fills every
// part of the client area itself.
void TRichWindow::InvalidateAll() {
  if (FRedraw) InvalidateRect(FWindow, nullptr, FALSE);
}

// The band runs across the full width, from the top of From's line to the bottom of To's line.
// Only To's line height is used, so From is expected not to lie below To.
void TRichWindow::InvalidateRange(int32_t From, int32_t To) {
  if (!FRedraw) return;
  TRichLayout& Layout = FEditor.Layout();
  int32_t Height = 0;
  const POINT Start = ToClient(Layout.PointFromChar(From));
  const POINT End = ToClient(Layout.PointFromChar(To, &Height));
  RECT Band{0, Start.y, 32767, End.y + Height};
  InvalidateRect(FWindow, &Band, FALSE);
}

// The old bounds are clamped to the current length because the text may have shrunk since they
// were drawn. The new bounds are recorded before the early return, so the next call compares
// against them.
void TRichWindow::InvalidateSelectionChange() {
  const int32_t Length = FEditor.TextLength();
  const int32_t OldStart = std::min(FDrawnSelStart, Length), OldEnd = std::min(FDrawnSelEnd, Length);
  const int32_t NewStart = FEditor.SelStart(), NewEnd = FEditor.SelEnd();
  FDrawnSelStart = NewStart;
  FDrawnSelEnd = NewEnd;
  if (OldStart == OldEnd && NewStart == NewEnd) return;
  if (OldStart == OldEnd) {
    InvalidateRange(NewStart, NewEnd);
  } else if (NewStart == NewEnd) {
    InvalidateRange(OldStart, OldEnd);
  } else {
    // Between the two starts and between the two ends lies every character that changed sides,
    // whether the selections overlap or not (a drag repaints only the lines it crosses).
    if (OldStart != NewStart) InvalidateRange(std::min(OldStart, NewStart), std::max(OldStart, NewStart));
    // For example, going from old 5..10 to new 5..14 repaints only 10..14. Going from old 2..4 to
    // new 8..12 repaints 2..8 and 4..12, which together cover 2..12.
    if (OldEnd != NewEnd) InvalidateRange(std::min(OldEnd, NewEnd), std::max(OldEnd, NewEnd));
  }
}

// The old rectangle is always invalidated first, so a caret that is now hidden is painted away. A
// new caret is set up only when the window has focus and the selection is empty. It is two pixels
// wide while overtyping and one otherwise, and as tall as its line.
void TRichWindow::UpdateCaret() {
  if (FDestroyed) return;
  // The caret is drawn with the text; moving it repaints where it was and where it goes.
  if (FCaretShown && FRedraw) InvalidateRect(FWindow, &FCaretRect, FALSE);
  FCaretShown = false;
  if (!FFocused || FEditor.SelStart() != FEditor.SelEnd()) return;
  int32_t Height = 0;
  const POINT At = ToClient(FEditor.Layout().PointFromChar(FEditor.Caret(), &Height));
  FCaretRect = RECT{At.x, At.y, At.x + (FOvertype ? 2 : 1), At.y + Height};
  FCaretShown = true;
  SetCaretPos(At.x, At.y);
  if (FRedraw) InvalidateRect(FWindow, &FCaretRect, FALSE);
}

// The layout is built only down to the bottom of the requested view. That bottom is computed in 64
// bits and capped at INT32_MAX, so a huge Y cannot overflow.
void TRichWindow::ScrollTo(int X, int Y) {
  TRichLayout& Layout = FEditor.Layout();
  const RECT Format = FormatRect();
  // Lay out no further than the text goes, also for a position far beyond it.
  Layout.EnsureLaidOut(
      int(std::min<int64_t>(int64_t(std::max(Y, 0)) + (Format.bottom - Format.top), INT32_MAX)));
  // For example, content 500 pixels high in a 100-pixel view can scroll to at most Y 400.
  const int MaxY = std::max(0, Layout.Height() - (Format.bottom - Format.top));
  const int MaxX = std::max(0, Layout.MaxWidth() - (Format.right - Format.left));
  // The upper bound includes the current FScrollX. A view already scrolled past content that has
  // since narrowed is therefore held where it is rather than pulled back: with MaxX 0 and FScrollX
  // 40, a request for 60 stays at 40.
  X = std::clamp(X, 0, std::max(MaxX, FScrollX));
  Y = std::clamp(Y, 0, MaxY);
  if (X == FScrollX && Y == FScrollY) return;
  FScrollX = X;
  FScrollY = Y;
  InvalidateAll();
  UpdateScrollBars();
  UpdateCaret();
}

// Vertically the view moves just enough to show the caret's whole line. Unlike ScrollTo, the
// offsets are kept only at zero or above, not within the content's extent.
void TRichWindow::EnsureCaretVisible() {
  TRichLayout& Layout = FEditor.Layout();
  const RECT Format = FormatRect();
  const int Width = Format.right - Format.left, Height = Format.bottom - Format.top;
  int32_t LineHeight = 0;
  const POINT At = Layout.PointFromChar(FEditor.Caret(), &LineHeight);
  int X = FScrollX, Y = FScrollY;
  if (At.y < Y) Y = At.y;
  if (At.y + LineHeight > Y + Height) Y = At.y + LineHeight - Height;
  // Horizontally a third of the width at a time, as edits do.
  if (At.x < X) X = std::max(0, At.x - Width / 3);
  // For example, with a width of 300, X at 0 and the caret at x 310, X becomes 310 - 300 + 100 =
  // 110. A caret back at x 50 then gives max(0, 50 - 100) = 0.
  if (At.x >= X + Width) X = At.x - Width + Width / 3;
  if (X != FScrollX || Y != FScrollY) {
    FScrollX = std::max(X, 0);
    FScrollY = std::max(Y, 0);
    InvalidateAll();
    UpdateScrollBars();
    UpdateCaret();
  }
}

// Only the bars recorded in FBars are updated. With ES_DISABLENOSCROLL, a bar whose content fits
// is shown disabled instead of being hidden.
void TRichWindow::UpdateScrollBars() {
  if (!FRedraw || FDestroyed) return;
  const LONG Style = GetWindowLongA(FWindow, GWL_STYLE);
  const RECT Format = FormatRect();
  TRichLayout& Layout = FEditor.Layout();
  // A bar over Extent pixels of content, Page of them in view, scrolled by Position.
  auto SetBar = [&](int Bar, int Extent, LONG Page, int Position) {
    SCROLLINFO Info{};
    Info.cbSize = sizeof(Info);
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    Info.nMin = 0;
    // The range is inclusive, so content 500 pixels high gives 0..499 with a page of 100. Empty
    // content gives 0..0.
    Info.nMax = std::max(0, Extent - 1);
    Info.nPage = UINT(std::max<LONG>(0, Page));
    Info.nPos = Position;
    SetScrollInfo(FWindow, Bar, &Info, TRUE);
  };
  if (FBars & WS_VSCROLL) SetBar(SB_VERT, Layout.Height(), Format.bottom - Format.top, FScrollY);
  if (FBars & WS_HSCROLL) SetBar(SB_HORZ, Layout.MaxWidth(), Format.right - Format.left, FScrollX);
}

// A line step is the default font's height, or four of its average character widths horizontally.
// A page step is the view size less one line, but never less than one line. For example, a
// 100-pixel view with 16-pixel lines pages by 84. Codes other than those listed, such as
// SB_ENDSCROLL, change nothing.
void TRichWindow::Scroll(int Bar, WORD Code, int Position) {
  const RECT Format = FormatRect();
  TRichLayout& Layout = FEditor.Layout();
  const int Page = Bar == SB_VERT ? Format.bottom - Format.top : Format.right - Format.left;
  const TRichFont& Font = Layout.Fonts().Font(FEditor.DefaultFormat());
  const int Step =
      Bar == SB_VERT ? std::max(1, Font.Ascent + Font.Descent) : std::max(1, Font.AverageWidth * 4);
  int Current = Bar == SB_VERT ? FScrollY : FScrollX;
  switch (Code) {
    case SB_LINEUP:
      Current -= Step;
      break;
    case SB_LINEDOWN:
      Current += Step;
      break;
    case SB_PAGEUP:
      Current -= std::max(Page - Step, Step);
      break;
    case SB_PAGEDOWN:
      Current += std::max(Page - Step, Step);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      Current = Position;
      break;
    case SB_TOP:
      Current = 0;
      break;
    case SB_BOTTOM:
      // This asks for the full extent; ScrollTo then clamps it to the last position that still
      // fills the view.
      Current = Bar == SB_VERT ? Layout.Height() : Layout.MaxWidth();
      break;
    default:
      return;
  }
  if (Bar == SB_VERT)
    ScrollTo(FScrollX, Current);
  else
    ScrollTo(Current, FScrollY);
}

// First the four bands of the client area outside the formatting rectangle are filled wherever
// they meet Update. The text is then painted only if Update overlaps the formatting rectangle. Top
// and Bottom give that clip in layout coordinates.
void TRichWindow::Paint(HDC DC, const RECT& Update) {
  RECT Client{};
  GetClientRect(FWindow, &Client);
  const RECT Format = FormatRect();
  const COLORREF Background = BackgroundColor();
  // What lies outside the formatting rectangle is background too.
  HBRUSH Brush = CreateSolidBrush(Background);
  RECT Outside{};
  if (IntersectRect(&Outside, &Update, &Client)) {
    RECT Parts[4] = {{Client.left, Client.top, Client.right, Format.top},
                     {Client.left, Format.bottom, Client.right, Client.bottom},
                     {Client.left, Format.top, Format.left, Format.bottom},
                     {Format.right, Format.top, Client.right, Format.bottom}};
    for (const RECT& Part : Parts) {
      RECT Visible{};
      if (IntersectRect(&Visible, &Part, &Update)) FillRect(DC, &Visible, Brush);
    }
  }
  DeleteObject(Brush);
  RECT Clip{};
  if (!IntersectRect(&Clip, &Update, &Format)) return;

  TRichPaintRequest Request;
  Request.DC = DC;
  Request.Origin = POINT{Format.left - FScrollX, Format.top - FScrollY};
  Request.Clip = Clip;
  Request.Top = Clip.top - Request.Origin.y;
  Request.Bottom = Clip.bottom - Request.Origin.y;
  Request.Background = Background;
  Request.TextColor = IsWindowEnabled(FWindow) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  // A hidden selection is passed as 0..0, which is empty, so nothing is highlighted.
  const bool ShowSelection = !FSelectionHidden && (FFocused || (FOptions & ECO_NOHIDESEL));
  Request.SelStart = ShowSelection ? FEditor.SelStart() : 0;
  Request.SelEnd = ShowSelection ? FEditor.SelEnd() : 0;
  Request.HighlightColor = GetSysColor(COLOR_HIGHLIGHT);
  Request.HighlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
  Request.LinkContext = &FEditor;
  // The painter receives the editor as an untyped context, and this function turns it back into
  // the editor to ask for each paragraph's links.
  Request.Links = [](const void* Context, int Paragraph) {
    return static_cast<const TRichEditor*>(Context)->LinksOf(Paragraph);
  };
  PaintRich(FEditor.Layout(), Request);
  // The caret is filled last, in the text colour, so that it sits on top of the text and the
  // selection.
  if (FCaretShown) {
    RECT Caret{};
    if (IntersectRect(&Caret, &FCaretRect, &Clip)) {
      HBRUSH Pen = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
      FillRect(DC, &Caret, Pen);
      DeleteObject(Pen);
    }
  }
}
