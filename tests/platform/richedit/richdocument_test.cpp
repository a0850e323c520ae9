// The document model: positions with one character per paragraph end, replacing text across
// paragraphs, paragraph formats that live in their end marks, character formats over ranges,
// and pieces cut out and put back.
#include "platform/richedit/richdocument.h"

#include <gtest/gtest.h>

#include "platform/rtl/unicode.h"
#include "tests/platform/richedit/richtest.h"

namespace {

// Converts to UTF-8 so that expectations compare and print as byte strings rather than as UTF-32
// code units.
std::string Utf8(const std::u32string& Text) {
  return Utf32ToUtf8(Text);
}

// Builds a document by inserting Text at position 0 of an empty one. Each call gives a fresh
// document, so cases never share state.
TRichDocument Make(const std::u32string& Text) {
  TRichDocument Document;
  Document.Replace(0, 0, Text, 0);
  return Document;
}

// Only CFM_BOLD is in the mask, so applying this record sets or clears bold and leaves face and
// size alone.
CHARFORMAT2A Bold(bool On) {
  CHARFORMAT2A Record{};
  Record.cbSize = sizeof(Record);
  Record.dwMask = CFM_BOLD;
  Record.dwEffects = On ? CFE_BOLD : 0;
  return Record;
}

// With "abc\rdef\r" each '\r' takes one position, so the length is 8. Position 4 ('d') starts
// paragraph 1, and position 99 clamps to the last paragraph.
TEST(RichDocument, PositionsCountOneCharacterPerParagraphEnd) {
  const TRichDocument Document = Make(U"abc\rdef\r");
  EXPECT_EQ(Document.TextLength(), 8);
  EXPECT_EQ(Document.ParagraphCount(), 3);  // the last, empty paragraph holds the final mark
  EXPECT_EQ(Document.ParagraphAt(3), 0);    // the end mark belongs to its paragraph
  EXPECT_EQ(Document.ParagraphAt(4), 1);
  EXPECT_EQ(Document.ParagraphAt(8), 2);
  EXPECT_EQ(Document.ParagraphAt(99), 2);
  EXPECT_EQ(Document.ParagraphStart(1), 4);
  EXPECT_EQ(Document.CharAt(3), U'\r');
  EXPECT_EQ(Document.CharAt(8), U'\0');  // the final mark is no part of the text
  // The range is half-open: positions 2 to 5 are 'c', '\r', 'd' and 'e'.
  EXPECT_EQ(Utf8(Document.Text(2, 6)), "c\rde");
  EXPECT_EQ(Utf8(Document.Text(-5, 99)), "abc\rdef\r");
  EXPECT_EQ(TRichDocument().TextLength(), 0);
}

TEST(RichDocument, ReplaceJoinsAndSplitsParagraphs) {
  struct TCase {
    const char* Name;
    std::u32string Start;
    int32_t From, To;
    std::u32string Insert;
    std::u32string Expected;
    int Paragraphs;
  };
  // Paragraphs is the count after the replace. The last two cases show that out-of-range and
  // reversed positions are clamped rather than rejected.
  const TCase Cases[] = {
      {"typing in the middle", U"abcd", 2, 2, U"X", U"abXcd", 1},
      {"deleting a paragraph end joins", U"ab\rcd", 2, 3, U"", U"abcd", 1},
      {"deleting across three paragraphs", U"ab\rcd\ref", 1, 7, U"", U"af", 1},
      {"inserting paragraph ends", U"abcd", 2, 2, U"1\r2\r3", U"ab1\r2\r3cd", 3},
      {"replacing across paragraphs with new ones", U"ab\rcd", 1, 4, U"X\rY", U"aX\rYd", 2},
      {"inserting at the very end", U"ab", 2, 2, U"\r", U"ab\r", 2},
      {"replacing everything", U"ab\rcd", 0, 5, U"z", U"z", 1},
      {"positions past the text are clamped", U"ab", 7, 9, U"c", U"abc", 1},
      {"a reversed range deletes nothing", U"ab", 2, 1, U"c", U"abc", 1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TRichDocument Document = Make(Case.Start);
    const TRichChange Change = Document.Replace(Case.From, Case.To, Case.Insert, 0);
    EXPECT_EQ(Utf8(Document.Text()), Utf8(Case.Expected));
    EXPECT_EQ(Document.ParagraphCount(), Case.Paragraphs);
    // The change record must explain the new count. For "deleting across three paragraphs", 3
    // paragraphs become 1, so Removed minus Inserted is 2. The start is rebuilt because Document
    // has already been edited.
    EXPECT_EQ(Document.ParagraphCount(),
              Make(Case.Start).ParagraphCount() - Change.Removed + Change.Inserted);
  }
}

TEST(RichDocument, ParagraphFormatsLiveInTheirEndMarks) {
  TRichDocument Document = Make(U"left\rright");
  PARAFORMAT2 Centre{};
  Centre.cbSize = sizeof(Centre);
  Centre.dwMask = PFM_ALIGNMENT;
  Centre.wAlignment = PFA_CENTER;
  // As the checks below show, (0, 0) and (1, 1) select paragraph 0 and paragraph 1, not text
  // positions.
  Document.ApplyParaFormat(0, 0, Centre);
  PARAFORMAT2 Right = Centre;
  Right.wAlignment = PFA_RIGHT;
  Document.ApplyParaFormat(1, 1, Right);

  // Typed paragraph ends inside the centred paragraph make centred paragraphs.
  TRichDocument Split = Document;
  // Splitting "left" at 2 gives "le" and "ft". Both end in centred marks, while "right" keeps its
  // own mark.
  Split.Replace(2, 2, U"\r", 0);
  EXPECT_EQ(Split.Paragraph(0).Format.Alignment, PFA_CENTER);
  EXPECT_EQ(Split.Paragraph(1).Format.Alignment, PFA_CENTER);
  EXPECT_EQ(Split.Paragraph(2).Format.Alignment, PFA_RIGHT);

  // Deleting the centred paragraph's end joins it to the next, which keeps its own format.
  TRichDocument Joined = Document;
  // Removing the '\r' at 4 leaves one paragraph, "leftright", which ends in the right-aligned
  // mark.
  Joined.Replace(4, 5, U"", 0);
  ASSERT_EQ(Joined.ParagraphCount(), 1);
  EXPECT_EQ(Joined.Paragraph(0).Format.Alignment, PFA_RIGHT);

  // A piece holding the centred paragraph's end brings that format along.
  TRichDocument Pasted = Make(U"xy");
  // Extract(2, 7) is "ft\rri". Inserted into "xy" at 1, paragraph 0 ends with the piece's centred
  // mark, and "riy" ends with the pasted document's own left-aligned mark.
  Pasted.ReplaceWithPiece(1, 1, Document.Extract(2, 7));
  EXPECT_EQ(Utf8(Pasted.Text()), "xft\rriy");
  EXPECT_EQ(Pasted.Paragraph(0).Format.Alignment, PFA_CENTER);
  EXPECT_EQ(Pasted.Paragraph(1).Format.Alignment, PFA_LEFT);
}

TEST(RichDocument, CharacterFormatsSplitAndMergeRuns) {
  TRichDocument Document = Make(U"abcdef\rgh");
  // Positions 2 to 7 cover "cdef", the paragraph mark and 'g', so each paragraph splits into a
  // plain run and a bold run.
  Document.ApplyCharFormat(2, 8, Bold(true));
  EXPECT_EQ(RichTest::Dump(Document), "[a1]<Arial 200>ab<Arial 200 b>cdef\n[a1]<Arial 200 b>g<Arial 200>h\n");

  uint32_t Same = 0;
  Document.CharFormatOf(2, 6, Same);
  EXPECT_TRUE(Same & CFM_BOLD);
  // Over 0..4, 'a' and 'b' are plain and 'c' and 'd' are bold. Bold therefore drops out of Same,
  // the face stays, and the result describes 'a'.
  const TRichCharFormat Mixed = Document.CharFormatOf(0, 4, Same);
  EXPECT_FALSE(Same & CFM_BOLD) << "bold over part of the range is mixed";
  EXPECT_TRUE(Same & CFM_FACE);
  EXPECT_FALSE(Mixed.Effects & CFE_BOLD) << "the first character's format";

  // Clearing it again gives back one run per paragraph.
  Document.ApplyCharFormat(0, Document.TextLength() + 1, Bold(false));
  EXPECT_EQ(RichTest::Dump(Document), "[a1]<Arial 200>abcdef\n[a1]<Arial 200>gh\n");
}

TEST(RichDocument, ExtractAndReplaceGiveTheDocumentBack) {
  TRichDocument Document = Make(U"one\rtwo\rthree");
  Document.ApplyCharFormat(1, 6, Bold(true));
  const std::string Before = RichTest::Dump(Document);
  struct TRange {
    int32_t From, To;
  };
  // "one\rtwo\rthree" has length 13. The ranges cover empty, inside one paragraph, a lone mark
  // (3..4), everything, and ranges ending at or crossing paragraph ends.
  for (const TRange Range :
       {TRange{0, 0}, TRange{1, 6}, TRange{3, 4}, TRange{0, 13}, TRange{5, 13}, TRange{4, 8}}) {
    SCOPED_TRACE(std::to_string(Range.From) + ".." + std::to_string(Range.To));
    TRichDocument Copy = Document;
    const TRichDocument Piece = Copy.Extract(Range.From, Range.To);
    EXPECT_EQ(Piece.TextLength(), Range.To - Range.From);
    // Deleting the range and then inserting the piece at From must restore every run and paragraph
    // format.
    Copy.Replace(Range.From, Range.To, U"", 0);
    Copy.ReplaceWithPiece(Range.From, Range.From, Piece);
    EXPECT_EQ(RichTest::Dump(Copy), Before);
  }
}

TEST(RichDocument, PlainTextLineEndsBecomeParagraphEnds) {
  // "\r\n" counts as one end, and a lone '\r' or '\n' as one each, so "\n\r" after 'd' gives two
  // ends and an empty paragraph.
  EXPECT_EQ(Utf8(RichTextFromPlain(U"a\r\nb\rc\nd\n\re")), "a\rb\rc\rd\r\re");
}

}  // namespace
