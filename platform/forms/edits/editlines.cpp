// TCustomEdit, the multi-line side: the layout of the lines, moving by lines, scrolling, the
// line messages and painting the lines (see edit.h).

#include <algorithm>
#include <cstring>

#include "platform/forms/edits/edit.h"
#include "platform/forms/edits/editmeasure.h"
#include "platform/gdi/bidi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/unicode.h"
#include "platform/user/scrollbar.h"
#include "platform/user/user.h"

namespace {

// Lines the wheel scrolls per notch, as desktop text boxes do.
constexpr int WheelLines = 3;

}  // namespace

void TCustomEdit::ReadLineStyles() {
  if (!FHandle) return;
  const DWORD Style = DWORD(GetWindowLongA(FHandle, GWL_STYLE));
  FMultiLine = (Style & ES_MULTILINE) != 0;
  FWrapLines = FMultiLine && !(Style & (ES_AUTOHSCROLL | WS_HSCROLL));
  // The window system takes a bar's style away while its range is empty, so the bars asked for
  // at creation are remembered here.
  FBars = FMultiLine ? Style & (WS_VSCROLL | WS_HSCROLL) : 0;
  FBuffer.SetMultiLine(FMultiLine);
  FLayoutValid = false;
  if (!FMultiLine) FTopLine = 0;
}

const TEditLayout& TCustomEdit::Layout() {
  const RECT R = EditRect();
  const int Width = std::max<int>(1, R.right - R.left);
  const std::u32string Shown = ShownChars();
  if (FLayoutValid && FLayoutWidth == Width && FLayoutText == Shown) return FLayout;
  TEditMeasureDC Measure(Font()->Handle());
  TEXTMETRICA Metrics{};
  GetTextMetricsA(Measure.DC, &Metrics);
  const TEditLayout::TMeasure Widths = [&](const std::u32string& Piece) {
    const std::string Utf8 = Utf32ToUtf8(Piece);
    std::vector<int> Result(Piece.size(), 0);
    SIZE Size{};
    if (!Piece.empty())
      GetTextExtentExPointA(Measure.DC, Utf8.c_str(), int(Utf8.size()), 0, nullptr, Result.data(), &Size);
    return Result;
  };
  // Tab stops every eight average characters.
  FLayout.Build(Shown, FWrapLines, Width, 8 * std::max<int>(1, Metrics.tmAveCharWidth), Widths);
  FLayoutText = Shown;
  FLayoutWidth = Width;
  FLayoutValid = true;
  return FLayout;
}

int TCustomEdit::LineShift(const TEditLine& Line) {
  if (!AlignsRight()) return 0;
  const RECT R = EditRect();
  // As a single line does: a caret after the line's end is still shown, one pixel in from the
  // edge. A line wider than the box starts at the left and scrolls.
  return std::max(0, int(R.right - R.left) - 1 - Line.Offsets[Line.Length]);
}

int TCustomEdit::VisibleLines() {
  const RECT R = EditRect();
  return std::max(1, int(R.bottom - R.top) / std::max(1, TextHeight()));
}

namespace {

// The piece of a line between tabs that holds column Column ([Begin, End); a tab is a piece of
// its own): each piece is drawn apart, right-to-left letters in reading order within it.
std::pair<size_t, size_t> PieceAt(const std::u32string& Shown, const TEditLine& Line, size_t Column) {
  if (Line.Length == 0) return {0, 0};
  Column = std::min(Column, Line.Length - 1);
  const auto Tab = [&](size_t At) { return Shown[Line.Start + At] == U'\t'; };
  if (Tab(Column)) return {Column, Column + 1};
  size_t Begin = Column, End = Column + 1;
  while (Begin > 0 && !Tab(Begin - 1)) --Begin;
  while (End < Line.Length && !Tab(End)) ++End;
  return {Begin, End};
}

std::vector<int> PieceAdvances(const TEditLine& Line, size_t Begin, size_t End) {
  std::vector<int> Advances(End - Begin);
  for (size_t Index = Begin; Index < End; ++Index)
    Advances[Index - Begin] = Line.Offsets[Index + 1] - Line.Offsets[Index];
  return Advances;
}

}  // namespace

