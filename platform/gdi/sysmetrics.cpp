/*
 * Keeps the system colour table, and one solid brush per colour made only when asked for, behind
 * one mutex; it answers system-metric and device-capability queries from a settable screen size
 * and fixed values. GetSysColorBrush makes a colour's brush on the first request and returns the
 * same handle afterwards. SetSysColors and GdiResetSysColors change the table and recolour in
 * place any brush already made, so handles given out earlier show the new colour. GdiSetScreenSize
 * feeds GetSystemMetrics and GetDeviceCaps through two atomics that start at 1920 by 1080.
 */
#include "platform/gdi/sysmetrics.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/vectordevice.h"

namespace {

// There is one slot per colour index from 0 through COLOR_ENDCOLORS, and every index check below
// compares against this count.
constexpr int ColorCount = COLOR_ENDCOLORS + 1;

// The classic 3-D scheme, as COLORREF values.
constexpr std::array<COLORREF, ColorCount> ClassicColors = {
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_SCROLLBAR
    RGB(0x3A, 0x6E, 0xA5),  // COLOR_BACKGROUND
    RGB(0x0A, 0x24, 0x6A),  // COLOR_ACTIVECAPTION
    RGB(0x80, 0x80, 0x80),  // COLOR_INACTIVECAPTION
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_MENU
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_WINDOW
    RGB(0x00, 0x00, 0x00),  // COLOR_WINDOWFRAME
    RGB(0x00, 0x00, 0x00),  // COLOR_MENUTEXT
    RGB(0x00, 0x00, 0x00),  // COLOR_WINDOWTEXT
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_CAPTIONTEXT
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_ACTIVEBORDER
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_INACTIVEBORDER
    RGB(0x80, 0x80, 0x80),  // COLOR_APPWORKSPACE
    RGB(0x0A, 0x24, 0x6A),  // COLOR_HIGHLIGHT
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_HIGHLIGHTTEXT
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_BTNFACE
    RGB(0x80, 0x80, 0x80),  // COLOR_BTNSHADOW
    RGB(0x80, 0x80, 0x80),  // COLOR_GRAYTEXT
    RGB(0x00, 0x00, 0x00),  // COLOR_BTNTEXT
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_INACTIVECAPTIONTEXT
    RGB(0xFF, 0xFF, 0xFF),  // COLOR_BTNHIGHLIGHT
    RGB(0x40, 0x40, 0x40),  // COLOR_3DDKSHADOW
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_3DLIGHT
    RGB(0x00, 0x00, 0x00),  // COLOR_INFOTEXT
    RGB(0xFF, 0xFF, 0xE1),  // COLOR_INFOBK
    RGB(0xB5, 0xB5, 0xB5),  // 25, unused
    RGB(0x00, 0x00, 0x80),  // COLOR_HOTLIGHT
    RGB(0xA6, 0xCA, 0xF0),  // COLOR_GRADIENTACTIVECAPTION
    RGB(0xC0, 0xC0, 0xC0),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0x0A, 0x24, 0x6A),  // COLOR_MENUHILIGHT
    RGB(0xD4, 0xD0, 0xC8),  // COLOR_MENUBAR
};

struct TSystemColors {
  std::mutex Lock;
  // The colours start as the classic scheme; the brushes start null and are made on demand.
  std::array<COLORREF, ColorCount> Colors = ClassicColors;
  std::array<HBRUSH, ColorCount> Brushes{};
};

TSystemColors& System() {
  // A function-local static is built on first use, so the table exists before any caller reaches
  // it, whatever the order of static initialisation.
  static TSystemColors Colors;
  return Colors;
}

std::atomic<int> ScreenWidth{1920};
std::atomic<int> ScreenHeight{1080};

}  // namespace

DWORD GetSysColor(int Index) {
  // An index outside the table gives 0 instead of an error.
  if (Index < 0 || Index >= ColorCount) return 0;
  std::lock_guard<std::mutex> Lock(System().Lock);
  return System().Colors[size_t(Index)];
}

HBRUSH GetSysColorBrush(int Index) {
  if (Index < 0 || Index >= ColorCount) return nullptr;
  TSystemColors& Colors = System();
  std::lock_guard<std::mutex> Lock(Colors.Lock);
  HBRUSH& Brush = Colors.Brushes[size_t(Index)];
  // The brush is made under the lock, so two threads asking at once get the same brush.
  if (!Brush)
    Brush = GdiHandleAs<HBRUSH>(GdiAddStockObject(TBrushObject::Solid(Colors.Colors[size_t(Index)])));
  return Brush;
}

