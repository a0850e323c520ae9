// Rich text in and out: what the reader takes from well-formed, foreign, damaged and hostile
// input, and that the writer's output reads back as the same document.
#include <gtest/gtest.h>

#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "platform/rtl/unicode.h"
#include "tests/platform/richedit/richtest.h"

namespace {

using RichTest::Dump;
using RichTest::FromRtf;

struct TReadCase {
  const char* Name;
  std::string Rtf;
  std::string Expected;  // the dump
};

TEST(RtfReader, ReadsTextAndFormats) {
  const TReadCase Cases[] = {
      {"plain paragraphs; the last one is open", R"({\rtf1 one\par two})",
       "[a1]<Arial 200>one\n[a1]<Arial 200>two\n"},
      {"a final \\par leaves an empty open paragraph", R"({\rtf1 one\par})",
       "[a1]<Arial 200>one\n[a1]<Arial 200>\n"},
      {"fonts, sizes and effects",
       R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\froman\fcharset0 Times New Roman;}}\f1\fs24\b B\b0\i I\i0\ul U\ulnone\strike S\strike0\protect P})",
       "[a1]<Times New Roman 240 b>B<Times New Roman 240 i>I<Times New Roman 240 u>U<Times New Roman 240 s>S"
       "<Times New Roman 240 p>P\n"},
      {"colours and back colours",
       R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}\cf1 r\highlight2 rb\cf0\highlight0 n\cb1 x})",
       "[a1]<Arial 200 c0000FF>r<Arial 200 c0000FF bgFF0000>rb<Arial 200>n<Arial 200 bg0000FF>x\n"},
      {"bytes in the document's code page", R"({\rtf1\ansi caf\'e9 \'80})", "[a1]<Arial 200>café €\n"},
      {"bytes in the font's character set", R"({\rtf1{\fonttbl{\f0\fcharset204 Arial;}}\f0\'cf\'f0\'e8})",
       "[a1]<Arial 200 cs204>При\n"},
      // A font name's ASCII letters are themselves whatever its character set (a backslash read
      // as the won sign once the name was written with \fcharset130 before it), and its other
      // bytes decode as a run, so a double-byte name comes out whole.
      {"font names: ASCII as itself, bytes as runs in the font's character set",
       R"({\rtf1{\fonttbl{\f0\fcharset130 A\\B;}{\f1\fcharset128 \'82\'6c\'82\'72 X;}}\f0 a\f1 b})",
       "[a1]<A\\B 200 cs130>a<ＭＳ X 200 cs128>b\n"},
      // A double-byte letter's second byte in the ASCII range (a backslash, a letter) belongs to
      // it, in the text as in font names; after a whole letter an ASCII byte is itself again.
      {"double-byte letters whose second byte is ASCII stay whole",
       R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 Gothic;}}\f0 \'83\'5c\'83A\'83\'8b x\'83\'5c\\})",
       "[a1]<Gothic 200 cs128>\xE3\x82\xBD\xE3\x82\xA2\xE3\x83\xAB x\xE3\x82\xBD\\\n"},
      {"a unicode word with its stand-ins skipped, and their count changed",
       R"({\rtf1 a\u1605?b\uc2\u1575 xyc\uc0\u-3913 d})",
       "[a1]<Arial 200>aمbاc\xEF\x82\xB7"
       "d\n"},
      {"a surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "[a1]<Arial 200>\xF0\x9F\x98\x80\n"},
      {"special characters", R"({\rtf1 a\tab b\line c\emdash\bullet\~\{\}\\})",
       "[a1]<Arial 200>a\tb\vc—•\xC2\xA0{}\\\n"},
      {"paragraph formats",
       R"({\rtf1\pard\qc\li720\fi-360\ri144\sb60\sa120\sl360\slmult1\tx1440\tx720 a\par\pard\qj\sl-300 b\par\pard\rtlpar\sl200 c})",
       "[a3 si360 of360 ri144 sb60 sa120 ls5/30 t720 t1440]<Arial 200>a\n[a4 ls4/300]<Arial 200>b\n"
       "[a1 rtl ls3/200]<Arial 200>c\n"},
      // The break belongs to the paragraph after it, whatever "\pard" follows; "\pagebb" says
      // the same as a paragraph's own format.
      {"page breaks", R"({\rtf1 one\page\pard\qc two\par three\par\pard\pagebb four})",
       "[a1]<Arial 200>one\n[a3 page]<Arial 200>two\n[a3]<Arial 200>three\n[a1 page]<Arial 200>four\n"},
      {"a tab stop at the left edge", R"({\rtf1\pard\tx0\tx360 a})", "[a1 t0 t360]<Arial 200>a\n"},
      {"bullets, and their text skipped",
       R"({\rtf1{\pntext\'B7\tab}{\*\pn\pnlvlblt\pnindent0{\pntxtb\'B7}}\pard{\*\pn\pnlvlblt{\pntxtb\'B7}}item\par\pard plain})",
       "[a1 bullet]<Arial 200>item\n[a1]<Arial 200>plain\n"},
      {"groups that hold no text of ours are skipped",
       R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}{\*\generator W;}{\*\unknown x}{\pict\wmetafile8 0102}a{\object{\*\objdata 01}{\result b}}c})",
       "[a1]<Arial 200>ac\n"},
      {"a field shows its result",
       R"({\rtf1 {\field{\*\fldinst{HYPERLINK "http://x"}}{\fldrslt{link}}} after})",
       "[a1]<Arial 200>link after\n"},
      {"binary data is skipped by its count, braces and all",
       "{\\rtf1 a{\\*\\objdata\\bin4 }}{{}b{\\bin2 }}c}", "[a1]<Arial 200>abc\n"},
      {"group formats end with their group", R"({\rtf1 a{\b b{\i c}d}e})",
       "[a1]<Arial 200>a<Arial 200 b>b<Arial 200 b i>c<Arial 200 b>d<Arial 200>e\n"},
  };
  for (const TReadCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Dump(FromRtf(Case.Rtf)), Case.Expected);
  }
}

