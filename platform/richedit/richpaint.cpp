#include "platform/richedit/richpaint.h"

#include <algorithm>

#include "platform/gdi/brush.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/glyphrun.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/shapes.h"

namespace {

constexpr int32_t Unit = 64;

int32_t Pixel(int64_t Value) {
  return int32_t(Value >= 0 ? (Value + Unit / 2) / Unit : -((-Value + Unit / 2) / Unit));
}

void Fill(HDC DC, RECT Rect, COLORREF Color, const RECT& Clip) {
  RECT Visible{};
  if (!IntersectRect(&Visible, &Rect, &Clip)) return;
  HBRUSH Brush = CreateSolidBrush(Color);
  FillRect(DC, &Visible, Brush);
  DeleteObject(Brush);
}

bool Inside(const std::vector<std::pair<int32_t, int32_t>>& Ranges, int32_t Offset) {
  for (const auto& [From, To] : Ranges)
    if (Offset >= From && Offset < To) return true;
  return false;
}

struct TLineContext {
  TRichLayout& Layout;
  const TRichPaintRequest& Request;
  const TRichDocument& Document;
  const TRichParagraphLayout& Paragraph;
  const std::u32string& Text;
  int32_t ParagraphStart;
  const std::vector<std::pair<int32_t, int32_t>>& Links;  // paragraph offsets
};

bool Selected(const TLineContext& Context, int32_t Offset) {
  const int32_t Position = Context.ParagraphStart + Offset;
  return Position >= Context.Request.SelStart && Position < Context.Request.SelEnd;
}

void DrawLine(const TLineContext& Context, const TRichLine& Line, int32_t Top, bool FirstLine) {
  const TRichPaintRequest& Request = Context.Request;
  const RECT& Clip = Request.Clip;
  const int32_t LineTop = Request.Origin.y + Top;
  const int32_t Baseline = LineTop + Line.Ascent;
  const int64_t LineX = int64_t(Request.Origin.x + Line.Left) * Unit;
  std::vector<int64_t> Left, Right;  // each character's edges in the piece drawn
  std::vector<TPlacedGlyph> Normal, Highlighted, Linked;

  for (const TRichSegment& Segment : Line.Segments) {
    const TRichItem& Item = Context.Paragraph.Items[size_t(Segment.Item)];
    const TRichCharFormat& Format = Context.Document.Format(Item.Format);
    const TRichFont& Font = Context.Layout.Fonts().Font(Format);
    const bool RightToLeft = Segment.Level & 1;
    const int32_t Count = Segment.End - Segment.Start;
    Left.assign(size_t(Count), 0);
    Right.assign(size_t(Count), 0);
    int64_t Edge = RightToLeft ? LineX + Segment.X + Segment.Width : LineX + Segment.X;
    for (int32_t Index = 0; Index < Count; ++Index) {
      const int32_t Offset = Segment.Start + Index;
      const int64_t Advance = Context.Paragraph.Advances[size_t(Offset)] +
                              (Context.Text[size_t(Offset)] == U' ' ? Line.BlankExtra : 0);
      if (RightToLeft) {
        Right[size_t(Index)] = Edge;
        Edge -= Advance;
        Left[size_t(Index)] = Edge;
      } else {
        Left[size_t(Index)] = Edge;
        Edge += Advance;
        Right[size_t(Index)] = Edge;
      }
    }
    const RECT Band{Pixel(LineX + Segment.X), LineTop, Pixel(LineX + Segment.X + Segment.Width),
                    LineTop + Line.Height};
    if (!(Format.Effects & CFE_AUTOBACKCOLOR)) Fill(Request.DC, Band, Format.BackColor, Clip);
    for (int32_t Index = 0; Index < Count; ++Index)
      if (Selected(Context, Segment.Start + Index))
        Fill(Request.DC,
             RECT{Pixel(Left[size_t(Index)]), LineTop, Pixel(Right[size_t(Index)]), LineTop + Line.Height},
             Request.HighlightColor, Clip);

    const COLORREF Color = (Format.Effects & CFE_AUTOCOLOR) ? Request.TextColor : Format.Color;
    if (Item.Face) {
      Normal.clear();
      Highlighted.clear();
      Linked.clear();
      int64_t Pen = LineX + Segment.X;
      for (const TRichShapedGlyph& Glyph : Item.Glyphs) {
        if (Glyph.Cluster < Segment.Start || Glyph.Cluster >= Segment.End) continue;
        const TPlacedGlyph Placed{Glyph.Index, Pixel(Pen + Glyph.OffsetX),
                                  Baseline - Font.Shift - Pixel(Glyph.OffsetY)};
        Pen += Glyph.Advance + (Context.Text[size_t(Glyph.Cluster)] == U' ' ? Line.BlankExtra : 0);
        if (Selected(Context, Glyph.Cluster))
          Highlighted.push_back(Placed);
        else if (Inside(Context.Links, Glyph.Cluster))
          Linked.push_back(Placed);
        else
          Normal.push_back(Placed);
      }
      DrawPlacedGlyphs(Request.DC, *Item.Face, Normal.data(), Normal.size(), Color, &Clip);
      DrawPlacedGlyphs(Request.DC, *Item.Face, Linked.data(), Linked.size(), RichLinkColor, &Clip);
      DrawPlacedGlyphs(Request.DC, *Item.Face, Highlighted.data(), Highlighted.size(),
                       Request.HighlightTextColor, &Clip);
    }

    // Underlines (links have one) and strike-outs, under each character that has them.
    for (int32_t Index = 0; Index < Count; ++Index) {
      const int32_t Offset = Segment.Start + Index;
      if (Context.Text[size_t(Offset)] == RichLineBreak) continue;
      const bool Link = Inside(Context.Links, Offset);
      const COLORREF LineColor = Selected(Context, Offset) ? Request.HighlightTextColor
                                 : Link                    ? RichLinkColor
                                                           : Color;
      const int32_t X0 = Pixel(Left[size_t(Index)]), X1 = Pixel(Right[size_t(Index)]);
      if ((Format.Effects & CFE_UNDERLINE) || Link) {
        const int32_t Y = Baseline - Font.Shift + Font.UnderlinePosition;
        Fill(Request.DC, RECT{X0, Y, X1, Y + Font.UnderlineThickness}, LineColor, Clip);
      }
      if (Format.Effects & CFE_STRIKEOUT) {
        const int32_t Y = Baseline - Font.Shift - Font.StrikeoutPosition;
        Fill(Request.DC, RECT{X0, Y, X1, Y + Font.StrikeoutThickness}, LineColor, Clip);
      }
    }
  }

  // A selected paragraph end shows as a small block after the line.
  const bool LastLine = &Line == &Context.Paragraph.Lines.back();
  if (LastLine && Selected(Context, int32_t(Context.Text.size()))) {
    const TRichFont& Font = Context.Layout.Fonts().Font(Context.Document.Format(
        Context.Document.Paragraph(Context.Document.ParagraphAt(Context.ParagraphStart)).Runs.back().Format));
    const bool RightToLeft = Context.Paragraph.Level & 1;
    const int32_t Width = std::max(2, Font.AverageWidth / 2);
    int64_t End = LineX;
    for (const TRichSegment& Segment : Line.Segments)
      End = std::max<int64_t>(End, LineX + Segment.X + Segment.Width);
    const int32_t X = RightToLeft ? Request.Origin.x + Line.Left - Width : Pixel(End);
    Fill(Request.DC, RECT{X, LineTop, X + Width, LineTop + Line.Height}, Request.HighlightColor, Clip);
  }

  if (FirstLine && Context.Paragraph.BulletX >= 0) {
    const TRichCharFormat& MarkFormat = Context.Document.Format(
        Context.Document.Paragraph(Context.Document.ParagraphAt(Context.ParagraphStart)).Runs.back().Format);
    const TRichFont& Font = Context.Layout.Fonts().Font(MarkFormat);
    TFontInstance* Face = Font.Face;
    std::vector<TRichShapedGlyph> Glyphs;
    RichShape(*Face, U"\u2022", 0, 1, false, Glyphs);
    int64_t Pen = int64_t(Request.Origin.x + Context.Paragraph.BulletX) * Unit;
    std::vector<TPlacedGlyph> Placed;
    for (const TRichShapedGlyph& Glyph : Glyphs) {
      Placed.push_back(TPlacedGlyph{Glyph.Index, Pixel(Pen + Glyph.OffsetX), Baseline});
      Pen += Glyph.Advance;
    }
    const COLORREF Color = (MarkFormat.Effects & CFE_AUTOCOLOR) ? Request.TextColor : MarkFormat.Color;
    DrawPlacedGlyphs(Request.DC, *Face, Placed.data(), Placed.size(), Color, &Clip);
  }
}

}  // namespace

