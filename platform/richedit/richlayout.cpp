#include "platform/richedit/richlayout.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "platform/gdi/bidi.h"
#include "platform/gdi/fontengine.h"

namespace {

constexpr int32_t Unit = 64;  // 1/64 pixel
constexpr int32_t DefaultTabTwips = 720;
constexpr int32_t Unlimited = INT32_MAX / 4;

bool IsBlank(char32_t Code) {
  return Code == U' ' || Code == U'\t' || Code == 0x3000;
}
bool IsSeparate(char32_t Code) {
  return Code == U'\t' || Code == RichLineBreak;
}

// Blanks, digits and punctuation stay in the face of the text before them when it has them, so a
// face that stands in for a script does not break its words apart at every blank.
bool IsCommon(char32_t Code) {
  return Code < 0x80 ? !((Code >= U'A' && Code <= U'Z') || (Code >= U'a' && Code <= U'z'))
                     : (Code >= 0x2000 && Code <= 0x206F) || Code == 0x00A0;
}

int32_t RoundUnits(int64_t Value) {
  return int32_t(Value >= 0 ? (Value + Unit / 2) / Unit : -((-Value + Unit / 2) / Unit));
}

}  // namespace

TRichLayout::TRichLayout(const TRichDocument& Document, const TRichLayoutTarget& Target)
    : FDocument(Document), FTarget(Target), FFonts(std::make_unique<TRichFontCache>(Target.PixelsPerInch)) {
  Reset();
}

TRichLayout::~TRichLayout() = default;

void TRichLayout::SetTarget(const TRichLayoutTarget& Target) {
  if (Target.PixelsPerInch == FTarget.PixelsPerInch && Target.Width == FTarget.Width &&
      Target.WordWrap == FTarget.WordWrap)
    return;
  if (Target.PixelsPerInch != FTarget.PixelsPerInch)
    FFonts = std::make_unique<TRichFontCache>(Target.PixelsPerInch);
  FTarget = Target;
  Reset();
}

void TRichLayout::Reset() {
  FParagraphs.assign(size_t(FDocument.ParagraphCount()), TRichParagraphLayout{});
  FUnlaid = int(FParagraphs.size());
  for (int Index = 0; Index < int(FParagraphs.size()); ++Index)
    FParagraphs[size_t(Index)].Height = Estimate(Index);
  FTopsValid = 0;
  FLineStartsValid = 0;
  FMaxWidth = 0;
}

int32_t TRichLayout::Changed(const TRichChange& Change) {
  const int First = std::clamp(Change.First, 0, int(FParagraphs.size()));
  const int Removed = std::clamp(Change.Removed, 0, int(FParagraphs.size()) - First);
  int32_t OldHeight = 0;
  for (int Index = First; Index < First + Removed; ++Index) {
    OldHeight += FParagraphs[size_t(Index)].Height;
    if (!FParagraphs[size_t(Index)].Valid) --FUnlaid;
  }
  if (Change.Inserted == Removed) {
    // An edit inside the paragraphs (the usual typing and replacing): the entries are emptied
    // where they are, so the ones after them are not moved along for every key.
    for (int Index = First; Index < First + Removed; ++Index)
      FParagraphs[size_t(Index)] = TRichParagraphLayout{};
  } else {
    FParagraphs.erase(FParagraphs.begin() + First, FParagraphs.begin() + First + Removed);
    FParagraphs.insert(FParagraphs.begin() + First, size_t(std::max(Change.Inserted, 0)),
                       TRichParagraphLayout{});
  }
  FUnlaid += std::max(Change.Inserted, 0);
  if (int(FParagraphs.size()) != FDocument.ParagraphCount()) {
    // Out of step with the document: start again rather than show something wrong.
    Reset();
    return OldHeight;
  }
  for (int Index = First; Index < First + Change.Inserted; ++Index)
    FParagraphs[size_t(Index)].Height = Estimate(Index);
  FTopsValid = std::min(FTopsValid, First);
  FLineStartsValid = std::min(FLineStartsValid, First);
  return OldHeight;
}

