#include "platform/richedit/rtfwriter.h"

#include <map>
#include <tuple>
#include <vector>

#include "platform/rtl/unicode.h"

namespace {

using TFontKey = std::tuple<std::string, int, int>;

class TRtfWriter {
 public:
  explicit TRtfWriter(const TRichDocument& Document) : FDocument(Document) {}
  std::string Run();

 private:
  void CollectTables();
  void WriteFontTable();
  void WriteColorTable();
  void WriteParagraphFormat(const TRichParaFormat& Format);
  void WriteCharFormat(const TRichCharFormat& Format, const TRichCharFormat* Before);
  void WriteText(std::u32string_view Text);
  void Word(const char* Name);
  void Word(const char* Name, long Value);
  void Delimit();

  const TRichDocument& FDocument;
  std::string FOut;
  std::map<TFontKey, int> FFonts;
  std::vector<TFontKey> FFontOrder;
  std::map<COLORREF, int> FColors;
  std::vector<COLORREF> FColorOrder;
  bool FPendingWord = false;
};

void TRtfWriter::Word(const char* Name) {
  FOut += '\\';
  FOut += Name;
  FPendingWord = true;
}

void TRtfWriter::Word(const char* Name, long Value) {
  FOut += '\\';
  FOut += Name;
  FOut += std::to_string(Value);
  FPendingWord = true;
}

// Control words end at the next character that cannot continue them; a blank ends them for
// sure and is taken by the reader as part of the word.
void TRtfWriter::Delimit() {
  if (FPendingWord) FOut += ' ';
  FPendingWord = false;
}

void TRtfWriter::CollectTables() {
  for (int Index = 0; Index < FDocument.FormatCount(); ++Index) {
    const TRichCharFormat& Format = FDocument.Format(Index);
    const TFontKey Key{Format.Face, Format.Charset, Format.PitchAndFamily};
    if (FFonts.emplace(Key, int(FFontOrder.size())).second) FFontOrder.push_back(Key);
    if (!(Format.Effects & CFE_AUTOCOLOR) &&
        FColors.emplace(Format.Color, int(FColorOrder.size()) + 1).second)
      FColorOrder.push_back(Format.Color);
    if (!(Format.Effects & CFE_AUTOBACKCOLOR) &&
        FColors.emplace(Format.BackColor, int(FColorOrder.size()) + 1).second)
      FColorOrder.push_back(Format.BackColor);
  }
}

void TRtfWriter::WriteFontTable() {
  static const char* const Families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor"};
  FOut += "{\\fonttbl";
  for (size_t Index = 0; Index < FFontOrder.size(); ++Index) {
    const auto& [Face, Charset, PitchAndFamily] = FFontOrder[Index];
    FOut += "{";
    Word("f", long(Index));
    const int Family = (PitchAndFamily >> 4) & 0x0F;
    Word(Families[Family <= 5 ? Family : 0]);
    if (PitchAndFamily & 0x03) Word("fprq", PitchAndFamily & 0x03);
    Word("fcharset", Charset);
    Delimit();
    std::u32string Name = Utf8ToUtf32(Face);
    std::erase(Name, U';');
    WriteText(Name);
    FOut += ";}";
  }
  FOut += "}\r\n";
}

void TRtfWriter::WriteColorTable() {
  if (FColorOrder.empty()) return;
  FOut += "{\\colortbl ;";
  for (COLORREF Color : FColorOrder) {
    FOut += "\\red" + std::to_string(Color & 0xFF) + "\\green" + std::to_string((Color >> 8) & 0xFF) +
            "\\blue" + std::to_string((Color >> 16) & 0xFF) + ";";
  }
  FOut += "}\r\n";
}

void TRtfWriter::WriteParagraphFormat(const TRichParaFormat& Format) {
  Word("pard");
  if (Format.Effects & PFE_RTLPARA) Word("rtlpar");
  if (Format.Effects & PFE_PAGEBREAKBEFORE) Word("pagebb");
  if (Format.Numbering == PFN_BULLET) {
    FOut += "{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'B7}}";
    FPendingWord = false;
  }
  switch (Format.Alignment) {
    case PFA_RIGHT:
      Word("qr");
      break;
    case PFA_CENTER:
      Word("qc");
      break;
    case PFA_JUSTIFY:
      Word("qj");
      break;
    default:
      break;
  }
  const long Left = long(Format.StartIndent) + Format.Offset;
  if (Left != 0) Word("li", Left);
  if (Format.RightIndent != 0) Word("ri", Format.RightIndent);
  if (Format.Offset != 0) Word("fi", -long(Format.Offset));
  if (Format.SpaceBefore != 0) Word("sb", Format.SpaceBefore);
  if (Format.SpaceAfter != 0) Word("sa", Format.SpaceAfter);
  switch (Format.LineSpacingRule) {
    case 1:
      Word("sl", 360), Word("slmult", 1);
      break;
    case 2:
      Word("sl", 480), Word("slmult", 1);
      break;
    case 3:
      Word("sl", Format.LineSpacing), Word("slmult", 0);
      break;
    case 4:
      Word("sl", -long(Format.LineSpacing)), Word("slmult", 0);
      break;
    case 5:
      Word("sl", long(Format.LineSpacing) * 12), Word("slmult", 1);
      break;
    default:
      break;
  }
  // A stop at the left edge (position 0) is a stop like any other: the tab dialog sets one.
  for (int32_t Tab : Format.Tabs) Word("tx", Tab & 0x00FFFFFF);
}

void TRtfWriter::WriteCharFormat(const TRichCharFormat& Format, const TRichCharFormat* Before) {
  const int Font = FFonts.at(TFontKey{Format.Face, Format.Charset, Format.PitchAndFamily});
  if (!Before || !(Before->Face == Format.Face && Before->Charset == Format.Charset &&
                   Before->PitchAndFamily == Format.PitchAndFamily))
    Word("f", Font);
  if (!Before || Before->Height != Format.Height) Word("fs", (Format.Height + 5) / 10);
  auto Effect = [&](uint32_t Bit, const char* On, const char* Off) {
    if (!Before || ((Before->Effects ^ Format.Effects) & Bit)) Word((Format.Effects & Bit) ? On : Off);
  };
  Effect(CFE_BOLD, "b", "b0");
  Effect(CFE_ITALIC, "i", "i0");
  Effect(CFE_UNDERLINE, "ul", "ulnone");
  Effect(CFE_STRIKEOUT, "strike", "strike0");
  Effect(CFE_PROTECTED, "protect", "protect0");
  const auto ColorIndex = [&](bool Automatic, COLORREF Color) { return Automatic ? 0 : FColors.at(Color); };
  const int Color = ColorIndex(Format.Effects & CFE_AUTOCOLOR, Format.Color);
  if (!Before || Color != ColorIndex(Before->Effects & CFE_AUTOCOLOR, Before->Color)) Word("cf", Color);
  const int Back = ColorIndex(Format.Effects & CFE_AUTOBACKCOLOR, Format.BackColor);
  if (!Before || Back != ColorIndex(Before->Effects & CFE_AUTOBACKCOLOR, Before->BackColor))
    Word("highlight", Back);
  if (!Before || Before->Offset != Format.Offset) {
    if (Format.Offset < 0)
      Word("dn", (-Format.Offset + 5) / 10);
    else
      Word("up", (Format.Offset + 5) / 10);
  }
}

void TRtfWriter::WriteText(std::u32string_view Text) {
  for (char32_t Code : Text) {
    if (Code == U'\t') {
      Word("tab");
      continue;
    }
    if (Code == RichLineBreak) {
      Word("line");
      continue;
    }
    if (Code < 0x20) {
      // Other control characters come with plain text (a paste, a plain-text field) and are part
      // of the user's words: they go as escaped bytes, which the reader takes back as text. A
      // NUL and bare line ends are no text of a paragraph, there or here.
      if (Code == 0 || Code == U'\n' || Code == U'\r') continue;
      static const char Hex[] = "0123456789abcdef";
      Delimit();
      FOut += "\\'";
      FOut += Hex[Code >> 4];
      FOut += Hex[Code & 0x0F];
      continue;
    }
    Delimit();
    if (Code == U'\\' || Code == U'{' || Code == U'}') {
      FOut += '\\';
      FOut += char(Code);
    } else if (Code < 0x80) {
      FOut += char(Code);
    } else if (Code > 0xFFFF) {
      const char32_t Value = Code - 0x10000;
      FOut += "\\u" + std::to_string(int16_t(0xD800 + (Value >> 10))) + "?";
      FOut += "\\u" + std::to_string(int16_t(0xDC00 + (Value & 0x3FF))) + "?";
    } else {
      FOut += "\\u" + std::to_string(int16_t(uint16_t(Code))) + "?";
    }
  }
}

std::string TRtfWriter::Run() {
  CollectTables();
  FOut = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033";
  WriteFontTable();
  WriteColorTable();
  FOut += "\\viewkind4\\uc1";
  FPendingWord = true;
  const TRichParaFormat* LastPara = nullptr;
  const TRichCharFormat* LastChar = nullptr;
  for (int Index = 0; Index < FDocument.ParagraphCount(); ++Index) {
    const TRichParagraph& Paragraph = FDocument.Paragraph(Index);
    if (!LastPara || !(*LastPara == Paragraph.Format)) WriteParagraphFormat(Paragraph.Format);
    LastPara = &Paragraph.Format;
    int32_t Offset = 0;
    for (const TRichRun& Run : Paragraph.Runs) {
      const TRichCharFormat& Format = FDocument.Format(Run.Format);
      if (!LastChar || !(*LastChar == Format)) WriteCharFormat(Format, LastChar);
      LastChar = &Format;
      const int32_t TextEnd = std::min<int32_t>(Offset + Run.Length, int32_t(Paragraph.Text.size()));
      if (TextEnd > Offset)
        WriteText(std::u32string_view(Paragraph.Text).substr(size_t(Offset), size_t(TextEnd - Offset)));
      Offset += Run.Length;
    }
    if (Index + 1 < FDocument.ParagraphCount()) {
      Word("par");
      FOut += "\r\n";
      FPendingWord = false;
    }
  }
  FOut += "}\r\n";
  return FOut;
}

}  // namespace

std::string WriteRtf(const TRichDocument& Document) {
  return TRtfWriter(Document).Run();
}
