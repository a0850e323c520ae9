#pragma once
// The rich-text window as its callers write to it: the window classes "RICHEDIT20A" and
// "RICHEDIT", the EM_ messages beyond those of the plain edit control, the records they carry
// (character and paragraph formats, ranges, streams, find and format-range requests) and the
// notifications the window sends its parent. The numbers are the documented ones, because
// controls store them, compare them and pass them through message parameters.
//
// Positions count code points; every paragraph end counts as one character ("\r"). Texts that
// cross the message boundary are UTF-8: a caller sizes a buffer for the bytes (up to four per
// character), and a text is never cut inside a character.

#include "platform/forms/commctrl/commonnotify.h"
#include "platform/forms/edits/edit.h"
#include "platform/rtl/wintypes.h"

// ---- window classes --------------------------------------------------------------------------

inline constexpr const char* RICHEDIT_CLASSA = "RICHEDIT20A";
inline constexpr const char* RICHEDIT_CLASS10A = "RICHEDIT";

// Registers both classes once (the library that holds them is "loaded").
void InitRichEditClasses();

// ---- messages --------------------------------------------------------------------------------

constexpr UINT EM_CANPASTE = WM_USER + 50;
constexpr UINT EM_DISPLAYBAND = WM_USER + 51;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FINDTEXT = WM_USER + 56;
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SELECTIONTYPE = WM_USER + 66;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETOLECALLBACK = WM_USER + 70;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_FINDWORDBREAK = WM_USER + 76;
constexpr UINT EM_SETOPTIONS = WM_USER + 77;
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_FINDTEXTEX = WM_USER + 79;
constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;
constexpr UINT EM_STOPGROUPTYPING = WM_USER + 88;
constexpr UINT EM_SETTEXTMODE = WM_USER + 89;
constexpr UINT EM_GETTEXTMODE = WM_USER + 90;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
constexpr UINT EM_GETAUTOURLDETECT = WM_USER + 92;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
constexpr UINT EM_SETTYPOGRAPHYOPTIONS = WM_USER + 202;
constexpr UINT EM_GETTYPOGRAPHYOPTIONS = WM_USER + 203;
constexpr UINT EM_GETSCROLLPOS = WM_USER + 221;
constexpr UINT EM_SETSCROLLPOS = WM_USER + 222;

// ---- notifications (WM_NOTIFY codes; EN_CHANGE and the others go by WM_COMMAND) ----------------

constexpr UINT EN_MSGFILTER = 0x0700;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr UINT EN_SELCHANGE = 0x0702;
constexpr UINT EN_PROTECTED = 0x0704;
constexpr UINT EN_LINK = 0x070B;

// Event mask (EM_SETEVENTMASK): which notifications the parent receives.
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_PROTECTED = 0x00200000;
constexpr DWORD ENM_LINK = 0x04000000;

// ---- styles and options ------------------------------------------------------------------------

constexpr DWORD ES_SAVESEL = 0x00008000;
constexpr DWORD ES_SUNKEN = 0x00004000;
constexpr DWORD ES_DISABLENOSCROLL = 0x00002000;
constexpr DWORD ES_SELECTIONBAR = 0x01000000;
constexpr DWORD ES_NOOLEDRAGDROP = 0x00000008;

constexpr DWORD ECO_AUTOWORDSELECTION = 0x00000001;
constexpr DWORD ECO_AUTOVSCROLL = 0x00000040;
constexpr DWORD ECO_AUTOHSCROLL = 0x00000080;
constexpr DWORD ECO_NOHIDESEL = 0x00000100;
constexpr DWORD ECO_READONLY = 0x00000800;
constexpr DWORD ECO_WANTRETURN = 0x00001000;
constexpr DWORD ECO_SAVESEL = 0x00008000;
constexpr DWORD ECO_SELECTIONBAR = 0x01000000;
constexpr WPARAM ECOOP_SET = 1;
constexpr WPARAM ECOOP_OR = 2;
constexpr WPARAM ECOOP_AND = 3;
constexpr WPARAM ECOOP_XOR = 4;

constexpr WPARAM TM_PLAINTEXT = 1;
constexpr WPARAM TM_RICHTEXT = 2;

constexpr WPARAM TO_ADVANCEDTYPOGRAPHY = 1;
constexpr WPARAM TO_SIMPLELINEBREAK = 2;

// EM_SELECTIONTYPE bits.
constexpr WORD SEL_EMPTY = 0x0000;
constexpr WORD SEL_TEXT = 0x0001;
constexpr WORD SEL_OBJECT = 0x0002;
constexpr WORD SEL_MULTICHAR = 0x0004;
constexpr WORD SEL_MULTIOBJECT = 0x0008;

// ---- character formats -------------------------------------------------------------------------

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_LINK = 0x00000020;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_EFFECTS =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
constexpr DWORD CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
constexpr DWORD CFM_ALL2 = CFM_ALL | CFM_BACKCOLOR;

constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_LINK = 0x00000020;
constexpr DWORD CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;
constexpr DWORD CFE_AUTOCOLOR = CFM_COLOR;

// EM_SETCHARFORMAT targets.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr int LF_RICHFACESIZE = 32;

struct CHARFORMATA {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;  // twips above the baseline
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_RICHFACESIZE];
};
using CHARFORMAT = CHARFORMATA;

