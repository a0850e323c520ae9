// Text in and out of the rich-text window: the clipboard (rich text beside plain text), streams,
// the window text, lines, ranges and find.
//
// Texts are UTF-8; plain text read in may also be in the Windows-1252 code page of older files
// (a byte that is no part of a UTF-8 character is taken from that code page). Plain text going
// out ends paragraphs with CR LF; a stream asked for rich text that is not rich text fails with
// an error, so that the caller may read it again as plain text.

#include <algorithm>
#include <cstring>

#include "platform/forms/core/clipboard.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdiobj.h"
#include "platform/richedit/richwindow.h"
#include "platform/richedit/rtfcodepage.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

// This is the most bytes handed to a stream callback in one call, in either direction.
constexpr LONG ChunkSize = 4096;
// What a failed stream reports when the callback itself reported nothing.
constexpr DWORD StreamFormatError = 1;

// The bytes are read as UTF-8 one character at a time. A U+FFFD result that does not come from the
// literal three-byte encoding of U+FFFD marks a byte that is no part of a UTF-8 character. In that
// case only the single byte at Start is decoded with code page 1252, and reading goes on from the
// next byte. For example, 'a', 0xE9, 'b' gives a, one code-page character, b, while a genuine EF
// BF BD still gives U+FFFD.
std::u32string DecodeLenient(std::string_view Bytes) {
  std::u32string Text;
  Text.reserve(Bytes.size());
  size_t Index = 0;
  while (Index < Bytes.size()) {
    const size_t Start = Index;
    const char32_t Code = Utf8Decode(Bytes, Index);
    if (Code == 0xFFFD && Bytes.substr(Start, 3) != "\xEF\xBF\xBD") {
      DecodeCodePage(1252, Bytes.substr(Start, 1), Text);
      Index = Start + 1;
    } else {
      Text.push_back(Code);
    }
  }
  return Text;
}

// Registering the same name again returns the same format number, so it is looked up on each use
// rather than kept.
UINT RichTextFormat() {
  return RegisterClipboardFormatA(CF_RTF);
}

}  // namespace

// Only paragraph marks become CR LF. Every other character, line breaks included, is written as
// UTF-8.
std::string TRichWindow::PlainOf(int32_t Start, int32_t End) {
  const std::u32string Text = FEditor.Document().Text(Start, End);
  std::string Out;
  Out.reserve(Text.size() + Text.size() / 16);
  for (char32_t Code : Text) {
    if (Code == RichParagraphMark)
      Out += "\r\n";
    else
      Utf8Append(Out, Code);
  }
  return Out;
}

// A range that spans the whole text is written from the document itself, so the last paragraph's
// format is kept. A partial range is extracted into its own document first.
std::string TRichWindow::RtfOf(int32_t Start, int32_t End) {
  const TRichDocument& Document = FEditor.Document();
  // The whole text brings its last paragraph's format along.
  if (Start <= 0 && End >= Document.TextLength()) return WriteRtf(Document);
  return WriteRtf(Document.Extract(Start, End));
}

// ---- clipboard -----------------------------------------------------------------------------------

void TRichWindow::Copy() {
  // An empty selection leaves the clipboard untouched.
  if (FEditor.SelStart() == FEditor.SelEnd()) return;
  TClipboard* Board = Clipboard();
  Board->Open();
  Board->SetAsText(PlainOf(FEditor.SelStart(), FEditor.SelEnd()));
  // Plain text is always put on the clipboard. Rich text is put beside it only when the editor is
  // not in plain-text mode.
  if (!FEditor.PlainText) Board->SetAsFormat(RichTextFormat(), RtfOf(FEditor.SelStart(), FEditor.SelEnd()));
  Board->Close();
}

void TRichWindow::Cut() {
  // This checks for an empty selection itself, so an empty one neither clears the clipboard nor
  // records an edit.
  if (FEditor.SelStart() == FEditor.SelEnd()) return;
  Copy();
  FEditor.ReplaceSelection(U"");
}

