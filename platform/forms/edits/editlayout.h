#pragma once
// The display lines of a multi-line edit, without any window: where each line starts in the
// text, how many characters it shows, the line break that ends it, and the pixel offset of every
// character boundary on it. A CR LF pair, a lone LF and a lone CR each end a line. With word wrap
// a line that does not fit the width breaks after its last blank (blanks at the break hang past
// the edge), or inside a word that is wider than the whole line. A tab advances to the next
// multiple of the tab width from the line's start.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TEditLine {
  size_t Start = 0;   // the first character
  size_t Length = 0;  // the characters shown (the line break not counted)
  size_t Break = 0;   // characters of the line break that ends the line (0: wrapped, or the end)
  // The pixel offset of each boundary from the line's start: Length + 1 entries, the first 0.
  std::vector<int> Offsets;
};

class TEditLayout {
 public:
  // The running width after each character of a piece without tabs or line breaks (one entry
  // per character).
  using TMeasure = std::function<std::vector<int>(const std::u32string& Piece)>;

  // Lays Text out; Width is the line width for word wrap (ignored without it).
  void Build(const std::u32string& Text, bool WordWrap, int Width, int TabWidth, const TMeasure& Measure);

  const std::vector<TEditLine>& Lines() const { return FLines; }
  size_t LineCount() const { return FLines.size(); }
  const TEditLine& Line(size_t Index) const { return FLines[Index]; }
  // The line a caret at Position stands on: at a wrapped line's end that is the next line.
  size_t LineOf(size_t Position) const;
  // The widest line, in pixels.
  int MaxWidth() const { return FMaxWidth; }
  // The boundary of line Index nearest the pixel offset X from the line's start.
  size_t CharAt(size_t Index, int X) const;

 private:
  std::vector<int> Measured(const std::u32string& Text, size_t Start, size_t Count) const;

  std::vector<TEditLine> FLines;
  int FMaxWidth = 0;
  int FTabWidth = 8;
  const TMeasure* FMeasure = nullptr;
};
