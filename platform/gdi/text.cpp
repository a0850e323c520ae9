/*
 * Measures and draws UTF-8 text for the ANSI text calls, with Arabic letters shaped and
 * right-to-left runs shown in visual order. Each call decodes the bytes into characters and turns
 * them into per-character advances, through ComputeAdvances or the layout's own measure. When
 * drawing, a run is moved into visual order only after its width and background are fixed, so it
 * keeps its place. Every call holds the font engine lock while it uses the font instance, and
 * ExtTextOutA and TextExtent share one reused advance buffer per thread. The blank extra that
 * SetTextJustification stores is applied only by ExtTextOutA, and only when the caller passes no
 * advances.
 */
#include "platform/gdi/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/arabicforms.h"
#include "platform/gdi/bidi.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fontengine.h"
#include "platform/gdi/textrender.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr char32_t BreakChar = U' ';

// The text's characters, Arabic letters already in the forms their neighbours give them (measured
// and drawn alike, so a field's caret places match what is shown).
std::u32string Decode(LPCSTR Text, size_t Count) {
  // A null Text or a zero Count gives an empty string.
  if (Text == nullptr || Count == 0) return {};
  std::u32string Codes = Utf8ToUtf32(std::string_view(Text, Count));
  ToArabicPresentationForms(Codes);
  return Codes;
}

// The advances of a string as the DC draws it: the font's advances plus the character extra,
// plus the justification extra on blanks when Justify is set, or the caller's own advances.
void ComputeAdvances(const TDCState& State, TFontInstance& Instance, std::u32string_view Text, const INT* Dx,
                     bool Justify, std::vector<int>& Advances) {
  Advances.resize(Text.size());
  if (Dx) {
    // The caller's advances are used as they are, one per decoded character, so Dx must hold at
    // least that many; no extra is added to them.
    for (size_t Index = 0; Index < Text.size(); ++Index) Advances[Index] = Dx[Index];
    return;
  }
  const bool Spread = Justify && State.BreakCount > 0 && State.BreakExtra != 0;
  // The blank extra is split evenly, and the remainder is given one unit at a time to the first
  // blanks: BreakExtra = 10 over 3 blanks gives 4, 3, 3, and -10 gives -4, -3, -3.
  const int Share = Spread ? State.BreakExtra / State.BreakCount : 0;
  const int Remainder = Spread ? State.BreakExtra % State.BreakCount : 0;
  int Breaks = 0;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    char32_t Code = Text[Index];
    int Advance = Instance.Advance(Code);
    // Control codes keep the font's advance but get no character extra.
    if (!IsControlCode(Code)) Advance += State.CharacterExtra;
    if (Spread && Code == BreakChar) {
      Advance += Share;
      if (Breaks < std::abs(Remainder)) Advance += Remainder > 0 ? 1 : -1;
      ++Breaks;
    }
    Advances[Index] = Advance;
  }
}

// The total advance, kept inside int range whatever advances a caller passes.
int Sum(const std::vector<int>& Values) {
  int64_t Total = 0;
  for (int Value : Values) Total += Value;
  // The sum is taken in 64 bits and clamped to plus or minus 2^30, so a large Dx cannot overflow
  // int.
  return int(std::clamp<int64_t>(Total, -(int64_t(1) << 30), int64_t(1) << 30));
}

// Hebrew and Arabic are stored first letter first but read from the right: a run holding any is
// drawn in visual order, every character with its own advance, so the run keeps its width. A
// character of no advance (a mark over the letter before it) stays with its letter. A run with
// no right-to-left letter is drawn as it is stored. Brackets inside right-to-left text show
// their mirror images.
void ToVisualOrder(std::u32string& Codes, std::vector<int>& Advances, bool RightToLeftReading,
                   std::vector<int>* Order = nullptr) {
  // Text with no right-to-left letter comes back unchanged, and Order is left as it was.
  if (std::none_of(Codes.begin(), Codes.end(), IsRightToLeftChar)) return;
  std::vector<uint8_t> Levels;
  BidiLevels(Codes, RightToLeftReading ? 1 : 0, Levels);
  std::vector<size_t> Starts;
  std::vector<uint8_t> ClusterLevels;
  for (size_t Index = 0; Index < Codes.size(); ++Index) {
    // A non-control character with zero advance joins the cluster before it and takes that
    // cluster's level; the first character always starts a cluster.
    if (Index > 0 && Advances[Index] == 0 && !IsControlCode(Codes[Index])) continue;
    Starts.push_back(Index);
    ClusterLevels.push_back(Levels[Index]);
  }
  Starts.push_back(Codes.size());
  std::u32string VisualCodes;
  std::vector<int> VisualAdvances;
  VisualCodes.reserve(Codes.size());
  VisualAdvances.reserve(Codes.size());
  if (Order) Order->clear();
  // BidiVisualOrder returns cluster numbers in the order they are shown; Starts has one more entry
  // than there are clusters, so Starts[Cluster + 1] is always the cluster's end.
  for (int Cluster : BidiVisualOrder(ClusterLevels)) {
    const size_t First = Starts[size_t(Cluster)], Last = Starts[size_t(Cluster) + 1];
    // The fonts place a right-to-left letter's marks from the letter's left edge: the marks go in
    // before their letter, at the pen position the letter starts from.
    for (size_t Step = First; Step < Last; ++Step) {
      // An odd-level cluster is copied back to front, so a letter L with a mark M, stored as L M,
      // comes out as M L.
      const size_t Index = ClusterLevels[size_t(Cluster)] & 1 ? First + Last - 1 - Step : Step;
      // Order maps each shown position to the stored index it came from, and DrawTextExA uses it
      // to find the access key.
      if (Order) Order->push_back(int(Index));
      // A bracket read from the right faces the other way.
      VisualCodes.push_back(Levels[Index] & 1 ? BidiMirrored(Codes[Index]) : Codes[Index]);
      VisualAdvances.push_back(Advances[Index]);
    }
  }
  Codes = std::move(VisualCodes);
  Advances = std::move(VisualAdvances);
}