bool TRichWindow::CanPaste() const {
  TClipboard* Board = Clipboard();
  return Board->HasFormat(CF_TEXT) || Board->HasFormat(RichTextFormat());
}

// Rich text is preferred. Rich text that fails to parse, or a plain-text editor, falls back to
// CF_TEXT. The result is false when neither format is there.
bool TRichWindow::Paste() {
  TClipboard* Board = Clipboard();
  if (!FEditor.PlainText) {
    if (std::optional<std::string> Rtf = Board->AsFormat(RichTextFormat())) {
      TRichDocument Piece(FEditor.DefaultFormat());
      if (ReadRtf(*Rtf, PieceBase(), Piece)) return FEditor.ReplaceSelectionWithPiece(Piece);
    }
  }
  if (!Board->HasFormat(CF_TEXT)) return false;
  return FEditor.ReplaceSelection(RichTextFromPlain(DecodeLenient(Board->AsText())));
}

// ---- streams -------------------------------------------------------------------------------------

TRichCharFormat TRichWindow::PieceBase() {
  // CFE_AUTOBACKCOLOR with a zero BackColor drops any highlight from the starting format.
  TRichCharFormat Format = FEditor.Document().Format(FEditor.TypingFormat());
  Format.Effects |= CFE_AUTOBACKCOLOR;
  Format.BackColor = 0;
  return Format;
}

// Plain text put into the selection takes the typing format. Plain text loaded as the whole text
// takes format 0 of the new piece, which is built from the default format.
bool TRichWindow::LoadFromBytes(const std::string& Bytes, bool Rtf, bool Selection) {
  TRichDocument Piece(FEditor.DefaultFormat());
  if (Rtf) {
    if (!ReadRtf(Bytes, Selection ? PieceBase() : FEditor.DefaultFormat(), Piece)) return false;
  } else {
    Piece.Replace(0, 0, RichTextFromPlain(DecodeLenient(Bytes)),
                  Selection ? Piece.Intern(FEditor.Document().Format(FEditor.TypingFormat())) : 0);
  }
  if (Selection) {
    FEditor.ReplaceSelectionWithPiece(Piece);
  } else {
    FEditor.Load(std::move(Piece));
    // Loading can notify the parent, which may destroy the window. After that, no view state is
    // touched.
    if (FDestroyed) return true;
    // Whole new text starts at the top left, with the caret and scroll bars brought up to date.
    FScrollX = FScrollY = 0;
    UpdateScrollBars();
    InvalidateAll();
    UpdateCaret();
  }
  return true;
}

// The callback is called until it reports an error or delivers no bytes. Whatever was gathered
// before an error is still loaded. A reported count is capped at ChunkSize.
LRESULT TRichWindow::StreamIn(WPARAM Format, EDITSTREAM* Stream) {
  if (!Stream || !Stream->pfnCallback) return 0;
  Stream->dwError = 0;
  std::string Bytes;
  std::string Chunk(size_t(ChunkSize), '\0');
  while (true) {
    LONG Read = 0;
    const DWORD Error =
        Stream->pfnCallback(Stream->dwCookie, reinterpret_cast<LPBYTE>(Chunk.data()), ChunkSize, &Read);
    if (Error) {
      Stream->dwError = Error;
      break;
    }
    if (Read <= 0) break;
    Bytes.append(Chunk.data(), size_t(std::min(Read, ChunkSize)));
  }
  const WPARAM Kind = Format & 0xFF;
  const bool Rtf = Kind == SF_RTF || Kind == SF_RTFNOOBJS;
  const bool Selection = Format & SFF_SELECTION;
  // Before is the length of the text outside the part being replaced, so the result counts the
  // characters added. For example, 100 characters with 10..20 selected and 30 characters read give
  // Before 90 and a result of 120 - 90 = 30.
  const int32_t Before =
      FEditor.TextLength() - (Selection ? FEditor.SelEnd() - FEditor.SelStart() : FEditor.TextLength());
  if (!LoadFromBytes(Bytes, Rtf, Selection)) {
    // Error 1 is set only when the callback reported no error of its own.
    if (!Stream->dwError) Stream->dwError = StreamFormatError;
    return 0;
  }
  return FDestroyed ? 0 : LRESULT(FEditor.TextLength() - Before);
}