int32_t TRichLayout::Estimate(int Index) {
  const TRichParagraph& Paragraph = FDocument.Paragraph(Index);
  const TRichFont& Font = FFonts->Font(FDocument.Format(Paragraph.Runs.front().Format));
  const int32_t LineHeight = std::max(1, Font.Ascent + Font.Descent);
  const int64_t Width = std::max(1, FTarget.WordWrap ? FTarget.Width : Unlimited);
  const int64_t Lines = 1 + int64_t(Paragraph.Text.size()) * Font.AverageWidth / Width;
  return int32_t(std::min<int64_t>(Lines * LineHeight, Unlimited / 1024)) +
         FFonts->Pixels(Paragraph.Format.SpaceBefore) + FFonts->Pixels(Paragraph.Format.SpaceAfter);
}

// ---- one paragraph -------------------------------------------------------------------------------

void TRichLayout::LayOut(int Index) {
  const TRichParagraph& Paragraph = FDocument.Paragraph(Index);
  const TRichParaFormat& Format = Paragraph.Format;
  const std::u32string& Text = Paragraph.Text;
  const int32_t Count = int32_t(Text.size());
  TRichParagraphLayout Layout;
  Layout.Valid = true;
  Layout.Level = BidiParagraphLevel(Text, Format.Effects & PFE_RTLPARA);
  std::vector<uint8_t> Levels;
  BidiLevels(Text, Layout.Level, Levels);
  Layout.Advances.assign(size_t(Count), 0);
  std::vector<bool> ClusterStart(size_t(Count) + 1, true);

  // Items: one format, one level, one face; tabs and line breaks alone.
  std::vector<int32_t> RunEnds;
  std::vector<int32_t> RunFormats;
  for (int32_t Position = 0; const TRichRun& Run : Paragraph.Runs) {
    Position += Run.Length;
    RunEnds.push_back(Position);
    RunFormats.push_back(Run.Format);
  }
  size_t Run = 0;
  TFontInstance* Previous = nullptr;
  auto FaceFor = [&](TFontInstance* Primary, char32_t Code) {
    if (IsCommon(Code) && Previous && Previous->FaceFor(Code) == Previous) return Previous;
    TFontInstance* Face = Primary->FaceFor(Code);
    return Face ? Face : Primary;
  };
  for (int32_t Start = 0; Start < Count;) {
    while (RunEnds[Run] <= Start) ++Run;
    const int32_t Format = RunFormats[Run];
    TRichItem Item;
    Item.Start = Start;
    Item.Format = Format;
    Item.Level = Levels[size_t(Start)];
    if (IsSeparate(Text[size_t(Start)])) {
      Item.End = Start + 1;
      Layout.Items.push_back(std::move(Item));
      Start += 1;
      continue;
    }
    TFontInstance* Primary = FFonts->Font(FDocument.Format(Format)).Face;
    Item.Face = FaceFor(Primary, Text[size_t(Start)]);
    Previous = Item.Face;
    int32_t End = Start + 1;
    while (End < Count && End < RunEnds[Run] && Levels[size_t(End)] == Item.Level &&
           !IsSeparate(Text[size_t(End)]) && FaceFor(Primary, Text[size_t(End)]) == Item.Face)
      ++End;
    Item.End = End;
    RichShape(*Item.Face, Text, Start, End, Item.Level & 1, Item.Glyphs);
    // Each cluster's advance goes to its characters, shared out evenly.
    std::vector<int32_t> Clusters;
    for (const TRichShapedGlyph& Glyph : Item.Glyphs) Clusters.push_back(Glyph.Cluster);
    std::sort(Clusters.begin(), Clusters.end());
    Clusters.erase(std::unique(Clusters.begin(), Clusters.end()), Clusters.end());
    for (int32_t Position = Start; Position < End; ++Position) ClusterStart[size_t(Position)] = false;
    for (int32_t Cluster : Clusters)
      if (Cluster >= Start && Cluster < End) ClusterStart[size_t(Cluster)] = true;
    ClusterStart[size_t(Start)] = true;
    for (const TRichShapedGlyph& Glyph : Item.Glyphs) {
      const int32_t Cluster = std::clamp(Glyph.Cluster, Start, End - 1);
      Layout.Advances[size_t(Cluster)] += Glyph.Advance;
    }
    for (int32_t Position = Start; Position < End;) {
      int32_t Next = Position + 1;
      while (Next < End && !ClusterStart[size_t(Next)]) ++Next;
      const int32_t Total = Layout.Advances[size_t(Position)];
      const int32_t Share = Total / (Next - Position);
      for (int32_t Member = Position; Member < Next; ++Member) Layout.Advances[size_t(Member)] = Share;
      Layout.Advances[size_t(Position)] += Total - Share * (Next - Position);
      Position = Next;
    }
    Layout.Items.push_back(std::move(Item));
    Start = End;
  }

  // Indents, and the bullet before the first line.
  const int32_t Width = FTarget.Width;
  const TRichFont& MarkFont = FFonts->Font(FDocument.Format(Paragraph.Runs.back().Format));
  // A negative indent (a hanging first line with no left indent) would put text left of the
  // formatting rectangle, where it can be neither seen nor clicked: it starts at the edge.
  int32_t FirstIndent = std::max(0, FFonts->Pixels(Format.StartIndent));
  int32_t RestIndent = std::max(0, FFonts->Pixels(Format.StartIndent + Format.Offset));
  int32_t RightIndent = FFonts->Pixels(Format.RightIndent);
  // Indents wider than the rectangle (a ruler dragged in a wide window, a document laid out for
  // wider paper) would put the text right of it, one letter a line, where a printed page clips it
  // away: the right indent gives way first, then the left ones, until a quarter of the line is
  // left for the text.
  if (FTarget.WordWrap && Width > 1) {
    const int32_t Least = std::max(1, Width / 4);
    RightIndent = std::min(RightIndent, std::max(0, Width - Least - std::max(FirstIndent, RestIndent)));
    FirstIndent = std::min(FirstIndent, std::max(0, Width - Least - std::max(0, RightIndent)));
    RestIndent = std::min(RestIndent, std::max(0, Width - Least - std::max(0, RightIndent)));
  }
  if (Format.Numbering == PFN_BULLET) {
    Layout.BulletX = FirstIndent;
    const int32_t Room = std::max(FFonts->Pixels(Format.Offset), 2 * MarkFont.Face->Advance(0x2022));
    FirstIndent += std::max(Room, 1);
  }
  auto IndentOf = [&](size_t Line) { return Line == 0 ? FirstIndent : RestIndent; };
  auto Available = [&](size_t Line) -> int64_t {
    if (!FTarget.WordWrap) return Unlimited;
    return int64_t(std::max(1, Width - IndentOf(Line) - RightIndent)) * Unit;
  };
  auto TabAdvance = [&](int64_t X, size_t Line) -> int32_t {
    const int64_t Absolute = X + int64_t(IndentOf(Line)) * Unit;
    for (int32_t Tab : Format.Tabs) {
      const int64_t Stop = int64_t(FFonts->Pixels(Tab & 0x00FFFFFF)) * Unit;
      if (Stop > Absolute) return int32_t(Stop - Absolute);
    }
    const int64_t Step = std::max<int64_t>(Unit, int64_t(FFonts->Pixels(DefaultTabTwips)) * Unit);
    return int32_t((Absolute / Step + 1) * Step - Absolute);
  };

  // Lines.
  for (int32_t Start = 0;;) {
    const size_t LineNumber = Layout.Lines.size();
    const int64_t Limit = Available(LineNumber);
    int64_t X = 0;
    int32_t Position = Start;
    int32_t BreakAfter = -1;
    int32_t End = Count;
    bool Forced = false;
    while (Position < Count) {
      const char32_t Code = Text[size_t(Position)];
      if (Code == RichLineBreak) {
        End = Position + 1;
        Forced = true;
        break;
      }
      if (Code == U'\t') Layout.Advances[size_t(Position)] = TabAdvance(X, LineNumber);
      const int32_t Advance = Layout.Advances[size_t(Position)];
      if (!IsBlank(Code) && X + Advance > Limit && Position > Start) {
        if (BreakAfter > Start) {
          End = BreakAfter;
        } else {
          End = Position;
          while (End > Start + 1 && !ClusterStart[size_t(End)]) --End;
        }
        break;
      }
      X += Advance;
      ++Position;
      if (IsBlank(Code)) BreakAfter = Position;
    }
    TRichLine Line;
    Line.Start = Start;
    Line.End = End;
    Layout.Lines.push_back(std::move(Line));
    if (End >= Count) {
      // A line break at the very end opens an empty last line.
      if (Forced && End == Count) {
        TRichLine Empty;
        Empty.Start = Empty.End = Count;
        Layout.Lines.push_back(std::move(Empty));
      }
      break;
    }
    Start = End;
  }

  // Each line's pieces, heights and place.
  int32_t Top = FFonts->Pixels(Format.SpaceBefore);
  for (size_t LineNumber = 0; LineNumber < Layout.Lines.size(); ++LineNumber) {
    TRichLine& Line = Layout.Lines[LineNumber];
    int32_t ContentEnd = Line.End;
    if (ContentEnd > Line.Start && Text[size_t(ContentEnd - 1)] == RichLineBreak) --ContentEnd;
    while (ContentEnd > Line.Start && IsBlank(Text[size_t(ContentEnd - 1)])) --ContentEnd;

    int32_t Ascent = 0, Descent = 0;
    for (const TRichItem& Item : Layout.Items) {
      if (Item.End <= Line.Start || Item.Start >= std::max(Line.End, Line.Start + 1)) continue;
      const TRichFont& Font = FFonts->Font(FDocument.Format(Item.Format));
      Ascent = std::max(Ascent, Font.Ascent);
      Descent = std::max(Descent, Font.Descent);
    }
    if (Ascent + Descent == 0) {
      Ascent = MarkFont.Ascent;
      Descent = MarkFont.Descent;
    }
    const int32_t Natural = Ascent + Descent;
    int32_t Height = Natural;
    switch (Format.LineSpacingRule) {
      case 1:
        Height = Natural * 3 / 2;
        break;
      case 2:
        Height = Natural * 2;
        break;
      case 3:
        Height = std::max(Natural, FFonts->Pixels(Format.LineSpacing));
        break;
      case 4:
        Height = std::max(1, FFonts->Pixels(Format.LineSpacing));
        break;
      case 5:
        Height = std::max(1, int32_t(int64_t(Natural) * Format.LineSpacing / 20));
        break;
      default:
        break;
    }
    Line.Top = Top;
    Line.Height = Height;
    Line.Ascent = Height - Descent;
    Top += Height;

    int64_t ContentWidth = 0;
    int Blanks = 0;
    for (int32_t Position = Line.Start; Position < ContentEnd; ++Position) {
      ContentWidth += Layout.Advances[size_t(Position)];
      if (Text[size_t(Position)] == U' ') ++Blanks;
    }
    const int64_t Room = FTarget.WordWrap ? Available(LineNumber) : ContentWidth;
    const bool RightToLeft = Layout.Level & 1;
    const bool LastOfParagraph = LineNumber + 1 == Layout.Lines.size() ||
                                 (Line.End > Line.Start && Text[size_t(Line.End - 1)] == RichLineBreak);
    int64_t Offset = 0;
    switch (Format.Alignment) {
      case PFA_RIGHT:
        Offset = RightToLeft ? 0 : Room - ContentWidth;
        break;
      case PFA_CENTER:
        Offset = (Room - ContentWidth) / 2;
        break;
      case PFA_JUSTIFY:
        Offset = RightToLeft ? Room - ContentWidth : 0;
        if (!LastOfParagraph && Blanks > 0 && Room > ContentWidth) {
          Line.BlankExtra = int32_t((Room - ContentWidth) / Blanks);
          Offset = 0;
          ContentWidth += int64_t(Line.BlankExtra) * Blanks;
        }
        break;
      default:
        Offset = RightToLeft ? Room - ContentWidth : 0;
        break;
    }
    Offset = std::max<int64_t>(Offset, 0);
    Line.Left = (RightToLeft ? RightIndent : IndentOf(LineNumber)) + RoundUnits(Offset);
    Line.Width = RoundUnits(ContentWidth);

    // Pieces in logical order, then in visual order.
    std::vector<TRichSegment> Pieces;
    std::vector<uint8_t> PieceLevels;
    for (int ItemIndex = 0; ItemIndex < int(Layout.Items.size()); ++ItemIndex) {
      const TRichItem& Item = Layout.Items[size_t(ItemIndex)];
      const int32_t From = std::max(Item.Start, Line.Start), To = std::min(Item.End, Line.End);
      if (From >= To) continue;
      // Blanks at the end of the line read in the paragraph's direction.
      const int32_t Split = std::clamp(ContentEnd, From, To);
      for (const auto& [A, B, Level] :
           {std::tuple{From, Split, Item.Level}, std::tuple{Split, To, Layout.Level}}) {
        if (A >= B) continue;
        TRichSegment Piece;
        Piece.Start = A;
        Piece.End = B;
        Piece.Item = ItemIndex;
        Piece.Level = Level;
        for (int32_t Position = A; Position < B; ++Position)
          Piece.Width +=
              Layout.Advances[size_t(Position)] + (Text[size_t(Position)] == U' ' ? Line.BlankExtra : 0);
        Pieces.push_back(Piece);
        PieceLevels.push_back(Level);
      }
    }
    int32_t X = 0;
    for (int Logical : BidiVisualOrder(PieceLevels)) {
      TRichSegment Piece = Pieces[size_t(Logical)];
      Piece.X = X;
      X += Piece.Width;
      Line.Segments.push_back(Piece);
    }
    FMaxWidth = std::max(FMaxWidth, Line.Left + RoundUnits(X) + RightIndent);
  }
  Layout.Height = Top + FFonts->Pixels(Format.SpaceAfter);

  TRichParagraphLayout& Slot = FParagraphs[size_t(Index)];
  if (!Slot.Valid) --FUnlaid;
  // The tops and line starts after this paragraph follow from its height and line count: a
  // change makes every one from the next paragraph's on stale (valid up to this one's own).
  if (Slot.Height != Layout.Height) FTopsValid = std::min(FTopsValid, Index);
  if (!Slot.Valid || Slot.Lines.size() != Layout.Lines.size())
    FLineStartsValid = std::min(FLineStartsValid, Index);
  Slot = std::move(Layout);
}