std::vector<int>& AdvanceBuffer() {
  thread_local std::vector<int> Buffer;
  return Buffer;
}

BOOL TextExtent(HDC DC, LPCSTR Text, int Count, int MaxExtent, LPINT Fit, LPINT Dx, LPSIZE Size) {
  if (Count < 0 || (Text == nullptr && Count > 0)) return FALSE;
  TDC* Context = GdiGetDC(DC);
  TGdiFont* Font = GdiSelectedFont(DC);
  if (Context == nullptr || Font == nullptr) return FALSE;
  std::lock_guard Lock(TFontInstance::EngineLock());
  TFontInstance& Instance = Font->Instance();
  std::u32string Codes = Decode(Text, size_t(Count));
  std::vector<int>& Advances = AdvanceBuffer();
  ComputeAdvances(Context->State(), Instance, Codes, nullptr, false, Advances);
  int Total = 0;
  int Fitting = 0;
  // Dx receives running totals rather than single advances. Fit counts characters up to the last
  // one whose running total is within MaxExtent, so with non-negative advances it is the length of
  // the prefix that fits. All counts are in decoded characters, not bytes.
  for (size_t Index = 0; Index < Codes.size(); ++Index) {
    Total += Advances[Index];
    if (Dx) Dx[Index] = Total;
    if (Total <= MaxExtent) Fitting = int(Index) + 1;
  }
  if (Fit) *Fit = Fitting;
  if (Size) {
    Size->cx = Total;
    // The height is the font's line height, even for empty text.
    Size->cy = Instance.Metrics().Height;
  }
  return TRUE;
}

}  // namespace