// Writing stops when the callback reports an error or accepts no bytes. The result is the number
// of bytes accepted so far.
LRESULT TRichWindow::StreamOut(WPARAM Format, EDITSTREAM* Stream) {
  if (!Stream || !Stream->pfnCallback) return 0;
  Stream->dwError = 0;
  const bool Selection = Format & SFF_SELECTION;
  const int32_t Start = Selection ? FEditor.SelStart() : 0;
  const int32_t End = Selection ? FEditor.SelEnd() : FEditor.TextLength();
  const WPARAM Kind = Format & 0xFF;
  std::string Bytes = (Kind == SF_RTF || Kind == SF_RTFNOOBJS) ? RtfOf(Start, End) : PlainOf(Start, End);
  size_t Offset = 0;
  while (Offset < Bytes.size()) {
    const LONG Count = LONG(std::min<size_t>(Bytes.size() - Offset, size_t(ChunkSize)));
    LONG Written = 0;
    const DWORD Error = Stream->pfnCallback(Stream->dwCookie, reinterpret_cast<LPBYTE>(Bytes.data() + Offset),
                                            Count, &Written);
    if (Error) {
      Stream->dwError = Error;
      break;
    }
    if (Written <= 0) break;
    Offset += size_t(std::min(Written, Count));
  }
  return LRESULT(Offset);
}

// ---- window text, lines, ranges ------------------------------------------------------------------

LRESULT TRichWindow::SetText(const std::string& Bytes) {
  // Rich text set as the window's text is read as such.
  LoadFromBytes(Bytes, LooksLikeRtf(Bytes), false);
  // TRUE is returned whether or not the rich text could be read.
  return TRUE;
}

// Size includes the terminator, so at most Size - 1 bytes of the CR LF text are copied before the
// zero. The text is cut with Utf8TruncateBytes.
LRESULT TRichWindow::GetText(WPARAM Size, char* Buffer) {
  if (!Buffer || Size == 0) return 0;
  const std::string Text = PlainOf(0, FEditor.TextLength());
  const std::string_view Fits = Utf8TruncateBytes(Text, size_t(Size) - 1);
  std::memcpy(Buffer, Fits.data(), Fits.size());
  Buffer[Fits.size()] = 0;
  return LRESULT(Fits.size());
}

// This measures the same CR LF string that GetText copies, so a buffer one byte larger than the
// result receives the whole text.
LRESULT TRichWindow::TextLengthInBytes() {
  return LRESULT(PlainOf(0, FEditor.TextLength()).size());
}

// The first WORD of Buffer holds its capacity in bytes. No terminator is written, and the result
// is the number of bytes copied. A line number past the end makes LineIndex negative, which gives
// 0.
LRESULT TRichWindow::GetLine(int Line, char* Buffer) {
  if (!Buffer) return 0;
  WORD Size = 0;
  std::memcpy(&Size, Buffer, sizeof(Size));
  TRichLayout& Layout = FEditor.Layout();
  const int32_t Start = Layout.LineIndex(Line);
  if (Start < 0) return 0;
  const int32_t End = Start + Layout.LineLength(Line);
  std::string Text = Utf32ToUtf8(FEditor.Document().Text(Start, End));
  // A line that ends its paragraph comes with the paragraph's end.
  if (End < FEditor.TextLength() && FEditor.Document().CharAt(End) == RichParagraphMark) Text += '\r';
  const std::string_view Fits = Utf8TruncateBytes(Text, Size);
  std::memcpy(Buffer, Fits.data(), Fits.size());
  return LRESULT(Fits.size());
}