POINT TCustomEdit::PosFromChar(size_t Position) {
  const TEditLayout& Lines = Layout();
  const RECT R = EditRect();
  const size_t Index = Lines.LineOf(Position);
  const TEditLine& Line = Lines.Line(Index);
  const size_t Column = std::min(Position - std::min(Position, Line.Start), Line.Length);
  int X = Line.Offsets[Column];
  // Beside right-to-left letters the caret stands where the letter before it is shown.
  const std::u32string_view Text = std::u32string_view(FLayoutText).substr(Line.Start, Line.Length);
  if (std::any_of(Text.begin(), Text.end(), IsRightToLeftChar)) {
    const auto [Begin, End] = PieceAt(FLayoutText, Line, Column > 0 ? Column - 1 : 0);
    if (End > Begin && Text[Begin] != U'\t')
      X = Line.Offsets[Begin] +
          BidiCaretX(Text.substr(Begin, End - Begin), PieceAdvances(Line, Begin, End), Column - Begin, 0);
  }
  return POINT{R.left - FScrollX + LineShift(Line) + X, R.top + (int(Index) - FTopLine) * TextHeight()};
}

size_t TCustomEdit::CharFromPoint(int X, int Y) {
  const TEditLayout& Lines = Layout();
  const RECT R = EditRect();
  const int Height = std::max(1, TextHeight());
  // Above the first line shown counts as the line before it (a drag scrolls up).
  const int Row = Y < R.top ? -1 - (int(R.top) - Y - 1) / Height : (Y - int(R.top)) / Height;
  const int Index = std::clamp(FTopLine + Row, 0, int(Lines.LineCount()) - 1);
  const TEditLine& Line = Lines.Line(size_t(Index));
  const int Local = X - R.left + FScrollX - LineShift(Line);
  const size_t Position = Lines.CharAt(size_t(Index), Local);
  // Over right-to-left letters, the letter shown under the point decides.
  const std::u32string_view Text = std::u32string_view(FLayoutText).substr(Line.Start, Line.Length);
  if (Line.Length == 0 || std::none_of(Text.begin(), Text.end(), IsRightToLeftChar)) return Position;
  size_t Column = 0;
  while (Column + 1 < Line.Length && Local >= Line.Offsets[Column + 1]) ++Column;
  const auto [Begin, End] = PieceAt(FLayoutText, Line, Column);
  if (Text[Begin] == U'\t') return Position;
  return Line.Start + Begin +
         BidiPositionAtX(Text.substr(Begin, End - Begin), PieceAdvances(Line, Begin, End),
                         Local - Line.Offsets[Begin], 0);
}

void TCustomEdit::ScrollLinesTo(int TopLine, int ScrollX) {
  const int Count = int(Layout().LineCount());
  TopLine = std::clamp(TopLine, 0, std::max(0, Count - 1));
  ScrollX = FWrapLines ? 0 : std::max(0, ScrollX);
  if (TopLine == FTopLine && ScrollX == FScrollX) return;
  FTopLine = TopLine;
  FScrollX = ScrollX;
  Invalidate();
}

void TCustomEdit::ScrollLinesToCaret() {
  const TEditLayout& Lines = Layout();
  const int Count = int(Lines.LineCount());
  const int Visible = VisibleLines();
  const int Line = int(Lines.LineOf(FBuffer.Caret()));
  int Top = std::min(FTopLine, std::max(0, Count - Visible));
  if (Line < Top) Top = Line;
  if (Line >= Top + Visible) Top = Line - Visible + 1;
  int X = FScrollX;
  if (FWrapLines) {
    X = 0;
  } else {
    const RECT R = EditRect();
    const int Width = std::max<int>(1, R.right - R.left);
    const TEditLine& Shown = Lines.Line(size_t(Line));
    // Where the caret is shown, which beside right-to-left letters is not its stored place.
    const int At = PosFromChar(FBuffer.Caret()).x - R.left + FScrollX;
    // A third of the width at a time, so typing on does not scroll at every character.
    if (At < X) X = std::max(0, At - Width / 3);
    if (At > X + Width - 1) X = At - Width + Width / 3;
    // A box of one line (a borderless edit's) is kept as a line edit keeps its text: no empty room
    // after it while some of it lies scrolled away to the left, as after a narrowing undone.
    const int End = Shown.Offsets[Shown.Length];
    if (Count == 1 && X > 0 && End - X < Width - 1) X = std::max(0, End - Width + 1);
  }
  ScrollLinesTo(Top, X);
}

