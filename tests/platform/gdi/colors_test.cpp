// Colour identifiers and texts of the class library.

#include "platform/gdi/colors.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/exceptions.h"

namespace {

// GetColorValues calls the callback once per identifier, in enumeration order. The test fixes the
// count and some positions, then checks that each name survives IdentToColor, ColorToString and
// StringToColor.
TEST(ColorsTest, IdentifiersInTheirEnumerationOrderRoundTrip) {
  std::vector<std::string> Names;
  GetColorValues([&](const std::string& Name) { Names.push_back(Name); });
  // This is an ASSERT so that the index checks below never read past the end of Names.
  ASSERT_EQ(Names.size(), 52u);
  EXPECT_EQ(Names.front(), "clBlack");
  EXPECT_EQ(Names[19], "clMedGray");
  EXPECT_EQ(Names[29], "clDefault");
  EXPECT_EQ(Names[45], "clNone");
  EXPECT_EQ(Names.back(), "clWindowText");
  for (const std::string& ColorName : Names) {
    SCOPED_TRACE(ColorName);
    int32_t Value = 0;
    ASSERT_TRUE(IdentToColor(ColorName, Value));
    EXPECT_EQ(ColorToString(Value), ColorName);
    EXPECT_EQ(StringToColor(ColorName), Value);
  }
}

TEST(ColorsTest, Values) {
  struct TCase {
    const char* Name;
    TColor Value;
  };
  // Plain colours are COLORREF values 0x00BBGGRR, so clRed is 0x0000FF. System colours set the
  // high bit and keep the COLOR_ index low, so clBtnFace 0x8000000F is index 15. Values above
  // INT32_MAX need the int32_t cast.
  const TCase Cases[] = {
      {"clRed", 0x0000FF},
      {"clBlue", 0xFF0000},
      {"clMoneyGreen", 0xC0DCC0},
      {"clSkyBlue", 0xF0CAA6},
      {"clCream", 0xF0FBFF},
      {"clMedGray", 0xA4A0A0},
      {"clNone", 0x1FFFFFFF},
      {"clDefault", 0x20000000},
      {"clBtnFace", int32_t(0x8000000F)},
      {"clHighlight", int32_t(0x8000000D)},
      {"cl3DLight", int32_t(0x80000016)},
      {"clMenuBar", int32_t(0x8000001E)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    int32_t Parsed = 0;
    ASSERT_TRUE(IdentToColor(Case.Name, Parsed));
    EXPECT_EQ(Parsed, Case.Value);
  }
}

TEST(ColorsTest, TextsAndNumbers) {
  // A value with no name prints as $ followed by eight hex digits.
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(ColorToString(int32_t(0x8000001A)), "clHotLight");
  EXPECT_EQ(ColorToString(int32_t(0x80000019)), "$80000019");  // index 25 has no name
  // StringToColor also takes $-prefixed hex and plain decimal text.
  EXPECT_EQ(StringToColor("$00FF00"), 0x00FF00);
  EXPECT_EQ(StringToColor("255"), 255);
  EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);  // identifiers ignore case
  EXPECT_EQ(StringToColor("$8000000F"), clBtnFace);
  // None of these parses as an identifier or a number, so StringToColor throws EConvertError
  // instead of returning a value. For example, "Blue" lacks the cl prefix and "12abc" has trailing
  // letters.
  for (const char* Bad : {"Blue", "", "$", "clNoSuchColour", "12abc"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(StringToColor(Bad), EConvertError);
  }
  std::string Ident;
  // The non-throwing forms report a miss by returning false.
  EXPECT_FALSE(ColorToIdent(0x123456, Ident));
  int32_t Value;
  EXPECT_FALSE(IdentToColor("Red", Value));
}

// ColorToRGB swaps only system colours for their current GetSysColor value; every other value,
// clNone and clDefault included, comes back as given.
TEST(ColorsTest, ColorToRgbResolvesSystemColoursOnly) {
  EXPECT_EQ(ColorToRGB(clBtnFace), int32_t(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColorToRGB(clWindowText), int32_t(GetSysColor(COLOR_WINDOWTEXT)));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(clDefault), clDefault);
  const INT Element = COLOR_BTNFACE;
  const COLORREF Changed = RGB(1, 2, 3);
  // The changed system colour shows in the very next ColorToRGB, so the lookup happens at call
  // time.
  SetSysColors(1, &Element, &Changed);
  EXPECT_EQ(ColorToRGB(clBtnFace), int32_t(Changed));
  // Restoring the defaults keeps the change from reaching later tests; the default button face
  // here is RGB(0xD4, 0xD0, 0xC8).
  GdiResetSysColors();
  EXPECT_EQ(ColorToRGB(clBtnFace), int32_t(RGB(0xD4, 0xD0, 0xC8)));
}

}  // namespace