TEST(RtfReader, KeepsWhatDamagedInputHolds) {
  const TReadCase Cases[] = {
      {"cut in the middle of the text", R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\b bold tex)",
       "[a1]<Arial 200 b>bold tex\n"},
      {"cut inside a control word", R"({\rtf1 one\par tw\pa)", "[a1]<Arial 200>one\n[a1]<Arial 200>tw\n"},
      {"cut inside a \'hh", "{\\rtf1 ab\\'e", "[a1]<Arial 200>ab\n"},
      {"cut inside the font table", R"({\rtf1{\fonttbl{\f0 Ari)", "[a1]<Arial 200>\n"},
      {"a stand-in cut off after a unicode word", R"({\rtf1 x\u1605)", "[a1]<Arial 200>xم\n"},
      {"what follows the document's closing brace is ignored", R"({\rtf1 in} out\par more)",
       "[a1]<Arial 200>in\n"},
      {"blanks before the document are not its text", "  \r\n\t{\\rtf1 x}", "[a1]<Arial 200>x\n"},
      {"bad hex escapes are dropped", R"({\rtf1 a\'zzb\'4)", "[a1]<Arial 200>ab\n"},
      {"unknown words and symbols are ignored", R"({\rtf1 a\foo12 b\|c\:d})", "[a1]<Arial 200>abcd\n"},
      {"colour indexes beyond the table are automatic",
       R"({\rtf1{\colortbl ;\red1\green2\blue3;}\cf9 a\highlight-4 b})", "[a1]<Arial 200>ab\n"},
      {"huge numbers are held to their range", R"({\rtf1\pard\li99999999999\fs999999 a})",
       "[a1 si4194304]<Arial 32760>a\n"},
      {"control characters are no text",
       "{\\rtf1 a\\'00\\'0a\\'0d\x01"
       "b}",
       "[a1]<Arial 200>ab\n"},
  };
  for (const TReadCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(Dump(FromRtf(Case.Rtf)), Case.Expected);
  }
}

TEST(RtfReader, SurvivesDeepNestingAndRefusesWhatIsNotRichText) {
  // Ten thousand open groups keep a bounded state and still give the text.
  const std::string Deep =
      "{\\rtf1 " + std::string(10000, '{') + "deep" + std::string(10000, '}') + " after}";
  EXPECT_EQ(Dump(FromRtf(Deep)), "[a1]<Arial 200>deep after\n");

  TRichDocument Document;
  EXPECT_FALSE(ReadRtf("plain text", TRichCharFormat(), Document));
  EXPECT_FALSE(ReadRtf("", TRichCharFormat(), Document));
  EXPECT_FALSE(ReadRtf("{\\rt", TRichCharFormat(), Document));
  EXPECT_EQ(Document.TextLength(), 0);
  EXPECT_TRUE(LooksLikeRtf(" \r\n{\\rtf1}"));
}

TEST(RtfReader, TakesTheCallersDefaultFormat) {
  TRichCharFormat Default;
  Default.Face = "DejaVu Serif";
  Default.Height = 300;
  EXPECT_EQ(Dump(FromRtf(R"({\rtf1 a\b b\plain c})", Default)),
            "[a1]<DejaVu Serif 300>a<DejaVu Serif 300 b>b<DejaVu Serif 300>c\n");
}