const TRichParagraphLayout& TRichLayout::Paragraph(int Index) {
  Index = std::clamp(Index, 0, int(FParagraphs.size()) - 1);
  if (!FParagraphs[size_t(Index)].Valid) LayOut(Index);
  return FParagraphs[size_t(Index)];
}

// ---- vertical positions --------------------------------------------------------------------------

void TRichLayout::UpdateTops() {
  const int Count = int(FParagraphs.size());
  if (FTopsValid >= Count && int(FTops.size()) == Count + 1) return;
  FTops.resize(size_t(Count) + 1);
  int Index = std::min(FTopsValid, Count);
  if (Index == 0) FTops[0] = 0;
  for (; Index < Count; ++Index)
    FTops[size_t(Index) + 1] = FTops[size_t(Index)] + FParagraphs[size_t(Index)].Height;
  FTopsValid = Count;
}

int32_t TRichLayout::ParagraphTop(int Index) {
  UpdateTops();
  return FTops[size_t(std::clamp(Index, 0, int(FParagraphs.size())))];
}

int32_t TRichLayout::Height() {
  UpdateTops();
  return FTops.back();
}

int TRichLayout::ParagraphAtY(int32_t Y) {
  UpdateTops();
  const auto Found = std::upper_bound(FTops.begin(), FTops.end() - 1, Y);
  return std::clamp(int(Found - FTops.begin()) - 1, 0, int(FParagraphs.size()) - 1);
}