void TCustomEdit::UpdateScrollBars() {
  if (!FHandle || !FMultiLine) return;
  const DWORD Style = FBars;
  if (!Style) return;
  const TEditLayout& Lines = Layout();
  const RECT R = EditRect();
  if (Style & WS_VSCROLL) {
    SCROLLINFO Info{};
    Info.cbSize = sizeof(Info);
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Info.nMin = 0;
    Info.nMax = int(Lines.LineCount()) - 1;
    Info.nPage = UINT(VisibleLines());
    Info.nPos = FTopLine;
    SetScrollInfo(FHandle, SB_VERT, &Info, TRUE);
  }
  if (Style & WS_HSCROLL) {
    SCROLLINFO Info{};
    Info.cbSize = sizeof(Info);
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Info.nMin = 0;
    Info.nMax = std::max(0, Lines.MaxWidth());
    Info.nPage = UINT(std::max<LONG>(1, R.right - R.left));
    Info.nPos = FScrollX;
    SetScrollInfo(FHandle, SB_HORZ, &Info, TRUE);
  }
}

void TCustomEdit::LineScroll(int Bar, WORD Code) {
  const int Page = Bar == SB_VERT ? VisibleLines() : std::max<int>(1, EditRect().right - EditRect().left);
  const int Step = Bar == SB_VERT ? 1 : std::max(1, TextHeight());
  int Position = Bar == SB_VERT ? FTopLine : FScrollX;
  switch (Code) {
    case SB_LINEUP:
      Position -= Step;
      break;
    case SB_LINEDOWN:
      Position += Step;
      break;
    case SB_PAGEUP:
      Position -= Page;
      break;
    case SB_PAGEDOWN:
      Position += Page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO Info{};
      Info.cbSize = sizeof(Info);
      Info.fMask = SIF_TRACKPOS;
      GetScrollInfo(FHandle, Bar, &Info);
      Position = Info.nTrackPos;
      break;
    }
    case SB_TOP:
      Position = 0;
      break;
    case SB_BOTTOM:
      Position = Bar == SB_VERT ? int(Layout().LineCount()) - Page : Layout().MaxWidth() - Page;
      break;
    default:
      return;
  }
  if (Bar == SB_VERT) {
    Position = std::min(Position, std::max(0, int(Layout().LineCount()) - VisibleLines()));
    ScrollLinesTo(Position, FScrollX);
  } else {
    ScrollLinesTo(FTopLine, std::min(Position, std::max(0, Layout().MaxWidth() - Page + 1)));
  }
  UpdateScrollBars();
  if (FHasCaret) {
    const POINT At = PosFromChar(FBuffer.Caret());
    SetCaretPos(At.x, At.y);
  }
}

size_t TCustomEdit::HitChar(const TMessage& Message) {
  return FMultiLine ? CharFromPoint(Message.XPos(), Message.YPos()) : CharFromX(Message.XPos());
}

void TCustomEdit::WMMouseWheelLines(TMessage& Message) {
  // The control's own handler (a grid's editor passes the wheel to its grid) comes first; then
  // the lines scroll while there are more than fit; otherwise the parent hears it.
  const TShiftState Shift = KeysToShiftState(LOWORD(Message.WParam));
  const int Delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
  Message.Result = 1;
  if (DoMouseWheel(Shift, Delta, Message.Pos())) return;
  const int Count = int(Layout().LineCount());
  if (Count > VisibleLines()) {
    const int Top = std::min(FTopLine - Delta / WHEEL_DELTA * WheelLines, Count - VisibleLines());
    ScrollLinesTo(Top, FScrollX);
    UpdateScrollBars();
    if (FHasCaret) {
      const POINT At = PosFromChar(FBuffer.Caret());
      SetCaretPos(At.x, At.y);
    }
    return;
  }
  Message.Result = FParent ? FParent->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam) : 0;
}