BOOL ExtTextOutA(HDC DC, int X, int Y, UINT Options, const RECT* Rect, LPCSTR Text, UINT Count,
                 const INT* Dx) {
  TDC* Context = GdiGetDC(DC);
  TGdiFont* Font = GdiSelectedFont(DC);
  if (Context == nullptr || Font == nullptr) return FALSE;
  if (Text == nullptr && Count > 0) return FALSE;
  std::lock_guard Lock(TFontInstance::EngineLock());
  TDCState& State = Context->State();
  TFontInstance& Instance = Font->Instance();
  const TFontMetrics& Metrics = Instance.Metrics();

  std::u32string Codes = Decode(Text, Count);
  std::vector<int>& Advances = AdvanceBuffer();
  ComputeAdvances(State, Instance, Codes, Dx, true, Advances);
  const int Width = Sum(Advances);

  const UINT Align = State.TextAlign;
  const bool UpdateCP = (Align & TA_UPDATECP) != 0;
  POINT Reference = UpdateCP ? State.CurrentPosition : POINT{X, Y};
  POINT Device = Context->LogicalToDevice(Reference);
  // The horizontal offset from the reference point uses masking, because TA_CENTER shares bits
  // with TA_RIGHT and the masked value tells left, centre and right apart; a centred string 100
  // units wide starts 50 to the left.
  int U0 = 0;
  if ((Align & TA_CENTER) == TA_CENTER)
    U0 = -Width / 2;
  else if ((Align & TA_CENTER) == TA_RIGHT)
    U0 = -Width;
  // With top alignment the baseline sits one ascent below the reference, with baseline alignment
  // on it, and with bottom alignment one descent above it.
  int V0 = Metrics.Ascent;
  if ((Align & TA_BASELINE) == TA_BASELINE)
    V0 = 0;
  else if ((Align & TA_BASELINE) == TA_BOTTOM)
    V0 = -Metrics.Descent;
  // The offsets apply in the font's rotated frame, so an angled string turns about the reference
  // point.
  TTextFrame Frame = TTextFrame::ForAngle(Font->Angle(), Device.x, Device.y).Moved(U0, V0);

  RECT DeviceRect{};
  if (Rect) DeviceRect = Context->LogicalToDevice(*Rect);
  const RECT* Clip = (Rect && (Options & ETO_CLIPPED)) ? &DeviceRect : nullptr;
  // The rectangle is filled whether or not there is any text.
  if (Rect && (Options & ETO_OPAQUE))
    Context->FillSolidRect(DeviceRect, Context->ResolveColor(State.BkColor));
  if (!Codes.empty()) {
    // The cell is filled before reordering, and reordering keeps the width, so the fill still
    // matches the text.
    if (State.BkMode == OPAQUE)
      FillTextCell(*Context, *Font, Frame, Width, Context->ResolveColor(State.BkColor), Clip);
    TRunDecoration Decoration;
    Decoration.Underline = Font->LogFont().lfUnderline != 0;
    Decoration.StrikeOut = Font->LogFont().lfStrikeOut != 0;
    ToVisualOrder(Codes, Advances, (Options & ETO_RTLREADING) != 0);
    RenderTextRun(*Context, *Font, Frame, Codes, Advances.data(), true, Decoration,
                  Context->ResolveColor(State.TextColor), Clip);
  }

  if (UpdateCP) {
    int Move = 0;
    // Left alignment moves the current position past the text, right alignment moves it back by
    // the width, and centred text leaves it in place; the move follows the font's angle and is
    // rounded.
    if ((Align & TA_CENTER) == TA_LEFT)
      Move = Width;
    else if ((Align & TA_CENTER) == TA_RIGHT)
      Move = -Width;
    TTextFrame Step = TTextFrame::ForAngle(Font->Angle(), 0, 0);
    State.CurrentPosition.x += LONG(std::lround(Step.X(Move, 0)));
    State.CurrentPosition.y += LONG(std::lround(Step.Y(Move, 0)));
  }
  return TRUE;
}

BOOL TextOutA(HDC DC, int X, int Y, LPCSTR Text, int Count) {
  if (Count < 0) return FALSE;
  return ExtTextOutA(DC, X, Y, 0, nullptr, Text, UINT(Count), nullptr);
}