void TRichLayout::EnsureLaidOut(int32_t Bottom) {
  // Laying out changes the heights, so the paragraph at Bottom is looked for again each time. A
  // forgotten paragraph's height is exact already.
  for (int Index = 0; Index < int(FParagraphs.size()); ++Index) {
    const TRichParagraphLayout& Paragraph = FParagraphs[size_t(Index)];
    if (!Paragraph.Valid && !Paragraph.Forgotten) LayOut(Index);
    if (ParagraphTop(Index + 1) >= Bottom) break;
  }
}

void TRichLayout::ForgetBefore(int Index) {
  Index = std::clamp(Index, 0, int(FParagraphs.size()));
  for (int Each = 0; Each < Index; ++Each) {
    TRichParagraphLayout& Paragraph = FParagraphs[size_t(Each)];
    if (!Paragraph.Valid) continue;
    TRichParagraphLayout Kept;
    Kept.Forgotten = true;
    Kept.Height = Paragraph.Height;
    Kept.Level = Paragraph.Level;
    Paragraph = std::move(Kept);
    ++FUnlaid;
    FLineStartsValid = std::min(FLineStartsValid, Each);
  }
}

void TRichLayout::EnsureAll() {
  if (FUnlaid == 0) return;
  for (int Index = 0; Index < int(FParagraphs.size()); ++Index)
    if (!FParagraphs[size_t(Index)].Valid) LayOut(Index);
}