// Documents of ours, built through the model, read back unchanged.
TEST(RtfWriter, OwnDocumentsReadBackUnchanged) {
  auto Apply = [](TRichDocument& Document, int32_t From, int32_t To, DWORD Mask, DWORD Effects,
                  auto&& Change) {
    CHARFORMAT2A Record{};
    Record.cbSize = sizeof(Record);
    Record.dwMask = Mask;
    Record.dwEffects = Effects;
    Change(Record);
    Document.ApplyCharFormat(From, To, Record);
  };
  auto Nothing = [](CHARFORMAT2A&) {};

  TRichDocument Document;
  Document.Replace(0, 0, U"Plain bold italic {braces} \\slash\tTab\vline\rКириллица العربية 😀\rlast", 0);
  Apply(Document, 6, 10, CFM_BOLD, CFE_BOLD, Nothing);
  Apply(Document, 11, 17, CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT, CFE_ITALIC | CFE_UNDERLINE, Nothing);
  Apply(Document, 0, 5, CFM_COLOR | CFM_BACKCOLOR | CFM_PROTECTED, CFE_PROTECTED, [](CHARFORMAT2A& R) {
    R.crTextColor = 0x123456;
    R.crBackColor = 0x00FFFF;
  });
  Apply(Document, 45, 54, CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_OFFSET, 0, [](CHARFORMAT2A& R) {
    std::snprintf(R.szFaceName, sizeof(R.szFaceName), "%s", "Liberation Serif");
    R.yHeight = 360;
    R.bCharSet = 204;
    R.yOffset = -40;
  });
  PARAFORMAT2 Para{};
  Para.cbSize = sizeof(Para);
  Para.dwMask = PFM_ALL2;
  Para.wNumbering = PFN_BULLET;
  Para.dxStartIndent = 720;
  Para.dxOffset = -360;
  Para.dxRightIndent = 100;
  Para.wAlignment = PFA_JUSTIFY;
  // A stop at the left edge too: the tab dialog takes positions from 0.
  Para.cTabCount = 3;
  Para.rgxTabs[0] = 0;
  Para.rgxTabs[1] = 500;
  Para.rgxTabs[2] = 1000;
  Para.dySpaceBefore = 40;
  Para.dySpaceAfter = 80;
  Para.bLineSpacingRule = 5;
  Para.dyLineSpacing = 30;
  Document.ApplyParaFormat(0, 0, Para);
  Para.dwMask = PFM_RTLPARA | PFM_ALIGNMENT | PFM_LINESPACING | PFM_PAGEBREAKBEFORE;
  Para.wEffects = PFE_RTLPARA | PFE_PAGEBREAKBEFORE;
  Para.wAlignment = PFA_RIGHT;
  Para.bLineSpacingRule = 4;
  Para.dyLineSpacing = 280;
  Document.ApplyParaFormat(1, 1, Para);
  Para.bLineSpacingRule = 3;
  Para.wAlignment = PFA_CENTER;
  Para.wEffects = 0;
  Document.ApplyParaFormat(2, 2, Para);

  const std::string Rtf = WriteRtf(Document);
  EXPECT_EQ(Dump(FromRtf(Rtf)), Dump(Document)) << Rtf;
  // 7-bit output, and back colours as "\highlight", which the control's highlight removal edits.
  for (char Byte : Rtf) EXPECT_LT(static_cast<unsigned char>(Byte), 0x80);
  EXPECT_NE(Rtf.find("\\highlight2"), std::string::npos);

  // A piece written and read back is the same piece.
  const TRichDocument Piece = Document.Extract(3, 50);
  EXPECT_EQ(Dump(FromRtf(WriteRtf(Piece))), Dump(Piece));
}

// Plain text taken in (a paste, a plain-text field, the words of a plain-text control) may hold
// control characters. Saved as rich text and read back they are all still there, written as
// escaped bytes so the output stays 7-bit text; a NUL, which rich text does not carry, is left
// out rather than written raw.
TEST(RtfWriter, ControlCharactersOfPlainTextReadBack) {
  TRichDocument Document;
  Document.Replace(0, 0, RichTextFromPlain(U"form\ffeed\r\x1b[1mbold\x1b[0m\ttab\vline\x07\x01\x1f end"), 0);
  const std::string Rtf = WriteRtf(Document);
  EXPECT_EQ(Dump(FromRtf(Rtf)), Dump(Document)) << Rtf;
  EXPECT_NE(Rtf.find("\\'0c"), std::string::npos) << Rtf;
  for (char Byte : Rtf) {
    EXPECT_LT(static_cast<unsigned char>(Byte), 0x80);
    EXPECT_TRUE(static_cast<unsigned char>(Byte) >= 0x20 || Byte == '\r' || Byte == '\n') << int(Byte);
  }

  TRichDocument Nul;
  Nul.Replace(0, 0, std::u32string(U"a\0b", 3), 0);
  const std::string Written = WriteRtf(Nul);
  EXPECT_EQ(Written.find('\0'), std::string::npos);
  EXPECT_EQ(Dump(FromRtf(Written)), "[a1]<Arial 200>ab\n");
}

}  // namespace