int DrawTextExA(HDC DC, LPCSTR Text, int Count, LPRECT Rect, UINT Format, LPDRAWTEXTPARAMS Params) {
  if (Rect == nullptr) return 0;
  TDC* Context = GdiGetDC(DC);
  TGdiFont* Font = GdiSelectedFont(DC);
  if (Context == nullptr || Font == nullptr) return 0;
  // A null Text becomes empty before the length check, so strlen only ever sees a non-null string;
  // a negative Count means Text ends at its first zero byte.
  if (Text == nullptr) Count = 0;
  if (Count < 0) Count = int(std::strlen(Text));
  std::lock_guard Lock(TFontInstance::EngineLock());
  TDCState& State = Context->State();
  TFontInstance& Instance = Font->Instance();
  const TFontMetrics& Metrics = Instance.Metrics();
  std::u32string Codes = Decode(Text, size_t(Count));

  TTextMeasure Measure;
  const int Extra = State.CharacterExtra;
  // In the layout's measure control codes are zero wide, unlike in ComputeAdvances, and no
  // justification extra is added.
  Measure.CharWidth = [&Instance, Extra](char32_t Code) {
    return IsControlCode(Code) ? 0 : Instance.Advance(Code) + Extra;
  };
  Measure.Height = Metrics.Height;
  Measure.ExternalLeading = Metrics.ExternalLeading;
  Measure.AveCharWidth = Metrics.AveCharWidth;
  TTextLayoutParams LayoutParams;
  if (Params) {
    LayoutParams.TabLength = Params->iTabLength;
    LayoutParams.LeftMargin = Params->iLeftMargin;
    LayoutParams.RightMargin = Params->iRightMargin;
  }
  TTextLayout Layout = LayoutText(Codes, *Rect, Format, Measure, LayoutParams);
  if (Params) Params->uiLengthDrawn = UINT(Layout.LengthDrawn);
  // DT_CALCRECT only measures: the rectangle becomes the layout's bounds and nothing is drawn.
  if (Format & DT_CALCRECT) {
    *Rect = Layout.Bounds;
    return Layout.Height;
  }

  // Lines are placed relative to the rectangle's top-left corner; a rotated font turns the whole
  // layout about that corner.
  const RECT DeviceRect = Context->LogicalToDevice(*Rect);
  const RECT* Clip = (Format & DT_NOCLIP) ? nullptr : &DeviceRect;
  const TTextFrame Corner = TTextFrame::ForAngle(Font->Angle(), DeviceRect.left, DeviceRect.top);
  const COLORREF TextColor = Context->ResolveColor(State.TextColor);
  const COLORREF BkColor = Context->ResolveColor(State.BkColor);
  TRunDecoration FontLines;
  FontLines.Underline = Font->LogFont().lfUnderline != 0;
  FontLines.StrikeOut = Font->LogFont().lfStrikeOut != 0;
  std::vector<int> Advances;
  // A copy of a segment only where its right-to-left letters are put in visual order.
  std::u32string Reordered;
  std::vector<int> Order;
  for (const TTextLine& Line : Layout.Lines) {
    int UnderlineX = Line.UnderlineX;
    for (size_t SegmentIndex = 0; SegmentIndex < Line.Segments.size(); ++SegmentIndex) {
      const TTextSegment& Segment = Line.Segments[SegmentIndex];
      TTextFrame Frame =
          Corner.Moved(double(Segment.X) - Rect->left, double(Line.Y) - Rect->top + Metrics.Ascent);
      // The advances are measured again with the layout's own measure, so the drawn widths match
      // where the layout placed each segment.
      Advances.resize(Segment.Text.size());
      for (size_t Index = 0; Index < Segment.Text.size(); ++Index)
        Advances[Index] = Measure.CharWidth(Segment.Text[Index]);
      int Width = Sum(Advances);
      if (State.BkMode == OPAQUE && Layout.DrawGlyphs)
        FillTextCell(*Context, *Font, Frame, Width, BkColor, Clip);
      std::u32string_view Shown = Segment.Text;
      if (std::any_of(Shown.begin(), Shown.end(), IsRightToLeftChar)) {
        Reordered.assign(Shown.begin(), Shown.end());
        ToVisualOrder(Reordered, Advances, (Format & DT_RTLREADING) != 0, &Order);
        Shown = Reordered;
        // The access key's line goes under its letter where the letter is now shown.
        if (int(SegmentIndex) == Line.UnderlineSegment) {
          int64_t X = Segment.X;
          // This sums the shown advances to the left of the underlined character's shown position;
          // if that index is not found, the line starts past the whole segment.
          for (size_t Visual = 0; Visual < Order.size() && Order[Visual] != Line.UnderlineIndex; ++Visual)
            X += Advances[Visual];
          UnderlineX = int(std::clamp<int64_t>(X, -(int64_t(1) << 30), int64_t(1) << 30));
        }
      }
      RenderTextRun(*Context, *Font, Frame, Shown, Advances.data(), Layout.DrawGlyphs,
                    Layout.DrawGlyphs ? FontLines : TRunDecoration(), TextColor, Clip);
    }
    // The access-key line is drawn after all of the line's segments, as a run with no glyphs, at
    // its offset from the start of the line.
    if (Layout.DrawUnderlines && Line.UnderlineWidth > 0) {
      TTextFrame Frame =
          Corner.Moved(double(Line.X) - Rect->left, double(Line.Y) - Rect->top + Metrics.Ascent);
      TRunDecoration Prefix;
      Prefix.PrefixU = int(int64_t(UnderlineX) - Line.X);
      Prefix.PrefixWidth = Line.UnderlineWidth;
      RenderTextRun(*Context, *Font, Frame, {}, nullptr, false, Prefix, TextColor, Clip);
    }
  }
  return Layout.Height;
}

int DrawTextA(HDC DC, LPCSTR Text, int Count, LPRECT Rect, UINT Format) {
  return DrawTextExA(DC, Text, Count, Rect, Format, nullptr);
}

BOOL GetTextExtentPoint32A(HDC DC, LPCSTR Text, int Count, LPSIZE Size) {
  return TextExtent(DC, Text, Count, 0, nullptr, nullptr, Size);
}

BOOL GetTextExtentPointA(HDC DC, LPCSTR Text, int Count, LPSIZE Size) {
  return TextExtent(DC, Text, Count, 0, nullptr, nullptr, Size);
}

BOOL GetTextExtentExPointA(HDC DC, LPCSTR Text, int Count, int MaxExtent, LPINT Fit, LPINT Dx, LPSIZE Size) {
  return TextExtent(DC, Text, Count, MaxExtent, Fit, Dx, Size);
}

BOOL SetTextJustification(HDC DC, int BreakExtra, int BreakCount) {
  TDC* Context = GdiGetDC(DC);
  if (Context == nullptr) return FALSE;
  // A BreakCount of zero or less clears both values, which turns justification off.
  Context->State().BreakExtra = BreakCount > 0 ? BreakExtra : 0;
  Context->State().BreakCount = BreakCount > 0 ? BreakCount : 0;
  return TRUE;
}