// ---- display lines -------------------------------------------------------------------------------

void TRichLayout::UpdateLineStarts() {
  EnsureAll();
  const int Count = int(FParagraphs.size());
  if (FLineStartsValid >= Count && int(FLineStarts.size()) == Count + 1) return;
  FLineStarts.resize(size_t(Count) + 1);
  int Index = std::min(FLineStartsValid, Count);
  if (Index == 0) FLineStarts[0] = 0;
  for (; Index < Count; ++Index)
    FLineStarts[size_t(Index) + 1] =
        FLineStarts[size_t(Index)] + int(FParagraphs[size_t(Index)].Lines.size());
  FLineStartsValid = Count;
}

int TRichLayout::LineCount() {
  UpdateLineStarts();
  return FLineStarts.back();
}

namespace {

int LineInParagraph(const TRichParagraphLayout& Layout, int32_t Offset) {
  int Line = 0;
  while (Line + 1 < int(Layout.Lines.size()) && Layout.Lines[size_t(Line) + 1].Start <= Offset) ++Line;
  return Line;
}

}  // namespace

int TRichLayout::LineFromChar(int32_t Position) {
  UpdateLineStarts();
  const int Index = FDocument.ParagraphAt(Position);
  const int32_t Offset = Position - FDocument.ParagraphStart(Index);
  return FLineStarts[size_t(Index)] + LineInParagraph(FParagraphs[size_t(Index)], Offset);
}

