#pragma once
// Drawing laid-out rich text on a device context: the background, the back colours of runs, the
// selection, the shaped glyphs in their colours (links underlined in the link colour), underline
// and strike-out, bullets, and the caret's line. The window paints its client area with it and
// EM_FORMATRANGE paints pages and grid cells into other device contexts.

#include <cstdint>
#include <vector>

#include "platform/richedit/richlayout.h"

struct TRichPaintRequest {
  HDC DC = nullptr;
  POINT Origin{};   // where the layout's (0, 0) lands, logical coordinates of DC
  RECT Clip{};      // logical; nothing is drawn outside
  int32_t Top = 0;  // the layout's y range to draw
  int32_t Bottom = 0;
  // Only lines starting at or after MinChar and before MaxChar; with WholeLines a line that does
  // not fit above Bottom is left for the next page.
  int32_t MinChar = 0;
  int32_t MaxChar = INT32_MAX;
  bool WholeLines = false;
  // A paragraph that starts a new page (PFE_PAGEBREAKBEFORE) ends the page before it, unless
  // nothing was drawn yet: the page it starts is this one.
  bool PageBreaks = false;
  bool FillBackground = true;
  COLORREF Background = 0xFFFFFF;
  COLORREF TextColor = 0;  // for automatic colour
  int32_t SelStart = 0;
  int32_t SelEnd = 0;
  COLORREF HighlightColor = 0;
  COLORREF HighlightTextColor = 0xFFFFFF;
  // Link ranges of each paragraph drawn (document positions).
  std::vector<std::pair<int32_t, int32_t>> (*Links)(const void* Context, int Paragraph) = nullptr;
  const void* LinkContext = nullptr;
};

// Draws what the request asks for; answers the first character not drawn (the text's length
// when everything up to MaxChar was).
int32_t PaintRich(TRichLayout& Layout, const TRichPaintRequest& Request);

// The link colour (blue), as the window draws detected addresses.
constexpr COLORREF RichLinkColor = 0x00FF0000;
