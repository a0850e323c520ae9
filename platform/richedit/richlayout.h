#pragma once
// The display lines of a rich-text document at one width and resolution.
//
// Each paragraph is laid out on its own: its text is cut into items (one character format, one
// direction, one face), each item is shaped with HarfBuzz, and the characters' advances decide
// where lines break: after blanks, or inside a word wider than the line, never inside a glyph
// cluster; a line break character ends a line; a tab jumps to the paragraph's next tab stop (or
// to the next multiple of half an inch). Each line then puts its pieces in visual order (right to
// left text reversed) and takes the alignment, the indents, the bullet and the line spacing of
// its paragraph. Lines are as high as their highest font, and paragraphs add their space before
// and after.
//
// Layout is lazy and incremental: a paragraph is laid out when something asks about it, and an
// edit lays out again only the paragraphs it replaced (Changed). Until a paragraph has been laid
// out its height is estimated from its length, so a long document shows its first page without
// laying out the rest; everything that counts lines (LineCount, LineIndex ...) lays out what it
// counts. Coordinates are pixels: x from the left of the formatting rectangle, y from the top of
// the document. Fractions of pixels (1/64) are kept along a line so that shaped text keeps its
// kerning.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/richedit/richdocument.h"
#include "platform/richedit/richfonts.h"

struct TRichItem {
  int32_t Start = 0;  // paragraph offsets
  int32_t End = 0;
  int32_t Format = 0;             // the document's format index
  TFontInstance* Face = nullptr;  // null for tabs and line breaks, which draw nothing
  uint8_t Level = 0;
  std::vector<TRichShapedGlyph> Glyphs;  // clusters are paragraph offsets
};

// A piece of a line inside one item, in visual order along the line.
struct TRichSegment {
  int32_t Start = 0;
  int32_t End = 0;
  int Item = 0;
  uint8_t Level = 0;
  int32_t X = 0;      // 1/64 pixel from the line's left
  int32_t Width = 0;  // 1/64 pixel
};

struct TRichLine {
  int32_t Start = 0;  // paragraph offsets; End is past the line's blanks or line break
  int32_t End = 0;
  int32_t Top = 0;  // pixels from the paragraph's top
  int32_t Height = 0;
  int32_t Ascent = 0;      // the baseline lies Ascent below Top
  int32_t Left = 0;        // pixels: where the line's first piece starts
  int32_t Width = 0;       // pixels of the line's text without its trailing blanks
  int32_t BlankExtra = 0;  // 1/64 pixel added after each blank of a justified line
  std::vector<TRichSegment> Segments;
};

struct TRichParagraphLayout {
  bool Valid = false;
  // Laid out once and let go (Forget): Height is exact, the lines are made again when asked for.
  bool Forgotten = false;
  int32_t Height = 0;    // pixels, spacing included (an estimate while not Valid or Forgotten)
  uint8_t Level = 0;     // 1 for a right-to-left paragraph
  int32_t BulletX = -1;  // where the bullet is drawn (-1: none), and its baseline's line
  std::vector<TRichItem> Items;
  std::vector<TRichLine> Lines;
  std::vector<int32_t> Advances;  // per character, 1/64 pixel (blank extra not included)
};

struct TRichLayoutTarget {
  int PixelsPerInch = 96;
  int Width = 0;  // the formatting rectangle's width in pixels
  bool WordWrap = true;
};

class TRichLayout {
 public:
  explicit TRichLayout(const TRichDocument& Document, const TRichLayoutTarget& Target = {});
  ~TRichLayout();

  const TRichDocument& Document() const { return FDocument; }
  const TRichLayoutTarget& Target() const { return FTarget; }
  // A new width or resolution lays everything out again (lazily).
  void SetTarget(const TRichLayoutTarget& Target);
  TRichFontCache& Fonts() { return *FFonts; }

  // The document changed: paragraphs First .. First + Removed - 1 became Inserted new ones.
  // Answers the height the removed paragraphs had.
  int32_t Changed(const TRichChange& Change);
  // Everything changed (a new document, new formats).
  void Reset();

  // ---- paragraphs ---------------------------------------------------------------------------
  const TRichParagraphLayout& Paragraph(int Index);
  int32_t ParagraphTop(int Index);
  // The paragraph at y (clamped to the document).
  int ParagraphAtY(int32_t Y);
  // The document's height; exact once everything is laid out.
  int32_t Height();
  // Lays out every paragraph whose top lies above Bottom (so positions up to there are exact).
  void EnsureLaidOut(int32_t Bottom);
  // Lets go of the lines of the paragraphs before Index, keeping their heights: a layout that is
  // read from the top down (pages printed in order) keeps only what lies ahead.
  void ForgetBefore(int Index);
  void EnsureAll();
  // Whether everything is laid out.
  bool Complete() const { return FUnlaid == 0; }
  // The widest line laid out so far (pixels, indents included).
  int32_t MaxWidth() const { return FMaxWidth; }

  // ---- display lines (these lay out what they count) -----------------------------------------
  int LineCount();
  // The display line holding Position (the end of a wrapped line belongs to the next one).
  int LineFromChar(int32_t Position);
  // The first character of Line (-1 beyond the last line).
  int32_t LineIndex(int Line);
  // Characters of Line without its paragraph end (a wrapped line's blanks counted).
  int32_t LineLength(int Line);
  // The line's top and height in pixels.
  int32_t LineTop(int Line);
  int32_t LineHeight(int Line);

  // ---- positions -----------------------------------------------------------------------------
  // Where the caret goes before the character at Position: x and the top and height of its line.
  POINT PointFromChar(int32_t Position, int32_t* Height = nullptr);
  // The character nearest a point (the caret position a click there gives).
  int32_t CharFromPoint(int32_t X, int32_t Y);
  // The x of a paragraph offset on one of the paragraph's lines (1/64 pixel from the line's left).
  int32_t XOfOffset(int Paragraph, const TRichLine& Line, int32_t Offset);
  // The paragraph offset nearest x (pixels) on one of the paragraph's lines.
  int32_t OffsetAtX(int Paragraph, const TRichLine& Line, int32_t X);

 private:
  void LayOut(int Index);
  int32_t Estimate(int Index);
  void UpdateTops();
  void UpdateLineStarts();

  const TRichDocument& FDocument;
  TRichLayoutTarget FTarget;
  std::unique_ptr<TRichFontCache> FFonts;
  std::vector<TRichParagraphLayout> FParagraphs;
  std::vector<int32_t> FTops;
  int FTopsValid = 0;
  std::vector<int> FLineStarts;  // first display line of each paragraph
  int FLineStartsValid = 0;
  int FUnlaid = 0;
  int32_t FMaxWidth = 0;
};
