#pragma once
// The content of a rich-text window: paragraphs of text, each with its paragraph format, cut
// into runs that share one character format.
//
// Positions count code points, and every paragraph end counts as one character ("\r"), so the
// text of a document is its paragraphs joined by "\r". A document always has at least one
// paragraph; the end of the last one is the document's final mark: it holds the last
// paragraph's format but is no part of the text (TextLength excludes it, and nothing can delete
// it). A line break inside a paragraph is the character U+000B, a tab U+0009.
//
// A paragraph's format belongs to its end mark: deleting the end of a paragraph joins it to the
// next one, which keeps its own format; inserting a piece that holds paragraph ends brings the
// formats of those ends along.
//
// Character formats live in a table of the document, and runs name them by index. Every edit
// answers which paragraphs it replaced (TRichChange), so a layout kept beside the document can
// redo only those.
//
// A document also serves as a piece: what Extract cuts out and ReplaceWithPiece puts in. A
// piece's last paragraph is open: its text goes in without a paragraph end, and its format does
// not count.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/richedit/richformat.h"

constexpr char32_t RichParagraphMark = U'\r';
constexpr char32_t RichLineBreak = U'\v';

struct TRichRun {
  int32_t Length = 0;
  int32_t Format = 0;  // index into the document's character formats
  bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
  std::u32string Text;  // without the end mark
  // Cover the text and the end mark (their lengths add up to Text.size() + 1); never empty.
  std::vector<TRichRun> Runs;
  TRichParaFormat Format;
};

// Paragraphs First .. First + Removed - 1 were replaced by First .. First + Inserted - 1.
struct TRichChange {
  int First = 0;
  int Removed = 0;
  int Inserted = 0;
};

class TRichDocument {
 public:
  // One empty paragraph in Format (and the default paragraph format).
  explicit TRichDocument(const TRichCharFormat& Format = TRichCharFormat());

  // ---- reading ----------------------------------------------------------------------------
  int32_t TextLength() const;
  int ParagraphCount() const { return int(FParagraphs.size()); }
  const TRichParagraph& Paragraph(int Index) const { return FParagraphs[size_t(Index)]; }
  int32_t ParagraphStart(int Index) const;
  // The paragraph holding Position (its end mark included); positions past the end give the last.
  int ParagraphAt(int32_t Position) const;
  // The text from Start to End (clamped), paragraph ends as "\r".
  std::u32string Text(int32_t Start, int32_t End) const;
  std::u32string Text() const { return Text(0, TextLength()); }
  // The character at Position ("\r" for a paragraph end, 0 past the text).
  char32_t CharAt(int32_t Position) const;
  // The format index of the character at Position (the final mark's past the end).
  int32_t FormatIndexAt(int32_t Position) const;

  // ---- character formats --------------------------------------------------------------------
  int FormatCount() const { return int(FFormats.size()); }
  const TRichCharFormat& Format(int32_t Index) const { return FFormats[size_t(Index)]; }
  // The index of a format equal to Format, added when there is none.
  int32_t Intern(const TRichCharFormat& Format);

  // ---- editing ------------------------------------------------------------------------------
  // Replaces Start .. End with Text in one character format; "\r" in Text ends a paragraph, and
  // the new paragraphs take the format of the paragraph Start lies in. Start and End are
  // clamped to the text.
  TRichChange Replace(int32_t Start, int32_t End, std::u32string_view Text, int32_t FormatIndex);
  // Replaces Start .. End with a piece (see above).
  TRichChange ReplaceWithPiece(int32_t Start, int32_t End, const TRichDocument& Piece);
  // A copy of Start .. End as a piece (with the formats it uses).
  TRichDocument Extract(int32_t Start, int32_t End) const;

  // Sets the members the record's mask names on every character of Start .. End.
  TRichChange ApplyCharFormat(int32_t Start, int32_t End, const CHARFORMAT2A& Record);
  // The format of Start's character and the CFM_ mask of the members the same over Start ..
  // End (a single character when the range is empty).
  TRichCharFormat CharFormatOf(int32_t Start, int32_t End, uint32_t& SameMask) const;
  // Paragraph formats of the paragraphs First .. Last.
  TRichChange ApplyParaFormat(int First, int Last, const PARAFORMAT2& Record);
  void SetParaFormat(int Index, const TRichParaFormat& Format);
  TRichParaFormat ParaFormatOf(int First, int Last, uint32_t& SameMask) const;

  // Empties the document: one paragraph in Format with the default paragraph format.
  void Clear(const TRichCharFormat& Format);
  // Replaces the content (readers build a document this way). Each paragraph's runs must cover
  // its text and mark and name formats of this document; an empty list leaves one empty
  // paragraph in format 0.
  void SetParagraphs(std::vector<TRichParagraph> Paragraphs);
  // The number of code points a piece inserts (its text length).
  int32_t PieceLength() const { return TextLength(); }

 private:
  void InvalidateStarts(int From) const;
  void UpdateStarts() const;
  // Splits the runs of a paragraph so that one starts at Offset; the index of that run.
  static size_t SplitRunAt(TRichParagraph& Paragraph, int32_t Offset);
  static void MergeRuns(TRichParagraph& Paragraph);
  // The runs of Paragraph from Begin to End (offsets; End may include the mark).
  static std::vector<TRichRun> RunsBetween(const TRichParagraph& Paragraph, int32_t Begin, int32_t End);

  std::vector<TRichParagraph> FParagraphs;
  std::vector<TRichCharFormat> FFormats;
  std::unordered_map<size_t, std::vector<int32_t>> FFormatLookup;
  mutable std::vector<int32_t> FStarts;
  mutable int FStartsValid = 0;  // FStarts[0 .. FStartsValid - 1] are right
};

// Plain text as the window reads it: CR LF, CR and LF each end a paragraph.
std::u32string RichTextFromPlain(std::u32string_view Text);