bool TCustomEdit::LineKeyDown(WPARAM Key, bool Shift, bool Control) {
  const TEditLayout& Lines = Layout();
  const size_t Caret = FBuffer.Caret();
  const size_t Index = Lines.LineOf(Caret);
  const TEditLine& Line = Lines.Line(Index);
  // The x kept is where the caret shows, which in a right-aligned box differs from line to line.
  auto Vertical = [&](int Delta) {
    const int Target = std::clamp(int(Index) + Delta, 0, int(Lines.LineCount()) - 1);
    if (FDesiredX < 0)
      FDesiredX = LineShift(Line) + Line.Offsets[std::min(Caret - std::min(Caret, Line.Start), Line.Length)];
    const int KeepX = FDesiredX;
    FBuffer.MoveCaret(Lines.CharAt(size_t(Target), KeepX - LineShift(Lines.Line(size_t(Target)))), Shift);
    FDesiredX = KeepX;
    if (Delta < -1 || Delta > 1) ScrollLinesTo(FTopLine + Delta, FScrollX);
  };
  switch (Key) {
    case VK_UP:
      Vertical(-1);
      return true;
    case VK_DOWN:
      Vertical(1);
      return true;
    case VK_PRIOR:
      Vertical(-VisibleLines());
      return true;
    case VK_NEXT:
      Vertical(VisibleLines());
      return true;
    case VK_HOME:
      FBuffer.MoveCaret(Control ? 0 : Line.Start, Shift);
      break;
    case VK_END:
      FBuffer.MoveCaret(Control ? FBuffer.Length() : Line.Start + Line.Length, Shift);
      break;
    default:
      return false;
  }
  FDesiredX = -1;
  return true;
}

bool TCustomEdit::LineMessage(TMessage& Message) {
  switch (Message.Msg) {
    case EM_GETLINECOUNT:
      Message.Result = LRESULT(Layout().LineCount());
      return true;
    case EM_GETFIRSTVISIBLELINE:
      Message.Result = FTopLine;
      return true;
    case EM_LINEFROMCHAR: {
      const intptr_t Position = intptr_t(Message.WParam);
      // -1: the line of the caret (of the selection's start).
      Message.Result = LRESULT(Layout().LineOf(Position < 0 ? FBuffer.SelStart() : size_t(Position)));
      return true;
    }
    case EM_LINEINDEX: {
      const intptr_t Index = intptr_t(Message.WParam);
      const TEditLayout& Lines = Layout();
      const size_t Line = Index < 0 ? Lines.LineOf(FBuffer.Caret()) : size_t(Index);
      Message.Result = Line < Lines.LineCount() ? LRESULT(Lines.Line(Line).Start) : -1;
      return true;
    }
    case EM_LINELENGTH: {
      // wParam is a character index: the length of its line.
      const intptr_t Position = intptr_t(Message.WParam);
      const TEditLayout& Lines = Layout();
      Message.Result =
          LRESULT(Lines.Line(Lines.LineOf(Position < 0 ? FBuffer.SelStart() : size_t(Position))).Length);
      return true;
    }
    case EM_GETLINE: {
      char* Buffer = reinterpret_cast<char*>(Message.LParam);
      const TEditLayout& Lines = Layout();
      Message.Result = 0;
      if (!Buffer || Message.WParam >= Lines.LineCount()) return true;
      WORD Size = 0;
      std::memcpy(&Size, Buffer, sizeof(Size));
      const TEditLine& Line = Lines.Line(Message.WParam);
      const std::string Text =
          Utf32ToUtf8(std::u32string_view(FBuffer.Chars()).substr(Line.Start, Line.Length));
      const size_t Count = std::min<size_t>(Size, Text.size());
      std::memcpy(Buffer, Text.data(), Count);
      Message.Result = LRESULT(Count);
      return true;
    }
    case EM_LINESCROLL:
      ScrollLinesTo(FTopLine + int(intptr_t(Message.LParam)),
                    FScrollX + int(intptr_t(Message.WParam)) * std::max(1, TextHeight() / 2));
      UpdateScrollBars();
      Message.Result = TRUE;
      return true;
    case EM_SCROLL: {
      const int Before = FTopLine;
      LineScroll(SB_VERT, WORD(Message.WParam));
      Message.Result = MAKELRESULT(WORD(int16_t(FTopLine - Before)), 1);
      return true;
    }
    case EM_POSFROMCHAR: {
      const POINT At = PosFromChar(size_t(Message.WParam));
      Message.Result = MAKELRESULT(WORD(int16_t(At.x)), WORD(int16_t(At.y)));
      return true;
    }
    case EM_CHARFROMPOS: {
      const size_t Position = CharFromPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      Message.Result = MAKELRESULT(WORD(std::min<size_t>(Position, 0xFFFF)),
                                   WORD(std::min<size_t>(Layout().LineOf(Position), 0xFFFF)));
      return true;
    }
    default:
      return false;
  }
}

