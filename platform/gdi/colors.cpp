/*
 * Implements the colour conversions declared in colors.h over one table that pairs each named
 * colour with its identifier. Lookups in both directions scan the table linearly and take the
 * first match. clLtGray and clDkGray are not in the table, so their values come back as clSilver
 * and clGray.
 */
#include "platform/gdi/colors.h"

#include <cstdio>

#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/sysutils.h"

namespace {

// One row of the table: a colour value and its identifier text.
struct TColorName {
  TColor Value;
  const char* Name;
};

// The order is the enumeration order GetColorValues reports.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};
// Holds the table to the 52 identifiers that GetColorValues reports.
static_assert(sizeof(ColorNames) / sizeof(ColorNames[0]) == 52);

}  // namespace

int32_t ColorToRGB(TColor Color) {
  // System colours have the top bit set, so they are exactly the negative TColors, and their low
  // byte is the COLOR_ index. E.g. clBtnFace, 0x8000000F, gives GetSysColor(15). clNone and
  // clDefault are positive and come back unchanged.
  if (Color < 0) return int32_t(GetSysColor(Color & 0xFF));
  return Color;
}

bool ColorToIdent(int32_t Color, std::string& Ident) {
  // Ident is written only on a match, so the caller's string is left as it was when nothing
  // matches.
  for (const TColorName& Entry : ColorNames)
    if (Entry.Value == Color) {
      Ident = Entry.Name;
      return true;
    }
  return false;
}

bool IdentToColor(const std::string& Ident, int32_t& Color) {
  for (const TColorName& Entry : ColorNames)
    if (SameText(Ident, Entry.Name)) {
      Color = Entry.Value;
      return true;
    }
  return false;
}

std::string ColorToString(TColor Color) {
  std::string Ident;
  if (ColorToIdent(Color, Ident)) return Ident;
  char Text[16];
  // The unsigned cast prints system colours as their bit pattern; e.g. 0x00123456, which is not in
  // the table, gives "$00123456". Nine characters plus the terminator fit in the buffer.
  std::snprintf(Text, sizeof(Text), "$%.8X", uint32_t(Color));
  return Text;
}

TColor StringToColor(const std::string& S) {
  int32_t Color;
  if (IdentToColor(S, Color)) return Color;
  // Text that is not an identifier goes to StrToInt, so "$00FF00" comes back as the number
  // 0x00FF00.
  return StrToInt(S);
}

void GetColorValues(const std::function<void(const std::string&)>& Proc) {
  for (const TColorName& Entry : ColorNames) Proc(Entry.Name);
}