int32_t PaintRich(TRichLayout& Layout, const TRichPaintRequest& Request) {
  const TRichDocument& Document = Layout.Document();
  if (Request.FillBackground && Request.DC) Fill(Request.DC, Request.Clip, Request.Background, Request.Clip);
  Layout.EnsureLaidOut(Request.Bottom);
  bool Drew = false;
  const int First = std::max(Layout.ParagraphAtY(Request.Top), Document.ParagraphAt(Request.MinChar));
  for (int Index = First; Index < Document.ParagraphCount(); ++Index) {
    const int32_t ParagraphTop = Layout.ParagraphTop(Index);
    const int32_t ParagraphStart = Document.ParagraphStart(Index);
    if (ParagraphTop >= Request.Bottom) return ParagraphStart;
    if (Request.PageBreaks && Drew && (Document.Paragraph(Index).Format.Effects & PFE_PAGEBREAKBEFORE))
      return ParagraphStart;
    const TRichParagraphLayout& Paragraph = Layout.Paragraph(Index);
    const std::vector<std::pair<int32_t, int32_t>> Links = Request.Links
                                                               ? Request.Links(Request.LinkContext, Index)
                                                               : std::vector<std::pair<int32_t, int32_t>>{};
    const TLineContext Context{Layout,         Request, Document, Paragraph, Document.Paragraph(Index).Text,
                               ParagraphStart, Links};
    for (size_t Line = 0; Line < Paragraph.Lines.size(); ++Line) {
      const TRichLine& Current = Paragraph.Lines[Line];
      const int32_t LineStart = ParagraphStart + Current.Start;
      if (ParagraphStart + std::max(Current.End, Current.Start + 1) <= Request.MinChar) continue;
      if (LineStart >= Request.MaxChar) return LineStart;
      const int32_t Top = ParagraphTop + Current.Top;
      const int32_t Bottom = Top + Current.Height;
      if (Bottom <= Request.Top) continue;
      // A line that does not fit waits for the next page, unless nothing fitted at all (a line
      // taller than the page goes out cut rather than never).
      if (Top >= Request.Bottom || (Request.WholeLines && Bottom > Request.Bottom && Drew)) return LineStart;
      // Without a device context the lines are only measured.
      if (Request.DC) DrawLine(Context, Current, Top, Line == 0);
      Drew = true;
    }
  }
  return Document.TextLength();
}
