#include "platform/richedit/rtfreader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/richedit/rtfcodepage.h"
#include "platform/rtl/unicode.h"

namespace {

// Deeper nesting is counted but keeps the state of the deepest level kept: hostile input cannot
// make the reader's state grow without bound.
constexpr size_t MaxDepth = 256;
constexpr int MaxWordLength = 32;
// Indents and tab stops beyond some 160 metres are no layout: they are held to this.
constexpr int32_t MaxIndent = 1 << 22;

enum class TDestination : uint8_t { Text, FontTable, ColorTable, Bullet, Skip };

// Groups whose content is no text of ours: skipped with everything inside them.
bool IsSkippedDestination(std::string_view Word) {
  static constexpr std::string_view Words[] = {"annotation",
                                               "atnauthor",
                                               "atnid",
                                               "author",
                                               "bkmkend",
                                               "bkmkstart",
                                               "buptim",
                                               "colorschememapping",
                                               "comment",
                                               "creatim",
                                               "datastore",
                                               "docvar",
                                               "doccomm",
                                               "filetbl",
                                               "fldinst",
                                               "footer",
                                               "footerf",
                                               "footerl",
                                               "footerr",
                                               "footnote",
                                               "generator",
                                               "header",
                                               "headerf",
                                               "headerl",
                                               "headerr",
                                               "info",
                                               "keywords",
                                               "latentstyles",
                                               "listoverridetable",
                                               "listtable",
                                               "listtext",
                                               "nonshppict",
                                               "object",
                                               "operator",
                                               "pict",
                                               "pntext",
                                               "pntxta",
                                               "pntxtb",
                                               "printim",
                                               "revtbl",
                                               "revtim",
                                               "rsidtbl",
                                               "shp",
                                               "shpinst",
                                               "stylesheet",
                                               "subject",
                                               "tc",
                                               "template",
                                               "themedata",
                                               "title",
                                               "txe",
                                               "xe",
                                               "xmlnstbl"};
  return std::find(std::begin(Words), std::end(Words), Word) != std::end(Words);
}

struct TFontEntry {
  std::string Face;
  int Charset = -1;
  uint8_t PitchAndFamily = 0;
};

struct TGroupState {
  TDestination Destination = TDestination::Text;
  TRichCharFormat Char;
  TRichParaFormat Para;
  int Font = -1;
  int UnicodeSkip = 1;
};

class TRtfReader {
 public:
  TRtfReader(std::string_view Input, const TRichCharFormat& Default, TRichDocument& Piece)
      : FInput(Input), FDefault(Default), FPiece(Piece) {}

  void Run();

 private:
  TGroupState& State() { return FStack.back(); }
  void OpenGroup();
  void CloseGroup();
  void ControlWord(std::string_view Word, bool HasParameter, int Parameter);
  void ControlSymbol(char Symbol);
  void CharacterFormatWord(std::string_view Word, bool HasParameter, int Parameter);
  bool ParagraphFormatWord(std::string_view Word, bool HasParameter, int Parameter);
  // A byte of text (a raw byte or a "\'hh").
  void TextByte(unsigned char Byte);
  // A character of text; control characters are taken only when Escaped (see TextByte).
  void TextChar(char32_t Code, bool Escaped = false);
  void FlushBytes();
  // A font name's letters: ASCII as itself, other bytes in runs through the entry's code page
  // (a double-byte name decodes only whole).
  void FontNameByte(unsigned char Byte);
  void FontNameChar(char32_t Code);
  void FlushFontNameBytes();
  void EndFontEntry();
  void EndParagraph();
  void Finish();
  int CodePage();
  void SelectFont(int Number);
  // Consumes one unit of the characters that follow a "\u" (its stand-in); true while skipping.
  bool Skipping();

  std::string_view FInput;
  size_t FPosition = 0;
  const TRichCharFormat& FDefault;
  TRichDocument& FPiece;

