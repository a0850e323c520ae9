#include <gtest/gtest.h>

#include "platform/richedit/rtfreader.h"
#include "platform/rtl/unicode.h"
#include "tests/platform/richedit/richtest.h"

namespace RichTest {

std::string DescribeCharFormat(const TRichCharFormat& Format) {
  std::string Text = Format.Face + " " + std::to_string(Format.Height);
  if (Format.Charset) Text += " cs" + std::to_string(Format.Charset);
  if (Format.Effects & CFE_BOLD) Text += " b";
  if (Format.Effects & CFE_ITALIC) Text += " i";
  if (Format.Effects & CFE_UNDERLINE) Text += " u";
  if (Format.Effects & CFE_STRIKEOUT) Text += " s";
  if (Format.Effects & CFE_PROTECTED) Text += " p";
  if (Format.Effects & CFE_LINK) Text += " link";
  char Buffer[32];
  if (!(Format.Effects & CFE_AUTOCOLOR)) {
    std::snprintf(Buffer, sizeof(Buffer), " c%06X", Format.Color);
    Text += Buffer;
  }
  if (!(Format.Effects & CFE_AUTOBACKCOLOR)) {
    std::snprintf(Buffer, sizeof(Buffer), " bg%06X", Format.BackColor);
    Text += Buffer;
  }
  if (Format.Offset) Text += " off" + std::to_string(Format.Offset);
  return Text;
}

std::string DescribeParaFormat(const TRichParaFormat& Format) {
  std::string Text = "a" + std::to_string(Format.Alignment);
  if (Format.Numbering) Text += " bullet";
  if (Format.Effects & PFE_RTLPARA) Text += " rtl";
  if (Format.Effects & PFE_PAGEBREAKBEFORE) Text += " page";
  if (Format.StartIndent) Text += " si" + std::to_string(Format.StartIndent);
  if (Format.Offset) Text += " of" + std::to_string(Format.Offset);
  if (Format.RightIndent) Text += " ri" + std::to_string(Format.RightIndent);
  if (Format.SpaceBefore) Text += " sb" + std::to_string(Format.SpaceBefore);
  if (Format.SpaceAfter) Text += " sa" + std::to_string(Format.SpaceAfter);
  if (Format.LineSpacingRule)
    Text += " ls" + std::to_string(Format.LineSpacingRule) + "/" + std::to_string(Format.LineSpacing);
  for (int32_t Tab : Format.Tabs) Text += " t" + std::to_string(Tab);
  return Text;
}

std::string Dump(const TRichDocument& Document) {
  std::string Out;
  for (int Index = 0; Index < Document.ParagraphCount(); ++Index) {
    const TRichParagraph& Paragraph = Document.Paragraph(Index);
    Out += "[" + DescribeParaFormat(Paragraph.Format) + "]";
    int32_t Offset = 0;
    for (const TRichRun& Run : Paragraph.Runs) {
      Out += "<" + DescribeCharFormat(Document.Format(Run.Format)) + ">";
      const int32_t End = std::min<int32_t>(Offset + Run.Length, int32_t(Paragraph.Text.size()));
      if (End > Offset) Out += Utf32ToUtf8(Paragraph.Text.substr(size_t(Offset), size_t(End - Offset)));
      Offset += Run.Length;
    }
    Out += "\n";
  }
  return Out;
}

TRichDocument FromRtf(const std::string& Rtf, const TRichCharFormat& Default) {
  TRichDocument Document(Default);
  EXPECT_TRUE(ReadRtf(Rtf, Default, Document)) << Rtf;
  return Document;
}

}  // namespace RichTest
