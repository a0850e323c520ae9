/*
 * Splits text into display lines and measures them. Build walks paragraphs ended by CR LF, LF or
 * CR, wraps each one against Width from a single measurement of the whole paragraph, then measures
 * every final line again to fill its Offsets. Measured combines the caller's width function with
 * tab stops; FMeasure points at that function only while Build runs. LineOf and CharAt answer
 * queries from the stored lines.
 */
#include "platform/forms/edits/editlayout.h"

#include <algorithm>

namespace {

bool IsBlank(char32_t C) {
  return C == U' ' || C == U'\t';
}

}  // namespace

// Result[i] is the offset after i characters. With FTabWidth 40, a tab starting at offset 25 ends
// at 40, and one starting at 40 ends at 80.
std::vector<int> TEditLayout::Measured(const std::u32string& Text, size_t Start, size_t Count) const {
  std::vector<int> Result(Count + 1, 0);
  size_t Index = 0;
  while (Index < Count) {
    if (Text[Start + Index] == U'\t') {
      const int At = Result[Index];
      Result[Index + 1] = (At / FTabWidth + 1) * FTabWidth;
      ++Index;
      continue;
    }
    size_t End = Index;
    while (End < Count && Text[Start + End] != U'\t') ++End;
    // Valid only during Build, which sets FMeasure.
    const std::vector<int> Piece = (*FMeasure)(Text.substr(Start + Index, End - Index));
    const int Base = Result[Index];
    for (size_t Step = 0; Step < End - Index; ++Step)
      Result[Index + Step + 1] =
          Base + (Step < Piece.size() ? Piece[Step] : (Piece.empty() ? 0 : Piece.back()));
    Index = End;
  }
  return Result;
}

void TEditLayout::Build(const std::u32string& Text, bool WordWrap, int Width, int TabWidth,
                        const TMeasure& Measure) {
  FLines.clear();
  FMaxWidth = 0;
  // The tab width of at least 1 keeps the division in Measured from dividing by zero.
  FTabWidth = std::max(1, TabWidth);
  FMeasure = &Measure;
  Width = std::max(1, Width);
  size_t Start = 0;
  for (;;) {
    // One paragraph: up to the next line break.
    size_t End = Start;
    while (End < Text.size() && Text[End] != U'\r' && Text[End] != U'\n') ++End;
    // 2 for CR LF, 1 for a lone CR or LF, 0 only at the text's end, which ends the loop; an empty
    // text still gives one empty line.
    size_t Break = 0;
    if (End < Text.size())
      Break = (Text[End] == U'\r' && End + 1 < Text.size() && Text[End + 1] == U'\n') ? 2 : 1;
    size_t LineStart = Start;
    if (WordWrap && End > Start) {
      const std::vector<int> Whole = Measured(Text, Start, End - Start);
      while (LineStart < End) {
        const int Base = Whole[LineStart - Start];
        // The furthest boundary that still fits (at least one character per line).
        size_t Fit = LineStart + 1;
        while (Fit < End && Whole[Fit + 1 - Start] - Base <= Width) ++Fit;
        // The rest of the paragraph fits, so it becomes the last line below.
        if (Fit >= End) break;
        // Blanks at the break hang past the edge; then break after the last blank, if any.
        size_t Cut = Fit;
        while (Cut < End && IsBlank(Text[Cut])) ++Cut;
        // With 10-pixel characters and Width 50, "aaa bbb" gives Fit 5 inside "bbb"; the blank at
        // 3 makes Cut 4, so the lines are "aaa " and "bbb".
        if (Cut == Fit) {
          size_t Blank = Fit;
          while (Blank > LineStart && !IsBlank(Text[Blank - 1])) --Blank;
          if (Blank > LineStart) Cut = Blank;
        }
        // Blanks running to the paragraph's end stay on this line instead of forming an empty
        // line.
        if (Cut >= End) break;
        TEditLine Line;
        Line.Start = LineStart;
        Line.Length = Cut - LineStart;
        FLines.push_back(std::move(Line));
        LineStart = Cut;
      }
    }
    TEditLine Last;
    Last.Start = LineStart;
    Last.Length = End - LineStart;
    Last.Break = Break;
    FLines.push_back(std::move(Last));
    if (Break == 0) break;
    Start = End + Break;
  }
  // Each line is measured on its own, so its offsets start at 0 and its tabs count from its start.
  for (TEditLine& Line : FLines) {
    Line.Offsets = Measured(Text, Line.Start, Line.Length);
    FMaxWidth = std::max(FMaxWidth, Line.Offsets.back());
  }
  FMeasure = nullptr;
}

// A binary search on Start, which works because lines are stored in text order; a wrapped line's
// end equals the next line's Start, so it maps to that line.
size_t TEditLayout::LineOf(size_t Position) const {
  if (FLines.empty()) return 0;
  // The last line that starts at or before Position.
  auto After = std::upper_bound(FLines.begin(), FLines.end(), Position,
                                [](size_t Value, const TEditLine& Line) { return Value < Line.Start; });
  if (After == FLines.begin()) return 0;
  return size_t(After - FLines.begin()) - 1;
}

size_t TEditLayout::CharAt(size_t Index, int X) const {
  // Index past the end uses the last line.
  const TEditLine& Line = FLines[std::min(Index, FLines.size() - 1)];
  // The middle of a character decides.
  for (size_t Char = 0; Char < Line.Length; ++Char)
    if (X < (Line.Offsets[Char] + Line.Offsets[Char + 1]) / 2) return Line.Start + Char;
  return Line.Start + Line.Length;
}