  std::vector<TGroupState> FStack{TGroupState{}};
  size_t FOverflow = 0;
  bool FStarred = false;
  bool FPageBreakPending = false;  // a "\page" ended the paragraph before this one
  int FSkipCount = 0;
  int FAnsiCodePage = 1252;
  int FDefaultFont = -1;
  std::map<int, TFontEntry> FFonts;
  int FFontNumber = -1;
  TFontEntry FFontPending;
  std::string FFontName;
  std::string FFontNameBytes;
  std::vector<COLORREF> FColors;
  std::vector<bool> FColorAuto;
  int FRed = 0, FGreen = 0, FBlue = 0;
  bool FColorSet = false;

  std::string FBytes;
  int FBytesCodePage = 0;
  char32_t FHighSurrogate = 0;

  std::vector<TRichParagraph> FParagraphs;
  TRichParagraph FCurrent;
  int32_t FFormat = -1;  // the interned format of State().Char, -1 when it changed
};

void TRtfReader::Run() {
  FPiece.Clear(FDefault);
  FStack.back().Char = FDefault;
  while (FPosition < FInput.size()) {
    const char Byte = FInput[FPosition++];
    if (Byte == '{') {
      FlushBytes();
      OpenGroup();
    } else if (Byte == '}') {
      FlushBytes();
      CloseGroup();
    } else if (Byte == '\\') {
      if (FPosition >= FInput.size()) break;
      const char Next = FInput[FPosition];
      if ((Next >= 'a' && Next <= 'z') || (Next >= 'A' && Next <= 'Z')) {
        const size_t Start = FPosition;
        while (FPosition < FInput.size() && FPosition - Start < MaxWordLength &&
               ((FInput[FPosition] >= 'a' && FInput[FPosition] <= 'z') ||
                (FInput[FPosition] >= 'A' && FInput[FPosition] <= 'Z')))
          ++FPosition;
        const std::string_view Word = FInput.substr(Start, FPosition - Start);
        bool HasParameter = false;
        bool Negative = false;
        int64_t Value = 0;
        if (FPosition < FInput.size() && FInput[FPosition] == '-' && FPosition + 1 < FInput.size() &&
            FInput[FPosition + 1] >= '0' && FInput[FPosition + 1] <= '9') {
          Negative = true;
          ++FPosition;
        }
        while (FPosition < FInput.size() && FInput[FPosition] >= '0' && FInput[FPosition] <= '9') {
          HasParameter = true;
          if (Value < 100000000000) Value = Value * 10 + (FInput[FPosition] - '0');
          ++FPosition;
        }
        if (FPosition < FInput.size() && FInput[FPosition] == ' ') ++FPosition;
        Value = std::clamp<int64_t>(Negative ? -Value : Value, INT32_MIN, INT32_MAX);
        ControlWord(Word, HasParameter, int(Value));
      } else {
        ++FPosition;
        ControlSymbol(Next);
      }
    } else if (Byte == '\r' || Byte == '\n') {
      // Line ends in rich text only wrap its source.
    } else if (Byte == '\t') {
      if (!Skipping()) TextChar(U'\t');
    } else if (static_cast<unsigned char>(Byte) >= 0x20 || Byte == 0) {
      if (Byte != 0 && !Skipping()) TextByte(static_cast<unsigned char>(Byte));
    }
  }
  Finish();
}

bool TRtfReader::Skipping() {
  if (FSkipCount <= 0) return false;
  --FSkipCount;
  return true;
}

void TRtfReader::OpenGroup() {
  FSkipCount = 0;
  FStarred = false;
  if (FStack.size() >= MaxDepth || FOverflow > 0) {
    ++FOverflow;
    return;
  }
  FStack.push_back(FStack.back());
}

void TRtfReader::CloseGroup() {
  FSkipCount = 0;
  FStarred = false;
  if (FOverflow > 0) {
    --FOverflow;
    return;
  }
  // The document's own group ends the document: what follows its "}" is no part of it, and the
  // open last paragraph keeps the formats in force inside.
  if (FStack.size() <= 2) {
    FPosition = FInput.size();
    return;
  }
  const TDestination Closed = State().Destination;
  const TRichCharFormat Before = State().Char;
  FStack.pop_back();
  if (Closed == TDestination::FontTable && State().Destination != TDestination::FontTable) {
    EndFontEntry();
    // Text that names no font is in the default one.
    for (TGroupState& Level : FStack)
      if (Level.Font < 0 && FFonts.count(FDefaultFont)) {
        const TFontEntry& Entry = FFonts[FDefaultFont];
        Level.Char.Face = Entry.Face;
        if (Entry.Charset >= 0) Level.Char.Charset = uint8_t(Entry.Charset);
        Level.Char.PitchAndFamily = Entry.PitchAndFamily;
      }
  }
  if (!(Before == State().Char)) FFormat = -1;
}

int TRtfReader::CodePage() {
  const TGroupState& Current = State();
  if (Current.Font >= 0) {
    auto Found = FFonts.find(Current.Font);
    if (Found != FFonts.end() && Found->second.Charset >= 0) {
      const int FromCharset = CodePageOfCharset(Found->second.Charset);
      if (FromCharset != 0) return FromCharset;
    }
  }
  return FAnsiCodePage;
}

void TRtfReader::SelectFont(int Number) {
  TGroupState& Current = State();
  Current.Font = Number;
  auto Found = FFonts.find(Number);
  if (Found == FFonts.end()) return;
  Current.Char.Face = Found->second.Face;
  Current.Char.Charset = uint8_t(std::max(Found->second.Charset, 0));
  Current.Char.PitchAndFamily = Found->second.PitchAndFamily;
  FFormat = -1;
}

void TRtfReader::TextByte(unsigned char Byte) {
  const TDestination Destination = State().Destination;
  if (Destination == TDestination::Skip || Destination == TDestination::Bullet) return;
  if (Destination == TDestination::ColorTable) {
    if (Byte == ';') {
      FColors.push_back(COLORREF(FRed | FGreen << 8 | FBlue << 16));
      FColorAuto.push_back(!FColorSet);
      FRed = FGreen = FBlue = 0;
      FColorSet = false;
    }
    return;
  }
  if (Destination == TDestination::FontTable) {
    if (Byte == ';') {
      FlushFontNameBytes();
      if (FFontNumber >= 0) {
        FFontPending.Face = FFontName;
        FFonts[FFontNumber] = FFontPending;
      }
      FFontName.clear();
      FFontPending = TFontEntry{};
      FFontNumber = -1;
    } else {
      FontNameByte(Byte);
    }
    return;
  }
  if (Byte < 0x20) {
    // Only a "\'hh" gives a control byte here (raw ones are the source's layout): a control
    // character of the text written out as such, which stays part of it. A NUL and bare line
    // ends still are no text.
    FlushBytes();
    TextChar(Byte, Byte != 0 && Byte != '\n' && Byte != '\r');
    return;
  }
  if (Byte < 0x80) {
    // The second byte of a double-byte letter may lie in the ASCII range (in Japanese text a
    // backslash or a capital letter often does): it completes the run's letter instead of
    // ending the run.
    if (!FBytes.empty() && CodePage() == FBytesCodePage && EndsInLeadByte(FBytesCodePage, FBytes)) {
      FBytes.push_back(char(Byte));
      return;
    }
    FlushBytes();
    TextChar(Byte);
    return;
  }
  const int Page = CodePage();
  if (!FBytes.empty() && FBytesCodePage != Page) FlushBytes();
  FBytesCodePage = Page;
  FBytes.push_back(char(Byte));
}

void TRtfReader::FontNameByte(unsigned char Byte) {
  // An ASCII byte after other bytes may be the second half of a double-byte letter, so it joins
  // their run; the code pages keep ASCII as itself elsewhere.
  if (Byte < 0x80 && FFontNameBytes.empty()) {
    FontNameChar(Byte);
    return;
  }
  if (FFontNameBytes.size() < 4 * LF_RICHFACESIZE) FFontNameBytes.push_back(char(Byte));
}

void TRtfReader::FontNameChar(char32_t Code) {
  FlushFontNameBytes();
  if (Code < 0x20 || FFontName.size() >= 64) return;
  Utf8Append(FFontName, Code);
  FFontName = std::string(Utf8TruncateBytes(FFontName, LF_RICHFACESIZE - 1));
}

void TRtfReader::FlushFontNameBytes() {
  if (FFontNameBytes.empty()) return;
  std::u32string Decoded;
  // A symbol font's name is still written in the document's code page.
  const int Named = FFontPending.Charset >= 0 ? CodePageOfCharset(FFontPending.Charset) : 0;
  const int CodePage = Named != 0 && Named != 42 ? Named : FAnsiCodePage;
  DecodeCodePage(CodePage, FFontNameBytes, Decoded);
  FFontNameBytes.clear();
  for (char32_t Code : Decoded) FontNameChar(Code);
}

// An entry ended by the next "\f" or by the table's end instead of its ";".
void TRtfReader::EndFontEntry() {
  FlushFontNameBytes();
  if (FFontNumber >= 0 && !FFontName.empty()) {
    FFontPending.Face = FFontName;
    FFonts[FFontNumber] = FFontPending;
  }
}

void TRtfReader::FlushBytes() {
  if (FBytes.empty()) return;
  std::u32string Decoded;
  DecodeCodePage(FBytesCodePage, FBytes, Decoded);
  FBytes.clear();
  for (char32_t Code : Decoded) TextChar(Code);
}

void TRtfReader::TextChar(char32_t Code, bool Escaped) {
  if (State().Destination != TDestination::Text) return;
  // Control characters other than tabs and line breaks are no text of a paragraph, unless
  // written out as escaped bytes.
  if ((Code < 0x20 && Code != U'\t' && Code != RichLineBreak && !Escaped) ||
      (Code >= 0xD800 && Code < 0xE000) || Code > 0x10FFFF)
    return;
  if (FFormat < 0) FFormat = FPiece.Intern(State().Char);
  FCurrent.Text.push_back(Code);
  if (!FCurrent.Runs.empty() && FCurrent.Runs.back().Format == FFormat)
    ++FCurrent.Runs.back().Length;
  else
    FCurrent.Runs.push_back(TRichRun{1, FFormat});
}

void TRtfReader::EndParagraph() {
  FlushBytes();
  if (FFormat < 0) FFormat = FPiece.Intern(State().Char);
  FCurrent.Runs.push_back(TRichRun{1, FFormat});
  FCurrent.Format = State().Para;
  if (FPageBreakPending) FCurrent.Format.Effects |= PFE_PAGEBREAKBEFORE;
  FPageBreakPending = false;
  FParagraphs.push_back(std::move(FCurrent));
  FCurrent = TRichParagraph{};
}

void TRtfReader::Finish() {
  FlushBytes();
  // The open last paragraph takes the formats in force where the input ended.
  EndParagraph();
  FPiece.SetParagraphs(std::move(FParagraphs));
}

void TRtfReader::ControlSymbol(char Symbol) {
  switch (Symbol) {
    case '\\':
    case '{':
    case '}':
      if (!Skipping()) TextByte(static_cast<unsigned char>(Symbol));
      return;
    case '\'': {
      auto Hex = [](char C) {
        if (C >= '0' && C <= '9') return C - '0';
        if (C >= 'a' && C <= 'f') return C - 'a' + 10;
        if (C >= 'A' && C <= 'F') return C - 'A' + 10;
        return -1;
      };
      if (FPosition + 2 > FInput.size()) {
        FPosition = FInput.size();
        return;
      }
      const int High = Hex(FInput[FPosition]), Low = Hex(FInput[FPosition + 1]);
      FPosition += 2;
      if (High < 0 || Low < 0) return;
      if (!Skipping()) TextByte(static_cast<unsigned char>(High * 16 + Low));
      return;
    }
    case '*':
      FStarred = true;
      return;
    case '~':
      if (!Skipping()) TextChar(0x00A0);
      return;
    case '_':
      if (!Skipping()) TextChar(0x2011);
      return;
    case '-':
      Skipping();  // an optional hyphen shows nothing here
      return;
    case '\r':
    case '\n':
      // "\" before a line end is a paragraph end, as "\par" is.
      if (!Skipping() && State().Destination == TDestination::Text) EndParagraph();
      return;
    case '\t':
      if (!Skipping()) TextChar(U'\t');
      return;
    default:
      Skipping();
      return;
  }
}

void TRtfReader::ControlWord(std::string_view Word, bool HasParameter, int Parameter) {
  const bool Starred = FStarred;
  FStarred = false;
  TGroupState& Current = State();
  if (Word == "bin") {
    // Binary data: the given number of bytes, whatever they are, belong to the word.
    const size_t Count = HasParameter && Parameter > 0 ? size_t(Parameter) : 0;
    FPosition = std::min(FInput.size(), FPosition + Count);
    return;
  }
  if (Current.Destination == TDestination::Skip) return;
  if (Word == "u") {
    if (!Skipping()) {
      FlushBytes();
      char32_t Code = char32_t(Parameter < 0 ? Parameter + 65536 : Parameter) & 0xFFFF;
      if (HasParameter && Parameter > 0xFFFF) Code = char32_t(Parameter);
      if (Code >= 0xD800 && Code < 0xDC00) {
        FHighSurrogate = Code;
        Code = 0;
      } else if (Code >= 0xDC00 && Code < 0xE000) {
        Code = FHighSurrogate ? 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (Code - 0xDC00) : 0;
        FHighSurrogate = 0;
      } else {
        FHighSurrogate = 0;
      }
      if (Code != 0 && Current.Destination == TDestination::FontTable) {
        if (Code != U';') FontNameChar(Code);
      } else if (Code != 0) {
        TextChar(Code);
      }
    }
    FSkipCount = Current.UnicodeSkip;
    return;
  }
  if (Skipping()) return;

  // Destinations.
  if (Starred || IsSkippedDestination(Word)) {
    if (Word == "pn") {
      Current.Destination = TDestination::Bullet;
    } else if (Starred || IsSkippedDestination(Word)) {
      Current.Destination = TDestination::Skip;
    }
    return;
  }
  if (Word == "fonttbl") {
    Current.Destination = TDestination::FontTable;
    return;
  }
  if (Word == "colortbl") {
    Current.Destination = TDestination::ColorTable;
    return;
  }
  if (Word == "pn") {
    Current.Destination = TDestination::Bullet;
    return;
  }

  if (Current.Destination == TDestination::FontTable) {
    if (Word == "f") {
      EndFontEntry();
      FFontNumber = Parameter;
      FFontPending = TFontEntry{};
      FFontName.clear();
    } else if (Word == "fcharset") {
      FFontPending.Charset = std::clamp(Parameter, 0, 255);
    } else if (Word == "fnil") {
      FFontPending.PitchAndFamily = uint8_t((FFontPending.PitchAndFamily & 0x0F) | 0x00);
    } else if (Word == "froman") {
      FFontPending.PitchAndFamily = uint8_t((FFontPending.PitchAndFamily & 0x0F) | 0x10);
    } else if (Word == "fswiss") {
      FFontPending.PitchAndFamily = uint8_t((FFontPending.PitchAndFamily & 0x0F) | 0x20);
    } else if (Word == "fmodern") {
      FFontPending.PitchAndFamily = uint8_t((FFontPending.PitchAndFamily & 0x0F) | 0x30);
    } else if (Word == "fscript") {
      FFontPending.PitchAndFamily = uint8_t((FFontPending.PitchAndFamily & 0x0F) | 0x40);
    } else if (Word == "fdecor") {
      FFontPending.PitchAndFamily = uint8_t((FFontPending.PitchAndFamily & 0x0F) | 0x50);
    } else if (Word == "fprq") {
      FFontPending.PitchAndFamily =
          uint8_t((FFontPending.PitchAndFamily & 0xF0) | (std::clamp(Parameter, 0, 2)));
    }
    return;
  }
  if (Current.Destination == TDestination::ColorTable) {
    const int Value = std::clamp(Parameter, 0, 255);
    if (Word == "red") FRed = Value, FColorSet = true;
    if (Word == "green") FGreen = Value, FColorSet = true;
    if (Word == "blue") FBlue = Value, FColorSet = true;
    return;
  }
  if (Current.Destination == TDestination::Bullet) {
    if (Word == "pnlvlblt") Current.Para.Numbering = PFN_BULLET;
    // The bullet's settings belong to the paragraph the group stands in.
    if (FStack.size() >= 2) FStack[FStack.size() - 2].Para.Numbering = Current.Para.Numbering;
    return;
  }

  // The document's code page.
  if (Word == "ansi")
    FAnsiCodePage = 1252;
  else if (Word == "mac")
    FAnsiCodePage = 10000;
  else if (Word == "pc")
    FAnsiCodePage = 437;
  else if (Word == "pca")
    FAnsiCodePage = 850;
  else if (Word == "ansicpg" && HasParameter && Parameter > 0)
    FAnsiCodePage = Parameter;
  else if (Word == "deff")
    FDefaultFont = Parameter;
  else if (Word == "uc")
    Current.UnicodeSkip = std::clamp(Parameter, 0, 16);
  // Text.
  else if (Word == "par" || Word == "sect" || Word == "row") {
    if (Current.Destination == TDestination::Text) EndParagraph();
  } else if (Word == "page") {
    // A page break ends the paragraph, and the one after it starts the next page: the flag
    // waits for that paragraph's end, as a "\pard" before its text would clear it.
    if (Current.Destination == TDestination::Text) {
      EndParagraph();
      FPageBreakPending = true;
    }
  } else if (Word == "line") {
    FlushBytes();
    TextChar(RichLineBreak);
  } else if (Word == "tab" || Word == "cell") {
    FlushBytes();
    TextChar(U'\t');
  } else {
    static const std::unordered_map<std::string_view, char32_t> Specials = {
        {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
        {"ltrmark", 0x200E},   {"rtlmark", 0x200F}};
    auto Special = Specials.find(Word);
    if (Special != Specials.end()) {
      FlushBytes();
      TextChar(Special->second);
    } else if (!ParagraphFormatWord(Word, HasParameter, Parameter)) {
      CharacterFormatWord(Word, HasParameter, Parameter);
    }
  }
}

void TRtfReader::CharacterFormatWord(std::string_view Word, bool HasParameter, int Parameter) {
  FlushBytes();
  TGroupState& Current = State();
  TRichCharFormat& Char = Current.Char;
  const TRichCharFormat Before = Char;
  const bool On = !HasParameter || Parameter != 0;
  auto SetEffect = [&](uint32_t Effect, bool Value) {
    Char.Effects = Value ? (Char.Effects | Effect) : (Char.Effects & ~Effect);
  };
  if (Word == "plain") {
    Char = FDefault;
    auto Found = FFonts.find(FDefaultFont);
    if (Found != FFonts.end()) {
      Char.Face = Found->second.Face;
      Char.Charset = uint8_t(std::max(Found->second.Charset, 0));
      Char.PitchAndFamily = Found->second.PitchAndFamily;
    }
    Current.Font = Found != FFonts.end() ? FDefaultFont : -1;
  } else if (Word == "f") {
    SelectFont(Parameter);
  } else if (Word == "fs") {
    if (HasParameter && Parameter > 0) Char.Height = std::clamp(Parameter, 2, 3276) * 10;
  } else if (Word == "b") {
    SetEffect(CFE_BOLD, On);
  } else if (Word == "i") {
    SetEffect(CFE_ITALIC, On);
  } else if (Word == "strike" || Word == "striked") {
    SetEffect(CFE_STRIKEOUT, On);
  } else if (Word == "ulnone") {
    SetEffect(CFE_UNDERLINE, false);
  } else if (Word == "ul" || Word == "uld" || Word == "uldb" || Word == "ulw" || Word == "uldash" ||
             Word == "ulth" || Word == "ulwave" || Word == "uldashd" || Word == "uldashdd") {
    SetEffect(CFE_UNDERLINE, On);
  } else if (Word == "protect") {
    SetEffect(CFE_PROTECTED, On);
  } else if (Word == "cf") {
    const size_t Index = size_t(std::max(Parameter, 0));
    if (Parameter <= 0 || Index >= FColors.size() || FColorAuto[Index]) {
      Char.Effects |= CFE_AUTOCOLOR;
      Char.Color = 0;
    } else {
      Char.Effects &= ~CFE_AUTOCOLOR;
      Char.Color = FColors[Index];
    }
  } else if (Word == "highlight" || Word == "cb") {
    const size_t Index = size_t(std::max(Parameter, 0));
    if (Parameter <= 0 || Index >= FColors.size() || FColorAuto[Index]) {
      Char.Effects |= CFE_AUTOBACKCOLOR;
      Char.BackColor = 0;
    } else {
      Char.Effects &= ~CFE_AUTOBACKCOLOR;
      Char.BackColor = FColors[Index];
    }
  } else if (Word == "up") {
    Char.Offset = std::clamp(HasParameter ? Parameter : 6, 0, 3276) * 10;
  } else if (Word == "dn") {
    Char.Offset = -std::clamp(HasParameter ? Parameter : 6, 0, 3276) * 10;
  }
  if (!(Before == Char)) FFormat = -1;
}

bool TRtfReader::ParagraphFormatWord(std::string_view Word, bool HasParameter, int Parameter) {
  TRichParaFormat& Para = State().Para;
  const int Value = std::clamp(Parameter, -(1 << 24), 1 << 24);
  if (Word == "pard") {
    Para = TRichParaFormat{};
  } else if (Word == "ql") {
    Para.Alignment = PFA_LEFT;
  } else if (Word == "qr") {
    Para.Alignment = PFA_RIGHT;
  } else if (Word == "qc") {
    Para.Alignment = PFA_CENTER;
  } else if (Word == "qj") {
    Para.Alignment = PFA_JUSTIFY;
  } else if (Word == "li") {
    // "\li" is the indent of the further lines, "\fi" the first line's, relative to it.
    // Both are held to MaxIndent, so the first line's indent stays within twice that.
    Para.StartIndent = std::clamp(Value, -MaxIndent, MaxIndent) - Para.Offset;
  } else if (Word == "fi") {
    const int32_t Left = Para.StartIndent + Para.Offset;
    Para.Offset = std::clamp(-Value, -MaxIndent, MaxIndent);
    Para.StartIndent = Left - Para.Offset;
  } else if (Word == "ri") {
    Para.RightIndent = std::clamp(Value, -MaxIndent, MaxIndent);
  } else if (Word == "sb") {
    Para.SpaceBefore = std::clamp(Value, 0, MaxIndent);
  } else if (Word == "sa") {
    Para.SpaceAfter = std::clamp(Value, 0, MaxIndent);
  } else if (Word == "sl") {
    if (!HasParameter || Value == 0) {
      Para.LineSpacingRule = 0;
      Para.LineSpacing = 0;
    } else if (Value > 0) {
      Para.LineSpacingRule = 3;
      Para.LineSpacing = std::min(Value, MaxIndent);
    } else {
      Para.LineSpacingRule = 4;
      Para.LineSpacing = std::min(-Value, MaxIndent);
    }
  } else if (Word == "slmult") {
    // A multiple of single spacing, in twentieths of a line (240 twips a line in the text).
    if (HasParameter && Value == 1 && Para.LineSpacingRule == 3) {
      // Less than a twentieth of a line is no spacing a line can have: single.
      Para.LineSpacing = Para.LineSpacing / 12;
      Para.LineSpacingRule = Para.LineSpacing > 0 ? 5 : 0;
    }
  } else if (Word == "tx") {
    if (Para.Tabs.size() < MAX_TAB_STOPS && Value >= 0 && Value <= MaxIndent) {
      Para.Tabs.insert(std::upper_bound(Para.Tabs.begin(), Para.Tabs.end(), Value), Value);
    }
  } else if (Word == "pagebb") {
    Para.Effects |= PFE_PAGEBREAKBEFORE;
  } else if (Word == "rtlpar") {
    Para.Effects |= PFE_RTLPARA;
  } else if (Word == "ltrpar") {
    Para.Effects &= ~PFE_RTLPARA;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool LooksLikeRtf(std::string_view Input) {
  size_t Index = 0;
  while (Index < Input.size() &&
         (Input[Index] == ' ' || Input[Index] == '\r' || Input[Index] == '\n' || Input[Index] == '\t'))
    ++Index;
  return Input.substr(Index, 5) == "{\\rtf";
}

bool ReadRtf(std::string_view Input, const TRichCharFormat& Default, TRichDocument& Piece) {
  if (!LooksLikeRtf(Input)) {
    Piece.Clear(Default);
    return false;
  }
  // The document starts at its first group; the blanks allowed before it are not its text.
  Input.remove_prefix(Input.find('{'));
  TRtfReader Reader(Input, Default, Piece);
  Reader.Run();
  return true;
}