int32_t TRichLayout::LineIndex(int Line) {
  UpdateLineStarts();
  if (Line < 0 || Line >= FLineStarts.back()) return -1;
  const int Index =
      int(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Line) - FLineStarts.begin()) - 1;
  return FDocument.ParagraphStart(Index) +
         FParagraphs[size_t(Index)].Lines[size_t(Line - FLineStarts[size_t(Index)])].Start;
}

int32_t TRichLayout::LineLength(int Line) {
  UpdateLineStarts();
  if (Line < 0 || Line >= FLineStarts.back()) return 0;
  const int Index =
      int(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Line) - FLineStarts.begin()) - 1;
  const TRichLine& Found = FParagraphs[size_t(Index)].Lines[size_t(Line - FLineStarts[size_t(Index)])];
  return Found.End - Found.Start;
}

int32_t TRichLayout::LineTop(int Line) {
  UpdateLineStarts();
  Line = std::clamp(Line, 0, FLineStarts.back() - 1);
  const int Index =
      int(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Line) - FLineStarts.begin()) - 1;
  return ParagraphTop(Index) +
         FParagraphs[size_t(Index)].Lines[size_t(Line - FLineStarts[size_t(Index)])].Top;
}

int32_t TRichLayout::LineHeight(int Line) {
  UpdateLineStarts();
  Line = std::clamp(Line, 0, FLineStarts.back() - 1);
  const int Index =
      int(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Line) - FLineStarts.begin()) - 1;
  return FParagraphs[size_t(Index)].Lines[size_t(Line - FLineStarts[size_t(Index)])].Height;
}

// ---- positions -----------------------------------------------------------------------------------