BOOL SetSysColors(int Count, const INT* Elements, const COLORREF* Values) {
  // A Count of 0 succeeds even with null arrays; a negative Count, or a missing array with a
  // positive Count, fails with nothing changed.
  if (Count < 0 || (Count > 0 && (!Elements || !Values))) return FALSE;
  TSystemColors& Colors = System();
  std::lock_guard<std::mutex> Lock(Colors.Lock);
  for (int I = 0; I < Count; ++I) {
    int Index = Elements[I];
    // Unknown indexes are skipped silently while the rest are still applied, and each value's top
    // byte is cleared.
    if (Index < 0 || Index >= ColorCount) continue;
    Colors.Colors[size_t(Index)] = Values[I] & 0xFFFFFF;
    // Only a brush already made is recoloured; a brush made later takes its colour from the table.
    if (TBrushObject* Brush = GdiGetBrush(Colors.Brushes[size_t(Index)])) Brush->Color = Values[I] & 0xFFFFFF;
  }
  return TRUE;
}

void GdiResetSysColors() {
  TSystemColors& Colors = System();
  std::lock_guard<std::mutex> Lock(Colors.Lock);
  Colors.Colors = ClassicColors;
  for (int I = 0; I < ColorCount; ++I)
    if (TBrushObject* Brush = GdiGetBrush(Colors.Brushes[size_t(I)])) Brush->Color = ClassicColors[size_t(I)];
}

void GdiSetScreenSize(int Width, int Height) {
  // The two sizes are stored separately, and each reader loads each size once per call.
  ScreenWidth = Width;
  ScreenHeight = Height;
}

int GetSystemMetrics(int Index) {
  // The sizes are copied once, so every case in this call sees the same values.
  int Width = ScreenWidth, Height = ScreenHeight;
  switch (Index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
      return Width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return Height;
    case SM_CYFULLSCREEN:
      // This is the screen height less a caption of 19: a height of 1080 gives 1061.
      return Height - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 19;
    case SM_CYKANJIWINDOW:
      return 0;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_DEBUG:
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_MENUDROPALIGNMENT:
      return 0;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
      return 12;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CXMINIMIZED:
      return 160;
    case SM_CYMINIMIZED:
      return 24;
    case SM_CXMAXTRACK:
      // A width of 1920 gives 1932 here and 1928 for SM_CXMAXIMIZED.
      return Width + 12;
    case SM_CYMAXTRACK:
      return Height + 12;
    case SM_CXMAXIMIZED:
      return Width + 8;
    case SM_CYMAXIMIZED:
      return Height + 8;
    case SM_NETWORK:
      return 3;
    case SM_CLEANBOOT:
      return 0;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEWHEELPRESENT:
      return 1;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CMONITORS:
      return 1;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
      return 1;
    case SM_REMOTESESSION:
      return 0;
    // Any other index, known or not, answers 0.
    default:
      return 0;
  }
}

int GetDeviceCaps(HDC DC, int Index) {
  TDC* Context = GdiGetDC(DC);
  if (!Context) return 0;
  // A DC on a vector device answers from that device; every other DC describes the screen.
  if (Context->VectorDevice()) return Context->VectorDevice()->DeviceCaps(Index);
  int Depth = GdiScreenBitsPerPixel();
  // Depths of 8 bits or less count as palette screens, which changes the colour counts and adds
  // RC_PALETTE below.
  bool Palette = Depth <= 8;
  int Width = ScreenWidth, Height = ScreenHeight;
  switch (Index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch.
    case HORZSIZE:
      // The result is truncated to whole millimetres: 1920 gives 508 and 1080 gives 285.
      return int(Width * 254 / 960);
    case VERTSIZE:
      return int(Height * 254 / 960);
    case HORZRES:
    case DESKTOPHORZRES:
      return Width;
    case VERTRES:
    case DESKTOPVERTRES:
      return Height;
    case BITSPIXEL:
      return Depth;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
      return -1;
    case NUMMARKERS:
      return 0;
    case NUMFONTS:
      return 0;
    case NUMCOLORS:
      // A palette screen reports its 20 reserved colours; any other screen gives -1.
      return Palette ? 20 : -1;
    case CURVECAPS:
      return 0xFF;
    case LINECAPS:
      return 0xFE;
    case POLYGONALCAPS:
      return 0xFF;
    case TEXTCAPS:
      return 0x7E07;
    case CLIPCAPS:
      return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | (Palette ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case SIZEPALETTE:
      // The palette has 1 << Depth entries, so 256 at 8 bits and 16 at 4.
      return Palette ? (1 << Depth) : 0;
    case NUMRESERVED:
      return Palette ? 20 : 0;
    case COLORRES:
      return Palette ? 18 : 24;
    case VREFRESH:
      return 60;
    case BLTALIGNMENT:
      return 0;
    case SHADEBLENDCAPS:
      return 0;
    default:
      return 0;
  }
}
