// Display lines: where lines break, what shaping does to Latin, Arabic and Cyrillic text, the
// visual order of mixed directions, caret positions and hit testing, alignment and spacing, and
// that an edit lays out only what it touched.
#include "platform/richedit/richlayout.h"

#include <gtest/gtest.h>

#include "platform/gdi/bidi.h"
#include "platform/gdi/fontengine.h"
#include "platform/rtl/unicode.h"

namespace {

TRichCharFormat Face(const char* Name, int32_t Height = 240) {
  TRichCharFormat Format;
  Format.Face = Name;
  Format.Height = Height;
  return Format;
}

TRichDocument Make(const std::u32string& Text, const TRichCharFormat& Format = Face("DejaVu Sans")) {
  TRichDocument Document(Format);
  Document.Replace(0, 0, Text, 0);
  return Document;
}

std::vector<std::u32string> LineTexts(TRichLayout& Layout) {
  std::vector<std::u32string> Lines;
  for (int Line = 0; Line < Layout.LineCount(); ++Line) {
    const int32_t Start = Layout.LineIndex(Line);
    Lines.push_back(Layout.Document().Text(Start, Start + Layout.LineLength(Line)));
  }
  return Lines;
}

TEST(RichLayout, LinesBreakAfterBlanksAndInsideWordsTooLong) {
  const TRichDocument Document = Make(U"alpha beta gamma\vdelta epsilonepsilonepsilonepsilon\r");
  TRichFontCache Fonts;
  const int32_t Space = 0;
  (void)Space;
  // About twelve characters a line.
  const int Width = 12 * Fonts.Font(Face("DejaVu Sans")).AverageWidth;
  TRichLayout Layout(Document, TRichLayoutTarget{96, Width, true});
  const std::vector<std::u32string> Lines = LineTexts(Layout);
  ASSERT_GE(Lines.size(), 5u);
  EXPECT_EQ(Utf32ToUtf8(Lines[0]), "alpha beta ");  // the blank stays with the line it ends
  EXPECT_EQ(Utf32ToUtf8(Lines[1]), "gamma\v");      // a line break ends the line
  EXPECT_EQ(Utf32ToUtf8(Lines[2]), "delta ");
  // The word too long for a line is cut between characters, and nothing is lost.
  std::u32string Joined;
  for (size_t Line = 3; Line + 1 < Lines.size(); ++Line) Joined += Lines[Line];
  EXPECT_EQ(Utf32ToUtf8(Joined), "epsilonepsilonepsilonepsilon");
  EXPECT_EQ(Lines.back(), U"");  // the empty last paragraph
  for (int Line = 0; Line < Layout.LineCount(); ++Line)
    EXPECT_EQ(Layout.LineFromChar(Layout.LineIndex(Line)), Line);

  // Without word wrap a paragraph is one line (and a line break still ends one).
  TRichLayout Wide(Document, TRichLayoutTarget{96, Width, false});
  EXPECT_EQ(Wide.LineCount(), 3);
}

TEST(RichLayout, ShapingKernsJoinsAndLigates) {
  TRichFontCache Fonts;
  std::vector<TRichShapedGlyph> Glyphs;
  // Kerning: "AV" is narrower than an A and a V shaped apart.
  TFontInstance& Sans = *Fonts.Font(Face("DejaVu Sans", 720)).Face;
  auto Width = [&](std::u32string_view Text) {
    RichShape(Sans, Text, 0, int32_t(Text.size()), false, Glyphs);
    int32_t Sum = 0;
    for (const TRichShapedGlyph& Glyph : Glyphs) Sum += Glyph.Advance;
    return Sum;
  };
  EXPECT_LT(Width(U"AV"), Width(U"A") + Width(U"V"));
  // Ligature: "ffi" is one glyph in a face that has it.
  TFontInstance& Serif = *Fonts.Font(Face("DejaVu Serif", 720)).Face;
  RichShape(Serif, U"ffi", 0, 3, false, Glyphs);
  EXPECT_LT(Glyphs.size(), 3u);
  // Arabic joins: the letter beh takes another form between two letters than alone, and the
  // glyphs come right to left (the first letter's glyph last).
  TFontInstance& Arabic = *Sans.FaceFor(0x0628);
  RichShape(Arabic, U"\u0628", 0, 1, true, Glyphs);
  const uint32_t Isolated = Glyphs.at(0).Index;
  RichShape(Arabic, U"\u0628\u0628\u0628", 0, 3, true, Glyphs);
  ASSERT_EQ(Glyphs.size(), 3u);
  EXPECT_NE(Glyphs[1].Index, Isolated);
  EXPECT_EQ(Glyphs[0].Cluster, 2);
  EXPECT_EQ(Glyphs[2].Cluster, 0);
}

TEST(RichLayout, MixedDirectionsRunInVisualOrder) {
  // Hebrew inside English: the Hebrew letters read right to left, the rest left to right.
  const TRichDocument Document = Make(U"abc \u05D0\u05D1\u05D2 def 123");
  TRichLayout Layout(Document, TRichLayoutTarget{96, 2000, true});
  auto X = [&](int32_t Position) { return Layout.PointFromChar(Position).x; };
  EXPECT_LT(X(0), X(1));
  EXPECT_LT(X(2), X(4));
  EXPECT_GT(X(4), X(5)) << "alef stands right of bet";
  EXPECT_GT(X(5), X(6));
  EXPECT_LT(X(8), X(9));
  EXPECT_GT(X(9), X(5));

  // Arabic paragraph: right to left as a whole, digits left to right inside it.
  const TRichDocument Arabic = Make(U"\u0639\u0631\u0628\u064A 12");
  TRichLayout RightToLeft(Arabic, TRichLayoutTarget{96, 2000, true});
  const TRichParagraphLayout& Paragraph = RightToLeft.Paragraph(0);
  EXPECT_EQ(Paragraph.Level, 1);
  auto AX = [&](int32_t Position) { return RightToLeft.PointFromChar(Position).x; };
  EXPECT_GT(AX(0), AX(3));
  EXPECT_LT(AX(5), AX(6)) << "1 left of 2";
  EXPECT_LT(AX(6), AX(3)) << "the number stands left of the word";
  // A right-to-left paragraph aligned "left" starts at the right edge.
  EXPECT_GT(Paragraph.Lines[0].Left, 1000);
}

TEST(RichLayout, ClickingAtACaretPositionGivesItBack) {
  const TRichDocument Document =
      Make(U"Latin Кириллица \u0627\u0644\u0639\u0631\u0628\u064A\u0629 end\rsecond line\r");
  TRichLayout Layout(Document, TRichLayoutTarget{96, 3000, true});
  for (int32_t Position = 0; Position <= Document.TextLength(); ++Position) {
    SCOPED_TRACE(Position);
    int32_t Height = 0;
    const POINT Point = Layout.PointFromChar(Position, &Height);
    const int32_t Hit = Layout.CharFromPoint(Point.x, Point.y + Height / 2);
    // At a direction change two positions share one place; either is right there.
    EXPECT_EQ(Layout.PointFromChar(Hit).x, Point.x);
    EXPECT_EQ(Layout.PointFromChar(Hit).y, Point.y);
  }
  // Beyond a line's end the click lands on the line's last position.
  EXPECT_EQ(Layout.CharFromPoint(5000, 1), Layout.LineIndex(1) - 1);
  EXPECT_EQ(Layout.CharFromPoint(-50, 1), 0);
  EXPECT_EQ(Layout.CharFromPoint(5000, 100000), Document.TextLength());
}

TEST(RichLayout, AlignmentIndentsAndSpacing) {
  TRichDocument Document = Make(U"one two three four five six\rx");
  PARAFORMAT2 Para{};
  Para.cbSize = sizeof(Para);
  Para.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET | PFM_SPACEBEFORE | PFM_SPACEAFTER;
  Para.wAlignment = PFA_JUSTIFY;
  Para.dxStartIndent = 1440;  // one inch: 96 pixels
  Para.dxOffset = -720;
  Para.dySpaceBefore = 1440;
  Para.dySpaceAfter = 720;
  Document.ApplyParaFormat(0, 0, Para);
  Para.dwMask = PFM_ALIGNMENT | PFM_LINESPACING;
  Para.wAlignment = PFA_CENTER;
  Para.bLineSpacingRule = 2;
  Document.ApplyParaFormat(1, 1, Para);
  TRichLayout Layout(Document, TRichLayoutTarget{96, 300, true});
  const TRichParagraphLayout& First = Layout.Paragraph(0);
  ASSERT_GE(First.Lines.size(), 2u);
  EXPECT_EQ(First.Lines[0].Left, 96);
  EXPECT_EQ(First.Lines[1].Left, 48);
  EXPECT_EQ(First.Lines[0].Top, 96);
  EXPECT_EQ(First.Lines[0].Width, 300 - 96) << "a justified line fills the width";
  EXPECT_EQ(First.Lines.back().BlankExtra, 0) << "the last line is not stretched";
  EXPECT_EQ(First.Height, 96 + 48 + First.Lines.back().Top + First.Lines.back().Height - 96);
  const TRichParagraphLayout& Second = Layout.Paragraph(1);
  EXPECT_NEAR(Second.Lines[0].Left, (300 - Second.Lines[0].Width) / 2, 1);
  const TRichFont& Font = Layout.Fonts().Font(Face("DejaVu Sans"));
  EXPECT_EQ(Second.Lines[0].Height, 2 * (Font.Ascent + Font.Descent));
}

// Indents lay text out inside the formatting rectangle, where it can be seen, clicked and
// printed: a negative indent (a hanging first line without a left indent, as the paragraph dialog
// allows) used to put the line left of it, and a left indent wider than the rectangle (a ruler
// dragged in a wide window, a document laid out for wider paper) one letter a line right of it,
// where a printed page clips it away.
TEST(RichLayout, IndentsKeepTheTextInsideTheWidth) {
  const struct {
    const char* Name;
    int32_t Start, Offset, Right;  // twips; 1440 = 96 pixels
  } Cases[] = {
      {"negative first line", -720, 360, 0},        {"left indent past the width", 2880, 0, 0},
      {"hanging lines past the width", 0, 2880, 0}, {"left and right together past the width", 1200, 0, 1200},
      {"right indent past the width", 0, 0, 2880},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TRichDocument Document = Make(U"one two three four five six seven eight nine ten");
    PARAFORMAT2 Para{};
    Para.cbSize = sizeof(Para);
    Para.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT;
    Para.dxStartIndent = Case.Start;
    Para.dxOffset = Case.Offset;
    Para.dxRightIndent = Case.Right;
    Document.ApplyParaFormat(0, 0, Para);
    TRichLayout Layout(Document, TRichLayoutTarget{96, 150, true});
    const TRichParagraphLayout& First = Layout.Paragraph(0);
    ASSERT_GE(First.Lines.size(), 2u);
    for (const TRichLine& Line : First.Lines) {
      EXPECT_GE(Line.Left, 0);
      EXPECT_LE(Line.Left + Line.Width, 150);
    }
  }
}

// A paragraph laid out to another height than its estimate (it wraps under a wide indent) moved
// the paragraphs after it all but the very next one, which was drawn over it.
TEST(RichLayout, AParagraphTallerThanItsEstimatePushesTheNextOneDown) {
  TRichDocument Document = Make(U"one two three four five six seven eight nine ten\rNext\rThird");
  PARAFORMAT2 Para{};
  Para.cbSize = sizeof(Para);
  Para.dwMask = PFM_STARTINDENT;
  Para.dxStartIndent = 2880;  // two inches of a three-inch width: the first paragraph wraps
  Document.ApplyParaFormat(0, 0, Para);
  TRichLayout Layout(Document, TRichLayoutTarget{96, 290, true});
  // Laid out from the last paragraph up, as a window asking for the end first does.
  const int32_t NextTop = Layout.ParagraphTop(1);
  const TRichParagraphLayout& First = Layout.Paragraph(0);
  ASSERT_GE(First.Lines.size(), 3u);
  EXPECT_EQ(Layout.ParagraphTop(1), Layout.ParagraphTop(0) + First.Height) << "first asked: " << NextTop;
  EXPECT_EQ(Layout.ParagraphTop(2), Layout.ParagraphTop(1) + Layout.Paragraph(1).Height);
  EXPECT_EQ(Layout.LineCount(), int(First.Lines.size()) + 2);
}

TEST(RichLayout, AnEditLaysOutOnlyWhatItTouched) {
  std::u32string Text;
  for (int Index = 0; Index < 200; ++Index) Text += U"paragraph of some length that wraps maybe\r";
  TRichDocument Document = Make(Text);
  TRichLayout Layout(Document, TRichLayoutTarget{96, 400, true});
  // The first screen needs only the first paragraphs.
  Layout.EnsureLaidOut(300);
  EXPECT_FALSE(Layout.Complete());
  const int Lines = Layout.LineCount();
  EXPECT_TRUE(Layout.Complete());
  const TRichParagraphLayout* Untouched = &Layout.Paragraph(150);
  const TRichLine* UntouchedLine = Untouched->Lines.data();
  const TRichChange Change =
      Document.Replace(Document.ParagraphStart(100) + 3, Document.ParagraphStart(100) + 3, U"X", 0);
  Layout.Changed(Change);
  EXPECT_FALSE(Layout.Complete());
  EXPECT_EQ(Layout.Paragraph(150).Lines.data(), UntouchedLine) << "paragraph 150 kept its lines";
  EXPECT_EQ(Layout.LineCount(), Lines);
  EXPECT_EQ(Utf32ToUtf8(Document.Text(Layout.LineIndex(0), Layout.LineIndex(0) + 4)), "para");
}

TEST(RichBidi, LevelsAndVisualOrder) {
  std::vector<uint8_t> Levels;
  BidiLevels(U"ab \u05D0\u05D1 12 cd", 0, Levels);
  EXPECT_EQ(Levels, (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 2, 2, 0, 0, 0}));
  EXPECT_EQ(BidiVisualOrder({0, 1, 1, 0}), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(BidiVisualOrder({1, 2, 2, 1}), (std::vector<int>{3, 1, 2, 0}));
  EXPECT_EQ(BidiParagraphLevel(U"  \u0627b", false), 1);
  EXPECT_EQ(BidiParagraphLevel(U"123", false), 0);
  EXPECT_EQ(BidiParagraphLevel(U"abc", true), 1);
}

}  // namespace