struct CHARFORMAT2A {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_RICHFACESIZE];
  WORD wWeight;
  SHORT sSpacing;
  COLORREF crBackColor;
  DWORD lcid;
  DWORD dwReserved;
  SHORT sStyle;
  WORD wKerning;
  BYTE bUnderlineType;
  BYTE bAnimation;
  BYTE bRevAuthor;
  BYTE bReserved1;
};
using CHARFORMAT2 = CHARFORMAT2A;
static_assert(sizeof(CHARFORMATA) == 60 && sizeof(CHARFORMAT2A) == 84);

// ---- paragraph formats -------------------------------------------------------------------------

constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_LINESPACING = 0x00000100;
constexpr DWORD PFM_RTLPARA = 0x00010000;
constexpr DWORD PFM_PAGEBREAKBEFORE = 0x00080000;
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
constexpr DWORD PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                          PFM_NUMBERING | PFM_OFFSETINDENT | PFM_RTLPARA;
constexpr DWORD PFM_ALL2 = PFM_ALL | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING | PFM_PAGEBREAKBEFORE;

constexpr WORD PFE_RTLPARA = WORD(PFM_RTLPARA >> 16);
// The paragraph starts a new page when printed.
constexpr WORD PFE_PAGEBREAKBEFORE = WORD(PFM_PAGEBREAKBEFORE >> 16);

constexpr WORD PFN_BULLET = 1;

constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

constexpr int MAX_TAB_STOPS = 32;

struct PARAFORMAT {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wEffects;
  LONG dxStartIndent;  // twips; the first line's indent
  LONG dxRightIndent;
  LONG dxOffset;  // the further lines' indent, relative to dxStartIndent
  WORD wAlignment;
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
};

struct PARAFORMAT2 {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wEffects;
  LONG dxStartIndent;
  LONG dxRightIndent;
  LONG dxOffset;
  WORD wAlignment;
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
  LONG dySpaceBefore;
  LONG dySpaceAfter;
  LONG dyLineSpacing;
  SHORT sStyle;
  BYTE bLineSpacingRule;  // 0 single, 1 one and a half, 2 double, 3 at least, 4 exactly, 5 multiple
  BYTE bOutlineLevel;
  WORD wShadingWeight;
  WORD wShadingStyle;
  WORD wNumberingStart;
  WORD wNumberingStyle;
  WORD wNumberingTab;
  WORD wBorderSpace;
  WORD wBorderWidth;
  WORD wBorders;
};
static_assert(sizeof(PARAFORMAT) == 156 && sizeof(PARAFORMAT2) == 188);

// ---- ranges, text, find ------------------------------------------------------------------------

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;  // -1: to the end
};

struct TEXTRANGEA {
  CHARRANGE chrg;
  LPSTR lpstrText;  // room for the UTF-8 bytes of the range and a NUL
};
using TEXTRANGE = TEXTRANGEA;

constexpr WPARAM FR_DOWN = 0x00000001;
constexpr WPARAM FR_WHOLEWORD = 0x00000002;
constexpr WPARAM FR_MATCHCASE = 0x00000004;

struct FINDTEXTA {
  CHARRANGE chrg;
  LPCSTR lpstrText;
};
using FINDTEXT = FINDTEXTA;

struct FINDTEXTEXA {
  CHARRANGE chrg;
  LPCSTR lpstrText;
  CHARRANGE chrgText;
};
using FINDTEXTEX = FINDTEXTEXA;

// EM_GETTEXTLENGTHEX: characters (paragraph ends as one, or two with GTL_USECRLF), or the UTF-8
// bytes of the window text (GTL_NUMBYTES).
constexpr DWORD GTL_DEFAULT = 0;
constexpr DWORD GTL_USECRLF = 1;
constexpr DWORD GTL_PRECISE = 2;
constexpr DWORD GTL_CLOSE = 4;
constexpr DWORD GTL_NUMCHARS = 8;
constexpr DWORD GTL_NUMBYTES = 16;

struct GETTEXTLENGTHEX {
  DWORD flags;
  UINT codepage;
};

// ---- streams -----------------------------------------------------------------------------------

constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SF_RTFNOOBJS = 0x0003;
constexpr WPARAM SF_TEXTIZED = 0x0004;
constexpr WPARAM SFF_PLAINRTF = 0x4000;
constexpr WPARAM SFF_SELECTION = 0x8000;

// Asked for up to Count bytes (stream in: fill Buffer; stream out: take them from Buffer);
// *Transferred gets what was done. A non-zero result ends the transfer with that error.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Transferred);

struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

// ---- painting into another device context ------------------------------------------------------

struct FORMATRANGE {
  HDC hdc;        // drawn on
  HDC hdcTarget;  // measured for (its resolution decides the layout)
  RECT rc;        // twips: where the text goes
  RECT rcPage;    // twips: the whole page
  CHARRANGE chrg;
};

// ---- notification records ----------------------------------------------------------------------

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};

struct ENLINK {
  NMHDR nmhdr;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  CHARRANGE chrg;
};

struct ENPROTECTED {
  NMHDR nmhdr;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  CHARRANGE chrg;
};

struct REQRESIZE {
  NMHDR nmhdr;
  RECT rc;
};

// The clipboard format rich text travels in.
inline constexpr const char* CF_RTF = "Rich Text Format";
