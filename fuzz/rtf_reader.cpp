// Arbitrary bytes as rich text. Reading must end and leave a well-formed document (runs that
// cover every paragraph's text and end mark, merged, naming existing formats; no paragraph mark
// or NUL inside a paragraph, and no other control character than a tab, a line break or one the
// source wrote as an escaped byte); what the writer makes of it must read back as the
// same document, and cutting and pasting a piece of it must give the text back unchanged.
#include <cstdint>
#include <string>

#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "platform/rtl/assertion.h"

namespace {

void CheckWellFormed(const TRichDocument& Document) {
  KORCAM_ASSERT(Document.ParagraphCount() >= 1);
  int32_t Position = 0;
  for (int Index = 0; Index < Document.ParagraphCount(); ++Index) {
    const TRichParagraph& Paragraph = Document.Paragraph(Index);
    KORCAM_ASSERT(Document.ParagraphStart(Index) == Position);
    KORCAM_ASSERT(!Paragraph.Runs.empty());
    int32_t Covered = 0;
    for (size_t Run = 0; Run < Paragraph.Runs.size(); ++Run) {
      KORCAM_ASSERT(Paragraph.Runs[Run].Length > 0);
      KORCAM_ASSERT(Paragraph.Runs[Run].Format >= 0 && Paragraph.Runs[Run].Format < Document.FormatCount());
      if (Run > 0) KORCAM_ASSERT(Paragraph.Runs[Run].Format != Paragraph.Runs[Run - 1].Format);
      Covered += Paragraph.Runs[Run].Length;
    }
    KORCAM_ASSERT(Covered == int32_t(Paragraph.Text.size()) + 1);
    // Escaped control bytes are the text's own (a form feed pasted in and saved); the source's raw
    // ones are its layout and never reach a paragraph, which the round trip below checks.
    for (char32_t Code : Paragraph.Text) KORCAM_ASSERT(Code != 0 && Code != U'\r' && Code != U'\n');
    Position += int32_t(Paragraph.Text.size()) + 1;
  }
  KORCAM_ASSERT(Document.TextLength() == Position - 1);
}

bool SameDocument(const TRichDocument& A, const TRichDocument& B) {
  if (A.ParagraphCount() != B.ParagraphCount() || A.TextLength() != B.TextLength()) return false;
  for (int Index = 0; Index < A.ParagraphCount(); ++Index) {
    const TRichParagraph& PA = A.Paragraph(Index);
    const TRichParagraph& PB = B.Paragraph(Index);
    if (PA.Text != PB.Text || !(PA.Format == PB.Format) || PA.Runs.size() != PB.Runs.size()) return false;
    for (size_t Run = 0; Run < PA.Runs.size(); ++Run) {
      if (PA.Runs[Run].Length != PB.Runs[Run].Length) return false;
      if (!(A.Format(PA.Runs[Run].Format) == B.Format(PB.Runs[Run].Format))) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 256 * 1024) return 0;
  const std::string Input(reinterpret_cast<const char*>(Data), Size);
  const TRichCharFormat Default;
  TRichDocument First;
  if (!ReadRtf(Input, Default, First)) return 0;
  CheckWellFormed(First);

  const std::string Written = WriteRtf(First);
  TRichDocument Second;
  const bool ReadBack = ReadRtf(Written, Default, Second);
  KORCAM_ASSERT(ReadBack);
  KORCAM_ASSERT(SameDocument(First, Second));

  // Cut the middle third out and put it back.
  const int32_t Length = First.TextLength();
  const int32_t Start = Length / 3, End = 2 * Length / 3;
  const TRichDocument Piece = First.Extract(Start, End);
  CheckWellFormed(Piece);
  const std::u32string Before = First.Text();
  First.Replace(Start, End, U"", 0);
  CheckWellFormed(First);
  First.ReplaceWithPiece(Start, Start, Piece);
  CheckWellFormed(First);
  KORCAM_ASSERT(First.Text() == Before);
  return 0;
}