LRESULT TRichWindow::GetTextRange(TEXTRANGEA* Range) {
  if (!Range || !Range->lpstrText) return 0;
  const int32_t Length = FEditor.TextLength();
  const int32_t Start = std::clamp(Range->chrg.cpMin, 0, Length);
  // A negative cpMax means the end of the text. The result counts characters, while the buffer
  // receives UTF-8 bytes and a zero.
  const int32_t End = Range->chrg.cpMax < 0 ? Length : std::clamp(Range->chrg.cpMax, Start, Length);
  const std::u32string Text = FEditor.Document().Text(Start, End);
  const std::string Bytes = Utf32ToUtf8(Text);
  std::memcpy(Range->lpstrText, Bytes.data(), Bytes.size());
  Range->lpstrText[Bytes.size()] = 0;
  return LRESULT(Text.size());
}

bool TRichWindow::ReplaceSelectionFromUtf8(const std::string& Bytes, bool CanUndo) {
  // Text is checked for rich text only when the editor is not in plain-text mode. Text that looks
  // like rich text but fails to parse is inserted as plain text.
  if (!FEditor.PlainText && LooksLikeRtf(Bytes)) {
    TRichDocument Piece(FEditor.DefaultFormat());
    if (ReadRtf(Bytes, PieceBase(), Piece)) return FEditor.ReplaceSelectionWithPiece(Piece, CanUndo);
  }
  return FEditor.ReplaceSelection(RichTextFromPlain(DecodeLenient(Bytes)), CanUndo);
}

LRESULT TRichWindow::FindText(WPARAM Flags, FINDTEXTA* Find, CHARRANGE* Found) {
  if (!Find || !Find->lpstrText) return -1;
  const std::u32string What = Utf8ToUtf32(MessageTextValue(Find->lpstrText));
  const int32_t Position = FEditor.Find(What, Find->chrg.cpMin, Find->chrg.cpMax, Flags);
  // Found ends after as many characters as the search text has, and is -1, -1 when nothing is
  // found.
  if (Found) *Found = Position < 0 ? CHARRANGE{-1, -1} : CHARRANGE{Position, Position + int32_t(What.size())};
  return Position;
}

// The face name is cut to at most 31 bytes. A zero lfHeight keeps the current height.
void TRichWindow::SetFont(HFONT Font, bool Redraw) {
  LOGFONTA Log{};
  if (!Font || GetObjectA(Font, sizeof(Log), &Log) == 0) return;
  TRichCharFormat Format = FEditor.DefaultFormat();
  Format.Face = std::string(
      Utf8TruncateBytes(std::string_view(Log.lfFaceName, strnlen(Log.lfFaceName, LF_FACESIZE)), 31));
  if (Log.lfHeight != 0) {
    // A character height of so many pixels at the screen's resolution.
    HDC DC = GetDC(FWindow);
    const int PixelsPerInch = DC ? GetDeviceCaps(DC, LOGPIXELSY) : 96;
    if (DC) ReleaseDC(FWindow, DC);
    // Pixels become twips at the screen's vertical resolution: an lfHeight of -16 at 96 per inch
    // gives 16 * 1440 / 96 = 240.
    Format.Height = std::abs(Log.lfHeight) * 1440 / std::max(PixelsPerInch, 1);
  }
  Format.Charset = Log.lfCharSet;
  Format.PitchAndFamily = Log.lfPitchAndFamily;
  const uint32_t Effects = (Log.lfWeight >= FW_SEMIBOLD ? CFE_BOLD : 0) | (Log.lfItalic ? CFE_ITALIC : 0) |
                           (Log.lfUnderline ? CFE_UNDERLINE : 0) | (Log.lfStrikeOut ? CFE_STRIKEOUT : 0);
  // Only the bold, italic, underline and strikeout bits are replaced. Any other effects of the
  // default format are kept.
  Format.Effects = (Format.Effects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT)) | Effects;
  // The window's font is the default format: it shows in an empty (or plain-text) window and in
  // text that comes without formats of its own, never over the formats the text has.
  FEditor.SetDefaultFormat(Format);
  if (Redraw) InvalidateAll();
}