int32_t TRichLayout::XOfOffset(int Index, const TRichLine& Line, int32_t Offset) {
  if (Line.Segments.empty()) return 0;
  const TRichParagraphLayout& Layout = Paragraph(Index);
  const std::u32string& Chars = FDocument.Paragraph(Index).Text;
  for (const TRichSegment& Segment : Line.Segments) {
    if (Offset >= Segment.Start && Offset < Segment.End) {
      int64_t Before = 0;
      for (int32_t Position = Segment.Start; Position < Offset; ++Position)
        Before += Layout.Advances[size_t(Position)] + (Chars[size_t(Position)] == U' ' ? Line.BlankExtra : 0);
      return (Segment.Level & 1) ? Segment.X + Segment.Width - int32_t(Before) : Segment.X + int32_t(Before);
    }
  }
  // Past the line's last character: after the logically last piece, in its direction.
  const TRichSegment* Last = &Line.Segments.front();
  for (const TRichSegment& Segment : Line.Segments)
    if (Segment.End > Last->End) Last = &Segment;
  return (Last->Level & 1) ? Last->X : Last->X + Last->Width;
}

int32_t TRichLayout::OffsetAtX(int Index, const TRichLine& Line, int32_t X) {
  const TRichParagraphLayout& Layout = Paragraph(Index);
  const std::u32string& Chars = FDocument.Paragraph(Index).Text;
  if (Line.Segments.empty()) return Line.Start;
  const int64_t Local = int64_t(X - Line.Left) * Unit;
  const TRichSegment* Chosen = &Line.Segments.back();
  bool Before = false;
  if (Local < Line.Segments.front().X) {
    Chosen = &Line.Segments.front();
    Before = true;
  } else {
    for (const TRichSegment& Segment : Line.Segments)
      if (Local < int64_t(Segment.X) + Segment.Width) {
        Chosen = &Segment;
        break;
      }
  }
  const bool RightToLeft = Chosen->Level & 1;
  int32_t Result;
  if (Before) {
    Result = RightToLeft ? Chosen->End : Chosen->Start;
  } else {
    // Distance into the piece along its own direction; the nearer edge of a character wins.
    const int64_t Along = RightToLeft ? int64_t(Chosen->X) + Chosen->Width - Local : Local - Chosen->X;
    Result = Chosen->End;
    int64_t Sum = 0;
    for (int32_t Position = Chosen->Start; Position < Chosen->End; ++Position) {
      const int32_t Advance =
          Layout.Advances[size_t(Position)] + (Chars[size_t(Position)] == U' ' ? Line.BlankExtra : 0);
      if (Along < Sum + Advance / 2) {
        Result = Position;
        break;
      }
      Sum += Advance;
    }
  }
  // A wrapped line keeps the caret on itself: its end belongs to the next line.
  const bool LastLine = &Line == &Layout.Lines.back();
  int32_t Highest = Line.End;
  if (Line.End > Line.Start && (!LastLine || Chars[size_t(Line.End - 1)] == RichLineBreak))
    Highest = Line.End - 1;
  return std::clamp(Result, Line.Start, Highest);
}

POINT TRichLayout::PointFromChar(int32_t Position, int32_t* Height) {
  Position = std::clamp(Position, 0, FDocument.TextLength());
  const int Index = FDocument.ParagraphAt(Position);
  const TRichParagraphLayout& Layout = Paragraph(Index);
  const int32_t Offset = Position - FDocument.ParagraphStart(Index);
  const TRichLine& Line = Layout.Lines[size_t(LineInParagraph(Layout, Offset))];
  if (Height) *Height = Line.Height;
  return POINT{Line.Left + RoundUnits(XOfOffset(Index, Line, Offset)), ParagraphTop(Index) + Line.Top};
}

int32_t TRichLayout::CharFromPoint(int32_t X, int32_t Y) {
  EnsureLaidOut(Y + 1);
  const int Index = ParagraphAtY(Y);
  const TRichParagraphLayout& Layout = Paragraph(Index);
  const int32_t Local = Y - ParagraphTop(Index);
  int Line = 0;
  while (Line + 1 < int(Layout.Lines.size()) && Layout.Lines[size_t(Line) + 1].Top <= Local) ++Line;
  return FDocument.ParagraphStart(Index) + OffsetAtX(Index, Layout.Lines[size_t(Line)], X);
}
