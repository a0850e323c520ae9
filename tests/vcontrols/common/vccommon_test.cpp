// The shared routines of the visual library that need no window: colours and colour texts,
// texts and tokens, layout geometry.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/common/vccolors.h"
#include "vcontrols/common/vclayout.h"
#include "vcontrols/common/vctokens.h"

namespace {

TEST(VcCommonTest, ColourHelpers) {
  EXPECT_EQ(ColorToRGBText(clRed), "RGB: 255, 0, 0");
  // The low byte 0x56 = 86 comes out first as red, then 0x34 = 52 and 0x12 = 18, so a TColor keeps
  // red in its low byte.
  EXPECT_EQ(ColorToRGBText(0x123456), "RGB: 86, 52, 18");
  // Upper case, so that the text matches IntToHex texts of the same colour.
  EXPECT_EQ(ColorBytesToHex(255, 0, 16), "FF0010");
  // The bytes appear in argument order, with the first as the highest pair of digits.
  EXPECT_EQ(ColorBytesToHex(0x0A, 0x0B, 0x0C), IntToHex(0x0A0B0C, 6));

  struct TCase {
    const char* Name;
    TColor Color;
    int32_t Amount;
    bool Percent;
    TColor Expected;
  } Cases[] = {
      {"+50 percent of the way to white", 0x646464, 50, true, 0xB1B1B1},
      {"-50 percent toward black", 0x646464, -50, true, 0x323232},
      {"+200 absolute clamps", 0x646464, 200, false, 0xFFFFFF},
      {"-30 absolute clamps at 0", 0x0A1428, -30, false, 0x00000A},
      {"channels move independently", 0x00FF80, 50, true, 0x7FFFBF},
      {"zero percent changes nothing", 0x123456, 0, true, 0x123456},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Percent mode moves each channel that share of its distance to 255 or to 0 and drops the
    // fraction, so 100 at +50 gives 100 + 155 * 50 / 100 = 177 = 0xB1; absolute mode adds and
    // clamps, so 0x28 - 30 = 0x0A while 0x14 and 0x0A fall to 0.
    EXPECT_EQ(AdjustColor(C.Color, C.Amount, C.Percent), C.Expected);
  }
  // System colours are resolved first.
  EXPECT_EQ(AdjustColor(clBtnFace, 0, false), ColorToRGB(clBtnFace));

  uint8_t Top, Blue, Green, Red;
  SplitColor(0x01020304, Top, Blue, Green, Red);
  EXPECT_EQ((std::vector<int>{Top, Blue, Green, Red}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(MaxChannel(0x102030), 0x30);
  // clNone and clDefault map to the image list's own markers, while a system colour such as
  // clBtnFace is resolved to RGB.
  EXPECT_EQ(ColorToImageListColor(clNone), CLR_NONE);
  EXPECT_EQ(ColorToImageListColor(clDefault), CLR_DEFAULT);
  EXPECT_EQ(ColorToImageListColor(clBtnFace), COLORREF(ColorToRGB(clBtnFace)));
}

TEST(VcCommonTest, TokensAndPositions) {
  struct TCountCase {
    const char* Text;
    const char* Separator;
    int32_t Expected;
  } Counts[] = {{"", ",", 0}, {"a", ",", 1}, {"one\r\ntwo", "\r\n", 2}, {"aaa", "aa", 3}, {"a,b,,c", ",", 4}};
  // Empty text has no tokens, but an empty token between two separators counts, so "a,b,,c" has
  // four.
  for (const TCountCase& C : Counts) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(CountTokens(C.Text, C.Separator), C.Expected);
  }
  // Tokens are numbered from 0: index 2 is the empty one, 3 is "c", and 4, past the last, is empty
  // too.
  EXPECT_EQ(GetToken("a,b,,c", ",", 2), "");
  EXPECT_EQ(GetToken("a,b,,c", ",", 3), "c");
  EXPECT_EQ(GetToken("a,b,,c", ",", 4), "");
  EXPECT_EQ(GetToken("one\r\ntwo", "\r\n", 1), "two");
  EXPECT_EQ(TokenIndex("a,b,,c", ",", "c"), 3);
  EXPECT_EQ(TokenIndex("a,b,,c", ",", "C"), -1);
  // Positions are 1-based, with 0 for not found; starting at 3 skips the first "b" at 2.
  EXPECT_EQ(PosFrom("b", "abcb", 3), 4);
  EXPECT_EQ(PosFrom("x", "abcb", 1), 0);
  // The occurrence number counts from 0, while the position it returns counts from 1.
  EXPECT_EQ(NthPos("b", "abcb", 0), 2);
  EXPECT_EQ(NthPos("b", "abcb", 1), 4);
  // This takes from position 2 up to, but not including, 4; an end of 0 runs to the end of the
  // text.
  EXPECT_EQ(CopyRange("abcdef", 2, 4), "bc");
  EXPECT_EQ(CopyRange("abcdef", 3, 0), "cdef");
  // Matches are replaced left to right without overlap, so "aaaa" gives two replacements.
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceAll("a-b-c", "-", ""), "abc");
  EXPECT_EQ(StripAccelerators("&File && Edit"), "File & Edit");
  std::string Blanks = " \t x y \t";
  TrimBlanks(Blanks);
  EXPECT_EQ(Blanks, "x y");
}

TEST(VcCommonTest, NextToken) {
  struct TStep {
    std::string Token;
    int32_t Position;
  };
  struct TCase {
    const char* Name;
    std::string Text;
    int32_t Flags;
    std::vector<TStep> Steps;
  } Cases[] = {
      {"a two-character token stops at the delimiter", "ab+c", 0, {{"ab", 3}, {"+", 4}, {"c", 6}}},
      {"a one-character token passes the delimiter after it", "a+b", 0, {{"a", 3}, {"b", 5}}},
      {"blanks end a token and are skipped with flag 1", "ab  cd", gtSkipBlanks, {{"ab", 3}, {"cd", 7}}},
      {"blanks stay in a token with flag 8", "a b+c", gtBlanksInToken, {{"a b", 4}, {"+", 5}}},
      {"a quoted token keeps its quotes", "\"a+b\"+c", gtQuoted, {{"\"a+b\"", 6}}},
      {"and loses them with flag 4", "\"a+b\"+c", gtQuoted | gtStripQuotes, {{"a+b", 6}}},
      {"an unterminated quote runs to the end", "\"ab", gtQuoted, {{"\"ab", 4}}},
      {"control characters end a token",
       "ab\x01"
       "cd",
       0,
       {{"ab", 3}, {"\x01", 4}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Position starts at 1 and each call moves it past what it took; each expected position is
    // where the next call starts.
    int32_t Position = 1;
    for (const TStep& Step : C.Steps) {
      EXPECT_EQ(GetNextToken(C.Text, Position, C.Flags, "+"), Step.Token);
      EXPECT_EQ(Position, Step.Position);
    }
  }
  // A start past the end of the text gives an empty token and leaves Position as it was.
  int32_t Past = 9;
  EXPECT_EQ(GetNextToken("abc", Past, 0, "+"), "");
  EXPECT_EQ(Past, 9);
}

TEST(VcCommonTest, NameValueLists) {
  TStringList List;
  List.Add("Black=000000");
  List.Add("Name = value ");
  List.Add(" plain ");
  List.Add("Grey=0A0A0A");
  // The name keeps the blank before the equals sign, the value loses its blanks, and an index of
  // -1 gives empty text.
  EXPECT_EQ(GetNameAt(List, 1), "Name ");
  EXPECT_EQ(GetNameAt(List, -1), "");
  EXPECT_EQ(GetValueAt(List, 1), "value");
  // A line without an equals sign gives the whole line, trimmed, as its value.
  EXPECT_EQ(GetValueAt(List, 2), "plain");
  EXPECT_EQ(GetColorValueAt(List, 3), 0x0A0A0A);
  // Values match case-sensitively but names do not, so "grey" finds "Grey".
  EXPECT_EQ(IndexOfValue("0A0A0A", List), 3);
  EXPECT_EQ(IndexOfValue("0a0a0a", List), -1);
  EXPECT_EQ(IndexOfName("grey", List), 3);
  EXPECT_EQ(IndexOfName("missing", List), -1);
  EXPECT_EQ(GetListString(List, 0), "Black=000000");
}

TEST(VcCommonTest, SortStringsOrdersTextsAndLeavesObjects) {
  TStringList List;
  for (const char* Text : {"pear", "apple", "fig", "kiwi", "apple", "date"}) List.Add(Text);
  TObject* Marker = reinterpret_cast<TObject*>(uintptr_t(0x10));
  List.SetObjects(0, Marker);
  SortStrings(List, 0, List.Count() - 1, GetListString,
              [](const std::string& A, const std::string& B) { return CompareStr(A, B); });
  std::vector<std::string> Sorted;
  for (int I = 0; I < List.Count(); ++I) Sorted.push_back(List[I]);
  EXPECT_EQ(Sorted, (std::vector<std::string>{"apple", "apple", "date", "fig", "kiwi", "pear"}));
  // "pear" moved to index 5, but the marker object stays at index 0, so only the texts are
  // reordered.
  EXPECT_EQ(List.Objects(0), Marker);
}

TEST(VcCommonTest, Geometry) {
  // A 400 x 100 picture scaled to the width 200 is 50 high; the centred version moves it down (100
  // - 50) / 2 = 25.
  EXPECT_EQ(ProportionalRect(RECT{0, 0, 200, 100}, 400, 100), (RECT{0, 0, 200, 50}));
  EXPECT_EQ(ProportionalCenterRect(RECT{0, 0, 200, 100}, 400, 100), (RECT{0, 25, 200, 75}));
  EXPECT_EQ(ProportionalRect(RECT{10, 10, 110, 60}, 100, 100), (RECT{10, 10, 60, 60}));
  EXPECT_EQ(ProportionalCenterRect(RECT{10, 10, 110, 60}, 100, 100), (RECT{35, 10, 85, 60}));
  // 4:3 into 4:3: the comparison is equal, so the height decides.
  EXPECT_EQ(ProportionalRect(RECT{0, 0, 640, 480}, 320, 240), (RECT{0, 0, 640, 480}));
  // A rectangle of no width leaves room for nothing, and a picture of no width gives an all-zero
  // rectangle.
  EXPECT_EQ(ProportionalRect(RECT{5, 5, 5, 50}, 10, 10), (RECT{5, 5, 5, 5}));
  EXPECT_EQ(ProportionalCenterRect(RECT{0, 0, 100, 100}, 0, 10), (RECT{0, 0, 0, 0}));
  // A picture that exists keeps at least one row or column.
  EXPECT_EQ(ProportionalRect(RECT{0, 0, 120, 120}, 4000, 2), (RECT{0, 0, 120, 1}));
  // The one-pixel row is centred at (120 - 1) / 2 = 59 after rounding down.
  EXPECT_EQ(ProportionalCenterRect(RECT{0, 0, 120, 120}, 4000, 2), (RECT{0, 59, 120, 60}));
  EXPECT_EQ(ProportionalRect(RECT{0, 0, 120, 120}, 2, 4000), (RECT{0, 0, 1, 120}));
  EXPECT_EQ(ProportionalCenterRect(RECT{0, 0, 120, 120}, 2, 4000), (RECT{59, 0, 60, 120}));

  RECT Caption, Glyph;
  // Layout 0 sets the glyph left of the caption: the total width 16 + 4 + 30 = 50 starts at 50 -
  // 25 = 25, and both parts are centred vertically, the glyph at 20 - 8 = 12 and the caption at 20
  // - 6 = 14.
  CalcGlyphTextLayout(POINT{50, 20}, &Caption, &Glyph, SIZE{30, 13}, SIZE{16, 16}, 0, 4);
  EXPECT_EQ(Glyph, (RECT{25, 12, 41, 28}));
  EXPECT_EQ(Caption, (RECT{45, 14, 75, 27}));
  // Layout 1 swaps them, with the caption first at 25 and the glyph after the spacing at 59.
  CalcGlyphTextLayout(POINT{50, 20}, &Caption, &Glyph, SIZE{30, 13}, SIZE{16, 16}, 1, 4);
  EXPECT_EQ(Caption, (RECT{25, 14, 55, 27}));
  EXPECT_EQ(Glyph, (RECT{59, 12, 75, 28}));
  CalcGlyphTextLayout(POINT{50, 40}, &Caption, &Glyph, SIZE{30, 13}, SIZE{16, 16}, 2, 4);
  EXPECT_EQ(Glyph, (RECT{42, 23, 58, 39}));
  EXPECT_EQ(Caption, (RECT{35, 43, 65, 56}));
  // No glyph: the spacing becomes (4 - 6) div 2 = -1.
  CalcGlyphTextLayout(POINT{50, 20}, &Caption, nullptr, SIZE{30, 13}, SIZE{0, 0}, 0, 4);
  // The total width is 0 - 1 + 30 = 29, the start is 50 - 14 = 36, and the caption begins at 36 -
  // 1 = 35.
  EXPECT_EQ(Caption, (RECT{35, 14, 65, 27}));

  // Spacings, centres and sizes at the ends of an Integer overflowed the sums; the rectangles now
  // keep to the layout's bound, in order, and still part the caption from the glyph.
  for (const int32_t Spacing : {INT32_MAX, INT32_MIN, INT32_MIN + 5})
    for (const POINT Center : {POINT{50, 20}, POINT{INT32_MAX, INT32_MIN}, POINT{INT32_MIN, INT32_MAX}})
      for (const SIZE GlyphSize : {SIZE{16, 16}, SIZE{0, 0}, SIZE{INT32_MAX, INT32_MAX}})
        for (int32_t Layout = 0; Layout < 4; ++Layout) {
          SCOPED_TRACE(std::to_string(Spacing) + " centre " + std::to_string(Center.x) + " glyph " +
                       std::to_string(GlyphSize.cx) + " layout " + std::to_string(Layout));
          CalcGlyphTextLayout(Center, &Caption, &Glyph, SIZE{INT32_MAX, 13}, GlyphSize, Layout, Spacing);
          for (const RECT& R : {Caption, Glyph}) {
            EXPECT_LE(R.left, R.right);
            EXPECT_LE(R.top, R.bottom);
            // The edges are widened to 64 bits before abs, since abs of INT32_MIN does not fit in
            // 32 bits.
            for (const int32_t Edge : {R.left, R.top, R.right, R.bottom})
              EXPECT_LE(std::abs(int64_t(Edge)), vcMaxLayoutCoordinate);
          }
        }
  // Far from the limits the sums are as before: the glyph left of the caption, a huge gap between.
  CalcGlyphTextLayout(POINT{50, 20}, &Caption, &Glyph, SIZE{30, 13}, SIZE{16, 16}, 0, 100000000);
  // The total 16 + 100000000 + 30 halves to 50000023, so the glyph starts that far left of the
  // centre.
  EXPECT_EQ(Glyph, (RECT{50 - 50000023, 12, 50 - 50000023 + 16, 28}));
  EXPECT_EQ(Caption, (RECT{50 - 50000023 + 16 + 100000000, 14, 50 - 50000023 + 16 + 100000000 + 30, 27}));

  EXPECT_EQ(IntersectRects(RECT{0, 0, 10, 10}, RECT{5, 5, 20, 20}), (RECT{5, 5, 10, 10}));
  EXPECT_TRUE(IsZeroRect(IntersectRects(RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10})));
  uint32_t Flags = 0x10;
  // SetFlag sets or clears the given bits: 0x10 | 0x03 = 0x13, and clearing 0x10 then leaves 0x03.
  SetFlag(true, Flags, 0x03u);
  SetFlag(false, Flags, 0x10u);
  EXPECT_EQ(Flags, 0x03u);
}

}  // namespace