void TCustomEdit::PaintLines(TCanvas* C, const RECT& R) {
  const TEditLayout& Lines = Layout();
  const std::u32string& Shown = FLayoutText;
  const int Height = std::max(1, TextHeight());
  const bool ShowSelection = FBuffer.SelLength() > 0 && (Focused() || !FHideSelection);
  const size_t SelStart = FBuffer.SelStart(), SelEnd = FBuffer.SelEnd();
  // Where the line being drawn starts (client x); set for each line.
  int Left = R.left - FScrollX;
  // Draws a whole line piece by piece between tabs, clipped to Band when one is given: the
  // selection is the line drawn again in its colours over its band, so that right-to-left letters
  // keep the line's reading order, which a part of the line drawn alone would not.
  auto Draw = [&](const TEditLine& Line, int Y, const RECT* Band) {
    C->Brush()->SetStyle(bsClear);
    size_t Piece = 0;
    while (Piece < Line.Length) {
      if (Shown[Line.Start + Piece] == U'\t') {
        ++Piece;
        continue;
      }
      size_t End = Piece;
      while (End < Line.Length && Shown[Line.Start + End] != U'\t') ++End;
      const std::string Text =
          Utf32ToUtf8(std::u32string_view(Shown).substr(Line.Start + Piece, End - Piece));
      if (Band)
        C->TextRect(*Band, Left + Line.Offsets[Piece], Y, Text);
      else
        C->TextOut(Left + Line.Offsets[Piece], Y, Text);
      Piece = End;
    }
  };
  // The bands under a line's selected characters From..To where the line shows them: a piece
  // between tabs shows its right-to-left letters in reading order, so a selection may take more
  // than one band.
  auto SelectionBands = [&](const TEditLine& Line, size_t From, size_t To) {
    std::vector<std::pair<int, int>> Bands;
    const auto Add = [&Bands](int BandLeft, int BandRight) {
      if (!Bands.empty() && Bands.back().second == BandLeft)
        Bands.back().second = BandRight;
      else
        Bands.emplace_back(BandLeft, BandRight);
    };
    std::vector<int> Advances;
    size_t Piece = 0;
    while (Piece < Line.Length) {
      size_t End = Piece + 1;
      if (Shown[Line.Start + Piece] != U'\t')
        while (End < Line.Length && Shown[Line.Start + End] != U'\t') ++End;
      if (End > From && Piece < To) {
        Advances.resize(End - Piece);
        for (size_t Index = Piece; Index < End; ++Index)
          Advances[Index - Piece] = Line.Offsets[Index + 1] - Line.Offsets[Index];
        const std::u32string_view Text = std::u32string_view(Shown).substr(Line.Start + Piece, End - Piece);
        for (const auto& [SpanLeft, SpanRight] :
             BidiSelectionSpans(Text, Advances, std::max(From, Piece) - Piece, std::min(To, End) - Piece, 0))
          Add(Line.Offsets[Piece] + SpanLeft, Line.Offsets[Piece] + SpanRight);
      }
      Piece = End;
    }
    return Bands;
  };
  const int Last = std::min<int>(int(Lines.LineCount()), FTopLine + VisibleLines() + 1);
  for (int Index = FTopLine; Index < Last; ++Index) {
    const TEditLine& Line = Lines.Line(size_t(Index));
    const int Y = R.top + (Index - FTopLine) * Height;
    if (Y >= R.bottom) break;
    Left = R.left - FScrollX + LineShift(Line);
    size_t From = Line.Length, To = Line.Length;
    if (ShowSelection && SelStart < Line.Start + Line.Length && SelEnd > Line.Start) {
      From = std::max(SelStart, Line.Start) - Line.Start;
      To = std::min(SelEnd, Line.Start + Line.Length) - Line.Start;
    }
    C->Font()->SetColor(FEnabled ? Font()->Color() : clGrayText);
    Draw(Line, Y, nullptr);
    if (To > From) {
      for (const auto& [BandLeft, BandRight] : SelectionBands(Line, From, To)) {
        const RECT Band{Left + BandLeft, Y, Left + BandRight, Y + Height};
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clHighlight);
        C->FillRect(Band);
        C->Font()->SetColor(clHighlightText);
        Draw(Line, Y, &Band);
      }
    }
  }
}
